// The decisions of light word extraction: Latin text blocks, readings of the letter L, slant and
// security-mark suspicion of a line, and the corrected slant angle.
#pragma once

#include "forms/extractword/ExtRecords.h"
#include "glyphread/WinTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// 1 when more than 3 non-blank characters and more than 65 per cent of them are Latin letters.
GR_API int32_t decideAlphabets(const VUMOOCR_LAYOUT_STRUCTURE* result);
// When an item of the group holds "L": an underscore or dash read after a 1, I or l whose upper
// part stands above it gets "Ｌ" as second candidate, and an l or I without a letter as third
// candidate gets "L" there. The item count when nothing applies, else the line count.
GR_API int32_t extWordCheckChar(VUMOOCR_LAYOUT_STRUCTURE* result, const EXT_KEYWORD* group);
// Whether line j of the result looks slanted (its readings poor and the line wide), and the run of
// badly read characters that may be a security mark: its rectangle, the line's mean attribute and
// the mean distance of the run (of the line without one). Returns the slant flag.
GR_API int32_t decideMarkAndSlant(int32_t scale, int32_t line, const VUMOOCR_LAYOUT_STRUCTURE* result,
                                  int32_t h, int32_t w, VUMOOCR_AREA* mark, uint32_t* meanAttribute,
                                  uint32_t* meanDistance, int32_t* markFlag);
// The slant angle moved away from 0 before a slanted line is read again: below 5 degrees to 5,
// up to 17 by 5 more (at most 17), larger angles as they are; negative angles alike.
GR_API double ext_CorrectSlantDegree(double degree);
// Light extraction: the items' kinds set by language, the page of *handle read by text blocks
// (ext_Segment4Text, mode 0) into a working result, equivalent characters removed; with an image
// holder of the slant code and a slant mode of 0 or above, badly read lines examined for security
// marks (and, in mode 1, slant, read again upright) and the page searched for marks; the L readings
// repaired (mode 0 or above); below 1500 characters and without a mark the page recognised as well
// (ext_MakeResult, rows added, every item's label option set); the groups searched with the page
// values of *handle and the found characters copied into the occurrences (released with
// ext_free_char_info). The working result is released. 0 or the first failing step's word.
GR_API int32_t extract_word_light(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                  EXT_KEYWORD* groups, int32_t count, const VUMOOCR_BITMAP* holder,
                                  int32_t scale, HDC dc, HBITMAP bitmap, int32_t markValue, int32_t slantMode,
                                  int32_t segmentation);
// Without slant or mark treatment, segmentation value 10.
GR_API int32_t vumo_ocr_extract_word_light(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                           EXT_KEYWORD* groups, int32_t count);
// The same on characters the caller already has (not released): equivalent characters removed
// first, then the kinds; the slant correction of a slanted line runs in any mode of 0 or above.
// 3 for a null result.
GR_API int32_t extract_word_from_string(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                        VUMOOCR_LAYOUT_STRUCTURE* result, EXT_KEYWORD* groups, int32_t count,
                                        const VUMOOCR_BITMAP* holder, int32_t scale, HDC dc, HBITMAP bitmap,
                                        int32_t markValue, int32_t slantMode);
// A text block read as one region (ext_Segment4Text, mode 1); when it is Latin (decideAlphabets,
// *latin) it is read again with the parameters' mode word set to 0x1138C, which stays so. 0 or the
// segmentation's word (*result null then).
GR_API int32_t extract_character_string(VUMOOCR_BITMAP** handle, VUMOOCR_RECOGNIZE_PARAM* param,
                                        VUMOOCR_LAYOUT_STRUCTURE** result, uint32_t* charCount,
                                        int32_t* latin, int32_t segmentation);
GR_API int32_t compareDist(const void* a, const void* b);

#ifdef __cplusplus
}
#endif
