// Grey-to-mono binarisation (a whole-image Otsu threshold, then each black component re-thresholded by a
// method chosen from its size) and the bridge between QVIMG and KELVAIMG records.
#include "ImageLibs.h"
#include "Internal.h"

#include <qv/bitmap/Label.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Both corners are inclusive, so the width is x1 - x0 + 1.
struct Box {
    int32_t x0, y0, x1, y1;
};

// One run of the binarisation: the grey area, the mono result and the whole-image figures.
struct Run {
    // Not owned: it points into the caller's pixels or into the grey copy held by img_img2mono,
    // which has to outlive the run.
    const uint8_t* grey = nullptr;
    int32_t greyRow = 0;
    int32_t width = 0, height = 0;
    // One bit a pixel, leftmost pixel in the highest bit, 1 for black.
    uint8_t* mono = nullptr;
    int32_t monoRow = 0;
    // Both set by img_img2mono: p is the horizontal resolution divided by 25 and scales the size
    // limits; D is the darkness, from -5 to 5, and a higher value makes more pixels black.
    int32_t p = 0, D = 0;
    int32_t lowest = 0, highest = 0; // sampled levels of the whole-image step

    uint8_t G(int32_t x, int32_t y) const { return grey[static_cast<std::ptrdiff_t>(y) * greyRow + x]; }
    // Pixel x = 10 is in byte 1, at bit 7 - 2 = 5.
    bool Black(int32_t x, int32_t y) const {
        return (mono[static_cast<std::ptrdiff_t>(y) * monoRow + x / 8] >> (7 - x % 8)) & 1;
    }
    void Set(int32_t x, int32_t y, bool black) {
        uint8_t& b = mono[static_cast<std::ptrdiff_t>(y) * monoRow + x / 8];
        const auto mask = static_cast<uint8_t>(0x80 >> (x % 8));
        b = black ? (b | mask) : (b & ~mask);
    }
    bool TouchesBorder(const Box& b) const {
        return b.x0 == 0 || b.y0 == 0 || b.x1 + 1 >= width || b.y1 + 1 >= height;
    }
};

// Finds the level that best splits the histogram in two, the dark class including the level
// itself. omega is the share of samples up to k and mu their part of the mean. With half the
// samples at 50 and half at 200, k = 50 gives omega 0.5, mu 25 and sigma 37.5² / 0.25 = 5,625, so
// the answer is 50. If no split qualifies, the result is 0 and *found is false.
int32_t Otsu(const int32_t* histogram, int32_t first, int32_t last, double samples, float mean, double floor,
             bool* found) {
    float omega = 0, mu = 0, best = 0;
    int32_t answer = 0;
    *found = false;
    if (last <= first) return 0;
    // `last` is left out, since a split there would put every sample in the dark class.
    for (int32_t k = first; k < last; ++k) {
        const int32_t h = histogram[k];
        if (h == 0) continue;
        omega += static_cast<float>(h / samples);
        mu += static_cast<float>(k * h / samples);
        const auto d = static_cast<float>((1.0 - omega) * static_cast<double>(omega));
        // Keeps the division below away from zero when nearly all samples are on one side.
        if (d > floor) {
            const float diff = mean * omega - mu;
            const float sigma = diff * diff / d;
            if (sigma > best) {
                best = sigma;
                answer = k;
                *found = true;
            }
        }
    }
    return answer;
}

// Moves the threshold by D sixteenths of the way towards the lightest level, or towards the
// darkest if D is negative. With t = 100, levels from 20 to 220 and D = 4 it becomes 130; with D =
// -4 it becomes 80. The result is always within 1 to 255.
int32_t DarkAdjust(int32_t t, int32_t lowest, int32_t highest, int32_t D) {
    if (D > 0) t += (highest - t) * D / 16;
    if (D < 0) t += (t - lowest) * D / 16;
    if (t > 255) t = 255;
    if (t < 2) t = 1;
    return t;
}

