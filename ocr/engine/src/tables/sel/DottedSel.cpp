/*
 * Turns chains of small components into dotted line records and cuts those lines into short
 * segments for a table area. groupDots splits a chain into lines and leaves parallel results at
 * the same index: the record, the range of its dots and a side byte telling which way the line
 * drifts. tensen_yoko_hani and tensen_tate_hani read all of these to clip lines to an area, then
 * cutPieces lays each segment on real dots where it finds some. Components are addressed by
 * 1-based table index, and tensen_label_del renumbers them, so tensen_img_del has to use an index
 * list before that happens.
 */
#include "tables/sel/DottedSel.h"

#include "tables/label/DotChain.h"
#include "tables/sel/SelRecords.h"

#include <algorithm>

namespace {

struct Box {
    int x1, y1, x2, y2;
};

// Both ends are inclusive, so a box with x1 equal to x2 is one pixel wide.
Box boxOf(const LB32& l) {
    return {int(l.xs), int(l.ys), int(l.xe), int(l.ye)};
}

// Groups the chain into lines: along() gives a dot's start and end along the line, across() its start
// across; close(k, box, firstDot, lastDot) writes line k.
template <typename Close>
int groupDots(const LB32* table, const int32_t* chain, int m, int maxGap, int maxOffset, bool horizontal,
              TSDOT* dots, Close close) {
    // An empty chain has no chain[0] to start the first box from.
    if (m <= 0) return 0;
    auto along0 = [&](const Box& b) { return horizontal ? b.x1 : b.y1; };
    auto along1 = [&](const Box& b) { return horizontal ? b.x2 : b.y2; };
    auto across0 = [&](const Box& b) { return horizontal ? b.y1 : b.x1; };
    int lines = 0, start = 0;
    Box box = boxOf(table[chain[0]]);
    for (int k = 0; k < m; ++k) {
        const Box d = boxOf(table[chain[k]]);
        // A dot is stored at its chain position, so the firstDot and lastDot handed to close index
        // dots directly. Coordinates are narrowed to 16 bits and must not exceed 65535.
        dots[k] = TSDOT{uint16_t(d.x1), uint16_t(d.y1), uint16_t(d.x2), uint16_t(d.y2)};
        if (k == 0) continue;
        const Box p = boxOf(table[chain[k - 1]]);
        // Each dot is compared with the one before it, not with the box of the line, so a slanted
        // line holds together as long as every step is small. With maxGap 10, after a dot ending
        // at 100 a start at 110 continues the line and a start at 111 opens a new one. A dot lying
        // behind its predecessor gives a negative gap and can split the line only through its
        // offset.
        if (along0(d) - along1(p) > maxGap || std::abs(across0(d) - across0(p)) > maxOffset) {
            close(lines++, box, start, k - 1);
            start = k;
            box = d;
        } else {
            box = {std::min(box.x1, d.x1), std::min(box.y1, d.y1), std::max(box.x2, d.x2),
                   std::max(box.y2, d.y2)};
        }
    }
    // The loop closes a line only when the next one begins, so the last line is still open here.
    close(lines++, box, start, m - 1);
    return lines;
}

int capacity(int largeLists) {
    return largeLists ? kSelMaxShortLarge : kSelMaxShortSmall;
}

// The rows (columns) across the piece from..to of the dots that overlap it: the first overlapping dot
// of the range and the overlapping dots that directly follow it. False when none overlaps.
bool dotBand(const TSDOT* dots, const TSRANGE* range, int from, int to, bool horizontal, int& lo, int& hi) {
    // Without dot data the caller gets false and places the piece by interpolation.
    if (!dots || !range) return false;
    for (int k = range->first; k <= range->last; ++k) {
        auto overlaps = [&](const TSDOT& d) {
            return horizontal ? d.x1 <= to && d.x2 >= from : d.y1 <= to && d.y2 >= from;
        };
        if (!overlaps(dots[k])) continue;
        lo = horizontal ? dots[k].y1 : dots[k].x1;
        hi = horizontal ? dots[k].y2 : dots[k].x2;
        // The first dot that misses the piece ends the band, so dots of the range that overlap
        // again later do not widen it.
        for (int j = k + 1; j <= range->last && overlaps(dots[j]); ++j) {
            lo = std::min(lo, int(horizontal ? dots[j].y1 : dots[j].x1));
            hi = std::max(hi, int(horizontal ? dots[j].y2 : dots[j].x2));
        }
        return true;
    }
    return false;
}

// The pieces of a dotted line from a to b (along), band lo..hi across; emit(from, to, across0, across1).
template <typename Emit>
int cutPieces(int a, int b, int lo, int hi, int bandMax, int side, int piece, int* segCount, int largeLists,
              const TSDOT* dots, const TSRANGE* range, bool horizontal, Emit emit) {
    if (piece < 1) piece = 1;
    // full rounds down and pieces rounds up. For a = 0, b = 24 and piece = 10 the length is 25,
    // which gives 2 full pieces and 3 in all. A line with b below a gives no pieces and returns 0.
    const int full = (b - a + 1) / piece, pieces = (b + piece - a) / piece;
    // The room for all pieces is tested before the first emit, so a line that does not fit leaves
    // the list as it was.
    if (*segCount + pieces > capacity(largeLists)) return kSelErrFull;
    const int f = std::min(bandMax, hi - lo + 1);
    // Side 1 starts at the low edge of the band and drifts up in coordinate, side -1 starts at the
    // high edge and drifts back.
    const int base = side == 1 ? lo : hi - f + 1;
    const int s = side == 1 ? 1 : -1;
    for (int i = 0; i < full; ++i) {
        const int from = a + i * piece, to = from + piece - 1;
        int r0 = 0, r1 = 0;
        if (!dotBand(dots, range, from, to, horizontal, r0, r1)) {
            // No dot lies under this piece, so a strip f thick is moved across the band in
            // proportion to i. With lo = 100, hi = 109, f = 4, side 1 and 3 pieces, r0 is 100 for
            // i = 0 and 100 + 6 / 3 = 102 for i = 1.
            r0 = base + s * (hi - lo - f + 1) * i / std::max(pieces, 1);
            r1 = r0 + f - 1;
        }
        emit(from, to, r0, r1);
    }
    if (full * piece < b - a + 1) {
        if (*segCount >= capacity(largeLists)) return kSelErrFull;
        // The remainder is covered by a piece of full length that ends at b and overlaps the one
        // before: for 0..24 by 10 it is 15..24 after 10..19. Only a line shorter than one piece
        // gets a shorter segment.
        const int from = full > 0 ? b - piece + 1 : a;
        int r0 = 0, r1 = 0;
        if (!dotBand(dots, range, from, b, horizontal, r0, r1)) r0 = hi - f + 1, r1 = hi;
        emit(from, b, r0, r1);
    }
    return 0;
}

} // namespace

