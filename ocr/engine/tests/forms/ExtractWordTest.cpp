// Width conversion and letters, the line reader, the extraction records, tuning values, clique
// search, character-list editing and keyword definitions from templates.
#include <gtest/gtest.h>

#include <igraph.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../DibTestUtil.h"
#include "FormsTestUtil.h"
#include "KeywordPage.h"
#include "forms/evaluate/EvaluateWord.h"
#include "forms/extractword/ExtRecords.h"
#include "forms/keyword/KeyWord.h"
#include "forms/logstructure/LogicalApi.h"
#include "glyphread/Compat.h"
#include "glyphread/LogicalTree.h"
#include "glyphread/Memory.h"
#include "glyphread/TextImage.h"
#include "logstructure/LsParams.h"
#include "memctl/AllocFailHook.h"

using formstest::charAt;
using formstest::code;
using formstest::sjis;

namespace {

// ---- Codes ---------------------------------------------------------------------------------

TEST(WidthConversion, VoicedPairsBothWaysAndRoundTrip) {
    // The pair packs two single bytes into one number, the base letter 0xCA in the high byte and
    // the mark 0xDF in the low one. The full-width form is a single double-byte character.
    EXPECT_EQ(HalfToFull(0xCADF), 0x8370); // the semi-voiced "pa"
    EXPECT_EQ(FullToHalf(0x8370), 0xCADF);
    // The 26 voiced and semi-voiced half-width pairs and their full-width katakana, made from text.
    const std::string voiced = "ヴガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポ";
    const std::string halves = "ｳﾞｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ";
    const auto full = qv::formgen::toShiftJis(voiced);
    const auto half = qv::formgen::toShiftJis(halves);
    ASSERT_EQ(full.size(), 26u);
    ASSERT_EQ(half.size(), 52u);
    for (size_t i = 0; i < 26; ++i) {
        // Builds the pair the way the converter expects it: letter in the high byte, mark in the
        // low byte. The half-width text therefore has 52 codes for 26 letters.
        const uint16_t pair = uint16_t(half[2 * i] << 8 | half[2 * i + 1]);
        EXPECT_EQ(HalfToFull(pair), full[i]) << i;
        EXPECT_EQ(FullToHalf(full[i]), pair) << i;
    }
    // Every printable ASCII and half-width katakana code comes back from its full-width form.
    for (uint16_t c = 0x20; c <= 0x7E; ++c) {
        // A value above 0xFF means a two-byte code, so no printable ASCII character is passed
        // through unconverted. The round trip alone would not notice that.
        EXPECT_GT(HalfToFull(c), 0xFF) << c;
        EXPECT_EQ(FullToHalf(HalfToFull(c)), c) << c;
    }
    // 0xA1 to 0xDF is the whole single-byte katakana block of Shift-JIS, its punctuation and both
    // voice marks included.
    for (uint16_t c = 0xA1; c <= 0xDF; ++c)
        EXPECT_EQ(FullToHalf(HalfToFull(c)), c) << c;
    // Codes with no narrow form stay as they are.
    EXPECT_EQ(_mbctombb(code("合")), code("合"));
    EXPECT_EQ(_mbctombb(0x41), 0x41u);
}

TEST(WidthConversion, LettersWhoseCasesLookAlike) {
    // The two arguments may differ in width as well as in case. 's' and 'S' have the same shape
    // and match; 'a' and 'A' do not, although they are the same letter.
    EXPECT_EQ(CheckLetter('s', code("Ｓ")), 1);
    EXPECT_EQ(CheckLetter(code("ｗ"), 'W'), 1);
    EXPECT_EQ(CheckLetter('a', 'A'), 0);
    EXPECT_EQ(CheckLetter('s', 'o'), 0);
}

TEST(ContentLines, OnlyLinesStartingWithLetterOrDigit) {
    const std::string path = testing::TempDir() + "/content-lines.txt";
    std::FILE* f = std::fopen(path.c_str(), "w");
    // Four lines that must all be skipped: a comment, an empty line, one that starts with blanks
    // and one more comment. The indented line shows that leading blanks are not stripped before
    // the test.
    std::fputs("# comment\n\n  indented\n#x\n", f);
    std::fclose(f);
    char buf[64];
    f = std::fopen(path.c_str(), "r");
    EXPECT_EQ(FgetsSkipNotAlnum(buf, sizeof buf, f), nullptr);
    std::fclose(f);
    // Appended, so the reader has to get past the same four lines before it reaches the one that
    // counts.
    f = std::fopen(path.c_str(), "a");
    std::fputs("7 apples\n", f);
    std::fclose(f);
    f = std::fopen(path.c_str(), "r");
    ASSERT_NE(FgetsSkipNotAlnum(buf, sizeof buf, f), nullptr);
    EXPECT_STREQ(buf, "7 apples\n");
    // After the last content line the reader returns null, just as for a file with no content line
    // at all.
    EXPECT_EQ(FgetsSkipNotAlnum(buf, sizeof buf, f), nullptr);
    std::fclose(f);
}

// ---- Records -------------------------------------------------------------------------------

TEST(ExtractionRecords, BlankCodes) {
    // 0x8140 is the full-width space of Shift-JIS. The set is not that of C's isspace: tab (9) and
    // carriage return (13) are not blank here, and neither is 0.
    for (uint32_t c : {10u, 11u, 12u, 32u, 0x8140u, 0xFFFDu, 0xFFFEu, 0xFFFFu})
        EXPECT_EQ(ext_IsBlankCode(c), 1) << c;
    for (uint32_t c : {0u, 9u, 13u, 0x41u, 0x8141u, 0xFFFCu})
        EXPECT_EQ(ext_IsBlankCode(c), 0) << c;
}

TEST(ExtractionRecords, FourCharacterItemWithFirstAndLastFound) {
    // Two of four characters are found, which gives the rate 0.5.
    const int32_t found[4] = {1, 0, 0, 1};
    float rate = 0, density = 0;
    ext_ItemMatchMeasures(found, 4, &rate, &density);
    EXPECT_FLOAT_EQ(rate, 0.5f);
    EXPECT_FLOAT_EQ(density, 0.5f);
    const int32_t none[3] = {0, 0, 0};
    ext_ItemMatchMeasures(none, 3, &rate, &density);
    EXPECT_FLOAT_EQ(rate, 0.0f);
    // With nothing found the density is 1 and not 0, so it must not be read as a good match unless
    // the rate is looked at too.
    EXPECT_FLOAT_EQ(density, 1.0f);
}

// A group with one item occurrence of four slots (two found) and one data occurrence, all
// allocated by the engine.
EXT_KEYWORD* makeGroups(tagCharColor* page) {
    auto* g = static_cast<EXT_KEYWORD*>(GR_CALLOC(1, sizeof(EXT_KEYWORD)));
    g->items = static_cast<EXT_ITEM_DEF*>(GR_CALLOC(1, sizeof(EXT_ITEM_DEF)));
    g->itemCount = 1;
    g->items[0].keyword = static_cast<char*>(GR_CALLOC(8, 1));
    g->items[0].extracts = static_cast<EXT_EXTRACT_INFO*>(GR_CALLOC(1, sizeof(EXT_EXTRACT_INFO)));
    g->items[0].extractCount = 1;
    EXT_EXTRACT_INFO& x = g->items[0].extracts[0];
    x.num = 4;
    x.chars = static_cast<tagCharColor**>(GR_CALLOC(4, sizeof(tagCharColor*)));
    // Slots 0 and 3 are filled; 1 and 2 stay null, so copying and freeing meet gaps inside an
    // occurrence.
    x.chars[0] = &page[0];
    x.chars[3] = &page[1];
    // Filled in so that the release has each kind of array of an occurrence to free, not just the
    // characters.
    x.cand = static_cast<int32_t*>(GR_CALLOC(4, sizeof(int32_t)));
    x.k_pat = static_cast<int32_t*>(GR_CALLOC(4, sizeof(int32_t)));
    x.k_pat_len = 4;
    g->datas = static_cast<EXT_DATA_DEF*>(GR_CALLOC(1, sizeof(EXT_DATA_DEF)));
    g->dataCount = 1;
    g->datas[0].parts = static_cast<EXT_REGULAR_EXP*>(GR_CALLOC(1, sizeof(EXT_REGULAR_EXP)));
    g->datas[0].partCount = 1;
    g->datas[0].parts[0].codes = static_cast<uint16_t*>(GR_CALLOC(2, sizeof(uint16_t)));
    g->datas[0].extracts = static_cast<EXT_EXTRACT_INFO*>(GR_CALLOC(1, sizeof(EXT_EXTRACT_INFO)));
    g->datas[0].extractCount = 1;
    g->datas[0].extracts[0].num = 1;
    g->datas[0].extracts[0].chars = static_cast<tagCharColor**>(GR_CALLOC(1, sizeof(tagCharColor*)));
    g->datas[0].extracts[0].chars[0] = &page[2];
    return g;
}

TEST(ExtractionRecords, CopiedCharactersAreOwnedAndReleased) {
    tagCharColor page[3] = {charAt('A', 0, 0, 9, 9), charAt('B', 10, 0, 19, 9), charAt('1', 30, 0, 39, 9)};
    EXT_KEYWORD* g = makeGroups(page);
    ASSERT_EQ(ext_copy_char_info(g, 1), 0);
    // Refers into the group's own memory and so may be used until ext_FreeKeyWord below.
    const EXT_EXTRACT_INFO& x = g->items[0].extracts[0];
    EXPECT_NE(x.chars[0], &page[0]);
    EXPECT_EQ(x.chars[0]->code, 'A');
    // A gap stays null in the copy. The lines of a result differ here: they hold a zeroed
    // character for an empty slot.
    EXPECT_EQ(x.chars[1], nullptr);
    EXPECT_EQ(x.chars[3]->code, 'B');
    page[0].code = 'Z'; // the copy does not follow the page
    EXPECT_EQ(x.chars[0]->code, 'A');
    // Frees the copies and clears their slots. It has to run before ext_FreeKeyWord, which
    // releases the arrays through which the copies are reached.
    EXPECT_EQ(ext_free_char_info(g, 1), 0);
    EXPECT_EQ(x.chars[0], nullptr);
    EXPECT_EQ(ext_FreeKeyWord(g, 1), 0); // the sanitizer build checks nothing is left
}

// Lets the first allocation of the copy fail, then the second, and so on, until the copy succeeds.
// After each failure both release calls must work on what is left.
TEST(ExtractionRecords, CopyStopsAtFirstFailureAndStaysReleasable) {
    tagCharColor page[3] = {charAt('A', 0, 0, 9, 9), charAt('B', 10, 0, 19, 9), charAt('1', 30, 0, 39, 9)};
    for (int64_t n = 1;; ++n) {
        // Built before the failure is armed, so n counts just the allocations of the copy itself.
        EXT_KEYWORD* g = makeGroups(page);
        glyphread::memctl::failNthAllocation(n);
        const int32_t r = ext_copy_char_info(g, 1);
        glyphread::memctl::failNthAllocation(0);
        ext_free_char_info(g, 1);
        ext_FreeKeyWord(g, 1);
        // Success means that n is now beyond the last allocation of the copy, so each one has
        // failed once. There are three characters to copy; the bound of 10 below stops a loop that
        // would not end.
        if (r == 0) break;
        EXPECT_EQ(r, 0x10001);
        // The slots not copied were cleared, so the release above touched no page character
        // (the sanitizer build would report it).
        ASSERT_LT(n, 10);
    }
}

TEST(ExtractionRecords, TuplesReleaseOnlyTheirViews) {
    EXT_ITEM_DEF source{};
    // The second list stays empty and the first has a null first tuple, so the release has to pass
    // over both kinds of gap.
    auto* lists = static_cast<EXT_TUPLE_LIST*>(GR_CALLOC(2, sizeof(EXT_TUPLE_LIST)));
    lists[0].tuples = static_cast<EXT_TUPLE**>(GR_CALLOC(2, sizeof(EXT_TUPLE*)));
    lists[0].count = 2;
    lists[0].tuples[1] = static_cast<EXT_TUPLE*>(GR_CALLOC(1, sizeof(EXT_TUPLE)));
    lists[0].tuples[1]->item = static_cast<EXT_ITEM_DEF*>(GR_CALLOC(1, sizeof(EXT_ITEM_DEF)));
    lists[0].tuples[1]->item->keyword = source.keyword; // a view: borrowed
    EXPECT_EQ(ext_FreeTuple(lists, 2), 0);
    // A null list is accepted even with a count of 3, so a caller may free without looking first.
    EXPECT_EQ(ext_FreeTuple(nullptr, 3), 0);
    EXPECT_EQ(ext_FreeResult(nullptr), 0);
}

// ---- Tuning values -------------------------------------------------------------------------

TEST(TuningValues, SetByNameFromText) {
    // The tuning values are globals that other tests read, so they are saved here and put back at
    // the end. The checks in between are EXPECTs, so the end is always reached.
    const int32_t margin = g_word_margin;
    const double interval = g_word_character_interval_margin, overlap = g_word_unnecessary_overlap_multi;
    struct Case {
        const char* name;
        const char* value;
        int32_t result;
        // For a value out of range this is the limit: the call returns 14 but has written the
        // clamped number, so a failure does not mean the old value still stands.
        double expected; // value read back afterwards
        bool real;
    } cases[] = {
        {"g_word_margin", "30", 0, 30, false},
        {"g_word_margin", "abc", 0, 0, false},
        {"g_word_margin", "  -7 px", 0, -7, false},
        {"g_word_margin", "5000000000", 14, 2147483647.0, false},
        {"g_word_margin", "-5000000000", 14, -2147483648.0, false},
        {"g_word_character_interval_margin", "2.5x", 0, 2.5, true},
        {"g_word_unnecessary_overlap_multi", "1e999", 14, HUGE_VAL, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set_extract_word_param(c.name, c.value), c.result) << c.name << " " << c.value;
        if (c.real) {
            // The two real values have separate globals, so the name picks the one to read back.
            const double v = std::string(c.name) == "g_word_character_interval_margin"
                                 ? g_word_character_interval_margin
                                 : g_word_unnecessary_overlap_multi;
            EXPECT_EQ(v, c.expected) << c.value;
        } else {
            EXPECT_EQ(g_word_margin, int32_t(c.expected)) << c.value;
        }
    }
    // A known value, so that the three refused calls below can be seen to leave it alone. Names
    // are compared with their case, and a null name or value gives 14.
    g_word_margin = 20;
    EXPECT_EQ(set_extract_word_param("G_WORD_MARGIN", "40"), 14);
    EXPECT_EQ(set_extract_word_param("g_word_margin", nullptr), 14);
    EXPECT_EQ(set_extract_word_param(nullptr, "40"), 14);
    EXPECT_EQ(g_word_margin, 20);
    g_word_margin = margin;
    g_word_character_interval_margin = interval;
    g_word_unnecessary_overlap_multi = overlap;
}

// ---- Cliques -------------------------------------------------------------------------------

std::vector<std::vector<int32_t>> rows(int32_t n, int32_t count, const int32_t* table) {
    std::vector<std::vector<int32_t>> out;
    for (int32_t c = 0; c < count; ++c) {
        std::vector<int32_t> r;
        for (int32_t i = 0; i <= n; ++i)
            if (table[c * (n + 1) + i] >= 0) r.push_back(table[c * (n + 1) + i]);
        EXPECT_EQ(table[c * (n + 1) + n], -1);
        out.push_back(r);
    }
    return out;
}

// An n x n matrix of 0 and 1. Each edge is entered in both directions, and the diagonal stays 0.
std::vector<int32_t> graph(int32_t n, std::initializer_list<std::pair<int, int>> edges) {
    std::vector<int32_t> a(size_t(n) * n, 0);
    for (auto [i, j] : edges)
        a[size_t(i) * n + j] = a[size_t(j) * n + i] = 1;
    return a;
}

// Runs one of the two searches and returns the cliques in the order found. The limit applies to
// the plain search; the one for the largest clique takes none, and its callers here pass 0.
std::vector<std::vector<int32_t>> cliques(int32_t n, const std::vector<int32_t>& a, int32_t limit,
                                          bool max = false) {
    int32_t count = -1;
    int32_t* table = nullptr;
    const int32_t r = max ? ext_clique2limit_max(n, a.data(), &count, &table)
                          : ext_clique2limit(n, a.data(), &count, &table, limit);
    EXPECT_EQ(r, 0);
    auto out = rows(n, count, table);
    // The table belongs to the caller, and rows has copied what is needed from it.
    GR_FREE(table);
    return out;
}

using Rows = std::vector<std::vector<int32_t>>;

// Compares lists, not sets, so the order of the cliques and of the nodes inside each is fixed
// here. A change to the search that finds the same cliques in another order fails this test.
TEST(Cliques, OrderOfTheSearch) {
    // Without edges each node is a clique of its own, so four nodes give four rows.
    EXPECT_EQ(cliques(4, graph(4, {}), 1000000), (Rows{{3}, {1}, {2}, {0}}));
    EXPECT_EQ(cliques(4, graph(4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}), 1000000),
              (Rows{{3, 0, 1, 2}}));
    // A path of three edges has no triangle, so its maximal cliques are the three edges. Nodes 1
    // and 2 are each listed twice, as cliques may overlap.
    EXPECT_EQ(cliques(4, graph(4, {{0, 1}, {1, 2}, {2, 3}}), 1000000), (Rows{{2, 3}, {2, 1}, {0, 1}}));
    const auto triangles = graph(6, {{0, 1}, {1, 2}, {0, 2}, {3, 4}, {4, 5}, {3, 5}});
    EXPECT_EQ(cliques(6, triangles, 1000000), (Rows{{5, 4, 3}, {1, 0, 2}}));
    // A limit of 1 ends the search after the first clique, and the table holds that one.
    EXPECT_EQ(cliques(6, triangles, 1), (Rows{{5, 4, 3}}));
    // The two triangles are equally large, and just one comes back: the first in the order of the
    // full search.
    EXPECT_EQ(cliques(6, triangles, 0, true), (Rows{{5, 4, 3}}));
    int32_t count = -1;
    // A pointer that is neither null nor valid, so the check for null below proves that the call
    // has written it. It is never read through.
    int32_t* table = reinterpret_cast<int32_t*>(1);
    EXPECT_EQ(ext_clique2limit(0, nullptr, &count, &table, 1000000), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(table, nullptr);
}

TEST(Cliques, SameSetsAsAReferenceLibrary) {
    // A fixed seed gives the same 200 graphs in each run, so a round number in a failure message
    // can be repeated.
    std::mt19937 rng(20261229);
    for (int round = 0; round < 200; ++round) {
        // From 10 to 60 nodes. The density below lies between 0.1 and just under 0.6, so sparse
        // and fairly dense graphs both occur.
        const int32_t n = 10 + int32_t(rng() % 51);
        const double density = 0.1 + 0.5 * (rng() % 1000) / 1000.0;
        std::vector<int32_t> a(size_t(n) * n, 0);
        igraph_vector_int_t edges;
        igraph_vector_int_init(&edges, 0);
        // Visits each pair once, with i < j, and enters an edge in the matrix and in the igraph
        // list together, so both searches get the same graph.
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = i + 1; j < n; ++j)
                if ((rng() % 1000) / 1000.0 < density) {
                    a[size_t(i) * n + j] = a[size_t(j) * n + i] = 1;
                    igraph_vector_int_push_back(&edges, i);
                    igraph_vector_int_push_back(&edges, j);
                }
        igraph_t g;
        igraph_create(&g, &edges, n, IGRAPH_UNDIRECTED);
        igraph_vector_int_list_t found;
        igraph_vector_int_list_init(&found, 0);
        // The two zeros set no lower and no upper size, so igraph lists all maximal cliques, down
        // to single nodes without an edge.
        igraph_maximal_cliques(&g, &found, 0, 0);
        std::set<std::vector<int32_t>> expected;
        for (igraph_integer_t c = 0; c < igraph_vector_int_list_size(&found); ++c) {
            const igraph_vector_int_t* v = igraph_vector_int_list_get_ptr(&found, c);
            std::vector<int32_t> members;
            for (igraph_integer_t k = 0; k < igraph_vector_int_size(v); ++k)
                members.push_back(int32_t(VECTOR(*v)[k]));
            std::sort(members.begin(), members.end());
            expected.insert(members);
        }
        // The igraph objects go before the comparison, so a failed ASSERT below leaves none of
        // them behind.
        igraph_vector_int_list_destroy(&found);
        igraph_destroy(&g);
        igraph_vector_int_destroy(&edges);
        std::set<std::vector<int32_t>> got;
        // Counts the rows as they came. The set drops repeated cliques, so a difference between
        // the two numbers means that one was listed twice.
        size_t listed = 0;
        for (auto members : cliques(n, a, 1000000)) {
            // The two searches name the nodes of a clique in different orders, so both sides are
            // sorted before they are compared.
            std::sort(members.begin(), members.end());
            got.insert(members);
            ++listed;
        }
        EXPECT_EQ(listed, got.size()) << "a clique listed twice, round " << round;
        ASSERT_EQ(got, expected) << "round " << round << ", " << n << " nodes";
    }
}

