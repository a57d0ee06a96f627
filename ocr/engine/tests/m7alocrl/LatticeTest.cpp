// Recognition lattices, the two region allocators and the string hash.
#include "m7alocrl/luce/Lattice.h"
#include "m7alocrl/luce/Region.h"
#include "m7alocrl/nshah/Shah.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace glyphread::morph;

namespace {

// Builds lattices edge by edge, from node numbers or from text lines, and checks their node
// counts, order and codes; the region allocators and the string hash are tested on their own. The
// tests do not free a lattice themselves: TearDown empties both regions, so pointers into them
// must not be kept from one test to the next. Hash tables are released separately with
// shah_destroy.
class LatticeTest : public ::testing::Test {
protected:
    void TearDown() override {
        luce_memfreeall();
        memfreeall();
    }
};

TEST_F(LatticeTest, EdgesBoundNodeIndicesAndInitialiseNodes) {
    LUCE* l = luce_new();
    ASSERT_NE(l, nullptr);
    DNODE* d = nullptr;
    EXPECT_EQ(luce_dn_create(l, 3, 1, &d), 0);
    // An edge brings in every node up to its higher end: 3 to 1 needs nodes 0 to 3, so four. An
    // edge may also run from a higher index to a lower one.
    EXPECT_EQ(l->node_count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(l->nodes[i].index, i);
    EXPECT_EQ(l->nodes[3].out_count, 1);
    EXPECT_EQ(l->nodes[1].in_count, 1);
    EXPECT_EQ(luce_dn_create(l, 0, 255, &d), 0);
    EXPECT_EQ(luce_dn_create(l, 0, 256, &d), kLuceBadArgument);
    EXPECT_EQ(luce_dn_create(l, 256, 0, &d), kLuceBadArgument);
    // Index 255 is the highest allowed, and the two refused edges have not enlarged the lattice.
    EXPECT_EQ(l->node_count, 256);
}

TEST_F(LatticeTest, CodesFromShiftJisText) {
    LUCE* l = luce_new();
    DNODE* d = luce_dn_new(l, 0, 1);
    ASSERT_NE(d, nullptr);
    const unsigned char ab[] = {0x82, 0x81, 0x82, 0x82, 0}; // full-width a b
    const unsigned char aB[] = {0x82, 0x81, 'b', 0};        // full-width a, ASCII b
    const unsigned char abc[] = {0x82, 0x81, 0x82, 0x82, 0x82, 0x83, 0};
    ASSERT_EQ(luce_dn_set_code_from_string(d, ab), 0);
    ASSERT_EQ(luce_dn_get_codelen(d), 2);
    EXPECT_EQ(luce_dn_get_code(d)[0], 0x8281);
    EXPECT_EQ(luce_dn_get_code(d)[1], 0x8282);
    // Codes are two-byte characters only, so a single ASCII byte makes the whole string invalid.
    EXPECT_EQ(luce_dn_set_code_from_string(d, aB), kLuceBadArgument);
    ASSERT_EQ(luce_dn_set_code_from_string(d, abc), 0); // more than two codes live in the region
    unsigned char back[16];
    unsigned char* end = luce_dn_get_code_to_string(d, back);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back)), std::string(reinterpret_cast<const char*>(abc)));
    // The returned pointer is one past the closing null: three characters take 6 bytes and the
    // null makes 7.
    EXPECT_EQ(end, back + 7);
}

