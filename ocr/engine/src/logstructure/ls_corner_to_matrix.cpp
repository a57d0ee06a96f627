// One table's grid: its corners and their nested corners, the column and row edges made from the
// cells' bounding lines, merged when close, and every cell placed on the grid positions it covers.
#include <algorithm>
#include <cstring>
#include <vector>

#include "glyphread/Memory.h"
#include "logstructure/LsRoutines.h"

namespace {

// Builds a table grid from ruled lines and the cells they bound. Lines become sorted column and
// row edges; Grid then allocates the arrays, gives grid positions to cells, marks the segments at
// each junction, merges close edges and computes the cells' rectangles. That order matters: the
// junction flags compare owners, merging reads the junctions, and finish closes the gaps that
// merging leaves. The corner functions feed this from a table's corners and their nested ones,
// LS_Make_SubCell2 from the whole layout with the page frame as outer edges. Results go into the
// caller's SubTable, which keeps what was already allocated when a step fails.
template <typename T> T* newZero(size_t n) {
    // A request for 0 elements allocates one, so a null result means a failed allocation and not
    // an empty array.
    return static_cast<T*>(GR_CALLOC(n ? n : 1, sizeof(T)));
}

bool excluded(const tagCornerColor* c) {
    return c->attribute != 0;
}

// Walks depth first, a corner before the corners nested in its cells. An excluded corner also
// hides those nested in it. LS_Count_CornerNumber and LS_Point_Corner both rely on this walk, so
// the count and the filled entries agree.
void gather(tagCornerColor* corner, std::vector<tagCornerColor*>& out) {
    if (!corner || excluded(corner)) return;
    out.push_back(corner);
    for (uint32_t i = 0; i < corner->cellCount && corner->cells; ++i) {
        const tagCellColor* cell = corner->cells[i];
        if (!cell) continue;
        for (uint32_t d = 0; d < cell->domainCount && cell->domains; ++d) {
            const tagDomainColor* dom = cell->domains[d];
            if (!dom || dom->kind != 1) continue;
            for (uint32_t k = 0; k < dom->cornerCount && dom->corners; ++k)
                gather(dom->corners[k], out);
        }
    }
}

// One column or row edge: its position, the line it was made from (null for a page frame edge)
// and the gathered corner of that line.
struct Edge {
    uint16_t pos;
    tagRuledLineColor* line;
    uint16_t corner;
};

// Fuses neighbouring edges r and r + 1 while close(r) holds. lengthOf(i) is the length of edge
// i's line, merge(i) merges the junctions of edge i + 1 into those of edge i, remove(i) drops grid
// line i and junction line i + 1, and edges moves with the positions.
template <typename Close, typename Length, typename Merge, typename Remove>
void mergeEdges(uint16_t* pos, std::vector<Edge>& edges, int32_t& lines, int32_t first, int32_t last,
                Close close, Length lengthOf, Merge merge, Remove remove) {
    // lines is the number of intervals, so the edges are 0 to lines. first and last keep outer
    // edges out: with 4 intervals and both at 1, only the pairs 1-2 and 2-3 are tried.
    int32_t r = first;
    while (r < lines - last) {
        if (close(r)) {
            // The lengths are read before merge(r), which widens the extents they come from. Edges
            // at 100 with length 300 and at 104 with length 100 merge to (30000 + 10400) / 400 =
            // 101.
            const int64_t l0 = lengthOf(r), l1 = lengthOf(r + 1);
            // Length-weighted in 64 bits; two lines of length 0 take the plain mean.
            const int64_t merged = (l0 + l1) != 0
                                       ? (int64_t(pos[r]) * l0 + int64_t(pos[r + 1]) * l1) / (l0 + l1)
                                       : (int64_t(pos[r]) + int64_t(pos[r + 1])) / 2;
            // Must run before remove, which overwrites the junctions of edge r + 1.
            merge(r);
            pos[r] = uint16_t(merged);
            for (int32_t i = r + 1; i < lines; ++i)
                pos[i] = pos[i + 1];
            // The merged edge keeps the line of edge r in edges, while its junctions take the line
            // pointers of edge r + 1.
            edges.erase(edges.begin() + r + 1);
            // lines refers to nCols or nRows, which remove reads as its loop bound, so the count
            // may drop only afterwards. r stays where it is, so the merged edge is compared with
            // its next neighbour too.
            remove(r);
            --lines;
        } else {
            ++r;
        }
    }
}

// The grid of one sub-table while it is built: edges each way, then grid and junction counts.
struct Grid {
    SubTable* t;
    std::vector<Edge> cols, rows;
    int32_t nCols = 0, nRows = 0;
    size_t jCols = 0; // junction columns at creation: the row stride of the junction block
    size_t gCols = 0; // grid columns at creation: the row stride of the grid block

