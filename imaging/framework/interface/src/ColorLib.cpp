// Colour image library: row geometry, pixel access, area copies, scaling, rotation, brightness, the
// percentile filter and per-pixel colour-space conversions on three-byte (blue-first) buffers.
#include "ImageLibs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Lower grid index and fraction of a sampling coordinate.
inline void Sample(float f, int32_t* index, float* fraction) {
    *index = f > 0 ? static_cast<int32_t>(f) : static_cast<int32_t>(f - 1);
    *fraction = f - static_cast<float>(*index);
}

// The row offset is worked out in std::ptrdiff_t, so y * rowBytes does not overflow 32 bits on
// large buffers. Nothing checks x or y, so callers must keep both inside the image.
inline uint8_t* Px(uint8_t* p, int32_t rowBytes, int32_t x, int32_t y) {
    return p + static_cast<std::ptrdiff_t>(y) * rowBytes + 3 * static_cast<std::ptrdiff_t>(x);
}
inline const uint8_t* Px(const uint8_t* p, int32_t rowBytes, int32_t x, int32_t y) {
    return p + static_cast<std::ptrdiff_t>(y) * rowBytes + 3 * static_cast<std::ptrdiff_t>(x);
}

// The fraction is dropped, not rounded: 254.9 becomes 254. Values outside 0..255 saturate and do
// not wrap.
inline uint8_t ClampByte(double v) {
    return v <= 0 ? 0 : v >= 255 ? 255 : static_cast<uint8_t>(v);
}

// Draws every destination pixel from the work copy through `point`, which turns a destination offset
// (x, r) into a sampling point (u, v). Non-white results are stored.
template <typename Point>
void DrawAboutCentre(const uint8_t* work, uint8_t* dst, int32_t rowBytes, int32_t width, int32_t height,
                     Point point) {
    // Offsets run from -cx up to cx - 1, so with width 10 (cx = 4) columns 0 to 7 are visited. The
    // columns and rows beyond that keep whatever the caller filled dst with.
    const int32_t cx = (width - 1) / 2, cy = (height - 1) / 2;
    if (width < 3 || height < 3) return;
    for (int32_t r = -cy; r < cy; ++r) {
        for (int32_t x = -cx; x < cx; ++x) {
            float u, v;
            point(x, r, &u, &v);
            int32_t iu, iv;
            float du, dv;
            // A whole coordinate of zero or below comes back one lower with fraction 1: u = 0
            // gives iu = -1 and du = 1. The full weight then falls on p01, which is the pixel at
            // offset 0, so the result is still right.
            Sample(u, &iu, &du);
            Sample(v, &iv, &dv);
            // The upper limits are strict because column iu + 1 and row iv + 1 are read as well.
            // With width 10, iu is at most 3 and p01 is at column 8 at the furthest.
            if (iu < -cx || iu >= cx || iv < -cy || iv >= cy) continue;
            const uint8_t* p00 = Px(work, rowBytes, cx + iu, cy + iv);
            const uint8_t* p01 = p00 + 3;
            const uint8_t* p10 = Px(work, rowBytes, cx + iu, cy + iv + 1);
            const uint8_t* p11 = p10 + 3;
            uint8_t out[3];
            // Blends along the row by du, then between the two rows by dv, and truncates the
            // result to a byte.
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>((p00[c] * (1 - du) + p01[c] * du) * (1 - dv) +
                                              (p10[c] * (1 - du) + p11[c] * du) * dv);
            // Both callers fill dst with 255 first, so a skipped white result already has its
            // final value there.
            if (out[0] != 255 || out[1] != 255 || out[2] != 255)
                std::memcpy(Px(dst, rowBytes, x + cx, r + cy), out, 3);
        }
    }
}

} // namespace

// Rounds to the nearest integer with halves going away from zero: 2.5 gives 3, -2.5 gives -3 and
// 2.4 gives 2. Working on the absolute value keeps the two signs symmetric.
int32_t img_tool_cut4up5(double x) {
    const double a = std::fabs(x) + 0.5;
    const auto t = static_cast<int32_t>(a);
    return x < 0 ? -t : t;
}

