/*
 * These tests write dictionary sets to temporary folders, load them with jisyo_init_11 and check
 * the loaded tables or the error word. smallSet() supplies the valid set of six entries that the
 * tests start from, and a test alters it before write() puts it on disk. The TestDictionarySet
 * must stay alive during the load, because the path array points into it. The target set starts
 * zeroed, and several tests load into one set repeatedly: a refused load has to leave it empty,
 * and a successful one is released before the next.
 */
#include "DictTestUtil.h"
#include "dict/DictionarySet.h"
#include "glyphread/Memory.h"
#include "match/Mqdf.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A basic dictionary of two codes (one with two variants) plus one entry in each user dictionary,
// with category ranges.
TestDictionarySet smallSet() {
    TestDictionarySet d;
    // The first two records share a code and stand next to each other, so they form one run, which
    // the ordinals and class numbers are checked against.
    d.entries[0] = {makeEntry(0x82A0, 1), makeEntry(0x82A0, 2), makeEntry(0x88A0, 3), makeEntry(0x8341, 4)};
    d.entries[1] = {makeEntry(0x82A2, 5)};
    d.entries[2] = {makeEntry(0x88A0, 6)};
    // Ranges count from the start of their own dictionary and exclude the end, so "KANJI 2 3" is
    // entry 2 alone. FUTURE_KEY stands for a key the loader does not know and must not stop the
    // load.
    d.kanriLines[0] = {"MOJI_NUM 4", "YOKO_ALL 0 4",   "TATE_ALL 0 4",      "HIRAGANA_F 0 2",
                       "KANJI 2 3",  "KATAKANA_F 3 4", "KATAKANA_COMF 3 4", "FUTURE_KEY 1 2"};
    d.kanriLines[1] = {"MOJI_NUM 1", "YOKO_ALL 0 1", "TATE_ALL 0 1", "HIRAGANA_F 0 1"};
    d.kanriLines[2] = {"MOJI_NUM 1 9", "YOKO_ALL 0 1", "TATE_ALL 0 1", "KANJI 0 1"};
    return d;
}

TEST(DictionaryLoad, LoadsTheSetWithEntriesCategoriesAndTables) {
    auto d = smallSet();
    const auto* paths = d.write(qv::testing::makeTempDir("dic"));
    auto set = newSet();
    ASSERT_EQ(jisyo_init_11(paths, 7, set.get()), 0);
    ASSERT_EQ(dictionaryEntryCount(*set), 6u);
    EXPECT_EQ(kanriCount(set->kanri[2]), 1); // MOJI_NUM with two values takes the first
    const uint16_t codes[] = {0x82A0, 0x82A0, 0x88A0, 0x8341, 0x82A2, 0x88A0};
    // Entries are numbered through all three dictionaries in order: 0 to 3 basic, 4 the first user
    // dictionary, 5 the second.
    for (int e = 0; e < 6; ++e) {
        EXPECT_EQ(set->codes[e], codes[e]) << e;
        EXPECT_EQ(
            std::memcmp(set->detail + e * kFeatureLength, d.all()[size_t(e)]->detail.data(), kFeatureLength),
            0);
        EXPECT_EQ(
            std::memcmp(set->coarse + e * kCoarseLength, d.all()[size_t(e)]->coarse.data(), kCoarseLength),
            0);
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(set->detail) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(set->coarse) % 16, 0u);
    // Ordinals within a run of equal codes and class numbers per code change.
    ASSERT_NE(set->entryInfo, nullptr);
    // Entry 1 repeats the code of entry 0, so its ordinal rises to 1 while the class stays 0.
    // Entries 2 and 3 each bring a new code and move the class to 1 and 2.
    EXPECT_EQ(set->entryInfo[1]->ordinal, 1);
    EXPECT_EQ(set->entryInfo[1]->classNumber, 0);
    EXPECT_EQ(set->entryInfo[2]->classNumber, 1);
    EXPECT_EQ(set->entryInfo[3]->classNumber, 2);
    EXPECT_EQ(set->entryInfo[3]->index, 3);
    // Categories: ranges of every dictionary at their offsets; a code in two categories has both.
    EXPECT_EQ(set->category[0x82A0], 0x0020);
    // This comes from "HIRAGANA_F 0 1" of the first user dictionary, whose local entry 0 is entry
    // 4 of the set. Without the offset the range would hit entry 0.
    EXPECT_EQ(set->category[0x82A2], 0x0020);
    // The code occurs as entry 2 and as entry 5, both under KANJI, and the same bit results.
    EXPECT_EQ(set->category[0x88A0], 0x0001);
    EXPECT_EQ(set->category[0x8341], 0x0010);
    EXPECT_EQ(set->category[0x8342], 0);
    EXPECT_EQ(set->popcountLoaded, 1);
    EXPECT_EQ(set->popcount[0xFFFF], 16);
    EXPECT_EQ(set->popcount[0x0101], 2);
    // Six entries fit into one 32-bit word, and the filter step of 2 gives 256 / 2 = 128 bitsets.
    EXPECT_EQ(set->bitsetWords, 1);
    EXPECT_EQ(set->bitsetCount[15], 128);
    EXPECT_EQ(set->projectionLoaded, 1u);
    // The matrix is stored row by row, so row 1 starts at kFeatureLength. Its single weight sits
    // in column 18, while column 17 of row 0 is zero.
    EXPECT_EQ(set->projection[kFeatureLength + 18], 256); // row 1 picks byte 18
    EXPECT_EQ(set->projection[17], 0);
    EXPECT_EQ(set->entryBuffer, nullptr);
    ASSERT_NE(set->fastDetail, nullptr);
    uint32_t query[kFastDetailWords];
    // The query is packed from entry 2's own detail bytes, so its distance to the packed copy of
    // entry 2 must be exactly 0.
    StuffShosaiFeature(query, set->detail + 2 * kFeatureLength);
    EXPECT_EQ(TallyShosaiFeatureDistance(set->fastDetail + 2 * kFastDetailWords, query), 0);
}

