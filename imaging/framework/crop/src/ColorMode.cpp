// Colour-mode judgement of a scanned page: colour dots on a 50 dpi copy decide colour or not; a grey
// copy binarised at its Otsu threshold, cleared of text and confirmed by an edge pass decides grey or
// black and white. Also the grey page's black-and-white and double-scale conversions.
#include "Crop.h"

#include "ImageLibs.h"
#include "Internal.h"
#include "MonoImage.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qvfw {
namespace {

// Finds the depth a scanned page needs, 32, 8 or 1, and converts grey pages. QDGetColorMode checks
// the framework's images and hands views of them to the KelvaGetBestDepth entries, which turn a
// level into thresholds and run JudgeMonoOrColor; the grey copy is judged only when no colour was
// found. JudgeMonoOrGray sends one bit image through Binarise, Labeling and SecondPass, each
// working on what the step before left set, so their order matters. Verdicts travel through a
// result pointer, while return values of the judges carry 0 or a negative error.
constexpr int32_t kMemory = -1002;
constexpr int32_t kDepth = -1003;
// Below this resolution the millimetre unit (resolution / 25) is zero.
constexpr int32_t kMinResolution = 25;

struct Grey {
    int32_t width = 0, height = 0, xRes = 0, yRes = 0;
    std::vector<uint8_t> px;
    uint8_t& at(int32_t x, int32_t y) { return px[size_t(y) * width + x]; }
    bool alloc(int32_t w, int32_t h, uint8_t fill) {
        width = w;
        height = h;
        try {
            px.assign(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), fill);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
};

// Picks the block size that brings r down to about 50 dpi: 300 gives 6 and 600 gives 12. Values
// between the steps land higher, as 299 is divided by 4 and gives 74.
int32_t ColourFactor(int32_t r) {
    return r < 100 ? 1 : r < 150 ? 2 : r < 200 ? 3 : r < 300 ? 4 : r < 400 ? 6 : r < 600 ? 8 : 12;
}

// The sums of the first `bytes` bytes of `rows` rows below each other, into `column` (rows <= 257, so
// that a sum stays within 16 bits). Block means are then taken from the column sums: the page is read
// once, row after row, sixteen bytes at a time where SSE2 is there (every x86-64 processor).
void ColumnSums(const uint8_t* first, int32_t rowBytes, int32_t rows, size_t bytes, uint16_t* column) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= bytes; i += 16) {
        __m128i low = zero, high = zero;
        for (int32_t r = 0; r < rows; ++r) {
            const __m128i v =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + size_t(r) * size_t(rowBytes) + i));
            low = _mm_add_epi16(low, _mm_unpacklo_epi8(v, zero));
            high = _mm_add_epi16(high, _mm_unpackhi_epi8(v, zero));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(column + i), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(column + i + 8), high);
    }
#endif
    for (; i < bytes; ++i) {
        uint16_t sum = 0;
        for (int32_t r = 0; r < rows; ++r)
            sum = uint16_t(sum + first[size_t(r) * size_t(rowBytes) + i]);
        column[i] = sum;
    }
}

// Judges the mean colour of one block by its chroma, the gap between largest and smallest channel.
// Mode 3CIS asks 5 less when the third channel is largest: with t at 30, the channels 100, 110,
// 126 have a chroma of 26 and pass, while 126, 110, 100 fail.
bool IsDot(const uint8_t* p, int32_t t, int32_t dotMode, const uint8_t* cisTable) {
    const int a = p[0], b = p[1], c = p[2];
    const int mx = std::max({a, b, c}), mn = std::min({a, b, c});
    const int chroma = mx - mn;
    if (dotMode == kColorDot3CIS) {
        if (c != mx) return mx > 60 && chroma >= t;
        return c > 60 && chroma >= t - 5;
    }
    if (mx <= 60) return false;
    if (chroma >= t) return true;
    // Only the CIS mode goes on below t, and only for blocks led by the first channel, or by the
    // second with the first close behind. With t at 30, a 195, b 200 and c 175, the chroma of 25
    // reaches the table's 24 and 4 * 5 is below 25, so the block counts.
    if (dotMode != kColorDotCIS || chroma < cisTable[mx]) return false;
    return a >= std::max(b, c) || (b == mx && 4 * (b - a) < (b - c));
}

