// Error diffusion of grey pages into black and white (a page threshold from the histogram, five
// working levels from it and the darkness setting, an edge rule that keeps strokes sharp, and a
// Floyd-Steinberg spread of the remaining error over 2 x 2 blocks), and the 2x grey enlargement.
#include "Internal.h"

#include "ImageLibs.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qvfw {

// Tries each threshold from 10 to 239 and keeps the one with the least weighted squared distance
// between greys and the centre of their class. Scaling the whole histogram would not change the
// answer.
int32_t HistogramSplit(const double* percent) {
    double best = 0;
    int32_t split = 10;
    for (int32_t t = 10; t <= 239; ++t) {
        double cost = 0;
        for (int g = 0; g < 256; ++g) {
            // The centres are the midpoints of the two ranges, not the mean greys found in them.
            // For t = 100 they are 50 and 177.5.
            const double centre = g < t ? t / 2.0 : t + (255 - t) / 2.0;
            cost += percent[g] * (centre - g) * (centre - g);
        }
        // The first candidate seeds the minimum. The strict comparison then keeps the lowest
        // threshold when costs are equal.
        if (t == 10 || cost < best) {
            best = cost;
            split = t;
        }
    }
    return split;
}

// Adds a row of offsets, chosen by the darkness setting, to the limited threshold. At setting 0
// and threshold 190 the levels are white 220, black 190, diffuse 140, floor 100 and edge 30. The
// order floor < diffuse < black < white holds in every row, and the tests in the diffusion rely on
// it.
DiffusionLevels WorkingLevels(int32_t threshold, int32_t darklevel) {
    const int32_t P = std::clamp(threshold, 180, 200);
    struct Row {
        int32_t white, black, diffuse, floor, edge;
    };
    static constexpr Row kRows[11] = {
        {-50, -80, -130, -170, 30}, {-30, -60, -110, -150, 30}, {-10, -40, -90, -130, 30},
        {10, -20, -70, -110, 30},   {20, -10, -60, -100, 30},   {30, 0, -50, -90, 30},
        {35, 5, -45, -85, 25},      {40, 10, -40, -80, 20},     {50, 20, -30, -70, 15},
        {60, 30, -20, -60, 10},     {70, 40, -10, -50, 5}};
    // An out-of-range setting is treated as the neutral 0, not as the nearest end.
    if (darklevel < -5 || darklevel > 5) darklevel = 0;
    const Row& r = kRows[darklevel + 5];
    int32_t white = P + r.white;
    // These are just the cases where the sum would pass 254: 200 + 70 = 270 would wrap to 14 in a
    // byte. One step below each limit the sum is 254, so the cast to uint8_t is exact. At the
    // other end the lowest level is 180 - 170 = 10.
    if ((darklevel == 4 && threshold >= 195) || (darklevel == 5 && threshold >= 185)) white = 255;
    return DiffusionLevels{uint8_t(white), uint8_t(P + r.black), uint8_t(P + r.diffuse), uint8_t(P + r.floor),
                           uint8_t(r.edge)};
}

