// The cell stage of the newer table pipeline: parameters, links and corner scores, outline search,
// selection, cell records, line merging, bridged cells, layers, blocks, memory paths, and cells of
// generated tables read back against their truth.
#include "CellMatch.h"
#include "memctl/AllocFailHook.h"
#include "tables/TableSettings.h"
#include "tables/pipeline/CellWork.h"
#include "tables/pipeline/ExtractKeisen.h"
#include "tables/pipeline/HrImageInfo.h"
#include "tables/pipeline/PipelineResult.h"
#include "tables/pipeline/TableMain2.h"
#include "tables/sel/TableDriver.h"

#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

using namespace glyphread::tables;
using namespace glyphread::tables::cells;
using cellmatch::CellRun;

namespace {

// The index -7 is a marker: lines that were processed carry 0 or more, or -1 when not reported, so
// a remaining -7 proves that nothing wrote to the line.
HR_RULEDLINE H(int x1, int x2, int y, int w = 1) {
    HR_RULEDLINE l{};
    l.x1 = uint16_t(x1), l.x2 = uint16_t(x2), l.y1 = l.y2 = uint16_t(y), l.width = w, l.index = -7;
    return l;
}
HR_RULEDLINE V(int x, int y1, int y2, int w = 1) {
    HR_RULEDLINE l{};
    l.x1 = l.x2 = uint16_t(x), l.y1 = uint16_t(y1), l.y2 = uint16_t(y2), l.width = w, l.index = -7;
    return l;
}

struct LineSet {
    std::vector<HR_RULEDLINE> h, v;
};

// Full lines over every x and y.
LineSet fullGrid(const std::vector<int>& xs, const std::vector<int>& ys, int w = 1) {
    LineSet s;
    // The first and last entries give the extent of the crossing lines, so both lists must be
    // non-empty and ascending.
    for (int y : ys)
        s.h.push_back(H(xs.front(), xs.back(), y, w));
    for (int x : xs)
        s.v.push_back(V(x, ys.front(), ys.back(), w));
    return s;
}

// The first stages run as the entry runs them, for looking at the intersection table and candidates.
struct Stages {
    // The order entries and `lines` point into these vectors, so neither may grow after the
    // constructor. The object also frees its groups and tables itself and must not be copied.
    std::vector<HR_RULEDLINE> h, v;
    std::vector<RlOrder> ho, vo;
    RlGroup* hg = nullptr;
    RlGroup* vg = nullptr;
    int32_t hgn = 0, vgn = 0;
    IsTable t;
    CandTable cands;
    HR_CELL_PARAM p{};
    Lines lines{};
    // Parameters come first because grouping needs them, then the sorted order, then the groups
    // made from it. EXPECT is used since ASSERT returns from the function, which a constructor
    // does not allow.
    explicit Stages(LineSet s, int dpi = 200) : h(std::move(s.h)), v(std::move(s.v)) {
        EcSetCellParam(uint16_t(dpi), &p);
        order(h, ho, true);
        order(v, vo, false);
        lines = Lines{int32_t(h.size()), h.data(), int32_t(v.size()), v.data()};
        EXPECT_EQ(makeRlGroup(ho.data(), int32_t(ho.size()), &hg, &hgn, p), 0);
        EXPECT_EQ(makeRlGroup(vo.data(), int32_t(vo.size()), &vg, &vgn, p), 0);
    }
    // Builds the sorted view of one direction. The third field keeps the position in the unsorted
    // vector, so results can be traced back to the caller's line.
    static void order(std::vector<HR_RULEDLINE>& l, std::vector<RlOrder>& o, bool horizontal) {
        for (size_t i = 0; i < l.size(); ++i)
            o.push_back(RlOrder{&l[i], horizontal ? 1 : 0, int32_t(i), 0, 0});
        // A stable sort keeps lines that compare equal in their input order, which keeps the
        // grouping repeatable.
        std::stable_sort(o.begin(), o.end(),
                         [](const RlOrder& a, const RlOrder& b) { return cmpRlOrder(a, b) < 0; });
        for (size_t i = 0; i < o.size(); ++i) {
            const HR_RULEDLINE& k = *o[i].line;
            // Centre and group are filled only after sorting, so the comparison cannot depend on
            // them. The centre rounds halves up: edges 100 and 101 give 101.
            o[i].centre = horizontal ? (k.y1 + k.y2 + 1) >> 1 : (k.x1 + k.x2 + 1) >> 1;
            o[i].group = int32_t(i);
        }
    }
    // Sizes the table by the group counts, horizontal groups as rows and vertical ones as columns,
    // and then enters the links of both directions. A failing ASSERT leaves only this method, not
    // the test that called it.
    void links() {
        ASSERT_EQ(initIsTable(&t, hgn, vgn), 0);
        presetIsRlArea(t, ho.data(), int32_t(ho.size()), vo.data(), int32_t(vo.size()), hg, vg, p);
        setIsInfoRl(t, ho.data(), int32_t(ho.size()), hg, vg, true, p);
        setIsInfoRl(t, vo.data(), int32_t(vo.size()), hg, vg, false, p);
    }
    // The order matters: checkIsInfoRl can add links over long overhangs, delSingleHline removes
    // chains that bound nothing, and setIsEdge derives the corner scores from the links that
    // remain. It therefore has to run last.
    void finishTable() {
        checkIsInfoRl(t, ho.data(), int32_t(ho.size()), hg, vg, true, p);
        checkIsInfoRl(t, vo.data(), int32_t(vo.size()), hg, vg, false, p);
        delSingleHline(t);
        setLocalCenter(t, vg, hg);
        setNextHline(t);
        setIsEdge(t);
    }
    void outlines() {
        // One candidate slot for each grid position, zeroed so that positions where no outline
        // starts have a count of 0.
        cands.cands = static_cast<ExtCellCand*>(GR_CALLOC(size_t(vgn) * hgn, sizeof(ExtCellCand)));
        cands.columnCount = vgn, cands.rowCount = hgn;
        ASSERT_EQ(searchOutlines(t, cands, lines, p), 0);
    }
    // Some tests stop after the constructor or after links(), so the tables may still be in their
    // initial state here.
    ~Stages() {
        if (hg) GR_FREE(hg);
        if (vg) GR_FREE(vg);
        freeIsTable(&t);
        freeCandTable(&cands);
    }
};

// Lists the corner codes in path order. A plain rectangle starting at its top left gives 2, 4, 8,
// 1: top right, bottom right, bottom left and back to the start.
std::vector<int> codes(const ExtCellPath& path) {
    std::vector<int> c;
    for (int i = 0; i < path.pointCount; ++i)
        c.push_back(path.points[i].code);
    return c;
}

// The tables of the layer, block and L-shape cases.
LineSet lShape() { // an L-shaped cell around a small cell at its top right
    // The two extra lines cut the quarter x 100 to 200, y 0 to 100 out of a 200 px square. The
    // other three quarters have no line between them and form the L.
    LineSet s = fullGrid({0, 200}, {0, 200});
    s.h.push_back(H(100, 200, 100));
    s.v.push_back(V(100, 0, 100));
    return s;
}

} // namespace

TEST(GlyphreadTableCells, ParametersFollowTheResolution) {
    struct Case {
        // Lengths grow with the resolution and round halves up: 5 at 200 dpi becomes 7.5 and so 8
        // at 300. The values at positions 5, 6 and 11 are the same for both.
        int dpi;
        int32_t want[12];
    } cases[] = {{200, {40, 5, 20, 5, 10, 5, 2, 12, 2, 20, 100, 8}},
                 {300, {60, 8, 30, 8, 15, 5, 2, 18, 3, 30, 150, 8}}};
    for (const Case& c : cases) {
        HR_CELL_PARAM p;
        EcSetCellParam(uint16_t(c.dpi), &p);
        int32_t got[12];
        // Reads the structure as twelve 32-bit integers, so the expected values follow its field
        // order. Moving a field means reordering the table above.
        std::memcpy(got, &p, sizeof got);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(got[i], c.want[i]) << c.dpi << " field " << i;
    }
    // Releasing an empty grid, a null grid or no cells has to be harmless, and the empty structure
    // must still be all zero afterwards.
    CELL_GRID_INFO zero{};
    FreeGridInfo(&zero);
    FreeGridInfo(nullptr);
    FreeHrCell(0, nullptr);
    CELL_GRID_INFO empty{};
    EXPECT_EQ(std::memcmp(&zero, &empty, sizeof zero), 0);
}

TEST(GlyphreadTableCells, TooFewLinesOrLinesThatMissLeaveEverythingUntouched) {
    // One horizontal line, one vertical line.
    for (int which = 0; which < 2; ++which) {
        LineSet s = fullGrid({0, 200}, {0, 200});
        (which ? s.v : s.h).pop_back();
        CellRun r;
        // A value no run would give. If it survives, the early return did not touch the caller's
        // grid.
        r.grid.rowCount = 77;
        r.run(s.h, s.v, 200);
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.cellCount, 0);
        EXPECT_EQ(r.cells, nullptr);
        EXPECT_EQ(r.frameCount, 0);
        EXPECT_EQ(r.grid.rowCount, 77);
        // Takes the marker back, so that the grid does not claim rows it lacks when r goes out of
        // scope.
        r.grid.rowCount = 0;
    }
    // A square of lines stopping 41 px (more than the span margin) short of each other.
    LineSet s;
    // The lines lie at 100 and 500 but run only from 141 to 459, which leaves 41 px at both ends
    // of each.
    s.h = {H(141, 459, 100), H(141, 459, 500)};
    s.v = {V(100, 141, 459), V(500, 141, 459)};
    CellRun r;
    r.grid.rowCount = 77;
    r.run(s.h, s.v, 200);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.cellCount, 0);
    EXPECT_EQ(r.grid.rowCount, 77);
    r.grid.rowCount = 0;
    // The return comes before any line index is written, so the markers are still there.
    for (const auto& l : s.h)
        EXPECT_EQ(l.index, -7);
}

