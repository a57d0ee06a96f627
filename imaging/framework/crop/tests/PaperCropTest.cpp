// The framework's crop of a fed sheet: the page is searched, cut upright into a new record and disposed.
#include "Bindings.h"
#include "CropGeometry.h"
#include "CropLib.h"
#include "Internal.h"

#include <qv/pagegen/PageGen.h>

#include <algorithm>
#include <cmath>

using namespace qvfw::crop;
using qv::pagegen::Sheet;
using qv::pagegen::SheetLayout;

namespace {

constexpr double kFrontSensorX = 118.4, kFrontSensorY = 6.3;

// A sheet fed so that its leading edge passes the front sensor at the sensor row.
Sheet FedSheet(double angle, int dpi, int streaks = 0) {
    SheetLayout layout;
    layout.streaks = streaks;
    layout.size = qv::pagegen::kA5;
    layout.angleDeg = angle;
    layout.dpi = dpi;
    layout.shadowMm = 0.4;
    return *qv::pagegen::renderFedSheet(layout, kFrontSensorX, kFrontSensorY);
}

QVIMG* Colour(const Sheet& sheet) {
    return qvfwtest::MakeImage(sheet.width, sheet.height, 24,
                               [&](int x, int y, int) { return sheet.grey[size_t(y) * sheet.width + x]; });
}

// Rows and columns of the cut more than `inset` pixels inside its border that show backing.
int64_t BackingInside(const QVIMG* cut, int inset) {
    int64_t n = 0;
    for (int y = inset; y < cut->nHeight - inset; ++y)
        for (int x = inset; x < cut->nWidth - inset; ++x)
            n += cut->pData[size_t(y) * cut->nBPL + size_t(x) * 3] < 200;
    return n;
}

// An A5 sheet at 300 dpi, bright on a light backing: the scene the streak library reads its streaks on.
SheetLayout LightBacking(double angle, double shadowMm) {
    SheetLayout layout;
    layout.size = qv::pagegen::kA5;
    layout.angleDeg = angle;
    layout.dpi = 300;
    layout.shadowMm = shadowMm;
    layout.backingGrey = 235;
    layout.backingNoise = 4;
    layout.sheetGrey = 250;
    return layout;
}

class PaperCropSheets : public qvfwtest::BothBindings {};
QVFW_BOTH_BINDINGS(PaperCropSheets);

} // namespace

TEST_P(PaperCropSheets, TurnedSheetIsCutUpright) {
    const int dpi = 200;
    const double px = dpi / 25.4;
    const Sheet sheet = FedSheet(-2.5, dpi);
    QVIMG* page = Colour(sheet);
    ImageDescriptionExHandle desc = qvfwtest::DescFor(page, dpi);
    int64_t points[8] = {};
    QVIMG* cut = nullptr;
    const OSErr r = qvfw::PaperCrop(page, desc, 0, 1, 6, 0, points, &cut);
    if (!bound()) {
        // The turn of the cut needs the primitive library: the page stays.
        EXPECT_EQ(r, kKelvaErrRotate);
        EXPECT_EQ(cut, nullptr);
        EXPECT_EQ((*desc)->width, sheet.width);
        QvSvcDisposeQVIMG(page);
        qvfw::DisposeHandle(desc);
        return;
    }
    ASSERT_EQ(r, 0);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ((*desc)->width, cut->nWidth);
    EXPECT_EQ((*desc)->height, cut->nHeight);
    // The inner rectangle of the sheet: its size less the margin the search keeps inside the edges.
    EXPECT_NEAR(cut->nWidth, 148 * px, 1.0 * px);
    EXPECT_NEAR(cut->nHeight, 210 * px, 1.0 * px);
    // Upright: a turn left over of 0.1 degree would bring backing 2 px into the cut's sides.
    EXPECT_EQ(BackingInside(cut, 2), 0);
    // Crop points: DL, UR, UL, DR as (x, -row); the upper side is the cut's width.
    EXPECT_NEAR(std::hypot(double(points[2] - points[4]), double(points[3] - points[5])), cut->nWidth, 2);
    EXPECT_NEAR(std::hypot(double(points[0] - points[4]), double(points[1] - points[5])), cut->nHeight, 2);
    QvSvcDisposeQVIMG(cut);
    qvfw::DisposeHandle(desc);
}

