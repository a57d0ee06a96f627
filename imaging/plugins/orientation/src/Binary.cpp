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

// Turns a grey page into black and white: settings, noise, tone and background analysis settle how
// strict a local edge threshold is, and the helper library applies it. Both entry points judge
// noise, median-filter, correct tone and then analyse the background, in that order, because later
// steps work on the pixels the earlier ones left. OrientationOffset folds the findings into one
// number for Gray2BinImage. The status block carries results between steps and, when function bits
// are set, from an earlier call into this one. The orientation entry ends there, while TBinary2
// can also handle a margin, post-processing, a copy mark and packing.
constexpr int kHelperBudget = 0x100000;

using EdgeThreshold8u8u = bool (*)(const uint8_t*, int, uint8_t*, int, uint8_t*, int, IppiSize*, bool,
                                   int32_t, int32_t, int32_t, int32_t*, int32_t*, int32_t);
using BinarizeCombined = bool (*)(const uint8_t*, int, const uint8_t*, const uint8_t*, uint8_t, IppiSize*,
                                  int32_t, uint8_t*, int);

// The fallback is passed as decimal text so that a missing key and a present one take the same
// parsing path. A value that does not start with a number reads as 0, not as the fallback.
int ReadInt(const char* path, const char* section, const char* key, int fallback) {
    char value[256] = {};
    char def[32];
    std::snprintf(def, sizeof def, "%d", fallback);
    GetPrivateProfileString(section, key, def, value, sizeof value, path);
    return int(std::strtol(value, nullptr, 10));
}

} // namespace

// Base values are read first and the device section is added on top, so a device entry is a
// correction to the shared setting and not a replacement for it. Passing a null device leaves the
// base values as they are.
void GetDeviceParam(const char* path, const char* device, uint32_t* flags, int32_t p[kParamCount],
                    int32_t kernel[25]) {
    // Slots without a key below, such as 17, 18, 23 and 31, stay 0 after this; TBinary2 reads them
    // as switches, so a caller that wants them sets them afterwards.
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
    // With no entries in the file, bits 0 to 2 are set and the flags come out as 7. Bits 10 to 12
    // are read together as one number, the pre-filter level: Mode0 and Mode1 on give level 3. Bit
    // 13 starts the noise analysis only together with bit 2, which is on by default. Bits 28 to 31
    // form the function number that TBinary2 tests.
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
    // The setting is in thousandths: the fallback of 1 gives a sigma of 0.001. The device
    // corrections further down touch only slots 0 to 4, so the kernel can be built before them.
    CreateLogFilter(p[kParamGaussLogFilterM] / 1000.0, 5, kernel);
    p[kParamTextWide] = ReadInt(path, "FixParameters", "TextWide", 5);
    p[kParamBackGroundStep] = ReadInt(path, "FixParameters", "BackGroundStep", 4);
    if (device != nullptr) {
        static constexpr const char* kCorrections[5] = {"CONTRAST_COR0", "BRIGHT_COR0", "GAMMA_COR0", "EDGE0",
                                                        "BACKGROUND0"};
        // The five keys line up with slots 0 to 4, so their order in the array matters. An edge of
        // 3 with a device entry of -1 ends as 2.
        for (int i = 0; i < 5; ++i)
            p[i] += ReadInt(path, device, kCorrections[i], 0);
    }
}

