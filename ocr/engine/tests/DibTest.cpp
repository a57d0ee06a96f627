/*
 * Checks the basic operations on DIBs: row geometry, cutting and pasting rectangles, building and
 * cloning pictures, access to single pixels, and counting over packed 1-bit rows. Coordinates
 * count from the top left of the picture whichever way the rows lie in memory, except where a test
 * asks for memory order. Many checks read raw row bytes instead of pixels, because stray bits in
 * the padding or in a neighbouring pixel would not show otherwise. The tests share no state, and
 * each frees the blocks it receives.
 */
#include "DibTestUtil.h"

#include "glyphread/Dib.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <cstring>

using glyphtest::makeDib;

TEST(GlyphreadDibGeometry, RowSizesAndSizes) {
    struct Case {
        int width, bits, row;
    } cases[] = {{33, 1, 8}, {5, 24, 16}, {3, 4, 4}, {5, 8, 8}, {3, 32, 12}};
    // Rows round up to 4 bytes: 33 one-bit pixels need 5 bytes and take 8, five 24-bit pixels need
    // 15 and take 16.
    for (const Case& c : cases) {
        BITMAPINFO* d = makeDib(c.width, 2, c.bits);
        EXPECT_EQ(GetImageWidthByte(d), c.row) << c.bits;
        EXPECT_EQ(GetImageSize(d), 2 * c.row);
        GR_FREE(d);
    }
    // A bare header with no pixels behind it, so the calls below must refuse the 16-bit depth
    // before they touch any pixel.
    BITMAPINFO odd{};
    odd.bmiHeader.biSize = 40;
    odd.bmiHeader.biWidth = 4;
    odd.bmiHeader.biHeight = 4;
    odd.bmiHeader.biBitCount = 16;
    EXPECT_EQ(GetImageWidthByte(&odd), -1);
    EXPECT_EQ(GetBITMAPINFOSize(&odd), -1);
    EXPECT_EQ(GetLinePointer(&odd, 0), nullptr);
    EXPECT_EQ(GetPixelColor(&odd, 0, 0), 0u);
    odd.bmiHeader.biBitCount = 32;
    odd.bmiHeader.biCompression = BI_BITFIELDS;
    // With BI_BITFIELDS three colour masks stand where the palette would be, and they count as 3
    // entries.
    EXPECT_EQ(GetPaletteNum(&odd), 3);
}

TEST(GlyphreadDibCut, OneBitColumnsAndRowOrigins) {
    BITMAPINFO* d = makeDib(16, 20, 1); // bottom-up
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 16; ++x)
            SetPixelValue(d, x, y, (x == 3 || x == 10 || x == 11) ? 1 : (y < 10));
    // The right and bottom edges are exclusive, so this is columns 3 to 10 and rows 0 to 9.
    RECT r{3, 0, 11, 10};
    BITMAPINFO* cut = CutBITMAPINFO(d, &r);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->bmiHeader.biWidth, 8);
    EXPECT_EQ(cut->bmiHeader.biHeight, 10);
    // The top ten picture rows: all set. Bits beyond width 8 stay 0.
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(GetLinePointer(cut, y)[0], 0xFF) << y;
    EXPECT_EQ(GetLinePointer(cut, 0)[1], 0);
    GR_FREE(cut);

    // Lower rows: only source columns 3 and 10 are set in the cut, at 0 and 7.
    RECT low{3, 10, 11, 20};
    cut = CutBITMAPINFO(d, &low);
    ASSERT_NE(cut, nullptr);
    // Column 11 is set in the source too. Had the right edge been taken as inclusive, or the shift
    // been off by one, the byte would differ from 0x81.
    EXPECT_EQ(GetLinePointer(cut, 0)[0], 0x81);
    GR_FREE(cut);

    // Origin 1 takes memory rows: the first ten in memory are the bottom of the picture.
    cut = CutBITMAPINFO_SpecifyOrigin(d, &r, GR_CUT_MEMORY);
    ASSERT_NE(cut, nullptr);
    // Those memory rows are picture rows 10 to 19, which hold the sparse columns, so the same
    // rectangle now gives 0x81 instead of 0xFF.
    EXPECT_EQ(GetLinePointer(cut, 0)[0], 0x81);
    GR_FREE(cut);

    // Rectangles outside the picture or empty are refused.
    for (RECT bad :
         {RECT{-1, 0, 4, 4}, RECT{0, 0, 17, 4}, RECT{0, 0, 4, 21}, RECT{4, 0, 4, 4}, RECT{5, 5, 2, 2}})
        EXPECT_EQ(CutBITMAPINFO(d, &bad), nullptr);
    GR_FREE(d);

    // Only a header again: the 70000 pixel width has to be refused before any pixel is read,
    // although the rectangle itself is tiny.
    BITMAPINFO huge{};
    huge.bmiHeader.biSize = 40;
    huge.bmiHeader.biWidth = 70000;
    huge.bmiHeader.biHeight = 1;
    huge.bmiHeader.biBitCount = 1;
    RECT small{0, 0, 1, 1};
    EXPECT_EQ(CutBITMAPINFO(&huge, &small), nullptr);
}

