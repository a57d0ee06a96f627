/*
 * Turns a 24- or 32-bit image about its centre by walking the result and fetching, for each pixel,
 * the source pixel that lands there, without blending neighbours. When the canvas is enlarged, the
 * corners the image leaves uncovered get a vertical gradient between the typical colours of its
 * first and last rows. iplRotateImage wraps the bitmap records around this, and the result's
 * pixels belong to the QVIMG it hands back.
 */
#include "UniteRotate.h"

#include "Internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

namespace qvfw::crop {

namespace {

constexpr OSErr kNoObject = -4960;

// Bytes of a pixel that carry colour: all three of a 24-bit pixel, the last three of a 32-bit one.
int ColourStart(int depth) {
    return depth == 32 ? 1 : 0;
}

struct Rgb {
    uint8_t c[3];
};

// Keeps the channels in the byte order of the row, so a colour taken here fits only a destination
// with the same order.
Rgb RowColour(const ABITMAP& src, int32_t y) {
    const int bpp = src.depth / 8, first = ColourStart(src.depth);
    uint32_t hist[3][256] = {};
    const uint8_t* row = src.data + size_t(y) * size_t(src.rowbytes);
    for (int32_t x = 0; x < src.width; ++x)
        for (int ch = 0; ch < 3; ++ch)
            ++hist[ch][row[size_t(x) * bpp + first + ch]];
    Rgb out{};
    for (int ch = 0; ch < 3; ++ch)
        out.c[ch] = space_paint_cal(hist[ch], src.width);
    return out;
}

} // namespace

// Typical value of a channel: skips roughly the darkest quarter, then averages whole bins until
// they hold more than half the samples. With 100 samples, 20 at 10, 70 at 200 and 10 at 250, bin
// 10 is skipped, bin 200 ends the loop and the result is 200. No samples give 0.
uint8_t space_paint_cal(const uint32_t* histogram, int32_t samples) {
    const int64_t quarter = samples / 4, half = samples / 2;
    int64_t running = 0, total = 0, sum = 0;
    bool adding = false;
    for (int bin = 0; bin < 256; ++bin) {
        running += histogram[bin];
        if (!adding && running > quarter) adding = true;
        if (!adding) continue;
        total += histogram[bin];
        sum += int64_t(bin) * histogram[bin];
        if (total > half) break;
    }
    return total == 0 ? 0 : uint8_t(std::min<int64_t>(255, sum / total));
}

void space_paint_main(const ABITMAP& src, ABITMAP& dst) {
    if ((dst.depth != 24 && dst.depth != 32) || (src.depth != 24 && src.depth != 32) || src.height < 1 ||
        src.width < 1 || dst.height < 1)
        return;
    const Rgb top = RowColour(src, 0), bottom = RowColour(src, src.height - 1);
    const int bpp = dst.depth / 8, first = ColourStart(dst.depth);
    const int64_t n = dst.height;
    // Row 0 has the top colour and the last row stops one step short of the bottom one: from 200
    // to 100 over 4 rows gives 200, 175, 150, 125. The leading byte of a 32-bit pixel stays 255.
    for (int32_t j = 0; j < dst.height; ++j) {
        uint8_t colour[4] = {255, 255, 255, 255};
        for (int ch = 0; ch < 3; ++ch)
            colour[first + ch] = uint8_t((int64_t(bottom.c[ch]) * j + int64_t(top.c[ch]) * (n - j)) / n);
        uint8_t* row = dst.data + size_t(j) * size_t(dst.rowbytes);
        for (int32_t x = 0; x < dst.width; ++x)
            std::memcpy(row + size_t(x) * bpp, colour, size_t(bpp));
    }
}

// A positive angle turns the picture anticlockwise when rows run downwards. Without enlarge the
// requested size is ignored and the result keeps the image's size. On failure *out is null.
OSErr Rotate(const QVIMG* image, QVIMG** out, int32_t outWidth, int32_t outHeight, double angle,
             bool enlarge) {
    *out = nullptr;
    if (image == nullptr || image->pData == nullptr || (image->nDepth != 24 && image->nDepth != 32))
        return kNoObject;
    const int depth = image->nDepth, bpp = depth / 8;
    const int32_t w = image->nWidth, h = image->nHeight;
    const double rad = angle * std::numbers::pi / 180.0, c = std::cos(rad), s = std::sin(rad);
    // The canvas the image is turned on: its bounding box after the turn, or the image itself.
    int32_t cw = w, ch = h;
    if (enlarge) {
        cw = int32_t(std::fabs(c) * w + std::fabs(s) * h);
        ch = int32_t(std::fabs(s) * w + std::fabs(c) * h);
    }
    if (cw < 1 || ch < 1) return kNoObject;
    const int32_t ow = enlarge ? outWidth : w, oh = enlarge ? outHeight : h;
    QVIMG* result = nullptr;
    const QVRect rect{0, 0, oh, ow};
    if (ow < 1 || oh < 1 || NewQVIMG(&result, &rect, uint8_t(depth)) != 0 || result == nullptr)
        return kNoObject;
    // The gradient of the uncovered corners, one colour a canvas row.
    std::vector<uint8_t> paint;
    if (enlarge) {
        try {
            paint.assign(size_t(ch) * size_t(bpp), 255);
        } catch (const std::bad_alloc&) {
            // The result is already allocated here, so it has to be released before leaving.
            DisposeQVIMG(result);
            return kNoObject;
        }
        const ABITMAP src{image->pData, int64_t(image->nSize), uint8_t(depth), 0, w, h, image->nBPL};
        // A bitmap one pixel wide over the paint buffer, so the colour of canvas row y lies at y *
        // bpp.
        ABITMAP column{paint.data(), int64_t(paint.size()), uint8_t(depth), 0, 1, ch, bpp};
        space_paint_main(src, column);
    }
    // Negative where the canvas is smaller than the image: 200 by 100 turned by 90 degrees has a
    // 100 by 200 canvas, so the offsets are -50 and 50.
    const int32_t ix0 = (cw - w) / 2, iy0 = (ch - h) / 2;     // the image on the canvas
    const int32_t cx0 = (cw - ow) >> 1, cy0 = (ch - oh) >> 1; // the result on the canvas
    const double mx = cw / 2, my = ch / 2;                    // the turn's centre
    for (int32_t Y = 0; Y < oh; ++Y) {
        uint8_t* row = result->pData + size_t(Y) * size_t(result->nBPL);
        // The 0.5 samples at pixel centres; with angle 0 the floor below gives back the same
        // pixel, so the copy is exact.
        const double dy = Y + cy0 + 0.5 - my;
        for (int32_t X = 0; X < ow; ++X) {
            const double dx = X + cx0 + 0.5 - mx;
            // The canvas point that lands here.
            const double px = std::floor(mx + dx * c - dy * s), py = std::floor(my + dx * s + dy * c);
            uint8_t* d = row + size_t(X) * bpp;
            // Tested while still floating point, before the conversion to integers. Points off the
            // canvas, as when the requested size exceeds it, turn white.
            if (px < 0 || py < 0 || px >= cw || py >= ch) {
                std::memset(d, 255, size_t(bpp));
                continue;
            }
            const auto x = int32_t(px) - ix0, y = int32_t(py) - iy0;
            // On the canvas but off the image, an enlarged result takes the gradient colour of
            // canvas row py, so the gradient turns with the image.
            if (x >= 0 && y >= 0 && x < w && y < h)
                std::memcpy(d, image->pData + size_t(y) * size_t(image->nBPL) + size_t(x) * bpp, size_t(bpp));
            else if (enlarge)
                std::memcpy(d, paint.data() + size_t(py) * bpp, size_t(bpp));
            else
                std::memset(d, 255, size_t(bpp));
        }
    }
    *out = result;
    return 0;
}

// The target's width and height are the requested size on entry and the real size on return. If
// the turn fails, target is unchanged and *outQvimg is null.
OSErr iplRotateImage(ABITMAP* target, const ABITMAP* source, double angle, bool enlarge, QVIMG** outQvimg) {
    if (target == nullptr || source == nullptr || outQvimg == nullptr || source->data == nullptr)
        return kNoObject;
    *outQvimg = nullptr;
    const QVIMG view{source->data,   source->depth,    source->width,
                     source->height, source->rowbytes, int32_t(int64_t(source->rowbytes) * source->height)};
    QVIMG* turned = nullptr;
    const OSErr err = Rotate(&view, &turned, target->width, target->height, angle, enlarge);
    if (err != 0) return err;
    // The target only borrows these pixels: they last as long as *outQvimg, which the caller must
    // dispose of. Whatever target->data pointed to before is not freed here.
    target->data = turned->pData;
    target->depth = uint8_t(turned->nDepth);
    target->width = turned->nWidth;
    target->height = turned->nHeight;
    target->rowbytes = turned->nBPL;
    target->size = int64_t(turned->nBPL) * turned->nHeight;
    *outQvimg = turned;
    return 0;
}

} // namespace qvfw::crop
