#include "lineexe/Slant.h"
#include "LineExeTestUtil.h"
#include "api/EngineParams.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct R {
    int x, y, w, h;
};

// A heap line array, one line per list of rectangles, each line's box the union of its rectangles.
TEXT_LINE* makeLines(const std::vector<std::vector<R>>& spec) {
    auto* lines = static_cast<TEXT_LINE*>(GR_CALLOC(spec.size(), sizeof(TEXT_LINE)));
    for (size_t i = 0; i < spec.size(); ++i) {
        TEXT_LINE& l = lines[i];
        const auto n = spec[i].size();
        l.rects = static_cast<RECT_NODE*>(GR_CALLOC(n, sizeof(RECT_NODE)));
        l.count = static_cast<int16_t>(n);
        l.direction = 1;
        int x1 = 1 << 20, y1 = 1 << 20, x2 = -1, y2 = -1;
        for (size_t k = 0; k < n; ++k) {
            const R& r = spec[i][k];
            l.rects[k] = {k + 1 < n ? &l.rects[k + 1] : nullptr,
                          nullptr,
                          static_cast<int16_t>(r.x),
                          static_cast<int16_t>(r.y),
                          static_cast<int16_t>(r.w),
                          static_cast<int16_t>(r.h),
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          {},
                          0};
            x1 = std::min(x1, r.x), y1 = std::min(y1, r.y);
            x2 = std::max(x2, r.x + r.w - 1), y2 = std::max(y2, r.y + r.h - 1);
        }
        l.left = static_cast<int16_t>(x1), l.top = static_cast<int16_t>(y1);
        l.right = static_cast<int16_t>(x2), l.bottom = static_cast<int16_t>(y2);
        l.next = i + 1 < spec.size() ? &lines[i + 1] : nullptr;
    }
    return lines;
}

// Characters of size 30 every 40 px from x0, descending `drop` px per character.
std::vector<R> row(int x0, int y0, int n, int drop = 0) {
    std::vector<R> v;
    for (int i = 0; i < n; ++i)
        v.push_back({x0 + 40 * i, y0 + drop * i, 30, 30});
    return v;
}

} // namespace

TEST(GlyphreadSlant, AngleOfAnArea) {
    int error = 9;
    TEXT_LINE* lines = makeLines({row(0, 0, 10, 2), row(0, 100, 10, 2)});
    EXPECT_NEAR(calc_slant(lines, 2, 30, 1, &error), std::atan(2.0 / 40.0), 1e-4);
    EXPECT_EQ(error, 0);
    Free_Line(lines);

    // Lines of one sizeable rectangle give the default angle for the writing direction.
    lines = makeLines({{{0, 0, 30, 30}, {40, 0, 5, 5}}, {{0, 100, 30, 30}}});
    EXPECT_FLOAT_EQ(calc_slant(lines, 2, 30, 1, &error), 0.0f);
    EXPECT_FLOAT_EQ(calc_slant(lines, 2, 30, 2, &error), 1.5707964f);
    Free_Line(lines);

    // A short line (corner spread below 1000) counts with the default angle in the mean.
    lines = makeLines({row(0, 0, 10, 2), row(0, 100, 2, 2)});
    EXPECT_NEAR(calc_slant(lines, 2, 30, 1, &error), std::atan(2.0 / 40.0) / 2, 1e-4);
    Free_Line(lines);
}

TEST(GlyphreadSlant, LinesContinuingAlongTheSlantMerge) {
    struct Case {
        const char* name;
        float angle;
        int nextRowY; // top of the line after the first one's end
        int expectCount;
    };
    // At a quarter turn the drift over the 92 px from the first line's last character is 92 px.
    for (const Case& c : {Case{"level", 0.0f, 2, 2}, Case{"level, another row", 0.0f, 90, 3},
                          Case{"exactly a quarter turn", 0.7853982f, 90, 2},
                          Case{"just above a quarter turn", 0.79f, 90, 3}}) {
        SCOPED_TRACE(c.name);
        TEXT_LINE* lines = makeLines({row(0, 0, 3), row(200, c.nextRowY, 3), row(0, 300, 3)});
        int count = 3;
        ASSERT_EQ(integ_string_slant(&lines, &count, 30, 1, c.angle), 0);
        EXPECT_EQ(count, c.expectCount);
        if (count == 2) {
            EXPECT_EQ(lines[0].count, 6);
            EXPECT_EQ(lines[0].right, 309);
            EXPECT_EQ(lines[1].top, 300);
            EXPECT_EQ(lines[0].next, &lines[1]);
            EXPECT_EQ(lines[0].rects[3].prev, &lines[0].rects[2]);
        }
        Free_Line(lines);
    }
}

