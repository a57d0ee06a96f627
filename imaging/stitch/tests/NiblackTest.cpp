/*
 * Checks the binarisation of grey and colour pages: print stays set, specks vanish, and unreadable
 * input is refused without a buffer. Grey builds an 8-bit page with its bitmap header, run passes
 * it on with fixed settings, and Result owns the returned 1-bit image and reads its pixels. Areas
 * are given by inclusive corners, so a page 64 wide ends at column 63.
 */
#include "Niblack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace sheetjoin;

namespace {

// A white grey page with dark squares.
struct Grey {
    Grey(int w, int h)
        : width(w), height(h), stride((w + 3) / 4 * 4), bytes(static_cast<size_t>(stride) * h, 255) {
        info.bmiHeader = BITMAPINFOHEADER{40, w, h, 1, 8, 0, static_cast<uint64_t>(stride) * h, 0, 0, 0, 0};
    }
    void Square(int x0, int y0, int size) {
        for (int y = y0; y < y0 + size; ++y)
            for (int x = x0; x < x0 + size; ++x)
                bytes[static_cast<size_t>(y) * stride + x] = 0;
    }
    int width, height, stride;
    std::vector<uint8_t> bytes;
    BITMAPINFO info{};
};

struct Result {
    uint8_t* bits = nullptr;
    int32_t stride = 0;
    int32_t code = -1;
    ~Result() { std::free(bits); }
    // Bits run from the highest down: x = 10 is bit 5 of byte 1. The coordinates count from the
    // corner of the binarised area, not of the page.
    bool Set(int x, int y) const {
        return (bits[static_cast<size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1;
    }
    bool AnySetIn(int x0, int y0, int x1, int y1) const {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (Set(x, y)) return true;
        return false;
    }
};

void run(const Grey& g, Result* r, int left, int top, int right, int bottom) {
    // The engine's defaults: window 7, smallest component 4, k -0.1, contrast 6, edge 6.
    r->code = Niblack_DeltaG_NoizeRemove_fast(&g.info, g.bytes.data(), 7, 4, &r->bits, &r->stride, -0.1f, 6,
                                              6, left, top, right, bottom);
}

TEST(Niblack, PrintIsSetAndSpecksAreRemovedBandByBand) {
    Grey page(64, 129);
    page.Square(10, 20, 20); // print with a strong outline
    page.Square(50, 60, 1);  // a speck
    page.Square(40, 127, 2); // a speck in the last rows: only the second band (rows 120-128) sees it whole
    Result r;
    run(page, &r, 0, 0, 63, 128);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.stride, 8);
    EXPECT_TRUE(r.AnySetIn(10, 20, 29, 39));
    EXPECT_FALSE(r.AnySetIn(48, 58, 52, 62));
    // The speck covers columns 40-41 of rows 127-128; the margin stops at row 128 because the
    // output has no row below it.
    EXPECT_FALSE(r.AnySetIn(38, 125, 43, 128));
}

TEST(Niblack, AreasAndFormatsThatCannotBeReadAreRefused) {
    Grey page(16, 16);
    struct Case {
        const char* what;
        uint16_t bits;
        int left, top, right, bottom;
        int32_t code;
    };
    for (const Case& c :
         {Case{"16-bit pixels", 16, 0, 0, 15, 15, 1}, Case{"area beyond the right", 8, 0, 0, 16, 15, 1},
          Case{"area upside down", 8, 0, 9, 15, 3, 1}, Case{"a part of the page", 8, 2, 2, 9, 9, 0}}) {
        Grey g = page;
        // Only the header changes; the buffer still holds one byte per pixel, so the refusal has
        // to come before pixels are read as 16-bit.
        g.info.bmiHeader.biBitCount = c.bits;
        Result r;
        run(g, &r, c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(r.code, c.code) << c.what;
        if (c.code != 0) {
            EXPECT_EQ(r.bits, nullptr) << c.what;
        }
    }
    const uint8_t blueGreenRed[] = {0, 0, 255};
    // Red weighs 0.299, and 0.299 * 255 is about 76. Reading the bytes in the opposite order would
    // take blue's weight and give about 29.
    EXPECT_EQ(LumaOfBgr(blueGreenRed), 76);
}

TEST(Niblack, ColourAreasAreReadThroughTheirGreyLevel) {
    const int w = 40, h = 40, stride = 120;
    std::vector<uint8_t> bytes(static_cast<size_t>(stride) * h, 255);
    // Cyan has a grey level of about 179 against 255 for the paper, so the square must be found by
    // a moderate contrast, not by black print.
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            bytes[static_cast<size_t>(y) * stride + 3 * x + 2] = 0; // red off: cyan
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{40, w, h, 1, 24, 0, static_cast<uint64_t>(stride) * h, 0, 0, 0, 0};
    Result r;
    r.code = Niblack_DeltaG_NoizeRemove_fast(&info, bytes.data(), 7, 4, &r.bits, &r.stride, -0.1f, 6, 6, 5, 5,
                                             34, 34);
    ASSERT_EQ(r.code, 0);
    // Less the area's corner at (5, 5), the square at 10-29 lies at 5-24 in the output.
    EXPECT_TRUE(r.AnySetIn(5, 5, 24, 24));
}

} // namespace
