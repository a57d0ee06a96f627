// The cost images of the boundary search: strong edges dark (low), flat areas white (255). The inverted
// gradient magnitude of a grey image, its signed derivatives and smoothing steps, the fine tracing's
// cost with its treatment of the top and the bottom boundary, and the directional background-edge maps
// of the outer boundary. Images must be at least 3 pixels wide and high.
#pragma once

#include <cstdint>

namespace dewarp {

// The inverted gradient magnitude of `grey` into `out` (width x height). A pixel whose smoothing-mask
// value is 255 is not smoothed, one whose derivative-mask value is 255 not differentiated; both masks
// may be null. The two directions run on two threads when ENB_MLT_THR is 1.
int gradient(int width, int height, const unsigned char* grey, unsigned char* out,
             const unsigned char* smoothMask, const unsigned char* derivativeMask);
int mask_gradient(int width, int height, const unsigned char* grey, unsigned char* out,
                  const unsigned char* smoothMask, const unsigned char* derivativeMask);

// The record each direction's worker reads.
struct stGradientArg {
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    const unsigned char* pbySrc = nullptr;
    unsigned char* pbyScratch = nullptr;
    const int* pnSmooth318 = nullptr;
    const int* pnSmooth238 = nullptr;
    const int* pnSmooth95 = nullptr;
    const int* pnSmooth20 = nullptr;
    const int* pnDiff74 = nullptr;
    const int* pnDiff60 = nullptr;
    const int* pnDiff20 = nullptr;
    const unsigned char* pbySmoothMask = nullptr;
    const unsigned char* pbyDiffMask = nullptr;
    bool bExitThread = false;
};
// Vertical smoothing, then the x derivative; horizontal smoothing, then the y derivative.
int GradientImageHorizontal(stGradientArg* arg);
int GradientImageVirtical(stGradientArg* arg);

// Signed derivatives of the unsmoothed source (the mask is required; all zeros lets every pixel through).
int hor_grad(int width, int height, const unsigned char* grey, int32_t* out, const unsigned char* mask);
int ver_grad(int width, int height, const unsigned char* grey, int32_t* out, const unsigned char* mask);
// The 7-tap smoothing alone (mask may be null).
int hor_smooth(int width, int height, const unsigned char* grey, unsigned char* out,
               const unsigned char* mask);
int ver_smooth(int width, int height, const unsigned char* grey, unsigned char* out,
               const unsigned char* mask);

// The fine tracing's cost image of one boundary (0 top, 1 bottom, 2 left, 3 right) of a grey patch whose
// top row is `patchTop` in the full image; mask A bounds the smoothing and the result, mask B the
// derivatives.
int mask_gradient_dir(int width, int height, const unsigned char* grey, unsigned char* out,
                      const unsigned char* maskA, const unsigned char* maskB, int boundary, int unused,
                      int patchTop);

// The binary directional edge map of a colour patch's distance to the background (0 edge, 255 none);
// type 0 top, 1 bottom, 2 left, 3 right, 4 both sides.
int get_directional_edge2(const unsigned char* patch, int width, int height, const unsigned char* mask,
                          const int background[3], unsigned char* out, int type);
// The outer boundary's cost image: the edge map of the boundary, joined by the side edges for the top
// and the bottom boundary.
int get_outer_gradient(const unsigned char* patch, int width, int height, int, int, const unsigned char* mask,
                       unsigned char* out, int boundary, const int background[3]);

} // namespace dewarp
