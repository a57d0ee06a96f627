/*
 * Turns mouse input on one item of a collection into click callbacks, delegate calls and a context
 * menu. A left press inside the rounded background arms the item, moves while it is held update
 * the pressed look, and a release inside calls performClick. That method finds the item's own
 * index path through the parent collection and compares it with the current selection to tell a
 * click on the selected item from a click on another.
 */
#include "dazu/common/UI/QVCollectionItemBaseView.h"

#include "qv/appkit/AppKit.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>

namespace qv::dazu {

namespace {
// Waiting time before a click on the selected item is reported, which gives a second click the
// chance to cancel it.
constexpr int kSameClickDelayMs = 200;

bool showsSheet(QWidget* window) {
    for (QDialog* sheet : qv::appkit::SheetRegistry::shared().sheets(window))
        if (sheet && sheet->isVisible()) return true;
    return false;
}
} // namespace

QVCollectionItemBaseView::QVCollectionItemBaseView(QWidget* parent) : QWidget(parent) {
    sameClickTimer_ = buttonTimerFactory()(this);
}

void QVCollectionItemBaseView::setCanHover(bool on) {
    canHover_ = on;
    // Without tracking, Qt sends moves only while a button is held. Switching it off also clears
    // the hover, since no later move would do so.
    setMouseTracking(on);
    if (!on) setBHover(false);
}

void QVCollectionItemBaseView::setBMouseDown(bool down) {
    bMouseDown_ = down;
    update();
}

void QVCollectionItemBaseView::setBHover(bool hover) {
    bHover_ = hover;
    update();
}

void QVCollectionItemBaseView::setIsSelected(bool selected) {
    isSelected_ = selected;
    update();
}

void QVCollectionItemBaseView::setCornerRadius(qreal r) {
    cornerRadius_ = r;
    update();
}

QPainterPath QVCollectionItemBaseView::backgroundPath() const {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    return path;
}

// The corners cut off by the radius do not count as the item. With radius 10, the point (1, 1) is
// about 12.7 from the arc's centre at (10, 10) and so lies outside.
bool QVCollectionItemBaseView::checkPointInBackground(QPointF pointInView) const {
    return backgroundPath().contains(pointInView);
}

void QVCollectionItemBaseView::checkMouseLocation() {
    setBHover(checkPointInBackground(mapFromGlobal(QCursor::pos().toPointF())));
}

void QVCollectionItemBaseView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) update();
}

void QVCollectionItemBaseView::mousePressEvent(QMouseEvent* event) {
    press(event, 1);
}

// Qt sends this in place of the second press, so a double click ends in performClick(1) followed
// by performClick(2).
void QVCollectionItemBaseView::mouseDoubleClickEvent(QMouseEvent* event) {
    press(event, 2);
}

void QVCollectionItemBaseView::press(QMouseEvent* event, int clickCount) {
    if (event->button() != Qt::LeftButton) return event->ignore();
    event->accept();
    if (!checkPointInBackground(event->position())) return;
    pressing_ = true;
    clickCount_ = clickCount;
    setBMouseDown(true);
}

void QVCollectionItemBaseView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    const bool inside = checkPointInBackground(event->position());
    // While the button is held, leaving the background only drops the pressed look. The press
    // stays armed, so coming back in before the release still counts as a click.
    if (pressing_) {
        if (inside != bMouseDown_) {
            setBMouseDown(inside);
            setBHover(inside);
        }
        return;
    }
    // Hover follows the pointer only while tracking is on and the window is the active one.
    if (!canHover_ || !window()->isActiveWindow()) return;
    if (inside != bHover_) setBHover(inside);
}

void QVCollectionItemBaseView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return event->ignore();
    event->accept();
    if (!pressing_) return;
    // The press state is reset before performClick, so the callbacks find the item at rest.
    pressing_ = false;
    setBMouseDown(false);
    setBHover(false);
    if (checkPointInBackground(event->position())) performClick(clickCount_);
}

void QVCollectionItemBaseView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (isEnabled()) setBHover(false);
}

QVCollectionView* QVCollectionItemBaseView::collectionView() const {
    // Works only for a direct child of the collection, which is what setItemViews makes of its
    // views.
    return qobject_cast<QVCollectionView*>(parentWidget());
}

// Gives a set with one path, or an empty one if the collection does not hold this view.
QVIndexPathSet QVCollectionItemBaseView::getIndexSet(const QVCollectionView* collection) const {
    if (!collection) return {};
    for (int s = 0; s < collection->numberOfSections(); ++s)
        for (int i = 0; i < collection->numberOfItems(s); ++i)
            if (collection->itemView({s, i}) == this) return {QVIndexPath{s, i}};
    return {};
}

// For an item not yet selected, the first click runs clickOtherCallBack and sets bProfileChange,
// and the second passes that true to doubleClickCallBack. For the selected item, the first click
// starts the timer, the second stops it if it is still running, and the flag passed is false.
void QVCollectionItemBaseView::performClick(int clickCount) {
    QVCollectionView* collection = collectionView();
    if (!collection) return;
    const QVIndexPathSet current = collection->selectionIndexPaths();
    const QVIndexPathSet mine = getIndexSet(collection);
    if (clickCount >= 2) {
        sameClickTimer_->stop();
        sameClickPending_ = false;
        if (doubleClickCallBack) doubleClickCallBack(bProfileChange, mine);
        bProfileChange = false;
        return;
    }
    if (current == mine) {
        sameClickPending_ = true;
        sameClickTimer_->start(kSameClickDelayMs, [this] { clickSameCallBackDelay(); });
        bProfileChange = false;
    } else {
        if (clickOtherCallBack) clickOtherCallBack(mine);
        bProfileChange = true;
    }
    // The delegate changes the selection; this view never does.
    using Method = QVCollectionViewDelegate::Method;
    QVCollectionViewDelegate* delegate = collection->delegate();
    if (!delegate) return;
    if (delegate->respondsTo(Method::shouldDeselectItemsAt)) {
        // Deselection is reported before selection, and each did call gets the paths that its
        // should call returned, not the original set.
        const QVIndexPathSet paths = delegate->shouldDeselectItemsAt(collection, current);
        if (delegate->respondsTo(Method::didDeselectItemsAt)) delegate->didDeselectItemsAt(collection, paths);
    }
    if (delegate->respondsTo(Method::shouldSelectItemsAt)) {
        const QVIndexPathSet paths = delegate->shouldSelectItemsAt(collection, mine);
        if (delegate->respondsTo(Method::didSelectItemsAt)) delegate->didSelectItemsAt(collection, paths);
    }
}

void QVCollectionItemBaseView::clickSameCallBackDelay() {
    sameClickPending_ = false;
    if (clickSameCallBack) clickSameCallBack();
}

QMenu* QVCollectionItemBaseView::menuForEvent() {
    QVCollectionView* collection = collectionView();
    if (!isEnabled() || showsSheet(window()) || !collection) return nullptr;
    const QVIndexPathSet current = collection->selectionIndexPaths();
    const QVIndexPathSet mine = getIndexSet(collection);
    // The selection was read before this callback, so the menu is given the old selection even if
    // the callback changes it.
    if (current != mine && clickOtherCallBack) clickOtherCallBack(mine);
    return rightMouseDownCallBack ? rightMouseDownCallBack(mine, current) : nullptr;
}

void QVCollectionItemBaseView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (QMenu* menu = menuForEvent()) menu->popup(event->globalPos());
}

} // namespace qv::dazu
