/*
 * Checks the decisions made around the search for a document on a scanned page: whether the page
 * is large enough, which switches a scanner model needs, how far to reduce the scan, whether the
 * shape is a receipt, and how two search results become one. SetModelSwitches stores its choices
 * in globals, and the reduction depends on them without being given the model, so it has to run
 * first for each page. The merge works on finished positions and on the return codes of both
 * searches.
 */
#include "DocPosPlan.h"

#include <gtest/gtest.h>

using namespace qvfw::crop;

namespace {

// Only the header is filled and pData stays null, so this page suits calls that read sizes and
// resolutions but no pixels.
KELVAIMG Page(int32_t width, int32_t height, int32_t xres, int32_t yres) {
    KELVAIMG p{};
    p.nDepth = 8;
    p.nWidth = width;
    p.nHeight = height;
    p.nLineBytes = width;
    p.nXReso = xres;
    p.nYReso = yres;
    return p;
}

int32_t SizeCheck(int32_t width, int32_t height, int32_t xres, int32_t yres) {
    const KELVAIMG page = Page(width, height, xres, yres);
    return CheckDocPageSize(&page);
}

// An upright area 800 wide and 1000 high, with rows negated and corners in the order upper left,
// lower left, lower right, upper right.
KELVADOCPOS Pos(int64_t base) {
    return KELVADOCPOS{
        1.0, {base, -base}, {base, -base - 1000}, {base + 800, -base - 1000}, {base + 800, -base}};
}

} // namespace

TEST(DocPosPlan, PageOfTwentyMillimetresOrLessIsTooSmall) {
    // 20 mm at 300 dpi is 236 px: the page must be wider and higher than that.
    EXPECT_EQ(SizeCheck(236, 1000, 300, 300), kKelvaErrSmallImage);
    EXPECT_EQ(SizeCheck(1000, 236, 300, 300), kKelvaErrSmallImage);
    EXPECT_EQ(SizeCheck(237, 237, 300, 300), kKelvaNoErr);
    // Each direction uses its own resolution.
    EXPECT_EQ(SizeCheck(237, 158, 300, 200), kKelvaNoErr);
    // At 200 dpi, 20 mm is 157.5 px, cut to 157, so 157 is refused while 158 passes above.
    EXPECT_EQ(SizeCheck(237, 157, 300, 200), kKelvaErrSmallImage);
}

TEST(DocPosPlan, ModelSwitchesAndTurnedFaces) {
    struct Case {
        int64_t model, side;
        uint8_t hw;
        bool tatesuji, freeSet;
        int32_t yoko;
        bool reso100, tekari, ovs, turned;
        double sensorAfter; // from 100 mm
    };
    const Case cases[] = {
        {0, 0, 0, false, false, 0, false, false, true, false, 100},
        {1, 0, 0, true, false, 0, false, false, true, true, 220 - 118.4},
        {1, 1, 0, true, false, 0, false, false, true, false, 101.6},
        {2, 1, 0, true, true, 2, true, true, true, true, 120},
        {3, 0, 16, true, false, 1, true, false, true, false, 100},
        {3, 0, kHwTypeHarrier, true, false, 1, true, false, true, true, 120},
        {3, 1, kHwTypeMerlin, true, false, 1, true, false, true, false, 100},
        {7, 0, kHwTypeMerlin, true, false, 1, true, false, true, true, 120},
        {4, 0, 50, true, false, 1, true, false, false, true, 120},
        {4, 1, 50, true, false, 1, true, false, false, false, 100},
    };
    const KELVAIMG page = Page(2000, 3000, 300, 254);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "model " << c.model << " side " << c.side << " hw " << int(c.hw));
        // The call changes dSensorPosX in place, so every case starts from a fresh record. A
        // turned face mirrors the position within 220 mm, as in 220 - 100 = 120; model 1 ends at
        // 101.6 on both sides, turned or not.
        KELVAGDPINFO info{};
        info.lScannerModel = c.model;
        info.lScanSide = c.side;
        info.dSensorPosX = 100;
        EXPECT_EQ(SetModelSwitches(&page, &info, c.hw), c.turned);
        EXPECT_EQ(gbTatesujiJudge, c.tatesuji);
        EXPECT_EQ(gbFreeSet, c.freeSet);
        EXPECT_EQ(gnYokoSuji, c.yoko);
        EXPECT_EQ(gbReso100dpi, c.reso100);
        EXPECT_EQ(gbTekari, c.tekari);
        EXPECT_EQ(gbCheckOVS, c.ovs);
        EXPECT_DOUBLE_EQ(gdbCheckOVS, 10.0);
        EXPECT_NEAR(info.dSensorPosX, c.sensorAfter, 1e-9);
    }
}

