// Lattice matching: chains, limits, shared starts, renumbering, bad lattices, the file readers
// with a mutated corpus, and the lattices and scores of a recognised area.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "FormsTestUtil.h"
#include "forms/lattice/Lattice.h"
#include "forms/verifydata/VerifyData.h"
#include "glyphread/Memory.h"
#include "qv/testing/TestEnv.h"

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// A lattice from predecessor lists.
LTC_NODE* makeLattice(const std::vector<std::vector<int32_t>>& before) {
    // The nodes and their predecessor lists come from the library's allocator because
    // ltc_FreeLatticeTable releases them later. The successor lists stay empty here; the matching
    // fills them in.
    auto* nodes = static_cast<LTC_NODE*>(GR_CALLOC(before.size(), sizeof(LTC_NODE)));
    for (size_t i = 0; i < before.size(); ++i) {
        nodes[i].before = static_cast<int32_t*>(GR_CALLOC(before[i].size(), sizeof(int32_t)));
        nodes[i].before_num = int32_t(before[i].size());
        for (size_t k = 0; k < before[i].size(); ++k)
            nodes[i].before[k] = before[i][k];
    }
    return nodes;
}

// Node i follows node i - 1 and node 0 has no predecessor: chain(3) gives {{}, {0}, {1}}.
std::vector<std::vector<int32_t>> chain(int n) {
    std::vector<std::vector<int32_t>> out(static_cast<size_t>(n));
    for (int i = 1; i < n; ++i)
        out[size_t(i)] = {i - 1};
    return out;
}

// Owns a complete matching problem and its results. The constructor builds both lattices and a
// zeroed matrix with a row per A node and a column per B node, then marks the given pairs with 1.
// A search limit of 0 means no limit.
struct Table {
    LTC_LATTICE_TABLE t{};
    Table(const std::vector<std::vector<int32_t>>& a, const std::vector<std::vector<int32_t>>& b,
          const Pairs& corresponding, int limitA = 0, int limitB = 0) {
        t.lattice_a = makeLattice(a);
        t.lattice_a_num = int32_t(a.size());
        t.lattice_b = makeLattice(b);
        t.lattice_b_num = int32_t(b.size());
        t.correspond = static_cast<int32_t**>(GR_CALLOC(a.size(), sizeof(int32_t*)));
        for (size_t i = 0; i < a.size(); ++i)
            t.correspond[i] = static_cast<int32_t*>(GR_CALLOC(b.size(), sizeof(int32_t)));
        for (auto [i, j] : corresponding)
            t.correspond[i][j] = 1;
        t.search_limit_a = limitA;
        t.search_limit_b = limitB;
    }
    ~Table() { ltc_FreeLatticeTable(&t); }
    // Copies the answers out as lists of (A node, B node) pairs, so that a whole result can be
    // compared with one EXPECT_EQ, including the order of answers and of the pairs within them.
    std::vector<Pairs> answers() const {
        std::vector<Pairs> out;
        for (int32_t k = 0; k < t.ans_num; ++k) {
            out.emplace_back();
            for (int32_t p = 0; p < t.ans[k].length; ++p)
                out.back().push_back({t.ans[k].a[p], t.ans[k].b[p]});
        }
        return out;
    }
};

TEST(LatticeMatching, ChainsLimitsAndSharedStarts) {
    const struct {
        const char* name;
        std::vector<std::vector<int32_t>> a, b;
        Pairs correspond;
        // The largest number of steps back in A that may link two pairs. The B limit keeps its
        // default of 0 in all these cases.
        int limitA;
        std::vector<Pairs> answers;
    } cases[] = {
        {"identity of two chains",
         chain(3),
         chain(3),
         {{0, 0}, {1, 1}, {2, 2}},
         0,
         {{{0, 0}, {1, 1}, {2, 2}}}},
        {"nothing corresponds", chain(3), chain(3), {}, 0, {}},
        {"a far pair within no limit", chain(4), chain(4), {{0, 0}, {3, 3}}, 0, {{{0, 0}, {3, 3}}}},
        // Three A-steps back is beyond a limit of 2: the later pair starts its own chain.
        {"the limit starts a new chain", chain(4), chain(4), {{0, 0}, {3, 3}}, 2, {{{0, 0}}, {{3, 3}}}},
        // Nodes 1 and 2 of A both follow node 0: two answers share their first pair.
        {"a shared predecessor",
         {{}, {0}, {0}},
         chain(3),
         {{0, 0}, {1, 1}, {2, 2}},
         0,
         {{{0, 0}, {1, 1}}, {{0, 0}, {2, 2}}}},
        // The caller's numbering runs backwards: answers come back in it.
        {"an unsorted lattice",
         {{1}, {2}, {}},
         chain(3),
         {{2, 0}, {1, 1}, {0, 2}},
         0,
         {{{2, 0}, {1, 1}, {0, 2}}}},
    };
    for (const auto& c : cases) {
        Table t(c.a, c.b, c.correspond, c.limitA);
        ASSERT_EQ(ltc_LatticeMatching(&t.t), 0) << c.name;
        EXPECT_EQ(t.answers(), c.answers) << c.name;
    }
}

