// Corrections of generated spreads given their true model: straight lines, true page widths.
#include "BookTestSupport.h"

#include "qv/pagegen/BookSpread.h"

#include <algorithm>
#include <cmath>

using namespace booktest;
using qv::pagegen::BookSpread;

namespace {

// The engine's image of a spread (blue, green, red) and its true model.
struct Prepared {
    // Rows are packed without padding, so callers pass 3 x width as the step.
    std::vector<unsigned char> bgr;
    ModelBox box;
    // The box is made for the spread's width before the body runs, because the curve samples are
    // written through its pointers. The box must outlive each use of the model it holds.
    explicit Prepared(const BookSpread& s) : box(s.width) {
        bgr.resize(s.rgb.size());
        for (size_t i = 0; i < s.rgb.size(); i += 3) {
            bgr[i] = s.rgb[i + 2];
            bgr[i + 1] = s.rgb[i + 1];
            bgr[i + 2] = s.rgb[i];
        }
        tagBOOK_MODEL& m = *box.model;
        for (int i = 0; i < 6; ++i) {
            // The points are rounded to whole pixels while the curve samples below stay
            // fractional, so an end sample can differ from its point by up to half a pixel.
            m.iPointX[i] = int(std::lround(s.points[i][0]));
            m.iPointY[i] = int(std::lround(s.points[i][1]));
        }
        for (int c = 0; c < 4; ++c) {
            m.iCurveLen[c] = int(s.curves[c].size());
            for (size_t i = 0; i < s.curves[c].size(); ++i) {
                // There is one sample a column, so sample i of a curve lies at its start column
                // plus i.
                m.pCurveX[c][i] = s.curveStart[c] + double(i);
                m.pCurveY[c][i] = s.curves[c][i];
            }
        }
    }
};

} // namespace

TEST(GeneratedSpreadTest, TrueModelsGiveStraightLinesAndTruePageWidths) {
    std::vector<double> bowsAfter, bowsBefore;
    // Four spreads with the sag falling through 15, 11, 7 and 3 mm. Tilt and profile alternate
    // together: even rounds tilt by 4 degrees with a cylinder, odd ones by -4 with a spline.
    for (int n = 0; n < 4; ++n) {
        qv::pagegen::BookSpreadLayout l;
        l.dpi = 150;
        l.sagMm = 15 - 4 * n;
        l.tiltDeg = n % 2 ? -4 : 4;
        l.cameraMm = 400;
        l.profile = n % 2 ? qv::pagegen::BookProfile::Spline : qv::pagegen::BookProfile::Cylinder;
        l.seed = 10 + n;
        std::string err;
        const std::optional<BookSpread> s = qv::pagegen::renderBookSpread(l, &err);
        ASSERT_TRUE(s) << err;
        Prepared in(*s);
        std::vector<unsigned char> out(in.bgr.size());
        tagOUTPUT_CORNERS c{};
        tagBOK_CRR_PRM prm{};
        LoadBookParameter(&prm);
        ASSERT_EQ(BookModelCorrection(in.bgr.data(), s->width, s->height, 3 * s->width, 24, l.dpi,
                                      in.box.model.get(), out.data(), &c, &prm),
                  0);
        // The sizes come from the corners that the correction returned: points 0, 1 and 2 are the
        // left edge, spine and right edge along the top, and point 3 is the bottom left. The split
        // needs them, so it has to follow the correction.
        const int lw = c.iPointX[1] - c.iPointX[0], rw = c.iPointX[2] - c.iPointX[1],
                  ph = c.iPointY[3] - c.iPointY[0];
        std::vector<unsigned char> left(size_t(3 * lw) * ph), right(size_t(3 * rw) * ph);
        ASSERT_EQ(DewarpedBookCroppingSplit(out.data(), s->width, s->height, 3 * s->width, 24, left.data(),
                                            lw, ph, 3 * lw, right.data(), rw, ph, 3 * rw),
                  0);
        // Each page at its true width, in proportion to its height, within 3 %.
        const double trueAspect = double(s->pagePx[0]) / s->pagePx[1];
        EXPECT_NEAR(double(lw) / ph, trueAspect, 0.03 * trueAspect) << n;
        EXPECT_NEAR(double(rw) / ph, trueAspect, 0.03 * trueAspect) << n;
        // The truth is given in pixels of the flat page. This factor takes it to the height of the
        // corrected page, and it serves for columns as well because the proportions were checked
        // just above.
        const double scale = double(ph) / s->pagePx[1];
        for (const qv::pagegen::BookLineTruth& line : s->lines) {
            const std::vector<unsigned char>& page = line.page == 0 ? left : right;
            const int pw = line.page == 0 ? lw : rw;
            const double y =
                0.25 * (line.flat[0][1] + line.flat[1][1] + line.flat[2][1] + line.flat[3][1]) * scale;
            const double halfBand = 0.5 * (line.flat[3][1] - line.flat[0][1]) * scale + 2;
            const auto seen =
                seenLine(page, pw, ph, line.flat[0][0] * scale, line.flat[1][0] * scale, y, halfBand);
            // A line seen at fewer than five places is left out of both lists, which keeps them
            // paired index by index for the comparison below.
            if (seen.size() < 5) continue;
            // Pixels become millimetres through 25.4 / dpi: at 150 dpi a bow of 6 pixels is about
            // 1.02 mm.
            bowsAfter.push_back(bowOf(seen) * 25.4 / l.dpi);
            bowsBefore.push_back(bowOf(line.image) * 25.4 / l.dpi);
        }
    }
    // Without this floor, a result in which hardly any line was found could still pass on the
    // median of a few good ones.
    ASSERT_GT(bowsAfter.size(), 40u);
    EXPECT_LE(median(bowsAfter), 1.0);
    // Lines that bowed visibly (by half a millimetre or more) come out with under a quarter of their bow.
    std::vector<double> bowed, bowedBefore;
    for (size_t i = 0; i < bowsAfter.size(); ++i)
        if (bowsBefore[i] >= 0.5) {
            bowed.push_back(bowsAfter[i]);
            bowedBefore.push_back(bowsBefore[i]);
        }
    ASSERT_GT(bowed.size(), 8u) << bowed.size();
    // The ratio is taken between the two medians and not line by line, so one badly measured line
    // does not decide it.
    EXPECT_LT(median(bowed), 0.25 * median(bowedBefore)) << median(bowed) << " " << median(bowedBefore);
}
