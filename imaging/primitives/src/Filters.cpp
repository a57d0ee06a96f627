// Neighbourhood filters over OpenCV. Each works on a window of the caller's buffer that holds every pixel
// the operation touches, so OpenCV's own border handling is never reached for the pixels that are kept.
#include "Filters.h"
#include "Tools.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Tools;

namespace qvpixel {

// Convolves a region with a float kernel. filter2D correlates, so it is given the reversed kernel,
// and output pixel x then weighs kernel.cols source pixels from x + anchor.x - 2 * g onwards. The
// result is complete in a Mat of its own before dst is written, so dst may be the source region
// itself.
OSErr LinearFilter(const void* src, int srcStep, void* dst, int dstStep, IppiSize roi, const cv::Mat& kernel,
                   IppiPoint anchor, int type) {
    const int bpp = BytesPerPixel(type);
    if (!ValidRegion(src, srcStep, roi, bpp) || !ValidRegion(dst, dstStep, roi, bpp)) return kParamErr;
    cv::Mat reversed;
    if (OSErr err = CreateKernelMatReverse(reversed, kernel)) return err;
    const int kw = kernel.cols, kh = kernel.rows;
    const int g = kw / 2, h = kh / 2;
    cv::Mat window;
    // The window is larger than the region by the even part of the kernel size. With kernel width
    // 5 and anchor.x 2 it starts at 2 - 4 = -2 and is roi.width + 4 wide, so the caller's buffer
    // must hold two more pixels on either side.
    if (OSErr err = CreateAndCutImageMat(window, src, type, srcStep, anchor.x - 2 * g, anchor.y - 2 * h,
                                         roi.width + (kw & ~1), roi.height + (kh & ~1)))
        return err;
    cv::Mat result;
    // Depth -1 keeps the source's depth, so sums are rounded and clamped to its range.
    cv::filter2D(window, result, -1, reversed, cv::Point(g, h), 0, cv::BORDER_REFLECT_101);
    if (result.empty()) return kMemFullErr;
    // Column g and row h of the result are the first whose kernel lay wholly inside the window, so
    // the copy starts there and the pixels made from invented borders are dropped.
    CopyImageMatData(result, {g, h}, dst, dstStep, {0, 0}, {roi.width, roi.height});
    return kNoErr;
}

// Applies the kernel as given, without dividing by its sum, to each interleaved channel on its
// own. Weights that do not add up to 1 therefore change the brightness.
OSErr FloatFilter8u(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, IppiSize roi,
                    const float* kernel, IppiSize kernelSize, IppiPoint anchor, int channels) {
    if (src == nullptr) return kParamErr;
    cv::Mat k;
    if (OSErr err = CreateKernelMat(k, kernel, CV_32F, kernelSize.width, kernelSize.height)) return err;
    return LinearFilter(src, srcStep, dst, dstStep, roi, k, anchor, CV_8UC(channels));
}

// Takes odd, square windows only and has no anchor parameter: the window is centred, so src needs
// k / 2 pixels of border on all four sides.
OSErr Bilateral8u(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, IppiSize roi,
                  IppiSize kernelSize, float valSquareSigma, float posSquareSigma) {
    const int k = kernelSize.width;
    if (src == nullptr || k != kernelSize.height || k < 1 || (k & 1) == 0) return kParamErr;
    if (!ValidRegion(src, srcStep, roi, 1) || !ValidRegion(dst, dstStep, roi, 1)) return kParamErr;
    const int g = k / 2;
    cv::Mat window;
    if (OSErr err = CreateAndCutImageMat(window, src, CV_8UC1, srcStep, -g, -g, roi.width + k - 1,
                                         roi.height + k - 1))
        return err;
    cv::Mat result;
    // The parameters are variances while OpenCV wants sigmas, value first and distance second.
    // Negative input is raised to 0 so that the root is defined. The filter cannot work in place,
    // which is why it writes to a separate result.
    cv::bilateralFilter(window, result, k, std::sqrt(std::max(0.f, valSquareSigma)),
                        std::sqrt(std::max(0.f, posSquareSigma)), cv::BORDER_REFLECT_101);
    if (result.empty()) return kMemFullErr;
    CopyImageMatData(result, {g, g}, dst, dstStep, {0, 0}, {roi.width, roi.height});
    return kNoErr;
}

} // namespace qvpixel

