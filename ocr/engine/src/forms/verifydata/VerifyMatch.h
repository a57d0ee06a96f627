// Area matching of data-area verification: a rectangle of the binary text image read again, the
// d1dc table of re-recognition, and the matchers that align a value pattern or an item text with
// the characters read, handing the best alignments back as correspondence tables.
#pragma once

#include <stdint.h>

#include "forms/verifydata/VerifyData.h"
#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/MetaLogical.h"
#include "glyphread/VumoOcr.h"

#ifdef __cplusplus
extern "C" {
#endif

// The text of one rectangle of the image (image coordinates) as fresh character records, those
// whose code is a character; the image's recognition rectangle is as on entry afterwards. A set
// (with length above 0) restricts the codes and clears the dictionary type's classes. A rectangle
// the recogniser cannot read gives no characters and 0. 0, 0x10001 or the word of the result fetch.
GR_API int32_t vda_ocr_text3(VUMOOCR_IMAGE* image, const VUMOOCR_AREA* rect,
                             const VUMOOCR_RECOGNIZE_PARAM* param, tagCharColor*** chars, int32_t* count,
                             const uint16_t* set, int32_t length);
// One character of a rectangle into *out (ten candidates, certainty, both rectangles); *out is
// unchanged on failure. 0 or the recogniser's word.
GR_API int32_t vda_ocr_char3(VUMOOCR_IMAGE* image, const VUMOOCR_AREA* rect,
                             const VUMOOCR_RECOGNIZE_PARAM* param, tagCharColor* out, const uint16_t* set,
                             int32_t length);
// d1dc: P rows of N similarities of each character (re-read inside rect, against its nearest
// reference when references are given) to each position's codes. 0, 0x10001 or the recogniser's
// word (0x20008: nothing readable, which callers treat as 0).
GR_API int32_t vda_make_d1dc(VUMOOCR_IMAGE* image, const VUMOOCR_RECOGNIZE_PARAM* param,
                             tagCharColor* const* chars, int32_t n, tagCharColor* const* refs,
                             int32_t refCount, uint16_t* const* codes, const uint32_t* counts, int32_t p,
                             VUMOOCR_AREA rect, double*** table);
// One table per answer (column of the P x K matrix): its area divided by divisor, copies of the
// N characters, the position codes (the only code, else 0x2A), both flag arrays, its column and
// the two scores. Null and 0 for K of 0 or less, and with 0x10001 when memory runs out.
GR_API int32_t vda_MakeCorrespondTable(tagCharColor* const* chars, int32_t n, uint16_t* const* codes,
                                       const uint32_t* counts, const uint8_t* forward,
                                       const uint8_t* backward, int32_t p, int32_t* const* answers, int32_t k,
                                       uint32_t patternScore, uint32_t densityScore, int32_t divisor,
                                       VDA_CORRESPOND_TABLE** tables, int32_t* tableCount);
// Copies of the characters whose cell centre lies in rect (inclusive), ordered by left edge.
// 0 or 0x10001.
GR_API int32_t vda_MakeChars2(VUMOOCR_AREA rect, tagCharColor* const* chars, int32_t n, tagCharColor*** out,
                              int32_t* outCount);
// Where a value pattern lies in a page rectangle (times factor in the image, cut at the image's
// recognition rectangle): the rectangle is read again restricted to the pattern's codes, aligned
// and the best alignments handed back (tables written only when some are made; callers clear
// them). A pattern of only "*" whose categories restrict nothing reads nothing: 0. 0 or the word
// of a failing step.
GR_API int32_t matching_area_regular_expression(VUMOOCR_IMAGE* image, const VUMOOCR_RECOGNIZE_PARAM* param,
                                                const VUMOOCR_AREA* rect, tagCharColor* const* refs,
                                                int32_t refCount, const VUMOOCR_HIER_REGULAR_EXP* area,
                                                int32_t unused, int32_t factor, VDA_CORRESPOND_TABLE** tables,
                                                int32_t* tableCount);
// The same for a literal item text; the reading is restricted to its characters only when
// restricted is nonzero.
GR_API int32_t matching_area_item(VUMOOCR_IMAGE* image, const VUMOOCR_RECOGNIZE_PARAM* param,
                                  const VUMOOCR_AREA* rect, tagCharColor* const* refs, int32_t refCount,
                                  const char* item, int32_t unused, int32_t factor,
                                  VDA_CORRESPOND_TABLE** tables, int32_t* tableCount, int32_t restricted);

// Checks and corrects the areas of the data strings of the nodes to verify: each string with
// both template indices set and its area flag clear is grown along its line (vda_SetArea, over
// the strings of nodeSet, a VUMOOCR_LOGICAL_TREE), the grown rectangle read again and aligned with
// the string's value pattern, and the area replaced by the best alignment that touches it and
// starts furthest left. The layout's binary text image is made when absent and kept there; its
// recognition rectangle is as on entry afterwards. Version 1 templates align by lattice matching,
// version 2 templates by the d1dc matcher. 0, or the first failing step's word (areas already
// replaced stay replaced).
GR_API int32_t vda_VerifyDataArea(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                                  VUMOOCR_LAYOUT_STRUCTURE* layout, VUMOOCR_KEYWORD* tmpl, void* nodeSet,
                                  VUMOOCR_LOGICAL_NODE** nodes, int32_t count);
GR_API int32_t vda_VerifyDataArea_ver2(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                                       VUMOOCR_LAYOUT_STRUCTURE* layout, VUMOOCR_META_LOGICAL_STRUCTURE* tmpl,
                                       void* nodeSet, VUMOOCR_LOGICAL_NODE** nodes, int32_t count);
// The exported entry of version 1 templates: vda_VerifyDataArea.
GR_API int32_t vumo_ocr_verify_data_area(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                                         VUMOOCR_LAYOUT_STRUCTURE* layout, VUMOOCR_KEYWORD* tmpl,
                                         void* nodeSet, VUMOOCR_LOGICAL_NODE** nodes, int32_t count);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
// The image rectangle a page rectangle is searched in: times factor, right and bottom cut at the
// image's recognition rectangle.
VUMOOCR_AREA vda_SearchRect(const VUMOOCR_IMAGE* image, const VUMOOCR_AREA& rect, int32_t factor);
#endif
