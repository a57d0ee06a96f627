// Copying a grey picture into a larger grey or colour buffer, and drawing pixels, segments and
// rectangle outlines into such buffers. Colour buffers hold three bytes a pixel; a colour (c1, c2, c3)
// stores c1 in the third byte, c2 in the second and c3 in the first. Nothing is clipped: every point
// drawn must lie inside the buffer.
#pragma once

#include <cstdint>

namespace tryzarn {

// 0, -1 when the source is wider or taller than the destination, -2 for a colour destination and a
// channel other than 0 (all three bytes) to 3.
int32_t FillData(uint8_t* destination, int32_t width, int32_t height, bool colour, const uint8_t* source,
                 int32_t sourceWidth, int32_t sourceHeight, int32_t channel);
void Draw_Pixel(uint8_t* buffer, int32_t stride, int32_t, bool colour, int32_t x, int32_t y, uint8_t c1,
                uint8_t c2, uint8_t c3);
void Draw_Line(uint8_t* buffer, int32_t stride, int32_t, bool colour, int32_t x1, int32_t y1, int32_t x2,
               int32_t y2, uint8_t c1, uint8_t c2, uint8_t c3);
void Draw_Rect(uint8_t* buffer, int32_t stride, int32_t, bool colour, int32_t x1, int32_t y1, int32_t x2,
               int32_t y2, uint8_t c1, uint8_t c2, uint8_t c3);
inline int32_t minimum(int32_t a, int32_t b) {
    return a < b ? a : b;
}
inline int32_t maximum(int32_t a, int32_t b) {
    return a > b ? a : b;
}

} // namespace tryzarn
