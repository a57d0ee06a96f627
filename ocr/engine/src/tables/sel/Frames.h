// The frame search of one table area: the area's common work record, the pairing of horizontal lines
// into rows, the frames between a pair (with nested rows), border lines of open-sided tables, the
// output of the segments no frame uses and the outlines of shaded frames. Working pixels.
#pragma once

#include "tables/sel/HyouRecords.h"

#include <cstdint>

extern "C" {

typedef struct tagSEL_COMMON { // one per table area
    int32_t (*tcorner)[4];     // stubs at rounded corners of vertical lines: x1, y1, x2, y2
    int32_t (*ycorner)[4];     // the same for horizontal lines
    int32_t tcorner_count, ycorner_count;
    int32_t corner_cap; // 100
    int32_t rmargin;    // R x 15 / 100
    int32_t rsize;      // the rounded-corner size
    int32_t rstart;     // offset of a corner trace from a line end
    int32_t rmin;       // least extent of a rounded corner
    int32_t waku_base;
    CORNER_WORK* band;
    int32_t band_count;
    int32_t rfound;
    int32_t rsum_count, rsum;
} SEL_COMMON;

// Fills the record for resolution r; 0, or 10 when a list cannot be allocated (nothing is kept then).
int SetCmn(SEL_COMMON* common, int r, int value);
// Frees the lists and clears the record.
void FreeCmn(SEL_COMMON* common);
}

extern "C" {

// A frame handed to the nested-row search: its outer box, top and bottom lines with their orders, and
// its right and left vertical lines.
typedef struct tagSEL_IREKO_REQ {
    int32_t x1, x2, y1, y2;
    int32_t top, bottom;
    int32_t top_order, bottom_order;
    int32_t right, left;
} SEL_IREKO_REQ;

// The line ranked topOrder (moved down past removed lines) and the first usable line below it;
// *bottom = *top when there is none (both -1 when there is no top).
void S_up_bl_line(int yokoCount, const YOKO_LINE* yoko, int* topOrder, int* top, int* bottom);
// The next pair of horizontal lines that make a row, with the row's horizontal limits. 0 with a pair,
// 2 when there is none.
int S_mk_ywk_pair(YOKO_LINE* yoko, const TATE_LINE* tate, int tateCount, int yokoCount, int* topOrder,
                  int* top, int* bottom, int* rightLimit, int* leftLimit, int mode, int* firstFlag);
// 0 accepted (the limits written), 1 rejected, 4 rejected for now, 5 both lines used up.
int S_ywk_decide(int tateCount, const TATE_LINE* tate, YOKO_LINE* yoko, int top, int bottom, int* rightLimit,
                 int* leftLimit, int mode);
// Replaces *bottom with a lower line that ends inside the vertical lines passing the top, if any.
void S_ywk_use_y_n(const YOKO_LINE* yoko, int yokoCount, const TATE_LINE* tate, int tateCount, int top,
                   int* bottom);

// Appends the frames between the lines top and bottom (at most kHyouMaxFrames in all); rows with
// spanning lines inside them become nested frames while level is above 0. Returns 0, or 10 when a
// work array (also of a nested search) cannot be allocated.
int SEL_hyou(const uint8_t* page, int tateCount, TATE_LINE* tate, int yokoCount, int yokoSegCount,
             const YOKO_SENBUN* yokoSegs, double tilt, int* frameCount, WAKU* frames, YOKO_LINE* yoko,
             int top, int bottom, int rightLimit, int leftLimit, int level, int value, int tateSegCount,
             const TATE_SENBUN* tateSegs, int pieceHeight, const uint8_t* image, int rowBytes, int reserved,
             int* subCounter, SEL_COMMON* common, const LB32* components, int componentCount);
// The nested rows inside requests[index]; returns how many frames it appended, or minus the code of a
// nested search that failed.
int SEL_ireko(const uint8_t* page, int tateCount, TATE_LINE* tate, int yokoCount, int yokoSegCount,
              const YOKO_SENBUN* yokoSegs, double tilt, int* frameCount, WAKU* frames, YOKO_LINE* yoko,
              const SEL_IREKO_REQ* requests, int index, int level, int value, int tateSegCount,
              const TATE_SENBUN* tateSegs, int pieceHeight, const uint8_t* image, int rowBytes, int reserved,
              int* subCounter, SEL_COMMON* common, const LB32* components, int componentCount);
// The second nested-row search inside requests[index]: inner lines reaching into the frame from one
// side make rows of a sub-table on that side. Returns how many frames it appended, or minus the code
// of a nested search that failed.
int SEL_ireko_sp(const uint8_t* page, int tateCount, TATE_LINE* tate, int yokoCount, int yokoSegCount,
                 const YOKO_SENBUN* yokoSegs, double tilt, int* frameCount, WAKU* frames, YOKO_LINE* yoko,
                 const SEL_IREKO_REQ* requests, int index, int level, int value, int tateSegCount,
                 const TATE_SENBUN* tateSegs, int pieceHeight, const uint8_t* image, int rowBytes,
                 int reserved, int* subCounter, SEL_COMMON* common, const LB32* components,
                 int componentCount);
// The frame's left and right edges from the segments of its side lines, or from the tilt.
void S_waku_hanni_sp(WAKU* frame, int tateSegCount, const TATE_SENBUN* tateSegs, const TATE_LINE* tate,
                     int left, int right, double tilt);
// Sets state 1 on the vertical lines that join the top and bottom lines' segments, 0 on the others.
void S_tate_check(int segmentCount, int tateCount, TATE_LINE* tate, const YOKO_SENBUN* yokoSegs, int top,
                  int bottom);
// In how many of the directions right, left, down and up a black pixel lies from (x, y) inside box;
// bits holds the box, rows of (width + 7) / 8 bytes from its top-left corner.
int S_inner_check(int x, int y, const uint8_t* bits, const LB32* box);

// Border lines 3 pixels wide for the open sides of a table whose long lines span the area.
void SEL_tline_add(const YOKO_LINE* yoko, int yokoCount, TATE_LINE* tate, TATE_SENBUN* tateSegs,
                   int* tateCount, int* tateSegCount, double tilt, const LB32* area, int pieceHeight);
// Cuts the vertical line into segments of pieceHeight rows (at most kHyouMaxSegments in all).
void mk_tsnbn(const TATE_LINE* line, TATE_SENBUN* segs, int* segCount, int pieceHeight);

// The lines of the last table that no frame uses, with their segments, as the table's line entries.
// 0, or 10 when an entry cannot be allocated (the entries filled so far stay).
int OutSegmtYoko(int tableCount, HYOU_INF* tables, int yokoCount, YOKO_LINE* yoko, int segCount,
                 const YOKO_SENBUN* segs, int linesOnly);
int OutSegmtTate(int tableCount, HYOU_INF* tables, int tateCount, TATE_LINE* tate, int segCount,
                 const TATE_SENBUN* segs, int linesOnly);

// Outline records (CORNER_WORK, sub 1) of shaded frames, neighbours sharing lines joined. 1, or -1 when
// the work array cannot be allocated.
int SEL_makeAMITENinf(const WAKU* frames, int frameCount, SEL_COMMON* common);
}
