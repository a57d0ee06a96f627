/*
 * Shows a cell's choices in a frame placed inside the cell's own window, and reports back through
 * three callbacks for picking, closing and deleting. openWindow stores items and callbacks,
 * positions the frame and starts an application-wide event filter; matchItem narrows the rows
 * while the user types; closeWindow empties everything and stops the filter. Highlighting goes
 * through selectRow, where needBlackValue and needClose decide whether it also counts as a pick
 * and a close. selectedRow_ indexes both rows_ and ShowData, so a change of ShowData has to be
 * followed by reloadData.
 */
#include "dazu/meta/QVHDeleteItemComBoboxWc.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/ThemeColors.h"

#include "qv/appkit/Appearance.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::dazu {

namespace {
const QString kTitle = QStringLiteral("title");
const QString kValue = QStringLiteral("value");

// Nothing for a missing or non-string entry, which callers can tell from an empty string.
std::optional<QString> stringAt(const QVariant& item, const QString& key) {
    const QVariant v = item.toMap().value(key);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}
} // namespace

// ---- row cell and row view -------------------------------------------------------------------

QVHDeleteTableCellView::QVHDeleteTableCellView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    textField = new QLabel(this);
    textField->setMouseTracking(true);
    // The label lets mouse events through, so that moves over the text reach the cell and
    // highlight its row.
    textField->setAttribute(Qt::WA_TransparentForMouseEvents);
    deleteBtn = new QPushButton(QStringLiteral("\u00d7"), this);
    deleteBtn->setFlat(true);
    deleteBtn->setFocusPolicy(Qt::NoFocus);
    connect(deleteBtn, &QPushButton::clicked, this, [this] {
        if (delegate) delegate->deleted(row);
    });
    setDeleteBtnWidth(0);
}

// A width of 0 means no delete button, and the text gets its room.
void QVHDeleteTableCellView::setDeleteBtnWidth(int width) {
    deleteBtnWidth = width;
    deleteBtn->setVisible(width > 0);
    resizeEvent(nullptr);
}

void QVHDeleteTableCellView::resizeEvent(QResizeEvent*) {
    const bool rtl = qv::appkit::isArabicOC();
    const int w = width(), h = height();
    // The text keeps 4 free on both sides: in a cell 200 wide with a delete width of 20 it is 172
    // wide from x = 4, and the button starts at 180. In Arabic the button starts at 0 and the text
    // at 24.
    const int text = std::max(0, w - deleteBtnWidth - 8);
    // The delete button sits at the trailing end, at the left end in Arabic.
    deleteBtn->setGeometry(rtl ? 0 : w - deleteBtnWidth, 0, deleteBtnWidth, h);
    textField->setGeometry(rtl ? deleteBtnWidth + 4 : 4, 0, text, h);
}

void QVHDeleteTableCellView::mouseMoveEvent(QMouseEvent* event) {
    if (delegate) delegate->selected(row);
    QWidget::mouseMoveEvent(event);
}

QVHGaryTableRowView::QVHGaryTableRowView(QWidget* parent) : QWidget(parent) {
    setBackgroundColor(QColor());
}

void QVHGaryTableRowView::setSelected(bool selected) {
    // Has to be set first, because setBackgroundColor chooses the colour from it and the theme.
    selected_ = selected;
    setBackgroundColor(selected ? selectColor() : QColor(Qt::transparent));
}

void QVHGaryTableRowView::setBackgroundColor(const QColor&) {
    const bool dark = QVHCommon::isDarkMode();
    if (selected_)
        background_ = dark ? DarkModeMetaComboxFocusColor() : selectColor();
    else
        background_ = dark ? DarkModeSubBgColor() : QColor(Qt::white);
    update();
}

void QVHGaryTableRowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
}

// ---- the list --------------------------------------------------------------------------------

QVHDeleteItemComBoboxWc& QVHDeleteItemComBoboxWc::share() {
    // The list becomes a child of the window it opens in and is destroyed with it. The guarded
    // pointer then turns null and the next call makes a new list.
    static QPointer<QVHDeleteItemComBoboxWc> shared;
    if (!shared) shared = new QVHDeleteItemComBoboxWc;
    return *shared;
}

