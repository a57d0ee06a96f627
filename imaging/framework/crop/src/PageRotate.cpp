// Rotation of a page by any angle onto a white canvas of its own size, exact quarter turns through
// the bitmap library, and the skew measurement that decides whether a deskew should follow.
#include "Crop.h"

#include "ImageLibs.h"
#include "Internal.h"

#include <qv/bitmap/ABitmap.h>
#include <qv/bitmap/Skew.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace qvfw {
namespace {

// Turns page images and measures their skew. An arbitrary angle is sampled pixel by pixel onto a
// white canvas that keeps the page's width and height, so content swinging past the edges is cut
// off. Quarter turns go through the bitmap library instead, and for 90 and 270 degrees the result
// has the sides exchanged. Of the two, only the quarter-turn path rewrites the image description
// to match its result. The skew check yields an angle and a flag and leaves any turning to the
// caller.
constexpr OSErr kParamErr = -50;
constexpr OSErr kTurnFailed = -41;
constexpr OSErr kNoObject = -4960;
constexpr double kMaxSkewDegrees = 5.3;

// Grey of a source pixel for the grey canvas: 1-bit pages draw a set bit black.
uint8_t GreyAt(const QVIMG* image, int32_t x, int32_t y) {
    const uint8_t* row = image->pData + size_t(y) * image->nBPL;
    // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 and shifts it right by 5.
    // Any other depth is read as one byte per pixel, which is why 32-bit pages are copied
    // separately.
    if (image->nDepth == 1) return ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 0 : 255;
    return row[x];
}

// Gives 0 when the system reports no usable figure, and the comparison in QDRotate_f then counts
// that as little memory.
uint64_t PhysicalMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
}

} // namespace

// The canvas is the page's size and starts white; each canvas pixel takes the source pixel its inverse
// position falls on. A positive angle turns the content counter-clockwise as displayed. A 1-bit page
// gives an 8-bit grey result.
OSErr QDRotate(QVIMG* image, ImageDescriptionExHandle desc, QVIMG** out, double angleDegrees) {
    if (out == nullptr) return kParamErr;
    *out = nullptr;
    if (image == nullptr || image->pData == nullptr || desc == nullptr || *desc == nullptr ||
        !std::isfinite(angleDegrees))
        return kParamErr;
    const int32_t depth = (*desc)->depth;
    if (depth != 1 && depth != 8 && depth != 40 && depth != 32) return kNoObject;
    const int32_t w = image->nWidth, h = image->nHeight;
    BitmapContext* canvas = CreateBitmapContext(w, h, depth);
    if (canvas == nullptr) return kNoObject;
    std::memset(canvas->data, 255, size_t(canvas->rowBytes) * h);
    const double radians = angleDegrees / 180.0 * std::numbers::pi;
    const double c = std::cos(radians), s = std::sin(radians);
    const int32_t cx = w / 2, cy = h / 2;
    for (int32_t Y = 0; Y < h; ++Y) {
        uint8_t* row = canvas->data + size_t(Y) * canvas->rowBytes;
        // Half a pixel is added so that the turn acts on pixel centres; at angle 0 the floor below
        // then brings each pixel back to itself.
        const double dy = Y + 0.5 - cy;
        for (int32_t X = 0; X < w; ++X) {
            const double dx = X + 0.5 - cx;
            // Works backwards from canvas to source, so no canvas pixel inside the page is left as
            // a hole. On a 100 x 100 page at 90 degrees, canvas (99, 0) has dx = 49.5 and dy =
            // -49.5 and reads source (99, 99): the bottom right corner moves to the top right.
            const double sx = std::floor(cx + dx * c - dy * s), sy = std::floor(cy + dx * s + dy * c);
            // The test is made on the doubles, before the conversion to int32_t, so a position
            // outside the page is never used as an index and its canvas pixel stays white.
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            const auto ix = int32_t(sx), iy = int32_t(sy);
            // Only bytes 1 to 3 of a 32-bit pixel are copied; byte 0 keeps the 255 from the
            // initial fill.
            if (depth == 32)
                std::memcpy(row + 4 * size_t(X) + 1,
                            image->pData + size_t(iy) * image->nBPL + 4 * size_t(ix) + 1, 3);
            else
                row[X] = GreyAt(image, ix, iy);
        }
    }
    auto* result = static_cast<QVIMG*>(std::malloc(sizeof(QVIMG)));
    if (result == nullptr) {
        ReleaseBitmapContext(canvas);
        return -108;
    }
    *result =
        QVIMG{canvas->data, depth == 1 ? 8 : image->nDepth, w, h, canvas->rowBytes, canvas->rowBytes * h};
    canvas->data = nullptr; // the buffer outlives the canvas
    ReleaseBitmapContext(canvas);
    *out = result;
    return 0;
}

