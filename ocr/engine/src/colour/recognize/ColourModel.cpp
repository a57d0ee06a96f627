/*
 * Converts colours between RGB and hue models, tests whether two colours are near each other, and
 * rewrites the colour slots of a layout tree through the palette. RGB2HSI and ColourDistance
 * together decide what is near black or near white. Three walks go from cell to domain to corner
 * to inner cell: one snaps such colours to pure greys, one forces black on white, and one passes
 * each background down and picks text colours from the characters. A walk stops with 1 at the
 * first palette failure. A slot's colour pointer changes through palette calls, except for row
 * slots, which are released and then cleared.
 */
#include "colour/recognize/ColourModel.h"

#include "glyphread/Memory.h"

#include <cmath>
#include <cstring>

namespace {

// The float one step below the float nearest 0.1, and the same for 0.025.
const float kBelowTenth = 0.099999994f;
const float kBelowFortieth = 0.024999999f;

bool lineOrChar(int c) {
    return c == COLOUR_CLASS_LINE || c == COLOUR_CLASS_CHAR;
}

// Takes the shorter way round the circle, so 350 and 10 are 20 degrees apart and not 340.
float shortHueDifference(float h1, float h2) {
    float d = std::fabs(h1 - h2);
    return d < 360.0f - d ? d : 360.0f - d;
}

int setRGB(COLOR_PALETTE* palette, COLOR_REF* slot, uint32_t packed) {
    return COLOR_PALETTE_getRGBColor(palette, slot, static_cast<int>(packed & 0xFF),
                                     static_cast<int>((packed >> 8) & 0xFF),
                                     static_cast<int>((packed >> 16) & 0xFF))
               ? 0
               : 1;
}

// The palette call writes only the colour and index of the slot, so color_set has to be set
// separately, and only once the call has succeeded.
int setGrey(COLOR_PALETTE* palette, COLOR_REF* slot, int grey, int colourSet) {
    if (!COLOR_PALETTE_getRGBColor(palette, slot, grey, grey, grey)) return 1;
    slot->color_set = colourSet;
    return 0;
}

// Replaces an achromatic colour in its slot by the palette grey of its level.
int snap(COLOR_PALETTE* palette, COLOR_REF* slot, int mode) {
    if (!slot->color) return 0;
    int grey = 0;
    if (!IsAchromaticColor(slot->color, mode, &grey)) return 0;
    return COLOR_PALETTE_getRGBColor(palette, slot, grey, grey, grey) ? 0 : 1;
}

// Covers only what lies inside the cell. Its own fill is left to the caller, which snaps it with
// mode 131.
int snapCell(tagCellColor* cell, COLOR_PALETTE* palette) {
    for (uint32_t d = 0; d < cell->domainCount; ++d)
        if (ChangeAchromaticColorInner(cell->domains[d], palette)) return 1;
    return 0;
}

// A missing colour packs to 0, the same value as black. Red goes lowest: R 1, G 2, B 3 gives
// 0x030201.
uint32_t packRGB(const RGBHSI* c) {
    return c ? static_cast<uint32_t>(c->R) | static_cast<uint32_t>(c->G) << 8 |
                   static_cast<uint32_t>(c->B) << 16
             : 0;
}

// The colour used by the most of the given characters (first in palette order on ties); 1 when the
// counting table cannot be had, 0 otherwise with *found 0 when no character has a rectangle.
int dominantColour(tagCharColor* const* chars, uint32_t charCount, COLOR_PALETTE* palette, RGBHSI** winner,
                   int* found) {
    *winner = nullptr;
    *found = 0;
    uint32_t n = palette ? palette->count : 0;
    // Asks for at least one element, so that an empty palette does not make a zero-sized request
    // whose null result would read as a failure.
    auto* counts = static_cast<uint32_t*>(GR_CALLOC(n ? n : 1, sizeof(uint32_t)));
    if (!counts) return 1;
    for (uint32_t c = 0; c < charCount; ++c) {
        const tagCharColor* ch = chars[c];
        if (!ch || !CharHasRect(ch)) continue;
        *found = 1;
        // Compares colour pointers, not bytes, so each character is counted for the one entry that
        // owns its colour.
        for (uint32_t e = 0; e < n; ++e)
            if (palette->entries[e]->color == ch->charColor.color &&
                REFERRED_COLOR_IsReferred(palette->entries[e])) {
                ++counts[e];
                break;
            }
    }
    uint32_t best = 0;
    // The strict comparison keeps the earliest entry on a tie and ignores unused ones: counts 2,
    // 3, 3 choose the second entry.
    for (uint32_t e = 0; e < n; ++e)
        if (counts[e] > best) {
            best = counts[e];
            *winner = palette->entries[e]->color;
        }
    GR_FREE(counts);
    // Characters with rectangles may still have colours that belong to no entry; they are then
    // reported like no characters at all, and the caller falls back to black.
    if (!*winner) *found = 0;
    return 0;
}

// Gives text the dominant character colour with color_set 1, or black with color_set 0 when there
// is none. The back slot gets the packed background in both cases, and its color_set is left as it
// was.
int textColours(COLOR_PALETTE* palette, tagCharColor* const* chars, uint32_t charCount, COLOR_REF* text,
                COLOR_REF* back, uint32_t background) {
    RGBHSI* winner = nullptr;
    int found = 0;
    if (dominantColour(chars, charCount, palette, &winner, &found)) return 1;
    if (found) {
        // The very entry, not only its bytes: several entries may share the bytes.
        COLOR_REF probe{};
        probe.color = winner;
        if (!COLOR_PALETTE_getColor(palette, text, &probe)) return 1;
        text->color_set = 1;
    } else {
        if (!COLOR_PALETTE_getRGBColor(palette, text, 0, 0, 0)) return 1;
        text->color_set = 0;
    }
    return setRGB(palette, back, background);
}

// Declared ahead because bwDomain and bwCell call each other for tables nested in cells.
int bwCell(tagCellColor* cell, COLOR_PALETTE* palette);

int bwDomain(tagDomainColor* d, COLOR_PALETTE* palette) {
    if (d->kind == 4 || d->kind == 5) return setGrey(palette, &d->charColor, 0, 1);
    if (d->kind == 0) {
        // A text domain without characters still gets black on white, but with color_set 0
        // throughout its domain and row slots.
        const int flag = d->charCount > 0 ? 1 : 0;
        if (setGrey(palette, &d->charColor, 0, flag) || setGrey(palette, &d->backColor, 255, flag)) return 1;
        for (uint32_t r = 0; r < d->rowCount; ++r)
            if (setGrey(palette, &d->rows[r]->charColor, 0, flag) ||
                setGrey(palette, &d->rows[r]->backColor, 255, flag))
                return 1;
        for (uint32_t c = 0; c < d->charCount; ++c) {
            tagCharColor* ch = d->chars[c];
            if (!CharHasRect(ch)) continue;
            if (setGrey(palette, &ch->charColor, 0, flag) || setGrey(palette, &ch->backColor, 255, flag))
                return 1;
        }
        return 0;
    }
    if (d->kind == 1) {
        for (uint32_t k = 0; k < d->cornerCount; ++k) {
            tagCornerColor* corner = d->corners[k];
            if (setGrey(palette, &corner->fillColor, 255, 1)) return 1;
            corner->fillColor.color_set = 1;
            if (setGrey(palette, &corner->lineColor, 0, 1)) return 1;
            tagRuledLineColor* borders[4] = {corner->topLine, corner->bottomLine, corner->leftLine,
                                             corner->rightLine};
            // A corner may lack some of its four borders, so null pointers are skipped here, while
            // the lines array is taken to have no gaps.
            for (tagRuledLineColor* line : borders)
                if (line && setGrey(palette, &line->color, 0, 1)) return 1;
            for (uint32_t l = 0; l < corner->lineCount; ++l)
                if (setGrey(palette, &corner->lines[l]->color, 0, 1)) return 1;
            for (uint32_t c = 0; c < corner->cellCount; ++c)
                if (bwCell(corner->cells[c], palette)) return 1;
        }
    }
    return 0;
}

int bwCell(tagCellColor* cell, COLOR_PALETTE* palette) {
    if (setGrey(palette, &cell->fill, 255, 1)) return 1;
    for (uint32_t d = 0; d < cell->domainCount; ++d)
        if (bwDomain(cell->domains[d], palette)) return 1;
    return 0;
}

} // namespace

