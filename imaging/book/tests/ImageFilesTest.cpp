// The engine's diagnostic image files: the bitmap writer's layout, and the saver's choice by extension.
#include "CornerSearch.h"

#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

} // namespace

TEST(ImageFilesTest, TheBitmapWriterLaysOutGreyAndColourRows) {
    const std::string dir = qv::testing::makeTempDir();
    // Grey, 3 x 2, flipped: the last source row is stored first, each row padded with white.
    unsigned char grey[6] = {1, 2, 3, 4, 5, 6};
    const std::string g = dir + "/grey.bmp";
    ASSERT_EQ(dewarp::WriteMiddleFile1(grey, 3, 2, 2, 1, g.c_str()), 1);
    std::vector<unsigned char> b = readAll(g);
    ASSERT_EQ(b.size(), 14u + 40 + 1024 + 2 * 4);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(le32(b, 2), b.size());
    EXPECT_EQ(le32(b, 10), 14u + 40 + 1024);
    EXPECT_EQ(le32(b, 18), 3u);
    EXPECT_EQ(le32(b, 22), 2u);
    EXPECT_EQ(b[28], 8);
    EXPECT_EQ(le32(b, 46), 256u);
    EXPECT_EQ(std::vector<unsigned char>(b.begin() + 54 + 4 * 200, b.begin() + 54 + 4 * 201),
              (std::vector<unsigned char>{200, 200, 200, 0}));
    EXPECT_EQ(std::vector<unsigned char>(b.begin() + 1078, b.end()),
              (std::vector<unsigned char>{4, 5, 6, 255, 1, 2, 3, 255}));
    // Colour, 5 x 2 in rows padded to 16 bytes, not flipped: the rows as they are stored.
    std::vector<unsigned char> colour(32);
    for (size_t i = 0; i < colour.size(); ++i)
        colour[i] = uint8_t(i);
    const std::string c = dir + "/colour.bmp";
    ASSERT_EQ(dewarp::WriteMiddleFile1(colour.data(), 5, 2, 3, 0, c.c_str()), 1);
    b = readAll(c);
    ASSERT_EQ(b.size(), 54u + 32);
    EXPECT_EQ(b[28], 24);
    EXPECT_EQ(le32(b, 46), 0u);
    EXPECT_EQ(std::vector<unsigned char>(b.begin() + 54, b.end()), colour);
    // What it refuses.
    EXPECT_EQ(dewarp::WriteMiddleFile1(nullptr, 3, 2, 2, 1, g.c_str()), 0);
    EXPECT_EQ(dewarp::WriteMiddleFile1(grey, 0, 2, 2, 1, g.c_str()), 0);
    EXPECT_EQ(dewarp::WriteMiddleFile1(grey, 3, 2, 4, 1, g.c_str()), 0);
    EXPECT_EQ(dewarp::WriteMiddleFile1(grey, 3, 2, 2, 1, (dir + "/none/grey.bmp").c_str()), 0);
}

TEST(ImageFilesTest, TheSaverWritesByTheExtension) {
    const std::string dir = qv::testing::makeTempDir();
    // A 4 x 2 colour image, blue, green, red in memory: pure red, rows of 16 bytes (4 to spare).
    const int width = 4, height = 2, stride = 16;
    std::vector<unsigned char> red(size_t(stride) * height, 7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = red.data() + y * stride + x * 3;
            p[0] = 0, p[1] = 0, p[2] = 255;
        }
    const std::string jpg = dir + "/red.JPG";
    EXPECT_EQ(dewarp::save_image_to_path(red.data(), width, height, 24, stride, jpg.c_str()), 0);
    // The caller's pixels are left in red, green, blue order, the spare bytes untouched.
    EXPECT_EQ(red[0], 255);
    EXPECT_EQ(red[2], 0);
    EXPECT_EQ(red[12], 7);
    const std::vector<unsigned char> file = readAll(jpg);
    ASSERT_FALSE(file.empty());
    tjhandle decoder = tjInitDecompress();
    ASSERT_NE(decoder, nullptr);
    int w = 0, h = 0, sampling = 0, space = 0;
    ASSERT_EQ(tjDecompressHeader3(decoder, file.data(), file.size(), &w, &h, &sampling, &space), 0);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    ASSERT_EQ(tjDecompress2(decoder, file.data(), file.size(), rgb.data(), w, 0, h, TJPF_RGB, 0), 0);
    tjDestroy(decoder);
    EXPECT_GT(rgb[0], 200);
    EXPECT_LT(rgb[1], 60);
    EXPECT_LT(rgb[2], 60);

    // A bitmap from rows that are not padded, and the packed colour saver pads them.
    std::vector<unsigned char> packed(size_t(13) * 3 * 2, 9);
    const std::string bmp = dir + "/packed.bmp";
    EXPECT_EQ(dewarp::save_image_to_path(packed.data(), 13, 2, 24, 39, bmp.c_str()), 0);
    EXPECT_EQ(readAll(bmp).size(), 54u + 2 * 40);
    const std::string mac = dir + "/mac.bmp";
    EXPECT_EQ(dewarp::save_color_bmp_mac(13, 2, packed.data(), false, mac.c_str()), 0);
    const std::vector<unsigned char> b = readAll(mac);
    ASSERT_EQ(b.size(), 54u + 2 * 40);
    EXPECT_EQ(b[54 + 38], 9);
    EXPECT_EQ(b[54 + 39], 0);
    EXPECT_EQ(dewarp::save_color_bmp_mac(13, 2, nullptr, false, mac.c_str()), -1);
    EXPECT_EQ(dewarp::save_color_bmp_mac(0, 2, packed.data(), false, mac.c_str()), -1);
    // Another extension writes nothing.
    const std::string png = dir + "/red.png";
    EXPECT_EQ(dewarp::save_image_to_path(red.data(), width, height, 24, stride, png.c_str()), 0);
    EXPECT_TRUE(readAll(png).empty());
}
