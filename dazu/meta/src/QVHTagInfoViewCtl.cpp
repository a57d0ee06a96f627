/*
 * Shows the tags of one content as tokens and lets the user add and remove them. loadData matches
 * the content's tag codes with the store's tag list and builds cells, which the token view lays
 * out, paints and hit-tests. Clicks become notifications; the pane observes them, opens the
 * popover or records change entries, and sends those through metaEditSender. Changed tags in the
 * store come back through handleChange and lead to a new loadData. Work that runs later holds the
 * pane through a weak or guarded pointer and gives up when it is gone.
 */
#include "dazu/meta/QVHTagInfoViewCtl.h"
#include "StoreEntry.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/SerialQueue.h"
#include "QVReduxKit/SharedStore.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/common/QVHActionHelper.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/RouteTypes.h"
#include "dazu/common/Routes/ThemeColors.h"
#include "dazu/common/UI/QVCustomUI.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/MainWindowServices.h"
#include "qv/appkit/AppKit.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;
const QString kLabelsKey = QLatin1String(Key::labelsKey);
const QString kNameKey = QStringLiteral("name");
const QString kFlagKey = QStringLiteral("changeFlag");
// The two change flags an entry can carry here: addLabelTokenToLabelView records 1 and
// deleteLabelToken records 3.
constexpr int kAddFlag = 1;
constexpr int kRemoveFlag = 3;
// A content with this many tags gets a disabled add token.
constexpr int kMostTags = 100;

// Falls back to the key itself when the localizer has no text, so a caption is not left blank.
QString text(const char* key) {
    const QString localized = routesLocalizer()(QLatin1String(key));
    return localized.isEmpty() ? QLatin1String(key) : localized;
}

void post(const char* name, const void* sender = nullptr, const QVariantMap& info = {}) {
    NotificationCenter::defaultCenter().post(QLatin1String(name), sender, info);
}

// Accepts exactly this type and converts nothing, so any other slice counts as no model.
std::optional<QVMetasModel> metasOf(const QVariant& value) {
    if (!value.isValid() || value.metaType() != QMetaType::fromType<QVMetasModel>()) return std::nullopt;
    return value.value<QVMetasModel>();
}

// Only real integer types count. A string, a double or a bool gives no value instead of a silent
// 0, which lets the caller choose the default.
std::optional<qint64> integerOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

QObject* objectOf(const QVariant& value) {
    return value.canConvert<QObject*>() ? value.value<QObject*>() : nullptr;
}

} // namespace

// ---- colours ------------------------------------------------------------------------------------

const QColor& QVHTagColors::darkLabelColor() {
    // draw compares a cell's colour with this value to pick the matching pressed and hover shades,
    // so a token meant to be dark must use exactly this colour.
    static const QColor c(40, 158, 178);
    return c;
}
const QColor& QVHTagColors::lightLabelColor() {
    static const QColor c(106, 170, 165);
    return c;
}
const QColor& QVHTagColors::darkLabelClickColor() {
    static const QColor c(33, 132, 137);
    return c;
}
const QColor& QVHTagColors::lightLabelClickColor() {
    static const QColor c(84, 130, 124);
    return c;
}
const QColor& QVHTagColors::darkLabelMOColor() {
    static const QColor c(52, 210, 226);
    return c;
}
const QColor& QVHTagColors::lightLabelMOColor() {
    static const QColor c(138, 219, 211);
    return c;
}

// ---- token cell ---------------------------------------------------------------------------------

QVHTagAttachmentCell::QVHTagAttachmentCell(const QString& text, const QColor& color, bool isAddLabel,
                                           bool isEditable)
    : labelName(text), labelColor(color), isAddToken(isAddLabel), isTokenEditable(isEditable) {}

QFont QVHTagAttachmentCell::titleFont(double size) {
    QFont font = QApplication::font();
    font.setPixelSize(int(size));
    return font;
}

QSizeF QVHTagAttachmentCell::tokenSize(QSizeF title, bool addToken, bool editable, double lineWidth,
                                       bool* lineBreak) {
    double w = (!addToken && !editable) ? title.width() + 5 * 5 : title.width() + 7 * 5 + 8;
    const bool narrowed = lineWidth != 0 && lineWidth - 10 < w;
    if (narrowed) w = lineWidth - 30;
    if (lineBreak) *lineBreak = narrowed;
    return {w, title.height() + 4 * 2};
}

// Measures the title and keeps the result in labelSize, which the paths and drawTitle read, so it
// has to run before painting. The line width comes from the delegate, here the pane, and not from
// the token view.
QSizeF QVHTagAttachmentCell::cellSize() {
    const double lineWidth = myDelegate ? myDelegate->width() : 0;
    const QFontMetricsF metrics(titleFont(textSize));
    const QSizeF title(metrics.horizontalAdvance(labelName.value_or(QString())), metrics.height());
    labelSize = title;
    labelSize = tokenSize(title, isAddToken, isTokenEditable, lineWidth, &_isHasLineBreak);
    return *labelSize;
}

// Shifts the frame right by the token's whole width plus a small inset; drawTitle takes the width
// off again. With width 103 and height 24 the shift is 112, and the title of a left-to-right tag
// starts 112 - 103 + 2 = 11 from the frame's left edge.
QRectF QVHTagAttachmentCell::titleRect(const QRectF& bounds) const {
    const double w = labelSize ? labelSize->width() : 0;
    return bounds.translated(w + 6 + bounds.height() * 0.125, 0);
}

// The painted outline, which is smaller than the frame used for layout: it starts 2 below the
// frame's top, and that gap separates the rows. It also serves as the hover area of the add token.
QPainterPath QVHTagAttachmentCell::tokenPath(const QRectF& b) const {
    const double x = b.x(), y = b.y(), h = b.height();
    const double w = labelSize ? labelSize->width() : b.width();
    const double left = x + 7;
    double right = x + 7 + w - 3 * kOEXTokenAttachmentMargin;
    // Left to right, the add token is drawn 18 shorter than a tag of the same width.
    if (isAddToken) right = rightToLeft ? x + w - 7 : x + 7 + w - 3 * kOEXTokenAttachmentMargin - 18;
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(left - 5, y + 2), QPointF(right + 5, y + h)), 5, 5);
    return path;
}