// Both optional paths are null here. The load still succeeds, and the popcount table is not built
// without a filter.
TEST(DictionaryLoad, WithoutTheOptionalFilesThePopcountStaysOff) {
    auto d = smallSet();
    d.withFilter = false;
    d.withProjection = false;
    const auto* paths = d.write(qv::testing::makeTempDir("dic"));
    auto set = newSet();
    ASSERT_EQ(jisyo_init_11(paths, 7, set.get()), 0);
    EXPECT_EQ(set->popcountLoaded, 0);
    EXPECT_EQ(set->popcount, nullptr);
    EXPECT_EQ(set->projectionLoaded, 0u);
}

// One change to the small set with the error word it must cause; 0 means the changed set still
// loads.
struct Mutation {
    const char* name;
    std::function<void(TestDictionarySet&)> change;
    uint32_t errorWord;
};

// Each mutation of the small set is refused with its code, and the set is empty afterwards so that
// the unchanged set loads cleanly into it again.
TEST(DictionaryLoad, RefusesEachMutationWithItsCode) {
    const Mutation cases[] = {
        {"good set", [](TestDictionarySet&) {}, 0},
        {"basic management header given as user",
         [](TestDictionarySet& d) { d.kanriHeader[1] = "BASICKANRIFILE"; }, 0x20006},
        {"header case differs", [](TestDictionarySet& d) { d.kanriHeader[0] = "basickanrifile"; }, 0x20006},
        {"empty key line",
         [](TestDictionarySet& d) { d.kanriLines[0].insert(d.kanriLines[0].begin() + 2, ""); }, 0x20006},
        {"range key with one value", [](TestDictionarySet& d) { d.kanriLines[0].push_back("KANJI 2"); },
         0x20006},
        {"MOJI_NUM without value", [](TestDictionarySet& d) { d.kanriLines[1][0] = "MOJI_NUM"; }, 0x20006},
        {"27th key line is never read",
         [](TestDictionarySet& d) {
             while (d.kanriLines[0].size() < 26)
                 d.kanriLines[0].push_back("UNUSED 0 0");
             d.kanriLines[0].push_back("KANJI 2");
         },
         0},
        {"basic dictionary one record short",
         [](TestDictionarySet& d) { d.dicSizeChange[0] = -kEntryRecordSize; }, 0x20006},
        {"basic dictionary with 305 spare bytes", [](TestDictionarySet& d) { d.dicSizeChange[0] = 305; }, 0},
        {"user dictionary short", [](TestDictionarySet& d) { d.dicSizeChange[2] = -10; }, 0x20006},
        {"wrong dictionary header", [](TestDictionarySet& d) { d.dicHeader[1] = "USERDICFILE31"; }, 0x20006},
        {"filter step 4", [](TestDictionarySet& d) { d.filterStep = 4; }, 0x20006},
        {"filter step 0", [](TestDictionarySet& d) { d.filterStep = 0; }, 0x20006},
        {"unequal filter word counts", [](TestDictionarySet& d) { d.filterWordsChange = 1; }, 0x20006},
        {"filter short of the entries", [](TestDictionarySet& d) { d.filterWordsChange = -1; }, 0x20006},
        {"filter ends early", [](TestDictionarySet& d) { d.filterSizeChange = -4; }, 0x20006},
        {"range beyond MOJI_NUM", [](TestDictionarySet& d) { d.kanriLines[1].push_back("KANJI 0 2"); },
         0x20006},
        {"more than 65,535 entries",
         [](TestDictionarySet& d) {
             // Together with the 4 basic entries the counts add up to 70,004, although each count
             // alone fits into 16 bits.
             d.kanriLines[1][0] = "MOJI_NUM 40000";
             d.kanriLines[2][0] = "MOJI_NUM 30000";
         },
         0x20006},
        {"projection file of 9215 bytes", [](TestDictionarySet& d) { d.projectionSizeChange = -1; }, 0x20006},
    };
    // One set serves all cases, so anything left behind by a refused load would show up in the
    // next one.
    auto set = newSet();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = smallSet();
        c.change(d);
        const auto* paths = d.write(qv::testing::makeTempDir("mut"));
        EXPECT_EQ(dictionaryErrorWord(jisyo_init_11(paths, 7, set.get())), c.errorWord);
        if (c.errorWord != 0) {
            EXPECT_EQ(set->codes, nullptr);
            EXPECT_EQ(set->entryInfo, nullptr);
            EXPECT_EQ(set->yokoTables[0], nullptr);
            EXPECT_EQ(set->fastDetail, nullptr);
            EXPECT_EQ(dictionaryEntryCount(*set), 0u);
        } else {
            // A loaded set has to be released before it is loaded again, or the tables of the
            // first load would be lost.
            releaseRecogDictionarySet(set.get());
        }
        // A clean load after each refusal.
        auto good = smallSet();
        ASSERT_EQ(jisyo_init_11(good.write(qv::testing::makeTempDir("good")), 7, set.get()), 0);
        EXPECT_EQ(dictionaryEntryCount(*set), 6u);
        releaseRecogDictionarySet(set.get());
    }
}

