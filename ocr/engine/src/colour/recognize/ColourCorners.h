// Corners of their own for groups of table cells: runs of filled cells of one colour, and regions that
// ruled lines of one colour enclose (from the table's colour layer).
#pragma once

#include <stdint.h>

#include "colour/recognize/CellLines.h"
#include "colour/recognize/ColourPalette.h"
#include "colour/recognize/TableColourLayers.h"
#include "glyphread/LayoutStructure.h"

extern "C" {

#define CORNER_ORIGIN_FILLED 4
#define CORNER_ORIGIN_PLANE 8
// Bit value of a cell kind that marks a filled cell.
#define CELL_KIND_FILLED 4

// Both return 1, or 0 when memory runs out. Depth first: the cells of a domain's corners first.
int createCornerByMennuriCells(tagCellColor* cell, COLOR_PALETTE* palette);
int createCornerBySameColorRuledLines(tagCellColor* cell, COLOR_PALETTE* palette, CellLineInfo* lines,
                                      ArrayList* layers);
// Merges adjacent new corners in place (ids may be null; with ids only equal ids merge). 1, or 0.
int margeAdjacentCorners(tagDomainColor* domain, tagCornerColor** corners, uint32_t cornerCount,
                         tagCornerColor** added, uint32_t* addedCount, int32_t* ids, int colourCheck);
VUMOOCR_AREA getUnionCellArea(tagCellColor* const* cells, uint32_t count);
void resolveRoundRuledlines(tagCornerColor* corner);
// Both absent, or both present with equal R, G and B.
int equalsColor(const COLOR_REF* a, const COLOR_REF* b);
int hasPlane(const tagCellColor* cell, const TABLE_COLOR_LAYER* layer);
}
