// Box smoothing and the local threshold of the character path.
#include "Binarization.h"
#include "BookTestSupport.h"

namespace {

// The threshold of one pixel taken straight from its window, for comparison with the integral planes.
unsigned char sauvolaAt(const std::vector<unsigned char>& g, int w, int h, int x, int y, int a, double k,
                        int r) {
    const int v = g[size_t(y) * w + x];
    if (v > 199) return 255;
    const int t0 = std::max(y - a - 1, 0), t1 = std::min(y + a, h - 1);
    const int l0 = std::max(x - a - 1, 0), l1 = std::min(x + a, w - 1);
    int64_t s = 0, q = 0;
    for (int yy = t0 + 1; yy <= t1; ++yy)
        for (int xx = l0 + 1; xx <= l1; ++xx) {
            const int p = g[size_t(yy) * w + xx];
            s += p;
            q += p * p;
        }
    const int64_t area = int64_t(l1 - l0) * (t1 - t0);
    const int64_t m = s / area, var = q / area - m * m;
    const double d = v - (1 - k) * double(m);
    return (d < 0 || double(var) * double(m * m) * k * k / (double(r) * r) > d * d) ? 0 : 255;
}

// Dark strokes on paper, the way a page's text looks at half resolution.
std::vector<unsigned char> textLike(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<unsigned char> g(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool stroke = (y % 24) < 9 && (x % 11) < 3;
            g[size_t(y) * w + x] = static_cast<unsigned char>(stroke ? 30 + rng() % 60 : 190 + rng() % 66);
        }
    return g;
}

} // namespace

TEST(BinarizationTest, MeanSmoothingSpreadsOverTheBoxBehindAndAhead) {
    const int w = 9, h = 8;
    std::vector<unsigned char> g(size_t(w) * h, 0);
    g[size_t(4) * w + 3] = 255;
    dewarp::MeanSmoothImg(w, h, g.data(), 2);
    // The box spans offsets -2 .. 1, so the pixel reaches x - 1 .. x + 2 and y - 1 .. y + 2.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 6;
            EXPECT_EQ(g[size_t(y) * w + x], inside ? 255 / 16 : 0) << x << "," << y;
        }
    // At the corner the box is cut to 2 x 2 pixels.
    std::vector<unsigned char> corner(size_t(w) * h, 0);
    corner[0] = 200;
    dewarp::MeanSmoothImg(w, h, corner.data(), 2);
    EXPECT_EQ(corner[0], 50);
    EXPECT_EQ(corner[1], 200 / 6);
    // No radius, no change.
    std::vector<unsigned char> same = textLike(w, h, 1), before = same;
    dewarp::MeanSmoothImg(w, h, same.data(), 0);
    EXPECT_EQ(same, before);
}

TEST(BinarizationTest, ThresholdCases) {
    const float k = 0.2f;
    const int w = 40, h = 40;
    // Column 0 lies outside its own window: with a flat window (variance 0) a pixel turns black
    // exactly below 0.8 of the window's mean.
    struct Case {
        int value, mean;
        unsigned char expected;
    } cases[] = {{79, 100, 0}, {80, 100, 255}, {199, 250, 0}, {200, 255, 255}, {150, 150, 255}, {0, 0, 255}};
    for (const Case& c : cases) {
        std::vector<unsigned char> g(size_t(w) * h, static_cast<unsigned char>(c.mean)), out(g.size(), 7);
        g[size_t(20) * w] = static_cast<unsigned char>(c.value);
        ASSERT_EQ(dewarp::AdaptiveSauvola_parallel_mask(w, h, g.data(), out.data(), nullptr, 15, k, 64), 0);
        EXPECT_EQ(out[size_t(20) * w], c.expected) << c.value << " in " << c.mean;
    }

    // A pixel of 200 or more stays white among black strokes; a dark dot on paper turns black unless the
    // mask marks it 255 (every other mask value counts as unmasked).
    std::vector<unsigned char> g(size_t(w) * h, 230), out(g.size()), mask(g.size(), 0);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            g[size_t(y) * w + x] = 20;
    g[size_t(20) * w + 20] = 200;
    g[size_t(5) * w + 5] = 60;
    g[size_t(5) * w + 34] = 60;
    mask[size_t(5) * w + 5] = 255;
    mask[size_t(5) * w + 34] = 254;
    ASSERT_EQ(dewarp::AdaptiveSauvola_parallel_mask(w, h, g.data(), out.data(), mask.data(), 15, k, 64), 0);
    EXPECT_EQ(out[size_t(20) * w + 20], 255);
    EXPECT_EQ(out[size_t(5) * w + 5], 255);
    EXPECT_EQ(out[size_t(5) * w + 34], 0);
    EXPECT_EQ(out[size_t(15) * w + 15], 0);
    EXPECT_EQ(out[size_t(1) * w + 1], 255);

    // An image one pixel high has no window: nothing turns black and nothing breaks.
    std::vector<unsigned char> row(w, 20), rowOut(w, 7);
    ASSERT_EQ(dewarp::AdaptiveSauvola_parallel_mask(w, 1, row.data(), rowOut.data(), nullptr, 15, k, 64), 0);
    EXPECT_EQ(rowOut, std::vector<unsigned char>(w, 255));
    // Missing images are refused with the output untouched.
    std::vector<unsigned char> untouched(g.size(), 7);
    EXPECT_EQ(dewarp::AdaptiveSauvola_parallel_mask(w, h, nullptr, untouched.data(), nullptr, 15, k, 64), -1);
    EXPECT_EQ(dewarp::AdaptiveSauvola_parallel_mask(0, h, g.data(), untouched.data(), nullptr, 15, k, 64),
              -1);
    EXPECT_EQ(untouched, std::vector<unsigned char>(g.size(), 7));
}

TEST(BinarizationTest, LargePageMatchesItsWindowsEverywhere) {
    // The sums of squares of a page this size pass 2^32; every pixel must still follow its own window.
    const int w = 3000, h = 2000, a = 15;
    const float k = 0.2f;
    const std::vector<unsigned char> g = textLike(w, h, 7);
    std::vector<unsigned char> out(g.size());
    ASSERT_EQ(dewarp::AdaptiveSauvola_parallel_mask(w, h, g.data(), out.data(), nullptr, a, k, 64), 0);
    int black = 0, checked = 0;
    for (int y = 0; y < h; y += 37)
        for (int x = 0; x < w; x += 53) {
            ASSERT_EQ(out[size_t(y) * w + x], sauvolaAt(g, w, h, x, y, a, k, 64)) << x << "," << y;
            ++checked;
        }
    for (int y : {0, h - 1, h - 2})
        for (int x : {0, 1, w - 2, w - 1})
            EXPECT_EQ(out[size_t(y) * w + x], sauvolaAt(g, w, h, x, y, a, k, 64)) << x << "," << y;
    // Every stroke pixel turns black; of the paper only its darkest grain (below 200) can.
    int paper = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool stroke = (y % 24) < 9 && (x % 11) < 3;
            if (stroke)
                ASSERT_EQ(out[size_t(y) * w + x], 0) << x << "," << y;
            else
                paper += g[size_t(y) * w + x] < 200, black += out[size_t(y) * w + x] == 0;
        }
    EXPECT_GT(checked, 1000);
    EXPECT_LE(black, paper);
    EXPECT_GT(black, 0);
}
