// Area matching: correspondence tables of answers, characters selected by their cell centres, the
// re-reading shims on an engine that cannot read, and patterns that need no reading.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FormsTestUtil.h"
#include "forms/verifydata/VerifyData.h"
#include "forms/verifydata/VerifyMatch.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

using formstest::charAt;

namespace {

// The image rectangle gets only the sides, with top and bottom at 0, while recogArea holds the
// full cell. A selection that took its heights from the image rectangle would therefore see every
// cell at y 0.
tagCharColor cellChar(uint16_t code, uint16_t left, uint16_t right, uint16_t top, uint16_t bottom) {
    tagCharColor c = charAt(code, left, 0, right, 0);
    c.recogArea = {left, top, right, bottom};
    return c;
}

// Builds tables from two answers over three characters and two pattern positions, then checks the
// first field by field. The second answer, the call with no answers and the failing allocations
// cover the edges.
TEST(CorrespondTables, OneTablePerAnswerWithCopiesAndPositionCodes) {
    std::vector<tagCharColor> store = {charAt('A', 10, 10, 19, 29), charAt('1', 20, 10, 29, 29),
                                       charAt('2', 40, 12, 49, 31)};
    store[1].attribute = 870;
    store[1].moreCands[0] = {uint16_t('7'), 40};
    // The third character is assigned by no answer. It is still copied into the table, so
    // charCount is 3, but it must not widen the area.
    tagCharColor* chars[3] = {&store[0], &store[1], &store[2]};
    uint16_t first[1] = {'A'}, second[3] = {'1', '2', '3'};
    uint16_t* codes[2] = {first, second};
    const uint32_t counts[2] = {1, 3};
    const uint8_t forward[2] = {'O', 'A'}, backward[2] = {'A', 'O'};
    // The matrix is indexed by position first and answer second, and -1 means the position has no
    // character. Read down the columns, answer 0 gives position 0 character 0 and position 1
    // character 1, while answer 1 gives neither position a character.
    int32_t row0[2] = {0, -1}, row1[2] = {1, -1};
    int32_t* answers[2] = {row0, row1};
    VDA_CORRESPOND_TABLE* tables = nullptr;
    int32_t count = 0;
    ASSERT_EQ(vda_MakeCorrespondTable(chars, 3, codes, counts, forward, backward, 2, answers, 2, 1000, 666, 2,
                                      &tables, &count),
              0);
    ASSERT_EQ(count, 2);
    const VDA_CORRESPOND_TABLE& t = tables[0];
    // The area is the union of the assigned characters divided by the scale of 2: left 10 / 2 = 5,
    // and right and bottom 29 / 2 = 14 rounded down. Had the unassigned third character counted,
    // the right side would be 49 / 2 = 24.
    EXPECT_EQ(t.area.left, 5);
    EXPECT_EQ(t.area.right, 14) << "29 / 2";
    EXPECT_EQ(t.area.bottom, 14);
    ASSERT_EQ(t.charCount, 3u);
    EXPECT_NE(t.chars[1], chars[1]) << "a copy";
    EXPECT_EQ(t.chars[1]->attribute, 870);
    EXPECT_EQ(t.chars[1]->moreCands[0].code, '7');
    EXPECT_EQ(t.chars[1]->owner, nullptr);
    ASSERT_EQ(t.positionCount, 2);
    // A position with exactly one allowed code shows that code. Position 1 allows three, so it
    // shows an asterisk instead.
    EXPECT_EQ(t.codes[0], 'A');
    EXPECT_EQ(t.codes[1], 0x2A) << "more than one code";
    EXPECT_EQ(t.forward[1], 'A');
    EXPECT_EQ(t.backward[0], 'A');
    EXPECT_EQ(t.assign[0], 0);
    EXPECT_EQ(t.assign[1], 1);
    EXPECT_EQ(t.patternScore, 1000u);
    EXPECT_EQ(t.densityScore, 666u);
    // The second answer fills nothing: its area stays at zero.
    EXPECT_EQ(tables[1].assign[0], -1);
    EXPECT_EQ(tables[1].area.right, 0);
    vda_FreeCorrespondTable(tables, count);
    // No answer: nothing made.
    ASSERT_EQ(vda_MakeCorrespondTable(chars, 3, codes, counts, forward, backward, 2, answers, 0, 0, 0, 1,
                                      &tables, &count),
              0);
    EXPECT_EQ(tables, nullptr);
    EXPECT_EQ(count, 0);
    // Memory running out at any step leaves nothing behind.
    for (int k = 1; k <= 12; ++k) {
        // The hook is armed for this one call and set back to 0 straight after it, so that the
        // checks and the release below run with allocation working. Once k exceeds the number of
        // allocations the call makes, the call succeeds and its tables have to be freed here.
        glyphread::memctl::failNthAllocation(k);
        const int32_t e = vda_MakeCorrespondTable(chars, 3, codes, counts, forward, backward, 2, answers, 2,
                                                  0, 0, 1, &tables, &count);
        glyphread::memctl::failNthAllocation(0);
        if (e == 0) {
            vda_FreeCorrespondTable(tables, count);
            continue;
        }
        EXPECT_EQ(e, 0x10001) << k;
        EXPECT_EQ(tables, nullptr) << k;
        EXPECT_EQ(count, 0) << k;
    }
}

// The cells are stored out of order, C first, so the result shows both the selection by centre and
// the sorting by left side.
TEST(CorrespondTables, CharactersByCellCentreOrderedByLeft) {
    // Cells: character sides with the second rectangle's top and bottom.
    std::vector<tagCharColor> store = {cellChar('C', 60, 69, 10, 29), cellChar('A', 10, 19, 10, 29),
                                       cellChar('X', 30, 39, 40, 59), cellChar('B', 30, 39, 10, 29)};
    store[0].imageArea.top = 200; // the character rectangle's own top and bottom are not read
    std::vector<tagCharColor*> chars;
    for (auto& c : store)
        chars.push_back(&c);
    tagCharColor** out = nullptr;
    int32_t count = -1;
    // Centres are halved with rounding down: C gives (60 + 69) / 2 = 64 and (10 + 29) / 2 = 19,
    // exactly on the right and bottom bounds, which count as inside. X gives (40 + 59) / 2 = 49,
    // below the bottom of 19.
    ASSERT_EQ(vda_MakeChars2({10, 10, 64, 19}, chars.data(), 4, &out, &count), 0);
    ASSERT_EQ(count, 3) << "the centre 64, 19 is on the bound; X lies below";
    EXPECT_EQ(out[0]->code, 'A');
    EXPECT_EQ(out[1]->code, 'B');
    EXPECT_EQ(out[2]->code, 'C');
    EXPECT_EQ(out[2]->imageArea.top, 200) << "copied whole";
    EXPECT_NE(out[0], chars[1]);
    // The caller owns the result in two layers, so each copied character is released before the
    // array that points to it.
    for (int32_t i = 0; i < count; ++i)
        GR_FREE(out[i]);
    GR_FREE(out);
    // No centre falls into this rectangle. The call still succeeds and hands over an array that
    // has to be freed, so a caller must go by the count and not by a null pointer.
    ASSERT_EQ(vda_MakeChars2({100, 100, 120, 120}, chars.data(), 4, &out, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_NE(out, nullptr) << "an empty array";
    GR_FREE(out);
}

VUMOOCR_RECOGNIZE_PARAM param() {
    VUMOOCR_RECOGNIZE_PARAM p{};
    p.size = 48;
    p.dictionaryType = 0x10001;
    p.mode = 0;
    return p;
}

TEST(RereadingShims, AnEngineThatCannotReadGivesNothingAndTheAreaBack) {
    std::vector<uint8_t> bits(size_t(8) * 32, 0);
    VUMOOCR_IMAGE image{};
    image.resolution = 400;
    image.rowBytes = 8;
    image.rows = 32;
    image.bits = bits.data();
    image.area = {0, 0, 63, 31};
    const VUMOOCR_AREA rect{4, 4, 20, 20};
    const VUMOOCR_RECOGNIZE_PARAM p = param();
    // The outputs start with a meaningless address and -1, so a null pointer and a count of 0 can
    // only come from the call writing them.
    tagCharColor** chars = reinterpret_cast<tagCharColor**>(&image);
    int32_t count = -1;
    const uint16_t set[2] = {'A', 'B'};
    EXPECT_EQ(vda_ocr_text3(&image, &rect, &p, &chars, &count, set, 2), 0);
    EXPECT_EQ(chars, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(image.area.right, 63);
    tagCharColor one = charAt('Q', 1, 2, 3, 4);
    // The single-character shim reports the failed reading as an error, whereas the text shim
    // above turns it into success with no characters. In both cases the image's own rectangle must
    // be as it was before the call.
    EXPECT_NE(vda_ocr_char3(&image, &rect, &p, &one, nullptr, 0), 0);
    EXPECT_EQ(one.code, 'Q') << "left as it was";
    EXPECT_EQ(one.imageArea.right, 3);
    EXPECT_EQ(image.area.right, 63);
}

TEST(AreaMatching, PatternsThatRestrictNothingReadNothing) {
    VUMOOCR_IMAGE image{}; // no pixels: a reading would fail
    image.area = {0, 0, 99, 99};
    // Each of the two categories is tried alone on a single wildcard, and either one must leave
    // the pattern without tables.
    for (uint8_t category : {uint8_t(7), uint8_t(8)}) {
        char star[] = "*";
        uint8_t categories[1] = {category};
        VUMOOCR_REGULAR_EXP element{};
        element.pattern = star;
        element.categories = categories;
        element.categoryCount = 1;
        element.minimum = 1;
        element.maximum = 0;
        VUMOOCR_HIER_REGULAR_EXP area{&element, 1};
        const VUMOOCR_RECOGNIZE_PARAM p = param();
        const VUMOOCR_AREA rect{0, 0, 10, 10};
        VDA_CORRESPOND_TABLE* tables = nullptr;
        int32_t count = 0;
        EXPECT_EQ(
            matching_area_regular_expression(&image, &p, &rect, nullptr, 0, &area, 0, 2, &tables, &count), 0)
            << int(category);
        EXPECT_EQ(tables, nullptr);
        EXPECT_EQ(count, 0);
    }
}

TEST(AreaMatching, NothingReadMatchesNothingWithoutFailing) {
    std::vector<uint8_t> bits(size_t(8) * 32, 0);
    VUMOOCR_IMAGE image{};
    image.resolution = 400;
    image.rowBytes = 8;
    image.rows = 32;
    image.bits = bits.data();
    image.area = {0, 0, 63, 31};
    const VUMOOCR_RECOGNIZE_PARAM p = param();
    // With the scale of 2 passed below, 40 becomes 80, beyond the image's right side of 63 and its
    // bottom of 31. The image's rectangle must nevertheless come back unchanged.
    const VUMOOCR_AREA rect{0, 0, 40, 40}; // past the image's rectangle once scaled
    char item[] = "AB";
    for (int32_t restricted : {0, 1}) {
        VDA_CORRESPOND_TABLE* tables = nullptr;
        int32_t count = 0;
        EXPECT_EQ(matching_area_item(&image, &p, &rect, nullptr, 0, item, 0, 2, &tables, &count, restricted),
                  0);
        EXPECT_EQ(tables, nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(image.area.right, 63);
    }
    // Unlike the wildcard patterns above, this one names literal characters. With no reference
    // characters given and nothing readable in the image, the outcome is success without tables.
    char digits[] = "12";
    VUMOOCR_REGULAR_EXP element{};
    element.pattern = digits;
    element.minimum = 1;
    element.maximum = 1;
    VUMOOCR_HIER_REGULAR_EXP area{&element, 1};
    VDA_CORRESPOND_TABLE* tables = nullptr;
    int32_t count = 0;
    EXPECT_EQ(matching_area_regular_expression(&image, &p, &rect, nullptr, 0, &area, 0, 1, &tables, &count),
              0);
    EXPECT_EQ(tables, nullptr);
}

} // namespace
