// Generator of the word analyser's system dictionary (tovra.dic) and of its built-in category and
// connection tables, from the IPADIC sources Debian installs with mecab-ipadic: the EUC-JP word
// lists with their context ids, left-id.def, right-id.def and matrix.def.
//
//   qvmorphdic <IPADIC source folder> <symbol list> <dictionary folder> <tables source>
//
// The symbol list is the analyser's own (ozne/SymbolTable.txt, UTF-8): the category codes come from it.
//
// Every word is converted to Shift-JIS (words without a Shift-JIS form are skipped and counted) and
// filed under one of the analyser's category keys by the part-of-speech mapping below. Conjugating
// verbs and adjectives are split into a stem and its endings: the stem joins its endings only through
// its supplementary adjacency number (sc), which is the endings' left code. IPADIC's 1316 context
// ids are grouped into 65 left and 65 right connection classes (the codes the analyser fixes for
// unknown words, numerals, sentence begin and end and the user parts of speech keep their meaning);
// the class pair costs come from matrix.def with the mean word cost of the right class, scaled into
// the analyser's range, and the dearer half of the words of the most frequent left classes get twin
// codes of their own. The analyser has no word costs, so rare conjugated forms (contracted and
// literary ones) and very dear one-character words are left out and counted. The dictionary is
// written by the trie creation tool of the engine itself, from the sorted word list, with 6-byte
// records {lc, rc, sc, category, attribute (IPADIC's word cost, most significant byte first)}.
#include "m7alocrl/ctrie/Trie.h"
#include "m7alocrl/ctrie/TrieMessages.h"
#include "m7alocrl/luce/Region.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using glyphread::morph::crtctriet;
using glyphread::morph::MPTable;
using glyphread::morph::TP;

namespace {

constexpr int kCodes = 65;

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != iconv_t(-1)) iconv_close(cd_);
    }
    bool ok() const { return cd_ != iconv_t(-1); }
    // False when the text has no form in the target code.
    bool operator()(const std::string& in, std::string* out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string src = in;
        out->assign(src.size() * 4 + 8, '\0');
        char* ip = src.data();
        char* op = out->data();
        size_t il = src.size(), ol = out->size();
        if (iconv(cd_, &ip, &il, &op, &ol) == size_t(-1)) return false;
        out->resize(out->size() - ol);
        return true;
    }

private:
    iconv_t cd_;
};

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    out.push_back(cur);
    return out;
}

bool readLines(const fs::path& file, Converter& toUtf8, std::vector<std::string>* lines) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string line, u;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!toUtf8(line, &u)) return false;
        lines->push_back(u);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The category keys: IPADIC's parts of speech mapped to the analyser's keys.

struct Word {
    std::string surface; // UTF-8
    int left = 0, right = 0, cost = 0;
    std::vector<std::string> f; // pos1..pos4, conjugation type, conjugation form, base form, ...
};

std::string field(const Word& w, size_t i) {
    return i < w.f.size() ? w.f[i] : std::string("*");
}

// The key of a word that is filed whole.
std::string wholeKey(const Word& w) {
    const std::string p1 = field(w, 0), p2 = field(w, 1), p3 = field(w, 2), base = field(w, 6);
    if (p1 == "名詞") {
        if (p2 == "固有名詞") return p3 == "人名" ? "NNAME" : p3 == "地域" ? "NPLC" : "NKOYU";
        if (p2 == "代名詞") return "NNPRN";
        if (p2 == "サ変接続") return "NSH";
        if (p2 == "形容動詞語幹") return "NADJ";
        if (p2 == "副詞可能") return "NADV";
        if (p2 == "数") return "NNUM";
        if (p2 == "非自立") return "NK";
        if (p2 == "接尾") {
            if (p3 == "助数詞") return "SUF_NNUM";
            if (p3 == "人名") return "SUF_NNAME";
            if (p3 == "地域") return "SUF_NPLC";
            if (p3 == "サ変接続") return "SUF_NSH";
            if (p3 == "形容動詞語幹") return "SUF_NADJ";
            if (p3 == "副詞可能") return "SUF_NADV";
            if (p3 == "一般") return "SUF_NN";
            return "SUF";
        }
        return "N";
    }
    if (p1 == "副詞") return "ADV";
    if (p1 == "連体詞") return "RNT";
    if (p1 == "接続詞") return "CONJH";
    if (p1 == "感動詞" || p1 == "フィラー") return "INT";
    if (p1 == "接頭詞") return p2 == "形容詞接続" ? "PREF_ADJ" : p2 == "数接続" ? "PREF_NNUM" : "PREF";
    if (p1 == "助詞") return "JS";
    if (p1 == "記号") return p2 == "句点" ? "KTN" : p2 == "読点" ? "TTN" : "SYM";
    if (p1 == "助動詞") {
        static const std::map<std::string, std::string> byBase = {
            {"ます", "JD_MASU34"}, {"だ", "JD_DA34"},       {"です", "JD_DA34"},  {"ない", "JD_NAI"},
            {"ぬ", "JD_NUZU34"},   {"ん", "JD_NUZU34"},     {"た", "JD_TA34"},    {"たい", "JD_TAI"},
            {"れる", "JD_RERU"},   {"られる", "JD_RARE"},   {"せる", "JD_SERU"},  {"させる", "JD_SERU"},
            {"う", "JD_U34"},      {"よう", "JD_YOU34"},    {"まい", "JD_MAI34"}, {"べし", "JD_BESI1"},
            {"しめる", "JD_SIME"}, {"たがる", "JD_TAGARU"}, {"そうだ", "JD_SOU"}};
        auto it = byBase.find(base);
        return it == byBase.end() ? "JD_DA1" : it->second;
    }
    if (p1 == "動詞" || p1 == "形容詞") return "VPLS";
    return "OTH";
}

// The key prefix and sc of a conjugation type that is split into stem and endings.
struct ConjType {
    const char* prefix;
    int sc;
    const char* stemEnd; // the base form's ending removed to give the stem
};

