// The table/figure layer: the element sets that the table-and-figure segmentation fills, their
// release, the merged label rectangles, and the colour-page area classification.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/Label.h"
#include "regions/ryouiki/Element.h"
#include "regions/ryouiki/RegionResults.h"

#include <stdint.h>

// Sets of the layer.
#define TF_LAYER_FIGURES 0
#define TF_LAYER_TABLES 1
#define TF_LAYER_RULED_LINES 2
#define TF_LAYER_FRAMES 3
#define TF_LAYER_UNDERLINES 4

GR_BEGIN_C

typedef struct tagTableFigureLayer {
    Elemset sets[5];
} TableFigureLayer;

GR_API void InitTableFigureLayer(TableFigureLayer* layer);
GR_API void DeleteTableFigureLayer(TableFigureLayer* layer);
// nest2d into a new list with room for count entries; on failure no list and count 0.
GR_API int GetIntegLabels(const LB* labels, uint16_t count, LB** merged, uint16_t* mergedCount);
// Frees the four lists (each may be null), the five area lists of the set, and the set's elements.
GR_API void Free_tablefigure(LB* labelCopy, LB* underlines, LB* merged, AreaRec* separators, AreaSet* areas,
                             Elemset* elements);
// Areas and thin separators of a colour page; error (may be null) receives 1 when a list could not
// be allocated (outputs empty, result 0).
GR_API int16_t area_discretion_color(LB* rects, int largestMeanSide, uint16_t count, int frequentMeanSide,
                                     int percent, AreaRec** areas, KeisenList* keisen, int* error);

GR_END_C
