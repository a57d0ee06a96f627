/*
 * Hands a page record to the primitive library's 8-bit rotation and returns that call's code
 * unchanged; a depth of 24 takes the three-channel entry, and other depths take the one-channel
 * entry.
 */
#include "CropRotate.h"

#include "Internal.h"

#include <qv/pixel/Primitives.h>

namespace qvfw::crop {

namespace {
constexpr int kLinear = 2;
}

int32_t RotateIntoCut(const KELVAIMG* page, uint8_t* dst, int32_t dstStep, int32_t width, int32_t height,
                      double angle, double xShift, double yShift) {
    const IppiSize size{page->nWidth, page->nHeight};
    // The source rectangle spans the full page, so the box in nStartX to nEndY has no effect on
    // the turn.
    const IppiRect src{0, 0, page->nWidth, page->nHeight}, dstRect{0, 0, width, height};
    return page->nDepth == 24
               ? qvfw::QVMac_ippiRotate_8u_C3R(page->pData, size, page->nLineBytes, src, dst, dstStep,
                                               dstRect, angle, xShift, yShift, kLinear)
               : qvfw::QVMac_ippiRotate_8u_C1R(page->pData, size, page->nLineBytes, src, dst, dstStep,
                                               dstRect, angle, xShift, yShift, kLinear);
}

void RotateShift(double x, double y, double angle, double* xShift, double* yShift) {
    qvfw::QVMac_ippiGetRotateShift(x, y, angle, xShift, yShift);
}

} // namespace qvfw::crop
