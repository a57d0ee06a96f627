// Trie dictionaries built from small word lists: creation, look-ups, updates, listings and the
// header checks of opening.
#include "m7alocrl/ctrie/Trie.h"
#include "m7alocrl/ctrie/TrieMessages.h"
#include "m7alocrl/luce/Lattice.h"
#include "m7alocrl/luce/Region.h"

#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace glyphread::morph;

namespace {

using Rec = std::pair<std::string, uint32_t>;

// Builds one record as total length, key length, key, value length and value. The total counts its
// own byte, so key "ab" gives 1+1+2+1+4 = 9. The value is copied in host byte order. Both lengths
// are single bytes, so the total fits only for keys of up to 248 bytes.
std::string binaryRecord(const std::string& key, uint32_t value) {
    std::string r;
    r.push_back(char(1 + 1 + key.size() + 1 + 4));
    r.push_back(char(key.size()));
    r += key;
    r.push_back(4);
    r.append(reinterpret_cast<const char*>(&value), 4);
    return r;
}

// Each test works in its own temporary directory. A typical test writes a word list, turns it into
// an index with the creation tool, opens that index and compares look-up results with expected
// values.
class TrieTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "trie-XXXXXX").string();
        // mkdtemp replaces the X characters in the string's own buffer, so the directory name can
        // be taken from tmpl only after this call. A failed assertion in SetUp keeps the test body
        // from running.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        // The tests do not free look-up list nodes or lattice objects one by one, so both pools
        // are released here, after the test body has closed its handles.
        memfreeall();
        luce_memfreeall();
        std::filesystem::remove_all(dir);
    }

    std::string path(const std::string& name) const { return (std::filesystem::path(dir) / name).string(); }

    // Records are written in the order given, without sorting, so a test can pass a badly ordered
    // list on purpose. The stream closes on return, which flushes the file before the creation
    // tool reads it.
    void writeList(const std::string& file, const std::vector<Rec>& recs) {
        std::ofstream out(file, std::ios::binary);
        for (auto& [k, v] : recs)
            out << binaryRecord(k, v);
    }

    // Runs the creation tool with the given arguments; its messages come back in `messages`.
    int create(std::vector<std::string> args, std::string* messages = nullptr) {
        // The tool takes its arguments in the form of main, so a program name has to come first.
        args.insert(args.begin(), "crtctriet");
        // The pointers refer to the buffers of the strings in args, so args must not change from
        // here until the tool has returned.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        // The closing null is not counted in the argument count, which is taken from args and not
        // from argv.
        argv.push_back(nullptr);
        TP* tp = nullptr;
        MPTable* tree = nullptr;
        // Messages are switched on just for this call, and the capture of stderr encloses it, so a
        // test sees the tool's own output and nothing from later opens.
        setTrieMessages(true);
        ::testing::internal::CaptureStderr();
        int rc = crtctriet(&tp, &tree, int(args.size()), argv.data());
        std::string err = ::testing::internal::GetCapturedStderr();
        setTrieMessages(false);
        if (messages) *messages = err;
        // Both objects are released whatever the return code. The messages and the code are all
        // that callers get; they reopen the index file to look inside it.
        closet(tp);
        free_mptable(tree);
        return rc;
    }

    // A dictionary in the user-dictionary layout (labelled trie) or as a double array.
    std::string build(const std::vector<Rec>& recs, char type = 'c', std::string* messages = nullptr,
                      std::vector<std::string> extra = {}) {
        // The file name carries the layout letter, so the two layouts can exist side by side. A
        // second build of the same layout in one test overwrites the first.
        std::string list = path("list"), index = path(std::string("index-") + type);
        writeList(list, recs);
        std::vector<std::string> args{"-a", "10000", "-p", "m",  "-b", "1",
                                      "-s", "4",     "-c", "1",  "-M", std::string(1, type),
                                      "-d", list,    "-i", index};
        // Extra options go behind the defaults and count on the later value winning: with {"-a",
        // "5120"} the allocation unit is 5120 although 10000 came first.
        args.insert(args.end(), extra.begin(), extra.end());
        // A non-fatal check is used because the fatal ASSERT macros need a function returning
        // void. On failure the path is still returned, and the caller's check of opent stops the
        // test.
        EXPECT_EQ(create(args, messages), 1) << (messages ? *messages : "");
        return index;
    }

    std::string dir;
};

const unsigned char* u(const char* s) {
    return reinterpret_cast<const unsigned char*>(s);
}

// Reads the first four bytes of each result as an integer and keeps the list order, which the
// tests compare. A null list gives an empty vector, so "not found" can be checked the same way.
// memcpy avoids any demand on the alignment of the record.
std::vector<uint32_t> values(ZL* z) {
    std::vector<uint32_t> out;
    for (; z; z = z->next) {
        uint32_t v;
        std::memcpy(&v, z->value, 4);
        out.push_back(v);
    }
    return out;
}

// Exact look-up for either layout. Index type 8 is the labelled trie and needs the getl family;
// the double array needs getd. Mode 1 yields pointers to the stored record data, which values()
// then reads.
ZL* get(TP* tp, const char* key) {
    return tp->trie_info.index_type == 8 ? getl(tp, u(key), 1) : getd(tp, u(key), 1);
}