TEST(LatticeMatching, CountsDistancesAndSuccessors) {
    Table t(chain(3), chain(3), {{0, 0}, {1, 1}, {2, 2}});
    ASSERT_EQ(ltc_LatticeMatching(&t.t), 0);
    // node_num counts the pairs on the chain ending at this cell, here (0,0), (1,1), (2,2). prev_a
    // and prev_b name the cell before it. A cell whose nodes do not correspond holds -1, as (0,1)
    // does.
    EXPECT_EQ(t.t.node_num[2][2], 3);
    EXPECT_EQ(t.t.prev_a[2][2], 1);
    EXPECT_EQ(t.t.prev_b[2][2], 1);
    EXPECT_EQ(t.t.node_num[0][1], -1);
    EXPECT_EQ(t.t.first_a_num, 1);
    EXPECT_EQ(t.t.last_b_num, 1);
    EXPECT_EQ(t.t.last_b[0], 2);

    // A single chain has one first node: only node 0 gets a base distance.
    Table none(chain(3), chain(3), {});
    ASSERT_EQ(ltc_LatticeMatching(&none.t), 0);
    EXPECT_EQ(none.t.ans_num, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(none.t.distance_a[i][0], i == 0 ? 1 : 0) << i;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(none.t.node_num[i][j], -1);

    // A predecessor named twice is a successor twice.
    Table twice({{}, {0, 0}}, chain(2), {{0, 0}});
    ASSERT_EQ(ltc_LatticeMatching(&twice.t), 0);
    // Stops the test here if the count is wrong, since the next lines read two entries of the
    // successor list.
    ASSERT_EQ(twice.t.lattice_a[0].after_num, 2);
    EXPECT_EQ(twice.t.lattice_a[0].after[0], 1);
    EXPECT_EQ(twice.t.lattice_a[0].after[1], 1);
}

TEST(LatticeMatching, BadLatticesAreRefused) {
    // Nodes 0 and 1 name each other as predecessor, so no order exists in which both come after
    // their predecessors. The other two tables name nodes 5 and -1 in lattices of two nodes, once
    // on the A side and once on the B side.
    Table cycle({{1}, {0}}, chain(2), {{0, 0}});
    EXPECT_EQ(ltc_LatticeMatching(&cycle.t), 0x10000);
    Table range({{}, {5}}, chain(2), {{0, 0}});
    EXPECT_EQ(ltc_LatticeMatching(&range.t), 0x10000);
    Table negative(chain(2), {{}, {-1}}, {{0, 0}});
    EXPECT_EQ(ltc_LatticeMatching(&negative.t), 0x10000);
}

// The directory is made on the first call and shared by later calls in the process, so a repeated
// name overwrites the earlier file. The temporary stream closes at the end of its statement, which
// puts the bytes on disk before the path is returned.
std::string writeFile(const std::string& name, const std::string& bytes) {
    static const std::string dir = qv::testing::makeTempDir("lattice");
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(LatticeFiles, ReadersAndTheFileDrivenEntry) {
    // The first data line is the node count; each node line then gives its number of predecessors
    // followed by their indices. Lines starting with #, a blank or a negative number are skipped,
    // and text after the announced values is ignored. The last line is therefore node 2 with
    // predecessor 1.
    const std::string chain3 =
        "# three nodes\n 3 indented lines are comments\n3\n0\n1 0 remark\n-1 ignored\n1  1\n";
    const std::string a = writeFile("a.txt", chain3);
    const std::string b = writeFile("b.txt", chain3);
    // The header gives the A and B node counts, followed by one row per A node.
    const std::string m = writeFile("m.txt", "3 3\n1 0 0\n0 1 0\n0 0 1\n");
    EXPECT_EQ(ltc_LatticeMatchingMain(a.c_str(), b.c_str(), m.c_str()), 0);

    LTC_NODE* nodes = nullptr;
    int32_t count = -1;
    ASSERT_EQ(ltc_ReadLattice(a.c_str(), &nodes, &count), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(nodes[0].before_num, 0);
    ASSERT_EQ(nodes[2].before_num, 1);
    EXPECT_EQ(nodes[2].before[0], 1);
    // The reader hands over a bare node array. Placing it in an otherwise zeroed table lets
    // ltc_FreeLatticeTable release the nodes together with their lists.
    LTC_LATTICE_TABLE holder{};
    holder.lattice_a = nodes;
    holder.lattice_a_num = count;
    ltc_FreeLatticeTable(&holder);

    // Each entry spoils either the lattice or the correspondence and leaves the other one valid,
    // and lattice B is good throughout, so the refusal can be traced to the named defect. The huge
    // counts check that an announced size is not believed when the lines for it are lacking.
    const struct {
        const char* name;
        std::string lattice, correspond;
    } bad[] = {
        {"fewer values than announced", "3\n0\n2 0\n1 1\n", "3 3\n1 0 0\n0 1 0\n0 0 1\n"},
        {"an index out of range", "3\n0\n1 7\n1 1\n", "3 3\n1 0 0\n0 1 0\n0 0 1\n"},
        {"a cycle", "3\n1 2\n1 0\n1 1\n", "3 3\n1 0 0\n0 1 0\n0 0 1\n"},
        {"more nodes than lines", "99999999\n0\n", "3 3\n1 0 0\n0 1 0\n0 0 1\n"},
        {"no count", "# nothing\n", "3 3\n1 0 0\n0 1 0\n0 0 1\n"},
        {"a short correspondence row", chain3, "3 3\n1 0 0\n0 1\n0 0 1\n"},
        {"other dimensions", chain3, "3 2\n1 0\n0 1\n0 0\n"},
        {"more rows than lines", chain3, "2000000000 3\n1 0 0\n"},
        {"text in a row", chain3, "3 3\n1 0 0\n0 x 0\n0 0 1\n"},
    };
    for (const auto& c : bad) {
        const std::string la = writeFile("bad_a.txt", c.lattice);
        const std::string lm = writeFile("bad_m.txt", c.correspond);
        EXPECT_EQ(ltc_LatticeMatchingMain(la.c_str(), b.c_str(), lm.c_str()), 0x10000) << c.name;
    }
    EXPECT_EQ(ltc_LatticeMatchingMain("/nonexistent/a", b.c_str(), m.c_str()), 0x10000);
}

TEST(LatticeFiles, MutatedCorpusFailsCleanly) {
    const std::string lattice = "4\n0\n1 0\n2 0 1\n1 2\n";
    const std::string correspond = "4 4\n1 0 0 1\n0 1 0 0\n1 0 1 0\n0 0 1 1\n";
    const std::string b = writeFile("mb.txt", lattice);
    // The fixed seed makes the 400 rounds repeatable, so the round number in a failure message is
    // enough to find the same input again.
    std::mt19937 rng(148);
    const char alphabet[] = "0123456789 -#\n9x";
    for (int round = 0; round < 400; ++round) {
        std::string la = lattice, lm = correspond;
        // Odd rounds damage the lattice and even rounds the correspondence; the other text stays
        // intact, so errors reach both readers.
        std::string& target = round % 2 ? la : lm;
        const int edits = 1 + int(rng() % 4);
        // Erasing can use up the text. The check for empty keeps the modulo below from dividing by
        // zero.
        for (int e = 0; e < edits && !target.empty(); ++e) {
            const size_t at = rng() % target.size();
            switch (rng() % 3) {
            case 0:
                // The - 1 leaves out the terminating zero of the array, so inserted characters
                // come from the visible list and its line feed.
                target[at] = alphabet[rng() % (sizeof alphabet - 1)];
                break;
            case 1:
                target.erase(at, 1);
                break;
            default:
                target.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]);
                break;
            }
        }
        const std::string pa = writeFile("ma.txt", la);
        const std::string pm = writeFile("mm.txt", lm);
        const int32_t r = ltc_LatticeMatchingMain(pa.c_str(), b.c_str(), pm.c_str());
        // Both results are right, because a changed digit can still leave a valid file, for
        // instance a 0 turned into 1 in the matrix. What the test demands is a return with one of
        // the two known codes.
        EXPECT_TRUE(r == 0 || r == 0x10000) << round << ": " << r;
    }
}

TEST(LatticeArea, LatticeAFromFlags) {
    const struct {
        const char* flags;
        // An A follows the node just before it. The second O in OAAOAA follows all nodes from the
        // first O on, so node 3 gets 0, 1 and 2. In AAO no earlier O exists, and node 2 follows
        // node 1 alone.
        std::vector<std::vector<int32_t>> before;
    } cases[] = {
        {"OAAOAA", {{}, {0}, {1}, {0, 1, 2}, {3}, {4}}},
        {"AAO", {{}, {0}, {1}}},
    };
    for (const auto& c : cases) {
        LTC_LATTICE_TABLE t{};
        // The flags are passed with an explicit length, and the lattice gets one node per flag.
        const int32_t p = int32_t(std::strlen(c.flags));
        int32_t n = 0;
        ASSERT_EQ(ltc_MakeLatticeA(reinterpret_cast<const uint8_t*>(c.flags), p, &t, &n), 0);
        ASSERT_EQ(n, p);
        for (int32_t j = 0; j < p; ++j)
            EXPECT_EQ(std::vector<int32_t>(t.lattice_a[j].before,
                                           t.lattice_a[j].before + t.lattice_a[j].before_num),
                      c.before[size_t(j)])
                << c.flags << " node " << j;
        ltc_FreeLatticeTable(&t);
    }
}

TEST(LatticeArea, LatticeBMergesFreshReadings) {
    tagDomainColor line{};
    // Makes a character that belongs to the line. The fresh reading below is built without this
    // step, so no owner is set for it here.
    auto linked = [&](uint16_t l, uint16_t r) {
        tagCharColor c = formstest::charAt('1', l, 100, r, 140);
        c.owner = &line;
        return c;
    };
    const struct {
        const char* name;
        int dx, dy;
        // 2 means that the fresh reading fell together with the second character; 3 means that it
        // became a node of its own. The tolerances of 5 px across and 3 px down are inclusive, and
        // exceeding one of them is enough to separate the two.
        int nodes;
    } cases[] = {
        {"within 5 and 3 px", 5, 3, 2},
        {"6 px off horizontally", 6, 0, 3},
        {"4 px off vertically", 0, 4, 3},
    };
    for (const auto& c : cases) {
        tagCharColor a0 = linked(100, 140), a1 = linked(150, 190);
        tagCharColor fresh = formstest::charAt('7', uint16_t(150 + c.dx), uint16_t(100 + c.dy),
                                               uint16_t(190 + c.dx), uint16_t(140 + c.dy));
        tagCharColor* area[] = {&a0, &a1};
        tagCharColor* rec[] = {&fresh};
        tagCharColor** merged = nullptr;
        int32_t mergedCount = 0, nodeCount = 0;
        LTC_NODE* nodes = nullptr;
        ASSERT_EQ(ltc_MakeLatticeB(5, 3, area, 2, rec, 1, &merged, &mergedCount, &nodes, &nodeCount), 0);
        EXPECT_EQ(nodeCount, c.nodes) << c.name;
        EXPECT_EQ(mergedCount, c.nodes) << c.name;
        if (nodeCount == 3) {
            // The fresh reading stands beside the second chain node, after the first.
            EXPECT_EQ(merged[2], &fresh);
            ASSERT_EQ(nodes[2].before_num, 1) << c.name;
            EXPECT_EQ(nodes[2].before[0], 0) << c.name;
        }
        // The nodes go back through a table, while merged is a plain pointer array to be freed on
        // its own: the characters it points to are locals of this loop.
        LTC_LATTICE_TABLE holder{};
        holder.lattice_b = nodes;
        holder.lattice_b_num = nodeCount;
        ltc_FreeLatticeTable(&holder);
        GR_FREE(merged);
    }
}

TEST(LatticeArea, ScoresAndSelections) {
    // Three pairs whose B side runs from base distance 1 to 5: 3 x 1000 / 5.
    Table t(chain(3), chain(5), {{0, 0}, {1, 2}, {2, 4}});
    ASSERT_EQ(ltc_LatticeMatching(&t.t), 0);
    int32_t** matrix = nullptr;
    int32_t* scores = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ltc_LtcToVda(&t.t, &matrix, &scores, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(scores[0], 600);
    // Rows are A nodes, columns are answers, and the value is the B node paired with them, so the
    // single answer reads 0, 2, 4 down its column.
    EXPECT_EQ(matrix[0][0], 0);
    EXPECT_EQ(matrix[1][0], 2);
    EXPECT_EQ(matrix[2][0], 4);
    GR_FREE(scores);
    // The matrix has a row for each of the three A nodes, and the row count is needed to free it.
    vda_FreeMatrix(matrix, 3);

    Table empty(chain(2), chain(2), {});
    ASSERT_EQ(ltc_LatticeMatching(&empty.t), 0);
    ASSERT_EQ(ltc_LtcToVda(&empty.t, &matrix, &scores, &count), 0);
    // matrix still held the address freed above, so finding null shows that the function
    // overwrites it even when there is no answer.
    EXPECT_EQ(matrix, nullptr);
    EXPECT_EQ(count, 0);

    // The densest answers are kept, in input order.
    int32_t r0[] = {0, 1, 2}, r1[] = {1, -1, 3};
    // Two A nodes by three answers, in the same layout as above. The scores 500, 800, 800 leave
    // columns 1 and 2.
    int32_t* m[] = {r0, r1};
    const int32_t s[] = {500, 800, 800};
    int32_t** kept = nullptr;
    int32_t keptCount = 0;
    uint32_t density = 0;
    ASSERT_EQ(ltc_ans4_3_1(2, m, s, 3, &kept, &keptCount, &density), 0);
    ASSERT_EQ(keptCount, 2);
    EXPECT_EQ(density, 800u);
    // Kept column 0 is input column 1, whose first row holds 1. Kept column 1 is input column 2,
    // whose second row holds 3.
    EXPECT_EQ(kept[0][0], 1);
    EXPECT_EQ(kept[1][1], 3);
    vda_FreeMatrix(kept, 2);
}

} // namespace

namespace {

TEST(LatticeArea, CorrespondenceOfReadings) {
    const uint16_t a = formstest::code("Ａ"), b = formstest::code("Ｂ");
    const struct {
        const char* name;
        uint32_t codes;
        // With different codes the two distances decide. 490 / 701 is 0.699 and fails, 491 / 701
        // is 0.7004 and passes. A restricted distance of 700 passes even against a free distance
        // of 0, yet two distances of 0 do not correspond.
        uint16_t freeCode, freeDistance, restrictedCode, restrictedDistance;
        int32_t corresponds;
    } cases[] = {
        {"a position without codes", 0, 0xFFFF, 900, 0, 0, 1},
        {"a free reading of a line feed", 1, 10, 0, a, 0, 0},
        {"an unknown free reading", 2, 0xFFFD, 0, a, 0, 0},
        {"the same code in another width", 1, 'A', 900, a, 900, 1},
        {"701 against 490: 0.699", 1, b, 490, a, 701, 0},
        {"701 against 491", 1, b, 491, a, 701, 1},
        {"700 always", 1, b, 0, a, 700, 1},
        {"a perfect restricted reading", 1, b, 5, a, 0, 1},
        {"both perfect", 1, b, 0, a, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            ltc_Corresponds(c.codes, c.freeCode, c.freeDistance, c.restrictedCode, c.restrictedDistance),
            c.corresponds)
            << c.name;

    // The mapping works in both directions between the widths. A character without a form in the
    // other width comes back unchanged.
    EXPECT_EQ(ltc_CounterpartCode(a), 'A');
    EXPECT_EQ(ltc_CounterpartCode('A'), a);
    EXPECT_EQ(ltc_CounterpartCode(formstest::code("円")), formstest::code("円"));

    tagCharColor ch = formstest::charAt('1', 90, 10, 150, 60);
    ch.recogArea = {90, 5, 150, 70};
    VUMOOCR_AREA cell{};
    // The cell is the overlap of the character's recognition area with the given area: left
    // max(90, 100), top max(5, 0), right min(150, 140), bottom min(70, 65). A top of 5 and not 10
    // shows that recogArea is used and not the box passed to charAt.
    ltc_CorrespondCell(&ch, VUMOOCR_AREA{100, 0, 140, 65}, &cell);
    EXPECT_EQ(cell.left, 100);
    EXPECT_EQ(cell.top, 5);
    EXPECT_EQ(cell.right, 140);
    EXPECT_EQ(cell.bottom, 65);
}

} // namespace
