// Emptying and releasing sub-table records.
#include <cstring>

#include "glyphread/Memory.h"
#include "logstructure/LsRoutines.h"

namespace {

// Releases the heap blocks a sub-table record owns, working inwards out: the lists held by sets
// and cells go first, then the pointer arrays that lead to them. The full release begins with the
// set release, which can also be called alone to drop the sets and keep the geometry. Pointers in
// the record are nulled and their counts zeroed after freeing, so a second release finds nothing
// to walk. The record itself is not freed.
template <typename Set> void freeSet(Set* s) {
    if (!s) return;
    GR_FREE(s->booking_item);
    GR_FREE(s->booking_data);
    GR_FREE(s->cell);
    GR_FREE(s);
}

// Clears the lists of a cell but not the cell, because corner cells lie together in one array
// while added cells are separate blocks, and the caller must free each kind differently.
void freeSubCellLists(SubCell& c) {
    GR_FREE(c.item_sets);
    GR_FREE(c.item_entries);
    GR_FREE(c.data_sets);
    GR_FREE(c.data_entries);
    c.item_sets = nullptr;
    c.item_entries = nullptr;
    c.data_sets = nullptr;
    c.data_entries = nullptr;
    c.item_no = c.data_no = 0;
    GR_FREE(c.node_marks_a);
    GR_FREE(c.node_marks_b);
    c.node_marks_a = c.node_marks_b = nullptr;
    c.node_marks_no = 0;
}

} // namespace

extern "C" {

// Overwrites pointers without freeing them, so it suits a new record or one already released; on a
// filled one the blocks would be lost.
int32_t LS_Set_SubTable(SubTable* t) {
    if (!t) return LS_ABSENT;
    std::memset(t, 0, sizeof *t);
    return LS_OK;
}

int32_t LS_Free_ItemDataSet(SubTable* t) {
    if (!t) return LS_OK;
    for (uint16_t i = 0; i < t->item_set_no && t->item_set; ++i)
        freeSet(t->item_set[i]);
    GR_FREE(t->item_set);
    t->item_set = nullptr;
    t->item_set_no = 0;
    for (uint16_t i = 0; i < t->data_set_no && t->data_set; ++i)
        freeSet(t->data_set[i]);
    GR_FREE(t->data_set);
    t->data_set = nullptr;
    t->data_set_no = 0;
    for (uint16_t i = 0; i < t->class_set_no && t->class_sets; ++i) {
        // A class set has one level more than the other sets: its members are sets themselves and
        // must go before the member array that points to them.
        ClassSet* cs = t->class_sets[i];
        if (!cs) continue;
        for (uint16_t m = 0; m < cs->member_no && cs->member; ++m)
            freeSet(cs->member[m]);
        GR_FREE(cs->member);
        GR_FREE(cs);
    }
    GR_FREE(t->class_sets);
    t->class_sets = nullptr;
    t->class_set_no = 0;
    return LS_OK;
}

int32_t LS_Free_SubTable(SubTable* t) {
    if (!t) return LS_OK;
    LS_Free_ItemDataSet(t);
    GR_FREE(t->edge_pos_x);
    GR_FREE(t->edge_pos_y);
    t->edge_pos_x = t->edge_pos_y = nullptr;
    // Element 0 is freed as the block behind the rows, so this must come before the row table is
    // freed; grid below follows the same pattern.
    if (t->junctions) GR_FREE(t->junctions[0]);
    GR_FREE(t->junctions);
    t->junctions = nullptr;
    for (uint16_t i = 0; i < t->grid_no && t->grid_cells; ++i) {
        GridCell& g = t->grid_cells[i];
        GR_FREE(g.grid_marks_a);
        GR_FREE(g.grid_marks_b);
        g.grid_marks_a = g.grid_marks_b = nullptr;
        g.grid_marks_no = 0;
    }
    GR_FREE(t->grid_cells);
    t->grid_cells = nullptr;
    t->grid_no = 0;
    if (t->grid) GR_FREE(t->grid[0]);
    GR_FREE(t->grid);
    t->grid = nullptr;
    for (uint16_t k = 0; k < t->corner_no && t->corner_cells; ++k) {
        SubCell* cells = t->corner_cells[k];
        if (!cells) continue;
        // The cell counts are read here, so corner_cell_no is freed only after this loop. Without
        // the array the count is 0 and only the cell block is released.
        const uint16_t n = t->corner_cell_no ? t->corner_cell_no[k] : 0;
        for (uint16_t i = 0; i < n; ++i)
            freeSubCellLists(cells[i]);
        GR_FREE(cells);
    }
    GR_FREE(t->corner_cells);
    t->corner_cells = nullptr;
    t->corner_no = 0;
    GR_FREE(t->corner_cell_no);
    t->corner_cell_no = nullptr;
    for (uint16_t i = 0; i < t->added && t->added_cells; ++i) {
        if (!t->added_cells[i]) continue;
        freeSubCellLists(*t->added_cells[i]);
        GR_FREE(t->added_cells[i]);
    }
    GR_FREE(t->added_cells);
    t->added_cells = nullptr;
    t->added = 0;
    return LS_OK;
}

} // extern "C"
