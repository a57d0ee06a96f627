// Extraction results of word extraction: the recognition of a page area into a page layout, rows
// for added characters, the lines handed on to callers and the candidate distance filter.
#pragma once

#include <stdint.h>

#include "forms/extractword/ExtRecords.h"
#include "forms/keyword/KeyWordImage.h"
#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/VumoOcr.h"

#ifdef __cplusplus
extern "C" {
#endif

// Recognises the area of the page bitmap record *handle into *result (made with scale factor 1
// when null). A first call fills the result; a later one adds only characters that duplicate none
// of it (same rectangle when codeCount is 0, else overlapping with the same full-width code),
// after the old ones and without rows. Colour pages above 200 dpi are read reduced and come back
// in page coordinates. The handle's DIB is as on entry afterwards. 0 (also for a record without
// DIB); 0x20001 a low-depth page not widened; 0x20002 no parameter record; 0x20008 an invalid DIB,
// resolution or depth; 0x20009 an area or exclusion outside the image or area; 0x2000a a mode of
// 3 or above 5; 0x2000b, 0x2000c a dictionary type without kind or class; 0x2000e a record size
// outside 1..48; 0x20010 a colour page without the binariser; 0x10001; x | 0x60000 for a text
// image failure x; or the recogniser's word.
GR_API int32_t ext_MakeResult(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                              VUMOOCR_LAYOUT_STRUCTURE** result, const uint16_t* codes, int32_t codeCount,
                              int32_t mode);
// 1 when the binarisation functions colour pages need are bound, else 0.
GR_API int32_t ext_BinarisersBound(void);
// The page of *handle segmented into text blocks and read as text lines, in page coordinates: into
// *result (made with scale factor 1 when null) with a current domain, an empty first line and, on
// success, its binary text image. mode 0 reads every block as a line of its own, any other mode the
// union of the blocks as one; segmentation goes to the segmentation. The handle's DIB is as on
// entry afterwards. The words of ext_MakeResult's checks (a record without DIB fails the DIB check
// with 0x20008), 0x10001, x | 0x60000 for a failed text image x, or the segmentation's or
// recogniser's word; on failure *result is released and null.
GR_API int32_t ext_Segment4Text(int32_t mode, VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                VUMOOCR_LAYOUT_STRUCTURE** result, int32_t segmentation);
// The text blocks of the binary text image recognised into *result (see ext_Segment4Text), their
// rectangles brought to page scale by n. 0, 0x10001, or a step's word (the characters released).
GR_API int32_t ext_OcrCharacter4(int32_t mode, VUMOOCR_IMAGE* image, const VUMOOCR_RECOGNIZE_PARAM* param,
                                 const TEXT_IMAGE_INFO* info, VUMOOCR_LAYOUT_STRUCTURE** result, int32_t n,
                                 int32_t segmentation);
// One new line of the result per region (text-image rectangles, m the image's expansion), each read
// as text; a region the recogniser cannot read stays empty. The result's characters and rows become
// those of the new lines. 0, 0x10001, or the result fetch's word (setCharResult's w as w | 0x10000).
GR_API int32_t ext_ocr_text(VUMOOCR_IMAGE* image, const LB* regions, int32_t count,
                            const VUMOOCR_RECOGNIZE_PARAM* param, int32_t m, VUMOOCR_LAYOUT_STRUCTURE* result,
                            const uint16_t* codes, int32_t codeCount);
// The older form: the regions of the plain segmentation read with the keyword layer's recogniser,
// rectangles brought to target scale, every character's line the result's first row.
GR_API int32_t ext_OcrCharacter(VUMOOCR_IMAGE* image, const VUMOOCR_RECOGNIZE_PARAM* param,
                                const TEXT_IMAGE_INFO* info, VUMOOCR_LAYOUT_STRUCTURE** result,
                                int32_t target);
// A result fit for extraction whatever recognition did: made (scale factor 1) when *result is
// null, and given an empty page cell as its current domain when it has none. 0 or 0x10001.
GR_API int32_t ext_MakeResultUsable(VUMOOCR_LAYOUT_STRUCTURE** result);
GR_API int32_t vumo_ocr_ext_MakeResult(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                       VUMOOCR_LAYOUT_STRUCTURE** result, const uint16_t* codes,
                                       int32_t codeCount, int32_t mode);
// The binary text image of the page of *handle and its text-pattern image for data-area checks:
// *image receives the text-pattern image and *info the text image's expansion and geometry, both
// allocated by the call and handed back also on failure for the caller to release (GR_FREE of
// the image's bits and exclusions and of both records). *factor is the reduction of a colour page
// (1 for two-colour pages). The words of ext_MakeResult's checks (a record without DIB fails the
// DIB check with 0x20008), 0x10001, or x | 0x60000 for a failed text or text-pattern image x.
GR_API int32_t ext_MakeBinImage(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                VUMOOCR_IMAGE** image, TEXT_IMAGE_INFO** info, int32_t* factor);
// One definition found on a page: the page of *handle recognised afresh (ext_MakeResult, text-line
// mode), the definition's occurrences extracted over the page's area without its exclusions and
// the result released. 0 or the first error word.
GR_API int32_t recog_extract_item(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                  EXT_ITEM_DEF* item);
GR_API int32_t recog_extract_data(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                  EXT_DATA_DEF* data);
GR_API int32_t vumo_ocr_recog_extract_item(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                           EXT_ITEM_DEF* item);
GR_API int32_t vumo_ocr_recog_extract_data(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                           EXT_DATA_DEF* data);
// The page's layout structure recognised (ocr_recognize_layout_structure2 when layout2, else
// ocr_recognize_layout_structure) and its characters and rows copied behind those of *result (made
// usable when null) as first-recognition characters; the layout itself is released. 0, 0x10001, or
// the recogniser's word.
GR_API int32_t ext_RecogniseLayout(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                   VUMOOCR_LAYOUT_STRUCTURE** result, int32_t layout2);
// Every item and data definition of the groups found on the page of *handle: recognised by
// ext_MakeResult (choice 0), by layout-structure recognition (choice 1) or by both, layout first;
// the result is released. 0 or the first error word.
GR_API int32_t recog_extract_word(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                  EXT_KEYWORD* groups, int32_t count, int32_t choice);
GR_API int32_t vumo_ocr_recog_extract_word(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                           EXT_KEYWORD* groups, int32_t count, int32_t choice);
// Gives the characters from first on that are not wholly Japanese the row that covers more than
// half of them (the largest such row), appended to the row's characters. 0 or 0x10001.
GR_API int32_t ext_AddRow(VUMOOCR_LAYOUT_STRUCTURE* result, uint32_t first);
// One line per occurrence of the definitions (kind 8 items, 9 data): the occurrence rectangle
// divided by divisor, copies of its characters (zeroed ones for empty slots) and one empty row.
// *outCount is the number of occurrences. 0, or 0x10001 with the result as it was.
GR_API int32_t ext_SetItemResult(const EXT_ITEM_DEF* items, int32_t count, int32_t divisor,
                                 VUMOOCR_LAYOUT_STRUCTURE* result, int32_t* outCount);
GR_API int32_t ext_SetDataResult(const EXT_DATA_DEF* datas, int32_t count, int32_t divisor,
                                 VUMOOCR_LAYOUT_STRUCTURE* result, int32_t* outCount);
// One line of kind -10 per character: its rectangle divided by divisor, one zeroed character and
// one empty row. 0 or 0x10001 with the result as it was.
GR_API int32_t ext_SetCharResult(int32_t divisor, VUMOOCR_LAYOUT_STRUCTURE* result, int32_t* outCount);
// Clears the code of every candidate, from character first on, whose distance exceeds limit.
GR_API int32_t ext_CheckDistance(VUMOOCR_LAYOUT_STRUCTURE* result, uint32_t first, int32_t limit);

#ifdef __cplusplus
}
#endif
