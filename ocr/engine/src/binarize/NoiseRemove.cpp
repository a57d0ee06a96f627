/*
 * Binarises a grey area with the grid Niblack form and then erases connected components that look
 * like noise. binariseAndFilter prepares the grey area and the output and runs one of two filters
 * on that output in place. Both filters go through filterStrips, which labels the image strip by
 * strip and asks a judge whether each label stays. The judges combine size with the average grey
 * gradient along the component's outline, so they need the grey and binary images side by side at
 * the same size. The output passes to the caller only when every step succeeds.
 */
#include "binarize/NoiseRemove.h"

#include "binarize/BinLabel.h"
#include "binarize/NiblackDeltaG.h"
#include "glyphread/Memory.h"

#include <cmath>

namespace {

struct Gradients {
    // gx and gy compare opposite sides of the pixel; hx compares the right column with the centre
    // one, and hy the centre row with the one below.
    int32_t gx, gy, hx, hy;
};

// Reads the whole 3 x 3 neighbourhood, so x must be in 1..w-2 and y in 1..h-2. On a vertical line
// of grey 0, one pixel wide in a field of 200, left and right are both 800 and centre is 0: gx is
// 0 but hx is 800. The filters turn to hx and hy for such lines.
Gradients gradients(const uint8_t* g, int32_t x, int32_t y, int32_t s) {
    const uint8_t* up = g + static_cast<size_t>(y - 1) * s;
    const uint8_t* mid = g + static_cast<size_t>(y) * s;
    const uint8_t* down = g + static_cast<size_t>(y + 1) * s;
    const int32_t right = up[x + 1] + 2 * mid[x + 1] + down[x + 1];
    const int32_t left = up[x - 1] + 2 * mid[x - 1] + down[x - 1];
    const int32_t centre = up[x] + 2 * mid[x] + down[x];
    const int32_t top = up[x - 1] + 2 * up[x] + up[x + 1];
    const int32_t middle = mid[x - 1] + 2 * mid[x] + mid[x + 1];
    const int32_t bottom = down[x - 1] + 2 * down[x] + down[x + 1];
    return {right - left, top - bottom, right - centre, middle - bottom};
}

// The floating-point root is only a first guess; the loops move it to the exact floor. v must not
// be negative.
int32_t isqrt(int64_t v) {
    auto r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return static_cast<int32_t>(r);
}

// Both arguments lie within 4 * 255 = 1020 of zero, so the result stays below 0.16 * 1443, about
// 231, and fits the byte.
uint8_t scaled(int32_t a, int32_t b) {
    return static_cast<uint8_t>(0.16 * std::sqrt(static_cast<double>(int64_t(a) * a + int64_t(b) * b)));
}

// Runs hold rows relative to the labelled strip, and firstRow turns them into image rows. Clearing
// run by run leaves other ink inside the same bounding box alone.
void erase(uint8_t* image, int32_t stride, const CLABEL_REC& l, int32_t firstRow) {
    for (uint16_t r = 0; r < l.runCount; ++r) {
        const CLABEL_RUN& run = l.runs[r];
        for (int32_t x = run.xs; x <= run.xe; ++x)
            glyphread::binarize::clearBinPixel(image, stride, x, firstRow + run.y);
    }
}

int32_t pixelCount(const CLABEL_REC& l) {
    int32_t n = 0;
    for (uint16_t r = 0; r < l.runCount; ++r)
        n += l.runs[r].xe - l.runs[r].xs + 1;
    return n;
}

// Labels the image in strips of 128 rows overlapping by 8 and erases every label the judge rejects.
template <typename Judge> int32_t filterStrips(uint8_t* image, int32_t w, int32_t h, Judge judge) {
    using namespace glyphread::binarize;
    const int32_t stride = binStride(w);
    // The labeller takes width and stride as uint16_t, so larger values would be cut by the casts
    // below.
    if (w > 65535 || stride > 65535) return kBinRefused;
    for (int32_t s = 0; s * 128 < h; ++s) {
        // Strip 1 covers rows 120 to 255 and strip 2 rows 248 to 383, so ink just below a seam is
        // labelled together with up to 8 rows above it. Labelling sees what earlier strips have
        // erased, and ink they kept in the overlap is judged once more.
        const int32_t first = s * 128 - 8 < 0 ? 0 : s * 128 - 8;
        const int32_t last = s * 128 + 127 > h - 1 ? h - 1 : s * 128 + 127;
        CLABEL_REC* labels = nullptr;
        uint16_t count = 0;
        int32_t bandCount = 0;
        int32_t* bands = nullptr;
        const int32_t rc = GetLabelData4(&labels, &count, image + static_cast<size_t>(first) * stride,
                                         static_cast<uint16_t>(w), last - first + 1,
                                         static_cast<uint16_t>(stride), &bandCount, &bands, nullptr);
        // Code 8 leaves this strip as it is and moves on. The other codes end the run, with
        // earlier strips already filtered.
        if (rc == 8) continue;
        if (rc == 1) return kBinNoMemory;
        if (rc != 0) return kBinRefused;
        for (uint16_t i = 0; i < count; ++i)
            if (!judge(labels[i], first)) erase(image, stride, labels[i], first);
        freeLabelData(labels, count, bands);
    }
    return kBinOk;
}

} // namespace

