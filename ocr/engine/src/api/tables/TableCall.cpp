// The table module's call for one area: padded work image, module bound by name, conversion of its
// tables into engine tables and the move back into the area's coordinates.
#include "api/tables/TableCall.h"

#include "compat/NameTables.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"
#include "tables/TableResult.h"
#include "tables/sel/HyouRecords.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using TableMainFn = int32_t (*)(const uint8_t*, uint8_t*, int16_t, int16_t, int16_t, int16_t, HYOUALL*,
                                int32_t, const void*, const void*, const char*, uint16_t, uint16_t, int16_t,
                                int32_t);
using FreeHyouallFn = void (*)(HYOUALL);

// The most the engine's 16-bit result counts hold.
constexpr int64_t kMaxCount = 0xFFFF;

// Zeroed memory is part of the contract: counts start at 0 and pointers at null, so
// FreeHYOUALLWRAP can release a table that was only partly filled. A count of 0 or less gives null
// just as running out of memory does, so callers test for an empty list before they call.
template <typename T> T* allocArray(int64_t n) {
    return n > 0 ? static_cast<T*>(GR_CALLOC(size_t(n), sizeof(T))) : nullptr;
}

// Edges are inclusive: a cell that exactly fills the outer area counts as inside.
bool inside(const VUMOOCR_AREA& a, const VUMOOCR_AREA& outer) {
    return a.left >= outer.left && a.top >= outer.top && a.right <= outer.right && a.bottom <= outer.bottom;
}

// The line's box meets the rectangle; touching counts.
bool meets(const NKR_RULEDLINE_SEL& l, const VUMOOCR_AREA& r) {
    // A line's ends may come in either order, so they are sorted per axis before the overlap test.
    const int x1 = std::min(l.sx, l.ex), x2 = std::max(l.sx, l.ex);
    const int y1 = std::min(l.sy, l.ey), y2 = std::max(l.sy, l.ey);
    return x1 <= r.right && x2 >= r.left && y1 <= r.bottom && y2 >= r.top;
}

VUMOOCR_AREA cellArea(const WAKU_SEL& c) {
    return VUMOOCR_AREA{c.sx, c.sy, c.ex, c.ey};
}

void copyCorner(HYOUCORNER& out, const NKR_CORNER_SEL& m) {
    out.area = VUMOOCR_AREA{m.left, m.top, m.right, m.bottom};
    // The order top, right, bottom, left fixes what an index into the engine's sides array means.
    const uint16_t* sides[4] = {m.topRect, m.rightRect, m.bottomRect, m.leftRect};
    for (int k = 0; k < 4; ++k)
        out.sides[k] = VUMOOCR_AREA{sides[k][0], sides[k][1], sides[k][2], sides[k][3]};
    out.flags = m.cornerFlags;
    out.value = m.cornerMargin;
    out.width = m.lineWidth;
}

// The chosen module elements of one table into engine arrays; false when memory runs out (what was
// made stays in the table for FreeHYOUALLWRAP).
bool fillTable(HYOU& out, const HYOU_SEL& t, const std::vector<int32_t>& cells, const std::vector<int32_t>& h,
               const std::vector<int32_t>& v) {
    // An empty list leaves its array null. The count rises with each element written, so after a
    // failure the release visits only elements that were reached.
    if (!cells.empty()) {
        if (!(out.cells = allocArray<HYOUCELL>(int64_t(cells.size())))) return false;
        for (int32_t i : cells)
            GetSelCellResult(&out.cells[out.cellCount++], &t.waku[i]);
    }
    if (!h.empty()) {
        if (!(out.hLines = allocArray<HYOULINE>(int64_t(h.size())))) return false;
        // The last argument names the direction, and with it the axis that is flattened: 1 levels
        // y for horizontal lines, 0 levels x for vertical ones.
        for (int32_t i : h)
            GetSelRuledLineResult(&out.hLines[out.hLineCount++], &t.yoko[i], 1);
    }
    if (!v.empty()) {
        if (!(out.vLines = allocArray<HYOULINE>(int64_t(v.size())))) return false;
        for (int32_t i : v)
            GetSelRuledLineResult(&out.vLines[out.vLineCount++], &t.tate[i], 0);
    }
    return true;
}

