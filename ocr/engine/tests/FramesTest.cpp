// Rows of horizontal lines, the frames between them, nested rows, open sides, segment output and
// shaded-frame outlines.
#include "tables/sel/Frames.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"
#include "tables/sel/SelRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using glyphread::memctl::allocationsSinceArmed;
using glyphread::memctl::failNthAllocation;

constexpr int kW = 5; // WAKUMRG of these tests

// These are globals shared with the code under test, so each test sets them before its first call.
// The page of 400 by 300 holds every line drawn here.
void setGeometry() {
    WAKUMRG = kW;
    SIZEX = 400;
    SIZEY = 300;
}

// A horizontal rule of three rows, y to y + 2 inclusive, whose end points lie on the middle row.
// The pair_state of 1 is the starting value that S_ywk_decide changes once it accepts a pair.
YOKO_LINE hline(int x0, int x1, int y) {
    YOKO_LINE l{};
    l.xmin = l.x_left = x0, l.xmax = l.x_right = x1, l.ymin = y, l.ymax = y + 2;
    l.y_left = l.y_right = y + 1;
    l.pair_state = 1;
    return l;
}

// The rows y0 and y1 are both inclusive, so a rule that should reach the lower edge of a
// horizontal rule at y has to end at y + 2.
TATE_LINE vline(int x, int y0, int y1) {
    TATE_LINE v{};
    v.xmin = x, v.xmax = x + 2, v.ymin = v.y_top = y0, v.ymax = v.y_bottom = y1;
    v.x_top = v.x_bottom = x + 1;
    return v;
}

// Lines of a table area with one segment per line, ranked as the line search ranks them.
struct Area {
    std::vector<YOKO_LINE> yoko;
    std::vector<TATE_LINE> tate;
    std::vector<YOKO_SENBUN> ysegs;
    std::vector<TATE_SENBUN> tsegs;
    std::vector<LB32> components = std::vector<LB32>(1); // the component table counts from 1
    // The one entry beyond the capacity is a guard that the capacity test marks and checks for
    // overwriting.
    std::vector<WAKU> frames = std::vector<WAKU>(kHyouMaxFrames + 1);
    int frameCount = 0;
    SEL_COMMON common{};

    // SetCmn allocates the arrays of common, and the destructor gives them back through FreeCmn.
    Area() { EXPECT_EQ(SetCmn(&common, 100, 0), 0); }
    ~Area() { FreeCmn(&common); }

    // Must run after the last line is added and before a search. It leaves the lines where they
    // are and writes each one's rank into order, so tests can append lines in whatever order suits
    // them and still refer to them by index.
    void rank() {
        auto orderBy = [](auto& lines, auto key) {
            std::vector<int> idx(lines.size());
            for (size_t i = 0; i < idx.size(); ++i)
                idx[i] = int(i);
            // The sort is stable, so lines with equal keys keep their index order and the ranks
            // come out the same on each run.
            std::stable_sort(idx.begin(), idx.end(),
                             [&](int a, int b) { return key(lines[a]) < key(lines[b]); });
            // idx[k] is the line at rank k, so this turns the sorted list back into a rank for
            // each line.
            for (size_t k = 0; k < idx.size(); ++k)
                lines[idx[k]].order = int(k);
        };
        orderBy(yoko, [](const YOKO_LINE& l) { return l.ymin; });
        // Sorts by column first and by top row within a column, which works while rows stay below
        // 10000. Two rules at column 110 starting at rows 10 and 90 get the keys 1100010 and
        // 1100090.
        orderBy(tate, [](const TATE_LINE& l) { return l.xmin * 10000 + l.ymin; });
        // The segments are rebuilt from nothing, so ranking again does not double them.
        ysegs.clear();
        tsegs.clear();
        for (size_t i = 0; i < yoko.size(); ++i) {
            YOKO_SENBUN s{};
            s.sx = s.x_left = yoko[i].xmin, s.ex = s.x_right = yoko[i].xmax, s.sy = yoko[i].ymin,
            s.ey = yoko[i].ymax;
            // The segment names its line by index in the vector, not by rank.
            s.line_no = int(i);
            ysegs.push_back(s);
        }
        for (size_t i = 0; i < tate.size(); ++i) {
            TATE_SENBUN s{};
            s.sx = tate[i].xmin, s.ex = tate[i].xmax, s.sy = s.y_top = tate[i].ymin,
            s.ey = s.y_bottom = tate[i].ymax;
            s.line_no = int(i);
            tsegs.push_back(s);
        }
    }

