/*
 * Shows a scanned page with its crop areas and turns mouse, key and menu input into edits of them.
 * Areas live in _arrMoveRect in a y-up view frame, while their saved corners are image pixels
 * counted from the top. A press picks a handle, a drag reshapes the area and marks it _isUpdating,
 * and doImageCrop later writes it to the plist and has the controller cut it. A newly drawn area
 * first tries to snap to a detected document. History snapshots are taken before a change, and the
 * controller's mask blocks input while a cut or snap runs.
 */
#include "QVMCPaperView.h"

#include "QVImageCropProcess.h"
#include "QVMCMainWindowController.h"
#include "QVMCStrings.h"

#include "QVLog/QVLog.h"
#include "qv/TestSwitches.h"
#include "qv/appkit/AppKit.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv::multicrop {

namespace {

// Marks a corner coordinate that was never set. It is assigned rather than computed, so hasUnset
// can compare it exactly.
constexpr double kUnset = -9999.0;
constexpr int kMaxCrops = 20;
// Limit for each history list; a full list drops its oldest entry before a new one is added.
constexpr size_t kHistoryCapacity = 10;

QPointF mid(QPointF a, QPointF b) {
    return (a + b) / 2;
}

double dist(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// One unset coordinate is enough to make the whole set unusable, since size, centre and angle are
// derived from several corners together.
bool hasUnset(const FourPoints& p) {
    for (double v : {p.upperLeftX, p.upperLeftY, p.bottomLeftX, p.bottomLeftY, p.bottomRightX, p.bottomRightY,
                     p.upperRightX, p.upperRightY})
        if (v == kUnset) return true;
    return false;
}

} // namespace

QVMCPaperView::QVMCPaperView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("paperView"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is held, and the hover cursor and
    // handle highlight in mouseMoveEvent would not follow the mouse.
    setMouseTracking(true);
    _snapTimer.setSingleShot(true);
    // finishNewArea starts this timer after a successful snap, so its timeout always reports
    // success; a failed snap calls didAnimationEnd(false) directly.
    connect(&_snapTimer, &QTimer::timeout, this, [this] { didAnimationEnd(true); });
    _toolTipTimer.setSingleShot(true);
    connect(&_toolTipTimer, &QTimer::timeout, this, [this] {
        _toolTip.clear();
        update();
    });
}

QVMCPaperView::~QVMCPaperView() {
    clearUnDoReDoData();
}

// True while the controller's cover is up. The input handlers test it so that an area can't be
// changed during a cut or snap.
bool QVMCPaperView::maskShown() const {
    return _mainWindowController && _mainWindowController->isMaskViewExist();
}

// Smallest side of a crop in image pixels; multiply by _fScale before comparing with view lengths.
// Without a controller it is 0, which sets no lower limit.
double QVMCPaperView::getMinLength() const {
    return _mainWindowController ? _mainWindowController->getCropMinLength() : 0;
}

QString QVMCPaperView::toolTipText() const {
    return _toolTip;
}

// A null image or empty path is ignored and the previous page stays. Scale and areas are not
// touched here, so updateScaleAndCropAreaByWindowResized has to run before they fit the new image.
void QVMCPaperView::setBackImage(const QImage& image, const QString& path) {
    if (image.isNull() || path.isEmpty()) return;
    _image = image;
    _imagePath = path;
    unsetCursor();
    if (_plistHandler) _plistHandler->_nCurrentCropIndex = 0;
    _nSelBeforeAdd = 0;
}

// Returns null when there is no plist handler or its index is out of range. The pointer goes into
// the vector _arrMoveRect, so look it up again after anything that may append to or replace that
// vector.
QVMCCropArea* QVMCPaperView::currentArea() {
    if (!_plistHandler) return nullptr;
    const int32_t i = _plistHandler->_nCurrentCropIndex;
    if (i < 0 || i >= int32_t(_arrMoveRect.size())) return nullptr;
    return &_arrMoveRect[size_t(i)];
}

// ---- coordinates and geometry ----

QPointF QVMCPaperView::getRealPointToImageCoordinate(QPointF p) const {
    // Removes the centring offset and the scale, then flips y, because the view counts up from the
    // bottom and the image down from the top. With scale 0.5, offset (10, 0) and image height
    // 1000, view point (60, 100) becomes (100, 800).
    return {(p.x() - _offsetOriginPoint.x()) / _fScale,
            _image.height() - (p.y() - _offsetOriginPoint.y()) / _fScale};
}

// Converts with the area's own scale and offset rather than the view's, so the result is also
// right for an area that has not yet been rescaled, such as one just restored from a history
// snapshot.
FourPoints QVMCPaperView::fourPointsOf(const QVMCCropArea& a) const {
    const double H = _image.height();
    auto image = [&](QPointF p) {
        return QPointF((p.x() - a._offsetPoint.x()) / a._fCurrentScale,
                       H - (p.y() - a._offsetPoint.y()) / a._fCurrentScale);
    };
    const QPointF ul = image(a.getUpperLeftPoint()), bl = image(a.getBottomLeftPoint()),
                  br = image(a.getBottomRightPoint()), ur = image(a.getUpperRightPoint());
    // Adds a half and truncates toward zero, so 12.5 gives 13. Small negative values end at 0:
    // -1.2 becomes -0.7 and then 0.
    auto r = [](double v) { return double(int(v + 0.5)); };
    return {r(ul.x()), r(ul.y()), r(bl.x()), r(bl.y()), r(br.x()), r(br.y()), r(ur.x()), r(ur.y())};
}

FourPoints QVMCPaperView::getCropFourPoint() const {
    if (!_plistHandler) return {};
    const int32_t i = _plistHandler->_nCurrentCropIndex;
    if (i < 0 || i >= int32_t(_arrMoveRect.size())) return {};
    return fourPointsOf(_arrMoveRect[size_t(i)]);
}

// Places the rotation knob 25 view units beyond the middle of the upper edge (top() + height() is
// the upper edge with y up), turns that local point by the area's angle and moves it by
// _swiftPoint. It must be recomputed after a change of position, size or angle.
QPointF QVMCPaperView::anglePointOf(const QVMCCropArea& a) {
    const QRectF r = a._moveRect.normalized();
    const QPointF local(r.left() + r.width() / 2, r.top() + r.height() + 25);
    const double c = std::cos(double(a._floatAngle)), s = std::sin(double(a._floatAngle));
    return a._swiftPoint + QPointF(c * local.x() - s * local.y(), s * local.x() + c * local.y());
}

// Rewrites the rectangle symmetric about the local origin and lets _swiftPoint carry the centre.
// The rotation is applied about the local origin, so from then on the area turns about its own
// middle. The corners are set again because they derive from the values just replaced.
void QVMCPaperView::restAtCentre(QVMCCropArea& a) {
    a.setCornerPoint();
    const QSizeF size = a._moveRect.normalized().size();
    a._moveRect = QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    a._swiftPoint = a._centerPoint;
    a.setCornerPoint();
    a._anglePoint = anglePointOf(a);
}

// Returns 0 to 3 for corners, 4 to 7 for edge middles, 8 for the rotation knob and -1 for none.
// Handles are tested before the knob, so they win where the two overlap. The inside of the area is
// not tested here; callers use 9 for that.
int QVMCPaperView::checkMouseIsInWhichRect(const QVMCCropArea& a, QPointF p) const {
    for (int i = 0; i < 8; ++i)
        if (a.makeMouseDetectRectAtIndex(i).contains(p)) return i;
    if (QVMCCropArea::makeMouseDetectRect(anglePointOf(a), 5).contains(p)) return 8;
    return -1;
}

QPointF QVMCPaperView::clampToImage(QPointF p) const {
    return {std::clamp(p.x(), _imageRect.left(), _imageRect.right()),
            std::clamp(p.y(), _imageRect.top(), _imageRect.bottom())};
}

// Gives the rectangle the whole image fills when fitted and centred in the content size, or in the
// widget when no content size is set. For 800 x 600 and an image of 1000 x 500 the factor is 0.8,
// the image takes 800 x 400, and the rectangle starts at y 100.
QRectF QVMCPaperView::paperViewDisplayRect() const {
    const QSizeF K =
        _contentSize.isValid() && !_contentSize.isEmpty() ? QSizeF(_contentSize) : QSizeF(size());
    if (_image.isNull()) return QRectF(QPointF(0, 0), K);
    const double W = _image.width(), H = _image.height();
    const float f = float(std::min(K.width() / W, K.height() / H));
    const double mx = f * W < K.width() ? (K.width() - f * W) / 2 : 0;
    const double my = f * H < K.height() ? (K.height() - f * H) / 2 : 0;
    // The visible part of the view, in the view's own y-up frame.
    QPointF origin(0, 0);
    // In detailed mode the widget can be larger than what is visible, so the rectangle is placed
    // on the visible part. Its lower edge is converted from Qt's y-down value to the y-up frame.
    if (_bOpenDetailed) {
        const QRect v = visibleRegion().boundingRect();
        if (!v.isEmpty()) origin = QPointF(v.x(), height() - (v.y() + v.height()));
    }
    return QRectF(origin.x() + mx, origin.y() + my, K.width() - 2 * mx, K.height() - 2 * my);
}

// Sets the scale for the current mode, centres the image and carries the areas over to the new
// scale. In detailed mode _fDetailedScale must already be set by upDateScale; otherwise the image
// is fitted to the view.
void QVMCPaperView::updateScaleAndCropAreaByWindowResized() {
    if (_image.isNull()) return;
    const double W = _image.width(), H = _image.height();
    if (_bOpenDetailed) {
        _fScale = _fDetailedScale;
    } else {
        // The resize has to come first, because the scale on the next line is taken from the new
        // width and height.
        if (_contentSize.isValid() && !_contentSize.isEmpty()) resize(_contentSize);
        _fScale = float(std::min(width() / W, height() / H));
    }
    _imageRect.setSize(QSizeF(W * _fScale, H * _fScale));
    // An image larger than the view starts at 0 on that axis; a smaller one is centred.
    _offsetOriginPoint = QPointF(0, 0);
    if (width() > _imageRect.width()) _offsetOriginPoint.setX((width() - _imageRect.width()) / 2);
    if (height() > _imageRect.height()) _offsetOriginPoint.setY((height() - _imageRect.height()) / 2);
    _imageRect.moveTopLeft(_offsetOriginPoint);
    for (QVMCCropArea& a : _arrMoveRect) {
        // The ratio between the new scale and the one the area was last laid out with. The old
        // offset is taken off before scaling and the new one added after: a centre at 110 with old
        // offset 10, ratio 2 and new offset 0 moves to 200.
        const double k = double(_fScale) / double(a._fCurrentScale);
        const QPointF centre = _offsetOriginPoint + (a._centerPoint - a._offsetPoint) * k;
        const QSizeF size = a._moveRect.normalized().size() * k;
        // Scale and offset are stored with the area because fourPointsOf and the next resize read
        // them back; leaving either stale would shift the saved corners.
        a._fCurrentScale = _fScale;
        a._offsetPoint = _offsetOriginPoint;
        a.setCropAreaWithCenterPoint(centre, float(size.width()), float(size.height()), a._floatAngle);
        a._anglePoint = anglePointOf(a);
    }
    update();
}

// Chooses the detailed scale from the bounding box of _cropPoints. A _fDetailedScale of 0 asks for
// a fresh choice; any other value is kept, and adjusted only when the window was resized.
void QVMCPaperView::upDateScale() {
    if (_image.isNull()) return;
    const QSizeF D = paperViewDisplayRect().size();
    // On the first call the previous size is taken as the current one, which makes the resize
    // ratio 1.
    if (_scrollViewSize.isEmpty()) _scrollViewSize = D;
    const FourPoints& p = _cropPoints;
    const double xs[4] = {p.upperLeftX, p.bottomLeftX, p.bottomRightX, p.upperRightX};
    const double ys[4] = {p.upperLeftY, p.bottomLeftY, p.bottomRightY, p.upperRightY};
    QSizeF M(*std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4),
             *std::max_element(ys, ys + 4) - *std::min_element(ys, ys + 4));
    // Corners that enclose nothing would cause a division by zero below, so the whole image stands
    // in for them.
    if (M.width() <= 0 || M.height() <= 0) M = QSizeF(_image.size());
    const QSizeF S = _scrollViewSize;
    // Compares how large the crop's box fits now with how large it fitted at the last recorded
    // display size.
    _fResizeRatio = float(std::min(D.width() / M.width(), D.height() / M.height()) /
                          std::min(S.width() / M.width(), S.height() / M.height()));
    const double W = _image.width(), H = _image.height();
    const float A = float(std::min(D.width() / W, D.height() / H));
    // The detailed scale runs from the whole-image fit A to five times that, in eight equal steps.
    const float B = 5 * A;
    if (_fDetailedScale == 0) {
        const float Z = std::clamp(float(std::min(D.width() / M.width(), D.height() / M.height())), A, B);
        const float step = (B - A) * 0.125f;
        // Rounds down to a zoom level, so the crop still fits the view. With A 0.25 the top is
        // 1.25 and a step 0.125; a wanted scale of 0.6 gives 0.35 / 0.125 = 2.8, hence level 2 and
        // scale 0.5.
        const int level = step > 0 ? std::clamp(int(std::floor((Z - A) / step)), 0, 8) : 0;
        if (_mainWindowController) _mainWindowController->set_iZoomRate(level);
        _fDetailedScale = A + step * float(level);
    } else if (_bWindowDidResize) {
        _fDetailedScale = std::clamp(_fDetailedScale * _fResizeRatio, A, B);
    }
    _scrollViewSize = D;
}