    // Goes through the grid's pointers, which merging moves, so r and c are positions in the grid
    // as it stands now and not indexes into grid_cells.
    SubCell* owner(int32_t r, int32_t c) const { return t->grid[r][c]->owner; }
    Junction& J(int32_t r, int32_t c) const { return t->junctions[r][c]; }

    // Edge arrays, grid positions and junctions.
    int32_t allocate(int32_t nodeCount) {
        if (cols.size() > LS_MAX_EDGES || rows.size() > LS_MAX_EDGES) return LS_LIMIT;
        nCols = int32_t(cols.size()) - 1;
        nRows = int32_t(rows.size()) - 1;
        // Grid positions are numbered in 16 bits: 300 x 300 would be 90000 and does not fit. The
        // product is formed in 64 bits.
        if (int64_t(nCols) * nRows > 0xFFFF) return LS_LIMIT;
        t->edge_pos_x = newZero<uint16_t>(cols.size());
        t->edge_pos_y = newZero<uint16_t>(rows.size());
        if (!t->edge_pos_x || !t->edge_pos_y) return LS_NO_MEMORY;
        // The positions are copied here, so the edges must already be in their final order.
        for (size_t i = 0; i < cols.size(); ++i)
            t->edge_pos_x[i] = cols[i].pos;
        for (size_t i = 0; i < rows.size(); ++i)
            t->edge_pos_y[i] = rows[i].pos;
        const size_t positions = size_t(nCols) * size_t(nRows);
        t->grid_cells = newZero<GridCell>(positions);
        if (!t->grid_cells) return LS_NO_MEMORY;
        t->grid_no = uint16_t(positions);
        for (size_t i = 0; i < positions; ++i) {
            GridCell& g = t->grid_cells[i];
            g.grid_index = uint16_t(i);
            if (nodeCount > 0) {
                g.grid_marks_a = newZero<uint16_t>(size_t(nodeCount));
                g.grid_marks_b = newZero<uint16_t>(size_t(nodeCount));
                if (!g.grid_marks_a || !g.grid_marks_b) return LS_NO_MEMORY;
                g.grid_marks_no = uint16_t(nodeCount);
            }
        }
        gCols = size_t(nCols);
        t->grid = newZero<GridCell**>(size_t(nRows));
        if (!t->grid) return LS_NO_MEMORY;
        // All rows share one block and the row pointers point into it. finish relies on this when
        // it packs the rows closer together.
        t->grid[0] = newZero<GridCell*>(positions);
        if (!t->grid[0]) return LS_NO_MEMORY;
        for (int32_t r = 0; r < nRows; ++r) {
            t->grid[r] = t->grid[0] + size_t(r) * gCols;
            for (int32_t c = 0; c < nCols; ++c)
                t->grid[r][c] = &t->grid_cells[size_t(r) * gCols + size_t(c)];
        }
        // Junctions sit where edges cross, one more each way than the intervals: 3 columns and 2
        // rows have 4 x 3 = 12 junctions.
        jCols = size_t(nCols) + 1;
        const size_t jRows = size_t(nRows) + 1;
        t->junctions = newZero<Junction*>(jRows);
        if (!t->junctions) return LS_NO_MEMORY;
        t->junctions[0] = newZero<Junction>(jRows * jCols);
        if (!t->junctions[0]) return LS_NO_MEMORY;
        for (size_t r = 0; r < jRows; ++r)
            t->junctions[r] = t->junctions[0] + r * jCols;
        return LS_OK;
    }

    // The edge made from line among edges [from, to) that pass the filter, or -1.
    template <typename Filter>
    static int32_t find(const std::vector<Edge>& edges, size_t from, size_t to, const tagRuledLineColor* line,
                        Filter ok) {
        // A cell without a line on one side gets -1 here, and place then leaves that cell off the
        // grid.
        if (!line) return -1;
        for (size_t i = from; i < to; ++i)
            if (edges[i].line == line && ok(edges[i])) return int32_t(i);
        return -1;
    }

    // A cell owns the positions between the edges of its bounding lines; a later cell overrides.
    template <typename Filter> void place(SubCell& s, Filter ok) {
        const tagCellColor* cell = s.cell;
        if (!cell) return;
        // The last edge cannot be a left or top side, nor the first a right or bottom side, so the
        // search ranges leave them out.
        const int32_t l = find(cols, 0, cols.size() - 1, cell->leftLine, ok);
        const int32_t r = find(cols, 1, cols.size(), cell->rightLine, ok);
        const int32_t tp = find(rows, 0, rows.size() - 1, cell->topLine, ok);
        const int32_t b = find(rows, 1, rows.size(), cell->bottomLine, ok);
        // A cell with a missing or reversed side owns no position, and finish leaves its flag at
        // 0.
        if (l < 0 || r < 0 || tp < 0 || b < 0 || tp >= b || l >= r) return;
        // Edge l is the left side of column l, so edges 1 and 3 cover columns 1 and 2.
        for (int32_t y = tp; y < b; ++y)
            for (int32_t x = l; x < r; ++x)
                t->grid[y][x]->owner = &s;
    }

