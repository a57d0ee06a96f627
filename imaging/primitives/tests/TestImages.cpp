/*
 * Builds a zeroed QVIMG header around existing pixels, deriving nSize from row length and height.
 */
#include "TestImages.h"

namespace pixeltest {

QVIMG View(uint8_t* data, int depth, int width, int height, int bpl) {
    QVIMG v{};
    v.pData = data;
    v.nDepth = depth;
    v.nWidth = width;
    v.nHeight = height;
    v.nBPL = bpl;
    v.nSize = bpl * height;
    return v;
}

} // namespace pixeltest
