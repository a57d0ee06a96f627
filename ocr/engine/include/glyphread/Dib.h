// Device-independent bitmaps in one memory block (40-byte header, palette, pixel rows), as the
// engine passes page images between its stages: geometry, cut and paste, creation, pixel access,
// black-pixel counters, file input and output, reduction, blurring and the internal image.
#pragma once

#include <stdint.h>

#include "glyphread/GrExport.h"
#include "glyphread/VumoOcr.h"
#include "glyphread/WinTypes.h"

// Largest width or height the toolkit accepts (coordinates elsewhere in the engine are 16-bit).
#define GR_DIB_MAX_SIDE 65535

// Origins of CutBITMAPINFO_SpecifyOrigin.
#define GR_CUT_PICTURE 0  // rectangle in picture coordinates
#define GR_CUT_MEMORY 1   // rectangle in memory row order
#define GR_CUT_MIRRORED 2 // rows always measured from the other end

// Flags of ocr_bitmap2myimg.
#define GR_MYIMG_REDUCE 1
#define GR_MYIMG_FULLCOLOR 2
#define GR_MYIMG_TOPDOWN 4

GR_BEGIN_C

// Geometry and access.
GR_API int32_t GetPaletteNum(const BITMAPINFO* dib);
GR_API uint8_t* GetBitPointer(const BITMAPINFO* dib);
GR_API uint8_t* GetLinePointer(const BITMAPINFO* dib, int32_t y);
GR_API int32_t GetImageWidthByte(const BITMAPINFO* dib);
GR_API int64_t GetBITMAPINFOSize(const BITMAPINFO* dib);
GR_API int64_t GetImageSize(const BITMAPINFO* dib);

// Cut, paste, creation.
GR_API BITMAPINFO* CutBITMAPINFO(const BITMAPINFO* dib, const RECT* rect);
GR_API BITMAPINFO* CutBITMAPINFO_SpecifyOrigin(const BITMAPINFO* dib, const RECT* rect, int32_t origin);
GR_API int32_t PasteBITMAPINFO(const BITMAPINFO* source, BITMAPINFO* destination, int32_t x, int32_t y);
GR_API int32_t PasteBits(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                         int32_t sourceRowSize, int32_t bitCount, uint8_t* destination,
                         int32_t destinationWidth, int32_t destinationHeight, int32_t destinationRowSize,
                         int32_t x, int32_t y, int32_t bottomUp);
GR_API BITMAPINFO* CreateBinaryDIB(const uint8_t* rows, int32_t width, int32_t height);
GR_API BITMAPINFO* CreateBinaryDIB_AnyBoundary(const uint8_t* rows, int32_t width, int32_t height,
                                               int32_t sourceRowSize);
GR_API BITMAPINFO* CreatePlaneBinaryDIB(int32_t width, int32_t height, uint32_t palette0, uint32_t palette1);
GR_API uint8_t* CloneDIBBuffer(const BITMAPINFO* dib, int32_t topDown);
GR_API uint8_t* SwapOrder(const BITMAPINFO* dib);
GR_API BITMAPINFO* ConvertToFullColorImage(const BITMAPINFO* dib);
GR_API void FreeBITMAPINFOUtilBuffer(void* block);

// Pixels. y counts rows from the top of the picture. Colour bytes are blue, green, red.
GR_API uint32_t GetPixelValue(const BITMAPINFO* dib, int32_t x, int32_t y);
GR_API uint32_t GetPixelColor(const BITMAPINFO* dib, int32_t x, int32_t y);
GR_API void SetPixelColor(BITMAPINFO* dib, int32_t x, int32_t y, const uint8_t* color);
GR_API int32_t GetPaletteIndex(const BITMAPINFO* dib, const uint8_t* color);
GR_API void SetPixelValue(BITMAPINFO* dib, int32_t x, int32_t y, uint32_t value);

// Black-pixel counters of one-bit images; rectangles inclusive. width and height are not used.
GR_API int32_t PixelCountAll(const uint8_t* image, int32_t width, int32_t height, int32_t rowBytes,
                             int32_t x1, int32_t y1, int32_t x2, int32_t y2);
GR_API void PixelHistY(const uint8_t* image, int32_t width, int32_t height, int32_t rowBytes, int32_t x1,
                       int32_t y1, int32_t x2, int32_t y2, uint16_t* rowProfile);
