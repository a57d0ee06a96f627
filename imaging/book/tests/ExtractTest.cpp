// The automatic model extraction: its frame, its fall-backs and its models of generated spreads.
#include "Extract.h"
#include "BookTestSupport.h"
#include "Frame.h"

#include "qv/pagegen/BookSpread.h"

#include <cmath>
#include <cstring>
#include <thread>

using namespace booktest;

namespace {

using ExtractFn = int32_t(unsigned char*, int32_t, int32_t, int32_t, int32_t, int32_t, tagINPUT_POINTS*,
                          tagBOOK_MODEL*, tagBOK_CRR_PRM*);

// Varies the page shape with n so that a run of numbers covers many books: sag steps through 0 to
// 15 mm, tilt cycles through -4.5, 0 and 4.5 degrees, and odd numbers use the spline profile. For
// n = 3 the sag is 21 % 16 = 5 mm and the tilt -4.5.
qv::pagegen::BookSpread spread(int n, int dpi) {
    qv::pagegen::BookSpreadLayout l;
    l.dpi = dpi;
    l.sagMm = (n * 7) % 16;
    l.tiltDeg = (n % 3 - 1) * 4.5;
    l.cameraMm = 400;
    l.profile = n % 2 ? qv::pagegen::BookProfile::Spline : qv::pagegen::BookProfile::Cylinder;
    l.seed = 100 + n;
    std::string err;
    auto s = qv::pagegen::renderBookSpread(l, &err);
    EXPECT_TRUE(s) << err;
    return *s;
}

// Swaps the first and third byte of each pixel. The rows stay packed as in the source, so callers
// pass 3 * width as the stride.
std::vector<unsigned char> bgrOf(const qv::pagegen::BookSpread& s) {
    std::vector<unsigned char> bgr(s.rgb.size());
    for (size_t i = 0; i < s.rgb.size(); i += 3) {
        bgr[i] = s.rgb[i + 2];
        bgr[i + 1] = s.rgb[i + 1];
        bgr[i + 2] = s.rgb[i];
    }
    return bgr;
}

} // namespace

TEST(ExtractTest, SmallAndRefusedInputs) {
    tagBOK_CRR_PRM prm{};
    LoadBookParameter(&prm);
    // Too narrow to search: the whole image as the model, spine points at the middle.
    ModelBox box(99);
    std::vector<unsigned char> narrow(size_t(99 * 3) * 2000, 200);
    ASSERT_EQ(AutoModelExtraction(narrow.data(), 99, 2000, 297, 24, 300, nullptr, box.model.get(), &prm), 0);
    // The middle is (0 + 98) / 2 = 49. Points 0 to 2 run along the top from left to right, points
    // 3 to 5 along the bottom.
    const int32_t xs[6] = {0, 49, 98, 0, 49, 98}, ys[6] = {0, 0, 0, 1999, 1999, 1999};
    EXPECT_EQ(std::memcmp(box.model->iPointX, xs, sizeof xs), 0);
    EXPECT_EQ(std::memcmp(box.model->iPointY, ys, sizeof ys), 0);
    // Content modes other than 0 and 1, and no parameters, are refused by the line variant.
    prm.iContentMode = 2;
    EXPECT_EQ(
        AutoBBLINEModelExtraction(narrow.data(), 99, 2000, 297, 24, 300, nullptr, box.model.get(), &prm), -3);
    EXPECT_EQ(
        AutoBBLINEModelExtraction(narrow.data(), 99, 2000, 297, 24, 300, nullptr, box.model.get(), nullptr),
        -3);
    // Only the depth differs from the first call's arguments, 16 instead of 24; prm still carries
    // content mode 2 from the checks above.
    EXPECT_EQ(AutoModelExtraction(narrow.data(), 99, 2000, 297, 16, 300, nullptr, box.model.get(), &prm), -3);
    // A cut sheet: the one-page model of the sheet.
    prm.iContentMode = 1;
    ModelBox sheet(300);
    std::vector<unsigned char> page(size_t(900) * 200, 230);
    ASSERT_EQ(
        AutoBBLINEModelExtraction(page.data(), 300, 200, 900, 24, 300, nullptr, sheet.model.get(), &prm), 0);
    // With one page the spine point moves to the last column, 300 - 1, and the right page's curve
    // shrinks to a single sample.
    EXPECT_EQ(sheet.model->iPointX[1], 299);
    EXPECT_EQ(sheet.model->iCurveLen[1], 1);
    EXPECT_DOUBLE_EQ(sheet.model->pCurveY[0][10], 1.0);
    // The coarse search needs 50 pixels each way after scaling.
    tagPOINT corners[4] = {{7, 7}, {7, 7}, {7, 7}, {7, 7}};
    int background[3];
    std::vector<unsigned char> tiny(size_t(60 * 3) * 40, 100);
    EXPECT_EQ(dewarp::get_coarse_corner(tiny.data(), 60, 40, true, 480, corners, background),
              dewarp::kImageTooSmall);
    // The corners were preset to 7, so this shows that the refusal left them as they were.
    EXPECT_EQ(corners[3].x, 7);
    // A plain grey image has no book in it: -1 with the whole image as the model.
    std::vector<unsigned char> plain(size_t(600 * 3) * 400, 128);
    ModelBox none(600);
    prm.iContentMode = 0;
    EXPECT_EQ(AutoModelExtraction(plain.data(), 600, 400, 1800, 24, 300, nullptr, none.model.get(), &prm),
              -1);
    // The model is filled in although the call returned -1; 599 is the last column of the 600.
    EXPECT_EQ(none.model->iPointX[5], 599);
}

