// Page set-up and the line-level entries over drawn pages at 300 dpi.
#include "qv/layout/Engine.h"
#include "qv/layout/LayoutParams.h"

#include "qv/bitmap/Profile.h"
#include "qv/pagegen/PageGen.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Rows are padded to whole bytes, the leftmost pixel of a byte is its top bit and a set bit is
// ink. fill() takes inclusive corners and does no clipping, so coordinates have to lie on the
// page.
struct Page {
    int width, height, stride;
    std::vector<uint8_t> bits;
    Page(int w, int h) : width(w), height(h), stride((w + 7) / 8), bits(size_t(stride) * size_t(h), 0) {}
    void fill(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                bits[size_t(y) * size_t(stride) + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    }
    // Lines of letters 12 pixels wide: x-height letters 20 rows high, every third with an ascender
    // (upside down: a descender) of 15 rows more.
    void text(int lines, bool upsideDown, int x0 = 40, int y0 = 40, int letters = 20) {
        for (int l = 0; l < lines; ++l)
            for (int i = 0; i < letters; ++i) {
                // Letters step by 20 for a width of 12, which leaves 8 blank columns; lines step
                // by 60 for a height of 35, which leaves 25 blank rows.
                const int x = x0 + 20 * i, y = y0 + 60 * l;
                const bool tall = i % 3 == 1;
                if (!upsideDown)
                    fill(x, tall ? y : y + 15, x + 11, y + 34);
                else
                    fill(x, y, x + 11, tall ? y + 34 : y + 19);
            }
    }
    // The result borrows the page's bits, so the page has to outlive it. The dpi is only a label:
    // bitmap(140) describes the same pixels at another resolution.
    KTJBITMAP bitmap(int dpi = 300) {
        KTJBITMAP b{};
        b.width = uint16_t(width), b.height = uint16_t(height), b.bpl = uint16_t(stride);
        b.data = bits.data();
        b.length = int64_t(stride) * height;
        b.depth = 1;
        b.h_dpi = b.v_dpi = uint16_t(dpi);
        return b;
    }
    KTJ_INF area() const {
        KTJ_INF a{};
        a.chcategory = 1855;
        a.layoutlvl = 1;
        // The bounds are inclusive, hence the minus one.
        a.rcgarea = {0, 0, width - 1, height - 1};
        return a;
    }
    // The page turned a quarter turn clockwise.
    Page turned() const {
        Page t(height, width);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (bits[size_t(y) * size_t(stride) + size_t(x >> 3)] & (0x80 >> (x & 7)))
                    t.fill(height - 1 - y, x, height - 1 - y, x);
        return t;
    }
};

class PageSetup : public ::testing::Test {
protected:
    void SetUp() override {
        // The application path is moved into a temporary directory before dodido_init runs. The
        // fatal assertion below keeps the test body from running when the initialisation fails.
        qv::profile::setAppPathForTesting(qv::testing::makeTempDir("pg") + "/program");
        ASSERT_EQ(dodido_init(0, nullptr, nullptr), 0);
    }
    void TearDown() override { qv::profile::setAppPathForTesting({}); }
};

TEST_F(PageSetup, BlocksLinesAndCharacters) {
    Page p(600, 600);
    p.text(6, false);
    // In the second line: a 2 × 2 speck and a 2 × 3 speck between letters, a dot over a letter.
    p.fill(54, 115, 55, 116);
    // The first three letters cover columns 40..51, 60..71 and 80..91, so both specks stand in the
    // gaps and touch no letter.
    p.fill(74, 115, 75, 117);
    // Rows 107 to 114 stay blank between the dot and its letter, so the two are separate
    // components that the set-up has to join.
    p.fill(42, 103, 47, 106);
    KTJBITMAP b = p.bitmap();
    KTJ_INF page = p.area();
    ASSERT_EQ(ktj_pginit(&page, &b, nullptr), 0);
    ASSERT_EQ(page.blockmng.e_num, 1);
    // blk, and lines below, point into storage that ktj_pgfree releases, so they are read before
    // that call.
    const tagKTJBLOCK& blk = page.blockmng.blocks[0];
    ASSERT_EQ(blk.e_num, 6);
    EXPECT_EQ(blk.linedir, 1);
    const auto* lines = static_cast<const KTJLINE*>(blk.items);
    EXPECT_EQ(lines[0].e_num, 20);
    EXPECT_EQ(lines[0].xmin, 40);
    EXPECT_EQ(lines[0].ymin, 40);
    // The last of the 20 letters starts at 40 + 380 = 420 and ends at 431.
    EXPECT_EQ(lines[0].xmax, 40 + 20 * 19 + 11);
    EXPECT_EQ(lines[0].ymax, 74);
    // The 2 × 2 speck is dust; the 2 × 3 one stays; the dot joins its letter.
    EXPECT_EQ(lines[1].e_num, 21);
    EXPECT_EQ(lines[1].chars[0].ymin, 103); // the dot over the first letter
    for (int i = 1; i < lines[1].e_num; ++i)
        EXPECT_LE(lines[1].chars[i - 1].xmin, lines[1].chars[i].xmin);
    ktj_pgfree(&page);
    EXPECT_EQ(page.blockmng.blocks, nullptr);
    // 140 dpi is refused.
    KTJBITMAP low = p.bitmap(140);
    EXPECT_EQ(ktj_pginit(&page, &low, nullptr), -2);
}

TEST_F(PageSetup, CharacterGathering) {
    KTJLBL comps[4] = {{0, {}, 10, 10, 29, 29},  // inside
                       {0, {}, 40, 20, 59, 39},  // half inside: not taken
                       {0, {}, 70, 14, 89, 33},  // 80 % inside
                       {0, {}, 0, 31, 199, 32}}; // an underline as wide as the line
    KTJLINE line{};
    // The underline's rows 31 and 32 lie wholly below this line's last row, 30.
    line.xmin = 0, line.ymin = 10, line.xmax = 199, line.ymax = 30;
    ASSERT_EQ(gather_chinb(&line, comps, 4), 0);
    ASSERT_EQ(line.e_num, 2);
    EXPECT_EQ(line.chars[0].xmin, 10);
    EXPECT_EQ(line.chars[1].xmin, 70);
    // gather_chinb allocates the characters and the caller frees them.
    std::free(line.chars);
    // Touching characters are joined only in faint-print mode.
    KTJMOJI chars[2] = {{0, {}, 10, 10, 20, 30}, {0, {}, 21, 12, 30, 28}};
    EXPECT_EQ(reduce_ktjm_h(chars, 2), 2);
    // Columns 10..20 and 21..30 touch, so this call joins them into the first entry as the union
    // of both boxes, 10..30 by 10..30. The call before it left both entries in place.
    EXPECT_EQ(reduce_near_h(chars, 2), 1);
    EXPECT_EQ(chars[0].xmin, 10);
    EXPECT_EQ(chars[0].xmax, 30);
    EXPECT_EQ(chars[0].ymin, 10);
}

TEST_F(PageSetup, LinesOfTheArea) {
    Page p(600, 600);
    p.text(6, false);
    KTJBITMAP b = p.bitmap();
    // Unlike rcgarea in area(), this rectangle is given as 600, not 599.
    const ARECT a{0, 0, 600, 600};
    tagKTJBLOCK out{};
    ASSERT_EQ(get_mojilines(&b, &a, 1, &out), 0);
    ASSERT_EQ(out.e_num, 6);
    // a_num is not the number of lines: 14 here against six found, so a walk over the items has to
    // stop at e_num.
    EXPECT_EQ(out.a_num, 14);
    // out started zeroed, so the call itself writes 0xFFFF here. The block's own box is not worked
    // out from its lines, which start at column 40.
    EXPECT_EQ(out.xmin, 0xFFFF);
    const auto* lines = static_cast<const KTJLINE*>(out.items);
    EXPECT_EQ(lines[5].ymin, 40 + 60 * 5);
    EXPECT_EQ(lines[5].linedir, 1);
    std::free(out.items);
}

TEST_F(PageSetup, LineLevelDirection) {
    // A 4 × 5 inch card of Latin text at 300 dpi, turned clockwise by the given angle.
    struct Case {
        double angle;
        // The four results name the quarter turns: 1 upright, 2 for 90 degrees, 3 for 180 and 4
        // for 270.
        int32_t want;
    } cases[] = {{0, 1}, {180, 3}, {270, 4}, {90, 2}};
    for (const Case& c : cases) {
        qv::pagegen::PageLayout layout;
        layout.dpi = 300;
        layout.widthPx = 1200;
        layout.heightPx = 1500;
        layout.marginInch = 0.3;
        layout.angleDeg = c.angle;
        auto page = qv::pagegen::render(layout);
        ASSERT_TRUE(page);
        int rb = 0;
        std::vector<uint8_t> bits = page->bits(&rb);
        KTJBITMAP b{};
        b.width = uint16_t(page->width), b.height = uint16_t(page->height), b.bpl = uint16_t(rb);
        // b borrows this iteration's vector, which lives until all three calls are done.
        b.data = bits.data();
        b.length = int64_t(rb) * page->height;
        b.depth = 1;
        b.h_dpi = b.v_dpi = 300;
        KTJ_INF a{};
        a.chcategory = 1855;
        a.rcgarea = {0, 0, page->width - 1, page->height - 1};
        EXPECT_EQ(dodido_chdir_e(&a, &b), c.want) << c.angle;
        // The same area and bitmap passed as both pairs have to give the answer of the single-page
        // call.
        EXPECT_EQ(dodido_chdir_e2(&a, &b, &a, &b), c.want) << c.angle;
        tagKTJBLOCK out{};
        int32_t dir = 0;
        ASSERT_EQ(dodido_chdir_e3(&a, &b, nullptr, nullptr, &out, &dir), 0) << c.angle;
        // This direction tells the axis alone: 0 and 180 degrees both give 1, 90 and 270 both give
        // 2.
        EXPECT_EQ(dir, (c.angle == 90 || c.angle == 270) ? 2 : 1) << c.angle;
        EXPECT_GT(out.e_num, 5) << c.angle;
        std::free(out.items);
    }
    // A blank card has no text lines.
    Page blank(1200, 1500);
    KTJBITMAP b = blank.bitmap();
    KTJ_INF a = blank.area();
    EXPECT_EQ(dodido_chdir_e(&a, &b), 9);
}

} // namespace

