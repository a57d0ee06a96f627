// The binding to the older engine over a scripted engine object: packing, area conversion, result
// buffers and the text recognition's steps.
#include "M7Wrapper.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <vector>

using namespace tryzarn;

namespace {

// The widths lie on both sides of whole 32-bit words: 33 pixels need 5 bytes and take 8, 65 need 9
// and take 12.
TEST(Binding, PacksBelow128AsInkInRowsOfWholeWords) {
    struct Case {
        int32_t width, rowBytes;
    };
    for (const Case& c : {Case{32, 4}, Case{33, 8}, Case{1, 4}, Case{64, 8}, Case{65, 12}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(PackedRowBytes(c.width), c.rowBytes);
        // The background of 128 is the lightest-ink limit itself and must stay paper, while 127
        // must become ink.
        std::vector<uint8_t> image(size_t(c.width) * 2, 128);
        image[0] = 127;                                   // row 0, x 0: ink
        image[size_t(c.width) + size_t(c.width) - 1] = 0; // row 1, last pixel: ink
        // The buffer starts out dirty, so the comparison also proves that the padding bits and
        // bytes at the end of each row are cleared.
        std::vector<uint8_t> bits(size_t(c.rowBytes) * 2, 0xAA);
        PackInk(image.data(), c.width, 2, bits.data());
        std::vector<uint8_t> expected(bits.size(), 0);
        expected[0] |= 0x80;
        const int32_t last = c.width - 1;
        // The leftmost pixel is the highest bit of its byte. At width 33 the last pixel is x 32,
        // which is bit 0x80 of byte 4 in its row and byte 12 of the buffer.
        expected[size_t(c.rowBytes) + size_t(last / 8)] |= uint8_t(0x80 >> (last % 8));
        EXPECT_EQ(bits, expected);
    }
}

TEST(Binding, AreasOfTheTextImageBackToImagePixels) {
    struct Case {
        uint16_t left, right;
        int32_t m;
        uint16_t expectedLeft, expectedRight;
    };
    // The divisor shrinks with the area's width so that narrow areas do not collapse. Dividing 30
    // to 32 by 3 would give 10 to 10, a single column, whereas 2 gives 15 to 16.
    for (const Case& c : {Case{30, 39, 3, 10, 13},    // 10 wide: divided by 3
                          Case{30, 32, 3, 15, 16},    // 3 wide: by 2
                          Case{30, 30, 3, 30, 30},    // 1 wide: by 1
                          Case{31, 30, 3, 10, 10},    // 0 wide: by m
                          Case{30, 39, 1, 30, 39}}) { // no magnification
        VUMOOCR_AREA a{c.left, 60, c.right, 90};
        GetRealRect(a, c.m);
        EXPECT_EQ(a.left, c.expectedLeft) << c.left << "-" << c.right << " m " << c.m;
        EXPECT_EQ(a.right, c.expectedRight) << c.left << "-" << c.right << " m " << c.m;
    }
}

TEST(Binding, ResultBuffers) {
    // Releasing a null result must be harmless.
    M7FreeResult(nullptr);
    VUMOOCR_RESULT_SIZE size{};
    size.charCount = 3;
    size.cellCount = 1;
    size.lineCount = 2;
    size.domainCount = 1;
    VUMOOCR_RESULT result{};
    ASSERT_TRUE(SetResultBuffer(result, size));
    EXPECT_EQ(result.charCount, 3);
    ASSERT_NE(result.chars, nullptr);
    // The last record is read to show that the array comes cleared along its length.
    EXPECT_EQ(result.chars[2].certainty, 0);
    ASSERT_NE(result.lines, nullptr);
    M7FreeResult(&result);
    // Releasing also resets the pointers and counts, so the same structure can be filled again, as
    // happens below.
    EXPECT_EQ(result.chars, nullptr);
    EXPECT_EQ(result.domains, nullptr);
    EXPECT_EQ(result.cells, nullptr);
    EXPECT_EQ(result.lines, nullptr);
    EXPECT_EQ(result.charCount + result.cellCount + result.lineCount + result.domainCount, 0);
    // A negative count cannot be had: nothing stays allocated.
    size.domainCount = uint16_t(-2);
    // As a 16-bit value -2 is 65534 and is negative only when read as signed. The other three
    // counts are still valid, so one bad count has to fail the whole call.
    EXPECT_FALSE(SetResultBuffer(result, size));
    EXPECT_EQ(result.chars, nullptr);
    EXPECT_EQ(result.charCount, 0);
}

// A scripted engine: the text entry reports 5 characters, the result entry fills 10.
struct Script {
    // The engine object holds plain function pointers, which leave no place for an instance, so
    // the script's state is static. It outlasts each call, and the test sets the answer anew
    // before each step.
    static inline uint32_t textAnswer = 0;
    static inline uint16_t countSeen = 0;
    static inline size_t roomSeen = 0;
    static inline VUMOOCR_IMAGE image{};
    static inline VUMOOCR_PARAM param{};

    static uint32_t Text(VUMOOCR_RESULT_SIZE* size, const uint16_t*, int32_t, VUMOOCR_IMAGE i,
                         VUMOOCR_PARAM p) {
        image = i;
        param = p;
        size->charCount = 5;
        size->lineCount = 1;
        return textAnswer;
    }
    static uint32_t Result(VUMOOCR_RESULT* r) {
        countSeen = r->charCount;
        // This reads the room really allocated, which may be more than was requested; the test
        // therefore checks for at least 10 records.
        roomSeen = malloc_usable_size(r->chars) / sizeof(VUMOOCR_CHAR);
        // Ten records are written although five were announced, which only fits because the
        // binding doubles the room. Record 9 spans x 27 to 56.
        for (int i = 0; i < 10; ++i)
            r->chars[i].rect = VUMOOCR_AREA{uint16_t(3 * i), 9, uint16_t(3 * i + 29), 38};
        r->charCount = 10;
        return 0;
    }
};

TEST(Binding, TextRecognitionGivesRoomForTwiceTheCharacters) {
    ENGINEOBJ engine{};
    engine.text3AutoOrientation = &Script::Text;
    engine.result = &Script::Result;
    std::vector<uint8_t> line(size_t(40) * 12, 255);
    line[5] = 0;
    VUMOOCR_RESULT result{};
    Script::textAnswer = 0;
    ASSERT_EQ(M7_ocr_text3bin1(&engine, line.data(), 40, 12, 7, 0x0201FFFF, nullptr, 0, &result), 0);
    EXPECT_EQ(Script::countSeen, 5) << "the count keeps the reported characters until the result entry";
    EXPECT_GE(Script::roomSeen, 10u);
    EXPECT_EQ(result.charCount, 10);
    EXPECT_EQ(result.chars[9].rect.left, 27) << "magnification 1 keeps the areas";
    EXPECT_EQ(Script::image.resolution, 150);
    // 40 pixels need 5 bytes, rounded up to two 4-byte words.
    EXPECT_EQ(Script::image.rowBytes, 8);
    EXPECT_EQ(Script::image.rows, 12);
    EXPECT_EQ(Script::image.area.right, 39);
    EXPECT_EQ(Script::image.area.bottom, 11);
    EXPECT_EQ(Script::param.mode, 2) << "modes other than 0 and 1 let the engine decide";
    EXPECT_EQ(Script::param.category, 0x0201FFFFu);
    EXPECT_EQ(Script::param.postProcess, 0);
    M7FreeResult(&result);

    // A failing text entry gives -1 and nothing to release.
    Script::textAnswer = 0x20001;
    // The script still reports 5 characters here, so the status alone must keep the binding from
    // handing out buffers.
    EXPECT_EQ(M7_ocr_text3bin1(&engine, line.data(), 40, 12, 0, 0x0201FFFF, nullptr, 0, &result), -1);
    EXPECT_EQ(result.chars, nullptr);
    // Images the engine's 16-bit request cannot carry are refused before it is called.
    EXPECT_EQ(M7_ocr_text3bin1(&engine, line.data(), 0, 12, 0, 0, nullptr, 0, &result), -1);
    EXPECT_EQ(M7_ocr_text3bin1(nullptr, line.data(), 40, 12, 0, 0, nullptr, 0, &result), -1);
}

} // namespace