// Colour (32) or black and white (1) from the dot image.
int32_t JudgeColor(MonoImage& dots, int64_t count, int32_t xRes, int32_t yRes, int32_t minSize,
                   int32_t* result) {
    const int32_t w = dots.width, h = dots.height;
    // Up to 10 dots count as none and a fiftieth of the page or more as colour, so only the range
    // between needs labelling. The comma expression stores the verdict, then returns 0 for
    // success.
    if (count <= 10) return *result = 1, 0;
    if (count >= int64_t(w) * h / 50) return *result = 32, 0;
    const int32_t ux = xRes / 25, uy = yRes / 25;
    // The margin kept out of the search is 4 units on a small page and 16 from 158 units on. At 50
    // dpi a unit is 2 dots, so a page 413 dots wide has 206 units and a margin of 32 dots.
    const int32_t mx = w / ux < 158 ? ux * 4 : ux * 16;
    const int32_t my = h / uy < 158 ? uy * 4 : uy * 16;
    CLbl_data labels;
    if (!LabelArea(dots, mx, my, w - mx - 1, h - my - 1, &labels)) return kMemory;
    *result = 1;
    for (int64_t i = 1; i <= labels.count; ++i) {
        const KRECT& r = labels.rects[i];
        if (std::abs(r.x2 - r.x1) + 1 >= minSize && std::abs(r.y2 - r.y1) + 1 >= minSize) {
            *result = 32;
            break;
        }
    }
    return 0;
}

// ---- stage 2 ----