    // Ruled segments leaving each meeting point: the outline, then every change of owner; then the
    // lines of each point and their extents.
    void junctionFlags() {
        // The flag bits name the directions in which a ruled segment leaves the point: 1 up, 2
        // down, 4 left, 8 right. A segment therefore sets one bit at each of its two ends. The
        // outline is marked only beside positions that have an owner.
        for (int32_t c = 0; c < nCols; ++c) {
            if (owner(0, c)) J(0, c).line_flags |= 8, J(0, c + 1).line_flags |= 4;
            if (owner(nRows - 1, c)) J(nRows, c).line_flags |= 8, J(nRows, c + 1).line_flags |= 4;
        }
        for (int32_t r = 0; r < nRows; ++r) {
            if (owner(r, 0)) J(r, 0).line_flags |= 2, J(r + 1, 0).line_flags |= 1;
            if (owner(r, nCols - 1)) J(r, nCols).line_flags |= 2, J(r + 1, nCols).line_flags |= 1;
        }
        // A position without an owner differs from an owned one, so the border of a hole in the
        // table is marked as well.
        for (int32_t r = 0; r < nRows; ++r)
            for (int32_t c = 1; c < nCols; ++c)
                if (owner(r, c - 1) != owner(r, c)) J(r, c).line_flags |= 2, J(r + 1, c).line_flags |= 1;
        for (int32_t r = 1; r < nRows; ++r)
            for (int32_t c = 0; c < nCols; ++c)
                if (owner(r - 1, c) != owner(r, c)) J(r, c).line_flags |= 8, J(r, c + 1).line_flags |= 4;
        for (int32_t r = 0; r <= nRows; ++r)
            for (int32_t c = 0; c <= nCols; ++c) {
                // A junction gets the whole extent of its column and row line, not just of the
                // segments meeting there. For a page frame edge the line is null and the extents
                // stay 0.
                Junction& j = J(r, c);
                tagRuledLineColor* v = cols[size_t(c)].line;
                tagRuledLineColor* h = rows[size_t(r)].line;
                j.v_line = v;
                j.h_line = h;
                if (v) j.v_max = std::max(v->y1, v->y2), j.v_min = std::min(v->y1, v->y2);
                if (h) j.h_max = std::max(h->x1, h->x2), j.h_min = std::min(h->x1, h->x2);
            }
    }

    static void widen(Junction& into, const Junction& from) {
        into.v_max = std::max(into.v_max, from.v_max);
        into.v_min = std::min(into.v_min, from.v_min);
        into.h_max = std::max(into.h_max, from.h_max);
        into.h_min = std::min(into.h_min, from.h_min);
    }

    // Merges row edges r, r + 1 for which close(r) holds, from row edge first to the last but
    // `last` edges.
    template <typename Close> void mergeRows(int32_t first, int32_t last, Close close) {
        // The junctions of a row edge carry the same horizontal extent, so column 0 is enough for
        // the length.
        mergeEdges(
            t->edge_pos_y, rows, nRows, first, last, close,
            [&](int32_t e) { return int64_t(J(e, 0).h_max) - J(e, 0).h_min; },
            [&](int32_t e) {
                for (int32_t c = 0; c <= nCols; ++c) {
                    Junction& lower = J(e + 1, c);
                    // Drops the upper point's down bit and the lower point's up bit, since the
                    // segment between the two edges disappears, and joins the rest. Upper 11 and
                    // lower 7 give 9 | 6 = 15.
                    lower.line_flags = uint16_t((J(e, c).line_flags & 13) | (lower.line_flags & 14));
                    // lower is a reference into the block, so it is completed in place, then
                    // copied to row e; remove later closes the row it came from.
                    widen(lower, J(e, c));
                    J(e, c) = lower;
                }
            },
            [&](int32_t e) {
                // Grid row e, the strip between the two edges, is dropped and the rows below move
                // up. Just the pointers move: grid_cells and grid_no keep their size. A cell that
                // owned nothing outside the strip ends up without a position.
                for (int32_t r = e; r + 1 < nRows; ++r)
                    for (int32_t c = 0; c < nCols; ++c)
                        t->grid[r][c] = t->grid[r + 1][c];
                // Junction rows run one further than grid rows, so r + 1 reaches the last one,
                // nRows.
                for (int32_t r = e + 1; r < nRows; ++r)
                    for (int32_t c = 0; c <= nCols; ++c)
                        J(r, c) = J(r + 1, c);
            });
    }

