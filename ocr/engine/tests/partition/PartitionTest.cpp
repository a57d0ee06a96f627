#include "regions/partition/Partition.h"
#include "glyphread/Memory.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

PIET_BLOCK item(int xs, int ys, int xe, int ye) {
    return PIET_BLOCK{uint16_t(xs), uint16_t(ys), uint16_t(xe), uint16_t(ye), 0, 0};
}

std::vector<std::vector<int>> freeRects(int width, int height, std::vector<PIET_BLOCK> areas) {
    PIET_RECT* rects = reinterpret_cast<PIET_RECT*>(1);
    int count = -1;
    EXPECT_EQ(piet_DivideArea(width, height, areas.data(), int(areas.size()), &rects, &count), 0u);
    std::vector<std::vector<int>> out;
    for (int i = 0; i < count; ++i)
        out.push_back({rects[i].xs, rects[i].ys, rects[i].xe, rects[i].ye});
    if (count == 0) EXPECT_EQ(rects, nullptr);
    GR_FREE(rects);
    return out;
}

using Rects = std::vector<std::vector<int>>;

TEST(Partition, FreeRectangles) {
    EXPECT_EQ(freeRects(100, 60, {}), Rects{});

    // Side by side in the same rows: margin, gap, margin in their band.
    EXPECT_EQ(freeRects(100, 60, {item(10, 10, 20, 30), item(40, 10, 50, 30)}),
              (Rects{{0, 0, 99, 9}, {0, 10, 9, 30}, {21, 10, 39, 30}, {51, 10, 99, 30}, {0, 31, 99, 59}}));

    // Staggered: the left margin and the right margin continue through two bands each.
    EXPECT_EQ(freeRects(100, 60, {item(40, 20, 50, 40), item(10, 10, 20, 30)}), (Rects{{0, 0, 99, 9},
                                                                                       {0, 10, 9, 30},
                                                                                       {21, 10, 99, 19},
                                                                                       {21, 20, 39, 30},
                                                                                       {51, 20, 99, 40},
                                                                                       {0, 31, 39, 40},
                                                                                       {0, 41, 99, 59}}));

    // The bottom band: two rows when the text ends three rows above the page end, none when it ends
    // on the second-to-last row (the last row then belongs to no rectangle).
    EXPECT_EQ(freeRects(50, 40, {item(0, 0, 49, 37)}), (Rects{{0, 38, 49, 39}}));
    EXPECT_EQ(freeRects(50, 40, {item(0, 0, 49, 38)}), Rects{});
}

TEST(Partition, GroupingTolerances) {
    struct Case {
        const char* name;
        std::vector<PIET_BLOCK> items;
        int blocks;
    } cases[] = {
        {"gap below 60", {item(0, 0, 20, 20), item(79, 0, 99, 20)}, 1},
        {"gap of 60", {item(0, 0, 20, 20), item(80, 0, 99, 20)}, 2},
        {"step of 10", {item(0, 0, 20, 20), item(0, 30, 20, 50)}, 1},
        {"step of 11", {item(0, 0, 20, 20), item(0, 31, 20, 50)}, 2},
        // The first and last meet only through the middle one.
        {"through a third", {item(0, 0, 20, 20), item(300, 25, 320, 45), item(15, 25, 290, 45)}, 1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        PIET_BLOCK* blocks = nullptr;
        int count = 0;
        ASSERT_EQ(piet_GyouTextBlock(c.items.data(), int(c.items.size()), &blocks, &count, 20, 60, 10, 0),
                  0u);
        EXPECT_EQ(count, c.blocks);
        if (c.blocks == 1) {
            EXPECT_EQ(blocks[0].xs, 0);
            EXPECT_EQ(blocks[0].group, 0);
            for (const PIET_BLOCK& b : c.items)
                EXPECT_EQ(b.group, 0);
        }
        GR_FREE(blocks);
    }
}

TEST(Partition, ItemsToFreeRectanglesAt400Dpi) {
    // Two lines of characters in one column, and one character far to the right.
    std::vector<PIET_BLOCK> items = {item(100, 100, 130, 130), item(140, 100, 170, 130),
                                     item(100, 135, 130, 165), item(600, 100, 630, 130)};
    PIET_RECT* rects = nullptr;
    int count = 0;
    ASSERT_EQ(piet_PartitionRects(800, 400, 400, items.data(), int(items.size()), &rects, &count), 0u);
    Rects got;
    for (int i = 0; i < count; ++i)
        got.push_back({rects[i].xs, rects[i].ys, rects[i].xe, rects[i].ye});
    // The two lines make one area (100..170, 100..165); the left margin runs through both bands.
    EXPECT_EQ(got, (Rects{{0, 0, 799, 99},
                          {0, 100, 99, 165},
                          {171, 100, 599, 130},
                          {631, 100, 799, 130},
                          {171, 131, 799, 165},
                          {0, 166, 799, 399}}));
    GR_FREE(rects);
}

TEST(Partition, AnswerFileBytes) {
    const std::string path = qv::testing::makeTempDir("partition") + "/free.xml";
    const PIET_RECT rects[2] = {{0, 0, 99, 9}, {0, 10, 9, 30}};
    ASSERT_EQ(piet_PtintPartArea(rects, 2, path.c_str()), 0u);
    auto read = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(path), read(std::string(PIET_GOLDEN_DIR) + "/free-areas.xml"));
    EXPECT_EQ(piet_PtintPartArea(rects, 2, (path + "/no/such").c_str()), PIET_ERR_FILE);
}

} // namespace
