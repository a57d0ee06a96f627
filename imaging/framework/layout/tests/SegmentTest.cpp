// Text-block segmentation of drawn pages at 300 dpi with the parameters as the engine reads them.
#include "qv/layout/Segment.h"
#include "qv/layout/LayoutParams.h"

#include "qv/Paths.h"
#include "qv/bitmap/Profile.h"
#include "qv/plist/Plist.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A one-bit page drawn in memory. The tests put letter-like shapes on it, run the segmenter
// through segment(), compare blocks and lines with the drawn coordinates, and release the result
// with seg_free.
struct Page {
    // Rows are padded to whole bytes: a width of 700 gives a stride of 88. The bits start at zero,
    // which is blank paper.
    int width, height, stride;
    std::vector<uint8_t> bits;
    Page(int w, int h) : width(w), height(h), stride((w + 7) / 8), bits(size_t(stride) * size_t(h), 0) {}
    // Both corners are inclusive and nothing is clipped, so callers must stay inside the page. The
    // leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1. Setting bits with OR lets
    // strokes overlap.
    void fill(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                bits[size_t(y) * size_t(stride) + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    }
    // A character: a frame of 3-pixel strokes with a bar, one component.
    void glyph(int x, int y, int w, int h) {
        fill(x, y, x + w - 1, y + 2);
        fill(x, y + h - 3, x + w - 1, y + h - 1);
        fill(x, y, x + 2, y + h - 1);
        // The middle bar touches the top and bottom strokes, which keeps the glyph one component.
        // With w = 36 it covers x + 17 to x + 19.
        fill(x + w / 2 - 1, y, x + w / 2 + 1, y + h - 1);
    }
    // Glyphs repeat every w + gap pixels and no gap follows the last one, so 20 default glyphs
    // from x = 100 end at 100 + 880 - 8 - 1 = 971.
    void textLine(int x, int y, int count, int w = 36, int h = 40, int gap = 8) {
        for (int i = 0; i < count; ++i)
            glyph(x + i * (w + gap), y, w, h);
    }
    // Describes the page to seg_main without copying the pixels. A split of 0 keeps the page in
    // one block, and a direction of -1 reads vertical lines from right to left.
    int32_t segment(SEG_RESULT& r, int split = 1, int direction = 1) {
        ABITMAP b{};
        b.data = bits.data();
        b.width = width;
        b.height = height;
        b.rowbytes = stride;
        b.depth = 1;
        b.size = int64_t(stride) * height;
        const ARECT area{0, 0, width, height};
        return seg_main(&b, 300, &area, nullptr, direction, split, &r);
    }
};

class Segmentation : public ::testing::Test {
protected:
    // With null the parameters come from the settings file if there is one, as the later tests use
    // it. The defaults therefore hold as long as no file is left at settingsPath().
    void SetUp() override { dodido_set_para(nullptr); } // the defaults
};

TEST_F(Segmentation, DustGivesNothing) {
    Page p(800, 400);
    // Forty separate specks of 2 by 2 pixels. The last one ends at (674, 294), still inside the
    // page.
    for (int i = 0; i < 40; ++i)
        p.fill(10 + 17 * i, 20 + 7 * i, 11 + 17 * i, 21 + 7 * i);
    SEG_RESULT r{};
    ASSERT_EQ(p.segment(r), 0);
    EXPECT_EQ(r.nblocks, 0);
    EXPECT_EQ(r.ntables, 0);
    seg_free(&r);
    EXPECT_EQ(r.owner, nullptr);
}

TEST_F(Segmentation, LinesOfABlockInOrder) {
    Page p(1200, 500);
    // Lines are 40 high and start every 70 rows, which leaves 30 blank rows between neighbours.
    for (int i = 0; i < 5; ++i)
        p.textLine(100, 50 + 70 * i, 20);
    SEG_RESULT r{};
    ASSERT_EQ(p.segment(r), 0);
    ASSERT_EQ(r.nblocks, 1);
    const SEG_BLOCK& b = r.blocks[0];
    ASSERT_EQ(b.nlines, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(b.lines[i].y1, 50 + 70 * i) << i;
        EXPECT_EQ(b.lines[i].y2, 89 + 70 * i) << i;
        EXPECT_EQ(b.lines[i].x1, 100);
        EXPECT_EQ(b.lines[i].x2, 100 + 20 * 44 - 8 - 1);
        EXPECT_EQ(b.lines[i].size, 40);
    }
    EXPECT_EQ(b.order, 0);
    seg_free(&r);
}

TEST_F(Segmentation, ColumnsAreBlocksReadLeftFirst) {
    Page p(1400, 500);
    // The left column ends at x = 471 and the right one starts at 680, so 208 blank pixels part
    // them, against 8 between letters.
    for (int i = 0; i < 5; ++i)
        p.textLine(40, 50 + 70 * i, 10), p.textLine(40 + 440 + 200, 50 + 70 * i, 10);
    SEG_RESULT r{};
    ASSERT_EQ(p.segment(r), 0);
    ASSERT_EQ(r.nblocks, 2);
    // The columns are told apart by position, so the test does not depend on how the array is
    // sorted; the reading sequence is checked through the order field.
    const SEG_BLOCK& left = r.blocks[0].x1 < r.blocks[1].x1 ? r.blocks[0] : r.blocks[1];
    const SEG_BLOCK& right = r.blocks[0].x1 < r.blocks[1].x1 ? r.blocks[1] : r.blocks[0];
    EXPECT_EQ(left.order, 0);
    EXPECT_EQ(right.order, 1);
    EXPECT_EQ(left.nlines, 5);
    EXPECT_EQ(right.nlines, 5);
    seg_free(&r);
    // Without splitting the page is one block.
    ASSERT_EQ(p.segment(r, 0), 0);
    EXPECT_EQ(r.nblocks, 1);
    seg_free(&r);
}

TEST_F(Segmentation, AtMost120LinesABlock) {
    Page p(700, 130 * 20 + 40);
    // Letters 14 high every 20 rows leave 6 blank rows, and the last line ends at row 2613 of
    // 2640.
    for (int i = 0; i < 130; ++i)
        p.textLine(20, 20 + 20 * i, 30, 14, 14, 6);
    SEG_RESULT r{};
    ASSERT_EQ(p.segment(r, 0), 0);
    ASSERT_EQ(r.nblocks, 1);
    // The limit drops lines from the end: of 130 drawn, the first 120 stay, the last of them at y
    // = 2400.
    EXPECT_EQ(r.blocks[0].nlines, 120);
    EXPECT_EQ(r.blocks[0].lines[119].y1, 20 + 20 * 119);
    seg_free(&r);
}

TEST_F(Segmentation, FramesAndDenseBoxes) {
    // A ruled frame around a line: the text inside stays.
    Page p(1200, 600);
    // Four strokes 3 pixels thick cover under 3 % of the frame's box, far from the half that makes
    // a box dense.
    p.fill(50, 50, 1000, 52), p.fill(50, 348, 1000, 350), p.fill(50, 50, 52, 350), p.fill(998, 50, 1000, 350);
    p.textLine(100, 150, 15);
    SEG_RESULT r{};
    ASSERT_EQ(p.segment(r), 0);
    ASSERT_EQ(r.nblocks, 1);
    EXPECT_EQ(r.blocks[0].nlines, 1);
    EXPECT_EQ(r.blocks[0].lines[0].y1, 150);
    // A single frame with no inner rules is not counted as a table.
    EXPECT_EQ(r.ntables, 0);
    seg_free(&r);
    // A box more than half black erases what lies inside it.
    Page dense(1200, 600);
    dense.fill(50, 50, 1000, 350);
    dense.textLine(100, 450, 15);
    ASSERT_EQ(dense.segment(r), 0);
    ASSERT_EQ(r.nblocks, 1);
    EXPECT_EQ(r.blocks[0].lines[0].y1, 450);
    seg_free(&r);
}

TEST_F(Segmentation, BlankLinesBetweenLines) {
    Page p(1200, 600);
    p.textLine(100, 100, 20);
    p.textLine(100, 300, 20);
    p.textLine(100, 360, 20);
    SEG_RESULT r{};
    ASSERT_EQ(p.segment(r, 0), 0);
    ASSERT_EQ(r.nblocks, 1);
    ASSERT_EQ(r.blocks[0].nlines, 3);
    // The blanks are worked out from finished lines, so this call comes after segment and before
    // seg_free.
    seg_format(&r);
    // Centres 119 and 319, half sizes 20 + 20, M = 70 % of 24 = 16: (319 - 16 - 159) / 24 = 6.
    EXPECT_EQ(r.blocks[0].lines[0].blanks, 6);
    // 379 - 16 - 359 = 4: under one pitch.
    EXPECT_EQ(r.blocks[0].lines[1].blanks, 0);
    seg_free(&r);
}

} // namespace

