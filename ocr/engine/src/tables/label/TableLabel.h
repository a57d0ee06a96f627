// The table module's 8-connected component labelling: label image and label table of a rectangle,
// numbered in the raster order of each component's first pixel, and the white frames it needs.
#pragma once

#include "glyphread/Label.h"

#include <cstdint>

namespace glyphread::tables {

// Field views of the landed label record: number, box (inclusive) and the two spare words.
inline int32_t lbNo(const LB32& l) {
    return static_cast<int32_t>(l.number);
}
inline int32_t lbX1(const LB32& l) {
    return static_cast<int32_t>(l.xs);
}
inline int32_t lbY1(const LB32& l) {
    return static_cast<int32_t>(l.ys);
}
inline int32_t lbX2(const LB32& l) {
    return static_cast<int32_t>(l.xe);
}
inline int32_t lbY2(const LB32& l) {
    return static_cast<int32_t>(l.ye);
}
inline int32_t lbSpare2(const LB32& l) {
    return static_cast<int32_t>(l.value);
}
inline void setLbSpare2(LB32& l, int32_t v) {
    l.value = static_cast<uint32_t>(v);
}

// Provisional labels start here; the work area holds parents up to kLbLastLabel.
constexpr int32_t kLbFirstProvisional = 0x80000;
constexpr int32_t kLbLastLabel = 1048578;
// Bytes of the caller's work area (parents, then a provisional box per provisional label).
constexpr uint32_t kLbWorkBytes = 12582936;
// Records the table module's callers provide.
constexpr uint32_t kLbTableRecords = 524288;

} // namespace glyphread::tables

extern "C" {
// Labels columns xs..xe, rows ys..ye of an image of rowbits / 8 bytes a row. Row ys, row ye, column
// xe and the bits sharing a byte with the area outside it must be white (initlb4_xy). The label
// image gets (xe - xs + 1) x (ye - ys + 1) int32. Returns the count (also in *count), or -1 when
// memory runs out or the label limit is hit.
int32_t newlb_xy(const uint8_t* image, int32_t* labelimg, void* work, int32_t rowbits, int32_t xs, int32_t ys,
                 int32_t xe, int32_t ye, int32_t* count, LB32* table);
// Labels the rectangle of a page of width pixels (no frame needed); page coordinates in the table,
// a label image of exactly (x2 - x1 + 1) x (y2 - y1 + 1) int32.
int32_t newlb_xy2(const uint8_t* image, int32_t* labelimg, void* work, int32_t width, int32_t x1, int32_t y1,
                  int32_t x2, int32_t y2, int32_t* count, LB32* table);
int32_t newlb_xy2_api(const uint8_t* image, int32_t* labelimg, void* work, int32_t width, int32_t x1,
                      int32_t y1, int32_t x2, int32_t y2, int32_t* count, LB32* table);
// The same without a label image, through the two-row labeller; *err 0, 10 (memory) or 20 (limit).
int32_t lbefs_xy2(const uint8_t* image, void* ignored, void* work, int32_t width, int32_t x1, int32_t y1,
                  int32_t x2, int32_t y2, int32_t* count, LB32* table, int32_t* err);

// Labels the rectangle of a KKRECTS record of a page of width pixels: its rows are packed behind a
// white byte between white rows into buf ((y2 - y1 + 3) x ((x2 - x1 + 8) / 8 + 2) bytes), labelled,
// the label image compacted to (x2 - x1 + 1) x (y2 - y1 + 1) int32 and the rectangles moved into page
// coordinates. A failed labelling leaves *count as it was. Returns the count, or -1.
int32_t partlb(const uint8_t* image, int32_t width, uint8_t* buf, int32_t* labelimg, void* work,
               int32_t* count, LB32* table, const struct tagKKRECTS* rect);

void initlb4_xy(uint8_t* image, int32_t rowbits, int32_t xs, int32_t ys, int32_t xe, int32_t ye);
void initlb2_xy(uint8_t* image, int32_t rowbits, int32_t rows);
void initlb3_xy(uint8_t* image, int32_t rowbits, int32_t xs, int32_t ys, int32_t xe, int32_t ye,
                uint8_t* save);
void rstrlb(uint8_t* image, int32_t rowbits, int32_t xs, int32_t ys, int32_t xe, int32_t ye,
            const uint8_t* save);
}
