// The straight-segment detector: segments along the edges of known dark bars, no segment in noise, its
// refusals, the coordinates given back in the image's pixels, and a set that outgrows its first array.
#include "LineSegments.h"
#include "BookTestSupport.h"
#include "ThrownCode.h"

#include <cstring>
#include <memory>
#include <thread>

namespace {

using booktest::codeOf;

struct LinesDeleter {
    void operator()(dewarp::lines* l) const { dewarp::FreeLines(l); }
};
using Lines = std::unique_ptr<dewarp::lines, LinesDeleter>;

// A white page with dark bars; each bar is the band within `half` of the segment a -> b.
struct Bar {
    double ax, ay, bx, by, half;
};

std::vector<unsigned char> page(int w, int h, const std::vector<Bar>& bars) {
    std::vector<unsigned char> g(size_t(w) * h, 235);
    for (const Bar& b : bars) {
        const double len = std::hypot(b.bx - b.ax, b.by - b.ay), ux = (b.bx - b.ax) / len,
                     uy = (b.by - b.ay) / len;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Coverage of the pixel by the bar, from 4 x 4 samples, as a camera sees an edge.
                int inside = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) {
                        const double px = x + (sx + 0.5) / 4 - 0.5, py = y + (sy + 0.5) / 4 - 0.5;
                        const double t = (px - b.ax) * ux + (py - b.ay) * uy,
                                     d = -(px - b.ax) * uy + (py - b.ay) * ux;
                        inside += t >= 0 && t <= len && std::fabs(d) <= b.half;
                    }
                if (inside > 0) {
                    unsigned char& v = g[size_t(y) * w + x];
                    v = static_cast<unsigned char>(std::min<int>(v, 235 - (235 - 25) * inside / 16));
                }
            }
    }
    return g;
}

// Distance of (x, y) from the infinite line through a bar's edge at offset `side` (+-half).
double fromEdge(const Bar& b, double side, double x, double y) {
    const double len = std::hypot(b.bx - b.ax, b.by - b.ay), ux = (b.bx - b.ax) / len,
                 uy = (b.by - b.ay) / len;
    return std::fabs(-(x - b.ax) * uy + (y - b.ay) * ux - side);
}

Lines detect(const std::vector<unsigned char>& g, int w, int h, float scale) {
    return Lines(dewarp::LineDetector(g.data(), w, h, scale));
}

} // namespace

TEST(LineSegments, FindsTheLongEdgesOfBarsAtEachScale) {
    const int w = 600, h = 400;
    const std::vector<Bar> bars = {
        {60, 60, 540, 60, 6},   // level
        {60, 160, 540, 185, 6}, // about 3 degrees
        {80, 300, 520, 262, 5}, // about -5 degrees
    };
    const auto g = page(w, h, bars);
    for (float scale : {0.5f, 1.0f}) {
        SCOPED_TRACE(scale);
        auto found = detect(g, w, h, scale);
        ASSERT_GT(found->iSegNum, 0);
        // Every long edge of every bar is covered by a segment lying on it.
        for (const Bar& b : bars)
            for (double side : {-b.half, b.half}) {
                double longest = 0;
                for (int i = 0; i < found->iSegNum; ++i) {
                    const auto& s = found->pSeg[i];
                    if (fromEdge(b, side, s.x1, s.y1) < 2.0 && fromEdge(b, side, s.x2, s.y2) < 2.0)
                        longest = std::max(longest, double(std::hypot(s.x2 - s.x1, s.y2 - s.y1)));
                }
                const double length = std::hypot(b.bx - b.ax, b.by - b.ay);
                EXPECT_GT(longest, 0.8 * length)
                    << "edge at " << side << " of the bar from " << b.ax << "," << b.ay;
            }
        // And no segment lies away from every bar's outline.
        for (int i = 0; i < found->iSegNum; ++i) {
            const auto& s = found->pSeg[i];
            const double mx = 0.5 * (s.x1 + s.x2), my = 0.5 * (s.y1 + s.y2);
            bool near = false;
            for (const Bar& b : bars) {
                const double len = std::hypot(b.bx - b.ax, b.by - b.ay);
                const double t = ((mx - b.ax) * (b.bx - b.ax) + (my - b.ay) * (b.by - b.ay)) / len;
                near = near || (t > -4 && t < len + 4 && fromEdge(b, 0, mx, my) < b.half + 3);
            }
            EXPECT_TRUE(near) << "segment " << s.x1 << "," << s.y1 << " - " << s.x2 << "," << s.y2;
        }
    }
}

