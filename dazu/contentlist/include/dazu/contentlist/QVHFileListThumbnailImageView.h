#pragma once

// The picture of a content item: a page thumbnail or a placeholder (a file-type icon), fitted
// proportionally into its box; a real thumbnail gets a thin light-grey frame around the part of the
// box it covers, a placeholder none. Painted by the item that holds it. GUI thread only.

#include <QImage>
#include <QRectF>

#include <optional>

class QPainter;

namespace qv::dazu {

class QVHFileListThumbnailImageView {
public:
    QImage image;
    // The picture is a placeholder, not a page thumbnail.
    bool defaultTag = false;

    // The frame for a picture of `imageSize` in a box of `bounds`, relative to the box's origin;
    // none for a placeholder or a picture without height.
    static std::optional<QRectF> frameRect(const QSizeF& bounds, const QSizeF& imageSize, bool defaultTag);
    // Fits the picture into `bounds`, centred, then strokes the frame.
    void draw(QPainter& painter, const QRectF& bounds) const;
};

// A copy of `source` scaled by max(width / w, height / h), so that it covers the box in both
// directions without cropping; a null image when the source has no width or height.
QImage resizedTo(const QImage& source, qreal width, qreal height);

} // namespace qv::dazu
