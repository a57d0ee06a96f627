// Character candidates read by the engine's own area text recognition, on a dictionary made in the test
// from rendered glyphs with the engine's features: a real character, the shape-like 口, and a box drawn
// around two characters.
#include "DictTestUtil.h"
#include "LabelBoxTestUtil.h"
#include "colour/textimage/CandidateCheck.h"
#include "glyphread/Memory.h"
#include "glyphread/TextImage.h"
#include "glyphread/VumoOcr.h"
#include "qv/pagegen/PageGen.h"
#include "qv/testing/TestEnv.h"
#include "recog/Classify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Glyph {
    const char* text;
    uint16_t code; // CP932 lead * 256 + trail
};
const Glyph kGlyphs[] = {{"語", 0x8CEA}, {"日", 0x93FA}, {"口", 0x8CFB}};

// One line of text rendered at dpi, as grey (ink 20, ground 230) with its 1-bit rows and ink boxes of
// the runs of inked columns.
struct Rendered {
    int w = 0, h = 0, rowBytes = 0;
    Bytes bits, grey;
    std::vector<LB> boxes;
    bool ink(int x, int y) const {
        return (bits[size_t(y) * size_t(rowBytes) + size_t(x / 8)] >> (7 - x % 8)) & 1;
    }
};

Rendered render(const char* text, int dpi, double pt) {
    qv::pagegen::PageLayout layout;
    layout.dpi = dpi;
    layout.marginInch = 0.2;
    layout.widthPx = int(pt * dpi / 72 * 6) + 2 * dpi / 5 + 8;
    layout.heightPx = int(pt * dpi / 72 * 4) + 2 * dpi / 5 + 8;
    layout.script = qv::pagegen::Script::Cjk;
    layout.fontPt = pt;
    layout.lineCount = 1;
    layout.givenLines = {text};
    std::string error;
    const auto page = qv::pagegen::render(layout, &error);
    EXPECT_TRUE(page) << error;
    Rendered r;
    if (!page) return r;
    r.w = page->width;
    r.h = page->height;
    r.bits = page->bits(&r.rowBytes);
    r.grey.assign(size_t(r.w) * size_t(r.h), 230);
    int top = r.h, bottom = -1;
    std::vector<bool> column(size_t(r.w), false);
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            if (r.ink(x, y)) {
                r.grey[size_t(y) * size_t(r.w) + size_t(x)] = 20;
                column[size_t(x)] = true;
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    // Runs of inked columns a few pixels apart belong to one glyph.
    const int gap = std::max(2, dpi / 30);
    for (int x = 0; x < r.w;) {
        if (!column[size_t(x)]) {
            ++x;
            continue;
        }
        int end = x, blank = 0;
        for (int k = x + 1; k < r.w && blank <= gap; ++k) {
            if (column[size_t(k)])
                end = k, blank = 0;
            else
                ++blank;
        }
        int y0 = r.h, y1 = -1;
        for (int y = top; y <= bottom; ++y)
            for (int k = x; k <= end; ++k)
                if (r.ink(k, y)) y0 = std::min(y0, y), y1 = std::max(y1, y);
        r.boxes.push_back(glyphtest::labelBox(x, y0, end, y1));
        x = end + 1;
    }
    return r;
}

// The dictionary entry of a rendered glyph: the features the recogniser computes for it.
TestEntry entryOf(const Glyph& glyph, double pt) {
    const Rendered g = render(glyph.text, 300, pt);
    TestEntry e;
    e.code = glyph.code;
    EXPECT_EQ(g.boxes.size(), 1u) << glyph.text;
    if (g.boxes.size() != 1) return e;
    const LB& b = g.boxes[0];
    const int16_t rect[4] = {int16_t(b.xs), int16_t(b.ys), int16_t(b.xe), int16_t(b.ye)};
    int32_t status = 0, error = 0, norm = 0;
    EXPECT_EQ(bin_feat_ext(rect, &status, g.bits.data(), g.rowBytes * 8, std::min(g.h, b.ye + 3), &error, 0,
                           &norm, e.detail.data(), nullptr),
              0)
        << glyph.text;
    for (int i = 0; i < kCoarseLength; ++i)
        e.coarse[size_t(i)] = static_cast<int8_t>(e.detail[size_t(i) * 18]);
    return e;
}

class CandidateRead : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        set_ = new TestDictionarySet;
        for (const Glyph& g : kGlyphs)
            for (double pt : {20.0, 32.0})
                set_->entries[0].push_back(entryOf(g, pt));
        const std::string n = std::to_string(set_->entries[0].size());
        set_->kanriLines[0] = {"MOJI_NUM " + n, "YOKO_ALL 0 " + n, "TATE_ALL 0 " + n, "KANJI 0 " + n};
        set_->write(qv::testing::makeTempDir("candidateread"));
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
TestDictionarySet* CandidateRead::set_ = nullptr;

// A lone component read at twice the page's 150 dpi through the engine: 口 reads as shape-like
// characters only, so it is no real character; 語 reads as something. Either way the thread's held
// result is used up by the check.
TEST_F(CandidateRead, ComponentsAreReadByTheEngine) {
    struct Row {
        const char* text;
        bool shapeOnly;
    } rows[] = {{"口", true}, {"語", false}};
    for (const Row& r : rows) {
        const Rendered g = render(r.text, 150, 24);
        ASSERT_EQ(g.boxes.size(), 1u) << r.text;
        int hasReal = -1, nChars = -1;
        ASSERT_EQ(check_text(g.grey.data(), g.w, g.h, &g.boxes[0], 2, &hasReal, 0.75, 1.0, -0.1, &nChars), 0);
        EXPECT_GE(nChars, 1) << r.text;
        if (r.shapeOnly) EXPECT_EQ(hasReal, 0) << r.text;
        ASSERT_EQ(check_textF03(g.grey.data(), g.grey.data(), g.grey.data(), g.w, g.h, &g.boxes[0], 0.75, 1.0,
                                -0.1, 2, &hasReal, &nChars, nullptr),
                  0);
        EXPECT_GE(nChars, 1) << r.text;
        if (r.shapeOnly) EXPECT_EQ(hasReal, 0) << r.text;
        VUMOOCR_RESULT none{};
        EXPECT_EQ(vumo_ocr_result(&none), VUMOOCR_ERR_EMPTY);
    }
}

// The entries' flag 0x01 with the engine started: candidates are read and the text image is made.
TEST_F(CandidateRead, EntriesReadTheirCandidates) {
    const Rendered g = render("語口", 150, 24);
    TEXTIMG_PARA para{};
    unsigned W = 0, H = 0, size = 0;
    ASSERT_EQ(vumo_ocr_ExtractTextPara(150, g.w, unsigned(g.h), &para, &W, &H, &size), 0);
    auto setBits = [](const Bytes& text) {
        long n = 0;
        for (uint8_t v : text)
            n += __builtin_popcount(v);
        return n;
    };
    Bytes plain(size), checked(size);
    ASSERT_EQ(vumo_ocr_GrayToTextImg(g.grey.data(), unsigned(g.w), unsigned(g.h), 0, plain.data(), para), 0u);
    ASSERT_EQ(vumo_ocr_GrayToTextImg(g.grey.data(), unsigned(g.w), unsigned(g.h), VUMOOCR_TEXTIMG_RECOG_CHECK,
                                     checked.data(), para),
              0u);
    EXPECT_GT(setBits(checked), setBits(plain) / 2); // the characters stay
}

} // namespace
