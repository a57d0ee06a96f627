// Run-based labelling with 32-bit labels.
#include "RunLabel.h"

#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// A 1-bit image drawn with '#' for black, 4 bytes a row.
struct Bits {
    int width = 0, rows = 0, stride = 4;
    std::vector<uint8_t> data;
    // The first row sets the width, so the picture needs at least one row and no row may be
    // shorter than the first.
    explicit Bits(const std::vector<std::string>& picture) {
        rows = int(picture.size());
        width = int(picture[0].size());
        // Rows are padded to whole 32-bit words: 6 pixels take 4 bytes, 40 pixels take 8.
        stride = (width + 31) / 32 * 4;
        data.assign(size_t(stride) * rows, 0);
        // The leftmost pixel is the top bit of its byte. Column 10, for example, sets 0x80 >> 2 =
        // 0x20 in byte 1 of its row.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x)
                if (picture[y][x] == '#') data[size_t(y) * stride + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
};

struct Labelled {
    int rc = 0;
    std::vector<LB32> labels;
};

// Runs the labelling without row groups or a label image and copies the labels into a vector, so
// the tests have no table to release. A limit of 0 keeps every component, and a null area covers
// the whole image.
Labelled label(const Bits& b, int keepDots, int four, uint32_t limit = 0, const LB_CLIP32* area = nullptr) {
    LB32* table = nullptr;
    uint32_t count = 0;
    Labelled r;
    r.rc = GetLabelData32_FAST(&table, &count, b.data.data(), b.width, b.rows, b.stride, nullptr, nullptr,
                               area, keepDots, four, limit, nullptr);
    // The table can stay null when nothing was labelled, and the vector is then left empty.
    if (table) r.labels.assign(table, table + count);
    GR_FREE(table);
    return r;
}

} // namespace

TEST(LegacyRunLabel, CornerNeighboursAndDots) {
    const Bits corner({"##....", "##....", "..##..", "..##.."});
    // The two squares touch only diagonally, at (1,1) and (2,2). With eight neighbours they are
    // one component, with four they are two.
    EXPECT_EQ(label(corner, 0, 0).labels.size(), 1u);
    EXPECT_EQ(label(corner, 0, 1).labels.size(), 2u);
    const Bits dot({"......", "..#...", "......"});
    // A single pixel is dropped unless dots are kept. With nothing left, the call answers
    // LB_NOLABEL, just as it does for a white image.
    EXPECT_EQ(label(dot, 0, 0).rc, LB_NOLABEL);
    const Labelled kept = label(dot, 1, 0);
    ASSERT_EQ(kept.labels.size(), 1u);
    EXPECT_EQ(kept.labels[0].xs, 2u);
    EXPECT_EQ(kept.labels[0].sum, 1u);
    const Bits white({"......", "......"});
    const Labelled none = label(white, 1, 0);
    EXPECT_EQ(none.rc, LB_NOLABEL);
    EXPECT_TRUE(none.labels.empty());
}

TEST(LegacyRunLabel, BoxesPixelCountsAndTheLastColumn) {
    // Three components; the second reaches the last labelled column of a 40-pixel row (two words).
    std::vector<std::string> picture(4, std::string(40, '.'));
    // The first component is the three pixels of row 0 plus the one below at column 1, 4 in all.
    // The second has 10 + 7 = 17 pixels and crosses the word boundary at column 32. The third is
    // the pair in row 3, and the lone pixel at column 20 is dropped as a dot.
    picture[0].replace(0, 3, "###");
    picture[1].replace(1, 1, "#");
    picture[1].replace(30, 10, std::string(10, '#'));
    picture[2].replace(33, 7, std::string(7, '#'));
    picture[3].replace(10, 2, "##");
    picture[3].replace(20, 1, "#");
    const Bits b(picture);
    const Labelled all = label(b, 0, 0);
    ASSERT_EQ(all.rc, 0);
    ASSERT_EQ(all.labels.size(), 3u);
    EXPECT_EQ(all.labels[0].sum, 4u);
    EXPECT_EQ(all.labels[1].xs, 30u);
    EXPECT_EQ(all.labels[1].xe, 39u);
    EXPECT_EQ(all.labels[1].ye, 2u);
    EXPECT_EQ(all.labels[1].sum, 17u);
    EXPECT_EQ(all.labels[2].ys, 3u);
    // An area ending at column 35 closes the long runs there.
    const LB_CLIP32 area{0, 0, 35, 3};
    // The area's right edge is inclusive: the run from 30 keeps columns 30 to 35, which is 6
    // pixels, and the run from 33 keeps 33 to 35, which is 3.
    const Labelled clipped = label(b, 0, 0, 0, &area);
    ASSERT_EQ(clipped.labels.size(), 3u);
    EXPECT_EQ(clipped.labels[1].xe, 35u);
    EXPECT_EQ(clipped.labels[1].sum, 6u + 3u);
}

TEST(LegacyRunLabel, ALimitKeepsTheLargestInTheirOrder) {
    // Components of 5, 50 and 20 pixels, left to right.
    std::vector<std::string> picture(10, std::string(64, '.'));
    picture[0].replace(0, 5, "#####");
    for (int y = 0; y < 10; ++y)
        picture[y].replace(10, 5, "#####");
    for (int y = 0; y < 4; ++y)
        picture[y].replace(30, 5, "#####");
    // With room for two, the 5-pixel component goes although it comes first. The others keep their
    // left-to-right order and are numbered again from 1.
    const Labelled r = label(Bits(picture), 0, 0, 2);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.labels.size(), 2u);
    EXPECT_EQ(r.labels[0].sum, 50u);
    EXPECT_EQ(r.labels[0].number, 1u);
    EXPECT_EQ(r.labels[1].sum, 20u);
    EXPECT_EQ(r.labels[1].number, 2u);
}

