// The fine corner search: its candidate and pairing rules, the side-edge trace, and corners of a
// generated spread moved onto its page corners, with and without threads.
#include "FineCorner.h"
#include "BookTestSupport.h"
#include "Frame.h"
#include "ThrownCode.h"

#include "qv/pagegen/BookSpread.h"

#include <cmath>

using namespace booktest;

namespace {

using booktest::codeOf;

} // namespace

TEST(FineCornerTest, CandidateAndPairingRules) {
    // The candidate threshold: 25 positive counts give 1; 26 with a largest count of 40 give 10.
    std::vector<int> counts(40, 0);
    for (int i = 0; i < 25; ++i)
        counts[size_t(i)] = 5;
    int threshold = 0;
    dewarp::CalHistThresh(counts.data(), 40, &threshold);
    EXPECT_EQ(threshold, 1);
    counts[25] = 40;
    dewarp::CalHistThresh(counts.data(), 40, &threshold);
    EXPECT_EQ(threshold, 10);
    // The left search lists its candidates from the highest index down.
    dewarp::stParamPageCorner rec;
    rec.is_left = true;
    const int few[6] = {0, 3, 0, 7, 2, 0};
    dewarp::PathCandidatePoint(few, 6, 2, &rec);
    ASSERT_EQ(rec.candidate_count, 3);
    EXPECT_EQ(rec.candidates[0], 4);
    EXPECT_EQ(rec.candidates[2], 1);

    // Pairing within skew limit + range: a slope of exactly 0.08 does not qualify, 0.079 does.
    dewarp::stParamPageCorner A, B;
    A.path_points = {{108, 0}};
    A.candidates = {0};
    A.candidate_count = 1;
    B.path_points = {{100, 100}};
    B.candidates = {0};
    B.candidate_count = 1;
    int indices[2] = {-5, -5};
    A.path_points[0].x = 92; // (92 - 100) / (0 - 100) = 0.08
    dewarp::SelSameSideCorner(A, B, 0.05, 2, indices);
    EXPECT_EQ(indices[0], -5);
    A.path_points[0] = {1079, 0};
    B.path_points[0] = {1000, 1000}; // 0.079
    dewarp::SelSameSideCorner(A, B, 0.05, 2, indices);
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 0);

    // An arm of one pixel is never a bend; the thresholds and gradients refuse bad sizes.
    double cosine = 0;
    dewarp::CosineAngle({10, 10}, {11, 10}, {0, 10}, &cosine);
    EXPECT_EQ(cosine, -1);
    std::vector<unsigned char> img(40, 100), out(40, 0);
    EXPECT_EQ(codeOf([&] { dewarp::ImageThresholding(10, 4, img.data(), 0, out.data()); }),
              dewarp::kParameterError);
    dewarp::GradientVertical(10, 4, img.data(), out.data());
    EXPECT_EQ(std::count(out.begin(), out.end(), 255), 40);
}

TEST(FineCornerTest, SideEdgeTraceFollowsADarkColumn) {
    const int w = 60, h = 100;
    std::vector<unsigned char> cost(size_t(w) * h, 200);
    for (int y = 0; y < h; ++y)
        cost[size_t(y) * w + 23] = 0;
    std::vector<int> lo(h, 1), hi(h, w - 1);
    std::vector<tagPOINT> trace;
    dewarp::FindBoundary(cost.data(), w, h, {23, 0}, 99, lo, hi, trace);
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(trace[size_t(y)].x, 23) << y;
    // Ten pieces of ten rows each from the top row: the whole trace is straight and on the column.
    bool ok = false;
    double line[2] = {0, 0};
    dewarp::TrackBoundary(cost.data(), w, h, {23, 0}, true, 0, &ok, line);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(line[0], 0, 1e-9);
    EXPECT_NEAR(line[1], 23, 1e-9);
    // From thirty rows below the top the last pieces collapse at the bottom row: the trace fails.
    dewarp::TrackBoundary(cost.data(), w, h, {23, 30}, true, 0, &ok, line);
    EXPECT_FALSE(ok);
}