// Writes every pixel of the box, white as well as black, so it replaces what earlier steps left
// there. The box must lie within the image.
void SetByThreshold(Run& run, const Box& b, int32_t t) {
    for (int32_t y = b.y0; y <= b.y1; ++y)
        for (int32_t x = b.x0; x <= b.x1; ++x)
            run.Set(x, y, run.G(x, y) <= t);
}

Box Grown(const Run& run, Box b) {
    if (b.x0 > 0) --b.x0;
    if (b.y0 > 0) --b.y0;
    if (b.x1 + 1 < run.width) ++b.x1;
    if (b.y1 + 1 < run.height) ++b.y1;
    return b;
}

// Thresholds the whole image from a sampled histogram. It sets only black pixels, so the mono
// buffer must be all zero beforehand, and it records the lowest and highest sampled levels for
// Neighbourhood.
void WholeImage(Run& run) {
    const int32_t q8 = run.p / 8;
    // An odd sampling step that grows with the resolution: 600 gives p = 24, q8 = 3 and a step of
    // 5; low resolutions give 1, every pixel.
    const int32_t s = std::max(1, q8 + q8 % 2 + 1);
    int32_t histogram[256] = {};
    for (int32_t y = 0; y < run.height; y += s)
        for (int32_t x = 0; x < run.width; x += s)
            ++histogram[run.G(x, y)];
    // The number of positions the loops above visit: a width of 10 with step 3 samples 0, 3, 6 and
    // 9, and 9 / 3 + 1 = 4.
    const int64_t N = int64_t((run.height - 1) / s + 1) * ((run.width - 1) / s + 1);
    int32_t lo = 0, hi = 255;
    while (lo < 255 && histogram[lo] == 0)
        ++lo;
    while (hi > 0 && histogram[hi] == 0)
        --hi;
    double sum = 0;
    for (int32_t k = lo; k <= hi; ++k)
        sum += double(k) * histogram[k];
    const auto mean = static_cast<float>(sum / double(N));
    run.lowest = lo, run.highest = hi;
    int32_t T = getThreshold_OFJ(histogram, 256, static_cast<int32_t>(N), hi, lo, mean) + 8 * run.D + 8;
    // The threshold is held between 55 and 225. An image of a single level, for which Otsu returns
    // 0, therefore ends at 55.
    if (T > 225) T = 225;
    if (T < 56) T = 55;
    for (int32_t y = 0; y < run.height; ++y)
        for (int32_t x = 0; x < run.width; ++x)
            if (run.G(x, y) <= T) run.Set(x, y, true);
}

// Thins a large component by turning its lighter black pixels white; it never adds black. The
// statistics come from `copy`, the result of the whole-image step, so changes made for other
// components do not influence them.
void DarkPixels(Run& run, const Run& copy, const Box& b) {
    int32_t histogram[256] = {};
    int64_t n = 0;
    double sum = 0;
    int32_t lo = 255, hi = 0;
    for (int32_t y = b.y0; y <= b.y1; ++y)
        for (int32_t x = b.x0; x <= b.x1; ++x)
            if (copy.Black(x, y)) {
                const int32_t g = run.G(x, y);
                ++histogram[g], ++n, sum += g;
                lo = std::min(lo, g), hi = std::max(hi, g);
            }
    const int32_t w = b.x1 - b.x0 + 1, h = b.y1 - b.y0 + 1;
    const int64_t density = 100 * n / w / h;
    // Sparse boxes and those with little contrast are left as they are. A box without black pixels
    // has density 0 and leaves here too, before the division by n.
    if (density <= 15 || hi - lo < 40) return;
    const int32_t t =
        getThreshold_OFJ(histogram, 256, static_cast<int32_t>(n), hi, lo, static_cast<float>(sum / n));
    // Dense boxes get a fixed margin; in others it follows the spread above the threshold: hi =
    // 120 and t = 60 add 32.
    const int32_t offset = density > 40 ? 8 : static_cast<int32_t>(0.54 * (hi - t));
    int32_t limit = t + 4 * run.D + offset;
    if (limit > 255) limit = 255;
    if (limit < 2) limit = 1;
    for (int32_t y = b.y0; y <= b.y1; ++y)
        for (int32_t x = b.x0; x <= b.x1; ++x)
            if (run.Black(x, y) && run.G(x, y) > limit) run.Set(x, y, false);
}

