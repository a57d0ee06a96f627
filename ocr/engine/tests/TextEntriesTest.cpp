// The doors into area text around a scripted core: bitmap input, the re-reading by the region plug-in
// with its record conversions, the line entries, the grey re-reading of doubtful kanji, and every
// allocation of these failing in turn.
#include "api/Engine.h"
#include "api/RegionPlugin.h"
#include "api/Results.h"
#include "api/ThreadData.h"
#include "compat/NameTables.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "memctl/AllocFailHook.h"
#include "regions/graytext/GrayRecog.h"
#include "text/AreaCore.h"
#include "text/BitmapText.h"
#include "text/LineText.h"
#include "text/PluginText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

// ---- the scripted core ---------------------------------------------------------------------------

// What the core is to answer and what it was given.
struct CoreScript {
    // Non-zero makes the core return this code at once, after it has dropped the held result and
    // before it allocates anything.
    uint32_t answer = 0;
    std::vector<VUMOOCR_CHAR> chars;
    std::vector<VUMOOCR_RECOG_WORD> words;
    // Passed through in the result size; the line test uses 0 for a horizontal line and 1 for a
    // vertical one.
    uint8_t selector = 0;
    // seen
    int calls = 0;
    // A copy of the picture taken during the call, so a test can still compare it once the entry
    // has returned.
    std::vector<uint8_t> bits;
    VUMOOCR_IMAGE image{};
    VUMOOCR_PARAM param{};
    int32_t widthHint = 0, heightHint = 0;
    // Whether the entry passed a region record, which is how it asks the core for words.
    bool region = false;
} gCore;

// Has C linkage and stays outside the unnamed namespace so that the entries under test link to it.
// It notes its arguments, then leaves the scripted characters in the thread's record as the held
// result. Its allocations go through the engine's own allocator, so the failure tests reach them
// too.
extern "C" uint32_t ocr_text_entry3(VUMOOCR_RESULT_SIZE* size, int32_t widthHint, int32_t heightHint,
                                    const uint16_t*, uint16_t, void*, VUMOOCR_IMAGE image,
                                    VUMOOCR_PARAM param, void*, int32_t, VUMOOCR_RECOG_REGION* region) {
    CoreScript& c = gCore;
    ++c.calls;
    c.image = image;
    c.param = param;
    c.widthHint = widthHint;
    c.heightHint = heightHint;
    c.region = region != nullptr;
    // Copies whole rows, padding included, so a stray padding bit shows up in a comparison.
    c.bits.assign(image.bits, image.bits + size_t(image.rowBytes) * image.rows);
    ThreadSharedData* t = GetThreadSharedData();
    // The old result goes before anything can fail. A request that then ends in an error therefore
    // holds no result, which the tests check by expecting VUMOOCR_ERR_EMPTY from the next fetch.
    Free_Recog_Result(&t->held, &t->resultSize);
    t->resultKind = kResultNone;
    *size = {};
    if (c.answer) return c.answer;
    VUMOOCR_RESULT_SIZE s{};
    s.selector = c.selector;
    s.charCount = uint16_t(c.chars.size());
    // The counts in s must be set by now, as the buffer is made from them.
    if (!AllocResultBuffer(&s, &t->held)) return VUMOOCR_ERR_NOMEMORY;
    std::copy(c.chars.begin(), c.chars.end(), t->held.chars);
    // Words are handed over only when a region record was passed and the script has some;
    // otherwise the record stays as the caller filled it.
    if (region && !c.words.empty()) {
        region->words =
            static_cast<VUMOOCR_RECOG_WORD*>(GR_MALLOC(sizeof(VUMOOCR_RECOG_WORD) * c.words.size()));
        // The characters are already held here, so they are released again; without this a request
        // answering a memory error would leave a result to fetch.
        if (!region->words) {
            Free_Recog_Result(&t->held, &t->resultSize);
            return VUMOOCR_ERR_NOMEMORY;
        }
        std::copy(c.words.begin(), c.words.end(), region->words);
        region->wordCount = int32_t(c.words.size());
    }
    // Size and kind are set only after the last allocation has succeeded, so the thread's record
    // never announces a result that is only half made.
    t->resultSize = s;
    t->resultKind = kResultAreaText;
    *size = s;
    return 0;
}

