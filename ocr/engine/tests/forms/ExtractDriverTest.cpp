// The word-extraction driver: area selection, items in both reading directions, the spacing
// margin of kind-4 items, data on first-recognition characters, removal of unused re-recognised
// characters, memory failures, and every printed label of generated forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "ExtractDefinitions.h"
#include "KeywordPage.h"
#include "formgen/FormGen.h"
#include "forms/extractword/ExtWord.h"
#include "memctl/AllocFailHook.h"

using formstest::Definition;
using formstest::Items;
using formstest::KeywordPage;
using formstest::sjis;

namespace {

// Large enough to hold the characters of every page built here, so the area does not limit those
// tests.
const VUMOOCR_AREA kPage{0, 0, 4000, 4000};

std::vector<VUMOOCR_AREA> areas(const EXT_ITEM_DEF& item) {
    std::vector<VUMOOCR_AREA> out;
    for (uint32_t e = 0; e < item.extractCount; ++e)
        out.push_back(item.extracts[e].area);
    return out;
}

bool same(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Box edges are inclusive, for the area and for the exclusion alike. The cases sit on an edge or
// one pixel beside it, where a wrong comparison would show.
TEST(ExtractDriver, AreaSelectionKeepsInsideNonBlankUntouchedCharacters) {
    KeywordPage page;
    const VUMOOCR_AREA area{100, 50, 600, 500}, exclusion{240, 100, 260, 300};
    struct Case {
        const char* code;
        VUMOOCR_AREA box;
        bool taken;
    } cases[] = {
        {"A", {100, 100, 140, 140}, true},  // on the area's left edge
        {"B", {90, 100, 130, 140}, false},  // sticks out of the area
        {" ", {150, 100, 190, 140}, false}, // blank
        {"C", {200, 100, 240, 140}, false}, // shares its right edge with the exclusion's left
        {"D", {199, 200, 239, 240}, true},  // one pixel clear of it
        {"E", {250, 150, 270, 170}, false}, // overlaps it
        {"F", {230, 301, 270, 340}, true},  // one pixel below it
        {"G", {500, 460, 600, 500}, true},  // in the area's corner
    };
    // Holds the page's own pointers in page order, so the comparison checks identity and order as
    // well as the selection.
    std::vector<tagCharColor*> expected;
    for (const Case& c : cases) {
        const int i = page.add(c.code, c.box.left, c.box.top, c.box.right, c.box.bottom);
        if (c.taken) expected.push_back(page.chars[size_t(i)]);
    }
    tagCharColor** list = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(ext_ExtractAreaCharacter(area, &exclusion, 1, &page.layout, &list, &count), 0);
    EXPECT_EQ(std::vector<tagCharColor*>(list, list + count), expected);
    GR_FREE(list);

    // count still holds 4 from the call above, so an empty page passes only if the call itself
    // resets both outputs.
    VUMOOCR_LAYOUT_STRUCTURE empty{};
    ASSERT_EQ(ext_ExtractAreaCharacter(area, nullptr, 0, &empty, &list, &count), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0u);
}

// The keyword is on the page but outside the requested area. That is a success without
// occurrences, and the layout keeps its three characters.
TEST(ExtractDriver, EmptyAreaGivesNoOccurrences) {
    KeywordPage page;
    page.line("請求書", 100, 100);
    Items items({"請求書"});
    // The group takes the items and their number, then the data definitions and their number. Here
    // there are no data definitions.
    EXT_KEYWORD group{&items[0], 1, nullptr, 0, {}};
    EXPECT_EQ(extract_word(400, VUMOOCR_AREA{1000, 1000, 2000, 2000}, nullptr, 0, &page.layout, &group, 1,
                           page.layout.charCount),
              0);
    EXPECT_EQ(items[0].extractCount, 0u);
    EXPECT_EQ(page.layout.charCount, 3u);
}

// Each flag gets fresh items, because extraction appends to the occurrences an item already has.
TEST(ExtractDriver, VerticalLabelsOnlyWithTheDirectionFlagAndAfterHorizontalOnes) {
    KeywordPage page;
    page.line("請求書", 100, 100);
    // The same word written downwards.
    page.add("請", 1000, 100, 1040, 140);
    page.add("求", 1000, 150, 1040, 190);
    page.add("書", 1000, 200, 1040, 240);
    for (int32_t flag : {0, 1}) {
        Items items({"請求書"});
        items[0].tate_flag = flag;
        EXT_KEYWORD group{&items[0], 1, nullptr, 0, {}};
        ASSERT_EQ(extract_word(400, kPage, nullptr, 0, &page.layout, &group, 1, page.layout.charCount), 0);
        ASSERT_EQ(items[0].extractCount, flag ? 2u : 1u) << flag;
        // The horizontal occurrence comes first under both flags, so switching on the vertical
        // direction does not shift it.
        const EXT_EXTRACT_INFO& h = items[0].extracts[0];
        EXPECT_EQ(h.tate, 0u);
        EXPECT_TRUE(same(h.area, VUMOOCR_AREA{100, 100, 240, 140}));
        EXPECT_FLOAT_EQ(h.rate, 1.0f);
        EXPECT_FLOAT_EQ(h.density, 1.0f);
        ASSERT_EQ(h.num, 3u);
        // Occurrences of items refer to the page's characters themselves and not to copies.
        EXPECT_EQ(h.chars[0], page.chars[0]);
        EXPECT_EQ(h.chars[2], page.chars[2]);
        EXPECT_EQ(std::vector<int32_t>(h.k_pat, h.k_pat + 3), (std::vector<int32_t>{1, 1, 1}));
        if (flag) {
            EXPECT_EQ(items[0].extracts[1].tate, 1u);
            EXPECT_TRUE(same(items[0].extracts[1].area, VUMOOCR_AREA{1000, 100, 1040, 240}));
            // The vertical word was added after the three horizontal characters, so its middle
            // character has index 4.
            EXPECT_EQ(items[0].extracts[1].chars[1], page.chars[4]);
        }
    }
}

// The wider margin is a global that is changed for the duration of an item, so each run also
// checks that the old value is back.
TEST(ExtractDriver, KindFourItemsAllowWiderSpacingAndTheMarginComesBack) {
    // Pitches 50 and 130: a ratio of 2.6, above the usual margin of 2.1 and below 3.0.
    KeywordPage page;
    // The centres lie at x = 120, 170 and 300, which gives the pitches 50 and 130.
    page.add("T", 100, 100, 140, 140);
    page.add("A", 150, 100, 190, 140);
    page.add("X", 280, 100, 320, 140);
    page.row({0, 1, 2});
    const double before = g_word_character_interval_margin;
    for (int32_t kind : {0, 4}) {
        Items items({"TAX"});
        items[0].kind = kind;
        EXT_KEYWORD group{&items[0], 1, nullptr, 0, {}};
        ASSERT_EQ(extract_word(400, kPage, nullptr, 0, &page.layout, &group, 1, 3), 0);
        EXPECT_EQ(items[0].extractCount, kind == 4 ? 1u : 0u) << kind;
        EXPECT_EQ(g_word_character_interval_margin, before);
    }
    // Also when the item fails.
    Items items({"TAX"});
    items[0].kind = 4;
    EXT_KEYWORD group{&items[0], 1, nullptr, 0, {}};
    // The failure comes at the second allocation, inside the extraction, whose error path has to
    // restore the margin too.
    glyphread::memctl::failNthAllocation(2);
    const int32_t r = extract_word(400, kPage, nullptr, 0, &page.layout, &group, 1, 3);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(r, 0x10001);
    EXPECT_EQ(g_word_character_interval_margin, before);
}

// Both lines hold a complete date, so a second occurrence would show that added characters had
// been searched.
TEST(ExtractDriver, DataRunsOnFirstRecognitionCharactersOnly) {
    KeywordPage page;
    tagDomainColor line{};
    for (int i : page.line("2026年4月1日", 100, 100))
        page.chars[size_t(i)]->owner = &line;
    // Nine, the length of the first date. As the last argument of the driver it says where the
    // added characters begin.
    const uint32_t firstAdded = page.layout.charCount;
    page.line("2027年5月2日", 100, 300); // added by re-recognition: no line
    Definition date({"*年", "*月", "*日"});
    EXT_KEYWORD group{nullptr, 0, &date.d, 1, {}};
    ASSERT_EQ(extract_word(400, kPage, nullptr, 0, &page.layout, &group, 1, firstAdded), 0);
    ASSERT_EQ(date.d.extractCount, 1u);
    EXPECT_EQ(date.d.extracts[0].area.top, 100);
    // Both dates of nine characters are still in the layout: the added ones were hidden from the
    // data search, not removed.
    EXPECT_EQ(page.layout.charCount, 18u);
    EXPECT_EQ(page.layout.chars, page.chars.data());
}

// Runs an extraction and then the cut, which goes by the occurrences. The extraction therefore has
// to come first.
TEST(ExtractDriver, CuttingKeepsOnlyAddedCharactersThatItemsUse) {
    KeywordPage page;
    page.line("合計", 100, 100);
    // Added characters from the allocator the cut releases them to: "金額" twice and noise.
    std::vector<tagCharColor*> added;
    int x = 100;
    for (const char* c : {"金", "x", "額", "金", "額"}) {
        auto* ch = static_cast<tagCharColor*>(GR_CALLOC(1, sizeof(tagCharColor)));
        *ch = formstest::charAt(formstest::code(c), uint16_t(x), 300, uint16_t(x + 40), 340);
        x += 50;
        added.push_back(ch);
    }
    // Moves the last two characters to a line of their own. The upper line then reads 金, x, 額 and
    // the lower one 金額 without a break.
    added[3]->imageArea = {100, 600, 140, 640};
    added[4]->imageArea = {150, 600, 190, 640};
    std::vector<tagCharColor*> chars(page.chars);
    chars.insert(chars.end(), added.begin(), added.end());
    page.layout.chars = chars.data();
    page.layout.charCount = uint32_t(chars.size());
    Items items({"金額"});
    EXT_KEYWORD group{&items[0], 1, nullptr, 0, {}};
    // Only the lower "金額" is one word: the upper one has "x" between.
    ASSERT_EQ(extract_word(400, kPage, nullptr, 0, &page.layout, &group, 1, 2), 0);
    ASSERT_EQ(items[0].extractCount, 1u);
    // The cut compacts the array in place and returns the same layout. The two original characters
    // stay although no item uses them, since only those from index 2 on are candidates for
    // removal.
    ASSERT_EQ(ext_cut_chars(&page.layout, &group, 1, 2), &page.layout);
    EXPECT_EQ(std::vector<tagCharColor*>(chars.begin(), chars.begin() + page.layout.charCount),
              (std::vector<tagCharColor*>{page.chars[0], page.chars[1], added[3], added[4]}));
    // The cut has already released the three added characters it dropped, so only the two it kept
    // are freed here.
    GR_FREE(added[3]);
    GR_FREE(added[4]);
    // The layout still refers to the local array, which is destroyed before page is.
    page.sync();
}

// Moves an injected failure through the item search in both directions and the data search. After
// each run the layout must have its own characters back, whatever the result.
TEST(ExtractDriver, MemoryFailuresLeaveTheResultsCharacters) {
    KeywordPage page;
    tagDomainColor line{};
    for (int i : page.line("請求書", 100, 100))
        page.chars[size_t(i)]->owner = &line;
    for (int i : page.line("2026年4月1日", 100, 300))
        page.chars[size_t(i)]->owner = &line;
    // A clique search that runs out of memory ends the estimation with no answers and success, so
    // a run may succeed with fewer occurrences before the injected failure falls past the last
    // allocation.
    for (int64_t n = 1; n < 1000; ++n) {
        // New definitions on each pass, so that a count of 1 below comes from this run alone.
        Items items({"請求書"});
        items[0].tate_flag = 1;
        Definition date({"*年", "*月", "*日"});
        EXT_KEYWORD group{&items[0], 1, &date.d, 1, {}};
        glyphread::memctl::failNthAllocation(n);
        const int32_t r =
            extract_word(400, kPage, nullptr, 0, &page.layout, &group, 1, page.layout.charCount);
        glyphread::memctl::failNthAllocation(0);
        EXPECT_EQ(page.layout.chars, page.chars.data()) << n;
        EXPECT_EQ(page.layout.charCount, page.chars.size()) << n;
        // Success alone does not end the loop, because a run can return 0 with answers missing.
        // Only a run that finds both the label and the date is complete.
        if (r == 0 && items[0].extractCount == 1 && date.d.extractCount == 1) break;
        ASSERT_TRUE(r == 0 || r == 0x10001) << n;
        // Reaching the last pass without a complete run counts as a failure and does not end the
        // loop quietly.
        ASSERT_LT(n, 999);
    }
}

// Keywords of ASCII characters alone get kind 4, and so does the empty one, which has nothing to
// speak against it. One Japanese character is enough for 0. Half-width kana also give 0 although
// they are single bytes in Shift-JIS, so byte length does not decide.
TEST(ExtractDriver, KindFromTheKeywordsLanguage) {
    Items items({"請求書", "TOTAL", "", "No.番号", "ｶﾅ"});
    ASSERT_EQ(ext_SetItemModeLanguage(items.defs.data(), int32_t(items.defs.size())), 0);
    std::vector<int32_t> kinds;
    for (auto& d : items.defs)
        kinds.push_back(d.kind);
    EXPECT_EQ(kinds, (std::vector<int32_t>{0, 4, 4, 0, 0}));
}

TEST(GeneratedForms, DriverFindsEveryPrintedLabel) {
    const auto description = qv::formgen::parseDescription(
        "header-right 3\nheader-below 4\nplane 3 2\ninline\ndotted\nnested\nnoise 20 10\n");
    int truthLabels = 0, found = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        auto form = qv::formgen::generate(seed, description);
        VUMOOCR_LAYOUT_STRUCTURE& layout = form->layout();
        std::vector<const qv::formgen::TruthEntry*> labels;
        // The distinct label texts without blanks. A text printed several times on a form becomes
        // a single item whose occurrences have to cover all its places.
        std::vector<std::vector<uint16_t>> words;
        for (const auto& t : form->truth()) {
            if (!t.item) continue;
            labels.push_back(&t);
            std::vector<uint16_t> w;
            for (uint16_t c : t.codes)
                if (c != ' ') w.push_back(c);
            if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
        }
        Items items(words);
        // The kind has to be set before the extraction, because it decides how wide the spacing in
        // a keyword may be.
        ext_SetItemModeLanguage(items.defs.data(), int32_t(items.defs.size()));
        EXT_KEYWORD group{items.defs.data(), int32_t(items.defs.size()), nullptr, 0, {}};
        const uint32_t count = layout.charCount;
        ASSERT_EQ(extract_word(400, kPage, nullptr, 0, &layout, &group, 1, count), 0);
        ASSERT_EQ(layout.charCount, count);
        truthLabels += int(labels.size());
        for (const auto* t : labels) {
            std::vector<uint16_t> w;
            for (uint16_t c : t->codes)
                if (c != ' ') w.push_back(c);
            // The search cannot miss: words was filled from the same labels with the same removal
            // of blanks.
            const size_t k = size_t(std::find(words.begin(), words.end(), w) - words.begin());
            bool hit = false;
            // A label counts as found when an occurrence of its text overlaps its true area by at
            // least 0.8. Occurrences elsewhere are not counted against the result.
            for (const VUMOOCR_AREA& a : areas(items[k]))
                hit = hit || formstest::iou(a, t->area) >= 0.8;
            found += hit;
        }
    }
    std::printf("driver labels %d found %d\n", truthLabels, found);
    EXPECT_EQ(found, truthLabels);
}

} // namespace

