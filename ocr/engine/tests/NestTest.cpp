/*
 * Checks the box merging, containment, area intersection and label sorting routines on small
 * inputs whose results can be worked out by hand. One table of merge cases runs through four merge
 * routines, and each result is turned into a sorted list of plain coordinates, so the routines
 * must agree on the set of boxes but not on their order. Box coordinates include both ends: boxes
 * that share a column or row merge, while boxes in neighbouring columns stay apart.
 */
#include "lineexe/Nest.h"
#include "LineExeTestUtil.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using Box = std::array<int, 4>;

// Sorts by xs, then ys, xe and ye, which makes results comparable whatever order a routine writes
// them in.
std::vector<Box> boxes(const LB* t, int n) {
    std::vector<Box> v;
    for (int i = 0; i < n; ++i)
        v.push_back({t[i].xs, t[i].ys, t[i].xe, t[i].ye});
    std::sort(v.begin(), v.end());
    return v;
}

// The boxes in out must be listed in the sorted order that boxes() produces, or the comparison
// fails.
struct MergeCase {
    const char* name;
    std::vector<LB> in;
    std::vector<Box> out;
};

// In the further-pass case the third box lies right of the first and above the second, so it meets
// neither. Only their union, 0,0 to 10,6, covers it, and a single pass over the original boxes
// would miss that. In the last case the wide first box joins two columns that do not touch each
// other, while the box starting at row 30 stays separate.
std::vector<MergeCase> mergeCases() {
    return {
        {"empty", {}, {}},
        {"shared column merges", {box(0, 0, 5, 5), box(5, 3, 9, 8)}, {{0, 0, 9, 8}}},
        {"one pixel apart stays", {box(0, 0, 5, 5), box(6, 0, 9, 5)}, {{0, 0, 5, 5}, {6, 0, 9, 5}}},
        {"shared row merges", {box(0, 0, 5, 5), box(2, 5, 4, 9)}, {{0, 0, 5, 9}}},
        // R touches only the union of P and Q.
        {"union overlap needs a further pass",
         {box(0, 0, 4, 4), box(3, 3, 10, 6), box(8, 0, 9, 1)},
         {{0, 0, 10, 6}}},
        {"absorbed twice",
         {box(0, 0, 10, 2), box(2, 0, 3, 20), box(8, 0, 9, 20), box(2, 30, 9, 31)},
         {{0, 0, 10, 20}, {2, 30, 9, 31}}},
    };
}

} // namespace

TEST(GlyphreadNest, SweepAndPairwiseMergesAgree) {
    for (const MergeCase& c : mergeCases()) {
        SCOPED_TRACE(c.name);
        const auto n = static_cast<uint16_t>(c.in.size());
        // The extra slot gives the empty case a real buffer to pass.
        std::vector<LB> out(c.in.size() + 1);
        // Starting from 99 shows that the count is written even when there are no boxes.
        uint16_t outCount = 99;
        ASSERT_EQ(nest2d(c.in.data(), n, out.data(), &outCount), 0);
        EXPECT_EQ(boxes(out.data(), outCount), c.out);

        // The value 7 is planted in the input to show that output boxes get value 0 while the
        // first input box keeps its own.
        std::vector<LB> in2 = c.in;
        for (LB& l : in2)
            l.value = 7;
        LB* outPtr = out.data();
        outCount = 99;
        ASSERT_EQ(rm_nest2(in2.data(), n, &outPtr, &outCount), 0);
        EXPECT_EQ(boxes(out.data(), outCount), c.out);
        for (int i = 0; i < outCount; ++i)
            EXPECT_EQ(out[i].value, 0u);
        EXPECT_EQ(in2.size() ? in2[0].value : 7u, 7u);

        std::vector<LB> in3 = c.in;
        outCount = 99;
        rm_nest(in3.data(), n, &outPtr, &outCount);
        EXPECT_EQ(boxes(out.data(), outCount), c.out);

        // Every entry may meet every other one through the candidate lists.
        std::vector<uint16_t> all(c.in.size());
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = static_cast<uint16_t>(i);
        // Every entry shares the one list of all indices, its own included. The second set of
        // lists gets zero counts, so the candidates come from the first set alone.
        std::vector<uint16_t*> lists(c.in.size(), all.data());
        std::vector<int> counts(c.in.size(), n), none(c.in.size(), 0);
        outCount = 99;
        ASSERT_EQ(rm_nest_fast(c.in.data(), n, &outPtr, &outCount, lists.data(), counts.data(), lists.data(),
                               none.data()),
                  0);
        EXPECT_EQ(boxes(out.data(), outCount), c.out);
    }
}

