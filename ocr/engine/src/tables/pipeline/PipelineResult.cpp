// Results of the table pipeline in the older recognizer's forms, lines read back from them, and the
// ends of ruled lines moved onto the cell edges and grid positions the cells established.
#include "tables/pipeline/PipelineResult.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Inverse of HrWriteKind for the kinds both list: 2 reads as 4, and 4 is written as 2. A new kind
// needs a case in both, or it turns into 0 on the way through.
extern "C" int32_t HrReadKind(uint32_t reported) {
    switch (reported) {
    case 1:
        return 1;
    case 2:
        return 4;
    case 3:
        return 5;
    case 8:
        return 6;
    case 9:
        return 7;
    case 10:
        return 8;
    default:
        return 0;
    }
}

// Kinds without a case, such as the internal 100 and 101, are reported as 0 and so read back as
// solid lines.
extern "C" uint32_t HrWriteKind(int32_t kind) {
    switch (kind) {
    case 1:
        return 1;
    case 4:
        return 2;
    case 5:
        return 3;
    case 6:
        return 8;
    case 7:
        return 9;
    case 8:
        return 10;
    default:
        return 0;
    }
}

namespace {

// Maps a pixel to the middle of its block of s pixels: at scale 3, 10 becomes 31; at scale 1 it is
// unchanged. The product is formed in 64 bits, but the result keeps only 16, so scaled coordinates
// must stay below 65536.
uint16_t scaled(int v, uint32_t s) {
    return uint16_t(int64_t(s) * v + s / 2);
}

NKR_RULEDLINE_SEL resultLine(const HR_RULEDLINE& l, uint32_t s) {
    NKR_RULEDLINE_SEL r{};
    r.sx = scaled(l.x1, s), r.sy = scaled(l.y1, s), r.ex = scaled(l.x2, s), r.ey = scaled(l.y2, s);
    r.kind = HrWriteKind(l.kind);
    // At scale 2 a width of 3 becomes 5; at scale 1 it stays as it is.
    r.width = float(int64_t(s) * l.width - int64_t(s / 2));
    return r;
}

// Gives the highest index plus one, not the number of reported lines: indices 0 and 2 give 3.
// Lines with a negative index add nothing.
int reportedCount(uint32_t n, const HR_RULEDLINE* lines) {
    int c = 0;
    for (uint32_t i = 0; i < n; ++i)
        c = std::max(c, lines[i].index + 1);
    return c;
}

} // namespace

// Places each line in the slot its index names. Slots no index names stay zero, and of two lines
// with the same index the later one wins. The arrays handed out are freed with FreeKeisenResult.
extern "C" int32_t MakeKeisenResult(int32_t* outHorzCount, NKR_RULEDLINE_SEL** outHorz, int32_t* outVertCount,
                                    NKR_RULEDLINE_SEL** outVert, uint32_t horzCount, const HR_RULEDLINE* horz,
                                    uint32_t vertCount, const HR_RULEDLINE* vert, uint32_t scale) {
    // The outputs of a direction without reported lines are not written, here or below, so the
    // caller must set them beforehand.
    if (horzCount == 0 && vertCount == 0) return 0;
    const int hn = horz ? reportedCount(horzCount, horz) : 0;
    const int vn = vert ? reportedCount(vertCount, vert) : 0;
    NKR_RULEDLINE_SEL* h = nullptr;
    if (hn > 0) {
        h = static_cast<NKR_RULEDLINE_SEL*>(GR_CALLOC(size_t(hn), sizeof(NKR_RULEDLINE_SEL)));
        if (!h) return 1;
        for (uint32_t i = 0; i < horzCount; ++i)
            if (horz[i].index >= 0) h[horz[i].index] = resultLine(horz[i], scale);
        *outHorz = h;
        *outHorzCount = hn;
    }
    if (vn > 0) {
        auto* v = static_cast<NKR_RULEDLINE_SEL*>(GR_CALLOC(size_t(vn), sizeof(NKR_RULEDLINE_SEL)));
        if (!v) {
            // The horizontal array has already been handed out, so its outputs are reset too;
            // otherwise the caller would keep a pointer to freed memory.
            if (h) {
                GR_FREE(h);
                *outHorz = nullptr;
                *outHorzCount = 0;
            }
            return 1;
        }
        for (uint32_t i = 0; i < vertCount; ++i)
            if (vert[i].index >= 0) v[vert[i].index] = resultLine(vert[i], scale);
        *outVert = v;
        *outVertCount = vn;
    }
    return 0;
}

