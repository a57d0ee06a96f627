/*
 * Wraps caller memory in cv::Mat headers, copies regions out of matrices, prepares filter kernels
 * and translates between the two status conventions. The view builders check their arguments and
 * then set `out` to a header that shares the caller's memory, so the buffer must outlive the view.
 * They cast constness away, so a view over a const source must not be written.
 * CreateKernelMatReverse instead allocates a new matrix, and CheckedImageBytes holds the size
 * limits that image allocation relies on.
 */
#include "Tools.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Tools {

// A step of 10 bytes with 3-byte pixels gives 3 columns, and the spare byte stays in the step. Row
// padding of a whole pixel or more counts as columns.
OSErr CreateImageMat(cv::Mat& out, const void* data, int type, int rows, int step) {
    const int bpp = BytesPerPixel(type);
    if (data == nullptr || rows < 1 || step < bpp) return kParamErr;
    out = cv::Mat(rows, step / bpp, type, const_cast<void*>(data), static_cast<size_t>(step));
    return kNoErr;
}

OSErr CutImageMat(cv::Mat& out, const cv::Mat& view, int x, int y, int width, int height) {
    if (x < 0 || y < 0 || width < 1 || height < 1 || x + width > view.cols || y + height > view.rows)
        return kParamErr;
    out = view(cv::Rect(x, y, width, height));
    return kNoErr;
}

OSErr CreateAndCutImageMat(cv::Mat& out, const void* origin, int type, int step, int x, int y, int width,
                           int height) {
    const int bpp = BytesPerPixel(type);
    if (origin == nullptr || width < 1 || height < 1 || static_cast<int64_t>(step) < int64_t(width) * bpp)
        return kParamErr;
    // Widened before multiplying, so that a large offset cannot overflow int.
    const auto* base = static_cast<const uint8_t*>(origin) + static_cast<ptrdiff_t>(y) * step +
                       static_cast<ptrdiff_t>(x) * bpp;
    out = cv::Mat(height, width, type, const_cast<uint8_t*>(base), static_cast<size_t>(step));
    return kNoErr;
}

cv::Size CopyImageMatData(const cv::Mat& src, cv::Point from, void* dst, int dstStep, cv::Point to,
                          cv::Size size) {
    // Only src bounds the copy: the caller provides room in the destination and a `from` that is
    // not negative.
    const int w = std::min(size.width, src.cols - from.x);
    const int h = std::min(size.height, src.rows - from.y);
    if (w <= 0 || h <= 0) return {0, 0};
    const size_t rowBytes = static_cast<size_t>(w) * src.elemSize();
    auto* out = static_cast<uint8_t*>(dst) + static_cast<ptrdiff_t>(to.y) * dstStep +
                static_cast<ptrdiff_t>(to.x) * static_cast<ptrdiff_t>(src.elemSize());
    for (int r = 0; r < h; ++r)
        std::memcpy(out + static_cast<ptrdiff_t>(r) * dstStep, src.ptr(from.y + r, from.x), rowBytes);
    return {w, h};
}

OSErr CreateKernelMat(cv::Mat& out, const void* kernel, int type, int width, int height) {
    if (kernel == nullptr || width < 1 || height < 1) return kParamErr;
    out = cv::Mat(height, width, type, const_cast<void*>(kernel));
    return kNoErr;
}

OSErr CreateKernelMatReverse(cv::Mat& out, const cv::Mat& kernel) {
    if (kernel.empty()) return kParamErr;
    const int w = kernel.cols, h = kernel.rows;
    const int ow = w | 1, oh = h | 1;   // rounded up to odd
    const int ew = w & ~1, eh = h & ~1; // rounded down to even
    cv::Mat k;
    kernel.convertTo(k, CV_32F);
    out = cv::Mat::zeros(oh, ow, CV_32F);
    // Element (w / 2, h / 2) lands on the centre. Width 3 sends columns 0..2 to 2..0; width 4
    // sends 0..3 to 4..1 of five columns, and column 0 stays zero.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            out.at<float>(eh - j, ew - i) = k.at<float>(j, i);
    return kNoErr;
}

IppStatus OSErrToIppStatus(OSErr err) {
    if (err == kNoErr) return ippStsNoErr;
    if (err == kMemFullErr) return ippStsNoMemErr;
    return ippStsBadArgErr;
}

OSErr IppStatusToOSErr(IppStatus status) {
    if (status == ippStsNoErr) return kNoErr;
    if (status == ippStsNoMemErr) return kMemFullErr;
    return kParamErr;
}

int64_t CheckedImageBytes(int64_t width, int64_t height, int64_t rowBytes) {
    if (width <= 0 || height <= 0 || rowBytes <= 0) return -1;
    if (width * height > kMaxPixels) return -1;
    const int64_t bytes = rowBytes * height;
    // The count must fit the int32_t nSize of an image record.
    if (bytes > INT32_MAX) return -1;
    return bytes;
}

} // namespace Tools
