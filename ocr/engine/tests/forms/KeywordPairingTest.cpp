// Pairing of label answers with number strings: distance limits, directions, foreign characters,
// the best-matching words, cancel words against dates, and the lines written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeywordPage.h"
#include "glyphread/Memory.h"

using formstest::code;
using formstest::KeywordPage;
using formstest::Word;

namespace {

// Value-initialised, so the word lists, counts and in-between list start out null or zero and a
// test sets just what it needs. In these tests a limit of 0 switches a direction off and -1 lifts
// the distance limit.
KW_KEYWORD limits(int l, int r, int u, int d) {
    KW_KEYWORD kw{};
    kw.limit[KW_DIR_L] = l;
    kw.limit[KW_DIR_R] = r;
    kw.limit[KW_DIR_U] = u;
    kw.limit[KW_DIR_D] = d;
    return kw;
}

TEST(KeywordPairing, GapsAndLimits) {
    const VUMOOCR_AREA label{200, 100, 300, 140};
    const struct {
        const char* name;
        VUMOOCR_AREA value;
        int direction;
        int limit;
        // The value CheckPairing must return: the distance between the facing edges, or -1 for a
        // refused pair. 0 is a real result, since touching rectangles do pair, so a refusal cannot
        // be tested as "not positive".
        int gap;
    } cases[] = {
        // Limit 2 at 300 dpi: 300 x 2 x 50 / 400 = 75 px.
        {"75 px to the left", {50, 100, 125, 140}, KW_PAIR_L, 2, 75},
        {"76 px to the left", {50, 100, 124, 140}, KW_PAIR_L, 2, -1},
        {"touching", {300, 100, 400, 140}, KW_PAIR_R, 2, 0},
        {"no limit", {1000, 100, 1100, 140}, KW_PAIR_R, -1, 700},
        {"direction not used", {300, 100, 400, 140}, KW_PAIR_R, 0, -1},
        {"no vertical overlap", {300, 141, 400, 180}, KW_PAIR_R, -1, -1},
        {"below", {250, 150, 260, 170}, KW_PAIR_D, 1, 10},
        {"above, beside the label", {310, 50, 320, 90}, KW_PAIR_U, -1, -1},
    };
    for (const auto& c : cases) {
        KW_KEYWORD kw = limits(0, 0, 0, 0);
        // Translates a KW_PAIR_ direction into the matching KW_DIR_ limit slot. The lookup holds
        // only while the KW_PAIR_ values run 0 to 3 in the order left, right, up, down. The other
        // three limits stay 0, so a case cannot pass through a neighbouring direction.
        const int slot[] = {KW_DIR_L, KW_DIR_R, KW_DIR_U, KW_DIR_D};
        kw.limit[slot[c.direction]] = c.limit;
        EXPECT_EQ(CheckPairing(&label, &c.value, &kw, 300, c.direction), c.gap) << c.name;
    }
}

// Label words with one live answer each at the given rectangle, and a number table of chains with
// the given boxes.
struct Pairs {
    // Owned here and deleted in the destructor. The words are heap objects, so growing the vector
    // moves pointers and not the records themselves.
    std::vector<Word*> words;
    KW_KEYWORD kw;
    KW_NUMBER_TBL t{};
    std::vector<std::vector<VUMOOCR_AREA>> boxes;
    explicit Pairs(KW_KEYWORD k) : kw(k) {}
    // label_words points into the store vector and not at memory of its own, so it is cleared
    // before anything is released. The arrays of the number table were allocated one by one in
    // finish() and are released the same way, the box rows before the array that holds them.
    ~Pairs() {
        kw.label_words = nullptr;
        for (Word* w : words)
            delete w;
        for (int32_t c = 0; c < t.chain_count; ++c)
            GR_FREE(t.boxes[c]);
        GR_FREE(t.boxes);
        GR_FREE(t.box_count);
        GR_FREE(t.paired_label);
    }
    // Adds a word with a single answer. Leaving bestSize at -1 counts all positions of the word as
    // matched; a smaller number makes a partial match. Call it before finish(), which copies the
    // records. The method must return void because ASSERT_EQ leaves it with a plain return.
    void word(const std::string& text, VUMOOCR_AREA rect, int bestSize = -1) {
        words.push_back(new Word(text));
        KW_MATCH_INFO& w = words.back()->w;
        ASSERT_EQ(kw_AllocAnswers(&w, 1), 0);
        w.cand_no = 1;
        w.cand_score[0] = 1;
        w.cand_area = static_cast<VUMOOCR_AREA*>(GR_CALLOC(1, sizeof(VUMOOCR_AREA)));
        w.cand_area[0] = rect;
        w.best_size = bestSize < 0 ? w.pos_no : bestSize;
    }
    void number(const std::vector<VUMOOCR_AREA>& b) { boxes.push_back(b); }
    // Call once, after the last word() and number(): it takes the address of the store's data and
    // sizes the number table from the boxes collected so far.
    void finish() {
        // The match records live in the words; the keyword borrows a contiguous copy.
        store.clear();
        // These are shallow copies: store and words share the same answer arrays, while plain
        // members such as counts are separate. The address is taken after the loop because
        // push_back may move the storage.
        for (Word* w : words)
            store.push_back(w->w);
        kw.label_words = store.data();
        kw.label_count = int32_t(store.size());
        t.chain_count = int32_t(boxes.size());
        t.boxes = static_cast<VUMOOCR_AREA**>(GR_CALLOC(boxes.size(), sizeof(VUMOOCR_AREA*)));
        t.box_count = static_cast<int32_t*>(GR_CALLOC(boxes.size(), sizeof(int32_t)));
        t.paired_label = static_cast<int32_t*>(GR_CALLOC(boxes.size(), sizeof(int32_t)));
        for (size_t c = 0; c < boxes.size(); ++c) {
            t.boxes[c] = static_cast<VUMOOCR_AREA*>(GR_CALLOC(boxes[c].size(), sizeof(VUMOOCR_AREA)));
            for (size_t b = 0; b < boxes[c].size(); ++b)
                t.boxes[c][b] = boxes[c][b];
            t.box_count[c] = int32_t(boxes[c].size());
            // -1 stands for a chain without a label. The 0 left by the zeroed allocation would
            // name the first word as its partner.
            t.paired_label[c] = -1;
        }
    }
    // Reads the chain paired with the word's single answer in direction d. Rows 0 to 3 of
    // cand_work hold the partner per direction and rows 4 to 7 the box of that chain, which is why
    // box() adds 4.
    int partner(int w, int d) const { return kw.label_words[w].cand_work[d][0]; }
    int box(int w, int d) const { return kw.label_words[w].cand_work[4 + d][0]; }
    std::vector<KW_MATCH_INFO> store;
};

TEST(KeywordPairing, NearestNumberAndBestDirection) {
    Pairs p(limits(-1, -1, -1, -1));
    p.word("合計", {500, 100, 580, 140});
    p.number({{300, 100, 450, 140}}); // left, 50 px
    p.number({{200, 100, 280, 140}}); // further left
    // Its gap is 300 - 140 = 160 px, more than the 50 px of the first number, so it loses although
    // it stands straight below the label.
    p.number({{500, 300, 580, 340}}); // far below
    p.finish();
    ASSERT_EQ(Pairing(400, &p.kw, &p.t), 0);
    // R finds nothing nearer and repeats L; U finds nothing; D finds the number below only when nearer.
    EXPECT_EQ(p.partner(0, KW_PAIR_L), 0);
    EXPECT_EQ(p.partner(0, KW_PAIR_R), 0);
    EXPECT_EQ(p.partner(0, KW_PAIR_U), 0);
    EXPECT_EQ(p.partner(0, KW_PAIR_D), 0);
    // Before this call all four directions name chain 0. BestPairing keeps the direction that
    // truly holds the nearest number and sets the others to -1.
    ASSERT_EQ(BestPairing(&p.kw, &p.t), 0);
    EXPECT_EQ(p.partner(0, KW_PAIR_L), 0);
    EXPECT_EQ(p.partner(0, KW_PAIR_R), -1);
    EXPECT_EQ(p.partner(0, KW_PAIR_U), -1);
    EXPECT_EQ(p.partner(0, KW_PAIR_D), -1);
}

TEST(KeywordPairing, ForeignCharactersBetweenLabelAndValue) {
    const struct {
        const char* name;
        std::string between; // the character standing between
        VUMOOCR_AREA at;
        // The box is checked for a cancelled pair too: after both boxes have failed, the partner
        // is -1 while the box index stays at 1.
        int partner, box;
    } cases[] = {
        {"an in-between colon", "：", {200, 100, 220, 140}, 0, 0},
        {"any other character cancels", "Ｘ", {200, 100, 220, 140}, -1, 1},
        // Below the shorter box's reach: the number falls back to it.
        {"a shorter box avoids it", "Ｘ", {200, 150, 220, 190}, 0, 1},
    };
    for (const auto& c : cases) {
        KeywordPage page;
        page.add(c.between, c.at.left, c.at.top, c.at.right, c.at.bottom);
        KW_KEYWORD kw = limits(0, -1, 0, 0);
        uint16_t colon = HalfToFull(code("："));
        // The keyword only borrows this local. It must be set before Pairs is built, because Pairs
        // takes its own copy of the keyword.
        kw.between = &colon;
        kw.between_count = 1;
        Pairs p(kw);
        p.word("合計", {100, 100, 180, 140});
        // One chain with two alternative boxes. The first reaches down to 200, so a character at
        // 150 to 190 is in its way; the second ends at 140 and passes above it.
        p.number({{300, 100, 400, 200}, {300, 100, 350, 140}});
        p.finish();
        ASSERT_EQ(Pairing(400, &p.kw, &p.t), 0);
        ASSERT_EQ(CheckOtherCharacter(&page.layout, &p.kw, &p.t), 0);
        EXPECT_EQ(p.partner(0, KW_PAIR_R), c.partner) << c.name;
        EXPECT_EQ(p.box(0, KW_PAIR_R), c.box) << c.name;
        // Drops the borrowed address of the local colon from the copy inside Pairs before the
        // objects go out of scope.
        p.kw.between = nullptr;
    }
}

TEST(KeywordPairing, OnlyTheBestMatchedWordsKeepTheirPairs) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, int>> words; // text and positions matched
        std::vector<int> kept;                          // partner of each word after the check
    } cases[] = {
        {"2/2 and 4/4 keep the longer", {{"合計", 2}, {"合計金額", 4}}, {-1, 1}},
        {"3/4 loses to 2/2", {{"合計", 2}, {"合計金額", 3}}, {0, -1}},
    };
    for (const auto& c : cases) {
        Pairs p(limits(0, -1, 0, 0));
        for (size_t i = 0; i < c.words.size(); ++i) {
            // Rows are 200 px apart, giving 100 to 140 and 300 to 340. Without vertical overlap
            // between rows, word i can pair only with number i, 40 px to its right.
            const uint16_t top = uint16_t(100 + 200 * i);
            p.word(c.words[i].first, {100, top, 260, uint16_t(top + 40)}, c.words[i].second);
            p.number({{300, top, 400, uint16_t(top + 40)}});
        }
        p.finish();
        ASSERT_EQ(Pairing(400, &p.kw, &p.t), 0);
        // A complete match beats a partial one even if fewer positions matched, so 2 of 2 wins
        // over 3 of 4. Among complete matches the longer word wins, so 4 of 4 beats 2 of 2.
        ASSERT_EQ(CheckMatchingPoint(&p.kw, &p.t), 0);
        for (size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(p.partner(int(i), KW_PAIR_R), c.kept[i]) << c.name << " word " << i;
        // The link must agree in both directions: a chain that is kept has to name the word that
        // kept it.
        for (size_t i = 0; i < c.words.size(); ++i)
            if (c.kept[i] >= 0) EXPECT_EQ(p.t.paired_label[c.kept[i]], int(i)) << c.name;
    }
}

