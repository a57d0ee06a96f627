#pragma once

// The wizard's smaller lists: the Wi-Fi status table's header (title and Update button), the device
// table without a header, the row that lights under the pointer, and the scanner collection that
// hands Return and Enter to its page.

#include "qv/wizard/controls/ColorButtons.h"

#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QTableView>
#include <QWidget>

#include <functional>

class QKeyEvent;

namespace qv::wizard {

class QVProfileIconImageView;

// The lists' cells: containers of the parts their pages fill (made by the cell; the page sets them).
class QVWifiStatusListCellView : public QWidget {
    Q_OBJECT
public:
    explicit QVWifiStatusListCellView(QWidget* parent = nullptr);
    QLabel* txtName = nullptr;   // the network's name
    QLabel* imgSignal = nullptr; // its signal strength picture
    QLabel* txtSignal = nullptr; // its signal strength text
};

class QVDeviceListCellView : public QWidget {
    Q_OBJECT
public:
    explicit QVDeviceListCellView(QWidget* parent = nullptr);
    // The pictures' place in the row: the drawn pictures' 3:2 shape, within the row's 64 points.
    static constexpr QSize kPictureSize{84, 56};
    QLabel* imgClose = nullptr; // the closed scanner
    QLabel* imgOPen = nullptr;  // the opened scanner
    QLabel* txtName = nullptr;  // the scanner's name
};

class QVAccessListView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
};

class QVAccessListCellView : public QWidget {
    Q_OBJECT
public:
    explicit QVAccessListCellView(QWidget* parent = nullptr);
    QLabel* txtMachineName = nullptr;  // the item's name
    QLabel* txtMachineValue = nullptr; // its value
};

class QVProfileListCellView : public QWidget {
    Q_OBJECT
public:
    explicit QVProfileListCellView(QWidget* parent = nullptr);
    QVProfileIconImageView* imgProfile = nullptr;
    QLabel* txtProfileName = nullptr;
};

class QVWifiStatusHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit QVWifiStatusHeaderView(QWidget* parent = nullptr);
    QVColorButton* btnUpdate = nullptr;
    QLabel* title = nullptr;
    // Places the button 5 points from the right edge, centred in height.
    void updateLayout();
    static QPointF buttonOrigin(QSizeF header, QSizeF button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// A header one point high and hidden: the device table shows none.
class QVDeviceHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit QVDeviceHeaderView(QWidget* parent = nullptr);
};

class QVDeviceListView : public QTableView {
    Q_OBJECT
public:
    explicit QVDeviceListView(QWidget* parent = nullptr);
};

// A row that shows the mouse-over colour while the pointer is over it (unless it cannot be
// selected) and the selection colour while selected.
class QVHoverOutlineRowView : public QWidget {
    Q_OBJECT
public:
    explicit QVHoverOutlineRowView(QWidget* parent = nullptr);
    bool mouseOver = false;
    bool canBeSelected = true;
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool drawsSelection = true; // false: the table's highlight style none
    // Re-evaluates the highlight from the pointer.
    void updateMouseOver();
    // The row's fills now: the mouse-over colour over the background, then the selection.
    QList<QColor> fills(bool dark) const;
    // How often a change of state asked for a redraw.
    int redrawRequests() const { return redraws_; }

    static QColor bgColorMouseOver() { return QColor(226, 239, 248); }
    static QColor darkBgColorMouseOver() { return QColor(220, 234, 247, 128); }
    static QColor selectionColor() { return QColor(177, 212, 235); }
    static QColor darkSelectionColor() { return QColor(0, 96, 128); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void redraw();
    bool selected_ = false;
    int redraws_ = 0;
};

// The scanner collection: Return and Enter go to the page's action (dropped without one).
class QuvindraListView : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;
    std::function<void(QKeyEvent*)> keyDownAction;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace qv::wizard
