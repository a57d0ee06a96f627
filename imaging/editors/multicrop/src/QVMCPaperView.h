#pragma once

// The multi-crop editor's paper view: one scanned sheet with its crop areas. The user selects,
// moves, resizes, turns, adds and deletes areas with the mouse and the keyboard; every finished edit
// goes to the sheet's crop plist and the area is cut again by the window controller. Its own
// coordinates have y upwards (the areas' frame); sheet-image pixels have y downwards. Main thread.

#include "QVMCCropArea.h"
#include "QVMCCropPlist.h"

#include <QCursor>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <optional>
#include <vector>

class QMenu;
class QAbstractButton;

namespace qv::multicrop {

class QVImageCropProcess;
class QVMCMainWindowController;

// One history entry: a snapshot of every area, or a reorder (action 1 earlier, 2 later).
struct HistoryEntry {
    bool exchange = false;
    int32_t start = 0, end = 0, action = 0;
    std::vector<QVMCCropArea> snapshot;
};

class QVMCPaperView : public QWidget {
    Q_OBJECT
public:
    explicit QVMCPaperView(QWidget* parent = nullptr);
    ~QVMCPaperView() override;

    void setMainWindowController(QVMCMainWindowController* controller) { _mainWindowController = controller; }
    void set_plistHandler(QVMCCropPlist* handler) { _plistHandler = handler; }
    QVMCCropPlist* plistHandler() const { return _plistHandler; }
    void set_pQVImageCrop(QVImageCropProcess* process) { _pQVImageCrop = process; }

    void setBackImage(const QImage& image, const QString& path);
    const QImage& getOriginImage() const { return _image; }
    QString imagePath() const { return _imagePath; }

    // Areas.
    void addMoveRectFromPoints(const FourPoints& points, bool update, int32_t status);
    void clearArrayCropArea();
    void exchangeCropIndex(int32_t a, int32_t b);
    void resetCropAreaInPaperView(int32_t index);
    void resetCropAreaInAll(int32_t index);
    void setCropAreasSelectEnable(bool enable);
    bool checkNowCropIsUpdating() const;
    FourPoints getCropFourPoint() const;
    std::vector<QVMCCropArea>& areas() { return _arrMoveRect; }
    const std::vector<QVMCCropArea>& areas() const { return _arrMoveRect; }
    QVMCCropArea* currentArea();

    // Edits.
    void doImageCrop(QPointF point, bool check, bool undo);
    void deleteMoveRect();
    void cancelAction();
    void rotateCurrentCropArea(float radians, bool changeSize);
    void updateAddDelBtnStatus();
    void setDeleteButtons(QList<QAbstractButton*> buttons) { _deleteButtons = buttons; }
    void setMouseActiveIndex(int index);
    bool isAddCropByDrag() const { return _bNewArea; }

    // History.
    void addUnDoReDoData(bool toUndo, bool keepRedo, const HistoryEntry* exchange, bool skipPending);
    void unDo();
    void reDo();
    int unDoArrCount() const;
    int reDoArrCount() const;
    void clearUnDoReDoData();

    // Display.
    QRectF paperViewDisplayRect() const;
    void updateScaleAndCropAreaByWindowResized();
    void upDateScale();
    void setCropPoint(const FourPoints& points) { _cropPoints = points; }
    void updateCropScale();
    QRectF imageRect() const { return _imageRect; }
    float scale() const { return _fScale; }
    QPointF offsetOrigin() const { return _offsetOriginPoint; }
    void set_bOpenDetailed(bool detailed) { _bOpenDetailed = detailed; }
    bool openDetailed() const { return _bOpenDetailed; }
    float _fDetailedScale = 0;
    float _fResizeRatio = 1;
    bool _bWindowDidResize = false;
    QSizeF _scrollViewSize;
    // The size the view lays the sheet out in (the scroll view's content size).
    QSize _contentSize;
    // A view point of a widget point, and back.
    QPointF toView(QPointF widgetPoint) const { return {widgetPoint.x(), height() - widgetPoint.y()}; }
    QPointF toWidget(QPointF viewPoint) const { return {viewPoint.x(), height() - viewPoint.y()}; }
    // Sheet-image pixels of a view point, with the view's scale and offset.
    QPointF getRealPointToImageCoordinate(QPointF viewPoint) const;
    // The cursor a mouse area shows over an area turned by `angle`: the resize pictures turned with
    // it, the rotate and move pictures upright, the arrow for nothing.
    static QCursor cursorFor(int mouseArea, double angle);
    static double cursorAngleFor(int mouseArea, double areaAngle);
    int mouseArea() const { return _nMouseArea; }