TEST(GlyphreadSlant, SmallPiecesInsideALineJoinIt) {
    TEXT_LINE* lines = makeLines({row(0, 0, 5), {{50, 10, 6, 6}}});
    int count = 2;
    ASSERT_EQ(integ_overlap_string(&lines, &count, 30, 2, 0.0f), 0); // vertical writing: nothing
    EXPECT_EQ(count, 2);
    ASSERT_EQ(integ_overlap_string(&lines, &count, 30, 1, 0.0f), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(lines[0].count, 6);
    Free_Line(lines);
}

TEST(GlyphreadSlant, UnderlineBoxes) {
    // Size 20: a box 60 px wide (x2 - x1 = 59) never is one; 61 px wide and one row high it is.
    auto* boxes = static_cast<LB*>(GR_MALLOC(sizeof(LB) * 4));
    boxes[0] = box(0, 0, 59, 0);
    boxes[1] = box(0, 10, 60, 10);
    boxes[2] = box(0, 20, 9, 29);
    boxes[3] = box(0, 40, 300, 48); // 9 rows: 3 % of its width
    int count = 4, under = 0;
    LB* lines = nullptr;
    vumo_ocr_set_engine_param("KeisenHeightMax", "5");
    ASSERT_EQ(ENGPRM_getKeisenHeightMax(), 5);
    ASSERT_EQ(rm_underline_rect(&boxes, &count, 20, &lines, &under), 0);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(under, 1);
    EXPECT_EQ(lines[0].ys, 10);
    GR_FREE(lines);

    vumo_ocr_set_engine_param("KeisenHeightMax", ""); // no limit: the thick rule goes too
    int groups = 2;
    int starts[3] = {0, 2, 3};
    ASSERT_EQ(rm_underline_rect2(&boxes, &count, 20, &lines, &under, &groups, starts), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(under, 1);
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(starts[1], 2);
    GR_FREE(lines);
    GR_FREE(boxes);
}

TEST(GlyphreadSlant, LinksOfLargeBoxesAreCut) {
    const std::vector<LB> boxes = {box(0, 0, 29, 29), box(40, 0, 69, 29), box(80, 0, 300, 29),
                                   box(0, 200, 29, 229)};
    std::vector<RectLink> links(4);
    make_connect(boxes.data(), 4, links.data(), 0);
    ASSERT_EQ(links[0].down.index, 3);
    cut_large_than_freq(links.data(), boxes.data(), 4, 30); // T = 90
    EXPECT_EQ(links[0].right.index, 1);
    EXPECT_EQ(links[1].right.index, 2);     // heights are small: the side link stays
    EXPECT_EQ(links[0].down.index, 0xFFFF); // 171 px below
    EXPECT_EQ(links[3].up.index, 0xFFFF);
    EXPECT_EQ(links[3].fromAbove, 0xFFFF);
}

TEST(GlyphreadSlant, SmallLinesGo) {
    // A rule 200 x 3, a speck 2 x 2 and a line of full-size characters, typical size 30.
    TEXT_LINE* lines = makeLines({{{0, 0, 200, 3}}, {{0, 50, 2, 2}}, row(0, 100, 5)});
    int count = 3;
    ASSERT_EQ(remove_small_string(&lines, &count, 30, 1), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(lines[0].count, 5);
    EXPECT_EQ(lines[0].next, nullptr);
    Free_Line(lines);
}