// The part of a tag that removes it, at the right end or, from right to left, at the left end. For
// a token at 0 with width 103 it spans 75 to 100. Pressing, hovering and painting all use this
// path, so what lights up is what reacts.
QPainterPath QVHTagAttachmentCell::tokenCloseAreaPath(const QRectF& b) const {
    const double x = b.x(), y = b.y(), h = b.height();
    const double w = labelSize ? labelSize->width() : b.width();
    // The rounded end of the token, with its square inner edge.
    QPainterPath rounded, square;
    if (!rightToLeft) {
        const QRectF area(QPointF(x + w - 28, y + 2), QPointF(x + w - 3, y + h));
        rounded.addRoundedRect(area, 5, 5);
        // Covers the inner half with a plain rectangle, so the union keeps rounded corners at the
        // outer end only.
        square.addRect(QRectF(area.topLeft(), QSizeF(area.width() / 2, area.height())));
    } else {
        const QRectF area(QPointF(x + 2, y + 2), QPointF(x + 28, y + h));
        rounded.addRoundedRect(area, 5, 5);
        square.addRect(QRectF(QPointF(area.center().x(), area.top()), area.bottomRight()));
    }
    return rounded.united(square);
}

// Paints the fill, then the title, then the icon, each on top of the one before. A pressed token
// is shown as pressed even when it is also hovered.
void QVHTagAttachmentCell::draw(QPainter& painter, const QRectF& frame, bool dark) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Kept for hit-testing, so the mouse is compared with the place last painted.
    cellFrame = frame;
    const QPainterPath outline = tokenPath(frame);
    const bool darkFill = labelColor == QVHTagColors::darkLabelColor();
    if (_isMouseDown) {
        if (isAddToken) {
            painter.fillPath(outline, dark ? DrakModeAddTagBtnClickColor() : QColor(174, 174, 174));
        } else {
            painter.fillPath(outline, labelColor);
            painter.fillPath(tokenCloseAreaPath(frame), darkFill ? QVHTagColors::darkLabelClickColor()
                                                                 : QVHTagColors::lightLabelClickColor());
        }
    } else if (isHOver) {
        if (isAddToken) {
            painter.fillPath(outline, dark ? DrakModeAddTagBtnMoColor() : QColor(213, 213, 213));
        } else {
            painter.fillPath(outline, labelColor);
            painter.fillPath(tokenCloseAreaPath(frame),
                             darkFill ? QVHTagColors::darkLabelMOColor() : QVHTagColors::lightLabelMOColor());
        }
    } else {
        // The pane gives add tokens a transparent colour, so at rest they show only title and
        // icon.
        painter.fillPath(outline, labelColor);
    }
    drawTitle(painter, titleRect(frame), dark);
    const double x = frame.x(), y = frame.y(), w = labelSize ? labelSize->width() : frame.width();
    if (isAddToken) {
        // A disabled add token stays visible in a weaker tint, which drawTitle repeats for its
        // text.
        const QColor tint = isTokenEditable ? (dark ? QColor(Qt::white) : QColor(128, 128, 128))
                                            : (dark ? QColor(Qt::darkGray) : QColor(204, 204, 204));
        const QRectF icon(rightToLeft ? x + w - 24 : x + 8, y + 6, 16, 16);
        painter.setPen(QPen(tint, 1.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(icon.adjusted(1, 1, -1, -1));
        painter.drawLine(QPointF(icon.center().x(), icon.top() + 4),
                         QPointF(icon.center().x(), icon.bottom() - 4));
        painter.drawLine(QPointF(icon.left() + 4, icon.center().y()),
                         QPointF(icon.right() - 4, icon.center().y()));
    } else if (isTokenEditable) {
        // The cross lies inside the close area: for width 103 it spans 79 to 94, within 75 to 100.
        const QRectF icon(rightToLeft ? x + 8 : x + w - 24, y + 7, 15, 15);
        painter.setPen(QPen(Qt::white, 1.6));
        painter.drawLine(icon.topLeft() + QPointF(4, 4), icon.bottomRight() - QPointF(4, 4));
        painter.drawLine(QPointF(icon.right() - 4, icon.top() + 4),
                         QPointF(icon.left() + 4, icon.bottom() - 4));
    }
    painter.restore();
}

void QVHTagAttachmentCell::drawTitle(QPainter& painter, const QRectF& t, bool dark) {
    const double w = labelSize ? labelSize->width() : 0;
    QColor colour = Qt::white;
    QFont font = titleFont(textSize);
    if (isAddToken) {
        font = titleFont(12);
        colour = isTokenEditable ? (dark ? QColor(Qt::white) : QColor(128, 128, 128))
                                 : (dark ? QColor(Qt::darkGray) : QColor(204, 204, 204));
    }
    // Offsets from the frame's left edge after titleRect's shift is undone. The add token's values
    // leave room for its plus sign, on the left or, from right to left, on the right.
    double dx = 2, dy = 4;
    if (isAddToken) {
        dx = rightToLeft ? -20 : 19;
        dy = 6;
    } else if (rightToLeft && _isHasLineBreak) {
        dx = 16;
    }
    double width = w - 20;
    // A narrowed tag gives up more text width so the title does not run under the cross. With a
    // token width of 70 the text gets 30, or 35 from right to left.
    if (!isAddToken && isTokenEditable && _isHasLineBreak) width = rightToLeft ? w - 35 : w - 40;
    // The lower bound of 0 matters on very narrow lines, where the width above can turn negative.
    const QRectF place(t.x() - w + dx, t.y() + dy, std::max(0.0, width), t.height());
    painter.setFont(font);
    painter.setPen(colour);
    const QFontMetricsF metrics(font);
    // Long names lose their middle here; the tooltip shows them in full.
    painter.drawText(place, Qt::AlignLeft | Qt::AlignTop,
                     metrics.elidedText(labelName.value_or(QString()), Qt::ElideMiddle, place.width()));
}

// ---- token view ---------------------------------------------------------------------------------

QVHTagContainerTextView::QVHTagContainerTextView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tokenField"));
    // Clicking a token leaves the keyboard focus where it is.
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, move events would arrive only while a button is held and hovering would
    // not work.
    setMouseTracking(true);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAutoFillBackground(true);
}

// Replaces all cells. pressed_ points into the old list, so it is cleared before that list is
// freed; a release that follows then finds nothing to act on.
void QVHTagContainerTextView::setTokens(std::vector<std::shared_ptr<QVHTagAttachmentCell>> cells) {
    pressed_ = nullptr;
    tokens = std::move(cells);
    layoutTokens();
    update();
}

// The widget whose coordinates the popover is placed in: the main window's central widget when
// there is one, else the top-level window itself.
QWidget* QVHTagContainerTextView::contentView() const {
    QWidget* top = window();
    if (auto* main = qobject_cast<QMainWindow*>(top); main && main->centralWidget())
        return main->centralWidget();
    return top;
}

