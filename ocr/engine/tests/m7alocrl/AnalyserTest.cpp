// The word analyser over the dictionary the build makes from IPADIC: real sentences segmented as
// MeCab's library segments them over the same IPADIC, lattices of candidate characters, unknown words, the
// sentence boundaries and the n-best search. Literals are compiled to Shift-JIS.
#include "m7alocrl/ozne/Analyser.h"
#include "m7alocrl/ctrie/Trie.h"
#include "m7alocrl/luce/Lattice.h"
#include "m7alocrl/luce/Region.h"
#include "m7alocrl/ozne/Profile.h"
#include "m7alocrl/ozne/Tables.h"
#include "m7alocrl/ozne/UserDict.h"
#include "m7alocrl/qzl/Qzl.h"

#include "glyphread/Memory.h"
#include "qv/pagegen/PageGen.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <mecab.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace glyphread::morph;

namespace {

std::string convert(const std::string& in, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return {};
    std::string src = in, out(in.size() * 4 + 8, '\0');
    char* ip = src.data();
    char* op = out.data();
    size_t il = src.size(), ol = out.size();
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == size_t(-1)) return {};
    out.resize(out.size() - ol);
    return out;
}

std::string sjis(const std::string& utf8) {
    return convert(utf8, "CP932", "UTF-8");
}

const unsigned char* u(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// An initialised analyser over the build's dictionary.
class Analyser : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(qzl_create(&h), 0);
        ASSERT_EQ(qzl_set_dictionary_list(h, QV_MORPH_DICTIONARY), 0);
        configure();
        ASSERT_EQ(qzl_initialize(h), 0) << "error " << h->error_code;
    }
    void TearDown() override { qzl_destroy(h); }
    virtual void configure() {}

    // The words of a Shift-JIS text as (text, category key).
    std::vector<std::pair<std::string, int>> words(const std::string& text) {
        MORPH_OUT* list = nullptr;
        EXPECT_EQ(qzl_analyze_string(h, u(text), int(text.size()), &list), 0);
        std::vector<std::pair<std::string, int>> out;
        for (MORPH_OUT* n = list; n; n = n->next)
            out.emplace_back(std::string(reinterpret_cast<const char*>(n->text), size_t(n->length)),
                             n->category_or_path);
        qzl_free_morph_list(h, list);
        return out;
    }

    QZL_HANDLE* h = nullptr;
};

// MeCab's words of each UTF-8 line, over the UTF-8 build of the same IPADIC.
std::vector<std::vector<std::string>> mecabWords(const std::vector<std::string>& lines) {
    mecab_t* m = mecab_new2("-Owakati -d /var/lib/mecab/dic/ipadic-utf8");
    if (!m) return {};
    std::vector<std::vector<std::string>> result;
    for (const auto& l : lines) {
        const char* r = mecab_sparse_tostr2(m, l.data(), l.size());
        std::vector<std::string> w;
        std::istringstream ls(r ? r : "");
        std::string t;
        while (ls >> t)
            w.push_back(t);
        result.push_back(w);
    }
    mecab_destroy(m);
    return result;
}

// Character spans (start, end) of words given as UTF-8 strings.
std::set<std::pair<int, int>> spans(const std::vector<std::string>& words) {
    std::set<std::pair<int, int>> s;
    int at = 0;
    for (const auto& w : words) {
        int n = 0;
        for (unsigned char c : w)
            n += (c & 0xC0) != 0x80;
        s.insert({at, at + n});
        at += n;
    }
    return s;
}

bool isEnding(int category) {
    return category > 0 && category < kPosRows && pos_tbl[category].internal >= 22 &&
           pos_tbl[category].internal <= 24;
}

// A verb or adjective stem, which its endings follow.
bool isStem(int category) {
    return category > 0 && category < kPosRows &&
           (pos_tbl[category].internal == 6 || pos_tbl[category].internal == 7);
}

} // namespace

