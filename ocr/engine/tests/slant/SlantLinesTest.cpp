// Slanted words read again with the full generated dictionary set: generated words sheared by 10 to 25
// degrees, their slant measured within 2 degrees, enlarged, sheared upright and recognised, against the
// recognition of the upright word; characters kept in front, Latin letters removed, and a slant too small to
// act on.
#include "../BlockTestUtil.h"
#include "../LinesTestUtil.h"

#include "api/ThreadData.h"
#include "forms/extractword/ExtRecords.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"
#include "qv/pagegen/PageGen.h"
#include "regions/slant/SlantOcr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The test framework takes ownership and sets this up once before the first test; the fixture then
// looks at its ready flag.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new linestest::FullSet);

constexpr int kDpi = 300;

// A rendered word sheared by the given angle, as the page record (packed bottom-up 24-bit DIB), a DIB
// section of the same pixels, and the area of its ink.
struct Word {
    qv::pagegen::Page page;
    std::vector<uint8_t> dib;
    VUMOOCR_BITMAP record{};
    HBITMAP bitmap = nullptr;
    VUMOOCR_AREA area{};

    // Renders upright and shears afterwards, so a shear of 0 goes through the same steps and can
    // serve as the reference.
    Word(const std::string& text, double shear) {
        qv::pagegen::PageLayout layout;
        layout.dpi = kDpi;
        layout.widthPx = 1200;
        layout.heightPx = 480;
        layout.marginInch = 0.1;
        layout.script = qv::pagegen::Script::Cjk;
        layout.fontPt = 20;
        layout.givenLines = {text};
        std::string error;
        auto rendered = qv::pagegen::render(layout, &error);
        if (!rendered) {
            // ASSERT macros cannot be used in a constructor, so the failure is recorded and the
            // word stays empty, with a null bitmap.
            ADD_FAILURE() << error;
            return;
        }
        page = qv::pagegen::shearedPage(*rendered, shear);
        const int w = page.width, h = page.height, row = (w * 3 + 3) / 4 * 4;
        dib.assign(sizeof(BITMAPINFOHEADER) + size_t(row) * h, 0);
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
        header->biSize = sizeof(BITMAPINFOHEADER);
        header->biWidth = w;
        header->biHeight = h;
        header->biPlanes = 1;
        header->biBitCount = 24;
        BITMAPINFO info{};
        info.bmiHeader = *header;
        void* section = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, 0, &section, nullptr, 0);
        uint8_t* pixels = dib.data() + sizeof(BITMAPINFOHEADER);
        // The limits start inverted, so the first ink pixel sets all four.
        int xs = w, ys = h, xe = -1, ye = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t v = page.grey[size_t(y) * w + x];
                // Blue, green and red get the same grey level, and rows are stored bottom first.
                std::memset(pixels + size_t(h - 1 - y) * row + size_t(x) * 3, v, 3);
                if (v < 128)
                    xs = std::min(xs, x), xe = std::max(xe, x), ys = std::min(ys, y), ye = std::max(ye, y);
            }
        // The record and the bitmap go into the same recognition call, so their pixels must agree.
        if (section) std::memcpy(section, pixels, size_t(row) * h);
        record.size = sizeof(record);
        record.bitmapInfo = reinterpret_cast<BITMAPINFO*>(dib.data());
        record.resolution = kDpi;
        record.area = {0, 0, uint16_t(w - 1), uint16_t(h - 1)};
        // Four pixels of margin around the ink, held inside the page; the right and bottom edges
        // are inclusive.
        area = {uint16_t(std::max(xs - 4, 0)), uint16_t(std::max(ys - 4, 0)),
                uint16_t(std::min(xe + 4, w - 1)), uint16_t(std::min(ye + 4, h - 1))};
    }
    // Only the bitmap needs releasing, as the record points into dib. A Word must not be copied:
    // both copies would delete the same bitmap.
    ~Word() {
        if (bitmap) DeleteObject(bitmap);
    }
};

VUMOOCR_RECOGNIZE_PARAM paramOf() {
    VUMOOCR_RECOGNIZE_PARAM p{};
    p.size = sizeof p;
    p.dictionaryType = 0xFFFFF;
    p.flag = 1;
    return p;
}

