// Primitives computed by kernels of this library: neighbourhood medians, bit packing, value operations,
// colour conversion, plane copies and aligned allocation.
#include "Tools.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace Tools;

namespace {

// Rank selection over groups of pixels: each of the N neighbourhood values of kGroup pixels sits in its
// own row of `v`, and an odd-even transposition network sorts every column at once (the inner loops are
// plain min/max over contiguous bytes, which the compiler turns into vector code).
constexpr int kGroup = 64;

// Sorts each of the first count columns in ascending order down the N rows. Round 0 compares rows
// (0,1), (2,3) and so on, round 1 compares (1,2), (3,4), and N such alternating rounds are enough
// to sort N values whatever their order. The sequence of comparisons does not depend on the data.
// Columns from count onwards are left alone, so they may be uninitialised.
template <int N> void SortColumns(uint8_t (&v)[N][kGroup], int count) {
    for (int round = 0; round < N; ++round)
        for (int i = round & 1; i + 1 < N; i += 2)
            for (int x = 0; x < count; ++x) {
                // Both values are read before either row is written; otherwise the second store
                // would see the minimum instead of the original.
                const uint8_t a = v[i][x], b = v[i + 1][x];
                v[i][x] = std::min(a, b);
                v[i + 1][x] = std::max(a, b);
            }
}

// offsets[n] is the byte offset of neighbour n from the pixel; the k-th smallest value goes to dst.
template <int N>
void RankFilterRow(const uint8_t* src, uint8_t* dst, int width, const ptrdiff_t (&offsets)[N], int k) {
    // One row per neighbour, one column per pixel of the group. A short last group fills only the
    // first count columns.
    uint8_t v[N][kGroup];
    for (int x0 = 0; x0 < width; x0 += kGroup) {
        // A width of 100 gives one group of 64 and one of 36.
        const int count = std::min(kGroup, width - x0);
        for (int n = 0; n < N; ++n) {
            // The offsets are applied with no border handling, so the caller's src must have
            // readable pixels around the region. Since source rows are read again for later output
            // rows, dst must not overlap them.
            const uint8_t* p = src + x0 + offsets[n];
            for (int x = 0; x < count; ++x)
                v[n][x] = p[x];
        }
        SortColumns(v, count);
        // k counts from 0: after the sort, row k holds the k-th smallest value of each pixel, so k
        // = 2 of 5 is the median.
        std::memcpy(dst + x0, v[k], size_t(count));
    }
}

// Median over a plus-shaped neighbourhood: 5 values for the 3x3 mask, 9 for the 5x5 one. The arms
// reach one or two pixels beyond the region on each side, so src has to point into an image with
// at least that much margin. The region checks are given only the size of the region itself, not
// this margin.
OSErr MedianCross(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, IppiSize roi, int mask) {
    if (mask != ippMskSize3x3 && mask != ippMskSize5x5) return kParamErr;
    if (!ValidRegion(src, srcStep, roi, 1) || !ValidRegion(dst, dstStep, roi, 1)) return kParamErr;
    // Widened before the offsets are formed, so that 2 * s cannot overflow int.
    const ptrdiff_t s = srcStep;
    const ptrdiff_t cross3[5] = {0, -1, 1, -s, s};
    const ptrdiff_t cross5[9] = {0, -1, -2, 1, 2, -s, -2 * s, s, 2 * s};
    for (int y = 0; y < roi.height; ++y) {
        const uint8_t* in = src + ptrdiff_t(y) * srcStep;
        uint8_t* out = dst + ptrdiff_t(y) * dstStep;
        if (mask == ippMskSize3x3)
            RankFilterRow(in, out, roi.width, cross3, 2);
        else
            RankFilterRow(in, out, roi.width, cross5, 4);
    }
    return kNoErr;
}

// Median of a 3x3 neighbourhood in which the centre is listed several times, which makes an
// isolated change more likely to survive. With weight 3 the centre is kept if 3 to 5 of the
// neighbours are smaller and the rest larger; with weight 5, if 2 to 6 are. A centre of 200 among
// eight neighbours of 10 is replaced by 10 in both cases. Needs a readable margin of one pixel
// around the region.
OSErr MedianWeighted(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, IppiSize roi, int weight) {
    if (weight != 3 && weight != 5) return kParamErr;
    if (!ValidRegion(src, srcStep, roi, 1) || !ValidRegion(dst, dstStep, roi, 1)) return kParamErr;
    const ptrdiff_t s = srcStep;
    // The eight neighbours, then the centre counted `weight` times.
    const ptrdiff_t w3[11] = {-s - 1, -s, -s + 1, -1, 1, s - 1, s, s + 1, 0, 0, 0};
    // Offset 0 repeated gives the centre its weight without any special case in the sort. The
    // total of 13 is odd, so there is a single middle value.
    const ptrdiff_t w5[13] = {-s - 1, -s, -s + 1, -1, 1, s - 1, s, s + 1, 0, 0, 0, 0, 0};
    for (int y = 0; y < roi.height; ++y) {
        const uint8_t* in = src + ptrdiff_t(y) * srcStep;
        uint8_t* out = dst + ptrdiff_t(y) * dstStep;
        if (weight == 3)
            RankFilterRow(in, out, roi.width, w3, 5); // 6th smallest of 11
        else
            RankFilterRow(in, out, roi.width, w5, 6); // 7th smallest of 13
    }
    return kNoErr;
}

// Vector median: each output pixel is the one of the nine neighbours whose summed absolute channel
// differences to the others are smallest. Taking a whole pixel, rather than a median per channel,
// means no colour appears that was not in the neighbourhood. Needs a readable margin of one pixel
// around the region.
OSErr MedianColor(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, IppiSize roi, int mask) {
    if (mask != ippMskSize3x3) return kParamErr;
    if (!ValidRegion(src, srcStep, roi, 3) || !ValidRegion(dst, dstStep, roi, 3)) return kParamErr;
    for (int y = 0; y < roi.height; ++y) {
        uint8_t* out = dst + ptrdiff_t(y) * dstStep;
        for (int x = 0; x < roi.width; ++x) {
            // Pointers in row order, so px[4] is the centre and px[0] the upper left neighbour.
            const uint8_t* px[9];
            int n = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    px[n++] = src + ptrdiff_t(y + j) * srcStep + ptrdiff_t(x + i) * 3;
            // Each of the 36 pair distances counts for both pixels of the pair.
            int score[9] = {};
            for (int a = 0; a < 9; ++a)
                for (int b = a + 1; b < 9; ++b) {
                    // At most 3 * 255 = 765 a pair, and eight pairs a pixel, so a score stays
                    // within 6120.
                    const int d = std::abs(px[a][0] - px[b][0]) + std::abs(px[a][1] - px[b][1]) +
                                  std::abs(px[a][2] - px[b][2]);
                    score[a] += d;
                    score[b] += d;
                }
            // In a uniform area all scores are 0 and px[0] is copied, which has the same colour as
            // the centre.
            int best = 0;
            for (int a = 1; a < 9; ++a)
                if (score[a] < score[best]) best = a; // strictly lower: a tie keeps the earlier candidate
            std::memcpy(out + ptrdiff_t(x) * 3, px[best], 3);
        }
    }
    return kNoErr;
}

// Expands packed bits, the highest bit of a byte being the leftmost pixel, to bytes of 0 or 255.
// bitOffset, 0 to 7, is the position of the first pixel within the first byte of every row.
OSErr Convert1u8u(const uint8_t* src, int srcStep, int bitOffset, uint8_t* dst, int dstStep, IppiSize roi) {
    // Source rows are measured in bits: an offset of 3 and a width of 14 need 17 bits, so a step
    // of at least 3 bytes. The 64-bit arithmetic keeps srcStep * 8 from overflowing.
    if (src == nullptr || dst == nullptr || bitOffset < 0 || bitOffset > 7 || roi.width < 1 ||
        roi.height < 1 || dstStep < roi.width || int64_t(srcStep) * 8 < int64_t(bitOffset) + roi.width)
        return kParamErr;
    for (int y = 0; y < roi.height; ++y) {
        const uint8_t* in = src + ptrdiff_t(y) * srcStep;
        uint8_t* out = dst + ptrdiff_t(y) * dstStep;
        for (int x = 0; x < roi.width; ++x) {
            const int bit = bitOffset + x;
            // With an offset of 3, pixel 6 is bit 9: byte 1, mask 0x80 >> 1 = 0x40.
            out[x] = (in[bit >> 3] & (0x80 >> (bit & 7))) ? 255 : 0;
        }
    }
    return kNoErr;
}

// Packs bytes into bits, in the same bit order as Convert1u8u reads them. A pixel strictly above
// the threshold becomes 1; one equal to it becomes 0.
OSErr ReduceBits(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, int bitOffset, IppiSize roi,
                 uint8_t threshold) {
    if (src == nullptr || dst == nullptr || bitOffset < 0 || bitOffset > 7 || roi.width < 1 ||
        roi.height < 1 || srcStep < roi.width || int64_t(dstStep) * 8 < int64_t(bitOffset) + roi.width)
        return kParamErr;
    for (int y = 0; y < roi.height; ++y) {
        const uint8_t* in = src + ptrdiff_t(y) * srcStep;
        uint8_t* out = dst + ptrdiff_t(y) * dstStep;
        int x = 0;
        int bit = bitOffset;
        // Leading partial byte and every byte after it; untouched bits keep their values.
        while (x < roi.width) {
            // Each pass handles the pixels that fall into one destination byte. An offset of 3 and
            // a width of 14 take 5, 8 and 1 pixels, with masks 0x1F, 0xFF and 0x80.
            uint8_t& byte = out[bit >> 3];
            const int first = bit & 7;
            const int count = std::min(8 - first, roi.width - x);
            uint8_t set = 0, mask = 0;
            for (int i = 0; i < count; ++i) {
                const uint8_t m = uint8_t(0x80 >> (first + i));
                mask |= m;
                if (in[x + i] > threshold) set |= m;
            }
            // Clears just the covered bits before setting the new ones, so pixels left and right
            // of the region that share a byte with it survive.
            byte = uint8_t((byte & ~mask) | set);
            x += count;
            bit += count;
        }
    }
    return kNoErr;
}

// Works in place: values strictly below the threshold are replaced by value, and the threshold
// itself stays.
template <typename T> OSErr ThresholdLT(T* image, int step, IppiSize roi, T threshold, T value) {
    if (!ValidRegion(image, step, roi, int(sizeof(T)))) return kParamErr;
    for (int y = 0; y < roi.height; ++y) {
        // The step is in bytes, not in elements of T, so the row address is computed on a byte
        // pointer.
        T* row = reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(image) + ptrdiff_t(y) * step);
        for (int x = 0; x < roi.width; ++x)
            if (row[x] < threshold) row[x] = value;
    }
    return kNoErr;
}