    // The row-by-row frame search of the recognizer: pair, search between the pair, go on from the
    // bottom line.
    void search() {
        // The ranks and segments drive both calls below. With four horizontal rules the pairs are
        // 0 and 1, 1 and 2, 2 and 3. No line then has order 4, and the loop ends.
        rank();
        int topOrder = 0, top = -1, bottom = -1, right = 0, left = 0, first = 1, sub = 0;
        const int ny = int(yoko.size()), nt = int(tate.size());
        while (S_mk_ywk_pair(yoko.data(), tate.data(), nt, ny, &topOrder, &top, &bottom, &right, &left, 2,
                             &first) == 0) {
            first = 0;
            // A failed assertion leaves search() but not the calling test, which goes on to
            // compare the frames found so far.
            ASSERT_EQ(SEL_hyou(nullptr, nt, tate.data(), ny, int(ysegs.size()), ysegs.data(), 0.0,
                               &frameCount, frames.data(), yoko.data(), top, bottom, right + kW, left - kW, 5,
                               0, int(tsegs.size()), tsegs.data(), 20, nullptr, 0, 0, &sub, &common,
                               components.data(), int(components.size()) - 1),
                      0);
            // A full table ends the search here, before another pair is tried.
            if (frameCount >= kHyouMaxFrames) break;
            const int below = yoko[bottom].order + 1;
            if (std::none_of(yoko.begin(), yoko.end(), [&](const YOKO_LINE& l) { return l.order == below; }))
                break;
            // The bottom line becomes the top of the next pair, since neighbouring rows share the
            // rule between them.
            topOrder = yoko[bottom].order;
        }
    }

    // The frames are listed in table order, so comparing with an expected list checks the
    // numbering as well as the positions.
    std::vector<std::array<int, 4>> boxes() const {
        std::vector<std::array<int, 4>> out;
        for (int i = 0; i < frameCount; ++i)
            out.push_back({frames[i].x1, frames[i].y1, frames[i].x2, frames[i].y2});
        return out;
    }
};

// A grid of rules 3 px thick: horizontal rules at rows ys, vertical rules at columns xs.
Area grid(const std::vector<int>& xs, const std::vector<int>& ys) {
    // Rules run to the outer edge of the last crossing rule, hence the + 2. Columns 10 to 310 give
    // horizontal rules from 10 to 312, and the corners close without a gap.
    Area a;
    for (int y : ys)
        a.yoko.push_back(hline(xs.front(), xs.back() + 2, y));
    for (int x : xs)
        a.tate.push_back(vline(x, ys.front(), ys.back() + 2));
    return a;
}

TEST(GlyphreadFrames, AGridGivesOneFramePerCellAndOneOuterRecord) {
    setGeometry();
    Area a = grid({10, 110, 210, 310}, {10, 50, 90, 130});
    a.search();
    // A frame includes the full thickness of the rules around it, so neighbours overlap by one
    // rule: the first cell ends at 112 and the second starts at 110.
    std::vector<std::array<int, 4>> expected;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            expected.push_back({10 + 100 * c, 10 + 40 * r, 112 + 100 * c, 52 + 40 * r});
    EXPECT_EQ(a.boxes(), expected);
    // Frame 4 is the middle cell of the three by three, row 1 and column 1. Its sides are
    // therefore the rules with index 1 and 2 in both directions.
    const WAKU& f = a.frames[4];
    EXPECT_EQ(f.top_line, 1);
    EXPECT_EQ(f.bottom_line, 2);
    EXPECT_EQ(f.left_line, 1);
    EXPECT_EQ(f.right_line, 2);
    for (const auto& l : a.yoko)
        EXPECT_EQ(l.used, 1);
    // The rows continue one outer record from the first row's top to the last row's bottom.
    ASSERT_EQ(a.common.band_count, 1);
    const CORNER_WORK& c = a.common.band[0];
    // Rules 0 to 3 in both directions, columns 10 to 312 and rows 10 to 132: the extent of the
    // whole grid, not that of its last row.
    const std::array<int, 8> got = {c.top_line, c.bottom_line, c.left_line, c.right_line,
                                    c.x_left,   c.x_right,     c.y_top,     c.y_bottom};
    EXPECT_EQ(got, (std::array<int, 8>{0, 3, 0, 3, 10, 312, 10, 132}));
}

