#pragma once

// The noise stage's primitives for tests, standing in for the primitive library: image allocation,
// plane split and merge, and a bilateral filter that either hands its input on or records its call
// and writes a box mean (what a bilateral filter does to fine noise on a flat area).

#include "qv/device/GannetPrimitives.h"

#include <cstdlib>
#include <cstring>

namespace qv::device::devtest {

inline uint8_t* fakeImageMalloc(int w, int h, int* step) {
    if (w <= 0 || h <= 0 || !step) return nullptr;
    *step = w * 3;
    return static_cast<uint8_t*>(std::malloc(size_t(w) * size_t(h) * 3));
}
inline void fakeImageFree(void* p) {
    std::free(p);
}
inline int32_t fakeSplit(const uint8_t* src, int srcStep, uint8_t* const dst[3], int dstStep,
                         GannetIppiSize r) {
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            for (int c = 0; c < 3; ++c)
                dst[c][y * dstStep + x] = src[y * srcStep + x * 3 + c];
    return 0;
}
inline int32_t fakeMerge(const uint8_t* const src[3], int srcStep, uint8_t* dst, int dstStep,
                         GannetIppiSize r) {
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            for (int c = 0; c < 3; ++c)
                dst[y * dstStep + x * 3 + c] = src[c][y * srcStep + x];
    return 0;
}
inline int32_t fakeBilateralCopy(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, GannetIppiSize r,
                                 GannetIppiSize, float, float) {
    for (int y = 0; y < r.height; ++y)
        std::memcpy(dst + y * dstStep, src + y * srcStep, size_t(r.width));
    return 0;
}

// The last bilateral call's mask and sigmas.
struct BilateralCall {
    int calls = 0;
    GannetIppiSize roi{0, 0}, mask{0, 0};
    float valueSigma = 0, positionSigma = 0;
};
inline BilateralCall& lastBilateral() {
    static BilateralCall call;
    return call;
}
inline int32_t fakeBilateralMean(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, GannetIppiSize r,
                                 GannetIppiSize m, float v, float p) {
    BilateralCall& c = lastBilateral();
    ++c.calls, c.roi = r, c.mask = m, c.valueSigma = v, c.positionSigma = p;
    const int hx = m.width / 2, hy = m.height / 2;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            int sum = 0;
            for (int dy = -hy; dy <= hy; ++dy)
                for (int dx = -hx; dx <= hx; ++dx)
                    sum += src[(y + dy) * srcStep + x + dx];
            dst[y * dstStep + x] = uint8_t(sum / (m.width * m.height));
        }
    return 0;
}

inline void addFakeNoisePrimitives(GannetPrimitives& p, bool exact = false) {
    p.imageMalloc = fakeImageMalloc;
    p.imageFree = fakeImageFree;
    p.splitPlanes = fakeSplit;
    p.mergePlanes = fakeMerge;
    p.bilateral = exact ? fakeBilateralMean : fakeBilateralCopy;
}

} // namespace qv::device::devtest