QVHDeleteItemComBoboxWc::QVHDeleteItemComBoboxWc() : QFrame(nullptr) {
    setObjectName(QStringLiteral("QVHDeleteItemComBoboxWc"));
    // A plain child widget rather than a popup window, so opening it does not deactivate the
    // cell's window.
    setWindowFlags(Qt::Widget);
    setFrameShape(QFrame::NoFrame);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    // A click into the list must not take the focus from the cell being edited.
    setFocusPolicy(Qt::NoFocus);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->viewport()->setFocusPolicy(Qt::NoFocus);
    rowsHost_ = new QWidget;
    rowsLayout_ = new QVBoxLayout(rowsHost_);
    rowsLayout_->setContentsMargins(0, 1, 0, 1);
    // The gap makes up the difference between a cell and its stride, so rows can be counted in
    // steps of rowStride.
    rowsLayout_->setSpacing(rowStride - cellHeight);
    // The stretch stays last and pushes the rows to the top; reloadData inserts at count() - 1 to
    // stay in front of it.
    rowsLayout_->addStretch(1);
    scroll_->setWidget(rowsHost_);
    hide();
}

QString QVHDeleteItemComBoboxWc::keyOf(const QVariant& item) const {
    return stringAt(item, isDeletedCell ? kValue : kTitle).value_or(QString());
}

// folded_ runs parallel to items_, index by index. Folding once here leaves only a prefix
// comparison per item for each keystroke.
void QVHItemListFilter::setItems(const QVariantList& items) {
    items_ = items;
    folded_.clear();
    folded_.reserve(items.size());
    for (const QVariant& item : items)
        folded_ << fold(stringAt(item, kValue).value_or(QString()));
}

void QVHItemListFilter::removeValue(const QString& value) {
    for (qsizetype i = 0; i < items_.size(); ++i)
        if (stringAt(items_[i], kValue) == value) {
            items_.removeAt(i);
            folded_.removeAt(i);
            return;
        }
}

void QVHItemListFilter::clear() {
    items_.clear();
    folded_.clear();
}

// Keeps items whose folded value starts with the key; no key or an empty one lets them all pass.
// An item equal to `other` or without a string value is left out, and limit counts the items kept.
// With "red", "redo" and "blue", typing "red" leaves "redo": "red" equals the text and "blue"
// fails the prefix.
QVariantList QVHItemListFilter::matches(const QString& other, const std::optional<QString>& foldedKey,
                                        int limit) const {
    QVariantList out;
    for (qsizetype i = 0; i < items_.size() && out.size() < limit; ++i) {
        if (foldedKey && !foldedKey->isEmpty() && !folded_[i].startsWith(*foldedKey)) continue;
        const std::optional<QString> value = stringAt(items_[i], kValue);
        if (!value || *value == other) continue;
        out << items_[i];
    }
    return out;
}

// Rebuilds the row widgets from ShowData and drops the highlight, so a caller that wants to keep
// it must select the row again afterwards.
void QVHDeleteItemComBoboxWc::reloadData() {
    for (QVHGaryTableRowView* rowView : rows_) {
        // Out of the layout at once; deleted later, since a row's own event may have led here.
        rowsLayout_->removeWidget(rowView);
        rowView->hide();
        rowView->deleteLater();
    }
    rows_.clear();
    selectedRow_ = -1;
    scroll_->verticalScrollBar()->setValue(0);
    for (int r = 0; r < ShowData.size(); ++r) {
        auto* rowView = new QVHGaryTableRowView(rowsHost_);
        rowView->setFixedHeight(cellHeight);
        auto* cell = new QVHDeleteTableCellView(rowView);
        auto* layout = new QVBoxLayout(rowView);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(cell);
        cell->row = r;
        cell->delegate = this;
        const QVariant& item = ShowData[r];
        if (isDeletedCell) {
            const QString value = stringAt(item, kValue).value_or(QString());
            cell->textField->setText(value);
            cell->setToolTip(value);
            // A row with an empty value gets no delete button; pickAt relies on the same rule.
            cell->setDeleteBtnWidth(value.isEmpty() ? 0 : dropDownWidth);
        } else if (const auto title = stringAt(item, kTitle)) {
            cell->textField->setText(*title);
            cell->setToolTip(*title);
            cell->setDeleteBtnWidth(0);
        }
        rowsLayout_->insertWidget(rowsLayout_->count() - 1, rowView);
        rowView->show();
        rows_ << rowView;
    }
    layOutRows();
}

void QVHDeleteItemComBoboxWc::layOutRows() {
    // The rows get their places now, so that a click right after opening finds them.
    scroll_->setGeometry(rect());
    // The 2 stands for the layout's margins of 1 at the top and bottom. With few rows the host
    // still fills the whole frame.
    const int content = int(rows_.size()) * rowStride + 2;
    rowsHost_->setFixedSize(width(), std::max(height(), content));
    rowsLayout_->activate();
}

