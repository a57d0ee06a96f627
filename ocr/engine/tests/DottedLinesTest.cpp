/*
 * These tests drive the steps that judge and adjust lines already found as rows of dots: the
 * regularity of the spacing, the removal of lines lying too close together, and the moving of line
 * ends to nearby ink. Lines, dots and ranges are built by hand, so no detection runs first. A
 * range gives the first and last index, both included, of a line's dots in one shared array. Where
 * lines are removed, the count is both input and output, and the parallel arrays must be compacted
 * in step with the lines.
 */
#include "tables/dotted/DottedLines.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Dots of a vertical dotted line, 3 x 2 pixels each, at the given tops.
std::vector<TENSEN_DOT> dotsAt(const std::vector<int>& tops) {
    std::vector<TENSEN_DOT> dots;
    for (int t : tops)
        dots.push_back({10, uint16_t(t), 12, uint16_t(t + 1)});
    return dots;
}

std::vector<int> evenly(int count, int step) {
    std::vector<int> tops;
    // Four dots at step 6 have their tops at 5, 11, 17 and 23.
    for (int i = 0; i < count; ++i)
        tops.push_back(5 + i * step);
    return tops;
}

TEST(GlyphreadDottedLines, SpacingRegularity) {
    struct Case {
        const char* what;
        std::vector<int> tops;
        int expected;
    };
    // What counts is how neighbouring spacings compare. Six even dots have five spacings and so
    // four regular pairs, which is enough; five dots have only three pairs. The ratio is the
    // smaller spacing over the larger: 5 / 10 still passes, 4 / 10 does not.
    const Case cases[] = {
        {"three dots", evenly(3, 6), TENSEN_FEW_DOTS},
        {"four evenly spaced", evenly(4, 6), TENSEN_IRREGULAR},
        {"five evenly spaced", evenly(5, 6), TENSEN_IRREGULAR},
        {"six evenly spaced", evenly(6, 6), TENSEN_REGULAR},
        {"spacings 10, 3, 10, ...", {0, 10, 13, 23, 26, 36, 39, 49}, TENSEN_IRREGULAR},
        {"a run of four regular pairs survives an irregular pair",
         {0, 6, 12, 18, 24, 30, 32, 34, 36, 38, 40, 42},
         TENSEN_REGULAR},
        {"ratio 0.5 is regular", {0, 10, 15, 25, 30, 40, 45}, TENSEN_REGULAR},
        {"ratio 0.4 is not", {0, 10, 14, 24, 28, 38, 42}, TENSEN_IRREGULAR},
    };
    for (const Case& c : cases) {
        const std::vector<TENSEN_DOT> dots = dotsAt(c.tops);
        const TENSEN_RANGE range{0, int32_t(dots.size()) - 1};
        // The start value is none of the expected results, so a verdict that was not written would
        // be noticed.
        int32_t result = -1;
        tensen_tate_stability_check(dots.data(), &range, 1, &result);
        EXPECT_EQ(result, c.expected) << c.what;
    }
    // Each line reads only its own range of the shared dot array.
    const std::vector<TENSEN_DOT> dots = dotsAt({0, 6, 12, 18, 24, 30, 40, 41, 42});
    // The first line has six dots at spacing 6, the second just the three dots at 40, 41 and 42.
    // If the second line read beyond its range it would no longer have too few dots.
    const TENSEN_RANGE ranges[2] = {{0, 5}, {6, 8}};
    int32_t results[2] = {-1, -1};
    tensen_tate_stability_check(dots.data(), ranges, 2, results);
    EXPECT_EQ(results[0], TENSEN_REGULAR);
    EXPECT_EQ(results[1], TENSEN_FEW_DOTS);
}

// The number is a tag that identifies the line after others have been removed; fields not set here
// are zero.
TENSEN_TATE tate(int left, int right, int top, int bottom, int number) {
    TENSEN_TATE t{};
    t.left = left;
    t.right = right;
    t.top = top;
    t.bottom = bottom;
    t.number = number;
    return t;
}

