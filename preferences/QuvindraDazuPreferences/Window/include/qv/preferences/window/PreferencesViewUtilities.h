#pragma once

// Small helpers the preference pages lay out and decorate their controls with: equal label widths,
// tool tips that show a text only while it is cut off, right-to-left mirroring of a container's
// direct children, colour swatches, and the scanner list's table with page-wise arrow scrolling.

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QTableView>

#include <functional>

namespace qv::preferences {

// Every label takes the width of the widest fitted one; positions stay.
void setTxtWidth(const QList<QLabel*>& labels);
// The tool tip is the text while the text does not fit the control's width; else none.
void setTxtToolTip(QLabel* label);
void setTxtsToolTip(const QList<QLabel*>& labels);
void setBtnsToolTip(const QList<QAbstractButton*>& buttons);
// Moves each direct child of the container to its mirrored place (children marked mirrored stay).
void mirrorForView(QWidget* view);
// A 42 x 13 swatch of the colour.
QImage colorImage(const QColor& color);

// The scanner list: the left and right arrows page the table sideways, and no key is taken while
// the Wi-Fi setup tool, the setup wizard or the firmware update tool runs.
class QVScannerTableView : public QTableView {
    Q_OBJECT
public:
    explicit QVScannerTableView(QWidget* parent = nullptr);
    // Whether a helper program runs that keeps the table from taking keys; by default the Wi-Fi
    // setup tool, the setup wizard and the firmware update tool.
    std::function<bool()> helperRunning;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace qv::preferences