bool ReduceGrey(const KELVAIMG& src, Grey& out) {
    const int32_t r = src.nXReso;
    auto px = [&](int32_t x, int32_t y) { return int(src.pData[size_t(y) * src.nLineBytes + x]); };
    if (r == 150) {
        if (!out.alloc(src.nWidth / 3 * 2, src.nHeight / 3 * 2, 0)) return false;
        out.xRes = 100;
        out.yRes = src.nYReso / 3 * 2;
        for (int32_t j = 0; j < out.height; ++j) {
            // Three source rows make two output rows, and columns likewise. nr is the outer row of
            // the three and fr the middle one shared by both, so output rows 0 and 1 read the
            // pairs 0, 1 and 2, 1. The weights add up to 256, about 4, 2, 2 and 1 ninths, which
            // the shift by 8 takes out again.
            const int32_t r0 = j + j / 2, nr = r0 + (j & 1), fr = r0 + 1 - (j & 1);
            for (int32_t k = 0; k < out.width; ++k) {
                const int32_t c0 = k + k / 2, nc = c0 + (k & 1), fc = c0 + 1 - (k & 1);
                out.at(k, j) =
                    uint8_t((114 * px(nc, nr) + 57 * px(fc, nr) + 57 * px(nc, fr) + 28 * px(fc, fr)) >> 8);
            }
        }
        return true;
    }
    // Other resolutions come down to about 100 dpi in whole blocks, 3 x 3 at 300 and 6 x 6 at 600.
    // Columns and rows that fill no block are dropped.
    const int32_t n = r < 150 ? 1 : r < 300 ? 2 : r < 400 ? 3 : r < 600 ? 4 : 6;
    if (!out.alloc(src.nWidth / n, src.nHeight / n, 0)) return false;
    out.xRes = r / n;
    out.yRes = src.nYReso / n;
    std::vector<uint16_t> column;
    try {
        column.resize(size_t(out.width) * size_t(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t j = 0; j < out.height; ++j) {
        ColumnSums(src.pData + size_t(j) * size_t(n) * size_t(src.nLineBytes), src.nLineBytes, n,
                   column.size(), column.data());
        const uint16_t* c = column.data();
        for (int32_t k = 0; k < out.width; ++k, c += n) {
            int32_t sum = 0;
            for (int32_t dx = 0; dx < n; ++dx)
                sum += c[dx];
            out.at(k, j) = uint8_t(sum / (n * n));
        }
    }
    return true;
}

// Otsu's method: running sums give the variance between the two classes at each level, and the
// level with the largest wins, the lowest one on a tie. An empty page or one of a single grey
// scores 0 throughout and returns 0, which JudgeMonoOrGray raises to 160.
int32_t OtsuThreshold(const Grey& g) {
    double hist[256] = {};
    for (uint8_t v : g.px)
        hist[v] += 1;
    const float total = float(g.px.size());
    float p[256], mT = 0;
    for (int k = 0; k < 256; ++k) {
        p[k] = total > 0 ? float(hist[k]) / total : 0.0f;
        mT += float(k) * p[k];
    }
    float w = 0, m = 0, best = -1;
    int32_t t = 0;
    for (int k = 0; k < 256; ++k) {
        w += p[k];
        m += float(k) * p[k];
        const float d = w * (1 - w);
        const float value = d < 0.00001f ? 0.0f : (mT * w - m) * (mT * w - m) / d;
        if (value > best) {
            best = value;
            t = k;
        }
    }
    return t;
}

// A bit stays set only where the pixel lies in a run of at least 8 pixels darker than t both along
// the row and down the column. At 100 dpi that is about 2 mm, more than the strokes of ordinary
// text. Bits are not cleared beforehand, so bw must come in empty.
void Binarise(Grey& g, int32_t t, MonoImage& bw) {
    for (int32_t y = 0; y < g.height; ++y) {
        int32_t x = 0;
        // Darkness that touches the left edge is skipped. A run reaching the right edge is dropped
        // too, since only a lighter pixel writes a run out.
        while (x < g.width && g.at(x, y) < t)
            ++x;
        int32_t run = 0;
        for (; x < g.width; ++x) {
            if (g.at(x, y) < t) {
                ++run;
                continue;
            }
            if (run >= 8)
                for (int32_t i = x - run; i < x; ++i)
                    bw.set(i, y);
            run = 0;
        }
    }
    for (int32_t x = 0; x < g.width; ++x) {
        int32_t run = 0;
        // One step past the last row closes a run that reaches the bottom, so a short one there is
        // cleared as well.
        for (int32_t y = 0; y <= g.height; ++y) {
            if (y < g.height && g.at(x, y) < t) {
                ++run;
                continue;
            }
            if (run >= 1 && run <= 7)
                for (int32_t i = y - run; i < y; ++i)
                    bw.clear(x, i);
            run = 0;
        }
    }
}

// Labels the inner area (a margin of four millimetre units) and tests for a component larger than
// long x short millimetres either way; with `stop` the first such component ends the search, else
// the smaller ones are cleared from the image. -1002 when labelling fails.
int32_t Labeling(MonoImage& bw, int32_t xRes, int32_t yRes, double longMm, double shortMm, bool stop,
                 bool* found) {
    const int32_t left = xRes / 25 * 4, top = yRes / 25 * 4;
    CLbl_data labels;
    if (!LabelArea(bw, left, top, bw.width - 1 - left, bw.height - 1 - top, &labels)) return kMemory;
    // For 10 by 2 mm at 100 dpi the limits are 39 and 7. As dx and dy are one less than the box
    // size and must exceed them, a box needs at least 41 by 9 pixels.
    const auto L = int32_t(longMm / 25.4 * xRes), S = int32_t(shortMm / 25.4 * xRes);
    *found = false;
    for (int64_t i = 1; i <= labels.count; ++i) {
        const KRECT& r = labels.rects[i];
        const int32_t dx = r.x2 - r.x1, dy = r.y2 - r.y1;
        if ((dx > S && dy > L) || (dx > L && dy > S)) {
            *found = true;
            if (stop) break;
            continue;
        }
        // The whole bounding box is wiped, including bits of a neighbour that reach into it. The
        // rectangles were taken before, so later size tests are not affected.
        for (int32_t y = r.y1; y <= r.y2; ++y)
            for (int32_t x = r.x1; x <= r.x2; ++x)
                bw.clear(x, y);
    }
    return 0;
}

// Drops runs shorter than 3 bits and closes one-bit gaps, along the rows first and then down the
// columns of that result. The bit behind a long run is set, and the run goes on only if the next
// bit is set too: along a row 11101 becomes 11111, and 11100110 becomes 11110000.
void DeleteThinRuns(MonoImage& bw) {
    constexpr int32_t kLength = 3;
    for (int32_t y = 0; y < bw.height; ++y) {
        int32_t run = 0;
        for (int32_t x = 0; x < bw.width; ++x) {
            if (bw.get(x, y)) {
                ++run;
            } else if (run >= kLength) {
                bw.set(x, y);
                run = x + 1 < bw.width && bw.get(x + 1, y) ? run + 1 : 0;
            } else {
                for (int32_t i = x - run; i < x; ++i)
                    bw.clear(i, y);
                run = 0;
            }
        }
    }
    std::vector<int32_t> runs(size_t(std::max(bw.width, 0)), 0);
    for (int32_t y = 0; y < bw.height; ++y) {
        const bool bottom = y == bw.height - 1;
        for (int32_t x = 0; x < bw.width; ++x) {
            int32_t& run = runs[size_t(x)];
            if (bw.get(x, y)) {
                ++run;
                if (bottom && run < kLength)
                    for (int32_t i = y - run + 1; i <= y; ++i)
                        bw.clear(x, i);
                if (bottom) run = 0;
            } else if (run >= kLength) {
                bw.set(x, y);
                run = !bottom && bw.get(x, y + 1) ? run + 1 : 0;
            } else {
                for (int32_t i = y - run; i < y; ++i)
                    bw.clear(x, i);
                run = 0;
            }
        }
    }
}

// Looks on a half-size copy for an area of real grey rather than solid black. A half pixel takes
// part only if all four of its bits are still set. In hg 255 means outside; kept pixels are darker
// than a threshold of at most 210, so their mean cannot collide with it. Soft rims are peeled
// first, because they would otherwise pass for grey tones around black areas.
int32_t SecondPass(Grey& g, MonoImage& bw, int32_t* result) {
    const int32_t hw = g.width / 2, hh = g.height / 2;
    MonoImage half;
    Grey hg;
    if (!half.alloc(hw, hh) || !hg.alloc(hw, hh, 255)) return kMemory;
    hg.xRes = g.xRes / 2;
    hg.yRes = g.yRes / 2;
    for (int32_t y = 0; y < hh; ++y)
        for (int32_t x = 0; x < hw; ++x)
            if (bw.get(2 * x, 2 * y) && bw.get(2 * x + 1, 2 * y) && bw.get(2 * x, 2 * y + 1) &&
                bw.get(2 * x + 1, 2 * y + 1))
                half.set(x, y);
    const int32_t m = hg.xRes / 25 * 4, mc = hg.yRes / 25 * 4;
    for (int32_t y = m; y < hh - m; ++y)
        for (int32_t x = mc; x < hw - mc; ++x) {
            if (half.get(x, y)) {
                const int v = (g.at(2 * x, 2 * y) + g.at(2 * x + 1, 2 * y) + g.at(2 * x, 2 * y + 1) +
                               g.at(2 * x + 1, 2 * y + 1)) >>
                              2;
                hg.at(x, y) = uint8_t(v);
                // Peels the rim where an area begins: if the pixel two back is outside and the
                // last one is over 15 levels lighter than this one, the last becomes outside too.
                // So 255, 180, 120 turns into 255, 255, 120. The else branch does the same where
                // an area ends.
                if (x >= 2 && hg.at(x - 2, y) == 255 && hg.at(x - 1, y) - v > 15) hg.at(x - 1, y) = 255;
                if (y >= 2 && hg.at(x, y - 2) == 255 && hg.at(x, y - 1) - v > 15) hg.at(x, y - 1) = 255;
            } else {
                if (x >= 2 && hg.at(x - 1, y) != 255 && hg.at(x - 1, y) - hg.at(x - 2, y) > 15)
                    hg.at(x - 1, y) = 255;
                if (y >= 2 && hg.at(x, y - 1) != 255 && hg.at(x, y - 1) - hg.at(x, y - 2) > 15)
                    hg.at(x, y - 1) = 255;
            }
        }
    // Offsets of twelve neighbours, row first and column second. They reach two pixels out, hence
    // the border of two in the loops.
    static constexpr int kSamples[12][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 0}, {-1, 2}, {0, -1},
                                            {0, 1},   {1, -2}, {1, 0},   {1, 2},  {2, -1}, {2, 1}};
    for (int32_t y = 2; y < hh - 2; ++y)
        for (int32_t x = 2; x < hw - 2; ++x) {
            const int v = hg.at(x, y);
            if (v == 255) continue;
            bool white = false;
            int diff = 0;
            for (const auto& s : kSamples) {
                const int u = hg.at(x + s[1], y + s[0]);
                white = white || u == 255;
                diff = std::max(diff, std::abs(u - v));
            }
            // Varying tone well inside an area is kept. Pixels that are even or next to the
            // outside stay only from 91 upward, so an even grey of 120 is kept while an even black
            // of 30 is cleared and does not make the page grey.
            if (!white && diff > 5) {
                half.set(x, y);
            } else {
                half.clear(x, y);
                if (v >= 91) half.set(x, y);
            }
        }
    DeleteThinRuns(half);
    bool found = false;
    if (int32_t err = Labeling(half, hg.xRes, hg.yRes, 4.0, 2.0, true, &found)) return err;
    *result = found ? 8 : 1;
    return 0;
}

// Neither threshold falls as the level rises, so a higher level is stricter about colour. Null
// means level 0, and a level out of range gets the level 0 values as well: 35 and 4, or 30 and 3
// with ex.
void LevelThresholds(const int32_t* level, bool ex, int32_t* chroma, int32_t* minSize) {
    static constexpr int32_t kChroma[5] = {30, 35, 35, 40, 40}, kSize[5] = {3, 3, 4, 7, 12};
    static constexpr int32_t kChromaEx[7] = {20, 25, 25, 30, 35, 40, 40}, kSizeEx[7] = {2, 2, 3, 3, 4, 7, 12};
    const int32_t l = level != nullptr ? *level : 0;
    if (!ex) {
        const bool in = l >= -2 && l <= 2;
        *chroma = in ? kChroma[l + 2] : 35;
        *minSize = in ? kSize[l + 2] : 4;
    } else {
        const bool in = l >= -3 && l <= 3;
        *chroma = in ? kChromaEx[l + 3] : 30;
        *minSize = in ? kSizeEx[l + 3] : 3;
    }
}

// The grey copy is judged only after a colour verdict of 1, which is also the starting value when
// there is no colour image. A negative return is an error code, not a depth.
int32_t BestDepth(const KELVAIMG* colour, int32_t level, int32_t dotMode, const KELVAIMG* grey,
                  KELVADOptG option) {
    int32_t result = 1;
    if (colour != nullptr) {
        int32_t chroma, minSize;
        LevelThresholds(&level, true, &chroma, &minSize);
        if (int32_t err = JudgeMonoOrColor(colour, minSize, chroma, dotMode, &result)) return err;
    }
    if (result == 1 && grey != nullptr)
        if (int32_t err = JudgeMonoOrGray(grey, option, &result)) return err;
    return result;
}

} // namespace