namespace {

using qvpixel::LinearFilter;

// Integer front end of LinearFilter; `type` sets both the depth and the channel count of source
// and destination.
OSErr IntFilter(const void* src, int srcStep, void* dst, int dstStep, IppiSize roi, const int32_t* kernel,
                IppiSize kernelSize, IppiPoint anchor, int divisor, int type) {
    if (src == nullptr || divisor == 0) return kParamErr;
    cv::Mat k;
    if (OSErr err = CreateKernelMat(k, kernel, CV_32S, kernelSize.width, kernelSize.height)) return err;
    cv::Mat kf;
    // Dividing the weights up front means that each output pixel is rounded once, after the sum.
    // Nine ones with divisor 9 become nine weights of 1/9. The zero test above has to come before
    // this division.
    k.convertTo(kf, CV_32F, 1.0 / divisor);
    return LinearFilter(src, srcStep, dst, dstStep, roi, kf, anchor, type);
}

// 32 bytes at a time: two SSE2 registers on any x86-64, one AVX2 register where the processor has it
// (the clone is picked once, when the library is loaded).
typedef uint8_t Bytes32 __attribute__((vector_size(32)));

// Sanitizer builds keep the one default form: the clone resolver would run before the sanitizer starts.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define QV_PIXEL_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QV_PIXEL_CLONES
#endif

// The 3 x 3 median of one output row, read straight from the three source rows above, at and below it
// (each starting at the top-left pixel of the first window) and written straight to `out`: `bytes`
// output bytes, neighbours `ch` bytes apart. Each source column is sorted once into lo <= mid <= hi
// (the scratch rows hold bytes + 2 * ch values); the median of the nine is then
// med3(max3 of the lows, med3 of the mids, min3 of the highs) over three neighbouring columns.
// Whole vectors first, then one last vector laid over the end (it rewrites a few values with the same
// results); scalars only for rows shorter than a vector.
QV_PIXEL_CLONES void Median3x3Row(const uint8_t* r0, const uint8_t* r1, const uint8_t* r2, uint8_t* out,
                                  int bytes, int ch, uint8_t* lo, uint8_t* mid, uint8_t* hi) {
    using V = Bytes32;
    constexpr int kLanes = int(sizeof(V));
// Element-wise operations written out in place: a function passing these vectors by value would have a
// different calling convention in the two clones.
#define QV_LOAD(v, p) std::memcpy(&(v), (p), sizeof(V))
#define QV_MIN(a, b) ((a) < (b) ? (a) : (b))
#define QV_MAX(a, b) ((a) < (b) ? (b) : (a))
// Median of three: for 7, 3, 5 it takes max(min(7, 3), min(7, 5)) = max(3, 5) = 5. Arguments are
// evaluated more than once, so pass plain variables only.
#define QV_MED3(a, b, c) QV_MAX(QV_MIN(a, b), QV_MIN(QV_MAX(a, b), c))
    // Each output byte needs its own column and the two columns ch and 2 * ch further on. Ten RGB
    // pixels give bytes = 30 and cols = 36.
    const int cols = bytes + 2 * ch;
    if (cols >= kLanes) {
        for (int i = 0;; i += kLanes) {
            // Slides the last vector back so that it ends exactly at cols. With cols = 36 the loop
            // handles bytes 0 to 31, then 4 to 35, and stops; nothing past the row is read or
            // written.
            if (i + kLanes > cols) i = cols - kLanes;
            V a, b, c;
            QV_LOAD(a, r0 + i);
            QV_LOAD(b, r1 + i);
            QV_LOAD(c, r2 + i);
            // Sorts three values per lane. For 9, 2, 5: s1 = 2, s2 = 9, t = 5, which gives l = 2,
            // m = 5 and h = 9.
            const V s1 = QV_MIN(a, b), s2 = QV_MAX(a, b), t = QV_MAX(s1, c);
            const V l = QV_MIN(s1, c), m = QV_MIN(s2, t), h = QV_MAX(s2, t);
            std::memcpy(lo + i, &l, sizeof l);
            std::memcpy(mid + i, &m, sizeof m);
            std::memcpy(hi + i, &h, sizeof h);
            if (i + kLanes == cols) break;
        }
    } else {
        for (int i = 0; i < cols; ++i) {
            const uint8_t a = r0[i], b = r1[i], c = r2[i];
            const uint8_t s1 = std::min(a, b), s2 = std::max(a, b), t = std::max(s1, c);
            lo[i] = std::min(s1, c);
            mid[i] = std::min(s2, t);
            hi[i] = std::max(s2, t);
        }
    }
    // Tested apart from cols, because the two can fall on different sides of a vector: with bytes
    // = 30 and cols = 36 the columns are sorted in vectors and the medians taken one by one.
    if (bytes >= kLanes) {
        for (int i = 0;; i += kLanes) {
            if (i + kLanes > bytes) i = bytes - kLanes;
            V l0, l1, l2, m0, m1, m2, h0, h1, h2;
            QV_LOAD(l0, lo + i);
            QV_LOAD(l1, lo + i + ch);
            // An offset of ch bytes reaches the same channel of the next pixel. The last load ends
            // at i + 2 * ch + kLanes, which is at most cols because i + kLanes is at most bytes.
            QV_LOAD(l2, lo + i + 2 * ch);
            QV_LOAD(m0, mid + i);
            QV_LOAD(m1, mid + i + ch);
            QV_LOAD(m2, mid + i + 2 * ch);
            QV_LOAD(h0, hi + i);
            QV_LOAD(h1, hi + i + ch);
            QV_LOAD(h2, hi + i + 2 * ch);
            // Example with sorted columns (1, 5, 9), (2, 4, 8) and (3, 6, 7): the largest low is
            // 3, the median of the mids is 5 and the smallest high is 7, so the result is 5, the
            // median of 1 to 9.
            const V maxLo = QV_MAX(QV_MAX(l0, l1), l2), minHi = QV_MIN(QV_MIN(h0, h1), h2);
            const V medMid = QV_MED3(m0, m1, m2);
            const V result = QV_MED3(maxLo, medMid, minHi);
            std::memcpy(out + i, &result, sizeof result);
            if (i + kLanes == bytes) break;
        }
    } else {
        // Same formula as QV_MED3, so short rows give the same values as long ones.
        const auto m3 = [](uint8_t a, uint8_t b, uint8_t c) {
            return std::max(std::min(a, b), std::min(std::max(a, b), c));
        };
        for (int i = 0; i < bytes; ++i) {
            const uint8_t maxLo = std::max({lo[i], lo[i + ch], lo[i + 2 * ch]});
            const uint8_t minHi = std::min({hi[i], hi[i + ch], hi[i + 2 * ch]});
            out[i] = m3(maxLo, m3(mid[i], mid[i + ch], mid[i + 2 * ch]), minHi);
        }
    }
#undef QV_LOAD
#undef QV_MIN
#undef QV_MAX
#undef QV_MED3
}

// Median over an odd, square mask, run in parallel bands. The destination is written while bands
// are still running, so after an error code some of its rows may already hold new pixels.
OSErr Median(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, IppiSize roi, IppiSize mask,
             IppiPoint anchor, int channels) {
    const int k = mask.width;
    if (src == nullptr || k != mask.height || k < 1 || (k & 1) == 0) return kParamErr;
    if (!ValidRegion(src, srcStep, roi, channels) || !ValidRegion(dst, dstStep, roi, channels))
        return kParamErr;
    const int g = k / 2;
    cv::Mat window;
    // Output pixel (0, 0) covers the k x k source pixels that start anchor.x to its left and
    // anchor.y above. The k - 1 extra columns and rows complete the masks of the last pixels.
    if (OSErr err = CreateAndCutImageMat(window, src, CV_8UC(channels), srcStep, -anchor.x, -anchor.y,
                                         roi.width + k - 1, roi.height + k - 1))
        return err;
    // The 3 x 3 mask writes straight into the destination; a destination overlapping the source (which
    // the interface does not allow) keeps going through a separate result, as every mask did before.
    const auto* winBegin = window.data;
    // One past the last byte of the window's last row, reckoned with the caller's step; dstEnd is
    // the same for the destination.
    const auto* winEnd = window.data + ptrdiff_t(window.rows - 1) * srcStep + window.cols * channels;
    const uint8_t* dstEnd = dst + ptrdiff_t(roi.height - 1) * dstStep + roi.width * channels;
    // Writing in place would let later rows read medians instead of source pixels, so the direct
    // path needs separate memory. The test compares whole address spans: two regions side by side
    // in one buffer count as overlapping and take the other path.
    const bool direct = k == 3 && (dstEnd <= winBegin || dst >= winEnd);
    // Work in bands of rows so that each band's result is still in cache when it is copied out; a band's
    // output rows depend only on its rows of the window plus the k - 1 rows below them, so the bands are
    // independent and run on OpenCV's worker pool (one thread when OpenCV is set to one).
    const int band = std::max(32, (1 << 20) / std::max(1, window.cols * channels));
    // Rounds up, so the last band may be shorter: 300 rows in bands of 116 make three, of 116, 116
    // and 68 rows.
    const int bands = (roi.height + band - 1) / band;
    // Shared by the workers, hence atomic. When several fail, the last code stored is the one
    // returned.
    std::atomic<int> failure{kNoErr};
    cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
        try {
            if (direct) {
                const int bytes = roi.width * channels;
                // Allocated inside the worker because the three sorted rows are rewritten for each
                // output row; threads sharing them would mix up their columns.
                std::vector<uint8_t> scratch(3 * size_t(bytes + 2 * channels));
                uint8_t* lo = scratch.data();
                uint8_t* mid = lo + bytes + 2 * channels;
                uint8_t* hi = mid + bytes + 2 * channels;
                // Runs through all bands of the range in one go; the limit at roi.height cuts the
                // last band short. Output row y reads window rows y to y + 2.
                for (int y = range.start * band; y < std::min(roi.height, range.end * band); ++y)
                    Median3x3Row(window.ptr(y), window.ptr(y + 1), window.ptr(y + 2),
                                 dst + ptrdiff_t(y) * dstStep, bytes, channels, lo, mid, hi);
                return;
            }
            cv::Mat result;
            for (int b = range.start; b < range.end; ++b) {
                const int y0 = b * band;
                const int rows = std::min(band, roi.height - y0);
                // The band is passed with k - 1 more rows than it produces. With k = 5 and 32
                // rows, 36 go in and rows 2 to 33 of the result are kept, so the seams between
                // bands do not show.
                cv::medianBlur(window.rowRange(y0, y0 + rows + k - 1), result, k);
                if (result.empty()) {
                    failure = kMemFullErr;
                    return;
                }
                CopyImageMatData(result, {g, g}, dst + ptrdiff_t(y0) * dstStep, dstStep, {0, 0},
                                 {roi.width, rows});
            }
        } catch (const std::bad_alloc&) {
            // Exceptions become codes inside the worker, and the calling thread picks the code up
            // from `failure` once all ranges have ended.
            failure = kMemFullErr;
        } catch (...) {
            failure = kParamErr;
        }
    });
    return OSErr(failure.load());
}

