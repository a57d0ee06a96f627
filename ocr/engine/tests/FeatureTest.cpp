/*
 * Checks character normalisation, feature extraction and the reduction to coarse features against
 * fixed numbers. Bitmaps are drawn on a one-bit canvas, seikika scales the character rectangle
 * into the grid of a NORM_PATTERN, feat_extract turns that grid into feature bytes, and reduction
 * multiplies such bytes by a weight table. feat_extract also marks contours in the grid it is
 * given, so a pattern that is needed afterwards has to be copied first. The golden strings are
 * matched to the glyph list by index alone.
 */
#include "feature/Feature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A one-bit canvas with the character rectangle at its origin.
struct Canvas {
    int width, height;
    std::vector<uint8_t> bits;
    // The three spare columns and two spare rows take strokes drawn past the character's edge,
    // which are then stored but lie outside rect(). The size repeats the rounding of rowBytes(): w
    // = 36 gives a width of 39 and 5 bytes a row.
    Canvas(int w, int h) : width(w + 3), height(h + 2), bits(size_t((w + 3 + 7) / 8) * (h + 2), 0) {}
    int rowBytes() const { return (width + 7) / 8; }
    void set(int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        // The leftmost pixel is the top bit of its byte: x = 10 goes to byte 1 with the mask 0x80
        // >> 2 = 0x20.
        bits[size_t(y) * rowBytes() + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    void fill(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                set(x, y);
    }
    CharImage rect(int w, int h) const {
        // The corners are inclusive, hence w - 1 and h - 1, but the width passed is the padded one
        // that the row length is built on. The image points into bits, so the canvas must outlive
        // it.
        return CharImage{bits.data(), width, 0, 0, int16_t(w - 1), int16_t(h - 1)};
    }
};

struct Glyph {
    const char* name;
    int w, h, size;
    std::function<void(Canvas&)> draw;
};

// Ten fixed character bitmaps that cover copying, reduction and both enlargements.
std::vector<Glyph> glyphs() {
    // Entry i is compared with kGolden[i], so the order here and the order of the golden strings
    // must change together.
    return {
        {"dot", 1, 1, 40, [](Canvas& c) { c.set(0, 0); }},
        {"filled square", 48, 48, 48, [](Canvas& c) { c.fill(0, 0, 47, 47); }},
        {"horizontal bar", 40, 6, 40, [](Canvas& c) { c.fill(0, 0, 39, 5); }},
        {"vertical bar", 6, 40, 40, [](Canvas& c) { c.fill(0, 0, 5, 39); }},
        {"plus", 30, 30, 30,
         [](Canvas& c) {
             c.fill(13, 0, 16, 29);
             c.fill(0, 13, 29, 16);
         }},
        {"rising stroke", 36, 36, 36,
         [](Canvas& c) {
             // Step i fills columns i to i + 1 and rows 34 - i to 36 - i. Step 0 reaches row 36, a
             // spare row outside the character, and step 35 asks for row -1, which set() drops.
             for (int i = 0; i < 36; ++i)
                 c.fill(i, 35 - i - 1, i + 1, 35 - i + 1);
         }},
        {"falling stroke", 44, 44, 44,
         [](Canvas& c) {
             for (int i = 0; i < 44; ++i)
                 c.fill(i - 1, i - 1, i + 1, i + 1);
         }},
        {"ring", 44, 44, 44,
         [](Canvas& c) {
             for (int y = 0; y < 44; ++y)
                 for (int x = 0; x < 44; ++x) {
                     // The centre 21.5 lies midway between pixels 0 and 43. Pixel (0, 21) is
                     // 21.506 away and stays white, so the ring spans columns 1 to 42 and leaves a
                     // white border inside the rectangle.
                     const double r = std::hypot(x - 21.5, y - 21.5);
                     if (r <= 21.5 && r >= 16.5) c.set(x, y);
                 }
         }},
        {"box with middle bar, reduced", 64, 80, 80,
         [](Canvas& c) {
             c.fill(0, 0, 63, 6);
             c.fill(0, 73, 63, 79);
             c.fill(0, 0, 6, 79);
             c.fill(57, 0, 63, 79);
             c.fill(0, 37, 63, 42);
         }},
        {"small tee, enlarged", 10, 20, 20,
         [](Canvas& c) {
             c.fill(0, 0, 9, 2);
             c.fill(4, 0, 6, 19);
         }},
    };
}

struct Extracted {
    NORM_PATTERN pattern;
    int32_t status = 0;
    // Both answers start at -1, so a zero can come from nothing but the calls themselves.
    int normalised = -1;
    int extracted = -1;
    uint8_t bytes[kFeatureLength];
};

Extracted extract(const Glyph& g) {
    Canvas c(g.w, g.h);
    g.draw(c);
    Extracted e{};
    const CharImage image = c.rect(g.w, g.h);
    e.normalised = seikika(&image, &e.pattern, g.size, 0, &e.status);
    CharFeature f{kFeatureLength, e.bytes};
    // feat_extract writes contour marks into its grid, so it works on a copy and e.pattern stays
    // as seikika left it. The feature bytes land directly in e.bytes through f.
    NORM_PATTERN copy = e.pattern;
    e.extracted = feat_extract(&copy, &f);
    return e;
}

std::string hex(const uint8_t* b, int n) {
    std::string s;
    char t[3];
    for (int i = 0; i < n; ++i) {
        std::snprintf(t, sizeof t, "%02x", b[i]);
        s += t;
    }
    return s;
}

// The feature bytes of the ten glyphs, as extracted when the extraction was written. A change here
// changes every dictionary made from these features.
const char* const kGolden[10] = {
#include "FeatureGolden.inc"
};

TEST(FeatureExtract, GoldenBytesOfTenFixedBitmaps) {
    const auto list = glyphs();
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(list[i].name);
        const Extracted e = extract(list[i]);
        ASSERT_EQ(e.normalised, 0);
        ASSERT_EQ(e.extracted, 0);
        for (uint8_t b : e.bytes)
            EXPECT_LE(b, 57);
        // Prints each string quoted and with a comma, the form an array initialiser takes. The
        // comparison below still runs, so a changed extraction fails even while printing.
        if (std::getenv("GLYPHREAD_PRINT_GOLDEN"))
            std::printf("\"%s\",\n", hex(e.bytes, kFeatureLength).c_str());
        EXPECT_EQ(hex(e.bytes, kFeatureLength), kGolden[i]);
    }
}

TEST(FeatureExtract, BlankAndSinglePixelFrames) {
    NORM_PATTERN p{};
    p.width = 10;
    p.height = 10;
    uint8_t bytes[kFeatureLength];
    // 0xAA is 170, far above the 57 that the golden test allows, so a stray feature value cannot
    // pass for an untouched byte.
    std::memset(bytes, 0xAA, sizeof bytes);
    CharFeature f{kFeatureLength, bytes};
    EXPECT_EQ(feat_extract(&p, &f), -2);
    for (uint8_t b : bytes)
        ASSERT_EQ(b, 0xAA); // untouched

    // One black pixel: four contour neighbours, and every direction sees it.
    NORM_PATTERN one{};
    one.width = 1;
    one.height = 1;
    one.grid[2 * kNormFrame + 2] = 1;
    EXPECT_EQ(feat_extract(&one, &f), 0);
    EXPECT_EQ(one.grid[1 * kNormFrame + 2], 2);
    EXPECT_EQ(one.grid[3 * kNormFrame + 2], 2);
    EXPECT_EQ(one.grid[2 * kNormFrame + 1], 2);
    EXPECT_EQ(one.grid[2 * kNormFrame + 3], 2);
    EXPECT_EQ(one.grid[1 * kNormFrame + 1], 0);
}

TEST(Normalize, MethodAndStatusBySize) {
    // The status alone does not tell the methods apart: 3 covers both the copied and an enlarged
    // case, 5 both the kept mark and the stretched square. The expected width and height settle
    // which one ran.
    struct Case {
        int w, h, size;
        uint32_t width, height;
        int32_t status;
    };
    const Case cases[] = {
        {40, 30, 40, 40, 30, 3},    // copied unchanged
        {10, 20, 20, 24, 48, 3},    // enlarged, k = 3
        {3, 3, 40, 3, 3, 5},        // a small mark keeps its size relative to S
        {3, 3, 30, 5, 5, 5},        // enlarged, k = 2, relative to size 30
        {100, 100, 100, 47, 47, 5}, // stretched
        {100, 20, 100, 48, 10, 4},  // reduced uniformly
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " S=" + std::to_string(c.size));
        Canvas canvas(c.w, c.h);
        canvas.fill(0, 0, c.w - 1, c.h - 1);
        const CharImage image = canvas.rect(c.w, c.h);
        NORM_PATTERN p{};
        int32_t status = 0;
        ASSERT_EQ(seikika(&image, &p, c.size, 0, &status), 0);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_EQ(status, c.status);
        // The pattern lies at rows and columns 2 .. and the margin stays white.
        EXPECT_EQ(p.grid[2 * kNormFrame + 2], 1);
        EXPECT_EQ(p.grid[1 * kNormFrame + 2], 0);
        EXPECT_EQ(p.grid[(2 + p.height) * kNormFrame + 2], 0);
        EXPECT_EQ(p.grid[2 * kNormFrame + 2 + p.width], 0);
    }
}

