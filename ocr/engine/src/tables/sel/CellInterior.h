// The interiors of a table's frames: a frame whose inside is sprinkled with specks is cleaned in the
// page copy (small and stringy components erased, one- and two-pixel protrusions shaved off), and an
// inside without any component is told apart. Page pixels, rows of (SIZEX_ORG + 7) / 8 bytes.
#pragma once

#include "tables/sel/HyouRecords.h"

#include <cstdint>

extern "C" {

// 1 the interior was cleaned, 2 nothing to clean (or an error when *status is not 0), 3 no component
// in the interior, -1 the labelling failed (*status holds its code). *status: 0, 10 memory, 20 the
// cleaning's labelling failed otherwise. The work areas are the rectangle labelling's.
int cell_inner_lbl(const uint8_t* page, uint8_t* pageCopy, const WAKU* frame, void* unionFind,
                   void* rowBuffer, int* status);
// Erases the 4-connected components of the rectangle smaller than minArea pixels or minSpan in width
// plus height, and those whose pixels are nearly all border pixels (strokes one or two pixels thick).
// 0, or the labelling's code (1 memory, 8 no component, others).
int removeSmall4Label(uint8_t* image, int width, int height, int x1, int y1, int x2, int y2, int minArea,
                      int minSpan);
// Shaves one-pixel spikes and one-pixel-high protrusions off the rectangle (three passes).
void DelTokki(uint8_t* image, int width, int height, int x1, int x2, int y1, int y2);
// Shaves two-pixel-wide and two-pixel-high protrusions off the rectangle (two passes).
void Del2DotsTokki(uint8_t* image, int width, int height, int x1, int x2, int y1, int y2);

// Binary portable graymap (P5, 255 levels) and bitmap (P4) files: *pixels receives a GR_MALLOC
// buffer (rows of width bytes, or of (width + 7) / 8 bytes). 0, 1 the file cannot be opened, 2 a
// malformed header (also a width or height of 0), 3 a body shorter than announced, 4 memory.
int readpgm(const char* path, uint8_t** pixels, int* width, int* height);
int readpbm(const char* path, uint8_t** pixels, int* width, int* height);
}