TEST(GlyphreadDibCut, FourBitAndColour) {
    BITMAPINFO* d = makeDib(5, 2, 4);
    for (int x = 0; x < 5; ++x)
        SetPixelValue(d, x, 0, static_cast<uint32_t>(x + 1));
    // Starting at an odd column means every nibble changes its half of the byte. Columns 1 to 3
    // hold 2, 3 and 4, and the three pixels leave half of the second byte unused.
    RECT r{1, 0, 4, 1};
    BITMAPINFO* cut = CutBITMAPINFO(d, &r);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(GetPixelValue(cut, 0, 0), 2u);
    EXPECT_EQ(GetPixelValue(cut, 2, 0), 4u);
    EXPECT_EQ(GetLinePointer(cut, 0)[1] & 0x0F, 0); // the nibble at the right edge is cleared
    GR_FREE(cut);
    GR_FREE(d);

    d = makeDib(4, -3, 24); // top-down
    const uint8_t red[3] = {0, 0, 255};
    SetPixelColor(d, 2, 1, red);
    RECT one{2, 1, 3, 2};
    cut = CutBITMAPINFO(d, &one);
    ASSERT_NE(cut, nullptr);
    // The cut keeps the row order of its source, so one row of a top-down picture has height -1.
    EXPECT_EQ(cut->bmiHeader.biHeight, -1);
    EXPECT_EQ(GetPixelColor(cut, 0, 0), 0xFF0000u);
    GR_FREE(cut);
    GR_FREE(d);
}

