/*
 * Shows one page at a time from a stack below a segmented header, with a rounded border around the
 * pages. A page is an item with a label, an identifier and a view; items_ keeps their order and
 * selected_ the current one. A click in the header arrives through ctrlSelected and a choice made
 * in code through the selectTabViewItem methods; both end in platformSelect, which turns the stack
 * and emits the signal. Adding or removing an item runs commonInit, which sets the header up again
 * from items_. The tab view owns its items until they are removed.
 */
#include "dazu/common/UI/QVBorderTabView.h"

#include "qv/appkit/Appearance.h"

#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>

#include <algorithm>

namespace qv::dazu {

// ---- QVTabViewItem ------------------------------------------------------------------------

QVTabViewItem::QVTabViewItem(const QString& label, QWidget* view, const QVariant& identifier)
    : label_(label), identifier_(identifier), view_(view) {}

// An item still in a tab view takes itself out first. That leaves its view without a parent, so
// the next line deletes it. When the tab view itself is going away it has already cleared
// tabView_, and the view, still a child of the stack, is left for the stack to delete.
QVTabViewItem::~QVTabViewItem() {
    if (tabView_) tabView_->removeTabViewItem(this);
    if (view_ && !view_->parent()) delete view_.data();
}

void QVTabViewItem::setLabel(const QString& label) {
    label_ = label;
    emit labelChanged();
}

// ---- QVBorderTabView ----------------------------------------------------------------------

QVBorderTabView::QVBorderTabView(QWidget* parent)
    : QWidget(parent), segmentedControl_(new QVTabBtn(this)), stack_(new QStackedWidget(this)) {
    // The header and the content box are placed by hand; the header mirrors what needs it.
    setLayoutDirection(Qt::LeftToRight);
    segmentedControl_->setGeometry(0, 0, 0, 0);
    commonInit();
}

// Empties items_ and clears tabView_ before each delete, so that the item's destructor does not
// call removeTabViewItem on a widget being torn down, which would select another page and emit its
// signal.
QVBorderTabView::~QVBorderTabView() {
    const std::vector<QVTabViewItem*> items = std::move(items_);
    for (QVTabViewItem* item : items) {
        item->disconnect(this);
        item->tabView_ = nullptr;
        delete item; // its view goes with the stack
    }
}

void QVBorderTabView::setBackgroundColor(const QColor& c) {
    backgroundColor_ = c;
    update();
}

void QVBorderTabView::setBorderColor(const QColor& c) {
    borderColor_ = c;
    update();
}

// From here on the setters keep a copy and pass the value to the header, since the header and not
// this widget paints the segments.
void QVBorderTabView::setSegBackgroundColor(const QColor& c) {
    segBackgroundColor_ = c;
    segmentedControl_->setBackgroundColor(c);
}
void QVBorderTabView::setSegBorderColor(const QColor& c) {
    segBorderColor_ = c;
    segmentedControl_->setBorderColor(c);
}
void QVBorderTabView::setSegOnStateColor(const QColor& c) {
    segOnStateColor_ = c;
    segmentedControl_->setOnStateColor(c);
}
void QVBorderTabView::setSegOnStateDarkColor(const QColor& c) {
    segOnStateDarkColor_ = c;
    segmentedControl_->setOnStateDarkColor(c);
}
void QVBorderTabView::setSegOnStateBorderColor(const QColor& c) {
    segOnStateBorderColor_ = c;
    segmentedControl_->setOnStateBorderColor(c);
}
void QVBorderTabView::setSegBtnTitleColor(const QColor& c) {
    segBtnTitleColor_ = c;
    segmentedControl_->setOnStateTitleColor(c);
}
void QVBorderTabView::setSegBtnTitleBackgroudColor(const QColor& c) {
    segBtnTitleBackgroudColor_ = c;
    segmentedControl_->setTitleBackgroudColor(c);
}
void QVBorderTabView::setBtnHoverColor(const QColor& c) {
    btnHoverColor_ = c;
    segmentedControl_->setOnHoverColor(c);
}
void QVBorderTabView::setCanHover(bool on) {
    canHover_ = on;
    segmentedControl_->setCanHover(on);
}
void QVBorderTabView::setMouseDownColor(const QColor& c) {
    mouseDownColor_ = c;
    segmentedControl_->setMouseDownColor(c);
}
void QVBorderTabView::setIsDirectionReverse(bool on) {
    isDirectionReverse_ = on;
    segmentedControl_->isDirectionReverse = on;
}
void QVBorderTabView::setIsEnable(bool on) {
    isEnable_ = on;
    segmentedControl_->setIsEnable(on);
}
void QVBorderTabView::setIsAutoDocType(bool on) {
    isAutoDocType_ = on;
    segmentedControl_->setIsAutoDocType(on);
}

void QVBorderTabView::setSegBtnWidth(qreal width) {
    segBtnWidth_ = width;
    applyHeaderWidth();
}

void QVBorderTabView::applyHeaderWidth() {
    segmentedControl_->setSegBtnWidth(segBtnWidth_);
    updateSegmentFrame();
}

void QVBorderTabView::setSegStartX(qreal x) {
    segStartX_ = x;
    segmentedControl_->setSegStartX(x);
}

void QVBorderTabView::setIsManualFocus(bool on) {
    isManualFocus_ = on;
    segmentedControl_->setIsManualFocus(on);
}

// Gives -1 for an item that is not in this view, and for null, which addTabViewItem never lets in.
// platformSelect ignores that value, so callers can pass the result on unchecked.
int QVBorderTabView::indexOfTabViewItem(const QVTabViewItem* item) const {
    const auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

QWidget* QVBorderTabView::selectedView() const {
    return selected_ ? selected_->view() : nullptr;
}

// Takes ownership of the item. Null and an item already here are ignored; an item from another tab
// view is removed there first, because a view can sit in only one stack.
void QVBorderTabView::addTabViewItem(QVTabViewItem* item) {
    if (!item || indexOfTabViewItem(item) >= 0) return;
    if (item->tabView_) item->tabView_->removeTabViewItem(item);
    item->setParent(this);
    item->tabView_ = this;
    if (!item->view_) item->view_ = new QWidget;
    stack_->addWidget(item->view_);
    items_.push_back(item);
    // The first item becomes the selected one. This comes before commonInit, whose last step puts
    // the header on the selection.
    if (!selected_) platformSelect(int(items_.size()) - 1);
    commonInit();
    update();
}

// Hands the item back to the caller with no parent, and its view likewise, so from here on the
// caller must delete the item, which in turn deletes the view.
void QVBorderTabView::removeTabViewItem(QVTabViewItem* item) {
    const int index = indexOfTabViewItem(item);
    if (index < 0) return;
    item->disconnect(this);
    items_.erase(items_.begin() + index);
    if (item->view_) {
        stack_->removeWidget(item->view_);
        item->view_->setParent(nullptr);
    }
    item->tabView_ = nullptr;
    item->setParent(nullptr);
    if (selected_ == item) {
        // Cleared first, so that platformSelect sees a change and emits the signal for the item
        // that takes over. If none is left, selected_ stays null and nothing is emitted.
        selected_ = nullptr;
        if (!items_.empty()) platformSelect(0);
    }
    commonInit();
    update();
}

void QVBorderTabView::commonInit() {
    const int n = int(items_.size());
    // Allows 70 per segment and 12 over, but no more than the widget has: three items in a width
    // of 600 give 222, placed at x 189.
    const int w = std::min(width(), 70 * n + 12);
    segmentedControl_->setGeometry((width() - w) / 2, 0, w, int(kSegHeight));
    segmentedControl_->setSegmentCount(n);
    for (int i = 0; i < n; ++i) {
        QVTabViewItem* item = items_[size_t(i)];
        segmentedControl_->setLabel(item->label(), i, false);
        // commonInit runs after every add and remove, so the old connection is dropped first;
        // otherwise one label change would call labelChanged several times.
        item->disconnect(this);
        connect(item, &QVTabViewItem::labelChanged, this, [this, item] { labelChanged(item); });
    }
    segmentedControl_->action = [this](QVTabBtn* header) { ctrlSelected(header); };
    segmentedControl_->layoutSegBtns();
    headerFollowsSelection();
}

void QVBorderTabView::labelChanged(QVTabViewItem* item) {
    const int index = indexOfTabViewItem(item);
    if (index < 0) return;
    segmentedControl_->setLabel(item->label(), index, !item->toolTip().isEmpty());
    applyHeaderWidth();
}

void QVBorderTabView::updateSegmentFrame() {
    // The header takes the width it asks for, up to that of this widget, and is centred: 300 in a
    // width of 400 starts at 50. With isBecomeFirst it starts at 0 instead, or in Arabic at (400 -
    // 4) / 2 = 198.
    const qreal w = std::min<qreal>(width(), segmentedControl_->maxWidth());
    qreal x = (width() - w) / 2;
    if (isBecomeFirst) x = qv::appkit::isArabicOC() ? (width() - 4) / 2.0 : 0;
    segmentedControl_->setGeometry(int(x), 0, int(w), segmentedControl_->height());
    // A fixed document type's one segment stands at the leading edge of the header as it is now
    // wide: placed against a wider header before, it would lie outside it in a right-to-left window.
    if (!segmentedControl_->isAutoDocType() && qv::appkit::isArabicOC())
        segmentedControl_->setIsAutoDocType(false);
}

void QVBorderTabView::viewDidMoveToWindow() {
    updateSegmentFrame();
}

void QVBorderTabView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A repeated show in the same window changes nothing; the header is placed again only after
    // the widget has come into another window.
    if (window() == lastWindow_) return;
    lastWindow_ = window();
    viewDidMoveToWindow();
}

// The one place where selected_ moves to an item. An index out of range leaves the selection
// alone, and choosing the current item again emits no signal. The header is not touched here, so
// callers other than the header call headerFollowsSelection afterwards.
void QVBorderTabView::platformSelect(int index) {
    if (index < 0 || index >= int(items_.size())) return;
    QVTabViewItem* item = items_[size_t(index)];
    const bool changed = item != selected_;
    selected_ = item;
    stack_->setCurrentWidget(item->view());
    if (changed) emit didSelectTabViewItem(item);
}

void QVBorderTabView::headerFollowsSelection() {
    if (const int index = indexOfTabViewItem(selected_); index >= 0)
        segmentedControl_->setSelectedSegment(index);
}

void QVBorderTabView::selectTabViewItem(QVTabViewItem* item) {
    platformSelect(indexOfTabViewItem(item));
    headerFollowsSelection();
}

void QVBorderTabView::selectTabViewItemAt(int index) {
    platformSelect(index);
    headerFollowsSelection();
}

// The first item with an equal identifier wins; without a match the selection stays as it is.
void QVBorderTabView::selectTabViewItemWithIdentifier(const QVariant& identifier) {
    for (int i = 0; i < int(items_.size()); ++i)
        if (items_[size_t(i)]->identifier() == identifier) return selectTabViewItemAt(i);
}

// The header has already moved to the clicked segment, so only the page has to follow.
void QVBorderTabView::ctrlSelected(QVTabBtn* header) {
    platformSelect(header->selectedSegment());
}

void QVBorderTabView::becomeFirstResponder() {
    if (isManualFocus_) return;
    segmentedControl_->setFocus(Qt::TabFocusReason);
}

void QVBorderTabView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    becomeFirstResponder();
}

