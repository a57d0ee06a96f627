// Per-candidate binarisation: shifted Otsu thresholds, plane choice, the dark/light decision, the block
// and plain stages, the sub-pixel window weights and the speck erase of the criterion mode.
#include "colour/textimage/OtsuMaskedNiblack.h"
#include "LabelBoxTestUtil.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Text {
    int W, H;
    size_t stride;
    Bytes bits;
    Text(int w, int h, int f) : W(f * (w - 1) + 1), H(f * (h - 1) + 1), stride(size_t((W + 31) / 32) * 4) {
        bits.assign(stride * H, 0);
    }
    bool at(int X, int Y) const { return bits[size_t(Y) * stride + X / 8] & (0x80 >> (X % 8)); }
    int count(int X0, int Y0, int X1, int Y1) const {
        int n = 0;
        for (int Y = Y0; Y <= Y1; ++Y)
            for (int X = X0; X <= X1; ++X)
                n += at(X, Y);
        return n;
    }
};

struct Switches {
    int edgeMask = 0, inversionOff = 0, strokeEmphasis = 0, blockOff = 0, noise = 0;
};

int run(const Bytes& p0, const Bytes& p1, const Bytes& p2, int w, int h, int f, const std::vector<LB>& labels,
        Text& t, Switches s = {}, double k = -0.1, const uint8_t* edge = nullptr) {
    int W = 0, H = 0, a = 1, b = 1, c = 1, d = 1;
    const int r =
        lbl_otsu_masked_niblackF03(p0.data(), p1.data(), p2.data(), edge, nullptr, w, 0.75, 0.0, k, h, f,
                                   labels.data(), uint16_t(labels.size()), t.bits.data(), &W, &H, &a, &b, &c,
                                   &d, s.edgeMask, 0, s.inversionOff, s.strokeEmphasis, s.blockOff, s.noise);
    EXPECT_EQ(W, t.W);
    EXPECT_EQ(H, t.H);
    EXPECT_EQ(a | b | c | d, 0);
    return r;
}

bool letterInk(int w, int h, int x, int y) {
    return x >= 3 && y >= 3 && x < w - 3 && y < h - 3 && ((x % 9 < 2) || (y % 11 < 2 && x % 9 < 7));
}

// Strokes of value ink on ground, two pixels wide, in a w x h plane, with a little noise.
Bytes letters(int w, int h, int ink, int ground) {
    std::mt19937 rng(1);
    Bytes p(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[size_t(y) * w + x] = uint8_t((letterInk(w, h, x, y) ? ink : ground) + int(rng() % 11) - 5);
    return p;
}

} // namespace

TEST(OtsuMaskedNiblack, ShiftedOtsuOfUniformAndTwoLevelRectangles) {
    const int w = 12;
    Bytes flat(size_t(w) * 6, 200);
    int up = -1, low = -1;
    float s = -1;
    EXPECT_EQ(threshold_otsu_area_shiftF03(flat.data(), w, 1, 1, 10, 4, 0.75, &up, &low, &s), 0);
    EXPECT_EQ(up, 150); // 200 * 750 / 1000
    EXPECT_EQ(low, 0);
    EXPECT_EQ(s, 0.0f);

    // Half 50, half 200: the classes split at 50, the shifts move three quarters toward the means.
    Bytes two(size_t(w) * 6, 200);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            two[size_t(y) * w + x] = 50;
    const int t = threshold_otsu_area_shiftF03(two.data(), w, 0, 0, 11, 5, 0.75, &up, &low, &s);
    EXPECT_EQ(t, 50);
    EXPECT_EQ(up, int((125.0 * 750 + 250 * 50) / 1000)); // upper class: every value >= 50
    EXPECT_EQ(low, int(250 * 50 / 1000));                // lower class empty: mean 0
    EXPECT_GT(s, 0.0f);

    int u1, u2, l1, l2;
    float e = -1;
    const int tc = threshold_otsu_area_shiftF03_CheckCriterion(two.data(), w, 0, 0, 11, 5, 0.75, double(0.6f),
                                                               &u1, &u2, &l1, &l2, &s, &e);
    EXPECT_EQ(tc, 50);
    EXPECT_EQ(u1, int(0.75 * 125.0 + 0.25 * 50));
    EXPECT_EQ(u2, int(double(0.6f) * 125.0 + (1.0 - double(0.6f)) * 50));
    EXPECT_FLOAT_EQ(e, s / float(5625.0)); // total variance 75^2
    threshold_otsu_area_shiftF03_CheckCriterion(flat.data(), w, 0, 0, 11, 5, 0.75, 0.6, &u1, &u2, &l1, &l2,
                                                &s, &e);
    EXPECT_EQ(e, 0.0f);
}

