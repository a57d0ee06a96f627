// One-character recognition against a dictionary built in the test from rendered glyphs with the
// engine's own normalisation and features.
#include "api/OneChar.h"
#include "DictTestUtil.h"
#include "api/Engine.h"
#include "api/ThreadData.h"
#include "glyphread/Label.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "lineexe/LineSearch.h"
#include "qv/pagegen/PageGen.h"
#include "qv/testing/TestEnv.h"
#include "recog/Classify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Glyph {
    const char* text;
    uint16_t code;
};

// 日本語の文字認識テスト: the kanji first, then the hiragana, then the katakana, so that each
// category is one range of the dictionary.
const Glyph kGlyphs[] = {{"日", 0x93FA}, {"本", 0x967B}, {"語", 0x8CEA}, {"文", 0x95B6},
                         {"字", 0x8E9A}, {"認", 0x9446}, {"識", 0x8EAF}, {"の", 0x82CC},
                         {"テ", 0x8365}, {"ス", 0x8358}, {"ト", 0x8367}};
constexpr uint32_t kDetailOnlyAllCategories = 0x3009FFFF;

// One glyph on a small page at 300 dpi, with the image record of its ink box widened by 2 pixels.
struct RenderedGlyph {
    std::vector<uint8_t> bits;
    VUMOOCR_IMAGE image{};
    VUMOOCR_AREA ink{};
};

RenderedGlyph render(const char* text, double pt) {
    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    layout.marginInch = 0.1;
    layout.widthPx = int(pt * 300 / 72 * 4) + 2 * 30 + 8; // the page generator wants four ems of room
    layout.heightPx = layout.widthPx;
    layout.script = qv::pagegen::Script::Cjk;
    layout.fontPt = pt;
    layout.lineCount = 1;
    layout.givenLines = {text};
    std::string error;
    const auto page = qv::pagegen::render(layout, &error);
    EXPECT_TRUE(page) << error;
    RenderedGlyph g;
    if (!page) return g;
    int rowBytes = 0;
    g.bits = page->bits(&rowBytes);
    int left = page->width, right = -1, top = page->height, bottom = -1;
    for (int y = 0; y < page->height; ++y)
        for (int x = 0; x < page->width; ++x)
            if ((g.bits[size_t(y) * size_t(rowBytes) + size_t(x / 8)] >> (7 - x % 8)) & 1) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    EXPECT_GE(right, left) << text;
    g.ink = {uint16_t(left), uint16_t(top), uint16_t(right), uint16_t(bottom)};
    g.image.resolution = 300;
    g.image.rowBytes = uint16_t(rowBytes);
    g.image.rows = uint16_t(page->height);
    g.image.bits = g.bits.data();
    g.image.area = {uint16_t(std::max(0, left - 2)), uint16_t(std::max(0, top - 2)),
                    uint16_t(std::min(page->width - 1, right + 2)),
                    uint16_t(std::min(page->height - 1, bottom + 2))};
    return g;
}

// The dictionary entry of a rendered glyph: the features get_result2 computes for it.
TestEntry entryOf(const Glyph& glyph, double pt) {
    const RenderedGlyph g = render(glyph.text, pt);
    TestEntry e;
    e.code = glyph.code;
    const int16_t rect[4] = {int16_t(g.ink.left), int16_t(g.ink.top), int16_t(g.ink.right),
                             int16_t(g.ink.bottom)};
    int32_t status = 0, error = 0, norm = 0;
    const int32_t size = g.image.area.bottom - g.image.area.top + 1;
    EXPECT_EQ(bin_feat_ext(rect, &status, g.image.bits, g.image.rowBytes * 8, size, &error, 0, &norm,
                           e.detail.data(), nullptr),
              0)
        << glyph.text;
    return e;
}

class OneCharacter : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        set_ = new TestDictionarySet;
        for (const Glyph& g : kGlyphs)
            for (double pt : {20.0, 32.0})
                set_->entries[0].push_back(entryOf(g, pt));
        const int n = int(set_->entries[0].size());
        set_->kanriLines[0] = {"MOJI_NUM " + std::to_string(n),
                               "YOKO_ALL 0 " + std::to_string(n),
                               "TATE_ALL 0 " + std::to_string(n),
                               "KANJI 0 14",
                               "HIRAGANA_F 14 16",
                               "KATAKANA_F 16 22"};
        set_->withFilter = false;
        set_->withProjection = false;
        set_->write(qv::testing::makeTempDir("onechar"));
    }
    static void TearDownTestSuite() {
        delete set_;
        set_ = nullptr;
    }
    void SetUp() override {
        const auto* p = set_->cpaths;
        ASSERT_EQ(vumo_ocr_init(0, {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], nullptr, nullptr}), 0u);
    }
    void TearDown() override { vumo_ocr_end(); }

    static TestDictionarySet* set_;
};
TestDictionarySet* OneCharacter::set_ = nullptr;

