// The grey image of a colour table page: a device-independent bitmap (24 bits, or 1, 4 or 8 bits with
// a palette) sampled at every step-th row and column into 8-bit grey.
#pragma once

#include "glyphread/WinTypes.h"

#include <cstdint>

extern "C" {

// Fills grey (ceil(width / step) x ceil(height / step) bytes, rows one after another in the order the
// bitmap stores them) with (306 R + 601 G + 117 B + 512) / 1024 of every sampled pixel. Other bit
// counts write nothing.
void ColorHyouBitmapToGrayImg(const BITMAPINFOHEADER* header, const uint8_t* pixels, uint8_t* grey, int step);
// The colour path's conversion by factor: the darkest pixel of every factor x factor block, so that a
// rule thinner than the factor is not lost between the sampled rows (width and height are not read).
int Cp_Color2Gray(const BITMAPINFOHEADER* header, const uint8_t* pixels, uint8_t* grey, int width, int height,
                  int factor);
}
