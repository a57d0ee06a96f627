// Cell-line rebuild by border division.
#include "colour/recognize/CellLineRebuild.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>

namespace {

// The end marker sits in the same cell arrays as real cells but takes no part in dividing or
// replacing lines.
bool isEndCell(const tagCellColor* cell) {
    return cell->kind == VUMOOCR_CELL_KIND_TABLE_END;
}

// Makes a line that can be freed independently: the corner array is duplicated, the corners it
// points to stay shared, and the cell list starts empty.
tagRuledLineColor* copyLine(const tagRuledLineColor* line) {
    auto* copy = static_cast<tagRuledLineColor*>(GR_MALLOC(sizeof(tagRuledLineColor)));
    if (!copy) return nullptr;
    *copy = *line;
    // The struct copy also copied the array pointers. They are cleared before anything can fail,
    // so the copy never frees arrays of the original.
    copy->cells = nullptr;
    copy->cellCount = 0;
    copy->corners = nullptr;
    copy->cornerCount = 0;
    if (line->corners && line->cornerCount) {
        copy->corners = static_cast<tagCornerColor**>(GR_MALLOC(line->cornerCount * sizeof(tagCornerColor*)));
        if (!copy->corners) {
            GR_FREE(copy);
            return nullptr;
        }
        std::memcpy(copy->corners, line->corners, line->cornerCount * sizeof(tagCornerColor*));
        copy->cornerCount = line->cornerCount;
    }
    return copy;
}

// Frees the line and its two pointer arrays, but not the cells and corners they refer to.
void freeLine(tagRuledLineColor* line) {
    if (!line) return;
    GR_FREE(line->corners);
    GR_FREE(line->cells);
    GR_FREE(line);
}

// Where the crossing line meets the line, along the line's own axis (x for a line cut in x). Slopes
// are integer quotients of the coordinate differences; a zero-length line or a parallel pair gives
// false, and the caller keeps the line's own end.
bool crossAt(const tagRuledLineColor* line, const tagRuledLineColor* cross, bool cutInX, int64_t* at) {
    // Along-axis a and transverse b of the line: b = b1 + k (a - a1); of the cross: a = c1 + m (b - d1).
    const int64_t a1 = cutInX ? line->x1 : line->y1, a2 = cutInX ? line->x2 : line->y2;
    // Swapping the axes here lets one formula serve both directions: for a line cut in x, a is x
    // and b is y; for a line cut in y it is the reverse.
    const int64_t b1 = cutInX ? line->y1 : line->x1, b2 = cutInX ? line->y2 : line->x2;
    const int64_t c1 = cutInX ? cross->x1 : cross->y1, c2 = cutInX ? cross->x2 : cross->y2;
    const int64_t d1 = cutInX ? cross->y1 : cross->x1, d2 = cutInX ? cross->y2 : cross->x2;
    if (a2 == a1 || d2 == d1) return false;
    // Integer division drops slopes below one: a rise of 9 over 100 gives k = 0, so a slightly
    // tilted line counts as straight.
    const int64_t k = (b2 - b1) / (a2 - a1);
    const int64_t m = (c2 - c1) / (d2 - d1);
    // Putting b into the equation for a gives a * (1 - m * k) = c1 + m * (b1 - k * a1 - d1). For a
    // flat line at y 10 and a cross from (40, 0) to (140, 100), k is 0 and m is 1, so they meet at
    // x = 40 + 10 = 50.
    const int64_t denominator = 1 - m * k;
    if (denominator == 0) return false;
    *at = (c1 + m * (b1 - k * a1 - d1)) / denominator;
    return true;
}

} // namespace

