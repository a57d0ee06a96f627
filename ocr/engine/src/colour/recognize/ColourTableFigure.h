// The table and figure pass of a colour page's work area: labelling, the size filter, underlines,
// merging, candidate areas, ruled-line tables in each candidate large enough, figures and separators
// as domains of the page cell, and the stamp search of the page's top-level cell.
#pragma once

#include <stdint.h>

#include "colour/recognize/ColourRecognize.h"
#include "glyphread/Label.h"
#include "regions/ryouiki/RegionResults.h"

extern "C" {

// Grid modes of the pass.
#define TABLE_PASS_PLAIN 0
#define TABLE_PASS_GRID 1
#define TABLE_PASS_NO_TABLES 2

// The pass over binary's work area; tables, figures and separators become domains of page. 0 (also
// when *stop was set by the progress callback), MakeErrCode(e, 0x40000) for a failure e of the steps
// (0x40008: nothing found), or the stamp search's word.
uint32_t ocr_tablefigure_color(const BITMAPINFO* colour, const VUMOOCR_IMAGE* binary,
                               const COLOUR_LAYOUT_PARAM* options, tagCellColor* page, int32_t* stop,
                               void* cutList, const VUMOOCR_IMAGE* hiBinary, VUMOOCR_AREA** stamps,
                               int32_t gridMode);
// labels are in work-area pixels; bits is the work area's first byte, rows of imageWidth / 8 bytes.
// 0, 1 memory, 8 nothing above the size threshold, or a step's code.
int32_t doc_tablefigure_color(const BITMAPINFO* colour, const uint8_t* bits, int32_t imageWidth,
                              int32_t areaHeight, const LB* labels, int32_t count, int16_t resolution,
                              int32_t ox, int32_t oy, const uint8_t* hiBits, int32_t hiWidth,
                              int32_t hiHeight, int16_t hiResolution, const COLOUR_LAYOUT_PARAM* options,
                              int32_t* stop, tagCellColor* page, void* cutList, int32_t gridMode);
int32_t ExtractTableFigureSeparetor_color(const BITMAPINFO* colour, LB* merged, uint16_t mergedCount,
                                          const uint8_t* bits, int32_t imageWidth, KeisenList* separators,
                                          AreaSet* candidates, int32_t areaHeight, int16_t resolution,
                                          int32_t ox, int32_t oy, const uint8_t* hiBits, int32_t hiWidth,
                                          int32_t hiHeight, int16_t hiResolution, tagCellColor* page,
                                          const COLOUR_LAYOUT_PARAM* options, int32_t* stop, void* cutList,
                                          int32_t gridMode);
// Smallest width and height of a figure candidate, and smallest mean side of a table attempt.
int32_t minimumFigureSide(int32_t resolution);
int32_t minimumTableSide(int32_t resolution);
// The side length above which labels are kept: 2, or the largest t (3 .. 9) with more than 65535
// labels of side t or more.
int32_t labelSizeThreshold(const LB* labels, int32_t count);
}
