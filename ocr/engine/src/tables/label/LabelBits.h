// Bit images of single labels and the bit-rectangle operations they are built from. An output bit
// image of x1..x2, y1..y2 has y2 - y1 + 1 rows of (x2 - x1 + 8) / 8 bytes, column x1 in the most
// significant bit of the first byte, bits beyond x2 clear.
#pragma once

#include "glyphread/Label.h"
#include "tables/label/LabelNest.h"

#include <cstdint>
#include <cstdio>

typedef struct tagYOKO_LINE YOKO_LINE;

extern "C" {
// Packs the label-image pixels of the record's rectangle that carry its number.
void get_lbl_bit_lbimg(const int32_t* labelimg, int32_t rowPixels, const LB32* record, uint8_t* out);
// Copies the rectangle of a page of rowbits bits a row into the output bit image.
void get_img_bit(const uint8_t* page, int32_t rowbits, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 uint8_t* out);
// Copies the bits of a rectangle (page coordinates) from src to dst, each addressed by its row bytes
// and the page coordinates of its top-left pixel; other dst bits stay as they are.
void get_bit(uint8_t* dst, int32_t dstRowBytes, int32_t dstX, int32_t dstY, const uint8_t* src,
             int32_t srcRowBytes, int32_t srcX, int32_t srcY, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Clears the bits of a rectangle in dst.
void del_bit(uint8_t* dst, int32_t rowBytes, int32_t originX, int32_t originY, int32_t x1, int32_t y1,
             int32_t x2, int32_t y2);
// Debug comparison of a bit image with the label image inside the record's rectangle: three lines
// for every differing pixel go to the given stream. Returns the differing pixels.
int32_t check_img_bit(const int32_t* labelimg, int32_t rowPixels, const uint8_t* bits, int32_t label,
                      const LB32* record, FILE* stream);
// The same for a KKRECTS rectangle and a given label number.
void img_set(const int32_t* labelimg, int32_t rowPixels, const KKRECTS* rect, int32_t label, uint8_t* out);

// The bit image of one label cut out of the page (rowbits bits a row) with the records of lbl2:
// a single label's rectangle as it is; a piled label's rectangle with the other components inside it
// cleared. save holds the output of a referenced label's rectangle. Returns 0, or -1 for a label
// that has no record (out is then left alone).
int32_t get_lbl_bit(const uint8_t* page, int32_t rowbits, const KKRECTS* kkrects, const PRECT2* prect2,
                    const LBSINGLE* singles, const void* ignored, int32_t singleCount, int32_t pileCount,
                    uint8_t* out, uint8_t* save, int32_t label);
// Applies the items of record to the output bit image of x1..x2, y1..y2.
int32_t del_img_bit(uint8_t* out, const uint8_t* page, uint8_t* save, int32_t rowbits, int32_t x1, int32_t y1,
                    int32_t x2, int32_t y2, const PRECT2* prect2, int32_t pileCount, const PRECT2* record,
                    const KKRECTS* kkrects);
// Inside the rectangle ix1..iy2 of an output whose top-left pixel is (originX, originY) and whose
// last column is rightEdge: record's parts come back from save (its rows start at ix1), its pieces
// are cleared.
void del_label_bit(uint8_t* out, const uint8_t* save, int32_t originX, int32_t originY, int32_t rightEdge,
                   int32_t ix1, int32_t iy1, int32_t ix2, int32_t iy2, const PRECT2* record);
// 24 bytes a record and 12 an item, counting each record's items up to the first whose first word is 0.
int32_t mem_count(const PRECT2* prect2, int32_t n);
// The first k of start..end for which a live line (state not -1) has that order and a pairing state
// of 1, 2 or 4: written to *out, or -1 when none; out is not written when start > end.
int32_t S_nexttop(const YOKO_LINE* lines, int32_t start, int32_t end, int32_t lineCount, int32_t* out);
}