// Index list 0 to n - 1, for taking a whole table through fillTable; a negative n gives an empty
// list.
std::vector<int32_t> all(int32_t n) {
    std::vector<int32_t> v(size_t(std::max(n, 0)));
    for (int32_t i = 0; i < n; ++i)
        v[size_t(i)] = i;
    return v;
}

// Per-table mode: one engine table per module table.
bool convertPerTable(NKRHYOUALL& r, const HYOUALL& m) {
    if (!(r.tables = allocArray<HYOU>(m.hyou_count))) return false;
    // Set before any table is filled, so that a failure halfway still releases the tables already
    // made. The untouched ones are all zero and cost nothing to free.
    r.tableCount = m.hyou_count;
    for (int32_t t = 0; t < m.hyou_count; ++t) {
        const HYOU_SEL& s = m.hyou[t];
        HYOU& out = r.tables[t];
        out.number = uint32_t(t);
        if (!fillTable(out, s, all(s.waku_count), all(s.yoko_count), all(s.tate_count))) return false;
        if (s.corner_count > 0) {
            if (!(out.corners = allocArray<HYOUCORNER>(s.corner_count))) return false;
            bool any = false;
            for (int32_t i = 0; i < s.corner_count; ++i) {
                copyCorner(out.corners[out.cornerCount++], s.corner[i]);
                const VUMOOCR_AREA& a = out.corners[i].area;
                // An all-zero corner is still copied but stays out of the table's box, since it
                // would pull left and top to 0. Corners 100,100,300,200 and 300,100,500,200
                // together give the box 100,100,500,200.
                if (!a.left && !a.top && !a.right && !a.bottom) continue;
                if (!any) {
                    out.area = a;
                    any = true;
                    continue;
                }
                out.area.left = std::min(out.area.left, a.left);
                out.area.top = std::min(out.area.top, a.top);
                out.area.right = std::max(out.area.right, a.right);
                out.area.bottom = std::max(out.area.bottom, a.bottom);
            }
        }
    }
    // The module's own totals hold here because this mode takes over all elements. Per-corner mode
    // can leave some out and has to count again.
    r.cellTotal = m.waku_total;
    r.hLineTotal = m.yoko_total;
    r.vLineTotal = m.tate_total;
    r.cornerTotal = m.corner_total;
    r.innerTotal = m.rect_total;
    return true;
}

