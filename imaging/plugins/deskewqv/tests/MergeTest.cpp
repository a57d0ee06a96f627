/*
 * Joins pairs of small synthetic colour images and checks the joined bytes, then covers the shadow
 * cut at a join and the smoothing of coloured borders. A Colour owns its pixels and lends them out
 * through Image(), and Merge() runs the sizing call and the filling call on two such records. The
 * expectations compare single bytes at offsets worked out from the row length, so sizes, row steps
 * and seeds have to stay in step with them.
 */
#include "Internal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

struct Colour {
    int w, h;
    std::vector<uint8_t> pixels;
    // The modulo keeps every byte below 200, so a 255 in a merged image can only be fill. The seed
    // shifts the pattern: byte 0 is 1 for seed 1 and 2 for seed 2, which tells the two sources
    // apart.
    Colour(int width, int height, uint8_t seed) : w(width), h(height), pixels(size_t(width) * height * 3) {
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t((i * 7 + seed) % 200);
    }
    // The record borrows the vector's memory, so it is valid only while this Colour lives. The end
    // coordinates are inclusive.
    KELVAIMG Image() {
        return KELVAIMG{pixels.data(), 24, 0, w, h, 3 * w, int(pixels.size()), 300, 300, 0, 0, w - 1, h - 1};
    }
    const uint8_t* At(int x, int y) const { return pixels.data() + (size_t(y) * w + x) * 3; }
};

// Sizing call, then the call that fills a buffer of that size.
std::vector<uint8_t> Merge(int type, bool turn, Colour& a, Colour& b, KELVAIMG* out) {
    *out = KELVAIMG{};
    EXPECT_EQ(MergeImageAPI(out, type, turn, a.Image(), b.Image()), 0);
    std::vector<uint8_t> buffer(size_t(out->nImageSize));
    out->pData = buffer.data();
    EXPECT_EQ(MergeImageAPI(out, type, turn, a.Image(), b.Image()), 0);
    // Moving the vector out keeps its heap block, so out->pData still points at the returned
    // pixels.
    return buffer;
}

TEST(Merge, SizesAndWhiteFill) {
    Colour a(1000, 800, 1), b(900, 600, 2);
    KELVAIMG out{};
    // Type 0 puts a above b: the wider 1000 columns, 800 + 600 = 1400 rows and 3000 bytes a row,
    // with b starting at row 800.
    std::vector<uint8_t> px = Merge(0, false, a, b, &out);
    EXPECT_EQ(out.nWidth, 1000);
    EXPECT_EQ(out.nHeight, 1400);
    EXPECT_EQ(out.nLineBytes, 3000);
    EXPECT_EQ(out.nEndX, -1);
    EXPECT_EQ(px[0], a.pixels[0]);
    EXPECT_EQ(px[size_t(800) * 3000 + 5], b.pixels[5]);
    EXPECT_EQ(px[size_t(800) * 3000 + 900 * 3], 255); // widened with white
    EXPECT_EQ(px[size_t(1399) * 3000 + 2999], 255);

    // Type 2 puts a left of b, so a row takes 1900 * 3 = 5700 bytes and b starts at byte 3000 of
    // it. Types 3 and 1 below swap the two images.
    px = Merge(2, false, a, b, &out);
    EXPECT_EQ(out.nWidth, 1900);
    EXPECT_EQ(out.nHeight, 800);
    EXPECT_EQ(px[size_t(10) * 5700 + 3000], b.pixels[size_t(10) * 2700]);
    EXPECT_EQ(px[size_t(700) * 5700 + 3000], 255); // lengthened with white

    px = Merge(3, false, a, b, &out);
    EXPECT_EQ(px[size_t(10) * 5700 + 2700], a.pixels[size_t(10) * 3000]);
    px = Merge(1, false, a, b, &out);
    EXPECT_EQ(px[0], b.pixels[0]);
}

TEST(Merge, TheTurnedSecondImageIsACopy) {
    Colour a(40, 30, 1), b(40, 20, 2);
    const std::vector<uint8_t> before = b.pixels;
    KELVAIMG out{};
    std::vector<uint8_t> px = Merge(0, true, a, b, &out);
    EXPECT_EQ(b.pixels, before);
    for (int c = 0; c < 3; ++c) // the first pixel of the turned image is the last of the original
        EXPECT_EQ(px[size_t(30) * 120 + c], b.At(39, 19)[c]);
}