// On the catalogue phrases the bigram model leaves out, at least 90 % of MeCab's words come out with
// the same boundaries (a stem and its endings count as one word, as MeCab lists conjugated forms).
TEST_F(Analyser, CatalogueSentencesSegmentLikeMecab) {
    const auto& phrases = qv::pagegen::installedJapanesePhrases();
    std::vector<std::string> held;
    for (size_t i = 1; i < phrases.size() && held.size() < 400; i += 2)
        held.push_back(phrases[i]);
    ASSERT_GE(held.size(), 50u);
    const auto reference = mecabWords(held);
    ASSERT_EQ(reference.size(), held.size()) << "MeCab cannot open the UTF-8 IPADIC";
    size_t total = 0, same = 0;
    std::string worst;
    for (size_t i = 0; i < held.size(); ++i) {
        const std::string text = sjis(held[i]);
        if (text.empty()) continue;
        std::vector<std::string> ours;
        int previous = 0;
        for (auto& [w, cat] : words(text)) {
            const std::string w8 = convert(w, "UTF-8", "CP932");
            if (isEnding(cat) && isStem(previous) && !ours.empty())
                ours.back() += w8;
            else
                ours.push_back(w8);
            previous = cat;
        }
        const auto a = spans(reference[i]), b = spans(ours);
        size_t s = 0;
        for (auto& x : a)
            s += b.count(x);
        total += a.size();
        same += s;
        if (s * 10 < a.size() * 7 && worst.size() < 2000) {
            std::string r, o;
            for (auto& w : reference[i])
                r += w + "|";
            for (auto& w : ours)
                o += w + "|";
            worst += "\n  mecab: " + r + "\n  ours:  " + o;
        }
    }
    ASSERT_GT(total, 0u);
    const double share = double(same) / double(total);
    std::printf("same boundaries: %zu of %zu MeCab words (%.1f %%)\n", same, total, 100 * share);
    EXPECT_GE(share, 0.90) << worst;
}

namespace {

// A lattice of one edge per character of a Shift-JIS text, each with its candidates' costs.
LUCE* lineLattice(const std::string& text, const std::vector<std::vector<std::string>>& alternatives = {}) {
    LUCE* l = nullptr;
    if (luce_create(&l)) return nullptr;
    int node = 0;
    for (size_t i = 0; i + 1 < text.size(); i += 2, ++node) {
        DNODE* d = nullptr;
        if (luce_dn_create(l, node, node + 1, &d)) return nullptr;
        luce_dn_set_code_from_stringn(d, u(text) + i, 2);
        luce_dn_set_cost(d, 0);
        const size_t k = i / 2;
        if (k < alternatives.size())
            for (size_t a = 0; a < alternatives[k].size(); ++a) {
                DNODE* e = nullptr;
                if (luce_dn_create(l, node, node + 1, &e)) return nullptr;
                luce_dn_set_code_from_stringn(e, u(alternatives[k][a]), 2);
                luce_dn_set_cost(e, int32_t(10 * (a + 1)));
            }
    }
    return l;
}

// The sum of morpheme and connection costs of a lattice result.
int64_t pathCost(MORPH_OUT* list) {
    int64_t total = 0;
    for (MORPH_OUT* n = list; n; n = n->next) {
        total += n->morph->cost;
        if (n->morph->left_count > 0) total += n->morph->left_path[n->category_or_path].cost;
    }
    return total;
}

} // namespace

// The built-in tables the build makes: every category row, the ending rows that may not begin a
// sentence, the unknown-word row, and the pair costs of the connection table.
TEST_F(Analyser, BuiltInTables) {
    int rows = 0, initial = 0;
    for (const POS_ENTRY& e : pos_tbl) {
        rows += e.major != nullptr;
        initial += e.sentence_initial;
    }
    EXPECT_EQ(rows, 227);
    EXPECT_EQ(initial, 125);
    const POS_ENTRY& undef = pos_tbl[222];
    EXPECT_STREQ(undef.minor, "未登録語");
    EXPECT_EQ(undef.internal, 1);
    EXPECT_EQ(undef.content, 1);
    EXPECT_EQ(undef.needed, 1);
    EXPECT_EQ(pos_tbl[57].needed, 1);  // N
    EXPECT_EQ(pos_tbl[55].content, 0); // JS
    EXPECT_EQ(connect_table_lc_size, 65);
    EXPECT_EQ(connect_table_rc_size, 65);
    // A stem's right code 63 connects to nothing but its endings, through its sc.
    EXPECT_EQ(connect_pair_cost(63, 0, 1), 10000);
    EXPECT_FALSE(connect_pair_connectable(connect_pair_cost(63, 0, 1)));
    EXPECT_EQ(connect_pair_cost(63, 85, 85), -11);
    EXPECT_EQ(connect_pair_cost(1, 81, 85), 10000);
    const int saved = ozne_parameters.unconnectable_cost;
    ozne_parameters.unconnectable_cost = ozne_parameters.default_connect_cost + 1;
    EXPECT_TRUE(connect_pair_connectable(connect_pair_cost(63, 0, 1)));
    ozne_parameters.unconnectable_cost = saved;
    // Unknown words and nouns connect to the sentence end.
    EXPECT_TRUE(connect_pair_connectable(connect_pair_cost(1, 85, 32)));
}

