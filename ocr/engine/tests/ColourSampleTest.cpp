// Element colours measured from the colour page against binary masks.
#include "colour/recognize/ColourSample.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// A bottom-less DIB addressed by pixel-array row: 24 bits, or another depth with no colour table.
struct Dib {
    // Header and pixels share one block: 40 bytes of header, then the rows. header() points into
    // it, so it must not be resized while a header pointer is in use.
    std::vector<uint8_t> bytes;
    Dib(int w, int h, const std::function<uint32_t(int, int)>& rgb, int bits = 24) {
        // Rows are padded to whole 32-bit units: 10 pixels of 24 bits are 240 bits, which gives 8
        // units or 32 bytes.
        const size_t stride = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
        bytes.assign(40 + stride * h, 0);
        auto* hd = header();
        hd->biSize = 40;
        hd->biWidth = w;
        hd->biHeight = h;
        hd->biPlanes = 1;
        hd->biBitCount = static_cast<uint16_t>(bits);
        // The pixels of other depths stay zero and the callback is never called, which is why it
        // may be null for them.
        if (bits != 24) return;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t c = rgb(x, y);
                uint8_t* p = &bytes[40 + stride * y + x * 3];
                // A 24-bit DIB stores blue first, then green, then red.
                p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF;
            }
    }
    BITMAPINFOHEADER* header() { return reinterpret_cast<BITMAPINFOHEADER*>(bytes.data()); }
};

// A one-bit image over its own zeroed buffer, where a set bit is ink. The image only borrows the
// buffer, so a copied Mask would still point at the bits of the first.
struct Mask {
    VUMOOCR_IMAGE image{};
    std::vector<uint8_t> bits;
    Mask(int w, int h) : bits(static_cast<size_t>((w + 7) / 8) * h, 0) {
        image.rowBytes = static_cast<uint16_t>((w + 7) / 8);
        image.rows = static_cast<uint16_t>(h);
        image.bits = bits.data();
    }
    // The leftmost pixel is the highest bit: x = 4 sets 0x08 in byte 0, and x = 9 sets 0x40 in
    // byte 1.
    void set(int x, int y) { bits[static_cast<size_t>(y) * image.rowBytes + x / 8] |= 0x80 >> (x % 8); }
};

uint32_t rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r) << 16 | g << 8 | b;
}

TEST(ColourSample, ForegroundFallsBackToAllPixelsAndThinLinesToTheirInk) {
    // Ink in column 4, paper elsewhere.
    Dib page(10, 10, [](int x, int) { return x == 4 ? rgb(200, 0, 0) : rgb(250, 250, 250); });
    Mask empty(10, 10);
    int r, g, b, failed;
    GetRectColor(&empty.image, page.header(), 3, 2, 5, 6, &r, &g, &b, SAMPLE_FOREGROUND, &failed);
    EXPECT_EQ(0, failed); // no mask pixel is set: the mean of all pixels
    // The rectangle includes both its ends, so columns 3 to 5 count: one of ink and two of paper,
    // giving 700 / 3 = 233 in integer division.
    EXPECT_EQ((200 + 2 * 250) / 3, r);
    EXPECT_EQ(2 * 250 / 3, g);

    Mask line(10, 10);
    for (int y = 0; y < 10; ++y)
        line.set(4, y);
    GetRectColor(&line.image, page.header(), 4, 0, 4, 9, &r, &g, &b, SAMPLE_FOREGROUND, &failed);
    EXPECT_EQ(0, failed); // every pixel on the border: no good pixel, the mean of the set ones
    EXPECT_EQ(200, r);
    EXPECT_EQ(0, g);

    COLOR_PALETTE palette{};
    COLOR_PALETTE_initialize(&palette, 16, 0, nullptr);
    COLOR_REF slot{};
    const VUMOOCR_AREA rect{3, 2, 5, 6};
    // The same empty mask through the palette variant: the fallback mean still counts as a
    // measured colour, so the slot is marked as set.
    ASSERT_EQ(0, GetRectColorArea(&empty.image, page.header(), &rect, &slot, SAMPLE_FOREGROUND, &palette));
    EXPECT_EQ(1, slot.color_set);
    COLOR_PALETTE_destroy(&palette);
}