// Inserts one record and returns 1 on success or 0 with the reason in errno. The key is passed as
// a C string, so it ends at its first zero byte. The value is handed over as its four raw bytes,
// matching the "-s 4" of build.
int put(TP* tp, const std::string& key, uint32_t v) {
    auto* d = reinterpret_cast<const unsigned char*>(&v);
    return tp->trie_info.index_type == 8 ? putl(tp, u(key.c_str()), d) : putd(tp, u(key.c_str()), d);
}

// Removes the one record of the key whose bytes equal v; other records of the key stay. Unlike
// insertion, a single function serves both layouts.
int del(TP* tp, const std::string& key, uint32_t v) {
    return delt(tp, u(key.c_str()), reinterpret_cast<const unsigned char*>(&v));
}

// Runs every TEST_P below once per layout letter, 'c' for the labelled trie and 'd' for the double
// array, so both must behave alike.
class BothLayouts : public TrieTest, public ::testing::WithParamInterface<char> {};

TEST_P(BothLayouts, CreationSkipsOutOfOrderKeysAndKeepsRepeatedRecordsInOrder) {
    std::string messages;
    // "a" comes after "b" and is therefore skipped as record 2. The repeated "c" is in order and
    // keeps both its records. All four records are counted in the first figure of the total.
    std::string index = build({{"b", 1}, {"a", 2}, {"c", 3}, {"c", 4}}, GetParam(), &messages);
    EXPECT_NE(messages.find("Abnormal key order at 2 b a skip\n"), std::string::npos) << messages;
    EXPECT_NE(messages.find("Total record 4(3)\n"), std::string::npos) << messages;
    TP* tp = opent(index.c_str(), nullptr, "r");
    ASSERT_NE(tp, nullptr) << std::hex << errno;
    EXPECT_EQ(get(tp, "a"), nullptr);
    EXPECT_EQ(values(get(tp, "b")), std::vector<uint32_t>{1});
    EXPECT_EQ(values(get(tp, "c")), (std::vector<uint32_t>{4, 3})); // newest first
    closet(tp);
}

TEST_P(BothLayouts, MinimumPrefixLayoutAndLookUps) {
    std::string index = build({{"ab", 1}, {"abc", 2}, {"abc", 3}}, GetParam());
    TP* tp = opent(index.c_str(), nullptr, "r");
    ASSERT_NE(tp, nullptr);
    // "ab" ends in an end-of-key leaf under the chain a-b; "abc" in a leaf with an empty string under c.
    int a = trie_detail::child(tp, 1, 'a');
    // Node 1 is the root, and a positive result means that the child exists. "a" and "b" must be
    // inner nodes because both keys run through them.
    ASSERT_GT(a, 0);
    ASSERT_FALSE(trie_detail::isLeaf(tp, a));
    int b = trie_detail::child(tp, a, 'b');
    ASSERT_GT(b, 0);
    ASSERT_FALSE(trie_detail::isLeaf(tp, b));
    // Label -1 stands for the end of a key. It lets "ab" have a leaf of its own although "abc"
    // continues from the same node.
    int end = trie_detail::child(tp, b, -1);
    ASSERT_TRUE(end > 0 && trie_detail::isLeaf(tp, end));
    int c = trie_detail::child(tp, b, 'c');
    ASSERT_TRUE(c > 0 && trie_detail::isLeaf(tp, c));
    int len = -1;
    ASSERT_NE(trie_detail::tailString(tp, trie_detail::leafTail(tp, c), &len), nullptr);
    EXPECT_EQ(len, 0);

    const bool t8 = GetParam() == 'c';
    // The two helpers search in opposite directions. common finds stored keys that are prefixes of
    // the text, while prefix finds stored keys that begin with the text. For "abcd" common gives
    // "abc" with 3, 2 and then "ab" with 1.
    auto common = [&](const char* s) { return values(t8 ? getli(tp, u(s), 1) : getdi(tp, u(s), 1)); };
    auto prefix = [&](const char* s) { return values(t8 ? getlp(tp, u(s), 1) : getdp(tp, u(s), 1)); };
    EXPECT_EQ(common("abcd"), (std::vector<uint32_t>{3, 2, 1})); // longest key first
    EXPECT_EQ(common("abd"), (std::vector<uint32_t>{1}));
    EXPECT_EQ(prefix("a"), (std::vector<uint32_t>{1, 3, 2})); // key before its extensions
    // "abcd" runs past the stored "abc", so neither an exact nor a prefix search may accept it,
    // although the walk gets as far as that leaf.
    EXPECT_TRUE(values(get(tp, "abcd")).empty());
    EXPECT_TRUE(prefix("abcd").empty());
    EXPECT_TRUE(values(get(tp, "")).empty());
    // Mode 5 just tests for existence. A hit is the pointer value 1, which must not be
    // dereferenced or walked as a list. "a" is a node on the way to longer keys but no key itself,
    // so it gives null.
    EXPECT_EQ(t8 ? getl(tp, u("ab"), 5) : getd(tp, u("ab"), 5), reinterpret_cast<ZL*>(1));
    EXPECT_EQ(t8 ? getl(tp, u("a"), 5) : getd(tp, u("a"), 5), nullptr);
    closet(tp);
}