// Raises the number of the failing allocation until the search succeeds, so each allocation it
// makes has failed once. The matrix is built before the loop and is not counted.
TEST(Cliques, MemoryExhaustion) {
    const auto triangles = graph(6, {{0, 1}, {1, 2}, {0, 2}, {3, 4}, {4, 5}, {3, 5}});
    for (int64_t n = 1;; ++n) {
        int32_t count = -1;
        int32_t* table = nullptr;
        glyphread::memctl::failNthAllocation(n);
        const int32_t r = ext_clique2limit(6, triangles.data(), &count, &table, 1000000);
        glyphread::memctl::failNthAllocation(0);
        if (r == 0) {
            GR_FREE(table);
            break;
        }
        EXPECT_EQ(r, EXT_CLIQUE_NO_MEMORY);
        // After a failure there is no partial table to free, so a caller may return at once.
        EXPECT_EQ(table, nullptr);
        ASSERT_LT(n, 100);
    }
}

// ---- Character lists -----------------------------------------------------------------------

TEST(CharacterLists, ReduceArea) {
    VUMOOCR_AREA r{3, 3, 100, 50};
    // Halves the rectangle for an image 101 wide and 50 high. The bottom edge 50 lies past the
    // last row, 49, and therefore gives 24 and not 25; the right edge 100 is still inside and
    // gives 50.
    reduceArea(&r, 2, 101, 50);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right, 50);
    EXPECT_EQ(r.bottom, 24);
}

