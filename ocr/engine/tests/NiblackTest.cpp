// Niblack thresholds at grid points of the enlarged image against the threshold computed over the
// explicitly enlarged window.
#include "colour/textimage/Niblack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Rounds towards minus infinity, where plain division rounds towards zero: -1 / 3 gives -1 here
// instead of 0, and -4 / 3 gives -2. Window positions left of or above the image need this to find
// the grid point before them. The divisor must be positive.
int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The threshold by its definition: every sample of the f-times enlarged image in the W x W window
// around grid point (x, y), interpolated bilinearly (positions beyond the image read the edge pixel).
int bruteForce(const std::vector<uint8_t>& g, int w, int h, int x, int y, int f, int W, double k) {
    const int a = (W - 1) / 2;
    auto pix = [&](int px, int py) -> int64_t {
        px = std::clamp(px, 0, w - 1);
        py = std::clamp(py, 0, h - 1);
        return g[size_t(py) * w + px];
    };
    // The sums stay in integers, scaled by f^2 and f^4. With f = 8 and W = 17 the squares can
    // reach about 7.7e10, too much for 32 bits.
    int64_t s1 = 0, s2 = 0;
    for (int Y = y * f - a; Y <= y * f + a; ++Y)
        for (int X = x * f - a; X <= x * f + a; ++X) {
            const int px = floorDiv(X, f), py = floorDiv(Y, f);
            int64_t v = 0; // f^2 times the sample
            for (int j = 0; j <= 1; ++j)
                for (int i = 0; i <= 1; ++i) {
                    // The weight falls linearly with distance, and the two weights along an axis
                    // add up to f. With f = 3 and X = 4, px is 1: pixel 1 is one step away and
                    // weighs 2, pixel 2 weighs 1.
                    const int64_t wx = std::max(0, f - std::abs(X - (px + i) * f));
                    const int64_t wy = std::max(0, f - std::abs(Y - (py + j) * f));
                    v += wx * wy * pix(px + i, py + j);
                }
            s1 += v;
            s2 += v * v;
        }
    const int64_t ff = int64_t(f) * f, ww = int64_t(W) * W;
    // The mean is cut to an integer before the variance uses it. The routines under test must do
    // likewise to match exactly, so a more precise mean here would break the comparison.
    const int64_t mean = s1 / (ff * ww);
    const double var = double(s2) / double(ff * ff * ww) - double(mean) * double(mean);
    // A variance that rounding leaves below zero must not reach the square root. The result is
    // truncated: mean 100, deviation 10 and k = -0.03 give 99.7, so 99.
    return var < 0 ? int(mean) : int(double(mean) + k * std::sqrt(var));
}

// The three inputs must be set before KEISU_Cal derives the rest of the record from them. EXPECT
// is used because a fatal assertion cannot return from a function with a result.
NIBLACK_COEF coef(int f, int W, double k) {
    NIBLACK_COEF c{};
    c.expand = f;
    c.window = W;
    c.k = k;
    EXPECT_EQ(KEISU_Cal(&c), 0) << f << " " << W;
    return c;
}