// The first helper call fills planes E and L and two 64-bin histograms. One page-wide threshold is
// drawn from the histograms, and the second helper call combines it with both planes to write the
// result.
int Gray2BinImage(const uint8_t* grey, uint8_t* out, int height, int width, int t, int background, int weight,
                  int step, uint32_t flags, bool actualHeight, bool kernelVariant, int32_t* status,
                  int mode) {
    const int rows = actualHeight ? GetActualHeight(grey, width, height) : height;
    std::vector<uint8_t> E, L;
    try {
        // Both planes cover the full height and start at zero, because the edge pass may stop at a
        // smaller actual height while the final pass still reads every row.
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
    // Maps the offset to a strength between 5 and 100 that falls as t rises: t = 0 gives 26, t =
    // 21 gives 5, and from 22 on it stays 5; at -74 and below it is held at 100. The helper
    // receives 5 and 4 times this, so t = 0 passes 130 and 104.
    const int g = t < 22 ? std::min(26 - t, 100) : 5;
    int32_t histMin[64] = {}, histCentre[64] = {};
    IppiSize size{width, rows};
    if (!edges(grey, width, E.data(), width, L.data(), width, &size, kernelVariant, 5 * g, 4 * g, weight,
               histMin, histCentre, kHelperBudget))
        return -1;
    uint8_t thr = 0;
    CreateSTreshold(histMin, histCentre, 64, background, &thr, step);
    // Mode 2 replaces the computed threshold with the one in the status block, capped by the
    // maximum beside it: 90 with a maximum of 80 gives 80.
    if (mode == 2) {
        thr = uint8_t(status[kStatusMode2Threshold]);
        if (int(thr) > status[kStatusMode2Max]) thr = uint8_t(status[kStatusMode2Max]);
    }
    // Any function bit makes the flags at least 0x10000000. The threshold is then taken from the
    // status block and overrides the mode 2 choice too; otherwise the value used is stored there,
    // so a later call with function bits can repeat it.
    if (flags >= 0x10000000u)
        thr = uint8_t(status[kStatusThreshold]);
    else
        status[kStatusThreshold] = thr;
    // The edge pass worked on `rows`, but the output has to be filled for the whole page, hence a
    // second size.
    IppiSize whole{width, height};
    if (!binarize(grey, width, E.data(), L.data(), thr, &whole, kHelperBudget, out, width)) return -1;
    return 0;
}

// Combines the edge setting with the two analyses. The text sensitivity and the noise correction
// exclude each other: nar1 counts only while the sensitivity is 0, so the caller must settle that
// status field first.
int OrientationOffset(const int32_t* params, const int32_t* status, uint32_t flags, int nar1, int nar2) {
    const int e = params[kParamEdge];
    // Negative edge settings are doubled and positive ones halved, rounding down: -3 gives -6 and
    // 5 gives 2.
    const int base = e < 0 ? 2 * e : e / 2;
    const bool noise = (flags & kModeNoiseAuto) == kModeNoiseAuto;
    // On a class 1 histogram with no pre-filter level chosen, a negative noise correction is
    // dropped, so it cannot lower the offset.
    if (noise && nar1 < 0 && nar2 == 0 && status[kStatusHistClass] == 1) nar1 = 0;
    // With an edge of 4 and a sensitivity of 6 this gives 2 - 6 = -4, which Gray2BinImage turns
    // into a strength of 30.
    int offset = base - status[kStatusTextSens];
    if (noise && status[kStatusTextSens] == 0) offset += nar1;
    return offset;
}

// Besides reading `grey`, this may overwrite it, as it doubles as a work buffer when tone
// correction is off or fails. A helper failure and lack of memory both come back as -1.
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
    // The two low flag bits select the tone steps. Bit 1 is forced on when the background is to be
    // analysed or a brightness is set, so flags of 4 give 2. A result of 0 means the tone output
    // needs no buffer of its own.
    const uint32_t preMem = ((flags & kModeAnalyzeBackground) != 0 || params[kParamBrightness] != 0)
                                ? (flags & 3) | 2
                                : flags & 3;
    // Starts at zero so that without noise analysis the later tests and the offset see no
    // correction.
    int nar[6] = {};
    int level = int((flags >> 10) & 7);
    if ((flags & kModeNoiseAuto) == kModeNoiseAuto) {
        ImageNoiseFilterAnalyzeFunction(grey, height, width, nar);
        // The analysed level takes the place of the one in flag bits 10 to 12 and is kept in the
        // status block, where a later TBinary2 call with function 8 picks it up.
        level = status[kStatusPreFilter] = nar[2];
    }
    int maskSize = 0, kind = 0;
    const bool preFilter = PreFilterOfLevel(level, &maskSize, &kind);
    if (preFilter) {
        try {
            B.resize(n);
        } catch (const std::bad_alloc&) {
            return -1;
        }
    }
    // A is the tone output and B the median output. Without a pre-filter the tone step reads the
    // page itself, and with no tone bits it is also given the page as its destination.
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
    // Picks the last good image. If the tone step was off or failed, the filtered pixels are
    // copied over the page and used; if it failed without a pre-filter, the untouched page is
    // used. In the remaining cases the tone output stands.
    if (preFilter && (preMem == 0 || tone == -1)) {
        std::memcpy(grey, B.data(), n);
        W = grey;
    } else if (preMem != 0 && !preFilter && tone == -1) {
        W = grey;
    }
    // Cleared first because the analysis can leave this field untouched when it gives up, and an
    // old value would then shift the offset. The status block is passed as its result array, so
    // its entry 2 lands here.
    status[kStatusTextSens] = 0;
    if ((flags & kModeAnalyzeBackground) != 0 &&
        advancedprocess(W, height, width, 320, params, status, int((flags >> 7) & 7)) != 0)
        status[kStatusTextSens] = 0;
    // Dropping the sensitivity for these histogram classes also opens the way for nar[1], which
    // OrientationOffset adds only when the sensitivity is 0.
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

namespace zarn {

// params[18] picks the path: 3 takes a page that is already binary and only post-processes it, 1
// returns the plain conversion as bytes, 2 takes its threshold from the status block and handles
// the copy mark, and other values give the normal packed result.
int TBinary2(uint8_t* grey, uint8_t* out, int height, int width, int margin, int32_t* params, uint32_t flags,
             int32_t* status) {
    ZarnLog(kLogTrace, "iDTC TBinary2 GaussFilter {-52:barance -53:Nobarance} F[3:3]=%d]", -52);
    if (width < 9 || height < 9) {
        if (width > 0 && height > 0) std::memset(out, 0, size_t(height) * ((size_t(width) + 7) / 8));
        return -1;
    }
    const int mode = params[18];
    const uint32_t function = flags >> 28;
    const bool threadAuto = (flags & kModeThreadAuto) != 0;
    const size_t n = size_t(height) * size_t(width);
    std::vector<uint8_t> result;
    int Hp = height, Wp = width;
    try {
        if (mode == 3) {
            // The rest of this path expects 1 for white, so 255 is mapped to 1. The margin is not
            // applied here, and if post-processing fails the page goes on as it came.
            for (size_t i = 0; i < n; ++i)
                if (grey[i] == 255) grey[i] = 1;
            result.resize(n);
            if (PostProImage(grey, result.data(), height, width, params, flags, status, false,
                             params[kParamThreadNum]) != 0)
                result.assign(grey, grey + n);
        } else {
            Hp = height + 2 * margin, Wp = width + 2 * margin;
            if (margin > 0) {
                // The page is widened inside its own buffer. Each row moves to a higher address,
                // so going from the last row up overwrites only rows that have already moved; from
                // the top down, unread rows would be lost.
                for (int y = height - 1; y >= 0; --y)
                    std::memmove(grey + size_t(y + margin) * size_t(Wp) + size_t(margin),
                                 grey + size_t(y) * size_t(width), size_t(width));
                for (int y = 0; y < margin; ++y) {
                    std::memcpy(grey + size_t(y) * size_t(Wp) + size_t(margin),
                                grey + size_t(margin) * size_t(Wp) + size_t(margin), size_t(width));
                    std::memcpy(grey + size_t(Hp - 1 - y) * size_t(Wp) + size_t(margin),
                                grey + size_t(margin + height - 1) * size_t(Wp) + size_t(margin),
                                size_t(width));
                }
                // Runs after the top and bottom rows are copied, so that extending each row
                // sideways from its end pixels fills the corners as well.
                for (int y = 0; y < Hp; ++y) {
                    uint8_t* row = grey + size_t(y) * size_t(Wp);
                    std::memset(row, row[margin], size_t(margin));
                    std::memset(row + margin + width, row[margin + width - 1], size_t(margin));
                }
            }
            const size_t np = size_t(Hp) * size_t(Wp);
            // Functions 9 to 11 treat the page as already converted: the function bits are
            // stripped and the post-processing result goes straight to `out`, past the crop, the
            // copy mark and the packing.
            if (function >= 9 && function <= 11)
                return PostProImage(grey, out, Hp, Wp, params, flags & 0x0FFFFFFFu, status, threadAuto,
                                    params[kParamThreadNum]);
            status[kStatusCheck] = 0;
            std::vector<uint8_t> A(np), B(np);
            // Function 8 repeats earlier decisions: the pre-filter level, NAR0 and the threshold
            // come from the status block, and the noise and background analyses are skipped. The
            // block must therefore still hold the values of the run being repeated.
            const bool fixed = function == 8;
            const uint32_t preMem = ((flags & kModeAnalyzeBackground) != 0 || params[kParamBrightness] != 0)
                                        ? (flags & 3) | 2
                                        : flags & 3;
            int nar[6] = {};
            int level = int((flags >> 10) & 7);
            if ((flags & kModeNoiseAuto) == kModeNoiseAuto && !fixed) {
                ImageNoiseFilterAnalyzeFunction(grey, Hp, Wp, nar);
                level = status[kStatusPreFilter] = nar[2];
            }
            if (fixed) level = status[kStatusPreFilter];
            int maskSize = 0, kind = 0;
            const bool preFilter = PreFilterOfLevel(level, &maskSize, &kind);
            ZarnLog(kLogTrace, "iDTC NoiseAnalyze param=[Prefilter=%d NAR0=%d NAR4=%d NAR5=%d PreMem=%d]",
                    level, nar[0], nar[4], nar[5], (preMem != 0 ? 2 : 0) + (preFilter ? 1 : 0));
            const uint8_t* toneIn = grey;
            uint8_t* toneOut = preMem != 0 ? B.data() : grey;
            if (preFilter) {
                FilterMedianIpp(grey, A.data(), Hp, Wp, maskSize, kind);
                toneIn = A.data();
                toneOut = B.data();
            }
            if (!fixed) status[kStatusNar0] = nar[0];
            // The tone step takes its own switches in the top bits: flag bit 14 moves to bit 30,
            // and bit 31 marks a function 8 run.
            const uint32_t toneMode =
                preMem | ((flags & (1u << 14)) != 0 ? 1u << 30 : 0u) | (fixed ? 1u << 31 : 0u);
            const int tone = PreProImage(toneIn, Hp, Wp, params, toneMode, toneOut, status, 320);
            uint8_t* W = toneOut;
            if (preFilter && (preMem == 0 || tone == -1)) {
                std::memcpy(grey, A.data(), np);
                W = grey;
            } else if (preMem != 0 && !preFilter && tone == -1) {
                W = grey;
            }
            status[kStatusTextSens] = 0;
            int err = 0;
            if ((flags & kModeAnalyzeBackground) != 0 && !fixed)
                err = advancedprocess(W, Hp, Wp, 320, params, status, int((flags >> 7) & 7));
            // Remembered before the resets below, so the log can show both the analysed adjustment
            // and the one actually used.
            const int adjustment = status[kStatusTextSens];
            if (err != 0) status[kStatusTextSens] = 0;
            if ((flags & kModeNoiseAuto) == kModeNoiseAuto && !fixed &&
                (status[kStatusHistClass] == 1 ||
                 (status[kStatusHistClass] == 2 && status[kStatusNar0] == 1)))
                status[kStatusTextSens] = 0;
            ZarnLog(kLogTrace, "iDTC BackgroundAnalisys [Err=%d Ana:NotBK=%d Auto_Adjust=%d⇒%d]", err,
                    status[kStatusHistClass], adjustment, status[kStatusTextSens]);
            const int e = params[kParamEdge];
            // Positive edge settings lose one step before halving: 3 becomes 2 and adds 1, while 1
            // becomes 0 and adds nothing. What sets 1 apart from 0 is the kernel variant, chosen
            // below from the original value.
            const int ePrime = e > 0 ? e - 1 : e;
            int32_t shifted[kParamCount];
            // The reduced edge goes into a copy because the caller's block must keep the original
            // for the kernel choice and the post-processing.
            std::memcpy(shifted, params, sizeof shifted);
            shifted[kParamEdge] = ePrime;
            const int offset = OrientationOffset(shifted, status, flags, nar[1], nar[2]);
            const int64_t start = GetTimeCounter();
            if (W == A.data()) { // the conversion never writes over its input
                std::memcpy(grey, A.data(), np);
                W = grey;
            }
            if (Gray2BinImage(W, A.data(), Hp, Wp, offset, params[kParamBackground], params[kParamTextWide],
                              params[kParamBackGroundStep], flags, params[17] != 0, params[kParamEdge] > 0,
                              status, mode) != 0)
                return -1;
            ZarnLog(kLogSummary, "%s, Gray2BinImage took %u ms.", "ZarnBinarization.zarnu.TBinary2",
                    unsigned(GetTimeCounter() - start));
            // Has to come before post-processing, which receives both values. The raised parameter
            // stays in the caller's block after the return, while the flags are a local copy.
            if ((flags & kModeNoiseAuto) == kModeNoiseAuto && level >= 3) {
                params[6] += 2;
                flags |= 0x10;
            }
            if (mode == 1) {
                // A holds the plain conversion. It is the result in mode 1 and also the fallback
                // when post-processing fails, so such a failure does not fail the call.
                result = std::move(A);
            } else if (PostProImage(A.data(), B.data(), Hp, Wp, params, flags, status, threadAuto,
                                    params[kParamThreadNum]) == 0) {
                result = std::move(B);
            } else {
                result = std::move(A);
            }
            // Cuts the page back to height x width, since all later steps use that size and not
            // the widened one.
            if (margin > 0) {
                std::vector<uint8_t> crop(n);
                for (int y = 0; y < height; ++y)
                    std::memcpy(crop.data() + size_t(y) * size_t(width),
                                result.data() + size_t(y + margin) * size_t(Wp) + size_t(margin),
                                size_t(width));
                result = std::move(crop);
            }
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // Mode 1 writes one byte per pixel, with 1 turned into 255 and 0 left as it is, so `out` needs
    // height x width bytes here instead of the packed size.
    if (mode == 1) {
        for (size_t i = 0; i < n; ++i)
            out[i] = result[i] == 1 ? 255 : result[i];
        return 0;
    }
    // The mark is skipped when params[20] is 999 or params[31] is 1. A -1 from skipping or from
    // finding no place is only logged, and the page is packed and returned as a success either
    // way.
    if (mode == 2 || mode == 3) {
        if (params[23] == 0) params[23] = 1;
        const int rc =
            params[20] == 999 || params[31] == 1 ? -1 : MergeCopyMark(result.data(), height, width, params);
        ZarnLog(kLogTrace,
                "iDTC TBinary2 WaterMarkRemoval mode=%d CopyMark=%d[0:On 1:Off] orientation=%d "
                "rc=%2d(-1:passed)]",
                params[20], params[31], params[23], rc);
    }
    bin2pac(result.data(), out, height, width);
    return 0;
}

// Samples the page on a grid and sorts grey values by their binary result. The distance between
// the two histogram peaks stands for contrast, and the share of black samples for coverage.
void BinAIQC(const uint8_t* grey, const uint8_t* binary, int height, int width, int check,
             const int32_t* params, int32_t* status, int samples) {
    const int smaller = std::min(height, width);
    const int m = smaller >= 50 ? 50 : 0;
    // The grid step follows the shorter side without its margins: 2000 x 3000 pixels with 320
    // samples gives 1900 / 320 = 5. It is at least 1, so the loops always advance.
    const int s = std::max(1, (smaller - 2 * m) / std::max(1, samples));
    uint32_t black[64] = {}, other[64] = {};
    uint32_t blackCount = 0;
    for (int y = m; y < height - m; y += s)
        for (int x = m; x < width - m; x += s) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            if (binary[i] == 0) {
                // Four grey levels share a bin, so the peak distance compared below is counted in
                // bins: a limit of 10 means 40 grey levels.
                ++black[grey[i] / 4];
                ++blackCount;
            } else {
                ++other[grey[i] / 4];
            }
        }
    int pb = 0, po = 0;
    uint32_t max = 0;
    CreateHistMax(black, 64, &pb, &max);
    CreateHistMax(other, 64, &po, &max);
    // Only the low byte is replaced, and the higher bits survive. When both checks hit, the 4
    // written last replaces the 2.
    uint32_t& flagsByte = reinterpret_cast<uint32_t&>(status[kStatusCheck]);
    if ((check & 2) != 0 && std::abs(pb - po) < params[kParamTBContThreshold])
        flagsByte = (flagsByte & ~0xFFu) | 2u;
    // Number of grid samples: 2900 x 1900 / 25 = 220400 in the same example, so a limit of 50
    // percent flags the page above 110200 black samples.
    const uint32_t area = uint32_t((height - 2 * m) * (width - 2 * m) / (s * s));
    if ((check & 4) != 0 && area * uint32_t(params[kParamBPixelRThreshold]) / 100 < blackCount)
        flagsByte = (flagsByte & ~0xFFu) | 4u;
}

// Keeps the triples whose p and q differ, in their original order: p = {1, 2, 3} with q = {1, 5,
// 3} leaves just (2, 5). The output arrays need room for `count` entries. Each may be its own
// input array, because the write position never passes the read position.
void RemoveLoopSameness(const int* p, const int* q, const int* r, int count, int* po, int* qo, int* ro,
                        int* outCount) {
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (p[i] != q[i]) po[n] = p[i], qo[n] = q[i], ro[n++] = r[i];
    *outCount = n;
}

} // namespace zarn
