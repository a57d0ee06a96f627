// The cell tree packed into the caller's layout: flat arrays of every element, coordinates scaled back
// to page pixels, the frame styles of ruled lines settled; and the border lines text domains touch.
#pragma once

#include <stdint.h>

#include "colour/recognize/CellLines.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/WinTypes.h"

extern "C" {

// A new layout over the tree (the elements stay the tree's; the arrays are the layout's), or null when
// memory runs out. lines may be null when the lines were neither divided nor joined.
VUMOOCR_LAYOUT_STRUCTURE* convertCellResultToLayoutStructure(tagCellColor* page, int factor,
                                                             CellLineInfo* lines);
// The touch lines of every text domain of the tree. 1, or 0 when memory runs out.
int copyTouchLineInfo(tagCellColor* cell);
void checkTouch(tagDomainColor* domain, const tagCellColor* cell, tagRuledLineColor* border,
                uint16_t cellEdge, uint16_t domainEdge);
// A frame-style line keeps its style only when its colour has the colour's R, G, B.
void removeFrameAttr(tagRuledLineColor* line, const COLOR_REF* color);
int hasOriginalWithMultiJoins(CellLineInfo* lines, const tagRuledLineColor* line);
// Sets the pixels of element in mask unless it equals, lies outside or contains selected. 1, or 0 when
// the temporary image cannot be made.
int fillAreaMask(BITMAPINFO* mask, const VUMOOCR_AREA* element, const VUMOOCR_AREA* selected);
}
