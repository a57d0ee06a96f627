// Generated pages with text and a halftone photo patch: the black-out before labelling turns the
// patch into one component and leaves the text's components as they were.
#include "regions/ryouiki/Photographs.h"

#include "glyphread/Label.h"
#include "glyphread/Memory.h"
#include "qv/pagegen/LayoutElements.h"
#include "qv/pagegen/PageGen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qv::pagegen;

std::vector<LB> labelsOf(const BitCanvas& page) {
    LB* table = nullptr;
    uint16_t count = 0;
    int bandCount = 0;
    int* bands = nullptr;
    EXPECT_EQ(GetLabelData(&table, &count, page.bits.data(), page.rowBytes * 8, page.height, page.rowBytes,
                           &bandCount, &bands, nullptr),
              0);
    std::vector<LB> out(table, table + count);
    GR_FREE(table);
    GR_FREE(bands);
    return out;
}

bool meets(const LB& l, const ElementTruth& t) {
    return l.xs <= t.x2 && t.x1 <= l.xe && l.ys <= t.y2 && t.y1 <= l.ye;
}

TEST(RegionsGeneratedPages, PhotoPatchBlackedOutTextKept) {
    // 40 pages: resolution, then script and direction, vary fastest; the seed changes the text and
    // the screen's tone.
    struct Case {
        int dpi;
        Script script;
        bool vertical;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 40; ++i) {
        const int kind = (i / 2) % 3;
        cases.push_back({i % 2 ? 400 : 300, kind == 0 ? Script::Latin : Script::Cjk, kind == 2});
    }
    int number = 0;
    for (const Case& c : cases) {
        ++number;
        PageLayout layout;
        layout.dpi = c.dpi;
        layout.widthPx = (c.dpi * 827 / 100 + 31) / 32 * 32;
        layout.heightPx = c.dpi * 1169 / 100;
        layout.script = c.script;
        layout.vertical = c.vertical;
        layout.lineCount = c.vertical ? 6 : 10;
        layout.seed = uint32_t(number);
        std::string error;
        const auto text = render(layout, &error);
        ASSERT_TRUE(text) << error;
        int rowBytes = 0;
        const std::vector<uint8_t> bits = text->bits(&rowBytes);
        BitCanvas page(text->width, text->height, rowBytes);
        page.bits = bits;
        // The patch in the lower part of the page, clear of the text.
        const int side = c.dpi * 8 / 3;
        const int x1 = c.vertical ? c.dpi : page.width / 2 - side / 2;
        const int y1 = c.vertical ? page.height - side - c.dpi : page.height - side - c.dpi / 2;
        const ElementTruth patch = drawPhoto(page, x1, y1, x1 + side - 1, y1 + side - 1, 4, uint32_t(number));
        std::vector<LB> before;
        for (const LB& l : labelsOf(page))
            if (!meets(l, patch)) before.push_back(l);
        ASSERT_GT(before.size(), 50u);

        ASSERT_EQ(DrawBlackOutPhotoArea(page.bits.data(), page.width, page.height, c.dpi), 0);
        std::vector<LB> after, onPatch;
        for (const LB& l : labelsOf(page))
            (meets(l, patch) ? onPatch : after).push_back(l);
        const std::string what =
            "page " + std::to_string(number) + ", " + std::to_string(c.dpi) + " dpi " + scriptName(c.script);
        ASSERT_EQ(onPatch.size(), 1u) << what;
        // The paint reaches one pixel past an edge that falls on an even column or row.
        EXPECT_NEAR(onPatch[0].xs, patch.x1, 1) << what;
        EXPECT_NEAR(onPatch[0].ys, patch.y1, 1) << what;
        EXPECT_NEAR(onPatch[0].xe, patch.x2, 1) << what;
        EXPECT_NEAR(onPatch[0].ye, patch.y2, 1) << what;
        ASSERT_EQ(after.size(), before.size()) << what;
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].xs, before[i].xs) << what;
            EXPECT_EQ(after[i].ye, before[i].ye) << what;
        }
    }
}

} // namespace
