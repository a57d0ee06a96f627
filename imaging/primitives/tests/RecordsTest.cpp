/*
 * Checks how QVIMG records are sized and allocated from a QVRect. The tests cover row lengths at
 * several depths, the rectangle's storage order, refused requests and the largest accepted width.
 * Created images go to DisposeQVIMG before their pointer is reused or goes out of scope.
 */
#include <qv/pixel/Primitives.h>

#include <gtest/gtest.h>

namespace {

struct RowCase {
    int depth, width, bpl, uniteBpl;
};

// Rows are expected to round up to 16 bytes, except at depth 24, which stays packed: 129 one-bit
// pixels need 17 bytes and get 32, while 5 pixels at depth 24 take 15. The unite variant rounds
// that 15 up to 16 and leaves 12 alone.
TEST(PixelRecords, RowBytesFollowTheDepthRules) {
    const RowCase cases[] = {
        {1, 1, 16, 16},   {1, 129, 32, 32}, {8, 17, 32, 32}, {8, 16, 16, 16},
        {40, 17, 32, 32}, {24, 5, 15, 16},  {24, 4, 12, 12}, {32, 3, 16, 16},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " width " << c.width);
        QVRect r;
        QVSetRect(&r, 0, 0, c.width, 3);
        QVIMG* img = nullptr;
        ASSERT_EQ(CreateNewQVIMGPtr(&img, &r, c.depth), 0);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->nBPL, c.bpl);
        EXPECT_EQ(img->nSize, c.bpl * 3);
        EXPECT_EQ(img->nWidth, c.width);
        EXPECT_EQ(img->nHeight, 3);
        EXPECT_EQ(img->nDepth, c.depth);
        DisposeQVIMG(img);

        img = nullptr;
        ASSERT_EQ(CreateNewQVIMGPtrForUnite(&img, &r, c.depth), 0);
        EXPECT_EQ(img->nBPL, c.uniteBpl);
        DisposeQVIMG(img);
    }
}

TEST(PixelRecords, SetRectStoresInTopLeftBottomRightOrder) {
    QVRect r;
    // Arguments run left, top, right, bottom, unlike the brace lists in the later tests, which
    // follow storage order.
    QVSetRect(&r, 10, 20, 110, 70);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 70);
    EXPECT_EQ(r.right, 110);
    QVIMG* img = nullptr;
    ASSERT_EQ(CreateNewQVIMGPtr(&img, &r, 8), 0);
    EXPECT_EQ(img->nWidth, 100);
    EXPECT_EQ(img->nHeight, 50);
    DisposeQVIMG(img);
}

TEST(PixelRecords, BadRequestsFailWithoutAllocating) {
    QVRect r{0, 0, 10, 10};
    QVIMG sentinel{};
    struct Case {
        const char* what;
        QVRect rect;
        int depth;
    };
    // 0x108 has 8 in its low byte, so it is refused only if the depth is compared whole.
    const Case cases[] = {
        {"depth 16", {0, 0, 10, 10}, 16},
        {"depth 0", {0, 0, 10, 10}, 0},
        {"depth with high bits", {0, 0, 10, 10}, 0x108},
        {"zero width", {0, 5, 10, 5}, 8},
        {"negative height", {10, 0, 0, 10}, 8},
        {"one pixel above the limit", {0, 0, 1, 92409265}, 8},
        {"overflowing size", {0, 0, 100000, 100000}, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from a non-null pointer shows that a refused request clears it.
        QVIMG* img = &sentinel;
        EXPECT_EQ(CreateNewQVIMGPtr(&img, &c.rect, c.depth), -50);
        EXPECT_EQ(img, nullptr);
    }
    QVIMG* img = &sentinel;
    EXPECT_EQ(CreateNewQVIMGPtr(&img, nullptr, 8), -50);
    EXPECT_EQ(img, nullptr);
    EXPECT_EQ(CreateNewQVIMGPtr(nullptr, &r, 8), -50);
    DisposeQVIMG(nullptr);
}

TEST(PixelRecords, TheLargestAllowedImageIsAccepted) {
    const QVRect r{0, 0, 1, 92409264};
    QVIMG* img = nullptr;
    ASSERT_EQ(CreateNewQVIMGPtr(&img, &r, 1), 0);
    // 92409264 bits are 11551158 bytes, rounded up to a multiple of 16.
    EXPECT_EQ(img->nBPL, 11551168);
    DisposeQVIMG(img);
}

} // namespace