TEST(ExtractTest, CornerValidityRules) {
    // The heights bracket the limit on unequal sides: 59 against 100 fails, 60 against 100 passes.
    struct Case {
        int leftHeight, rightHeight;
        bool valid;
    } cases[] = {{100, 59, false}, {60, 100, true}, {100, 100, true}};
    for (const Case& c : cases) {
        // The order here is top left, top right, bottom left, bottom right, unlike the six model
        // points. The first case puts the bottom corners at y = 110 and y = 69.
        const tagPOINT corners[4] = {{10, 10}, {150, 10}, {10, 10 + c.leftHeight}, {150, 10 + c.rightHeight}};
        bool valid = false;
        // A lopsided page is still a completed check: the verdict comes through the flag, not
        // through the return code.
        EXPECT_EQ(dewarp::check_corner_valid(corners, 200, 200, &valid), dewarp::kDone);
        EXPECT_EQ(valid, c.valid) << c.leftHeight << " " << c.rightHeight;
    }
    // In an image 200 wide the last column is 199, so x = 200 is just outside. This gives an error
    // code, and the flag starts as true to show that the call clears it.
    const tagPOINT outside[4] = {{10, 10}, {200, 10}, {10, 100}, {150, 100}};
    bool valid = true;
    EXPECT_EQ(dewarp::check_corner_valid(outside, 200, 200, &valid), dewarp::kInvalidCorners);
    EXPECT_FALSE(valid);
}

