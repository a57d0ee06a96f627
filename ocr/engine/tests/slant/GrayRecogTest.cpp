/*
 * Exercises the grey character recogniser with scripted functions bound by name into its
 * classifier and image modules, so the classifier's codes and scores are fixed in advance. The
 * fixture resets the script before a test, then releases the recogniser and clears the bindings
 * after it, since both outlast a test. Recognition needs one order of calls: bindAll,
 * ocr_gray_text_init, then giveTables; until the tables are there the entries answer not ready.
 * The remaining tests need no fixture and call the range, path choice, rectangle and bitmap
 * helpers directly on small inputs.
 */
#include "regions/graytext/GrayRecog.h"
#include "compat/NameTables.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using glyphread::compat::bindModuleFunction;
using glyphread::compat::Module;
using glyphread::compat::toFarProc;

// A scripted classifier: records what it was given and answers with fixed codes and scores.
struct Script {
    int initValues[4] = {};
    int initAnswer = 1;
    int answer = 0;
    // Starts at a value no test expects, so a range that was never passed on shows up.
    int range = -1;
    int width = 0, height = 0;
    // Both lists must have the same length: scriptRecog loops over codes and indexes scores with
    // the same counter.
    std::vector<int32_t> codes{0x3042, 0x3044};
    std::vector<int32_t> scores{0, 3};
} script;

int scriptInit(int a, int b, int c, int d) {
    script.initValues[0] = a;
    script.initValues[1] = b;
    script.initValues[2] = c;
    script.initValues[3] = d;
    return script.initAnswer;
}
void scriptRelease() {}
int scriptRecog(const uint8_t*, int w, int h, int32_t* codes, int32_t* scores, int range) {
    script.range = range;
    script.width = w;
    script.height = h;
    // Writes as many entries as the script holds, without knowing the caller's capacity, so the
    // buffers passed in need room for at least two.
    for (size_t i = 0; i < script.codes.size(); ++i) {
        codes[i] = script.codes[i];
        scores[i] = script.scores[i];
    }
    return script.answer;
}
int scriptGrayBin(const uint8_t* g, int w, int h, const uint8_t*, int, int, const VUMOOCR_AREA*,
                  const VUMOOCR_AREA*, int32_t* codes, int32_t* scores, int range) {
    // The binary image and the areas are ignored; forwarding means size and range are recorded the
    // same way for either classifier entry.
    return scriptRecog(g, w, h, codes, scores, range);
}
void scriptRange(int, int, int, int, int, int, const void*) {}
// Only makes the image names resolvable for init. A test that runs the image steps must bind
// functions with the proper parameters over it.
int scriptImageOp() {
    return 0;
}

// Scripted image operations: edges and strokes copy their input, the zoom takes the nearest pixel.
int zooms = 0;
int scriptEdges(const uint8_t* grey, int w, int h, uint8_t* edge, int* first, int* second) {
    std::copy(grey, grey + size_t(w) * h, edge);
    *first = 1, *second = 2;
    return 0;
}
int scriptStrokes(const uint8_t* edge, int w, int h, int, int, uint8_t* stroke) {
    std::copy(edge, edge + size_t(w) * h, stroke);
    return 0;
}
int scriptZoom(const uint8_t* src, int w, int h, uint8_t* dst, int dw, int dh) {
    // Tells the path test how far the grey preparation went. The counter lies outside Script, so
    // SetUp does not clear it and each case zeroes it.
    ++zooms;
    // Integer division picks the source pixel: enlarging 20 to 40, columns 0 and 1 read source 0
    // and column 39 reads 19, so the index stays inside the source.
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x)
            dst[size_t(y) * dw + x] = src[size_t(y * h / dh) * w + x * w / dw];
    return 0;
}