int tensen_yoko(const LB32* table, int count, int32_t* chain, int32_t* scratch1, int32_t* scratch2,
                uint8_t* marks, YOKO_LINE* records, int first, int8_t* sides, int* chainLength, TSDOT* dots,
                TSRANGE* ranges) {
    const int m = labelall(table, count, chain, scratch1, scratch2, marks);
    if (chainLength) *chainLength = m;
    return groupDots(table, chain, m, LMAX, GAP, true, dots, [&](int k, const Box& b, int d0, int d1) {
        YOKO_LINE& l = records[first + k];
        l = YOKO_LINE{};
        l.ymin = b.y1, l.ymax = b.y2;
        l.order = first + k;
        l.x_right = b.x2 + REVISION;
        // The ends reach REVISION beyond the outer dots, so end pieces may overlap no dot. Only
        // the left end is clamped here; the right one may pass the image edge until the line is
        // clipped to an area.
        l.x_left = std::max(0, b.x1 - REVISION);
        l.pair_state = 1;
        l.kind = 1;
        // The record index is offset by first, but the dot positions count from 0 in the dots
        // array of this call.
        ranges[first + k] = TSRANGE{d0, d1};
        // The side is 1 when the last dot lies nearer the bottom of the box, so the line descends
        // to the right. In a box with rows 100..110 and a last dot at 106..109, 1 < 6 gives 1.
        sides[first + k] = (b.y2 - dots[d1].y2) < (dots[d1].y1 - b.y1) ? 1 : -1;
    });
}

