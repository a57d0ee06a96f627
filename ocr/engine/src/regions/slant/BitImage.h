// Packed binary images (one bit a pixel, most significant bit leftmost, 1 = black): single-pixel
// access, portable bitmap/greymap/pixmap dumps and readers, band restoration and the directional
// erosion that takes a ruled line out of a text line while keeping the strokes that cross it.
// The EFD_ family trusts its callers; the EP_ family checks bounds and reports status codes.
#pragma once

#include "glyphread/GrExport.h"

#include <stdint.h>

GR_BEGIN_C

// Unchecked pixel access; (x, y) must lie inside the image.
GR_API void EFD_bit_on(uint8_t* image, int x, int y, int bytesPerRow, int rows);
GR_API void EFD_bit_off(uint8_t* image, int x, int y, int bytesPerRow, int rows);
GR_API int EFD_bit_check(const uint8_t* image, int x, int y, int bytesPerRow, int rows);

// Checked pixel access: 1 done, 0 outside (nothing done); the test gives -1 outside.
GR_API int EP_bit_on(uint8_t* image, int x, int y, int bytesPerRow, int rows);
GR_API int EP_bit_off(uint8_t* image, int x, int y, int bytesPerRow, int rows);
GR_API int EP_bit_overwrite(uint8_t* image, int x, int y, int bytesPerRow, int rows);
GR_API int EP_bit_check(const uint8_t* image, int x, int y, int bytesPerRow, int rows);

// Dumps: 1 written, 0 failed (EFD_); 0 written, 5 no file, 13 levels other than 256 (EP_).
GR_API int EFD_Data_write_pbm(const char* path, const uint8_t* raster, int width, int height);
GR_API int EFD_Data_write_pgm(const char* path, const uint8_t* raster, int width, int height, int levels);
GR_API int EFD_Data_write_ppm(const char* path, const uint8_t* raster, int width, int height, int levels);
GR_API int EP_Data_write_pbm(const char* path, const uint8_t* raster, int width, int height);
GR_API int EP_Data_write_pgm(const char* path, const uint8_t* raster, int width, int height, int levels);
GR_API int EP_Data_write_ppm(const char* path, const uint8_t* raster, int width, int height, int levels);

// Readers: 1 read, 0 failed (raster null, sizes 0). The raster is the caller's (GR_FREE).
GR_API int EFD_Data_read_pbm(const char* path, uint8_t** raster, int* width, int* height, int* rowBytes);
GR_API int EFD_Data_read_pgm(const char* path, int levels, uint8_t** raster, int* width, int* height);
GR_API int EFD_Data_read_ppm(const char* path, int levels, uint8_t** raster, int* width, int* height);

// One band record to restore across: rows top..bottom (the last two fields are not read).
typedef struct EFD_BAND {
    int32_t top;
    int32_t bottom;
    int32_t reserved[2];
} EFD_BAND;

// Restores strokes cut by up to 16 erased bands (a bottom of 0 or less ends the list). 1 or 0.
GR_API int Restore_binary_image(uint8_t* image, int bytesPerRow, int rows, const EFD_BAND* bands);
// Sets dark colourless pixels of a 3-byte raster black, then clears margins and lone pixels. 1 or 0.
GR_API int Restore_binary_image_demo(const uint8_t* colour, int width, int height, uint8_t* image,
                                     int bytesPerRow, int rows);

// Erodes the rectangle x0..x1, y0..y1 along a direction (mode 1 horizontal lines, 3 vertical ones)
// with three (forward, backward) step limits; strokes across the line are restored. 1 or 0.
GR_API int LinearOrErosionForLimitedRegion(int mode, uint8_t* image, int width, int bytesPerRow, int rows,
                                           int x0, int y0, int x1, int y1, const int32_t params[6]);

typedef struct EFD_POINT {
    int32_t x;
    int32_t y;
} EFD_POINT;

// A text line to erode: its elements (black pixels to draw) and its kind (bit 2: horizontal ruled
// lines present, bit 1: vertical ones).
typedef struct EFD_TEXTLINE {
    int32_t count;
    int32_t left, top, right, bottom;
    const EFD_POINT* elements;
    uint8_t kind;
} EFD_TEXTLINE;

// Ruled lines: horizontal {top, bottom, -, -}; vertical {left, right, -, valid (-1 = not valid)}.
GR_API int RuledLineErode(uint8_t* image, int width, int bytesPerRow, int rows, int unused,
                          int horizontalCount, const int32_t (*horizontal)[4], int verticalCount,
                          const int32_t (*vertical)[4], const EFD_TEXTLINE* lines, int lineIndex);

typedef struct EP_PARAM {
    int32_t field1;
    float field2;
    int32_t field3;
    uint32_t field4;
    int32_t field5;
    uint32_t field6;
} EP_PARAM;

// 1 when every field is within its range, else 0.
GR_API int EP_Check_param(const EP_PARAM* param);

GR_END_C