void QVMCPaperView::updateCropScale() {
    for (QVMCCropArea& a : _arrMoveRect) {
        a.setPathWithScale(_fScale);
        a._bOpenDetailed = _bOpenDetailed;
    }
}

// ---- areas ----

void QVMCPaperView::addMoveRectFromPoints(const FourPoints& p, bool update, int32_t status) {
    // Builds an area from image corners, or from the whole image when a corner is unset. With
    // update set it reshapes the current area in place and does nothing if there is none;
    // otherwise it appends a new one.
    QPointF centre;
    double w = 0, h = 0, angle = 0;
    const double H = _image.height();
    if (hasUnset(p)) {
        centre = QPointF(width() / 2.0, height() / 2.0);
        w = _image.width() * _fScale, h = H * _fScale;
    } else {
        // Flips y so that the corners share the view's direction; they remain in image pixels
        // until scaled below.
        const QPointF ul(p.upperLeftX, H - p.upperLeftY), bl(p.bottomLeftX, H - p.bottomLeftY),
            ur(p.upperRightX, H - p.upperRightY);
        // The centre is the middle of the diagonal from bottom left to upper right, which holds
        // for a rotated rectangle too. With image height 1000 and corners UL (100, 100), UR (300,
        // 100) and BL (100, 400), the centre is (200, 750) and the size 200 x 300 before scaling.
        centre = mid(bl, ur) * _fScale + _offsetOriginPoint;
        w = _fScale * dist(ul, ur), h = _fScale * dist(ul, bl);
        // The slope of the upper edge in the y-up frame: positive when the upper right corner lies
        // higher than the upper left one.
        angle = -std::atan2(ul.y() - ur.y(), ur.x() - ul.x());
    }
    if (update) {
        if (QVMCCropArea* a = currentArea()) {
            a->setCropAreaWithCenterPoint(centre, float(w), float(h), float(angle));
            a->_nCropStatus = status;
            a->_anglePoint = anglePointOf(*a);
        }
        return;
    }
    QVMCCropArea a(centre, float(w), float(h), _fScale, false, _offsetOriginPoint, float(angle),
                   _bOpenDetailed, status, _mainWindowController.data());
    a._anglePoint = anglePointOf(a);
    _arrMoveRect.push_back(a);
}

void QVMCPaperView::clearArrayCropArea() {
    _arrMoveRect.clear();
}

// Swaps two areas in the view's list alone; the plist records and the current index stay as they
// are. Indexes out of range are ignored.
void QVMCPaperView::exchangeCropIndex(int32_t a, int32_t b) {
    if (a < 0 || b < 0 || a >= int32_t(_arrMoveRect.size()) || b >= int32_t(_arrMoveRect.size())) return;
    std::swap(_arrMoveRect[size_t(a)], _arrMoveRect[size_t(b)]);
}

// Makes one area current and clears the selected flag of the others. An index that matches no
// area, such as -1, leaves nothing selected.
void QVMCPaperView::resetCropAreaInPaperView(int32_t index) {
    if (_plistHandler) _plistHandler->_nCurrentCropIndex = index;
    for (size_t i = 0; i < _arrMoveRect.size(); ++i)
        _arrMoveRect[i]._bSelected = int32_t(i) == index;
    if (!_bOpenDetailed) update();
}

void QVMCPaperView::resetCropAreaInAll(int32_t index) {
    resetCropAreaInPaperView(index);
    if (_mainWindowController) _mainWindowController->setcurrentCropIndex(index);
}

