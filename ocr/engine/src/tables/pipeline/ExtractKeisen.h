// Ruled lines of one table image: solid lines, dotted lines and pseudo lines at open table sides.
#pragma once

#include "tables/pipeline/PipelineRecords.h"

extern "C" {
// Appends the lines found to the horizontal and vertical arrays, which the caller owns and frees
// (also after a failure; what earlier stages appended stays). The image record is not changed.
// 0 (also without solid lines), 1 memory, or the code of the first stage that failed.
int32_t ExtractKeisen(const HR_IMAGE_INFO* info, int32_t* horzCount, HR_RULEDLINE** horz, int32_t* vertCount,
                      HR_RULEDLINE** vert);
}
