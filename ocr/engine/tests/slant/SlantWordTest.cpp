/*
 * Checks the slant measure on rendered words with a known shear, the mapping of recognised areas
 * from an enlarged sheared image back to the page, and the classes that check_code gives.
 * ShearedWord renders a text, shears its rows into a bitmap held in memory and boxes the dark
 * pixels; the tests hand its record and area to sla_SlantDegree and compare the angle with the
 * negated shear. The record points into the fixture's own buffer, so the fixture has to stay alive
 * and unchanged while a call uses it.
 */
#include "glyphread/Memory.h"
#include "qv/pagegen/PageGen.h"
#include "regions/slant/SlantOcr.h"
#include "regions/texture/CheckCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// A rendered word, sheared here so that row y moves right by (H - 1 - y) tan(shear): the tops lean
// right as in italics (a negative slant), wrapped as a bottom-up 24-bit page record.
struct ShearedWord {
    // Header and pixels lie in one block; record.bitmapInfo points at its start, so the vector
    // must not be resized once the constructor has filled it.
    std::vector<uint8_t> dib;
    VUMOOCR_BITMAP record{};
    VUMOOCR_AREA area{};

    ShearedWord(const std::string& text, double shearDeg, int dpi = 300, double fontPt = 24) {
        qv::pagegen::PageLayout layout;
        layout.dpi = dpi;
        layout.widthPx = 1000;
        layout.heightPx = 480;
        layout.marginInch = 0.1;
        layout.script = qv::pagegen::Script::Cjk;
        layout.fontPt = fontPt;
        layout.givenLines = {text};
        std::string error;
        const auto page = qv::pagegen::render(layout, &error);
        if (!page) {
            ADD_FAILURE() << error;
            // ADD_FAILURE does not stop the test, so the caller goes on with a zeroed record and
            // area.
            return;
        }
        const int h = page->height, srcW = page->width;
        const double t = std::tan(shearDeg * M_PI / 180);
        // Row 0 moves furthest, by (h - 1) * t, so the page widens by that and two spare columns
        // for the right-hand neighbour in the interpolation. With h = 480 and 20 degrees, h * t is
        // 174.7, which adds 175 + 2 columns.
        const int w = srcW + int(std::ceil(h * t)) + 2;
        // DIB rows are padded to four bytes: 1177 pixels need 3531 bytes and take 3532.
        const int row = (w * 3 + 3) / 4 * 4;
        dib.assign(sizeof(BITMAPINFOHEADER) + size_t(row) * h, 0);
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
        header->biSize = sizeof(BITMAPINFOHEADER);
        header->biWidth = w;
        header->biHeight = h;
        header->biPlanes = 1;
        header->biBitCount = 24;
        uint8_t* pixels = dib.data() + sizeof(BITMAPINFOHEADER);
        // The bounds start inside out, so the first dark pixel sets all four of them.
        int xs = w, ys = h, xe = -1, ye = -1;
        for (int y = 0; y < h; ++y) {
            const double shift = (h - 1 - y) * t;
            for (int x = 0; x < w; ++x) {
                // Works backwards from the target pixel to a fractional source column, which
                // leaves no holes and keeps the edges smooth; at sx = 4.25 the value is 0.75 of
                // column 4 plus 0.25 of column 5.
                const double sx = x - shift;
                const int x0 = int(std::floor(sx));
                const double f = sx - x0;
                auto src = [&](int xx) {
                    // Columns outside the rendered page read as white, so the wedges opened by the
                    // shear are background.
                    return xx < 0 || xx >= srcW ? 255.0 : page->grey[size_t(y) * srcW + xx];
                };
                const uint8_t v = uint8_t(std::lround((1 - f) * src(x0) + f * src(x0 + 1)));
                // A positive biHeight means the last row is stored first, hence h - 1 - y; three
                // equal bytes make a grey pixel.
                std::memset(pixels + size_t(h - 1 - y) * row + size_t(x) * 3, v, 3);
                if (v < 128) {
                    xs = std::min(xs, x), xe = std::max(xe, x);
                    ys = std::min(ys, y), ye = std::max(ye, y);
                }
            }
        }
        record.size = sizeof(record);
        record.bitmapInfo = reinterpret_cast<BITMAPINFO*>(dib.data());
        record.resolution = uint32_t(dpi);
        // Four pixels of margin around the dark pixels, held inside the bitmap so that the area
        // stays valid for the call.
        area = {uint16_t(std::max(xs - 4, 0)), uint16_t(std::max(ys - 4, 0)),
                uint16_t(std::min(xe + 4, w - 1)), uint16_t(std::min(ye + 4, h - 1))};
    }
};

