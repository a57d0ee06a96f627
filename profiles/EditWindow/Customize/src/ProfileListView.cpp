/*
 * Draws a list of profile tiles and turns mouse, key and wheel input into selection, dragging and
 * page-change callbacks. The device type picks one of two styles, and tileLook gathers the colours
 * and flags that the tile uses both when its selection changes and when it paints. A user's click
 * goes through the delegate, while selectItems sets the selection directly and restyles the tiles.
 * Press, move and release share the pressed item and a drag flag, so one gesture ends either as a
 * click or as a drag.
 */
#include "qv/profiles/edit/ProfileListView.h"

#include "qv/profiles/UserColors.h"

#include "dazu/common/QVHCommon.h"
#include "qv/appkit/AppKit.h"
#include "qv/appkit/Appearance.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

namespace qv::profiles {

namespace {

constexpr int kLeftArrow = 123;
constexpr int kRightArrow = 124;
const QColor kGreen094(44, 160, 28);

QColor grey(int v) {
    return QColor(v, v, v);
}

std::optional<UserColor> colourOf(qint64 raw) {
    // Only 1 to 9 convert to a colour; 0 or 10, for example, gives nullopt, which callers treat as
    // no colour.
    if (raw < 1 || raw > 9) return std::nullopt;
    return UserColor(raw);
}

int keyCodeOf(const QKeyEvent* event) {
    if (event->key() == Qt::Key_Left) return kLeftArrow;
    if (event->key() == Qt::Key_Right) return kRightArrow;
    // Zero means "not an arrow", which lets keyPressEvent use the result directly as its
    // condition.
    return 0;
}

void fillGradient(QPainter& p, const QPainterPath& path, const QRectF& r, const QColor& from,
                  const QColor& to) {
    // -90 degrees: from the top edge down.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillPath(path, g);
}

} // namespace

bool isTamarackStyle(qint64 deviceType) {
    return deviceType == 51 || deviceType == 52;
}

// Works out a tile's appearance from its state alone, without touching widgets. The first branch
// fills with flat greys, where selection takes precedence over hover; the other style uses the
// gradient and highlight flags instead.
TileLook tileLook(qint64 deviceType, bool bSelect, bool bHover, const QString& iconName, qint64 iconColor,
                  bool dark) {
    TileLook look;
    const auto colour = colourOf(iconColor);
    if (!isTamarackStyle(deviceType)) {
        look.fill = bSelect ? grey(217) : bHover ? grey(102) : grey(64);
        look.nameColor = bSelect ? grey(26) : Qt::white;
        // This icon name overrides the icon colour and keeps its circle whether or not the tile is
        // selected; other icons get a circle colour only when selected.
        if (iconName == QLatin1String(QBOIconName)) {
            look.backColor = kGreen094;
            look.circleColor = kGreen094;
        } else if (colour) {
            look.backColor = color(*colour, bSelect);
            if (bSelect) look.circleColor = color(*colour, false);
        }
        look.circleLineWidth = 2;
        return look;
    }
    // Only a tile that is hovered and not selected goes without the gradient, letting the list's
    // background show through.
    look.gradient = bSelect || !bHover;
    // Requiring a colour here is what allows paintEvent to dereference colourOf without a check.
    look.highlight = bSelect && colour.has_value();
    look.nameColor = dark ? QApplication::palette().color(QPalette::WindowText) : grey(102);
    look.backColor = QColor(Qt::transparent);
    return look;
}

// ---- tile -------------------------------------------------------------------------------------

QVEditProfileListItemBackView::Tint& QVEditProfileListItemBackView::tintFunction() {
    // One function object is shared by all tiles and returned by mutable reference, so assigning
    // to it changes the tinting for every later setBSelect.
    static Tint tint = [](UserColor c, const QString& name, bool isSelect) {
        return tintImage(c, name, isSelect, ProfileIconSuffix::medium);
    };
    return tint;
}

QVEditProfileListItemBackView::Tint& QVEditProfileListItemBackView::tintTamarackFunction() {
    static Tint tint = [](UserColor c, const QString& name, bool isSelect) {
        return tintImageTamarack(c, name, isSelect, ProfileIconSuffix::medium);
    };
    return tint;
}

QVEditProfileListItemBackView::QVEditProfileListItemBackView(QWidget* parent)
    : QWidget(parent), imageView_(new qv::dazu::QVProfileIconImageView(this)),
      textField_(new qv::dazu::QVProfileTextField(this)) {
    setObjectName(QStringLiteral("QVEditProfileListItem"));
    setAttribute(Qt::WA_Hover);
    imageView_->setObjectName(QStringLiteral("imageView"));
    textField_->setObjectName(QStringLiteral("textField"));
    imageView_->setGeometry(15, 0, 45, 45);
    textField_->setGeometry(2, 0, 71, 16);
    textField_->setAlignment(Qt::AlignCenter);
    QFont f = textField_->font();
    f.setPixelSize(11);
    textField_->setFont(f);
    resize(75, 80);
}

// Stores the selection and pushes the resulting look into the icon and the label. It reads the
// device type, icon name and icon colour as they are now, so set those first and call this again
// after changing them.
void QVEditProfileListItemBackView::setBSelect(bool select) {
    // Must precede look(), which reads bSelect_.
    bSelect_ = select;
    const qint64 type = imageView_->selDevType;
    const TileLook l = look();
    const auto colour = colourOf(iconColor);
    QPalette pal = textField_->palette();
    pal.setColor(QPalette::WindowText, l.nameColor);
    textField_->setPalette(pal);
    if (!isTamarackStyle(type)) {
        const auto image = colour ? tintFunction()(*colour, iconName, bSelect_) : std::nullopt;
        // Without a valid colour, or when tinting yields nothing, an empty image replaces the
        // previous icon.
        imageView_->setImage(image.value_or(QImage()));
        imageView_->backColor = l.backColor;
        imageView_->circleColor = l.circleColor;
        imageView_->circleLineWidth = 2;
    } else {
        const auto image = colour ? tintTamarackFunction()(*colour, iconName, bSelect_) : std::nullopt;
        imageView_->setImage(image.value_or(QImage()));
        imageView_->backColor = QColor(Qt::transparent);
    }
    imageView_->update();
    update();
}

TileLook QVEditProfileListItemBackView::look() const {
    return tileLook(imageView_->selDevType, bSelect_, bHover, iconName, iconColor,
                    qv::dazu::QVHCommon::isDarkMode());
}

// Finds this tile's own position by searching all sections of the view; a null view or a tile that
// isn't in it gives an empty set.
QVIndexPathSet QVEditProfileListItemBackView::getIndexSet(const qv::dazu::QVCollectionView* view) const {
    if (!view) return {};
    for (int s = 0; s < view->numberOfSections(); ++s)
        for (int i = 0; i < view->numberOfItems(s); ++i)
            if (view->itemView({s, i}) == this) return {QVIndexPath{s, i}};
    return {};
}

void QVEditProfileListItemBackView::layoutParts() {
    const int hi = imageView_->height(), ht = textField_->height();
    // Centres icon and label as one block: at the initial size, (80 - 45 - 16) / 2 = 9, so the
    // icon starts at 9 and the label at 54.
    const int top = (height() - hi - ht) / 2;
    imageView_->move(imageView_->x(), top);
    textField_->move(textField_->x(), top + hi);
}

void QVEditProfileListItemBackView::resizeEvent(QResizeEvent*) {
    layoutParts();
}

void QVEditProfileListItemBackView::paintEvent(QPaintEvent*) {
    // Repeated here because a child's height can change without this tile being resized.
    layoutParts();
    QPainter p(this);
    const TileLook l = look();
    const QRectF r = rect();
    if (!isTamarackStyle(imageView_->selDevType)) {
        // The flat style ends here; everything below is for the gradient style.
        p.fillRect(r, l.fill);
        return;
    }
    const bool dark = qv::appkit::isDarkModeOC();
    const auto [from, to] = gradientColors(dark);
    QPainterPath whole;
    whole.addRect(r);
    if (l.gradient) fillGradient(p, whole, r, from, to);
    if (!l.highlight) return;
    const auto [b1, b2] = colorTamarackBound(*colourOf(iconColor));
    const QRectF f = imageView_->geometry();
    QPainterPath outer;
    outer.addRoundedRect(f, 5, 5);
    // The glow: the bound colour at half alpha, widening outwards.
    for (int i = 5; i > 0; --i) {
        QColor glow = b1;
        glow.setAlphaF(0.5 * (6 - i) / 6.0);
        QPainterPath halo;
        halo.addRoundedRect(f.adjusted(-i, -i, i, i), 5 + i, 5 + i);
        p.fillPath(halo, glow);
    }
    p.fillPath(outer, b1);
    QLinearGradient diagonal(f.topLeft(), f.bottomRight());
    diagonal.setColorAt(0, b1);
    diagonal.setColorAt(1, b2);
    p.fillPath(outer, diagonal);
    QPainterPath inner;
    // The inset leaves a 2.5-pixel band of the diagonal gradient visible as a frame, with the
    // background gradient restored inside it.
    const QRectF in = f.adjusted(2.5, 2.5, -2.5, -2.5);
    inner.addRoundedRect(in, 3, 3);
    fillGradient(p, inner, in, from, to);
}

// True when the tile's window is inactive or another window is modal; enterEvent then shows no
// hover effect.
bool QVEditProfileListItemBackView::shutOut() const {
    const QWidget* w = window();
    if (!w || !w->isActiveWindow()) return true;
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != w;
}

void QVEditProfileListItemBackView::enterEvent(QEnterEvent*) {
    if (shutOut()) return;
    bHover = !bSelect_;
    update();
}

// Doesn't consult shutOut, so a hover is cleared even if the window lost activation in the
// meantime.
void QVEditProfileListItemBackView::leaveEvent(QEvent*) {
    bHover = false;
    update();
}

void QVEditProfileListItemBackView::contextMenuEvent(QContextMenuEvent* event) {
    // Accepted before the checks, so a refused right click doesn't travel on to the parent.
    event->accept();
    QWidget* w = window();
    auto* list = qobject_cast<qv::dazu::QVCollectionView*>(parentWidget());
    // The tile must be a direct child of the collection view, and no sheet may be open on the
    // window.
    if (!w || !list || !qv::appkit::SheetRegistry::shared().sheets(w).isEmpty()) return;
    if (rightMouseDownCallBack) rightMouseDownCallBack(event->globalPos(), getIndexSet(list));
}

// ---- list -------------------------------------------------------------------------------------

ProfileListView::ProfileListView(QWidget* parent) : qv::dazu::QVCollectionView(parent) {
    setObjectName(QStringLiteral("proView"));
    setFocusPolicy(Qt::StrongFocus);
}

// Sets the selection without asking the delegate here, then styles the tiles of section 0. One
// tile at most is shown as selected: the one matching the first path read back from the view.
void ProfileListView::selectItems(const QVIndexPathSet& paths) {
    setSelectionIndexPaths(paths);
    const std::optional<int> s = selectionIndexPaths().empty()
                                     ? std::nullopt
                                     : std::optional<int>(selectionIndexPaths().begin()->item);
    for (int i = 0; i < numberOfItems(0); ++i) {
        auto* tile = qobject_cast<QVEditProfileListItemBackView*>(itemView({0, i}));
        if (!tile) continue;
        tile->setBSelect(s && *s == i);
        // Reassigned on each call, so a handler replaced on the list is handed to the tiles by the
        // next selectItems.
        tile->rightMouseDownCallBack = selectItemsRightMouseDown;
    }
}

// Selection by the user. The delegate may replace the requested set or veto it by returning an
// empty one; out-of-range items and an unchanged selection end early, so didSelectItemsAt isn't
// sent for them.
void ProfileListView::userSelect(int item) {
    if (item < 0 || item >= numberOfItems(0)) return;
    const QVIndexPathSet asked{QVIndexPath{0, item}};
    if (asked == selectionIndexPaths()) return;
    auto* d = delegate();
    using M = qv::dazu::QVCollectionViewDelegate::Method;
    QVIndexPathSet chosen = asked;
    if (d && d->respondsTo(M::shouldSelectItemsAt)) chosen = d->shouldSelectItemsAt(this, asked);
    if (chosen.empty() || chosen == selectionIndexPaths()) return;
    // Called while the old selection is still in place; didSelectItemsAt follows once the new one
    // is set.
    if (d && d->respondsTo(M::shouldDeselectItemsAt)) d->shouldDeselectItemsAt(this, selectionIndexPaths());
    setSelectionIndexPaths(chosen);
    if (d && d->respondsTo(M::didSelectItemsAt)) d->didSelectItemsAt(this, chosen);
}

int ProfileListView::itemAt(const QPoint& pos) const {
    for (int i = 0; i < numberOfItems(0); ++i) {
        const QWidget* v = itemView({0, i});
        // Tile geometry is relative to the tile's parent, so pos must be in the list's
        // coordinates; gaps between tiles give -1.
        if (v && v->geometry().contains(pos)) return i;
    }
    return -1;
}

void ProfileListView::keyPressEvent(QKeyEvent* event) {
    if (const int code = keyCodeOf(event)) {
        event->accept();
        ListPageEvent e;
        e.kind = ListPageEvent::Kind::key;
        e.keyCode = code;
        if (changeCollectionPage) changeCollectionPage(e);
        return;
    }
    // Other keys are accepted too, even with no keyDownAction set, so they don't reach the parent
    // widget.
    event->accept();
    if (keyDownAction) keyDownAction(event);
}

// Adds up movement until it exceeds 50 in either direction, then requests one page change and
// starts again from zero. Subtype 0 counts the vertical delta and subtype 1 the horizontal one. At
// 15 a notch the total runs 15, 30, 45, 60, so the fourth notch turns the page; movement the other
// way cancels out.
void ProfileListView::scrollWheelEvent(int subtype, qreal deltaX, qreal deltaY) {
    if (deltaX == 0 && deltaY == 0) {
        // An event without movement drops any partial total, so it can't add to a later gesture.
        scrollPosition = 0;
        return;
    }
    if (subtype == 0)
        scrollPosition += deltaY;
    else if (subtype == 1)
        scrollPosition += deltaX;
    if (std::abs(scrollPosition) > 50) {
        ListPageEvent e;
        e.kind = ListPageEvent::Kind::wheel;
        e.subtype = subtype;
        e.deltaX = deltaX;
        e.deltaY = deltaY;
        if (changeCollectionPage) changeCollectionPage(e);
        scrollPosition = 0;
    }
}

void ProfileListView::wheelEvent(QWheelEvent* event) {
    event->accept();
    // A wheel with notches moves vertically (15 points a notch); a touch pad, or a sideways wheel,
    // horizontally.
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    // Pixel deltas take priority when present. Angle deltas come in eighths of a degree, hence the
    // division: a usual notch of 120 gives 15.
    if (!pixels.isNull())
        scrollWheelEvent(1, pixels.x(), pixels.y());
    else if (angle.y() == 0 && angle.x() != 0)
        scrollWheelEvent(1, angle.x() / 8.0, 0);
    else
        scrollWheelEvent(0, angle.x() / 8.0, angle.y() / 8.0);
}

void ProfileListView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!isTamarackStyle(selDevType)) {
        p.fillRect(rect(), grey(64));
        return;
    }
    const auto [from, to] = gradientColors(qv::appkit::isDarkModeOC());
    QPainterPath whole;
    whole.addRect(rect());
    // The colours are swapped compared with the tiles, so the list's gradient runs the opposite
    // way.
    fillGradient(p, whole, rect(), to, from);
}

