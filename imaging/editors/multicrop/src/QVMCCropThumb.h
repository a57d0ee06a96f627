#pragma once

// The strip of cut thumbnails beside the paper view: one cell per crop area in use, numbered across
// the sheets from 1, the current area highlighted; a click or an arrow key moves to an area, and the
// buttons that move the current area earlier or later follow it. Main thread only.

#include "QVMCCropPlist.h"

#include <QPointer>
#include <QWidget>

#include <vector>

#include <QAbstractButton>

namespace qv::multicrop {

class QVMCMainWindowController;

class QVMCCropThumb : public QWidget {
    Q_OBJECT
public:
    explicit QVMCCropThumb(QWidget* parent = nullptr);

    void set_mainWindowController(QVMCMainWindowController* c) { _mainWindowController = c; }
    void set_arrPlistHandleres(const std::vector<QVMCCropPlist*>& handlers) { _arrPlistHandleres = handlers; }
    void set_nCurrentPage(int page) { _nCurrentPage = page; }
    int currentPage() const { return _nCurrentPage; }
    void set_bOpenDetailed(bool detailed) { _bOpenDetailed = detailed; }
    void set_bSelectEnable(bool enable) { _bSelectEnable = enable; }
    void setButtons(QAbstractButton* up, QAbstractButton* down) { _btnUpCrop = up, _btnDownCrop = down; }

    // The cell rectangle of area n (1-based), in the strip's own coordinates (y down).
    QRect rectForPage(int n) const;
    void calcScrollViewSize();
    // 2: another sheet; 1: another area of the current sheet; 0: the current area.
    int checkChangeAtPage(int sheet, int crop) const;
    void doChangeAtPage(int sheet, int crop);
    void gotoNextCrop(int how);
    void updateCropBtnStatus();
    // The cell numbers laid out at the last paint, with their sheet and area (for the tests).
    struct Cell {
        int number, sheet, crop;
        QRect rect;
        QSize imageSize;
        bool selected;
    };
    const std::vector<Cell>& drawnCells() const { return _drawn; }
    // The cells a paint would draw now.
    std::vector<Cell> layoutCells(const QRect& visible) const;
    // The size a preview of `size` is shown at (its longer side 160).
    static QSize previewSize(QSize size);
    // A right click on a cell: moves to its area, then shows the area's menu (or the cancel menu for
    // the area being edited); the titles of the last menu for the tests.
    void rightClickAt(int sheet, int crop, QPoint global);
    QStringList lastMenuTitles() const { return _lastMenu; }
    // The cell at a point of the strip: {sheet, crop}, or {-1, -1}.
    std::pair<int, int> cellAt(QPoint p) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    int usedBefore(int sheet) const;
    QPointer<QVMCMainWindowController> _mainWindowController;
    std::vector<QVMCCropPlist*> _arrPlistHandleres;
    int _nCurrentPage = 0;
    bool _bOpenDetailed = false;
    bool _bSelectEnable = true;
    QPointer<QAbstractButton> _btnUpCrop, _btnDownCrop;
    std::vector<Cell> _drawn;
    QStringList _lastMenu;
};

} // namespace qv::multicrop
