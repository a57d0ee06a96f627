// Unihan's readings as the name-card generators use them: the compressed source read whole, and the
// tone marks of pinyin folded away.
#pragma once

#include <bzlib.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace unihan {

// Data runs from readBz2, which delivers the decompressed text, to readingsOf, which sorts its
// tab-separated lines into one Readings per character. The readings keep their tone marks and
// their order in the source, since callers tell the first kMandarin value from the second.
// toneless is applied by the callers afterwards, to the readings they need in plain form.
struct Readings {
    std::vector<std::string> mandarin;
    std::string hanyu;
    std::vector<std::string> all; // every kMandarin and kHanyuPinyin reading
};

// Appends to out without clearing it, so the caller passes an empty string; the result is false
// when out is still empty at the end.
inline bool readBz2(const std::string& path, std::string& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    int error = BZ_OK;
    BZFILE* bz = BZ2_bzReadOpen(&error, f, 0, 0, nullptr, 0);
    char buffer[1 << 16];
    while (error == BZ_OK) {
        const int n = BZ2_bzRead(&error, bz, buffer, sizeof(buffer));
        // The last bytes arrive together with BZ_STREAM_END, so they are appended before the loop
        // looks at error again.
        if (n > 0) out.append(buffer, n);
    }
    BZ2_bzReadClose(&error, bz);
    std::fclose(f);
    return !out.empty();
}

// Tone-marked vowels (UTF-8) and their plain forms.
const std::pair<const char*, const char*> kTones[] = {
    {"ā", "a"}, {"á", "a"}, {"ǎ", "a"}, {"à", "a"}, {"ē", "e"}, {"é", "e"}, {"ě", "e"},
    {"è", "e"}, {"ī", "i"}, {"í", "i"}, {"ǐ", "i"}, {"ì", "i"}, {"ō", "o"}, {"ó", "o"},
    {"ǒ", "o"}, {"ò", "o"}, {"ū", "u"}, {"ú", "u"}, {"ǔ", "u"}, {"ù", "u"}, {"ǖ", "ü"},
    {"ǘ", "ü"}, {"ǚ", "ü"}, {"ǜ", "ü"}, {"ń", "n"}, {"ň", "n"}, {"ǹ", "n"}, {"ḿ", "m"},
    {"m̀", "m"}, {"ê̄", "ê"}, {"ế", "ê"}, {"ê̌", "ê"}, {"ề", "ê"},
};

// Replaces each marked form until none is left, which ends because no plain form contains a marked
// one. The table lists lower-case forms only, so a capital such as Ō has to be lowered first.
inline std::string toneless(std::string text) {
    for (const auto& [marked, plain] : kTones)
        for (size_t at; (at = text.find(marked)) != std::string::npos;)
            text.replace(at, std::string(marked).size(), plain);
    return text;
}

// The kMandarin values, the first kHanyuPinyin reading and every reading (with kXHC1983's) of the ideographs
// U+4E00 to U+9FA5.
inline std::map<unsigned long, Readings> readingsOf(const std::string& text) {
    std::map<unsigned long, Readings> readings;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("U+", 0) != 0) continue;
        const size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        // Without a first tab, tab1 + 1 wraps round to 0 and the second search starts at the
        // beginning, hence the test of both.
        if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
        const unsigned long code = std::strtoul(line.c_str() + 2, nullptr, 16);
        if (code < 0x4E00 || code > 0x9FA5) continue;
        const std::string field = line.substr(tab1 + 1, tab2 - tab1 - 1), value = line.substr(tab2 + 1);
        if (field == "kMandarin") {
            std::istringstream values(value);
            for (std::string v; values >> v;) {
                // operator[] creates the entry on first use, so a character with none of the three
                // fields is absent from the map and callers must look it up with find or count.
                readings[code].mandarin.push_back(v);
                readings[code].all.push_back(v);
            }
        } else if (field == "kXHC1983") {
            // The reading is what follows the colon; without one, npos + 1 is 0 and the whole
            // entry is taken.
            std::istringstream entries(value);
            for (std::string entry; entries >> entry;)
                readings[code].all.push_back(entry.substr(entry.find(':') + 1));
        } else if (field == "kHanyuPinyin") {
            std::istringstream entries(value);
            for (std::string entry; entries >> entry;) {
                std::istringstream list(entry.substr(entry.find(':') + 1));
                for (std::string r; std::getline(list, r, ',');)
                    readings[code].all.push_back(r);
            }
            // "10028.100:zhōng,zhòng 10029.010:...": the first reading of the first entry.
            const size_t colon = value.find(':');
            // In the example the colon is at byte 9 and the comma at 16, so 6 bytes are taken,
            // "zhōng" with its two-byte ō. With neither comma nor space after the colon the count
            // is huge and substr stops at the end.
            if (colon != std::string::npos)
                readings[code].hanyu = value.substr(colon + 1, value.find_first_of(", ", colon) - colon - 1);
        }
    }
    return readings;
}

} // namespace unihan
