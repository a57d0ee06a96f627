/*
 * Draws turned or resized copies of images and tells whether the application's palette is dark.
 * The functions keep no state and leave the image passed in unchanged.
 */
#include "qv/preview/STOImage.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace qv::preview {

QImage imageRotated(const QImage& image, float degrees, bool* same) {
    // fmod keeps the sign and drops whole turns: -450 becomes -90, and 720 becomes 0 and returns
    // the image as it is.
    const float a = std::fmod(degrees, 360.0f);
    if (same) *same = a == 0.0f;
    if (a == 0.0f) return image;
    const int w = image.width(), h = image.height();
    QSize canvas;
    if (a == 90 || a == 270 || a == -90 || a == -270)
        canvas = QSize(h, w);
    else if (a == 180 || a == -180)
        canvas = QSize(w, h);
    else
        canvas = QSize(std::max(w, h) + 20, std::max(w, h) + 20);
    QImage out(canvas, QImage::Format_ARGB32_Premultiplied);
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.translate(canvas.width() / 2.0, canvas.height() / 2.0);
    // Counter-clockwise with the y axis up is clockwise-negative on a y-down canvas.
    p.rotate(-a);
    p.drawImage(QPointF(-w / 2.0, -h / 2.0), image);
    p.end();
    return out;
}

QImage bitmapImageRepresentation(const QImage& image, const QSizeF& points) {
    // One pixel per point, with fractions cut off: 99.9 points give 99 pixels, and less than one
    // point gives a null image.
    const int W = int(points.width()), H = int(points.height());
    if (W < 1 || H < 1) return {};
    QImage bitmap(W, H, QImage::Format_ARGB32);
    bitmap.fill(Qt::transparent);
    QPainter p(&bitmap);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRectF(0, 0, W, H), image);
    p.end();
    return bitmap;
}

bool isDark() {
    if (!qApp) return false;
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace qv::preview
