// Character categories and position patterns of value patterns and plain items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormsTestUtil.h"
#include "forms/verifydata/VerifyData.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

using formstest::sjis;

namespace {

// One element of an area and the pattern it makes.
struct Element {
    std::string pattern; // UTF-8
    std::vector<uint8_t> categories;
    std::vector<uint16_t> codes;
    // By default an element occurs exactly once, so a star pattern gives a single position.
    int32_t minimum = 1, maximum = 1;
};

// Turns the elements into the linked records that the builders take. The records point into
// patterns and source, and exp points into elements, so the area has to stay in place while exp is
// in use.
struct Area {
    std::vector<std::string> patterns;
    std::vector<Element> source;
    std::vector<VUMOOCR_REGULAR_EXP> elements;
    VUMOOCR_HIER_REGULAR_EXP exp{};
    explicit Area(std::vector<Element> es) : source(std::move(es)) {
        // All patterns are converted before the first address is taken below, because a growing
        // vector would move the strings. For the same reason exp is linked after the last record
        // has been added.
        for (auto& e : source)
            patterns.push_back(sjis(e.pattern));
        for (size_t i = 0; i < source.size(); ++i) {
            VUMOOCR_REGULAR_EXP r{};
            r.pattern = patterns[i].data();
            r.categories = source[i].categories.data();
            r.categoryCount = int32_t(source[i].categories.size());
            r.codes = source[i].codes.data();
            r.codeCount = int32_t(source[i].codes.size());
            r.minimum = source[i].minimum;
            r.maximum = source[i].maximum;
            elements.push_back(r);
        }
        exp.elements = elements.data();
        exp.elementCount = int32_t(elements.size());
    }
};

// Receives the outputs of a position builder: for each of the n positions a code list with its
// count, a flag for each direction and, if asked for, a depth per code. The destructor frees them
// all, using n as the number of positions.
struct Pattern {
    uint16_t** codes = nullptr;
    uint32_t* counts = nullptr;
    uint8_t* forward = nullptr;
    uint8_t* backward = nullptr;
    int32_t** depths = nullptr;
    uint32_t n = 0;
    ~Pattern() { vda_FreeCategoryPart(&codes, &counts, &forward, &backward, n, &depths); }
    // A position open to any character has no codes and a count of 0, which gives an empty vector.
    std::vector<uint16_t> at(uint32_t p) const { return {codes[p], codes[p] + counts[p]}; }
    std::string flags(const uint8_t* f) const { return std::string(f, f + n); }
};

std::vector<uint16_t> range(uint16_t from, uint16_t to) {
    std::vector<uint16_t> out;
    // The counter is wider than the codes, so a range ending at 0xFFFF would still finish instead
    // of wrapping round to 0.
    for (uint32_t c = from; c <= to; ++c)
        out.push_back(uint16_t(c));
    return out;
}

std::vector<uint16_t> cat(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(PositionPatterns, CodeListsOfAStar) {
    // Ten full-width digits followed by the ten half-width ones; the expected lists depend on this
    // order, not just on the content.
    const auto digits = cat(range(0x824F, 0x8258), range(0x30, 0x39));
    const auto hiragana = range(0x829F, 0x82F1);
    struct Case {
        const char* name;
        Element e;
        std::vector<uint16_t> codes;
    } cases[] = {
        {"digits, full width first", {"*", {1}, {}}, digits},
        {"hiragana, a code and its counterpart", {"*", {5}, {0x41}}, cat(hiragana, {0x41, 0x8260})},
        {"a code in a range is not repeated, its counterpart is added",
         {"*", {1}, {0x8250}},
         cat(digits, {})},
        {"full-width code: half-width counterpart", {"*", {5}, {0x8261}}, cat(hiragana, {0x8261, 0x42})},
        {"category 7: any character", {"*", {7, 1}, {0x41}}, {}},
        {"punctuation and hyphens", {"*", {3, 4}, {}}, {0x8143, 0x2C, 0x8144, 0x2E, 0x817C, 0x2D}},
    };
    for (const auto& c : cases) {
        // The order is category codes first, then each explicit code followed by its counterpart
        // in the other width. A code that is listed already is not added again, so 0x8250 leaves
        // the digit list as it was.
        Area a({c.e});
        Pattern p;
        ASSERT_EQ(
            vda_MakeCategoryPart(&a.exp, &p.codes, &p.counts, &p.forward, &p.backward, &p.n, 10, &p.depths),
            0);
        ASSERT_EQ(p.n, 1u) << c.name;
        EXPECT_EQ(p.at(0), c.codes) << c.name;
    }
    // The digit 1 (0x8250) is in the range already; its half-width form 0x31 is too.
    Area letters({{"*", {2}, {0x8250}}});
    Pattern p;
    ASSERT_EQ(
        vda_MakeCategoryPart(&letters.exp, &p.codes, &p.counts, &p.forward, &p.backward, &p.n, 10, &p.depths),
        0);
    // Category 2 supplies 104 codes, and neither 0x8250 nor its half-width form 0x31 is among
    // them. They are added behind, at indexes 104 and 105.
    EXPECT_EQ(p.counts[0], 104u + 2u);
    EXPECT_EQ(p.codes[0][104], 0x8250);
    EXPECT_EQ(p.codes[0][105], 0x31);
    // Codes from a category get depth 4 and the added ones a smaller depth. In the similarity
    // table the depth is the number of candidates compared, so an added code has to appear among
    // the first two.
    EXPECT_EQ(p.depths[0][0], 4);
    EXPECT_EQ(p.depths[0][105], 2);
}

TEST(PositionPatterns, RepeatGroupsAndTheirFlags) {
    struct Case {
        const char* name;
        // A maximum of 0 or below means unbounded, and the limit then sets the number of
        // positions: limit 5 gives five. A limit of 0 still leaves one position.
        int32_t minimum, maximum;
        uint32_t limit;
        // Flags of the repeat group alone. With minimum 1 and maximum 3 there are three positions
        // and one 'O', standing last in the forward list and first in the backward one; with
        // minimum 0 all are 'A'.
        std::string forward, backward;
    } cases[] = {
        {"minimum 1 maximum 3", 1, 3, 10, "AAO", "OAA"},
        {"minimum 0 maximum 2", 0, 2, 10, "AA", "AA"},
        {"exactly one", 1, 1, 10, "O", "O"},
        {"unbounded, limit 5", 1, 0, 5, "OAAAO", "OAAAA"},
        {"unbounded, limit 1", 1, 0, 1, "O", "O"},
        {"unbounded, limit 0", 0, -1, 0, "A", "A"},
    };
    for (const auto& c : cases) {
        Area a({{"年*", {1}, {}, c.minimum, c.maximum}});
        Pattern p;
        // The depths are optional: null leaves them out.
        ASSERT_EQ(vda_MakeCategoryPart(&a.exp, &p.codes, &p.counts, &p.forward, &p.backward, &p.n, c.limit,
                                       nullptr),
                  0);
        // The literal in front takes one position of its own, and its 'O' precedes the group's
        // flags in both lists below.
        ASSERT_EQ(p.n, c.forward.size() + 1) << c.name;
        EXPECT_EQ(p.at(0), (std::vector<uint16_t>{0x944E})) << c.name; // the literal
        EXPECT_EQ(p.flags(p.forward), "O" + c.forward) << c.name;
        EXPECT_EQ(p.flags(p.backward), "O" + c.backward) << c.name;
        // Position 1 is the first of the group, and the rest of the group must repeat its code
        // list.
        for (uint32_t k = 2; k < p.n; ++k)
            EXPECT_EQ(p.at(k), p.at(1)) << c.name;
    }
}

TEST(PositionPatterns, ItemsAreLiteral) {
    Pattern p;
    // In an item text the star is an ordinary character with code 0x2A, not a place for categories
    // as it is in a value pattern.
    ASSERT_EQ(vda_MakeCategoryPartItem("A*", &p.codes, &p.counts, &p.forward, &p.backward, &p.n, nullptr), 0);
    ASSERT_EQ(p.n, 2u);
    EXPECT_EQ(p.at(0), (std::vector<uint16_t>{0x41}));
    EXPECT_EQ(p.at(1), (std::vector<uint16_t>{0x2A}));
    EXPECT_EQ(p.flags(p.forward), "OO");
    EXPECT_EQ(p.flags(p.backward), "OO");
    Pattern none;
    // A null text is refused with the same code as a failed allocation, and the position count
    // stays 0.
    EXPECT_EQ(vda_MakeCategoryPartItem(nullptr, &none.codes, &none.counts, &none.forward, &none.backward,
                                       &none.n, nullptr),
              0x10001);
    EXPECT_EQ(none.n, 0u);

    uint16_t* list = nullptr;
    uint32_t count = 0;
    // One list for the whole item, without positions: the first character comes again at the end
    // but is listed once, so four characters give three codes. The caller frees the list.
    ASSERT_EQ(vda_MakeCategoryItem(sjis("合計*合").c_str(), &list, &count), 0);
    EXPECT_EQ(std::vector<uint16_t>(list, list + count), (std::vector<uint16_t>{0x8D87, 0x8C76, 0x2A}));
    GR_FREE(list);
}

TEST(CategoryLists, WholeAreas) {
    uint16_t* list = nullptr;
    uint32_t count = 0;
    {
        // Categories first, then literals and explicit codes, each once; a starless element's
        // categories and codes do not count.
        Area a({{"No", {1}, {0x31}}, {"*円", {4}, {0x8250, 0x817C}}});
        // Category 4 gives 0x817C and 0x2D, then come the literals of both elements, then 0x8250.
        // The explicit 0x817C is already there and is not repeated. Unlike in the position lists,
        // no counterpart 0x31 is added for 0x8250.
        ASSERT_EQ(vda_MakeCategory(&a.exp, &list, &count), 0);
        EXPECT_EQ(std::vector<uint16_t>(list, list + count),
                  (std::vector<uint16_t>{0x817C, 0x2D, 'N', 'o', 0x897E, 0x8250}));
        GR_FREE(list);
    }
    {
        // Category 8 leaves the area without a list, even though the second element has a literal.
        Area a({{"*", {8}, {}}, {"A", {}, {}}});
        // The pointer still holds the list freed above, so it is cleared to make the null check
        // below meaningful.
        list = nullptr;
        count = 7;
        ASSERT_EQ(vda_MakeCategory(&a.exp, &list, &count), 0);
        EXPECT_EQ(list, nullptr);
        // The call succeeds without touching the count, so a caller has to look at the list
        // pointer and not at the count.
        EXPECT_EQ(count, 7u);
    }
}

TEST(PositionPatterns, MemoryFailuresLeaveNothing) {
    Area a({{"*年", {1}, {0x41}, 1, 3}});
    // Fails each allocation of the builder in turn, and ends with the first n that the call does
    // not reach.
    for (int64_t n = 1;; ++n) {
        // A new object for each pass: after a failure its destructor finds nothing to free, and
        // after the final success it frees the whole result.
        Pattern p;
        glyphread::memctl::failNthAllocation(n);
        const int32_t r =
            vda_MakeCategoryPart(&a.exp, &p.codes, &p.counts, &p.forward, &p.backward, &p.n, 4, &p.depths);
        glyphread::memctl::failNthAllocation(0);
        if (r == 0) {
            // Three positions for the maximum of 3 and one for the literal behind them.
            EXPECT_EQ(p.n, 4u);
            break;
        }
        ASSERT_EQ(r, 0x10001);
        EXPECT_EQ(p.n, 0u);
        EXPECT_EQ(p.codes, nullptr);
    }
}

} // namespace