TEST(CharacterLists, JapaneseRanges) {
    struct {
        uint32_t code;
        // Pairs of neighbouring codes on both sides of each range edge, such as 0xA5 and 0xA6 or
        // 0xFC4B and 0xFC4C. Half-width voice marks (0xDE), full-width digits (0x824F) and the
        // full-width space are not Japanese here.
        int32_t japanese;
    } cases[] = {{0xA5, 0},   {0xA6, 1},   {0xDD, 1},   {0xDE, 0},   {0x829E, 0}, {0x829F, 1}, {0x82A0, 1},
                 {0x82F2, 1}, {0x82F3, 0}, {0x833F, 0}, {0x8340, 1}, {0x8396, 1}, {0x8397, 0}, {0x889E, 0},
                 {0x889F, 1}, {0xFC4B, 1}, {0xFC4C, 0}, {0x824F, 0}, {0x8140, 0}, {0x41, 0}};
    for (auto c : cases)
        EXPECT_EQ(ext_CheckJapaneseCode(c.code), c.japanese) << std::hex << c.code;
}

// A result whose characters are engine-allocated and listed in one row, as re-recognition gives.
struct Result {
    VUMOOCR_LAYOUT_STRUCTURE* r =
        static_cast<VUMOOCR_LAYOUT_STRUCTURE*>(GR_CALLOC(1, sizeof(VUMOOCR_LAYOUT_STRUCTURE)));
    explicit Result(const std::vector<tagCharColor>& chars) {
        r->chars = static_cast<tagCharColor**>(GR_CALLOC(chars.size() + 1, sizeof(tagCharColor*)));
        r->rows = static_cast<tagRowColor**>(GR_CALLOC(1, sizeof(tagRowColor*)));
        r->rows[0] = static_cast<tagRowColor*>(GR_CALLOC(1, sizeof(tagRowColor)));
        r->rowCount = 1;
        r->rows[0]->chars = static_cast<tagCharColor**>(GR_CALLOC(chars.size() + 1, sizeof(tagCharColor*)));
        for (const tagCharColor& c : chars) {
            auto* p = static_cast<tagCharColor*>(GR_MALLOC(sizeof(tagCharColor)));
            *p = c;
            r->chars[r->charCount++] = p;
            r->rows[0]->chars[r->rows[0]->charCount++] = p;
        }
    }
    ~Result() { ext_FreeResult(r); }
    // The codes in list order, so that one comparison checks which characters are left and in what
    // order.
    std::vector<uint16_t> codes() const {
        std::vector<uint16_t> out;
        for (uint32_t i = 0; i < r->charCount; ++i)
            out.push_back(r->chars[i]->code);
        return out;
    }
    // Each row lists exactly the result's characters that are not erased.
    void expectRowsConsistent() const {
        EXPECT_EQ(r->rows[0]->charCount, r->charCount);
        for (uint32_t i = 0; i < r->rows[0]->charCount; ++i) {
            EXPECT_EQ(r->rows[0]->chars[i], r->chars[i]);
            EXPECT_NE(r->rows[0]->chars[i]->code, 0);
        }
    }
};

