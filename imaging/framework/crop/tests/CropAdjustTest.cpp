#include "Bindings.h"
#include "CropLib.h"
#include "Internal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace qvfw::crop;

namespace {

struct TestPage {
    std::vector<uint8_t> pixels;
    KELVAIMG img{};
};

TestPage MakePage(int32_t width, int32_t height, int32_t depth, int32_t dpi,
                  const std::function<uint8_t(int, int, int)>& value) {
    TestPage page;
    const int32_t bpp = depth / 8, rowBytes = (width * bpp + 3) & ~3;
    page.pixels.assign(size_t(rowBytes) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < bpp; ++c)
                page.pixels[size_t(y) * rowBytes + x * bpp + c] = value(x, y, c);
    page.img =
        KELVAIMG{page.pixels.data(), depth,     0, width, height, rowBytes, rowBytes * height, dpi, dpi, 0, 0,
                 width - 1,          height - 1};
    return page;
}

// A found position (rows negated) from corners given as (x, row) in the order UL, DL, DR, UR.
KELVADOCPOS Found(double skew, std::initializer_list<tagPOINT> corners) {
    KELVADOCPOS pos{};
    pos.dSkew = skew;
    tagPOINT* pts = &pos.ptUL;
    for (const tagPOINT& p : corners)
        *pts++ = {p.x, -p.y};
    return pos;
}

struct Rect {
    int64_t left, top, right, bottom;
};
Rect RectOf(const KELVADOCPOS& p) {
    return {p.ptUL.x, p.ptUL.y, p.ptUR.x, p.ptDL.y};
}
bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

int64_t Length(const tagPOINT& a, const tagPOINT& b) {
    return int64_t(std::hypot(double(a.x - b.x), double(a.y - b.y)));
}

// A document of grey 200 on a backing of 50: the upright rectangle turned so that turning the page by
// skew degrees (counter-clockwise, y up) stands it upright again.
constexpr Rect kDoc{300, 250, 1300, 850};
bool InDoc(int x, int y, double skew) {
    const double r = skew * 3.141592654 / 180, c = std::cos(r), s = std::sin(r);
    const double X = x * c + y * s, Y = -x * s + y * c; // the same turn in rows
    return X >= kDoc.left && X <= kDoc.right && Y >= kDoc.top && Y <= kDoc.bottom;
}
KELVADOCPOS FoundDoc(double skew) {
    tagPOINT pts[4] = {
        {kDoc.left, kDoc.top}, {kDoc.left, kDoc.bottom}, {kDoc.right, kDoc.bottom}, {kDoc.right, kDoc.top}};
    GetRotatePnt(pts, -skew);
    KELVADOCPOS pos{};
    pos.dSkew = skew;
    for (int i = 0; i < 4; ++i)
        (&pos.ptUL)[i] = {pts[i].x, -pts[i].y};
    return pos;
}

const std::initializer_list<tagPOINT> kCorners = {{10, 20}, {12, 400}, {300, 402}, {305, 18}};

} // namespace

TEST(CropAdjust, ModesWithoutSkewGiveTheInnerOrOuterRectangle) {
    TestPage page = MakePage(400, 500, 8, 300, [](int, int, int) { return 255; });
    struct Case {
        int32_t mode;
        Rect expected;
    } cases[] = {{KELVACRPPR_MOD_NORMAL, {12, 20, 300, 400}},
                 {KELVACRPPR_MOD_EXPAND, {10, 18, 305, 402}},
                 {KELVACRPPR_MOD_NO_DESKEW, {10, 18, 305, 402}},
                 {KELVACRPPR_MOD_OVERWRITE, {10, 18, 305, 402}}};
    for (const Case& c : cases) {
        for (bool check : {false, true}) {
            KELVADOCPOS pos = Found(0, kCorners);
            ASSERT_EQ(GetAdjustPos(&page.img, &pos, c.mode, check, 0), 0) << c.mode;
            EXPECT_EQ(RectOf(pos), c.expected) << c.mode;
            EXPECT_EQ(pos.ptDL.x, c.expected.left);
            EXPECT_EQ(pos.ptDR.x, c.expected.right);
            EXPECT_EQ(pos.ptDR.y, c.expected.bottom);
            EXPECT_EQ(pos.ptUR.y, c.expected.top);
        }
    }
    // Corners off the page are brought onto it; shuffled corners are sorted first.
    KELVADOCPOS pos = Found(0, {{305, 18}, {-5, 20}, {300, 600}, {12, 400}});
    ASSERT_EQ(GetAdjustPos(&page.img, &pos, KELVACRPPR_MOD_EXPAND, true, 0), 0);
    EXPECT_EQ(RectOf(pos), (Rect{0, 18, 305, 499}));
}