TEST(Normalize, InvertedRectangleClearsTheGridOnly) {
    Canvas canvas(4, 4);
    CharImage image = canvas.rect(4, 4);
    image.xe = -1;
    NORM_PATTERN p;
    // Every byte is set first so that the cleared grid shows. The width, height and status then
    // get values of their own, which must survive the refusal with answer 9.
    std::memset(&p, 0x01, sizeof p);
    p.width = 77;
    p.height = 66;
    int32_t status = 42;
    EXPECT_EQ(seikika(&image, &p, 40, 0, &status), 9);
    EXPECT_EQ(p.width, 77u);
    EXPECT_EQ(p.height, 66u);
    EXPECT_EQ(status, 42);
    for (uint8_t v : p.grid)
        ASSERT_EQ(v, 0);
}

TEST(Normalize, SecondPassReusesTheStatusAndLargeStretchEnlargementStaysInItsWorkArea) {
    Canvas canvas(70, 70);
    canvas.fill(0, 0, 69, 69);
    const CharImage image = canvas.rect(70, 70);
    NORM_PATTERN p{};
    int32_t status = 3; // forced stretch enlargement of a character too large for it
    ASSERT_EQ(seikika(&image, &p, 70, 1, &status), 0);
    EXPECT_EQ(status, 3);
    EXPECT_LE(p.width, 48u);
    EXPECT_LE(p.height, 48u);
    EXPECT_EQ(p.grid[2 * kNormFrame + 2], 1);
}

