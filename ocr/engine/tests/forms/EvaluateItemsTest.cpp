// Self-contained item occurrences: text-image copies of characters, true-mode item extraction and
// the way back to occurrences owning their characters.
#include <gtest/gtest.h>

#include <vector>

#include "../DibTestUtil.h"
#include "ExtractDefinitions.h"
#include "KeywordPage.h"
#include "forms/evaluate/EvaluateWord.h"
#include "forms/extractword/ExtWord.h"
#include "glyphread/Memory.h"
#include "glyphread/TextImage.h"
#include "memctl/AllocFailHook.h"

using formstest::Items;
using formstest::KeywordPage;

namespace {

// The tests cover occurrences that carry their characters with them, from copying a page's
// characters through item and data extraction back to plain occurrences with separately allocated
// characters. The self-contained records travel in a definition's extracts field, so they are cast
// on reading, released with ewe_FreeExExtractInfo, and the field and count are then reset before
// the definition is reused or destroyed. Several tests repeat a call with a different allocation
// failing each time, checking what is left behind on an error.
TEST(SelfContained, TextImageCharacters) {
    KeywordPage page;
    page.add("A", 10, 20, 12, 25);
    page.add("B", 30, 20, 40, 25);
    page.chars[1]->recogArea = {30, 18, 40, 27};
    TEXTIMG_PARA para{};
    // With a factor of 3, low edges are multiplied and high edges cover the whole enlarged last
    // pixel. So left 10 becomes 30, right 12 becomes (12 + 1) * 3 - 1 = 38, and bottom 25 becomes
    // 77.
    para.expand = 3;
    VUMOOCR_IMAGE image{};
    image.area = {0, 0, 110, 1000}; // recognition rectangle of the text image
    page.layout.textImageParam = &para;
    page.layout.textImage = &image;
    tagCharColor** chars = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ewe_SetCharsSubPixel(&page.layout, &chars, &count), 0);
    ASSERT_EQ(count, 2);
    const VUMOOCR_AREA& a = chars[0]->imageArea;
    EXPECT_EQ(std::vector<int>({a.left, a.top, a.right, a.bottom}), std::vector<int>({30, 60, 38, 77}));
    EXPECT_EQ(chars[1]->imageArea.right, 110); // 122 cut at the recognition rectangle
    EXPECT_EQ(chars[1]->recogArea.top, 54);
    EXPECT_EQ(chars[1]->recogArea.right, 110);
    EXPECT_NE(chars[0], page.chars[0]);
    ewe_FreeChars(chars, count);

    // The true-mode variant copies without scaling: the right edge stays 12 even though the factor
    // of 3 is still set.
    ASSERT_EQ(ewe_SetCharsSubPixel_TrueMode(&page.layout, &chars, &count), 0);
    EXPECT_EQ(chars[0]->imageArea.right, 12);
    ewe_FreeChars(chars, count);

    // At this point chars still holds the address freed above, so finding null and 0 proves that a
    // failing call resets both outputs itself.
    for (int64_t n = 1; n <= 3; ++n) {
        glyphread::memctl::failNthAllocation(n);
        const int32_t r = ewe_SetCharsSubPixel(&page.layout, &chars, &count);
        // Passing 0 switches the failure off before anything else in the test allocates.
        glyphread::memctl::failNthAllocation(0);
        EXPECT_EQ(r, 0x10001);
        EXPECT_EQ(chars, nullptr);
        EXPECT_EQ(count, 0);
    }
}

