// The page's script from its first text lines: each line cut out of the page, classed by the script
// model, and voted over; directional classes also give the direction they were read in.
#pragma once

#include "LangModel.h"
#include "TextLine.h" // TEXTLINE, tagRECT

#include <cstdint>

namespace tryzarn {

// The rectangle `in` with its two edges across the text (mode 0 top and bottom rows, mode 1 left and
// right columns) moved in to where the ink profile first exceeds its mean, within a third of the extent.
// 0, or -1 for another mode.
int32_t GetBaseLine(const uint8_t* image, int32_t rowBytes, const zarn::tagRECT& in, zarn::tagRECT* out,
                    int32_t mode);

// The class of one line (`scale` from line to page pixels), widened across the text by one line unit and
// cut out (columns turned to read along the rows). 0, or -1 when the cut fails.
int32_t BaselineScore(const LangModel* model, const uint8_t* page, int32_t width, int32_t height,
                      const zarn::TEXTLINE& line, int32_t scale, int32_t* language);

// The vote over the first ten lines of non-zero weight. `adjustment` is the number of directional
// classes at the end of the model's list. Always -1; `language` is written on every call (−1 without a
// vote), `hint` only for a directional language and `group` only when a line was examined.
// `languages` and `orientations` (one a line) receive each examined line's class and reading
// direction; a line not examined counts as unidentified in the group vote.
int32_t LanguageIdentification(const LangModel* model, const uint8_t* page, int32_t width, int32_t height,
                               const zarn::TEXTLINE* lines, const float* weights, int32_t count,
                               int32_t scale, int32_t adjustment, int32_t* language, int32_t* hint,
                               int32_t* group, int32_t* languages, int32_t* orientations);

} // namespace tryzarn