TEST_P(BothLayouts, PrefixEndingInsideATailStringRebuildsTheKey) {
    std::string index = build({{"abcd", 7}}, GetParam());
    TP* tp = opent(index.c_str(), nullptr, "r");
    ASSERT_NE(tp, nullptr);
    std::string seen;
    // A lambda without captures is needed to convert to the plain function pointer. The key is the
    // range from start to end, so its length is the difference of the two pointers.
    tp->user_def_func = [](const unsigned char* start, const void* end, const void*, int) -> void* {
        // The address returned ends up in the result's value and is read after the callback has
        // finished, so the string must be static. Each call overwrites it, which is enough here
        // because one key matches.
        static std::string key;
        key.assign(reinterpret_cast<const char*>(start), static_cast<const unsigned char*>(end) - start);
        return &key;
    };
    // Mode 4 passes each hit to user_def_func and stores what it returns. The query stops at "ab",
    // so the rest, "cd", has to be added from the tail string before the callback sees the key.
    ZL* z = GetParam() == 'c' ? getlp(tp, u("ab"), 4) : getdp(tp, u("ab"), 4);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(*static_cast<std::string*>(z->value), "abcd");
    EXPECT_EQ(z->next, nullptr);
    closet(tp);
}

TEST_P(BothLayouts, EmptyListIsAValidEmptyTrie) {
    std::string messages;
    std::string index = build({}, GetParam(), &messages, {"-s", "4"});
    EXPECT_NE(messages.find("Total record 0(0)\n"), std::string::npos) << messages;
    TP* tp = opent(index.c_str(), nullptr, "r+");
    ASSERT_NE(tp, nullptr) << std::hex << errno;
    EXPECT_EQ(get(tp, "a"), nullptr);
    // The empty index must also be usable as a starting point, so the first insertion has to work
    // with no existing node below the root.
    EXPECT_EQ(put(tp, "a", 5), 1);
    EXPECT_EQ(values(get(tp, "a")), std::vector<uint32_t>{5});
    closet(tp);
}

TEST_P(BothLayouts, UpdateRefusalsLeaveTheTrieUnchanged) {
    std::vector<Rec> recs{{"k", 0}};
    std::string index = build(recs, GetParam());
    TP* ro = opent(index.c_str(), nullptr, "r");
    ASSERT_NE(ro, nullptr);
    // errno is cleared first so that the code checked next must come from the refused insertion.
    errno = 0;
    EXPECT_EQ(put(ro, "x", 1), 0);
    EXPECT_EQ(errno, 0x4001);
    EXPECT_EQ(del(ro, "k", 0), 0);
    EXPECT_EQ(errno, 0x4001);
    closet(ro);

    TP* tp = opent(index.c_str(), nullptr, "r+");
    ASSERT_NE(tp, nullptr);
    // The same key with the same value is a duplicate and is refused with its own code, unlike the
    // same key with a new value.
    EXPECT_EQ(put(tp, "k", 0), 0);
    EXPECT_EQ(errno, 0x3003);
    // Values 1 to 254 add 254 records to the existing value 0, which makes 255, the most that one
    // key can hold.
    for (uint32_t v = 1; v < 255; ++v)
        ASSERT_EQ(put(tp, "k", v), 1) << v;
    EXPECT_EQ(put(tp, "k", 255), 0); // the 256th record
    EXPECT_EQ(errno, 0x8002);
    EXPECT_EQ(values(get(tp, "k")).size(), 255u);
    EXPECT_EQ(put(tp, "", 1), 0);
    EXPECT_EQ(errno, 0x1006);
    EXPECT_EQ(put(tp, "\x01", 1), 0);
    EXPECT_EQ(errno, 0x7000);
    // Deletion tells two cases apart: an absent key gives 0x4000, and a present key without that
    // record gives 0x4002.
    EXPECT_EQ(del(tp, "zz", 1), 0);
    EXPECT_EQ(errno, 0x4000);
    EXPECT_EQ(del(tp, "k", 999), 0);
    EXPECT_EQ(errno, 0x4002);
    closet(tp);
}

TEST_P(BothLayouts, SplitAndDeleteKeepOtherRecords) {
    std::string index = build({{"abcd", 1}, {"abcd", 2}, {"abcd", 3}}, GetParam());
    TP* tp = opent(index.c_str(), nullptr, "r+");
    ASSERT_NE(tp, nullptr);
    // "abx" shares "ab" with the only stored key and differs at the third character. The insertion
    // must therefore split the existing tail between "c" and "x" without losing the three records
    // of "abcd".
    ASSERT_EQ(put(tp, "abx", 9), 1);
    EXPECT_EQ(values(get(tp, "abcd")), (std::vector<uint32_t>{3, 2, 1}));
    EXPECT_EQ(values(get(tp, "abx")), std::vector<uint32_t>{9});
    // Taking the middle record checks that the neighbours are joined in their old order: 3, 2, 1
    // becomes 3, 1.
    ASSERT_EQ(del(tp, "abcd", 2), 1);
    EXPECT_EQ(values(get(tp, "abcd")), (std::vector<uint32_t>{3, 1}));
    // This was the only record of "abx", so the key itself goes. The searches after reopening
    // check that it leaves nothing behind that a prefix or common-prefix search would still
    // report.
    ASSERT_EQ(del(tp, "abx", 9), 1);
    closet(tp);
    // Everything was written through.
    tp = opent(index.c_str(), nullptr, "r");
    ASSERT_NE(tp, nullptr);
    EXPECT_EQ(values(get(tp, "abcd")), (std::vector<uint32_t>{3, 1}));
    const bool t8 = GetParam() == 'c';
    EXPECT_EQ(get(tp, "abx"), nullptr);
    EXPECT_TRUE(values(t8 ? getlp(tp, u("abx"), 1) : getdp(tp, u("abx"), 1)).empty());
    EXPECT_TRUE(values(t8 ? getli(tp, u("abxy"), 1) : getdi(tp, u("abxy"), 1)).empty());
    closet(tp);
}

