// Tables of an area for text recognition (nested tables merged, cells numbered) and table frames of
// an area for page segmentation, with the small helpers the segmentation shares.
#include "api/Results.h"
#include "api/tables/TableCall.h"
#include "glyphread/Memory.h"
#include "tables/celllink/CellLink4.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

// Edges may coincide, so two equal rectangles are each inside the other. A caller removing one of
// such a pair has to test against the shrinking list, otherwise both would go.
bool inside(const VUMOOCR_AREA& a, const VUMOOCR_AREA& outer) {
    return a.left >= outer.left && a.top >= outer.top && a.right <= outer.right && a.bottom <= outer.bottom;
}

// Measures right minus left without adding 1, so a rectangle one pixel wide has size 0. The 64-bit
// product matters: 16-bit sides can exceed 32 bits, and callers multiply by 100.
int64_t size(const VUMOOCR_AREA& a) {
    return (int64_t(a.right) - a.left) * (int64_t(a.bottom) - a.top);
}

// Copies n records behind *count of an array already grown to hold them.
template <typename T> void appendInto(T* to, int32_t* count, const T* from, int32_t n) {
    // The copy is shallow: pointers inside the records exist in both arrays until the caller
    // releases the source array.
    if (n <= 0) return;
    std::memcpy(to + *count, from, sizeof(T) * size_t(n));
    *count += n;
}

// Frees nothing the record owns, so the caller must have freed or moved that first. Removing the
// last record moves zero bytes.
template <typename T> void eraseAt(T* array, int32_t* count, int32_t i) {
    std::memmove(array + i, array + i + 1, sizeof(T) * size_t(*count - i - 1));
    --*count;
}

// An array left with no record is freed; a shorter one keeps its block (no allocation that could fail
// after the work is done).
template <typename T> void dropIfEmpty(T** array, int32_t n) {
    if (n > 0) return;
    GR_FREE(*array);
    *array = nullptr;
}

// Moves inner's cells, lines and corners behind outer's; false when memory runs out (then nothing moved).
bool mergeInto(HYOU& outer, HYOU& inner) {
    HYOU grown = outer;
    // Grow every array first, so that a failure leaves both tables whole.
    auto reserve = [](auto** p, int32_t have, int32_t more) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(*p)>>;
        if (more <= 0) return true;
        auto* q = static_cast<T*>(GR_REALLOC(*p, sizeof(T) * (size_t(have) + size_t(more))));
        if (!q) return false;
        *p = q;
        return true;
    };
    bool ok = reserve(&grown.cells, outer.cellCount, inner.cellCount);
    // Written back at once, even when a later array fails: the reallocation may have moved the
    // block and left outer's old pointer dead. The counts are raised further down, so after a
    // failure the extra room is simply unused.
    outer.cells = grown.cells;
    ok = ok && reserve(&grown.hLines, outer.hLineCount, inner.hLineCount);
    outer.hLines = grown.hLines;
    ok = ok && reserve(&grown.vLines, outer.vLineCount, inner.vLineCount);
    outer.vLines = grown.vLines;
    ok = ok && reserve(&grown.corners, outer.cornerCount, inner.cornerCount);
    outer.corners = grown.corners;
    if (!ok) return false;
    appendInto(outer.cells, &outer.cellCount, inner.cells, inner.cellCount);
    appendInto(outer.hLines, &outer.hLineCount, inner.hLines, inner.hLineCount);
    appendInto(outer.vLines, &outer.vLineCount, inner.vLines, inner.vLineCount);
    appendInto(outer.corners, &outer.cornerCount, inner.corners, inner.cornerCount);
    // The sub-rectangle lists moved with the cells.
    GR_FREE(inner.cells);
    GR_FREE(inner.hLines);
    GR_FREE(inner.vLines);
    GR_FREE(inner.corners);
    // The emptied table stays in the list until the caller erases it, so it must not keep pointers
    // to the freed arrays.
    inner = HYOU{};
    return true;
}

// The differing x values 0 and 1 make LineUpDown treat this as horizontal and order it by y.
HYOULINE rowBoundary(int32_t y) {
    return HYOULINE{0, uint16_t(y), 1, uint16_t(y), 0, 0.f};
}
// Equal x values mark the line as vertical, so LineUpDown orders it by x.
HYOULINE columnBoundary(int32_t x) {
    return HYOULINE{uint16_t(x), 0, uint16_t(x), 1, 0, 0.f};
}

