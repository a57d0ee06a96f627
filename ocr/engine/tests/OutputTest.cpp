// Output of an accepted table: frames with their rectangles, outer-frame lines, corner records and
// the kept ruled lines.
#include "tables/sel/Output.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using glyphread::memctl::allocationsSinceArmed;
using glyphread::memctl::failNthAllocation;

WAKU frame(int x1, int x2, int y1, int y2, int border) {
    WAKU f{};
    f.x1 = x1, f.x2 = x2, f.y1 = y1, f.y2 = y2;
    f.sx = x1 + border, f.ex = x2 - border, f.sy = y1 + border, f.ey = y2 - border;
    f.top_line = 0, f.bottom_line = 1, f.left_line = 0, f.right_line = 1;
    return f;
}

// The table comes from GR_MALLOC because FreeHYOU releases it. Clearing it at once matters for the
// failure tests, where FreeHYOU gets a table that was filled only in part.
HYOU_INF* newTable() {
    auto* t = static_cast<HYOU_INF*>(GR_MALLOC(sizeof(HYOU_INF)));
    *t = HYOU_INF{};
    return t;
}

// Regroups the flat array, four numbers to a rectangle, so rect_count counts rectangles and not
// numbers. With a count of 0 the array is not touched and may be null.
std::vector<std::array<int, 4>> rectsOf(const WAKU_INF& w) {
    std::vector<std::array<int, 4>> out;
    for (int k = 0; k < w.rect_count; ++k)
        out.push_back({w.rect[4 * k], w.rect[4 * k + 1], w.rect[4 * k + 2], w.rect[4 * k + 3]});
    return out;
}

// Lines enough for the frames of these tests: horizontal line i at row 10 i, vertical line i at
// column 10 i.
struct Lines {
    std::vector<YOKO_LINE> yoko = std::vector<YOKO_LINE>(40);
    std::vector<TATE_LINE> tate = std::vector<TATE_LINE>(40);
    Lines() {
        for (int i = 0; i < 40; ++i) {
            yoko[i].xmin = 0, yoko[i].xmax = 400, yoko[i].ymin = 10 * i, yoko[i].ymax = 10 * i + 1;
            tate[i].xmin = 10 * i, tate[i].xmax = 10 * i + 1, tate[i].ymin = 0, tate[i].ymax = 400;
        }
    }
};

TEST(GlyphreadOutput, FramesGetTheirInsidesAndRectangles) {
    Lines lines;
    SEL_COMMON common{};
    common.rsize = 10;
    struct Case {
        const char* what;
        std::vector<WAKU> frames;
        int a;
        std::vector<std::array<int, 4>> rects;
    };
    // The inside 10, 5, 20, 9 doubles to 20, 10, 40, 18 at scale 2, and the expected rectangle 22,
    // 11, 38, 18 lies just within that.
    WAKU diagonal = frame(7, 23, 2, 12, 3);
    diagonal.naname = 1;
    WAKU rounded = frame(0, 100, 0, 100, 3);
    // Two corner bits give two notches, top left and bottom right. With rsize 10 they reach from
    // the outer corner to 10 and back from 100 to 90, cut to the inside of the frame.
    rounded.round_flags = 0x80 | 0x20;
    WAKU parent = frame(0, 200, 0, 200, 3);
    parent.subframe_count = 1;
    WAKU sub = frame(0, 100, 0, 100, 3);
    sub.right_line = 5; // its right side is a line of the nested table
    const Case cases[] = {
        {"a diagonal frame: its inside, scaled", {diagonal}, 2, {{22, 11, 38, 18}}},
        {"rounded corners: notches", {rounded}, 1, {{4, 3, 10, 10}, {90, 90, 96, 97}}},
        {"a nested line reaching in", {parent, sub}, 1, {{50, 3, 51, 100}}},
        {"a plain frame: none", {frame(0, 100, 0, 100, 3)}, 1, {}},
    };
    for (const Case& c : cases) {
        HYOU_INF* t = newTable();
        ASSERT_EQ(OutCellInf(1, t, int(c.frames.size()), c.frames.data(), lines.tate.data(),
                             lines.yoko.data(), &common, c.a),
                  0);
        // A sub-frame follows its parent in the input and is folded into it, so parent and sub
        // together still make one output frame.
        ASSERT_EQ(t->waku_count, 1) << c.what;
        EXPECT_EQ(rectsOf(t->waku[0]), c.rects) << c.what;
        FreeHYOU(t, 1);
    }
    // The diagonal frame: inside, outer box, line order left, top, right, bottom, and kind 2.
    HYOU_INF* t = newTable();
    // Four different indices, so that a swapped pair in the output order would show.
    diagonal.left_line = 4, diagonal.top_line = 6, diagonal.right_line = 5, diagonal.bottom_line = 7;
    OutCellInf(1, t, 1, &diagonal, lines.tate.data(), lines.yoko.data(), &common, 2);
    const WAKU_INF& w = t->waku[0];
    // The scale of 2 applies to the rectangles alone; the inside and the outer box stay in
    // unscaled coordinates.
    EXPECT_EQ((std::array<int, 4>{w.x0, w.y0, w.x1, w.y1}), (std::array<int, 4>{10, 5, 20, 9}));
    EXPECT_EQ((std::array<int, 4>{w.line_idx[0], w.line_idx[1], w.line_idx[2], w.line_idx[3]}),
              (std::array<int, 4>{4, 6, 5, 7}));
    EXPECT_EQ(w.kind, 2);
    FreeHYOU(t, 1);
}

