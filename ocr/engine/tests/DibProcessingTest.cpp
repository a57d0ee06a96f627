/*
 * Exercises the DIB code that moves pictures between memory, files and other pixel layouts,
 * checking exact bytes wherever the layout matters. The file tests write into a temporary
 * directory and compare what comes back, either through the loader or as raw bytes. The later
 * tests build small pictures with known pixel values, run a reduction, a blur or the conversion to
 * the engine's internal image, and read the result back. Pictures are released with GR_FREE, but a
 * converted image goes back through ocr_bitmap2myimg_free together with the VUMOOCR_BITMAP it came
 * from, because it may be the caller's own DIB.
 */
#include "DibTestUtil.h"

#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The pictures here are of 300 dpi.
BITMAPINFO* makeDib(int width, int height, int bits, uint32_t clrUsed = 0) {
    // 11811 is pixels per metre, the unit of the DIB header: 300 / 0.0254 rounded.
    return glyphtest::makeDib(width, height, bits, clrUsed, 11811);
}

// The step 37 is odd, so the byte values run through all 256 before repeating (11, 48, 85 and so
// on) and a shifted or swapped row shows up in a comparison. Row padding is filled as well.
void fillPattern(BITMAPINFO* d) {
    uint8_t* p = GetBitPointer(d);
    for (int64_t i = 0; i < GetImageSize(d); ++i)
        p[i] = static_cast<uint8_t>(i * 37 + 11);
}

// A file that cannot be opened gives an empty vector, so callers check the size before they index
// into it.
std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

// The 8-bit picture is top-down (height -5) and the others are bottom-up, so the sign of the
// height has to survive the file as well.
TEST(GlyphreadDibFiles, BmpRoundTripForEveryDepth) {
    const std::string dir = qv::testing::makeTempDir("bmp");
    for (int bits : {1, 4, 8, 24, 32}) {
        BITMAPINFO* d = makeDib(13, bits == 8 ? -5 : 5, bits);
        fillPattern(d);
        const std::string path = dir + "/d" + std::to_string(bits) + ".bmp";
        ASSERT_EQ(SaveFile(d, path.c_str()), 1) << bits;
        BITMAPINFO* back = LoadBITMAPFile(path.c_str());
        ASSERT_NE(back, nullptr) << bits;
        // The sizes must agree before the memcmp, which reads that many bytes from both blocks.
        // The comparison covers header, palette and pixels, padding included.
        ASSERT_EQ(GetBITMAPINFOSize(back), GetBITMAPINFOSize(d));
        EXPECT_EQ(std::memcmp(back, d, static_cast<size_t>(GetBITMAPINFOSize(d))), 0) << bits;
        GR_FREE(back);
        GR_FREE(d);
    }
}