std::vector<HYOULINE> sortedBoundaries(std::vector<HYOULINE> v) {
    // LineUpDown returns 1 for equal positions, so the test below 0 is false both ways, as the
    // sort requires. Repeated positions are kept and later form strips of zero height or width.
    std::stable_sort(v.begin(), v.end(),
                     [](const HYOULINE& a, const HYOULINE& b) { return LineUpDown(&a, &b) < 0; });
    return v;
}

// One grid rectangle between neighbouring boundaries. The real cell covering it is found by
// testing the single point cx, cy.
struct VirtualCell {
    VUMOOCR_AREA area;
    int32_t cx, cy;
    int32_t owner; // 1-based cell number, 0 for none
};

// Virtual cells of the boundaries, row by row; each owned by the last cell holding its centre.
std::vector<VirtualCell> SetVirtualCell(const HYOU& t, const std::vector<HYOULINE>& rows,
                                        const std::vector<HYOULINE>& columns) {
    std::vector<VirtualCell> v;
    for (size_t r = 0; r + 1 < rows.size(); ++r)
        for (size_t c = 0; c + 1 < columns.size(); ++c) {
            const int32_t x1 = columns[c].x1, x2 = columns[c + 1].x1, y1 = rows[r].y1, y2 = rows[r + 1].y1;
            // With column boundaries at 10, 40 and 100, the centres are 10 + 15 = 25 and 40 + 30 =
            // 70.
            VirtualCell vc{VUMOOCR_AREA{uint16_t(x1), uint16_t(y1), uint16_t(x2), uint16_t(y2)},
                           x1 + (x2 - x1) / 2, y1 + (y2 - y1) / 2, 0};
            for (int32_t i = 0; i < t.cellCount; ++i) {
                const VUMOOCR_AREA& a = t.cells[i].area;
                // No break here, so a later cell replaces an earlier owner. Cells that mergeInto
                // appended from a nested table therefore win over the outer table's own cells at
                // the same point.
                if (vc.cx >= a.left && vc.cx <= a.right && vc.cy >= a.top && vc.cy <= a.bottom)
                    vc.owner = i + 1;
            }
            v.push_back(vc);
        }
    return v;
}

void clearFrame(TABLEFRAME& f) {
    for (int32_t j = 0; f.cells && j < f.cellCount; ++j)
        GR_FREE(f.cells[j].inner);
    GR_FREE(f.cells);
    GR_FREE(f.lines);
    GR_FREE(f.corners);
    // The reset makes a second call harmless. judgeFrames relies on it, because its cleared frames
    // stay in the array that FreeTableFrame walks later.
    f = TABLEFRAME{};
}

// Makes a deep copy, so the source tables can be freed afterwards. The target must be zeroed on
// entry; on failure it is left partly filled for the caller to clear.
bool copyFrame(const HYOU& t, TABLEFRAME& f) {
    f.status = 1;
    f.number = int32_t(t.number);
    f.area = t.area;
    if (t.cellCount > 0) {
        if (!(f.cells = static_cast<HYOUCELL*>(GR_CALLOC(size_t(t.cellCount), sizeof(HYOUCELL)))))
            return false;
        for (int32_t i = 0; i < t.cellCount; ++i) {
            f.cells[i] = t.cells[i];
            // The copied pointer still belongs to the source table. It is dropped before the count
            // goes up, so clearing after a failed allocation cannot free the source's list.
            f.cells[i].inner = nullptr;
            ++f.cellCount;
            if (t.cells[i].inner && t.cells[i].innerCount > 0) {
                f.cells[i].inner = static_cast<VUMOOCR_AREA*>(
                    GR_MALLOC(sizeof(VUMOOCR_AREA) * size_t(t.cells[i].innerCount)));
                if (!f.cells[i].inner) return false;
                std::memcpy(f.cells[i].inner, t.cells[i].inner,
                            sizeof(VUMOOCR_AREA) * size_t(t.cells[i].innerCount));
            } else {
                f.cells[i].innerCount = 0;
            }
        }
    }
    const int32_t lines = t.hLineCount + t.vLineCount;
    if (lines > 0) {
        if (!(f.lines = static_cast<HYOULINE*>(GR_MALLOC(sizeof(HYOULINE) * size_t(lines))))) return false;
        if (t.hLineCount > 0) std::memcpy(f.lines, t.hLines, sizeof(HYOULINE) * size_t(t.hLineCount));
        if (t.vLineCount > 0)
            std::memcpy(f.lines + t.hLineCount, t.vLines, sizeof(HYOULINE) * size_t(t.vLineCount));
        f.lineCount = lines;
    }
    if (t.cornerCount > 0) {
        if (!(f.corners = static_cast<HYOUCORNER*>(GR_MALLOC(sizeof(HYOUCORNER) * size_t(t.cornerCount)))))
            return false;
        std::memcpy(f.corners, t.corners, sizeof(HYOUCORNER) * size_t(t.cornerCount));
        f.cornerCount = t.cornerCount;
    }
    return true;
}

