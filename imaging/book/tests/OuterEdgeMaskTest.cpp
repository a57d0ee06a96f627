// The outer edge mask: where the mat ends seen from its side, segment masks and contrast stretching.
#include "OuterEdgeMask.h"

#include "qv/pagegen/BookSpread.h"

#include "BookTestSupport.h"
#include "Frame.h"
#include "ThrownCode.h"
#include <cmath>

namespace {

using booktest::codeOf;

// A colour picture: the mat above row `edge` (and in every column), a bright page below it.
std::vector<unsigned char> matOverPage(int w, int h, int edge) {
    std::vector<unsigned char> img(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &img[(size_t(y) * w + x) * 3];
            const bool page = y >= edge;
            p[0] = page ? 230 : 40;
            p[1] = page ? 232 : 60;
            p[2] = page ? 235 : 50;
        }
    return img;
}

} // namespace

TEST(OuterEdgeMaskTest, WhereTheMatEnds) {
    const int w = 120, h = 80;
    const int bk[3] = {40, 60, 50};
    std::vector<unsigned char> edges(size_t(w) * h);
    // Nothing but mat: no edge at all.
    std::vector<unsigned char> mat = matOverPage(w, h, h);
    dewarp::get_directional_edge(mat.data(), w, h, bk, edges.data(), 0);
    EXPECT_EQ(std::count(edges.begin(), edges.end(), 0), 0);
    // The page's top edge at row 40, seen from above: edge pixels on that row's neighbourhood only.
    std::vector<unsigned char> img = matOverPage(w, h, 40);
    dewarp::get_directional_edge(img.data(), w, h, bk, edges.data(), 0);
    int marked = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (edges[size_t(y) * w + x] == 0) {
                ++marked;
                EXPECT_NEAR(y, 40, 4) << x;
            }
    EXPECT_GE(marked, w / 2);
}

TEST(OuterEdgeMaskTest, SegmentMasksAndStretching) {
    const int w = 200, h = 120;
    const int bk[3] = {40, 60, 50};
    std::vector<unsigned char> img = matOverPage(w, h, 30);
    std::vector<unsigned char> mask(size_t(w) * h, 255);
    const tagPOINT ends[2] = {{20, 2}, {180, 30}};
    // Edge width 1: the mask is left as it was.
    dewarp::get_mask_2_points(img.data(), w, h, bk, ends, 10, 40, 1, true, true, mask.data());
    EXPECT_EQ(std::count(mask.begin(), mask.end(), 255), w * h);
    // A top segment whose rectangle starts on row 2: its first six rows are edge.
    dewarp::get_mask_2_points(img.data(), w, h, bk, ends, 10, 40, 8, true, true, mask.data());
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(mask[size_t(y) * w + 100], 0) << y;
    EXPECT_EQ(mask[size_t(100) * w + 100], 255);
    EXPECT_EQ(
        codeOf([&] { dewarp::get_mask_2_points(nullptr, w, h, bk, ends, 1, 1, 8, true, true, mask.data()); }),
        dewarp::kParameterError);

    std::vector<unsigned char> two = {100, 200, 100, 200};
    dewarp::stretch_image(two.data(), 2, 2);
    EXPECT_EQ(two, (std::vector<unsigned char>{0, 255, 0, 255}));
    std::vector<unsigned char> flat(4, 9);
    EXPECT_EQ(codeOf([&] { dewarp::stretch_image(flat.data(), 2, 2); }), dewarp::kDetectionFailed);
}

TEST(OuterEdgeMaskTest, BoundaryMaskOfASpreadFollowsItsEdges) {
    qv::pagegen::BookSpreadLayout l;
    l.dpi = 100;
    l.sagMm = 6;
    l.seed = 31;
    std::string err;
    const auto s = qv::pagegen::renderBookSpread(l, &err);
    ASSERT_TRUE(s) << err;
    std::vector<unsigned char> bgr(s->rgb.size());
    for (size_t i = 0; i < s->rgb.size(); i += 3) {
        bgr[i] = s->rgb[i + 2];
        bgr[i + 1] = s->rgb[i + 1];
        bgr[i + 2] = s->rgb[i];
    }
    tagINPUT_POINTS points{};
    for (int i = 0; i < 6; ++i) {
        points.iPointX[i] = int(std::lround(s->points[size_t(i)][0]));
        points.iPointY[i] = int(std::lround(s->points[size_t(i)][1]));
    }
    std::vector<unsigned char> mask(size_t(s->width) * s->height);
    ASSERT_EQ(dewarp::get_boundary_mask(bgr.data(), s->width, s->height, &points, mask.data(), nullptr),
              dewarp::kDone);
    // Edge pixels lie near the top and bottom edges, none in the middle of the pages.
    const int x = (points.iPointX[0] + points.iPointX[1]) / 2;
    const double top = s->curves[0][size_t(x - s->curveStart[0])];
    int nearTop = 0;
    for (int y = std::max(0, int(top) - 15); y <= int(top) + 15; ++y)
        nearTop += mask[size_t(y) * s->width + x] == 0;
    EXPECT_GT(nearTop, 0);
    EXPECT_EQ(mask[size_t(s->height / 2) * s->width + x], 255);
}
