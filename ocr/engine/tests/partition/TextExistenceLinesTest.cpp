// A grey page area that holds a generated line read into the layout structure with the full generated
// dictionary set: one line record with its characters and one cell.
#include "../BlockTestUtil.h"
#include "../LinesTestUtil.h"

#include "api/ThreadData.h"
#include "api/page/PageRecognition.h"
#include "qv/pagegen/PageGen.h"
#include "regions/partition/PartitionLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The program's full-set environment is registered by its slanted-word tests.
TEST(TextExistenceLines, AnAreaWithTextIsRead) {
    if (!linestest::FullSet::ready)
        GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
    if (!GetThreadSharedData()) AttachProcess();
    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    layout.widthPx = 1200;
    layout.heightPx = 400;
    layout.marginInch = 0.1;
    layout.script = qv::pagegen::Script::Cjk;
    layout.fontPt = 12;
    layout.givenLines = {"請求書番号と金額"};
    std::string error;
    const auto page = qv::pagegen::render(layout, &error);
    ASSERT_TRUE(page) << error;
    int xs = page->width, ys = page->height, xe = 0, ye = 0;
    for (int y = 0; y < page->height; ++y)
        for (int x = 0; x < page->width; ++x)
            if (page->grey[size_t(y) * page->width + x] < 128)
                xs = std::min(xs, x), xe = std::max(xe, x), ys = std::min(ys, y), ye = std::max(ye, y);
    const VUMOOCR_AREA area{uint16_t(xs - 10), uint16_t(ys - 10), uint16_t(xe + 10), uint16_t(ye + 10)};
    VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
    ASSERT_EQ(piet_InitResult(&result), 0u);
    ASSERT_EQ(piet_SetDomainTable(page->width, page->height, result), 0u);
    ASSERT_EQ(EstimateTextExistence(page->grey.data(), page->width, &area, 1, 300, result), 0u);
    ASSERT_EQ(result->rowCount, 1u);
    EXPECT_EQ(result->cellCount, 2u);
    blocktest::Cp932 cp932;
    std::u32string read;
    for (uint32_t i = 0; i < result->charCount; ++i) {
        EXPECT_GE(result->chars[i]->imageArea.left, area.left);
        if (char32_t u = cp932.unicode(result->chars[i]->code)) read.push_back(u);
    }
    std::printf("text existence: \"%s\"\n", linestest::utf8(read).c_str());
    linestest::Tally tally;
    tally.add(U"請求書番号と金額", read);
    EXPECT_LE(tally.cer(), 5.0);
    vumo_ocr_free_document_structure(result, nullptr);
}

} // namespace
