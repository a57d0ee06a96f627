/*
 * Runs GetLabelData4 over small 1-bit images and checks the components, their boxes and their
 * bands. Bits packs rows of text into an image; Labelled labels it in its constructor and holds
 * the returned arrays until its destructor frees them. The expected codes are 0 for success, 8
 * when nothing is set and 1 for too many components.
 */
#include "Label4.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace sheetjoin;

namespace {

// A 1-bit image from rows of '#' (set) and '.' (clear).
struct Bits {
    // Members initialise in declaration order, so width, height and stride must stay declared
    // ahead of bytes, which is sized from them. Rows are padded to 32-bit words: 77 columns take
    // (77 + 31) / 32 * 4 = 12 bytes.
    explicit Bits(const std::vector<std::string>& rows)
        : width(static_cast<uint16_t>(rows[0].size())), height(static_cast<uint16_t>(rows.size())),
          stride(static_cast<uint16_t>((width + 31) / 32 * 4)),
          bytes(static_cast<size_t>(stride) * height, 0) {
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x)
                if (rows[y][x] == '#') Set(static_cast<int>(x), static_cast<int>(y));
    }
    Bits(uint16_t w, uint16_t h)
        : width(w), height(h), stride(static_cast<uint16_t>((w + 31) / 32 * 4)),
          bytes(static_cast<size_t>(stride) * h, 0) {}
    void Set(int x, int y) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1 of its row.
        bytes[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    uint16_t width, height, stride;
    std::vector<uint8_t> bytes;
};

struct Labelled {
    explicit Labelled(const Bits& bits) {
        result = GetLabelData4(&labels, &count, bits.bytes.data(), bits.width, bits.height, bits.stride,
                               &groupCount, &groups, nullptr);
    }
    ~Labelled() {
        FreeLabelData4(labels, count);
        std::free(groups);
    }
    int32_t result = -1;
    LB4* labels = nullptr;
    uint16_t count = 0;
    int32_t groupCount = 0;
    int32_t* groups = nullptr;
};

TEST(Labelling, ComponentsAreFourConnected) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int32_t result;
        uint16_t count;
    };
    // In the last case columns 0-31 are a clear word, the run at 40-70 crosses the word boundary
    // at 64, and column 71 parts it from the run at 72-76.
    const Case cases[] = {
        {"nothing set", {"....", "...."}, 8, 0},
        {"corners only touch", {"#...", ".#..", "..#."}, 0, 3},
        {"edges touch in a row and across rows", {"##..", ".#..", ".##."}, 0, 1},
        {"a U is one component", {"#..#", "#..#", "####"}, 0, 1},
        {"runs end at the last column", {"...#", "...#"}, 0, 1},
        {"words are skipped whole",
         {std::string(40, '.') + "#" + std::string(30, '#') + "." + std::string(5, '#')},
         0,
         2},
    };
    for (const Case& c : cases) {
        Labelled l{Bits(c.rows)};
        EXPECT_EQ(l.result, c.result) << c.what;
        EXPECT_EQ(l.count, c.count) << c.what;
        if (c.result == 8) {
            EXPECT_EQ(l.labels, nullptr);
            EXPECT_EQ(l.groups, nullptr);
        }
    }
    Labelled u{Bits({"#..#", "#..#", "####"})};
    ASSERT_EQ(u.count, 1);
    EXPECT_EQ(u.labels[0].top, 0);
    EXPECT_EQ(u.labels[0].left, 0);
    EXPECT_EQ(u.labels[0].right, 3);
    EXPECT_EQ(u.labels[0].bottom, 2);
    // Two runs in each of the upper rows and one in the last.
    EXPECT_EQ(u.labels[0].runCount, 5);
    Labelled wide{Bits({std::string(40, '.') + "#" + std::string(30, '#') + "." + std::string(5, '#')})};
    ASSERT_EQ(wide.count, 2);
    EXPECT_EQ(wide.labels[0].left, 40);
    EXPECT_EQ(wide.labels[0].right, 70);
    EXPECT_EQ(wide.labels[1].right, 76);
}

TEST(Labelling, LabelsAreNumberedByFirstRunAndGroupedIntoBands) {
    Labelled l{
        Bits({"..#.#", "..#.#", "..#..", "#....", "#....", "#....", ".....", "...#.", "...#.", "...#."})};
    ASSERT_EQ(l.result, 0);
    ASSERT_EQ(l.count, 4);
    EXPECT_EQ(l.labels[0].left, 2);
    EXPECT_EQ(l.labels[1].left, 4);
    EXPECT_EQ(l.labels[2].top, 3);
    EXPECT_EQ(l.labels[3].top, 7);
    // Rows 0-2 and 3-5 touch; row 6 is empty.
    ASSERT_EQ(l.groupCount, 2);
    // Entry g is the first label of band g, and a closing entry holds the label count: labels 0-2
    // form band 0, label 3 band 1.
    EXPECT_EQ(l.groups[0], 0);
    EXPECT_EQ(l.groups[1], 3);
    EXPECT_EQ(l.groups[2], 4);
}

TEST(Labelling, MoreThanSixtyThousandComponentsFail) {
    // Every second pixel of every second row gives 500 * 121 = 60500 components, which would still
    // fit the uint16_t count.
    Bits bits(1000, 241);
    for (int y = 0; y < 241; y += 2)
        for (int x = 0; x < 1000; x += 2)
            bits.Set(x, y);
    Labelled l{bits};
    EXPECT_EQ(l.result, 1);
    EXPECT_EQ(l.labels, nullptr);
    EXPECT_EQ(l.groups, nullptr);
}

} // namespace
