// Labelling of the 8-connected components of a binary image (0 foreground, anything else background)
// in two raster passes, components numbered in the raster order of their first pixel, and their boxes.
#pragma once

#include <cstdint>

namespace dewarp {

// A component's bounding box, inclusive.
struct rect {
    int32_t left, top, right, bottom;
};

class CLbl {
public:
    // Sets the image's first and last row and column to 255.
    static void RemoveEdgePixels(int width, int height, unsigned char* image);
    // Clears the image's frame, labels it and counts each component's pixels into counts[1..N]
    // (counts has room for N + 1 entries, N at most width x height). Returns N.
    static int LabelingScan8(int width, int height, unsigned char* image, int32_t* labels, int32_t* counts);
    static void GetBound(int width, int height, const int32_t* labels, int n, rect* boxes);
    // The same with 16-bit labels and no counts. An image with more provisional labels than 16 bits hold
    // is labelled with 32-bit labels; components beyond the 65535th are then left as background.
    static uint16_t LabelingScan8MemEco(int width, int height, unsigned char* image, uint16_t* labels);
    static void GetBoundMemEco(int width, int height, const uint16_t* labels, uint16_t n, rect* boxes);
};

} // namespace dewarp