TEST(FineCornerTest, GeneratedSpreadCornersMoveOntoThePageCorners) {
    qv::pagegen::BookSpreadLayout l;
    l.dpi = 150;
    l.sagMm = 8;
    l.tiltDeg = 3;
    l.cameraMm = 400;
    l.seed = 7;
    std::string err;
    const auto s = qv::pagegen::renderBookSpread(l, &err);
    ASSERT_TRUE(s) << err;
    std::vector<unsigned char> bgr(s->rgb.size());
    for (size_t i = 0; i < s->rgb.size(); i += 3) {
        bgr[i] = s->rgb[i + 2];
        bgr[i + 1] = s->rgb[i + 1];
        bgr[i + 2] = s->rgb[i];
    }
    // The traced edges run on past the corners into the mat, as a traced edge does.
    auto edge = [&](int a, int b) {
        std::vector<tagPOINT> p;
        const int x0 = s->curveStart[a], x1 = s->curveStart[b] + int(s->curves[b].size()) - 1;
        for (int x = x0 - 60; x <= x1 + 60; ++x) {
            const int xc = std::clamp(x, x0, x1);
            const double y = xc < s->curveStart[b] ? s->curves[a][size_t(xc - x0)]
                                                   : s->curves[b][size_t(xc - s->curveStart[b])];
            p.push_back({x, int64_t(std::lround(y))});
        }
        return p;
    };
    const std::vector<tagPOINT> top = edge(0, 1), bottom = edge(2, 3);
    const int truth[4] = {0, 2, 3, 5};
    tagPOINT start[4];
    for (int i = 0; i < 4; ++i)
        start[i] = {int64_t(s->points[truth[i]][0]) + (i % 2 ? 25 : -25), int64_t(s->points[truth[i]][1])};
    const double mm = 25.4 / l.dpi;
    tagPOINT results[2][4];
    int k = 0;
    // The in-process engine's settings, swapped for each run and always put back.
    struct SettingsSwap {
        dewarp::IniFile* kept = dewarp::state().ini;
        ~SettingsSwap() { dewarp::state().ini = kept; }
    } swap;
    for (const char* threads : {"0", "1"}) {
        const std::string path = std::string(std::getenv("HOME")) + "/fine-corner-" + threads + ".plist";
        writeSettings(path, {{"globals", {{"ENB_MLT_THR", threads}}}});
        dewarp::IniFile settings(path);
        dewarp::state().ini = &settings;
        std::copy(start, start + 4, results[k]);
        bool found[4] = {};
        ASSERT_EQ(dewarp::fine_corner(bgr.data(), s->width, s->height, true, top.data(), int(top.size()),
                                      bottom.data(), int(bottom.size()), results[k], found),
                  dewarp::kDone);
        for (int i = 0; i < 4; ++i) {
            if (!found[i]) continue;
            EXPECT_NEAR(double(results[k][i].x), s->points[truth[i]][0], 3 / mm) << i;
            EXPECT_NEAR(double(results[k][i].y), s->points[truth[i]][1], 3 / mm) << i;
        }
        dewarp::state().ini = swap.kept;
        EXPECT_GE(std::count(found, found + 4, true), 3) << found[0] << found[1] << found[2] << found[3];
        ++k;
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(results[0][i].x, results[1][i].x) << i;
        EXPECT_EQ(results[0][i].y, results[1][i].y) << i;
    }
    // A corner farther from every point than the path has points: nothing found, nothing moved.
    tagPOINT far[4] = {start[0], start[1], start[2], start[3]};
    far[0] = {0, 0};
    std::vector<tagPOINT> shortTop(top.begin() + 200, top.begin() + 300);
    bool found[4] = {true, true, true, true};
    dewarp::fine_corner(bgr.data(), s->width, s->height, true, shortTop.data(), 100, bottom.data(),
                        int(bottom.size()), far, found);
    EXPECT_FALSE(found[0] || found[1] || found[2] || found[3]);
    EXPECT_EQ(far[0].x, 0);
}
