// Opened books under the overhead camera: the picture agrees with its truth.
#include "qv/pagegen/BookSpread.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qv::pagegen;

namespace {

BookSpreadLayout small(double sag, double tilt, BookProfile profile = BookProfile::Cylinder) {
    BookSpreadLayout l;
    l.dpi = 120;
    l.pageWidthMm = 70;
    l.pageHeightMm = 90;
    l.matMm = 10;
    l.sagMm = sag;
    l.tiltDeg = tilt;
    l.profile = profile;
    l.fontPt = 8;
    l.cameraMm = 250;
    return l;
}

int grey(const BookSpread& s, double x, double y) {
    const uint8_t* p = &s.rgb[(size_t(std::lround(y)) * s.width + size_t(std::lround(x))) * 3];
    return p[1];
}

double bow(const std::vector<std::array<double, 2>>& pts) {
    const auto& a = pts.front();
    const auto& b = pts.back();
    const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
    double worst = 0;
    for (const auto& p : pts)
        worst =
            std::max(worst, std::fabs((b[0] - a[0]) * (a[1] - p[1]) - (a[0] - p[0]) * (b[1] - a[1])) / len);
    return worst;
}

} // namespace

TEST(BookSpreadTest, TheEdgesOfTheTruthAreWhereThePagesMeetTheMat) {
    for (const BookSpreadLayout& l : {small(12, 4), small(8, -3, BookProfile::Spline), small(0, 0)}) {
        std::string err;
        const std::optional<BookSpread> s = renderBookSpread(l, &err);
        ASSERT_TRUE(s) << err;
        // Points in model order: left to right along the top and the bottom, tops above bottoms.
        for (int i : {0, 1, 3, 4})
            EXPECT_LT(s->points[i][0], s->points[i + 1][0]);
        for (int i = 0; i < 3; ++i)
            EXPECT_LT(s->points[i][1] + 50, s->points[i + 3][1]);
        for (int c = 0; c < 4; ++c) {
            ASSERT_GT(s->curves[c].size(), 20u);
            // Across each edge, from inside the page to the mat.
            for (size_t i = 5; i + 5 < s->curves[c].size(); i += 7) {
                const double x = s->curveStart[c] + double(i), y = s->curves[c][i];
                const double inward = c < 2 ? 3 : -3;
                EXPECT_GT(grey(*s, x, y + inward), 90) << c << " " << i;
                EXPECT_LT(grey(*s, x, y - inward), 80) << c << " " << i;
            }
        }
        ASSERT_FALSE(s->lines.empty());
        const double pagePx = l.pageWidthMm * l.dpi / 25.4;
        if (l.sagMm == 0 && l.tiltDeg == 0) {
            // Flat and straight down: a page is its own width, the edges and lines are straight.
            EXPECT_NEAR(s->points[1][0] - s->points[0][0], pagePx, 1.5);
            for (const BookLineTruth& line : s->lines)
                EXPECT_LT(bow(line.image), 0.3);
            for (double y : s->curves[0])
                EXPECT_NEAR(y, s->curves[0][0], 0.5);
        } else {
            // Bent pages look narrower than they are, and their lines bow.
            EXPECT_LT(s->points[1][0] - s->points[0][0], pagePx - 1);
            double most = 0;
            for (const BookLineTruth& line : s->lines)
                most = std::max(most, bow(line.image));
            EXPECT_GT(most, 1.0);
        }
    }
}

TEST(BookSpreadTest, APageStackShowsItsEdgesBeyondTheHeadAndFoldsThePagesIntoTheSpine) {
    BookSpreadLayout l = small(0, 3);
    l.stackMm = 4;
    l.stackBandMm = 3;
    l.foreEdgeMm = 1;
    std::string err;
    const std::optional<BookSpread> s = renderBookSpread(l, &err);
    ASSERT_TRUE(s) << err;
    const BookSpread flat = *renderBookSpread(small(0, 3), &err);
    const double k = l.dpi / 25.4;
    // Above the head: the stack's page edges, lighter than the mat and darker than the page, varying
    // from one page to the next; beyond them the mat.
    int edges = 0, changes = 0, last = -1;
    const size_t mid = s->curves[0].size() / 2;
    const double x = s->curveStart[0] + double(mid) - 0.25 * (s->points[1][0] - s->points[0][0]);
    const double top = s->curves[0][size_t(x - s->curveStart[0])];
    for (double y = top - 2; y > top - 2 * k; y -= 1) {
        const int v = grey(*s, x, y);
        if (v > 90 && v < 200) ++edges;
        if (last >= 0 && std::abs(v - last) > 10) ++changes;
        last = v;
    }
    EXPECT_GE(edges, int(1.5 * k) - 2);
    EXPECT_GE(changes, 2);
    EXPECT_LT(grey(*s, x, top - 5 * k), 80);
    EXPECT_GT(grey(*s, x, top + 3), 200);
    // Below the tail: the mat at once.
    const double bottom = s->curves[2][size_t(x - s->curveStart[2])];
    EXPECT_LT(grey(*s, x, bottom + 3), 80);
    // The pages fall into the binding: the spine's ends lie nearer the middle of the picture than the
    // corners do, unlike the flat spread's, and the pages are as wide as ever.
    const double cy = s->height / 2.0;
    const double spineDip = std::fabs(s->points[0][1] - cy) - std::fabs(s->points[1][1] - cy);
    const double flatDip = std::fabs(flat.points[0][1] - cy) - std::fabs(flat.points[1][1] - cy);
    EXPECT_GT(spineDip, flatDip + 0.5);
    EXPECT_EQ(s->pagePx, flat.pagePx);
}