// Unknown-word costs: katakana and kanji words in lattices, hiragana words with particles at their
// ends in strings.
TEST_F(Analyser, UnknownWordCosts) {
    struct {
        const char* text;
        int32_t cost;
    } lattice[] = {{"アイウエオカキクケコ", 154}, {"漢字熟語", 2008}, {"ア", 55}, {"ＡＢ", 42}};
    for (auto& c : lattice) {
        const std::string t = c.text;
        LUCE* l = lineLattice(t);
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(luce_init_for_parse(l), 0);
        LATTICE_WORD w{};
        std::vector<DNODE*> edges;
        for (int n = 0; n + 1 < l->node_count; ++n)
            edges.push_back(l->nodes[n].first);
        w.edges = edges.data();
        w.edge_count = uint16_t(edges.size());
        w.char_count = uint16_t(edges.size());
        MORPH m{};
        m.word = &w;
        EXPECT_EQ(luce_morph_eval_mcost_of_undefined_word(&m), c.cost) << c.text;
        luce_memfreeall();
    }
    struct {
        const char* text;
        int32_t cost;
    } strings[] = {{"はは", 13700}, {"はや", 13600}, {"やや", 42}, {"からや", 13600}, {"ややこしや", 1008}};
    for (auto& c : strings) {
        const std::string t = c.text;
        MORPH m{};
        m.position = 1;
        m.length = int32_t(t.size() / 2 - 1);
        EXPECT_EQ(morph_eval_mcost_of_undefined_word(&m, u(t), 1), c.cost) << c.text;
    }
}

// Unknown words of a string: digits give every numeral length, letters only the whole run, a
// small tsu only a one-character word, and を ends every unknown word.
TEST_F(Analyser, UnknownWordsOfStrings) {
    auto unknownLengths = [&](const std::string& text) {
        const int chars = int(text.size() / 2);
        EXPECT_EQ(cyk_table_initialize(chars + 2), 0);
        memfreeall();
        EXPECT_EQ(add_undefined_words(u(text), 1, chars + 1), 0);
        std::vector<std::pair<int, int>> out; // (length, dictionary id)
        for (int y = 0; y < chars; ++y)
            for (CONS* c = cyk_table_get(1, y); c; c = c->next)
                out.emplace_back(y + 1, static_cast<MORPH*>(c->value)->dict_id);
        return out;
    };
    using V = std::vector<std::pair<int, int>>;
    EXPECT_EQ(unknownLengths("１２３"), (V{{1, 100}, {2, 100}, {3, 100}}));
    EXPECT_EQ(unknownLengths("ＡＢＣ"), (V{{3, -1}}));
    EXPECT_EQ(unknownLengths("ッアイ"), (V{{1, -1}}));
    for (auto& [len, id] : unknownLengths("ほげをふが"))
        EXPECT_LE(len, 2);
}

// Lattices: an unknown word never holds を and stops at 30 characters; a string with the ASCII
// letter A reports it over its one byte; n-best paths come in non-decreasing cost, then -1.
TEST_F(Analyser, LatticeUnknownWordsAndStrings) {
    const std::string kana = "ほげほげをふがふが";
    LUCE* l = lineLattice(kana);
    ASSERT_NE(l, nullptr);
    uint16_t length = 0;
    luce_get_length(l, &length);
    MORPH_OUT* list = nullptr;
    ASSERT_EQ(qzl_analyze_luce(h, l, length, &list), 0);
    const int order = int(length) + 2;
    for (int p = 1; p < order - 1; ++p)
        for (int y = 0; p + y < order - 1; ++y)
            for (CONS* c = cyk_table_get(p, y); c; c = c->next) {
                const MORPH* m = static_cast<const MORPH*>(c->value);
                if (m->dict_id != -1 || m->word->char_count < 2) continue;
                for (int e = 0; e < m->word->edge_count; ++e)
                    EXPECT_NE(luce_dn_get_code(m->word->edges[e])[0], 0x82F0) << p << " " << y;
            }
    std::string longKanji;
    for (int i = 0; i < 40; ++i)
        longKanji += "漢";
    LUCE* k = lineLattice(longKanji);
    luce_get_length(k, &length);
    ASSERT_EQ(qzl_analyze_luce(h, k, length, &list), 0);
    for (int y = 0; y < int(length); ++y)
        for (CONS* c = cyk_table_get(1, y); c; c = c->next) {
            const MORPH* m = static_cast<const MORPH*>(c->value);
            if (m->dict_id == -1) {
                EXPECT_LE(m->word->char_count, 30);
            }
        }

    const std::string ascii = std::string("A") + "の本";
    auto w = words(ascii);
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w[0].first, "A");
}

class NBestAnalyser : public Analyser {
    void configure() override { ASSERT_EQ(qzl_set_parameter(h, "複数解出力", "1"), 0); }
};