int32_t JudgeMonoOrColor(const KELVAIMG* img, int32_t minSize, int32_t chromaThreshold, int32_t dotMode,
                         int32_t* result) {
    if (img == nullptr || result == nullptr || img->pData == nullptr ||
        (img->nDepth != 24 && img->nDepth != 32))
        return kDepth;
    if (img->nXReso < kMinResolution || img->nYReso < kMinResolution) return kDepth;
    const int32_t n = ColourFactor(img->nXReso);
    const int32_t w = img->nWidth / n, h = img->nHeight / n;
    MonoImage dots;
    if (!dots.alloc(w, h)) return kMemory;
    // Chroma limits of the CIS mode by brightness: the full threshold up to 160, then falling to
    // 10 less at 230 and beyond. A threshold of 30 gives 30 at 160, 24 at 200 and 20 at 230.
    uint8_t cisTable[256];
    for (int v = 0; v < 256; ++v)
        cisTable[v] = uint8_t(std::max(0, v <= 160   ? chromaThreshold
                                          : v <= 230 ? chromaThreshold - 10 + (230 - v) / 7
                                                     : chromaThreshold - 10));
    // Each dot is the mean of an n x n block of pixels, channel by channel; a 32-bit pixel's channels
    // follow its first byte.
    const int bpp = img->nDepth == 32 ? 4 : 3, skip = img->nDepth == 32 ? 1 : 0;
    std::vector<uint16_t> column;
    try {
        column.resize(size_t(w) * size_t(n) * size_t(bpp));
    } catch (const std::bad_alloc&) {
        return kMemory;
    }
    int64_t count = 0;
    for (int32_t j = 0; j < h; ++j) {
        ColumnSums(img->pData + size_t(j) * size_t(n) * size_t(img->nLineBytes), img->nLineBytes, n,
                   column.size(), column.data());
        const uint16_t* block = column.data() + skip;
        for (int32_t k = 0; k < w; ++k, block += size_t(n) * bpp) {
            int32_t a = 0, b = 0, c = 0;
            const uint16_t* p = block;
            for (int32_t dx = 0; dx < n; ++dx, p += bpp)
                a += p[0], b += p[1], c += p[2];
            const uint8_t px[3] = {uint8_t(a / (n * n)), uint8_t(b / (n * n)), uint8_t(c / (n * n))};
            if (IsDot(px, chromaThreshold, dotMode, cisTable)) {
                dots.set(k, j);
                ++count;
            }
        }
    }
    return JudgeColor(dots, count, img->nXReso / n, img->nYReso / n, minSize, result);
}

