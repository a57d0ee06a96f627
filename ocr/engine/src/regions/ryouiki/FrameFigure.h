// Frames and figures: an undecided large area whose inside forms proper text lines is a frame (a
// ruled box or panel holding text, whose components are segmented again), any other a figure.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/Label.h"
#include "regions/ryouiki/RegionResults.h"

#include <stdint.h>

struct TEXT_LINE;

GR_BEGIN_C

// Entry 1 of areas sorted into figures (entry 2) and frames (entry 3); the merged component
// rectangles inside every frame go to innerRects (room for componentCount records). mode: 0
// horizontal, 1 vertical, 2 detected. 0, 1 (memory) or the line builder's code (8: too many lines).
GR_API int FameFigDis(const LB* components, uint16_t componentCount, AreaSet* areas, LB* innerRects,
                      uint16_t* innerCount, int mode, int resolution, int width, int height, int nestLimit);
// Line tests of an area's long lines (orientation 1 horizontal, 2 vertical); each returns 0.
GR_API int LineToFrame1(const struct TEXT_LINE* line, int ignored, int orientation, int* isFrame);
GR_API int LineToFrame2_5(const struct TEXT_LINE* lines, int count, int orientation, int* isFrame);
GR_API int LineToFrame6(const struct TEXT_LINE* lines, int count, int orientation, int* isFrame);
// Clears the rectangles larger than four units; the number left.
GR_API int NestRectDel(LB* rects, int count, int unit);
// The number of lines thicker than 15 pixels across their orientation into *thick; returns 0.
GR_API int LineMedNumber(const struct TEXT_LINE* lines, int count, int orientation, int* thick);
// Append areas[i] at list[*index] as a figure (tag 2) or a frame (tag 3) with its side mask and
// advance the index.
GR_API void FigureToResult(AreaRec* list, int* index, const AreaRec* areas, int i);
GR_API void FrameToResult(AreaRec* list, int* index, const AreaRec* areas, int i);

GR_END_C
