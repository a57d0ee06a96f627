// The sentence the generated set's tests read, and what counts as reading one of its characters right.
#pragma once

#include "CodePage.h"
#include "ReadingKey.h"

#include <cstdint>

namespace qv::recogdic::testing {

struct Char {
    char32_t unicode;
    uint16_t sjis;
};

// 日本語の文字認識テスト
inline constexpr Char kSentence[] = {{U'日', 0x93FA}, {U'本', 0x967B}, {U'語', 0x8CEA}, {U'の', 0x82CC},
                                     {U'文', 0x95B6}, {U'字', 0x8E9A}, {U'認', 0x9446}, {U'識', 0x8EAF},
                                     {U'テ', 0x8365}, {U'ス', 0x8358}, {U'ト', 0x8367}};

// Right when the first candidate is the character or one no shape tells it apart from (on the full
// code set the kanji 卜 and the katakana ト are one shape in some fonts; the engine's context check
// separates them).
inline bool readRight(uint16_t read, const Char& c) {
    if (read == c.sjis) return true;
    CodePage codes;
    const char32_t u = codes.unicodeOf(read);
    return u != 0 && readingKey(u) == readingKey(c.unicode);
}

} // namespace qv::recogdic::testing
