/*
 * Per-pixel loops over 8-bit image rows, collected by fakePrimitives into one function table whose
 * window filters are either computed in full or reduced to a row copy. Steps count bytes, colour
 * data is three interleaved bytes or three planes, and each function returns 0 without checking
 * its arguments. The computed window filters read around each pixel by the size and anchor given,
 * so the caller has to provide readable border pixels outside the region.
 */
#pragma once

// Image primitives for tests, standing in for the primitive library: colour conversion and a plain
// median filter.

#include "../pipeline/tests/FakeNoisePrimitives.h"
#include "qv/device/GannetPrimitives.h"

#include <algorithm>
#include <vector>

namespace qv::device::devtest {

inline int32_t fakeRgbToYuv(const uint8_t* src, int srcStep, uint8_t* const dst[3], int dstStep,
                            GannetIppiSize r) {
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const uint8_t* p = src + y * srcStep + x * 3;
            // The weights add up to 256, so a grey pixel keeps its value exactly, and 255 gives
            // (65280 + 128) >> 8 = 255, which needs no clamp.
            const int Y = (77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8;
            dst[0][y * dstStep + x] = uint8_t(Y);
            // Colour planes hold half the difference to Y, centred on 128. Pure blue has Y = 29,
            // so this plane gets ((255 - 29) >> 1) + 128 = 241. The shift drops the lowest bit, so
            // a round trip can be off by one.
            dst[1][y * dstStep + x] = uint8_t(std::clamp(((p[2] - Y) >> 1) + 128, 0, 255));
            dst[2][y * dstStep + x] = uint8_t(std::clamp(((p[0] - Y) >> 1) + 128, 0, 255));
        }
    return 0;
}
inline int32_t fakeYuvToRgb(const uint8_t* const src[3], int srcStep, uint8_t* dst, int dstStep,
                            GannetIppiSize r) {
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const int Y = src[0][y * srcStep + x], U = (src[1][y * srcStep + x] - 128) * 2,
                      V = (src[2][y * srcStep + x] - 128) * 2;
            // Green comes from solving the Y equation with the unclamped R and B. For the blue
            // pixel above, Y = 29, U = 226 and V = -30 give R = -1, B = 255 and G = 106 / 150 = 0;
            // clamping then turns R into 0.
            const int R = Y + V, B = Y + U, G = (256 * Y - 77 * R - 29 * B) / 150;
            uint8_t* p = dst + y * dstStep + x * 3;
            p[0] = uint8_t(std::clamp(R, 0, 255));
            p[1] = uint8_t(std::clamp(G, 0, 255));
            p[2] = uint8_t(std::clamp(B, 0, 255));
        }
    return 0;
}
inline int32_t fakeMedian(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, GannetIppiSize r,
                          GannetIppiSize m, GannetIppiPoint a) {
    // One buffer serves all pixels and is refilled for each, because nth_element reorders it. The
    // window must have at least one cell.
    std::vector<uint8_t> v(size_t(m.width) * size_t(m.height));
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            size_t n = 0;
            for (int dy = 0; dy < m.height; ++dy)
                for (int dx = 0; dx < m.width; ++dx)
                    v[n++] = src[(y + dy - a.y) * srcStep + (x + dx - a.x)];
            // Only the middle element has to be in place, so a full sort is not needed. An even
            // count takes the upper middle: of 4 values, index 2.
            std::nth_element(v.begin(), v.begin() + long(n / 2), v.end());
            dst[y * dstStep + x] = v[n / 2];
        }
    return 0;
}
// The float filter as a real convolution (slow: for small bands only).
inline int32_t fakeConvolution(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, GannetIppiSize r,
                               const float* k, GannetIppiSize ks, GannetIppiPoint a) {
    // Here x counts bytes, not pixels, and the kernel moves in steps of 3 bytes, so each channel
    // is filtered only with itself. The kernel is applied as stored, without mirroring.
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width * 3; ++x) {
            float s = 0;
            for (int dy = 0; dy < ks.height; ++dy)
                for (int dx = 0; dx < ks.width; ++dx)
                    s += k[dy * ks.width + dx] * src[(y + dy - a.y) * srcStep + x + (dx - a.x) * 3];
            dst[y * dstStep + x] = uint8_t(std::clamp(int(s + 0.5f), 0, 255));
        }
    return 0;
}
// The float filter for whole pages: the image as it is (what a sharpening kernel does to flat areas).
inline int32_t fakeFilter32f(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, GannetIppiSize r,
                             const float*, GannetIppiSize, GannetIppiPoint) {
    // Kernel and anchor are ignored, so nothing outside the region is read.
    for (int y = 0; y < r.height; ++y)
        std::copy(src + y * srcStep, src + y * srcStep + r.width * 3, dst + y * dstStep);
    return 0;
}
template <bool Max>
int32_t fakeMinMax(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, GannetIppiSize r,
                   GannetIppiSize m, GannetIppiPoint a) {
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            // The starting value is the one that any pixel can replace: 0 for a maximum, 255 for a
            // minimum.
            int v = Max ? 0 : 255;
            for (int dy = 0; dy < m.height; ++dy)
                for (int dx = 0; dx < m.width; ++dx) {
                    const int s = src[(y + dy - a.y) * srcStep + (x + dx - a.x)];
                    v = Max ? std::max(v, s) : std::min(v, s);
                }
            dst[y * dstStep + x] = uint8_t(v);
        }
    return 0;
}
// A window filter that hands its input on (what median, minimum and maximum do to flat areas).
inline int32_t fakeWindowCopy(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, GannetIppiSize r,
                              GannetIppiSize, GannetIppiPoint) {
    // Single-channel data, so a row is r.width bytes, against three times that in fakeFilter32f.
    for (int y = 0; y < r.height; ++y)
        std::copy(src + y * srcStep, src + y * srcStep + r.width, dst + y * dstStep);
    return 0;
}
// The primitives; `exact` gives real window filters (slow on whole pages), otherwise they pass
// their input on.
inline GannetPrimitives fakePrimitives(bool exact = false) {
    GannetPrimitives p;
    // The two conversion entries share one function and do not depend on `exact`.
    p.rgbToYuvFlicker = fakeRgbToYuv;
    p.filterMin = exact ? fakeMinMax<false> : fakeWindowCopy;
    p.filterMax = exact ? fakeMinMax<true> : fakeWindowCopy;
    p.filter32f = exact ? fakeConvolution : fakeFilter32f;
    p.rgbToYuvIrozure = fakeRgbToYuv;
    p.yuvToRgb = fakeYuvToRgb;
    p.median = exact ? fakeMedian : fakeWindowCopy;
    addFakeNoisePrimitives(p, exact);
    return p;
}

} // namespace qv::device::devtest