TEST(GlyphreadFrames, SpanningCellsAndNestedRows) {
    setGeometry();
    // The middle row has no rule at column 110: its first two cells are one frame.
    Area span = grid({10, 210, 310}, {10, 50, 90, 130});
    // The two pieces at column 110 stand behind the full rules in the vector, so the left-to-right
    // order of the cells rests on rank() and not on the index.
    span.tate.push_back(vline(110, 10, 52));
    span.tate.push_back(vline(110, 90, 132));
    span.search();
    EXPECT_EQ(span.boxes(), (std::vector<std::array<int, 4>>{{10, 10, 112, 52},
                                                             {110, 10, 212, 52},
                                                             {210, 10, 312, 52},
                                                             {10, 50, 212, 92},
                                                             {210, 50, 312, 92},
                                                             {10, 90, 112, 132},
                                                             {110, 90, 212, 132},
                                                             {210, 90, 312, 132}}));

    // One row of two cells; the right one is split by a rule at row 70 into two rows of two cells:
    // its frames are replaced by the nested ones, numbered by sub-row.
    auto nested = [](int componentWidth) {
        Area a = grid({10, 160, 235, 310}, {10, 130});
        a.tate[1].ymin = 10; // the nested table's rules reach the outer ones
        // This rule has index 2 but rank 1, between the outer rules at rows 10 and 130. It stops
        // at column 160, so it splits the right cell alone.
        a.yoko.push_back(hline(160, 312, 70));
        for (const int x : {165, 240})
            for (int k = 0; k < 4; ++k)
                a.components.push_back(LB32{uint32_t(a.components.size()), uint32_t(x + k), 20,
                                            uint32_t(x + k + componentWidth - 1), 29, 0, 0});
        a.search();
        return a;
    };
    Area a = nested(10);
    // The nested frames take the place of the split cells and go down each column before moving
    // right, so entries 1 and 2 are the upper and lower half of the same cell.
    EXPECT_EQ(a.boxes(), (std::vector<std::array<int, 4>>{{10, 10, 162, 132},
                                                          {160, 10, 237, 72},
                                                          {160, 70, 237, 132},
                                                          {235, 10, 312, 72},
                                                          {235, 70, 312, 132}}));
    EXPECT_EQ(a.frames[1].sub_row, 1);
    EXPECT_EQ(a.frames[2].sub_row, 2);
    EXPECT_EQ(a.yoko[2].state, 2) << "the inner rule is a nested row line";
    // Characters half as wide as the cell: no nested search, the cells stay whole.
    Area wide = nested(40);
    EXPECT_EQ(wide.boxes(), (std::vector<std::array<int, 4>>{
                                {10, 10, 162, 132}, {160, 10, 237, 132}, {235, 10, 312, 132}}));
}