TEST(CharacterLists, DeletingEnglishAndEquivalentCharacters) {
    const uint16_t kanji = code("亜"), a = code("あ"), ka = code("カ");
    // The second candidate decides as well as the code. The kanji goes because its candidate is
    // '1', and 'A' goes although its candidate is Japanese; the two kana with Japanese candidates
    // stay.
    Result english({charAt(kanji, 0, 0, 9, 9, '1'), charAt(a, 10, 0, 19, 9, ka), charAt('A', 20, 0, 29, 9, a),
                    charAt(ka, 30, 0, 39, 9, kanji)});
    EXPECT_EQ(ext_DeleteEnglishCharacter(english.r), 0);
    EXPECT_EQ(english.codes(), (std::vector<uint16_t>{a, ka}));
    english.expectRowsConsistent();

    // Five go in and three stay: one of the two full-width characters, one of the two 'A's, and
    // 'B', whose rectangle is the same but whose code differs.
    Result same({charAt(0x8260, 0, 0, 9, 9), charAt('A', 0, 0, 9, 9), charAt('A', 0, 0, 9, 10),
                 charAt(0x8260, 0, 0, 9, 9), charAt('B', 0, 0, 9, 9)});
    EXPECT_EQ(ext_DeleteEquivalentCharacter(same.r), 0);
    EXPECT_EQ(same.codes(), (std::vector<uint16_t>{0x8260, 'A', 'B'}));
    same.expectRowsConsistent();
}