extern "C" void FreeKeisenResult(NKR_RULEDLINE_SEL* lines) {
    if (lines) GR_FREE(lines);
}

namespace {

void freeTable(HYOU_SEL& t) {
    // The rect arrays hang off the cells and must go before waku. waku_count has to match the
    // allocated array, and unfilled cells must hold a null rect, which the zeroed allocation
    // ensures.
    if (t.waku) {
        for (int i = 0; i < t.waku_count; ++i)
            if (t.waku[i].rect) GR_FREE(t.waku[i].rect);
        GR_FREE(t.waku);
    }
    if (t.yoko) GR_FREE(t.yoko);
    if (t.tate) GR_FREE(t.tate);
    if (t.corner) GR_FREE(t.corner);
    std::memset(&t, 0, sizeof t);
}

// Numbers the reported lines again in array order and writes them; the grid's line records follow.
bool writeLines(HR_RULEDLINE* lines, int n, NKR_RULEDLINE_SEL** out, int32_t* outCount,
                CELL_GRID_LINE* gridLines, int32_t* gridCount, int gridLen, uint32_t scale) {
    // Unlike reportedCount, this counts the lines themselves, so gaps in the old numbering vanish.
    // The new numbers are written into the caller's records, where newNumber looks them up.
    int count = 0;
    for (int i = 0; i < n; ++i)
        count += lines[i].index >= 0;
    *out = static_cast<NKR_RULEDLINE_SEL*>(GR_CALLOC(size_t(std::max(count, 1)), sizeof(NKR_RULEDLINE_SEL)));
    // At least one record is requested, so a null pointer here means a failed allocation and not
    // an empty list.
    if (!*out) return false;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (lines[i].index < 0) continue;
        lines[i].index = k;
        (*out)[k] = resultLine(lines[i], scale);
        // k never passes i, so packing the grid records in place overwrites none that is still to
        // be read. The line array itself is not packed: with indices 0, -1, 1, grid record 2 moves
        // to 1 while the line stays at position 2.
        if (k != i && gridLines && i < gridLen) gridLines[k] = gridLines[i];
        ++k;
    }
    *outCount = count;
    if (gridCount) *gridCount = count;
    return true;
}

int newNumber(const HR_RULEDLINE* lines, int n, int line) {
    // line is a position in the array, not a reported number. A line that is not reported gives
    // its negative index, and a position out of range gives -1.
    return line >= 0 && line < n ? lines[line].index : -1;
}

} // namespace