    int32_t _nModified = 0;
    bool _bUseHandTool = false;

    // Snapping a new area: how long the snap takes (0.3 s; tests may shorten it).
    int snapMilliseconds = 300;
    // Whether a snap is running.
    bool isSnapping() const { return _snapTimer.isActive(); }
    // The snap tool tip's text while it is shown, else empty.
    QString toolTipText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

public:
    // The mouse handlers in view coordinates (the events call them; tests may too).
    void pressAt(QPointF p, int clickCount, bool control = false);
    void dragTo(QPointF p);
    void releaseAt(QPointF p);
    void rightClickAt(QPointF p, int clickCount = 1);
    // The menu a right click would show: its item texts (empty: none).
    QStringList lastMenuTitles() const { return _lastMenu; }

private:
    int checkMouseIsInWhichRect(const QVMCCropArea& area, QPointF p) const;
    static QPointF anglePointOf(const QVMCCropArea& area);
    static void restAtCentre(QVMCCropArea& area);
    void applyDrag(QVMCCropArea& area, QPointF p, int handle);
    void doCorrectCrop(QVMCCropArea& area, QPointF p);
    void mousePoint(QVMCCropArea& area, QPointF p, int handle);
    QPointF clampToImage(QPointF p) const;
    FourPoints fourPointsOf(const QVMCCropArea& area) const;
    void drawArea(QPainter& painter, QVMCCropArea& area, bool current, int number);
    void didEndDeleteSheet(int returnCode, bool withUndo);
    bool addNewAreaByDrag(QPointF p);
    int addMoveRectFromMouseDrag(QPointF p);
    void finishNewArea();
    bool startSnap();
    void didAnimationEnd(bool success);
    void setUnDoDataToDisplay(const HistoryEntry& entry);
    std::vector<HistoryEntry>& undoList() { return _bOpenDetailed ? _undoDetailed : _undoAll; }
    std::vector<HistoryEntry>& redoList() { return _bOpenDetailed ? _redoDetailed : _redoAll; }
    const std::vector<HistoryEntry>& undoList() const { return _bOpenDetailed ? _undoDetailed : _undoAll; }
    const std::vector<HistoryEntry>& redoList() const { return _bOpenDetailed ? _redoDetailed : _redoAll; }
    bool maskShown() const;
    double getMinLength() const;
    void popUpMenu(QPointF viewPoint, const QStringList& titles, const QList<std::function<void()>>& actions);

    QPointer<QVMCMainWindowController> _mainWindowController;
    QVMCCropPlist* _plistHandler = nullptr;
    QVImageCropProcess* _pQVImageCrop = nullptr;
    QImage _image;
    QString _imagePath;
    std::vector<QVMCCropArea> _arrMoveRect;
    QList<QAbstractButton*> _deleteButtons;

    float _fScale = 1;
    QRectF _imageRect;
    QPointF _offsetOriginPoint;
    FourPoints _cropPoints;
    bool _bOpenDetailed = false;

    int _nMouseArea = -1;
    bool _bMouseDown = false;
    QPointF _mouseDownPoint;
    bool _bDragging = false;
    bool _bInDrag = false;
    std::optional<FourPoints> _editStartPoints;
    QString _editStartPreview;
    bool _bAdding = false;
    bool _bNewArea = false;
    int32_t _nSelBeforeAdd = 0;
    int32_t _nAnimationIndex = 0;

    // Snap: the origin and the offsets to the found document.
    QPointF _snapCentre;
    QSizeF _snapSize;
    float _snapAngle = 0;
    QPointF _dCentre;
    QSizeF _dSize;
    float _dAngle = 0;
    QTimer _snapTimer;
    QTimer _toolTipTimer;
    QString _toolTip;
    QPointF _toolTipAt;

    std::vector<HistoryEntry> _undoAll, _redoAll, _undoDetailed, _redoDetailed;
    QStringList _lastMenu;
};

} // namespace qv::multicrop