// The measure follows the shear within 2 degrees on words of plain strokes and of sweeps and curves
// alike, at 24 pt on 300 dpi and at 10.5 pt on 200 dpi (characters of about 30 pixels); an upright
// word reads within 2 degrees of 0 (errors printed for the record).
TEST(SlantWord, MeasuredSlantFollowsTheShear) {
    const char* words[] = {"日本語の文字列", "請求書番号", "株式会社山田"};
    const std::pair<int, double> sizes[] = {{300, 24.0}, {200, 10.5}};
    for (auto [dpi, pt] : sizes)
        for (const char* word : words)
            for (double shear : {0.0, 10.0, 15.0, 20.0, 25.0}) {
                SCOPED_TRACE(testing::Message() << word << " " << shear << " at " << dpi << " dpi");
                ShearedWord sheared(word, shear, dpi, pt);
                double angle = 99;
                // The angle starts at 99, far outside the tolerance, so a call that returns 0
                // without writing it would still fail below.
                ASSERT_EQ(sla_SlantDegree(&sheared.record, &sheared.area, &angle), 0);
                std::printf("slant %s %d dpi sheared %.0f: measured %.2f\n", word, dpi, shear, angle);
                EXPECT_NEAR(angle, -shear, 2.0);
            }
}

TEST(SlantWord, BadArea) {
    ShearedWord upright("日本語の文字列", 0);
    double angle = 99;
    // The right edge at 5000 lies far beyond the bitmap. The call has to answer 1 and also
    // overwrite the angle with 0.
    VUMOOCR_AREA outside{0, 0, 5000, 10};
    EXPECT_EQ(sla_SlantDegree(&upright.record, &outside, &angle), 1);
    EXPECT_EQ(angle, 0.0);
}

TEST(SlantWord, EnlargedAreaAndMappingBack) {
    const VUMOOCR_AREA area{10, 20, 59, 39};
    // 2/1 and 4/2 are the same factor. Edges are inclusive, so the right edge scales as (59 + 1) *
    // 2 - 1 = 119 and the left simply as 10 * 2 = 20.
    for (auto [d, e] : {std::pair{2, 1}, std::pair{4, 2}}) {
        const VUMOOCR_AREA r = sla_EnlargedArea(area, d, e);
        EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}), std::vector<int>({20, 40, 119, 79}))
            << d << "/" << e;
    }

    // Two characters recognised on the doubled image of that area, sheared with a margin shift of 6:
    // the first lies left of the shift and clamps to 0 before mapping.
    tagCharColor a{}, b{};
    a.imageArea = {4, 2, 30, 40};
    a.recogArea = a.imageArea;
    b.imageArea = {46, 2, 80, 40};
    b.recogArea = {46, 2, 80, 40};
    tagRowColor row{};
    row.area = {4, 2, 80, 40};
    tagCharColor* chars[2] = {&a, &b};
    tagRowColor* rows[1] = {&row};
    VUMOOCR_LAYOUT_STRUCTURE result{};
    result.chars = chars;
    result.charCount = 2;
    result.rows = rows;
    result.rowCount = 1;
    const VUMOOCR_AREA enlarged = sla_EnlargedArea(area, 2, 1);
    ASSERT_EQ(sla_ChangeArea(&result, 2, 1, &enlarged, 6), 0);
    // Left is 4 - 6, clamped to 0, then 0 / 2 + 10 = 10; right is (30 - 6) / 2 + 10 = 22. The
    // shift acts on x only, so the top is 2 / 2 + 20 = 21.
    EXPECT_EQ(std::vector<int>({a.imageArea.left, a.imageArea.top, a.imageArea.right, a.imageArea.bottom}),
              std::vector<int>({10, 21, 22, 40}));
    // (46 - 6) / 2 + 10 = 30 and (80 - 6) / 2 + 10 = 47; the row's right edge maps the same way.
    EXPECT_EQ(std::vector<int>({b.recogArea.left, b.recogArea.right}), std::vector<int>({30, 47}));
    EXPECT_EQ(std::vector<int>({row.area.left, row.area.right}), std::vector<int>({10, 47}));
}

TEST(CheckCode, ByItsTable) {
    struct Case {
        uint16_t code;
        int expected;
    } cases[] = {{10, -1}, {12, -1}, {0xFFFE, -1}, {0x20, 0}, {0x8140, 0}, {15, 0},     {0xFFF0, 0},
                 {13, 0},  {0, 0},   {16, 1},      {0x41, 1}, {0x82A0, 1}, {0xFFEF, 1}, {0xFFFF, 0}};
    // The cases pin the borders where the class changes: 0xFFEF gives 1 and 0xFFF0 gives 0, while
    // 0xFFFE gives -1 between codes that do not.
    for (const Case& c : cases)
        EXPECT_EQ(check_code(c.code), c.expected) << std::hex << c.code;
}

} // namespace
