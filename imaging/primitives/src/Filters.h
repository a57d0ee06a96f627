// Internal filter operations shared between the primitive names and the whole-image operations.
#pragma once

#include <qv/pixel/Primitives.h>

#include <opencv2/core.hpp>

namespace qvpixel {

// Correlates with `kernel` (float, kh x kw) turned by 180 degrees, anchor as origin:
// dst(x, y) = saturate(round(sum K(i, j) * src(x + ax - i, y + ay - j))). `type` is the element type.
OSErr LinearFilter(const void* src, int srcStep, void* dst, int dstStep, IppiSize roi, const cv::Mat& kernel,
                   IppiPoint anchor, int type);
// Float-kernel filter of an 8-bit image with `channels` channels.
OSErr FloatFilter8u(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, IppiSize roi,
                    const float* kernel, IppiSize kernelSize, IppiPoint anchor, int channels);
// Gaussian bilateral filter with a square odd kernel, centred.
OSErr Bilateral8u(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, IppiSize roi,
                  IppiSize kernelSize, float valSquareSigma, float posSquareSigma);

} // namespace qvpixel