void QVMCPaperView::setCropAreasSelectEnable(bool enable) {
    for (QVMCCropArea& a : _arrMoveRect)
        a._bSelectEnable = enable;
}

// True while the current area has a change that has not been cut yet. Delete, Escape and the arrow
// keys act differently in that state.
bool QVMCPaperView::checkNowCropIsUpdating() const {
    if (!_plistHandler) return false;
    const int32_t i = _plistHandler->_nCurrentCropIndex;
    return i >= 0 && i < int32_t(_arrMoveRect.size()) && _arrMoveRect[size_t(i)]._isUpdating;
}

void QVMCPaperView::setMouseActiveIndex(int index) {
    _nMouseArea = index;
    if (QVMCCropArea* a = currentArea()) {
        a->_nActiveBoundIndex = index;
        setCursor(cursorFor(index, a->_floatAngle));
    }
}

// Draws the cursor for a hit code: a turned double arrow for handles 0 to 7, a ring for the knob,
// a four-way arrow for 9 and 10, and the plain arrow for anything else.
QCursor QVMCPaperView::cursorFor(int mouseArea, double angle) {
    if (mouseArea < 0 || mouseArea > 10) return QCursor(Qt::ArrowCursor);
    static const QPolygonF resize({{-7, 1},
                                   {-1, 1},
                                   {-1, 4.5},
                                   {-3.5, 4.5},
                                   {0, 8},
                                   {3.5, 4.5},
                                   {1, 4.5},
                                   {1, 1},
                                   {7, 1},
                                   {7, -1},
                                   {1, -1},
                                   {1, -4.5},
                                   {3.5, -4.5},
                                   {0, -8},
                                   {-3.5, -4.5},
                                   {-1, -4.5},
                                   {-1, -1},
                                   {-7, -1}});
    static const QPolygonF move({{-4.5, 1},  {-1, 1},  {-1, 4.5},  {-3.5, 4.5},  {0, 8},  {3.5, 4.5},
                                 {1, 4.5},   {1, 1},   {4.5, 1},   {4.5, 3.5},   {8, 0},  {4.5, -3.5},
                                 {4.5, -1},  {1, -1},  {1, -4.5},  {3.5, -4.5},  {0, -8}, {-3.5, -4.5},
                                 {-1, -4.5}, {-1, -1}, {-4.5, -1}, {-4.5, -3.5}, {-8, 0}, {-4.5, 3.5}});
    QPainterPath path;
    int side = 25;
    QPointF centre(10, 10), hot(10, 14);
    if (mouseArea == 8) {
        side = 30, centre = hot = QPointF(15, 15);
        // A three-quarter ring with an arrow head at the top (drawn y up, like the areas).
        path.arcMoveTo(QRectF(-6, -6, 12, 12), 0);
        path.arcTo(QRectF(-6, -6, 12, 12), 0, -270);
        path.lineTo(0, 4);
        path.lineTo(5, 7.5);
        path.lineTo(0, 11);
        path.lineTo(0, 9);
        path.arcTo(QRectF(-9, -9, 18, 18), 90, 270);
        path.closeSubpath();
    } else {
        path.addPolygon(mouseArea >= 9 ? move : resize);
        path.closeSubpath();
    }
    const double turn = mouseArea <= 7 ? cursorAngleFor(mouseArea, angle) : 0;
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(centre);
    // The flip comes before the rotation so that a positive angle turns counterclockwise on
    // screen, the same way as the areas in the y-up frame.
    p.scale(1, -1);
    p.rotate(turn * 180 / M_PI);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::black);
    p.drawPath(path);
    p.end();
    return QCursor(picture, int(hot.x()), int(hot.y()));
}

// The resize arrow is drawn vertical, so edge middles 4 and 6 need just the area's angle and 5 and
// 7 a quarter turn more. Corners 0 and 2 lie on one diagonal and 1 and 3 on the other, hence the
// opposite eighth turns.
double QVMCPaperView::cursorAngleFor(int mouseArea, double angle) {
    switch (mouseArea) {
    case 0:
    case 2:
        return angle - M_PI / 4;
    case 1:
    case 3:
        return angle + M_PI / 4;
    case 4:
    case 6:
        return angle;
    case 5:
    case 7:
        return angle + M_PI / 2;
    default:
        return 0;
    }
}

// ---- commit, delete, cancel, rotate ----

void QVMCPaperView::doImageCrop(QPointF point, bool check, bool undo) {
    // Commits the current area: raises the mask, saves its corners to the plist, has the
    // controller cut it, saves the final status and lowers the mask. With check set, a point on
    // the area or its handles leaves the edit open. Unless undo is set, an area without a pending
    // change is left alone, so callers that want a cut set _isUpdating first.
    if (_arrMoveRect.empty() || !_plistHandler || !_mainWindowController) return;
    const int32_t index = _plistHandler->_nCurrentCropIndex;
    QVMCCropArea* a = currentArea();
    if (!a) return;
    if (check && (checkMouseIsInWhichRect(*a, point) != -1 || a->isPointInMoveRect(point))) return;
    if (!undo && !a->_isUpdating) return;
    QPointer<QVMCMainWindowController> controller = _mainWindowController;
    controller->setMaskView(true);
    // Cleared before the cut, so a later call finds nothing to commit. With undo set the caller
    // manages the flag itself.
    if (!undo) a->_isUpdating = false;
    const FourPoints points = fourPointsOf(*a);
    // A pending area becomes a real one at its first commit, and the up and down buttons are
    // switched on again.
    if (a->_nCropStatus == kCropAdded || a->_nCropStatus == kCropPending) {
        if (!undo) a->_nCropStatus = kCropAdded;
        controller->updateUpDownBtnStatus(true);
        _plistHandler->saveActionCropInfo(points, kCropAdded, false);
        controller->loadThumbView();
        controller->setcurrentCropIndex(index);
    } else {
        _plistHandler->saveActionCropInfo(points, 0, false);
    }
    _plistHandler->updateUsedCropCount();
    const int32_t result = controller->doImageCropByPlist(_plistHandler, index);
    if (result != 0) {
        // The cover stays: no further input reaches a half-edited sheet.
        postBundleReturn(result, _nModified);
        return;
    }
    // Looked up again because the calls above may have changed the list or the current index; the
    // earlier pointer is not used past this point.
    a = currentArea();
    if (!a) return;
    _plistHandler->saveActionCropInfo(points, a->_nCropStatus, false);
    controller->loadThumbView();
    controller->setcurrentCropIndex(index);
    controller->setMaskView(false);
    updateAddDelBtnStatus();
}

// Gives Delete its meaning by state. An uncommitted change is cancelled rather than the area
// deleted, detailed mode deletes nothing, and the last used area stays. Otherwise a sheet asks
// first.
void QVMCPaperView::deleteMoveRect() {
    if (_arrMoveRect.empty() || !_plistHandler) return;
    if (checkNowCropIsUpdating()) {
        cancelAction();
        updateAddDelBtnStatus();
        return;
    }
    if (_bOpenDetailed) return;
    _plistHandler->updateUsedCropCount();
    if (_plistHandler->_nUsedCropCount == 1) return;
    appkit::Alert alert;
    alert.key = QStringLiteral("DELETE_INFORMATION");
    alert.message = mcText("DELETE_INFORMATION");
    alert.buttons = {mcText("YES_BUTTON"), mcText("NO_BUTTON")};
    alert.defaultButton = 0;
    alert.escapeButton = 1;
    // The answer can arrive after the view is gone, so the callback holds a guarded pointer that
    // becomes null with it.
    QPointer<QVMCPaperView> self(this);
    appkit::AlertPresenter::current().showSheet(window(), alert, [self](int button) {
        if (self) self->didEndDeleteSheet(button == 0 ? 1 : 0, true);
    });
}

