// Quarter turns, deskew, the rotation model's shifts and fill, the unite rotation and resizing.
#include "TestImages.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

using pixeltest::Buffer;

namespace {

// Owns one image for the length of a scope. A failed ASSERT returns from the test at once, and the
// destructor still disposes of the image then. Don't copy an Owned: both copies would dispose of
// the same pointer.
struct Owned {
    QVIMG* img = nullptr;
    ~Owned() { DisposeQVIMG(img); }
};

// A new image of the given depth filled with a seeded pattern.
QVIMG* Pattern(int depth, int w, int h, uint32_t seed = 5) {
    // The rectangle's order is top, left, bottom, right, so the height comes before the width.
    QVRect r{0, 0, h, w};
    QVIMG* img = nullptr;
    EXPECT_EQ(CreateNewQVIMGPtr(&img, &r, depth), 0);
    uint32_t s = seed;
    // The fill runs over nSize bytes, so any bytes between the end of a row's pixels and the next
    // row carry the pattern too.
    for (int i = 0; i < img->nSize; ++i) {
        // A linear congruential step modulo 2^32. The top byte is taken because the low bits of
        // such a sequence repeat after very short periods. A fixed seed makes each run use the
        // same pixels.
        s = s * 1664525u + 1013904223u;
        img->pData[i] = uint8_t(s >> 24);
    }
    return img;
}

ImageDescriptionEx Desc(const QVIMG* img) {
    ImageDescriptionEx d{};
    d.width = img->nWidth;
    d.height = img->nHeight;
    d.hRes = d.vRes = 300;
    d.depth = int16_t(img->nDepth);
    return d;
}

const uint8_t* Px(const QVIMG* img, int x, int y) {
    // Works for whole-byte depths only: at a depth of 1 the term nDepth / 8 is 0, and each x would
    // give the start of the row.
    return img->pData + y * img->nBPL + x * (img->nDepth / 8);
}

TEST(PixelGeometry, QuarterTurnsMoveEveryPixelExactly) {
    struct Case {
        double angle;
        int depth;
    };
    for (Case c :
         {Case{90, 24}, Case{-270, 8}, Case{180, 32}, Case{-180.7, 8}, Case{270, 24}, Case{-90, 32}}) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " depth " << c.depth);
        Owned src{Pattern(c.depth, 3, 2)};
        ImageDescriptionEx d = Desc(src.img);
        ImageDescriptionEx* dp = &d;
        Owned out;
        ASSERT_EQ(RotateImageWithIPP(src.img, &dp, &out.img, 2, c.angle), 0);
        // The cast drops the fraction toward zero, so -180.7 counts as -180 and the call is
        // expected to treat it as an exact half turn.
        const int turn = int(c.angle);
        const bool swap = turn != 180 && turn != -180;
        // The source is 3 wide and 2 high; 90 and 270 degrees either way exchange the sides to 2
        // by 3, a half turn keeps them.
        ASSERT_EQ(out.img->nWidth, swap ? 2 : 3);
        ASSERT_EQ(out.img->nHeight, swap ? 3 : 2);
        const int bpp = c.depth / 8;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                int ox, oy;
                if (turn == 90 || turn == -270) { // clockwise: top-left goes to top-right
                    // Clockwise, (x, y) goes to (h - 1 - y, x). With h = 2, the top-left pixel (0,
                    // 0) lands at (1, 0) and (2, 1) lands at (0, 2).
                    ox = 1 - y;
                    oy = x;
                } else if (swap) {
                    // Counter-clockwise, (x, y) goes to (y, w - 1 - x). With w = 3, the top-left
                    // pixel (0, 0) lands at (0, 2), the bottom-left corner.
                    ox = y;
                    oy = 2 - x;
                } else {
                    ox = 2 - x;
                    oy = 1 - y;
                }
                // All bytes of a pixel are compared together, so a turn that moves pixels
                // correctly but reorders their channels fails as well.
                ASSERT_EQ(std::memcmp(Px(src.img, x, y), Px(out.img, ox, oy), size_t(bpp)), 0)
                    << x << "," << y;
            }
    }
}