TEST(GlyphreadDibFiles, BmpPixelOffsetAndRefusals) {
    const std::string dir = qv::testing::makeTempDir("bmpoff");
    BITMAPINFO* d = makeDib(8, 2, 8, 4);
    fillPattern(d);
    const std::string path = dir + "/a.bmp";
    ASSERT_EQ(SaveFile(d, path.c_str()), 1);
    std::vector<uint8_t> file = readAll(path);
    // File header 14, info header 40 and four palette entries of 4 bytes put the pixels at byte
    // 70. The 8 x 2 picture adds 16 bytes, so the whole file has 86.
    const size_t pixelsAt = 14 + 40 + 16;
    // Rebuilds the file with gap filler bytes between palette and pixels, then patches the pixel
    // offset at byte 10 and the file size at byte 2. Offset and gap are separate so that the
    // offset can also disagree with where the pixels really lie.
    auto withOffset = [&](uint32_t offset, size_t gap) {
        std::vector<uint8_t> f(file.begin(), file.begin() + pixelsAt);
        f.insert(f.end(), gap, 0xEE);
        f.insert(f.end(), file.begin() + pixelsAt, file.end());
        std::memcpy(&f[10], &offset, 4);
        const uint32_t size = static_cast<uint32_t>(f.size());
        std::memcpy(&f[2], &size, 4);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
        return LoadBITMAPFile(path.c_str());
    };
    // A gap after the palette is skipped; an offset inside the palette reads right after it.
    for (auto [offset, gap] : {std::pair<uint32_t, size_t>{pixelsAt + 6, 6}, {pixelsAt - 8, 0}}) {
        // The cases are offset 76 with 6 filler bytes, and offset 62, which points 8 bytes back
        // into the palette although the pixels still start at 70. Both must give the same 16 pixel
        // bytes, with no 0xEE among them.
        BITMAPINFO* back = withOffset(offset, gap);
        ASSERT_NE(back, nullptr) << offset;
        EXPECT_EQ(std::memcmp(GetBitPointer(back), GetBitPointer(d), 16), 0) << offset;
        GR_FREE(back);
    }

    // Patches one field in a fresh copy of the good file, so the cases do not build on each other
    // and a refusal can only come from that field.
    auto refusedWith = [&](size_t at, const void* value, size_t n) {
        std::vector<uint8_t> f = file;
        std::memcpy(&f[at], value, n);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
        return LoadBITMAPFile(path.c_str()) == nullptr;
    };
    const uint16_t bits16 = 16, planes2 = 2;
    // 2^30 palette entries of 4 bytes come to 2^32 bytes, which is 0 in 32-bit arithmetic, so a
    // size computed that way would look harmless.
    const uint32_t size108 = 108, rle = 1, wide = 70000, manyColours = 1u << 30;
    const int32_t negativeWidth = -8;
    // The offsets are the 14 bytes of the file header plus the field's place in the info header:
    // 28 is the bit count, 26 the planes, 14 the header size, 30 the compression, 18 the width and
    // 46 the colour count.
    EXPECT_TRUE(refusedWith(28, &bits16, 2));
    EXPECT_TRUE(refusedWith(26, &planes2, 2));
    EXPECT_TRUE(refusedWith(14, &size108, 4));
    EXPECT_TRUE(refusedWith(30, &rle, 4));
    EXPECT_TRUE(refusedWith(18, &wide, 4));
    EXPECT_TRUE(refusedWith(18, &negativeWidth, 4));
    EXPECT_TRUE(refusedWith(46, &manyColours, 4));
    EXPECT_TRUE(refusedWith(0, "XM", 2));
    // Truncated anywhere: no image.
    for (size_t n : {size_t{0}, size_t{10}, size_t{50}, size_t{60}, file.size() - 1}) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(n));
        EXPECT_EQ(LoadBITMAPFile(path.c_str()), nullptr) << n;
    }
    EXPECT_EQ(LoadBITMAPFile((dir + "/missing.bmp").c_str()), nullptr);
    GR_FREE(d);
}

// Pins the byte layout of the TIFF writer, whose directory and values take a fixed 254 bytes ahead
// of the pixels.
TEST(GlyphreadDibFiles, TiffLayout) {
    const std::string dir = qv::testing::makeTempDir("tif");
    BITMAPINFO* d = makeDib(12, 2, 1); // bottom-up
    SetPixelValue(d, 0, 0, 1);
    SetPixelValue(d, 11, 1, 1);
    const std::string path = dir + "/a.tif";
    ASSERT_EQ(SaveTiffFile(d, 300, path.c_str()), 1);
    std::vector<uint8_t> f = readAll(path);
    // Twelve pixels fill 2 bytes and the rows are packed without the 4-byte padding of a DIB, so
    // two rows take 4 bytes.
    ASSERT_EQ(f.size(), 254u + 4);
    EXPECT_EQ(f[0], 'I');
    EXPECT_EQ(f[2], 42);
    // The directory starts at byte 8 with its entry count. Its 17 entries of 12 bytes run from 10
    // to 213, which puts the link to a next directory at 214, where 0 means there is none.
    EXPECT_EQ(f[8], 17);
    auto u32 = [&](size_t at) {
        return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | uint32_t(f[at + 3]) << 24;
    };
    EXPECT_EQ(u32(214), 0u);
    // The resolution is a fraction: numerator 300 at 218, denominator 1 at 222.
    EXPECT_EQ(u32(218), 300u);
    EXPECT_EQ(u32(222), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[234])), "BITMAPINFOUtil");
    // Entry 2 (ImageWidth) and entry 8 (StripOffsets).
    EXPECT_EQ(f[10 + 12], 0x00);
    // The tag is stored low byte first, so the bytes 00 01 are 0x0100, ImageWidth. An entry's
    // value sits 8 bytes into it.
    EXPECT_EQ(f[10 + 12 + 1], 0x01);
    EXPECT_EQ(u32(10 + 12 + 8), 12u);
    EXPECT_EQ(u32(10 + 7 * 12 + 8), 254u);
    EXPECT_EQ(f[254], 0x80); // top picture row first
    EXPECT_EQ(f[256], 0x00);
    // Pixel 11 of the second row is bit 3 from the left in its second byte: 0x80 >> 3 is 0x10.
    EXPECT_EQ(f[257], 0x10);
    GR_FREE(d);

    BITMAPINFO* grey = makeDib(4, 4, 8);
    const std::string greyPath = dir + "/grey.tif";
    // Only 1-bit pictures are written here. The refusal must come before the file is created, so
    // that no empty file is left behind.
    EXPECT_EQ(SaveTiffFile(grey, 300, greyPath.c_str()), 0);
    EXPECT_FALSE(exists(greyPath));
    GR_FREE(grey);
    // A picture without rows is not an error for the writer.
    BITMAPINFO* empty = makeDib(4, 0, 1);
    EXPECT_EQ(SaveTiffFile(empty, 300, (dir + "/empty.tif").c_str()), 1);
    GR_FREE(empty);
}