// Lines appended to a page's layout, released with its lists.
struct Written {
    VUMOOCR_LAYOUT_STRUCTURE* layout;
    // Releases the lines, their pointer arrays and the rows, but not the characters the lines
    // point to. As a local declared after the page it runs before the page is destroyed, also when
    // an ASSERT leaves the test early.
    ~Written() {
        for (uint32_t i = 0; i < layout->domainCount; ++i) {
            GR_FREE(layout->domains[i]->chars);
            GR_FREE(layout->domains[i]->rows);
            GR_FREE(layout->domains[i]);
        }
        for (uint32_t i = 0; i < layout->rowCount; ++i)
            GR_FREE(layout->rows[i]);
        GR_FREE(layout->domains);
        GR_FREE(layout->rows);
    }
};

std::string textOf(const tagDomainColor* d) {
    std::string s;
    for (uint32_t i = 0; i < d->charCount; ++i) {
        const uint16_t c = d->chars[i]->code;
        // Two-byte codes are written high byte first, so 0x826B becomes 0x82 0x6B, which can be
        // compared with a Shift JIS string. A code of 0 adds nothing.
        if (c > 0xFF) s.push_back(char(c >> 8));
        if (c) s.push_back(char(c & 0xFF));
    }
    return s;
}

TEST(KeywordPairing, LabelAndValueLinesOnAPage) {
    KeywordPage page;
    const auto label = page.line("合計", 100, 100);
    const auto value = page.line("12,345", 300, 100);
    page.line("請求書", 100, 600);
    page.row(label);
    page.row(value);
    const auto cells = page.cellNumbers();
    KW_KEYWORD kw = limits(0, 3, 0, 0); // 150 px at 400 dpi: the value stands 110 px right
    kw.flags[KW_CLASS_NUM][0] = kw.flags[KW_CLASS_PER][0] = 1;
    Word total("合計"), missing("御見積金額");
    // Shallow copies that the matching functions fill in. The originals still hold the same
    // pointers, which matters for the release at the end.
    KW_MATCH_INFO words[] = {total.w, missing.w};
    kw.label_words = words;
    kw.label_count = 2;
    KW_NUMBER_TBL numbers{};
    // The order is fixed: matching finds the label on the page, segmentation builds the number
    // table, and pairing needs both. The checks after it work on the partners that Pairing wrote.
    ASSERT_EQ(WordMatching(&page.layout, 400, &kw, cells.data()), 0);
    ASSERT_EQ(NumberSegmentation(400, &page.layout, &kw, nullptr, &numbers, cells.data()), 0);
    ASSERT_EQ(Pairing(400, &kw, &numbers), 0);
    ASSERT_EQ(CheckOtherCharacter(&page.layout, &kw, &numbers), 0);
    ASSERT_EQ(BestPairing(&kw, &numbers), 0);
    ASSERT_EQ(CheckMatchingPoint(&kw, &numbers), 0);
    Written written{&page.layout};
    int32_t labels = -1, values = -1;
    // The 2 divides coordinates: the label at 100 is written at 50 and the value at 300 at 150.
    // The counters start at -1, so a function that leaves them untouched fails the test. The
    // second word is not on the page, hence one label line.
    ASSERT_EQ(SetWordMatchingResult(&kw, 2, &page.layout, &labels), 0);
    ASSERT_EQ(SetAreaResult(&kw, &numbers, 2, &page.layout, &values), 0);
    ASSERT_EQ(labels, 1);
    ASSERT_EQ(values, 1);
    ASSERT_EQ(page.layout.domainCount, 2u);
    EXPECT_EQ(page.layout.domains[0]->kind, 8);
    EXPECT_EQ(textOf(page.layout.domains[0]), formstest::sjis("合計"));
    EXPECT_EQ(page.layout.domains[0]->area.left, 50);
    EXPECT_EQ(page.layout.domains[1]->kind, 9);
    EXPECT_EQ(textOf(page.layout.domains[1]), formstest::sjis("12,345"));
    EXPECT_EQ(page.layout.domains[1]->area.left, 150);
    EXPECT_EQ(page.layout.domains[1]->owner, &page.root);
    FreeNumberTbl(&numbers);
    // Frees the answers through the copies. The originals are then reset so that they no longer
    // hold the released pointers.
    for (KW_MATCH_INFO& w : words)
        kw_FreeMatchInfo(&w);
    total.w = {};
    missing.w = {};
}

