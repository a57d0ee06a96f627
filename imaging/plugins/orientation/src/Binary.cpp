// The binarisation unit's settings and its orientation entry point.
#include "Binarization.h"
#include "Binding.h"
#include "Shims.h"
#include "ZarnLog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace zarn {

namespace {

constexpr int kHelperBudget = 0x100000;

using EdgeThreshold8u8u = bool (*)(const uint8_t*, int, uint8_t*, int, uint8_t*, int, IppiSize*, bool,
                                   int32_t, int32_t, int32_t, int32_t*, int32_t*, int32_t);
using BinarizeCombined = bool (*)(const uint8_t*, int, const uint8_t*, const uint8_t*, uint8_t, IppiSize*,
                                  int32_t, uint8_t*, int);

int ReadInt(const char* path, const char* section, const char* key, int fallback) {
    char value[256] = {};
    char def[32];
    std::snprintf(def, sizeof def, "%d", fallback);
    GetPrivateProfileString(section, key, def, value, sizeof value, path);
    return int(std::strtol(value, nullptr, 10));
}

} // namespace

void GetDeviceParam(const char* path, const char* device, uint32_t* flags, int32_t p[kParamCount],
                    int32_t kernel[25]) {
    std::fill(p, p + kParamCount, 0);
    *flags = 0;
    struct Key {
        int index;
        const char* key;
        int fallback;
    };
    static constexpr Key kInit[] = {{0, "CONTRAST_CORRECTION", 0},
                                    {1, "BRIGHTNESS_CORRECTION", 0},
                                    {2, "GAMMA_CORRECTION", 25},
                                    {3, "EDGE", 0},
                                    {4, "BACKGROUND", 0},
                                    {5, "TLC_PARAMETER", 0},
                                    {6, "TLA_PARAMETER", 0},
                                    {7, "NOISE_REMOVAL", 0},
                                    {10, "GaussLogFilterM", 1},
                                    {11, "THREAD_NUM", 1},
                                    {12, "LINEINITADJUST_PARAMETER", 0},
                                    {13, "TsenThreshold", 10},
                                    {14, "TBContThreshold", 50},
                                    {15, "BPixelRThreshold", 50},
                                    {19, "MarkRemovalAdjustMode", 0},
                                    {20, "MarkMode", 0},
                                    {21, "MarkOffsetX", 50},
                                    {22, "MarkOffsetY", 50}};
    for (const Key& k : kInit)
        p[k.index] = ReadInt(path, "InitParam", k.key, k.fallback);
    struct Bit {
        int bit;
        const char* key;
        int fallback;
    };
    static constexpr Bit kMode[] = {{0, "AUTO_CONTRAST", 1},
                                    {1, "PRE_PROC", 1},
                                    {2, "ANALYZE_BACKGROUND", 1},
                                    {3, "TEXT_LINE_CONNECTION", 0},
                                    {4, "TEXT_LINE_ADJUSTMENT", 0},
                                    {5, "THREAD_AUTO", 0},
                                    {6, "LINEINIT_ADJUST", 0},
                                    {7, "AIQC_TsenThreshold_Mode", 0},
                                    {8, "AIQC_TBContThreshold_Mode", 0},
                                    {9, "AIQC_BPixelRThreshold_Mode", 0},
                                    {10, "PreMedianFilter_Mode0", 0},
                                    {11, "PreMedianFilter_Mode1", 0},
                                    {12, "PreMedianFilter_Mode2", 0},
                                    {13, "PreMedianFilterAutoMode", 0},
                                    {28, "FunctionPress_Modeb0", 0},
                                    {29, "FunctionPress_Modeb1", 0},
                                    {30, "FunctionPress_Modeb2", 0},
                                    {31, "FunctionPress_Modeb3", 0}};
    for (const Bit& b : kMode)
        if (ReadInt(path, "Mode", b.key, b.fallback) != 0) *flags |= 1u << b.bit;
    CreateLogFilter(p[kParamGaussLogFilterM] / 1000.0, 5, kernel);
    p[kParamTextWide] = ReadInt(path, "FixParameters", "TextWide", 5);
    p[kParamBackGroundStep] = ReadInt(path, "FixParameters", "BackGroundStep", 4);
    if (device != nullptr) {
        static constexpr const char* kCorrections[5] = {"CONTRAST_COR0", "BRIGHT_COR0", "GAMMA_COR0", "EDGE0",
                                                        "BACKGROUND0"};
        for (int i = 0; i < 5; ++i)
            p[i] += ReadInt(path, device, kCorrections[i], 0);
    }
}

