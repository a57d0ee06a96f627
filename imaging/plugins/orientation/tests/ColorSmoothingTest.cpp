#include "ColorSmoothing.h"
#include "Binding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using zarn::CLUSTERINFO;

struct Image {
    std::vector<uint8_t> pixels;
    ZarnImageInfo info{};
};

Image MakeColour(int width, int height, int dpi, const std::function<void(int, int, uint8_t*)>& fill) {
    Image im;
    im.pixels.resize(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            fill(x, y, &im.pixels[(size_t(y) * size_t(width) + size_t(x)) * 3]);
    im.info.infoSize = 40;
    im.info.depth = 24;
    im.info.reserved1 = 1;
    im.info.resolution = uint16_t(dpi);
    im.info.width = width;
    im.info.height = height;
    im.info.rowbytes = width * 3;
    im.info.size = uint32_t(im.pixels.size());
    im.info.data = im.pixels.data();
    return im;
}

// Paper of slightly varying white with a flat red-ish ink block and a dark frame line.
void Card(int x, int y, uint8_t* p) {
    if (x >= 60 && x < 200 && y >= 50 && y < 150) {
        p[0] = 180, p[1] = 40, p[2] = 50;
    } else {
        const uint8_t v = uint8_t(246 + (x * 7 + y * 3) % 5);
        p[0] = v, p[1] = v, p[2] = v;
    }
}

TEST(ColorSmoothing, ClusterWideningAndNarrowing) {
    struct Case {
        CLUSTERINFO in;
        int level;
        CLUSTERINFO out;
    };
    for (const Case& c :
         {Case{{100, 120, 110}, 5, {95, 125, 110}}, Case{{100, 120, 110}, -2, {109, 111, 110}},
          Case{{2, 253, 100}, 5, {0, 255, 100}}, Case{{105, 108, 106}, -3, {105, 107, 106}}}) {
        CLUSTERINFO k = c.in;
        zarn::ModifyClusterInfo(k, c.level);
        EXPECT_EQ(k.min, c.out.min) << c.level;
        EXPECT_EQ(k.max, c.out.max) << c.level;
        EXPECT_EQ(k.rpr, c.out.rpr);
    }
}

TEST(ColorSmoothing, PeaksArePlateausReducedToTheirMiddle) {
    int h[256] = {};
    h[10] = 5;                                      // a one-level peak
    h[40] = h[41] = h[42] = h[43] = 9;              // a plateau: middle (40 + 44) / 2 = 42
    h[100] = 3, h[101] = 7, h[102] = 7, h[103] = 8; // a rising shelf is no peak; 103 is
    h[255] = 4;                                     // the end of the range counts as lower
    unsigned char flags[256];
    zarn::MarkPeaks(h, 256, flags);
    zarn::MergePeaks(flags, 256);
    std::vector<int> marked;
    for (int i = 0; i < 256; ++i)
        if (flags[i] != 0) marked.push_back(i);
    EXPECT_EQ(marked, (std::vector<int>{10, 42, 103, 255}));

    int flat[256];
    for (int& v : flat)
        v = 3;
    zarn::MarkPeaks(flat, 256, flags);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(flags[i], 0) << i;
    int smoothed[256];
    zarn::SmoothHistogram(flat, smoothed);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(smoothed[i], 3) << i;
}

TEST(ColorSmoothing, ChannelOrderAndNeighbours) {
    zarn::CLUSTERINFORGB c;
    c.rmean = 180, c.gmean = 40, c.bmean = 50; // red > blue > green, blue and green 10 apart
    const uint8_t ordered[3] = {170, 45, 60}, swapped[3] = {170, 60, 45}, dull[3] = {30, 40, 50};
    EXPECT_TRUE(zarn::IsSimilarColor(ordered, c));
    EXPECT_FALSE(zarn::IsSimilarColor(swapped, c));
    EXPECT_FALSE(zarn::IsSimilarColor(dull, c));
    c.gmean = 45; // blue and green 5 apart: their order no longer matters
    EXPECT_TRUE(zarn::IsSimilarColor(swapped, c));
}

TEST(ColorSmoothing, PixelsInsideAColourTakeItsMeanAndEdgesKeepTheirValues) {
    Image src = MakeColour(300, 200, 300, Card);
    Image dst = MakeColour(300, 200, 300, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = 1; });
    ASSERT_EQ(zarn::ColorSmoothing(&src.info, 5, false, false, 0, &dst.info), kZarnSmoothDone);
    auto at = [](const Image& im, int x, int y) { return &im.pixels[(size_t(y) * 300 + size_t(x)) * 3]; };
    // Paper everywhere inside takes one colour, the mean of its samples.
    const uint8_t* paper = at(dst, 10, 10);
    EXPECT_GE(paper[0], 246);
    EXPECT_LE(paper[0], 250);
    for (auto [x, y] : {std::pair{20, 180}, std::pair{250, 30}, std::pair{299, 199}})
        EXPECT_EQ(std::vector<uint8_t>(at(dst, x, y), at(dst, x, y) + 3),
                  std::vector<uint8_t>(paper, paper + 3));
    const uint8_t* ink = at(dst, 100, 100);
    EXPECT_EQ(std::vector<uint8_t>(ink, ink + 3), (std::vector<uint8_t>{180, 40, 50}));
    // On the border between paper and ink the neighbours lie in two boxes: the pixel keeps its value.
    EXPECT_EQ(std::vector<uint8_t>(at(dst, 59, 100), at(dst, 59, 100) + 3),
              std::vector<uint8_t>(at(src, 59, 100), at(src, 59, 100) + 3));
    EXPECT_EQ(at(dst, 60, 100)[0], 180);

    // Whitening the background turns the largest colour, the paper, white.
    ASSERT_EQ(zarn::ColorSmoothing(&src.info, 5, true, false, 0, &dst.info), kZarnSmoothDone);
    EXPECT_EQ(at(dst, 10, 10)[0], 255);
    EXPECT_EQ(at(dst, 100, 100)[0], 180);
}

