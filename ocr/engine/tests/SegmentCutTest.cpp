// Long-rectangle selection and the cut-point search over built projection profiles.
#include "segment/CutPoints.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A horizontal (or vertical) line holding one rectangle of the given along length and cross size.
struct OneRectLine {
    RECT_NODE rect{};
    TEXT_LINE line{};
    int16_t end[1], crossStart[1], length[1], crossEnd[1];
    OneRectLine(int16_t along, int16_t cross, bool vertical) {
        rect.x = vertical ? 0 : 10;
        rect.y = vertical ? 10 : 0;
        rect.width = vertical ? cross : along;
        rect.height = vertical ? along : cross;
        line.direction = vertical ? 2 : 1;
        line.rects = &rect;
        line.count = 1;
        if (vertical)
            keep_lower_line(&line, end, crossStart, length, crossEnd);
        else
            keep_left_line(&line, end, crossStart, length, crossEnd);
    }
    int32_t cuts(const std::vector<uint16_t>& hist, SepPoint* points, int32_t size) {
        return line.direction == 2 ? discv_sep_point1(&line, hist.data(), points, 0, size, 1, end, crossStart,
                                                      length, crossEnd, nullptr)
                                   : discv_sep_point1_H(&line, hist.data(), points, 0, size, 1, end,
                                                        crossStart, length, crossEnd, nullptr);
    }
};

TEST(SegmentCut, LongRectangleSelection) {
    struct Case {
        bool vertical;
        int16_t along, cross;
        int32_t selected;
    };
    // Standard size 20: horizontal rectangles must be wider than 30, vertical ones taller than 25.
    const Case cases[] = {
        {false, 30, 20, 0}, {false, 31, 20, 1}, {false, 31, 21, 0}, {false, 40, 6, 0},
        {true, 25, 20, 0},  {true, 26, 20, 1},  {true, 26, 6, 0},   {true, 26, 23, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.vertical ? "vertical " : "horizontal ") << c.along << "x" << c.cross);
        OneRectLine l(c.along, c.cross, c.vertical);
        int16_t boxes[4] = {};
        int16_t indexes[1] = {-1};
        const int32_t n = c.vertical ? select_long_rect(&l.line, 20, boxes, indexes)
                                     : select_long_rect_H(&l.line, 20, boxes, indexes);
        EXPECT_EQ(n, c.selected);
        if (n == 1) {
            EXPECT_EQ(indexes[0], 0);
            EXPECT_EQ(boxes[2] - boxes[0] + 1, l.rect.width);
            EXPECT_EQ(boxes[3] - boxes[1] + 1, l.rect.height);
        }
    }
}

TEST(SegmentCut, CutPointSearch) {
    struct Case {
        const char* what;
        bool vertical;
        int16_t along;
        std::vector<std::pair<int, uint16_t>> dips; // bins set below the flat level 5
        int32_t count;
        int32_t firstAt; // relative to the rectangle's start
    };
    const std::vector<Case> cases = {
        {"1.25 standard sizes is not cut", false, 25, {{12, 0}}, 0, 0},
        {"one pixel longer is cut", false, 26, {{20, 0}}, 1, 20},
        {"a smaller forward minimum wins", false, 26, {{20, 0}, {5, 1}}, 1, 20},
        {"a tie takes the backward cut", false, 26, {{20, 1}, {5, 1}}, 1, 5},
        {"vertical lines store value then position", true, 26, {{20, 0}}, 1, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneRectLine l(c.along, 20, c.vertical);
        std::vector<uint16_t> hist(static_cast<size_t>(c.along), 5);
        for (auto [bin, value] : c.dips)
            hist[static_cast<size_t>(bin)] = value;
        SepPoint points[kMaxSepPoints] = {};
        ASSERT_EQ(l.cuts(hist, points, 20), c.count);
        if (c.count > 0) {
            const int16_t start = c.vertical ? l.rect.y : l.rect.x;
            EXPECT_EQ((c.vertical ? points[0].b : points[0].a) - start, c.firstAt);
            EXPECT_EQ(c.vertical ? points[0].a : points[0].b, hist[static_cast<size_t>(c.firstAt)]);
        }
    }
}

TEST(SegmentCut, AtMostFiftyCuts) {
    OneRectLine l(2000, 20, false);
    std::vector<uint16_t> hist(2000, 0);
    SepPoint points[kMaxSepPoints] = {};
    ASSERT_EQ(l.cuts(hist, points, 20), kMaxSepPoints);
    for (int i = 1; i < kMaxSepPoints; ++i)
        EXPECT_NE(points[i].a, points[i - 1].a);
}

} // namespace
