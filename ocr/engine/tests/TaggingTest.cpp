// Tags of form cells: the checks, header texts from the characters, the parts made of the headers'
// texts and their joining, byte budgets that never split a double-byte character, and XML escaping.
#include "colour/tag/Tagging.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

VUMOOCR_CELL4 cell(int l, int t, int r, int b, int type) {
    VUMOOCR_CELL4 c{};
    c.area = VUMOOCR_AREA{uint16_t(l), uint16_t(t), uint16_t(r), uint16_t(b)};
    c.type = int16_t(type);
    c.row = 1;
    c.column = 1;
    return c;
}

VUMOOCR_CHAR ch(uint16_t code, int x, int y) {
    VUMOOCR_CHAR c{};
    c.cand[0].code = code;
    c.rect = VUMOOCR_AREA{uint16_t(x), uint16_t(y), uint16_t(x + 8), uint16_t(y + 8)};
    return c;
}

VUMOOCR_TAG_OPTION allHeaders() {
    VUMOOCR_TAG_OPTION o{};
    o.columnCount = -1;
    o.rowCount = -1;
    return o;
}

TEST(Tagging, ChecksAnswerTheirWords) {
    VUMOOCR_TAG_OPTION o = allHeaders();
    std::vector<VUMOOCR_CELL4> cells = {cell(0, 0, 10, 10, 3)};
    VUMOOCR_SEGMENT4_RESULT seg{};
    seg.cells = cells.data();
    seg.cellCount = 1;
    VUMOOCR_SEGMENT4_RESULT empty{};
    EXPECT_EQ(ocr_tag(1, nullptr, &seg, nullptr, 0), 0x20002u);
    EXPECT_EQ(ocr_tag(1, &o, &empty, nullptr, 0), 0x20003u);
    o.selection = 2;
    EXPECT_EQ(ocr_tag(1, &o, &seg, nullptr, 0), 0x2000Eu);
    o.selection = 0;
    EXPECT_EQ(ocr_tag(0, &o, &seg, nullptr, 0), 0x20013u);
}

TEST(Tagging, HeaderTextsMakeTheTagsOfInputCells) {
    // Two column headers above an input cell, one row header to its left.
    std::vector<VUMOOCR_CELL4> cells = {cell(100, 0, 200, 40, 3), cell(100, 41, 200, 80, 3),
                                        cell(0, 81, 99, 120, 3), cell(100, 81, 200, 120, 0)};
    cells[3].columnHeaders[0] = 2, cells[3].columnHeaders[1] = 1;
    cells[3].rowHeaders[0] = 3;
    const std::vector<VUMOOCR_CHAR> chars = {ch('A', 110, 10), ch(' ', 130, 10), ch('B', 110, 50),
                                             ch('R', 10, 90), ch('x', 150, 100)};
    VUMOOCR_SEGMENT4_RESULT seg{};
    seg.cells = cells.data();
    seg.cellCount = 4;
    VUMOOCR_TAG_OPTION o = allHeaders();
    o.joiner = '-';
    o.columnSeparator = '/';
    ASSERT_EQ(ocr_tag(1, &o, &seg, chars.data(), int32_t(chars.size())), 0);
    EXPECT_STREQ(cells[0].text, "A") << "spaces never reach a header";
    EXPECT_STREQ(cells[3].text, "R-A/B") << "row part first, the farthest header first";
    o.order = 1;
    ASSERT_EQ(ocr_tag(1, &o, &seg, chars.data(), int32_t(chars.size())), 0);
    EXPECT_STREQ(cells[3].text, "A/B-R");
    o.columnCount = 1;
    o.selection = 1; // the farthest one
    ASSERT_EQ(ocr_tag(1, &o, &seg, chars.data(), int32_t(chars.size())), 0);
    EXPECT_STREQ(cells[3].text, "A-R");
    o.columnCount = 0; // an empty column part: the row part alone, no joiner
    ASSERT_EQ(ocr_tag(1, &o, &seg, chars.data(), int32_t(chars.size())), 0);
    EXPECT_STREQ(cells[3].text, "R");
}

