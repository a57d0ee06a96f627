// The coarse corner search on generated spreads, measured against their truth.
#include "BookTestSupport.h"
#include "Extract.h"
#include "Frame.h"

#include "qv/pagegen/BookSpread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace booktest;

// Each spread is searched twice, first for its coarse corners alone and then through the whole
// extraction. Errors are pooled over the 20 spreads, so the bounds at the end apply to the worst
// point of any spread.
TEST(CoarseCornerTest, GeneratedSpreadsGiveCornersNearTheTruth) {
    const int dpi = 120;
    // Millimetres per pixel: 25.4 / 120 is about 0.21, so the 12 mm bound below is some 57 pixels
    // and the 3 mm bound some 14.
    const double mm = 25.4 / dpi;
    std::vector<double> errors, model, spine;
    for (int n = 0; n < 20; ++n) {
        qv::pagegen::BookSpreadLayout l;
        l.dpi = dpi;
        // Steps of 7 modulo 16 reach every sag from 0 to 15 mm before repeating at n = 16. The sag
        // is odd exactly when n is, so splines get the odd sags and cylinders the even ones, flat
        // pages included.
        l.sagMm = (n * 7) % 16;
        l.tiltDeg = (n % 3 - 1) * 4.5;
        l.cameraMm = 400;
        l.profile = n % 2 ? qv::pagegen::BookProfile::Spline : qv::pagegen::BookProfile::Cylinder;
        l.seed = 100 + n;
        std::string err;
        auto s = qv::pagegen::renderBookSpread(l, &err);
        ASSERT_TRUE(s) << err;
        std::vector<unsigned char> bgr(s->rgb.size());
        for (size_t i = 0; i < s->rgb.size(); i += 3) {
            bgr[i] = s->rgb[i + 2];
            bgr[i + 1] = s->rgb[i + 1];
            bgr[i + 2] = s->rgb[i];
        }
        // The search takes a writable buffer, so it works on a copy and the extraction below still
        // reads the original pixels.
        std::vector<unsigned char> work = bgr;
        tagPOINT corners[4] = {};
        int background[3] = {};
        ASSERT_EQ(dewarp::get_coarse_corner(work.data(), s->width, s->height, true, 480, corners, background),
                  dewarp::kDone)
            << n;
        // Truth points run left, spine, right along the top, then the bottom; the four corners
        // skip spine points 1 and 4.
        const int truth[4] = {0, 2, 3, 5};
        for (int i = 0; i < 4; ++i) {
            const double e =
                std::hypot(corners[i].x - s->points[truth[i]][0], corners[i].y - s->points[truth[i]][1]);
            errors.push_back(e * mm);
        }
        // The whole extraction's six points from the untouched picture.
        ModelBox box(s->width);
        tagBOK_CRR_PRM prm{};
        LoadBookParameter(&prm);
        ASSERT_EQ(AutoModelExtraction(bgr.data(), s->width, s->height, 3 * s->width, 24, dpi, nullptr,
                                      box.model.get(), &prm),
                  0)
            << n;
        // Only the sideways error counts here; it is printed, not bounded.
        for (int i : {1, 4})
            spine.push_back(std::fabs(box.model->iPointX[i] - s->points[i][0]) * mm);
        for (int i = 0; i < 6; ++i)
            model.push_back(
                std::hypot(box.model->iPointX[i] - s->points[i][0], box.model->iPointY[i] - s->points[i][1]) *
                mm);
    }
    // Sorting makes the indices percentiles: of 80 errors, entry 40 is the median, entry 72 the 90
    // % mark and the last the maximum.
    std::sort(errors.begin(), errors.end());
    std::printf("coarse corners: median %.2f mm, 90 %% %.2f mm, max %.2f mm\n", errors[errors.size() / 2],
                errors[errors.size() * 9 / 10], errors.back());
    // The corner test places each corner up to its window's height outside the book; the fine search
    // moves it onto the page edges.
    EXPECT_LT(errors.back(), 12.0);
    std::sort(model.begin(), model.end());
    std::printf("model points: median %.2f mm, 90 %% %.2f mm, max %.2f mm\n", model[model.size() / 2],
                model[model.size() * 9 / 10], model.back());
    EXPECT_LT(model.back(), 3.0);
    std::sort(spine.begin(), spine.end());
    std::printf("spine x: median %.2f mm, max %.2f mm\n", spine[spine.size() / 2], spine.back());
}