// Gives one component its own Otsu threshold. The box is grown by a pixel on each side, where the
// image allows, so that the background around it is part of the histogram.
void CharacterOtsu(Run& run, const Box& box) {
    const Box b = Grown(run, box);
    int32_t histogram[256] = {};
    int32_t lo = 255, hi = 0;
    double sum = 0;
    for (int32_t y = b.y0; y <= b.y1; ++y)
        for (int32_t x = b.x0; x <= b.x1; ++x) {
            const int32_t g = run.G(x, y);
            ++histogram[g], sum += g;
            lo = std::min(lo, g), hi = std::max(hi, g);
        }
    const double samples = double(b.x1 - b.x0 + 1) * (b.y1 - b.y0 + 1);
    int32_t t = 1;
    if (hi - lo > 0) {
        bool found = false;
        const int32_t best =
            Otsu(histogram, lo, hi, samples, static_cast<float>(sum / samples), 1e-4, &found);
        // One above the split level, or 1 when the box is uniform or has no usable split.
        t = found ? best + 1 : 1;
    }
    SetByThreshold(run, b, DarkAdjust(t, lo, hi, run.D));
}

void MinMax(Run& run, const Box& box) {
    // The box is grown below without limits, so one at the image's edge has to be left out.
    if (run.TouchesBorder(box)) return;
    const Box b{box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1};
    int32_t lo = 255, hi = 0;
    for (int32_t y = b.y0; y <= b.y1; ++y)
        for (int32_t x = b.x0; x <= b.x1; ++x)
            lo = std::min<int32_t>(lo, run.G(x, y)), hi = std::max<int32_t>(hi, run.G(x, y));
    // Takes the middle between darkest and lightest: 40 and 200 give 120 before the darkness
    // adjustment.
    SetByThreshold(run, b, DarkAdjust((lo + hi) / 2, lo, hi, run.D));
}

