// The engine's own HSI colour model (luma intensity, chroma-vector saturation and hue), the nearness
// and achromatic tests over it, and the colour changes run on the layout after sampling.
#pragma once

#include <stdint.h>

#include "colour/recognize/ColourPalette.h"
#include "glyphread/LayoutStructure.h"

extern "C" {

// Colour classes and comparison kinds of IsNearColor.
enum {
    COLOUR_CLASS_BACKGROUND = 1,
    COLOUR_CLASS_LINE = 2,
    COLOUR_CLASS_CHAR = 3,
    COLOUR_CLASS_LINE_NUMBER = 4,
    COLOUR_CLASS_LINE_NOT_BORDER = 5,
    COLOUR_KIND_MIXED = 7,
    COLOUR_KIND_NO_SQUASH = 13,
    COLOUR_CLASS_CELL_BACKGROUNDS = 14,
    COLOUR_KIND_DISTANCE_ONLY = 128,
    COLOUR_CLASS_WHITE_REF = 129,
    COLOUR_CLASS_BLACK_REF = 130,
    COLOUR_KIND_ACHROMATIC = 131,
    COLOUR_CLASS_LINE_BORDER = 132,
    COLOUR_CLASS_CHARS_AMONG = 133,
};

// r, g, b in [0, 1].
void RGB2HSI(float* h, float* s, float* i, float r, float g, float b);
void RGB2HSIold(float* h, float* s, float* v, float r, float g, float b);
void RGB2HSIatuko(float* h, float* s, float* i, float r, float g, float b);
// Results scaled to 0..255.
void HSI2RGB(float* r, float* g, float* b, float h, float s, float i);
float s_change(float saturation, float intensity);
// Distance of two colours on the HSI cylinder.
float ColourDistance(float h1, float s1, float i1, float h2, float s2, float i2);
// 1 when near, else 0; the distance is always stored (dist may be null). R, G, B take no part.
int IsNearColor(int r1, int g1, int b1, float h1, float s1, float i1, int class1, int r2, int g2, int b2,
                float h2, float s2, float i2, int class2, int kind, float* dist);
// Recomputes H, S, I in place; 1 when the colour is to be treated as white (grey 255) or black (grey 0).
// mode: 2 lines, 3 characters, 131 backgrounds.
int IsAchromaticColor(RGBHSI* colour, int mode, int* grey);

// The layout walks: 0 for success, 1 when the palette fails (colours already assigned stay).
int ChangeAchromaticColor(tagCellColor* page, COLOR_PALETTE* palette);
int ChangeAchromaticColorInner(tagDomainColor* domain, COLOR_PALETTE* palette);
int ChangeColorBW(tagCellColor* page, COLOR_PALETTE* palette);
int ChangeColorAny(tagCellColor* page, COLOR_PALETTE* palette);
int ChangeColorAnyInner(tagDomainColor* domain, COLOR_PALETTE* palette, const COLOR_REF* background);
// background packs red in the low byte.
int CharColorToTextColor(tagDomainColor* domain, COLOR_PALETTE* palette, uint32_t background);
int CharColorToRowColor(tagDomainColor* domain, int row, COLOR_PALETTE* palette, uint32_t background);

// A character takes part in the colour walks when it has a rectangle.
int CharHasRect(const tagCharColor* ch);
}
