// Cells and reading cells, the matches of keyword positions, and the consistency estimation that
// turns them into answers.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "KeywordPage.h"
#include "forms/extractword/ExtRecords.h"
#include "memctl/AllocFailHook.h"

using formstest::code;
using formstest::KeywordPage;
using formstest::Word;

namespace {

// Runs the keyword search on small hand-built pages and label lists, from the numbering of table
// cells to the final answers. Cell numbers come first, because the cut of matches and the page
// estimations take them as input. SetLabelKeyWord then fills each keyword position with matching
// characters, and the estimation combines at most one match per position into scored answers kept
// in the same KW_MATCH_INFO. The date and company forms work without a page, on a plain label list
// whose matches are filled in by hand. Tests that arm the allocation hook set it back to 0
// afterwards, since it stays armed beyond one call.
TEST(CellNumbers, BordersNestingAndTables) {
    KeywordPage page;
    auto cells = page.table({{0, 0, 100, 50}, {100, 0, 200, 50}});
    page.table({{0, 0, 50, 25}}, cells[1]); // nested in the second cell, overlapping it
    page.table({{300, 0, 400, 50}});
    const int border = page.add("A", 90, 10, 110, 20);  // centre on the shared border x = 100
    const int inner = page.add("B", 40, 5, 50, 15);     // centre in the first cell only: geometry decides
    const int nested = page.add("C", 120, 30, 180, 40); // in the second cell
    const int second = page.add("D", 310, 10, 320, 20);
    const int outside = page.add("E", 500, 500, 510, 510);
    int32_t count = 0;
    const auto no = page.cellNumbers(&count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(no[border], 2); // the later cell
    EXPECT_EQ(no[nested], 2);
    EXPECT_EQ(no[inner], 3); // the nested table's cell (numbered after its parent) overlaps it
    EXPECT_EQ(no[second], 4);
    EXPECT_EQ(no[outside], 0);

    // Slot 0 stands for the page itself, so four cells need five entries. Tables are numbered in
    // the order of the cell walk: both cells of the first table get 1, the nested cell 3 gets 2,
    // and the last cell gets 3, because a nested table is visited before the page's next table.
    std::vector<const tagCellColor*> domains(5);
    std::vector<int32_t> tables(5, 0);
    int32_t counter = 0, tableCounter = 0;
    SetTableNo(&page.root, domains.data(), tables.data(), &counter, &tableCounter);
    EXPECT_EQ(tables, (std::vector<int32_t>{0, 1, 1, 2, 3}));
    EXPECT_EQ(domains[0], &page.root);
    EXPECT_EQ(domains[2], cells[1]);
}

TEST(CellNumbers, ReadingCellsJoinNeighboursOfOneTable) {
    // At 400 dpi neighbours may be 20 px apart with tops and bottoms within 10 px.
    const struct {
        const char* name;
        std::vector<VUMOOCR_AREA> first, second; // two tables
        std::vector<int32_t> expectedGroups;     // per cell number 1..n
    } cases[] = {
        {"three in a row", {{0, 0, 100, 50}, {120, 10, 200, 60}, {220, 0, 300, 50}}, {}, {1, 1, 1}},
        {"21 px apart", {{0, 0, 100, 50}, {121, 0, 200, 50}}, {}, {1, 2}},
        {"tops 11 px apart", {{0, 0, 100, 50}, {110, 11, 200, 50}}, {}, {1, 2}},
        {"bottoms 11 px apart", {{0, 0, 100, 50}, {110, 0, 200, 61}}, {}, {1, 2}},
        {"other table", {{0, 0, 100, 50}}, {{100, 0, 200, 50}}, {1, 2}},
    };
    for (const auto& c : cases) {
        KeywordPage page;
        page.table(c.first);
        if (!c.second.empty()) page.table(c.second);
        int n = 0;
        // Each cell receives one character, 2 px inside its corner and in cell order, so character
        // k has cell number k + 1. That is why the per-character result can be compared directly
        // with groups listed per cell.
        for (const auto* list : {&c.first, &c.second})
            for (const VUMOOCR_AREA& a : *list) {
                page.add("A", uint16_t(a.left + 2), uint16_t(a.top + 2), uint16_t(a.left + 12),
                         uint16_t(a.top + 12));
                ++n;
            }
        int32_t cells = 0;
        const auto no = page.cellNumbers(&cells);
        std::vector<const tagCellColor*> domains(size_t(cells) + 1);
        std::vector<int32_t> tables(size_t(cells) + 1, 0);
        int32_t counter = 0, tableCounter = 0;
        // The walk has to count cells in the same order as SetCellNo, because the numbers in no
        // serve as indexes into domains and tables.
        SetTableNo(&page.root, domains.data(), tables.data(), &counter, &tableCounter);
        std::vector<int32_t> reading(no.size());
        // The count is cells + 1 to include entry 0. For "three in a row" the gaps are 120 - 100 =
        // 20 and 220 - 200 = 20, and tops and bottoms differ by 10, so each step sits exactly on
        // the limit and the three cells still form one group.
        ASSERT_EQ(SetCellNoYoko(no.data(), int32_t(no.size()), domains.data(), tables.data(), cells + 1, 400,
                                reading.data()),
                  0);
        EXPECT_EQ(reading, c.expectedGroups) << c.name;
        // The same cells turned a quarter: the vertical form joins them down a column.
        std::vector<tagCellColor> turned;
        // Swapping x and y turns {0, 0, 100, 50} into {0, 0, 50, 100}, so a horizontal gap becomes
        // a vertical one of the same size. The characters are not turned, since the call receives
        // only their cell numbers.
        for (int32_t i = 1; i <= cells; ++i) {
            const VUMOOCR_AREA& a = domains[size_t(i)]->area;
            tagCellColor t{};
            t.area = {a.top, a.left, a.bottom, a.right};
            turned.push_back(t);
        }
        std::vector<const tagCellColor*> turnedDomains{nullptr};
        // The pointers are collected only once turned has stopped growing; taken inside the loop
        // above, they would dangle after a reallocation.
        for (const auto& t : turned)
            turnedDomains.push_back(&t);
        ASSERT_EQ(SetCellNoTate(no.data(), int32_t(no.size()), turnedDomains.data(), tables.data(), cells + 1,
                                400, reading.data()),
                  0);
        EXPECT_EQ(reading, c.expectedGroups) << c.name << " (vertical)";
    }
}

TEST(KeywordMatches, CandidatesWidthAndKind) {
    KeywordPage page;
    const int first = page.add("合", 0, 0, 40, 40);
    const int second = page.add("今", 50, 0, 90, 40, "合");
    const int third = page.add("今", 100, 0, 140, 40, "令", "合");
    const int halfKana = page.add("ｶ", 150, 0, 170, 40);
    const int fullKana = page.add("カ", 180, 0, 220, 40);
    Word kw("合カ");
    // With 0 as the last argument only the first two candidates count, so the character that has 合
    // in third place is left out. Kana match across widths: the half-width ｶ is accepted for カ.
    ASSERT_EQ(SetLabelKeyWord(&page.layout, &kw.w, 1, 0), 0);
    EXPECT_EQ(kw.matches(0), (std::vector<int>{first, second}));
    EXPECT_EQ(kw.matches(1), (std::vector<int>{halfKana, fullKana}));
    EXPECT_EQ(kw.w.label_total, 4);
    // The flat list joins the matches of the positions in keyword order, and label_cand runs
    // parallel to it: the 1 marks the character found through its second candidate.
    EXPECT_EQ(std::vector<int>(kw.w.labels, kw.w.labels + 4),
              (std::vector<int>{first, second, halfKana, fullKana}));
    EXPECT_EQ(std::vector<int>(kw.w.label_cand, kw.w.label_cand + 4), (std::vector<int>{0, 1, 0, 0}));
    // The value 4 admits the third candidate as well, recorded as candidate index 2. Filling the
    // same record again replaces the old matches; it does not append to them.
    ASSERT_EQ(SetLabelKeyWord(&page.layout, &kw.w, 1, 4), 0);
    EXPECT_EQ(kw.matches(0), (std::vector<int>{first, second, third}));
    EXPECT_EQ(kw.w.pos[0].label_cand[2], 2);

    // Refusing the first, second or third allocation must each give the error code and leave the
    // record without matches, so a caller never sees a partly filled one. The record is built
    // before the hook is armed, so its own positions are not affected.
    for (int64_t n = 1; n <= 3; ++n) {
        Word again("合カ");
        glyphread::memctl::failNthAllocation(n);
        EXPECT_EQ(SetLabelKeyWord(&page.layout, &again.w, 1, 0), 0x10001);
        glyphread::memctl::failNthAllocation(0);
        EXPECT_EQ(again.w.label_total, 0);
        EXPECT_EQ(again.w.pos[0].label_no, 0);
    }
}

// A match at an inner keyword position survives if a neighbouring character matches the adjoining
// position; one side is enough. First and last positions are not cut, so a two-position keyword
// keeps everything.
TEST(KeywordMatches, InnerMatchesNeedAContinuingNeighbour) {
    KeywordPage page;
    const auto good = page.line("ABC", 0, 0);   // a whole occurrence
    const auto lone = page.line("xBx", 0, 100); // B between foreign characters
    const auto pair = page.line("AB", 0, 200);  // two positions: never cut
    page.row(good);
    page.row(lone);
    page.row(pair);
    const auto cells = page.cellNumbers();
    std::vector<int32_t> before(page.chars.size()), after(page.chars.size());
    // Stores for each character the index of its neighbour on either side, with -1 at the start of
    // a row. The cut below reads these arrays.
    SetLeftRightLabel(&page.layout, before.data(), after.data(), 1);
    EXPECT_EQ(before[good[1]], good[0]);
    EXPECT_EQ(after[good[1]], good[2]);
    EXPECT_EQ(before[good[0]], -1);

    Word three("ABC"), two("AB");
    // These are shallow copies that share the position arrays with three and two, because the
    // functions want the records side by side in one array.
    KW_MATCH_INFO records[2] = {three.w, two.w};
    ASSERT_EQ(SetLabelKeyWord(&page.layout, records, 2, 0), 0);
    ASSERT_EQ(CutLabelKeyWord(&page.layout, records, 2, before.data(), after.data(), cells.data()), 0);
    // The filled records go back into their Word objects, whose destructors release them; records
    // itself releases nothing.
    three.w = records[0];
    two.w = records[1];
    EXPECT_EQ(three.matches(1), (std::vector<int>{good[1], pair[1]})); // after pair[0], an A
    EXPECT_EQ(three.matches(0), (std::vector<int>{good[0], pair[0]}));
    // Before the cut there are 2 A, 3 B and 1 C, six matches in all. Only the B between the
    // foreign characters goes, which leaves five.
    EXPECT_EQ(three.w.label_total, 5);
    EXPECT_EQ(two.matches(1), (std::vector<int>{good[1], lone[1], pair[1]}));
}

// ---- Estimation ----------------------------------------------------------------------------

struct Estimated {
    KeywordPage page;
    Word kw;
    std::vector<int32_t> cells;
    explicit Estimated(const std::string& keyword) : kw(keyword) {}
    // Does the steps in the order the estimation needs: cell numbers, then matches, then the
    // estimation itself. The ratio is in thousandths of the keyword length, and vertical selects
    // stacked text.
    int32_t run(int32_t ratio, bool multi = false, int32_t vertical = 0) {
        cells = page.cellNumbers();
        // EXPECT and not ASSERT, because the fatal macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_EQ(SetLabelKeyWord(&page.layout, &kw.w, 1, 0), 0);
        return (multi ? ConsistencyEstimationMulti : ConsistencyEstimation)(&page.layout, 400, &kw.w, 1,
                                                                            cells.data(), vertical, ratio);
    }
    // A multiset compares the scores without fixing the order of the answers, yet still notices a
    // duplicate.
    std::multiset<int> scores() const { return {kw.w.cand_score, kw.w.cand_score + kw.w.cand_no}; }
};

TEST(Estimation, OneLineOneAnswer) {
    Estimated e("ABC");
    const auto chars = e.page.line("ABC", 100, 100);
    ASSERT_EQ(e.run(1000), 0);
    ASSERT_EQ(e.kw.w.cand_no, 1);
    EXPECT_EQ(e.kw.w.cand_score[0], 3);
    // Status 1 marks an answer found on one line; an answer joined from two lines has 2, as
    // KeywordOverTwoLines shows.
    EXPECT_EQ(e.kw.w.cand_status[0], 1);
    EXPECT_EQ(e.kw.w.best_size, 3);
    EXPECT_EQ(e.kw.chosen(0), (std::vector<int>{chars[0], chars[1], chars[2]}));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(e.kw.w.cand_work[k][0], -1);
    EXPECT_EQ(e.kw.w.cand_work[4][0], 0);

    // Vertical text: the same characters stacked.
    Estimated v("ABC");
    for (int i = 0; i < 3; ++i)
        v.page.add(std::string(1, char('A' + i)), 100, uint16_t(100 + 50 * i), 140, uint16_t(140 + 50 * i));
    ASSERT_EQ(v.run(1000, false, 1), 0);
    ASSERT_EQ(v.kw.w.cand_no, 1);
    EXPECT_EQ(v.kw.w.cand_score[0], 3);
}

TEST(Estimation, NeededSizeAndCells) {
    {
        // Split over two cells: cliques of two and one; ratio 1000 keeps the best size.
        Estimated e("ABC");
        e.page.table({{0, 0, 200, 100}, {200, 0, 400, 100}});
        e.page.line("AB", 10, 10);
        e.page.line("C", 210, 10);
        // A ratio of 1000 would ask for all three positions, which no cell can supply, so the need
        // drops to the best size found, 2. The lone C falls below it.
        ASSERT_EQ(e.run(1000), 0);
        EXPECT_EQ(e.kw.w.best_size, 2);
        EXPECT_EQ(e.scores(), (std::multiset<int>{2}));
    }
    {
        // Cliques of 4, 3 and 2 in three cells: ratio 500 over five positions needs 3.
        Estimated e("ABCDE");
        e.page.table({{0, 0, 400, 100}, {0, 100, 400, 200}, {0, 200, 400, 300}});
        e.page.line("ABCD", 10, 10);
        e.page.line("ABC", 10, 110);
        e.page.line("AB", 10, 210);
        // Five positions at 500 thousandths give 2.5, rounded up to 3, so the pair in the last
        // cell is dropped. The exact scores also show that a subset of the four, such as ABC
        // alone, is not reported as an answer of its own.
        ASSERT_EQ(e.run(500), 0);
        EXPECT_EQ(e.scores(), (std::multiset<int>{4, 3}));
        for (int32_t a = 0; a < e.kw.w.cand_no; ++a) {
            std::set<int> rows;
            // Positions without a match hold -1 and must be skipped before indexing the
            // characters.
            for (int c : e.kw.chosen(a))
                if (c >= 0) rows.insert(e.page.chars[size_t(c)]->imageArea.top);
            EXPECT_EQ(rows.size(), 1u); // one match per position, all on one line
        }
    }
}

TEST(Estimation, LargeCellsAreSearchedInChunks) {
    // One cell of 150 matches: a lone A on top, 74 lines of AB, a lone B below. Ordered by top,
    // the 100th and 101st matches are the A and B of line 50, which fall into different chunks.
    Estimated e("AB");
    e.page.line("A", 10, 0);
    for (int i = 1; i <= 74; ++i)
        e.page.line("AB", 10, 30 * i);
    e.page.line("B", 60, 30 * 75);
    ASSERT_EQ(e.run(1000), 0);
    EXPECT_EQ(e.kw.w.label_total, 150);
    // 74 complete lines less the one split between chunks. Its A and B, like the lone ones at top
    // and bottom, remain single matches and fall short of the best size, 2.
    ASSERT_EQ(e.kw.w.cand_no, 73);
    const int splitTop = 30 * 50;
    for (int32_t a = 0; a < e.kw.w.cand_no; ++a) {
        const auto c = e.kw.chosen(a);
        const int top = e.page.chars[size_t(c[0])]->imageArea.top;
        EXPECT_EQ(top, e.page.chars[size_t(c[1])]->imageArea.top);
        EXPECT_NE(top, splitTop);
    }
}

TEST(Estimation, KeywordOverTwoLines) {
    // "AB" ends one line, "CD" starts the next, in one narrow column.
    Estimated e("ABCD");
    e.page.line("AB", 100, 100);
    e.page.line("CD", 100, 160);
    ASSERT_EQ(e.run(1000, true), 0);
    EXPECT_EQ(e.kw.w.best_size, 4);
    ASSERT_EQ(e.kw.w.cand_no, 1);
    EXPECT_EQ(e.kw.w.cand_status[0], 2);
    EXPECT_EQ(e.kw.w.cand_score[0], 4);
    // The plain form never joins lines.
    Estimated plain("ABCD");
    plain.page.line("AB", 100, 100);
    plain.page.line("CD", 100, 160);
    ASSERT_EQ(plain.run(1000), 0);
    EXPECT_EQ(plain.kw.w.best_size, 2);
    // Lines too far apart (more than five line heights) stay apart.
    Estimated far("ABCD");
    far.page.line("AB", 100, 100);
    // The first line ends at 140 and the second starts at 341. The gap of 201 px is one more than
    // five heights of 40.
    far.page.line("CD", 100, 100 + 40 + 5 * 40 + 1);
    ASSERT_EQ(far.run(1000, true), 0);
    EXPECT_EQ(far.kw.w.best_size, 2);
}

// Labels of a date: numbers (kind 1) and characters (kind 0) with their rectangles.
struct Labels {
    std::vector<EXT_LABEL> list;
    int number(int left, int top = 100, int width = 40) { return add(0, 1, left, top, width); }
    int character(const std::string& utf8, int left, int top = 100) {
        return add(int16_t(code(utf8)), 0, left, top, 40);
    }
    // The returned number is the label's place in the list and equals its index field, so tests
    // can compare it directly with chosen labels.
    int add(int16_t c, int16_t kind, int left, int top, int width) {
        EXT_LABEL l{};
        l.code = c;
        l.kind = kind;
        l.index = int32_t(list.size());
        l.rect = {uint16_t(left), uint16_t(top), uint16_t(left + width), uint16_t(top + 40)};
        list.push_back(l);
        return int(list.size()) - 1;
    }
    // Matches by code: wildcards take the numbers, literal positions their characters.
    void match(Word& w) {
        for (int32_t p = 0; p < w.w.pos_no; ++p) {
            std::vector<uint16_t> m;
            for (size_t i = 0; i < list.size(); ++i)
                if (w.w.pos[p].code == 0 ? list[i].kind == 1
                                         : uint16_t(list[i].code) == uint16_t(w.w.pos[p].code))
                    m.push_back(uint16_t(i));
            w.w.pos[p].label_no = uint16_t(m.size());
            // One spare element keeps the request above zero bytes when nothing matches, as for
            // the wildcard of 株式* without numbers. The engine's allocator is used because the
            // record's release function takes the array over.
            w.w.pos[p].label = static_cast<uint16_t*>(GR_CALLOC(m.size() + 1, sizeof(uint16_t)));
            std::copy(m.begin(), m.end(), w.w.pos[p].label);
        }
        ASSERT_EQ(kw_RebuildMatches(&w.w), 0);
    }
};

TEST(Estimation, DatePatterns) {
    {
        // 26 年 4 月 1 日 on one line: six labels, score 6.
        Labels l;
        const int y = l.number(0), nen = l.character("年", 50), m = l.number(100),
                  tsuki = l.character("月", 150), d = l.number(200), hi = l.character("日", 250);
        Word w("*年*月*日");
        l.match(w);
        ASSERT_EQ(ConsistencyEstimationDate(l.list.data(), int32_t(l.list.size()), 400, &w.w, 1), 0);
        // Partial readings (a number at a later wildcard) are answers too, with fewer positions;
        // the overlap step keeps the whole one.
        int32_t whole = -1;
        // Exactly one answer may reach 6; the check on whole fails if a second one does.
        for (int32_t a = 0; a < w.w.cand_no; ++a) {
            EXPECT_LE(w.w.cand_score[a], 6);
            if (w.w.cand_score[a] == 6) {
                EXPECT_EQ(whole, -1);
                whole = a;
            }
        }
        ASSERT_GE(whole, 0);
        EXPECT_EQ(w.chosen(whole), (std::vector<int>{y, nen, m, tsuki, d, hi}));
    }
    // Four wildcards and three literals: at least four labels, two of each kind.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, int>> labels; // "" a number
        int answers;
    } cases[] = {
        {"two and two", {{"", 0}, {"年", 50}, {"", 100}, {"月", 150}}, 1},
        {"three numbers, one character", {{"", 0}, {"年", 50}, {"", 100}, {"", 300}}, 0},
        {"three labels", {{"", 0}, {"年", 50}, {"", 100}}, 0},
        {"gap of 251 px to the next position", {{"", 0}, {"年", 291}, {"", 341}, {"月", 391}}, 0},
    };
    // In the last case the first number ends at 40 and 年 starts at 291, a gap of 251 px. Without
    // that number only three labels remain, one fewer than needed, so there is no answer.
    for (const auto& c : cases) {
        Labels l;
        for (const auto& [text, left] : c.labels)
            *text ? l.character(text, left) : l.number(left);
        Word w("*年*月*日*");
        l.match(w);
        ASSERT_EQ(ConsistencyEstimationDate(l.list.data(), int32_t(l.list.size()), 400, &w.w, 1), 0);
        EXPECT_EQ(w.w.cand_no, c.answers) << c.name;
    }
}

TEST(Estimation, CompanyKeepsTheLargestCliques) {
    Labels l;
    l.character("株", 0);
    l.character("式", 50);
    l.character("株", 0, 300);
    Word w("株式*");
    l.match(w);
    // The second 株, 200 px lower, also matches the first position but has no partner there. Only
    // the pair on the upper line becomes an answer.
    ASSERT_EQ(ConsistencyEstimationCompany(l.list.data(), int32_t(l.list.size()), 400, &w.w, 1, 500), 0);
    ASSERT_EQ(w.w.cand_no, 1);
    EXPECT_EQ(w.w.cand_score[0], 2);
}

TEST(LabelWindows, TopmostLabelsAcrossPositions) {
    Labels l;
    const int a = l.character("年", 0, 10), b = l.character("年", 0, 40);
    const int c = l.character("月", 0, 20), d = l.character("月", 0, 30);
    Word w("年月");
    l.match(w);
    EXT_SUB_POSITION windows[2] = {};
    EXT_SUB_KEYWORD sub{2, 0, windows};
    const int32_t skip[2] = {0, 0};
    // By top edge the order is a (10), c (20), d (30), b (40). A limit of 3 takes the first three
    // over both positions together, so the windows hold one and two labels, not three each.
    ASSERT_EQ(ext_MakeSubKeyWord(l.list.data(), 4, &w.w, skip, 3, &sub), 0);
    EXPECT_EQ(sub.taken, 3);
    EXPECT_EQ(windows[0].count, 1);
    EXPECT_EQ(windows[1].count, 2);
    EXPECT_EQ(windows[0].labels[0], a);
    EXPECT_EQ(windows[1].labels[0], c);
    EXPECT_EQ(windows[1].labels[1], d);
    // The skip values are the counts of the previous window, so the next one continues where it
    // ended and finds only b.
    const int32_t rest[2] = {1, 2};
    ASSERT_EQ(ext_MakeSubKeyWord(l.list.data(), 4, &w.w, rest, 3, &sub), 0);
    EXPECT_EQ(sub.taken, 1);
    EXPECT_EQ(windows[0].labels[0], b);
    glyphread::memctl::failNthAllocation(1);
    EXPECT_EQ(ext_MakeSubKeyWord(l.list.data(), 4, &w.w, skip, 3, &sub), 0x10001);
    glyphread::memctl::failNthAllocation(0);
}

} // namespace