// Dilation (max) or erosion (min) over the member elements of `kernel` (8-bit, non-zero = member).
OSErr Morph(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, IppiSize roi, const cv::Mat& kernel,
            IppiPoint anchor, bool dilate, int windowExtraW, int windowExtraH) {
    if (!ValidRegion(src, srcStep, roi, 1) || !ValidRegion(dst, dstStep, roi, 1)) return kParamErr;
    const int kw = kernel.cols, kh = kernel.rows;
    const int g = kw / 2, h = kh / 2;
    // An anchor outside the kernel is not an error; the centre is used instead. For a 5 x 3 kernel
    // that is (2, 1).
    if (anchor.x < 0 || anchor.x >= kw || anchor.y < 0 || anchor.y >= kh) anchor = {g, h};
    cv::Mat window;
    if (OSErr err = CreateAndCutImageMat(window, src, CV_8UC1, srcStep, -anchor.x, -anchor.y,
                                         roi.width + windowExtraW, roi.height + windowExtraH))
        return err;
    cv::Mat result;
    if (dilate)
        cv::dilate(window, result, kernel, cv::Point(g, h), 1, cv::BORDER_REPLICATE);
    else
        cv::erode(window, result, kernel, cv::Point(g, h), 1, cv::BORDER_REPLICATE);
    if (result.empty()) return kMemFullErr;
    // Skips the g columns and h rows whose element reached past the window.
    CopyImageMatData(result, {g, h}, dst, dstStep, {0, 0}, {roi.width, roi.height});
    return kNoErr;
}

