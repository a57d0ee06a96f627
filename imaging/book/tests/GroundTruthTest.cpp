// Found models measured against the generator's truth, and the drawings.
#include "GroundTruth.h"
#include "BookTestSupport.h"

#include "qv/pagegen/BookSpread.h"

#include <cmath>
#include <cstring>

using namespace booktest;

namespace {

// Turns a model with four separate curves into the form the comparison takes, with one array of
// rows for each edge. Index 0 is the first column of the left curve, and the caller owns the
// result.
std::unique_ptr<dewarp::DEWARP> dewarpOf(const tagBOOK_MODEL& m) {
    auto d = std::make_unique<dewarp::DEWARP>();
    for (int i = 0; i < 6; ++i) {
        d->x[i] = m.iPointX[i];
        d->y[i] = m.iPointY[i];
    }
    // The whole top and bottom edges, the spine column once.
    for (int side = 0; side < 2; ++side) {
        double* rows = side == 0 ? d->top : d->bottom;
        // The write position runs on from the left curve into the right one. The right curve
        // starts at its sample 1, since its sample 0 is the spine column already stored: two
        // curves of 50 give 99 rows.
        int n = 0;
        for (int c : {2 * side, 2 * side + 1})
            for (int i = c == 2 * side ? 0 : 1; i < m.iCurveLen[c]; ++i)
                rows[n++] = m.pCurveY[c][i];
    }
    return d;
}

} // namespace

TEST(GroundTruthTest, AnExtractedSpreadAgainstItsTruth) {
    qv::pagegen::BookSpreadLayout l;
    l.dpi = 120;
    l.sagMm = 12;
    l.tiltDeg = 4;
    l.cameraMm = 400;
    std::string err;
    const auto s = qv::pagegen::renderBookSpread(l, &err);
    ASSERT_TRUE(s) << err;
    std::vector<unsigned char> bgr(s->rgb.size());
    // The generator stores red first and the engine expects blue first, so the outer two bytes of
    // each pixel change places.
    for (size_t i = 0; i < bgr.size(); i += 3) {
        bgr[i] = s->rgb[i + 2];
        bgr[i + 1] = s->rgb[i + 1];
        bgr[i + 2] = s->rgb[i];
    }
    ModelBox box(s->width);
    tagBOK_CRR_PRM prm{};
    LoadBookParameter(&prm);
    ASSERT_EQ(AutoModelExtraction(bgr.data(), s->width, s->height, 3 * s->width, 24, l.dpi, nullptr,
                                  box.model.get(), &prm),
              0);
    // The truth's boundary arrays as the generator writes them.
    std::vector<int32_t> arrays[4];
    // Top columns, top rows, bottom columns and bottom rows go to arrays 0 to 3. Each starts with
    // six entries: three zeros, then the edge's left, spine and right points. The curve samples
    // follow from index 6.
    for (int side = 0; side < 2; ++side) {
        std::vector<int32_t>& xs = arrays[2 * side];
        std::vector<int32_t>& ys = arrays[2 * side + 1];
        xs.assign(6, 0);
        ys.assign(6, 0);
        for (int i = 0; i < 3; ++i) {
            xs[3 + i] = int32_t(std::lround(s->points[3 * side + i][0]));
            ys[3 + i] = int32_t(std::lround(s->points[3 * side + i][1]));
        }
        for (int c : {2 * side, 2 * side + 1})
            for (size_t i = c == 2 * side ? 0 : 1; i < s->curves[c].size(); ++i) {
                // Columns and rows are pushed in pairs, so both arrays of an edge keep the same
                // length, which is needed because only one length is passed for the two.
                xs.push_back(s->curveStart[c] + int32_t(i));
                ys.push_back(int32_t(std::lround(s->curves[c][i])));
            }
    }
    const auto found = dewarpOf(*box.model);
    // The comparison draws into this copy, so the untouched original can show at the end that
    // something was drawn.
    std::vector<unsigned char> drawing = s->rgb;
    int pointErrors = 0, curveMisses = 0;
    // Three millimetres at 120 dpi are about 14.2 pixels, or 1.18 units of twelve.
    const double threeMm = 3.0 * l.dpi / 25.4 / 12; // tolerances count twelve pixels a unit
    // The lengths passed leave out the six leading entries and count curve samples only.
    ASSERT_EQ(dewarp::compare_with_GT(drawing.data(), s->width, s->height, found.get(), arrays[0].data(),
                                      arrays[1].data(), int(arrays[0].size()) - 6, arrays[2].data(),
                                      arrays[3].data(), int(arrays[2].size()) - 6, threeMm, 0.25,
                                      &pointErrors, &curveMisses),
              0);
    EXPECT_EQ(pointErrors, 0);
    // Under a twentieth of the entries of both edges may miss. The twelve leading entries are part
    // of the sum and raise the limit by less than one.
    EXPECT_LT(curveMisses, int(arrays[0].size() + arrays[2].size()) / 20);
    EXPECT_NE(drawing, s->rgb);
}

TEST(GroundTruthTest, ToleranceEdges) {
    ModelBox box(200);
    straightModel(box, 200, 100, 10);
    // The truth is built from the same model as the candidate, so each difference found below
    // comes from the shift applied to the candidate.
    const auto truth = dewarpOf(*box.model);
    int pointErrors = 0, curveMisses = 0;
    // The same model: no misses even with no tolerance.
    ASSERT_EQ(dewarp::compare_with_GT(nullptr, 200, 100, truth.get(), truth.get(), 0, 0, &pointErrors,
                                      &curveMisses),
              0);
    EXPECT_EQ(pointErrors, 0);
    EXPECT_EQ(curveMisses, 0);
    // A corner exactly p pixels off is no error; one pixel more is.
    auto moved = dewarpOf(*box.model);
    // A tolerance of 1.0 is twelve pixels, so this shift lies exactly on the limit.
    moved->x[0] += 12;
    EXPECT_EQ(dewarp::compare_with_GT(nullptr, 200, 100, moved.get(), truth.get(), 1.0, 5, &pointErrors,
                                      &curveMisses),
              0);
    EXPECT_EQ(pointErrors, 0);
    // The shift is now 13 pixels, which shows that the limit itself is still inside the tolerance.
    moved->x[0] += 1;
    dewarp::compare_with_GT(nullptr, 200, 100, moved.get(), truth.get(), 1.0, 5, &pointErrors, &curveMisses);
    EXPECT_EQ(pointErrors, 1);
    // A missing model is reported through the result code and not by an exception.
    EXPECT_EQ(
        dewarp::compare_with_GT(nullptr, 200, 100, nullptr, truth.get(), 1, 1, &pointErrors, &curveMisses),
        -3);
    // A square wholly outside the image changes nothing.
    std::vector<unsigned char> image(size_t(3 * 20) * 10, 7);
    // The centre is at column 40 and row 40 of a picture of 20 x 10, too far out for a square of
    // size 3 to reach it.
    dewarp::draw_point(image.data(), 20, 10, 40, 40, 3, 0xFF0000);
    EXPECT_EQ(image, std::vector<unsigned char>(image.size(), 7));
    // Around the corner pixel part of the square falls outside and must be clipped. The colour's
    // high byte goes first, 0x10 to byte 0 and 0x30 to byte 2, and size 1 does not reach column 2,
    // which keeps its 7.
    dewarp::draw_point(image.data(), 20, 10, 0, 0, 1, 0x102030);
    EXPECT_EQ(image[0], 0x10);
    EXPECT_EQ(image[2], 0x30);
    EXPECT_EQ(image[3 * 2], 7);
}
