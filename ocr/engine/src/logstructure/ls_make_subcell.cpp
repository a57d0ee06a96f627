// The page's sub-tables: every outermost table with characters in it, in layout order, each built
// into a grid; and the fillers that give every grid position an owner.
#include <vector>

#include "glyphread/Memory.h"
#include "logstructure/LsRoutines.h"

namespace {

// Characters of every domain inside every cell of every corner of the table.
uint64_t content(const tagDomainColor* table) {
    // The sum is 64 bits wide, so many domain counts can be added without overflow. Null corners,
    // cells and domains add nothing, and only the domains directly listed in a cell are read. A
    // result of 0 makes the callers drop the table.
    uint64_t n = 0;
    for (uint32_t k = 0; k < table->cornerCount && table->corners; ++k) {
        const tagCornerColor* c = table->corners[k];
        if (!c) continue;
        for (uint32_t i = 0; i < c->cellCount && c->cells; ++i) {
            const tagCellColor* cell = c->cells[i];
            if (!cell) continue;
            for (uint32_t d = 0; d < cell->domainCount && cell->domains; ++d)
                if (cell->domains[d]) n += cell->domains[d]->charCount;
        }
    }
    return n;
}

// True when b lies, at any depth, inside a cell of a table whose domain is a.
bool nestedIn(const tagDomainColor* b, const tagDomainColor* a) {
    // Climbs from the cell that holds b to the domain owning that cell, then to the cell holding
    // that domain, until a is met or a link is null. A table at page level has no owner cell and
    // gives false at once.
    const tagCellColor* cell = b->owner;
    while (cell && cell->owner) {
        const tagDomainColor* dom = cell->owner;
        if (dom == a) return true;
        cell = dom->owner;
    }
    return false;
}

// Common part of LS_Make_SubCell and LS_Make_SubCell_old2, which differ only in the grid builder
// passed as buildOne. It selects the tables, builds them into one array and hands that over with
// its count.
template <typename Build>
int32_t makeSubCells(const VUMOOCR_LAYOUT_STRUCTURE* layout, SubTable** tables, uint16_t* count,
                     Build buildOne) {
    if (!layout || !tables || !count) return LS_ABSENT;
    *tables = nullptr;
    std::vector<tagDomainColor*> candidates;
    for (uint32_t i = 0; i < layout->domainCount && layout->domains; ++i) {
        tagDomainColor* d = layout->domains[i];
        if (d && d->kind == 1 && d->cornerCount > 0 && content(d) > 0) candidates.push_back(d);
    }
    // Marking instead of erasing keeps the layout order. Since nestedIn looks through any depth,
    // the outermost table removes all its descendants itself: if A holds B and B holds C, A
    // removes both.
    std::vector<bool> removed(candidates.size(), false);
    for (size_t a = 0; a < candidates.size(); ++a)
        for (size_t b = 0; b < candidates.size(); ++b)
            if (a != b && !removed[a] && !removed[b] && nestedIn(candidates[b], candidates[a]))
                removed[b] = true;
    std::vector<tagDomainColor*> outer;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (!removed[i]) outer.push_back(candidates[i]);
    if (outer.empty()) {
        *count = 0;
        return LS_OK;
    }
    // The count is returned in 16 bits, so more than 65535 tables are refused before anything is
    // allocated.
    if (outer.size() > 0xFFFF) return LS_LIMIT;

    auto* array = static_cast<SubTable*>(GR_CALLOC(outer.size(), sizeof(SubTable)));
    if (!array) return LS_NO_MEMORY;
    *tables = array;
    size_t kept = 0;
    for (tagDomainColor* table : outer) {
        uint16_t corners = uint16_t(table->cornerCount > 0xFFFF ? 0xFFFF : table->cornerCount);
        // Cuts the list after the last corner whose attribute is 0, so the builder does not see
        // the corners behind it.
        LS_Get_CornerNumber(table->corners, &corners);
        // Initialised on each round, because a slot whose table gave no grid is used again for the
        // next one. With three tables and no grid for the second, the third is built in slot 1 and
        // the count becomes 2.
        LS_Set_SubTable(&array[kept]);
        int16_t noGrid = 0;
        if (int32_t st = buildOne(table->corners, int32_t(corners), &array[kept], &noGrid)) {
            // The caller cannot tell how many slots were built: release what they own here.
            for (size_t i = 0; i <= kept; ++i)
                LS_Free_SubTable(&array[i]);
            return st;
        }
        if (!noGrid) ++kept;
    }
    // If no table gave a grid, the caller gets a null pointer and a count of 0, the same as for a
    // page without tables.
    if (kept == 0) {
        GR_FREE(array);
        *tables = nullptr;
    } else if (kept < outer.size()) {
        auto* shrunk = static_cast<SubTable*>(GR_REALLOC(array, kept * sizeof(SubTable)));
        if (shrunk) *tables = shrunk; // a failed shrink keeps the larger block, as valid
    }
    *count = uint16_t(kept);
    return LS_OK;
}

} // namespace