TEST(BookSpreadTest, ACurledSheetIsOnePageWithItsRightCornersAsItsSpine) {
    for (const BookSpreadLayout& base : {small(0, 0), small(10, 3, BookProfile::Spline), small(6, -4)}) {
        BookSpreadLayout l = base;
        l.sheet = true;
        l.pageWidthMm = 110;
        std::string err;
        const std::optional<BookSpread> s = renderBookSpread(l, &err);
        ASSERT_TRUE(s) << err;
        for (int i : {1, 4}) {
            EXPECT_EQ(s->points[i], s->points[i + 1]);
            EXPECT_EQ(s->curves[i == 1 ? 1 : 3].size(), 1u);
        }
        // The top and bottom edges lie between the sheet and the mat across the whole sheet.
        for (int c : {0, 2}) {
            ASSERT_GT(s->curves[c].size(), 200u);
            for (size_t i = 5; i + 5 < s->curves[c].size(); i += 11) {
                const double x = s->curveStart[c] + double(i), y = s->curves[c][i];
                const double inward = c == 0 ? 3 : -3;
                EXPECT_GT(grey(*s, x, y + inward), 90) << c << " " << i;
                EXPECT_LT(grey(*s, x, y - inward), 80) << c << " " << i;
            }
        }
        ASSERT_FALSE(s->lines.empty());
        double most = 0;
        for (const BookLineTruth& line : s->lines) {
            EXPECT_EQ(line.page, 0);
            most = std::max(most, bow(line.image));
        }
        const double sheetPx = l.pageWidthMm * l.dpi / 25.4;
        if (l.sagMm == 0) {
            EXPECT_NEAR(s->points[2][0] - s->points[0][0], sheetPx, 1.5);
            EXPECT_LT(most, 0.3);
        } else {
            EXPECT_LT(s->points[2][0] - s->points[0][0], sheetPx - 1);
            EXPECT_GT(most, 1.0);
        }
    }
}

TEST(BookSpreadTest, ACutPictureLosesTheOuterEdges) {
    BookSpreadLayout l = small(8, 2);
    l.outerCutMm = 6;
    std::string err;
    const std::optional<BookSpread> s = renderBookSpread(l, &err);
    ASSERT_TRUE(s) << err;
    const BookSpread whole = *renderBookSpread(small(8, 2), &err);
    for (int i : {0, 3}) {
        EXPECT_LT(s->points[i][0], 0);
        EXPECT_GT(s->points[i + 2][0], s->width - 1);
        EXPECT_GT(s->points[i + 1][0], 0);
        EXPECT_LT(s->points[i + 1][0], s->width - 1);
    }
    EXPECT_EQ(s->height, whole.height);
    EXPECT_NEAR(whole.width - s->width, 2 * (l.matMm + l.outerCutMm) * l.dpi / 25.4, 2);
    // Every line keeps its flat truth, also where it runs out of the picture.
    EXPECT_EQ(s->lines.size(), whole.lines.size());
    // The picture's first and last columns are page, not mat.
    EXPECT_GT(grey(*s, 0, s->height / 2.0), 90);
    EXPECT_GT(grey(*s, s->width - 1, s->height / 2.0), 90);
}

TEST(BookSpreadTest, OutOfRangeLayoutsAreRefused) {
    std::string err;
    EXPECT_FALSE(renderBookSpread(small(16, 0), &err));
    EXPECT_FALSE(renderBookSpread(small(5, 6), &err));
    BookSpreadLayout wide = small(5, 0);
    wide.stackBandMm = 6; // beyond half the mat
    EXPECT_FALSE(renderBookSpread(wide, &err));
    BookSpreadLayout stackedSheet = small(5, 0);
    stackedSheet.sheet = true;
    stackedSheet.stackMm = 3;
    EXPECT_FALSE(renderBookSpread(stackedSheet, &err));
    BookSpreadLayout deepCut = small(5, 0);
    deepCut.outerCutMm = 20; // beyond a quarter of the page
    EXPECT_FALSE(renderBookSpread(deepCut, &err));
    EXPECT_FALSE(err.empty());
}
