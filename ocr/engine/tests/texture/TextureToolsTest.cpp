/*
 * These tests run the texture helpers on inputs small enough to check by hand: bitmaps drawn as
 * text, a label map, boxes and link matrices. Bitmap tests turn rows of '#' and '.' into packed
 * bits, call the routine, and either turn the bits back into text or check single results. Clique
 * tests build a symmetric matrix of links and compare the sets found, without relying on their
 * order. A test whose routines need the thread's block registry declares a Registry first, so that
 * the registry exists before the first call and is emptied last.
 */
#include "api/ThreadData.h"
#include "regions/texture/TextureMemory.h"
#include "regions/texture/TextureRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Sets up the calling thread's registry for a test and empties it afterwards.
struct Registry {
    // The thread data must exist before allocInit, and AttachProcess is called only when an
    // earlier test has not already set it up.
    Registry() {
        if (!GetThreadSharedData()) AttachProcess();
        allocInit();
    }
    // A failed ASSERT returns from the test body at once, so the cleanup sits in a destructor,
    // which still runs then.
    ~Registry() { allocTerm(); }
};

// Packs text rows at one bit per pixel, leftmost pixel in the highest bit: x = 10 goes to byte 1
// with mask 0x80 >> 2 = 0x20. rowBytes must cover the longest row, or its pixels spill into the
// next one.
std::vector<uint8_t> image(const std::vector<std::string>& rows, int rowBytes) {
    std::vector<uint8_t> bits(rows.size() * size_t(rowBytes), 0);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '#') bits[y * size_t(rowBytes) + x / 8] |= uint8_t(0x80 >> (x % 8));
    return bits;
}

// The reverse of image(). The width is passed in because the padding bits at the end of a row
// cannot be told from white pixels.
std::vector<std::string> picture(const std::vector<uint8_t>& bits, int rowBytes, int width, int rows) {
    std::vector<std::string> out;
    for (int y = 0; y < rows; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            row += (bits[size_t(y) * size_t(rowBytes) + size_t(x / 8)] >> (7 - x % 8)) & 1 ? '#' : '.';
        out.push_back(row);
    }
    return out;
}

TEST(TextureTools, CrossErosionAndDilation) {
    Registry registry;
    struct Case {
        std::vector<std::string> in;
        int mode;
        std::vector<std::string> out;
    } cases[] = {
        {{".....", "..#..", "....."}, 1, {".....", ".....", "....."}},
        {{".....", ".###.", ".###.", ".###.", "....."}, 1, {".....", ".....", "..#..", ".....", "....."}},
        {{".....", ".....", "..#..", ".....", "....."}, 0, {".....", "..#..", ".###.", "..#..", "....."}},
        // The edges repeat themselves: a full first row stays black under erosion where its row below is.
        {{"#####", "#####", "....."}, 1, {"#####", ".....", "....."}},
    };
    // Mode 1 erodes and mode 0 dilates, with a cross of the pixel and its four direct neighbours.
    // A 3 x 3 block therefore erodes to its centre, and a single dot grows into a plus.
    for (const Case& c : cases) {
        auto bits = image(c.in, 1);
        // The bitmap is changed in place, and the bounds are inclusive: columns 0 to 4, rows 0 to
        // size - 1.
        ASSERT_EQ(Contraction(bits.data(), 1, 0, 0, 4, int(c.in.size()) - 1, c.mode), 0);
        EXPECT_EQ(picture(bits, 1, 5, int(c.in.size())), c.out) << "mode " << c.mode;
    }
}

