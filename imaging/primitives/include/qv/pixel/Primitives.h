// Flat function interface of the image primitive library (libpixelopencv).
//
// Callers do not link the library: they open it with dlopen and bind each name with dlsym. The
// declarations below give the signatures; `decltype(&Name)` gives the pointer type to bind.
//
// Results: the IPPShare_, IPPMini_ and OPCV_ names return an IppStatus (ippStsNoErr, ippStsNoMemErr,
// ippStsBadArgErr); the image-level names return an OSErr (qvNoErr, qvParamErr, qvMemFullErr, and the
// operation codes documented at each name). Every code is named below; the numbers are the
// interface.
//
// Regions of interest start at the pointer passed. Filters that read a neighbourhood read source pixels
// outside the destination region: the caller provides that border inside a larger buffer.
#pragma once

#include <qv/pixel/ImageRecords.h>

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef QV_PIXEL_API
#define QV_PIXEL_API __attribute__((visibility("default")))
#endif

typedef int32_t IppStatus;
typedef struct IppiSize {
    int32_t width;
    int32_t height;
} IppiSize;
typedef struct IppiRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
} IppiRect;
typedef struct IppiPoint {
    int32_t x;
    int32_t y;
} IppiPoint;

enum {
    ippStsNoErr = 0,
    ippStsNoMemErr = -4,
    ippStsBadArgErr = -5,
};

// Results of the image-level names (OSErr).
enum {
    qvNoErr = 0,
    qvParamErr = -50,    // bad parameter, or data that is not a whole, valid stream
    qvMemFullErr = -108, // no memory
    qvGeometryErr = -2,  // unsupported depth, or a failed rotation or resize
    qvAngleErr = -3,     // a rotation angle that is not a quarter turn
    qvUniteErr = -1001,  // any failure of the unite rotation
};

// Results of DeosNrRGB besides qvNoErr, qvParamErr and qvMemFullErr.
enum { deosNrLevelErr = 1, deosNrStrengthErr = 2, deosNrWidthErr = 3 };

// Mask-size codes.
enum { ippMskSize3x3 = 33, ippMskSize5x5 = 55 };

// Interpolation codes (accepted and ignored: this build always interpolates linearly).
enum {
    IPPI_INTER_NN = 1,
    IPPI_INTER_LINEAR = 2,
    IPPI_INTER_CUBIC = 4,
    IPPI_SMOOTH_EDGE = (int32_t)0x80000000
};

// ---- IPPShare_ family ----
QV_PIXEL_API IppStatus IPPShare_ippiConvert_8u16s_C1R(const uint8_t* pSrc, int srcStep, int16_t* pDst,
                                                      int dstStep, IppiSize roiSize);
QV_PIXEL_API IppStatus IPPShare_ippiConvert_1u8u_C1R(const uint8_t* pSrc, int srcStep, int srcBitOffset,
                                                     uint8_t* pDst, int dstStep, IppiSize roiSize);
QV_PIXEL_API IppStatus IPPShare_ippiReduceBits_8u1u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst,
                                                        int dstStep, int dstBitOffset, IppiSize roiSize,
                                                        int noise, int seed, int ditherType,
                                                        uint8_t threshold);
QV_PIXEL_API IppStatus IPPShare_ippiDilate_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst,
                                                  int dstStep, IppiSize dstRoiSize, const uint8_t* pMask,
                                                  IppiSize maskSize, IppiPoint anchor);
QV_PIXEL_API IppStatus IPPShare_ippiErode_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst, int dstStep,
                                                 IppiSize dstRoiSize, const uint8_t* pMask, IppiSize maskSize,
                                                 IppiPoint anchor);
QV_PIXEL_API IppStatus IPPShare_ippiFilter_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst,
                                                  int dstStep, IppiSize dstRoiSize, const int32_t* pKernel,
                                                  IppiSize kernelSize, IppiPoint anchor, int divisor);
QV_PIXEL_API IppStatus IPPShare_ippiFilter_8u_C3R(const uint8_t* pSrc, int srcStep, uint8_t* pDst,
                                                  int dstStep, IppiSize dstRoiSize, const int32_t* pKernel,
                                                  IppiSize kernelSize, IppiPoint anchor, int divisor);
QV_PIXEL_API IppStatus IPPShare_ippiFilter_16s_C1R(const int16_t* pSrc, int srcStep, int16_t* pDst,
                                                   int dstStep, IppiSize dstRoiSize, const int32_t* pKernel,
                                                   IppiSize kernelSize, IppiPoint anchor, int divisor);