// Only a page that still has a component over 10 by 2 mm after Binarise goes on to SecondPass;
// others are black and white. Labeling runs without stop here, because SecondPass needs the
// smaller components gone from the image.
int32_t JudgeMonoOrGray(const KELVAIMG* grey, KELVADOptG option, int32_t* result) {
    if (grey == nullptr || result == nullptr || grey->pData == nullptr || grey->nDepth != 8) return kDepth;
    if (grey->nXReso < kMinResolution || grey->nYReso < kMinResolution) return kDepth;
    Grey g;
    if (!ReduceGrey(*grey, g)) return kMemory;
    const int32_t t = std::clamp(OtsuThreshold(g), 160, 210);
    MonoImage bw;
    if (!bw.alloc(g.width, g.height)) return kMemory;
    Binarise(g, t, bw);
    if (option.a3FacingPage == 1) {
        // Blanks a band 10 mm wide down the middle, 39 pixels at 100 dpi, so that a fold there
        // does not count as a picture. A page no wider than the band is left alone.
        const auto b = int32_t(g.xRes * 10 / 25.4);
        if (b < g.width)
            for (int32_t y = 0; y < g.height; ++y)
                for (int32_t x = (g.width - b) / 2; x < (g.width - b) / 2 + b; ++x)
                    bw.clear(x, y);
    }
    bool found = false;
    if (int32_t err = Labeling(bw, g.xRes, g.yRes, 10.0, 2.0, false, &found)) return err;
    if (!found) return *result = 1, 0;
    return SecondPass(g, bw, result);
}