namespace {

TEST_F(Segmentation, VerticalLinesRightToLeft) {
    Page p(1000, 700);
    // Columns start at x = 800, 710 and 620, with 50 blank pixels between them and 8 between the
    // glyphs of a column.
    for (int col = 0; col < 3; ++col)
        for (int i = 0; i < 12; ++i)
            p.glyph(800 - 90 * col, 50 + 48 * i, 40, 40);
    SEG_RESULT r{};
    ASSERT_EQ(p.segment(r, 0, -1), 0);
    ASSERT_EQ(r.nblocks, 1);
    const SEG_BLOCK& b = r.blocks[0];
    ASSERT_EQ(b.nlines, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b.lines[i].x1, 800 - 90 * i) << i; // the right-most column first
        EXPECT_EQ(b.lines[i].x2, 839 - 90 * i) << i;
        EXPECT_EQ(b.lines[i].y1, 50) << i;
        EXPECT_EQ(b.lines[i].y2, 50 + 48 * 11 + 39) << i;
    }
    // The block need only enclose the columns, which span 620 to 839; a margin around them is
    // accepted.
    EXPECT_LE(b.x1, 620);
    EXPECT_GE(b.x2, 839);
    // Blank lines between column centres: (819 - 16 - (729 + 20 + 20)) / 24 = 1.
    seg_format(&r);
    EXPECT_EQ(b.lines[0].blanks, 1);
    // The last line has no successor to measure a distance to, so it stays at 0.
    EXPECT_EQ(b.lines[2].blanks, 0);
    seg_free(&r);
}

} // namespace

