// Checks on the answers of the estimation and their rectangles.
#include <gtest/gtest.h>

#include <vector>

#include "KeywordPage.h"
#include "memctl/AllocFailHook.h"

using formstest::KeywordPage;
using formstest::Word;

namespace {

// Answers made by hand: the chosen character of each position (-1 unfilled); score = filled.
void setAnswers(Word& w, const std::vector<std::vector<int>>& chosen) {
    ASSERT_EQ(kw_AllocAnswers(&w.w, int32_t(chosen.size())), 0);
    for (size_t a = 0; a < chosen.size(); ++a) {
        int score = 0;
        for (int32_t p = 0; p < w.w.pos_no; ++p) {
            w.w.pos[p].chosen_label[a] = chosen[a][size_t(p)];
            score += chosen[a][size_t(p)] >= 0;
        }
        w.w.cand_score[a] = score;
        w.w.cand_status[a] = 1;
    }
}

std::vector<int> scores(const Word& w) {
    return {w.w.cand_score, w.w.cand_score + w.w.cand_no};
}

TEST(AnswerChecks, EvenPitchOnOneLine) {
    KeywordPage page;
    const int a = page.add("A", 0, 0, 10, 10), b = page.add("B", 20, 0, 30, 10);
    const int c45 = page.add("C", 65, 0, 75, 10), c40 = page.add("C", 60, 0, 70, 10);
    const int low = page.add("C", 40, 11, 50, 21); // below the line
    const int c2 = page.add("C", 40, 0, 50, 10);
    Word w("ABC");
    setAnswers(w, {{a, b, c45}, {a, b, c40}, {a, b, low}, {a, -1, c2}, {-1, -1, -1}, {a, -1, c45}});
    CheckCharacterLayout(&page.layout, 400, &w.w, 1);
    // 45 > 20 x 2.1 drops; 40 passes; a step over an unfilled position halves the pitch.
    EXPECT_EQ(scores(w), (std::vector<int>{0, 3, 0, 2, 0, 2}));

    // The vertical form measures down the column.
    KeywordPage v;
    const int va = v.add("A", 0, 0, 10, 10), vb = v.add("B", 0, 20, 10, 30), vc = v.add("C", 0, 65, 10, 75);
    Word vw("ABC");
    setAnswers(vw, {{va, vb, vc}});
    CheckCharacterLayoutTate(&v.layout, 400, &vw.w, 1);
    EXPECT_EQ(scores(vw), (std::vector<int>{0}));
}

TEST(AnswerChecks, ForeignCharactersBetweenChosenOnes) {
    const struct {
        const char* name;
        bool middleFilled;
        int foreign;
        bool withRows; // foreign characters of the first recognition
        int32_t kind;
        int expected;
    } cases[] = {
        {"adjacent, none", true, 0, true, 0, 3},
        {"adjacent, one", true, 1, true, 0, 0},
        {"one gap, four", false, 4, true, 0, 2},
        {"one gap, five", false, 5, true, 0, 0},
        {"kind 1 counts only first-recognition characters", false, 5, false, 1, 2},
    };
    for (const auto& c : cases) {
        KeywordPage page;
        const int a = page.add("A", 0, 0, 10, 10);
        // Left open, the middle character is off the line.
        const int b = c.middleFilled ? page.add("B", 230, 0, 240, 10) : page.add("B", 230, 300, 240, 310);
        const int z = page.add("C", 460, 0, 470, 10);
        std::vector<int> all{a, b, z};
        for (int i = 0; i < c.foreign; ++i) {
            const int x = page.add("x", uint16_t(20 + 40 * i), 0, uint16_t(30 + 40 * i), 10);
            if (c.withRows) all.push_back(x);
        }
        page.row(all);
        Word w("ABC");
        // The middle position is either chosen or left open, with the foreigners before it.
        setAnswers(w, {{a, c.middleFilled ? b : -1, c.middleFilled ? b : z}});
        if (c.middleFilled) w.w.pos[2].chosen_label[0] = z;
        w.w.cand_score[0] = c.middleFilled ? 3 : 2;
        CheckUnnecessaryCharacter(&page.layout, &w.w, 1, 0, c.kind);
        EXPECT_EQ(w.w.cand_score[0], c.expected) << c.name;
    }
}

TEST(AnswerChecks, ForeignCharactersAcrossALineBreak) {
    // "AB" ends one line and "CD" starts the next; with the multi switch the window lies between
    // the lines over the two characters' spans, and a character there counts when it overlaps the
    // window by at least 0.75 of its width.
    const struct {
        const char* name;
        int left; // of a character between the lines
        int expected;
    } cases[] = {
        {"nothing between", -1, 4},
        {"inside the window", 120, 0},
        {"overlapping 31 of its 41 pixels", 160, 0},
        {"overlapping 30 of 41", 161, 4},
    };
    for (const auto& c : cases) {
        KeywordPage page;
        const auto first = page.line("AB", 100, 100);  // B spans 150-190
        const auto second = page.line("CD", 100, 200); // C spans 100-140: the window 100-190
        if (c.left >= 0) page.add("x", uint16_t(c.left), 150, uint16_t(c.left + 40), 190);
        Word w("ABCD");
        setAnswers(w, {{first[0], first[1], second[0], second[1]}});
        CheckUnnecessaryCharacter(&page.layout, &w.w, 1, 1, 0);
        EXPECT_EQ(w.w.cand_score[0], c.expected) << c.name;
    }
}

TEST(AnswerChecks, ForeignCharactersInsideTheArea) {
    KeywordPage page;
    const int a = page.add("A", 0, 0, 10, 20), b = page.add("B", 40, 0, 50, 20);
    page.add("x", 20, 5, 25, 10); // inside the rectangle, touching neither
    Word whole("AB"), part("ABC");
    setAnswers(whole, {{a, b}});
    setAnswers(part, {{a, b, -1}});
    KW_MATCH_INFO both[2] = {whole.w, part.w};
    ASSERT_EQ(SetKeyWordArea(both, 2, &page.layout), 0);
    CheckUnnecessaryCharacterArea(&page.layout, both, 2);
    whole.w = both[0];
    part.w = both[1];
    EXPECT_EQ(scores(whole), (std::vector<int>{0})); // a complete answer allows none
    EXPECT_EQ(scores(part), (std::vector<int>{2}));  // one open position allows three
}

TEST(AnswerChecks, EnoughPositions) {
    KeywordPage page;
    const auto c = page.line("ABCD", 0, 0);
    Word w("ABCD");
    setAnswers(w, {{c[0], -1, -1, -1}, {c[0], c[1], -1, -1}, {c[0], c[1], c[2], c[3]}});
    CheckAnswerNum(&w.w, 1, 1, 500);
    EXPECT_EQ(scores(w), (std::vector<int>{0, 2, 4}));
    // A one-position keyword is not held to the bound.
    Word one("A");
    setAnswers(one, {{c[0]}});
    CheckAnswerNum(&one.w, 1, 1, 500);
    EXPECT_EQ(scores(one), (std::vector<int>{1}));
}

TEST(AnswerChecks, CongruentAreas) {
    KeywordPage page;
    const auto c = page.line("ABC", 0, 0);
    const int other = page.add("B", 50, 0, 90, 40); // the same rectangle as c[1]
    page.chars[size_t(c[1])]->attribute = 800;
    page.chars[size_t(other)]->attribute = 900;
    const struct {
        const char* name;
        std::vector<std::vector<int>> answers;
        std::vector<int> expected;
    } cases[] = {
        {"larger attribute sum stays", {{c[0], c[1], c[2]}, {c[0], other, c[2]}}, {0, 3}},
        {"larger attribute sum first", {{c[0], other, c[2]}, {c[0], c[1], c[2]}}, {3, 0}},
        {"equal sums: the earlier", {{c[0], c[1], c[2]}, {c[0], c[1], c[2]}}, {3, 0}},
        {"higher score", {{c[0], -1, c[2]}, {c[0], c[1], c[2]}}, {0, 3}},
        {"other rectangle", {{c[0], c[1], -1}, {c[0], c[1], c[2]}}, {2, 3}},
    };
    for (const auto& t : cases) {
        Word w("ABC");
        setAnswers(w, t.answers);
        ASSERT_EQ(SetKeyWordArea(&w.w, 1, &page.layout), 0);
        CheckCongruentKeyWordArea(&page.layout, &w.w, 1);
        EXPECT_EQ(scores(w), t.expected) << t.name;
    }
}

TEST(AnswerAreas, RectanglesAndTheirExtension) {
    KeywordPage page;
    auto cells = page.table({{0, 0, 1000, 100}, {1000, 0, 2000, 100}});
    const auto c = page.line("xBCD", 100, 20); // x stands one pitch left of B
    const auto t = page.line("ABCy", 1100, 20);
    Word lead("ABCD"), trail("ABCD");
    setAnswers(lead, {{-1, c[1], c[2], c[3]}});
    setAnswers(trail, {{t[0], t[1], t[2], -1}});
    const auto no = page.cellNumbers();
    KW_MATCH_INFO both[2] = {lead.w, trail.w};
    ASSERT_EQ(SetKeyWordArea(both, 2, &page.layout), 0);
    ASSERT_EQ(SetKeyWordAreaExtend(both, 2, &page.layout, no.data()), 0);
    lead.w = both[0];
    trail.w = both[1];
    const VUMOOCR_AREA& cand = lead.w.cand_area[0];
    const VUMOOCR_AREA& kw = lead.w.cand_kw_area[0];
    EXPECT_EQ(cand.left, 150);
    EXPECT_EQ(kw.left, 100);
    EXPECT_EQ(kw.right, cand.right);
    EXPECT_EQ(trail.w.cand_area[0].right, 1100 + 3 * 50 - 10);
    EXPECT_EQ(trail.w.cand_kw_area[0].right, 1100 + 4 * 50 - 10);

    // Another cell's character is not taken.
    KeywordPage apart;
    apart.table({{0, 0, 140, 100}, {140, 0, 1000, 100}});
    const auto d = apart.line("xBCD", 100, 20);
    Word w("ABCD");
    setAnswers(w, {{-1, d[1], d[2], d[3]}});
    const auto no2 = apart.cellNumbers();
    ASSERT_EQ(SetKeyWordArea(&w.w, 1, &apart.layout), 0);
    SetKeyWordAreaExtend(&w.w, 1, &apart.layout, no2.data());
    EXPECT_EQ(w.w.cand_kw_area[0].left, 150);

    // Date answers take their labels' rectangles; memory runs out cleanly.
    EXT_LABEL labels[2] = {};
    labels[0].rect = {10, 10, 20, 20};
    labels[1].rect = {30, 5, 40, 15};
    Word date("*A");
    setAnswers(date, {{0, 1}, {0, -1}});
    date.w.cand_score[1] = 0;
    ASSERT_EQ(SetKeyWordAreaDate(&date.w, 1, labels, 2), 0);
    EXPECT_EQ(date.w.cand_area[0].left, 10);
    EXPECT_EQ(date.w.cand_area[0].top, 5);
    EXPECT_EQ(date.w.cand_area[0].right, 40);
    EXPECT_EQ(date.w.cand_area[1].right, 0);
    glyphread::memctl::failNthAllocation(1);
    EXPECT_EQ(SetKeyWordAreaDate(&date.w, 1, labels, 2), 0x10001);
    glyphread::memctl::failNthAllocation(0);
}

} // namespace
