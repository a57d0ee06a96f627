/*
 * Tests how recognition limits the characters it may return: the category mask is reduced to what
 * the chosen dictionaries hold, turned into allowed codes and class bits, and applied to candidate
 * lists. A shared fixture writes two tiny dictionaries to a temporary folder, loads them and ties
 * them to the thread's settings in one work structure. The functions that need settings read them
 * from there, and the reduction writes its narrowed mask back, so a test sets option word and mask
 * before such a call.
 */
#include "api/Categories.h"
#include "DictTestUtil.h"
#include "api/Engine.h"
#include "api/ThreadData.h"
#include "glyphread/Memory.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Dictionary 0: あ い (hiragana), 亜 (kanji), Ａ (full-width capital), A (half-width capital), ア
// (katakana, shared form) and a vertical-only comma; dictionary 1: ０ (full-width digit).
struct Fixture {
    TestDictionarySet d;
    glyphread::ProcessRecord* psd = nullptr;
    ThreadSharedData thread{};
    GlobalData work{};

    Fixture() {
        d.entries[0] = {makeEntry(0x82A0, 1), makeEntry(0x82A2, 2), makeEntry(0x889F, 3),
                        makeEntry(0x8260, 4), makeEntry(0x41, 5),   makeEntry(0x8341, 6),
                        makeEntry(0x2E23, 7)};
        d.entries[1] = {makeEntry(0x824F, 8)};
        // Each range is a first entry index and the index after the last: KANJI 2 3 is entry 2
        // alone, 亜. YOKO_ALL stops at 6 and TATE_ALL at 7, which leaves entry 6, the comma, to
        // vertical text.
        d.kanriLines[0] = {"MOJI_NUM 7",      "YOKO_ALL 0 6",      "TATE_ALL 0 7",
                           "HIRAGANA_F 0 2",  "KANJI 2 3",         "ALPH_UPPERF 3 4",
                           "ALPH_UPPERH 4 5", "KATAKANA_COMF 5 6", "SYMBOL_T 6 7"};
        d.kanriLines[1] = {"MOJI_NUM 1", "YOKO_ALL 0 1", "TATE_ALL 0 1", "NUM_F 0 1"};
        psd = static_cast<glyphread::ProcessRecord*>(std::calloc(1, sizeof(glyphread::ProcessRecord)));
        EXPECT_EQ(jisyo_init_11(d.write(qv::testing::makeTempDir("cat")), 7, psd), 0);
        thread.optionWord = 7;
        thread.categoryMask = 0x8FFFF;
        // work points into this same object, so a copied fixture would use the old one's thread
        // and free psd twice.
        work.thread = &thread;
        work.psd = psd;
    }
    ~Fixture() {
        releaseRecogDictionarySet(psd);
        std::free(psd);
    }
};

TEST(CharacterCategories, ReductionByDictionariesAndDirection) {
    Fixture f;
    struct Case {
        uint16_t options;
        uint32_t mask;
        int32_t direction;
        uint32_t expectedMask;
        int32_t expected;
    };
    // Option bits 0x1 and 0x2 choose dictionaries 0 and 1. In the first row a wide mask shrinks to
    // the kinds dictionary 0 holds for horizontal text; 12 is the answer when no category is left.
    const Case cases[] = {
        {1, 0x8FFFF, 1, 0x1 | 0x4 | 0x10 | 0x20 | 0x100, 0},
        // Vertical: SYMBOL_T counts, HIRAGANA_F does not, half-width categories never.
        {1, 0x8FFFF, 2, 0x1 | 0x4 | 0x10 | 0x40, 0},
        {1, 0x2, 1, 0, 12}, // full-width digits are in dictionary 1 only
        {3, 0x2, 1, 0x2, 0},
        {1, 0x100, 2, 0, 12},
    };
    for (const Case& c : cases) {
        // The call overwrites the mask, so both inputs are set afresh for each row.
        f.thread.optionWord = c.options;
        f.thread.categoryMask = c.mask;
        EXPECT_EQ(CheckInvalidateFlag(c.direction, nullptr, 0, &f.work), c.expected);
        EXPECT_EQ(f.thread.categoryMask, c.expectedMask) << c.options << " " << c.mask << " " << c.direction;
    }
    // A code list keeps the request alive with no category left.
    const uint16_t list[] = {0x30};
    f.thread.optionWord = 1;
    f.thread.categoryMask = 0x2;
    EXPECT_EQ(CheckInvalidateFlag(1, list, 1, &f.work), 0);
}

TEST(CharacterCategories, AllowedCodesAndTheClassBits) {
    Fixture f;
    glyphread::gCharSet = glyphread::kCharSetShiftJis;
    f.thread.optionWord = 3;
    f.thread.categoryMask = 0x20 | 0x2; // hiragana, full-width digits
    f.thread.extraCategoryMask = 0x100; // half-width capitals through the conversion mask
    const uint16_t list[] = {0x41 + 1, 0, 0x43};
    CategoryCodes* cc = createCategoryCodes(list, 3, f.psd->codes, 7, &f.work);
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->allowedCodes[0x42], 1); // from the list
    EXPECT_EQ(cc->allowedCodes[0x43], 0); // the list ends at 0
    EXPECT_EQ(cc->allowedCodes[0x82A0], 1);
    EXPECT_EQ(cc->allowedCodes[0x82A2], 1);
    EXPECT_EQ(cc->allowedCodes[0x824F], 1); // dictionary 1
    EXPECT_EQ(cc->allowedCodes[0x41], 1);   // extra mask over dictionary 0
    EXPECT_EQ(cc->allowedCodes[0x889F], 0);
    EXPECT_EQ(cc->wordCount(), 1);
    // One bit per entry of dictionary 0, in its order: あ and い are bits 0 and 1, A is bit 4. The
    // listed 0x42 and dictionary 1's ０ are allowed but get no bit, as neither is among the seven
    // codes passed in.
    EXPECT_EQ(cc->bitset[0], 0x3 | 0x10);
    destroyCategoryCodes(cc);
    glyphread::gCharSet = 0;
}

