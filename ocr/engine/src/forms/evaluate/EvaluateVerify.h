// Verification of item and data occurrences against the text image: re-reading, realignment and
// the rewriting of occurrences, the widened keyword area, and the removal of unconfirmed items.
#pragma once

#include <stdint.h>

#include "forms/extractword/ExtRecords.h"
#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/VumoOcr.h"

#ifdef __cplusplus
extern "C" {
#endif

// Removes the occurrences whose flag is 1 or more (their arrays released, the characters left to
// the result); the others close up in order. 0.
GR_API int32_t ewe_DeleteItemExtractInfoFlag(EXT_ITEM_DEF* item, const int32_t* flags);
// Rewrites the occurrence from the first answer of the P x K matrix: rectangle and keyword area
// (divided by factor), slots with owned copies of the characters (rectangles divided by factor)
// and their candidate indices, keyword-position and character status, rates. Unchanged when the
// answer's area is the occurrence's own. 0 or 0x10001.
GR_API int32_t ewe_SetExtractInfo(tagCharColor* const* chars, uint16_t* const* codes, const uint32_t* counts,
                                  int32_t p, int32_t* const* answers, int32_t answerCount, int32_t factor,
                                  EXT_EXTRACT_INFO* occurrence);
// The keyword area of an occurrence whose first keyword character was not found, widened at the
// expected pitch over the farthest character of its reading cell and rows at either end. 0.
GR_API int32_t ewe_SetKeyWordAreaExtend(const VUMOOCR_LAYOUT_STRUCTURE* result, const int32_t* cells,
                                        EXT_EXTRACT_INFO* occurrence);
// Reads again the horizontal, single-line occurrences flagged 1 or more against the keyword and
// rewrites each from the best alignment that meets the answer ratio, clearing its flag. 0 or the
// first error word (the loop stops there).
GR_API int32_t ewe_VerifyItemAreaFlag(const VUMOOCR_RECOGNIZE_PARAM* param, VUMOOCR_LAYOUT_STRUCTURE* result,
                                      tagCharColor* const* textChars, int32_t textCount,
                                      const VUMOOCR_AREA* exclusions, int32_t exclusionCount,
                                      EXT_ITEM_DEF* item, int32_t* flags, int32_t restricted,
                                      const int32_t* cells);
// Reads again every horizontal single-line occurrence of the item, unrestricted, without answer
// ratio or keyword-area extension. 0 or the first error word (the others are then skipped).
GR_API int32_t ewe_VerifyItemArea(const VUMOOCR_RECOGNIZE_PARAM* param, VUMOOCR_LAYOUT_STRUCTURE* result,
                                  tagCharColor* const* textChars, int32_t textCount,
                                  const VUMOOCR_AREA* exclusions, int32_t exclusionCount, EXT_ITEM_DEF* item);
// Reads again every occurrence of a data definition that holds only its own characters against
// the value pattern, within bound. 0 without occurrences, else the last occurrence's word; a
// failing category list is returned at once.
GR_API int32_t ewe_VerifyDataArea(const VUMOOCR_RECOGNIZE_PARAM* param, VUMOOCR_LAYOUT_STRUCTURE* result,
                                  tagCharColor* const* textChars, int32_t textCount, VUMOOCR_AREA bound,
                                  const VUMOOCR_AREA* exclusions, int32_t exclusionCount, EXT_DATA_DEF* data);

#ifdef __cplusplus
}
#endif
