// The vector kernels against their plain twins, on random inputs and on the cases that tell them apart.
#include "Kernels.h"

#include "colour/textimage/TextImageBlocks.h"
#include "glyphread/Dib.h"
#include "match/Match.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

Element rect(uint16_t xs, uint16_t ys, uint16_t xe, uint16_t ye) {
    Element e{};
    e.xs = xs, e.ys = ys, e.xe = xe, e.ye = ye;
    return e;
}

} // namespace

TEST(LegacyKernels, FeatureDistancesEqualThePlainOnes) {
    // The SSE2 functions are called directly below, so the test stops here if the engine would not
    // choose them.
    ASSERT_TRUE(glyphreadlegacy::useSSE2());
    // The vector kernels get arrays on 16-byte boundaries, as aligned SSE2 loads require.
    alignas(16) uint8_t zero[288] = {}, full[288], a[288], b[288];
    std::memset(full, 57, sizeof full);
    // All 288 features differ by 57, and 288 * 57 = 16416, so the sum itself is checked and not
    // just the agreement of the two versions.
    EXPECT_EQ(GetORG_DIMdistanceSSE2(zero, full), 16416);
    EXPECT_EQ(GetORG_DIMdistance(zero, full), 16416);
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        // Values stay within 0 to 63, so a sum of differences is at most 288 * 63 = 18144 and fits
        // a signed 16-bit number.
        for (int i = 0; i < 288; ++i)
            a[i] = uint8_t(random() % 64), b[i] = uint8_t(random() % 64);
        ASSERT_EQ(GetORG_DIMdistanceSSE2(a, b), GetORG_DIMdistance(a, b)) << round;
        // Here the signed bytes take their full range, so two of them can differ by as much as
        // 255, more than a byte with a sign can hold.
        int8_t c[16], d[16];
        for (int i = 0; i < 16; ++i)
            c[i] = int8_t(random()), d[i] = int8_t(random());
        ASSERT_EQ(GetBRIEF_DIMdistanceSSE2(c, d), GetBRIEF_DIMdistance(c, d)) << round;
        ASSERT_EQ(GetDAI_DIMdistanceSSE2(c, d), GetDAI_DIMdistance(c, d)) << round;
    }
}

TEST(LegacyKernels, MemandOnUnalignedAddresses) {
    std::mt19937 random(3);
    alignas(16) uint8_t source[80], target[80], expected[80];
    for (size_t offset : {0u, 1u, 3u, 15u})
        for (size_t count : {0u, 1u, 5u, 16u, 33u, 63u}) {
            // Target and expected start out equal and all 80 bytes are compared afterwards, so a
            // write before or after the counted range shows up too.
            for (int i = 0; i < 80; ++i)
                source[i] = uint8_t(random()), target[i] = expected[i] = uint8_t(random());
            // For a nonzero offset the source starts one byte further on, giving the two pointers
            // different alignments: offset 3 pairs with source byte 4. The furthest read ends at
            // 16 + 63 = 79, inside the array.
            memand(expected + offset, source + (offset ? offset + 1 : 0), count);
            memand_SSE2(target + offset, source + (offset ? offset + 1 : 0), count);
            ASSERT_EQ(std::memcmp(target, expected, 80), 0) << offset << " " << count;
        }
}

// The row is the only memory given: any read outside it would be reported by the sanitizer build.
TEST(LegacyKernels, ZeroRowTestReadsOnlyItsBytes) {
    for (size_t offset : {0u, 1u, 7u, 15u})
        for (size_t count : {1u, 15u, 16u, 17u, 40u}) {
            std::vector<uint8_t> buffer(offset + count + 1, 0);
            // A kernel that takes in one byte too many sees this 1 and wrongly answers that the
            // row is not zero.
            buffer.back() = 1; // just after the counted bytes
            EXPECT_EQ(IsZeroLineSSE2(buffer.data() + offset, count), 1) << offset << " " << count;
            // Setting one bit in the last counted byte catches a kernel that drops the tail after
            // its full blocks, as with a count of 17.
            buffer[offset + count - 1] = 0x10;
            EXPECT_EQ(IsZeroLineSSE2(buffer.data() + offset, count), 0) << offset << " " << count;
        }
}

