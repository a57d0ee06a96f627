// Run-based labelling with 32-bit labels: the older build's GetLabelData32_FAST.
#pragma once

#include "glyphread/Label.h"

#include <cstdint>

extern "C" {

// The connected components of black pixels of a 1-bit image (most significant bit first), found from
// its horizontal runs. Only columns area->left to area->right are labelled (all without an area).
// With a limit, the limit's largest components by pixel count are kept, in their order, numbered
// 1 on. Each label has its box and, in `sum`, its pixel count. Groups, when both outputs are given:
// groupTable holds *groupCount + 1 values (0, the first label of each further group, the count).
// labelImage, when given, receives each label's number in its pixels. 0 with a new block of exactly
// *count labels (freed with free__), 1 when memory runs out, 8 when no component is found.
int GetLabelData32_FAST(LB32** labels, uint32_t* count, const uint8_t* bits, int width, int rows, int stride,
                        uint32_t* groupCount, uint32_t** groupTable, const LB_CLIP32* area, int keepDots,
                        int fourConnected, uint32_t limit, LB_IMAGE32* labelImage);
}
