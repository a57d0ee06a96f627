// Ruled-table analysis: runs into segments, segments into ruled lines, lines into grid lines,
// grid points linked along the lines, the grid closed and mended, cells found and compacted.
#include "qv/layout/Table.h"

#include "EngineLog.h"
#include "UnionFind.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Bounding box of one ruled line in bitmap pixels, both ends inclusive. The index has no meaning
// until gridLines sets it, and it must be set again whenever lines are added.
struct Line {
    int x1, y1, x2, y2;
    int index; // grid row line (horizontal) or grid column line (vertical)
    int kind;  // 1 found, 3 virtual
};

// A node of the grid mesh. The links are kept in pairs: if a->down is b then b->up is a, so change
// them through linkV, linkH and unlink or clear both ends together. They point into Grid::p, which
// therefore must not be resized once linking has begun.
struct Point {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Point *up = nullptr, *down = nullptr, *left = nullptr, *right = nullptr;
    int flag = 0;   // 1 intersection
    int corner = 0; // -1 before the cell search, 1 top-left corner of a cell
    // Up to two positions in the horizontal and the vertical line vectors, with -1 for a free
    // slot. They tell which ruled lines pass through the point.
    int h[2] = {-1, -1}, v[2] = {-1, -1};
    int row = 0, col = 0;
    // Left, top, right and bottom of the cell's inside, between its rules; findCells sets it for
    // top-left corners, together with the spans.
    int inner[4] = {};
    int colspan = 0, rowspan = 0;
    int links() const { return (up != nullptr) + (down != nullptr) + (left != nullptr) + (right != nullptr); }
};

using qv::layout::UnionFind;

// The leftmost pixel is the high bit of its byte: x = 10 reads byte 1 with mask 0x20. There is no
// range check, so the caller has to keep x and y within the bitmap.
bool black(const ABITMAP& b, int x, int y) {
    return b.data[size_t(y) * size_t(b.rowbytes) + size_t(x >> 3)] & (0x80 >> (x & 7));
}

struct Segment {
    int pos, a, b; // row (column) and the run's first and last column (row)
};

// Runs of at least `minLen` along rows (horizontal) or columns, within the area.
std::vector<Segment> segments(const ABITMAP& bmp, const ARECT2& a, bool horizontal, int minLen) {
    std::vector<Segment> out;
    const int p0 = horizontal ? a.y1 : a.x1, p1 = horizontal ? a.y2 : a.x2;
    const int q0 = horizontal ? a.x1 : a.y1, q1 = horizontal ? a.x2 : a.y2;
    for (int p = p0; p <= p1; ++p) {
        int start = -1;
        // One step past the end makes a run that touches the area's edge close like the others.
        // The test q <= q1 comes first, so that extra position is never read from the bitmap.
        for (int q = q0; q <= q1 + 1; ++q) {
            const bool on = q <= q1 && (horizontal ? black(bmp, q, p) : black(bmp, p, q));
            if (on && start < 0) start = q;
            if (!on && start >= 0) {
                // Here q is the first position after the run. With minLen 3, black pixels 4 to 6
                // close at q = 7, and 7 - 4 = 3 is just long enough; the run is stored as 4 to 6.
                if (q - start >= minLen) out.push_back({p, start, q - 1});
                start = -1;
            }
        }
    }
    return out;
}

// Segments joined into ruled lines: positions at most 1 apart, ranges within `bridge`.
std::vector<Line> joinSegments(const std::vector<Segment>& s, bool horizontal, int bridge) {
    UnionFind uf(s.size());
    size_t rowStart = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Drops segments more than one position back from the window. As pos never decreases,
        // rowStart only moves forward and stops at i at the latest.
        while (s[rowStart].pos < s[i].pos - 1)
            ++rowStart;
        for (size_t j = rowStart; j < i; ++j)
            if (s[j].b >= s[i].a - bridge && s[j].a <= s[i].b + bridge) uf.join(int(j), int(i));
    }
    int n = 0;
    const std::vector<int> g = uf.groups(&n);
    // The minima start very high and the maxima at -1, so the first segment of a group replaces
    // all four and later ones only widen the box.
    std::vector<Line> lines(size_t(n), Line{1 << 30, 1 << 30, -1, -1, 0, 1});
    for (size_t i = 0; i < s.size(); ++i) {
        Line& l = lines[size_t(g[i])];
        if (horizontal) {
            l.x1 = std::min(l.x1, s[i].a), l.x2 = std::max(l.x2, s[i].b);
            l.y1 = std::min(l.y1, s[i].pos), l.y2 = std::max(l.y2, s[i].pos);
        } else {
            l.y1 = std::min(l.y1, s[i].a), l.y2 = std::max(l.y2, s[i].b);
            l.x1 = std::min(l.x1, s[i].pos), l.x2 = std::max(l.x2, s[i].pos);
        }
    }
    return lines;
}