TEST_F(OneCharacter, RecognisesEachGlyphAtSeveralSizes) {
    for (double pt : {16.0, 24.0, 40.0}) {
        for (const Glyph& glyph : kGlyphs) {
            SCOPED_TRACE(std::string(glyph.text) + " at " + std::to_string(pt) + " pt");
            const RenderedGlyph g = render(glyph.text, pt);
            VUMOOCR_CAND cands[10] = {};
            VUMOOCR_ONECHAR result{10, cands, 0, {}, {}};
            const VUMOOCR_PARAM param{0, kDetailOnlyAllCategories, 0, nullptr};
            ASSERT_EQ(vumo_ocr_char(nullptr, &result, g.image, param), 0u);
            EXPECT_EQ(cands[0].code, glyph.code);
            EXPECT_NE(cands[1].code, glyph.code); // duplicates of the code are merged
            EXPECT_GE(result.certainty, 0);
            EXPECT_LE(result.certainty, 1000);
            EXPECT_EQ(result.rect.left, g.ink.left);
            EXPECT_EQ(result.rect.bottom, g.ink.bottom);
            EXPECT_EQ(result.area.top, g.image.area.top);
        }
    }
}

TEST_F(OneCharacter, CallsFromSeveralThreadsKeepTheirOwnRecords) {
    std::vector<RenderedGlyph> glyphs;
    for (const Glyph& glyph : kGlyphs)
        glyphs.push_back(render(glyph.text, 24));
    std::atomic<int> wrong{0};
    auto reader = [&](int offset) {
        for (int round = 0; round < 3; ++round)
            for (size_t i = 0; i < glyphs.size(); ++i) {
                const size_t k = (i + size_t(offset)) % glyphs.size();
                VUMOOCR_CAND cands[10] = {};
                VUMOOCR_ONECHAR result{10, cands, 0, {}, {}};
                const VUMOOCR_PARAM param{0, kDetailOnlyAllCategories, 0, nullptr};
                if (vumo_ocr_char(nullptr, &result, glyphs[k].image, param) != 0 ||
                    cands[0].code != kGlyphs[k].code)
                    ++wrong;
            }
    };
    std::thread a(reader, 0), b(reader, 5);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(OneCharacter, RefusalsAndSettingsKeptByTheInnerEntry) {
    const RenderedGlyph g = render("日", 24);
    VUMOOCR_CAND cands[10] = {};
    VUMOOCR_ONECHAR result{10, cands, 0, {}, {}};
    // An all-white search area refuses even a valid rectangle.
    VUMOOCR_IMAGE white = g.image;
    white.area = {0, 0, 20, 20};
    const VUMOOCR_AREA rect{2, 2, 10, 10};
    const VUMOOCR_PARAM param{0, kDetailOnlyAllCategories, 0, nullptr};
    EXPECT_EQ(vumo_ocr_char(&rect, &result, white, param), 0x10008u);
    EXPECT_EQ(vumo_ocr_char(nullptr, &result, white, param), 0x10008u);
    // Matching through the coarse filter needs the coarse-filter tables, which this set lacks.
    const VUMOOCR_PARAM filtered{0, 0x0009FFFF, 0, nullptr};
    EXPECT_EQ(vumo_ocr_char(nullptr, &result, g.image, filtered), VUMOOCR_ERR_BADFILE);
    // No kind bits: the request check refuses.
    const VUMOOCR_PARAM noKind{0, 0x3000FFFF, 0, nullptr};
    EXPECT_EQ(vumo_ocr_char(nullptr, &result, g.image, noKind), VUMOOCR_ERR_NO_KIND);

    // The inner entry leaves a running recognition's settings as they were.
    ThreadSharedData* t = GetThreadSharedData();
    ASSERT_NE(t, nullptr);
    t->categoryMask = 0x21;
    t->optionWord = 0x105;
    t->dictionarySwitch[0] = 1;
    t->dictionarySwitch[2] = 0;
    ASSERT_EQ(vumo_ocr_char_1(nullptr, &result, g.image, param), 0u);
    EXPECT_EQ(cands[0].code, 0x93FA);
    EXPECT_EQ(t->categoryMask, 0x21u);
    EXPECT_EQ(t->optionWord, 0x105);
    EXPECT_EQ(t->dictionarySwitch[0], 1);
    EXPECT_EQ(t->dictionarySwitch[2], 0);
    // Orientation 2 is matched as horizontal.
    const VUMOOCR_PARAM decide{2, kDetailOnlyAllCategories, 0, nullptr};
    ASSERT_EQ(vumo_ocr_char(nullptr, &result, g.image, decide), 0u);
    EXPECT_EQ(cands[0].code, 0x93FA);

    vumo_ocr_end();
    EXPECT_EQ(vumo_ocr_char(nullptr, &result, g.image, param), VUMOOCR_ERR_NOT_INITIALIZED);
}

TEST_F(OneCharacter, LookAlikeModeMapsCommasAndRemovesUnrequestedFirsts) {
    // Only katakana codes are asked for: a kanji first candidate is removed by the look-alike check.
    const RenderedGlyph g = render("日", 24);
    VUMOOCR_CAND cands[10] = {};
    VUMOOCR_ONECHAR result{10, cands, 0, {}, {}};
    const uint16_t codes[] = {0x8365, 0x8358};
    const VUMOOCR_PARAM param{0, kDetailOnlyAllCategories, 0, nullptr};
    ASSERT_EQ(vumo_ocr_char4(nullptr, &result, codes, 2, g.image, param), 0u);
    EXPECT_NE(cands[0].code, 0x93FA);
    // Comma-like candidates become the requested comma.
    uint16_t* ext = nullptr;
    int32_t extCount = 0;
    const uint16_t asked[] = {0x30, 0x2C};
    ASSERT_EQ(getExtentCategories(&ext, &extCount, asked, 2), 1);
    EXPECT_EQ(extCount, 2 + 5);
    uint32_t row[10] = {makeCand(0x8143, 5), makeCand(0x815B, 6), makeCand(0x30, 7)};
    adjustCandidateForChar4(asked, 2, ext, extCount, row, 10);
    EXPECT_EQ(candCode(row[0]), 0x2C);
    EXPECT_EQ(candCode(row[1]), 0x30); // the hyphen-like one is dropped, what follows it kept
    GR_FREE(ext);
}

TEST_F(OneCharacter, RectangleSizeTestsAndSegmentClassification) {
    // A blank 64 x 64 image with a 3 x 3 speck and a 3 x 20 stroke.
    std::vector<uint8_t> bits(8 * 64, 0);
    auto set = [&](int x, int y) { bits[size_t(y) * 8 + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8)); };
    for (int y = 2; y < 5; ++y)
        for (int x = 2; x < 5; ++x)
            set(x, y);
    for (int y = 20; y < 40; ++y)
        for (int x = 30; x < 33; ++x)
            set(x, y);
    GlobalData* work = InitGlobalData();
    ASSERT_NE(work, nullptr);
    uint32_t row[kCandidateRowWords] = {};
    int32_t error = -1, status = 0;
    const int16_t speck[4] = {2, 2, 4, 4}, stroke[4] = {30, 20, 32, 39};
    EXPECT_EQ(get_result2(stroke, row, 1, bits.data(), 64, 10, 0, 4, nullptr, &error, nullptr, 0, &status,
                          nullptr, work),
              kRejectDistance);
    EXPECT_EQ(row[0], makeCand(0xFFFD, 0xFFFF));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(get_result2(speck, row, 1, bits.data(), 64, 10, 0, 40, nullptr, &error, nullptr, 0, &status,
                          nullptr, work),
              kRejectDistance);
    work->thread->dictionarySwitch[0] = 0; // detail-only matching: the set has no filter tables
    work->thread->dictionarySwitch[1] = 0;
    work->thread->dictionarySwitch[2] = 1;
    const int32_t d = get_result2(stroke, row, 1, bits.data(), 64, 10, 0, 40, nullptr, &error, nullptr, 0,
                                  &status, nullptr, work);
    EXPECT_EQ(error, 0);
    EXPECT_NE(d, kRejectDistance);
    EXPECT_EQ(d, candDistance(row[0]));

    // Segments of a horizontal line: space areas, and the small one with its categories narrowed.
    RECT_NODE rects[2] = {};
    rects[0].x = 30, rects[0].y = 20, rects[0].width = 3, rects[0].height = 20;
    rects[1].x = 2, rects[1].y = 2, rects[1].width = 3, rects[1].height = 3; // out of order on purpose
    TEXT_LINE line{};
    line.direction = 1;
    line.left = 0, line.top = 0, line.right = 63, line.bottom = 63;
    line.rects = rects;
    line.count = 1;
    SEGINFO seg[1] = {};
    seg[0].first = seg[0].last = 0;
    seg[0].left = 30, seg[0].top = 20, seg[0].right = 32, seg[0].bottom = 39;
    std::vector<uint32_t> rows(kCandidateRowWords);
    ASSERT_EQ(get_result_all2(seg, 1, rows.data(), &line, 10, bits.data(), 64, 0, 40, nullptr, nullptr, work),
              0);
    EXPECT_EQ(seg[0].row, rows.data());
    // Across: the segment's height 20 widened to the size 40 inside the line's 64 rows (the shares
    // of the shortfall are rounded down).
    EXPECT_NEAR(seg[0].space[3] - seg[0].space[1] + 1, 40, 1);
    EXPECT_GE(seg[0].space[1], 0);
    EXPECT_LE(seg[0].space[3], 63);
    // With the second matching pass the row is the merge of both passes: ascending distances, ties
    // by ascending code, no word with code 0 or distance 0 before the end.
    work->thread->optionWord |= 0x0010;
    std::fill(rows.begin(), rows.end(), 0u);
    ASSERT_EQ(get_result_all2(seg, 1, rows.data(), &line, 10, bits.data(), 64, 0, 40, nullptr, nullptr, work),
              0);
    EXPECT_EQ(seg[0].dist, int32_t(candDistance(rows[0])));
    int words = 0;
    while (words < kCandidateRowWords && rows[size_t(words)] != 0)
        ++words;
    EXPECT_GT(words, 1);
    for (int i = 0; i < words; ++i) {
        EXPECT_NE(candCode(rows[size_t(i)]), 0);
        EXPECT_NE(candDistance(rows[size_t(i)]), 0);
        if (i > 0) EXPECT_LE(sortdistance(&rows[size_t(i - 1)], &rows[size_t(i)]), 0) << i;
    }
    EndGlobalData(work);
}

