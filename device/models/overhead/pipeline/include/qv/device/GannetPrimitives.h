#pragma once

// The image primitives the overhead scanner's pipeline binds by name from the image primitive
// library the daemon opened (C entry points with the primitive library's IPP-style signatures).

#include <algorithm>
#include <cstdint>
#include <vector>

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
    using Filter32f = int32_t (*)(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep,
                                  GannetIppiSize roi, const float* kernel, GannetIppiSize kernelSize,
                                  GannetIppiPoint anchor);
    using ImageMalloc = uint8_t* (*)(int width, int height, int* step);
    using ImageFree = void (*)(void* image);
    using Bilateral = int32_t (*)(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep,
                                  GannetIppiSize roi, GannetIppiSize kernel, float valueSquareSigma,
                                  float positionSquareSigma);
    // Noise stage (the primitive library's bilateral filter of this platform).
    ImageMalloc imageMalloc = nullptr; // "IPPMini_ippiMalloc_8u_C3"
    ImageFree imageFree = nullptr;     // "IPPMini_ippiFree"
    RGBToYUV splitPlanes = nullptr;    // "IPPMini_ippiCopy_8u_C3P3R"
    YUVToRGB mergePlanes = nullptr;    // "IPPMini_ippiCopy_8u_P3C3R"
    Bilateral bilateral = nullptr;     // "OPCV_ippiFilterBilateral_8u_C1R"
    // Sharpness stage.
    Filter32f filter32f = nullptr; // "IPPMini_ippiFilter32f_8u_C3R"
    // Flicker stage.
    RGBToYUV rgbToYuvFlicker = nullptr; // "IPPMini_ippiRGBToYUV_8u_C3P3R" (required by the stage)
    Median filterMin = nullptr;         // "IPPMini_ippiFilterMin_8u_C1R"
    Median filterMax = nullptr;         // "IPPMini_ippiFilterMax_8u_C1R"
    // Colour-misregistration stage.
    RGBToYUV rgbToYuvIrozure = nullptr; // "IPPMini_ippiRGBToYUV_8u_C3P3R"
    YUVToRGB yuvToRgb = nullptr;        // "IPPMini_ippiYUVToRGB_8u_P3C3R"
    Median median = nullptr;            // "IPPMini_ippiFilterMedian_8u_C1R"

    // Looks the names up in an opened library (dlopen handle); missing names stay null.
    static GannetPrimitives Bind(void* library);
    bool HasColourStage() const { return rgbToYuvIrozure && yuvToRgb && median; }
    bool HasSharpnessStage() const { return filter32f != nullptr; }
    bool HasFlickerStage() const { return rgbToYuvFlicker && filterMin && filterMax; }
    bool HasNoiseStage() const { return imageMalloc && imageFree && splitPlanes && mergePlanes && bilateral; }
};

// The noise parameters: kind, three (level, strength) pairs and a closing word; the first pair is
// the one in use.
struct GannetNoiseParams {
    int32_t kind = 2;
    struct Pair {
        int32_t level;
        int32_t strength;
    } pairs[3] = {{2, 1}, {2, 1}, {2, 1}};
    int32_t last = 1;
};

// The noise stage: each colour plane bilateral-filtered (level 2: 5 x 5, else 3 x 3; squared sigmas
// strength x 96, or 1.0 for strength 0); a border of the mask radius keeps the input. `out` needs a
// pixel buffer of the input's size and may not be the input. 0 success, -1 a primitive or memory
// missing, 3 a width that is not a multiple of 4.
struct KELVAIMG;
int DeosNrRGBCustum(const GannetPrimitives& p, const KELVAIMG& in, KELVAIMG& out,
                    const GannetNoiseParams& params);

// The colour-misregistration correction of one band of RGB rows in place: the chroma planes are
// median-filtered over a (2hw + 1) x (2hh + 1) window, luminance is kept. False when a primitive is
// missing or a primitive fails.
bool AndOnIrozureHosei(const GannetPrimitives& p, uint8_t* rows, int width, int height, int hw, int hh);

// The flicker stage on a band of RGB rows in place: a row that differs from both neighbours is
// replaced by a vertical average where the luminance around it is flat (thresholds of the flicker
// record: u 210, t 1, v 25, rw 30, ra 35, rb 20, rc 23; margin 5). False when a primitive is missing.
bool FlickerFilter7(const GannetPrimitives& p, uint8_t* rows, int width, int height);

// The sharpness stage: the 5 x 5 sharpening kernel of a strength, convolved over a band of RGB rows
// (inset by the kernel radius, the bottom by one row more), then the change scaled by the gain table
// of the page line and the source value. `firstLine` is the page line of row 0.
class GannetSharpness {
public:
    static constexpr int kLines = 4700;
    GannetSharpness();
    // The kernel of a strength (level = strength up to 14, else (strength - 15) / 5, at most 6).
    void SetFuncDeosSub(int strength);
    const float* Kernel() const { return m_kernel; }
    uint8_t Gain(int line, int value) const {
        return m_gain[size_t(std::min(line, kLines - 1)) * 256 + size_t(value)];
    }
    bool Apply(const GannetPrimitives& p, uint8_t* rows, int width, int height, int firstLine) const;

private:
    float m_kernel[25];
    std::vector<uint8_t> m_gain; // kLines x 256
};

} // namespace qv::device
