// The noise stage of the overhead scanner's pipeline: a bilateral filter per colour plane.

#include "qv/device/GannetDistortion.h"
#include "qv/device/GannetPrimitives.h"

#include <cstring>

namespace qv::device {

int DeosNrRGBCustum(const GannetPrimitives& p, const KELVAIMG& in, KELVAIMG& out,
                    const GannetNoiseParams& params) {
    if (!p.HasNoiseStage()) return -1;
    const int W = in.width, H = in.lines;
    if (W % 4 != 0) return 3;
    if (!in.pixels || !out.pixels || out.pixels == in.pixels || W <= 0 || H <= 0 || in.rowBytes < 3 * W ||
        out.rowBytes < 3 * W || out.lines < H)
        return -1;
    const size_t plane = size_t(W) * size_t(H);
    // The output's buffer holds the three input planes one after the other while the stage works.
    uint8_t* planes[3] = {out.pixels, out.pixels + plane, out.pixels + 2 * plane};
    if (p.splitPlanes(in.pixels, in.rowBytes, planes, W, {W, H}) != 0) return -1;
    int step = 0;
    uint8_t* work = p.imageMalloc(W, H, &step);
    if (!work) return -1;
    const int level = params.pairs[0].level, strength = params.pairs[0].strength;
    const int r = level == 2 ? 2 : 1;
    const float sigma = strength == 0 ? 1.0f : float(strength * 96);
    uint8_t* result[3] = {work, work + plane, work + 2 * plane};
    int rc = 0;
    for (int k = 0; k < 3; ++k) {
        // Outside the filtered region the planes keep the input.
        std::memcpy(result[k], planes[k], plane);
        if (W > 2 * r && H > 2 * r && rc == 0) {
            const size_t at = size_t(r) * size_t(W) + size_t(r);
            if (p.bilateral(planes[k] + at, W, result[k] + at, W, {W - 2 * r, H - 2 * r},
                            {2 * r + 1, 2 * r + 1}, sigma, sigma) != 0)
                rc = -1;
        }
    }
    const uint8_t* merged[3] = {result[0], result[1], result[2]};
    if (rc == 0 && p.mergePlanes(merged, W, out.pixels, out.rowBytes, {W, H}) != 0) rc = -1;
    p.imageFree(work);
    return rc;
}

} // namespace qv::device