QV_PIXEL_API IppStatus IPPShare_ippiFilterMedian_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst,
                                                        int dstStep, IppiSize dstRoiSize, IppiSize maskSize,
                                                        IppiPoint anchor);
QV_PIXEL_API IppStatus IPPShare_ippiFilterMedian_8u_C3R(const uint8_t* pSrc, int srcStep, uint8_t* pDst,
                                                        int dstStep, IppiSize dstRoiSize, IppiSize maskSize,
                                                        IppiPoint anchor);
QV_PIXEL_API IppStatus IPPShare_ippiFilterMedianCross_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst,
                                                             int dstStep, IppiSize dstRoiSize, int mask);
QV_PIXEL_API IppStatus IPPShare_ippiFilterMedianWeightedCenter3x3_8u_C1R(const uint8_t* pSrc, int srcStep,
                                                                         uint8_t* pDst, int dstStep,
                                                                         IppiSize dstRoiSize, int weight);
QV_PIXEL_API IppStatus IPPShare_ippiFilterMedianColor_8u_C3R(const uint8_t* pSrc, int srcStep, uint8_t* pDst,
                                                             int dstStep, IppiSize dstRoiSize, int mask);
QV_PIXEL_API IppStatus IPPShare_ippiRotate_8u_C1R(const uint8_t* pSrc, IppiSize srcSize, int srcStep,
                                                  IppiRect srcRoi, uint8_t* pDst, int dstStep,
                                                  IppiRect dstRoi, double angle, double xShift, double yShift,
                                                  int interpolation);
QV_PIXEL_API IppStatus IPPShare_ippiRotate_8u_C3R(const uint8_t* pSrc, IppiSize srcSize, int srcStep,
                                                  IppiRect srcRoi, uint8_t* pDst, int dstStep,
                                                  IppiRect dstRoi, double angle, double xShift, double yShift,
                                                  int interpolation);
QV_PIXEL_API IppStatus IPPShare_ippiSet_8u_C1R(uint8_t value, uint8_t* pDst, int dstStep, IppiSize roiSize);
QV_PIXEL_API IppStatus IPPShare_ippiThreshold_LTVal_8u_C1IR(uint8_t* pSrcDst, int srcDstStep,
                                                            IppiSize roiSize, uint8_t threshold,
                                                            uint8_t value);
QV_PIXEL_API IppStatus IPPShare_ippiThreshold_LTVal_16s_C1IR(int16_t* pSrcDst, int srcDstStep,
                                                             IppiSize roiSize, int16_t threshold,
                                                             int16_t value);
QV_PIXEL_API IppStatus IPPShare_ippiRGBToYUV_8u_C3R(const uint8_t* pSrc, int srcStep, uint8_t* pDst,
                                                    int dstStep, IppiSize roiSize);
QV_PIXEL_API IppStatus IPPShare_ippiYUVToRGB_8u_C3R(const uint8_t* pSrc, int srcStep, uint8_t* pDst,
                                                    int dstStep, IppiSize roiSize);
QV_PIXEL_API int16_t* IPPShare_ippiMalloc_16s_C1(int widthPixels, int heightPixels, int* pStepBytes);
QV_PIXEL_API void IPPShare_ippiFree(void* ptr);
QV_PIXEL_API IppStatus IPPShare_ippStaticInit(void);
QV_PIXEL_API IppStatus IPPShare_ippiFilterSharpen_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst,
                                                         int dstStep, IppiSize roiSize);

// ---- IPPMini_ family ----
QV_PIXEL_API IppStatus IPPMini_ippStaticInit(void);
QV_PIXEL_API uint8_t* IPPMini_ippiMalloc_8u_C3(int widthPixels, int heightPixels, int* pStepBytes);
QV_PIXEL_API void IPPMini_ippiFree(void* ptr);
QV_PIXEL_API IppStatus IPPMini_ippiCopy_8u_C3P3R(const uint8_t* pSrc, int srcStep, uint8_t* const pDst[3],
                                                 int dstStep, IppiSize roiSize);
QV_PIXEL_API IppStatus IPPMini_ippiCopy_8u_P3C3R(const uint8_t* const pSrc[3], int srcStep, uint8_t* pDst,
                                                 int dstStep, IppiSize roiSize);
