// Position search on generated sheets: corners and skew of a sheet on a noisy backing, and the upright
// cut made from them.
#include "DocPos.h"
#include "CropGeometry.h"
#include "CropLib.h"
#include "CropLog.h"
#include "DocPosPlan.h"
#include "EdgeSearch.h"

#include "qv/testing/TestEnv.h"
#include <qv/pagegen/PageGen.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace qvfw::crop;
using qv::pagegen::Sheet;
using qv::pagegen::SheetLayout;
using qv::pagegen::SheetSize;

namespace {

// The img header points into pixels and does not own them. Moving a Page keeps the buffer and so
// the pointer; a copied Page would have an img that still points at the source's pixels.
struct Page {
    Sheet sheet;
    std::vector<uint8_t> pixels;
    KELVAIMG img{};
};

// Renders the sheet in grey and widens it to the wanted depth by writing the same grey value into
// each byte of a pixel. A failed render is recorded as a test failure and gives an empty Page with
// a null image.
Page Render(SheetSize size, double angle, int dpi, int depth = 8, int streaks = 0, double shadowMm = 0.4) {
    SheetLayout layout;
    layout.shadowMm = shadowMm;
    layout.size = size;
    layout.angleDeg = angle;
    layout.dpi = dpi;
    layout.streaks = streaks;
    Page page;
    std::string error;
    auto sheet = qv::pagegen::renderSheet(layout, &error);
    EXPECT_TRUE(sheet) << error;
    if (!sheet) return page;
    page.sheet = std::move(*sheet);
    const int w = page.sheet.width, h = page.sheet.height, bpp = depth / 8;
    // Rows are padded up to a multiple of 4 bytes: 827 colour pixels take 2481 bytes and get a row
    // of 2484. The copy below therefore indexes the target by rowBytes and the source by w.
    const int rowBytes = (w * bpp + 3) & ~3;
    page.pixels.assign(size_t(rowBytes) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < bpp; ++c)
                page.pixels[size_t(y) * rowBytes + x * bpp + c] = page.sheet.grey[size_t(y) * w + x];
    page.img =
        KELVAIMG{page.pixels.data(), depth, 0, w, h, rowBytes, rowBytes * h, dpi, dpi, 0, 0, w - 1, h - 1};
    return page;
}

// Search input with the feed sensor on the sheet's leading edge, at the sheet's middle column unless
// the model fixes the column. A face searched turned sees the sheet's trailing edge first.
KELVAGDPINFO Input(const Page& page, int64_t model, int64_t side) {
    // The corners run upper left, lower left, lower right, upper right, so c[0] to c[3] is the top
    // edge and c[1] to c[2] the bottom one.
    const auto& c = page.sheet.corners;
    const double px = page.sheet.dpi / 25.4, lastCol = page.sheet.width - 1, lastRow = page.sheet.height - 1;
    KELVAGDPINFO info{};
    info.lScannerModel = model;
    info.lScanSide = side;
    const bool turned = (model == 1 && side == 0) || model == 2 || (model == 4 && side == 0);
    // Row at which the edge from a to b crosses column x, by linear interpolation. The two ends
    // must differ in x, which holds for the top and bottom edges it is used on.
    const auto rowAt = [](const std::array<double, 2>& a, const std::array<double, 2>& b, double x) {
        return a[1] + (b[1] - a[1]) * (x - a[0]) / (b[0] - a[0]);
    };
    double col = (c[0][0] + c[3][0]) / 2; // on the page as given
    // Model 1 has its sensor 101.6 mm from the side, which is column 1200 at 300 dpi. On a turned
    // face that distance counts from the right, so the mirrored searchCol below comes out at 101.6
    // mm again.
    if (model == 1) col = turned ? lastCol - 101.6 * px : 101.6 * px;
    const double searchCol = turned ? lastCol - col : col;
    // A turned face gives its sensor position from the other end of a 220 mm span: for model 1
    // that is 220 - 101.6 = 118.4.
    info.dSensorPosX = turned ? 220 - searchCol / px : searchCol / px;
    // For a turned face the leading edge is the sheet's bottom edge, measured upwards from the
    // last row of the page.
    info.dSensorPosY = (turned ? lastRow - rowAt(c[1], c[2], col) : rowAt(c[0], c[3], col)) / px;
    return info;
}

// Distance in pixels of the worst of the four corners. The points are read as an array starting at
// ptUL, so they must lie in memory in the same order as Sheet::corners. The search returns y
// negated, hence the minus sign.
double CornerError(const KELVADOCPOS& pos, const Sheet& sheet) {
    const tagPOINT* pts = &pos.ptUL;
    double worst = 0;
    for (int i = 0; i < 4; ++i)
        worst = std::max(worst, std::hypot(double(pts[i].x) - sheet.corners[i][0],
                                           double(-pts[i].y) - sheet.corners[i][1]));
    return worst;
}

// Lists each corner as found/true for the failure message, with y turned back into a row so that
// both halves compare directly.
std::string Describe(const KELVADOCPOS& pos, const Sheet& sheet) {
    std::string out;
    const tagPOINT* pts = &pos.ptUL;
    for (int i = 0; i < 4; ++i)
        out += " (" + std::to_string(pts[i].x) + "," + std::to_string(-pts[i].y) + ")/(" +
               std::to_string(sheet.corners[i][0]) + "," + std::to_string(sheet.corners[i][1]) + ")";
    return out;
}

struct Case {
    const char* name;
    SheetSize size;
    double angle;
    int dpi;
    int depth = 8;
    int streaks = 0;
};

// GoogleTest finds this by argument lookup and prints the case name in place of the raw bytes of
// the struct, so it has to stay in the same namespace as Case.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class DocPosSheets : public ::testing::TestWithParam<Case> {};

} // namespace