TEST(OtsuMaskedNiblack, BlendRingWeightsAndVerticalSobel) {
    EXPECT_EQ(otsuNiblackBlend(15.0, 100, 140), 120);
    EXPECT_EQ(otsuNiblackBlend(9.99, 100, 140), 100);
    EXPECT_EQ(otsuNiblackBlend(20.0, 100, 140), 140);
    EXPECT_EQ(otsuNiblackRingWeight(2), 208);
    EXPECT_EQ(otsuNiblackRingWeight(3), 568);

    const int w = 5, h = 4;
    Bytes p(size_t(w) * h, 10);
    for (int x = 0; x < w; ++x)
        p[size_t(2) * w + x] = p[size_t(3) * w + x] = 250;
    uint8_t* s = nullptr;
    ASSERT_EQ(sobelEdgeForVertical(p.data(), w, h, &s), 0);
    EXPECT_EQ(s[size_t(1) * w + 2], 255); // 4 * 240 clipped
    EXPECT_EQ(s[size_t(1) * w + 0], 0);   // border
    EXPECT_EQ(s[size_t(0) * w + 2], 0);
    GR_FREE(s);

    Bytes mask(size_t(10) * 10, 0);
    mask[size_t(3) * 10 + 4] = 1;
    mask[size_t(0) * 10 + 0] = 2;
    const LB hit = glyphtest::labelBox(12, 9, 14, 11), miss = glyphtest::labelBox(0, 0, 2, 2),
             near = glyphtest::labelBox(15, 9, 20, 11);
    EXPECT_EQ(isLabelToOverlapNewMask(mask.data(), &hit, 3, 10), 1);
    EXPECT_EQ(isLabelToOverlapNewMask(mask.data(), &miss, 3, 10), 0);
    EXPECT_EQ(isLabelToOverlapNewMask(mask.data(), &near, 3, 10), 0);
}

TEST(OtsuMaskedNiblack, DarkAndLightTextAtEachFactor) {
    const int w = 40, h = 30;
    for (int f : {1, 2, 3})
        for (bool light : {false, true}) {
            SCOPED_TRACE(testing::Message() << "f " << f << (light ? " light" : " dark"));
            const Bytes p = light ? letters(w, h, 230, 40) : letters(w, h, 30, 210);
            Text t(w, h, f);
            ASSERT_EQ(run(p, p, p, w, h, f, {glyphtest::labelBox(1, 1, w - 2, h - 2)}, t), 0);
            int hits = 0, strokes = 0, ground = 0;
            for (int y = 1; y < h - 1; ++y)
                for (int x = 1; x < w - 1; ++x) {
                    const bool ink = letterInk(w, h, x, y);
                    const bool set = t.at(f * x, f * y);
                    strokes += ink;
                    hits += ink && set;
                    ground += !ink && set;
                }
            EXPECT_GE(hits, strokes * 95 / 100);
            EXPECT_LE(ground, strokes / 20);
            // With the inversion test off, light text is read as dark text: the ground turns black.
            if (light) {
                Text dark(w, h, f);
                Switches s;
                s.inversionOff = 1;
                ASSERT_EQ(run(p, p, p, w, h, f, {glyphtest::labelBox(1, 1, w - 2, h - 2)}, dark, s), 0);
                EXPECT_GT(dark.count(f * 4, f * 4, f * 7, f * 9), t.count(f * 4, f * 4, f * 7, f * 9));
            }
        }
}

