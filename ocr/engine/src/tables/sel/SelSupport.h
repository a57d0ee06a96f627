// Support routines of the frame search: line-length correction, merging of broken horizontal lines,
// vertical tracing, short vertical lines between line ends, the outline test of a table, the slanted
// line test, black density and the conversion of colour-table line sets into run records.
#pragma once

#include "tables/sel/SelRecords.h"

extern "C" {

void SEL_lgth_hosei(SEL_TATE* tate, int tateCount, SEL_YOKO* yoko, int yokoCount, const SEL_WAKU* waku,
                    int wakuCount);
// 0, or 10 when the index buffer cannot be allocated.
int SEL_yoko_tougou_hm_new(SEL_YOKO* yoko, int yokoCount, SEL_YOKO_RUN* runs, int runCount,
                           const SEL_AREA* area);
// Traces a vertical line from (startX, startY) toward limitY (step +1 down, -1 up) within the columns
// [leftLimit, rightLimit]; returns the row reached and puts the column in *outX (and the row in *outY).
int S_tate_tsk(int leftLimit, int rightLimit, int startX, int startY, int limitY, int step, int* outX,
               int* outY, int gapTolerance, const uint8_t* image, int rowBytes);
// 0, or 10 when the vertical-line list (3000) or the short-line list (6000, 30000 with largeLists) is full.
int RSrchShrtLineYoko(SEL_TATE_RUN* shortLines, int* shortCount, SEL_TATE* tate, int* tateCount, int factor,
                      const uint8_t* image, int rowBytes, const SEL_BOX_LIST* boxes, int largeLists);
// Moves the line's end (direction +1 right, -1 left) to endX and records a box there; 30 when the box
// list is full.
int RChckYokoLine_extnd(SEL_BOX_LIST* boxes, SEL_YOKO_RUN* runs, SEL_YOKO* line, int measuredRow, int endX,
                        int reachedRow, int direction, int downward);
int RLineSymmetry(const SEL_WAKU* waku, int wakuCount, const SEL_TATE* tate, const SEL_YOKO* yoko,
                  int* leftLine, int* rightLine, int* topLine, int* bottomLine);
// 2 when a dark path runs parallel to the slanted segment, else 1. Rows of (SIZEX_ORG + 7) / 8 bytes.
int NanameSenOutSideAreaChck(const uint8_t* image, int x0, int y0, int x1, int y1);
float kurogaso_mitsudo(const uint8_t* image, int x0, int y0, int x1, int y1);
// 0, or 30 when one entry holds 30000 runs or more of a kind, or the runs exceed the caller's room.
int Cp_ColorSenbun(const SEL_COLOR_SENBUN* entries, int entryCount, SEL_YOKO_RUN* yokoOut, int yokoRoom,
                   int* yokoCount, SEL_TATE_RUN* tateOut, int tateRoom, int* tateCount, int xOffset,
                   int yOffset, int divisor);
}
