/*
 * Turns a bit mask into short candidate segments and then measures those against a bit image. The
 * two finders cut the area into half-overlapping windows and hand each to slideBand, which keeps a
 * running black-pixel sum over a moving band and reports through callbacks when a segment opens or
 * grows. The two measuring functions then look outward from both long sides of a segment and
 * widen, flag and clip it in place. Horizontal and vertical versions share the helpers but differ
 * in their comparisons and clipping.
 */
#include "tables/sel/Segments.h"

#include <algorithm>
#include <bit>

namespace {

// There is no bounds check here, so callers must keep x and y inside the image.
bool black(const uint8_t* image, int rowBytes, int x, int y) {
    return (image[size_t(y) * rowBytes + (x >> 3)] & (0x80 >> (x & 7))) != 0;
}

// Black pixels of row y over columns [x0, x1], whole bytes where it can.
int rowCount(const uint8_t* image, int rowBytes, int y, int x0, int x1) {
    const uint8_t* row = image + size_t(y) * rowBytes;
    int n = 0, x = x0;
    // Single bits are read up to a byte boundary, then whole bytes, then the rest. For columns 5
    // to 18 that is bits 5-7, the byte holding 8-15, and bits 16-18.
    for (; x <= x1 && (x & 7); ++x)
        n += (row[x >> 3] >> (7 - (x & 7))) & 1;
    for (; x + 7 <= x1; x += 8)
        n += std::popcount(unsigned(row[x >> 3]));
    for (; x <= x1; ++x)
        n += (row[x >> 3] >> (7 - (x & 7))) & 1;
    return n;
}

int columnCount(const uint8_t* image, int rowBytes, int x, int y0, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        n += black(image, rowBytes, x, y);
    return n;
}

// One window of the sliding band search: `lines` are the rows (or columns) from first to last, the
// band covers 2b + 1 of them; open segments grow while the band's count exceeds the threshold.
template <typename CountOf, typename Open, typename Extend>
int slideBand(int first, int last, int b, double threshold, uint16_t* ring, CountOf countOf, Open open,
              Extend extend) {
    // The ring holds one count per line of the band, so it needs 2b + 1 entries. The first 2b
    // lines are only loaded; with b = 1 the first sum tested covers first to first + 2. A range
    // shorter than the band opens nothing.
    const int band = 2 * b + 1;
    long sum = 0;
    for (int j = first; j < first + 2 * b && j <= last; ++j) {
        ring[(j - first) % band] = uint16_t(std::min(countOf(j), 0xFFFF));
        sum += ring[(j - first) % band];
    }
    bool isOpen = false;
    for (int j = first + 2 * b; j <= last; ++j) {
        const int slot = (j - first) % band;
        if (j - band >= first) sum -= ring[slot]; // the line leaving the band shares the slot
        ring[slot] = uint16_t(std::min(countOf(j), 0xFFFF));
        sum += ring[slot];
        // The sum of the whole band is compared, not an average per line, so a slanted stroke
        // spread over several lines can still pass.
        if (sum > threshold) {
            if (isOpen) {
                extend(j);
            } else {
                if (open(j) != 0) return kHyouErrLimit;
                isOpen = true;
            }
        } else {
            // Dropping to the threshold or below closes the segment; a later rise opens a new one,
            // even if their bands overlap.
            isOpen = false;
        }
    }
    return 0;
}

} // namespace

int SEL_yoko_rinsetsu(int a, int b, int* count, YOKO_SENBUN* segments, const uint8_t* mask, int rowBytes,
                      const LB32* area, uint16_t* counts, int countsSize) {
    if (a <= 0 || b < 0 || countsSize < 2 * b + 1) return kHyouErrLimit;
    const int x1 = int(area->xs), y1 = int(area->ys), x2 = int(area->xe), y2 = int(area->ye);
    const int first = y1 < b ? b : y1 - b;
    const int last = y2 < SIZEY - b - 1 ? y2 + b : SIZEY - 1;
    const double threshold = a * LRATE;
    int n = 0;
    for (int g = 0;; ++g) {
        // Windows advance by half their width: with a = 20 they cover x1 + 0..19, x1 + 10..29, x1
        // + 20..39. A stroke cut by one window's edge can thus lie whole in the next.
        const int m = x1 + int((g * 0.5 + 1) * a) - 1;
        int o = x1 + int(g * a * 0.5);
        // The last window is moved back to end at x2 instead of being cut short, because the
        // threshold is fixed for a full width. If the area is narrower than that, the start
        // returns to x1.
        if (m > x2) o = x2 - a;
        if (o < x1 || o < 0) o = x1;
        const int right = std::min(m, x2);
        const int rc = slideBand(
            first, last, b, threshold, counts, [&](int y) { return rowCount(mask, rowBytes, y, o, right); },
            [&](int j) {
                if (n >= kHyouMaxSegments) return kHyouErrLimit;
                YOKO_SENBUN& s = segments[n++];
                s = YOKO_SENBUN{};
                // The segment takes in the whole band that triggered it. With b = 1 and hits at j
                // = 10, 11 and 12 it spans rows 8 to 12.
                s.sx = o, s.ex = right, s.sy = j - 2 * b, s.ey = j;
                s.line_no = -1;
                return 0;
            },
            [&](int j) { segments[n - 1].ey = j; });
        if (rc != 0) return rc;
        if (m >= x2) break;
    }
    *count = n;
    return 0;
}

