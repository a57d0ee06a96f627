// The reading direction of a page from a handful of its text lines: each line image cleaned, set
// upright where it leans, read by the older engine in its four turns, the two readings of each half turn
// compared character by character, and the lines' verdicts voted over.
#pragma once

#include "Identify.h" // TEXT_IMAGE
#include "M7Wrapper.h"
#include "TextLine.h" // TEXTLINE

#include <cstdint>
#include <cstdio>

namespace tryzarn {

inline constexpr int32_t kReadNoMemory = 0xFFFF;
inline constexpr int32_t kReadNoLine = 0xFFFB; // no line could be scored
inline constexpr float kNoReading = 10000.0f;
inline constexpr int32_t kMostLinesRead = 5;
inline constexpr uint32_t kReadOption = 0x201FFFF;
inline constexpr int32_t kMostCharacters = 999;

// Characters that look alike share a representative; 1 when the representative is the character's
// twin under a half turn.
int32_t code_convert(uint16_t code, uint16_t* out);
int32_t code_convert_numeral(uint16_t code, uint16_t* out);
int32_t code_convert_letter(uint16_t code, uint16_t* out);
bool is_kanji(uint16_t code);
bool is_letter(uint16_t code);
bool is_numeral(uint16_t code);
bool is_korean(uint16_t code);
bool is_numeral_symbol(uint16_t code);
// Whether `a` read one way up and `b` read the other way up can be the same glyph.
bool is_same_shape_code(uint16_t a, uint16_t b);
bool is_same_shape_alphabet_code(uint16_t a, uint16_t b);

// (second lowest - lowest) / lowest of four scores, with the indices of the two lowest (equal scores
// keep the lower index first); 0 with the indices untouched when the lowest is 0.
float diff_rate4_min(const float scores[4], int32_t* best, int32_t* second);

// Sets a leaning binary line image (0 ink, `direction` 0 rows, 1 columns) upright in place: 1 when it
// was sheared, 0 when its lean is too small, -1 when memory ran out (image unchanged).
int32_t ImageDeSlant_v2(uint8_t* image, int32_t w, int32_t h, int32_t direction);

// The two scores of a pair of readings half a turn apart (`a` of the image at index `pair`, `b` of it
// turned a further half turn; both `width` x `height`, `length` pixels along the reading axis) into
// scores[pair] and scores[pair + 2], and its flags (0 plain, 1 rescored on Latin candidates, 2 on Hangul
// ones; `language` 2 and 1 allow them). 1 when the sums and the character wins disagree.
int32_t avg_conf_combine_DP_v2(const VUMOOCR_RESULT& a, const VUMOOCR_RESULT& b, int32_t width,
                               int32_t height, int32_t language, int32_t length, int32_t pair,
                               float scores[4], int32_t flags[4]);

// The reading of a page's lines (`lines` in reduced coordinates, `scale` page pixels a unit, with their
// images) on the grey page (rows `rowBytes` apart). `usable` is lowered for each line that cannot be
// read. On success the direction (0 to 3), best score, best margin and `lineCount` are written: 0;
// kReadNoLine when no line was scored, kReadNoMemory when memory ran out (direction -1).
int32_t textline_direction_OCR_v3(const uint8_t* page, int32_t rowBytes, int32_t pageHeight,
                                  zarn::TEXTLINE* lines, int32_t scale, zarn::TEXT_IMAGE* const* images,
                                  int32_t count, int32_t* usable, int32_t language, ENGINEOBJ* cross,
                                  ENGINEOBJ* first, int32_t* direction, int32_t* bestScore, float* bestMargin,
                                  int32_t* accepted, int32_t* lineCount, FILE* log);

} // namespace tryzarn