TEST(PixelGeometry, QuarterTurnRefusals) {
    Owned src{Pattern(8, 3, 2)};
    ImageDescriptionEx d = Desc(src.img);
    ImageDescriptionEx* dp = &d;
    // The output pointer starts out non-null, so the null check after the first refusal proves
    // that the call cleared it.
    QVIMG* out = reinterpret_cast<QVIMG*>(&d);
    EXPECT_EQ(RotateImageWithIPP(src.img, &dp, &out, 2, 45.0), -3);
    EXPECT_EQ(out, nullptr);
    // Only the description changes here; the image itself stays at 8 bits. The angle is now a
    // valid one, so -2 can come only from the depth, while -3 above came from the angle.
    d.depth = 16;
    EXPECT_EQ(RotateImageWithIPP(src.img, &dp, &out, 2, 90.0), -2);
    d.depth = 40;
    EXPECT_EQ(RotateImageWithIPP(src.img, &dp, &out, 2, 90.0), -2);
    // Back to a valid depth, so that each of the next three calls has a null argument as its
    // single defect.
    d.depth = 8;
    EXPECT_EQ(RotateImageWithIPP(nullptr, &dp, &out, 2, 90.0), -50);
    EXPECT_EQ(RotateImageWithIPP(src.img, nullptr, &out, 2, 90.0), -50);
    EXPECT_EQ(RotateImageWithIPP(src.img, &dp, nullptr, 2, 90.0), -50);
    d.width = 50; // larger than the image record holds
    EXPECT_EQ(RotateImageWithIPP(src.img, &dp, &out, 2, 90.0), -50);
}

TEST(PixelGeometry, DeskewByZeroReturnsTheSameImage) {
    Owned src{Pattern(24, 100, 50)};
    ImageDescriptionEx d = Desc(src.img);
    ImageDescriptionEx* dp = &d;
    Owned out;
    ASSERT_EQ(DeskewImageWithIPP(src.img, &dp, &out.img, 2, 1, 0.0), 0);
    ASSERT_EQ(out.img->nWidth, 100);
    ASSERT_EQ(out.img->nHeight, 50);
    ASSERT_EQ(out.img->nSize, src.img->nSize);
    // The comparison takes in all nSize bytes, so bytes past the pixels of each row must match
    // too, not just the picture.
    EXPECT_EQ(std::memcmp(out.img->pData, src.img->pData, size_t(src.img->nSize)), 0);
}

TEST(PixelGeometry, DeskewFillsUncoveredPixelsWhiteOnlyWhenAsked) {
    for (int depth : {24, 32, 8}) {
        for (int fill : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << " fill " << fill);
            Owned src{Pattern(depth, 40, 30)};
            ImageDescriptionEx d = Desc(src.img);
            ImageDescriptionEx* dp = &d;
            Owned out;
            ASSERT_EQ(DeskewImageWithIPP(src.img, &dp, &out.img, 2, fill, 30.0), 0);
            // Turning 40 by 30 pixels by 30 degrees about (19.5, 14.5) makes the output corner (0,
            // 0) sample the source near (9.9, -7.8). That is above the first row, so the corner
            // shows pure background.
            const uint8_t* corner = Px(out.img, 0, 0);
            // Grey output keeps a zero background even when the fill is asked for; only 24 and 32
            // bits turn white.
            const bool white = fill && depth != 8;
            if (depth == 32) {
                // In a 32-bit pixel the first byte stays 0 with or without the fill, and the white
                // goes into the three bytes after it.
                EXPECT_EQ(corner[0], 0);
                for (int c = 1; c < 4; ++c)
                    EXPECT_EQ(corner[c], white ? 255 : 0);
            } else {
                for (int c = 0; c < depth / 8; ++c)
                    EXPECT_EQ(corner[c], white ? 255 : 0);
            }
        }
    }
}