// Thresholds each pixel from the window around it. Pixels are taken row by row, and each depends
// on results already written above and to its left, so the order cannot be changed or split up.
void Neighbourhood(Run& run, const Box& box, int32_t t0) {
    // Trims a fourteenth off each side; sides under 14 pixels are not trimmed.
    const int32_t dx = (box.x1 - box.x0 + 1) / 14, dy = (box.y1 - box.y0 + 1) / 14;
    const Box b{box.x0 + dx, box.y0 + dy, box.x1 - dx, box.y1 - dy};
    if (b.y1 < b.y0 || b.x1 < b.x0) return;
    const bool small = std::min(b.x1 - b.x0 + 1, b.y1 - b.y0 + 1) < 30;
    const int32_t r = small ? 2 : 3, contrast = small ? 30 : 32;
    // Every window must fit inside the image, so that the loops need no checks of their own. This
    // also covers the reads at x - 1 and y - 1.
    if (b.x0 < r || b.y0 < r || b.x1 + r >= run.width || b.y1 + r >= run.height) return;
    const int32_t bandLo = std::min(run.lowest + 4, t0), bandHi = std::max(run.highest - 4, t0);
    // The latest threshold, carried from pixel to pixel and from row to row, which windows without
    // enough contrast fall back on.
    int32_t W = t0;
    for (int32_t y = b.y0; y <= b.y1; ++y)
        for (int32_t x = b.x0; x <= b.x1; ++x) {
            const int32_t g = run.G(x, y);
            // Pixels outside the band keep the value they had before this step.
            if (g < bandLo || g > bandHi) continue;
            const int32_t blackNeighbours = (run.Black(x, y - 1) ? 1 : 0) + (run.Black(x - 1, y) ? 1 : 0);
            int32_t histogram[256] = {};
            int32_t mx = 0, mn = 255;
            double sum = 0, sum2 = 0;
            const int32_t n = (2 * r + 1) * (2 * r + 1);
            for (int32_t wy = y - r; wy <= y + r; ++wy)
                for (int32_t wx = x - r; wx <= x + r; ++wx) {
                    const int32_t v = run.G(wx, wy);
                    ++histogram[v], sum += v, sum2 += double(v) * v;
                    mx = std::max(mx, v), mn = std::min(mn, v);
                }
            int32_t w;
            if (mx - mn > contrast) {
                // Rounding can make the variance slightly negative, and the maximum with 0 keeps
                // the square root valid.
                const double m = sum / n, sigma = std::sqrt(std::max(0.0, sum2 / n - m * m));
                const double Z = m + 0.05 * sigma;
                w = static_cast<int32_t>(mx > Z ? Z : mx - 1);
                // Favours continuing black strokes: each black neighbour raises the threshold by
                // one level present in the window, and having none lowers it by one. With levels
                // 90, 100 and 130 and w = 95, two neighbours give 130, one gives 100 and none
                // gives 90.
                if (blackNeighbours > 0) {
                    int32_t seen = 0;
                    for (int32_t level = w + 1; level <= 254; ++level)
                        if (level >= 0 && histogram[level] != 0 && ++seen == blackNeighbours) {
                            w = level;
                            break;
                        }
                } else {
                    for (int32_t level = w - 1; level >= 1; --level)
                        if (level <= 255 && histogram[level] != 0) {
                            w = level;
                            break;
                        }
                }
                if (w < 0) w = W;
            } else {
                w = W;
            }
            run.Set(x, y, !(w < g));
            W = w;
        }
}

} // namespace

// Takes `last` before `first`, the reverse of Otsu, and does not report whether a split was found:
// no split simply returns 0.
int32_t getThreshold_OFJ(const int32_t* histogram, int32_t, int32_t samples, int32_t last, int32_t first,
                         float mean) {
    bool found = false;
    return Otsu(histogram, first, last, samples, mean, 1e-5, &found);
}

