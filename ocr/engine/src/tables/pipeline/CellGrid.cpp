// The cell grid: rows and columns, the grid span of every line and the grid view of every cell;
// holes in the cell cover that ruled lines enclose become bridged cells.
#include "glyphread/Memory.h"
#include "tables/pipeline/CellWork.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace glyphread::tables::cells {

namespace {

// Builds the grid view of a table and then fills its holes. makeGridInfo copies the row and column
// positions, finds where each line starts and ends on the grid and gives each cell its corner
// points and boxes. bridgeCellGrid needs that result: it marks the boxes that cells cover, sets
// aside the empty ones open to the border, and traces the rest into new cells. Boxes are named by
// the grid lines at their left and top, so box (c, r) lies between columns c and c + 1. The cell
// array and its grid views are parallel and must grow together.
template <typename T> T* copyArray(const T* src, int n) {
    if (n <= 0) return nullptr;
    auto* p = static_cast<T*>(GR_MALLOC(size_t(n) * sizeof(T)));
    if (p) std::memcpy(p, src, size_t(n) * sizeof(T));
    return p;
}

// The grid view of one cell from its points; 1 on memory failure.
int fillGridIdx(CELL_GRID_IDX& g, const HR_CELL& cell, const CELL_GRID_INFO& grid, const CELL_GRID_POS* boxes,
                int boxCount) {
    // Cleared before anything can fail, so the caller can pass a half-filled view to freeGridIdx
    // after a return of 1.
    std::memset(&g, 0, sizeof g);
    g.parent = -1;
    g.leftLine = cell.leftLine, g.topLine = cell.topLine, g.rightLine = cell.rightLine,
    g.bottomLine = cell.bottomLine;
    // One point beyond the grid, or no points at all, leaves the view without grid points; its
    // count of 0 tells the caller so.
    bool onGrid = cell.pointCount > 0;
    int c0 = 0x7fffffff, r0 = 0x7fffffff, c1 = -1, r1 = -1;
    for (int k = 0; k < cell.pointCount; ++k) {
        const int c = cell.points[k].column, r = cell.points[k].row;
        if (c >= grid.columnCount || r >= grid.rowCount) onGrid = false;
        c0 = std::min(c0, c), c1 = std::max(c1, c), r0 = std::min(r0, r), r1 = std::max(r1, r);
    }
    if (onGrid) {
        g.gridPoints =
            static_cast<CELL_GRID_POS*>(GR_MALLOC(size_t(cell.pointCount) * sizeof(CELL_GRID_POS)));
        if (!g.gridPoints) return 1;
        for (int k = 0; k < cell.pointCount; ++k)
            g.gridPoints[k] = CELL_GRID_POS{cell.points[k].column, cell.points[k].row};
        g.pointCount = cell.pointCount;
        // Spans count boxes, not lines: points from column 2 to column 5 give a span of 3.
        g.minColumn = c0, g.minRow = r0, g.columnSpan = c1 - c0, g.rowSpan = r1 - r0;
    }
    // copyArray returns null for an empty array as well as for a failed allocation, so the count
    // is tested first and null then means failure.
    if (boxCount > 0) {
        g.boxes = copyArray(boxes, boxCount);
        if (!g.boxes) return 1;
        g.boxCount = boxCount;
    }
    return 0;
}

void freeGridIdx(CELL_GRID_IDX& g) {
    if (g.gridPoints) GR_FREE(g.gridPoints);
    if (g.boxes) GR_FREE(g.boxes);
    if (g.outAreas) GR_FREE(g.outAreas);
    std::memset(&g, 0, sizeof g);
}

} // namespace