// A white 24-bit bottom-up page with a black square character of side `side` at (10, 10).
struct SquarePage {
    std::vector<uint8_t> dib;
    explicit SquarePage(int side) {
        const int w = 100, h = 80, row = (w * 3 + 3) / 4 * 4;
        // The fill also covers the header bytes, so the header is cleared before its fields are
        // set; otherwise fields left unset, such as biCompression, would hold 0xFF bytes.
        dib.assign(sizeof(BITMAPINFOHEADER) + size_t(row) * h, 255);
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
        *header = BITMAPINFOHEADER{};
        header->biSize = sizeof(BITMAPINFOHEADER);
        header->biWidth = w;
        header->biHeight = h;
        header->biPlanes = 1;
        header->biBitCount = 24;
        // Here y counts from the top while rows are stored bottom first: y = 10 lands in stored
        // row 69. The side may be at most 70, or the square leaves the page.
        for (int y = 10; y < 10 + side; ++y)
            std::fill_n(dib.data() + sizeof(BITMAPINFOHEADER) + size_t(h - 1 - y) * row + 10 * 3, side * 3,
                        0);
    }
    // Points into dib, so it is valid only while this page lives.
    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(dib.data()); }
};

class GrayRecog : public ::testing::Test {
protected:
    void SetUp() override { script = Script{}; }
    // Releases first, while the scripted functions are still bound, then drops the bindings and
    // lifts both withholdings, so a test that stopped halfway does not pass them on to the next.
    void TearDown() override {
        ocr_gray_text_release();
        glyphread::compat::clearModuleBindings();
        glyphread::compat::withholdModule(Module::GreyClassifier, false);
        glyphread::compat::withholdModule(Module::GreyImage, false);
    }
    // A failed ASSERT_TRUE leaves only this function; the calling test carries on with incomplete
    // bindings.
    static void bindAll() {
        ASSERT_TRUE(bindModuleFunction(Module::GreyClassifier, "init_MQDF", toFarProc(scriptInit)));
        ASSERT_TRUE(bindModuleFunction(Module::GreyClassifier, "release", toFarProc(scriptRelease)));
        ASSERT_TRUE(bindModuleFunction(Module::GreyClassifier, "recogonechar", toFarProc(scriptRecog)));
        ASSERT_TRUE(
            bindModuleFunction(Module::GreyClassifier, "recogonechar_graybin1", toFarProc(scriptGrayBin)));
        ASSERT_TRUE(bindModuleFunction(Module::GreyClassifier, "set_range_JP", toFarProc(scriptRange)));
        for (const char* name : {"Zoom", "EdgeImageExtraction_rate", "StrokeGeneration"})
            ASSERT_TRUE(bindModuleFunction(Module::GreyImage, name, toFarProc(scriptImageOp)));
    }
    // The buffers are handed over: the test keeps no pointer and does not free them. Zeros are
    // enough, as no scripted function reads the tables.
    static void giveTables() {
        ocr_gray_text_set_tables(static_cast<float*>(GR_CALLOC(4, sizeof(float))),
                                 static_cast<int32_t*>(GR_CALLOC(4, sizeof(int32_t))));
    }
};

TEST_F(GrayRecog, OffWithoutModules) {
    EXPECT_EQ(ocr_gray_text_init(1, 2, 3), GRAY_ERR_OFF);
    EXPECT_EQ(ocr_gray_text_ready(), 0);
    std::vector<uint8_t> grey(16 * 16, 128);
    VUMOOCR_AREA rect{0, 0, 15, 15};
    // The scores are set beforehand so that a refused call can be shown to leave them alone.
    GRAY_CANDIDATE cands[2] = {{0x3042, 10}, {0x3044, 20}};
    int count = 2, status = 0;
    EXPECT_EQ(grayOneCharRecog_entry1(grey.data(), 16, 16, &rect, cands, &count, &status, 0xFFFF),
              GRAY_ERR_NOT_READY);
    EXPECT_EQ(cands[0].score, 10);

    // One entry point missing is as good as none; a module that cannot be opened has its own code.
    bindAll();
    EXPECT_TRUE(bindModuleFunction(Module::GreyImage, "Zoom", nullptr));
    EXPECT_EQ(ocr_gray_text_init(1, 2, 3), GRAY_ERR_OFF);
    glyphread::compat::withholdModule(Module::GreyImage, true);
    EXPECT_EQ(ocr_gray_text_init(1, 2, 3), GRAY_ERR_IMAGE_MODULE);
    // The image module is still withheld here, so this also shows that the classifier's code takes
    // precedence when neither can be opened.
    glyphread::compat::withholdModule(Module::GreyClassifier, true);
    EXPECT_EQ(ocr_gray_text_init(1, 2, 3), GRAY_ERR_CLASSIFIER_MODULE);
}

