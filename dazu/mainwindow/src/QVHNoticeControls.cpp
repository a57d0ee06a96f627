/*
 * Draws the small widgets of the notice list: rows, text fields, link-like buttons and the
 * backdrop. Each widget keeps its own state, and a change to it schedules a repaint; text is laid
 * out and painted by the QVHNoticeText it holds. Dark mode is looked up when painting or when a
 * title colour is chosen, and in dark mode the plain backgrounds are left unpainted so that what
 * lies behind shows through. Rows and the Empty button can also correct their hover look when no
 * enter or leave event arrived.
 */
#include "dazu/mainwindow/QVHNoticeControls.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/ThemeColors.h"

#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QPainter>

namespace qv::dazu {

namespace {

// Light-mode link colours; in dark mode showNormalTitle and showHoverTitle take theirs from the
// theme functions.
const QColor kLinkColor(0, 153, 204);
const QColor kLinkHoverColor(115, 187, 217);

bool dark() {
    return QVHCommon::isDarkMode();
}

} // namespace

QFont noticeFont(qreal points, bool bold) {
    QFont font = QGuiApplication::font();
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// ---- rows ----

QVHNoticeTableRowView::QVHNoticeTableRowView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
}

const QColor& QVHNoticeTableRowView::bgColor() {
    static const QColor color(Qt::white);
    return color;
}
const QColor& QVHNoticeTableRowView::bgColorMouseOver() {
    static const QColor color(226, 239, 248);
    return color;
}
const QColor& QVHNoticeTableRowView::selectionColor() {
    static const QColor color(177, 212, 235);
    return color;
}

// Setting the same state again is ignored, so it neither repaints nor raises the redraw count.
void QVHNoticeTableRowView::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    redraw();
}

// Controls only whether a selected row is painted as such; selected_ keeps its value. This repaint
// is not counted in redrawRequests_.
void QVHNoticeTableRowView::setHighlightsSelection(bool on) {
    highlightsSelection_ = on;
    update();
}

bool QVHNoticeTableRowView::pointerInside() const {
    return window() && underMouse();
}

// Brings the flag in line with the real pointer position, for cases where the row moved under a
// still pointer. A redraw follows only if the answer changed.
void QVHNoticeTableRowView::updateMouseOver() {
    const bool inside = pointerInside();
    if (inside == mouseOver_) return;
    mouseOver_ = inside;
    redraw();
}

// Counts requests, not paints: Qt may merge several update() calls into one paintEvent.
void QVHNoticeTableRowView::redraw() {
    ++redrawRequests_;
    update();
}

void QVHNoticeTableRowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool isDark = dark();
    if (!isDark) painter.fillRect(rect(), bgColor());
    // Highlights stay two pixels inside the row on each side, so a 500 by 60 row gets a 496 by 56
    // highlight. Selection is painted after hover, so in light mode its solid colour wins when
    // both apply.
    const QRect inset = rect().adjusted(2, 2, -2, -2);
    if (mouseOver_) painter.fillRect(inset, isDark ? DarkModeFocusColor() : bgColorMouseOver());
    if (selected_ && highlightsSelection_)
        painter.fillRect(inset, isDark ? DarkModeSelectedColor() : selectionColor());
}

void QVHNoticeTableRowView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // An enter that the toolkit reports marks the row as under the pointer.
    if (!mouseOver_) {
        mouseOver_ = true;
        redraw();
    }
}

void QVHNoticeTableRowView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // The flag may already have been cleared by updateMouseOver, and then there is nothing to
    // redraw.
    if (!mouseOver_) return;
    mouseOver_ = false;
    redraw();
}

void QVHNoticeTableRowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A plain row needs no counted redraw on resize; only one that is selected or under the
    // pointer asks for it.
    if (selected_ || mouseOver_) redraw();
}

// ---- the Empty button ----

QVHNoticeViewBtn::QVHNoticeViewBtn(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    title_ = makeNoticeText(routesLocalizer()(QStringLiteral("IDS_NoticeView_Empty_Button_Title")),
                            noticeFont(12), 10000, kLinkColor, 0);
    title_.truncatesTail = true;
}

// The title is fetched from the localizer again with each colour change, so the text follows the
// localizer's current answer.
void QVHNoticeViewBtn::setTitleColor(const QColor& color) {
    title_.string = routesLocalizer()(QStringLiteral("IDS_NoticeView_Empty_Button_Title"));
    title_.textColor = color;
    update();
}