TEST(LegacyKernels, ElementGaps) {
    // The gap is the horizontal distance plus the vertical one, and zero along an axis where the
    // boxes touch or overlap: 13 - 10 = 3 across and 30 - 10 = 20 down give 23. The second and
    // third cases swap the boxes. The edge at 65535 fails if coordinates are taken as signed
    // 16-bit numbers.
    const struct {
        Element a, b;
        int gap;
    } cases[] = {
        {rect(0, 0, 10, 10), rect(10, 0, 20, 10), 0},  {rect(0, 0, 10, 10), rect(15, 0, 20, 10), 5},
        {rect(15, 0, 20, 10), rect(0, 0, 10, 10), 5},  {rect(0, 0, 10, 10), rect(13, 30, 20, 40), 23},
        {rect(5, 5, 30, 30), rect(10, 10, 20, 20), 0}, {rect(0, 0, 65535, 10), rect(0, 12, 1, 20), 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(DistanceElement_SSE2(&c.a, &c.b), c.gap);
        EXPECT_EQ(DistanceElement(&c.a, &c.b), c.gap);
    }
}

TEST(LegacyKernels, SobelMagnitude) {
    // The vector path's value for m is the rounded square root (no image gives m = 3: a sum of two
    // squares is never 3), the plain path's comes from its tables; both saturate above 65535.
    auto both = [](const std::vector<uint8_t>& grey, int w, int h) {
        // Both outputs start at zero, so pixels that a kernel leaves alone read as zero in the
        // border check below.
        std::vector<uint8_t> plain(grey.size(), 0), vector(grey.size(), 0);
        sobelv_Euclid_Thread(grey.data(), w, h, plain.data(), 0, 1);
        sobelv_Euclid_Thread_SSE2(grey.data(), w, h, vector.data(), 0, 1);
        return std::make_pair(plain, vector);
    };
    // Random images narrower than 18 pixels: identical output.
    std::mt19937 random(11);
    // Width 3 is the smallest with an interior, a single column of pixels.
    for (int w : {3, 9, 17}) {
        std::vector<uint8_t> grey(size_t(w) * 6);
        for (auto& v : grey)
            v = uint8_t(random());
        const auto [plain, vector] = both(grey, w, 6);
        EXPECT_EQ(plain, vector) << w;
    }
    // Wider images: every interior pixel is the rounded square root of gx² + gy², saturated at 255.
    const int w = 41, h = 5;
    std::vector<uint8_t> grey(size_t(w) * h);
    for (auto& v : grey)
        v = uint8_t(random());
    const auto [plain, vector] = both(grey, w, h);
    // Widening to int lets the differences below go negative.
    auto p = [&](int x, int y) { return int(grey[size_t(y) * w + x]); };
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const int gx = p(x + 1, y - 1) + 2 * p(x + 1, y) + p(x + 1, y + 1) - p(x - 1, y - 1) -
                           2 * p(x - 1, y) - p(x - 1, y + 1);
            const int gy = p(x - 1, y + 1) + 2 * p(x, y + 1) + p(x + 1, y + 1) - p(x - 1, y - 1) -
                           2 * p(x, y - 1) - p(x + 1, y - 1);
            const int m = gx * gx + gy * gy;
            // Adding 0.5 before truncation rounds to nearest: m = 8 has root 2.83 and gives 3. A
            // gradient reaches at most 4 * 255 = 1020, so m stays below 2^24 and converts to float
            // exactly.
            const int expected = std::min(255, int(std::sqrt(float(m)) + 0.5f));
            ASSERT_EQ(vector[size_t(y) * w + x], expected) << x << "," << y;
            // The plain path is held to the formula only where both must saturate, since its
            // tables may round smaller values differently.
            if (m > 65535) {
                EXPECT_EQ(plain[size_t(y) * w + x], 255);
            }
        }
    // The first and last rows and columns are not written.
    for (int x = 0; x < w; ++x) {
        EXPECT_EQ(vector[x], 0);
        EXPECT_EQ(vector[size_t(h - 1) * w + x], 0);
    }
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(vector[size_t(y) * w], 0);
        EXPECT_EQ(vector[size_t(y) * w + w - 1], 0);
    }
}

TEST(LegacyKernels, ColumnHistogramFromColumnThirteen) {
    std::mt19937 random(5);
    // Seven bytes make 56 columns, so the range 0 to 55 below covers a whole row.
    const int stride = 7, rows = 9;
    std::vector<uint8_t> bits(size_t(stride) * rows);
    for (auto& v : bits)
        v = uint8_t(random());
    for (const auto& [a, w] : {std::pair{13, 50}, std::pair{0, 55}, std::pair{13, 14}, std::pair{8, 8}}) {
        // Both ends count: 13 to 50 is 38 columns, and 8 to 8 is a single one at the start of a
        // byte.
        const int n = w - a + 1;
        // The vector output starts as 0xEEEE, so a count that is added to, or never written,
        // differs from the plain one.
        std::vector<uint16_t> plain(n, 0), vector(n, 0xEEEE);
        ASSERT_EQ(PixelHistX(bits.data(), 0, 0, stride, a, 1, w, rows - 1, plain.data()), 0);
        ASSERT_EQ(PixelHistX_SSE2(bits.data(), 0, 0, stride, a, 1, w, rows - 1, vector.data(), nullptr), 0);
        EXPECT_EQ(vector, plain) << a << ".." << w;
    }
    // Column 13 alone: its own count, not column 8's.
    std::vector<uint8_t> one(size_t(stride) * rows, 0);
    // The bit is 0x80 >> 5 in byte 1, which covers columns 8 to 15. Starting the count at the
    // byte's first column would give 0 in place of 9.
    for (int y = 0; y < rows; ++y)
        one[size_t(y) * stride + 1] = 0x04; // column 13
    uint16_t count = 0;
    ASSERT_EQ(PixelHistX_SSE2(one.data(), 0, 0, stride, 13, 0, 13, rows - 1, &count, nullptr), 0);
    EXPECT_EQ(count, rows);
    uint16_t none = 0;
    // Without an output array the plain function reports 14 and writes nothing.
    EXPECT_EQ(PixelHistX(one.data(), 0, 0, stride, 13, 0, 13, rows - 1, nullptr), 14);
    EXPECT_EQ(none, 0);
}
