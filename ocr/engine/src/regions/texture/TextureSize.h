// Size windows of the components found on a textured background.
#pragma once

#include "glyphread/GrExport.h"

#include <stdint.h>

GR_BEGIN_C

#define TEXTURE_ERR_MEMORY 0x3D03E9

// A component; arrays of them hold a zero record at entry 0 and the components at 1..n.
typedef struct TEXTURE_COMP {
    uint16_t label;
    uint16_t xs, ys, xe, ye;
    int32_t pixels;
} TEXTURE_COMP;

// The window of a line whose short side is t: hi = (t + t/2) * 77 / 100, lo = (t / 20) * 77 / 100.
GR_API void texture_size_window(int t, int* hi, int* lo);
// Keeps the components that fit the window of a line of short side t (vertical: a vertical line);
// the array (a texture block, see TextureMemory.h) is replaced by a new one. 0 or TEXTURE_ERR_MEMORY.
GR_API int RestrictBySize(TEXTURE_COMP** comps, int* count, int t, int vertical);

// 1 when components a and b (with their border and pixel counts) are to be linked: the overlap
// measure of their boxes plus the texture measure of their border ratios is below 0.55.
GR_API int newhandan(const TEXTURE_COMP* a, int aBorder, const TEXTURE_COMP* b, int bBorder);

GR_END_C
