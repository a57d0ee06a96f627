// The zone marks are built in one byte a pixel: black pixels and the neighbours of large components
// first, then the long horizontal and vertical runs over them; the first two bits are cleared before
// the marks are handed on.
#include "tables/pipeline/EraseChar.h"

#include "tables/pipeline/DelChar.h"
#include "tables/pipeline/EkLabeling.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace glyphread::tables {

namespace {

// Bits are stored highest first: x = 10 reads byte 1 and shifts it by 5. x and y are not checked
// against the image.
int bitAt(const uint8_t* bin, int stride, int x, int y) {
    return (bin[std::ptrdiff_t(y) * stride + x / 8] >> (7 - x % 8)) & 1;
}

// Runs of one direction: `line` walks the lines (rows or columns), `pos` the pixels along one.
struct RunPass {
    // Everything here is a mark byte per pixel. `half` is the length a run must exceed to be
    // marked, and `quarter` the length after which a run holds on more easily.
    uint8_t* zone;
    int stride;
    bool horizontal;
    int half, quarter;
    uint8_t interior, edge;

    uint8_t& at(int line, int pos) const {
        return horizontal ? zone[std::ptrdiff_t(line) * stride + pos]
                          : zone[std::ptrdiff_t(pos) * stride + line];
    }
    // Writes one line to either side, so the caller's line range must leave a margin of one line
    // inside the buffer.
    void markSides(int line, int pos) const {
        at(line - 1, pos) |= edge;
        at(line + 1, pos) |= edge;
    }
    void run(int l0, int l1, int p0, int p1) const {
        // Only the black and near-large bits are tested while only the line bits are written.
        // Marks set for one line therefore never feed the test for the next, and the horizontal
        // and vertical passes don't influence each other.
        for (int l = l0; l <= l1; ++l) {
            int n = 0;
            bool gap = false;
            for (int p = p0; p <= p1; ++p) {
                // A pixel counts when it or its neighbour on either adjoining line is set, so a
                // slightly slanted line stays one run. Once the run is longer than `quarter`, a
                // set pixel just behind is enough as well.
                const bool on = (at(l, p) & (kZoneBlack | kZoneNearLarge)) ||
                                (at(l - 1, p) & (kZoneBlack | kZoneNearLarge)) ||
                                (at(l + 1, p) & (kZoneBlack | kZoneNearLarge)) ||
                                (n > quarter && (at(l, p - 1) & kZoneBlack));
                if (on) {
                    ++n;
                } else if (n > half) {
                    // The run ended at p - 1. Its first and last pixels get the edge bit, those
                    // between get the interior bit, and both adjoining lines get the edge bit over
                    // the whole length.
                    for (int q = p - n; q < p; ++q) {
                        at(l, q) |= (q == p - n || q == p - 1) ? edge : interior;
                        markSides(l, q);
                    }
                    gap = false;
                    n = 0;
                } else if (n > 0) {
                    // The first off pixel of a short run is counted as part of it, so a one-pixel
                    // break doesn't end the run. A further one drops the count to 0.
                    if (!gap) {
                        ++n;
                        gap = true;
                    } else {
                        n = 0;
                    }
                }
            }
            // A run still open at p1 has no closing pixel in the loop, so it is marked here. Its
            // ends get the interior bit, not the edge bit.
            if (n > half)
                for (int q = p1 - n + 1; q <= p1; ++q) {
                    at(l, q) |= interior;
                    markSides(l, q);
                }
        }
    }
};

} // namespace

