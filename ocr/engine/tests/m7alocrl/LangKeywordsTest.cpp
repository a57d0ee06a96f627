// The language module's keyword functions over a user dictionary made in the test: expanded keys,
// registration and counting, the look-ups along an element lattice, and the engine's keyword text
// written from them. Literals are compiled to Shift_JIS.
#include "glyphread/Memory.h"
#include "language/NounKeyword.h"
#include "m7alocrl/amnd/Keywords.h"
#include "m7alocrl/ctrie/Trie.h"
#include "m7alocrl/luce/Lattice.h"
#include "m7alocrl/luce/Region.h"
#include "m7alocrl/qzl/Qzl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace glyphread::morph;

namespace {

// Joins the two bytes of one Shift_JIS character, high byte first, through unsigned casts so that
// bytes above 0x7F do not sign-extend.
uint16_t code(const char* s) {
    return uint16_t(uint8_t(s[0]) << 8 | uint8_t(s[1]));
}

// Gives each test its own empty user dictionary in a fresh directory, so counts start from zero.
// The keyword functions take a pointer to a pointer, which is why pinfo is kept beside info.
class LangKeywords : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so the template must be a writable
        // string, and dir is copied from it only afterwards.
        std::string tmpl = (std::filesystem::temp_directory_path() / "langkw-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        const std::string index = dir + "/user.dic";
        ASSERT_EQ(lang_create_usrdict(index.c_str()), 0);
        info.usrdict = opent(index.c_str(), nullptr, "r+");
        ASSERT_NE(info.usrdict, nullptr);
        ASSERT_EQ(qzl_create(&info.analyser), 0);
        info.reserved = 0xFFFF;
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp has failed, so either handle may still be
        // null. The dictionary is closed before its directory is removed.
        if (info.usrdict) closet(info.usrdict);
        if (info.analyser) qzl_destroy(info.analyser);
        memfreeall();
        luce_memfreeall();
        std::filesystem::remove_all(dir);
    }
    // One element a character of text, each from boundary i to i + 1.
    L_ELEMENT* lattice(const std::string& text) {
        // The vector gets its full size before any linking, because next points into it and a
        // later growth would leave those pointers dangling. A second call overwrites the previous
        // lattice.
        elements.assign(text.size() / 2, L_ELEMENT{});
        for (size_t i = 0; i < elements.size(); ++i) {
            L_ELEMENT& e = elements[i];
            e.appid = 1;
            e.start = uint16_t(i);
            e.end = uint16_t(i + 1);
            e.code = code(text.data() + 2 * i);
            // Costs differ by position (10, 11, 12), so a keyword's summed value shows which
            // elements it was made from.
            e.cost = uint16_t(10 + i);
            e.next = i + 1 < elements.size() ? &elements[i + 1] : nullptr;
        }
        return elements.data();
    }
    static std::vector<std::string> words(const LANG_KW* list) {
        std::vector<std::string> out;
        for (; list; list = list->next)
            out.push_back(list->text);
        return out;
    }
    std::string dir;
    LANG_DICT_INFO info{};
    LANG_DICT_INFO* pinfo = &info;
    std::vector<L_ELEMENT> elements;
};

} // namespace

TEST(LangExpandedKey, VoicedKatakanaGetSeparateMarks) {
    // A voiced katakana is split into its base and a separate mark, so ガス grows from two
    // characters to three. Voiced hiragana stay whole, and the one-byte A is copied as it is. The
    // return value is non-zero exactly when the key differs from the word.
    const struct {
        const char* word;
        const char* key;
        bool differs;
    } cases[] = {{"ガス", "カ゛ス", true}, {"テスト", "テスト", false}, {"パン", "ハ゜ン", true},
                 {"ヴィ", "ウ゛ィ", true}, {"がす", "がす", false},     {"ボA", "ホ゛A", true},
                 {"東京", "東京", false}};
    for (const auto& c : cases) {
        char out[32];
        EXPECT_EQ(make_exp_key(c.word, out) != 0, c.differs) << c.key;
        EXPECT_STREQ(out, c.key);
    }
}

