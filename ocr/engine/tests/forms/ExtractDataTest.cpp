// Data extraction: label pruning and ranges, wildcard filling and the gap check, chains of a part,
// and occurrences of dates, amounts and whole cells.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ExtractDefinitions.h"
#include "KeywordPage.h"
#include "formgen/FormGen.h"
#include "forms/extractword/ExtData.h"
#include "memctl/AllocFailHook.h"

using formstest::Definition;
using formstest::KeywordPage;
using formstest::sjis;
using formstest::Word;

namespace {

// Boxes are always 40 px high, so the vertical centre lies at top + 20 and the tests shift lines
// by changing top alone.
EXT_LABEL labelAt(int16_t kind, int left, int top, int width = 40) {
    EXT_LABEL l{};
    l.kind = kind;
    l.rect = {uint16_t(left), uint16_t(top), uint16_t(left + width), uint16_t(top + 40)};
    return l;
}

// Replaces the label lists of a word's positions. lists needs an entry for each position, because
// it is indexed by position without a check. A failed assertion in here ends only this helper, and
// the calling test goes on.
void giveLabels(Word& w, const std::vector<std::vector<uint16_t>>& lists) {
    for (int32_t p = 0; p < w.w.pos_no; ++p) {
        const auto& l = lists[size_t(p)];
        w.w.pos[p].label_no = uint16_t(l.size());
        // The extra element keeps the requested size above zero for an empty list.
        w.w.pos[p].label = static_cast<uint16_t*>(GR_CALLOC(l.size() + 1, sizeof(uint16_t)));
        std::copy(l.begin(), l.end(), w.w.pos[p].label);
    }
    // The matches are derived from the label lists, so they have to be rebuilt before a pruning
    // step reads them.
    ASSERT_EQ(kw_RebuildMatches(&w.w), 0);
}

// Checks both limits of neighbour support, along the line and across it, one step on either side
// of each.
TEST(LabelSteps, PruningByNeighbours) {
    // At 400 dpi neighbouring positions support each other up to 250 px apart on one line.
    for (const auto& [gap, kept] : std::vector<std::pair<int, bool>>{{250, true}, {251, false}}) {
        // gap is the blank between the right edge of the first box (x = 40) and the left edge of
        // the others. Top plus bottom is 240 for label 0, 278 for the label at 119 and 280 for the
        // one at 120. The differences are 38, which is kept, and 40, which is not.
        std::vector<EXT_LABEL> labels{labelAt(0, 0, 100), labelAt(0, 40 + gap, 100),
                                      labelAt(0, 40 + gap, 119), labelAt(0, 40 + gap, 120)};
        Word w("AB");
        // Label 0 is the only choice for the first position, so it stands or falls with its
        // support from the second.
        giveLabels(w, {{0}, {1, 2, 3}});
        ASSERT_EQ(ext_ReduceLabelExtractWord(labels.data(), 4, 400, &w.w, 1), 0);
        // Centres 20 px apart (sums 40) are too far across the line.
        EXPECT_EQ(w.matches(1), kept ? (std::vector<int>{1, 2}) : (std::vector<int>{})) << gap;
        // At 250 px labels 0, 1 and 2 remain. At 251 px support fails both ways, so label 0 goes
        // as well and the total is 0 rather than 1.
        EXPECT_EQ(w.w.label_total, kept ? 3 : 0) << gap;
    }
}

// Each position receives the label range of the part it belongs to, with the ranges of the parts
// laid one after the other.
TEST(LabelSteps, RangesOfParts) {
    int32_t *starts = nullptr, *ends = nullptr;
    // The first part has 2 positions and 4 labels, the second 3 positions and 1 label. Numbering
    // starts at 5 here, so the first range is 5 to 5 + 4 - 1 = 8 and the second is 9 to 9. Ends
    // are inclusive.
    const int32_t positions[2] = {2, 3}, labels[2] = {4, 1};
    ASSERT_EQ(ext_ExtractWordStartEnd(&starts, &ends, 5, positions, labels, 2), 0);
    EXPECT_EQ(std::vector<int>(starts, starts + 5), (std::vector<int>{5, 5, 9, 9, 9}));
    EXPECT_EQ(std::vector<int>(ends, ends + 5), (std::vector<int>{8, 8, 9, 9, 9}));
    GR_FREE(starts);
    GR_FREE(ends);
    // The second allocation fails after the first has succeeded, so the call has something to
    // undo. It must report 0x10001 and leave starts null, not pointing at a released array.
    glyphread::memctl::failNthAllocation(2);
    EXPECT_EQ(ext_ExtractWordStartEnd(&starts, &ends, 5, positions, labels, 2), 0x10001);
    // Zero switches the injected failure off, so later allocations are not affected.
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(starts, nullptr);
}

// The same answer is checked under a wide and a narrow margin. A rejected answer is not taken out
// of the list: its score becomes -1.
TEST(LabelSteps, GapCheck) {
    // Chosen labels 120 px apart with one open position between them.
    std::vector<EXT_LABEL> labels{labelAt(1, 0, 100), labelAt(1, 160, 100)};
    // The blank runs from x = 40 to x = 160. The answer passes with margin 100 although 120 is
    // larger than that, and fails with margin 30.
    for (const auto& [margin, score] : std::vector<std::pair<int, int>>{{100, 2}, {30, -1}}) {
        Word w("***");
        ASSERT_EQ(kw_AllocAnswers(&w.w, 1), 0);
        // Only the outer positions get a label. Position 1 keeps what the allocation of the
        // answers gave it, which makes it the open one.
        w.w.pos[0].chosen_label[0] = 0;
        w.w.pos[2].chosen_label[0] = 1;
        w.w.cand_score[0] = 2;
        ASSERT_EQ(ext_DeleteDistantChar(400, &w.w, 1, labels.data(), 2, margin), 0);
        EXPECT_EQ(w.w.cand_score[0], score) << margin;
    }
}

// A word made of wildcards alone has no literal to start from, so its answers grow from the labels
// in the range of the first position.
TEST(LabelSteps, PureNumberWords) {
    // Two number labels in the first range: two answers; only one is followed on its line.
    std::vector<EXT_LABEL> labels{labelAt(1, 0, 100), labelAt(1, 0, 300), labelAt(1, 100, 100),
                                  labelAt(1, 200, 100)};
    Word w("***");
    // Ranges are inclusive: position 0 may take labels 0 and 1, position 1 only label 2 and
    // position 2 only label 3.
    const int32_t starts[3] = {0, 2, 3}, ends[3] = {1, 2, 3};
    ASSERT_EQ(ext_AddKeyWordOnlyNumber(&w.w, 1, labels.data(), 4, 400, starts, ends), 0);
    // The answer starting from label 1, at top 300, finds labels 2 and 3 on another line. It is
    // still counted here, with score -1, so a reader of the answers must look at the score as well
    // as the count.
    ASSERT_EQ(w.w.cand_no, 2);
    EXPECT_EQ(w.w.cand_score[0], 1);
    EXPECT_EQ(w.chosen(0), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(w.w.cand_score[1], -1);
}

// Checks first that a chain outside the length limits is unlinked completely, then which
// neighbouring digits link at all.
TEST(PartChains, LengthFilterDropsWholeChains) {
    KeywordPage page;
    page.line("12345", 100, 100);
    page.line("67", 100, 300);
    KW_NUMBER_TBL t{};
    KW_KEYWORD cond{};
    cond.flags[KW_CLASS_NUM][1] = 1;
    ASSERT_EQ(ExtractNumber(400, &page.layout, &cond, &t, 1, nullptr, 0, nullptr, 0), 0);
    ASSERT_EQ(ext_MakeTrueLink(400, &page.layout, &t, nullptr, 0, 100), 0);
    ASSERT_EQ(t.chain_count, 2);
    // The limits are 1 and 4: "67" with two digits stays, "12345" with five goes. It is not
    // shortened to four digits.
    ASSERT_EQ(ext_CheckLinkNum(&t, 1, 4), 0);
    ASSERT_EQ(t.chain_count, 1);
    // Characters 0 to 4 belong to "12345", so the surviving chain must begin at character 5, the
    // "6".
    EXPECT_EQ(t.char_index[t.chain_head[0]], 5);
    // No member of the dropped chain may keep a link or a chain number, or a later walk could
    // still enter it.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(t.next[i], -1);
        EXPECT_EQ(t.chain_no[i], -1);
    }
    FreeNumberTbl(&t);

    // Digits further apart than resolution x margin / 400 do not link; with one_cell, nor do
    // digits of neighbouring cells.
    const struct {
        const char* name;
        int gap, margin;
        bool table;
        int chains;
    } cases[] = {
        {"within the gap", 25, 100, false, 1},
        {"beyond the gap", 26, 25, false, 2},
        {"neighbouring cells", 10, 100, true, 2},
    };
    for (const auto& c : cases) {
        KeywordPage p;
        if (c.table) p.table({{0, 0, 145, 200}, {145, 0, 400, 200}});
        p.add("1", 100, 100, 140, 140);
        p.add("2", uint16_t(140 + c.gap), 100, uint16_t(180 + c.gap), 140);
        // Taken once both digits are on the page, because the linking step receives it as a bare
        // array without a length.
        const auto cells = p.cellNumbers();
        KW_NUMBER_TBL n{};
        ASSERT_EQ(ExtractNumber(400, &p.layout, &cond, &n, 1, nullptr, 0, nullptr, 0), 0);
        ASSERT_EQ(ext_MakeTrueLink(400, &p.layout, &n, cells.data(), c.table, c.margin), 0);
        EXPECT_EQ(n.chain_count, c.chains) << c.name;
        FreeNumberTbl(&n);
    }
}

// A data definition of parts ("pattern", categories, minimum, maximum).

std::string slotsText(const EXT_EXTRACT_INFO& x) {
    // Reads the first-choice code of each slot, whichever candidate matched. An empty slot shows
    // as "?".
    std::string s;
    for (uint32_t i = 0; i < x.num; ++i) {
        const uint16_t c = x.chars[i] ? x.chars[i]->code : '?';
        // Codes above 0xFF are two-byte Shift-JIS and go in high byte first, which makes the text
        // comparable with the result of sjis().
        if (c > 0xFF) s.push_back(char(c >> 8));
        s.push_back(char(c & 0xFF));
    }
    return s;
}

// The other two lines carry a date label and an amount, so the date has to be picked out among
// characters that also include 日 and digits.
TEST(DataExtraction, ThreePartDate) {
    KeywordPage page;
    page.line("請求日", 100, 20);
    page.line("2026年4月1日", 100, 100);
    page.line("合計12,345円", 100, 200);
    Definition date({"*年", "*月", "*日"});
    ASSERT_EQ(sub_extract_data(400, page.chars.data(), uint32_t(page.chars.size()), &page.layout, &date.d),
              0);
    ASSERT_EQ(date.d.extractCount, 1u);
    const EXT_EXTRACT_INFO& x = date.d.extracts[0];
    EXPECT_EQ(slotsText(x), sjis("2026年4月1日"));
    // One entry for each pattern position: 2 for a wildcard run, 1 for a matched literal. r_pat
    // below uses the same marks for each character, so the run 2026 takes four entries there and
    // one here.
    EXPECT_EQ(std::vector<int>(x.k_pat, x.k_pat + x.k_pat_len), (std::vector<int>{2, 1, 2, 1, 2, 1}));
    EXPECT_EQ(std::vector<int>(x.r_pat, x.r_pat + x.r_pat_len),
              (std::vector<int>{2, 2, 2, 2, 1, 2, 1, 2, 1}));
    EXPECT_FLOAT_EQ(x.rate, 1.0f);
    EXPECT_FLOAT_EQ(x.density, 1.0f);
    EXPECT_EQ(x.w_num, 6);
    EXPECT_EQ(x.lineage, 1);
    EXPECT_EQ(x.cell_no, 1);
    EXPECT_EQ(x.area.left, 100);
    EXPECT_EQ(x.area.top, 100);
    // Characters are 40 px wide at a pitch of 50. The ninth starts at 100 + 8 * 50 = 500 and ends
    // at 540.
    EXPECT_EQ(x.area.right, 100 + 9 * 50 - 10);
    // The layout must hold the page's own character array again once the call returns.
    EXPECT_EQ(page.layout.chars, page.chars.data());

    // A year longer than its part allows is dropped whole: no date is found.
    Definition shortYear({"*年", "*月", "*日"}, 3);
    ASSERT_EQ(
        sub_extract_data(400, page.chars.data(), uint32_t(page.chars.size()), &page.layout, &shortYear.d), 0);
    EXPECT_EQ(shortYear.d.extractCount, 0u);

    // An amount: digits and separators before the currency word.
    Definition amount({"*円"});
    // Class 3 admits the comma in "12,345". The definition stores only a pointer, so this vector
    // has to live until the extraction is done.
    std::vector<uint8_t> classes{1, 3};
    amount.parts[0].categories = classes.data();
    amount.parts[0].categoryCount = 2;
    ASSERT_EQ(sub_extract_data(400, page.chars.data(), uint32_t(page.chars.size()), &page.layout, &amount.d),
              0);
    ASSERT_EQ(amount.d.extractCount, 1u);
    EXPECT_EQ(slotsText(amount.d.extracts[0]), sjis("12,345円"));
}

// Fails the first allocation, then the second, and so on until a run gets through, which reaches
// each point where the extraction can run out of memory.
TEST(DataExtraction, FailureLeavesTheDefinitionAsItWas) {
    KeywordPage page;
    page.line("2026年4月1日", 100, 100);
    Definition date({"*年", "*月", "*日"});
    ASSERT_EQ(sub_extract_data(400, page.chars.data(), uint32_t(page.chars.size()), &page.layout, &date.d),
              0);
    // The occurrences of this first run are what each failed run has to leave in place, down to
    // the same array.
    const EXT_EXTRACT_INFO* before = date.d.extracts;
    std::vector<tagCharColor*> some{page.chars[0], page.chars[1]};
    // There is no upper bound: the loop ends when n lies past the last allocation of the run and
    // the call returns 0.
    for (int64_t n = 1;; ++n) {
        glyphread::memctl::failNthAllocation(n);
        const int32_t r =
            sub_extract_data(400, page.chars.data(), uint32_t(page.chars.size()), &page.layout, &date.d);
        glyphread::memctl::failNthAllocation(0);
        EXPECT_EQ(page.layout.chars, page.chars.data());
        EXPECT_EQ(page.layout.charCount, page.chars.size());
        if (r == 0) break;
        EXPECT_EQ(r, 0x10001);
        EXPECT_EQ(date.d.extracts, before) << n;
        EXPECT_EQ(date.d.extractCount, 1u);
    }
    // The successful repeat found the same date again, yet there is still one occurrence and not
    // two.
    ASSERT_EQ(date.d.extractCount, 1u);
    EXPECT_EQ(slotsText(date.d.extracts[0]), sjis("2026年4月1日"));
}

TEST(DataExtraction, WholeAreaAndWholeCells) {
    KeywordPage page;
    page.table({{0, 0, 300, 100}, {300, 0, 600, 100}, {600, 0, 900, 100}});
    page.line("AB", 10, 10);
    page.line("C D", 610, 10); // the middle cell stays empty; the blank is skipped
    Definition cells({"*"});
    // Mode 2 gives an occurrence for each cell that has characters, so three cells with an empty
    // one in the middle give two.
    cells.d.mode = 2;
    ASSERT_EQ(sub_extract_data(400, page.chars.data(), uint32_t(page.chars.size()), &page.layout, &cells.d),
              0);
    ASSERT_EQ(cells.d.extractCount, 2u);
    EXPECT_EQ(slotsText(cells.d.extracts[0]), "AB");
    EXPECT_EQ(slotsText(cells.d.extracts[1]), "CD");
    EXPECT_NE(cells.d.extracts[0].chars[0], page.chars[0]); // owned copies
    EXPECT_EQ(cells.d.extracts[1].k_pat[0], 2);
    EXPECT_EQ(page.layout.chars, page.chars.data());

    Definition all({"*"});
    // Mode 1 joins the characters of the whole area into one occurrence, across cell borders and
    // again without the blank.
    all.d.mode = 1;
    ASSERT_EQ(sub_extract_data(400, page.chars.data(), uint32_t(page.chars.size()), &page.layout, &all.d), 0);
    ASSERT_EQ(all.d.extractCount, 1u);
    EXPECT_EQ(slotsText(all.d.extracts[0]), "ABCD");
    EXPECT_EQ(all.d.extracts[0].area.left, 10);
    EXPECT_EQ(all.d.extracts[0].w_num, 4);
    // There are no candidate choices in this mode, so code that reads cand has to allow for null.
    EXPECT_EQ(all.d.extracts[0].cand, nullptr);
}

} // namespace

