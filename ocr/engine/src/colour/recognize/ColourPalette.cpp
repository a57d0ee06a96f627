/*
 * Stores colours in a growing array of entries and points layout slots at them. Each request
 * searches the entries in order, attaches the slot to the first match, or appends a copy of the
 * colour. An entry lists its slots by address, so a slot must stay in place and readable while it
 * is listed. Pointing a slot elsewhere leaves the old listing behind, which is then ignored
 * because the colours differ. Output numbering drops added entries without a live slot and hands
 * the remaining colours to the caller.
 */
#include "colour/recognize/ColourPalette.h"

#include "glyphread/Memory.h"

#include <cstring>

namespace {

// Accepts null, since a half-built palette has empty places. A colour already handed out belongs
// to the output array's owner and stays allocated.
void freeEntry(REFERRED_COLOR* entry) {
    if (!entry) return;
    if (entry->color && !entry->handed_out) GR_FREE(entry->color);
    if (entry->referrers) GR_FREE(entry->referrers);
    GR_FREE(entry);
}

// Reads through the listed address, so a slot has to be released before its memory goes away.
bool isLive(const REFERRED_COLOR* entry, const COLOR_REF* slot) {
    return slot && slot->color == entry->color;
}

// A new entry owning a copy of colour, appended to the palette (the array grows by one). Null when
// memory runs out; the palette is then unchanged.
REFERRED_COLOR* appendEntry(COLOR_PALETTE* palette, const RGBHSI& colour) {
    if (palette->count == UINT32_MAX) return nullptr;
    auto* entry = static_cast<REFERRED_COLOR*>(GR_CALLOC(1, sizeof(REFERRED_COLOR)));
    auto* copy = static_cast<RGBHSI*>(GR_MALLOC(sizeof(RGBHSI)));
    auto* grown = static_cast<REFERRED_COLOR**>(
        GR_MALLOC((static_cast<size_t>(palette->count) + 1) * sizeof(REFERRED_COLOR*)));
    // All three allocations are settled before the palette is touched, so a failure only has to
    // free what was obtained.
    if (!entry || !copy || !grown) {
        if (entry) GR_FREE(entry);
        if (copy) GR_FREE(copy);
        if (grown) GR_FREE(grown);
        return nullptr;
    }
    *copy = colour;
    entry->color = copy;
    // Only the pointers move. Entries and their colours keep their addresses, so slots already
    // attached stay valid.
    if (palette->count) std::memcpy(grown, palette->entries, palette->count * sizeof(REFERRED_COLOR*));
    if (palette->entries) GR_FREE(palette->entries);
    grown[palette->count] = entry;
    palette->entries = grown;
    ++palette->count;
    return entry;
}

// Attaches slot to the first entry matching, or to a new entry holding colour.
template <typename Match>
int lookUpOrAdd(COLOR_PALETTE* palette, COLOR_REF* slot, const RGBHSI& colour, Match match) {
    if (!palette || !slot) return 0;
    // The first match wins, and reserved entries stand first, so they are preferred over added
    // ones that match equally.
    for (uint32_t i = 0; i < palette->count; ++i)
        if (match(*palette->entries[i]))
            return REFERRED_COLOR_getColor(palette->entries[i], slot, static_cast<int>(i));
    REFERRED_COLOR* entry = appendEntry(palette, colour);
    if (!entry) return 0;
    if (REFERRED_COLOR_getColor(entry, slot, static_cast<int>(palette->count - 1))) return 1;
    // Keep the palette as it was: the new entry has no reference yet.
    --palette->count;
    // The array stays one element longer than count, which does no harm: the next append copies
    // only count elements.
    freeEntry(entry);
    return 0;
}

} // namespace

