// Copying pictures into larger buffers and drawing into them.
#include "Draw.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using namespace tryzarn;

namespace {

// Turns buffer positions into (x, y) pairs: with a stride of 6, index 8 is (2, 1). A set makes the
// drawing order irrelevant.
std::set<std::pair<int, int>> Inked(const std::vector<uint8_t>& grey, int stride) {
    std::set<std::pair<int, int>> out;
    for (size_t i = 0; i < grey.size(); ++i)
        if (grey[i]) out.insert({int(i % size_t(stride)), int(i / size_t(stride))});
    return out;
}

// Steps are taken from the first point, so a segment drawn backwards rounds towards its first end.
TEST(Drawing, Lines) {
    struct Case {
        int x1, y1, x2, y2;
        std::set<std::pair<int, int>> pixels;
    };
    // The offset from the first point is cut to a whole number. From (0, 0) to (4, 2) the offset
    // at x 3 is 1.5, giving y 1; drawn from (4, 2) it is 0.5 there, cut to 0, so y stays 2.
    for (const Case& c : {Case{0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
                          Case{0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 4}}},
                          Case{2, 3, 2, 1, {{2, 1}, {2, 2}, {2, 3}}},
                          Case{4, 2, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}}}) {
        std::vector<uint8_t> grey(size_t(6) * 5, 0);
        Draw_Line(grey.data(), 6, 0, false, c.x1, c.y1, c.x2, c.y2, 9, 0, 0);
        EXPECT_EQ(Inked(grey, 6), c.pixels) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
    std::vector<uint8_t> rect(size_t(6) * 5, 0);
    Draw_Rect(rect.data(), 6, 0, false, 1, 1, 3, 3, 9, 0, 0);
    // A 3 x 3 square without its centre has 8 pixels.
    EXPECT_EQ(Inked(rect, 6).size(), 8u);
    EXPECT_EQ(rect[size_t(2) * 6 + 2], 0); // the inside stays

    std::vector<uint8_t> colour(size_t(2) * 2 * 3, 0);
    // Pixel (1, 1) of a 2 wide picture starts at byte (1 * 2 + 1) * 3 = 9, and its three values
    // are stored in reverse order.
    Draw_Pixel(colour.data(), 2, 0, true, 1, 1, 10, 20, 30);
    EXPECT_EQ((std::vector<uint8_t>(colour.begin() + 9, colour.end())), (std::vector<uint8_t>{30, 20, 10}));
}

TEST(Drawing, FillData) {
    const std::vector<uint8_t> source{1, 2, 3, 4}; // 2 x 2
    std::vector<uint8_t> grey(size_t(3) * 3, 0);
    EXPECT_EQ(FillData(grey.data(), 3, 3, false, source.data(), 2, 2, 0), 0);
    // The picture goes to the top left corner and the rest of the buffer keeps its content.
    EXPECT_EQ(grey, (std::vector<uint8_t>{1, 2, 0, 3, 4, 0, 0, 0, 0}));
    std::vector<uint8_t> narrow(4, 7);
    // A target narrower than the source is refused before anything is written.
    EXPECT_EQ(FillData(narrow.data(), 1, 4, false, source.data(), 2, 2, 0), -1);
    EXPECT_EQ(narrow, std::vector<uint8_t>(4, 7));

    std::vector<uint8_t> colour(size_t(2) * 2 * 3, 5);
    // Channel 3 is the first byte of each pixel, and the other two bytes keep their 5.
    EXPECT_EQ(FillData(colour.data(), 2, 2, true, source.data(), 2, 2, 3), 0);
    EXPECT_EQ(colour, (std::vector<uint8_t>{1, 5, 5, 2, 5, 5, 3, 5, 5, 4, 5, 5}));
    // Channel 0 writes the grey value to the whole pixel, so its first and third bytes agree.
    EXPECT_EQ(FillData(colour.data(), 2, 2, true, source.data(), 2, 2, 0), 0);
    EXPECT_EQ(colour[0], 1);
    EXPECT_EQ(colour[2], 1);
    // A channel number above 3 has its own status, distinct from the -1 for size.
    EXPECT_EQ(FillData(colour.data(), 2, 2, true, source.data(), 2, 2, 4), -2);
}

} // namespace
