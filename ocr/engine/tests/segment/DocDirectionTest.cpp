// The reading direction of a page: the window, rotation and vote steps, and generated Latin and
// Japanese pages in four turns read with the full generated dictionary set.
#include "SegmentTestUtil.h"

#include "../LinesTestUtil.h"
#include "api/segment/DocDirection.h"
#include "qv/pagegen/ColumnPage.h"

#include <cstdio>
#include <string>

using namespace segment_test;
using namespace qv::pagegen;

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new linestest::FullSet);

bool bit(const uint8_t* bits, int rowBytes, int x, int y) {
    return (bits[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
}

TEST(DirectionSteps, RotationsMapEveryPixel) {
    // An L of three pixels in a 16 x 3 image: (0,0), (0,1), (1,1).
    std::vector<uint8_t> src(2 * 3, 0);
    src[0] = 0x80;
    src[2] = 0xC0;
    struct Case {
        int type, rows, rowBytes;
        std::vector<std::pair<int, int>> black; // (x, y) in the result
    };
    // Quarter turns: 16 rows of 32 pixels (3 rows rounded up); half turn: 3 rows of 32 pixels.
    const Case cases[] = {
        {0, 3, 4, {{0, 0}, {0, 1}, {1, 1}}},
        {1, 16, 4, {{31, 0}, {30, 0}, {30, 1}}}, // (x, y) -> (31 - y, x)
        {2, 3, 4, {{31, 2}, {31, 1}, {30, 1}}},  // (x, y) -> (31 - x, 2 - y)
        {3, 16, 4, {{0, 15}, {1, 15}, {1, 14}}}, // (x, y) -> (y, 15 - x)
    };
    for (const Case& c : cases) {
        uint8_t* out = nullptr;
        int32_t rb = 0, rows = 0;
        ASSERT_EQ(image_rotate(src.data(), 2, 3, &out, &rb, &rows, c.type), 0);
        EXPECT_EQ(rows, c.rows) << c.type;
        EXPECT_EQ(rb, c.rowBytes) << c.type;
        int count = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < rb * 8; ++x)
                count += bit(out, rb, x, y) ? 1 : 0;
        EXPECT_EQ(count, 3) << c.type;
        for (const auto& [x, y] : c.black)
            EXPECT_TRUE(bit(out, rb, x, y)) << "type " << c.type << " at " << x << "," << y;
        GR_FREE(out);
    }
}

TEST(DirectionSteps, WindowsCutsAndRatios) {
    // Row 0: pixels 2, 3 and 6 black; row 1: pixel 5.
    std::vector<uint8_t> img = {0x32, 0x00, 0x04, 0x00};
    EXPECT_FLOAT_EQ(area_bwrate(img.data(), 2, 0, 0, 0, 9, 1), 3.0f / 20); // runs at 2, 6 and 5
    EXPECT_FLOAT_EQ(area_bwrate(img.data(), 2, 0, 3, 0, 9, 0), 2.0f / 7);  // a run cut by the window
    EXPECT_FLOAT_EQ(area_bwrate2(img.data(), 2, 0, 0, 0, 9, 1), 4.0f / 20);
    EXPECT_EQ(area_bwrate(img.data(), 2, 0, 0, 1, 9, 0), 0.0f) << "bottom above top";
    uint8_t* cut = nullptr;
    int32_t rb = 0, rows = 0;
    ASSERT_EQ(CutImg(img.data(), 2, 0, 2, 0, 6, 1, &cut, &rb, &rows), 0);
    EXPECT_EQ(rb, 4);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cut[0], 0xC8); // pixels 0, 1 and 4 of the window
    EXPECT_EQ(cut[4], 0x10);
    GR_FREE(cut);

    // Black ratios of exactly 0.1 and 0.4 are not samples.
    std::vector<uint8_t> ten = {0x80, 0x00, 0xF0, 0x00}; // 1 of 10 and 4 of 10
    EXPECT_FALSE(glyphread::segment::sampleRatio(area_bwrate2(ten.data(), 2, 0, 0, 0, 9, 0)));
    EXPECT_FALSE(glyphread::segment::sampleRatio(area_bwrate2(ten.data(), 2, 0, 0, 1, 9, 1)));
    EXPECT_TRUE(glyphread::segment::sampleRatio(area_bwrate2(ten.data(), 2, 0, 0, 0, 9, 1)));
}

