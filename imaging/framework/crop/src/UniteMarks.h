// Measurements of the printed header on one side of a carrier sheet: where the sheet starts, the top
// and skew of the black horizontal line, the row just inside it, and the black vertical line at one
// end of it.
#pragma once

#include "UnitePaper.h"

#include <QvSvcImgFrmwk/QvSvcPipeline.h>

namespace qvfw::crop {

// On the smoothed mark band (depth 8, 24 or 32): the first row of the leading 15 mm with contrast.
int32_t calcCarrierSheetOffset(int32_t* outOffset, const KELVAIMG* band);
int32_t calcCarrierSheetOffsetForEScan(int32_t* outOffset, const KELVAIMG* img, double shiftMm);
// On the 1-bit mark band.
int32_t calcBlackHLineOffset(const CABitmap& band, int32_t offset, int32_t* outLineTop);
// On a 1-bit strip holding the line; 1 when the skew cannot be measured (outSkew untouched).
int32_t calcCarrierSheetSkew(double* outSkew, const CABitmap& image);
// On the deskewed 1-bit band; the area is inclusive.
int32_t calcInsideYCoorBlackHLine(kelvaunite_ImageControlInf* control, const kelvaunite_Image& image,
                                  Coor upperLeft, Coor lowerRight, bool booklet);
int32_t calcXCoorBlackVLine(kelvaunite_ImageControlInf* control, const kelvaunite_Image& image);

} // namespace qvfw::crop
