// Writing direction of rendered pages: the boxes of a labelled page, merged and linked as line
// extraction does it, decide horizontal or vertical writing for blocks, single lines and single columns.
#include "glyphread/Label.h"
#include "glyphread/Memory.h"
#include "lineexe/Nest.h"
#include "lineexe/Orientation.h"
#include "qv/pagegen/PageGen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct PageCase {
    const char* name;
    qv::pagegen::Script script;
    bool vertical;
    int dpi;
    int lines;
};

int writingOf(const qv::pagegen::Page& page) {
    int rowBytes = 0;
    const std::vector<uint8_t> bits = page.bits(&rowBytes);
    LB* table = nullptr;
    uint16_t count = 0;
    int bandCount = 0;
    int* bands = nullptr;
    EXPECT_EQ(GetLabelData(&table, &count, bits.data(), page.width, page.height, rowBytes, &bandCount, &bands,
                           nullptr),
              0);
    GR_FREE(bands);
    std::vector<LB> merged(count);
    uint16_t mergedCount = 0;
    EXPECT_EQ(nest2d(table, count, merged.data(), &mergedCount), 0);
    GR_FREE(table);
    for (uint16_t i = 0; i < mergedCount; ++i)
        merged[i].number = static_cast<uint16_t>(i + 1);
    std::vector<RectLink> links(mergedCount);
    make_connect(merged.data(), mergedCount, links.data(), 0);
    copy_index(links.data(), mergedCount);
    int error = -1;
    const int writing = detect_orientation2(links.data(), merged.data(), mergedCount, 0, &error);
    EXPECT_EQ(error, 0);
    return writing;
}

} // namespace

TEST(GlyphreadPageOrientation, RenderedPagesGiveTheirWritingDirection) {
    using qv::pagegen::Script;
    const std::vector<PageCase> cases = {
        {"Japanese block, horizontal, 300 dpi", Script::Cjk, false, 300, 6},
        {"Japanese block, vertical, 300 dpi", Script::Cjk, true, 300, 6},
        {"Japanese block, horizontal, 400 dpi", Script::Cjk, false, 400, 4},
        {"Japanese block, vertical, 400 dpi", Script::Cjk, true, 400, 4},
        {"one Japanese line", Script::Cjk, false, 300, 1},
        {"one Japanese column", Script::Cjk, true, 300, 1},
        {"Latin block", Script::Latin, false, 300, 5},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        qv::pagegen::PageLayout layout;
        layout.dpi = c.dpi;
        layout.widthPx = c.dpi * 827 / 100 / 2; // half an A4 sheet keeps the pages small
        layout.heightPx = c.dpi * 1169 / 100 / 2;
        layout.marginInch = 0.4;
        layout.script = c.script;
        layout.vertical = c.vertical;
        layout.lineCount = c.lines;
        std::string error;
        const auto page = qv::pagegen::render(layout, &error);
        ASSERT_TRUE(page) << error;
        EXPECT_EQ(writingOf(*page), c.vertical ? kWritingVertical : kWritingHorizontal);
    }
}