namespace {

// Fifty generated pages, each with an issue date and an amount in table cells or in free text
// among other characters: every one is extracted by its definition, with its own characters.
TEST(DataExtraction, DatesAndAmountsOfGeneratedPages) {
    // The fixed seed makes a failing page repeatable.
    std::mt19937 rng(146);
    int dates = 0, amounts = 0;
    for (int page = 0; page < 50; ++page) {
        KeywordPage p;
        // Even pages put the texts into a table of two by two cells, odd pages leave them free.
        // one_cell below follows the same switch.
        const bool inCells = page % 2 == 0;
        if (inCells)
            p.table({{0, 0, 800, 120}, {800, 0, 1800, 120}, {0, 120, 800, 240}, {800, 120, 1800, 240}});
        // Days stop at 28, so the date exists in any month.
        const std::string date = std::to_string(2000 + rng() % 40) + "年" + std::to_string(1 + rng() % 12) +
                                 "月" + std::to_string(1 + rng() % 28) + "日";
        std::string amount = std::to_string(1 + rng() % 999);
        // The group after the comma starts at 100, so it has three digits without padding.
        if (rng() % 2) amount += "," + std::to_string(100 + rng() % 900);
        amount += "円";
        p.line("発行日", 20, 40);
        p.line(date, 820, 40);
        p.line("合計", 20, 160);
        p.line(amount, 820, 160);
        p.line("担当者 山田", 20, 400);
        Definition d({"*年", "*月", "*日"});
        d.d.one_cell = inCells;
        ASSERT_EQ(sub_extract_data(400, p.chars.data(), uint32_t(p.chars.size()), &p.layout, &d.d), 0);
        Definition a({"*円"});
        std::vector<uint8_t> classes{1, 3};
        a.parts[0].categories = classes.data();
        a.parts[0].categoryCount = 2;
        ASSERT_EQ(sub_extract_data(400, p.chars.data(), uint32_t(p.chars.size()), &p.layout, &a.d), 0);
        // The count is tested first, so extracts[0] is not read when nothing was found. The totals
        // after the loop check the text, the expectations below name the page that failed.
        dates += d.d.extractCount == 1 && slotsText(d.d.extracts[0]) == sjis(date);
        amounts += a.d.extractCount == 1 && slotsText(a.d.extracts[0]) == sjis(amount);
        EXPECT_EQ(d.d.extractCount, 1u) << date;
        EXPECT_EQ(a.d.extractCount, 1u) << amount;
    }
    EXPECT_EQ(dates, 50);
    EXPECT_EQ(amounts, 50);
}

// Company answers of no height are compared as one pixel high.
TEST(DataExtraction, CompanyAnswersOfNoHeight) {
    // Both words get the same answer over the same two labels, so they overlap completely.
    std::vector<EXT_LABEL> labels{labelAt(0, 0, 100), labelAt(1, 60, 100)};
    Word a("A*"), b("A*");
    for (Word* w : {&a, &b}) {
        ASSERT_EQ(kw_AllocAnswers(&w->w, 1), 0);
        w->w.pos[0].chosen_label[0] = 0;
        w->w.pos[1].chosen_label[0] = 1;
        w->w.cand_score[0] = 2;
        ASSERT_EQ(SetKeyWordAreaDate(&w->w, 1, labels.data(), 2), 0);
        // Flattened only after the area has been computed, since that step would set the bottom
        // again.
        w->w.cand_area[0].bottom = w->w.cand_area[0].top;
    }
    // The call takes the words as one array. They are copied back at the end so that a and b hold
    // whatever the call left in them.
    KW_MATCH_INFO both[2] = {a.w, b.w};
    ASSERT_EQ(DeleteOverlapCompany(both, 2, labels.data(), 2), 0);
    EXPECT_EQ(both[0].cand_score[0] + both[1].cand_score[0], 2); // one of the two stays
    a.w = both[0];
    b.w = both[1];
}

} // namespace

