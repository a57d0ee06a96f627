/*
 * Thresholds a grey image to black and white against the mean and deviation of a window, and keeps
 * a dark pixel black only if the window's light and dark groups lie far enough apart. Both forms
 * take their statistics from windowSums and then hand the resulting threshold to deltaG. The grid
 * form does this at points n apart, in integers with niblackSqrt, and blends the results for the
 * pixels between; the per-pixel form does it in floats at every pixel of a rectangle.
 * NiblackDeltaG wraps the per-pixel form with the grey conversion and the output allocation.
 */
#include "binarize/NiblackDeltaG.h"

#include "binarize/BinImage.h"
#include "glyphread/Memory.h"

#include <cmath>
#include <cstring>

namespace glyphread::binarize {

// floor(sqrt(v)).
const int32_t sqrt_tbl1[256] = {
    0,  1,  1,  1,  2,  2,  2,  2,  2,  3,  3,  3,  3,  3,  3,  3,  4,  4,  4,  4,  4,  4,  4,  4,  4,  5,
    5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  7,  7,  7,
    7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    8,  8,  8,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 11, 11, 11, 11, 11, 11, 11, 11, 11,
    11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14,
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 15, 15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
};

// Close to 16 x sqrt(i); entry 0 is never used.
const int32_t sqrt_tbl2[256] = {
    1,   16,  22,  27,  32,  35,  39,  42,  45,  48,  50,  53,  55,  57,  59,  61,  64,  65,  67,  69,
    71,  73,  75,  76,  78,  80,  81,  83,  84,  86,  87,  89,  90,  91,  93,  94,  96,  97,  98,  100,
    101, 102, 104, 105, 106, 107, 108, 110, 111, 112, 113, 114, 115, 116, 118, 119, 120, 121, 122, 123,
    124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 139, 140, 141, 142,
    143, 144, 145, 146, 147, 147, 148, 149, 150, 151, 152, 153, 153, 154, 155, 156, 157, 157, 158, 159,
    160, 161, 161, 162, 163, 164, 165, 165, 166, 167, 168, 168, 169, 170, 171, 171, 172, 173, 174, 174,
    175, 176, 177, 177, 178, 179, 179, 180, 181, 182, 182, 183, 184, 184, 185, 186, 186, 187, 188, 188,
    189, 190, 190, 191, 192, 192, 193, 194, 194, 195, 196, 196, 197, 198, 198, 199, 200, 200, 201, 202,
    202, 203, 203, 204, 205, 205, 206, 207, 207, 208, 208, 209, 210, 210, 211, 211, 212, 213, 213, 214,
    214, 215, 216, 216, 217, 217, 218, 219, 219, 220, 220, 221, 221, 222, 223, 223, 224, 224, 225, 225,
    226, 227, 227, 228, 228, 229, 229, 230, 231, 231, 232, 232, 233, 233, 234, 234, 235, 235, 236, 237,
    237, 238, 238, 239, 239, 240, 240, 241, 241, 242, 242, 243, 243, 244, 245, 245, 246, 246, 247, 247,
    248, 248, 249, 249, 250, 250, 251, 251, 252, 252, 253, 253, 254, 254, 255, 255,
};

int32_t niblackSqrt(int64_t v) {
    if (v < 0) return 0;
    if (v < 256) return sqrt_tbl1[v];
    // 16 is the root of 256, the smallest v that gets here, so the loop climbs at most 15 steps,
    // to 31.
    if (v <= 1023) {
        int32_t r = 16;
        while ((r + 1) * (r + 1) <= v)
            ++r;
        return r;
    }
    // Dividing v by 256 takes 16 out of the root and the table's factor puts it back; adding 128
    // rounds to the nearest entry. 2500 gives index 2628 >> 8 = 10 and so 50. Between entries the
    // result jumps: 1151 gives 32 and 1152 gives 35.
    if (v <= 65024) return sqrt_tbl2[(v + 128) >> 8];
    return 255;
}

namespace {

// Sums of a window of the grey image clipped to it.
struct WindowSums {
    // Pixel count, sum of greys and sum of their squares. They are 64 bits wide because the grid
    // form multiplies them: for a 15 x 15 window n * s2 can reach 225 * 225 * 65025, about 3.3
    // billion, which is past int32_t.
    int64_t n = 0, s1 = 0, s2 = 0;
};

// The centre must lie inside the image. The clipped window then holds at least that pixel, so n is
// at least 1 and the callers divide by it unchecked. At a corner, a = 7 covers 8 x 8 = 64 pixels
// instead of 225.
WindowSums windowSums(const uint8_t* g, int32_t w, int32_t h, int32_t gs, int32_t cx, int32_t cy, int32_t a) {
    WindowSums s;
    const int32_t x0 = cx - a < 0 ? 0 : cx - a, x1 = cx + a >= w ? w - 1 : cx + a;
    const int32_t y0 = cy - a < 0 ? 0 : cy - a, y1 = cy + a >= h ? h - 1 : cy + a;
    for (int32_t y = y0; y <= y1; ++y) {
        const uint8_t* row = g + static_cast<size_t>(y) * gs;
        for (int32_t x = x0; x <= x1; ++x) {
            s.s1 += row[x];
            s.s2 += row[x] * row[x];
        }
    }
    s.n = static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1);
    return s;
}

// Integer mean of the window's pixels at or above t minus that of those below; 0 when a group is empty.
int32_t deltaG(const uint8_t* g, int32_t w, int32_t h, int32_t gs, int32_t cx, int32_t cy, int32_t a,
               int32_t t) {
    int64_t hiSum = 0, hiCount = 0, loSum = 0, loCount = 0;
    const int32_t x0 = cx - a < 0 ? 0 : cx - a, x1 = cx + a >= w ? w - 1 : cx + a;
    const int32_t y0 = cy - a < 0 ? 0 : cy - a, y1 = cy + a >= h ? h - 1 : cy + a;
    for (int32_t y = y0; y <= y1; ++y) {
        const uint8_t* row = g + static_cast<size_t>(y) * gs;
        for (int32_t x = x0; x <= x1; ++x) {
            // The split mirrors the black test, which takes greys strictly below t, so the low
            // group is what this threshold would call dark.
            if (row[x] >= t) {
                hiSum += row[x];
                ++hiCount;
            } else {
                loSum += row[x];
                ++loCount;
            }
        }
    }
    if (!hiCount || !loCount) return 0;
    // Each mean is rounded down before the subtraction: 200 and 201 against 100 and 101 give 200 -
    // 100 = 100.
    return static_cast<int32_t>(hiSum / hiCount - loSum / loCount);
}

} // namespace