OSErr MaskMorph(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, IppiSize roi, const uint8_t* mask,
                IppiSize maskSize, IppiPoint anchor, bool dilate) {
    if (src == nullptr || dst == nullptr || mask == nullptr) return kParamErr;
    cv::Mat m;
    if (OSErr err = CreateKernelMat(m, mask, CV_8UC1, maskSize.width, maskSize.height)) return err;
    // Makes members 255 and the rest 0, whatever non-zero values the caller's mask uses.
    cv::Mat kernel = m != 0;
    // Twice the half size is the even part: width 5 adds 4 columns and width 4 also adds 4. MinMax
    // gets the same number with `& ~1`.
    return Morph(src, srcStep, dst, dstStep, roi, kernel, anchor, dilate, 2 * (maskSize.width / 2),
                 2 * (maskSize.height / 2));
}

// Minimum or maximum over a full rectangle, done as a morphology in which every element is a
// member. Even sizes are accepted, unlike in Median.
OSErr MinMax(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, IppiSize roi, IppiSize mask,
             IppiPoint anchor, bool max) {
    if (src == nullptr || mask.width < 1 || mask.height < 1) return kParamErr;
    cv::Mat kernel(mask.height, mask.width, CV_8UC1, cv::Scalar(1));
    return Morph(src, srcStep, dst, dstStep, roi, kernel, anchor, max, mask.width & ~1, mask.height & ~1);
}

} // namespace