TEST(GlyphreadTableCells, TwoByTwoGridGivesOneCellFrameAndGrid) {
    LineSet s = fullGrid({100, 300}, {50, 250});
    {
        // Stages works on its own copy, so s is still unmarked for the runs below.
        Stages st(s);
        st.links();
        st.finishTable();
        st.outlines();
        const ExtCellCand& c = st.cands.at(0, 0);
        ASSERT_EQ(c.count, 1);
        EXPECT_EQ(codes(c.paths[0]), (std::vector<int>{2, 4, 8, 1}));
        EXPECT_EQ(c.paths[0].score, 100);
        // Counted in grid steps, not pixels: one step along each of the four sides.
        EXPECT_EQ(c.paths[0].perimeter, 4);
        const IsEntry& e = st.t.at(0, 0);
        // The low twelve bits are the corner flags. Bit 0 is the corner between the right and down
        // links, the one that starts the cell's outline here.
        EXPECT_EQ(e.flags & 0xFFF, 0x1 | 0x40); // the outer corner: left and up are absent
    }
    for (bool withGrid : {true, false}) {
        // The run writes indexes into the lines, so each pass needs a fresh copy.
        LineSet k = s;
        CellRun r;
        r.run(k.h, k.v, 200, withGrid);
        ASSERT_EQ(r.rc, 0);
        ASSERT_EQ(r.cellCount, 1);
        ASSERT_EQ(r.frameCount, 1);
        const HR_CELL& c = r.cells[0];
        EXPECT_EQ(c.pointCount, 4);
        // The interior keeps 2 px from the line centres: 100 + 2 on the left and 300 - 2 on the
        // right.
        EXPECT_EQ(c.left, 102);
        EXPECT_EQ(c.top, 52);
        EXPECT_EQ(c.right, 298);
        EXPECT_EQ(c.bottom, 248);
        EXPECT_EQ(r.frames[0].left, 102 - 1 - 3); // interior, line width, margin + 1
        EXPECT_EQ(r.frames[0].right, 298 + 1 + 3);
        EXPECT_FLOAT_EQ(r.frames[0].lineWidth, 1.0f);
        EXPECT_EQ(k.h[0].index, 0);
        EXPECT_EQ(k.h[1].index, 1);
        EXPECT_EQ(k.v[0].index, 0);
        EXPECT_EQ(k.v[1].index, 1);
        if (withGrid) {
            EXPECT_EQ(r.grid.tableCount, 1);
            // Rows and columns count ruled lines, not boxes, so a single cell has two of each.
            EXPECT_EQ(r.grid.rowCount, 2);
            EXPECT_EQ(r.grid.columnCount, 2);
            EXPECT_EQ(r.grid.cellCount, 1);
            EXPECT_EQ(r.grid.cellGrid[0].boxCount, 1);
            EXPECT_EQ(r.grid.horzLineGrid[0].valid, 1);
            EXPECT_EQ(r.grid.horzLineGrid[0].column2, 1);
        } else {
            EXPECT_EQ(r.grid.rowCount, 0);
        }
    }
}

TEST(GlyphreadTableCells, LinkScoresFromLineEnds) {
    // Starts 3 px (strong), 10 px (weak, one end) and 10 px short at both ends.
    struct Case {
        int x1, x2, left, right;
    } cases[] = {{103, 300, 100, 100}, {110, 300, 85, 85}, {110, 290, 70, 70}};
    // An end 3 px short still counts in full, while each end 10 px short costs 15: 100, 85, 70.
    // Both grid positions of a segment must hold the same score, the left one in its right link
    // (0) and the right one in its left link (2).
    for (const Case& c : cases) {
        LineSet s = fullGrid({100, 300}, {0, 200});
        s.h.push_back(H(c.x1, c.x2, 100));
        Stages st(s);
        st.links();
        EXPECT_EQ(st.t.at(0, 1).linkScore[0], c.left) << c.x1 << ".." << c.x2;
        EXPECT_EQ(st.t.at(1, 1).linkScore[2], c.right) << c.x1 << ".." << c.x2;
    }
    // Lines 3 px apart overlapping along their length: two groups; end to end: one group.
    for (bool overlap : {true, false}) {
        // The overlapping pair shares x 100 to 300, so it stays two lines although only 3 px
        // apart. The other pair meets at x 200 and 201, one row apart, and is treated as one
        // broken line.
        LineSet s = fullGrid({0, 500}, {0, 400});
        if (overlap)
            s.h = {H(0, 300, 100), H(100, 400, 103)};
        else
            s.h = {H(0, 200, 100), H(201, 400, 101)};
        Stages st(s);
        EXPECT_EQ(st.hgn, overlap ? 2 : 1);
    }
}

TEST(GlyphreadTableCells, ExtensionOfLongOverhangs) {
    for (int overhang : {100, 99}) {
        LineSet s;
        // The top line passes the vertical at x = 200 by the overhang and ends 10 px before the
        // third vertical. That vertical starts only at y = 300, so nothing else ties it to the top
        // row.
        s.h = {H(0, 200 + overhang, 100), H(0, 330, 400)};
        s.v = {V(0, 100, 400), V(200, 100, 400), V(200 + overhang + 10, 300, 400)};
        Stages st(s);
        st.links();
        checkIsInfoRl(st.t, st.ho.data(), int32_t(st.ho.size()), st.hg, st.vg, true, st.p);
        const IsEntry& e = st.t.at(2, 0);
        // An overhang of 100 px is enough to extend the line to the next column, with the reduced
        // score 60 at both ends of the new link. With 99 px no link is made.
        if (overhang == 100) {
            EXPECT_TRUE(e.flags & linkBit(2));
            EXPECT_EQ(e.linkScore[2], 60);
            EXPECT_EQ(st.t.at(1, 0).linkScore[0], 60);
        } else {
            EXPECT_FALSE(e.flags & linkBit(2));
        }
    }
}

TEST(GlyphreadTableCells, DeadEndsAndJunctionScores) {
    // A lone segment over three columns of one row is removed with its chain.
    {
        IsTable t;
        ASSERT_EQ(initIsTable(&t, 1, 3), 0);
        // Each segment is entered twice, as the right link of one position and the left link of
        // the next, because the table holds links at both ends.
        for (int c = 0; c < 2; ++c) {
            t.at(c, 0).flags |= linkBit(0), t.at(c, 0).linkScore[0] = 100, t.at(c, 0).linkLine[0] = 4;
            t.at(c + 1, 0).flags |= linkBit(2), t.at(c + 1, 0).linkScore[2] = 100,
                                                            t.at(c + 1, 0).linkLine[2] = 4;
        }
        // No vertical line meets the chain, so it cannot bound a cell. The cleanup has to clear
        // the flags and set the line numbers back to -1 at all three positions.
        delSingleHline(t);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(t.at(c, 0).flags, 0);
            EXPECT_EQ(t.at(c, 0).linkLine[0], -1);
            EXPECT_EQ(t.at(c, 0).linkLine[2], -1);
        }
        freeIsTable(&t);
    }
    // A T junction: full line right and left, a stem of 85 going down.
    IsTable t;
    ASSERT_EQ(initIsTable(&t, 1, 1), 0);
    IsEntry& e = t.at(0, 0);
    // Only scores are set and no link flags, since setIsEdge works from the scores. Links are
    // numbered 0 right, 1 down, 2 left, 3 up.
    e.linkScore[0] = e.linkScore[2] = 100;
    e.linkScore[1] = 85;
    setIsEdge(t);
    // Bit n goes with cornerScore[n]. The two corners beside the stem take the weaker score, 85.
    // Passing straight along the stem's side gets 100 - 85 = 15, and passing along the open side
    // gets 100.
    EXPECT_EQ(e.flags & 0xFFF, 0x1 | 0x2 | 0x200 | 0x800);
    EXPECT_EQ(e.cornerScore[0], 85);
    EXPECT_EQ(e.cornerScore[1], 85);
    EXPECT_EQ(e.cornerScore[9], 15);
    EXPECT_EQ(e.cornerScore[11], 100);
    freeIsTable(&t);
}