TEST(Tagging, AFullHeaderGivesNoPartAndADoubleByteCharacterIsNeverSplit) {
    std::vector<VUMOOCR_CELL4> cells = {cell(0, 0, 300, 40, 3), cell(0, 41, 300, 80, 0)};
    cells[1].columnHeaders[0] = 1;
    std::vector<VUMOOCR_CHAR> chars;
    for (int i = 0; i < 255; ++i)
        chars.push_back(ch('a', 10, 10));
    chars.push_back(ch(0xFBFC, 10, 10)); // at byte 255: no room for both bytes
    VUMOOCR_SEGMENT4_RESULT seg{};
    seg.cells = cells.data();
    seg.cellCount = 2;
    VUMOOCR_TAG_OPTION o = allHeaders();
    ASSERT_EQ(ocr_tag(1, &o, &seg, chars.data(), int32_t(chars.size())), 0);
    EXPECT_EQ(std::string(cells[0].text), std::string(255, 'a'));
    EXPECT_STREQ(cells[1].text, "") << "a full header gives no part";
    EXPECT_EQ(char_range_check(0xFB), 2);
    EXPECT_EQ(char_range_check(0x9F), 2);
    EXPECT_EQ(char_range_check(0xA0), 1);
    EXPECT_EQ(char_size(0x8140), 2);
    EXPECT_EQ(char_size(0x4100), 1);
    EXPECT_EQ(char_size('a'), 1);
}

TEST(Tagging, XmlTextsAreEscaped) {
    char* e = xml_escape("a&b<c>'\"");
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e, "a&amp;b&lt;c&gt;&apos;&quot;");
    GR_FREE(e);
}

} // namespace

namespace {

TEST(LogicalStructure, InputAreasAreNamedByTheirHeadersAndListedWithThePrintedAreas) {
    tagRuledLineColor lines[4]{};
    for (int i = 0; i < 4; ++i)
        lines[i].lineNo = i + 1;
    tagCellColor root{}, header{}, input{};
    header.area = VUMOOCR_AREA{10, 10, 200, 40};
    input.area = VUMOOCR_AREA{10, 41, 200, 80};
    header.leftLine = input.leftLine = &lines[0];
    header.rightLine = input.rightLine = &lines[1];
    header.topLine = &lines[2];
    header.bottomLine = input.topLine = &lines[3];
    tagCharColor a{}, b{};
    a.code = 0x82A0, a.imageArea = VUMOOCR_AREA{20, 15, 40, 35};
    b.code = '&', b.imageArea = VUMOOCR_AREA{170, 15, 190, 35};
    tagCharColor* charsIn[2] = {&a, &b};
    tagDomainColor text{};
    text.kind = 0;
    text.chars = charsIn;
    text.charCount = 2;
    tagDomainColor* headerDomains[1] = {&text};
    header.domains = headerDomains;
    header.domainCount = 1;
    tagCellColor* cells[2] = {&header, &input};
    tagDomainColor table{};
    table.kind = 1;
    table.cells = cells;
    table.cellCount = 2;
    tagDomainColor* rootDomains[1] = {&table};
    root.domains = rootDomains;
    root.domainCount = 1;
    VUMOOCR_LAYOUT_STRUCTURE layout{};
    layout.root = &root;
    layout.domains = rootDomains;
    layout.domainCount = 1;
    layout.cells = cells;
    layout.cellCount = 2;
    layout.chars = charsIn;
    layout.charCount = 2;
    VUMOOCR_TAG_OPTION o = allHeaders();
    VUMOOCR_LOGICAL_STRUCTURE* logical = nullptr;
    EXPECT_EQ(ocr_recognize_logical_structure(1, nullptr, 0, nullptr, &layout, &logical), 0x20002u);
    ASSERT_EQ(ocr_recognize_logical_structure(1, &o, 0, nullptr, &layout, &logical), 0u);
    ASSERT_NE(logical, nullptr);
    ASSERT_EQ(logical->inputCount, 1u);
    EXPECT_EQ(logical->inputs[0]->cell, &input);
    EXPECT_STREQ(logical->inputs[0]->name, "\x82\xA0&");
    ASSERT_EQ(logical->preprintCount, 1u);
    EXPECT_EQ(logical->preprints[0]->kind, 2);
    EXPECT_STREQ(logical->preprints[0]->text, "\x82\xA0&");
    ocr_free_document_structure(nullptr, logical);
    freeTagInfo(&root);
}

} // namespace
