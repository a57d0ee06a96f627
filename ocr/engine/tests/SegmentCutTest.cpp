// Long-rectangle selection and the cut-point search over built projection profiles.
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"
#include "segment/CutPoints.h"
#include "segment/Cutting.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

// A horizontal (or vertical) line holding one rectangle of the given along length and cross size.
struct OneRectLine {
    RECT_NODE rect{};
    TEXT_LINE line{};
    int16_t end[1], crossStart[1], length[1], crossEnd[1];
    // The rectangle starts at 10 along the line and 0 across it, so a position counted from the
    // page differs from one counted from the rectangle. The edge arrays are computed from the
    // finished line, so the rectangle and direction must be set before the keep call.
    OneRectLine(int16_t along, int16_t cross, bool vertical) {
        rect.x = vertical ? 0 : 10;
        rect.y = vertical ? 10 : 0;
        rect.width = vertical ? cross : along;
        rect.height = vertical ? along : cross;
        line.direction = vertical ? 2 : 1;
        // The line points into this same object, so a OneRectLine must not be copied or moved.
        line.rects = &rect;
        line.count = 1;
        if (vertical)
            keep_lower_line(&line, end, crossStart, length, crossEnd);
        else
            keep_left_line(&line, end, crossStart, length, crossEnd);
    }
    // The profile has one bin per pixel along the rectangle, bin 0 at its start. The direction
    // picks the search, and points needs room for kMaxSepPoints entries.
    int32_t cuts(const std::vector<uint16_t>& hist, SepPoint* points, int32_t size) {
        return line.direction == 2 ? discv_sep_point1(&line, hist.data(), points, 0, size, 1, end, crossStart,
                                                      length, crossEnd, nullptr)
                                   : discv_sep_point1_H(&line, hist.data(), points, 0, size, 1, end,
                                                        crossStart, length, crossEnd, nullptr);
    }
};

// The cases sit on both sides of the length limits, 1.5 x 20 = 30 for horizontal and 1.25 x 20 =
// 25 for vertical rectangles, then keep the length sufficient and vary the cross size, which rules
// a rectangle out when it is too thin or too thick.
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
    // A length of 26 exceeds 1.25 x 20 = 25 by one, the shortest that is cut. In the two-dip cases
    // bin 20 is the forward candidate and bin 5 the backward one: values 0 and 1 choose 20, while
    // 1 and 1 choose 5.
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
            // Positions are page coordinates: bin 20 of a rectangle starting at 10 is stored as
            // 30. Horizontal searches put the position in a and the profile value in b, vertical
            // ones the other way round.
            EXPECT_EQ((c.vertical ? points[0].b : points[0].a) - start, c.firstAt);
            EXPECT_EQ(c.vertical ? points[0].a : points[0].b, hist[static_cast<size_t>(c.firstAt)]);
        }
    }
}

TEST(SegmentCut, ACutFoundTwiceInARowCountsOnce) {
    // Profiles of small characters on which the search finds the same cut again right after it.
    struct Case {
        int32_t size;
        std::vector<uint16_t> hist;
        std::vector<int16_t> cuts; // relative to the rectangle's start, in the order found
    };
    // In the second case the cut at bin 13 is found before the one at bin 8, so the order of the
    // results is not the order along the line.
    const Case cases[] = {
        {5, {4, 6, 3, 3, 2, 3, 6, 1, 1, 2, 7}, {7}},
        {6, {0, 1, 1, 1, 2, 1, 1, 1, 0, 2, 1, 0, 2, 0, 1, 2, 0, 0, 1, 0, 2, 1}, {13, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hist.size());
        OneRectLine l(int16_t(c.hist.size()), int16_t(c.size), false);
        SepPoint points[kMaxSepPoints] = {};
        const int32_t n = l.cuts(c.hist, points, c.size);
        std::vector<int16_t> found;
        for (int32_t i = 0; i < n; ++i)
            found.push_back(int16_t(points[i].a - l.rect.x));
        EXPECT_EQ(found, c.cuts);
    }
}

// An empty profile 100 character sizes long offers enough cuts to reach the limit, and the search
// has to stop when the array is full.
TEST(SegmentCut, AtMostFiftyCuts) {
    OneRectLine l(2000, 20, false);
    std::vector<uint16_t> hist(2000, 0);
    SepPoint points[kMaxSepPoints] = {};
    ASSERT_EQ(l.cuts(hist, points, 20), kMaxSepPoints);
    for (int i = 1; i < kMaxSepPoints; ++i)
        EXPECT_NE(points[i].a, points[i - 1].a);
}

} // namespace