namespace {

TEST_F(PageSetup, TablesBecomeTableBlocksWithTheirCells) {
    Page p(1100, 600);
    for (int y : {50, 250, 450})
        p.fill(50, y, 952, y + 2);
    // Rules are three pixels thick, and the verticals end at row 452 and the horizontals at column
    // 952, so the outer corners close and the grid has two rows of three cells.
    for (int x : {50, 350, 650, 950})
        p.fill(x, 50, x + 2, 452);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 5; ++i) {
                // Each letter is 36 by 40 pixels with its strokes connected, so it forms one
                // component. The fifth ends at 80 + 176 + 35 = 291 in the first cell, clear of the
                // rule at 350.
                const int x = 80 + 300 * c + 44 * i, y = 120 + 200 * r;
                p.fill(x, y, x + 35, y + 2), p.fill(x, y + 37, x + 35, y + 39), p.fill(x, y, x + 2, y + 39);
                p.fill(x + 17, y, x + 19, y + 39);
            }
    KTJBITMAP b = p.bitmap();
    KTJ_INF page = p.area();
    ASSERT_EQ(ktj_pginit(&page, &b, nullptr), 0);
    ASSERT_EQ(page.blockmng.e_num, 1);
    const tagKTJBLOCK& blk = page.blockmng.blocks[0];
    ASSERT_EQ(blk.kind, 1);
    // For a block of kind 1 items points to a KTJTABLE, not to an array of KTJLINE, and e_num
    // counts cells. Check the kind before the cast.
    const auto* t = static_cast<const KTJTABLE*>(blk.items);
    ASSERT_EQ(t->rows, 2);
    ASSERT_EQ(t->columns, 3);
    ASSERT_EQ(blk.e_num, 6);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(t->cells[k].empty, 0) << k;
        EXPECT_EQ(t->cells[k].colspan, 1) << k;
        ASSERT_EQ(t->cells[k].e_num, 1) << k;
        EXPECT_EQ(t->cells[k].items[0].e_num, 5) << k; // the five letters of the cell's line
    }
    // Cells run row by row: index 4 is 1 * 3 + 1, the middle cell of the second row, whose letters
    // start at 120 + 200 = 320.
    EXPECT_EQ(t->cells[4].items[0].ymin, 320);
    ktj_pgfree(&page);
    // Without table analysis the page has no block at all: its only text lies in the table.
    KTJ_INF plain = p.area();
    plain.layoutlvl = 0;
    ASSERT_EQ(ktj_pginit(&plain, &b, nullptr), 0);
    EXPECT_EQ(plain.blockmng.e_num, 0);
    ktj_pgfree(&plain);
}

} // namespace
