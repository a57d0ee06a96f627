// Colour convolution, bilateral noise reduction and the DCT helper.
#include "Filters.h"
#include "Tools.h"

#include <cblas.h>

#include <opencv2/core.hpp>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Tools;

namespace {

// Three planes of width x height bytes, one after another, row step = width.
struct Planes {
    // Stays null when the constructor turns the size down or malloc fails, so callers test it
    // before they use a plane.
    uint8_t* data = nullptr;
    int width = 0, height = 0;
    Planes(int w, int h) : width(w), height(h) {
        if (w < 1 || h < 1 || CheckedImageBytes(w, h, int64_t(w) * 3) < 0) return;
        data = static_cast<uint8_t*>(std::malloc(size_t(w) * size_t(h) * 3));
    }
    ~Planes() { std::free(data); }
    Planes(const Planes&) = delete;
    Planes& operator=(const Planes&) = delete;
    uint8_t* plane(int i) const { return data + size_t(i) * size_t(width) * size_t(height); }
};

void Split(const uint8_t* src, const Planes& p) {
    // cv::Mat has no constructor for const data, hence the cast; split only reads it. No step is
    // given, so source rows must be exactly 3 * width bytes.
    const cv::Mat in(p.height, p.width, CV_8UC3, const_cast<uint8_t*>(src));
    std::vector<cv::Mat> out;
    for (int i = 0; i < 3; ++i)
        out.emplace_back(p.height, p.width, CV_8UC1, p.plane(i));
    // The Mats already have the size and type split needs, so it keeps their buffers and writes
    // straight into the planes of p.
    cv::split(in, out);
}

void Merge(const Planes& p, uint8_t* dst) {
    std::vector<cv::Mat> in;
    for (int i = 0; i < 3; ++i)
        in.emplace_back(p.height, p.width, CV_8UC1, p.plane(i));
    cv::Mat out(p.height, p.width, CV_8UC3, dst);
    cv::merge(in, out);
}

// Bilateral filter of the interior of one plane into the same region of `dst`.
OSErr DeosNrPlane(const uint8_t* src, uint8_t* dst, IppiSize size, int level, int strength) {
    // Every level other than 2, negative ones included, gets the 3 x 3 window.
    const int k = level == 2 ? 5 : 3;
    const int g = k / 2;
    // This is a variance, since Bilateral8u takes the square root: strength 3 gives 288, a sigma
    // of about 17.
    const float sigmaSq = strength > 0 ? 96.0f * float(strength) : 1.0f;
    // Only pixels with a full window around them are filtered. At level 2 a 100 x 80 plane leaves
    // 96 x 76, starting at offset 2 * 100 + 2 = 202; the frame of dst is not written here.
    const IppiSize roi{size.width - 2 * g, size.height - 2 * g};
    if (roi.width < 1 || roi.height < 1) return kParamErr;
    const ptrdiff_t offset = ptrdiff_t(g) * size.width + g;
    return qvpixel::Bilateral8u(src + offset, size.width, dst + offset, size.width, roi, {k, k}, sigmaSq,
                                sigmaSq);
}

} // namespace