TEST(SelfContained, TrueModeItemsAreCopiedAndNeverVerified) {
    KeywordPage page;
    tagDomainColor line{};
    page.line("TAX", 100, 100);
    page.row({0, 1, 2});
    // Only the first character belongs to a line. Its copy keeps a source pointer to the page,
    // while copies of the others are marked unlinked and have a null source.
    page.chars[0]->owner = &line; // the others came from re-recognition
    Items items({"TAX"});
    items[0].kind = 4; // would be verified outside true mode
    EXT_ITEM_DEF* defs[1] = {&items[0]};
    ASSERT_EQ(sub_extract_items_for_truemode(400, &page.layout, page.chars.data(), 3, defs, 1, 1), 0);
    ASSERT_EQ(items[0].extractCount, 1u);
    // The field is declared for EXT_EXTRACT_INFO but holds the self-contained record type here,
    // hence the cast. The two types need different release functions.
    auto* self = reinterpret_cast<EXT_EX_EXTRACT_INFO*>(items[0].extracts);
    ASSERT_EQ(self[0].num, 3u);
    EXPECT_EQ(self[0].chars[0].ch.code, 'T');
    EXPECT_EQ(self[0].chars[0].unlinked, 0);
    EXPECT_EQ(self[0].chars[0].source, page.chars[0]);
    EXPECT_EQ(self[0].chars[1].unlinked, 1);
    EXPECT_EQ(self[0].chars[1].source, nullptr);
    EXPECT_EQ(self[0].chars[2].empty, 0);
    EXPECT_EQ(self[0].k_pat[2], 1);

    // Back to occurrences that own copies; the input is consumed.
    EXT_EXTRACT_INFO* back = nullptr;
    uint32_t backCount = 0;
    self[0].chars[2].ch.code = 0; // a slot without a code becomes null and keeps its candidate
    self[0].chars[2].cand = 2;
    // Moves the failing allocation one step further each round until the conversion gets through.
    // Every failed round must leave the input with its one occurrence, because the next round
    // converts the same input again.
    for (int64_t n = 1;; ++n) {
        glyphread::memctl::failNthAllocation(n);
        const int32_t r = ewe_ExExtractInfo_to_ExtractInfo(&self, &items[0].extractCount, &back, &backCount);
        glyphread::memctl::failNthAllocation(0);
        if (r == 0) break;
        ASSERT_EQ(r, 0x10001);
        EXPECT_EQ(backCount, 0u);
        ASSERT_EQ(items[0].extractCount, 1u);
    }
    // The conversion took the records and cleared the local pointer self, but the definition still
    // holds the old address. It has to be cleared before Items is destroyed.
    items[0].extracts = nullptr;
    EXPECT_EQ(self, nullptr);
    EXPECT_EQ(items[0].extractCount, 0u);
    ASSERT_EQ(backCount, 1u);
    EXPECT_NE(back[0].chars[0], page.chars[0]);
    EXPECT_EQ(back[0].chars[0]->code, 'T');
    EXPECT_EQ(back[0].chars[2], nullptr);
    EXPECT_EQ(back[0].cand[2], 2);
    // The slot characters are separate allocations, so they go first, and the occurrence array
    // follows. The null of slot 2 passes through GR_FREE as well.
    for (uint32_t s = 0; s < back[0].num; ++s)
        GR_FREE(back[0].chars[s]);
    formstest::releaseOccurrences(back, backCount);
}

TEST(SelfContained, AFailureLeavesNoDefinitionWithOccurrences) {
    KeywordPage page;
    page.line("合計", 100, 100);
    page.line("TAX", 100, 300);
    for (int64_t n = 1;; ++n) {
        // Fresh definitions each round keep the results of one attempt from leaking into the next.
        Items items(std::vector<std::string>{"合計", "TAX"});
        EXT_ITEM_DEF* defs[2] = {&items[0], &items[1]};
        glyphread::memctl::failNthAllocation(n);
        const int32_t r = sub_extract_items_for_truemode(400, &page.layout, page.chars.data(),
                                                         uint32_t(page.chars.size()), defs, 2, 0);
        glyphread::memctl::failNthAllocation(0);
        // A result of 0 is not enough to stop, since a failed allocation can be absorbed and leave
        // an item unfound. The loop ends when both items have their occurrence.
        if (r == 0 && items[0].extractCount == 1 && items[1].extractCount == 1) {
            for (auto& d : items.defs) {
                ewe_FreeExExtractInfo(reinterpret_cast<EXT_EX_EXTRACT_INFO*>(d.extracts), d.extractCount);
                d.extracts = nullptr;
                d.extractCount = 0;
            }
            break;
        }
        // Bounds the search, so a run that stops finding both items fails the test instead of
        // looping forever.
        ASSERT_LT(n, 1000);
        // Success with fewer occurrences: whatever was found is released, and the next allocation
        // is tried.
        if (r == 0) {
            for (auto& d : items.defs) {
                ewe_FreeExExtractInfo(reinterpret_cast<EXT_EX_EXTRACT_INFO*>(d.extracts), d.extractCount);
                d.extracts = nullptr;
                d.extractCount = 0;
            }
            continue;
        }
        ASSERT_EQ(r, 0x10001);
        // Neither definition may keep anything after an error, including one that was completed
        // before the failure struck the other.
        EXPECT_EQ(items[0].extractCount, 0u) << n;
        EXPECT_EQ(items[0].extracts, nullptr) << n;
        EXPECT_EQ(items[1].extractCount, 0u) << n;
    }
}

} // namespace

