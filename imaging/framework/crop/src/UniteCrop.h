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

} // namespace qvfw::crop