namespace {

using Levels = DiffusionLevels;

constexpr OSErr kParamErr = -50;
// Returned by Diffuse when the error rows cannot be allocated.
constexpr OSErr kNoBuffer = -4960;

// Histogram threshold over every fourth row and column.
int32_t PageThreshold(const uint8_t* px, int32_t width, int32_t height, int32_t rowBytes) {
    double percent[256] = {};
    // Rounding up matches the number of loop steps: a width of 10 samples columns 0, 4 and 8, and
    // (10 + 3) / 4 is 3.
    const double samples = double((width + 3) / 4) * double((height + 3) / 4);
    for (int32_t y = 0; y < height; y += 4)
        for (int32_t x = 0; x < width; x += 4)
            percent[px[size_t(y) * rowBytes + x]] += 1;
    for (double& p : percent)
        p = p * 100.0 / samples;
    return HistogramSplit(percent);
}

// 1-bit output with a chosen sense: `blackSet` sets bits for black (else black clears them).
struct BitOut {
    uint8_t* px;
    int32_t rowBytes;
    bool blackSet;
    void paint(int32_t x, int32_t y, bool black) const {
        // The leftmost pixel is the highest bit of its byte, so x = 10 is mask 0x20 in byte 1.
        uint8_t& b = px[size_t(y) * rowBytes + (x >> 3)];
        const auto mask = uint8_t(0x80 >> (x & 7));
        // One comparison covers both senses: the bit is set for black when blackSet is true, and
        // for white when it is false.
        if (black == blackSet)
            b |= mask;
        else
            b &= uint8_t(~mask);
    }
};

// Two rows of error cells, one per block, with a spare cell at each end.
struct ErrorRows {
    char** handle = nullptr;
    int32_t* cur = nullptr;
    int32_t* next = nullptr;
    int32_t cells = 0;
    // Both rows share one allocation. The pointers start one cell in, so indices -1 and width are
    // valid and diffuse can write to both sides without testing for the borders.
    bool alloc(int32_t width) {
        cells = width + 2;
        handle = NewHandle(size_t(cells) * 2 * sizeof(int32_t));
        if (handle == nullptr) return false;
        cur = reinterpret_cast<int32_t*>(*handle) + 1;
        next = cur + cells;
        return true;
    }
    ~ErrorRows() { DisposeHandle(handle); }
    // Makes the errors collected for the following block row current and clears the old row for
    // reuse. Clearing starts at next - 1 so that the spare cells are included.
    void advance() {
        std::swap(cur, next);
        std::memset(next - 1, 0, size_t(cells) * sizeof(int32_t));
    }
    // Step 4 at the block of cell c: true when the block turns black.
    bool diffuse(int32_t c, int32_t v, const Levels& l) {
        // Cells hold sixteenths, matching the weights 7 + 3 + 5 + 1 = 16. With diffuse 140, floor
        // 100 and white 220, a first block of 150 stays white with e = -70 >> 1 = -35 and passes
        // -245 to the right. A second block of 150 then sees 150 - 16 = 134 and turns black.
        const int32_t acc = v + (cur[c] >> 4);
        int32_t e;
        bool black = false;
        if (acc < l.diffuse) {
            black = true;
            // Black leaves a positive error that lightens the neighbours, and anything at or below
            // the floor leaves none.
            e = std::max(acc - int32_t(l.floor), 0);
        } else {
            // White leaves a negative error, halved, that darkens the neighbours.
            e = (-std::max(int32_t(l.white) - acc, 0)) >> 1;
        }
        cur[c + 1] += 7 * e;
        next[c - 1] += 3 * e;
        next[c] += 5 * e;
        next[c + 1] += e;
        return black;
    }
};

// Read-only view of a page with one byte per pixel. It does not own the pixels and checks no
// coordinates.
struct Source {
    const uint8_t* px;
    int32_t width, height, rowBytes;
    int32_t at(int32_t x, int32_t y) const { return px[size_t(y) * rowBytes + x]; }
    // Finds the lightest and darkest of the eight pixels at distance d, leaving out the centre.
    // The caller must stay at least d away from each border.
    void around(int32_t x, int32_t y, int32_t d, int32_t* mx, int32_t* mn) const {
        *mx = 0;
        *mn = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0) continue;
                const int32_t v = at(x + dx * d, y + dy * d);
                *mx = std::max(*mx, v);
                *mn = std::min(*mn, v);
            }
    }
};