namespace {

// Memory running out at any step of any estimation: an error or a clean stop, never a leak or a
// half-written record (the sanitiser build checks the leaks).
TEST(Estimation, MemoryExhaustionAtEveryStep) {
    for (const bool multi : {false, true}) {
        // The loop has no upper bound of its own; it moves the refused allocation one step further
        // each time until the run needs fewer than n.
        for (int64_t n = 1;; ++n) {
            Estimated e("ABCD");
            e.page.line("AB", 100, 100);
            e.page.line("CD", 100, 160);
            e.page.line("ABCD", 100, 400);
            // Cell numbers and matches are made before the hook is armed, so n counts the
            // allocations of the estimation alone.
            e.cells = e.page.cellNumbers();
            ASSERT_EQ(SetLabelKeyWord(&e.page.layout, &e.kw.w, 1, 0), 0);
            glyphread::memctl::failNthAllocation(n);
            const int32_t r = (multi ? ConsistencyEstimationMulti : ConsistencyEstimation)(
                &e.page.layout, 400, &e.kw.w, 1, e.cells.data(), 0, 1000);
            const int64_t used = glyphread::memctl::allocationsSinceArmed();
            glyphread::memctl::failNthAllocation(0);
            EXPECT_TRUE(r == 0 || r == 0x10001) << n;
            if (r == 0x10001) EXPECT_EQ(e.kw.w.cand_no, 0) << n;
            // The result cannot end the loop, because 0 is also accepted after a refused
            // allocation. The count decides: with 20 allocations, n = 21 would be the last pass.
            if (used < n) break; // the n-th allocation was never reached
        }
    }
    for (int64_t n = 1;; ++n) {
        Labels l;
        l.number(0);
        l.character("年", 50);
        l.number(100);
        l.character("月", 150);
        Word w("*年*月");
        l.match(w);
        glyphread::memctl::failNthAllocation(n);
        const int32_t r = ConsistencyEstimationDate(l.list.data(), int32_t(l.list.size()), 400, &w.w, 1);
        const int64_t used = glyphread::memctl::allocationsSinceArmed();
        glyphread::memctl::failNthAllocation(0);
        if (used < n) {
            EXPECT_EQ(r, 0);
            break;
        }
        // The date form is held to more: each refused allocation has to surface as the error code,
        // and 0 is accepted only when none was refused.
        EXPECT_EQ(r, 0x10001) << n;
    }
}

} // namespace