// Per-corner mode: one engine table per module corner; each cell and line goes to the first corner
// of its table that holds it.
bool convertPerCorner(NKRHYOUALL& r, const HYOUALL& m, int64_t corners) {
    // Success with an empty result: the caller then finds cellTotal 0 and answers HYOU_ERR_NONE.
    if (corners == 0) return true; // no corner, no table
    if (!(r.tables = allocArray<HYOU>(corners))) return false;
    for (int32_t t = 0; t < m.hyou_count; ++t) {
        const HYOU_SEL& s = m.hyou[t];
        // These flags live for one module table and are shared by its corners, which keeps a cell
        // or line from being copied into two engine tables.
        std::vector<char> takenCell(size_t(std::max(s.waku_count, 0))),
            takenH(size_t(std::max(s.yoko_count, 0))), takenV(size_t(std::max(s.tate_count, 0)));
        for (int32_t k = 0; k < s.corner_count; ++k) {
            // Counted before it is filled, so a failure below still releases this table. The array
            // has room because countsFit added up the same corner counts, with negative ones as 0.
            HYOU& out = r.tables[r.tableCount++];
            // The module table's index, so engine tables made from corners of the same module
            // table share a number.
            out.number = uint32_t(t);
            const NKR_CORNER_SEL& c = s.corner[k];
            out.area = VUMOOCR_AREA{c.left, c.top, c.right, c.bottom};
            std::vector<int32_t> cells, h, v;
            // A cell must lie wholly within the corner; one that fits no corner of its table is
            // dropped.
            for (int32_t i = 0; i < s.waku_count; ++i)
                if (!takenCell[size_t(i)] && inside(cellArea(s.waku[i]), out.area)) {
                    takenCell[size_t(i)] = 1;
                    cells.push_back(i);
                }
            // Lines need only touch the corner, since they often run along its edge. With corners
            // spanning x 100 to 300 and 300 to 500, a vertical line at x 300 meets both and goes
            // to the first.
            for (int32_t i = 0; i < s.yoko_count; ++i)
                if (!takenH[size_t(i)] && meets(s.yoko[i], out.area)) {
                    takenH[size_t(i)] = 1;
                    h.push_back(i);
                }
            for (int32_t i = 0; i < s.tate_count; ++i)
                if (!takenV[size_t(i)] && meets(s.tate[i], out.area)) {
                    takenV[size_t(i)] = 1;
                    v.push_back(i);
                }
            if (!fillTable(out, s, cells, h, v)) return false;
            if (!(out.corners = allocArray<HYOUCORNER>(1))) return false;
            copyCorner(out.corners[0], c);
            out.cornerCount = 1;
        }
    }
    // Totals come from what was really placed, so they can be lower than the module's.
    for (int32_t t = 0; t < r.tableCount; ++t) {
        const HYOU& out = r.tables[t];
        r.cellTotal += out.cellCount;
        r.hLineTotal += out.hLineCount;
        r.vLineTotal += out.vLineCount;
        r.cornerTotal += out.cornerCount;
        for (int32_t i = 0; i < out.cellCount; ++i)
            r.innerTotal += out.cells[i].innerCount;
    }
    return true;
}

// Module counts summed in 64 bits; false when a sum passes what the engine's records hold.
bool countsFit(const HYOUALL& m, int64_t* corners) {
    int64_t cells = 0, lines = 0, c = 0;
    for (int32_t t = 0; t < m.hyou_count; ++t) {
        const HYOU_SEL& s = m.hyou[t];
        // Negative counts are taken as 0, as the conversion loops also treat them, so one cannot
        // hide an excess elsewhere in the sum.
        cells += std::max(s.waku_count, 0);
        lines += int64_t(std::max(s.yoko_count, 0)) + std::max(s.tate_count, 0);
        c += std::max(s.corner_count, 0);
    }
    *corners = c;
    // Horizontal and vertical lines share one limit: 40000 of one and 30000 of the other make
    // 70000, above 65535, and the result is refused.
    return m.hyou_count <= kMaxCount && cells <= kMaxCount && lines <= kMaxCount && c <= kMaxCount;
}

// Takes the work image's margin off all coordinates and limits them to the area. An all-zero
// rectangle stays all zero, because its negative values are clamped back to 0.
void shiftAll(NKRHYOUALL& r, int32_t maxX, int32_t maxY) {
    const int32_t d = -HYOU_WORK_MARGIN;
    for (int32_t t = 0; t < r.tableCount; ++t) {
        HYOU& h = r.tables[t];
        OffsetAreaWithin(&h.area, d, d, maxX, maxY);
        for (int32_t i = 0; i < h.cellCount; ++i) {
            OffsetAreaWithin(&h.cells[i].area, d, d, maxX, maxY);
            for (int32_t j = 0; h.cells[i].inner && j < h.cells[i].innerCount; ++j)
                OffsetAreaWithin(&h.cells[i].inner[j], d, d, maxX, maxY);
        }
        for (int32_t i = 0; i < h.hLineCount; ++i)
            OffsetLineWithin(&h.hLines[i], d, d, maxX, maxY);
        for (int32_t i = 0; i < h.vLineCount; ++i)
            OffsetLineWithin(&h.vLines[i], d, d, maxX, maxY);
        for (int32_t i = 0; i < h.cornerCount; ++i) {
            OffsetAreaWithin(&h.corners[i].area, d, d, maxX, maxY);
            for (VUMOOCR_AREA& s : h.corners[i].sides)
                OffsetAreaWithin(&s, d, d, maxX, maxY);
        }
    }
}

