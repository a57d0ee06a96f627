#pragma once

// Small helpers the preference pages lay out and decorate their controls with: equal label widths,
// tool tips that show a text only while it is cut off, right-to-left mirroring of a container's
// direct children, colour swatches, and the scanner list's table with page-wise arrow scrolling.

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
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
// Puts a stored text into a field as it is: the field's typing check judges what the user types, not
// the stored value (it would read the new text as typed over the old one).
void setStoredText(QLineEdit* field, const QString& text);
// A 42 x 13 swatch of the colour.
QImage colorImage(const QColor& color);

// The accessory of the alerts about folder access: one underlined link that opens the help topic on
// folder access for the first registered scanner (-1 without one). The link sits at (3, 5), 20 high;
// the view is 10 wider and 35 high.
class QVAccessHelpView : public QWidget {
    Q_OBJECT
public:
    explicit QVAccessHelpView(QWidget* parent = nullptr);
    QLabel* link = nullptr;
    void showHelp();
    // How the topic opens; by default the help in the browser.
    std::function<void(qint64 deviceType, const QString& topic)> openHelp;
};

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
