// Labels before label recognition, binary-image helpers, the text-pattern settings file and the
// text-pattern image.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../DibTestUtil.h"
#include "forms/keyword/KeyWordImage.h"
#include "glyphread/Memory.h"
#include "qv/testing/TestEnv.h"

namespace {

// Coordinates are narrowed to 16 bits and both ends belong to the box; the remaining fields, the
// number among them, start at zero.
LB box(int xs, int ys, int xe, int ye) {
    LB l{};
    l.xs = uint16_t(xs);
    l.ys = uint16_t(ys);
    l.xe = uint16_t(xe);
    l.ye = uint16_t(ye);
    return l;
}

TEST(LabelMerging, NoiseAndNearLabels) {
    // At R = 400: minimum 5, maximum 300.
    std::vector<LB> labels{box(0, 0, 4, 4), box(0, 0, 5, 1), box(0, 0, 299, 10), box(0, 0, 298, 10)};
    // Counting both ends, the longer sides are 5, 6, 300 and 299. Only 6 and 299 survive, so a
    // label equal to either bound is removed. The survivors move to the front in their old order
    // and are numbered from 1.
    EXPECT_EQ(LabelNoizeRemove(labels.data(), 4, 400 / 80, 3 * 400 / 4), 2);
    EXPECT_EQ(labels[0].xe, 5);
    EXPECT_EQ(labels[1].xe, 298);
    EXPECT_EQ(labels[1].number, 2);

    // The first label ends at x 50 and y 40. Starting at 150 leaves a gap of 100, which still
    // merges; 151 does not. The third label is only 70 away, but it begins at y 41 and shares no
    // row with the first, so the two stay apart.
    const struct {
        const char* name;
        LB second;
        int count;
    } cases[] = {
        {"gap of R / 4", box(150, 0, 190, 40), 1},
        {"gap beyond R / 4", box(151, 0, 190, 40), 2},
        {"one pixel below", box(120, 41, 160, 80), 2},
    };
    for (const auto& c : cases) {
        std::vector<LB> run{box(0, 0, 50, 40), c.second};
        EXPECT_EQ(MergeNearLabel(run.data(), 2, 100, 0), c.count) << c.name;
    }
}

TEST(LabelMerging, StackedStrokesBecomeOneCandidate) {
    // The call may replace the array, as it returns one label more than it got. It therefore takes
    // the pointer's address, and the memory has to come from the GR allocator rather than from a
    // vector.
    auto* labels = static_cast<LB*>(GR_CALLOC(2, sizeof(LB)));
    labels[0] = box(10, 10, 40, 14);
    labels[1] = box(10, 20, 40, 24);
    labels[0].number = 1;
    labels[1].number = 2;
    uint16_t count = 2;
    ASSERT_EQ(MergeNearLabel2(&labels, &count, 50), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(labels[0].ye, 14); // both strokes stay
    EXPECT_EQ(labels[1].ys, 20);
    // The addition is the union of both strokes, from 10 to 24, appended behind them with the next
    // number.
    EXPECT_EQ(labels[2].ys, 10);
    EXPECT_EQ(labels[2].ye, 24);
    EXPECT_EQ(labels[2].number, 3);
    GR_FREE(labels);
}

// A source image whose memory sits in vectors while i merely points into it. Do not copy one: the
// copy's i.bits would still point into the original.
struct Image {
    VUMOOCR_IMAGE i{};
    std::vector<uint8_t> bits;
    std::vector<VUMOOCR_AREA> out;
    Image(int rowBytes, int rows) : bits(size_t(rowBytes) * rows, 0) {
        i.rowBytes = uint16_t(rowBytes);
        i.rows = uint16_t(rows);
        i.resolution = 400;
        i.bits = bits.data();
        // Right and bottom are inclusive, so 2 bytes by 4 rows give an area ending at 15 and 3.
        i.area = {0, 0, uint16_t(rowBytes * 8 - 1), uint16_t(rows - 1)};
    }
    // The leftmost pixel is the highest bit of its byte: x = 3 sets 0x80 >> 3 = 0x10.
    void set(int x, int y) { bits[size_t(y) * i.rowBytes + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8)); }
};

bool pixel(const VUMOOCR_IMAGE& i, int x, int y) {
    return i.bits[size_t(y) * i.rowBytes + size_t(x / 8)] & (0x80 >> (x % 8));
}

// For images filled in by the functions under test only. The bits of an Image belong to its vector
// and must not come here.
void release(VUMOOCR_IMAGE& i) {
    GR_FREE(i.bits);
    GR_FREE(i.outAreas);
}

TEST(BinaryImages, EnlargeAndPaste) {
    Image src(2, 4);
    src.set(3, 1);
    src.out = {{1, 1, 2, 2}};
    src.i.outAreas = src.out.data();
    src.i.outAreaCount = 1;
    VUMOOCR_IMAGE one{}, two{};
    ASSERT_EQ(SubPixelBinaryImage(&src.i, 1, &one), 0);
    EXPECT_EQ(std::vector<uint8_t>(one.bits, one.bits + 8), src.bits);
    ASSERT_EQ(SubPixelBinaryImage(&src.i, 2, &two), 0);
    EXPECT_EQ(two.rowBytes, 4);
    EXPECT_EQ(two.rows, 8);
    EXPECT_EQ(two.resolution, 800);
    // Counting over the whole image proves that nothing besides the four expected pixels was set;
    // the source pixel (3, 1) turns into the square from (6, 2) to (7, 3).
    int set = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            set += pixel(two, x, y);
    EXPECT_EQ(set, 4);
    EXPECT_TRUE(pixel(two, 6, 2) && pixel(two, 7, 2) && pixel(two, 6, 3) && pixel(two, 7, 3));
    EXPECT_EQ(two.outAreaCount, 1);
    EXPECT_EQ(two.outAreas[0].right, 4);

    Image dst(2, 4);
    dst.set(0, 0); // cleared by a clear source pixel
    const VUMOOCR_AREA rect{0, 0, 15, 3};
    CopyBinaryImageArea(&one, &rect, &dst.i);
    EXPECT_EQ(dst.bits, src.bits);
    // With its bottom above its top the rectangle is empty, and nothing may be copied.
    const VUMOOCR_AREA empty{0, 3, 15, 2};
    Image untouched(2, 4);
    CopyBinaryImageArea(&one, &empty, &untouched.i);
    EXPECT_EQ(untouched.bits, std::vector<uint8_t>(8, 0));
    release(one);
    release(two);
}

struct DataDir {
    std::string dir = qv::testing::makeTempDir("formdata");
    DataDir() { setenv("GLYPHREAD_FORM_DATA_DIR", dir.c_str(), 1); }
    ~DataDir() { unsetenv("GLYPHREAD_FORM_DATA_DIR"); }
    void write(const std::string& text) {
        std::ofstream(dir + "/form_demo.properties2", std::ios::binary) << text;
    }
};

TEST(TextPattern, SettingsFile) {
    DataDir data;
    TEXT_PATTERN_PARAM p{};
    // A value of -7 cannot be mistaken for a default, so it reveals whether a limit was written.
    int32_t w[8] = {-7, -7, -7, -7, -7, -7, -7, -7};
    EXPECT_EQ(readFormDemoParam2(&p, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7]), 0);
    EXPECT_EQ(w[0], -7); // nothing written without the file
    // Mixes a comment, an empty line, a CRLF line end, the unknown key "x" and several absent
    // keys. Absent lower limits become 0 and absent upper ones INT_MAX, and "x=5" does not disturb
    // x1.
    data.write("# settings\n\nx1=100\r\nx=5\ndx2=40\nniblack_k=0.35\nniblack_area=15\nsmoothing_filter=2\n");
    ASSERT_EQ(readFormDemoParam2(&p, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7]), 1);
    EXPECT_EQ(std::vector<int32_t>(w, w + 8),
              (std::vector<int32_t>{100, INT_MAX, 0, INT_MAX, 0, 40, 0, INT_MAX}));
    EXPECT_EQ(p.niblack_k, 0.35f);
    EXPECT_EQ(p.niblack_area, 15);
    EXPECT_EQ(p.smoothing_filter, 2);
}