// Marks the current area deleted but keeps its entry, so that the other areas' indexes still match
// their plist records. withUndo is false when a pending area is abandoned, which leaves no history
// entry of its own.
void QVMCPaperView::didEndDeleteSheet(int returnCode, bool withUndo) {
    if (returnCode != 1 || !_plistHandler) return;
    const int32_t index = _plistHandler->_nCurrentCropIndex;
    if (index < 0 || index >= int32_t(_arrMoveRect.size())) return;
    // The snapshot must be taken before the status changes, or undo would bring back the area
    // already deleted.
    if (withUndo) addUnDoReDoData(true, false, nullptr, false);
    QVMCCropArea& a = _arrMoveRect[size_t(index)];
    a._nCropStatus = kCropDeleted;
    a._bSelected = false;
    a._isUpdating = false;
    _plistHandler->updateCurCropStatus(kCropDeleted, index);
    _plistHandler->updateUsedCropCount();
    unsetCursor();
    int32_t next = -1;
    // After a normal delete the previous area is selected, or the next one if there is none before
    // it.
    if (withUndo) {
        next = _plistHandler->selectNextCrop(kSelectPrevious);
        if (next < 0) next = _plistHandler->selectNextCrop(kSelectNext);
    } else {
        // When a new area is abandoned, the selection goes back to the area that was current
        // before it. If that one is deleted or pending itself, the plist handler picks another.
        next = _nSelBeforeAdd;
        if (_plistHandler->getCropStatusAtIndex(next) == kCropDeleted ||
            _plistHandler->getCropStatusAtIndex(next) == kCropPending)
            next = _plistHandler->filterCropIndex(0, true);
    }
    if (next >= 0) {
        resetCropAreaInPaperView(next);
        if (_mainWindowController) _mainWindowController->setcurrentCropIndex(next);
    }
    updateAddDelBtnStatus();
    if (_bOpenDetailed) {
        // Zero makes upDateScale choose a fresh zoom for the area now selected.
        _fDetailedScale = 0;
        if (_mainWindowController) _mainWindowController->showDetailedView();
    } else {
        update();
    }
    if (_mainWindowController) {
        _mainWindowController->updateUndoBtn(unDoArrCount());
        _mainWindowController->loadThumbView();
    }
}

// Drops an uncommitted change. A pending area is removed altogether; another one gets back the
// corners that dragTo stored when the edit began. Nothing happens while the mask is up.
void QVMCPaperView::cancelAction() {
    if (maskShown() || !_plistHandler) return;
    QVMCCropArea* a = currentArea();
    if (!a) return;
    if (a->_nCropStatus == kCropPending) {
        didEndDeleteSheet(1, false);
        _bAdding = _bDragging = _bMouseDown = _bNewArea = false;
        return;
    }
    const int32_t index = _plistHandler->_nCurrentCropIndex;
    const QVariantMap item = _plistHandler->getCropInfo().value(index).toMap();
    if (_editStartPoints) {
        const int32_t status = _plistHandler->getCropStatusAtIndex(index);
        addMoveRectFromPoints(*_editStartPoints, true, status < 0 ? 0 : status);
        // A preview path that differs from the stored one shows that a cut was made since the edit
        // began, so restoring the outline alone would leave the record and preview behind.
        if (item.value(QStringLiteral("Preview Image Path")).toString() != _editStartPreview) {
            // The area was cut again meanwhile: its plist record goes back to the old corners too.
            a = currentArea();
            if (a) a->_isUpdating = true;
            // undo is set so that the area's status is not altered by the commit; _isUpdating is
            // then cleared below.
            doImageCrop(QPointF(0, 0), false, true);
        }
    }
    _editStartPoints.reset();
    _editStartPreview.clear();
    if ((a = currentArea())) a->_isUpdating = false;
    update();
    updateAddDelBtnStatus();
}

// Turns the current area about its centre and commits at once. With changeSize, width and height
// are swapped: 300 x 200 turned a quarter becomes 200 x 300 at the new angle, which covers the
// same part of the page with a different edge as its top.
void QVMCPaperView::rotateCurrentCropArea(float radians, bool changeSize) {
    QVMCCropArea* a = currentArea();
    if (_arrMoveRect.empty() || !a) return;
    addUnDoReDoData(true, false, nullptr, false);
    a = currentArea();
    const QSizeF size = a->_moveRect.normalized().size();
    const QSizeF turned = changeSize ? size.transposed() : size;
    a->setCropAreaWithCenterPoint(a->_centerPoint, float(turned.width()), float(turned.height()),
                                  a->_floatAngle + radians);
    a->_anglePoint = anglePointOf(*a);
    a->setCropStatus(kCropEdited);
    update();
    // doImageCrop returns early for an area without this flag.
    a->_isUpdating = true;
    doImageCrop(QPointF(0, 0), false, false);
    if (_mainWindowController) {
        _mainWindowController->loadThumbView();
        _mainWindowController->updateUndoBtn(unDoArrCount());
    }
}

// In detailed mode the buttons work only to cancel an uncommitted change. With all areas shown
// they also work when more than one area is left, matching the checks in deleteMoveRect.
void QVMCPaperView::updateAddDelBtnStatus() {
    bool enabled = false;
    if (_bOpenDetailed) {
        enabled = checkNowCropIsUpdating();
    } else {
        int notDeleted = 0;
        for (const QVMCCropArea& a : _arrMoveRect)
            notDeleted += a._nCropStatus != kCropDeleted ? 1 : 0;
        enabled = notDeleted > 1 || checkNowCropIsUpdating();
    }
    for (QAbstractButton* b : _deleteButtons)
        if (b) b->setEnabled(enabled);
}

// ---- the mouse ----

void QVMCPaperView::applyDrag(QVMCCropArea& a, QPointF p, int handle) {
    // Applies one drag step and then corrects it. A move (9) is pushed back inside the image and a
    // resize (0 to 7) is cut at its border, while a rotation (8) gets no correction.
    a.updatePathByDragPoint(p, handle);
    a.setCropStatus(kCropEdited);
    if (handle == 9) doCorrectCrop(a, p);
    if (handle >= 0 && handle <= 7) mousePoint(a, p, handle);
}

// Keeps a moved area inside the image by measuring how far its bounding box sticks out and
// repeating the move with the pointer set back by that amount. With the image's right edge at 800
// and the box reaching 820, dx is 20 and the area ends flush.
void QVMCPaperView::doCorrectCrop(QVMCCropArea& a, QPointF p) {
    const std::array<QPointF, 4> corners{a.getBottomLeftPoint(), a.getBottomRightPoint(),
                                         a.getUpperRightPoint(), a.getUpperLeftPoint()};
    const QRectF B = QVMCCropArea::getMaxRectByBound(corners, false, {}, false);
    const QRectF& I = _imageRect;
    double dx = 0, dy = 0;
    if (B.right() > I.right()) {
        dx = B.right() - I.right();
    } else if (B.left() < I.left()) {
        dx = B.left() - I.left();
        // A box wider than the image can't satisfy both sides; the right edges are then aligned.
        if (B.right() - dx > I.right()) dx = B.right() - I.right();
    }
    if (B.bottom() > I.bottom()) { // y up: the rectangle's bottom() is its top edge
        dy = B.bottom() - I.bottom();
        if (B.top() - dy < I.top()) dy = B.top() - I.top();
    } else if (B.top() < I.top()) {
        dy = B.top() - I.top();
    }
    if (dx != 0 || dy != 0) a.updatePathByDragPoint(QPointF(p.x() - dx, p.y() - dy), 9);
}

// Corrects a resize whose handle h ended up outside the image. It draws a line from a reference
// handle r through h and repeats the drag at the point where that line meets the border, which
// keeps the handle on its line.
void QVMCPaperView::mousePoint(QVMCCropArea& a, QPointF p, int h) {
    const std::array<QPointF, 8>& b = a.boundPoints();
    int r = -1;
    if (h >= 4) {
        // For an edge middle the reference is the opposite edge's middle.
        r = h == 4 ? 6 : h == 6 ? 4 : h == 5 ? 7 : 5;
    } else {
        // A corner needs this only when a side is at or below the minimum, given here in view
        // units. If the width is that small, the reference is the corner at the other end of the
        // height, and the other way round.
        const QSizeF size = a.getAreaSize(p, h);
        const double m = getMinLength() * _fScale;
        if (size.width() <= m)
            r = h == 0 ? 3 : h == 3 ? 0 : h == 1 ? 2 : 1;
        else if (size.height() <= m)
            r = h == 0 ? 1 : h == 1 ? 0 : h == 2 ? 3 : 2;
        else
            return;
    }
    // Copies, not references: updatePathByDragPoint may move the bound points that b refers to.
    const QPointF hp = b[size_t(h)], rp = b[size_t(r)];
    // The slope is set to 0 for a vertical line, which would divide by zero; the branches below
    // then keep the reference's x.
    const double k = hp.x() == rp.x() ? 0 : (hp.y() - rp.y()) / (hp.x() - rp.x());
    QPointF q = p;
    const QRectF& I = _imageRect;
    bool outside = false;
    if (hp.y() > I.bottom()) {
        // Solves the line for x at the border. With the reference at (100, 100), the handle at
        // (300, 500) and the border at y 400, the slope is 2 and the point is (250, 400).
        q = QPointF(k == 0 ? rp.x() : rp.x() + (I.bottom() - rp.y()) / k, I.bottom());
        outside = true;
    } else if (hp.y() < I.top()) {
        q = QPointF(k == 0 ? rp.x() : rp.x() + (I.top() - rp.y()) / k, I.top());
        outside = true;
    }
    if (hp.x() > I.right()) {
        q = QPointF(I.right(), rp.y() + (I.right() - rp.x()) * k);
        outside = true;
    } else if (hp.x() < I.left()) {
        q = QPointF(I.left(), rp.y() + (I.left() - rp.x()) * k);
        outside = true;
    }
    if (outside) a.updatePathByDragPoint(q, h);
}