TEST(CropAdjust, SkewedModes) {
    TestPage page = MakePage(1600, 1100, 8, 300, [](int, int, int) { return 255; });
    // Normal and expand: the rectangle is found upright and, with the check, put back on the page.
    for (int32_t mode : {KELVACRPPR_MOD_NORMAL, KELVACRPPR_MOD_EXPAND}) {
        KELVADOCPOS pos = FoundDoc(4);
        ASSERT_EQ(GetAdjustPos(&page.img, &pos, mode, false, 0), 0);
        EXPECT_NEAR(double(pos.ptUL.x), kDoc.left, 2);
        EXPECT_NEAR(double(pos.ptUL.y), kDoc.top, 2);
        EXPECT_NEAR(double(pos.ptDR.x), kDoc.right, 2);
        EXPECT_NEAR(double(pos.ptDR.y), kDoc.bottom, 2);

        KELVADOCPOS back = FoundDoc(4), found = FoundDoc(4);
        ASSERT_EQ(GetAdjustPos(&page.img, &back, mode, true, 0), 0);
        EXPECT_NEAR(double(back.ptUL.x), double(found.ptUL.x), 2);
        EXPECT_NEAR(double(back.ptUL.y), -double(found.ptUL.y), 2);
        EXPECT_NEAR(double(Length(back.ptUL, back.ptUR)), 1000, 2);
        EXPECT_NEAR(double(Length(back.ptUL, back.ptDL)), 600, 2);
        EXPECT_EQ(back.dSkew, 4);
    }
    // No deskew: the outer rectangle of the corners as found, and the skew is dropped.
    KELVADOCPOS pos = FoundDoc(4);
    KELVADOCPOS found = pos;
    ASSERT_EQ(GetAdjustPos(&page.img, &pos, KELVACRPPR_MOD_NO_DESKEW, true, 0), 0);
    EXPECT_EQ(pos.dSkew, 0);
    int64_t minX = INT64_MAX, minRow = INT64_MAX;
    for (int i = 0; i < 4; ++i) {
        minX = std::min(minX, (&found.ptUL)[i].x);
        minRow = std::min(minRow, -(&found.ptUL)[i].y);
    }
    EXPECT_EQ(pos.ptUL.x, minX);
    EXPECT_EQ(pos.ptUL.y, minRow);
    // Overwrite: each side is the mean of its two corners, and the skew stays.
    pos = found;
    ASSERT_EQ(GetAdjustPos(&page.img, &pos, KELVACRPPR_MOD_OVERWRITE, true, 0), 0);
    EXPECT_EQ(pos.dSkew, 4);
    tagPOINT sorted[4];
    for (int i = 0; i < 4; ++i)
        sorted[i] = {(&found.ptUL)[i].x, -(&found.ptUL)[i].y};
    SortPoint4(sorted);
    EXPECT_EQ(pos.ptUL.x, (sorted[0].x + sorted[1].x) >> 1);
    EXPECT_EQ(pos.ptUL.y, (sorted[0].y + sorted[3].y) >> 1);
    EXPECT_EQ(pos.ptDR.y, (sorted[1].y + sorted[2].y) >> 1);
}