// A frame whose biggest cell holds every other one and fills most of the area is a frame, not a table.
bool isMereFrame(const TABLEFRAME& f, int64_t areaSize) {
    // Needs at least one cell, which judgeFrames ensures. Among equally big cells the first is
    // taken.
    int32_t m = 0;
    for (int32_t i = 1; i < f.cellCount; ++i)
        if (size(f.cells[i].area) > size(f.cells[m].area)) m = i;
    for (int32_t i = 0; i < f.cellCount; ++i)
        if (i != m && !inside(f.cells[i].area, f.cells[m].area)) return false;
    // In an area of 1000 by 1000, a cell of 900 by 800 fills 72 percent: a mere frame when it
    // stands alone, but not when it holds other cells, where more than 85 is needed.
    const int64_t percent = size(f.cells[m].area) * 100 / areaSize;
    return f.cellCount == 1 ? percent > 70 : percent > 85;
}

void judgeFrames(int32_t* count, TABLEFRAME* frames, VUMOOCR_AREA area) {
    // The minimum of 1 keeps the percentages from dividing by zero when the area is one pixel wide
    // or high. Only the area's size counts, so its page coordinates need not match the frames'
    // coordinates.
    const int64_t areaSize = std::max<int64_t>(size(area), 1);
    for (int32_t i = 0; i < *count;) {
        TABLEFRAME& f = frames[i];
        if (f.cellCount <= 0) {
            clearFrame(f);
            eraseAt(frames, count, i);
            continue;
        }
        // Advanced before the verdict so that both outcomes move on; f still refers to the frame
        // being judged. An erased frame takes the other path, where i must stay on its successor.
        ++i;
        if (isMereFrame(f, areaSize)) {
            // The frame keeps its place in the list but loses its cells, so it adds nothing to the
            // extent measured for later frames, even if its zeroed number matches theirs.
            clearFrame(f);
            f.status = 0;
            f.kind = 15;
            continue;
        }
        VUMOOCR_AREA u = f.cells[0].area;
        // Frames with the same number come from one module table, so their cells are measured
        // together. Frames not yet judged are included.
        for (int32_t g = 0; g < *count; ++g) {
            if (&frames[g] != &f && frames[g].number != f.number) continue;
            for (int32_t c = 0; c < frames[g].cellCount; ++c) {
                const VUMOOCR_AREA& a = frames[g].cells[c].area;
                u.left = std::min(u.left, a.left), u.top = std::min(u.top, a.top);
                u.right = std::max(u.right, a.right), u.bottom = std::max(u.bottom, a.bottom);
            }
        }
        // The division truncates: 648000 of 1000000 pixels gives 64 and status 2, while 650000
        // gives 65 and the frame keeps status 1.
        if (size(u) * 100 / areaSize <= 64) f.status = 2;
    }
}

void moveLine(HYOULINE& l, int32_t dx, int32_t dy) {
    // OffsetLine works on the public line record, so the ends go through a temporary; kind and
    // width stay as they were.
    VUMOOCR_RULEDLINE r{l.x1, l.y1, l.x2, l.y2, l.kind};
    OffsetLine(&r, dx, dy);
    l.x1 = r.x1, l.y1 = r.y1, l.x2 = r.x2, l.y2 = r.y2;
}