extern "C" int32_t sobel_one(const uint8_t* grey, int32_t x, int32_t y, int32_t stride, uint8_t* out) {
    const Gradients d = gradients(grey, x, y, stride);
    *out = scaled(d.gx, d.gy);
    return 0;
}

extern "C" int32_t sobel_one_half(const uint8_t* grey, int32_t x, int32_t y, int32_t stride, uint8_t* out) {
    const Gradients d = gradients(grey, x, y, stride);
    *out = scaled(d.hx, d.hy);
    return 0;
}

namespace glyphread::binarize {

int32_t removeNoiseFast(const GreyArea& grey, uint8_t* image, int32_t minPixels, float edgeMin) {
    const int32_t w = grey.width, h = grey.height, stride = binStride(w);
    // edgeMin is on the byte scale of sobel_one and 6.25 is 1 / 0.16, so this is the same limit
    // for unscaled magnitudes: 20 becomes 125.
    const auto thr = static_cast<int64_t>(std::floor(edgeMin * 6.25f + 0.5f));
    const int32_t big = 8 * minPixels;
    return filterStrips(image, w, h, [&](const CLABEL_REC& l, int32_t first) {
        const int32_t dx = l.xmax - l.xmin, dy = l.ymax - l.ymin;
        // Extents are one less than sizes: a 3 x 3 box (2 + 2) is erased, while a 4 x 3 box (3 +
        // 2) goes on to the next test.
        if (dx + dy < 5) return false;
        if (pixelCount(l) < minPixels) return false;
        const bool small = dx <= big && dy <= big;
        int64_t sum = 0, count = 0;
        for (uint16_t r = 0; r < l.runCount; ++r) {
            const CLABEL_RUN& run = l.runs[r];
            const int32_t y = first + run.y;
            // Pixels on the image border lack a full neighbourhood, so these rows are skipped and
            // the runs shortened before gradients is called.
            if (y <= 0 || y >= h - 1) continue;
            const int32_t xs = run.xs < 1 ? 1 : run.xs, xe = run.xe > w - 2 ? w - 2 : run.xe;
            for (int32_t x = xs; x <= xe; ++x) {
                // Only the outline is measured: the ends of the shortened run, and inner pixels
                // with white above or below.
                if (x != xs && x != xe && binPixel(image, stride, x, y - 1) &&
                    binPixel(image, stride, x, y + 1))
                    continue;
                const Gradients d = gradients(grey.data, x, y, grey.stride);
                int32_t m = isqrt(int64_t(d.gx) * d.gx + int64_t(d.gy) * d.gy);
                // Large components may be long thin lines, where the full operator cancels out.
                // With thr = 125 the half operator is tried from m = 62 down.
                if (!small && 2 * m <= thr) {
                    const int32_t half = isqrt(int64_t(d.hx) * d.hx + int64_t(d.hy) * d.hy);
                    if (half > m) m = half;
                }
                sum += m;
                ++count;
            }
        }
        // Tests the average without dividing. With no measurable pixel both sides are 0 and the
        // label is kept.
        return !(sum < count * thr);
    });
}

int32_t removeNoiseTensen(const GreyArea& grey, uint8_t* image, int32_t minPixels, int32_t sizeLimit,
                          float edgeMin) {
    const int32_t w = grey.width, h = grey.height, stride = binStride(w);
    const int32_t big = 8 * minPixels;
    return filterStrips(image, w, h, [&](const CLABEL_REC& l, int32_t first) {
        const int32_t dx = l.xmax - l.xmin, dy = l.ymax - l.ymin;
        const bool isBig = dx > big || dy > big;
        int64_t sum = 0, count = 0, pixels = 0;
        for (uint16_t r = 0; r < l.runCount; ++r) {
            const CLABEL_RUN& run = l.runs[r];
            const int32_t y = first + run.y;
            for (int32_t x = run.xs; x <= run.xe; ++x) {
                ++pixels;
                // Neighbours are looked up in the whole image, so ink that continues past a
                // strip's seam is not taken for outline there. The image border itself does not
                // count as white.
                const bool outline = (x > 0 && !binPixel(image, stride, x - 1, y)) ||
                                     (x < w - 1 && !binPixel(image, stride, x + 1, y)) ||
                                     (y > 0 && !binPixel(image, stride, x, y - 1)) ||
                                     (y < h - 1 && !binPixel(image, stride, x, y + 1));
                if (!outline) continue;
                // Counted before the border test, so an outline pixel on the image border adds no
                // strength but still lowers the average.
                ++count;
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1) continue;
                uint8_t m = 0;
                sobel_one(grey.data, x, y, grey.stride, &m);
                if (static_cast<float>(m) <= edgeMin / 2 && isBig) {
                    uint8_t half = 0;
                    sobel_one_half(grey.data, x, y, grey.stride, &half);
                    if (half > m) m = half;
                }
                sum += m;
            }
        }
        // A label without outline pixels, as in a fully black image, skips this test, which would
        // otherwise divide by zero.
        if (count > 0 && static_cast<float>(sum) / static_cast<float>(count) < edgeMin) return false;
        if (pixels < minPixels) return false;
        // Width plus height must exceed the limit: a 10 x 2 box makes 12 and is erased at a
        // sizeLimit of 12.
        return (dx + 1) + (dy + 1) > sizeLimit;
    });
}

} // namespace glyphread::binarize

