// Reading rendered lines with the full generated dictionary set: the engine on the set (one per test
// program) or on the GBK set, the characters counted as one when lines are compared with their
// truth, and the edit distance that gives the character error rate.
#pragma once

#include "glyphread/VumoOcr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace linestest {

inline const char* fullSet() {
    const char* dir = std::getenv("GLYPHREAD_FULL_DIC");
    struct stat st {};
    if (!dir || stat((std::string(dir) + "/basic.dic").c_str(), &st) != 0) return nullptr;
    return dir;
}

// The eight files of the generated set in dir (paths keeps their names), without language paths.
inline VUMOOCR_DICINFO dictionaryPaths(const char* dir, std::string (&paths)[8]) {
    static const char* names[8] = {"evec.bin",  "dist.bin",    "basic.dic", "basic.kanri",
                                   "user1.dic", "user1.kanri", "user2.dic", "user2.kanri"};
    for (int i = 0; i < 8; ++i)
        paths[i] = std::string(dir) + "/" + names[i];
    return VUMOOCR_DICINFO{paths[0].c_str(), paths[1].c_str(), paths[2].c_str(), paths[3].c_str(),
                           paths[4].c_str(), paths[5].c_str(), paths[6].c_str(), paths[7].c_str(),
                           nullptr,          nullptr};
}

// The engine on the full set with its MQDF eigenspace.
class FullSet : public ::testing::Environment {
public:
    void SetUp() override {
        const char* dir = fullSet();
        if (!dir) return;
        const VUMOOCR_DICINFO d = dictionaryPaths(dir, paths_);
        ready = vumo_ocr_init(0, d) == 0 && vumo_ocr_init_mqdf((std::string(dir) + "/mqdf.bin").c_str()) == 0;
    }
    void TearDown() override {
        if (ready) vumo_ocr_end();
    }
    static inline bool ready = false;

private:
    std::string paths_[8];
};

// The generated GBK set (GLYPHREAD_GBK_DIC), or null.
inline const char* gbkSet() {
    const char* dir = std::getenv("GLYPHREAD_GBK_DIC");
    struct stat st {};
    if (!dir || stat((std::string(dir) + "/basic.dic").c_str(), &st) != 0) return nullptr;
    return dir;
}

// The engine on the GBK set (GLYPHREAD_GBK_DIC), without MQDF and language module as the code page
// has them.
class GbkSet : public ::testing::Environment {
public:
    void SetUp() override {
        const char* dir = gbkSet();
        if (!dir) return;
        const VUMOOCR_DICINFO d = dictionaryPaths(dir, paths_);
        ready = vumo_ocr_init_globalization("GBK", nullptr, d) == 0;
    }
    void TearDown() override {
        if (ready) vumo_ocr_end();
    }
    static inline bool ready = false;

private:
    std::string paths_[8];
};

// Characters counted as one: small kana and their full-size forms, the long vowel mark, the
// ideograph one, the hyphen and the full-width minus; full-width ASCII forms and their ASCII, and
// the Latin letters whose small form is their capital made smaller (c o s v w x z).
inline char32_t fold(char32_t u) {
    static const std::map<char32_t, char32_t> kSmall = {
        {U'ぁ', U'あ'}, {U'ぃ', U'い'}, {U'ぅ', U'う'}, {U'ぇ', U'え'}, {U'ぉ', U'お'}, {U'っ', U'つ'},
        {U'ゃ', U'や'}, {U'ゅ', U'ゆ'}, {U'ょ', U'よ'}, {U'ゎ', U'わ'}, {U'ァ', U'ア'}, {U'ィ', U'イ'},
        {U'ゥ', U'ウ'}, {U'ェ', U'エ'}, {U'ォ', U'オ'}, {U'ッ', U'ツ'}, {U'ャ', U'ヤ'}, {U'ュ', U'ユ'},
        {U'ョ', U'ヨ'}, {U'ヮ', U'ワ'}, {U'ヵ', U'カ'}, {U'ヶ', U'ケ'}};
    if (auto it = kSmall.find(u); it != kSmall.end()) return it->second;
    if (u == U'ー' || u == U'一' || u == U'‐' || u == U'－' || u == U'-') return U'ー';
    if (u >= 0xFF01 && u <= 0xFF5E) u = u - 0xFF01 + 0x21;
    if (std::u32string_view(U"COSVWXZ").find(u) != std::u32string_view::npos) return u - U'A' + U'a';
    return u;
}

inline std::u32string folded(const std::u32string& s) {
    std::u32string out;
    for (char32_t u : s)
        out.push_back(fold(u));
    return out;
}

inline size_t editDistance(const std::u32string& a, const std::u32string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// Errors against the truth over a set of lines.
struct Tally {
    int lines = 0;
    size_t errors = 0, chars = 0;
    void add(const std::u32string& truth, const std::u32string& read) {
        ++lines;
        errors += editDistance(folded(truth), folded(read));
        chars += truth.size();
    }
    double cer() const { return chars ? 100.0 * double(errors) / double(chars) : 0; }
};

// UTF-8 of a text of the Basic Multilingual Plane, for messages.
inline std::string utf8(const std::u32string& s) {
    std::string out;
    for (char32_t u : s) {
        if (u < 0x80) {
            out.push_back(char(u));
        } else if (u < 0x800) {
            out.push_back(char(0xC0 | (u >> 6)));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (u >> 12)));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(char(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

} // namespace linestest