// Decides what a press starts and leaves the result in _nMouseArea for dragTo: a handle, 8 for the
// knob, 9 for moving, or -1 for nothing hit. An odd click count acts as a single press and an even
// one as a double click. A press away from the current area also commits its open edit.
void QVMCPaperView::pressAt(QPointF p, int clickCount, bool control) {
    _nMouseArea = -1;
    if (control) {
        rightClickAt(p, clickCount);
        return;
    }
    if (maskShown() || !_plistHandler) return;
    QVMCCropArea* a = currentArea();
    _nMouseArea = a ? checkMouseIsInWhichRect(*a, p) : -1;
    // Presses in the margin count only when they land on a handle, as handles may stick out over
    // the image's edge.
    if (!paperViewDisplayRect().contains(p) && _nMouseArea == -1) return;
    _bMouseDown = true;
    _mouseDownPoint = p;
    if (_bOpenDetailed) {
        if (clickCount % 2 == 1) {
            if (_bUseHandTool) {
                _bInDrag = true;
                return;
            }
            doImageCrop(p, true, false);
            a = currentArea();
            if (!a) return;
            _nMouseArea = checkMouseIsInWhichRect(*a, p);
            if (_nMouseArea != -1) {
                _bInDrag = true;
            } else if (a->isPointInMoveRect(p)) {
                _bInDrag = true;
                if (_mainWindowController)
                    _mainWindowController->setcurrentCropIndex(_plistHandler->_nCurrentCropIndex);
                a->setDragOffsetXY(p);
                _nMouseArea = 9;
            }
        } else {
            // A double click in detailed mode commits wherever it lands and goes back to all
            // areas.
            doImageCrop(p, false, false);
            if (_mainWindowController) _mainWindowController->allCropBtnClick();
        }
        return;
    }
    doImageCrop(p, true, false);
    a = currentArea();
    if (_nMouseArea != -1) return;
    if (a && a->_nCropStatus != kCropDeleted && a->isPointInMoveRect(p)) {
        if (clickCount % 2 == 1) {
            if (a->_nCropStatus != kCropPending && _mainWindowController)
                _mainWindowController->setcurrentCropIndex(_plistHandler->_nCurrentCropIndex);
            // Remembers where in the area the press fell, so that the area doesn't jump to the
            // pointer when the move begins.
            a->setDragOffsetXY(p);
            _nMouseArea = 9;
        } else if (a->_nCropStatus != kCropPending) {
            doImageCrop(p, false, false);
            if (_mainWindowController) _mainWindowController->detailedBtnClick();
        }
        return;
    }
    if (clickCount < 1) return;
    // Walks from the last area to the first, so where areas overlap the one added later is hit.
    // The rotation knob is not tested, because it is drawn just for the selected area.
    for (int i = int(_arrMoveRect.size()) - 1; i >= 0; --i) {
        QVMCCropArea& other = _arrMoveRect[size_t(i)];
        if (other._nCropStatus == kCropDeleted) continue;
        int hit = -1;
        for (int h = 0; h < 8 && hit < 0; ++h)
            if (other.makeMouseDetectRectAtIndex(h).contains(p)) hit = h;
        if (hit < 0 && other.isPointInMoveRect(p)) {
            hit = 9;
            other.setDragOffsetXY(p);
            other._nActiveBoundIndex = 9;
        }
        if (hit < 0) continue;
        _nMouseArea = hit;
        resetCropAreaInAll(i);
        update();
        return;
    }
    // Nothing was hit, so a drag from here draws a new area. Selection is switched off until
    // releaseAt switches it on again.
    if (_mainWindowController) _mainWindowController->setThumbSelectEnable(false);
    setCropAreasSelectEnable(false);
}

// Handles one drag step: takes one history snapshot per drag, starts a new area if the press hit
// nothing, remembers the state before the edit, and reshapes the area.
void QVMCPaperView::dragTo(QPointF p) {
    if (!_bMouseDown || !_plistHandler) return;
    if (_bOpenDetailed) {
        if (!_bInDrag) return;
        if (!_bDragging && !_bUseHandTool) addUnDoReDoData(true, false, nullptr, true);
        _bDragging = true;
        if (_bUseHandTool) {
            // The hand tool scrolls by the distance from the press and changes no area.
            if (_mainWindowController) _mainWindowController->updateScrollWheelLocation(_mouseDownPoint - p);
            return;
        }
    } else {
        // addNewAreaByDrag takes its own snapshot and sets _bDragging, so the next line does not
        // add a second one for the same drag.
        if (_nMouseArea == -1 && !addNewAreaByDrag(p)) return;
        if (!_bDragging) addUnDoReDoData(true, false, nullptr, true);
        _bDragging = true;
    }
    QVMCCropArea* a = currentArea();
    if (!a) return;
    if (_bOpenDetailed) a->_nActiveBoundIndex = _nMouseArea;
    // The first change since the last commit. The start corners come from the plist record, the
    // last saved state, and stay unchanged through later drags until cancelAction uses them.
    if (!a->_isUpdating) {
        const int32_t index = _plistHandler->_nCurrentCropIndex;
        const QVariantMap item = _plistHandler->getCropInfo().value(index).toMap();
        _editStartPreview = item.value(QStringLiteral("Preview Image Path")).toString();
        FourPoints start;
        QVMCMainWindowController::getPointFromDict(item.value(QStringLiteral("Rect")).toMap(), &start);
        _editStartPoints = start;
        a->_isUpdating = true;
    }
    // The pointer is held inside the image, so a drag that leaves the view keeps working at the
    // border.
    const QPointF q = clampToImage(p);
    applyDrag(*a, q, _nMouseArea);
    if (!_bNewArea)
        restAtCentre(*a);
    else
        a->_anglePoint = anglePointOf(*a);
    update();
}

// Ends a drag. An ordinary edit stays uncommitted until a press elsewhere, while a pending area
// goes on to finishNewArea. Without a press before it, this commits an open edit if p lies off the
// area.
void QVMCPaperView::releaseAt(QPointF p) {
    if (!_bMouseDown) doImageCrop(p, true, false);
    _bMouseDown = false;
    setCropAreasSelectEnable(true);
    if (_mainWindowController) _mainWindowController->setThumbSelectEnable(true);
    QVMCCropArea* a = currentArea();
    if (a && !rect().contains(toWidget(p).toPoint())) a->_nActiveBoundIndex = -1;
    if (_bOpenDetailed) {
        _bInDrag = false;
        if (_bDragging) {
            _bDragging = false;
            if (_mainWindowController) {
                _mainWindowController->updateUndoBtn(unDoArrCount());
                _mainWindowController->setSlider(getCropFourPoint());
            }
            updateAddDelBtnStatus();
            update();
        }
        return;
    }
    if (_nMouseArea != -1 && _bDragging) {
        if (a && a->_nCropStatus == kCropPending) finishNewArea();
        if (_mainWindowController) _mainWindowController->updateUndoBtn(unDoArrCount());
        updateAddDelBtnStatus();
        _bDragging = false;
        // Looked up again because finishNewArea can undo the new area, which replaces the whole
        // list.
        if ((a = currentArea())) restAtCentre(*a);
        update();
    }
}