int32_t binarize_niblack4_area_all_HS(const uint8_t* grey, int32_t w, int32_t h, int32_t greyStride,
                                      int32_t n, uint8_t* out, float k, float /*spare*/, float deltaMin,
                                      int32_t outStride) {
    // Later code only sets black pixels, so the white ones rely on this. It runs before the
    // checks, so returns 1 and 3 also leave an output without black.
    std::memset(out, 0, static_cast<size_t>(h) * outStride);
    if (n < 1) return 1;
    // Rounding up gives every started cell a grid point at its top left corner: w = 10 and n = 4
    // give points at x = 0, 4 and 8, all inside the image as windowSums needs.
    const int32_t gw = (w + n - 1) / n, gh = (h + n - 1) / n;
    const size_t points = static_cast<size_t>(gw) * gh;
    auto* thr = static_cast<int32_t*>(GR_CALLOC(points, sizeof(int32_t)));
    auto* dg = static_cast<int32_t*>(GR_CALLOC(points, sizeof(int32_t)));
    auto* weights =
        static_cast<int32_t*>(GR_CALLOC(static_cast<size_t>(n + 1) * (n + 1) * 4, sizeof(int32_t)));
    if (!thr || !dg || !weights) {
        GR_FREE(thr);
        GR_FREE(dg);
        GR_FREE(weights);
        return 3;
    }
    for (int32_t dy = 0; dy <= n; ++dy)
        for (int32_t dx = 0; dx <= n; ++dx) {
            // Weights of the top left, top right, bottom left and bottom right grid points; they
            // sum to n * n. For n = 4, dx = 1 and dy = 0 they are 12, 4, 0 and 0. The lookup in
            // the pixel loop must use the same row length of n + 1.
            int32_t* wt = weights + (static_cast<size_t>(dy) * (n + 1) + dx) * 4;
            wt[0] = (n - dy) * (n - dx);
            wt[1] = dx * (n - dy);
            wt[2] = dy * (n - dx);
            wt[3] = dx * dy;
        }
    // An odd n gives a window of n x n pixels, an even one falls one short: 4 gives a = 1 and so 3
    // x 3.
    const int32_t a = (n - 1) / 2;
    for (int32_t i = 0; i < gh; ++i)
        for (int32_t j = 0; j < gw; ++j) {
            const WindowSums s = windowSums(grey, w, h, greyStride, j * n, i * n, a);
            // One integer fraction, so the mean is not rounded on the way. Greys 100 and 200 give
            // (2 * 50000 - 300 * 300) / 4 = 2500, a deviation of 50.
            const int64_t v = (s.n * s.s2 - s.s1 * s.s1) / (s.n * s.n);
            const int64_t sd = niblackSqrt(v);
            // k is scaled by the pixel count so that one division yields the threshold. With 25
            // pixels, k = -0.2, s1 = 3750 and sd = 50, t is -5 and the threshold (3750 - 250) / 25
            // = 140.
            const int64_t t = static_cast<int64_t>(static_cast<float>(s.n) * k);
            const int32_t threshold = static_cast<int32_t>((s.s1 + sd * t) / s.n);
            thr[static_cast<size_t>(i) * gw + j] = threshold;
            dg[static_cast<size_t>(i) * gw + j] = deltaG(grey, w, h, greyStride, j * n, i * n, a, threshold);
        }
    const int64_t nn = static_cast<int64_t>(n) * n;
    // Blended values carry the weights' factor n * n, so the minimum and the grey are multiplied
    // by it instead of dividing at each pixel: n = 15 and deltaMin = 20 give 4500.
    const int64_t gMin = static_cast<int64_t>(static_cast<float>(nn) * deltaMin);
    for (int32_t y = 0; y < h; ++y) {
        const int32_t i = y / n, dy = y - i * n;
        // Beyond the last grid row, as with columns below, the last point stands in for the absent
        // neighbour, so the weights still sum to n * n.
        const int32_t i2 = i + 1 > gh - 1 ? i : i + 1;
        const uint8_t* row = grey + static_cast<size_t>(y) * greyStride;
        for (int32_t x = 0; x < w; ++x) {
            const int32_t j = x / n, dx = x - j * n;
            const int32_t j2 = j + 1 > gw - 1 ? j : j + 1;
            const int32_t* wt = weights + (static_cast<size_t>(dy) * (n + 1) + dx) * 4;
            const size_t tl = static_cast<size_t>(i) * gw + j, tr = static_cast<size_t>(i) * gw + j2;
            const size_t bl = static_cast<size_t>(i2) * gw + j, br = static_cast<size_t>(i2) * gw + j2;
            const int64_t t = int64_t(wt[0]) * thr[tl] + int64_t(wt[1]) * thr[tr] + int64_t(wt[2]) * thr[bl] +
                              int64_t(wt[3]) * thr[br];
            if (nn * row[x] >= t) continue;
            const int64_t d = int64_t(wt[0]) * dg[tl] + int64_t(wt[1]) * dg[tr] + int64_t(wt[2]) * dg[bl] +
                              int64_t(wt[3]) * dg[br];
            if (d >= gMin) setBinPixel(out, outStride, x, y);
        }
    }
    GR_FREE(thr);
    GR_FREE(dg);
    GR_FREE(weights);
    return 0;
}