TEST(DirectionSteps, LimitsAndVotes) {
    const auto l0 = glyphread::segment::directionLimits(0);
    EXPECT_EQ(l0.s, 29);
    EXPECT_EQ(l0.L, 58);
    EXPECT_EQ(l0.R, 90);
    EXPECT_EQ(l0.U, 60);
    const auto l300 = glyphread::segment::directionLimits(300);
    EXPECT_EQ(l300.s, 21);
    EXPECT_EQ(l300.R, 67);
    struct Case {
        std::array<int32_t, 4> votes;
        int32_t direction;
    };
    const Case cases[] = {{{2, 2, 0, 1}, 0}, {{0, 3, 1, 0}, 3}, {{0, 1, 1, 3}, 1},
                          {{0, 0, 0, 0}, 0}, {{1, 0, 4, 1}, 2}, {{0, 2, 0, 2}, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(glyphread::segment::directionOfVotes(c.votes.data()), c.direction)
            << c.votes[0] << c.votes[1] << c.votes[2] << c.votes[3];
}

// The page turned clockwise by quarter turns: the result's rows are padded to 32-bit words.
BitCanvas turned(const BitCanvas& page, int quarters) {
    if (quarters == 0) return page;
    const bool swap = quarters % 2 == 1;
    const int w = swap ? page.height : page.width, h = swap ? page.width : page.height;
    BitCanvas out(w, h, (w + 31) / 32 * 4);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            if (!page.black(x, y)) continue;
            if (quarters == 1)
                out.set(page.height - 1 - y, x);
            else if (quarters == 2)
                out.set(page.width - 1 - x, page.height - 1 - y);
            else
                out.set(y, page.width - 1 - x);
        }
    return out;
}

VUMOOCR_IMAGE wholeOf(BitCanvas& c, int dpi) {
    VUMOOCR_IMAGE im{};
    im.resolution = uint16_t(dpi);
    im.rowBytes = uint16_t(c.rowBytes);
    im.rows = uint16_t(c.height);
    im.bits = c.bits.data();
    im.area = VUMOOCR_AREA{0, 0, uint16_t(c.rowBytes * 8 - 1), uint16_t(c.height - 1)};
    return im;
}

struct DocDirection : ::testing::Test {
    void SetUp() override {
        attach();
        if (!linestest::FullSet::ready)
            GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
    }
};

// Rules only: no table, no character-sized component.
TEST_F(DocDirection, APageWithoutCharactersIsUpright) {
    BitCanvas page(1200, 900);
    drawRule(page, 100, 100, 1100, 104);
    drawRule(page, 100, 100, 104, 800);
    drawBox(page, 300, 300, 900, 700, 15, 3);
    for (const int dpi : {300, 0}) {
        int32_t direction = 7;
        EXPECT_EQ(vumo_ocr_doc_direction(&direction, wholeOf(page, dpi)), 0u) << dpi;
        EXPECT_EQ(direction, 0) << dpi;
    }
}

// 40 generated pages in four turns: a page turned clockwise by a quarter reads after a quarter turn
// counter-clockwise (1), and so on.
TEST_F(DocDirection, GeneratedPagesInFourTurns) {
    const int expected[4] = {0, 1, 2, 3};
    int total = 0, right = 0;
    for (int i = 0; i < 40; ++i) {
        PageLayout l;
        l.dpi = i % 2 ? 400 : 300;
        l.script = (i / 2) % 2 ? Script::Cjk : Script::Latin;
        l.widthPx = (l.dpi * 500 / 100 + 31) / 32 * 32;
        l.heightPx = l.dpi * 400 / 100;
        l.marginInch = 0.4;
        l.seed = uint32_t(i + 11);
        std::string error;
        auto p = renderColumns(l, 1 + (i / 4) % 2, l.dpi / 3, &error);
        ASSERT_TRUE(p) << error;
        for (int q = 0; q < 4; ++q) {
            BitCanvas page = turned(p->page, q);
            int32_t direction = -1;
            ASSERT_EQ(vumo_ocr_doc_direction(&direction, wholeOf(page, p->dpi)), 0u) << i << " turn " << q;
            ++total;
            right += direction == expected[q] ? 1 : 0;
            if (direction != expected[q])
                std::printf("  page %d (%s, %d dpi) turned %d: direction %d\n", i,
                            l.script == Script::Cjk ? "Japanese" : "Latin", l.dpi, q * 90, direction);
        }
    }
    std::printf("vumo_ocr_doc_direction: %d pages, direction right %d/%d (%.1f %%)\n", total, right, total,
                100.0 * right / std::max(total, 1));
    EXPECT_GE(right * 100, total * 97);
}

} // namespace