TEST(GlyphreadFrames, ANestedTableInACornerOfACellGivesSubFrames) {
    setGeometry();
    // One row of two cells; in the top-left corner of the right cell a 2 x 2 table hangs from the cell's
    // left and top rules: inner rules at rows 50 and 90 from column 160 to 242, columns 200 and 240.
    Area a = grid({10, 160, 310}, {10, 130});
    // The inner rules end at 242, the outer edge of the vertical rule at 240, and leave the rest
    // of the cell to the right and below open.
    a.yoko.push_back(hline(160, 242, 50));
    a.yoko.push_back(hline(160, 242, 90));
    a.tate.push_back(vline(200, 10, 92));
    a.tate.push_back(vline(240, 10, 92));
    a.search();
    // Unlike a nested row, a corner table leaves its cell in place. The cell stays as frame 1 with
    // a count of 4, and the sub-frames follow after the row's own frames, marked by sub_mark.
    EXPECT_EQ(a.boxes(), (std::vector<std::array<int, 4>>{{10, 10, 162, 132},
                                                          {160, 10, 312, 132},
                                                          {160, 10, 202, 52},
                                                          {200, 10, 242, 52},
                                                          {160, 50, 202, 92},
                                                          {200, 50, 242, 92}}));
    EXPECT_EQ(a.frames[1].subframe_count, 4);
    EXPECT_EQ(a.frames[0].subframe_count, 0);
    for (int k = 2; k < 6; ++k)
        EXPECT_EQ(a.frames[k].sub_mark, 1) << k;
    EXPECT_EQ(a.frames[1].sub_mark, 0);
}

