/*
 * Turns a tiny numbered bitmap by quarter turns and checks where its pixels land. A successful
 * turn fills in a target ABITMAP and returns a handle; the tests read pixels through the target
 * first and dispose the handle last. Both cases run once per binding, so the two must agree on
 * sizes, row padding and pixel places.
 */
#include "Bindings.h"

#include "Crop.h"
#include "ImageLibs.h"

#include <cstring>
#include <vector>

namespace {

class QuarterTurn : public qvfwtest::BothBindings {};

// A 3 x 2 24-bit bitmap whose pixels are numbered 1 ... 6 in raster order (all three bytes).
struct Small {
    std::vector<uint8_t> px = std::vector<uint8_t>(24, 0); // rows of 12 bytes
    // Points into px, so px must stay declared first, and a copied Small would still refer to the
    // original's pixels.
    ABITMAP bmp{px.data(), 24, 24, 0, 3, 2, 12};
    Small() {
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                std::memset(&px[size_t(y) * 12 + 3 * x], 1 + y * 3 + x, 3);
    }
};

uint8_t At(const ABITMAP& b, int x, int y) {
    return b.data[size_t(y) * b.rowbytes + 3 * x];
}

TEST_P(QuarterTurn, SizesAndCorners) {
    Small s;
    ABITMAP turned{};
    char** h = qvfw::pv_integrot(&turned, &s.bmp, 90);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(turned.width, 2);
    EXPECT_EQ(turned.height, 3);
    // Two pixels take 6 bytes, padded to a multiple of four.
    EXPECT_EQ(turned.rowbytes, 8);
    EXPECT_EQ(At(turned, 1, 0), 1); // the top-left pixel ends at the top-right
    EXPECT_EQ(At(turned, 0, 0), 4);
    EXPECT_EQ(At(turned, 0, 2), 6);
    qvfw::DisposeHandle(h);

    ABITMAP left{};
    h = qvfw::pv_integrot270(&left, &s.bmp);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(At(left, 0, 2), 1); // the top-left pixel ends at the bottom-left
    EXPECT_EQ(At(left, 1, 0), 6);
    qvfw::DisposeHandle(h);

    // An angle that is no quarter turn yields no handle and leaves the target unfilled.
    ABITMAP untouched{};
    EXPECT_EQ(qvfw::pv_integrot(&untouched, &s.bmp, 45), nullptr);
    EXPECT_EQ(untouched.data, nullptr);
}

TEST_P(QuarterTurn, TurnsBackRestoreTheImage) {
    Small s;
    for (const auto& [first, second] : {std::pair{180, 180}, std::pair{90, 270}, std::pair{0, 0}}) {
        ABITMAP a{}, b{};
        char** h1 = qvfw::pv_integrot(&a, &s.bmp, first);
        ASSERT_NE(h1, nullptr);
        char** h2 = qvfw::pv_integrot(&b, &a, second);
        ASSERT_NE(h2, nullptr);
        ASSERT_EQ(b.width, 3);
        // Compares the 9 pixel bytes of a row and skips its 3 bytes of padding.
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(std::memcmp(b.data + size_t(y) * b.rowbytes, s.px.data() + size_t(y) * 12, 9), 0)
                << first << "+" << second;
        qvfw::DisposeHandle(h1);
        qvfw::DisposeHandle(h2);
    }
    // Other depths are described but not moved.
    std::vector<uint8_t> grey(8, 9);
    // The source is all 9s, so a zero in the output shows that nothing was copied.
    ABITMAP g{grey.data(), 8, 8, 0, 4, 2, 4}, out{};
    char** h = qvfw::pv_integrot90(&out, &g);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(out.rowbytes, 4);
    EXPECT_EQ(out.data[0], 0);
    qvfw::DisposeHandle(h);
}

QVFW_BOTH_BINDINGS(QuarterTurn);

} // namespace
