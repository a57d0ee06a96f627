// Tags of form cells: the checks, header texts from the characters, the parts made of the headers'
// texts and their joining, byte budgets that never split a double-byte character, and XML escaping.
#include "colour/tag/Tagging.h"
#include "colour/recognize/FormDemo.h"
#include "glyphread/Memory.h"
#include "tables/celllink/CellTagging.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The braces zero the whole record, so a new cell starts with an empty text and no header numbers,
// and a test adds just those it needs. Row and column are 1 for each cell, so the expected tags
// must come from the header lists and not from grid positions.
VUMOOCR_CELL4 cell(int l, int t, int r, int b, int type) {
    VUMOOCR_CELL4 c{};
    c.area = VUMOOCR_AREA{uint16_t(l), uint16_t(t), uint16_t(r), uint16_t(b)};
    c.type = int16_t(type);
    c.row = 1;
    c.column = 1;
    return c;
}

// Only the first candidate is filled. The box reaches 8 pixels right and down, so ch('A', 110, 10)
// covers 110 to 118 and 10 to 18, well inside a cell such as 100 to 200 by 0 to 40.
VUMOOCR_CHAR ch(uint16_t code, int x, int y) {
    VUMOOCR_CHAR c{};
    c.cand[0].code = code;
    c.rect = VUMOOCR_AREA{uint16_t(x), uint16_t(y), uint16_t(x + 8), uint16_t(y + 8)};
    return c;
}

// A count of -1 takes all the headers of a cell, while 0 takes none and 1 takes one. The rest
// stays zero: selection 0, order 0, and neither joiner nor separator until a test sets them.
VUMOOCR_TAG_OPTION allHeaders() {
    VUMOOCR_TAG_OPTION o{};
    o.columnCount = -1;
    o.rowCount = -1;
    return o;
}

// Each call breaks one rule and keeps the other checked arguments valid, so the code that comes
// back can be tied to one check.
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
    // The selection has to go back to 0 first, otherwise the last call would carry two errors and
    // its code would not show which check answered.
    o.selection = 0;
    EXPECT_EQ(ocr_tag(0, &o, &seg, nullptr, 0), 0x20013u);
}

TEST(Tagging, HeaderTextsMakeTheTagsOfInputCells) {
    // Two column headers above an input cell, one row header to its left.
    std::vector<VUMOOCR_CELL4> cells = {cell(100, 0, 200, 40, 3), cell(100, 41, 200, 80, 3),
                                        cell(0, 81, 99, 120, 3), cell(100, 81, 200, 120, 0)};
    // Header numbers count cells from 1 and a 0 ends the list, so 2 means cells[1] with "B" and 1
    // means cells[0] with "A". The nearest header stands first here, yet the tag reads "A/B", so
    // the list is walked from its end.
    cells[3].columnHeaders[0] = 2, cells[3].columnHeaders[1] = 1;
    cells[3].rowHeaders[0] = 3;
    // Characters find their cells by position: 'A' and the space fall into the first cell, 'B'
    // into the second, 'R' into the row header and 'x' into the input cell. The 'x' must not show
    // up in any tag.
    const std::vector<VUMOOCR_CHAR> chars = {ch('A', 110, 10), ch(' ', 130, 10), ch('B', 110, 50),
                                             ch('R', 10, 90), ch('x', 150, 100)};
    VUMOOCR_SEGMENT4_RESULT seg{};
    seg.cells = cells.data();
    seg.cellCount = 4;
    VUMOOCR_TAG_OPTION o = allHeaders();
    // The two marks differ so that the result shows where each one went: '/' between two column
    // headers, '-' between the row part and the column part.
    o.joiner = '-';
    o.columnSeparator = '/';
    ASSERT_EQ(ocr_tag(1, &o, &seg, chars.data(), int32_t(chars.size())), 0);
    EXPECT_STREQ(cells[0].text, "A") << "spaces never reach a header";
    EXPECT_STREQ(cells[3].text, "R-A/B") << "row part first, the farthest header first";
    o.order = 1;
    // The same cells are tagged again, so a call must replace the text of the run before and not
    // add to it.
    ASSERT_EQ(ocr_tag(1, &o, &seg, chars.data(), int32_t(chars.size())), 0);
    EXPECT_STREQ(cells[3].text, "A/B-R");
    o.columnCount = 1;
    // With one header to take from the list {2, 1}, selection 1 picks the last entry, cell 1, and
    // the column part shrinks from "A/B" to "A".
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
    // Comparing the whole string also catches half a character: a lone lead byte 0xFB after the
    // 255 letters would make the text longer than expected.
    EXPECT_EQ(std::string(cells[0].text), std::string(255, 'a'));
    EXPECT_STREQ(cells[1].text, "") << "a full header gives no part";
    // The check looks at a single byte and answers the length of the character it starts. 0x9F and
    // 0xA0 are neighbours on both sides of the edge where Shift_JIS lead bytes stop.
    EXPECT_EQ(char_range_check(0xFB), 2);
    EXPECT_EQ(char_range_check(0x9F), 2);
    EXPECT_EQ(char_range_check(0xA0), 1);
    // Here the argument is a 16-bit code and its high byte decides: 0x81 is a lead byte and gives
    // 2, while 0x41 is not, so 0x4100 counts as one byte just like 'a'.
    EXPECT_EQ(char_size(0x8140), 2);
    EXPECT_EQ(char_size(0x4100), 1);
    EXPECT_EQ(char_size('a'), 1);
}