// The same-size diffusion; `scale` 2 writes each source pixel as a 2 x 2 group of output bits.
bool DiffuseBlocks(const Source& s, const Levels& l, int32_t d, const BitOut& out, int32_t scale) {
    ErrorRows err;
    if (!err.alloc(s.width)) return false;
    auto paint = [&](int32_t x, int32_t y, bool black) {
        for (int32_t dy = 0; dy < scale; ++dy)
            for (int32_t dx = 0; dx < scale; ++dx)
                out.paint(x * scale + dx, y * scale + dy, black);
    };
    // Works on the 2 x 2 block holding (x, y), so (7, 5) covers columns 6 and 7 of rows 4 and 5.
    // Only pixels below the black level are painted, which keeps light pixels on a stroke's border
    // from being thickened into it.
    auto blackenDark = [&](int32_t x, int32_t y) {
        for (int32_t dy = 0; dy < 2; ++dy)
            for (int32_t dx = 0; dx < 2; ++dx) {
                const int32_t px = (x & ~1) + dx, py = (y & ~1) + dy;
                if (px < s.width && py < s.height && s.at(px, py) < l.black) paint(px, py, true);
            }
    };
    // Paints the whole block whatever its pixels hold, clipped where an odd page size cuts the
    // block short.
    auto paintBlock = [&](int32_t x, int32_t y, bool black) {
        for (int32_t dy = 0; dy < 2; ++dy)
            for (int32_t dx = 0; dx < 2; ++dx)
                if ((x & ~1) + dx < s.width && (y & ~1) + dy < s.height)
                    paint((x & ~1) + dx, (y & ~1) + dy, black);
    };
    // A page too low for the neighbour distance is no failure: the output stays as the caller
    // filled it.
    if (2 * d >= s.height) return true;
    // The margins of d on all sides keep every read in around inside the page.
    for (int32_t y = d; y <= s.height - d - 1; ++y) {
        for (int32_t x = d; x <= s.width - d - 1; ++x) {
            const int32_t v = s.at(x, y);
            // Background keeps the output's initial white and neither uses nor changes the error
            // cells.
            if (v > l.white) continue;
            bool fired = false;
            if (v < l.floor) {
                blackenDark(x, y);
                continue;
            }
            // Edge rule: a pixel much lighter than some neighbour clears its block, and one much
            // darker than some neighbour blackens the dark pixels of its block. Both can apply, as
            // with v = 150, neighbours 100 and 200 and edge 30. The blackening must come second so
            // that it wins.
            if (v < l.black) {
                int32_t mx, mn;
                s.around(x, y, d, &mx, &mn);
                if (v - mn > l.edge) {
                    paintBlock(x, y, false);
                    fired = true;
                }
                if (mx - v > l.edge) {
                    blackenDark(x, y);
                    fired = true;
                }
            }
            // Only the top left pixel of a block decides by diffusion, so each block takes part at
            // most once. Pixels visited later can still repaint it through the dark and edge
            // rules.
            if (fired || (x & 1) || (y & 1) || v >= l.white) continue;
            if (err.diffuse(x / 2, v, l)) paintBlock(x, y, true);
        }
        // A block row is complete after its odd line, so the error rows move on every second line.
        if (y & 1) err.advance();
    }
    return true;
}

// Whether the 17 bytes from p are all above `white`. Every output pixel made from such bytes (a byte
// or the mean of two or four of them) is above it too, and is left as it is.
#if defined(__SSE2__)
inline bool AllAbove(const uint8_t* p, __m128i floor) {
    // The minimum of the bytes at p and at p + 1 covers all 17 in one 16-byte vector.
    const __m128i m = _mm_min_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)));
    // SSE2 has no unsigned byte comparison. The maximum with floor leaves m unchanged exactly
    // where m >= floor, so floor has to be the white level plus one.
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(m, floor), m)) == 0xFFFF;
}
#else
// Here the second argument is the white level itself, unlike in the SSE2 version.
inline bool AllAbove(const uint8_t* p, uint8_t white) {
    for (int i = 0; i < 17; ++i)
        if (p[i] <= white) return false;
    return true;
}
#endif