TEST(GlyphreadDibPaste, OneBitKeepsNeighbours) {
    BITMAPINFO* dst = makeDib(16, 2, 1);
    std::memset(GetBitPointer(dst), 0, static_cast<size_t>(GetImageSize(dst)));
    BITMAPINFO* src = makeDib(2, 2, 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            SetPixelValue(src, x, y, 1);
    GetLinePointer(src, 0)[0] |= 0x3F; // junk beyond the source width must not leak
    // Two set pixels at columns 3 and 4 are the bits 0x10 and 0x08, together 0x18.
    ASSERT_EQ(PasteBITMAPINFO(src, dst, 3, 0), 1);
    EXPECT_EQ(GetLinePointer(dst, 0)[0], 0x18);
    EXPECT_EQ(GetLinePointer(dst, 0)[1], 0x00);
    EXPECT_EQ(GetLinePointer(dst, 1)[0], 0x18);
    // Across a byte boundary, keeping the pixels pasted before.
    BITMAPINFO* line = makeDib(2, 1, 1);
    GetLinePointer(line, 0)[0] = 0xC0;
    ASSERT_EQ(PasteBITMAPINFO(line, dst, 7, 1), 1);
    // Columns 7 and 8 straddle two bytes: 0x01 joins the earlier 0x18 to make 0x19, and the other
    // pixel becomes the 0x80 of the next byte.
    EXPECT_EQ(GetLinePointer(dst, 1)[0], 0x19);
    EXPECT_EQ(GetLinePointer(dst, 1)[1], 0x80);
    EXPECT_EQ(GetLinePointer(dst, 0)[1], 0x00);
    GR_FREE(line);
    EXPECT_EQ(PasteBITMAPINFO(src, dst, 14, 0), 1); // right edge equals the width
    EXPECT_EQ(PasteBITMAPINFO(src, dst, 15, 0), 0);
    EXPECT_EQ(PasteBITMAPINFO(src, dst, -1, 0), 0);
    // Only the sign in the header changes. Source and destination must store their rows in the
    // same order, or the paste is refused.
    src->bmiHeader.biHeight = -2;
    EXPECT_EQ(PasteBITMAPINFO(src, dst, 0, 0), 0); // top-down into bottom-up
    GR_FREE(src);
    GR_FREE(dst);
}

TEST(GlyphreadDibCreate, BinaryFromPackedRowsAndClones) {
    // Source rows come top first, 4 bytes each, and a set bit means black.
    const uint8_t rows[2 * 4] = {0x80, 0, 0, 0, 0x01, 0, 0, 0};
    BITMAPINFO* d = CreateBinaryDIB(rows, 8, 2);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GetPixelValue(d, 0, 0), 1u);
    EXPECT_EQ(GetPixelValue(d, 7, 1), 1u);
    EXPECT_EQ(GetBitPointer(d)[0], 0x01); // last source row first in memory
    EXPECT_EQ(GetPixelColor(d, 0, 0), 0u);
    EXPECT_EQ(GetPixelColor(d, 1, 0), 0x00FFFFFFu);

    // Both calls return the pixels top row first, undoing the bottom-up storage. These buffers go
    // back through FreeBITMAPINFOUtilBuffer, not GR_FREE.
    uint8_t* top = CloneDIBBuffer(d, 1);
    EXPECT_EQ(top[0], 0x80);
    uint8_t* swapped = SwapOrder(d);
    EXPECT_EQ(swapped[0], 0x80);
    FreeBITMAPINFOUtilBuffer(top);
    FreeBITMAPINFOUtilBuffer(swapped);

    BITMAPINFO* full = ConvertToFullColorImage(d);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->bmiHeader.biBitCount, 24);
    EXPECT_EQ(GetPixelColor(full, 0, 0), 0u);
    EXPECT_EQ(GetPixelColor(full, 1, 0), 0xFFFFFFu);
    GR_FREE(full);
    GR_FREE(d);

    const uint8_t narrow[2] = {0xFF, 0x0F};
    // The source rows are 1 byte apart while the DIB's rows take 4, so each row is placed on its
    // own. Without that, 0x0F would end up inside the first row.
    d = CreateBinaryDIB_AnyBoundary(narrow, 8, 2, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GetLinePointer(d, 1)[0], 0x0F);
    EXPECT_EQ(CreateBinaryDIB_AnyBoundary(narrow, 8, 2, 5), nullptr); // wider than a DIB row
    GR_FREE(d);

    // With no rows there is nothing to copy, so a null source is accepted and the result is a
    // header without pixels.
    d = CreateBinaryDIB(nullptr, 10, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GetImageSize(d), 0);
    GR_FREE(d);
}

TEST(GlyphreadDibPixels, PaletteIndexAndValues) {
    BITMAPINFO* d = makeDib(4, 2, 1); // white/black palette
    const uint8_t light[3] = {200, 200, 200}, dark[3] = {60, 60, 60};
    // Neither grey is in the palette: 200 goes to the white entry 0 and 60 to the black entry 1.
    EXPECT_EQ(GetPaletteIndex(d, light), 0);
    EXPECT_EQ(GetPaletteIndex(d, dark), 1);
    SetPixelColor(d, 1, 1, dark);
    EXPECT_EQ(GetPixelValue(d, 1, 1), 1u);
    GR_FREE(d);

    d = makeDib(2, 1, 24);
    // A 24-bit value carries blue in its top byte, then green, then red, with the low byte unused.
    // GetPixelColor puts red highest, so the same pixel reads 0x332211.
    SetPixelValue(d, 1, 0, 0x11223300u);
    EXPECT_EQ(GetPixelValue(d, 1, 0), 0x11223300u);
    EXPECT_EQ(GetPixelColor(d, 1, 0), 0x332211u);
    const uint8_t c[3] = {1, 2, 3};
    // A picture without a palette answers 255.
    EXPECT_EQ(GetPaletteIndex(d, c), 255);
    GetPixelValue(d, 5, 5); // outside: no read
    SetPixelValue(d, -1, 0, 1);
    GR_FREE(d);
}

