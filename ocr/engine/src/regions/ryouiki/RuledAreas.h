// Large areas examined in the page image: the ruled sides of an area (its side mask), the table
// tests, and the test that keeps an area recognised as one big character in the text.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/Label.h"
#include "regions/ryouiki/RegionResults.h"

#include <stdint.h>

// Side-mask bits of an area's attribute.
#define FRAME_SIDE_LEFT 1
#define FRAME_SIDE_RIGHT 2
#define FRAME_SIDE_TOP 4
#define FRAME_SIDE_BOTTOM 8

GR_BEGIN_C

// The ruled sides of the rectangle; *error 1 (and mask 0) when the profiles cannot be allocated.
GR_API int Get_frame(const uint8_t* image, int width, int ignored, int xs, int ys, int xe, int ye,
                     int* error);
// Tables by the table-frame extraction alone: entries 0 to 3 of areas are allocated, tables go to
// entry 0 and the other large areas to entry 1; the components of both get the rectangle (0,0,0,0).
// Returns the table count; *error 0, 1 (memory) or the extraction's code.
GR_API int img_keisen(const AreaRec* largeAreas, int count, const uint8_t* image, int width, AreaSet* areas,
                      int* error, LB* rects, int ignored, int height, int resolution);
// Tables by projection peaks, runs along the peaks and the table-frame extraction with a corner test;
// areas read as one character stay in the text. On an extraction or lock failure the entries are
// released, the components keep their rectangles and *error receives the code.
GR_API void img_keisen2(const AreaRec* largeAreas, int count, const uint8_t* image, int width, AreaSet* areas,
                        int* error, LB* rects, int rectCount, int height, int resolution, int unitSize,
                        int tableMode);
// Whether the rectangle recognises as one character within the distance limit; 0 or the recognition's code.
GR_API int isCharacterArea(const uint8_t* image, int width, int height, const LB* rect, int recogResolution,
                           int distanceLimit, int* isCharacter);
// The rectangle alone, or its union with a nearby component of similar size, recognises as one character.
GR_API int discriminate_character(const uint8_t* image, int width, int height, const LB* rect,
                                  int recogResolution, const LB* rects, int count, int unitSize,
                                  int distanceLimit, int* isCharacter);

GR_END_C