extern "C" {

// Overwrites the structure without freeing anything, so call it on a new or destroyed palette.
// Having no reserved colours is a success. Equal reserved colours are not merged, which keeps each
// at its requested position.
int COLOR_PALETTE_initialize(COLOR_PALETTE* palette, int maxColors, int reservedCount,
                             const RGBHSI* reserved) {
    if (!palette) return 0;
    std::memset(palette, 0, sizeof(*palette));
    palette->max_colors = maxColors;
    if (reservedCount <= 0) return 1;
    if (!reserved) return 0;
    palette->entries =
        static_cast<REFERRED_COLOR**>(GR_CALLOC(static_cast<size_t>(reservedCount), sizeof(REFERRED_COLOR*)));
    if (!palette->entries) return 0;
    // Set before the entries exist, so that destroy covers the whole array after a failure; the
    // zeroed places are skipped.
    palette->count = palette->reserved = static_cast<uint32_t>(reservedCount);
    for (int i = 0; i < reservedCount; ++i) {
        auto* entry = static_cast<REFERRED_COLOR*>(GR_CALLOC(1, sizeof(REFERRED_COLOR)));
        RGBHSI* copy = entry ? static_cast<RGBHSI*>(GR_MALLOC(sizeof(RGBHSI))) : nullptr;
        if (!copy) {
            if (entry) GR_FREE(entry);
            COLOR_PALETTE_destroy(palette);
            return 0;
        }
        *copy = reserved[i];
        entry->color = copy;
        palette->entries[i] = entry;
    }
    return 1;
}

// Slots are not cleared. Those pointing at a colour that was not handed out must not be read
// through afterwards.
void COLOR_PALETTE_destroy(COLOR_PALETTE* palette) {
    if (!palette) return;
    for (uint32_t i = 0; i < palette->count; ++i)
        if (palette->entries) freeEntry(palette->entries[i]);
    if (palette->entries) GR_FREE(palette->entries);
    palette->entries = nullptr;
    palette->count = palette->reserved = 0;
}

int COLOR_PALETTE_getColor(COLOR_PALETTE* palette, COLOR_REF* slot, const COLOR_REF* source) {
    if (!source || !source->color) return 0;
    // A new entry gets this copy, not the source's own memory. The match still uses the source
    // pointer, so that a colour already held by an entry is recognised by address.
    const RGBHSI colour = *source->color;
    return lookUpOrAdd(palette, slot, colour, [&](const REFERRED_COLOR& e) {
        return REFERRED_COLOR_MatchRGBHSI(&e, source->color) != 0;
    });
}

int COLOR_PALETTE_getRGBColor(COLOR_PALETTE* palette, COLOR_REF* slot, int red, int green, int blue) {
    RGBHSI colour{};
    colour.R = static_cast<uint8_t>(red & 0xFF);
    colour.G = static_cast<uint8_t>(green & 0xFF);
    colour.B = static_cast<uint8_t>(blue & 0xFF);
    colour.weight = 1.0f;
    return lookUpOrAdd(palette, slot, colour, [&](const REFERRED_COLOR& e) {
        const RGBHSI& c = *e.color;
        return c.R == colour.R && c.G == colour.G && c.B == colour.B;
    });
}

// Compares the floats exactly, so values that differ only by rounding become separate entries. The
// R, G and B bytes of a new entry are 0.
int COLOR_PALETTE_getHSIColor(COLOR_PALETTE* palette, COLOR_REF* slot, float hue, float saturation,
                              float intensity) {
    RGBHSI colour{};
    colour.H = hue;
    colour.S = saturation;
    colour.I = intensity;
    colour.weight = 1.0f;
    return lookUpOrAdd(palette, slot, colour, [&](const REFERRED_COLOR& e) {
        const RGBHSI& c = *e.color;
        return c.H == hue && c.S == saturation && c.I == intensity;
    });
}

int COLOR_PALETTE_releaseReference(COLOR_PALETTE* palette, const COLOR_REF* slot) {
    if (!palette) return 0;
    // Looks at every entry, because a slot that was re-pointed may still be listed in earlier
    // ones.
    for (uint32_t i = 0; i < palette->count; ++i)
        REFERRED_COLOR_releaseReference(palette->entries[i], slot);
    return static_cast<int>(palette->count);
}

int COLOR_PALETTE_getOutputColorPalette(COLOR_PALETTE* palette, RGBHSI*** colors, uint32_t* count) {
    if (!palette || !colors || !count) return 0;
    *colors = nullptr;
    *count = 0;
    auto* out = static_cast<RGBHSI**>(GR_MALLOC((palette->count ? palette->count : 1) * sizeof(RGBHSI*)));
    if (!out) return 0;
    uint32_t n = 0;
    for (uint32_t i = 0; i < palette->count; ++i) {
        REFERRED_COLOR* entry = palette->entries[i];
        // Skipped entries close the gap in the numbering. With two reserved entries and added ones
        // at 2 and 3, of which only 3 is referred, the colour at 3 gets output index 2.
        if (i >= palette->reserved && !REFERRED_COLOR_IsReferred(entry)) continue;
        for (uint32_t k = 0; k < entry->count; ++k) {
            COLOR_REF* slot = entry->referrers[k];
            if (!isLive(entry, slot)) continue;
            slot->index = static_cast<int32_t>(n);
            slot->color_set = 1;
        }
        out[n++] = entry->color;
        entry->handed_out = 1;
    }
    *colors = out;
    *count = n;
    return 1;
}

int REFERRED_COLOR_IsReferred(const REFERRED_COLOR* entry) {
    if (!entry) return 0;
    for (uint32_t k = 0; k < entry->count; ++k)
        if (isLive(entry, entry->referrers[k])) return 1;
    return 0;
}

// Beyond identity, every field must agree, weight included, so equal RGB bytes alone are not a
// match.
int REFERRED_COLOR_MatchRGBHSI(const REFERRED_COLOR* entry, const RGBHSI* color) {
    if (!entry || !color || !entry->color) return 0;
    const RGBHSI& c = *entry->color;
    if (&c == color) return 1;
    return c.R == color->R && c.G == color->G && c.B == color->B && c.S == color->S && c.I == color->I &&
           c.H == color->H && c.weight == color->weight;
}

// Does not look for an earlier listing, so a slot may appear more than once. The slot is changed
// only after room is certain, and its color_set is left alone.
int REFERRED_COLOR_getColor(REFERRED_COLOR* entry, COLOR_REF* slot, int index) {
    if (!entry || !slot || entry->count == UINT32_MAX) return 0;
    if (entry->count == entry->capacity) {
        // Geometric growth; the order of the elements and the liveness rule are unchanged by it.
        uint64_t wanted = entry->capacity ? static_cast<uint64_t>(entry->capacity) * 2 : 4;
        // Computed in 64 bits: doubling a capacity of 2147483648 would wrap to 0 in 32 bits,
        // whereas here it is capped at the largest count.
        if (wanted > UINT32_MAX) wanted = UINT32_MAX;
        auto* grown = static_cast<COLOR_REF**>(GR_MALLOC(static_cast<size_t>(wanted) * sizeof(COLOR_REF*)));
        if (!grown) return 0;
        if (entry->count) std::memcpy(grown, entry->referrers, entry->count * sizeof(COLOR_REF*));
        if (entry->referrers) GR_FREE(entry->referrers);
        entry->referrers = grown;
        entry->capacity = static_cast<uint32_t>(wanted);
    }
    entry->referrers[entry->count++] = slot;
    slot->color = entry->color;
    slot->index = index;
    return 1;
}

// Blanks every listing of the slot but keeps count, so the remaining slots hold their positions
// and readers must expect nulls.
int REFERRED_COLOR_releaseReference(REFERRED_COLOR* entry, const COLOR_REF* slot) {
    if (!entry) return 0;
    for (uint32_t k = 0; k < entry->count; ++k)
        if (entry->referrers[k] == slot) entry->referrers[k] = nullptr;
    return 1;
}
}
