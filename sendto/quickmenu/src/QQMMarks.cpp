/*
 * Paints two of the marks an entry carries, the cog and the badge, each into a new transparent
 * pixmap. Sizes scale from a design of 20 points for the cog and 36 for the badge. Nothing is
 * cached, so the cog has to be made again when the appearance changes.
 */
#include "QQMMarks.h"

#include "QQMMessages.h"

#include "qv/appkit/Appearance.h"

#include <QPainter>

#include <algorithm>

#include <cmath>

namespace qv::quickmenu {

namespace {

bool dark() {
    return qv::appkit::isDarkModeOC();
}

} // namespace

QIcon settingsCogIcon(int side) {
    const int pixels = side * 2;
    const qreal scale = side / 20.0;
    QPixmap pm(pixels, pixels);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = dark() ? QColor(Qt::white) : QColor(110, 110, 110);
    p.translate(pixels / 2.0, pixels / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Eight teeth, one every 45 degrees. At side 20 each runs from radius 18 in to 8, and the disc
    // of radius 12.8 covers their inner ends.
    for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(-3.5 * scale, -pixels * 0.45, 7 * scale, 10 * scale));
        p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), pixels * 0.32, pixels * 0.32);
    p.setBrush(dark() ? QColor(59, 55, 58) : QColor(Qt::white));
    p.drawEllipse(QPointF(0, 0), pixels * 0.14, pixels * 0.14);
    p.end();
    return QIcon(pm);
}

QPixmap newBadgePixmap(int side) {
    const qreal scale = side / 36.0;
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(232, 76, 61));
    const QRectF pill(2 * scale, 8 * scale, side - 4 * scale, 18 * scale);
    p.drawRoundedRect(pill, 9 * scale, 9 * scale);
    QFont f = p.font();
    // The floor of 7 pixels is for small badges: side 18 gives 5.5, rounded to 6 and then raised
    // to 7.
    f.setPixelSize(std::max(7, int(std::lround(11 * scale))));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pill, Qt::AlignCenter, qmLocalString(QStringLiteral("IDS_QM_NEW")));
    p.end();
    return pm;
}

} // namespace qv::quickmenu