TEST(CropAdjust, AdjustPositionMovesEverySide) {
    TestPage page = MakePage(400, 500, 8, 300, [](int, int, int) { return 255; });
    for (int32_t adjust : {10, -10}) {
        const int64_t d = adjust > 0 ? 11 : -11;
        KELVADOCPOS pos = Found(0, kCorners);
        ASSERT_EQ(GetAdjustPos(&page.img, &pos, KELVACRPPR_MOD_NORMAL, true, adjust), 0);
        EXPECT_EQ(RectOf(pos), (Rect{12 - d, 20 - d, 300 + d, 400 + d})) << adjust;

        TestPage big = MakePage(1600, 1100, 8, 300, [](int, int, int) { return 255; });
        KELVADOCPOS skewed = FoundDoc(3), plain = FoundDoc(3);
        ASSERT_EQ(GetAdjustPos(&big.img, &skewed, KELVACRPPR_MOD_NORMAL, true, adjust), 0);
        ASSERT_EQ(GetAdjustPos(&big.img, &plain, KELVACRPPR_MOD_NORMAL, true, 0), 0);
        EXPECT_NEAR(double(Length(skewed.ptUL, skewed.ptUR) - Length(plain.ptUL, plain.ptUR)), 2.0 * d, 2);
        EXPECT_NEAR(double(Length(skewed.ptUL, skewed.ptDL) - Length(plain.ptUL, plain.ptDL)), 2.0 * d, 2);
    }
}

TEST(CropAdjust, SizeCheckOnlyWithTheCheck) {
    // 19 mm at 300 dpi is 224 pixels; 20 mm is 236.
    TestPage page = MakePage(600, 600, 8, 300, [](int, int, int) { return 255; });
    KELVADOCPOS narrow = Found(0, {{10, 10}, {10, 400}, {234, 400}, {234, 10}});
    KELVADOCPOS copy = narrow;
    EXPECT_EQ(GetAdjustPos(&page.img, &narrow, KELVACRPPR_MOD_NORMAL, true, 0), kKelvaErrFewEdges);
    EXPECT_EQ(GetAdjustPos(&page.img, &copy, KELVACRPPR_MOD_NORMAL, false, 0), 0);
    KELVADOCPOS wide = Found(0, {{10, 10}, {10, 400}, {246, 400}, {246, 10}});
    EXPECT_EQ(GetAdjustPos(&page.img, &wide, KELVACRPPR_MOD_NORMAL, true, 0), 0);
}

class CropCut : public qvfwtest::BothBindings {};
QVFW_BOTH_BINDINGS(CropCut);

TEST_P(CropCut, CutAtAnAdjustedPositionIsUpright) {
    for (int32_t depth : {8, 24}) {
        const double skew = 5;
        TestPage page =
            MakePage(1600, 1100, depth, 300, [&](int x, int y, int) { return InDoc(x, y, skew) ? 200 : 50; });
        KELVADOCPOS pos = FoundDoc(skew);
        ASSERT_EQ(GetAdjustPos(&page.img, &pos, KELVACRPPR_MOD_NORMAL, true, 0), 0);
        KELVAIMG out{};
        ASSERT_EQ(KelvaGetCropPrm2(&page.img, &pos, &out, nullptr), 0);
        EXPECT_NEAR(out.nWidth, 1000, 2);
        EXPECT_NEAR(out.nHeight, 600, 2);
        EXPECT_EQ(out.nDepth, depth);
        EXPECT_EQ(out.nLineBytes, out.nWidth * depth / 8);
        EXPECT_EQ(out.nImageSize, out.nLineBytes * out.nHeight);
        EXPECT_EQ(out.nEndX, out.nWidth - 1);
        std::vector<uint8_t> buffer(size_t(out.nImageSize), 0);
        out.pData = buffer.data();
        const int32_t r = KelvaCropping2(&page.img, &pos, &out, nullptr);
        if (!bound()) {
            EXPECT_EQ(r, kKelvaErrRotate);
            EXPECT_EQ(buffer[0], 0); // every corner well inside the page: not pre-filled
            continue;
        }
        ASSERT_EQ(r, 0);
        // Upright: near every corner of the cut, and along its middle, lies the document.
        const int bpp = depth / 8;
        for (int y : {4, out.nHeight / 2, out.nHeight - 5})
            for (int x : {4, out.nWidth / 2, out.nWidth - 5})
                EXPECT_NEAR(buffer[size_t(y) * out.nLineBytes + x * bpp], 200, 2) << x << ", " << y;
    }
}

