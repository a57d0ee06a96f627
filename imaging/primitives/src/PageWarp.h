// The affine warp of a page in one pass, for the rotations of whole pages.
#pragma once

#include <opencv2/core.hpp>

namespace Tools {

// Warps `src` into every pixel of `dst` (both 8-bit, one or three channels alike) by the forward matrix
// `forward` (2 x 3, row by row), with bilinear interpolation and `fill` where no source pixel reaches:
// the pixels are exactly those cv::warpAffine gives with INTER_LINEAR and BORDER_CONSTANT, without its
// coordinate maps. Returns false, having written nothing, for what it does not take (turns beyond about
// 8 degrees from upright, scaling, images of 32,767 pixels or more a side, far shifts, a processor
// without SSSE3): the caller then warps with OpenCV.
bool WarpPageLinear(const cv::Mat& src, cv::Mat& dst, const double forward[6], const cv::Scalar& fill);

} // namespace Tools
