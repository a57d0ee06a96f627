// Ruled-line tables of one candidate area with a scripted table module: the padded image, the mode of
// bilevel and colour pages, the module's codes, missing entries, the cell-grid path.
#include "ScriptedTableModule.h"
#include "TableAreaPage.h"

#include "DibTestUtil.h"
#include "colour/recognize/TableFrames.h"

#include <gtest/gtest.h>

namespace {

// Sends one candidate area of a drawn page through the table search and compares both ends of the
// call: what the scripted module was given, recorded in gCall, and which domains and return codes
// come out of what gScript lets it answer. A Bound has to exist before the script is set and the
// page is run. The remaining tests call two helpers directly, the dotted-line window sizes and the
// clamping of a module result to the picture inside its margin.
TEST(TableFrames, AreaIsPaddedWithWhiteAndMaskedAtItsEdges) {
    scripted::Bound module;
    AreaPage page(1);
    // Starts at -1 so that a count of 0 proves the call has written it.
    int32_t count = -1;
    // Left 3 and right 20: the image starts at byte 0 and holds three bytes of the area a row.
    EXPECT_EQ(page.run({3, 2, 20, 9}, &count), 8u);
    ASSERT_EQ(scripted::gCall.calls, 1);
    const int W = scripted::gCall.width, H = scripted::gCall.height;
    // Pixels 3 to 20 touch bytes 0 to 2, which are 24 pixels, and a margin of 64 is added on both
    // sides.
    EXPECT_EQ(W, 24 + 128);
    EXPECT_EQ(H, 8 + 128);
    const auto& img = scripted::gCall.padded;
    const size_t row = size_t(W / 8);
    int black = 0;
    for (int y = 0; y < H; ++y)
        for (size_t b = 0; b < row; ++b) {
            const uint8_t v = img[size_t(y) * row + b];
            // The margin of 64 pixels is 8 bytes, so the area's three bytes are 8 to 10, and its 8
            // rows start at row 64.
            const bool inside = y >= 64 && y < 72 && b >= 8 && b < 11;
            if (!inside) EXPECT_EQ(v, 0) << y << "," << b;
            black += __builtin_popcount(v);
        }
    // The first byte keeps pixels 3 to 7, the low five bits; the last holds pixels 16 to 23 and
    // keeps 16 to 20, the high five.
    EXPECT_EQ(img[64 * row + 8], 0x1F);  // pixels left of x = 3 white
    EXPECT_EQ(img[64 * row + 10], 0xF8); // pixels right of x = 20 white
    // Columns 3 to 20 over 8 rows, 144 pixels: the drawn area is solid black and the masking
    // removes nothing inside it.
    EXPECT_EQ(black, 18 * 8);
    EXPECT_EQ(count, 0);
}

TEST(TableFrames, BilevelAndColourPagesCallInTheirModes) {
    for (int depth : {1, 24}) {
        scripted::Bound module;
        AreaPage page(depth);
        // The flag is set for the colour page only, where the level becomes 3; the bilevel page is
        // called with level 1.
        page.options.layout_flags = depth == 24 ? LAYOUT_FLAG_TABLE_LEVEL : 0;
        int32_t count = 0;
        page.run({0, 0, 31, 15}, &count);
        EXPECT_EQ(scripted::gCall.mode, depth == 1 ? 1 : 0);
        EXPECT_EQ(scripted::gCall.colourGiven, depth == 24);
        EXPECT_EQ(scripted::gCall.level, depth == 24 ? 3 : 1);
    }
}

TEST(TableFrames, ModuleCodesAndTablesBecomeDomains) {
    // Code 0 without a table turns into 8, the listed codes 1, 2, 8, 9 and 14 come back unchanged,
    // and the unexpected 5 and -1 both become 3, even though a table was supplied.
    struct Case {
        int32_t code;
        bool table;
        uint32_t expected;
    } cases[] = {{0, true, 0}, {0, false, 8},  {1, true, 1}, {2, true, 2}, {8, true, 8},
                 {9, true, 9}, {14, true, 14}, {5, true, 3}, {-1, true, 3}};
    for (const Case& c : cases) {
        scripted::Bound module;
        scripted::gScript.code = c.code;
        // One table of two cells side by side, in padded coordinates: 64 is the first pixel of the
        // area image.
        if (c.table) scripted::gScript.tables = {{{{64, 64, 74, 70}}, {{74, 64, 84, 70}}}};
        AreaPage page(24);
        int32_t count = -1;
        EXPECT_EQ(page.run({10, 4, 40, 20}, &count, 0, 100, 50), c.expected) << c.code;
        EXPECT_EQ(count, c.expected == 0 ? 1 : 0);
        EXPECT_EQ(page.page.domainCount, c.expected == 0 ? 1u : 0u);
        // Only the successful case has a domain to look at.
        if (c.expected != 0) continue;
        // Padded coordinates less the margin, plus the area's byte-aligned left edge and the offsets.
        const tagDomainColor* d = page.page.domains[0];
        EXPECT_EQ(d->kind, 1);
        EXPECT_EQ(d->orientation, 2);
        EXPECT_EQ(d->owner, &page.page);
        // The area's left edge 10 is rounded down to its byte at 8, so the padded 64 becomes 64 -
        // 64 + 8 + 100 = 108.
        EXPECT_EQ(d->area.left, 0 + 8 + 100);
        EXPECT_EQ(d->area.top, 0 + 4 + 50);
        EXPECT_EQ(d->area.right, 20 + 8 + 100);
        // The module's two cells and an end marker behind them.
        ASSERT_EQ(d->cellCount, 3u);
        // The cells share the edge at 74, or 10 without the margin; the second one starts a pixel
        // further on, at 11.
        EXPECT_EQ(d->cells[1]->area.left, 11 + 8 + 100);
        EXPECT_EQ(d->cells[2]->kind, VUMOOCR_CELL_KIND_TABLE_END);
        EXPECT_EQ(d->lineCount, 5u);
        ASSERT_NE(d->textImage, nullptr);
        // Pixels 10 to 40 lie in bytes 1 to 5, and rows 4 to 20 are 17.
        EXPECT_EQ(d->textImage->rowBytes, 5);
        EXPECT_EQ(d->textImage->rows, 17);
    }
}

TEST(TableFrames, MissingEntriesAreReported) {
    using glyphread::compat::Module;
    using glyphread::compat::withholdModuleFunction;
    for (const char* name : {"TableMain", "FreeHYOUALL"}) {
        scripted::Bound module;
        withholdModuleFunction(Module::Table, name, true);
        AreaPage page(24);
        int32_t count = -1;
        EXPECT_EQ(page.run({0, 0, 31, 15}, &count), 0x20010u) << name;
        // Given back in every round, since a withheld name would otherwise still be missing for
        // the next one.
        withholdModuleFunction(Module::Table, name, false);
    }
    scripted::Bound module;
    withholdModuleFunction(Module::Table, "FreeGrid", true);
    AreaPage page(24);
    int32_t count = -1;
    EXPECT_EQ(page.run({0, 0, 31, 15}, &count, 1), 0x20010u);
    // The missing grid function is noticed before the module is called, so no result is left that
    // could not be freed.
    EXPECT_EQ(scripted::gCall.calls, 0);
    withholdModuleFunction(Module::Table, "FreeGrid", false);
}

TEST(TableFrames, DottedLineWindowsFollowTheResolution) {
    // Rows stand on both sides of each step: 100, 200 and 300 still belong to the lower band. The
    // pair for 720 equals 11 and 8 scaled by 720 / 400 and rounded, 19.8 to 20 and 14.4 to 14.
    const int32_t table[][3] = {{100, 1, 1},  {101, 1, 2},  {200, 1, 2},  {201, 7, 5},  {300, 7, 5},
                                {301, 11, 8}, {400, 11, 8}, {401, 11, 8}, {720, 20, 14}};
    for (const auto& row : table) {
        int32_t p = 0, q = 0;
        tensenWindow(row[0], &p, &q);
        EXPECT_EQ(p, row[1]) << row[0];
        EXPECT_EQ(q, row[2]) << row[0];
    }
}

} // namespace

