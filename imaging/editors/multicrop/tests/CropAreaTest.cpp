// The crop area's geometry: handle drags, the minimum length and the rotation handle.

#include "QVMCCropArea.h"
#include "QVMCCropPlist.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qv::multicrop;

namespace {

// Stands in for the editor's window: the tests set the answers an area asks for, and active
// records the handle it reports back, -1 until then.
struct Window : CropAreaController {
    bool adding = false;
    double minLength = 0;
    QSizeF image{2000, 3000};
    int active = -1;
    bool isAddByDrag() const override { return adding; }
    double getCropMinLength() const override { return minLength; }
    QSizeF orginImageSize() const override { return image; }
    void setMouseActiveIndex(int index) override { active = index; }
};

// Each case starts from an area 100 by 50 around (200, 200), spanning x 150 to 250 and y 175 to
// 225, with y growing upwards. Dragging corner 0 to (140, 160) holds (250, 225) fixed, so the size
// becomes 250 - 140 = 110 by 225 - 160 = 65. The rectangle is measured from that fixed corner,
// hence its origin (-110, -65). Edge handles ignore the other coordinate. In the last case the
// drag leaves 5 by 5, which is raised to 30 by 30.
TEST(CropArea, DragsOfHandlesAsOneTable) {
    struct Case {
        const char* name;
        int handle;
        QPointF to;
        double minLength;
        QPointF fixed;  // the anchor after the drag
        QSizeF size;    // the rectangle's size
        QPointF origin; // its origin in the anchor's frame
    } cases[] = {
        {"corner 0", 0, {140, 160}, 0, {250, 225}, {110, 65}, {-110, -65}},
        {"corner 2", 2, {260, 230}, 0, {150, 175}, {110, 55}, {0, 0}},
        {"bottom edge keeps the width", 4, {10, 160}, 0, {250, 225}, {100, 65}, {-100, -65}},
        {"right edge keeps the height", 5, {290, 10}, 0, {150, 225}, {140, 50}, {0, -50}},
        {"below the minimum length", 0, {245, 220}, 30, {250, 225}, {30, 30}, {-30, -30}},
    };
    for (const Case& c : cases) {
        Window w;
        w.minLength = c.minLength;
        QVMCCropArea a({200, 200}, 100, 50, 1, true, {}, 0, false, 0, &w);
        a.updatePathByDragPoint(c.to, c.handle);
        EXPECT_EQ(a._swiftPoint, c.fixed) << c.name;
        EXPECT_EQ(a._moveRect.size(), c.size) << c.name;
        EXPECT_EQ(a._moveRect.topLeft(), c.origin) << c.name;
        // The fixed corner stays where it was.
        EXPECT_EQ(a.boundPoints()[QVMCCropArea::fixedCornerOf(c.handle)], c.fixed) << c.name;
    }
}

// Angle 0 has handle 8 straight above the centre, and angles grow anticlockwise, so a point to the
// right of the centre gives minus 90 degrees.
TEST(CropArea, RotationHandleAndMove) {
    Window w;
    QVMCCropArea a({200, 200}, 100, 50, 1, true, {}, 0, false, 0, &w);
    a.updatePathByDragPoint({300, 200}, 8);
    EXPECT_NEAR(a._floatAngle, -M_PI / 2, 1e-6);
    a.updatePathByDragPoint({200, 300}, 8);
    EXPECT_NEAR(a._floatAngle, 0, 1e-6);
    // Turned by 90 degrees the corners swap their roles around the same centre.
    QVMCCropArea t({200, 200}, 100, 50, 1, true, {}, float(M_PI / 2), false, 0, &w);
    // The corner at (-50, -25) from the centre turns to (25, -50), which is (225, 150).
    EXPECT_NEAR(t.getBottomLeftPoint().x(), 225, 1e-4);
    EXPECT_NEAR(t.getBottomLeftPoint().y(), 150, 1e-4);
    // The turned area reaches 25 sideways and 50 up and down, so (20, 40) from the centre is
    // inside and (40, 20) is outside.
    EXPECT_TRUE(t.isPointInMoveRect({220, 240}));
    EXPECT_FALSE(t.isPointInMoveRect({240, 220}));
    // The grab point lies (10, 5) from the centre and that distance is kept during the move: (310,
    // 105) puts the centre at (300, 100), with no jump to the mouse.
    a.setDragOffsetXY({210, 205});
    a.updatePathByDragPoint({310, 105}, 9);
    EXPECT_EQ(a._centerPoint, QPointF(300, 100));
}

TEST(CropArea, AddByDragCrossingTheFixedCornerChangesTheActiveHandle) {
    Window w;
    w.adding = true;
    QVMCCropArea a({200, 200}, 100, 50, 1, true, {}, 0, false, kCropPending, &w);
    // Corner 0's fixed corner is (250, 225); the mouse goes past it up and to the right.
    a.updatePathByDragPoint({270, 245}, 0);
    // Past the fixed corner the dragged corner has become the opposite one, so the window is told
    // to go on with handle 2. The area now spans (250, 225) to (270, 245), with its centre
    // halfway.
    EXPECT_EQ(w.active, 2);
    EXPECT_EQ(a._moveRect.size(), QSizeF(20, 20));
    EXPECT_EQ(a._centerPoint, QPointF(260, 235));
}

TEST(CropArea, StatusCheckAndCopy) {
    Window w;
    QVMCCropArea pending({200, 200}, 100, 50, 1, false, {}, 0, false, kCropPending, &w);
    // A pending area refuses the edited status, while a detected one takes it.
    pending.setCropStatus(kCropEdited);
    EXPECT_EQ(pending._nCropStatus, kCropPending);
    QVMCCropArea detected({200, 200}, 100, 50, 1, false, {}, 0, false, kCropDetected, &w);
    detected.setCropStatus(kCropEdited);
    EXPECT_EQ(detected._nCropStatus, kCropEdited);
    // checkPoint only tries the drag: x 160 is within the bounds of 100 to 300, x 90 is not, and
    // the area itself must stay as it was.
    EXPECT_TRUE(detected.checkPoint({160, 180}, 0, QRectF(100, 100, 200, 200)));
    EXPECT_FALSE(detected.checkPoint({90, 180}, 0, QRectF(100, 100, 200, 200)));
    EXPECT_EQ(detected._moveRect.topLeft(), QPointF(-50, -25)); // unchanged by the check
    detected._isUpdating = true;
    detected._nCropIndex = 4;
    const QVMCCropArea c = detected.copy();
    EXPECT_TRUE(c._isUpdating);
    // The copy takes over the geometry and the updating flag but not the index, which starts again
    // at 0.
    EXPECT_EQ(c._nCropIndex, 0);
    EXPECT_EQ(c._centerPoint, detected._centerPoint);
    // Zooming keeps the centre and scales the size.
    detected.setPathWithScale(2);
    // Before any drag the rectangle is measured from the centre, so doubling 100 by 50 moves its
    // origin from (-50, -25) to (-100, -50).
    EXPECT_EQ(detected._moveRect, QRectF(-100, -50, 200, 100));
}

} // namespace
