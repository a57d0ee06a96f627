// The text-line detector on generated spreads and sheets against their truth, and its driver's steps:
// the book region, the interpolation of the rows into the line set with the page curves, the
// refusals.
#include "BBLine.h"
#include "BookTestSupport.h"
#include "ThrownCode.h"

#include "qv/pagegen/BookSpread.h"

#include <memory>

using namespace booktest;
using qv::pagegen::BookSpread;

namespace {

// The detector's image of a spread (blue, green, red) and its true model.
struct Scene {
    std::vector<unsigned char> bgr;
    std::unique_ptr<dewarp::DEWARP> model = std::make_unique<dewarp::DEWARP>();
    explicit Scene(const BookSpread& s) {
        bgr.resize(s.rgb.size());
        for (size_t i = 0; i < s.rgb.size(); i += 3) {
            bgr[i] = s.rgb[i + 2];
            bgr[i + 1] = s.rgb[i + 1];
            bgr[i + 2] = s.rgb[i];
        }
        for (int i = 0; i < 6; ++i) {
            model->x[i] = s.points[size_t(i)][0];
            model->y[i] = s.points[size_t(i)][1];
        }
        // The top and bottom edges, one sample a column from points 0 and 3.
        for (int edge = 0; edge < 2; ++edge) {
            double* samples = edge == 0 ? model->top : model->bottom;
            const int x0 = int(model->x[edge * 3]);
            for (int c = 2 * edge; c < 2 * edge + 2; ++c)
                for (size_t i = 0; i < s.curves[size_t(c)].size(); ++i) {
                    const int j = s.curveStart[size_t(c)] + int(i) - x0;
                    if (j >= 0 && j < LIBDEWARP_MAX_SAMPLES) samples[j] = s.curves[size_t(c)][i];
                }
        }
    }
};

qv::pagegen::BookSpreadLayout layoutOf(int n, bool sheet, int dpi) {
    qv::pagegen::BookSpreadLayout l;
    l.dpi = dpi;
    l.sagMm = sheet ? 4 + n % 5 * 2 : 3 + n % 6 * 2;
    l.tiltDeg = n % 2 ? -3.5 : 3.5;
    l.cameraMm = 450;
    l.profile = n % 3 == 1 ? qv::pagegen::BookProfile::Spline : qv::pagegen::BookProfile::Cylinder;
    l.seed = 300 + n + (sheet ? 50 : 0);
    l.sheet = sheet;
    if (sheet) l.pageWidthMm = 180;
    if (!sheet && n % 5 == 4) l.outerCutMm = 5;
    return l;
}

// Truth lines covered by a found line: one running within half the line's height of the truth's
// middle along at least half the truth's length.
struct Coverage {
    int covered = 0, total = 0;
};

Coverage coverage(const BookSpread& s, const tagLINE_INFO& info) {
    Coverage c;
    for (const qv::pagegen::BookLineTruth& t : s.lines) {
        if (t.image.size() < 2) continue;
        const double height = std::fabs(t.flat[2][1] - t.flat[0][1]) > 1
                                  ? std::fabs(t.flat[2][1] - t.flat[0][1])
                                  : std::fabs(t.flat[3][1] - t.flat[0][1]);
        const double tolerance = 0.5 * std::max(height, 4.0);
        // The truth's middle, one row a column.
        std::vector<double> row;
        const int a = int(std::ceil(t.image.front()[0])), b = int(std::floor(t.image.back()[0]));
        if (b - a < 10) continue;
        for (int x = a, k = 0; x <= b; ++x) {
            while (k + 2 < int(t.image.size()) && t.image[size_t(k) + 1][0] < x)
                ++k;
            const auto& p = t.image[size_t(k)];
            const auto& q = t.image[size_t(k) + 1];
            row.push_back(p[1] + (q[1] - p[1]) * (x - p[0]) / std::max(q[0] - p[0], 1e-9));
        }
        // Only the part inside the picture counts.
        const int first = std::max(a, 0), last = std::min(b, s.width - 1);
        if (last - first < 10) continue;
        ++c.total;
        bool found = false;
        for (int block = 0; block < 2 && !found; ++block)
            for (int k = 1; k + 1 < info.iLineNum[block] && !found; ++k) {
                const stLineCurve& l = info.curve[block * LIBDEWARP_BLOCK_LINES + k];
                int along = 0;
                for (int x = std::max(first, l.iStartX); x <= std::min(last, l.iEndX); ++x)
                    if (std::fabs(l.fY[x - l.iStartX] - row[size_t(x - a)]) <= tolerance) ++along;
                found = along >= (last - first + 1) / 2;
            }
        c.covered += found;
    }
    return c;
}

} // namespace