// Runs each sheet through ten pairs of model and side on one and the same page. A pair that left
// the pixels changed would therefore disturb the pairs after it as well as the final comparison.
TEST_P(DocPosSheets, CornersAndSkewOfTheSheet) {
    const Case& c = GetParam();
    Page page = Render(c.size, c.angle, c.dpi, c.depth, c.streaks);
    const std::vector<uint8_t> before = page.pixels;
    // Every corner within two pixels of the sheet's.
    const double tolerance = 2.0;
    for (auto [model, side] : {std::pair<int64_t, int64_t>{0, 0},
                               {0, 1},
                               {1, 0},
                               {1, 1},
                               {2, 0},
                               {2, 1},
                               {3, 0},
                               {3, 1},
                               {4, 0},
                               {4, 1}}) {
        // The input is built anew for each pair, because model and side decide whether the face is
        // turned and with it where the sensor sees the edge.
        KELVAGDPINFO info = Input(page, model, side);
        KELVADOCPOS pos{};
        ASSERT_EQ(KelvaGetDocPos(&page.img, &info, nullptr, &pos), 0)
            << "model " << model << " side " << side;
        // The skew may be off by a tenth of a degree; the extra 1e-9 lets a difference of exactly
        // 0.1 pass in spite of floating point rounding.
        EXPECT_NEAR(pos.dSkew, c.angle, 0.1 + 1e-9) << "model " << model << " side " << side;
        EXPECT_LE(CornerError(pos, page.sheet), tolerance)
            << "model " << model << " side " << side << Describe(pos, page.sheet);
        int32_t word = 0;
        KelvaGetInfo(&word);
        // Of the two bits under the mask only the lower may be set. The tests that bring in the
        // second search expect both, 0x30000000.
        EXPECT_EQ(word & 0x30000000, 0x10000000) << "the standard search alone";
    }
    EXPECT_EQ(page.pixels, before) << "a turned face is turned back";
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, DocPosSheets,
    ::testing::Values(
        Case{"A4_0_300", qv::pagegen::kA4, 0, 300}, Case{"A4_p07_200", qv::pagegen::kA4, 0.7, 200},
        Case{"A4_m25_300", qv::pagegen::kA4, -2.5, 300}, Case{"A5_p5_300", qv::pagegen::kA5, 5, 300},
        Case{"A5_m07_200", qv::pagegen::kA5, -0.7, 200}, Case{"Card_p25_300", qv::pagegen::kCard, 2.5, 300},
        Case{"Card_m5_200", qv::pagegen::kCard, -5, 200}, Case{"A4_p25_600", qv::pagegen::kA4, 2.5, 600},
        Case{"Card_m07_600", qv::pagegen::kCard, -0.7, 600},
        Case{"A5_m5_300_colour", qv::pagegen::kA5, -5, 300, 24},
        Case{"A5_p07_300_streaks", qv::pagegen::kA5, 0.7, 300, 8, 3},
        Case{"Card_m25_300_streaks", qv::pagegen::kCard, -2.5, 300, 8, 40}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocPos, WithoutEdgeShadowsTheSecondSearchFindsTheSheet) {
    // Without a step at the trailing edge the standard search drops the bottom points and gives up.
    Page page = Render(qv::pagegen::kA5, 2.5, 300, 8, 0, 0.0);
    // Model 0 with side 0 is a face that is not turned, so the sensor row is taken from the
    // sheet's top edge.
    KELVAGDPINFO info = Input(page, 0, 0);
    KELVADOCPOS pos{};
    ASSERT_EQ(KelvaGetDocPos(&page.img, &info, nullptr, &pos), 0);
    int32_t word = 0;
    KelvaGetInfo(&word);
    // Both bits are set, so a result within the tolerances below is not enough: the test also
    // fails if the standard search managed alone.
    EXPECT_EQ(word & 0x30000000, 0x30000000);
    EXPECT_NEAR(pos.dSkew, 2.5, 0.1 + 1e-9);
    EXPECT_LE(CornerError(pos, page.sheet), 2.0) << Describe(pos, page.sheet);
}

TEST(DocPos, ReceiptAndMergedSearches) {
    Page page = Render(qv::pagegen::kReceipt, -0.7, 200);
    KELVAGDPINFO info = Input(page, 0, 0);
    KELVADOCPOS pos{};
    ASSERT_EQ(KelvaGetDocPos(&page.img, &info, nullptr, &pos), 0);
    // The flag is a global that outlives the call. It is expected true here and false after the A5
    // page below, which shows that a later search does not inherit the value of an earlier one.
    EXPECT_TRUE(g_bRecieptSize);
    EXPECT_NEAR(pos.dSkew, -0.7, 0.1 + 1e-9);
    EXPECT_LE(CornerError(pos, page.sheet), 2.0) << Describe(pos, page.sheet);

    // Both searches, merged: the lower corners of the two agree, so the standard one stands.
    Page a5 = Render(qv::pagegen::kA5, 0.7, 200);
    info = Input(a5, 0, 0);
    // This field asks for both searches, even on a sheet with edge shadows that the standard
    // search finds alone in the tests above.
    info.ucNonSepMode = 1;
    ASSERT_EQ(KelvaGetDocPos(&a5.img, &info, nullptr, &pos), 0);
    EXPECT_FALSE(g_bRecieptSize);
    int32_t word = 0;
    KelvaGetInfo(&word);
    EXPECT_EQ(word & 0x30000000, 0x30000000);
    EXPECT_LE(CornerError(pos, a5.sheet), 2.0) << Describe(pos, a5.sheet);
}

TEST(DocPos, AdjustedPositionAndBadInput) {
    Page page = Render(qv::pagegen::kCard, 0, 300);
    KELVAGDPINFO info = Input(page, 0, 0);
    KELVADOCPOS found{}, adjusted{}, grown{};
    ASSERT_EQ(KelvaGetDocPos(&page.img, &info, nullptr, &found), 0);
    // The same card is searched again through the adjusting entry point. With a skew of 0 and no
    // adjustment the corners must agree with the plain search, apart from the sign of y.
    ASSERT_EQ(KelvaGetDocPos2(&page.img, &info, KELVACRPPR_MOD_NORMAL, nullptr, &adjusted), 0);
    // Rows, not negated.
    EXPECT_EQ(adjusted.ptUL.y, -found.ptUL.y);
    EXPECT_EQ(adjusted.ptDL.x, found.ptDL.x);
    info.lAdjPosMm = 50;
    ASSERT_EQ(KelvaGetDocPos2(&page.img, &info, KELVACRPPR_MOD_NORMAL, nullptr, &grown), 0);
    // 50 tenths are 5 mm, or 59 pixels at 300 dpi. A positive adjustment widens the cut, so the
    // left corner moves to a smaller x.
    EXPECT_NEAR(double(adjusted.ptUL.x - grown.ptUL.x), 5 * 300 / 25.4, 1.0); // 50 tenths of a mm

    // The limits are tried one step outside: 50 was accepted just above, 51 and -51 must not be.
    // The depth rows use an adjustment of 0, so that the depth alone is the reason for the error.
    struct Bad {
        const char* what;
        int64_t adjust;
        int depth;
        int32_t expect;
    } cases[] = {{"adjust 51", 51, 8, kKelvaErrParam},
                 {"adjust -51", -51, 8, kKelvaErrParam},
                 {"depth 1", 0, 1, kKelvaErrParam},
                 {"depth 32", 0, 32, kKelvaErrParam}};
    for (const Bad& b : cases) {
        // Only the header is copied and the pixels are still the 8-bit ones. Depth 32 has to be
        // refused before any pixel is read, as four bytes a pixel would run past the buffer.
        KELVAIMG img = page.img;
        img.nDepth = b.depth;
        KELVAGDPINFO in = info;
        in.lAdjPosMm = b.adjust;
        EXPECT_EQ(KelvaGetDocPos(&img, &in, nullptr, &found), b.expect) << b.what;
        EXPECT_EQ(KelvaGetDocPos2(&img, &in, 0, nullptr, &found), b.expect) << b.what;
    }
    // The other arguments are valid in each of these calls, so the error comes from the one null
    // pointer.
    EXPECT_EQ(KelvaGetDocPos(nullptr, &info, nullptr, &found), kKelvaErrParam);
    EXPECT_EQ(KelvaGetDocPos(&page.img, nullptr, nullptr, &found), kKelvaErrParam);
    EXPECT_EQ(KelvaGetDocPos(&page.img, &info, nullptr, nullptr), kKelvaErrParam);

    // A uniform page has no edge; a page of 20 mm is too small.
    std::vector<uint8_t> flat(size_t(page.img.nLineBytes) * page.img.nHeight, 120);
    // The flat page keeps the size, row length and resolution of the card's page, so the missing
    // edge is the only difference.
    KELVAIMG uniform = page.img;
    uniform.pData = flat.data();
    info.lAdjPosMm = 0;
    EXPECT_EQ(KelvaGetDocPos(&uniform, &info, nullptr, &found), kKelvaErrNoEdge);
    KELVAIMG small = page.img;
    // 20 mm at 300 dpi are 236.2 pixels, rounded to 236, which is 19.98 mm and so just under the
    // limit. Narrowing the header is enough, since the row length still leads to the right start
    // of each row.
    small.nWidth = int32_t(300 * 20 / 25.4 + 0.5);
    EXPECT_EQ(KelvaGetDocPos(&small, &info, nullptr, &found), kKelvaErrSmallImage);
}

TEST(DocPos, StreaksGiveNoEdgePoints) {
    // A page at the working resolution with dark streaks over its whole height, on the backing and
    // across the sheet: every left and right point lies on the sheet's side, on both edge paths.
    Page page = Render(qv::pagegen::kA5, 0.7, 100, 8, 6);
    // Makes sure that the streaks were drawn; without them the checks below would pass and prove
    // nothing.
    ASSERT_EQ(page.sheet.streakColumns.size(), 6u);
    const auto& c = page.sheet.corners;
    // Column at which a side crosses the given row. Unlike the search's points, the sheet's
    // corners hold rows that are not negated, and edge points are compared in rows too.
    auto sideAt = [&](const std::array<double, 2>& a, const std::array<double, 2>& b, double row) {
        return a[0] + (b[0] - a[0]) * (row - a[1]) / (b[1] - a[1]);
    };
    for (int32_t path : {0, 1}) {
        // The edge steps are called directly and not through KelvaGetDocPos, so the test sets
        // these globals itself, and does so for each path because they keep their values between
        // calls.
        gbTatesujiJudge = true;
        gnYokoSuji = path;
        gbTekari = false;
        PointList h, v;
        if (path == 0) {
            std::vector<uint8_t> ref(size_t(page.img.nWidth));
            // Each path has its own preparation, which must run first: its result, ref here and
            // margins in the other branch, is an input of the edge step.
            MakeStdData(&page.img, ref.data());
            ASSERT_EQ(GetEdgeH1(&page.img, ref.data(), false, &h), 0);
        } else {
            MarginData margins;
            Finch_MakeStdData(&page.img, &margins);
            ASSERT_EQ(Finch_GetEdgeH(&page.img, margins, false, &h), 0);
        }
        // Keeps the loop below from passing on an empty or nearly empty list.
        ASSERT_GT(h.size(), 100u) << "path " << path;
        for (const EDGEPOINT& p : h) {
            const double row = double(p.y);
            // The band is taken from the two left corners, drawn in by 2 rows at each end, and is
            // used for the points of both sides.
            if (row < c[0][1] + 2 || row > c[1][1] - 2) continue; // rows past a corner
            const double side = p.side == kSideLeft ? sideAt(c[0], c[1], row) : sideAt(c[3], c[2], row);
            EXPECT_NEAR(double(p.x), side, 3.0) << "path " << path << " side " << p.side << " row " << p.y;
        }
    }
}

namespace {

// The offsets x and y are in pixels and give the upper left corner of the whole rendered sheet,
// its margin included, not of the document in it.
struct Placed {
    Sheet sheet;
    int x, y;
};

// Sheets pasted onto one backing at the given offsets; the truth corners move with them.
Page Compose(std::vector<Placed> sheets, int dpi) {
    // The page becomes the smallest one that holds all sheets at their offsets, so offsets must
    // not be negative.
    int w = 0, h = 0;
    for (const Placed& p : sheets)
        w = std::max(w, p.x + p.sheet.width), h = std::max(h, p.y + p.sheet.height);
    Page page;
    page.pixels.assign(size_t(w) * h, 110);
    // Gives the backing a noise of 106 to 114 that depends only on the pixel's index, so each run
    // sees the same page. Without it the gaps between the sheets would be perfectly flat.
    for (size_t i = 0; i < page.pixels.size(); ++i)
        page.pixels[i] = uint8_t(106 + (i * 2654435761u >> 13) % 9);
    // Whole sheets are copied with their own backing around them. Where two overlap, the later one
    // in the list wins.
    for (const Placed& p : sheets)
        for (int y = 0; y < p.sheet.height; ++y)
            std::copy_n(&p.sheet.grey[size_t(y) * p.sheet.width], p.sheet.width,
                        &page.pixels[size_t(p.y + y) * w + p.x]);
    // Rows are packed here, with w as the row length, so the searches also meet row lengths that
    // are not a multiple of 4. The sheet member stays empty: callers compare against their Placed
    // list.
    page.img = KELVAIMG{page.pixels.data(), 8, 0, w, h, w, w * h, dpi, dpi, 0, 0, w - 1, h - 1};
    return page;
}

Sheet Card(double angle, int dpi, SheetSize size = qv::pagegen::kCard, double marginMm = 12) {
    SheetLayout layout;
    layout.size = size;
    layout.angleDeg = angle;
    layout.dpi = dpi;
    layout.shadowMm = 0.4;
    layout.marginMm = marginMm;
    return *qv::pagegen::renderSheet(layout);
}

} // namespace

TEST(MultiDocPos, ThreeCardsComeBackTopmostFirst) {
    const int dpi = 200;
    // The three angles differ, so a result put in the wrong place also fails the skew check and
    // not just the corner check.
    const Sheet a = Card(1.5, dpi), b = Card(-2.5, dpi), c = Card(0.7, dpi);
    // b to the right of a and lower, c below both.
    const std::vector<Placed> placed = {{b, a.width, 150}, {c, a.width / 2, 150 + b.height}, {a, 0, 0}};
    Page page = Compose(placed, dpi);
    KELVAGDPINFO info{};
    info.dSensorPosY = 10;
    KELVAMULTIDOCPOS multi{};
    ASSERT_EQ(GetMultiDocPos(&page.img, &info, &multi), 0);
    ASSERT_EQ(multi.iDocNum, 3);
    // The list was given as b, c, a and is expected back as a, b, c. With the input already
    // sorted, a search that kept the order of its input would pass unnoticed.
    const Placed* expect[3] = {&placed[2], &placed[0], &placed[1]};
    const double tolerance = 2.0;
    for (int i = 0; i < 3; ++i) {
        // Works on a copy, because the corners are moved from the sheet's own coordinates to those
        // of the composed page.
        Sheet truth = expect[i]->sheet;
        for (auto& corner : truth.corners)
            corner[0] += expect[i]->x, corner[1] += expect[i]->y;
        EXPECT_NEAR(multi.stDocPos[i].dSkew, truth.angleDeg, 0.1 + 1e-9) << i;
        EXPECT_LE(CornerError(multi.stDocPos[i], truth), tolerance)
            << i << Describe(multi.stDocPos[i], truth);
        EXPECT_EQ(multi.iCondition[i], 0) << i;
    }

    // Through the entry point: each document adjusted into its rectangle to cut (rows).
    KELVAMULTIDOCPOS adjusted{};
    info.dSensorPosY = 10;
    ASSERT_EQ(KelvaGetDocPosMulti(&page.img, &info, KELVACRPPR_MOD_NORMAL, nullptr, &adjusted), 0);
    ASSERT_EQ(adjusted.iDocNum, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(adjusted.stDocPos[i].ptUL.y, 0) << "rows, not negated";
        // A card is 85.6 mm wide, or 674 pixels at 200 dpi. The cut may differ by 1 mm, about 8
        // pixels, in either direction.
        EXPECT_NEAR(double(adjusted.stDocPos[i].ptUR.x - adjusted.stDocPos[i].ptUL.x), 85.6 * dpi / 25.4,
                    1.0 * dpi / 25.4);
    }
    EXPECT_EQ(KelvaGetDocPosMulti(&page.img, &info, 0, nullptr, nullptr), kKelvaErrParam);

    // With the step dumps on: the multi record and the boxes and documents drawn.
    namespace fs = std::filesystem;
    // Joining with an empty name leaves a separator at the end of the path, so that a file name
    // can be put straight after g_szLogPath.
    const fs::path folder = fs::path(qv::testing::makeTempDir("cropmulti")) / "";
    std::snprintf(g_szLogPath, sizeof g_szLogPath, "%s", folder.string().c_str());
    g_iLogMode = 4, g_iLogMax = 1, g_iLogCount = 0;
    const int32_t r = KelvaGetDocPosMulti(&page.img, &info, KELVACRPPR_MOD_EXPAND, nullptr, &adjusted);
    // Switched off before the results are looked at, since the setting is global and later tests
    // would go on writing dumps.
    g_iLogMode = 0;
    EXPECT_EQ(r, 0);
    // If the log cannot be opened, the string stays empty and each of the searches in it fails, so
    // no separate check is needed.
    std::ifstream in(folder / "KelvaCrppr.log");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("(In)ImageAdjustMode    : KELVACRPPR_MOD_EXPAND"), std::string::npos);
    EXPECT_NE(log.find("(Out)Crop Document Num : 3"), std::string::npos);
    EXPECT_NE(log.find("(Out)Result Image No   : 2"), std::string::npos);
    EXPECT_NE(log.find("Multi Second GetEdge START"), std::string::npos);
    for (const char* name :
         {"SM00_01_GetMiniImg.bmp", "SM01_00_GetEdge.bmp", "SM01_03_GetPartArea.bmp",
          "SM00_10_GetDocProcArea.bmp", "SM00_20_GetDocMulti.bmp", "SM00_21_GetDocResult.bmp"})
        EXPECT_TRUE(fs::exists(folder / name)) << name;
}

