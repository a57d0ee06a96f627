// Character candidates read by the engine's own area text recognition, on a dictionary made in the test
// from rendered glyphs with the engine's features: real characters, the shape-like 日 and 口, and a box
// drawn around two characters.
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
const Glyph kGlyphs[] = {{"本", 0x967B}, {"あ", 0x82A0}, {"日", 0x93FA}, {"口", 0x8CFB}};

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
        // The box of the glyph's edge component: the edges lie a pixel or two outside the ink.
        r.boxes.push_back(glyphtest::labelBox(x - 2, y0 - 2, end + 2, y1 + 2));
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
    const int16_t rect[4] = {int16_t(b.xs + 2), int16_t(b.ys + 2), int16_t(b.xe - 2), int16_t(b.ye - 2)};
    int32_t status = 0, error = 0, norm = 0;
    EXPECT_EQ(bin_feat_ext(rect, &status, g.bits.data(), g.rowBytes * 8, std::min(g.h, b.ye + 1), &error, 0,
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

// A lone component binarised alone at twice the page's 150 dpi and read through the engine: 本 and あ
// are real characters, 日 and 口 one character each but shape-like. The thread's held result is used up.
TEST_F(CandidateRead, RealAndShapeLikeCharacters) {
    struct Row {
        const char* text;
        int hasReal;
    } rows[] = {{"本", 1}, {"あ", 1}, {"日", 0}, {"口", 0}};
    for (const Row& r : rows) {
        const Rendered g = render(r.text, 150, 24);
        ASSERT_EQ(g.boxes.size(), 1u) << r.text;
        int hasReal = -1, nChars = -1;
        ASSERT_EQ(check_text(g.grey.data(), g.w, g.h, &g.boxes[0], 2, &hasReal, 0.75, 1.0, -0.1, &nChars), 0);
        EXPECT_EQ(nChars, 1) << r.text;
        EXPECT_EQ(hasReal, r.hasReal) << r.text;
        hasReal = nChars = -1;
        ASSERT_EQ(check_textF03(g.grey.data(), g.grey.data(), g.grey.data(), g.w, g.h, &g.boxes[0], 0.75, 1.0,
                                -0.1, 2, &hasReal, &nChars, nullptr),
                  0);
        EXPECT_EQ(nChars, 1) << r.text;
        EXPECT_EQ(hasReal, r.hasReal) << r.text;
        VUMOOCR_RESULT none{};
        EXPECT_EQ(vumo_ocr_result(&none), VUMOOCR_ERR_EMPTY);
    }
}

// A box drawn around two characters reads as characters inside: the flat check drops the box and keeps
// both characters, and the grey entry's flag 0x01 takes the box's lines out of the text image.
TEST_F(CandidateRead, BoxAroundTwoCharactersIsDropped) {
    Rendered g = render("本　あ", 150, 24);
    ASSERT_EQ(g.boxes.size(), 2u);
    const LB a = g.boxes[0], b = g.boxes[1];
    const LB box =
        glyphtest::labelBox(a.xs - 8, std::min(a.ys, b.ys) - 8, b.xe + 8, std::max(a.ye, b.ye) + 8);
    const size_t stride = size_t(g.w + 7) / 8;
    Bytes edge(stride * size_t(g.h), 0);
    for (int y = box.ys; y <= box.ye; ++y)
        for (int x = box.xs; x <= box.xe; ++x) {
            const bool line = x <= box.xs + 1 || x >= box.xe - 1 || y <= box.ys + 1 || y >= box.ye - 1;
            if (line) g.grey[size_t(y) * size_t(g.w) + size_t(x)] = 20;
            if (line || g.ink(x, y)) edge[size_t(y) * stride + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        }
    std::vector<LB> labels = {box, a, b};
    uint8_t* bits = nullptr;
    LB* kept = nullptr;
    uint16_t count = 0;
    ASSERT_EQ(excharlbl(g.grey.data(), edge.data(), g.w, g.h, labels.data(), int(labels.size()), 0.75, 1.0,
                        -0.1, 2, &bits, &kept, &count),
              0);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(kept[0].xs, a.xs);
    EXPECT_EQ(kept[1].xs, b.xs);
    GR_FREE(bits);
    GR_FREE(kept);

    TEXTIMG_PARA para{};
    unsigned W = 0, H = 0, size = 0;
    ASSERT_EQ(vumo_ocr_ExtractTextPara(150, g.w, unsigned(g.h), &para, &W, &H, &size), 0);
    const int f = para.expand;
    const size_t textStride = size / H;
    auto set = [&](const Bytes& text, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int Y = f * y0; Y <= f * y1; ++Y)
            for (int X = f * x0; X <= f * x1; ++X)
                n += (text[size_t(Y) * textStride + size_t(X / 8)] >> (7 - X % 8)) & 1;
        return n;
    };
    Bytes plain(size), checked(size);
    ASSERT_EQ(vumo_ocr_GrayToTextImg(g.grey.data(), unsigned(g.w), unsigned(g.h), 0, plain.data(), para), 0u);
    ASSERT_EQ(vumo_ocr_GrayToTextImg(g.grey.data(), unsigned(g.w), unsigned(g.h), VUMOOCR_TEXTIMG_RECOG_CHECK,
                                     checked.data(), para),
              0u);
    const int midY = (box.ys + box.ye) / 2;
    EXPECT_GT(set(plain, box.xs, midY, box.xs + 1, midY), 0); // the box's left line
    EXPECT_EQ(set(checked, box.xs, midY, box.xs + 1, midY), 0);
    EXPECT_GT(set(checked, a.xs, a.ys, a.xe, a.ye), set(plain, a.xs, a.ys, a.xe, a.ye) / 2); // 本 stays
    EXPECT_GT(set(checked, b.xs, b.ys, b.xe, b.ye), set(plain, b.xs, b.ys, b.xe, b.ye) / 2); // あ stays
}

} // namespace