// The sum arrives as a signed 32-bit value, so a point inside the margin becomes 0 instead of
// wrapping to a large 16-bit number. A negative max is raised to 0 because std::clamp needs its
// bounds in order.
uint16_t clampTo(int32_t v, int32_t max) {
    return uint16_t(std::clamp(v, 0, std::max(max, 0)));
}

} // namespace

// Translates the module's line kind into the engine's and flattens the line onto one coordinate,
// halfway between its ends. Kinds not listed become 0 and are flattened too.
void GetSelRuledLineResult(HYOULINE* line, const NKR_RULEDLINE_SEL* m, int32_t horizontal) {
    *line = HYOULINE{m->sx, m->sy, m->ex, m->ey, 0, m->width};
    switch (m->kind) {
    case 1:
        line->kind = 1;
        break;
    case 2:
        line->kind = 4;
        break;
    case 3:
        line->kind = 5;
        return; // oblique lines keep their ends
    case 8:
        line->kind = 6;
        break;
    case 9:
        line->kind = 7;
        break;
    case 10:
        line->kind = 8;
        break;
    default:
        line->kind = 0;
        break;
    }
    // The half difference is rounded towards the first end: y 100 and 105 both become 102, while
    // 105 and 100 become 103.
    if (horizontal)
        line->y1 = line->y2 = uint16_t(int32_t(line->y1) + (int32_t(line->y2) - int32_t(line->y1)) / 2);
    else
        line->x1 = line->x2 = uint16_t(int32_t(line->x1) + (int32_t(line->x2) - int32_t(line->x1)) / 2);
}