// Places the cells in rows and returns the height used. At width 250, tokens of 103, 103 and 85 go
// to x 0 and 103, and the third starts a new row because 206 + 85 is over 250. From right to left
// the same positions are mirrored, so the first lands at 250 - 103 = 147.
double QVHTagContainerTextView::layoutTokens() {
    const bool rtl = isArabic();
    double x = 0, y = 0, line = 0;
    const double available = width();
    for (const auto& cell : tokens) {
        // A null entry is a forced line break. On a row that is still empty it moves down by the
        // height of a default line, so the break is not lost.
        if (!cell) {
            y += line > 0 ? line : QFontMetricsF(QVHTagAttachmentCell::titleFont(15)).height() + 8;
            x = 0;
            line = 0;
            continue;
        }
        cell->rightToLeft = rtl;
        const QSizeF size = cell->cellSize();
        // The test for x above 0 keeps a token wider than the view on its own row; otherwise an
        // empty row would come before it.
        if (x > 0 && x + size.width() > available) {
            y += line;
            x = 0;
            line = 0;
        }
        const double left = rtl ? available - x - size.width() : x;
        cell->cellFrame = QRectF(QPointF(left, y), size);
        x += size.width();
        line = std::max(line, size.height());
    }
    // The last row is not yet part of y, so its height is added here.
    usedHeight_ = y + line;
    publishTokens();
    return usedHeight_;
}

// What the window's map shows of the tokens: their names and places.
void QVHTagContainerTextView::publishTokens() {
    QVariantList rows;
    for (const auto& cell : tokens)
        if (cell)
            rows << QVariantMap{
                {QStringLiteral("text"), cell->labelName.value_or(QString())},
                {QStringLiteral("rect"), cell->tokenPath(cell->cellFrame).boundingRect().toRect()},
                {QStringLiteral("enabled"), cell->isTokenEditable},
                {QStringLiteral("add"), cell->isAddToken}};
    // Set as a dynamic property, readable without knowing this class. Line breaks are left out and
    // the rectangles are those of the painted outlines.
    setProperty("qvMapRows", rows);
}

// The pointer belongs to the token list and is valid until the next setTokens.
QVHTagAttachmentCell* QVHTagContainerTextView::tokenAt(const QPointF& at) const {
    for (const auto& cell : tokens)
        if (cell && cell->cellFrame.contains(at)) return cell.get();
    return nullptr;
}

void QVHTagContainerTextView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool dark = QVHCommon::isDarkMode();
    for (const auto& cell : tokens)
        if (cell) cell->draw(painter, cell->cellFrame, dark);
}

// Arms the token under the mouse. An enabled add token is armed anywhere in its frame and an
// editable tag in its close area only; anything else is remembered but not armed, so its release
// does nothing.
void QVHTagContainerTextView::mousePressEvent(QMouseEvent* event) {
    pressed_ = nullptr;
    if (event->button() != Qt::LeftButton) return;
    QVHTagAttachmentCell* cell = tokenAt(event->position());
    if (!cell) return;
    const QPointF at = event->position();
    if (cell->isAddToken || !cell->isTokenEditable)
        cell->_isMouseDown = cell->isAddToken && cell->isTokenEditable && cell->cellFrame.contains(at);
    else
        cell->_isMouseDown = cell->tokenCloseAreaPath(cell->cellFrame).contains(at);
    pressed_ = cell;
    // Shows the pressed state at once.
    if (cell->myDelegate) cell->myDelegate->changeBackgroundColor();
}

// Turns an armed press into a notification and leaves the work to the pane, which listens for both
// names.
void QVHTagContainerTextView::mouseReleaseEvent(QMouseEvent* event) {
    QVHTagAttachmentCell* cell = pressed_;
    pressed_ = nullptr;
    if (event->button() != Qt::LeftButton || !cell) return;
    const QPointF at = event->position();
    const bool usableAdd = cell->isAddToken && cell->isTokenEditable;
    // The handlers may rebuild the tokens: what the cell says is read first.
    const bool wasDown = cell->_isMouseDown;
    const QString name = cell->labelName.value_or(QString());
    const QRectF frame = cell->cellFrame;
    // Tokens that cannot be used keep their flags, as the press never armed them.
    if (usableAdd || (!cell->isAddToken && cell->isTokenEditable)) {
        cell->isHOver =
            usableAdd ? cell->tokenPath(frame).contains(at) : cell->tokenCloseAreaPath(frame).contains(at);
        cell->_isMouseDown = false;
    }
    // Read ahead for the same reason as the name and frame: after a post the cell may be gone.
    MyLabelDelegate* delegate = cell->myDelegate;
    // Dragging off the add token before letting go cancels the click.
    if (usableAdd && wasDown && frame.contains(at)) {
        QWidget* content = contentView();
        // The bounds are in the coordinates of the widget sent as ContentView, so the receiver has
        // to use the two together.
        const QRectF bounds(mapTo(content, frame.topLeft().toPoint()), frame.size());
        post("AddLabelTokenNotification", this,
             {{QStringLiteral("ContentView"), QVariant::fromValue<QObject*>(content)},
              {QStringLiteral("LabelView"), QVariant::fromValue<QObject*>(this)},
              {QStringLiteral("Bounds"), bounds},
              {QStringLiteral("IsFromFileListView"), false}});
    } else if (!cell->isAddToken && cell->isTokenEditable && wasDown) {
        post("DeleteLabelTokenNotification", this,
             {{QStringLiteral("LabelView"), QVariant::fromValue<QObject*>(this)},
              {QStringLiteral("LabelName"), name}});
    }
    if (delegate) delegate->changeBackgroundColor();
}

// The whole outline of an add token reacts to the mouse, but only the close area of a tag does.
// Just the cells whose state changed are repainted.
void QVHTagContainerTextView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    for (const auto& cell : tokens) {
        if (!cell) continue;
        const bool before = cell->isHOver;
        if (cell->isAddToken)
            cell->isHOver = cell->isTokenEditable && cell->tokenPath(cell->cellFrame).contains(at);
        else
            cell->isHOver = cell->isTokenEditable && cell->tokenCloseAreaPath(cell->cellFrame).contains(at);
        if (before != cell->isHOver) update(cell->cellFrame.toAlignedRect());
    }
}

// No move event follows once the mouse has left, so the last hovered token has to be reset here.
void QVHTagContainerTextView::leaveEvent(QEvent*) {
    for (const auto& cell : tokens)
        if (cell && cell->isHOver) {
            cell->isHOver = false;
            update(cell->cellFrame.toAlignedRect());
        }
}

