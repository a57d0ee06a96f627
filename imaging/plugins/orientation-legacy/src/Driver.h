// The orientation driver: one grey page's direction from its text lines.
#pragma once

#include "Engine.h"

#include <cstdint>

namespace tryzarn {

// Statuses of a detection.
inline constexpr int32_t kNoMemory = 0xFFFF;
inline constexpr int32_t kNoiseFailed = 0xFFFE;

// The page direction of an 8-bit grey page (rows `rowBytes` apart): 0, kNoiseFailed (no usable
// components after noise removal, the direction stays -1), kNoMemory or another failure status.
// The script classes of the horizontal and vertical lines start at -1.
int32_t auto_page_direction_detection_Helvo1(EngineSet* engines, uint8_t* page, const uint8_t* second,
                                             int32_t width, int32_t height, int32_t rowBytes,
                                             int32_t resolution, int32_t* direction, int32_t* bestScore,
                                             float* bestMargin, uint32_t* timers, const char* debug1,
                                             const char* debug2, int32_t* horizontalClass,
                                             int32_t* verticalClass);

} // namespace tryzarn