TEST_F(NBestAnalyser, PathsInNonDecreasingCostThenNone) {
    ASSERT_EQ(qzl_parse_initialize(h), 0);
    LUCE* l = lineLattice("東京", {{"束"}, {"景"}});
    ASSERT_NE(l, nullptr);
    uint16_t length = 0;
    luce_get_length(l, &length);
    MORPH_OUT* list = nullptr;
    ASSERT_EQ(qzl_analyze_luce(h, l, length, &list), 0);
    int32_t best = 0;
    qzl_get_accumulated_cost(&best);
    int64_t previous = pathCost(list);
    EXPECT_EQ(previous, best);
    int paths = 1, status = 0;
    for (; paths < 5000; ++paths) {
        ASSERT_EQ(qzl_nbest_get_next_answer(h, &list, &status), 0);
        if (status == -1) break;
        ASSERT_EQ(status, 0);
        const int64_t cost = pathCost(list);
        EXPECT_GE(cost, previous);
        previous = cost;
        int special = 0;
        qzl_morph_is_special(list, &special);
        EXPECT_EQ(special, 1);
    }
    EXPECT_EQ(status, -1);
    EXPECT_GT(paths, 4);
    ASSERT_EQ(qzl_nbest_get_next_answer(h, &list, &status), 0);
    EXPECT_EQ(status, -1);
}

// The interface: an empty text and an empty lattice give empty lists; a failure's code stays.
TEST_F(Analyser, InterfaceEdges) {
    MORPH_OUT* list = reinterpret_cast<MORPH_OUT*>(1);
    EXPECT_EQ(qzl_analyze_string(h, u("x"), 0, &list), 0);
    EXPECT_EQ(list, nullptr);
    LUCE* l = nullptr;
    ASSERT_EQ(luce_create(&l), 0);
    EXPECT_EQ(qzl_analyze_luce(h, l, 0, &list), 0);
    EXPECT_EQ(list, nullptr);
    QZL_HANDLE* other = nullptr;
    ASSERT_EQ(qzl_create(&other), 0);
    ASSERT_EQ(qzl_set_dictionary_list(other, QV_MORPH_DICTIONARY), 0);
    ASSERT_EQ(qzl_set_usrdictionary_list(other, "/nonexistent/user.dic"), 0);
    EXPECT_EQ(qzl_load_dictionary(other), 1);
    int code = 0;
    EXPECT_EQ(qzl_get_error_message(other, &code), 0);
    EXPECT_EQ(code, 3);
    ASSERT_EQ(qzl_set_usrdictionary_list(other, ""), 0);
    EXPECT_EQ(qzl_load_dictionary(other), 0);
    qzl_get_error_message(other, &code);
    EXPECT_EQ(code, 3);
    GR_FREE(other->profile_filename);
    GR_FREE(other); // the process-wide state is the fixture's, freed by its handle
}

namespace {

// The analyser with two user dictionaries that hold the same word under the same part of speech.
class TwoUserDictionaries : public Analyser {
protected:
    void configure() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "morph-users-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        for (const char* name : {"/a.dic", "/b.dic"}) {
            const std::string path = dir + name;
            ASSERT_EQ(qzldict_crtid_empty(path.c_str()), 0);
            TP* tp = opent(path.c_str(), nullptr, "r+");
            ASSERT_NE(tp, nullptr);
            ASSERT_EQ(dict_register_word(tp, "ＱＶ語", 1), 0);
            closet(tp);
        }
        ASSERT_EQ(qzl_set_usrdictionary_list(h, (dir + "/a.dic," + dir + "/b.dic").c_str()), 0);
    }
    void TearDown() override {
        Analyser::TearDown();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
};

} // namespace

// Equal totals: the left neighbour from the dictionary with the larger id wins; the first user
// dictionary is the interface's.
TEST_F(TwoUserDictionaries, EqualTotalsPreferTheLargerDictionaryId) {
    TP* user = nullptr;
    ASSERT_EQ(qzldict_get_usrdict(&user), 0);
    EXPECT_EQ(user, dict_handle(1));
    LUCE* l = lineLattice("ＱＶ語が");
    ASSERT_NE(l, nullptr);
    uint16_t length = 0;
    luce_get_length(l, &length);
    MORPH_OUT* list = nullptr;
    ASSERT_EQ(qzl_analyze_luce(h, l, length, &list), 0);
    bool seen = false;
    for (MORPH_OUT* n = list; n; n = n->next) {
        const MORPH* m = n->morph;
        if (m->left_count && m->left_path[0].left->word && m->left_path[0].left->word->char_count == 3 &&
            m->left_path[0].left->dict_id >= 1) {
            EXPECT_EQ(m->left_path[0].left->dict_id, 2);
            seen = true;
        }
    }
    EXPECT_TRUE(seen);
}

TEST_F(Analyser, NoUserDictionary) {
    TP* user = nullptr;
    EXPECT_EQ(qzldict_get_usrdict(&user), 32);
}
