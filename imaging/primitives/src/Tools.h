// Matrix views over caller buffers and the status conventions shared by every primitive.
#pragma once

#include <qv/pixel/Primitives.h>

#include <opencv2/core.hpp>

#include <cstdint>
#include <new>

namespace Tools {

constexpr OSErr kNoErr = qvNoErr;
constexpr OSErr kParamErr = qvParamErr;
constexpr OSErr kMemFullErr = qvMemFullErr;

// Largest image the library allocates or decodes, in pixels.
constexpr int64_t kMaxPixels = 92409264;

// A view of `rows` rows of a caller buffer; the column count is step / bytes per pixel.
OSErr CreateImageMat(cv::Mat& out, const void* data, int type, int rows, int step);
// A sub-rectangle of a view, sharing its memory.
OSErr CutImageMat(cv::Mat& out, const cv::Mat& view, int x, int y, int width, int height);
// A window of width x height elements whose top-left element lies (x, y) elements from `origin`;
// x and y may be negative (the window reaches into the margin the caller provides around its region).
OSErr CreateAndCutImageMat(cv::Mat& out, const void* origin, int type, int step, int x, int y, int width,
                           int height);
// Copies the region of `src` starting at `from`, clamped to what src holds right of and below it, into
// the caller buffer at `to`. Returns the size actually copied.
cv::Size CopyImageMatData(const cv::Mat& src, cv::Point from, void* dst, int dstStep, cv::Point to,
                          cv::Size size);
// A width x height kernel given row by row.
OSErr CreateKernelMat(cv::Mat& out, const void* kernel, int type, int width, int height);
// The kernel turned by 180 degrees inside an odd-sized zero matrix (see the linear filters).
OSErr CreateKernelMatReverse(cv::Mat& out, const cv::Mat& kernel);

IppStatus OSErrToIppStatus(OSErr err);
OSErr IppStatusToOSErr(IppStatus status);

inline int BytesPerPixel(int type) {
    return static_cast<int>(CV_ELEM_SIZE(type));
}

// Runs `fn` (returning OSErr) and turns any exception into a code: nothing may unwind into a C caller.
template <typename Fn> OSErr Guard(Fn&& fn) noexcept {
    try {
        return fn();
    } catch (const std::bad_alloc&) {
        return kMemFullErr;
    } catch (const cv::Exception& e) {
        return e.code == cv::Error::StsNoMem ? kMemFullErr : kParamErr;
    } catch (...) {
        return kParamErr;
    }
}

template <typename Fn> IppStatus GuardIpp(Fn&& fn) noexcept {
    return OSErrToIppStatus(Guard(fn));
}

// Checks a 2-D region: pointer set, positive size, step covering one row of `rowBytes`.
inline bool ValidRegion(const void* p, int step, IppiSize roi, int bytesPerPixel) {
    return p != nullptr && roi.width > 0 && roi.height > 0 &&
           static_cast<int64_t>(step) >= static_cast<int64_t>(roi.width) * bytesPerPixel;
}

// Byte size of an image of `rowBytes` x `height`, or -1 when it exceeds the library's limits.
int64_t CheckedImageBytes(int64_t width, int64_t height, int64_t rowBytes);

} // namespace Tools
