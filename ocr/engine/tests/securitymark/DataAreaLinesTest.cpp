// A form's data area read again through the extended entry with the full generated dictionary set: a
// date field whose keyword allows digits and the three date kanji.
#include "../BlockTestUtil.h"
#include "../LinesTestUtil.h"

#include "api/ThreadData.h"
#include "forms/logstructure/LogicalApi.h"
#include "glyphread/Memory.h"
#include "qv/pagegen/PageGen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The program's full-set environment is registered by its slanted-word tests.
TEST(DataAreaLines, AFieldIsReadUnderItsKeyword) {
    if (!linestest::FullSet::ready)
        GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
    if (!GetThreadSharedData()) AttachProcess();
    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    layout.widthPx = 1200;
    layout.heightPx = 400;
    layout.marginInch = 0.1;
    layout.script = qv::pagegen::Script::Cjk;
    layout.fontPt = 14;
    layout.givenLines = {"2026年12月30日"};
    std::string error;
    const auto page = qv::pagegen::render(layout, &error);
    ASSERT_TRUE(page) << error;
    // The page as a bottom-up 24-bit bitmap.
    const int w = page->width, h = page->height, row = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + size_t(row) * h, 0);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = w;
    header->biHeight = h;
    header->biPlanes = 1;
    header->biBitCount = 24;
    int xs = w, ys = h, xe = 0, ye = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = page->grey[size_t(y) * w + x];
            std::memset(dib.data() + sizeof(BITMAPINFOHEADER) + size_t(h - 1 - y) * row + size_t(x) * 3, v,
                        3);
            if (v < 128)
                xs = std::min(xs, x), xe = std::max(xe, x), ys = std::min(ys, y), ye = std::max(ye, y);
        }
    VUMOOCR_BITMAP bitmap{};
    bitmap.size = sizeof bitmap;
    bitmap.bitmapInfo = reinterpret_cast<BITMAPINFO*>(dib.data());
    bitmap.resolution = 300;
    VUMOOCR_BITMAP* handle = &bitmap;

    // The keyword: digits and the literal date kanji (with a "*" that allows nothing more).
    uint8_t digits[] = {1};
    char literal[] = "*\x94\x4E\x8C\x8E\x93\xFA"; // "*" and the three kanji of a date
    VUMOOCR_REGULAR_EXP piece{};
    piece.categories = digits;
    piece.categoryCount = 1;
    piece.pattern = literal;
    VUMOOCR_HIER_REGULAR_EXP alternative{&piece, 1};
    MetaLogicalString entry{};
    entry.dataCands = &alternative;
    entry.dataCandCount = 1;
    MetaLogicalString* entries[] = {&entry};
    MetaLogicalNode keywordNode{};
    keywordNode.id = 7;
    keywordNode.nodeType = 1;
    keywordNode.strings = entries;
    keywordNode.stringCount = 1;
    MetaLogicalNode* nodes[] = {&keywordNode};
    VUMOOCR_KEYWORD keywords{};
    keywords.nodes = nodes;
    keywords.nodeCount = 1;
    ExtendMetaLogicalTree tmpl{1, &keywords, nullptr};

    // The data item over the field, its text as the first reading left it.
    VUMOOCR_LOGICAL_NODE dataNode{};
    dataNode.nodeType = 1;
    dataNode.metaNodeId = 7;
    VUMOOCR_LOGICAL_NODE* owners[] = {&dataNode};
    VUMOOCR_LOGICAL_STRING item{};
    item.area = {uint16_t(xs - 6), uint16_t(ys - 6), uint16_t(xe + 6), uint16_t(ye + 6)};
    item.owners = owners;
    item.ownerCount = 1;
    item.text = static_cast<char*>(GR_MALLOC(3));
    std::memcpy(item.text, "??", 3);
    VUMOOCR_LOGICAL_STRING* strings[] = {&item};
    VUMOOCR_LOGICAL_TREE tree{};
    tree.strings = strings;
    tree.stringCount = 1;
    LogicalTree* trees[] = {&tree};
    VUMOOCR_RECOGNIZE_PARAM param{};
    param.size = sizeof param;
    param.dictionaryType = 0xFFFFF;
    param.flag = 1;
    VUMOOCR_LAYOUT_STRUCTURE result{};
    ASSERT_EQ(vumo_ocr_extended_recognize_data_area(&handle, &param, &result, trees, 1, &tmpl), 0);
    blocktest::Cp932 cp932;
    std::u32string read;
    for (int32_t i = 0; i < item.charCount; ++i)
        if (char32_t u = cp932.unicode(item.chars[i]->code); u && u != U' ') read.push_back(u);
    std::printf("data area: \"%s\"\n", linestest::utf8(read).c_str());
    linestest::Tally tally;
    tally.add(U"2026年12月30日", read);
    EXPECT_LE(tally.cer(), 5.0);
    EXPECT_NE(std::string(item.text), "??");
    ASSERT_GE(item.rowCount, 1);
    // The characters stand on the page, inside the item.
    for (int32_t i = 0; i < item.charCount; ++i) {
        EXPECT_GE(item.chars[i]->imageArea.left, item.area.left);
        EXPECT_LE(item.chars[i]->imageArea.right, item.area.right);
    }
    GR_FREE(item.text);
    for (int32_t i = 0; i < item.charCount; ++i)
        GR_FREE(item.chars[i]);
    GR_FREE(item.chars);
    for (int32_t i = 0; i < item.rowCount; ++i) {
        GR_FREE(item.rows[i]->chars);
        GR_FREE(item.rows[i]);
    }
    GR_FREE(item.rows);
}

} // namespace
