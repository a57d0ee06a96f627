// Local binarisations of the colour-table line finder: a grey image (0 = black, rows of W bytes) is
// thresholded only along line-like dark runs, or inside given rectangles by its contrast, with a
// two-stage Niblack threshold. Output images are one bit a pixel, rows of (W + 7) / 8 bytes, 1 = black;
// pixels are only ever set.
#pragma once

#include <cstdint>

extern "C" {

// 1 black, 0 white, for pixel (x, y) in the window of side n (at most 5; larger sides are refused
// with white). BinarizeNiblackNoiseDot treats an all-black window as black, CalcDeltaGGrateDot as white
// and also asks a bright mean of 1.3 times the dark mean.
int BinarizeNiblackNoiseDot(const uint8_t* grey, int width, int height, int n, int x, int y, float k);
int CalcDeltaGGrateDot(const uint8_t* grey, int width, int height, int n, int x, int y, float k);
// Probes of a piece of a row (column): its pixels are tested in turn and the black ones set; 0 once
// tolerance white pixels were met, else 1.
int BNN_HorzLineWithWhiteCheck(const uint8_t* grey, int width, int height, int xs, int xe, int y, float k,
                               int n, int tolerance, uint8_t* out);
int BNN_HorzLineWithWhiteCheckReverse(const uint8_t* grey, int width, int height, int xs, int xe, int y,
                                      float k, int n, int tolerance, uint8_t* out);
int BNN_VertLineWithWhiteCheck(const uint8_t* grey, int width, int height, int x, int ys, int ye, float k,
                               int n, int tolerance, uint8_t* out);
int BNN_VertLineWithWhiteCheckReverse(const uint8_t* grey, int width, int height, int x, int ys, int ye,
                                      float k, int n, int tolerance, uint8_t* out);
// The line-following binarisation over tiles of 50 x 30 pixels. 1, or 0 when its arrays cannot be
// allocated.
int BinarizeNiblackNoiseByXsearch(const uint8_t* grey, int width, int height, int n, uint8_t* out, float k);
// Sets the pixels of the rectangle that CalcDeltaGGrateDot finds black in windows of nw x nh.
void CalcDeltaGGrateRect(const uint8_t* grey, int width, int height, int nw, int nh, int x1, float k, int y1,
                         int x2, int y2, uint8_t* out);
}
