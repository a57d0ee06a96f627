// The plug-in with its generated models: rendered pages of every script the models know, in the four
// turns, are read with their direction and script class through the plug-in's entries.
#include "Shell.h"

#include <qv/Paths.h>
#include <qv/pagegen/PageGen.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

class Models : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("QV_LIBRARY_DIR", ZARN_TEST_LIB_DIR, 1);
        ASSERT_EQ(zarn::InitializeAt(ZARN_TEST_LIB_DIR), kZarnOk)
            << "models under " ZARN_TEST_LIB_DIR "/dic_DL";
    }
    void TearDown() override { FinalizeDetectOrientation_YRMA(); }
};

// 100 pages of nine kinds, each read in the four turns: 400 readings.
TEST_F(Models, RenderedPagesOfEveryScriptInFourTurnsGiveTheirDirectionAndScript) {
    using qv::pagegen::CjkText;
    using qv::pagegen::Script;
    const std::string dj = "/usr/share/fonts/truetype/dejavu/", noto = "/usr/share/fonts/opentype/noto/",
                      nt = "/usr/share/fonts/truetype/noto/";
    struct Kind {
        const char* name;
        Script script;
        bool vertical;
        CjkText text;
        std::string otherFont; // every fourth page
        // The page's script class, upright (Korean counts with CJ), and the class of the same script
        // read upside down where the page's vote keeps the two apart (Cyrillic), else -1.
        int language, turnedLanguage = -1;
        int pages = 0, directions = 0, scripts = 0;
    };
    Kind kinds[] = {
        {"latin", Script::Latin, false, CjkText::Japanese, dj + "DejaVuSerif.ttf", 10},
        {"cyrillic", Script::Cyrillic, false, CjkText::Japanese, nt + "NotoSerif-Regular.ttf", 6, 7},
        {"japanese horizontal", Script::Cjk, false, CjkText::Japanese, noto + "NotoSerifCJK-Regular.ttc", 2},
        {"japanese vertical", Script::Cjk, true, CjkText::Japanese, noto + "NotoSerifCJK-Regular.ttc", 2},
        {"chinese horizontal", Script::Cjk, false, CjkText::Chinese, noto + "NotoSerifCJK-Regular.ttc", 2},
        {"chinese vertical", Script::Cjk, true, CjkText::Chinese, noto + "NotoSerifCJK-Regular.ttc", 2},
        {"korean", Script::Korean, false, CjkText::Japanese, noto + "NotoSerifCJK-Regular.ttc", 2},
        {"arabic", Script::Arabic, false, CjkText::Japanese, nt + "NotoSansArabic-Regular.ttf", 0},
        {"thai", Script::Thai, false, CjkText::Japanese, nt + "NotoSerifThai-Regular.ttf", 12}};
    constexpr int kKinds = int(std::size(kinds));
    int pages = 0, directions = 0, scripts = 0;
    for (int n = 0; n < 100; ++n) {
        Kind& kind = kinds[n % kKinds];
        const uint32_t seed = 101u + uint32_t(n);
        qv::pagegen::PageLayout layout;
        layout.dpi = 200;
        layout.widthPx = 1400;
        layout.heightPx = 1800;
        layout.script = kind.script;
        layout.cjkText = kind.text;
        layout.vertical = kind.vertical;
        layout.seed = seed;
        layout.fontPt = 9.0 + 1.5 * double(n / kKinds % 4);
        if (n / kKinds % 4 == 3) layout.fontFile = kind.otherFont;
        std::string error;
        const auto page = qv::pagegen::render(layout, &error);
        ASSERT_TRUE(page) << error;
        for (int quarters = 0; quarters < 4; ++quarters) {
            qv::pagegen::Page turned = qv::pagegen::turnedPixels(*page, quarters);
            KELVAIMG image{turned.grey.data(),
                           8,
                           0,
                           turned.width,
                           turned.height,
                           turned.width,
                           int(turned.grey.size()),
                           200,
                           200,
                           0,
                           0,
                           turned.width - 1,
                           turned.height - 1};
            int result[3] = {-9, -9, -9};
            ASSERT_EQ(ZarnIpunitProcess_DetectOrientationScript_YRMA(&image, result), kZarnOk);
            // The direction is the count of clockwise quarter turns that bring the page upright
            // (the crop of a vertical line is turned clockwise and its direction moved on by one).
            const int expected = (4 - quarters) % 4 + 1;
            const bool direction = result[0] == expected;
            // Of a CJK page, the Korean share of its lines also tells Korean from Chinese and Japanese.
            const bool cjk = kind.language == 2;
            const bool korean = kind.script == Script::Korean;
            const bool script = (result[1] == kind.language || result[1] == kind.turnedLanguage) &&
                                (!cjk || (result[2] > 500) == korean);
            ++pages;
            ++kind.pages;
            directions += direction;
            kind.directions += direction;
            scripts += script;
            kind.scripts += script;
            if (!direction || !script)
                std::printf("  %s, seed %u, turned %d: direction code %d (expected %d), script class %d, "
                            "Korean share %d\n",
                            kind.name, seed, quarters * 90, result[0], expected, result[1], result[2]);
        }
    }
    for (const Kind& kind : kinds)
        std::printf("orientation models: %-20s direction right on %3d of %3d pages, script class on %3d\n",
                    kind.name, kind.directions, kind.pages, kind.scripts);
    std::printf("orientation models: direction right on %d of %d pages (%.1f %%), script class right on %d "
                "(%.1f %%)\n",
                directions, pages, 100.0 * directions / pages, scripts, 100.0 * scripts / pages);
    EXPECT_EQ(pages, 400);
    EXPECT_GE(directions * 100, pages * 95);
    EXPECT_GE(scripts * 100, pages * 90);
}

TEST(ModelsInit, ATruncatedDetectorModelFailsTheInitialise) {
    EXPECT_NE(zarn::TDInit(ZARN_TEST_LIB_DIR "/dic_DL/engine2"), nullptr);
    const std::string folder = qv::paths::makeTempDir(qv::paths::cacheHome(), "truncated");
    std::filesystem::copy_file(ZARN_TEST_LIB_DIR "/dic_DL/engine2/model.dat", folder + "/model.dat",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(folder + "/model.dat",
                                 std::filesystem::file_size(folder + "/model.dat") - 5);
    EXPECT_EQ(zarn::TDInit(folder), nullptr);
    std::filesystem::remove_all(folder);
}

} // namespace