TEST(LegacyRunLabel, LabelImageAndRowGroups) {
    const Bits b({"##......", "##......", "........", "....##..", "....##.#"});
    // The label image holds one 32-bit number a pixel without row padding, and it starts at 0,
    // which is what background pixels must still read afterwards.
    std::vector<uint32_t> pixels(size_t(b.width) * b.rows, 0);
    LB_IMAGE32 image{pixels.data(), uint32_t(b.width), uint32_t(b.rows)};
    LB32* table = nullptr;
    uint32_t count = 0, groups = 0;
    uint32_t* groupTable = nullptr;
    ASSERT_EQ(GetLabelData32_FAST(&table, &count, b.data.data(), b.width, b.rows, b.stride, &groups,
                                  &groupTable, nullptr, 1, 0, 0, &image),
              0);
    // Dots are kept here, so the single pixel at column 7 of the last row counts as the third
    // component; column 6 separates it from the square.
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(pixels[0], 1u);
    EXPECT_EQ(pixels[size_t(3) * b.width + 4], 2u);
    EXPECT_EQ(pixels[size_t(4) * b.width + 7], 3u);
    EXPECT_EQ(pixels[size_t(2) * b.width], 0u);
    // The group table holds the index of each group's first label, followed by the total. Group 0
    // is label 0 alone; group 1 is labels 1 and 2, whose rows overlap. Two groups therefore need
    // three entries.
    ASSERT_EQ(groups, 2u);
    EXPECT_EQ(groupTable[0], 0u);
    EXPECT_EQ(groupTable[1], 1u);
    EXPECT_EQ(groupTable[2], 3u);
    // Both tables are allocated by the labelling and belong to the caller, who releases them with
    // GR_FREE.
    GR_FREE(table);
    GR_FREE(groupTable);
}

// On random images the run-based labelling finds the components the pixel-based one finds.
TEST(LegacyRunLabel, AgreesWithThePixelLabelling) {
    // A fixed seed gives the same pictures on every run, so a failing round can be repeated.
    uint32_t seed = 99;
    for (int round = 0; round < 20; ++round) {
        // 70 columns need three words a row, so runs cross word boundaries and the last word is
        // only partly used.
        std::vector<std::string> picture(30, std::string(70, '.'));
        for (auto& row : picture)
            for (auto& c : row) {
                seed = seed * 1664525u + 1013904223u;
                // About a third of the pixels turn black: 86 of the 256 values of the top byte
                // divide by 3.
                c = (seed >> 24) % 3 == 0 ? '#' : '.';
            }
        const Bits b(picture);
        for (int four : {0, 1}) {
            const Labelled runs = label(b, 1, four);
            LB32* table = nullptr;
            uint32_t count = 0;
            ASSERT_EQ(GetLabelData32(&table, &count, b.data.data(), b.width, b.rows, b.stride, nullptr,
                                     nullptr, nullptr, 1, four, 0, nullptr),
                      0);
            // The boxes are sorted before they are compared, so the two labellings may list the
            // same components in different orders.
            std::vector<std::array<uint32_t, 4>> a, p;
            for (const LB32& l : runs.labels)
                a.push_back({l.xs, l.ys, l.xe, l.ye});
            for (uint32_t i = 0; i < count; ++i)
                p.push_back({table[i].xs, table[i].ys, table[i].xe, table[i].ye});
            GR_FREE(table);
            std::sort(a.begin(), a.end());
            std::sort(p.begin(), p.end());
            ASSERT_EQ(a, p) << "round " << round << (four ? " four" : " eight");
        }
    }
}