// Fills the grid in the order later steps need: the row and column counts come first because
// fillGridIdx checks points against them. Returns 0, or 1 after releasing the whole grid when
// memory runs out. A null grid is accepted as nothing to do.
int makeGridInfo(const RlGroup* hg, int32_t hgn, const RlGroup* vg, int32_t vgn, const Lines& lines,
                 const RlOrder* horzOrder, const RlOrder* vertOrder, int32_t cellCount, const HR_CELL* cells,
                 const IsTable& t, CandTable& cands, CELL_GRID_INFO* grid) {
    if (!grid) return 0;
    auto fail = [&] {
        FreeGridInfo(grid);
        return 1;
    };
    grid->rowCount = hgn;
    grid->columnCount = vgn;
    // Asking for at least one element keeps a null result meaning failure, even for a grid without
    // rows or columns.
    grid->rowY = static_cast<int32_t*>(GR_MALLOC(size_t(std::max(hgn, 1)) * sizeof(int32_t)));
    grid->columnX = static_cast<int32_t*>(GR_MALLOC(size_t(std::max(vgn, 1)) * sizeof(int32_t)));
    if (!grid->rowY || !grid->columnX) return fail();
    for (int i = 0; i < hgn; ++i)
        grid->rowY[i] = hg[i].centre;
    for (int i = 0; i < vgn; ++i)
        grid->columnX[i] = vg[i].centre;
    grid->horzLineCount = lines.horzCount;
    grid->vertLineCount = lines.vertCount;
    grid->horzLineGrid =
        static_cast<CELL_GRID_LINE*>(GR_CALLOC(size_t(std::max(lines.horzCount, 1)), sizeof(CELL_GRID_LINE)));
    grid->vertLineGrid =
        static_cast<CELL_GRID_LINE*>(GR_CALLOC(size_t(std::max(lines.vertCount, 1)), sizeof(CELL_GRID_LINE)));
    if (!grid->horzLineGrid || !grid->vertLineGrid) return fail();
    for (int dir = 0; dir < 2; ++dir) {
        const bool horizontal = dir == 0;
        const RlOrder* order = horizontal ? horzOrder : vertOrder;
        const int n = horizontal ? lines.horzCount : lines.vertCount;
        CELL_GRID_LINE* out = horizontal ? grid->horzLineGrid : grid->vertLineGrid;
        for (int i = 0; i < n; ++i) {
            const RlOrder& o = order[i];
            // order is sorted, but the result is stored by the line's input index, so line numbers
            // kept in cells can look it up directly.
            CELL_GRID_LINE& g = out[o.inputIndex];
            g = CELL_GRID_LINE{-1, -1, 0, 0, 0, 0, 0};
            if (o.line->index < 0 || o.group < 0) continue;
            const int along = horizontal ? t.columnCount : t.rowCount;
            // Links 0 and 2 belong to horizontal lines and 1 and 3 to vertical ones. The start of
            // a line has only the forward link and its end only the backward one.
            const int fwd = horizontal ? 0 : 1, bwd = fwd + 2;
            int first = -1, last = -1;
            for (int k = 0; k < along; ++k) {
                const IsEntry& e = horizontal ? t.at(k, o.group) : t.at(o.group, k);
                // For a line from column 2 to column 5, intersections 2, 3 and 4 link forward to
                // it and 3, 4 and 5 link backward. The first forward match gives 2 and the last
                // backward match gives 5.
                if (first < 0 && e.linkLine[fwd] == o.inputIndex) first = k;
                if (e.linkLine[bwd] == o.inputIndex) last = k;
            }
            if (horizontal)
                g.row1 = g.row2 = o.group, g.column1 = first, g.column2 = last;
            else
                g.column1 = g.column2 = o.group, g.row1 = first, g.row2 = last;
            // A line missing either end keeps -1 there and is marked as not valid.
            g.valid = first >= 0 && last >= 0 ? 1 : 0;
        }
    }
    grid->cellGrid =
        static_cast<CELL_GRID_IDX*>(GR_CALLOC(size_t(std::max(cellCount, 1)), sizeof(CELL_GRID_IDX)));
    if (!grid->cellGrid) return fail();
    // The zeroed array is in place before the count is set, so views not yet filled hold null
    // pointers if a later one fails.
    grid->cellCount = cellCount;
    std::vector<CELL_GRID_POS> boxes;
    for (int i = 0; i < cellCount; ++i) {
        const HR_CELL& cell = cells[i];
        boxes.clear();
        const ExtCellCand& c = cands.at(cell.originColumn, cell.originRow);
        // A cell whose path number does not fit its candidate gets a view without boxes.
        if (cell.originPath >= 0 && cell.originPath < c.allocCount) {
            const ExtCellPath& path = c.paths[cell.originPath];
            for (int b = 0; b < path.boxCount; ++b)
                boxes.push_back({path.boxes[b].column, path.boxes[b].row});
        }
        if (fillGridIdx(grid->cellGrid[i], cell, *grid, boxes.data(), int(boxes.size()))) return fail();
    }
    return 0;
}

