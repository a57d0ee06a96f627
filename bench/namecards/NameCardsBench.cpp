// The name-card libraries against peers, on the same generated names for both sides:
// - GetKanaCN (which loads the pinyin library for every call, as specified) against ICU's Han-Latin
//   transliterator, 500 Chinese names of a common surname and one or two common given characters;
//   agreement with tones and case folded;
// - searchNameYomi against MeCab with IPADIC, 500 Japanese full names of IPADIC family and given names;
//   agreement of the reading (MeCab's readings of the tokens joined).
// Each repetition times both in alternating order; one line per case gives both medians and the ratio.
#include "CnOper.h"
#include "JpNam.h"

#include "qv/bench/Interleaved.h"

#include <iconv.h>
#include <mecab.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Each wchar_t is taken as one whole code point, which holds where wchar_t is 32 bits wide, as on
// Linux. ICU stores it as UTF-16 and then writes UTF-8.
std::string utf8Of(const std::wstring& w) {
    icu::UnicodeString u;
    for (wchar_t c : w)
        u.append(static_cast<UChar32>(c));
    std::string out;
    u.toUTF8String(out);
    return out;
}

// Brings both sides' pinyin to one plain form: accents off, lower case, spaces out. "Wáng Wěi" and
// "wang wei" both become "wangwei", so a different syllable spacing does not count as a
// disagreement.
std::string folded(const std::string& utf8) {
    UErrorCode status = U_ZERO_ERROR;
    // Built on the first call and kept, so later calls pay just for the transliteration.
    static std::unique_ptr<icu::Transliterator> fold(
        icu::Transliterator::createInstance("Latin-ASCII; Lower", UTRANS_FORWARD, status));
    icu::UnicodeString t = icu::UnicodeString::fromUTF8(utf8);
    fold->transliterate(t);
    std::string out, plain;
    t.toUTF8String(out);
    for (char c : out)
        if (c != ' ') plain.push_back(c);
    return plain;
}

} // namespace