TEST(CharacterLists, DuplicatesOfAddedCharacters) {
    struct Case {
        // With 0 an equal rectangle is enough to drop the added character, whatever its code. With
        // 1 the codes must agree as well, compared after conversion to full width, so 0x8260
        // matches 'A'.
        int32_t sameRectangleFlag;
        tagCharColor added;
        bool kept;
    } cases[] = {
        {0, charAt('X', 0, 0, 9, 9), false},       // same rectangle, other code
        {1, charAt('X', 0, 0, 9, 9), true},        //   kept when only codes decide
        {1, charAt(0x8260, 5, 5, 15, 15), false},  // touching and the same full-width code
        {1, charAt(0x8260, 9, 9, 20, 20), false},  //   touching edges count
        {1, charAt(0x8260, 10, 10, 20, 20), true}, // apart
    };
    for (const Case& c : cases) {
        Result first({charAt('A', 0, 0, 9, 9)});
        Result added({c.added});
        EXPECT_EQ(ext_DeleteDuplicateCharacter(&first.r, &added.r, c.sameRectangleFlag), 0);
        EXPECT_EQ(added.r->charCount, c.kept ? 1u : 0u) << c.added.imageArea.left;
        added.r->rows[0]->charCount = 0; // rows are the caller's to mend
        // Just the added side loses characters; the first result is left as it was in each case.
        EXPECT_EQ(first.r->charCount, 1u);
    }
}

TEST(CharacterLists, AddedCharactersAreListedAfterTheResult) {
    Result first({charAt('A', 0, 0, 9, 9)});
    Result added({charAt('B', 10, 0, 19, 9)});
    tagDomainColor line{};
    // Gives the added character an owner so that the clearing of it can be seen. A line of the
    // other result must not stay behind as owner in the merged list.
    added.r->chars[0]->owner = &line;
    tagCharColor** merged = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(ext_AddOcrCharacter(&first.r, &added.r, &merged, &count), 0);
    ASSERT_EQ(count, 2u);
    // The merged list holds the same pointers as the two results, the first result's characters in
    // front. It is an array on its own, so freeing it leaves the characters with their results.
    EXPECT_EQ(merged[0], first.r->chars[0]);
    EXPECT_EQ(merged[1], added.r->chars[0]);
    EXPECT_EQ(added.r->chars[0]->owner, nullptr);
    GR_FREE(merged);
    glyphread::memctl::failNthAllocation(1);
    EXPECT_EQ(ext_AddOcrCharacter(&first.r, &added.r, &merged, &count), 0x10001);
    glyphread::memctl::failNthAllocation(0);
}

TEST(CharacterLists, OtherCharacterBetweenTwoRectangles) {
    // The gap between the two rectangles runs from x = 41 to 59, and the tested character sits in
    // it at 45 to 55.
    const VUMOOCR_AREA a{0, 0, 40, 20}, b{60, 0, 100, 20};
    // A colon of either width and an opening bracket may stand between a label and its value. A
    // hyphen or a character such as 円 counts as something else in the way.
    for (auto [between, expected] : {std::pair{code("："), 0},
                                     {uint16_t(':'), 0},
                                     {code("「"), 0},
                                     {uint16_t('-'), 1},
                                     {code("円"), 1}}) {
        Result r({charAt(between, 45, 5, 55, 15)});
        EXPECT_EQ(ext_CheckOtherCharacter(r.r, a, b), expected) << between;
    }
    Result inside({charAt('-', 10, 5, 20, 15)}); // overlaps a: not between
    EXPECT_EQ(ext_CheckOtherCharacter(inside.r, a, b), 0);
    // A result with no characters has nothing in between, so the answer is 0.
    Result none({});
    EXPECT_EQ(ext_CheckOtherCharacter(none.r, a, b), 0);
}

// ---- Keyword definitions -------------------------------------------------------------------

// A version-1 template: an item node with two keyword texts, a data node whose string has one
// candidate of two elements, a node of another type, and two classes.
struct V1Template {
    // The blank matters: the converter takes the first word of a text, so this one becomes the
    // keyword 合計 alone. The data pattern "99 x" is cut to "99" in the same way.
    std::string total = sjis("合計 税込"), sub = sjis("小計");
    char* texts[2] = {total.data(), sub.data()};
    char star[2] = "*", digits[8] = "99 x";
    // A star and a half-width '1'. The converter leaves the star as 0x2A and turns the digit into
    // its full-width form 0x8250.
    uint16_t codes[2] = {0x2A, '1'};
    uint8_t cats[1] = {1};
    VUMOOCR_REGULAR_EXP elements[2]{};
    VUMOOCR_HIER_REGULAR_EXP exp{elements, 2};
    MetaLogicalString itemString{}, dataString{};
    MetaLogicalString* itemStrings[1] = {&itemString};
    MetaLogicalString* dataStrings[1] = {&dataString};
    MetaLogicalNode item{}, data{}, other{};
    MetaLogicalNode* nodes[3] = {&item, &data, &other};
    MetaLogicalClass classes[2]{};
    MetaLogicalClass* classList[2] = {&classes[0], &classes[1]};
    VUMOOCR_KEYWORD t{};
    V1Template() {
        elements[0].pattern = star;
        elements[0].codes = codes;
        elements[0].codeCount = 2;
        elements[1].pattern = digits;
        elements[1].categories = cats;
        elements[1].categoryCount = 1;
        elements[1].minimum = 1;
        elements[1].maximum = 6;
        itemString.flag = 0x0A | 0x10;
        itemString.itemCands = texts;
        itemString.itemCandCount = 2;
        dataString.flag = 0x0A | 0x01;
        dataString.dataCands = &exp;
        dataString.dataCandCount = 1;
        // A merge parameter of 0 does not mean a margin of 0: the definition made from it gets the
        // default distance_margin of 100.
        dataString.data_merge_param = 0;
        item.nodeType = 0;
        item.id = 10;
        item.strings = itemStrings;
        item.stringCount = 1;
        data.nodeType = 1;
        data.id = 11;
        data.strings = dataStrings;
        data.stringCount = 1;
        // Neither item nor data. Such a node still gets a group, an empty one, so that group
        // numbers keep in step with node numbers.
        other.nodeType = 7;
        // The upper 32 bits carry a number of their own: the 150 comes back as distance_margin of
        // the class's data definition. The second class leaves its flags at 0.
        classes[0].flags = uint64_t(150) << 32 | 0x04;
        classes[0].dataCands = &exp;
        classes[0].dataCandCount = 1;
        classes[1].dataCands = &exp;
        classes[1].dataCandCount = 1;
        t.nodes = nodes;
        t.nodeCount = 3;
        t.classes = classList;
        t.classCount = 2;
    }
};