// The doubled diffusion with decisions per output pixel. Runs of 32 output pixels whose 17 source
// bytes in each row they are made from lie above the white level are passed over at once (the white
// background of a page); every other run goes pixel by pixel.
bool DiffuseDoubled(const Source& s, const Levels& l, int32_t d, const BitOut& out) {
    const int32_t ow = 2 * s.width, oh = 2 * s.height;
    ErrorRows err;
    if (!err.alloc(ow)) return false;
    constexpr int32_t kRun = 32;
    // At white level 255 no byte can lie above it, and adding one in the SSE2 branch would wrap to
    // 0 and let every run be skipped.
    const bool skips = l.white < 255;
#if defined(__SSE2__)
    const __m128i floor = _mm_set1_epi8(char(l.white + 1));
#else
    const uint8_t floor = l.white;
#endif
    // Keeps the right and lower neighbours used for averaging inside the page, since d is at least
    // 1.
    const int32_t last = ow - 2 * d - 1;
    for (int32_t j = 2 * d; j <= oh - 2 * d - 1; ++j) {
        const uint8_t* upper = s.px + size_t(j / 2) * s.rowBytes;
        // Only odd output rows mix in the next source row, so even rows need a single test.
        const uint8_t* lower = (j & 1) ? upper + s.rowBytes : nullptr;
        // k starts even and moves on by whole runs.
        for (int32_t k = 2 * d; k <= last;) {
            int32_t stop = last + 1;
            // A run is tested only when it fits completely, which also keeps the seventeenth byte
            // inside the row. Skipping changes no result, because the pixel loop passes over such
            // values without touching the error cells either.
            if (skips && k + kRun <= stop) {
                if (AllAbove(upper + k / 2, floor) && (lower == nullptr || AllAbove(lower + k / 2, floor))) {
                    k += kRun;
                    continue;
                }
                // After a run with some darker content has been handled, the outer loop tests the
                // next one again.
                stop = k + kRun;
            }
            for (; k < stop; ++k) {
                const int32_t sy = j / 2, sx = k / 2;
                int32_t value;
                // Even coordinates take the source pixel itself, one odd coordinate averages two
                // neighbours, and two odd ones average four. The shifts round down.
                if (!(j & 1) && !(k & 1))
                    value = s.at(sx, sy);
                else if ((j & 1) && (k & 1))
                    value = (s.at(sx, sy) + s.at(sx + 1, sy) + s.at(sx, sy + 1) + s.at(sx + 1, sy + 1)) >> 2;
                else if (j & 1)
                    value = (s.at(sx, sy) + s.at(sx, sy + 1)) >> 1;
                else
                    value = (s.at(sx, sy) + s.at(sx + 1, sy)) >> 1;
                if (value > l.white) continue;
                if (value < l.floor) {
                    out.paint(k, j, true);
                    continue;
                }
                bool fired = false;
                if (value < l.black) {
                    int32_t mx, mn;
                    // The neighbours are those of the source pixel (sx, sy), even when value is an
                    // average. As in DiffuseBlocks, blackening follows clearing and wins.
                    s.around(sx, sy, d, &mx, &mn);
                    if (value - mn > l.edge) {
                        out.paint(k, j, false);
                        fired = true;
                    }
                    if (mx - value > l.edge) {
                        out.paint(k, j, true);
                        fired = true;
                    }
                }
                // Diffusion is decided at the even position, where value is the unaveraged source
                // pixel, and fills the whole 2 x 2 group. The other three pixels are visited later
                // and may be repainted by the edge rule.
                if (fired || (j & 1) || (k & 1) || value >= l.white) continue;
                if (err.diffuse(sx, value, l))
                    for (int32_t dy = 0; dy < 2; ++dy)
                        for (int32_t dx = 0; dx < 2; ++dx)
                            out.paint(k + dx, j + dy, true);
            }
        }
        if (j & 1) err.advance();
    }
    return true;
}

// Doubled2 decides at source size and doubles the bits, while Doubled3 and Doubled5 decide for
// each output pixel and differ in the resolution at which the neighbour distance grows.
enum class Variant { Same, Doubled2, Doubled3, Doubled5 };