TEST(ExtractTest, GeneratedSpreadsGiveTheirTruePointsAndFlatPages) {
    const int dpi = 120;
    // The name mm stands for millimetres per pixel: 25.4 / 120 is about 0.212, so the 3 mm
    // tolerance is about 14 pixels.
    const double mm = 25.4 / dpi, tolerancePx = 3.0 / mm;
    std::vector<double> bowsAfter, bowsBefore;
    for (int n = 0; n < 20; ++n) {
        const qv::pagegen::BookSpread s = spread(n, dpi);
        // A padded layout comes back as it was.
        const int ws = 3 * s.width + 5;
        std::vector<unsigned char> bgr = bgrOf(s), padded(size_t(ws) * s.height, 0x5A);
        // Rows are copied one by one because the two strides differ; the five bytes left at each
        // row's end keep 0x5A, and the later comparison covers them too.
        for (int y = 0; y < s.height; ++y)
            std::memcpy(&padded[size_t(ws) * y], &bgr[size_t(3 * s.width) * y], 3 * size_t(s.width));
        const std::vector<unsigned char> before = padded;
        ModelBox box(s.width);
        tagBOK_CRR_PRM prm{};
        LoadBookParameter(&prm);
        ASSERT_EQ(AutoModelExtraction(padded.data(), s.width, s.height, ws, 24, dpi, nullptr, box.model.get(),
                                      &prm),
                  0)
            << n;
        EXPECT_EQ(padded, before);
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(box.model->iPointX[i], s.points[i][0], tolerancePx) << n << " point " << i;
            EXPECT_NEAR(box.model->iPointY[i], s.points[i][1], tolerancePx) << n << " point " << i;
        }
        EXPECT_TRUE(prm.bInnerBoundaryOk);
        // The line set holds the top and bottom curves.
        EXPECT_EQ(box.model->stLineInfo.iLineNum[0], 2);
        // Curve 1 starts at point 3, the bottom left one, so it is the bottom curve.
        EXPECT_EQ(box.model->stLineInfo.curve[1].iStartX, box.model->iPointX[3]);

        // Corrected and cropped with the found model: straight lines, pages at their width.
        std::vector<unsigned char> out(bgr.size());
        tagOUTPUT_CORNERS c{};
        // The correction runs on the packed copy, hence the plain 3 * width stride, and takes the
        // same prm that the extraction was given.
        ASSERT_EQ(BookModelCorrection(bgr.data(), s.width, s.height, 3 * s.width, 24, dpi, box.model.get(),
                                      out.data(), &c, &prm),
                  0);
        // Output corners 0, 1 and 2 are the left edge, the spine and the right edge along the top,
        // and corner 3 lies below corner 0. The differences size the two page buffers, which have
        // no row padding.
        const int lw = c.iPointX[1] - c.iPointX[0], rw = c.iPointX[2] - c.iPointX[1],
                  ph = c.iPointY[3] - c.iPointY[0];
        std::vector<unsigned char> left(size_t(3 * lw) * ph), right(size_t(3 * rw) * ph);
        ASSERT_EQ(DewarpedBookCroppingSplit(out.data(), s.width, s.height, 3 * s.width, 24, left.data(), lw,
                                            ph, 3 * lw, right.data(), rw, ph, 3 * rw),
                  0);
        const double trueAspect = double(s.pagePx[0]) / s.pagePx[1];
        EXPECT_NEAR(double(lw) / ph, trueAspect, 0.03 * trueAspect) << n;
        EXPECT_NEAR(double(rw) / ph, trueAspect, 0.03 * trueAspect) << n;
        // Converts the truth's flat page pixels to output pixels. It comes from the height alone
        // but is used for x as well, which the aspect check above keeps within reach.
        const double scale = double(ph) / s.pagePx[1];
        for (const qv::pagegen::BookLineTruth& line : s.lines) {
            // The mean of the four corner heights is the line's centre. With corners at 100 and
            // 120 and a scale of 1, y is 110 and halfBand is 10 + 2 = 12.
            const double y =
                0.25 * (line.flat[0][1] + line.flat[1][1] + line.flat[2][1] + line.flat[3][1]) * scale;
            const double halfBand = 0.5 * (line.flat[3][1] - line.flat[0][1]) * scale + 2;
            const auto seen = seenLine(line.page == 0 ? left : right, line.page == 0 ? lw : rw, ph,
                                       line.flat[0][0] * scale, line.flat[1][0] * scale, y, halfBand);
            // A line with too few measured points is left out of both lists, so that equal indices
            // keep meaning the same line.
            if (seen.size() < 5) continue;
            bowsAfter.push_back(bowOf(seen) * mm);
            // The bow before correction is taken from the generator's known line positions, not
            // measured in the picture.
            bowsBefore.push_back(bowOf(line.image) * mm);
        }
    }
    EXPECT_LE(median(bowsAfter), 1.0);
    std::vector<double> bowed, bowedBefore;
    // Lines that were nearly straight to begin with would blur the ratio, so just those bowed by
    // at least 0.5 mm are compared.
    for (size_t i = 0; i < bowsAfter.size(); ++i)
        if (bowsBefore[i] >= 0.5) {
            bowed.push_back(bowsAfter[i]);
            bowedBefore.push_back(bowsBefore[i]);
        }
    // Guards the medians below against an empty or very small selection.
    ASSERT_GT(bowed.size(), 8u);
    // A median bow of 2 mm before correction, for instance, has to end below 0.5 mm.
    EXPECT_LT(median(bowed), 0.25 * median(bowedBefore)) << median(bowed) << " " << median(bowedBefore);
}