TEST_F(GrayRecog, ScriptedClassifierScores) {
    bindAll();
    // A classifier that answers 0 to its own init gives the same code as missing modules, and a
    // later init can still succeed.
    script.initAnswer = 0;
    EXPECT_EQ(ocr_gray_text_init(1, 2, 3), GRAY_ERR_OFF);
    script.initAnswer = 1;
    ASSERT_EQ(ocr_gray_text_init(7, 8, 9), 0u);
    // The three arguments arrive in order, with 0 added as the fourth.
    EXPECT_EQ(std::vector<int>(script.initValues, script.initValues + 4), (std::vector<int>{7, 8, 9, 0}));

    std::vector<uint8_t> grey(20 * 12, 200);
    // Both ends are inclusive: columns 2 to 11 and rows 1 to 10 make the 10 by 10 image the
    // classifier must see.
    VUMOOCR_AREA rect{2, 1, 11, 10};
    // The second code differs from the script's 0x3044, so the checks below prove that the list is
    // replaced and not merely given new scores.
    GRAY_CANDIDATE cands[2] = {{0x3042, 10}, {0x3046, 20}};
    int count = 2, status = -1;
    EXPECT_EQ(grayOneCharRecog_entry1(grey.data(), 20, 12, &rect, cands, &count, &status, 0xFFFF),
              GRAY_ERR_NOT_READY); // no tables yet
    giveTables();
    ASSERT_EQ(grayOneCharRecog_entry1(grey.data(), 20, 12, &rect, cands, &count, &status, 0xFFFF), 0u);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(script.width, 10);
    EXPECT_EQ(script.height, 10);
    EXPECT_EQ(script.range, 61);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(cands[0].code, 0x3042);
    EXPECT_EQ(cands[0].score, 1); // 0 comes back as 1
    EXPECT_EQ(cands[1].code, 0x3044);
    // The script's score 3 comes back as 150: callers see scaled scores, not the classifier's own.
    EXPECT_EQ(cands[1].score, 150);
    EXPECT_EQ(ocr_gray_running_flag(), 0);

    script.answer = 5; // a refusing classifier leaves status 8
    // The call itself still returns 0; the refusal is visible in status.
    ASSERT_EQ(grayOneCharRecog_entry1(grey.data(), 20, 12, &rect, cands, &count, &status, 0xFFFF), 0u);
    EXPECT_EQ(status, 8);

    ocr_gray_text_release();
    // 2 is also the value the binary path leaves, so the flag alone does not tell a released
    // recogniser from a binary reading.
    EXPECT_EQ(ocr_gray_running_flag(), 2);
    EXPECT_EQ(ocr_gray_text_ready(), 0);
}

