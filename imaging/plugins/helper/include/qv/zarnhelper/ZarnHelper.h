// Edge-threshold and binarisation helper library of the image-unit plug-ins, loaded at run time and
// called by name. All maps of one call share the region size; maps are row-major with a row step in
// bytes. Histograms are 64 bins of 4 grey levels each, supplied and cleared by the caller.
#pragma once

#include <qv/pixel/Primitives.h> // IppiSize

#include <stdbool.h>
#include <stdint.h>

#define QV_ZARNHELPER_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Loads the primitive library; true when it is loaded and initialised. Calls are counted: each
// successful one is balanced by one i3Helper_FreeIPP, the last of which unloads the library.
QV_ZARNHELPER_EXPORT bool i3Helper_InitIPP(void);
QV_ZARNHELPER_EXPORT void i3Helper_FreeIPP(void);

// Edge pixels by a Laplacian-of-Gaussian zero crossing: marks[] = 1 and thresholds[] = the local
// threshold at each edge pixel; adds one count per edge pixel to both histograms. `kernelB` picks the
// second kernel; `limit2` bounds the line contrast, `limit1` the block contrast; `weight` 0..8.
QV_ZARNHELPER_EXPORT bool i3Helper_GetEdgeThreshold8u8u(const uint8_t* grey, int greyStep, uint8_t* marks,
                                                        int marksStep, uint8_t* thresholds,
                                                        int thresholdsStep, IppiSize* size, bool kernelB,
                                                        int32_t limit2, int32_t limit1, int32_t weight,
                                                        int32_t* histMin, int32_t* histGrey, int32_t budget);
QV_ZARNHELPER_EXPORT bool i3Helper_GetEdgeThreshold16s8u(const int16_t* grey, int greyStep, uint8_t* marks,
                                                         int marksStep, uint8_t* thresholds,
                                                         int thresholdsStep, IppiSize* size, bool kernelB,
                                                         int32_t limit2, int32_t limit1, int32_t weight,
                                                         int32_t* histMin, int32_t* histGrey);
// Sum of the 24 neighbours of each pixel at least two pixels inside; written sums below 1 become `minimum`.
QV_ZARNHELPER_EXPORT bool i3Helper_SumFilter8u16s(const uint8_t* src, int srcStep, int16_t* dst, int dstStep,
                                                  IppiSize* size, int16_t minimum);
QV_ZARNHELPER_EXPORT bool i3Helper_SumFilter8u(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep,
                                               IppiSize* size, uint8_t minimum);
// out = 1 where count x grey >= sum, else 0; answers the height.
QV_ZARNHELPER_EXPORT int i3Helper_BinarizeTo8u(const uint8_t* grey, int greyStep, const int16_t* sums,
                                               int sumsStep, const uint8_t* counts, int countsStep,
                                               uint8_t* out, int outStep, IppiSize* size);
// Each pixel against the mean threshold of the edge pixels around it, else against `threshold`.
QV_ZARNHELPER_EXPORT bool i3Helper_BinarizeTo8uCombined(const uint8_t* grey, int greyStep,
                                                        const uint8_t* marks, const uint8_t* thresholds,
                                                        uint8_t threshold, IppiSize* size, int32_t budget,
                                                        uint8_t* out, int outStep);

// The same entries under the names the orientation and deskew plug-ins look up.
QV_ZARNHELPER_EXPORT bool zarnHelper_InitIPP(void);
QV_ZARNHELPER_EXPORT void zarnHelper_FreeIPP(void);
QV_ZARNHELPER_EXPORT bool zarnHelper_GetEdgeThreshold8u8u(const uint8_t*, int, uint8_t*, int, uint8_t*, int,
                                                          IppiSize*, bool, int32_t, int32_t, int32_t,
                                                          int32_t*, int32_t*, int32_t);
QV_ZARNHELPER_EXPORT bool zarnHelper_GetEdgeThreshold16s8u(const int16_t*, int, uint8_t*, int, uint8_t*, int,
                                                           IppiSize*, bool, int32_t, int32_t, int32_t,
                                                           int32_t*, int32_t*);
QV_ZARNHELPER_EXPORT bool zarnHelper_SumFilter8u16s(const uint8_t*, int, int16_t*, int, IppiSize*, int16_t);
QV_ZARNHELPER_EXPORT bool zarnHelper_SumFilter8u(const uint8_t*, int, uint8_t*, int, IppiSize*, uint8_t);
QV_ZARNHELPER_EXPORT int zarnHelper_BinarizeTo8u(const uint8_t*, int, const int16_t*, int, const uint8_t*,
                                                 int, uint8_t*, int, IppiSize*);
QV_ZARNHELPER_EXPORT bool zarnHelper_BinarizeTo8uCombined(const uint8_t*, int, const uint8_t*, const uint8_t*,
                                                          uint8_t, IppiSize*, int32_t, uint8_t*, int);

#ifdef __cplusplus
}
#endif
