// Binary images of the recognition image: copies of a two-coloured page, the Niblack ruled-line
// image of the work area only, the contrast-free image and the laid-out text image.
#include "DibTestUtil.h"
#include "colour/recognize/BinaryImages.h"
#include "modules/LinkedModules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kW = 64, kH = 32;

struct Recognition {
    BITMAPINFO* dib;
    LAYOUT_WORK_BITMAP work{};
    VUMOOCR_IMAGE line{}, text{}, contrast{};
    TEXTIMG_PARA para{};
    int part = -1;

    explicit Recognition(int depth, int resolution = 200) : dib(glyphtest::makeDib(kW, kH, depth)) {
        glyphread::modules::bindLinkedModules();
        work.resolution = resolution;
        work.area = {0, 0, kW - 1, kH - 1};
        work.bitmapInfo = dib;
        if (depth == 24) {
            // White with a dark 4-pixel bar at x = 20 .. 23 and a dark row at y = 10.
            for (int y = 0; y < kH; ++y) {
                uint8_t* row = GetLinePointer(dib, y);
                for (int x = 0; x < kW; ++x) {
                    const uint8_t v = (x >= 20 && x < 24) || y == 10 ? 20 : 250;
                    row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
                }
            }
        } else {
            for (int y = 0; y < kH; ++y)
                GetLinePointer(dib, y)[2] = 0x3C;
        }
    }
    ~Recognition() {
        freeBinaryImage(&line, &text);
        freeBinaryImage(&contrast, nullptr);
        GR_FREE(dib);
    }
    int run(int newTb = 1) {
        return convertToBinaryImage(&work, &dib->bmiHeader, 1, &line, &text, &para, &part, &contrast, newTb,
                                    1, &dib->bmiHeader, work.resolution, 0);
    }
    static std::vector<uint8_t> pixels(const VUMOOCR_IMAGE& i) {
        return std::vector<uint8_t>(i.bits, i.bits + size_t(i.rowBytes) * i.rows);
    }
};

TEST(BinaryImages, TwoColouredPageGivesThreeEqualCopies) {
    Recognition r(1);
    ASSERT_EQ(r.run(), 0);
    EXPECT_EQ(r.para.expand, 1);
    EXPECT_EQ(r.part, 0);
    ASSERT_NE(r.line.bits, nullptr);
    EXPECT_EQ(Recognition::pixels(r.line), Recognition::pixels(r.text));
    EXPECT_EQ(Recognition::pixels(r.line), Recognition::pixels(r.contrast));
    EXPECT_NE(Recognition::pixels(r.line), std::vector<uint8_t>(r.line.rowBytes * size_t(r.line.rows), 0));
}

TEST(BinaryImages, OnlyTheWorkAreaIsBinarised) {
    Recognition r(24);
    r.work.area = {21, 0, 21, kH - 1}; // one column through the bar
    ASSERT_EQ(r.run(), 0);
    EXPECT_EQ(r.line.rowBytes, kW / 8);
    EXPECT_EQ(r.line.rows, kH);
    EXPECT_EQ(r.line.area.left, 21);
    EXPECT_EQ(r.line.area.right, 21);
    for (const VUMOOCR_IMAGE* i : {&r.line, &r.contrast})
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (x != 21)
                    EXPECT_EQ((i->bits[size_t(y) * i->rowBytes + size_t(x / 8)] >> (7 - x % 8)) & 1, 0)
                        << x << "," << y;
    // The text image is laid out only, to be filled cell by cell.
    EXPECT_EQ(r.part, 1);
}

TEST(BinaryImages, ContrastFreeImageIsTheRuledLineImageWhenSwitchedOff) {
    vumo_ocr_set_engine_param("UseContrastFreeWithNewTB", "0");
    Recognition r(24);
    const int rc = r.run();
    vumo_ocr_set_engine_param("UseContrastFreeWithNewTB", nullptr);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(Recognition::pixels(r.contrast), Recognition::pixels(r.line));
    // Without the new table binarisation no contrast-free image is made.
    Recognition off(24);
    ASSERT_EQ(off.run(0), 0);
    EXPECT_EQ(off.contrast.bits, nullptr);
}

TEST(BinaryImages, TextImageAtFactorTwo) {
    Recognition r(24, 150);
    r.work.area = {4, 6, 40, 20};
    ASSERT_EQ(r.run(), 0);
    EXPECT_EQ(r.para.expand, 2);
    EXPECT_EQ(r.text.resolution, 300);
    EXPECT_EQ(r.text.area.left, 8);
    EXPECT_EQ(r.text.area.top, 12);
    EXPECT_EQ(r.text.area.right, 80);
    EXPECT_EQ(r.text.area.bottom, 40);
    EXPECT_EQ(r.text.rows, 2 * (kH - 1) + 1);
    EXPECT_EQ(r.text.rowBytes, (2 * (kW - 1) + 1 + 31) / 32 * 4);
}

TEST(BinaryImages, CellsAreBinarisedOneByOneAndLinesSkipped) {
    Recognition r(24);
    // A target of the whole image and a sub-pixel image at twice the size, both empty.
    std::vector<uint8_t> target(size_t(kW / 8) * kH, 0), sub(size_t((2 * kW + 31) / 32 * 4) * (2 * kH), 0);
    VUMOOCR_IMAGE t{}, s{};
    t.bits = target.data();
    s.bits = sub.data();
    s.rowBytes = uint16_t((2 * kW + 31) / 32 * 4);
    s.rows = uint16_t(2 * kH);
    tagCellColor page{}, inside{}, column{};
    inside.area = {16, 0, 30, kH - 1}; // over the bar
    column.area = {40, 5, 40, 20};     // one column wide: skipped
    tagCellColor* cells[2] = {&inside, &column};
    tagCornerColor corner{};
    corner.cells = cells;
    corner.cellCount = 2;
    tagCornerColor* corners[1] = {&corner};
    tagDomainColor table{};
    table.kind = 1;
    table.corners = corners;
    table.cornerCount = 1;
    tagDomainColor* domains[1] = {&table};
    page.domains = domains;
    page.domainCount = 1;
    // The Niblack form for the cells; no sub-pixel image then.
    vumo_ocr_set_engine_param("UseContrastFreeWithNewTB", "0");
    const int rc = eachCellBinarize(&r.dib->bmiHeader, 200, &t, &s, &page, 1);
    vumo_ocr_set_engine_param("UseContrastFreeWithNewTB", nullptr);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(t.rowBytes, kW / 8);
    int inCell = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int bit = (target[size_t(y) * (kW / 8) + size_t(x / 8)] >> (7 - x % 8)) & 1;
            if (x < 16 || x > 30) EXPECT_EQ(bit, 0) << x << "," << y;
            inCell += bit;
        }
    EXPECT_GT(inCell, 0);
    EXPECT_EQ(sub, std::vector<uint8_t>(sub.size(), 0));
    // Nothing to do without an image or a cell.
    EXPECT_EQ(eachCellBinarize(&r.dib->bmiHeader, 200, &t, &s, nullptr, 1), 0);
}

} // namespace