// The quality measure over twenty spreads and ten sheets: at least 80 % of the truth's lines covered. It
// does not hold yet (the figures it prints are in the line detector's notes), so it runs only when asked
// for. Each run names the resolution of the pictures and the paths of the detector: 100 dpi with the
// default segment path, and the overhead scanner's own 300 dpi with each choice of paths.
struct CoverageRun {
    int dpi;
    const char* paths; // DEBUG_PROCESS_SWITCH: 0 both, 1 segments (the default), 2 characters
    const char* name;
};

void PrintTo(const CoverageRun& run, std::ostream* os) {
    *os << run.name;
}

class LineCoverage : public ::testing::TestWithParam<CoverageRun> {};

TEST_P(LineCoverage, DISABLED_FoundLinesCoverTheTruthOfSpreadsAndSheets) {
    const CoverageRun run = GetParam();
    SettingsSwap swap({{"trace", {{"DEBUG_PROCESS_SWITCH", run.paths}}}},
                      std::string("coverage-") + run.name);
    int covered = 0, total = 0;
    for (bool sheet : {false, true})
        for (int n = 0; n < (sheet ? 10 : 20); ++n) {
            std::string err;
            const auto s = qv::pagegen::renderBookSpread(layoutOf(n, sheet, run.dpi), &err);
            ASSERT_TRUE(s) << err;
            Scene scene(*s);
            auto info = std::make_unique<tagLINE_INFO>();
            dewarp::CBBLine detector;
            detector.DetectLine(scene.bgr.data(), s->width, s->height, true, scene.model.get(), sheet ? 1 : 0,
                                info.get(), nullptr);
            const Coverage c = coverage(*s, *info);
            std::printf("%s %d: %d of %d lines, %d + %d found\n", sheet ? "sheet" : "spread", n, c.covered,
                        c.total, info->iLineNum[0] - 2, info->iLineNum[1] - 2);
            covered += c.covered;
            total += c.total;
        }
    std::printf("%d dpi, paths %s: covered %d of %d truth lines (%.1f %%)\n", run.dpi, run.paths, covered,
                total, 100.0 * covered / std::max(total, 1));
    EXPECT_GE(covered, 0.8 * total);
}

INSTANTIATE_TEST_SUITE_P(Runs, LineCoverage,
                         ::testing::Values(CoverageRun{100, "1", "Segments100Dpi"},
                                           CoverageRun{300, "1", "Segments300Dpi"},
                                           CoverageRun{300, "0", "BothPaths300Dpi"},
                                           CoverageRun{300, "2", "Characters300Dpi"}),
                         [](const ::testing::TestParamInfo<CoverageRun>& info) { return info.param.name; });