TEST_P(CropCut, CornersNearTheBorderMakeTheOutsideWhite) {
    TestPage page = MakePage(400, 400, 8, 300, [](int, int, int) { return 100; });
    KELVADOCPOS pos = Found(0, {{0, 0}, {0, 299}, {299, 299}, {299, 0}});
    ASSERT_EQ(GetAdjustPos(&page.img, &pos, KELVACRPPR_MOD_NORMAL, true, 0), 0);
    KELVAIMG out{};
    ASSERT_EQ(KelvaGetCropPrm2(&page.img, &pos, &out, nullptr), 0);
    std::vector<uint8_t> buffer(size_t(out.nImageSize), 0);
    out.pData = buffer.data();
    const int32_t r = KelvaCropping2(&page.img, &pos, &out, nullptr);
    EXPECT_EQ(r, bound() ? 0 : kKelvaErrRotate);
    // Without the library only the pre-fill happened; with it the page covers the cut.
    EXPECT_EQ(buffer[size_t(out.nHeight / 2) * out.nLineBytes + out.nWidth / 2], bound() ? 100 : 255);

    // A cut that runs off the page keeps white where the page has no pixels.
    KELVADOCPOS off = Found(0, {{200, 200}, {200, 499}, {499, 499}, {499, 200}});
    off.ptUL.y = -off.ptUL.y, off.ptDL.y = -off.ptDL.y, off.ptDR.y = -off.ptDR.y, off.ptUR.y = -off.ptUR.y;
    KELVAIMG offOut{};
    ASSERT_EQ(KelvaGetCropPrm2(&page.img, &off, &offOut, nullptr), 0);
    std::vector<uint8_t> offBuffer(size_t(offOut.nImageSize), 0);
    offOut.pData = offBuffer.data();
    EXPECT_EQ(KelvaCropping2(&page.img, &off, &offOut, nullptr), bound() ? 0 : kKelvaErrRotate);
    EXPECT_EQ(offBuffer[size_t(offOut.nHeight - 2) * offOut.nLineBytes + offOut.nWidth - 2], 255);
    if (bound()) {
        EXPECT_EQ(offBuffer[size_t(10) * offOut.nLineBytes + 10], 100);
    }
}

TEST_P(CropCut, CroppingCutsStraightOrTurnsAndPaintsBlackCornersWhite) {
    auto value = [](int x, int y, int c) { return uint8_t((x * 3 + y * 7 + c) % 250 + 1); };
    // Straight cut: the inclusive rectangle, copied.
    TestPage page = MakePage(400, 500, 24, 300, value);
    KELVACRPINFO info{Found(0, kCorners), KELVACRPPR_MOD_NORMAL};
    KELVAIMG out{};
    ASSERT_EQ(KelvaCropping(&page.img, &info, &out), 0);
    EXPECT_EQ(out.nWidth, 289);
    EXPECT_EQ(out.nHeight, 381);
    EXPECT_EQ(out.nLineBytes, 289 * 3);
    EXPECT_NE(out.pData, page.img.pData);
    for (int y : {0, 100, 380})
        for (int x : {0, 288})
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(out.pData[size_t(y) * out.nLineBytes + 3 * x + c], value(12 + x, 20 + y, c));
    EXPECT_EQ(KelvaFreeCroppedImg(&out.pData), 0);

    // Overwrite: the cut lands in the page's own buffer.
    TestPage shared = MakePage(400, 500, 8, 300, value);
    const TestPage original = MakePage(400, 500, 8, 300, value);
    KELVACRPINFO overwrite{Found(0, kCorners), KELVACRPPR_MOD_OVERWRITE};
    KELVAIMG cut{};
    ASSERT_EQ(KelvaCropping(&shared.img, &overwrite, &cut), 0);
    EXPECT_EQ(cut.pData, shared.img.pData);
    EXPECT_EQ(cut.nWidth, 296);
    for (int y : {0, 200, cut.nHeight - 1})
        for (int x : {0, cut.nWidth - 1})
            EXPECT_EQ(cut.pData[size_t(y) * cut.nLineBytes + x],
                      original.pixels[size_t(18 + y) * original.img.nLineBytes + 10 + x]);

    // Black runs at the corners of a 24-bit cut become white; black inside stays.
    TestPage dark = MakePage(400, 500, 24, 300, [](int x, int y, int) {
        return (y < 22 && x < 40) || (x > 200 && x < 220) ? 0 : 128;
    });
    KELVACRPINFO plain{Found(0, kCorners), KELVACRPPR_MOD_NORMAL};
    ASSERT_EQ(KelvaCropping(&dark.img, &plain, &out), 0);
    EXPECT_EQ(out.pData[0], 255);
    EXPECT_EQ(out.pData[3 * 20], 255);
    EXPECT_EQ(out.pData[size_t(out.nLineBytes) * 1 + 3 * 27], 255);
    EXPECT_EQ(out.pData[size_t(out.nLineBytes) * 2 + 3 * 28], 128);
    EXPECT_EQ(out.pData[size_t(out.nLineBytes) * 100 + 3 * 195], 0);
    EXPECT_EQ(KelvaFreeCroppedImg(&out.pData), 0);

    // Skewed: turned through the library, or -5 with nothing left allocated.
    TestPage skewed =
        MakePage(1600, 1100, 8, 300, [](int x, int y, int) { return InDoc(x, y, 5) ? 200 : 50; });
    KELVACRPINFO turn{FoundDoc(5), KELVACRPPR_MOD_NORMAL};
    KELVAIMG upright{};
    const int32_t r = KelvaCropping(&skewed.img, &turn, &upright);
    if (!bound()) {
        EXPECT_EQ(r, kKelvaErrRotate);
        return;
    }
    ASSERT_EQ(r, 0);
    EXPECT_NEAR(upright.nWidth, 1000, 2);
    EXPECT_NEAR(upright.nHeight, 600, 2);
    for (int y : {4, upright.nHeight - 5})
        for (int x : {4, upright.nWidth - 5})
            EXPECT_NEAR(upright.pData[size_t(y) * upright.nLineBytes + x], 200, 2) << x << ", " << y;
    EXPECT_EQ(KelvaFreeCroppedImg(&upright.pData), 0);
}

