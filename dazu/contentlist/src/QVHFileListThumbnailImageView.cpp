/*
 * Paints an image fitted and centred in a given rectangle with a thin grey frame, and makes scaled
 * copies of images. draw works out the image's place itself and takes the frame from frameRect,
 * which repeats the same fitting relative to a zero origin.
 */
#include "dazu/contentlist/QVHFileListThumbnailImageView.h"

#include <QPainter>

#include <cmath>

namespace qv::dazu {

std::optional<QRectF> QVHFileListThumbnailImageView::frameRect(const QSizeF& bounds, const QSizeF& imageSize,
                                                               bool defaultTag) {
    if (defaultTag || imageSize.isEmpty() || imageSize.height() == 0) return std::nullopt;
    const qreal bw = bounds.width(), bh = bounds.height();
    const qreal iw = imageSize.width(), ih = imageSize.height();
    if (bw <= 0 || bh <= 0) return std::nullopt;
    if (iw / ih > bw / bh) {
        const qreal m = (bh - bw * ih / iw) / 2;
        if (m >= 0.5) return QRectF(0.5, m, bw - 1, bw * ih / iw);
    } else if (bw / bh > iw / ih) {
        const qreal m = (bw - bh * iw / ih) / 2;
        if (m >= 0.5) return QRectF(m, 0.5, bh * iw / ih, bh - 1);
    }
    return QRectF(0.5, 0.5, bw - 1, bh - 1);
}

void QVHFileListThumbnailImageView::draw(QPainter& painter, const QRectF& bounds) const {
    if (image.isNull() || bounds.isEmpty()) return;
    const QSizeF fitted = QSizeF(image.size()).scaled(bounds.size(), Qt::KeepAspectRatio);
    const QRectF target(bounds.x() + (bounds.width() - fitted.width()) / 2,
                        bounds.y() + (bounds.height() - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    if (const auto frame = frameRect(bounds.size(), image.size(), defaultTag)) {
        // The platform's light grey, one point wide.
        painter.setPen(QPen(QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame->translated(bounds.topLeft()));
    }
    painter.restore();
}

QImage resizedTo(const QImage& source, qreal width, qreal height) {
    if (source.width() <= 0 || source.height() <= 0) return {};
    // The larger ratio makes the copy cover the wanted size without cropping: 200x100 asked for at
    // 50x50 scales by max(0.25, 0.5) and gives 100x50.
    const qreal scale = std::max(width / source.width(), height / source.height());
    const QSize size(qRound(source.width() * scale), qRound(source.height() * scale));
    if (size.isEmpty()) return {};
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    // Source mode writes the image's pixels, alpha included, over the fill instead of blending
    // with it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), source);
    return out;
}

} // namespace qv::dazu