const ConjType* conjType(const std::string& t) {
    static const std::map<std::string, ConjType> types = {{"五段・カ行イ音便", {"VK", 65, "く"}},
                                                          {"五段・カ行促音便", {"VIKU", 74, "く"}},
                                                          {"五段・カ行促音便ユク", {"VIKU", 74, "く"}},
                                                          {"五段・ガ行", {"VG", 66, "ぐ"}},
                                                          {"五段・サ行", {"VS", 67, "す"}},
                                                          {"五段・タ行", {"VT", 68, "つ"}},
                                                          {"五段・ナ行", {"VN", 69, "ぬ"}},
                                                          {"五段・バ行", {"VB", 70, "ぶ"}},
                                                          {"五段・マ行", {"VM", 71, "む"}},
                                                          {"五段・ラ行", {"VR", 72, "る"}},
                                                          {"五段・ラ行特殊", {"VOS", 75, "る"}},
                                                          {"五段・ワ行促音便", {"VW", 73, "う"}},
                                                          {"五段・ワ行ウ音便", {"VW", 73, "う"}},
                                                          {"一段", {"V1", 102, "る"}},
                                                          {"一段・クレル", {"V1", 102, "る"}},
                                                          {"一段・得ル", {"V1", 102, "る"}},
                                                          {"カ変・来ル", {"VKH", 76, "る"}},
                                                          {"カ変・クル", {"VKH", 76, "くる"}},
                                                          {"サ変・スル", {"VSH", 77, "する"}},
                                                          {"サ変・−スル", {"VSH", 77, "する"}},
                                                          {"サ変・−ズル", {"VZH", 78, "ずる"}},
                                                          {"形容詞・アウオ段", {"ADJ", 101, "い"}},
                                                          {"形容詞・イ段", {"ADJ", 101, "い"}},
                                                          {"形容詞・イイ", {"ADJ", 101, "いい"}}};
    auto it = types.find(t);
    return it == types.end() ? nullptr : &it->second;
}

// Ending key suffixes by conjugation form, the first that the category table has wins.
std::vector<std::string> formSuffixes(const std::string& form) {
    static const std::map<std::string, std::vector<std::string>> forms = {
        {"未然形", {"_1"}},
        {"未然ウ接続", {"_7", "_1"}},
        {"未然ヌ接続", {"_1"}},
        {"未然レル接続", {"_1"}},
        {"未然特殊", {"_1"}},
        {"連用形", {"_2M", "_2", "_27", "_2T"}},
        {"連用タ接続", {"_2T", "_2D", "_27", "_2"}},
        {"連用テ接続", {"_2", "_2T"}},
        {"連用ゴザイ接続", {"_2", "_2M"}},
        {"基本形", {"_34"}},
        {"音便基本形", {"_34"}},
        {"基本形-促音便", {"_34"}},
        {"体言接続", {"_34"}},
        {"体言接続特殊", {"_34"}},
        {"体言接続特殊２", {"_34"}},
        {"文語基本形", {"_34"}},
        {"仮定形", {"_5"}},
        {"仮定縮約１", {"_K", "_5"}},
        {"仮定縮約２", {"_K", "_5"}},
        {"命令ｅ", {"_6"}},
        {"命令ｒｏ", {"_6"}},
        {"命令ｙｏ", {"_6"}},
        {"命令ｉ", {"_6"}},
        {"ガル接続", {"_3", "_4"}}};
    auto it = forms.find(form);
    return it == forms.end() ? std::vector<std::string>{} : it->second;
}

// ---------------------------------------------------------------------------------------------
// The category table lines (key, internal category, major, minor, four flags).

struct PosRow {
    std::string key, internal, major, minor;
    int initial, content, third, needed;
};