namespace {

TEST(SelfContained, NormalModeLeavesTheResultsCharactersAsTheyWere) {
    KeywordPage page;
    tagDomainColor line{};
    page.line("TAX", 100, 100);
    page.row({0, 1, 2});
    for (tagCharColor* c : page.chars)
        c->owner = &line;
    // A blank text image to read the page again from.
    std::vector<uint8_t> bits(size_t(64) * 400, 0);
    VUMOOCR_IMAGE image{};
    image.resolution = 400;
    // 64 bytes per row hold 512 one-bit pixels, matching the inclusive columns 0 to 511; 400 rows
    // make up the 64 * 400 byte buffer.
    image.rowBytes = 64;
    image.rows = 400;
    image.bits = bits.data();
    image.area = {0, 0, 511, 399};
    TEXTIMG_PARA para{};
    para.expand = 1;
    page.layout.textImage = &image;
    page.layout.textImageParam = &para;
    BITMAPINFO* dib = glyphtest::makeDib(512, 400, 1);
    VUMOOCR_BITMAP record{};
    record.size = 48;
    record.bitmapInfo = dib;
    record.resolution = 400;
    record.area = {0, 0, 510, 398};
    VUMOOCR_BITMAP* handle = &record;
    VUMOOCR_RECOGNIZE_PARAM p{};
    p.size = 48;
    p.dictionaryType = 0x10001;
    p.flag = 1;
    // Remembers the layout's own array and count. The call must have both back in place after
    // every attempt, successful or not.
    tagCharColor** const chars = page.layout.chars;
    const uint32_t count = page.layout.charCount;
    for (int64_t n = 1;; ++n) {
        Items items({"TAX"});
        EXT_ITEM_DEF* defs[1] = {&items[0]};
        glyphread::memctl::failNthAllocation(n);
        const int32_t r = extract_items_all(&handle, &p, &page.layout, nullptr, defs, 1, 0);
        glyphread::memctl::failNthAllocation(0);
        EXPECT_EQ(page.layout.chars, chars) << n;
        EXPECT_EQ(page.layout.charCount, count) << n;
        if (r != 0) EXPECT_EQ(items[0].extractCount, 0u) << n;
        auto* self = reinterpret_cast<EXT_EX_EXTRACT_INFO*>(items[0].extracts);
        const bool found = r == 0 && items[0].extractCount == 1;
        if (found) {
            EXPECT_EQ(self[0].chars[0].ch.code, 'T');
            // The source must be the page's own character, even though the record holds a copy.
            EXPECT_EQ(self[0].chars[0].source, page.chars[0]);
        }
        // A failure some step absorbs may leave fewer occurrences; try the next allocation.
        ewe_FreeExExtractInfo(self, items[0].extractCount);
        items[0].extracts = nullptr;
        items[0].extractCount = 0;
        if (!found) {
            ASSERT_LT(n, 2000);
            continue;
        }
        break;
    }
    // The image and its parameters are locals declared after page and are destroyed before it, so
    // the layout is detached from them first.
    page.layout.textImage = nullptr;
    page.layout.textImageParam = nullptr;
    GR_FREE(dib);
}

} // namespace

