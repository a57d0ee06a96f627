/*
 * Models a crop area as a rectangle that can be turned, and converts pointer drags into new
 * geometry. _moveRect holds the rectangle in local coordinates, _swiftPoint is where the local
 * origin lies, and _floatAngle is the rotation in radians; setCornerPoint derives the centre,
 * corners and edge midpoints from these three. updatePathByDragPoint refreshes the derived points
 * itself, while setPathWithScale and setSwiftPointWithOffset leave that to the caller. Handles 0
 * to 3 are the corners clockwise from the upper left, 4 to 7 the edges clockwise from the top, 8
 * turns and 9 moves.
 */
#include "QVMCCropArea.h"

#include <algorithm>
#include <cmath>

namespace qv::multicrop {

namespace {

// Sign pairs by handle modulo 4.
QPointF signsOf(int index) {
    // Makes the distance from a handle to its opposite corner a positive size. For handle 1, the
    // upper right, x is negated because the opposite corner lies to its left.
    switch (index % 4) {
    case 0:
        return {1, 1};
    case 1:
        return {-1, 1};
    case 2:
        return {-1, -1};
    default:
        return {1, -1};
    }
}

QPointF mid(QPointF a, QPointF b) {
    return (a + b) / 2;
}

// The rectangle with a size that may be negative, as its corners' extremes.
QRectF standardized(const QRectF& r) {
    return r.normalized();
}

} // namespace

QVMCCropArea::QVMCCropArea(QPointF center, float width, float height, float scale, bool selected,
                           QPointF offset, float angle, bool detailed, int32_t status,
                           CropAreaController* controller)
    : _mainWindowController(controller), _centerPoint(center), _offsetPoint(offset), _fCurrentScale(scale),
      _swiftPoint(center), _floatAngle(angle), _bSelected(selected), _bOpenDetailed(detailed),
      _nCropStatus(status) {
    _moveRect = QRectF(-width / 2.0f, -height / 2.0f, width, height);
    setCornerPoint();
}

// Goes through the constructor, so the copy is anchored at its centre even if this area is still
// anchored at a corner. The drag offset is not carried over.
QVMCCropArea QVMCCropArea::copy() const {
    QVMCCropArea c(_centerPoint, float(_moveRect.width()), float(_moveRect.height()), _fCurrentScale,
                   _bSelected, _offsetPoint, _floatAngle, _bOpenDetailed, _nCropStatus,
                   _mainWindowController);
    c._isUpdating = _isUpdating;
    return c;
}

void QVMCCropArea::setCropAreaWithCenterPoint(QPointF center, float width, float height, float angle) {
    _moveRect = QRectF(-width / 2.0f, -height / 2.0f, width, height);
    _centerPoint = _swiftPoint = center;
    _floatAngle = angle;
    setCornerPoint();
}

QPointF QVMCCropArea::toWorld(QPointF p, QPointF anchor, float angle) const {
    const double c = std::cos(double(angle)), s = std::sin(double(angle));
    return anchor + QPointF(c * p.x() - s * p.y(), s * p.x() + c * p.y());
}

// Inverse of toWorld. With the anchor at (0, 0) and a quarter turn, toWorld takes (10, 0) to (0,
// 10) and this takes it back.
QPointF QVMCCropArea::toLocal(QPointF p, QPointF anchor, float angle) const {
    const QPointF d = p - anchor;
    const double c = std::cos(double(angle)), s = std::sin(double(angle));
    return {c * d.x() + s * d.y(), -s * d.x() + c * d.y()};
}

void QVMCCropArea::setCornerPoint() {
    // Keeps index 0 at the local upper left even when the stored size is negative.
    const QRectF r = standardized(_moveRect);
    const QPointF local[4] = {
        {r.left(), r.top()}, {r.right(), r.top()}, {r.right(), r.bottom()}, {r.left(), r.bottom()}};
    for (int i = 0; i < 4; ++i)
        _boundPoint[i] = toWorld(local[i], _swiftPoint, _floatAngle);
    _centerPoint = mid(_boundPoint[0], _boundPoint[2]);
    _boundPoint[4] = mid(_boundPoint[0], _boundPoint[1]);
    _boundPoint[5] = mid(_boundPoint[1], _boundPoint[2]);
    _boundPoint[6] = mid(_boundPoint[2], _boundPoint[3]);
    _boundPoint[7] = mid(_boundPoint[0], _boundPoint[3]);
}

// Re-anchors at the centre and resizes by the ratio of the scales: 100 x 50 going from 0.5 to 1
// becomes 200 x 100. The current scale must not be zero, and the centre itself is not scaled.
void QVMCCropArea::setPathWithScale(float scale) {
    _swiftPoint = _centerPoint;
    const QSizeF size = _moveRect.size() * (double(scale) / double(_fCurrentScale));
    _moveRect = QRectF(QPointF(-size.width() / 2, -size.height() / 2), size);
    _fCurrentScale = scale;
}

void QVMCCropArea::setSwiftPointWithOffset(float dx, float dy) {
    _swiftPoint += QPointF(dx, dy);
}

// Remembers where the area was grabbed relative to its centre, so that moving with handle 9 does
// not make it jump to the pointer.
void QVMCCropArea::setDragOffsetXY(QPointF point) {
    _fDragMoveOffsetX = float(point.x() - _centerPoint.x());
    _fDragMoveOffsetY = float(point.y() - _centerPoint.y());
}

// Statuses 1 and 4 are final here: once either is set, later calls are ignored.
void QVMCCropArea::setCropStatus(int32_t status) {
    if (_nCropStatus == 1 || _nCropStatus == 4) return;
    _nCropStatus = status;
}

// Only the origin is rotated while the size stays local, so for a turned area this is not the
// bounding box.
QRectF QVMCCropArea::getCropAreaRect() const {
    return QRectF(toWorld(_moveRect.topLeft(), _swiftPoint, _floatAngle), _moveRect.size());
}

QRectF QVMCCropArea::makeMouseDetectRect(QPointF point, float boundLength) {
    return QRectF(point.x() - boundLength, point.y() - boundLength, 2.0 * boundLength, 2.0 * boundLength);
}

bool QVMCCropArea::isPointInMoveRect(QPointF point) const {
    QPointF p = toLocal(point, _swiftPoint, _floatAngle);
    QRectF r = _moveRect;
    // Mirroring point and rectangle together keeps the same area but swaps which edge counts as
    // inside. With x 0 and width -10, local x 0 is a hit and -10 is not.
    if (addByDrag()) {
        if (r.width() < 0) {
            p.setX(-p.x());
            r = QRectF(-r.x(), r.y(), -r.width(), r.height());
        }
        if (r.height() < 0) {
            p.setY(-p.y());
            r = QRectF(r.x(), -r.y(), r.width(), -r.height());
        }
    }
    const QRectF s = standardized(r);
    return p.x() >= s.left() && p.x() < s.right() && p.y() >= s.top() && p.y() < s.bottom();
}

QRectF QVMCCropArea::getMaxRectByBound(const std::array<QPointF, 4>& corners, bool checkAngle,
                                       QPointF anglePoint, bool isSelect) {
    float minX = float(corners[0].x()), maxX = minX, minY = float(corners[0].y()), maxY = minY;
    auto take = [&](QPointF p) {
        minX = std::min(minX, float(p.x())), maxX = std::max(maxX, float(p.x()));
        minY = std::min(minY, float(p.y())), maxY = std::max(maxY, float(p.y()));
    };
    for (const QPointF& p : corners)
        take(p);
    if (checkAngle && isSelect) take(anglePoint);
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

QSizeF QVMCCropArea::getAreaSize(QPointF point, int index) const {
    return getAreaSize(point, index, _boundPoint, _swiftPoint, _floatAngle);
}

// A negative result means the pointer has passed the opposite corner. Unrotated, with that corner
// at (100, 80), handle 0 at (30, 20) gives 70 x 60, and at (120, 20) it gives -20 x 60. Edge
// handles keep the other dimension.
QSizeF QVMCCropArea::getAreaSize(QPointF point, int index, const std::array<QPointF, 8>& bounds,
                                 QPointF anchor, float angle) const {
    const QPointF p = toLocal(point, anchor, angle);
    const QPointF opposite = toLocal(bounds[(index + 2) % 4], anchor, angle);
    const QPointF s = signsOf(index);
    QSizeF size(s.x() * (opposite.x() - p.x()), s.y() * (opposite.y() - p.y()));
    if (index == 4 || index == 6) size.setWidth(_moveRect.width());
    if (index == 5 || index == 7) size.setHeight(_moveRect.height());
    return size;
}

QRectF QVMCCropArea::updateMoveRectStructByBoundCheckArea(QPointF point, int index, QPointF anchor) const {
    QRectF r = _moveRect;
    const QSizeF size = getAreaSize(point, index, _boundPoint, anchor, _floatAngle);
    double w = size.width(), h = size.height();
    const QPointF s = signsOf(index);
    if (!addByDrag()) {
        const double minimum =
            (_mainWindowController ? _mainWindowController->getCropMinLength() : 0) * _fCurrentScale;
        const QSizeF image = _mainWindowController ? _mainWindowController->orginImageSize() : QSizeF();
        const double maximum =
            std::max(float(image.width() * _fCurrentScale), float(image.height() * _fCurrentScale));
        // The upper limit is applied last, so it wins over the minimum. Without a controller it is
        // 0 and no limit applies.
        w = std::max(w, minimum), h = std::max(h, minimum);
        if (maximum > 0) w = std::min(w, maximum), h = std::min(h, maximum);
        // Places the rectangle so that the corner opposite the handle is the local origin: handle
        // 0 with 40 x 30 gives (-40, -30, 40, 30).
        return QRectF((-1 - s.x()) * w / 2, (-1 - s.y()) * h / 2, w, h);
    }
    if (index >= 4) {
        r.setSize(QSizeF(w, h));
        return r;
    }
    int active = index;
    double x = 0, y = 0;
    // Crossing the anchor flips the rectangle to its other side and hands the drag to the mirrored
    // handle. Handle 0 with w -20 and h 30 becomes handle 1 with (0, -30, 20, 30).
    if (w < 0 && h < 0) {
        active = (index + 2) % 4;
        x = (1 - s.x()) * w / 2, y = (1 - s.y()) * h / 2;
    } else if (w >= 0 && h >= 0) {
        x = (-1 - s.x()) * w / 2, y = (-1 - s.y()) * h / 2;
    } else if (w < 0) {
        active = ((1 - index) % 4 + 4) % 4;
        x = (1 - s.x()) * w / 2, y = (-1 - s.y()) * h / 2;
    } else {
        active = 3 - (index % 4);
        x = (-1 - s.x()) * w / 2, y = (1 - s.y()) * h / 2;
    }
    if (_mainWindowController) _mainWindowController->setMouseActiveIndex(active);
    return QRectF(x, y, std::abs(w), std::abs(h));
}

void QVMCCropArea::updatePathByDragPoint(QPointF point, int index) {
    if (index >= 0 && index <= 7) {
        // Copied before anything changes, because setCornerPoint below overwrites _boundPoint.
        const QPointF anchor = _boundPoint[fixedCornerOf(index)];
        _moveRect = updateMoveRectStructByBoundCheckArea(point, index, anchor);
        _swiftPoint = anchor;
    } else if (index == 8) {
        // Points the local downward axis at the pointer: straight below the centre is angle 0. The
        // turn is about _swiftPoint, so it keeps the centre in place only when the rectangle is
        // centred there, as setPathWithScale leaves it.
        _floatAngle = -std::atan2(float(point.x() - _centerPoint.x()), float(point.y() - _centerPoint.y()));
    } else if (index == 9) {
        _swiftPoint = point - QPointF(_fDragMoveOffsetX, _fDragMoveOffsetY);
    }
    setCornerPoint();
}

// Tries the drag on a plain copy, which keeps anchor and drag offset, and leaves this area's
// geometry unchanged. Corners exactly on the border of maxRect are accepted.
bool QVMCCropArea::checkPoint(QPointF point, int index, const QRectF& maxRect) const {
    QVMCCropArea trial = *this;
    trial.updatePathByDragPoint(point, index);
    for (int i = 0; i < 4; ++i) {
        const float x = float(trial._boundPoint[i].x()), y = float(trial._boundPoint[i].y());
        if (x < float(maxRect.left()) || x > float(maxRect.right()) || y < float(maxRect.top()) ||
            y > float(maxRect.bottom()))
            return false;
    }
    return true;
}

} // namespace qv::multicrop
