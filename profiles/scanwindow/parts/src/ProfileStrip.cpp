/*
 * Shows profiles as a row of fixed-size tiles in a strip with previous and next page buttons and a
 * position bar. Profile lists enter the row controller through setArrProfiles or reloadData, which
 * replace the tiles; clicks, wheel turns and arrow keys leave through callbacks, so the owner
 * decides what paging does. Page button visibility is recomputed from three flags, and the strip
 * raises or lowers one of them as the pointer enters and leaves. Device type and selection
 * together choose a tile's colours. The device and the useAI callback have to be in place before
 * the tiles are built, because they are read at that moment.
 */
#include "qv/profiles/scanwindow/ProfileStrip.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/UserColors.h"

#include "dazu/common/QVHCommon.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWheelEvent>

namespace qv::profiles::scanwindow {

namespace {
QColor grey(int n, double alpha = 1.0) {
    QColor c(n, n, n);
    c.setAlphaF(alpha);
    return c;
}
// Tile positions are whole multiples of this value, so any fraction in the scroll width is cut
// once here and does not add up along the row.
constexpr int kItemWidth = int(ScanViewScrollWidth);
constexpr int kItemHeight = 130;
} // namespace

// ---- page button ----

QVProfilesPageButton::QVProfilesPageButton(bool next, QWidget* parent) : QPushButton(parent), next_(next) {
    setObjectName(next ? QStringLiteral("sProfilePageNext") : QStringLiteral("sProfilePagePre"));
    setToolTip(localizedString(next ? QStringLiteral("IDS_SCANVIEW_TOOLTIP_PROFILEPAGEBTN_NEXT")
                                    : QStringLiteral("IDS_SCANVIEW_TOOLTIP_PROFILEPAGEBTN_PRE")));
    // Focus comes by Tab and not by click, so paging with the mouse leaves the keyboard focus
    // where it was.
    setFocusPolicy(Qt::TabFocus);
    setAutoRepeat(false);
    resize(40, 60);
    apply();
}

void QVProfilesPageButton::setShouldHiddenButton(bool on) {
    shouldHiddenButton_ = on;
    apply();
}
void QVProfilesPageButton::setIsHiddenValue(bool on) {
    isHiddenValue_ = on;
    apply();
}
void QVProfilesPageButton::setIsFocused(bool on) {
    isFocused_ = on;
    apply();
}
// The three setters end here, so visibility is worked out afresh from the whole set of flags and
// the order in which they are set does not matter.
void QVProfilesPageButton::apply() {
    setVisible(!pageButtonHidden(isHiddenValue_, shouldHiddenButton_, isFocused_));
}

void QVProfilesPageButton::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    // The zero timer waits until Qt has finished moving the focus, so updatePageControl sees the
    // widget that now has it. Passing this as context drops the call if the button is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        if (updatePageControl) updatePageControl();
    });
}

void QVProfilesPageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Pressed is tested before hover, because the pointer is normally still over the button while
    // it is held down.
    const QColor back = isDown() ? grey(63, 0.9) : underMouse() ? grey(153, 0.9) : grey(102, 0.9);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(shape, back);
    // The arrow, in white.
    const QPointF c = QRectF(rect()).center();
    // The sign mirrors one arrow shape for both directions. In a 40 wide button the centre is x =
    // 20: for next the line runs 15, 25, 15 and points right, for previous 25, 15, 25 and points
    // left.
    const double d = next_ ? 1 : -1;
    QPainterPath arrow;
    arrow.moveTo(c.x() - 5 * d, c.y() - 10);
    arrow.lineTo(c.x() + 5 * d, c.y());
    arrow.lineTo(c.x() - 5 * d, c.y() + 10);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(arrow);
    if (hasFocus()) {
        p.setPen(QPen(palette().highlight().color(), 2));
        p.drawPath(shape);
    }
}

// ---- position bar ----

QVProfileScrollBar::QVProfileScrollBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("scrollBarView"));
}

void QVProfileScrollBar::setValues(double pageCount, int count, double start, int current) {
    // Equal values return early, so frequent scroll updates that change nothing cost no repaint.
    if (pageCount == pageCount_ && count == count_ && start == start_ && current == current_) return;
    pageCount_ = pageCount;
    count_ = count;
    start_ = start;
    current_ = current;
    update();
}

