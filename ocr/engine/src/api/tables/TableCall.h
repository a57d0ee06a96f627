// The engine's side of the table module: one area of a 1-bit page handed to the module in a padded
// work image, its tables turned into the engine's own table records in the area's coordinates, the
// table extraction for text recognition, and the table frames of an area for page segmentation.
#pragma once

#include "glyphread/VumoOcr.h"
#include "tables/celllink/TableFrame4.h"

#include <cstddef>
#include <cstdint>

extern "C" {

// White pixels around the area on every side of the module's work image.
#define HYOU_WORK_MARGIN 64
// The module's functions cannot be bound.
#define HYOU_ERR_NO_MODULE 0x20010u
#define HYOU_ERR_MODULE 3u
#define HYOU_ERR_NONE 8u

typedef struct tagHYOUCELL {
    VUMOOCR_AREA area;
    uint16_t row;
    uint16_t column;
    VUMOOCR_AREA* inner; // owned, innerCount rectangles
    int16_t innerCount;
    int16_t attribute; // the module cell's
    uint8_t kind;      // 2
    uint64_t reserved[2];
} HYOUCELL;

// Ruled-line kinds: 0 solid, 1 dotted, 4 double, 5 oblique, 6 solid frame, 7 dotted frame, 8 double frame.
typedef struct tagHYOULINE {
    uint16_t x1, y1, x2, y2;
    int16_t kind;
    float width; // the module line's
} HYOULINE;

typedef struct tagHYOUCORNER {
    VUMOOCR_AREA area;
    VUMOOCR_AREA sides[4]; // top, right, bottom, left: x1, y1, x2, y2 of each side line
    uint8_t flags;         // the module corner's
    int32_t value;         // the module corner's
    float width;           // mean width of the side lines
} HYOUCORNER;

typedef struct tagHYOU {
    VUMOOCR_AREA area;
    uint32_t number; // index of the module table it came from
    HYOUCELL* cells;
    int32_t cellCount;
    HYOULINE* hLines;
    int32_t hLineCount;
    HYOULINE* vLines;
    int32_t vLineCount;
    HYOUCORNER* corners;
    int32_t cornerCount;
} HYOU;

typedef struct tagNKRHYOUALL {
    HYOU* tables;
    int32_t tableCount;
    int32_t cellTotal; // 0: no table
    int32_t hLineTotal;
    int32_t vLineTotal;
    int32_t cornerTotal;
    int32_t innerTotal;
} NKRHYOUALL;

// The module's working copy of an area: whole bytes per row, 1 = black.
typedef struct tagHYOU_CUTIMAGE {
    uint8_t* bits;
    int32_t rowBytes;
    int32_t rows;
} HYOU_CUTIMAGE;

// One table of an area for page segmentation. lines holds the horizontal lines, then the vertical ones.
typedef struct tagTABLEFRAME {
    int16_t status; // 1 table, 2 table covering at most 64 % of the area, 0 not a table
    int32_t number;
    VUMOOCR_AREA area;
    uint8_t kind; // 15 for a frame judged not to be a table
    HYOUCELL* cells;
    int32_t cellCount;
    HYOULINE* lines;
    int32_t lineCount;
    HYOUCORNER* corners;
    int32_t cornerCount;
} TABLEFRAME;

// The module's tables of one area (areaRows points at the area's first byte in the page bits; page
// rows are (pageWidth + 7) / 8 bytes). perTable 0 gives one engine table per module corner. 0; 1
// memory; HYOU_ERR_NO_MODULE; 8 no table (also when a count passes what the 16-bit records hold); the
// module's 2, 9, 14; 3 for other module failures. The cut image, when asked for, is the caller's.
uint32_t kkcallsub_SEL_kkcall(const uint8_t* areaRows, int32_t pageWidth, int32_t rows, int32_t areaWidth,
                              int16_t resolution, NKRHYOUALL* result, int32_t perTable, HYOU_CUTIMAGE* cut,
                              int32_t mode, int32_t option);
void FreeHYOUALLWRAP(NKRHYOUALL* result);
void FreeNKRHYOUALL(NKRHYOUALL result);
void FreeNKRHYOUALL4(struct tagNKRHYOUALL4 result);

void OffsetAreaWithin(VUMOOCR_AREA* area, int32_t dx, int32_t dy, int32_t maxX, int32_t maxY);
void OffsetLineWithin(HYOULINE* line, int32_t dx, int32_t dy, int32_t maxX, int32_t maxY);
void OffsetAreaHyouResult(VUMOOCR_AREA* area, int32_t dx, int32_t dy);
// 0, or 1 when the sub-rectangles could not be copied (the cell is kept without them).
int32_t GetSelCellResult(HYOUCELL* cell, const struct tagWAKU_SEL* module);

// Tables of an area for text recognition, nested tables merged, cells numbered by row and column.
// 0; the call's code; 1 memory; 8 when no cell remains.
uint32_t kkcall(const uint8_t* areaRows, int32_t pageWidth, int32_t rows, int32_t areaWidth,
                int16_t resolution, NKRHYOUALL* result);
// 1, or 0 when memory runs out.
int32_t CollectConnotationTable(NKRHYOUALL* result);
int32_t SetRowsAndColumn(HYOU* table);

// Table frames of an area of the page (left, top, right, bottom in the page). 0; the call's code; 1 memory.
uint32_t GetTableFrame(const uint8_t* page, int32_t pageWidth, int32_t pageHeight, int16_t resolution,
                       VUMOOCR_AREA area, int32_t* count, TABLEFRAME** frames, int32_t judge, int32_t originX,
                       int32_t originY, KK_CUTIMAGELIST* cutImages, int32_t mode, int32_t option);
// 1, or 0 when memory runs out.
int32_t SetTableFrame(int32_t* count, TABLEFRAME** frames, VUMOOCR_AREA area, int32_t judge,
                      const NKRHYOUALL* result);
void FreeTableFrame(int32_t count, TABLEFRAME* frames);

void* HAlloc(std::size_t size); // zeroed; null for 0
void HFree(void* block);
// Order of ruled lines: a vertical a by start x, otherwise by start y; -1 when a's is smaller, else 1.
int32_t LineUpDown(const HYOULINE* a, const HYOULINE* b);
void NormalizeArea(VUMOOCR_AREA* area);
// The number that SetTableFrame4 gives the line at link: frame 0's lines 1 to n0, the next frame's
// from n0 + 2, and so on; 0 for no link, -1 when link is in no frame's lines.
int32_t convertToLineNoFromLinkAddress(const VUMOOCR_RULEDLINE4* link, const TABLEFRAME4* frames,
                                       int32_t count);
}

// The module line's kind mapped to the engine's; all but oblique lines made exactly straight.
void GetSelRuledLineResult(HYOULINE* line, const struct tagNKR_RULEDLINE_SEL* module, int32_t horizontal);