namespace {

// The text of an occurrence read through the candidates that matched.
std::vector<uint16_t> matchedCodes(const EXT_EXTRACT_INFO& x) {
    // Unlike slotsText, this follows cand: 0 means the first reading and n means moreCands[n - 1].
    // A digit first read as a letter therefore still gives the digit that matched. It needs a cand
    // array, and an empty slot gives 0.
    std::vector<uint16_t> out;
    for (uint32_t i = 0; i < x.num; ++i) {
        const tagCharColor* c = x.chars[i];
        out.push_back(!c ? 0 : x.cand[i] == 0 ? c->code : c->moreCands[x.cand[i] - 1].code);
    }
    return out;
}

// Generated forms with dates and amounts in cells and in free text, some digits read as look-alike
// letters first: every truth date and amount is an occurrence of its definition.
TEST(DataExtraction, TruthDatesAndAmountsOfGeneratedForms) {
    const auto description = qv::formgen::parseDescription("header-right 2\namounts\ninline\nnoise 20 0\n");
    int dates = 0, amounts = 0, foundDates = 0, foundAmounts = 0;
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        auto form = qv::formgen::generate(seed, description);
        VUMOOCR_LAYOUT_STRUCTURE& layout = form->layout();
        Definition date({"*年", "*月", "*日"});
        Definition amount({"*円"});
        std::vector<uint8_t> classes{1, 3};
        amount.parts[0].categories = classes.data();
        amount.parts[0].categoryCount = 2;
        for (Definition* d : {&date, &amount})
            ASSERT_EQ(sub_extract_data(400, layout.chars, layout.charCount, &layout, &d->d), 0) << seed;
        for (const auto& t : form->truth()) {
            // Entries with item set are the printed labels. Only values are looked for here.
            if (t.item) continue;
            const bool isDate = t.utf8.find("年") != std::string::npos,
                       isAmount = t.utf8.find("円") != std::string::npos;
            if (!isDate && !isAmount) continue;
            const Definition& d = isDate ? date : amount;
            bool found = false;
            // One matching occurrence is enough, and further occurrences of the definition do not
            // fail the test.
            for (uint32_t e = 0; e < d.d.extractCount && !found; ++e)
                found = matchedCodes(d.d.extracts[e]) == t.codes;
            (isDate ? dates : amounts) += 1;
            (isDate ? foundDates : foundAmounts) += found;
            EXPECT_TRUE(found) << seed << " " << t.utf8;
        }
    }
    // Fixed totals, two dates and one amount for each form, keep the test from passing on forms
    // that contain no values.
    EXPECT_EQ(dates, 100);
    EXPECT_EQ(amounts, 50);
    EXPECT_EQ(foundDates, dates);
    EXPECT_EQ(foundAmounts, amounts);
}

} // namespace