std::u32string textOf(const VUMOOCR_LAYOUT_STRUCTURE* r, blocktest::Cp932& cp932) {
    std::u32string s;
    // A null result reads as an empty string, and codes without a Unicode value are left out.
    for (uint32_t i = 0; r && i < r->charCount; ++i)
        if (char32_t u = cp932.unicode(r->chars[i]->code)) s.push_back(u);
    return s;
}

// The upright word read by the same steps without a shear.
std::u32string uprightReading(const std::string& text, blocktest::Cp932& cp932) {
    Word upright(text, 0);
    const VUMOOCR_RECOGNIZE_PARAM param = paramOf();
    VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
    // Apart from the angle of 0, the arguments match those of the sheared readings, so a
    // difference comes from the slant.
    EXPECT_EQ(sla_OcrSlant2(&upright.record, &param, &upright.area, 1, nullptr, upright.bitmap, 0.0, 0, 2, 1,
                            0, &result),
              0);
    const std::u32string s = textOf(result, cp932);
    ext_FreeResult(result);
    return s;
}

// How many characters of `reference` the reading has (as a multiset).
size_t common(const std::u32string& reference, const std::u32string& read) {
    std::map<char32_t, int> left;
    for (char32_t u : read)
        ++left[u];
    size_t n = 0;
    // Each match uses up one read character: reference AAB against ABC gives 2, because the second
    // A finds none left. Order does not count.
    for (char32_t u : reference)
        if (left[u]-- > 0) ++n;
    return n;
}

struct SlantLines : ::testing::Test {
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running.
        if (!linestest::FullSet::ready)
            GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
        // Attaches only when the shared data is missing, so later tests reuse what the first one
        // set up.
        if (!GetThreadSharedData()) AttachProcess();
    }
    blocktest::Cp932 cp932;
};

TEST_F(SlantLines, ShearedWordsReadAsUpright) {
    const char* words[] = {"請求書番号", "株式会社山田", "お支払い金額"};
    const VUMOOCR_RECOGNIZE_PARAM param = paramOf();
    // Summed over all words and angles, so one misread character does not fail the test.
    size_t reference = 0, found = 0;
    for (const char* text : words) {
        // The yardstick is what the recogniser makes of the upright word, not the text itself, so
        // characters it misreads even upright are not blamed on the slant.
        const std::u32string upright = uprightReading(text, cp932);
        for (double shear : {10.0, 15.0, 20.0, 25.0}) {
            Word word(text, shear);
            double angle = 0;
            ASSERT_EQ(sla_SlantDegree(&word.record, &word.area, &angle), 0);
            // The measured angle has the opposite sign: a shear of 15 must come out between -17
            // and -13. That measured value, not the true one, is then used for the correction.
            EXPECT_NEAR(angle, -shear, 2.0) << text;
            VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
            ASSERT_EQ(sla_OcrSlant2(&word.record, &param, &word.area, 1, nullptr, word.bitmap, angle, 0, 2, 1,
                                    0, &result),
                      0);
            ASSERT_NE(result, nullptr);
            const std::u32string read = textOf(result, cp932);
            reference += upright.size();
            found += common(upright, read);
            std::printf("%s sheared %.0f measured %.1f: upright \"%s\" slanted \"%s\"\n", text, shear, angle,
                        linestest::utf8(upright).c_str(), linestest::utf8(read).c_str());
            // Back on the page: every character inside the word's area (a few pixels of rounding).
            for (uint32_t i = 0; i < result->charCount; ++i) {
                const VUMOOCR_AREA& r = result->chars[i]->imageArea;
                EXPECT_GE(r.left + 4, word.area.left);
                EXPECT_LE(r.right, word.area.right + 4);
                EXPECT_GE(r.top + 4, word.area.top);
                EXPECT_LE(r.bottom, word.area.bottom + 4);
                // Neither the ASCII space nor the full-width one, 0x8140 in Shift-JIS, may be left
                // as a character.
                EXPECT_NE(result->chars[i]->code, 0x20);
                EXPECT_NE(result->chars[i]->code, 0x8140);
            }
            ext_FreeResult(result);
        }
    }
    std::printf("slanted words: %zu of %zu upright characters read\n", found, reference);
    // Nine tenths in whole numbers: of 68 reference characters at least 62 must be found, 620
    // against 612.
    EXPECT_GE(found * 10, reference * 9);
}

