#pragma once

// The image primitives the overhead scanner's pipeline binds by name from the image primitive
// library the daemon opened (C entry points with the primitive library's IPP-style signatures).

#include <cstdint>

namespace qv::device {

struct GannetIppiSize {
    int32_t width;
    int32_t height;
};
struct GannetIppiPoint {
    int32_t x;
    int32_t y;
};

struct GannetPrimitives {
    using RGBToYUV = int32_t (*)(const uint8_t* src, int srcStep, uint8_t* const dst[3], int dstStep,
                                 GannetIppiSize roi);
    using YUVToRGB = int32_t (*)(const uint8_t* const src[3], int srcStep, uint8_t* dst, int dstStep,
                                 GannetIppiSize roi);
    using Median = int32_t (*)(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, GannetIppiSize roi,
                               GannetIppiSize mask, GannetIppiPoint anchor);
    // Colour-misregistration stage.
    RGBToYUV rgbToYuvIrozure = nullptr; // "IPPMini_ippiRGBToYUV_8u_C3P3R"
    YUVToRGB yuvToRgb = nullptr;        // "IPPMini_ippiYUVToRGB_8u_P3C3R"
    Median median = nullptr;            // "IPPMini_ippiFilterMedian_8u_C1R"

    // Looks the names up in an opened library (dlopen handle); missing names stay null.
    static GannetPrimitives Bind(void* library);
    bool HasColourStage() const { return rgbToYuvIrozure && yuvToRgb && median; }
};

// The colour-misregistration correction of one band of RGB rows in place: the chroma planes are
// median-filtered over a (2hw + 1) x (2hh + 1) window, luminance is kept. False when a primitive is
// missing or a primitive fails.
bool AndOnIrozureHosei(const GannetPrimitives& p, uint8_t* rows, int width, int height, int hw, int hh);

} // namespace qv::device