TEST(GlyphreadFrames, PairsOfLinesThatDifferAtTheEnds) {
    setGeometry();
    struct Case {
        const char* what;
        int tx0, tx1, bx0, bx1;
        bool joining; // two vertical lines join the pair inside the shorter line
        // The expected right and left are compared when the answer is 0. The zeros in the other
        // cases are fillers.
        int mode, answer, right, left, topState, bottomState;
    };
    // The bounds are those of the accepted stretch widened by WAKUMRG: 310 + 5 and 10 - 5 for
    // equal ends, 260 + 5 and 60 - 5 for the shorter line. The same joined pair is refused in mode
    // 2 and accepted in mode 1.
    const Case cases[] = {
        {"equal ends", 10, 310, 12, 308, false, 2, 0, 315, 5, 0, 0},
        {"top longer at both ends, mode 2", 10, 310, 60, 260, true, 2, 1, 0, 0, 1, 1},
        {"top longer at both ends, mode 1", 10, 310, 60, 260, true, 1, 0, 265, 55, 2, 0},
        {"top longer, nothing joins", 10, 310, 60, 260, false, 1, 4, 0, 0, 1, 1},
        {"top shorter at both ends, mode 2", 60, 260, 10, 310, false, 2, 0, 265, 55, 0, 3},
        {"no overlap", 10, 100, 200, 310, false, 1, 4, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        std::vector<YOKO_LINE> yoko = {hline(c.tx0, c.tx1, 10), hline(c.bx0, c.bx1, 60)};
        std::vector<TATE_LINE> tate;
        // The rules cover columns 60 to 62 and 258 to 260, just inside the ends of the shorter
        // line, and rows 10 to 62, the full height of the pair.
        if (c.joining) tate = {vline(60, 10, 62), vline(258, 10, 62)};
        int right = 0, left = 0;
        EXPECT_EQ(S_ywk_decide(int(tate.size()), tate.data(), yoko.data(), 0, 1, &right, &left, c.mode),
                  c.answer)
            << c.what;
        if (c.answer == 0) {
            EXPECT_EQ(right, c.right) << c.what;
            EXPECT_EQ(left, c.left) << c.what;
            EXPECT_EQ(yoko[0].state, 1) << c.what;
        }
        // A refused pair keeps both states at 1. In an accepted one the line whose length is used
        // up goes to 0, while a longer line goes to 2 as the top or to 3 as the bottom.
        EXPECT_EQ(yoko[0].pair_state, c.topState) << c.what;
        EXPECT_EQ(yoko[1].pair_state, c.bottomState) << c.what;
    }
    // From here one property at a time is spoiled on a pair with equal ends and put back before
    // the next call, so each answer has a single cause.
    std::vector<YOKO_LINE> yoko = {hline(10, 310, 10), hline(10, 310, 60)};
    int right = 0, left = 0;
    yoko[1].state = -1;
    EXPECT_EQ(S_ywk_decide(0, nullptr, yoko.data(), 0, 1, &right, &left, 2), 1) << "removed bottom";
    yoko[1].state = 0;
    // Row 12 is still inside the top line, which covers rows 10 to 12.
    yoko[1].ymin = 12;
    EXPECT_EQ(S_ywk_decide(0, nullptr, yoko.data(), 0, 1, &right, &left, 2), 1) << "bottom not below";
    yoko[1].ymin = 60;
    yoko[0].pair_state = yoko[1].pair_state = 2;
    EXPECT_EQ(S_ywk_decide(0, nullptr, yoko.data(), 0, 1, &right, &left, 2), 5) << "both used up";
}

TEST(GlyphreadFrames, TheFrameTableStopsAtItsCapacity) {
    setGeometry();
    Area a = grid({10, 110, 210, 310}, {10, 50, 90, 130});
    // One free slot is left, so the first cell must take it and the second must find the table
    // full.
    a.frameCount = kHyouMaxFrames - 1;
    a.frames[kHyouMaxFrames].x1 = 777;
    a.search();
    EXPECT_EQ(a.frameCount, kHyouMaxFrames);
    EXPECT_EQ(a.frames[kHyouMaxFrames].x1, 777);
    // The last slot holds the first cell of the grid, which ends at 112.
    EXPECT_EQ(a.frames[kHyouMaxFrames - 1].x2, 112);

    // A full outer-record list takes no record, from the frame search or the shaded outlines; the
    // list holds exactly 100 (the sanitizer build sees any write past it).
    Area full = grid({10, 110, 210}, {10, 50, 90});
    full.common.band_count = kHyouMaxCorners;
    full.search();
    // The four cells are still found; a full outer-record list costs the records and not the
    // frames.
    EXPECT_EQ(full.frameCount, 4);
    EXPECT_EQ(full.common.band_count, kHyouMaxCorners);
    for (int i = 0; i < full.frameCount; ++i)
        full.frames[i].inner_lbl = 1;
    // The answer is 1 here as well, so a full list is not reported as a failure.
    EXPECT_EQ(SEL_makeAMITENinf(full.frames.data(), full.frameCount, &full.common), 1);
    EXPECT_EQ(full.common.band_count, kHyouMaxCorners);

    // The column order of the vertical lines cannot be allocated: 10, and no frame.
    Area b = grid({10, 110, 210}, {10, 50});
    // SEL_hyou is called directly here, so the ranks and segments that search() would have
    // prepared have to be made first.
    b.rank();
    int sub = 0;
    // The hook is armed after the area is built and ranked, so the first allocation it counts is
    // one made by SEL_hyou.
    failNthAllocation(1);
    const int rc = SEL_hyou(nullptr, 3, b.tate.data(), 2, 2, b.ysegs.data(), 0.0, &b.frameCount,
                            b.frames.data(), b.yoko.data(), 0, 1, 400, 0, 5, 0, 3, b.tsegs.data(), 20,
                            nullptr, 0, 0, &sub, &b.common, nullptr, 0);
    failNthAllocation(0);
    EXPECT_EQ(rc, 10);
    EXPECT_EQ(b.frameCount, 0);
}

TEST(GlyphreadFrames, OpenSidedTablesGetBorderLines) {
    setGeometry();
    const LB32 area{1, 0, 0, 300, 200, 0, 0};
    struct Case {
        const char* what;
        std::vector<TATE_LINE> tate;
        int longLines;
        std::vector<std::array<int, 2>> added; // xmin, xmax
    };
    const Case cases[] = {
        {"both sides open", {vline(150, 10, 162)}, 4, {{0, 2}, {298, 300}}},
        {"right side open", {vline(1, 10, 162)}, 4, {{298, 300}}},
        {"both sides closed", {vline(0, 10, 162), vline(298, 10, 162)}, 4, {}},
        {"two long lines only", {}, 2, {}},
    };
    for (const Case& c : cases) {
        std::vector<YOKO_LINE> yoko;
        for (int k = 0; k < c.longLines; ++k)
            yoko.push_back(hline(0, 300, 10 + 50 * k));
        // The lines are made without an Area, so their ranks are set by hand. They already run
        // from top to bottom.
        for (size_t k = 0; k < yoko.size(); ++k)
            yoko[k].order = int(k);
        std::vector<TATE_LINE> tate = c.tate;
        // SEL_tline_add appends in place and raises the counts, so both arrays need their full
        // capacity beforehand.
        tate.resize(kHyouMaxLines);
        std::vector<TATE_SENBUN> segs(kHyouMaxSegments);
        int tateCount = int(c.tate.size()), segCount = 0;
        SEL_tline_add(yoko.data(), int(yoko.size()), tate.data(), segs.data(), &tateCount, &segCount, 0.0,
                      &area, 40);
        ASSERT_EQ(tateCount, int(c.tate.size() + c.added.size())) << c.what;
        for (size_t k = 0; k < c.added.size(); ++k) {
            // Added lines follow the given ones and run from the top of the first long line to the
            // bottom of the last: four lines from row 10, 50 apart, end at row 162.
            const TATE_LINE& v = tate[c.tate.size() + k];
            EXPECT_EQ(v.xmin, c.added[k][0]) << c.what;
            EXPECT_EQ(v.xmax, c.added[k][1]) << c.what;
            EXPECT_EQ(v.ymin, 10) << c.what;
            EXPECT_EQ(v.ymax, 162) << c.what;
            EXPECT_EQ(v.merged, 1) << c.what;
        }
        // 153 rows in pieces of 40: four segments per added line, the last ending at the line's end.
        ASSERT_EQ(segCount, 4 * int(c.added.size())) << c.what;
        if (segCount) {
            // The pieces start at rows 10, 50, 90 and 130. The last is cut to 33 rows and ends at
            // 162, not at 169.
            EXPECT_EQ(segs[3].sy, 130) << c.what;
            EXPECT_EQ(segs[3].ey, 162) << c.what;
            EXPECT_EQ(segs[3].line_no, -1) << c.what;
        }
    }
}

TEST(GlyphreadFrames, LinesNoFrameUsesAreOutputWithTheirSegments) {
    setGeometry();
    std::vector<YOKO_LINE> yoko = {hline(10, 310, 10), hline(10, 200, 60), hline(20, 90, 100),
                                   hline(10, 310, 140)};
    yoko[0].used = 1;                     // a frame side
    yoko[3].used = 1, yoko[3].state = -1; // removed: output
    YOKO_SENBUN a{}, b{};
    a.x_left = 10, a.x_right = 99, a.sy = 60, a.ey = 62, a.line_no = 1, a.kind = 0x80000002u;
    b.x_left = 100, b.x_right = 200, b.sy = 61, b.ey = 63, b.line_no = 1;
    const std::vector<YOKO_SENBUN> segs = {a, b};
    // Each run works on its own copy of the lines, so what one call changes in them cannot affect
    // the next.
    auto run = [&](int linesOnly, HYOU_INF* table) {
        std::vector<YOKO_LINE> lines = yoko;
        return OutSegmtYoko(1, table, int(lines.size()), lines.data(), int(segs.size()), segs.data(),
                            linesOnly);
    };
    auto* table = static_cast<HYOU_INF*>(GR_MALLOC(sizeof(HYOU_INF)));
    *table = HYOU_INF{};
    ASSERT_EQ(run(0, table), 0);
    ASSERT_EQ(table->yoko_count, 3);
    const KEISEN_INF& e = table->yoko[0];
    EXPECT_EQ(e.org_index, 1);
    ASSERT_EQ(e.seg_count, 2);
    EXPECT_EQ(e.seg[0].width, 2) << "the mark bit is not output";
    EXPECT_EQ(e.seg[1].sx, 100);
    EXPECT_EQ(table->yoko[1].seg_count, 1) << "a line without segments gives its own box";
    EXPECT_EQ(table->yoko[1].seg[0].sx, 20);
    EXPECT_EQ(table->yoko[1].seg[0].ey, 102);
    EXPECT_EQ(table->yoko[2].org_index, 3);
    FreeHYOU(table, 1);

    table = static_cast<HYOU_INF*>(GR_MALLOC(sizeof(HYOU_INF)));
    *table = HYOU_INF{};
    ASSERT_EQ(run(1, table), 0);
    EXPECT_EQ(table->yoko_count, 0) << "lines only: every line is kept as a line";
    FreeHYOU(table, 1);

    // Every failed allocation answers 10 and leaves what was filled to the table's owner.
    failNthAllocation(1 << 30);
    table = static_cast<HYOU_INF*>(GR_MALLOC(sizeof(HYOU_INF)));
    *table = HYOU_INF{};
    // The table itself was allocated after arming, so its share is taken off to leave the
    // allocations of run().
    const int64_t base = allocationsSinceArmed();
    ASSERT_EQ(run(0, table), 0);
    const int64_t total = allocationsSinceArmed() - base;
    FreeHYOU(table, 1);
    for (int64_t n = 1; n <= total; ++n) {
        table = static_cast<HYOU_INF*>(GR_MALLOC(sizeof(HYOU_INF)));
        *table = HYOU_INF{};
        // Armed after the table exists, so that n counts within run() and the owner is there to
        // free whatever a failed run has already attached.
        failNthAllocation(n);
        EXPECT_EQ(run(0, table), 10) << "allocation " << n;
        failNthAllocation(0);
        FreeHYOU(table, 1);
    }
}

TEST(GlyphreadFrames, ShadedNeighboursCollapseIntoOneOutline) {
    setGeometry();
    auto frame = [](int x1, int x2, int top, int bottom, int left, int right, int shaded) {
        WAKU f{};
        f.x1 = x1, f.x2 = x2, f.y1 = 10, f.y2 = 50;
        f.top_line = top, f.bottom_line = bottom, f.left_line = left, f.right_line = right;
        f.inner_lbl = shaded;
        return f;
    };
    std::vector<WAKU> frames = {frame(10, 110, 0, 1, 0, 1, 1), frame(110, 210, 0, 1, 1, 2, 1),
                                frame(210, 310, 0, 1, 2, 3, 0)};
    frames[1].corner_flags = 0x40;
    SEL_COMMON common{};
    ASSERT_EQ(SetCmn(&common, 200, 0), 0);
    EXPECT_EQ(common.rmargin, 30);
    EXPECT_EQ(common.rsize, 30);
    EXPECT_EQ(common.rmin, 10);
    // An outer record from before shares the top line and the left line.
    common.band[0] = CORNER_WORK{0, 5, 0, 9, 10, 400, 10, 200, 0, 0};
    common.band_count = 1;
    EXPECT_EQ(SEL_makeAMITENinf(frames.data(), 3, &common), 1);
    ASSERT_EQ(common.band_count, 2);
    const CORNER_WORK& c = common.band[1];
    EXPECT_EQ(c.x_left, 10);
    EXPECT_EQ(c.x_right, 210);
    EXPECT_EQ(c.right_line, 2);
    // The new record has the same top and left lines as the one before it, and its sub value of 1
    // tells the two apart.
    EXPECT_EQ(c.sub, 1);
    // The 0x40 comes from the second frame alone, so the flags of the merged frames are combined
    // and not taken from the first.
    EXPECT_EQ(c.flags, 0x80 | 0x40);
    EXPECT_EQ(frames[1].x1, 110) << "the frames themselves are untouched";
    FreeCmn(&common);
    EXPECT_EQ(common.band, nullptr);

    // Each of the three allocations fails in turn. Both pointers must be null afterwards, so a
    // failed SetCmn leaves its caller nothing to free.
    for (int n = 1; n <= 3; ++n) {
        failNthAllocation(n);
        EXPECT_EQ(SetCmn(&common, 200, 0), 10) << "allocation " << n;
        failNthAllocation(0);
        EXPECT_EQ(common.tcorner, nullptr);
        EXPECT_EQ(common.band, nullptr);
    }
    // A failure here answers -1, not the 10 of SetCmn. The common record holds no arrays at this
    // point, so the call has to give up before it touches them.
    failNthAllocation(1);
    EXPECT_EQ(SEL_makeAMITENinf(frames.data(), 3, &common), -1);
    failNthAllocation(0);
}

} // namespace