TEST_P(PaperCropSheets, CropOfEveryPageFixedSizeAndWholePage) {
    const int dpi = 200;
    const double px = dpi / 25.4;
    const Sheet sheet = FedSheet(0.7, dpi);
    struct Case {
        int32_t whole;
        double widthMm, heightMm;
        int expectWidth, expectHeight; // 0: the found document
    } cases[] = {{0, 0, 0, 0, 0},
                 {0, 0, 100, 0, 0}, // one size missing: the found rectangle
                 {0, 100, 150, int(100 * px) / 2 * 2, int(150 * px)},
                 {1, 0, 0, sheet.width, sheet.height}};
    for (const Case& c : cases) {
        QVIMG* page = Colour(sheet);
        ImageDescriptionExHandle desc = qvfwtest::DescFor(page, dpi);
        int64_t points[8] = {};
        KELVADOCPOS found{};
        QVIMG* cut = nullptr;
        int32_t streaks = 7;
        const OSErr r = qvfw::PaperCrop_Dazu(page, desc, c.whole, 1, 6, points, c.widthMm, c.heightMm, &cut,
                                             0, 0, &streaks, 0, &found, 0);
        EXPECT_EQ(streaks, 0);
        if (!bound()) {
            EXPECT_EQ(r, 1) << "every cut goes through the primitive library";
            QvSvcDisposeQVIMG(page);
            qvfw::DisposeHandle(desc);
            continue;
        }
        ASSERT_EQ(r, 0) << c.whole << " " << c.widthMm;
        ASSERT_NE(cut, nullptr);
        if (c.expectWidth != 0) {
            EXPECT_NEAR(cut->nWidth, c.expectWidth, 1);
            EXPECT_NEAR(cut->nHeight, c.expectHeight, 1);
        } else {
            EXPECT_NEAR(cut->nWidth, 148 * px, 1.0 * px);
            EXPECT_NEAR(cut->nHeight, 210 * px, 1.0 * px);
        }
        // The found position and crop points report the document even for the whole page.
        EXPECT_NEAR(double(found.ptUR.x - found.ptUL.x), 148 * px, 1.0 * px);
        EXPECT_EQ(points[4], found.ptUL.x);
        QvSvcDisposeQVIMG(cut);
        qvfw::DisposeHandle(desc);
    }
}

TEST_P(PaperCropSheets, BadArgumentsAndFailedSearch) {
    QVIMG* page = qvfwtest::MakeImage(400, 400, 24, [](int, int, int) { return 120; });
    ImageDescriptionExHandle desc = qvfwtest::DescFor(page, 200);
    int64_t points[8] = {};
    KELVADOCPOS found{};
    QVIMG* cut = nullptr;
    EXPECT_EQ(qvfw::PaperCrop(nullptr, desc, 0, 1, 6, 0, points, &cut), -50);
    EXPECT_EQ(qvfw::PaperCrop(page, desc, 0, 1, 6, 0, nullptr, &cut), -50);
    EXPECT_EQ(qvfw::PaperCrop_Dazu(page, desc, 0, 1, 6, points, 0, 0, &cut, 0, 0, nullptr, 0, nullptr, 0),
              -50);
    // A uniform page has no edges: the library's code, and 1 from the crop of every page.
    EXPECT_EQ(qvfw::PaperCrop(page, desc, 0, 1, 6, 0, points, &cut), kKelvaErrNoEdge);
    EXPECT_EQ(qvfw::PaperCrop_Dazu(page, desc, 0, 1, 6, points, 0, 0, &cut, 0, 0, nullptr, 0, &found, 0), 1);
    EXPECT_EQ(cut, nullptr);
    QvSvcDisposeQVIMG(page);
    qvfw::DisposeHandle(desc);
}

TEST_P(PaperCropSheets, MultiCropIntoTheSlotKeepsThePage) {
    QVIMG* page =
        qvfwtest::MakeImage(600, 500, 24, [](int x, int y, int c) { return uint8_t((x + y + c) % 250); });
    ImageDescriptionExHandle desc = qvfwtest::DescFor(page, 300);
    KELVADOCPOS pos{};
    pos.ptUL = {20, 30}, pos.ptDL = {20, 330}, pos.ptDR = {320, 330}, pos.ptUR = {320, 30};
    QVIMG* cut = nullptr;
    int32_t streaks = 7;
    const OSErr r = qvfw::ExtnXferQvImgWhiteMultiCrop(page, desc, 0, &cut, &streaks, pos);
    EXPECT_EQ(streaks, 7) << "level 0 leaves the streak flag untouched";
    if (bound()) {
        ASSERT_EQ(r, 0);
        EXPECT_EQ(cut->nWidth, 300);
        EXPECT_EQ(cut->pData[size_t(10) * cut->nBPL + 7 * 3], page->pData[size_t(40) * page->nBPL + 27 * 3]);
    } else {
        EXPECT_EQ(r, 1);
        EXPECT_EQ(cut, nullptr);
    }
    EXPECT_EQ(page->nWidth, 600) << "the page stays";
    // A failed cut empties the slot.
    KELVADOCPOS off = pos;
    off.ptUR.x = off.ptDR.x = int64_t(1) << 40;
    EXPECT_EQ(qvfw::ExtnXferQvImgWhiteMultiCrop(page, desc, 0, &cut, &streaks, off), 1);
    EXPECT_EQ(cut, nullptr);
    EXPECT_EQ(qvfw::ExtnXferQvImgWhiteMultiCrop(page, desc, 0, nullptr, nullptr, pos), -50);
    QvSvcDisposeQVIMG(page);
    qvfw::DisposeHandle(desc);
}