TEST(CropEntry, BadArguments) {
    TestPage page = MakePage(400, 500, 8, 300, [](int, int, int) { return 255; });
    KELVADOCPOS pos = Found(0, kCorners);
    KELVAIMG out{};
    KELVACRPINFO info{pos, KELVACRPPR_MOD_NORMAL};
    EXPECT_EQ(KelvaGetCropPrm2(nullptr, &pos, &out, nullptr), kKelvaErrParam);
    EXPECT_EQ(KelvaGetCropPrm2(&page.img, nullptr, &out, nullptr), kKelvaErrParam);
    EXPECT_EQ(KelvaCropping2(&page.img, &pos, nullptr, nullptr), kKelvaErrParam);
    EXPECT_EQ(KelvaCropping(&page.img, nullptr, &out), kKelvaErrParam);
    EXPECT_EQ(KelvaFreeCroppedImg(nullptr), kKelvaErrParam);
    EXPECT_EQ(KelvaGetCroppedImg(&out, 1, 1), 0);
    EXPECT_EQ(KelvaGetCroppedImg(&out, 0, 1), kKelvaErrParam);
    int32_t word = -1;
    EXPECT_EQ(KelvaGetInfo(&word), 0);
    EXPECT_EQ(word, 0);

    // Depths the library does not take, and a row length that cannot hold a row.
    for (int32_t depth : {1, 32}) {
        KELVAIMG bad = page.img;
        bad.nDepth = depth;
        EXPECT_EQ(KelvaGetCropPrm2(&bad, &pos, &out, nullptr), kKelvaErrParam) << depth;
        EXPECT_EQ(KelvaCropping(&bad, &info, &out), kKelvaErrParam) << depth;
    }
    KELVAIMG shortRows = page.img;
    shortRows.nLineBytes = 100;
    EXPECT_EQ(KelvaCropping(&shortRows, &info, &out), kKelvaErrParam);

    // Absurd corners: a huge cut, a non-finite skew, a straight cut off the page, a buffer too small.
    KELVADOCPOS huge = Found(0, {{0, 0}, {0, 4000000}, {4000000, 4000000}, {4000000, 0}});
    EXPECT_EQ(KelvaGetCropPrm2(&page.img, &huge, &out, nullptr), kKelvaErrParam);
    KELVADOCPOS nan = pos;
    nan.dSkew = std::nan("");
    EXPECT_EQ(KelvaGetCropPrm2(&page.img, &nan, &out, nullptr), kKelvaErrParam);
    KELVACRPINFO unknownMode{Found(0, {{-300, 20}, {-300, 400}, {300, 400}, {300, 20}}), 7};
    EXPECT_EQ(KelvaCropping(&page.img, &unknownMode, &out), kKelvaErrParam);
    KELVADOCPOS rows = Found(0, kCorners);
    ASSERT_EQ(GetAdjustPos(&page.img, &rows, KELVACRPPR_MOD_NORMAL, true, 0), 0);
    ASSERT_EQ(KelvaGetCropPrm2(&page.img, &rows, &out, nullptr), 0);
    std::vector<uint8_t> small(16);
    out.pData = small.data();
    out.nImageSize = int32_t(small.size());
    EXPECT_EQ(KelvaCropping2(&page.img, &rows, &out, nullptr), kKelvaErrParam);

    // A cut smaller than 20 mm.
    KELVACRPINFO tiny{Found(0, {{10, 10}, {10, 100}, {100, 100}, {100, 10}}), KELVACRPPR_MOD_NORMAL};
    EXPECT_EQ(KelvaCropping(&page.img, &tiny, &out), kKelvaErrFewEdges);
}