TEST(KeywordDefinitions, EvaluationDataDefinitionsPerAnswerNode) {
    V1Template v;
    // Answer nodes: an item, a data node of template node 11 with one string, and one of no node.
    VUMOOCR_LOGICAL_STRING str{};
    str.areaFlag = 1;
    str.area = {100, 100, 300, 140};
    VUMOOCR_LOGICAL_STRING* strs[1] = {&str};
    VUMOOCR_LOGICAL_CANDIDATE cand{strs, 1};
    VUMOOCR_LOGICAL_CANDIDATE* cands[1] = {&cand};
    VUMOOCR_LOGICAL_NODE item{}, data{}, stray{};
    item.nodeType = 0;
    data.nodeType = 1;
    // This is the ID of the template's data node, and it is how an answer node finds the
    // definitions to search with.
    data.metaNodeId = 11;
    data.candidates = cands;
    data.candidateCount = 1;
    stray.nodeType = 1;
    stray.metaNodeId = 99;
    // The same candidate as the data node, so the unknown ID 99 is the one thing that can make
    // this group come out empty.
    stray.candidates = cands;
    stray.candidateCount = 1;
    VUMOOCR_LOGICAL_NODE* nodes[3] = {&item, &data, &stray};
    VUMOOCR_LOGICAL_TREE answer{};
    answer.nodes = nodes;
    answer.nodeCount = 3;
    tagCellColor page{};
    page.area = {0, 0, 2000, 2000};
    VUMOOCR_LAYOUT_STRUCTURE result{};
    result.root = &page;
    VUMOOCR_BITMAP record{};
    record.resolution = 400;
    VUMOOCR_BITMAP* handle = &record;
    VUMOOCR_RECOGNIZE_PARAM p{};
    EXT_KEYWORD* groups = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ewe_extract_data(&handle, &p, &result, &v.t, &answer, &groups, &count), 0);
    // One group for each answer node, in the same order, even where it stays empty; a caller can
    // go from node number to group number directly.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(groups[0].dataCount, 0);
    ASSERT_EQ(groups[1].dataCount, 1);
    EXPECT_EQ(groups[2].dataCount, 0) << "no template node of its ID";
    const EXT_DATA_DEF& d = groups[1].datas[0];
    EXPECT_EQ(d.node_id, 11);
    ASSERT_EQ(d.partCount, 2u);
    EXPECT_EQ(d.parts[0].codes[0], 0x2A);
    EXPECT_EQ(d.parts[0].codes[1], HalfToFull('1'));
    EXPECT_EQ(d.extractCount, 0u) << "nothing on an empty page";
    ext_FreeKeyWord(groups, count);
}

TEST(KeywordDefinitions, WordEvaluationModes) {
    V1Template v;
    formstest::KeywordPage page;
    tagDomainColor line{};
    // This is the text of the template's second keyword, so the item search has something to find
    // on the page.
    page.line("小計", 100, 100);
    page.row({0, 1});
    for (tagCharColor* c : page.chars)
        c->owner = &line;
    // 400 rows of 64 bytes, an image 512 pixels wide, which matches the area and the DIB made
    // below.
    std::vector<uint8_t> bits(size_t(64) * 400, 0);
    VUMOOCR_IMAGE image{};
    image.resolution = 400;
    image.rowBytes = 64;
    image.rows = 400;
    image.bits = bits.data();
    image.area = {0, 0, 511, 399};
    TEXTIMG_PARA para{};
    para.expand = 1;
    // The layout borrows the local image and its parameter for the length of the test.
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
    VUMOOCR_LOGICAL_TREE answer{};
    int32_t items = -1;
    // Mode 1 items only, 0 items then data (none on this answer), 2 data only, 3 nothing.
    for (uint32_t mode : {1u, 0u, 2u, 3u}) {
        VUMOOCR_EVALUATE_PARAM request{&p, mode, {0, 0}};
        VUMOOCR_LOGICAL_TREE* tree = nullptr;
        ASSERT_EQ(ewe_ExtractWordEvaluate(&handle, &request, &page.layout, &v.t, &answer, &tree), 0) << mode;
        ASSERT_NE(tree, nullptr) << mode;
        if (mode == 1) {
            items = tree->nodeCount;
            EXPECT_GE(items, 1);
        } else {
            EXPECT_EQ(tree->nodeCount, mode == 0 ? items : 0) << mode;
        }
        for (int32_t i = 0; i < tree->nodeCount; ++i)
            EXPECT_EQ(tree->nodes[i]->nodeType, 0u) << mode;
        // The evaluation must not add to or remove from the characters of the caller's layout.
        EXPECT_EQ(page.layout.charCount, 2u);
        std::vector<VUMOOCR_LOGICAL_STRING*> strings;
        for (int32_t i = 0; i < tree->nodeCount; ++i)
            strings.push_back(tree->nodes[i]->strings[0]);
        // Lists the strings of the nodes in the tree as well, so that the release of the tree
        // finds them. The extra slot keeps the size above 0 when there is no node.
        tree->strings = static_cast<VUMOOCR_LOGICAL_STRING**>(GR_CALLOC(strings.size() + 1, sizeof(void*)));
        std::copy(strings.begin(), strings.end(), tree->strings);
        tree->stringCount = uint32_t(strings.size());
        freeLogicalTree(tree);
        // freeLogicalTree releases what the tree holds; the tree block itself is a second step.
        GR_FREE(tree);
    }
    // Taken off again before the page goes out of scope: both are local variables and must not be
    // released with the layout.
    page.layout.textImage = nullptr;
    page.layout.textImageParam = nullptr;
    GR_FREE(dib);
}

TEST(KeywordDefinitions, VersionOneTemplate) {
    V1Template v;
    EXT_KEYWORD* g = nullptr;
    int32_t nodes = 0, classes = 0;
    ASSERT_EQ(ext_set_VUMOOCR_KEYWORD2(&v.t, &g, &nodes, &classes), 0);
    // Three node groups followed by two class groups in one array, so the sum is also the count
    // for the release.
    ASSERT_EQ(nodes + classes, 5);
    // The string has two candidate texts, and each becomes an item definition with the ID of its
    // node.
    ASSERT_EQ(g[0].itemCount, 2);
    EXPECT_EQ(g[0].items[0].keyword, sjis("合計")); // the first blank-delimited word
    EXPECT_EQ(g[0].items[0].tate_flag, 1);
    EXPECT_EQ(g[0].items[0].multi_flag, 1);
    EXPECT_EQ(g[0].items[0].clique_rate, 1000);
    EXPECT_EQ(g[0].items[0].answer_rate, 500);
    EXPECT_EQ(g[0].items[1].node_id, 10);
    ASSERT_EQ(g[1].dataCount, 1);
    const EXT_DATA_DEF& d = g[1].datas[0];
    EXPECT_EQ(d.mode, 2);
    EXPECT_EQ(d.one_cell, 1);
    EXPECT_EQ(d.distance_margin, 100);
    EXPECT_EQ(d.node_id, 11);
    ASSERT_EQ(d.partCount, 2u);
    ASSERT_EQ(d.parts[0].codeCount, 2);
    EXPECT_EQ(d.parts[0].codes[0], 0x2A);
    EXPECT_EQ(d.parts[0].codes[1], 0x8250);
    EXPECT_STREQ(d.parts[1].pattern, "99");
    EXPECT_EQ(d.parts[1].maximum, 6);
    EXPECT_EQ(g[2].itemCount + g[2].dataCount, 0);
    // The class groups follow the node groups, so the first class is at index 3. A class has no
    // node, and its node_id is 0.
    for (int k : {3, 4}) { // class groups: data definitions only, no node
        EXPECT_EQ(g[k].itemCount, 0);
        ASSERT_EQ(g[k].dataCount, 1);
        EXPECT_EQ(g[k].datas[0].node_id, 0);
    }
    EXPECT_EQ(g[3].datas[0].mode, 1);
    EXPECT_EQ(g[3].datas[0].distance_margin, 150);
    uint16_t* codes = nullptr;
    int32_t codeCount = 0;
    // Gathers the characters of all keywords without repeats, in order of first appearance. 計 is
    // in both 合計 and 小計 but is listed once.
    ASSERT_EQ(ext_MakeCategory(g, nodes + classes, &codes, &codeCount), 0);
    EXPECT_EQ(std::vector<uint16_t>(codes, codes + codeCount),
              (std::vector<uint16_t>{code("合"), code("計"), code("小")}));
    GR_FREE(codes);
    ext_FreeKeyWord(g, nodes + classes);
    // The first converter makes no class groups.
    ASSERT_EQ(ext_set_VUMOOCR_KEYWORD(&v.t, &g, &nodes), 0);
    EXPECT_EQ(nodes, 3);
    ext_FreeKeyWord(g, nodes);
}

