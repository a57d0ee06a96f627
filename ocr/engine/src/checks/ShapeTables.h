// Tables of the small-kana and letter-case decisions: half-width and full-width small kana with
// their full-size forms and size or position thresholds, and the letters whose lower-case form
// is a scaled capital. Thresholds are in thousandths.
#pragma once

#include <cstdint>

struct SmallKanaRow {
    uint16_t small;
    uint16_t large;
    uint16_t size;     // threshold of the height (row) or width (column) ratio
    uint16_t position; // threshold of the position ratio
};

struct LetterCaseRow {
    uint16_t lower;
    uint16_t upper;
    uint16_t threshold; // of the height ratio
};

constexpr int kHalfSmallKanaRows = 12;
constexpr int kSmallKanaRows = 22;
constexpr int kLetterCaseRows = 9;
constexpr int kVoicedSmallKanaRows = 6; // the last row is all zero
// Rows of the letter tables that the height-ratio test reads (c o s v w x z); the last two rows
// (p, u) serve the per-line case decision only.
constexpr int kLetterRatioRows = 7;

extern "C" {
// Half-width small kana: small, large, threshold of rh (position unused).
extern const SmallKanaRow HSLTb[kHalfSmallKanaRows];
// Full-width small kana for rows (ZSLTb) and columns (ZSLTb2).
extern const SmallKanaRow ZSLTb[kSmallKanaRows];
extern const SmallKanaRow ZSLTb2[kSmallKanaRows];
// Small kana read as voiced kana: small, voiced, threshold of rh, the position column of the
// small-kana tables, for rows and columns.
extern const SmallKanaRow ZSLTb_dash_yoko[kVoicedSmallKanaRows];
extern const SmallKanaRow ZSLTb_dash_tate[kVoicedSmallKanaRows];
// Half-width and Shift-JIS full-width letters.
extern const LetterCaseRow alph_table_han[kLetterCaseRows];
extern const LetterCaseRow alph_table_zen[kLetterCaseRows];
// The same for GBK: half width as above, full width at 0xA3C1.. and 0xA3E1..
extern const LetterCaseRow alph_table_han_gbk[kLetterCaseRows];
extern const LetterCaseRow alph_table_zen_gbk[kLetterCaseRows];
}

namespace glyphread::checks {
// A threshold in thousandths against a single-precision ratio.
inline double thousandths(uint16_t t) {
    return static_cast<double>(t) / 1000.0;
}
} // namespace glyphread::checks