// Grid lines: lines sorted across their direction and grouped when within `same`; returns the count.
int gridLines(std::vector<Line>& lines, bool horizontal, int same) {
    std::stable_sort(lines.begin(), lines.end(), [horizontal](const Line& a, const Line& b) {
        return horizontal ? a.y1 < b.y1 : a.x1 < b.x1;
    });
    UnionFind uf(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t j = i + 1; j < lines.size(); ++j) {
            const Line &a = lines[i], &b = lines[j];
            const bool near = horizontal ? (b.y2 >= a.y1 - same && b.y1 <= a.y2 + same)
                                         : (b.x2 >= a.x1 - same && b.x1 <= a.x2 + same);
            // Nearness chains through the union: with same = 3, one-pixel lines at 10, 13 and 16
            // become one grid line, although 10 and 16 are not near each other.
            if (near) uf.join(int(i), int(j));
        }
    int n = 0;
    const std::vector<int> g = uf.groups(&n);
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i].index = g[i];
    return n;
}

// Virtual side lines where the horizontal lines start and end aligned and no vertical line stands.
int virtualSides(const std::vector<Line>& h, std::vector<Line>& v, int R, int C, int K) {
    int E = 1 << 30, H = -1, topMin = 1 << 30, bottomMin = 1 << 30, topMax = -1, bottomMax = -1;
    int topY = 1 << 30, bottomY = -1;
    for (const Line& l : h) {
        // E and H are the outermost start and end over all horizontal lines, while the top and
        // bottom values come only from the first and last grid row.
        E = std::min(E, l.x1), H = std::max(H, l.x2);
        if (l.index == 0)
            topMin = std::min(topMin, l.x1), topMax = std::max(topMax, l.x2), topY = std::min(topY, l.y1);
        if (l.index == R - 1)
            bottomMin = std::min(bottomMin, l.x1), bottomMax = std::max(bottomMax, l.x2),
            bottomY = std::max(bottomY, l.y2);
    }
    const int D = std::max(topMin, bottomMin), I = std::min(topMax, bottomMax);
    bool leftStands = false, rightStands = false;
    for (const Line& l : v) {
        if (l.index == 0 && l.x2 + K >= E && l.x1 - K <= D) leftStands = true;
        if (l.index == C - 1 && l.x2 + K >= I && l.x1 - K <= H) rightStands = true;
    }
    int added = 0;
    if (D - E < K && !leftStands) {
        v.push_back({E, topY, D, bottomY, 0, 3});
        added |= 1;
    }
    if (H - I < K && !rightStands) {
        v.push_back({I, topY, H, bottomY, 0, 3});
        added |= 2;
    }
    return added;
}

struct Grid {
    int R, C;
    std::vector<Point> p;
    // The points are stored row by row. A position outside the grid gives null, which the walks in
    // fillIn and mendBreaks use as their stop.
    Point* at(int r, int c) { return (r >= 0 && r < R && c >= 0 && c < C) ? &p[size_t(r * C + c)] : nullptr; }
};

void linkV(Point* a, Point* b) {
    a->down = b, b->up = a;
}
void linkH(Point* a, Point* b) {
    a->right = b, b->left = a;
}
// True if two points lie on a common ruled line. Free slots hold -1 and must not match each other,
// hence the test for a[i] >= 0.
bool shares(const int* a, const int* b) {
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (a[i] >= 0 && a[i] == b[j]) return true;
    return false;
}
// A repeated index is ignored, and once both slots are taken a further one is not recorded.
void addIndex(int* slots, int index) {
    if (slots[0] == index || slots[1] == index) return;
    if (slots[0] < 0)
        slots[0] = index;
    else if (slots[1] < 0)
        slots[1] = index;
}

