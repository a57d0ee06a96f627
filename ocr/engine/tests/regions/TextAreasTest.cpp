// Division of text areas by their projection profiles, the joining of the pieces, and the
// area-sampling resize.
#include "regions/ryouiki/TextAreas.h"
#include "RegionsTestUtil.h"

#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Draws small black-and-white pages in memory and checks how text areas are divided along their
// white bands, how the pieces are joined again and how an image is resized by sampling blocks. A
// page holds packed rows, and the division tests lend its buffer to the engine together with areas
// in the same coordinates. The joining tests need no pixels, only rectangles and a character size
// for each, kept in two parallel arrays. The resize is checked on a tiny worked image and then
// against a direct count of its blocks. All rectangles have inclusive ends.
struct Page {
    int w, h, pitch;
    std::vector<uint8_t> bits;
    Page(int width, int height) : w(width), h(height), pitch((width + 7) / 8), bits(size_t(pitch) * height) {}
    // Both ends are painted, and the leftmost pixel of a byte is its highest bit: x = 10 sets 0x20
    // in byte 1. Nothing is clipped, so the rectangle must lie within the page.
    void fill(int xs, int ys, int xe, int ye) {
        for (int y = ys; y <= ye; ++y)
            for (int x = xs; x <= xe; ++x)
                bits[size_t(y) * pitch + x / 8] |= 0x80u >> (x % 8);
    }
    // The image borrows the page's buffer, so the page has to outlive each call that reads it.
    VUMOOCR_IMAGE image() {
        VUMOOCR_IMAGE im{};
        im.resolution = 300;
        im.rowBytes = uint16_t(pitch);
        im.rows = uint16_t(h);
        im.bits = bits.data();
        return im;
    }
};

LB comp(uint16_t xs, uint16_t ys, uint16_t xe, uint16_t ye) {
    LB l{};
    l.xs = xs;
    l.ys = ys;
    l.xe = xe;
    l.ye = ye;
    return l;
}

// The record is filled by position, so a change in the order of its fields would mix up the
// coordinates without an error.
TextAreaRec piece(uint16_t xs, uint16_t ys, uint16_t xe, uint16_t ye, uint8_t direction = 0) {
    return TextAreaRec{0, direction, xs, ys, xe, ye, 0};
}

TEST(RegionsTextAreas, ColumnBandsCloseSmallGapsAndDropNarrowOnes) {
    // Two stacked bars a column run each; their runs are `gap` apart; a bar 2 wide lies far right.
    struct Case {
        int gap, bands;
    } cases[] = {{9, 1}, {10, 2}};
    for (const Case& c : cases) {
        Page page(64, 40);
        // The gap counts the edge columns of both runs: for 9 the second run starts at column 12,
        // leaving columns 5 to 11 white, and for 10 it starts at 13.
        const int secondStart = 4 + c.gap - 1;
        std::vector<LB> comps;
        // Two bars to a run, because bands with a single component each do not divide the area, as
        // the last part of this test shows.
        for (int y0 : {0, 20}) {
            page.fill(0, y0, 4, y0 + 9);
            comps.push_back(comp(0, uint16_t(y0), 4, uint16_t(y0 + 9)));
            page.fill(secondStart, y0, secondStart + 4, y0 + 9);
            comps.push_back(
                comp(uint16_t(secondStart), uint16_t(y0), uint16_t(secondStart + 4), uint16_t(y0 + 9)));
        }
        page.fill(50, 0, 51, 9);
        comps.push_back(comp(50, 0, 51, 9));
        TextAxisGroups groups;
        ASSERT_EQ(
            textAreaAxisGroups(comps.data(), int(comps.size()), page.bits.data(), page.pitch, 0, 10, &groups),
            0)
            << c.gap;
        EXPECT_EQ(groups.bandCount, c.bands) << "gap " << c.gap;
        EXPECT_EQ(groups.bands[0].start, 0);
        // The last band still ends with the second run, so the bar at column 50 made no band of
        // its own.
        EXPECT_EQ(groups.bands[groups.bandCount - 1].end, secondStart + 4);
        freeTextAxisGroups(&groups);
    }
    // One component a band: the axis does not divide the area.
    Page page(64, 10);
    page.fill(0, 0, 4, 9);
    page.fill(30, 0, 34, 9);
    const LB two[2] = {comp(0, 0, 4, 9), comp(30, 0, 34, 9)};
    TextAxisGroups groups;
    EXPECT_EQ(textAreaAxisGroups(two, 2, page.bits.data(), page.pitch, 0, 10, &groups),
              kTextAxisSingleMembers);
    EXPECT_EQ(groups.bands, nullptr);
}