// Maps profile units to pixels. At a width of 202 the inset track is 200 wide; with 10 profiles, 5
// on a page and start 2, one unit is 20, so the thumb begins at 1 + 40 = 41 and is 100 wide. A
// count within the one-page limit gives an empty rectangle, which paintEvent takes as nothing to
// draw.
QRectF QVProfileScrollBar::thumbRect() const {
    if (count_ <= SCAN_MAX_PAGE_PROFILECOUNT) return {};
    const QRectF r = QRectF(rect()).adjusted(1, 3, -1, -3);
    const double unit = r.width() / count_;
    return QRectF(r.left() + start_ * unit, r.top(), pageCount_ * unit, r.height());
}

void QVProfileScrollBar::paintEvent(QPaintEvent*) {
    const QRectF thumb = thumbRect();
    if (thumb.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = thumb.height() / 2;
    QPainterPath path;
    path.addRoundedRect(thumb, radius, radius);
    p.fillPath(path, grey(102));
}

// ---- tile ----

QVCollectionItemView::QVCollectionItemView(QWidget* parent)
    : QVCollectionItemBaseView(parent), icon_(new qv::dazu::QVProfileIconImageView(this)),
      imgCloud_(new qv::dazu::QVProfileIconImageView(this)),
      textInfo_(new qv::dazu::QVProfileTextField(this)) {
    setCornerRadius(6);
    setCanHover(true);
    textInfo_->setAlignment(Qt::AlignCenter);
    textInfo_->setWordWrap(false);
    QFont font = textInfo_->font();
    font.setPixelSize(14);
    textInfo_->setFont(font);
    imgCloud_->setObjectName(QStringLiteral("imgCloud"));
    imgCloud_->hide();
    resize(kItemWidth, kItemHeight);
}

bool QVCollectionItemView::tamarack() const {
    return isTamarack(selectDevice_.DeviceType);
}

// Gives the label's text, which setProfile may have shortened with an ellipsis. Compare profiles
// by profileID, not by this.
QString QVCollectionItemView::name() const {
    return textInfo_->text();
}

// Copies what the tile needs from the profile and device, then restyles through updateLayout. The
// fields must be stored before that call, since the badge, colours and icon are derived from them.
void QVCollectionItemView::setProfile(const QVProfile& profile, const QVDevice& device, bool useAI) {
    profileID_ = profile.ProfileID;
    iconName_ = profile.ProfileIcon;
    iconColor_ = profile.UserColor;
    selectDevice_ = device;
    bUseAI_ = useAI;
    setObjectName(QStringLiteral("profile-") + profile.ProfileID);
    setToolTip(profile.SettingName);
    // The limit of 104 fits the 106 wide label set in updateLayout. The measurement relies on the
    // 14 pixel font given in the constructor; the full name stays available in the tool tip.
    textInfo_->setText(textInfo_->fontMetrics().elidedText(profile.SettingName, Qt::ElideRight, 104));
    updateLayout();
}

void QVCollectionItemView::setSelected(bool selected) {
    setIsSelected(selected);
    // Selection changes the icon size, text colour and tints, so the new state has to be stored
    // before the layout runs.
    updateLayout();
    update();
}

void QVCollectionItemView::resizeEvent(QResizeEvent* event) {
    QVCollectionItemBaseView::resizeEvent(event);
    updateLayout();
}

void QVCollectionItemView::updateLayout() {
    // The name in the lower 48 points, the icon centred above it (in Qt's downward coordinates).
    const int w = width(), h = height();
    // With the standard height of 130 the text starts at 80 and ends at 128. A 60 point icon then
    // sits at y = 10, and the 63 point icon of a selected tile at y = 8.
    const int textTop = h - 50;
    const int d = isSelected() ? 63 : 60;
    icon_->setGeometry((w - d) / 2, (textTop - d) / 2, d, d);
    textInfo_->setGeometry(2, textTop, 106, 48);
    icon_->selDevType = int(selectDevice_.DeviceType);
    // The badge is placed against the unselected icon size, so it stays still when selection
    // enlarges the icon.
    const QRect plain((w - 60) / 2, (textTop - 60) / 2, 60, 60);
    if (tamarack())
        imgCloud_->setGeometry(plain.right() - 15, plain.bottom() - 14, 14, 14);
    else
        imgCloud_->setGeometry(plain.right() - 8, textTop - 20, 20, 20);
    QPalette pal = textInfo_->palette();
    const bool dark = qv::dazu::QVHCommon::isDarkMode();
    // Text has to contrast with the fill chosen in paintEvent: a selected tile is light grey and
    // takes black, an unselected one is dark and takes white. On Tamarack devices selection does
    // not change the text colour.
    pal.setColor(QPalette::WindowText, tamarack() ? (dark ? palette().text().color() : grey(102))
                                                  : (isSelected() ? Qt::black : Qt::white));
    textInfo_->setPalette(pal);
    textInfo_->setAutoFillBackground(false);
    setIconStyle();
}

// Chooses the icon image, its backing colours and the AI badge from the stored profile values.
// Colours outside 1 to 12 give no tinted image and, apart from the fixed green case, no backing
// colour.
void QVCollectionItemView::setIconStyle() {
    const bool known = iconColor_ >= 1 && iconColor_ <= 12;
    // The cast happens before the range is known to be good, so use this value only behind the
    // known check.
    const UserColor colour = UserColor(iconColor_);
    const bool fixedGreen = iconName_ == QLatin1String("094") && !tamarack();
    const QColor green(44, 160, 28);
    std::optional<QImage> image;
    if (known)
        image = tamarack() ? tintImageTamarack(colour, iconName_, false, ProfileIconSuffix::large)
                           : tintImage(colour, iconName_, isSelected(), ProfileIconSuffix::large);
    // A missing tint sets a null image on purpose, so the tile does not go on showing the icon of
    // its previous state.
    icon_->setImage(image.value_or(QImage()));
    if (tamarack()) {
        icon_->backColor = QColor(Qt::transparent);
        icon_->circleColor.reset();
    } else {
        icon_->backColor = fixedGreen ? std::optional(green)
                           : known    ? std::optional(color(colour, isSelected()))
                                      : std::nullopt;
        // The ring uses the unselected shade around a backing in the selected shade, so it appears
        // on selected tiles only; icon 094 has green for both whether selected or not.
        icon_->circleColor = fixedGreen                ? std::optional(green)
                             : (known && isSelected()) ? std::optional(color(colour, false))
                                                       : std::nullopt;
    }
    imgCloud_->setVisible(bUseAI_);
    if (bUseAI_) {
        std::optional<QImage> badge;
        if (known)
            badge = tamarack() ? tintImageTamarack(colour, QStringLiteral("icn_qvc_scan"), false,
                                                   ProfileIconSuffix::large)
                               : tintImage(colour, QStringLiteral("icn_qvc_scan"), isSelected(),
                                           ProfileIconSuffix::large);
        imgCloud_->setImage(badge.value_or(QImage()));
        imgCloud_->backColor = QColor(Qt::transparent);
    }
    icon_->update();
}

void QVCollectionItemView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = qv::dazu::QVHCommon::isDarkMode();
    QColor back;
    // The first matching state wins: pressed, then selected, then hover. A selected tile therefore
    // does not change under the pointer.
    if (tamarack()) {
        back = bMouseDown()   ? grey(64)
               : isSelected() ? grey(213)
               : bHover()     ? (dark ? grey(80) : grey(221))
                              : grey(236);
    } else {
        back = bMouseDown() ? grey(128) : isSelected() ? grey(217) : bHover() ? grey(102) : grey(64);
    }
    // Half opacity lets the strip's own background show through a disabled tile.
    if (!isEnabled()) back.setAlphaF(0.5);
    p.fillPath(backgroundPath(), back);
}