// Many random insertions and deletions, checked against a map after each reopening; this moves
// nodes and grows a compact file.
TEST_P(BothLayouts, RandomUpdatesMatchAMapAcrossReopening) {
    std::string index = build({{"m", 1}}, GetParam(), nullptr, {"-S", "-a", "5120"});
    // The model keeps the values of each key in the order of insertion. "m" lies outside the
    // letters 'a' to 'h' used below, so its record must survive all the updates untouched.
    std::map<std::string, std::vector<uint32_t>> model{{"m", {1}}};
    std::mt19937 rng(7);
    // Short keys from eight letters collide often, which gives shared prefixes and repeated keys.
    // A given one-letter key is expected about 2400/48 = 50 times in all rounds, well below the
    // limit of 255 records.
    std::uniform_int_distribution<int> len(1, 6), ch('a', 'h');
    const long before = long(std::filesystem::file_size(index));
    for (int round = 0; round < 3; ++round) {
        TP* tp = opent(index.c_str(), nullptr, "r+");
        ASSERT_NE(tp, nullptr) << std::hex << errno;
        for (int i = 0; i < 800; ++i) {
            std::string key;
            for (int n = len(rng); n > 0; --n)
                key.push_back(char(ch(rng)));
            // Indexing creates an empty entry for a new key, and an entry emptied by deletions
            // stays in the map. The check after reopening thus also covers keys that must no
            // longer be found.
            auto& recs = model[key];
            // The random number is drawn only when the key has records. About a third of those
            // steps delete, so the dictionary grows over time.
            if (!recs.empty() && rng() % 3 == 0) {
                uint32_t v = recs[rng() % recs.size()];
                ASSERT_EQ(del(tp, key, v), 1) << key;
                recs.erase(std::find(recs.begin(), recs.end(), v));
            } else {
                uint32_t v = rng();
                ASSERT_EQ(put(tp, key, v), 1) << key << " errno " << std::hex << errno;
                recs.push_back(v);
            }
        }
        closet(tp);
        tp = opent(index.c_str(), nullptr, "r");
        ASSERT_NE(tp, nullptr);
        for (auto& [key, recs] : model) {
            // Look-ups return the newest record first while the model appends, so the expected
            // list is the model's reversed.
            std::vector<uint32_t> expect(recs.rbegin(), recs.rend());
            ASSERT_EQ(values(get(tp, key.c_str())), expect) << key;
        }
        closet(tp);
        // The 800 updates and the full check leave many result nodes behind; releasing them each
        // round keeps memory from piling up.
        memfreeall();
    }
    EXPECT_GT(long(std::filesystem::file_size(index)), before);
}

TEST_P(BothLayouts, ListingFedBackGivesTheSameKeysAndRecords) {
    std::vector<Rec> recs{{"a", 1}, {"ab", 2}, {"ab", 3}, {"abc", 4}, {"b", 5}, {"bcd", 6}, {"zz", 7}};
    std::string index = build(recs, GetParam());
    TP* tp = opent(index.c_str(), nullptr, "r");
    ASSERT_NE(tp, nullptr);
    std::string listing = path("listing");
    FILE* out = std::fopen(listing.c_str(), "wb");
    ASSERT_EQ(backupt(out, tp), 1);
    // Closing the stream flushes it; without that, the comparison below could read a listing that
    // is still incomplete.
    std::fclose(out);
    closet(tp);
    std::ifstream in(listing, std::ios::binary);
    // The listing must be byte for byte the sorted input, with value 2 of "ab" before 3. Were it
    // written in look-up order, newest first, a rebuild from it would reverse the records of each
    // key.
    std::string got((std::istreambuf_iterator<char>(in)), {}), expect;
    for (auto& [k, v] : recs)
        expect += binaryRecord(k, v);
    EXPECT_EQ(got, expect);
    std::string rebuilt = path("rebuilt");
    ASSERT_EQ(create({"-a", "10000", "-p", "m", "-b", "1", "-s", "4", "-c", "1", "-M",
                      std::string(1, GetParam()), "-d", listing, "-i", rebuilt}),
              1);
    tp = opent(rebuilt.c_str(), nullptr, "r");
    ASSERT_NE(tp, nullptr);
    EXPECT_EQ(values(get(tp, "ab")), (std::vector<uint32_t>{3, 2}));
    EXPECT_EQ(values(get(tp, "bcd")), std::vector<uint32_t>{6});
    closet(tp);
}

TEST_P(BothLayouts, MemoryModeWritesNothing) {
    std::string index = build({{"q", 1}}, GetParam());
    const auto before = std::filesystem::file_size(index);
    std::ifstream a(index, std::ios::binary);
    std::string original((std::istreambuf_iterator<char>(a)), {});
    // Mode "wt" accepts updates but keeps them in memory. The 300 insertions must be visible
    // through this handle, yet closing it must leave the file's size and bytes as they were.
    TP* tp = opent(index.c_str(), nullptr, "wt");
    ASSERT_NE(tp, nullptr);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(put(tp, "w" + std::to_string(i), uint32_t(i)), 1);
    EXPECT_EQ(values(get(tp, "w299")), std::vector<uint32_t>{299});
    closet(tp);
    std::ifstream b(index, std::ios::binary);
    std::string after((std::istreambuf_iterator<char>(b)), {});
    EXPECT_EQ(std::filesystem::file_size(index), before);
    EXPECT_EQ(after, original);
}