extern "C" {

void RGB2HSI(float* h, float* s, float* i, float r, float g, float b) {
    const float in = (0.299f * r + 0.587f * g) + 0.114f * b;
    const float dr = r - in;
    const float db = b - in;
    *i = in;
    *s = std::sqrt(dr * dr + db * db) / 0.893305f;
    // Black and white get hue 0. Otherwise atan2 gives -180 to 180 degrees and the added 180 moves
    // that to 0 to 360; pure blue lands near 277.
    if (in == 0.0f || in == 1.0f)
        *h = 0.0f;
    else
        *h = static_cast<float>(
            std::atan2(static_cast<double>(db), static_cast<double>(dr)) * 57.29577951308232 + 180.0);
}

void RGB2HSIold(float* h, float* s, float* v, float r, float g, float b) {
    const float mx = std::fmax(r, std::fmax(g, b));
    const float mn = std::fmin(r, std::fmin(g, b));
    *v = mx;
    *s = mx == 0.0f ? 0.0f : (mx - mn) / mx;
    // Leaves early for black and nearly grey colours, which also keeps the divisions by d below
    // from meeting a zero.
    if (mx == 0.0f || *s <= 0.01f) {
        *h = 0.0f;
        return;
    }
    const float d = mx - mn;
    const float rc = (mx - r) / d, gc = (mx - g) / d, bc = (mx - b) / d;
    float hue = 0.0f;
    // Later tests override earlier ones when two components share the maximum, and both give the
    // same hue. Magenta first gets -60 from the red rule, then 300 from the blue one.
    if (r == mx) hue = 60.0f * (bc - gc);
    if (g == mx) hue = 60.0f * (2.0f + rc - bc);
    if (b == mx) hue = 60.0f * (4.0f + gc - rc);
    if (hue < 0.0f) hue += 360.0f;
    *h = hue;
}

// Intensity is the plain sum, 0 to 3, and hue runs from 0 to 3 in three sectors chosen by the
// smallest component: red 0, green 1, blue 2. HSI2RGB is the inverse of this model, not of
// RGB2HSI.
void RGB2HSIatuko(float* h, float* s, float* i, float r, float g, float b) {
    const float in = r + g + b;
    *i = in;
    float f;
    if (b <= g && b <= r) {
        f = r + g - 2.0f * b;
        *h = f == 0.0f ? 0.0f : (g - b) / f;
        *s = in == 0.0f ? 0.0f : f / in;
    } else if (g >= r && b >= r) {
        f = g + b - 2.0f * r;
        *h = f == 0.0f ? 0.0f : (b - r) / f + 1.0f;
        *s = in == 0.0f ? 0.0f : f / in;
    } else {
        // Green is strictly the smallest here, so f and the sum are above zero for components in
        // range and need no guard.
        f = b + r - 2.0f * g;
        *h = (r - g) / f + 2.0f;
        *s = f / in;
    }
}

void HSI2RGB(float* r, float* g, float* b, float h, float s, float i) {
    if (h > 3.0f) h = 3.0f;
    if (s > 1.0f) s = 1.0f;
    // Each sector is linear in k. With h 0.5, s 1 and i 1, k is 1.5 and R and G are both 0.5 with
    // B 0, before the scaling to 255.
    const float k = 3.0f * h * s;
    float R, G, B;
    if (h >= 0.0f && h <= 1.0f) {
        R = (2 * s + 1 - k) * i / 3;
        G = (k + 1 - s) * i / 3;
        B = (1 - s) * i / 3;
    } else if (h >= 1.0f && h <= 2.0f) {
        R = (1 - s) * i / 3;
        G = (5 * s + 1 - k) * i / 3;
        B = (1 - 4 * s + k) * i / 3;
    } else {
        R = (1 - 7 * s + k) * i / 3;
        G = (1 - s) * i / 3;
        B = (1 + 8 * s - k) * i / 3;
    }
    *r = R * 255.0f;
    *g = G * 255.0f;
    *b = B * 255.0f;
}

// Bends saturation along an S-shaped curve with its middle at m. The middle is 1 at the extremes
// of intensity, so little saturation survives there, and 0.01 over most of the range, so even a
// faint tint counts. The subtracted constant makes saturation 0 map to about 0: x is then 10
// whatever m is.
float s_change(float saturation, float intensity) {
    float m;
    if ((intensity >= 0.0f && intensity <= 0.015f) || (intensity >= 0.985f && intensity <= 1.0f))
        m = 1.0f;
    else if (intensity >= 0.1536f && intensity <= 0.985f)
        m = 0.01f;
    else
        m = -1.5625f * intensity + 0.25f;
    const float w = saturation > m ? 1.0f - m : m;
    const float x = -10.0f * (saturation - m) / w;
    return static_cast<float>((1.0 / (1.0 + std::exp(static_cast<double>(x))) - 0.00004539787187241018) *
                              0.9999092221260071);
}

// Law of cosines on the hue and saturation disc, joined with the intensity difference as height.
// The cosine takes care of hue wrap: hues 350 and 10 at saturation 0.5 and equal intensity are
// about 0.174 apart.
float ColourDistance(float h1, float s1, float i1, float h2, float s2, float i2) {
    const float s1sq = s1 * s1;
    const float s2sq = s2 * s2;
    const float twoS1S2 = 2.0f * s1 * s2;
    const float angle = (h1 - h2) / 180.0f * 3.1415927f;
    const double di = static_cast<double>(i1 - i2);
    const double sum = static_cast<double>(s1sq) + static_cast<double>(s2sq) -
                       static_cast<double>(twoS1S2) * std::cos(static_cast<double>(angle)) + di * di;
    return static_cast<float>(std::sqrt(sum));
}

// Picks a limit t, adjusts the inputs where the case asks for it, then measures. The kind is
// looked at first, then differing classes, and the class itself only when both agree. The stored
// distance is the one after adjustment, so values from different cases are not directly
// comparable.
int IsNearColor(int, int, int, float h1, float s1, float i1, int class1, int, int, int, float h2, float s2,
                float i2, int class2, int kind, float* dist) {
    float t = 0.2025f;
    bool third = false;
    if (kind == COLOUR_KIND_DISTANCE_ONLY) {
        t = 0.0f;
    } else if (kind == COLOUR_KIND_ACHROMATIC) {
        // The order of the classes matters: the sampled colour comes first and the reference
        // second. Swapped, the pair gets the tight limit and full intensity weight.
        if (class1 == COLOUR_CLASS_LINE && class2 == COLOUR_CLASS_BLACK_REF) {
            third = true;
            t = 0.1375f;
        } else if (class1 == COLOUR_CLASS_CHAR && class2 == COLOUR_CLASS_WHITE_REF) {
            third = true;
            t = 0.125f;
        } else if (class1 == COLOUR_CLASS_CHAR && class2 == COLOUR_CLASS_BLACK_REF) {
            third = true;
            t = 0.1375f;
        } else {
            t = kBelowFortieth;
        }
    } else if (class1 != class2) {
        // Mixed element kinds (kind 7) reach the same rule.
        t = lineOrChar(class1) && lineOrChar(class2) ? 0.1875f : 0.2025f;
    } else {
        switch (class1) {
        case COLOUR_CLASS_BACKGROUND:
            t = kBelowTenth;
            if (kind != COLOUR_KIND_NO_SQUASH) {
                const bool chromatic = static_cast<double>(i1) < 0.9 && static_cast<double>(i2) < 0.9 &&
                                       static_cast<double>(s1) >= 0.01 && static_cast<double>(s2) >= 0.01 &&
                                       shortHueDifference(h1, h2) <= 45.0f;
                // Squashes unless both colours are clearly tinted, not too bright and within 45
                // degrees of hue. At intensity 0.5, saturations 0.02 and 0 become about 0.525 and
                // 0, so the two are no longer near, though their plain distance of 0.02 would
                // pass.
                if (!chromatic) {
                    s1 = s_change(s1, i1);
                    s2 = s_change(s2, i2);
                }
            }
            break;
        case COLOUR_CLASS_LINE:
            t = 0.1425f;
            break;
        case COLOUR_CLASS_CHAR:
            t = 0.14375f;
            break;
        case COLOUR_CLASS_LINE_NUMBER:
        case COLOUR_CLASS_LINE_BORDER:
            t = 0.375f;
            break;
        case COLOUR_CLASS_LINE_NOT_BORDER:
            t = 0.1875f;
            break;
        case COLOUR_CLASS_CELL_BACKGROUNDS:
        case COLOUR_KIND_ACHROMATIC:
            t = kBelowFortieth;
            break;
        case COLOUR_KIND_DISTANCE_ONLY:
            t = 0.0f;
            break;
        case COLOUR_CLASS_WHITE_REF:
            t = 0.125f;
            third = true;
            break;
        case COLOUR_CLASS_BLACK_REF:
            t = 0.1375f;
            third = true;
            break;
        case COLOUR_CLASS_CHARS_AMONG:
            t = 0.0625f;
            break;
        default:
            t = 0.2025f;
            break;
        }
    }
    // Dividing both intensities by three makes lightness weigh less than tint against the black
    // and white references.
    if (third) {
        i1 /= 3.0f;
        i2 /= 3.0f;
    }
    const float d = ColourDistance(h1, s1, i1, h2, s2, i2);
    if (dist) *dist = d;
    // The comparison is strict, so a distance equal to the limit is not near, and a limit of 0
    // never gives 1.
    return t > d ? 1 : 0;
}

// Measures the distance to white and to black, and tests the closer one against the limit for the
// mode. Grey 60 has intensity about 0.235: as a character it is about 0.078 from black and passes
// 0.1375, but as a background it is 0.235 away and fails 0.025. The grey is written even when the
// result is 0, so use it only after a 1.
int IsAchromaticColor(RGBHSI* colour, int mode, int* grey) {
    if (!colour) return 0;
    RGB2HSI(&colour->H, &colour->S, &colour->I, colour->R / 255.0f, colour->G / 255.0f, colour->B / 255.0f);
    const bool chars = mode == 3;
    const bool linesOrChars = mode == 2 || mode == 3;
    const float wi = chars ? colour->I / 3.0f : colour->I;
    // The white reference is divided by three along with the character's intensity; scaling only
    // one side would keep pure white from matching itself.
    const float dw = ColourDistance(colour->H, colour->S, wi, 0.0f, 0.0f, chars ? 1.0f / 3.0f : 1.0f);
    const float dk =
        ColourDistance(colour->H, colour->S, linesOrChars ? colour->I / 3.0f : colour->I, 0.0f, 0.0f, 0.0f);
    if (dk > dw) {
        if (grey) *grey = 255;
        return dw < (chars ? 0.125f : kBelowFortieth) ? 1 : 0;
    }
    if (grey) *grey = 0;
    return dk < (linesOrChars ? 0.1375f : kBelowFortieth) ? 1 : 0;
}

int CharHasRect(const tagCharColor* ch) {
    if (!ch) return 0;
    const VUMOOCR_AREA& a = ch->imageArea;
    return (a.left | a.top | a.right | a.bottom) != 0 ? 1 : 0;
}

// In text only the character colours are snapped; text, row and corner fill slots are not touched.
// ChangeColorAny, when run afterwards, picks its text colours from the snapped characters.
int ChangeAchromaticColorInner(tagDomainColor* d, COLOR_PALETTE* palette) {
    if (!d) return 0;
    if (d->kind == 4 || d->kind == 5) return snap(palette, &d->charColor, 2);
    if (d->kind == 0) {
        for (uint32_t c = 0; c < d->charCount; ++c)
            if (CharHasRect(d->chars[c]) && snap(palette, &d->chars[c]->charColor, 3)) return 1;
        return 0;
    }
    if (d->kind == 1) {
        for (uint32_t k = 0; k < d->cornerCount; ++k) {
            tagCornerColor* corner = d->corners[k];
            for (uint32_t l = 0; l < corner->lineCount; ++l)
                if (snap(palette, &corner->lines[l]->color, 2)) return 1;
            for (uint32_t c = 0; c < corner->cellCount; ++c) {
                if (snap(palette, &corner->cells[c]->fill, 131)) return 1;
                if (snapCell(corner->cells[c], palette)) return 1;
            }
        }
    }
    return 0;
}

int ChangeAchromaticColor(tagCellColor* page, COLOR_PALETTE* palette) {
    if (!page) return 0;
    if (snapCell(page, palette)) return 1;
    return snap(palette, &page->fill, 131);
}

int ChangeColorBW(tagCellColor* page, COLOR_PALETTE* palette) {
    return page ? bwCell(page, palette) : 0;
}

// Applies one background to a domain. Text domains take it behind text and characters, tables take
// it as corner fill, and each inner cell then passes its own fill down as the next background.
int ChangeColorAnyInner(tagDomainColor* d, COLOR_PALETTE* palette, const COLOR_REF* background) {
    if (!d || !background) return 0;
    const uint32_t packed = packRGB(background->color);
    if (d->kind == 0) {
        if (CharColorToTextColor(d, palette, packed)) return 1;
        for (uint32_t r = 0; r < d->rowCount; ++r) {
            tagRowColor* row = d->rows[r];
            // Releasing removes the slot from the palette's lists but leaves its colour pointer,
            // so the pointers are cleared by hand afterwards.
            COLOR_PALETTE_releaseReference(palette, &row->charColor);
            COLOR_PALETTE_releaseReference(palette, &row->backColor);
            row->charColor.color = row->backColor.color = nullptr;
            row->charColor.index = row->backColor.index = -1;
        }
        for (uint32_t c = 0; c < d->charCount; ++c)
            if (background->color && CharHasRect(d->chars[c]) &&
                !COLOR_PALETTE_getColor(palette, &d->chars[c]->backColor, background))
                return 1;
        return 0;
    }
    if (d->kind == 1) {
        for (uint32_t k = 0; k < d->cornerCount; ++k) {
            tagCornerColor* corner = d->corners[k];
            if (background->color && !COLOR_PALETTE_getColor(palette, &corner->fillColor, background))
                return 1;
            corner->fillColor.color_set = 1;
            for (uint32_t c = 0; c < corner->cellCount; ++c) {
                tagCellColor* cell = corner->cells[c];
                // Marks a cell whose fill differs in bytes from what surrounds it. Two palette
                // entries with equal bytes count as the same, and a cell without a fill is not
                // marked.
                if (cell->fill.color && packRGB(cell->fill.color) != packed) cell->kind |= 4;
                for (uint32_t n = 0; n < cell->domainCount; ++n)
                    if (ChangeColorAnyInner(cell->domains[n], palette, &cell->fill)) return 1;
            }
        }
    }
    return 0;
}

int ChangeColorAny(tagCellColor* page, COLOR_PALETTE* palette) {
    if (!page) return 0;
    for (uint32_t d = 0; d < page->domainCount; ++d)
        if (ChangeColorAnyInner(page->domains[d], palette, &page->fill)) return 1;
    return 0;
}

// Unlike the walks, which treat a null domain as nothing to do, this and the row version return 1
// for it.
int CharColorToTextColor(tagDomainColor* d, COLOR_PALETTE* palette, uint32_t background) {
    if (!d || !palette) return 1;
    return textColours(palette, d->chars, d->charCount, &d->charColor, &d->backColor, background);
}

int CharColorToRowColor(tagDomainColor* d, int row, COLOR_PALETTE* palette, uint32_t background) {
    if (!d || !palette || row < 0 || static_cast<uint32_t>(row) >= d->rowCount) return 1;
    tagRowColor* r = d->rows[row];
    // textColours overwrites color_set with 1 or 0, so the row's own value is kept aside and put
    // back.
    const int32_t keep = r->charColor.color_set;
    if (textColours(palette, r->chars, r->charCount, &r->charColor, &r->backColor, background)) return 1;
    r->charColor.color_set = keep;
    return 0;
}
}
