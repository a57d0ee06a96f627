// Vertical pseudo lines at the open left and right sides of a table whose long horizontal rules end
// together there, so the cells built afterwards are closed at both sides.
#pragma once

#include "tables/pipeline/PipelineRecords.h"

extern "C" {
// Appends at most one pseudo line (kind 101) a side to the vertical lines. 0, or 1 when the vertical
// array cannot be grown (a left line already appended stays).
int32_t EkMakePseudoLine(int32_t horzCount, const HR_RULEDLINE* horz, int32_t* vertCount, HR_RULEDLINE** vert,
                         const EK_TRIM_EDGE_MASK_INFO* area, const EK_CAND_PARAM* param);
}