TEST(PaperCropReset, FrameworkResetReleasesTheSineTable) {
    qvfwtest::UseBuildLibraryFolder();
    QVSVC_IMAGE_GLOBAL_PARAMS params{};
    params.ucHardWareType = 100;
    ASSERT_EQ(QvSvcImgFrmwkInit(&params, 0), 0u);
    ASSERT_EQ(MakeSinCosTbl(), 0);
    ASSERT_NE(SinCosTable(), nullptr);
    QvSvcImgFrmwkReset(1);
    EXPECT_EQ(SinCosTable(), nullptr);
}

TEST_P(PaperCropSheets, StreakRemovalIsHandedTheDocumentBeforeTheCut) {
    if (!bound()) GTEST_SKIP() << "every cut goes through the primitive library";
    // A bright sheet on a light backing with the dark shade of its upper edge, and a bright streak of
    // dust on the glass over the whole height. The white-backing crop looks for streaks along the shade
    // above the document.
    const SheetLayout layout = LightBacking(0.5, 0);
    const Sheet sheet = *qv::pagegen::renderSheet(layout);
    const auto& ul = sheet.corners[0];
    const auto& ur = sheet.corners[3];
    const int streak = sheet.width / 2;
    struct Case {
        int32_t level;
        int width;
        int32_t flag; // the dirty-glass alarm
        bool cleaned;
    };
    for (const Case& c : {Case{0, 2, 0, false}, Case{1, 2, 0, true}, Case{1, 8, 1, false}}) {
        auto pixel = [&](int x, int y) {
            int v = sheet.grey[size_t(y) * sheet.width + x];
            if (x >= int(ul[0]) && x <= int(ur[0])) {
                const int edge = int(ul[1] + (x - ul[0]) / (ur[0] - ul[0]) * (ur[1] - ul[1]));
                if (y < edge && y > edge - 9) v = 40;
            }
            return x >= streak && x < streak + c.width ? std::min(255, v + 45) : v;
        };
        KELVADOCPOS pos{};
        pos.dSkew = layout.angleDeg;
        tagPOINT* pts = &pos.ptUL;
        for (int k = 0; k < 4; ++k)
            pts[k] = {std::lround(sheet.corners[size_t(k)][0]), std::lround(sheet.corners[size_t(k)][1])};
        QVIMG* page = qvfwtest::MakeImage(sheet.width, sheet.height, 24,
                                          [&](int x, int y, int) { return pixel(x, y); });
        ImageDescriptionExHandle desc = qvfwtest::DescFor(page, 300);
        QVIMG* cut = nullptr;
        int32_t streaks = 0;
        ASSERT_EQ(qvfw::ExtnXferQvImgWhiteMultiCrop(page, desc, c.level, &cut, &streaks, pos), 0);
        ASSERT_NE(cut, nullptr);
        EXPECT_EQ(streaks, c.flag) << c.level << " " << c.width;
        // The page is cleaned in place: the streak no longer stands out of the backing above the sheet.
        const uint8_t* row = page->pData + size_t(5) * page->nBPL;
        EXPECT_EQ(std::abs(int(row[size_t(streak) * 3]) - int(row[size_t(streak - 3) * 3])) <= 15, c.cleaned)
            << c.level << " " << c.width;
        QvSvcDisposeQVIMG(cut);
        QvSvcDisposeQVIMG(page);
        qvfw::DisposeHandle(desc);
    }
}

TEST_P(PaperCropSheets, FedSheetStreaksAreRemovedAlongItsTrailingShade) {
    if (!bound()) GTEST_SKIP() << "every cut goes through the primitive library";
    // The sheet-fed crop of a front face looks for streaks along the shade below the sheet: a narrow
    // streak is removed, a wide one raises the dirty-glass alarm and stays.
    const SheetLayout layout = LightBacking(0.7, 0.7);
    const Sheet sheet = *qv::pagegen::renderFedSheet(layout, kFrontSensorX, kFrontSensorY);
    const int streak = sheet.width / 2;
    for (int width : {2, 8}) {
        QVIMG* page = qvfwtest::MakeImage(sheet.width, sheet.height, 24, [&](int x, int y, int) {
            const int v = sheet.grey[size_t(y) * sheet.width + x];
            return x >= streak && x < streak + width ? std::min(255, v + 45) : v;
        });
        ImageDescriptionExHandle desc = qvfwtest::DescFor(page, 300);
        int64_t points[8] = {};
        KELVADOCPOS found{};
        QVIMG* cut = nullptr;
        int32_t streaks = 7;
        ASSERT_EQ(qvfw::PaperCrop_Dazu(page, desc, 1, 1, 6, points, 0, 0, &cut, 1, 0, &streaks, 0, &found, 0),
                  0);
        ASSERT_NE(cut, nullptr);
        // A faint sheet on a light backing is still placed within two pixels.
        const tagPOINT* p = &found.ptUL;
        for (size_t k = 0; k < 4; ++k)
            EXPECT_LE(std::hypot(double(p[k].x) - sheet.corners[k][0], double(p[k].y) - sheet.corners[k][1]),
                      2.0)
                << k;
        const uint8_t* row = cut->pData + size_t(5) * cut->nBPL;
        EXPECT_EQ(streaks, width == 8 ? 1 : 0) << width;
        EXPECT_EQ(std::abs(int(row[size_t(streak) * 3]) - int(row[size_t(streak - 3) * 3])) <= 15, width == 2)
            << width;
        QvSvcDisposeQVIMG(cut);
        qvfw::DisposeHandle(desc);
    }
}