namespace {

// Builds a character with two candidates, code and code + 1, and the same box in both rectangles;
// the other candidates stay 0. The default certainty of 900 lies above the limit of 800 below
// which the grey recogniser reads a kanji again.
VUMOOCR_CHAR charAt(uint16_t code, uint16_t l, uint16_t t, uint16_t r, uint16_t b, int32_t certainty = 900) {
    VUMOOCR_CHAR c{};
    c.cand[0] = {code, 100};
    c.cand[1] = {uint16_t(code + 1), 200};
    c.certainty = certainty;
    c.rect = {l, t, r, b};
    c.rect2 = {l, t, r, b};
    return c;
}

// A record without box or certainty, used for a space (32), a line feed (10) and the end record
// (0xFFFE).
VUMOOCR_CHAR control(uint16_t code) {
    VUMOOCR_CHAR c{};
    c.cand[0].code = code;
    return c;
}

// The held result fetched as a caller does.
std::vector<VUMOOCR_CHAR> fetched(uint32_t* rc = nullptr) {
    // charCount works both ways: it goes in as the room in the buffer, here 1000, and comes back
    // as the number of characters. On an error the vector is cut to 0, so callers see an empty
    // list and not blank records.
    std::vector<VUMOOCR_CHAR> out(1000);
    VUMOOCR_RESULT r{};
    r.chars = out.data();
    r.charCount = uint16_t(out.size());
    const uint32_t e = vumo_ocr_result(&r);
    if (rc) *rc = e;
    out.resize(e == 0 ? r.charCount : 0);
    return out;
}

// Takes the first candidate of each character only, which is enough to compare order and choice.
std::vector<uint16_t> codesOf(const std::vector<VUMOOCR_CHAR>& chars) {
    std::vector<uint16_t> v;
    for (const auto& c : chars)
        v.push_back(c.cand[0].code);
    return v;
}

// Gives each test an attached process and a blank script, and afterwards undoes the settings that
// outlive a single request.
class TextEntries : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(AttachProcess(), 1);
        gCore = CoreScript{};
    }
    // Also runs when a fatal assertion has cut a test short, so the parameter, the plug-in and the
    // allocation hook are put back here even if the test never reached its own clean-up.
    void TearDown() override {
        vumo_ocr_set_engine_param("RegionRecogByExtOcr", "");
        vumo_ocr_region_recog_end();
        // 0 disarms the hook; this comes before the fetch so that an armed failure cannot hit it.
        glyphread::memctl::failNthAllocation(0);
        fetched();
    }
};

// ---- bitmap input ----------------------------------------------------------------------------

// A device-independent bitmap in one block: header of headerBytes, two palette entries, rows.
struct Dib {
    // Owns the memory that header() and info() point into; those pointers hold only while the Dib
    // lives and the block is not resized.
    std::vector<uint8_t> block;
    BITMAPINFOHEADER& header() { return *reinterpret_cast<BITMAPINFOHEADER*>(block.data()); }
    BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(block.data()); }
};

// 20 pixels need 3 bytes, and rows are padded to 4. The fourth byte and the low four bits of the
// third are padding.
constexpr int kWidth = 20, kRows = 3, kRowBytes = 4;
// The engine's picture: top-down, 1 = black, padding clear.
const uint8_t kPicture[kRows][kRowBytes] = {
    {0x80, 0x0F, 0xF0, 0}, {0xFF, 0x00, 0x10, 0}, {0x01, 0x80, 0xA0, 0}};

// Stores kPicture in the requested row and palette order, so that every variant describes the same
// picture.
Dib makeDib(bool bottomUp, bool blackFirst, uint32_t headerBytes = 40) {
    Dib d;
    // The 8 bytes are two palette entries of 4 bytes. With a 40-byte header the block is 40 + 8 +
    // 12 = 60 bytes.
    d.block.assign(headerBytes + 8 + kRows * kRowBytes, 0);
    BITMAPINFOHEADER& h = d.header();
    h.biSize = headerBytes;
    h.biWidth = kWidth;
    // In a device-independent bitmap a positive height means the bottom row is stored first, a
    // negative one the top row.
    h.biHeight = bottomUp ? kRows : -kRows;
    h.biPlanes = 1;
    h.biBitCount = 1;
    h.biClrUsed = 2;
    const RGBQUAD white{255, 255, 255, 0}, black{0, 0, 0, 0};
    // The palette begins after biSize bytes, not after a fixed 40, so a longer header moves both
    // the palette and the rows.
    RGBQUAD* palette = reinterpret_cast<RGBQUAD*>(d.block.data() + headerBytes);
    palette[0] = blackFirst ? black : white;
    palette[1] = blackFirst ? white : black;
    uint8_t* bits = d.block.data() + headerBytes + 8;
    for (int y = 0; y < kRows; ++y)
        for (int i = 0; i < kRowBytes; ++i) {
            // Bottom-up, stored row 0 takes picture row 2. With black first, the third byte of
            // picture row 0, 0xF0, is stored as 0x00; inverting that gives 0xFF, so the reader
            // must mask it back to 0xF0 to match.
            const uint8_t v = kPicture[bottomUp ? kRows - 1 - y : y][i];
            // With black first the stored bits are the picture inverted, its padding left clear.
            bits[y * kRowBytes + i] = blackFirst ? uint8_t(~v & (i < 2 ? 0xFF : i == 2 ? 0xF0 : 0)) : v;
        }
    return d;
}

// Points into d without copying, so d must outlive the returned record.
VUMOOCR_BITMAP bitmapOf(Dib& d) {
    VUMOOCR_BITMAP b{};
    b.size = sizeof b;
    b.bitmapInfo = d.info();
    b.resolution = 0x1012C; // the low 16 bits: 300
    // The area includes its right and lower edges: columns 0 to 19 and rows 0 to 2.
    b.area = {0, 0, kWidth - 1, kRows - 1};
    return b;
}

// The two hints differ, 11 and 13, so an entry that swapped them would be caught.
VUMOOCR_TEXT_OPTIONS optionsOf() {
    VUMOOCR_TEXT_OPTIONS o{};
    o.size = sizeof o;
    o.mode = 1;
    o.category = 0x8FFFF;
    o.postProcess = 1;
    o.widthHint = 11;
    o.heightHint = 13;
    return o;
}