void ProfileListView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    setFocus(Qt::MouseFocusReason);
    pressPos_ = event->position().toPoint();
    // Buttons other than the left leave -1, which rules out both a drag and a click.
    pressItem_ = event->button() == Qt::LeftButton ? itemAt(pressPos_) : -1;
    dragging_ = false;
}

void ProfileListView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (pressItem_ < 0 || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint pos = event->position().toPoint();
    if (!dragging_) {
        // Small movements still count as a click until Qt's drag distance is reached.
        if ((pos - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
        dragging_ = beginDrag && beginDrag(pressItem_, event->modifiers());
        if (!dragging_) {
            // With beginDrag unset or refusing, the gesture is dropped: it isn't tried again on
            // later moves, and the release selects nothing.
            pressItem_ = -1;
            return;
        }
    }
    const int over = itemAt(pos);
    // Reported on every move over a tile, including repeats for the same one; gaps are skipped.
    if (over >= 0 && dragMoved) dragMoved(over);
}

void ProfileListView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const int pressed = pressItem_;
    pressItem_ = -1;
    if (dragging_) {
        // State is reset before the callback runs, so dragEnded finds the list ready for a new
        // gesture.
        dragging_ = false;
        if (dragEnded) dragEnded();
        return;
    }
    // A click counts only if press and release hit the same tile.
    if (pressed >= 0 && pressed == itemAt(event->position().toPoint())) userSelect(pressed);
}

void QVProfileContentScrollView::wheelEvent(QWheelEvent* event) {
    if (event->angleDelta().y() == 0 && event->pixelDelta().y() == 0) {
        // Purely sideways movement is left for the parent widget, while anything with a vertical
        // part scrolls this area.
        event->ignore();
        return;
    }
    QScrollArea::wheelEvent(event);
}

} // namespace qv::profiles
