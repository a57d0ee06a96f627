// The HSI model, the nearness and achromatic tests and the colour walks over a small layout.
#include "colour/recognize/ColourModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(ColourModel, HsiOfPrimariesWhiteAndBlack) {
    struct Case {
        float r, g, b, h, s, i, tol;
    } cases[] = {
        {1, 1, 1, 0.0f, 0.0f, 1.0f, 0.0f}, // exact: white has I 1.0 in float arithmetic
        {0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f},
        {0, 0, 1, 277.3f, 1.0f, 0.114f, 0.05f},
        {1, 0, 0, 156.9f, 0.0f, 0.299f, 0.05f},
    };
    for (const Case& c : cases) {
        float h, s, i;
        RGB2HSI(&h, &s, &i, c.r, c.g, c.b);
        EXPECT_NEAR(c.h, h, c.tol) << c.r << c.g << c.b;
        EXPECT_NEAR(c.i, i, c.tol > 0 ? 1e-6 : 0) << c.r << c.g << c.b;
        if (c.b == 1 && c.r == 0) EXPECT_NEAR(1.0f, s, 1e-5);
        if (c.tol == 0) EXPECT_EQ(0.0f, s);
    }
}

TEST(ColourModel, OtherConversions) {
    float h, s, v;
    RGB2HSIold(&h, &s, &v, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(240.0f, h);
    RGB2HSIold(&h, &s, &v, 1.0f, 0.0f, 0.5f); // red is the maximum, negative hue wraps
    EXPECT_FLOAT_EQ(330.0f, h);
    RGB2HSIatuko(&h, &s, &v, 0.0f, 0.0f, 0.0f); // zero denominators give 0
    EXPECT_EQ(0.0f, h);
    float r, g, b;
    HSI2RGB(&r, &g, &b, 0.0f, 0.0f, 3.0f);
    EXPECT_FLOAT_EQ(255.0f, r);
    EXPECT_FLOAT_EQ(255.0f, b);
}

TEST(ColourModel, SaturationSquashing) {
    EXPECT_LT(s_change(0.5f, 0.995f), 0.01f); // very light: saturation means little
    EXPECT_LT(s_change(0.5f, 0.005f), 0.01f);
    EXPECT_NEAR(0.5f, s_change(0.01f, 0.5f), 0.01f);
    EXPECT_GT(s_change(0.5f, 0.5f), 0.95f);
}

struct Threshold {
    int class1, class2, kind;
    float t;
    bool third; // intensities divided by 3
};

// Two achromatic colours whose distance is d (exactly, when the intensities are not divided).
int nearAt(const Threshold& c, float d, float* dist) {
    const float i2 = c.third ? d * 3.0f : d;
    return IsNearColor(0, 0, 0, 0.0f, 0.0f, 0.0f, c.class1, 0, 0, 0, 0.0f, 0.0f, i2, c.class2, c.kind, dist);
}

TEST(ColourModel, NearnessThresholdsByClassAndKind) {
    const Threshold cases[] = {
        {1, 1, 13, 0.099999994f, false},  {2, 2, 0, 0.1425f, false},
        {3, 3, 0, 0.14375f, false},       {4, 4, 0, 0.375f, false},
        {132, 132, 0, 0.375f, false},     {5, 5, 0, 0.1875f, false},
        {14, 14, 0, 0.024999999f, false}, {131, 131, 0, 0.024999999f, false},
        {129, 129, 0, 0.125f, true},      {130, 130, 0, 0.1375f, true},
        {133, 133, 0, 0.0625f, false},    {6, 6, 0, 0.2025f, false},
        {2, 3, 0, 0.1875f, false},        {1, 3, 0, 0.2025f, false},
        {2, 3, 7, 0.1875f, false},        {1, 2, 7, 0.2025f, false},
        {3, 3, 7, 0.14375f, false},       {2, 130, 131, 0.1375f, true},
        {3, 129, 131, 0.125f, true},      {3, 130, 131, 0.1375f, true},
        {1, 1, 131, 0.024999999f, false}, {3, 3, 131, 0.024999999f, false},
    };
    for (const Threshold& c : cases) {
        SCOPED_TRACE(testing::Message() << c.class1 << "/" << c.class2 << " kind " << c.kind);
        float dist = -1;
        EXPECT_EQ(1, nearAt(c, c.t * 0.99f, &dist));
        EXPECT_EQ(0, nearAt(c, c.t * 1.01f, &dist));
        if (!c.third) {
            // Strictly below: a distance equal to the threshold is not near, one step less is.
            EXPECT_EQ(0, nearAt(c, c.t, &dist));
            EXPECT_FLOAT_EQ(c.t, dist);
            EXPECT_EQ(1, nearAt(c, std::nextafter(c.t, 0.0f), &dist));
        }
    }
    // The float nearest 0.1 (or 0.025) as a distance is not near: the thresholds sit one step below.
    EXPECT_EQ(0, nearAt({1, 1, 13, 0, false}, 0.099999994f, nullptr));
    EXPECT_EQ(0, nearAt({14, 14, 0, 0, false}, 0.024999999f, nullptr));
    EXPECT_EQ(1, nearAt({14, 14, 0, 0, false}, std::nextafter(0.024999999f, 0.0f), nullptr));

    // Kind 128 never reports near, even for one colour, but stores the distance.
    float dist = -1;
    EXPECT_EQ(0, IsNearColor(0, 0, 0, 10, 0.2f, 0.5f, 3, 0, 0, 0, 10, 0.2f, 0.5f, 3, 128, &dist));
    EXPECT_EQ(0.0f, dist);
    EXPECT_EQ(0, IsNearColor(0, 0, 0, 0, 0, 0, INT32_MAX, 0, 0, 0, 0, 0, 0.3f, INT32_MAX, 128, &dist));
    EXPECT_FLOAT_EQ(0.3f, dist);
}

TEST(ColourModel, BackgroundSaturationsAreSquashedUnlessHuesAgree) {
    float dist = 0;
    // Hues 350 and 10 are 10 degrees apart: mid-intensity saturated colours keep their saturations.
    IsNearColor(0, 0, 0, 350.0f, 0.3f, 0.5f, 1, 0, 0, 0, 10.0f, 0.3f, 0.5f, 1, 0, &dist);
    EXPECT_FLOAT_EQ(ColourDistance(350.0f, 0.3f, 0.5f, 10.0f, 0.3f, 0.5f), dist);
    // 60 degrees apart: squashed.
    IsNearColor(0, 0, 0, 0.0f, 0.3f, 0.5f, 1, 0, 0, 0, 60.0f, 0.3f, 0.5f, 1, 0, &dist);
    EXPECT_FLOAT_EQ(ColourDistance(0.0f, s_change(0.3f, 0.5f), 0.5f, 60.0f, s_change(0.3f, 0.5f), 0.5f),
                    dist);
    // Both at I 0.95: squashed even with close hues.
    EXPECT_EQ(0, IsNearColor(0, 0, 0, 100.0f, 0.2f, 0.95f, 1, 0, 0, 0, 140.0f, 0.25f, 0.95f, 1, 0, &dist));
    EXPECT_FLOAT_EQ(
        ColourDistance(100.0f, s_change(0.2f, 0.95f), 0.95f, 140.0f, s_change(0.25f, 0.95f), 0.95f), dist);
    // Near white the squashed saturations vanish and the colours are near, unless kind 13 keeps them.
    EXPECT_EQ(1, IsNearColor(0, 0, 0, 100.0f, 0.2f, 0.99f, 1, 0, 0, 0, 140.0f, 0.25f, 0.99f, 1, 0, &dist));
    EXPECT_EQ(0, IsNearColor(0, 0, 0, 100.0f, 0.2f, 0.99f, 1, 0, 0, 0, 140.0f, 0.25f, 0.99f, 1, 13, &dist));
}

TEST(ColourModel, AchromaticSnapDependsOnTheElementKind) {
    struct Case {
        uint8_t grey;
        int mode;
        int achromatic;
        int level;
    } cases[] = {
        {200, 3, 1, 255},   {100, 3, 1, 0}, {200, 131, 0, 255}, {100, 131, 0, 0},
        {253, 131, 1, 255}, {2, 131, 1, 0}, {40, 2, 1, 0},      {200, 2, 0, 255},
    };
    for (const Case& c : cases) {
        RGBHSI colour{};
        colour.R = colour.G = colour.B = c.grey;
        int grey = -1;
        EXPECT_EQ(c.achromatic, IsAchromaticColor(&colour, c.mode, &grey))
            << int(c.grey) << " mode " << c.mode;
        EXPECT_EQ(c.level, grey) << int(c.grey) << " mode " << c.mode;
        EXPECT_NEAR(c.grey / 255.0f, colour.I, 1e-5); // recomputed in place
    }
    RGBHSI red{};
    red.R = 200;
    int grey = -1;
    EXPECT_EQ(0, IsAchromaticColor(&red, 3, &grey));
}

// A page with one text domain of two characters and an empty text domain.
struct Page {
    COLOR_PALETTE palette{};
    tagCellColor page{};
    tagDomainColor text{}, empty{};
    tagCharColor chars[2]{};
    tagCharColor* charList[2] = {&chars[0], &chars[1]};
    tagDomainColor* domains[2] = {&text, &empty};
    Page() {
        COLOR_PALETTE_initialize(&palette, 16, 0, nullptr);
        page.domains = domains;
        page.domainCount = 2;
        text.chars = charList;
        text.charCount = 2;
        for (auto& ch : chars)
            ch.imageArea = {1, 1, 5, 5};
    }
    ~Page() { COLOR_PALETTE_destroy(&palette); }
};

TEST(ColourModel, AchromaticWalkSnapsCharactersNotBackgrounds) {
    Page p;
    ASSERT_EQ(1, COLOR_PALETTE_getRGBColor(&p.palette, &p.chars[0].charColor, 200, 200, 200));
    ASSERT_EQ(1, COLOR_PALETTE_getRGBColor(&p.palette, &p.chars[1].charColor, 100, 100, 100));
    ASSERT_EQ(1, COLOR_PALETTE_getRGBColor(&p.palette, &p.page.fill, 200, 200, 200));
    ASSERT_EQ(0, ChangeAchromaticColor(&p.page, &p.palette));
    EXPECT_EQ(255, p.chars[0].charColor.color->R);
    EXPECT_EQ(0, p.chars[1].charColor.color->R);
    EXPECT_EQ(200, p.page.fill.color->R);
}

TEST(ColourModel, TextColourIsTheMostUsedCharacterColour) {
    Page p;
    ASSERT_EQ(1, COLOR_PALETTE_getRGBColor(&p.palette, &p.chars[0].charColor, 200, 0, 0));
    ASSERT_EQ(1, COLOR_PALETTE_getRGBColor(&p.palette, &p.chars[1].charColor, 200, 0, 0));
    ASSERT_EQ(1, COLOR_PALETTE_getRGBColor(&p.palette, &p.page.fill, 250, 250, 240));
    ASSERT_EQ(0, ChangeColorAny(&p.page, &p.palette));
    EXPECT_EQ(p.chars[0].charColor.color, p.text.charColor.color);
    EXPECT_EQ(1, p.text.charColor.color_set);
    EXPECT_EQ(p.page.fill.color, p.text.backColor.color);
    EXPECT_EQ(p.page.fill.color, p.chars[1].backColor.color);
    // Without characters: black, not measured.
    ASSERT_NE(nullptr, p.empty.charColor.color);
    EXPECT_EQ(0, p.empty.charColor.color->R + p.empty.charColor.color->G + p.empty.charColor.color->B);
    EXPECT_EQ(0, p.empty.charColor.color_set);
}

TEST(ColourModel, BlackAndWhiteColoursForBinaryPages) {
    Page p;
    ASSERT_EQ(0, ChangeColorBW(&p.page, &p.palette));
    EXPECT_EQ(255, p.page.fill.color->R);
    EXPECT_EQ(1, p.page.fill.color_set);
    EXPECT_EQ(0, p.chars[0].charColor.color->R);
    EXPECT_EQ(255, p.chars[1].backColor.color->G);
    EXPECT_EQ(1, p.text.charColor.color_set);
    EXPECT_EQ(0, p.empty.charColor.color_set); // no characters
    EXPECT_EQ(2u, p.palette.count);
}

} // namespace
