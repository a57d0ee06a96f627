/*
 * These tests hand a face and a back, drawn as grey pages in memory, to the show-through step and
 * check which side it reports blank and what happens to the pixels. An indicator of 2 names the
 * back, and 0 means that neither side is reported. Where the indicator alone cannot show which
 * rule decided, the test also searches the log, so the fixture switches logging on and starts from
 * a removed log file. One test needs no fixture and calls the edge-band count directly.
 */
#include "BlankTestSupport.h"

using blanktest::Grey;

#include <functional>

namespace {

class ShowThrough : public blanktest::PluginFolder {
protected:
    void SetUp() override {
        PluginFolder::SetUp();
        settings_ = blanktest::EnableLog();
        ASSERT_EQ(blank::InitializeAt(folder_), 0);
        // Removed after initialising, so that lines written during the start-up cannot satisfy a
        // search made by a test.
        std::filesystem::remove(blank::BlankPageLogPath());
    }
    void TearDown() override {
        PluginFolder::TearDown();
        std::filesystem::remove(settings_);
        std::filesystem::remove(blank::BlankPageLogPath());
        // The log mode is a global, so it has to be reset or it would carry over into tests of
        // other fixtures.
        BlankPageLogMode = 0;
    }
    std::string settings_;
};

// Paper with faint lines across the whole width, the same mirrored.
Grey Lines(int width, int height, int from, int to) {
    Grey g = blanktest::WhitePage(width, height, 150);
    // One row in 12 is drawn: 100 to 300 gives 17 lines (100, 112, .. 292), while 100 to 110 gives
    // a single one.
    for (int y = from; y < to; y += 12)
        for (int x = 0; x < width; ++x)
            g.pixels[size_t(y) * width + x] = 170;
    return g;
}

TEST_F(ShowThrough, WhichSideIsBlankAndWhenNothingIsPainted) {
    struct Case {
        const char* what;
        std::function<void(Grey&, Grey&)> make;
        int indicator;
        const char* line;
    };
    // Each entry paints two white 400 x 400 pages and names the expected indicator and the log
    // line of the deciding rule. The three log texts differ, because the loop itself does not
    // clear the log between entries.
    const std::vector<Case> cases = {
        {"equal centre counts: the back",
         [](Grey& f, Grey& b) { f = Lines(400, 400, 100, 300), b = Lines(400, 400, 100, 300); }, 2,
         "Blank:ShowTH:Judge3d[              ] WhitePage[0/1/2]=2"},
        {"both sides dense with large marks",
         [](Grey& f, Grey& b) {
             for (Grey* g : {&f, &b})
                 for (int y = 40; y < 360; y += 40)
                     for (int x = 40; x < 360; x += 40)
                         for (int j = 0; j < 20; ++j)
                             for (int i = 0; i < 20; ++i)
                                 g->pixels[size_t(y + j) * 400 + x + i] = 10;
         },
         0, "Blank:ShowTH:Judge2"},
        {"a textured content side",
         [](Grey& f, Grey& b) {
             b = Lines(400, 400, 100, 110);
             // The dashes leave gaps of 3 columns and 4 rows. The last one ends at column 390 and
             // row 389, inside the page.
             for (int y = 4; y < 394; y += 6) // short dashes all over
                 for (int x = 4; x < 386; x += 13)
                     for (int j = 0; j < 2; ++j)
                         for (int i = 0; i < 10; ++i)
                             f.pixels[size_t(y + j) * 400 + x + i] = 60;
         },
         0, "[NotBleedTrough] Detect F:BG_Texture"},
    };
    for (const Case& c : cases) {
        Grey face = blanktest::WhitePage(400, 400, 150), back = blanktest::WhitePage(400, 400, 150);
        c.make(face, back);
        ZarnImageInfo f = face.Info(), b = back.Info(), out{};
        // Starts at a value that no entry expects, so an indicator left unwritten fails the test.
        int indicator = 9;
        ASSERT_EQ(blank::ShowThroughDelBlankPage(&f, &b, &out, true, 150, 100, &indicator), 0) << c.what;
        EXPECT_EQ(indicator, c.indicator) << c.what;
        EXPECT_NE(blanktest::LogText().find(c.line), std::string::npos) << c.what << "\n"
                                                                        << blanktest::LogText();
        std::free(out.data);
    }
}

TEST_F(ShowThrough, SidesOfDifferentSizesAreCentred) {
    Grey face = blanktest::TextPage(1240, 1754, 150);
    Grey back = blanktest::ShowThroughBack(face);
    // The back loses 2 pixels on every edge, so its print still lies under that of the face once
    // both are centred: (1240 - 1236) / 2 = 2 and (1754 - 1750) / 2 = 2, the offsets the log must
    // show for the content side.
    Grey smaller{1236, 1750, 150, std::vector<uint8_t>(size_t(1236) * 1750)};
    for (int y = 0; y < 1750; ++y)
        std::copy_n(back.pixels.begin() + ptrdiff_t(y + 2) * 1240 + 2, 1236,
                    smaller.pixels.begin() + ptrdiff_t(y) * 1236);
    ZarnImageInfo f = face.Info(), b = smaller.Info(), out{};
    int indicator = 0;
    ASSERT_EQ(blank::ShowThroughDelBlankPage(&f, &b, &out, true, 150, 100, &indicator), 0);
    EXPECT_EQ(indicator, 2);
    EXPECT_NE(blanktest::LogText().find("Blank:ShowTH Offset [Content/Blank] X: 2/0 Y: 2/0]"),
              std::string::npos)
        << blanktest::LogText();
    std::free(out.data);
}

TEST(ShowThroughSteps, EdgeBandCount) {
    std::vector<uint8_t> mask(10 * 12, 0); // all foreground
    // Two side bands of 2 x 12 give 48 and the 6 columns between them add 4 rows each, 24, so the
    // corners count once: 72. A band of 5 covers all 10 columns, hence the whole mask of 120
    // below.
    EXPECT_EQ(blank::Count_Page_Edge_Black(mask.data(), 2, 10, 12), 2 * 2 * 12 + 6 * 4);
    EXPECT_EQ(blank::Count_Page_Edge_Black(mask.data(), 5, 10, 12), 10 * 12);
}

TEST_F(ShowThrough, DarkFaceHoldsNoWhitePage) {
    Grey face = blanktest::WhitePage(400, 400, 150), back = blanktest::WhitePage(400, 400, 150);
    // 36 % of 160000 is 57600 pixels, the top 144 rows. The call still returns 0, but reports no
    // side and hands out no image.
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
        // Both pages are read with one index, which relies on the output having the size of the
        // back and no padding between rows.
        darkBefore += back.pixels[i] < 230;
        darkAfter += out.data[i] < 230;
    }
    // Guards the ratio below: without enough dark pixels to begin with, a drop to under a
    // twentieth would prove little.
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
    // The call below works in place, so this snapshot is what shows that a back not reported blank
    // keeps its pixels.
    const std::vector<uint8_t> before = back.pixels;
    ZarnImageInfo f = face.Info(), b = back.Info(), out{};
    int indicator = 5;
    ASSERT_EQ(blank::ShowThroughDelBlankPage(&f, &b, &out, false, 150, 100, &indicator), 0);
    EXPECT_EQ(indicator, 0);
    EXPECT_EQ(before, back.pixels);
}

} // namespace