// While the grey-image recognition runs, the rectangle goes to its one-character recogniser and
// that recogniser's row and result are the answer; idle, declined or without a recogniser the
// binary image is read.
struct GreyCall {
    int32_t calls = 0;
    int32_t box[4] = {};
    GlobalData* work = nullptr;
};
GreyCall gGreyCall;

int32_t greyRecogniser(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t* row,
                       int32_t* error, GlobalData* work, void*) {
    ++gGreyCall.calls;
    gGreyCall.box[0] = left, gGreyCall.box[1] = top, gGreyCall.box[2] = right, gGreyCall.box[3] = bottom;
    gGreyCall.work = work;
    row[0] = makeCand(0x82A0, 123);
    *error = 0;
    return 123;
}

TEST_F(OneCharacter, GreyRecognitionTakesTheRectangleWhileItRuns) {
    std::vector<uint8_t> bits(8 * 64, 0);
    for (int y = 2; y < 5; ++y)
        bits[size_t(y) * 8] |= 0x38; // a 3 x 3 speck: rejected by the binary path
    GlobalData* work = InitGlobalData();
    ASSERT_NE(work, nullptr);
    const int16_t speck[4] = {2, 2, 4, 4};
    auto read = [&](uint32_t* row) {
        int32_t error = -1, status = 0;
        const int32_t d = get_result2(speck, row, 1, bits.data(), 64, 10, 0, 40, nullptr, &error, nullptr, 0,
                                      &status, nullptr, work);
        EXPECT_EQ(error, 0);
        return d;
    };
    using glyphread::gGrayRecognition;
    EXPECT_EQ(gGrayRecognition.running, glyphread::kGrayIdle); // nothing here starts it
    gGreyCall = {};
    const struct {
        int32_t running;
        glyphread::GrayOneCharRecognizer recogniser;
        bool grey;
    } cases[] = {{glyphread::kGrayIdle, greyRecogniser, false},
                 {glyphread::kGrayDeclined, greyRecogniser, false},
                 {glyphread::kGrayRunning, nullptr, false},
                 {glyphread::kGrayRunning, greyRecogniser, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.running);
        gGrayRecognition = {c.running, c.recogniser};
        uint32_t row[kCandidateRowWords] = {};
        const int32_t calls = gGreyCall.calls;
        if (c.grey) {
            EXPECT_EQ(read(row), 123);
            EXPECT_EQ(row[0], makeCand(0x82A0, 123));
            EXPECT_EQ(gGreyCall.calls, calls + 1);
            EXPECT_EQ(gGreyCall.box[0], 2);
            EXPECT_EQ(gGreyCall.box[1], 2);
            EXPECT_EQ(gGreyCall.box[2], 4);
            EXPECT_EQ(gGreyCall.box[3], 4);
            EXPECT_EQ(gGreyCall.work, work);
        } else {
            EXPECT_EQ(read(row), kRejectDistance);
            EXPECT_EQ(row[0], makeCand(0xFFFD, 0xFFFF));
            EXPECT_EQ(gGreyCall.calls, calls);
        }
    }
    gGrayRecognition = {};
    EndGlobalData(work);
}

