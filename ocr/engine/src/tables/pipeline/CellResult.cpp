// Selected outlines as cell records, collinear pieces of a cell side merged into one line, the lines
// that bound cells numbered, and table frames grown over cells.
#include "glyphread/Memory.h"
#include "tables/TableSettings.h"
#include "tables/pipeline/CellWork.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace glyphread::tables::cells {

// Turns the outlines still labelled 0 after selection into HR_CELL records, then tidies the ruled
// lines those records refer to and derives table frames from them. Cells name lines by index into
// the Lines arrays, so merging rewrites indices in cells, points and grid entries together.
// Numbering belongs after merging, because a line merged away is then no longer named by a cell
// point and gets -1. Both frame builders share addCornerCell and finishFrame. A cell owns its heap
// arrays; freeCell releases them and zeroes the record, so a second call finds null pointers.
void freeCell(HR_CELL* cell) {
    if (!cell) return;
    if (cell->outAreas) GR_FREE(cell->outAreas);
    if (cell->pointLines) GR_FREE(cell->pointLines);
    if (cell->points) GR_FREE(cell->points);
    std::memset(cell, 0, sizeof *cell);
}

namespace {

// Only the low 16 bits of the field count, read as a signed number, so 0x10005 gives 5. An index
// outside the array, including the -1 that stands for no line, gives 0 and therefore adds nothing
// to margins or frames.
int lineWidth(const HR_RULEDLINE* lines, int count, int index) {
    return index >= 0 && index < count ? int(int16_t(lines[index].width & 0xFFFF)) : 0;
}

// A line narrower than maxLineWidth pushes the cell side in by half its width, rounded, plus one,
// but never by less than cellMargin. With cellMargin 2, width 5 gives trunc(3.0) + 1 = 4, while
// width 1 gives trunc(1.0) + 1 = 2. Wider lines, zero widths and absent lines get the plain
// cellMargin.
int sideMargin(int index, int count, double width, const HR_CELL_PARAM& p) {
    if (index >= 0 && index < count && width > 0 && width < p.maxLineWidth)
        return std::max(p.cellMargin, int(std::trunc(width * 0.5 + 0.5)) + 1);
    return p.cellMargin;
}

} // namespace