// Builds the context menu. During an edit on the current area, or while a new one is drawn, it
// offers nothing but cancel. Away from the current area an open edit is dropped and, with all
// areas shown, another area under the pointer is selected before its menu opens.
void QVMCPaperView::rightClickAt(QPointF p, int clickCount) {
    _lastMenu.clear();
    if (maskShown() || !appkit::SheetRegistry::shared().sheets(window()).isEmpty() || !_plistHandler) return;
    QVMCCropArea* a = currentArea();
    const bool onCurrent = a && (checkMouseIsInWhichRect(*a, p) != -1 || a->isPointInMoveRect(p));
    if (a && ((a->_nCropStatus == kCropPending && _bDragging) || (a->_isUpdating && onCurrent))) {
        popUpMenu(p, {mcText("CANCEL_CANCELMENU")}, {[this] { cancelAction(); }});
        // The menu may have interrupted a drag, so it is ended here as if the button had been
        // released.
        releaseAt(p);
        return;
    }
    QStringList titles;
    QList<std::function<void()>> actions;
    // The menu actions hold a guarded pointer, so an action does nothing once the controller is
    // gone.
    QPointer<QVMCMainWindowController> c = _mainWindowController;
    if (_bOpenDetailed) {
        titles << mcText("ALLCROP_RIGHTMENU");
        actions << [c] {
            if (c) c->allCropBtnClick();
        };
    } else {
        titles << mcText("DETAILED_RIGHTMENU");
        actions << [c] {
            if (c) c->detailedBtnClick();
        };
    }
    titles << mcText("HALFLFTROTATE_RIGHTMENU") << mcText("HALFRIGHTROTATE_RIGHTMENU");
    actions << [c] {
        if (c) c->halfLeftBtnClick();
    } << [c] {
        if (c) c->halfRightBtnClick();
    };
    if (unDoArrCount() > 0) {
        titles << mcText("UODO_RIGHTMENU");
        actions << [c] {
            if (c) c->unDo();
        };
    }
    if (!onCurrent) {
        if (_bOpenDetailed) {
            if (a && a->_isUpdating && !_bUseHandTool) cancelAction();
            return;
        }
        if (a && a->_isUpdating) cancelAction();
        if (clickCount < 1) return;
        for (int i = 0; i < int(_arrMoveRect.size()); ++i) {
            const QVMCCropArea& other = _arrMoveRect[size_t(i)];
            if (i == _plistHandler->_nCurrentCropIndex || other._nCropStatus == kCropDeleted) continue;
            if (!other.isPointInMoveRect(p)) continue;
            resetCropAreaInAll(i);
            popUpMenu(p, titles, actions);
            return;
        }
        return;
    }
    popUpMenu(p, titles, actions);
}

// The titles are recorded even if no menu is shown, so the choice of entries can be read without a
// visible window. exec blocks until the menu closes, which keeps the local menu alive for its
// actions.
void QVMCPaperView::popUpMenu(QPointF viewPoint, const QStringList& titles,
                              const QList<std::function<void()>>& actions) {
    _lastMenu = titles;
    if (!isVisible() || qv::testswitches::testSwitch(qv::testswitches::kMultiCropNoMenus).has_value()) return;
    QMenu menu(this);
    for (int i = 0; i < titles.size(); ++i) {
        const std::function<void()> action = actions.value(i);
        menu.addAction(titles.at(i), this, [action] {
            if (action) action();
        });
    }
    menu.exec(mapToGlobal(toWidget(viewPoint).toPoint()));
}

void QVMCPaperView::mousePressEvent(QMouseEvent* event) {
    const QPointF p = toView(event->position());
    if (event->button() == Qt::RightButton) {
        rightClickAt(p, 1);
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    pressAt(p, 1, event->modifiers() & Qt::ControlModifier);
}

void QVMCPaperView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressAt(toView(event->position()), 2);
}

void QVMCPaperView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = toView(event->position());
    if (event->buttons() & Qt::LeftButton) {
        dragTo(p);
        return;
    }
    // Hover: the cursor of what lies under the mouse.
    if (maskShown() || _arrMoveRect.empty()) return;
    QVMCCropArea* a = currentArea();
    if (!a || _bNewArea) return;
    int hit = checkMouseIsInWhichRect(*a, p);
    if (hit == -1 && a->isPointInMoveRect(p)) hit = 9;
    if (_bOpenDetailed && _bUseHandTool) hit = 9;
    a->_nActiveBoundIndex = hit;
    setCursor(cursorFor(hit, _plistHandler && _plistHandler->_nCurrentCropIndex >= 0 ? a->_floatAngle : 0));
    update();
}

void QVMCPaperView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    releaseAt(toView(event->position()));
}

void QVMCPaperView::contextMenuEvent(QContextMenuEvent* event) {
    // The menu already opened on the press; accepting the event keeps it from passing to the
    // parent widget.
    event->accept();
}

void QVMCPaperView::wheelEvent(QWheelEvent* event) {
    if (_bOpenDetailed) {
        QWidget::wheelEvent(event);
        return;
    }
    // The all-areas mode: the wheel scrolls the thumbnail strip.
    event->accept();
    if (_mainWindowController) _mainWindowController->scrollThumbView(event->angleDelta().y());
}

void QVMCPaperView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) update();
}