// Rows are padded up to a multiple of four bytes. A width of 5 needs 15 bytes and gets (15 + 3) /
// 4 * 4 = 16. The size is a 32-bit product, so it must stay within int32_t.
int32_t img_colo_cal_imginf(const int32_t* width, const int32_t* height, int32_t* rowBytes, int32_t* size) {
    *rowBytes = (3 * *width + 3) / 4 * 4;
    *size = *rowBytes * *height;
    return 0;
}

// Same four-byte padding with one byte per pixel: a width of 5 gives rows of 8 bytes.
int32_t img_gray_cal_imginf(const int32_t* width, const int32_t* height, int32_t* rowBytes, int32_t* size) {
    *rowBytes = (*width + 3) / 4 * 4;
    *size = *rowBytes * *height;
    return 0;
}

// The row comes before the column in the parameter list. The three bytes are returned in storage
// order.
int32_t img_colo_get_value(const uint8_t* pixels, int32_t rowBytes, int32_t y, int32_t x, uint8_t* b0,
                           uint8_t* b1, uint8_t* b2) {
    const uint8_t* p = Px(pixels, rowBytes, x, y);
    *b0 = p[0], *b1 = p[1], *b2 = p[2];
    return 0;
}

// Takes the row before the column, like img_colo_get_value, and writes the bytes in the same
// storage order.
int32_t img_colo_set_value(uint8_t* pixels, int32_t rowBytes, int32_t y, int32_t x, const uint8_t* b0,
                           const uint8_t* b1, const uint8_t* b2) {
    uint8_t* p = Px(pixels, rowBytes, x, y);
    p[0] = *b0, p[1] = *b1, p[2] = *b2;
    return 0;
}

// Works on pixels of three 16-bit values, six bytes apart, while rowBytes is still counted in
// bytes.
int32_t img_colo_get_value_2(const uint8_t* pixels, int32_t rowBytes, int32_t y, int32_t x, int16_t* v0,
                             int16_t* v1, int16_t* v2) {
    int16_t v[3];
    // Copying through a local array means the pixel address need not be aligned for int16_t.
    std::memcpy(v, pixels + static_cast<std::ptrdiff_t>(y) * rowBytes + 6 * static_cast<std::ptrdiff_t>(x),
                sizeof v);
    *v0 = v[0], *v1 = v[1], *v2 = v[2];
    return 0;
}

// Counterpart of img_colo_get_value_2, with the same six-byte step and the same freedom from
// alignment.
int32_t img_colo_set_value_2(uint8_t* pixels, int32_t rowBytes, int32_t y, int32_t x, const int16_t* v0,
                             const int16_t* v1, const int16_t* v2) {
    const int16_t v[3] = {*v0, *v1, *v2};
    std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * rowBytes + 6 * static_cast<std::ptrdiff_t>(x), v,
                sizeof v);
    return 0;
}

// Places the inclusive rectangle (x1, y1)..(x2, y2) in the middle of a white destination. There is
// no clipping, so the rectangle must fit within dstWidth and dstHeight as well as within the
// source.
int32_t img_colo_data_copy(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                           int32_t y2, uint8_t* dst, int32_t dstRowBytes, int32_t dstWidth, int32_t dstHeight,
                           int32_t dstSize) {
    std::memset(dst, 255, static_cast<size_t>(dstSize));
    // An inverted row range still leaves the destination completely white.
    if (y2 < y1) return 0;
    // The middle of the rectangle lands on (dstWidth - 1) / 2, the same centre DrawAboutCentre
    // uses, and scaling and rotation depend on that match. For dstWidth 10 and columns 0 to 5, col
    // is 4 - 2 = 2, so columns 2 to 7 are filled.
    const int32_t col = (dstWidth - 1) / 2 - (x2 - x1) / 2;
    const int32_t row = (dstHeight - 1) / 2 - (y2 - y1) / 2;
    for (int32_t y = y1; y <= y2; ++y)
        std::memcpy(Px(dst, dstRowBytes, col, row + y - y1), Px(src, srcRowBytes, x1, y),
                    static_cast<size_t>(3 * (x2 - x1 + 1)));
    return 0;
}