// Equal separability: the lower plane. Equal border counts: dark text here, light text for one label.
TEST(OtsuMaskedNiblack, TieRules) {
    const int w = 20, h = 16;
    Bytes flat(size_t(w) * h, 128), left(size_t(w) * h, 220), right(size_t(w) * h, 220);
    for (int y = 2; y < 14; ++y)
        for (int x = 4; x < 7; ++x) {
            left[size_t(y) * w + x] = 30;
            right[size_t(y) * w + (w - 1 - x)] = 30;
        }
    Text t(w, h, 1);
    Switches plain;
    plain.blockOff = 1;
    ASSERT_EQ(run(flat, left, right, w, h, 1, {glyphtest::labelBox(0, 0, w - 1, h - 1)}, t, plain), 0);
    EXPECT_TRUE(t.at(5, 5));
    EXPECT_FALSE(t.at(w - 6, 5));

    // Left half dark, right half light: as many dark as light border pixels.
    Bytes halves(size_t(w) * h, 200);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            halves[size_t(y) * w + x] = 40;
    for (int y = 6; y < 10; ++y)
        halves[size_t(y) * w + 3] = 200, halves[size_t(y) * w + 15] = 40;
    Text many(w, h, 1);
    ASSERT_EQ(run(halves, halves, halves, w, h, 1, {glyphtest::labelBox(0, 0, w - 1, h - 1)}, many, plain),
              0);
    EXPECT_TRUE(many.at(1, 1));   // dark text: the dark half is set
    EXPECT_FALSE(many.at(18, 1)); // the light half is not
    const LB one = glyphtest::labelBox(0, 0, w - 1, h - 1);
    uint8_t* image = nullptr;
    int W = 0, H = 0;
    ASSERT_EQ(one_lbl_otsu_masked_niblackF03(halves.data(), halves.data(), halves.data(), w, h, 1, 0.75, 1.0,
                                             -0.1, &one, &image, &W, &H),
              0);
    ASSERT_EQ(W, w);
    ASSERT_EQ(H, h);
    const int stride = (W + 7) / 8;
    auto at = [&](int x, int y) { return (image[y * stride + x / 8] & (0x80 >> (x % 8))) != 0; };
    int leftSet = 0, rightSet = 0;
    for (int y = 0; y < h - 1; ++y)
        for (int x = 0; x < w - 1; ++x)
            (x < w / 2 ? leftSet : rightSet) += at(x, y);
    EXPECT_GT(rightSet, leftSet); // light text: the light half is text
    GR_FREE(image);
}

// Up to 7 pixels in both directions the plain stage runs (as with the block stage off); from 8 in one
// direction the block stage, whose shifted threshold leaves out a lone dark pixel on an even ground.
TEST(OtsuMaskedNiblack, BlockStageFromEightPixels) {
    const int w = 20, h = 20;
    Bytes p(size_t(w) * h, 100);
    p[size_t(5) * w + 5] = 50;
    struct Row {
        LB rect;
        bool block;
    } rows[] = {{glyphtest::labelBox(2, 2, 8, 8), false},
                {glyphtest::labelBox(2, 4, 9, 6), true},
                {glyphtest::labelBox(4, 2, 6, 9), true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.rect.xe << " " << r.rect.ye);
        for (int f : {1, 2, 3}) {
            Text normal(w, h, f), off(w, h, f);
            Switches s;
            s.blockOff = 1;
            ASSERT_EQ(run(p, p, p, w, h, f, {r.rect}, normal), 0);
            ASSERT_EQ(run(p, p, p, w, h, f, {r.rect}, off, s), 0);
            EXPECT_TRUE(off.at(5 * f, 5 * f)) << "f " << f;
            EXPECT_EQ(normal.at(5 * f, 5 * f), !r.block) << "f " << f;
        }
    }
}

