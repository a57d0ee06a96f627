// User dictionaries: registration and removal under the user parts of speech, listings by word,
// prefix, in full and along lattices, and the rebuild. Literals are compiled to Shift-JIS.
#include "m7alocrl/ozne/UserDict.h"
#include "m7alocrl/ctrie/Trie.h"
#include "m7alocrl/luce/Lattice.h"
#include "m7alocrl/luce/Region.h"

#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace glyphread::morph;

namespace {

// Checks a user dictionary held in an index file, by registering words and reading them back. Each
// test starts with its own temporary directory and an empty index, opened for update as the shared
// handle tp. The tests change the dictionary through tp and compare the listings, and the rebuild
// test closes tp before rebuilding the file and opens it again afterwards. Teardown closes
// whatever handle is left before it deletes the directory.
class UserDict : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "userdict-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, so dir is taken from tmpl
        // only afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        index = dir + "/user.dic";
        ASSERT_EQ(qzldict_crtid_empty(index.c_str()), 0);
        tp = opent(index.c_str(), nullptr, "r+");
        ASSERT_NE(tp, nullptr);
    }
    void TearDown() override {
        // tp is null when setup stopped before the open, or when the rebuild test had already
        // given the handle up.
        if (tp) closet(tp);
        memfreeall();
        luce_memfreeall();
        std::filesystem::remove_all(dir);
    }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir))
            out.push_back(e.path().filename().string());
        return out;
    }
    std::string dir, index;
    TP* tp = nullptr;
};

} // namespace

TEST_F(UserDict, RegisterRemoveAndList) {
    EXPECT_EQ(dict_register_word(tp, "山田", 7), 33);
    EXPECT_EQ(dict_register_word(tp, "山田", 1), 0);
    EXPECT_EQ(dict_register_word(tp, "山田", 3), 0);
    // A word may be stored once per part of speech: 3 was accepted beside 1, but a second 1 is a
    // duplicate.
    EXPECT_EQ(dict_register_word(tp, "山田", 1), 35);
    EXPECT_EQ(dict_register_word(tp, "山本", 2), 0);
    EXPECT_EQ(dict_remove_word(tp, "川口", 1), 37);
    int n = 0;
    ASSERT_EQ(dict_get_wordnum(tp, "山田", &n), 0);
    ASSERT_EQ(n, 2);
    USR_WORD words[4];
    ASSERT_EQ(dict_get_words(tp, "山田", words), 0);
    EXPECT_STREQ(words[0].word, "山田");
    // The length counts bytes: two characters of two Shift-JIS bytes each.
    EXPECT_EQ(words[0].length, 4);
    EXPECT_EQ(words[0].value, 1);
    EXPECT_EQ(words[1].value, 3);
    ASSERT_EQ(dict_get_prefixed_wordnum(tp, "山", &n), 0);
    // One record per word and part of speech: 山田 with 1 and 3, 山本 with 2.
    EXPECT_EQ(n, 3);
    ASSERT_EQ(dict_get_prefixed_words(tp, "山", words), 0);
    ASSERT_EQ(dict_get_allwordnum(tp, &n), 0);
    EXPECT_EQ(n, 3);
    ASSERT_EQ(dict_get_allwords(tp, words), 0);
    EXPECT_STREQ(words[2].word, "山本");
    EXPECT_EQ(words[2].value, 2);
    EXPECT_EQ(dict_remove_word(tp, "山田", 1), 0);
    ASSERT_EQ(dict_get_wordnum(tp, "山田", &n), 0);
    EXPECT_EQ(n, 1);
    // The listing leaves no dump behind.
    EXPECT_EQ(files().size(), 1u);
}

TEST_F(UserDict, RecordsAndTheirParts) {
    for (int number : {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 31, 32, 33}) {
        ASSERT_NE(pos2data(number), nullptr) << number;
        EXPECT_EQ(data2pos(pos2data(number)), number);
    }
    // These numbers lie just outside or between the accepted runs 1 to 6, 11 to 20 and 31 to 33.
    for (int number : {0, 7, 10, 21, 30, 34})
        EXPECT_EQ(pos2data(number), nullptr) << number;
    const unsigned char unknown[4] = {9, 9, 9, 9};
    EXPECT_EQ(data2pos(unknown), 0);
}

