// Number nodes, their links and chains, cuts at currency words and the chain boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeywordPage.h"
#include "memctl/AllocFailHook.h"

using formstest::code;
using formstest::KeywordPage;
using formstest::Word;

namespace {

// Checks how digits, separators and currency signs on a page become chains of number nodes.
// ExtractNumber picks the nodes and MakeLink joins neighbours, while NumberSegmentation goes from
// the page to finished chains, cut at currency words and given their boxes. The results collect in
// one KW_NUMBER_TBL, which this holder zeroes at the start and releases at scope exit, also when
// an assertion leaves the test early. Chains are linked lists of node numbers, ended by a negative
// next, and char_index leads from a node back to its page character.
struct Numbers {
    KW_NUMBER_TBL t{};
    ~Numbers() { FreeNumberTbl(&t); }
    // Each chain's characters from its head.
    std::vector<std::vector<int>> chains() const {
        std::vector<std::vector<int>> out;
        for (int32_t c = 0; c < t.chain_count; ++c) {
            out.emplace_back();
            for (int32_t k = t.chain_head[c]; k >= 0; k = t.next[k])
                out.back().push_back(t.char_index[k]);
        }
        return out;
    }
};

KW_KEYWORD numberKeyword() {
    KW_KEYWORD kw{};
    // The second index picks one of two flag sets. These classes are switched on in set 0 only,
    // the one selected by passing 0 to ExtractNumber.
    kw.flags[KW_CLASS_NUM][0] = kw.flags[KW_CLASS_PER][0] = kw.flags[KW_CLASS_YEN][0] = 1;
    return kw;
}

TEST(NumberChains, SegmentationOfAmounts) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, int>> texts; // text and its left edge, all on one line
        std::vector<std::string> chains;
    } cases[] = {
        {"1,234 is one chain", {{"1,234", 100}}, {"1,234"}},
        {"cut after the currency word", {{"1000円23", 100}}, {"1000円", "23"}},
        {"a single remainder is dropped", {{"1000円2", 100}}, {"1000円"}},
        // 0.4 inch at 400 dpi is 160 px: beyond the reach of r / 4.
        {"two numbers far apart", {{"12", 100}, {"34", 100 + 90 + 160}}, {"12", "34"}},
        {"a letter between digits does not block the links", {{"1A2", 100}}, {"12"}},
    };
    // In "1A2" the 1 ends at 140 and the 2 starts at 200. The A is no number node, and the gap of
    // 60 px is within r / 4 = 100 px, so the digits link across it.
    for (const auto& c : cases) {
        KeywordPage page;
        std::string all;
        std::vector<int> chars;
        for (const auto& [text, left] : c.texts) {
            for (int i : page.line(text, left, 100))
                chars.push_back(i);
        }
        const auto cells = page.cellNumbers();
        KW_KEYWORD kw = numberKeyword();
        KW_SEGMENT_TABLE seg{};
        Word yen("*円");
        // The table only borrows the word; yen releases it, so seg must not be passed to
        // FreeKeyWord.
        seg.words = &yen.w;
        seg.word_count = 1;
        Numbers n;
        ASSERT_EQ(NumberSegmentation(400, &page.layout, &kw, &seg, &n.t, cells.data()), 0) << c.name;
        std::vector<std::string> got;
        for (const auto& chain : n.chains()) {
            std::string s;
            for (int i : chain) {
                const uint16_t code = page.chars[size_t(i)]->code;
                // Two-byte codes are written high byte first, so the string compares with the
                // Shift-JIS form of the expected text, in which digits take one byte.
                if (code > 0xFF) s.push_back(char(code >> 8));
                s.push_back(char(code & 0xFF));
            }
            got.push_back(s);
        }
        std::vector<std::string> want;
        for (const auto& s : c.chains)
            want.push_back(formstest::sjis(s));
        EXPECT_EQ(got, want) << c.name;
        for (int32_t k = 0; k < n.t.chain_count; ++k) {
            EXPECT_EQ(n.t.box_count[k], 1) << c.name;
            EXPECT_EQ(n.t.paired_label[k], -1) << c.name;
        }
    }
}