// The one-character entry: off without the modules; with them, the mode and the character's height
// choose the grey or the binary path (the zoom of the grey preparation runs twice, the binary path
// leaves the flag at 2), and the part rectangles follow the image that is read.
TEST_F(GrayRecog, OneCharacterTakesItsPath) {
    SquarePage page(20);
    // The image record holds a pointer to this rectangle and the entry rewrites it in place, which
    // is how the test sees the converted coordinates.
    VUMOOCR_AREA part{10, 10, 29, 29};
    GRAY_CHAR_IMAGE image{page.info(), {10, 10, 29, 29}, 300, &part, 1};
    VUMOOCR_CAND cands[10] = {};
    VUMOOCR_ONECHAR result{10, cands, 0, {}, {}};
    GRAY_CHAR_OPTIONS options{1, {}};
    EXPECT_EQ(ocr_gray_char_entry(&image, &result, &options), GRAY_ERR_NOT_READY);

    bindAll();
    // These replace the placeholders from bindAll, which take no arguments and write no output.
    ASSERT_TRUE(bindModuleFunction(Module::GreyImage, "Zoom", toFarProc(scriptZoom)));
    ASSERT_TRUE(bindModuleFunction(Module::GreyImage, "EdgeImageExtraction_rate", toFarProc(scriptEdges)));
    ASSERT_TRUE(bindModuleFunction(Module::GreyImage, "StrokeGeneration", toFarProc(scriptStrokes)));
    ASSERT_EQ(ocr_gray_text_init(1, 2, 3), 0u);
    EXPECT_EQ(ocr_gray_char_entry(&image, &result, &options), GRAY_ERR_NOT_READY); // no tables
    giveTables();

    // Mode 1 forces grey, 2 forces binary, and 0 lets the height decide. Grey doubles the
    // coordinates, 29 becoming 58; binary subtracts the character's origin, 29 becoming 19. In
    // mode 0 the zooms run before the choice, so side 40 counts two and still ends binary.
    struct Case {
        int mode, side;
        int zooms, flag;
        VUMOOCR_AREA part;
    } cases[] = {
        {1, 20, 2, 0, {20, 20, 58, 58}}, // grey: the parts doubled with the prepared image
        {2, 20, 0, 2, {0, 0, 19, 19}},   // binary: the parts in the text image of the rectangle
        {0, 40, 2, 2, {0, 0, 39, 39}},   // 80 pixels high when doubled: binary
        {0, 10, 2, 0, {20, 20, 38, 38}}, // 20 pixels high when doubled: grey
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " side " << c.side);
        SquarePage square(c.side);
        const uint16_t end = uint16_t(10 + c.side - 1);
        // Set again for each case because the previous call left converted coordinates in it.
        part = VUMOOCR_AREA{10, 10, end, end};
        image = GRAY_CHAR_IMAGE{square.info(), {10, 10, end, end}, 300, &part, 1};
        options.mode = c.mode;
        zooms = 0;
        const uint32_t r = ocr_gray_char_entry(&image, &result, &options);
        // What was recognised is left open; ruling out the two refusals shows that the call got
        // past its readiness checks.
        EXPECT_NE(r, GRAY_ERR_NOT_READY);
        EXPECT_NE(r, GRAY_ERR_OFF);
        EXPECT_EQ(zooms, c.zooms);
        EXPECT_EQ(ocr_gray_running_flag(), c.flag);
        EXPECT_EQ(std::vector<int>({part.left, part.top, part.right, part.bottom}),
                  std::vector<int>({c.part.left, c.part.top, c.part.right, c.part.bottom}));
    }

    uint8_t* grey = nullptr;
    const VUMOOCR_AREA inside{10, 10, 11, 10};
    ASSERT_EQ(GetChannel(page.info(), 0, &inside, &grey), 1);
    EXPECT_EQ(grey[0], 0);
    EXPECT_EQ(grey[1], 0);
    GR_FREE(grey);
    // Right is inclusive, so 100 is one past the last column, 99. The refusal must also null the
    // pointer, which still holds the freed address.
    const VUMOOCR_AREA outside{0, 0, 100, 5};
    EXPECT_EQ(GetChannel(page.info(), 0, &outside, &grey), 0);
    EXPECT_EQ(grey, nullptr);
}