// Common body of the ErrorDifusion entry points. It checks the page, creates the 1-bit output,
// derives the levels and runs the chosen diffusion. The descriptor is changed only on success.
OSErr Diffuse(QVIMG* page, ImageDescriptionExHandle desc, QVIMG** out, int32_t darklevel, Variant variant) {
    // Cleared before any check, so a failed call does not leave a stale pointer with the caller.
    if (out != nullptr) *out = nullptr;
    if (page == nullptr || page->pData == nullptr || desc == nullptr || *desc == nullptr || out == nullptr ||
        page->nDepth != 8)
        return kParamErr;
    ImageDescriptionEx& d = **desc;
    const int32_t scale = variant == Variant::Same ? 1 : 2;
    QVRect rect{0, 0, page->nHeight * scale, page->nWidth * scale};
    if (int64_t(page->nWidth) * scale > INT32_MAX / 8 || int64_t(page->nHeight) * scale > INT32_MAX / 8)
        return kParamErr;
    if (OSErr err = NewQVIMG(out, &rect, 1)) return err;
    if (*out == nullptr || (*out)->pData == nullptr) {
        DisposeQVIMG(*out);
        *out = nullptr;
        return kParamErr;
    }
    const bool blackSet = variant == Variant::Doubled2;
    // The whole output starts white in the chosen bit sense. The diffusion depends on this,
    // because it leaves background pixels and the page margins unpainted.
    std::memset((*out)->pData, blackSet ? 0x00 : 0xFF, size_t((*out)->nSize));
    const Source s{page->pData, page->nWidth, page->nHeight, page->nBPL};
    const int32_t threshold = PageThreshold(s.px, s.width, s.height, s.rowBytes);
    const Levels l = WorkingLevels(threshold, darklevel);
    const BitOut bits{(*out)->pData, (*out)->nBPL, blackSet};
    bool ok;
    switch (variant) {
    case Variant::Same:
    case Variant::Doubled2:
        // Above 300 the neighbours are taken twice as far away, so the edge rule still spans a
        // similar distance on paper.
        ok = DiffuseBlocks(s, l, d.hRes > 300 ? 4 : 2, bits, scale);
        break;
    case Variant::Doubled3:
        ok = DiffuseDoubled(s, l, d.hRes > 300 ? 2 : 1, bits);
        break;
    case Variant::Doubled5: {
        const int32_t dist = d.hRes > 150 ? 2 : 1;
        // A page too small for the margins counts as done and stays white, without allocating
        // error rows.
        ok = 2 * s.height <= 4 * dist || 2 * s.width <= 4 * dist || DiffuseDoubled(s, l, dist, bits);
        break;
    }
    }
    if (!ok) {
        DisposeQVIMG(*out);
        *out = nullptr;
        return kNoBuffer;
    }
    d.dataSize = (*out)->nBPL * (*out)->nHeight;
    d.depth = 1;
    // Size and resolution double together, so the physical size described stays the same.
    if (scale == 2) {
        d.width *= 2;
        d.height *= 2;
        d.hRes *= 2;
        d.vRes *= 2;
    }
    return 0;
}

} // namespace

// Output of the page's own size in which cleared bits are black. The last parameter is unused here
// and in the three variants below.
OSErr ErrorDifusion(QVIMG* page, ImageDescriptionExHandle desc, QVIMG** out, int32_t darklevel, int32_t*) {
    return Diffuse(page, desc, out, darklevel, Variant::Same);
}
// Doubles the size and is the one variant in which set bits are black.
OSErr ErrorDifusion2(QVIMG* page, ImageDescriptionExHandle desc, QVIMG** out, int32_t darklevel, int32_t*) {
    return Diffuse(page, desc, out, darklevel, Variant::Doubled2);
}
OSErr ErrorDifusion3(QVIMG* page, ImageDescriptionExHandle desc, QVIMG** out, int32_t darklevel, int32_t*) {
    return Diffuse(page, desc, out, darklevel, Variant::Doubled3);
}
OSErr ErrorDifusion5(QVIMG* page, ImageDescriptionExHandle desc, QVIMG** out, int32_t darklevel, int32_t*) {
    return Diffuse(page, desc, out, darklevel, Variant::Doubled5);
}

// Releases only the pixel buffer, which must come from malloc, and not the structure. Resetting
// the pointer makes a second call harmless.
bool ErrorDifusion_free(KELVAIMG*, void*, KELVAIMG* result, void*) {
    if (result != nullptr) {
        std::free(result->pData);
        result->pData = nullptr;
    }
    return true;
}

// Gives the same threshold that Diffuse would use, without producing an image. The source must
// have one byte per pixel.
bool img_slice_make(const KELVAIMG* source, int32_t* outThreshold) {
    if (source == nullptr || source->pData == nullptr || outThreshold == nullptr) return false;
    *outThreshold = PageThreshold(source->pData, source->nWidth, source->nHeight, source->nLineBytes);
    return true;
}

