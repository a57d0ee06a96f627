/*
 * Checks the search for empty rectangles between obstacles, the thinning of its results into
 * separator strips, and the call that does both and appends to a list. The search tests mostly go
 * through one helper, which supplies the output room and watches for writes beyond it. That room
 * is governed by the global th_wnum, which keeps its value from test to test, so code calling the
 * library directly sets it first.
 */
#include "RegionsTestUtil.h"

#include "api/SegmentGlobals.h"
#include "regions/ryouiki/WhiteSpace.h"

#include <algorithm>

using namespace regions_test;

namespace {

// Bounds are inclusive, and side starts at 0, which differs from the values 1 to 4 that the search
// assigns.
SpaceRect box(uint16_t xs, uint16_t ys, uint16_t xe, uint16_t ye) {
    return SpaceRect{0, xs, ys, xe, ye, 0, 0};
}

// Runs the search over the area with the layout analysis's minimum sizes unless told otherwise.
struct SearchRun {
    int rc = 0;
    std::vector<SpaceRect> results;
};

SearchRun search(const SpaceRect& area, const std::vector<SpaceRect>& obstacles, int minShort = 75,
                 int minLong = 2000, uint32_t capacity = 100) {
    th_wnum = capacity;
    // Four marker entries follow the permitted room. They must still hold 0xEEEE afterwards, which
    // shows that the search respects th_wnum and not just the end of the vector.
    std::vector<SpaceRect> out(capacity + 4, box(0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE));
    uint32_t count = 0;
    SpaceSearch context{area, area, out.data(), &count};
    SearchRun r;
    r.rc =
        find_whitespace(obstacles.data(), uint32_t(obstacles.size()), nullptr, 0, minShort, minLong, context);
    EXPECT_LE(count, capacity);
    for (uint32_t i = capacity; i < out.size(); ++i)
        EXPECT_EQ(out[i].xs, 0xEEEE) << "written past the room";
    // Results are copied even when the search fails, so callers can inspect what was found before
    // the error.
    r.results.assign(out.begin(), out.begin() + count);
    return r;
}

bool same(const SpaceRect& a, const SpaceRect& b) {
    return a.xs == b.xs && a.ys == b.ys && a.xe == b.xe && a.ye == b.ye;
}

// Each corridor runs to the edges of the area, so they overlap in the corners: the square from 0,0
// to 399,999 belongs to both the upper and the left one. They come in the order above, left,
// below, right, and side numbers them 1 to 4 in that order.
TEST(RegionWhiteSpace, OneObstacleLeavesFourCorridors) {
    const SpaceRect area = box(0, 0, 999, 2999);
    const SearchRun r = search(area, {box(400, 1000, 599, 1999)}, 1, 1);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.results.size(), 4u);
    const SpaceRect expected[] = {box(0, 0, 999, 999), box(0, 0, 399, 2999), box(0, 2000, 999, 2999),
                                  box(600, 0, 999, 2999)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(same(r.results[i], expected[i])) << i;
        EXPECT_EQ(r.results[i].side, i + 1);
    }
}

// The minimums themselves are accepted: a gap of 75 by 2000 is found, and one pixel less in either
// direction gives nothing. Finding nothing is still a success with rc 0.
TEST(RegionWhiteSpace, CorridorsBelowTheMinimumSizesGiveNothing) {
    struct Case {
        uint16_t gap, height;
        size_t results;
    } const cases[] = {
        {75, 3000, 1}, {74, 3000, 0}, {75, 2000, 1}, {75, 1999, 0}, {0, 3000, 0}, // 0: the blocks touch
    };
    for (const Case& c : cases) {
        const SpaceRect area = box(0, 0, 999, uint16_t(c.height - 1));
        // The gap covers x from 450 to 449 + gap, which is exactly gap pixels because both ends
        // count. With gap 0 the second block starts right beside the first.
        const SearchRun r = search(area, {box(0, 0, 449, uint16_t(c.height - 1)),
                                          box(uint16_t(450 + c.gap), 0, 999, uint16_t(c.height - 1))});
        EXPECT_EQ(r.rc, 0) << c.gap << " x " << c.height;
        ASSERT_EQ(r.results.size(), c.results) << c.gap << " x " << c.height;
        if (c.results) {
            EXPECT_TRUE(same(r.results[0], box(450, 0, uint16_t(449 + c.gap), uint16_t(c.height - 1))));
        }
    }
}