extern "C" int32_t MakeHyouResult(HYOUALL* result, int32_t cellCount, const HR_CELL* cells,
                                  uint32_t horzCount, HR_RULEDLINE* horz, int32_t vertCount,
                                  HR_RULEDLINE* vert, int32_t cornerCount, const NKR_CORNER_SEL* corners,
                                  CELL_GRID_INFO* grid, uint32_t scale) {
    if (!result) return 0;
    if ((cellCount == 0 && horzCount == 0 && vertCount == 0 && cornerCount == 0) || vertCount <= 0) return 0;
    // Fewer than two lines in either direction make no table. The result is still 0, so only
    // hyou_count shows whether a table was added.
    if (reportedCount(horzCount, horz) < 2 || reportedCount(uint32_t(vertCount), vert) < 2) return 0;
    const bool hadTables = result->hyou != nullptr;
    auto* grown =
        static_cast<HYOU_SEL*>(GR_REALLOC(result->hyou, size_t(result->hyou_count + 1) * sizeof(HYOU_SEL)));
    if (!grown) return 1;
    // Stored at once, because the old block may be gone after growing. Until hyou_count rises at
    // the end, the new slot is not part of the result.
    result->hyou = grown;
    HYOU_SEL& t = grown[result->hyou_count];
    // Grown memory holds no defined values, and freeTable relies on null pointers for whatever was
    // not yet allocated.
    std::memset(&t, 0, sizeof t);
    auto fail = [&] {
        freeTable(t);
        // With earlier tables the enlarged block is kept, and its extra slot is simply not
        // counted. Without them the result goes back to a null hyou, as it came in.
        if (!hadTables) {
            GR_FREE(result->hyou);
            result->hyou = nullptr;
        }
        return 1;
    };
    const int hn = int(horzCount), vn = vertCount;
    // Must run before the cells and corners are written, since their line references are
    // translated through the indices assigned here.
    if (!writeLines(horz, hn, &t.yoko, &t.yoko_count, grid ? grid->horzLineGrid : nullptr,
                    grid ? &grid->horzLineCount : nullptr, grid ? grid->horzLineCount : 0, scale) ||
        !writeLines(vert, vn, &t.tate, &t.tate_count, grid ? grid->vertLineGrid : nullptr,
                    grid ? &grid->vertLineCount : nullptr, grid ? grid->vertLineCount : 0, scale))
        return fail();
    int rects = 0;
    if (cellCount > 0) {
        t.waku = static_cast<WAKU_SEL*>(GR_CALLOC(size_t(cellCount), sizeof(WAKU_SEL)));
        if (!t.waku) return fail();
        t.waku_count = cellCount;
        for (int i = 0; i < cellCount; ++i) {
            const HR_CELL& c = cells[i];
            WAKU_SEL& w = t.waku[i];
            w.sx = scaled(c.left, scale), w.sy = scaled(c.top, scale);
            w.ex = scaled(c.right, scale), w.ey = scaled(c.bottom, scale);
            // The order is left, top, right, bottom: vertical lines at 0 and 2, horizontal ones at
            // 1 and 3.
            w.line_idx[0] = newNumber(vert, vn, c.leftLine);
            w.line_idx[1] = newNumber(horz, hn, c.topLine);
            w.line_idx[2] = newNumber(vert, vn, c.rightLine);
            w.line_idx[3] = newNumber(horz, hn, c.bottomLine);
            if (grid && i < grid->cellCount) {
                CELL_GRID_IDX& g = grid->cellGrid[i];
                // The grid's cells get the same new numbers, so they agree with the grid line
                // records packed above.
                g.leftLine = w.line_idx[0], g.topLine = w.line_idx[1];
                g.rightLine = w.line_idx[2], g.bottomLine = w.line_idx[3];
            }
            if (c.outAreaCount > 0 && c.outAreas) {
                // Four values per rectangle in one flat array: rectangle k starts at 4 * k.
                w.rect = static_cast<uint16_t*>(GR_MALLOC(size_t(c.outAreaCount) * 4 * sizeof(uint16_t)));
                if (!w.rect) return fail();
                for (int k = 0; k < c.outAreaCount; ++k) {
                    w.rect[4 * k] = scaled(c.outAreas[k].left, scale);
                    w.rect[4 * k + 1] = scaled(c.outAreas[k].top, scale);
                    w.rect[4 * k + 2] = scaled(c.outAreas[k].right, scale);
                    w.rect[4 * k + 3] = scaled(c.outAreas[k].bottom, scale);
                }
                w.rect_count = c.outAreaCount;
                rects += c.outAreaCount;
            }
        }
    }
    if (cornerCount > 0 && corners) {
        t.corner = static_cast<NKR_CORNER_SEL*>(GR_MALLOC(size_t(cornerCount) * sizeof(NKR_CORNER_SEL)));
        if (!t.corner) return fail();
        for (int i = 0; i < cornerCount; ++i) {
            // Works on a copy, so the caller's corners keep their unscaled positions and old line
            // numbers.
            NKR_CORNER_SEL c = corners[i];
            c.left = scaled(c.left, scale), c.top = scaled(c.top, scale);
            c.right = scaled(c.right, scale), c.bottom = scaled(c.bottom, scale);
            for (uint16_t* r : {c.topRect, c.rightRect, c.bottomRect, c.leftRect})
                for (int k = 0; k < 4; ++k)
                    r[k] = scaled(r[k], scale);
            c.topLine = newNumber(horz, hn, c.topLine), c.bottomLine = newNumber(horz, hn, c.bottomLine);
            c.leftLine = newNumber(vert, vn, c.leftLine), c.rightLine = newNumber(vert, vn, c.rightLine);
            t.corner[i] = c;
        }
        t.corner_count = cornerCount;
    }
    // The counters change only after every allocation has succeeded, so a failed call leaves them
    // as they were.
    result->hyou_count += 1;
    result->waku_total += cellCount;
    result->yoko_total += t.yoko_count;
    result->tate_total += t.tate_count;
    result->corner_total += cornerCount;
    result->rect_total += rects;
    return 0;
}