TEST(Tagging, XmlTextsAreEscaped) {
    // All five characters that XML reserves appear once. An ampersand replaced after the others
    // would be escaped twice, turning "&lt;" into "&amp;lt;", and the comparison would fail.
    char* e = xml_escape("a&b<c>'\"");
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e, "a&amp;b&lt;c&gt;&apos;&quot;");
    // The escaped text is a new block that belongs to the caller and goes back through the
    // engine's own allocator.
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
    // The cells touch through shared line records: lines[3] is the header's bottom and the input's
    // top, and the left and right lines are the same objects too. The input's bottom line stays
    // null.
    header.bottomLine = input.topLine = &lines[3];
    tagCharColor a{}, b{};
    a.code = 0x82A0, a.imageArea = VUMOOCR_AREA{20, 15, 40, 35};
    b.code = '&', b.imageArea = VUMOOCR_AREA{170, 15, 190, 35};
    tagCharColor* charsIn[2] = {&a, &b};
    tagDomainColor text{};
    // Two kinds of domain are used: kind 0 carries characters and hangs in the header cell, kind 1
    // carries cells and hangs in the root.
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
    // The flat lists of the layout point to the same objects as the tree under the root, so both
    // views must be filled and must agree.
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
    // The result points to the caller's cell and holds no copy, so the layout has to outlive the
    // logical structure.
    EXPECT_EQ(logical->inputs[0]->cell, &input);
    // The double-byte code 0x82A0 is written high byte first, and '&' stays as it is: names are
    // kept raw, and escaping belongs to the XML output.
    EXPECT_STREQ(logical->inputs[0]->name, "\x82\xA0&");
    ASSERT_EQ(logical->preprintCount, 1u);
    EXPECT_EQ(logical->preprints[0]->kind, 2);
    EXPECT_STREQ(logical->preprints[0]->text, "\x82\xA0&");
    ocr_free_document_structure(nullptr, logical);
    freeTagInfo(&root);
}