// Binarises the inclusive rectangle x0, y0 to x1, y1. The whole image is thresholded first, then,
// unless the selector is -1, its components are refined from largest to smallest. Returns -3 for
// an unsupported depth or resolution and -1 for bad input, lack of memory or failed labelling. On
// success the caller owns *outPixels and releases it with img_img2mono_free.
int32_t img_img2mono(const uint8_t* pixels, int32_t rowBytes, int32_t, int32_t, int32_t, int32_t depth,
                     float selector, float darkLevel, int32_t xRes, int32_t, int32_t x0, int32_t y0,
                     int32_t x1, int32_t y1, uint8_t** outPixels, int32_t* outRowBytes, int32_t* outWidth,
                     int32_t* outHeight, int32_t* outSize, int32_t* ox0, int32_t* oy0, int32_t* ox1,
                     int32_t* oy1) {
    *outPixels = nullptr;
    if (xRes <= -25 || (depth != 8 && depth != 24)) return -3;
    if (pixels == nullptr || x1 < x0 || y1 < y0) return -1;
    Run run;
    run.width = x1 - x0 + 1;
    run.height = y1 - y0 + 1;
    std::vector<uint8_t> greyCopy;
    if (depth == 8) {
        run.grey = pixels + static_cast<std::ptrdiff_t>(y0) * rowBytes + x0;
        run.greyRow = rowBytes;
    } else {
        int32_t size = 0;
        img_gray_cal_imginf(&run.width, &run.height, &run.greyRow, &size);
        try {
            greyCopy.resize(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {
            return -1;
        }
        // The middle byte of each three-byte pixel serves as its grey level.
        for (int32_t y = 0; y < run.height; ++y)
            for (int32_t x = 0; x < run.width; ++x)
                greyCopy[static_cast<size_t>(y) * run.greyRow + x] =
                    pixels[static_cast<std::ptrdiff_t>(y0 + y) * rowBytes +
                           3 * static_cast<std::ptrdiff_t>(x0 + x) + 1];
        run.grey = greyCopy.data();
    }
    run.p = xRes / 25;
    run.D = std::clamp(static_cast<int32_t>(darkLevel), -5, 5);
    const auto method = static_cast<int32_t>(selector);
    int32_t size = 0;
    img_mono_cal_imginf(&run.width, &run.height, &run.monoRow, &size);
    // Zeroed, hence all white, as WholeImage requires.
    run.mono = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1));
    if (run.mono == nullptr) return -1;
    WholeImage(run);
    // The reported bounds are relative to the new image, so they start at 0 wherever the source
    // rectangle was.
    auto finish = [&] {
        *outPixels = run.mono;
        *outRowBytes = run.monoRow, *outWidth = run.width, *outHeight = run.height, *outSize = size;
        *ox0 = 0, *oy0 = 0, *ox1 = run.width - 1, *oy1 = run.height - 1;
        return 0;
    };
    if (method == -1) return finish();

    std::vector<uint8_t> copyPixels(run.mono, run.mono + size);
    // Shares everything with run except the mono pixels, which stay as the whole-image step left
    // them for DarkPixels.
    Run copy = run;
    copy.mono = copyPixels.data();
    ABITMAP bmp{copyPixels.data(), size, 1, 0, run.width, run.height, run.monoRow};
    ARECT area{0, 0, run.width, run.height};
    CLbl_data labels;
    if (lbl_main2(&bmp, &area, &labels) != 0) {
        // *outPixels is still null here, so the buffer would be lost if it were not freed.
        std::free(run.mono);
        return -1;
    }
    // Components whose longer side is not above q are left alone: a resolution of 300 gives p = 12
    // and q = 10.
    const auto q = static_cast<int32_t>(0.8f * static_cast<float>(run.p) + 1.0f);
    struct Component {
        Box box;
        int32_t L, S;
    };
    std::vector<Component> components;
    // Labels count from 1.
    for (int64_t i = 1; i <= labels.count && labels.rects != nullptr; ++i) {
        const KRECT& r = labels.rects[i];
        const Box b{r.x1, r.y1, r.x2, r.y2};
        const int32_t w = b.x1 - b.x0 + 1, h = b.y1 - b.y0 + 1;
        const int32_t L = std::max(w, h), S = std::min(w, h);
        if (L > q) components.push_back({b, L, S});
    }
    // Longest first, so a component is handled before those inside its box and the test against
    // `done` can work. Equal lengths keep their label order.
    std::stable_sort(components.begin(), components.end(),
                     [](const Component& a, const Component& b) { return a.L > b.L; });
    const int32_t p = run.p;
    std::vector<Box> done;
    for (const Component& c : components) {
        // Skips shapes more than 15 times as long as they are wide.
        if (100 * c.L / c.S > 1500) continue;
        // A box within one already rethresholded is skipped, or its pixels would be decided twice.
        // Big components do not enter `done`, so what lies inside them is still treated.
        const bool inside = std::any_of(done.begin(), done.end(), [&](const Box& d) {
            return c.box.x0 >= d.x0 && c.box.y0 >= d.y0 && c.box.x1 <= d.x1 && c.box.y1 <= d.y1;
        });
        if (inside) continue;
        enum { Big, Middle, Thin, Small } kind;
        // With p = 12 and q = 10, lengths above 300 are Big. For method 0 the rest are Middle
        // above 12 and otherwise Small; for other methods they are Middle above 48, Thin from 13
        // to 48 and Small at 11 or 12.
        if (c.L > 25 * p)
            kind = Big;
        else if (method == 0 ? c.L > std::min(4 * p, std::max(p, q)) : c.L > 4 * p)
            kind = Middle;
        else if (method != 0 && c.L > std::max(p, q))
            kind = Thin;
        else
            kind = Small;
        // A long but narrow component, under 96 pixels across when p = 12, gets a threshold of its
        // own instead of thinning.
        if (kind == Big && c.S < 8 * p) kind = Middle;
        switch (kind) {
        case Big:
            DarkPixels(run, copy, c.box);
            break;
        case Middle:
            CharacterOtsu(run, c.box);
            done.push_back(c.box);
            break;
        case Thin:
            Neighbourhood(run, c.box, 0);
            done.push_back(c.box);
            break;
        case Small:
            MinMax(run, c.box);
            break;
        }
    }
    return finish();
}

