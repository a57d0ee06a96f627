// The position and control information of one carrier-sheet side: where its marks are, its skew, where
// its content begins and ends, and which paper sizes hold the content.
#pragma once

#include "UnitePaper.h"

namespace qvfw::crop {

// A unite half (both halves are joined into one page). selection is a paper number, 99 or 100;
// shadowPos 1 or 2; a non-zero uniteMode makes the composite correction the default one.
int32_t calcPICI(kelvaunite_ImageControlInf* control, kelvaunite_Image* image,
                 const kelvaunite_FormalPaperInf* table, int32_t selection, void* spare, int32_t shadowPos,
                 int32_t uniteMode);
// A simplex side (one side of the sheet is the page).
int32_t calcPICIForSimplex(kelvaunite_ImageControlInf* control, kelvaunite_Image* image,
                           const kelvaunite_FormalPaperInf* table, int32_t selection, void* spare,
                           int32_t shadowPos);
// Content that crosses the vertical mark line: the side is deskewed again so that it does not
// (missing image), or kept as scanned with the base point carried into it (composite). source is the
// side's 1-bit image before the deskew, target the deskewed one, which both rebuild.
int32_t correctMissingImage(kelvaunite_Image source, kelvaunite_Image* target,
                            kelvaunite_ImageControlInf* control);
int32_t correctCompositeImage(kelvaunite_Image source, kelvaunite_Image* target,
                              kelvaunite_ImageControlInf* control);

} // namespace qvfw::crop