int setCellResult(IsTable& t, CandTable& cands, Lines& lines, int32_t* cellCount, HR_CELL** cells,
                  const HR_CELL_PARAM& p) {
    for (int v = 0; v < t.columnCount; ++v)
        for (int h = 0; h < t.rowCount; ++h) {
            ExtCellCand& cand = cands.at(v, h);
            for (int k = 0; k < cand.count; ++k) {
                const ExtCellPath& path = cand.paths[k];
                // Label 0 marks an outline that met no conflict or was in the winning combination
                // of searchArea; losing outlines still carry their area's number and are passed
                // over here.
                if (path.areaLabel != 0 || path.pointCount == 0) continue;
                HR_CELL cell{};
                cell.leftLine = cell.topLine = cell.rightLine = cell.bottomLine = -1;
                cell.pointLines = static_cast<HR_CELL_POINT_LINE*>(
                    GR_CALLOC(size_t(path.pointCount), sizeof(HR_CELL_POINT_LINE)));
                cell.points =
                    static_cast<HR_CELL_POINT*>(GR_CALLOC(size_t(path.pointCount), sizeof(HR_CELL_POINT)));
                if (!cell.pointLines || !cell.points) {
                    freeCell(&cell);
                    return 1;
                }
                cell.pointCount = path.pointCount;
                bool known = true;
                int li = 0, ri = 0, ti = 0, bi = 0;
                for (int i = 0; i < path.pointCount && known; ++i) {
                    const IsIdx& q = path.points[i];
                    int x, y, vl, hl;
                    // A single corner without coordinates drops the whole outline, not just that
                    // point. The loop stops early, and the arrays allocated above are released
                    // before the next candidate is tried.
                    if (!getIsXy(t.at(q.column, q.row), q.code, &x, &y, &vl, &hl)) {
                        known = false;
                        break;
                    }
                    cell.pointLines[i] = HR_CELL_POINT_LINE{int16_t(vl), int16_t(hl), 0, 0};
                    cell.points[i] =
                        HR_CELL_POINT{uint16_t(q.column), uint16_t(q.row), uint16_t(x), uint16_t(y)};
                    const HR_CELL_POINT& L = cell.points[li];
                    const HR_CELL_POINT& R = cell.points[ri];
                    const HR_CELL_POINT& T = cell.points[ti];
                    const HR_CELL_POINT& B = cell.points[bi];
                    if (i == 0) continue;
                    // The outermost corner is found by grid column first; within the same column
                    // the smaller line index wins on the left and the larger on the right. Top and
                    // bottom do the same with rows and horizontal lines. The index found supplies
                    // both the line of that side and its coordinate.
                    if (q.column < L.column || (q.column == L.column && vl < cell.pointLines[li].vertLine))
                        li = i;
                    if (q.column > R.column || (q.column == R.column && vl > cell.pointLines[ri].vertLine))
                        ri = i;
                    if (q.row < T.row || (q.row == T.row && hl < cell.pointLines[ti].horzLine)) ti = i;
                    if (q.row > B.row || (q.row == B.row && hl > cell.pointLines[bi].horzLine)) bi = i;
                }
                if (!known) {
                    freeCell(&cell);
                    continue;
                }
                cell.leftLine = cell.pointLines[li].vertLine;
                cell.rightLine = cell.pointLines[ri].vertLine;
                cell.topLine = cell.pointLines[ti].horzLine;
                cell.bottomLine = cell.pointLines[bi].horzLine;
                cell.leftWidth = lineWidth(lines.vert, lines.vertCount, cell.leftLine);
                cell.rightWidth = lineWidth(lines.vert, lines.vertCount, cell.rightLine);
                cell.topWidth = lineWidth(lines.horz, lines.horzCount, cell.topLine);
                cell.bottomWidth = lineWidth(lines.horz, lines.horzCount, cell.bottomLine);
                cell.originColumn = v, cell.originRow = h, cell.originPath = k;
                const int lm = sideMargin(cell.leftLine, lines.vertCount, cell.leftWidth, p);
                const int rm = sideMargin(cell.rightLine, lines.vertCount, cell.rightWidth, p);
                const int tm = sideMargin(cell.topLine, lines.horzCount, cell.topWidth, p);
                const int bm = sideMargin(cell.bottomLine, lines.horzCount, cell.bottomWidth, p);
                const int left = cell.points[li].x, right = cell.points[ri].x;
                const int top = cell.points[ti].y, bottom = cell.points[bi].y;
                // The outline must hold both margins and the minimum size. With left 100, right
                // 130 and margins of 4, a minimum width of 10 passes since 30 >= 18, and the
                // stored cell spans 104 to 126. The check also keeps the subtractions below from
                // turning the rectangle inside out.
                if (right - left < lm + rm + iTbl_CeMinWidth || bottom - top < tm + bm + iTbl_CeMinHeight) {
                    freeCell(&cell);
                    continue;
                }
                cell.left = uint16_t(left + lm), cell.right = uint16_t(right - rm);
                cell.top = uint16_t(top + tm), cell.bottom = uint16_t(bottom - bm);
                // The result goes to a temporary because a failed reallocation leaves the old
                // block valid: the cells gathered so far stay with the caller, and only the
                // current one is freed.
                auto* grown =
                    static_cast<HR_CELL*>(GR_REALLOC(*cells, size_t(*cellCount + 1) * sizeof(HR_CELL)));
                if (!grown) {
                    freeCell(&cell);
                    return 1;
                }
                *cells = grown;
                // The struct copy hands the two point arrays to the array element, so the local
                // record must not be freed after this.
                grown[(*cellCount)++] = cell;
            }
        }
    return 0;
}