TEST(PixelGeometry, DeskewIntoARectangleNormalisesItAndShiftsByItsOrigin) {
    Owned src{Pattern(8, 60, 30)};
    ImageDescriptionEx d = Desc(src.img);
    ImageDescriptionEx* dp = &d;
    QVRect rect{-10, -20, 40, 80}; // top, left, bottom, right
    Owned out;
    // The output is sized from the rectangle: 80 - (-20) = 100 columns and 40 - (-10) = 50 rows.
    // The call also rewrites the caller's rectangle to start at 0, 0, so its old origin is gone
    // afterwards.
    ASSERT_EQ(DeskewImageWithIPPEx(src.img, &dp, &out.img, 2, 0, &rect, 0.0), 0);
    EXPECT_EQ(out.img->nWidth, 100);
    EXPECT_EQ(out.img->nHeight, 50);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.bottom, 50);
    EXPECT_EQ(rect.right, 100);
    // With no turn the source lands 20 columns right and 10 rows down; the rest is background.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            // A left edge of -20 and a top edge of -10 put source pixel (0, 0) at (20, 10). The 60
            // by 30 source therefore covers columns 20 to 79 and rows 10 to 39.
            const bool inside = x >= 20 && x < 80 && y >= 10 && y < 40;
            ASSERT_EQ(*Px(out.img, x, y), inside ? *Px(src.img, x - 20, y - 10) : 0) << x << "," << y;
        }

    // The shift-point form puts the given source point on the output origin.
    QVRect size{0, 0, 10, 20};
    Owned cut;
    // The shift point is given as x, then y. Output (0, 0) takes source (7, 3) and output (19, 9)
    // takes (26, 12), which is still inside the 60 by 30 source, so no background enters the
    // comparison.
    ASSERT_EQ(DeskewImageWithIPPExWithShirftPoint(src.img, &dp, &cut.img, 2, 0, &size, 7, 3, 0.0), 0);
    EXPECT_EQ(cut.img->nWidth, 20);
    EXPECT_EQ(cut.img->nHeight, 10);
    EXPECT_EQ(size.right, 20);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(*Px(cut.img, x, y), *Px(src.img, x + 7, y + 3));

    QVIMG* none = nullptr;
    EXPECT_EQ(DeskewImageWithIPPEx(src.img, &dp, &none, 2, 0, nullptr, 0.0), -50);
    // This rectangle is 10 wide but has no height, and it is refused just as a null one is.
    QVRect empty{0, 0, 0, 10};
    EXPECT_EQ(DeskewImageWithIPPEx(src.img, &dp, &none, 2, 0, &empty, 0.0), -50);
    // The rectangle is valid here, since the first call left it as 0, 0, 50, 100. The depth in the
    // description is thus the only reason for the -2.
    d.depth = 1;
    EXPECT_EQ(DeskewImageWithIPPEx(src.img, &dp, &none, 2, 0, &rect, 1.0), -2);
    EXPECT_EQ(none, nullptr);
}