void QVHTagContainerTextView::wheelEvent(QWheelEvent* event) {
    // The panel around the tags scrolls.
    event->ignore();
}

void QVHTagContainerTextView::contextMenuEvent(QContextMenuEvent* event) {
    // Accepting stops the event from going on to the parent widgets.
    event->accept();
}

// Lays the tokens out for the new size at once, but tells the delegate about a new width later and
// only once per burst. The delegate may change this widget's height, and doing that inside the
// resize would come straight back here.
void QVHTagContainerTextView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutTokens();
    // A change of height alone is not reported, so a height set in answer to the report does not
    // cause another one.
    if (event->oldSize().width() == event->size().width() || widthCheckQueued_) return;
    widthCheckQueued_ = true;
    QPointer<QVHTagContainerTextView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            // Cleared before the delegate is called, so a width change made by that call is queued
            // again.
            self->widthCheckQueued_ = false;
            if (!self->isHidden() && self->sizeDelegate) self->sizeDelegate->metaTagChangeSize();
        },
        Qt::QueuedConnection);
}

// Tooltips are handled here because the tokens are drawings and not widgets that could carry their
// own.
bool QVHTagContainerTextView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (QVHTagAttachmentCell* cell = tokenAt(help->pos()))
            QToolTip::showText(help->globalPos(), cell->labelName.value_or(QString()), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// ---- popover window -----------------------------------------------------------------------------

QVHTagPopoverWindow::QVHTagPopoverWindow(QWidget* shown, QWidget* parent)
    : QFrame(parent, Qt::Popup), content(shown) {
    setObjectName(QStringLiteral("addLablePopover"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    if (shown) {
        // Adding the content to the layout makes this window its parent; the destructor has to
        // undo that.
        layout->addWidget(shown);
        // The pane keeps its content hidden between uses, and an explicitly hidden child would
        // stay hidden when this window opens.
        shown->show();
    }
}

// Child widgets are deleted by the base class after this body, so the content is moved to the pane
// before that. If another window has taken it meanwhile, it is left alone.
QVHTagPopoverWindow::~QVHTagPopoverWindow() {
    // The content belongs to the pane: it outlives every popover showing it.
    if (content && content->parentWidget() == this) {
        content->hide();
        content->setParent(parentWidget());
    }
}

void QVHTagPopoverWindow::setContentSize(const QSize& size) {
    // Adds the layout margin of 1 on each side.
    resize(size + QSize(2, 2));
}

// Centres the window below the rectangle, or puts it above when it would pass the bottom of the
// screen. The current size is used, so setContentSize has to come first.
void QVHTagPopoverWindow::showRelativeTo(const QRectF& rect, QWidget* view) {
    const QRect onScreen(view->mapToGlobal(rect.topLeft().toPoint()), rect.size().toSize());
    QPoint at(onScreen.center().x() - width() / 2, onScreen.bottom() + 1);
    if (const QScreen* screen = view->screen()) {
        const QRect room = screen->availableGeometry();
        if (at.y() + height() > room.bottom()) at.setY(onScreen.top() - height());
        // Keeps the window on the screen sideways. With a right edge of 1919 and a width of 300, a
        // left of 1700 becomes 1619. The inner max keeps the upper bound from falling below the
        // lower one when the window is wider than the screen, which clamp does not allow.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
    }
    move(at);
    show();
    raise();
    activateWindow();
}

// Being hidden counts as closing, whatever caused it. didClose runs once in the window's life, and
// the flag is set first so that hiding again from the callback does not repeat it.
void QVHTagPopoverWindow::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    if (closedOnce_) return;
    closedOnce_ = true;
    if (didClose) didClose();
}

// ---- pane ---------------------------------------------------------------------------------------

bool QVHTagInfoViewCtl::isCanbeAdd = false;

// Returns a reference to one shared function, so it can be replaced and the change applies to
// every pane. The default asks the communication client for the profile's tags.
std::function<void(QVHTagInfoViewCtl::TagsReply, QVHTagInfoViewCtl::TagsError)>&
QVHTagInfoViewCtl::allTagsRequester() {
    static std::function<void(TagsReply, TagsError)> requester = [](TagsReply reply, TagsError error) {
        qvCommunicateClient().getProfileAllTags(
            [reply](const QVariantMap& message) { reply(message); },
            [error](const QVXPCError& e) { error(e.code, e.localizedFailureReason); });
    };
    return requester;
}

// A replaceable sender like the one above. False means there was no store and done was not handed
// on, so the caller has to finish its own waiting.
std::function<bool(const QStringList&, const QVariantMap&, std::function<void()>)>&
QVHTagInfoViewCtl::metaEditSender() {
    static std::function<bool(const QStringList&, const QVariantMap&, std::function<void()>)> sender =
        [](const QStringList& ids, const QVariantMap& metaInfo, std::function<void()> done) {
            const auto store = redux::QVStore::shared();
            if (!store) return false;
            try {
                store->dispatch(QVFileActionCreator::editMeta(
                    ids, metaInfo, QVHMETAINFO_RESULT_SOURCE::Default, std::move(done)));
            } catch (...) {
                std::puts("Failed to dispatch!");
            }
            return true;
        };
    return sender;
}

// Replaceable in the same way; addLabelToken asks it before opening the popover.
std::function<bool(const QVariantList&)>& QVHTagInfoViewCtl::scanToCheck() {
    static std::function<bool(const QVariantList&)> check = [](const QVariantList& files) {
        return QVHFileListCommonCtl::isContainScanToFiles(files);
    };
    return check;
}

// Builds the widgets, then registers the observers and the store listener. self_ is the shared
// handle that delayed callbacks hold weakly: it ends with the pane, and they then do nothing.
QVHTagInfoViewCtl::QVHTagInfoViewCtl(QWidget* parent)
    : QVHMetaInfoBodyBaseVC(parent), self_(std::make_shared<QPointer<QVHTagInfoViewCtl>>(this)) {
    setObjectName(QStringLiteral("MetaInfo_TagVC"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(0);
    tokenField = new QVHTagContainerTextView(this);
    txfCheckOver = new QLabel(this);
    txfCheckOver->setObjectName(QStringLiteral("txfCheckOver"));
    txfCheckOver->setAlignment(Qt::AlignCenter);
    txfCheckOver->hide();
    // loadData shows one of these two and hides the other, so each may take the whole height.
    layout->addWidget(tokenField, 1);
    layout->addWidget(txfCheckOver, 1);
    // One add view serves all popovers. It stays a child of the pane while none is open.
    AddLevelPopover = new QVHAddTagPopoverViewCtl(this);
    AddLevelPopover->hide();
    resize(300, 100);

    auto& center = NotificationCenter::defaultCenter();
    // These observers hold the bare pane pointer, which is why the destructor has to remove each
    // token collected here.
    observers_.push_back(center.addObserver(QStringLiteral("DeleteLabelTokenNotification"), nullptr,
                                            [this](const Notification& n) { deleteLabelToken(n); }));
    observers_.push_back(center.addObserver(QStringLiteral("AddLabelTokenNotification"), nullptr,
                                            [this](const Notification& n) { addLabelToken(n); }));
    observers_.push_back(center.addObserver(QStringLiteral("MoveLabelTokenNotification"), nullptr,
                                            [this](const Notification& n) { moveLabelToken(n); }));
    observers_.push_back(center.addObserver(QStringLiteral("CloseLabelTokenNotification"), nullptr,
                                            [this](const Notification&) { closeLabelToken(); }));
    observers_.push_back(center.addObserver(QStringLiteral("CloseAddLabelPopoverForMetaNotification"),
                                            nullptr,
                                            [this](const Notification& n) { closeAddLabelPopover(n); }));
    txfCheckOver->setText(QString());
    tokenField->sizeDelegate = this;
    doThemeChange();
    qv::appkit::addObserverForThemeChange(this);

    // The listener delivers the tag list that loadData matches codes against. Without a store
    // nothing is subscribed and the destructor has nothing to undo.
    if (const auto store = redux::QVStore::shared()) {
        std::weak_ptr<QPointer<QVHTagInfoViewCtl>> weak = self_;
        unSubscriber = store->subscribe(redux::makeListener(
            [weak](const QVariant& oldSlice, const QVariant& newSlice) {
                if (const auto self = weak.lock(); self && *self) (*self)->handleChange(oldSlice, newSlice);
            },
            topLevelEntry(QStringLiteral("Labels"))));
    }
}

// Cuts every way back into the pane before its members go: the store listener, the observers, the
// theme observer and the popover's callback.
QVHTagInfoViewCtl::~QVHTagInfoViewCtl() {
    if (unSubscriber) unSubscriber->unsubscribe();
    for (ObserverToken token : observers_)
        NotificationCenter::defaultCenter().removeObserver(token);
    qv::appkit::removeObserverForThemeChange(this);
    if (addLablePopover) {
        // Cleared before the deletion so that closing cannot call popoverDidClose on a pane being
        // destroyed. The popover's destructor then returns the add view to the pane, which deletes
        // it with its other children.
        addLablePopover->didClose = nullptr;
        delete addLablePopover.data();
    }
}

QString QVHTagInfoViewCtl::headerTitle() const {
    return text("IDS_MetaTitle_LevelView");
}

// The token view fills its own background, so changing the palette's window colour is enough.
void QVHTagInfoViewCtl::doThemeChange() {
    QPalette palette = tokenField->palette();
    palette.setColor(QPalette::Window,
                     QVHCommon::isDarkMode() ? DarkModeContentsBgColor() : QColor(Qt::white));
    tokenField->setPalette(palette);
}

// Takes the new tag list on the first delivery, when there is no old slice. After that both the
// version and the contents must differ, so a new version with equal tags causes no reload.
void QVHTagInfoViewCtl::handleChange(const QVariant& oldSlice, const QVariant& newSlice) {
    std::optional<QVMetasModel> taken;
    if (!oldSlice.isValid()) {
        taken = metasOf(newSlice);
    } else {
        const auto before = metasOf(oldSlice);
        const auto after = metasOf(newSlice);
        if (before && after && before->_dataVersion != after->_dataVersion && before->_info != after->_info)
            taken = after;
    }
    if (!taken) return;
    std::weak_ptr<QPointer<QVHTagInfoViewCtl>> weak = self_;
    const QVMetasModel model = *taken;
    // Applied later on the main queue, where the pane may be gone by then.
    qv::mainQueueAsync([weak, model] {
        const auto self = weak.lock();
        if (!self || !*self) return;
        QVHTagInfoViewCtl* pane = *self;
        // Several changes can be waiting at once; a version already taken over is not loaded
        // again.
        if (model._dataVersion == pane->arrTotalLabels._dataVersion) return;
        pane->arrTotalLabels = model;
        pane->loadData();
    });
}

// Entry point for a new selection. It also ends the wait for an earlier edit, because isFinished
// lets tags be added again. loadData then decides whether the selection can be edited.
void QVHTagInfoViewCtl::SetLabelsData(const QVariantList& data) {
    isFinished = true;
    labelCanbeEdit = false;
    targetFiles = data;
    loadData();
}

// Rebuilds everything shown from targetFiles and arrTotalLabels. It runs for a new selection as
// well as for a new tag list, so it must not depend on which of the two came first. Before the
// first SetLabelsData there is nothing to show.
void QVHTagInfoViewCtl::loadData() {
    if (!targetFiles) return;
    labelNames.clear();
    loadfilelabels.clear();
    // Starts an empty list of change entries, so the next edit sends only what is recorded after
    // this load.
    dicRtnLabels.insert(kLabelsKey, QVariantList());
    // Tokens are shown for exactly one content. With none or several, the cover label takes the
    // place of the token view at a fixed height.
    if (targetFiles->size() != 1) {
        labelCanbeEdit = false;
        tokenField->setTokens({});
        txfCheckOver->show();
        tokenField->hide();
        // A height adjustment may still be queued from an earlier load; this flag makes it leave
        // the fixed height alone.
        tokenField->selectable = false;
        adjustConstraint(100);
        return;
    }
    labelCanbeEdit = true;
    txfCheckOver->hide();
    tokenField->show();
    tokenField->selectable = true;
    const QVariantMap file = targetFiles->front().toMap();

    // The content's tag codes matched with the store's tags, each tag once.
    QStringList names;
    QVariantList matched;
    // The tokens follow the order of the content's codes, not that of the store. A code without a
    // matching tag shows nothing, and so does a tag whose value is not a string.
    for (const QVariant& code : file.value(kLabelsKey).toList()) {
        for (const QVariant& option : arrTotalLabels._info) {
            const QVariantMap map = option.toMap();
            const QVariant value = map.value(QStringLiteral("value"));
            if (map.value(QStringLiteral("code")) != code || value.typeId() != QMetaType::QString) continue;
            if (matched.contains(option)) continue;
            matched << option;
            names << value.toString();
        }
    }
    std::vector<std::shared_ptr<QVHTagAttachmentCell>> tokens;
    for (const QString& name : names) {
        appendToken(name, QVHTagColors::darkLabelColor(), false, labelCanbeEdit, tokens);
        // Both lists start equal. labelNames loses a name when its tag is deleted, while
        // loadfilelabels keeps what the content had at load, which tells deleteLabelToken whether
        // a removal has to be sent.
        labelNames << name;
        loadfilelabels << name;
    }
    // The line break puts the add token on a row of its own. Without tags there is no break, and
    // it starts at the top.
    if (!tokens.empty()) tokens.push_back(nullptr);

    // A missing sync status is an empty optional, which never equals 1, so it counts as not
    // syncing.
    const bool syncing = integerOf(file.value(QLatin1String(Key::dataSyncStatusKey))) == 1;
    const qint64 process = integerOf(file.value(QLatin1String(Key::processStatusKey))).value_or(0);
    // The finished bit wins: a status with both bits set does not block adding.
    const bool extracting = !(process & db::QVContentProcessStatus::finished) &&
                            (process & db::QVContentProcessStatus::AIOCRExtracting);
    // With 99 tags one more can be added; with 100 the token is disabled.
    const bool canAdd = labelNames.size() < kMostTags && !syncing && !extracting;
    // isFinished is false from the moment an added tag is sent until SetLabelsData brings new
    // data. The text field stays locked for that time even when the add token looks usable.
    if (canAdd && isFinished) {
        if (!AddLevelPopover->labelTextField->isEnabled()) AddLevelPopover->labelTextField->setEnabled(true);
        AddLevelPopover->isCanbeAdd = true;
    } else {
        if (AddLevelPopover->labelTextField->isEnabled()) AddLevelPopover->labelTextField->setEnabled(false);
        AddLevelPopover->isCanbeAdd = false;
    }
    appendToken(text("IDS_Metainfo_AddLabel"), Qt::transparent, true, canAdd, tokens);
    // A static member, so it holds the state of whichever pane loaded last.
    isCanbeAdd = canAdd;
    updateValueOfTokenField(std::move(tokens));
    // A reload can happen under an open popover; typing should go on in its field.
    if (AddLevelPopover->isVisible()) AddLevelPopover->labelTextField->setFocus();
}

// The delegate is set before the cell is measured, because cellSize takes its line width from it.
void QVHTagInfoViewCtl::appendToken(const QString& name, const QColor& color, bool isAddToken,
                                    bool isEditable, std::vector<std::shared_ptr<QVHTagAttachmentCell>>& to) {
    auto cell = std::make_shared<QVHTagAttachmentCell>(name, color, isAddToken, isEditable);
    cell->myDelegate = this;
    to.push_back(std::move(cell));
}

// The tokens are replaced at once but the height is set on the next pass of the event loop, when
// the widgets just shown or hidden have their new sizes.
void QVHTagInfoViewCtl::updateValueOfTokenField(std::vector<std::shared_ptr<QVHTagAttachmentCell>> tokens) {
    tokenField->setTokens(std::move(tokens));
    QPointer<QVHTagInfoViewCtl> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->adjustHeightOfTokenField();
        },
        Qt::QueuedConnection);
}

void QVHTagInfoViewCtl::adjustHeightOfTokenField() {
    if (!tokenField->selectable) return;
    // Laid out again here, since the width may have changed after setTokens.
    const double used = tokenField->layoutTokens();
    // Rounded up so a fraction does not cut the last row: 52.3 counts as 53 before the margin and
    // the extra 4 are added.
    adjustConstraint(int(std::ceil(used) + MarginBottom + 4));
}

// Only an open container takes the height now. It is saved in either case, so a height worked out
// while the container is closed is not lost.
void QVHTagInfoViewCtl::adjustConstraint(int height) {
    QVHMetaInfoStackItemContainer* container = stackItemContainer();
    if (!container) return;
    if (container->state == DisclosureState::open && hasHeightConstraint) setHeightConstant(height);
    savedDefaultHeight = height;
}

// Asks for the bottom of the token view to be scrolled into sight. The rectangle is worked out
// inside the callback because it needs the widget to map into, and the sizes may have changed by
// then.
void QVHTagInfoViewCtl::makeLastTokenVisible() {
    if (!makeVisible) return;
    QPointer<QVHTagContainerTextView> field(tokenField);
    makeVisible([field](QWidget* in) -> QRect {
        if (!field || !in) return {};
        double h = MarginBottom;
        for (const auto& cell : field->tokens)
            if (cell) {
                h = cell->cellFrame.height();
                break;
            }
        // A band two token heights tall plus the margin, measured up from the bottom: with a
        // height of 27 that is 54 plus the margin.
        const int band = int(2 * h + MarginBottom);
        const QRect bounds = field->rect();
        // QRect's bottom is the last row inside it, so 1 is added to reach the real edge.
        const QPoint bottomLeft = field->mapTo(in, QPoint(0, bounds.bottom() + 1));
        return {QPoint(bottomLeft.x(), bottomLeft.y() - band), QSize(bounds.width(), band)};
    });
}

// Answers a request for the add popover, which can come from this pane or from the file list. It
// notes where the request came from and which contents it concerns, and closeAddLabelPopover later
// uses those ids.
void QVHTagInfoViewCtl::addLabelToken(const Notification& notification) {
    const QVariant fromList = notification.userInfo.value(QStringLiteral("IsFromFileListView"));
    // A request without a real bool for its origin is ignored.
    if (fromList.typeId() != QMetaType::Bool || !targetFiles) return;
    isFromFileListView = fromList.toBool();
    objectIDs.clear();
    for (const QVariant& file : *targetFiles) {
        const QVariant id = file.toMap().value(QLatin1String(Key::objectIdKey));
        // Contents without a string id are left out; if none remain, nothing is sent later.
        if (id.typeId() == QMetaType::QString) objectIDs << id.toString();
    }
    // A request from the file list passes even when the pane shows no editable tokens, as with
    // several contents selected.
    if (!isFromFileListView && !labelCanbeEdit) return;
    // These contents get a message instead of the popover.
    if (scanToCheck()(*targetFiles)) {
        auto* window = qobject_cast<QWidget*>(contentMainWindow());
        if (!window) return;
        appkit::Alert alert;
        alert.key = QStringLiteral("IDS_Scan_Edit_Failed");
        alert.title = text("IDS_Default_Window_Name");
        alert.message = text("IDS_Scan_Edit_Failed");
        alert.buttons = {text("IDS_Title_Alert_Button_OK")};
        alert.style = 1;
        appkit::AlertPresenter::current().showSheet(window, alert, [](int) {});
        return;
    }
    const QVariant bounds = notification.userInfo.value(QStringLiteral("Bounds"));
    auto* view = qobject_cast<QWidget*>(objectOf(notification.userInfo.value(QStringLiteral("ContentView"))));
    // Either rectangle type will do, and toRectF below converts both.
    if (!view || (bounds.typeId() != QMetaType::QRectF && bounds.typeId() != QMetaType::QRect)) return;
    createAddLabelPopover(bounds.toRectF(), view);
}

// Fetches the profile's tags and opens the popover when the answer arrives. The known tags are
// copied now, and the view is guarded because it may be destroyed in the meantime.
void QVHTagInfoViewCtl::createAddLabelPopover(const QRectF& rect, QWidget* attachView) {
    const QStringList total = AddLevelPopover->totallables;
    std::weak_ptr<QPointer<QVHTagInfoViewCtl>> weak = self_;
    QPointer<QWidget> view(attachView);
    // Used by both outcomes. Tags the content already has are filtered at the moment of showing,
    // so changes made during the wait are respected.
    const auto show = [weak, rect, view](const QStringList& list) {
        const auto self = weak.lock();
        if (!self || !*self || !view) return;
        QStringList kept;
        for (const QString& name : list)
            if (!(*self)->labelNames.contains(name)) kept << name;
        (*self)->showAddTagPopover(rect, view, kept);
    };
    allTagsRequester()(
        [total, show](const QVariantMap& reply) {
            const QVariant labels = reply.value(QStringLiteral("Labels"));
            // A reply without a list of tags opens nothing.
            if (labels.typeId() != QMetaType::QStringList && labels.typeId() != QMetaType::QVariantList)
                return;
            QStringList names = labels.toStringList();
            // Sorting and showing move to the main queue because the popover is made of widgets.
            qv::mainQueueAsync([total, show, names]() mutable {
                std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
                    return QVHCommon::localizedStandardCompare(a, b) < 0;
                });
                // The known tags keep their order and come first, followed by the sorted
                // remainder: b known with c, a, b in the reply gives b, a, c.
                QStringList list = total;
                for (const QString& name : names)
                    if (!total.contains(name)) list << name;
                show(list);
            });
        },
        [total, show](int code, const QString& reason) {
            // Code 0 ends quietly without a popover. With other codes the popover still opens,
            // offering the tags already known.
            if (code == 0) return;
            std::printf("%s\n", reason.toUtf8().constData());
            qv::mainQueueAsync([total, show] { show(total); });
        });
}

