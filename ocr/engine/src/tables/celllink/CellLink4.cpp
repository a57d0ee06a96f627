/*
 * Runs the table module on a one-bit page area and turns its result into wrapper tables the caller
 * owns. The area is copied into a padded buffer, the module is called, and its tables are
 * converted while still in padded coordinates. Cell sides are then linked to lines, and only after
 * that is the margin taken off all coordinates. Links are packed numbers rather than pointers, and
 * kk4ResolveLineLink turns them back into lines. FreeHYOUALL4WRAP releases a finished or
 * half-built wrapper.
 */
#include "tables/celllink/CellLink4.h"

#include "compat/NameTables.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"
#include "tables/TableResult.h"

#include <algorithm>
#include <cstring>

namespace {

using TableMainFn = int32_t (*)(const uint8_t*, uint8_t*, int16_t, int16_t, int16_t, int16_t, HYOUALL*,
                                int32_t, const void*, const void*, const char*, uint16_t, uint16_t, int16_t,
                                int32_t);
using FreeHyouallFn = void (*)(HYOUALL);

// Keeps the exact bit pattern of the float, so widths can be stored in integer fields and compared
// without rounding.
uint32_t bitsOf(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// A horizontal line gets both y values at its middle, a vertical one both x values.
void straighten(VUMOOCR_AREA& s, bool horizontal) {
    // The halved difference is truncated toward zero: 10 and 13 give 11, but 13 and 10 give 12.
    // End order therefore matters, and isEqualLine has to use this same function to get matching
    // values.
    if (horizontal)
        s.top = s.bottom = uint16_t(int(s.top) + (int(s.bottom) - int(s.top)) / 2);
    else
        s.left = s.right = uint16_t(int(s.left) + (int(s.right) - int(s.left)) / 2);
}

VUMOOCR_AREA segmentOf(const NKR_RULEDLINE_SEL& l) {
    return VUMOOCR_AREA{l.sx, l.sy, l.ex, l.ey};
}

// The subtraction is done in int, so a coordinate inside the margin becomes 0 instead of wrapping
// to a large uint16_t. The limit must not be negative, because std::clamp needs its low bound at
// or below the high one.
uint16_t clampMove(uint16_t v, int limit) {
    return uint16_t(std::clamp(int(v) - KK4_MARGIN, 0, limit));
}

void unmargin(VUMOOCR_AREA& a, int w, int h) {
    a.left = clampMove(a.left, w - 1);
    a.right = clampMove(a.right, w - 1);
    a.top = clampMove(a.top, h - 1);
    a.bottom = clampMove(a.bottom, h - 1);
}

bool isZero(const VUMOOCR_AREA& a) {
    return !a.left && !a.top && !a.right && !a.bottom;
}

// Null stands for both an empty count and failed memory, so callers test the count first. The
// zeroed memory lets cleanup walk entries that were never filled.
template <typename T> T* allocArray(int32_t n) {
    return n > 0 ? static_cast<T*>(GR_CALLOC(size_t(n), sizeof(T))) : nullptr;
}

// One wrapper table from module table t; false when memory runs out (what was made stays in the
// table for FreeHYOUALL4WRAP).
bool convertTable(const HYOU_SEL& t, int32_t index, NKRTABLE4& out) {
    out.index = index;
    if (t.waku_count > 0) {
        if (!(out.cells = allocArray<VUMOOCR_CELL4>(t.waku_count))) return false;
        for (int32_t i = 0; i < t.waku_count; ++i) {
            if (GetSelCellResult4(&out.cells[i], t.yoko, t.tate, &t.waku[i]) != 0) return false;
            // Counted one at a time, after success, so that a failure midway leaves cellCount
            // covering just the finished cells whose inner arrays need freeing.
            ++out.cellCount;
        }
    }
    if (t.yoko_count > 0) {
        if (!(out.horizontal = allocArray<VUMOOCR_RULEDLINE4>(t.yoko_count))) return false;
        for (int32_t i = 0; i < t.yoko_count; ++i)
            GetSelRuledLineResult(&out.horizontal[i], &t.yoko[i], 1);
        out.horizontalCount = t.yoko_count;
    }
    if (t.tate_count > 0) {
        if (!(out.vertical = allocArray<VUMOOCR_RULEDLINE4>(t.tate_count))) return false;
        for (int32_t i = 0; i < t.tate_count; ++i)
            GetSelRuledLineResult(&out.vertical[i], &t.tate[i], 0);
        out.verticalCount = t.tate_count;
    }
    if (t.corner_count > 0) {
        if (!(out.corners = allocArray<VUMOOCR_CORNER4>(t.corner_count))) return false;
        bool any = false;
        for (int32_t i = 0; i < t.corner_count; ++i) {
            const NKR_CORNER_SEL& m = t.corner[i];
            VUMOOCR_CORNER4& c = out.corners[i];
            c.area = VUMOOCR_AREA{m.left, m.top, m.right, m.bottom};
            const uint16_t* arms[4] = {m.topRect, m.rightRect, m.bottomRect, m.leftRect};
            for (int k = 0; k < 4; ++k)
                c.arms[k] = VUMOOCR_AREA{arms[k][0], arms[k][1], arms[k][2], arms[k][3]};
            c.value8 = m.cornerFlags;
            c.value16 = m.cornerMargin;
            c.flag = m.subTableMark;
            c.value32 = bitsOf(m.lineWidth);
            // An all-zero frame is still stored as a corner but kept out of the table's area,
            // since it would pull left and top to 0. The first non-zero frame seeds the area and
            // later ones widen it: 10..50 and 40..90 give 10..90.
            if (isZero(c.area)) continue;
            if (!any) {
                out.area = c.area;
                any = true;
                continue;
            }
            out.area.left = std::min(out.area.left, c.area.left);
            out.area.top = std::min(out.area.top, c.area.top);
            out.area.right = std::max(out.area.right, c.area.right);
            out.area.bottom = std::max(out.area.bottom, c.area.bottom);
        }
        out.cornerCount = t.corner_count;
    }
    return true;
}

// The module's line that a provisional link (index + 1 into the table's own lines) names.
const NKR_RULEDLINE_SEL* moduleLine(const HYOU_SEL& t, int32_t link, bool horizontal) {
    // Link 0 means the cell side has no line; a link past the table's own count is treated the
    // same way.
    if (link <= 0) return nullptr;
    const int32_t n = horizontal ? t.yoko_count : t.tate_count;
    if (link > n) return nullptr;
    return horizontal ? &t.yoko[link - 1] : &t.tate[link - 1];
}

} // namespace

extern "C" {

// Solid and any unlisted kind both give 0. The three outer frame kinds stay distinct from their
// inner counterparts.
uint8_t kk4LineKind(uint32_t moduleKind) {
    switch (moduleKind) {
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

int32_t kk4LineLink(int32_t table, int32_t line) {
    return (table << 16) | ((line + 1) & 0xFFFF);
}

const VUMOOCR_RULEDLINE4* kk4ResolveLineLink(const NKRHYOUALL4* w, int32_t link, int32_t horizontal) {
    if (!w || link <= 0) return nullptr;
    const int32_t table = link >> 16, line = (link & 0xFFFF) - 1;
    if (table >= w->tableCount || line < 0) return nullptr;
    const NKRTABLE4& t = w->tables[table];
    if (line >= (horizontal ? t.horizontalCount : t.verticalCount)) return nullptr;
    return horizontal ? &t.horizontal[line] : &t.vertical[line];
}

void GetSelRuledLineResult(VUMOOCR_RULEDLINE4* line, const NKR_RULEDLINE_SEL* m, int32_t horizontal) {
    *line = VUMOOCR_RULEDLINE4{};
    line->segment = segmentOf(*m);
    line->kind = kk4LineKind(m->kind);
    line->value = bitsOf(m->width);
    // Diagonals keep both ends, since flattening them would lose their slope.
    if (m->kind != 3) straighten(line->segment, horizontal != 0);
}

// Fills one cell and returns 1 only when memory for its inner rectangles runs out. The side links
// written here are provisional, an index + 1 into the table's own lines with 0 for none;
// kkcallsub4_SEL_kkcall later replaces them with packed links.
int32_t GetSelCellResult4(VUMOOCR_CELL4* cell, const NKR_RULEDLINE_SEL*, const NKR_RULEDLINE_SEL*,
                          const WAKU_SEL* m) {
    std::memset(cell, 0, sizeof *cell);
    cell->area = VUMOOCR_AREA{m->sx, m->sy, m->ex, m->ey};
    cell->row = int16_t(m->row & 0xFFFF);
    cell->column = int16_t(m->col_flag & 0xFFFF);
    cell->type = int16_t(m->kind);
    for (int k = 0; k < 4; ++k)
        cell->lines[k] = m->line_idx[k] < 0 ? 0 : m->line_idx[k] + 1;
    cell->mark = 2;
    if (m->rect && m->rect_count > 0) {
        cell->inner = allocArray<VUMOOCR_AREA>(m->rect_count);
        if (!cell->inner) return 1;
        for (int i = 0; i < m->rect_count; ++i)
            cell->inner[i] =
                VUMOOCR_AREA{m->rect[4 * i], m->rect[4 * i + 1], m->rect[4 * i + 2], m->rect[4 * i + 3]};
        // Set only once the array is filled. The source is a flat list of four values per
        // rectangle, so rectangle 2 comes from entries 8 to 11.
        cell->innerCount = uint16_t(m->rect_count);
    }
    return 0;
}

int32_t isEqualLine(const NKR_RULEDLINE_SEL* m, const VUMOOCR_RULEDLINE4* w, int32_t horizontal) {
    VUMOOCR_AREA s = segmentOf(*m);
    // The wrapper line was straightened when converted, so the module line must be too before
    // comparing. Kind 5 is the converted form of module kind 3, the diagonal, which was left
    // alone.
    if (w->kind != 5) straighten(s, horizontal != 0);
    return std::memcmp(&s, &w->segment, sizeof s) == 0 && kk4LineKind(m->kind) == w->kind &&
           bitsOf(m->width) == w->value;
}

// Searches the tables in order and returns the link of the first equal line, or 0. When identical
// lines occur in several tables the earliest wins, so a cell's link can name a table other than
// its own.
int32_t convertLineAddress(const NKR_RULEDLINE_SEL* m, int32_t horizontal, const NKRTABLE4* tables,
                           int32_t tableCount) {
    if (!m) return 0;
    for (int32_t t = 0; t < tableCount; ++t) {
        const NKRTABLE4& tb = tables[t];
        const VUMOOCR_RULEDLINE4* lines = horizontal ? tb.horizontal : tb.vertical;
        const int32_t n = horizontal ? tb.horizontalCount : tb.verticalCount;
        for (int32_t i = 0; i < n; ++i)
            if (isEqualLine(m, &lines[i], horizontal)) return kk4LineLink(t, i);
    }
    return 0;
}

// Also works on a wrapper whose conversion stopped partway, because it follows the counts and
// skips null arrays. The final reset makes a second call harmless.
void FreeHYOUALL4WRAP(NKRHYOUALL4* w) {
    if (!w) return;
    for (int32_t t = 0; w->tables && t < w->tableCount; ++t) {
        NKRTABLE4& tb = w->tables[t];
        for (int32_t i = 0; tb.cells && i < tb.cellCount; ++i)
            GR_FREE(tb.cells[i].inner);
        GR_FREE(tb.cells);
        GR_FREE(tb.horizontal);
        GR_FREE(tb.vertical);
        GR_FREE(tb.corners);
    }
    GR_FREE(w->tables);
    *w = NKRHYOUALL4{};
}

// Returns 0 on success, 1 when memory runs out, VUMOOCR_ERR_SUBMODULE when the module's functions
// can't be found, 8 when there is no table, or a code derived from the module's own. The wrapper
// is cleared without being freed, so one that still owns tables must go through FreeHYOUALL4WRAP
// first.
uint32_t kkcallsub4_SEL_kkcall(const uint8_t* areaRows, int32_t pageWidth, int32_t areaHeight,
                               int32_t areaWidth, int32_t resolution, NKRHYOUALL4* wrapper, int32_t,
                               KK4_IMAGE* outImage) {
    *wrapper = NKRHYOUALL4{};
    if (outImage) *outImage = KK4_IMAGE{};
    // Each row gets 8 spare bytes on both sides: an area 100 pixels wide takes 13 bytes, so its
    // padded row takes 29.
    const int32_t areaBytes = (areaWidth + 7) / 8, rowBytes = areaBytes + 16,
                  rows = areaHeight + 2 * KK4_MARGIN;
    const size_t pageRowBytes = size_t((pageWidth + 7) / 8), bytes = size_t(rowBytes) * size_t(rows);
    auto* work = static_cast<uint8_t*>(GR_CALLOC(bytes, 1));
    auto* copy = work ? static_cast<uint8_t*>(GR_MALLOC(bytes)) : nullptr;
    if (!copy) {
        GR_FREE(work);
        return 1;
    }
    // Clears the bits past the area's right edge, which may hold neighbouring page pixels. For a
    // width of 100, four bits of the last byte are used and the mask is 0xF0.
    const uint8_t lastMask = areaWidth % 8 ? uint8_t(0xFF << (8 - areaWidth % 8)) : 0xFF;
    for (int32_t y = 0; y < areaHeight; ++y) {
        uint8_t* d = work + size_t(KK4_MARGIN + y) * size_t(rowBytes) + 8;
        std::memcpy(d, areaRows + size_t(y) * pageRowBytes, size_t(areaBytes));
        if (areaBytes > 0) d[areaBytes - 1] &= lastMask;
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
        return VUMOOCR_ERR_SUBMODULE;
    }

    HYOUALL all{};
    const int32_t rc = tableMain(work, copy, int16_t(areaWidth + 2 * KK4_MARGIN), int16_t(rows), 0,
                                 int16_t(resolution), &all, 1, nullptr, nullptr, nullptr, 0, 0, 0, 1);
    // The image is cut from the second buffer, which the module receives as writable, with the
    // padding left out. This happens before the module's return code is checked, so each later
    // failure path has to drop it.
    if (outImage) {
        auto* out =
            static_cast<uint8_t*>(GR_MALLOC(size_t(areaBytes) * size_t(areaHeight > 0 ? areaHeight : 1)));
        if (!out) {
            GR_FREE(work);
            GR_FREE(copy);
            freeHyouall(all);
            return 1;
        }
        for (int32_t y = 0; y < areaHeight; ++y)
            std::memcpy(out + size_t(y) * size_t(areaBytes),
                        copy + size_t(KK4_MARGIN + y) * size_t(rowBytes) + 8, size_t(areaBytes));
        *outImage = KK4_IMAGE{out, areaBytes, areaHeight};
    }
    GR_FREE(work);
    GR_FREE(copy);
    auto dropImage = [&] {
        if (outImage) {
            GR_FREE(outImage->rows);
            *outImage = KK4_IMAGE{};
        }
    };
    if (rc != 0) {
        dropImage();
        freeHyouall(all);
        // These five module codes pass through unchanged; any other failure is reported as 3.
        return (rc == 1 || rc == 2 || rc == 8 || rc == 9 || rc == 14) ? uint32_t(rc) : 3u;
    }
    // A successful run that found no tables or no cells is reported as 8, and the image is dropped
    // too.
    if (!all.hyou || all.hyou_count <= 0 || all.waku_total == 0) {
        freeHyouall(all);
        dropImage();
        return 8;
    }

    wrapper->tables = allocArray<NKRTABLE4>(all.hyou_count);
    bool ok = wrapper->tables != nullptr;
    if (ok) {
        // Set before conversion starts so that FreeHYOUALL4WRAP reaches a table that failed
        // halfway; the tables after it are still zeroed.
        wrapper->tableCount = all.hyou_count;
        wrapper->cellTotal = all.waku_total;
        wrapper->horizontalTotal = all.yoko_total;
        wrapper->verticalTotal = all.tate_total;
        wrapper->cornerTotal = all.corner_total;
        wrapper->innerTotal = all.rect_total;
    }
    for (int32_t i = 0; ok && i < all.hyou_count; ++i)
        ok = convertTable(all.hyou[i], i, wrapper->tables[i]);
    if (!ok) {
        FreeHYOUALL4WRAP(wrapper);
        freeHyouall(all);
        dropImage();
        return 1;
    }

    // Links: each names the first equal line over all tables.
    for (int32_t t = 0; t < wrapper->tableCount; ++t) {
        NKRTABLE4& tb = wrapper->tables[t];
        for (int32_t i = 0; i < tb.cellCount; ++i)
            for (int k = 0; k < 4; ++k) {
                // Sides 1 and 3 are looked up among horizontal lines, 0 and 2 among vertical ones.
                const bool horizontal = k == 1 || k == 3;
                // Needs every table converted, the module's result still allocated, and wrapper
                // lines still in padded coordinates. After the margin shift isEqualLine would no
                // longer match them.
                tb.cells[i].lines[k] =
                    convertLineAddress(moduleLine(all.hyou[t], tb.cells[i].lines[k], horizontal), horizontal,
                                       wrapper->tables, wrapper->tableCount);
            }
    }
    freeHyouall(all);

    // Moves everything from padded to area coordinates and clamps it to the area: with a width of
    // 100, an x of KK4_MARGIN + 120 becomes 99. The links are indices, so they stay valid.
    const int w = areaWidth, h = areaHeight;
    for (int32_t t = 0; t < wrapper->tableCount; ++t) {
        NKRTABLE4& tb = wrapper->tables[t];
        unmargin(tb.area, w, h);
        for (int32_t i = 0; i < tb.cellCount; ++i) {
            unmargin(tb.cells[i].area, w, h);
            for (int j = 0; j < tb.cells[i].innerCount; ++j)
                unmargin(tb.cells[i].inner[j], w, h);
        }
        for (int32_t i = 0; i < tb.horizontalCount; ++i)
            unmargin(tb.horizontal[i].segment, w, h);
        for (int32_t i = 0; i < tb.verticalCount; ++i)
            unmargin(tb.vertical[i].segment, w, h);
        for (int32_t i = 0; i < tb.cornerCount; ++i) {
            unmargin(tb.corners[i].area, w, h);
            for (VUMOOCR_AREA& a : tb.corners[i].arms)
                unmargin(a, w, h);
        }
    }
    return 0;
}

} // extern "C"
