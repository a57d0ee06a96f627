// Text domains from recognised characters: fitting to the area, overlap cuts, reading order,
// division into groups, blocks of characters and the one-character domains of what is left.
#include "regions/ryouiki/Segment4Text.h"

#include "api/ThreadData.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"
#include "tables/celllink/Segment4.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

bool same(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Ties InitElemset and DelElemset to a scope. Don't copy a Set, or both destructors would delete
// the same contents. The pointer from add stays valid for reading results, since the functions
// under test change the rectangles in place.
struct Set {
    Elemset s;
    Set() { InitElemset(&s); }
    ~Set() { DelElemset(&s); }
    Element* add(uint16_t xs, uint16_t ys, uint16_t xe, uint16_t ye) {
        Element* e = CreateElementRect(ELEM_BASE, ELEM_FREE, 0, xs, ys, xe, ye);
        AddElemset(&s, e);
        return e;
    }
};

// Both ends are inclusive: a rectangle from 5 to 5 is one pixel wide, and two rectangles sharing
// an edge value overlap.
VUMOOCR_AREA rectOf(const Element* e) {
    return VUMOOCR_AREA{e->xs, e->ys, e->xe, e->ye};
}

class TextDomains4 : public ::testing::Test {
protected:
    void SetUp() override {
        // The initialiser of a static local runs once, so the process is attached a single time
        // although SetUp runs for each test.
        static const bool attached = [] {
            AttachProcess();
            return true;
        }();
        (void)attached;
        // A fatal failure in SetUp keeps the test body from running without the thread's data.
        ASSERT_NE(nullptr, GetThreadSharedData());
    }
};

TEST_F(TextDomains4, FittingClipsToTheAreaAndKeepsTheLargerSideOfACut) {
    VUMOOCR_AREA out[1];
    VUMOOCR_IMAGE area{};
    area.area = VUMOOCR_AREA{100, 100, 400, 400};
    const struct {
        const char* what;
        VUMOOCR_AREA exclusion; // all zero: none
        // With rect rows 140 to 200, an exclusion of rows 150 to 160 leaves 10 rows above and 40
        // below, so the bottom wins. Rows 169 to 171 leave 29 on either side, and the tie goes to
        // the bottom, or to the right when cut by columns. A rect wholly inside an exclusion
        // shrinks to its left column rather than to nothing.
        VUMOOCR_AREA rect, want;
    } cases[] = {
        {"clipped to the area", {}, {90, 390, 120, 420}, {100, 390, 120, 400}},
        {"inside an exclusion collapses", {150, 150, 250, 250}, {160, 160, 200, 200}, {160, 160, 160, 200}},
        {"cut across: larger bottom kept", {140, 150, 260, 160}, {150, 140, 200, 200}, {150, 161, 200, 200}},
        {"cut across: larger top kept", {140, 180, 260, 190}, {150, 140, 200, 200}, {150, 140, 200, 179}},
        {"cut across on a tie: bottom", {140, 169, 260, 171}, {150, 140, 200, 200}, {150, 172, 200, 200}},
        {"cut down on a tie: right", {169, 130, 171, 210}, {140, 150, 200, 200}, {172, 150, 200, 200}},
        {"notch from the right keeps the left",
         {190, 160, 260, 170},
         {150, 150, 200, 200},
         {150, 150, 189, 200}},
        {"exclusion inside: unchanged", {170, 170, 180, 180}, {150, 150, 200, 200}, {150, 150, 200, 200}},
    };
    for (const auto& c : cases) {
        const bool none = same(c.exclusion, VUMOOCR_AREA{});
        out[0] = c.exclusion;
        area.outAreas = none ? nullptr : out;
        area.outAreaCount = none ? 0 : 1;
        VUMOOCR_AREA fitted{};
        // Returns 1 when the fitted rectangle differs from the input and 0 when it is unchanged;
        // the output is filled in both cases.
        const int32_t changed = adjust_area_fit_to_image_emf(&area, &c.rect, &fitted);
        EXPECT_TRUE(same(c.want, fitted)) << c.what << ": " << fitted.left << "," << fitted.top << ","
                                          << fitted.right << "," << fitted.bottom;
        EXPECT_EQ(same(c.want, c.rect) ? 0 : 1, changed) << c.what;
    }
}

TEST_F(TextDomains4, OverlapsAreCutSmallestFirstSinglePixelsNever) {
    {
        // Touching along a column: cut apart.
        Set s;
        // The two share column 20, because the edges are inclusive.
        Element* a = s.add(10, 10, 20, 20);
        Element* b = s.add(20, 10, 30, 20);
        ASSERT_EQ(0, adjust_overlapping_area_emf(&s.s));
        EXPECT_LT(a->xe, b->xs);
        // Which of the two gives up the shared column is left open: a may end at 19 or keep 20, as
        // long as b starts after it.
        EXPECT_TRUE(same(VUMOOCR_AREA{10, 10, 19, 20}, rectOf(a)) ||
                    same(VUMOOCR_AREA{10, 10, 20, 20}, rectOf(a)));
    }
    {
        Set s;
        // Identical single pixels can't be cut apart without one of them vanishing, so they stay
        // as they are and the call still succeeds.
        Element* a = s.add(5, 5, 5, 5);
        Element* b = s.add(5, 5, 5, 5);
        ASSERT_EQ(0, adjust_overlapping_area_emf(&s.s));
        EXPECT_TRUE(same(VUMOOCR_AREA{5, 5, 5, 5}, rectOf(a)));
        EXPECT_TRUE(same(VUMOOCR_AREA{5, 5, 5, 5}, rectOf(b)));
    }
    {
        // a overlaps b slightly and c much: b is cut first; c, which no longer meets the shrunken a
        // after the cut against b, keeps its rectangle.
        Set s;
        // All three pairs meet at first: a and b in 93 pixels (3 columns by 31 rows), a and c in
        // 58 (2 rows by 29 columns), b and c in 6. The checks demand that no pair meets afterwards
        // and leave open which rectangle gave way.
        Element* a = s.add(10, 10, 40, 40);
        Element* b = s.add(38, 10, 60, 40); // overlap 3 columns
        Element* c = s.add(12, 39, 40, 70); // overlap 2 rows but wider
        ASSERT_EQ(0, adjust_overlapping_area_emf(&s.s));
        for (const Element* x : {a, b, c})
            for (const Element* y : {a, b, c})
                if (x != y)
                    EXPECT_FALSE(x->xs <= y->xe && y->xs <= x->xe && x->ys <= y->ye && y->ys <= x->ye)
                        << rectOf(x).left << "," << rectOf(x).top << " meets " << rectOf(y).left << ","
                        << rectOf(y).top;
    }
    {
        // b keeps no row below the centre line: a stops short of it and the two never overlap.
        Set s;
        // b lies wholly inside a, touching its bottom row, so the cut has to take rows from a.
        Element* a = s.add(10, 10, 30, 30);
        Element* b = s.add(12, 29, 28, 30);
        ASSERT_EQ(0, adjust_overlapping_area_emf(&s.s));
        EXPECT_FALSE(a->ys <= b->ye && b->ys <= a->ye && a->xs <= b->xe && b->xs <= a->xe);
    }
}

TEST_F(TextDomains4, ReadingOrderNeedsCutOverlaps) {
    Set s;
    s.add(10, 10, 30, 30);
    s.add(20, 20, 40, 40);
    // Sorting refuses a set with overlaps and returns 14. The same set sorts once
    // adjust_overlapping_area_emf has cut it, so that call has to come first.
    EXPECT_EQ(14, sort_elemset_by_reading_order_emf(&s.s, 1));
    ASSERT_EQ(0, adjust_overlapping_area_emf(&s.s));
    EXPECT_EQ(0, sort_elemset_by_reading_order_emf(&s.s, 1));

    // One line whose later characters sit a little higher, then a second line.
    Set line;
    // The characters are added from right to left, so insertion order can't pass for reading
    // order. The tops differ by up to 4 pixels in boxes 21 rows high, which must still count as
    // one line.
    const uint16_t tops[] = {12, 10, 8, 11};
    for (int i = 3; i >= 0; --i)
        line.add(uint16_t(10 + 30 * i), tops[i], uint16_t(30 + 30 * i), uint16_t(tops[i] + 20));
    line.add(10, 50, 30, 70);
    line.add(40, 52, 60, 72);
    ASSERT_EQ(0, sort_elemset_by_reading_order_emf(&line.s, 1));
    // The jump from 100 back to 10 is the start of the second line, whose tops are 50 and 52.
    const uint16_t xs[] = {10, 40, 70, 100, 10, 40};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(xs[i], line.s.items[i]->xs) << i;
    Elemset groups;
    InitElemset(&groups);
    // Works on the sorted set and makes one group per line, with the line's characters in the
    // group's child set.
    ASSERT_EQ(0, divide_elemset_by_reading_order_emf(&line.s, &groups, 1));
    ASSERT_EQ(2, groups.count);
    EXPECT_EQ(4, groups.items[0]->child.count);
    EXPECT_EQ(2, groups.items[1]->child.count);
    EXPECT_EQ(ELEM_GROUP4, groups.items[0]->kind);
    // The group covers its members: top 8 is the highest character's, bottom 32 is 12 + 20 from
    // the lowest, and right 120 is 30 + 90.
    EXPECT_TRUE(same(VUMOOCR_AREA{10, 8, 120, 32}, rectOf(groups.items[0])));
    DelElemset(&groups);
}

// A page of text lines: "words" of 20 x 24 character boxes, 4 pixels apart, 24 between words.
struct TextPage {
    std::vector<VUMOOCR_CHAR> chars;
    std::vector<std::string> lines;
    // Stays all zero, so blocks have to be found from the character rectangles and not from
    // pixels.
    std::vector<uint8_t> bits;
    // Its bits pointer refers to the vector above, so a copied TextPage would still point at the
    // original's pixels.
    VUMOOCR_IMAGE image{};
    TextPage(const std::vector<std::string>& text, uint16_t left, uint16_t top, bool withSpaces)
        : lines(text), bits(size_t(100) * 800) {
        for (size_t l = 0; l < text.size(); ++l) {
            int x = left;
            // Lines are 40 pixels apart with boxes 24 high, which leaves 16 empty rows between
            // them.
            const int y = top + int(l) * 40;
            for (char ch : text[l]) {
                if (ch == ' ') {
                    if (withSpaces) {
                        VUMOOCR_CHAR c{};
                        c.cand[0].code = 0x20;
                        c.rect = VUMOOCR_AREA{uint16_t(x), uint16_t(y), uint16_t(x + 19), uint16_t(y + 23)};
                        chars.push_back(c);
                    }
                    // The position advances with or without a space record, so both variants have
                    // the same letter rectangles. Across a space the next letter starts 48 pixels
                    // after the previous one, a gap of 28 against 4 inside a word.
                    x += 24;
                    continue;
                }
                VUMOOCR_CHAR c{};
                c.cand[0].code = uint16_t(ch);
                c.certainty = 900;
                c.rect = VUMOOCR_AREA{uint16_t(x), uint16_t(y), uint16_t(x + 19), uint16_t(y + 23)};
                chars.push_back(c);
                x += 24;
            }
        }
        image.resolution = 200;
        image.rowBytes = 100;
        image.rows = 800;
        image.bits = bits.data();
        image.area = VUMOOCR_AREA{0, 0, 799, 799};
    }
};

// Reads characters up to the VUMOOCR_CODE_DOMAIN_END record, without which the loop would run on.
// rectsOk is cleared on a mismatch and not set otherwise, so the caller starts it at true and can
// collect over several domains.
std::string textOf(const VUMOOCR_DOMAIN4& d, bool* rectsOk, const std::vector<VUMOOCR_CHAR>& in) {
    std::string s;
    for (const VUMOOCR_CHAR* c = d.chars; c->cand[0].code != VUMOOCR_CODE_DOMAIN_END; ++c) {
        const uint16_t k = c->cand[0].code;
        // These records have no place on the page and must carry zero rectangles: line feed,
        // space, the Shift-JIS wide space 0x8140 and the codes from 0xFFFD up.
        const bool special = k == 10 || k == 32 || k == 0x8140 || k >= 0xFFFD;
        if (special) {
            if (!same(c->rect, VUMOOCR_AREA{}) || !same(c->rect2, VUMOOCR_AREA{})) *rectsOk = false;
        } else {
            bool found = false;
            // Code and rectangle must match the same input character, which shows that letters
            // were carried over with their own positions.
            for (const VUMOOCR_CHAR& i : in)
                if (i.cand[0].code == k && same(i.rect, c->rect)) found = true;
            if (!found) *rectsOk = false;
        }
        if (k == 10)
            s += '\n';
        else if (k < 0x80)
            s += char(k);
    }
    return s;
}

TEST_F(TextDomains4, BlocksComeOutInReadingOrderWithSpacesAndLineFeeds) {
    for (const bool withSpaces : {false, true}) {
        TextPage p({"ABC DEFG HI", "JKLMN OP QR", "STU VWX"}, 100, 100, withSpaces);
        // Zero means the character is still free; the call sets 1 for those it puts into a block.
        std::vector<int32_t> flags(p.chars.size(), 0);
        VUMOOCR_SEGMENT4_RESULT r{};
        ASSERT_EQ(0u, vumo_ocr_textblock_emf(p.chars.data(), int32_t(p.chars.size()), 4, flags.data(), &r,
                                             p.image));
        ASSERT_GE(r.domainCount, 1);
        std::string all;
        bool rectsOk = true;
        // The number of blocks is left open. Joining their text in result order still catches a
        // wrong sequence.
        for (int i = 0; i < r.domainCount; ++i) {
            EXPECT_EQ(0, r.domains[i].attribute1) << "horizontal blocks have direction 0";
            all += textOf(r.domains[i], &rectsOk, p.chars);
        }
        EXPECT_TRUE(rectsOk);
        std::string letters;
        for (char c : all)
            if (c != ' ' && c != '\n') letters += c;
        EXPECT_EQ("ABCDEFGHIJKLMNOPQRSTUVWX", letters) << all;
        // Words stay whole, gaps between them become spaces (how many is the space insertion's
        // choice), each line ends with a line feed.
        std::string words;
        // Runs of spaces shrink to one, so the comparison doesn't depend on how many were
        // inserted.
        for (char c : all)
            if (!(c == ' ' && !words.empty() && words.back() == ' ')) words += c;
        EXPECT_EQ("ABC DEFG HI\nJKLMN OP QR\nSTU VWX\n", words);
        // Space records are exempt, because their flags are not part of what is checked here.
        for (size_t i = 0; i < flags.size(); ++i)
            if (p.chars[i].cand[0].code != 0x20) EXPECT_EQ(1, flags[i]) << i;
        Free_Segment4_emf_Result(&r);
    }
}

TEST_F(TextDomains4, ExclusionsAndTakenCharactersAreLeftOut) {
    TextPage p({"ABCD", "EFGH"}, 100, 100, false);
    std::vector<int32_t> flags(p.chars.size(), 0);
    flags[0] = 1;                                     // A taken before
    // In the second line F spans 124 to 143 and G 148 to 167. The exclusion starts at 140, so it
    // touches F but not its centre, and F stays.
    VUMOOCR_AREA excluded[] = {{140, 140, 200, 170}}; // over G and H's centres
    p.image.outAreas = excluded;
    p.image.outAreaCount = 1;
    VUMOOCR_SEGMENT4_RESULT r{};
    ASSERT_EQ(0u,
              vumo_ocr_textblock_emf(p.chars.data(), int32_t(p.chars.size()), 4, flags.data(), &r, p.image));
    std::string all;
    bool ok = true;
    for (int i = 0; i < r.domainCount; ++i)
        all += textOf(r.domains[i], &ok, p.chars);
    std::string letters;
    for (char c : all)
        if (c != ' ' && c != '\n') letters += c;
    EXPECT_EQ("BCDEF", letters);
    // Excluded characters keep flag 0, so a later step can still tell them from those put into a
    // block.
    EXPECT_EQ(0, flags[6]);
    EXPECT_EQ(0, flags[7]);
    Free_Segment4_emf_Result(&r);
    // The third argument is 4 in the successful calls; with 2 the call is refused.
    EXPECT_EQ(0x2000Eu,
              vumo_ocr_textblock_emf(p.chars.data(), int32_t(p.chars.size()), 2, flags.data(), &r, p.image));
}

TEST_F(TextDomains4, EveryFailedAllocationLeavesTheResultEmpty) {
    TextPage p({"ABC DEFG", "HIJ KL"}, 100, 100, true);
    int failed = 0;
    // Fails the k-th allocation for growing k until a run finishes before reaching it, which means
    // that all of its allocations have been tried. The upper bound merely stops a runaway loop.
    for (int64_t k = 1; k < 50000; ++k) {
        std::vector<int32_t> flags(p.chars.size(), 0);
        VUMOOCR_SEGMENT4_RESULT r{};
        glyphread::memctl::failNthAllocation(k);
        const uint32_t rc =
            vumo_ocr_textblock_emf(p.chars.data(), int32_t(p.chars.size()), 4, flags.data(), &r, p.image);
        // Read before the hook is disarmed, and disarmed before the checks and the cleanup, so
        // those can't run into the armed failure.
        const bool reached = glyphread::memctl::allocationsSinceArmed() >= k;
        glyphread::memctl::failNthAllocation(0);
        if (!reached) {
            EXPECT_EQ(0u, rc);
            Free_Segment4_emf_Result(&r);
            break;
        }
        // Some failed allocations are tolerated and the call still succeeds; its result then has
        // to be freed as usual.
        if (rc == 0) {
            Free_Segment4_emf_Result(&r);
            continue;
        }
        ++failed;
        EXPECT_EQ(nullptr, r.domains) << k;
        EXPECT_EQ(0, r.domainCount) << k;
    }
    // Guards against a loop that ends early or a hook that has no effect.
    EXPECT_GT(failed, 20);
}

TEST_F(TextDomains4, LeftOverBaseJoinsABlockHoldingMostOfItsLine) {
    Set chars, lines, blocks;
    // A block around one line.
    Element* line = CreateElementRect(ELEM_GYOU, ELEM_FREE, 0, 10, 10, 100, 30);
    AddElemset(&lines.s, line);
    Element* block = CreateElementRect(ELEM_DAN, ELEM_FREE, 1, 10, 10, 100, 30);
    // The line sits both in the list of lines and in its block, which is how a line already placed
    // in a block is recognised.
    AddElemset(&block->child, line);
    AddElemset(&blocks.s, block);
    Set bases;
    // Mostly inside the block: joins it (its new line is added to the block).
    Element* in = bases.add(60, 12, 90, 34);
    ASSERT_EQ(0, add_base_elem_to_dan_set_emf(in, &chars.s, &lines.s, &blocks.s));
    EXPECT_EQ(1, blocks.s.count);
    EXPECT_EQ(2, block->child.count);
    // The block grew from 30 to 34 to take in the new line.
    EXPECT_EQ(34, block->ye);
    // Far away: a block of its own.
    Element* out = bases.add(300, 300, 320, 320);
    ASSERT_EQ(0, add_base_elem_to_dan_set_emf(out, &chars.s, &lines.s, &blocks.s));
    ASSERT_EQ(2, blocks.s.count);
    EXPECT_EQ(1, blocks.s.items[1]->dir);
    EXPECT_TRUE(same(VUMOOCR_AREA{300, 300, 320, 320}, rectOf(blocks.s.items[1])));
    // Again: its line is already in a block, nothing changes.
    ASSERT_EQ(0, add_base_elem_to_dan_set_emf(out, &chars.s, &lines.s, &blocks.s));
    EXPECT_EQ(2, blocks.s.count);
    // chars holds two elements, one for each base; the repeated call added none.
    EXPECT_EQ(3, chars.s.count + 1);
}

TEST_F(TextDomains4, CheckListAppendsSingleDomainsAfterTheOthers) {
    TextPage p({"AB C"}, 100, 100, true);
    VUMOOCR_SEGMENT4_RESULT r{};
    r.domains = static_cast<VUMOOCR_DOMAIN4*>(GR_CALLOC(1, sizeof(VUMOOCR_DOMAIN4)));
    r.domainCount = 1;
    // A marker to show that the existing domain survives when the list grows.
    r.domains[0].kind = 7;
    {
        // Everything taken, or only spaces left: nothing changes.
        std::vector<int32_t> marks(p.chars.size(), 1);
        marks[2] = 0; // the space
        ASSERT_EQ(0, check_list_emf(p.chars.data(), int32_t(p.chars.size()), marks.data(), &r));
        EXPECT_EQ(1, r.domainCount);
        // A left-over space is marked as taken although it gets no domain.
        EXPECT_EQ(1, marks[2]);
    }
    std::vector<int32_t> marks = {0, 1, 0, 0}; // A, space, C left
    ASSERT_EQ(0, check_list_emf(p.chars.data(), int32_t(p.chars.size()), marks.data(), &r));
    // The old domain plus one each for A and C; the free space gives none.
    ASSERT_EQ(3, r.domainCount);
    EXPECT_EQ(7, r.domains[0].kind);
    const uint16_t codes[] = {'A', 'C'};
    const size_t from[] = {0, 3};
    for (int i = 0; i < 2; ++i) {
        const VUMOOCR_DOMAIN4& d = r.domains[1 + i];
        // Single-character domains carry 1 here, unlike the horizontal blocks, which carry 0.
        EXPECT_EQ(1, d.attribute1);
        EXPECT_EQ(codes[i], d.chars[0].cand[0].code);
        EXPECT_TRUE(same(p.chars[from[i]].rect, d.chars[0].rect));
        EXPECT_TRUE(same(p.chars[from[i]].rect, d.area));
    }
    // More single domains than a signed 16-bit count holds are refused, and nothing changes.
    std::vector<VUMOOCR_CHAR> many(32768);
    for (VUMOOCR_CHAR& c : many)
        c.cand[0].code = 'A';
    std::vector<int32_t> none(many.size(), 0);
    EXPECT_EQ(8, check_list_emf(many.data(), int32_t(many.size()), none.data(), &r));
    EXPECT_EQ(3, r.domainCount);
    Free_Segment4_emf_Result(&r);
}

} // namespace