// Joins two line records when a cell side starts on one and ends on the other and no cell corner
// is a junction between them. The lower index survives and takes the union of both extents; its
// width and other fields stay as they were. The higher record stays in the array, so other indices
// do not shift.
void mergeRuledLineByCL(IsTable& t, int32_t cellCount, HR_CELL* cells, Lines& lines) {
    for (int ci = 0; ci < cellCount; ++ci) {
        HR_CELL& cell = cells[ci];
        for (int k = 0; k < cell.pointCount; ++k) {
            const int k2 = (k + 1) % cell.pointCount;
            const HR_CELL_POINT_LINE& pa = cell.pointLines[k];
            const HR_CELL_POINT_LINE& pb = cell.pointLines[k2];
            // Corners that share a line already have a common side. Only a pair differing in both
            // lines can be one side broken across two records; the larger of dx and dy then tells
            // its direction, with a tie counted as vertical.
            if (pa.vertLine == pb.vertLine || pa.horzLine == pb.horzLine) continue;
            const int dx = std::abs(int(int16_t(cell.points[k].x - cell.points[k2].x)));
            const int dy = std::abs(int(int16_t(cell.points[k].y - cell.points[k2].y)));
            const bool horizontal = dy < dx;
            const int a = horizontal ? pa.horzLine : pa.vertLine;
            const int b = horizontal ? pb.horzLine : pb.vertLine;
            HR_RULEDLINE* arr = horizontal ? lines.horz : lines.vert;
            const int count = horizontal ? lines.horzCount : lines.vertCount;
            if (a < 0 || b < 0 || a >= count || b >= count) continue;
            // Opposite links of a grid entry are two slots apart: 0 and 2 hold horizontal lines, 1
            // and 3 vertical ones. A corner with a on one slot and b on the other is where the two
            // lines meet, and that blocks the merge.
            const int d1 = horizontal ? 0 : 1, d2 = d1 + 2;
            bool joined = false;
            for (int cj = 0; cj < cellCount && !joined; ++cj)
                for (int q = 0; q < cells[cj].pointCount && !joined; ++q) {
                    const HR_CELL_POINT_LINE& pl = cells[cj].pointLines[q];
                    const int line = horizontal ? pl.horzLine : pl.vertLine;
                    if (line != a && line != b) continue;
                    const IsEntry& e = t.at(cells[cj].points[q].column, cells[cj].points[q].row);
                    if ((e.linkLine[d1] == a && e.linkLine[d2] == b) ||
                        (e.linkLine[d1] == b && e.linkLine[d2] == a))
                        joined = true;
                }
            if (joined || arr[a].kind != arr[b].kind) continue;
            const int m = std::min(a, b), n = std::max(a, b);
            HR_RULEDLINE& lm = arr[m];
            const HR_RULEDLINE& ln = arr[n];
            lm.x1 = std::min(lm.x1, ln.x1), lm.y1 = std::min(lm.y1, ln.y1);
            lm.x2 = std::max(lm.x2, ln.x2), lm.y2 = std::max(lm.y2, ln.y2);
            for (int cj = 0; cj < cellCount; ++cj) {
                HR_CELL& c = cells[cj];
                for (int q = 0; q < c.pointCount; ++q) {
                    // Every reference to n has to move to m at once: corner lines, grid links and
                    // the side indices of all cells. One left behind would make later comparisons
                    // in this loop treat the joined line as two. The references pa and pb see
                    // these writes too, which is why a and b were copied beforehand.
                    int16_t& line = horizontal ? c.pointLines[q].horzLine : c.pointLines[q].vertLine;
                    if (line == n) line = int16_t(m);
                    IsEntry& e = t.at(c.points[q].column, c.points[q].row);
                    if (e.linkLine[d1] == n) e.linkLine[d1] = m;
                    if (e.linkLine[d2] == n) e.linkLine[d2] = m;
                }
                if (horizontal) {
                    if (c.topLine == n) c.topLine = m;
                    if (c.bottomLine == n) c.bottomLine = m;
                } else {
                    if (c.leftLine == n) c.leftLine = m;
                    if (c.rightLine == n) c.rightLine = m;
                }
            }
        }
    }
}

void setRuledLineFlag(int32_t cellCount, const HR_CELL* cells, Lines& lines) {
    for (int i = 0; i < lines.horzCount; ++i)
        lines.horz[i].index = -1;
    for (int i = 0; i < lines.vertCount; ++i)
        lines.vert[i].index = -1;
    // Mark first (any value >= 0), then number in array order.
    for (int c = 0; c < cellCount; ++c)
        for (int k = 0; k < cells[c].pointCount; ++k) {
            const int v = cells[c].pointLines[k].vertLine, h = cells[c].pointLines[k].horzLine;
            if (v >= 0 && v < lines.vertCount) lines.vert[v].index = 0;
            if (h >= 0 && h < lines.horzCount) lines.horz[h].index = 0;
        }
    int n = 0;
    for (int i = 0; i < lines.horzCount; ++i)
        if (lines.horz[i].index == 0) lines.horz[i].index = n++;
    n = 0;
    for (int i = 0; i < lines.vertCount; ++i)
        if (lines.vert[i].index == 0) lines.vert[i].index = n++;
}

