// The page partition and the text-existence estimation written into a layout structure: its root
// cell, the page-wide table domain, one line record a text block, one cell a text area, and the
// characters read from grey areas that hold text.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/VumoOcr.h"
#include "regions/partition/Partition.h"

#include <stdint.h>

GR_BEGIN_C

// Makes *layout when null and gives it a root cell (cell list of one). 0 or PIET_ERR_NOMEMORY.
GR_API uint32_t piet_InitResult(VUMOOCR_LAYOUT_STRUCTURE** layout);
// The page-wide table domain as the structure's only domain, under the root cell.
GR_API uint32_t piet_SetDomainTable(int width, int height, VUMOOCR_LAYOUT_STRUCTURE* layout);
// A line record with the rectangle holding the characters (taken over; the caller's entries are
// cleared), owned by the structure's first domain, which the structure is to hold. Nothing for no characters;
// PIET_ERR_NOMEMORY leaves the structure as it was.
GR_API uint32_t piet_SetResultChars(tagCharColor** chars, int count, VUMOOCR_AREA rect,
                                    VUMOOCR_LAYOUT_STRUCTURE* layout);
// One line record a text block, holding copies of the items of the block's group, in input order.
GR_API uint32_t PutTextinfoResult(const VUMOOCR_CHAR* items, int itemCount, const PIET_BLOCK* grouped,
                                  const PIET_BLOCK* blocks, int blockCount, VUMOOCR_LAYOUT_STRUCTURE* layout);
// One cell a block, in the structure's cell list and in its first domain's.
GR_API uint32_t piet_SetDomainCell(const PIET_BLOCK* blocks, int count, VUMOOCR_LAYOUT_STRUCTURE* layout);
// The free rectangles of a page outside its text items (characters), the items' blocks and areas written
// into the layout structure (which holds its root cell). 0 or the first failing step's status.
GR_API uint32_t PartitionImageExceptText(int width, int height, int resolution, const VUMOOCR_CHAR* items,
                                         int count, PIET_RECT** rects, int* rectCount,
                                         VUMOOCR_LAYOUT_STRUCTURE* layout);
// The 8-bit grey copy (top row first, rows of width bytes) of a bottom-up 24-bit image. 0 or 0x60001.
GR_API uint32_t piet_ColorToGray(const VUMOOCR_BITMAP* colour, uint8_t** grey);
// The characters proper of a binary area image (rows padded to 4 bytes), moved by the area's origin.
// 0 (no characters when recognition fails) or PIET_ERR_NOMEMORY.
GR_API uint32_t piet_ocr_char(const uint8_t* image, int w, int h, int resolution, const VUMOOCR_AREA* area,
                              tagCharColor*** chars, int* count);
// The areas of a grey page that hold text read into the structure (which holds its first domain): a
// line record and a cell each.
GR_API uint32_t EstimateTextExistence(const uint8_t* grey, int rowBytes, const VUMOOCR_AREA* areas, int count,
                                      int resolution, VUMOOCR_LAYOUT_STRUCTURE* layout);
// Text dump of the line records. 0 or PIET_ERR_FILE.
GR_API uint32_t piet_PrintLow(const VUMOOCR_LAYOUT_STRUCTURE* layout, const char* path);

GR_END_C