TEST(GlyphreadDibFiles, NetpbmWriters) {
    const std::string dir = qv::testing::makeTempDir("pnm");
    // Two rows with a stride of 4 bytes. The same bytes serve as 1-bit pixels for the PBM writers
    // and as grey values for the PGM writers.
    const uint8_t bits[2 * 4] = {0xA0, 0xFF, 0, 0, 0x0F, 0x01, 0, 0};
    ASSERT_EQ(MakePbm((dir + "/a.pbm").c_str(), bits, 9, 2, 4), 1);
    std::vector<uint8_t> f = readAll(dir + "/a.pbm");
    const std::string header = "P4\n9 2\n";
    // Nine pixels need 2 bytes a row, so 4 data bytes follow the header and the stride padding is
    // dropped. The third of them opens the second row.
    ASSERT_EQ(f.size(), header.size() + 4);
    EXPECT_EQ(std::string(f.begin(), f.begin() + static_cast<long>(header.size())), header);
    EXPECT_EQ(f[header.size() + 2], 0x0F);

    // The area bounds are inclusive: columns 1 to 2 and rows 0 to 1 give FF 00 and 01 00. The
    // expected strings are built with an explicit length because they contain zero bytes.
    ASSERT_EQ(MakePgmArea((dir + "/a.pgm").c_str(), bits, 1, 2, 0, 1, 4), 1);
    f = readAll(dir + "/a.pgm");
    EXPECT_EQ(std::string(f.begin(), f.end()), std::string("P5\n2 2\n255\n\xFF\x00\x01\x00", 15));
    ASSERT_EQ(MakePgm((dir + "/b.pgm").c_str(), bits, 3, 2, 4), 1);
    f = readAll(dir + "/b.pgm");
    EXPECT_EQ(std::string(f.begin(), f.end()), std::string("P5\n3 2\n255\n\xA0\xFF\x00\x0F\x01\x00", 17));
    // Pixels 8 to 16 of the second row: its bytes 1 and 2, under a 9 x 1 header.
    ASSERT_EQ(MakePbmArea((dir + "/b.pbm").c_str(), bits, 8, 16, 1, 1, 4), 1);
    f = readAll(dir + "/b.pbm");
    EXPECT_EQ(std::string(f.begin(), f.end()), std::string("P4\n9 1\n\x01\x00", 9));
    // A left edge beyond the right one is refused before a file is created.
    EXPECT_EQ(MakePbmArea((dir + "/c.pbm").c_str(), bits, 2, 1, 0, 0, 4), 0);
    EXPECT_FALSE(exists(dir + "/c.pbm"));

    // Two BGR pixels take 6 bytes and each row is padded to 8. The PPM writers get no stride,
    // derive this padding themselves and print the samples as text in RGB order, so 1, 2, 3
    // becomes "3 2 1".
    const uint8_t rgb[2 * 8] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    ASSERT_EQ(MakePpm((dir + "/a.ppm").c_str(), rgb, 2, 2), 1);
    f = readAll(dir + "/a.ppm");
    EXPECT_EQ(std::string(f.begin(), f.end()), "P3\n2 2 255\n3 2 1 6 5 4 9 8 7 12 11 10 ");
    ASSERT_EQ(MakePpmReverse((dir + "/b.ppm").c_str(), rgb, 2, 2), 1);
    f = readAll(dir + "/b.ppm");
    EXPECT_EQ(std::string(f.begin(), f.end()), "P3\n2 2 255\n9 8 7 12 11 10 3 2 1 6 5 4 ");
    ASSERT_EQ(MakePpmArea((dir + "/c.ppm").c_str(), rgb, 1, 1, 0, 1), 1);
    f = readAll(dir + "/c.ppm");
    EXPECT_EQ(std::string(f.begin(), f.end()), "P3\n1 2 255\n6 5 4 12 11 10 ");
    EXPECT_EQ(MakePbm("/nonexistent/dir/x.pbm", bits, 9, 2, 4), 0);
}