// A version-2 template made the engine's way: a data node under an item node, the item
// candidate's thresholds 800/600.
struct V2Template {
    VUMOOCR_META_LOGICAL_STRUCTURE s{};
    VUMOOCR_META_LOGICAL_NODE root{}, item{}, data{};
    VUMOOCR_META_LOGICAL_NODE* nodes[3] = {&root, &item, &data};
    VUMOOCR_META_LOGICAL_STRING itemString{}, dataString{};
    VUMOOCR_META_LOGICAL_STRING* itemStrings[1] = {&itemString};
    VUMOOCR_META_LOGICAL_STRING* dataStrings[1] = {&dataString};
    std::string text = sjis("請求額");
    VUMOOCR_META_LOGICAL_ITEM itemCand{};
    VUMOOCR_REGULAR_EXP element{};
    VUMOOCR_HIER_REGULAR_EXP exp{&element, 1};
    VUMOOCR_META_LOGICAL_DATA dataCand{};
    VUMOOCR_META_LOGICAL_CLASS cls{};
    VUMOOCR_META_LOGICAL_CLASS* classes[1] = {&cls};
    V2Template() {
        EXPECT_EQ(LS2_Make_MetaLogicalParams(&itemCand.attribute), 0);
        EXPECT_EQ(LS2_Make_MetaLogicalParams(&dataCand.attribute), 0);
        EXPECT_EQ(LS2_Make_MetaLogicalParams(&dataString.attribute), 0);
        // Numbers unlike the fixed 1000 and 500 of the plain converter, so a test can tell which
        // converter read the template.
        itemCand.attribute.string->clique_rate = 800;
        itemCand.attribute.string->clique_rate_min = 600;
        itemCand.attribute.relation->keyword = 1;
        dataCand.attribute.string->clique_rate_min = 650;
        // The plain converter takes the margin of a node's data from here and gives 120. The
        // evaluation reads the candidate's own parameter instead and does not see this one.
        dataString.attribute.string->data_merge_param = 120;
        itemCand.text = text.data();
        itemString.itemCands = &itemCand;
        itemString.itemCandCount = 1;
        element.pattern = const_cast<char*>("*");
        dataCand.exp = &exp;
        dataString.dataCands = &dataCand;
        dataString.dataCandCount = 1;
        item.metaNodeId = 10;
        item.strings = itemStrings;
        item.stringCount = 1;
        data.nodeType = 1;
        data.metaNodeId = 11;
        data.strings = dataStrings;
        data.stringCount = 1;
        cls.dataCands = &dataCand;
        cls.dataCandCount = 1;
        s.nodes = nodes;
        s.nodeCount = 3;
        s.classes = classes;
        s.classCount = 1;
    }
    ~V2Template() {
        LS2_Free_MetaLogicalParams_Groups(&itemCand.attribute);
        LS2_Free_MetaLogicalParams_Groups(&dataCand.attribute);
        LS2_Free_MetaLogicalParams_Groups(&dataString.attribute);
    }
};

// An answer tree of an item node with two strings, a data node of template node 11 whose one
// string has its own area, and a data node of no template node.
struct EvaluationAnswer {
    VUMOOCR_LOGICAL_STRING label1{}, label2{}, value{};
    VUMOOCR_LOGICAL_STRING* labels[2] = {&label1, &label2};
    VUMOOCR_LOGICAL_STRING* values[1] = {&value};
    VUMOOCR_LOGICAL_CANDIDATE labelCand{labels, 2}, valueCand{values, 1};
    VUMOOCR_LOGICAL_CANDIDATE* labelCands[1] = {&labelCand};
    VUMOOCR_LOGICAL_CANDIDATE* valueCands[1] = {&valueCand};
    VUMOOCR_LOGICAL_NODE item{}, data{}, stray{};
    VUMOOCR_LOGICAL_NODE* nodes[3] = {&item, &data, &stray};
    VUMOOCR_LOGICAL_TREE tree{};
    EvaluationAnswer() {
        label1.area = {10, 10, 90, 40};
        label2.area = {10, 60, 90, 90};
        value.areaFlag = 1;
        value.area = {100, 100, 300, 140};
        item.candidates = labelCands;
        item.candidateCount = 1;
        data.nodeType = 1;
        data.metaNodeId = 11;
        data.candidates = valueCands;
        data.candidateCount = 1;
        stray.nodeType = 1;
        stray.metaNodeId = 99;
        stray.candidates = valueCands;
        stray.candidateCount = 1;
        tree.nodes = nodes;
        tree.nodeCount = 3;
    }
};

