// Writing direction of a block of text from its label boxes and their neighbour links.
#pragma once

#include "lineexe/LineBuild.h"

#include <cstdint>

constexpr int kWritingHorizontal = 1;
constexpr int kWritingVertical = 2;

extern "C" {
// 1 horizontal, 2 vertical; error 1 (result 0) when a profile cannot be allocated.
int detect_orientation2(const RectLink* links, const LB* labels, uint16_t count, int spare, int* error);
// 1, 2, or -1 when undecided; `size` is the caller's typical character size.
int detect_orientation4(const RectLink* links, const LB* labels, uint16_t count, int size, int* error);
int calc_duplication2(const RectLink* links, const LB* labels, uint16_t count, int size, long* sideOverlap,
                      long* verticalOverlap);
int estimateCharCount(const RectLink* links, const LB* labels, uint16_t count, int* verticalChain,
                      int* horizontalChain, int* verticalGap, int* horizontalGap, int size);
int compare_gap_int(const void* a, const void* b);
int calc_duplication(const RectLink* links, const LB* labels, uint16_t count, long* sideOverlap,
                     long* verticalOverlap);
}
