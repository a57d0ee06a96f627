// Records of the newer table pipeline: the image-information record with its per-pixel members, the
// candidate label maps, the candidate parameters, the table-area mask and the cell lines. Every stage
// of the pipeline names these records; they are defined here once.
#pragma once

#include "glyphread/VumoOcr.h"

#include <stdint.h>

extern "C" {

// The engine-wide area record as the pipeline reads it (u16 left, top, right, bottom, inclusive).
typedef VUMOOCR_AREA VUMOOCR_AREA_SEL;

// ---- Image information ------------------------------------------------------------------------

typedef struct tagHR_IMAGE_PARAM {
    int32_t dpi;
    double nibK;     // Niblack factor: threshold = mean + k x deviation
    int32_t nibSize; // side of the Niblack window; odd, at least 5
    int32_t deltaMin;
} HR_IMAGE_PARAM;

typedef struct tagHR_NIB_INFO {
    uint8_t mean;
    uint8_t dev;
    uint8_t thr;
    uint8_t contrast;
} HR_NIB_INFO;

typedef struct tagHR_SOBEL {
    int16_t dx;
    int16_t dy;
    int16_t mag;
} HR_SOBEL;

// One page region with its working images. The caller's images are not owned; the record owns only
// workBuf, into which the seven pointers after it point.
typedef struct tagHR_IMAGE_INFO {
    HR_IMAGE_PARAM param;
    int32_t width;
    int32_t height;
    int32_t halfWidth;
    int32_t halfHeight;
    int32_t binLineBytes;   // (width + 7) / 8
    int32_t grayLineBytes;  // (width + 3) & ~3
    int32_t colorLineBytes; // (3 x width + 3) & ~3
    VUMOOCR_AREA_SEL area;
    uint8_t* colorImage; // blue, green, red
    uint8_t* grayImage;
    uint8_t* monoImage;
    uint32_t workSize;
    uint8_t* workBuf;
    uint8_t* binImage;
    uint8_t* halfColorImage;
    uint8_t* halfGrayImage;
    HR_NIB_INFO* nibInfo;
    HR_SOBEL* sobelInfo;
    HR_SOBEL* halfSobel;
    uint8_t* lineMap; // two bits a pixel
    uint32_t grayOtsuThr;
    int32_t sobelThr;
    uint32_t halfSobelThr;
} HR_IMAGE_INFO;

// ---- Ruled lines ------------------------------------------------------------------------------

// One ruled line; the stages exchange growable arrays of these, one of horizontal and one of
// vertical lines. Coordinates are the centre line's ends (left or top end first).
typedef struct tagHR_RULEDLINE {
    uint16_t x1;
    uint16_t y1;
    uint16_t x2;
    uint16_t y2;
    int32_t width; // at least 1
    int32_t kind;  // 0 solid, 1 dotted, 4-8 carried over, 100 and 101 (pseudo line) internal only
    int32_t kind2;
    uint16_t startExtA;
    uint16_t startExtB;
    uint16_t endExtA;
    uint16_t endExtB;
    int32_t index;
    int32_t score; // 0..100
} HR_RULEDLINE;

// ---- Candidate label maps ---------------------------------------------------------------------
//
// Names the cell-line stage uses for these fields:
//   labelNo     = id      (negative: removed; after a join, the id it was joined into)
//   flags       = cls
//   left..bottom = x0, y0, x1, y1
//   pixel count = pixels

typedef struct tagEK_LABEL {
    int32_t id;
    int32_t cls; // 1 horizontal, 2 vertical, 4 Niblack pass, 8 edge pass, 16 strong edge
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
    int32_t pixels;
} EK_LABEL;

typedef struct tagEK_LABEL_INFO {
    int32_t* map; // width x height cells: -1 excluded, 0 none, n > 0 label id n
    int32_t width;
    int32_t height;
    VUMOOCR_AREA_SEL area;
    int32_t count;    // records in use
    EK_LABEL* labels; // record i describes id i + 1
    int32_t capacity;
} EK_LABEL_INFO;

// 1 when the label was seen by the edge pass only (class bits 2-3 equal to 2).
int32_t EkIsVarLabel(const EK_LABEL* label);

// ---- Candidate parameters and the table-area mask ---------------------------------------------
//
// The cell-line stage reads fifteen of these under its own names:
//   nibWindow   = window          minContrast = minContrast     longLen = longLen
//   minCutLen   = cellParam1      maxWidth    = cellParam2      nearGap = cellParam3
//   borderEndTol = cellParam4 (the end tolerance of border merging, 8 at 200 dpi)
//   cutMargin   = cellParam5      cornerReach = endTol (25 at 200 dpi)
//   centreStep  = cellParam6      bandPad     = cellParam7      binPad  = cellParam8
//   segLen      = cellParam9      minTrimmedLen = cellParam10   maxTrim = cellParam11

typedef struct tagEK_CAND_PARAM {
    int32_t dpi;
    int32_t edgeSmooth;
    double nibK;
    int32_t window;
    int32_t rlNibSize;
    int32_t sideWindow;
    int32_t minContrast;
    int32_t rlNibCount;
    int32_t shortLen;
    int32_t edgeRunLen;
    int32_t longLenA;
    int32_t halfLongLen;
    int32_t quarterLongLen;
    int32_t charMaxLong;
    int32_t charMaxShort;
    int32_t charMinSize;
    int32_t charMaxPixels;
    int32_t charDensePixels;
    int32_t charMinPixels;
    int32_t charMinAspect;
    int32_t charElongation;
    int32_t charIsolation;
    int32_t midLen;
    int32_t longLen;
    int32_t maxWidth;
    int32_t pairMargin;
    int32_t pairOverlapCap;
    int32_t dotParam1;
    int32_t spare700;
    int32_t dotParam2;
    int32_t spare500;
    int32_t nbrGap;
    int32_t nbrTol;
    int32_t mergeLongLen;
    int32_t bigBlobPixels;
    int32_t lineMinLen;
    int32_t lineAcross;
    int32_t lineAlong;
    int32_t cellParam1;
    int32_t cellParam2;
    int32_t cellParam3;
    int32_t cellParam4;
    int32_t cellParam5;
    int32_t endTol;
    int32_t cellParam6;
    int32_t cellParam7;
    int32_t cellParam8;
    int32_t cellParam9;
    int32_t cellParam10;
    int32_t cellParam11;
    int32_t pseudoMinLen;
    int32_t pseudoTol;
    int32_t pseudoReach;
    int32_t pseudoOverlap;
    int32_t dotParam3;
    int32_t dotParam4;
    int32_t dotParam5;
    int32_t dotParam6;
    int32_t dotParam7;
    int32_t dotParam8;
    int32_t dotParam9;
    int32_t dotParam10;
    int32_t dotParam11;
} EK_CAND_PARAM;

typedef struct tagEK_RECT {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
} EK_RECT;

typedef struct tagEK_TRIM_EDGE_MASK_INFO {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t count;
    EK_RECT* rects;
    int32_t flags[4];
} EK_TRIM_EDGE_MASK_INFO;

// ---- Cell lines -------------------------------------------------------------------------------
//
// Names the ruled-line builder uses for these fields:
//   x0..y1 = left..bottom          sx, sy, ex, ey = startX, startY, endX, endY
//   kind2 = strictKind             thickness = width            dir = direction
//   joined = wholeLabel (!= 0)     startCorner, endCorner = startCrossPos, endCrossPos
//   startClosed, endClosed = startJoined, endJoined
//   startSideA/B, endSideA/B = startCorner1/2, endCorner1/2
//   labelMap of the list = labels

typedef struct tagEK_CELL_LINE {
    int32_t labelNo; // candidate label (from 1); -1 once absorbed by another record
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t startX;
    int32_t startY;
    int32_t endX;
    int32_t endY;
    int32_t kind; // 0 undecided, 1 ruled line, 3 double line, 4 area border, 5 no line
    int32_t strictKind;
    int32_t savedKind;
    double width;
    int32_t direction; // 1 horizontal, 2 vertical
    int32_t fewCrossings;
    int32_t wholeLabel;
    int32_t startCrossPos;
    int32_t endCrossPos;
    int32_t startJoined;
    int32_t endJoined;
    int32_t startCorner1;
    int32_t startCorner2;
    int32_t endCorner1;
    int32_t endCorner2;
    int32_t lightLine;
    int32_t borderSeen;
} EK_CELL_LINE;

typedef struct tagEK_CELL_LINE_INFO {
    EK_LABEL_INFO* labels; // the candidate set of this direction, not owned
    int32_t count;
    EK_CELL_LINE* lines;
    int32_t capacity;
} EK_CELL_LINE_INFO;

// ---- Cells and the cell grid ------------------------------------------------------------------

// Working values of the cell stage, derived from the resolution and the table settings at each call.
typedef struct tagHR_CELL_PARAM {
    int32_t spanMargin;
    int32_t endTolerance;
    int32_t reachTolerance;
    int32_t groupTolerance;
    int32_t overlapTolerance;
    int32_t spare;
    int32_t keepPaths;
    int32_t maxLineWidth;
    int32_t cellMargin;
    int32_t shortLength;
    int32_t longLength;
    int32_t maxPoints;
} HR_CELL_PARAM;

typedef struct tagHR_RECT16 {
    uint16_t left;
    uint16_t top;
    uint16_t right;
    uint16_t bottom;
} HR_RECT16;

// One corner of a cell outline: its grid column and row and its pixel position.
typedef struct tagHR_CELL_POINT {
    uint16_t column;
    uint16_t row;
    uint16_t x;
    uint16_t y;
} HR_CELL_POINT;

// The vertical and horizontal line that form one corner (two zeros follow).
typedef struct tagHR_CELL_POINT_LINE {
    int16_t vertLine;
    int16_t horzLine;
    int16_t zero1;
    int16_t zero2;
} HR_CELL_POINT_LINE;

typedef struct tagHR_CELL {
    uint16_t left; // interior rectangle
    uint16_t top;
    uint16_t right;
    uint16_t bottom;
    HR_RECT16* outAreas; // parts of the rectangle that belong to other cells
    int16_t outAreaCount;
    int16_t reserved;
    int32_t leftLine; // vertical line indices
    int32_t topLine;  // horizontal line indices
    int32_t rightLine;
    int32_t bottomLine;
    double leftWidth;
    double topWidth;
    double rightWidth;
    double bottomWidth;
    HR_CELL_POINT_LINE* pointLines;
    int32_t pointCount; // corners, clockwise
    HR_CELL_POINT* points;
    int32_t originColumn;
    int32_t originRow;
    int32_t originPath;
} HR_CELL;

// The grid span of one ruled line; -1 for an end not found.
typedef struct tagCELL_GRID_LINE {
    int32_t layer;
    int32_t areaIndex;
    int32_t column1;
    int32_t row1;
    int32_t column2;
    int32_t row2;
    int32_t valid;
} CELL_GRID_LINE;

typedef struct tagCELL_GRID_POS {
    int32_t column;
    int32_t row;
} CELL_GRID_POS;

// A run of grid boxes; also the grid rectangle of one table block.
typedef struct tagCELL_GRID_RUN {
    int32_t column;
    int32_t row;
    int32_t columnSpan;
    int32_t rowSpan;
} CELL_GRID_RUN;

typedef struct tagCELL_GRID_IDX {
    int32_t pointCount;
    CELL_GRID_POS* gridPoints;
    int32_t boxCount;
    CELL_GRID_POS* boxes; // named by their top-left intersection
    int32_t minColumn;
    int32_t minRow;
    int32_t columnSpan;
    int32_t rowSpan;
    int32_t leftLine;
    int32_t topLine;
    int32_t rightLine;
    int32_t bottomLine;
    int32_t outAreaCount;
    CELL_GRID_RUN* outAreas;
    int32_t layer;
    int32_t firstLayer;
    int32_t parent;
    int32_t areaIndex;
    int32_t tableIndex;
    int32_t hasChild;
    int32_t sortSource;
    int32_t inArea;
} CELL_GRID_IDX;

// The caller's grid record; every pointer is owned by it and released by FreeGridInfo.
typedef struct tagCELL_GRID_INFO {
    int32_t rowCount;
    int32_t* rowY;
    int32_t columnCount;
    int32_t* columnX;
    int32_t horzLineCount;
    CELL_GRID_LINE* horzLineGrid;
    int32_t vertLineCount;
    CELL_GRID_LINE* vertLineGrid;
    int32_t cellCount;
    CELL_GRID_IDX* cellGrid;
    int32_t tableCount;
    CELL_GRID_RUN* tables;
} CELL_GRID_INFO;

} // extern "C"