TEST(TextPattern, ImageEqualsTheTextImage) {
    DataDir data;
    Image text(8, 40);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            text.set(x, y);
    text.out = {{30, 30, 40, 35}};
    text.i.outAreas = text.out.data();
    text.i.outAreaCount = 1;
    TEXT_IMAGE_INFO info{};
    info.expansion = 1;
    // The round without the file has to come first, because a written file stays in the directory.
    // The limits then written, 0 to 1000, leave room for the 10 by 10 square.
    for (bool withFile : {false, true}) {
        if (withFile) data.write("x1=0\nx2=1000\ny1=0\ny2=1000\ndx1=0\ndx2=1000\ndy1=0\ndy2=1000\n");
        VUMOOCR_IMAGE pattern{};
        ASSERT_EQ(ExtractTextPatternImage(nullptr, 400, &text.i, &info, &pattern), 0);
        EXPECT_EQ(std::vector<uint8_t>(pattern.bits, pattern.bits + text.bits.size()), text.bits);
        // Bits and exclusions must be separate copies, since the pattern is released each round
        // while the text image is used again.
        EXPECT_NE(pattern.bits, text.i.bits);
        EXPECT_EQ(pattern.rowBytes, 8);
        EXPECT_EQ(pattern.rows, 40);
        ASSERT_EQ(pattern.outAreaCount, 1);
        EXPECT_EQ(pattern.outAreas[0].bottom, 35);
        EXPECT_NE(pattern.outAreas, text.i.outAreas);
        release(pattern);
    }
}

