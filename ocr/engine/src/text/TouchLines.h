// Division of labels that reach across the gap between two text lines: the gaps are found from the
// area's pixel profiles and a label nearly empty on a gap row (column) is cut there into two labels.
#pragma once

#include "glyphread/Label.h"
#include "glyphread/VumoOcr.h"

#include <cstdint>

extern "C" {

// orientation: 0 horizontal lines, 1 vertical lines, 2 both (any other value counts as 0). The label
// table is replaced when a label is cut; bands holds bandCount + 1 first-label indices. 0, or 1 when
// memory runs out (the table as cut so far).
int32_t DivideTouchLineLabel(const uint8_t* image, int32_t width, int32_t height, int32_t rowBytes,
                             const VUMOOCR_AREA* area, LB** labels, int32_t* labelCount, int32_t bandCount,
                             int32_t* bands, int32_t orientation, int32_t charSize);

// Turns a profile into gap marks: 1 at a kept local minimum, 0 elsewhere.
void setLineBreak(uint16_t* profile, int32_t count, int32_t charSize);

// Cuts label index at row y (y != 0) or else at column x (x != 0): the first part keeps up to and
// including the cut. A cut not strictly inside the label changes nothing. 0, or 1 when memory runs out
// (table unchanged).
int32_t CutLabelHorzVert(LB** labels, int32_t* labelCount, int32_t index, int32_t x, int32_t y,
                         int32_t bandCount, int32_t* bands);
}
