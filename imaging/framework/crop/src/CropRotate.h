// The cut's turn through the primitive library, apart from the crop library's records so that the
// library's own header can be read beside it.
#pragma once

#include <qv/pixel/ImageRecords.h>

#include <cstdint>

namespace qvfw::crop {

// Turns the whole page by angle degrees (linear interpolation) with the shift into dst of width ×
// height; 0, or the primitive library's code (absent: its missing-entry code).
int32_t RotateIntoCut(const KELVAIMG* page, uint8_t* dst, int32_t dstStep, int32_t width, int32_t height,
                      double angle, double xShift, double yShift);
// Shift that keeps (x, y) in place under a turn by angle degrees; 0, 0 without the library.
void RotateShift(double x, double y, double angle, double* xShift, double* yShift);

} // namespace qvfw::crop