TEST(TextPattern, TextImageOfTwoColourAndColourPages) {
    // A two-colour page is copied: expansion 1, its area kept.
    BITMAPINFO* mono = glyphtest::makeDib(64, 20, 1);
    VUMOOCR_AREA excluded{2, 2, 4, 4};
    VUMOOCR_BITMAP bitmap{};
    bitmap.bitmapInfo = mono;
    bitmap.resolution = 300;
    bitmap.area = {0, 0, 63, 19};
    bitmap.areas = &excluded;
    bitmap.areaCount = 1;
    VUMOOCR_IMAGE text{};
    TEXT_IMAGE_INFO info{};
    ASSERT_EQ(convertToTextBinaryImage(&bitmap, &mono->bmiHeader, &text, &info), 0);
    EXPECT_EQ(info.expansion, 1u);
    EXPECT_EQ(text.rows, 20);
    EXPECT_EQ(text.resolution, 300);
    EXPECT_EQ(text.area.right, 63);
    release(text);
    GR_FREE(mono);
    // A 200 dpi colour page is enlarged twice, its area and exclusions with it.
    BITMAPINFO* colour = glyphtest::makeDib(64, 20, 24);
    // Fills the page with white. A 24-bit bitmap has no colour table, so its pixels start right
    // after the 40-byte header.
    std::memset(reinterpret_cast<uint8_t*>(colour) + 40, 255, size_t(GetImageSize(colour)));
    bitmap.bitmapInfo = colour;
    bitmap.resolution = 200;
    ASSERT_EQ(convertToTextBinaryImage(&bitmap, &colour->bmiHeader, &text, &info), 0);
    EXPECT_EQ(info.expansion, 2u);
    EXPECT_EQ(text.resolution, 400);
    TEXTIMG_PARA para{};
    // The expected rows and row bytes are taken from the function that computes the text image's
    // geometry, instead of being fixed here as twice the page's size.
    unsigned w = 0, rows = 0, size = 0;
    ASSERT_EQ(vumo_ocr_ExtractTextPara(200, 64, 20, &para, &w, &rows, &size), 0);
    EXPECT_EQ(text.rows, rows); // the text image's own geometry
    EXPECT_EQ(text.rowBytes, size / rows);
    // Inclusive edges are simply doubled: 63 becomes 126, and the exclusion's left edge goes from
    // 2 to 4.
    EXPECT_EQ(text.area.right, 126);
    ASSERT_EQ(text.outAreaCount, 1);
    EXPECT_EQ(text.outAreas[0].left, 4);
    release(text);
    GR_FREE(colour);
}

} // namespace
