// Slant of a word area of a colour page, for the recognition of slanted words.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/VumoOcr.h"
#include "glyphread/WinTypes.h"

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

// Recognises an image once and replaces the result's character list by the characters found (no
// spaces, line feeds or control codes). A failed recognition leaves the list empty and gives 0;
// 0x10001 without memory, or the status of the result fetch.
GR_API int sla_ocr_text(VUMOOCR_IMAGE image, const VUMOOCR_RECOGNIZE_PARAM* param,
                        VUMOOCR_LAYOUT_STRUCTURE* result);

// Recognises a slanted word again: the area of the page bitmap enlarged d times, sheared upright by
// the angle, smoothed, binarised and reduced e times, its characters mapped back to the page (times
// scale) and added after the result's own (*result is created when null). english removes the
// characters that are not Japanese first. 0, 1 (image memory), 0x10000 (enlargement or shear),
// 0x10001 (record memory) or the failing step's status.
GR_API int sla_OcrSlant2(const VUMOOCR_BITMAP* page, const VUMOOCR_RECOGNIZE_PARAM* param,
                         const VUMOOCR_AREA* area, int scale, HDC dc, HBITMAP bitmap, double angle,
                         int unused, int d, int e, int english, VUMOOCR_LAYOUT_STRUCTURE** result);
// The same from an area image record already enlarged a times: the slant is measured on the page and
// only a slant of 4 to 30 degrees is read again.
GR_API int sla_OcrSlant(const VUMOOCR_BITMAP* page, const VUMOOCR_RECOGNIZE_PARAM* param,
                        const VUMOOCR_AREA* area, int scale, const VUMOOCR_BITMAP* areaImage, int a,
                        VUMOOCR_LAYOUT_STRUCTURE** result);

GR_END_C