// Copies the rectangle so that its top left corner lands on (*targetX, *targetY). Unlike
// img_colo_data_copy it does not clear the destination, so pixels outside the target area survive.
// The unnamed parameters are neither read nor written, and no scaling takes place.
int32_t img_colo_data_copy_1(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                             int32_t y2, float, float, uint8_t* dst, int32_t dstRowBytes, int32_t, int32_t,
                             int32_t, const int32_t* targetX, const int32_t* targetY, int32_t*, int32_t*) {
    if (y2 < y1 || x2 < x1) return 0;
    for (int32_t y = y1; y <= y2; ++y)
        std::memcpy(Px(dst, dstRowBytes, *targetX, *targetY + y - y1), Px(src, srcRowBytes, x1, y),
                    static_cast<size_t>(3 * (x2 - x1 + 1)));
    return 0;
}

// Scales about the centre while the destination keeps its own size, so enlarged content is cut off
// at the edges and reduced content is surrounded by white. On a failed allocation dst is already
// white and -1 is returned.
int32_t img_colo_scale(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2, float sx, float sy, uint8_t* dst, int32_t dstRowBytes, int32_t dstWidth,
                       int32_t dstHeight, int32_t dstSize) {
    std::memset(dst, 255, static_cast<size_t>(dstSize));
    auto* work = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(dstSize)));
    if (work == nullptr) return -1;
    // The work copy has exactly the geometry of dst, which lets DrawAboutCentre use one row length
    // and one centre for both.
    img_colo_data_copy(src, srcRowBytes, x1, y1, x2, y2, work, dstRowBytes, dstWidth, dstHeight, dstSize);
    // The mapping runs backwards, from destination to source, so no holes appear when enlarging:
    // with sx = 2, destination offset 6 samples source offset 3. Both factors must be non-zero.
    DrawAboutCentre(work, dst, dstRowBytes, dstWidth, dstHeight,
                    [&](int32_t x, int32_t r, float* u, float* v) {
                        *u = static_cast<float>(x) / sx;
                        *v = static_cast<float>(r) / sy;
                    });
    std::free(work);
    return 0;
}

