#include "colour/recognize/DataArea.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(DataArea, LogicalCharactersOfShiftJis) {
    const char text[] = "A1\xFB\xFC\x82\xA0"; // A, 1, a kanji whose trail byte is 0xFC, a hiragana
    EXPECT_EQ(getLogicalCharCount(text), 4);
    EXPECT_EQ(getLogicalCharAt(text, 2), 0xFBFCu);
    EXPECT_EQ(getLogicalCharAt(text, 3), 0x82A0u);
    EXPECT_EQ(getLogicalCharAt(text, 4), 0u);
    EXPECT_EQ(getLogicalCharCount(nullptr), 0);
}

struct Pattern {
    std::vector<uint8_t> categories;
    const char* literal = nullptr;
    std::vector<uint16_t> codes;
};

std::vector<uint16_t> allowedOf(std::vector<Pattern> patterns) {
    std::vector<VUMOOCR_REGULAR_EXP> elements;
    for (Pattern& p : patterns) {
        VUMOOCR_REGULAR_EXP e{};
        e.categories = p.categories.data();
        e.categoryCount = int32_t(p.categories.size());
        e.pattern = const_cast<char*>(p.literal);
        e.codes = p.codes.data();
        e.codeCount = int32_t(p.codes.size());
        elements.push_back(e);
    }
    VUMOOCR_HIER_REGULAR_EXP alternative{elements.data(), int32_t(elements.size())};
    const VUMOOCR_HIER_REGULAR_EXP* alternatives[] = {&alternative};
    uint16_t* codes = nullptr;
    int32_t count = -1;
    EXPECT_EQ(dataAreaAllowedCharacters(alternatives, 1, &codes, &count), 0);
    std::vector<uint16_t> out(codes, codes + count);
    GR_FREE(codes);
    return out;
}

TEST(DataArea, AllowedCharacters) {
    // Category order whatever the pattern order: digits, then lower and upper case, then the extras.
    auto list = allowedOf({{{2, 1}, "*X\x82\xA0", {0x8140}}});
    ASSERT_EQ(list.size(), 10u + 52u + 1u + 1u);
    EXPECT_EQ(list[0], '0');
    EXPECT_EQ(list[10], 'a');
    EXPECT_EQ(list[36], 'A');
    EXPECT_EQ(list[62], 0x82A0); // "*" never enters, "X" is there already
    EXPECT_EQ(list[63], 0x8140);
    EXPECT_EQ(allowedOf({{{3, 4}, nullptr, {}}}), (std::vector<uint16_t>{'.', ',', '-'}));
    EXPECT_EQ(allowedOf({{{5}, nullptr, {}}}).size(), size_t(0x82F1 - 0x829F + 1));
    // No limit: a category 7 or 8 anywhere, or literal strings and codes alone.
    EXPECT_TRUE(allowedOf({{{1}, nullptr, {}}, {{7}, nullptr, {}}}).empty());
    EXPECT_TRUE(allowedOf({{{8, 1}, nullptr, {}}}).empty());
    EXPECT_TRUE(allowedOf({{{}, "123", {0x8140}}}).empty());
}

VUMOOCR_CHAR charOf(uint16_t code, uint16_t x) {
    VUMOOCR_CHAR c{};
    c.cand[0].code = code;
    c.rect = c.rect2 = VUMOOCR_AREA{x, 10, uint16_t(x + 9), 30};
    return c;
}

TEST(DataArea, TextCharactersAndGroups) {
    VUMOOCR_LOGICAL_STRING item{};
    item.text = static_cast<char*>(GR_MALLOC(4));
    std::memcpy(item.text, "old", 4);
    // Only rejects and a line end: the item keeps its text.
    const VUMOOCR_CHAR rejects[] = {charOf(0xFFFD, 0), charOf(10, 0)};
    ASSERT_EQ(dataAreaSetResult(&item, rejects, 2, 0, 0, 1), 0);
    EXPECT_STREQ(item.text, "old");
    // Two lines, the second without a line end of its own; a text image enlarged twice at (100, 50).
    const VUMOOCR_CHAR chars[] = {charOf('1', 0), charOf(0x82A0, 20), charOf(10, 0), charOf('2', 40)};
    ASSERT_EQ(dataAreaSetResult(&item, chars, 4, 100, 50, 2), 0);
    EXPECT_STREQ(item.text, "1\x82\xA0"
                            "2");
    EXPECT_EQ(item.charCount, 4);
    ASSERT_EQ(item.rowCount, 2);
    EXPECT_EQ(item.rows[0]->charCount, 2);
    EXPECT_EQ(item.rows[1]->charCount, 1);
    EXPECT_EQ(item.rows[0]->area.left, 100);
    EXPECT_EQ(item.rows[0]->area.right, 114);
    EXPECT_EQ(item.rows[1]->chars[0], item.chars[3]);
    EXPECT_EQ(item.chars[3]->imageArea.top, 55);
    GR_FREE(item.text);
    for (int i = 0; i < item.charCount; ++i)
        GR_FREE(item.chars[i]);
    GR_FREE(item.chars);
    for (int i = 0; i < item.rowCount; ++i) {
        GR_FREE(item.rows[i]->chars);
        GR_FREE(item.rows[i]);
    }
    GR_FREE(item.rows);
}

TEST(DataArea, NothingToRead) {
    EXPECT_EQ(vumo_ocr_recognize_data_area(nullptr, nullptr, nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(vumo_ocr_recognize_data_area_ver2(nullptr, nullptr, nullptr, nullptr, 0, nullptr), 0);
    // An item whose first keyword reference is not a data node is left alone.
    VUMOOCR_LOGICAL_NODE keyword{};
    keyword.nodeType = 0;
    VUMOOCR_LOGICAL_NODE* owners[] = {&keyword};
    VUMOOCR_LOGICAL_STRING item{};
    item.owners = owners;
    item.ownerCount = 1;
    item.area = {0, 0, 99, 29};
    VUMOOCR_LOGICAL_STRING* strings[] = {&item};
    VUMOOCR_LOGICAL_TREE tree{};
    tree.strings = strings;
    tree.stringCount = 1;
    VUMOOCR_LOGICAL_TREE* trees[] = {&tree};
    EXPECT_EQ(vumo_ocr_recognize_data_area(nullptr, nullptr, nullptr, trees, 1, nullptr), 0);
    EXPECT_EQ(item.text, nullptr);
}

} // namespace