namespace {

TEST(SelfContained, DataOfEverySearchAreaInAreaOrder) {
    KeywordPage page;
    tagDomainColor line{};
    // line returns the indices of the characters it added. Giving each an owner marks it as
    // belonging to a result line, as the check on source below needs.
    for (int i : page.line("2026年4月1日", 100, 100))
        page.chars[size_t(i)]->owner = &line;
    for (int i : page.line("2027年5月2日", 100, 300))
        page.chars[size_t(i)]->owner = &line;
    formstest::Definition date({"*年", "*月", "*日"});
    EXT_DATA_DEF* defs[1] = {&date.d};
    VUMOOCR_BITMAP record{};
    record.resolution = 400;
    VUMOOCR_BITMAP* handle = &record;
    VUMOOCR_RECOGNIZE_PARAM p{};
    // The lower area comes first on purpose. The occurrences must follow the order of the areas,
    // so the one at 300 precedes the one at 100.
    const VUMOOCR_AREA areas[2] = {{0, 250, 2000, 400}, {0, 0, 2000, 200}};
    // An exclusion over the first characters of the lower line, clipped to each area.
    const VUMOOCR_AREA excluded[1] = {{0, 290, 150, 360}};
    // Both modes must give the same two occurrences. The definition is emptied after each pass so
    // that the next one starts from nothing.
    for (int32_t trueMode : {1, 0}) {
        ASSERT_EQ(extract_data_for_item(&handle, &p, &page.layout, nullptr, nullptr, areas, 2, nullptr, 0,
                                        defs, 1, trueMode),
                  0);
        ASSERT_EQ(date.d.extractCount, 2u) << trueMode;
        auto* self = reinterpret_cast<EXT_EX_EXTRACT_INFO*>(date.d.extracts);
        EXPECT_EQ(self[0].area.top, 300);
        EXPECT_EQ(self[1].area.top, 100);
        EXPECT_EQ(self[1].chars[0].source, page.chars[0]);
        ewe_FreeExExtractInfo(self, date.d.extractCount);
        date.d.extracts = nullptr;
        date.d.extractCount = 0;
    }
    ASSERT_EQ(
        extract_data_for_item(&handle, &p, &page.layout, nullptr, nullptr, areas, 2, excluded, 1, defs, 1, 1),
        0);
    ASSERT_EQ(date.d.extractCount, 2u);
    // The exclusion ends at column 150 and the first occurrence now starts at 200 instead of 100:
    // the date is still matched from the remaining characters. The upper line lies outside rows
    // 290 to 360 and keeps its start at 100.
    EXPECT_EQ(reinterpret_cast<EXT_EX_EXTRACT_INFO*>(date.d.extracts)[0].area.left, 200)
        << "the characters touching the exclusion are left out";
    EXPECT_EQ(reinterpret_cast<EXT_EX_EXTRACT_INFO*>(date.d.extracts)[1].area.left, 100);
    ewe_FreeExExtractInfo(reinterpret_cast<EXT_EX_EXTRACT_INFO*>(date.d.extracts), date.d.extractCount);
    date.d.extracts = nullptr;
    date.d.extractCount = 0;
}

} // namespace

namespace {

TEST(SelfContained, EvaluationItemsOwnCopiesOfTheirCharacters) {
    KeywordPage page;
    tagDomainColor line{};
    page.line("TAX", 100, 100);
    page.row({0, 1, 2});
    for (tagCharColor* c : page.chars)
        c->owner = &line;
    std::vector<uint8_t> bits(size_t(64) * 400, 0);
    VUMOOCR_IMAGE image{};
    image.resolution = 400;
    image.rowBytes = 64;
    image.rows = 400;
    image.bits = bits.data();
    image.area = {0, 0, 511, 399};
    TEXTIMG_PARA para{};
    para.expand = 1;
    page.layout.textImage = &image;
    page.layout.textImageParam = &para;
    BITMAPINFO* dib = glyphtest::makeDib(512, 400, 1);
    VUMOOCR_BITMAP record{};
    record.size = 48;
    record.bitmapInfo = dib;
    record.resolution = 400;
    record.area = {0, 0, 510, 398};
    VUMOOCR_BITMAP* handle = &record;
    VUMOOCR_RECOGNIZE_PARAM p{};
    p.size = 48;
    p.dictionaryType = 0x10001;
    p.flag = 1;
    Items items({"TAX"});
    items[0].kind = 4;
    // One group with a single item definition and no data definitions; the null pointer goes with
    // the count of 0.
    EXT_KEYWORD group{&items[0], 1, nullptr, 0, {}};
    ASSERT_EQ(ewe_extract_item3(&handle, &p, &page.layout, &group, 1), 0);
    EXPECT_EQ(items[0].kind, 4) << "the definition itself is not changed";
    ASSERT_EQ(items[0].extractCount, 1u);
    // This entry returns plain occurrences, so no cast is needed, unlike with the extraction calls
    // above. The slots point to characters allocated for the occurrence.
    const EXT_EXTRACT_INFO& x = items[0].extracts[0];
    ASSERT_EQ(x.num, 3u);
    ASSERT_NE(x.chars[0], nullptr);
    EXPECT_NE(x.chars[0], page.chars[0]) << "a copy";
    EXPECT_EQ(x.chars[0]->code, 'T');
    // The page must end up with its own three characters, whatever was read from the text image in
    // between.
    EXPECT_EQ(page.layout.charCount, 3u);
    // The copies belong to the caller and are released one by one here, while the occurrence
    // record itself stays with the definition.
    for (uint32_t s = 0; s < x.num; ++s)
        GR_FREE(x.chars[s]);
    // No item definitions: still a clean run.
    EXPECT_EQ(ewe_extract_item3(&handle, &p, &page.layout, nullptr, 0), 0);
    page.layout.textImage = nullptr;
    page.layout.textImageParam = nullptr;
    GR_FREE(dib);
}

} // namespace
