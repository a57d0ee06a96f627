/*
 * Runs the request validators on small hand-built inputs and compares their return codes with the
 * expected ones. Two helpers build a 32 by 16 image and a recognition parameter that pass, so a
 * test changes a field or two and the code it gets back belongs to that change. The initialisation
 * and page tests start from a passing base in the same way. Two of the functions repair instead of
 * refusing: they clamp rectangles in the caller's own arrays, and the tests read those arrays
 * afterwards.
 */
#include "api/RequestChecks.h"

#include <gtest/gtest.h>

namespace {

// Matches the geometry that image() declares, 4 bytes a row times 16 rows; a larger rowBytes or
// rows there needs a larger array here.
uint8_t gPixels[4 * 16];

// Area edges are inclusive, so {0, 0, 31, 15} is the largest area that passes. The white-out list
// stays empty unless a test sets it.
VUMOOCR_IMAGE image(VUMOOCR_AREA area) {
    VUMOOCR_IMAGE im{};
    im.resolution = 300;
    im.rowBytes = 4; // W = 32
    im.rows = 16;
    im.bits = gPixels;
    im.area = area;
    return im;
}

VUMOOCR_PARAM param(uint32_t category, uint8_t mode = 0) {
    VUMOOCR_PARAM p{};
    p.mode = mode;
    p.category = category;
    return p;
}

// All counts are zero and the checks still pass, so only the presence of the structure matters
// here.
const VUMOOCR_RESULT_SIZE kSize{};
// Bit 16 supplies the kind and bit 0 the category. Both are needed: 0x00001 alone gives
// kCheckNoKind and 0x70000 alone kCheckNoCategory.
constexpr uint32_t kKindAndCategory = 0x10001;

} // namespace

// Two rows show what can stand in for a category. 0x2010800 is 0x10800 plus bit 25, which is bit 9
// counted from bit 16, and that bit alone turns kCheckNoCategory into kCheckValid. A code list
// does the same for 0x70000.
TEST(GlyphreadRequestChecks, ImageGeometryAndRecognitionRules) {
    const uint16_t codes[] = {0x8260};
    struct Case {
        const char* what;
        VUMOOCR_AREA area;
        uint32_t category;
        uint8_t mode;
        bool codeList;
        int32_t expected;
    } cases[] = {
        {"inside", {0, 0, 31, 15}, kKindAndCategory, 0, false, kCheckValid},
        {"right equals W", {0, 0, 32, 15}, kKindAndCategory, 0, false, kCheckGeometry},
        {"bottom equals H", {0, 0, 31, 16}, kKindAndCategory, 0, false, kCheckGeometry},
        {"reversed", {5, 0, 4, 15}, kKindAndCategory, 0, false, kCheckGeometry},
        {"one pixel wide", {3, 0, 3, 15}, kKindAndCategory, 0, false, kCheckEmptyArea},
        {"mode 3", {0, 0, 31, 15}, kKindAndCategory, 3, false, kCheckMode},
        {"no kind", {0, 0, 31, 15}, 0x00001, 0, false, kCheckNoKind},
        {"kinds only", {0, 0, 31, 15}, 0x70000, 0, false, kCheckNoCategory},
        {"kinds only with codes", {0, 0, 31, 15}, 0x70000, 0, true, kCheckValid},
        {"vertical without vertical categories", {0, 0, 31, 15}, 0x10080, 1, false, kCheckNoCategory},
        {"first kind and bit 11 only", {0, 0, 31, 15}, 0x10800, 0, false, kCheckNoCategory},
        {"same with option bit 9", {0, 0, 31, 15}, 0x2010800, 0, false, kCheckValid},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrmChkRecog(&kSize, c.codeList ? codes : nullptr, c.codeList ? 1 : 0, image(c.area),
                              param(c.category, c.mode)),
                  c.expected)
            << c.what;
    }
    EXPECT_EQ(PrmChkRecog(nullptr, nullptr, 0, image({0, 0, 1, 1}), param(kKindAndCategory)), kCheckNull);
    VUMOOCR_IMAGE noBits = image({0, 0, 1, 1});
    noBits.bits = nullptr;
    EXPECT_EQ(PrmChkRecog(&kSize, nullptr, 0, noBits, param(kKindAndCategory)), kCheckNull);
    // A resolution of 0 is reported as a geometry error, not as a missing value.
    VUMOOCR_IMAGE noResolution = image({0, 0, 1, 1});
    noResolution.resolution = 0;
    EXPECT_EQ(PrmChkRecog(&kSize, nullptr, 0, noResolution, param(kKindAndCategory)), kCheckGeometry);

    // A one-pixel area passes the character and table checks.
    EXPECT_EQ(PrmChkRecogOne(nullptr, &kSize, nullptr, 0, image({3, 3, 3, 3}), param(kKindAndCategory)), 0);
    EXPECT_EQ(PrmChkTableFigure(&kSize, image({3, 3, 3, 3})), 0);
    // Both rectangles fit the 32 by 16 bitmap, but the limit is the image's area {2, 2, 10, 10}:
    // the right edge 12 lies past 10.
    const VUMOOCR_AREA inside{4, 4, 6, 6}, outside{4, 4, 12, 6};
    EXPECT_EQ(PrmChkRecogOne(&inside, &kSize, nullptr, 0, image({2, 2, 10, 10}), param(kKindAndCategory)), 0);
    EXPECT_EQ(PrmChkRecogOne(&outside, &kSize, nullptr, 0, image({2, 2, 10, 10}), param(kKindAndCategory)),
              kCheckGeometry);

    // Segmentation has its own modes: 4 and 5 pass, 3 is a gap among them and 6 lies past the end.
    for (uint8_t mode : {0, 1, 2, 4, 5})
        EXPECT_EQ(PrmChkDocSegment(mode, &kSize, image({0, 0, 8, 8})), 0);
    EXPECT_EQ(PrmChkDocSegment(3, &kSize, image({0, 0, 8, 8})), kCheckMode);
    EXPECT_EQ(PrmChkDocSegment(6, &kSize, image({0, 0, 8, 8})), kCheckMode);
}