// Marks the mesh points where a horizontal and a vertical line meet, then links each to its
// neighbours along the same ruled line. At this stage a link may jump over unmarked mesh points;
// fillIn turns it into single steps.
void gridPoints(Grid& g, const std::vector<Line>& h, const std::vector<Line>& v, const TABLE_C& c) {
    for (int r = 0; r < g.R; ++r)
        for (int k = 0; k < g.C; ++k)
            g.at(r, k)->row = r, g.at(r, k)->col = k;
    for (size_t i = 0; i < h.size(); ++i)
        for (size_t j = 0; j < v.size(); ++j) {
            const Line &a = h[i], &b = v[j];
            // The lines need not touch: gaps up to the NOBASU lengths still count as a crossing,
            // so rules that stop just short of each other are joined.
            if (!(b.x2 >= a.x1 - c.YOKO_KEISEN_NOBASU && a.x2 + c.YOKO_KEISEN_NOBASU >= b.x1 &&
                  b.y2 >= a.y1 - c.TATE_KEISEN_NOBASU && a.y2 + c.TATE_KEISEN_NOBASU >= b.y1))
                continue;
            Point* pt = g.at(a.index, b.index);
            if (!pt->flag) {
                pt->flag = 1;
                // The box takes its x range from the vertical line and its y range from the
                // horizontal one. Several line pieces can meet in the same grid point, and then
                // the box grows to hold them all.
                pt->x1 = b.x1, pt->x2 = b.x2, pt->y1 = a.y1, pt->y2 = a.y2;
            } else {
                pt->x1 = std::min(pt->x1, b.x1), pt->x2 = std::max(pt->x2, b.x2);
                pt->y1 = std::min(pt->y1, a.y1), pt->y2 = std::max(pt->y2, a.y2);
            }
            addIndex(pt->h, int(i));
            addIndex(pt->v, int(j));
        }
    for (int r = 0; r < g.R; ++r)
        for (int k = 0; k < g.C; ++k) {
            Point* pt = g.at(r, k);
            if (!pt->flag) continue;
            for (int u = r - 1; u >= 0; --u) {
                Point* q = g.at(u, k);
                // Sharing a grid column is not enough, since two separate pieces may stand above
                // each other with a gap between them. Only points with a common ruled line are
                // linked, and the nearest match ends the search.
                if (q->flag && !q->down && shares(q->v, pt->v)) {
                    linkV(q, pt);
                    break;
                }
            }
            for (int l = k - 1; l >= 0; --l) {
                Point* q = g.at(r, l);
                if (q->flag && !q->right && shares(q->h, pt->h)) {
                    linkH(q, pt);
                    break;
                }
            }
        }
}

// Gives unmarked points the average position of their grid row and column, as fillIn and
// outerFrame may put them on a line and later steps read their boxes. Marked points keep their
// measured box. Tops of 100 and 103 average to 101, as the division truncates.
void meshPositions(Grid& g, const std::vector<Line>& h, const std::vector<Line>& v) {
    std::vector<long> ry1(size_t(g.R)), ry2(size_t(g.R)), rn(size_t(g.R)), cx1(size_t(g.C)), cx2(size_t(g.C)),
        cn(size_t(g.C));
    for (const Line& l : h)
        ry1[size_t(l.index)] += l.y1, ry2[size_t(l.index)] += l.y2, ++rn[size_t(l.index)];
    for (const Line& l : v)
        cx1[size_t(l.index)] += l.x1, cx2[size_t(l.index)] += l.x2, ++cn[size_t(l.index)];
    for (Point& pt : g.p) {
        if (pt.flag) continue;
        const size_t r = size_t(pt.row), c = size_t(pt.col);
        if (rn[r]) pt.y1 = int(ry1[r] / rn[r]), pt.y2 = int(ry2[r] / rn[r]);
        if (cn[c]) pt.x1 = int(cx1[c] / cn[c]), pt.x2 = int(cx2[c] / cn[c]);
    }
}