// ---- strip ----

QVScanCollectionAreaView::QVScanCollectionAreaView(QWidget* parent)
    : QWidget(parent), pageContainer_(new QWidget(this)), btnNext_(new QVProfilesPageButton(true, this)),
      btnPre_(new QVProfilesPageButton(false, this)) {
    setObjectName(QStringLiteral("scanCollectionAreaView"));
    pageContainer_->setObjectName(QStringLiteral("pageContainerView"));
    // Without tracking, move events arrive only while a mouse button is held, and mouseMoveEvent
    // could not bring the page buttons back.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // The page container covers the whole strip, so the buttons must lie above it to be seen and
    // clicked.
    btnNext_->raise();
    btnPre_->raise();
    updateLayout();
}

void QVScanCollectionAreaView::updateLayout() {
    // Centres the 60 high buttons. In a strip 600 by 130 they sit at y = 35, the previous one at x
    // = 8 and the next one at x = 552.
    const int y = (height() - 60) / 2;
    btnNext_->setGeometry(width() - 40 - 8, y, 40, 60);
    btnPre_->setGeometry(8, y, 40, 60);
    pageContainer_->setGeometry(0, 0, width(), height());
}

void QVScanCollectionAreaView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateLayout();
}

// Runs on enter and on each move. A running tutorial keeps both buttons hidden; otherwise the work
// is done only on the change from hidden to allowed, so scrollPageCallBack is not repeated for
// every mouse move.
void QVScanCollectionAreaView::pointerInside() {
    if (tutorialRunning && tutorialRunning()) {
        btnNext_->setShouldHiddenButton(true);
        btnPre_->setShouldHiddenButton(true);
        return;
    }
    if (btnNext_->shouldHiddenButton() || btnPre_->shouldHiddenButton()) {
        btnNext_->setShouldHiddenButton(false);
        btnPre_->setShouldHiddenButton(false);
        if (scrollPageCallBack) scrollPageCallBack();
    }
}

