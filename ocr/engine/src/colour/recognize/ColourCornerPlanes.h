// Colour planes of table lines: for every table of the page, the rectangles that the line pieces of one
// colour enclose, recorded per cell as colour numbers by colour position.
#pragma once

#include <stdint.h>

#include "colour/recognize/CellLines.h"
#include "colour/recognize/ColourPalette.h"
#include "colour/recognize/TableColourLayers.h"

extern "C" {

// Reads the cells' border pieces of the divided lines. 0 (also with no table cell or no referred colour:
// the output then stays empty), 1 when memory runs out.
int ChangeColorCorner(tagCellColor* page, COLOR_PALETTE* palette, CellLineInfo* lines, OutAddColorInfo* out);
// Number of cells claimed by the corners of the cell's tables, nested tables included.
void CellNumCount(const tagCellColor* cell, uint32_t* count);
}