extern "C" {

IppStatus IPPShare_ippiFilter_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst, int dstStep,
                                     IppiSize dstRoiSize, const int32_t* pKernel, IppiSize kernelSize,
                                     IppiPoint anchor, int divisor) {
    return GuardIpp([&] {
        return IntFilter(pSrc, srcStep, pDst, dstStep, dstRoiSize, pKernel, kernelSize, anchor, divisor,
                         CV_8UC1);
    });
}

IppStatus IPPShare_ippiFilter_8u_C3R(const uint8_t* pSrc, int srcStep, uint8_t* pDst, int dstStep,
                                     IppiSize dstRoiSize, const int32_t* pKernel, IppiSize kernelSize,
                                     IppiPoint anchor, int divisor) {
    return GuardIpp([&] {
        return IntFilter(pSrc, srcStep, pDst, dstStep, dstRoiSize, pKernel, kernelSize, anchor, divisor,
                         CV_8UC3);
    });
}

// The 16-bit type carries through to the result, so sums outside -32768 to 32767 are clamped to
// those limits.
IppStatus IPPShare_ippiFilter_16s_C1R(const int16_t* pSrc, int srcStep, int16_t* pDst, int dstStep,
                                      IppiSize dstRoiSize, const int32_t* pKernel, IppiSize kernelSize,
                                      IppiPoint anchor, int divisor) {
    return GuardIpp([&] {
        return IntFilter(pSrc, srcStep, pDst, dstStep, dstRoiSize, pKernel, kernelSize, anchor, divisor,
                         CV_16SC1);
    });
}

// Has no divisor, so the caller scales the kernel beforehand.
IppStatus IPPMini_ippiFilter32f_8u_C3R(const uint8_t* pSrc, int srcStep, uint8_t* pDst, int dstStep,
                                       IppiSize dstRoiSize, const float* pKernel, IppiSize kernelSize,
                                       IppiPoint anchor) {
    return GuardIpp([&] {
        return qvpixel::FloatFilter8u(pSrc, srcStep, pDst, dstStep, dstRoiSize, pKernel, kernelSize, anchor,
                                      3);
    });
}

IppStatus IPPShare_ippiFilterSharpen_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst, int dstStep,
                                            IppiSize roiSize) {
    // The weights add up to 2 - 8 * 0.125 = 1, so flat areas keep their value. A pixel of 100
    // among neighbours of 80 becomes 200 - 80 = 120. One pixel of border around the source region
    // is read.
    static const float kSharpen[9] = {-0.125f, -0.125f, -0.125f, -0.125f, 2.0f,
                                      -0.125f, -0.125f, -0.125f, -0.125f};
    return GuardIpp([&] {
        return qvpixel::FloatFilter8u(pSrc, srcStep, pDst, dstStep, roiSize, kSharpen, {3, 3}, {1, 1}, 1);
    });
}

IppStatus IPPShare_ippiFilterMedian_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst, int dstStep,
                                           IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor) {
    return GuardIpp([&] { return Median(pSrc, srcStep, pDst, dstStep, dstRoiSize, maskSize, anchor, 1); });
}

