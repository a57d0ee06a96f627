// The generated script model in the build's dictionary folder: read back equal to what the generator
// wrote, and its classes on lines of pages the generator did not train on, upright and half turned.
#include "LangIdentify.h"
#include "LangModel.h"

#include <qv/pagegen/PageGen.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

using namespace tryzarn;
using qv::pagegen::Script;

namespace {

// Checks the script model from both ends: first that the file the generator wrote parses to the
// same model LangInit loads from the dictionary folder, then that this model tells the script of
// rendered lines. The second test renders a page for each kind, cuts its lines out with the long
// side along the rows and classifies each crop twice, as it is and half turned. Both tests need
// the generated model in place before they run.
TEST(GeneratedScriptModel, TheDictionaryFolderHoldsTheGeneratorsModel) {
    std::ifstream in(TRYZARN_LANG_MODEL, std::ios::binary);
    ASSERT_TRUE(in) << TRYZARN_LANG_MODEL;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto written = ParseLangModel(bytes);
    ASSERT_NE(written, nullptr);
    const auto loaded = LangInit(TRYZARN_DIC);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(*loaded, *written);
    EXPECT_EQ(loaded->NC, 7); // three scripts, then two in their two turns
    EXPECT_EQ(loaded->type, kMultiLayer);
}

// The turned class equals the upright one where a single class covers both turns (0 to 2); Arabic
// (3, 4) and Thai (5, 6) have one class for each turn.
struct Kind {
    const char* what;
    Script script;
    bool vertical;
    int upright, turned;
};

TEST(GeneratedScriptModel, ClassesLinesOfUnseenPages) {
    const auto model = LangInit(TRYZARN_DIC);
    ASSERT_NE(model, nullptr);
    for (const Kind& kind :
         {Kind{"latin", Script::Latin, false, 2, 2}, Kind{"japanese columns", Script::Cjk, true, 0, 0},
          Kind{"japanese rows", Script::Cjk, false, 0, 0}, Kind{"korean", Script::Korean, false, 1, 1},
          Kind{"arabic", Script::Arabic, false, 3, 4}, Kind{"thai", Script::Thai, false, 5, 6}}) {
        SCOPED_TRACE(kind.what);
        qv::pagegen::PageLayout layout;
        layout.dpi = 300;
        layout.widthPx = 1500;
        layout.heightPx = 1200;
        layout.script = kind.script;
        layout.vertical = kind.vertical;
        layout.fontPt = 10;
        layout.marginInch = 0.4;
        layout.seed = 4242;
        const auto page = qv::pagegen::render(layout);
        ASSERT_TRUE(page);
        int right = 0, all = 0;
        for (const auto& line : page->lines) {
            double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
            for (const auto& c : line.corners) {
                x0 = std::min(x0, c[0]), y0 = std::min(y0, c[1]);
                x1 = std::max(x1, c[0]), y1 = std::max(y1, c[1]);
            }
            // The 4 pixel margin is added across the line only: beside a column, above and below a
            // row. The clamps keep the crop, whose edges are inclusive, on the page.
            const int l = std::max(0, int(x0) - (kind.vertical ? 4 : 0)),
                      t = std::max(0, int(y0) - (kind.vertical ? 0 : 4));
            const int r = std::min(page->width - 1, int(x1) + (kind.vertical ? 4 : 0));
            const int b = std::min(page->height - 1, int(y1) + (kind.vertical ? 0 : 4));
            // Rows as they are; a column turned a quarter clockwise to read along the rows.
            const int w = kind.vertical ? b - t + 1 : r - l + 1, h = kind.vertical ? r - l + 1 : b - t + 1;
            // Short lines are left out of the score: 100 x 60 is skipped, 120 x 60 is kept.
            if (w < 2 * h) continue;
            std::vector<uint8_t> crop(size_t(w) * size_t(h));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    crop[size_t(y) * size_t(w) + size_t(x)] =
                        kind.vertical ? page->grey[size_t(b - x) * size_t(page->width) + size_t(l + y)]
                                      : page->grey[size_t(t + y) * size_t(page->width) + size_t(l + x)];
            right += LanguageIdentify(crop.data(), w, h, model.get()) == kind.upright;
            // Reversing the whole buffer sends (x, y) to (w - 1 - x, h - 1 - y), which is a half
            // turn with w and h unchanged.
            std::reverse(crop.begin(), crop.end());
            right += LanguageIdentify(crop.data(), w, h, model.get()) == kind.turned;
            all += 2;
        }
        // Two readings a line, so at least five lines must have passed the length filter; without
        // this a page with no usable line would pass as 0 of 0.
        ASSERT_GE(all, 10);
        EXPECT_GE(right * 10, all * 8) << right << " of " << all;
    }
}

} // namespace