// Luma 16 must become 0 and luma 235 must become 255 when the chroma is neutral at 128. The output
// is BGR with rows padded to 8 bytes, so the second row starts at out[8].
TEST(GlyphreadDibFiles, YuvVideoRange) {
    // 2x2 luma, one chroma row of two bytes.
    const uint8_t blackWhite[6] = {16, 235, 235, 16, 128, 128};
    uint8_t out[2 * 8] = {};
    YUVtoRGB(blackWhite, out, 2, 2, 0, 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 0);
    for (int c = 3; c < 6; ++c)
        EXPECT_EQ(out[c], 255);
    for (int c = 8; c < 11; ++c)
        EXPECT_EQ(out[c], 255);
    // Neutral chroma makes the order in the last argument irrelevant, so this call tests the row
    // flip alone.
    YUVtoRGB(blackWhite, out, 2, 2, 1, 2);
    EXPECT_EQ(out[8], 0);                               // bottom-up: picture row 0 is the last output row
    const uint8_t blue[6] = {41, 41, 41, 41, 240, 110}; // Cb high, Cr low
    // The four luma samples share one chroma pair. Read as Cb 240 and Cr 110 it gives a strong
    // blue in out[0] and little red in out[2].
    YUVtoRGB(blue, out, 2, 2, 0, 1);
    EXPECT_GT(out[0], 200);
    EXPECT_LT(out[2], 30);
    YUVtoRGB(blue, out, 2, 2, 0, 2); // chroma order swapped: red-ish instead
    EXPECT_LT(out[0], out[2]);
}

TEST(GlyphreadDibReduce, IntegerAndRatio) {
    BITMAPINFO* d = makeDib(5, 5, 8);
    // The value 10 * y + x names its own source position, so 42 can only come from row 4, column
    // 2.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            SetPixelValue(d, x, y, static_cast<uint32_t>(10 * y + x));
    BITMAPINFO* r = ReduceBITMAPINFO(d, 2, 0);
    ASSERT_NE(r, nullptr);
    // The size rounds up: 5 pixels at a step of 2 give 3.
    EXPECT_EQ(r->bmiHeader.biWidth, 3);
    EXPECT_EQ(r->bmiHeader.biHeight, 3);
    EXPECT_EQ(r->bmiHeader.biSizeImage, 0u);
    // Anchored at the last memory row (the bottom picture row 4): rows 4, 2, 0; columns 0, 2, 4.
    EXPECT_EQ(GetPixelValue(r, 0, 0), 0u);
    EXPECT_EQ(GetPixelValue(r, 2, 0), 4u);
    EXPECT_EQ(GetPixelValue(r, 1, 2), 42u);
    GR_FREE(r);
    r = ReduceBITMAPINFO(d, 2, 1); // flipped
    // The same output pixel that read 42 now reads 2, from row 0, because flipping reverses the
    // order of the rows.
    EXPECT_EQ(GetPixelValue(r, 1, 2), 2u);
    GR_FREE(r);
    EXPECT_EQ(ReduceBITMAPINFO(d, 0, 0), nullptr);
    GR_FREE(d);

    BITMAPINFO* wide = makeDib(1001, 1, 1);
    for (int x = 0; x < 1001; x += 2)
        SetPixelValue(wide, x, 0, 1);
    // 600 to 300 is a step of 2, so 1001 columns give 501. The header's own resolution is scaled
    // by the same ratio whatever the arguments say: 11811 / 2 is 5905.
    r = ReduceBITMAPINFO_Ex(wide, 600, 300, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->bmiHeader.biWidth, 501);
    EXPECT_EQ(r->bmiHeader.biXPelsPerMeter, 11811 / 2);
    for (int x = 0; x < 501; ++x)
        ASSERT_EQ(GetPixelValue(r, x, 0), 1u) << x; // even columns only
    GR_FREE(r);
    EXPECT_EQ(ReduceBITMAPINFO_Ex(wide, 0, 300, 0), nullptr); // no division by zero
    GR_FREE(wide);

    BITMAPINFO* g = makeDib(12, 1, 8);
    for (int x = 0; x < 12; ++x)
        SetPixelValue(g, x, 0, static_cast<uint32_t>(x));
    r = ReduceBITMAPINFO_Ex(g, 400, 300, 0);
    ASSERT_NE(r, nullptr);
    // At 400 to 300 output column x takes source column x * 4 / 3 rounded down: 3 gives 4 and 6
    // gives 8. Columns 3, 7 and 11 are dropped, not averaged.
    const uint32_t expected[] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    ASSERT_EQ(r->bmiHeader.biWidth, 9);
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(GetPixelValue(r, x, 0), expected[x]);
    GR_FREE(r);
    GR_FREE(g);

    // Sub-byte depths pick whole pixels too.
    for (int bits : {1, 4}) {
        BITMAPINFO* small = makeDib(7, 3, bits);
        for (int x = 0; x < 7; ++x)
            SetPixelValue(small, x, 0, static_cast<uint32_t>(x % (bits == 1 ? 2 : 16)));
        // A step of 3 takes columns 0, 3 and 6, which lie in different bits or nibbles of the
        // source bytes.
        r = ReduceBITMAPINFO(small, 3, 0);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->bmiHeader.biWidth, 3);
        ASSERT_EQ(r->bmiHeader.biHeight, 1);
        // The one output row comes from the last memory row, which is the top picture row.
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(GetPixelValue(r, x, 0), static_cast<uint32_t>((3 * x) % (bits == 1 ? 2 : 16)));
        GR_FREE(r);
        GR_FREE(small);
    }

    BITMAPINFO* deep = makeDib(4, 4, 32);
    // Of the depths tried here, 32 bits is the one refused.
    EXPECT_EQ(ReduceBITMAPINFO(deep, 2, 0), nullptr);
    GR_FREE(deep);
}

