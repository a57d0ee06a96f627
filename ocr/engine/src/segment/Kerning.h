// Kerned character pairs of horizontal lines: rectangles holding two components that overlap
// along the line without touching are split into one rectangle per component, and the pixels of
// each component are recorded in a page-sized label map, so that a segment's own image holds only
// its components.
#pragma once

#include "glyphread/Label.h"
#include "segment/SearchPath.h"

#include <cstdint>

extern "C" {

// Splits the kerned pairs among the long rectangles of `line` (standard width from `base`; the
// block recogniser passes 200). Every rectangle loses its label data first; a divided pair's
// rectangles get label count 1 and their component's number, unique over the line. labelMap
// holds imageWidth x imageHeight entries, zero-filled by the caller; only the pixels of divided
// rectangles are written. *boxesOut receives the pairs' component boxes in page coordinates (null
// when there are none; the caller frees it with GR_FREE) and *boxCountOut their number. 0, 1 when
// memory runs out, or the labelling's error code.
int32_t divide_contact_Label(TEXT_LINE* line, int32_t vertical, const uint8_t* image, int32_t imageWidth,
                             int32_t imageHeight, int32_t base, uint16_t* labelMap, LB** boxesOut,
                             int32_t* boxCountOut);

// 1 when the component boxes (sorted by compbyx) are exactly two that overlap along x by at most
// half of either's width.
int32_t check_kerning(const LB* boxes, int32_t count);
// The same as a flag; for a pair also a new two-entry copy of the boxes (freed with GR_FREE).
// 0, or 1 when memory runs out.
int32_t check_kerning_out(const LB* boxes, int32_t count, int32_t* flag, LB** pair, int32_t* pairCount);
// Order of component boxes: by left edge, then by right edge.
int compbyx(const void* a, const void* b);

// The segment's own character image in `buffer` (bytesPerRow x rows bytes): the page bytes under
// the segment's box, with the pixels of every labelled component box that overlaps it replaced by
// exactly the pixels the label map gives that label. Everything outside the image (imageWidth x
// imageHeight) and the buffer is left alone. Returns 0.
int32_t makeKLabelImage(const SEGINFO* segment, const uint8_t* image, int32_t imageWidth, int32_t imageHeight,
                        const uint16_t* labelMap, const LB* boxes, int32_t boxCount, uint8_t* buffer,
                        int32_t bytesPerRow, int32_t rows);
}
