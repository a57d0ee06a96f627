// Segmentation of pages the binary entries cannot take directly: 24-bit colour pages, any page
// through layout analysis, and text blocks formed from characters already recognised.
#pragma once

#include "glyphread/LayoutStructure.h"
#include "glyphread/VumoOcr.h"
#include "regions/ryouiki/TextAreas.h"

#include <stdint.h>

GR_BEGIN_C

// Areas of a 24-bit page into the calling thread's held result (kind 3). The caller's BITMAPINFO is
// left as it was.
GR_API uint32_t vumo_ocr_segment_color(const VUMOOCR_BITMAP* bitmap, uint8_t mode,
                                       VUMOOCR_RESULT_SIZE* header);
// Areas of any page by layout analysis into the held result; on a 1-bit page white text is kind 6.
GR_API uint32_t vumo_ocr_segment_color2(const VUMOOCR_BITMAP* bitmap, uint8_t mode,
                                        VUMOOCR_RESULT_SIZE* header);
// Text areas of a segmentation divided and joined again; the other areas follow unchanged. 0, 1 or
// 0x10001 when memory runs out, or the code of a division or joining step.
GR_API int text_segment_postprocessing(const VUMOOCR_DOMAIN* areas, int count, VUMOOCR_DOMAIN** outAreas,
                                       int* outCount, VUMOOCR_IMAGE image);
// Text blocks from the characters of a colour layout, added to the cell as its domains.
GR_API uint32_t vumo_ocr_textblock_emf_color(tagCharColor* const* chars, int32_t count, uint8_t mode,
                                             int32_t* flags, tagCellColor* cell, VUMOOCR_IMAGE image);
// Frees the domains vumo_ocr_textblock_emf_color added to the cell; 0.
GR_API uint32_t vumo_ocr_textblock_emf_color_free(tagCellColor* cell);

GR_END_C
