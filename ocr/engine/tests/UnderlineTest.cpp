/*
 * Checks the removal of underlines that are stuck to text, and the bit-image helpers for runs,
 * cutting, erasing and counting, on a drawn page. The text tests draw blocks as characters, join
 * them with a band and describe them as one line with a single rectangle. The remover then works
 * on image and line in place: an underline is erased and the line split into one rectangle per
 * character, while a rejected band leaves pixels and rectangles as they were. Lines come from
 * GR_CALLOC and are released through Free_Line.
 */
#include "lineexe/Underline.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The width has to be a multiple of 8, since the row size is divided without rounding up.
constexpr int kWidth = 400, kHeight = 100, kRowBytes = kWidth / 8;

struct Image {
    std::vector<uint8_t> bits = std::vector<uint8_t>(kRowBytes * kHeight, 0);
    void fill(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                bits[y * kRowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    bool at(int x, int y) const { return bits[y * kRowBytes + x / 8] & (0x80 >> (x % 8)); }
};

// Nine characters 30 px square every 40 px; `underline` rows glue them from below.
Image underlinedText(int underlineTop, int underlineBottom, int characters = 9) {
    Image img;
    // The characters reach down to row 51, so a band starting at row 50 overlaps them by two rows
    // and joins them into one shape.
    for (int i = 0; i < characters; ++i)
        img.fill(10 + 40 * i, 20, 39 + 40 * i, 51);
    img.fill(10, underlineTop, 39 + 40 * (characters - 1), underlineBottom);
    return img;
}

// One line holding one rectangle over the given box.
TEXT_LINE* oneLine(int x1, int y1, int x2, int y2) {
    auto* line = static_cast<TEXT_LINE*>(GR_CALLOC(1, sizeof(TEXT_LINE)));
    line->rects = static_cast<RECT_NODE*>(GR_CALLOC(1, sizeof(RECT_NODE)));
    line->rects[0].x = static_cast<int16_t>(x1);
    line->rects[0].y = static_cast<int16_t>(y1);
    // Box edges are inclusive, hence the + 1: columns 10..359 are 350 wide.
    line->rects[0].width = static_cast<int16_t>(x2 - x1 + 1);
    line->rects[0].height = static_cast<int16_t>(y2 - y1 + 1);
    line->count = 1;
    line->left = static_cast<int16_t>(x1), line->top = static_cast<int16_t>(y1);
    line->right = static_cast<int16_t>(x2), line->bottom = static_cast<int16_t>(y2);
    return line;
}

} // namespace

TEST(GlyphreadUnderline, AnUnderlineIsErasedAndTheLineRelabelled) {
    Image img = underlinedText(50, 53);
    TEXT_LINE* line = oneLine(10, 20, 359, 53);
    UL_PIECE pieces[kUnderlineMaxPieces];
    uint16_t pieceCount = 0;
    ASSERT_EQ(ex_underline400dpi(line, 1, img.bits.data(), kWidth, kHeight, 30, 1, pieces, &pieceCount), 0);
    EXPECT_EQ(line->underlined, 1);
    EXPECT_EQ(line->bottomRow, 53);
    // Column 200 lies in the gap between the characters at 170..199 and 210..239, so only the band
    // had ink there. The next check looks inside the first character, which must survive.
    EXPECT_FALSE(img.at(200, 52));
    EXPECT_TRUE(img.at(15, 30));
    ASSERT_EQ(line->count, 9);
    EXPECT_EQ(line->number, 9);
    EXPECT_EQ(line->rects[0].x, 10);
    EXPECT_EQ(line->rects[0].y, 20);
    EXPECT_EQ(line->rects[0].width, 30);
    EXPECT_EQ(line->rects[8].next, nullptr);
    EXPECT_EQ(line->right, 359);
    EXPECT_GT(pieceCount, 0);
    EXPECT_LE(pieceCount, kUnderlineMaxPieces);
    Free_Line(line);
}

TEST(GlyphreadUnderline, WhatIsNoUnderlineStays) {
    struct Case {
        const char* name;
        int top, bottom; // of the band
        int characters;
    };
    // A band starting within 5 rows of the line top; a line narrower than three characters.
    for (const Case& c : {Case{"band at the top", 20, 53, 9}, Case{"short line", 50, 53, 2}}) {
        SCOPED_TRACE(c.name);
        Image img = underlinedText(c.top, c.bottom, c.characters);
        const Image before = img;
        TEXT_LINE* line = oneLine(10, 20, 39 + 40 * (c.characters - 1), 53);
        // Keep the pointer to show that a rejected line still has the same rectangle array, not an
        // equal copy.
        RECT_NODE* rects = line->rects;
        ASSERT_EQ(rm_underline400dpi(line, 1, img.bits.data(), kWidth, kHeight, 30, 1), 0);
        EXPECT_EQ(line->underlined, 0);
        EXPECT_EQ(line->rects, rects);
        EXPECT_EQ(img.bits, before.bits);
        Free_Line(line);
    }
}

TEST(GlyphreadUnderline, RunsAndImageTools) {
    // A row exactly 80 % black over a strip of 10 is no run; 90 % is.
    Image img;
    img.fill(0, 5, 7, 5);
    img.fill(0, 6, 8, 6);
    UL_RUN runs[kUnderlineMaxRuns];
    ASSERT_EQ(ff_rt(img.bits.data(), 0, 0, 10, 10, kWidth, 10, 0, runs), 1);
    EXPECT_EQ(runs[0].y0, 6);
    EXPECT_EQ(runs[0].count, 9);
    EXPECT_EQ(ff_rt(img.bits.data(), 0, 0, 1, 10, kWidth, 10, 0, runs), 0);

    uint8_t* cut = nullptr;
    int w = 0, h = 0;
    img.fill(0, 8, 30, 8);
    // Columns 3..12 are widened to whole bytes, 0..15, which gives the width of 16. Row 8 is black
    // up to column 30, so the edge bytes show the masking; row 9 is white, hence the 0 in cut[2].
    ASSERT_EQ(cut_image(img.bits.data(), kWidth, kHeight, 3, 8, 12, 9, &cut, &w, &h), 0);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(cut[0], 0x1F); // bits left of column 3 cleared
    EXPECT_EQ(cut[1], 0xF8); // bits right of column 12 cleared
    EXPECT_EQ(cut[2], 0);
    GR_FREE(cut);
    // The right edge is inclusive, so kWidth is one column too far and the call is refused.
    EXPECT_EQ(cut_image(img.bits.data(), kWidth, kHeight, 0, 0, kWidth, 5, &cut, &w, &h), 8);

    delete_img(img.bits.data(), kWidth, 2, 8, 20, 8);
    EXPECT_TRUE(img.at(1, 8));
    EXPECT_FALSE(img.at(2, 8));
    EXPECT_FALSE(img.at(20, 8));
    EXPECT_TRUE(img.at(21, 8));
    // Of the 31 black columns 0..30, the 19 from 2 to 20 were erased, which leaves 12.
    EXPECT_EQ(ff_b_touei2(img.bits.data(), 8, 0, 30, kWidth), 12);
}
