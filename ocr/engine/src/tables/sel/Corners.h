// Rounded corners of ruled tables: quarter arcs at the ends of ruled lines (the lines are extended to
// the arc's end and short stubs of the perpendicular line recorded), the corner size of the table, the
// rounded corners of frames, and the splitting of outer-frame records at rounded corners inside them.
// Working pixels; images are 1 bit per pixel, most significant bit leftmost.
#pragma once

#include "tables/sel/Frames.h"

extern "C" {

// Black pixels on the diagonal from (x, y) in steps (dx, dy) up to column xEnd, stopping after the
// first pixel outside the rows rowA..rowB. The count goes to *count; returns the column reached.
int BsMitsudo(const SEL_COMMON* common, const uint8_t* image, int rowBytes, int x, int xEnd, int y, int rowA,
              int rowB, int dx, int dy, int* count);
// 1 when the frame's corner (dx -1 left, +1 right; dy +1 top, -1 bottom) is rounded, else 0. Adds the
// corner to the area's radius statistics while rfound is 0.
int CornerMitsudoChk(SEL_COMMON* common, const WAKU* frame, int dx, int dy, const uint8_t* image,
                     int rowBytes);
// Cuts the outer-frame records of common at the rounded corners of the frames inside them and clears
// the frames' corner_flags.
void R_MakeCornerInf(int tateCount, const TATE_LINE* tate, int yokoCount, const YOKO_LINE* yoko,
                     int frameCount, WAKU* frames, SEL_COMMON* common);

// Size of the square searched at a line end (50, less near the area's edge).
void RTskAreaYoko(const YOKO_LINE* yoko, int index, int* size, int dx, int dy, const LB32* area);
void RTskAreaTate(const TATE_LINE* tate, int index, int* size, int dx, int dy, const LB32* area);
// Follows a 45-degree arc from the start to the end column (row), bridging gapLimit white pixels.
void YokoTansakuBsProc(const uint8_t* image, int rowBytes, int x, int xEnd, int y, int lowY, int highY,
                       int dx, int dy, int* outX, int* outY, int gapLimit);
void TateTansakuBsProc(const uint8_t* image, int rowBytes, int y, int yEnd, int x, int lowX, int highX,
                       int dx, int dy, int* outX, int* outY, int gapLimit);

// Corners at the ends of the horizontal lines: lines extended and marked, stubs recorded, the corner
// size estimated. 0, or 30 when the stub list is full.
int RChckYokoLine(SEL_COMMON* common, int* tateSegCount, TATE_SENBUN* tateSegs, int yokoSegCount,
                  YOKO_SENBUN* yokoSegs, int* tateCount, const LB32* area, TATE_LINE* tate, int yokoCount,
                  YOKO_LINE* yoko, const uint8_t* image, int rowBytes, int largeLists);
// The vertical twin; facing stubs are joined by short horizontal lines. 0, 30 (stub list full) or 10
// (line or segment table full).
int RChckTateLine(SEL_COMMON* common, int* yokoSegCount, YOKO_SENBUN* yokoSegs, int tateSegCount,
                  TATE_SENBUN* tateSegs, int* yokoCount, const LB32* area, YOKO_LINE* yoko, int tateCount,
                  TATE_LINE* tate, const uint8_t* image, int rowBytes, int largeLists);
// Moves the vertical line's end to row e and records a stub from column a to b. 0, or 30 when the
// stub list is full (the line stays extended).
int RChckTateLine_extnd(SEL_COMMON* common, TATE_SENBUN* segs, TATE_LINE* line, int a, int b, int e, int dx,
                        int dy);
// The rounded corners of the frames at the table's outer corners: both corner-flag bytes of every
// frame, and the corner size from the measured radii when the line checks found none.
void RLineChk(const uint8_t* image, int rowBytes, SEL_COMMON* common, int yokoCount, const YOKO_LINE* yoko,
              int tateCount, const TATE_LINE* tate, WAKU* frames, int frameCount);
// Joins facing tcorner stubs with short horizontal lines. 0, or 10 when a table is full.
int RSrchShrtLineTate(YOKO_SENBUN* yokoSegs, int* yokoSegCount, YOKO_LINE* yoko, int* yokoCount, int a,
                      const uint8_t* image, int rowBytes, SEL_COMMON* common, int largeLists);
}
