/*
 * Paints a five-pointed star on a transparent pixmap and returns it as an icon, filled amber for a
 * favourite and a bare outline otherwise.
 */
#include "sendto/customize/FavouriteStar.h"

#include "qv/appkit/Appearance.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace qv::customize {

QIcon favouriteStarIcon(bool favourite, int side) {
    // Drawn at twice the size, for sharp edges on a high-density screen.
    QPixmap pm(side * 2, side * 2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF star;
    const QPointF c(side, side);
    // Ten corners stand 36 degrees apart, outer and inner in turn. Corner 0 has the angle 90
    // degrees and, as y grows downwards, lies straight above the centre.
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2 ? 0.42 : 0.9) * side;
        const double a = M_PI / 2 + i * M_PI / 5;
        star << c - QPointF(r * std::cos(a), r * std::sin(a));
    }
    const qreal scale = side / 20.0;
    if (favourite) {
        p.setPen(QPen(QColor(230, 160, 0), 2 * scale));
        p.setBrush(QColor(255, 190, 0));
    } else {
        p.setPen(QPen(qv::appkit::isDarkModeOC() ? QColor(Qt::white) : QColor(120, 120, 120), 2.5 * scale));
        p.setBrush(Qt::NoBrush);
    }
    p.drawPolygon(star);
    p.end();
    return QIcon(pm);
}

} // namespace qv::customize
