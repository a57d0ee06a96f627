// Nesting layers of the cells, table areas per layer, and per area its table blocks (rectangular
// groups of cells), the out-areas of overlapping cells and the final cell order.
#include "glyphread/Memory.h"
#include "tables/pipeline/CellWork.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace glyphread::tables::cells {

namespace {

// Peels the grid's cells into nesting layers, floods each layer into areas, and leaves an order
// that a last step applies. makeCellGridLayer first lists, for each grid box, the cells covering
// it; layers and parents come from those lists, then one AreaMask per area, which the out-area
// steps and makeBlocks read. Results go into the shared CELL_GRID_INFO and, as pixel rectangles,
// into the matching HR_CELL, so both arrays must use the same cell index. sortCellResult has to
// run afterwards, because it moves records by the sortSource values set here.
struct GridTbl {
    std::vector<int> cells;
    // Area number of the box within the layer being worked on; 0 means no area yet. It is cleared
    // again for each layer.
    int label = 0;
    int active = 0;
};

// One area as a bounding rectangle in grid coordinates plus a mask, since the area need not fill
// its rectangle. Boxes inside the rectangle but outside the area stay 0.
struct AreaMask {
    int column = 0, row = 0, columnCount = 0, rowCount = 0;
    std::vector<int> mask; // [column][row]
    int label = 0, layer = 0;
    bool has(int c, int r) const {
        // Takes grid coordinates and shifts them to the mask's own origin. The range tests come
        // before the mask read, so a box outside the rectangle gives false and never indexes the
        // vector.
        const int lc = c - column, lr = r - row;
        return lc >= 0 && lr >= 0 && lc < columnCount && lr < rowCount && mask[size_t(lc) * rowCount + lr];
    }
};

// True when two cells have a bounding line in common, in either role: the right line of one may be
// the left line of the other. Vertical and horizontal indexes are compared separately, as they
// number different lists.
bool shareLine(const CELL_GRID_IDX& a, const CELL_GRID_IDX& b) {
    // A negative index means no line, so two cells that both lack a line do not count as sharing
    // one.
    auto eq = [](int x, int y) { return x >= 0 && x == y; };
    return eq(a.leftLine, b.leftLine) || eq(a.leftLine, b.rightLine) || eq(a.rightLine, b.leftLine) ||
           eq(a.rightLine, b.rightLine) || eq(a.topLine, b.topLine) || eq(a.topLine, b.bottomLine) ||
           eq(a.bottomLine, b.topLine) || eq(a.bottomLine, b.bottomLine);
}

// Carries a layer change down the tree: each child gets its parent's layer plus one, and so on
// below. The caller must set the layer of the given cell first, because the children are computed
// from it.
void changeChildLayer(CELL_GRID_INFO* grid, int cell, int depth = 0) {
    // Bounds the recursion should the parent links ever form a loop; a proper chain cannot be
    // deeper than the number of cells.
    if (depth > grid->cellCount) return;
    for (int i = 0; i < grid->cellCount; ++i) {
        CELL_GRID_IDX& c = grid->cellGrid[i];
        if (i == cell || c.parent != cell) continue;
        c.layer = grid->cellGrid[cell].layer + 1;
        if (c.hasChild) changeChildLayer(grid, i, depth + 1);
    }
}

// Adds box (c, r) to the cell's runs; 1 when the list cannot grow.
int addGrOutArea(CELL_GRID_IDX& g, int c, int r) {
    // Tries to stretch a one-row run before adding a new one. With a run at column 3 spanning 2,
    // column 4 is already inside, column 5 makes the span 3, and column 2 moves the start to 2
    // with span 3. If the new box closes a gap between two runs, just the first is stretched, and
    // joinRuns can merge the pair later.
    for (int i = 0; i < g.outAreaCount; ++i) {
        CELL_GRID_RUN& run = g.outAreas[i];
        if (run.row != r || run.rowSpan != 1) continue;
        if (run.column <= c && c < run.column + run.columnSpan) return 0;
        if (run.column + run.columnSpan == c) {
            ++run.columnSpan;
            return 0;
        }
        if (run.column == c + 1) {
            --run.column;
            ++run.columnSpan;
            return 0;
        }
    }
    auto* grown = static_cast<CELL_GRID_RUN*>(
        GR_REALLOC(g.outAreas, size_t(g.outAreaCount + 1) * sizeof(CELL_GRID_RUN)));
    // The old list is still owned by the cell and its count is unchanged, so the caller can give
    // up without losing it.
    if (!grown) return 1;
    g.outAreas = grown;
    grown[g.outAreaCount++] = CELL_GRID_RUN{c, r, 1, 1};
    return 0;
}

// Merges touching runs into larger rectangles, first side by side within the same rows, then one
// above the other with equal columns. Two rows of boxes at columns 2 to 4 thus become two 3 by 1
// runs, then one 3 by 2 run.
void joinRuns(CELL_GRID_IDX& g) {
    if (g.outAreaCount < 2) return;
    std::vector<CELL_GRID_RUN> runs(g.outAreas, g.outAreas + g.outAreaCount);
    for (int pass = 0; pass < 2; ++pass) {
        bool merged = true;
        while (merged) {
            merged = false;
            for (size_t i = 0; i < runs.size() && !merged; ++i)
                for (size_t j = 0; j < runs.size() && !merged; ++j) {
                    if (i == j) continue;
                    CELL_GRID_RUN& a = runs[i];
                    const CELL_GRID_RUN& b = runs[j];
                    if (pass == 0 && a.row == b.row && a.rowSpan == b.rowSpan &&
                        a.column + a.columnSpan == b.column) {
                        a.columnSpan += b.columnSpan;
                        merged = true;
                    } else if (pass == 1 && a.column == b.column && a.columnSpan == b.columnSpan &&
                               a.row + a.rowSpan == b.row) {
                        a.rowSpan += b.rowSpan;
                        merged = true;
                    }
                    // Erasing shifts the later entries, so both loops stop after a merge and the
                    // search starts again from the beginning.
                    if (merged) runs.erase(runs.begin() + std::ptrdiff_t(j));
                }
        }
    }
    // Merging can only shorten the list, so the result fits the buffer the cell already has.
    std::memcpy(g.outAreas, runs.data(), runs.size() * sizeof(CELL_GRID_RUN));
    g.outAreaCount = int32_t(runs.size());
}

// A group of boxes within one area, by its bounding rectangle. label equals the entry's index in
// the list and drops to 0 once another group has swallowed it. boxCount counts the boxes really
// held, so comparing it with columnSpan times rowSpan shows whether the group has gaps.
struct GridLabel {
    int column, row, columnSpan, rowSpan, label, boxCount;
};

// Cuts one area into blocks and appends them to the grid's tables; 1 on memory failure.
int makeBlocks(CELL_GRID_INFO* grid, const AreaMask& m, const std::vector<int>& areaCells) {
    const int C = m.columnCount, R = m.rowCount;
    std::vector<std::vector<int>> box(size_t(C) * R);
    auto at = [&](int c, int r) -> std::vector<int>& { return box[size_t(c) * R + r]; };
    for (int ci : areaCells) {
        const CELL_GRID_IDX& g = grid->cellGrid[ci];
        // Boxes are taken from the cell's whole bounding range, not from its boxes list, and a
        // span below 1 counts as 1. Parts outside the area's rectangle are skipped.
        for (int c = g.minColumn; c < g.minColumn + std::max(g.columnSpan, 1); ++c)
            for (int r = g.minRow; r < g.minRow + std::max(g.rowSpan, 1); ++r) {
                const int lc = c - m.column, lr = r - m.row;
                if (lc >= 0 && lr >= 0 && lc < C && lr < R) at(lc, lr).push_back(ci);
            }
    }
    auto share = [&](int c1, int r1, int c2, int r2) {
        for (int a : at(c1, r1))
            for (int b : at(c2, r2))
                if (a == b) return true;
        return false;
    };
    std::vector<int> lbl(size_t(C) * R, 0);
    auto L = [&](int c, int r) -> int& { return lbl[size_t(c) * R + r]; };
    // Entry 0 is a placeholder, so that label 0 can mean an empty box.
    std::vector<GridLabel> labels(1);
    std::vector<CELL_GRID_POS> work;
    static const int dc[4] = {1, 0, -1, 0}, dr[4] = {0, 1, 0, -1};
    for (int c = 0; c < C; ++c)
        for (int r = 0; r < R; ++r) {
            if (at(c, r).empty() || L(c, r)) continue;
            const int k = int(labels.size());
            GridLabel gl{c, r, 1, 1, k, 0};
            int c1 = c, r1 = r;
            work.assign(1, {c, r});
            L(c, r) = k;
            for (size_t i = 0; i < work.size(); ++i) {
                const int wc = work[i].column, wr = work[i].row;
                gl.column = std::min(gl.column, wc), gl.row = std::min(gl.row, wr);
                c1 = std::max(c1, wc), r1 = std::max(r1, wr);
                ++gl.boxCount;
                for (int d = 0; d < 4; ++d) {
                    const int nc = wc + dc[d], nr = wr + dr[d];
                    if (nc < 0 || nr < 0 || nc >= C || nr >= R || at(nc, nr).empty() || L(nc, nr)) continue;
                    // Neighbouring boxes join a group only if some cell covers both. A row of
                    // single-box cells therefore gives one label per box, while a cell spanning
                    // three columns ties its three boxes together.
                    if (!share(wc, wr, nc, nr)) continue;
                    L(nc, nr) = k;
                    work.push_back({nc, nr});
                }
            }
            gl.columnSpan = c1 - gl.column + 1, gl.rowSpan = r1 - gl.row + 1;
            labels.push_back(gl);
        }
    // Merges group from into group into: the rectangle grows to hold both, the counts add up, and
    // the boxes are relabelled. The list itself keeps its size, so references into it stay valid
    // and no box keeps a swallowed label.
    auto connect = [&](int into, int from) {
        GridLabel& a = labels[size_t(into)];
        GridLabel& b = labels[size_t(from)];
        const int c0 = std::min(a.column, b.column), r0 = std::min(a.row, b.row);
        const int c1 = std::max(a.column + a.columnSpan, b.column + b.columnSpan);
        const int r1 = std::max(a.row + a.rowSpan, b.row + b.rowSpan);
        a.column = c0, a.row = r0, a.columnSpan = c1 - c0, a.rowSpan = r1 - r0;
        a.boxCount += b.boxCount;
        b.label = 0;
        for (int& v : lbl)
            if (v == from) v = into;
    };
    // Labels that do not fill their bounding box swallow the labels inside it.
    for (bool again = true; again;) {
        again = false;
        for (size_t k = 1; k < labels.size() && !again; ++k) {
            const GridLabel& a = labels[k];
            // A full rectangle cannot contain another label. An L of three boxes in a 2 by 2
            // rectangle has 3 < 4 and takes in the label on the fourth box; if that box is empty,
            // the gap simply stays.
            if (!a.label || a.boxCount >= a.columnSpan * a.rowSpan) continue;
            for (int c = a.column; c < a.column + a.columnSpan && !again; ++c)
                for (int r = a.row; r < a.row + a.rowSpan && !again; ++r)
                    if (L(c, r) && L(c, r) != int(k)) {
                        // The merge may have enlarged the rectangle and opened new gaps, so the
                        // scan restarts from the first label. Each merge removes a label, which
                        // makes the loop end.
                        connect(int(k), L(c, r));
                        again = true;
                    }
        }
    }
    // Rectangles: rightward and downward passes until one of each merges nothing.
    int idle = 0;
    // Even passes go right, odd passes go down. Four single-box labels in a 2 by 2 square become
    // two rows in pass 0 and one block in pass 1; passes 2 and 3 merge nothing and end the loop.
    // Two idle passes are needed because a merge in one direction can make a merge in the other
    // possible.
    for (int pass = 0; idle < 2; ++pass) {
        const bool right = pass % 2 == 0;
        bool any = false;
        for (size_t k = 1; k < labels.size(); ++k) {
            while (labels[k].label) {
                const GridLabel& a = labels[k];
                const int nc = right ? a.column + a.columnSpan : a.column;
                const int nr = right ? a.row : a.row + a.rowSpan;
                if (nc >= C || nr >= R) break;
                const int o = L(nc, nr);
                if (!o || o == int(k)) break;
                const GridLabel& b = labels[size_t(o)];
                // The neighbour must start right at the edge and have the same extent across it,
                // so the union is again an exact rectangle.
                const bool fits = right
                                      ? (b.row == a.row && b.rowSpan == a.rowSpan && b.column == nc)
                                      : (b.column == a.column && b.columnSpan == a.columnSpan && b.row == nr);
                if (!fits) break;
                connect(int(k), o);
                any = true;
            }
        }
        idle = any ? 0 : idle + 1;
    }
    // Renumber, append the blocks, and name each cell's block.
    std::vector<int> renumber(labels.size(), 0);
    int n = 0;
    for (size_t k = 1; k < labels.size(); ++k)
        if (labels[k].label) renumber[k] = ++n;
    // Nothing to append; the cells keep their tableIndex of -1.
    if (n == 0) return 0;
    auto* grown = static_cast<CELL_GRID_RUN*>(
        GR_REALLOC(grid->tables, size_t(grid->tableCount + n) * sizeof(CELL_GRID_RUN)));
    if (!grown) return 1;
    grid->tables = grown;
    for (size_t k = 1; k < labels.size(); ++k)
        if (labels[k].label)
            grown[grid->tableCount + renumber[k] - 1] = CELL_GRID_RUN{
                m.column + labels[k].column, m.row + labels[k].row, labels[k].columnSpan, labels[k].rowSpan};
    for (int ci : areaCells) {
        CELL_GRID_IDX& g = grid->cellGrid[ci];
        int label = 0;
        // The first box that lies in a labelled part of the area decides the block.
        for (int b = 0; b < g.boxCount && !label; ++b) {
            const int lc = g.boxes[b].column - m.column, lr = g.boxes[b].row - m.row;
            if (lc >= 0 && lr >= 0 && lc < C && lr < R && L(lc, lr)) label = renumber[size_t(L(lc, lr))];
        }
        // Uses the table count from before this area. With 3 blocks already stored, the area's
        // block 1 is index 3, so the count may be raised only after this loop.
        if (label) g.tableIndex = grid->tableCount + label - 1;
    }
    grid->tableCount += n;
    return 0;
}

} // namespace

