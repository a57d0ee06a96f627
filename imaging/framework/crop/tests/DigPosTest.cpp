// Overhead position search inside a marked area, on generated photos of a card lying on a dark bed.
#include "DigSearch.h"

#include "Bindings.h"
#include "DigPhoto.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace qvfw::dig;

namespace {

using qvfw::digtest::AreaAround;
using qvfw::digtest::MakePhoto;
using qvfw::digtest::Photo;

double Off(const tagPOINT& found, const cv::Point2d& truth) {
    return std::hypot(double(found.x) - truth.x, double(found.y) - truth.y);
}

} // namespace

TEST(DigPosArea, LooseAreaSnapsToTheCardCorners) {
    struct Case {
        int dpi;
        double angle, marginMm;
    } cases[] = {{150, 0, 8}, {150, 4, 12}, {200, -7, 10}, {300, 2.5, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.angle << " degrees");
        Photo p = MakePhoto(c.dpi, c.angle);
        KELVADIGPOS area = AreaAround(p, c.marginMm * c.dpi / 25.4), pos{};
        ASSERT_EQ(KelvaDigGetPosArea(&p.img, &area, &pos), 0);
        // Within a working-image pixel and a half (the working image is the scan reduced 3 to 6 times).
        const double tolerance = 1.5 * (c.dpi <= 150 ? 3 : c.dpi <= 200 ? 4 : 6) + 1;
        EXPECT_LT(Off(pos.ptUL, p.corner[0]), tolerance);
        EXPECT_LT(Off(pos.ptUR, p.corner[1]), tolerance);
        EXPECT_LT(Off(pos.ptDL, p.corner[2]), tolerance);
        EXPECT_LT(Off(pos.ptDR, p.corner[3]), tolerance);
    }
}