TEST(SegmentClassification, SpaceAreasOrderSmallCharactersAndTheConversionMask) {
    // A first segment shorter than the across width: its area never starts before coordinate 1.
    RECT_NODE rects[2] = {};
    rects[0].x = 5, rects[0].y = 0, rects[0].width = 10, rects[0].height = 30;
    rects[1].x = 60, rects[1].y = 0, rects[1].width = 10, rects[1].height = 30;
    TEXT_LINE line{};
    line.direction = 1;
    line.left = 0, line.top = 0, line.right = 100, line.bottom = 29;
    line.rects = rects;
    line.count = 2;
    SEGINFO s{};
    s.first = s.last = 0;
    int16_t area[4] = {};
    getspacearea(&s, area, &line, 0, 30);
    EXPECT_GE(area[0], 1);
    EXPECT_LE(area[0], 5);
    EXPECT_NEAR(area[2] - area[0] + 1, 30, 1);
    EXPECT_EQ(area[1], 0);
    EXPECT_EQ(area[3], 29); // the whole across extent of a line no wider than the size

    uint32_t words[] = {makeCand(5, 100), makeCand(3, 100), makeCand(1, 50)};
    std::qsort(words, 3, sizeof(uint32_t), sortdistance);
    EXPECT_EQ(words[0], makeCand(1, 50));
    EXPECT_EQ(words[1], makeCand(3, 100));

    const int16_t ref[4] = {0, 0, 99, 99};
    const int16_t dot[4] = {0, 0, 29, 29}, wide[4] = {0, 0, 99, 29};
    EXPECT_EQ(check_small_char(dot, ref, 0, 0.35), 1);
    EXPECT_EQ(check_small_char(wide, ref, 0, 0.35), 0);
    EXPECT_EQ(check_small_char(wide, ref, 2, 0.35), 1);

    ASSERT_EQ(AttachProcess(), 1);
    ThreadSharedData* t = GetThreadSharedData();
    ASSERT_NE(t, nullptr);
    t->categoryWord = 0x2 | 0x4 | 0x100 | 0x20; // digits and hiragana full only, capitals both widths
    EXPECT_EQ(trick(1), 1);
    EXPECT_EQ(t->extraCategoryMask, 0x80u | 0x800u);
    EXPECT_EQ(trick(2), 1);
    EXPECT_EQ(t->extraCategoryMask, 0u); // vertical text is never width-converted
}

} // namespace

