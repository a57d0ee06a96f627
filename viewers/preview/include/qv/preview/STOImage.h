#pragma once

// Small picture helpers of the preview: the holder of one thumbnail and its flag, a picture turned
// by any angle, its 32-bit bitmap, and the dark-appearance test.

#include "qv/preview/Representations.h"

#include <QImage>

#include <cstdint>

namespace qv::preview {

class QV_PREVIEW_EXPORT STOImage {
public:
    void setImageWithFlag(const QImage& image, int8_t flag) {
        image_ = image;
        flag_ = flag;
    }
    void setImage(const QImage& image) { image_ = image; }
    void setFlag(int8_t flag) { flag_ = flag; }
    int8_t flag() const { return flag_; }
    const QImage& image() const { return image_; }

private:
    int8_t flag_ = 0;
    QImage image_;
};

// The picture turned counter-clockwise by `degrees` about its centre (y up): the same picture for
// multiples of 360; the sides exchanged for quarter turns; a square of the longer side + 20 for
// other angles, whose corners outside it are cut off. `same` tells that no new picture was made.
QV_PREVIEW_EXPORT QImage imageRotated(const QImage& image, float degrees, bool* same = nullptr);
// The picture drawn into an ARGB bitmap of its whole pixels; null when smaller than one pixel.
QV_PREVIEW_EXPORT QImage bitmapImageRepresentation(const QImage& image, const QSizeF& points);
// The application shows a dark appearance.
QV_PREVIEW_EXPORT bool isDark();

} // namespace qv::preview
