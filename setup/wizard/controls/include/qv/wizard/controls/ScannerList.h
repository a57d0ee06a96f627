#pragma once

// The scanner list of the touch-panel scanner search: the home application's table, whose lowest
// selected row shows the check mark, with rows in the wizard's selection colours; and its header,
// which shows the column title, the search status with a turning waiting picture while searching,
// and a Search again button once the search is over. In an Arabic interface the title sits at the
// right edge and the status at the left.

#include "dazu/common/Common/QVScanerListView.h"
#include "qv/wizard/controls/ColorButtons.h"
#include "qv/wizard/controls/ViewHelpers.h"

#include <QLabel>
#include <QRectF>
#include <QWidget>

class QTimer;

namespace qv::wizard {

using qv::dazu::QVCornerView;
using qv::dazu::QVScannerListCellView;

class QVScanerListView : public qv::dazu::QVScanerListView {
    Q_OBJECT
public:
    using qv::dazu::QVScanerListView::QVScanerListView;
    // Selects as the table does; then only the lowest given row shows its check mark (none for no
    // rows), through the model's QVScannerListCellView::CheckRole.
    void selectRowIndexes(const QList<int>& rows, bool byExtendingSelection);
};

// The wizard's row selection: nothing for the highlight style none, else the row filled with the
// selection colour of the appearance.
struct QVScannerlistRowView {
    static QColor selectionColor() { return QColor(177, 212, 235); }
    static QColor darkSelectionColor() { return QColor(0, 96, 128); }
    static std::optional<QColor> selectionFill(qv::dazu::QVScannerListRowView::HighlightStyle style,
                                               bool dark);
};

// The grey style of the headers' buttons: 55 × 21, grey colours, hover on.
void setHeaderButtonProperty(QVColorButton* button);
// The band of the list headers: the fill and stroked outline of the appearance, and the text colour.
void drawHeaderBand(QPainter& p, const QRectF& bounds, bool dark);
QColor headerTextColor(bool dark);

class QVScannerHeaderView : public QWidget {
    Q_OBJECT
public:
    enum class ShowStatus { searching = 0, searchFinished = 1 };
    explicit QVScannerHeaderView(QWidget* parent = nullptr);
    ~QVScannerHeaderView() override;

    QLabel* waittingImg = nullptr;
    QLabel* descValue = nullptr;
    QLabel* descName = nullptr;
    QVColorButton* btnSearchAgain = nullptr;
    // The page's repeating timer that turns the picture (0.125 s); released with the header.
    QTimer* timer = nullptr;
    int rotateIndex = 0;
    QLabel* titleLabel() const { return title_; }

    // Shows the state and places the status views.
    void updateLayout(ShowStatus status);
    // The timer's action: one step of the picture on the GUI thread.
    void timerAction();
    void repeatRotateWaitImage();
    // The picture's drawing: turned about its centre by 12 degrees a step.
    const ViewLayer& waitLayer() const { return waitLayer_; }

    // Where the status views go in a header `width` wide and `height` high, for their fitted sizes.
    struct Placement {
        QRectF value, name, picture, button;
    };
    static Placement placement(qreal width, qreal height, QSizeF value, QSizeF name, QSizeF picture,
                               QSizeF button, bool rightToLeft);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* title_ = nullptr;
    ShowStatus status_ = ShowStatus::searching;
    ViewLayer waitLayer_;
};

} // namespace qv::wizard