int main() {
    // The fixed seed gives the same names in every run. The Japanese names draw from this
    // generator after the Chinese ones, so a change in the number of draws here changes them too.
    std::mt19937 random(150);
    // Chinese names.
    const std::wstring surnames = L"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹";
    const std::wstring given = L"伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰国建文辉";
    std::vector<std::wstring> chinese;
    for (int i = 0; i < 500; ++i) {
        std::wstring n(1, surnames[random() % surnames.size()]);
        // The condition draws again at each test: k = 0 passes whatever the draw, k = 1 passes on
        // an odd draw, and k = 2 fails, since the bound is at most 2. That gives one or two
        // characters.
        for (int k = 0; k < 1 + static_cast<int>(random() % 2); ++k)
            n.push_back(given[random() % given.size()]);
        chinese.push_back(n);
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> hanLatin(
        icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
    int agree = 0;
    for (const std::wstring& n : chinese) {
        wchar_t out[1024];
        GetKanaCN(n.c_str(), out, L" ", 0, 2);
        icu::UnicodeString u = icu::UnicodeString::fromUTF8(utf8Of(n));
        // transliterate rewrites its argument in place, so each name needs a fresh string.
        hanLatin->transliterate(u);
        std::string theirs;
        u.toUTF8String(theirs);
        agree += folded(utf8Of(out)) == folded(theirs);
    }
    std::printf("GetKanaCN agrees with Han-Latin on %d of %zu names\n", agree, chinese.size());
    qv::bench::compareInterleaved(
        "500 Chinese names", 11,
        [&] {
            wchar_t out[1024];
            for (const std::wstring& n : chinese)
                GetKanaCN(n.c_str(), out, L" ", 0, 2);
        },
        [&] {
            // The conversion of each name to ICU's string is counted in this side's time; the
            // folding is not timed on either side.
            for (const std::wstring& n : chinese) {
                icu::UnicodeString u = icu::UnicodeString::fromUTF8(utf8Of(n));
                hanLatin->transliterate(u);
            }
        },
        "GetKanaCN", "ICU Han-Latin");

    // Japanese names: family + given from a small list of common IPADIC names.
    const std::vector<std::pair<std::wstring, std::wstring>> families = {
        {L"佐藤", L"サトウ"},   {L"鈴木", L"スズキ"},   {L"高橋", L"タカハシ"}, {L"田中", L"タナカ"},
        {L"伊藤", L"イトウ"},   {L"渡辺", L"ワタナベ"}, {L"山本", L"ヤマモト"}, {L"中村", L"ナカムラ"},
        {L"小林", L"コバヤシ"}, {L"加藤", L"カトウ"}};
    const std::vector<std::pair<std::wstring, std::wstring>> givens = {
        {L"太郎", L"タロウ"},   {L"花子", L"ハナコ"}, {L"健一", L"ケンイチ"}, {L"美咲", L"ミサキ"},
        {L"翔太", L"ショウタ"}, {L"陽子", L"ヨウコ"}, {L"大輔", L"ダイスケ"}, {L"直樹", L"ナオキ"},
        {L"由美", L"ユミ"},     {L"誠", L"マコト"}};
    std::vector<std::pair<std::wstring, std::wstring>> japanese;
    for (int i = 0; i < 500; ++i) {
        const auto& f = families[random() % families.size()];
        const auto& g = givens[random() % givens.size()];
        // The name is joined without a space but its reading has one: 佐藤 and 太郎 give 佐藤太郎 with サトウ
        // タロウ. A side must therefore find the border between the names as well as the kana.
        japanese.push_back({f.first + g.first, f.second + L" " + g.second});
    }
    if (initLibrary() != 0) {
        std::fprintf(stderr, "namecards_bench: no name dictionary\n");
        return 1;
    }
    MeCab::Tagger* tagger = MeCab::createTagger("");
    if (tagger == nullptr) {
        std::fprintf(stderr, "namecards_bench: MeCab has no dictionary\n");
        return 1;
    }
    auto mecabReading = [&](const std::wstring& name) {
        std::string reading;
        // The UTF-8 text is a temporary that is gone once the loop body runs. The body may read
        // stat and feature, but not surface, which points into that text.
        for (const MeCab::Node* node = tagger->parseToNode(utf8Of(name).c_str()); node != nullptr;
             node = node->next) {
            // The sentence's begin and end markers carry no word.
            if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
            std::string feature = node->feature;
            int commas = 0;
            size_t at = 0;
            // Stops just past the seventh comma, where IPADIC keeps the reading:
            // 名詞,固有名詞,人名,姓,*,*,佐藤,サトウ,サトー yields サトウ. With fewer commas, at ends at the string's
            // size and the token adds no kana.
            for (; at < feature.size() && commas < 7; ++at)
                commas += feature[at] == ',';
            // One space between tokens matches the expected reading when MeCab splits the name
            // into exactly family and given name.
            if (!reading.empty()) reading += " ";
            reading += feature.substr(at, feature.find(',', at) - at);
        }
        return reading;
    };
    int oursRight = 0, mecabRight = 0;
    for (const auto& [name, truth] : japanese) {
        // Reset to null for each name, so the frees below are harmless for a pointer the call
        // leaves unset.
        wchar_t *reading = nullptr, *f = nullptr, *g = nullptr;
        // The reading is copied and compared before it is freed, and just when the call returned
        // 0.
        if (searchNameYomi(name.c_str(), &reading, &f, &g) == 0) oursRight += std::wstring(reading) == truth;
        std::free(reading);
        std::free(f);
        std::free(g);
        mecabRight += mecabReading(name) == utf8Of(truth);
    }
    std::printf("Japanese names read right: searchNameYomi %d, MeCab %d of %zu\n", oursRight, mecabRight,
                japanese.size());
    qv::bench::compareInterleaved(
        "500 Japanese names", 11,
        [&] {
            for (const auto& n : japanese) {
                wchar_t *reading = nullptr, *f = nullptr, *g = nullptr;
                searchNameYomi(n.first.c_str(), &reading, &f, &g);
                // The caller releases the three strings, so the frees belong to the cost of a call
                // and are timed with it.
                std::free(reading);
                std::free(f);
                std::free(g);
            }
        },
        [&] {
            for (const auto& n : japanese)
                mecabReading(n.first);
        },
        "searchNameYomi", "MeCab IPADIC");
    // mecabReading holds the tagger by reference, so this must come after its last call.
    delete tagger;
    freeLibrary();
    return 0;
}