void img_img2mono_free(uint8_t** pixels) {
    if (pixels == nullptr) return;
    std::free(*pixels);
    *pixels = nullptr;
}

// The record borrows the image's pixels and must not outlive them. Resolutions are 0 without a
// descriptor, and the end coordinates are inclusive.
void QVIMG2KELVAIMG(const QVIMG* image, ImageDescriptionExHandle desc, KELVAIMG* out) {
    if (image == nullptr || out == nullptr) return;
    *out = KELVAIMG{image->pData,
                    image->nDepth,
                    0,
                    image->nWidth,
                    image->nHeight,
                    image->nBPL,
                    image->nSize,
                    desc != nullptr && *desc != nullptr ? (*desc)->hRes : 0,
                    desc != nullptr && *desc != nullptr ? (*desc)->vRes : 0,
                    0,
                    0,
                    image->nWidth - 1,
                    image->nHeight - 1};
}

OSErr KELVAIMG2QVIMG(const KELVAIMG* record, QVIMG** out) {
    if (record == nullptr || out == nullptr) return -50;
    // The record's end is inclusive and the rectangle's exclusive, hence the + 1.
    QVRect rect{record->nStartY, record->nStartX, record->nEndY + 1, record->nEndX + 1};
    if (OSErr err = qvfw::NewQVIMG(out, &rect, static_cast<uint8_t>(record->nDepth))) return err;
    if (*out == nullptr) return -50;
    // The two row lengths can differ through padding, so only the part both have is copied, row by
    // row.
    const size_t bytes = static_cast<size_t>(std::min((*out)->nBPL, record->nLineBytes));
    const int32_t rows = std::min((*out)->nHeight, record->nHeight);
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy((*out)->pData + static_cast<size_t>(y) * (*out)->nBPL,
                    record->pData + static_cast<size_t>(y) * record->nLineBytes, bytes);
    return 0;
}

// params[0] is the method selector and params[1] the darkness. Only 8-bit input is accepted. `out`
// is written on success alone, and its pixels are then the caller's, to be released with
// Kelva_gray2mono_free.
int32_t Kelva_gray2mono(const KELVAIMG* grey, const int32_t* params, KELVAIMG* out) {
    if (grey == nullptr || params == nullptr || out == nullptr) return -3;
    if (grey->nDepth != 8) return -3;
    uint8_t* pixels = nullptr;
    int32_t rowBytes = 0, width = 0, height = 0, size = 0, ax0 = 0, ay0 = 0, ax1 = 0, ay1 = 0;
    const int32_t err =
        img_img2mono(grey->pData, grey->nLineBytes, grey->nWidth, grey->nHeight, grey->nImageSize, 8,
                     static_cast<float>(params[0]), static_cast<float>(params[1]), grey->nXReso, grey->nYReso,
                     grey->nStartX, grey->nStartY, grey->nEndX, grey->nEndY, &pixels, &rowBytes, &width,
                     &height, &size, &ax0, &ay0, &ax1, &ay1);
    if (err != 0) return err;
    *out =
        KELVAIMG{pixels, 1, 0, width, height, rowBytes, size, grey->nXReso, grey->nYReso, ax0, ay0, ax1, ay1};
    return 0;
}

void Kelva_gray2mono_free(int32_t, int32_t, uint8_t** pixels) {
    img_img2mono_free(pixels);
}