void QVHNoticeViewBtn::showNormalTitle() {
    setTitleColor(dark() ? DarkModeNoticeTBBtnColor() : kLinkColor);
}

void QVHNoticeViewBtn::showHoverTitle() {
    setTitleColor(dark() ? DarkModeNoticeTBtnFocusColor() : kLinkHoverColor);
}

QSize QVHNoticeViewBtn::sizeHint() const {
    // Rounds up and adds a little room: a title 33.2 wide asks for 34 + 4 = 38 pixels.
    return QSize(int(std::ceil(title_.singleLineWidth())) + 4, int(std::ceil(title_.layoutHeight())));
}

void QVHNoticeViewBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    title_.paint(painter, QRectF(rect()));
}

void QVHNoticeViewBtn::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    showHoverTitle();
}

void QVHNoticeViewBtn::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    showNormalTitle();
}

// Moving or resizing can take the button away from a pointer that never moved. Both the toolkit's
// flag and the real cursor position must agree that it is inside, or the hover colour is dropped.
// This never switches hover on; enterEvent does that.
void QVHNoticeViewBtn::checkPointer() {
    if (!testAttribute(Qt::WA_UnderMouse) || !rect().contains(mapFromGlobal(QCursor::pos())))
        showNormalTitle();
}

void QVHNoticeViewBtn::moveEvent(QMoveEvent* event) {
    QAbstractButton::moveEvent(event);
    checkPointer();
}

void QVHNoticeViewBtn::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    checkPointer();
}

// ---- the show-more strip ----

QVHExpandMoreNoticeBtn::QVHExpandMoreNoticeBtn(QWidget* parent) : QAbstractButton(parent) {}

void QVHExpandMoreNoticeBtn::setNoticeTitle(const QVHNoticeText& title) {
    title_ = title;
    title_.truncatesTail = true;
    update();
}

QRectF QVHExpandMoreNoticeBtn::titleRect() const {
    const qreal w = title_.singleLineWidth();
    const qreal t = title_.layoutHeight();
    // The title is centred on x = 250 whatever the strip's width, and vertically on the strip's
    // middle. A title 100 wide and 16 high in a strip 30 high starts at (200, 7) and gets a width
    // of 101, one pixel to spare.
    return QRectF(250 - w / 2, height() / 2.0 - t / 2, w + 1, t);
}

void QVHExpandMoreNoticeBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!dark()) painter.fillRect(rect(), Qt::white);
    title_.paint(painter, titleRect());
}

// ---- action buttons ----

QVHNoticeActionButton::QVHNoticeActionButton(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
}

// Truncation and underline are forced on the button's own copy, whatever the caller's text had
// set. The size hint depends on the title, so the layout has to be told as well as the painter.
void QVHNoticeActionButton::setNoticeTitle(const QVHNoticeText& title) {
    title_ = title;
    title_.truncatesTail = true;
    title_.underline = true;
    updateGeometry();
    update();
}

QSize QVHNoticeActionButton::sizeHint() const {
    return QSize(int(std::ceil(title_.singleLineWidth())) + 2, int(std::ceil(title_.layoutHeight())));
}

void QVHNoticeActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    title_.paint(painter, QRectF(rect()));
}

void QVHNoticeActionButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    setCursor(Qt::PointingHandCursor);
}

void QVHNoticeActionButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    setCursor(Qt::ArrowCursor);
}

// ---- text fields ----

QVHNoticeTextField::QVHNoticeTextField(QWidget* parent) : QWidget(parent) {
    // Mouse events pass through to the widget beneath, so text lying over a row does not swallow
    // its clicks or hover.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QVHNoticeTextField::setNoticeText(const QVHNoticeText& text) {
    text_ = text;
    update();
}

void QVHNoticeTextField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    text_.paint(painter, QRectF(rect()));
}

// ---- background ----

QVHNoticeBackgroundView::QVHNoticeBackgroundView(QWidget* parent) : QWidget(parent) {
    // The backdrop only paints and must not take mouse events meant for what is underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QVHNoticeBackgroundView::paintEvent(QPaintEvent*) {
    if (dark()) return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(225, 225, 225));
}

} // namespace qv::dazu