TEST(GlyphreadTableCells, OutlinePassesAWeakStem) {
    // Two columns, three rows; the right line meets a stem of 85 from the left in the middle row.
    IsTable t;
    ASSERT_EQ(initIsTable(&t, 3, 2), 0);
    // Enters one end of a link. A vertical link (odd d) stores the x of its column and a
    // horizontal one the y of its row, on a 100 px grid.
    auto link = [&](int c, int r, int d, int score) {
        IsEntry& e = t.at(c, r);
        e.flags |= linkBit(d);
        e.linkScore[d] = score;
        e.linkPos[d] = d % 2 ? 100 * c : 100 * r;
    };
    for (int r : {0, 2})
        link(0, r, 0, 100), link(1, r, 2, 100);
    for (int c : {0, 1})
        for (int r : {0, 1})
            link(c, r, 1, 100), link(c, r + 1, 3, 100);
    // Only the right end of the stem is entered and position (0, 1) has no link to it, so the
    // middle row cannot close a cell. The outline has to run down past it to the last row.
    link(1, 1, 2, 85);
    setIsEdge(t);
    CandTable cands;
    cands.cands = static_cast<ExtCellCand*>(GR_CALLOC(6, sizeof(ExtCellCand)));
    cands.columnCount = 2, cands.rowCount = 3;
    Lines none{};
    HR_CELL_PARAM p;
    EcSetCellParam(200, &p);
    ASSERT_EQ(searchOutlines(t, cands, none, p), 0);
    const ExtCellCand& c = cands.at(0, 0);
    ASSERT_EQ(c.count, 1);
    EXPECT_EQ(c.paths[0].pointCount, 4);
    EXPECT_EQ(c.paths[0].passCount, 1);
    // This matches the mean of four full corners and one pass of 100 - 85 = 15: 415 / 5 = 83.
    EXPECT_EQ(c.paths[0].score, 83);
    freeCandTable(&cands);
    freeIsTable(&t);
}

TEST(GlyphreadTableCells, LShapedOutlineAndItsNotch) {
    {
        Stages st(lShape());
        st.links();
        st.finishTable();
        st.outlines();
        const ExtCellCand& c = st.cands.at(0, 0);
        ASSERT_EQ(c.count, 1);
        // From the top left the path goes right to x = 100, down to the inner corner (code 32),
        // right to x = 200, and then round the bottom back to the start. The inner corner turns
        // the other way, which gives six points instead of four.
        EXPECT_EQ(codes(c.paths[0]), (std::vector<int>{2, 32, 2, 4, 8, 1}));
    }
    LineSet s = lShape();
    CellRun r;
    r.run(s.h, s.v, 200);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.cellCount, 2);
    // Picks the L by its point count, so that a wrong cell order fails only in the separate check
    // below.
    const HR_CELL* l = r.cells[0].pointCount == 6 ? &r.cells[0] : &r.cells[1];
    ASSERT_EQ(l->pointCount, 6);
    ASSERT_EQ(l->outAreaCount, 1);
    // The notch is the part of the bounding box outside the cell. Its inner sides lie on the line
    // centres at 100, while its outer sides follow the cell interior at 2 and 198.
    EXPECT_EQ(l->outAreas[0].left, 100);
    EXPECT_EQ(l->outAreas[0].top, 2);
    EXPECT_EQ(l->outAreas[0].right, 198);
    EXPECT_EQ(l->outAreas[0].bottom, 100);
    // The notched cell comes first.
    EXPECT_EQ(r.cells[0].pointCount, 6);
    EXPECT_EQ(r.grid.tableCount, 1);
    const int32_t saved = iTbl_CeMaxPoint;
    // A limit of four points rules out the L outline, so any cell still found must be a rectangle.
    // The limit is global and is restored before the first ASSERT, which could otherwise leave it
    // changed for later tests.
    iTbl_CeMaxPoint = 4;
    LineSet s4 = lShape();
    CellRun r4;
    r4.run(s4.h, s4.v, 200);
    iTbl_CeMaxPoint = saved;
    ASSERT_EQ(r4.rc, 0);
    for (int i = 0; i < r4.cellCount; ++i)
        EXPECT_EQ(r4.cells[i].pointCount, 4);
}

namespace {
// A candidate over a rectangle of grid positions, clockwise from the first corner after the start.
ExtCellPath rectPath(int c0, int r0, int c1, int r1, int score) {
    // The points are allocated separately because the candidate table takes them over and
    // freeCandTable releases them. The corner arguments are inclusive grid positions, so a single
    // box has a perimeter of 2 x (1 + 1) = 4.
    ExtCellPath p{};
    p.points = static_cast<IsIdx*>(GR_MALLOC(4 * sizeof(IsIdx)));
    p.points[0] = {c1, r0, 2}, p.points[1] = {c1, r1, 4}, p.points[2] = {c0, r1, 8},
    p.points[3] = {c0, r0, 1};
    p.pointCount = 4;
    p.score = score;
    p.perimeter = 2 * (c1 - c0 + r1 - r0);
    return p;
}
void give(CandTable& t, int c, int r, std::vector<ExtCellPath> paths) {
    ExtCellCand& k = t.at(c, r);
    // The copy is shallow: the table now owns the points of each path, and the caller must not
    // free or reuse them.
    k.paths = static_cast<ExtCellPath*>(GR_MALLOC(paths.size() * sizeof(ExtCellPath)));
    std::copy(paths.begin(), paths.end(), k.paths);
    k.count = k.allocCount = int32_t(paths.size());
}
} // namespace

TEST(GlyphreadTableCells, SelectionKeepsTheBestSumAndTrimsCrowdedRows) {
    HR_CELL_PARAM p;
    EcSetCellParam(200, &p);
    // The columns are the scores of the left box, the right box and one cell over both. 85 + 85
    // beats 76, so the split wins; 40 + 40 = 80 loses to 90, so the joined cell wins.
    struct Case {
        int a1, b1, u;
        bool splitWins;
    } cases[] = {{85, 85, 76, true}, {40, 40, 90, false}};
    for (const Case& c : cases) {
        IsTable t;
        ASSERT_EQ(initIsTable(&t, 2, 3), 0);
        CandTable cands;
        cands.cands = static_cast<ExtCellCand*>(GR_CALLOC(6, sizeof(ExtCellCand)));
        cands.columnCount = 3, cands.rowCount = 2;
        give(cands, 0, 0, {rectPath(0, 0, 1, 1, c.a1), rectPath(0, 0, 2, 1, c.u)});
        give(cands, 1, 0, {rectPath(1, 0, 2, 1, c.b1)});
        ASSERT_EQ(searchCellCand(t, cands, p), 0);
        const ExtCellCand& a = cands.at(0, 0);
        ASSERT_EQ(a.count, 2);
        // Selection may reorder the candidates of a position, so they are told apart by the column
        // they reach: 1 for the single box, 2 for the joined one.
        const ExtCellPath& a1 = a.paths[0].maxColumn == 1 ? a.paths[0] : a.paths[1];
        const ExtCellPath& u = a.paths[0].maxColumn == 2 ? a.paths[0] : a.paths[1];
        // An area label of 0 marks a chosen candidate. The outlines overlap, so either both single
        // boxes carry it or the joined cell does.
        EXPECT_EQ(a1.areaLabel == 0, c.splitWins);
        EXPECT_EQ(cands.at(1, 0).paths[0].areaLabel == 0, c.splitWins);
        EXPECT_EQ(u.areaLabel == 0, !c.splitWins);
        freeCandTable(&cands);
        freeIsTable(&t);
    }
    // Starts in a row: 6 keep both candidates, 7 keep two, 14 keep the simplest one.
    for (int starts : {6, 7, 14}) {
        IsTable t;
        ASSERT_EQ(initIsTable(&t, 4, starts + 1), 0);
        CandTable cands;
        cands.cands = static_cast<ExtCellCand*>(GR_CALLOC(size_t(starts + 1) * 4, sizeof(ExtCellCand)));
        cands.columnCount = starts + 1, cands.rowCount = 4;
        // Every start gets three nested outlines ending in rows 3, 2 and 1, with falling scores of
        // 90, 80 and 50.
        for (int v = 0; v < starts; ++v)
            give(cands, v, 0,
                 {rectPath(v, 0, v + 1, 3, 90), rectPath(v, 0, v + 1, 2, 80), rectPath(v, 0, v + 1, 1, 50)});
        ASSERT_EQ(searchCellCand(t, cands, p), 0);
        for (int v = 0; v < starts; ++v) {
            const ExtCellCand& k = cands.at(v, 0);
            // Six starts in the row keep all three candidates, seven keep two and fourteen keep
            // one. That last one is the smallest outline although its score is the lowest, so size
            // and not score decides there.
            EXPECT_EQ(k.count, starts >= 14 ? 1 : starts >= 7 ? 2 : 3) << starts;
            if (starts >= 14) EXPECT_EQ(k.paths[0].maxRow, 1);
        }
        freeCandTable(&cands);
        freeIsTable(&t);
    }
}

