// Slant of a word area of a colour page, for the recognition of slanted words.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/VumoOcr.h"

#define SLA_ERR_MEASURE 0x10000

GR_BEGIN_C

// Binarises the area of the page record (Otsu) and measures its slant in degrees (positive when the
// tops of strokes lean left, negative for italics). 0, 1 without memory, the binarisation's status,
// or 0x10000 when the measurement fails.
GR_API int sla_SlantDegree(const VUMOOCR_BITMAP* page, const VUMOOCR_AREA* area, double* angle);

GR_END_C
