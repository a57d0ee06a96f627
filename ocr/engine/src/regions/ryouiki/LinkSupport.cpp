/*
 * Builds a coarse cell index over element rectangles and merges chains of elements linked through
 * link_h. The index is filled in two passes, counting and then placing, so that each cell's
 * entries lie together in one array. The merge uses the elements' flag and link_back fields as
 * scratch marks, overwriting what they held, and leaves one element per chain with the children of
 * the rest.
 */
#include "regions/ryouiki/LinkSupport.h"

#include "glyphread/Memory.h"

#include <algorithm>

namespace ryouiki {

ElementGrid::~ElementGrid() {
    GR_FREE(offsets_);
    GR_FREE(entries_);
}

bool ElementGrid::build(const Elemset* set) {
    set_ = set;
    if (set->count == 0) return true;
    int maxX = 0, maxY = 0;
    for (uint16_t i = 0; i < set->count; ++i) {
        maxX = std::max<int>(maxX, set->items[i]->xe);
        maxY = std::max<int>(maxY, set->items[i]->ye);
    }
    // Shifting by 8 divides by the cell size: a largest xe of 700 falls in column 2, so 3 columns
    // are needed.
    columns_ = (maxX >> 8) + 1;
    rows_ = (maxY >> 8) + 1;
    const size_t cells = size_t(columns_) * size_t(rows_);
    offsets_ = static_cast<uint32_t*>(GR_CALLOC(cells + 1, sizeof(uint32_t)));
    if (!offsets_) return false;
    size_t total = 0;
    auto forCells = [this](const Element* e, auto&& f) {
        if (e->xe < e->xs || e->ye < e->ys) return; // a degenerate rectangle covers no cell
        for (int r = e->ys >> 8; r <= e->ye >> 8; ++r)
            for (int c = e->xs >> 8; c <= e->xe >> 8; ++c)
                f(size_t(r) * size_t(columns_) + size_t(c));
    };
    for (uint16_t i = 0; i < set->count; ++i)
        forCells(set->items[i], [&](size_t cell) {
            // Counts go one slot ahead so that the running sum turns them into start offsets:
            // counts 2, 0, 3 become 0, 2, 2, 5.
            ++offsets_[cell + 1];
            ++total;
        });
    for (size_t c = 0; c < cells; ++c)
        offsets_[c + 1] += offsets_[c];
    entries_ = static_cast<uint16_t*>(GR_MALLOC(sizeof(uint16_t) * std::max<size_t>(total, 1)));
    uint32_t* fill = static_cast<uint32_t*>(GR_MALLOC(sizeof(uint32_t) * cells));
    if (!entries_ || !fill) {
        GR_FREE(fill);
        GR_FREE(entries_);
        GR_FREE(offsets_);
        // Cleared pointers keep the destructor from freeing them again and make visit do nothing.
        entries_ = nullptr;
        offsets_ = nullptr;
        return false;
    }
    // The copy advances while cells are filled, because visit needs offsets_ unchanged.
    std::copy(offsets_, offsets_ + cells, fill);
    for (uint16_t i = 0; i < set->count; ++i)
        forCells(set->items[i], [&](size_t cell) { entries_[fill[cell]++] = i; });
    GR_FREE(fill);
    return true;
}

int adoptChildren(Element* to, const Element* from) {
    if (MergeElemset(&from->child, &to->child)) return 1;
    for (uint16_t i = 0; i < from->child.count; ++i)
        from->child.items[i]->parent = to;
    return 0;
}

int mergeChains(Elemset* set, unsigned* error) {
    *error = 0;
    // Flag 1 ends up marking heads, the elements nothing links to. For A to B to C only A keeps
    // it, and 2 merges are counted.
    for (uint16_t i = 0; i < set->count; ++i)
        set->items[i]->flag = 1;
    for (uint16_t i = 0; i < set->count; ++i)
        if (Element* next = set->items[i]->link_h) next->flag = 0;
    // Walk marks: 2 while walking, reached elements are remembered through link_back.
    for (uint16_t i = 0; i < set->count; ++i)
        set->items[i]->link_back = nullptr;
    int count = 0;
    auto walk = [&](Element* head) -> bool {
        head->link_back = head;
        // Stopping at a marked element ends loops and leaves an element shared by two chains with
        // the head walked first.
        for (Element* n = head->link_h; n && !n->link_back; n = n->link_h) {
            n->link_back = head;
            if (adoptChildren(head, n)) return false;
            ++count;
        }
        return true;
    };
    bool ok = true;
    for (uint16_t i = 0; i < set->count && ok; ++i) {
        Element* e = set->items[i];
        if (e->flag == 1 && e->link_h) ok = walk(e);
    }
    // Closed loops have no head: their first member in set order heads them.
    for (uint16_t i = 0; i < set->count && ok; ++i) {
        Element* e = set->items[i];
        if (e->flag != 0 || e->link_back) continue;
        e->flag = 1;
        ok = walk(e);
    }
    for (uint16_t i = 0; i < set->count; ++i) {
        set->items[i]->link_back = nullptr;
        if (set->items[i]->flag == 1) set->items[i]->link_h = nullptr; // survivors point at no freed element
    }
    if (!ok) {
        *error = 1;
        return 0;
    }
    if (DelElemsetByFlag(set, 0)) {
        *error = 1;
        return 0;
    }
    return count;
}

} // namespace ryouiki