extern "C" {

void OffsetAreaWithin(VUMOOCR_AREA* a, int32_t dx, int32_t dy, int32_t maxX, int32_t maxY) {
    a->left = clampTo(a->left + dx, maxX);
    a->right = clampTo(a->right + dx, maxX);
    a->top = clampTo(a->top + dy, maxY);
    a->bottom = clampTo(a->bottom + dy, maxY);
}

void OffsetLineWithin(HYOULINE* l, int32_t dx, int32_t dy, int32_t maxX, int32_t maxY) {
    l->x1 = clampTo(l->x1 + dx, maxX);
    l->x2 = clampTo(l->x2 + dx, maxX);
    l->y1 = clampTo(l->y1 + dy, maxY);
    l->y2 = clampTo(l->y2 + dy, maxY);
}

void OffsetAreaHyouResult(VUMOOCR_AREA* a, int32_t dx, int32_t dy) {
    a->left = int32_t(a->left) < std::abs(dx) ? 0 : uint16_t(a->left + dx);
    a->top = int32_t(a->top) < std::abs(dy) ? 0 : uint16_t(a->top + dy);
    a->right = uint16_t(a->right + dx);
    a->bottom = uint16_t(a->bottom + dy);
}

// Returns 1 when there is no memory for the inner rectangles. The cell is then still valid, with
// its area and position set, inner null and innerCount 0.
int32_t GetSelCellResult(HYOUCELL* cell, const WAKU_SEL* m) {
    *cell = HYOUCELL{};
    cell->area = cellArea(*m);
    cell->row = uint16_t(m->row & 0xFFFF);
    cell->column = uint16_t(m->col_flag & 0xFFFF);
    // The module's kind goes into the attribute; the engine's own kind is the constant 2 for cells
    // from this path.
    cell->attribute = int16_t(m->kind);
    cell->kind = 2;
    if (!m->rect || m->rect_count <= 0) return 0;
    cell->inner = allocArray<VUMOOCR_AREA>(m->rect_count);
    if (!cell->inner) return 1;
    // The module's rectangles lie in one flat array, four values each in the order left, top,
    // right, bottom, so rectangle 2 starts at index 8.
    for (int32_t i = 0; i < m->rect_count; ++i)
        cell->inner[i] =
            VUMOOCR_AREA{m->rect[4 * i], m->rect[4 * i + 1], m->rect[4 * i + 2], m->rect[4 * i + 3]};
    cell->innerCount = m->rect_count;
    return 0;
}

// Releases inner rectangles before the cells that point to them, then clears the record, so a
// second call on it does nothing.
void FreeHYOUALLWRAP(NKRHYOUALL* r) {
    if (!r) return;
    for (int32_t t = 0; r->tables && t < r->tableCount; ++t) {
        HYOU& h = r->tables[t];
        for (int32_t i = 0; h.cells && i < h.cellCount; ++i)
            GR_FREE(h.cells[i].inner);
        GR_FREE(h.cells);
        GR_FREE(h.hLines);
        GR_FREE(h.vLines);
        GR_FREE(h.corners);
    }
    GR_FREE(r->tables);
    *r = NKRHYOUALL{};
}

// Works on a copy of the record: the arrays are freed, but the caller's own record keeps its old
// pointers and must not be used or released again.
void FreeNKRHYOUALL(NKRHYOUALL r) {
    FreeHYOUALLWRAP(&r);
}

// On success the caller owns the arrays in result and, if asked for, the bits in cut; on failure
// both records are empty. They are overwritten at the start without being released, so earlier
// contents must be freed first.
uint32_t kkcallsub_SEL_kkcall(const uint8_t* areaRows, int32_t pageWidth, int32_t rows, int32_t areaWidth,
                              int16_t resolution, NKRHYOUALL* result, int32_t perTable, HYOU_CUTIMAGE* cut,
                              int32_t mode, int32_t option) {
    *result = NKRHYOUALL{};
    if (cut) *cut = HYOU_CUTIMAGE{};
    if (!areaRows || rows <= 0 || areaWidth <= 0) return HYOU_ERR_NONE;
    // The module takes 16-bit sizes.
    if (int64_t(areaWidth) + 2 * HYOU_WORK_MARGIN > INT16_MAX ||
        int64_t(rows) + 2 * HYOU_WORK_MARGIN > INT16_MAX)
        return HYOU_ERR_MODULE;
    // The 16 extra bytes give 8 on either side of a row, 64 pixels at one bit each. shiftAll later
    // subtracts HYOU_WORK_MARGIN, so the byte offset and that constant have to agree.
    const int64_t areaBytes = (int64_t(areaWidth) + 7) / 8, rowBytes = areaBytes + 16,
                  workRows = int64_t(rows) + 2 * HYOU_WORK_MARGIN,
                  pageRowBytes = (int64_t(pageWidth) + 7) / 8;
    // An area wider than the page row copies only what the row holds; the rest stays zero from the
    // allocation.
    const int64_t copyBytes = std::min(areaBytes, pageRowBytes);
    const size_t bytes = size_t(rowBytes) * size_t(workRows);
    auto* work = static_cast<uint8_t*>(GR_CALLOC(bytes, 1));
    auto* copy = work ? static_cast<uint8_t*>(GR_MALLOC(bytes)) : nullptr;
    // copy is also null when work could not be allocated, so one test covers both.
    if (!copy) {
        GR_FREE(work);
        return 1;
    }
    // Clears the bits beyond the area's right edge, which belong to neighbouring page pixels. A
    // width of 13 takes 2 bytes, shifts by 3 and gives 0xF8, keeping 5 bits of the last byte; a
    // width of 16 keeps all 8.
    const uint8_t lastMask = uint8_t(0xFF << (8 * areaBytes - areaWidth));
    for (int64_t y = 0; y < rows; ++y) {
        uint8_t* d = work + size_t(HYOU_WORK_MARGIN + y) * size_t(rowBytes) + 8;
        std::memcpy(d, areaRows + size_t(y) * size_t(pageRowBytes), size_t(copyBytes));
        if (copyBytes == areaBytes) d[areaBytes - 1] &= lastMask;
    }
    std::memcpy(copy, work, bytes);

    HMODULE module = LoadLibrary("libm7awztbl.a");
    const auto tableMain =
        module ? glyphread::compat::fromFarProc<TableMainFn>(GetProcAddress(module, "TableMain")) : nullptr;
    const auto freeHyouall =
        module ? glyphread::compat::fromFarProc<FreeHyouallFn>(GetProcAddress(module, "FreeHYOUALL"))
               : nullptr;
    if (module) FreeLibrary(module);
    if (!tableMain || !freeHyouall) {
        GR_FREE(work);
        GR_FREE(copy);
        return HYOU_ERR_NO_MODULE;
    }

    HYOUALL m{};
    // The narrowing holds because sizes above INT16_MAX were turned away earlier.
    const int16_t w = int16_t(areaWidth + 2 * HYOU_WORK_MARGIN);
    const int32_t rc = tableMain(work, copy, w, int16_t(workRows), w, resolution, &m, mode, nullptr, nullptr,
                                 nullptr, 0, 0, 0, option);
    bool memoryOut = false;
    // Taken from the copy after the call, as the module gets that buffer writable. Margins are
    // stripped, leaving rows of areaBytes.
    if (cut) {
        auto* out = static_cast<uint8_t*>(GR_MALLOC(size_t(areaBytes) * size_t(rows)));
        if (out) {
            for (int64_t y = 0; y < rows; ++y)
                std::memcpy(out + size_t(y) * size_t(areaBytes),
                            copy + size_t(HYOU_WORK_MARGIN + y) * size_t(rowBytes) + 8, size_t(areaBytes));
            *cut = HYOU_CUTIMAGE{out, int32_t(areaBytes), rows};
        } else {
            // Only noted here, so that the work buffers and the module's tables are still released
            // on the common path below.
            memoryOut = true;
        }
    }
    GR_FREE(work);
    GR_FREE(copy);
    // Exits with an error after the module call go through here: it frees the cut image, the
    // engine tables built so far and the module's tables.
    auto fail = [&](uint32_t code) {
        if (cut) {
            GR_FREE(cut->bits);
            *cut = HYOU_CUTIMAGE{};
        }
        FreeHYOUALLWRAP(result);
        freeHyouall(m);
        return code;
    };
    if (memoryOut) return fail(1);
    // Codes 1, 2, 8, 9 and 14 reach the caller unchanged; another one, such as 5, becomes
    // HYOU_ERR_MODULE.
    if (rc != 0)
        return fail((rc == 1 || rc == 2 || rc == 8 || rc == 9 || rc == 14) ? uint32_t(rc) : HYOU_ERR_MODULE);
    if (!m.hyou || m.waku_total == 0 || m.hyou_count <= 0) return fail(HYOU_ERR_NONE);
    int64_t corners = 0;
    if (!countsFit(m, &corners)) return fail(HYOU_ERR_NONE);
    if (!(perTable ? convertPerTable(*result, m) : convertPerCorner(*result, m, corners))) return fail(1);
    // Possible even though the module reported cells: in per-corner mode there may be no corner,
    // or no cell that lies inside one.
    if (result->cellTotal == 0) return fail(HYOU_ERR_NONE);
    freeHyouall(m);
    // The limits are the last column and row of the area, not its sizes.
    shiftAll(*result, areaWidth - 1, rows - 1);
    return 0;
}

} // extern "C"