void QVBorderTabView::setProfileTabColors(bool dark) {
    setBackgroundColor(dark ? QColor(30, 32, 34) : QColor(Qt::white));
    setSegOnStateColor(dark ? QColor(0, 96, 128) : QColor(226, 239, 248));
    segmentedControl_->setSegBtnColor();
    setSegOnStateDarkColor(QColor(0, 96, 128));
    segmentedControl_->setSegBtnColor();
    // The selected title stays readable on the pale light-appearance segment.
    setSegBtnTitleColor(dark ? QColor(Qt::white) : QColor(0, 96, 128));
    segmentedControl_->setSegBtnColor();
}

// The half-pixel offset puts the 1-wide pen on whole pixels: at width 400 the box runs from 0.5 to
// 399.5, and its lower edge is at height - 0.5.
QRectF QVBorderTabView::contentBoxRect() const {
    return QRectF(0.5, kSegHeight - 0.5, width() - 1, height() - kSegHeight);
}

void QVBorderTabView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int top = int(kSegHeight);
    // One pixel stays free at the left, right and bottom, so the pages do not cover the border
    // drawn by paintEvent. The max calls keep the size from going negative in a very small widget.
    stack_->setGeometry(1, top, std::max(0, width() - 2), std::max(0, height() - top - 1));
}

void QVBorderTabView::paintEvent(QPaintEvent*) {
    const QRectF box = contentBoxRect();
    if (box.width() <= 0 || box.height() <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box, kRadius, kRadius);
    p.fillPath(path, backgroundColor_);
    const QColor stroke = qv::appkit::isDarkModeOC() ? QColor(0x5D, 0x5D, 0x5C) : borderColor_;
    p.strokePath(path, QPen(stroke, 1));
}

} // namespace qv::dazu
