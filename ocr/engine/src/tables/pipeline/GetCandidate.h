// Ruled-line candidates of one table image: the horizontal and the vertical candidate label maps.
#pragma once

#include "tables/pipeline/PipelineRecords.h"

extern "C" {
// Fills both maps (the caller frees them with EkFreeLabelInfo). With fewer than two horizontal
// candidates the horizontal map is freed and no vertical candidates are built; with fewer than two
// vertical ones both are freed; the result is 0 in both cases. 1 memory, 2 bad input, or the code
// of a failed labelling (both maps freed).
int32_t EkGetCandidate(HR_IMAGE_INFO* info, const EK_LABEL_INFO* chars, EK_LABEL_INFO* horz,
                       EK_LABEL_INFO* vert, const HR_RULEDLINE* hLines, int32_t hCount,
                       const HR_RULEDLINE* vLines, int32_t vCount, const EK_CAND_PARAM* param,
                       const EK_TRIM_EDGE_MASK_INFO* area, const uint8_t* zone, void* unused,
                       int32_t unusedCount);
}
