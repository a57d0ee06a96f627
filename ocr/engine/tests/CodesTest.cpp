/*
 * Pins down entries of the character code tables and the helpers beside them: half-width and
 * full-width conversion, vertical forms, class weights, a distance total, and the bitmap and label
 * writers. Conversions that take a work record decide by the category mask of its thread, which
 * Categories supplies, and some also by the global character set. They return a converted code, 0
 * for no conversion, or 0xFFFF for a rejected character. The writers are checked by reading their
 * files back.
 */
#include "api/Engine.h"
#include "api/ThreadData.h"
#include "codes/CodeTables.h"
#include "codes/HalfFull.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A work record whose thread carries the given category mask.
struct Categories {
    ThreadSharedData thread{};
    GlobalData work{};
    explicit Categories(uint32_t mask) {
        thread.categoryMask = mask;
        // The record points at the thread inside this same object, so the object must outlive its
        // use, and a copy would still point at the original's thread.
        work.thread = &thread;
    }
};

TEST(HalfFullConversion, TablesOfEveryClass) {
    struct Pair {
        uint16_t half, full;
    };
    // Half-width to full-width and back, per class.
    const Pair symbols[] = {{0x21, 0x8149}, {0x5C, 0x818F}, {0x7E, 0x8160}, {0xA1, 0x8142}, {0xB0, 0x815B}};
    for (const Pair& p : symbols) {
        EXPECT_EQ(hcdtozcd_symbol(p.half), p.full);
        EXPECT_EQ(zcdtohcd_symbol(p.full), p.half);
    }
    EXPECT_EQ(hcdtozcd_symbol(0x5E), 0); // no row in either direction
    EXPECT_EQ(zcdtohcd_symbol(0x814F), 0);
    EXPECT_EQ(zcdtohcd_symbol(0x8151), 0x5F); // the table row wins over the extra rows
    EXPECT_EQ(zcdtohcd_symbol(0x818B), 0xA1); // degree sign to the half-width full stop
    EXPECT_EQ(zcdtohcd_symbol(0x8167), 0x22);
    EXPECT_EQ(hcdtozcd_num(0x39), 0x8258);
    EXPECT_EQ(zcdtohcd_alph_upper(0x8279), 0x5A);
    EXPECT_EQ(hcdtozcd_alph_lower(0x61), 0x8281);
    EXPECT_EQ(hcdtozcd_katakana(0xA6), 0x8392);   // ｦ ヲ
    EXPECT_EQ(hcdtozcd_katakana(0xDD), 0x8393);   // ﾝ ン
    // A kana with a sound mark is one 16-bit code, base in the high byte and mark in the low: 0xB6
    // and 0xDE.
    EXPECT_EQ(hcdtozcd_katakana(0xB6DE), 0x834B); // ｶﾞ ガ
    EXPECT_EQ(zcdtohcd_katakana(0x8370), 0xCADF); // パ ﾊﾟ
    EXPECT_EQ(zcdtohcd_katakana(0x814A), 0xDE);
    EXPECT_EQ(HcdZcdTb_NEPTAKANA[0].half, 0xB3DE);
    // EUC-KR and GBK.
    EXPECT_EQ(hcdtozcd_num_korean(0x30), 0xA3B0);
    EXPECT_EQ(zcdtohcd_symbol_korean(0xA1B0), 0x22);
    EXPECT_EQ(hcdtozcd_symbol_gbk(0x24), 0xA1E7);
    EXPECT_EQ(hcdtozcd_symbol_gbk(0x2B), 0xA3AB);
    EXPECT_EQ(zcdtohcd_symbol_gbk(0xA95C), 0x2D);
    EXPECT_EQ(hcdtozcd_forAndroid(0x41), 0x8260);
}

TEST(HalfFullConversion, CategoriesDecideAndRejectNoHalfForms) {
    Categories halfSymbolsOnly(0x1000);
    EXPECT_EQ(zcdtohcd(0x8151, &halfSymbolsOnly.work), 0x5F);
    EXPECT_EQ(zcdtohcd(0x81A6, &halfSymbolsOnly.work), 0xFFFF); // ※ has no half-width form
    EXPECT_EQ(zcdtohcd(0x8161, &halfSymbolsOnly.work), 0);      // ∥: no conversion, no reject
    Categories halfKanaOnly(0x400);
    EXPECT_EQ(zcdtohcd2(0x8396, &halfKanaOnly.work), 0xFFFF); // ヶ
    EXPECT_EQ(zcdtohcd2(0x8350, &halfKanaOnly.work), 0xB9);   // ケ ｹ
    Categories fullKana(0x10);
    EXPECT_EQ(hcdtozcd(0xB6DE, &fullKana.work), 0x834B);
    EXPECT_EQ(hcdtozcd(0x41, &fullKana.work), 0); // capitals not asked for
    Categories bothDigits(0x82);
    EXPECT_EQ(hcdtozcd2(0x31, &bothDigits.work), 0); // both widths allowed: nothing converts
    // The first form converts although half-width digits are allowed too; the second form returns
    // 0 for the same mask.
    EXPECT_EQ(hcdtozcd(0x31, &bothDigits.work), 0x8250);
    EXPECT_EQ(zcdtohcd2(0x8250, &bothDigits.work), 0);
    EXPECT_EQ(reject_hcd2zcd(0x10, 0xDF), 0x814B);
    // With half-width kana allowed as well, 0x400 added to 0x10, the mark is no longer replaced.
    EXPECT_EQ(reject_hcd2zcd(0x410, 0xDF), 0);
    EXPECT_EQ(reject_zcd2hcd_korean(0x1000, 0xA1E5), 0xFFFF);
    EXPECT_EQ(reject_zcd2hcd_korean(0x1040, 0xA1E5), 0);
    // Under GBK the second forms hand over to their GBK twins.
    Categories fullDigits(0x02);
    glyphread::gCharSet = glyphread::kCharSetGbk;
    EXPECT_EQ(hcdtozcd2(0x31, &fullDigits.work), 0xA3B1);
    // The character set is global, so it is put back before the same call is repeated and before
    // other tests run.
    glyphread::gCharSet = 0;
    EXPECT_EQ(hcdtozcd2(0x31, &fullDigits.work), 0x8250);
}

