/*
 * Chooses between the two forms of a kana or letter by finding its row in a table and comparing
 * one ratio with that row's threshold. The kana tables differ for rows (direction 1) and columns,
 * and a lookup accepts either form, so a wrong reading can be corrected both ways. Nothing is
 * stored between calls; letter case alone also depends on the shared category mask.
 */
#include "checks/SmallKana.h"

#include "api/ThreadData.h"
#include "checks/ShapeTables.h"

namespace {

// Returns the first row that has the code in either column, or null when there is none.
const SmallKanaRow* findRow(const SmallKanaRow* table, int rows, uint16_t code) {
    for (int i = 0; i < rows; ++i)
        if (table[i].small == code || table[i].large == code) return table + i;
    return nullptr;
}

} // namespace

namespace glyphread::checks {

uint16_t halfWidthSmallKana(uint16_t code, float rh) {
    const SmallKanaRow* row = findRow(HSLTb, kHalfSmallKanaRows, code);
    if (!row) return 0;
    return static_cast<double>(rh) >= thousandths(row->size) ? row->large : row->small;
}

uint16_t smallKanaByPosition(uint16_t code, int32_t direction, float ratio, float extent) {
    const SmallKanaRow* row = findRow(direction == 1 ? ZSLTb : ZSLTb2, kSmallKanaRows, code);
    if (!row) return code;
    // With an extent of 20 half a pixel is 0.025, so a threshold of 0.2 becomes 0.225: an offset
    // of 4 pixels (0.2) stays large and one of 5 (0.25) is small.
    const double halfPixel = extent > 0.0f ? 0.5 / static_cast<double>(extent) : 0.0;
    return static_cast<double>(ratio) > thousandths(row->position) + halfPixel ? row->small : row->large;
}

} // namespace glyphread::checks

extern "C" {

uint16_t zslchange(uint16_t code, int32_t direction, float ratio) {
    const SmallKanaRow* row = findRow(direction == 1 ? ZSLTb : ZSLTb2, kSmallKanaRows, code);
    if (!row) return code;
    // A size threshold of 0 marks a row that size cannot decide; the large form is returned.
    if (row->size == 0) return row->large;
    return static_cast<double>(ratio) < glyphread::checks::thousandths(row->size) ? row->small : row->large;
}

uint16_t zslchange_upspace(uint16_t code, int32_t direction, float ratio) {
    return glyphread::checks::smallKanaByPosition(code, direction, ratio, 0.0f);
}

uint16_t zslchange_dash(uint16_t code, int32_t direction, float rh) {
    const SmallKanaRow* table = direction == 1 ? ZSLTb_dash_yoko : ZSLTb_dash_tate;
    // The all-zero last row ends the search, so code 0 finds no match there. Only the voiced
    // column is compared, which makes this change one-way.
    for (int i = 0; i < kVoicedSmallKanaRows && table[i].large; ++i)
        if (table[i].large == code)
            return static_cast<double>(rh) < glyphread::checks::thousandths(table[i].size) ? table[i].small
                                                                                           : code;
    return code;
}

uint16_t alphchange(uint16_t code, const GlobalData* work, float rh) {
    const bool half = code >= 0x41 && code <= 0x7A;
    const LetterCaseRow* table = half ? alph_table_han : alph_table_zen;
    const uint32_t upperBit = half ? 0x100 : 0x04;
    const uint32_t lowerBit = half ? 0x200 : 0x08;
    const uint32_t allowed = work && work->thread ? work->thread->categoryMask : 0;
    // Stops at kLetterRatioRows, leaving out the last rows, whose letters are not decided by
    // height here. A form whose category bit is missing is not replaced by its twin; the code is
    // returned as it came.
    for (int i = 0; i < kLetterRatioRows; ++i) {
        if (table[i].lower != code && table[i].upper != code) continue;
        const bool tall = static_cast<double>(rh) >= glyphread::checks::thousandths(table[i].threshold);
        if (tall && (allowed & upperBit)) return table[i].upper;
        if (!tall && (allowed & lowerBit)) return table[i].lower;
        return code;
    }
    return code;
}
}