// Each case spoils one property of a good bitmap. A refusal has to come before the core is called,
// and the last case shows what is still accepted.
TEST_F(TextEntries, BitmapsThatAreNotPlainTwoColourOnesAreRefused) {
    struct Case {
        const char* what;
        void (*change)(BITMAPINFOHEADER&);
        uint32_t rc;
    };
    // The size limits in numbers: 70000 rows exceed 65535; 600000 pixels make rows of 75000 bytes,
    // also too many; an image size of 11 is below the 12 bytes the rows take. An image size left
    // at 0 passes, as the last case shows. The 24-bit case clears the palette count too, so that
    // only its depth is at issue.
    const Case cases[] = {
        {"header below 40 bytes", [](BITMAPINFOHEADER& h) { h.biSize = 39; }, 0x20008},
        {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = 1; }, 0x20008},
        {"24 bits a pixel", [](BITMAPINFOHEADER& h) { h.biBitCount = 24, h.biClrUsed = 0; }, 0x20008},
        {"8 bits with two colours", [](BITMAPINFOHEADER& h) { h.biBitCount = 8; }, 0x20008},
        {"three palette entries", [](BITMAPINFOHEADER& h) { h.biClrUsed = 3; }, 0x20008},
        {"no width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }, 0x20008},
        {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -20; }, 0x20008},
        {"no height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }, 0x20008},
        {"rows beyond 16 bits", [](BITMAPINFOHEADER& h) { h.biHeight = -70000; }, 0x20008},
        {"row bytes beyond 16 bits", [](BITMAPINFOHEADER& h) { h.biWidth = 600000; }, 0x20008},
        {"image size smaller than the rows",
         [](BITMAPINFOHEADER& h) { h.biSizeImage = kRows * kRowBytes - 1; }, 0x20008},
        {"palette count 0 with one bit", [](BITMAPINFOHEADER& h) { h.biClrUsed = 0; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCore = CoreScript{};
        Dib d = makeDib(false, false);
        // Only the header changes, the block keeps its size. A header claiming 70000 rows must
        // therefore be refused before any row is read.
        c.change(d.header());
        VUMOOCR_BITMAP b = bitmapOf(d);
        VUMOOCR_TEXT_OPTIONS o = optionsOf();
        VUMOOCR_RESULT_SIZE size{};
        EXPECT_EQ(vumo_ocr_text2(&b, &o, &size), c.rc);
        // Shows that a refused bitmap never got as far as the core.
        EXPECT_EQ(gCore.calls, c.rc == 0 ? 1 : 0);
    }
    // With a good bitmap and options, each null pointer is tried by itself, so the code can come
    // from that argument alone.
    Dib d = makeDib(false, false);
    VUMOOCR_BITMAP b = bitmapOf(d);
    VUMOOCR_TEXT_OPTIONS o = optionsOf();
    VUMOOCR_RESULT_SIZE size{};
    EXPECT_EQ(vumo_ocr_text2(nullptr, &o, &size), VUMOOCR_ERR_NULL);
    EXPECT_EQ(vumo_ocr_text2(&b, nullptr, &size), VUMOOCR_ERR_NULL);
    EXPECT_EQ(vumo_ocr_text2(&b, &o, nullptr), VUMOOCR_ERR_NULL);
    b.bitmapInfo = nullptr;
    EXPECT_EQ(vumo_ocr_text2(&b, &o, &size), VUMOOCR_ERR_NULL);
}

// Runs the same picture through each storage form and compares what the core was given, byte for
// byte, with kPicture.
TEST_F(TextEntries, EveryRowAndPaletteOrderReachesTheCoreAsTheSamePicture) {
    struct Case {
        const char* what;
        bool bottomUp, blackFirst;
        uint32_t headerBytes;
    };
    const Case cases[] = {
        {"top-down, white first", false, false, 40},    {"bottom-up, white first", true, false, 40},
        {"top-down, black first", false, true, 40},     {"bottom-up, black first", true, true, 40},
        {"longer header, black first", true, true, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCore = CoreScript{};
        Dib d = makeDib(c.bottomUp, c.blackFirst, c.headerBytes);
        if (c.headerBytes > 40) {
            // What a reader of a 40-byte header would take for the palette says white first.
            std::memset(d.block.data() + 40, 0, 4);
            std::memset(d.block.data() + 44, 0xFF, 4);
        }
        VUMOOCR_BITMAP b = bitmapOf(d);
        VUMOOCR_TEXT_OPTIONS o = optionsOf();
        VUMOOCR_RESULT_SIZE size{};
        ASSERT_EQ(vumo_ocr_text2(&b, &o, &size), 0u);
        ASSERT_EQ(gCore.calls, 1);
        // The padding is compared as well, so an inverted picture whose spare bits were left set
        // would fail here.
        EXPECT_EQ(gCore.bits, std::vector<uint8_t>(&kPicture[0][0], &kPicture[0][0] + sizeof kPicture));
        EXPECT_EQ(gCore.image.rowBytes, kRowBytes);
        EXPECT_EQ(gCore.image.rows, kRows);
        EXPECT_EQ(gCore.image.resolution, 300);
        EXPECT_EQ(gCore.image.area.right, kWidth - 1);
        EXPECT_EQ(gCore.widthHint, 11);
        EXPECT_EQ(gCore.heightHint, 13);
        EXPECT_EQ(gCore.param.mode, 1);
        EXPECT_EQ(gCore.param.category, 0x8FFFFu);
        EXPECT_EQ(gCore.param.postProcess, 1);
        EXPECT_FALSE(gCore.region);
    }
    // Options shorter than the record: the hints left out read as 0 (estimated).
    Dib d = makeDib(false, false);
    VUMOOCR_BITMAP b = bitmapOf(d);
    VUMOOCR_TEXT_OPTIONS o = optionsOf();
    // The values 11 and 13 are still in memory past this size, so reading 0 below shows that the
    // size field decides and not the bytes that follow.
    o.size = offsetof(VUMOOCR_TEXT_OPTIONS, widthHint);
    VUMOOCR_RESULT_SIZE size{};
    ASSERT_EQ(vumo_ocr_text2(&b, &o, &size), 0u);
    EXPECT_EQ(gCore.widthHint, 0);
    EXPECT_EQ(gCore.heightHint, 0);
}

// Widths 1 to 72 give rows of 4, 8 and 12 bytes and each possible number of spare bits in the last
// byte used.
TEST_F(TextEntries, InvertingClearsThePaddingOfEveryWidth) {
    for (int width = 1; width <= 72; ++width) {
        SCOPED_TRACE(width);
        // Rounds up to whole 4-byte units: width 32 gives 4 bytes, width 33 gives 8.
        const int rowBytes = (width + 31) / 32 * 4, rows = 2;
        std::vector<uint8_t> bits(size_t(rowBytes * rows), 0);
        bits[0] = 0x80; // one black pixel at the left of the first row
        ReverseImage(bits.data(), width, rows, rowBytes);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < rowBytes * 8; ++x) {
                // The leftmost pixel of a byte is its highest bit.
                const bool set = bits[size_t(y * rowBytes + x / 8)] & (0x80 >> (x % 8));
                // After inverting, every pixel within the width is set except the one that was
                // black, and everything beyond the width is clear.
                const bool expected = x < width && !(x == 0 && y == 0);
                ASSERT_EQ(set, expected) << "row " << y << " pixel " << x;
            }
    }
}

// ---- re-reading by the plug-in ---------------------------------------------------------------

TEST_F(TextEntries, CharacterRecordsAndColouredRecordsRoundTrip) {
    // The values differ between characters and between candidates, for instance 0x889F for the
    // first candidate of character 0 and 0x88A9 for that of character 1, so a mixed-up index
    // shows.
    std::vector<VUMOOCR_CHAR> chars(3);
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 10; ++k)
            chars[size_t(i)].cand[k] = {uint16_t(0x889F + 10 * i + k), uint16_t(100 * i + k)};
        chars[size_t(i)].certainty = 700 + i;
        chars[size_t(i)].rect = {uint16_t(i), 2, 3, 4};
        chars[size_t(i)].rect2 = {5, uint16_t(6 + i), 7, 8};
    }
    // Array and count are read as well as written by the conversion: starting from null and 0 it
    // makes a new array.
    tagCharColor** colours = nullptr;
    int32_t colourCount = 0;
    ASSERT_EQ(CopyChar2CharColor(chars.data(), 3, &colours, &colourCount), 0);
    ASSERT_EQ(colourCount, 3);
    EXPECT_EQ(colours[1]->code, 0x889F + 10);
    EXPECT_EQ(colours[1]->attribute, 701);
    tagCharColor** same = colours;
    // The count matches the array already there, so the second call fills that array again and the
    // pointer stays the same.
    ASSERT_EQ(CopyChar2CharColor(chars.data(), 3, &colours, &colourCount), 0);
    EXPECT_EQ(colours, same);

    VUMOOCR_CHAR* back = nullptr;
    uint16_t backCount = 0;
    ASSERT_EQ(CopyCharColor2Char(colours, colourCount, &back, &backCount), 0);
    ASSERT_EQ(backCount, 3);
    // Compares whole records, so a candidate, certainty or box lost on the way there or back is
    // noticed.
    EXPECT_EQ(std::memcmp(back, chars.data(), sizeof(VUMOOCR_CHAR) * 3), 0);
    // A different count gets a new array.
    ASSERT_EQ(CopyCharColor2Char(colours, 2, &back, &backCount), 0);
    EXPECT_EQ(backCount, 2);
    EXPECT_EQ(std::memcmp(back, chars.data(), sizeof(VUMOOCR_CHAR) * 2), 0);
    ASSERT_EQ(CopyChar2CharColor(chars.data(), 1, &colours, &colourCount), 0);
    EXPECT_EQ(colourCount, 1);
    // Out of memory nothing changes.
    glyphread::memctl::failNthAllocation(1);
    // Three characters would need a new array; as that fails, the call answers 1 and the array of
    // one remains valid with its count.
    EXPECT_EQ(CopyChar2CharColor(chars.data(), 3, &colours, &colourCount), 1);
    EXPECT_EQ(colourCount, 1);
    glyphread::memctl::failNthAllocation(1);
    EXPECT_EQ(CopyCharColor2Char(colours, 1, &back, &backCount), 1);
    EXPECT_EQ(backCount, 2);
    glyphread::memctl::failNthAllocation(0);
    // Both arrays belong to the caller. The coloured one is an array of pointers, so its release
    // needs the count, which is why a failed call must not change it.
    GR_FREE(back);
    freeCharColors(colours, colourCount);
}

