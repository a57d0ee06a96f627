// Text lines grown from components laid out on a label map made here.
#include "TextLines.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tryzarn;

namespace {

// Builds synthetic pages of connected components and checks which text lines are grown from them.
// Each box is painted into a label map and recorded as a component, and Lines hands both to
// cc2textline and copies the horizontal and vertical lines it returns. The boxes must all be added
// before that call. The tests then vary the layout: a row, a column, a pair, small marks, a grid
// and an overfull row.
struct Components {
    int32_t w, h;
    std::vector<int32_t> labels;
    // These point into labels, so labels must not be resized after construction, and a copied
    // Components would still point at the source's map.
    std::vector<int32_t*> rows;
    std::vector<zarn::CC> cc;
    Components(int32_t width, int32_t height)
        : w(width), h(height), labels(size_t(width) * size_t(height), 0) {
        for (int32_t y = 0; y < h; ++y)
            rows.push_back(labels.data() + size_t(y) * size_t(w));
    }
    // Edges are inclusive, so 20 to 39 is 20 wide. Labels are the index plus one, which leaves 0
    // for background. The box must lie inside the map, as nothing here checks it, and a later box
    // overwrites the labels of one it overlaps.
    void Box(int64_t l, int64_t t, int64_t r, int64_t b, bool noise = false) {
        zarn::CC c{};
        c.label = int32_t(cc.size()) + 1;
        c.left = l;
        c.top = t;
        c.right = r;
        c.bottom = b;
        c.width = int32_t(r - l + 1);
        c.height = int32_t(b - t + 1);
        c.noise = noise ? 1 : 0;
        for (int64_t y = t; y <= b; ++y)
            for (int64_t x = l; x <= r; ++x)
                rows[size_t(y)][x] = c.label;
        cc.push_back(c);
    }
    struct Result {
        // -2 is none of the values the tests expect (0, 1 or -1 for dominant), so a result that
        // was not written shows up.
        int32_t status = -2, dominant = -2;
        std::vector<zarn::TEXTLINE> h, v;
    };
    // The two arrays come back owned by the caller; they are copied into vectors and then released
    // with delete[].
    Result Lines() {
        Result r;
        zarn::TEXTLINE *h = nullptr, *v = nullptr;
        int32_t nh = 0, nv = 0;
        r.status =
            cc2textline(cc.data(), int32_t(cc.size()), &h, &nh, &v, &nv, rows.data(), w, h_(), &r.dominant);
        r.h.assign(h, h + nh);
        r.v.assign(v, v + nv);
        delete[] h;
        delete[] v;
        return r;
    }
    // Lines has a local pointer h that hides the member, so the height is reached through this.
    int32_t h_() const { return h; }
};

TEST(TextLines, ARowOfFiveIsOneHorizontalLine) {
    Components c(400, 200);
    for (int i = 0; i < 5; ++i)
        c.Box(20 + 28 * i, 50, 39 + 28 * i, 69);
    const auto r = c.Lines();
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.dominant, 0);
    ASSERT_EQ(r.h.size(), 1u);
    EXPECT_TRUE(r.v.empty());
    EXPECT_EQ(r.h[0].grownCount, 5);
    EXPECT_EQ(r.h[0].memberCount, 5);
    EXPECT_EQ(r.h[0].box.left, 20);
    EXPECT_EQ(r.h[0].box.right, 39 + 28 * 4);
    // The last box ends at 39 + 112 = 151, and 151 - 20 + 1 = 132.
    EXPECT_EQ(r.h[0].width, 132);
    EXPECT_EQ(r.h[0].height, 20);
    EXPECT_FLOAT_EQ(r.h[0].aspect, 132.0f / 20.0f);
}

TEST(TextLines, AColumnOfFiveIsOneVerticalLine) {
    Components c(200, 400);
    for (int i = 0; i < 5; ++i)
        c.Box(50, 20 + 28 * i, 69, 39 + 28 * i);
    const auto r = c.Lines();
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.dominant, 1);
    EXPECT_TRUE(r.h.empty());
    ASSERT_EQ(r.v.size(), 1u);
    EXPECT_EQ(r.v[0].grownCount, 5);
}

TEST(TextLines, TwoComponentsAreNoLine) {
    Components c(400, 200);
    // Same size and 8 pixel gap as in the row of five, so only the number of components differs.
    c.Box(20, 50, 39, 69);
    c.Box(48, 50, 67, 69);
    const auto r = c.Lines();
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.h.empty());
    EXPECT_TRUE(r.v.empty());
    EXPECT_EQ(r.dominant, -1);
}

TEST(TextLines, SmallMarksInsideTheBoxAreMembersNotCore) {
    Components c(400, 200);
    for (int i = 0; i < 5; ++i)
        c.Box(20 + 28 * i, 50, 39 + 28 * i, 69);
    c.Box(42, 64, 45, 67);         // a full stop between the first two
    c.Box(100, 52, 101, 53, true); // a noise speck inside the band
    const auto r = c.Lines();
    ASSERT_EQ(r.h.size(), 1u);
    EXPECT_EQ(r.h[0].grownCount, 5);
    // Five boxes and just one of the two marks; grownCount stays at five because neither mark
    // helps to grow the line.
    EXPECT_EQ(r.h[0].memberCount, 6);
}

TEST(TextLines, AGridCoveredBothWaysAlikeIsDropped) {
    Components c(400, 400);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            c.Box(20 + 28 * x, 20 + 28 * y, 39 + 28 * x, 39 + 28 * y);
    const auto r = c.Lines();
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.h.empty());
    EXPECT_TRUE(r.v.empty());
    EXPECT_EQ(r.dominant, -1);
}

TEST(TextLines, ThirtyCandidatesInOneStepRejectTheLine) {
    // Sixty strokes of the same height: packed side by side every window of a seed holds 30 or more of
    // them, so each line overflows its candidate list; one column apart no window does.
    for (const auto& [pitch, lines] : {std::pair{1, 0}, std::pair{2, 1}}) {
        SCOPED_TRACE(pitch);
        Components c(400, 200);
        for (int i = 0; i < 60; ++i)
            c.Box(100 + pitch * i, 50, 100 + pitch * i, 69);
        zarn::TEXTLINE* found = nullptr;
        int32_t count = -1;
        // Called directly rather than through cc2textline, so the count is that of one direction
        // before the two are weighed against each other.
        ASSERT_EQ(
            BuildTextLines(false, c.cc.data(), int32_t(c.cc.size()), &found, &count, c.rows.data(), c.w, c.h),
            0);
        delete[] found;
        EXPECT_EQ(count, lines);
    }
}

} // namespace