TEST(DigPosArea, AreaWithoutACardFindsNothing) {
    // Empty bed beside the card, and a bed without any card.
    Photo p = MakePhoto(150, 3, 100, 220);
    const double mm = 150 / 25.4;
    KELVADIGPOS area{{int64_t(30 * mm), int64_t(30 * mm)},
                     {int64_t(180 * mm), int64_t(30 * mm)},
                     {int64_t(30 * mm), int64_t(150 * mm)},
                     {int64_t(180 * mm), int64_t(150 * mm)}};
    const KELVADIGPOS untouched{{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    KELVADIGPOS pos = untouched;
    EXPECT_EQ(KelvaDigGetPosArea(&p.img, &area, &pos), kDigErrNotFound);
    Photo bare = MakePhoto(150, 0, 100, 140, false);
    EXPECT_EQ(KelvaDigGetPosArea(&bare.img, &area, &pos), kDigErrNotFound);
    EXPECT_EQ(0, std::memcmp(&pos, &untouched, sizeof pos));
}

TEST(DigPosArea, BadAreasAndImagesAreRefused) {
    Photo p = MakePhoto(150, 0);
    const int64_t W = p.img.nWidth, H = p.img.nHeight;
    auto box = [](int64_t l, int64_t t, int64_t r, int64_t b) {
        return KELVADIGPOS{{l, t}, {r, t}, {l, b}, {r, b}};
    };
    const KELVADIGPOS bad[] = {
        box(300, 300, 300, 700),        // no width
        box(300, 700, 900, 700),        // no height
        box(900, 300, 300, 700),        // right of its left side
        box(W, 100, W + 400, 500),      // wholly right of the image
        box(100, H + 10, 500, H + 500), // wholly below
        box(-500, 100, -10, 500),       // wholly left
        box(100, -600, 500, -1),        // wholly above
    };
    const KELVADIGPOS untouched{{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    for (const KELVADIGPOS& a : bad) {
        KELVADIGPOS area = a, pos = untouched;
        EXPECT_EQ(KelvaDigGetPosArea(&p.img, &area, &pos), kKelvaErrParam) << a.ptUL.x << "," << a.ptUL.y;
        EXPECT_EQ(0, std::memcmp(&pos, &untouched, sizeof pos));
    }
    KELVADIGPOS area = AreaAround(p, 60), pos{};
    EXPECT_EQ(KelvaDigGetPosArea(nullptr, &area, &pos), kKelvaErrParam);
    EXPECT_EQ(KelvaDigGetPosArea(&p.img, nullptr, &pos), kKelvaErrParam);
    EXPECT_EQ(KelvaDigGetPosArea(&p.img, &area, nullptr), kKelvaErrParam);
    KELVAIMG grey = p.img;
    grey.nDepth = 8;
    EXPECT_EQ(KelvaDigGetPosArea(&grey, &area, &pos), kKelvaErrParam);
    KELVAIMG empty = p.img;
    empty.pData = nullptr;
    EXPECT_EQ(KelvaDigGetPosArea(&empty, &area, &pos), kKelvaErrParam);
}

TEST(DigPosArea, EdgesOutsideTheAreaAreCleared) {
    struct Case {
        KELVADIGPOS area;
        int left, top, right, bottom; // the kept region, right and bottom excluded
    } cases[] = {
        {{{-30, 9}, {60, 9}, {-30, 45}, {60, 45}}, 0, 3, 20, 15}, // negative left: no column cleared
        {{{30, 30}, {90, 30}, {30, 900}, {90, 900}},
         10,
         10,
         30,
         39}, // below the image: down to the last row but one
        {{{0, 0}, {120, 0}, {0, 120}, {120, 120}}, 0, 0, 39, 39}, // whole image: last row and column cleared
    };
    for (const Case& c : cases) {
        DigImage e;
        e.make(40, 40, 8, 50, 50, 0);
        std::fill(e.px.begin(), e.px.end(), uint8_t(255));
        RmvEdgeArea(e.img, c.area, 3);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool kept = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                ASSERT_EQ(e.row(y)[x], kept ? 255 : 0) << x << "," << y << " left " << c.left;
            }
    }
}

// The cut turns the scan through the primitive library; without it the cut stays white and fails.
class DigCrop : public qvfwtest::BothBindings {};

TEST_P(DigCrop, FoundCardIsCutUpright) {
    Photo p = MakePhoto(150, 6);
    KELVADIGPOS area = AreaAround(p, 60), pos{};
    ASSERT_EQ(KelvaDigGetPosArea(&p.img, &area, &pos), 0);
    KELVAIMG cut{};
    ASSERT_EQ(KelvaDigGetPrm(&p.img, &cut, &pos), 0);
    EXPECT_EQ(cut.pData, nullptr);
    EXPECT_EQ(cut.nDepth, 24);
    EXPECT_EQ(cut.nXReso, 150);
    EXPECT_NEAR(cut.nWidth, 85.6 * 150 / 25.4, 4);
    EXPECT_NEAR(cut.nHeight, 54.0 * 150 / 25.4, 4);
    EXPECT_EQ(cut.nLineBytes, 3 * cut.nWidth);
    EXPECT_EQ(KelvaDigCrop(&p.img, &cut, &pos), kKelvaErrParam); // no pixels yet
    std::vector<uint8_t> px(size_t(cut.nImageSize));
    cut.pData = px.data();
    if (!bound()) {
        EXPECT_EQ(KelvaDigCrop(&p.img, &cut, &pos), kKelvaErrParam);
        EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](uint8_t v) { return v == 255; }));
        return;
    }
    ASSERT_EQ(KelvaDigCrop(&p.img, &cut, &pos), 0);
    // Upright: the card's paper fills the cut up to a few pixels from each corner, the printed lines
    // run along its rows.
    auto bright = [&](int x, int y) { return px[size_t(y) * cut.nLineBytes + size_t(x) * 3 + 1] > 200; };
    const int w = cut.nWidth, h = cut.nHeight, m = 4;
    EXPECT_TRUE(bright(m, m) && bright(w - m, m) && bright(m, h - m) && bright(w - m, h - m));
    const int row = int((8 + 1.25) * 150 / 25.4);
    int dark = 0;
    for (int x = int(10 * 150 / 25.4); x < int(50 * 150 / 25.4); ++x)
        dark += !bright(x, row);
    EXPECT_GT(dark, int(38 * 150 / 25.4));
    KELVAIMG grey = cut;
    grey.nDepth = 8;
    EXPECT_EQ(KelvaDigCrop(&p.img, &grey, &pos), kKelvaErrParam);
    EXPECT_EQ(KelvaDigGetPrm(&p.img, nullptr, &pos), kKelvaErrParam);
}

QVFW_BOTH_BINDINGS(DigCrop);
