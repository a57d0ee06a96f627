// The thresholds of the ruled-line stages, scaled to the resolution of the table image, and the
// table area as those stages see it.
#pragma once

#include "tables/pipeline/PipelineRecords.h"

extern "C" {
// Fills every field from the image record's resolution and Niblack parameters and the module's
// length settings.
void EkSetCandParam(const HR_IMAGE_INFO* info, EK_CAND_PARAM* param);
// The image record's area widened by one pixel, with the four strips around it. 1 when the strips
// cannot be allocated; EkFreeTrimEdgeMask releases them.
int32_t EkSetTrimEdgeMask(const HR_IMAGE_INFO* info, EK_TRIM_EDGE_MASK_INFO* mask);
void EkFreeTrimEdgeMask(EK_TRIM_EDGE_MASK_INFO* mask);
}