TEST(GlyphreadTableCells, MinimumSizeMarginsAndMergedPieces) {
    // (Lines shorter than the short length take part in no group, so a wide cell sits beside.)
    for (int gap : {13, 14}) {
        LineSet s = fullGrid({100, 100 + gap, 250}, {100, 200});
        CellRun r;
        r.run(s.h, s.v, 200);
        ASSERT_EQ(r.rc, 0);
        // With 2 px taken off on each side a gap of 14 leaves an interior of 10, which is just
        // enough. A gap of 13 leaves 9 and the narrow cell is dropped, so cells[0] is then the
        // wide one, starting at 113 + 2.
        ASSERT_EQ(r.cellCount, gap == 13 ? 1 : 2);
        const HR_CELL& narrow = r.cells[0];
        if (gap == 14) {
            EXPECT_EQ(narrow.right - narrow.left, 10);
            EXPECT_EQ(narrow.left, 102);
        } else {
            EXPECT_EQ(narrow.left, 113 + 2);
        }
    }
    // Margins: a 3-px line gives 3; a line as wide as the widest gives the plain margin.
    for (int w : {3, 12}) {
        LineSet s = fullGrid({100, 300}, {100, 300}, w);
        CellRun r;
        r.run(s.h, s.v, 200);
        ASSERT_EQ(r.cellCount, 1);
        EXPECT_EQ(r.cells[0].left, 100 + (w == 3 ? 3 : 2)) << w;
    }
    // Two pieces of one top line meeting at a junction no vertical line reaches.
    LineSet s;
    // The pieces overlap from x = 96 to 104, around the vertical at x = 100, which starts only at
    // y = 30 and so never touches them.
    s.h = {H(0, 104, 0), H(96, 200, 0), H(0, 200, 100)};
    s.v = {V(0, 0, 100), V(200, 0, 100), V(100, 30, 100)};
    CellRun r;
    r.run(s.h, s.v, 200);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.cellCount, 1);
    // The first piece is stretched over the second, which is then no longer reported (-1). The
    // short vertical bounds no cell and gets -1 as well.
    EXPECT_EQ(s.h[0].x2, 200);
    EXPECT_EQ(r.cells[0].topLine, 0);
    EXPECT_EQ(s.h[1].index, -1);
    EXPECT_EQ(s.v[2].index, -1);
}

TEST(GlyphreadTableCells, BridgedCellsFillEnclosedHoles) {
    // The middle box of the 3 x 3 table has cells on all sides and is filled again. The corner box
    // is open to the outside and must stay empty.
    struct Case {
        int dropColumn, dropRow;
        bool bridged;
    } cases[] = {{1, 1, true}, {0, 0, false}};
    for (const Case& c : cases) {
        Stages st(fullGrid({0, 100, 200, 300}, {0, 100, 200, 300}));
        st.links();
        st.finishTable();
        st.outlines();
        ASSERT_EQ(searchCellCand(st.t, st.cands, st.p), 0);
        // Emptying the slot after the selection makes a hole with all its lines still present, so
        // eight of nine cells reach the result.
        st.cands.at(c.dropColumn, c.dropRow).count = 0;
        int32_t n = 0;
        HR_CELL* cells = nullptr;
        ASSERT_EQ(setCellResult(st.t, st.cands, st.lines, &n, &cells, st.p), 0);
        ASSERT_EQ(n, 8);
        setRuledLineFlag(n, cells, st.lines);
        CELL_GRID_INFO g{};
        ASSERT_EQ(makeGridInfo(st.hg, st.hgn, st.vg, st.vgn, st.lines, st.ho.data(), st.vo.data(), n, cells,
                               st.t, st.cands, &g),
                  0);
        // Count and array go in by address, since a bridged cell is appended and the array may be
        // replaced. The grid is updated along with them.
        ASSERT_EQ(bridgeCellGrid(&n, &cells, &g, st.t, st.lines), 0);
        EXPECT_EQ(n, c.bridged ? 9 : 8);
        EXPECT_EQ(g.cellCount, n);
        if (c.bridged) {
            // New cells go to the end, so the indexes of the eight existing ones stay valid.
            const HR_CELL& b = cells[8];
            EXPECT_EQ(b.pointCount, 4);
            // A bridged cell takes its bounds from the line centres, 100 to 200, without the 2 px
            // margin of an ordinary cell.
            EXPECT_EQ(b.left, 100);
            EXPECT_EQ(b.top, 100);
            EXPECT_EQ(b.right, 200);
            EXPECT_EQ(b.bottom, 200);
            EXPECT_EQ(b.points[0].column, 1);
            EXPECT_EQ(b.points[0].row, 1);
            EXPECT_EQ(g.cellGrid[8].boxCount, 1);
        }
        FreeGridInfo(&g);
        FreeHrCell(n, cells);
    }
}

TEST(GlyphreadTableCells, AnLShapedHoleIsBridgedWithSixPoints) {
    // 4 x 4 boxes; no line between boxes (1,1)-(1,2) and (1,2)-(2,2), and the L cell's outline dropped.
    LineSet s = fullGrid({0, 100, 200, 300, 400}, {0, 100, 200, 300, 400});
    // The line at y = 200 now misses x 100 to 200 and the one at x = 200 misses y 200 to 300. That
    // joins three of the sixteen boxes and leaves 16 - 3 + 1 = 14 cells.
    s.h[2] = H(0, 100, 200);
    s.h.push_back(H(200, 400, 200));
    s.v[2] = V(200, 0, 200);
    s.v.push_back(V(200, 300, 400));
    Stages st(s);
    st.links();
    st.finishTable();
    st.outlines();
    ASSERT_EQ(searchCellCand(st.t, st.cands, st.p), 0);
    // The L starts at its top left box, so its outline is stored at position (1, 1). Without it 13
    // cells remain.
    st.cands.at(1, 1).count = 0;
    int32_t n = 0;
    HR_CELL* cells = nullptr;
    ASSERT_EQ(setCellResult(st.t, st.cands, st.lines, &n, &cells, st.p), 0);
    ASSERT_EQ(n, 13);
    setRuledLineFlag(n, cells, st.lines);
    CELL_GRID_INFO g{};
    ASSERT_EQ(makeGridInfo(st.hg, st.hgn, st.vg, st.vgn, st.lines, st.ho.data(), st.vo.data(), n, cells, st.t,
                           st.cands, &g),
              0);
    ASSERT_EQ(bridgeCellGrid(&n, &cells, &g, st.t, st.lines), 0);
    ASSERT_EQ(n, 14);
    // The bridge has to follow the shape of the hole: six points over three boxes, with a bounding
    // box of 100 to 300. A rectangle would cover the cell in the fourth box too.
    EXPECT_EQ(cells[13].pointCount, 6);
    EXPECT_EQ(g.cellGrid[13].boxCount, 3);
    EXPECT_EQ(cells[13].left, 100);
    EXPECT_EQ(cells[13].bottom, 300);
    FreeGridInfo(&g);
    FreeHrCell(n, cells);
}

TEST(GlyphreadTableCells, NestedTablesGetLayersAndAreas) {
    auto outer = [] {
        // Two cells side by side: B from x = 0 to 400 and a narrower one up to 600. Each variant
        // below draws four small cells inside B, which makes six.
        LineSet s = fullGrid({0, 400, 600}, {0, 300});
        return s;
    };
    // The inner 2 x 2 table with white around it inside the big cell B.
    {
        LineSet s = outer();
        for (int y : {100, 150, 200})
            s.h.push_back(H(100, 300, y));
        for (int x : {100, 200, 300})
            s.v.push_back(V(x, 100, 200));
        CellRun r;
        r.run(s.h, s.v, 200);
        ASSERT_EQ(r.rc, 0);
        ASSERT_EQ(r.cellCount, 6);
        int big = -1;
        // Finds B by its extent, because its place in the result order is not part of this test.
        for (int i = 0; i < r.cellCount; ++i)
            if (r.cells[i].left < 10 && r.cells[i].right > 390) big = i;
        ASSERT_GE(big, 0);
        int inner = 0;
        std::set<int> areas;
        for (int i = 0; i < r.cellCount; ++i) {
            const CELL_GRID_IDX& g = r.grid.cellGrid[i];
            areas.insert(g.areaIndex);
            // No line joins the inner table to B, so its four cells must lie one layer deeper,
            // name B as parent and form a second area. Table and frame counts are 2 for the same
            // reason.
            if (r.cells[i].left > 90 && r.cells[i].right < 310) {
                ++inner;
                EXPECT_EQ(g.layer, 1);
                EXPECT_EQ(g.parent, big);
            } else {
                EXPECT_EQ(g.layer, 0);
            }
        }
        EXPECT_EQ(inner, 4);
        EXPECT_EQ(areas.size(), 2u);
        EXPECT_EQ(r.grid.cellGrid[big].hasChild, 1);
        EXPECT_EQ(r.grid.tableCount, 2);
        EXPECT_EQ(r.frameCount, 2);
    }
    // The same table drawn on B's left line: everything is one layer and one area.
    {
        LineSet s = outer();
        // The lines start 10 px from B's left line, close enough to link to it. The small cells
        // therefore belong to the outer table and B merely has a notch.
        for (int y : {100, 150, 200})
            s.h.push_back(H(10, 300, y));
        for (int x : {200, 300})
            s.v.push_back(V(x, 100, 200));
        CellRun r;
        r.run(s.h, s.v, 200);
        ASSERT_EQ(r.rc, 0);
        ASSERT_EQ(r.cellCount, 6);
        for (int i = 0; i < r.cellCount; ++i) {
            EXPECT_EQ(r.grid.cellGrid[i].layer, 0) << i;
            EXPECT_EQ(r.grid.cellGrid[i].areaIndex, 0) << i;
        }
    }
}