TEST(PixelGeometry, RotationModelRoundsShiftsToWholePixels) {
    Buffer<uint8_t> src(6, 4, 0, 1, 17);
    // Runs the one-channel rotation with no turn into a 10 by 8 buffer prefilled with 7. A pixel
    // the call failed to write would keep the 7 and match neither the source nor the white fill,
    // except where the source itself holds a 7.
    auto run = [&](double xs, double ys) {
        std::vector<uint8_t> dst(10 * 8, 7);
        EXPECT_EQ(QVMac_ippiRotate_8u_C1R(src.roi(), {6, 4}, src.step(), {0, 0, 6, 4}, dst.data(), 10,
                                          {0, 0, 10, 8}, 0.0, xs, ys, 2),
                  0);
        return dst;
    };
    // The half in 2.5 is the telling case: it must round to 3, where rounding halves to the even
    // number would give 2. Shifts of 0.4 and -0.4 both become 0, so the copy stays in place.
    const auto byThree = run(2.5, 0), byTwo = run(2.4, 0), zero = run(0.4, -0.4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool in3 = x >= 3 && x < 9 && y < 4, in2 = x >= 2 && x < 8 && y < 4, in0 = x < 6 && y < 4;
            ASSERT_EQ(byThree[y * 10 + x], in3 ? src.at(x - 3, y) : 255); // white fill everywhere else
            ASSERT_EQ(byTwo[y * 10 + x], in2 ? src.at(x - 2, y) : 255);
            ASSERT_EQ(zero[y * 10 + x], in0 ? src.at(x, y) : 255);
        }
    std::vector<uint8_t> dst(16);
    // The declared image is 5 wide while the source region asks for 6. Both entry points refuse
    // this, each with its own code: -50 from this one and -5 from the next.
    EXPECT_EQ(QVMac_ippiRotate_8u_C1R(src.roi(), {5, 4}, src.step(), {0, 0, 6, 4}, dst.data(), 4,
                                      {0, 0, 4, 4}, 0.0, 0, 0, 2),
              -50);
    EXPECT_EQ(IPPShare_ippiRotate_8u_C1R(src.roi(), {5, 4}, src.step(), {0, 0, 6, 4}, dst.data(), 4,
                                         {0, 0, 4, 4}, 0.0, 0, 0, 2),
              -5);
}

TEST(PixelGeometry, RotationModelTurnsAboutTheOriginThenShifts) {
    // -90 degrees with an x shift of height - 1 is a clockwise quarter turn.
    Buffer<uint8_t> src(7, 5, 0, 3, 19);
    Buffer<uint8_t> dst(5, 7, 0, 3);
    ASSERT_EQ(IPPShare_ippiRotate_8u_C3R(src.roi(), {7, 5}, src.step(), {0, 0, 7, 5}, dst.roi(), dst.step(),
                                         {0, 0, 5, 7}, -90.0, 4.0, 0.0, 2),
              0);
    // At -90 degrees the turn takes (x, y) to (-y, x), and the shift of 4 brings that back into
    // view as (4 - y, x). Source (0, 0) lands at (4, 0) and source (6, 4) at (0, 6).
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(dst.at(4 - y, x, c), src.at(x, y, c)) << x << "," << y;

    // The rotate shift makes a turn about a centre; a half turn about the centre maps corners onto corners.
    double xs = 0, ys = 0;
    // The shift is the centre minus the turned centre. A half turn takes (3, 2) to (-3, -2), so
    // the shift is (6, 4), and corner (0, 0) of a 7 by 5 image lands on corner (6, 4).
    QVMac_ippiGetRotateShift(3.0, 2.0, 180.0, &xs, &ys);
    EXPECT_NEAR(xs, 6.0, 1e-9);
    EXPECT_NEAR(ys, 4.0, 1e-9);
    // There is nothing to compare here: the call only has to return normally when one of its
    // output pointers is null.
    QVMac_ippiGetRotateShift(3.0, 2.0, 180.0, nullptr, &ys);
}