IppStatus IPPShare_ippiFilterMedian_8u_C3R(const uint8_t* pSrc, int srcStep, uint8_t* pDst, int dstStep,
                                           IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor) {
    return GuardIpp([&] { return Median(pSrc, srcStep, pDst, dstStep, dstRoiSize, maskSize, anchor, 3); });
}

// Needs no guard of its own, since the function it forwards to already has one.
IppStatus IPPMini_ippiFilterMedian_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst, int dstStep,
                                          IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor) {
    return IPPShare_ippiFilterMedian_8u_C1R(pSrc, srcStep, pDst, dstStep, dstRoiSize, maskSize, anchor);
}

IppStatus IPPShare_ippiDilate_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst, int dstStep,
                                     IppiSize dstRoiSize, const uint8_t* pMask, IppiSize maskSize,
                                     IppiPoint anchor) {
    return GuardIpp(
        [&] { return MaskMorph(pSrc, srcStep, pDst, dstStep, dstRoiSize, pMask, maskSize, anchor, true); });
}

IppStatus IPPShare_ippiErode_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst, int dstStep,
                                    IppiSize dstRoiSize, const uint8_t* pMask, IppiSize maskSize,
                                    IppiPoint anchor) {
    return GuardIpp(
        [&] { return MaskMorph(pSrc, srcStep, pDst, dstStep, dstRoiSize, pMask, maskSize, anchor, false); });
}

IppStatus IPPMini_ippiFilterMin_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst, int dstStep,
                                       IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor) {
    return GuardIpp(
        [&] { return MinMax(pSrc, srcStep, pDst, dstStep, dstRoiSize, maskSize, anchor, false); });
}

IppStatus IPPMini_ippiFilterMax_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst, int dstStep,
                                       IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor) {
    return GuardIpp([&] { return MinMax(pSrc, srcStep, pDst, dstStep, dstRoiSize, maskSize, anchor, true); });
}

// Replaces each pixel by the mean of the mask around it, channel by channel. Although it works in
// place, it also reads border pixels outside the region; those are left unchanged.
IppStatus IPPMini_ippiFilterBox_8u_C3IR(uint8_t* pSrcDst, int srcDstStep, IppiSize roiSize, IppiSize maskSize,
                                        IppiPoint anchor) {
    return GuardIpp([&]() -> OSErr {
        if (!ValidRegion(pSrcDst, srcDstStep, roiSize, 3) || maskSize.width < 1 || maskSize.height < 1)
            return kParamErr;
        const int g = maskSize.width / 2, h = maskSize.height / 2;
        cv::Mat window;
        if (OSErr err = CreateAndCutImageMat(window, pSrcDst, CV_8UC3, srcDstStep, -anchor.x, -anchor.y,
                                             roiSize.width + (maskSize.width & ~1),
                                             roiSize.height + (maskSize.height & ~1)))
            return err;
        // The means go to a separate Mat first. Written straight back, they would be averaged
        // again by the masks of the pixels that follow.
        cv::Mat result;
        cv::blur(window, result, cv::Size(maskSize.width, maskSize.height), cv::Point(g, h),
                 cv::BORDER_REFLECT_101);
        if (result.empty()) return kMemFullErr;
        CopyImageMatData(result, {g, h}, pSrcDst, srcDstStep, {0, 0}, {roiSize.width, roiSize.height});
        return kNoErr;
    });
}

// Both sigma arguments are squares; Bilateral8u takes their roots.
IppStatus OPCV_ippiFilterBilateral_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst, int dstStep,
                                          IppiSize dstRoiSize, IppiSize kernelSize, float valSquareSigma,
                                          float posSquareSigma) {
    return GuardIpp([&] {
        return qvpixel::Bilateral8u(pSrc, srcStep, pDst, dstStep, dstRoiSize, kernelSize, valSquareSigma,
                                    posSquareSigma);
    });
}

// ---- Resizing ----

