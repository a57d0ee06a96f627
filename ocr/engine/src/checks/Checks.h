// Corrections of a character's first candidate where its shape alone cannot tell two characters
// apart (comma and apostrophe, long-vowel mark, hyphen and 一, small kana, full stops, O and 0,
// c and C): decided from the character's size and place against its reference box, the black runs
// of its bitmap, the previous character of the line and the rival candidates; then the width
// conversion its cell calls for, the allowed categories and the corrected code put first.
#pragma once

#include "lineexe/LineRecords.h"
#include "match/Candidates.h"

#include <cstdint>

struct GlobalData;

extern "C" {

// Shape rules of horizontal lines (ending with mae_shape_char), of vertical lines, and the rules
// that depend on the previous character; each returns the new code.
uint16_t shape_char(uint16_t code, const GlobalData* work, float rh, float rw, float dy, float ws);
uint16_t tate_shape_char(uint16_t code, const GlobalData* work, float rh, float rw, float dy, float dx,
                         float hs);
uint16_t mae_shape_char(uint16_t code, const GlobalData* work);

// Whether the character has more than threshold black runs per pixel column on average. The
// bitmap is one bit a pixel, black set, rows of (width + 7) / 8 bytes; the box is clipped to it.
int32_t is_ring(const int16_t* box, const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapHeight,
                double threshold);
int32_t is_ring2(const RECT_NODE* rect, const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapHeight,
                 double threshold);

// The corrected code of the first candidate of a character given by its box (x1, y1, x2, y2) and
// its reference box; 0xFFFF when the width conversion rejects it. The list is not changed.
uint16_t check_char(const int16_t* box, const int16_t* reference, const CharCandidate* cands,
                    int32_t direction, int32_t count, int32_t size, const uint8_t* bitmap,
                    int32_t bitmapWidth, int32_t bitmapHeight, GlobalData* work);
// Runs check_char, records the result as the previous character, puts it first in the list of
// count entries and converts the list to the requested widths.
void change_char(const int16_t* box, const int16_t* reference, CharCandidate* cands, int32_t direction,
                 int32_t count, int32_t size, const uint8_t* bitmap, int32_t bitmapWidth,
                 int32_t bitmapHeight, GlobalData* work);
// The same for a block character, which carries its reference box, with a ten-entry list; the
// following character's list lies ten entries further on when the rectangle has a next link.
uint16_t check_char2(const RECT_NODE* rect, const CharCandidate* cands, int32_t direction, int32_t count,
                     int32_t size, const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapHeight,
                     GlobalData* work);
void change_char2(const RECT_NODE* rect, CharCandidate* cands, int32_t direction, int32_t count, int32_t size,
                  const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapHeight, GlobalData* work);
// The language path's form: no previous distance is kept, a corrected code takes the distance of
// the candidate it displaces (0 when alone), and the conversion stops at the first empty entry.
void change_char2_forEval(const RECT_NODE* rect, CharCandidate* cands, int32_t direction, int32_t count,
                          int32_t size, const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapHeight,
                          GlobalData* work);
}

namespace glyphread::checks {
// Runs the checks over a recognised block of lineCount lines in reading order: the letter fit and
// its reference rows for letters, digits and symbols, the kana fit and its rows for the other
// codes, the code checks of every character, then the case and small-kana decisions; a block of
// columns has no fits and no decisions, its characters keep their segments' reference boxes. 0, or the
// error of a step (1 when memory runs out); the lines keep what was done before it.
int32_t checkBlock(TEXT_LINE* first, int32_t lineCount, int32_t imageHeight, const uint8_t* bitmap,
                   int32_t bitmapWidth, GlobalData* work);
} // namespace glyphread::checks

extern "C" {
// The GBK forms; the Shift-JIS entries hand over to them while the engine's code page is GBK. A
// code that the conversion pass rejects stays in the list as 0xFFFF.
uint16_t shape_char_gbk(uint16_t code, const GlobalData* work, float rh, float rw, float dy, float ws);
uint16_t tate_shape_char_gbk(uint16_t code, const GlobalData* work, float rh, float rw, float dx);
uint16_t check_char_gbk(const int16_t* box, const int16_t* reference, const CharCandidate* cands,
                        int32_t direction, int32_t count, int32_t size, const uint8_t* bitmap,
                        int32_t bitmapWidth, int32_t bitmapHeight, GlobalData* work);
// The list given must hold min(3 x count, 70) entries.
void change_char_gbk(const int16_t* box, const int16_t* reference, CharCandidate* cands, int32_t direction,
                     int32_t count, int32_t size, const uint8_t* bitmap, int32_t bitmapWidth,
                     int32_t bitmapHeight, GlobalData* work);
uint16_t check_char2_gbk(const RECT_NODE* rect, const CharCandidate* cands, int32_t direction, int32_t count,
                         int32_t size, const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapHeight,
                         GlobalData* work);
void change_char2_gbk(const RECT_NODE* rect, CharCandidate* cands, int32_t direction, int32_t count,
                      int32_t size, const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapHeight,
                      GlobalData* work);
}