TEST(GlyphreadTableCells, TableBlocks) {
    struct Case {
        const char* name;
        LineSet lines;
        int cells, blocks;
    };
    // The inner verticals start at y = 100, so the top row is one wide cell over six boxes: 7
    // cells. It still counts as one block.
    LineSet header = fullGrid({0, 100, 200, 300}, {0, 100, 200, 300});
    header.v = {V(0, 0, 300), V(100, 100, 300), V(200, 100, 300), V(300, 0, 300)};
    // Four cells of two boxes each turn around a single middle box, and no inner line crosses the
    // whole table. It cannot be divided along a common line, and each of the five cells becomes a
    // block.
    LineSet pinwheel;
    pinwheel.h = {H(0, 300, 0), H(0, 200, 100), H(100, 300, 200), H(0, 300, 300)};
    pinwheel.v = {V(0, 0, 300), V(100, 100, 300), V(200, 0, 200), V(300, 0, 300)};
    Case cases[] = {{"3x3", fullGrid({0, 100, 200, 300}, {0, 100, 200, 300}), 9, 1},
                    {"header", header, 7, 1},
                    {"pinwheel", pinwheel, 5, 5}};
    for (Case& c : cases) {
        CellRun r;
        r.run(c.lines.h, c.lines.v, 200);
        ASSERT_EQ(r.rc, 0) << c.name;
        EXPECT_EQ(r.cellCount, c.cells) << c.name;
        EXPECT_EQ(r.grid.tableCount, c.blocks) << c.name;
        EXPECT_EQ(r.frameCount, c.blocks) << c.name;
        // Every block number must be used by some cell; a matching count alone would not show an
        // empty block.
        std::set<int> used;
        for (int i = 0; i < r.cellCount; ++i)
            used.insert(r.grid.cellGrid[i].tableIndex);
        EXPECT_EQ(int(used.size()), c.blocks) << c.name;
    }
}

TEST(GlyphreadTableCells, AllocationFailuresReleaseTheOutputs) {
    LineSet base = fullGrid({0, 100, 200, 300}, {0, 100, 200, 300});
    int failures = 0;
    // Fails the first allocation, then the second and so on. Once a run makes fewer than n
    // allocations the armed failure was not reached, so that run must succeed and the loop ends.
    for (int n = 1;; ++n) {
        LineSet s = base;
        CellRun r;
        glyphread::memctl::failNthAllocation(n);
        r.run(s.h, s.v, 200);
        // The count is read before the hook is disarmed, because it belongs to the armed period.
        const int64_t made = glyphread::memctl::allocationsSinceArmed();
        glyphread::memctl::failNthAllocation(0);
        if (made < n) {
            EXPECT_EQ(r.rc, 0);
            EXPECT_EQ(r.cellCount, 9);
            break;
        }
        ++failures;
        // Wherever the failure hits, the run reports 1 and hands out no partial result: each
        // pointer is null and the cell count is 0.
        ASSERT_EQ(r.rc, 1) << "allocation " << n;
        EXPECT_EQ(r.cells, nullptr);
        EXPECT_EQ(r.cellCount, 0);
        EXPECT_EQ(r.frames, nullptr);
        EXPECT_EQ(r.grid.cellGrid, nullptr);
        EXPECT_EQ(r.grid.rowY, nullptr);
        ASSERT_EQ(s.h.size(), 4u);
    }
    // Guards the test itself: if the hook did not reach the allocations, the loop would end at
    // once without checking anything.
    EXPECT_GT(failures, 10);
}

// ---- Generated tables --------------------------------------------------------------------------

TEST(GlyphreadTableCells, GeneratedTablesFromTheirTruthRules) {
    struct Case {
        const char* name;
        std::vector<double> cols, rows;
        std::vector<qv::pagegen::TableSpan> spans;
    } cases[] = {
        {"plain", {30, 25, 40}, {10, 9, 12}, {}},
        {"wide", {20, 20, 20, 20, 20, 20}, {8, 8, 8, 8, 8}, {}},
        {"spans", {30, 30, 30, 30}, {10, 10, 10, 10}, {{0, 0, 1, 4}, {1, 1, 2, 2}, {3, 0, 1, 2}}},
    };
    int truth = 0, matched = 0;
    for (int dpi : {200, 300})
        for (const Case& c : cases) {
            qv::pagegen::TableLayout layout;
            layout.dpi = dpi;
            layout.colWidthsMm = c.cols;
            layout.rowHeightsMm = c.rows;
            layout.spans = c.spans;
            // 2 px at 200 dpi and 3 px at 300 dpi are the same width on paper, a hundredth of an
            // inch.
            layout.thicknessPx = dpi == 200 ? 2 : 3;
            const qv::pagegen::TablePage t = qv::pagegen::renderTable(layout);
            std::vector<HR_RULEDLINE> h, v;
            // The lines come from the generator's own truth and not from the image, so a missing
            // cell is the fault of the cell stage and not of line extraction.
            cellmatch::truthLines(t, h, v);
            CellRun r;
            r.run(h, v, dpi);
            ASSERT_EQ(r.rc, 0) << c.name;
            const cellmatch::Match m = cellmatch::matchCells(t.cells, r.cells, r.cellCount);
            truth += m.truth, matched += m.matched;
            EXPECT_EQ(m.found, m.truth) << c.name << " " << dpi;
            EXPECT_EQ(r.grid.rowCount, int(c.rows.size()) + 1) << c.name;
            EXPECT_EQ(r.grid.columnCount, int(c.cols.size()) + 1) << c.name;
            EXPECT_EQ(r.grid.tableCount, 1) << c.name;
            for (size_t i = 0; i < t.cells.size(); ++i) {
                // Maps a truth cell to its index in the result, negative when it was not found;
                // spans can be compared only for cells that were found.
                const int k = m.foundOf[i];
                if (k < 0) continue;
                EXPECT_EQ(r.grid.cellGrid[k].columnSpan, t.cells[i].cols) << c.name;
                EXPECT_EQ(r.grid.cellGrid[k].rowSpan, t.cells[i].rows) << c.name;
            }
        }
    printf("cells from truth rules: %d of %d\n", matched, truth);
    EXPECT_GE(100 * matched, 99 * truth);
}

// ---- Conversions and results -------------------------------------------------------------------

TEST(GlyphreadTableResults, ImageConversions) {
    // 1-bit to grey with step 3: an all-white 6 x 3 source, then a block of 9 with 3 black.
    std::vector<uint8_t> mono(3, 0), dst(3 * ((3 * 2 + 3) & ~3), 7);
    BITMAPINFOHEADER out{};
    CpMono2Full(mono.data(), 6, 3, &out, dst.data(), 2, 1, 3, 1);
    EXPECT_EQ(dst[0], 255);
    EXPECT_EQ(dst[5], 255);
    EXPECT_EQ(out.biBitCount, 24);
    mono[0] = 0xE0; // row 0: pixels 0..2 black
    CpMono2Full(mono.data(), 6, 3, &out, dst.data(), 2, 1, 3, 1);
    // Three of the nine source pixels are black, so the grey is 255 x 6 / 9 = 170. The second
    // block is untouched and stays white.
    EXPECT_EQ(dst[0], 170);
    EXPECT_EQ(dst[3], 255);
    // Majority reduction with step 2 of a 5 x 2 source: 2 of 4, 1 of 4, and the clipped last column.
    const uint8_t src[2] = {0xC8, 0x00}; // row 0: x 0, 1 and 4 black
    uint8_t red = 0xFF;
    CpMonoReduce(src, 5, 2, &red, 3, 1, 2);
    // The first 2 x 2 block has two of four black, and half is enough. The middle one has none.
    // The last is clipped to one column, where one of two counts as half again.
    EXPECT_EQ(red, 0x80 | 0x20);
    const uint8_t src2[2] = {0x40, 0x00}; // x 1 only: 1 of 4
    CpMonoReduce(src2, 5, 2, &red, 3, 1, 2);
    EXPECT_EQ(red, 0);
    // Grey from pure red, green and blue.
    BITMAPINFOHEADER h{};
    h.biSize = 40, h.biWidth = 3, h.biHeight = 1, h.biBitCount = 24;
    // Pixels are stored blue, green, red, with three padding bytes to fill the row to 12. The
    // weights 0.299, 0.587 and 0.114 of 255 give 76, 150 and 29.
    const uint8_t rgb[12] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};
    uint8_t grey[4] = {};
    ASSERT_EQ(CpFullColor2Gray(&h, rgb, &out, grey, 1), 1);
    EXPECT_EQ(grey[0], 76);
    EXPECT_EQ(grey[1], 150);
    EXPECT_EQ(grey[2], 29);
    h.biBitCount = 8;
    EXPECT_EQ(CpFullColor2Gray(&h, rgb, &out, grey, 1), 0);
    // A 5 x 3 area sampled with step 2 copies 3 x 2 pixels.
    const int w = 8, hgt = 4, rb = (3 * w + 3) & ~3;
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + size_t(rb) * hgt);
    auto* bi = reinterpret_cast<BITMAPINFO*>(dib.data());
    bi->bmiHeader = BITMAPINFOHEADER{40, w, hgt, 1, 24, 0, 0, 0, 0, 0, 0};
    uint8_t* bits = dib.data() + sizeof(BITMAPINFOHEADER);
    for (int i = 0; i < rb * hgt; ++i)
        bits[i] = 9;
    // Both corners are inclusive, so the area is 5 x 3. Step 2 reads columns 1, 3, 5 and rows 1,
    // 3, six pixels in all, while the target header keeps the full width of 5.
    VUMOOCR_AREA_SEL area{1, 1, 5, 3};
    const int dw = 5, drb = (3 * dw + 3) & ~3;
    std::vector<uint8_t> cut(size_t(drb) * 3, 0);
    CpColorImageArea(bi, &area, 0, 0, &out, cut.data(), dw, 3, 2);
    int copied = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < dw; ++x)
            copied += cut[size_t(y) * drb + 3 * x] == 9;
    EXPECT_EQ(copied, 6);
    EXPECT_EQ(out.biWidth, dw);
}

