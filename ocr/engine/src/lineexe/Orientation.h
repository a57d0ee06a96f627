// Writing direction of a block of text from its label boxes and their neighbour links.
#pragma once

#include "lineexe/LineBuild.h"

#include <cstdint>

constexpr int kWritingHorizontal = 1;
constexpr int kWritingVertical = 2;

extern "C" {
// 1 horizontal, 2 vertical; error 1 (result 0) when a profile cannot be allocated.
int detect_orientation2(const RectLink* links, const LB* labels, uint16_t count, int spare, int* error);
int calc_duplication(const RectLink* links, const LB* labels, uint16_t count, long* sideOverlap,
                     long* verticalOverlap);
}