TEST(GlyphreadOutput, SubFramesBeyondSixteenGiveNoRectangles) {
    Lines lines;
    SEL_COMMON common{};
    common.rsize = 10;
    for (const int subs : {16, 17}) {
        std::vector<WAKU> frames;
        WAKU parent = frame(0, 390, 0, 390, 3);
        // The sub-frames are found by position: this many entries after the parent belong to it.
        parent.subframe_count = subs;
        parent.round_flags = 0xF0;
        frames.push_back(parent);
        for (int k = 0; k < subs; ++k) {
            WAKU s = frame(0, 390, 0, 390, 3);
            s.right_line = 2 + k; // every sub-frame brings one line of its own
            frames.push_back(s);
        }
        frames.push_back(frame(0, 50, 0, 50, 3)); // the next frame after the sub-frames
        HYOU_INF* t = newTable();
        ASSERT_EQ(OutCellInf(1, t, int(frames.size()), frames.data(), lines.tate.data(), lines.yoko.data(),
                             &common, 1),
                  0);
        ASSERT_EQ(t->waku_count, 2) << subs;
        if (subs == 16) {
            EXPECT_EQ(t->waku[0].rect_count, 20) << "16 line pieces and 4 corners";
        } else {
            // One sub-frame too many drops the corner notches as well, not just the surplus line.
            EXPECT_EQ(t->waku[0].rect_count, 0);
            EXPECT_EQ(t->waku[0].rect, nullptr);
        }
        // The value 50 instead of 390 shows that all the sub-frames were stepped over, even when
        // their rectangles were given up.
        EXPECT_EQ(t->waku[1].outer[1], 50);
        FreeHYOU(t, 1);
    }
    // A failed rectangle array answers 10; the frames written stay with the table and are freed with it.
    std::vector<WAKU> frames = {frame(0, 50, 0, 50, 3), frame(50, 100, 0, 50, 3)};
    // Two plain frames yield no rectangles, yet the call makes at least three allocations. The
    // table is made before the hook is armed, so its own allocation is not counted.
    for (int n = 1; n <= 3; ++n) {
        HYOU_INF* t = newTable();
        failNthAllocation(n);
        const int rc = OutCellInf(1, t, 2, frames.data(), lines.tate.data(), lines.yoko.data(), &common, 1);
        failNthAllocation(0);
        EXPECT_EQ(rc, 10) << "allocation " << n;
        FreeHYOU(t, 1);
    }
}