std::vector<PosRow> posRows(const std::vector<std::string>& keys) {
    static const std::map<std::string, std::string> stemMinor = {
        {"V1", "一段動詞"},     {"VK", "カ行五段動詞"}, {"VG", "ガ行五段動詞"}, {"VS", "サ行五段動詞"},
        {"VT", "タ行五段動詞"}, {"VN", "ナ行五段動詞"}, {"VB", "バ行五段動詞"}, {"VM", "マ行五段動詞"},
        {"VR", "ラ行五段動詞"}, {"VW", "ワ行五段動詞"}, {"VIKU", "行く"},       {"VOS", "ラ行特殊動詞"},
        {"VKH", "カ変動詞"},    {"VSH", "サ変動詞"},    {"VZH", "ザ変動詞"},    {"ADJ", "形容詞"},
        {"NADJ", "形容動詞"}};
    static const std::map<std::string, std::string> formMinor = {
        {"1", "未然形"},      {"2", "連用形"},    {"2M", "連用形"},  {"2T", "連用タ接続"},
        {"2D", "連用ダ接続"}, {"27", "連用意志"}, {"3", "語幹接続"}, {"34", "終止連体形"},
        {"4", "連体形"},      {"5", "仮定形"},    {"6", "命令形"},   {"7", "意志形"},
        {"K", "仮定縮約"}};
    // key -> internal, major, minor, flags for the rows filed whole.
    struct Fixed {
        const char *internal, *major, *minor;
        int initial, content, third, needed;
    };
    static const std::map<std::string, Fixed> fixed = {
        {"N", {"普通名詞", "名詞", "普通名詞", 0, 1, 1, 1}},
        {"NSH", {"サ変名詞", "名詞", "サ変名詞", 0, 1, 1, 1}},
        {"NN", {"普通名詞", "名詞", "名詞", 0, 1, 1, 1}},
        {"NNPRN", {"普通名詞", "名詞", "代名詞", 0, 1, 1, 1}},
        {"NIPRN", {"普通名詞", "名詞", "不定代名詞", 0, 1, 1, 1}},
        {"NTIME", {"時詞", "名詞", "時詞", 0, 1, 1, 1}},
        {"NNUM", {"数詞", "名詞", "数詞", 0, 1, 1, 1}},
        {"NADV", {"普通名詞", "名詞", "副詞可能", 0, 1, 1, 1}},
        {"NK", {"形式名詞", "名詞", "形式名詞", 0, 1, 1, 1}},
        {"NKOYU", {"固有名詞", "名詞", "固有名詞", 0, 1, 1, 1}},
        {"NPLC", {"固有名詞", "名詞", "地名", 0, 1, 1, 1}},
        {"NNAME", {"固有名詞", "名詞", "人名", 0, 1, 1, 1}},
        {"ADV", {"普通副詞", "副詞", "副詞", 0, 1, 1, 0}},
        {"RNT", {"連体詞", "連体詞", "連体詞", 0, 1, 1, 0}},
        {"CONJH", {"文接続詞", "接続詞", "文接続詞", 0, 1, 0, 0}},
        {"CONJI", {"単語接続詞", "接続詞", "単語接続詞", 0, 1, 0, 0}},
        {"INT", {"間投詞", "間投詞", "間投詞", 0, 1, 0, 0}},
        {"PREF", {"接頭小辞", "接頭語", "接頭語", 0, 1, 0, 0}},
        {"PREF_ADJ", {"形容詞的接頭語", "接頭語", "形容詞的接頭語", 0, 1, 0, 0}},
        {"PREF_NNUM", {"前置助数詞", "接頭語", "前置助数詞", 0, 1, 0, 0}},
        {"SUF", {"接尾語", "接尾語", "接尾語", 0, 1, 0, 1}},
        {"SUF_NNUM", {"後置助数詞", "接尾語", "助数詞", 0, 1, 0, 1}},
        {"JS", {"助詞", "助詞", "助詞", 0, 0, 0, 0}},
        {"KTN", {"その他", "その他", "句点", 0, 0, 0, 0}},
        {"TTN", {"その他", "その他", "読点", 0, 0, 0, 0}},
        {"SYM", {"記号", "記号", "記号", 0, 1, 1, 0}},
        {"SYM2", {"記号", "記号", "記号２", 0, 1, 1, 0}},
        {"OTH", {"その他", "その他", "その他", 0, 1, 0, 0}},
        {"OTH2", {"その他", "その他", "その他２", 0, 1, 0, 0}},
        {"UNDEF", {"普通名詞", "名詞", "未登録語", 0, 1, 1, 1}},
        {"TEND", {"助詞", "末尾", "タイトル末尾", 0, 1, 0, 0}},
        {"NTEND1", {"助詞", "末尾", "宛て先末尾", 0, 1, 0, 0}},
        {"VPLS", {"その他", "その他", "動詞＋語尾", 0, 1, 0, 0}}};
    std::vector<PosRow> rows;
    for (const std::string& key : keys) {
        auto f = fixed.find(key);
        if (f != fixed.end()) {
            const Fixed& x = f->second;
            rows.push_back({key, x.internal, x.major, x.minor, x.initial, x.content, x.third, x.needed});
            continue;
        }
        if (key.rfind("SUF_", 0) == 0) {
            rows.push_back({key, "接尾語", "接尾語", "接尾語" + key.substr(4), 0, 1, 0, 1});
            continue;
        }
        if (key.rfind("JD_", 0) == 0) {
            rows.push_back({key, "助動詞", "助動詞", key.substr(3), 0, 0, 0, 0});
            continue;
        }
        const size_t us = key.find('_');
        const std::string stem = key.substr(0, us);
        auto sm = stemMinor.find(stem);
        if (sm == stemMinor.end()) {
            rows.push_back({key, "その他", "その他", key, 0, 1, 0, 0});
            continue;
        }
        if (us == std::string::npos) {
            const char* internal = stem == "ADJ" ? "形容詞" : stem == "NADJ" ? "形容動詞" : "動詞";
            const char* major = stem == "ADJ" ? "形容詞" : stem == "NADJ" ? "形容動詞" : "動詞";
            rows.push_back({key, internal, major, sm->second, 0, 1, 1, stem == "NADJ" ? 1 : 0});
            continue;
        }
        const std::string form = key.substr(us + 1);
        auto fm = formMinor.find(form);
        std::string minor = sm->second;
        // The minor name of an ending: the conjugation without "動詞", then the form.
        const std::string verb = "動詞";
        if (minor.size() > verb.size() && minor.compare(minor.size() - verb.size(), verb.size(), verb) == 0)
            minor.resize(minor.size() - verb.size());
        minor += fm != formMinor.end() ? fm->second : form;
        const char* internal = stem == "ADJ" ? "形容詞語尾" : stem == "NADJ" ? "形容動詞語尾" : "動詞語尾";
        // The endings of the K-irregular verb carry the whole word (its stem is empty).
        const int content =
            stem == "VKH" && (form == "1" || form == "2" || form == "27" || form == "34" || form == "6") ? 1
                                                                                                         : 0;
        rows.push_back({key, internal, "語尾", minor, 1, content, 0, 0});
    }
    return rows;
}

// ---------------------------------------------------------------------------------------------
// Connection classes.

struct Context {
    std::string features; // UTF-8 feature text of the id
    std::vector<std::string> f;
};

bool readIds(const fs::path& file, Converter& toUtf8, std::vector<Context>* ids) {
    std::vector<std::string> lines;
    if (!readLines(file, toUtf8, &lines)) return false;
    for (const std::string& l : lines) {
        const size_t sp = l.find(' ');
        if (sp == std::string::npos) continue;
        const int id = std::stoi(l.substr(0, sp));
        if (id < 0 || id > 100000) return false;
        if (size_t(id) >= ids->size()) ids->resize(size_t(id) + 1);
        (*ids)[size_t(id)].features = l.substr(sp + 1);
        (*ids)[size_t(id)].f = split(l.substr(sp + 1), ',');
    }
    return !ids->empty();
}

// The first id whose features begin with `prefix` (comma-separated fields), or -1.
int findId(const std::vector<Context>& ids, const std::string& prefix) {
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i].features.rfind(prefix, 0) == 0) return int(i);
    return -1;
}