namespace {

// Label 0 is an empty box, -1 one that needs no more work, -2 one open to the outside, and a
// positive value the number of an enclosed region.
struct BrBox {
    int32_t label;
    int32_t edges; // 1 right, 2 bottom, 4 left, 8 top
};

// Boxes are stored column by column, which at() hides. label is the value the current fill writes,
// and useEdges decides whether ruled lines stop it.
struct BrGridInfo {
    BrBox* boxes;
    int columnCount, rowCount;
    int32_t label;
    int useEdges;
    BrBox& at(int c, int r) { return boxes[c * rowCount + r]; }
};

// Flood fill with the nesting limit of 5000 steps, on an explicit stack. 1 done, 0 too deep.
int labelBrGrid(BrGridInfo& info, int column, int row) {
    struct Frame {
        int c, r, next;
    };
    // The four steps are up, left, right and down, and edge[k] is the bit of the side that step k
    // crosses.
    static const int dc[4] = {0, -1, 1, 0}, dr[4] = {-1, 0, 0, 1};
    static const int edge[4] = {8, 4, 1, 2};
    std::vector<Frame> stack;
    auto enter = [&](int c, int r) {
        BrBox& b = info.at(c, r);
        // A start box that already has another label is left alone, and the fill ends at once as
        // done.
        if (b.label != 0 && b.label != info.label) return 1;
        if (int(stack.size()) > 4999) return 0;
        b.label = info.label;
        stack.push_back({c, r, 0});
        return 1;
    };
    if (!enter(column, row)) return 0;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == 4) {
            stack.pop_back();
            continue;
        }
        // The counter moves on before enter is called, because a push can move the stack's storage
        // and leave f dangling; f is not used after that.
        const int k = f.next++;
        const int nc = f.c + dc[k], nr = f.r + dr[k];
        if (nc < 0 || nr < 0 || nc >= info.columnCount || nr >= info.rowCount) continue;
        if (info.at(nc, nr).label != 0) continue;
        // Testing the box being left is enough, since a line between two inner boxes is marked on
        // both of them.
        if (info.useEdges && (info.at(f.c, f.r).edges & edge[k])) continue;
        if (!enter(nc, nr)) return 0;
    }
    return 1;
}

} // namespace

