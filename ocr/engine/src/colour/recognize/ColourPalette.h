// The colour palette of one recognition call: every colour assigned to an element of the layout is held
// once here, and each entry remembers the colour slots that refer to it, so that whole colours can be
// re-pointed and the output palette lists only the colours still in use.
#pragma once

#include <stdint.h>

#include "glyphread/LayoutStructure.h"

extern "C" {

// One palette entry. referrers may hold nulls and stale slots (since pointed at another colour); a slot
// is a live reference when it is listed and its colour is this entry's colour.
typedef struct tagREFERRED_COLOR {
    RGBHSI* color; // owned until handed to the output palette
    COLOR_REF** referrers;
    uint32_t count;
    int32_t handed_out;
    uint32_t capacity; // allocated elements of referrers
} REFERRED_COLOR;

typedef struct tagCOLOR_PALETTE {
    int32_t max_colors;
    uint32_t count;
    uint32_t reserved; // the first reserved entries, in request order
    REFERRED_COLOR** entries;
} COLOR_PALETTE;

// All return 1 for success and 0 for failure unless stated otherwise. On failure the palette keeps its
// entries and the slot its previous colour.
int COLOR_PALETTE_initialize(COLOR_PALETTE* palette, int maxColors, int reservedCount,
                             const RGBHSI* reserved);
void COLOR_PALETTE_destroy(COLOR_PALETTE* palette);
int COLOR_PALETTE_getColor(COLOR_PALETTE* palette, COLOR_REF* slot, const COLOR_REF* source);
// Components are taken modulo 256.
int COLOR_PALETTE_getRGBColor(COLOR_PALETTE* palette, COLOR_REF* slot, int red, int green, int blue);
int COLOR_PALETTE_getHSIColor(COLOR_PALETTE* palette, COLOR_REF* slot, float hue, float saturation,
                              float intensity);
// Forgets the slot in every entry; returns the number of entries.
int COLOR_PALETTE_releaseReference(COLOR_PALETTE* palette, const COLOR_REF* slot);
// Reserved colours in order, then the referred added ones; every live slot gets its output position and
// color_set 1. The caller owns the array (GR_FREE) and the colours in it.
int COLOR_PALETTE_getOutputColorPalette(COLOR_PALETTE* palette, RGBHSI*** colors, uint32_t* count);

int REFERRED_COLOR_IsReferred(const REFERRED_COLOR* entry);
int REFERRED_COLOR_MatchRGBHSI(const REFERRED_COLOR* entry, const RGBHSI* color);
int REFERRED_COLOR_getColor(REFERRED_COLOR* entry, COLOR_REF* slot, int index);
int REFERRED_COLOR_releaseReference(REFERRED_COLOR* entry, const COLOR_REF* slot);
}