// The vector owns the picture the image points to; filling it again makes earlier images of it
// stale. Rows of 40 bytes hold 320 pixels.
VUMOOCR_IMAGE pageImage(std::vector<uint8_t>& bits) {
    bits.assign(40 * 200, 0);
    VUMOOCR_IMAGE im{};
    im.resolution = 300;
    im.rowBytes = 40;
    im.rows = 200;
    im.bits = bits.data();
    // Words count from the byte holding the left edge: 20 rounds down to 16. A word at (10, 10)
    // therefore lies at (26, 40) on the page.
    im.area = {20, 30, 300, 150}; // origin (16, 30)
    return im;
}

VUMOOCR_PARAM plainParam() {
    VUMOOCR_PARAM p{};
    p.mode = 0;
    p.category = 0x8FFFF;
    return p;
}

// The engine's reading: three characters, a line feed and the end record, and its words in
// area-buffer coordinates.
void scriptEngineReading() {
    // Uses the global script, so it has to follow any reset of gCore and precede the request.
    gCore.chars = {charAt(0x889F, 30, 40, 50, 70), charAt(0x88A0, 60, 40, 80, 70), control(10),
                   charAt(0x88A1, 30, 80, 50, 110), control(0xFFFE)};
    // The second word runs from 250 + 16 = 266 to 316 before it is clipped at 300. The fourth is 5
    // pixels high where 300 / 25 = 12 are required. Two words are left for the plug-in.
    gCore.words = {
        {10, 10, 60, 40, 0, 0, 0},   // inside: (26, 40)-(76, 70)
        {250, 10, 300, 40, 0, 0, 0}, // crosses the right edge: clipped at 300
        {400, 10, 450, 40, 0, 0, 0}, // outside the area: dropped
        {10, 60, 60, 65, 0, 0, 0},   // lower than 300 / 25 pixels: dropped
    };
}