TEST(DictionaryLoad, MissingAndUnreadableFiles) {
    auto set = newSet();
    // The numbers are positions in the array returned by write(): 1 is the filter, 2 and 6 are
    // dictionaries, 3, 5 and 7 management files.
    for (int which : {1, 2, 3, 5, 6, 7}) {
        SCOPED_TRACE(which);
        auto d = smallSet();
        auto* paths = const_cast<const char**>(d.write(qv::testing::makeTempDir("miss")));
        const std::string gone = d.dir + "/absent";
        // Only the pointer is replaced, so the string must live until the load returns.
        paths[which] = gone.c_str();
        EXPECT_EQ(dictionaryErrorWord(jisyo_init_11(paths, 7, set.get())), 0x20004u);
        // A folder opens but cannot be read.
        paths[which] = d.dir.c_str();
        // Either word is accepted, since a folder may fail as a read error or as content of the
        // wrong form, depending on which file it stands in for.
        const uint32_t w = dictionaryErrorWord(jisyo_init_11(paths, 7, set.get()));
        EXPECT_TRUE(w == 0x20005u || w == 0x20006u) << std::hex << w;
        EXPECT_EQ(set->codes, nullptr);
    }
    auto d = smallSet();
    EXPECT_EQ(jisyo_init_11(d.write(qv::testing::makeTempDir("ok")), 7, set.get()), 0);
    releaseRecogDictionarySet(set.get());
}

// Narrower than the test before: for a management file a folder must give the read error 0x20005
// and not the format error.
TEST(DictionaryLoad, UnreadableManagementFileIsAReadError) {
    auto set = newSet();
    auto d = smallSet();
    auto* paths = const_cast<const char**>(d.write(qv::testing::makeTempDir("dirk")));
    paths[5] = d.dir.c_str();
    EXPECT_EQ(dictionaryErrorWord(jisyo_init_11(paths, 7, set.get())), 0x20005u);
}

} // namespace