TEST(MultiDocPos, AtMostFortyDocuments) {
    // 42 small documents in a grid: the 41st box is never searched.
    const int dpi = 100;
    std::vector<Placed> placed;
    // The documents are 25 mm square, clear of the 20 mm below which a cut is refused.
    const Sheet doc = Card(0, dpi, SheetSize{25, 25}, 5);
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 7; ++col)
            placed.push_back({doc, col * doc.width, row * doc.height});
    Page page = Compose(placed, dpi);
    KELVAGDPINFO info{};
    info.dSensorPosY = 5;
    KELVAMULTIDOCPOS multi{};
    ASSERT_EQ(GetMultiDocPos(&page.img, &info, &multi), 0);
    EXPECT_EQ(multi.iDocNum, kKelvaMaxDocs);
    // Documents of one grid row share their top row, so the order may be off by up to 2 pixels of
    // measuring error. The y values are negated back into rows first.
    for (int i = 1; i < multi.iDocNum; ++i)
        EXPECT_LE(-multi.stDocPos[i - 1].ptUL.y, -multi.stDocPos[i].ptUL.y + 2) << "topmost first";
}

TEST(DocPos, SearchRecordsAndStepDumps) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(qv::testing::makeTempDir("croppos")) / "";
    std::snprintf(g_szLogPath, sizeof g_szLogPath, "%s", folder.string().c_str());
    g_iLogMode = 4, g_iLogMax = 2, g_iLogCount = 0;
    Page page = Render(qv::pagegen::kCard, 2.5, 200);
    KELVAGDPINFO info = Input(page, 1, 0); // a turned face
    KELVADOCPOS pos{};
    const int32_t r = KelvaGetDocPos(&page.img, &info, nullptr, &pos);
    // The reset stands before the assertion on purpose: a failing ASSERT leaves the test at once
    // and would keep the dumps on for the tests that follow.
    g_iLogMode = 0;
    ASSERT_EQ(r, 0);
    std::ifstream in(folder / "KelvaCrppr.log");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("FILE No.1"), std::string::npos);
    EXPECT_NE(log.find("[KelvaGetDocPos]"), std::string::npos);
    EXPECT_NE(log.find("(In)Scanner Model      : 1"), std::string::npos);
    EXPECT_NE(log.find("(Out)Return Code       : 0"), std::string::npos);
    EXPECT_NE(log.find("GetMiniImg START"), std::string::npos);
    // The GetRotationS image belongs to the turned face chosen above, model 1 with side 0.
    for (const char* name : {"KelvaCrpprPos001.raw", "ST00_00_GetRotationS.bmp", "ST00_01_GetMiniImg.bmp",
                             "ST01_01_Edge1st4mm.bmp", "ST01_04_SLs3rd.bmp", "001ST01_06_Pnt4.bmp",
                             "001ST00_10_GetDocPos.bmp", "001ST00_21_GetDocResult.bmp"})
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    // The dump draws on a copy: the page is as it was.
    Page fresh = Render(qv::pagegen::kCard, 2.5, 200);
    // Rendering the same layout twice gives the same pixels, so the fresh page stands for the one
    // before the search. This also covers the turning back of the face.
    EXPECT_EQ(page.pixels, fresh.pixels);
}

