// Slide-shaped areas of a grey photograph (a projected slide or a screen, near 4:3, at least 320 pixels
// wide) and the lean of their left, right and top edges.
#pragma once

#include <stdint.h>

#include "glyphread/GrExport.h"
#include "glyphread/VumoOcr.h"

GR_BEGIN_C

// Candidates of a width x height grey image (rows padded to 4 bytes when padded is 1). The arrays are
// released with the matching end entry; with no candidate the count is 0 and the arrays are null.
// The older finders answer 0x60001 when memory runs out and 0x60000 | code for a failed step; the two
// newer ones 1 and the code itself.
GR_API uint32_t vumo_ocr_CalcPptArea_org(const uint8_t* image, int width, int height, int padded,
                                         VUMOOCR_AREA** rects, int* count);
GR_API uint32_t vumo_ocr_CalcPptArea_org2(const uint8_t* image, int width, int height, int padded,
                                          VUMOOCR_AREA** rects, int* count);
GR_API uint32_t vumo_ocr_CalcPptArea_org3(const uint8_t* image, int width, int height, int padded,
                                          VUMOOCR_AREA** rects, float** left, float** right, float** top,
                                          int* count);
// Four candidate lists from two edge images, each with its three edge slopes (-0.1 .. 0.099, 0 when no
// edge was found).
GR_API uint32_t vumo_ocr_CalcPptArea(const uint8_t* image, int width, int height, int padded,
                                     VUMOOCR_AREA** rects, float** left, float** right, float** top,
                                     int* count);
GR_API uint32_t vumo_ocr_end_CalcPptArea_org(VUMOOCR_AREA* rects, int release);
GR_API uint32_t vumo_ocr_end_CalcPptArea(VUMOOCR_AREA* rects, float* left, float* right, float* top,
                                         int release);

GR_END_C
