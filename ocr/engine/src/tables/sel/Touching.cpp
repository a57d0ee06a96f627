/*
 * Finds the inner box of a table frame and notes which sides have black pixels on the inner edge.
 * S_tch_moji_line drives the work: it first looks in strips at the four corners for the place
 * where the side lines end, then measures top and bottom between those columns, and right and left
 * between the matching rows. S_tch_moji_yoko and S_tch_moji_tate only choose the line, the output
 * field and the axis; scanSide does the measuring slice by slice for both. Everything reads the
 * same one-bit image, bounded by the globals SIZEX and SIZEY, and the results go into the WAKU
 * record, whose line indices must already be valid.
 */
#include "tables/sel/Touching.h"

#include "tables/sel/SelRecords.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Length of a slice along a side, and also the depth of the corner strips in S_tch_moji_line.
constexpr int kSlice = 40;

// The leftmost pixel is the highest bit of its byte. A null image and any place outside it read as
// white, so the scans may step over the border without checks of their own.
bool black(const uint8_t* image, int rowBytes, int x, int y) {
    return image && x >= 0 && y >= 0 && x < rowBytes * 8 && (SIZEY <= 0 || y < SIZEY) &&
           ((image[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1);
}

// Black pixels of row y over columns x0..x1 (transposed: column y over rows x0..x1).
int countRow(const uint8_t* image, int rowBytes, int y, int x0, int x1, bool transposed) {
    int n = 0;
    for (int x = x0; x <= x1; ++x)
        n += transposed ? black(image, rowBytes, y, x) : black(image, rowBytes, x, y);
    return n;
}

// The walk of S_tate_sen over lines (columns, or rows when transposed) from start toward limit.
void lineAndInner(int lo, int hi, int start, int limit, int* lineAt, int* innerAt, int d,
                  const uint8_t* image, int rowBytes, bool rowsOfColumns) {
    *lineAt = start;
    *innerAt = start + 2 * d;
    // With nothing to walk, the outputs keep their defaults: the line at start and the inner edge
    // two steps further on. The same defaults remain when no line on the way is dense.
    if (d > 0 ? start >= limit : start <= limit) return;
    const double need = (hi - lo) * LRATE;
    bool inLine = false;
    // The first dense line is the ruled line and the first one after it that is not dense is the
    // inner edge. From start 100 with d 1 and columns 101 to 103 dense, lineAt becomes 101 and
    // innerAt 104.
    for (int c = start; d > 0 ? c <= limit : c >= limit; c += d) {
        const bool dense = countRow(image, rowBytes, c, lo, hi, rowsOfColumns) >= need;
        if (!inLine && dense) {
            inLine = true;
            *lineAt = c;
        } else if (inLine && !dense) {
            *innerAt = c;
            return;
        }
    }
    // The line was still dense at the limit, so the inner edge is put one step past it.
    if (inLine) *innerAt = limit + d;
}

// One side's inner edge. along: the columns (rows) of the side; across lines are rows (columns).
// extent(sliceFirst, sliceLast, o, m) gives the line's band in the slice; the result is the inner edge
// over all slices, the touch mark and the corner touches.
struct SideScan {
    const uint8_t* image;
    int rowBytes;
    bool vertical; // a left or right side: across lines are columns
    int d;
    bool scanned; // a solid line without double parts

    int count(int across, int a0, int a1) const {
        return countRow(image, rowBytes, across, a0, a1, vertical);
    }

    // Gives the first row (or column) inside the line whose band is o..m. The band may include
    // strokes that touch the line, so the scan starts at its interior edge and goes outward until
    // it has passed a pale row and then meets a dense one. With d 1, band 10..16 and only rows 10
    // to 12 dense, rows 15 to 13 are passed and row 12 gives 13.
    int edgeInSlice(int a0, int a1, int o, int m) const {
        // Dotted and double lines do not fill their rows evenly, so density says little there and
        // the band's own border decides.
        if (!scanned) return d > 0 ? m + 1 : o - 1;
        const double G = (a1 - a0) * LRATE;
        auto dense = [&](int r) { return count(r, a0, a1) >= G; };
        // Pale is half the dense threshold. Rows between the two neither arm the scan nor end it,
        // which keeps a ragged line edge from being taken for a gap.
        auto pale = [&](int r) { return count(r, a0, a1) < G / 2; };
        // From the interior edge of the band outward.
        int from = d > 0 ? m - 1 : o + 1, to = d > 0 ? o + 1 : m - 1;
        // A band of one or two rows has no interior, and m - 1 down to o + 1 would be an empty
        // walk, so the whole band is scanned.
        if (m - o + 1 < 3) from = d > 0 ? m : o, to = d > 0 ? o : m;
        const int step = d > 0 ? -1 : 1;
        bool armed = false;
        for (int r = from; step < 0 ? r >= to : r <= to; r += step) {
            if (!armed) {
                armed = pale(r);
                continue;
            }
            if (dense(r)) return r + d;
        }
        // No stroke separated from the line: the first pale row just inside.
        const int inner = d > 0 ? m - 1 : o + 1;
        // Tries four rows going inward, for band 10..16 and d 1 the rows 15, 16, 17 and 18.
        for (int k = 0; k < 4; ++k) {
            const int r = inner + d * k;
            if (pale(r)) return r;
        }
        // Reached when none of the four rows is pale. That includes a slice of a single pixel,
        // where G is 0 and no count can lie below it.
        return d > 0 ? m : o;
    }
};

// Measures one side in slices, so that a slanted line is judged by its local band and not by its
// full extent. touchStart, touchEnd and touchMark are only ever set to 1 here, so the caller has
// to clear them.
template <typename Seg, typename Extent>
void scanSide(WAKU* frame, int segCount, const Seg* segs, int lineIndex, int lineLo, int lineHi, bool scanned,
              int first, int last, int d, bool vertical, int* touchStart, int* touchEnd, uint8_t* touchMark,
              int32_t* edgeOut, int limitOuter, int startValue, Extent segExtent, const uint8_t* image,
              int rowBytes) {
    if (first > last) std::swap(first, last);
    // A side of one position would make G zero, so it is widened by one at both ends.
    if (first == last) --first, ++last;
    SideScan scan{image, rowBytes, vertical, d, scanned};
    int edge = startValue, lastEdge = startValue;
    for (int a0 = first; a0 <= last; a0 += kSlice) {
        const int a1 = std::min(a0 + kSlice - 1, last);
        int o = 0, m = 0;
        bool any = false;
        for (int k = 0; k < segCount; ++k) {
            const Seg& g = segs[k];
            if (g.line_no != lineIndex) continue;
            int from = 0, to = 0, lo = 0, hi = 0;
            segExtent(g, from, to, lo, hi);
            // A segment counts for a slice when it covers the slice's first or last position; one
            // lying strictly between them does not.
            if (!((from <= a0 && a0 <= to) || (from <= a1 && a1 <= to))) continue;
            o = any ? std::min(o, lo) : lo;
            m = any ? std::max(m, hi) : hi;
            any = true;
        }
        // No segment covers the slice, so the extent of the whole line stands in for its band.
        if (!any) o = lineLo, m = lineHi;
        lastEdge = scan.edgeInSlice(a0, a1, o, m);
        // The innermost slice result wins, so the inner box stays clear of the line along its
        // whole length. startValue lies at the image border and loses to results inside the image.
        edge = d > 0 ? std::max(edge, lastEdge) : std::min(edge, lastEdge);
    }
    *edgeOut = d > 0 ? std::max(edge, limitOuter) : std::min(edge, limitOuter);
    const int blank = d > 0 ? 0 : (vertical ? SIZEX : SIZEY);
    if (lastEdge == blank) return;
    // Looks for black along the edge of the last slice, over the full side. The corner marks need
    // a hit among the first five or the last five positions.
    for (int a = first; a <= last; ++a) {
        const bool hit = vertical ? black(image, rowBytes, lastEdge, a) : black(image, rowBytes, a, lastEdge);
        if (!hit) continue;
        *touchMark = 1;
        if (a < first + 5 && touchStart) *touchStart = 1;
        if (a > last - 5 && touchEnd) *touchEnd = 1;
    }
    (void)frame;
}

bool solid(int kind, int doubleMark) {
    return kind == 0 && doubleMark != 2;
}

} // namespace

void S_tate_sen(int top, int bottom, int start, int limit, int* lineColumn, int* innerColumn, int d,
                const uint8_t* image, int rowBytes) {
    lineAndInner(top, bottom, start, limit, lineColumn, innerColumn, d, image, rowBytes, true);
}

void S_yoko_sen(int left, int right, int start, int limit, int* lineRow, int* innerRow, int d,
                const uint8_t* image, int rowBytes) {
    lineAndInner(left, right, start, limit, lineRow, innerRow, d, image, rowBytes, false);
}

void S_tch_moji_yoko(WAKU* frame, int segCount, const YOKO_SENBUN* segs, const YOKO_LINE* yoko, int first,
                     int last, int d, int* leftTouch, int* rightTouch, int*, int*, const uint8_t* image,
                     int rowBytes) {
    // A positive d means the side whose interior lies at growing coordinates, the top here and the
    // left in S_tch_moji_tate. The touch marks are ordered left, right, top, bottom.
    const int index = d > 0 ? frame->top_line : frame->bottom_line;
    const YOKO_LINE& l = yoko[index];
    scanSide(
        frame, segCount, segs, index, l.ymin, l.ymax, solid(l.kind, l.double_mark), first, last, d, false,
        leftTouch, rightTouch, &frame->touch[d > 0 ? 2 : 3], d > 0 ? &frame->sy : &frame->ey,
        d > 0 ? frame->y1 : frame->y2, d > 0 ? 0 : SIZEY,
        [](const YOKO_SENBUN& g, int& from, int& to, int& lo, int& hi) {
            from = g.x_left, to = g.x_right, lo = g.sy, hi = g.ey;
        },
        image, rowBytes);
}

void S_tch_moji_tate(WAKU* frame, int segCount, const TATE_SENBUN* segs, const TATE_LINE* tate, int first,
                     int last, int d, int* topTouch, int* bottomTouch, int*, int*, const uint8_t* image,
                     int rowBytes) {
    const int index = d > 0 ? frame->left_line : frame->right_line;
    const TATE_LINE& l = tate[index];
    scanSide(
        frame, segCount, segs, index, l.xmin, l.xmax, solid(l.kind, l.double_mark), first, last, d, true,
        topTouch, bottomTouch, &frame->touch[d > 0 ? 0 : 1], d > 0 ? &frame->sx : &frame->ex,
        d > 0 ? frame->x1 : frame->x2, d > 0 ? 0 : SIZEX,
        [](const TATE_SENBUN& g, int& from, int& to, int& lo, int& hi) {
            from = g.y_top, to = g.y_bottom, lo = g.sx, hi = g.ex;
        },
        image, rowBytes);
}

int S_tch_moji_line(const uint8_t*, WAKU* frames, int index, int yokoSegCount, const YOKO_SENBUN* yokoSegs,
                    const YOKO_LINE* yoko, double, int tateSegCount, const TATE_SENBUN* tateSegs,
                    const TATE_LINE* tate, const uint8_t* image, int rowBytes) {
    WAKU& f = frames[index];
    // scanSide only sets marks, so those of an earlier run must go first.
    std::fill(std::begin(f.touch), std::end(f.touch), uint8_t(0));
    const int midX = (f.x1 + f.x2) / 2, midY = (f.y1 + f.y2) / 2;
    int line = 0, leftTop = 0, rightTop = 0, leftBottom = 0, rightBottom = 0;
    // The strips are cut to the frame, so in a frame lower than 40 rows both cover its full
    // height.
    const int topRows1 = std::min(f.y1 + kSlice, f.y2), bottomRows0 = std::max(f.y1, f.y2 - kSlice);
    S_tate_sen(f.y1, topRows1, f.x1, midX, &line, &leftTop, 1, image, rowBytes);
    S_tate_sen(f.y1, topRows1, f.x2, midX, &line, &rightTop, -1, image, rowBytes);
    S_tate_sen(bottomRows0, f.y2, f.x1, midX, &line, &leftBottom, 1, image, rowBytes);
    S_tate_sen(bottomRows0, f.y2, f.x2, midX, &line, &rightBottom, -1, image, rowBytes);
    int c0 = 0, c1 = 0, c2 = 0, c3 = 0;
    // The scan runs strictly between the inner columns just found, which keeps the vertical lines
    // from adding black to the row counts.
    S_tch_moji_yoko(&f, yokoSegCount, yokoSegs, yoko, leftTop + 1, rightTop - 1, 1, &c0, &c1, &c2, &c3, image,
                    rowBytes);
    S_tch_moji_yoko(&f, yokoSegCount, yokoSegs, yoko, leftBottom + 1, rightBottom - 1, -1, &c0, &c1, &c2, &c3,
                    image, rowBytes);
    // Must be read before the swaps below, which put the edges in order and would hide that top
    // and bottom have crossed.
    bool flag = f.sy >= f.ey;
    int topLeft = 0, bottomLeft = 0, topRight = 0, bottomRight = 0;
    const int leftCols1 = std::min(f.x1 + kSlice, f.x2), rightCols0 = std::max(f.x1, f.x2 - kSlice);
    S_yoko_sen(f.x1, leftCols1, f.y1, midY, &line, &topLeft, 1, image, rowBytes);
    S_yoko_sen(f.x1, leftCols1, f.y2, midY, &line, &bottomLeft, -1, image, rowBytes);
    S_yoko_sen(rightCols0, f.x2, f.y1, midY, &line, &topRight, 1, image, rowBytes);
    S_yoko_sen(rightCols0, f.x2, f.y2, midY, &line, &bottomRight, -1, image, rowBytes);
    S_tch_moji_tate(&f, tateSegCount, tateSegs, tate, topRight + 1, bottomRight - 1, -1, &c0, &c1, &c2, &c3,
                    image, rowBytes);
    S_tch_moji_tate(&f, tateSegCount, tateSegs, tate, topLeft + 1, bottomLeft - 1, 1, &c0, &c1, &c2, &c3,
                    image, rowBytes);
    if (!flag) {
        if (f.sx >= f.ex) {
            flag = true;
            std::swap(f.sx, f.ex);
        }
    }
    // Records that the measured edges met or crossed. With sy 120 and ey 118 the mark is 1,
    // although the box is stored as 118..120.
    f.inner_is_outer = flag ? 1 : 0;
    if (f.x1 > f.x2) std::swap(f.x1, f.x2);
    if (f.y1 > f.y2) std::swap(f.y1, f.y2);
    if (f.sx > f.ex) std::swap(f.sx, f.ex);
    if (f.sy > f.ey) std::swap(f.sy, f.ey);
    // Clamping needs both boxes in ascending order, hence after the swaps.
    f.ex = std::min(f.ex, f.x2), f.sx = std::max(f.sx, f.x1);
    f.sy = std::max(f.sy, f.y1), f.ey = std::min(f.ey, f.y2);
    return 0;
}
