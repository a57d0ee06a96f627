#pragma once

// The pairing of the two halves of an A3 carrier sheet, scanned one after the other, for the image
// server that joins them. One rule for every model that scans them.

#include "qv/device/QVDevTypes.h"

#include <cstdint>

namespace qv::device {

// The scan controller's carrier-sheet pairing flag: 0 none, 1 and 2 one half seen, 3 pair complete.
enum class A3PairFlag : uint8_t { None = 0, SecondHalfSeen = 1, FirstHalfSeen = 2, Complete = 3 };

// Moves `flag` on for a page with its scan parameters; `lastHalf` is the half code of the half that
// waits. 86 (a page that is no half, or a small carrier sheet, while a half waits), 87 (the same
// half twice) or 0xD0000001 (an unknown half code) refuse the page; `separateMode` (the profile's
// "CS Process Mode" 2) keeps the halves apart.
uint32_t PairA3CarrierSheetHalf(const QV_SCAN_PARAMS& params, A3PairFlag* flag, int32_t* lastHalf,
                                bool separateMode, const char* source);

} // namespace qv::device