// Sizes the list for its rows and the whole add view for list and text field. The surrounding
// window does not follow by itself, so callers set its content size afterwards.
void QVHTagInfoViewCtl::sizePopoverList(int rows) {
    const int list = QVHAddTagPopoverViewCtl::listHeight(rows);
    AddLevelPopover->addLevelTableView->setFixedHeight(list);
    AddLevelPopover->resize(AddLevelPopover->width(), list + QVHAddTagPopoverViewCtl::kFieldBand);
}

// Prepares the shared add view, then wraps it in a new window. The names and size are set first
// because the window copies the view's size when it opens.
void QVHTagInfoViewCtl::showAddTagPopover(const QRectF& rect, QWidget* view, const QStringList& names) {
    if (!view) return;
    AddLevelPopover->setDisplayLables(names);
    sizePopoverList(int(names.size()));
    post("SetFirstResponderInFileListView");
    AddLevelPopover->labelTextField->clear();
    AddLevelPopover->labelTextField->setPlaceholderText(text("IDS_AddTag_Placeholder_Name"));
    if (labelNames.size() >= kMostTags) {
        AddLevelPopover->labelTextField->setEnabled(false);
        AddLevelPopover->isCanbeAdd = false;
        // The last entry is the add token, so it is taken off and a disabled one is put in its
        // place. The list is a copy, but the cells in it are shared with the token view.
        auto tokens = tokenField->tokens;
        if (!tokens.empty()) tokens.pop_back();
        appendToken(text("IDS_Metainfo_AddLabel"), Qt::transparent, true, false, tokens);
        updateValueOfTokenField(std::move(tokens));
        isCanbeAdd = false;
    } else {
        // While an earlier edit is still open the popover can be read but not typed into.
        AddLevelPopover->labelTextField->setEnabled(isFinished);
        AddLevelPopover->isCanbeAdd = isFinished;
        isCanbeAdd = true;
    }
    if (addLablePopover) {
        // The old window must close silently: popoverDidClose would reset isFromFileListView,
        // which addLabelToken has just set for the new request.
        addLablePopover->didClose = nullptr;
        addLablePopover->close();
        // Deleted right away so the add view is back with the pane before the next window takes
        // it.
        delete addLablePopover.data();
    }
    auto* popover = new QVHTagPopoverWindow(AddLevelPopover, this);
    addLablePopover = popover;
    // Holding the pane directly works because its destructor clears this callback first.
    popover->didClose = [this] { popoverDidClose(); };
    popover->setContentSize(QSize(AddLevelPopover->width(), AddLevelPopover->height()));
    popover->showRelativeTo(rect, view);
    // Focus is set last, as the window has to be shown and active for it to take effect.
    AddLevelPopover->labelTextField->setFocus();
}

