/*
 * Checks the labelling of connected black pixels, where pixels touching at a corner also belong
 * together. Both entry points run on the same bitmaps and must agree on the boxes; lbl_main3 also
 * fills an image holding each pixel's label. Hand-drawn shapes pin the numbering, the clipping to
 * an area and the reset after failure, and random pages are compared with OpenCV's labelling.
 * Components are numbered from 1 by their first pixel in raster order, and number 0 is the
 * background. Several cases copy the source bytes first, since labelling has to leave them
 * unchanged.
 */
#include "qv/bitmap/Label.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>
#include <vector>

using bmtest::fromText;

namespace {

using Box = std::array<int, 4>;

// Record 0 is the background and is skipped, so the box of component i sits at index i - 1. With a
// count of 0 the records are not touched.
std::vector<Box> boxesOf(const LBL_DATA& d) {
    std::vector<Box> v;
    for (int64_t i = 1; i <= d.count; ++i)
        v.push_back({d.rects[i].x1, d.rects[i].y1, d.rects[i].x2, d.rects[i].y2});
    return v;
}

// Random packed bitmap: each pixel black with probability `ink`, written straight into the rows.
CABitmap randomBitmap(cv::RNG& rng, int w, int h, double ink, cv::Mat& unpacked) {
    cv::Mat noise(h, w, CV_32F);
    rng.fill(noise, cv::RNG::UNIFORM, 0.0, 1.0);
    // The comparison also serves as the reference picture. It has no padding, so the stray bits
    // set below exist only in the packed bitmap.
    unpacked = noise < ink; // 255 where black
    CABitmap b;
    b.alloc(w, h, 1, 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = unpacked.ptr<uint8_t>(y);
        uint8_t* d = b.row(y);
        for (int x = 0; x < w; ++x)
            if (s[x]) d[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
    // Stray padding bits must never join a component.
    for (int y = 0; y < h; ++y)
        for (int x = w; x < b.m_rowbytes * 8; ++x)
            b.row(y)[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    return b;
}

// OpenCV's count includes the background as label 0, hence the start at 1. ox and oy move the
// boxes from the region back to bitmap coordinates, and subtracting 1 turns a width into an
// inclusive corner.
std::vector<Box> openCvBoxes(const cv::Mat& roi, int ox, int oy) {
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(roi, labels, stats, centroids, 8, CV_32S);
    std::vector<Box> v;
    for (int i = 1; i < n; ++i) {
        const int l = stats.at<int>(i, cv::CC_STAT_LEFT) + ox, t = stats.at<int>(i, cv::CC_STAT_TOP) + oy;
        v.push_back({l, t, l + stats.at<int>(i, cv::CC_STAT_WIDTH) - 1,
                     t + stats.at<int>(i, cv::CC_STAT_HEIGHT) - 1});
    }
    return v;
}

} // namespace

TEST(BitmapLabelLabel, SmallShapesAndNumbering) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<Box> boxes; // in number order
    };
    // The U and V shapes begin as separate pieces that meet in a lower row, so they come out as
    // one box only if their provisional labels are merged.
    const std::vector<Case> cases = {
        {"all white", {"........", "........"}, {}},
        {"corner touch joins", {"#.......", ".#......"}, {{0, 0, 1, 1}}},
        {"one white pixel apart", {"#.#....."}, {{0, 0, 0, 0}, {2, 0, 2, 0}}},
        {"U shape is one component", {"#...#", "#...#", "#####"}, {{0, 0, 4, 2}}},
        {"V merging from the right", {"....#", "...#.", "#.#..", ".#..."}, {{0, 0, 4, 3}}},
        {"numbered by first pixel", {"......#.", "........", ".#......"}, {{6, 0, 6, 0}, {1, 2, 1, 2}}},
        {"solid block", {"########", "########", "########"}, {{0, 0, 7, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CABitmap b = fromText(c.rows);
        CLbl_data d2, d3;
        CABitmap img;
        ASSERT_EQ(lbl_main2(b, &d2), 0);
        ASSERT_EQ(lbl_main3(b, &d3, img), 0);
        EXPECT_EQ(boxesOf(d2), c.boxes);
        EXPECT_EQ(boxesOf(d3), c.boxes);
        // Each record repeats its own index as its label, the background's 0 included.
        for (int64_t i = 0; i <= d2.count; ++i)
            EXPECT_EQ(d2.rects[i].label, i == 0 ? 0 : i);
        EXPECT_EQ(d2.rects[0].x2, 0);
        EXPECT_EQ(img.m_depth, 16);
    }
}

TEST(BitmapLabelLabel, AreaEdgesCutComponentsAndLeaveBytesAlone) {
    // Row 0: black 0..15; the area 3..5 lies inside one byte; pixels 2 and 6 are outside.
    CABitmap b = fromText({"################", "..#...#.........", "...#.#.........."});
    std::vector<uint8_t> before(b.m_data, b.m_data + b.m_size);
    CLbl_data d;
    // Pixels 2 and 6 of row 1 touch black pixels inside the area diagonally. If they leaked in,
    // the three components would join into one.
    ASSERT_EQ(lbl_main2(b, &d, ARECT2{3, 0, 5, 2}), 0);
    EXPECT_EQ(boxesOf(d), (std::vector<Box>{{3, 0, 5, 0}, {3, 2, 3, 2}, {5, 2, 5, 2}}));
    EXPECT_EQ(d.area.x1, 3);
    EXPECT_EQ(0, std::memcmp(before.data(), b.m_data, before.size()));

    // A component reaching past the area is cut at its edge.
    CLbl_data e;
    // Column 20 lies beyond the 16-pixel bitmap, so the area is clipped and the record reports the
    // clipped corner, 15.
    ASSERT_EQ(lbl_main2(b, &e, ARECT2{4, 0, 20, 0}), 0);
    EXPECT_EQ(boxesOf(e), (std::vector<Box>{{4, 0, 15, 0}}));
    EXPECT_EQ(e.area.x2, 15);
}

TEST(BitmapLabelLabel, MaxBytesLabelImageAndFree) {
    CABitmap b;
    ASSERT_EQ(b.alloc(20, 6, 1, 0), 0);
    b.FillRect(ARECT2{3, 0, 12, 4}, 1);
    b.pset(18, 5, 1UL);
    CLbl_data d;
    CABitmap img;
    ASSERT_EQ(lbl_main3(b, &d, img, ARECT2{1, 0, 19, 5}), 0);
    ASSERT_EQ(d.count, 2);
    // Columns 3..12 lie in bytes 0 and 1 of each row, and the box is 5 rows high. The single pixel
    // needs less, so the block sets the maximum.
    EXPECT_EQ(d.maxbytes, 10); // 5 rows x 2 bytes
    // The label image has the size of the area, not of the bitmap: columns 1..19 are 19.
    EXPECT_EQ(img.m_width, 19);
    EXPECT_EQ(img.m_height, 6);
    unsigned long v = 0;
    // Image column 0 is bitmap column 1, so column 3 is read at 2 and column 18 at 17.
    img.pget(2, 0, v); // area pixel (3, 0)
    EXPECT_EQ(v, 1u);
    img.pget(17, 5, v);
    EXPECT_EQ(v, 2u);
    img.pget(0, 0, v);
    EXPECT_EQ(v, 0u);

    EXPECT_EQ(lbl_free2(&d), 0);
    EXPECT_EQ(d.rects, nullptr);
    EXPECT_EQ(d.count, 0);
    EXPECT_EQ(lbl_free2(&d), 0); // an empty record stays empty
    EXPECT_EQ(lbl_free2(nullptr), 0);
}

TEST(BitmapLabelLabel, BadInput) {
    CABitmap b;
    ASSERT_EQ(b.alloc(16, 4, 1, 0), 0);
    CLbl_data d;
    // 99 imitates a leftover result; a failing call must reset the count so that nobody walks
    // records that are not there.
    d.count = 99;
    EXPECT_EQ(lbl_main2(b, &d, ARECT2{16, 0, 20, 3}), -1); // right of the bitmap
    EXPECT_EQ(d.count, 0);
    EXPECT_EQ(lbl_main2(b, &d, ARECT2{-5, -5, -1, -1}), -1);
    CABitmap img;
    EXPECT_EQ(lbl_main3(b, &d, img, ARECT2{0, 9, 3, 12}), -1);
    EXPECT_EQ(d.rects, nullptr);
    CABitmap grey;
    ASSERT_EQ(grey.alloc(4, 4, 8, 0), 0);
    EXPECT_EQ(lbl_main2(grey, &d), -1);

    // A referring bitmap wider than the 16-bit coordinates allow.
    std::vector<uint8_t> pixels(4200 * 2, 0);
    CABitmap wide;
    wide.set(33600, 2, 1, 4200, pixels.data());
    EXPECT_EQ(lbl_main2(wide, &d), -1);
    // The limit applies to the labelled area, not to the bitmap: columns up to 32767 still fit, so
    // part of a wider page can be labelled.
    EXPECT_EQ(lbl_main2(wide, &d, ARECT2{0, 0, 32767, 1}), 0);
}

TEST(BitmapLabelLabel, FlatFormsTakeOriginAndSize) {
    CABitmap b = fromText({"#..#....", "........", "...#...#"});
    ABITMAP rec;
    b.getABITMAP(rec);
    CLbl_data all, part, three;
    ASSERT_EQ(lbl_main2(&rec, nullptr, &all), 0);
    EXPECT_EQ(all.count, 4);
    // Origin (3, 0) with size 5 x 3 covers columns 3..7 and rows 0..2, so only the black pixel at
    // (0, 0) drops out.
    const ARECT a{3, 0, 5, 3}; // columns 3..7
    ASSERT_EQ(lbl_main2(&rec, &a, &part), 0);
    EXPECT_EQ(boxesOf(part), (std::vector<Box>{{3, 0, 3, 0}, {3, 2, 3, 2}, {7, 2, 7, 2}}));
    // A null third argument is accepted here, and the boxes still come out in full.
    ASSERT_EQ(lbl_main3(&rec, &a, nullptr, &three), 0);
    EXPECT_EQ(boxesOf(three), boxesOf(part));
}

TEST(BitmapLabelLabel, ResolvesEquivalencesInLabelOrder) {
    // Labels 1 and 3 are roots, 2 joins 1, 4 joins 2, 5 joins 3.
    uint32_t table[6] = {0, 0, 1, 0, 2, 3};
    // An entry of 0 marks a root, and other entries point to a lower label, so their target is
    // already settled when labels are taken in rising order. The table is rewritten with final
    // numbers: roots 1 and 3 become 1 and 2, label 4 follows 2 to 1, and label 5 follows 3 to 2.
    EXPECT_EQ(count_actLabel(table, 5), 2u);
    EXPECT_EQ(std::vector<uint32_t>(table + 1, table + 6), (std::vector<uint32_t>{1, 1, 2, 1, 2}));
}

TEST(BitmapLabelLabel, GrooveHelpersRestoreSharedByte) {
    CABitmap b = fromText({"########", "#.#.#.#."});
    std::vector<uint8_t> before(b.m_data, b.m_data + b.m_size);
    uint8_t save[4];
    // Digging clears the pixels beside columns 2..5, which turns 0xFF into 0x3C. Both sides lie in
    // the same byte here, so saving or restoring one must not spoil the other.
    mizo_horu(b, 2, 0, 5, 1, save);
    EXPECT_EQ(b.row(0)[0], 0x3C);
    // Filling needs the same rectangle and the same save buffer as the digging before it.
    mizo_umeru(b, 2, 0, 5, 1, save);
    EXPECT_EQ(0, std::memcmp(before.data(), b.m_data, before.size()));
}

// Many single pixels, far beyond 65,535 components: one pass, no component lost or doubled, and the
// label image widens to 32 bits.
TEST(BitmapLabelLabel, BeyondSixteenBitLabels) {
    CABitmap b;
    ASSERT_EQ(b.alloc(1200, 500, 1, 0), 0);
    for (int y = 0; y < 500; y += 2)
        for (int x = 0; x < 1200; x += 2)
            b.pset(x, y, 1UL);
    CLbl_data d2, d3;
    CABitmap img;
    ASSERT_EQ(lbl_main2(b, &d2), 0);
    ASSERT_EQ(lbl_main3(b, &d3, img), 0);
    // Every second column and row gives 600 x 250 = 150000 pixels, and the white gap between them
    // prevents even corner contact.
    EXPECT_EQ(d2.count, 150000);
    EXPECT_EQ(d3.count, 150000);
    EXPECT_EQ(img.m_depth, 32);
    const auto* last = reinterpret_cast<const uint32_t*>(img.row(498));
    // The last pixel in raster order carries the highest number, which no longer fits 16 bits and
    // so has to be read as a 32-bit value.
    EXPECT_EQ(last[1198], 150000u);
    EXPECT_EQ(d2.rects[150000].x1, 1198);
    EXPECT_EQ(d2.rects[150000].y1, 498);
}

// Random pages against OpenCV's 8-connected labelling, in shards so that each test stays short.
class BitmapLabelRandom : public ::testing::TestWithParam<int> {};

TEST_P(BitmapLabelRandom, MatchesOpenCv) {
    const int shard = GetParam();
    // Each shard has its own fixed seed, so it can be repeated alone and gives the same pages.
    cv::RNG rng(0x51ab + shard);
    for (int n = 0; n < 20; ++n) {
        const int w = rng.uniform(1, 2001), h = rng.uniform(1, 1501);
        const double ink = rng.uniform(0.01, 0.60);
        SCOPED_TRACE(testing::Message()
                     << "shard " << shard << " #" << n << " " << w << "x" << h << " ink " << ink);
        cv::Mat m;
        CABitmap b = randomBitmap(rng, w, h, ink, m);
        std::vector<uint8_t> before(b.m_data, b.m_data + b.m_size);

        // Every fourth case labels a sub-area whose edges fall inside bytes.
        ARECT2 area = b.whole();
        // The size condition keeps the ranges below from being empty, since w / 2 and h / 2 must
        // be above 0.
        if (n % 4 == 3 && w > 20 && h > 4) {
            area = ARECT2{rng.uniform(0, w / 2), rng.uniform(0, h / 2), 0, 0};
            // The far corner is drawn from the near one up to the last column, so the area holds
            // at least one pixel.
            area.x2 = rng.uniform(area.x1, w);
            area.y2 = rng.uniform(area.y1, h);
        }
        const cv::Mat roi = m(cv::Rect(area.x1, area.y1, area.x2 - area.x1 + 1, area.y2 - area.y1 + 1));
        std::vector<Box> expected = openCvBoxes(roi, area.x1, area.y1);

        CLbl_data d2, d3;
        CABitmap img;
        ASSERT_EQ(lbl_main2(b, &d2, area), 0);
        ASSERT_EQ(lbl_main3(b, &d3, img, area), 0);
        ASSERT_EQ(0, std::memcmp(before.data(), b.m_data, before.size()));

        std::vector<Box> got2 = boxesOf(d2), got3 = boxesOf(d3);
        ASSERT_EQ(got2, got3);
        // Numbered by first pixel in raster order: the top rows of the boxes never decrease.
        for (size_t i = 1; i < got2.size(); ++i)
            ASSERT_LE(got2[i - 1][1], got2[i][1]);
        // The numbering is checked before this sort destroys it. Sorting both sides makes the
        // comparison independent of the order in which OpenCV numbers its components.
        std::sort(got2.begin(), got2.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(got2, expected);

        // The label image is a relabelling of OpenCV's, and labels appear in raster order.
        cv::Mat cvLabels;
        cv::connectedComponents(roi, cvLabels, 8, CV_32S);
        // -1 means that the label has not been met yet. Index 0 stays unused because background
        // pixels are skipped.
        std::vector<int64_t> toCv(static_cast<size_t>(d3.count) + 1, -1);
        int64_t nextNew = 1;
        const bool wide = img.m_depth == 32;
        for (int y = 0; y < roi.rows; ++y) {
            const uint8_t* row = img.row(y);
            for (int x = 0; x < roi.cols; ++x) {
                const int64_t ours = wide ? reinterpret_cast<const uint32_t*>(row)[x]
                                          : reinterpret_cast<const uint16_t*>(row)[x];
                const int theirs = cvLabels.at<int>(y, x);
                // Both images must agree on the background before labels are compared.
                ASSERT_EQ(ours == 0, theirs == 0);
                if (!ours) continue;
                if (toCv[ours] < 0) {
                    // A label seen for the first time must be the next free number, which is what
                    // raster order means. Later pixels must then map to the same OpenCV label; as
                    // the box lists were equal in number, two of our labels cannot share one of
                    // OpenCV's.
                    ASSERT_EQ(ours, nextNew++);
                    toCv[ours] = theirs;
                } else {
                    ASSERT_EQ(toCv[ours], theirs);
                }
            }
        }
    }
}

// Ten shards of 20 pages each make 200 random pages.
INSTANTIATE_TEST_SUITE_P(Shards, BitmapLabelRandom, ::testing::Range(0, 10));
