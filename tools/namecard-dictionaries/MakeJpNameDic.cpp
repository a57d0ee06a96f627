// Generator of the Japanese name library's dictionary M7BDIDCN.DIC from IPADIC's person names
// (mecab-ipadic's Noun.name.csv, EUC-JP): family names (姓) and given names (名) with their readings,
// keyed by the library's own HMK key code. Where IPADIC lists a name several times, the reading of its
// lowest cost wins. A name written with kanji that have IBM extension forms (高 and 髙, ...) is also
// listed in those forms, with its reading, unless IPADIC lists that form itself. The same source gives
// the same bytes.
//
//   qvjpnamedic <Noun.name.csv> <M7BDIDCN.DIC>
#include "JpNameDictionary.h"

#include <iconv.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string convert(const char* to, const char* from, const std::string& bytes) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string out(bytes.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* o = out.data();
    size_t outLeft = out.size();
    const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok) return {};
    out.resize(out.size() - outLeft);
    return out;
}

// Full-width katakana (UTF-32) as JIS X 0201 half-width bytes; empty when a character has no form.
std::string halfWidth(const std::u32string& reading) {
    static const char32_t kPlain[] = U"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテ"
                                     U"トナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン";
    std::string out;
    for (char32_t c : reading) {
        int mark = 0;
        char32_t base = c;
        if (c == U'ヴ') {
            base = U'ウ';
            mark = 1;
        } else if (c == U'ヵ' || c == U'ヶ' || c == U'ヮ') {
            base = c == U'ヵ' ? U'カ' : c == U'ヶ' ? U'ケ' : U'ワ';
        }
        int at = -1;
        for (int i = 0; kPlain[i] != 0; ++i)
            if (kPlain[i] == base) at = i;
        if (at < 0) {
            // A voiced or semi-voiced letter follows its plain letter by one or two.
            for (int i = 0; kPlain[i] != 0 && at < 0; ++i) {
                if (kPlain[i] + 1 == c)
                    at = i, mark = 1;
                else if (kPlain[i] + 2 == c && kPlain[i] >= U'ハ' && kPlain[i] <= U'ホ')
                    at = i, mark = 2;
            }
        }
        if (at < 0) return {};
        out.push_back(static_cast<char>(0xA1 + at));
        if (mark) out.push_back(static_cast<char>(mark == 1 ? 0xDE : 0xDF));
    }
    return out;
}

std::u32string utf32(const std::string& utf8) {
    const std::string bytes = convert("UTF-32LE", "UTF-8", utf8);
    std::u32string out;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        out.push_back(static_cast<char32_t>(static_cast<uint8_t>(bytes[i]) |
                                            static_cast<uint8_t>(bytes[i + 1]) << 8 |
                                            static_cast<uint8_t>(bytes[i + 2]) << 16));
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: qvjpnamedic <Noun.name.csv> <M7BDIDCN.DIC>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "qvjpnamedic: cannot read " << argv[1] << "\n";
        return 1;
    }
    struct Best {
        long cost;
        std::string reading;
    };
    std::map<std::pair<int, std::string>, Best> names;
    // Forms of a name with extension kanji (every combination over its first four such kanji).
    std::vector<std::pair<std::pair<int, std::u32string>, Best>> variants;
    auto addVariants = [&variants](int kind, const std::u32string& surface, const Best& best) {
        std::vector<std::pair<size_t, char32_t>> places;
        for (size_t i = 0; i < surface.size() && places.size() < 4; ++i)
            for (const auto& [variant, base] : jpname::kNameVariants)
                if (surface[i] == base) places.push_back({i, variant});
        for (unsigned mask = 1; mask < (1u << places.size()); ++mask) {
            std::u32string form = surface;
            for (size_t p = 0; p < places.size(); ++p)
                if (mask & (1u << p)) form[places[p].first] = places[p].second;
            variants.push_back({{kind, form}, best});
        }
    };
    for (std::string line; std::getline(in, line);) {
        const std::string text = convert("UTF-8", "EUC-JP", line);
        std::vector<std::string> f;
        std::string field;
        for (std::istringstream s(text); std::getline(s, field, ',');)
            f.push_back(field);
        if (f.size() < 12) continue;
        const int kind = f[7] == "姓" ? 0 : f[7] == "名" ? 1 : -1;
        if (kind < 0) continue;
        const std::string surface = convert("CP932", "UTF-8", f[0]);
        const std::string reading = halfWidth(utf32(f[11]));
        if (surface.empty() || reading.empty()) continue;
        const std::string key = jpname::keyOf(surface);
        const long cost = std::stol(f[3]);
        auto it = names.find({kind, key});
        if (it == names.end() || cost < it->second.cost) names[{kind, key}] = {cost, reading};
        addVariants(kind, utf32(f[0]), {cost, reading});
    }
    std::map<std::pair<int, std::string>, Best> forms;
    for (const auto& [place, best] : variants) {
        std::string utf8;
        for (char32_t c : place.second)
            utf8 += convert("UTF-8", "UTF-32LE",
                            std::string{static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                                        static_cast<char>((c >> 16) & 0xFF), 0});
        const std::string surface = convert("CP932", "UTF-8", utf8);
        if (surface.empty()) continue;
        const std::pair<int, std::string> key{place.first, jpname::keyOf(surface)};
        auto it = forms.find(key);
        if (it == forms.end() || best.cost < it->second.cost) forms[key] = best;
    }
    // IPADIC's own entries come first.
    for (const auto& [key, best] : forms)
        names.insert({key, best});
    std::vector<jpname::Entry> entries;
    for (const auto& [k, best] : names)
        entries.push_back({k.first, k.second, best.reading});
    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out.parent_path());
    const std::string temporary = out.string() + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << jpname::dictionaryBytes(entries);
        if (!file.flush()) return 1;
    }
    std::filesystem::rename(temporary, out);
    std::cout << "M7BDIDCN.DIC: " << entries.size() << " names\n";
    return 0;
}