TEST(LineSegments, CoordinatesComeBackInImagePixelsShiftedByOne) {
    // A dark lower half: its edge lies between rows 79 and 80 of the page. The 2 x 2 gradient puts it
    // at row 79 of the plane at scale 1 (given back as 80) and near row 39.2 at scale 0.5 (39.2 / 0.5 +
    // 1); the edge runs from the plane's first column 0, given back as column 1 at both scales.
    const int w = 1500, h = 160;
    std::vector<unsigned char> g(size_t(w) * h, 230);
    std::fill(g.begin() + 80 * w, g.end(), 20);
    for (auto [scale, row] : {std::pair{1.0f, 80.0}, std::pair{0.5f, 79.45}}) {
        SCOPED_TRACE(scale);
        auto found = detect(g, w, h, scale);
        ASSERT_EQ(found->iSegNum, 1);
        const auto& s = found->pSeg[0];
        EXPECT_NEAR(s.y1, row, 0.1);
        EXPECT_NEAR(s.y2, row, 0.1);
        EXPECT_NEAR(std::min(s.x1, s.x2), 1.0, 0.01);
        EXPECT_NEAR(std::max(s.x1, s.x2), scale == 1.0f ? w - 1 : w - 3, 0.01);
    }
}

TEST(LineSegments, BlankAndNoisyPagesGiveNoSegments) {
    const int w = 400, h = 300;
    std::vector<unsigned char> blank(size_t(w) * h, 200);
    EXPECT_EQ(detect(blank, w, h, 0.5f)->iSegNum, 0);
    // Noise strong enough to give many candidate pixels, but without aligned structure.
    std::mt19937 rng(7);
    std::vector<unsigned char> noisy(size_t(w) * h);
    for (auto& v : noisy)
        v = static_cast<unsigned char>(rng() % 256);
    EXPECT_LE(detect(noisy, w, h, 1.0f)->iSegNum, 2);
}

TEST(LineSegments, RefusesBadArguments) {
    std::vector<unsigned char> g(size_t(100) * 100, 128);
    const int bad = dewarp::kParameterError;
    EXPECT_EQ(codeOf([&] { detect(g, 100, 100, 1.01f); }), bad);
    EXPECT_EQ(codeOf([&] { detect(g, 100, 100, 0.0f); }), bad);
    EXPECT_EQ(codeOf([&] { dewarp::LineDetector(nullptr, 100, 100, 0.5f); }), bad);
    EXPECT_EQ(codeOf([&] { dewarp::LineDetector(g.data(), 20000, 1, 0.5f); }), bad);
    EXPECT_EQ(codeOf([&] { dewarp::LineDetector(g.data(), 100, 0, 0.5f); }), bad);
    EXPECT_EQ(codeOf([&] { detect(g, 100, 100, 1.0f); }), 0);
    // A half image of one column has no sub-sampled plane left at 0.5.
    EXPECT_EQ(codeOf([&] { detect(g, 1, 100, 0.5f); }), bad);
    // The refusal names the function and the source.
    try {
        dewarp::LineDetector(g.data(), 100, 100, 2.0f);
        FAIL();
    } catch (dewarp::BookException* e) {
        EXPECT_EQ(e->message, "parameter error");
        EXPECT_EQ(e->function, "LineDetector");
        EXPECT_EQ(e->file, "linedetector");
        delete e;
    }
}