GR_API int32_t PixelHistX(const uint8_t* image, int32_t width, int32_t height, int32_t rowBytes, int32_t x1,
                          int32_t y1, int32_t x2, int32_t y2, uint16_t* columnProfile);
GR_API int32_t PixelHistXY(const uint8_t* image, int32_t width, int32_t height, int32_t rowBytes, int32_t x1,
                           int32_t y1, int32_t x2, int32_t y2, uint16_t* columnProfile, uint16_t* rowProfile);
GR_API int32_t PixelCountHorzLine(const uint8_t* row, int32_t unused, int32_t x1, int32_t x2);
GR_API int32_t PixelIsZeroAll(const uint8_t* image, int32_t width, int32_t height, int32_t rowBytes,
                              int32_t x1, int32_t y1, int32_t x2, int32_t y2);
GR_API void InvertBits(uint32_t* words, int32_t rowBytes, int32_t height);
GR_API uint32_t InvertBits2(const uint32_t* source, int32_t rowBytes, int32_t height, uint32_t** out);

// Files. Results: 1 written, 0 failed; loaders return null on any failure.
GR_API BITMAPINFO* LoadBITMAPFile(const char* path);
GR_API int32_t SaveFile(const BITMAPINFO* dib, const char* path);
GR_API int32_t SaveTiffFile(const BITMAPINFO* dib, int32_t resolution, const char* path);
GR_API int32_t writeIFDEntry(void* file, uint16_t tag, uint16_t type, uint32_t count, uint32_t value);
GR_API int32_t MakePbm(const char* path, const uint8_t* rows, int32_t width, int32_t height,
                       int32_t rowBytes);
GR_API int32_t MakePbmArea(const char* path, const uint8_t* rows, int32_t x1, int32_t x2, int32_t y1,
                           int32_t y2, int32_t rowBytes);
GR_API int32_t MakePgm(const char* path, const uint8_t* rows, int32_t width, int32_t height,
                       int32_t rowBytes);
GR_API int32_t MakePgmArea(const char* path, const uint8_t* rows, int32_t x1, int32_t x2, int32_t y1,
                           int32_t y2, int32_t rowBytes);
GR_API int32_t MakePpm(const char* path, const uint8_t* rows, int32_t width, int32_t height);
GR_API int32_t MakePpmReverse(const char* path, const uint8_t* rows, int32_t width, int32_t height);
GR_API int32_t MakePpmArea(const char* path, const uint8_t* rows, int32_t x1, int32_t x2, int32_t y1,
                           int32_t y2);
GR_API int32_t MakePpmAreaReverse(const char* path, const uint8_t* rows, int32_t x1, int32_t x2, int32_t y1,
                                  int32_t y2);
GR_API void YUVtoRGB(const uint8_t* yuv, uint8_t* out, int32_t width, int32_t height, int32_t bottomUp,
                     int32_t chromaOrder);

// Reduction and blurring.
GR_API BITMAPINFO* ReduceBITMAPINFO(const BITMAPINFO* dib, int32_t factor, int32_t flip);
GR_API BITMAPINFO* ReduceBITMAPINFO_Ex(const BITMAPINFO* dib, int32_t sourceResolution,
                                       int32_t targetResolution, int32_t flip);
GR_API BITMAPINFO* BlurringBITMAPINFO(const BITMAPINFO* dib, int32_t filter);
// Each neighbour is a colour-byte triple or null when absent; order: centre, up, down, left, right,
// up-left, up-right, down-left, down-right. out receives the filtered colour.
GR_API void blurringAve1Filter(const uint8_t* const* pixels, uint8_t* out);
GR_API void blurringAve2Filter(const uint8_t* const* pixels, uint8_t* out);
GR_API void blurringGaussianFilter(const uint8_t* const* pixels, uint8_t* out);
GR_API void blurringGaussianFilter2(const uint8_t* const* pixels, uint8_t* out);

// Internal image of layout analysis.
GR_API uint32_t ocr_bitmap2myimg(const VUMOOCR_BITMAP* bitmap, BITMAPINFO** out, double* resolution,
                                 int32_t flags);
GR_API void ocr_bitmap2myimg_free(const VUMOOCR_BITMAP* bitmap, BITMAPINFO* dib);

GR_END_C