// Cheap tests on pixel count, fill, size and shape come first, each returning the "other" class.
// Only labels that pass them have their pixels scanned for filled sides and colour changes. The
// lowest bit of cls, the colour, is kept in both results.
int32_t classifyCharLabel(const EK_LABEL& l, const uint8_t* bin, int32_t stride, const EK_CAND_PARAM& p) {
    const int b = l.cls & 1;
    const int other = b | 6;
    const int w = l.x1 - l.x0 + 1, h = l.y1 - l.y0 + 1, G = l.pixels;
    if (!(p.charMinPixels < G && G <= p.charMaxPixels)) return other;
    // Above charDensePixels the label may fill at most 70 percent of its box: in a box of 20 by 10
    // that is 140 pixels, as 7 * 200 = 10 * 140.
    if (!(G <= p.charDensePixels || 7LL * w * h >= 10LL * G)) return other;
    if ((w - 1 >= p.charMaxShort && h - 1 >= p.charMaxLong) ||
        (w - 1 >= p.charMaxLong && h - 1 >= p.charMaxShort))
        return other;
    if (!(w - 1 >= p.charMinSize || h - 1 >= p.charMinSize)) return other;
    const int shorter = h - 1 < w - 1 ? h : w, longer = h - 1 < w - 1 ? w : h;
    // Shorter side as a percentage of the longer: 12 by 30 gives 40. A label too narrow by this
    // figure still passes when both sides reach charMinSize.
    const int a = 100 * shorter / longer;
    if (!(a > p.charMinAspect || (w - 1 >= p.charMinSize && h - 1 >= p.charMinSize))) return other;

    // Counts by colour and not by label number, so pixels of another label inside the same box
    // count too.
    auto rowCount = [&](int y) {
        int n = 0;
        for (int x = l.x0; x <= l.x1; ++x)
            n += bitAt(bin, stride, x, y) == b;
        return n;
    };
    auto colCount = [&](int x) {
        int n = 0;
        for (int y = l.y0; y <= l.y1; ++y)
            n += bitAt(bin, stride, x, y) == b;
        return n;
    };
    auto rowChanges = [&](int y) {
        int n = 0;
        for (int x = l.x0 + 1; x <= l.x1; ++x)
            n += bitAt(bin, stride, x, y) != bitAt(bin, stride, x - 1, y);
        return n;
    };
    auto colChanges = [&](int x) {
        int n = 0;
        for (int y = l.y0 + 1; y <= l.y1; ++y)
            n += bitAt(bin, stride, x, y) != bitAt(bin, stride, x, y - 1);
        return n;
    };
    // The fullest row or column of a range, the first in scan order on ties.
    auto fullest = [](int from, int to, int step, auto count, int& best) {
        int at = from;
        best = -1;
        for (int i = from; step > 0 ? i <= to : i >= to; i += step) {
            const int c = count(i);
            if (c > best) {
                best = c;
                at = i;
            }
        }
        return at;
    };
    int D[4];
    // The top and left searches look at no more than the first three lines. The bottom and right
    // ones run backwards through the whole box, and a tie goes to the line nearest the far side.
    const int r0 = fullest(l.y0, std::min(l.y1, l.y0 + 2), 1, rowCount, D[0]);
    const int r1 = fullest(l.y1, l.y0, -1, rowCount, D[1]);
    const int c0 = fullest(l.x0, std::min(l.x1, l.x0 + 2), 1, colCount, D[2]);
    const int c1 = fullest(l.x1, l.x0, -1, colCount, D[3]);
    const int M = rowChanges(r0) + rowChanges(r1) + colChanges(c0) + colChanges(c1);
    // T sums the colour changes along every row and every column, so it measures how busy the
    // whole box is, while M covers just the four chosen lines.
    long long T = 0;
    for (int y = l.y0; y <= l.y1; ++y)
        T += rowChanges(y);
    for (int x = l.x0; x <= l.x1; ++x)
        T += colChanges(x);
    const long long area = 1LL * w * h;
    // Both are percentages of the box area: 90 pixels in a box of 200 give f = 45.
    const long long f = (100LL * G + 50) / area, t = (100 * T + 50) / area;
    int strikes = 0;
    for (int d : D) {
        // A count over nine tenths of w rejects the label at once when w is 31 or more. With w
        // from 21 to 30 it takes two such counts, and narrower boxes are not rejected here.
        if (10 * d <= 9 * w) continue;
        if (w - 1 > 29) return other;
        if (w - 1 > 19) ++strikes;
    }
    if (strikes >= 2) return other;
    if ((M >= 9 && f >= 46) || (M >= 5 && a >= 31 && (f >= 41 || (31 <= t && t <= 69)))) return b | 2;
    return other;
}

} // namespace glyphread::tables

using namespace glyphread::tables;