// Doubles a grey area of dx + 1 by dy + 1 pixels into 2 * dx + 2 by 2 * dy + 2. The source must
// hold the extra column and row, as each step reads the right and lower neighbours. Odd output
// positions are averages, like those in DiffuseDoubled.
void img_gray_scale_2(const uint8_t* src, int32_t srcRowBytes, int32_t dx, int32_t dy, uint8_t* dst,
                      int32_t dstRowBytes) {
    auto s = [&](int32_t x, int32_t y) { return int32_t(src[size_t(y) * srcRowBytes + x]); };
    for (int32_t y = 0; y < dy; ++y) {
        uint8_t* r0 = dst + size_t(2 * y) * dstRowBytes;
        uint8_t* r1 = r0 + dstRowBytes;
        for (int32_t x = 0; x < dx; ++x) {
            const int32_t v = s(x, y), right = s(x + 1, y), below = s(x, y + 1);
            r0[2 * x] = uint8_t(v);
            r0[2 * x + 1] = uint8_t((v + right) >> 1);
            r1[2 * x] = uint8_t((v + below) >> 1);
            r1[2 * x + 1] = uint8_t((v + right + below + s(x + 1, y + 1)) >> 2);
        }
        // Column dx has no right neighbour in the area, so it is repeated unblended. With dx = 2,
        // output columns 0 to 3 come from the loop and 4 and 5 repeat column 2.
        r0[2 * dx] = r0[2 * dx + 1] = r1[2 * dx] = r1[2 * dx + 1] = uint8_t(s(dx, y));
    }
    // The last source row is likewise repeated, filling both bottom output rows.
    uint8_t* last = dst + size_t(2 * dy) * dstRowBytes;
    for (int32_t x = 0; x <= dx; ++x)
        last[2 * x] = last[2 * x + 1] = uint8_t(s(x, dy));
    std::memcpy(last + dstRowBytes, last, size_t(2 * dx + 2));
}

// Accepts only 8-bit sources with scale[0] equal to 20 and returns -3 otherwise. The caller
// supplies the result buffer and its row length. Nothing is allocated, and the buffer must have
// room for 2 * dy + 2 rows.
int32_t Kelva_gray_scale(const KELVAIMG* source, const int32_t* scale, KELVAIMG* result) {
    if (source == nullptr || scale == nullptr || result == nullptr || source->nDepth != 8 || scale[0] != 20)
        return -3;
    // The end coordinates are inclusive, so the area is dx + 1 pixels wide and dy + 1 high.
    const int32_t dx = source->nEndX - source->nStartX, dy = source->nEndY - source->nStartY;
    if (dx < 2 || dy < 2 || source->pData == nullptr || result->pData == nullptr) return -1;
    // Compared in 64 bits so that doubling dx cannot overflow.
    if (int64_t(result->nLineBytes) < 2 * int64_t(dx) + 2) return -1;
    const uint8_t* origin = source->pData + size_t(source->nStartY) * source->nLineBytes + source->nStartX;
    img_gray_scale_2(origin, source->nLineBytes, dx, dy, result->pData, result->nLineBytes);
    result->nDepth = 8;
    result->bBGR = 0;
    result->nWidth = 2 * dx + 2;
    result->nHeight = 2 * dy + 2;
    result->nImageSize = result->nHeight * result->nLineBytes;
    result->nXReso = source->nXReso * 2;
    result->nYReso = source->nYReso * 2;
    result->nStartX = result->nStartY = 0;
    // The ends are inclusive again, one less than the width and height.
    result->nEndX = 2 * dx + 1;
    result->nEndY = 2 * dy + 1;
    return 0;
}

// Frees the buffer but leaves result->pData as it was, unlike ErrorDifusion_free, so the pointer
// must not be used or freed again.
int32_t Kelva_gray_scale_free(void*, void*, KELVAIMG* result, void*) {
    if (result != nullptr) std::free(result->pData);
    return 0;
}

} // namespace qvfw