void moveSide(VUMOOCR_AREA& a, int32_t dx, int32_t dy) {
    // A corner's side is a line stored in the fields of an area, so it is shifted as a line, end
    // by end.
    VUMOOCR_RULEDLINE r{a.left, a.top, a.right, a.bottom, 0};
    OffsetLine(&r, dx, dy);
    a = VUMOOCR_AREA{r.x1, r.y1, r.x2, r.y2};
}

// Shifts all the coordinates a frame holds, including sub-rectangles and corner sides. A new
// coordinate field in these records has to be moved here too.
void moveFrames(TABLEFRAME* frames, int32_t count, int32_t dx, int32_t dy) {
    for (int32_t f = 0; f < count; ++f) {
        TABLEFRAME& t = frames[f];
        OffsetArea(&t.area, dx, dy);
        for (int32_t i = 0; i < t.cellCount; ++i) {
            OffsetArea(&t.cells[i].area, dx, dy);
            for (int32_t j = 0; t.cells[i].inner && j < t.cells[i].innerCount; ++j)
                OffsetArea(&t.cells[i].inner[j], dx, dy);
        }
        for (int32_t i = 0; i < t.lineCount; ++i)
            moveLine(t.lines[i], dx, dy);
        for (int32_t i = 0; i < t.cornerCount; ++i) {
            OffsetArea(&t.corners[i].area, dx, dy);
            for (VUMOOCR_AREA& s : t.corners[i].sides)
                moveSide(s, dx, dy);
        }
    }
}

} // namespace

extern "C" {

void* HAlloc(size_t n) {
    return n ? GR_CALLOC(n, 1) : nullptr;
}

void HFree(void* p) {
    GR_FREE(p);
}

int32_t LineUpDown(const HYOULINE* a, const HYOULINE* b) {
    if (a->x1 == a->x2) return a->x1 < b->x1 ? -1 : 1;
    return a->y1 < b->y1 ? -1 : 1;
}

void NormalizeArea(VUMOOCR_AREA* a) {
    if (a->left > a->right) std::swap(a->left, a->right);
    if (a->top > a->bottom) std::swap(a->top, a->bottom);
}

// The argument is a copy, so anything the call changes in the struct itself is not seen by the
// caller, whose own pointers must not be used again.
void FreeNKRHYOUALL4(NKRHYOUALL4 r) {
    FreeHYOUALL4WRAP(&r);
}

int32_t CollectConnotationTable(NKRHYOUALL* r) {
    // Indices stay on the shrinking list: after a removal the table now at i is looked at next.
    for (int32_t i = 0; i < r->tableCount;) {
        int32_t a = -1;
        // Takes the first enclosing table. In a chain of nested tables the contents still reach
        // the outermost one, because an enclosing table that is itself enclosed gets merged in its
        // own turn.
        for (int32_t k = 0; k < r->tableCount && a < 0; ++k)
            if (k != i && inside(r->tables[i].area, r->tables[k].area)) a = k;
        if (a < 0) {
            ++i;
            continue;
        }
        if (!mergeInto(r->tables[a], r->tables[i])) return 0;
        eraseAt(r->tables, &r->tableCount, i);
    }
    dropIfEmpty(&r->tables, r->tableCount);
    for (int32_t t = 0; t < r->tableCount; ++t) {
        HYOU& h = r->tables[t];
        for (int32_t j = 0; j < h.cellCount;) {
            bool encloses = false;
            // A cell enclosing another is dropped in favour of the inner one. Of two equal cells
            // the earlier goes, and the later then finds no partner and stays.
            for (int32_t k = 0; k < h.cellCount && !encloses; ++k)
                encloses = k != j && inside(h.cells[k].area, h.cells[j].area);
            if (!encloses) {
                ++j;
                continue;
            }
            GR_FREE(h.cells[j].inner);
            eraseAt(h.cells, &h.cellCount, j);
            --r->cellTotal;
        }
        dropIfEmpty(&h.cells, h.cellCount);
    }
    return 1;
}

int32_t SetRowsAndColumn(HYOU* t) {
    if (t->cellCount <= 0) return 1;
    std::vector<HYOULINE> rows, columns;
    // The table's own edges are added to the ruled lines, so there are at least two boundaries in
    // each direction and the grid has at least one strip, even without lines.
    rows.push_back(rowBoundary(t->area.top));
    for (int32_t i = 0; i < t->hLineCount; ++i)
        rows.push_back(rowBoundary(t->hLines[i].y1));
    rows.push_back(rowBoundary(t->area.bottom));
    columns.push_back(columnBoundary(t->area.left));
    for (int32_t i = 0; i < t->vLineCount; ++i)
        columns.push_back(columnBoundary(t->vLines[i].x1));
    columns.push_back(columnBoundary(t->area.right));
    rows = sortedBoundaries(std::move(rows));
    columns = sortedBoundaries(std::move(columns));
    std::vector<VirtualCell> v = SetVirtualCell(*t, rows, columns);

    // Nothing in the table has changed yet, so on failure it still owns its cells and the caller
    // can free it as usual.
    auto* out = static_cast<HYOUCELL*>(GR_CALLOC(size_t(t->cellCount), sizeof(HYOUCELL)));
    if (!out) return 0;
    int32_t n = 0;
    uint16_t row = 0;
    const size_t perRow = columns.size() - 1;
    std::vector<char> taken(size_t(t->cellCount));
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        VirtualCell* line = v.data() + r * perRow;
        bool any = false;
        for (size_t c = 0; c < perRow && !any; ++c)
            any = line[c].owner != 0;
        // A strip whose cells were all numbered in earlier strips gets no row number, so rows stay
        // consecutive.
        if (!any) continue;
        ++row;
        uint16_t column = 0;
        for (size_t c = 0; c < perRow; ++c) {
            const int32_t owner = line[c].owner;
            if (!owner) continue;
            out[n] = t->cells[owner - 1];
            out[n].row = row;
            out[n].column = ++column;
            ++n;
            taken[size_t(owner - 1)] = 1;
            // Clearing the owner's remaining rectangles numbers a spanning cell once, at its first
            // strip, and keeps n within cellCount. Example: cell 1 spans two strips on the left,
            // with cells 2 and 3 on its right. They get row 1 column 1, row 1 column 2 and row 2
            // column 1, so column is a rank within the row, not a grid position.
            for (size_t later = r * perRow + c; later < v.size(); ++later)
                if (v[later].owner == owner) v[later].owner = 0;
        }
    }
    // Cells that own no virtual cell are dropped with their sub-rectangles.
    for (int32_t i = 0; i < t->cellCount; ++i)
        if (!taken[size_t(i)]) GR_FREE(t->cells[i].inner);
    // Just the array is freed: the numbered cells' sub-rectangle lists now belong to out.
    GR_FREE(t->cells);
    t->cells = out;
    t->cellCount = n;
    dropIfEmpty(&t->cells, n);
    return 1;
}

