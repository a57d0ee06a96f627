/*
 * Checks the diffusion of 8-bit grey pages into one-bit images, at the same size and doubled, and
 * a separate doubling of a grey region. Each case runs with and without the primitive library
 * bound, and the expected values are the same for both. A diffusion call returns a new image and
 * rewrites the description it is given, so each call that should succeed gets a fresh description.
 * The meaning of a set bit depends on the variant: black for ErrorDifusion2, white for the other
 * three.
 */
#include "Bindings.h"

#include <qv/synth/SynthImage.h>

namespace {

using qvfwtest::BothBindings;

// The leftmost pixel is the highest bit of its byte: x = 10 is read from byte 1 after a shift by
// 5. The raw bit is returned, so the caller must know whether it stands for black or white.
bool Bit(const QVIMG* img, int x, int y) {
    return (img->pData[size_t(y) * img->nBPL + x / 8] >> (7 - x % 8)) & 1;
}

// The component argument is ignored because an 8-bit page has only one.
QVIMG* FromSynth(const qv::synth::Page& page) {
    return qvfwtest::MakeImage(page.width, page.height, 8, [&](int x, int y, int) { return page.at(x, y); });
}

class Diffusion : public BothBindings {};

TEST_P(Diffusion, WorkingLevelsFollowThePageThreshold) {
    struct Case {
        int32_t threshold, darklevel;
        qvfw::DiffusionLevels expected;
    };
    // In every row the first four levels keep steps of 30, 50 and 40, as in 210, 180, 130, 90; the
    // threshold and darklevel move them together. The last level stands apart: 10 for darklevel 4,
    // 5 for 5 and 30 for the others. A larger darklevel need not raise the levels: 190 with 7
    // starts at 220, while 185 with 5 starts at 255.
    for (const Case& c : {Case{150, 0, {210, 180, 130, 90, 30}}, Case{230, 0, {230, 200, 150, 110, 30}},
                          Case{195, 4, {255, 225, 175, 135, 10}}, Case{194, 4, {254, 224, 174, 134, 10}},
                          Case{185, 5, {255, 225, 175, 135, 5}}, Case{190, 7, {220, 190, 140, 100, 30}},
                          Case{190, -5, {140, 110, 60, 20, 30}}}) {
        const qvfw::DiffusionLevels l = qvfw::WorkingLevels(c.threshold, c.darklevel);
        EXPECT_EQ(l.white, c.expected.white) << c.threshold << " " << c.darklevel;
        EXPECT_EQ(l.black, c.expected.black) << c.threshold << " " << c.darklevel;
        EXPECT_EQ(l.diffuse, c.expected.diffuse) << c.threshold << " " << c.darklevel;
        EXPECT_EQ(l.floor, c.expected.floor) << c.threshold << " " << c.darklevel;
        EXPECT_EQ(l.edge, c.expected.edge) << c.threshold << " " << c.darklevel;
    }
}

TEST_P(Diffusion, WhiteStaysWhiteInEverySense) {
    QVIMG* page = qvfwtest::MakeImage(40, 30, 8, [](int, int, int) { return uint8_t(255); });
    using Fn = OSErr (*)(QVIMG*, ImageDescriptionExHandle, QVIMG**, int32_t, int32_t*);
    // Each entry holds the variant, whether a set bit is black, and the factor by which it
    // enlarges the page.
    for (const auto& [fn, blackSet, scale] :
         {std::tuple{Fn(qvfw::ErrorDifusion), false, 1}, std::tuple{Fn(qvfw::ErrorDifusion2), true, 2},
          std::tuple{Fn(qvfw::ErrorDifusion3), false, 2}, std::tuple{Fn(qvfw::ErrorDifusion5), false, 2}}) {
        // Made anew for each variant, because the call changes its depth and resolution; the
        // source page is shared by all four.
        ImageDescriptionExHandle desc = qvfwtest::DescFor(page, 200);
        QVIMG* out = nullptr;
        ASSERT_EQ(fn(page, desc, &out, 0, nullptr), 0);
        ASSERT_EQ(out->nWidth, 40 * scale);
        bool white = true;
        // All pixels are folded into one flag, so a bad variant gives one failure rather than
        // thousands.
        for (int y = 0; y < out->nHeight; ++y)
            for (int x = 0; x < out->nWidth; ++x)
                white = white && Bit(out, x, y) != blackSet;
        EXPECT_TRUE(white) << scale << blackSet;
        EXPECT_EQ((*desc)->depth, 1);
        // Resolution grows with the pixel count, so the printed size stays the same: 200 dpi
        // becomes 400 when doubled.
        EXPECT_EQ((*desc)->hRes, 200 * scale);
        QvSvcDisposeQVIMG(out);
        qvfw::DisposeHandle(desc);
    }
    QvSvcDisposeQVIMG(page);
}

TEST_P(Diffusion, DoubledPageSetsBitsForBlack) {
    // 100 x 100 at 200 dpi with a black square drawn in the middle.
    const uint8_t paper[3] = {255, 255, 255}, ink[3] = {0, 0, 0};
    qv::synth::Canvas canvas(100, 100, 200, 1, paper);
    // Doubling moves the square's columns and rows 40 to 59 to 80 to 119. The checks at 81 and 100
    // are therefore just inside its corner and in its middle, and 20 is well out on the paper.
    canvas.rect(40, 40, 20, 20, ink);
    QVIMG* page = FromSynth(canvas.finish());
    ImageDescriptionExHandle desc = qvfwtest::DescFor(page, 200);
    QVIMG* out = nullptr;
    ASSERT_EQ(qvfw::ErrorDifusion2(page, desc, &out, 0, nullptr), 0);
    EXPECT_EQ(out->nWidth, 200);
    EXPECT_EQ(out->nHeight, 200);
    EXPECT_EQ((*desc)->width, 200);
    EXPECT_EQ((*desc)->vRes, 400);
    // The size counts whole rows of nBPL bytes, padding included.
    EXPECT_EQ((*desc)->dataSize, out->nBPL * 200);
    EXPECT_TRUE(Bit(out, 100, 100));
    EXPECT_TRUE(Bit(out, 81, 81));
    EXPECT_FALSE(Bit(out, 20, 20));
    QvSvcDisposeQVIMG(out);
    qvfw::DisposeHandle(desc);
    QvSvcDisposeQVIMG(page);
}

TEST_P(Diffusion, SameSizeBorderStaysWhite) {
    QVIMG* page = qvfwtest::MakeImage(20, 20, 8, [](int, int, int) { return uint8_t(0); });
    // The white margin depends on the resolution: two pixels at 300 dpi and four at 400. The page
    // is black throughout, so white in the result can come only from the margin.
    for (const auto& [dpi, border] : {std::pair{300, 2}, std::pair{400, 4}}) {
        ImageDescriptionExHandle desc = qvfwtest::DescFor(page, dpi);
        QVIMG* out = nullptr;
        ASSERT_EQ(qvfw::ErrorDifusion(page, desc, &out, 0, nullptr), 0);
        // Looks at the innermost margin lines. At 300 dpi these are row 1, column 1 and row 18; at
        // 400 dpi row 3, column 3 and row 16.
        for (int i = 0; i < 20; ++i) {
            EXPECT_TRUE(Bit(out, i, border - 1)) << dpi; // set bits are white here
            EXPECT_TRUE(Bit(out, border - 1, i)) << dpi;
            EXPECT_TRUE(Bit(out, i, 20 - border)) << dpi;
        }
        // The first pixel inside the margin must be black already, so a margin that is too wide
        // fails as well.
        EXPECT_FALSE(Bit(out, border, border)) << dpi;
        EXPECT_FALSE(Bit(out, 10, 10)) << dpi;
        QvSvcDisposeQVIMG(out);
        qvfw::DisposeHandle(desc);
    }
    QvSvcDisposeQVIMG(page);
}

TEST_P(Diffusion, BadInputMakesNothing) {
    QVIMG* colour = qvfwtest::MakeImage(8, 8, 24, [](int, int, int) { return uint8_t(9); });
    ImageDescriptionExHandle desc = qvfwtest::DescFor(colour, 200);
    // A non-null start value shows that the failing call sets the output to null itself. It points
    // at no image and must never be disposed of.
    QVIMG* out = reinterpret_cast<QVIMG*>(1);
    EXPECT_EQ(qvfw::ErrorDifusion(colour, desc, &out, 0, nullptr), -50);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(qvfw::ErrorDifusion3(nullptr, desc, &out, 0, nullptr), -50);
    // The refused calls leave the description as it was.
    EXPECT_EQ((*desc)->depth, 24);
    QvSvcDisposeQVIMG(colour);
    qvfw::DisposeHandle(desc);
}

// A white page of a width that does not fill whole groups of sixteen columns, with noise, a ramp,
// strokes and near-white specks everywhere, gives in each doubled variant the bits it always gave:
// digests of the pixel-by-pixel diffusion.
TEST_P(Diffusion, DoubledNoisePagesGiveTheirKnownBits) {
    // A fixed seed and 32-bit wrap-around give the same noise on every run, which the stored
    // digests rely on.
    uint32_t seed = 2024;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    QVIMG* page = qvfwtest::MakeImage(203, 61, 8, [&](int x, int y, int) {
        // Drawn for every pixel before any branch returns, so the shapes below do not shift the
        // noise of the pixels after them. Moving this line would change the page and with it every
        // digest.
        const uint32_t r = next();
        if (x >= 37 && x < 71 && y >= 5 && y < 31) return uint8_t(r % 256);
        // The ramp ends at 120 + 80 + 6 = 206, so it never overflows a byte.
        if (x >= 100 && x < 181 && y >= 20 && y < 51) return uint8_t(120 + (x - 100) + (y % 7));
        if (x == 15 || x == 190 || y == 55) return uint8_t(30);
        // Dashes in the first column of a group of sixteen after the margin, at either distance.
        if ((x == 129 || x == 130) && y >= 40 && y < 44) return uint8_t(60);
        // About one pixel in 23 becomes a speck of 40 to 255, since the remainder is at most 215;
        // the rest is paper.
        return uint8_t(r % 23 == 0 ? 40 + (r >> 5) % 216 : 255);
    });
    using Fn = OSErr (*)(QVIMG*, ImageDescriptionExHandle, QVIMG**, int32_t, int32_t*);
    const struct {
        Fn fn;
        int32_t hRes, darklevel;
        uint64_t digest;
    } cases[] = {{qvfw::ErrorDifusion3, 200, 0, 15647339041932359451ull},
                 {qvfw::ErrorDifusion3, 400, 0, 1879867658332929722ull},
                 {qvfw::ErrorDifusion3, 200, 4, 9068863564181173613ull},
                 {qvfw::ErrorDifusion5, 100, 2, 16880248027699224392ull},
                 {qvfw::ErrorDifusion5, 200, -3, 9504953396802802268ull}};
    for (const auto& c : cases) {
        ImageDescriptionExHandle desc = qvfwtest::DescFor(page, c.hRes);
        QVIMG* out = nullptr;
        ASSERT_EQ(c.fn(page, desc, &out, c.darklevel, nullptr), 0);
        uint64_t h = 1469598103934665603ull;
        int black = 0;
        for (int y = 0; y < out->nHeight; ++y)
            for (int x = 0; x < out->nWidth; ++x) {
                // Each bit is mixed in by xor and then a multiplication that wraps at 64 bits, so
                // the digest depends on the order of the pixels. Walking by columns or changing
                // the start value would invalidate all the stored numbers. Row padding is not
                // included.
                h = (h ^ uint64_t(Bit(out, x, y))) * 1099511628211ull;
                black += Bit(out, x, y) ? 0 : 1;
            }
        // Guards against a nearly blank result; the doubled page has 406 x 122 = 49532 pixels.
        EXPECT_GT(black, 1000) << c.hRes << " " << c.darklevel;
        EXPECT_EQ(h, c.digest) << c.hRes << " " << c.darklevel;
        QvSvcDisposeQVIMG(out);
        qvfw::DisposeHandle(desc);
    }
    QvSvcDisposeQVIMG(page);
}

TEST_P(Diffusion, GreyScaleDoublesTheRegion) {
    std::vector<uint8_t> px = {0, 100, 200, 50, 150, 250, 100, 200, 0};
    // A 3 x 3 grey page at 150 dpi. The region's end coordinates are inclusive, so 0 to 2 covers
    // all of it.
    KELVAIMG src{px.data(), 8, 0, 3, 3, 3, 9, 150, 150, 0, 0, 2, 2};
    std::vector<uint8_t> out(36, 1);
    KELVAIMG dst{};
    // The caller provides the buffer and its row length; the call fills in the size and resolution
    // checked below.
    dst.pData = out.data();
    dst.nLineBytes = 6;
    const int32_t doubling[2] = {20, 0}, other[2] = {10, 0};
    EXPECT_EQ(qvfw::Kelva_gray_scale(&src, other, &dst), -3);
    ASSERT_EQ(qvfw::Kelva_gray_scale(&src, doubling, &dst), 0);
    EXPECT_EQ(dst.nWidth, 6);
    EXPECT_EQ(dst.nXReso, 300);
    // New pixels are averages of their neighbours: 50 lies between 0 and 100, and 75 is the mean
    // of 0, 100, 50 and 150. The last source column and row are repeated instead: the second row
    // ends in 200, not in the 225 between 200 and 250.
    const uint8_t expected[36] = {0,   50,  100, 150, 200, 200, 25,  75,  125, 175, 200, 200,
                                  50,  100, 150, 200, 250, 250, 75,  125, 175, 150, 250, 250,
                                  100, 100, 200, 200, 0,   0,   100, 100, 200, 200, 0,   0};
    // The buffer was filled with 1, a value not found in the table, so a byte left unwritten shows
    // up.
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(out[size_t(i)], expected[i]) << i;
    src.nEndX = src.nEndY = 1; // a 2 x 2 region
    EXPECT_EQ(qvfw::Kelva_gray_scale(&src, doubling, &dst), -1);
}

// Without this instantiation the TEST_P cases above have no parameter to run with.
QVFW_BOTH_BINDINGS(Diffusion);

} // namespace