TEST(RegionWhiteSpace, ErrorsOfTheSearch) {
    const SpaceRect area = box(0, 0, 999, 2999);
    // An empty obstacle list is reported as 9, distinct from the 1 used for lack of room or
    // memory.
    EXPECT_EQ(search(area, {}).rc, 9);
    // Room for two of the four corridors: the search fails, keeping the two found.
    const SearchRun full = search(area, {box(400, 1000, 599, 1999)}, 1, 1, 2);
    EXPECT_EQ(full.rc, 1);
    EXPECT_EQ(full.results.size(), 2u);

    // The search above left the limit at 2; it has to match the size of the vector declared next.
    th_wnum = 100;
    std::vector<SpaceRect> out(100);
    uint32_t count = 0;
    const SpaceRect obstacles[] = {box(100, 100, 200, 200), box(500, 800, 700, 900),
                                   box(300, 2000, 900, 2100)};
    // The count is shared by all runs of the sweep, so it returns to zero before each one.
    const int failing =
        sweepAllocationFailures([&] { count = 0; },
                                [&] {
                                    return find_whitespace(obstacles, 3, nullptr, 0, 1, 1,
                                                           SpaceSearch{area, area, out.data(), &count});
                                },
                                [&](int rc, int k) {
                                    // A non-negative result must be 1; a 0 would mean the failed
                                    // allocation went unnoticed.
                                    if (rc >= 0) {
                                        EXPECT_EQ(rc, 1) << k;
                                    }
                                });
    EXPECT_GT(failing, 0);
}

// A strip keeps the middle line and one pixel on each side, and loses 25 pixels at each end when
// its end coordinates differ by more than 50. For 100 to 199 the middle is 149, giving 148 to 150,
// and the length becomes 125 to 174.
TEST(RegionWhiteSpace, ResultsBecomeThinSeparators) {
    struct Case {
        SpaceRect in;
        int flag;
        bool kept;
        SpaceRect out;
    } const cases[] = {
        {box(100, 100, 199, 199), 0, true, box(148, 125, 150, 174)}, // square: vertical for flag 0
        {box(100, 100, 199, 199), 1, true, box(125, 148, 174, 150)}, // and horizontal otherwise
        {box(100, 100, 150, 110), 1, true, box(100, 104, 150, 106)}, // length difference 50: full length
        {box(100, 100, 151, 110), 1, true, box(125, 104, 126, 106)}, // 51: 25 off each end
        {box(100, 100, 150, 110), 0, false, box(0, 0, 0, 0)},        // wider than high: not vertical
        {box(0, 0, 200, 1), 1, true, box(25, 0, 175, 1)},            // the middle row 0 does not wrap
    };
    // The rectangle is rewritten in place. A rejected one lowers both the return value and the
    // count to 0, and its expected rectangle is not looked at.
    for (const Case& c : cases) {
        SpaceRect r[1] = {c.in};
        uint32_t count = 1;
        EXPECT_EQ(SelectReshapeSpaceSeparator(r, &count, c.flag), c.kept ? 1u : 0u);
        EXPECT_EQ(count, c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_TRUE(same(r[0], c.out)) << r[0].xs << "," << r[0].ys << "," << r[0].xe << "," << r[0].ye;
        }
    }
    // This variant takes no flag: each rectangle's own shape decides, so the tall one becomes a
    // vertical strip and the wide one a horizontal strip.
    SpaceRect both[] = {box(0, 0, 9, 99), box(0, 0, 99, 9)};
    ReshapeSpaceSeparator(both, 2);
    EXPECT_TRUE(same(both[0], box(3, 25, 5, 74)));
    EXPECT_TRUE(same(both[1], box(25, 3, 74, 5)));
}

TEST(RegionWhiteSpace, EmptyRectanglesJoinTheList) {
    th_wnum = 50;
    SpaceRectList list{};
    list.area = box(0, 0, 999, 2999);
    // The list starts with room for one rectangle and ends with two, so the array must come from
    // the heap allocator and not from the stack.
    list.rects = static_cast<SpaceRect*>(GR_MALLOC(sizeof(SpaceRect)));
    list.rects[0] = box(0, 0, 449, 2999);
    list.count = 1;
    SpaceRect second = box(525, 0, 999, 2999);
    list.rects2 = &second;
    list.count2 = 1;
    ASSERT_EQ(generate_emptyrects_p(&list, 75, 2000), 0);
    ASSERT_EQ(list.count, 2u);
    // The gap from 450 to 524 is exactly the minimum of 75 wide. Its middle is 487, so the strip
    // covers 486 to 488, and its height 0 to 2999 is cut to 25 to 2974. The new entry follows the
    // existing one and keeps the side found by the search.
    EXPECT_EQ(list.rects[1].side, WS_LEFT);
    EXPECT_TRUE(same(list.rects[1], box(486, 25, 488, 2974)));
    // Freed through the list, since the array may have moved when it grew; the second array is a
    // local variable and is not freed.
    GR_FREE(list.rects);
}

} // namespace
