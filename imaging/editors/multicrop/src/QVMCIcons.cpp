/*
 * Draws the editor's tool pictures in code and hands them out as icons. mcIcon looks a name up in
 * a table of drawing functions and runs the one it finds twice, once for normal and once for
 * double-density screens. The functions share a grid of 20 x 20 units with y growing downward and
 * are given a pen for strokes and a colour for fills. Painter state carries over from one step to
 * the next, so each function sets the pen and brush it needs before it draws.
 */
#include "QVMCIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>

namespace qv::multicrop {

namespace {

// The drawings use fixed coordinates made for this size, so changing it alone would crop or pad
// the pictures, not scale them.
constexpr int kSide = 20; // the picture's size in points; drawn at twice that for sharp screens

using Draw = std::function<void(QPainter&, const QPen&, const QColor&)>;

// A triangle pointing left or right, its tip at x `tip`.
QPolygonF triangle(double tip, bool left) {
    // Every triangle is 7 deep and 11 high, centred on y = 10. A left one with its tip at 6.5 has
    // its back at 13.5.
    const double back = left ? tip + 7 : tip - 7;
    return QPolygonF({QPointF(tip, 10), QPointF(back, 4.5), QPointF(back, 15.5)});
}

// A three-quarter circle around the centre with an arrow head at its end; `clockwise` for the right
// turn, `small` for the half-degree turn (a shorter arc).
void turnArrow(QPainter& p, const QPen& pen, const QColor& fill, bool clockwise, bool small) {
    // A circle of radius 6 around the picture's centre, (10, 10).
    const QRectF box(4, 4, 12, 12);
    const double span = small ? 120 : 270;
    // Qt's arc angles are in degrees and grow anticlockwise from three o'clock. The right turn
    // sweeps backwards, so its start is moved on by the span to finish at 90: from 360 for the
    // long arc, from 210 for the short one.
    const double start = clockwise ? 90 + span : 90;
    QPainterPath arc;
    arc.arcMoveTo(box, start);
    arc.arcTo(box, start, clockwise ? -span : span);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    // The head at the arc's start, pointing along the turn.
    const double a = start * M_PI / 180.0;
    // The sine is subtracted because y grows downward; a start of 90 degrees gives (10, 4), the
    // top of the circle.
    const QPointF at(10 + 6 * std::cos(a), 10 - 6 * std::sin(a));
    const double along = clockwise ? a + M_PI / 2 : a - M_PI / 2; // direction of travel backwards
    const QPointF dir(std::cos(along), -std::sin(along));
    // `dir` turned by a quarter, used to spread the base of the head 3.5 to either side.
    const QPointF side(-dir.y(), dir.x());
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPolygon(QPolygonF({at - dir * 4.0, at + side * 3.5 + dir * 1.5, at - side * 3.5 + dir * 1.5}));
}

void magnifier(QPainter& p, const QPen& pen, bool plus) {
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3, 3, 11, 11));
    QPen handle = pen;
    // The handle is thicker than the rim: a pen of 1.5 becomes 2.7. It starts at (12.5, 12.5),
    // just where the lens's edge crosses the diagonal, so no gap shows.
    handle.setWidthF(pen.widthF() * 1.8);
    p.setPen(handle);
    p.drawLine(QPointF(12.5, 12.5), QPointF(17, 17));
    // Back to the thin pen, or the sign in the lens would be drawn as thick as the handle.
    p.setPen(pen);
    p.drawLine(QPointF(6, 8.5), QPointF(11, 8.5));
    // The plus is the minus with an upright stroke added through the lens's centre, (8.5, 8.5).
    if (plus) p.drawLine(QPointF(8.5, 6), QPointF(8.5, 11));
}

