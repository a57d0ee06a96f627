// Connected-component labelling of one-bit images (set bit = black, most significant bit leftmost,
// rows in memory order) and the scan-event records of the rectangle sweeps.
#pragma once

#include <stdint.h>

#include "glyphread/GrExport.h"

// Result codes of the labellers.
#define LB_OK 0
#define LB_NOMEMORY 1
#define LB_NOLABEL 8 // no label remained, or a 16-bit labeller's capacity was exceeded

GR_BEGIN_C

// Label record of the 16-bit results (16 bytes).
typedef struct tagLB {
    uint16_t number; // 1-based: index + 1
    uint16_t xs;
    uint16_t ys;
    uint16_t xe;   // inclusive
    uint16_t ye;   // inclusive
    uint16_t area; // bounding-box area when the label count was cut, else 0
    uint32_t value;
} LB;

typedef struct tagLB32 {
    uint32_t number;
    uint32_t xs;
    uint32_t ys;
    uint32_t xe;
    uint32_t ye;
    uint32_t sum; // bounding-box area when the label count was cut, else 0
    uint32_t value;
} LB32;

// Optional clip: only left and right act (they mask the first and last byte of every row).
typedef struct tagLB_CLIP {
    uint16_t left;
    uint16_t top;
    uint16_t right;
    uint16_t bottom;
} LB_CLIP;

typedef struct tagLB_CLIP32 {
    uint32_t left;
    uint32_t top;
    uint32_t right;
    uint32_t bottom;
} LB_CLIP32;

// Label image of the 32-bit labeller: one u32 per pixel, zero-filled by the caller.
typedef struct tagLB_IMAGE32 {
    uint32_t* pixels;
    uint32_t width;
    uint32_t height;
} LB_IMAGE32;

// Scan events of the rectangle-nesting sweeps.
typedef struct tagLB_SCAN {
    uint16_t position;
    uint16_t kind; // 1 start, 2 end
    uint16_t index;
} LB_SCAN;

typedef struct tagLB_SCAN2 {
    uint16_t position;
    uint16_t kind; // 1 start, 2 end
    uint16_t set;  // 0 label rectangle, 1 rectangle of the second set
    uint16_t index;
} LB_SCAN2;

GR_API int GetLabelDataLabelImage(LB** table, uint16_t* count, const uint8_t* image, int width, int height,
                                  int rowBytes, int* bandCount, int** bands, const LB_CLIP* clip,
                                  uint16_t** labelImage, int keep1x1, int fourConnected);
GR_API int GetLabelData(LB** table, uint16_t* count, const uint8_t* image, int width, int height,
                        int rowBytes, int* bandCount, int** bands, const LB_CLIP* clip);
GR_API int GetLabelDataKeep1x1(LB** table, uint16_t* count, const uint8_t* image, int width, int height,
                               int rowBytes, int* bandCount, int** bands, const LB_CLIP* clip);
GR_API int GetLabelDataLabelImageForQuvindra(LB** table, uint16_t* count, const uint8_t* image, int width,
                                             int height, int rowBytes, int* bandCount, int** bands,
                                             const LB_CLIP* clip, uint16_t** labelImage, int keep1x1,
                                             int minSize);
GR_API int GetLabelData32(LB32** table, uint32_t* count, const uint8_t* image, int width, int height,
                          int rowBytes, uint32_t* bandCount, int** bands, const LB_CLIP32* clip, int keep1x1,
                          int fourConnected, uint32_t limitN, LB_IMAGE32* labelImage);
GR_API int GetLabelDataINTextension(LB** table, int* count, const uint8_t* image, int width, int height,
                                    int rowBytes, int* bandCount, int** bands, const LB_CLIP* clip);
GR_API int GetLabelDataINTextensionKeep1x1(LB** table, int* count, const uint8_t* image, int width,
                                           int height, int rowBytes, int* bandCount, int** bands,
                                           const LB_CLIP* clip);
GR_API int lbefs4(const uint8_t* image, int width, int height, int rowBytes, uint16_t* capacity, LB* table,
                  int* bandCount, int** bands, const LB_CLIP* clip);
GR_API int lbefsINTextension(const uint8_t* image, int width, int height, int rowBytes, int* capacity,
                             LB* table, int* bandCount, int** bands, const LB_CLIP* clip, int keep1x1);
GR_API void sortLB_SCAN(LB_SCAN* events, int n);
GR_API void sortLB_SCAN2(LB_SCAN2* events, int n);

GR_END_C