// Converts between two interleaved three-channel images; code is the OpenCV conversion constant
// and decides the direction.
OSErr YuvInterleaved(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, IppiSize roi, int code) {
    if (!ValidRegion(src, srcStep, roi, 3) || !ValidRegion(dst, dstStep, roi, 3)) return kParamErr;
    // The Mat is only a header over the caller's memory. The cast is needed because its
    // constructor takes a non-const pointer; this image is only read.
    cv::Mat in(roi.height, roi.width, CV_8UC3, const_cast<uint8_t*>(src), size_t(srcStep));
    cv::Mat out(roi.height, roi.width, CV_8UC3, dst, size_t(dstStep));
    cv::cvtColor(in, out, code);
    // OpenCV keeps an output buffer whose size and type already match. Had it allocated another,
    // the result would not be in the caller's memory, so that is reported as an error.
    return out.data == dst ? kNoErr : kMemFullErr;
}

// The null test has to come first, as the later ones index the array. All three planes share one
// step.
bool ValidPlanes(const uint8_t* const planes[3], int step, IppiSize roi) {
    return planes != nullptr && ValidRegion(planes[0], step, roi, 1) &&
           ValidRegion(planes[1], step, roi, 1) && ValidRegion(planes[2], step, roi, 1);
}

// Channel i of the interleaved image goes to planes[i].
OSErr SplitPlanes(const uint8_t* src, int srcStep, uint8_t* const planes[3], int planeStep, IppiSize roi) {
    if (planes == nullptr) return kParamErr;
    if (!ValidRegion(src, srcStep, roi, 3) || !ValidPlanes(planes, planeStep, roi)) return kParamErr;
    cv::Mat in(roi.height, roi.width, CV_8UC3, const_cast<uint8_t*>(src), size_t(srcStep));
    std::vector<cv::Mat> out;
    for (int i = 0; i < 3; ++i)
        out.emplace_back(roi.height, roi.width, CV_8UC1, planes[i], size_t(planeStep));
    // The headers already have the right size and type, so the split writes straight into the
    // caller's planes.
    cv::split(in, out);
    return kNoErr;
}

