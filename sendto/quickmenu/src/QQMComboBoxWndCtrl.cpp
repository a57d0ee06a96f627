/*
 * Shows a list of texts as rows of fixed height and hands the text of a clicked row to a delegate;
 * a second painter draws rows with a hover highlight and an accent bar. Hovering and the arrow
 * keys end in select(), which changes the view's selection without a callback, while a click goes
 * through rowClicked() to the delegate. setShowData() fills the view and ShowData from the same
 * texts in the same order, so one row number indexes both. Both painters ask for the appearance as
 * they draw, so after a switch between dark and light a repaint is enough.
 */
#include "QQMComboBoxWndCtrl.h"

#include "qv/appkit/Appearance.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace qv::quickmenu {

namespace {

constexpr int kRowHeight = 20;

// The combo-box rows: their background by selection and appearance, then the text.
class TitleListTableRowView : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const bool dark = qv::appkit::isDarkModeOC();
        painter->fillRect(option.rect, titleListRowColor(selected, dark));
        // The text colour follows the appearance alone: a selected row is pale grey in light mode
        // and blue in dark mode, so black and white stay readable on either.
        painter->setPen(dark ? QColor(Qt::white) : QColor(Qt::black));
        // The text is elided to what the two margins of 6 leave: a row 100 wide has 100 - 12 = 88
        // for it.
        painter->drawText(
            option.rect.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeading,
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, option.rect.width() - 12));
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }
};

} // namespace

QColor titleListRowColor(bool selected, bool dark) {
    if (selected) return dark ? QColor(3, 107, 220) : QColor(240, 240, 240);
    return dark ? QColor(50, 52, 54) : QColor(Qt::white);
}

QQMComboBoxWndCtrl::QQMComboBoxWndCtrl(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _titleListTableView = new QListWidget(this);
    _titleListTableView->setObjectName(QStringLiteral("titleListTableView"));
    _titleListTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    _titleListTableView->setItemDelegate(new TitleListTableRowView(_titleListTableView));
    // QListWidget::entered needs mouse tracking; without it, moving the pointer with no button
    // held would select nothing.
    _titleListTableView->setMouseTracking(true);
    _titleListTableView->viewport()->setMouseTracking(true);
    _titleListTableView->setUniformItemSizes(true);
    layout->addWidget(_titleListTableView);
    // Hovering over a row's cell selects it.
    connect(_titleListTableView, &QListWidget::entered, this,
            [this](const QModelIndex& index) { selected(index.row()); });
    connect(_titleListTableView, &QListWidget::itemSelectionChanged, this, [this] {
        // A keyboard move or a hover changes the selection without a choice.
        if (!needBlackValue) needBlackValue = true;
    });
    connect(_titleListTableView, &QListWidget::clicked, this,
            [this](const QModelIndex& index) { rowClicked(index.row()); });
}

void QQMComboBoxWndCtrl::setShowData(const QStringList& items) {
    ShowData = items;
    _titleListTableView->clear();
    for (const QString& item : items) {
        // Constructing the item with the list as parent appends it and gives the list ownership.
        // The tooltip carries the whole text, because the painter may elide it.
        auto* row = new QListWidgetItem(item, _titleListTableView);
        row->setToolTip(item);
    }
}

int QQMComboBoxWndCtrl::selectedRow() const {
    const QList<QListWidgetItem*> items = _titleListTableView->selectedItems();
    return items.isEmpty() ? -1 : _titleListTableView->row(items.first());
}

void QQMComboBoxWndCtrl::select(int row, bool scroll) {
    needBlackValue = false;
    _titleListTableView->clearSelection();
    // item() gives null for a row outside the list; the selection is already cleared by then, so
    // nothing stays selected.
    QListWidgetItem* item = _titleListTableView->item(row);
    if (!item) return;
    _titleListTableView->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    if (scroll) _titleListTableView->scrollToItem(item);
}

void QQMComboBoxWndCtrl::moveUp() {
    const int row = selectedRow();
    // Stops at the first row (0) and also when nothing is selected (-1).
    if (row <= 0) return;
    select(row - 1, true);
}

void QQMComboBoxWndCtrl::moveDown() {
    const int row = selectedRow();
    // With no selection, -1 + 1 = 0 picks the first row, or returns if the list is empty. With
    // three texts, row 2 gives 3 and stays where it is.
    if (row + 1 >= ShowData.size()) return;
    select(row + 1, true);
}

void QQMComboBoxWndCtrl::selected(int row) {
    if (!isMouseMove || row == selectedRow() || row < 0 || row >= ShowData.size()) return;
    // Hovering doesn't scroll: a scroll would put another row under the resting pointer.
    select(row, false);
}

void QQMComboBoxWndCtrl::rowClicked(int row) {
    if (row < 0 || row >= ShowData.size()) return;
    // The row is readable through iSelectedRow() only while the callback runs; it goes back to -1
    // afterwards, so a delegate that needs it must ask from inside comBoxEndEditWithStrTitle().
    _iSelectedRow = row;
    if (selDelegate) selDelegate->comBoxEndEditWithStrTitle(ShowData.at(row));
    _iSelectedRow = -1;
}

void QQMComboBoxWndCtrl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up) return moveUp();
    if (event->key() == Qt::Key_Down) return moveDown();
    QWidget::keyPressEvent(event);
}

// Paints in layers: background, hover, selection, accent bar, and last the text through the base
// class. The selection covers the hover when a row has both; in light mode the two share one grey,
// so only the bar tells them apart.
void HoverTableRowView::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const bool dark = qv::appkit::isDarkModeOC();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(option.rect, dark ? QColor(30, 32, 34) : QColor(Qt::transparent));
    const QRectF inner = QRectF(option.rect).adjusted(2, 2, -2, -2);
    if (option.state & QStyle::State_MouseOver) {
        const QColor over = dark ? QColor(64, 64, 64) : QColor(214, 214, 214);
        painter->setPen(over);
        painter->setBrush(over);
        painter->drawRoundedRect(inner, 4, 4);
    }
    if (drawsSelection_ && (option.state & QStyle::State_Selected)) {
        const QColor selection = dark ? QColor(5, 75, 160) : QColor(214, 214, 214);
        painter->setPen(selection);
        painter->setBrush(selection);
        painter->drawRoundedRect(inner, 4, 4);
        // The bar takes the middle third of the row: a height of 30 puts it 10 below the top and
        // 10 high. QRect::right() is the last column inside, so a row from 0 with width 100 gives
        // 99 - 1 = 98, and the 2-wide bar ends at the edge.
        const qreal third = option.rect.height() / 3.0;
        const bool rtl = option.direction == Qt::RightToLeft;
        painter->fillRect(
            QRectF(rtl ? option.rect.right() - 1 : option.rect.left(), option.rect.top() + third, 2, third),
            QColor(7, 62, 144));
    }
    painter->restore();
    QStyleOptionViewItem text = option;
    // With these states left on, the base class would draw the style's own highlight and focus
    // frame over the layers above.
    text.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
    text.backgroundBrush = Qt::NoBrush;
    QStyledItemDelegate::paint(painter, text, index);
}

} // namespace qv::quickmenu