// Returns 0 on success, 1 when memory runs out, and HR_CELL_NO_AREA when the grid is empty or no
// cell covers a box in it. The steps build on each other: layers, parents, areas, out-areas,
// blocks, then pixels and lines.
int makeCellGridLayer(CELL_GRID_INFO* grid, int32_t cellCount, HR_CELL* cells) {
    const int C = grid->columnCount, R = grid->rowCount, N = grid->cellCount;
    if (C <= 0 || R <= 0) return HR_CELL_NO_AREA;
    std::vector<GridTbl> tbl(size_t(C) * R);
    auto at = [&](int c, int r) -> GridTbl& { return tbl[size_t(c) * R + r]; };
    CELL_GRID_IDX* g = grid->cellGrid;
    for (int i = 0; i < N; ++i)
        for (int b = 0; b < g[i].boxCount; ++b)
            if (g[i].boxes[b].column >= 0 && g[i].boxes[b].row >= 0 && g[i].boxes[b].column < C &&
                g[i].boxes[b].row < R)
                at(g[i].boxes[b].column, g[i].boxes[b].row).cells.push_back(i);
    for (int i = 0; i < N; ++i)
        g[i].layer = -1, g[i].parent = -1, g[i].areaIndex = -1;
    int T = 0;
    // Round t gives layer t to a cell that has a box where no other unassigned or layer t cell
    // competes. If an outer cell covers nine boxes and an inner one just the middle box, the outer
    // gets layer 0 through its free boxes, and the inner is alone in round 1 and gets layer 1. Two
    // cells that overlap only in part both get layer 0.
    for (int t = 0;; ++t) {
        int gave = 0;
        for (GridTbl& box : tbl) {
            bool taken = false;
            int candidates = 0, only = -1;
            for (int ci : box.cells) {
                if (g[ci].layer == t) taken = true;
                if (g[ci].layer == -1 || g[ci].layer == t) ++candidates, only = ci;
            }
            if (!taken && candidates == 1 && g[only].layer == -1) {
                g[only].layer = g[only].firstLayer = t;
                ++gave;
            }
        }
        if (gave == 0) {
            T = t;
            break;
        }
    }
    // Left over are cells that never had a box to themselves, such as two cells over exactly the
    // same boxes, and cells without boxes.
    for (int i = 0; i < N; ++i)
        if (g[i].layer == -1) g[i].layer = g[i].firstLayer = 0;
    // Links cells to a parent one layer up, deepest layer first. A cell over two different cells
    // of that layer cannot be nested in either, so it moves up a layer with its children and is
    // tested again in the next pass.
    for (int S = T - 1; S >= 1; --S)
        for (int i = 0; i < N; ++i) {
            if (g[i].layer != S || g[i].boxCount == 0) continue;
            int parent = -1;
            bool two = false;
            for (int b = 0; b < g[i].boxCount && !two; ++b) {
                const CELL_GRID_POS& p = g[i].boxes[b];
                if (p.column >= C || p.row >= R) continue;
                for (int ci : at(p.column, p.row).cells)
                    if (ci != i && g[ci].layer == S - 1) {
                        if (parent < 0)
                            parent = ci;
                        else if (parent != ci)
                            two = true;
                    }
            }
            if (two) {
                --g[i].layer;
                if (g[i].hasChild) changeChildLayer(grid, i);
            } else if (parent >= 0) {
                g[i].parent = parent;
                g[parent].hasChild = 1;
            }
        }
    // A nested layer without a parent has no meaning, so such a cell becomes an outermost one.
    for (int i = 0; i < N; ++i)
        if (g[i].layer > 0 && g[i].parent < 0) {
            g[i].layer = 0;
            if (g[i].hasChild) changeChildLayer(grid, i);
        }
    for (bool changed = true; changed;) {
        changed = false;
        for (int s = 0; s < N && !changed; ++s) {
            if (g[s].layer <= 0) continue;
            for (int u = 0; u < N && !changed; ++u) {
                if (u == s || g[u].layer >= g[s].layer || !shareLine(g[s], g[u])) continue;
                int top = s;
                // Climbs as many steps as u has layers, so that detaching the ancestor found there
                // brings s to u's layer. With s in layer 2 and u in layer 1, the parent of s drops
                // to 0 and s to 1; with u in layer 0, s itself is detached. Each detachment lowers
                // layers, so the outer loop ends.
                for (int step = 0; step < g[u].layer && g[top].parent >= 0; ++step)
                    top = g[top].parent;
                g[top].parent = -1;
                g[top].layer = 0;
                changeChildLayer(grid, top);
                changed = true;
            }
        }
    }
    int layers = 0;
    for (int i = 0; i < N; ++i)
        layers = std::max(layers, g[i].layer + 1);
    std::vector<AreaMask> areas;
    std::vector<CELL_GRID_POS> work;
    static const int dc[4] = {1, 0, -1, 0}, dr[4] = {0, 1, 0, -1};
    int counter = 0;
    for (int k = 0; k < layers; ++k) {
        for (GridTbl& box : tbl) {
            box.label = 0;
            box.active = 0;
            for (int ci : box.cells)
                if (g[ci].layer == k) box.active = 1;
        }
        // Labels run on across layers, so those above base belong to the present layer.
        const int base = counter;
        for (int c = 0; c < C; ++c)
            for (int r = 0; r < R; ++r) {
                if (!at(c, r).active || at(c, r).label) continue;
                const int lab = ++counter;
                at(c, r).label = lab;
                work.assign(1, {c, r});
                // Floods over boxes that touch by a side and are covered by this layer. Unlike in
                // makeBlocks, no common cell is needed.
                for (size_t i = 0; i < work.size(); ++i)
                    for (int d = 0; d < 4; ++d) {
                        const int nc = work[i].column + dc[d], nr = work[i].row + dr[d];
                        if (nc < 0 || nr < 0 || nc >= C || nr >= R) continue;
                        GridTbl& nb = at(nc, nr);
                        if (!nb.active || nb.label || nb.cells.empty()) continue;
                        nb.label = lab;
                        work.push_back({nc, nr});
                    }
            }
        auto firstLabel = [&](int i) {
            if (g[i].boxCount == 0) return 0;
            const CELL_GRID_POS& p = g[i].boxes[0];
            if (p.column >= C || p.row >= R) return 0;
            const int l = at(p.column, p.row).label;
            return l > base ? l : 0;
        };
        for (int a = 0; a < N; ++a) {
            if (g[a].layer != k) continue;
            for (int b = 0; b < N; ++b) {
                if (b == a || g[b].layer != k) continue;
                // Looked up anew for each pair, because an earlier merge may have relabelled these
                // boxes.
                const int la = firstLabel(a), lb = firstLabel(b);
                if (!la || !lb || la == lb || !shareLine(g[a], g[b])) continue;
                const int keep = std::min(la, lb), drop = std::max(la, lb);
                for (GridTbl& box : tbl)
                    if (box.label == drop) box.label = keep;
            }
        }
        // Closes the gaps left by merged labels. With base 3 and labels 4, 5 and 6, where 5 went
        // into 4, label 4 stays and 6 becomes 5, so the next layer starts from 6.
        std::vector<int> renumber(size_t(counter) + 1, 0);
        int next = base;
        for (int l = base + 1; l <= counter; ++l) {
            bool used = false;
            for (const GridTbl& box : tbl)
                if (box.label == l) {
                    used = true;
                    break;
                }
            if (used) renumber[size_t(l)] = ++next;
        }
        for (GridTbl& box : tbl)
            if (box.label > base) box.label = renumber[size_t(box.label)];
        counter = next;
        for (int l = base + 1; l <= counter; ++l) {
            AreaMask m;
            int c0 = C, r0 = R, c1 = -1, r1 = -1;
            for (int c = 0; c < C; ++c)
                for (int r = 0; r < R; ++r)
                    if (at(c, r).label == l)
                        c0 = std::min(c0, c), c1 = std::max(c1, c), r0 = std::min(r0, r),
                        r1 = std::max(r1, r);
            if (c1 < 0) continue;
            m.column = c0, m.row = r0, m.columnCount = c1 - c0 + 1, m.rowCount = r1 - r0 + 1;
            m.mask.assign(size_t(m.columnCount) * m.rowCount, 0);
            for (int c = c0; c <= c1; ++c)
                for (int r = r0; r <= r1; ++r)
                    if (at(c, r).label == l) m.mask[size_t(c - c0) * m.rowCount + (r - r0)] = 1;
            m.label = l, m.layer = k;
            areas.push_back(std::move(m));
        }
    }
    if (areas.empty()) return HR_CELL_NO_AREA;
    // Starts from the identity order. Later steps only swap these values between cells, so they
    // remain a permutation, which sortCellResult requires before it moves anything.
    for (int i = 0; i < N; ++i)
        g[i].sortSource = i, g[i].tableIndex = -1;
    auto covered = [&](int c, int r) -> const std::vector<int>& { return at(c, r).cells; };
    for (const AreaMask& m : areas) {
        std::vector<int> areaCells;
        for (int i = 0; i < N; ++i) {
            // inArea is valid for the current area alone, so it is cleared for every cell before
            // cells of other layers are skipped.
            g[i].inArea = 0;
            if (g[i].layer != m.layer) continue;
            for (int b = 0; b < g[i].boxCount; ++b)
                if (m.has(g[i].boxes[b].column, g[i].boxes[b].row)) {
                    g[i].inArea = 1;
                    g[i].areaIndex = m.label - 1;
                    areaCells.push_back(i);
                    break;
                }
        }
        // Cells whose point count is neither 4 nor 0 go first. Their whole bounding range is
        // searched, and a box there that another cell covers, in whatever layer, becomes an
        // out-area. Against cells of the same area they also take the smaller sortSource.
        for (int i : areaCells) {
            if (g[i].pointCount == 4 || g[i].pointCount == 0) continue;
            for (int c = g[i].minColumn; c < g[i].minColumn + g[i].columnSpan; ++c)
                for (int r = g[i].minRow; r < g[i].minRow + g[i].rowSpan; ++r) {
                    if (!m.has(c, r) || covered(c, r).empty()) continue;
                    bool other = false;
                    for (int x : covered(c, r))
                        if (x != i) {
                            other = true;
                            if (g[x].inArea && g[x].sortSource < g[i].sortSource)
                                std::swap(g[x].sortSource, g[i].sortSource);
                        }
                    if (other && addGrOutArea(g[i], c, r)) return 1;
                }
        }
        for (int i : areaCells) {
            if (g[i].pointCount != 4) continue;
            for (int b = 0; b < g[i].boxCount; ++b) {
                const int c = g[i].boxes[b].column, r = g[i].boxes[b].row;
                if (!m.has(c, r) || covered(c, r).size() < 2) continue;
                bool later = false;
                for (int x : covered(c, r)) {
                    if (x == i || !g[x].inArea) continue;
                    // Makes the order follow firstLayer, which still holds the peeling round after
                    // layer has been changed. If this cell has firstLayer 0 and sortSource 5, and
                    // x has 1 and 2, the values are swapped; x then comes later, and the shared
                    // box goes to this cell's out-areas.
                    if ((g[x].sortSource < g[i].sortSource && g[x].firstLayer > g[i].firstLayer) ||
                        (g[x].sortSource > g[i].sortSource && g[x].firstLayer < g[i].firstLayer))
                        std::swap(g[x].sortSource, g[i].sortSource);
                    if (g[x].sortSource > g[i].sortSource) later = true;
                }
                if (later && addGrOutArea(g[i], c, r)) return 1;
            }
        }
        for (int i : areaCells)
            joinRuns(g[i]);
        if (makeBlocks(grid, m, areaCells)) return 1;
    }
    // Out-areas as pixel rectangles clipped to the cell.
    for (int i = 0; i < N && i < cellCount; ++i) {
        CELL_GRID_IDX& gi = g[i];
        HR_CELL& cell = cells[i];
        // No runs beyond those the cell already counts, so there is nothing to convert.
        if (gi.outAreaCount <= cell.outAreaCount) continue;
        std::vector<CELL_GRID_RUN> keep(gi.outAreas, gi.outAreas + cell.outAreaCount);
        std::vector<HR_RECT16> rects(cell.outAreas, cell.outAreas + cell.outAreaCount);
        for (int k = cell.outAreaCount; k < gi.outAreaCount; ++k) {
            const CELL_GRID_RUN& run = gi.outAreas[k];
            // The end of the run is used as an index into columnX and rowY, so it must stay below
            // C and R. With C at 6, a run at column 4 spanning 2 is left out.
            if (run.column + run.columnSpan >= C || run.row + run.rowSpan >= R) continue;
            const int l = std::max(grid->columnX[run.column], int(cell.left));
            const int t = std::max(grid->rowY[run.row], int(cell.top));
            const int rr = std::min(grid->columnX[run.column + run.columnSpan], int(cell.right));
            const int bb = std::min(grid->rowY[run.row + run.rowSpan], int(cell.bottom));
            // Runs that are empty after clipping are dropped from both lists together, which keeps
            // run and rectangle at the same index.
            if (l < rr && t < bb) {
                keep.push_back(run);
                rects.push_back(HR_RECT16{uint16_t(l), uint16_t(t), uint16_t(rr), uint16_t(bb)});
            }
        }
        std::memcpy(gi.outAreas, keep.data(), keep.size() * sizeof(CELL_GRID_RUN));
        gi.outAreaCount = int32_t(keep.size());
        if (gi.outAreaCount == 0) {
            GR_FREE(gi.outAreas);
            gi.outAreas = nullptr;
        }
        // Asks for room for at least one rectangle, since a realloc to size zero may return null
        // and would look like a failure.
        auto* out = static_cast<HR_RECT16*>(
            GR_REALLOC(cell.outAreas, std::max<size_t>(rects.size(), 1) * sizeof(HR_RECT16)));
        if (!out) return 1;
        std::memcpy(out, rects.data(), rects.size() * sizeof(HR_RECT16));
        cell.outAreas = out;
        cell.outAreaCount = int16_t(rects.size());
    }
    // Layer and area of the lines, from the last cell that each bounds.
    auto mark = [&](CELL_GRID_LINE* arr, int n, int line, const CELL_GRID_IDX& c) {
        // Cells without a line on some side have a negative index and are skipped here.
        if (line >= 0 && line < n) arr[line].layer = c.layer, arr[line].areaIndex = c.areaIndex;
    };
    for (int i = 0; i < N; ++i) {
        mark(grid->vertLineGrid, grid->vertLineCount, g[i].leftLine, g[i]);
        mark(grid->vertLineGrid, grid->vertLineCount, g[i].rightLine, g[i]);
        mark(grid->horzLineGrid, grid->horzLineCount, g[i].topLine, g[i]);
        mark(grid->horzLineGrid, grid->horzLineCount, g[i].bottomLine, g[i]);
    }
    return 0;
}