IppStatus OPCV_ippiResizeSqrPixel_8u_C1R(const uint8_t* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                                         uint8_t* pDst, int dstStep, IppiRect dstRoi, double xFactor,
                                         double yFactor, double xShift, double yShift,
                                         int /*interpolation*/) {
    return GuardIpp([&]() -> OSErr {
        // The sums are made in 64 bits so that a large x plus width cannot wrap round and pass the
        // test. The source rectangle must lie wholly inside srcSize.
        if (pSrc == nullptr || pDst == nullptr || srcRoi.x < 0 || srcRoi.y < 0 || srcRoi.width < 1 ||
            srcRoi.height < 1 || int64_t(srcRoi.x) + srcRoi.width > srcSize.width ||
            int64_t(srcRoi.y) + srcRoi.height > srcSize.height || int64_t(srcStep) < srcSize.width)
            return kParamErr;
        // Here pDst is the start of the whole image and dstRoi is placed within it, so the step
        // must cover dstRoi.x as well. The negated comparisons also reject factors that are NaN.
        if (dstRoi.x < 0 || dstRoi.y < 0 || dstRoi.width < 1 || dstRoi.height < 1 ||
            int64_t(dstStep) < int64_t(dstRoi.x) + dstRoi.width || !(xFactor > 0) || !(yFactor > 0))
            return kParamErr;
        // The size follows from the source rectangle and the factors, not from dstRoi: 101 pixels
        // at 0.5 give 50.5, rounded to 51. It stays in double until the limit is checked, so an
        // enormous or infinite factor is refused before the conversion to int.
        const double outW = std::round(srcRoi.width * xFactor), outH = std::round(srcRoi.height * yFactor);
        if (outW < 1 || outH < 1 || outW * outH > double(kMaxPixels)) return kParamErr;
        cv::Mat window;
        if (OSErr err = CreateAndCutImageMat(window, pSrc, CV_8UC1, srcStep, srcRoi.x, srcRoi.y, srcRoi.width,
                                             srcRoi.height))
            return err;
        cv::Mat resized;
        // With an explicit size OpenCV derives the scale from the two sizes, so the example above
        // is scaled by 51 / 101 and not by exactly 0.5.
        cv::resize(window, resized, cv::Size(int(outW), int(outH)), 0, 0, cv::INTER_LINEAR);
        if (resized.empty()) return kMemFullErr;
        // Shifts act in whole pixels. An xShift of -3.4 gives t = -3, and the copy starts at
        // column 3 of the resized image; an xShift of 5 starts it 5 columns into dstRoi with the
        // width cut by 5. The columns and rows passed over keep their old content.
        const int t = int(std::round(xShift)), u = int(std::round(yShift));
        const int tx = std::max(t, 0), uy = std::max(u, 0);
        CopyImageMatData(resized, {std::max(-t, 0), std::max(-u, 0)}, pDst, dstStep,
                         {dstRoi.x + tx, dstRoi.y + uy}, {dstRoi.width - tx, dstRoi.height - uy});
        return kNoErr;
    });
}

// The scale comes from the two region sizes alone: a 200-pixel-wide srcRoi into a dstRoiSize of
// 100 halves the width whatever xFactor says. Here pDst is the start of the region itself.
IppStatus IPPMini_ippiResize_8u_C3R(const uint8_t* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                                    uint8_t* pDst, int dstStep, IppiSize dstRoiSize, double /*xFactor*/,
                                    double /*yFactor*/, int /*interpolation*/) {
    return GuardIpp([&]() -> OSErr {
        if (pSrc == nullptr || srcRoi.x < 0 || srcRoi.y < 0 || srcRoi.width < 1 || srcRoi.height < 1 ||
            int64_t(srcRoi.x) + srcRoi.width > srcSize.width ||
            int64_t(srcRoi.y) + srcRoi.height > srcSize.height ||
            int64_t(srcStep) < int64_t(srcSize.width) * 3)
            return kParamErr;
        if (!ValidRegion(pDst, dstStep, dstRoiSize, 3)) return kParamErr;
        cv::Mat window;
        if (OSErr err = CreateAndCutImageMat(window, pSrc, CV_8UC3, srcStep, srcRoi.x, srcRoi.y, srcRoi.width,
                                             srcRoi.height))
            return err;
        // Wraps the caller's memory, so the resize writes there directly and needs no copy
        // afterwards.
        cv::Mat out(dstRoiSize.height, dstRoiSize.width, CV_8UC3, pDst, size_t(dstStep));
        cv::resize(window, out, out.size(), 0, 0, cv::INTER_LINEAR);
        // OpenCV keeps a destination whose size and type already fit. Had it allocated another
        // buffer, the pixels would not be in pDst, and this comparison would report that.
        return out.data == pDst ? kNoErr : kMemFullErr;
    });
}

} // extern "C"