TEST(GlyphreadTableResults, ResultLinesAndLinesReadBack) {
    std::vector<HR_RULEDLINE> h = {H(10, 110, 20, 3), H(0, 50, 60), H(0, 50, 90)};
    // The index decides the output slot. The largest is 2, so three slots are returned; no line
    // has index 1 and the line with -1 is left out, which leaves slot 1 zeroed.
    h[0].index = 0, h[1].index = -1, h[2].index = 2;
    int32_t hn = 0, vn = 0;
    NKR_RULEDLINE_SEL* ho = nullptr;
    NKR_RULEDLINE_SEL* vo = nullptr;
    ASSERT_EQ(MakeKeisenResult(&hn, &ho, &vn, &vo, 3, h.data(), 0, nullptr, 2), 0);
    ASSERT_EQ(hn, 3);
    EXPECT_EQ(vo, nullptr);
    // Positions are doubled for the reduction of 2 and moved by one: 10 x 2 + 1 = 21 and 110 x 2 +
    // 1 = 221.
    EXPECT_EQ(ho[0].sx, 21);
    EXPECT_EQ(ho[0].sy, 41);
    EXPECT_EQ(ho[0].ex, 221);
    EXPECT_EQ(ho[0].ey, 41);
    EXPECT_FLOAT_EQ(ho[0].width, 5.0f);
    EXPECT_EQ(ho[1].ex, 0); // the gap at index 1 stays zero
    EXPECT_EQ(ho[2].sy, 181);
    FreeKeisenResult(ho);
    struct Case {
        uint16_t sx, sy, ex, ey;
        float width;
        bool vertical;
        // The longer extent decides the direction, and equal extents count as vertical. The
        // position is the rounded middle, (5 + 8) / 2 = 6.5 giving 7. Widths round to whole pixels
        // and are at least 1, even for 0.
        int pos, w;
    } cases[] = {{5, 10, 8, 200, 1.4f, true, 7, 1},
                 {5, 10, 300, 12, 2.5f, false, 11, 3},
                 {5, 5, 9, 9, 0.0f, true, 7, 1}};
    for (const Case& c : cases) {
        NKR_RULEDLINE_SEL r{c.sx, c.sy, c.ex, c.ey, 2, c.width};
        const HR_RULEDLINE l = HrLineFromResult(r, true);
        EXPECT_EQ(l.x1 == l.x2, c.vertical) << c.sx;
        EXPECT_EQ(c.vertical ? l.x1 : l.y1, c.pos) << c.sx;
        EXPECT_EQ(l.width, c.w) << c.width;
        EXPECT_EQ(l.kind, 4);
    }
}

TEST(GlyphreadTableResults, AppendedTablesAndTheirFailures) {
    LineSet s = fullGrid({0, 100, 200}, {0, 100, 200});
    CellRun r;
    r.run(s.h, s.v, 200);
    ASSERT_EQ(r.cellCount, 4);
    HYOUALL all{};
    ASSERT_EQ(MakeHyouResult(&all, r.cellCount, r.cells, uint32_t(s.h.size()), s.h.data(),
                             int32_t(s.v.size()), s.v.data(), r.frameCount, r.frames, &r.grid, 1),
              0);
    ASSERT_EQ(all.hyou_count, 1);
    EXPECT_EQ(all.waku_total, 4);
    EXPECT_EQ(all.yoko_total, 3);
    EXPECT_EQ(all.tate_total, 3);
    EXPECT_EQ(all.corner_total, 1);
    EXPECT_EQ(all.hyou[0].waku[0].line_idx[1], 0);
    // Every allocation failing in turn leaves the totals and frees a new table array.
    for (int n = 1;; ++n) {
        // A shallow copy for comparing the totals only. Its pointers still belong to `all`, so it
        // must not be freed.
        HYOUALL before = all;
        glyphread::memctl::failNthAllocation(n);
        const int rc = MakeHyouResult(&all, r.cellCount, r.cells, uint32_t(s.h.size()), s.h.data(),
                                      int32_t(s.v.size()), s.v.data(), r.frameCount, r.frames, &r.grid, 1);
        const int64_t made = glyphread::memctl::allocationsSinceArmed();
        glyphread::memctl::failNthAllocation(0);
        if (made < n) {
            EXPECT_EQ(rc, 0);
            // The successful pass appends to the same structure, so it now holds the table from
            // before the loop and one more.
            EXPECT_EQ(all.hyou_count, 2);
            break;
        }
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(all.hyou_count, before.hyou_count);
        EXPECT_EQ(all.waku_total, before.waku_total);
    }
    FreeHyouResult(&all);
    EXPECT_EQ(all.hyou, nullptr);
    // A table whose lines give one reported horizontal line appends nothing.
    HYOUALL none{};
    // With all indexes at -1 except the first, only one horizontal line is reported, too few for a
    // table. That is not an error, so the result is 0 with nothing allocated.
    for (auto& l : s.h)
        l.index = -1;
    s.h[0].index = 0;
    EXPECT_EQ(MakeHyouResult(&none, r.cellCount, r.cells, uint32_t(s.h.size()), s.h.data(),
                             int32_t(s.v.size()), s.v.data(), r.frameCount, r.frames, &r.grid, 1),
              0);
    EXPECT_EQ(none.hyou_count, 0);
    EXPECT_EQ(none.hyou, nullptr);
    HYOUALL fresh{};
    // Starting from an empty structure, the failing second allocation comes after something was
    // already obtained, and the array must still be null on return. The assignments below allocate
    // nothing, so the hook can be armed before them.
    glyphread::memctl::failNthAllocation(2);
    for (auto& l : s.h)
        l.index = 0;
    s.h[1].index = 1, s.h[2].index = 2;
    EXPECT_EQ(MakeHyouResult(&fresh, r.cellCount, r.cells, uint32_t(s.h.size()), s.h.data(),
                             int32_t(s.v.size()), s.v.data(), r.frameCount, r.frames, &r.grid, 1),
              1);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(fresh.hyou, nullptr);
}

TEST(GlyphreadTableResults, LineEndsMoveOntoCellEdgesInsideAFrame) {
    for (bool framed : {true, false}) {
        LineSet s = fullGrid({50, 400}, {50, 250});
        CellRun r;
        r.run(s.h, s.v, 200);
        ASSERT_EQ(r.cellCount, 1);
        // Pulls both ends 2 px inside the frame lines, onto the cell's edges at 52 and 398.
        s.h[0].x1 = 52, s.h[0].x2 = 398;
        // A frame that contains none of the lines. The ends must then stay as they are, while the
        // real frame moves them back to 50 and 400.
        NKR_CORNER_SEL far{};
        far.left = 1000, far.right = 1100, far.top = 1000, far.bottom = 1100;
        ASSERT_EQ(AdjustKeisen(int32_t(s.h.size()), s.h.data(), int32_t(s.v.size()), s.v.data(), r.cellCount,
                               r.cells, 1, framed ? r.frames : &far, &r.grid, 100),
                  0);
        EXPECT_EQ(s.h[0].x1, framed ? 50 : 52);
        EXPECT_EQ(s.h[0].x2, framed ? 400 : 398);
    }
}

// ---- TableMain2 and the two-stage entries ------------------------------------------------------

