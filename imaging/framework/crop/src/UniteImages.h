// The carrier-sheet unite of the one-page pipeline: the two sides of a carrier sheet become one page
// that joins their halves, or the content of one side cut out and centred on a page.
#pragma once

#include "UnitePaper.h"

namespace qvfw::crop {

// Result codes of the unite drivers beyond those of the side records.
enum : int32_t {
    kUniteSameSide = 1001,
    kUniteBadSides = 1002,
    kUniteBadSizeProperty = 1003,
    kUniteNoSize = 1005,
    kUniteSmallSheet = 2000
};
// Output kinds: which description takes the new image's size.
enum : int32_t { kOutNone = 0, kOutSingle = 1, kOutJoined = 2 };

// Scanner-type number to unite mode; -1 for a type that is not served.
int32_t UniteModeOf(int32_t scannerType);

// The page of this pass from the two sides; *handleOut receives the result's pixels (null when the
// code is 0 and no image is made), freed with std::free.
int32_t kelvaunite_processCarrierSheetImage(KELVAIMG* result, uint8_t** handleOut, int32_t* kindOut,
                                            int32_t pass, int32_t joinSides, int32_t reserved, KELVAIMG front,
                                            KELVAIMG back, int32_t uniteMode, int16_t languageId,
                                            int32_t* frontClassOut, int32_t* backClassOut);
int32_t kelvaunite_getUniteFBImage(KELVAIMG* result, uint8_t** handleOut, const KELVAIMG* front,
                                   const KELVAIMG* back, int32_t reserved, int32_t uniteMode,
                                   int16_t languageId);
int32_t kelvaunite_getSimplexImage(KELVAIMG* result, uint8_t** handleOut, const KELVAIMG* front,
                                   const KELVAIMG* back, int32_t reserved, int32_t pass, int32_t uniteMode,
                                   int16_t languageId, int32_t frontClass, int32_t backClass);
// Centres the 24- or 32-bit content on the canvas, cutting its middle where it is larger. 0 or 1004.
int32_t pasteCropImageSimplex(CABitmap& canvas, const CABitmap& content);

OSErr QDUniteImages(QVIMG** out, QVIMG* front, ImageDescriptionExHandle frontDesc, QVIMG* back,
                    ImageDescriptionExHandle backDesc, int32_t pass, int32_t joinSides, int32_t reserved,
                    void* context, uint8_t eScan, int32_t scannerType, int16_t languageId,
                    int32_t* frontClassOut, int32_t* backClassOut);

} // namespace qvfw::crop
