// Building blocks of the ruled-line candidate stage: short-run removal along a direction, candidate
// labelling of a candidate plane, the double-edge test and edge removal around dotted lines, label
// polarity, width adjustment of thick candidates, and the removal of short vertical candidates
// that stand inside a table row without joining its two lines. Direction 1 is horizontal, 2
// vertical; "along" is x for horizontal candidates and y for vertical ones.
#pragma once

#include "tables/pipeline/PipelineRecords.h"

namespace glyphread::tables {

struct CandRect {
    int left, top, right, bottom;
};

// Removes runs of at most minLen non-zero pixels along the direction; gaps of one or two zeros
// inside a longer run are bridged and filled. With valueChange a change of value ends a run.
void delShortRun(uint8_t* plane, int stride, const CandRect& r, int minLen, bool valueChange, int direction);
// Labels the pixels of the plane that carry bit (4 dark pass, 8 edge pass) into the map, then drops
// labels shorter than shortLen or than five times their thickness and sorts the rest. 0, or the
// code of a failed growth or sort (the map is then freed).
int labelCandImage(const uint8_t* plane, int stride, const CandRect& r, EK_LABEL_INFO* map,
                   const EK_CAND_PARAM& p, int bit, int direction);
// 1 when two dense rows (columns for direction 2) of the band have a sparse one between them.
int chkTenPixelEdge(const uint8_t* edge, int stride, const CandRect& band, int direction);
// Clears the edges around the ruled lines of score 60 and above that are long or show a double edge.
void removeDottedLineEdges(uint8_t* edge, int stride, int width, int height, const HR_RULEDLINE* lines,
                           int count, const EK_CAND_PARAM& p, int direction);
// Whether the label is dark on light in the binary image (percent 0 means 50).
bool isLabelBlack(const EK_LABEL_INFO& map, const EK_LABEL& label, const HR_IMAGE_INFO& info, int percent);
// Trims thick candidates and splits those whose across profile shows two lines. 0, 1 memory, 8 the
// label limit.
int adjustCandWidth(const HR_IMAGE_INFO& info, EK_LABEL_INFO* map, int direction);
// Deletes short vertical candidates inside table rows that do not join the row's two lines. 0, or 1
// when a work array cannot be allocated (nothing is deleted then).
int delNoiseByKeisenPair(const HR_IMAGE_INFO& info, EK_LABEL_INFO* horz, EK_LABEL_INFO* vert,
                         const HR_RULEDLINE* lines, int lineCount, const EK_CAND_PARAM& p);

} // namespace glyphread::tables
