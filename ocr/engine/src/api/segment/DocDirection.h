// The reading direction of a page from a few sample windows read in four turns, and the window,
// rotation and recognition steps it is made of.
#pragma once

#include "glyphread/VumoOcr.h"

#include <cstdint>

extern "C" {

// One sample window or character candidate: the value is the window's area for windows and the run
// density for candidates.
typedef struct tagDirectionSample {
    uint16_t number;
    VUMOOCR_AREA rect;
    union {
        int32_t area;
        float density;
    } value;
} DirectionSample;

// Black run starts of the window (a black pixel after a white one or at the window's left edge)
// per pixel of the window; 0 when bottom < top.
float area_bwrate(const uint8_t* bits, int32_t rowBytes, int32_t unused, int32_t left, int32_t top,
                  int32_t right, int32_t bottom);
// Black pixels of the window per pixel of the window.
float area_bwrate2(const uint8_t* bits, int32_t rowBytes, int32_t unused, int32_t left, int32_t top,
                   int32_t right, int32_t bottom);
// The window as a new zeroed 1-bit image, rows padded to a multiple of 4 bytes; 0, or 1 when memory
// runs out.
int32_t CutImg(const uint8_t* bits, int32_t rowBytes, int32_t unused, int32_t left, int32_t top,
               int32_t right, int32_t bottom, uint8_t** image, int32_t* imageRowBytes, int32_t* imageRows);
// The image copied (type 0) or turned a quarter turn clockwise (1), half a turn (2) or a quarter
// turn counter-clockwise (3) into a new image with rows of whole 32-bit words; 0, or 1.
int32_t image_rotate(const uint8_t* bits, int32_t rowBytes, int32_t rows, uint8_t** image,
                     int32_t* imageRowBytes, int32_t* imageRows, int32_t type);
// The text of one area recognised and fetched into result (characters allocated here; the caller
// frees result->chars). 1 when fetched, 0 when recognition, allocation or the fetch fails.
int32_t RecogExecute(VUMOOCR_RESULT* result, const void* unused, VUMOOCR_IMAGE image, VUMOOCR_AREA area,
                     const void* options);
// The rotation type (0 to 3) under which the image reads with the smallest summed first-candidate
// distance; -3 when a rotation or a recognition fails, -1 when no sum is below the largest integer.
int32_t RecogDirect(const uint8_t* bits, int32_t rowBytes, int32_t rows);
// Frees the buffers of a fetched result and zeroes it; extra (may be null) is a block of the
// segmentation's cut-out image, freed and zeroed as well.
void FreeVUMOOCR_RESULT(VUMOOCR_RESULT* result, VUMOOCR_SEG_EXTRA* extra);

int comp_section(const void* a, const void* b);
int comp_bwrate(const void* a, const void* b);
int compare_num_bin(const void* a, const void* b);
}

namespace glyphread::segment {

// The size limits of the direction decision at a resolution (0 is read as 400 dpi): the smallest
// character side s, the fallback side L, the reach R of the neighbour search and the isolation size U.
struct DirectionLimits {
    int32_t s, L, R, U;
};
DirectionLimits directionLimits(int32_t resolution);
// The direction reported for the votes of rotation types 0 to 3: the type with the most votes (the
// earliest on ties, 0 without votes), with 1 and 3 exchanged.
int32_t directionOfVotes(const int32_t votes[4]);
// Whether a text area of a table cell with this black-pixel ratio is a sample.
inline bool sampleRatio(float ratio) {
    return ratio > 0.1f && ratio < 0.4f;
}

} // namespace glyphread::segment