// Replaces long links by chains of neighbouring points. If row 1 links straight to row 4 in a
// column, the result is 1-2-3-4, with rows 2 and 3 drawn into the line. The later walks count on
// links spanning one step.
void fillIn(Grid& g) {
    struct State {
        bool up, down, left, right;
    };
    // A snapshot of the links is needed because linking changes the points while the loops run;
    // without it, a point just filled in could be taken for the start or end of an original line.
    std::vector<State> was(g.p.size());
    for (size_t i = 0; i < g.p.size(); ++i)
        was[i] = {g.p[i].up != nullptr, g.p[i].down != nullptr, g.p[i].left != nullptr,
                  g.p[i].right != nullptr};
    auto idx = [&](const Point* p) { return size_t(p - g.p.data()); };
    for (int r = 0; r < g.R; ++r)
        for (int c = 0; c < g.C; ++c) {
            Point* start = g.at(r, c);
            if (was[idx(start)].down && !was[idx(start)].up) {
                for (Point* cur = start;;) {
                    Point* next = g.at(cur->row + 1, c);
                    if (!next) break;
                    linkV(cur, next);
                    // The original line ends at a point that had a link back but none onward.
                    // Points that had neither are the skipped ones, and the walk goes on through
                    // them.
                    if (was[idx(next)].up && !was[idx(next)].down) break;
                    cur = next;
                }
            }
            if (was[idx(start)].right && !was[idx(start)].left) {
                for (Point* cur = start;;) {
                    Point* next = g.at(r, cur->col + 1);
                    if (!next) break;
                    linkH(cur, next);
                    if (was[idx(next)].left && !was[idx(next)].right) break;
                    cur = next;
                }
            }
        }
}

// Closes the table's border, whether or not it was found as lines. Each border point then has at
// least two links, so whiskers cannot eat into the frame and the walks of mendBreaks end there at
// the latest.
void outerFrame(Grid& g) {
    for (int r = 0; r + 1 < g.R; ++r)
        linkV(g.at(r, 0), g.at(r + 1, 0)), linkV(g.at(r, g.C - 1), g.at(r + 1, g.C - 1));
    for (int c = 0; c + 1 < g.C; ++c)
        linkH(g.at(0, c), g.at(0, c + 1)), linkH(g.at(g.R - 1, c), g.at(g.R - 1, c + 1));
    for (int c = 0; c < g.C; ++c)
        g.at(0, c)->up = nullptr, g.at(g.R - 1, c)->down = nullptr;
    for (int r = 0; r < g.R; ++r)
        g.at(r, 0)->left = nullptr, g.at(r, g.C - 1)->right = nullptr;
    // Corners are marked because findCells starts cells only at marked points, and a corner may be
    // no found intersection.
    g.at(0, 0)->flag = g.at(0, g.C - 1)->flag = g.at(g.R - 1, 0)->flag = g.at(g.R - 1, g.C - 1)->flag = 1;
}

void unlink(Point* p) {
    if (p->up) p->up->down = nullptr, p->up = nullptr;
    if (p->down) p->down->up = nullptr, p->down = nullptr;
    if (p->left) p->left->right = nullptr, p->left = nullptr;
    if (p->right) p->right->left = nullptr, p->right = nullptr;
}

// Removes dangling line ends. Each removal may leave the neighbour with a single link, so the walk
// follows the line back until it reaches a point with more links; passes repeat until one removes
// nothing.
void whiskers(Grid& g) {
    for (bool removed = true; removed;) {
        removed = false;
        for (Point& start : g.p) {
            for (Point* p = &start; p && p->links() == 1;) {
                // The neighbour has to be taken before unlink clears the pointers.
                Point* next = p->up ? p->up : p->down ? p->down : p->left ? p->left : p->right;
                p->flag = 0;
                unlink(p);
                removed = true;
                p = next;
            }
        }
    }
}