TEST(GlyphreadNest, GroupedMergesRewriteBounds) {
    // Group 0 merges into one box, group 1 keeps two, group 2 is empty.
    std::vector<LB> in = {box(0, 0, 5, 5, 0, 1), box(3, 3, 8, 8, 0, 2), box(0, 0, 5, 5, 0, 3),
                          box(20, 0, 25, 5, 0, 4)};
    std::vector<LB> out(in.size());
    // Group g covers the entries from bounds[g] up to, but not including, bounds[g + 1], so three
    // groups need four bounds and equal neighbours mean an empty group. Merging group 0 to one box
    // shifts the later bounds down by one: 2, 4, 4 becomes 1, 3, 3.
    int bounds[4] = {0, 2, 4, 4};
    uint16_t outCount = 0;
    ASSERT_EQ(nest3d(in.data(), 4, out.data(), &outCount, 3, bounds), 0);
    EXPECT_EQ(outCount, 3);
    EXPECT_EQ(bounds[1], 1);
    EXPECT_EQ(bounds[2], 3);
    EXPECT_EQ(bounds[3], 3);
    EXPECT_EQ(boxes(out.data(), 1), (std::vector<Box>{{0, 0, 8, 8}}));

    // The pairwise form drops the empty group and compares only within a group.
    int bounds3[4] = {0, 2, 4, 4};
    // The first box of group 1 has the same coordinates as the first of group 0, so a comparison
    // across groups would merge them and the count would fall below 3.
    int groups = 3;
    LB* outPtr = out.data();
    ASSERT_EQ(rm_nest3(in.data(), 4, &outPtr, &outCount, &groups, bounds3), 0);
    EXPECT_EQ(outCount, 3);
    EXPECT_EQ(groups, 2);
    EXPECT_EQ(bounds3[0], 0);
    EXPECT_EQ(bounds3[1], 1);
    EXPECT_EQ(bounds3[2], 3);
    // The merged box carries number 1, that of its first member, and not 2.
    EXPECT_EQ(out[0].number, 1);
    EXPECT_EQ(out[1].number, 3);
}

TEST(GlyphreadNest, ContainmentRecordsEachPairOnce) {
    std::vector<LB> in = {box(0, 0, 20, 20), box(5, 5, 8, 8), box(5, 5, 8, 8), box(30, 0, 40, 5)};
    auto* records = static_cast<LB_INCL*>(GR_MALLOC(sizeof(LB_INCL) * in.size()));
    ASSERT_EQ(incl(in.data(), 4, records), 0);
    EXPECT_EQ(records[0].contentCount, 2);
    EXPECT_EQ(records[0].containerCount, 0);
    EXPECT_EQ(records[3].containerCount + records[3].contentCount, 0);
    // Of the two identical boxes exactly one lies inside the other.
    EXPECT_EQ(records[1].containerCount + records[2].containerCount, 3);
    // Both twins lie in the outer box and one lies in the other, which gives the container sum of
    // 3. The content sum of 1 is that last pair seen from its other side.
    EXPECT_EQ(records[1].contentCount + records[2].contentCount, 1);
    freeLB_INCL(records, 4);
}