// Covers the parameter being off, then on without a plug-in, and a core that fails. The first two
// must give identical characters.
TEST_F(TextEntries, WithoutAPluginTheEnginesReadingStands) {
    std::vector<uint8_t> bits;
    VUMOOCR_IMAGE image = pageImage(bits);
    scriptEngineReading();
    VUMOOCR_RESULT_SIZE size{};
    // Off: no region record is asked for.
    ASSERT_EQ(vumo_ocr_text3(&size, nullptr, 0, image, plainParam()), 0u);
    EXPECT_FALSE(gCore.region);
    // Kept as the reference for the request made with the parameter on.
    const auto plain = fetched();
    // On but nothing bound: the words are found and let go (the sanitizer build checks the release).
    vumo_ocr_set_engine_param("RegionRecogByExtOcr", "true");
    ASSERT_EQ(vumo_ocr_text3(&size, nullptr, 0, image, plainParam()), 0u);
    // The parameter alone decides whether words are asked for, not whether a plug-in is there to
    // read them.
    EXPECT_TRUE(gCore.region);
    EXPECT_EQ(size.charCount, 5);
    const auto kept = fetched();
    ASSERT_EQ(kept.size(), plain.size());
    EXPECT_EQ(std::memcmp(kept.data(), plain.data(), sizeof(VUMOOCR_CHAR) * kept.size()), 0);
    // The core's errors come back as they are.
    gCore.answer = 0x30008;
    EXPECT_EQ(vumo_ocr_text3(&size, nullptr, 0, image, plainParam()), 0x30008u);
}

// Goes through one plug-in in three situations: it reads the words, there are no words, and it
// fails.
TEST_F(TextEntries, ThePluginsCharactersReplaceTheEngines) {
    std::vector<uint8_t> bits;
    VUMOOCR_IMAGE image = pageImage(bits);
    scriptEngineReading();
    vumo_ocr_set_engine_param("RegionRecogByExtOcr", "true");
    // Handed to the plug-in by address. The value 7, set further down, lets the start succeed and
    // makes the reading itself fail.
    int32_t pluginParam = 0;
    VUMOOCR_REGION_RECOG_INIT init{"libRegionPlugin_complete.so", &pluginParam};
    ASSERT_EQ(vumo_ocr_region_recog_init(&init), 0u);

    VUMOOCR_RESULT_SIZE size{};
    ASSERT_EQ(vumo_ocr_text3(&size, nullptr, 0, image, plainParam()), 0u);
    // One character a word the plug-in kept, in its order, with the word's box on the page.
    EXPECT_EQ(size.charCount, 2);
    const auto chars = fetched();
    // Two characters replace the engine's five records; its line feed and end record are gone as
    // well.
    ASSERT_EQ(codesOf(chars), (std::vector<uint16_t>{0x8250, 0x8251}));
    EXPECT_EQ(chars[0].rect.left, 26);
    EXPECT_EQ(chars[0].rect.top, 40);
    EXPECT_EQ(chars[0].rect.right, 76);
    // The left edge is 250 + 16 and the right edge is the clipped 300, so the box is the one the
    // plug-in was to read, not the raw word.
    EXPECT_EQ(chars[1].rect.left, 266);
    EXPECT_EQ(chars[1].rect.right, 300);

    // No words: the engine's reading.
    gCore.words.clear();
    ASSERT_EQ(vumo_ocr_text3(&size, nullptr, 0, image, plainParam()), 0u);
    EXPECT_EQ(codesOf(fetched()), (std::vector<uint16_t>{0x889F, 0x88A0, 10, 0x88A1, 0xFFFE}));
    vumo_ocr_region_recog_end();

    // A failing plug-in: its code with the request class, and no result.
    scriptEngineReading();
    // Changed between ending and restarting the plug-in, so the new start finds the new value.
    pluginParam = 7;
    ASSERT_EQ(vumo_ocr_region_recog_init(&init), 0u);
    EXPECT_EQ(vumo_ocr_text3(&size, nullptr, 0, image, plainParam()), 0x20009u);
    uint32_t rc = 0;
    // The engine had a reading of its own, but a plug-in failure does not fall back on it: nothing
    // is held.
    fetched(&rc);
    EXPECT_EQ(rc, VUMOOCR_ERR_EMPTY);
}

