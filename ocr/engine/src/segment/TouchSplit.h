// Separation of touching letters and digits of a horizontal line that the first path read poorly:
// the components under such path characters are cut along the valleys of their top and bottom
// outlines; the conversions between rectangle and segment lists.
#pragma once

#include "segment/SearchPath.h"

#include <cstdint>

// One group of an outline: a run of columns rising to a peak (direction 1) or falling into a
// valley (direction 0), with the band's minimum and maximum when it was closed. A list ends with
// start, end and direction all kGroupEnd.
struct OutlineGroup {
    int32_t start;
    int32_t end;
    int32_t direction;
    int32_t minimum;
    int32_t maximum;
};
constexpr int32_t kGroupEnd = 0xFFFF;

// Column status bits from the outline groups.
constexpr uint8_t kTopPeak = 8, kTopValley = 4, kBottomPeak = 2, kBottomValley = 1;

// One proposed cut column of a component.
struct CutCandidate {
    int32_t column;
    int32_t value; // ink pixels of the column
    uint8_t flag;  // 1 while still a candidate
};

// The outline arrays and group lists of one line, shared by all its components.
struct OutlineWork {
    int32_t capacity; // columns
    int32_t* top;
    int32_t* bottom;
    OutlineGroup* topGroups; // capacity + 1 records each
    OutlineGroup* bottomGroups;
};

extern "C" {

// Cuts the components under poor path characters (best distance at least DivTouchDistanceTh, half
// as much again for Japanese; wide enough for two characters of charSize) and rebuilds the line's
// rectangles from the cut components and the pieces of the earlier division (afterList) of the
// others. 1 when the line's rectangles were replaced, 0 when nothing was to be separated, -1 with
// *error set on failure (1: memory).
int32_t divide_contact_alph(TEXT_LINE* line, SEGINFO* path, SEGINFO* beforeList, SEGINFO* afterList,
                            const uint8_t* image, int32_t width, int32_t beforeCount, int32_t afterCount,
                            int32_t charSize, int32_t* error);

// Pieces of one component cut at its outline valleys into `pieces` (room for component->width
// records), linked in order; returns their number (0 with *error = 1 when memory runs out). A null
// work area is made for the call.
int32_t separate_outline_rects(const TEXT_LINE* line, const uint8_t* image, int32_t width,
                               const RECT_NODE* component, RECT_NODE* pieces, const SEGINFO* pathSegment,
                               OutlineWork* work, int32_t* error);

// Average stroke width of rect: its ink pixels over its horizontal ink runs (0 without ink).
int32_t calc_charline_width(const uint8_t* image, int32_t width, const RECT_NODE* rect);
// Top (height - first ink row) and bottom (last ink row) outline of every column of rect; a
// column without ink gives height and 0.
void make_outline(const uint8_t* image, int32_t width, const RECT_NODE* rect, int32_t* top, int32_t* bottom);
// Peak and valley groups of an outline of rect->width values; returns their number (the end record
// follows them).
int32_t make_group(const RECT_NODE* rect, const int32_t* values, OutlineGroup* groups, int32_t tolerance);
// One status byte per column of rect from the two group lists.
void serch_status(const RECT_NODE* rect, const OutlineGroup* topGroups, const OutlineGroup* bottomGroups,
                  uint8_t* status);
// Cuts rect at the accepted valley columns; returns the number of pieces (at least 1), or 0 with
// *error = 1 when memory runs out. profile and runs: ink pixels and ink runs of every column.
int32_t separate_rects(const RECT_NODE* rect, int32_t unused, const OutlineGroup* topGroups,
                       const OutlineGroup* bottomGroups, RECT_NODE* pieces, int32_t lineHeight,
                       int32_t unused2, int32_t strokeWidth, const int32_t* profile, const int32_t* runs,
                       int32_t* error);
// Order of cut candidates: by column value, then column.
int sorthist(const void* a, const void* b);

// Rectangles to segments and back (n records each, linked in order); the segment's status field
// carries the rectangle's owner index.
void rects2seg(const RECT_NODE* rects, SEGINFO* list, int32_t n);
void seg2rects(const SEGINFO* list, RECT_NODE* rects, int32_t n);
}