namespace {

// A straight page model of a width x height picture: corners inset by `inset`, the spine in the middle
// (or, for a sheet, at the right edge).
std::unique_ptr<dewarp::DEWARP> straightPage(int width, int height, int inset, bool sheet) {
    auto m = std::make_unique<dewarp::DEWARP>();
    const tagPOINT corners[4] = {{inset, inset},
                                 {width - 1 - inset, inset},
                                 {inset, height - 1 - inset},
                                 {width - 1 - inset, height - 1 - inset}};
    dewarp::InitDwp(corners, m.get(), sheet ? 1 : 0);
    return m;
}

// Grey paper with dark bands of text-line height at the given rows, from column a to column b.
struct Band {
    int row, a, b;
};
std::vector<unsigned char> bandPage(int width, int height, const std::vector<Band>& bands) {
    std::vector<unsigned char> g(size_t(width) * height, 225);
    for (const Band& band : bands)
        for (int y = band.row; y < band.row + 10; ++y)
            std::fill(g.begin() + size_t(y) * width + band.a, g.begin() + size_t(y) * width + band.b, 40);
    return g;
}

// The slot of a block whose samples run nearest to `row`, with their largest distance from it.
std::pair<const stLineCurve*, double> nearest(const tagLINE_INFO& info, int block, double row, int from,
                                              int to) {
    const stLineCurve* best = nullptr;
    double bestWorst = 1e9;
    for (int k = 1; k + 1 < info.iLineNum[block]; ++k) {
        const stLineCurve& l = info.curve[block * LIBDEWARP_BLOCK_LINES + k];
        if (l.iStartX > from || l.iEndX < to) continue;
        double worst = 0;
        for (int x = from; x <= to; ++x)
            worst = std::max(worst, std::fabs(l.fY[x - l.iStartX] - row));
        if (worst < bestWorst) {
            bestWorst = worst;
            best = &l;
        }
    }
    return {best, bestWorst};
}

} // namespace

TEST(LineDetect, FindsTheLinesOfBothPagesInImageCoordinates) {
    // Bands on both pages of a spread; each band's upper edge (bright above, dark below) is a line,
    // found on the page the band lies on, in the picture's own pixels.
    const int w = 1600, h = 1000;
    std::vector<Band> bands;
    for (int r = 0; r < 8; ++r) {
        bands.push_back({120 + 95 * r, 100, 720});
        bands.push_back({140 + 95 * r, 880, 1500});
    }
    const auto g = bandPage(w, h, bands);
    auto model = straightPage(w, h, 40, false);
    auto info = std::make_unique<tagLINE_INFO>();
    dewarp::CBBLine detector;
    ASSERT_EQ(detector.DetectLine(const_cast<unsigned char*>(g.data()), w, h, false, model.get(), 0,
                                  info.get(), nullptr),
              dewarp::kDone);
    for (const Band& band : bands) {
        const int block = band.a < w / 2 ? 0 : 1;
        const auto [line, worst] = nearest(*info, block, band.row, band.a + 60, band.b - 60);
        ASSERT_NE(line, nullptr) << "band at row " << band.row << " from column " << band.a;
        EXPECT_LT(worst, 3.0) << "band at row " << band.row << " from column " << band.a;
    }
    // Each block ends with its page curves: the model's straight top and bottom edges.
    for (int block = 0; block < 2; ++block) {
        const int n = info->iLineNum[block];
        ASSERT_GE(n, 2 + 8);
        ASSERT_LE(n, 2 + dewarp::kLinesPerBlock);
        const stLineCurve& top = info->curve[block * LIBDEWARP_BLOCK_LINES];
        const stLineCurve& bottom = info->curve[block * LIBDEWARP_BLOCK_LINES + n - 1];
        EXPECT_EQ(top.iStartX, block == 0 ? 40 : (40 + w - 1 - 40) / 2);
        EXPECT_EQ(top.iEndX, block == 0 ? (40 + w - 1 - 40) / 2 : w - 1 - 40);
        EXPECT_FLOAT_EQ(top.fY[10], 40.0f);
        EXPECT_EQ(bottom.iStartY, h - 1 - 40);
        EXPECT_FLOAT_EQ(bottom.fY[bottom.iEndX - bottom.iStartX], float(h - 1 - 40));
    }
}