void QVScanCollectionAreaView::enterEvent(QEnterEvent* event) {
    pointerInside();
    QWidget::enterEvent(event);
}

void QVScanCollectionAreaView::mouseMoveEvent(QMouseEvent* event) {
    pointerInside();
    QWidget::mouseMoveEvent(event);
}

void QVScanCollectionAreaView::leaveEvent(QEvent* event) {
    // Leaving for a child (a tile, a page button) is not leaving the strip.
    if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
        btnNext_->setShouldHiddenButton(true);
        btnPre_->setShouldHiddenButton(true);
    }
    QWidget::leaveEvent(event);
}

void QVScanCollectionAreaView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Dark mode affects only the Tamarack gradient; other devices get one flat dark grey, against
    // which the white tile names are chosen.
    if (isTamarack(selectDevice.DeviceType)) {
        const bool dark = qv::dazu::QVHCommon::isDarkMode();
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, dark ? QColor(Qt::black) : grey(252));
        g.setColorAt(1, dark ? grey(104) : grey(231));
        p.fillRect(rect(), g);
    } else {
        p.fillRect(rect(), grey(64));
    }
}

// ---- profile row ----

QVProfileCollectionViewController::QVProfileCollectionViewController(QWidget* container, QObject* parent)
    : QObject(parent), container_(container), view_(new qv::dazu::QVCollectionView(container)) {
    view_->setObjectName(QStringLiteral("profileCollectionView"));
    view_->setFocusPolicy(Qt::StrongFocus);
    // Wheel and key events for the view pass through eventFilter first, which is how paging
    // replaces the view's own handling.
    view_->installEventFilter(this);
    view_->resize(0, kItemHeight);
}

// Returns false and keeps the existing tiles when nothing has changed, and true after a rebuild.
// Tiles and profiles are replaced together, so equal list sizes also make the tile index valid.
bool QVProfileCollectionViewController::setArrProfiles(const QList<QVProfile>& profiles) {
    bool same = profiles.size() == profiles_.size();
    for (qsizetype i = 0; same && i < profiles.size(); ++i)
        same = profiles[i] == profiles_[i] && items_[std::size_t(i)]->profileID() == profiles[i].ProfileID;
    if (same) return false;
    profiles_ = profiles;
    rebuild();
    return true;
}

// Rebuilds even for an equal list, which is needed when something outside the profiles has
// changed, such as the device or the answer of useAI.
void QVProfileCollectionViewController::reloadData(const QList<QVProfile>& profiles) {
    profiles_ = profiles;
    rebuild();
}