uint32_t kkcall(const uint8_t* areaRows, int32_t pageWidth, int32_t rows, int32_t areaWidth,
                int16_t resolution, NKRHYOUALL* r) {
    const uint32_t rc =
        kkcallsub_SEL_kkcall(areaRows, pageWidth, rows, areaWidth, resolution, r, 0, nullptr, 1, 1);
    if (rc != 0) return rc;
    // Merging has to precede numbering, which works from a table's final set of lines and cells.
    if (!CollectConnotationTable(r)) {
        FreeHYOUALLWRAP(r);
        return 1;
    }
    int32_t cells = 0;
    for (int32_t t = 0; t < r->tableCount; ++t) {
        if (!SetRowsAndColumn(&r->tables[t])) {
            FreeHYOUALLWRAP(r);
            return 1;
        }
        cells += r->tables[t].cellCount;
    }
    // Counted anew because numbering may have dropped cells that own no rectangle of the grid.
    r->cellTotal = cells;
    if (cells == 0) {
        FreeHYOUALLWRAP(r);
        return HYOU_ERR_NONE;
    }
    return 0;
}

void FreeTableFrame(int32_t count, TABLEFRAME* frames) {
    for (int32_t i = 0; frames && i < count; ++i)
        clearFrame(frames[i]);
    GR_FREE(frames);
}