// The black marks and the components come from the 1-bit image, the characters from the binary
// image. The marks must be complete before the second labelling, which takes them as its mask.
// `chars` stays untouched on the early returns before that.
extern "C" int32_t EkEraseChar(const HR_IMAGE_INFO* info, uint8_t* colour, uint8_t* /*unused*/,
                               EK_LABEL_INFO* chars, EK_LABEL_INFO* components, uint8_t* zone,
                               int32_t /*unused1*/, int32_t /*unused2*/, const EK_CAND_PARAM* param) {
    if (!info || !colour || !chars || !zone || !param || !info->monoImage || !info->binImage) return 2;
    const EK_CAND_PARAM& p = *param;
    const int W = info->width, H = info->height, W4 = info->grayLineBytes;
    // Cleared before the area test, so a call with an empty area still hands back clean marks.
    std::memset(zone, 0, size_t(W4) * H);
    const VUMOOCR_AREA_SEL& a = info->area;
    // The clamp keeps a border of one pixel free, because the steps below write to x + 1, y + 1
    // and the lines on both sides of a run without further tests.
    const int x0 = std::max<int>(a.left, 1), x1 = std::min<int>(a.right, W - 2);
    const int y0 = std::max<int>(a.top, 1), y1 = std::min<int>(a.bottom, H - 2);
    if (x0 >= x1 || y0 >= y1) return 0;
    const VUMOOCR_AREA_SEL rect{uint16_t(x0), uint16_t(y0), uint16_t(x1), uint16_t(y1)};
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (bitAt(info->monoImage, info->binLineBytes, x, y))
                zone[std::ptrdiff_t(y) * W4 + x] = kZoneBlack;

    EK_LABEL_INFO comp{};
    int32_t rc = EkLabelingBin(&comp, W, H, info->monoImage, info->binLineBytes, &rect, nullptr, 0, 0, 1, 1);
    if (rc != 0) {
        EkFreeLabelInfo(&comp);
        return rc;
    }
    const int half = p.halfLongLen;
    for (int i = 0; i < comp.count; ++i) {
        const EK_LABEL& l = comp.labels[i];
        const int bw = l.x1 - l.x0, bh = l.y1 - l.y0;
        // Large means one span of at least 2 * half and the other of at least half. With half =
        // 20, spans of 40 and 20 pass, but 39 and 39 don't.
        if (!((bw >= 2 * half && bh >= half) || (bw >= half && bh >= 2 * half))) continue;
        // The loops stop before x1 and y1, since each hit marks the pixels to the right, below and
        // diagonally below. The marks thus stay inside the label's box.
        for (int y = l.y0; y < l.y1; ++y)
            for (int x = l.x0; x < l.x1; ++x)
                if ((zone[std::ptrdiff_t(y) * W4 + x] & kZoneBlack) &&
                    comp.map[std::ptrdiff_t(y) * W + x] == l.id) {
                    zone[std::ptrdiff_t(y) * W4 + x + 1] |= kZoneNearLarge;
                    zone[std::ptrdiff_t(y + 1) * W4 + x] |= kZoneNearLarge;
                    zone[std::ptrdiff_t(y + 1) * W4 + x + 1] |= kZoneNearLarge;
                }
    }
    if (components) {
        // What the caller's record held is released before it is overwritten, so it must be zeroed
        // or valid on entry. From here the caller owns the component labels, even if the second
        // labelling fails.
        EkFreeLabelInfo(components);
        *components = comp;
    } else {
        EkFreeLabelInfo(&comp);
    }
    RunPass{zone, W4, true, half, p.quarterLongLen, kZoneHorzLine, kZoneHorzEdge}.run(y0, y1, x0, x1);
    RunPass{zone, W4, false, half, p.quarterLongLen, kZoneVertLine, kZoneVertEdge}.run(x0, x1, y0, y1);
    for (size_t i = 0, n = size_t(W4) * H; i < n; ++i)
        zone[i] &= 0x77;

    // The mask holds the two interior bits only; pixels that carry just an edge bit are not in it.
    rc = EkLabelingBin(chars, W, H, info->binImage, info->binLineBytes, &rect, zone,
                       kZoneHorzLine | kZoneVertLine, 0, 1, 1);
    if (rc != 0 || chars->count == 0) return rc;
    for (int i = 0; i < chars->count; ++i) {
        EK_LABEL& l = chars->labels[i];
        l.cls = classifyCharLabel(l, info->binImage, info->binLineBytes, p);
        // A character with either span no larger than charMinSize moves to the small class with
        // its colour kept, so 3 becomes 5. This must come before EkDelChar, which is handed the
        // final classes.
        if ((l.cls & ~1) == 2 && (l.x1 - l.x0 <= p.charMinSize || l.y1 - l.y0 <= p.charMinSize))
            l.cls = (l.cls & 1) | 4;
    }
    EkDelChar(chars, info, colour, zone);
    return 0;
}