// Each pixel of the rectangle is either set or cleared, so its earlier content does not matter.
// Windows read grey beyond the rectangle, so thresholding in tiles gives the same pixels as one
// call over the whole image.
void binarize_niblack4_area(const uint8_t* grey, int32_t w, int32_t h, int32_t greyStride, int32_t window,
                            uint8_t* out, float k, float ratioMin, float deltaMin, int32_t outStride,
                            int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t a = (window - 1) / 2 < 0 ? 0 : (window - 1) / 2;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            const WindowSums s = windowSums(grey, w, h, greyStride, x, y, a);
            const float mean = static_cast<float>(s.s1) / static_cast<float>(s.n);
            float var = static_cast<float>(s.s2) / static_cast<float>(s.n) - mean * mean;
            // Rounding can push a flat window's variance just below zero; its root would be NaN,
            // which cannot be converted to the integer t.
            if (var < 0) var = 0;
            const float sd = std::sqrt(var);
            const int32_t t = static_cast<int32_t>(mean + k * sd);
            const int32_t d = deltaG(grey, w, h, greyStride, x, y, a, t);
            // d is 0 when a group is empty, so d + 1 keeps the division defined. A ratioMin of 0
            // switches the ratio test off, since the deviation is not negative.
            const bool black = grey[static_cast<size_t>(y) * greyStride + x] < t &&
                               ratioMin <= sd / static_cast<float>(d + 1) &&
                               deltaMin <= static_cast<float>(d);
            if (black)
                setBinPixel(out, outStride, x, y);
            else
                clearBinPixel(out, outStride, x, y);
        }
}

} // namespace glyphread::binarize

extern "C" int32_t NiblackDeltaG(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t window,
                                 uint8_t** image, int32_t* stride, int32_t left, float k, float ratioMin,
                                 float deltaMin, int32_t top, int32_t right, int32_t bottom) {
    using namespace glyphread::binarize;
    // Done before the checks so that a failing call leaves null in *image; *stride is written only
    // on success.
    if (image) *image = nullptr;
    if (!image || !stride || window < 1) return kBinRefused;
    GreyArea g;
    if (const int32_t rc = makeGreyArea(header, pixels, left, top, right, bottom, GreyRule::A, &g)) return rc;
    uint8_t* out = allocBinImage(g.width, g.height);
    if (!out) {
        freeGreyArea(&g);
        return kBinNoMemory;
    }
    // Coordinates count from the grey area's own corner, not from left and top.
    binarize_niblack4_area(g.data, g.width, g.height, g.stride, window, out, k, ratioMin, deltaMin,
                           binStride(g.width), 0, 0, g.width - 1, g.height - 1);
    *image = out;
    *stride = binStride(g.width);
    freeGreyArea(&g);
    return kBinOk;
}