// Scales a rectangle into a new buffer sized to fit it. On success the caller owns *outPixels and
// releases it with img_colo_scale_1_free. On failure *outPixels is null and the row length, width,
// height and size outputs are left unset.
int32_t img_colo_scale_1(const uint8_t* src, int32_t srcRowBytes, int32_t, int32_t, int32_t, int32_t x1,
                         int32_t y1, int32_t x2, int32_t y2, float sx, float sy, uint8_t** outPixels,
                         int32_t* outRowBytes, int32_t* outWidth, int32_t* outHeight, int32_t* outSize,
                         int32_t* ox1, int32_t* oy1, int32_t* ox2, int32_t* oy2) {
    // The scaled size is truncated: 5 columns at 1.5 give 7.
    const auto W = static_cast<int32_t>(static_cast<double>(sx) * (x2 - x1 + 1));
    const auto H = static_cast<int32_t>(static_cast<double>(sy) * (y2 - y1 + 1));
    *ox1 = 0, *oy1 = 0, *ox2 = W - 1, *oy2 = H - 1;
    *outPixels = nullptr;
    // The corner outputs have already been written here, so they may describe an unusable size
    // when -1 is returned.
    if (W < 3 || H < 3) return -1;
    const int32_t rowBytes = (3 * W + 3) / 4 * 4;
    auto* out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(rowBytes) * H));
    if (out == nullptr) return -1;
    std::memset(out, 255, static_cast<size_t>(rowBytes) * H);
    *outPixels = out;
    *outRowBytes = rowBytes, *outWidth = W, *outHeight = H, *outSize = rowBytes * H;
    for (int32_t j = 0; j < H; ++j) {
        const float fy = static_cast<float>(j) / sy;
        // The coordinate starts at zero and only grows, so a plain cast gives the lower index and
        // Sample is not needed.
        const auto sy0 = static_cast<int32_t>(fy);
        for (int32_t k = 0; k < W; ++k) {
            const float fx = static_cast<float>(k) / sx;
            const auto sx0 = static_cast<int32_t>(fx);
            const uint8_t* p00 = Px(src, srcRowBytes, x1 + sx0, y1 + sy0);
            uint8_t* q = Px(out, rowBytes, k, j);
            // The last source row and column have no neighbour inside the rectangle, so the pixel
            // is copied unblended. With 5 columns at 1.5, k = 6 maps to 4.0 and is copied, while k
            // = 5 maps to 3.33 and blends columns 3 and 4.
            if (sy0 >= y2 - y1 || sx0 >= x2 - x1) {
                std::memcpy(q, p00, 3);
                continue;
            }
            const float du = fx - static_cast<float>(sx0), dv = fy - static_cast<float>(sy0);
            const uint8_t* p01 = p00 + 3;
            const uint8_t* p10 = p00 + srcRowBytes;
            const uint8_t* p11 = p10 + 3;
            for (int c = 0; c < 3; ++c)
                q[c] = static_cast<uint8_t>((p00[c] * (1 - du) + p01[c] * du) * (1 - dv) +
                                            (p10[c] * (1 - du) + p11[c] * du) * dv);
        }
    }
    return 0;
}

// Accepts a null argument or a null buffer. The caller's variable keeps the old address, so it
// must not be used or passed in again afterwards.
int32_t img_colo_scale_1_free(uint8_t** pixels) {
    if (pixels != nullptr && *pixels != nullptr) std::free(*pixels);
    return 0;
}
int32_t img_gray_scale_free(uint8_t** pixels) {
    return img_colo_scale_1_free(pixels);
}
int32_t img_mono_scale_1_free(uint8_t** pixels) {
    return img_colo_scale_1_free(pixels);
}

// Turns the centred rectangle about the middle of a destination of unchanged size. Corners that
// swing outside are lost and uncovered areas stay white. As in img_colo_scale, a failed allocation
// returns -1 with dst already white.
int32_t img_colo_rotation(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2, float angle, uint8_t* dst, int32_t dstRowBytes, int32_t dstWidth,
                          int32_t dstHeight, int32_t dstSize) {
    std::memset(dst, 255, static_cast<size_t>(dstSize));
    auto* work = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(dstSize)));
    if (work == nullptr) return -1;
    img_colo_data_copy(src, srcRowBytes, x1, y1, x2, y2, work, dstRowBytes, dstWidth, dstHeight, dstSize);
    // The angle is given in degrees.
    const double theta = angle * 3.141592 / 180;
    const auto s = static_cast<float>(std::sin(theta)), c = static_cast<float>(std::cos(theta));
    // Each destination offset is turned back to its source point. At 90 degrees offset (1, 0)
    // samples about (0, 1), so what lay one row further down now appears one column to the right.
    DrawAboutCentre(work, dst, dstRowBytes, dstWidth, dstHeight,
                    [&](int32_t x, int32_t r, float* u, float* v) {
                        *u = static_cast<float>(x) * c - static_cast<float>(r) * s;
                        *v = static_cast<float>(x) * s + static_cast<float>(r) * c;
                    });
    std::free(work);
    return 0;
}