TEST(LineDetect, RefusesBadArgumentsAndEmptyRegions) {
    const int w = 200, h = 160;
    std::vector<unsigned char> g(size_t(w) * h, 200);
    auto model = straightPage(w, h, 10, false);
    auto info = std::make_unique<tagLINE_INFO>();
    info->iLineNum[0] = info->iLineNum[1] = 7;
    info->curve[0].iStartX = 4321;
    dewarp::CBBLine detector;
    EXPECT_EQ(detector.DetectLine(nullptr, w, h, false, model.get(), 0, info.get(), nullptr),
              dewarp::kBadArgument);
    EXPECT_EQ(detector.DetectLine(g.data(), 0, h, false, model.get(), 0, info.get(), nullptr),
              dewarp::kBadArgument);
    EXPECT_EQ(detector.DetectLine(g.data(), w, h, false, model.get(), 0, nullptr, nullptr),
              dewarp::kBadArgument);
    // Six points on one column, and a model one row high.
    auto column = std::make_unique<dewarp::DEWARP>();
    for (int i = 0; i < 6; ++i) {
        column->x[i] = 50;
        column->y[i] = i < 3 ? 10 : 100;
    }
    auto flat = straightPage(w, h, 10, false);
    for (int i = 3; i < 6; ++i)
        flat->y[i] = 10.5;
    for (double& v : flat->bottom)
        v = 10.5;
    for (dewarp::DEWARP* m : {column.get(), flat.get()})
        EXPECT_EQ(dewarp::CBBLine().DetectLine(g.data(), w, h, false, m, 0, info.get(), nullptr),
                  dewarp::kEmptyRegion);
    // A blank page has no line: nothing is written.
    EXPECT_EQ(dewarp::CBBLine().DetectLine(g.data(), w, h, false, model.get(), 0, info.get(), nullptr),
              dewarp::kBadArgument);
    EXPECT_EQ(info->iLineNum[0], 7);
    EXPECT_EQ(info->iLineNum[1], 7);
    EXPECT_EQ(info->curve[0].iStartX, 4321);
    // From corners, the preset of two curves a block stays when nothing is found.
    auto book = std::make_unique<tagBOOK_MODEL>();
    const tagPOINT corners[4] = {{10, 10}, {189, 10}, {10, 149}, {189, 149}};
    EXPECT_EQ(dewarp::DetectCurveLine(g.data(), w, h, false, corners, 0, book.get()), dewarp::kDone);
    EXPECT_EQ(book->stLineInfo.iLineNum[0], 2);
    EXPECT_EQ(book->stLineInfo.iLineNum[1], 2);
}

TEST(LineDetect, TheRegionIsTheModelsBoxAtHalfResolution) {
    const int w = 400, h = 300;
    std::vector<unsigned char> g(size_t(w) * h, 200);
    auto m = straightPage(w, h, 20, false);
    // The top edge rises to row 12 in the middle, the bottom edge sinks to row 290.
    for (int i = 0; i <= 359; ++i) {
        m->top[i] = 20 - 8 * std::sin(3.14159 * i / 359);
        m->bottom[i] = 279 + 11 * std::sin(3.14159 * i / 359);
    }
    dewarp::CBBLine d;
    d.pbyImg = g.data();
    d.iWidth = w;
    d.iHeight = h;
    ASSERT_EQ(d.CopyBookRegion(m.get()), dewarp::kDone);
    EXPECT_EQ(d.iLeft, 20);
    EXPECT_EQ(d.iRight, 379);
    EXPECT_EQ(d.iTop, 12);
    EXPECT_EQ(d.iBottom, 289);
    EXPECT_EQ(d.iSmWidth, 180);
    EXPECT_EQ(d.iSmHeight, 139);
    EXPECT_EQ(d.ptSmSpine.x, (199 - 20) / 2);
    EXPECT_EQ(d.ptSmCorner[0].x, 0);
    EXPECT_EQ(d.ptSmCorner[0].y, 4);
    EXPECT_EQ(d.iPageWidth, 179);
    EXPECT_EQ(d.iSmPageWidth, 179 / 2); // a spread's page, on the half-size image
    // A sheet's longest accepted line is a sixth of its width in scan pixels, measured on the half-size
    // working image: a third of the sheet there.
    auto sheet = straightPage(w, h, 20, true);
    dewarp::CBBLine s;
    s.pbyImg = g.data();
    s.iWidth = w;
    s.iHeight = h;
    s.iContentMode = 1;
    ASSERT_EQ(s.CopyBookRegion(sheet.get()), dewarp::kDone);
    EXPECT_EQ(s.iPageWidth, 359);
    EXPECT_EQ(s.iSmPageWidth, 359 / 6);
}

