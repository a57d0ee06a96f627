// Character images into features: normalisation of a character rectangle into a 52 x 52 frame,
// the 288-byte direction feature of the normalised pattern and its 16-byte projection.
#pragma once

#include "dict/DictionarySet.h"

#include <cstdint>

constexpr int kNormFrame = 52;
constexpr int kNormMaxSize = 48;

// The normalised pattern: 52 rows of 52 cells (1 = black; the extraction marks contours with 2),
// followed by the pattern's width and height. The pattern lies at rows 2 .. h + 1, columns 2 .. w + 1.
struct NORM_PATTERN {
    uint8_t grid[kNormFrame * kNormFrame];
    uint32_t width;
    uint32_t height;
};

// A character rectangle of a one-bit image (rows of ceil(width / 8) bytes, MSB first, 1 = black).
struct CharImage {
    const uint8_t* bits;
    int32_t imageWidth;     // pixels
    int16_t xs, ys, xe, ye; // inclusive
};

// A feature vector: its length (288 or 16) and its bytes.
struct CharFeature {
    int16_t length;
    uint8_t* bytes;
};

extern "C" {

// Normalises the rectangle into pattern against reference size S. pass 1 reuses the method status
// of an earlier pass; any other pass chooses the method and sets the status (3, 4 or 5).
// Returns 0, or 9 for an inverted rectangle (the grid is then cleared and nothing else written).
int seikika(const CharImage* image, NORM_PATTERN* pattern, int size, int pass, int32_t* status);
void seikika_syukusyou(const CharImage* image, NORM_PATTERN* pattern, int w, int h, int size, int rowBytes,
                       int xs, int ys, int mode);
void seikika_kakudai_smooth(const CharImage* image, NORM_PATTERN* pattern, int w, int h, int size,
                            int rowBytes, int xs, int ys, int xe, int ye, int mode);
void seikika_normal_copy(const CharImage* image, NORM_PATTERN* pattern, int w, int h, int unused,
                         int rowBytes, int xs, int ys, int xe, int ye);

// Extracts the 288-byte feature of a normalised pattern (the pattern's grid is consumed: contour
// cells are marked 2). 0, -2 when the pattern has no black cell, -3 when it has no contour cell.
int feat_extract(NORM_PATTERN* pattern, CharFeature* feature);

// Column and row profiles of the extraction that it does not itself use.
void div_kintou(int a, int b, int parts, int* out);
void norm(const uint8_t* src, int srcWidth, int unused, uint8_t* dst, int dstWidth, int dstHeight, int step);

// The 16-byte coarse feature: projections of the 288 bytes with 16-bit wrapping sums, / 256.
void reduction(const CharFeature* feature, CharFeature* coarse, const RecogDictionarySet* set);
}