TEST(Merge, ShadowCutAtTheJoin) {
    std::vector<uint8_t> p1(size_t(300) * 100 * 3, 9), p2(size_t(300) * 200 * 3, 9);
    ZarnImageInfo a{40, 0, 24, 1, 300, {}, 100, 300, 300, uint32_t(p1.size()), p1.data()};
    ZarnImageInfo b{40, 0, 24, 1, 300, {}, 100, 200, 300, uint32_t(p2.size()), p2.data()};
    qvdcq::CutAutoMergeEdgeShadow(a, b, 2, 200, true); // 2 mm at 300 dpi: 24 rows
    EXPECT_EQ(a.height, 276);
    EXPECT_EQ(a.data, p1.data() + 24 * 300);
    EXPECT_EQ(b.height, 176);
    // Only the records are copied: c and d point into the same pixels as a and b.
    ZarnImageInfo c = a, d = b;
    c.height = 80; // a quarter is 20 rows: not cut
    qvdcq::CutAutoMergeEdgeShadow(c, d, 2, 200, true);
    EXPECT_EQ(c.height, 80);
    // With 1 as the third argument the shadow rows turn white: the first row of a and the last row
    // of b, the same ends that 2 cut off.
    qvdcq::CutAutoMergeEdgeShadow(a, b, 1, 200, true);
    EXPECT_EQ(a.data[0], 255);
    EXPECT_EQ(b.data[size_t(175) * 300], 255);
    EXPECT_EQ(b.data[0], 9);
}

TEST(Merge, InvalidInput) {
    Colour a(10, 10, 1), b(10, 10, 2);
    KELVAIMG out{};
    KELVAIMG grey = b.Image();
    grey.nDepth = 8;
    EXPECT_EQ(MergeImageAPI(&out, 0, false, a.Image(), grey), kQvBadArgument);
    KELVAIMG empty = b.Image();
    empty.nImageSize = 0;
    EXPECT_EQ(MergeImageAPI(&out, 0, false, empty, a.Image()), kQvBadArgument);
    KELVAIMG none = b.Image();
    none.pData = nullptr;
    EXPECT_EQ(MergeImageAPI(&out, 0, false, a.Image(), none), kQvBadArgument);
    EXPECT_EQ(MergeImageAPI(&out, 4, false, a.Image(), b.Image()), kQvBadArgument);
}

TEST(ColourBorder, ChromaIsSmoothedAndLuminanceKept) {
    ::setenv("QV_LIBRARY_DIR", "/nonexistent", 1);
    // Drops a library loaded by an earlier test, so that the next call has to look in the folder
    // set above.
    qvdcq::FreeZarnShare();
    Colour small(60, 60, 1);
    KELVAIMG k = small.Image();
    EXPECT_EQ(KelvaEraseClrBdr(&k), kQvNoPrimitives);
    ::setenv("QV_LIBRARY_DIR", ZARN_TEST_LIB_DIR, 1);

    Colour narrow(49, 1000, 1);
    const std::vector<uint8_t> before = narrow.pixels;
    k = narrow.Image();
    EXPECT_EQ(KelvaEraseClrBdr(&k), kQvBorderBadImage);
    EXPECT_EQ(narrow.pixels, before);

    // Grey paper with a one-pixel red fringe along a column.
    Colour page(1000, 1005, 0);
    for (size_t i = 0; i < page.pixels.size(); ++i)
        page.pixels[i] = 128;
    for (int y = 0; y < 1005; ++y) {
        uint8_t* p = page.pixels.data() + (size_t(y) * 1000 + 500) * 3;
        p[0] = 200, p[1] = 100, p[2] = 100;
    }
    k = page.Image();
    ASSERT_EQ(RobinColorBorder(&k), 0);
    // Largest minus smallest channel: 0 for grey, 100 for the fringe pixel 200, 100, 100.
    auto spread = [](const uint8_t* p) {
        return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
    };
    EXPECT_LT(spread(page.At(500, 400)), 40); // from 100
    EXPECT_GT(spread(page.At(501, 400)), 2);  // the chroma spreads to the neighbours
    EXPECT_LE(spread(page.At(100, 400)),
              8); // flat paper stays near grey (the divisor is 0.9 % below the weights)
    EXPECT_NEAR(page.At(100, 400)[0], 128, 2);
    EXPECT_EQ(spread(page.At(500, 0)), 100);    // the first two rows keep their chroma
    EXPECT_EQ(spread(page.At(500, 1004)), 100); // and the last two
}

} // namespace
