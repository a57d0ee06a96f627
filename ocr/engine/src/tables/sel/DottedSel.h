// Dotted ruled lines inside the frame recognizer: chains of dots grouped into dotted line records,
// the dots and the noise components removed from the image and the component table, and the dotted
// lines of a table area added to its line tables as segments of kind 1. Working pixels.
#pragma once

#include "tables/sel/HyouRecords.h"

#include <cstdint>

extern "C" {

typedef struct tagTSDOT { // one dot of a dotted line
    uint16_t x1, y1, x2, y2;
} TSDOT;

typedef struct tagTSRANGE { // the dots of one dotted line
    int32_t first, last;
} TSRANGE;

// Runs the dot-chain search and groups its chain into horizontal (vertical) dotted lines written from
// records[first] on, with their dots, ranges and side bytes at the same indices. Returns the lines made.
int tensen_yoko(const LB32* table, int count, int32_t* chain, int32_t* scratch1, int32_t* scratch2,
                uint8_t* marks, YOKO_LINE* records, int first, int8_t* sides, int* chainLength, TSDOT* dots,
                TSRANGE* ranges);
int tensen_tate(const LB32* table, int count, int32_t* chain, int32_t* scratch1, int32_t* scratch2,
                uint8_t* marks, TATE_LINE* records, int first, int8_t* sides, int* chainLength, TSDOT* dots,
                TSRANGE* ranges);
// Whitens the bounding box of every listed component (rows below SIZEY when it is set).
void tensen_img_del(const LB32* table, int unused, const int32_t* list, int listCount, uint8_t* image,
                    int rowBytes);
// Deletes the listed components from the table and closes the gaps; returns the records kept.
int tensen_label_del(LB32* table, int count, const int32_t* list, int listCount);
// Lists the components smaller than ZATUON_X_MAX x ZATUON_Y_MAX; returns how many.
int SEL_zatuon_label_set(const LB32* table, int count, int32_t* out);
// Adds the dotted lines that meet the area to the area's lines with their segments; returns how many
// were added, or -1 when the line table or the segment list is full.
int tensen_yoko_hani(const YOKO_LINE* dotted, int dottedCount, YOKO_LINE* yoko, int yokoCount,
                     YOKO_SENBUN* segs, int* segCount, const LB32* area, const int8_t* sides, int piece,
                     const TSDOT* dots, const TSRANGE* ranges, int largeLists);
int tensen_tate_hani(const TATE_LINE* dotted, int dottedCount, TATE_LINE* tate, int tateCount,
                     TATE_SENBUN* segs, int* segCount, const LB32* area, const int8_t* sides, int piece,
                     const TSDOT* dots, const TSRANGE* ranges, int largeLists);
// Cuts one dotted line into segments of piece pixels. 0, or 30 when they do not fit the segment list.
int tensen_yoko_snbn(const YOKO_LINE* line, YOKO_SENBUN* segs, int* segCount, int side, int piece,
                     const TSDOT* dots, const TSRANGE* range, int largeLists);
int tensen_tate_snbn(const TATE_LINE* line, TATE_SENBUN* segs, int* segCount, int side, int piece,
                     const TSDOT* dots, const TSRANGE* range, int largeLists);
}