// Changes only the luma of each pixel in the inclusive rectangle. The two colour differences pass
// through unchanged, so the tint is kept until a channel saturates in img_colo_ycc2bgr. An empty
// rectangle is left alone.
int32_t img_colo_chg_bright(uint8_t* pixels, int32_t rowBytes, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            float factor) {
    if (x2 < x1 || y2 < y1) return 0;
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x) {
            uint8_t* p = Px(pixels, rowBytes, x, y);
            int32_t luma, c1, c2;
            img_colo_bgr2ycc(&p[0], &p[1], &p[2], &luma, &c1, &c2);
            const auto scaled = static_cast<int32_t>(luma * static_cast<double>(factor));
            // A luma of 100 at factor 1.5 becomes 150, while factor 3 would give 300 and is held
            // at 255.
            luma = std::clamp(scaled, 0, 255);
            img_colo_ycc2bgr(&luma, &c1, &c2, &p[0], &p[1], &p[2]);
        }
    return 0;
}

// Orders the three-integer entries of jug_median_loc by their grey value, the third integer. Equal
// greys compare as 0, and qsort does not promise an order among them, so which of several equal
// pixels ends up at a given rank is not fixed.
int bodycomp_median(const void* a, const void* b) {
    const int32_t ga = static_cast<const int32_t*>(a)[2], gb = static_cast<const int32_t*>(b)[2];
    return ga < gb ? -1 : ga > gb ? 1 : 0;
}

// Finds the position of the pixel at a given rank within an inclusive window of the grey image.
// The window must lie inside the image and hold at least one pixel, and entries needs room for
// three integers per window pixel. Note that the row output comes before the column output.
int32_t jug_median_loc(const uint8_t* grey, int32_t greyRowBytes, int32_t, int32_t, int32_t wx1, int32_t wy1,
                       float fraction, int32_t wx2, int32_t wy2, int32_t* outY, int32_t* outX,
                       int32_t* entries) {
    int32_t count = 0;
    for (int32_t y = wy1; y <= wy2; ++y)
        for (int32_t x = wx1; x <= wx2; ++x) {
            entries[3 * count] = x;
            entries[3 * count + 1] = y;
            entries[3 * count + 2] = grey[static_cast<std::ptrdiff_t>(y) * greyRowBytes + x];
            ++count;
        }
    std::qsort(entries, static_cast<size_t>(count), 3 * sizeof(int32_t), bodycomp_median);
    // Nine entries at fraction 0.5 give 4.5, cut to index 4, the true middle. Fraction 1.0 gives
    // 9, one past the end, and is pulled back to 8.
    auto index = static_cast<int32_t>(static_cast<float>(count) * fraction);
    if (index >= count) index = count - 1;
    *outX = entries[3 * index];
    *outY = entries[3 * index + 1];
    return 0;
}

// Runs one filter pass in place on the inclusive rectangle. Each pixel is replaced by the whole
// colour of a pixel from its neighbourhood, chosen by grey rank, so no new colours arise. The work
// buffer must hold three integers for each pixel of a full window.
int32_t img_colo_median_1(uint8_t* pixels, int32_t rowBytes, int32_t, int32_t, int32_t, int32_t, int32_t,
                          int32_t, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t order,
                          int32_t radius, int32_t, int32_t percentage, int32_t* work) {
    const int32_t w = x2 - x1 + 1, h = y2 - y1 + 1;
    if (w <= 0 || h <= 0) return 0;
    // Both copies are taken before anything is written back. Without them, later windows would
    // read pixels this pass had already replaced.
    int32_t colourRow, colourSize, greyRow, greySize;
    img_colo_cal_imginf(&w, &h, &colourRow, &colourSize);
    img_gray_cal_imginf(&w, &h, &greyRow, &greySize);
    auto* colour = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(colourSize)));
    auto* grey = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(greySize)));
    // If either allocation fails the pixels stay untouched, and 0 is still returned. Freeing the
    // null one of the two is harmless.
    if (colour == nullptr || grey == nullptr) {
        std::free(colour);
        std::free(grey);
        return 0;
    }
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i) {
            const uint8_t* p = Px(pixels, rowBytes, x1 + i, y1 + j);
            std::memcpy(Px(colour, colourRow, i, j), p, 3);
            auto g = static_cast<int32_t>(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
            // Inverting the grey turns the ranking round, so for order 0 the percentage counts
            // from the other end of the grey scale.
            if (order == 0) g = 255 - g;
            grey[static_cast<std::ptrdiff_t>(j) * greyRow + i] = static_cast<uint8_t>(g);
        }
    const float fraction = static_cast<float>(percentage) / 100.0f;
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i) {
            int32_t px, py;
            // Windows are cut off at the rectangle's borders, so a corner pixel with radius 1
            // ranks only 4 entries. Coordinates are relative to the rectangle, as in the two
            // copies.
            jug_median_loc(grey, greyRow, 0, 0, std::max(0, i - radius), std::max(0, j - radius), fraction,
                           std::min(i + radius, w - 1), std::min(j + radius, h - 1), &py, &px, work);
            std::memcpy(Px(pixels, rowBytes, x1 + i, y1 + j), Px(colour, colourRow, px, py), 3);
        }
    std::free(colour);
    std::free(grey);
    return 0;
}

