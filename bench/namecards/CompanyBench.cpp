// Company readings of the Japanese company library against MeCab with IPADIC, on the same generated
// names for both sides: 500 names of a family-name piece, a trade word and a legal form before or after
// them, each part with its one reading. Agreement counts readings equal to the parts' readings joined
// (MeCab's readings of its tokens joined). Each repetition times both in alternating order; one line
// gives both medians and the ratio. A program of its own, since the company and personal-name
// libraries share their entry names.
#include "JpCom.h"

#include "qv/bench/Interleaved.h"

#include <mecab.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string utf8Of(const std::u16string& text) {
    std::string out;
    icu::UnicodeString(text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
    return out;
}

} // namespace

int main() {
    using Part = std::pair<std::u16string, std::u16string>;
    const std::vector<Part> families = {
        {u"佐藤", u"サトウ"},   {u"鈴木", u"スズキ"},   {u"高橋", u"タカハシ"}, {u"田中", u"タナカ"},
        {u"伊藤", u"イトウ"},   {u"渡辺", u"ワタナベ"}, {u"山本", u"ヤマモト"}, {u"中村", u"ナカムラ"},
        {u"小林", u"コバヤシ"}, {u"加藤", u"カトウ"}};
    const std::vector<Part> trades = {{u"商事", u"ショウジ"},     {u"建設", u"ケンセツ"},
                                      {u"電機", u"デンキ"},       {u"工業", u"コウギョウ"},
                                      {u"物産", u"ブッサン"},     {u"運輸", u"ウンユ"},
                                      {u"食品", u"ショクヒン"},   {u"印刷", u"インサツ"},
                                      {u"不動産", u"フドウサン"}, {u"製作所", u"セイサクショ"}};
    const std::vector<Part> forms = {{u"株式会社", u"カブシキガイシャ"}, {u"有限会社", u"ユウゲンガイシャ"}};
    std::mt19937 random(150);
    std::vector<Part> names;
    for (int i = 0; i < 500; ++i) {
        const Part& f = families[random() % families.size()];
        const Part& t = trades[random() % trades.size()];
        const Part& l = forms[random() % forms.size()];
        if (random() % 2)
            names.push_back({l.first + f.first + t.first, l.second + f.second + t.second});
        else
            names.push_back({f.first + t.first + l.first, f.second + t.second + l.second});
    }
    if (initLibrary() != 0) {
        std::fprintf(stderr, "namecards_company_bench: the company library does not start\n");
        return 1;
    }
    MeCab::Tagger* tagger = MeCab::createTagger("");
    if (tagger == nullptr) {
        std::fprintf(stderr, "namecards_company_bench: MeCab has no dictionary\n");
        return 1;
    }
    auto ours = [](const std::u16string& name) {
        char16_t* reading = nullptr;
        std::u16string out;
        if (cname_search_cname2cyomi(name.c_str(), &reading) == 0 && reading != nullptr) out = reading;
        std::free(reading);
        return out;
    };
    auto mecab = [&](const std::u16string& name) {
        std::string reading;
        for (const MeCab::Node* node = tagger->parseToNode(utf8Of(name).c_str()); node != nullptr;
             node = node->next) {
            if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
            const std::string feature = node->feature;
            size_t at = 0;
            for (int commas = 0; at < feature.size() && commas < 7; ++at)
                commas += feature[at] == ',';
            reading += feature.substr(at, feature.find(',', at) - at);
        }
        return reading;
    };
    int oursRight = 0, mecabRight = 0;
    for (const auto& [name, truth] : names) {
        oursRight += ours(name) == truth;
        mecabRight += mecab(name) == utf8Of(truth);
    }
    std::printf("Company names read right: cname_search_cname2cyomi %d, MeCab %d of %zu\n", oursRight,
                mecabRight, names.size());
    qv::bench::compareInterleaved(
        "500 company names", 11,
        [&] {
            for (const auto& n : names)
                ours(n.first);
        },
        [&] {
            for (const auto& n : names)
                mecab(n.first);
        },
        "cname_search_cname2cyomi", "MeCab IPADIC");
    delete tagger;
    freeLibrary();
    return 0;
}
