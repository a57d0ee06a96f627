// Ruled lines from the judged cell lines, and the merge of lines that are pieces, duplicates or
// overlapping copies of one line.
#pragma once

#include "tables/pipeline/PipelineRecords.h"

extern "C" {
// Appends the ruled lines of both directions, merges each array and clips the lines into the area
// (when given). 0, or 1 when an array or the merge's work array cannot be allocated; what was
// appended stays with the caller.
int32_t EkMakeRuledLine(const EK_CELL_LINE_INFO* horizontal, const EK_CELL_LINE_INFO* vertical,
                        int32_t* horzCount, HR_RULEDLINE** horz, int32_t* vertCount, HR_RULEDLINE** vert,
                        const HR_IMAGE_INFO* info, const VUMOOCR_AREA_SEL* clip, const EK_CAND_PARAM* param);
// 0, or 1 when the work array cannot be allocated (the array is then unchanged).
int32_t EkMergeNearRuledLine(int32_t* count, HR_RULEDLINE** lines, const EK_CAND_PARAM* param,
                             int32_t direction);
}

namespace glyphread::tables {

// Appends one line, growing the array by one record; 1 when that fails.
int appendRuledLine(int32_t* count, HR_RULEDLINE** lines, const HR_RULEDLINE& line);
// Clips the lines' coordinates into the area.
void foldLinePos(HR_RULEDLINE* lines, int32_t count, const VUMOOCR_AREA_SEL& area);
// Shortens t along so it no longer reaches into k.
void excludeRL(const HR_RULEDLINE& k, HR_RULEDLINE& t, int direction);
// A coordinate as the 16-bit records hold it: clipped, never wrapped.
inline uint16_t clipPos(int64_t v) {
    return uint16_t(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v);
}

} // namespace glyphread::tables