TEST(LineSegments, NumberOfFalseAlarms) {
    const float logNT = 10.0f;
    // No pixel, or no aligned pixel: only the number of tests counts.
    EXPECT_FLOAT_EQ(dewarp::FalseValue(0, 0, 0.125f, logNT), -logNT);
    EXPECT_FLOAT_EQ(dewarp::FalseValue(20, 0, 0.125f, logNT), -logNT);
    // All aligned: -logNT - n log10 p.
    EXPECT_NEAR(dewarp::FalseValue(20, 20, 0.125f, logNT), -logNT + 20 * 0.90309, 1e-3);
    // The binomial tail, against a sum in double.
    for (auto [n, k] : {std::pair{50, 20}, std::pair{200, 60}, std::pair{1000, 400}}) {
        double tail = 0;
        for (int i = k; i <= n; ++i)
            tail += std::exp(std::lgamma(n + 1.0) - std::lgamma(i + 1.0) - std::lgamma(n - i + 1.0) +
                             i * std::log(0.125) + (n - i) * std::log(0.875));
        EXPECT_NEAR(dewarp::FalseValue(n, k, 0.125f, logNT), -std::log10(tail) - logNT,
                    0.1 * std::fabs(std::log10(tail)) + 0.05)
            << n << " " << k;
    }
    // The log gamma on both sides of its switch.
    for (float x : {1.0f, 4.5f, 15.0f, 15.5f, 300.0f})
        EXPECT_NEAR(dewarp::lgg(x), std::lgamma(double(x)),
                    1e-3 * std::max(1.0, std::fabs(std::lgamma(double(x)))));
}

TEST(LineSegments, ASetThatOutgrowsItsFirstArrayKeepsEverySegment) {
    // Short level bars in a grid: more than 10000 segments at scale 1.
    const int w = 2400, h = 1500;
    std::vector<unsigned char> g(size_t(w) * h, 235);
    int bars = 0;
    for (int y0 = 10; y0 + 6 < h; y0 += 14)
        for (int x0 = 10; x0 + 20 < w; x0 += 30, ++bars)
            for (int y = y0; y < y0 + 5; ++y)
                std::fill_n(g.begin() + size_t(y) * w + x0, 20, 20);
    auto found = detect(g, w, h, 1.0f);
    ASSERT_GT(found->iSegNum, 10000);
    // Every kept segment lies on a bar's outline: a copy that lost or scrambled the first array's
    // segments would leave values elsewhere.
    for (int i = 0; i < found->iSegNum; ++i) {
        const auto& s = found->pSeg[i];
        const float mx = 0.5f * (s.x1 + s.x2), my = 0.5f * (s.y1 + s.y2);
        const int cx = int(std::lround(mx)) - 10, cy = int(std::lround(my)) - 10;
        const int px = ((cx % 30) + 30) % 30, py = ((cy % 14) + 14) % 14;
        ASSERT_TRUE(std::isfinite(mx) && std::isfinite(my));
        EXPECT_TRUE(px <= 22 || px >= 28) << i;
        EXPECT_TRUE(py <= 7 || py >= 13) << i;
    }
}

TEST(LineSegments, TwoDetectorsAtOnceGiveWhatEachGivesAlone) {
    const int w = 600, h = 300;
    const auto left = page(w, h, {{40, 50, 560, 70, 5}, {40, 200, 560, 180, 4}});
    const auto right = page(w, h, {{30, 120, 570, 120, 6}});
    auto aloneLeft = detect(left, w, h, 0.5f), aloneRight = detect(right, w, h, 0.5f);
    Lines both[2];
    std::thread t([&] { both[0] = detect(left, w, h, 0.5f); });
    both[1] = detect(right, w, h, 0.5f);
    t.join();
    auto same = [](const dewarp::lines& a, const dewarp::lines& b) {
        if (a.iSegNum != b.iSegNum) return false;
        for (int i = 0; i < a.iSegNum; ++i)
            if (std::memcmp(&a.pSeg[i], &b.pSeg[i], 4 * sizeof(float)) != 0) return false;
        return true;
    };
    EXPECT_TRUE(same(*both[0], *aloneLeft));
    EXPECT_TRUE(same(*both[1], *aloneRight));
}
