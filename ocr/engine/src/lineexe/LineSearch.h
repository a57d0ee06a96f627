// Text lines from the neighbour links of label boxes: every box gets the number of its line.
#pragma once

#include "lineexe/LineBuild.h"

#include <cstdint>

// Lines one search may start (the caller's head array holds this many entries).
constexpr int kLineHeadCapacity = 1500;

// One box's place in the lines being built.
struct LineMember {
    int32_t line;  // the line number, -1 none
    int32_t next;  // next box of the line's chain, -1 at the end
    int32_t first; // first box of the chain
};

extern "C" {
// Follows the links in the reading direction (1 horizontal, otherwise vertical) from every box nothing
// links to and joins lines that meet. Each link record's `index` receives its line number (the index of
// the line's first box); `heads` (kLineHeadCapacity entries) receives the numbers of the lines that
// remain. 0, 1 out of memory, 8 when a 1500th line would start.
int search_line(RectLink* links, uint16_t count, int direction, uint16_t* heads, int* lineCount);
// Appends the line with the larger number to the chain of the other; the appended boxes take the
// smaller number and chain start.
void connect_sequence(LineMember* members, int a, int b);
// Sort orders of strings: left, right, top, bottom edge; and top, bottom, left, right edge.
int sort_string_area_x(const void* a, const void* b);
int sort_string_area_y(const void* a, const void* b);
}
