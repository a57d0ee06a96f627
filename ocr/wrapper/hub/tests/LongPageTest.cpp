/*
 * Exercises what the wrapper does with pages too long or too wide to be read as they are: telling
 * such pages apart, resampling them to a working size, mapping results back to the caller's
 * pixels, and cutting a page into two overlapping pieces. Each test starts from a reset wrapper
 * without the pixel library; one that resamples must call AddPrimitives and then
 * IPPModuleLoadForLong. Records built by NewImage own malloc'ed pixels, which the test frees,
 * while records that only carry sizes have a null pixel pointer.
 */
#include "HubTestSupport.h"

#include <cstdlib>
#include <cstring>

using namespace ocrhub;
using ocrhubtest::LibraryFolder;
using ocrhubtest::LogCapture;

namespace {

// An image record over a malloc'ed buffer, as the resampler frees and replaces it.
_KELVAIMG NewImage(int depth, int width, int height, int reso, uint8_t fill) {
    // Rows of 8 and 24 bits are padded to four bytes: 30 pixels at 24 bits are 90 bytes and become
    // 92. The end fields below are the last column and row, not one past them.
    const int row = depth == 1 ? MonoBytesPerLine(width) : (width * depth / 8 + 3) / 4 * 4;
    auto* pixels = static_cast<uint8_t*>(std::malloc(size_t(row) * height));
    std::memset(pixels, fill, size_t(row) * height);
    return _KELVAIMG{pixels, depth, 0, width, height,    row,       row * height,
                     reso,   reso,  0, 0,     width - 1, height - 1};
}

// Width, height and rows of a record, its size following from them.
void ExpectShape(const _KELVAIMG& img, int width, int height, int rowLength) {
    EXPECT_EQ(img.nWidth, width);
    EXPECT_EQ(img.nHeight, height);
    EXPECT_EQ(img.nLineBytes, rowLength);
    EXPECT_EQ(img.nImageSize, rowLength * height);
}

// The leftmost pixel is the highest bit of its byte and a set bit is ink: x = 9 tests byte 1 with
// mask 0x40.
bool Ink(const _KELVAIMG& img, int x, int y) {
    return img.pData[size_t(y) * img.nLineBytes + x / 8] & (0x80 >> (x % 8));
}

class LongPage : public ::testing::Test {
protected:
    void SetUp() override { ocrhubtest::ResetWrapper(); }
    void TearDown() override {
        IPPModuleFreeForLong();
        ocrhubtest::ResetWrapper();
    }
    // Not part of SetUp, because one test needs the load to fail first for want of this library.
    void AddPrimitives() const { folder.addLibrary(OCRHUB_TEST_PIXEL_LIBRARY); }
    LibraryFolder folder;
};

TEST_F(LongPage, PageTests) {
    struct Case {
        int reso, width, height, expected;
    };
    // The edge is 32,512 pixels on either side, one less being short. At 280 dpi even 40,000 by
    // 40,000 is not long, so the resolution takes part in the answer.
    for (const Case& c : {Case{300, 2000, 32512, 1}, Case{300, 2000, 32511, 0}, Case{290, 32512, 100, 1},
                          Case{280, 40000, 40000, 0}, Case{600, 32511, 32511, 0}}) {
        _KELVAIMG img{nullptr, 1, 0, c.width, c.height, 0, 0, c.reso, c.reso, 0, 0, 0, 0};
        EXPECT_EQ(isLongPaper(&img), c.expected) << c.reso << " dpi " << c.width << "x" << c.height;
    }
    LogCapture log;
    EXPECT_EQ(isLongPaper(nullptr), 0);
    EXPECT_TRUE(log.contains("Param Error"));

    // The camera test takes no resolution and its edge lies one pixel higher: 32,512 is still
    // short here, while isLongPaper counts it as long.
    EXPECT_EQ(IsLongPaper_Camera(32512, 32512), 0);
    EXPECT_EQ(IsLongPaper_Camera(32513, 10), 1);
    EXPECT_EQ(IsLongPaper_Camera(10, 32513), 1);
    EXPECT_TRUE(log.contains("IsLongPaper_Camera YES"));

    // The cases lie at the rim of what passes: 139 and 161 are 11 away from 150 and fail, as does
    // 611 against 600, while 190, 290 and 410 are 10 away from 200, 300 and 400 and pass.
    for (auto [reso, scanned] : {std::pair{100, false},
                                 {161, false},
                                 {250, false},
                                 {611, false},
                                 {139, false},
                                 {150, true},
                                 {600, true},
                                 {410, true},
                                 {190, true},
                                 {290, true}}) {
        _KELVAIMG img{};
        img.nXReso = reso;
        EXPECT_EQ(IsScanImageData(&img), scanned) << reso;
    }
}

TEST_F(LongPage, BindingNeedsThePrimitiveLibraryAndResamplingNeedsTheBinding) {
    LogCapture log;
    EXPECT_EQ(IPPModuleLoadForLong(), -1);
    EXPECT_TRUE(log.contains("failed - IPPModuleLoadForLong()"));
    // Unbound: a grey destination is left as it was.
    _KELVAIMG grey = NewImage(8, 10, 10, 300, 255);
    const _KELVAIMG before = grey;
    EXPECT_EQ(ResizepbyImg(&grey, &grey, 200, nullptr), -1);
    EXPECT_TRUE(log.contains("Failed - ResizepbyImg()"));
    // Compares the record byte for byte, pixel pointer included; the pixels themselves are not
    // looked at.
    EXPECT_EQ(std::memcmp(&grey, &before, sizeof grey), 0);
    std::free(grey.pData);

    AddPrimitives();
    EXPECT_EQ(IPPModuleLoadForLong(), 0);
    EXPECT_EQ(ResizepbyImg(nullptr, &grey, 200, nullptr), -1);
    // A failure releases the binding; the next resampling loads again.
    _KELVAIMG mono = NewImage(1, 16, 16, 300, 0);
    // Bound once more, so that the failure below comes from the arguments: a target of 0 dpi with
    // no reference to take a size from.
    EXPECT_EQ(IPPModuleLoadForLong(), 0);
    EXPECT_EQ(ResizepbyImg(&mono, &mono, 0, nullptr), -1);
    EXPECT_TRUE(log.contains("failed - ResizepbyImg()BW"));
    // These arguments would do with a binding; the call fails since the one before it dropped the
    // binding.
    EXPECT_EQ(ResizepbyImg(&mono, &mono, 200, nullptr), -1);
    std::free(mono.pData);
}

TEST_F(LongPage, ResamplingSizesAndPixelsOfEveryDepth) {
    AddPrimitives();
    ASSERT_EQ(IPPModuleLoadForLong(), 0);

    // 1-bit, 600 to 200 dpi in place: width 1000 becomes 334 in rows of 44 bytes; ink stays where it was.
    _KELVAIMG mono = NewImage(1, 1000, 60, 600, 0);
    mono.nStartX = 0;
    // 998 rather than 999, as 999 / 3 is exactly 333 and would not show that ends are rounded up.
    mono.nEndX = 998;
    for (int y = 30; y < 60; ++y)
        for (int x = 600; x < 900; ++x)
            mono.pData[size_t(y) * mono.nLineBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
    ASSERT_EQ(ResizepbyImg(&mono, &mono, 200, nullptr), 0);
    EXPECT_EQ(mono.nDepth, 1);
    ExpectShape(mono, 334, 20, 44);
    EXPECT_EQ(mono.nXReso, 200);
    EXPECT_EQ(mono.nYReso, 200);
    EXPECT_EQ(mono.nEndX, 333); // ceil(998 / 3)
    EXPECT_EQ(mono.nEndY, 20);  // ceil(59 / 3)
    // The ink at x 600 to 899, y 30 to 59 shrinks to x 200 to 299, y 10 to 19: the first point
    // lies inside it, the second left of it, the third above it.
    EXPECT_TRUE(Ink(mono, 250, 15));
    EXPECT_FALSE(Ink(mono, 100, 15));
    EXPECT_FALSE(Ink(mono, 250, 5));

    // 8-bit into another record, to the reference's size: the factor follows the widths, resolutions too.
    _KELVAIMG grey = NewImage(8, 300, 100, 300, 90);
    _KELVAIMG out{};
    _KELVAIMG reference{nullptr, 1, 0, 600, 200, 0, 0, 600, 600, 0, 0, 0, 0};
    // The target of 0 dpi is accepted because a reference is given. The reference's depth of 1 has
    // no effect: out keeps the source's 8 bits, so 600 pixels take 600 bytes.
    ASSERT_EQ(ResizepbyImg(&grey, &out, 0, &reference), 0);
    ExpectShape(out, 600, 200, 600);
    EXPECT_EQ(out.nXReso, 600);
    EXPECT_EQ(out.pData[size_t(100) * 600 + 300], 90);
    EXPECT_NE(grey.pData, nullptr); // the source keeps its pixels

    // 24-bit: rows of three bytes a pixel without padding, colour order kept.
    _KELVAIMG colour = NewImage(24, 30, 30, 300, 0);
    colour.bBGR = 1;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            colour.pData[size_t(y) * colour.nLineBytes + 3 * x + 2] = 200;
    ASSERT_EQ(ResizepbyImg(&colour, &colour, 200, nullptr), 0);
    EXPECT_EQ(colour.nWidth, 20);
    EXPECT_EQ(colour.nLineBytes, 60);
    EXPECT_EQ(colour.bBGR, 1);
    // Pixel (10, 10) in rows of 20; only its third byte was set in the source, so swapped channels
    // would show.
    EXPECT_EQ(colour.pData[3 * (20 * 10 + 10)], 0);
    EXPECT_EQ(colour.pData[3 * (20 * 10 + 10) + 2], 200);

    for (uint8_t* p : {mono.pData, grey.pData, out.pData, colour.pData})
        std::free(p);
}

// One block of one line of two characters, in pixels of a 200 dpi working copy.
struct Result {
    _OcrCharResults chars[2]{};
    _OcrLineResults line{};
    _OcrBlockResults block{};
    _OcrPageResults page{};
    // The page, block and line point into this same object, so it must not be copied and has to
    // outlive the conversion.
    Result(_OcrRect blockRect, _OcrRect lineRect, _OcrRect first, _OcrRect second) {
        chars[0].rect = first;
        chars[0].baseline = 40;
        chars[1].rect = second;
        line.rect = lineRect;
        line.charCount = 2;
        line.arrayCharResults = chars;
        block.rect = blockRect;
        block.lineCount = 1;
        block.arrayLineResults = &line;
        page.rect = blockRect;
        page.resolution = 200;
        page.blockCount = 1;
        page.arrayBlockResults = &block;
    }
};

// Used inside EXPECT_TRUE, because EXPECT_EQ compares within templates that would not find an
// operator declared in this unnamed namespace.
bool operator==(const _OcrRect& a, const _OcrRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(LongPage, BackConversionScalesAndClamps) {
    const _KELVAIMG image{nullptr, 1, 0, 1000, 800, 0, 0, 400, 400, 0, 0, 999, 799};
    // The block's doubled right equals the width; the first character sticks out below the line, the
    // second lies wholly left of it.
    Result r({10, 10, 500, 300}, {20, 20, 400, 100}, {30, 30, 60, 120}, {1, 25, 5, 50});
    // 200 to 400 dpi doubles the coordinates, then boxes are clamped to what surrounds them: the
    // block's right 1000 to 999, the first character's bottom 240 to the line's 200. The second
    // character becomes 2 to 10, left of the line's 40, and is squeezed to zero width there.
    ASSERT_EQ(ConversionForLong(&r.page, nullptr, &image), 0);
    EXPECT_EQ(r.page.resolution, 400);
    EXPECT_TRUE(r.page.rect == (_OcrRect{20, 20, 999, 600}));
    EXPECT_TRUE(r.block.rect == (_OcrRect{20, 20, 999, 600}));
    EXPECT_TRUE(r.line.rect == (_OcrRect{40, 40, 800, 200}));
    EXPECT_TRUE(r.chars[0].rect == (_OcrRect{60, 60, 120, 200}));
    EXPECT_TRUE(r.chars[1].rect == (_OcrRect{40, 50, 40, 100}));
    EXPECT_EQ(r.chars[0].baseline, 80);

    // A first block without extent: its lines are clamped to the image, not to the block.
    Result empty({0, 0, 0, 0}, {100, 100, 700, 500}, {100, 100, 110, 110}, {120, 100, 130, 110});
    ASSERT_EQ(ConversionForLong(&empty.page, nullptr, &image, 200), 0);
    EXPECT_TRUE(empty.line.rect == (_OcrRect{200, 200, 999, 799}));

    // A line alone is scaled without clamping; from 100 dpi the factor is 4.
    Result alone({0, 0, 0, 0}, {100, 100, 700, 500}, {100, 100, 110, 110}, {120, 100, 130, 110});
    ASSERT_EQ(ConversionForLong(nullptr, &alone.line, &image, 100), 0);
    EXPECT_TRUE(alone.line.rect == (_OcrRect{400, 400, 2800, 2000}));
    EXPECT_TRUE(alone.chars[1].rect == (_OcrRect{480, 400, 520, 440}));

    LogCapture log;
    EXPECT_EQ(ConversionForLong(nullptr, nullptr, &image), -1);
    EXPECT_TRUE(log.contains("failed - ConversionForLong()"));
    EXPECT_EQ(ConversionForLong(&r.page, nullptr, nullptr, 200), -1);
    EXPECT_TRUE(log.contains("Param Error"));
    EXPECT_EQ(ConversionForLong(&r.page, nullptr, &image, 0), -1);
    // The words of this message are joined by no-break spaces, so a search with plain spaces would
    // miss it.
    EXPECT_TRUE(log.contains("The\u00A0resizedReso\u00A0is\u00A0not"));
}

TEST_F(LongPage, BackConversionResamplesTheAnalysedImageToTheCallersSize) {
    AddPrimitives();
    ASSERT_EQ(IPPModuleLoadForLong(), 0);
    const _KELVAIMG image{nullptr, 1, 0, 600, 90, 0, 0, 600, 600, 0, 0, 599, 89};
    Result r({0, 0, 100, 20}, {0, 0, 100, 20}, {0, 0, 5, 5}, {6, 0, 9, 5});
    auto* analysed = static_cast<_KELVAIMG*>(std::malloc(sizeof(_KELVAIMG)));
    *analysed = NewImage(1, 200, 30, 200, 0xFF);
    r.page.analyzeImage = analysed;
    ASSERT_EQ(ConversionForLong(&r.page, nullptr, &image), 0);
    EXPECT_EQ(analysed->nWidth, 600);
    EXPECT_EQ(analysed->nHeight, 90);
    EXPECT_EQ(analysed->nXReso, 600);
    EXPECT_TRUE(Ink(*analysed, 599, 89));
    std::free(analysed->pData);
    std::free(analysed);
}

TEST_F(LongPage, PagesTheOwnEngineReadsInTwoPieces) {
    struct Case {
        int reso, width, height, engine, expected;
    };
    // The edge is 32,668 pixels as counted at 400 dpi: at 300 dpi 24,501 * 4 / 3 gives just that,
    // and 24,500 falls short. The answer is 1 for too much height and 2 for too much width; height
    // wins when both are too large.
    for (const Case& c : {Case{400, 100, 32668, kEngineOwn, 1}, Case{400, 100, 32667, kEngineOwn, 0},
                          Case{300, 100, 24501, kEngineOwn, 1}, Case{300, 100, 24500, kEngineOwn, 0},
                          Case{400, 32668, 100, kEngineOwn, 2}, Case{400, 40000, 40000, kEngineOwn, 1},
                          Case{400, 40000, 40000, kEngineOutside, 0}}) {
        _KELVAIMG img{nullptr, 1, 0, c.width, c.height, 0, 0, c.reso, c.reso, 0, 0, 0, 0};
        EXPECT_EQ(isLongCJKPaper(&img, c.engine), c.expected)
            << c.reso << " dpi " << c.width << "x" << c.height;
    }
    LogCapture log;
    EXPECT_EQ(isLongCJKPaper(nullptr, kEngineOwn), 0);
    EXPECT_TRUE(log.contains("Param Error"));
}

TEST_F(LongPage, LongCutSharesPixelsAndWideCutCopiesRows) {
    _KELVAIMG tall = NewImage(1, 16, 40001, 400, 0);
    _KELVAIMG top{}, bottom{};
    // 40,001 / 2 puts the seam at row 20,000. The top piece runs 1,600 rows past it, so the two
    // share those rows. Both point into the source's buffer, which is freed once, after their last
    // use.
    ASSERT_EQ(SeparateImgForLong_Long(&tall, &top, &bottom), 0);
    EXPECT_EQ(top.pData, tall.pData);
    ExpectShape(top, 16, 21600, 4);
    EXPECT_EQ(top.nEndY, 21599);
    EXPECT_EQ(bottom.pData, tall.pData + 20000 * 4);
    ExpectShape(bottom, 16, 20001, 4);
    EXPECT_EQ(bottom.nXReso, 400);
    std::free(tall.pData);

    // 1-bit, 50,007 wide: the seam at 25,000, rows unpadded but holding every pixel (the right piece's
    // 25,007 pixels in 3,126 bytes); a pixel right of the seam is in both pieces, and the last pixel
    // of a row is kept.
    _KELVAIMG wide = NewImage(1, 50007, 2, 400, 0);
    wide.pData[wide.nLineBytes + (25000 + 9) / 8] |= uint8_t(0x80 >> ((25000 + 9) % 8));
    wide.pData[(50006) / 8] |= uint8_t(0x80 >> (50006 % 8));
    _KELVAIMG left{}, right{};
    // 25,000 is a multiple of eight, so the right piece starts on a byte boundary. The left one
    // again takes 1,600 pixels more, 26,600 in all, or 3,325 bytes. Pixel 25,009 of the second row
    // is therefore number 9 of the right piece.
    ASSERT_EQ(SeparateImgForLong_Wide(&wide, &left, &right), 0);
    ExpectShape(left, 26600, 2, 3325);
    ExpectShape(right, 25007, 2, 3126);
    EXPECT_EQ(right.nEndX, 25006);
    EXPECT_TRUE(Ink(right, 25006, 0));
    EXPECT_TRUE(Ink(left, 25009, 1));
    EXPECT_TRUE(Ink(right, 9, 1));
    EXPECT_FALSE(Ink(right, 9, 0));
    for (uint8_t* p : {wide.pData, left.pData, right.pData})
        std::free(p);

    // A source narrower than the overlap is refused rather than read past its rows.
    LogCapture log;
    _KELVAIMG narrow = NewImage(8, 3000, 2, 400, 0);
    // Half of 3,000 plus the overlap of 1,600 is 3,100, more than a row holds.
    EXPECT_EQ(SeparateImgForLong_Wide(&narrow, &left, &right), 1);
    EXPECT_EQ(SeparateImgForLong_Wide(nullptr, &left, &right), 1);
    EXPECT_TRUE(log.contains("pParam is NULL."));
    std::free(narrow.pData);
}

} // namespace