int32_t SetTableFrame(int32_t* count, TABLEFRAME** frames, VUMOOCR_AREA area, int32_t judge,
                      const NKRHYOUALL* r) {
    *count = 0;
    *frames = nullptr;
    if (!r->tables || r->tableCount <= 0) return 1;
    auto* out = static_cast<TABLEFRAME*>(GR_CALLOC(size_t(r->tableCount), sizeof(TABLEFRAME)));
    if (!out) return 0;
    for (int32_t t = 0; t < r->tableCount; ++t)
        if (!copyFrame(r->tables[t], out[t])) {
            // Passing the full count is fine: frames not reached yet are still zeroed.
            FreeTableFrame(r->tableCount, out);
            return 0;
        }
    int32_t n = r->tableCount;
    if (judge) judgeFrames(&n, out, area);
    if (n == 0) {
        // Judging removed all the frames, and their contents were cleared on the way, so just the
        // array is left. The caller gets success with a count of 0.
        GR_FREE(out);
        return 1;
    }
    *frames = out;
    *count = n;
    return 1;
}

uint32_t GetTableFrame(const uint8_t* page, int32_t pageWidth, int32_t pageHeight, int16_t resolution,
                       VUMOOCR_AREA area, int32_t* count, TABLEFRAME** frames, int32_t judge, int32_t originX,
                       int32_t originY, KK_CUTIMAGELIST* cuts, int32_t mode, int32_t option) {
    *count = 0;
    *frames = nullptr;
    if (!page || pageWidth <= 0 || pageHeight <= 0) return HYOU_ERR_NONE;
    area.right = uint16_t(std::min<int32_t>(area.right, pageWidth - 1));
    area.bottom = uint16_t(std::min<int32_t>(area.bottom, pageHeight - 1));
    if (area.left > area.right || area.top > area.bottom) return HYOU_ERR_NONE;
    const int32_t left8 = area.left & ~7;
    // The module is given whole bytes. For left 21 and right 100, left8 is 16 and the width is (84
    // & ~7) + 8 = 88, covering pixels 16 to 103.
    const int32_t width = ((area.right - left8) & ~7) + 8, height = area.bottom - area.top + 1;
    const size_t rowBytes = size_t((pageWidth + 7) / 8);
    NKRHYOUALL result{};
    HYOU_CUTIMAGE cut{};
    const uint32_t rc =
        kkcallsub_SEL_kkcall(page + size_t(area.top) * rowBytes + size_t(area.left / 8), pageWidth, height,
                             width, resolution, &result, option == 1 ? 1 : 0, &cut, mode, option);
    if (rc != 0) return rc;
    // The horizontal position is in bytes and the vertical one in rows. The origin is used for the
    // cut image alone; the frames stay in the coordinates of the page passed in.
    if (cuts && !KK_CUTIMAGELIST_addImage(cuts, cut.bits, cut.rowBytes, cut.rows, area.left / 8 + originX / 8,
                                          area.top + originY)) {
        GR_FREE(cut.bits);
        FreeHYOUALLWRAP(&result);
        return 1;
    }
    GR_FREE(cut.bits);
    const int32_t ok = SetTableFrame(count, frames, area, judge, &result);
    FreeHYOUALLWRAP(&result);
    if (!ok) return 1;
    // The module saw the area from the byte boundary, so the shift back uses left8, not area.left.
    moveFrames(*frames, *count, left8, area.top);
    return 0;
}

int32_t convertToLineNoFromLinkAddress(const VUMOOCR_RULEDLINE4* link, const TABLEFRAME4* frames,
                                       int32_t count) {
    if (!link) return 0;
    bool known = false;
    // Checks the address first: a link outside all the line arrays gives -1 before its contents
    // are compared.
    for (int32_t f = 0; f < count && !known; ++f)
        known = frames[f].lines && link >= frames[f].lines && link < frames[f].lines + frames[f].lineCount;
    if (!known) return -1;
    int32_t base = 0;
    for (int32_t f = 0; f < count; ++f) {
        // The match is by content, so among identical records the first one gives the number.
        for (int32_t i = 0; i < frames[f].lineCount; ++i)
            if (std::memcmp(&frames[f].lines[i], link, sizeof *link) == 0) return base + i + 1;
        // The extra 1 leaves a gap between frames: with 3 lines in frame 0, its numbers are 1 to 3
        // and frame 1 starts at 4 + 0 + 1 = 5.
        base += frames[f].lineCount + 1;
    }
    return 0;
}

} // extern "C"
