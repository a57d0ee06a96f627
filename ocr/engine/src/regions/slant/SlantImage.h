// Image operations of the slanted-text recognition: bicubic and bilinear enlargement of a bitmap
// rectangle, grey conversion, Otsu binarisation, Gaussian smoothing of grey and binary images,
// reduction of binary images and the image record of an enlarged area. Output buffers are allocated
// here with the engine allocator and belong to the caller.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/VumoOcr.h"
#include "glyphread/WinTypes.h"

#include <stdint.h>

GR_BEGIN_C

#define SLA_ERR_MEMORY 1
#define SLA_ERR_RADIUS 0x10000
#define SLA_ERR_KERNEL 0x60000

// Weights (scale 256) of the four samples at distances 1 + f, f, 1 - f and 2 - f for the fraction
// u / 256 and the cubic kernel 0 (a = -1), 1 (a = -0.75) or 2 (a = -0.5); 0 for another kernel.
GR_API int sla_CubicWeights(int kernel, int u, int32_t weights[4]);
// A new 32-bit bottom-up DIB section of the destination size holding the rectangle (right and bottom
// exclusive) stretched, or null.
GR_API HBITMAP sla_StretchBitmapBicubic(HBITMAP bitmap, int width, int height, const RECT* source,
                                        uint8_t kernel);
GR_API HBITMAP sla_StretchBitmapBilinear(HBITMAP bitmap, int width, int height, const RECT* source);
// The rectangle enlarged `factor` times as a packed 24-bit DIB in *packed: 0, -4 (stretch or device
// context), -1 (pixel read), -3 (allocation).
GR_API int sla_expandBitmap(HDC dc, HBITMAP bitmap, void* unused1, BITMAPINFO** packed, int factor,
                            void* unused2, RECT source, int unused3);
// holder[0] receives a new VUMOOCR_BITMAP of the whole DIB. 1, or 0 without memory.
GR_API int sla_setImage(BITMAPINFO* dib, void* holder[3], int resolution);

// Grey of an area of a bottom-up 24-bit DIB, rows of xe - xs + 1 bytes, top row first. 0 or 1.
GR_API int sla_BitmapToGrayImg(const BITMAPINFOHEADER* header, const VUMOOCR_AREA* area,
                               const uint8_t* pixels, uint8_t** grey);
// Otsu binary image of an area (rows of 4 * ((w + 31) / 32) bytes, black below the threshold).
GR_API int sla_BitmapToBinImgOtsu(const BITMAPINFOHEADER* header, const VUMOOCR_AREA* area,
                                  const uint8_t* pixels, uint8_t* out);
GR_API int sla_GrayImgToBinImgOtsu(const uint8_t* grey, int width, int height, int firstColumn,
                                   int lastColumn, uint8_t* out);

GR_API int sla_GrayImgGaussian(const uint8_t* grey, int width, int height, int kind, uint8_t** out);
GR_API int sla_GrayImgGaussian2(const uint8_t* grey, int width, int height, const double* kernel, int radius,
                                uint8_t** out);
GR_API int sla_MakeGaussianFilter(int radius, double** kernel, double sigma);
// Binary rows of (width + 7) / 8 bytes to grey rows of the width rounded up to 32 bytes.
GR_API int sla_BinImgGaussian(const uint8_t* image, int width, int height, int kind, uint8_t** out);
GR_API int sla_ReduceBinImg(const uint8_t* image, int width, int height, int factor, uint8_t** out,
                            int* outWidth, int* outHeight);

GR_END_C