namespace {

// Interpolation of prepared rows into a line set, outside any detection.
struct Rows {
    std::vector<std::vector<float>> x, y;
    std::vector<float*> xp, yp;
    std::vector<int> counts;
    explicit Rows(int width)
        : x(dewarp::kLineRows, std::vector<float>(size_t(width))), y(x), counts(dewarp::kLineRows) {
        for (int r = 0; r < dewarp::kLineRows; ++r) {
            xp.push_back(x[size_t(r)].data());
            yp.push_back(y[size_t(r)].data());
        }
    }
    // A level row of n points from column x0 at the given row (half resolution).
    void level(int r, int x0, int n, float row) {
        for (int i = 0; i < n; ++i) {
            x[size_t(r)][size_t(i)] = float(x0 + i);
            y[size_t(r)][size_t(i)] = row + (i % 2 ? 0.5f : 0.0f);
        }
        counts[size_t(r)] = n;
    }
};

} // namespace

TEST(LineDetect, InterpolationKeepsTheFirstRowsOfABlockAndAddsThePageCurves) {
    const int w = 800, h = 600;
    auto m = straightPage(w, h, 20, false);
    dewarp::CBBLine d;
    d.pDewarp = m.get();
    d.iLeft = 20;
    d.iTop = 30;
    Rows rows(w);
    for (int r = 0; r < 120; ++r)
        rows.level(r, 5, 40, float(r));
    rows.level(dewarp::kSecondBlockRow, 200, 1, 50.0f); // one point: no samples in book mode
    rows.level(dewarp::kSecondBlockRow + 1, 190, 20, 60.0f);
    auto info = std::make_unique<tagLINE_INFO>();
    ASSERT_EQ(d.InterpolateLine(rows.xp.data(), rows.yp.data(), rows.counts.data(), 120, 2, w, info.get()),
              dewarp::kDone);
    EXPECT_EQ(info->iLineNum[0], 100);
    EXPECT_EQ(info->iLineNum[1], 4);
    for (int k = 1; k <= 98; ++k) {
        const stLineCurve& l = info->curve[k];
        // Row k - 1, doubled and moved by the region's origin; every column but the last point's.
        EXPECT_EQ(l.iStartX, 20 + 10);
        EXPECT_EQ(l.iEndX, 20 + 10 + 2 * 39 - 1);
        EXPECT_EQ(l.iStartY, 30 + 2 * (k - 1));
        EXPECT_FLOAT_EQ(l.fY[0], float(30 + 2 * (k - 1)));
        EXPECT_FLOAT_EQ(l.fY[1], float(30 + 2 * (k - 1)) + 0.5f); // halfway to the next point
        EXPECT_FLOAT_EQ(l.fY[2], float(30 + 2 * (k - 1)) + 1.0f);
    }
    EXPECT_EQ(info->curve[101].iEndX, info->curve[101].iStartX - 1);
    EXPECT_EQ(info->curve[102].iEndX - info->curve[102].iStartX + 1, 38);
    // The page curves: the left page's from its corner to the spine, the right page's from the spine.
    EXPECT_EQ(info->curve[0].iStartX, 20);
    EXPECT_EQ(info->curve[0].iEndX, 399);
    EXPECT_EQ(info->curve[99].iStartX, 20);
    EXPECT_EQ(info->curve[99].iStartY, h - 21);
    EXPECT_EQ(info->curve[100].iStartX, 399);
    EXPECT_EQ(info->curve[100].iEndX, w - 21);
    EXPECT_EQ(info->curve[103].iStartX, 399);
    EXPECT_FLOAT_EQ(info->curve[103].fY[0], float(h - 21));

    // A sheet smooths every line; a line of one point ends the detection with the smoothing's refusal.
    d.iContentMode = 1;
    Rows sheet(w);
    sheet.level(0, 5, 40, 10.0f);
    auto smoothed = std::make_unique<tagLINE_INFO>();
    ASSERT_EQ(
        d.InterpolateLine(sheet.xp.data(), sheet.yp.data(), sheet.counts.data(), 1, 0, w, smoothed.get()),
        dewarp::kDone);
    // The zig-zag of half a pixel is gone away from the ends, where the Gaussian's reach is inside.
    for (int i = 20; i < 58; ++i)
        EXPECT_NEAR(smoothed->curve[1].fY[i], 30 + 20 + 0.5f, 0.02f) << i;
    sheet.level(1, 5, 1, 10.0f);
    EXPECT_EQ(codeOf([&] {
                  d.InterpolateLine(sheet.xp.data(), sheet.yp.data(), sheet.counts.data(), 2, 0, w,
                                    smoothed.get());
              }),
              dewarp::kParameterError);
    EXPECT_EQ(
        d.InterpolateLine(sheet.xp.data(), sheet.yp.data(), sheet.counts.data(), 0, 0, w, smoothed.get()),
        -1);
}