TEST(ColorSmoothing, AnEvenSpreadOfLevelsHasNoColour) {
    Image src = MakeColour(1024, 1024, 300, [](int x, int y, uint8_t* p) {
        p[0] = p[1] = p[2] = uint8_t((x / 8 + ((1023 - y) / 8) * 128) % 256);
    });
    Image dst = MakeColour(1024, 1024, 300, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = 7; });
    EXPECT_EQ(zarn::ColorSmoothing(&src.info, 5, false, false, 0, &dst.info), kZarnSmoothNoColour);
    EXPECT_EQ(dst.pixels[0], 7); // not written
}

TEST(ColorSmoothing, TheExportRefusesWhatItCannotSmooth) {
    Image src = MakeColour(40, 30, 300, Card);
    Image dst = MakeColour(40, 30, 300, Card);
    ZarnImageInfo grey = src.info;
    grey.depth = 8;
    ZarnImageInfo noBuffer = dst.info;
    noBuffer.data = nullptr;
    ZarnImageInfo lowDpi = src.info;
    lowDpi.resolution = 37; // a sampling step of 0 would never advance
    ZarnImageInfo noDpi = src.info;
    noDpi.resolution = 0;
    EXPECT_EQ(zarnColorSmoothing(nullptr, 5, false, false, 0, &dst.info), kZarnSmoothBadArgument);
    EXPECT_EQ(zarnColorSmoothing(&src.info, 5, false, false, 0, nullptr), kZarnSmoothBadArgument);
    EXPECT_EQ(zarnColorSmoothing(&grey, 5, false, false, 0, &dst.info), kZarnSmoothBadArgument);
    EXPECT_EQ(zarnColorSmoothing(&src.info, 5, false, false, 0, &noBuffer), kZarnSmoothBadArgument);
    EXPECT_EQ(zarnColorSmoothing(&lowDpi, 5, false, false, 0, &dst.info), kZarnSmoothBadArgument);
    EXPECT_EQ(zarnColorSmoothing(&noDpi, 5, false, false, 0, &dst.info), kZarnSmoothBadArgument);
    lowDpi.resolution = 38;
    EXPECT_NE(zarnColorSmoothing(&lowDpi, 5, false, false, 0, &dst.info), kZarnSmoothBadArgument);
}

TEST(ColorSmoothing, TheAlternativeAnalysisKeepsAchromaticDetailSharp) {
    ::setenv("QV_LIBRARY_DIR", ZARN_TEST_LIB_DIR, 1);
    ASSERT_EQ(zarn::BindLibraries(ZARN_TEST_LIB_DIR), 0);
    // A noisy coloured area with black text strokes on white.
    Image src = MakeColour(240, 160, 300, [](int x, int y, uint8_t* p) {
        if (x >= 40 && x < 200 && y >= 40 && y < 120) {
            const int n = (x * 13 + y * 7) % 21 - 10;
            p[0] = uint8_t(60 + n), p[1] = uint8_t(120 - n), p[2] = uint8_t(200 + n / 2);
        } else if ((x / 4) % 5 == 0 && y > 130 && y < 150) {
            p[0] = p[1] = p[2] = 10;
        } else {
            p[0] = p[1] = p[2] = 250;
        }
    });
    Image dst = MakeColour(240, 160, 300, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = 0; });
    ASSERT_EQ(zarn::ColorSmoothing(&src.info, 0, false, true, 0, &dst.info), kZarnSmoothDone);
    // Achromatic detail and the border are the source's; where the median is refused (the primitive
    // takes only a 3 x 3 window) the coloured area keeps its own pixels, never the caller's bytes.
    EXPECT_EQ(dst.pixels, src.pixels);
    zarn::UnbindLibraries();
}

} // namespace
