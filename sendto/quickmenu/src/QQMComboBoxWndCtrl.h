#pragma once

// The quick menu's list controls: the combo-box list (text rows chosen by a click, moved through with
// the arrow keys, selected by hovering, one callback per choice), the colours of its rows, and the
// hover-highlighting row painter. The rows read the appearance at each paint.

#include <QColor>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

class QListWidget;

namespace qv::quickmenu {

// Receives the text the user chose in a combo-box list.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void comBoxEndEditWithStrTitle(const QString& title) = 0;
    virtual void comBoxEndEdit() {}
};

// The background of a combo-box list row.
QColor titleListRowColor(bool selected, bool dark);

class QQMComboBoxWndCtrl : public QWidget {
    Q_OBJECT
public:
    explicit QQMComboBoxWndCtrl(QWidget* parent = nullptr);

    void setShowData(const QStringList& items);
    const QStringList& showData() const { return ShowData; }
    void setSelDelegate(TableViewDelegate* delegate) { selDelegate = delegate; }
    void setMouseMoveSelects(bool on) { isMouseMove = on; }
    int selectedRow() const;
    int iSelectedRow() const { return _iSelectedRow; }
    QListWidget* tableView() const { return _titleListTableView; }

    // One row up or down; the first row has nothing above, the last nothing below, and with no
    // selection down selects the first row. Never a choice.
    void moveUp();
    void moveDown();
    // The row under the pointer becomes the selection (when hovering selects). Never a choice.
    void selected(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void select(int row, bool scroll);
    void rowClicked(int row);

    QListWidget* _titleListTableView = nullptr;
    TableViewDelegate* selDelegate = nullptr;
    int _iSelectedRow = -1;
    bool needBlackValue = true;
    bool isMouseMove = true;
    QStringList ShowData;
};

// Paints list rows with a hover highlight (a rounded rectangle under the pointer) and, unless the
// selection is not to be shown, the selection with an accent bar at the row's leading edge.
class HoverTableRowView : public QStyledItemDelegate {
public:
    explicit HoverTableRowView(QObject* parent = nullptr, bool drawsSelection = true)
        : QStyledItemDelegate(parent), drawsSelection_(drawsSelection) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    bool drawsSelection_;
};

} // namespace qv::quickmenu
