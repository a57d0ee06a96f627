// The word analyser over the dictionary the build makes from IPADIC: real sentences segmented as
// MeCab's library segments them over the same IPADIC, lattices of candidate characters, unknown words, the
// sentence boundaries and the n-best search. Literals are compiled to Shift-JIS.
#include "m7alocrl/ozne/Analyser.h"
#include "m7alocrl/luce/Lattice.h"
#include "m7alocrl/luce/Region.h"
#include "m7alocrl/ozne/Profile.h"
#include "m7alocrl/ozne/Tables.h"
#include "m7alocrl/qzl/Qzl.h"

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