TEST(GlyphreadOutput, CornerRecordsAndThePageLimit) {
    Lines lines;
    lines.yoko[1].thickness = 2, lines.yoko[3].thickness = 2, lines.tate[1].thickness = 4,
    lines.tate[4].thickness = 4;
    lines.yoko[1].y_left = 10, lines.yoko[1].y_right = 12;
    SEL_COMMON common{};
    ASSERT_EQ(SetCmn(&common, 100, 0), 0);
    common.band[0] = CORNER_WORK{1, 3, 1, 4, 10, 41, 10, 31, 0x80, 0};
    common.band[1] = CORNER_WORK{1, 3, 1, 4, 10, 41, 10, 31, 0, 1};
    common.band_count = 2;
    HYOU_INF* t = newTable();
    int counter = 0;
    ASSERT_EQ(OutCornerInf(1, t, &common, lines.tate.data(), lines.yoko.data(), 2, &counter), 0);
    EXPECT_EQ(counter, 2);
    ASSERT_EQ(t->corner_count, 2);
    const NKR_CORNER_SEL& c = t->corner[0];
    // At scale 2 the box 10, 10, 41, 31 becomes 20, 20, 82, 62, and each side then moves out by 2.
    EXPECT_EQ((std::array<int, 4>{c.left, c.top, c.right, c.bottom}), (std::array<int, 4>{18, 18, 84, 64}));
    // The top line spans 0 to 400, doubled to 800. Its ends at heights 10 and 12 average 11,
    // doubled to 22.
    EXPECT_EQ((std::array<int, 4>{c.topRect[0], c.topRect[1], c.topRect[2], c.topRect[3]}),
              (std::array<int, 4>{0, 22, 800, 22}));
    EXPECT_EQ(c.cornerFlags, 0x80);
    EXPECT_EQ(c.cornerMargin, 30);
    // The mean thickness of the four sides, (2 + 2 + 4 + 4) / 4, not scaled.
    EXPECT_FLOAT_EQ(c.lineWidth, 3.0f);
    EXPECT_EQ(t->corner[1].subTableMark, 1);
    FreeHYOU(t, 1);

    // The page's 101st record is written, the 102nd answers 20.
    t = newTable();
    // The counter belongs to the page and carries on from table to table, so an empty table can
    // still be refused a record.
    counter = 100;
    EXPECT_EQ(OutCornerInf(1, t, &common, lines.tate.data(), lines.yoko.data(), 2, &counter), 20);
    EXPECT_EQ(counter, 101);
    FreeHYOU(t, 1);
    t = newTable();
    failNthAllocation(1);
    // The counter is already at 101 here, yet the answer is 10 and not 20: the allocation comes
    // before the limit check.
    EXPECT_EQ(OutCornerInf(1, t, &common, lines.tate.data(), lines.yoko.data(), 2, &counter), 10);
    failNthAllocation(0);
    FreeHYOU(t, 1);
    FreeCmn(&common);
}

TEST(GlyphreadOutput, OuterFrameLinesAreMarkedAndRoundedOnesPulledBack) {
    Lines lines;
    SEL_COMMON common{};
    ASSERT_EQ(SetCmn(&common, 100, 0), 0);
    common.rsize = 5;
    // An outer frame over lines 1..30 and one inside it over lines 10..20, rounded.
    common.band[0] = CORNER_WORK{1, 30, 1, 30, 10, 301, 10, 301, 0, 0};
    common.band[1] = CORNER_WORK{10, 20, 10, 20, 100, 201, 100, 201, 0x80, 0};
    common.band_count = 2;
    for (const int i : {10, 20}) {
        // The inner lines are cut to their frame's box, since the pull-back moves the line ends:
        // with rsize 5, 100 becomes 105 and 201 becomes 196. One corner bit is enough to move both
        // ends.
        lines.yoko[i].xmin = 100, lines.yoko[i].xmax = 201;
        lines.tate[i].ymin = 100, lines.tate[i].ymax = 201;
    }
    // A global switch, set back right after the call so that other tests do not inherit it.
    OVERLAY = 1;
    OutWakuFlagCheck(&common, lines.tate.data(), lines.yoko.data());
    OVERLAY = 0;
    EXPECT_EQ(lines.yoko[1].kind, 8);
    EXPECT_EQ(lines.tate[30].kind, 8);
    EXPECT_EQ(lines.yoko[10].kind, 0) << "inside another outer frame: not an outer line";
    EXPECT_EQ(lines.tate[20].kind, 0);
    EXPECT_EQ(lines.yoko[10].xmin, 105);
    EXPECT_EQ(lines.yoko[10].xmax, 196);
    EXPECT_EQ(lines.tate[10].ymin, 105);
    EXPECT_EQ(lines.yoko[1].xmin, 0) << "square outer frame: kept";
    FreeCmn(&common);
}