TEST(LineDetect, TheSegmentPathUnderItsKeysAndOnASheet) {
    const int w = 1200, h = 800;
    std::vector<Band> bands;
    for (int r = 0; r < 6; ++r) {
        bands.push_back({100 + 100 * r, 80, 540});
        bands.push_back({130 + 100 * r, 660, 1120});
    }
    const auto g = bandPage(w, h, bands);
    struct Case {
        const char* refine;
        const char* smooth;
    };
    for (const Case c : {Case{"1", "1"}, Case{"0", "1"}, Case{"1", "0"}, Case{"0", "0"}}) {
        SCOPED_TRACE(std::string("refine ") + c.refine + " smooth " + c.smooth);
        SettingsSwap swap({{"trace", {{"CURVEDLINE_REFINE", c.refine}, {"CURVEDLINE_SMOOTH", c.smooth}}}},
                          "segment-keys");
        auto model = straightPage(w, h, 30, false);
        auto info = std::make_unique<tagLINE_INFO>();
        ASSERT_EQ(dewarp::CBBLine().DetectLine(const_cast<unsigned char*>(g.data()), w, h, false, model.get(),
                                               0, info.get(), nullptr),
                  dewarp::kDone);
        for (const Band& band : bands) {
            const auto [line, worst] =
                nearest(*info, band.a < w / 2 ? 0 : 1, band.row, band.a + 60, band.b - 60);
            ASSERT_NE(line, nullptr) << band.row;
            EXPECT_LT(worst, 3.0) << band.row;
            // Without smoothing the rows are the grouped rows: whole half-resolution pixels, doubled.
            if (std::string(c.smooth) == "0") {
                for (int i = 0; i <= line->iEndX - line->iStartX; i += 2)
                    ASSERT_EQ(std::fmod(line->fY[i], 2.0f), 0.0f) << i;
            }
        }
    }
    // On a sheet the spine is the right edge: every line is on the one page.
    auto sheet = straightPage(w, h, 30, true);
    auto info = std::make_unique<tagLINE_INFO>();
    ASSERT_EQ(dewarp::CBBLine().DetectLine(const_cast<unsigned char*>(g.data()), w, h, false, sheet.get(), 1,
                                           info.get(), nullptr),
              dewarp::kDone);
    EXPECT_GE(info->iLineNum[0], 2 + 12);
    EXPECT_EQ(info->iLineNum[1], 2);
}

TEST(LineDetect, TheCharacterPathAloneOnABlankPageFindsNothing) {
    const int w = 400, h = 300;
    std::vector<unsigned char> g(size_t(w) * h, 210);
    SettingsSwap swap({{"trace", {{"DEBUG_PROCESS_SWITCH", "2"}}}}, "character-path");
    auto model = straightPage(w, h, 10, false);
    auto info = std::make_unique<tagLINE_INFO>();
    info->iLineNum[0] = info->iLineNum[1] = 0;
    info->curve[0].iStartX = 77;
    EXPECT_EQ(dewarp::CBBLine().DetectLine(g.data(), w, h, false, model.get(), 0, info.get(), nullptr),
              dewarp::kBadArgument);
    EXPECT_EQ(info->iLineNum[0], 0);
    EXPECT_EQ(info->curve[0].iStartX, 77);
}
