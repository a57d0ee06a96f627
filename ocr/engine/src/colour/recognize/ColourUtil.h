// Services of colour-document recognition: packed DIB helpers, the selection cut-outs of the table
// module and the transitive grouping of related items.
#pragma once

#include <cstdint>

#include "glyphread/LayoutStructure.h"
#include "glyphread/WinTypes.h"

extern "C" {

// A DIB block: BITMAPINFOHEADER, palette, pixels (rows padded to 4 bytes). Every routine accepts null.
int isValidDIB(const BITMAPINFOHEADER* header);
int getPaletteNum(const BITMAPINFOHEADER* dib);
int getWidthByte(const BITMAPINFOHEADER* dib);
uint32_t getBitBufferSize(const BITMAPINFOHEADER* dib);
uint8_t* getBitBuffer(BITMAPINFOHEADER* dib);
// Reverses the row order in place; 0 when the scratch row cannot be had, else 1.
int swapUpsideDown(BITMAPINFOHEADER* dib);
// Two-colour images only: inverts the pixels and swaps the palette entries (the picture looks the same),
// keeping the bits past the last pixel of each row clear.
void reverseBits(BITMAPINFOHEADER* dib);
// A copy of the whole block (GR_FREE through freeDIB), or null.
BITMAPINFOHEADER* copyDIB(const BITMAPINFOHEADER* dib);
void freeDIB(BITMAPINFOHEADER* dib);

// Copies x1..x2, y1..y2 of a 1-bit image (rows of (width + 7) / 8 bytes) into a new zeroed image with
// margins, its width and height rounded up to multiples of 8. Returns 0, or 1 when memory runs out.
int CutOutBinImgInSelectionArea(const uint8_t* bits, int width, int height, uint8_t** out, int* outWidth,
                                int* outHeight, int x1, int y1, int x2, int y2, int marginV, int marginLeft,
                                int marginRight);

// Copies x1..x2, y1..y2 of a 24-bit image into a new white image with margins (the whole image when all
// four are 0); rows padded to 4 bytes. The output header is a copy of the input's with the new size.
// With topFirst the source rows are read in their stored order, else as bottom row first. 0, or 1 when
// memory runs out. The block is released with GR_FREE.
int CutOutColorImgInSelectionArea2(const BITMAPINFOHEADER* header, const uint8_t* bits,
                                   BITMAPINFOHEADER** outHeader, uint8_t** outBits, int x1, int y1, int x2,
                                   int y2, int marginV, int marginLeft, int marginRight, int topFirst);

// One group of MakeGroup: member indices in ascending order.
typedef struct tagITEM_GROUP {
    int32_t* members;
    int32_t count;
} ITEM_GROUP;

// Groups count items transitively by their relation rows ((count + 7) / 8 bytes each; two items are
// related when their rows share a set bit). Returns 0 with the groups in *groups (release with
// FreeGroup), or 1 when memory runs out.
int MakeGroup(const uint8_t* const* rows, int count, ITEM_GROUP** groups, int* groupCount);
void FreeGroup(ITEM_GROUP* groups, int groupCount);
}

extern "C" {
// The recognition image: a copy of the bitmap (reduced by factor when it is 2 or more) whose rows are
// stored top row first while its height is positive. Null on any failure; released with freeDIB.
BITMAPINFOHEADER* extractRecogImage(const BITMAPINFOHEADER* bitmap, int factor);
}

extern "C" {
// Progress reports of table, text-block and text recognition through the caller's progress function
// (the progress field of the colour-document parameter record). Each returns 1 when the function
// answers 0 (stop), else 0; 0 when there is no function.
int callbackTableFigure(VUMOOCR_PROGRESS progress, tagCellColor* cell);
int callbackTextBlock(VUMOOCR_PROGRESS progress, tagCellColor* cell);
// Characters and count are handed on only when data is given and count is positive.
int callbackText(VUMOOCR_PROGRESS progress, void* data, int count);
}

extern "C" {
// The engine's text image of the rectangle a (inclusive) of a DIB at the given resolution, top row
// first: the image record (area the whole image, resolution times the enlargement) and its
// enlargement factor. The pixels are a GR_MALLOC block the caller frees; null on any failure.
uint8_t* areaTextImage(const BITMAPINFO* dib, int resolution, const VUMOOCR_AREA* a, VUMOOCR_IMAGE* image,
                       int32_t* factor);
}
