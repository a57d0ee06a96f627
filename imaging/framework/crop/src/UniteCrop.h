// Whitening of a carrier sheet's printed header on the 1-bit image of a side.
#pragma once

#include "UnitePaper.h"

#include <vector>

namespace qvfw::crop {

// Per column: the first and last row to whiten.
struct eraseHLineInf {
    std::vector<int32_t> start, end;
};
int32_t init_eraseHLineInf(eraseHLineInf* info, int32_t columns);
// Clears rows start..end (inclusive) of every column whose start is not below its end.
int32_t pasteWhiteColorForMONO(CABitmap& image, const eraseHLineInf& info);
// Whitens the black horizontal line and everything above it; 1002 when no line is found.
int32_t eraseHLine(kelvaunite_Image& image, kelvaunite_ImageControlInf control);

// Pastes the chosen paper rectangle of a unite half, turned straight, into the page: at the right end
// of the page rows when the vertical line is at the left, at their start when it is at the right. The
// page has the scan's depth (24 or 32) and room for the rectangle. 0, 1004, or -1003 when the turn
// fails (the page is then untouched).
int32_t cropImageForColor(CABitmap& page, KELVAIMG side, kelvaunite_ImageControlInf control, int32_t number);
// The page becomes the content rectangle of a simplex side, turned straight. 0, -1003 or -1002.
int32_t cropImageForColorSimplex(CABitmap& page, const KELVAIMG* side, kelvaunite_ImageControlInf control,
                                 void* spare);

} // namespace qvfw::crop
