// Cells of a table from its horizontal and vertical ruled lines: the cell records, one frame per
// table block and the cell grid (rows, columns, line spans, nesting layers, blocks, out-areas).
#pragma once

#include "tables/TableResult.h"
#include "tables/pipeline/PipelineRecords.h"

extern "C" {
// Result when cells exist but no table area forms from them.
#define HR_CELL_NO_AREA 0x50000

// The lines are changed in place (stretched, merged, numbered in `index`). cells/frames are passed as
// 0 and null and become the caller's; grid may be null. 0 success (also when nothing was found), 1
// memory, HR_CELL_NO_AREA; on failure all three outputs are released and cleared.
int32_t ExtractCell(int32_t horzCount, HR_RULEDLINE* horzLines, int32_t vertCount, HR_RULEDLINE* vertLines,
                    int32_t* cellCount, HR_CELL** cells, int32_t* frameCount, NKR_CORNER_SEL** frames,
                    CELL_GRID_INFO* grid, uint16_t dpi);
void FreeHrCell(int32_t count, HR_CELL* cells);
void FreeHrCorner(int32_t count, NKR_CORNER_SEL* corners);
void FreeGridInfo(CELL_GRID_INFO* grid);
void FreeHrRuledLine(HR_RULEDLINE* horz, HR_RULEDLINE* vert);
// The working values at this resolution with the current table settings.
void EcSetCellParam(uint16_t dpi, HR_CELL_PARAM* param);
}