TEST(GlyphreadDibBlur, FiltersAndPalettes) {
    BITMAPINFO* white = makeDib(4, 3, 24);
    std::memset(GetBitPointer(white), 255, static_cast<size_t>(GetImageSize(white)));
    // Filters 0 to 2 must leave an all-white picture white up to its border, so the missing
    // neighbours there may not darken it.
    for (int f = 0; f < 3; ++f) {
        BITMAPINFO* b = BlurringBITMAPINFO(white, f);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(GetPixelColor(b, 0, 0), 0xFFFFFFu) << f;
        EXPECT_EQ(GetPixelColor(b, 1, 1), 0xFFFFFFu) << f;
        GR_FREE(b);
    }
    // Filter 3 keeps its divisor of 8 at the border, so missing neighbours count as black: 255 * 6
    // / 8 is 191, or 0xBF, in a corner and 255 * 7 / 8 is 223, or 0xDF, along an edge.
    BITMAPINFO* b = BlurringBITMAPINFO(white, 3);
    EXPECT_EQ(GetPixelColor(b, 0, 0), 0xBFBFBFu); // corner: (4 + 2) / 8 of white
    EXPECT_EQ(GetPixelColor(b, 1, 0), 0xDFDFDFu); // edge: (4 + 3) / 8
    EXPECT_EQ(GetPixelColor(b, 1, 1), 0xFFFFFFu);
    GR_FREE(b);
    b = BlurringBITMAPINFO(white, 9); // copy
    EXPECT_EQ(std::memcmp(GetBitPointer(b), GetBitPointer(white), static_cast<size_t>(GetImageSize(white))),
              0);
    GR_FREE(b);
    GR_FREE(white);

    BITMAPINFO* bin = makeDib(5, 5, 1);
    SetPixelValue(bin, 2, 2, 1);
    SetPixelValue(bin, 2, 1, 1);
    // Blurred greys have no place in a 1-bit picture, so each result must land on one of the two
    // palette colours.
    b = BlurringBITMAPINFO(bin, 1);
    ASSERT_NE(b, nullptr);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint32_t c = GetPixelColor(b, x, y) & 0xFFFFFF;
            EXPECT_TRUE(c == 0 || c == 0xFFFFFF);
        }
    EXPECT_EQ(GetPixelValue(b, 2, 2), 1u); // weight 8 of 16 keeps a black centre with one black neighbour
    GR_FREE(b);
    GR_FREE(bin);
}

