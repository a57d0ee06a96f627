// Colour convolution, noise reduction and the DCT.
#include "TestImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using pixeltest::Buffer;

namespace {

// Packs the rows without padding, three bytes a pixel, so that byte c of pixel (x, y) sits at (y *
// w + x) * 3 + c. The fixed seed keeps the runs repeatable.
std::vector<uint8_t> Interleaved(int w, int h, uint32_t seed) {
    Buffer<uint8_t> b(w * 3, h, 0, 1, seed);
    std::vector<uint8_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
            out.push_back(b.at(x, y));
    return out;
}

TEST(PixelDaemon, Convolution24UsesTheKernelsInReverseChannelOrderAndKeepsTheFrame) {
    const int w = 9, h = 7, r = 2, k = 5;
    const auto src = Interleaved(w, h, 3);
    // Three 5 x 5 kernels stand one after another, 25 floats each. Index 12 is the centre, row 2
    // and column 2.
    std::vector<float> kernels(size_t(3 * k * k), 0.0f);
    kernels[size_t(0 * k * k + 12)] = 1.0f; // kernel 1: identity, acts on the third byte
    kernels[size_t(1 * k * k + 12)] = 1.0f; // kernel 2: identity, the second byte
    kernels[size_t(2 * k * k + 0)] = 1.0f;  // kernel 3: top-left element, the first byte
    std::vector<uint8_t> dst(src.size(), 0xEE);
    ASSERT_EQ(Convolution24(src.data(), dst.data(), {w, h}, r, kernels.data()), 1);
    auto at = [&](const std::vector<uint8_t>& v, int x, int y, int c) {
        return v[size_t((y * w + x) * 3 + c)];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A radius of 2 leaves columns 2..6 and rows 2..4 of the 9 x 7 image; outside them the
            // source pixel must have been copied over the 0xEE fill.
            const bool interior = x >= r && x < w - r && y >= r && y < h - r;
            // The kernel is applied turned: its top-left element reads src(x + 2, y + 2).
            ASSERT_EQ(at(dst, x, y, 0), interior ? at(src, x + 2, y + 2, 0) : at(src, x, y, 0))
                << x << "," << y;
            ASSERT_EQ(at(dst, x, y, 1), at(src, x, y, 1));
            ASSERT_EQ(at(dst, x, y, 2), at(src, x, y, 2));
        }
    EXPECT_EQ(Convolution24(nullptr, dst.data(), {w, h}, r, kernels.data()), 0);
    // With a radius of 2 a side of 4 leaves 4 - 2 * 2 = 0 interior pixels, which is refused. This
    // function reports success as 1 and failure as 0.
    EXPECT_EQ(Convolution24(src.data(), dst.data(), {4, 4}, r, kernels.data()), 0); // no interior
}

TEST(PixelDaemon, MonoFilterWritesOnlyTheInterior) {
    const int w = 6, h = 5, r = 1;
    const auto src = Interleaved(w, h, 5);
    const float box[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    std::vector<uint8_t> dst(src.size(), 0xEE);
    // Success is 0 here, the reverse of Convolution24. The centre-only kernel copies the interior,
    // while the frame must still show the 0xEE fill.
    ASSERT_EQ(Convolution24MonoFilter(src.data(), dst.data(), {w, h}, r, box), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = size_t((y * w + x) * 3 + c);
                const bool interior = x >= r && x < w - r && y >= r && y < h - r;
                ASSERT_EQ(dst[i], interior ? src[i] : 0xEE);
            }
    EXPECT_NE(Convolution24MonoFilter(nullptr, dst.data(), {w, h}, r, box), 0);
}

// Each refusal has its own code: 1 for the level, 2 for a strength of 11, 3 for the width of 1002
// and -50 for a null source. The second call has both a bad level and a bad width, which fixes the
// order of those two checks.
TEST(PixelDaemon, NoiseReductionArgumentCodes) {
    std::vector<uint8_t> src(size_t(1004 * 3 * 4)), dst(src.size());
    EXPECT_EQ(DeosNrRGB(src.data(), dst.data(), 1002, 4, 2, 5), 3);
    EXPECT_EQ(DeosNrRGB(src.data(), dst.data(), 1002, 4, 3, 5), 1); // level first
    EXPECT_EQ(DeosNrRGB(src.data(), dst.data(), 1004, 4, 2, 11), 2);
    EXPECT_EQ(DeosNrRGB(src.data(), dst.data(), 1004, 4, 2, 10), 0);
    EXPECT_EQ(DeosNrRGB(nullptr, dst.data(), 1004, 4, 2, 10), -50);
}

TEST(PixelDaemon, NoiseReductionStrengthAndFrame) {
    const int w = 16, h = 10;
    const auto src = Interleaved(w, h, 7);
    // Averages over the whole image, frame included. At level 2 the interior is 12 x 6 = 72 of 160
    // pixels, so the unchanged frame dilutes the figure by more than half.
    auto meanChange = [&](const std::vector<uint8_t>& out) {
        double sum = 0;
        for (size_t i = 0; i < src.size(); ++i)
            sum += std::abs(int(out[i]) - int(src[i]));
        return sum / double(src.size());
    };
    std::vector<uint8_t> weak(src.size(), 0xEE), strong(src.size(), 0xEE);
    ASSERT_EQ(DeosNrRGB(src.data(), weak.data(), w, h, 2, 0), 0);
    ASSERT_EQ(DeosNrRGB(src.data(), strong.data(), w, h, 2, 10), 0);
    EXPECT_LT(meanChange(weak), 1.0); // both squared sigmas 1: next to no smoothing
    EXPECT_GT(meanChange(strong), 2.0);
    // The two-pixel frame of level 2 keeps the source's pixels.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < 2 || x >= w - 2 || y < 2 || y >= h - 2)
                for (int c = 0; c < 3; ++c) {
                    const size_t i = size_t((y * w + x) * 3 + c);
                    ASSERT_EQ(strong[i], src[i]) << x << "," << y;
                }

    // One plane, level 1: a 3 x 3 kernel inside a one-pixel frame that is not written.
    Buffer<uint8_t> plane(8, 6, 0, 1, 9);
    std::vector<uint8_t> out(48, 0xEE);
    DeosNr(plane.roi(), out.data(), {8, 6}, 1, 10);
    int changed = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool interior = x >= 1 && x < 7 && y >= 1 && y < 5;
            if (!interior) {
                ASSERT_EQ(out[size_t(y * 8 + x)], 0xEE);
            }
            // Counts interior bytes that no longer hold the fill: 6 x 4 = 24. It needs a filtered
            // result that is never 0xEE itself, which the fixed seed keeps stable.
            changed += interior && out[size_t(y * 8 + x)] != 0xEE;
        }
    EXPECT_EQ(changed, 24);
}

// The transform works in place through a table of row pointers and treats the n x n block as one
// sequence of n * n values, not as separate rows and columns.
TEST(PixelDaemon, DctOfOnesAndRoundTrip) {
    for (int n : {8, 16}) {
        std::vector<double> block(size_t(n * n), 1.0);
        std::vector<double*> rows;
        for (int i = 0; i < n; ++i)
            rows.push_back(block.data() + i * n);
        ddct(1, rows.data(), n);
        // For n = 8 the 64 ones sum to 64, and the orthonormal factor sqrt(1 / 64) brings that to
        // 8.
        EXPECT_NEAR(block[0], double(n), 1e-9); // sqrt(n * n) x 1
        for (size_t i = 1; i < block.size(); ++i)
            ASSERT_NEAR(block[i], 0.0, 1e-9);

        std::vector<double> data(size_t(n * n));
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = std::sin(double(i)) * 100.0 + double(i % 7);
        const auto original = data;
        // The table still points into `block`; it has to be aimed at `data` before the round trip.
        for (int i = 0; i < n; ++i)
            rows[size_t(i)] = data.data() + i * n;
        ddct(0, rows.data(), n);
        // Without this check, a pair of calls that did nothing would pass the comparison below.
        EXPECT_GT(std::abs(data[3] - original[3]), 1e-3);
        ddct(-1, rows.data(), n);
        for (size_t i = 0; i < data.size(); ++i)
            ASSERT_NEAR(data[i], original[i], 1e-9);
    }
    // Orthonormal DCT-II of one sequence of n * n values.
    const int n = 4;
    std::vector<double> v(16), expect(16);
    for (int i = 0; i < 16; ++i)
        v[size_t(i)] = double(i * i % 5);
    for (int k = 0; k < 16; ++k) {
        // The reference sums the definition directly. With N = 16 values the cosine's divisor is 2
        // * N = 32, and the first coefficient has the smaller factor.
        double s = 0;
        for (int i = 0; i < 16; ++i)
            s += v[size_t(i)] * std::cos(M_PI * (2 * i + 1) * k / 32.0);
        expect[size_t(k)] = s * (k == 0 ? std::sqrt(1.0 / 16) : std::sqrt(2.0 / 16));
    }
    std::vector<double*> rows = {v.data(), v.data() + 4, v.data() + 8, v.data() + 12};
    ddct(1, rows.data(), n);
    for (int k = 0; k < 16; ++k)
        ASSERT_NEAR(v[size_t(k)], expect[size_t(k)], 1e-9);

    ddct(1, nullptr, 8);
    // A null entry inside a valid table is tried as well as a null table; the call must return
    // without following it.
    rows[2] = nullptr;
    ddct(1, rows.data(), n); // nothing happens
}

} // namespace
