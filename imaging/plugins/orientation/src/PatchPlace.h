// Cutting text lines out of the page, scaling them to the network's height, and choosing where along
// a line the network's window starts.
#pragma once

#include "TextLine.h"

#include <cstdint>

namespace zarn {

constexpr int32_t kPatchNoMemory = 65535;

// Cuts `box` (inclusive) out of `source`; `vertical` 1 turns it a quarter turn clockwise so that the
// text runs along the rows. The out image is the caller's (delete[]).
int32_t ImgCrop(uint8_t*& out, int32_t& outWidth, int32_t& outHeight, const uint8_t* source,
                int32_t sourceStep, int32_t sourceHeight, tagRECT box, int32_t vertical);
// As ImgCrop, scaled bilinearly to `targetHeight` rows; the factor used, or 65535 without memory.
float ResizeImgCrop(uint8_t*& out, int32_t& outWidth, int32_t& outHeight, const uint8_t* source,
                    int32_t sourceWidth, int32_t sourceHeight, tagRECT box, int32_t targetHeight,
                    int32_t vertical);

// Start of the network window at the centre, a sixth and two thirds of a binary line (0 = ink): the
// left edge of the qualifying character nearest to the target start, else the target start.
void GetPatchPos(uint8_t* image, int32_t width, int32_t height, int32_t& position, int32_t mode);
void GetPatchPos_left(uint8_t* image, int32_t width, int32_t height, int32_t& position, int32_t mode);
void GetPatchPos_right(uint8_t* image, int32_t width, int32_t height, int32_t& position, int32_t mode);

// The width stretch for lines of tall narrow characters; 1 when none is needed.
float checkratio(uint8_t* image, int32_t width, int32_t height);

// The band across the text direction that holds most of the line's ink.
int32_t GetBaseLine(const uint8_t* grey, int32_t step, int32_t height, tagRECT in, tagRECT& out,
                    int32_t vertical);

} // namespace zarn
