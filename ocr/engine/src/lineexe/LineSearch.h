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

// ---- Small strings merged with the strings stacked next to them ------------------------------------

#include "glyphread/VumoOcr.h"

// The text request's image and settings that the merge recognises pieces with.
struct StringImage {
    VUMOOCR_IMAGE image;
    VUMOOCR_PARAM param;
    int32_t merged;         // out of check_integ_string: 1 when the group is merged
    TEXT_LINE mergedLine;   // out: the merged string
    int32_t* mergedStrings; // out: the strings that went into it (the caller's array of group size)
    int32_t mergedCount;
};

// Set index of a string merged into another.
constexpr int32_t kStringMergedAway = 0xFFFF;

// One rectangle of the strings under test.
struct IntegPart {
    int16_t indexInString, stringIndex, next, prev;
    int16_t x, y, width, height;
};

// Parts lying on top of each other across the reading direction.
struct IntegCombined {
    int16_t x, y, width, height;
    int32_t partCount;
    int32_t* parts; // indices into the part records
};

extern "C" {
// Merges each string of at most four rectangles with the strings stacked next to it when the combined
// pieces read better as single characters than the pieces alone. `height` and `width` are the area's
// character size estimates, `direction` 1 horizontal or 2 vertical. On a merge the string array is
// replaced. 0, 1 out of memory (strings unchanged), or the error of a recognition.
int integ_small_strings(TEXT_LINE** strings, int* count, int height, int width, int direction,
                        StringImage* request);
// Tries one group of strings; on a merge request->merged is 1, request->mergedLine the new string and
// *survivor the string whose place it takes.
int check_integ_string(const TEXT_LINE* strings, const int* group, int groupSize, const int* shortList,
                       int shortCount, int* survivor, StringImage* request);
// Sorts the parts along the reading direction (2 vertical, else horizontal) and combines those that
// overlap on it. 0 or 1 (memory).
int up_down_rect_integ_out(const IntegPart* parts, int count, int direction, int* outCount,
                           IntegCombined** out);
void free_integ_combined(IntegCombined* combined, int count);
}