TEST_F(UserDict, LatticeListings) {
    ASSERT_EQ(dict_register_word(tp, "東京", 2), 0);
    ASSERT_EQ(dict_register_word(tp, "東", 1), 0);
    LUCE* l = nullptr;
    ASSERT_EQ(luce_create(&l), 0);
    const char* chars[] = {"東", "京"};
    for (int i = 0; i < 2; ++i) {
        DNODE* d = nullptr;
        // Edge i joins node i to node i + 1, so the path from 0 to 2 spells 東京.
        ASSERT_EQ(luce_dn_create(l, i, i + 1, &d), 0);
        luce_dn_set_code_from_string(d, reinterpret_cast<const unsigned char*>(chars[i]));
        luce_dn_set_cost(d, 5 + i);
        luce_dn_set_appid(d, uint16_t(40 + i));
    }
    USR_WORD* words = nullptr;
    int n = 0;
    ASSERT_EQ(dict_get_words_lattice(tp, l, 0, &words, &n), 0);
    ASSERT_EQ(n, 2);
    // The search by word keeps the test independent of the order of the two results.
    bool both = false;
    for (int i = 0; i < n; ++i)
        if (std::string(words[i].word) == "東京") {
            both = true;
            // In a lattice listing the value is the summed edge cost, 5 + 6, not the part of
            // speech 2.
            EXPECT_EQ(words[i].value, 11);
            EXPECT_EQ(words[i].edge_count, 2);
            EXPECT_EQ(words[i].appid[1], 41);
            EXPECT_EQ(words[i].start_node, 0);
            EXPECT_EQ(words[i].end_node, 2);
        }
    EXPECT_TRUE(both);
    // The caller owns the returned array and frees it before words is reused.
    GR_FREE(words);
    ASSERT_EQ(dict_get_words_lattice_strict(tp, l, 0, &words, &n), 0);
    // 東 ends at node 1, short of the last node, and the strict listing omits it.
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(words[0].word, "東京");
    GR_FREE(words);

    // A word over 64 bytes along the lattice fails the listing.
    std::string longWord;
    LUCE* k = nullptr;
    ASSERT_EQ(luce_create(&k), 0);
    // 33 characters of two bytes make 66 bytes, just over the limit.
    for (int i = 0; i < 33; ++i) {
        longWord += "東";
        DNODE* d = nullptr;
        ASSERT_EQ(luce_dn_create(k, i, i + 1, &d), 0);
        luce_dn_set_code_from_string(d, reinterpret_cast<const unsigned char*>("東"));
    }
    // Registration accepts the long word; only the listing fails.
    ASSERT_EQ(dict_register_word(tp, longWord.c_str(), 1), 0);
    EXPECT_EQ(dict_get_words_lattice(tp, k, 0, &words, &n), 48);
}

TEST_F(UserDict, RebuildKeepsTheWords) {
    ASSERT_EQ(dict_register_word(tp, "山田", 1), 0);
    ASSERT_EQ(dict_register_word(tp, "山田", 3), 0);
    ASSERT_EQ(dict_register_word(tp, "佐藤", 2), 0);
    TP* open = tp;
    // Cleared before the close, so a failed assertion below cannot make teardown close the handle
    // twice.
    tp = nullptr;
    ASSERT_EQ(closet(open), 1);
    ASSERT_EQ(qzldict_redd(index.c_str()), 0);
    EXPECT_EQ(files(), std::vector<std::string>{"user.dic"});
    tp = opent(index.c_str(), nullptr, "r+");
    ASSERT_NE(tp, nullptr);
    int n = 0;
    ASSERT_EQ(dict_get_allwordnum(tp, &n), 0);
    EXPECT_EQ(n, 3);
    // Exactly enough room for the two 山田 records; 佐藤 is not listed here.
    USR_WORD words[2];
    ASSERT_EQ(dict_get_words(tp, "山田", words), 0);
    EXPECT_EQ(words[0].value, 1);
    EXPECT_EQ(words[1].value, 3);
    EXPECT_EQ(qzldict_redd((dir + "/absent.dic").c_str()), 41);
}
