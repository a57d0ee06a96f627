/*
 * A see-through widget that paints a rounded focus ring along its own edge. It lets mouse events
 * pass and takes no focus, so it can lie over the control it marks.
 */
#include "dazu/common/UI/QVFocusRingLayer.h"

#include "dazu/common/UI/QVButtons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace qv::dazu {

namespace {
constexpr qreal kRingWidth = 3;
constexpr qreal kRingRadius = 3;
} // namespace

QVFocusRingLayer::QVFocusRingLayer() {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

// Taking the ring out does not delete it, so its owner can attach it again.
void QVFocusRingLayer::detach() {
    if (!isAttached()) return;
    hide();
    setParent(nullptr);
}

QColor QVFocusRingLayer::ringColor() const {
    return highlighted(QApplication::palette().color(QPalette::Highlight), 0.4);
}

void QVFocusRingLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path. In a width of 100 the path runs from 1.5 to 98.5, so the 3
    // wide line covers 0 to 100 without being clipped.
    const qreal half = kRingWidth / 2;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kRingRadius, kRingRadius);
    p.strokePath(path, QPen(ringColor(), kRingWidth));
}

} // namespace qv::dazu
