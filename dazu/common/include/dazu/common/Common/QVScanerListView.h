#pragma once

// The scanner list of the device selection: a table whose first selected row shows its scanner's
// name bold and in the selected colour, rows 26 high with their own selection look, a header that
// is one band with a bold title, and a corner view in the same band colours. Colours follow the
// appearance at every drawing.
//
// The window owns the model: column 0 holds the scanner's name (Qt::DisplayRole), whether its
// check mark shows (QVScannerListCellView::CheckRole) and the scanner's device record
// (QVScannerListRowView::ObjectValueRole).

#include <QHeaderView>
#include <QImage>
#include <QStyledItemDelegate>
#include <QTableView>

#include <optional>

class QLabel;

namespace qv::dazu {

// How a row draws its selection.
class QVScannerListRowView {
public:
    static constexpr int ObjectValueRole = Qt::UserRole + 1;
    enum class HighlightStyle { none, regular, sourceList };
    struct SelectionLook {
        bool draws = false;
        QColor fill;
        std::optional<QColor> stroke; // none: the painter's current pen
    };
    static SelectionLook selectionLook(HighlightStyle style, bool selected, bool emphasized, bool dark);
    static void drawSelection(QPainter& p, const QRectF& rowRect, const SelectionLook& look);
};

// Draws one scanner: the check mark and the name.
class QVScannerListCellView : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int CheckRole = Qt::UserRole + 2;
    static constexpr int kCellHeight = 26;
    using QStyledItemDelegate::QStyledItemDelegate;

    QImage checkImage;
    // The name's font and colour for a row that is (or is not) the selected one.
    static QFont nameFont(const QFont& base, bool bSelect);
    static QColor nameColor(bool bSelect);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class QVScannerHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit QVScannerHeaderView(QWidget* parent = nullptr);
    QLabel* titleLabel() const { return title_; }
    // The band over the sections.
    static QColor bandColor();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTitle();
    QLabel* title_ = nullptr;
};

class QVCornerView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QVScanerListView : public QTableView {
    Q_OBJECT
public:
    explicit QVScanerListView(QWidget* parent = nullptr);

    QVScannerListRowView::HighlightStyle selectionHighlightStyle =
        QVScannerListRowView::HighlightStyle::regular;
    // Selects the rows; the lowest of them becomes the selected one (bold), none for no rows.
    void selectRowIndexes(const QList<int>& rows, bool byExtendingSelection);
    // The row shown as the selected one; -1 for none.
    int selectedRow() const { return selectedRow_; }
    bool bSelect(int row) const { return row >= 0 && row == selectedRow_; }
    QRect frameOfCell(int column, int row) const;
    QVScannerListCellView* cellView() const { return cells_; }
    // The table's background in the current appearance.
    static QColor backgroundColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVScannerListCellView* cells_ = nullptr;
    int selectedRow_ = -1;
};

} // namespace qv::dazu