// An inner point where a line only turns a corner cannot belong to a grid of rectangular cells.
// Both arms are carried on straight through it until they meet a crossing line.
void mendBreaks(Grid& g) {
    auto continueV = [&](Point* p, int step) {
        for (Point* cur = p;;) {
            Point* next = g.at(cur->row + step, cur->col);
            if (!next) return;
            if (step > 0)
                linkV(cur, next);
            else
                linkV(next, cur);
            // A point with links across the direction of travel ends the extension and is marked,
            // since it is now a junction where a cell may start. The frame always offers such a
            // point.
            if (next->left || next->right) {
                next->flag = 1;
                return;
            }
            cur = next;
        }
    };
    auto continueH = [&](Point* p, int step) {
        for (Point* cur = p;;) {
            Point* next = g.at(cur->row, cur->col + step);
            if (!next) return;
            if (step > 0)
                linkH(cur, next);
            else
                linkH(next, cur);
            if (next->up || next->down) {
                next->flag = 1;
                return;
            }
            cur = next;
        }
    };
    // Only links are added here, and a mended point ends up with four, so it is not picked again.
    // The limit is a further bound on the passes.
    for (int pass = 0, limit = 4 * g.R * g.C; pass < limit; ++pass) {
        bool any = false;
        for (int r = 1; r + 1 < g.R; ++r)
            for (int c = 1; c + 1 < g.C; ++c) {
                Point* p = g.at(r, c);
                if (p->links() != 2) continue;
                const bool u = p->up, d = p->down, l = p->left, rt = p->right;
                if (!((u || d) && (l || rt))) continue;
                // A point with links up and left is extended down and right. The directions were
                // read before the first call because that call changes the links.
                continueV(p, u ? 1 : -1);
                continueH(p, l ? 1 : -1);
                any = true;
            }
        if (!any) break;
    }
}

// Takes marked points in reading order as top-left corners and looks for the nearest closed
// rectangle to the right and below. Returns the number of cells; a point that closes none gets
// corner 0.
int findCells(Grid& g) {
    for (Point& p : g.p)
        p.corner = p.flag ? -1 : 0;
    int cells = 0;
    for (int r = 0; r + 1 < g.R; ++r)
        for (int c = 0; c + 1 < g.C; ++c) {
            Point* p = g.at(r, c);
            if (p->corner != -1) continue;
            Point* br = nullptr;
            // Tries bottom-right candidates column by column and downwards in each. A candidate
            // counts only if following links left to the starting column and then up leads back to
            // p, which proves the bottom and left edges unbroken.
            if (p->right && p->down)
                for (Point* a = p->right; a && !br; a = a->right)
                    for (Point* b = a->down; b && !br; b = b->down) {
                        Point* q = b;
                        while (q && q->col > p->col)
                            q = q->left;
                        if (!q || q->col != p->col) continue;
                        while (q && q->row > p->row)
                            q = q->up;
                        if (q == p) br = b;
                    }
            if (!br) {
                p->corner = 0;
                continue;
            }
            p->corner = 1;
            // Spans are counted in grid lines: a corner at (0, 0) with its opposite at (2, 1) has
            // a rowspan of 2 and a colspan of 1.
            p->colspan = br->col - p->col;
            p->rowspan = br->row - p->row;
            p->inner[0] = p->x2 + 1, p->inner[1] = p->y2 + 1, p->inner[2] = br->x1 - 1,
            p->inner[3] = br->y1 - 1;
            ++cells;
            // Links from the edges inwards are cleared; points inside lose all their links.
            for (int cc = p->col + 1; cc < br->col; ++cc) {
                Point* top = g.at(p->row, cc);
                Point* bottom = g.at(br->row, cc);
                if (top->down && top->down->row < br->row) top->down->up = nullptr, top->down = nullptr;
                if (bottom->up && bottom->up->row > p->row) bottom->up->down = nullptr, bottom->up = nullptr;
            }
            for (int rr = p->row + 1; rr < br->row; ++rr) {
                Point* left = g.at(rr, p->col);
                Point* right = g.at(rr, br->col);
                if (left->right && left->right->col < br->col)
                    left->right->left = nullptr, left->right = nullptr;
                if (right->left && right->left->col > p->col)
                    right->left->right = nullptr, right->left = nullptr;
            }
            for (int rr = p->row + 1; rr < br->row; ++rr)
                for (int cc = p->col + 1; cc < br->col; ++cc) {
                    Point* in = g.at(rr, cc);
                    unlink(in);
                    // Inner points come later in the scan, so resetting them here keeps them from
                    // starting a cell inside this one.
                    in->corner = 0;
                }
        }
    return cells;
}

// Writes one rectangle per row for debugging. A file that cannot be opened is skipped, so logging
// does not affect the analysis.
void writeRects(const TABLE_C& c, const char* name, const std::vector<APIECE>& rects) {
    const std::string path = qv::layout::engine::debugFilePath(std::string(c.LOGPATH) + "\\" + name);
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        for (const APIECE& r : rects)
            std::fprintf(f, "%5d%5d%5d%5d\n", r.x1, r.y1, r.x2, r.y2);
        std::fclose(f);
    }
}