void QVMCPaperView::keyPressEvent(QKeyEvent* event) {
    // Comes before the busy check, so Escape can cancel an edit while the mouse button is still
    // down.
    if (event->key() == Qt::Key_Escape && checkNowCropIsUpdating()) {
        cancelAction();
        return;
    }
    if (_bMouseDown || isSnapping() || maskShown() || !_plistHandler) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    const bool arrow =
        key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    // Up and Left go to the previous area, Down and Right to the next. Past the end, or during an
    // edit, the key is swallowed below.
    if (!_bOpenDetailed && arrow && !checkNowCropIsUpdating()) {
        const int32_t found = _plistHandler->selectNextCrop(
            key == Qt::Key_Up || key == Qt::Key_Left ? kSelectPrevious : kSelectNext);
        if (found >= 0) {
            resetCropAreaInAll(found);
            return;
        }
    }
    if (!_bOpenDetailed && arrow) {
        // Not to the scroll view: its scroller would turn the sheet.
        event->accept();
        return;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        if (_plistHandler->_nCurrentCropIndex < 0) return;
        if (_bOpenDetailed && !checkNowCropIsUpdating()) return;
        deleteMoveRect();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QVMCPaperView::keyReleaseEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool arrow =
        key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    if (!_bOpenDetailed && arrow && !checkNowCropIsUpdating() && _plistHandler && _mainWindowController)
        _mainWindowController->setcurrentCropIndex(_plistHandler->_nCurrentCropIndex);
    QWidget::keyReleaseEvent(event);
}

// ---- adding and snapping ----

bool QVMCPaperView::addNewAreaByDrag(QPointF p) {
    // Starts a new area once a drag that began on the image has moved in both directions; before
    // that the width or height would be zero. Returns false if no area was started, and dragTo
    // then does nothing.
    if (_bAdding || !_imageRect.contains(_mouseDownPoint)) return false;
    if (float(p.x()) == float(_mouseDownPoint.x()) || float(p.y()) == float(_mouseDownPoint.y()))
        return false;
    _plistHandler->updateUsedCropCount();
    if (_plistHandler->_nUsedCropCount >= kMaxCrops) {
        appkit::Alert alert;
        alert.key = QStringLiteral("MAX_CROP_NUM");
        alert.message = mcText("MAX_CROP_NUM");
        alert.buttons = {mcText("ERR_MSG_BUTTON")};
        // Ends the drag, or further mouse moves would open the same alert again.
        _bMouseDown = false;
        appkit::AlertPresenter::current().showSheet(window(), alert, [](int) {});
        return false;
    }
    _bDragging = _bAdding = _bNewArea = true;
    _nSelBeforeAdd = _plistHandler->_nCurrentCropIndex;
    // Taken before the area is appended, so undoing it returns to a list without the new area.
    addUnDoReDoData(true, false, nullptr, true);
    _toolTip.clear();
    const int handle = addMoveRectFromMouseDrag(clampToImage(p));
    _nMouseArea = handle;
    const int32_t index = int32_t(_arrMoveRect.size()) - 1;
    resetCropAreaInPaperView(index);
    _plistHandler->setPlistConfig(index, QStringLiteral("Selected Crop Image Index"));
    _arrMoveRect.back()._nActiveBoundIndex = handle;
    setCursor(cursorFor(handle, 0));
    _nAnimationIndex = index;
    return true;
}

// Appends a pending area spanned by the press point and p, and returns the corner under the
// pointer, which the drag goes on pulling. Press (100, 300) and pointer (60, 350) give centre (80,
// 325), size 40 x 50 and handle 3, the upper left.
int QVMCPaperView::addMoveRectFromMouseDrag(QPointF p) {
    const QPointF m = _mouseDownPoint;
    QVMCCropArea a(mid(m, p), float(std::abs(p.x() - m.x())), float(std::abs(p.y() - m.y())), _fScale, true,
                   _offsetOriginPoint, 0, _bOpenDetailed, kCropPending, _mainWindowController.data());
    a._anglePoint = anglePointOf(a);
    _arrMoveRect.push_back(a);
    _plistHandler->saveActionCropInfo(fourPointsOf(a), kCropPending, true);
    const bool left = p.x()<m.x(), above = p.y()> m.y();
    if (left && above) return 3;
    if (left) return 0;
    if (above) return 2;
    if (p.x() > m.x() && p.y() < m.y()) return 1;
    return 0;
}

// Called when the drawing of a new area ends. Too small an area is undone; otherwise the mask goes
// up and the snap is tried, ending in didAnimationEnd at once or after the timer.
void QVMCPaperView::finishNewArea() {
    // Must still be set when the undo below runs: setUnDoDataToDisplay then restores the old list
    // without cutting an area again.
    _bAdding = true;
    _nAnimationIndex = _plistHandler->_nCurrentCropIndex;
    QVMCCropArea* a = currentArea();
    if (!a) return;
    restAtCentre(*a);
    a->_nActiveBoundIndex = -1;
    const QSizeF size = a->_moveRect.size();
    const double m = getMinLength() * _fScale;
    if (size.width() < m || size.height() < m) {
        _bNewArea = false;
        if (_mainWindowController) _mainWindowController->unDo();
        return;
    }
    if (_mainWindowController) _mainWindowController->setMaskView(true);
    if (!startSnap()) {
        didAnimationEnd(false);
        return;
    }
    _snapTimer.start(snapMilliseconds);
}

// Asks the detector for a document near the drawn corners and moves the area onto it. Returns
// false, with the area unchanged, if there is no detector, it reports an error, it returns the
// same corners, or its result is below the minimum size.
bool QVMCPaperView::startSnap() {
    if (_arrMoveRect.empty() || _nAnimationIndex < 0 || _nAnimationIndex >= int32_t(_arrMoveRect.size()))
        return false;
    QVMCCropArea& a = _arrMoveRect[size_t(_nAnimationIndex)];
    _snapCentre = a._centerPoint;
    _snapSize = a._moveRect.size();
    _snapAngle = a._floatAngle;
    if (!_pQVImageCrop) return false;
    const FourPoints f = fourPointsOf(a);
    KELVADIGPOS in{}, out{};
    in.ptUL = {int32_t(f.upperLeftX), int32_t(f.upperLeftY)};
    in.ptUR = {int32_t(f.upperRightX), int32_t(f.upperRightY)};
    in.ptDL = {int32_t(f.bottomLeftX), int32_t(f.bottomLeftY)};
    in.ptDR = {int32_t(f.bottomRightX), int32_t(f.bottomRightY)};
    const int32_t err = _pQVImageCrop->getSinglePointsFromSpecArea(_imagePath, in, &out);
    if (err != 0) {
        QVLOG_INFO("The snap found no document (%d)", err);
        return false;
    }
    if (std::memcmp(&in, &out, sizeof in) == 0) return false;
    const double H = _image.height();
    const QPointF ul(out.ptUL.x, H - out.ptUL.y), ur(out.ptUR.x, H - out.ptUR.y),
        bl(out.ptDL.x, H - out.ptDL.y);
    const double w = dist(ul, ur), h = dist(ul, bl);
    // Both sides are in image pixels here, so the minimum is not scaled.
    if (getMinLength() > w || getMinLength() > h) return false;
    _dAngle = float(-std::atan2(ul.y() - ur.y(), ur.x() - ul.x())) - _snapAngle;
    _dSize = QSizeF(w * _fScale - _snapSize.width(), h * _fScale - _snapSize.height());
    _dCentre = mid(bl, ur) * _fScale + _offsetOriginPoint - _snapCentre;
    unsetCursor();
    // The area takes its place at the first progress mark; the end comes after the snap's time.
    a.setCropAreaWithCenterPoint(_snapCentre + _dCentre, float(_snapSize.width() + _dSize.width()),
                                 float(_snapSize.height() + _dSize.height()), _snapAngle + _dAngle);
    a._anglePoint = anglePointOf(a);
    update();
    return true;
}

// Ends the adding of an area and lowers the mask. After a snap the area is saved as added,
// explained by a tooltip for one second and cut. Without a snap it stays pending and marked as
// edited, so the user can adjust it and the next commit turns it into a real area.
void QVMCPaperView::didAnimationEnd(bool success) {
    if (_mainWindowController) _mainWindowController->setMaskView(false);
    _bAdding = _bNewArea = false;
    if (_nAnimationIndex < 0 || _nAnimationIndex >= int32_t(_arrMoveRect.size())) return;
    QVMCCropArea& a = _arrMoveRect[size_t(_nAnimationIndex)];
    if (success) {
        a._nCropStatus = kCropAdded;
        _plistHandler->saveActionCropInfo(fourPointsOf(a), kCropAdded, false);
        _plistHandler->updateUsedCropCount();
        if (_mainWindowController) _mainWindowController->setcurrentCropIndex(_nAnimationIndex);
        _toolTip = mcText("TOOLTIPS_STRING");
        _toolTipAt = a._centerPoint;
        _toolTipTimer.start(1000);
        a._isUpdating = true;
        doImageCrop(QPointF(0, 0), false, false);
    } else {
        if (_mainWindowController) _mainWindowController->updateUpDownBtnStatus(false);
        a._isUpdating = true;
    }
    updateAddDelBtnStatus();
    update();
}

// ---- history ----

void QVMCPaperView::addUnDoReDoData(bool toUndo, bool keepRedo, const HistoryEntry* exchange,
                                    bool skipPending) {
    // Records the present state before a change. toUndo picks the list; a new undo entry clears
    // the redo list unless keepRedo is set. skipPending adds nothing while the current area is
    // pending, as the snapshot from before it was drawn already covers it.
    _nModified = 1;
    if (skipPending && toUndo) {
        if (QVMCCropArea* a = currentArea(); a && a->_nCropStatus == kCropPending) return;
    }
    HistoryEntry snapshot;
    for (const QVMCCropArea& a : _arrMoveRect)
        snapshot.snapshot.push_back(a.copy());
    if (toUndo) {
        auto& list = undoList();
        if (list.size() >= kHistoryCapacity) list.erase(list.begin());
        list.push_back(exchange ? *exchange : std::move(snapshot));
        if (!keepRedo) redoList().clear();
        return;
    }
    auto& redo = redoList();
    if (redo.size() >= kHistoryCapacity) redo.erase(redo.begin());
    const auto& undo = undoList();
    // An exchange is undone by its reverse, not by a snapshot. Action 1 from 2 to 3 is stored for
    // redo as action 2 from 3 to 2.
    if (!undo.empty() && undo.back().exchange) {
        const HistoryEntry& last = undo.back();
        if (last.action == 1 || last.action == 2) {
            HistoryEntry e;
            e.exchange = true;
            e.start = last.end, e.end = last.start, e.action = last.action == 1 ? 2 : 1;
            redo.push_back(e);
        }
        return;
    }
    redo.push_back(std::move(snapshot));
}

int QVMCPaperView::unDoArrCount() const {
    return int(undoList().size());
}

int QVMCPaperView::reDoArrCount() const {
    return int(redoList().size());
}

void QVMCPaperView::clearUnDoReDoData() {
    _undoAll.clear(), _redoAll.clear(), _undoDetailed.clear(), _redoDetailed.clear();
}

void QVMCPaperView::unDo() {
    if (undoList().empty()) return;
    // Must run before the pop, because it reads the last undo entry to decide what redo needs.
    addUnDoReDoData(false, true, nullptr, true);
    // A copy, since the pop destroys the entry in the list.
    const HistoryEntry entry = undoList().back();
    undoList().pop_back();
    setUnDoDataToDisplay(entry);
    updateAddDelBtnStatus();
}

void QVMCPaperView::reDo() {
    if (redoList().empty()) return;
    const HistoryEntry& last = redoList().back();
    if (last.exchange) {
        if (last.action == 1 || last.action == 2) {
            HistoryEntry e;
            e.exchange = true;
            e.start = last.end, e.end = last.start, e.action = last.action == 1 ? 2 : 1;
            // keepRedo has to be true here and below; clearing the redo list would destroy the
            // entry about to be applied.
            addUnDoReDoData(true, true, &e, true);
        }
    } else {
        addUnDoReDoData(true, true, nullptr, false);
    }
    const HistoryEntry entry = redoList().back();
    redoList().pop_back();
    setUnDoDataToDisplay(entry);
    updateAddDelBtnStatus();
}

// Applies a history entry. An exchange replays the matching button action at the stored index,
// while a snapshot replaces the areas, brings the plist back in line and cuts the current area
// again.
void QVMCPaperView::setUnDoDataToDisplay(const HistoryEntry& entry) {
    if (!_plistHandler) return;
    if (entry.exchange) {
        _plistHandler->_nCurrentCropIndex = entry.end;
        if (_mainWindowController) {
            if (entry.action == 1) _mainWindowController->downCropBtnClick(false);
            if (entry.action == 2) _mainWindowController->upCropBtnClick(false);
        }
        doImageCrop(QPointF(0, 0), false, true);
        return;
    }
    QVariantList list = _plistHandler->getCropInfo();
    // Fewer areas than records means that the last one was added after the snapshot, so its record
    // is removed.
    if (entry.snapshot.size() < size_t(list.size())) {
        _toolTip.clear();
        list.removeLast();
        _plistHandler->setPlistConfig(list, QStringLiteral("Crop Image Info"));
    }
    _arrMoveRect = entry.snapshot;
    for (QVMCCropArea& a : _arrMoveRect)
        a._mainWindowController = _mainWindowController.data();
    if (_bOpenDetailed) {
        for (size_t i = 0; i < _arrMoveRect.size(); ++i)
            if (_arrMoveRect[i]._bSelected) {
                _plistHandler->_nCurrentCropIndex = int32_t(i);
                break;
            }
        _cropPoints = getCropFourPoint();
        // Forces a new zoom choice from the restored corners. _cropPoints must be set before
        // upDateScale, and the scale chosen before the areas are laid out.
        _fDetailedScale = 0;
        upDateScale();
        updateScaleAndCropAreaByWindowResized();
    } else {
        // A snapshot may come from another window size; its areas carry the scale they were saved
        // with and are converted here.
        updateScaleAndCropAreaByWindowResized();
        for (int i = int(_arrMoveRect.size()) - 1; i >= 0; --i) {
            QVMCCropArea& a = _arrMoveRect[size_t(i)];
            _plistHandler->updateCurCropStatus(a._nCropStatus, i);
            // The opposite case, as when an added area is redone: the area has no record yet, so
            // one is saved for it.
            if (_plistHandler->getCropInfo().size() < qsizetype(_arrMoveRect.size())) {
                _plistHandler->_nCurrentCropIndex = i;
                a._bSelected = true;
                _plistHandler->saveActionCropInfo(fourPointsOf(a), kCropPending, true);
            }
            if (a._bSelected) {
                _plistHandler->_nCurrentCropIndex = i;
                if (_mainWindowController) _mainWindowController->setcurrentCropIndex(i);
            }
        }
        _plistHandler->updateUsedCropCount();
        if (_bAdding) {
            _bAdding = false;
            return;
        }
    }
    if (QVMCCropArea* a = currentArea()) a->_isUpdating = true;
    doImageCrop(QPointF(0, 0), false, true);
    // With undo set, doImageCrop leaves the flag alone, so it is cleared here.
    if (QVMCCropArea* a = currentArea()) a->_isUpdating = false;
    update();
}

// ---- drawing ----

void QVMCPaperView::drawArea(QPainter& p, QVMCCropArea& a, bool current, int number) {
    // Painting brings the area to its rest form first, so the area passed in is changed. The
    // painter must already be flipped to the y-up frame.
    restAtCentre(a);
    QPolygonF outline;
    for (int i = 0; i < 4; ++i)
        outline << a.boundPoints()[size_t(i)];
    // While a new area is being started, _bSelectEnable is off and the selected area is drawn like
    // the others, in blue and without handles.
    const bool selected = a._bSelected && a._bSelectEnable;
    QPen pen(selected ? QColor(Qt::red) : QColor(Qt::blue), 2);
    if (selected && a._isUpdating) pen.setDashPattern({2.5, 2.5});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(outline);
    if (selected) {
        if (!_bNewArea) {
            p.drawLine(a.boundPoints()[6], a._anglePoint);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(a._anglePoint, 6.5, 6.5);
            const bool hot = a._nActiveBoundIndex == 8 || a._nActiveBoundIndex == 9;
            p.setBrush(hot ? QColor(Qt::red) : QColor(0, 128, 0));
            p.drawEllipse(a._anglePoint, 5, 5);
        }
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 8; ++i) {
            p.setBrush(Qt::white);
            p.drawEllipse(a.boundPoints()[size_t(i)], 4.5, 4.5);
            p.setBrush(a._nActiveBoundIndex == i ? QColor(Qt::red) : QColor(Qt::white));
            p.drawEllipse(a.boundPoints()[size_t(i)], 3, 3);
        }
    }
    (void)current;
    if (number >= 0) {
        // The number upright in the widget's own frame.
        const QPointF c = a._centerPoint;
        p.save();
        p.translate(c);
        // Undoes the painter's y flip for the text, which would otherwise appear upside down.
        p.scale(1, -1);
        QFont font = p.font();
        font.setPixelSize(18);
        p.setFont(font);
        p.setPen(Qt::white);
        const QRectF box(-20, -20, 40, 40);
        bool inside = true;
        // The number is left out unless its 40 x 40 box lies wholly inside the area. The corners
        // are flipped back to y up for that test.
        for (QPointF corner : {QPointF(-20, -20), QPointF(20, -20), QPointF(20, 20), QPointF(-20, 20)})
            inside = inside && a.isPointInMoveRect(c + QPointF(corner.x(), -corner.y()));
        if (inside) p.drawText(box, Qt::AlignCenter, QString::number(number + 1));
        p.restore();
    }
}

