// The word-extraction driver: every item (field label) and data definition (value pattern) of a
// set of keyword groups searched among the characters of a page area, horizontally and, for
// items that ask for it, vertically; and the removal of re-recognised characters no item uses.
#pragma once

#include "forms/extractword/ExtData.h"

#ifdef __cplusplus
extern "C" {
#endif

// The area's characters in result order: inside the area, not blank, touching no exclusion
// rectangle (a shared edge counts as touching). The list is the caller's to release (GR_FREE);
// an empty result gives a null list with count 0. 0 or 0x10001.
GR_API int32_t ext_ExtractAreaCharacter(VUMOOCR_AREA area, const VUMOOCR_AREA* exclusions,
                                        int32_t exclusionCount, const VUMOOCR_LAYOUT_STRUCTURE* result,
                                        tagCharColor*** list, uint32_t* count);
// The keyword of an item as a match record: the first blank-delimited token's codes in full width
// and the label option. 0, or 0x10001 with the record left empty.
GR_API int32_t ext_SetKeyWord(const EXT_ITEM_DEF* item, KW_MATCH_INFO* match);
// Appends one occurrence per live answer of each match record to its item definition.
GR_API int32_t ext_SetItemExtractInfo(tagCharColor** chars, uint32_t count, const KW_MATCH_INFO* matches,
                                      int32_t matchCount, EXT_ITEM_DEF* items, uint32_t direction);
// Kind 0 for items whose keyword holds a Japanese character, 4 for the others (and empty ones).
GR_API int32_t ext_SetItemModeLanguage(EXT_ITEM_DEF* items, int32_t count);
// Occurrences of one item among the given characters, appended to its definition.
GR_API int32_t sub_extract_item(int32_t resolution, tagCharColor** chars, uint32_t count,
                                VUMOOCR_LAYOUT_STRUCTURE* result, EXT_ITEM_DEF* item, int32_t kind);
// As sub_extract_item, with the horizontal single-line occurrences that the layout checks dropped
// kept, read again against the keyword in the text image and removed when not confirmed; vertical
// occurrences are not verified.
GR_API int32_t sub_extract_verify_item(int32_t resolution, tagCharColor** chars, uint32_t count,
                                       VUMOOCR_LAYOUT_STRUCTURE* result, const VUMOOCR_RECOGNIZE_PARAM* param,
                                       const VUMOOCR_AREA* exclusions, int32_t exclusionCount,
                                       tagCharColor* const* textChars, int32_t textCount, EXT_ITEM_DEF* item,
                                       int32_t kind);
// Items on every area character, data on the first recognition's characters only (those with a
// line); characters from firstAdded on came from re-recognition. Stops at the first error.
GR_API int32_t extract_word(int32_t resolution, VUMOOCR_AREA area, const VUMOOCR_AREA* exclusions,
                            int32_t exclusionCount, VUMOOCR_LAYOUT_STRUCTURE* result, EXT_KEYWORD* groups,
                            int32_t groupCount, uint32_t firstAdded);
GR_API int32_t extract_item(int32_t resolution, VUMOOCR_AREA area, const VUMOOCR_AREA* exclusions,
                            int32_t exclusionCount, VUMOOCR_LAYOUT_STRUCTURE* result, EXT_ITEM_DEF* item);
GR_API int32_t extract_data(int32_t resolution, VUMOOCR_AREA area, const VUMOOCR_AREA* exclusions,
                            int32_t exclusionCount, VUMOOCR_LAYOUT_STRUCTURE* result, EXT_DATA_DEF* data);
GR_API int32_t vumo_ocr_extract_word(int32_t resolution, VUMOOCR_AREA area, const VUMOOCR_AREA* exclusions,
                                     int32_t exclusionCount, VUMOOCR_LAYOUT_STRUCTURE* result,
                                     EXT_KEYWORD* groups, int32_t groupCount, uint32_t firstAdded);
GR_API int32_t vumo_ocr_extract_item(int32_t resolution, VUMOOCR_AREA area, const VUMOOCR_AREA* exclusions,
                                     int32_t exclusionCount, VUMOOCR_LAYOUT_STRUCTURE* result,
                                     EXT_ITEM_DEF* item);
GR_API int32_t vumo_ocr_extract_data(int32_t resolution, VUMOOCR_AREA area, const VUMOOCR_AREA* exclusions,
                                     int32_t exclusionCount, VUMOOCR_LAYOUT_STRUCTURE* result,
                                     EXT_DATA_DEF* data);
GR_API int32_t vumo_ocr_set_extract_word_param(const char* name, const char* value);
// Frees the re-recognised characters (from firstAdded on) that no item occurrence of the groups
// uses and moves the others down, in order; returns the result.
GR_API VUMOOCR_LAYOUT_STRUCTURE* ext_cut_chars(VUMOOCR_LAYOUT_STRUCTURE* result, const EXT_KEYWORD* groups,
                                               int32_t groupCount, uint32_t firstAdded);

#ifdef __cplusplus
}
#endif