TEST(StraightLines, PointsAtThePageScaleVoteAtTheWorkingScale) {
    // The outline of a 600 x 800 rectangle turned by 2 degrees, every 10 px, on a working image; the
    // same points at 3 and 6 times the scale give the same lines with distances 3 and 6 times as long,
    // and far points outside the working image's size never write outside the accumulator.
    const double a = 2 * 3.141592654 / 180, c = std::cos(a), s = std::sin(a);
    PointList h, v;
    // Turns a point of the upright rectangle about its upper left corner and shifts that corner to
    // (200, 150). The upper right corner (600, 0) becomes (800, 171) after rounding.
    auto add = [&](PointList* list, double x, double y, int64_t side) {
        list->push_back(
            {int64_t(std::lround(200 + x * c - y * s)), int64_t(std::lround(150 + x * s + y * c)), side});
    };
    for (int y = 0; y <= 800; y += 10)
        add(&h, 0, y, kSideLeft), add(&h, 600, y, kSideRight);
    for (int x = 0; x <= 600; x += 10)
        add(&v, x, 0, kSideTop), add(&v, x, 800, kSideBottom);
    // A global that is set by hand here, since GetStraightLine is called without the search around
    // it.
    gnRhDiff = 25;
    STRTLINE base[4];
    double skew = 0;
    // The return value is the number of lines, one for each side of the rectangle.
    ASSERT_EQ(GetStraightLine(1100, h, v, 1.0, true, base, &skew), 4);
    EXPECT_NEAR(skew, 2.0, 0.1 + 1e-9);
    for (int factor : {3, 6}) {
        // The points are scaled on copies, so that factor 6 starts from the original points and
        // not from those already multiplied by 3.
        PointList hs = h, vs = v;
        for (PointList* list : {&hs, &vs})
            for (EDGEPOINT& p : *list)
                p.x *= factor, p.y *= factor;
        STRTLINE lines[4];
        double scaledSkew = 0;
        ASSERT_EQ(GetStraightLine(1100, hs, vs, double(factor), true, lines, &scaledSkew), 4) << factor;
        // Scaling moves the lines but does not turn them, so the angle must be the same value and
        // not merely close.
        EXPECT_DOUBLE_EQ(scaledSkew, skew) << factor;
        // Both sets are sorted before they are intersected, so that corner i means the same corner
        // in each. On the second pass base is already sorted, and sorting it again must succeed
        // too.
        ASSERT_EQ(SortStraightLine(base), 0);
        ASSERT_EQ(SortStraightLine(lines), 0);
        tagPOINT c1[4], c2[4];
        ASSERT_EQ(GetAllXPoints4(base, c1), 0);
        ASSERT_EQ(GetAllXPoints4(lines, c2), 0);
        for (int i = 0; i < 4; ++i) {
            // Allows one pixel of the working image, scaled up, and one more for rounding: 4
            // pixels at factor 3 and 7 at factor 6.
            EXPECT_NEAR(double(c2[i].x), double(c1[i].x) * factor, factor + 1.0) << factor << " corner " << i;
            EXPECT_NEAR(double(c2[i].y), double(c1[i].y) * factor, factor + 1.0) << factor << " corner " << i;
        }
    }
    // A size far too small for the points: the accumulator grows to hold every vote.
    STRTLINE small[4];
    EXPECT_EQ(GetStraightLine(10, h, v, 1.0, true, small, &skew), 4);
}