void QVMCPaperView::paintEvent(QPaintEvent*) {
    if (_image.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor surround = isDark(this) ? QColor(43, 43, 43) : QColor(204, 204, 204);
    const QRectF widgetImage(_imageRect.left(), height() - _imageRect.bottom(), _imageRect.width(),
                             _imageRect.height());
    if (_bOpenDetailed) {
        p.fillRect(rect(), Qt::black);
    } else {
        QPainterPath band;
        band.addRect(rect());
        band.addRect(widgetImage);
        // With the odd-even rule the image rectangle cuts a hole in the widget's rectangle, so
        // just the margin is filled.
        band.setFillRule(Qt::OddEvenFill);
        p.fillPath(band, surround);
    }
    // Drawn before the flip below, which would turn the image upside down.
    p.drawImage(widgetImage, _image);
    p.save();
    p.translate(0, height());
    p.scale(1, -1);
    const int32_t current = _plistHandler ? _plistHandler->_nCurrentCropIndex : -1;
    if (_bOpenDetailed) {
        if (QVMCCropArea* a = currentArea()) drawArea(p, *a, true, -1);
    } else {
        // Deleted areas keep their index but get no number. If the second of three is deleted, the
        // numbers are 0, -1 and 1, shown as 1 and 2.
        std::vector<int> numbers(_arrMoveRect.size(), -1);
        int n = 0;
        for (size_t i = 0; i < _arrMoveRect.size(); ++i)
            if (_arrMoveRect[i]._nCropStatus != kCropDeleted) numbers[i] = n++;
        for (size_t i = 0; i < _arrMoveRect.size(); ++i)
            if (int32_t(i) != current && _arrMoveRect[i]._nCropStatus != kCropDeleted)
                drawArea(p, _arrMoveRect[i], false, numbers[i]);
        // The current area is drawn last so that its outline and handles lie on top. currentArea
        // is non-null only for an index inside the list, so numbers[current] is in range.
        if (QVMCCropArea* a = currentArea(); a && a->_nCropStatus != kCropDeleted)
            drawArea(p, *a, true, numbers[size_t(current)]);
    }
    p.restore();
    if (_bOpenDetailed) {
        const QRectF d = paperViewDisplayRect();
        QPainterPath band;
        band.addRect(rect());
        // Painted over the enlarged image and its area, so whatever reaches beyond the display
        // rectangle is covered by the surround.
        band.addRect(QRectF(d.left(), height() - d.bottom(), d.width(), d.height()));
        band.setFillRule(Qt::OddEvenFill);
        p.fillPath(band, surround);
    }
    if (!_toolTip.isEmpty()) {
        QFont font = p.font();
        font.setPixelSize(12);
        p.setFont(font);
        const QFontMetrics fm(font);
        const QRect text = fm.boundingRect(QRect(0, 0, 200, 200), Qt::TextWordWrap, _toolTip);
        const QPointF at = toWidget(_toolTipAt);
        // The box is the wrapped text plus 10 by 6 of padding, centred on the point; the text is
        // later inset by half of that on each side.
        const QRectF box(std::ceil(at.x() - (text.width() + 10) / 2.0),
                         std::ceil(at.y() - (text.height() + 6) / 2.0), text.width() + 10, text.height() + 6);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 178));
        p.drawRect(box);
        p.setPen(Qt::black);
        p.drawText(box.adjusted(5, 3, -5, -3), Qt::TextWordWrap, _toolTip);
    }
}

} // namespace qv::multicrop