void QVProfileCollectionViewController::rebuild() {
    // A rebuild can be started from a tile's own click callback. Deferred deletion keeps that tile
    // alive until the callback has returned.
    for (auto* item : items_)
        item->deleteLater();
    items_.clear();
    std::vector<QWidget*> views;
    const int top = (container_->height() - kItemHeight) / 2;
    for (qsizetype i = 0; i < profiles_.size(); ++i) {
        auto* item = new QVCollectionItemView(view_);
        const QVProfile& p = profiles_[i];
        // The selection is not carried over to the new tiles, so a caller that wants one must call
        // selectProfile after the rebuild.
        item->setProfile(p, device_, useAI ? useAI(p) : false);
        item->setGeometry(int(i) * kItemWidth, 0, kItemWidth, kItemHeight);
        // The callbacks hold a position, not an ID. That works because changing the list also
        // replaces the tiles that captured it.
        const int index = int(i);
        item->clickSameCallBack = [this] {
            if (itemClickSame) itemClickSame();
        };
        item->clickOtherCallBack = [this, index](const qv::dazu::QVIndexPathSet&) {
            // Selecting first means didSelectProfile runs before itemClickOther, so the click
            // handler finds the new selection in place.
            selectProfile(profiles_[index].ProfileID, false);
            if (itemClickOther) itemClickOther(index);
        };
        item->rightMouseDownCallBack = [this, index](const qv::dazu::QVIndexPathSet&,
                                                     const qv::dazu::QVIndexPathSet&) -> QMenu* {
            return itemRightMouseDown ? itemRightMouseDown(index) : nullptr;
        };
        item->show();
        items_.push_back(item);
        views.push_back(item);
    }
    // The tiles form one section, which is why selectProfile builds its index paths with section
    // 0.
    view_->setItemViews({views});
    const bool rtl = container_->layoutDirection() == Qt::RightToLeft;
    // Also the base for the right-to-left positions: with three tiles, tile 0 moves to two tile
    // widths and tile 2 to 0.
    const int width = int(profiles_.size()) * kItemWidth;
    // A right-to-left row starts at the right: tile 0 is the rightmost.
    if (rtl)
        for (std::size_t i = 0; i < items_.size(); ++i)
            items_[i]->move(width - int(i + 1) * kItemWidth, 0);
    // The current x is kept, so a rebuild does not reset the scroll position. The row is centred
    // vertically but never above the container's top edge.
    view_->setGeometry(view_->x(), std::max(0, top), width, kItemHeight);
}

// Marks the tile with this ID and clears the others, touching only tiles whose state differs. An
// unknown ID clears the selection without a notification; force = true selects silently, for
// changes that do not come from the user.
void QVProfileCollectionViewController::selectProfile(const QString& id, bool force) {
    qv::dazu::QVIndexPathSet selection;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const bool on = items_[i]->profileID() == id;
        if (on) selection.insert({0, int(i)});
        if (items_[i]->isSelected() != on) items_[i]->setSelected(on);
    }
    view_->setSelectionIndexPaths(selection);
    if (!force && didSelectProfile && !selection.empty()) didSelectProfile(id);
}

// Returns null for an index outside the row, so callers can probe a neighbour without checking the
// count first.
QVCollectionItemView* QVProfileCollectionViewController::item(int index) const {
    return index >= 0 && index < count() ? items_[std::size_t(index)] : nullptr;
}

// Turns wheel and left or right key events into a PageEvent for the owner. Returning true stops
// the view from handling them as well; with no pageChanged set, they pass through untouched.
bool QVProfileCollectionViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && pageChanged) {
        if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            PageEvent e;
            e.kind = PageEvent::scrollWheel;
            // Devices that report pixels, such as trackpads, give subtype 1; others give angle
            // steps, usually 120 per notch, with subtype 0. The two scales differ, so the receiver
            // must look at subtype before using the deltas.
            if (!wheel->pixelDelta().isNull()) {
                e.subtype = 1;
                e.deltaX = wheel->pixelDelta().x();
                e.deltaY = wheel->pixelDelta().y();
            } else {
                e.subtype = 0;
                e.deltaX = wheel->angleDelta().x();
                e.deltaY = wheel->angleDelta().y();
            }
            pageChanged(e);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
                PageEvent e;
                e.kind = PageEvent::keyDown;
                e.key = key->key() == Qt::Key_Left ? PageEvent::leftArrow : PageEvent::rightArrow;
                pageChanged(e);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv::profiles::scanwindow