// Adds a cell for each empty region that covered boxes surround. Covered boxes are marked first,
// then the outside is filled without regard to lines, and what stays 0 is split along the ruled
// lines and traced. Returns 0, 1 when memory runs out, or 3 when a fill goes too deep. With 3
// nothing has been added; with 1 the cells added so far remain.
int bridgeCellGrid(int32_t* cellCount, HR_CELL** cells, CELL_GRID_INFO* grid, const IsTable& t,
                   const Lines& lines) {
    const int C = grid->columnCount, R = grid->rowCount;
    if (C <= 0 || R <= 0) return 0;
    std::vector<BrBox> boxes(size_t(C) * R, BrBox{0, 0});
    BrGridInfo info{boxes.data(), C, R, 0, 0};
    for (int i = 0; i < grid->cellCount; ++i) {
        const CELL_GRID_IDX& g = grid->cellGrid[i];
        for (int b = 0; b < g.boxCount; ++b)
            if (g.boxes[b].column < C && g.boxes[b].row < R)
                info.at(g.boxes[b].column, g.boxes[b].row).label = -1;
    }
    for (int i = 0; i < grid->horzLineCount; ++i) {
        const CELL_GRID_LINE& l = grid->horzLineGrid[i];
        if (!(l.column1 >= 0 && l.column1 < l.column2) || l.row1 < 0 || l.row1 >= R) continue;
        // A line spans the boxes from its first column up to, but not including, its last. On row
        // 3 from column 1 to 4 it gives boxes 1 to 3 a bottom edge in row 2 and a top edge in row
        // 3.
        for (int c = l.column1; c < l.column2 && c < C; ++c) {
            if (l.row1 > 0) info.at(c, l.row1 - 1).edges |= 2;
            if (l.row1 < R - 1) info.at(c, l.row1).edges |= 8;
        }
    }
    for (int i = 0; i < grid->vertLineCount; ++i) {
        const CELL_GRID_LINE& l = grid->vertLineGrid[i];
        if (!(l.row1 >= 0 && l.row1 < l.row2) || l.column1 < 0 || l.column1 >= C) continue;
        for (int r = l.row1; r < l.row2 && r < R; ++r) {
            if (l.column1 > 0) info.at(l.column1 - 1, r).edges |= 1;
            if (l.column1 < C - 1) info.at(l.column1, r).edges |= 4;
        }
    }
    // Empty boxes on the rim are the outside. Column C - 1 and row R - 1 lie past the last grid
    // lines, so nothing there can be a cell.
    for (int c = 0; c < C; ++c)
        for (int r = 0; r < R; ++r)
            if ((c == 0 || r == 0 || c == C - 1 || r == R - 1) && info.at(c, r).label == 0)
                info.at(c, r).label = -2;
    // Reads all four neighbours unchecked, so it may be called only for boxes off the rim.
    auto nearOutside = [&](int c, int r) {
        return info.at(c - 1, r).label == -2 || info.at(c + 1, r).label == -2 ||
               info.at(c, r - 1).label == -2 || info.at(c, r + 1).label == -2;
    };
    // Two sweeps in opposite order spread the outside mark over most open areas. The fill after
    // them finishes winding pockets, and has less to nest against its depth limit.
    for (int c = 1; c < C - 1; ++c)
        for (int r = 1; r < R - 1; ++r)
            if (info.at(c, r).label == 0 && nearOutside(c, r)) info.at(c, r).label = -2;
    for (int c = C - 2; c >= 1; --c)
        for (int r = R - 2; r >= 1; --r)
            if (info.at(c, r).label == 0 && nearOutside(c, r)) info.at(c, r).label = -2;
    info.label = -2;
    // Lines do not stop this fill, so an empty box that connects to the rim through other empty
    // boxes is outside even if lines enclose it.
    info.useEdges = 0;
    for (int c = 0; c < C; ++c)
        for (int r = 0; r < R; ++r)
            if (info.at(c, r).label == -2 && !labelBrGrid(info, c, r)) return 3;
    // From here on 0 means only a hole, and outside boxes are treated like covered ones.
    for (BrBox& b : boxes)
        if (b.label == -2) b.label = -1;
    // Now the lines count, so a hole that a ruled line crosses from side to side becomes two
    // regions.
    info.useEdges = 1;
    int regions = 0;
    for (int c = 0; c < C; ++c)
        for (int r = 0; r < R; ++r)
            if (info.at(c, r).label == 0) {
                info.label = ++regions;
                if (!labelBrGrid(info, c, r)) return 3;
            }
    for (int k = 1; k <= regions; ++k) {
        int c0 = C, r0 = R, c1 = -1, r1 = -1;
        for (int c = 0; c < C; ++c)
            for (int r = 0; r < R; ++r)
                if (info.at(c, r).label == k)
                    c0 = std::min(c0, c), c1 = std::max(c1, c), r0 = std::min(r0, r), r1 = std::max(r1, r);
        if (c1 < 0) continue;
        const int cs = c1 - c0 + 1, rs = r1 - r0 + 1;
        // Positions beyond the bounding box answer false, which lets the corner test below look
        // past the region's border.
        auto has = [&](int lc, int lr) {
            return lc >= 0 && lr >= 0 && lc < cs && lr < rs && info.at(c0 + lc, r0 + lr).label == k;
        };
        // Local intersections (cs + 1) x (rs + 1), [column][row].
        std::vector<int> code(size_t(cs + 1) * (rs + 1), 0), count(code.size(), 0);
        std::vector<uint8_t> visited(code.size(), 0);
        auto idx = [&](int lc, int lr) { return size_t(lc) * (rs + 1) + lr; };
        int corners = 0;
        for (int lc = 0; lc <= cs; ++lc)
            for (int lr = 0; lr <= rs; ++lr) {
                const int ul = has(lc - 1, lr - 1), ur = has(lc, lr - 1), dr = has(lc, lr),
                          dl = has(lc - 1, lr);
                // The four boxes around an intersection form a bit pattern: upper left 1, upper
                // right 2, lower right 4, lower left 8. One or three boxes make a corner, two side
                // by side a straight stretch, and two on a diagonal get code 0.
                const int n = ul + ur + dr + dl, pat = ul | ur << 1 | dr << 2 | dl << 3;
                count[idx(lc, lr)] = n;
                int cd = 0;
                switch (pat) {
                // Codes 1, 2, 4 and 8 are outer corners: top left, top right, bottom right and
                // bottom left.
                case 4:
                    cd = 1;
                    break;
                case 8:
                    cd = 2;
                    break;
                case 1:
                    cd = 4;
                    break;
                case 2:
                    cd = 8;
                    break;
                // Codes 16 to 128 are inner corners, where only the upper left, upper right, lower
                // right or lower left box is missing.
                case 14:
                    cd = 16;
                    break;
                case 13:
                    cd = 32;
                    break;
                case 11:
                    cd = 64;
                    break;
                case 7:
                    cd = 128;
                    break;
                // Codes 256 to 2048 are straight stretches with the region on the left, above, on
                // the right or below.
                case 9:
                    cd = 256;
                    break;
                case 3:
                    cd = 512;
                    break;
                case 6:
                    cd = 1024;
                    break;
                case 12:
                    cd = 2048;
                    break;
                default:
                    cd = 0;
                }
                code[idx(lc, lr)] = (n >= 1 && n <= 3) ? cd : 0;
                corners += n == 1 || n == 3;
            }
        if (corners == 0) continue;
        int sc = -1, sr = -1;
        // The search goes column by column from the top, so it meets the top left corner of the
        // leftmost column. That lies on the outer outline, not around an inner hole.
        for (int lc = 0; lc <= cs && sc < 0; ++lc)
            for (int lr = 0; lr <= rs; ++lr)
                if (count[idx(lc, lr)] == 1 || count[idx(lc, lr)] == 3) {
                    sc = lc, sr = lr;
                    break;
                }
        std::vector<IsIdx> pts;
        int pc = sc, pr = sr;
        bool abandoned = false;
        while (true) {
            // An outline cannot have more points than the region has corners, so this stops a
            // trace that would run in circles.
            if (int(pts.size()) + 1 > corners) {
                abandoned = true;
                break;
            }
            const int cd = code[idx(pc, pr)];
            pts.push_back({pc, pr, cd});
            visited[idx(pc, pr)] = 1;
            // The outline is walked clockwise, with the region on the right hand. A single box
            // gives codes 1, 2, 4, 8: right, down, left, and up to the start.
            int dcx = 0, dry = 0, pass = 0, want1 = 0, want2 = 0;
            // Going right along a top side, the walk passes code 2048 and must end at a top right
            // corner (2) or an inner corner that turns it upward (16). The other branches are the
            // same rule turned by a quarter.
            if (cd == 1 || cd == 32)
                dcx = 1, pass = 2048, want1 = 2, want2 = 16;
            else if (cd == 2 || cd == 64)
                dry = 1, pass = 256, want1 = 4, want2 = 32;
            else if (cd == 4 || cd == 128)
                dcx = -1, pass = 512, want1 = 8, want2 = 64;
            else if (cd == 8 || cd == 16)
                dry = -1, pass = 1024, want1 = 1, want2 = 128;
            else
                break;
            int nc = pc + dcx, nr = pr + dry;
            // Only corners become points, so grid lines that merely meet a straight side are
            // skipped.
            while (nc >= 0 && nr >= 0 && nc <= cs && nr <= rs && code[idx(nc, nr)] == pass)
                nc += dcx, nr += dry;
            if (nc < 0 || nr < 0 || nc > cs || nr > rs) break;
            if (nc == sc && nr == sr) break;
            const int nx = code[idx(nc, nr)];
            if (nx != want1 && nx != want2) break;
            pc = nc, pr = nr;
        }
        // A closed outline of right angles has at least four corners.
        if (abandoned || pts.size() < 4) continue;
        // Starts zeroed, so freeCell finds null for an array that could not be allocated.
        HR_CELL cell{};
        const int np = int(pts.size());
        cell.pointLines = static_cast<HR_CELL_POINT_LINE*>(GR_CALLOC(size_t(np), sizeof(HR_CELL_POINT_LINE)));
        cell.points = static_cast<HR_CELL_POINT*>(GR_CALLOC(size_t(np), sizeof(HR_CELL_POINT)));
        if (!cell.pointLines || !cell.points) {
            freeCell(&cell);
            return 1;
        }
        cell.pointCount = np;
        bool ok = true;
        int li = -1, ri = -1, ti = -1, bi = -1;
        // The line must exist in the array and not be marked as removed by a negative index.
        auto present = [](int index, const HR_RULEDLINE* arr, int n) {
            return index >= 0 && index < n && arr[index].index >= 0;
        };
        for (int i = 0; i < np && ok; ++i) {
            // Trace positions are local to the region, so its first column and row are added to
            // get back to the grid.
            const int gc = c0 + pts[size_t(i)].column, gr = r0 + pts[size_t(i)].row;
            int x, y, vl, hl;
            // The range is checked before the table is read. The corner code goes along because
            // position and lines are looked up for that kind of corner, and a corner without them
            // drops the whole cell.
            if (gc >= t.columnCount || gr >= t.rowCount ||
                !getIsXy(t.at(gc, gr), pts[size_t(i)].code, &x, &y, &vl, &hl)) {
                ok = false;
                break;
            }
            cell.pointLines[i] = HR_CELL_POINT_LINE{int16_t(vl), int16_t(hl), 0, 0};
            cell.points[i] = HR_CELL_POINT{uint16_t(gc), uint16_t(gr), uint16_t(x), uint16_t(y)};
            if (present(vl, lines.vert, lines.vertCount)) {
                // li, ri, ti and bi are numbers of points, not of lines. Only points on an
                // existing line compete, and the first point wins a tie.
                if (li < 0 || x < cell.points[li].x) li = i;
                if (ri < 0 || x > cell.points[ri].x) ri = i;
            }
            if (present(hl, lines.horz, lines.horzCount)) {
                if (ti < 0 || y < cell.points[ti].y) ti = i;
                if (bi < 0 || y > cell.points[bi].y) bi = i;
            }
        }
        // Without an existing line in each direction the cell has no sides to take positions and
        // widths from, so it is dropped.
        if (!ok || li < 0 || ri < 0 || ti < 0 || bi < 0) {
            freeCell(&cell);
            continue;
        }
        auto width = [](const HR_RULEDLINE* arr, int index) {
            return double(int16_t(arr[index].width & 0xFFFF));
        };
        cell.left = cell.points[li].x, cell.leftLine = cell.pointLines[li].vertLine;
        cell.right = cell.points[ri].x, cell.rightLine = cell.pointLines[ri].vertLine;
        cell.top = cell.points[ti].y, cell.topLine = cell.pointLines[ti].horzLine;
        cell.bottom = cell.points[bi].y, cell.bottomLine = cell.pointLines[bi].horzLine;
        cell.leftWidth = width(lines.vert, cell.leftLine),
        cell.rightWidth = width(lines.vert, cell.rightLine);
        cell.topWidth = width(lines.horz, cell.topLine),
        cell.bottomWidth = width(lines.horz, cell.bottomLine);
        // The origin is the corner of the bounding box, which in an L-shaped region need not be
        // one of its own boxes.
        cell.originColumn = c0, cell.originRow = r0, cell.originPath = 0;
        // Taken from the labels and not from the bounding box, so boxes of other cells inside an
        // L-shaped region's bounds are left out.
        std::vector<CELL_GRID_POS> regionBoxes;
        for (int c = c0; c <= c1; ++c)
            for (int r = r0; r <= r1; ++r)
                if (info.at(c, r).label == k) regionBoxes.push_back({c, r});
        CELL_GRID_IDX gi;
        if (fillGridIdx(gi, cell, *grid, regionBoxes.data(), int(regionBoxes.size()))) {
            freeGridIdx(gi);
            freeCell(&cell);
            return 1;
        }
        // No grid points means that a corner fell outside the grid; such a cell is not added.
        if (gi.pointCount == 0) {
            freeGridIdx(gi);
            freeCell(&cell);
            continue;
        }
        auto* grownCells =
            static_cast<HR_CELL*>(GR_REALLOC(*cells, size_t(*cellCount + 1) * sizeof(HR_CELL)));
        if (!grownCells) {
            freeGridIdx(gi);
            freeCell(&cell);
            return 1;
        }
        *cells = grownCells;
        // The grown cell array is already handed back at this point, so if this second growth
        // fails the caller still holds a valid array with its old count.
        auto* grownGrid = static_cast<CELL_GRID_IDX*>(
            GR_REALLOC(grid->cellGrid, size_t(grid->cellCount + 1) * sizeof(CELL_GRID_IDX)));
        if (!grownGrid) {
            freeGridIdx(gi);
            freeCell(&cell);
            return 1;
        }
        grid->cellGrid = grownGrid;
        // The copies take over the pointers inside cell and gi, so neither is freed here. Both
        // counts rise only after both arrays have grown, which keeps cell i and view i together.
        grownCells[(*cellCount)++] = cell;
        grownGrid[grid->cellCount++] = gi;
    }
    return 0;
}

} // namespace glyphread::tables::cells