extern "C" HR_RULEDLINE HrLineFromResult(const NKR_RULEDLINE_SEL& r, bool roundWidth) {
    HR_RULEDLINE l{};
    // The longer extent decides the direction, and a tie counts as vertical. The line is flattened
    // onto its centre, rounded up: columns 10 and 13 give 12.
    if (int(r.ey) - r.sy >= int(r.ex) - r.sx) {
        l.x1 = l.x2 = uint16_t((r.sx + r.ex + 1) / 2);
        l.y1 = r.sy, l.y2 = r.ey;
    } else {
        l.y1 = l.y2 = uint16_t((r.sy + r.ey + 1) / 2);
        l.x1 = r.sx, l.x2 = r.ex;
    }
    // A width of 2.6 gives 3 with rounding and 2 without; anything below 1 becomes 1.
    l.width = std::max(1, int(roundWidth ? std::trunc(r.width + 0.5f) : std::trunc(r.width)));
    l.kind = HrReadKind(r.kind);
    return l;
}

// The outputs are written only once both arrays exist, so a failure leaves them untouched. A
// direction without lines gives a null array and count 0. Coordinates are taken over without
// undoing any scale.
extern "C" int32_t ConvertRuledLineRev(int32_t horzCount, const NKR_RULEDLINE_SEL* horz, int32_t vertCount,
                                       const NKR_RULEDLINE_SEL* vert, uint32_t* outHorzCount,
                                       HR_RULEDLINE** outHorz, uint32_t* outVertCount,
                                       HR_RULEDLINE** outVert) {
    HR_RULEDLINE* h = nullptr;
    HR_RULEDLINE* v = nullptr;
    if (horzCount > 0) {
        h = static_cast<HR_RULEDLINE*>(GR_CALLOC(size_t(horzCount), sizeof(HR_RULEDLINE)));
        if (!h) return 1;
        for (int i = 0; i < horzCount; ++i)
            h[i] = HrLineFromResult(horz[i], true), h[i].index = i;
    }
    if (vertCount > 0) {
        v = static_cast<HR_RULEDLINE*>(GR_CALLOC(size_t(vertCount), sizeof(HR_RULEDLINE)));
        if (!v) {
            if (h) GR_FREE(h);
            return 1;
        }
        for (int i = 0; i < vertCount; ++i)
            v[i] = HrLineFromResult(vert[i], true), v[i].index = i;
    }
    *outHorz = h;
    *outVert = v;
    *outHorzCount = uint32_t(std::max(horzCount, 0));
    *outVertCount = uint32_t(std::max(vertCount, 0));
    return 0;
}

extern "C" void FreeHyouResult(HYOUALL* result) {
    if (!result || !result->hyou) return;
    for (int i = 0; i < result->hyou_count; ++i)
        freeTable(result->hyou[i]);
    GR_FREE(result->hyou);
    // Clears the totals along with the pointer, so the record can collect tables again.
    std::memset(result, 0, sizeof *result);
}

