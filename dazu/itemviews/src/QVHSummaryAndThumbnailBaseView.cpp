/*
 * Turns a widget's events into handler calls on the item that looks after it, through two event
 * filters on that widget. The item's own filter takes resize, show and press; the tracking area's
 * filter takes enter, leave and move. Both return false, so the widget still handles its events
 * itself. After setView(), a layout, a show or a direct updateItemTrackingArea() call deletes the
 * old tracking area and makes a new one.
 */
#include "dazu/itemviews/QVHSummaryAndThumbnailBaseView.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/ThemeColors.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>
#include <QWindow>

namespace qv::dazu {

// ---- tracking area ----

QVHTrackingArea::QVHTrackingArea(QWidget* view, const QRect& rect, unsigned options,
                                 QVHSummaryAndThumbnailBaseView* owner)
    : QObject(view), rect_(rect), options_(options), owner_(owner) {
    // Without mouse tracking Qt reports moves only while a button is held, so plain hovering would
    // not reach eventFilter().
    if (options_ & mouseMoved) view->setMouseTracking(true);
    view->installEventFilter(this);
}

QVHTrackingArea::~QVHTrackingArea() {
    if (auto* v = view()) v->removeEventFilter(this);
}

QWidget* QVHTrackingArea::view() const {
    return qobject_cast<QWidget*>(parent());
}

QList<QVHTrackingArea*> QVHTrackingArea::areas(const QWidget* view) {
    return view ? view->findChildren<QVHTrackingArea*>(Qt::FindDirectChildrenOnly)
                : QList<QVHTrackingArea*>();
}

bool QVHTrackingArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched != parent() || !owner_) return false;
    switch (event->type()) {
    case QEvent::Enter:
        if (options_ & mouseEnteredAndExited) owner_->mouseEntered(event);
        break;
    case QEvent::Leave:
        if (options_ & mouseEnteredAndExited) owner_->mouseExited(event);
        break;
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        // Only moves are tested against the rectangle; enter and leave count for the whole view.
        // In a 200 x 40 area a move at (100, 39) is passed on, one that rounds to (100, 40) is
        // not.
        if ((options_ & mouseMoved) && rect_.contains(move->position().toPoint())) owner_->mouseMoved(move);
        break;
    }
    default:
        break;
    }
    return false;
}

// ---- item ----

QVHSummaryAndThumbnailBaseView::ItemColors QVHSummaryAndThumbnailBaseView::lightColors() {
    // Filled by position, so the order must match the fields of ItemColors; a swap of two colours
    // would still compile.
    return {QColor(Qt::white),     QColor(226, 239, 248), QColor(177, 212, 235), QColor(0, 0, 0),
            QColor(112, 112, 112), QColor(104, 110, 124), QColor(115, 187, 217)};
}

QVHSummaryAndThumbnailBaseView::ItemColors QVHSummaryAndThumbnailBaseView::darkColors() {
    return {DarkModeContentsBgColor(),   DarkModeFocusColor(),           DarkModeSelectedColor(),
            DarkModeItemTxtTitleColor(), DarkModeItemTxtContentsColor(), DarkModeItemTxtOcrProcessColor(),
            DarkModeBtnFocusColor()};
}

QVHSummaryAndThumbnailBaseView::QVHSummaryAndThumbnailBaseView(QObject* parent) : QObject(parent) {
    applyColors(lightColors());
}

QVHSummaryAndThumbnailBaseView::~QVHSummaryAndThumbnailBaseView() {
    // The area is a child of the view, not of the item, so it would outlive the item if it were
    // not deleted here. If the view went first, both pointers are already null.
    removeTrackingArea();
    if (view_) view_->removeEventFilter(this);
}

void QVHSummaryAndThumbnailBaseView::setView(QWidget* view) {
    if (view_ == view) return;
    removeTrackingArea();
    if (view_) view_->removeEventFilter(this);
    view_ = view;
    if (view_) view_->installEventFilter(this);
}

void QVHSummaryAndThumbnailBaseView::applyColors(const ItemColors& c) {
    itemBgColor = c.bg;
    itemFocusColor = c.focus;
    itemSelectedColor = c.selected;
    itemTxtTitleColor = c.txtTitle;
    itemTxtContentsColor = c.txtContents;
    itemTxtOcrProcessColor = c.txtOcrProcess;
    itemBtnFocusColor = c.btnFocus;
}

void QVHSummaryAndThumbnailBaseView::setItemColor() {
    const ItemColors colors = QVHCommon::isDarkMode() ? darkColors() : lightColors();
    // The background stands for the whole set, which works as long as the light and dark
    // backgrounds differ. Another colour changed from outside survives until the background no
    // longer matches.
    if (itemBgColor == colors.bg) return;
    applyColors(colors);
}

void QVHSummaryAndThumbnailBaseView::removeTrackingArea() {
    delete trackingArea_.data();
    trackingArea_ = nullptr;
}

void QVHSummaryAndThumbnailBaseView::updateItemTrackingArea() {
    removeTrackingArea();
    if (!view_) return;
    // The rectangle is a copy of the present bounds and does not follow a resize, hence a new area
    // each time.
    trackingArea_ = new QVHTrackingArea(view_, view_->rect(), kTrackingOptions, this);
    // A view is in a window once its top-level has a native window.
    if (!view_->window()->windowHandle()) return;
    const QPoint local = view_->mapFromGlobal(QCursor::pos());
    if (view_->rect().contains(local)) {
        // A plain QEvent on the stack: handlers must not cast it to QEnterEvent or keep the
        // pointer. They are also called again when the pointer has not changed sides, so they must
        // cope with repeats.
        QEvent event(QEvent::Enter);
        mouseEntered(&event);
    } else {
        QEvent event(QEvent::Leave);
        mouseExited(&event);
    }
}

void QVHSummaryAndThumbnailBaseView::viewDidLayout() {
    updateItemTrackingArea();
    setItemColor();
}

void QVHSummaryAndThumbnailBaseView::viewDidAppear() {
    updateItemTrackingArea();
    if (selected_ && view_) {
        // Starting from the view's own palette keeps its other roles. A child widget paints its
        // Window colour only with autoFillBackground on, so both settings are needed.
        QPalette palette = view_->palette();
        palette.setColor(QPalette::Window, itemSelectedColor);
        view_->setPalette(palette);
        view_->setAutoFillBackground(true);
    }
}

void QVHSummaryAndThumbnailBaseView::mouseEntered(QEvent*) {}
void QVHSummaryAndThumbnailBaseView::mouseExited(QEvent*) {}
void QVHSummaryAndThumbnailBaseView::mouseMoved(QMouseEvent*) {}
void QVHSummaryAndThumbnailBaseView::mouseDown(QMouseEvent*) {}

bool QVHSummaryAndThumbnailBaseView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_.data()) return false;
    switch (event->type()) {
    case QEvent::Resize:
        // Qt sends the resize event after changing the geometry, so rect() already gives the new
        // size here.
        viewDidLayout();
        break;
    case QEvent::Show:
        viewDidAppear();
        break;
    case QEvent::MouseButtonPress:
        mouseDown(static_cast<QMouseEvent*>(event));
        break;
    default:
        break;
    }
    return false;
}

} // namespace qv::dazu