TEST(TextureTools, SmallTools) {
    uint8_t a[256], b[256];
    tx_mk_table(a, b);
    EXPECT_EQ(a[4], 2);
    EXPECT_EQ(a[8], 8);
    EXPECT_EQ(b[1], 2);
    EXPECT_EQ(b[2], 8);
    EXPECT_EQ(a[0], 16);
    EXPECT_EQ(a[119], 29);

    // Equal boxes sort by pixel count.
    const TEXTURE_COMP p{1, 5, 5, 9, 9, 20}, q{2, 5, 5, 9, 9, 12}, r{3, 4, 9, 9, 9, 1};
    // p and q share a box, so 20 pixels against 12 decides. r starts at x 4 against 5 and sorts
    // first, although its y of 9 is the larger one.
    EXPECT_GT(compare_xaxis(&p, &q), 0);
    EXPECT_LT(compare_xaxis(&r, &q), 0);
    EXPECT_EQ(compare_xaxis(&p, &p), 0);

    const auto bits = image({"....", ".##.", "....", "...."}, 1);
    EXPECT_EQ(look_around(bits.data(), 1, 4, 1, 1, 1), 1); // black, with white neighbours
    EXPECT_EQ(look_around(bits.data(), 1, 4, 1, 0, 0), 0); // white is not the value
    EXPECT_EQ(look_around(bits.data(), 1, 4, 0, 3, 3), 0); // white among white
    // Pixel (2, 1) is black while (1, 2) is white, so this result also pins the argument order, x
    // before y.
    EXPECT_EQ(shirokuro(bits.data(), 1, 2, 1), 1);
}

// Pixel lists, border counts and inner rings of a ring-shaped component and a bar.
TEST(TextureTools, PixelListsAndRings) {
    Registry registry;
    // Label map of 6 x 5: component 1 a 3 x 3 ring with a hole, component 2 a bar.
    const uint16_t map[] = {
        1, 1, 1, 0, 0, 0, //
        1, 0, 1, 0, 2, 0, //
        1, 1, 1, 0, 2, 0, //
        0, 0, 0, 0, 2, 0, //
        0, 0, 0, 0, 0, 0, //
    };
    // Entry 0 is a placeholder, so that a label is also its index in this array. The result sets
    // count from 0: items[0] belongs to label 1.
    TEXTURE_COMP comps[3] = {{}, {1, 0, 0, 2, 2, 8}, {2, 4, 1, 4, 3, 3}};
    CONN_SET conns{};
    ASSERT_EQ(DistanceTransformation2(map, 6, comps, 2, &conns), 0);
    ASSERT_EQ(conns.count, 2);
    EXPECT_EQ(conns.items[0].pixels, 8);
    EXPECT_EQ(conns.items[0].border, 8); // every pixel is on the box edge
    // Points are listed row by row: the top row of the ring takes indexes 0 to 2, so index 3 is
    // the first pixel of row 1.
    EXPECT_EQ(conns.items[0].points[3].x, 0);
    EXPECT_EQ(conns.items[0].points[3].y, 1);
    EXPECT_EQ(conns.items[1].pixels, 3);
    DIST_SET rings{};
    ASSERT_EQ(ImageExpansion(map, 6, comps, 2, &rings), 0);
    ASSERT_NE(rings.items[0].config, nullptr);
    EXPECT_EQ(rings.items[0].config->count, 1); // the hole
    EXPECT_EQ(rings.items[0].config->points[0].x, 1);
    EXPECT_EQ(rings.items[1].lists, 0); // a bar's box holds nothing else
    FreeCONN(&conns);
    FreeDIST(&rings);
}

TEXTURE_FAMILY family(int xs, int ys, int xe, int ye, int distance, float ratio) {
    TEXTURE_FAMILY f{};
    f.xs = uint16_t(xs), f.ys = uint16_t(ys), f.xe = uint16_t(xe), f.ye = uint16_t(ye);
    f.distance = distance;
    f.ratio = ratio;
    return f;
}

