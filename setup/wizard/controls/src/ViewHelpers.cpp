/*
 * Geometry helpers: one mirrors a view in its container and marks it so that a repeat does not
 * turn it back, the other moves a layer's anchor point.
 */
#include "qv/wizard/controls/ViewHelpers.h"

namespace qv::wizard {

void mirrorOnce(QWidget* view, const QWidget* container) {
    if (!view || isMirrored(view) || !container) {
        if (view && !container) mirror(view, container); // logs the missing container
        return;
    }
    mirror(view, container);
    setIsMirrored(view, true);
}

void setAnchorPoint(ViewLayer& layer, QPointF anchorPoint) {
    const QPointF wanted(layer.bounds.width() * anchorPoint.x(), layer.bounds.height() * anchorPoint.y());
    const QPointF old(layer.bounds.width() * layer.anchorPoint.x(),
                      layer.bounds.height() * layer.anchorPoint.y());
    const QPointF newPoint = layer.transform.map(wanted);
    const QPointF oldPoint = layer.transform.map(old);
    // Shifting the position by the anchor's own transformed movement leaves the layer's content
    // where it was.
    layer.position = layer.position - oldPoint + newPoint;
    layer.anchorPoint = anchorPoint;
}

} // namespace qv::wizard
