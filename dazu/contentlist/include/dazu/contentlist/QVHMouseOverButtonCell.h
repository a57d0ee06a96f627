#pragma once

// The small image buttons of the content items (the favourite star, the card and sync buttons),
// painted by their item rather than made as widgets: a rounded highlight behind the image while the
// pointer is over an enabled button, kept in step with the pointer when the content under a still
// pointer moves (scrolling, relayout). The item tells where the pointer is; a disabled button
// neither gains nor loses its highlight. GUI thread only.

#include <QColor>
#include <QImage>
#include <QRectF>

#include <optional>

class QPainter;

namespace qv::dazu {

class QVHMouseOverButtonCell {
public:
    virtual ~QVHMouseOverButtonCell() = default;

    // The hover colour of light buttons.
    static QColor ItemBtnFocusColor() { return QColor(115, 187, 217); }

    // In the item's coordinates.
    QRectF frame;
    QImage image;
    bool enabled = true;
    bool hidden = false;
    // The highlight behind the image; none is clear.
    std::optional<QColor> highlight;

    // Highlight on and off; only while enabled. Subclasses may refuse the highlight.
    virtual void mouseEntered();
    virtual void mouseExited();
    // The tracking area was renewed: a highlight the pointer has left goes.
    void updateTrackingAreas(bool inWindow, bool pointerInside);
    // Before a redraw: outside a window the highlight goes; otherwise it follows the pointer, except
    // that no highlight is added while the window has a child window (a popover).
    void viewWillDraw(bool inWindow, bool pointerInside, bool windowHasChildWindow);

    void paint(QPainter& painter, const QPointF& itemOrigin) const;
};

// The band of a section header: the group's title on a grey band, the colours picked by the
// appearance at every draw.
class QVHFileListGroupHeaderView {
public:
    struct Colors {
        QColor text, band;
    };
    static Colors colors(bool dark);

    QString sectionTitle;
    // Fills the whole band and writes the title in the system font of 12 points.
    void draw(QPainter& painter, const QRectF& bounds, bool rightToLeft) const;
};

} // namespace qv::dazu
