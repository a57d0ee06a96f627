#pragma once

// Connected-component labelling of 1-bit bitmaps (8-connected). Components are numbered 1, 2, ...
// in the raster order of their first pixel; boxes are inclusive, in absolute bitmap coordinates.
// The caller's pixels are only read: the area's edges are masked in private row copies.

#include "qv/bitmap/ABitmap.h"

struct x1y1x2y2 {
    int16_t x1, y1, x2, y2;
};

struct KRECT {
    uint16_t x1, y1, x2, y2;
    int64_t label;
    uint16_t reserved1;
    uint16_t mark;
    uint32_t reserved2;
};

struct LBL_DATA {
    ARECT2 area;
    KRECT* rects; // count + 1 entries; entry 0 is all zero
    int64_t count;
    int64_t maxbytes;
    int64_t reserved;
};

extern "C" int lbl_free2(LBL_DATA* data);

class CLbl_data : public LBL_DATA {
public:
    CLbl_data() : LBL_DATA{} {}
    ~CLbl_data() { lbl_free2(this); }
    CLbl_data(const CLbl_data&) = delete;
    CLbl_data& operator=(const CLbl_data&) = delete;
    void Free() { lbl_free2(this); }
};

// Box table only. -1 (result all zero) when memory runs out, the area lies outside the bitmap or
// reaches beyond column or row 32767.
int lbl_main2(const CABitmap& bmp, LBL_DATA* out, const ARECT2& area);
int lbl_main2(const CABitmap& bmp, LBL_DATA* out);
int lbl_main2(const ABITMAP* bmp, const ARECT* area, LBL_DATA* out);

// Box table and label image. The label image has the area's size and holds each pixel's component
// number, 0 for white: 16-bit pixels while the numbers fit in 16 bits, 32-bit pixels (host order,
// read as uint32_t rows) when there are more than 65535 components.
int lbl_main3(const CABitmap& bmp, LBL_DATA* out, CABitmap& labels, const ARECT2& area);
int lbl_main3(const CABitmap& bmp, LBL_DATA* out, CABitmap& labels);
int lbl_main3(const ABITMAP* bmp, const ARECT* area, void* unused, LBL_DATA* out);

// Helpers of the scan, usable on their own.
// Row occupancy flags of rows y1..y2 (byte range x1/8 .. x2/8); `flags` points one element in.
void lbl_touei(const CABitmap& bmp, uint16_t* flags, int x1, int x2, int y1, int y2);
// Byte size of the biggest box as a packed 1-bit image.
int64_t c_max_rect(const KRECT* rects, int64_t count);
// Resolves an equivalence table (entry 0: a root; else a smaller label) into component numbers.
uint32_t count_actLabel(uint32_t* table, uint32_t n);
// Widens table entries 1..count from the provisional boxes; labels first, first + 1, ...
void lbl_kousin_structRECT(const uint32_t* resolved, const int32_t (*boxes)[4], uint32_t n, KRECT* rects,
                           int64_t count, int64_t first);
// Clears the bits left of x1 and right of x2 in rows y1..y2 of `bmp`, saving the changed bytes
// (2 a row) in `save`; mizo_umeru puts them back.
void mizo_horu(const CABitmap& bmp, int x1, int y1, int x2, int y2, uint8_t* save);
void mizo_umeru(const CABitmap& bmp, int x1, int y1, int x2, int y2, const uint8_t* save);
