// The colour result of a page's tables (which colour rectangles each cell belongs to) and its regrouping
// per table: has a table one base colour, and does a colour lie on top of it somewhere.
#pragma once

#include <stdint.h>

#include "glyphread/LayoutStructure.h"
#include "glyphread/Memory.h"

extern "C" {

// One cell of a table: its colour numbers, one per colour position (0 = none).
typedef struct tagCellColorEntry {
    int32_t number;
    tagCellColor* cell;
    int32_t* colors;
} CellColorEntry;

typedef struct tagColorEntry {
    COLOR_REF* slot; // the slot of the first piece seen with this colour
    int32_t number;  // from 1
    int32_t plane;   // 0 = none
    int32_t done;    // -1 once the colour was given a plane
} ColorEntry;

typedef struct tagOutAddColorInfo {
    CellColorEntry* cells;
    uint32_t cellCount;
    ColorEntry* colors;
    uint32_t colorCount;
} OutAddColorInfo;

void freeOutAddColorInfo(OutAddColorInfo* info);

typedef struct tagLAYER_COLOR {
    COLOR_REF* slot; // the layer's own copy
    int32_t number;
} LAYER_COLOR;

typedef struct tagTABLE_COLOR_LAYER {
    tagDomainColor* table;
    CellColorEntry* entries; // copies; the colour arrays are shared with the colour result
    uint32_t entryCount;
    LAYER_COLOR* colors;
    uint32_t colorCount;
} TABLE_COLOR_LAYER;

void initTableColorLayers(ArrayList* list);
// 1, or 0 when memory runs out (layers already listed stay and go with the list).
int createTableColorLayers(ArrayList* list, tagCellColor* cell, const OutAddColorInfo* info);
int TABLE_COLOR_LAYER_init(TABLE_COLOR_LAYER* layer, tagDomainColor* table, const OutAddColorInfo* info);
int TABLE_COLOR_LAYER_addCellInfo(TABLE_COLOR_LAYER* layer, const CellColorEntry* entry);
void TABLE_COLOR_LAYER_destroy(TABLE_COLOR_LAYER* layer);
void destroyTableColorLayers(ArrayList* list);
TABLE_COLOR_LAYER* getTableColorLayer(ArrayList* list, int32_t index);
TABLE_COLOR_LAYER* findTableColorLayer(ArrayList* list, const tagDomainColor* table);
RGBHSI* TABLE_COLOR_LAYER_getColor(const TABLE_COLOR_LAYER* layer, uint32_t row, uint32_t column);
int TABLE_COLOR_LAYER_isExtractedBaseColor(const TABLE_COLOR_LAYER* layer);
RGBHSI* TABLE_COLOR_LAYER_getBaseColor(const TABLE_COLOR_LAYER* layer);
int TABLE_COLOR_LAYER_isBaseColor(const TABLE_COLOR_LAYER* layer, const RGBHSI* color);
int TABLE_COLOR_LAYER_isTopColor(const TABLE_COLOR_LAYER* layer, const RGBHSI* color);
}