int SEL_tate_rinsetsu(int a, int b, TATE_SENBUN* segments, int* count, const uint8_t* mask, int rowBytes,
                      const LB32* area, uint16_t* counts, int countsSize) {
    if (a <= 0 || b < 0 || countsSize < 2 * b + 1) return kHyouErrLimit;
    const int x1 = int(area->xs), y1 = int(area->ys), x2 = int(area->xe), y2 = int(area->ye);
    const int first = x1 < 2 * b ? 2 * b : x1 - b;
    const int last = std::min(x2 + b, SIZEX - 1);
    const double threshold = a * LRATE;
    int n = 0;
    for (int g = 0;; ++g) {
        const int m = y1 + int((g * 0.5 + 1) * a) - 1;
        int o = y1 + int(g * a * 0.5);
        // Same shift as in the horizontal search: the last window keeps its height and ends at y2,
        // with the start held at row 0 or below.
        if (m > y2) o = std::max(y2 - a, 0);
        const int bottom = std::min(m, y2);
        const int rc = slideBand(
            first, last, b, threshold, counts,
            [&](int x) { return columnCount(mask, rowBytes, x, o, bottom); },
            [&](int j) {
                if (n >= kHyouMaxSegments) return kHyouErrLimit;
                TATE_SENBUN& s = segments[n++];
                s = TATE_SENBUN{};
                s.sx = j - 2 * b, s.ex = j, s.sy = o, s.ey = bottom;
                s.line_no = -1;
                return 0;
            },
            [&](int j) { segments[n - 1].ex = j; });
        if (rc != 0) return rc;
        if (m >= y2) break;
    }
    *count = n;
    return 0;
}

namespace {

// The measure shared by both directions: from the line next to the segment outward, one dense line
// thickens it, the lines after it that stay above the shadow level make its shadow. Returns the
// number of shadow lines and whether the first line thickened the segment.
template <typename CountAt>
int outward(int start, int step, int limit, bool atLeast, int dense, int shadow, CountAt countAt,
            bool* thickened) {
    *thickened = false;
    // Horizontal segments need more than the level, vertical ones at least the level. With a = 20
    // the dense level is 16, so 17 black pixels are needed in a row but 16 suffice in a column.
    auto passes = [&](int c, int level) { return atLeast ? c >= level : c > level; };
    int at = start;
    if ((step < 0 && at < limit) || (step > 0 && at > limit)) return 0;
    // A return of 0 can mean no dense line or a dense line without shadow; only thickened tells
    // them apart.
    if (!passes(countAt(at), dense)) return 0;
    *thickened = true;
    int lines = 0;
    for (at += step; (step < 0 ? at >= limit : at <= limit) && passes(countAt(at), shadow); at += step)
        ++lines;
    return lines;
}

} // namespace

void S_yoko_snbn_futosa(int a, int count, YOKO_SENBUN* segments, const uint8_t* image, int rowBytes,
                        int thicknessLimit, const LB32* area) {
    const int x1 = int(area->xs), y1 = int(area->ys), x2 = int(area->xe), y2 = int(area->ye);
    const int dense = a * 8 / 10, shadow = a * 3 / 10;
    for (int i = 0; i < count; ++i) {
        YOKO_SENBUN& s = segments[i];
        // Counting uses the segment's extent before clipping, which is why the clip comes last.
        auto countAt = [&](int y) { return rowCount(image, rowBytes, y, s.sx, s.ex); };
        bool up = false, down = false;
        const int above = outward(s.sy - 1, -1, y1, false, dense, shadow, countAt, &up);
        if (up) --s.sy;
        const int below = outward(s.ey + 1, +1, y2, false, dense, shadow, countAt, &down);
        if (down) ++s.ey;
        const int thickness = s.ey - s.sy + 1;
        if (thickness >= thicknessLimit) s.used = 1;
        // The dense line already belongs to thickness, so above and below hold shadow lines only.
        // Both sides must have some, and together at least as many as the thickness: 3 rows with 2
        // above and 1 below are marked.
        if (above > 0 && below > 0 && thickness + above + below >= 2 * thickness) {
            s.used = 1;
            s.valid = -1;
        }
        s.sx = std::max(s.sx, x1), s.ex = std::min(s.ex, x2);
        s.sy = std::max(s.sy, y1), s.ey = std::min(s.ey, y2);
    }
}

void S_tate_snbn_futosa(int a, int count, TATE_SENBUN* segments, const uint8_t* image, int rowBytes, int,
                        const LB32* area) {
    const int x1 = int(area->xs), y1 = int(area->ys), x2 = int(area->xe), y2 = int(area->ye);
    const int dense = a * 8 / 10, shadow = a * 3 / 10;
    for (int i = 0; i < count; ++i) {
        TATE_SENBUN& s = segments[i];
        auto countAt = [&](int x) { return columnCount(image, rowBytes, x, s.sy, s.ey); };
        bool left = false, right = false;
        const int before = outward(s.sx - 1, -1, x1, true, dense, shadow, countAt, &left);
        if (left) --s.sx;
        const int after = outward(s.ex + 1, +1, x2, true, dense, shadow, countAt, &right);
        if (right) ++s.ex;
        const int thickness = s.ex - s.sx + 1;
        if (before > 0 && after > 0 && thickness + before + after >= 2 * thickness) {
            s.used = 1;
            s.valid = -1;
        }
        // Segments flagged as used, here or before the call, keep their unclipped coordinates,
        // unlike in the horizontal version.
        if (s.used == 1) continue;
        s.sx = std::max(s.sx, x1), s.ex = std::min(s.ex, x2);
        s.sy = std::max(s.sy, y1), s.ey = std::min(s.ey, y2);
    }
}
