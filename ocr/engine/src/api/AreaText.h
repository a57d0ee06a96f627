// The geometry of the working image of an area request.
#pragma once

#include "glyphread/VumoOcr.h"

#include <cstdint>

extern "C" {
// The working image starts at the byte holding the area's left edge on its top row; it is
// (right & ~7) - (left & ~7) + 8 pixels wide and bottom - top + 1 rows high.
void GetCutImageInfo(uint8_t** start, int32_t* bufferWidth, int32_t* height, int32_t* imageWidth,
                     int32_t* rowBytes, const VUMOOCR_IMAGE* image);
}