TEST(GlyphreadPixelCounters, BytewiseCountsAndProfiles) {
    // Three rows of 4 bytes: pixels 0 to 15 are set in the first, pixel 15 in the second and pixel
    // 0 in the third.
    uint8_t img[3 * 4] = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00};
    // Both ends of a range count: 3 to 12 is ten pixels, and 5 to 5 is one. A range that ends
    // above its first row counts as 0.
    EXPECT_EQ(PixelCountAll(img, 0, 0, 4, 3, 0, 12, 0), 10); // bits 3..7 and 0..4
    EXPECT_EQ(PixelCountAll(img, 0, 0, 4, 5, 0, 5, 0), 1);
    EXPECT_EQ(PixelCountAll(img, 0, 0, 4, 0, 1, 0, 0), 0);
    EXPECT_EQ(PixelCountHorzLine(img + 4, 0, 0, 31), 1);
    EXPECT_EQ(PixelIsZeroAll(img, 0, 0, 4, 8, 1, 14, 1), 1);
    EXPECT_EQ(PixelIsZeroAll(img, 0, 0, 4, 8, 1, 15, 1), 0); // the only pixel in the last byte

    uint16_t cols[16] = {}, rows[3] = {};
    EXPECT_EQ(PixelHistX(img, 0, 0, 4, 0, 0, 15, 2, cols), 0);
    // The profile adds to what the array holds, so callers clear it first. Column 0 is set in two
    // rows and reads 4 after two calls, column 14 in one row and reads 2.
    EXPECT_EQ(PixelHistX(img, 0, 0, 4, 0, 0, 15, 2, cols), 0);
    EXPECT_EQ(cols[0], 4);
    EXPECT_EQ(cols[15], 4);
    EXPECT_EQ(cols[14], 2);
    // Without an output array the call returns 14 and writes nothing, which differs from the 0 of
    // a successful call.
    EXPECT_EQ(PixelHistX(img, 0, 0, 4, 0, 0, 15, 2, nullptr), 14);
    uint16_t cols2[16] = {};
    EXPECT_EQ(PixelHistXY(img, 0, 0, 4, 0, 0, 15, 2, cols2, rows), 0);
    EXPECT_EQ(rows[0], 16);
    EXPECT_EQ(rows[1], 1);
    EXPECT_EQ(rows[2], 1);
    EXPECT_EQ(PixelHistXY(img, 0, 0, 4, 0, 0, 15, 2, cols2, nullptr), 14);

    uint32_t words[2] = {0x0F0F0F0Fu, 0};
    uint32_t* inv = nullptr;
    // InvertBits2 leaves its input alone and allocates the result, which the caller frees.
    // InvertBits works in place, so running it on that result restores the original words.
    EXPECT_EQ(InvertBits2(words, 4, 2, &inv), 0u);
    EXPECT_EQ(inv[0], 0xF0F0F0F0u);
    EXPECT_EQ(inv[1], 0xFFFFFFFFu);
    InvertBits(inv, 4, 2);
    EXPECT_EQ(inv[0], words[0]);
    GR_FREE(inv);
}

TEST(GlyphreadDibPaste, FourBitAtAnOddColumn) {
    BITMAPINFO* dst = makeDib(6, 1, 4);
    for (int x = 0; x < 6; ++x)
        SetPixelValue(dst, x, 0, 0xF);
    BITMAPINFO* src = makeDib(2, 1, 4);
    SetPixelValue(src, 0, 0, 1);
    SetPixelValue(src, 1, 0, 2);
    // Column 3 is the low nibble of its byte, so the two source pixels, which share one byte, are
    // split over two destination bytes. Columns 2 and 5 share those bytes and must stay 0xF.
    ASSERT_EQ(PasteBITMAPINFO(src, dst, 3, 0), 1);
    const uint32_t expected[] = {0xF, 0xF, 0xF, 1, 2, 0xF};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(GetPixelValue(dst, x, 0), expected[x]) << x;
    GR_FREE(src);
    GR_FREE(dst);
}

TEST(GlyphreadDibPaste, ByteDepthsCopyWholePixels) {
    BITMAPINFO* dst = makeDib(4, 3, 24);
    BITMAPINFO* src = makeDib(2, 2, 24);
    const uint8_t c[3] = {7, 8, 9};
    SetPixelColor(src, 1, 1, c);
    ASSERT_EQ(PasteBITMAPINFO(src, dst, 2, 1), 1);
    // Source pixel (1, 1) pasted at (2, 1) lands on (3, 2), the last pixel of the destination.
    EXPECT_EQ(GetPixelColor(dst, 3, 2), 0x090807u);
    EXPECT_EQ(GetPixelColor(dst, 2, 1), 0u);
    EXPECT_EQ(PasteBITMAPINFO(src, dst, 2, 2), 0); // one row too low
    GR_FREE(src);
    GR_FREE(dst);
}
