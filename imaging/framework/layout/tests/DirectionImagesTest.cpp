// The direction code's grey conversion and debug images, checked with OpenCV's BMP reader.
#include "qv/layout/DirectionImages.h"

#include "qv/Paths.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

KELVAIMG colour(int width, int height, int rowbytes, std::vector<uint8_t>& px) {
    px.assign(size_t(rowbytes) * size_t(height), 255);
    KELVAIMG k{};
    k.pData = px.data();
    k.nDepth = 24;
    k.nWidth = width;
    k.nHeight = height;
    k.nLineBytes = rowbytes;
    k.nImageSize = rowbytes * height;
    k.nXReso = k.nYReso = 300;
    k.nEndX = width - 1;
    k.nEndY = height - 1;
    return k;
}

TEST(DirectionImages, GreyConversionPacksOrPadsRows) {
    for (auto [width, rowbytes, greyRow] : {std::tuple{2480, 7440, 2480}, std::tuple{2481, 7444, 2484}}) {
        std::vector<uint8_t> px;
        KELVAIMG c = colour(width, 3, rowbytes, px);
        px[0] = 255, px[1] = 0, px[2] = 0; // pure red
        const size_t lastRow = size_t(2) * size_t(rowbytes);
        px[lastRow + size_t(3 * (width - 1))] = 0; // the last pixel of the last row: cyan
        KELVAIMG g{};
        ASSERT_EQ(ConvRGB2GrayN(&c, &g), 0);
        EXPECT_EQ(g.nDepth, 8);
        EXPECT_EQ(g.nLineBytes, greyRow);
        EXPECT_EQ(g.nImageSize, c.nImageSize);
        EXPECT_EQ(g.nEndX, width - 1);
        EXPECT_EQ(g.pData[0], 76);
        EXPECT_EQ(g.pData[1], 255);
        EXPECT_EQ(g.pData[size_t(2) * size_t(greyRow) + size_t(width - 1)], (150 * 255 + 29 * 255) >> 8);
        std::free(g.pData);
    }
}

TEST(DirectionImages, BmpFilesReadBack) {
    const fs::path dir = qv::testing::makeTempDir("bmp");
    // A 1-bit image: ink (1) shows black.
    std::vector<uint8_t> bits(8 * 4, 0);
    bits[0] = 0x80; // the top-left pixel
    ASSERT_EQ(CreateBMPFile((dir / "one.bmp").c_str(), bits.data(), 1, 33, 4, 8, 300), 0);
    cv::Mat one = cv::imread((dir / "one.bmp").string(), cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one.cols, 33);
    EXPECT_EQ(one.at<uint8_t>(0, 0), 0);
    EXPECT_EQ(one.at<uint8_t>(0, 1), 255);
    EXPECT_EQ(fs::file_size(dir / "one.bmp"), 62u + 8u * 4u); // rows of 33 pixels take 8 bytes
    // An 8-bit image of width 5: rows of 8 bytes and a palette of 256 entries.
    std::vector<uint8_t> grey = {10, 20, 30, 40, 50, 0, 0, 0, 60, 70, 80, 90, 100, 0, 0, 0};
    ASSERT_EQ(CreateBMPFile((dir / "grey.bmp").c_str(), grey.data(), 8, 5, 2, 8, 200), 0);
    EXPECT_EQ(fs::file_size(dir / "grey.bmp"), 1078u + 16u);
    cv::Mat g = cv::imread((dir / "grey.bmp").string(), cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(g.empty());
    EXPECT_EQ(g.at<uint8_t>(1, 4), 100);
    // Depth 32 writes nothing.
    EXPECT_EQ(CreateBMPFile((dir / "deep.bmp").c_str(), grey.data(), 32, 1, 1, 4, 200), -2);
    EXPECT_FALSE(fs::exists(dir / "deep.bmp"));
    EXPECT_EQ(CreateBMPFile((dir / "absent" / "x.bmp").c_str(), grey.data(), 8, 5, 2, 8, 200), -3);
    // A colour page is written byte for byte: its first byte lands in the file's first (blue) place.
    std::vector<uint8_t> px;
    KELVAIMG c = colour(4, 2, 12, px);
    px[0] = 255, px[1] = 0, px[2] = 0;
    outKELVAIMG(c, (dir / "colour.bmp").c_str());
    cv::Mat bgr = cv::imread((dir / "colour.bmp").string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(bgr.empty());
    EXPECT_EQ(bgr.at<cv::Vec3b>(0, 0)[0], 255);
    EXPECT_EQ(bgr.at<cv::Vec3b>(0, 0)[1], 0);
    EXPECT_EQ(bgr.at<cv::Vec3b>(0, 0)[2], 0);
    EXPECT_EQ(bgr.at<cv::Vec3b>(1, 3), cv::Vec3b(255, 255, 255));
}

TEST(DirectionImages, DebugFilesGoBelowTheLogFolder) {
    std::vector<uint8_t> bits(4 * 4, 0xFF);
    KELVAIMG tiles[4] = {};
    for (auto& t : tiles)
        t = KELVAIMG{bits.data(), 1, 0, 20, 4, 4, 16, 200, 200, 0, 0, 19, 3};
    ASSERT_EQ(SaveDbgImageList(tiles, 0), 0);
    ASSERT_EQ(SaveDbgImageList(tiles, 0), 0);
    const fs::path logs = qv::paths::logsDir();
    EXPECT_TRUE(fs::exists(logs / "KELVACMUKI_0_3.bmp"));
    EXPECT_TRUE(fs::exists(logs / "KELVACMUKI_1_0.bmp")); // the next free number
    ASSERT_EQ(write_rtn_value(2, 3, 1, 0, 4, 77), 0);
    std::ifstream f(logs / "KELVACMuki_rtn.csv");
    std::string line((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(line, "2ページ↓,1STEP,STEP2=0,4番目で決定,77\r");
    // The DIB block: header, two palette entries, bottom-up rows.
    void* dib = ConvertDIB(&tiles[0]);
    ASSERT_NE(dib, nullptr);
    const auto* b = static_cast<const uint8_t*>(dib);
    EXPECT_EQ(b[0], 40);
    EXPECT_EQ(b[14], 1);
    EXPECT_EQ(b[32], 2);
    EXPECT_EQ(b[40], 255); // white first
    std::free(dib);
}

} // namespace