namespace {

TEST_F(Segmentation, TallRunIsCutWhereFewComponentsCross) {
    // Two lines whose rows meet: two letters of the upper line reach down between the letters of
    // the lower one, so the rows between the lines are crossed by two components.
    Page p(1000, 300);
    // The first two letters reach down to row 105, the other four end at 89. The lower line starts
    // at 94, so rows 90 to 93 hold just the two long letters.
    for (int i = 0; i < 6; ++i)
        p.glyph(100 + 80 * i, 50, 36, i < 2 ? 56 : 40);
    // The 40-pixel shift puts these letters into the gaps of the upper line with 4 blank pixels on
    // either side, so no two components merge.
    for (int i = 0; i < 6; ++i)
        p.glyph(140 + 80 * i, 94, 36, 40);
    SEG_RESULT r{};
    ASSERT_EQ(p.segment(r, 0), 0);
    ASSERT_EQ(r.nblocks, 1);
    ASSERT_EQ(r.blocks[0].nlines, 2);
    EXPECT_EQ(r.blocks[0].lines[0].y1, 50);
    EXPECT_EQ(r.blocks[0].lines[0].y2, 89);
    // The size comes from the tallest letter, 56, although the line's box ends at 89, the bottom
    // of the short letters.
    EXPECT_EQ(r.blocks[0].lines[0].size, 56);
    EXPECT_EQ(r.blocks[0].lines[1].y1, 94);
    seg_free(&r);
    // With at most one component allowed across the cut, the two rows stay one line.
    qv::plist::Value ryouiki, root;
    ryouiki.set("KIRERU_KANA_SIKII", 1);
    root.set("RYOUIKI", ryouiki);
    const auto settings = qv::profile::settingsfile::settingsPath();
    std::filesystem::create_directories(settings.parent_path());
    ASSERT_TRUE(qv::plist::writeFile(settings.string(), root, qv::plist::Format::Xml));
    // The file must be written before this call, which is what loads the new limit.
    dodido_set_para(nullptr);
    ASSERT_EQ(p.segment(r, 0), 0);
    ASSERT_EQ(r.nblocks, 1);
    EXPECT_EQ(r.blocks[0].nlines, 1);
    seg_free(&r);
    // The file goes first and the parameters are reloaded after it; the other way round the limit
    // of 1 would stay loaded for later tests.
    std::filesystem::remove(settings);
    dodido_set_para(nullptr);
}

} // namespace

namespace {

TEST_F(Segmentation, DebugFilesWhenTheSettingsAskForThem) {
    qv::plist::Value ryouiki, root;
    ryouiki.set("LOG", 1);
    ryouiki.set("LOGPATH", "C:\\segdebug");
    ryouiki.set("SAI_BNKT_KYOUSEI", 1);
    root.set("RYOUIKI", ryouiki);
    const auto settings = qv::profile::settingsfile::settingsPath();
    std::filesystem::create_directories(settings.parent_path());
    ASSERT_TRUE(qv::plist::writeFile(settings.string(), root, qv::plist::Format::Xml));
    dodido_set_para(nullptr);
    Page p(1200, 500);
    for (int i = 0; i < 3; ++i)
        p.textLine(100, 50 + 70 * i, 20);
    SEG_RESULT r{};
    ASSERT_EQ(p.segment(r), 0);
    ASSERT_EQ(r.nblocks, 1);
    seg_free(&r);
    // The drive of LOGPATH is dropped and the rest is placed below the log folder.
    const std::filesystem::path dir = std::filesystem::path(qv::paths::logsDir()) / "segdebug";
    for (const char* name :
         {"step1.rct", "char.rct", "gomi.rct", "block.rct", "gyou.rct", "info.txt", "hhhh.rct", "hist1.csv"})
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    std::ifstream gyou(dir / "gyou.rct");
    int lines = 0;
    // The file holds one row for each text line found, hence 3.
    for (std::string l; std::getline(gyou, l);)
        ++lines;
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(std::filesystem::file_size(dir / "hist1.csv") > 0, true);
    std::filesystem::remove(settings);
    dodido_set_para(nullptr);
}

} // namespace