TEST_P(CropCut, FrameworkCutsAtAKnownPosition) {
    auto value = [](int x, int y, int) { return uint8_t((x + 2 * y) % 200 + 20); };
    KELVADOCPOS pos{};
    pos.ptUL = {20, 30}, pos.ptDL = {20, 330}, pos.ptDR = {320, 330}, pos.ptUR = {320, 30};

    QVIMG* page = qvfwtest::MakeImage(400, 500, 8, value);
    ImageDescriptionExHandle desc = qvfwtest::DescFor(page, 300);
    QVIMG* const original = page;
    const OSErr r = qvfw::ExtnXferQvImgCropOnly(&page, desc, pos);
    if (bound()) {
        ASSERT_EQ(r, 0);
        EXPECT_NE(page, original);
        EXPECT_EQ(page->nWidth, 300);
        EXPECT_EQ(page->nHeight, 300);
        EXPECT_EQ((*desc)->width, 300);
        EXPECT_EQ((*desc)->hRes, 300);
        EXPECT_EQ(page->pData[size_t(10) * page->nBPL + 7], value(27, 40, 0));
    } else {
        EXPECT_EQ(r, 1);
        EXPECT_EQ(page, original);
        EXPECT_EQ((*desc)->width, 400);
    }
    EXPECT_EQ(qvfw::ExtnXferQvImgCropOnly(nullptr, desc, pos), -50);

    // Into a cut slot: the page stays, a record in the slot is reused, a failure empties the slot.
    QVIMG* cut = nullptr;
    const int32_t first = qvfw::PaperCropFromCropInfo(page, desc, &pos, &cut);
    if (bound()) {
        ASSERT_EQ(first, 0);
        QVIMG* const record = cut;
        KELVADOCPOS smaller = pos;
        smaller.ptDL.y = smaller.ptDR.y = 280;
        ASSERT_EQ(qvfw::PaperCropFromCropInfo(page, desc, &smaller, &cut), 0);
        EXPECT_EQ(cut, record);
        EXPECT_EQ(cut->nHeight, 250);
    } else {
        EXPECT_EQ(first, int32_t(kQvSvcErrFailed));
        EXPECT_EQ(cut, nullptr);
    }
    KELVADOCPOS absurd = pos;
    absurd.ptUR.x = int64_t(1) << 40;
    EXPECT_EQ(qvfw::PaperCropFromCropInfo(page, desc, &absurd, &cut), int32_t(kQvSvcErrFailed));
    EXPECT_EQ(cut, nullptr);
    EXPECT_EQ(qvfw::PaperCropFromCropInfo(page, desc, nullptr, &cut), int32_t(kQvSvcErrParam));
    QvSvcDisposeQVIMG(page);
    qvfw::DisposeHandle(desc);
}