// A fed sheet on a dark backing is cut to the paper: no line of backing along any side of the cut,
// where the skew measure that follows would take it for a ruled line. The sheet's edges are softened
// as a JPEG scan softens them, and the sheet lies level or turned a little.
TEST_P(PaperCropSheets, TheCutOfAFedSheetHoldsNoBackingAlongItsSides) {
    if (!bound()) GTEST_SKIP() << "every cut goes through the primitive library";
    const int dpi = 300;
    for (double angle : {0.0, 0.2, 0.4, -0.8, -1.6}) {
        SheetLayout layout;
        layout.size = qv::pagegen::kA5;
        layout.angleDeg = angle;
        layout.dpi = dpi;
        layout.backingGrey = 70;
        layout.sheetGrey = 250;
        const Sheet sheet = *qv::pagegen::renderFedSheet(layout, kFrontSensorX, kFrontSensorY);
        // A three-pixel blur across the edges.
        auto grey = [&](int x, int y) { return int(sheet.grey[size_t(y) * sheet.width + x]); };
        QVIMG* page = qvfwtest::MakeImage(sheet.width, sheet.height, 24, [&](int x, int y, int) {
            const int l = grey(std::max(x - 1, 0), y), r = grey(std::min(x + 1, sheet.width - 1), y);
            const int u = grey(x, std::max(y - 1, 0)), d = grey(x, std::min(y + 1, sheet.height - 1));
            return (4 * grey(x, y) + l + r + u + d) / 8;
        });
        ImageDescriptionExHandle desc = qvfwtest::DescFor(page, dpi);
        int64_t points[8] = {};
        KELVADOCPOS found{};
        QVIMG* cut = nullptr;
        int32_t streaks = 0;
        ASSERT_EQ(qvfw::PaperCrop_Dazu(page, desc, 0, 1, 6, points, 0, 0, &cut, 0, 0, &streaks, 0, &found, 0),
                  0)
            << angle;
        ASSERT_NE(cut, nullptr);
        // Each side's outermost line, without the corners the turn leaves white or dark.
        auto backingOn = [&](bool row, int at) {
            const int length = row ? cut->nWidth : cut->nHeight;
            int n = 0;
            for (int i = 10; i < length - 10; ++i) {
                const int x = row ? i : at, y = row ? at : i;
                n += cut->pData[size_t(y) * cut->nBPL + size_t(x) * 3] < 200;
            }
            return n;
        };
        EXPECT_EQ(backingOn(true, 0), 0) << "top, angle " << angle;
        EXPECT_EQ(backingOn(true, cut->nHeight - 1), 0) << "bottom, angle " << angle;
        EXPECT_EQ(backingOn(false, 0), 0) << "left, angle " << angle;
        EXPECT_EQ(backingOn(false, cut->nWidth - 1), 0) << "right, angle " << angle;
        // No paper is given away: the cut keeps the sheet less at most the search's margin.
        const double px = dpi / 25.4;
        EXPECT_NEAR(cut->nWidth, 148 * px, 0.5 * px) << angle;
        EXPECT_NEAR(cut->nHeight, 210 * px, 0.5 * px) << angle;
        // The found position and the crop points are the cut's.
        EXPECT_NEAR(std::hypot(double(found.ptUR.x - found.ptUL.x), double(found.ptUR.y - found.ptUL.y)),
                    cut->nWidth, 1.5);
        EXPECT_NEAR(std::hypot(double(found.ptDL.x - found.ptUL.x), double(found.ptDL.y - found.ptUL.y)),
                    cut->nHeight, 1.5);
        EXPECT_EQ(points[4], found.ptUL.x);
        EXPECT_EQ(points[5], -found.ptUL.y);
        QvSvcDisposeQVIMG(cut);
        qvfw::DisposeHandle(desc);
    }
}