std::vector<APIECE> boxesOf(const std::vector<Line>& lines) {
    std::vector<APIECE> out;
    for (const Line& l : lines)
        out.push_back({int16_t(l.x1), int16_t(l.y1), int16_t(l.x2), int16_t(l.y2)});
    return out;
}

// Runs the whole analysis. Returns 0 on success, -2 if no table is found and -1 if the result
// blocks cannot be allocated. The table is written only after all allocations have succeeded.
int32_t analyse(const ABITMAP& bmp, const ARECT2& area, ATABLE* table, const TABLE_C& c, int* added) {
    // 2, 3.
    std::vector<Line> h =
        joinSegments(segments(bmp, area, true, c.YOKO_SENBUN_LENGTH), true, c.YOKO_SENBUN_NOBASU);
    std::vector<Line> v =
        joinSegments(segments(bmp, area, false, c.TATE_SENBUN_LENGTH), false, c.TATE_SENBUN_NOBASU);
    if (h.size() < 2 || v.size() < 2) return -2;
    // 4, 5.
    const int R = gridLines(h, true, c.YOKO_ONAJI_SEN);
    int C = gridLines(v, false, c.TATE_ONAJI_SEN);
    if (R < 2 || C < 2) return -2;
    *added = virtualSides(h, v, R, C, c.KASOU_HABA);
    // The virtual sides were appended unsorted, so the columns are numbered afresh and their count
    // may change. This must come before the grid is sized.
    if (*added) C = gridLines(v, false, c.TATE_ONAJI_SEN);
    if (c.LOG == 1) writeRects(c, "keisen_y.rct", boxesOf(h)), writeRects(c, "keisen_t.rct", boxesOf(v));
    // 6 - 11.
    Grid g{R, C, std::vector<Point>(size_t(R) * size_t(C))};
    gridPoints(g, h, v, c);
    meshPositions(g, h, v);
    fillIn(g);
    outerFrame(g);
    whiskers(g);
    mendBreaks(g);
    // 12.
    if (findCells(g) == 0) return -2;
    // 13, 14: rows and columns in which some cell starts, renumbered.
    std::vector<int> rowUsed(size_t(R), 0), colUsed(size_t(C), 0);
    for (const Point& p : g.p)
        if (p.corner == 1) rowUsed[size_t(p.row)] = colUsed[size_t(p.col)] = 1;
    // Entry i counts the unused rows before row i. If only rows 0 and 2 of four are used, the
    // entries are 0, 0, 1, 1, 2, so row 2 is renumbered to 2 - 1 = 1.
    std::vector<int> rowBefore(size_t(R) + 1, 0), colBefore(size_t(C) + 1, 0);
    for (int r = 0; r < R; ++r)
        rowBefore[size_t(r) + 1] = rowBefore[size_t(r)] + (rowUsed[size_t(r)] ? 0 : 1);
    for (int k = 0; k < C; ++k)
        colBefore[size_t(k) + 1] = colBefore[size_t(k)] + (colUsed[size_t(k)] ? 0 : 1);
    std::vector<std::vector<ACELL>> rows;
    for (int r = 0; r + 1 < R; ++r) {
        std::vector<ACELL> cells;
        for (int k = 0; k + 1 < C; ++k) {
            const Point& p = *g.at(r, k);
            if (p.corner != 1) continue;
            // Unused rows strictly inside the span. In the same example a cell from row 0 to row 2
            // has 1 - 0 = 1 of them, and its rowspan falls from 2 to 1.
            const int rowSkip = rowBefore[size_t(r + p.rowspan)] - rowBefore[size_t(r) + 1];
            const int colSkip = colBefore[size_t(k + p.colspan)] - colBefore[size_t(k) + 1];
            cells.push_back({int16_t(p.colspan - colSkip), int16_t(p.rowspan - rowSkip),
                             int16_t(r - rowBefore[size_t(r)]), int16_t(k - colBefore[size_t(k)]),
                             int16_t(p.inner[0]), int16_t(p.inner[1]), int16_t(p.inner[2]),
                             int16_t(p.inner[3])});
        }
        if (!cells.empty()) rows.push_back(std::move(cells));
    }
    int ncols = 0;
    for (int k = 0; k + 1 < C; ++k)
        ncols += colUsed[size_t(k)];
    // 15.
    std::vector<APIECE> ypieces, tpieces;
    for (int r = 0; r < R; ++r)
        for (int k = 0; k < C; ++k) {
            const Point* p = g.at(r, k);
            // A point with a link to the right but none to the left begins a horizontal piece. Its
            // box is taken from its two end points; vertical pieces are collected the same way
            // below.
            if (p->right && !p->left) {
                const Point* q = p->right;
                while (q->right)
                    q = q->right;
                ypieces.push_back({int16_t(std::min(p->x1, q->x1)), int16_t(std::min(p->y1, q->y1)),
                                   int16_t(std::max(p->x2, q->x2)), int16_t(std::max(p->y2, q->y2))});
            }
            if (p->down && !p->up) {
                const Point* q = p->down;
                while (q->down)
                    q = q->down;
                tpieces.push_back({int16_t(std::min(p->x1, q->x1)), int16_t(std::min(p->y1, q->y1)),
                                   int16_t(std::max(p->x2, q->x2)), int16_t(std::max(p->y2, q->y2))});
            }
        }
    // The result: one block of cells, rows in order.
    size_t total = 0;
    for (const auto& r : rows)
        total += r.size();
    // At least one element is requested each time, so a null result means failure and not an empty
    // list.
    auto* cells = static_cast<ACELL*>(std::calloc(total ? total : 1, sizeof(ACELL)));
    auto* rowArray = static_cast<AROW*>(std::calloc(rows.size() ? rows.size() : 1, sizeof(AROW)));
    auto* yp = static_cast<APIECE*>(std::calloc(ypieces.size() ? ypieces.size() : 1, sizeof(APIECE)));
    auto* tp = static_cast<APIECE*>(std::calloc(tpieces.size() ? tpieces.size() : 1, sizeof(APIECE)));
    if (!cells || !rowArray || !yp || !tp) {
        std::free(cells), std::free(rowArray), std::free(yp), std::free(tp);
        return -1;
    }
    ACELL* at = cells;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Each row points into the shared cell block, and the first row points to its start.
        // table_free relies on this to release the block.
        rowArray[i] = {int16_t(rows[i].size()), at};
        std::copy(rows[i].begin(), rows[i].end(), at);
        at += rows[i].size();
    }
    std::copy(ypieces.begin(), ypieces.end(), yp);
    std::copy(tpieces.begin(), tpieces.end(), tp);
    table->rows = rowArray;
    table->nrows = int16_t(rows.size());
    table->ncols = int16_t(ncols);
    table->ypieces = yp;
    table->nypieces = int32_t(ypieces.size());
    table->tpieces = tp;
    table->ntpieces = int32_t(tpieces.size());
    if (c.LOG == 1) {
        std::vector<APIECE> inner;
        for (const auto& r : rows)
            for (const ACELL& cell : r)
                inner.push_back({cell.x1, cell.y1, cell.x2, cell.y2});
        writeRects(c, "cell.rct", inner);
        writeRects(c, "sen_y.rct", ypieces);
        writeRects(c, "sen_t.rct", tpieces);
        write_table_html(qv::layout::engine::debugFilePath(std::string(c.LOGPATH) + "html.htm").c_str(),
                         table);
    }
    return 0;
}

} // namespace

