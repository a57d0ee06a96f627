// What the variant-4 segmentation needs from the table-frame unit: the table frames of one candidate
// area, the list of the table module's images of the areas it ran on, and the text-block passes.
#pragma once

#include "glyphread/VumoOcr.h"

#include <cstdint>

extern "C" {

// One table of a candidate area, in coordinates of the cut-out it was found on. Cells' line links
// are 1-based numbers over the lines of all frames of one call, one number left free after each
// frame; lines hold the horizontal lines first, then the vertical ones.
typedef struct tagTABLEFRAME4 {
    int16_t status; // 1 table, 2 table covering at most 64 % of the area, 0 not a table
    int32_t number;
    VUMOOCR_AREA area;
    uint8_t kind; // 15 for a frame judged not to be a table
    VUMOOCR_CELL4* cells;
    int32_t cellCount;
    VUMOOCR_RULEDLINE4* lines;
    int32_t lineCount;
    VUMOOCR_CORNER4* corners;
    int32_t cornerCount;
} TABLEFRAME4;

typedef struct tagKK_CUTIMAGE {
    uint8_t* bits; // owned
    int32_t rowBytes;
    int32_t rows;
    int32_t byteColumn; // of its left edge in the page
    int32_t top;        // row of its top edge in the page
} KK_CUTIMAGE;

typedef struct tagKK_CUTIMAGELIST {
    KK_CUTIMAGE* entries;
    int32_t count;
} KK_CUTIMAGELIST;

// 0; the table call's code; 1 when memory runs out. area: left, top, right, bottom in the page.
int32_t GetTableFrame4(const uint8_t* page, int32_t pageWidth, int32_t pageHeight, int32_t resolution,
                       VUMOOCR_AREA area, int32_t* count, TABLEFRAME4** frames, int32_t judge,
                       int32_t originX, int32_t originY, KK_CUTIMAGELIST* cutImages);
void FreeTableFrame4(int32_t count, TABLEFRAME4* frames);
struct tagNKRHYOUALL4;
// One frame per table of the table call; 1, or 0 when memory runs out.
int32_t SetTableFrame4(int32_t* count, TABLEFRAME4** frames, VUMOOCR_AREA area, int32_t judge,
                       const struct tagNKRHYOUALL4* wrapper);
void MoveTableFrame4(TABLEFRAME4* frames, int32_t count, int32_t dx, int32_t dy);
// Header, input and mixed cells of the frames with their header links: 0, 1 memory, or 14 (a table of
// more than 5999 cells, or a frame without cells that is no table).
int32_t CellTagging(const uint8_t* page, int32_t pageWidth, int32_t pageHeight, TABLEFRAME4* frames,
                    int32_t count);
// Row and column numbers of the frames' cells: 1, or 0 when memory runs out.
int32_t appendRowColumn(TABLEFRAME4* frames, int32_t count);

void KK_CUTIMAGELIST_initialize(KK_CUTIMAGELIST* list);
// 1, or 0 when memory runs out; the list keeps a copy of the bits.
int32_t KK_CUTIMAGELIST_addImage(KK_CUTIMAGELIST* list, const uint8_t* bits, int32_t rowBytes, int32_t rows,
                                 int32_t byteColumn, int32_t top);
// A copy of the page with every entry pasted at its place, later entries over earlier ones; null
// when the list is empty or memory runs out. Free with KK_CUTIMAGELIST_freeImage.
VUMOOCR_IMAGE* KK_CUTIMAGELIST_getImage(const KK_CUTIMAGELIST* list, const VUMOOCR_IMAGE* page);
void KK_CUTIMAGELIST_freeImage(VUMOOCR_IMAGE* image);

// Text blocks of the image's area, left in the calling thread's held result (fetched with
// vumo_ocr_result); the header receives the counts.
uint32_t vumo_ocr_textblock(uint8_t mode, VUMOOCR_RESULT_SIZE* header, VUMOOCR_IMAGE image);
// Text blocks from characters: every character whose centre lies in the area and outside its
// excluded rectangles, and whose flag is 0, is used and flagged 1.
uint32_t vumo_ocr_textblock_emf(const VUMOOCR_CHAR* chars, int32_t count, uint8_t mode, int32_t* flags,
                                VUMOOCR_SEGMENT4_RESULT* result, VUMOOCR_IMAGE image);
}