int32_t KelvaGetBestDepth(const KELVAIMG* colour, const int32_t* level) {
    if (colour == nullptr) return 1;
    int32_t chroma, minSize, result = 1;
    LevelThresholds(level, false, &chroma, &minSize);
    if (int32_t err = JudgeMonoOrColor(colour, minSize, chroma, kColorDotPlain, &result)) return err;
    return result;
}

int32_t KelvaGetBestDepthEx(const KELVAIMG* colour, const int32_t* level, const KELVAIMG* grey,
                            KELVADOptG option) {
    return BestDepth(colour, level != nullptr ? *level : 0, kColorDotPlain, grey, option);
}

int32_t KelvaGetBestDepthEx2(const KELVAIMG* colour, int64_t flags, int32_t, const KELVAIMG* grey,
                             KELVADOptG option) {
    // The low 32 bits hold the dot mode and the high 32 the signed level: level 1 with mode 16 is
    // 0x100000010. Modes other than 16 and 17 fall back to the plain test.
    const auto low = int32_t(uint64_t(flags) & 0xFFFFFFFFu);
    const auto level = int32_t(uint64_t(flags) >> 32);
    return BestDepth(colour, level, low == kColorDotCIS || low == kColorDot3CIS ? low : kColorDotPlain, grey,
                     option);
}

