#include "BlankTestSupport.h"

using blanktest::Grey;

namespace {

class ShowThrough : public blanktest::PluginFolder {
protected:
    void SetUp() override {
        PluginFolder::SetUp();
        ASSERT_EQ(blank::InitializeAt(folder_), 0);
    }
};

TEST(ShowThroughSteps, EdgeBandCount) {
    std::vector<uint8_t> mask(10 * 12, 0); // all foreground
    EXPECT_EQ(blank::Count_Page_Edge_Black(mask.data(), 2, 10, 12), 2 * 2 * 12 + 6 * 4);
    EXPECT_EQ(blank::Count_Page_Edge_Black(mask.data(), 5, 10, 12), 10 * 12);
}

TEST_F(ShowThrough, DarkFaceHoldsNoWhitePage) {
    Grey face = blanktest::WhitePage(400, 400, 150), back = blanktest::WhitePage(400, 400, 150);
    for (size_t i = 0; i < face.pixels.size() * 36 / 100; ++i)
        face.pixels[i] = 20;
    ZarnImageInfo f = face.Info(), b = back.Info(), out{};
    int indicator = 7;
    EXPECT_EQ(blank::ShowThroughDelBlankPage(&f, &b, &out, true, 150, 100, &indicator), 0);
    EXPECT_EQ(indicator, 0);
    EXPECT_EQ(out.data, nullptr);
}

TEST_F(ShowThrough, MirroredPrintIsPaintedOnTheWhitePage) {
    Grey face = blanktest::TextPage(600, 750, 150);
    Grey back = blanktest::ShowThroughBack(face);
    const std::vector<uint8_t> faceBefore = face.pixels, backBefore = back.pixels;
    ZarnImageInfo f = face.Info(), b = back.Info(), out{};
    int indicator = 0;
    ASSERT_EQ(blank::ShowThroughDelBlankPage(&f, &b, &out, true, 150, 100, &indicator), 0);
    ASSERT_EQ(indicator, 2);
    ASSERT_NE(out.data, nullptr);
    EXPECT_EQ(out.width, back.width);
    EXPECT_EQ(backBefore, back.pixels); // corrected in a copy
    EXPECT_EQ(faceBefore, face.pixels);
    int darkBefore = 0, darkAfter = 0;
    for (size_t i = 0; i < back.pixels.size(); ++i) {
        darkBefore += back.pixels[i] < 230;
        darkAfter += out.data[i] < 230;
    }
    EXPECT_GT(darkBefore, 1000);
    EXPECT_LT(darkAfter, darkBefore / 20);
    std::free(out.data);

    // In place without the copy.
    ASSERT_EQ(blank::ShowThroughDelBlankPage(&f, &b, &out, false, 150, 100, &indicator), 0);
    EXPECT_EQ(indicator, 2);
    EXPECT_NE(backBefore, back.pixels);
}

TEST_F(ShowThrough, UnrelatedMarksAreLeftAlone) {
    // The back's marks do not lie under the mirrored print of the face.
    Grey face = blanktest::TextPage(600, 750, 150);
    Grey back = blanktest::WhitePage(600, 750, 150);
    for (int y = 600; y < 700; y += 10)
        for (int x = 100; x < 500; ++x)
            back.pixels[size_t(y) * 600 + x] = 120;
    const std::vector<uint8_t> before = back.pixels;
    ZarnImageInfo f = face.Info(), b = back.Info(), out{};
    int indicator = 5;
    ASSERT_EQ(blank::ShowThroughDelBlankPage(&f, &b, &out, false, 150, 100, &indicator), 0);
    EXPECT_EQ(indicator, 0);
    EXPECT_EQ(before, back.pixels);
}

} // namespace