extern "C" {

// Cuts out the part of line between the two crossing lines and stores it in the first free slot.
// Returns 1 only when memory runs out; a missing line or a known combination gives 0 and adds
// nothing. The caller must provide room for one more entry plus the empty end slot.
int DivideLine(CELL_LINE_SLOT* slots, tagRuledLineColor* line, tagRuledLineColor* cross1,
               tagRuledLineColor* cross2, int side) {
    if (!line) return 0;
    int32_t free = 0;
    // A null original ends the table. The same line between the same crossings is stored once, so
    // two cells on either side of a border share one piece.
    for (; slots[free].original; ++free)
        if (slots[free].original == line && slots[free].cross1 == cross1 && slots[free].cross2 == cross2)
            return 0;
    tagRuledLineColor* piece = copyLine(line);
    if (!piece) return 1;
    // Sides 0 and 1 are top and bottom, which run along x; 2 and 3 are right and left, which run
    // along y.
    const bool cutInX = side == 0 || side == 1;
    // The ends of the line may be stored in either order; the piece runs from the lower to the
    // higher coordinate.
    const int64_t lo = cutInX ? std::min(line->x1, line->x2) : std::min(line->y1, line->y2);
    const int64_t hi = cutInX ? std::max(line->x1, line->x2) : std::max(line->y1, line->y2);
    int64_t start = lo, end = hi;
    int64_t at = 0;
    if (cross1 && crossAt(line, cross1, cutInX, &at)) start = at;
    // The piece stops one before the crossing, where its neighbour begins: crossings at 50 and 120
    // give 50 to 119, and the next piece starts at 120.
    if (cross2 && crossAt(line, cross2, cutInX, &at)) end = at - 1;
    // A crossing outside the line is ignored in favour of the line's own end, and the range is
    // then kept at one position or more.
    if (start < lo || start > hi) start = lo;
    if (end < lo || end > hi) end = hi;
    if (end < start) end = start;
    // The transverse coordinate follows the line through its two ends (integer slope).
    const int64_t a1 = cutInX ? line->x1 : line->y1, a2 = cutInX ? line->x2 : line->y2;
    const int64_t b1 = cutInX ? line->y1 : line->x1, b2 = cutInX ? line->y2 : line->x2;
    const int64_t k = a2 != a1 ? (b2 - b1) / (a2 - a1) : 0;
    // For a line from (0, 10) to (100, 210) the slope is 2, so position 50 gives 10 + 2 * 50 =
    // 110. The clamp keeps the result from wrapping in the 16-bit field.
    const auto across = [&](int64_t a) { return uint16_t(std::clamp<int64_t>(b1 + k * (a - a1), 0, 65535)); };
    if (cutInX) {
        piece->x1 = uint16_t(start);
        piece->x2 = uint16_t(end);
        // A line without length along the cut axis has no slope to follow, so it keeps its stored
        // transverse ends.
        piece->y1 = a2 != a1 ? across(start) : line->y1;
        piece->y2 = a2 != a1 ? across(end) : line->y2;
    } else {
        piece->y1 = uint16_t(start);
        piece->y2 = uint16_t(end);
        piece->x1 = a2 != a1 ? across(start) : line->x1;
        piece->x2 = a2 != a1 ? across(end) : line->x2;
    }
    slots[free].piece = piece;
    // Setting original is what marks the slot as taken, so it happens only once the piece is
    // complete.
    slots[free].original = line;
    slots[free].cross1 = cross1;
    slots[free].cross2 = cross2;
    return 0;
}

// The index found also addresses the domain's new line array, which is built in slot order.
// Without a match the result is 1 and *index is left alone.
int ReplaceCellLineNumber(const CELL_LINE_SLOT* slots, const tagRuledLineColor* line,
                          const tagRuledLineColor* cross1, const tagRuledLineColor* cross2, int32_t* index) {
    for (int32_t k = 0; slots[k].original; ++k)
        if (slots[k].original == line && slots[k].cross1 == cross1 && slots[k].cross2 == cross2) {
            *index = k;
            return 0;
        }
    return 1;
}

// Replaces the lines of one domain by the pieces its cells border on. All allocation comes first,
// so on a return of 1 the domain still has its old lines and pointers.
int MakeCellLineInner(tagDomainColor* domain) {
    if (!domain || !domain->cellCount) return 0;
    // Four sides per cell at most, plus one zeroed slot that ends the searches.
    const size_t slotCount = size_t(domain->cellCount) * 4 + 1;
    auto* slots = static_cast<CELL_LINE_SLOT*>(GR_CALLOC(slotCount, sizeof(CELL_LINE_SLOT)));
    if (!slots) return 1;
    // Frees the temporary pieces and the table; the original lines still belong to the domain.
    auto releaseSlots = [&] {
        for (size_t k = 0; k < slotCount && slots[k].original; ++k)
            freeLine(slots[k].piece);
        GR_FREE(slots);
    };
    for (uint32_t c = 0; c < domain->cellCount; ++c) {
        tagCellColor* cell = domain->cells[c];
        if (!cell || isEndCell(cell)) continue;
        // The crossing lines go in as left before right and top before bottom, because the first
        // sets the start of the piece and the second its end.
        if (DivideLine(slots, cell->topLine, cell->leftLine, cell->rightLine, 0) ||
            DivideLine(slots, cell->bottomLine, cell->leftLine, cell->rightLine, 1) ||
            DivideLine(slots, cell->rightLine, cell->topLine, cell->bottomLine, 2) ||
            DivideLine(slots, cell->leftLine, cell->topLine, cell->bottomLine, 3)) {
            releaseSlots();
            return 1;
        }
    }
    uint32_t used = 0;
    while (used < slotCount && slots[used].original)
        ++used;
    tagRuledLineColor** lines = nullptr;
    if (used) {
        lines = static_cast<tagRuledLineColor**>(GR_CALLOC(used, sizeof(tagRuledLineColor*)));
        if (!lines) {
            releaseSlots();
            return 1;
        }
        for (uint32_t k = 0; k < used; ++k) {
            // The domain gets copies of its own, so the pieces can go with the slots. lines[k]
            // must keep matching slots[k], as the lookups below rely on it.
            lines[k] = copyLine(slots[k].piece);
            if (!lines[k]) {
                for (uint32_t j = 0; j < k; ++j)
                    freeLine(lines[j]);
                GR_FREE(lines);
                releaseSlots();
                return 1;
            }
        }
    }
    // The slots still refer to the old lines, so every cell is looked up before any is re-pointed.
    const size_t cellCount = domain->cellCount;
    // Four entries per cell, in the order top, bottom, right, left.
    auto* found = static_cast<tagRuledLineColor**>(GR_CALLOC(cellCount * 4, sizeof(tagRuledLineColor*)));
    if (!found) {
        for (uint32_t k = 0; k < used; ++k)
            freeLine(lines[k]);
        GR_FREE(lines);
        releaseSlots();
        return 1;
    }
    // From here nothing can fail: corners, then cells, move to the new lines.
    for (uint32_t c = 0; c < domain->cornerCount; ++c) {
        tagCornerColor* corner = domain->corners[c];
        for (uint32_t k = 0; corner && k < used; ++k) {
            // A corner side takes the first piece cut from its old line: once moved it points to a
            // new line and matches no later original. The old lines must still be allocated here,
            // or a new one could share an address with them.
            tagRuledLineColor* original = slots[k].original;
            if (corner->topLine == original) corner->topLine = lines[k];
            if (corner->bottomLine == original) corner->bottomLine = lines[k];
            if (corner->leftLine == original) corner->leftLine = lines[k];
            if (corner->rightLine == original) corner->rightLine = lines[k];
        }
    }
    // The line last chosen for each side, used when a cell's combination is not in the table. A
    // cell without a line on that side resets it to null.
    tagRuledLineColor* previous[4] = {nullptr, nullptr, nullptr, nullptr};
    for (uint32_t c = 0; c < cellCount; ++c) {
        tagCellColor* cell = domain->cells[c];
        if (!cell || isEndCell(cell)) continue;
        // Each row names the line and its two crossings in the same order as the DivideLine calls,
        // since the lookup compares all three pointers.
        tagRuledLineColor* triples[4][3] = {{cell->topLine, cell->leftLine, cell->rightLine},
                                            {cell->bottomLine, cell->leftLine, cell->rightLine},
                                            {cell->rightLine, cell->topLine, cell->bottomLine},
                                            {cell->leftLine, cell->topLine, cell->bottomLine}};
        for (int side = 0; side < 4; ++side) {
            int32_t index = 0;
            tagRuledLineColor* line = nullptr;
            if (!triples[side][0])
                line = nullptr;
            else if (ReplaceCellLineNumber(slots, triples[side][0], triples[side][1], triples[side][2],
                                           &index) == 0)
                line = lines[index];
            else
                line = previous[side];
            found[c * 4 + side] = line;
            previous[side] = line;
        }
    }
    for (uint32_t c = 0; c < cellCount; ++c) {
        tagCellColor* cell = domain->cells[c];
        if (!cell || isEndCell(cell)) continue;
        cell->topLine = found[c * 4];
        cell->bottomLine = found[c * 4 + 1];
        cell->rightLine = found[c * 4 + 2];
        cell->leftLine = found[c * 4 + 3];
    }
    GR_FREE(found);
    releaseSlots();
    // The old lines can go now that cells and corner sides point to the new ones. The line lists
    // inside the corners are not updated here, so ReplaceCornerLine has to run before they are
    // read again.
    for (uint32_t k = 0; k < domain->lineCount; ++k)
        freeLine(domain->lines[k]);
    GR_FREE(domain->lines);
    for (uint32_t k = 0; k < used; ++k)
        lines[k]->owner = domain;
    domain->lines = lines;
    domain->lineCount = used;
    return 0;
}

// Rebuilds the tables directly inside the cell, then those nested in their cells. After a failure,
// domains already finished keep their new lines.
int MakeCellLine(tagCellColor* cell) {
    if (!cell) return 0;
    int32_t number = 1;
    for (uint32_t d = 0; d < cell->domainCount; ++d) {
        tagDomainColor* domain = cell->domains[d];
        if (!domain || domain->kind != 1) continue;
        // Numbering runs on across the domains of this cell and must come before the division:
        // pieces inherit the number of the line they were cut from, so several may share one. Each
        // nested level starts again at 1.
        for (uint32_t k = 0; k < domain->lineCount; ++k)
            domain->lines[k]->lineNo = number++;
    }
    for (uint32_t d = 0; d < cell->domainCount; ++d) {
        tagDomainColor* domain = cell->domains[d];
        if (!domain || domain->kind != 1) continue;
        if (MakeCellLineInner(domain)) return 1;
        for (uint32_t c = 0; c < domain->cellCount; ++c)
            if (domain->cells[c] && !isEndCell(domain->cells[c]) && MakeCellLine(domain->cells[c])) return 1;
    }
    return 0;
}

// Adds a pointer to a null-terminated list unless it is there already. Null items are skipped
// because they would end the list; the array must be zeroed and have room for the terminator.
void MakeCornerCellLine(void** list, void* item) {
    if (!item) return;
    size_t k = 0;
    for (; list[k]; ++k)
        if (list[k] == item) return;
    list[k] = item;
}

// Rebuilds the corner's line list from the sides of its cells, so it depends on the cells already
// pointing to their final lines.
int ReplaceCornerLineInner(tagCornerColor* corner) {
    if (!corner) return 0;
    // Room for four different lines per cell and the terminating null.
    const size_t capacity = size_t(corner->cellCount) * 4 + 1;
    auto** list = static_cast<void**>(GR_CALLOC(capacity, sizeof(void*)));
    if (!list) return 1;
    for (uint32_t c = 0; c < corner->cellCount; ++c) {
        tagCellColor* cell = corner->cells[c];
        if (!cell || isEndCell(cell)) continue;
        MakeCornerCellLine(list, cell->topLine);
        MakeCornerCellLine(list, cell->bottomLine);
        MakeCornerCellLine(list, cell->rightLine);
        MakeCornerCellLine(list, cell->leftLine);
    }
    uint32_t count = 0;
    while (list[count])
        ++count;
    tagRuledLineColor** lines = nullptr;
    if (count) {
        lines = static_cast<tagRuledLineColor**>(GR_MALLOC(count * sizeof(tagRuledLineColor*)));
        if (!lines) {
            GR_FREE(list);
            return 1;
        }
        std::memcpy(lines, list, count * sizeof(tagRuledLineColor*));
    }
    GR_FREE(list);
    // Only the old pointer array is freed; the lines themselves belong to the domain. A corner
    // whose cells have no lines ends with a null list and count 0.
    GR_FREE(corner->lines);
    corner->lines = lines;
    corner->lineCount = count;
    return 0;
}

// Run after MakeCellLine, over the same kind 1 domains and nested cells. A cell listed by several
// corners is visited once for each, which is harmless because the rebuild gives the same list
// again.
int ReplaceCornerLine(tagCellColor* cell) {
    if (!cell) return 0;
    for (uint32_t d = 0; d < cell->domainCount; ++d) {
        tagDomainColor* domain = cell->domains[d];
        if (!domain || domain->kind != 1) continue;
        for (uint32_t k = 0; k < domain->cornerCount; ++k) {
            tagCornerColor* corner = domain->corners[k];
            if (ReplaceCornerLineInner(corner)) return 1;
            for (uint32_t c = 0; corner && c < corner->cellCount; ++c)
                if (corner->cells[c] && !isEndCell(corner->cells[c]) && ReplaceCornerLine(corner->cells[c]))
                    return 1;
        }
    }
    return 0;
}
}