// Repeats img_colo_median_1, each pass filtering the result of the one before. Zero passes leave
// the image unchanged. The radius must not be negative.
int32_t img_colo_median(uint8_t* pixels, int32_t rowBytes, int32_t, int32_t, int32_t, int32_t, int32_t,
                        int32_t, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t order,
                        int32_t radius, int32_t passes, int32_t percentage) {
    const size_t side = 2 * static_cast<size_t>(radius) + 1;
    // Each window pixel takes three 32-bit integers, or 12 bytes, plus one spare entry. Radius 2
    // gives 25 * 12 + 12 = 312 bytes, shared by all passes.
    auto* work = static_cast<int32_t*>(std::malloc(side * side * 12 + 12));
    if (work == nullptr) return -1;
    for (int32_t n = 0; n < passes; ++n)
        img_colo_median_1(pixels, rowBytes, 0, 0, 0, 0, 0, 0, x1, y1, x2, y2, order, radius, 0, percentage,
                          work);
    std::free(work);
    return 0;
}

// Converts through X, Y and Z in 0..1 to a rounded lightness and two signed colour axes. Each
// matrix row sums to 1, so white gives X = Y = Z = 1 and the result 100, 0, 0. Black gives 0, 0,
// 0.
int32_t img_colo_bgr2L0A0B0(const uint8_t* bp, const uint8_t* gp, const uint8_t* rp, int32_t* L, int32_t* A,
                            int32_t* B) {
    const double b = *bp / 255.0, g = *gp / 255.0, r = *rp / 255.0;
    const double X = 0.49 * r + 0.31 * g + 0.2 * b;
    const double Y = 0.177 * r + 0.812 * g + 0.011 * b;
    const double Z = 0.01 * g + 0.99 * b;
    // A near cube root above the cutoff and a straight line below it, which avoids the very steep
    // slope of the root close to zero.
    auto F = [](double t) { return t > 0.008856 ? std::pow(t, 0.3333) : 7.787 * t + 0.13793; };
    *L = Y > 0.008856 ? img_tool_cut4up5(116 * F(Y) - 16) : img_tool_cut4up5(903.29 * Y);
    *A = img_tool_cut4up5(500 * (F(X) - F(Y)));
    *B = img_tool_cut4up5(200 * (F(Y) - F(Z)));
    return 0;
}