int tensen_tate(const LB32* table, int count, int32_t* chain, int32_t* scratch1, int32_t* scratch2,
                uint8_t* marks, TATE_LINE* records, int first, int8_t* sides, int* chainLength, TSDOT* dots,
                TSRANGE* ranges) {
    const int m = labelall_y(table, count, chain, scratch1, scratch2, marks);
    if (chainLength) *chainLength = m;
    return groupDots(table, chain, m, Y_LMAX, Y_GAP, false, dots, [&](int k, const Box& b, int d0, int d1) {
        TATE_LINE& l = records[first + k];
        l = TATE_LINE{};
        l.xmin = b.x1, l.xmax = b.x2;
        l.y_top = std::max(0, b.y1 - Y_REVISION);
        l.y_bottom = b.y2 + Y_REVISION;
        l.order = first + k;
        l.kind = 1;
        ranges[first + k] = TSRANGE{d0, d1};
        // Same test across columns: 1 means that the line drifts to the right on its way down.
        sides[first + k] = (b.x2 - dots[d1].x2) < (dots[d1].x1 - b.x1) ? 1 : -1;
    });
}

void tensen_img_del(const LB32* table, int, const int32_t* list, int listCount, uint8_t* image,
                    int rowBytes) {
    // Pixels are packed with the leftmost in the top bit and a cleared bit is white: x = 10 clears
    // mask 0x20 in byte 1 of its row.
    const int width = rowBytes * 8;
    for (int i = 0; i < listCount; ++i) {
        const Box b = boxOf(table[list[i]]);
        const int y2 = SIZEY > 0 ? std::min(b.y2, SIZEY - 1) : b.y2;
        for (int y = std::max(b.y1, 0); y <= y2; ++y)
            for (int x = std::max(b.x1, 0); x <= std::min(b.x2, width - 1); ++x)
                image[size_t(y) * rowBytes + x / 8] &= uint8_t(~(0x80 >> (x % 8)));
    }
}

int tensen_label_del(LB32* table, int count, const int32_t* list, int listCount) {
    // number 0 marks a record as deleted. Indices outside 1..count are skipped, and a repeated
    // index changes nothing.
    for (int i = 0; i < listCount; ++i)
        if (list[i] >= 1 && list[i] <= count) table[list[i]].number = 0;
    int free = 1;
    while (free <= count && table[free].number != 0)
        ++free;
    // Survivors move down in their old order, with free as the lowest empty slot. With 2 and 4
    // deleted out of 5, record 3 goes to slot 2, record 5 to slot 3, and 3 is returned. Records
    // that already had number 0 are squeezed out too.
    for (int j = free + 1; j <= count; ++j) {
        if (table[j].number == 0) continue;
        LB32& to = table[free++];
        to.number = table[j].number, to.xs = table[j].xs, to.ys = table[j].ys, to.xe = table[j].xe,
        to.ye = table[j].ye;
        table[j].number = 0;
    }
    return std::min(free, count + 1) - 1;
}

// The sizes compared are end minus start, one less than the pixel width and height, and both must
// be below their limit. out needs room for count indices.
int SEL_zatuon_label_set(const LB32* table, int count, int32_t* out) {
    int n = 0;
    for (int j = 1; j <= count; ++j)
        if (int(table[j].xe - table[j].xs) < ZATUON_X_MAX && int(table[j].ye - table[j].ys) < ZATUON_Y_MAX)
            out[n++] = j;
    return n;
}

int tensen_yoko_snbn(const YOKO_LINE* line, YOKO_SENBUN* segs, int* segCount, int side, int piece,
                     const TSDOT* dots, const TSRANGE* range, int largeLists) {
    // The lambda advances *segCount, which cutPieces reads again before the last piece. Rows taken
    // from dots are the dots' own and are not cut to ymin..ymax.
    return cutPieces(line->x_left, line->x_right, line->ymin, line->ymax, HMAX, side, piece, segCount,
                     largeLists, dots, range, true, [&](int from, int to, int r0, int r1) {
                         YOKO_SENBUN& g = segs[(*segCount)++];
                         g = YOKO_SENBUN{};
                         g.sx = g.x_left = from, g.ex = g.x_right = to;
                         g.sy = r0, g.ey = r1;
                         g.line_no = line->order;
                         g.kind = 1;
                     });
}

