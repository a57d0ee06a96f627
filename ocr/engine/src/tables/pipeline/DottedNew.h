// Dotted and dashed rules of a table image: the components that are dots of a horizontal or a
// vertical dotted line, chained at a regular pitch, scored by their regularity and joined where
// they continue each other.
#pragma once

#include "tables/pipeline/PipelineRecords.h"

extern "C" {
// Appends dotted lines (kind 1) to the arrays and merges each array's near lines. The label map's
// dropped labels lose their cells and the labels are compacted. 0, 1 when memory runs out (lines
// appended so far stay), or the merge's code.
int32_t ExtractTensenNew(const HR_IMAGE_INFO* info, EK_LABEL_INFO* labels, int32_t* horzCount,
                         HR_RULEDLINE** horz, int32_t* vertCount, HR_RULEDLINE** vert,
                         const EK_TRIM_EDGE_MASK_INFO* area, const uint8_t* zone, const EK_CAND_PARAM* param);
}