// Inverse of img_colo_bgr2L0A0B0. Because the integer inputs were already rounded, a round trip
// gives only nearly the same bytes.
int32_t img_colo_L0A0B02bgr(const int32_t* L, const int32_t* A, const int32_t* B, uint8_t* bp, uint8_t* gp,
                            uint8_t* rp) {
    // Undoes the forward scaling: 0.002 is 1 / 500 and 0.005 is 1 / 200.
    const double fy = (*L + 16) / 116.0, fx = fy + 0.002 * *A, fz = fy - 0.005 * *B;
    // Inverts F piece by piece. The exponent 3.0003 is 1 / 0.3333, and 0.207 is about the value F
    // reaches at its cutoff.
    auto G = [](double t) { return t > 0.207 ? std::pow(t, 3.0003) : (t - 0.13793) / 7.787; };
    const double X = std::max(0.0, G(fx)), Y = std::max(0.0, G(fy)), Z = std::max(0.0, G(fz));
    // Combinations that no byte colour can represent saturate at 0 or 255, and the rest are
    // rounded.
    auto byte = [](double v) {
        return static_cast<uint8_t>(img_tool_cut4up5(std::clamp(v, 0.0, 1.0) * 255));
    };
    *bp = byte(0.0585 * X - 0.2286 * Y + 1.069 * Z);
    *gp = byte(-0.9689 * X + 1.8756 * Y + 0.0417 * Z);
    *rp = byte(3.0527 * X - 1.3928 * Y - 0.4759 * Z);
    return 0;
}

namespace {

// Shared first step of img_colo_bgr2LAB and conv_bgr2LAB_3, giving X, Y and Z on a scale of about
// 0 to 100.
void HunterXYZ(const uint8_t* bp, const uint8_t* gp, const uint8_t* rp, double* X, double* Y, double* Z) {
    const double b = *bp / 255.0, g = *gp / 255.0, r = *rp / 255.0;
    *X = 100 * (0.478 * r + 0.299 * g + 0.175 * b);
    *Y = 100 * (0.263 * r + 0.655 * g + 0.081 * b);
    // The lower limit keeps sqrt(Y) above zero, because img_colo_bgr2LAB divides by it. Black
    // therefore enters with Y = 0.1.
    if (*Y <= 0.1) *Y = 0.1;
    if (*Y >= 99.9) *Y = 99.9;
    *Z = 100 * (0.02 * r + 0.16 * g + 0.908 * b);
}

} // namespace

// Results are truncated toward zero. White has Y = 99.9, so 10 * sqrt(Y) is 99.95 and L is 99.
// Because of the floor on Y, black gives 3, -5, 2 and not zeros.
int32_t img_colo_bgr2LAB(const uint8_t* b, const uint8_t* g, const uint8_t* r, int32_t* L, int32_t* A,
                         int32_t* B) {
    double X, Y, Z;
    HunterXYZ(b, g, r, &X, &Y, &Z);
    const double s = std::sqrt(Y);
    *L = static_cast<int32_t>(10 * s);
    *A = static_cast<int32_t>(17.5 * (1.02 * X - Y) / s);
    *B = static_cast<int32_t>(7 * (Y - 0.847 * Z) / s);
    return 0;
}

// Solves the equations of img_colo_bgr2LAB backwards. L / 10 recovers the square root of Y, from
// which X and Z follow, and dividing by 100 brings all three to about 0..1.
int32_t img_colo_LAB2bgr(const int32_t* L, const int32_t* A, const int32_t* B, uint8_t* bp, uint8_t* gp,
                         uint8_t* rp) {
    const double s = 0.1 * *L;
    const double Y = s * s / 100;
    const double X = (*A * s / 17.5 + s * s) / 1.02 / 100;
    const double Z = (*B * s / 7 - s * s) / -0.847 / 100;
    // Clamps and then truncates, whereas img_colo_L0A0B02bgr rounds.
    auto byte = [](double v) { return static_cast<uint8_t>(255 * std::clamp(v, 0.0, 1.0)); };
    *bp = byte(0.1366 * X - 0.3322 * Y + 1.1046 * Z);
    *gp = byte(-1.1014 * X + 2.0286 * Y + 0.0344 * Z);
    *rp = byte(2.7431 * X - 1.1477 * Y - 0.4259 * Z);
    return 0;
}

