// The device layer's image services over the image framework: JPEG bands, grey copies and image
// files, with real JPEG data.
#include "FrameworkImageServices.h"

#include "qv/testing/TestEnv.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using qv::device::QVIMG;
using qv::resident::scan::FrameworkImageServices;

namespace {

// 64 × 80 pixels: the top 40 lines white, the lower 40 dark grey.
QImage twoBandPage() {
    QImage page(64, 80, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (int y = 40; y < 80; ++y)
        for (int x = 0; x < 64; ++x)
            page.setPixel(x, y, qRgb(30, 30, 30));
    return page;
}

QByteArray jpegOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG", 100));
    return bytes;
}

// The bytes of the image's pixels, row by row, without the rows' padding.
std::vector<uint8_t> pixelBytes(const QVIMG& img) {
    std::vector<uint8_t> bytes;
    if (!img.pixels) return bytes;
    const size_t packed = size_t(img.width) * size_t(img.bitsPerPixel / 8);
    EXPECT_GE(img.rowBytes, packed);
    for (int y = 0; y < img.height; ++y)
        bytes.insert(bytes.end(), img.row(y), img.row(y) + packed);
    return bytes;
}
int maxByte(const QVIMG& img) {
    const auto bytes = pixelBytes(img);
    return bytes.empty() ? -1 : *std::max_element(bytes.begin(), bytes.end());
}
int minByte(const QVIMG& img) {
    const auto bytes = pixelBytes(img);
    return bytes.empty() ? -1 : *std::min_element(bytes.begin(), bytes.end());
}

} // namespace

TEST(FrameworkImageServices, ReadsTheAskedBandAndItsGreyCopy) {
    FrameworkImageServices svc;
    const QByteArray jpeg = jpegOf(twoBandPage());
    const auto* data = reinterpret_cast<const uint8_t*>(jpeg.constData());

    QVIMG band;
    ASSERT_EQ(svc.ReadJPEGForSubImage(data, uint32_t(jpeg.size()), 16, 56, {}, &band), 0u);
    EXPECT_EQ(band.width, 64);
    EXPECT_EQ(band.height, 16);
    const int bytesPerPixel = band.bitsPerPixel / 8;
    ASSERT_TRUE(bytesPerPixel == 3 || bytesPerPixel == 4) << band.bitsPerPixel;
    const auto bandBytes = pixelBytes(band);
    ASSERT_EQ(bandBytes.size(), size_t(64 * 16 * bytesPerPixel));
    // The last byte of a pixel is blue in both layouts.
    EXPECT_LT(bandBytes[bytesPerPixel - 1], 60) << "the band is cut from the dark half";
    EXPECT_LT(bandBytes.back(), 60);

    band.xResolution = band.yResolution = 300;
    QVIMG grey;
    ASSERT_EQ(svc.GetScaleCopy(band, &grey), 0u);
    EXPECT_EQ(grey.bitsPerPixel, 8);
    EXPECT_EQ(grey.width, 64);
    EXPECT_EQ(grey.height, 16);
    ASSERT_EQ(pixelBytes(grey).size(), size_t(64 * 16));
    EXPECT_GT(minByte(grey), 10);
    EXPECT_LT(maxByte(grey), 60);
    EXPECT_EQ(grey.xResolution, 300);

    // A band that does not fit the page reads the whole page; the top stays white.
    QVIMG whole;
    ASSERT_EQ(svc.ReadJPEGForSubImage(data, uint32_t(jpeg.size()), 100, 0, {}, &whole), 0u);
    EXPECT_EQ(whole.height, 80);
    EXPECT_GT(whole.row(0)[whole.bitsPerPixel / 8 - 1], 220);

    // A grey image is its own grey copy.
    QVIMG again;
    ASSERT_EQ(svc.GetScaleCopy(grey, &again), 0u);
    EXPECT_EQ(again.pixels, grey.pixels);

    // A page without the printed header of a carrier sheet is none.
    uint32_t half = 7, front = 7;
    EXPECT_FALSE(svc.IsCarrierSheet(grey, 80, 0, {}, &half, &front));
}

// A side the scanner hands over as a grey JPEG is read as one byte a pixel, and is its own grey copy.
TEST(FrameworkImageServices, ReadsAGreyJpegSide) {
    FrameworkImageServices svc;
    const QByteArray jpeg = jpegOf(twoBandPage().convertToFormat(QImage::Format_Grayscale8));
    const auto* data = reinterpret_cast<const uint8_t*>(jpeg.constData());
    QVIMG band;
    ASSERT_EQ(svc.ReadJPEGForSubImage(data, uint32_t(jpeg.size()), 16, 56, {}, &band), 0u);
    EXPECT_EQ(band.bitsPerPixel, 8);
    ASSERT_EQ(pixelBytes(band).size(), size_t(64 * 16));
    EXPECT_LT(maxByte(band), 60) << "the band is cut from the dark half";
    QVIMG grey;
    ASSERT_EQ(svc.GetScaleCopy(band, &grey), 0u);
    EXPECT_EQ(grey.pixels, band.pixels);
}

TEST(FrameworkImageServices, RefusesBadInput) {
    FrameworkImageServices svc;
    const uint8_t junk[] = {0xFF, 0xD8, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05};
    QVIMG out;
    EXPECT_NE(svc.ReadJPEGForSubImage(junk, sizeof junk, 4, 0, {}, &out), 0u);
    EXPECT_NE(svc.ReadJPEGForSubImage(nullptr, 10, 4, 0, {}, &out), 0u);

    QVIMG shortImage;
    shortImage.width = 10;
    shortImage.height = 10;
    shortImage.bitsPerPixel = 24;
    static const uint8_t bytes[20] = {};
    shortImage.pixels = std::shared_ptr<const uint8_t>(bytes, [](const uint8_t*) {});
    shortImage.rowBytes = 2; // fewer bytes a row than its pixels take
    QVIMG grey;
    EXPECT_NE(svc.GetScaleCopy(shortImage, &grey), 0u);
    shortImage.bitsPerPixel = 1;
    EXPECT_NE(svc.GetScaleCopy(shortImage, &grey), 0u);

    EXPECT_NE(svc.ReadQVIMGFromPath(qv::testing::testRoot() + "/none.jpg", &out), 0u);
}

TEST(FrameworkImageServices, ReadsAnImageFile) {
    FrameworkImageServices svc;
    const std::string path = qv::testing::testRoot() + "/page.jpg";
    ASSERT_TRUE(twoBandPage().save(QString::fromStdString(path), "JPEG", 95));
    QVIMG img;
    ASSERT_EQ(svc.ReadQVIMGFromPath(path, &img), 0u);
    EXPECT_EQ(img.width, 64);
    EXPECT_EQ(img.height, 80);
    EXPECT_EQ(pixelBytes(img).size(), size_t(64 * 80 * (img.bitsPerPixel / 8)));
}