TEST(CharacterCategories, CandidateValidationKindsAndPartners) {
    Fixture f;
    // Kanji and hiragana from dictionary 0.
    const uint32_t category = 0x10000 | 0x21;
    // 0x10000 and 0x20000 select the dictionary, the low bits the kinds: 0x21 is kanji 0x1 with
    // hiragana 0x20.
    EXPECT_EQ(isValidCode(0x889F, category, nullptr, 0, &f.work), 1);
    EXPECT_EQ(isValidCode(0x8260, category, nullptr, 0, &f.work), 0);
    EXPECT_EQ(isValidCode(0x824F, 0x20000 | 0x2, nullptr, 0, &f.work), 1); // by range in dictionary 1
    const uint16_t list[] = {0x8260};
    EXPECT_EQ(isValidCode(0x8260, category, list, 1, &f.work), 1);

    VUMOOCR_CAND c[10] = {{0x8260, 10}, {0x889F, 20}, {0x41, 30}, {0x82A0, 40}, {0x20, 50}, {0x41, 60}};
    // Ａ and the first A are dropped and the rest move up two places; the A behind the space is
    // kept unchecked. The two slots freed at the end get code 0 and distance 0xFFFF.
    checkValidCandidatesOneChar(c, 10, category, nullptr, 0, &f.work);
    EXPECT_EQ(c[0].code, 0x889F);
    EXPECT_EQ(c[1].code, 0x82A0);
    EXPECT_EQ(c[2].code, 0x20); // the check ends at a space
    EXPECT_EQ(c[3].code, 0x41);
    EXPECT_EQ(c[8].code, 0);
    EXPECT_EQ(c[9].distance, 0xFFFF);
    // With no valid candidate left, the first slot takes a marker: 0xFFFD, or 0xFFFF when the
    // category has bit 0x40000000.
    VUMOOCR_CAND none[10] = {{0x8260, 10}, {0x41, 20}};
    checkValidCandidatesOneChar(none, 10, category, nullptr, 0, &f.work);
    EXPECT_EQ(none[0].code, 0xFFFD);
    EXPECT_EQ(none[0].distance, 0xFFFF);
    VUMOOCR_CAND rejected[10] = {{0x8260, 10}};
    checkValidCandidatesOneChar(rejected, 10, category | 0x40000000u, nullptr, 0, &f.work);
    EXPECT_EQ(rejected[0].code, 0xFFFF);

    EXPECT_EQ(GetCharacterKind(0x82A0, &f.work), 0x20u);
    EXPECT_EQ(GetCharacterKind(0x8341, &f.work), 0x10u);
    EXPECT_EQ(GetCharacterKind(0x41, &f.work), 0x100u);
    EXPECT_EQ(GetCharacterKind(0x824F, &f.work), 0x2u); // dictionary 1's own ranges
    EXPECT_EQ(GetCharacterKind(0x9999, &f.work), 0u);

    CodeInfo info{0x8260, 0x4, 0, 0};
    GetCodeInfo(&info);
    EXPECT_EQ(info.partner, 0x41);
    EXPECT_EQ(info.partnerKind, 0x100u);
    // 0xB6DE is two half-width bytes, ｶ and the voiced sound mark; its partner is the single
    // full-width ガ.
    CodeInfo kana{0xB6DE, 0x400, 0, 0};
    GetCodeInfo(&kana);
    EXPECT_EQ(kana.partner, 0x834B);
    EXPECT_EQ(kana.partnerKind, 0x10u);

    VUMOOCR_CAND swap[10] = {{0x41, 1}, {0x8260, 2}, {0x42, 3}};
    ConvertFHCandidateCode(0x8260, 0x41, swap); // A after B: nothing changes
    EXPECT_EQ(swap[0].code, 0x41);
    // Now the first code stands before the second, so the two trade places.
    ConvertFHCandidateCode(0x41, 0x8260, swap);
    EXPECT_EQ(swap[0].code, 0x8260);
    EXPECT_EQ(swap[1].code, 0x41);
    DeleteCandidateCode(0x41, swap);
    EXPECT_EQ(swap[1].code, 0x42);
    EXPECT_EQ(swap[9].code, 0);

    // Half-width capitals are not allowed: A becomes its full-width partner, a later Ａ goes.
    VUMOOCR_CHAR ch{};
    ch.cand[0] = {0x41, 5};
    ch.cand[1] = {0x82A0, 6};
    ch.cand[2] = {0x8260, 7};
    ControlDisagreementChar(&ch, 1, 0x4 | 0x20, &f.work);
    EXPECT_EQ(ch.cand[0].code, 0x8260);
    EXPECT_EQ(ch.cand[1].code, 0x82A0);
    EXPECT_EQ(ch.cand[2].code, 0);

    EXPECT_EQ(IsControlCode(11), 1);
    EXPECT_EQ(IsControlCode(0xFFFD), 1);
    EXPECT_EQ(IsControlCode(0x20), 0);
    EXPECT_EQ(IsSpaceCode(0x8140), 1);
    EXPECT_EQ(IsNullCode(0), 1);
}

} // namespace