namespace {

using namespace glyphread::binarize;

// Grey area, output, grid Niblack, then the filter; the output is freed on every failure.
template <typename Filter>
int32_t binariseAndFilter(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t window,
                          uint8_t** image, int32_t* stride, float k, float deltaMin, int32_t left,
                          int32_t top, int32_t right, int32_t bottom, GreyRule rule, Filter filter) {
    if (image) *image = nullptr;
    if (!image || !stride || window < 1) return kBinRefused;
    GreyArea g;
    if (const int32_t rc = makeGreyArea(header, pixels, left, top, right, bottom, rule, &g)) return rc;
    // filterStrips would refuse this width too; checking here saves the allocation and the
    // thresholding.
    if (g.width > 65535) {
        freeGreyArea(&g);
        return kBinRefused;
    }
    uint8_t* out = allocBinImage(g.width, g.height);
    if (!out) {
        freeGreyArea(&g);
        return kBinNoMemory;
    }
    const int32_t s = binStride(g.width);
    int32_t rc =
        binarize_niblack4_area_all_HS(g.data, g.width, g.height, g.stride, window, out, k, 0.0f, deltaMin, s);
    // The grid form has its own codes, 3 for memory, which are translated so that only kBin values
    // leave this function.
    if (rc == 0)
        rc = filter(g, out);
    else
        rc = rc == 3 ? kBinNoMemory : kBinRefused;
    // The filter still reads the grey area, so it can be released only now.
    freeGreyArea(&g);
    if (rc != kBinOk) {
        GR_FREE(out);
        return rc;
    }
    *image = out;
    *stride = s;
    return kBinOk;
}

} // namespace

extern "C" int32_t Niblack_DeltaG_NoizeRemove_fast(const BITMAPINFOHEADER* header, const uint8_t* pixels,
                                                   int32_t window, int32_t minPixels, uint8_t** image,
                                                   int32_t* stride, float k, float deltaMin, float edgeMin,
                                                   int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return binariseAndFilter(
        header, pixels, window, image, stride, k, deltaMin, left, top, right, bottom, GreyRule::B,
        [&](const GreyArea& g, uint8_t* out) { return removeNoiseFast(g, out, minPixels, edgeMin); });
}

// stride follows edgeMin here but image in the other export, so the argument lists are not
// interchangeable. The lambda may capture by reference because the filter runs before this call
// returns.
extern "C" int32_t Niblack_DeltaG_NoizeRemove_Tensen_fast(const BITMAPINFOHEADER* header,
                                                          const uint8_t* pixels, int32_t window,
                                                          int32_t minPixels, int32_t sizeLimit,
                                                          uint8_t** image, float k, float deltaMin,
                                                          float edgeMin, int32_t* stride, int32_t left,
                                                          int32_t top, int32_t right, int32_t bottom) {
    return binariseAndFilter(header, pixels, window, image, stride, k, deltaMin, left, top, right, bottom,
                             GreyRule::A, [&](const GreyArea& g, uint8_t* out) {
                                 return removeNoiseTensen(g, out, minPixels, sizeLimit, edgeMin);
                             });
}