namespace {

// The rendered character's components as two strings: the pieces lying wholly in the upper half of
// the ink (the short top stroke of テ), and the rest. Rectangles relative to the area's byte-aligned
// origin.
TEXT_LINE* topAndRest(const RenderedGlyph& g, int direction, int* count) {
    LB* table = nullptr;
    uint16_t n = 0;
    int bandCount = 0;
    int* bands = nullptr;
    EXPECT_EQ(GetLabelData(&table, &n, g.image.bits, g.image.rowBytes * 8, g.image.rows, g.image.rowBytes,
                           &bandCount, &bands, nullptr),
              0);
    GR_FREE(bands);
    const int x0 = g.image.area.left & ~7, y0 = g.image.area.top;
    const int split = (g.ink.top + g.ink.bottom) / 2;
    auto* lines = static_cast<TEXT_LINE*>(GR_CALLOC(2, sizeof(TEXT_LINE)));
    for (int s = 0; s < 2; ++s) {
        TEXT_LINE& l = lines[s];
        l.direction = int16_t(direction);
        l.rects = static_cast<RECT_NODE*>(GR_CALLOC(std::max<int>(n, 1), sizeof(RECT_NODE)));
        l.left = l.top = 0x7FFF;
        for (int i = 0; i < n; ++i) {
            const LB& b = table[i];
            if ((b.ye < split) != (s == 0)) continue;
            RECT_NODE& r = l.rects[l.count++];
            r.x = int16_t(b.xs - x0);
            r.y = int16_t(b.ys - y0);
            r.width = int16_t(b.xe - b.xs + 1);
            r.height = int16_t(b.ye - b.ys + 1);
            l.left = std::min<int16_t>(l.left, r.x);
            l.top = std::min<int16_t>(l.top, r.y);
            l.right = std::max<int16_t>(l.right, int16_t(r.x + r.width - 1));
            l.bottom = std::max<int16_t>(l.bottom, int16_t(r.y + r.height - 1));
        }
        l.next = s == 0 ? &lines[1] : nullptr;
    }
    GR_FREE(table);
    *count = 2;
    return lines;
}

} // namespace