TEST_P(BothLayouts, ProhibitedGrowthIsRefusedAndUndone) {
    // "-N" forbids growth, and the small allocation unit makes the free space run out within the
    // loop.
    std::string index = build({{"a", 1}}, GetParam(), nullptr, {"-S", "-N", "-a", "5120"});
    TP* tp = opent(index.c_str(), nullptr, "r+");
    ASSERT_NE(tp, nullptr);
    int code = 0;
    int i = 0;
    for (; i < 10000; ++i)
        if (!put(tp, "k" + std::to_string(i), 1)) {
            // errno is saved at once, before later calls can change it, and i stays at the refused
            // key. If no insertion were refused, code would remain 0 and the check after the loop
            // would fail.
            code = errno;
            break;
        }
    EXPECT_EQ(code, 0x6002);
    // The refused key must not be half present: what was started for it is undone, and older keys
    // still answer.
    EXPECT_EQ(get(tp, ("k" + std::to_string(i)).c_str()), nullptr);
    EXPECT_EQ(values(get(tp, "a")), std::vector<uint32_t>{1});
    closet(tp);
}

// Words spelled along lattice paths: a two-code edge, chains of one-code edges, and a path that
// leaves a stored key's tail string part-way.
TEST_P(BothLayouts, LatticeLookUpFollowsEdgePaths) {
    // These are two-byte Shift_JIS characters, and the edge codes below are the same bytes as one
    // number: "\x82\xa0" is 0x82a0.
    const std::string a = "\x82\xa0", i = "\x82\xa2", ue = "\x82\xa4";
    std::string index = build({{a + i, 1}, {a + i + ue, 2}, {i, 3}, {i + ue, 4}}, GetParam());
    TP* tp = opent(index.c_str(), nullptr, "r");
    ASSERT_NE(tp, nullptr);
    // The key end of a lattice result is the trail entry of the word's last edge, which starts
    // with that edge.
    static std::deque<std::pair<uint32_t, DNODE*>> made;
    // The container outlives one test run, so the entries left by the other layout are dropped
    // first.
    made.clear();
    tp->user_def_func = [](const unsigned char*, const void* keyEnd, const void* rec, int) -> void* {
        uint32_t v;
        std::memcpy(&v, rec, 4);
        made.push_back({v, *static_cast<DNODE* const*>(keyEnd)});
        return &made.back();
    };
    LUCE* l = luce_new();
    // This edge spans positions 0 to 2 and carries both characters, while first and second cover
    // the same stretch one character each. That gives two routes to position 2.
    DNODE* both = nullptr;
    ASSERT_EQ(luce_dn_create(l, 0, 2, &both), 0);
    ASSERT_EQ(luce_dn_set_code_from_string(both, u((a + i).c_str())), 0);
    DNODE* first = luce_dn_new(l, 0, 1);
    luce_dn_set_code(first, 0x82a0);
    DNODE* second = luce_dn_new(l, 1, 2);
    luce_dn_set_code(second, 0x82a2);
    DNODE* third = luce_dn_new(l, 2, 3);
    luce_dn_set_code(third, 0x82a4);
    // This edge runs beside third but carries a character that continues no stored word, so paths
    // through it must add no result.
    DNODE* other = luce_dn_new(l, 2, 3);
    luce_dn_set_code(other, 0x82a6);
    std::vector<std::pair<uint32_t, DNODE*>> found;
    for (ZL* z = GetParam() == 'c' ? luce_getli(tp, l, 0, 4) : luce_getdi(tp, l, 0, 4); z; z = z->next) {
        auto* rec = static_cast<std::pair<uint32_t, DNODE*>*>(z->value);
        found.push_back(*rec);
    }
    // Each word once per path: あい by the two-code edge and by the chain, あいう after each of them.
    std::multiset<std::pair<uint32_t, DNODE*>> got(found.begin(), found.end());
    std::multiset<std::pair<uint32_t, DNODE*>> expect{{1, both}, {1, second}, {2, third}, {2, third}};
    EXPECT_EQ(got, expect);
    // From position 1 the routes are second alone, giving value 3, and second followed by third,
    // giving value 4. The edge from 0 to 2 passes over this position and must not take part.
    ZL* fromOne = GetParam() == 'c' ? luce_getli(tp, l, 1, 4) : luce_getdi(tp, l, 1, 4);
    std::multiset<uint32_t> words;
    for (ZL* z = fromOne; z; z = z->next)
        words.insert(static_cast<std::pair<uint32_t, DNODE*>*>(z->value)->first);
    EXPECT_EQ(words, (std::multiset<uint32_t>{3, 4}));
    closet(tp);
}

