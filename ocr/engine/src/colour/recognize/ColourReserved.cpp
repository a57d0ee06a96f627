// Mapping of the colours in use onto the reserved colours of the request.
#include "colour/recognize/ColourCluster.h"
#include "colour/recognize/ColourModel.h"
#include "glyphread/Memory.h"

#include <climits>
#include <cstring>

namespace {

// The order is part of the contract: IsReservedColor stores positions of this table as targets,
// and IsStandardReserved compares the palette entry by entry.
const uint8_t kStandard[16][3] = {
    {255, 0, 0},     {255, 255, 0}, {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {0, 0, 0},
    {255, 255, 255}, {0, 255, 0},   {192, 192, 192}, {128, 0, 0},     {128, 128, 0}, {0, 0, 128},
    {128, 0, 128},   {0, 128, 128}, {0, 128, 0},     {128, 128, 128},
};

const int kPositionWhite = 6, kPositionBlack = 5, kPositionGrey = 15, kPositionSilver = 8;

void hsiOf(const RGBHSI* c, float* h, float* s, float* i) {
    RGB2HSI(h, s, i, c->R / 255.0f, c->G / 255.0f, c->B / 255.0f);
}

// Passes the distance-only kind, so the result is a plain measure that the caller compares, not a
// yes or no.
float pureDistance(const COLOR_COUNT& e, const RGBHSI* reserved) {
    float h, s, i, d = 0;
    hsiOf(reserved, &h, &s, &i);
    IsNearColor(e.R, e.G, e.B, e.H, e.S, e.I, INT_MAX, reserved->R, reserved->G, reserved->B, h, s, i,
                INT_MAX, COLOUR_KIND_DISTANCE_ONLY, &d);
    return d;
}

} // namespace

extern "C" {

// The reserved colours occupy the first entries of the palette. The same sixteen colours in
// another order do not count as standard.
int IsStandardReserved(const COLOR_PALETTE* palette) {
    if (!palette || palette->reserved != 16) return 0;
    for (int k = 0; k < 16; ++k) {
        const RGBHSI* c = palette->entries[k]->color;
        if (c->R != kStandard[k][0] || c->G != kStandard[k][1] || c->B != kStandard[k][2]) return 0;
    }
    return 1;
}

// Finds the first exact match; INT_MAX, not -1, means that there is none.
int MatchPaletteNumber(const COLOR_PALETTE* palette, int r, int g, int b) {
    if (!palette) return INT_MAX;
    for (uint32_t k = 0; k < palette->count; ++k) {
        const RGBHSI* c = palette->entries[k]->color;
        if (c->R == r && c->G == g && c->B == b) return static_cast<int>(k);
    }
    return INT_MAX;
}

void IsReservedColor(COLOR_COUNT* e) {
    if (!e) return;
    e->count = 0;
    const int greys[4] = {255, 0, 128, 192};
    const int greyPositions[4] = {kPositionWhite, kPositionBlack, kPositionGrey, kPositionSilver};
    // Greys are settled first, in the order white, black, grey, silver, since the hue of a nearly
    // neutral colour says little.
    for (int k = 0; k < 4; ++k) {
        float h, s, i;
        const float v = greys[k] / 255.0f;
        RGB2HSI(&h, &s, &i, v, v, v);
        if (IsNearColor(e->R, e->G, e->B, e->H, e->S, e->I, COLOUR_KIND_ACHROMATIC, greys[k], greys[k],
                        greys[k], h, s, i, COLOUR_KIND_ACHROMATIC, COLOUR_KIND_ACHROMATIC, nullptr)) {
            e->target = greyPositions[k];
            return;
        }
    }
    // Each hue band has a bright and a dark standard colour, split by an intensity limit of its
    // own. Hue 150 falls in the red band: intensity 0.3 is above 0.2245 and gives position 0, 0.2
    // gives position 9. A hue outside 0 to 360 goes to black.
    const double h = e->H, i = e->I;
    if (h < 0.0 || h >= 360.0)
        e->target = kPositionBlack;
    else if (h < 71.166)
        e->target = i > 0.441 ? 7 : 14;
    else if (h < 127.116)
        e->target = i > 0.6655 ? 1 : 10;
    else if (h < 190.95)
        e->target = i > 0.2245 ? 0 : 9;
    else if (h < 251.166)
        e->target = i > 0.31 ? 3 : 12;
    else if (h < 307.116)
        e->target = i > 0.0855 ? 2 : 11;
    else
        e->target = i > 0.5265 ? 4 : 13;
}

// Mode 1 assigns standard positions by hue and intensity, mode 2 takes the nearest reserved colour
// however far it is, and mode 3 takes it only below a threshold. The finished table is then
// applied in one step by ChangeColorPalette.
int IsNearReservedColor(tagCellColor* page, int, int mode, int layoutFlags, COLOR_PALETTE* palette) {
    if (!palette) return 0;
    const uint32_t size = palette->count ? palette->count : 1;
    auto* table = static_cast<COLOR_COUNT*>(GR_CALLOC(size, sizeof(COLOR_COUNT)));
    if (!table) return 1;
    int m = 0;
    for (uint32_t e = 0; e < palette->count; ++e) {
        // Entries nobody refers to are skipped, so table rows are dense and their index differs
        // from the palette position kept in target.
        if (!REFERRED_COLOR_IsReferred(palette->entries[e])) continue;
        const RGBHSI* c = palette->entries[e]->color;
        COLOR_COUNT& t = table[m];
        t.index = m++;
        t.R = c->R, t.G = c->G, t.B = c->B;
        hsiOf(c, &t.H, &t.S, &t.I);
        t.count = INT_MAX;
        // The entry itself is the initial target, so a colour for which no reserved one is
        // accepted maps onto itself.
        t.target = static_cast<int32_t>(e);
    }
    if (palette->reserved == 0) {
        GR_FREE(table);
        return 0;
    }
    const bool partial = layoutFlags == 4;
    const RGBHSI* background = page ? page->fill.color : nullptr;
    // A partial run with non-standard reserved colours accepts three times the usual distance.
    const float threshold = partial && !IsStandardReserved(palette) ? 0.15f : 0.05f;
    for (int k = 0; k < m; ++k) {
        COLOR_COUNT& e = table[k];
        if (mode == 1) {
            IsReservedColor(&e);
            continue;
        }
        int best = -1;
        float bestDistance = 0;
        for (uint32_t r = 0; r < palette->reserved; ++r) {
            const RGBHSI* c = palette->entries[r]->color;
            float d;
            if (mode == 3 && partial && background && background->R == e.R && background->G == e.G &&
                background->B == e.B) {
                float h, s, i;
                hsiOf(c, &h, &s, &i);
                IsNearColor(e.R, e.G, e.B, e.H, e.S, e.I, 1, c->R, c->G, c->B, h, s, i, 1, 1, &d);
            } else {
                d = pureDistance(e, c);
            }
            if (mode == 2) {
                // Compared in whole thousandths, so 0.0504 and 0.0509 both count as 50 and the
                // earlier reserved colour wins. The initial INT_MAX lets the first candidate in.
                const int thousandths = static_cast<int>(d * 1000.0f);
                if (thousandths < e.count) {
                    e.count = thousandths;
                    e.target = static_cast<int32_t>(r);
                }
            } else if (best < 0 || d < bestDistance) {
                best = static_cast<int>(r);
                bestDistance = d;
            }
        }
        // The limit is strict: a distance equal to the threshold leaves the colour unmapped.
        if (mode == 3 && best >= 0 && bestDistance < threshold) {
            e.target = best;
            e.count = static_cast<int32_t>(bestDistance * 1000.0f);
        }
    }
    const int rc = ChangeColorPalette(page, table, nullptr, m, CLUST_ALL, 0, 0, -1, palette);
    GR_FREE(table);
    return rc;
}
}
