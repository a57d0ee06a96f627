// Neighbour links between label boxes and the text lines built from them.
#pragma once

#include "glyphread/Label.h"
#include "lineexe/LineRecords.h"

#include <cstdint>

// One direction of a neighbour link.
struct RectLinkDir {
    uint16_t index;    // neighbour, 0xFFFF none
    uint16_t distance; // gap between the facing edges
    uint16_t saved;    // copy of index taken by copy_index
};

// Neighbours of one label box; in vertical-writing links `up` holds the next box below and `down` the
// previous box above.
struct RectLink {
    uint16_t index;
    uint16_t number;
    uint16_t spare;
    uint16_t fromAbove, fromBelow, fromLeft, fromRight; // boxes that chose this one
    RectLinkDir up, down, left, right;
};

namespace glyphread::lineexe {
enum class LinkDir { Up, Down, Left, Right };
// Cuts box i's link in one direction together with the back-references and the opposite link that
// pair with it.
void cutLink(RectLink* links, int i, LinkDir d);
// Line number of a line that is to go (absorbed or removed).
constexpr int32_t kLineDropped = 0xFFFF;
// Rebuilds the line array without the lines numbered kLineDropped, whose rectangles are freed; false
// (nothing changed) when the new array cannot be allocated.
bool dropMarkedLines(TEXT_LINE** lines, int* count);
} // namespace glyphread::lineexe

extern "C" {
void make_connect(const LB* labels, uint16_t count, RectLink* links, int spare);
void search_up(const LB* labels, uint16_t count, int i, RectLink* links, int spare);
void search_down(const LB* labels, uint16_t count, int i, RectLink* links, int spare);
void search_left(const LB* labels, uint16_t count, int i, RectLink* links, int spare);
void search_right(const LB* labels, uint16_t count, int i, RectLink* links, int spare);
// The four links found through a grid of 256-pixel cells: a neighbour is looked for only in the box's own
// band of cells and the next one. 1 when the grid cannot be allocated.
int make_connect_hs(const LB* labels, uint16_t count, RectLink* links, int spare, int width, int height);
// Side links within each group (mode 0), vertical-writing links within each group (mode 1), the four
// full links (mode 2); any other mode only initialises.
void make_connect_link(const LB* labels, uint16_t count, RectLink* links, int groupCount, const int* bounds,
                       int mode);
void make_connectYoko(const LB* labels, uint16_t count, RectLink* links, int groupCount, const int* bounds,
                      int spare);
// The four links among each box's projection neighbours (its column and row-band lists).
void make_connect_large_fast(const LB* labels, uint16_t count, RectLink* links, uint16_t** columnLists,
                             const uint16_t* columnCounts, uint16_t** rowLists, const uint16_t* rowCounts);
void search_4houkou_large_fast(const LB* labels, uint16_t count, int i, RectLink* links,
                               const uint16_t* columnList, int columnCount, const uint16_t* rowList,
                               int rowCount);
void search_yoko(const LB* labels, int begin, int end, int k, RectLink* links, int spare);
void search_Tate(const LB* labels, int begin, int end, int k, RectLink* links);
void copy_index(RectLink* links, uint16_t count);
int cut_between_small(RectLink* links, const LB* labels, uint16_t count, int size);

int make_line(const RectLink* links, const LB* labels, uint16_t count, const uint16_t* lineIds, int lineCount,
              TEXT_LINE* lines, int orientation);
int make_oneline(const LB* labels, uint16_t count, TEXT_LINE** line, int orientation);
int up_down_rect_integ(TEXT_LINE* line);
int line_align(TEXT_LINE** lines, int count, int orientation);
int remove_small_string2(TEXT_LINE** lines, int* count, int size, int spare);
int isSameLine(const TEXT_LINE* a, const TEXT_LINE* b, int orientation, double slant);

int sortbystringy_x(const void* a, const void* b);
int sortbystringxLR(const void* a, const void* b);
int sortbystringx(const void* a, const void* b);
int sortbystringy(const void* a, const void* b);
}