TEST(GlyphreadDottedLines, OverlappingVerticalLinesAreRemoved) {
    struct Case {
        const char* what;
        std::vector<TENSEN_TATE> lines;
        std::vector<int> kept; // numbers of the lines left, in order
    };
    // At 200 dpi the tolerance is 10 pixels between the facing edges. Columns ending at 12 and
    // starting at 22 are 10 apart and clash; a start at 24 makes 12 and both stay. In the first
    // case the lengths are 140 and 20, so only the short line goes.
    const Case cases[] = {
        {"a short line beside one seven times longer goes alone",
         {tate(10, 12, 0, 140, 1), tate(14, 16, 50, 70, 2), tate(200, 202, 0, 10, 3)},
         {1, 3}},
        {"two of similar length both go", {tate(10, 12, 0, 100, 1), tate(15, 17, 20, 110, 2)}, {}},
        {"apart by more than the tolerance", {tate(10, 12, 0, 100, 1), tate(24, 26, 0, 100, 2)}, {1, 2}},
        {"within the tolerance of 10 at 200 dpi", {tate(10, 12, 0, 100, 1), tate(22, 24, 0, 100, 2)}, {}},
        {"rows apart", {tate(10, 12, 0, 100, 1), tate(10, 12, 101, 150, 2)}, {1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<TENSEN_TATE> lines = c.lines;
        std::vector<uint8_t> flags;
        std::vector<TENSEN_RANGE> ranges;
        for (const TENSEN_TATE& l : lines) {
            flags.push_back(uint8_t(l.number * 10));
            ranges.push_back({l.number * 100, l.number * 100 + 5});
        }
        int count = int(lines.size());
        SEL_tate_tensen_itvl(lines.data(), &count, flags.data(), ranges.data(), 200);
        // This must stop the test on a mismatch, because the loop below indexes kept by count.
        ASSERT_EQ(count, int(c.kept.size())) << c.what;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(lines[i].number, c.kept[i]) << c.what;
            EXPECT_EQ(flags[i], c.kept[i] * 10) << c.what;
            EXPECT_EQ(ranges[i].first, c.kept[i] * 100) << c.what;
        }
    }
}

// Unlike the vertical case, a line of 300 pixels does not survive a clash with one of 20. The gap
// from row 12 to row 25 is 13, within the tolerance of 20; from 27 to 60 it is 33. The ranges are
// passed as null, which the function has to accept.
TEST(GlyphreadDottedLines, OverlappingHorizontalLinesAreBothRemoved) {
    auto yoko = [](int left, int right, int top, int bottom, int number) {
        TENSEN_YOKO y{};
        y.left = left;
        y.right = right;
        y.top = top;
        y.bottom = bottom;
        y.number = number;
        return y;
    };
    // 0 and 1 overlap (a short and a long one alike); 2 is further down than the tolerance (0 dpi: 20).
    std::vector<TENSEN_YOKO> lines = {yoko(0, 300, 10, 12, 1), yoko(100, 120, 25, 27, 2),
                                      yoko(0, 300, 60, 62, 3)};
    uint8_t flags[3] = {1, 2, 3};
    int count = 3;
    SEL_yoko_tensen_itvl(lines.data(), &count, flags, nullptr, 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(lines[0].number, 3);
    EXPECT_EQ(flags[0], 3);
}

TEST(GlyphreadDottedLines, EndsMoveToTheNearestInk) {
    const int width = 40, height = 60, rowBytes = (width + 7) / 8;
    std::vector<uint8_t> image(size_t(rowBytes) * height);
    // The leftmost pixel is the highest bit of its byte: x = 11 sets 0x10 in byte 1 of the row.
    auto set = [&](int x, int y) { image[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8)); };
    // Dots 4 x 3 at columns 10..13; the line runs from row 20 to 40.
    std::vector<TENSEN_DOT> dots = {{10, 20, 13, 22}, {10, 30, 13, 32}, {10, 38, 13, 40}};
    const TENSEN_RANGE range{0, 2};

    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> ink;
        int top, bottom;
    };
    // The dots are 3 rows high, so the search covers 6 rows: 14 to 19 above the line and 41 to 46
    // below. Ink in row 13 or 47 is just out of reach. The columns 10 to 13 are widened by two on
    // each side, so ink at 8 or 15 counts, but not at 7 or 16.
    const Case cases[] = {
        {"ink only in the row above", {{11, 19}}, 19, 40},
        {"nearest ink per column, highest wins", {{9, 17}, {12, 15}}, 15, 40},
        {"beyond twice the dot height", {{11, 13}, {11, 47}}, 20, 40},
        {"outside the widened columns", {{7, 18}, {16, 18}}, 20, 40},
        {"below, the lowest found", {{8, 42}, {15, 45}}, 20, 45},
    };
    for (const Case& c : cases) {
        // The image holds only the stray ink of the current case. The dots themselves are not
        // drawn; their positions come from the array.
        std::fill(image.begin(), image.end(), 0);
        for (auto [x, y] : c.ink)
            set(x, y);
        TENSEN_TATE line = tate(10, 13, 20, 40, 1);
        tensen_tate_edge(image.data(), width, height, dots.data(), &line, 1, &range);
        EXPECT_EQ(line.top, c.top) << c.what;
        EXPECT_EQ(line.bottom, c.bottom) << c.what;
    }

    // At the image's edges the search stops at row 0 and the last row.
    std::fill(image.begin(), image.end(), 0);
    set(11, 0);
    set(11, 59);
    // Six rows from tops at 1 or bottoms at 58 would leave the 60-row image, so the search has to
    // be cut off at rows 0 and 59.
    std::vector<TENSEN_DOT> edgeDots = {{10, 1, 13, 3}, {10, 56, 13, 58}};
    const TENSEN_RANGE edgeRange{0, 1};
    TENSEN_TATE line = tate(10, 13, 1, 58, 1);
    tensen_tate_edge(image.data(), width, height, edgeDots.data(), &line, 1, &edgeRange);
    EXPECT_EQ(line.top, 0);
    EXPECT_EQ(line.bottom, 59);
}

} // namespace
