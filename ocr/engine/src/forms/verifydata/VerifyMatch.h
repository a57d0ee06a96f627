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

#ifdef __cplusplus
}
#endif