TEST(PixelGeometry, ArbitraryAnglesMatchADirectWarp) {
    // The model: a source point s lands at R s + round(shift); the destination region is written whole.
    Buffer<uint8_t> src(23, 17, 0, 3, 23);
    const double angle = 17.0, rad = angle * CV_PI / 180.0;
    // The 9 marks bytes the call must not touch. The destination region, given as x, y, width,
    // height, starts at (2, 1) and leaves a margin on all four sides.
    std::vector<uint8_t> dst(size_t(34 * 30 * 3), 9);
    ASSERT_EQ(IPPShare_ippiRotate_8u_C3R(src.roi(), {23, 17}, src.step(), {0, 0, 23, 17}, dst.data(), 34 * 3,
                                         {2, 1, 30, 28}, angle, 5.4, -3.6, 2),
              0);
    const cv::Mat in(17, 23, CV_8UC3, src.roi(), size_t(src.step()));
    // The shifts 5.4 and -3.6 appear here already rounded, as 5 and -4. The matrix holds no term
    // for the region's origin (2, 1), because positions count from the region's own corner.
    const cv::Mat m =
        (cv::Mat_<double>(2, 3) << std::cos(rad), std::sin(rad), 5, -std::sin(rad), std::cos(rad), -4);
    cv::Mat ref;
    cv::warpAffine(in, ref, m, cv::Size(30, 28), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(255));
    int off = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 34; ++x)
            for (int c = 0; c < 3; ++c) {
                const uint8_t v = dst[size_t((y * 34 + x) * 3 + c)];
                const bool inRoi = x >= 2 && x < 32 && y >= 1 && y < 29;
                if (!inRoi) {
                    ASSERT_EQ(v, 9) << "outside the region at " << x << "," << y;
                    continue;
                }
                // The reference holds only the region, so destination (x, y) is compared with
                // reference (x - 2, y - 1).
                const int d = std::abs(int(v) - int(ref.at<cv::Vec3b>(y - 1, x - 2)[c]));
                ASSERT_LE(d, 2) << x << "," << y;
                off += d > 0;
            }
    // A channel may differ by up to 2, but fewer than 126 of the 2520 channel values may differ at
    // all. A small error spread over the whole picture therefore still fails.
    EXPECT_LT(off, 30 * 28 * 3 / 20);

    // Deskew turns about the centre ((w - 1) / 2, (h - 1) / 2).
    Owned page{Pattern(8, 41, 31)};
    ImageDescriptionEx d = Desc(page.img);
    ImageDescriptionEx* dp = &d;
    Owned out;
    ASSERT_EQ(DeskewImageWithIPP(page.img, &dp, &out.img, 2, 0, -4.0), 0);
    const cv::Mat pin(31, 41, CV_8UC1, page.img->pData, size_t(page.img->nBPL));
    cv::Mat pref;
    // A 41 by 31 page has its centre at exactly (20, 15). The matrix keeps its fractional shifts,
    // about 1.10 and -1.36, unlike the model above, which rounds them; on noise such as this,
    // whole-pixel shifts would break the limit of 1.
    cv::warpAffine(pin, pref, cv::getRotationMatrix2D(cv::Point2f(20.f, 15.f), -4.0, 1.0), pin.size(),
                   cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 41; ++x)
            ASSERT_LE(std::abs(int(*Px(out.img, x, y)) - int(pref.at<uint8_t>(y, x))), 1);
}