// Collects the result of clique() in a comparable form. A negative entry ends each list, and
// members and lists are both sorted because the order of discovery is not part of what is tested.
std::vector<std::vector<int>> cliquesOf(int n, const std::vector<int32_t>& matrix) {
    int count = 0;
    int32_t** cliques = nullptr;
    EXPECT_EQ(clique(n, matrix.data(), &count, &cliques), 0);
    std::vector<std::vector<int>> out;
    for (int i = 0; i < count; ++i) {
        std::vector<int> members;
        for (int j = 0; j <= n && cliques[i][j] >= 0; ++j)
            members.push_back(cliques[i][j]);
        std::sort(members.begin(), members.end());
        out.push_back(members);
    }
    answerfree(count, cliques);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(TextureCliques, MaximalSetsOfCompatibleFamilies) {
    Registry registry;
    struct Case {
        const char* name;
        std::vector<TEXTURE_FAMILY> families;
        std::vector<std::vector<int>> cliques;
    } cases[] = {
        {"three in a row",
         {family(0, 0, 10, 10, 1, 0), family(20, 0, 30, 10, 1, 0), family(40, 0, 50, 10, 1, 0)},
         {{0, 1, 2}}},
        {"two overlapping and one apart",
         {family(0, 0, 10, 10, 1, 0), family(5, 5, 15, 15, 1, 0), family(40, 0, 50, 10, 1, 0)},
         {{0, 2}, {1, 2}}},
        {"one", {family(0, 0, 10, 10, 1, 0)}, {{0}}},
    };
    for (const Case& c : cases) {
        const int n = int(c.families.size());
        std::vector<int32_t> m(size_t(n) * size_t(n));
        // Entries link families whose boxes do not overlap. In the second case boxes 0 and 1 share
        // the area from 5 to 10, so they never meet in one set, while 2 joins either.
        make_mx(n, c.families.data(), m.data());
        EXPECT_EQ(cliquesOf(n, m), c.cliques) << c.name;
    }
    // Six triples, every vertex linked to the vertices of other triples: 3^6 maximal cliques of six.
    const int n = 18;
    std::vector<int32_t> m(size_t(n) * size_t(n));
    // Integer division gives the triple: 3, 4 and 5 all give 1. Entries within a triple, the
    // diagonal included, are thus 0, and a clique can take just one vertex from each.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m[size_t(i) * n + size_t(j)] = i / 3 != j / 3;
    const auto all = cliquesOf(n, m);
    EXPECT_EQ(all.size(), 729u);
    for (const auto& c : all)
        EXPECT_EQ(c.size(), 6u);
    // The flat forms: all of them, or a caller's limit.
    int count = 0;
    int32_t* flat = nullptr;
    ASSERT_EQ(clique2(n, m.data(), &count, &flat), 0);
    EXPECT_EQ(count, 729);
    EXPECT_EQ(flat[n], -1);
    // The flat form is a single block and goes with one freeEx, whereas the lists from clique()
    // are released through answerfree.
    freeEx(flat);
    ASSERT_EQ(clique2limit(n, m.data(), &count, &flat, 10), 0);
    EXPECT_EQ(count, 10);
    freeEx(flat);
}

TEST(TextureCliques, CliquesOfOneSize) {
    Registry registry;
    // A triangle 0-1-2 and an edge 2-3: cliques {0, 1, 2} and {2, 3}.
    const int n = 4;
    std::vector<int32_t> m(16, 0);
    // Each edge is written in both directions to keep the matrix symmetric.
    for (auto [a, b] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}, std::pair{2, 3}})
        m[size_t(a) * n + size_t(b)] = m[size_t(b) * n + size_t(a)] = 1;
    int count = 0;
    int32_t** cliques = nullptr;
    ASSERT_EQ(clique(n, m.data(), &count, &cliques), 0);
    ASSERT_EQ(count, 2);
    int kept = 0;
    int32_t** pairs = nullptr;
    ASSERT_EQ(estimate(n, count, cliques, 2, &kept, &pairs), 0);
    ASSERT_EQ(kept, 1);
    // The smaller member is compared, so either order of the pair {2, 3} passes.
    EXPECT_EQ(std::min(pairs[0][0], pairs[0][1]), 2);
    freeEx(pairs);
    answerfree(count, cliques);
}