TEST(Reduction, SixteenBitSumsWrap) {
    // calloc gives a zeroed set in which the test fills in the projection alone. The weights
    // belong to the vector, so just the set itself is freed.
    RecogDictionarySet* set = static_cast<RecogDictionarySet*>(std::calloc(1, sizeof(RecogDictionarySet)));
    std::vector<int16_t> m(kProjectionValues, 0);
    m[0] = 1000;                  // row 0: 40 x 1000 = 40000 wraps to -25536
    m[kFeatureLength + 1] = -300; // row 1: 57 x -300 = -17100
    m[2 * kFeatureLength] = 256;
    set->projection = m.data();
    uint8_t feature[kFeatureLength] = {};
    feature[0] = 40;
    feature[1] = 57;
    uint8_t out[kCoarseLength];
    // The coarse length starts at 0 because reduction has to set it.
    CharFeature f{kFeatureLength, feature}, coarse{0, out};
    reduction(&f, &coarse, set);
    EXPECT_EQ(coarse.length, kCoarseLength);
    EXPECT_EQ(int8_t(out[0]), -99); // -25536 / 256 toward zero
    EXPECT_EQ(int8_t(out[1]), -66);
    EXPECT_EQ(int8_t(out[2]), 40);
    set->projection = nullptr;
    std::free(set);
}

TEST(Normalize, EqualParts) {
    int out[4];
    // The bounds agree with k * 9 / 4 cut to whole numbers: 2.25, 4.5, 6.75 and 9. Adding a
    // rounded step of 2 would end at 8 and miss the last unit.
    div_kintou(0, 9, 4, out);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 4);
    EXPECT_EQ(out[2], 6);
    EXPECT_EQ(out[3], 9);
}

} // namespace