QV_PIXEL_API IppStatus IPPMini_ippiFilter32f_8u_C3R(const uint8_t* pSrc, int srcStep, uint8_t* pDst,
                                                    int dstStep, IppiSize dstRoiSize, const float* pKernel,
                                                    IppiSize kernelSize, IppiPoint anchor);
QV_PIXEL_API IppStatus IPPMini_ippiFilterMin_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst,
                                                    int dstStep, IppiSize dstRoiSize, IppiSize maskSize,
                                                    IppiPoint anchor);
QV_PIXEL_API IppStatus IPPMini_ippiFilterMax_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst,
                                                    int dstStep, IppiSize dstRoiSize, IppiSize maskSize,
                                                    IppiPoint anchor);
QV_PIXEL_API IppStatus IPPMini_ippiFilterMedian_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst,
                                                       int dstStep, IppiSize dstRoiSize, IppiSize maskSize,
                                                       IppiPoint anchor);
QV_PIXEL_API IppStatus IPPMini_ippiFilterBox_8u_C3IR(uint8_t* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                     IppiSize maskSize, IppiPoint anchor);
QV_PIXEL_API IppStatus IPPMini_ippiRGBToYUV_8u_C3P3R(const uint8_t* pSrc, int srcStep, uint8_t* const pDst[3],
                                                     int dstStep, IppiSize roiSize);
QV_PIXEL_API IppStatus IPPMini_ippiYUVToRGB_8u_P3C3R(const uint8_t* const pSrc[3], int srcStep, uint8_t* pDst,
                                                     int dstStep, IppiSize roiSize);
QV_PIXEL_API IppStatus IPPMini_ippiResize_8u_C3R(const uint8_t* pSrc, IppiSize srcSize, int srcStep,
                                                 IppiRect srcRoi, uint8_t* pDst, int dstStep,
                                                 IppiSize dstRoiSize, double xFactor, double yFactor,
                                                 int interpolation);

// ---- OPCV_ names: the forms that need no caller-supplied work buffer ----
QV_PIXEL_API IppStatus OPCV_ippiResizeSqrPixel_8u_C1R(const uint8_t* pSrc, IppiSize srcSize, int srcStep,
                                                      IppiRect srcRoi, uint8_t* pDst, int dstStep,
                                                      IppiRect dstRoi, double xFactor, double yFactor,
                                                      double xShift, double yShift, int interpolation);
QV_PIXEL_API IppStatus OPCV_ippiFilterBilateral_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst,
                                                       int dstStep, IppiSize dstRoiSize, IppiSize kernelSize,
                                                       float valSquareSigma, float posSquareSigma);
// CBLAS single-precision matrix product; order 101 row-major / 102 column-major, transposes 111/112/113.
QV_PIXEL_API void OPCV_cblas_sgemm(int order, int transA, int transB, int m, int n, int k, float alpha,
                                   const float* a, int lda, const float* b, int ldb, float beta, float* c,
                                   int ldc);

// ---- Image-level names ----
QV_PIXEL_API void QVSetRect(QVRect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom);
// qvParamErr for a null argument, a depth other than 1, 8, 24, 32, 40, a size <= 0 or an image too
// large; qvMemFullErr when memory runs out. *out is null after any failure (when out itself is not
// null).
QV_PIXEL_API OSErr CreateNewQVIMGPtr(QVIMG** out, const QVRect* rect, int32_t depth);
QV_PIXEL_API OSErr CreateNewQVIMGPtrForUnite(QVIMG** out, const QVRect* rect, int32_t depth);
QV_PIXEL_API void DisposeQVIMG(QVIMG* image);

// Geometry: qvParamErr, qvMemFullErr, qvGeometryErr, qvAngleErr (RotateImageWithIPP), qvUniteErr
// (UniteImageIplRotateImage). The out image is null after a failure.
QV_PIXEL_API OSErr DeskewImageWithIPP(QVIMG* src, ImageDescriptionExHandle desc, QVIMG** out,
                                      int32_t interpolation, int32_t fill, double angle);
QV_PIXEL_API OSErr DeskewImageWithIPPEx(QVIMG* src, ImageDescriptionExHandle desc, QVIMG** out,
                                        int32_t interpolation, int32_t fill, QVRect* rect, double angle);
QV_PIXEL_API OSErr DeskewImageWithIPPExWithShirftPoint(QVIMG* src, ImageDescriptionExHandle desc, QVIMG** out,
                                                       int32_t interpolation, int32_t fill, QVRect* rect,
                                                       int64_t shiftX, int64_t shiftY, double angle);