// ---- line entries ----------------------------------------------------------------------------

TEST_F(TextEntries, TheLineEntriesReturnTheCharactersAlongTheLine) {
    std::vector<uint8_t> bits;
    VUMOOCR_IMAGE image = pageImage(bits);
    struct Case {
        const char* what;
        // Selects the edge the characters are sorted by.
        uint8_t selector;
        std::vector<uint16_t> codes;
    };
    const Case cases[] = {
        {"horizontal: by left edge", 0, {0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0xFFFE}},
        {"vertical: by top edge", 1, {0x8264, 0x8263, 0x8262, 0x8261, 0x8260, 0xFFFE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCore = CoreScript{};
        // Set after the reset, which would otherwise put it back to horizontal.
        gCore.selector = c.selector;
        // Two lines; left edges grow with the code, top edges shrink; a space and a line feed.
        gCore.chars = {charAt(0x8264, 90, 10, 99, 19), control(32),    charAt(0x8260, 10, 90, 19, 99),
                       charAt(0x8262, 50, 50, 59, 59), control(10),    charAt(0x8263, 70, 30, 79, 39),
                       charAt(0x8261, 30, 70, 39, 79), control(0xFFFE)};
        VUMOOCR_RESULT_SIZE size{};
        ASSERT_EQ(vumo_ocr_line3(&size, nullptr, 0, image, plainParam()), 0u);
        // Eight records go in: five characters, a space, a line feed and the end record. The space
        // and the line feed are taken out and the end record stays last, which leaves six.
        EXPECT_EQ(size.charCount, 6);
        EXPECT_EQ(codesOf(fetched()), c.codes);
    }
    gCore.answer = 0x30008;
    VUMOOCR_RESULT_SIZE size{};
    EXPECT_EQ(vumo_ocr_line(&size, image, plainParam()), 0x30008u);

    // a and b share the left edge 10 and so compare equal by x, although their tops differ; the
    // top edge breaks no tie. By y, 5 comes before 9.
    VUMOOCR_CHAR a = charAt(1, 10, 5, 20, 30), b = charAt(2, 10, 9, 11, 12), c = charAt(3, 4, 50, 8, 60);
    EXPECT_EQ(sort_by_x(&a, &b), 0);
    EXPECT_GT(sort_by_x(&a, &c), 0);
    EXPECT_LT(sort_by_y(&a, &b), 0);
}

// ---- the grey re-reading of doubtful kanji ---------------------------------------------------

using glyphread::compat::bindModuleFunction;
using glyphread::compat::Module;
using glyphread::compat::toFarProc;

// Records how often the classifier was called and the size of the last piece of grey image it was
// given.
struct GreyScript {
    int calls = 0;
    int width = 0, height = 0;
} gGrey;
int greyInit(int, int, int, int) {
    return 1;
}
void greyRelease() {}
// Writes two candidates, 0x9000 ahead of 0x9001, and leaves the rest of the lists untouched. A
// re-read character is thus recognised by its code 0x9000.
int greyRecog(const uint8_t*, int w, int h, int32_t* codes, int32_t* scores, int) {
    ++gGrey.calls;
    gGrey.width = w;
    gGrey.height = h;
    codes[0] = 0x9000;
    scores[0] = 2;
    codes[1] = 0x9001;
    scores[1] = 3;
    return 0;
}
// Forwards to greyRecog, so the calls are counted whichever of the two functions the recogniser
// picks.
int greyGrayBin(const uint8_t* g, int w, int h, const uint8_t*, int, int, const VUMOOCR_AREA*,
                const VUMOOCR_AREA*, int32_t* codes, int32_t* scores, int range) {
    return greyRecog(g, w, h, codes, scores, range);
}
void greyRange(int, int, int, int, int, int, const void*) {}
int greyImageOp() {
    return 0;
}

// Unlike TextEntries this neither attaches the process nor resets gCore; tests that need either do
// it themselves.
class GreyReread : public ::testing::Test {
protected:
    void SetUp() override { gGrey = GreyScript{}; }
    // Ends the recogniser while its functions are still bound, its release function among them,
    // and clears the bindings only then.
    void TearDown() override {
        vumo_ocr_end_ex();
        glyphread::compat::clearModuleBindings();
    }
    // Has to run before vumo_ocr_init_ex, which answers GRAY_ERR_OFF when nothing is bound.
    static void bindClassifier() {
        bindModuleFunction(Module::GreyClassifier, "init_MQDF", toFarProc(greyInit));
        bindModuleFunction(Module::GreyClassifier, "release", toFarProc(greyRelease));
        bindModuleFunction(Module::GreyClassifier, "recogonechar", toFarProc(greyRecog));
        bindModuleFunction(Module::GreyClassifier, "recogonechar_graybin1", toFarProc(greyGrayBin));
        bindModuleFunction(Module::GreyClassifier, "set_range_JP", toFarProc(greyRange));
        for (const char* name : {"Zoom", "EdgeImageExtraction_rate", "StrokeGeneration"})
            bindModuleFunction(Module::GreyImage, name, toFarProc(greyImageOp));
    }
    // The recogniser's tables, given after its start.
    static void giveTables() {
        // The tables come from the engine's allocator and the test never frees them: the
        // recogniser takes them over.
        ocr_gray_text_set_tables(static_cast<float*>(GR_CALLOC(4, sizeof(float))),
                                 static_cast<int32_t*>(GR_CALLOC(4, sizeof(int32_t))));
    }
};

// Checks the limits of the re-reading, then the entry for a single character, and finally that
// entry with each of its allocations failing.
TEST_F(GreyReread, OnlyKanjiBelowEightHundredAreReadAgain) {
    bindClassifier();
    ASSERT_EQ(vumo_ocr_init_ex(1, "", 2), 0u);
    giveTables();
    std::vector<uint8_t> grey(100 * 60, 128);
    GRAY_PARAM g{};
    g.grey = grey.data();
    g.width = 100;
    g.height = 60;
    VUMOOCR_PARAM_EX p{};
    p.param = plainParam();
    p.grey = &g;
    // With factor 1 the boxes on the page apply unchanged to the grey image.
    p.factor = 1;
    struct Case {
        const char* what;
        uint16_t code;
        int32_t certainty;
        bool reread;
    };
    // Pairs on either side of each limit: certainty must be below 800, and the code must lie from
    // 0x889F to 0xEAA1, both included.
    const Case cases[] = {
        {"kanji at 799", 0x889F, 799, true},  {"kanji at 800", 0x889F, 800, false},
        {"last kanji row", 0xEAA1, 10, true}, {"past the kanji rows", 0xEAA2, 10, false},
        {"hiragana", 0x82A0, 10, false},      {"before the kanji rows", 0x889E, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gGrey.calls = 0;
        VUMOOCR_CHAR ch = charAt(c.code, 10, 20, 29, 49, c.certainty);
        grayRereadKanji(&ch, 1, &p);
        EXPECT_EQ(gGrey.calls, c.reread ? 1 : 0);
        EXPECT_EQ(ch.cand[0].code, c.reread ? 0x9000 : c.code);
        if (c.reread) {
            EXPECT_EQ(ch.cand[1].code, 0x9001);
            EXPECT_EQ(ch.cand[2].code, 0); // the grey recogniser's list replaces the old one
            // The box includes its edges: 29 - 10 + 1 = 20 wide and 49 - 20 + 1 = 30 high.
            EXPECT_EQ(gGrey.width, 20);
            EXPECT_EQ(gGrey.height, 30);
        }
    }
    // A character outside the grey image is left as it was.
    gGrey.calls = 0;
    // Only part of the box is outside, 120 against a width of 100 and 70 against a height of 60,
    // and that is enough to leave the character alone.
    VUMOOCR_CHAR outside = charAt(0x889F, 90, 50, 120, 70, 100);
    grayRereadKanji(&outside, 1, &p);
    EXPECT_EQ(outside.cand[0].code, 0x889F);

    // One character from the grey image alone.
    ASSERT_EQ(AttachProcess(), 1);
    // This box gives the piece to read, 20 by 30 pixels, and is also what the character gets as
    // both of its rectangles.
    g.imageRect = {5, 6, 24, 35};
    std::vector<uint8_t> bits;
    VUMOOCR_IMAGE image = pageImage(bits);
    VUMOOCR_CHAR one{};
    ASSERT_EQ(vumo_ocr_char_ex(&image, &p, &one), 0u);
    EXPECT_EQ(one.cand[0].code, 0x9000);
    EXPECT_EQ(one.certainty, 999);
    EXPECT_EQ(one.rect.left, 5);
    EXPECT_EQ(one.rect2.bottom, 35);
    EXPECT_EQ(gGrey.width, 20);

    // Each allocation failing in turn: a memory code and the record as it was.
    glyphread::memctl::failNthAllocation(1 << 30);
    ASSERT_EQ(vumo_ocr_char_ex(&image, &p, &one), 0u);
    const int64_t total = glyphread::memctl::allocationsSinceArmed();
    ASSERT_GT(total, 0);
    for (int64_t n = 1; n <= total; ++n) {
        // Filled with values the recogniser would overwrite, so a partial write before the failure
        // shows in the comparison below.
        VUMOOCR_CHAR kept = charAt(0x82A0, 1, 2, 3, 4);
        glyphread::memctl::failNthAllocation(n);
        const uint32_t rc = vumo_ocr_char_ex(&image, &p, &kept);
        // Disarmed right after the request, so the failure cannot strike the checks.
        glyphread::memctl::failNthAllocation(0);
        EXPECT_TRUE(rc == VUMOOCR_ERR_NOMEMORY || rc == 0x60001u)
            << "allocation " << n << ": 0x" << std::hex << rc;
        const VUMOOCR_CHAR before = charAt(0x82A0, 1, 2, 3, 4);
        EXPECT_EQ(std::memcmp(&kept, &before, sizeof kept), 0) << "allocation " << n;
    }
}

// Without bindings the start fails, and each later call must cope with that and leave its
// character untouched.
TEST_F(GreyReread, WithNothingBoundTheGreyRecognisersCodesComeBack) {
    ASSERT_EQ(AttachProcess(), 1);
    EXPECT_EQ(vumo_ocr_init_ex(1, "", 2), GRAY_ERR_OFF);
    // Ending after a failed start is allowed and succeeds.
    EXPECT_EQ(vumo_ocr_end_ex(), 0u);
    std::vector<uint8_t> grey(400, 0);
    GRAY_PARAM g{grey.data(), 20, 20, nullptr, 0, 0, {0, 0, 19, 19}, {0, 0, 19, 19}};
    VUMOOCR_PARAM_EX p{};
    p.param = plainParam();
    p.grey = &g;
    std::vector<uint8_t> bits;
    VUMOOCR_IMAGE image = pageImage(bits);
    VUMOOCR_CHAR one = charAt(0x889F, 1, 1, 5, 5);
    EXPECT_EQ(vumo_ocr_char_ex(&image, &p, &one), GRAY_ERR_NOT_READY);
    EXPECT_EQ(one.cand[0].code, 0x889F);
    p.grey = nullptr;
    // The missing start is reported even without a grey image, so the recogniser's state takes
    // precedence over the null pointer.
    EXPECT_EQ(vumo_ocr_char_ex(&image, &p, &one), GRAY_ERR_NOT_READY);
    // The re-reading leaves the characters alone; the engine stays usable.
    p.grey = &g;
    grayRereadKanji(&one, 1, &p);
    EXPECT_EQ(one.cand[0].code, 0x889F);
    // This fixture does not clear the script, so what an earlier test left in it is removed here.
    gCore = CoreScript{};
    gCore.chars = {charAt(0x889F, 30, 40, 50, 70), control(0xFFFE)};
    VUMOOCR_RESULT_SIZE size{};
    EXPECT_EQ(vumo_ocr_text3(&size, nullptr, 0, image, plainParam()), 0u);
    EXPECT_EQ(size.charCount, 2);
    // Fetched and dropped here, since this fixture's TearDown does not do it.
    fetched();
}

// ---- memory ----------------------------------------------------------------------------------

// Runs request with the n-th allocation failing for every n it makes: each answers one of the
// memory codes and holds no result.
template <typename F> void failEachAllocation(F request, std::initializer_list<uint32_t> memoryCodes) {
    // A first request makes the thread's record, which later ones find made.
    ASSERT_EQ(request(), 0u);
    fetched();
    // Counts the allocations of an ordinary request. The loop relies on request making the same
    // number each time, so that every n up to total really hits one.
    glyphread::memctl::failNthAllocation(1 << 30);
    ASSERT_EQ(request(), 0u);
    const int64_t total = glyphread::memctl::allocationsSinceArmed();
    glyphread::memctl::failNthAllocation(0);
    fetched();
    ASSERT_GT(total, 0);
    std::map<uint32_t, int> answered;
    for (int64_t n = 1; n <= total; ++n) {
        glyphread::memctl::failNthAllocation(n);
        const uint32_t rc = request();
        // The hook must be off before the fetch below, which has to report on the held result and
        // not on a further failure.
        glyphread::memctl::failNthAllocation(0);
        ++answered[rc];
        // Each n may answer any code of the list; which allocation gives which code is not fixed.
        EXPECT_NE(std::find(memoryCodes.begin(), memoryCodes.end(), rc), memoryCodes.end())
            << "allocation " << n << " of " << total << " answered 0x" << std::hex << rc;
        uint32_t held = 0;
        fetched(&held);
        EXPECT_EQ(held, VUMOOCR_ERR_EMPTY) << "allocation " << n;
    }
    // Prints how the failures spread over the codes, as a list of several codes would not show
    // that one of them never occurs.
    for (const auto& [rc, count] : answered)
        std::printf("allocation failures answered 0x%X: %d\n", rc, count);
}

// The blocks share gCore without a reset, so each sets its own characters. The plug-in comes last
// because its words and its parameter would carry over into the others.
TEST_F(TextEntries, EachAllocationFailingInTurnGivesAMemoryCode) {
    std::vector<uint8_t> bits;
    VUMOOCR_IMAGE image = pageImage(bits);
    VUMOOCR_RESULT_SIZE size{};
    {
        SCOPED_TRACE("bitmap input");
        // Bottom-up with black first needs both the rows turned and the bits inverted, so the
        // conversion has its full work to do.
        Dib d = makeDib(true, true);
        VUMOOCR_BITMAP b = bitmapOf(d);
        VUMOOCR_TEXT_OPTIONS o = optionsOf();
        gCore.chars = {charAt(0x889F, 1, 1, 5, 2), control(0xFFFE)};
        failEachAllocation([&] { return vumo_ocr_text2(&b, &o, &size); }, {VUMOOCR_ERR_NOMEMORY});
    }
    {
        SCOPED_TRACE("line entry");
        gCore.chars = {charAt(0x8261, 60, 40, 80, 70), control(10), charAt(0x8260, 30, 40, 50, 70),
                       control(0xFFFE)};
        failEachAllocation([&] { return vumo_ocr_line3(&size, nullptr, 0, image, plainParam()); },
                           {VUMOOCR_ERR_NOMEMORY});
    }
    {
        SCOPED_TRACE("plug-in re-reading");
        scriptEngineReading();
        vumo_ocr_set_engine_param("RegionRecogByExtOcr", "true");
        int32_t pluginParam = 0;
        VUMOOCR_REGION_RECOG_INIT init{"libRegionPlugin_complete.so", &pluginParam};
        ASSERT_EQ(vumo_ocr_region_recog_init(&init), 0u);
        // A request with words and a plug-in passes through the core, the record conversions and
        // the plug-in, so failures can surface under more codes than in the blocks above.
        failEachAllocation(
            [&] { return vumo_ocr_text3(&size, nullptr, 0, image, plainParam()); },
            // The work record's own failure answers as an engine not started, as
            // every entry does when it has no work record in this program.
            {VUMOOCR_ERR_NOMEMORY, VUMOOCR_ERR_REQ_NOMEMORY, 0x60001u, VUMOOCR_ERR_NOT_INITIALIZED});
    }
}

} // namespace