// The reverse of SplitPlanes: planes[i] becomes channel i of dst.
OSErr MergePlanes(const uint8_t* const planes[3], int planeStep, uint8_t* dst, int dstStep, IppiSize roi) {
    if (planes == nullptr) return kParamErr;
    if (!ValidRegion(dst, dstStep, roi, 3) || !ValidPlanes(planes, planeStep, roi)) return kParamErr;
    std::vector<cv::Mat> in;
    for (int i = 0; i < 3; ++i)
        in.emplace_back(roi.height, roi.width, CV_8UC1, const_cast<uint8_t*>(planes[i]), size_t(planeStep));
    cv::Mat out(roi.height, roi.width, CV_8UC3, dst, size_t(dstStep));
    cv::merge(in, out);
    // The same test as in YuvInterleaved: the result counts only if it was written to dst itself.
    return out.data == dst ? kNoErr : kMemFullErr;
}

// Temporary interleaved image whose rows are 3 * width rounded up to 64 bytes.
struct Interleaved {
    // Stays null if the size is rejected or the allocation fails. The constructor reports nothing
    // else, so users must test it before use.
    uint8_t* data = nullptr;
    int step = 0;
    explicit Interleaved(IppiSize roi) {
        if (roi.width < 1 || roi.height < 1) return;
        // A width of 100 takes 300 bytes, rounded up to a step of 320.
        const int64_t s = (int64_t(roi.width) * 3 + 63) / 64 * 64;
        if (CheckedImageBytes(roi.width, roi.height, s) < 0) return;
        step = int(s);
        data = static_cast<uint8_t*>(std::malloc(size_t(s) * size_t(roi.height)));
    }
    ~Interleaved() { std::free(data); }
    // The destructor frees data, so a copy would free the same block twice.
    Interleaved(const Interleaved&) = delete;
    Interleaved& operator=(const Interleaved&) = delete;
};

