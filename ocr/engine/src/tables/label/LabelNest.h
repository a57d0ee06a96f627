// Nesting analysis of the labels of a page: which labels share a rectangle, and how the rectangle of
// every such "piled" label decomposes into parts (components found when only that rectangle is
// labelled), regions enclosed by the label's own strokes, and references to labels resolved before
// it. The bit images of single labels are cut from the page with these records.
#pragma once

#include "glyphread/Label.h"

#include <cstdint>

extern "C" {

typedef struct tagKKRECTS { // one per label, indexed by label number
    int32_t no;
    uint8_t done; // resolved
    uint8_t leaf; // needs no items
    uint16_t x1, y1, x2, y2;
} KKRECTS;

typedef struct tagLBPILE { // one per label, indexed by label number
    int32_t no;
    uint8_t piled;    // another rectangle meets this one
    int16_t ncontain; // listed labels wholly inside
    int32_t* list;    // those inside first, then those that only meet it, 0-terminated; or null
} LBPILE;

typedef struct tagLBSINGLE { // a label whose rectangle meets no other
    int32_t no;
    uint16_t x1, y1, x2, y2;
} LBSINGLE;

// kind 0 part (x1, y1, x2, y2), 1 region or piece of the label itself (x1, y1, x2, y2),
// 2 reference (label number, 0, 0, 0; flag = that label's leaf), 3 terminator. Label numbers go past
// 16 bits: a reference keeps the low 16 bits in its first word and the rest in its second
// (lblItemLabel), so the second word is 0 below 65536.
typedef struct tagPRECT2_ITEM {
    int16_t w[4];
    uint8_t kind;
    uint8_t flag;
    uint8_t level;
} PRECT2_ITEM;

typedef struct tagPRECT2 { // one per piled label, in the order they are resolved
    int32_t no;
    uint16_t x1, y1, x2, y2;
    PRECT2_ITEM* items; // ends with a kind-3 item; null when the decomposition found nothing
} PRECT2;

enum {
    kLblItemKindPart = 0,
    kLblItemKindRegion = 1,
    kLblItemKindRef = 2,
    kLblItemKindEnd = 3,
};

// Sort arrays of lbl2 (n + 1 entries each): label numbers by area. lbl2 allocates them for the call
// when the caller has not set them.
extern int32_t* sort_label;
extern int32_t* sort_area;

// Analyses the n labels of table (labels of image, width a multiple of 8, at most
// kLblRowBufferInts / 2 - 8 pixels). Buffers: labelimg and rows kLblRowBufferInts int32 each, work
// kLbWorkBytes, stack kLblStackRecords, kkrects and piles n + 1 records, singles and prect2 n records,
// items kLblItemBuffer, scratch1 and scratch2 n int32. Returns 0, or 20 on any failure (memory, or a
// limit of the decomposition); the counts then tell what was stored. Either way lbl2_free releases the
// lists and items.
int32_t lbl2(const uint8_t* image, const void* ignored, int32_t* labelimg, int32_t* rows, void* work,
             int32_t width, int32_t height, int32_t n, LB32* table, LB32* stack, KKRECTS* kkrects,
             LBPILE* piles, LBSINGLE* singles, PRECT2* prect2, PRECT2_ITEM* items, int32_t* scratch1,
             int32_t* scratch2, int32_t* singleCount, int32_t* pileCount);
void lbl2_free(LBPILE* piles, int32_t n, PRECT2* prect2, int32_t pileCount);

// Sorts sort_label[first..last] by the sort_area of the labels, ascending (the module's quicksort).
void lbt_quick_sort(int32_t first, int32_t last);
// Fills kkrects and piles for labels 1..n in sorted order; returns the singles stored, or -1.
int32_t slb_search(const LB32* table, int32_t n, KKRECTS* kkrects, LBPILE* piles, LBSINGLE* singles,
                   int32_t* scratch1, int32_t* scratch2);
// Decomposes the piled labels of a page copy (cpy_init_img); returns the PRECT2 records stored, or -1.
int32_t pile_set(uint8_t* copy, int32_t* labelimg, void* work, int32_t rowbits, int32_t rowCount, int32_t n,
                 uint8_t* save, int32_t* rows, LB32* stack, KKRECTS* kkrects, LBPILE* piles, PRECT2* prect2,
                 PRECT2_ITEM* items);

// Labels the black pixels inside rect (x1, y1, x2, y2) into stack + base (records 1..count). The
// rectangle needs a row above, a row below and a column right of it in the image; its frame is cut
// out with initlb3_xy and put back. partlb2 uses the two-row labeller; partlb3 also leaves the label
// image of the rectangle, (x2 - x1 + 1) x (y2 - y1 + 1) int32, in labelimg. 0 or -1.
int32_t partlb2(uint8_t* image, int32_t rowbits, uint8_t* save, int32_t* rows, void* work, int32_t* count,
                LB32* stack, int32_t base, const int32_t* rect);
int32_t partlb3(uint8_t* image, int32_t rowbits, uint8_t* save, int32_t* labelimg, void* work, int32_t* count,
                LB32* stack, int32_t base, const int32_t* rect);

void lbtbl_yadr_plus(LB32* table, int32_t n, int32_t dy);
void lbl2_yadr_plus(KKRECTS* kkrects, PRECT2* prect2, LBSINGLE* singles, int32_t n, int32_t singleCount,
                    int32_t pileCount, int32_t dy);
// Copies a page of width (a multiple of 8) x height into copy: a white row above, a white byte after
// every row and a white row below; (height + 2) x (width / 8 + 1) bytes.
void cpy_init_img(const uint8_t* image, int32_t width, int32_t height, uint8_t* copy);
// A point against a rectangle: 0 outside, 32 strictly inside, 2 on a corner, 8 on an edge.
int32_t slb_check(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py);
}

namespace glyphread::tables {

inline int32_t lblItemLabel(const PRECT2_ITEM& it) {
    return static_cast<int32_t>(static_cast<uint16_t>(it.w[0]) |
                                (static_cast<uint32_t>(static_cast<uint16_t>(it.w[1])) << 16));
}
inline void setLblItemLabel(PRECT2_ITEM& it, int32_t label) {
    it.w[0] = static_cast<int16_t>(static_cast<uint16_t>(label & 0xFFFF));
    it.w[1] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(label) >> 16));
}

constexpr int32_t kLblRowBufferInts = 65536; // label image and two-row buffer
constexpr int32_t kLblStackRecords = 1048576;
constexpr int32_t kLblItemBuffer = 20000;
constexpr int32_t kLblFailed = 20;

} // namespace glyphread::tables
