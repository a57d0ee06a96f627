// Slant of a word area of a colour page, for the recognition of slanted words.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/VumoOcr.h"

#define SLA_ERR_MEASURE 0x10000

GR_BEGIN_C

// Binarises the area of the page record (Otsu) and measures its slant in degrees (positive when the
// tops of strokes lean left, negative for italics). 0, 1 without memory, the binarisation's status,
// or 0x10000 when the measurement fails.
GR_API int sla_SlantDegree(const VUMOOCR_BITMAP* page, const VUMOOCR_AREA* area, double* angle);

// The area of the page enlarged by d and reduced by e: (d xs / e, d ys / e, d xe / e + d / e - 1,
// d / e + d ye / e - 1), each quotient taken separately.
GR_API VUMOOCR_AREA sla_EnlargedArea(VUMOOCR_AREA area, int d, int e);
// Moves the characters (both rectangles) and rows of a result recognised on an enlarged, sheared
// image back: x minus the shift (not below 0), then x' = b (x + area.xs) / d, y' = b (y + area.ys) / d.
GR_API int sla_ChangeArea(VUMOOCR_LAYOUT_STRUCTURE* result, int d, int b, const VUMOOCR_AREA* area,
                          int shift);

GR_END_C
