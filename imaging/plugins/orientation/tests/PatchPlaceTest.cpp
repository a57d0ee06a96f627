// Line cut-outs, their scaling, window placement and the stretch of tall narrow characters.
#include "PatchPlace.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using zarn::tagRECT;

struct Image {
    int w, h;
    std::vector<uint8_t> px;
    Image(int width, int height, uint8_t fill = 255)
        : w(width), h(height), px(size_t(width * height), fill) {}
    void Box(int left, int top, int width, int height) {
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                px[size_t(y * w + x)] = 0;
    }
};

TEST(PatchPlace, CropsTurnAndClamp) {
    Image page(10, 8);
    for (int i = 0; i < 80; ++i)
        page.px[size_t(i)] = uint8_t(i);
    uint8_t* out = nullptr;
    int32_t w = 0, h = 0;
    // A 3 x 2 rectangle turned: 2 wide, 3 high, the first row is the left column read bottom up.
    ASSERT_EQ(zarn::ImgCrop(out, w, h, page.px.data(), 10, 8, tagRECT{2, 3, 4, 4}, 1), 0);
    std::unique_ptr<uint8_t[]> hold(out);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(out[0], 42);
    EXPECT_EQ(out[1], 32);
    EXPECT_EQ(out[2], 43);
    // A rectangle reaching past the page is cut at its edge.
    ASSERT_EQ(zarn::ImgCrop(out, w, h, page.px.data(), 10, 8, tagRECT{-3, 6, 20, 12}, 0), 0);
    hold.reset(out);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(out[19], 79);

    Image line(120, 30, 200);
    EXPECT_FLOAT_EQ(zarn::ResizeImgCrop(out, w, h, line.px.data(), 120, 30, tagRECT{0, 0, 99, 19}, 40, 0),
                    2.0f);
    hold.reset(out);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 40);
    EXPECT_EQ(out[200 * 40 - 1], 200);
    zarn::ResizeImgCrop(out, w, h, line.px.data(), 120, 30, tagRECT{5, 0, 5, 29}, 10, 0);
    hold.reset(out);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 10);
    EXPECT_FLOAT_EQ(zarn::ResizeImgCrop(out, w, h, line.px.data(), 120, 30, tagRECT{0, 0, 19, 99}, 10, 1),
                    0.5f);
    hold.reset(out);
    EXPECT_EQ(w, 15);
}

TEST(PatchPlace, WindowStartsAtTheNearestCharacter) {
    const int H = 21, W = 400, P = 81; // the window is 81 x 21 / 21 long
    {
        Image empty(W, H);
        int32_t pos = 0;
        zarn::GetPatchPos(empty.px.data(), W, H, pos, 0);
        EXPECT_EQ(pos, (W - P) / 2);
        zarn::GetPatchPos_left(empty.px.data(), W, H, pos, 0);
        EXPECT_EQ(pos, W / 6 - (81 * H) / 42);
        zarn::GetPatchPos_right(empty.px.data(), W, H, pos, 0);
        EXPECT_EQ(pos, (2 * W) / 3 - (81 * H) / 42);
    }
    {
        // Characters at 150 and 170 are equally near the centre target 159... the first label wins;
        // a speck and a character too near the end never qualify.
        Image line(W, H);
        line.Box(150, 5, 6, 10);
        line.Box(168, 5, 6, 10);
        line.Box(159, 8, 1, 1);
        line.Box(330, 5, 6, 10);
        int32_t pos = 0;
        zarn::GetPatchPos(line.px.data(), W, H, pos, 0);
        EXPECT_EQ(pos, 150);
        zarn::GetPatchPos_right(line.px.data(), W, H, pos, 0);
        EXPECT_EQ(pos, 168);
    }
}

TEST(PatchPlace, TallNarrowCharactersAreStretched) {
    struct Case {
        std::vector<std::pair<int, int>> boxes; // height, width
        float want;
    } cases[] = {
        {{{30, 20}, {30, 12}, {35, 10}}, 2.5f / 1.7f}, // median 2.5, spread 0.67
        {{{30, 30}, {30, 12}, {36, 8}}, 1.0f},         // median 2.5, spread 2.1
        {{{35, 10}, {35, 10}, {36, 8}}, 3.5f / 1.7f},  // median 3.5, spread 0.1
        {{}, 1.0f},
    };
    for (const auto& c : cases) {
        Image line(300, 40);
        int x = 10;
        for (auto [h, w] : c.boxes) {
            line.Box(x, 2, w, h);
            x += w + 10;
        }
        EXPECT_NEAR(zarn::checkratio(line.px.data(), 300, 40), c.want, 1e-5);
    }
}

TEST(PatchPlace, BaseLineKeepsTheInkBand) {
    Image line(50, 30);
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 50; ++x)
            line.px[size_t(y * 50 + x)] = 0;
    tagRECT out{};
    ASSERT_EQ(zarn::GetBaseLine(line.px.data(), 50, 30, tagRECT{0, 0, 49, 29}, out, 0), 0);
    // The edges stop at most a third of the rows in.
    EXPECT_EQ(out.top, 10);
    EXPECT_EQ(out.bottom, 19);
    EXPECT_EQ(out.left, 0);
    ASSERT_EQ(zarn::GetBaseLine(line.px.data(), 50, 30, tagRECT{0, 0, 49, 29}, out, 1), 0);
    // Columns of even ink never exceed their mean: both edges move the whole third and one more.
    EXPECT_EQ(out.left, 17);
    EXPECT_EQ(out.right, 32);
}

} // namespace