extern "C" {

// Frees the cells through the first row, as they are one allocation, so the row pointers must not
// be reordered. Zeroing the table makes a repeated call do nothing.
void table_free(ATABLE* t) {
    if (!t) return;
    if (t->rows) std::free(t->rows[0].cells);
    std::free(t->rows);
    std::free(t->ypieces);
    std::free(t->tpieces);
    std::memset(t, 0, sizeof *t);
}

// Checks the input, cuts the area to the bitmap, scales the parameters and turns exceptions from
// failed allocation into -1. The table is cleared without freeing, so an earlier result must be
// released first.
int32_t table_main(const ABITMAP* bitmap, const ARECT* area, int32_t dpi, ATABLE* table, TABLE_C* table_c) {
    if (!table) return -1;
    std::memset(table, 0, sizeof *table);
    if (!bitmap || !bitmap->data || !area || !table_c || bitmap->depth != 1) return -2;
    TABLE_C c = qv::layout::scaledTableParameters(*table_c, dpi);
    // Turns origin and size into inclusive corners. An area with x = -5 and w = 20 covers columns
    // 0 to 14 in a wide enough bitmap; one wholly outside comes out reversed and is refused.
    ARECT2 a{std::max(0, area->x), std::max(0, area->y), std::min(bitmap->width - 1, area->x + area->w - 1),
             std::min(bitmap->height - 1, area->y + area->h - 1)};
    if (a.x2 < a.x1 || a.y2 < a.y1) return -2;
    int added = 0;
    int32_t rc;
    try {
        rc = analyse(*bitmap, a, table, c, &added);
    } catch (const std::bad_alloc&) {
        rc = -1;
    }
    if (c.LOG == 1) {
        c.leftAdded = (added & 1) ? 1 : 0;
        c.rightAdded = (added & 2) ? 1 : 0;
    }
    // Only the log settings and the side flags go back to the caller; the scaled lengths stay in
    // the local copy.
    table_c->LOG = c.LOG;
    std::memcpy(table_c->LOGPATH, c.LOGPATH, sizeof c.LOGPATH);
    table_c->leftAdded = c.leftAdded;
    table_c->rightAdded = c.rightAdded;
    // Memory can also run out while the logs are written, when the table is already filled, so its
    // blocks are released here.
    if (rc == -1) table_free(table);
    return rc;
}

// Builds a full R by C table of 1 by 1 cells and leaves the source unchanged. A cell's box goes
// only to its top-left position: one at row 0, column 1 with colspan 2 fills (0, 1), while (0, 2)
// keeps a zero box.
int32_t table_convert2(ATABLE* full, const ATABLE* t) {
    std::memset(full, 0, sizeof *full);
    const int R = t->nrows, C = t->ncols;
    auto* cells = static_cast<ACELL*>(std::calloc(size_t(std::max(1, R * C)), sizeof(ACELL)));
    auto* rows = static_cast<AROW*>(std::calloc(size_t(std::max(1, R)), sizeof(AROW)));
    if (!cells || !rows) {
        std::free(cells), std::free(rows);
        return -1;
    }
    for (int r = 0; r < R; ++r) {
        rows[r] = {int16_t(C), cells + size_t(r) * size_t(C)};
        for (int k = 0; k < C; ++k)
            rows[r].cells[k] = {1, 1, int16_t(r), int16_t(k), 0, 0, 0, 0};
    }
    for (int r = 0; r < R; ++r)
        for (int i = 0; i < t->rows[r].count; ++i) {
            const ACELL& src = t->rows[r].cells[i];
            if (src.row < R && src.col < C) {
                ACELL& dst = rows[src.row].cells[src.col];
                dst.x1 = src.x1, dst.y1 = src.y1, dst.x2 = src.x2, dst.y2 = src.y2;
            }
        }
    full->rows = rows;
    full->nrows = int16_t(R);
    full->ncols = int16_t(C);
    return 0;
}

// The old table is freed only after the new one exists, so on -1 it is still intact. The converted
// table has no line pieces, because table_convert2 leaves them empty.
int32_t table_convert(ATABLE* t) {
    ATABLE full;
    if (table_convert2(&full, t) != 0) return -1;
    table_free(t);
    *t = full;
    return 0;
}

int32_t write_table_html(const char* path, const ATABLE* t) {
    FILE* f = std::fopen(path, "w");
    if (!f) return -2;
    auto one = [f](const ATABLE& x) {
        std::fprintf(f, "<table border>\n<caption>\n<font size=-2>サンプル</font>\n</caption>\n");
        for (int r = 0; r < x.nrows; ++r) {
            for (int i = 0; i < x.rows[r].count; ++i) {
                const ACELL& c = x.rows[r].cells[i];
                std::fprintf(f, "<th");
                if (c.colspan != 1) std::fprintf(f, " colspan=%d", c.colspan);
                if (c.rowspan != 1) std::fprintf(f, " rowspan=%d", c.rowspan);
                std::fprintf(f, ">%d %d</th>", c.row, c.col);
            }
            std::fprintf(f, "\n<tr>\n");
        }
        std::fprintf(f, "</table>\n");
    };
    // Writes the table with its spans first and then its fully divided form, for comparison. If
    // the conversion fails, the file holds just the first and the result is still 0.
    one(*t);
    ATABLE full;
    if (table_convert2(&full, t) == 0) {
        one(full);
        table_free(&full);
    }
    std::fclose(f);
    return 0;
}
}