TEST(TextureCliques, BestSetAndItsComponents) {
    Registry registry;
    // Family 0 (first polarity) and 1 (second) overlap; 2 (second) is apart from both. 1 reads best.
    const TEXTURE_FAMILY families[] = {family(0, 0, 10, 10, 400, 0.3f), family(5, 5, 15, 15, 100, 0.3f),
                                       family(40, 0, 50, 10, 0, 0.5f)};
    int32_t a0[] = {0, 2}, b0[] = {1, 3}, b1[] = {4};
    const TEXTURE_GROUP first[] = {{2, a0}}, second[] = {{2, b0}, {1, b1}};
    int32_t *s1 = nullptr, *s2 = nullptr, score = 0;
    int n1 = 0, n2 = 0;
    // The families are numbered through the first groups and then the second: first[0] goes with
    // family 0, second[0] with 1 and second[1] with 2. Family 1 wins with 30000 over about 1875
    // for family 0, so its group members 1 and 3 come back.
    ASSERT_EQ(NeoAdjustCompati(families, first, 1, second, 2, &s1, &n1, &s2, &n2, &score), 0);
    // A family that read nothing (distance 0) adds nothing: 0.3 x 10 x 10 x 1000.
    EXPECT_EQ(score, 30000);
    EXPECT_EQ(n1, 0);
    // Checked as an ASSERT because the next lines index two elements.
    ASSERT_GE(n2, 2);
    EXPECT_EQ(s2[0], 1);
    EXPECT_EQ(s2[1], 3);
    const int32_t members[] = {0, 2, -1, -1};
    // Family 2 has distance 0 and adds nothing. For family 0 the expected value shrinks each side
    // of 10 by 100 / 400 to 2.5.
    EXPECT_EQ(estimation2(members, 3, families), int32_t(0.3f * 2.5f * 2.5f * 1000.0f));
}

TEST(TextureCliques, TestGraphsFromFiles) {
    Registry registry;
    char path[] = "/tmp/texture-graph-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string text = "0: 1, 2\n1: 2\nno colon here\n3:9 0\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
    close(fd);
    int n = 0;
    int32_t* m = nullptr;
    ASSERT_EQ(read_connect(path, &n, &m), 1);
    // The 9 appears only as a neighbour and does not enlarge the graph, which stays at 4 vertices.
    ASSERT_EQ(n, 4);
    EXPECT_EQ(m[0 * 4 + 1], 1);
    EXPECT_EQ(m[2 * 4 + 0], 1);
    // The file states this link only as "1: 2", so the reader must have mirrored it.
    EXPECT_EQ(m[2 * 4 + 1], 1);
    EXPECT_EQ(m[3 * 4 + 0], 1); // 9 lies outside the graph and is left out
    EXPECT_EQ(m[1 * 4 + 3], 0);
    freeEx(m);
    // Mutated files never crash or read outside the matrix (the sanitizer build watches).
    std::mt19937 random(7);
    // The fixed seed repeats the same 200 files on every run, so a failing round can be
    // reproduced.
    for (int round = 0; round < 200; ++round) {
        std::string mutated = text;
        for (int k = 0; k < 4; ++k)
            mutated[random() % mutated.size()] = char(random() % 256);
        // About a third of the rounds also cut the text short, possibly to an empty file.
        if (random() % 3 == 0) mutated.resize(random() % mutated.size());
        FILE* f = std::fopen(path, "wb");
        std::fwrite(mutated.data(), 1, mutated.size(), f);
        std::fclose(f);
        // Only a return of 1 hands over a matrix. After any other result m may still hold the
        // pointer freed in an earlier round.
        if (read_connect(path, &n, &m) == 1) freeEx(m);
    }
    std::remove(path);
    EXPECT_EQ(read_connect(path, &n, &m), 0x3C0005);
}

TEST(TextureExtract, TooSmallAreasGiveNoImage) {
    Registry registry;
    std::vector<uint8_t> bits(size_t(8) * 60, 0xFF);
    // The pointer and the score start with values the call must overwrite, so the checks below
    // show that both outputs were really set. The pointer is never dereferenced.
    uint8_t* out = reinterpret_cast<uint8_t*>(1);
    int32_t score = -1;
    // The box is inclusive: 10 to 12 is 3 columns and 5 to 54 is 50 rows.
    EXPECT_EQ(ExtractCharacters(bits.data(), 64, 60, 10, 5, 12, 54, &out, 300, &score), 0); // 3 x 50
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(ExtractCharacters2(bits.data(), 64, 60, 10, 5, 59, 7, &out, 150, &score), 0); // 50 x 3
    EXPECT_EQ(out, nullptr);
}

} // namespace