// Every coordinate of a module result is clamped into the unpadded picture of a padded image: lines,
// corners with their four arms, cells and their inner areas.
TEST(TableFrames, AreaCheckClampsEveryCoordinateIntoThePicture) {
    const int32_t pad = 8, width = 100, height = 60; // picture x 8..91, y 8..51
    NKR_RULEDLINE_SEL yoko{2, 30, 95, 30, 0, 1.0f}, tate{50, 0, 50, 59, 0, 1.0f};
    NKR_CORNER_SEL corner{};
    corner = {0, 5, 99, 55, {0, 5, 99, 5}, {99, 5, 99, 55}, {0, 55, 99, 55}, {0, 5, 0, 55}};
    // Two inner areas of four values each. The first lies inside the picture and must stay as it
    // is; the second crosses all four sides.
    uint16_t inner[8] = {9, 9, 20, 20, 3, 4, 92, 52};
    WAKU_SEL cell{};
    cell.sx = 1, cell.sy = 7, cell.ex = 91, cell.ey = 52;
    cell.rect = inner;
    cell.rect_count = 2;
    // The result structures only point at the locals above, so AreaCheck changes those in place
    // and they can be read directly afterwards.
    HYOU_SEL table{&cell, 1, &yoko, 1, &tate, 1, &corner, 1};
    HYOUALL all{&table, 1, 1, 1, 1, 1, 2};
    EXPECT_EQ(AreaCheck(pad, pad, width, height, &all), 0);
    auto eq = [](std::initializer_list<int> got, std::initializer_list<int> want) {
        return std::vector<int>(got) == std::vector<int>(want);
    };
    EXPECT_TRUE(eq({yoko.sx, yoko.sy, yoko.ex, yoko.ey}, {8, 30, 91, 30}));
    EXPECT_TRUE(eq({tate.sx, tate.sy, tate.ex, tate.ey}, {50, 8, 50, 51}));
    EXPECT_TRUE(eq({corner.left, corner.top, corner.right, corner.bottom}, {8, 8, 91, 51}));
    EXPECT_TRUE(
        eq({corner.topRect[0], corner.topRect[1], corner.topRect[2], corner.topRect[3]}, {8, 8, 91, 8}));
    // The left arm lies wholly in the margin at x = 0 and is moved to the picture's edge at 8, not
    // dropped.
    EXPECT_TRUE(
        eq({corner.leftRect[0], corner.leftRect[1], corner.leftRect[2], corner.leftRect[3]}, {8, 8, 8, 51}));
    EXPECT_TRUE(eq({cell.sx, cell.sy, cell.ex, cell.ey}, {8, 8, 91, 51}));
    EXPECT_TRUE(eq({inner[0], inner[1], inner[2], inner[3], inner[4], inner[5], inner[6], inner[7]},
                   {9, 9, 20, 20, 8, 8, 91, 51}));
    // No tables and null pointers: nothing to clamp, and still a success.
    HYOUALL empty{};
    EXPECT_EQ(AreaCheck(pad, pad, width, height, &empty), 0);
}