namespace {

// A generated page as the engine hands a region over: the 1-bit cut-out around the region and,
// for colour pages, the page as a 24-bit bitmap.
// A page drawn k times larger (each pixel a k x k block), with its truth.
qv::pagegen::TablePage magnified(const qv::pagegen::TablePage& t, int k) {
    if (k == 1) return t;
    qv::pagegen::TablePage m;
    m.width = t.width * k, m.height = t.height * k, m.rowBytes = (m.width + 7) / 8;
    m.bits.assign(size_t(m.rowBytes) * m.height, 0);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (t.black(x / k, y / k)) m.bits[size_t(y) * m.rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
    for (auto c : t.cells) {
        // The right and bottom ends are inclusive, so they move to the last of their k copies:
        // with k = 4, x2 = 9 becomes 39 and the next pixel starts at 40.
        c.x1 *= k, c.y1 *= k, c.x2 = c.x2 * k + k - 1, c.y2 = c.y2 * k + k - 1;
        m.cells.push_back(c);
    }
    for (int i = 0; i < 4; ++i)
        m.outer[i] = t.outer[i] * k;
    return m;
}

struct RegionPage {
    qv::pagegen::TablePage t;
    int x1, y1, x2, y2, cutX, cutY, sizeX, sizeY;
    std::vector<uint8_t> cut, dib;
    RegionPage(const qv::pagegen::TableLayout& layout, int pad, int magnify = 1)
        : t(magnified(qv::pagegen::renderTable(layout), magnify)) {
        x1 = std::max(t.outer[0] - pad, 0), y1 = std::max(t.outer[1] - pad, 0);
        x2 = std::min(t.outer[2] + pad, t.width - 1), y2 = std::min(t.outer[3] + pad, t.height - 1);
        // The cut-out starts 64 px before the region, moved left to a whole byte. For x1 = 100 it
        // starts at 32, and the region begins at 68 = 64 + x1 % 8 inside it.
        cutX = x1 - 64 - x1 % 8, cutY = y1 - 64;
        // Widens the region to whole bytes on both sides: x 100 to 300 becomes 96 to 303, so V =
        // 207. With 128 px of margin and one for the inclusive end, sizeX is 336, a multiple of 8.
        const int V = (x2 - x1) + (x1 % 8) + 7 - (x2 % 8);
        sizeX = V + 129, sizeY = y2 - y1 + 129;
        const int rb = (sizeX + 7) / 8;
        cut.assign(size_t(rb) * sizeY, 0);
        for (int y = 0; y < sizeY; ++y)
            for (int x = 0; x < sizeX; ++x) {
                const int px = cutX + x, py = cutY + y;
                // The 64 px margin can reach past the page, where cutX or cutY is negative. Those
                // pixels stay white.
                if (px >= 0 && py >= 0 && px < t.width && py < t.height && t.black(px, py))
                    cut[size_t(y) * rb + x / 8] |= uint8_t(0x80 >> (x % 8));
            }
        const int crb = (3 * t.width + 3) & ~3;
        dib.assign(sizeof(BITMAPINFOHEADER) + size_t(crb) * t.height, 255);
        auto* bi = reinterpret_cast<BITMAPINFO*>(dib.data());
        bi->bmiHeader = BITMAPINFOHEADER{40, t.width, t.height, 1, 24, 0, 0, 0, 0, 0, 0};
        uint8_t* bits = dib.data() + sizeof(BITMAPINFOHEADER);
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                if (t.black(x, y)) std::memset(bits + size_t(y) * crb + 3 * size_t(x), 0, 3);
    }
    const BITMAPINFO* page() const { return reinterpret_cast<const BITMAPINFO*>(dib.data()); }
    int run(bool colour, HYOUALL* all, CELL_GRID_INFO* grid) {
        const BITMAPINFO* p = page();
        // A two-colour page passes null for the header, the bits and the page, so the call has
        // only the one-bit cut-out to work from. The region itself is given in page coordinates.
        return TableMain2(nullptr, cut.data(), sizeX, sizeY, sizeX, t.width ? dpi : 0, all, 1,
                          colour ? &p->bmiHeader : nullptr,
                          colour ? dib.data() + sizeof(BITMAPINFOHEADER) : nullptr, nullptr, 0, 0, 0, 3, grid,
                          colour ? p : nullptr,
                          HrPackArea(uint16_t(x1), uint16_t(y1), uint16_t(x2), uint16_t(y2)), 0, 0);
    }
    // Must be set to the drawn resolution before run() when the page is not 200 dpi.
    int dpi = 200;
};

} // namespace

TEST(GlyphreadTableMain2, RegionsOfColourAndTwoColourPagesGiveTheTruthCells) {
    // Pins the reduction at chosen resolutions; 1200 and 1201 lie on the two sides of a step.
    EXPECT_EQ(HrReductionOf(250), 1);
    EXPECT_EQ(HrReductionOf(300), 2);
    EXPECT_EQ(HrReductionOf(600), 3);
    EXPECT_EQ(HrReductionOf(1200), 7);
    EXPECT_EQ(HrReductionOf(1201), 8);
    int truth = 0, found = 0, matched = 0;
    // 1200 dpi: a 300-dpi page drawn four times larger.
    for (int dpi : {200, 300, 600, 1200})
        for (bool colour : {true, false})
            for (double margin : {10.0, 1.0}) {
                const int k = dpi > 600 ? 4 : 1;
                qv::pagegen::TableLayout layout;
                layout.dpi = dpi / k;
                layout.marginMm = margin;
                layout.colWidthsMm = {30, 25, 35};
                layout.rowHeightsMm = {9, 9, 9};
                layout.spans = {{0, 0, 1, 2}};
                // One pixel per 100 dpi, at most 4. At 1200 dpi the page is drawn with 4 px lines
                // and magnified, so they end up 16 px wide.
                layout.thicknessPx = std::max(1, std::min(4, dpi / 100));
                // The padding grows with the resolution to keep its size on paper: 8 px at 200 dpi
                // and 48 px at 1200.
                RegionPage rp(layout, 8 * dpi / 200, k);
                rp.dpi = dpi;
                HYOUALL all{};
                CELL_GRID_INFO grid{};
                ASSERT_EQ(rp.run(colour, &all, &grid), 0) << dpi;
                ASSERT_EQ(all.hyou_count, 1) << dpi << " colour " << colour;
                const HYOU_SEL& tb = all.hyou[0];
                std::vector<HR_CELL> cells(size_t(tb.waku_count));
                for (int i = 0; i < tb.waku_count; ++i) {
                    cells[size_t(i)] = HR_CELL{};
                    cells[size_t(i)].left = tb.waku[i].sx, cells[size_t(i)].top = tb.waku[i].sy;
                    cells[size_t(i)].right = tb.waku[i].ex, cells[size_t(i)].bottom = tb.waku[i].ey;
                }
                const cellmatch::Match m =
                    cellmatch::matchCells(rp.t.cells, cells.data(), int(cells.size()), rp.cutX, rp.cutY);
                printf("TableMain2 %d dpi %s margin %.0f: truth %d found %d matched %d\n", dpi,
                       colour ? "colour" : "two-colour", margin, m.truth, m.found, m.matched);
                truth += m.truth, found += m.found, matched += m.matched;
                EXPECT_EQ(grid.cellCount, tb.waku_count);
                EXPECT_GT(grid.rowCount, 0);
                FreeHyouResult(&all);
                FreeGridInfo(&grid);
            }
    // Measured against both truth and found, so that missed cells and surplus cells each lower a
    // ratio.
    EXPECT_GE(100 * matched, 97 * truth);
    EXPECT_GE(100 * matched, 97 * found);
}

TEST(GlyphreadTableMain2, OneLineOrOtherModesAppendNothing) {
    qv::pagegen::TableLayout layout;
    layout.colWidthsMm = {40};
    layout.rowHeightsMm = {10};
    RegionPage rp(layout, 8);
    // Keep the top rule only.
    const int rb = (rp.sizeX + 7) / 8;
    // The region begins at row 64 of the cut-out and the table at most 8 px below that. Clearing
    // from row 84 keeps the top rule and only short stubs of the vertical lines.
    for (int y = 64 + 20; y < rp.sizeY; ++y)
        std::memset(&rp.cut[size_t(y) * rb], 0, size_t(rb));
    for (int y = 0; y < rp.sizeY; ++y)
        for (int x = 0; x < rp.sizeX; ++x)
            if (y > 64 + 20 || x < 64) rp.cut[size_t(y) * rb + x / 8] &= uint8_t(~(0x80 >> (x % 8)));
    HYOUALL all{};
    CELL_GRID_INFO grid{};
    grid.rowCount = 0;
    EXPECT_EQ(rp.run(false, &all, &grid), 0);
    EXPECT_EQ(all.hyou_count, 0);
    EXPECT_EQ(grid.cellGrid, nullptr);
    // KeisenMain in another mode: 2 with the outputs cleared.
    NKR_RULEDLINE_SEL* h = reinterpret_cast<NKR_RULEDLINE_SEL*>(&all);
    NKR_RULEDLINE_SEL* v = h;
    int32_t hn = 5, vn = 5;
    EXPECT_EQ(KeisenMain(rp.cut.data(), rp.sizeX, rp.sizeY, 200, nullptr, nullptr, 1, nullptr, 0, 0, 0, &h,
                         &hn, &v, &vn),
              2);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(hn, 0);
    EXPECT_EQ(vn, 0);
}

TEST(GlyphreadTableMain2, TwoStageEntriesKeepPageCoordinates) {
    for (int dpi : {200, 300}) {
        qv::pagegen::TableLayout layout;
        layout.dpi = dpi;
        layout.colWidthsMm = {30, 30};
        layout.rowHeightsMm = {10, 10};
        layout.thicknessPx = dpi / 100;
        RegionPage rp(layout, 8);
        NKR_RULEDLINE_SEL* h = nullptr;
        NKR_RULEDLINE_SEL* v = nullptr;
        int32_t hn = 0, vn = 0;
        ASSERT_EQ(KeisenMain(rp.cut.data(), rp.sizeX, rp.sizeY, dpi, nullptr, nullptr, 3, nullptr,
                             HrPackArea(uint16_t(rp.x1), uint16_t(rp.y1), uint16_t(rp.x2), uint16_t(rp.y2)),
                             0, 0, &h, &hn, &v, &vn),
                  0);
        ASSERT_GE(hn, 3);
        ASSERT_GE(vn, 3);
        EXPECT_EQ(STR_SIZE, 2);
        // The top rule comes back where it was drawn, in the cut-out.
        const int topY = rp.t.outer[1] - rp.cutY;
        bool seen = false;
        for (int i = 0; i < hn; ++i)
            seen = seen || std::abs(int(h[i].sy) - topY) <= 2;
        EXPECT_TRUE(seen) << dpi;
        HYOUALL all{};
        CELL_GRID_INFO grid{};
        // The second stage works on the lines exactly as the first returned them, so they may be
        // freed only after this call.
        ASSERT_EQ(CellMain(h, hn, v, vn, &all, &grid), 0);
        ASSERT_EQ(all.hyou_count, 1);
        EXPECT_EQ(all.waku_total, 4);
        // In page coordinates: the cells are where the truth says (shifted by the cut-out).
        std::vector<HR_CELL> cells(size_t(all.hyou[0].waku_count));
        for (size_t i = 0; i < cells.size(); ++i) {
            cells[i] = HR_CELL{};
            cells[i].left = all.hyou[0].waku[i].sx, cells[i].top = all.hyou[0].waku[i].sy;
            cells[i].right = all.hyou[0].waku[i].ex, cells[i].bottom = all.hyou[0].waku[i].ey;
        }
        const cellmatch::Match m =
            cellmatch::matchCells(rp.t.cells, cells.data(), int(cells.size()), rp.cutX, rp.cutY);
        EXPECT_EQ(m.matched, 4) << dpi;
        FreeKeisen(h);
        FreeKeisen(v);
        FreeHyouResult(&all);
        FreeGrid(&grid);
        EXPECT_EQ(grid.cellGrid, nullptr);
    }
}

TEST(GlyphreadTableMain2, OtherModeRunsTheOlderRecognizersLinesInPageCoordinates) {
    for (int dpi : {200, 300}) {
        qv::pagegen::TableLayout layout;
        layout.dpi = dpi;
        layout.colWidthsMm = {30, 25, 35};
        layout.rowHeightsMm = {9, 9, 9};
        layout.thicknessPx = dpi / 100;
        const qv::pagegen::TablePage t = qv::pagegen::renderTable(layout);
        std::vector<uint8_t> image = t.bits, copy = t.bits;
        HYOUALL older{};
        ASSERT_EQ(TableMain(image.data(), copy.data(), int16_t(t.width), int16_t(t.height), int16_t(t.width),
                            int16_t(dpi), &older, 1, nullptr, nullptr, nullptr, 0, 0, 0, 0),
                  0);
        // Both buffers are passed as writable, so the second recogniser starts from fresh copies
        // of the page.
        image = t.bits, copy = t.bits;
        HYOUALL all{};
        CELL_GRID_INFO grid{};
        ASSERT_EQ(TableMain2(image.data(), copy.data(), t.width, t.height, t.width, dpi, &all, 1, nullptr,
                             nullptr, nullptr, 0, 0, 0, 1, &grid, nullptr, 0, 0, 0),
                  0);
        ASSERT_EQ(all.hyou_count, 1) << dpi;
        EXPECT_EQ(STR_SIZE, 2);
        // Flattens the cells of all tables of a result into one list, the form the matcher takes.
        auto cellsOf = [](const HYOUALL& r) {
            std::vector<HR_CELL> out;
            for (int k = 0; k < r.hyou_count; ++k)
                for (int i = 0; i < r.hyou[k].waku_count; ++i) {
                    HR_CELL c{};
                    c.left = r.hyou[k].waku[i].sx, c.top = r.hyou[k].waku[i].sy;
                    c.right = r.hyou[k].waku[i].ex, c.bottom = r.hyou[k].waku[i].ey;
                    out.push_back(c);
                }
            return out;
        };
        const std::vector<HR_CELL> ours = cellsOf(all), theirs = cellsOf(older);
        const cellmatch::Match m = cellmatch::matchCells(t.cells, ours.data(), int(ours.size()));
        EXPECT_EQ(m.matched, m.truth) << dpi;
        // Recasts the older recogniser's cells as truth, with dummy grid positions, so the same
        // matcher can show that each of them has a counterpart in the new result.
        std::vector<qv::pagegen::CellTruth> asTruth;
        for (const HR_CELL& c : theirs)
            asTruth.push_back({0, 0, 1, 1, c.left, c.top, c.right, c.bottom});
        const cellmatch::Match same = cellmatch::matchCells(asTruth, ours.data(), int(ours.size()));
        EXPECT_EQ(same.matched, int(theirs.size())) << dpi;
        FreeHyouResult(&all);
        FreeHYOUALL(older);
        FreeGridInfo(&grid);
    }
}

TEST(GlyphreadTableMain2, OlderRecognizersLinesOfAllTablesInOneArray) {
    // Two tables side by side on one page: 2 rows (3 horizontal lines) and 3 rows (4 lines).
    qv::pagegen::TableLayout a, b;
    // Different row counts make the sum telling: 3 + 4 horizontal and 3 + 3 vertical lines. Taking
    // one table twice or leaving one out would give other totals.
    a.colWidthsMm = {30, 30};
    a.rowHeightsMm = {10, 10};
    b.colWidthsMm = {30, 30};
    b.rowHeightsMm = {10, 10, 10};
    const qv::pagegen::TablePage ta = qv::pagegen::renderTable(a), tb = qv::pagegen::renderTable(b);
    const int w = ta.width + tb.width, h = std::max(ta.height, tb.height), rb = (w + 7) / 8;
    std::vector<uint8_t> page(size_t(rb) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < ta.width ? ta.black(x, y) : tb.black(x - ta.width, y))
                page[size_t(y) * rb + x / 8] |= uint8_t(0x80 >> (x % 8));
    std::vector<uint8_t> copy = page;
    int32_t hn = 0, vn = 0;
    HR_RULEDLINE* hl = nullptr;
    HR_RULEDLINE* vl = nullptr;
    ASSERT_EQ(ExtractOldKeisen(page.data(), copy.data(), uint16_t(w), uint16_t(h), 0, 200, 1, nullptr,
                               nullptr, nullptr, 0, 0, 0, 1, &hn, &hl, &vn, &vl),
              0);
    EXPECT_EQ(hn, 7);
    EXPECT_EQ(vn, 6);
    for (int i = 0; i < hn; ++i) {
        // The lines come out level, with at least 1 px of width and index 0 in place of a result
        // position.
        EXPECT_EQ(hl[i].y1, hl[i].y2);
        EXPECT_EQ(hl[i].index, 0);
        EXPECT_GE(hl[i].width, 1);
    }
    FreeHrRuledLine(hl, vl);
}

TEST(GlyphreadTableMain2, KeisenMainGivesTheLinesOfTheRuledLineStage) {
    qv::pagegen::TableLayout layout;
    layout.colWidthsMm = {30, 25, 30};
    layout.rowHeightsMm = {9, 9, 9};
    RegionPage rp(layout, 8);
    NKR_RULEDLINE_SEL* h = nullptr;
    NKR_RULEDLINE_SEL* v = nullptr;
    int32_t hn = 0, vn = 0;
    ASSERT_EQ(KeisenMain(rp.cut.data(), rp.sizeX, rp.sizeY, 200, nullptr, nullptr, 3, nullptr,
                         HrPackArea(uint16_t(rp.x1), uint16_t(rp.y1), uint16_t(rp.x2), uint16_t(rp.y2)), 0, 0,
                         &h, &hn, &v, &vn),
              0);
    // The same stage run by hand on the same images.
    const int W = rp.sizeX, Hh = rp.sizeY;
    // Rows of both images are padded to four bytes, at three bytes per pixel for colour and one
    // for grey.
    std::vector<uint8_t> colour(size_t((3 * W + 3) & ~3) * Hh), grey(size_t((W + 3) & ~3) * Hh);
    BITMAPINFOHEADER ch{}, gh{};
    // Step 1 turns each bit into one full-colour pixel, so the stage sees the cut-out at its own
    // size. The grey image is then derived from it.
    CpMono2Full(rp.cut.data(), uint16_t(W), uint16_t(Hh), &ch, colour.data(), W, Hh, 1, 1);
    ASSERT_EQ(CpFullColor2Gray(&ch, colour.data(), &gh, grey.data(), 1), 1);
    HR_IMAGE_PARAM param;
    HrSetImageParam(&param, 200, 5, 10, -0.1);
    // The cut-out begins at x1 - 64 - x1 % 8, so this is where the region starts inside it. The
    // rectangle below is inclusive and needs no added 1.
    const int left = 64 + rp.x1 % 8;
    VUMOOCR_AREA_SEL area{uint16_t(left), 64, uint16_t(left + rp.x2 - rp.x1), uint16_t(64 + rp.y2 - rp.y1)};
    HR_IMAGE_INFO info{};
    ASSERT_EQ(HrSetImageInfo(&info, W, Hh, 200, &area, colour.data(), grey.data(), rp.cut.data(), &param), 0);
    int32_t en = 0, evn = 0;
    HR_RULEDLINE* eh = nullptr;
    HR_RULEDLINE* ev = nullptr;
    ASSERT_EQ(ExtractKeisen(&info, &en, &eh, &evn, &ev), 0);
    // The counts are checked with ASSERT first, because the loops below use one count to index
    // both arrays.
    ASSERT_EQ(hn, en);
    ASSERT_EQ(vn, evn);
    for (int i = 0; i < hn; ++i) {
        EXPECT_EQ(h[i].sx, eh[i].x1);
        EXPECT_EQ(h[i].sy, eh[i].y1);
        EXPECT_EQ(h[i].ex, eh[i].x2);
    }
    for (int i = 0; i < vn; ++i)
        EXPECT_EQ(v[i].sy, ev[i].y1);
    HrFreeImageInfo(&info);
    FreeHrRuledLine(eh, ev);
    FreeKeisen(h);
    FreeKeisen(v);
}