// Five lines of 20-pixel characters in each of two columns.
void drawColumns(Page& page, const std::vector<int>& columnStarts) {
    for (int x0 : columnStarts)
        for (int line = 0; line < 5; ++line)
            for (int k = 0; k < 9; ++k)
                page.fill(x0 + 26 * k, 10 + 30 * line, x0 + 26 * k + 19, 10 + 30 * line + 19);
}

TEST(RegionsTextAreas, TwoColumnsAreDividedLeftFirst) {
    Page page(600, 300);
    drawColumns(page, {10, 330});
    // The area is the whole page, while the results are expected to shrink to the ink of each
    // column.
    const TextAreaRec areas[1] = {piece(0, 0, 599, 299)};
    int count = 0;
    VUMOOCR_AREA* rects = nullptr;
    int32_t* sizes = nullptr;
    ASSERT_EQ(divide_textarea2(areas, 1, 0, &count, &rects, &sizes, page.image()), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(rects[0].left, 10);
    EXPECT_EQ(rects[0].right, 237);
    EXPECT_EQ(rects[0].top, 10);
    EXPECT_EQ(rects[0].bottom, 149);
    EXPECT_EQ(rects[1].left, 330);
    EXPECT_EQ(rects[1].right, 557);
    EXPECT_EQ(sizes[0], 20);
    GR_FREE(rects);
    GR_FREE(sizes);
}

TEST(RegionsTextAreas, AreaOfOneLineStaysWhole) {
    // Height within 9 pixels of the character height and no neighbour: returned whole, size d.
    Page page(300, 40);
    for (int k = 0; k < 9; ++k)
        page.fill(10 + 26 * k, 10, 29 + 26 * k, 29);
    // The area is 28 high around characters of 20, a difference of 8. Its edges lie outside the
    // ink, so the left edge of 5 expected below shows that it was not shrunk.
    const TextAreaRec areas[1] = {piece(5, 5, 250, 32)};
    int count = 0;
    VUMOOCR_AREA* rects = nullptr;
    int32_t* sizes = nullptr;
    ASSERT_EQ(divide_textarea2(areas, 1, 0, &count, &rects, &sizes, page.image()), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(rects[0].left, 5);
    EXPECT_EQ(rects[0].bottom, 32);
    EXPECT_EQ(sizes[0], 20);
    GR_FREE(rects);
    GR_FREE(sizes);
    EXPECT_EQ(divide_textarea2(areas, 1, 1, &count, &rects, &sizes, page.image()), 8);
}

struct Joined {
    std::vector<TextAreaRec> areas;
    std::vector<int32_t> sizes;
};

// The sizes run parallel to the pieces and must be as many. The status is checked with EXPECT,
// since ASSERT can only be used in functions that return void.
Joined joinSecond(std::vector<TextAreaRec> in, std::vector<int32_t> sizes) {
    TextAreaRec* out = nullptr;
    int32_t* outSizes = nullptr;
    int n = 0;
    EXPECT_EQ(integ_adjacent_area2(in.data(), int(in.size()), sizes.data(), &out, &n, &outSizes), 0);
    Joined j{std::vector<TextAreaRec>(out, out + n), std::vector<int32_t>(outSizes, outSizes + n)};
    GR_FREE(out);
    GR_FREE(outSizes);
    return j;
}

TEST(RegionsTextAreas, NearPiecesOfSimilarSizeJoin) {
    const TextAreaRec left = piece(0, 0, 99, 29), right = piece(104, 0, 199, 29); // facing edges 5 apart
    struct Case {
        int32_t rightSize;
        size_t pieces;
        int32_t joinedSize;
    } cases[] = {{32, 2, 20}, {28, 1, 24}};
    // Sizes 20 and 28 join and give their mean, 24; with 20 and 32 both pieces stay and the first
    // keeps its 20.
    for (const Case& c : cases) {
        const Joined j = joinSecond({left, right}, {20, c.rightSize});
        ASSERT_EQ(j.areas.size(), c.pieces) << c.rightSize;
        EXPECT_EQ(j.sizes[0], c.joinedSize);
        if (c.pieces == 1) EXPECT_EQ(j.areas[0].xe, 199);
    }
    // A third piece over both with a size far from 24 keeps them apart.
    EXPECT_EQ(joinSecond({left, right, piece(50, 10, 150, 20)}, {20, 28, 100}).areas.size(), 3u);
    // A small piece inside a large one is absorbed whatever the sizes.
    const Joined inside = joinSecond({piece(300, 300, 320, 310), piece(200, 200, 500, 500)}, {90, 10});
    ASSERT_EQ(inside.areas.size(), 1u);
    EXPECT_EQ(inside.areas[0].xs, 200);
    // The absorbed pair carries 90, the size of the piece given first, and not the mean of 50.
    EXPECT_EQ(inside.sizes[0], 90);
}

TEST(RegionsTextAreas, LinesOfOneParagraphJoin) {
    struct Case {
        TextAreaRec second;
        int32_t firstSize;
        int pieces;
    } cases[] = {
        {piece(12, 45, 395, 64), 20, 1}, // below by 15 < 20, left 2 apart, right 5 apart
        {piece(12, 45, 200, 64), 20, 2}, // short last line
        {piece(12, 45, 395, 64), 0, 2},  // size 0 joins nothing
        {piece(12, 62, 395, 80), 20, 2}, // too far below
    };
    for (const Case& c : cases) {
        std::vector<TextAreaRec> in{piece(10, 10, 400, 40), c.second};
        // Only the first size varies: a 0 there stops a join that the same rectangles make with
        // 20.
        std::vector<int32_t> sizes{c.firstSize, 20};
        TextAreaRec* out = nullptr;
        int32_t* outSizes = nullptr;
        int n = 0;
        ASSERT_EQ(integ_adjacent_area(in.data(), 2, sizes.data(), &out, &n, &outSizes), 0);
        EXPECT_EQ(n, c.pieces) << c.second.xe << " " << c.second.ys << " size " << c.firstSize;
        if (n == 1) EXPECT_EQ(out[0].ye, 64);
        GR_FREE(out);
        GR_FREE(outSizes);
    }
}

TEST(RegionsTextAreas, Norm2SetsAPixelWhenItsBlockHoldsInk) {
    // One byte a row, of which the upper four bits are pixels; 0x20 is the third from the left.
    const uint8_t src[4] = {0x00, 0x00, 0x20, 0x00}; // 4 x 4, pixel (2, 2) black
    // Starts full of ones, so the zeros expected below, the unused low bits among them, must have
    // been written.
    uint8_t dst[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // The threshold stands between the target's width and height. At scale 1 the block of pixel 1
    // covers 1 to 2 and that of pixel 2 covers 2 to 3, so both hold the black pixel; the result is
    // the number of rows.
    ASSERT_EQ(norm2(src, 4, 4, 1, dst, 4, 0.0f, 4, 1), 4);
    EXPECT_EQ(dst[0], 0x00);
    EXPECT_EQ(dst[1], 0x60); // pixels 1 and 2: their 2 x 2 blocks reach (2, 2)
    EXPECT_EQ(dst[2], 0x60);
    EXPECT_EQ(dst[3], 0x00); // the last row's block is one row high
    // Byte pixels count as black when positive as signed bytes; 4 x 4 to 2 x 2 by blocks of 3 x 3.
    const uint8_t bytes[16] = {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
    uint8_t out[4] = {};
    ASSERT_EQ(norm2(bytes, 4, 4, 0, out, 2, 0.0f, 2, 0), 2);
    // The first block covers pixels 0 to 2 both ways and holds only the 0x80, which is -128 as a
    // signed byte and so not ink.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[3], 1);
}

// The blocks counted per target pixel straight from their definition, against norm2 on random
// images: halving, odd sizes, enlarging, thresholds 0 and one half, bit and byte forms.
TEST(RegionsTextAreas, Norm2MatchesItsBlocksOnRandomImages) {
    struct Case {
        int sw, sh, srcKind, dw, dh, dstKind;
        float threshold;
    } cases[] = {{64, 48, 1, 32, 24, 1, 0.0f},   {203, 117, 1, 101, 58, 1, 0.0f},
                 {203, 117, 1, 67, 39, 0, 0.5f}, {37, 29, 0, 18, 14, 1, 0.0f},
                 {37, 29, 0, 80, 61, 0, 0.5f},   {9, 7, 1, 9, 7, 1, 0.25f}};
    // A fixed seed makes a failing image come out the same on the next run; the unsigned
    // arithmetic wraps by definition.
    uint32_t seed = 12345;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (const Case& c : cases) {
        const size_t sp = c.srcKind == 1 ? (c.sw + 7) / 8 : c.sw, dp = c.dstKind == 1 ? (c.dw + 7) / 8 : c.dw;
        std::vector<uint8_t> src(sp * c.sh);
        // Two draws ANDed leave about a quarter of the bits set. Byte pixels are nonzero about as
        // often, with values from 1 to 200; those from 128 up are negative as signed bytes and
        // must count as white.
        for (uint8_t& b : src)
            b = c.srcKind == 1 ? uint8_t(next() & (next() & 0xFF))
                               : uint8_t(next() % 4 == 0 ? 1 + next() % 200 : 0);
        auto black = [&](int x, int y) {
            const uint8_t* row = src.data() + size_t(y) * sp;
            return c.srcKind == 1 ? ((row[x / 8] >> (7 - x % 8)) & 1) != 0 : int8_t(row[x]) > 0;
        };
        std::vector<uint8_t> dst(dp * c.dh, 0xAA);
        ASSERT_EQ(norm2(src.data(), c.sw, c.sh, c.srcKind, dst.data(), c.dw, c.threshold, c.dh, c.dstKind),
                  c.dh);
        // Kept in float: the results are compared pixel by pixel, and another precision could move
        // a block's edge by one.
        const float sy = float(c.sh) / float(c.dh), sx = float(c.sw) / float(c.dw);
        for (int i = 0; i < c.dh; ++i)
            for (int j = 0; j < c.dw; ++j) {
                // The end is inclusive, so neighbouring blocks share a row or column: halving 64
                // columns gives 0 to 2, then 2 to 4, and the last block is cut to 62 to 63.
                const int y0 = int(i * sy), y1 = std::min(int((i + 1) * sy), c.sh - 1);
                const int x0 = int(j * sx), x1 = std::min(int((j + 1) * sx), c.sw - 1);
                int n = 0, all = 0;
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x)
                        ++all, n += black(x, y);
                // Strictly greater: at threshold 0 one black pixel is enough, while at one half a
                // block that is exactly half black stays white.
                const bool want = all > 0 && float(n) / float(all) > c.threshold;
                const uint8_t* row = dst.data() + size_t(i) * dp;
                const bool got = c.dstKind == 1 ? ((row[j / 8] >> (7 - j % 8)) & 1) != 0 : row[j] == 1;
                ASSERT_EQ(got, want) << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << " at " << j
                                     << "," << i;
            }
    }
}

TEST(RegionsTextAreas, LeftUpOrder) {
    const TextAreaRec a = piece(10, 50, 20, 60), b = piece(10, 40, 20, 60), c = piece(5, 90, 20, 95);
    // a and b share their left edge, so the upper one, b, goes first. c starts further left and
    // goes before a although it lies lower; equal records give -1.
    EXPECT_EQ(leftup_sort(&a, &b), 1);
    EXPECT_EQ(leftup_sort(&b, &a), 0);
    EXPECT_EQ(leftup_sort(&c, &a), 0);
    EXPECT_EQ(leftup_sort(&a, &a), -1);
}

} // namespace