// Puts the record named by sortSource into each position, moving HR_CELL and grid record together.
// Returns 1 if the copies cannot be allocated, with both arrays untouched.
int sortCellResult(CELL_GRID_INFO* grid, int32_t cellCount, HR_CELL* cells) {
    const int n = std::min(cellCount, grid->cellCount);
    if (n <= 1) return 0;
    auto* cc = static_cast<HR_CELL*>(GR_MALLOC(size_t(n) * sizeof(HR_CELL)));
    auto* gc = static_cast<CELL_GRID_IDX*>(GR_MALLOC(size_t(n) * sizeof(CELL_GRID_IDX)));
    if (!cc || !gc) {
        if (cc) GR_FREE(cc);
        if (gc) GR_FREE(gc);
        return 1;
    }
    std::memcpy(cc, cells, size_t(n) * sizeof(HR_CELL));
    std::memcpy(gc, grid->cellGrid, size_t(n) * sizeof(CELL_GRID_IDX));
    // Only a permutation moves records; anything else would share their arrays.
    std::vector<int> src(static_cast<size_t>(n)), seen(static_cast<size_t>(n), 0);
    bool permutation = true;
    for (int i = 0; i < n; ++i) {
        const int s = gc[i].sortSource;
        // A source outside the range falls back to the cell's own position. If that makes a record
        // appear twice, the check below finds it and the order is left as it is.
        src[size_t(i)] = (s >= 0 && s < n) ? s : i;
        if (seen[size_t(src[size_t(i)])]++) permutation = false;
    }
    if (permutation) {
        // The inverse of src. With src 2, 0, 1, old cell 2 now stands at 0, old 0 at 1 and old 1
        // at 2, so a parent link of 2 has to become 0.
        std::vector<int> newPos(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            newPos[size_t(src[size_t(i)])] = i;
        for (int i = 0; i < n; ++i) {
            cells[i] = cc[src[size_t(i)]];
            grid->cellGrid[i] = gc[src[size_t(i)]];
            // Marks the order as applied, so a second call would leave the cells in place.
            grid->cellGrid[i].sortSource = i;
        }
        // Parents name cells by position: follow the move.
        for (int i = 0; i < n; ++i)
            if (grid->cellGrid[i].parent >= 0 && grid->cellGrid[i].parent < n)
                grid->cellGrid[i].parent = newPos[size_t(grid->cellGrid[i].parent)];
    }
    GR_FREE(cc);
    GR_FREE(gc);
    return 0;
}

} // namespace glyphread::tables::cells
