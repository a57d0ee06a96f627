// Bit images of single labels and the bit-rectangle operations they are built from. An output bit
// image of x1..x2, y1..y2 has y2 - y1 + 1 rows of (x2 - x1 + 8) / 8 bytes, column x1 in the most
// significant bit of the first byte, bits beyond x2 clear.
#pragma once

#include "glyphread/Label.h"

#include <cstdint>
#include <cstdio>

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
}
