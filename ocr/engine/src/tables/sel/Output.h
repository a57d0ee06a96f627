// An accepted table's working records turned into the entries of the newest internal table: frames
// with the rectangles that reach into them, outer-frame lines, corner records, the kept ruled lines,
// and line indices as positions in the kept lines. a is the output scale (page pixels per working
// pixel).
#pragma once

#include "tables/TableResult.h"
#include "tables/sel/Frames.h"

extern "C" {

// The frames of the last table (a frame with its sub-frames counts as one). 0, or 10 when an array
// cannot be allocated (the frames written so far stay with the table).
int OutCellInf(int tableCount, HYOU_INF* tables, int frameCount, const WAKU* frames, const TATE_LINE* tate,
               const YOKO_LINE* yoko, const SEL_COMMON* common, int a);
// Marks the outer frame lines of the tables (kind + 8) and pulls the lines of rounded outer frames
// back by the corner size. Returns 0.
int OutWakuFlagCheck(const SEL_COMMON* common, TATE_LINE* tate, YOKO_LINE* yoko);
// One corner record per outer frame of the area. 0, 10 (memory), or 20 once the page's counter has
// passed 100 records.
int OutCornerInf(int tableCount, HYOU_INF* tables, const SEL_COMMON* common, const TATE_LINE* tate,
                 const YOKO_LINE* yoko, int a, int* counter);
// Line indices of the frames (corner records) as positions in the kept lines; return the number of
// frames (corner records).
int RelateRuledLine(HYOU_INF* table);
int RelateRuledLineCorner(HYOU_INF* table);
// Replaces the table's line entries by the lines it keeps. 0, or 10 (nothing changed then).
int SEL_SetRuledLine(YOKO_LINE* yoko, int yokoCount, TATE_LINE* tate, int tateCount,
                     const YOKO_SENBUN* yokoSegs, int yokoSegCount, const TATE_SENBUN* tateSegs,
                     int tateSegCount, HYOU_INF* table, int allLines);
}
