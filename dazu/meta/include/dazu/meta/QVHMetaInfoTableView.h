#pragma once

// The table of every table-shaped pane: rows of a label cell and a value cell, laid out as a grid of
// real widgets. It selects no rows: it reports the cell under a click (or under a focused field) to
// its pane, keeps Tab running through the editable controls of all rows in order, toggles the Quick
// Look panel with the Space bar and turns Select All into a request to select every content.
//
// The focus fields tell their table which cell got the focus and ask the panel to scroll it into
// view; the select-all field selects its whole text on the first click after it got the focus.

#include "dazu/meta/QVHMetaInfoStack.h"

#include <QColor>
#include <QLineEdit>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;

namespace qv::dazu {

class QVHMetaInfoTableView;

// What a table asks its pane.
class QVHMetaInfoTableDataSource {
public:
    virtual ~QVHMetaInfoTableDataSource() = default;
    virtual int numberOfRows() const = 0;
    // The cell of a column (0 label, 1 value) and row; the table takes it.
    virtual QWidget* viewFor(QVHMetaInfoTableView* table, int column, int row) = 0;
    // A row's height when the pane gives heights per row; none for the table's row height.
    virtual std::optional<double> heightOfRow(int row) const {
        (void)row;
        return std::nullopt;
    }
};

class QVHMetaInfoTableView : public QWidget {
    Q_OBJECT
public:
    explicit QVHMetaInfoTableView(QWidget* parent = nullptr);
    ~QVHMetaInfoTableView() override;

    std::function<void(int column, int row)> clickedevent;
    bool bTabkeyPush = false;
    QVHMetaInfoTableDataSource* dataSource = nullptr;
    double rowHeight = 20;
    double intercellSpacing = 2;
    // The header's height; none without a header.
    std::optional<double> headerHeight;
    // The label column's share of the width.
    double labelColumnShare = 0.38;
    // A line of this colour under every row, in the spacing between rows; none without.
    std::optional<QColor> gridColor;

    void reloadData();
    // Rebuilds the given rows' cells, then the chain.
    void reloadData(const std::vector<int>& rows);
    int numberOfRows() const { return int(rows_.size()); }
    QWidget* viewAt(int column, int row) const;
    // The (column, row) of a point in the table; -1 where there is none.
    std::pair<int, int> cellAt(const QPoint& point) const;
    void setEditModeAt(const QPoint& point);
    void selectAll();
    void modifyKeyViewChain();
    static bool isEventToTogglePreviewPanel(const QKeyEvent* event);
    // The height all rows take.
    int contentHeight() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The dark appearance draws the rows on the contents' dark background (the light one shows the
    // pane's own); the grid lines come over it.
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutRows();
    void watch(QWidget* cell);
    struct Row {
        QWidget* name = nullptr;
        QWidget* detail = nullptr;
    };
    std::vector<Row> rows_;
    // Set while the table goes: the cells it retired go with it and hand it no focus.
    bool going_ = false;
    // The watches of retired cells' focused fields: they end with the table's own destructor, before
    // the widget base runs on (a field destroyed then would reach a table that is no longer one).
    QList<QMetaObject::Connection> focusWatches_;
    void retire(QWidget* cell);
};

// The scroll view around a table: a vertical wheel scrolls the panel, a horizontal one the table.
class QVHMetatableScrollView : public QScrollArea {
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// A value field that tells its table which cell has the focus and has the panel scroll it into view.
class NotifyOnFocusTextField : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    QVHMetaInfoTableView* tableview = nullptr;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// The same, selecting the whole text on the first click after each focus gain.
class SelectAllOnFocusTextfield : public NotifyOnFocusTextField {
    Q_OBJECT
public:
    using NotifyOnFocusTextField::NotifyOnFocusTextField;
    bool wantsSelectAll = false;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace qv::dazu