QV_PIXEL_API OSErr RotateImageWithIPP(QVIMG* src, ImageDescriptionExHandle desc, QVIMG** out,
                                      int32_t interpolation, double angle);
QV_PIXEL_API OSErr UniteImageIplRotateImage(ABITMAP* canvas, ABITMAP* source, QVIMG** out, double angle);
QV_PIXEL_API OSErr ResizeImageWithIPPEx(QVIMG* src, QVIMG** out, int32_t interpolation,
                                        int32_t fromResolution, int32_t toResolution);
QV_PIXEL_API OSErr QVMac_ippiRotate_8u_C1R(const uint8_t* pSrc, IppiSize srcSize, int srcStep,
                                           IppiRect srcRoi, uint8_t* pDst, int dstStep, IppiRect dstRoi,
                                           double angle, double xShift, double yShift, int interpolation);
QV_PIXEL_API OSErr QVMac_ippiRotate_8u_C3R(const uint8_t* pSrc, IppiSize srcSize, int srcStep,
                                           IppiRect srcRoi, uint8_t* pDst, int dstStep, IppiRect dstRoi,
                                           double angle, double xShift, double yShift, int interpolation);
QV_PIXEL_API void QVMac_ippiGetRotateShift(double xCenter, double yCenter, double angle, double* xShift,
                                           double* yShift);
QV_PIXEL_API IppStatus IppInit(void);

// JPEG. Decoding: qvParamErr for a bad argument or data that is not a whole, valid JPEG stream of any
// colour model (truncated or corrupt; nothing is allocated and *out is null), qvMemFullErr when memory
// runs out. Encoding: the out data is a malloc'ed block that the caller frees; qvParamErr for a bad
// argument or an unknown compression id, qvMemFullErr when memory runs out.
QV_PIXEL_API OSErr ReadJPEG(const uint8_t* data, int32_t length, ImageDescriptionExHandle desc, QVIMG** out);
QV_PIXEL_API OSErr ReadJPEGWithIPP(const uint8_t* data, int32_t length, ImageDescriptionExHandle desc,
                                   QVIMG** out);
QV_PIXEL_API OSErr ReadSplitJPEG(const uint8_t* data, int32_t length, ImageDescriptionExHandle desc,
                                 QVIMG** out);
QV_PIXEL_API OSErr CompressJPEGWithIPP(QVIMG* image, ImageDescriptionExHandle desc, int32_t compressionId,
                                       uint8_t** outData, int32_t* outLength);
QV_PIXEL_API OSErr CompressJPEGWithIPPEx(QVIMG* image, ImageDescriptionExHandle desc, int32_t compressionId,
                                         uint8_t** outData, int32_t* outLength);
QV_PIXEL_API OSErr CompressJPEGEx(QVIMG* image, ImageDescriptionExHandle desc, int32_t compressionId,
                                  uint8_t** outData, int32_t* outLength);
// Daemon form: one density for both axes, 4:4:4 colour with the library's own quantisation tables.
QV_PIXEL_API OSErr CompressJPEG(QVIMG* image, int32_t density, int32_t compressionId, uint8_t** outData,
                                int32_t* outLength);

// ---- Daemon-level names ----
// Three (2r+1)^2 float kernels one after another; the first byte of each pixel takes the third kernel.
// 1 on success, 0 on failure. Rows are exactly 3 * width bytes.
QV_PIXEL_API int Convolution24(const uint8_t* src, uint8_t* dst, IppiSize size, int radius,
                               const float* kernels);
QV_PIXEL_API IppStatus Convolution24MonoFilter(const uint8_t* src, uint8_t* dst, IppiSize size, int radius,
                                               const float* kernel);
QV_PIXEL_API void DeosNr(const uint8_t* src, uint8_t* dst, IppiSize size, int level, int strength);
// qvNoErr, deosNrLevelErr (level above 2), deosNrStrengthErr (strength above 10), deosNrWidthErr (width
// not a multiple of 4), qvParamErr (a null buffer or a size <= 0), qvMemFullErr.
QV_PIXEL_API int DeosNrRGB(const uint8_t* src, uint8_t* dst, int width, int height, int level, int strength);
// Orthonormal DCT over the n * n values taken row after row; direction < 0 is the inverse. n must be even.
QV_PIXEL_API void ddct(int direction, double** rows, int n);

#ifdef __cplusplus
}
#endif