// Drops the ticked tags and the origin of the request, so the next popover starts fresh. The
// window object itself stays until the next one opens or the pane ends.
void QVHTagInfoViewCtl::popoverDidClose() {
    isFromFileListView = false;
    AddLevelPopover->arrLabelsForAdd.clear();
    post("SetFirstResponderInFileListView");
}

void QVHTagInfoViewCtl::closeLabelToken() {
    // Closing hides the window, and its hideEvent then runs popoverDidClose.
    if (addLablePopover) addLablePopover->close();
}

// Follows the file list while its popover is open. A popover opened from this pane is not moved,
// and the rectangle has to be in the coordinates of contentView.
void QVHTagInfoViewCtl::moveLabelToken(const Notification& notification) {
    const QVariant rect = notification.userInfo.value(QStringLiteral("rect"));
    if (rect.typeId() != QMetaType::QRectF && rect.typeId() != QMetaType::QRect) return;
    if (!addLablePopover || !addLablePopover->isVisible() || !isFromFileListView) return;
    if (QWidget* over = tokenField->contentView()) addLablePopover->showRelativeTo(rect.toRectF(), over);
}

// Handles the end of a choice in the add view: it records the tag, sends the edit and keeps the
// popover open for the next one.
void QVHTagInfoViewCtl::closeAddLabelPopover(const Notification& notification) {
    const QVariantMap info = notification.userInfo;
    std::weak_ptr<QPointer<QVHTagInfoViewCtl>> weak = self_;
    qv::mainQueueAsync([weak, info] {
        const auto self = weak.lock();
        if (!self || !*self) return;
        QVHTagInfoViewCtl* pane = *self;
        QVHAddTagPopoverViewCtl* popover = pane->AddLevelPopover;
        const QVariant labelName = info.value(QStringLiteral("LabelName"));
        const QVariant isNew = info.value(QStringLiteral("IsNewLabel"));
        // A notification without a name and a new-or-known flag is a plain request to close.
        if (labelName.typeId() != QMetaType::QString || isNew.typeId() != QMetaType::Bool) {
            if (pane->addLablePopover) pane->addLablePopover->close();
            return;
        }
        // The previous edit has not been answered yet, so this choice is dropped and the field is
        // locked.
        if (!pane->isFinished) {
            if (popover->labelTextField->isEnabled()) popover->labelTextField->setEnabled(false);
            popover->isCanbeAdd = false;
            return;
        }
        // A known tag leaves the offered list as it was spelled; the trimmed name is removed
        // further down.
        if (!isNew.toBool()) popover->removeLevel(labelName.toString());
        if (!popover->labelTextField->isEnabled()) popover->labelTextField->setEnabled(true);
        popover->isCanbeAdd = true;
        if (popover->isVisible()) popover->labelTextField->setFocus();
        const QString name = labelName.toString().trimmed();
        // Blank names and tags the content already had only clear the field, so no edit is sent
        // for them.
        if (name.isEmpty() || pane->loadfilelabels.contains(name)) {
            popover->labelTextField->setText(QString());
            return;
        }
        popover->removeLevel(name);
        if (!pane->labelNames.contains(name)) pane->addLabelTokenToLabelView(name);
        // Tags ticked in the list go out in the same edit as the chosen one.
        for (const QString& ticked : popover->arrLabelsForAdd)
            pane->addLabelTokenToLabelView(ticked);
        // The ids were gathered by addLabelToken when the popover was requested.
        if (!pane->objectIDs.isEmpty()) {
            const QStringList ids = pane->objectIDs;
            const QVariantMap meta{{QStringLiteral("Label"), pane->dicRtnLabels}};
            // Each path has to reach leave once: through done when the edit was handed on, or
            // directly when there was no store. isFinished goes false before sending, which locks
            // adding until SetLabelsData.
            QVHActionHelper::runBackgroundTaskAndWait([pane, ids, meta] {
                pane->isFinished = false;
                if (!metaEditSender()(ids, meta, [] { QVHActionHelper::leave(); })) QVHActionHelper::leave();
            });
        }
        // The pane may have been destroyed during the wait, and the add view with it, so neither
        // is touched before this check.
        if (!*self) return;
        if (isNew.toBool()) popover->labelTextField->setText(QString());
        pane->makeLastTokenVisible();
    });
}

