// Local Niblack thresholds (mean + k * deviation) over a square window of the f-times bilinearly enlarged
// grey image, computed at a grid point straight from the grey pixels around it. Pixel positions beyond
// the image read the nearest edge pixel.
#pragma once

#include <cstdint>

extern "C" {

#define NIBLACK_ERR_PARAM 14

typedef struct tagNIBLACK_COEF {
    int32_t expand; // f
    int32_t window; // W, odd, in enlarged pixels
    double k;
    int32_t coef[23]; // normalisers and pair weights of the closed form
    int32_t ring;     // 2 N, N = ((W - 1) / 2) div f
    int32_t rem;      // d = ((W - 1) / 2) mod f
} NIBLACK_COEF;

// Fills the coefficients from expand, window and k. Returns 0, or NIBLACK_ERR_PARAM (record left as it
// was beyond its inputs) when W <= 1, W is even, f = 0 or W < 2 f.
int KEISU_Cal(NIBLACK_COEF* c);
// Threshold at grid point (x, y) for any factor and window. Returns 0.
int NiblackCalNorm(const uint8_t* grey, int w, int h, int x, int y, unsigned* out, NIBLACK_COEF c);
// f = 3 with W 7, 9, 11 or 13; NIBLACK_ERR_PARAM (output untouched) otherwise.
int NiblackCal150(const uint8_t* grey, int w, int h, int x, int y, unsigned* out, NIBLACK_COEF c);
// f = 6 with W 13; NIBLACK_ERR_PARAM (output untouched) otherwise.
int NiblackCal100(const uint8_t* grey, int w, int h, int x, int y, unsigned* out, NIBLACK_COEF c);
// Picks the evaluation for the record's set. Returns 0.
int NiblackCalALL(const uint8_t* grey, int w, int h, int x, int y, unsigned* out, NIBLACK_COEF c);
// Name of the record's parameter set: 80, 90, 100, 150, 200, or 0.
int ParaKeiSuCh(const NIBLACK_COEF* c);
}
