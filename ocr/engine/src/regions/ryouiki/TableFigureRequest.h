// The table-and-figure segmentation of a labelled page area (doc_tablefigure is declared with the
// page segmentation entries): the classification of its large areas and the table output.
#pragma once

#include "api/tables/TableCall.h"
#include "glyphread/Label.h"
#include "glyphread/VumoOcr.h"
#include "regions/ryouiki/RegionResults.h"

#include <stdint.h>

extern "C" {

// The table frames the extraction gave for each candidate area, in area order.
typedef struct tagTableFrameEntry {
    TABLEFRAME* frames;
    int32_t count;
} TableFrameEntry;

typedef struct tagTableFrameList {
    TableFrameEntry* entries;
    int32_t count;
} TableFrameList;

void FreeTableFrameList(TableFrameList* frames);

// Large areas with table frames go to the tables group, large frameless ones to the figures group,
// thin ones to keisen. 0 (also when cancelled: *cancelled is then 1), 1 out of memory, or the
// table-frame extraction's failure.
int ExtractTableFigureSeparetor(LB* rects, uint16_t count, const uint8_t* bits, int width, KeisenList* keisen,
                                AreaSet* areas, int height, int16_t resolution, TableFrameList* frames,
                                int offsetX, int offsetY, KK_CUTIMAGELIST* cutImages, VUMOOCR_CALLBACK cancel,
                                int percent, int* cancelled);

// Writes the table domains from *domainIndex on, with their cells, ruled lines and corners, each
// table's lists closed by an end entry, moved by the offsets. 0, or 1 when a cell's white-out
// rectangles could not be copied (that cell is left without them).
int GetTableResult(const TableFrameList* frames, VUMOOCR_SEGMENT_RESULT* result, int32_t* domainIndex,
                   int offsetX, int offsetY);
}
