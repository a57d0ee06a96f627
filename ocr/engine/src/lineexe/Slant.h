// Slant of the text lines of an area, merging of lines that continue one another, underline boxes
// and links of oversized boxes.
#pragma once

#include "lineexe/LineBuild.h"

#include <cstdint>

extern "C" {
float calc_slant(const TEXT_LINE* lines, int count, int size, int mode, int* error);
int integ_string_slant(TEXT_LINE** lines, int* count, int size, int mode, float angle);
int integ_overlap_string(TEXT_LINE** lines, int* count, int size, int mode, float angle);
int rm_underline_rect(LB** boxes, int* count, int size, LB** underlines, int* underlineCount);
int rm_underline_rect2(LB** boxes, int* count, int size, LB** underlines, int* underlineCount,
                       int* groupCount, int* groupStarts);
void cut_large_than_freq(RectLink* links, const LB* boxes, int count, int size);
// Removes lines too small to be text; 8 when no line is given or none would stay.
int remove_small_string(TEXT_LINE** lines, int* count, int size, int orientation);
int isRemoveSmallStr(const TEXT_LINE* lines, int i, int count, int size, int orientation, float slant);
}