// In the criterion mode specks smaller than 3 f that cover a strictly decided block are erased; the
// same speck where the edge mask is clear stays.
TEST(OtsuMaskedNiblack, CriterionModeErasesSpecksOverStrictBlocks) {
    const int w = 60, h = 40, f = 2;
    // A ramp across the page (separability about 3/4) with dark dots on its light half, and one dot
    // on a flat ground.
    Bytes p(size_t(w) * h, 200);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            p[size_t(y) * w + x] = uint8_t(120 + 2 * x);
    for (int y = 6; y < 26; y += 6)
        for (int x = 26; x < 38; x += 5)
            p[size_t(y) * w + x] = 20;
    p[size_t(35) * w + 52] = 20;
    const std::vector<LB> rects = {glyphtest::labelBox(1, 1, 38, 28), glyphtest::labelBox(50, 33, 54, 37)};
    Text plain(w, h, f), erased(w, h, f);
    Switches s;
    s.edgeMask = 1;
    ASSERT_EQ(run(p, p, p, w, h, f, rects, plain, s), 0); // the mask alone erases nothing
    s.strokeEmphasis = 1;
    ASSERT_EQ(run(p, p, p, w, h, f, rects, erased, s), 0);
    EXPECT_TRUE(plain.at(f * 52, f * 35));
    EXPECT_TRUE(erased.at(f * 52, f * 35));
    int dotsBefore = 0, dotsAfter = 0;
    for (int y = 6; y < 26; y += 6)
        for (int x = 26; x < 38; x += 5) {
            dotsBefore += plain.at(f * x, f * y);
            dotsAfter += erased.at(f * x, f * y);
        }
    EXPECT_EQ(dotsBefore, 12);
    EXPECT_EQ(dotsAfter, 0);
}

TEST(OtsuMaskedNiblack, ColourSourceAndNoiseRemovalAndMemoryFailures) {
    const int w = 30, h = 20, f = 2;
    const Bytes p = letters(w, h, 30, 210);
    const std::vector<LB> all = {glyphtest::labelBox(1, 1, w - 2, h - 2), glyphtest::labelBox(3, 3, 9, 9)};
    Text ref(w, h, f);
    Switches s;
    s.noise = 1;
    ASSERT_EQ(run(p, p, p, w, h, f, all, ref, s), 0);
    // A colour source that holds the interpolated grey gives a close image.
    const int W = ref.W, H = ref.H;
    const size_t cs = (size_t(W) * 3 + 3) & ~size_t{3};
    Bytes colour(cs * H, 0);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const int v = p[size_t(Y / f) * w + X / f];
            for (int c = 0; c < 3; ++c)
                colour[size_t(Y) * cs + 3 * X + c] = uint8_t(v);
        }
    Text fromColour(w, h, f);
    int a, b, c, d, ow, oh;
    ASSERT_EQ(lbl_otsu_masked_niblackF03(p.data(), p.data(), p.data(), nullptr, colour.data(), w, 0.75, 0,
                                         -0.1, h, f, all.data(), 2, fromColour.bits.data(), &ow, &oh, &a, &b,
                                         &c, &d, 0, 0, 0, 0, 0, 0),
              0);
    int same = 0, total = 0;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            total += ref.at(X, Y) || fromColour.at(X, Y);
            same += ref.at(X, Y) && fromColour.at(X, Y);
        }
    EXPECT_GE(same, total * 3 / 4);

    glyphread::memctl::failNthAllocation(1 << 30);
    Text probe(w, h, f);
    Switches all4;
    all4.edgeMask = all4.strokeEmphasis = all4.noise = 1;
    ASSERT_EQ(run(p, p, p, w, h, f, all, probe, all4), 0);
    const int64_t n = glyphread::memctl::allocationsSinceArmed();
    glyphread::memctl::failNthAllocation(0);
    for (int64_t i = 1; i <= n; ++i) {
        Text t(w, h, f);
        glyphread::memctl::failNthAllocation(i);
        const int r = run(p, p, p, w, h, f, all, t, all4);
        glyphread::memctl::failNthAllocation(0);
        EXPECT_NE(r, 0) << i;
    }
}