TEST(KeywordDefinitions, VersionTwoEvaluationDataAndModes) {
    V2Template v;
    EvaluationAnswer answer;
    tagCellColor page{};
    page.area = {0, 0, 2000, 2000};
    VUMOOCR_LAYOUT_STRUCTURE result{};
    result.root = &page;
    VUMOOCR_BITMAP record{};
    record.resolution = 400;
    VUMOOCR_BITMAP* handle = &record;
    VUMOOCR_RECOGNIZE_PARAM p{};
    EXT_KEYWORD* groups = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ewe_extract_data_ver2(&handle, &p, &result, &v.s, &answer.tree, &groups, &count), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(groups[0].dataCount, 0) << "an item node";
    ASSERT_EQ(groups[1].dataCount, 1);
    EXPECT_EQ(groups[2].dataCount, 0) << "no template node of its ID";
    EXPECT_EQ(groups[1].datas[0].node_id, 11);
    EXPECT_EQ(groups[1].datas[0].distance_margin, 100)
        << "the data candidate's merge parameter 0 reads as 100";
    // The string still says 120, so reading 70 in the second run shows where the margin comes
    // from. The first groups are freed before their pointer is used again.
    v.dataCand.attribute.string->data_merge_param = 70;
    ext_FreeKeyWord(groups, count);
    ASSERT_EQ(ewe_extract_data_ver2(&handle, &p, &result, &v.s, &answer.tree, &groups, &count), 0);
    EXPECT_EQ(groups[1].datas[0].distance_margin, 70) << "the candidate's, not the string's (120)";
    ext_FreeKeyWord(groups, count);
    // Data only and nothing: on an empty page no node in either, and the tree is always handed out.
    for (uint32_t mode : {2u, 3u}) {
        VUMOOCR_EVALUATE_PARAM request{&p, mode, {0, 0}};
        VUMOOCR_LOGICAL_TREE* tree = nullptr;
        ASSERT_EQ(ewe_ExtractWordEvaluate_ver2(&handle, &request, &result, &v.s, &answer.tree, &tree), 0)
            << mode;
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->nodeCount, 0) << mode;
        GR_FREE(tree->nodes);
        GR_FREE(tree);
    }
    // The answer's item strings as a definition's occurrence list, rectangles only.
    EXT_ITEM_DEF def{};
    ASSERT_EQ(ewe_SetAnsItemArea(&answer.tree, &def), 0);
    ASSERT_EQ(def.extractCount, 2u);
    // The list is stored behind the ordinary pointer type but is made of EXT_EX_EXTRACT_INFO
    // entries. It must be cast before it is indexed or freed, and released with
    // ewe_FreeExExtractInfo.
    const auto* areas = reinterpret_cast<const EXT_EX_EXTRACT_INFO*>(def.extracts);
    EXPECT_EQ(areas[0].area.top, 10);
    EXPECT_EQ(areas[1].area.top, 60);
    // An entry gives the rectangle of a label and no characters, so num is 0.
    EXPECT_EQ(areas[1].num, 0u);
    ewe_FreeExExtractInfo(reinterpret_cast<EXT_EX_EXTRACT_INFO*>(def.extracts), def.extractCount);
}

TEST(KeywordDefinitions, PlainEvaluationItemsReferToThePage) {
    formstest::KeywordPage page;
    page.line("小計", 100, 100);
    page.row({0, 1});
    const std::string keyword = sjis("小計");
    // Allocated by the engine, with its keyword, because ext_FreeItem at the end releases both.
    // The group around it is a local that just points at it.
    auto* item = static_cast<EXT_ITEM_DEF*>(GR_CALLOC(1, sizeof(EXT_ITEM_DEF)));
    // One zeroed byte more than the text, which is the terminator the memcpy below does not bring
    // along.
    item->keyword = static_cast<char*>(GR_CALLOC(keyword.size() + 1, 1));
    std::memcpy(item->keyword, keyword.data(), keyword.size());
    item->clique_rate = 1000;
    item->answer_rate = 500;
    EXT_KEYWORD group{};
    group.items = item;
    group.itemCount = 1;
    ASSERT_EQ(ewe_extract_item(400, {0, 0, 3999, 3999}, nullptr, 0, &page.layout, 0, &group, 1), 0);
    ASSERT_EQ(item->extractCount, 1u);
    ASSERT_EQ(item->extracts[0].num, 2u);
    EXPECT_EQ(item->extracts[0].chars[0], page.chars[0]) << "the page's own character, not a copy";
    // Since the characters belong to the page, there are no copies to free with ext_free_char_info
    // first, as the copied groups need.
    ext_FreeCharInfo(item, 1, nullptr, 0);
    ext_FreeItem(item, 1);
}

TEST(KeywordDefinitions, VersionTwoTemplateAndTheExtendedConverter) {
    V2Template v;
    EXT_KEYWORD* g = nullptr;
    int32_t nodes = 0, classes = 0;
    ASSERT_EQ(ext_set_VUMOOCR_KEYWORD2_ver2(&v.s, &g, &nodes, &classes), 0);
    ASSERT_EQ(nodes + classes, 4);
    // The template says 800 and 600, but this converter uses its fixed rates.
    EXPECT_EQ(g[1].items[0].clique_rate, 1000);
    EXPECT_EQ(g[1].items[0].answer_rate, 500);
    EXPECT_EQ(g[1].items[0].kind, 0);
    EXPECT_EQ(g[2].datas[0].distance_margin, 120);
    EXPECT_EQ(g[2].datas[0].company_ratio, 500);
    EXPECT_EQ(g[3].datas[0].node_id, 0);
    ext_FreeKeyWord(g, nodes + classes);
    EXT_EX_KEYWORD* x = nullptr;
    // Reads the same template with its own thresholds: 800 and 600 for the item and 650 for the
    // data, where the plain converter gave 1000, 500 and 500.
    ASSERT_EQ(ext_set_VUMOOCR_EX_KEYWORD2_ver2(&v.s, &x, &nodes, &classes, nullptr), 0);
    EXPECT_EQ(x[1].items[0].clique_rate, 800);
    EXPECT_EQ(x[1].items[0].answer_rate, 600);
    EXPECT_EQ(x[1].items[0].kind, 1);
    EXPECT_EQ(x[2].datas[0].company_ratio, 650);
    EXPECT_EQ(x[2].datas[0].keyword_flag, 1);
    EXPECT_EQ(x[3].datas[0].company_ratio, 500); // class data keeps the fixed ratio
    // The extended groups are another type with their own release function; ext_FreeKeyWord is for
    // the plain ones.
    LS_ext_Free_Ex_Keyword(x, nodes + classes);
}

TEST(KeywordDefinitions, MemoryExhaustionLeavesReleasableGroups) {
    V1Template v1;
    V2Template v2;
    // Takes the version-1 converter, the version-2 converter and the extended one in turn, and
    // fails each of their allocations once.
    for (int which = 0; which < 3; ++which) {
        for (int64_t n = 1;; ++n) {
            EXT_KEYWORD* g = nullptr;
            EXT_EX_KEYWORD* x = nullptr;
            int32_t nodes = 0, classes = 0;
            glyphread::memctl::failNthAllocation(n);
            int32_t r = which == 0   ? ext_set_VUMOOCR_KEYWORD2(&v1.t, &g, &nodes, &classes)
                        : which == 1 ? ext_set_VUMOOCR_KEYWORD2_ver2(&v2.s, &g, &nodes, &classes)
                                     : ext_set_VUMOOCR_EX_KEYWORD2_ver2(&v2.s, &x, &nodes, &classes, nullptr);
            glyphread::memctl::failNthAllocation(0);
            // Runs after failures too, so the converters must leave pointer and counts in
            // agreement at each step. The pointer of the type not in use is null, which the
            // release accepts whatever the count.
            ext_FreeKeyWord(g, nodes + classes);
            LS_ext_Free_Ex_Keyword(x, nodes + classes);
            if (r == 0) break;
            EXPECT_EQ(r, 0x10001) << which << " " << n;
            // Ends the loop if a converter should keep failing; the release has run by then, so
            // nothing is left behind.
            ASSERT_LT(n, 200);
        }
    }
}

} // namespace