// Allocates an image whose start and rows are aligned to 64 bytes. The caller owns the block and
// releases it with one of the Free functions below.
void* AlignedMalloc(int width, int height, int bytesPerPixel, int* step) {
    if (width < 1 || height < 1 || step == nullptr) return nullptr;
    // 100 pixels of 2 bytes take 200 bytes and get a step of 256. A multiple of 64 also makes the
    // total size one, as aligned_alloc expects for this alignment.
    const int64_t s = (int64_t(width) * bytesPerPixel + 63) / 64 * 64;
    // The first test makes the step fit the int it is returned in, and keeps the product in the
    // second within 64 bits.
    if (s > INT32_MAX || s * height > int64_t(INT32_MAX)) return nullptr;
    void* p = std::aligned_alloc(64, size_t(s) * size_t(height));
    // *step is written only on success; after a null result it keeps its old value.
    if (p != nullptr) *step = int(s);
    return p;
}

} // namespace

extern "C" {

IppStatus IPPShare_ippiFilterMedianCross_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst, int dstStep,
                                                IppiSize dstRoiSize, int mask) {
    return GuardIpp([&] { return MedianCross(pSrc, srcStep, pDst, dstStep, dstRoiSize, mask); });
}

IppStatus IPPShare_ippiFilterMedianWeightedCenter3x3_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst,
                                                            int dstStep, IppiSize dstRoiSize, int weight) {
    return GuardIpp([&] { return MedianWeighted(pSrc, srcStep, pDst, dstStep, dstRoiSize, weight); });
}