namespace {

// A 1-bit image (MSB first, 1 = ink) with filled boxes.
struct BitImage {
    int32_t width, height, rowBytes;
    std::vector<uint8_t> bits;
    BitImage(int32_t w, int32_t h)
        : width(w), height(h), rowBytes((w + 7) / 8), bits(static_cast<size_t>(rowBytes * h)) {}
    // Both corners are inclusive and must lie inside the image. Pixel x = 10 is byte 1 of its row
    // with mask 0x80 >> 2 = 0x20; bits are or-ed in, so boxes may overlap.
    void fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x)
                bits[static_cast<size_t>(y * rowBytes + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
};

// Two letters joined by a one-pixel bridge at column 30: a horizontal line with one long rectangle
// at x 10..51, rows 5..24; the right letter only has ink on rows 10..24.
struct TouchingPair {
    BitImage image{64, 32};
    TEXT_LINE line{};
    TouchingPair() {
        image.fill(10, 5, 29, 24);
        // The bridge gives column 30 a single ink pixel between columns of 20 and 15, which makes
        // it the lowest point of the profile.
        image.fill(30, 20, 30, 20);
        image.fill(31, 10, 51, 24);
        line.direction = 1;
        line.left = 10;
        line.right = 51;
        line.top = 5;
        line.bottom = 24;
        // Allocated rather than a member because the line owns its array: the destructor frees
        // whatever line.rects points to after the division.
        line.rects = static_cast<RECT_NODE*>(GR_CALLOC(1, sizeof(RECT_NODE)));
        line.rects->x = 10;
        line.rects->y = 5;
        line.rects->width = 42;
        line.rects->height = 20;
        line.rects->labelCount = 1;
        line.rects->labels[0] = 7;
        line.count = 1;
    }
    ~TouchingPair() { GR_FREE(line.rects); }
    // Returns 0 on success and 1 when an allocation fails. The size goes in as a one-entry table,
    // and there is one counter per image column.
    int32_t divide(int16_t size) {
        const int16_t heights[1] = {size};
        std::vector<uint16_t> counters(64);
        return divide_contact(&line, 0, 0, heights, 0, image.bits.data(), image.width, image.height,
                              counters.data());
    }
};

TEST(SegmentCut, TouchingPairIsCutAndTrimmed) {
    TouchingPair pair;
    ASSERT_EQ(pair.divide(20), 0);
    ASSERT_EQ(pair.line.count, 2);
    const RECT_NODE* left = pair.line.rects;
    const RECT_NODE* right = left->next;
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->prev, nullptr);
    EXPECT_EQ(right->prev, left);
    EXPECT_EQ(right->next, nullptr);
    EXPECT_EQ(left->x, 10);
    // The cut column 30 stays with the left piece, 10..30, and the right piece takes 31..51, so
    // both are 21 wide.
    EXPECT_EQ(left->width, 21);
    EXPECT_EQ(left->y, 5);
    EXPECT_EQ(left->height, 20);
    EXPECT_EQ(right->x, 31);
    EXPECT_EQ(right->width, 21);
    EXPECT_EQ(right->y, 10); // trimmed to its own ink
    EXPECT_EQ(right->height, 15);
    EXPECT_EQ(right->labels[0], 7);

    // A character size too large for two characters leaves the rectangle whole.
    TouchingPair whole;
    ASSERT_EQ(whole.divide(40), 0);
    EXPECT_EQ(whole.line.count, 1);
    EXPECT_EQ(whole.line.rects->width, 42);
}

// Each round makes allocation n fail in a new pair, until a round finishes with fewer than n
// allocations; that one must divide normally.
TEST(SegmentCut, DivisionReportsEveryFailedAllocation) {
    int64_t n = 1;
    for (;; ++n) {
        // Built before the hook is armed, so the pair's own rectangle is not counted.
        TouchingPair pair;
        glyphread::memctl::failNthAllocation(n);
        const int32_t rc = pair.divide(20);
        const bool failed = glyphread::memctl::allocationsSinceArmed() >= n;
        // Disarmed before the checks and the destructor run, so the failure cannot hit them; the
        // count is read first because it belongs to the current arming.
        glyphread::memctl::failNthAllocation(0);
        if (!failed) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(pair.line.count, 2);
            break;
        }
        // The destructor still frees line.rects after a failed division, so the division has to
        // leave a valid pointer there.
        EXPECT_EQ(rc, 1) << "allocation " << n;
    }
    EXPECT_GT(n, 5);
}

} // namespace