void addCornerCell(NKR_CORNER_SEL& f, const HR_CELL& e, const Lines& lines) {
    // A zero right edge means that the zeroed frame has taken no cell yet. It is read once, before
    // any side is written, so the first cell sets all four sides.
    const bool fresh = f.right == 0;
    auto rectOf = [](uint16_t* r, const HR_RULEDLINE* arr, int count, int index) {
        if (index >= 0 && index < count) {
            r[0] = arr[index].x1, r[1] = arr[index].y1, r[2] = arr[index].x2, r[3] = arr[index].y2;
        } else {
            r[0] = r[1] = r[2] = r[3] = 0;
        }
    };
    // The stored edge already lies outside the line, so later cells are compared with that edge. A
    // cell top of 100 under a line of width 4 stores 96; a later top of 98 changes nothing, while
    // 90 replaces edge, line and rectangle together.
    if (fresh || e.top < f.top) {
        f.top = uint16_t(e.top - lineWidth(lines.horz, lines.horzCount, e.topLine));
        f.topLine = e.topLine;
        rectOf(f.topRect, lines.horz, lines.horzCount, e.topLine);
    }
    if (fresh || e.bottom > f.bottom) {
        f.bottom = uint16_t(e.bottom + lineWidth(lines.horz, lines.horzCount, e.bottomLine));
        f.bottomLine = e.bottomLine;
        rectOf(f.bottomRect, lines.horz, lines.horzCount, e.bottomLine);
    }
    if (fresh || e.left < f.left) {
        f.left = uint16_t(e.left - lineWidth(lines.vert, lines.vertCount, e.leftLine));
        f.leftLine = e.leftLine;
        rectOf(f.leftRect, lines.vert, lines.vertCount, e.leftLine);
    }
    if (fresh || e.right > f.right) {
        f.right = uint16_t(e.right + lineWidth(lines.vert, lines.vertCount, e.rightLine));
        f.rightLine = e.rightLine;
        rectOf(f.rightRect, lines.vert, lines.vertCount, e.rightLine);
    }
}

namespace {
void finishFrame(NKR_CORNER_SEL& f, const Lines& lines, const HR_CELL_PARAM& p) {
    const int pad = p.cellMargin + 1;
    f.left = uint16_t(std::max(int(f.left) - pad, 0));
    f.top = uint16_t(std::max(int(f.top) - pad, 0));
    f.right = uint16_t(f.right + pad);
    f.bottom = uint16_t(f.bottom + pad);
    // The mean always divides by four, and an absent line counts as 0: widths 4, 4, 0 and 0 give
    // 2.0. The floor of 1.0 keeps a frame without ruled lines from having zero width.
    const float sum = float(lineWidth(lines.horz, lines.horzCount, f.topLine) +
                            lineWidth(lines.horz, lines.horzCount, f.bottomLine) +
                            lineWidth(lines.vert, lines.vertCount, f.leftLine) +
                            lineWidth(lines.vert, lines.vertCount, f.rightLine));
    f.lineWidth = std::max(1.0f, sum * 0.25f);
}
} // namespace

// Puts all cells into a single frame. The outputs are cleared first, so both an empty cell list,
// which returns 0, and a failed allocation, which returns 1, leave no frame. Previous frames are
// not released here.
int makeCornerResult(int32_t cellCount, const HR_CELL* cells, int32_t* frameCount, NKR_CORNER_SEL** frames,
                     const Lines& lines, const HR_CELL_PARAM& p) {
    *frameCount = 0;
    *frames = nullptr;
    if (cellCount <= 0) return 0;
    auto* f = static_cast<NKR_CORNER_SEL*>(GR_CALLOC(1, sizeof(NKR_CORNER_SEL)));
    if (!f) return 1;
    for (int i = 0; i < cellCount; ++i)
        addCornerCell(*f, cells[i], lines);
    finishFrame(*f, lines, p);
    *frames = f;
    *frameCount = 1;
    return 0;
}

int makeCornerResultFromGrid(const CELL_GRID_INFO* grid, int32_t* frameCount, NKR_CORNER_SEL** frames,
                             int32_t cellCount, const HR_CELL* cells, const Lines& lines,
                             const HR_CELL_PARAM& p) {
    const int n = grid->tableCount;
    NKR_CORNER_SEL* f = nullptr;
    if (n > 0) {
        f = static_cast<NKR_CORNER_SEL*>(GR_CALLOC(size_t(n), sizeof(NKR_CORNER_SEL)));
        if (!f) return 1;
        // cells and cellGrid are parallel arrays, so the shorter count bounds the loop. A cell
        // whose table index is out of range adds to no frame.
        for (int i = 0; i < cellCount && i < grid->cellCount; ++i) {
            const int ti = grid->cellGrid[i].tableIndex;
            if (ti >= 0 && ti < n) addCornerCell(f[ti], cells[i], lines);
        }
        for (int i = 0; i < n; ++i)
            finishFrame(f[i], lines, p);
    }
    // The old frames are released only once the new array exists, so a failed allocation leaves
    // the caller's frames and count untouched.
    FreeHrCorner(*frameCount, *frames);
    *frames = f;
    *frameCount = n;
    return 0;
}

} // namespace glyphread::tables::cells
