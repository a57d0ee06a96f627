#include "regions/partition/TextExistence.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TextExistence, LongComponentsAreClearedAt400Dpi) {
    struct Case {
        int w, h;
        bool cleared;
    } cases[] = {{120, 10, true},   {90, 10, false},  {10, 120, true}, {10, 90, false},
                 {150, 150, false}, {201, 150, true}, {150, 201, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const int width = 256, row = width / 8;
        std::vector<uint8_t> image(size_t(row) * 256, 0);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                image[size_t(y) * row + x / 8] |= uint8_t(0x80 >> (x % 8));
        LB label{};
        label.number = 1;
        label.xe = uint16_t(c.w - 1);
        label.ye = uint16_t(c.h - 1);
        piet_DeleteLongArea(image.data(), width, 400, &label, 1);
        EXPECT_EQ(image[0] == 0, c.cleared);
    }
}

struct GreyPage {
    int width, height;
    std::vector<uint8_t> grey;
    GreyPage(int w, int h) : width(w), height(h), grey(size_t(w) * h, 230) {}
    void square(int x0, int y0, int size) {
        for (int y = y0; y < y0 + size; ++y)
            for (int x = x0; x < x0 + size; ++x)
                grey[size_t(y) * width + x] = 20;
    }
    int hasText(VUMOOCR_AREA area) const {
        int found = -1;
        EXPECT_EQ(piet_AreaHasText(grey.data(), width, &area, 400, &found), 0u);
        return found;
    }
};

TEST(TextExistence, TwoCharacterLikeComponentsMeanText) {
    GreyPage two(200, 60);
    two.square(20, 20, 20);
    two.square(80, 20, 20);
    EXPECT_EQ(two.hasText({0, 0, 199, 59}), 1);

    GreyPage one(200, 60);
    one.square(20, 20, 20);
    EXPECT_EQ(one.hasText({0, 0, 199, 59}), 0); // a single component is not enough

    EXPECT_EQ(two.hasText({0, 25, 199, 26}), 0); // two rows: no inner pixels, no edges
    EXPECT_EQ(two.hasText({0, 25, 199, 25}), 0);

    GreyPage blank(64, 32);
    EXPECT_EQ(blank.hasText({0, 0, 63, 31}), 0);
}

TEST(TextExistence, EdgeImages) {
    // A vertical step from 0 to 60 at column 3: the horizontal edge is 4 * 60 = 240 -> 3 * |g| only
    // below 85, so 255; the vertical edge image stays 0.
    std::vector<uint8_t> grey(8 * 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 3; x < 8; ++x)
            grey[size_t(y) * 8 + x] = 60;
    VUMOOCR_AREA area{0, 0, 7, 3};
    uint8_t* ex = nullptr;
    uint8_t* ey = nullptr;
    ASSERT_EQ(piet_sobelv_s_x(grey.data(), 8, &area, &ex), 0);
    ASSERT_EQ(piet_sobelv_s_y(grey.data(), 8, &area, &ey), 0);
    EXPECT_EQ(ex[1 * 8 + 2], 255);
    EXPECT_EQ(ex[1 * 8 + 3], 255);
    EXPECT_EQ(ex[1 * 8 + 4], 0);
    EXPECT_EQ(ex[0 * 8 + 2], 0); // border row
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(ey[i], 0) << i;
    GR_FREE(ex);
    GR_FREE(ey);

    std::vector<uint8_t> soft(8 * 4, 0);
    for (int y = 0; y < 4; ++y)
        soft[size_t(y) * 8 + 4] = 5; // g = 4 * 5 = 20 -> 60
    ASSERT_EQ(piet_sobelv_s_x(soft.data(), 8, &area, &ex), 0);
    EXPECT_EQ(ex[1 * 8 + 3], 60);
    EXPECT_EQ(ex[1 * 8 + 5], 60);
    GR_FREE(ex);
}

} // namespace