TEST_P(BothLayouts, CellReportCountsFreeCellsPerThousand) {
    std::string index = build({{"a", 1}}, GetParam(), nullptr, {"-a", "5120"});
    // The used size is altered by hand below, so the dictionary is opened in memory mode, where
    // closing does not write the change to the file.
    TP* tp = opent(index.c_str(), nullptr, "wt");
    ASSERT_NE(tp, nullptr);
    // Insertions continue until at least 2500 cells are in use, since the cut below may only
    // shrink the used range. The second bound ends the loop if the size should stop growing.
    for (int i = 0; trie_detail::dasize(tp) < 2500 && i < 100000; ++i)
        ASSERT_EQ(put(tp, "k" + std::to_string(i), 1), 1);
    // Cut the used range to 2500 cells: cells 1-999, 1000-1999 and 2000-2500 are three blocks.
    const int d = 2500;
    // Each layout keeps its used size in a different cell: the labelled trie in trie[0], the
    // double array in the check of cell 1.
    if (GetParam() == 'c')
        tp->trie[0] = d;
    else
        tp->base_check[1].check = d;
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    ASSERT_EQ(log_index_trie(out, tp), 1);
    // The buffer and size of open_memstream are dependable only after a flush or close. The buffer
    // then belongs to the caller and is released with free.
    std::fclose(out);
    std::string report(text, size);
    free(text);
    EXPECT_NE(report.find(GetParam() == 'c' ? "TRIE DASIZE     002500\n" : "BASE,CHECK DASIZE     002500\n"),
              std::string::npos)
        << report;
    // The block figures follow the last blank line of the report. Each is printed with two
    // trailing spaces, so three blocks give 3 × 2 = 6 spaces.
    const std::string blocks = report.substr(report.rfind("\n\n") + 2);
    EXPECT_EQ(std::count(blocks.begin(), blocks.end(), ' '), 6) << blocks; // "%04d  " three times
    closet(tp);
}

// The generator turns the letters into readable test names. Such names must be unique and may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, BothLayouts, ::testing::Values('c', 'd'),
                         [](const auto& info) { return info.param == 'c' ? "Labelled" : "DoubleArray"; });