// Mixes X, Y and Z once more and compares the mixtures through a 0.33 power. For byte inputs all
// three mixtures stay positive, which pow needs with a fractional exponent. L can be negative:
// black, with Y at its floor, comes to about -6.5 and is stored as -6.
int32_t conv_bgr2LAB_3(const uint8_t* b, const uint8_t* g, const uint8_t* r, int32_t* L, int32_t* A,
                       int32_t* B) {
    double X, Y, Z;
    HunterXYZ(b, g, r, &X, &Y, &Z);
    const double P = 1.1084 * X + 0.0852 * Y - 0.1454 * Z;
    const double Q = -0.001 * X + 1.0005 * Y - 0.0004 * Z;
    const double S = -0.0062 * X + 0.0394 * Y + 0.8192 * Z;
    *L = static_cast<int32_t>(25.29 * std::pow(Q, 0.33) - 18.38);
    *A = static_cast<int32_t>(106 * (std::pow(P, 0.33) - std::pow(Q, 0.33)));
    *B = static_cast<int32_t>(42.34 * (std::pow(Q, 0.33) - std::pow(S, 0.33)));
    return 0;
}

// Straight-line distance between two colours, cut to an integer: differences 3, 4, 0 give 5, and
// 1, 1, 0 give 1. The squares are formed in double, so they cannot overflow an integer.
int32_t img_colo_clu_dis_euc_Lab(int32_t L1, int32_t a1, int32_t b1, int32_t L2, int32_t a2, int32_t b2) {
    const double dl = L1 - L2, da = a1 - a2, db = b1 - b2;
    return static_cast<int32_t>(std::sqrt(dl * dl + da * da + db * db));
}

// Splits a pixel into luma y and the signed differences c1 = red - luma and c2 = blue - luma. They
// reach about 178 and 225 either way, so they do not fit a byte.
int32_t img_colo_bgr2ycc(const uint8_t* b, const uint8_t* g, const uint8_t* r, int32_t* y, int32_t* c1,
                         int32_t* c2) {
    const double B = *b, G = *g, R = *r;
    *y = static_cast<int32_t>(0.299 * R + 0.587 * G + 0.114 * B);
    *c1 = static_cast<int32_t>(0.701 * R - 0.587 * G - 0.114 * B);
    *c2 = static_cast<int32_t>(0.886 * B - 0.299 * R - 0.587 * G);
    return 0;
}

// Adds the differences back to luma. Green has no difference of its own and follows from the luma
// weights: 0.509 is 0.299 / 0.587 and 0.194 is 0.114 / 0.587. Clamping matters because
// img_colo_chg_bright alters luma without touching the differences.
int32_t img_colo_ycc2bgr(const int32_t* y, const int32_t* c1, const int32_t* c2, uint8_t* b, uint8_t* g,
                         uint8_t* r) {
    *b = ClampByte(*y + *c2);
    *r = ClampByte(*y + *c1);
    *g = ClampByte(static_cast<int32_t>(*y - 0.509 * *c1 - 0.194 * *c2));
    return 0;
}

// The weights add up to 1, so the result stays within a byte without clamping.
int32_t img_colo_bgr2brt(const uint8_t* b, const uint8_t* g, const uint8_t* r, uint8_t* brightness) {
    *brightness = static_cast<uint8_t>(0.299 * *r + 0.587 * *g + 0.114 * *b);
    return 0;
}

// Applies a power curve to each channel in place. For a positive gamma 0 and 255 stay fixed, and
// values above 1 lighten the tones between: at gamma 2, 64 becomes 255 * sqrt(64 / 255) = 127.7,
// stored as 127. Gamma must not be zero.
int32_t img_colo_chg_bright_bgr2bgr(uint8_t* b, uint8_t* g, uint8_t* r, float gamma) {
    for (uint8_t* v : {b, g, r})
        *v = ClampByte(static_cast<int32_t>(255 * std::pow(*v / 255.0, 1.0 / static_cast<double>(gamma))));
    return 0;
}
