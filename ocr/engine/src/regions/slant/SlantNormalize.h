// Slant of strokes in a small binary image (a character, word or line), measured from the chain
// codes of its contours, and its removal by a horizontal shear of binary or grey images.
// Angles are degrees: positive when stroke tops lean left of their bottoms, negative for italics;
// every shear clamps them to [-42, 42].
#pragma once

#include "glyphread/GrExport.h"

#include <stdint.h>

GR_BEGIN_C

// One traced contour. The arrays grow on demand up to `capacity` points.
typedef struct SLANT_CONTOUR {
    uint32_t* x;
    uint32_t* y;
    int32_t count;
    int32_t kind;   // 1 traced, 2 traced with a turning sum of +8, 3 isolated pixel
    uint16_t* code; // direction of the step that reached each point; 0xFFFF for an isolated pixel
    int32_t capacity;
    int32_t allocated;
} SLANT_CONTOUR;

// Binary images: rows of stride/8 bytes (stride in bits, a multiple of 8), 1 = black.
GR_API int Slant_degree(uint8_t* image, int width, int stride, int height, double* angle);
// The same tracing, with the angle taken from the best-supported slope of the stroke edges that run
// down the image for at least minRun points (at least 2); the ratio of all contours above when no
// edge is that long. Same checks and codes as Slant_degree.
GR_API int Slant_degree_strokes(uint8_t* image, int width, int stride, int height, int minRun, double* angle);
GR_API int Slant_normalization(uint8_t* image, int width, int stride, int height, uint8_t** out,
                               int* outWidth, int* outStride, int* outHeight);
GR_API int Normalize_pattern(const uint8_t* image, int width, int stride, int height, uint8_t** out,
                             int* outWidth, double angle, int* outStride, int* outHeight);
// Grey images: one byte a pixel, rows of `width` bytes.
GR_API int Normalize_pattern_gray(const uint8_t* grey, int width, int height, uint8_t** out, int* outStride,
                                  int* outHeight, double angle);
GR_API int Slant_normalization_gray(const uint8_t* grey, int width, int height, uint8_t** out, int* outWidth,
                                    int* outHeight, double angle);

// mode 0 allocates `count` contour records of `capacity` points, mode 1 releases the table.
GR_API int AllocFree_contour(int mode, int count, int capacity, SLANT_CONTOUR** table);
// 0, -1 (stride not a multiple of 8, or a contour longer than the capacity), 49 (no memory).
GR_API int contour(const uint8_t* image, int stride, int height, int* count, int capacity,
                   SLANT_CONTOUR* table);
GR_API int Count_directional_code(int mode, int count, const SLANT_CONTOUR* table, int minPoints,
                                  int32_t* histogram);
GR_API int Slant_calculation(const int32_t histogram[4], double* angle);

GR_END_C
