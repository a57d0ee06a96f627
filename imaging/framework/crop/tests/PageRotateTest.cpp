/*
 * Turns pages with QDRotate and QDRotate_f, measures their skew with QDNeedKatamuki, and runs each
 * check for both bindings. QDRotate takes a free angle and keeps the page size; QDRotate_f works
 * in quarter turns, swaps the sides and updates the description in place. Each test builds an
 * image and a description handle for it, passes both to the calls and disposes of the images and
 * the handle itself. Because the description can change during a call, a test that uses it again
 * first puts back what no longer fits.
 */
#include "Bindings.h"

#include "Crop.h"
#include "ImageLibs.h"

#include <qv/bitmap/Skew.h>
#include <qv/pagegen/PageGen.h>

#include <cmath>
#include <cstring>

namespace {

class PageRotate : public qvfwtest::BothBindings {};

QVIMG* GreyPage(const qv::pagegen::Page& page) {
    return qvfwtest::MakeImage(page.width, page.height, 8,
                               [&](int x, int y, int) { return page.grey[size_t(y) * page.width + x]; });
}

// The seed is fixed, so pages rendered for different angles carry the same content and differ only
// in their skew.
qv::pagegen::Page Rendered(double angle) {
    qv::pagegen::PageLayout layout;
    layout.dpi = 150;
    layout.angleDeg = angle;
    layout.seed = 3;
    auto page = qv::pagegen::render(layout);
    EXPECT_TRUE(page.has_value());
    return *page;
}

TEST_P(PageRotate, ZeroIsACopyAndAQuarterTurnKeepsThePageSize) {
    QVIMG* img = qvfwtest::MakeImage(20, 10, 8, [](int x, int y, int) { return uint8_t(x + 20 * y); });
    ImageDescriptionExHandle desc = qvfwtest::DescFor(img, 300);
    QVIMG* out = nullptr;
    ASSERT_EQ(qvfw::QDRotate(img, desc, &out, 0), 0);
    EXPECT_EQ(out->nBPL, 32);
    EXPECT_EQ(out->nWidth, 20);
    // Compares only the 20 pixels of each row. The result's rows are 32 bytes long, and the
    // padding is not part of the promise.
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(std::memcmp(out->pData + y * out->nBPL, img->pData + y * img->nBPL, 20), 0);
    QvSvcDisposeQVIMG(out);

    ASSERT_EQ(qvfw::QDRotate(img, desc, &out, 90), 0);
    EXPECT_EQ(out->nWidth, 20);
    EXPECT_EQ(out->nHeight, 10);
    EXPECT_EQ(out->pData[0], 255);  // outside the turned page: white
    // Pixels hold x + 20 * y, so 114 can only be column 14 of row 5. The turned page is 10 columns
    // wide and sits in the middle of the 20, which leaves column 0 white.
    EXPECT_EQ(out->pData[10], 114); // counter-clockwise: the column right of the centre comes to the top
    QvSvcDisposeQVIMG(out);
    QvSvcDisposeQVIMG(img);
    qvfw::DisposeHandle(desc);
}

TEST_P(PageRotate, DepthsAndBadAngles) {
    QVIMG* colour = qvfwtest::MakeImage(8, 8, 24, [](int, int, int) { return uint8_t(1); });
    ImageDescriptionExHandle desc = qvfwtest::DescFor(colour, 300);
    // Starts as a pointer that is not null, so that the null expected below must have been written
    // by the failing call.
    QVIMG* out = reinterpret_cast<QVIMG*>(1);
    EXPECT_EQ(qvfw::QDRotate(colour, desc, &out, 3), -4960);
    EXPECT_EQ(out, nullptr);
    QvSvcDisposeQVIMG(colour);
    qvfw::DisposeHandle(desc);

    // A 1-bit page gives grey pixels and says so: set bits are black.
    QVIMG* mono = qvfwtest::MakeImage(16, 4, 1, [](int x, int, int) { return uint8_t(x == 0 ? 0xF0 : 0); });
    desc = qvfwtest::DescFor(mono, 300);
    ASSERT_EQ(qvfw::QDRotate(mono, desc, &out, 0), 0);
    EXPECT_EQ(out->nDepth, 8);
    EXPECT_EQ(out->pData[0], 0);
    EXPECT_EQ(out->pData[4], 255);
    QvSvcDisposeQVIMG(out);
    EXPECT_EQ(qvfw::QDRotate(mono, desc, &out, std::nan("")), -50);
    // The pointer still held the image disposed of just above, so a failing call must clear it or
    // the caller would be left with a stale one.
    EXPECT_EQ(out, nullptr);
    QvSvcDisposeQVIMG(mono);
    qvfw::DisposeHandle(desc);
}

TEST_P(PageRotate, QuarterTurnsSwapResolutionsAndRestore) {
    QVIMG* img =
        qvfwtest::MakeImage(3, 2, 32, [](int x, int y, int c) { return uint8_t(10 * (x + 3 * y) + c); });
    ImageDescriptionExHandle desc = qvfwtest::DescFor(img, 200);
    (*desc)->vRes = 300;
    QVIMG* out = reinterpret_cast<QVIMG*>(1);
    // An angle that is no quarter turn returns 0 but makes no image. Callers cannot take success
    // as a sign that out was set.
    ASSERT_EQ(qvfw::QDRotate_f(img, desc, &out, 45), 0);
    EXPECT_EQ(out, reinterpret_cast<QVIMG*>(1)); // untouched
    ASSERT_EQ(qvfw::QDRotate_f(img, desc, &out, 90), 0);
    EXPECT_EQ(out->nWidth, 2);
    // The description started with 200 across and 300 down and is swapped in place along with the
    // width.
    EXPECT_EQ((*desc)->hRes, 300);
    EXPECT_EQ((*desc)->vRes, 200);
    EXPECT_EQ((*desc)->width, 2);
    QvSvcDisposeQVIMG(out);

    (*desc)->width = 3, (*desc)->height = 2;
    // The quarter turn left the description at 2 x 3, so it was set back to the size of img before
    // being used again.
    QVIMG *half = nullptr, *whole = nullptr;
    ASSERT_EQ(qvfw::QDRotate_f(img, desc, &half, 180), 0);
    ASSERT_EQ(qvfw::QDRotate_f(half, desc, &whole, 180), 0);
    // 12 bytes are the three pixels of a row at four bytes each.
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(std::memcmp(whole->pData + y * whole->nBPL, img->pData + y * img->nBPL, 12), 0);
    QvSvcDisposeQVIMG(half);
    QvSvcDisposeQVIMG(whole);
    EXPECT_EQ(qvfw::QDRotate_f(nullptr, desc, &out, 90), -50);
    QvSvcDisposeQVIMG(img);
    qvfw::DisposeHandle(desc);
}

TEST_P(PageRotate, APageTurnedClockwiseComesBackUprightWithThePositiveAngle) {
    const qv::pagegen::Page page = Rendered(4.0);
    QVIMG* img = GreyPage(page);
    ImageDescriptionExHandle desc = qvfwtest::DescFor(img, page.dpi);
    QVIMG* upright = nullptr;
    // The page's own clockwise angle is passed unchanged, since a positive angle turns
    // counter-clockwise. The size stays the same, so one description serves both measurements.
    ASSERT_EQ(qvfw::QDRotate(img, desc, &upright, 4.0), 0);
    double before = 0, after = 0;
    uint8_t wanted = 0;
    ASSERT_EQ(qvfw::QDNeedKatamuki(img, desc, &before, &wanted), 0);
    ASSERT_EQ(qvfw::QDNeedKatamuki(upright, desc, &after, &wanted), 0);
    EXPECT_NEAR(before, 4.0, 0.5);
    EXPECT_NEAR(after, 0.0, 0.5);
    QvSvcDisposeQVIMG(upright);
    QvSvcDisposeQVIMG(img);
    qvfw::DisposeHandle(desc);
}

// The limit lies between 5.3 and 6 degrees. Beyond it the angle is still measured and returned,
// and only the flag says that the page is not to be straightened.
TEST_P(PageRotate, SkewBeyondTheLimitIsLeftAlone) {
    for (const auto& [angle, wanted] :
         {std::pair{6.0, 0}, std::pair{5.3, 1}, std::pair{5.0, 1}, std::pair{-6.0, 0}}) {
        const qv::pagegen::Page page = Rendered(angle);
        QVIMG* img = GreyPage(page);
        ImageDescriptionExHandle desc = qvfwtest::DescFor(img, page.dpi);
        double measured = 0;
        // Starts at 9, which is neither answer, so the call has to write the flag.
        uint8_t deskew = 9;
        EXPECT_EQ(qvfw::QDNeedKatamuki(img, desc, &measured, &deskew), 0);
        EXPECT_NEAR(measured, angle, 0.5);
        EXPECT_EQ(deskew, wanted) << angle;

        // The same page in black and white is measured the same way.
        int rowBytes = 0;
        const std::vector<uint8_t> bits = page.bits(&rowBytes);
        QVIMG* mono = qvfwtest::MakeImage(page.width, page.height, 1, [&](int x, int y, int) {
            // The image's rows can be longer than those of the rendered bits. The extra bytes
            // become 0, which is white, and do not read past the row.
            return x < rowBytes ? bits[size_t(y) * rowBytes + x] : uint8_t(0);
        });
        (*desc)->depth = 1;
        EXPECT_EQ(qvfw::QDNeedKatamuki(mono, desc, &measured, &deskew), 0);
        EXPECT_NEAR(measured, angle, 0.5);
        EXPECT_EQ(deskew, wanted) << angle;
        QvSvcDisposeQVIMG(mono);
        QvSvcDisposeQVIMG(img);
        qvfw::DisposeHandle(desc);
    }
}

TEST_P(PageRotate, BlankAndColourPagesAreNotMeasured) {
    QVIMG* blank = qvfwtest::MakeImage(600, 800, 8, [](int, int, int) { return uint8_t(255); });
    ImageDescriptionExHandle desc = qvfwtest::DescFor(blank, 150);
    double angle = 7;
    // Starts at 1 so that the 0 below must come from the call.
    uint8_t deskew = 1;
    EXPECT_EQ(qvfw::QDNeedKatamuki(blank, desc, &angle, &deskew), 0);
    EXPECT_EQ(deskew, 0);
    // Only the header is changed and the buffer still holds one byte a pixel, so the depth must be
    // refused before pixels are read. It is set back before the image is disposed of.
    blank->nDepth = 32;
    EXPECT_EQ(qvfw::QDNeedKatamuki(blank, desc, &angle, &deskew), -1003);
    blank->nDepth = 8;
    QvSvcDisposeQVIMG(blank);
    qvfw::DisposeHandle(desc);
}

QVFW_BOTH_BINDINGS(PageRotate);

} // namespace