extern "C" {

// Filters each colour plane with its own kernel. All of src is copied out before Merge writes dst,
// so both may be the same buffer, and a filter error returns before dst is touched.
int Convolution24(const uint8_t* src, uint8_t* dst, IppiSize size, int radius, const float* kernels) {
    if (src == nullptr || dst == nullptr || kernels == nullptr || radius < 0 || size.width < 1 ||
        size.height < 1)
        return 0;
    const OSErr err = Guard([&]() -> OSErr {
        Planes in(size.width, size.height), out(size.width, size.height);
        if (in.data == nullptr || out.data == nullptr) return kMemFullErr;
        Split(src, in);
        // The frame the kernel cannot reach keeps the source's pixels.
        std::memcpy(out.data, in.data, size_t(size.width) * size_t(size.height) * 3);
        const int k = 2 * radius + 1;
        const IppiSize roi{size.width - 2 * radius, size.height - 2 * radius};
        const ptrdiff_t offset = ptrdiff_t(radius) * size.width + radius;
        for (int p = 0; p < 3; ++p) {
            // Kernels lie in the reverse of the byte order: with radius 1, plane 0 starts at float
            // 18 and plane 2 at float 0.
            const float* kernel = kernels + size_t(2 - p) * size_t(k) * size_t(k);
            if (OSErr e = qvpixel::FloatFilter8u(in.plane(p) + offset, size.width, out.plane(p) + offset,
                                                 size.width, roi, kernel, {k, k}, {radius, radius}, 1))
                return e;
        }
        Merge(out, dst);
        return kNoErr;
    });
    return err == kNoErr ? 1 : 0;
}

// One kernel serves all three channels, so the interleaved pixels are filtered without splitting.
// Unlike Convolution24, it leaves the frame of dst, radius pixels wide, as the caller had it.
IppStatus Convolution24MonoFilter(const uint8_t* src, uint8_t* dst, IppiSize size, int radius,
                                  const float* kernel) {
    if (src == nullptr || dst == nullptr || radius < 0) return ippStsBadArgErr;
    return GuardIpp([&]() -> OSErr {
        const int k = 2 * radius + 1;
        const int step = size.width * 3;
        const ptrdiff_t offset = ptrdiff_t(radius) * step + ptrdiff_t(radius) * 3;
        return qvpixel::FloatFilter8u(src + offset, step, dst + offset, step,
                                      {size.width - 2 * radius, size.height - 2 * radius}, kernel, {k, k},
                                      {radius, radius}, 3);
    });
}

void DeosNr(const uint8_t* src, uint8_t* dst, IppiSize size, int level, int strength) {
    if (src == nullptr || dst == nullptr) return;
    Guard([&] { return DeosNrPlane(src, dst, size, level, strength); });
}

// The order of the tests decides the code returned: a bad level hides a bad width, and width 0
// passes the multiple-of-4 test to fail as kParamErr.
int DeosNrRGB(const uint8_t* src, uint8_t* dst, int width, int height, int level, int strength) {
    if (level > 2) return deosNrLevelErr;
    if (strength > 10) return deosNrStrengthErr;
    if (width % 4 != 0) return deosNrWidthErr;
    if (src == nullptr || dst == nullptr || width < 1 || height < 1) return kParamErr;
    return Guard([&]() -> OSErr {
        Planes in(width, height), out(width, height);
        if (in.data == nullptr || out.data == nullptr) return kMemFullErr;
        Split(src, in);
        // The frame the filter cannot reach keeps the source's pixels.
        std::memcpy(out.data, in.data, size_t(width) * size_t(height) * 3);
        for (int p = 0; p < 3; ++p) {
            const OSErr e = DeosNrPlane(in.plane(p), out.plane(p), {width, height}, level, strength);
            // Only lack of memory ends the call. A page without an interior, such as one of height
            // 2, gets kParamErr from DeosNrPlane and comes out as a copy of the source.
            if (e == kMemFullErr) return e;
        }
        Merge(out, dst);
        return kNoErr;
    });
}

void ddct(int direction, double** rows, int n) {
    if (rows == nullptr || n < 1) return;
    for (int i = 0; i < n; ++i)
        if (rows[i] == nullptr) return;
    Guard([&]() -> OSErr {
        // A single row makes cv::dct run one transform of length n * n instead of a
        // two-dimensional n x n one.
        cv::Mat seq(1, n * n, CV_64F);
        for (int i = 0; i < n; ++i)
            std::memcpy(seq.ptr<double>(0) + ptrdiff_t(i) * n, rows[i], sizeof(double) * n);
        cv::Mat result;
        // Direction 0 runs forward like the positive ones. The rows are overwritten only after
        // this call, so a failed transform leaves them intact.
        cv::dct(seq, result, direction < 0 ? cv::DCT_INVERSE : 0);
        for (int i = 0; i < n; ++i)
            std::memcpy(rows[i], result.ptr<double>(0) + ptrdiff_t(i) * n, sizeof(double) * n);
        return kNoErr;
    });
}

void OPCV_cblas_sgemm(int order, int transA, int transB, int m, int n, int k, float alpha, const float* a,
                      int lda, const float* b, int ldb, float beta, float* c, int ldc) {
    // The order and transpose numbers are CBLAS's own enum values, so a cast is enough.
    cblas_sgemm(static_cast<CBLAS_ORDER>(order), static_cast<CBLAS_TRANSPOSE>(transA),
                static_cast<CBLAS_TRANSPOSE>(transB), m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

} // extern "C"
