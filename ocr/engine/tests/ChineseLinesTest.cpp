// Rendered blocks of running Chinese text read by the block recogniser with the generated GBK set,
// the engine initialised for the GBK code page: rows in a training font and in the held-out one.
#include "BlockTestUtil.h"
#include "LinesTestUtil.h"

#include "api/ThreadData.h"
#include "block/Block.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new linestest::GbkSet);

constexpr const char* kTrainingFont = "/usr/share/fonts/truetype/arphic/uming.ttc";
constexpr const char* kHeldOutFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// No lines are given, so the seed n + 1 picks the text. The pixel size follows the resolution:
// 2481 by 1753 at 300 dpi, 3308 by 2338 at 400.
qv::pagegen::PageLayout chineseLayout(double pt, int dpi, const char* font, int lines, int n) {
    qv::pagegen::PageLayout layout;
    layout.dpi = dpi;
    layout.widthPx = dpi * 827 / 100;
    layout.heightPx = dpi * 1169 / 100 / 2;
    layout.marginInch = 0.3;
    layout.fontPt = pt;
    layout.fontFile = font;
    layout.lineCount = lines;
    layout.seed = uint32_t(n + 1);
    layout.script = qv::pagegen::Script::Cjk;
    layout.cjkText = qv::pagegen::CjkText::Chinese;
    return layout;
}

struct ChineseBlocks : ::testing::Test {
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, but TearDown still runs, which is why
        // work starts as null and is tested there.
        if (!linestest::GbkSet::ready)
            GTEST_SKIP() << "the GBK dictionary set (GLYPHREAD_GBK_DIC) is not there";
        work = InitGlobalData();
        ASSERT_NE(work, nullptr);
    }
    void TearDown() override {
        if (work) EndGlobalData(work);
    }
    std::u32string textOf(const TEXT_LINE& l) { return blocktest::firstCandidatesText(l, gbk); }
    GlobalData* work = nullptr;
    // The same converter class as for Japanese, opened for code page 936, so the codes of the page
    // and the text read back both use GBK.
    blocktest::Cp932 gbk{"CP936"};
    std::vector<uint16_t> counters;
};

TEST_F(ChineseBlocks, ReadingRows) {
    ASSERT_TRUE(gbk.ok());
    struct Font {
        const char* file;
        const char* name;
        double goal; // CER from 10.5 pt, per cent
    };
    const Font fonts[] = {{kTrainingFont, "AR PL UMing", 3.0}, {kHeldOutFont, "WenQuanYi Micro Hei", 6.0}};
    // At 400 dpi, 10.5 pt gives the same 58.3 pixels an em as 14 pt at 300 dpi.
    const std::tuple<double, int> sizes[] = {{8.0, 300}, {10.5, 300}, {14.0, 300}, {10.5, 400}, {14.0, 400}};
    // Not reset between fonts: the training font gets seeds 1 to 5 and the held-out font 6 to 10.
    int n = 0;
    for (const Font& font : fonts) {
        linestest::Tally fromTen;
        for (const auto& [pt, dpi] : sizes) {
            std::string error;
            auto p = blocktest::renderBlock(chineseLayout(pt, dpi, font.file, 10, n++), gbk, &error);
            ASSERT_TRUE(p) << error;
            ASSERT_GE(p->lines.size(), 3u);
            for (const blocktest::TruthLine& l : p->lines)
                for (uint16_t code : l.codes)
                    ASSERT_NE(code, 0) << "every character of the page has a GBK code";
            blocktest::Block b(*p);
            counters.assign(size_t(std::max(p->page.width, p->page.height)) + 16, 0);
            // Starting at -1 makes the check for 0 below also prove that rec_block2 has set the
            // value.
            int32_t error32 = -1;
            const int16_t chars =
                rec_block2(b.first(), 1, p->bits.data(), p->imageWidth(), p->page.height, 10, counters.data(),
                           &error32, nullptr, 0, 0, 0, nullptr, nullptr, 0, work);
            EXPECT_EQ(error32, 0);
            EXPECT_GT(chars, 0);
            linestest::Tally t;
            // Lines of the block and of the page are matched by index, so both must keep the same
            // order.
            for (size_t i = 0; i < b.lines.size(); ++i) {
                const std::u32string read = textOf(*b.lines[i]);
                t.add(p->lines[i].text, read);
                // The 8 pt page is read and printed but left out of the goal.
                if (pt >= 10.5) fromTen.add(p->lines[i].text, read);
            }
            std::printf("Chinese rows     %-19s %4.1f pt %d dpi: %2d lines, CER %5.2f %%\n", font.name, pt,
                        dpi, t.lines, t.cer());
        }
        std::printf("Chinese rows     %-19s from 10.5 pt: CER %5.2f %% (goal %.0f %%)\n", font.name,
                    fromTen.cer(), font.goal);
        // The limit applies to the four pages from 10.5 pt taken together, so one page may exceed
        // it if the others make up for it.
        EXPECT_LE(fromTen.cer(), font.goal) << font.name;
    }
}

} // namespace