// The refusals are tested before the repair, because AdjustImageOutArea writes into outs and would
// remove the failing input.
TEST(GlyphreadRequestChecks, WhiteOutAreasRejectedOrClamped) {
    VUMOOCR_AREA outs[2] = {{4, 4, 12, 6}, {9, 9, 1, 1}}; // sticks out; reversed and partly outside
    VUMOOCR_IMAGE im = image({2, 2, 10, 10});
    im.outAreas = outs;
    im.outAreaCount = 1;
    EXPECT_EQ(PrmChkRecog(&kSize, nullptr, 0, im, param(kKindAndCategory)), kCheckGeometry);
    EXPECT_EQ(PrmChkTableFigure(&kSize, im), kCheckGeometry);
    // Only two entries back this count, so the refusal must come before a third is read; the first
    // one already sticks out.
    im.outAreaCount = 0x8000;
    EXPECT_EQ(PrmChkTableFigure(&kSize, im), kCheckGeometry);

    im.outAreaCount = 2;
    EXPECT_EQ(AdjustImageOutArea(im), 2);
    EXPECT_EQ(outs[0].right, 10);
    EXPECT_EQ(outs[0].left, 4);
    EXPECT_EQ(outs[1].left, 2); // clamped to 9..2, then swapped
    EXPECT_EQ(outs[1].right, 9);
    EXPECT_EQ(outs[1].top, 2);
    EXPECT_EQ(outs[1].bottom, 9);
    EXPECT_EQ(PrmChkRecog(&kSize, nullptr, 0, im, param(kKindAndCategory)), kCheckValid);
}

// The cases depend on their order, as d changes on the way. Until LANG_DIC is set, the switched-on
// option fails; once it is set, GBK with a null parameter is refused although it passed before.
TEST(GlyphreadRequestChecks, Initialisation) {
    VUMOOCR_DICINFO d{};
    d.DIC_FILE0 = d.KANRI_FILE0 = d.DIC_FILE1 = d.KANRI_FILE1 = d.DIC_FILE2 = d.KANRI_FILE2 = "dic";
    // The first field must be 8 here, as 4 is refused. The second is the language option, where 0
    // and 1 are known and 2 gives VUMOOCR_ERR_LANGOPTION.
    VUMOOCR_INITPARAM off{8, 0}, on{8, 1}, bad{8, 2}, small{4, 0};
    EXPECT_EQ(PrmChkInit("SHIFT_JIS", &off, d), 0u); // no language dictionary needed
    EXPECT_EQ(PrmChkInit("SHIFT_JIS", nullptr, d), VUMOOCR_ERR_NULL);
    EXPECT_EQ(PrmChkInit("SHIFT_JIS", &on, d), VUMOOCR_ERR_NULL);
    EXPECT_EQ(PrmChkInit("SHIFT_JIS", &bad, d), VUMOOCR_ERR_LANGOPTION);
    EXPECT_EQ(PrmChkInit("SHIFT_JIS", &small, d), VUMOOCR_ERR_ARGUMENT);
    EXPECT_EQ(PrmChkInit("KLINGON", nullptr, d), VUMOOCR_ERR_CODEPAGE);
    EXPECT_EQ(PrmChkInit(nullptr, nullptr, d), VUMOOCR_ERR_NULL);
    EXPECT_EQ(PrmChkInit("GBK", nullptr, d), 0u);
    EXPECT_EQ(PrmChkInit("GBK", &off, d), VUMOOCR_ERR_ARGUMENT);
    d.LANG_DIC = "lang";
    EXPECT_EQ(PrmChkInit("SHIFT_JIS", &on, d), 0u);
    EXPECT_EQ(PrmChkInit("GBK", nullptr, d), VUMOOCR_ERR_ARGUMENT);
    // One missing file is enough to fail, even with the language dictionary present.
    d.KANRI_FILE1 = nullptr;
    EXPECT_EQ(PrmChkInit("SHIFT_JIS", &on, d), VUMOOCR_ERR_NULL);
}