TEST_F(TrieTest, CreationOptionChecks) {
    std::string list = path("list");
    writeList(list, {{"a", 1}});
    // Each case gives the options to append, the expected return code and a text that must occur
    // in the messages. 5119 is refused and 5120 accepted, which fixes the lower limit of the
    // allocation unit.
    struct Case {
        std::vector<std::string> args;
        int rc;
        const char* message;
    } cases[] = {
        {{"-a", "5119"}, 0, "allocation unit size must be greater than 5120\n"},
        {{"-a", "5120"}, 1, "creating index done\n"},
        {{"-M", "x"}, 0, "unknown trie type x\n"},
        {{"-c", "2"}, 0, "Compressed Trie with check label is only supported\n"},
        {{"-A", "5:4:3"}, 0, "format error or specify error of skip_num:base_num:skip_unit input=5:4:3\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"-p", "m", "-b", "1", "-s", "4", "-c", "1", "-M", "c"};
        // The case's options follow valid defaults, so one setting at a time is replaced, and a
        // refusal can be put down to that setting.
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-d", list, "-i", path("out")});
        std::string messages;
        EXPECT_EQ(create(args, &messages), c.rc) << c.args[0];
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    }
    std::string messages;
    EXPECT_EQ(create({"-t", "-p", "m", "-d", list, "-i", path("out")}, &messages), 0);
    EXPECT_NE(messages.find("you cannot use -t and -p m option at once\n"), std::string::npos);
}

TEST_F(TrieTest, TextListIsTheDataFile) {
    // Here the index does not hold the records itself. It refers to lines of the text list, so the
    // same list file is passed to creation and again to opent.
    std::string list = path("words.txt"), index = path("words.idx");
    {
        std::ofstream out(list);
        out << "cat\tneko\ncat\tbyou\ndog\tinu\n";
    }
    ASSERT_EQ(create({"-M", "d", "-c", "1", "-d", list, "-i", index}), 1);
    TP* tp = opent(index.c_str(), list.c_str(), "r");
    ASSERT_NE(tp, nullptr) << std::hex << errno;
    // Mode 2 fetches the whole line from the data file, with the key and without the newline. The
    // later line of a repeated key comes first, so "byou" precedes "neko".
    ZL* z = getd(tp, u("cat"), 2);
    ASSERT_NE(z, nullptr);
    EXPECT_STREQ(static_cast<char*>(z->value), "cat\tbyou");
    ASSERT_NE(z->next, nullptr);
    EXPECT_STREQ(static_cast<char*>(z->next->value), "cat\tneko");
    for (ZL* p = z; p; p = p->next)
        GR_FREE(p->value); // result copies are the caller's
    closet(tp);
    errno = 0;
    // An index that needs a data file is refused if that file cannot be opened, and memory mode is
    // refused for a separate data file. Each has its own code.
    EXPECT_EQ(opent(index.c_str(), path("absent").c_str(), "r"), nullptr);
    EXPECT_EQ(errno, 0x900A);
    EXPECT_EQ(opent(index.c_str(), list.c_str(), "wt"), nullptr);
    EXPECT_EQ(errno, 0x9009);
    // Mode "f" opens the index even though the data file is absent. A look-up that needs the line
    // text then finds nothing instead of failing at the open.
    tp = opent(index.c_str(), path("absent").c_str(), "f");
    ASSERT_NE(tp, nullptr);
    EXPECT_EQ(getd(tp, u("cat"), 2), nullptr);
    closet(tp);
}

// Records on disk are read through the data cache: a cached record is served from memory (the file
// is changed behind the handle, and the stream's own buffer dropped, to tell), a cache of size 0 always reads
// the file, and with one element a bucket keeps only its latest offset.
TEST_F(TrieTest, DataCache) {
    std::string list = path("words.txt");
    // Keys run upwards from "kA" in byte order, as creation requires. The mark is one character,
    // so both versions have lines of equal length and the offsets in the index stay valid after
    // the rewrite. Truncating in place also keeps the same file behind the open handle.
    auto writeWords = [&](char mark) {
        std::ofstream out(list, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 40; ++i)
            out << "k" << char('A' + i) << "\t" << mark << i << "\n";
    };
    // Returns the text of the first record, or an empty string if there is none, and frees all the
    // copies in the list.
    auto first = [&](TP* tp, const std::string& key) {
        ZL* z = getd(tp, u(key.c_str()), 2);
        std::string text = z ? static_cast<char*>(z->value) : "";
        for (ZL* p = z; p; p = p->next)
            GR_FREE(p->value);
        return text;
    };
    struct Case {
        const char* cache;
        bool cachedSecondRead;
    } cases[] = {{"149:20", true}, {"0:20", false}, {"149:0", false}};
    for (const Case& c : cases) {
        writeWords('a');
        std::string index = path("cached.idx");
        ASSERT_EQ(create({"-M", "d", "-c", "1", "-G", c.cache, "-d", list, "-i", index}), 1);
        TP* tp = opent(index.c_str(), list.c_str(), "r");
        ASSERT_NE(tp, nullptr);
        // This first read fills the cache. Only then is the file rewritten, so the next read shows
        // its source: "a0" from memory, "b0" from the file.
        EXPECT_EQ(first(tp, "kA"), "kA\ta0");
        writeWords('b');
        std::fflush(tp->data_fp); // drop what the stream itself has buffered
        EXPECT_EQ(first(tp, "kA"), c.cachedSecondRead ? "kA\ta0" : "kA\tb0") << c.cache;
        closet(tp);
    }
    // One element a bucket: find two keys whose data offsets share a bucket.
    writeWords('a');
    std::string index = path("one.idx");
    ASSERT_EQ(create({"-M", "d", "-c", "1", "-G", "3:1", "-d", list, "-i", index}), 1);
    TP* tp = opent(index.c_str(), list.c_str(), "r");
    ASSERT_NE(tp, nullptr);
    ASSERT_NE(tp->cache, nullptr);
    // Mode 1 returns what the index stores, which here is the line's offset in the data file and
    // not its text. The key must exist, since the result is used without a check.
    auto offsetOf = [&](const std::string& key) {
        int32_t off = 0;
        std::memcpy(&off, getd(tp, u(key.c_str()), 1)->value, 4);
        return off;
    };
    std::string a = "kA", b;
    for (int i = 1; i < 40 && b.empty(); ++i) {
        std::string k = std::string("k") + char('A' + i);
        if (_cache_bucket(tp->cache, offsetOf(k)) == _cache_bucket(tp->cache, offsetOf(a))) b = k;
    }
    ASSERT_FALSE(b.empty());
    // The order matters: the first key is cached, then the second takes over the single element of
    // their bucket, and only then is the file changed.
    EXPECT_EQ(first(tp, a), "kA\ta0");
    EXPECT_NE(first(tp, b), "");
    writeWords('b');
    std::fflush(tp->data_fp);
    EXPECT_EQ(first(tp, a), "kA\tb0"); // replaced by the second offset, so read again
    closet(tp);
}

// Header fields patched into a valid file: each bad header is refused with its code.
TEST_F(TrieTest, HeaderChecks) {
    std::string index = build({{"ab", 1}, {"cd", 2}});
    std::ifstream in(index, std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), {});
    // Applies one edit to a fresh copy of the valid file, so cases do not add up. Header fields
    // are changed through the struct, other bytes through the string. The temporary stream is
    // closed at the end of its statement, so the file is complete when the path is returned.
    auto patched = [&](auto edit) {
        std::string bytes = good;
        TrieInfo ti;
        std::memcpy(&ti, bytes.data(), sizeof(ti));
        edit(ti, bytes);
        std::memcpy(bytes.data(), &ti, sizeof(ti));
        std::string p = path("patched");
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    };
    struct Case {
        const char* name;
        // The edits are lambdas of different types, one of them with captures, so they are stored
        // in a std::function to fit one table.
        std::function<void(TrieInfo&, std::string&)> edit;
        int code; // 0: opens
    };
    const Case cases[] = {
        {"version above",
         [](TrieInfo& t, std::string&) {
             // A newer version with a different header size is refused.
             t.integer_version = kIntegerVersion + 1;
             t.trie_info_size = 500;
         },
         0x9007},
        {"version far below",
         [](TrieInfo& t, std::string&) {
             // At 256 below the current version the header size decides: 500 is refused here,
             // while the next case keeps the original size and opens.
             t.integer_version = kIntegerVersion - 256;
             t.trie_info_size = 500;
         },
         0x9007},
        {"version far below, size 496",
         [](TrieInfo& t, std::string&) { t.integer_version = kIntegerVersion - 256; }, 0},
        {"version just below",
         [](TrieInfo& t, std::string&) {
             // At 255 below, the version is still in the accepted range and even a header size of
             // 1 does not matter. Together with the cases for 256 this pins the boundary.
             t.integer_version = kIntegerVersion - 255;
             t.trie_info_size = 1;
         },
         0},
        {"trie model 2", [](TrieInfo& t, std::string&) { t.trie_model = 2; }, 0x9008},
        {"cput type", [](TrieInfo& t, std::string&) { t.cput_type = 1; }, 0x9005},
        {"index type", [](TrieInfo& t, std::string&) { t.index_type = 24; }, 0x9006},
        {"format flags", [](TrieInfo& t, std::string&) { t.format_flags = 5; }, 0x9208},
        {"split date",
         [&](TrieInfo& t, std::string&) {
             // This position makes the index expect a separate data file, whose first four bytes
             // are compared with the date in the header. The file is written one higher, so the
             // two disagree.
             t.data_position = 7;
             uint32_t wrong = t.date + 1;
             std::ofstream(path("split"), std::ios::binary).write(reinterpret_cast<char*>(&wrong), 4);
         },
         0x900A},
        {"cells beyond the file", [](TrieInfo& t, std::string&) { t.max_index_array += 1000; }, 0x900D},
        {"used beyond capacity", [](TrieInfo& t, std::string&) { t.max_used_index = t.max_index_array; },
         0x900D},
        {"table count", [](TrieInfo& t, std::string&) { t.conv_table_count -= 1; }, 0x900D},
        {"index code",
         [](TrieInfo& t, std::string& b) {
             // Byte 496 lies just behind the header, so writing the struct back does not undo this
             // change. The largest 16-bit code is beyond what the index can hold.
             uint16_t big = 0xFFFF;
             std::memcpy(&b[496], &big, 2);
             (void)t;
         },
         0x900D},
        {"short header", [](TrieInfo&, std::string& b) { b.resize(400); }, 0x9004},
    };
    for (const Case& c : cases) {
        std::string p = patched(c.edit);
        errno = 0;
        // The data path is passed in every case, but the file exists only once the split case has
        // run. Earlier cases that open therefore show that it is not needed when the records are
        // inside the index.
        TP* tp = opent(p.c_str(), path("split").c_str(), "r");
        if (c.code == 0) {
            EXPECT_NE(tp, nullptr) << c.name << " errno " << std::hex << errno;
        } else {
            EXPECT_EQ(tp, nullptr) << c.name;
            EXPECT_EQ(errno, c.code) << c.name << " got " << std::hex << errno;
        }
        closet(tp);
    }
    errno = 0;
    // A null path and an unknown mode are refused with codes of their own, before any question
    // about the file's contents.
    EXPECT_EQ(opent(nullptr, nullptr, "r"), nullptr);
    EXPECT_EQ(errno, 0x9000);
    EXPECT_EQ(opent(index.c_str(), nullptr, "w"), nullptr);
    EXPECT_EQ(errno, 0x9002);
}