    // The counterpart of mergeRows for column edges, with vertical extents taken from junction row
    // 0.
    template <typename Close> void mergeColumns(int32_t first, int32_t last, Close close) {
        mergeEdges(
            t->edge_pos_x, cols, nCols, first, last, close,
            [&](int32_t e) { return int64_t(J(0, e).v_max) - J(0, e).v_min; },
            [&](int32_t e) {
                for (int32_t r = 0; r <= nRows; ++r) {
                    Junction& right = J(r, e + 1);
                    // Here the horizontal segment between the two points disappears: the left
                    // point loses its right bit, the right point its left bit. Left 12 and right
                    // 14 give 4 | 10 = 14.
                    right.line_flags = uint16_t((J(r, e).line_flags & 7) | (right.line_flags & 11));
                    widen(right, J(r, e));
                    J(r, e) = right;
                }
            },
            [&](int32_t e) {
                // Entries move left within their row while the row pointers stay, so a gap opens
                // at the end of each row until finish packs the block.
                for (int32_t r = 0; r < nRows; ++r)
                    for (int32_t c = e; c + 1 < nCols; ++c)
                        t->grid[r][c] = t->grid[r][c + 1];
                for (int32_t r = 0; r <= nRows; ++r)
                    for (int32_t c = e + 1; c < nCols; ++c)
                        J(r, c) = J(r, c + 1);
            });
    }