// Accepts exactly 90, 180 or 270. Any other angle returns 0 without writing *out, so callers must
// not take 0 alone as proof of a new image.
OSErr QDRotate_f(QVIMG* image, ImageDescriptionExHandle desc, QVIMG** out, double angleDegrees) {
    if (image == nullptr || desc == nullptr || *desc == nullptr || out == nullptr || image->pData == nullptr)
        return kParamErr;
    ImageDescriptionEx& d = **desc;
    // Depth 40 is handed to the library as 8 and put back on the result below.
    ABITMAP source{image->pData,   image->nSize, uint8_t(d.depth == 40 ? 8 : d.depth), 0, image->nWidth,
                   image->nHeight, image->nBPL};
    if (d.vRes >= 600 && d.depth == 32) {
        if (PhysicalMemory() <= 134217728u) g_bCheckMemory = 1;
    } else {
        g_bCheckMemory = 0;
    }
    ABITMAP turned{};
    ABMP_HANDLE handle = nullptr;
    if (angleDegrees == 90.0)
        handle = abmp_rotate90(&turned, &source);
    else if (angleDegrees == 180.0)
        handle = abmp_rotate180(&turned, &source);
    else if (angleDegrees == 270.0)
        handle = abmp_rotate270(&turned, &source);
    else
        return 0;
    if (handle == nullptr || turned.data == nullptr) {
        abmp_free_handle(handle);
        return kTurnFailed;
    }
    QVIMG* result = nullptr;
    QVRect rect{0, 0, turned.height, turned.width};
    const uint8_t outDepth = d.depth == 40 ? 40 : turned.depth;
    OSErr err = NewQVIMG(&result, &rect, outDepth);
    if (err == 0 && (result == nullptr || result->pData == nullptr)) err = kNoObject;
    if (err == 0) {
        // The two buffers may pad their rows differently, so rows are copied one by one, up to the
        // shorter row length.
        const size_t bytes = size_t(std::min(result->nBPL, turned.rowbytes));
        for (int32_t y = 0; y < turned.height; ++y)
            std::memcpy(result->pData + size_t(y) * result->nBPL, turned.data + size_t(y) * turned.rowbytes,
                        bytes);
        // A quarter turn exchanges the axes, so a 200 x 100 dpi page becomes 100 x 200; a half
        // turn keeps them.
        if (angleDegrees != 180.0) std::swap(d.hRes, d.vRes);
        d.width = turned.width;
        d.height = turned.height;
        d.dataSize = int32_t(turned.size);
        d.depth = int16_t(outDepth);
    }
    abmp_free_handle(handle);
    if (err != 0) {
        DisposeQVIMG(result);
        *out = nullptr;
        return err;
    }
    *out = result;
    return 0;
}

OSErr QDNeedKatamuki(QVIMG* image, ImageDescriptionExHandle desc, double* angleDegrees,
                     uint8_t* deskewWanted) {
    if (image == nullptr || image->pData == nullptr || desc == nullptr || *desc == nullptr ||
        angleDegrees == nullptr || deskewWanted == nullptr)
        return kParamErr;
    KELVAIMG view{};
    QVIMG2KELVAIMG(image, desc, &view);
    *deskewWanted = 1;
    int status;
    if (view.nDepth == 8 || view.nDepth == 40) {
        view.nDepth = 8;
        status = color_skew_degree(&view, angleDegrees, 0);
    } else if (view.nDepth == 1) {
        ABITMAP bitmap{};
        pv_copystruct_KELVA2abmp(&view, &bitmap, 0);
        status = abmp_skew(&bitmap, view.nXReso, *angleDegrees, 1, nullptr, 10);
    } else {
        return -1003;
    }
    // Status 3 is reported to the caller as success with no deskew wanted.
    if (status == 3) {
        *deskewWanted = 0;
        return 0;
    }
    // Larger skews are left alone: 6.0 clears the flag, while -5.3 keeps it. Any other non-zero
    // status is returned with the flag still 1.
    if (status == 0 && std::fabs(*angleDegrees) > kMaxSkewDegrees) *deskewWanted = 0;
    return OSErr(status);
}

} // namespace qvfw