TEST(GlyphreadRequestChecks, PageRecognition) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = 100;
    info.bmiHeader.biHeight = 50;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    VUMOOCR_BITMAP bm{};
    bm.size = sizeof bm;
    bm.bitmapInfo = &info;
    bm.resolution = 300;
    // Edges are inclusive: 99 and 49 are the last column and row of a 100 by 50 bitmap.
    bm.area = {0, 0, 99, 49};
    VUMOOCR_PAGE page{&bm, nullptr, 0};
    VUMOOCR_RECOGNIZE_PARAM rp{};
    rp.dictionaryType = 1;
    rp.percentage = 50;
    rp.flags = 0xF;
    void* result = nullptr;
    EXPECT_EQ(PrmChkSegmentColorRecognition(&page, &rp, &result), 0u);
    EXPECT_EQ(PrmChkSegmentColorRecognition(&page, &rp, nullptr), VUMOOCR_ERR_NULL);
    EXPECT_EQ(PrmChkSegmentColorRecognition(nullptr, &rp, &result), VUMOOCR_ERR_NULL);

    // Copies the passing request, points the copies at each other and lets change alter one field.
    // Without the new pointers the check would read the unaltered originals.
    auto expectWith = [&](auto change, uint32_t expected, const char* what) {
        BITMAPINFO i2 = info;
        VUMOOCR_BITMAP b2 = bm;
        b2.bitmapInfo = &i2;
        VUMOOCR_PAGE p2{&b2, nullptr, 0};
        VUMOOCR_RECOGNIZE_PARAM r2 = rp;
        change(i2, b2, p2, r2);
        EXPECT_EQ(PrmChkSegmentColorRecognition(&p2, &r2, &result), expected) << what;
    };
    expectWith([](BITMAPINFO& i, auto&, auto&, auto&) { i.bmiHeader.biBitCount = 16; }, 0x20008u, "16 bits");
    expectWith([](BITMAPINFO& i, auto&, auto&, auto&) { i.bmiHeader.biPlanes = 2; }, 0x20008u, "planes");
    expectWith([](BITMAPINFO& i, auto&, auto&, auto&) { i.bmiHeader.biCompression = 1; }, 0x20008u, "rle");
    expectWith([](auto&, VUMOOCR_BITMAP& b, auto&, auto&) { b.resolution = 0; }, 0x2000Eu, "resolution");
    expectWith([](auto&, VUMOOCR_BITMAP& b, auto&, auto&) { b.area.right = 100; }, 0x20009u, "right");
    expectWith([](BITMAPINFO& i, auto&, auto&, auto&) { i.bmiHeader.biHeight = -50; }, 0x20009u, "top-down");
    expectWith([](auto&, VUMOOCR_BITMAP& b, auto&, auto&) { b.areaCount = -1; }, 0x2000Eu, "count");
    // A count of 1 without a list gives 0x20002 here, while the page's own list gives 0x20008 for
    // the same lack.
    expectWith([](auto&, VUMOOCR_BITMAP& b, auto&, auto&) { b.areaCount = 1; }, 0x20002u, "list");
    expectWith([](auto&, auto&, VUMOOCR_PAGE& p, auto&) { p.count = 1; }, 0x20008u, "page list");
    expectWith([](auto&, auto&, auto&, VUMOOCR_RECOGNIZE_PARAM& r) { r.percentage = 101; }, 0x20008u, "pct");
    expectWith([](auto&, auto&, auto&, VUMOOCR_RECOGNIZE_PARAM& r) { r.flags = 0x7; }, 0x20008u, "flags");
}

TEST(GlyphreadRequestChecks, SegmentResultClampedIntoTheArea) {
    VUMOOCR_SEG_DOMAIN domain{};
    domain.rect = {0, 0, 200, 200};
    VUMOOCR_RULEDLINE2 line{};
    line.x1 = 300;
    line.y1 = 5;
    line.x2 = 400;
    line.y2 = 5;
    VUMOOCR_SEG_CORNER corner{};
    corner.rect = {5, 5, 6, 6};
    // Only the side at index 2 is filled, so the clamp has to reach beyond a corner's first side.
    corner.sides[2] = {0, 0, 0, 300};
    VUMOOCR_SEGMENT_RESULT r{};
    r.domains = &domain;
    r.domainCount = 1;
    r.lines = &line;
    r.lineCount = 1;
    r.corners = &corner;
    r.cornerCount = 1;
    const VUMOOCR_AREA area{10, 10, 100, 100};
    CheckSegmentResultArea(&r, &area);
    EXPECT_EQ(domain.rect.left, 10);
    EXPECT_EQ(domain.rect.right, 100);
    EXPECT_EQ(line.x1, 100); // wholly right of the area: pinned to its edge, not swapped
    EXPECT_EQ(line.x2, 100);
    EXPECT_EQ(line.y1, 10);
    EXPECT_EQ(corner.rect.left, 10);
    EXPECT_EQ(corner.rect.right, 10);
    EXPECT_EQ(corner.sides[2].bottom, 100);
}
