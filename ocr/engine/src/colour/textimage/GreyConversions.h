// Grey conversions and the gated sub-pixel Niblack binarisation behind vumo_ocr_GrayToBinImg.
#pragma once

#include <cstdint>

extern "C" {
// Page-wide threshold mean + k * deviation over every byte of the 4-byte padded rows. Returns 0.
int ThresholdAllOCR(const uint8_t* grey, int w, int h, int* out, double k);
// Enlarged binary image by factor e: cells whose darkest pixel is at most gate are binarised by local
// Niblack thresholds interpolated over their sub-pixels. Returns 0, 14 for a window below 2 (or a
// window KEISU_Cal refuses), 2 for a null output, 1 when memory runs out.
int NiblackSubpixTest(const uint8_t* grey, int w, int h, int window, uint8_t* out, int gate, double localK,
                      int e);
}