int Gray2BinImage(const uint8_t* grey, uint8_t* out, int height, int width, int t, int background, int weight,
                  int step, uint32_t flags, bool actualHeight, bool kernelVariant, int32_t* status,
                  int mode) {
    const int rows = actualHeight ? GetActualHeight(grey, width, height) : height;
    std::vector<uint8_t> E, L;
    try {
        E.assign(size_t(width) * size_t(height), 0);
        L.assign(size_t(width) * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        return 34;
    }
    if (width < 7 || height < 7) return -1;
    const HelperTable& h = helpers();
    auto edges = reinterpret_cast<EdgeThreshold8u8u>(h.GetEdgeThreshold8u8u);
    auto binarize = reinterpret_cast<BinarizeCombined>(h.BinarizeTo8uCombined);
    if (edges == nullptr || binarize == nullptr) return -1;
    const int g = t < 22 ? std::min(26 - t, 100) : 5;
    int32_t histMin[64] = {}, histCentre[64] = {};
    IppiSize size{width, rows};
    if (!edges(grey, width, E.data(), width, L.data(), width, &size, kernelVariant, 5 * g, 4 * g, weight,
               histMin, histCentre, kHelperBudget))
        return -1;
    uint8_t thr = 0;
    CreateSTreshold(histMin, histCentre, 64, background, &thr, step);
    if (mode == 2) {
        thr = uint8_t(status[kStatusMode2Threshold]);
        if (int(thr) > status[kStatusMode2Max]) thr = uint8_t(status[kStatusMode2Max]);
    }
    if (flags >= 0x10000000u)
        thr = uint8_t(status[kStatusThreshold]);
    else
        status[kStatusThreshold] = thr;
    IppiSize whole{width, height};
    if (!binarize(grey, width, E.data(), L.data(), thr, &whole, kHelperBudget, out, width)) return -1;
    return 0;
}

int OrientationOffset(const int32_t* params, const int32_t* status, uint32_t flags, int nar1, int nar2) {
    const int e = params[kParamEdge];
    const int base = e < 0 ? 2 * e : e / 2;
    const bool noise = (flags & kModeNoiseAuto) == kModeNoiseAuto;
    if (noise && nar1 < 0 && nar2 == 0 && status[kStatusHistClass] == 1) nar1 = 0;
    int offset = base - status[kStatusTextSens];
    if (noise && status[kStatusTextSens] == 0) offset += nar1;
    return offset;
}

int TBinaryOrientation(uint8_t* grey, uint8_t* out, int height, int width, int, int32_t* params,
                       uint32_t flags, int32_t* status) {
    ZarnLog(kLogTrace,
            "iDTC TBinaryOrientation GaussFilter (Orientation) {-52:barance -53:Nobarance} F[3:3]=%d]", -52);
    if (width <= 8 || height <= 8) {
        if (width > 0 && height > 0) std::memset(out, 0, size_t(height) * ((size_t(width) + 7) / 8));
        return -1;
    }
    status[kStatusCheck] = 0;
    const size_t n = size_t(height) * size_t(width);
    std::vector<uint8_t> A, B;
    try {
        A.resize(n);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const uint32_t preMem = ((flags & kModeAnalyzeBackground) != 0 || params[kParamBrightness] != 0)
                                ? (flags & 3) | 2
                                : flags & 3;
    // The noise analysis is not part of this unit yet: its results stay zero and the fixed level holds.
    int nar[6] = {};
    int level = int((flags >> 10) & 7);
    if ((flags & kModeNoiseAuto) == kModeNoiseAuto) level = status[kStatusPreFilter] = nar[2];
    int maskSize = 0, kind = 0;
    const bool preFilter = PreFilterOfLevel(level, &maskSize, &kind);
    if (preFilter) {
        try {
            B.resize(n);
        } catch (const std::bad_alloc&) {
            return -1;
        }
    }
    const uint8_t* toneIn = grey;
    uint8_t* toneOut = preMem != 0 ? A.data() : grey;
    if (preFilter) {
        FilterMedianIpp(grey, B.data(), height, width, maskSize, kind);
        toneIn = B.data();
        toneOut = A.data();
    }
    status[kStatusNar0] = nar[0];
    const int tone =
        PreProImage(toneIn, height, width, params, preMem | (flags & 0x80000000u), toneOut, status, 320);
    uint8_t* W = toneOut;
    if (preFilter && (preMem == 0 || tone == -1)) {
        std::memcpy(grey, B.data(), n);
        W = grey;
    } else if (preMem != 0 && !preFilter && tone == -1) {
        W = grey;
    }
    // The background analysis is not part of this unit yet: no text-sensitivity adjustment.
    status[kStatusTextSens] = 0;
    if ((flags & kModeNoiseAuto) == kModeNoiseAuto &&
        (status[kStatusHistClass] == 1 || (status[kStatusHistClass] == 2 && status[kStatusNar0] == 1)))
        status[kStatusTextSens] = 0;
    const int offset = OrientationOffset(params, status, flags, nar[1], nar[2]);
    const int rc =
        Gray2BinImage(W, out, height, width, offset, params[kParamBackground], params[kParamTextWide],
                      params[kParamBackGroundStep], flags, false, false, status, 0);
    return rc == 0 ? 0 : -1;
}

} // namespace zarn