TEST(PixelGeometry, SmallTurnsGiveOpenCVsWarpExactly) {
    // Grey and colour pages turned by a few degrees take a path of their own: every pixel, at the borders
    // too, must be what OpenCV's warp of the same matrix gives, and nothing outside the region is written.
    struct Case {
        int sw, sh, pad, dw, dh;
        double angle, xs, ys;
    };
    const Case cases[] = {
        {401, 297, 0, 420, 330, -6.5, 30.2, -25.0}, // a page's turn, backing on every side
        {401, 297, 9, 380, 280, 0.7, -3.0, -2.6},   // rows longer than the image, a cut inside it
        {401, 297, 0, 401, 297, 4.5, 0, 0},
        {1100, 140, 0, 1133, 150, -3.0, 5, -8}, // wider than the pieces a grey page is warped in
        {333, 211, 0, 340, 220, 8.1, 12, -40},  // near the steepest turn of the own path
        {333, 211, 3, 340, 220, -8.3, 12, 20},
        {120, 90, 0, 130, 100, 30.0, 40, -10}, // beyond it
        {64, 48, 0, 90, 70, 0.0, 7.4, 9.6},
        {1, 1, 0, 4, 3, 3.0, 1, 1},
        {2, 2, 0, 5, 5, -2.0, 1.3, 1.7},
        {17, 3, 0, 40, 6, 1.0, 2, 1},
        {7, 5, 0, 9, 13, 0.5, 0, 0},            // narrower than one shuffled run
        {300, 200, 0, 50, 40, 2.0, -5000, 300}, // nothing of the image in the region
    };
    // The seed runs on from case to case, so each picture differs, yet the whole series is the
    // same on every run.
    uint32_t seed = 7;
    for (const int cn : {1, 3})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << cn << " channels, " << c.sw << "x" << c.sh << " at " << c.angle);
            // The source ends where its last row ends: a read past it is a fault under the sanitizer.
            const int sstep = c.sw * cn + c.pad;
            // The padding is left out after the last row. For 401 grey columns with 9 bytes of
            // padding, that is 410 * 296 + 401 bytes.
            std::vector<uint8_t> src(size_t(sstep) * size_t(c.sh - 1) + size_t(c.sw * cn));
            for (uint8_t& v : src)
                v = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
            // Three spare bytes end each destination row. They are filled with 7 and checked
            // below, so a vector store that runs past the row's pixels is caught.
            const int dstep = c.dw * cn + 3;
            std::vector<uint8_t> dst(size_t(dstep) * size_t(c.dh), 7);
            const auto rotate = cn == 1 ? QVMac_ippiRotate_8u_C1R : QVMac_ippiRotate_8u_C3R;
            ASSERT_EQ(rotate(src.data(), {c.sw, c.sh}, sstep, {0, 0, c.sw, c.sh}, dst.data(), dstep,
                             {0, 0, c.dw, c.dh}, c.angle, c.xs, c.ys, 2),
                      0);
            const double rad = c.angle * CV_PI / 180.0;
            // std::round takes halves away from zero, and the reference must round as the rotation
            // does, or the two pictures would lie a whole pixel apart.
            const cv::Mat m = (cv::Mat_<double>(2, 3) << std::cos(rad), std::sin(rad), std::round(c.xs),
                               -std::sin(rad), std::cos(rad), std::round(c.ys));
            const cv::Mat in(c.sh, c.sw, CV_8UC(cn), src.data(), size_t(sstep));
            cv::Mat ref;
            cv::warpAffine(in, ref, m, cv::Size(c.dw, c.dh), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                           cv::Scalar::all(255));
            int wrong = 0;
            for (int y = 0; y < c.dh; ++y)
                for (int x = 0; x < dstep; ++x) {
                    const uint8_t v = dst[size_t(y) * dstep + x];
                    const uint8_t want = x < c.dw * cn ? ref.ptr<uint8_t>(y)[x] : 7;
                    // The counter rises on each difference, but only the first one is reported in
                    // detail, so a broken case doesn't flood the log.
                    if (v != want && wrong++ == 0)
                        ADD_FAILURE() << "first difference at byte " << x << " of row " << y << ": " << int(v)
                                      << " for " << int(want);
                }
            EXPECT_EQ(wrong, 0);
        }
}

TEST(PixelGeometry, RotationModelWorksInBandsOnTallImages) {
    // Taller than the warp's limit: the copy goes band by band and must still be seamless.
    const int h = 40000;
    // Rows are two bytes wide, and each holds its row number times 7 plus the column, modulo 256.
    // Neighbouring rows differ by 7 and the pattern repeats only after 256 rows, so a band joined
    // one row off shows at once.
    std::vector<uint8_t> src(size_t(h) * 2), dst(size_t(h) * 2, 0);
    for (int i = 0; i < h * 2; ++i)
        src[size_t(i)] = uint8_t(i / 2 * 7 + i % 2);
    // With a negative shift each output row reads from a row further down, with a positive one
    // from further up, so both sides of a band boundary are crossed.
    for (double ys : {-5.0, 7.0}) {
        ASSERT_EQ(QVMac_ippiRotate_8u_C1R(src.data(), {2, h}, 2, {0, 0, 2, h}, dst.data(), 2, {0, 0, 2, h},
                                          0.0, 0.0, ys, 2),
                  0);
        const int s = int(ys);
        for (int y = 0; y < h; ++y) {
            const int from = y - s;
            // At -5, output row 0 takes source row 5, and the last five rows have no source and
            // must be white. The check looks at column 1 only.
            const uint8_t expected = from >= 0 && from < h ? src[size_t(from) * 2 + 1] : 255;
            ASSERT_EQ(dst[size_t(y) * 2 + 1], expected) << "row " << y << " shift " << ys;
        }
    }
}

