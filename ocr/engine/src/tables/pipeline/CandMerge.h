// Checks and merges of one direction's ruled-line candidates (direction 1 horizontal, 2 vertical).
// Deletions are written as id -1; joins write the receiving label's id into the joined one.
#pragma once

#include "tables/pipeline/PipelineRecords.h"

namespace glyphread::tables {

int isNbrLabel(const EK_LABEL& a, const EK_LABEL& b, int tol, int gap, int direction);
int isMergeNbrLabel(const EK_LABEL& a, const EK_LABEL& b, const EK_CAND_PARAM& p, int direction);
// 1 to delete a, 2 to delete b, 0 for neither.
int isDelNbrLabel(const EK_LABEL& a, const EK_LABEL& b, const EK_CAND_PARAM& p, int direction);
// a receives b: type 0 fragments, 1 b within a, 2 a within b. The caller sets b's id.
void mergeLabel(EK_LABEL& a, const EK_LABEL& b, int type, int direction);
// Deletes edge-only candidates with neither a large dark area on their side nor local contrast.
void chkVarLabel(const HR_IMAGE_INFO& info, EK_LABEL_INFO* map, const EK_LABEL_INFO* chars,
                 const EK_CAND_PARAM& p, int direction);
void shrinkCandLabel(EK_LABEL_INFO* map, int amount, int direction);
// Merges fragments of one line and deletes short fragments beside longer lines (mask 0: every
// label, else the labels with a class bit of the mask).
void mergeNbrLabel(EK_LABEL_INFO* map, const EK_CAND_PARAM& p, int mask, int direction);
// Deletes edge-only candidates that are the sides of thick strokes.
void chkEdgeLabelAfterMerge(const HR_IMAGE_INFO& info, EK_LABEL_INFO* map, const EK_CAND_PARAM& p,
                            int direction);
int cntAreaPixel(const HR_IMAGE_INFO& info, int x0, int y0, int x1, int y1, int polarity);
// Merges parallel candidates that are the two halves of one thick line.
void mergeParallelLabel(const HR_IMAGE_INFO& info, EK_LABEL_INFO* map, const EK_CAND_PARAM& p, int direction);

} // namespace glyphread::tables
