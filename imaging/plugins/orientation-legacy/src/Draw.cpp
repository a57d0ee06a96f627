/*
 * Copies a grey picture into the top left corner of a buffer, and draws outlines by breaking them
 * down: a rectangle becomes four segments and a segment becomes single pixels. The byte layout of
 * drawn colours therefore sits in Draw_Pixel alone. Strides count pixels, not bytes, in both grey
 * and colour buffers.
 */
#include "Draw.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tryzarn {

int32_t FillData(uint8_t* destination, int32_t width, int32_t height, bool colour, const uint8_t* source,
                 int32_t sourceWidth, int32_t sourceHeight, int32_t channel) {
    if (sourceWidth > width || sourceHeight > height) return -1;
    if (colour && (channel < 0 || channel > 3)) return -2;
    for (int32_t y = 0; y < sourceHeight; ++y) {
        const uint8_t* from = source + size_t(y) * size_t(sourceWidth);
        if (!colour) {
            std::memcpy(destination + size_t(y) * size_t(width), from, size_t(sourceWidth));
            continue;
        }
        // Bytes outside the copied area keep their old values, so a caller who wants a blank
        // margin must clear the buffer first.
        uint8_t* row = destination + size_t(y) * size_t(width) * 3;
        for (int32_t x = 0; x < sourceWidth; ++x) {
            uint8_t* pixel = row + size_t(x) * 3;
            // Channels 1 to 3 set one byte and leave the other two, so three calls can build up a
            // colour picture. Channel 1 goes to byte 2 and channel 3 to byte 0.
            if (channel == 0)
                pixel[0] = pixel[1] = pixel[2] = from[x];
            else
                pixel[3 - channel] = from[x];
        }
    }
    return 0;
}

void Draw_Pixel(uint8_t* buffer, int32_t stride, int32_t, bool colour, int32_t x, int32_t y, uint8_t c1,
                uint8_t c2, uint8_t c3) {
    const size_t at = size_t(x) + size_t(y) * size_t(stride);
    if (!colour) {
        buffer[at] = c1;
        return;
    }
    buffer[3 * at + 2] = c1;
    buffer[3 * at + 1] = c2;
    buffer[3 * at] = c3;
}

void Draw_Line(uint8_t* buffer, int32_t stride, int32_t unused, bool colour, int32_t x1, int32_t y1,
               int32_t x2, int32_t y2, uint8_t c1, uint8_t c2, uint8_t c3) {
    // A vertical segment is drawn apart because the slope below would divide by zero.
    if (x1 == x2) {
        for (int32_t y = minimum(y1, y2); y <= maximum(y1, y2); ++y)
            Draw_Pixel(buffer, stride, unused, colour, x1, y, c1, c2, c3);
        return;
    }
    const double k = double(y2 - y1) / double(x2 - x1);
    // Stepping along the longer axis leaves no gaps. Offsets count from (x1, y1) and are cut
    // toward zero: from (0,0) to (4,2), x = 3 gives 1.5 and so y = 1.
    if (std::abs(x2 - x1) < std::abs(y2 - y1)) {
        const double inverse = 1.0 / k;
        for (int32_t y = minimum(y1, y2); y <= maximum(y1, y2); ++y)
            Draw_Pixel(buffer, stride, unused, colour, x1 + int32_t(std::trunc(inverse * (y - y1))), y, c1,
                       c2, c3);
    } else {
        for (int32_t x = minimum(x1, x2); x <= maximum(x1, x2); ++x)
            Draw_Pixel(buffer, stride, unused, colour, x, y1 + int32_t(std::trunc((x - x1) * k)), c1, c2, c3);
    }
}

void Draw_Rect(uint8_t* buffer, int32_t stride, int32_t unused, bool colour, int32_t x1, int32_t y1,
               int32_t x2, int32_t y2, uint8_t c1, uint8_t c2, uint8_t c3) {
    Draw_Line(buffer, stride, unused, colour, x1, y1, x2, y1, c1, c2, c3);
    Draw_Line(buffer, stride, unused, colour, x1, y2, x2, y2, c1, c2, c3);
    Draw_Line(buffer, stride, unused, colour, x1, y1, x1, y2, c1, c2, c3);
    Draw_Line(buffer, stride, unused, colour, x2, y1, x2, y2, c1, c2, c3);
}

} // namespace tryzarn