TEST(PixelGeometry, TurnedTallImagesHaveNoSeamsBetweenBands) {
    // A long page turned by a small angle either way about a point near the first band boundary (about
    // row 32740): rows near the boundary sample source rows of both bands.
    const int w = 600, h = 33500;
    std::vector<uint8_t> src(size_t(w) * h);
    // The values stay between 20 and 220, so 255 can only be background. The reference check below
    // relies on this.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) // smooth, so that sub-pixel rounding differences stay small
            src[size_t(y) * w + x] = uint8_t(120 + 50 * std::sin(x / 7.0) + 50 * std::sin(y / 5.0));
    std::vector<uint8_t> dst(src.size());
    for (double angle : {0.3, -0.3}) {
        SCOPED_TRACE(testing::Message() << "angle " << angle);
        double xs = 0, ys = 0;
        QVMac_ippiGetRotateShift(300, 32700, angle, &xs, &ys);
        ASSERT_EQ(QVMac_ippiRotate_8u_C1R(src.data(), {w, h}, w, {0, 0, w, h}, dst.data(), w, {0, 0, w, h},
                                          angle, xs, ys, 2),
                  0);
        // Reference: a direct warp of a block of source rows around the boundary.
        const double rad = angle * CV_PI / 180.0, a = std::cos(rad), sn = std::sin(rad);
        // The rotation rounds its shifts itself, so the reference has to use the rounded ones as
        // well.
        const double t = std::round(xs), u = std::round(ys);
        const int y0 = 32500, rows = 500, s0 = y0 - 40;
        const cv::Mat block(rows + 80, w, CV_8UC1, src.data() + size_t(s0) * w);
        // Block row r is source row s0 + r, which adds sn * s0 to x and a * s0 to y; subtracting
        // y0 makes reference row 0 stand for output row 32500. The 40 spare rows at each end are
        // ample, since the turn moves rows by under 2 across half the width.
        const cv::Mat m = (cv::Mat_<double>(2, 3) << a, sn, sn * s0 + t, -sn, a, a * s0 + u - y0);
        cv::Mat ref;
        cv::warpAffine(block, ref, m, cv::Size(w, rows), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar::all(255));
        for (int y = 0; y < rows; ++y)
            for (int x = 10; x < w - 10; ++x) {
                ASSERT_NE(ref.at<uint8_t>(y, x), 255) << "reference block too small";
                ASSERT_LE(std::abs(int(dst[size_t(y0 + y) * w + x]) - int(ref.at<uint8_t>(y, x))), 1)
                    << x << "," << y0 + y;
            }
    }
}