TEST(DocPosPlan, ReducedResolutionAndScaleBack) {
    struct Case {
        int64_t model;
        int32_t xres, yres;
        int32_t miniX, miniY;
        bool finch;
        double fx, fy;
    };
    // Model 2 at 150 dpi keeps the fraction, 150 / 100 = 1.5, and sets finch. Model 3 at the same
    // resolution divides as integers and gets 1.
    const Case cases[] = {
        {0, 300, 300, 100, 100, false, 3, 3},    {0, 600, 150, 100, 75, false, 6, 2},
        {0, 200, 200, 100, 100, false, 2, 2}, // integer quotients
        {2, 150, 150, 100, 100, true, 1.5, 1.5}, {3, 300, 300, 100, 100, false, 3, 3},
        {3, 150, 300, 100, 100, false, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "model " << c.model << " at " << c.xres << "x" << c.yres);
        const KELVAIMG page = Page(2000, 3000, c.xres, c.yres);
        KELVAGDPINFO info{};
        info.lScannerModel = c.model;
        // Must come before ReducedResolution and ScaleFactors: neither receives the model, so the
        // difference between models reaches them through the globals.
        SetModelSwitches(&page, &info, 0);
        int32_t x = 0, y = 0;
        bool finch = false;
        ReducedResolution(&page, &x, &y, &finch);
        EXPECT_EQ(x, c.miniX);
        EXPECT_EQ(y, c.miniY);
        EXPECT_EQ(finch, c.finch);
        // This size is a tenth of the page's, yet the expected factors are 1 to 6: they come from
        // the resolutions, not from the pixel sizes.
        const KELVAIMG mini = Page(200, 300, x, y);
        double fx = 0, fy = 0;
        ScaleFactors(&page, &mini, &fx, &fy);
        EXPECT_DOUBLE_EQ(fx, c.fx);
        EXPECT_DOUBLE_EQ(fy, c.fy);
    }
}

TEST(DocPosPlan, ReceiptJudgement) {
    // Counts after a detailed pass (2 mm apart): products of 400 and 50, 200 and 80 are receipts;
    // 200 and 90, 100 and 50 are not. A kept coarse pass counts 4 mm a point.
    EXPECT_TRUE(IsReceipt(200, 10, 25, 3, false));
    EXPECT_TRUE(IsReceipt(40, 100, 12, 20, false));
    EXPECT_FALSE(IsReceipt(100, 100, 45, 45, false));
    EXPECT_FALSE(IsReceipt(25, 50, 0, 25, false));
    // A kept coarse pass makes this 100 * 4 = 400 by 20 * 4 = 80 mm, a receipt. The next call
    // counts 2 mm a point, and 100 by 40 mm is too short.
    EXPECT_TRUE(IsReceipt(100, 0, 20, 0, true));
    EXPECT_FALSE(IsReceipt(50, 0, 20, 0, false));
    // An A4 sheet: about 297 by 210 mm.
    EXPECT_FALSE(IsReceipt(148, 148, 105, 105, false));
}

TEST(DocPosPlan, MergeOfTheTwoSearches) {
    const KELVADOCPOS first = Pos(100);
    KELVADOCPOS near = Pos(100);
    near.ptUL.x += 30;
    // The upper left corner is 30 px off here as well, but the merge still counts the two searches
    // as agreeing, because only the lower corners are compared.
    near.ptDL.x += 11; // within 1 mm (11 px at 300 dpi)
    KELVADOCPOS far = Pos(100);
    far.ptUL.x += 30;
    far.ptDR.y -= 12;
    int32_t type = -1;
    KELVADOCPOS out{};

    EXPECT_EQ(MergeDocPos(0, first, 0, near, 0, 300, &out, &type), 0);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(out.ptUL.x, first.ptUL.x);

    // The lower right corner is 12 px off, over the limit of 11, so the result is mixed: upper
    // left from the second search, lower corners from the first.
    EXPECT_EQ(MergeDocPos(0, first, 0, far, 0, 300, &out, &type), 0);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(out.ptUL.x, far.ptUL.x);
    EXPECT_EQ(out.ptDR.y, first.ptDR.y);
    EXPECT_EQ(out.ptDL.y, first.ptDL.y);

    // A mode of 2 takes the second position whole, and 3 below forces the mixed result even where
    // the lower corners agree.
    EXPECT_EQ(MergeDocPos(0, first, 0, far, 2, 300, &out, &type), 0);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(out.ptDR.y, far.ptDR.y);
    EXPECT_EQ(MergeDocPos(0, first, 0, near, 3, 300, &out, &type), 0);
    EXPECT_EQ(out.ptUL.x, near.ptUL.x);
    EXPECT_EQ(out.ptDL.x, first.ptDL.x);
    // A mode of 9 selects neither, so the first position is kept although the lower corners
    // differ.
    EXPECT_EQ(MergeDocPos(0, first, 0, far, 9, 300, &out, &type), 0);
    EXPECT_EQ(out.ptUL.x, first.ptUL.x);

    // One search failing: the other one's position, success.
    EXPECT_EQ(MergeDocPos(-4, first, 0, far, 0, 300, &out, &type), 0);
    EXPECT_EQ(out.ptUL.x, far.ptUL.x);
    EXPECT_EQ(MergeDocPos(0, first, -9, far, 0, 300, &out, &type), 0);
    EXPECT_EQ(out.ptUL.x, first.ptUL.x);
    // Both failing: the second search's code, the position untouched.
    out = Pos(7);
    // The codes differ so that the result shows which one is returned: -3 from the second search,
    // not -4.
    EXPECT_EQ(MergeDocPos(-4, first, -3, far, 0, 300, &out, &type), -3);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(out.ptUL.x, 7);
}