// Groups ids into kCodes classes by their cost profiles. `cost(id, k)` is the cost of id against
// the k-th id of the other side, whose weights are `otherWeight`; `pins` maps fixed codes to seed
// ids, which stay in their class; `reserved` codes get no id.
std::vector<int> groupIds(int n, int m, const std::function<double(int, int)>& cost,
                          const std::vector<double>& weight, const std::vector<double>& otherWeight,
                          const std::map<int, int>& pins, const std::set<int>& reserved) {
    std::vector<std::vector<float>> rows(static_cast<size_t>(n), std::vector<float>(static_cast<size_t>(m)));
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < m; ++k)
            rows[size_t(i)][size_t(k)] = float(std::clamp(cost(i, k), -3000.0, 8000.0));
    std::vector<double> dimW(otherWeight.begin(), otherWeight.end());
    auto dist = [&](const std::vector<float>& a, const std::vector<float>& b) {
        double d = 0;
        for (int k = 0; k < m; ++k) {
            const double x = double(a[size_t(k)]) - double(b[size_t(k)]);
            d += dimW[size_t(k)] * x * x;
        }
        return d;
    };
    std::vector<int> codes;
    for (int c = 0; c < kCodes; ++c)
        if (!reserved.count(c)) codes.push_back(c);
    std::map<int, std::vector<float>> centre;
    std::set<int> pinnedIds;
    for (auto [code, id] : pins) {
        centre[code] = rows[size_t(id)];
        pinnedIds.insert(id);
    }
    // Free codes are seeded by the farthest weighted id from the seeds so far.
    std::vector<double> nearest(size_t(n), 1e300);
    auto refresh = [&](const std::vector<float>& c) {
        for (int i = 0; i < n; ++i)
            nearest[size_t(i)] = std::min(nearest[size_t(i)], dist(rows[size_t(i)], c));
    };
    for (auto& [code, c] : centre)
        refresh(c);
    for (int code : codes) {
        if (centre.count(code)) continue;
        int best = -1;
        double bestScore = -1;
        for (int i = 0; i < n; ++i) {
            const double s = nearest[size_t(i)] * weight[size_t(i)];
            if (s > bestScore) {
                bestScore = s;
                best = i;
            }
        }
        centre[code] = rows[size_t(best)];
        refresh(centre[code]);
    }
    std::vector<int> cls(size_t(n), codes.front());
    for (int round = 0; round < 12; ++round) {
        for (int i = 0; i < n; ++i) {
            if (pinnedIds.count(i)) continue;
            double bd = 1e300;
            for (auto& [code, c] : centre) {
                const double d = dist(rows[size_t(i)], c);
                if (d < bd) {
                    bd = d;
                    cls[size_t(i)] = code;
                }
            }
        }
        for (auto [code, id] : pins)
            cls[size_t(id)] = code;
        for (auto& [code, c] : centre) {
            std::vector<double> sum(size_t(m), 0.0);
            double w = 0;
            for (int i = 0; i < n; ++i) {
                if (cls[size_t(i)] != code) continue;
                w += weight[size_t(i)];
                for (int k = 0; k < m; ++k)
                    sum[size_t(k)] += weight[size_t(i)] * rows[size_t(i)][size_t(k)];
            }
            if (w <= 0) continue;
            for (int k = 0; k < m; ++k)
                c[size_t(k)] = float(sum[size_t(k)] / w);
        }
    }
    return cls;
}

// ---------------------------------------------------------------------------------------------
// Output.

std::string cString(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out.push_back(char(c));
        } else {
            char b[8];
            std::snprintf(b, sizeof b, "\\%03o", c);
            out += b;
        }
    }
    return out + "\"";
}

