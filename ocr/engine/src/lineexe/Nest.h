// Cleaning of label rectangle tables: merging of overlapping boxes, containment, intersection with
// areas, and the label sorts.
#pragma once

#include "glyphread/Label.h"

#include <cstdint>

constexpr uint16_t kNoIndex = 0xFFFF;

// Containment record of one label box (see incl).
struct LB_INCL {
    LB_INCL* prev; // sweep links
    LB_INCL* next;
    LB_INCL** containers; // records whose box contains this one
    int32_t containerCount;
    LB_INCL** contents; // records whose box this one contains
    int32_t contentCount;
    uint16_t x1, y1, x2, y2;
    uint16_t index;
    uint32_t spare;
};

// The labels that intersect one area.
struct AREA_LIST {
    int32_t count;
    uint16_t* list;
};

extern "C" {
int nest2d(const LB* labels, uint16_t count, LB* out, uint16_t* outCount);
int nest3d(const LB* labels, uint16_t count, LB* out, uint16_t* outCount, int groupCount, int* bounds);
void rm_nest(LB* table, uint16_t count, LB** out, uint16_t* outCount);
int rm_nest2(const LB* labels, uint16_t count, LB** out, uint16_t* outCount);
int rm_nest3(const LB* labels, uint16_t count, LB** out, uint16_t* outCount, int* groupCount, int* bounds);
int rm_nest_fast(const LB* labels, uint16_t count, LB** out, uint16_t* outCount, uint16_t** columnLists,
                 const int* columnCounts, uint16_t** rowLists, const int* rowCounts);
void integlation(LB* table, int i, int j, uint16_t* x1, uint16_t* y1, uint16_t* x2, uint16_t* y2);
void integlation2(LB* table, int i, int j, uint16_t* x1, uint16_t* y1, uint16_t* x2, uint16_t* y2);
void make_new_lbtbl(const LB* table, uint16_t count, LB** out, uint16_t* outCount);
void make_new_lbtbl2(const LB* table, uint16_t count, LB** out, uint16_t* outCount);

int incl(const LB* labels, uint16_t count, LB_INCL* records);
int hogan(const LB_INCL* a, const LB_INCL* b);
int linkKukei(LB_INCL* inner, LB_INCL* outer);
void freeLB_INCL(LB_INCL* records, uint16_t count);
int extra_nest2d_true(const LB* labels, uint16_t labelCount, const LB* areas, uint16_t areaCount,
                      AREA_LIST* results);
int extra_nest2d(const LB* labels, uint16_t labelCount, const LB* areas, uint16_t areaCount,
                 AREA_LIST* results);

int compare_scan(const void* a, const void* b);
int compare_scan2(const void* a, const void* b);
int compare_integ(const void* a, const void* b);
void sortLB32byArea(LB32* labels, uint32_t count);
void sortLB32byNumber(LB32* labels, uint32_t count);
void sortLB32bySumDescending(LB32* labels, uint32_t count);
void PickupTopN_LB32bySumDescending(LB32* labels, uint32_t count, uint32_t n);
int initlb(uint8_t* bits, int width, int height);
}
