// Separation of a page's components into ordinary components, large areas and ruled lines by the
// most frequent component size.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/Label.h"
#include "regions/ryouiki/RegionResults.h"

#include <stdint.h>

GR_BEGIN_C

// Histogram of half perimeters (3 .. 65355) of the rectangles; 0, or 1 when it cannot be allocated.
GR_API int size_histo_side(const LB* rects, uint16_t count, uint16_t** histogram, int* maximumSize,
                           int* peakCount);
// The same over every rectangle.
GR_API int size_histo_side_LB(const LB* rects, uint16_t count, uint16_t** histogram, int* maximumSize,
                              int* peakCount);
// Number of large areas; ruled lines go to keisen and are collapsed to their top-left point. error
// (may be null) receives 0, or 1 when a list could not be allocated (both lists are then empty).
GR_API int area_discretion(LB* rects, int maximumSize, uint16_t count, int unitSize, int percent,
                           AreaRec** largeAreas, KeisenList* keisen, int resolution, int* error);
GR_API int getMaxHistWhite(const uint16_t* histogram, int first, int last, int level);

// The page's merged rectangles sorted by the most frequent size into text, ruled lines (keisen) and
// large areas: photographs go to entry 4 of areas, tables to entry 0 and the other large areas to
// entry 1, whose components get the rectangle (0,0,0,0). 0 or the failing step's code.
GR_API int TextFabFigSep(const LB* labels, uint16_t labelCount, LB* rects, uint16_t rectCount,
                         const uint8_t* image, int width, KeisenList* keisen, AreaSet* areas, int height,
                         int resolution, int* frequentSize);
// The same for the drivers without tree extraction: an implausibly large frequent size takes the
// fallback; tables by the projection test in table mode, else large areas that read as one character
// stay in the text and the others get their side mask.
GR_API int TextFabFigSepNoTable(const LB* labels, uint16_t labelCount, LB* rects, uint16_t rectCount,
                                const uint8_t* image, int width, KeisenList* keisen, AreaSet* areas,
                                int height, int resolution, int* frequentSize, int tableMode,
                                int fallbackSize);

GR_END_C
