// Cleaning of a binary image holding one line of characters around its horizontal centre.
#pragma once

#include <cstdint>

extern "C" {
// Removes specks, overlong strokes, components outside the line's band and components cut off from
// the central string by wide gaps, in place. 0, or 4 (image untouched) when memory runs out before
// labelling; a labelling that fails or finds more than 1000 components leaves the image as it was.
int32_t GetCharImg(uint8_t* image, int32_t width, int32_t height, int32_t stride);
}