namespace {

// The plain pipeline sets the expectation: verification must keep the same occurrences in the same
// order, horizontal and vertical.
TEST(ExtractDriver, VerifyingPipelineKeepsCleanOccurrencesLikeThePlainOne) {
    KeywordPage page;
    page.line("請求書", 100, 100);
    page.line("請求", 100, 400); // a partial label the checks drop
    page.add("請", 1000, 100, 1040, 140);
    page.add("求", 1000, 150, 1040, 190);
    page.add("書", 1000, 200, 1040, 240);
    // Two separate sets, so that neither run sees the occurrences of the other.
    Items plain({"請求書"}), verified({"請求書"});
    plain[0].tate_flag = verified[0].tate_flag = 1;
    ASSERT_EQ(
        sub_extract_item(400, page.chars.data(), uint32_t(page.chars.size()), &page.layout, &plain[0], 0), 0);
    VUMOOCR_RECOGNIZE_PARAM p{};
    ASSERT_EQ(sub_extract_verify_item(400, page.chars.data(), uint32_t(page.chars.size()), &page.layout, &p,
                                      nullptr, 0, nullptr, 0, &verified[0], 0),
              0);
    ASSERT_EQ(verified[0].extractCount, plain[0].extractCount);
    for (uint32_t e = 0; e < plain[0].extractCount; ++e) {
        EXPECT_TRUE(same(verified[0].extracts[e].area, plain[0].extracts[e].area)) << e;
        EXPECT_EQ(verified[0].extracts[e].tate, plain[0].extracts[e].tate) << e;
    }
    EXPECT_EQ(page.layout.charCount, page.chars.size()) << "the result's characters are back";
}

} // namespace
