// The language module's character codes: mnemonics, classes, the width conversions, candidate
// normalisation, the candidate limit and the lattice cost. Literals are compiled to Shift_JIS.
#include "m7alocrl/amnd/Codes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace glyphread::amnd;

namespace {

// The first byte becomes the high byte, so 亜 (bytes 88 9F) gives 0x889F. The uint8_t casts matter
// because a plain char may be signed, and a byte of 0x80 or more would then sign-extend into the
// upper bits. Two bytes are read without a length check.
uint16_t code(const char* s) {
    return uint16_t(uint8_t(s[0]) << 8 | uint8_t(s[1]));
}

// Candidate codes run on from 亜 (0x889F, 0x88A0 and so on), so the first is never the blank 0x8140
// unless a test overwrites it. Fields not set here stay zero.
LANG_ELEMENT element(std::initializer_list<uint16_t> distances, int certainty = 500) {
    LANG_ELEMENT e{};
    int i = 0;
    for (uint16_t d : distances) {
        e.cand[i].code = uint16_t(code("亜") + i);
        e.cand[i++].distance = d;
    }
    e.certainty = certainty;
    return e;
}

} // namespace

TEST(LangCodes, Mnemonics) {
    // 0x6572 is the answer for an unknown mnemonic and is also the bytes of "er", so the "er" row
    // cannot tell recognition from failure. After h, the second byte is itself the half-width
    // code: "hA" gives 0x41.
    const struct {
        const char* text;
        uint16_t code;
    } cases[] = {{"ed", 0},      {"cr", 10},     {"ce", 11},     {"te", 12},     {"ED", 0xFFFE},
                 {"Ex", 0xFFFE}, {"rj", 0xFFFF}, {"rx", 0xFFFF}, {"er", 0x6572}, {"xy", 0x6572},
                 {"cx", 0x6572}, {"h ", 0x20},   {"hA", 0x41},   {"亜", 0x889F}};
    for (const auto& c : cases)
        EXPECT_EQ(change_code(c.text), c.code) << c.text;
    // Several spellings share a code ("ED" and "Ex", "rj" and "rx"), so the way back can return
    // just one of them.
    const struct {
        uint16_t code;
        std::string text;
    } back[] = {{10, "cr"}, {11, "ce"}, {12, "te"}, {0xFFFE, "ED"}, {0xFFFF, "rj"}, {0x889F, "亜"}};
    for (const auto& c : back) {
        // Filled with non-zero bytes so that the terminator has to come from change_char_nl.
        char out[3] = {1, 1, 1};
        change_char_nl(c.code, out);
        EXPECT_EQ(std::string(out), c.text);
    }
    char out[3] = {1, 1, 1};
    change_char_nl(0x41, out); // a half-width code: zero first byte
    // The bytes are compared one by one, because a string built from out would end at its zero
    // first byte.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 'A');
    EXPECT_EQ(out[2], 0);
    // The position counts bytes, not characters: 2 is the second character, 京. A negative position
    // gives the error code 0x6572.
    EXPECT_EQ(get_code(2, "東京都"), code("京"));
    EXPECT_EQ(get_code(0, "東京都"), code("東"));
    EXPECT_EQ(get_code(-1, "東京都"), 0x6572);
    EXPECT_EQ(change_short(0x88, 0x9F), 0x889F);
    // The result counts characters from zero: り follows ー, ―, へ, べ and ぺ, hence 5.
    EXPECT_EQ(ck_seq2(code("り"), "ー―へべぺり一口工二卜夕力"), 5);
    EXPECT_FALSE(ck_seq(code("あ"), "ー―へべぺり一口工二卜夕力"));
}

TEST(LangCodes, ClassesAndTypeMask) {
    const struct {
        const char* ch;
        int cls;
        uint16_t fullBit, halfBit;
    } cases[] = {
        {"、", kClassSymbol, kTypeSymbol, kTypeHalfSymbol},
        {"ー", kClassKatakana, kTypeKatakana, kTypeHalfKatakana},
        {"０", kClassDigit, kTypeDigit, kTypeHalfDigit},
        {"Ａ", kClassLetter, kTypeUpper, kTypeHalfLetter},
        {"ａ", kClassLetter, kTypeLetter, kTypeHalfLetter},
        {"ぁ", kClassHiragana, kTypeHiragana, kTypeHalfHiragana},
        {"ヶ", kClassKatakana, kTypeKatakana, kTypeHalfKatakana},
        {"Α", kClassSymbol, kTypeSymbol, kTypeHalfSymbol},
        {"亜", kClassKanji, kTypeKanji, 0},
        {"瑤", kClassKanji, kTypeKanji, 0},
    };
    for (const auto& c : cases) {
        const uint16_t v = code(c.ch);
        EXPECT_EQ(ck_code(v), c.cls) << c.ch;
        EXPECT_EQ(check_ctype(c.fullBit, v), 1) << c.ch;
        // The mask holds every type bit except the character's own, with the top bit cleared. For
        // the kanji rows the half-width mask below becomes the full 0x7FFF and still refuses,
        // whereas 0xFFFF accepts them, so the top bit must stay out of these negative checks.
        EXPECT_EQ(check_ctype(uint16_t(~c.fullBit & 0x7FFF), v), 0) << c.ch;
        EXPECT_EQ(check_ctype(0xFFFF, v), 1) << c.ch;
        EXPECT_EQ(check_ctype_half(0xFFFF, v), 1) << c.ch;
        if (c.halfBit) {
            EXPECT_EQ(check_ctype_half(c.halfBit, v), 1) << c.ch;
        }
        EXPECT_EQ(check_ctype_half(uint16_t(~c.halfBit & 0x7FFF), v), 0) << c.ch;
    }
    EXPECT_EQ(ck_code(0x41), kClassOther);
    EXPECT_EQ(ck_code(0xEAA3), kClassOther);
}