extern "C" {

// Reduces the count to the position of the last corner with attribute 0, plus one. Attributes 0,
// 5, 0, 3 give 3: the corner with 5 stays because one with 0 follows it. The result is never below
// 1, even if no corner has attribute 0.
int32_t LS_Get_CornerNumber(tagCornerColor* const* corners, uint16_t* count) {
    uint16_t last = 0;
    for (uint16_t i = 0; i < *count && corners; ++i)
        if (corners[i] && corners[i]->attribute == 0) last = i;
    *count = uint16_t(last + 1);
    return LS_OK;
}

// Returns 0 when the table is in the list and 1 when it is not. The comparison is by pointer, not
// by content.
int32_t LS_Make_SubCellCheck_TblInTbl(const tagDomainColor* table, tagDomainColor* const* list,
                                      int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (list[i] == table) return 0;
    return 1;
}

int32_t LS_Make_SubCell(const VUMOOCR_LAYOUT_STRUCTURE* layout, const MetaLogicalParams* meta,
                        LogicalParams* params, SubTable** tables, uint16_t* count, int32_t nodeCount) {
    return makeSubCells(layout, tables, count,
                        [&](tagCornerColor** corners, int32_t n, SubTable* slot, int16_t* ng) {
                            return LS_CornerToMatrix2(meta, params, corners, n, slot, nodeCount, ng);
                        });
}

int32_t LS_Make_SubCell_old2(const VUMOOCR_LAYOUT_STRUCTURE* layout, const OldMetaLogicalParams* meta,
                             LogicalParams* params, SubTable** tables, uint16_t* count, int32_t nodeCount) {
    return makeSubCells(layout, tables, count,
                        [&](tagCornerColor** corners, int32_t n, SubTable* slot, int16_t* ng) {
                            return LS_CornerToMatrix2_old(meta, params, corners, n, slot, nodeCount, ng);
                        });
}

// Works in one pass and recognises nested tables by their position on the page, not by ownership
// as makeSubCells does. The array grows table by table, and the caller's pointer and count are
// written only on success.
int32_t LS_Make_SubCell_old(const VUMOOCR_LAYOUT_STRUCTURE* layout, const MetaLogicalParams* meta,
                            LogicalParams* params, SubTable** tables, int16_t* count, int32_t nodeCount) {
    if (!layout || !tables || !count) return LS_ABSENT;
    SubTable* array = nullptr;
    int32_t kept = 0;
    // Frees the sub-tables counted in kept and the array. A slot still being built is not included
    // and has to be freed separately.
    const auto release = [&] {
        for (int32_t i = 0; i < kept; ++i)
            LS_Free_SubTable(&array[i]);
        GR_FREE(array);
    };
    for (uint32_t d = 0; d < layout->domainCount && layout->domains; ++d) {
        const tagDomainColor* table = layout->domains[d];
        if (!table || table->kind != 1 || table->cornerCount == 0 || !table->corners) continue;
        // Earlier sub-tables lying inside one of this table's corners give way to it.
        for (int32_t i = 0; i < kept;) {
            const SubTable& s = array[i];
            // The outline of the sub-table in page coordinates, looked up from its first and last
            // grid lines.
            const uint64_t rect =
                LS_Pack_Area(VUMOOCR_AREA{s.edge_pos_x[s.start_col], s.edge_pos_y[s.start_row],
                                          s.edge_pos_x[s.end_col], s.edge_pos_y[s.end_row]});
            bool inside = false;
            for (uint32_t k = 0; k < table->cornerCount && !inside; ++k) {
                if (!table->corners[k]) continue;
                uint16_t rate = 0, other = 0;
                LS_Calculate_BookingArea(rect, LS_Pack_Area(table->corners[k]->area), &rate, &other);
                // Only a rate above 800 counts as inside, exactly 800 does not. One matching
                // corner is enough and ends the search.
                inside = rate > 800;
            }
            if (!inside) {
                ++i;
                continue;
            }
            // The entry is freed before the ones behind it move down over it. The index i is not
            // raised, because the next entry now stands at the same place.
            LS_Free_SubTable(&array[i]);
            for (int32_t j = i; j + 1 < kept; ++j)
                array[j] = array[j + 1];
            // With nothing left the array is freed and set to null, so the next growth starts from
            // an empty array.
            if (--kept == 0) {
                GR_FREE(array);
                array = nullptr;
            }
        }
        // Tested only after the removal above, so a table without characters still displaces the
        // sub-tables inside it but adds none itself.
        if (content(table) == 0) continue;
        // The count is returned as a signed 16-bit number, so 32767 sub-tables are the limit.
        if (kept >= 0x7FFF) {
            release();
            return LS_LIMIT;
        }
        auto* grown = static_cast<SubTable*>(GR_REALLOC(array, sizeof(SubTable) * size_t(kept + 1)));
        if (!grown) {
            release();
            return LS_NO_MEMORY;
        }
        array = grown;
        LS_Set_SubTable(&array[kept]);
        int16_t noGrid = 0;
        const int32_t corners = int32_t(table->cornerCount > 0xFFFF ? 0xFFFF : table->cornerCount);
        if (int32_t st =
                LS_CornerToMatrix2(meta, params, table->corners, corners, &array[kept], nodeCount, &noGrid)) {
            // The failed slot is not yet counted in kept, so release would miss what it owns.
            LS_Free_SubTable(&array[kept]);
            release();
            return st;
        }
        if (!noGrid) ++kept;
    }
    // The array can exist without any kept entry when the last table built gave no grid, so it is
    // freed here too.
    if (kept == 0) {
        GR_FREE(array);
        array = nullptr;
    }
    *tables = array;
    *count = int16_t(kept);
    return LS_OK;
}

// Creates one filler cell and makes it the owner of the grid positions in rect. The rectangle
// holds four 16-bit grid indexes, from the low end x0, y0, x1, y1, and the end indexes are
// exclusive. Column 3 of row 2 alone is x0 3, y0 2, x1 4, y1 3.
int32_t LS_Cell_Fill_Main(SubTable* t, uint64_t rect) {
    if (!t) return LS_ABSENT;
    // Both counters have 16 bits and are raised below, so the call stops before either could wrap
    // to 0.
    if (t->normal == 0xFFFF || t->added == 0xFFFF) return LS_LIMIT;
    const auto x0 = uint16_t(rect), y0 = uint16_t(rect >> 16), x1 = uint16_t(rect >> 32),
               y1 = uint16_t(rect >> 48);
    auto* grown =
        static_cast<SubCell**>(GR_REALLOC(t->added_cells, sizeof(SubCell*) * (size_t(t->added) + 1)));
    if (!grown) return LS_NO_MEMORY;
    t->added_cells = grown;
    auto* s = static_cast<SubCell*>(GR_CALLOC(1, sizeof(SubCell)));
    if (!s) return LS_NO_MEMORY;
    // 0xFFFF marks a cell that has no corner or cell of the page behind it. The flag field stays 0
    // from the zeroed allocation, and LS_Cell_Fill2 recognises fillers by that.
    s->corner_index = s->cell_index = 0xFFFF;
    s->x0 = x0;
    s->y0 = y0;
    s->x1 = x1;
    s->y1 = y1;
    s->inner_x0 = s->inner_y0 = 0xFFFF;
    // The filler takes the next free cell number, so the numbering continues after the existing
    // cells.
    s->cell_no = t->normal++;
    t->added_cells[t->added++] = s;
    // The loops stop at the end of the grid even if the rectangle reaches further. Any previous
    // owner within it is replaced.
    for (uint16_t r = y0; r < y1 && r < t->end_row; ++r)
        for (uint16_t c = x0; c < x1 && c < t->end_col; ++c)
            t->grid[r][c]->owner = s;
    return LS_OK;
}

// First gives each position without an owner a filler of its own, one row by one column, then
// removes the lines between neighbouring fillers. If a filler cannot be made, it returns at once
// and the lines stay as they were.
int32_t LS_Cell_Fill2(SubTable* t) {
    if (!t) return LS_ABSENT;
    for (uint16_t r = t->start_row; r < t->end_row; ++r)
        for (uint16_t c = t->start_col; c < t->end_col; ++c)
            if (!t->grid[r][c]->owner)
                if (int32_t st = LS_Cell_Fill_Main(t, uint64_t(c) | uint64_t(r) << 16 |
                                                          uint64_t(c + 1) << 32 | uint64_t(r + 1) << 48))
                    return st;
    // Reads the owner without a null check, which is possible only because the loop above left no
    // position without one.
    const auto filler = [&](uint16_t r, uint16_t c) { return t->grid[r][c]->owner->flag == 0; };
    // Starts at the second column because each position is compared with its left neighbour.
    for (uint16_t r = t->start_row; r < t->end_row; ++r)
        for (uint16_t c = uint16_t(t->start_col + 1); c < t->end_col; ++c)
            if (filler(r, uint16_t(c - 1)) && filler(r, c)) {
                // The line between the two positions runs from junction (r, c) down to (r + 1, c),
                // and each end has its own bit for it. Both are cleared so that the ends agree:
                // for columns 0 and 1 of row 0 these are junctions (0, 1) and (1, 1).
                t->junctions[r][c].line_flags &= uint16_t(~2u);
                t->junctions[r + 1][c].line_flags &= uint16_t(~1u);
            }
    // Stops one row early because each position is compared with the one below it.
    for (uint16_t r = t->start_row; r + 1 < t->end_row; ++r)
        for (uint16_t c = t->start_col; c < t->end_col; ++c)
            if (filler(r, c) && filler(uint16_t(r + 1), c)) {
                // The same for the horizontal line between the rows, from junction (r + 1, c) to
                // (r + 1, c + 1): bit 8 at its left end and bit 4 at its right end.
                t->junctions[r + 1][c].line_flags &= uint16_t(~8u);
                t->junctions[r + 1][c + 1].line_flags &= uint16_t(~4u);
            }
    return LS_OK;
}

} // extern "C"