TEST(CodeTables, VerticalFormsHalfTableAndWeights) {
    EXPECT_EQ(tcd2ycd(0x2E25), 0xFFFF);
    EXPECT_EQ(tcd2ycd(0x2E45), 0x2E45);
    EXPECT_EQ(tcd2ycd(0x2E31), 0x8168);
    EXPECT_EQ(tcd2ycd(0x2E21), 0x8141);
    // The high byte of the result is 0x20 plus the row, so row 3 gives 0x23.
    EXPECT_EQ(hcd2zcd(0x141), 0x2341); // A: row 3
    EXPECT_EQ(hcd2zcd(0x15E), 0x2148);
    EXPECT_EQ(hcd2zcd(0x15F), 0x2121);
    EXPECT_EQ(hcd2zcd(0x17B), 0x2225);
    EXPECT_EQ(hcd2zcd(0x17D), 0);      // no row
    EXPECT_EQ(hcd2zcd(0x306), 0x2572); // ｦ ヲ
    EXPECT_EQ(hcd2zcd(0x365), 0x2574); // ｳﾞ ヴ
    EXPECT_EQ(hcd2zcd(0x120), 0);
    EXPECT_EQ(hcd2zcd(895), 0);
    // The order of the arguments matters: (2, 1) gives 0, but (1, 2) gives 40.
    EXPECT_EQ(getChrClsWeight(2, 1), 0);
    EXPECT_EQ(getChrClsWeight(1, 2), 40);
    EXPECT_EQ(getChrClsWeight(5, 0), 0);
    EXPECT_EQ(getChrClsWeight(0, 0), 60);
}

TEST(CodeTables, FirstTotalDistanceLeavesOutSpacesAndControls) {
    std::vector<VUMOOCR_CHAR> chars(5);
    const uint16_t codes[] = {0x20, 10, 0x8140, 0x82A0, 0xFFFE};
    for (size_t i = 0; i < chars.size(); ++i)
        chars[i].cand[0] = {codes[i], uint16_t(100 + i)};
    VUMOOCR_RESULT r{};
    r.chars = chars.data();
    // The first three characters, a space, a line feed and the full-width space, add nothing.
    r.charCount = 3;
    EXPECT_EQ(FirstTotalDistance(&r), 0u);
    r.charCount = 5;
    // Of the last two only 0x82A0 counts, with 100 + 3 = 103; including 0xFFFE would give 207.
    EXPECT_EQ(FirstTotalDistance(&r), 103u);
    r.charCount = 0;
    EXPECT_EQ(FirstTotalDistance(&r), 0u);
}

TEST(CodeTables, WritesOneBitBitmapsAndLabelLists) {
    const std::string dir = qv::testing::makeTempDir("codes");
    const uint8_t bits[] = {0x80, 0x00}; // width 1, height 2: the top pixel black
    const std::string bmp = dir + "/one.bmp";
    EXPECT_EQ(write_image_bmp(bits, 1, 2, bmp.c_str()), 0);
    std::ifstream in(bmp, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A 14-byte file header, a 40-byte info header and two 4-byte palette entries make 62. Each
    // one-pixel row is padded to 4 bytes, for 70 in all.
    ASSERT_EQ(data.size(), 62u + 4 * 2);
    EXPECT_EQ(data.substr(0, 2), "BM");
    EXPECT_EQ(uint8_t(data[2]), 70);
    EXPECT_EQ(uint8_t(data[28]), 1);
    EXPECT_EQ(uint8_t(data[54]), 0xFF);
    EXPECT_EQ(uint8_t(data[62]), 0x00); // bottom row first
    EXPECT_EQ(uint8_t(data[66]), 0x80);
    EXPECT_EQ(uint8_t(data[67]), 0x00);

    const LB labels[] = {{1, 10, 20, 30, 41, 0, 0}};
    const std::string txt = dir + "/labels.txt";
    EXPECT_EQ(write_label(labels, 1, 2, txt.c_str()), 0);
    std::ifstream t(txt);
    const std::string text((std::istreambuf_iterator<char>(t)), std::istreambuf_iterator<char>());
    // Coordinates are divided by the third argument and the remainder is dropped: 41 / 2 becomes
    // 20.
    EXPECT_EQ(text, "1\n5 10 15 20\n");
    // A path that cannot be opened returns 0 as well, so the result does not tell whether a file
    // was written.
    EXPECT_EQ(write_label(labels, 1, 1, "/no/such/dir/x.txt"), 0);
}

} // namespace
