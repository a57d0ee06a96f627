// Data areas of recognised logical trees read again: each data item's rectangle recognised under the
// characters its keyword definitions allow, its text, characters and line groups replaced.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/LogicalTree.h"
#include "glyphread/MetaLogical.h"
#include "glyphread/VumoOcr.h"

#include <stdint.h>

GR_BEGIN_C

// Logical characters of a Shift JIS byte string (a lead byte starts a two-byte character worth
// lead x 256 + trail); 0 for a null string; the character at an index beyond the end is 0.
GR_API int32_t getLogicalCharCount(const char* text);
GR_API uint32_t getLogicalCharAt(const char* text, int32_t index);

// The allowed characters of one data definition list: category codes (1 digits, 2 lower then upper
// case letters, 3 "." and ",", 4 "-", 5 hiragana, 6 katakana) in code order, then the literal
// strings' characters (never "*"), then the extra codes, each once. No category code, or a code 7 or 8
// anywhere: no limit (an empty list). *codes is released with GR_FREE.
GR_API int32_t dataAreaAllowedCharacters(const VUMOOCR_HIER_REGULAR_EXP* const* alternatives, int32_t count,
                                         uint16_t** codes, int32_t* codeCount);

// One data item's text, characters and line groups from a recognition result (chars, count): the
// text without line ends and rejects, a character record a result, a group after every line end (and
// one for characters after the last). 0 or 0x10001; the item is unchanged on failure.
GR_API int32_t dataAreaSetResult(VUMOOCR_LOGICAL_STRING* item, const VUMOOCR_CHAR* chars, int32_t count,
                                 int32_t dx, int32_t dy, int32_t factor);

// Version 1 and 2 of the data-area recognition. 0, or 1 when a new text cannot be copied.
GR_API int32_t vumo_ocr_recognize_data_area(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                                            VUMOOCR_LAYOUT_STRUCTURE* layout, VUMOOCR_LOGICAL_TREE** trees,
                                            int32_t count, VUMOOCR_KEYWORD* keywords);
GR_API int32_t vumo_ocr_recognize_data_area_ver2(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                                                 VUMOOCR_LAYOUT_STRUCTURE* layout,
                                                 VUMOOCR_LOGICAL_TREE** trees, int32_t count,
                                                 VUMOOCR_META_LOGICAL_STRUCTURE* keywords);

GR_END_C