TEST(Niblack, EveryEvaluationEqualsTheDefinition) {
    struct Set {
        int f, W;
        double k;
    } sets[] = {{8, 17, -0.03}, {6, 13, -0.01}, {6, 13, -0.1}, {3, 7, -0.1}, {2, 5, -0.1},
                {3, 9, -0.1},   {3, 11, -0.1},  {3, 13, -0.1}, {1, 5, -0.2}, {2, 7, 0.3}};
    // A fixed seed makes a failing point reproducible.
    std::mt19937 rng(131);
    const int w = 37, h = 23;
    std::vector<uint8_t> g(size_t(w) * h);
    for (auto& v : g)
        v = uint8_t(rng() % 256);
    // Smooth areas as well as noise, so both large and small deviations occur.
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w; ++x)
            g[size_t(y) * w + x] = uint8_t(100 + (x * 3 + y) % 40);
    int checked = 0;
    for (const Set& s : sets) {
        const NIBLACK_COEF c = coef(s.f, s.W, s.k);
        for (int n = 0; n < 10000; ++n) {
            // Every fourth point lies on the image's border.
            int x = int(rng() % w), y = int(rng() % h);
            // When n is a multiple of 8, x moves to the left or right edge; at the other multiples
            // of 4, y moves to the top or bottom edge. There the window reads repeated edge
            // pixels.
            if (n % 4 == 0) (n % 8 == 0 ? x : y) = (rng() % 2) ? 0 : (n % 8 == 0 ? w - 1 : h - 1);
            const int want = bruteForce(g, w, h, x, y, s.f, s.W, s.k);
            unsigned norm = 9999, all = 9999;
            EXPECT_EQ(NiblackCalNorm(g.data(), w, h, x, y, &norm, c), 0);
            EXPECT_EQ(NiblackCalALL(g.data(), w, h, x, y, &all, c), 0);
            ASSERT_EQ(int(norm), want) << s.f << "/" << s.W << " at " << x << "," << y;
            ASSERT_EQ(int(all), want) << s.f << "/" << s.W << " at " << x << "," << y;
            unsigned closed = 9999;
            // The closed forms cover only certain pairs of expansion and window, so they run just
            // for the sets they accept.
            if (s.f == 3 && s.W >= 7) {
                EXPECT_EQ(NiblackCal150(g.data(), w, h, x, y, &closed, c), 0);
                ASSERT_EQ(int(closed), want);
            }
            if (s.f == 6) {
                EXPECT_EQ(NiblackCal100(g.data(), w, h, x, y, &closed, c), 0);
                ASSERT_EQ(int(closed), want);
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, 100000);
}

TEST(Niblack, CoefficientRecordAndRefusedWindows) {
    const NIBLACK_COEF c = coef(3, 7, -0.1);
    const int32_t want[14] = {196, 36, 24, 16, 0, 0, 0, 15876, 1444, 1064, 784, 608, 448, 128};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(c.coef[i], want[i]) << i;
    EXPECT_EQ(c.ring, 2);
    EXPECT_EQ(c.rem, 0);
    EXPECT_EQ(ParaKeiSuCh(&c), 150);

    struct Bad {
        int f, W;
    } bad[] = {{3, 5}, {1, 8}, {2, 14}, {0, 7}, {1, 1}};
    // Windows 5 for expansion 3 and 1 for expansion 1 are narrower than 2f + 1, windows 8 and 14
    // are even, and one expansion is zero. The byte pattern makes a field written by a refused
    // call show up in the comparison.
    for (const Bad& b : bad) {
        NIBLACK_COEF r;
        std::memset(&r, 0x5A, sizeof r);
        r.expand = b.f;
        r.window = b.W;
        r.k = -0.1;
        NIBLACK_COEF before = r;
        EXPECT_EQ(KEISU_Cal(&r), NIBLACK_ERR_PARAM) << b.f << " " << b.W;
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    }

    // Closed forms refuse windows outside their sets and leave the output alone.
    std::vector<uint8_t> g(9, 50);
    unsigned out = 77;
    // KEISU_Cal accepts window 15 for both expansions, since coef() expects success, so the
    // refusal comes from the closed forms themselves.
    EXPECT_EQ(NiblackCal150(g.data(), 3, 3, 1, 1, &out, coef(3, 15, -0.1)), NIBLACK_ERR_PARAM);
    EXPECT_EQ(NiblackCal100(g.data(), 3, 3, 1, 1, &out, coef(6, 15, -0.1)), NIBLACK_ERR_PARAM);
    EXPECT_EQ(out, 77u);
}

TEST(Niblack, FlatAreasGiveTheirValue) {
    // With equal pixels the deviation is zero, so k has no effect and the threshold is the pixel
    // value. The point at x = 0 also brings in positions beyond the left edge.
    for (int v : {0, 37, 255}) {
        std::vector<uint8_t> g(25, uint8_t(v));
        for (auto [f, W] : {std::pair{6, 13}, std::pair{3, 7}, std::pair{8, 17}}) {
            unsigned out = 0;
            EXPECT_EQ(NiblackCalALL(g.data(), 5, 5, 0, 2, &out, coef(f, W, -0.1)), 0);
            EXPECT_EQ(int(out), v) << f << "/" << W;
        }
    }
}

} // namespace
