// Character codes of the language module. Compiled to Shift_JIS: the literals are the module's codes.
#include "m7alocrl/amnd/Codes.h"
#include "m7alocrl/amnd/Module.h"

#include <cstring>

namespace glyphread::amnd {

namespace {

// Translates character codes between mnemonics, half-width and full-width forms, sorts them into
// classes, and derives candidate limits and lattice costs. A two-byte code is a number with its
// first byte high, so the Shift_JIS literals serve as lookup tables that parallel the byte tables
// by index. The class ranges drive the type masks and the conversion back to half width. Candidate
// normalisation builds on the half-to-full conversion and reports where the code came from, which
// the conversion back can later take as its mode.
uint16_t codeAt(const char* s) {
    return uint16_t((uint8_t(s[0]) << 8) | uint8_t(s[1]));
}

// The full-width counterparts of the half-width codes, one two-byte character a row.
constexpr char kKatakana[] =
    "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ"
    "マミムメモヤユヨラリルレロワン゛゜"; // 0xA1..0xDF
constexpr char kSymbols[] = "！”＃＄％＆’（）＊＋，－．／：；＜＝＞？＠［￥］＾＿‘｛｜｝～。「」、・";
constexpr uint8_t kSymbolCodes[] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A,
                                    0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E,
                                    0x3F, 0x40, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x7B, 0x7C,
                                    0x7D, 0x7E, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
// Ties the table to its range: 0xA1 to 0xDF is 63 codes of two bytes each. A literal compiled in
// another encoding would have another size and break the indexing.
static_assert(sizeof kKatakana - 1 == 2 * 63);
static_assert(sizeof kSymbols - 1 == 2 * sizeof kSymbolCodes);

// Two-byte half-width voiced katakana and their full-width codes, searched in this order.
constexpr uint8_t kVoicedBase[] = {0xB3, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD,
                                   0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xCA, 0xCB,
                                   0xCC, 0xCD, 0xCE, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE};
constexpr char kVoicedFull[] = "ヴガギグゲゴザジズゼゾダヂヅデドパピプペポバビブベボ";
static_assert(sizeof kVoicedFull - 1 == 2 * sizeof kVoicedBase);

// Joins the base letter and its mark into one number. Rows 16 to 20 are the ones with mark 0xDF:
// row 16 gives 0xCADF for "パ", while row 21 has the same base and gives 0xCADE for "バ".
uint16_t voicedHalf(int i) {
    return uint16_t(kVoicedBase[i] << 8 | (i >= 16 && i < 21 ? 0xDF : 0xDE));
}

} // namespace

uint16_t change_code(const char* text) {
    const uint8_t b0 = uint8_t(text[0]);
    // A set high bit marks the first byte of a two-byte character, so it is tested before the
    // ASCII mnemonics.
    if (b0 & 0x80) return codeAt(text);
    switch (b0) {
    case 'E':
        return kLangEND;
    case 'c':
        if (text[1] == 'e') return kLangCe;
        if (text[1] == 'r') return kLangCr;
        return kLangError;
    case 'e':
        return text[1] == 'd' ? kLangEd : kLangError;
    case 'h':
        // The byte after "h" is the half-width code itself, returned as a value below 256.
        return uint8_t(text[1]);
    case 'r':
        return kLangReject;
    case 't':
        return kLangTe;
    default:
        return kLangError;
    }
}

void change_char_nl(uint16_t code, char* out) {
    const char* m = code == kLangCr       ? "cr"
                    : code == kLangCe     ? "ce"
                    : code == kLangTe     ? "te"
                    : code == kLangEND    ? "ED"
                    : code == kLangReject ? "rj"
                                          : nullptr;
    if (m) {
        std::memcpy(out, m, 3);
        return;
    }
    change_chars(code, out);
}

void change_chars(uint16_t code, char* out) {
    out[0] = char(code >> 8);
    out[1] = char(code & 0xFF);
    out[2] = 0;
}

uint16_t change_short(uint8_t a, uint8_t b) {
    return uint16_t(a * 256 + b);
}

uint16_t get_code(int i, const char* text) {
    // Tested before the clamp below, which would otherwise turn -1 into the first character. There
    // is no length check: i = 3 reads bytes 4 and 5, so the text must reach that far.
    if (i == -1) return kLangError;
    if (i <= 0) i = 1;
    return codeAt(text + 2 * (i - 1));
}

int ck_seq2(uint16_t code, const char* list) {
    for (int i = 0; list[2 * i] && list[2 * i + 1]; ++i) {
        const uint16_t c = codeAt(list + 2 * i);
        if (c == code) return i;
        // The list ascends, so a larger entry proves the code absent. An unsorted list would be
        // left too early.
        if (c > code) break;
    }
    return -1;
}

bool ck_seq(uint16_t code, const char* list) {
    return ck_seq2(code, list) >= 0;
}

int ck_code(uint16_t code) {
    // Must come before the symbol range, which contains 0x815B; the long vowel mark belongs with
    // the katakana it lengthens.
    if (code == 0x815B) return kClassKatakana; // "ー"
    if (code >= 0x8141 && code <= 0x81FC) return kClassSymbol;
    if (code >= 0x824F && code <= 0x8258) return kClassDigit;
    if (code >= 0x8260 && code <= 0x829A) return kClassLetter;
    if (code >= 0x829F && code <= 0x82F1) return kClassHiragana;
    if (code >= 0x8340 && code <= 0x8396) return kClassKatakana;
    if (code >= 0x839F && code <= 0x889E) return kClassSymbol;
    if (code >= 0x889F && code <= 0xEAA2) return kClassKanji;
    return kClassOther;
}

int check_ctype(uint16_t mask, uint16_t code) {
    if (mask == kTypeAll) return 1;
    switch (ck_code(code)) {
    case kClassSymbol:
        return (mask & kTypeSymbol) != 0;
    case kClassDigit:
        return (mask & kTypeDigit) != 0;
    case kClassLetter:
        // Full-width capitals end at 0x8279, so they need the kTypeUpper bit and letters above it
        // the kTypeLetter bit.
        return (mask & (code <= 0x8279 ? kTypeUpper : kTypeLetter)) != 0;
    case kClassHiragana:
        return (mask & kTypeHiragana) != 0;
    case kClassKatakana:
        return (mask & kTypeKatakana) != 0;
    case kClassKanji:
        return (mask & kTypeKanji) != 0;
    default:
        return 0;
    }
}

int check_ctype_half(uint16_t mask, uint16_t code) {
    if (mask == kTypeAll) return 1;
    switch (ck_code(code)) {
    case kClassSymbol:
        return (mask & kTypeHalfSymbol) != 0;
    case kClassDigit:
        return (mask & kTypeHalfDigit) != 0;
    case kClassLetter:
        return (mask & kTypeHalfLetter) != 0;
    case kClassHiragana:
        return (mask & kTypeHalfHiragana) != 0;
    case kClassKatakana:
        return (mask & kTypeHalfKatakana) != 0;
    // Kanji fall here too, since they have no half-width form; only kTypeAll lets them through.
    default:
        return 0;
    }
}

// Digits, letters and katakana are found by offset and the symbols by search. For example 0x43 "C"
// gives 0x8260 + 2 = 0x8262, and 0xB1 is row 16 of the katakana, "ア".
uint16_t han2zen(uint16_t code) {
    if (code >= '0' && code <= '9') return uint16_t(0x824F + (code - '0'));
    if (code >= 'A' && code <= 'Z') return uint16_t(0x8260 + (code - 'A'));
    if (code >= 'a' && code <= 'z') return uint16_t(0x8281 + (code - 'a'));
    if (code >= 0xA1 && code <= 0xDF) return codeAt(kKatakana + 2 * (code - 0xA1));
    for (size_t i = 0; i < sizeof kSymbolCodes; ++i)
        if (kSymbolCodes[i] == code) return codeAt(kSymbols + 2 * i);
    return kLangError;
}

uint16_t zen2han(uint16_t code, int mode) {
    if (mode == 0) return code;
    // Voiced katakana are tried before the classes, because the one-byte table has no row for
    // them. In mode 1 "ガ" therefore comes back unchanged.
    if (mode == 2)
        for (size_t i = 0; i < sizeof kVoicedBase; ++i)
            if (codeAt(kVoicedFull + 2 * i) == code) return voicedHalf(int(i));
    switch (ck_code(code)) {
    case kClassSymbol:
        for (size_t i = 0; i < sizeof kSymbolCodes; ++i)
            if (codeAt(kSymbols + 2 * i) == code) return kSymbolCodes[i];
        return code;
    case kClassDigit:
        return uint16_t('0' + (code - 0x824F));
    case kClassLetter:
        // Codes of the letter class that lie between or beyond the two alphabets, such as 0x827A,
        // have no half-width letter and are returned as they are.
        if (code < 0x8280) return code <= 0x8279 ? uint16_t('A' + (code - 0x8260)) : code;
        return code >= 0x8281 ? uint16_t('a' + (code - 0x8281)) : code;
    case kClassKatakana:
        for (int i = 0; i < 63; ++i)
            if (codeAt(kKatakana + 2 * i) == code) return uint16_t(0xA1 + i);
        return code;
    default:
        return code;
    }
}

uint8_t ck_size(uint16_t* code) {
    if (*code >= 256) {
        // Shift_JIS has no two-byte character with a lead byte from 0xB3 to 0xCE, so this range is
        // free for the joined voiced pairs and anything outside it is already full width.
        if (*code < 0xB3DE || *code > 0xCEDF) return kFromFull;
        for (size_t i = 0; i < sizeof kVoicedBase; ++i)
            if (voicedHalf(int(i)) == *code) {
                *code = codeAt(kVoicedFull + 2 * i);
                return kFromHalfVoiced;
            }
        *code = kLangError;
        return kUnconvertible;
    }
    // The half-width symbol table starts at 0x21, so the space is converted here before han2zen is
    // asked.
    if (*code == kLangHalfSpace) {
        *code = kLangFullSpace;
        return kFromHalf;
    }
    *code = han2zen(*code);
    return *code == kLangError ? kUnconvertible : kFromHalf;
}

int lim_cand(const LANG_ELEMENT* e) {
    const uint16_t first = e->cand[0].code;
    if (first == kLangFullSpace || first == kLangHalfSpace || e->certainty > 850) return 1;
    // Candidates count while they lie within 15 percent of the first. Distances 200, 220, 240 give
    // a threshold of 230 and a result of 2. At least two are returned here even when the second is
    // far off, so the reader must still stop at "ed".
    const double threshold = e->cand[0].distance * 1.15;
    int n = 1;
    while (n <= 8 && e->cand[n].distance <= threshold)
        ++n;
    return n < 2 ? 2 : n;
}

bool latinWordLetter(const CHAR_POS* positions, int n, int p) {
    auto letter = [&](int q) {
        return q >= 0 && q < n && ck_code(positions[q].slot[0].code) == kClassLetter;
    };
    // A single letter standing alone does not count: one neighbour must also have a letter as its
    // first candidate.
    return letter(p) && (letter(p - 1) || letter(p + 1));
}

int rec_cost(int n, int d, int d0) {
    // Integer division makes the cost rise in steps of 300. For n = 1, d = 700 costs 2 * 13 = 26
    // and d = 1200 costs 4 * 26 = 104. For n = 3, d = 600, d0 = 250 the steeper rule applies: 52 +
    // 81 - 26 = 107.
    const int steps = d / 300;
    if (n == 1) return steps * (d >= 1000 ? 26 : 13);
    if ((n > 2 && d >= 550 && d >= 2 * d0) || (d >= 1000 && d0 >= 1000)) return steps * 26 + 27 * n - 26;
    return steps * 13 + 14 * n - 13;
}

} // namespace glyphread::amnd