// Mutated dictionary files: every open either fails or answers look-ups and updates without
// reaching outside its arrays (run under the address sanitizer).
TEST_F(TrieTest, MutatedFilesNeverReadPastTheirArrays) {
    std::vector<Rec> recs;
    // The keys run from "w1000" to "w1413", since 59 × 7 = 413. All have four digits, so their
    // byte order is the numeric order that creation needs.
    for (int i = 0; i < 60; ++i)
        recs.push_back({"w" + std::to_string(1000 + i * 7), uint32_t(i)});
    for (char type : {'c', 'd'}) {
        std::string index = build(recs, type, nullptr, {"-S"});
        std::ifstream in(index, std::ios::binary);
        const std::string good((std::istreambuf_iterator<char>(in)), {});
        // The fixed seed makes a failing round repeatable, with a different sequence for each
        // layout.
        std::mt19937 rng(type);
        for (int round = 0; round < 300; ++round) {
            std::string bytes = good;
            for (int n = 1 + int(rng() % 4); n > 0; --n) {
                // Odd rounds change bytes only behind the 496-byte header, so more files get past
                // the header checks and reach the look-ups. Even rounds may hit any byte, header
                // included.
                size_t at = round % 2 ? 496 + rng() % (bytes.size() - 496) : rng() % bytes.size();
                bytes[at] = char(rng());
            }
            std::string p = path("mutated");
            std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
            for (const char* mode : {"r", "r+"}) {
                TP* tp = opent(p.c_str(), nullptr, mode);
                if (!tp) continue;
                // The keys cover the first and last stored words, a beginning shared by "w1406"
                // and "w1413", one that matches nothing and the prefix of all. Results are not
                // compared, because damaged data may give any answer; the test is that no access
                // strays.
                for (const char* key : {"w1000", "w1413", "w14", "x", "w"}) {
                    get(tp, key);
                    type == 'c' ? getli(tp, u(key), 1) : getdi(tp, u(key), 1);
                    type == 'c' ? getlp(tp, u(key), 1) : getdp(tp, u(key), 1);
                }
                closet(tp);
                memfreeall();
            }
            // Updates in memory on an accepted damaged file fail or succeed, never stray.
            if (TP* tp = opent(p.c_str(), nullptr, "wt")) {
                // "w1413x" extends a stored key, while "w2" and "abc" branch off early. "w1000"
                // comes twice, so that on intact data the second pass meets a duplicate insertion
                // and the deletion of a record already gone.
                for (const char* key : {"w1000", "w1413x", "w2", "abc", "w1000"}) {
                    put(tp, key, 77);
                    del(tp, key, 0);
                }
                closet(tp);
                memfreeall();
            }
        }
    }
}

} // namespace