// Binary mode keeps the bytes as written, so sizes can be compared exactly. A file that cannot be
// opened gives an empty string, which makes the checks on it fail.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LogicalStructure, TheFormDemoModeGroupsRowsAndWritesThePageAndItsObjects) {
    // Two grey column headers over a row of two white input cells: one group (the row) of two labels
    // named by their headers, each with the text printed in its cell; in the form-demo mode the page
    // goes to <folder>/<name>.bmp and the objects to <folder>/<name>.xml, each object named where its
    // header is printed; without a name nothing is written.
    tagRuledLineColor lines[6]{};
    for (int i = 0; i < 6; ++i)
        lines[i].lineNo = i + 1;
    tagRuledLineColor *v0 = &lines[0], *v1 = &lines[1], *v2 = &lines[2], *h0 = &lines[3], *h1 = &lines[4],
                      *h2 = &lines[5];
    tagCellColor root{}, c[4]{};
    const VUMOOCR_AREA areas[4] = {
        {10, 10, 100, 40}, {101, 10, 200, 40}, {10, 41, 100, 80}, {101, 41, 200, 80}};
    for (int i = 0; i < 4; ++i) {
        c[i].area = areas[i];
        // The column is i % 2 and the row is i / 2, so cell 3 lies between v1 and v2 and between
        // h1 and h2, and neighbours share the line between them.
        c[i].leftLine = i % 2 ? v1 : v0;
        c[i].rightLine = i % 2 ? v2 : v1;
        c[i].topLine = i < 2 ? h0 : h1;
        c[i].bottomLine = i < 2 ? h1 : h2;
        const uint8_t fill = i < 2 ? 200 : 255;
        c[i].fill.given_R = c[i].fill.given_G = c[i].fill.given_B = fill;
    }
    tagCharColor chars[4]{};
    const uint16_t codes[4] = {'A', 'B', '&', '"'};
    for (int i = 0; i < 4; ++i) {
        chars[i].code = codes[i];
        // Each character gets a box of 10 pixels around the centre of its cell: cell 0 has its
        // centre at (55, 25), so the box is 50 to 60 by 20 to 30.
        const int x = (areas[i].left + areas[i].right) / 2, y = (areas[i].top + areas[i].bottom) / 2;
        chars[i].imageArea = VUMOOCR_AREA{uint16_t(x - 5), uint16_t(y - 5), uint16_t(x + 5), uint16_t(y + 5)};
    }
    tagCharColor* charList[4] = {&chars[0], &chars[1], &chars[2], &chars[3]};
    tagCellColor* cells[4] = {&c[0], &c[1], &c[2], &c[3]};
    tagDomainColor table{};
    table.kind = 1;
    table.cells = cells;
    table.cellCount = 4;
    for (tagCellColor& cell : c)
        cell.owner = &table;
    tagDomainColor* rootDomains[1] = {&table};
    root.domains = rootDomains;
    root.domainCount = 1;
    VUMOOCR_LAYOUT_STRUCTURE layout{};
    layout.root = &root;
    layout.domains = rootDomains;
    layout.domainCount = 1;
    layout.cells = cells;
    layout.cellCount = 4;
    layout.chars = charList;
    layout.charCount = 4;
    // A one-bit page of 16 x 2 pixels.
    std::vector<uint8_t> dib(40 + 8 + 8, 0);
    // The 56 bytes of the buffer are the 40-byte header, two palette entries of 4 bytes, and two
    // rows of 2 bytes that are each padded to 4.
    BITMAPINFOHEADER hd{};
    hd.biSize = 40, hd.biWidth = 16, hd.biHeight = 2, hd.biPlanes = 1, hd.biBitCount = 1, hd.biClrUsed = 2;
    std::memcpy(dib.data(), &hd, sizeof hd);
    VUMOOCR_BITMAP bm{};
    bm.size = sizeof bm;
    bm.bitmapInfo = reinterpret_cast<BITMAPINFO*>(dib.data());
    VUMOOCR_PAGE page{&bm, nullptr, 0};

    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dirTemplate[] = "/tmp/formdemoXXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/out'").c_str()), 0);
    // The stream is a temporary and is closed at the end of this statement, so the settings are on
    // disk before the recognition reads them.
    std::ofstream(dir + "/" FORM_DEMO_FILE_NAME) << "output_folder=" << dir << "/out\noutput_name=p1\n";
    gRunningMode = 1;
    VUMOOCR_TAG_OPTION o = allHeaders();
    VUMOOCR_LOGICAL_STRUCTURE* logical = nullptr;
    ASSERT_EQ(ocr_recognize_logical_structure(1, &o, 1, &page, &layout, &logical), 0u);
    ASSERT_NE(logical, nullptr);
    ASSERT_EQ(logical->groupCount, 1u);
    EXPECT_EQ(logical->first, logical->groups[0]);
    const VUMOOCR_LOGICAL_GROUP* g = logical->groups[0];
    ASSERT_EQ(g->labelCount, 2u);
    ASSERT_EQ(g->valueCount, 2u);
    EXPECT_STREQ(g->labels[0]->name, "A");
    EXPECT_STREQ(g->labels[1]->name, "B");
    EXPECT_STREQ(g->values[0]->text, "&");
    EXPECT_STREQ(g->values[1]->text, "\"");
    const std::string bmp = fileText(dir + "/out/p1.bmp"), xml = fileText(dir + "/out/p1.xml");
    // The file is the bitmap block with the 14-byte bitmap file header in front: 14 + 56 = 70
    // bytes.
    ASSERT_EQ(bmp.size(), 14u + dib.size());
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_NE(xml.find("<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\n<FormResult xmlns=\""),
              std::string::npos);
    // The box of the group spans both input cells: left 10 from the first, right 200 from the
    // second, and rows 41 to 80 from both.
    EXPECT_NE(xml.find("<Image>p1.bmp</Image>\n<Table number=\"1\">\n<LogicalObjects left=\"10\" top=\"41\" "
                       "right=\"200\" bottom=\"80\">\n"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<LogicalObject Name=\"A\" left=\"10\" top=\"10\" right=\"100\" "
                       "bottom=\"40\">\n<Value left=\"10\" "
                       "top=\"41\" right=\"100\" bottom=\"80\">&amp;</Value>\n</LogicalObject>\n"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find(">&quot;</Value>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("</LogicalObjects>\n</Table>\n</FormResult>\n"), std::string::npos) << xml;
    ocr_free_document_structure(nullptr, logical);
    freeTagInfo(&root);

    // Without an output name no file is written.
    std::remove((dir + "/out/p1.bmp").c_str());
    std::remove((dir + "/out/p1.xml").c_str());
    // Opening the file for writing empties it, so the name given for the first run is gone. The
    // old output was removed before, so a leftover cannot hide a wrong write.
    std::ofstream(dir + "/" FORM_DEMO_FILE_NAME) << "output_folder=" << dir << "/out\n";
    logical = nullptr;
    ASSERT_EQ(ocr_recognize_logical_structure(1, &o, 1, &page, &layout, &logical), 0u);
    EXPECT_EQ(access((dir + "/out/p1.xml").c_str(), F_OK), -1);
    EXPECT_EQ(access((dir + "/out/p1.bmp").c_str(), F_OK), -1);
    ocr_free_document_structure(nullptr, logical);
    freeTagInfo(&root);
    // The mode is a global and the working directory belongs to the process, so both are put back
    // for the tests that follow, and the folder is left before it is deleted.
    gRunningMode = 0;
    ASSERT_EQ(chdir(here), 0);
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