TEST(GlyphreadOutput, KeptRuledLinesAndTheirPositions) {
    auto line = [](int used, int state, int kind, int merged) {
        YOKO_LINE l{};
        l.xmin = 10, l.xmax = 90, l.y_left = 5, l.y_right = 7, l.thickness = 2;
        l.used = used, l.state = state, l.kind = kind, l.merged = merged;
        return l;
    };
    // Entries of the lines no frame used, as the segment output left them: one per unused line.
    auto fill = [](HYOU_INF* t, int n) {
        // The entries and their segments come from GR_MALLOC because the code under test and
        // FreeHYOU take them over.
        t->yoko = static_cast<KEISEN_INF*>(GR_MALLOC(sizeof(KEISEN_INF) * n));
        for (int k = 0; k < n; ++k) {
            t->yoko[k] = KEISEN_INF{};
            t->yoko[k].seg = static_cast<SENBUN_INF*>(GR_MALLOC(sizeof(SENBUN_INF)));
            t->yoko[k].seg_count = 1;
        }
        t->yoko_count = n;
    };
    struct Case {
        const char* what;
        int allLines, diagonalsOut;
        std::vector<int> kept; // org_index of the kept lines
        int position3, position2;
    };
    const Case cases[] = {
        {"frame sides only", 0, 0, {0, 3}, 1, 2},
        {"every line", 1, 0, {0, 1, 2, 3, 4}, 3, 2},
        {"diagonals too", 0, 1, {0, 2, 3}, 2, 1},
    };
    for (const Case& c : cases) {
        // In order: a used line, an unused one, an unused one of kind 3 that is kept when
        // diagonals go out, a used one with state 1, and a merged one with state -1 that stays
        // only when all lines are asked for.
        std::vector<YOKO_LINE> yoko = {line(1, 0, 0, 0), line(0, 0, 0, 0), line(0, 0, 3, 0), line(1, 1, 0, 0),
                                       line(0, -1, 0, 1)};
        HYOU_INF* t = newTable();
        fill(t, 5);
        NANAMESEN_OUT = c.diagonalsOut;
        ASSERT_EQ(SEL_SetRuledLine(yoko.data(), 5, nullptr, 0, nullptr, 0, nullptr, 0, t, c.allLines), 0);
        NANAMESEN_OUT = 0;
        std::vector<int> kept;
        for (int k = 0; k < t->yoko_count; ++k)
            kept.push_back(t->yoko[k].org_index);
        EXPECT_EQ(kept, c.kept) << c.what;
        EXPECT_EQ(t->tate, nullptr) << "no vertical line kept";
        EXPECT_EQ(t->tate_count, 0);
        EXPECT_EQ(t->yoko[0].sy, 5);
        EXPECT_EQ(t->yoko[0].ey, 7);
        EXPECT_EQ(t->yoko[0].valid, 1);
        // Positions of kept lines replace the indices; an index of a line not kept stays.
        t->waku = static_cast<WAKU_INF*>(GR_MALLOC(sizeof(WAKU_INF)));
        t->waku[0] = WAKU_INF{};
        t->waku[0].line_idx[1] = 3, t->waku[0].line_idx[3] = 2;
        t->waku_count = 1;
        // Success is 1 here, unlike the output calls above, which answer 0.
        EXPECT_EQ(RelateRuledLine(t), 1);
        EXPECT_EQ(t->waku[0].line_idx[1], c.position3) << c.what;
        EXPECT_EQ(t->waku[0].line_idx[3], c.position2) << c.what;
        FreeHYOU(t, 1);
    }
    // A failed allocation answers 10 and leaves the table as it was.
    std::vector<YOKO_LINE> yoko = {line(1, 0, 0, 0), line(0, 0, 0, 0)};
    HYOU_INF* t = newTable();
    fill(t, 2);
    failNthAllocation(1);
    EXPECT_EQ(SEL_SetRuledLine(yoko.data(), 2, nullptr, 0, nullptr, 0, nullptr, 0, t, 0), 10);
    failNthAllocation(0);
    EXPECT_EQ(t->yoko_count, 2);
    EXPECT_NE(t->yoko[1].seg, nullptr);
    FreeHYOU(t, 1);
}

} // namespace