IppStatus IPPShare_ippiFilterMedianColor_8u_C3R(const uint8_t* pSrc, int srcStep, uint8_t* pDst, int dstStep,
                                                IppiSize dstRoiSize, int mask) {
    return GuardIpp([&] { return MedianColor(pSrc, srcStep, pDst, dstStep, dstRoiSize, mask); });
}

IppStatus IPPShare_ippiConvert_1u8u_C1R(const uint8_t* pSrc, int srcStep, int srcBitOffset, uint8_t* pDst,
                                        int dstStep, IppiSize roiSize) {
    return GuardIpp([&] { return Convert1u8u(pSrc, srcStep, srcBitOffset, pDst, dstStep, roiSize); });
}

// The noise, seed and dither arguments are accepted for the signature but have no effect: every
// pixel is compared with the one fixed threshold.
IppStatus IPPShare_ippiReduceBits_8u1u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst, int dstStep,
                                           int dstBitOffset, IppiSize roiSize, int /*noise*/, int /*seed*/,
                                           int /*ditherType*/, uint8_t threshold) {
    return GuardIpp(
        [&] { return ReduceBits(pSrc, srcStep, pDst, dstStep, dstBitOffset, roiSize, threshold); });
}

IppStatus IPPShare_ippiConvert_8u16s_C1R(const uint8_t* pSrc, int srcStep, int16_t* pDst, int dstStep,
                                         IppiSize roiSize) {
    return GuardIpp([&]() -> OSErr {
        // The destination is checked with 2 bytes a pixel, so its step must be given in bytes too.
        if (!ValidRegion(pSrc, srcStep, roiSize, 1) || !ValidRegion(pDst, dstStep, roiSize, 2))
            return kParamErr;
        for (int y = 0; y < roiSize.height; ++y) {
            const uint8_t* in = pSrc + ptrdiff_t(y) * srcStep;
            // Rows are found by byte step; the values 0 to 255 then widen to int16_t unchanged,
            // without scaling.
            auto* out = reinterpret_cast<int16_t*>(reinterpret_cast<uint8_t*>(pDst) + ptrdiff_t(y) * dstStep);
            for (int x = 0; x < roiSize.width; ++x)
                out[x] = in[x];
        }
        return kNoErr;
    });
}

IppStatus IPPShare_ippiThreshold_LTVal_8u_C1IR(uint8_t* pSrcDst, int srcDstStep, IppiSize roiSize,
                                               uint8_t threshold, uint8_t value) {
    return GuardIpp([&] { return ThresholdLT<uint8_t>(pSrcDst, srcDstStep, roiSize, threshold, value); });
}

IppStatus IPPShare_ippiThreshold_LTVal_16s_C1IR(int16_t* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                int16_t threshold, int16_t value) {
    return GuardIpp([&] { return ThresholdLT<int16_t>(pSrcDst, srcDstStep, roiSize, threshold, value); });
}

IppStatus IPPShare_ippiSet_8u_C1R(uint8_t value, uint8_t* pDst, int dstStep, IppiSize roiSize) {
    return GuardIpp([&]() -> OSErr {
        if (!ValidRegion(pDst, dstStep, roiSize, 1)) return kParamErr;
        // Row by row, so that bytes between the end of the region and the next row are not
        // touched.
        for (int y = 0; y < roiSize.height; ++y)
            std::memset(pDst + ptrdiff_t(y) * dstStep, value, roiSize.width);
        return kNoErr;
    });
}

IppStatus IPPShare_ippiRGBToYUV_8u_C3R(const uint8_t* pSrc, int srcStep, uint8_t* pDst, int dstStep,
                                       IppiSize roiSize) {
    return GuardIpp([&] { return YuvInterleaved(pSrc, srcStep, pDst, dstStep, roiSize, cv::COLOR_RGB2YUV); });
}

