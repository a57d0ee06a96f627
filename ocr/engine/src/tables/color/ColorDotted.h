// Dotted lines of a whole grey page for the colour line finder: one global Otsu threshold, the
// components of the binary page, and the older recognizer's dotted-line searches.
#pragma once

#include <cstdint>

extern "C" {

typedef struct tagCOLOR_TENSEN_TATE { // a vertical dotted line, grey-image pixels
    int32_t x1, x2, y1, y2, index, one, top, bottom, right, left;
    int32_t zero[5];
} COLOR_TENSEN_TATE;

typedef struct tagCOLOR_TENSEN_YOKO { // a horizontal dotted line
    int32_t x1, y1, x2, y2, index, right, left, top, bottom, one, one2;
    int32_t zero[5];
} COLOR_TENSEN_YOKO;

// The Otsu threshold of a grey image (0 = black) and the criterion's maximum.
int threshold_otsu_gray(const uint8_t* grey, int width, int height, float* criterion);
// A pixel brighter than threshold becomes white (bit clear), any other black (bit set); rows of
// (width + 7) / 8 bytes, bit 7 the leftmost pixel.
void binarize(const uint8_t* grey, int width, int height, int threshold, uint8_t* bits);
// Binarises with the Otsu threshold into bits (zero-filled by the caller); the criterion's maximum.
float otsu(const uint8_t* grey, int width, int height, uint8_t* bits);
// The dotted lines of a grey page in two new arrays (the engine's allocator, the caller's). 1, or 0 when
// the parameters cannot be installed, memory runs out or the labelling fails (counts 0, arrays unset).
// Installs the older recognizer's parameter set 1, which stays.
int TensenMain(const uint8_t* grey, int width, int height, COLOR_TENSEN_TATE** tate, COLOR_TENSEN_YOKO** yoko,
               int* tateCount, int* yokoCount);
}