namespace {

TEST(SegmentCut, CuttingAtGivenPoints) {
    // A horizontal rectangle x 10..49, rows 5..24, with ink on rows 8..20 of columns 10..29 only.
    BitImage image(64, 32);
    image.fill(10, 8, 29, 20);
    struct Case {
        const char* what;
        bool vertical;
        std::vector<int16_t> cuts;                    // along-axis positions
        std::vector<std::array<int16_t, 4>> expected; // the rectangle, then its pieces (x, y, w, h)
    };
    // Traced: a cut at 29 leaves 10..29, trimmed to ink rows 8..20 (13 high), and 30..49, which
    // has no ink and keeps rows 5..24. Cuts 19, 49, 30 give 10..19 and 20..49; 49 is the far edge,
    // so 30 is not used. The vertical cuts at 14 and 24 give rows 5..14 and 15..24.
    const std::vector<Case> cases = {
        {"a cut at the far edge makes no piece", false, {49}, {{10, 5, 40, 20}}},
        {"a cut beyond the far edge makes no piece", false, {60}, {{10, 5, 40, 20}}},
        {"an inkless piece keeps the rectangle's rows", false, {29}, {{10, 8, 20, 13}, {30, 5, 20, 20}}},
        {"a later cut at the piece's far edge ends the cutting",
         false,
         {19, 49, 30},
         {{10, 8, 10, 13}, {20, 8, 30, 13}}},
        {"vertical pieces are not trimmed", true, {14, 24}, {{10, 5, 40, 10}, {10, 15, 40, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RECT_NODE r{};
        r.x = 10, r.y = 5, r.width = 40, r.height = 20;
        r.labelCount = 1, r.labels[0] = 9;
        std::vector<SepPoint> points;
        for (int16_t t : c.cuts)
            points.push_back(c.vertical ? SepPoint{0, t} : SepPoint{t, 0});
        std::vector<RECT_NODE> pieces(8);
        // The first piece is written back into r and the return value counts the further ones,
        // hence n + 1 rectangles below.
        const int32_t n = cut_long_rect(&r, points.data(), int32_t(points.size()), c.vertical, pieces.data(),
                                        8, image.bits.data(), image.width);
        ASSERT_EQ(n + 1, int32_t(c.expected.size()));
        for (int32_t i = 0; i <= n; ++i) {
            const RECT_NODE& got = i == 0 ? r : pieces[size_t(i - 1)];
            const auto& e = c.expected[size_t(i)];
            EXPECT_EQ((std::array<int16_t, 4>{got.x, got.y, got.width, got.height}), e) << i;
            if (i > 0 && !c.vertical) {
                EXPECT_EQ(got.labels[0], 9);
            }
        }
    }
}

// A horizontal line of the given boxes (linked in the given order) on a page with ink in each.
struct BuiltLine {
    BitImage image{128, 32};
    TEXT_LINE line{};
    explicit BuiltLine(const std::vector<std::array<int16_t, 4>>& boxes) {
        line.direction = 1;
        line.rects = static_cast<RECT_NODE*>(GR_CALLOC(boxes.size(), sizeof(RECT_NODE)));
        line.count = int16_t(boxes.size());
        // Left and top start at the page's last column and row so that the boxes can lower them;
        // right and bottom start at 0.
        line.left = 127, line.top = 31;
        for (size_t i = 0; i < boxes.size(); ++i) {
            RECT_NODE& r = line.rects[i];
            r.x = boxes[i][0], r.y = boxes[i][1], r.width = boxes[i][2], r.height = boxes[i][3];
            // The links follow the given order and prev stays null, so the division has to sort
            // and link the line itself.
            r.next = i + 1 < boxes.size() ? &line.rects[i + 1] : nullptr;
            image.fill(r.x, r.y, r.x + r.width - 1, r.y + r.height - 1);
            line.left = std::min(line.left, r.x), line.top = std::min(line.top, r.y);
            line.right = std::max<int16_t>(line.right, int16_t(r.x + r.width - 1));
            line.bottom = std::max<int16_t>(line.bottom, int16_t(r.y + r.height - 1));
        }
    }
    ~BuiltLine() { GR_FREE(line.rects); }
    int32_t divide(int16_t size) {
        const int16_t heights[1] = {size};
        std::vector<uint16_t> counters(128);
        return divide_contact(&line, 0, 0, heights, 0, image.bits.data(), image.width, image.height,
                              counters.data());
    }
};

TEST(SegmentCut, DivisionOfBuiltLines) {
    // Without long rectangles the line is still sorted and linked, its count unchanged.
    BuiltLine plain({{60, 5, 10, 20}, {10, 5, 10, 20}, {35, 5, 10, 20}});
    ASSERT_EQ(plain.divide(20), 0);
    ASSERT_EQ(plain.line.count, 3);
    // Indexing works because the division leaves the nodes in one array in line order.
    const RECT_NODE* r = plain.line.rects;
    EXPECT_EQ(r[0].x, 10);
    EXPECT_EQ(r[1].x, 35);
    EXPECT_EQ(r[2].x, 60);
    EXPECT_EQ(r[0].prev, nullptr);
    EXPECT_EQ(r[0].next, &r[1]);
    EXPECT_EQ(r[2].prev, &r[1]);
    EXPECT_EQ(r[2].next, nullptr);

    // A 7 x 4 rectangle is long for a character size of 3 but not of 5: a size of 3 acts as 5.
    auto gapped = [] {
        auto l = std::make_unique<BuiltLine>(std::vector<std::array<int16_t, 4>>{{10, 5, 7, 4}});
        l->image.bits.assign(l->image.bits.size(), 0);
        l->image.fill(10, 5, 12, 8), l->image.fill(14, 5, 16, 8); // a gap at column 13
        return l;
    };
    int16_t boxes[4], indexes[1];
    EXPECT_EQ(select_long_rect_H(&gapped()->line, 3, boxes, indexes), 1);
    EXPECT_EQ(select_long_rect_H(&gapped()->line, 5, boxes, indexes), 0);
    // The line stays whole for each size although column 13 is empty: 7 is below 1.5 x 5 = 7.5,
    // and the smaller sizes are not taken at face value.
    for (int16_t size : {0, 3, 5}) {
        SCOPED_TRACE(size);
        auto l = gapped();
        ASSERT_EQ(l->divide(size), 0);
        EXPECT_EQ(l->line.count, 1);
        EXPECT_EQ(l->line.rects->width, 7);
    }
}

} // namespace