TEST(KeywordPairing, CancelWordsAgainstDates) {
    const struct {
        const char* name;
        std::string between;
        int partner;
    } cases[] = {
        {"a colon stands between", "：", 0},
        {"a bracket stands between", "「", 0},
        {"a letter stands between", "Ｘ", -1},
    };
    for (const auto& c : cases) {
        KeywordPage page;
        page.add(c.between, 200, 100, 220, 140);
        // No in-between list is set here, so the colon and the bracket are let through by the
        // cancel check itself and not by the keyword's own list.
        KW_KEYWORD kw = limits(0, -1, 0, 0);
        Pairs cancel(kw);
        cancel.word("有効期限", {100, 100, 180, 140});
        cancel.finish();
        Word date("*年");
        ASSERT_EQ(kw_AllocAnswers(&date.w, 1), 0);
        date.w.cand_no = 1;
        date.w.cand_score[0] = 3;
        date.w.cand_area = static_cast<VUMOOCR_AREA*>(GR_CALLOC(1, sizeof(VUMOOCR_AREA)));
        date.w.cand_area[0] = {240, 100, 400, 140};
        KW_SEGMENT_TABLE seg{};
        seg.words = &date.w;
        seg.word_count = 1;
        // The cancel list is the same array as the label list, so the partners written by the
        // cancel functions can be read back through partner().
        cancel.kw.cancel_words = cancel.kw.label_words;
        cancel.kw.cancel_count = cancel.kw.label_count;
        ASSERT_EQ(CancelPairing(400, &cancel.kw, &seg), 0);
        ASSERT_EQ(CancelCheckOtherCharacter(&page.layout, &cancel.kw, &seg), 0);
        ASSERT_EQ(CancelBestPairing(&cancel.kw, &seg), 0);
        EXPECT_EQ(cancel.partner(0, KW_PAIR_R), c.partner) << c.name;
        // The left limit is 0 and the date stands on the right, so no partner may remain on this
        // side.
        EXPECT_EQ(cancel.partner(0, KW_PAIR_L), -1) << c.name;
    }
}

} // namespace
