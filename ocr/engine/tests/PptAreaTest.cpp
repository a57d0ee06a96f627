// Shape selection of slide-like areas and the slope vote of their edges.
#include "colour/ppt/PptArea.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

LB box(int w, int h) {
    LB l{};
    l.xs = 10;
    l.ys = 10;
    l.xe = uint16_t(10 + w - 1);
    l.ye = uint16_t(10 + h - 1);
    return l;
}

TEST(PptArea, ShapeSelection) {
    // Image 1000 x 1000: at most 900 wide. 360 x 270 sits at 0.9 of a 400-wide image.
    const std::vector<LB> labels = {box(400, 300), box(400, 330), box(300, 225), box(1000, 750),
                                    box(900, 675)};
    LB* out = nullptr;
    int n = 0;
    ASSERT_EQ(SelectPptArea(1000, 1000, labels.data(), int(labels.size()), &out, &n), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(out[0].xe, labels[0].xe);
    EXPECT_EQ(out[1].xe, labels[4].xe); // exactly 0.9 of the width is kept
    GR_FREE(out);
    const LB wide = box(400, 300);
    ASSERT_EQ(SelectPptArea(444, 1000, &wide, 1, &out, &n), 0); // (int)(0.9 * 444) = 399
    EXPECT_EQ(n, 0);
    EXPECT_EQ(out, nullptr);
}

TEST(PptArea, SlopeVote) {
    std::vector<int> offsets(200);
    for (int i = 0; i < 200; ++i)
        offsets[i] = 1 + i / 50; // one pixel further every 50 rows
    EXPECT_FLOAT_EQ(calc_distortion(offsets.data(), 200), 0.02f);
    // A straight edge: every slope that shifts less than one pixel over 200 rows ties, the first wins.
    for (int i = 0; i < 200; ++i)
        offsets[i] = 5;
    EXPECT_FLOAT_EQ(calc_distortion(offsets.data(), 200), -0.005f);
    for (int i = 0; i < 200; ++i)
        offsets[i] = i < 120 ? -1 : 3; // too few found
    EXPECT_FLOAT_EQ(calc_distortion(offsets.data(), 200), 0.0f);
}

} // namespace
