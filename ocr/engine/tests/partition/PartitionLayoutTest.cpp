#include "regions/partition/PartitionLayout.h"
#include "api/page/PageRecognition.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

VUMOOCR_CHAR item(uint16_t code, int xs, int ys, int xe, int ye) {
    VUMOOCR_CHAR c{};
    c.cand[0].code = code;
    c.cand[0].distance = 300;
    c.certainty = 900;
    c.rect = c.rect2 = VUMOOCR_AREA{uint16_t(xs), uint16_t(ys), uint16_t(xe), uint16_t(ye)};
    return c;
}

// Two columns of two characters each at 400 dpi: their lines become line records of the page-wide
// table domain, their areas cells, and the page outside them free rectangles.
TEST(PartitionLayout, TextItemsIntoTheLayout) {
    std::vector<VUMOOCR_CHAR> items = {item(0x82A0, 100, 100, 139, 139), item(0x82A2, 150, 100, 189, 139),
                                       item(0x82A4, 600, 100, 639, 139), item(0x82A6, 650, 100, 689, 139)};
    VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
    ASSERT_EQ(piet_InitResult(&layout), 0u);
    ASSERT_NE(layout->root, nullptr);
    PIET_RECT* rects = nullptr;
    int rectCount = 0;
    ASSERT_EQ(
        PartitionImageExceptText(1000, 600, 400, items.data(), int(items.size()), &rects, &rectCount, layout),
        0u);
    ASSERT_EQ(layout->domainCount, 1u);
    EXPECT_EQ(layout->domains[0]->kind, 1);
    EXPECT_EQ(layout->domains[0]->area.right, 999);
    EXPECT_EQ(layout->root->domainCount, 1u);
    ASSERT_EQ(layout->rowCount, 2u);
    EXPECT_EQ(layout->charCount, 4u);
    EXPECT_EQ(layout->rows[0]->charCount, 2u);
    EXPECT_EQ(layout->rows[0]->chars[0]->code, 0x82A0);
    EXPECT_EQ(layout->rows[0]->chars[1]->code, 0x82A2);
    EXPECT_EQ(layout->rows[0]->chars[0]->row, layout->rows[0]);
    EXPECT_EQ(layout->rows[0]->area.right, 189);
    EXPECT_EQ(layout->chars[0]->real, 300);
    EXPECT_EQ(layout->cellCount, 3u); // the root and one a text area
    EXPECT_EQ(layout->domains[0]->cellCount, 2u);
    // The text band has the left margin, the gap and the right margin free; above and below, the page.
    int inBand = 0;
    for (int i = 0; i < rectCount; ++i)
        inBand += rects[i].ys == 100;
    EXPECT_EQ(inBand, 3);
    EXPECT_EQ(rectCount, 5);

    char path[] = "/tmp/partition-low-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(piet_PrintLow(layout, path), 0u);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "   i   xs   ys   xe   ye\n"
                          "   0  100  100  189  139 \x82\xA0\x82\xA2\n"
                          "   1  600  100  689  139 \x82\xA4\x82\xA6\n");
    std::remove(path);
    GR_FREE(rects);
    vumo_ocr_free_document_structure(layout, nullptr);
}

TEST(PartitionLayout, NoItemsAndBlankAreas) {
    VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
    ASSERT_EQ(piet_InitResult(&layout), 0u);
    PIET_RECT* rects = nullptr;
    int rectCount = -1;
    ASSERT_EQ(PartitionImageExceptText(1000, 600, 400, nullptr, 0, &rects, &rectCount, layout), 0u);
    EXPECT_EQ(rectCount, 0);
    EXPECT_EQ(layout->rowCount, 0u);
    // A blank grey area holds no text: nothing is added.
    std::vector<uint8_t> grey(size_t(200) * 100, 230);
    const VUMOOCR_AREA areas[] = {{10, 10, 150, 80}, {0, 0, 199, 1}};
    ASSERT_EQ(EstimateTextExistence(grey.data(), 200, areas, 2, 300, layout), 0u);
    EXPECT_EQ(layout->rowCount, 0u);
    EXPECT_EQ(layout->cellCount, 1u);
    vumo_ocr_free_document_structure(layout, nullptr);
}

TEST(PartitionLayout, GreyOfAColourImage) {
    // Two pixels, bottom-up: the top row (stored last) red, the bottom one blue.
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + 8, 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = 1;
    h->biHeight = 2;
    h->biBitCount = 24;
    uint8_t* px = dib.data() + sizeof(BITMAPINFOHEADER);
    px[0] = 255;     // bottom row: blue
    px[4 + 2] = 255; // top row: red
    VUMOOCR_BITMAP bitmap{};
    bitmap.bitmapInfo = reinterpret_cast<BITMAPINFO*>(dib.data());
    uint8_t* grey = nullptr;
    ASSERT_EQ(piet_ColorToGray(&bitmap, &grey), 0u);
    EXPECT_EQ(grey[0], (306 * 255 + 512) >> 10);
    EXPECT_EQ(grey[1], (117 * 255 + 512) >> 10);
    GR_FREE(grey);
}

} // namespace