TEST(ColourSample, OtherDepthsAndTwiceTheResolution) {
    Dib deep(4, 4, nullptr, 32);
    // The pixel bytes are all zero, so the white comes from the unsupported depth and not from the
    // image.
    EXPECT_EQ(0xFFFFFFu, getPixelColor(deep.header(), 1, 1));
    Dib page(5, 5, [](int x, int y) { return x == 1 && y == 1 ? rgb(240, 0, 0) : 0; });
    // Column 5 is one past the last of a five-pixel row; a position outside the image reads as
    // white.
    EXPECT_EQ(0xFFFFFFu, getPixelColor(page.header(), 5, 0));
    Mask twice(9, 9); // (9 - 1) / (5 - 1): two mask pixels per image pixel
    int r, g, b, failed;
    GetRectColor(&twice.image, page.header(), 1, 1, 2, 2, &r, &g, &b, SAMPLE_FOREGROUND, &failed);
    // Only pixel (1, 1) of the four is red, so the mean is 4 * 240 / 16 = 60.
    EXPECT_EQ(60, r); // four image pixels, each visited four times

    // An 8-bit pixel whose index lies beyond a two-entry table samples white.
    std::vector<uint8_t> bytes(40 + 8 + 4, 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(bytes.data());
    h->biSize = 40;
    h->biWidth = 1;
    h->biHeight = 1;
    h->biBitCount = 8;
    h->biClrUsed = 2;
    // The two table entries fill bytes 40 to 47, so byte 48 is the pixel itself, here index 1.
    bytes[48] = 1;
    bytes[44] = 7; // entry 1 blue 7
    EXPECT_EQ(7u, getPixelColor(h, 0, 0));
    bytes[48] = 2;
    EXPECT_EQ(0xFFFFFFu, getPixelColor(h, 0, 0));
}

TEST(ColourSample, CoveredCellFallsBackToTheTextImageThenWhite) {
    Dib page(20, 20, [](int, int) { return rgb(30, 160, 90); });
    COLOR_PALETTE palette{};
    COLOR_PALETTE_initialize(&palette, 16, 0, nullptr);
    tagCellColor cell{};
    cell.area = {0, 0, 19, 19};
    tagDomainColor table{}, text{};
    table.kind = 1;
    // The table covers rows 0 to 9 of the cell and the character below covers rows 10 to 19, which
    // leaves no free pixel to measure the fill from.
    table.area = {0, 0, 19, 9};
    tagCharColor ch{};
    ch.imageArea = {0, 10, 19, 19};
    tagCharColor* chars[1] = {&ch};
    text.chars = chars;
    text.charCount = 1;
    tagDomainColor* domains[2] = {&table, &text};
    cell.domains = domains;
    cell.domainCount = 2;
    Mask lines(20, 20), work(20, 20);
    ASSERT_EQ(0, GetCellHaikeiColor(page.header(), &lines.image, &work.image, &cell, &palette));
    // White is stored, but the flag stays clear, so a caller can tell a default from a measured
    // colour.
    EXPECT_EQ(0, cell.fill.color_set);
    EXPECT_EQ(255, cell.fill.color->R);

    // Through the element walk: a table whose corner lists the covered cell; the text image has
    // paper in it, then none.
    tagDomainColor outer{};
    outer.kind = 1;
    tagCornerColor corner{};
    tagCellColor* cells[1] = {&cell};
    corner.cells = cells;
    corner.cellCount = 1;
    tagCornerColor* corners[1] = {&corner};
    outer.corners = corners;
    outer.cornerCount = 1;
    tagDomainColor* outerList[1] = {&outer};
    tagCellColor root{};
    root.area = {0, 0, 19, 19};
    root.domains = outerList;
    root.domainCount = 1;
    Mask textImage(20, 20);
    // With no ink in the text image all the covered pixels count as paper, and the page colour is
    // found after all.
    ASSERT_EQ(0, GetHyouRectColor(page.header(), &lines.image, &textImage.image, &root, &palette, 0));
    EXPECT_EQ(1, cell.fill.color_set);
    EXPECT_EQ(30, cell.fill.color->R);
    Mask inked(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            inked.set(x, y);
    // The previous call left the flag at 1. Clearing it makes the check below depend on this call
    // alone.
    cell.fill.color_set = 0;
    ASSERT_EQ(0, GetHyouRectColor(page.header(), &lines.image, &inked.image, &root, &palette, 0));
    EXPECT_EQ(0, cell.fill.color_set);
    EXPECT_EQ(255, cell.fill.color->G);
    COLOR_PALETTE_destroy(&palette);
}

TEST(ColourSample, PageBackgroundLeavesDomainsOut) {
    Dib page(30, 30, [](int x, int) { return x < 10 ? rgb(0, 0, 0) : rgb(240, 230, 200); });
    tagCellColor root{};
    root.area = {0, 0, 29, 29};
    tagDomainColor figure{};
    figure.kind = 2;
    // Exactly the black columns 0 to 9. If they were counted, the mean red would be 20 * 240 / 30
    // = 160 instead of 240.
    figure.area = {0, 0, 9, 29};
    tagDomainColor* domains[1] = {&figure};
    root.domains = domains;
    root.domainCount = 1;
    COLOR_PALETTE palette{};
    COLOR_PALETTE_initialize(&palette, 16, 0, nullptr);
    Mask text(30, 30);
    ASSERT_EQ(0, GetAllHaikeiColor(page.header(), &text.image, &root, &palette));
    EXPECT_EQ(1, root.fill.color_set);
    EXPECT_EQ(240, root.fill.color->R);
    COLOR_PALETTE_destroy(&palette);
}

} // namespace