TEST_F(SlantLines, CharactersAddAfterTheOldOnesAndLatinGoes) {
    Word word("ABC請求書", 15);
    const VUMOOCR_RECOGNIZE_PARAM param = paramOf();
    // A result that already holds one character.
    auto* result = static_cast<VUMOOCR_LAYOUT_STRUCTURE*>(GR_CALLOC(1, sizeof(VUMOOCR_LAYOUT_STRUCTURE)));
    // Allocated with GR_CALLOC because this character becomes part of the result, which
    // ext_FreeResult releases as a whole at the end.
    auto* old = static_cast<tagCharColor*>(GR_CALLOC(1, sizeof(tagCharColor)));
    old->code = 0x88A2; // a kanji of its own, far from the word
    old->imageArea = old->recogArea = {1, 1, 20, 20};
    result->chars = static_cast<tagCharColor**>(GR_CALLOC(1, sizeof(tagCharColor*)));
    result->chars[0] = old;
    result->charCount = 1;
    // The angle is given outright, negative for a shear of 15, so this test does not depend on the
    // measurement.
    ASSERT_EQ(
        sla_OcrSlant2(&word.record, &param, &word.area, 1, nullptr, word.bitmap, -15.0, 0, 2, 1, 1, &result),
        0);
    // At least one new character is required, otherwise the loop below would check nothing.
    ASSERT_GE(result->charCount, 2u);
    // The same pointer, not an equal copy: the earlier record stays in place at the front.
    EXPECT_EQ(result->chars[0], old);
    for (uint32_t i = 1; i < result->charCount; ++i) {
        const uint16_t c = result->chars[i]->code;
        // The second range holds the 26 full-width capitals of Shift-JIS.
        EXPECT_FALSE((c >= 'A' && c <= 'Z') || (c >= 0x8260 && c <= 0x8279)) << std::hex << c;
    }
    // The text includes the old kanji, but it is none of these three and cannot help the count.
    EXPECT_GE(common(U"請求書", textOf(result, cp932)), 2u);
    ext_FreeResult(result);
}

TEST_F(SlantLines, SmallSlantsAreLeftAlone) {
    Word word("請求書番号", 3);
    const VUMOOCR_RECOGNIZE_PARAM param = paramOf();
    double angle = 0;
    ASSERT_EQ(sla_SlantDegree(&word.record, &word.area, &angle), 0);
    // The test only makes sense for a measured slant below 4 degrees, so a larger measurement
    // skips it instead of failing.
    if (std::fabs(angle) >= 4) GTEST_SKIP() << "measured " << angle;
    VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
    // This entry takes no angle and measures the slant itself. Too small a slant is no error: it
    // returns 0 and leaves the result null.
    EXPECT_EQ(sla_OcrSlant(&word.record, &param, &word.area, 1, &word.record, 1, &result), 0);
    EXPECT_EQ(result, nullptr);
}

// The area image record already enlarged: the word read again once its slant is measured.
TEST_F(SlantLines, AreaImageOfAMeasuredSlant) {
    Word word("株式会社山田", 20);
    const VUMOOCR_RECOGNIZE_PARAM param = paramOf();
    // The copy shares the pixels of the word's record, so the word must outlive it; only the area
    // is narrowed to the ink.
    VUMOOCR_BITMAP areaImage = word.record;
    areaImage.area = word.area;
    VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
    ASSERT_EQ(sla_OcrSlant(&word.record, &param, &word.area, 1, &areaImage, 1, &result), 0);
    ASSERT_NE(result, nullptr);
    std::printf("area image: \"%s\"\n", linestest::utf8(textOf(result, cp932)).c_str());
    // One of the six characters may be lost.
    EXPECT_GE(common(U"株式会社山田", textOf(result, cp932)), 5u);
    ext_FreeResult(result);
}

} // namespace