IppStatus IPPShare_ippiYUVToRGB_8u_C3R(const uint8_t* pSrc, int srcStep, uint8_t* pDst, int dstStep,
                                       IppiSize roiSize) {
    return GuardIpp([&] { return YuvInterleaved(pSrc, srcStep, pDst, dstStep, roiSize, cv::COLOR_YUV2RGB); });
}

// Converts into a temporary interleaved image, then splits it, so that Y, U and V end up in
// pDst[0], pDst[1] and pDst[2].
IppStatus IPPMini_ippiRGBToYUV_8u_C3P3R(const uint8_t* pSrc, int srcStep, uint8_t* const pDst[3], int dstStep,
                                        IppiSize roiSize) {
    return GuardIpp([&]() -> OSErr {
        // All arguments are checked before the temporary image is allocated, so bad ones give
        // kParamErr rather than a memory error.
        if (pDst == nullptr || !ValidRegion(pSrc, srcStep, roiSize, 3)) return kParamErr;
        if (!ValidPlanes(pDst, dstStep, roiSize)) return kParamErr;
        Interleaved tmp(roiSize);
        if (tmp.data == nullptr) return kMemFullErr;
        // Any non-zero code ends the call before the planes are written; the destructor of tmp
        // frees the buffer on each path.
        if (OSErr err = YuvInterleaved(pSrc, srcStep, tmp.data, tmp.step, roiSize, cv::COLOR_RGB2YUV))
            return err;
        return SplitPlanes(tmp.data, tmp.step, pDst, dstStep, roiSize);
    });
}

// The mirror of the planar RGB to YUV call: the planes are merged first, since the colour
// conversion takes interleaved pixels only.
IppStatus IPPMini_ippiYUVToRGB_8u_P3C3R(const uint8_t* const pSrc[3], int srcStep, uint8_t* pDst, int dstStep,
                                        IppiSize roiSize) {
    return GuardIpp([&]() -> OSErr {
        if (pSrc == nullptr || !ValidRegion(pDst, dstStep, roiSize, 3)) return kParamErr;
        if (!ValidPlanes(pSrc, srcStep, roiSize)) return kParamErr;
        Interleaved tmp(roiSize);
        if (tmp.data == nullptr) return kMemFullErr;
        if (OSErr err = MergePlanes(pSrc, srcStep, tmp.data, tmp.step, roiSize)) return err;
        return YuvInterleaved(tmp.data, tmp.step, pDst, dstStep, roiSize, cv::COLOR_YUV2RGB);
    });
}

IppStatus IPPMini_ippiCopy_8u_C3P3R(const uint8_t* pSrc, int srcStep, uint8_t* const pDst[3], int dstStep,
                                    IppiSize roiSize) {
    return GuardIpp([&] { return SplitPlanes(pSrc, srcStep, pDst, dstStep, roiSize); });
}

IppStatus IPPMini_ippiCopy_8u_P3C3R(const uint8_t* const pSrc[3], int srcStep, uint8_t* pDst, int dstStep,
                                    IppiSize roiSize) {
    return GuardIpp([&] { return MergePlanes(pSrc, srcStep, pDst, dstStep, roiSize); });
}

int16_t* IPPShare_ippiMalloc_16s_C1(int widthPixels, int heightPixels, int* pStepBytes) {
    return static_cast<int16_t*>(AlignedMalloc(widthPixels, heightPixels, 2, pStepBytes));
}

uint8_t* IPPMini_ippiMalloc_8u_C3(int widthPixels, int heightPixels, int* pStepBytes) {
    return static_cast<uint8_t*>(AlignedMalloc(widthPixels, heightPixels, 3, pStepBytes));
}

// Memory from aligned_alloc is released with plain free, and a null pointer is accepted.
void IPPShare_ippiFree(void* ptr) {
    std::free(ptr);
}
void IPPMini_ippiFree(void* ptr) {
    std::free(ptr);
}

// These kernels keep no global state that would need setting up, so the init calls just report
// success.
IppStatus IPPShare_ippStaticInit(void) {
    return ippStsNoErr;
}
IppStatus IPPMini_ippStaticInit(void) {
    return ippStsNoErr;
}
IppStatus IppInit(void) {
    return ippStsNoErr;
}

} // extern "C"
