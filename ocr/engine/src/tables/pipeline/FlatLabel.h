// Flatness check of one direction's ruled-line candidates against the grey image.
#pragma once

#include "tables/pipeline/PipelineRecords.h"

namespace glyphread::tables {

// Checks the first n labels whose id is not negative and whose class has a bit of mask (4 dark
// pass, 8 edge pass): a candidate with no consistent edge is deleted (id -2), one with an edge on
// one side only is narrowed to the two pixels at that edge, and the ends are trimmed to where the
// edges are found.
void chkFlatLabel(const HR_IMAGE_INFO& info, EK_LABEL_INFO* map, int n, int unused, const EK_CAND_PARAM& p,
                  int direction, int mask);

} // namespace glyphread::tables