int tensen_tate_snbn(const TATE_LINE* line, TATE_SENBUN* segs, int* segCount, int side, int piece,
                     const TSDOT* dots, const TSRANGE* range, int largeLists) {
    return cutPieces(line->y_top, line->y_bottom, line->xmin, line->xmax, Y_WMAX, side, piece, segCount,
                     largeLists, dots, range, false, [&](int from, int to, int c0, int c1) {
                         TATE_SENBUN& g = segs[(*segCount)++];
                         g = TATE_SENBUN{};
                         g.sy = g.y_top = from, g.ey = g.y_bottom = to;
                         g.sx = c0, g.ex = c1;
                         g.line_no = line->order;
                         g.kind = 1;
                     });
}

int tensen_yoko_hani(const YOKO_LINE* dotted, int dottedCount, YOKO_LINE* yoko, int yokoCount,
                     YOKO_SENBUN* segs, int* segCount, const LB32* area, const int8_t* sides, int piece,
                     const TSDOT* dots, const TSRANGE* ranges, int largeLists) {
    const int x1 = int(area->xs), y1 = int(area->ys), x2 = int(area->xe), y2 = int(area->ye);
    int added = 0;
    for (int d = 0; d < dottedCount; ++d) {
        const YOKO_LINE& l = dotted[d];
        if (!(l.x_left <= x2 && l.x_right >= x1 && l.ymin <= y2 && l.ymax >= y1)) continue;
        // Tested before the slot is written, so a full table gives -1 even for a line that the
        // length test below would drop.
        if (yokoCount + added >= kHyouMaxLines) return -1;
        YOKO_LINE& n = yoko[yokoCount + added];
        n = YOKO_LINE{};
        n.ymin = std::max(l.ymin, y1), n.ymax = std::min(l.ymax, y2);
        n.x_left = std::max(l.x_left, x1), n.x_right = std::min(l.x_right, x2);
        const bool inside = l.x_right < x2 && l.x_left > x1;
        // A line that reaches or crosses a side of the area must keep at least LENGTH after
        // clipping. The slot of a dropped line is not counted and is overwritten by the next one.
        if (!inside && n.x_right - n.x_left < LENGTH) continue;
        n.order = yokoCount + added;
        n.pair_state = 1;
        n.kind = 1;
        n.y_left = n.y_right = (n.ymin + n.ymax) / 2;
        // The order must be set by now, because each segment copies it as its line_no. On -1,
        // segments of lines added earlier stay in the list and *segCount keeps counting them.
        if (tensen_yoko_snbn(&n, segs, segCount, sides ? sides[d] : 1, piece, dots,
                             ranges ? &ranges[d] : nullptr, largeLists) != 0)
            return -1;
        ++added;
    }
    return added;
}

int tensen_tate_hani(const TATE_LINE* dotted, int dottedCount, TATE_LINE* tate, int tateCount,
                     TATE_SENBUN* segs, int* segCount, const LB32* area, const int8_t* sides, int piece,
                     const TSDOT* dots, const TSRANGE* ranges, int largeLists) {
    const int x1 = int(area->xs), y1 = int(area->ys), x2 = int(area->xe), y2 = int(area->ye);
    int added = 0;
    for (int d = 0; d < dottedCount; ++d) {
        const TATE_LINE& l = dotted[d];
        if (!(l.y_top <= y2 && l.y_bottom >= y1 && l.xmin <= x2 && l.xmax >= x1)) continue;
        if (tateCount + added >= kHyouMaxLines) return -1;
        TATE_LINE& n = tate[tateCount + added];
        n = TATE_LINE{};
        n.xmin = std::max(l.xmin, x1), n.xmax = std::min(l.xmax, x2);
        n.y_top = std::max(l.y_top, y1), n.y_bottom = std::min(l.y_bottom, y2);
        // Unlike the horizontal case, a line that ends exactly on the area edge is not clipped and
        // keeps its place at any length.
        const bool clipped = l.y_top < y1 || l.y_bottom > y2;
        if (clipped && n.y_bottom - n.y_top < Y_LENGTH / 2) continue;
        n.ymin = n.y_top, n.ymax = n.y_bottom;
        n.order = tateCount + added;
        n.kind = 1;
        n.x_top = n.x_bottom = (n.xmin + n.xmax) / 2;
        if (tensen_tate_snbn(&n, segs, segCount, sides ? sides[d] : 1, piece, dots,
                             ranges ? &ranges[d] : nullptr, largeLists) != 0)
            return -1;
        ++added;
    }
    return added;
}
