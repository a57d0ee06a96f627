// The colour palette: lookup and addition, liveness of references, the output palette and release.
#include "colour/recognize/ColourPalette.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fields not set here stay zero, so two calls with the same components give colours equal in every
// field, which the comparison in getColor relies on.
RGBHSI rgb(uint8_t r, uint8_t g, uint8_t b) {
    RGBHSI c{};
    c.R = r;
    c.G = g;
    c.B = b;
    c.weight = 1.0f;
    return c;
}

// The constructor uses EXPECT because ASSERT returns from the function, which a constructor does
// not allow. The destructor releases the palette even when an ASSERT ends the test early.
struct Palette {
    COLOR_PALETTE p{};
    explicit Palette(const std::vector<RGBHSI>& reserved = {}, int max = 16) {
        EXPECT_EQ(1, COLOR_PALETTE_initialize(&p, max, static_cast<int>(reserved.size()),
                                              reserved.empty() ? nullptr : reserved.data()));
    }
    ~Palette() { COLOR_PALETTE_destroy(&p); }
};

TEST(ColourPalette, LookupAddsOnceAndAttachesToReservedColours) {
    Palette empty;
    EXPECT_EQ(nullptr, empty.p.entries);
    COLOR_REF a{}, b{}, c{};
    ASSERT_EQ(1, COLOR_PALETTE_getRGBColor(&empty.p, &a, 10, 20, 30));
    EXPECT_EQ(0, a.index);
    // Components are taken modulo 256: the packed-value idiom passes wider ints.
    const int packed = 10 | 20 << 8 | 30 << 16;
    // The second argument is 20 + 30 * 256 = 7700, which is 20 modulo 256, so all three components
    // match the first lookup and no entry is added.
    ASSERT_EQ(1, COLOR_PALETTE_getRGBColor(&empty.p, &b, packed, packed >> 8, packed >> 16));
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(1u, empty.p.count);
    ASSERT_EQ(1, COLOR_PALETTE_getColor(&empty.p, &c, &a));
    EXPECT_EQ(a.color, c.color);

    Palette reserved({rgb(0, 0, 0), rgb(255, 255, 255)});
    COLOR_REF w{};
    ASSERT_EQ(1, COLOR_PALETTE_getRGBColor(&reserved.p, &w, 255, 255, 255));
    // Reserved colours come first in the order given, so white has index 1.
    EXPECT_EQ(1, w.index);
    EXPECT_EQ(2u, reserved.p.count);
    EXPECT_EQ(reserved.p.entries[1]->color, w.color);
    // getColor compares every field: a copy differing only in weight is a new entry.
    RGBHSI heavy = rgb(255, 255, 255);
    heavy.weight = 2.0f;
    COLOR_REF src{}, dst{};
    src.color = &heavy;
    ASSERT_EQ(1, COLOR_PALETTE_getColor(&reserved.p, &dst, &src));
    EXPECT_EQ(2, dst.index);
    EXPECT_EQ(2.0f, dst.color->weight);
}

TEST(ColourPalette, OutputListsReservedThenReferredAddedColours) {
    Palette pal({rgb(1, 1, 1), rgb(2, 2, 2), rgb(3, 3, 3)});
    // Sized once: the palette keeps the addresses of these slots as referrers and writes through
    // them later, so a reallocation would leave it dangling pointers.
    std::vector<COLOR_REF> slots(7);
    // Seven added colours; the second and fourth lose their only slot.
    for (int k = 0; k < 7; ++k)
        ASSERT_EQ(1, COLOR_PALETTE_getRGBColor(&pal.p, &slots[k], 100 + k, 0, 0));
    // A plain copy still points at the second added colour but was never registered by a lookup,
    // so it does not count as a reference below.
    COLOR_REF moved = slots[1];
    (void)moved;
    ASSERT_EQ(1, COLOR_PALETTE_getRGBColor(&pal.p, &slots[1], 100, 0, 0)); // moved onto the first: stale
    // Entry 4 is the second added colour, after three reserved ones and the first added one.
    EXPECT_EQ(0, REFERRED_COLOR_IsReferred(pal.p.entries[4]));
    EXPECT_EQ(10, COLOR_PALETTE_releaseReference(&pal.p, &slots[3]));
    EXPECT_EQ(nullptr, pal.p.entries[6]->referrers[0]);
    EXPECT_EQ(1u, pal.p.entries[6]->count); // released slots leave nulls behind
    slots[3].color = nullptr;

    RGBHSI** out = nullptr;
    uint32_t n = 0;
    ASSERT_EQ(1, COLOR_PALETTE_getOutputColorPalette(&pal.p, &out, &n));
    ASSERT_EQ(8u, n); // three reserved, unreferred included, then 100, 102, 104, 105, 106
    const int expectR[] = {1, 2, 3, 100, 102, 104, 105, 106};
    for (uint32_t k = 0; k < n; ++k)
        EXPECT_EQ(expectR[k], out[k]->R) << k;
    // This slot had index 9 in the palette (3 reserved + 6); building the output renumbers
    // registered slots to their output position.
    EXPECT_EQ(7, slots[6].index); // the fifth referred added colour
    EXPECT_EQ(3, slots[1].index);
    EXPECT_EQ(1, slots[6].color_set);
    // The destructor of pal calls destroy again at the end of the test, so a second call on a
    // destroyed palette has to be harmless.
    COLOR_PALETTE_destroy(&pal.p); // must not free the handed-out colours
    for (uint32_t k = 0; k < n; ++k)
        GR_FREE(out[k]);
    GR_FREE(out);
}

TEST(ColourPalette, AllocationFailureKeepsThePaletteAndTheSlot) {
    // Each round fails a later allocation. Once nth exceeds what the lookup needs, the call
    // succeeds and there is nothing to check.
    for (int64_t nth = 1; nth <= 6; ++nth) {
        Palette pal({rgb(0, 0, 0)});
        COLOR_REF a{};
        ASSERT_EQ(1, COLOR_PALETTE_getRGBColor(&pal.p, &a, 0, 0, 0));
        COLOR_REF b{};
        b.index = -7;
        glyphread::memctl::failNthAllocation(nth);
        const int ok = COLOR_PALETTE_getRGBColor(&pal.p, &b, 9, 9, 9);
        // Disarmed before the expectations, which may allocate themselves.
        glyphread::memctl::failNthAllocation(0);
        if (ok) continue;
        EXPECT_EQ(1u, pal.p.count) << nth;
        EXPECT_EQ(nullptr, b.color);
        EXPECT_EQ(-7, b.index);
    }
    for (int64_t nth = 1; nth <= 5; ++nth) {
        const std::vector<RGBHSI> reserved = {rgb(0, 0, 0), rgb(1, 1, 1)};
        COLOR_PALETTE p{};
        glyphread::memctl::failNthAllocation(nth);
        const int ok = COLOR_PALETTE_initialize(&p, 4, 2, reserved.data());
        glyphread::memctl::failNthAllocation(0);
        if (!ok) {
            EXPECT_EQ(0u, p.count);
            EXPECT_EQ(0u, p.reserved);
            EXPECT_EQ(nullptr, p.entries);
        }
        // Runs after success and failure alike, so a failed initialisation must leave a palette
        // that destroy accepts.
        COLOR_PALETTE_destroy(&p);
    }
}

} // namespace