TEST(PixelGeometry, UniteRotationCentresTheSourceOnTheCanvas) {
    Owned src{Pattern(24, 4, 2)};
    // Packs the rows to 4 * 3 = 12 bytes. The image record and the bitmap below describe the same
    // bytes, so both must use this row length or the pixel lookups would disagree.
    src.img->nBPL = 12;
    ABITMAP source{src.img->pData, 24, 24, 0, 4, 2, 12};
    std::vector<uint8_t> old(16 * 8);
    ABITMAP canvas{old.data(), 16 * 8, 24, 0, 5, 8, 16};
    Owned out;
    ASSERT_EQ(UniteImageIplRotateImage(&canvas, &source, &out.img, 0.0), 0);
    // The canvas now points into the output image instead of the vector, so its data is valid only
    // as long as that image lives.
    EXPECT_EQ(canvas.data, out.img->pData);
    EXPECT_EQ(out.img->nBPL, 16);
    // Source centre (2, 1) on canvas centre (2, 4): offset (0, 3); white around it.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint8_t* p = out.img->pData + y * 16 + x * 3;
            // The source covers columns 0 to 3 and rows 3 and 4. The fifth canvas column stays
            // white, because the centres are whole pixels and the source isn't spread over the odd
            // width.
            const bool inside = x < 4 && y >= 3 && y < 5;
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(p[c], inside ? Px(src.img, x, y - 3)[c] : 255) << x << "," << y;
        }

    // 270 degrees turns as -90 does.
    ABITMAP canvasA{old.data(), 16 * 8, 24, 0, 5, 8, 16}, canvasB = canvasA;
    Owned a, b;
    ASSERT_EQ(UniteImageIplRotateImage(&canvasA, &source, &a.img, 270.0), 0);
    ASSERT_EQ(UniteImageIplRotateImage(&canvasB, &source, &b.img, -90.0), 0);
    for (int y = 0; y < 8; ++y) // row bytes 16 hold 15 bytes of pixels
        ASSERT_EQ(std::memcmp(a.img->pData + y * 16, b.img->pData + y * 16, 15), 0) << "row " << y;

    ABITMAP bad{old.data(), 16 * 8, 24, 0, 5, 8, 16};
    bad.depth = 16;
    QVIMG* none = nullptr;
    EXPECT_EQ(UniteImageIplRotateImage(&bad, &source, &none, 0.0), -1001);
    EXPECT_EQ(UniteImageIplRotateImage(nullptr, &source, &none, 0.0), -1001);
    bad = ABITMAP{old.data(), 16 * 8, 24, 0, 5, 8, 64}; // wider than the image's rows
    EXPECT_EQ(UniteImageIplRotateImage(&bad, &source, &none, 0.0), -1001);
    // A refused call must leave the canvas on its old buffer, so the caller can go on using it.
    EXPECT_EQ(bad.data, old.data());
    EXPECT_EQ(none, nullptr);
}

TEST(PixelGeometry, ResizeByResolution) {
    Owned src{Pattern(24, 301, 100)};
    Owned out;
    // Going from 300 to 200 scales by 2/3, and sizes are cut down rather than rounded: 301 gives
    // 200.67, so 200, and 100 gives 66.67, so 66.
    ASSERT_EQ(ResizeImageWithIPPEx(src.img, &out.img, 2, 300, 200), 0);
    EXPECT_EQ(out.img->nWidth, 200);
    EXPECT_EQ(out.img->nHeight, 66);
    EXPECT_EQ(out.img->nDepth, 24);

    Owned flat{Pattern(8, 40, 20)};
    std::memset(flat.img->pData, 123, size_t(flat.img->nSize));
    Owned twice;
    ASSERT_EQ(ResizeImageWithIPPEx(flat.img, &twice.img, 2, 150, 300), 0);
    EXPECT_EQ(twice.img->nWidth, 80);
    // This is the last pixel of the doubled 80 by 40 image. Resampling a flat picture must keep
    // its value up to the very edge, with no background blended in.
    EXPECT_EQ(*Px(twice.img, 79, 39), 123);

    QVIMG* none = nullptr;
    Owned bits{Pattern(1, 16, 16)};
    EXPECT_EQ(ResizeImageWithIPPEx(bits.img, &none, 2, 300, 200), -2);
    EXPECT_EQ(ResizeImageWithIPPEx(nullptr, &none, 2, 300, 200), -50);
    // A source resolution of 0 gives no usable scale, so it is refused as a bad argument.
    EXPECT_EQ(ResizeImageWithIPPEx(src.img, &none, 2, 0, 200), -50);
    EXPECT_EQ(none, nullptr);
}

} // namespace