TEST_F(LangKeywords, RegisterCountAndRemove) {
    // Starts at a value no count here reaches, so a call that leaves it unset is noticed.
    uint16_t n = 99;
    // A word without voiced katakana is registered once, even with the expanded key asked for.
    ASSERT_EQ(lang_dict_add(&pinfo, "東京", 1, 1), 0);
    ASSERT_EQ(lang_dict_match(&pinfo, "東京", 0, &n, 1), 0);
    EXPECT_EQ(n, 1);
    // ガス with its key カ゛ス, under two categories.
    ASSERT_EQ(lang_dict_add(&pinfo, "ガス", 1, 1), 0);
    // The last argument 0 registers the word alone, so カ゛ス exists under category 1 only.
    ASSERT_EQ(lang_dict_add(&pinfo, "ガス", 2, 0), 0);
    ASSERT_EQ(lang_dict_match(&pinfo, "カ゛ス", 0, &n, 0), 0);
    EXPECT_EQ(n, 1);
    ASSERT_EQ(lang_dict_match(&pinfo, "ガス", 0, &n, 0), 0);
    // Category 0 counts across categories. With the last argument 0 only ガス itself is counted,
    // twice; with 1 its expanded key is counted too, making three.
    EXPECT_EQ(n, 2);
    ASSERT_EQ(lang_dict_match(&pinfo, "ガス", 0, &n, 1), 0);
    EXPECT_EQ(n, 3);
    ASSERT_EQ(lang_dict_match(&pinfo, "ガス", 2, &n, 1), 0);
    EXPECT_EQ(n, 1);
    ASSERT_EQ(lang_dict_match(&pinfo, "ガス", 1, &n, 1), 0);
    // Category 1 holds both the word and its key, category 2 just the word.
    EXPECT_EQ(n, 2);
    ASSERT_EQ(lang_dict_delete(&pinfo, "ガス", 1, 1), 0);
    ASSERT_EQ(lang_dict_match(&pinfo, "ガス", 0, &n, 1), 0);
    // Deleting with the key flag took both entries of category 1, leaving the one of category 2.
    EXPECT_EQ(n, 1);
    // The dictionary's refusal comes back with its failure bit.
    EXPECT_EQ(lang_dict_add(&pinfo, "東京", 1, 0) & kLangDictFailure, kLangDictFailure);
    // No user dictionary.
    LANG_DICT_INFO none{};
    LANG_DICT_INFO* pnone = &none;
    EXPECT_EQ(lang_dict_add(&pnone, "東京", 1, 0), kLangNoUserDict);
    EXPECT_EQ(lang_dict_match(&pnone, "東京", 0, &n, 0), kLangNoUserDict);
    LANG_KW* list = nullptr;
    EXPECT_EQ(lang_dict_getkw_contain(&pnone, lattice("東京"), &list), kLangNoUserDict);
    EXPECT_EQ(list, nullptr);
}

TEST_F(LangKeywords, WordsAlongTheLattice) {
    ASSERT_EQ(lang_dict_add(&pinfo, "東京", 1, 0), 0);
    ASSERT_EQ(lang_dict_add(&pinfo, "京都", 2, 0), 0);
    LANG_KW* list = nullptr;
    ASSERT_EQ(lang_dict_getkw_contain(&pinfo, lattice("東京都"), &list), 0);
    // Overlapping words are both reported, ordered here by where they start.
    EXPECT_EQ(words(list), (std::vector<std::string>{"東京", "京都"}));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->start_node, 0);
    EXPECT_EQ(list->end_node, 2);
    EXPECT_EQ(list->edge_count, 2);
    EXPECT_EQ(list->appid[0], 1);
    // The sum of the costs of the two elements the word covers.
    EXPECT_EQ(list->value, 10 + 11);
    ASSERT_NE(list->next, nullptr);
    EXPECT_EQ(list->next->start_node, 1);
    EXPECT_EQ(list->next->end_node, 3);
    EXPECT_EQ(lang_free_kwlist(&list), 0);
    // Freeing also clears the caller's pointer, so the same variable can serve the next look-up.
    EXPECT_EQ(list, nullptr);

    // The whole lattice only.
    ASSERT_EQ(lang_dict_getkw(&pinfo, lattice("東京都"), &list), 0);
    // 東京 and 京都 each leave one character uncovered, so neither spans boundaries 0 to 3. Finding
    // nothing is still a success, with a null list.
    EXPECT_EQ(list, nullptr);
    ASSERT_EQ(lang_dict_add(&pinfo, "東京都", 1, 0), 0);
    ASSERT_EQ(lang_dict_getkw(&pinfo, lattice("東京都"), &list), 0);
    EXPECT_EQ(words(list), std::vector<std::string>{"東京都"});
    lang_free_kwlist(&list);
}

TEST_F(LangKeywords, EngineKeywordTextFromTheModule) {
    ASSERT_EQ(lang_dict_add(&pinfo, "東京", 1, 0), 0);
    ASSERT_EQ(lang_dict_add(&pinfo, "京都", 1, 0), 0);
    ASSERT_EQ(lang_dict_add(&pinfo, "都", 1, 0), 0);
    char area[64] = {};
    // The capacity is one less than the zeroed area, which keeps a zero byte after the text even
    // when it is full.
    LANG_KEY_BUFFER buffer{area, sizeof area - 1, 0};
    // 京都 starts at boundary 1, and no registered word covers 東 alone, so no complete reading can
    // use it.
    ASSERT_EQ(noun_extract_word(&pinfo, lattice("東京都"), &buffer), 0);
    // The one complete reading: 東京 then 都.
    EXPECT_EQ(std::string(area, buffer.length), std::string("東京都") + "\r\n");
}

TEST(LangWordList, FreeingAnEmptyListSaysSo) {
    LANG_WORD* list = nullptr;
    // A null list is not a crash but status 4, distinct from the 0 of a real release.
    EXPECT_EQ(lang_free_morph_list(&list), 4);
    // Zeroed allocation leaves the fields not set here null, and the second node's null next ends
    // the list.
    list = static_cast<LANG_WORD*>(GR_CALLOC(1, sizeof(LANG_WORD)));
    list->next = static_cast<LANG_WORD*>(GR_CALLOC(1, sizeof(LANG_WORD)));
    EXPECT_EQ(lang_free_morph_list(&list), 0);
    EXPECT_EQ(list, nullptr);
}