struct Record {
    std::string key; // Shift-JIS
    std::array<unsigned char, 6> data;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(
            stderr,
            "usage: qvmorphdic <IPADIC source folder> <symbol list> <dictionary folder> <tables source>\n");
        return 2;
    }
    const fs::path src = argv[1], symbols = argv[2], dicDir = argv[3], tablesOut = argv[4];
    Converter toUtf8("UTF-8", "EUC-JP"), toSjis("CP932", "UTF-8");
    if (!toUtf8.ok() || !toSjis.ok()) {
        std::fprintf(stderr, "qvmorphdic: iconv cannot convert between EUC-JP, UTF-8 and CP932\n");
        return 1;
    }
    std::vector<Context> leftIds, rightIds;
    if (!readIds(src / "left-id.def", toUtf8, &leftIds) ||
        !readIds(src / "right-id.def", toUtf8, &rightIds)) {
        std::fprintf(stderr,
                     "qvmorphdic: %s: the context id lists left-id.def and right-id.def cannot be read\n",
                     src.c_str());
        return 1;
    }
    const int nl = int(leftIds.size()), nr = int(rightIds.size());
    std::vector<int> matrix(size_t(nl) * size_t(nr), 0); // [right][left]
    {
        std::ifstream in(src / "matrix.def");
        int a = 0, b = 0;
        if (!(in >> a >> b) || a != nr || b != nl) {
            std::fprintf(stderr, "qvmorphdic: %s: matrix.def does not match the context id lists\n",
                         src.c_str());
            return 1;
        }
        int r, l, c;
        while (in >> r >> l >> c)
            if (r >= 0 && r < nr && l >= 0 && l < nl) matrix[size_t(r) * size_t(nl) + size_t(l)] = c;
    }

    // The word lists.
    std::vector<Word> words;
    std::vector<fs::path> csvs;
    for (const auto& e : fs::directory_iterator(src))
        if (e.path().extension() == ".csv") csvs.push_back(e.path());
    std::sort(csvs.begin(), csvs.end());
    if (csvs.empty()) {
        std::fprintf(stderr, "qvmorphdic: %s: no word lists (*.csv)\n", src.c_str());
        return 1;
    }
    for (const fs::path& p : csvs) {
        std::vector<std::string> lines;
        if (!readLines(p, toUtf8, &lines)) {
            std::fprintf(stderr, "qvmorphdic: %s: the word list cannot be read as EUC-JP\n", p.c_str());
            return 1;
        }
        for (const std::string& l : lines) {
            std::vector<std::string> t = split(l, ',');
            if (t.size() < 11) continue;
            Word w;
            w.surface = t[0];
            w.left = std::atoi(t[1].c_str());
            w.right = std::atoi(t[2].c_str());
            w.cost = std::atoi(t[3].c_str());
            if (w.left < 0 || w.left >= nl || w.right < 0 || w.right >= nr || w.surface.empty()) continue;
            w.f.assign(t.begin() + 4, t.end());
            words.push_back(std::move(w));
        }
    }

    // Class grouping: weights from word counts.
    std::vector<double> leftCount(size_t(nl), 0), rightCount(size_t(nr), 0);
    for (const Word& w : words) {
        leftCount[size_t(w.left)] += 1;
        rightCount[size_t(w.right)] += 1;
    }
    std::vector<double> lw(static_cast<size_t>(nl)), rw(static_cast<size_t>(nr));
    for (int i = 0; i < nl; ++i)
        lw[size_t(i)] = 1 + std::log1p(leftCount[size_t(i)]);
    for (int i = 0; i < nr; ++i)
        rw[size_t(i)] = 1 + std::log1p(rightCount[size_t(i)]);
    auto pin = [](const std::vector<Context>& ids, const char* prefix) {
        const int id = findId(ids, prefix);
        if (id < 0) {
            std::fprintf(stderr, "qvmorphdic: no context id has the features %s\n", prefix);
            std::exit(1);
        }
        return id;
    };
    // Fixed codes: unknown words and common nouns 1, proper nouns 4/9, numerals 10/17, adverbs
    // 12/19, adjectives 14/21, verbs 15/16 and the one-step stem 22, conjunctions 17/24, particles
    // 33/37, symbols 64, sentence begin 31 (right) and end 32 (left); 63 is the right code of stems.
    const std::map<int, int> leftPins = {{1, pin(leftIds, "名詞,一般,")},
                                         {4, pin(leftIds, "名詞,固有名詞,一般,")},
                                         {10, pin(leftIds, "名詞,数,")},
                                         {12, pin(leftIds, "副詞,一般,")},
                                         {14, pin(leftIds, "形容詞,自立,*,*,形容詞・アウオ段,基本形,")},
                                         {15, pin(leftIds, "動詞,自立,*,*,五段・カ行イ音便,基本形,")},
                                         {16, pin(leftIds, "動詞,自立,*,*,一段,基本形,")},
                                         {17, pin(leftIds, "接続詞,")},
                                         {32, pin(leftIds, "BOS/EOS")},
                                         {33, pin(leftIds, "助詞,格助詞,一般,*,*,*,が")},
                                         {64, pin(leftIds, "記号,一般,")}};
    const std::map<int, int> rightPins = {{1, pin(rightIds, "名詞,一般,")},
                                          {3, pin(rightIds, "名詞,サ変接続,")},
                                          {9, pin(rightIds, "名詞,固有名詞,一般,")},
                                          {17, pin(rightIds, "名詞,数,")},
                                          {19, pin(rightIds, "副詞,一般,")},
                                          {21, pin(rightIds, "形容詞,自立,*,*,形容詞・アウオ段,ガル接続,")},
                                          {22, pin(rightIds, "動詞,自立,*,*,一段,連用形,")},
                                          {24, pin(rightIds, "接続詞,")},
                                          {31, pin(rightIds, "BOS/EOS")},
                                          {37, pin(rightIds, "助詞,格助詞,一般,*,*,*,が")},
                                          {64, pin(rightIds, "記号,一般,")}};
    // The analyser's words carry no cost of their own. The dearer half of the words of the most
    // frequent left classes get a twin code of their own, whose pair costs take in their higher
    // word cost; the twins are the last free left codes.
    constexpr int kTwins = 30;
    std::set<int> leftReserved = {0, 31};
    std::vector<int> twinCodes;
    for (int c = kCodes - 1; c > 0 && int(twinCodes.size()) < kTwins; --c)
        if (!leftPins.count(c) && !leftReserved.count(c)) twinCodes.push_back(c);
    std::set<int> leftUnused = leftReserved;
    leftUnused.insert(twinCodes.begin(), twinCodes.end());
    const std::vector<int> lcOf = groupIds(
        nl, nr, [&](int i, int k) { return double(matrix[size_t(k) * size_t(nl) + size_t(i)]); }, lw, rw,
        leftPins, leftUnused);
    const std::vector<int> rcOf =
        groupIds(nr, nl, [&](int i, int k) { return double(matrix[size_t(i) * size_t(nl) + size_t(k)]); }, rw,
                 lw, rightPins, {0, 32, 63});
    std::map<int, int> twinOf;   // class -> twin code
    std::map<int, int> medianOf; // class -> median word cost
    std::vector<int> baseOf(kCodes);
    for (int c = 0; c < kCodes; ++c)
        baseOf[size_t(c)] = c;
    {
        std::vector<std::vector<int>> costs(kCodes);
        for (const Word& w : words)
            costs[size_t(lcOf[size_t(w.left)])].push_back(w.cost);
        std::vector<int> order;
        for (int c = 0; c < kCodes; ++c)
            if (c != 1 && !costs[size_t(c)].empty()) order.push_back(c);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return costs[size_t(a)].size() > costs[size_t(b)].size(); });
        // The unknown words' class 1 keeps one code: its twin would hold the common nouns' dear half.
        order.insert(order.begin(), 1);
        for (size_t i = 0; i < twinCodes.size() && i < order.size(); ++i) {
            std::vector<int>& v = costs[size_t(order[i])];
            std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
            twinOf[order[i]] = twinCodes[i];
            medianOf[order[i]] = v[v.size() / 2];
            baseOf[size_t(twinCodes[i])] = order[i];
        }
    }
    auto lcOfWord = [&](const Word& w) {
        const int c = lcOf[size_t(w.left)];
        auto t = twinOf.find(c);
        return t != twinOf.end() && w.cost > medianOf[c] ? t->second : c;
    };

    // Class pair costs: the word-weighted mean of the member pairs.
    std::vector<double> sum(kCodes * kCodes, 0.0), wsum(kCodes * kCodes, 0.0);
    for (int r = 0; r < nr; ++r)
        for (int l = 0; l < nl; ++l) {
            const double w = (rightCount[size_t(r)] + 1) * (leftCount[size_t(l)] + 1);
            const size_t cell = size_t(rcOf[size_t(r)]) * kCodes + size_t(lcOf[size_t(l)]);
            sum[cell] += w * matrix[size_t(r) * size_t(nl) + size_t(l)];
            wsum[cell] += w;
        }
    // A pair's cost takes in the mean word cost of the right code, less the base connection cost the
    // analyser adds (content or function word), so that every further word of a path costs about
    // what IPADIC charges for it.
    std::vector<double> wordCost(kCodes, 0.0), wordN(kCodes, 0.0), functionN(kCodes, 0.0);
    for (const Word& w : words) {
        const int c = lcOfWord(w);
        wordCost[size_t(c)] += w.cost;
        wordN[size_t(c)] += 1;
        const std::string p1 = field(w, 0);
        if (p1 == "助詞" || p1 == "助動詞") functionN[size_t(c)] += 1;
    }
    constexpr double scale = 100.0;
    constexpr double kUnconnectable = 6000.0;
    std::vector<int> connectable(kCodes * kCodes, 0), pairCost(kCodes * kCodes, 0);
    int connectablePairs = 0;
    for (int y = 0; y < kCodes; ++y)
        for (int x = 0; x < kCodes; ++x) {
            const size_t from = size_t(y) * kCodes + size_t(baseOf[size_t(x)]);
            if (wsum[from] <= 0 || (baseOf[size_t(x)] != x && wordN[size_t(x)] <= 0)) continue;
            const double mean = sum[from] / wsum[from];
            if (mean >= kUnconnectable) continue;
            const double wc = wordN[size_t(x)] > 0 ? wordCost[size_t(x)] / wordN[size_t(x)] : 0.0;
            const double base = functionN[size_t(x)] * 2 > wordN[size_t(x)] ? 12.0 : 60.0;
            const size_t c = size_t(y) * kCodes + size_t(x);
            connectable[c] = 1;
            pairCost[c] = int(std::clamp(std::lround((mean + wc) / scale - base), -48L, 100L));
            ++connectablePairs;
        }
    // Category keys of the analyser, in code order, from its symbol list.
    std::vector<std::string> posKeys = {"N",  "NSH",   "NN",   "NNPRN", "NIPRN", "NTIME", "NNUM", "NADV",
                                        "NK", "NKOYU", "NPLC", "NNAME", "V1",    "V1_34", "V1_5", "V1_6"};
    for (const char* v : {"VK", "VG", "VS", "VT", "VN", "VB", "VM", "VR", "VW", "VIKU", "VOS"}) {
        const std::string s = v;
        std::vector<std::string> forms = {"_1", "_2M", "_2T", "_34", "_5", "_6", "_7", "_K"};
        if (s == "VG" || s == "VN" || s == "VB" || s == "VM")
            forms = {"_1", "_2D", "_2M", "_34", "_5", "_6", "_7", "_K"};
        if (s == "VS") forms = {"_1", "_2M", "_2T", "_3", "_34", "_5", "_6", "_7", "_K"};
        posKeys.push_back(s);
        for (auto& f : forms)
            posKeys.push_back(s + f);
    }
    for (const char* k :
         {"VKH",      "VKH_1",     "VKH_2",     "VKH_27",    "VKH_34",    "VKH_5",     "VKH_6",
          "VSH",      "VSH_1",     "VSH_27",    "VSH_2T",    "VSH_3",     "VSH_34",    "VSH_5",
          "VSH_6",    "VZH",       "VZH_1",     "VZH_2",     "VZH_2T",    "VZH_34",    "VZH_5",
          "VZH_6",    "ADJ",       "ADJ_1",     "ADJ_2",     "ADJ_2T",    "ADJ_3",     "ADJ_34",
          "ADJ_4",    "ADJ_5",     "ADJ_7",     "NADJ",      "NADJ_2",    "NADJ_2T",   "NADJ_3",
          "NADJ_4",   "NADJ_5",    "NADJ_7",    "ADV",       "RNT",       "CONJH",     "CONJI",
          "INT",      "PREF",      "PREF_ADJ",  "PREF_NNUM", "SUF",       "SUF_ADJ",   "SUF_NADJ",
          "SUF_NADV", "SUF_NIPRN", "SUF_NKOYU", "SUF_NN",    "SUF_NNAME", "SUF_NNPRN", "SUF_NNUM",
          "SUF_NPLC", "SUF_NSH",   "SUF_NTIME", "JD_BESI1",  "JD_BESI3",  "JD_BESI4",  "JD_DA1",
          "JD_DA2",   "JD_DA2T",   "JD_DA3",    "JD_DA34",   "JD_DA5",    "JD_DA7",    "JD_MAI34",
          "JD_MASU",  "JD_MASU1",  "JD_MASU2",  "JD_MASU2T", "JD_MASU3",  "JD_MASU34", "JD_MASU5",
          "JD_MASU6", "JD_MASU7",  "JD_NAI",    "JD_NUZU2",  "JD_NUZU3",  "JD_NUZU34", "JD_NUZU4",
          "JD_NUZU5", "JD_RARE",   "JD_RERU",   "JD_SERU",   "JD_SERU1",  "JD_SERU34", "JD_SIME",
          "JD_SOU",   "JD_TA2",    "JD_TA34",   "JD_TA5",    "JD_TAGARU", "JD_TAI",    "JD_TAI_TA34",
          "JD_U34",   "JD_YOU34",  "JS",        "KTN",       "TTN",       "SYM",       "OTH",
          "UNDEF",    "TEND",      "NTEND1",    "OTH2",      "VPLS",      "SYM2"})
        posKeys.push_back(k);
    // Codes from the analyser's own symbol list.
    std::map<std::string, int> posCode;
    {
        std::ifstream in(symbols);
        std::string line;
        bool inPos = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] == '[') {
                inPos = line.rfind("[pos]", 0) == 0;
                continue;
            }
            std::istringstream ls(line);
            std::string key;
            int code = 0;
            if (inPos && (ls >> key >> code) && key[0] != '#') posCode[key] = code;
        }
    }
    bool known = posKeys.size() == 227 && posCode.size() == 227;
    for (const std::string& k : posKeys)
        known = known && posCode.count(k);
    if (!known) {
        std::fprintf(stderr,
                     "qvmorphdic: %s: the symbol list does not hold the analyser's 227 category keys\n",
                     symbols.c_str());
        return 1;
    }
    std::map<std::string, int> scOf = {{"N", 81},   {"NKOYU", 89},  {"NSH", 83}, {"NADJ", 85},
                                       {"ADV", 99}, {"CONJI", 104}, {"NNUM", 97}};

    // Records.
    std::vector<Record> records;
    std::map<std::string, long> keyCount;
    long skipped = 0, split = 0, whole = 0, rare = 0;
    // Rare forms and dear one-character homographs are left out: without word costs of its own the
    // analyser would read them where IPADIC never does.
    constexpr int kDearOneCharacter = 11000;
    auto dropped = [&](const Word& w) {
        static const std::set<std::string> rareForms = {"体言接続特殊", "体言接続特殊２", "文語基本形",
                                                        "仮定縮約１", "仮定縮約２"};
        if (rareForms.count(field(w, 5))) return true;
        int chars = 0;
        for (unsigned char c : w.surface)
            chars += (c & 0xC0) != 0x80;
        return chars == 1 && w.cost > kDearOneCharacter;
    };
    auto add = [&](const std::string& utf8, int lc, int rc, int sc, const std::string& key, int cost) {
        std::string sj;
        if (!toSjis(utf8, &sj) || sj.empty() || sj.size() > 200) {
            ++skipped;
            return false;
        }
        Record r;
        r.key = sj;
        const int attr = std::clamp(cost, 0, 0xFFFF);
        r.data = {uint8_t(lc),        uint8_t(rc),         uint8_t(sc), uint8_t(posCode.at(key)),
                  uint8_t(attr >> 8), uint8_t(attr & 0xFF)};
        records.push_back(r);
        ++keyCount[key];
        return true;
    };
    auto endsWith = [](const std::string& s, const std::string& e) {
        return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
    };
    // The right id of a stem's own form (one-step 連用形, adjective ガル接続) by base form and type.
    std::map<std::string, int> stemRight;
    for (const Word& w : words) {
        const std::string form = field(w, 5);
        if (form == "連用形" || form == "ガル接続")
            stemRight.emplace(field(w, 6) + "|" + field(w, 4) + "|" + form, w.right);
    }
    for (const Word& w : words) {
        const std::string ctype = field(w, 4), form = field(w, 5), base = field(w, 6);
        if (dropped(w)) {
            ++rare;
            continue;
        }
        const ConjType* ct = (field(w, 0) == "動詞" || field(w, 0) == "形容詞") ? conjType(ctype) : nullptr;
        std::string stem;
        bool ok = ct && endsWith(base, ct->stemEnd);
        if (ok) {
            stem = base.substr(0, base.size() - std::strlen(ct->stemEnd));
            ok = w.surface.rfind(stem, 0) == 0;
        }
        if (!ok) {
            ++whole;
            const std::string key = wholeKey(w);
            const int lc = lcOfWord(w), rc = rcOf[size_t(w.right)];
            add(w.surface, lc, rc, scOf.count(key) ? scOf[key] : 0, key, w.cost);
            continue;
        }
        ++split;
        const std::string prefix = ct->prefix;
        const std::string ending = w.surface.substr(stem.size());
        const int lc = lcOfWord(w), rc = rcOf[size_t(w.right)];
        if (!stem.empty()) {
            int stemRc = 63;
            if (prefix == "V1" || prefix == "ADJ") {
                auto it = stemRight.find(base + "|" + ctype + "|" + (prefix == "V1" ? "連用形" : "ガル接続"));
                if (it != stemRight.end()) stemRc = rcOf[size_t(it->second)];
            }
            add(stem, lc, stemRc, ct->sc, prefix, w.cost);
        }
        if (ending.empty()) continue; // the form is the stem itself
        std::string key;
        for (const std::string& s : formSuffixes(form))
            if (posCode.count(prefix + s)) {
                key = prefix + s;
                break;
            }
        if (key.empty()) key = "VPLS";
        // An ending joins its stem through the stem's sc; with no stem it is a word of its own.
        add(ending, stem.empty() ? lc : ct->sc, rc, 0, key, w.cost);
    }
    // Sorted by key bytes; records that agree in their connection codes and category once, with the
    // lowest word cost of them, the others in input order.
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return std::lexicographical_compare(a.key.begin(), a.key.end(), b.key.begin(), b.key.end(),
                                            [](char x, char y) { return uint8_t(x) < uint8_t(y); });
    });
    std::vector<Record> unique;
    size_t maxPerKey = 0;
    {
        std::map<std::array<unsigned char, 4>, size_t> seen;
        size_t keyStart = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            if (i == 0 || records[i].key != records[i - 1].key) {
                seen.clear();
                keyStart = unique.size();
            }
            const std::array<unsigned char, 4> head = {records[i].data[0], records[i].data[1],
                                                       records[i].data[2], records[i].data[3]};
            auto [it, fresh] = seen.emplace(head, unique.size());
            if (fresh) {
                unique.push_back(records[i]);
                maxPerKey = std::max(maxPerKey, unique.size() - keyStart);
                continue;
            }
            Record& kept = unique[it->second];
            if ((records[i].data[4] << 8 | records[i].data[5]) < (kept.data[4] << 8 | kept.data[5])) {
                kept.data[4] = records[i].data[4];
                kept.data[5] = records[i].data[5];
            }
        }
    }
    if (maxPerKey > 255) {
        std::fprintf(stderr, "qvmorphdic: a word has %zu different records, more than the 255 a key holds\n",
                     maxPerKey);
        return 1;
    }
    // The dictionary, written by the trie creation tool.
    std::error_code ec;
    fs::create_directories(dicDir, ec);
    const fs::path list = dicDir / "tovra.list";
    {
        std::ofstream out(list, std::ios::binary | std::ios::trunc);
        for (const Record& r : unique) {
            out.put(char(1 + 1 + r.key.size() + 1 + 6));
            out.put(char(r.key.size()));
            out.write(r.key.data(), std::streamsize(r.key.size()));
            out.put(char(6));
            out.write(reinterpret_cast<const char*>(r.data.data()), 6);
        }
        if (!out) {
            std::fprintf(stderr, "qvmorphdic: %s: the word list cannot be written\n", list.c_str());
            return 1;
        }
    }
    const fs::path dic = dicDir / "tovra.dic", part = dicDir / "tovra.dic.part";
    {
        std::vector<std::string> args = {"crtctriet", "-q", "-a",          "65536", "-p",         "m",  "-b",
                                         "1",         "-s", "6",           "-c",    "1",          "-M", "c",
                                         "-S",        "-d", list.string(), "-i",    part.string()};
        std::vector<char*> av;
        for (auto& a : args)
            av.push_back(a.data());
        av.push_back(nullptr);
        TP* tp = nullptr;
        MPTable* tree = nullptr;
        glyphread::morph::setTrieMessages(true);
        const int ok = crtctriet(&tp, &tree, int(args.size()), av.data());
        glyphread::morph::closet(tp);
        glyphread::morph::free_mptable(tree);
        glyphread::morph::memfreeall();
        fs::remove(list, ec);
        if (ok != 1) {
            std::fprintf(stderr, "qvmorphdic: the trie creation tool could not write %s\n", part.c_str());
            return 1;
        }
        fs::rename(part, dic, ec);
        if (ec) {
            std::fprintf(stderr, "qvmorphdic: %s: %s\n", dic.c_str(), ec.message().c_str());
            return 1;
        }
    }

    // The tables.
    std::ostringstream text;
    auto sj = [&](const std::string& utf8) {
        std::string s;
        if (!toSjis(utf8, &s)) {
            std::fprintf(stderr, "qvmorphdic: a table text has no Shift-JIS form: %s\n", utf8.c_str());
            std::exit(1);
        }
        return s;
    };
    auto array = [&](const char* name, const std::vector<std::string>& lines) {
        text << "extern const char* const " << name << "[];\nconst char* const " << name << "[] = {\n";
        for (const std::string& l : lines)
            text << "    " << cString(sj(l)) << ",\n";
        text << "    nullptr};\n\n";
    };
    std::vector<std::string> pos = {"# 品詞定義: 品詞キー 内部品詞 大分類 小分類 文頭禁止 自立語 第三 必要"};
    for (const PosRow& r : posRows(posKeys))
        pos.push_back(r.key + " " + r.internal + " " + r.major + " " + r.minor + " " +
                      std::to_string(r.initial) + " " + std::to_string(r.content) + " " +
                      std::to_string(r.third) + " " + std::to_string(r.needed));
    std::vector<std::string> ctb = {"# 接続表", "# x (lc) のサイズ y (rc) のサイズ", "65 65"};
    for (int y = 0; y < kCodes; ++y) {
        std::string row;
        for (int x = 0; x < kCodes; ++x)
            row += (x ? " " : "") + std::to_string(connectable[size_t(y) * kCodes + size_t(x)]);
        ctb.push_back(row);
    }
    std::vector<std::string> sct = {"# 接続表修正情報: lc rc 接続可否"};
    std::vector<std::string> cct = {"# 連接コスト: lc rc コスト"};
    for (int y = 0; y < kCodes; ++y)
        for (int x = 0; x < kCodes; ++x)
            if (connectable[size_t(y) * kCodes + size_t(x)])
                cct.push_back(std::to_string(x) + " " + std::to_string(y) + " " +
                              std::to_string(pairCost[size_t(y) * kCodes + size_t(x)]));
    // One-character pairs: a one-character word followed by a one-character function word (a class
    // whose ids are mostly particles and auxiliaries) is ordinary (1); other pairs take the default.
    std::vector<int> functionLc(kCodes, 0);
    {
        std::vector<double> fn(kCodes, 0), all(kCodes, 0);
        for (int l = 0; l < nl; ++l) {
            const std::string p = leftIds[size_t(l)].f.empty() ? "" : leftIds[size_t(l)].f[0];
            all[size_t(lcOf[size_t(l)])] += leftCount[size_t(l)] + 1;
            if (p == "助詞" || p == "助動詞") fn[size_t(lcOf[size_t(l)])] += leftCount[size_t(l)] + 1;
        }
        for (int c = 0; c < kCodes; ++c)
            functionLc[size_t(c)] = all[size_t(c)] > 0 && fn[size_t(c)] * 2 > all[size_t(c)];
    }
    std::vector<std::string> ict = {"# 一文字形態素連接コスト表", "# x (lc) のサイズ y (rc) のサイズ",
                                    "65 65"};
    int ones = 0;
    for (int y = 0; y < kCodes; ++y) {
        std::string row;
        for (int x = 0; x < kCodes; ++x) {
            const int v = functionLc[size_t(x)] ? 1 : 0;
            ones += v;
            row += (x ? " " : "") + std::to_string(v);
        }
        ict.push_back(row);
    }
    std::vector<std::string> ics = {"# 一文字形態素連接コスト表修正情報: lc rc コスト"};

    text << "// Generated by qvmorphdic from the IPADIC sources; do not edit. Texts are Shift-JIS.\n"
            "namespace glyphread::morph {\n\n";
    array("bi_pos", pos);
    array("bi_ctb", ctb);
    array("bi_sct", sct);
    array("bi_cct", cct);
    array("bi_ict", ict);
    array("bi_ics", ics);
    text << "} // namespace glyphread::morph\n";
    const fs::path tmp = tablesOut.string() + ".part";
    fs::create_directories(tablesOut.parent_path(), ec);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text.str();
        if (!out) {
            std::fprintf(stderr, "qvmorphdic: %s: the tables cannot be written\n", tmp.c_str());
            return 1;
        }
    }
    // An unchanged source keeps its time, so the engine is not compiled again for nothing.
    {
        std::ifstream old(tablesOut, std::ios::binary);
        std::stringstream o;
        o << old.rdbuf();
        if (old && o.str() == text.str()) {
            fs::remove(tmp, ec);
        } else {
            fs::rename(tmp, tablesOut, ec);
            if (ec) {
                std::fprintf(stderr, "qvmorphdic: %s: %s\n", tablesOut.c_str(), ec.message().c_str());
                return 1;
            }
        }
    }

    std::printf("qvmorphdic: %zu IPADIC entries, %ld kept as whole words, %ld split into stem and ending, "
                "%ld left out as rare forms, %ld skipped (no Shift-JIS form)\n",
                words.size(), whole, split, rare, skipped);
    std::printf("qvmorphdic: %zu dictionary records under %zu keys in %s\n", unique.size(),
                size_t(std::unique(records.begin(), records.end(),
                                   [](const Record& a, const Record& b) { return a.key == b.key; }) -
                       records.begin()),
                dic.c_str());
    std::printf("qvmorphdic: connection classes: %d left and %d right codes over %d and %d context ids, %d "
                "connectable pairs, %d one-character function pairs\n",
                kCodes, kCodes, nl, nr, connectablePairs, ones);
    std::printf("qvmorphdic: categories (IPADIC part of speech -> key, records):\n");
    for (const auto& [key, n] : keyCount)
        std::printf("  %-10s %ld\n", key.c_str(), n);
    return 0;
}
