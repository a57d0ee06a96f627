#pragma once

// The item list of the combo-box cells: one shared list laid over the cell's window, directly under
// the cell (or above it when there is no room below). The pointer highlights the row under it, a
// click or Return picks the highlighted item, Up and Down move the highlight, typing in the cell
// filters the list, and in the user-item mode each row has a delete button. Everything is reported
// through the three callbacks given at opening: pick, closed, delete.
//
// Fixed items show their "title"; user items their "value", leaving out the one equal to the cell's
// text. At most 20 items are shown, 5 rows without scrolling, each row 20 high with 2 between.

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qv::dazu {

// The user items of a list with their values folded once, filtered per keystroke: the items whose
// value is a string other than `other` and, with a key, whose folded value begins with it.
class QVHItemListFilter {
public:
    void setItems(const QVariantList& items);
    const QVariantList& items() const { return items_; }
    // Removes the first item whose value is `value`.
    void removeValue(const QString& value);
    void clear();
    QVariantList matches(const QString& other, const std::optional<QString>& foldedKey, int limit) const;
    static QString fold(const QString& text) { return text.toLower(); }

private:
    QVariantList items_;
    QStringList folded_;
};

class QVHDeleteTableCellViewDelegate {
public:
    virtual ~QVHDeleteTableCellViewDelegate() = default;
    virtual void selected(int row) = 0;
    virtual void deleted(int row) = 0;
};

// A row of the list: its text, and a delete button in the user-item mode. The pointer moving over it
// highlights it.
class QVHDeleteTableCellView : public QWidget {
    Q_OBJECT
public:
    explicit QVHDeleteTableCellView(QWidget* parent = nullptr);
    int row = 0;
    QLabel* textField = nullptr;
    QPushButton* deleteBtn = nullptr;
    int deleteBtnWidth = 0; // the delete button's width constraint: 17 shown, 0 hidden
    QVHDeleteTableCellViewDelegate* delegate = nullptr;
    void setDeleteBtnWidth(int width);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// The row's background: (240, 240, 240) selected and white otherwise in the light appearance,
// (115, 187, 217) and (50, 52, 54) in the dark one, whatever colour is set.
class QVHGaryTableRowView : public QWidget {
    Q_OBJECT
public:
    explicit QVHGaryTableRowView(QWidget* parent = nullptr);
    static QColor selectColor() { return QColor(240, 240, 240); }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QColor backgroundColor() const { return background_; }
    // Any colour given is replaced by the one the state and the appearance give.
    void setBackgroundColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_ = false;
    QColor background_;
};

class QVHDeleteItemComBoboxWc : public QFrame, public QVHDeleteTableCellViewDelegate {
    Q_OBJECT
public:
    static QVHDeleteItemComBoboxWc& share();

    static constexpr int cellHeight = 20;
    static constexpr int rowStride = 22;
    static constexpr int maxShowDataNum = 20;
    static constexpr int maxVisibleCellNum = 5;
    static constexpr int dropDownWidth = 17;

    std::function<void(const QVariantMap&)> selectItemBlk;
    std::function<void(const QVariantMap&)> deleteItemBlk;
    std::function<void()> closeWindowBlk;
    bool needClose = true;
    bool needBlackValue = true;
    bool isDownShow = true;
    bool isMouseMove = true;
    QString textfieldString;
    bool isMatchState = false;
    bool isShowInParentWindow = false;
    bool isDeletedCell = false;
    QVariantList RawData;
    QVariantList ShowData;

    void openWindow(QWidget* view, const QVariantList& data, const QString& currentSelectString,
                    bool isdeletedCell, std::function<void(const QVariantMap&)> selectItem,
                    std::function<void()> closeWindow, std::function<void(const QVariantMap&)> deleteItem);
    void closeWindow(bool isReturn);
    void selectItem(const std::optional<QString>& itemName);
    void matchItem(const QString& itemName);
    void SelectedItemByEnter();
    void moveUp();
    void moveDown();
    void deleted(int row) override;
    void selected(int row) override;

    int selectedRow() const { return selectedRow_; }
    int numberOfRows() const { return int(ShowData.size()); }
    // The row widget of a shown row (tests and pictures).
    QVHDeleteTableCellView* cellAt(int row) const;
    QVHGaryTableRowView* rowViewAt(int row) const;
    // The list is drawn (alpha 1) or transparent (alpha 0, no rows).
    bool isOpaque() const { return opaque_; }
    // The view the list was opened for.
    QWidget* cellView() const { return cell_; }

    // The selection the user made in the table (a click on a row): reports and closes.
    void tableViewSelectionDidChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVHDeleteItemComBoboxWc();
    void reloadData();
    void layOutRows();
    void selectRow(int row);
    QString keyOf(const QVariant& item) const;
    void setListHeight(int rows, std::optional<int> anchorTop, std::optional<int> anchorBottom);
    bool pickAt(const QPoint& inList);

    QScrollArea* scroll_ = nullptr;
    QWidget* rowsHost_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QList<QVHGaryTableRowView*> rows_;
    QPointer<QWidget> cell_;
    QPointer<QWidget> parentWindow_;
    QRect cellRect_; // in the parent window
    int selectedRow_ = -1;
    bool opaque_ = true;
    bool monitoring_ = false;
    // RawData's user items, folded once at opening for the filter.
    QVHItemListFilter filter_;
};

} // namespace qv::dazu