// The map hands out copies, so the extended list has to be inserted again. Entries keep the order
// in which they were made.
void QVHTagInfoViewCtl::recordEntry(const QString& name, int flag) {
    QVariantList entries = dicRtnLabels.value(kLabelsKey).toList();
    entries << QVariantMap{{kNameKey, name}, {kFlagKey, flag}};
    dicRtnLabels.insert(kLabelsKey, entries);
}

// Records the addition and adjusts the sizes. It creates no token and leaves labelNames alone; the
// tag appears when loadData next finds its code in the content.
void QVHTagInfoViewCtl::addLabelTokenToLabelView(const QString& labelName) {
    recordEntry(labelName, kAddFlag);
    adjustConstraint(tokenField->height());
    sizePopoverList(AddLevelPopover->arrLevelList->rowCount());
    if (addLablePopover)
        addLablePopover->setContentSize(QSize(AddLevelPopover->width(), AddLevelPopover->height()));
}

// Removes a tag from the pending changes or from the content, then sends the result without
// waiting for it.
void QVHTagInfoViewCtl::deleteLabelToken(const Notification& notification) {
    if (!labelCanbeEdit) return;
    const QVariant value = notification.userInfo.value(QStringLiteral("LabelName"));
    if (value.typeId() != QMetaType::QString) return;
    const QString name = value.toString();
    // A tag that was not there at load is only a pending addition, so its entry is dropped. A
    // loaded tag gets a removal entry instead: deleting b records b with flag 3.
    if (!loadfilelabels.contains(name)) {
        QVariantList entries = dicRtnLabels.value(kLabelsKey).toList();
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entries[i].toMap().value(kNameKey).toString() == name) {
                entries.removeAt(i);
                // Stopping here removes one entry only and avoids going on with an index that has
                // shifted.
                break;
            }
        dicRtnLabels.insert(kLabelsKey, entries);
    } else {
        recordEntry(name, kRemoveFlag);
    }
    labelNames.removeOne(name);
    if (targetFiles) {
        objectIDs.clear();
        for (const QVariant& file : *targetFiles) {
            const QVariant id = file.toMap().value(QLatin1String(Key::objectIdKey));
            if (id.typeId() == QMetaType::QString) objectIDs << id.toString();
        }
        // The contents store codes, not names, so the code is looked up from the first tag with
        // this name.
        QVariant code;
        for (const QVariant& option : arrTotalLabels._info)
            if (option.toMap().value(QStringLiteral("value")).toString() == name) {
                code = option.toMap().value(QStringLiteral("code"));
                break;
            }
        // The local copies lose the code too. Otherwise a reload caused by a new tag list, before
        // fresh contents arrive, would show the deleted tag again. An unknown name changes nothing
        // here.
        if (code.isValid()) {
            QVariantList updated;
            for (const QVariant& file : *targetFiles) {
                QVariantMap map = file.toMap();
                QVariantList codes = map.value(kLabelsKey).toList();
                codes.removeOne(code);
                map.insert(kLabelsKey, codes);
                updated << map;
            }
            targetFiles = updated;
        }
        // Everything recorded since the last load goes out together, not just this removal.
        if (!objectIDs.isEmpty())
            metaEditSender()(objectIDs, {{QStringLiteral("Label"), dicRtnLabels}}, [] {});
    }
    isFromFileListView = false;
    adjustConstraint(tokenField->height());
}

void QVHTagInfoViewCtl::changeBackgroundColor() {
    // Paints immediately instead of scheduling it, so a pressed token is seen even when the
    // handler that follows takes time.
    tokenField->repaint();
}

} // namespace qv::dazu