    // Closes the gaps merging left in the row blocks, then sets the owners' rectangles, the inner
    // boxes and the sub-table's range.
    void finish() {
        // Needed only after a column merge, since a row merge leaves unused rows just at the end
        // of the block. Going from 5 junctions per row to 4, row 2 moves from offset 10 to 8.
        // Source and target can overlap, hence memmove, and ascending order keeps rows not yet
        // moved intact.
        if (size_t(nCols) + 1 != jCols) {
            for (int32_t r = 0; r <= nRows; ++r)
                std::memmove(t->junctions[0] + size_t(r) * size_t(nCols + 1), t->junctions[r],
                             sizeof(Junction) * size_t(nCols + 1));
            // The row pointers are reset after all the moves, because the moves read from the old
            // ones.
            for (int32_t r = 0; r <= nRows; ++r)
                t->junctions[r] = t->junctions[0] + size_t(r) * size_t(nCols + 1);
        }
        if (nRows > 0 && size_t(nCols) != gCols) {
            GridCell** block = t->grid[0];
            for (int32_t r = 0; r < nRows; ++r)
                std::memmove(block + size_t(r) * size_t(nCols), t->grid[r],
                             sizeof(GridCell*) * size_t(nCols));
            for (int32_t r = 0; r < nRows; ++r)
                t->grid[r] = block + size_t(r) * size_t(nCols);
        }
        for (int32_t r = 0; r < nRows; ++r)
            for (int32_t c = 0; c < nCols; ++c) {
                SubCell* s = owner(r, c);
                if (!s) continue;
                // The first position found for a cell sets its ranges inverted, so the minimum and
                // maximum below take over its values. From here on, flag 1 means that the cell
                // owns at least one position.
                if (s->flag == 0) {
                    s->flag = 1;
                    s->x0 = s->y0 = 0xFFFF;
                    s->x1 = s->y1 = 0;
                    s->inner_x0 = s->inner_y0 = 0xFFFF;
                    s->inner_x1 = s->inner_y1 = 0;
                }
                // The ranges are half-open: a cell owning columns 1 and 2 of row 0 gets x0 1, x1
                // 3, y0 0, y1 1.
                s->x0 = std::min<uint16_t>(s->x0, uint16_t(c));
                s->y0 = std::min<uint16_t>(s->y0, uint16_t(r));
                s->x1 = std::max<uint16_t>(s->x1, uint16_t(c + 1));
                s->y1 = std::max<uint16_t>(s->y1, uint16_t(r + 1));
            }
        for (uint16_t k = 0; k < t->corner_no; ++k) {
            if (!t->corner_cells[k]) continue;
            for (uint16_t i = 0; i < t->corner_cell_no[k]; ++i) {
                SubCell& s = t->corner_cells[k][i];
                if (s.flag != 1) continue;
                for (int32_t r = s.y0; r < s.y1; ++r)
                    for (int32_t c = s.x0; c < s.x1; ++c) {
                        // The inner box spans the positions in the cell's rectangle that belong to
                        // another cell or to none, such as those a later cell took over in place.
                        // It stays inverted when the cell fills its rectangle.
                        if (owner(r, c) == &s) continue;
                        s.inner_x0 = std::min<uint16_t>(s.inner_x0, uint16_t(c));
                        s.inner_y0 = std::min<uint16_t>(s.inner_y0, uint16_t(r));
                        s.inner_x1 = std::max<uint16_t>(s.inner_x1, uint16_t(c + 1));
                        s.inner_y1 = std::max<uint16_t>(s.inner_y1, uint16_t(r + 1));
                    }
            }
        }
        // These counts are those after merging; the edge and grid arrays keep the size they were
        // allocated with.
        t->start_col = t->start_row = 0;
        t->end_col = uint16_t(nCols);
        t->end_row = uint16_t(nRows);
        t->edge_no_x = uint16_t(nCols + 1);
        t->edge_no_y = uint16_t(nRows + 1);
    }
};

// One gathered corner's cells as sub-cells, numbered on from *number.
int32_t makeSubCells(SubTable* t, size_t k, tagCellColor* const* cells, uint32_t count, int32_t nodeCount,
                     uint16_t* number) {
    // A corner without cells keeps a null array and a count of 0 and uses up no numbers.
    if (count == 0 || !cells) return LS_OK;
    t->corner_cells[k] = newZero<SubCell>(count);
    if (!t->corner_cells[k]) return LS_NO_MEMORY;
    // Fits in 16 bits because the callers check their cell totals against 0xFFFF first.
    t->corner_cell_no[k] = uint16_t(count);
    for (uint32_t i = 0; i < count; ++i) {
        SubCell& s = t->corner_cells[k][i];
        s.corner_index = uint16_t(k);
        s.cell_index = uint16_t(i);
        // A null entry in cells still gets a sub-cell and a number, so cell_index stays the index
        // in the corner's own array; place skips such a sub-cell.
        s.cell_no = (*number)++;
        s.cell = cells[i];
        if (nodeCount > 0) {
            s.node_marks_a = newZero<uint16_t>(size_t(nodeCount));
            s.node_marks_b = newZero<uint16_t>(size_t(nodeCount));
            if (!s.node_marks_a || !s.node_marks_b) return LS_NO_MEMORY;
            s.node_marks_no = uint16_t(nodeCount);
        }
    }
    return LS_OK;
}

// Bit 2 means the line is a left or right side of some cell, bit 1 a top or bottom side. A line
// used both ways gives 3 and an unused one 0, and build makes no edge from either. Within one cell
// the sides take precedence.
uint16_t lineClass(const tagRuledLineColor* line, tagCellColor* const* cells, uint32_t count) {
    uint16_t cls = 0;
    for (uint32_t ci = 0; ci < count && cells; ++ci) {
        const tagCellColor* cell = cells[ci];
        if (!cell) continue;
        if (line == cell->leftLine || line == cell->rightLine)
            cls |= 2;
        else if (line == cell->topLine || line == cell->bottomLine)
            cls |= 1;
    }
    return cls;
}

int32_t build(int32_t rowDistance, int32_t columnDistance, tagCornerColor* const* corners,
              int32_t cornerCount, SubTable* t, int32_t nodeCount, int16_t* noGrid) {
    if (!t || !noGrid) return LS_ABSENT;
    *noGrid = 0;
    if (nodeCount < 0 || nodeCount > 0xFFFF) return LS_LIMIT;
    tagCornerColor** gathered = nullptr;
    uint16_t gatheredCount = 0;
    // The test works because LS_OK is 0; another status is passed on unchanged.
    if (int32_t st = LS_CornerToMatrix3(corners, cornerCount, &gathered, &gatheredCount)) return st;
    // Copying the list allows it to be released at once, so the returns further down have nothing
    // extra to free.
    std::vector<tagCornerColor*> cs(gathered, gathered + gatheredCount);
    GR_FREE(gathered);

    // Edges in gathered-corner order, then line order; equal positions keep that order.
    Grid g{t, {}, {}};
    for (size_t k = 0; k < cs.size(); ++k) {
        const tagCornerColor* c = cs[k];
        for (uint32_t li = 0; li < c->lineCount && c->lines; ++li) {
            tagRuledLineColor* line = c->lines[li];
            if (!line) continue;
            const uint16_t cls = lineClass(line, c->cells, c->cellCount);
            // The edge lies at the middle of the line's two ends, so a slanted line from x 100 to
            // 107 counts as 103.
            if (cls == 2) g.cols.push_back(Edge{uint16_t((line->x1 + line->x2) / 2), line, uint16_t(k)});
            if (cls == 1) g.rows.push_back(Edge{uint16_t((line->y1 + line->y2) / 2), line, uint16_t(k)});
        }
    }
    // Without edges in both directions there is no grid. This is not an error: the status stays
    // LS_OK and the table has not been touched yet.
    if (g.cols.empty() || g.rows.empty()) {
        *noGrid = 1;
        return LS_OK;
    }
    const auto byPos = [](const Edge& a, const Edge& b) { return a.pos < b.pos; };
    // place takes the index order as left to right and top to bottom, and find returns the first
    // match, so sorting comes before both allocation and placing.
    std::stable_sort(g.cols.begin(), g.cols.end(), byPos);
    std::stable_sort(g.rows.begin(), g.rows.end(), byPos);

    int64_t totalCells = 0;
    for (const tagCornerColor* c : cs)
        totalCells += c->cellCount;
    // cell_no runs on over all corners in 16 bits. Checking the total here also covers the cell
    // count of each single corner.
    if (totalCells > 0xFFFF) return LS_LIMIT;
    if (int32_t st = g.allocate(nodeCount)) return st;
    t->corner_cells = newZero<SubCell*>(cs.size());
    t->corner_cell_no = newZero<uint16_t>(cs.size());
    if (!t->corner_cells || !t->corner_cell_no) return LS_NO_MEMORY;
    t->corner_no = uint16_t(cs.size());
    uint16_t number = 0;
    // The numbers continue from corner to corner: after a corner with 3 cells, the next one starts
    // at 3.
    for (size_t k = 0; k < cs.size(); ++k)
        if (int32_t st = makeSubCells(t, k, cs[k]->cells, cs[k]->cellCount, nodeCount, &number)) return st;
    t->normal = number;

    // Each cell only among the edges of its own corner.
    for (size_t k = 0; k < cs.size(); ++k)
        for (uint16_t i = 0; i < t->corner_cell_no[k]; ++i)
            g.place(t->corner_cells[k][i], [k](const Edge& e) { return e.corner == k; });
    g.junctionFlags();
    // Outer edges may merge too. The distance is strict: with 10, edges at 100 and 109 merge but
    // 100 and 110 do not.
    g.mergeRows(0, 0,
                [&](int32_t r) { return int32_t(t->edge_pos_y[r + 1]) - t->edge_pos_y[r] < rowDistance; });
    g.mergeColumns(
        0, 0, [&](int32_t c) { return int32_t(t->edge_pos_x[c + 1]) - t->edge_pos_x[c] < columnDistance; });
    g.finish();
    return LS_OK;
}

} // namespace