TEST(GlyphreadNest, AreaIntersectionListsEveryTouchingLabel) {
    const LB areas[] = {box(10, 10, 50, 50)};
    const std::vector<LB> labels = {
        box(20, 20, 30, 30), // wholly inside
        box(0, 0, 10, 10),   // touches the corner
        box(40, 20, 60, 25), // reaches past the right edge
        box(0, 20, 5, 25),   // outside
        box(20, 51, 30, 60), // just below
    };
    AREA_LIST result[1];
    ASSERT_EQ(extra_nest2d_true(labels.data(), 5, areas, 1, result), 0);
    std::vector<int> got(result[0].list, result[0].list + result[0].count);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2}));
    // The caller owns the list, so it is freed before the next call overwrites the record.
    GR_FREE(result[0].list);

    // This variant leaves out label 0, which lies wholly inside the area, and keeps the two that
    // reach its border.
    ASSERT_EQ(extra_nest2d(labels.data(), 5, areas, 1, result), 0);
    got.assign(result[0].list, result[0].list + result[0].count);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int>{1, 2}));
    GR_FREE(result[0].list);
}

TEST(GlyphreadNest, LabelSortsAndTopN) {
    std::vector<LB32> labels;
    // The numbers run down from 50 to 1, and since 101 is prime, (i * 37) % 101 gives 50 different
    // values, so no ties blur the choice of the top ten.
    for (uint32_t i = 0; i < 50; ++i)
        labels.push_back({50 - i, 0, 0, i % 7, i % 5, (i * 37) % 101, 0});
    std::vector<LB32> before = labels;
    // Asking for as many as there are leaves nothing to choose, and the order must stay untouched
    // byte for byte.
    PickupTopN_LB32bySumDescending(labels.data(), 50, 50);
    EXPECT_EQ(0, memcmp(labels.data(), before.data(), sizeof(LB32) * 50));

    PickupTopN_LB32bySumDescending(labels.data(), 50, 10);
    // Only the split is checked: nothing after the first ten may exceed the smallest of them.
    // Their order among themselves is left open.
    uint32_t smallestKept = UINT32_MAX;
    for (int i = 0; i < 10; ++i)
        smallestKept = std::min(smallestKept, labels[i].sum);
    for (int i = 10; i < 50; ++i)
        EXPECT_LE(labels[i].sum, smallestKept);

    sortLB32byNumber(labels.data(), 50);
    for (uint32_t i = 0; i < 50; ++i)
        EXPECT_EQ(labels[i].number, i + 1);
    sortLB32byArea(labels.data(), 50);
    // Both ends count, so a box from 0 to 0 has width 1. Many areas are equal here, hence the
    // non-strict comparison below.
    auto area = [](const LB32& l) { return (l.xe - l.xs + 1) * (l.ye - l.ys + 1); };
    for (int i = 1; i < 50; ++i)
        EXPECT_LE(area(labels[i - 1]), area(labels[i]));
    sortLB32bySumDescending(labels.data(), 50);
    for (int i = 1; i < 50; ++i)
        EXPECT_GE(labels[i - 1].sum, labels[i].sum);
}

TEST(GlyphreadNest, InitlbClearsTheBorderOnlyFromEightPixels) {
    std::vector<uint8_t> narrow(4, 0xFF);
    initlb(narrow.data(), 7, 4);
    EXPECT_EQ(narrow, std::vector<uint8_t>(4, 0xFF));

    std::vector<uint8_t> image(3 * 2, 0xFF); // 17 pixels wide: two bytes a row
    EXPECT_EQ(initlb(image.data(), 17, 3), 0);
    // The first and last rows are zeroed. The middle row loses only the lowest bit of its second
    // byte, and its left edge stays set.
    EXPECT_EQ(image, (std::vector<uint8_t>{0, 0, 0xFF, 0xFE, 0, 0}));
}