QVHDeleteTableCellView* QVHDeleteItemComBoboxWc::cellAt(int row) const {
    QVHGaryTableRowView* rowView = rowViewAt(row);
    return rowView ? rowView->findChild<QVHDeleteTableCellView*>() : nullptr;
}

QVHGaryTableRowView* QVHDeleteItemComBoboxWc::rowViewAt(int row) const {
    // Null for -1 and for rows past the end, which lets selectRow run with no old or no new row.
    return row >= 0 && row < rows_.size() ? rows_[row] : nullptr;
}

void QVHDeleteItemComBoboxWc::paintEvent(QPaintEvent*) {
    // With no match nothing is drawn, yet the list stays open, so that further typing can bring
    // rows back.
    if (!opaque_) return;
    QPainter painter(this);
    painter.fillRect(rect(), QVHCommon::isDarkMode() ? DarkModeSubBgColor() : QColor(Qt::white));
    painter.setPen(QColor(200, 200, 200));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// The given edge stays in place while the height changes. The bottom edge is one past the last
// pixel: with a bottom of 300 and a height of 62 the top moves to 238.
void QVHDeleteItemComBoboxWc::setListHeight(int rows, std::optional<int> anchorTop,
                                            std::optional<int> anchorBottom) {
    const int height = rowStride * rows + 2;
    QRect frame = geometry();
    if (anchorTop) frame.moveTop(*anchorTop);
    frame.setHeight(height);
    if (anchorBottom) frame.moveTop(*anchorBottom - height);
    setGeometry(frame);
    layOutRows();
}

void QVHDeleteItemComBoboxWc::openWindow(QWidget* view, const QVariantList& data,
                                         const QString& currentSelectString, bool isdeletedCell,
                                         std::function<void(const QVariantMap&)> selectItemCb,
                                         std::function<void()> closeWindowCb,
                                         std::function<void(const QVariantMap&)> deleteItemCb) {
    opaque_ = true;
    textfieldString = currentSelectString;
    isMatchState = false;
    selectItemBlk = std::move(selectItemCb);
    closeWindowBlk = std::move(closeWindowCb);
    deleteItemBlk = std::move(deleteItemCb);
    // The list becomes a child of the cell's window, so it cannot open for a cell that is itself
    // the window.
    if (!view || !view->window() || view->window() == view) return;
    QWidget* parent = view->window();
    isDeletedCell = isdeletedCell;
    RawData = data;
    filter_.setItems(data);

    // In the delete mode the current text is left out of the choices but does not filter them yet;
    // typing does that through matchItem.
    ShowData = isDeletedCell ? filter_.matches(currentSelectString, std::nullopt, maxShowDataNum)
                             : RawData.mid(0, maxShowDataNum);
    cell_ = view;
    cellRect_ = QRect(view->mapTo(parent, QPoint(0, 0)), view->size());

    // Below the cell, 2 points under it; above it when the window has no room below.
    const int rows = std::min<int>(maxVisibleCellNum, int(ShowData.size()));
    const int height = rowStride * rows + 2;
    // A QRect's bottom() is its last pixel, hence the extra 1. A cell at y = 100 with height 20
    // ends at 119 and the list starts at 122. Opened above with a height of 62, it starts at 36
    // and ends at 97, again 2 short of the cell.
    QRect frame(cellRect_.x(), cellRect_.bottom() + 1 + 2, cellRect_.width(), height);
    isDownShow = frame.bottom() < parent->height();
    if (!isDownShow) frame.moveTop(cellRect_.y() - 2 - height);
    setParent(parent);
    setGeometry(frame);
    reloadData();
    // Must follow setParent, which hides a widget when it moves it to a new parent.
    show();
    raise();
    isShowInParentWindow = true;
    parentWindow_ = parent;
    if (!monitoring_) {
        qApp->installEventFilter(this);
        monitoring_ = true;
    }
}

void QVHDeleteItemComBoboxWc::closeWindow(bool isReturn) {
    // Cleared before the close callback runs, so that a cell asking from there sees the list as
    // closed and does not close it again.
    isShowInParentWindow = false;
    RawData.clear();
    ShowData.clear();
    filter_.clear();
    reloadData();
    hide();
    // With isReturn false the list goes away without telling the cell. By now the items are gone,
    // so a caller that still needs one has to copy it first.
    if (isReturn && closeWindowBlk) closeWindowBlk();
    if (monitoring_) {
        qApp->removeEventFilter(this);
        monitoring_ = false;
    }
    parentWindow_ = nullptr;
}

// A row outside the list only removes the highlight. The selection step below runs in either case,
// since it also resets the two flags.
void QVHDeleteItemComBoboxWc::selectRow(int row) {
    if (QVHGaryTableRowView* old = rowViewAt(selectedRow_)) old->setSelected(false);
    selectedRow_ = row;
    if (QVHGaryTableRowView* now = rowViewAt(row)) {
        now->setSelected(true);
        scroll_->ensureWidgetVisible(now, 0, 0);
    }
    tableViewSelectionDidChange();
}

// Both flags work for one selection and return to true here. Code that only wants to highlight
// must therefore clear both before each selectRow, or the row is reported as picked and the list
// closes.
void QVHDeleteItemComBoboxWc::tableViewSelectionDidChange() {
    if (needBlackValue && selectedRow_ >= 0 && selectedRow_ < ShowData.size()) {
        if (selectItemBlk) selectItemBlk(ShowData[selectedRow_].toMap());
    } else if (!needBlackValue) {
        needBlackValue = true;
    }
    if (needClose)
        closeWindow(true);
    else
        needClose = true;
}

// Highlights the first row with this name and reports nothing. In the delete mode the current text
// is not among the rows, so opening the list leaves none highlighted.
void QVHDeleteItemComBoboxWc::selectItem(const std::optional<QString>& itemName) {
    if (!itemName) return;
    for (int r = 0; r < ShowData.size(); ++r) {
        const std::optional<QString> key = stringAt(ShowData[r], isDeletedCell ? kValue : kTitle);
        if (key && *key == *itemName) {
            needClose = false;
            needBlackValue = false;
            selectRow(r);
            return;
        }
    }
}

void QVHDeleteItemComBoboxWc::selected(int row) {
    // An arrow key turns isMouseMove off until eventFilter sees the pointer used again. A move
    // within the highlighted row needs no work.
    if (!isMouseMove || row == selectedRow_) return;
    needClose = false;
    needBlackValue = false;
    selectRow(row);
}

void QVHDeleteItemComBoboxWc::moveUp() {
    // Covers the first row and also -1, so Up does nothing while no row is highlighted.
    if (selectedRow_ <= 0) return;
    isMouseMove = false;
    needClose = false;
    needBlackValue = false;
    selectRow(selectedRow_ - 1);
}

void QVHDeleteItemComBoboxWc::moveDown() {
    if (selectedRow_ == numberOfRows() - 1) return;
    isMouseMove = false;
    needClose = false;
    needBlackValue = false;
    // With no highlight this goes from -1 to row 0, so the first Down picks out the top row.
    selectRow(selectedRow_ + 1);
}

void QVHDeleteItemComBoboxWc::SelectedItemByEnter() {
    if (selectedRow_ >= 0 && selectedRow_ < ShowData.size() && selectItemBlk)
        selectItemBlk(ShowData[selectedRow_].toMap());
}

void QVHDeleteItemComBoboxWc::deleted(int row) {
    if (row < 0 || row >= ShowData.size()) return;
    // Copied, because ShowData is replaced further down.
    const QVariantMap item = ShowData[row].toMap();
    if (deleteItemBlk) deleteItemBlk(item);
    // Remembered by value, since the row numbers shift once an item is gone. If the highlighted
    // item is the one deleted, the later lookup normally finds nothing and no row is highlighted.
    std::optional<QString> highlighted;
    if (selectedRow_ >= 0 && selectedRow_ < ShowData.size())
        highlighted = stringAt(ShowData[selectedRow_], kValue);
    if (const auto value = stringAt(item, kValue)) {
        for (qsizetype i = 0; i < RawData.size(); ++i)
            if (stringAt(RawData[i], kValue) == value) {
                RawData.removeAt(i);
                break;
            }
        filter_.removeValue(*value);
    }
    // The filter is applied again over the remaining items, so one that was cut off by the limit
    // can move up into the list.
    ShowData =
        filter_.matches(textfieldString,
                        isMatchState ? std::optional(QVHItemListFilter::fold(textfieldString)) : std::nullopt,
                        maxShowDataNum);
    reloadData();
    opaque_ = !ShowData.isEmpty();
    update();
    selectItem(highlighted);
    // With more than four rows left the frame keeps its height; at four or fewer it shrinks
    // towards its top edge.
    if (ShowData.size() <= 4) setListHeight(int(ShowData.size()), geometry().top(), std::nullopt);
}

void QVHDeleteItemComBoboxWc::matchItem(const QString& itemName) {
    isMatchState = true;
    // Spaces around the typed text do not count for the prefix, and a text of spaces alone filters
    // nothing out.
    const QString key = QVHItemListFilter::fold(itemName.trimmed());
    ShowData = filter_.matches(itemName, key, maxShowDataNum);
    textfieldString = itemName.trimmed();
    const int top = geometry().top();
    // One past the last pixel, as setListHeight expects.
    const int bottom = geometry().bottom() + 1;
    reloadData();
    opaque_ = !ShowData.isEmpty();
    update();
    const int rows = std::min<int>(maxVisibleCellNum, int(ShowData.size()));
    // The edge next to the cell stays fixed: the top one for a list below the cell, the bottom one
    // for a list above it.
    if (isDownShow)
        setListHeight(rows, top, std::nullopt);
    else
        setListHeight(rows, std::nullopt, bottom);
}

// Picks the highlighted row, and only if the point lies on it; the row under the point is not
// looked up. It returns false when there is no highlight or the point is on the delete button.
bool QVHDeleteItemComBoboxWc::pickAt(const QPoint& inList) {
    QVHGaryTableRowView* rowView = rowViewAt(selectedRow_);
    if (!rowView) return false;
    const QRect rowRect(rowView->mapTo(this, QPoint(0, 0)), rowView->size());
    // One pixel more above and below takes in part of the gap between rows.
    if (!rowRect.adjusted(0, -1, 0, 1).contains(inList)) return false;
    const int x = inList.x() - rowRect.x();
    const int w = rowRect.width();
    const bool rtl = qv::appkit::isArabicOC();
    const QString value = stringAt(ShowData[selectedRow_], kValue).value_or(QString());
    bool picked = true;
    if (isDeletedCell && !value.isEmpty()) {
        // Not on the delete button.
        picked = rtl ? x >= dropDownWidth && x <= w : x >= 0 && x <= w - dropDownWidth;
    }
    if (!picked) return false;
    const QVariantMap item = ShowData[selectedRow_].toMap();
    // Picking comes before closing: the cell has then stored the new text, and the close callback
    // finds nothing left to commit.
    if (selectItemBlk) selectItemBlk(item);
    closeWindow(true);
    return true;
}

bool QVHDeleteItemComBoboxWc::eventFilter(QObject* watched, QEvent* event) {
    // An application filter also sees events for objects that are not widgets, which the cast
    // below must not get.
    if (!isShowInParentWindow || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowDeactivate && widget == parentWindow_) {
        closeWindow(true);
        return false;
    }
    const bool press = type == QEvent::MouseButtonPress;
    const bool wheel = type == QEvent::Wheel;
    if (type == QEvent::MouseMove) isMouseMove = true;
    if (!press && !wheel) return false;
    isMouseMove = true;
    // Rows and buttons inside the list receive events themselves, so descendants count as the list
    // too.
    const bool inList = widget == this || isAncestorOf(widget);
    if (inList) {
        if (press && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            const QPoint at = mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            pickAt(at);
        }
        // The event goes on to its widget even after a pick, so a press on a delete button still
        // reaches it. The row survives the close because its deletion is deferred.
        return false;
    }
    if (widget->window() != parentWindow_) return false;
    // Scrolling outside the list may move the cell away from the stored cellRect_, so the list
    // closes.
    if (wheel) {
        closeWindow(true);
        return false;
    }
    const QPoint at =
        parentWindow_->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    // A press elsewhere in the window closes the list with a commit and still reaches the widget
    // it was meant for.
    if (!cellRect_.contains(at)) {
        closeWindow(true);
        return false;
    }
    // The strip at the cell's trailing end, at the left in Arabic, counts as the drop-down button.
    const bool onButton = qv::appkit::isArabicOC() ? at.x() < cellRect_.left() + dropDownWidth
                                                   : at.x() > cellRect_.right() - dropDownWidth;
    if (onButton && !ShowData.isEmpty()) {
        // The drop-down button would open it again.
        closeWindow(true);
        return true;
    }
    // A press in the text part of the cell leaves the list open, so that the user can place the
    // cursor and go on typing.
    return false;
}

} // namespace qv::dazu