TEST_F(LatticeTest, EdgesFromTextOrderAndLength) {
    LUCE* l = luce_new();
    // Two candidates from 0 to 1, one from 1 to 2, one from 0 to 2, one from 2 to 5.
    ASSERT_EQ(luce_dn_new_from_string(l, "0 1 \x82\xa0:30 \x82\xa2:10"), 0);
    ASSERT_EQ(luce_dn_new_from_string(l, "1 0x2 \x82\xa4:5"), 0);
    ASSERT_EQ(luce_dn_new_from_string(l, "0 2 \x8a\xbf\x8e\x9a:7"), 0);
    ASSERT_EQ(luce_dn_new_from_string(l, "2 5 \x82\xa6:1"), 0);
    EXPECT_EQ(luce_dn_new_from_string(l, "0 1 x:1"), kLuceBadArgument);
    // Two edges from the first line and one from each of the next three; the refused line added
    // none.
    EXPECT_EQ(l->edge_count, 5);
    uint16_t length = 0;
    luce_get_length(l, &length);
    // The length is the highest end node reached, although nodes 3 and 4 have no edges.
    EXPECT_EQ(length, 5);
    ASSERT_EQ(luce_sort_dnodes(l), 0);
    // Edges leaving a node are ordered by rising cost, whatever their end node: 7 goes to node 2,
    // while 10 and 30 go to node 1.
    EXPECT_EQ(l->nodes[0].first->cost, 7);
    EXPECT_EQ(l->nodes[0].first->next->cost, 10);
    EXPECT_EQ(l->nodes[0].first->next->next->cost, 30);
    ASSERT_EQ(luce_linearize(l), 0);
    EXPECT_EQ(l->nodes[0].topo, 0);
    EXPECT_LT(l->nodes[1].topo, l->nodes[2].topo);
    EXPECT_LT(l->nodes[2].topo, l->nodes[5].topo);
    LCNODE* n = nullptr;
    // Node 5 exists as the end of the last edge, but it is refused here and n stays null.
    EXPECT_EQ(luce_get_lcnode(l, 5, &n), kLuceBadArgument);
    EXPECT_EQ(n, nullptr);
    EXPECT_EQ(luce_get_lcnode(l, 0, &n), 0);
    EXPECT_EQ(n, &l->nodes[0]);
    LUCE* empty = luce_new();
    EXPECT_EQ(luce_sort_dnodes(empty), kLuceBadArgument);
    EXPECT_EQ(luce_linearize(empty), kLuceBadArgument);
}

TEST_F(LatticeTest, RegionsCarveAndServeLargeRequestsFromTheirOwnBlock) {
    // Starts from an empty region so that the sizes below are exact.
    memfreeall();
    void* a = memalloc(100);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(current_block_size(), memblocksize());
    void* b = memalloc(100);
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 104); // 8-byte steps in one block
    void* big = memalloc(0x20001);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(current_block_size(), 0x20001u);
    // The two small requests count as 104 bytes each after rounding up to a multiple of 8, giving
    // 208. The large one is counted as asked, without rounding.
    EXPECT_EQ(memallocsize(), 208u + 0x20001u);
    memfreeall();
    EXPECT_EQ(memallocsize(), 0u);
    ASSERT_NE(luce_memalloc(40000), nullptr);
    // This region keeps its own total, so the requests made to the other one do not show.
    EXPECT_EQ(luce_memallocsize(), 40000u);
}

TEST_F(LatticeTest, HashSizesAndDeletion) {
    struct {
        // The size is never below the request: 5000 becomes 5011 and 4097 is used as it is. Small
        // requests, and 0, get 4091.
        int requested;
        uint32_t size;
    } sizes[] = {{61, 4091}, {4097, 4097}, {5000, 5011}, {0, 4091}};
    for (auto s : sizes) {
        SHAH* t = shah_create(s.requested);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->size, s.size) << s.requested;
        shah_destroy(t);
    }
    SHAH* t = shah_create(1);
    // Three keys in one bucket.
    std::vector<std::string> keys;
    // Tries k1, k2 and so on until two more keys fall into the bucket of k0, so the test does not
    // depend on particular hash values.
    const uint32_t bucket = shah_hash(t->size, "k0");
    keys.push_back("k0");
    for (int i = 1; keys.size() < 3; ++i) {
        std::string k = "k" + std::to_string(i);
        if (shah_hash(t->size, k.c_str()) == bucket) keys.push_back(k);
    }
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_NE(shah_enter(t, keys[i].c_str(), int64_t(i)), nullptr);
    EXPECT_EQ(t->buckets[bucket]->key, keys[2]); // new keys go in front
    EXPECT_EQ(shah_delete(t, keys[2].c_str()), 0);
    // The key is already gone, which is reported as 1. The two keys behind it in the bucket must
    // still be found.
    EXPECT_EQ(shah_delete(t, keys[2].c_str()), 1);
    EXPECT_EQ(shah_find(t, keys[0].c_str())->value, 0);
    EXPECT_EQ(shah_find(t, keys[1].c_str())->value, 1);
    // Entering an existing key replaces its value.
    shah_enter(t, keys[0].c_str(), 9);
    EXPECT_EQ(shah_find(t, keys[0].c_str())->value, 9);
    EXPECT_EQ(shah_search(t, 2, keys[0].c_str(), 0), nullptr);
    // Shift-JIS characters hash as one value each.
    EXPECT_NE(shah_hash(4091, "\x82\xa0"), shah_hash(4091, "\x82\xa2"));
    shah_destroy(t);
}

} // namespace