TEST(EdgePoints, RefinementWindowsStayInsideThePage) {
    // Points on the very border of a small page: their windows are clamped into the page.
    Page page = Render(qv::pagegen::kCard, 0, 100);
    const int64_t w = page.img.nWidth, hgt = page.img.nHeight;
    // The points lie in the first and last columns, or one beside them, and near the top and
    // bottom rows, so a window centred on them would reach past the border.
    PointList h = {{0, 10, kSideLeft}, {w - 1, 10, kSideRight}, {1, hgt - 3, kSideLeft}};
    PointList v = {{10, 0, kSideTop}, {10, hgt - 1, kSideBottom}, {w - 2, 1, kSideTop}};
    ASSERT_EQ(GetEdgeH2(&page.img, &h), 0);
    ASSERT_EQ(GetEdgeV2(&page.img, &v, false), 0);
    for (const EDGEPOINT& p : h)
        EXPECT_TRUE(p.x >= -1 && p.x < w) << p.x;
    for (const EDGEPOINT& p : v)
        EXPECT_TRUE(p.y >= 1 - gn1500um && p.y < hgt) << p.y;
}

TEST(MultiDocPos, AdjustmentFailuresOfOneOrSeveralDocuments) {
    // A document of 19 mm sits in a box of more than 20 mm and is found, but its cut is below 20 mm.
    const int dpi = 100;
    const Sheet small = Card(0, dpi, SheetSize{19, 19}, 8), card = Card(0, dpi);
    KELVAGDPINFO info{};
    info.dSensorPosY = 5;
    KELVAMULTIDOCPOS multi{};
    Page one = Compose({{small, 0, 0}}, dpi);
    // With a single document its failure becomes the result of the whole call.
    EXPECT_EQ(KelvaGetDocPosMulti(&one.img, &info, KELVACRPPR_MOD_NORMAL, nullptr, &multi),
              kKelvaErrFewEdges);

    Page two = Compose({{small, 0, 0}, {card, small.width, 0}}, dpi);
    // With a second document that can be cut the call succeeds, and the failure is found only in
    // that document's iCondition. Callers have to check it for each one.
    ASSERT_EQ(KelvaGetDocPosMulti(&two.img, &info, KELVACRPPR_MOD_NORMAL, nullptr, &multi), 0);
    ASSERT_EQ(multi.iDocNum, 2);
    int failed = 0;
    for (int i = 0; i < 2; ++i)
        failed += multi.iCondition[i] == kKelvaErrFewEdges;
    // Counts the failures, so the test does not depend on which slot the small document lands in.
    EXPECT_EQ(failed, 1);

    // After the module is disposed the next search builds its table again.
    EXPECT_TRUE(DisposeModule());
    EXPECT_EQ(KelvaGetDocPosMulti(&two.img, &info, KELVACRPPR_MOD_NORMAL, nullptr, &multi), 0);
    EXPECT_NE(SinCosTable(), nullptr);
}