extern "C" {

// Adds to *count, so the caller sets the start value and may sum over several corners. The cast
// only serves gather's signature; nothing is modified.
int32_t LS_Count_CornerNumber(const tagCornerColor* corner, int32_t* count) {
    std::vector<tagCornerColor*> v;
    gather(const_cast<tagCornerColor*>(corner), v);
    *count += int32_t(v.size());
    return LS_OK;
}

// Writes on from *index and moves it past the last entry. The array needs room for the number
// LS_Count_CornerNumber gives for the same corner.
int32_t LS_Point_Corner(tagCornerColor** array, int32_t* index, tagCornerColor* corner) {
    std::vector<tagCornerColor*> v;
    gather(corner, v);
    for (tagCornerColor* c : v)
        array[(*index)++] = c;
    return LS_OK;
}

// Counts first, then fills an array of exactly that size. The caller owns the array and releases
// it with GR_FREE; the corners in it are borrowed. With no corners the result is LS_OK, a null
// array and a count of 0.
int32_t LS_CornerToMatrix3(tagCornerColor* const* corners, int32_t count, tagCornerColor*** out,
                           uint16_t* outCount) {
    *out = nullptr;
    *outCount = 0;
    int32_t total = 0;
    for (int32_t i = 0; i < count && corners; ++i)
        LS_Count_CornerNumber(corners[i], &total);
    if (total > 0xFFFF) return LS_LIMIT;
    if (total == 0) return LS_OK;
    *out = newZero<tagCornerColor*>(size_t(total));
    if (!*out) return LS_NO_MEMORY;
    int32_t index = 0;
    for (int32_t i = 0; i < count; ++i)
        LS_Point_Corner(*out, &index, corners[i]);
    *outCount = uint16_t(total);
    return LS_OK;
}

// The caller provides classes, with one row per corner and room in each row for that corner's
// lineCount entries. The values are those of lineClass.
int32_t LS_IsCornerColumnRowNumber2(tagCornerColor* const* corners, int32_t count, uint16_t** classes) {
    for (int32_t k = 0; k < count; ++k)
        for (uint32_t li = 0; li < corners[k]->lineCount; ++li)
            classes[k][li] = lineClass(corners[k]->lines[li], corners[k]->cells, corners[k]->cellCount);
    return LS_OK;
}

int32_t LS_Make_SubCell_OrderingLine(const VUMOOCR_LAYOUT_STRUCTURE* layout, int32_t* rowCount,
                                     int32_t* columnCount, tagRuledLineColor*** rowLines,
                                     tagRuledLineColor*** columnLines, uint16_t** rowPositions,
                                     uint16_t** columnPositions) {
    if (!layout || !layout->root) return LS_ABSENT;
    *rowLines = *columnLines = nullptr;
    *rowPositions = *columnPositions = nullptr;
    *rowCount = *columnCount = 0;
    // Each line takes the kind the last page cell using it gives it.
    std::vector<Edge> rows, cols;
    for (uint32_t li = 0; li < layout->lineCount && layout->lines; ++li) {
        tagRuledLineColor* line = layout->lines[li];
        if (!line) continue;
        int kind = 0;
        // Cell 0 is left out, as in LS_Make_SubCell2, which places cells from index 1 on. If one
        // cell uses the line in both ways, the second test wins.
        for (uint32_t ci = 1; ci < layout->cellCount && layout->cells; ++ci) {
            const tagCellColor* cell = layout->cells[ci];
            if (!cell) continue;
            if (line == cell->topLine || line == cell->bottomLine) kind = 1;
            if (line == cell->leftLine || line == cell->rightLine) kind = 2;
        }
        if (kind == 1) rows.push_back(Edge{uint16_t((line->y1 + line->y2) / 2), line, 0});
        if (kind == 2) cols.push_back(Edge{uint16_t((line->x1 + line->x2) / 2), line, 0});
    }
    // The two added edges are the page frame on either side.
    if (rows.size() + 2 > LS_MAX_EDGES || cols.size() + 2 > LS_MAX_EDGES) return LS_LIMIT;
    const auto byPos = [](const Edge& a, const Edge& b) { return a.pos < b.pos; };
    std::stable_sort(rows.begin(), rows.end(), byPos);
    std::stable_sort(cols.begin(), cols.end(), byPos);
    const VUMOOCR_AREA page = layout->root->area;
    // The frame edges go in after the sort, so they are first and last whatever their positions.
    // Their null line means that no cell can match them in find.
    rows.insert(rows.begin(), Edge{page.top, nullptr, 0});
    rows.push_back(Edge{page.bottom, nullptr, 0});
    cols.insert(cols.begin(), Edge{page.left, nullptr, 0});
    cols.push_back(Edge{page.right, nullptr, 0});
    *rowLines = newZero<tagRuledLineColor*>(rows.size());
    *columnLines = newZero<tagRuledLineColor*>(cols.size());
    *rowPositions = newZero<uint16_t>(rows.size());
    *columnPositions = newZero<uint16_t>(cols.size());
    if (!*rowLines || !*columnLines || !*rowPositions || !*columnPositions) {
        // On failure nothing is left for the caller to free, and both counts are still 0.
        GR_FREE(*rowLines), GR_FREE(*columnLines), GR_FREE(*rowPositions), GR_FREE(*columnPositions);
        *rowLines = *columnLines = nullptr;
        *rowPositions = *columnPositions = nullptr;
        return LS_NO_MEMORY;
    }
    for (size_t i = 0; i < rows.size(); ++i)
        (*rowLines)[i] = rows[i].line, (*rowPositions)[i] = rows[i].pos;
    for (size_t i = 0; i < cols.size(); ++i)
        (*columnLines)[i] = cols[i].line, (*columnPositions)[i] = cols[i].pos;
    *rowCount = int32_t(rows.size());
    *columnCount = int32_t(cols.size());
    return LS_OK;
}

int32_t LS_Make_SubCell2(const VUMOOCR_LAYOUT_STRUCTURE* layout, const MetaLogicalParams* meta, void*,
                         SubTable* t, int16_t* flag, int32_t nodeCount) {
    // The flag is set before the arguments are tested, so it is 1 on failure as well.
    if (flag) *flag = 1;
    if (!layout || !meta || !meta->area || !t) return LS_ABSENT;
    if (nodeCount < 0 || nodeCount > 0xFFFF || layout->cellCount > 0xFFFF) return LS_LIMIT;
    int32_t nr = 0, nc = 0;
    tagRuledLineColor **rl = nullptr, **cl = nullptr;
    uint16_t *rp = nullptr, *cp = nullptr;
    if (int32_t st = LS_Make_SubCell_OrderingLine(layout, &nr, &nc, &rl, &cl, &rp, &cp)) return st;
    Grid g{t, {}, {}};
    for (int32_t i = 0; i < nr; ++i)
        g.rows.push_back(Edge{rp[i], rl[i], 0});
    for (int32_t i = 0; i < nc; ++i)
        g.cols.push_back(Edge{cp[i], cl[i], 0});
    // The edges now hold the positions and line pointers, so the four arrays can go before the
    // next step that may fail.
    GR_FREE(rl), GR_FREE(cl), GR_FREE(rp), GR_FREE(cp);
    if (int32_t st = g.allocate(nodeCount)) return st;
    // The whole layout is treated as one corner, with all its cells in slot 0.
    t->corner_cells = newZero<SubCell*>(1);
    t->corner_cell_no = newZero<uint16_t>(1);
    if (!t->corner_cells || !t->corner_cell_no) return LS_NO_MEMORY;
    t->corner_no = 1;
    uint16_t number = 0;
    if (int32_t st = makeSubCells(t, 0, layout->cells, layout->cellCount, nodeCount, &number)) return st;
    t->normal = number;
    // Sub-cell 0 is created and numbered but not placed, so positions no other cell covers stay
    // without an owner.
    for (uint16_t i = 1; i < t->corner_cell_no[0]; ++i)
        g.place(t->corner_cells[0][i], [](const Edge&) { return true; });
    g.junctionFlags();

    // Here one distance serves rows and columns alike.
    const int32_t distance = meta->area->column_merge_distance;
    // Neighbouring edges of one line, then inner edges whose lines do not overlap along the edge and
    // that no junction line crosses with a segment along both.
    g.mergeRows(0, 0, [&](int32_t r) {
        return g.rows[size_t(r)].line && g.rows[size_t(r)].line == g.rows[size_t(r) + 1].line &&
               int32_t(t->edge_pos_y[r + 1]) - t->edge_pos_y[r] < distance;
    });
    g.mergeColumns(0, 0, [&](int32_t c) {
        return g.cols[size_t(c)].line && g.cols[size_t(c)].line == g.cols[size_t(c) + 1].line &&
               int32_t(t->edge_pos_x[c + 1]) - t->edge_pos_x[c] < distance;
    });
    // The limits of 1 keep the page frame edges out of this pass.
    g.mergeRows(1, 1, [&](int32_t r) {
        if (int32_t(t->edge_pos_y[r + 1]) - t->edge_pos_y[r] >= distance) return false;
        const Junction &a = g.J(r, 0), &b = g.J(r + 1, 0);
        // The extents must be strictly apart: 100-200 and 210-300 qualify, 100-200 and 200-300 do
        // not.
        if (!(a.h_max < b.h_min || b.h_max < a.h_min)) return false;
        // Mask 12 covers left and right. If both edges have a horizontal segment at the same
        // column, they are separate borders there and stay apart.
        for (int32_t c = 0; c <= g.nCols; ++c)
            if ((g.J(r, c).line_flags & 12) && (g.J(r + 1, c).line_flags & 12)) return false;
        return true;
    });
    // The same test turned round: vertical extents must be apart, and mask 3 covers up and down.
    g.mergeColumns(1, 1, [&](int32_t c) {
        if (int32_t(t->edge_pos_x[c + 1]) - t->edge_pos_x[c] >= distance) return false;
        const Junction &a = g.J(0, c), &b = g.J(0, c + 1);
        if (!(a.v_max < b.v_min || b.v_max < a.v_min)) return false;
        for (int32_t r = 0; r <= g.nRows; ++r)
            if ((g.J(r, c).line_flags & 3) && (g.J(r, c + 1).line_flags & 3)) return false;
        return true;
    });
    g.finish();
    return LS_OK;
}

int32_t LS_CornerToMatrix2(const MetaLogicalParams* meta, LogicalParams*, tagCornerColor* const* corners,
                           int32_t cornerCount, SubTable* table, int32_t nodeCount, int16_t* noGrid) {
    if (!meta || !meta->area) return LS_ABSENT;
    int32_t st = build(meta->area->row_merge_distance, meta->area->column_merge_distance, corners,
                       cornerCount, table, nodeCount, noGrid);
    // *noGrid is read only after success, since build also returns LS_ABSENT when that pointer is
    // null. On an error status the table is not released here.
    if (st == LS_OK && *noGrid) LS_Free_SubTable(table);
    return st;
}

int32_t LS_CornerToMatrix2_old(const OldMetaLogicalParams* meta, LogicalParams*,
                               tagCornerColor* const* corners, int32_t cornerCount, SubTable* table,
                               int32_t nodeCount, int16_t* noGrid) {
    if (!meta || !meta->area) return LS_ABSENT;
    // This parameter set has a single merge distance, which is used for rows and columns alike.
    const int32_t d = meta->area->edge_merge_distance;
    int32_t st = build(d, d, corners, cornerCount, table, nodeCount, noGrid);
    if (st == LS_OK && *noGrid) LS_Free_SubTable(table);
    return st;
}

} // extern "C"