TEST(LangCodes, HalfAndFullWidth) {
    const struct {
        uint16_t half;
        const char* full;
    } cases[] = {{'0', "０"},  {'9', "９"},  {'A', "Ａ"},  {'z', "ｚ"},  {0xA1, "。"},
                 {0xB0, "ー"}, {0xB6, "カ"}, {0xDD, "ン"}, {'\\', "￥"}, {'"', "”"},
                 {'\'', "’"},  {'`', "‘"},   {'~', "～"},  {'(', "（"}};
    for (const auto& c : cases) {
        // Each pair is checked in both directions, so a row may only hold a character whose
        // conversion is reversible in mode 1.
        EXPECT_EQ(han2zen(c.half), code(c.full)) << c.full;
        EXPECT_EQ(zen2han(code(c.full), 1), c.half) << c.full;
    }
    // The marks come from the katakana row but are symbols: they go back unchanged.
    EXPECT_EQ(han2zen(0xDE), code("゛"));
    EXPECT_EQ(han2zen(0xDF), code("゜"));
    EXPECT_EQ(zen2han(code("゛"), 1), code("゛"));
    EXPECT_EQ(han2zen(0x80), 0x6572);
    // Mode 0 leaves katakana full-width, while mode 1 converts it. Kanji come back unchanged even
    // in mode 1.
    EXPECT_EQ(zen2han(code("カ"), 0), code("カ"));
    EXPECT_EQ(zen2han(code("亜"), 1), code("亜"));
    // Mode 2 packs two half-width codes into one value, the base kana in the high byte and the
    // mark in the low one: ガ becomes 0xB6 for ｶ and 0xDE for the voiced mark.
    EXPECT_EQ(zen2han(code("ガ"), 2), 0xB6DE);
    EXPECT_EQ(zen2han(code("パ"), 2), 0xCADF);
    EXPECT_EQ(zen2han(code("ヴ"), 2), 0xB3DE);
    EXPECT_EQ(zen2han(code("カ"), 2), 0xB6); // no voiced pair: as mode 1
}

TEST(LangCodes, CandidateNormalisation) {
    const struct {
        uint16_t in;
        uint16_t out;
        uint8_t origin;
    } cases[] = {
        {0xB6DE, 0x834B, kFromHalfVoiced}, // ｶﾞ: "ガ"
        {0xCEDF, 0x837C, kFromHalfVoiced}, // ﾎﾟ: "ポ"
        {0xCADE, 0x836F, kFromHalfVoiced}, // ﾊﾞ: "バ"
        {0xC0C1, 0x6572, kUnconvertible},  // ﾀﾁ
        {0x889F, 0x889F, kFromFull},       {0x20, 0x8140, kFromHalf},
        {'A', 0x8260, kFromHalf},          {0x80, 0x6572, kUnconvertible},
    };
    for (const auto& c : cases) {
        // ck_size overwrites the code it is given and returns where it came from, so it works on a
        // copy of the constant row.
        uint16_t v = c.in;
        EXPECT_EQ(ck_size(&v), c.origin) << std::hex << c.in;
        EXPECT_EQ(v, c.out) << std::hex << c.in;
    }
}

TEST(LangCodes, CandidateLimitAndCost) {
    // Threshold 115: 110 is within, 118 ends the count.
    LANG_ELEMENT e = element({100, 110, 118, 200, 300, 300, 300, 300, 300, 300});
    EXPECT_EQ(lim_cand(&e), 2);
    e = element({100, 101, 102, 103, 104, 105, 106, 107, 108, 500});
    // Nine distances lie within 115 and 500 does not.
    EXPECT_EQ(lim_cand(&e), 9);
    e = element({100, 200, 200, 200, 200, 200, 200, 200, 200, 200});
    EXPECT_EQ(lim_cand(&e), 2); // raised to two
    e = element({100, 101, 102, 103, 104, 105, 106, 107, 108, 500}, 851);
    // The same distances that gave nine at certainty 500 give one at 851.
    EXPECT_EQ(lim_cand(&e), 1);
    e = element({100, 101, 102, 103, 104, 105, 106, 107, 108, 500});
    e.cand[0].code = 0x8140;
    // A full-width space as first candidate also cuts the count to one, whatever the distances.
    EXPECT_EQ(lim_cand(&e), 1);

    EXPECT_EQ(rec_cost(1, 900, 0), 39);
    EXPECT_EQ(rec_cost(1, 1200, 0), 104);
    EXPECT_EQ(rec_cost(3, 900, 400), 133);
    EXPECT_EQ(rec_cost(2, 900, 400), 54);
    // Works out to 78 + 28 = 106.
    EXPECT_EQ(rec_cost(2, 1000, 1000), 3 * 26 + 54 - 26);
}