// Answers 32 whenever the page cannot be judged, be it for a missing image, an unfit depth or an
// error from the judges, so a failed test does not cost the page its colour. With
// nBestDepthFunction at 1 the dot mode has no effect.
int32_t QDGetColorMode(QVIMG* colour, ImageDescriptionExHandle colourDesc, QVIMG* grey,
                       ImageDescriptionExHandle greyDesc, int32_t a3Mode, int32_t dotMode, int32_t level) {
    if (colour == nullptr || colourDesc == nullptr || *colourDesc == nullptr) return 32;
    if ((*colourDesc)->depth != 32 && (*colourDesc)->depth != 24) return 32;
    if (grey != nullptr && (greyDesc == nullptr || *greyDesc == nullptr ||
                            ((*greyDesc)->depth != 8 && (*greyDesc)->depth != 40)))
        return 32;
    KELVAIMG colourView{}, greyView{};
    QVIMG2KELVAIMG(colour, colourDesc, &colourView);
    KELVADOptG option{};
    option.a3FacingPage = a3Mode == 1 ? 1 : 0;
    const uint64_t flags = uint64_t(uint32_t(dotMode == 16 || dotMode == 17 ? dotMode : 0)) |
                           (uint64_t(uint32_t(level >= -2 && level <= 2 ? level : 0)) << 32);
    const bool firstGeneration = globalParams().nBestDepthFunction == 1;
    int32_t result;
    if (grey != nullptr) {
        QVIMG2KELVAIMG(grey, greyDesc, &greyView);
        greyView.nDepth = 8;
        result = firstGeneration ? KelvaGetBestDepthEx(&colourView, &level, &greyView, option)
                                 : KelvaGetBestDepthEx2(&colourView, int64_t(flags), 0, &greyView, option);
    } else if (firstGeneration) {
        result = KelvaGetBestDepth(&colourView, &level);
        if (result == 24) result = 32;
    } else {
        result = KelvaGetBestDepthEx2(&colourView, int64_t(flags), 0, nullptr, option);
    }
    return result < 0 ? 32 : result;
}

// converterResult receives the converter's own code, while the return value tells whether a QVIMG
// came out. desc is changed only on full success, so after a failure it still describes the grey
// page.
int32_t QDGray2Mono(QVIMG* grey, ImageDescriptionExHandle desc, QVIMG** out, int32_t darkLevel,
                    int32_t* converterResult) {
    if (grey == nullptr || desc == nullptr || *desc == nullptr || out == nullptr ||
        converterResult == nullptr)
        return -50;
    *converterResult = 0;
    KELVAIMG view{}, mono{};
    QVIMG2KELVAIMG(grey, desc, &view);
    const int32_t params[4] = {0, darkLevel, 0, 0};
    const int32_t code = Kelva_gray2mono(&view, params, &mono);
    *converterResult = code;
    int32_t result = 0;
    if (code < 0 || mono.pData == nullptr) {
        result = -4960;
    } else {
        for (int32_t i = 0; i < mono.nImageSize; ++i)
            mono.pData[i] = uint8_t(~mono.pData[i]);
        result = KELVAIMG2QVIMG(&mono, out);
        if (result == 0) {
            (*desc)->dataSize = (*out)->nSize;
            (*desc)->depth = 1;
        }
    }
    // Runs after a failed conversion too, and must stay behind KELVAIMG2QVIMG, which reads these
    // pixels.
    Kelva_gray2mono_free(0, 0, &mono.pData);
    return result;
}

// The scaler writes straight into the pixels of the new image. On success desc is rewritten to
// describe that image and no longer fits grey; width and resolution double together, so the size
// on paper stays the same.
int32_t QDGray2TimeScale(QVIMG* grey, ImageDescriptionExHandle desc, QVIMG** out, int32_t* converterResult) {
    if (grey == nullptr || desc == nullptr || *desc == nullptr || out == nullptr ||
        converterResult == nullptr)
        return -50;
    *converterResult = 0;
    QVRect rect{0, 0, grey->nHeight * 2, grey->nWidth * 2};
    if (OSErr err = NewQVIMG(out, &rect, uint8_t(grey->nDepth))) return err;
    if (*out == nullptr) return -4960;
    KELVAIMG view{};
    QVIMG2KELVAIMG(grey, desc, &view);
    view.nDepth = view.nDepth == 40 ? 8 : view.nDepth;
    KELVAIMG result{};
    result.pData = (*out)->pData;
    result.nLineBytes = (*out)->nBPL;
    const int32_t scale[4] = {20, 0, 0, 0};
    const int32_t code = Kelva_gray_scale(&view, scale, &result);
    *converterResult = code;
    // A code of -2 is let through as success and stays readable in converterResult; other negative
    // codes dispose of the new image.
    if (code < 0 && code != -2) {
        DisposeQVIMG(*out);
        *out = nullptr;
        return -4960;
    }
    ImageDescriptionEx& d = **desc;
    d.width *= 2;
    d.height *= 2;
    d.hRes *= 2;
    d.vRes *= 2;
    d.dataSize = (*out)->nSize;
    d.depth = 8;
    return 0;
}

} // namespace qvfw
