// Verification of occurrences: rewriting from an answer, widening the keyword area, removing the
// unconfirmed, and which occurrences are offered for re-reading at all.
#include <gtest/gtest.h>

#include <vector>

#include "FormsTestUtil.h"
#include "forms/evaluate/EvaluateVerify.h"
#include "forms/extractword/ExtRecords.h"
#include "glyphread/Memory.h"

using formstest::charAt;
using formstest::code;

namespace {

template <typename T> T* owned(std::vector<T> v) {
    T* p = static_cast<T*>(GR_CALLOC(v.size() + 1, sizeof(T)));
    for (size_t i = 0; i < v.size(); ++i)
        p[i] = v[i];
    return p;
}

TEST(Verification, AnAnswerRewritesTheOccurrenceInPageCoordinates) {
    std::vector<tagCharColor> store = {charAt('A', 90, 30, 101, 62), charAt('Z', 105, 30, 116, 62)};
    store[0].recogArea = store[0].imageArea;
    store[1].moreCands[0].code = 'z';
    store[1].moreCands[1].code = code("１"); // its half-width form is a code of the position
    tagCharColor* chars[2] = {&store[0], &store[1]};
    uint16_t literal[1] = {'A'}, digits[2] = {'1', '2'};
    uint16_t* codes[2] = {literal, digits};
    const uint32_t counts[2] = {1, 2};
    int32_t row0[1] = {0}, row1[1] = {1};
    int32_t* answers[2] = {row0, row1};
    EXT_EXTRACT_INFO o{};
    o.area = {0, 0, 5, 5};
    o.k_pat = owned<int32_t>({0});
    o.k_pat_len = 1;
    ASSERT_EQ(ewe_SetExtractInfo(chars, codes, counts, 2, answers, 1, 3, &o), 0);
    EXPECT_EQ(o.area.left, 30);
    EXPECT_EQ(o.area.right, 38);
    EXPECT_EQ(o.e_area.bottom, 20);
    ASSERT_EQ(o.num, 2u);
    EXPECT_EQ(o.chars[0]->imageArea.left, 30);
    EXPECT_EQ(o.chars[0]->imageArea.top, 10);
    EXPECT_EQ(o.chars[0]->imageArea.right, 33);
    EXPECT_EQ(o.chars[0]->imageArea.bottom, 20);
    EXPECT_EQ(o.chars[0]->recogArea.right, 33);
    EXPECT_NE(o.chars[0], chars[0]) << "an owned copy";
    EXPECT_EQ(o.cand[0], 0);
    EXPECT_EQ(o.cand[1], 2);
    EXPECT_EQ(o.r_pat[0], 1);
    EXPECT_EQ(o.r_pat[1], 2);
    EXPECT_EQ(o.w_num, 1);
    EXPECT_EQ(o.k_pat[0], 1);
    EXPECT_FLOAT_EQ(o.rate, 1.0f);
    EXPECT_FLOAT_EQ(o.density, 1.0f);
    // The same answer again gives the same area: nothing changes.
    tagCharColor* before = o.chars[0];
    ASSERT_EQ(ewe_SetExtractInfo(chars, codes, counts, 2, answers, 1, 3, &o), 0);
    EXPECT_EQ(o.chars[0], before);
    // An empty literal position is unmatched. The copies are the caller's to release.
    GR_FREE(o.chars[0]);
    GR_FREE(o.chars[1]);
    row0[0] = -1;
    ASSERT_EQ(ewe_SetExtractInfo(chars, codes, counts, 2, answers, 1, 1, &o), 0);
    EXPECT_EQ(o.num, 1u);
    EXPECT_EQ(o.k_pat[0], 0);
    EXPECT_FLOAT_EQ(o.rate, 0.0f);
    for (uint32_t s = 0; s < o.num; ++s)
        GR_FREE(o.chars[s]);
    GR_FREE(o.chars);
    GR_FREE(o.cand);
    GR_FREE(o.r_pat);
    GR_FREE(o.k_pat);
}

TEST(Verification, KeywordAreaWidensByAPitchAtEitherEnd) {
    // A five-character keyword found at its second to fourth characters, pitch 20.
    std::vector<tagCharColor> store = {charAt('a', 0, 0, 9, 19),     charAt('b', 20, 0, 29, 19),
                                       charAt('c', 40, 0, 49, 19),   charAt('d', 60, 0, 69, 19),
                                       charAt('e', 80, 0, 89, 19),   charAt('f', 120, 0, 129, 19),
                                       charAt('g', 100, 40, 109, 59)};
    std::vector<tagCharColor*> chars;
    for (auto& c : store)
        chars.push_back(&c);
    VUMOOCR_LAYOUT_STRUCTURE result{};
    result.chars = chars.data();
    result.charCount = uint32_t(chars.size());
    tagCharColor* slots[5] = {nullptr, chars[1], chars[2], chars[3], nullptr};
    int32_t kpat[5] = {0, 1, 1, 1, 0};
    EXT_EXTRACT_INFO o{};
    o.area = {20, 0, 69, 19};
    o.chars = slots;
    o.num = 5;
    o.k_pat = kpat;
    o.k_pat_len = 5;
    ASSERT_EQ(ewe_SetKeyWordAreaExtend(&result, nullptr, &o), 0);
    EXPECT_EQ(o.e_area.left, 0);
    EXPECT_EQ(o.e_area.right, 89);
    EXPECT_EQ(o.e_area.bottom, 19) << "the character below is not on the occurrence's rows";
    // Found from the first keyword character on: the keyword area is the occurrence's.
    kpat[0] = 1;
    ASSERT_EQ(ewe_SetKeyWordAreaExtend(&result, nullptr, &o), 0);
    EXPECT_EQ(o.e_area.left, 20);
    EXPECT_EQ(o.e_area.right, 69);
}

TEST(Verification, UnconfirmedOccurrencesAreRemovedAndOnlySingleLineHorizontalOnesOffered) {
    EXT_ITEM_DEF item{};
    char keyword[] = "AB";
    item.keyword = keyword;
    item.extracts = static_cast<EXT_EXTRACT_INFO*>(GR_CALLOC(3, sizeof(EXT_EXTRACT_INFO)));
    item.extractCount = 3;
    for (uint32_t i = 0; i < 3; ++i) {
        item.extracts[i].area = {uint16_t(10 * i), 0, uint16_t(10 * i + 5), 5};
        item.extracts[i].k_pat = owned<int32_t>({1, 1});
        item.extracts[i].k_pat_len = 2;
        item.extracts[i].lineage = 1;
    }
    item.extracts[0].tate = 1;
    item.extracts[2].lineage = 2;
    // Vertical occurrences and scores other than 1 are passed over and keep their flags.
    VUMOOCR_LAYOUT_STRUCTURE result{};
    tagCellColor page{};
    result.root = &page;
    VUMOOCR_RECOGNIZE_PARAM p{};
    int32_t flags[3] = {1, 0, 1};
    ASSERT_EQ(ewe_VerifyItemAreaFlag(&p, &result, nullptr, 0, nullptr, 0, &item, flags, 0, nullptr), 0);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[2], 1);
    // The unflagged form offers the middle one, which a result without text image cannot confirm.
    ASSERT_EQ(ewe_VerifyItemArea(&p, &result, nullptr, 0, nullptr, 0, &item), 0);
    EXPECT_EQ(item.extracts[1].area.left, 10);
    // Flags 0, 1, 0 keep the first and the third.
    const int32_t remove[3] = {0, 1, 0};
    ASSERT_EQ(ewe_DeleteItemExtractInfoFlag(&item, remove), 0);
    ASSERT_EQ(item.extractCount, 2u);
    EXPECT_EQ(item.extracts[0].area.left, 0);
    EXPECT_EQ(item.extracts[1].area.left, 20);
    const int32_t all[2] = {1, 1};
    ASSERT_EQ(ewe_DeleteItemExtractInfoFlag(&item, all), 0);
    EXPECT_EQ(item.extractCount, 0u);
    GR_FREE(item.extracts);
}

} // namespace