// Built on the first call and kept for the program's life. It is returned by reference, so the
// iterator mcIcon gets from one call can be compared with the end from another.
const QHash<QString, Draw>& drawings() {
    static const QHash<QString, Draw> all = {
        {"startPage",
         [](QPainter& p, const QPen& pen, const QColor& fill) {
             p.setPen(pen);
             p.drawLine(QPointF(4.5, 4.5), QPointF(4.5, 15.5));
             // The bar is stroked, but the triangles are filled without an outline, which would
             // make them larger than their coordinates.
             p.setPen(Qt::NoPen);
             p.setBrush(fill);
             p.drawPolygon(triangle(6.5, true));
             p.drawPolygon(triangle(12, true));
         }},
        {"frontPage",
         [](QPainter& p, const QPen&, const QColor& fill) {
             p.setPen(Qt::NoPen);
             p.setBrush(fill);
             p.drawPolygon(triangle(6.5, true));
         }},
        {"nextPage",
         [](QPainter& p, const QPen&, const QColor& fill) {
             p.setPen(Qt::NoPen);
             p.setBrush(fill);
             p.drawPolygon(triangle(13.5, false));
         }},
        {"finalPage",
         [](QPainter& p, const QPen& pen, const QColor& fill) {
             p.setPen(Qt::NoPen);
             p.setBrush(fill);
             // Mirrors startPage about x = 10: tips at 6.5 and 12 become 13.5 and 8, and the bar
             // moves from 4.5 to 15.5. Change the two together.
             p.drawPolygon(triangle(8, false));
             p.drawPolygon(triangle(13.5, false));
             p.setPen(pen);
             p.drawLine(QPointF(15.5, 4.5), QPointF(15.5, 15.5));
         }},
        {"left90",
         [](QPainter& p, const QPen& pen, const QColor& fill) { turnArrow(p, pen, fill, false, false); }},
        {"right90",
         [](QPainter& p, const QPen& pen, const QColor& fill) { turnArrow(p, pen, fill, true, false); }},
        {"halfLeft",
         [](QPainter& p, const QPen& pen, const QColor& fill) { turnArrow(p, pen, fill, false, true); }},
        {"halfRight",
         [](QPainter& p, const QPen& pen, const QColor& fill) { turnArrow(p, pen, fill, true, true); }},
        {"zoomOut", [](QPainter& p, const QPen& pen, const QColor&) { magnifier(p, pen, false); }},
        {"zoomIn", [](QPainter& p, const QPen& pen, const QColor&) { magnifier(p, pen, true); }},
        {"selectTool",
         [](QPainter& p, const QPen&, const QColor& fill) {
             p.setPen(Qt::NoPen);
             p.setBrush(fill);
             p.drawPolygon(QPolygonF({QPointF(6, 3), QPointF(6, 16), QPointF(9, 13), QPointF(11.5, 18),
                                      QPointF(13.5, 17), QPointF(11, 12), QPointF(15, 12)}));
         }},
        {"handTool",
         [](QPainter& p, const QPen& pen, const QColor&) {
             p.setPen(pen);
             p.setBrush(Qt::NoBrush);
             QPainterPath hand;
             // One closed outline running from the lower left over the thumb and four fingers.
             // Each fingertip is a curve whose control point lies one unit above its ends, and
             // neighbouring fingers share an edge, so moving one x value affects both.
             hand.moveTo(6, 17);
             hand.lineTo(4, 11);
             hand.quadTo(4.5, 9.5, 6, 10.5);
             hand.lineTo(7, 12);
             hand.lineTo(7, 4.5);
             hand.quadTo(8, 3.5, 9, 4.5);
             hand.lineTo(9, 10);
             hand.lineTo(9, 3.5);
             hand.quadTo(10, 2.5, 11, 3.5);
             hand.lineTo(11, 10);
             hand.lineTo(11, 4.5);
             hand.quadTo(12, 3.5, 13, 4.5);
             hand.lineTo(13, 10.5);
             hand.lineTo(13, 6.5);
             hand.quadTo(14, 5.5, 15, 6.5);
             hand.lineTo(15, 13);
             hand.quadTo(15, 16, 13.5, 17);
             hand.closeSubpath();
             p.drawPath(hand);
         }},
        {"upCrop",
         [](QPainter& p, const QPen& pen, const QColor& fill) {
             p.setPen(pen);
             // The stem runs one unit into the head, whose base is at y = 9, so the two join
             // without a gap.
             p.drawLine(QPointF(10, 8), QPointF(10, 16.5));
             p.setPen(Qt::NoPen);
             p.setBrush(fill);
             p.drawPolygon(QPolygonF({QPointF(10, 3), QPointF(15, 9), QPointF(5, 9)}));
         }},
        {"downCrop",
         [](QPainter& p, const QPen& pen, const QColor& fill) {
             p.setPen(pen);
             // The upCrop arrow mirrored about y = 10, with the same overlap: the stem ends at 12
             // and the head's base is at 11.
             p.drawLine(QPointF(10, 3.5), QPointF(10, 12));
             p.setPen(Qt::NoPen);
             p.setBrush(fill);
             p.drawPolygon(QPolygonF({QPointF(10, 17), QPointF(15, 11), QPointF(5, 11)}));
         }},
        {"delete",
         [](QPainter& p, const QPen& pen, const QColor&) {
             p.setPen(pen);
             p.setBrush(Qt::NoBrush);
             p.drawLine(QPointF(3.5, 5.5), QPointF(16.5, 5.5));
             // The lid's grip rests on the lid line: 3 + 2.5 = 5.5.
             p.drawRect(QRectF(8, 3, 4, 2.5));
             p.drawPolygon(QPolygonF({QPointF(5, 5.5), QPointF(6, 17), QPointF(14, 17), QPointF(15, 5.5)}));
             p.drawLine(QPointF(8.5, 8.5), QPointF(8.5, 14.5));
             p.drawLine(QPointF(11.5, 8.5), QPointF(11.5, 14.5));
         }},
        {"undo",
         [](QPainter& p, const QPen& pen, const QColor& fill) {
             p.setPen(pen);
             // The path is open, and a brush would fill it as if it were closed.
             p.setBrush(Qt::NoBrush);
             QPainterPath back;
             back.moveTo(6, 8);
             back.lineTo(11, 8);
             // Both control points are at x = 18, but the curve itself reaches only 11 + 0.75 * 7
             // = 16.25, inside the picture.
             back.cubicTo(18, 8, 18, 16, 11, 16);
             back.lineTo(7, 16);
             p.drawPath(back);
             p.setPen(Qt::NoPen);
             p.setBrush(fill);
             p.drawPolygon(QPolygonF({QPointF(2.5, 8), QPointF(7.5, 4), QPointF(7.5, 12)}));
         }},
        {"display",
         [](QPainter& p, const QPen& pen, const QColor&) {
             p.setPen(pen);
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(2.5, 4.5, 9, 11));
             // The two small frames share the large one's top and bottom, 4.5 and 15.5, with a gap
             // of one unit between them.
             p.drawRect(QRectF(13, 4.5, 4.5, 5));
             p.drawRect(QRectF(13, 10.5, 4.5, 5));
         }},
    };
    return all;
}

} // namespace

// An unknown name gives a null icon, so a misspelt one shows up as a missing picture and not as an
// error.
QIcon mcIcon(const QString& name, const QColor& colour, bool mirrored) {
    const auto it = drawings().constFind(name);
    if (it == drawings().cend()) return QIcon();
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap picture(kSide * scale, kSide * scale);
        picture.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is changed and copied into the
            // icon.
            QPainter p(&picture);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(scale, scale);
            if (mirrored) {
                // Maps x to 20 - x, so a tip at 6.5 lands at 13.5. Without the shift the flipped
                // drawing would fall left of the picture.
                p.translate(kSide, 0);
                p.scale(-1, 1);
            }
            // The width is in grid units and grows with the scale: 1.5 pixels in the small
            // picture, 3 in the large one.
            QPen pen(colour, 1.5);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            it.value()(p, pen, colour);
        }
        // Set after painting, because a painter opened on a pixmap with ratio 2 would scale by
        // itself on top of the scale above. The 40-pixel picture then counts as 20 points.
        picture.setDevicePixelRatio(scale);
        icon.addPixmap(picture);
    }
    return icon;
}

} // namespace qv::multicrop