// The contributions add up: 0x1 gives 1, 0x2 gives 60 and 0x80000 gives 2, hence 3 for 0x80001 and
// 63 for 0x8FFFF. A kind with no contribution, such as 0x10, gives 0.
TEST(GrayRange, ValuesOfTheCharacterKind) {
    struct Case {
        uint32_t kind;
        int range;
    } cases[] = {{0x8FFFF, 63}, {0xFFFF, 61}, {0x1, 1}, {0x2, 60}, {0x80000, 2}, {0x80001, 3}, {0x10, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(gray_range_value(c.kind), c.range) << std::hex << c.kind;
}

// One row of pixels: black ones (in the binary image) take the grey levels of `black`, white ones
// those of `white`, four pixels a level.
struct Pair {
    std::vector<uint8_t> grey, binary;
    int width = 0;
    // Both ends of a range count: 40 to 50 is 11 levels or 44 pixels, and with 200 to 220 the row
    // is 128 pixels wide.
    Pair(int blackFrom, int blackTo, int whiteFrom, int whiteTo) {
        for (int v = blackFrom; v <= blackTo; ++v)
            for (int i = 0; i < 4; ++i)
                grey.push_back(uint8_t(v));
        // Taken before the white pixels are appended, so it marks where the black run ends.
        const int blacks = int(grey.size());
        for (int v = whiteFrom; v <= whiteTo; ++v)
            for (int i = 0; i < 4; ++i)
                grey.push_back(uint8_t(v));
        width = int(grey.size());
        binary.assign(size_t((width + 7) / 8), 0);
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < blacks; ++x)
            binary[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    }
    // The height is only what the decision is told; the image stays one row high, so the limits
    // can be tried without tall images.
    int choose(int mode, int height) const {
        return gray_char_choose_path(mode, height, grey.data(), width, 1, binary.data(), int(binary.size()));
    }
};

TEST(GrayPath, HeightAndHistogramsDecide) {
    const Pair apart(40, 50, 200, 220);        // binary reads it: the classes do not meet
    const Pair overlapping(60, 130, 100, 220); // the classes share grey levels: read the grey image
    EXPECT_EQ(use_graydic(apart.grey.data(), apart.width, 1, apart.binary.data(), int(apart.binary.size())),
              0);
    EXPECT_EQ(use_graydic(overlapping.grey.data(), overlapping.width, 1, overlapping.binary.data(),
                          int(overlapping.binary.size())),
              1);
    const Pair inverted(100, 220, 60, 130); // white text on a dark ground: the roles exchange
    // Height 40 lies between the limits, so the answer comes from the histograms.
    EXPECT_EQ(inverted.choose(0, 40), 1);

    // Where mode or height decides, the pair is one whose histograms would say the opposite, so
    // each such case proves that the histograms were overruled. Heights 28 and 58 still belong to
    // the range between the limits.
    struct Case {
        int mode, height;
        const Pair* pair;
        int grey;
    } cases[] = {
        {0, 58, &overlapping, 1}, {0, 58, &apart, 0}, // between the limits the histograms decide
        {0, 59, &overlapping, 0},                     // tall characters read from the binary image
        {0, 27, &apart, 1},                           // small ones from the grey image
        {0, 28, &apart, 0},       {2, 10, &overlapping, 0}, {1, 80, &apart, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pair->choose(c.mode, c.height), c.grey) << c.mode << " " << c.height;
}

TEST(GrayRects, ScalingAndConversions) {
    VUMOOCR_AREA r{10, 4, 19, 9};
    // Coordinates are divided as integers, so 19 becomes 9 and 9 becomes 4.
    ASSERT_EQ(GetRealRect(&r, 2), 1);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 9);
    EXPECT_EQ(r.bottom, 4);
    VUMOOCR_AREA one{7, 3, 7, 5};
    ASSERT_EQ(GetRealRect(&one, 2), 1); // one pixel wide: divided by 1
    EXPECT_EQ(one.left, 7);
    EXPECT_EQ(one.bottom, 5);
    // Right lies left of left, so there is no width to scale and the call refuses.
    VUMOOCR_AREA empty{7, 3, 6, 5};
    EXPECT_EQ(GetRealRect(&empty, 2), 0);
    // Scaling back does not restore the odd edge: 19 became 9 and now 18.
    ASSERT_EQ(GetBinRect(&r, 2), 1);
    EXPECT_EQ(r.right, 18);

    const uint8_t grey[2 * 10] = {0,   10,  200, 255, 127, 128, 0,   0,   0,   0,
                                  255, 255, 255, 255, 255, 255, 255, 255, 255, 1};
    uint8_t* bin = nullptr;
    // Levels below 128 become set bits: 0, 10, 200, 255, 127, 128, 0, 0 give 11001011, or 0xCB.
    // Each row is padded to 4 bytes, so the second starts at byte 4.
    ASSERT_EQ(gray8bit2bin1bit_32(grey, 10, 2, 128, &bin), 1);
    EXPECT_EQ(std::vector<uint8_t>(bin, bin + 8), (std::vector<uint8_t>{0xCB, 0xC0, 0, 0, 0x00, 0x40, 0, 0}));
    uint8_t* back = nullptr;
    ASSERT_EQ(bin1bit2bin8bit_32(bin, 10, 2, &back), 1);
    EXPECT_EQ(back[0], 0);
    EXPECT_EQ(back[2], 255);
    // Index 19 is the last pixel of the second row, which shows that the 8-bit rows are 10 bytes
    // long without padding.
    EXPECT_EQ(back[19], 0);
    GR_FREE(back);
    GR_FREE(bin);
    EXPECT_EQ(paddingconvert(grey, 80, 2, 12, 8, 0, &bin), 0);
    ASSERT_EQ(paddingconvert(grey, 16, 2, 80, 8, 1, &bin), 1); // 16 bits of each 10-byte row, rows reversed
    EXPECT_EQ(std::vector<uint8_t>(bin, bin + 4), (std::vector<uint8_t>{255, 255, 0, 10}));
    GR_FREE(bin);
}

} // namespace
