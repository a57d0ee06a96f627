// Word extraction driven by the keyword definition file (tokutei_keyword.txt, looked up in
// GLYPHREAD_FORM_DATA_DIR when set): its groups searched on a page's characters and the findings
// handed back as lines of the result's current domain, per group its item lines then its value
// lines.
#pragma once

#include <stdint.h>

#include "forms/extractword/ExtRecords.h"
#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/VumoOcr.h"

#define EXT_KEYWORD_FILE "tokutei_keyword.txt"
#define EXT_KEYWORD_SCREEN_FILE "tokutei_keyword_screen.txt"

#ifdef __cplusplus
extern "C" {
#endif

// The page's layout structure recognised (its characters kept in *result, made when null), the
// result completed by ext_MakeResult, the file's groups searched and the findings handed back: per
// group and item-value pair an item line (kind 8) and a value line (kind 9), then one line (kind -10)
// per character. Without a readable file nothing is recognised, *result is made with one domain and
// 0x10000 returned. 0, 0x10001, or the first failing step's word.
GR_API int32_t ext_ocr_extract_keyword(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                       VUMOOCR_LAYOUT_STRUCTURE** result);
GR_API int32_t vumo_ext_ocr_extract_keyword(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                            VUMOOCR_LAYOUT_STRUCTURE** result);
// The same with extract_word_candidate after the layout recognition (the characters from the count
// before ext_MakeResult on count as added, also when there are none).
GR_API int32_t extract_word_candidate_main(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                           VUMOOCR_LAYOUT_STRUCTURE** result);
// Light extraction with the groups of tokutei_keyword_screen.txt: the page read by text blocks in a
// working result of its own; *result (made when null, with at least one line) receives only the
// lines. 0x10000 without the file.
GR_API int32_t extract_word_light_main(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                       VUMOOCR_LAYOUT_STRUCTURE** result);
// On the caller's result (made usable when null) with the page record's resolution, area and
// exclusions; the characters from the result's count on count as added. 0, 0x10000 without a
// readable definition file, 0x10001, or the extraction's word.
GR_API int32_t ext_extract_keyword(VUMOOCR_BITMAP** page, void* unused, VUMOOCR_LAYOUT_STRUCTURE** result);
// The page recognised into *result (ext_MakeResult, character mode), then the groups searched
// with the page's values; characters from the count before recognition on count as added.
GR_API int32_t extract_word_candidate(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                      VUMOOCR_LAYOUT_STRUCTURE** result, EXT_KEYWORD* groups, int32_t count);
// The result's characters joined with those of *added (ext_AddOcrCharacter) for the search only:
// the result's own list and count are as on entry afterwards, also on failure.
GR_API int32_t ext_DrivenExtractTextblock(VUMOOCR_AREA area, const VUMOOCR_AREA* exclusions,
                                          int32_t exclusionCount, VUMOOCR_LAYOUT_STRUCTURE** result,
                                          VUMOOCR_LAYOUT_STRUCTURE** added, int32_t resolution);

#ifdef __cplusplus
}
#endif