extern "C" int32_t AdjustKeisen(int32_t horzCount, HR_RULEDLINE* horz, int32_t vertCount, HR_RULEDLINE* vert,
                                int32_t cellCount, const HR_CELL* cells, int32_t cornerCount,
                                const NKR_CORNER_SEL* corners, const CELL_GRID_INFO* grid,
                                int32_t tolerance) {
    if (!cells || !horz || !vert || !corners || !grid || grid->rowCount <= 0 || grid->columnCount <= 0)
        return 0;
    // The span of a line's cell edges; -1 means that no edge has been seen yet.
    struct Range {
        int lo = -1, hi = -1;
        void grow(int v) {
            if (lo < 0 || v < lo) lo = v;
            if (hi < 0 || v > hi) hi = v;
        }
    };
    std::vector<Range> hr(size_t(std::max(horzCount, 0))), vr(size_t(std::max(vertCount, 0)));
    for (int c = 0; c < cellCount; ++c) {
        const HR_CELL& cell = cells[c];
        const int n = cell.pointCount;
        for (int j = 0; j < n; ++j) {
            // Edge j runs from the corner before it to corner j; for j = 0 that is the last
            // corner, which closes the outline.
            const HR_CELL_POINT& a = cell.points[(j + n - 1) % n];
            const HR_CELL_POINT& b = cell.points[j];
            const HR_CELL_POINT_LINE& la = cell.pointLines[(j + n - 1) % n];
            const HR_CELL_POINT_LINE& lb = cell.pointLines[j];
            const bool horizontal = std::abs(int(b.y) - a.y) < std::abs(int(b.x) - a.x);
            const int g = horizontal ? la.horzLine : la.vertLine, f = horizontal ? lb.horzLine : lb.vertLine;
            const int count = horizontal ? horzCount : vertCount;
            std::vector<Range>& r = horizontal ? hr : vr;
            const HR_RULEDLINE* lines = horizontal ? horz : vert;
            const int av = horizontal ? a.x : a.y, bv = horizontal ? b.x : b.y;
            // Corners without a valid line in this direction cannot be credited to one.
            if (g < 0 || g >= count || f < 0 || f >= count) continue;
            // When one line carries the whole edge, it takes both corners. When the line changes
            // along the edge, each of the two takes its own corner and one of its own ends.
            if (f == g) {
                r[size_t(g)].grow(av), r[size_t(g)].grow(bv);
            } else {
                r[size_t(g)].grow(av), r[size_t(g)].grow(horizontal ? lines[g].x2 : lines[g].y2);
                r[size_t(f)].grow(horizontal ? lines[f].x1 : lines[f].y1), r[size_t(f)].grow(bv);
            }
        }
    }
    // Moves an end only by less than tolerance: with 5, an end at 100 goes to 104 but not to 105.
    // A tolerance of 0 moves nothing.
    auto snap = [&](int v, int p) { return std::abs(v - p) < tolerance ? v : p; };
    for (int dir = 0; dir < 2; ++dir) {
        const bool horizontal = dir == 0;
        HR_RULEDLINE* lines = horizontal ? horz : vert;
        const int n = horizontal ? horzCount : vertCount;
        const CELL_GRID_LINE* gl = horizontal ? grid->horzLineGrid : grid->vertLineGrid;
        const int gn = horizontal ? grid->horzLineCount : grid->vertLineCount;
        const int32_t* pos = horizontal ? grid->columnX : grid->rowY;
        const int posCount = horizontal ? grid->columnCount : grid->rowCount;
        // Grid record i is taken to belong to lines[i]. writeLines packs the grid records but not
        // the lines, so after it has dropped a line this pairing no longer holds.
        for (int i = 0; i < n && i < gn; ++i) {
            HR_RULEDLINE& l = lines[i];
            const CELL_GRID_LINE& g = gl[i];
            if (l.index < 0 || g.column1 < 0 || g.row1 < 0 || g.column2 < 0 || g.row2 < 0 ||
                g.column1 >= grid->columnCount || g.column2 >= grid->columnCount ||
                g.row1 >= grid->rowCount || g.row2 >= grid->rowCount)
                continue;
            const int p1 = horizontal ? g.column1 : g.row1, p2 = horizontal ? g.column2 : g.row2;
            if (p1 >= posCount || p2 >= posCount) continue;
            const int a1 = horizontal ? l.x1 : l.y1, a2 = horizontal ? l.x2 : l.y2;
            const Range& r = (horizontal ? hr : vr)[size_t(i)];
            int n1, n2;
            // No cell edge lies on this line, so only the grid positions can move its ends.
            if (r.lo < 0) {
                n2 = a2;
                n1 = snap(pos[p1], a1);
            } else {
                n1 = snap(r.lo, a1);
                n2 = snap(r.hi, a2);
                // The cell edge comes first; the grid position is tried only for an end it left in
                // place. With tolerance 5 and an end at 100, an edge at 103 settles it, while an
                // edge at 120 is too far and a grid column at 98 is taken instead.
                if (n1 == a1) n1 = snap(pos[p1], a1);
            }
            if (n2 == a2) n2 = snap(pos[p2], a2);
            const int bx1 = horizontal ? n1 : l.x1, bx2 = horizontal ? n2 : l.x2;
            const int by1 = horizontal ? l.y1 : n1, by2 = horizontal ? l.y2 : n2;
            for (int k = 0; k < cornerCount; ++k) {
                const NKR_CORNER_SEL& f = corners[k];
                // The new ends are stored only if the moved line touches at least one corner
                // record, borders included; otherwise the line keeps its old ends. The position
                // across the line does not change.
                if (f.right >= bx1 && bx2 >= f.left && f.bottom >= by1 && by2 >= f.top) {
                    if (horizontal)
                        l.x1 = uint16_t(n1), l.x2 = uint16_t(n2);
                    else
                        l.y1 = uint16_t(n1), l.y2 = uint16_t(n2);
                    break;
                }
            }
        }
    }
    return 0;
}