TEST(ExtractTest, ThreadsChangeNothing) {
    // Number 2 is a demanding shape: 14 mm sag, 4.5 degrees tilt, cylinder profile.
    const qv::pagegen::BookSpread s = spread(2, 150);
    LoadedEngine one({{"globals", {{"ENB_MLT_THR", "0"}}}}), many({{"globals", {{"ENB_MLT_THR", "1"}}}});
    std::vector<unsigned char> images[2], outs[2];
    ModelBox models[2] = {ModelBox(s.width), ModelBox(s.width)};
    int e = 0;
    // Each engine runs the whole chain on its own image, parameters and model, so the setting is
    // the one intended difference between the passes.
    for (LoadedEngine* engine : {&one, &many}) {
        images[e] = bgrOf(s);
        tagBOK_CRR_PRM prm{};
        engine->fn<int32_t(tagBOK_CRR_PRM*)>("LoadBookParameter")(&prm);
        ASSERT_EQ(engine->fn<ExtractFn>("AutoModelExtraction")(images[e].data(), s.width, s.height,
                                                               3 * s.width, 24, 150, nullptr,
                                                               models[e].model.get(), &prm),
                  0);
        outs[e].resize(images[e].size());
        tagOUTPUT_CORNERS c{};
        using CorrectionFn = int32_t(unsigned char*, int32_t, int32_t, int32_t, int32_t, int32_t,
                                     tagBOOK_MODEL*, unsigned char*, tagOUTPUT_CORNERS*, tagBOK_CRR_PRM*);
        ASSERT_EQ(engine->fn<CorrectionFn>("BookModelCorrection")(images[e].data(), s.width, s.height,
                                                                  3 * s.width, 24, 150, models[e].model.get(),
                                                                  outs[e].data(), &c, &prm),
                  0);
        ++e;
    }
    // Forty-eight bytes are twelve 32-bit values, the six x coordinates and six more behind them,
    // so the member order of tagBOOK_MODEL decides what is compared.
    EXPECT_EQ(std::memcmp(models[0].model->iPointX, models[1].model->iPointX, 48), 0);
    // Curve samples and output pixels must match exactly, without a tolerance.
    EXPECT_EQ(models[0].samples, models[1].samples);
    EXPECT_EQ(outs[0], outs[1]);
}

TEST(ExtractTest, TwoChainsAtOnce) {
    // Two automatic chains on their own threads, each splitting its work over workers (the default).
    const qv::pagegen::BookSpread s = spread(3, 120);
    // The threads share just the spread, which they read; image, model, parameters and output are
    // local to each call.
    auto chain = [&](int32_t* result, std::vector<int32_t>* pointsOut) {
        std::vector<unsigned char> image = bgrOf(s), out(image.size());
        ModelBox box(s.width);
        tagBOK_CRR_PRM prm{};
        LoadBookParameter(&prm);
        tagOUTPUT_CORNERS c{};
        *result = AutoModelExtraction(image.data(), s.width, s.height, 3 * s.width, 24, 120, nullptr,
                                      box.model.get(), &prm);
        // The correction needs a valid model, so it runs after a successful extraction. Its code
        // then replaces the result: 0 means that both steps succeeded.
        if (*result == 0)
            *result = BookModelCorrection(image.data(), s.width, s.height, 3 * s.width, 24, 120,
                                          box.model.get(), out.data(), &c, &prm);
        // Copied out because the model box ends with the call.
        pointsOut->assign(box.model->iPointX, box.model->iPointX + 6);
    };
    // Starting at -9 means that a 0 can come only from a chain that ran.
    int32_t r1 = -9, r2 = -9;
    std::vector<int32_t> p1, p2;
    std::thread a(chain, &r1, &p1), b(chain, &r2, &p2);
    // Both joins must come before the checks, since the threads write to r1, r2, p1 and p2 through
    // pointers.
    a.join();
    b.join();
    EXPECT_EQ(r1, 0);
    EXPECT_EQ(r2, 0);
    EXPECT_EQ(p1, p2);
}