// Each row converts a 100 pixel wide DIB. The requested resolution is 0 when the caller leaves the
// choice to the conversion, and the same variable returns the resolution reached.
TEST(GlyphreadInternalImage, ReductionWideningAndRowOrder) {
    struct Case {
        int bits, resolution;
        double requested;
        int flags;
        uint32_t error;
        int width;
        double outResolution;
    } cases[] = {
        {1, 600, 0, 7, 0, 50, 300},  {1, 400, 0, 7, 0, 100, 400},   {1, 1400, 0, 7, 0x40008, 0, 0},
        {24, 300, 0, 7, 0, 50, 150}, {8, 200, 0, 7, 0, 100, 200},   {1, 300, 200, 7, 0, 67, 200},
        {8, 0, 0, 7, 0x40008, 0, 0}, {8, 0, 150, 1, 0x40008, 0, 0}, {8, 200, 0, 4, 0x20008, 0, 0},
    };
    for (const Case& c : cases) {
        BITMAPINFO* d = makeDib(100, 40, c.bits);
        VUMOOCR_BITMAP bm{};
        bm.bitmapInfo = d;
        bm.resolution = c.resolution;
        BITMAPINFO* out = nullptr;
        double res = c.requested;
        ASSERT_EQ(ocr_bitmap2myimg(&bm, &out, &res, c.flags), c.error) << c.bits << "@" << c.resolution;
        if (c.error == 0) {
            ASSERT_NE(out, nullptr);
            EXPECT_NE(out, d);
            EXPECT_EQ(out->bmiHeader.biWidth, c.width) << c.bits << "@" << c.resolution;
            EXPECT_DOUBLE_EQ(res, c.outResolution);
            // 1-bit input stays 1-bit, while 8-bit input is widened to 24 together with the colour
            // input.
            EXPECT_EQ(out->bmiHeader.biBitCount, c.bits == 1 ? 1 : 24);
            ocr_bitmap2myimg_free(&bm, out);
        } else {
            EXPECT_EQ(out, nullptr);
        }
        GR_FREE(d);
    }
}

TEST(GlyphreadInternalImage, TopDownCopyAndInversion) {
    BITMAPINFO* d = makeDib(8, 3, 1);
    SetPixelValue(d, 0, 0, 1); // top picture row
    // The palette follows the 40-byte header, 4 bytes an entry.
    auto* pal = reinterpret_cast<uint8_t*>(d) + 40;
    VUMOOCR_BITMAP bm{};
    bm.bitmapInfo = d;
    bm.resolution = 300;
    BITMAPINFO* out = nullptr;
    double res = 0;
    ASSERT_EQ(ocr_bitmap2myimg(&bm, &out, &res, GR_MYIMG_TOPDOWN), 0u);
    // The copy's header still claims bottom-up rows, so the test reads the bytes directly instead
    // of going through the pixel functions.
    EXPECT_EQ(GetBitPointer(out)[0], 0x80); // top row first in memory, header unchanged
    EXPECT_EQ(out->bmiHeader.biHeight, 3);
    ocr_bitmap2myimg_free(&bm, out);

    // Black as palette entry 0: the copy is inverted so that a set bit is black.
    std::memset(pal, 0, 4);
    std::memset(pal + 4, 0xFF, 3);
    ASSERT_EQ(ocr_bitmap2myimg(&bm, &out, &res, GR_MYIMG_TOPDOWN), 0u);
    // The top row was 0x80, and inverting all its bits gives 0x7F.
    EXPECT_EQ(GetBitPointer(out)[0], 0x7F);
    ocr_bitmap2myimg_free(&bm, out);

    // No step asked for: the caller's own DIB, which the free leaves alone.
    ASSERT_EQ(ocr_bitmap2myimg(&bm, &out, &res, 0), 0u);
    EXPECT_EQ(out, d);
    ocr_bitmap2myimg_free(&bm, out);
    // Asking for the block's size shows that it is still allocated and may be freed by its owner
    // below.
    EXPECT_EQ(GR_MSIZE(d) > 0, true);
    GR_FREE(d);

    BITMAPINFO* grey = makeDib(2, 1, 8);
    SetPixelValue(grey, 1, 0, 255);
    bm.bitmapInfo = grey;
    bm.resolution = 200;
    // Widening goes through the grey palette: index 255 becomes white and index 0 black.
    ASSERT_EQ(ocr_bitmap2myimg(&bm, &out, &res, GR_MYIMG_FULLCOLOR), 0u);
    EXPECT_EQ(GetPixelColor(out, 1, 0), 0xFFFFFFu);
    EXPECT_EQ(GetPixelColor(out, 0, 0), 0u);
    ocr_bitmap2myimg_free(&bm, out);
    GR_FREE(grey);
}
