// The flat interface of the stitching library: it tells which two scanned pages are the halves of
// one sheet and joins them. Every entry returns a 64-bit code: status in bits 0-7, the entry's name
// hash in bits 8-23, a detail number in bits 24-31; 0 is success.
#pragma once

#include <cstdint>

#define SHEETJOIN_EXPORT __attribute__((visibility("default")))

extern "C" {

struct SCANIMAGE {
    uint32_t width;  // pixels per row
    uint32_t height; // rows
    uint32_t stride; // bytes from one row to the next
    uint8_t* pixels; // row 0; rows follow top to bottom
    uint32_t depth;  // bits per pixel: 1, 8 or 24
    int32_t dpi;
};

struct PAIRRESULT {
    int32_t idLeft;
    int32_t rotationLeft; // 0 or 180
    int32_t idRight;
    int32_t rotationRight;
    double score;
};

SHEETJOIN_EXPORT extern int Sheetjoin_is_loaded;

SHEETJOIN_EXPORT uint64_t InitializeSheetjoin(void** handle);
SHEETJOIN_EXPORT uint64_t FinalizeSheetjoin(void* handle);
SHEETJOIN_EXPORT uint64_t SetParam(void* handle, const char* key, const char* value);
SHEETJOIN_EXPORT uint64_t RegisterImage(void* handle, int32_t* idImage, const SCANIMAGE* image);
SHEETJOIN_EXPORT uint64_t DeleteRegisteredImage(void* handle, int32_t idImage);
SHEETJOIN_EXPORT uint64_t SearchImagePair_alloc(void* handle, PAIRRESULT** pairs, int32_t* count);
SHEETJOIN_EXPORT uint64_t SearchImagePair_free(void* handle, void* block);
// The two integers are not read.
SHEETJOIN_EXPORT uint64_t GetConcatenatedImageMaxSize(void* handle, int32_t* width, int32_t* height,
                                                      const SCANIMAGE* left, int32_t unused1, int32_t unused2,
                                                      const SCANIMAGE* right);
SHEETJOIN_EXPORT uint64_t Concatenate2Images(void* handle, SCANIMAGE* output, double* maxGapMm,
                                             const SCANIMAGE* left, int32_t idLeft, int32_t rotationLeft,
                                             const SCANIMAGE* right, int32_t idRight, int32_t rotationRight);
SHEETJOIN_EXPORT uint64_t TrimPaperArea_alloc(void* handle, uint8_t** pixels, int32_t* width, int32_t* height,
                                              int32_t* stride, const uint8_t* data, int32_t inWidth,
                                              int32_t inHeight, int32_t inStride, int32_t idImage,
                                              int32_t colorOrder);
SHEETJOIN_EXPORT uint64_t TrimPaperArea_free(void* handle, void* block);
// A debugging aid without a handle: writes the input, its smoothing, its edges, their grey and their
// binarisation as "1.bmp", "1.5.bmp", "2.bmp", "3.bmp" and "edge.bmp" into the user's logs folder.
SHEETJOIN_EXPORT uint64_t TestImage(int32_t width, int32_t height, int32_t stride, const uint8_t* data,
                                    int32_t colorOrder);

} // extern "C"

SHEETJOIN_EXPORT int GetOverlappedLength(int start1, int end1, int start2, int end2);
SHEETJOIN_EXPORT int DistBetweenTwoRange(int start1, int end1, int start2, int end2);
SHEETJOIN_EXPORT int DistBetweenTwoRect(int left1, int right1, int top1, int bottom1, int left2, int right2,
                                        int top2, int bottom2);
