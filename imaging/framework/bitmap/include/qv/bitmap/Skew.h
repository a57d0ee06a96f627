#pragma once

// Global-threshold binarisation (Otsu), skew measurement of 1-bit pages and the text-direction test.

#include "qv/bitmap/ABitmap.h"
#include "qv/bitmap/Label.h"

#include "qv/pixel/ImageRecords.h" // KELVAIMG

extern "C" {
// Otsu threshold of the luminance (77 R + 150 G + 29 B) >> 8. depth 8, 24 (bgr selects the byte
// order) or 32 (an unused byte, then R, G, B); other depths give 0.
int threshold_otsu(const uint8_t* data, int width, int height, int rowbytes, int depth, int bgr);

// Pixels of luminance <= threshold become 1 (black) in the cleared 1-bit output.
void simple_GrayToMonoImg(const uint8_t* data, int width, int height, int rowbytes, int threshold,
                          uint8_t* out, int outRowbytes);
void simple_RGBToMonoImg2_24(const uint8_t* data, int width, int height, int rowbytes, int threshold,
                             uint8_t* out, int outRowbytes);
void simple_RGBToMonoImg(const uint8_t* data, int width, int height, int rowbytes, int threshold,
                         uint8_t* out, int outRowbytes);
void simple_BGRToMonoImg(const uint8_t* data, int width, int height, int rowbytes, int threshold,
                         uint8_t* out, int outRowbytes);
void simple_RGBToMonoImg2(const uint8_t* data, int width, int height, int rowbytes, int threshold,
                          uint8_t* out, int outRowbytes);
void simple_ARGBToMonoImg(const uint8_t* data, int width, int height, int rowbytes, int threshold,
                          uint8_t* out, int outRowbytes);

int filterOtsu(const uint8_t* data, int width, int height, int rowbytes, int depth, int bgr, uint8_t* out,
               int outRowbytes);
// As filterOtsu with the threshold kept within 55..225.
int filterOtsu2(const uint8_t* data, int width, int height, int rowbytes, int depth, int bgr, uint8_t* out,
                int outRowbytes);

void pv_copystruct_KELVA2abmp(const KELVAIMG* kimg, ABITMAP* abmp, int keep);
void pv_copystruct_abmp2KELVA(const ABITMAP* abmp, KELVAIMG* kimg, int a, int b, int c, int keep);

// Skew of a grey or colour page: 0 with the angle, 3 with angle 0 when the text direction is
// undecided, -1 on failure.
int color_skew_degree(const KELVAIMG* kimg, double* angle, int unused);

void median_filter3(int32_t* values, int count);
}

// Skew of a 1-bit page in degrees (positive: lines descend to the right). 0 on success; -1 when
// memory runs out; with checkDirection the direction test's value when it is neither 1 nor 2.
int abmp_skew(const CABitmap& bmp, int dpi, double& angle, int checkDirection, const char* name, int range);
int abmp_skew(const ABITMAP* bmp, int dpi, double& angle, int checkDirection, const char* name, int range);

// Slanted projection of a padded 1-bit edge image: profile[r] = set pixels among the even columns x
// at row pad + r + trunc(x * tan(angle)), r = 0 .. height - 2 * pad - 1.
int katamuki_hist_1bit(const CABitmap& edges, double angleDeg, int pad, int32_t* profile);
// The same over a bit-count image (one byte a group of eight pixels), summing every byte column.
int katamuki_hist_1byte(const CABitmap& counts, double angleDeg, int pad, int32_t* profile);
// Padded edge images: factor 8 gives the bit-count image; 1, 2 and 4 expanded 1-bit variants.
int make_hist_bmp(CABitmap& out, const CABitmap& in, int pad, int factor);

// Text direction of an area of a 1-bit page: 1 horizontal, 2 vertical, 3 undecided, negative on
// failure. area = {x, y, w, h} in page pixels.
int mojiretu_no_muki(const ABITMAP* page, const int* area, int dpi);
void sentaku(KRECT* rects, long count, int t);
void xr_hist(uint16_t* cols, const KRECT* rects, long count);
void yr_hist(uint16_t* rows, const KRECT* rects, long count);
int yoko_or_tate(const uint16_t* cols, const uint16_t* rows, const ARECT& window, int t);
