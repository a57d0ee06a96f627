// The plug-in with its generated models: rendered Latin and Japanese pages in the four turns are read
// with their direction and script class through the plug-in's entries.
#include "Shell.h"

#include <qv/Paths.h>
#include <qv/pagegen/PageGen.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The page turned `quarters` quarter turns clockwise.
qv::pagegen::Page Turned(const qv::pagegen::Page& page, int quarters) {
    qv::pagegen::Page p = page;
    for (int q = 0; q < quarters; ++q) {
        std::vector<uint8_t> out(p.grey.size());
        const int w = p.width, h = p.height;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out[size_t(x) * size_t(h) + size_t(h - 1 - y)] = p.grey[size_t(y) * size_t(w) + size_t(x)];
        p.grey.swap(out);
        std::swap(p.width, p.height);
    }
    return p;
}

class Models : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("QV_LIBRARY_DIR", ZARN_TEST_LIB_DIR, 1);
        ASSERT_EQ(zarn::InitializeAt(ZARN_TEST_LIB_DIR), kZarnOk)
            << "models under " ZARN_TEST_LIB_DIR "/dic_DL";
    }
    void TearDown() override { FinalizeDetectOrientation_YRMA(); }
};

TEST_F(Models, RenderedPagesInFourTurnsGiveTheirDirectionAndScript) {
    struct Kind {
        const char* name;
        qv::pagegen::Script script;
        bool vertical;
        int language; // the page's script class, upright
    };
    const Kind kinds[] = {{"latin", qv::pagegen::Script::Latin, false, 10},
                          {"japanese horizontal", qv::pagegen::Script::Cjk, false, 2},
                          {"japanese vertical", qv::pagegen::Script::Cjk, true, 2}};
    int pages = 0, directions = 0, scripts = 0;
    for (const Kind& kind : kinds)
        for (uint32_t seed : {101u, 102u, 103u, 104u}) {
            qv::pagegen::PageLayout layout;
            layout.dpi = 200;
            layout.widthPx = 1400;
            layout.heightPx = 1800;
            layout.script = kind.script;
            // The random Han characters the models and the finder were measured on.
            layout.cjkText = qv::pagegen::CjkText::RandomHan;
            layout.vertical = kind.vertical;
            layout.seed = seed;
            layout.fontPt = 9.0 + 1.5 * double(seed - 101u);
            if (seed == 104u)
                layout.fontFile = kind.script == qv::pagegen::Script::Latin
                                      ? "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"
                                      : "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc";
            std::string error;
            const auto page = qv::pagegen::render(layout, &error);
            ASSERT_TRUE(page) << error;
            for (int quarters = 0; quarters < 4; ++quarters) {
                qv::pagegen::Page turned = Turned(*page, quarters);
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
                int result[2] = {-9, -9};
                ASSERT_EQ(ZarnIpunitProcess_DetectOrientation_YRMA(&image, result), kZarnOk);
                // The direction is the count of clockwise quarter turns that bring the page upright
                // (the crop of a vertical line is turned clockwise and its direction moved on by one).
                const int expected = (4 - quarters) % 4 + 1;
                ++pages;
                directions += result[0] == expected ? 1 : 0;
                scripts += result[1] == kind.language ? 1 : 0;
                if (result[0] != expected || result[1] != kind.language)
                    std::printf(
                        "  %s, seed %u, turned %d: direction code %d (expected %d), script class %d\n",
                        kind.name, seed, quarters * 90, result[0], expected, result[1]);
            }
        }
    std::printf("orientation models: direction right on %d of %d pages (%.1f %%), script class right on %d "
                "(%.1f %%)\n",
                directions, pages, 100.0 * directions / pages, scripts, 100.0 * scripts / pages);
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
