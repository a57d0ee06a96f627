// Text rows split where the colour of their characters or of their background changes, and the text
// domains' character arrays rebuilt from their rows with a line end after every row.
#pragma once

#include "colour/recognize/ColourPalette.h"
#include "glyphread/LayoutStructure.h"

extern "C" {

// Attribute of the line-end characters made here.
#define ROW_END_ATTRIBUTE 999

// 1, or 0 when memory runs out.
int divideRows(tagCellColor* cell, COLOR_PALETTE* palette);
// A new row of row's domain over the characters (the array is taken over; spaces at either end are left
// out, a line end is appended); null when memory runs out or nothing but spaces was left (*empty 1).
tagRowColor* createNewRow(const tagRowColor* row, tagCharColor** chars, uint32_t count,
                          COLOR_PALETTE* palette, int* empty);
}