// The top stroke of テ left as a string of its own joins the string below it in horizontal writing,
// where recognised together with the body it is the character; in vertical writing the two stand in
// one column and stay apart.
TEST_F(OneCharacter, ALooseStrokeMergesIntoTheStringItCompletes) {
    const RenderedGlyph g = render("テ", 24);
    const int inkHeight = g.ink.bottom - g.ink.top + 1;
    const int x0 = g.image.area.left & ~7, y0 = g.image.area.top;
    StringImage request{g.image, {0, kDetailOnlyAllCategories, 0, nullptr}, 0, {}, nullptr, 0};
    int count = 0;
    TEXT_LINE* lines = topAndRest(g, 1, &count);
    ASSERT_EQ(lines[0].count, 1);
    ASSERT_EQ(lines[1].count, 1);
    ASSERT_EQ(integ_small_strings(&lines, &count, inkHeight, inkHeight, 1, &request), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(lines[0].count, 1); // the two pieces are one character rectangle
    EXPECT_EQ(lines[0].left + x0, g.ink.left);
    EXPECT_EQ(lines[0].top + y0, g.ink.top);
    EXPECT_EQ(lines[0].right + x0, g.ink.right);
    EXPECT_EQ(lines[0].bottom + y0, g.ink.bottom);
    EXPECT_EQ(lines[0].rects[0].height, inkHeight);
    EXPECT_EQ(lines[0].number, 0);
    EXPECT_EQ(lines[0].next, nullptr);
    Free_Line(lines);

    lines = topAndRest(g, 2, &count);
    TEXT_LINE* before = lines;
    ASSERT_EQ(integ_small_strings(&lines, &count, inkHeight, inkHeight, 2, &request), 0);
    EXPECT_EQ(lines, before);
    EXPECT_EQ(count, 2);
    Free_Line(lines);

    // With 31 rectangles or more in the area the merging distance is the plain height estimate, which
    // the stroke and the body together reach: no merge. A far string of 30 boxes makes up the number.
    lines = topAndRest(g, 1, &count);
    auto* three = static_cast<TEXT_LINE*>(GR_REALLOC(lines, 3 * sizeof(TEXT_LINE)));
    ASSERT_NE(three, nullptr);
    lines = three;
    lines[2] = lines[1];
    lines[2].top = int16_t(lines[1].bottom + 3 * inkHeight);
    lines[2].bottom = int16_t(lines[2].top + 10);
    lines[2].count = 30;
    lines[2].rects = static_cast<RECT_NODE*>(GR_CALLOC(30, sizeof(RECT_NODE)));
    lines[0].next = &lines[1];
    lines[1].next = &lines[2];
    lines[2].next = nullptr;
    count = 3;
    ASSERT_EQ(integ_small_strings(&lines, &count, inkHeight, inkHeight, 1, &request), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(lines[0].count, 1);
    Free_Line(lines);

    // An image without bits: every recognition is refused, which counts as unrecognised, so nothing
    // merges.
    lines = topAndRest(g, 1, &count);
    before = lines;
    RECT_NODE* top = lines[0].rects;
    request.image.bits = nullptr;
    EXPECT_EQ(integ_small_strings(&lines, &count, inkHeight, inkHeight, 1, &request), 0);
    EXPECT_EQ(lines, before);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(lines[0].rects, top);
    EXPECT_EQ(lines[1].count, 1);
    Free_Line(lines);
}