TEST(NumberChains, BoxesOfOneChain) {
    KeywordPage page;
    const auto chars = page.line("1,234", 100, 100);
    // The fourth character reads as a digit only by its second candidate.
    page.chars[size_t(chars[3])]->code = code("Z");
    page.chars[size_t(chars[3])]->moreCands[0].code = '3';
    KW_KEYWORD kw = numberKeyword();
    Numbers n;
    // Currency words and cell numbers are optional; with null for both, the chain is neither cut
    // nor confined to cells.
    ASSERT_EQ(NumberSegmentation(400, &page.layout, &kw, nullptr, &n.t, nullptr), 0);
    EXPECT_EQ(n.t.node_no, 5);
    ASSERT_EQ(n.chains(), (std::vector<std::vector<int>>{chars}));
    // The whole chain comes first and runs from 100 to 340. The second box stops at 240, after
    // "1,2", and so offers a reading without the doubtful character and what follows it.
    ASSERT_EQ(n.t.box_count[0], 2);
    EXPECT_EQ(n.t.boxes[0][0].left, 100);
    EXPECT_EQ(n.t.boxes[0][0].right, 100 + 5 * 50 - 10);
    EXPECT_EQ(n.t.boxes[0][1].right, 100 + 3 * 50 - 10); // cut before the second-candidate node
}

TEST(NumberChains, StackedDigitsAreLinkedToNothing) {
    KeywordPage page;
    // Both are only 18 px high, but their width of 20 px is enough to make them nodes. They lie
    // one above the other, so the 3 to their right has two possible predecessors and is linked to
    // neither.
    const int upper = page.add("1", 0, 0, 20, 18), lower = page.add("2", 0, 22, 20, 40);
    const int right = page.add("3", 30, 0, 50, 40);
    KW_KEYWORD kw = numberKeyword();
    Numbers n;
    ASSERT_EQ(ExtractNumber(400, &page.layout, &kw, &n.t, 0, nullptr, 0, nullptr, 0), 0);
    ASSERT_EQ(MakeLink(400, &page.layout, &n.t, nullptr), 0);
    // Character numbers can index the node arrays here because all three characters became nodes
    // in page order.
    EXPECT_EQ(n.t.next[upper], -1);
    EXPECT_EQ(n.t.next[lower], -1);
    EXPECT_EQ(n.t.prev[right], -1);
    EXPECT_EQ(n.t.chain_count, 3);
}

TEST(NumberChains, NodesBySizeAndCodeList) {
    KeywordPage page;
    page.add("5", 0, 0, 15, 15);  // below r / 20 = 20 px both ways: no digit node
    page.add(",", 20, 0, 25, 5);  // a separator at any size
    page.add("#", 30, 0, 35, 5);  // only by the code list
    page.add("6", 40, 0, 45, 20); // 20 px high: a node
    KW_KEYWORD kw = numberKeyword();
    Numbers plain;
    ASSERT_EQ(ExtractNumber(400, &page.layout, &kw, &plain.t, 0, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(std::vector<int>(plain.t.char_index, plain.t.char_index + plain.t.node_no),
              (std::vector<int>{1, 3}));
    // The list holds the full-width form while the page has a half-width #, so the match does not
    // depend on width.
    uint16_t extra = code("＃");
    kw.extra_codes = &extra;
    kw.extra_count = 1;
    Numbers listed;
    ASSERT_EQ(ExtractNumber(400, &page.layout, &kw, &listed.t, 0, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(std::vector<int>(listed.t.char_index, listed.t.char_index + listed.t.node_no),
              (std::vector<int>{1, 2, 3}));
    // The second flags select other classes.
    KW_KEYWORD second{};
    // Only the digit class is on, and only in set 1. Set 0 therefore yields nothing, while set 1
    // yields the 6: the 5 is too small and the comma is not selected by this class.
    second.flags[KW_CLASS_NUM][1] = 1;
    Numbers none, some;
    ASSERT_EQ(ExtractNumber(400, &page.layout, &second, &none.t, 0, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(none.t.node_no, 0);
    ASSERT_EQ(ExtractNumber(400, &page.layout, &second, &some.t, 1, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(some.t.node_no, 1);
}

TEST(NumberChains, MemoryExhaustionAtEveryStep) {
    KeywordPage page;
    page.line("1000円23", 100, 100);
    KW_KEYWORD kw = numberKeyword();
    KW_SEGMENT_TABLE seg{};
    Word yen("*円");
    seg.words = &yen.w;
    seg.word_count = 1;
    // Here the first success ends the loop, since each refused allocation must return the error
    // code. The table is created anew in every pass, so whatever a failed run left in it is
    // released before the next.
    for (int64_t n = 1;; ++n) {
        Numbers t;
        glyphread::memctl::failNthAllocation(n);
        const int32_t r = NumberSegmentation(400, &page.layout, &kw, &seg, &t.t, nullptr);
        glyphread::memctl::failNthAllocation(0);
        if (r == 0) break;
        EXPECT_EQ(r, 0x10001);
    }
}

} // namespace