TEST(DocPos, ArbitraryPagesGiveAResultCode) {
    // Noise, stripes and random blocks: every search ends with one of the library's codes.
    std::mt19937 rng(7);
    for (int round = 0; round < 24; ++round) {
        const int dpi = round % 3 == 0 ? 150 : 200;
        // Both sides are 200 to 699 pixels. Even 200 pixels at 200 dpi are 25.4 mm, so no page
        // falls under the 20 mm limit and the searches get past that check.
        const int w = 200 + int(rng() % 500), h = 200 + int(rng() % 500);
        std::vector<uint8_t> px(size_t(w) * h);
        for (auto& p : px)
            p = uint8_t(round % 2 ? rng() % 256 : 110 + rng() % 9);
        // The limit is drawn again on each pass, so a page gets between none and five blocks.
        // Moving the draw out of the loop would change all pages after it.
        for (int b = 0; b < int(rng() % 6); ++b) {
            const int x0 = int(rng() % w), y0 = int(rng() % h), bw = int(rng() % w), bh = int(rng() % h);
            const uint8_t v = uint8_t(rng() % 256);
            // Blocks are clipped at the right and bottom borders; a width or height of 0 draws
            // nothing.
            for (int y = y0; y < std::min(h, y0 + bh); ++y)
                for (int x = x0; x < std::min(w, x0 + bw); ++x)
                    px[size_t(y) * w + x] = v;
        }
        KELVAIMG img{px.data(), 8, 0, w, h, w, w * h, dpi, dpi, 0, 0, w - 1, h - 1};
        KELVAGDPINFO info{};
        info.lScannerModel = round % 5;
        info.lScanSide = round % 2;
        // The sensor can land well off the page: up to 199 mm across, where the narrowest page is
        // only 25.4 mm wide.
        info.dSensorPosX = double(rng() % 200);
        info.dSensorPosY = double(rng() % 20);
        info.ucNonSepMode = round % 4 == 3;
        KELVADOCPOS pos{};
        const int32_t r = KelvaGetDocPos2(&img, &info, int32_t(round % 4), nullptr, &pos);
        EXPECT_TRUE(r == 0 || r == -1 || r == -3 || r == -4 || r == -8 || r == -9) << round << " " << r;
        KELVAMULTIDOCPOS multi{};
        const int32_t m = KelvaGetDocPosMulti(&img, &info, 0, nullptr, &multi);
        EXPECT_TRUE(m == 0 || m == -1 || m == -3 || m == -4 || m == -8 || m == -9) << round << " " << m;
        // Checked after failed calls as well, which is why multi starts zeroed.
        EXPECT_LE(multi.iDocNum, kKelvaMaxDocs);
    }
}
