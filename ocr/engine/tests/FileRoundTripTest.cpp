// Files written by the engine read back by an independent reader (libtiff) and by the engine's own.
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "lineexe/ImageReaders.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <string>
#include <vector>

TEST(GlyphreadFileRoundTrip, TiffReadsBackWithLibtiff) {
    const std::string path = qv::testing::makeTempDir("tiffrt") + "/page.tif";
    std::vector<uint8_t> rows(4 * 3, 0); // 27 pixels wide: 4 bytes per DIB row
    rows[0] = 0x80;
    // Pixel 26 is the last of the row: byte 3, bit 2, so 0x80 >> 2 = 0x20. Losing the partly
    // filled last byte would show here.
    rows[4 + 3] = 0x20; // pixel 26 of row 1
    rows[8 + 1] = 0xFF;
    BITMAPINFO* d = CreateBinaryDIB(rows.data(), 27, 3);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(SaveTiffFile(d, 200, path.c_str()), 1);

    TIFFSetWarningHandler(nullptr);
    TIFF* t = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(t, nullptr);
    uint32_t w = 0, h = 0;
    uint16_t bps = 0, photometric = 0;
    float xres = 0;
    ASSERT_TRUE(TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w));
    ASSERT_TRUE(TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h));
    TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres);
    EXPECT_EQ(w, 27u);
    EXPECT_EQ(h, 3u);
    EXPECT_EQ(bps, 1);
    EXPECT_EQ(photometric, PHOTOMETRIC_MINISBLACK);
    EXPECT_FLOAT_EQ(xres, 200.0f);
    // 27 one-bit pixels take 4 bytes in a TIFF row too, so the comparison of 4 bytes stays inside
    // the buffer and includes the 5 padding bits, which are zero in every row.
    std::vector<uint8_t> line(static_cast<size_t>(TIFFScanlineSize(t)));
    for (uint32_t y = 0; y < h; ++y) {
        ASSERT_EQ(TIFFReadScanline(t, line.data(), y), 1);
        EXPECT_EQ(std::memcmp(line.data(), &rows[y * 4], 4), 0) << y; // top picture row first
    }
    TIFFClose(t);
    GR_FREE(d);
}

TEST(GlyphreadFileRoundTrip, PbmWrittenAndReadBack) {
    const std::string path = qv::testing::makeTempDir("pbmrt") + "/page.pbm";
    // Nine pixels need 2 bytes of each 4-byte row. The bytes 0x11, 0x22, 0x33 and 0x44 are row
    // padding and must not reach the file.
    const uint8_t rows[2 * 4] = {0xF0, 0x80, 0x11, 0x22, 0x0F, 0x01, 0x33, 0x44};
    ASSERT_EQ(MakePbm(path.c_str(), rows, 9, 2, 4), 1);
    uint16_t w = 0, h = 0;
    uint8_t* back = read_image_pbm(path.c_str(), &w, &h);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 2);
    // The final 0x01 is pixel 15, beyond the width of 9, so the spare bits of the last byte are
    // expected to come through unchanged.
    const uint8_t packed[4] = {0xF0, 0x80, 0x0F, 0x01};
    EXPECT_EQ(std::memcmp(back, packed, 4), 0);
    GR_FREE(back);

    // A one-bit BMP of the engine read by the inspection reader: same rows, top first.
    const std::string bmp = path + ".bmp";
    BITMAPINFO* d = CreateBinaryDIB_AnyBoundary(rows, 9, 2, 4);
    ASSERT_EQ(SaveFile(d, bmp.c_str()), 1);
    // Starting at -1 shows that the reader itself reports 0.
    int32_t err = -1;
    back = read_image_bmp(bmp.c_str(), &w, &h, &err);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(std::memcmp(back, packed, 4), 0);
    GR_FREE(back);
    GR_FREE(d);
}
