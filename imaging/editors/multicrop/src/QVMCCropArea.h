#pragma once

// One crop area of the multi-crop editor in the paper view's coordinates (y up): a rectangle of free
// size and rotation with eight handles (corners 0..3, edge midpoints 4..7), a rotation handle (8) and
// the move area (9). At rest the rectangle is centred on its anchor; while a handle is dragged the
// anchor is the fixed corner. Main thread only.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>

namespace qv::multicrop {

// What an area asks of the editor window.
class CropAreaController {
public:
    virtual ~CropAreaController() = default;
    // An area is being added by a mouse drag.
    virtual bool isAddByDrag() const { return false; }
    // The shortest side of an area, in sheet-image pixels.
    virtual double getCropMinLength() const { return 0; }
    // The sheet image's size in pixels.
    virtual QSizeF orginImageSize() const { return {}; }
    // The handle under the mouse changed while adding by drag.
    virtual void setMouseActiveIndex(int index) { (void)index; }
};

class QVMCCropArea {
public:
    QVMCCropArea(QPointF center, float width, float height, float scale, bool selected, QPointF offset,
                 float angle, bool detailed, int32_t status, CropAreaController* controller);

    // A new area with this one's centre, size, scale, selection, offset, angle, detailed flag, status
    // and controller, and its editing flag.
    QVMCCropArea copy() const;

    void setCropAreaWithCenterPoint(QPointF center, float width, float height, float angle);
    void setCornerPoint();
    void setPathWithScale(float scale);
    void setSwiftPointWithOffset(float dx, float dy);
    void setDragOffsetXY(QPointF point);
    // Keeps an added or pending status.
    void setCropStatus(int32_t status);

    QSizeF getRectSize() const { return _moveRect.size(); }
    QRectF getCropAreaRect() const;
    static QRectF makeMouseDetectRect(QPointF point, float boundLength);
    QRectF makeMouseDetectRectAtIndex(int index) const { return makeMouseDetectRect(_boundPoint[index], 3); }
    QRectF makeAngleDetectRect() const { return makeMouseDetectRect(_anglePoint, 5); }
    bool isPointInMoveRect(QPointF point) const;
    static QRectF getMaxRectByBound(const std::array<QPointF, 4>& corners, bool checkAngle,
                                    QPointF anglePoint, bool isSelect);

    // The size the area would have with handle `index` at `point`.
    QSizeF getAreaSize(QPointF point, int index) const;
    QSizeF getAreaSize(QPointF point, int index, const std::array<QPointF, 8>& bounds, QPointF anchor,
                       float angle) const;
    // The rectangle, in the frame of the fixed corner, the area would have with handle `index` at `point`.
    QRectF updateMoveRectStructByBoundCheckArea(QPointF point, int index, QPointF anchor) const;
    void updatePathByDragPoint(QPointF point, int index);
    // Whether all four corners would stay inside `maxRect` (edges included) after that drag.
    bool checkPoint(QPointF point, int index, const QRectF& maxRect) const;

    QPointF getUpperLeftPoint() const { return _boundPoint[3]; }
    QPointF getBottomLeftPoint() const { return _boundPoint[0]; }
    QPointF getBottomRightPoint() const { return _boundPoint[1]; }
    QPointF getUpperRightPoint() const { return _boundPoint[2]; }
    const std::array<QPointF, 8>& boundPoints() const { return _boundPoint; }

    // The corner that stays put while handle `index` is dragged.
    static int fixedCornerOf(int index) { return (index % 4) ^ 2; }

    CropAreaController* _mainWindowController = nullptr;
    QPointF _centerPoint;
    QPointF _offsetPoint;
    float _fCurrentScale = 1;
    QPointF _swiftPoint;
    QRectF _moveRect;
    std::array<QPointF, 8> _boundPoint{};
    float _floatAngle = 0;
    QPointF _anglePoint;
    int32_t _nActiveBoundIndex = -1;
    float _fDragMoveOffsetX = 0, _fDragMoveOffsetY = 0;
    bool _bSelected = false;
    int32_t _nCropIndex = 0;
    bool _isUpdating = false;
    bool _bOpenDetailed = false;
    int32_t _nCropStatus = 0;
    bool _bSelectEnable = true;

private:
    QPointF toWorld(QPointF local, QPointF anchor, float angle) const;
    QPointF toLocal(QPointF world, QPointF anchor, float angle) const;
    bool addByDrag() const { return _mainWindowController && _mainWindowController->isAddByDrag(); }
};

} // namespace qv::multicrop
