// The orientation front end: line images cut from the working image or the page, and the page
// decision over generated pages with tiny networks and a tiny text detector.
#include "FrontEnd.h"

#include "DetectorSupport.h"
#include "EngineSupport.h"

#include <qv/pagegen/PageGen.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace zarn;

// A working page (reduced by `scale`) and the page itself, paper with the given ink boxes.
struct Pages {
    int scale, W, H, w, h;
    std::vector<uint8_t> page, cleaned, raw, grey;
    std::vector<uint8_t*> pageRows, cleanedRows, rawRows, greyRows;

    Pages(int scale_, int w_, int h_)
        : scale(scale_), W(w_ * scale_), H(h_ * scale_), w(w_), h(h_), page(size_t(W) * size_t(H), 240),
          cleaned(size_t(w) * size_t(h), 255), raw(cleaned), grey(size_t(w) * size_t(h), 240) {}

    // Ink in working coordinates, on every image; `cleanedToo` false leaves it out of the cleaned page.
    void Ink(int x0, int y0, int x1, int y1, bool cleanedToo = true) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                raw[size_t(y * w + x)] = 0;
                if (cleanedToo) cleaned[size_t(y * w + x)] = 0;
                grey[size_t(y * w + x)] = 20;
                for (int yy = y * scale; yy < (y + 1) * scale; ++yy)
                    for (int xx = x * scale; xx < (x + 1) * scale; ++xx)
                        page[size_t(yy * W + xx)] = 20;
            }
    }
    // Characters: blocks `size` wide with gaps of `gap` along a horizontal line.
    void Text(int x0, int y0, int x1, int y1, int size, int gap, bool cleanedToo = true) {
        for (int x = x0; x + size - 1 <= x1; x += size + gap)
            Ink(x, y0, x + size - 1, y1, cleanedToo);
    }
    void Rows() {
        auto rows = [](std::vector<uint8_t>& img, int width, int height) {
            std::vector<uint8_t*> r;
            for (int y = 0; y < height; ++y)
                r.push_back(img.data() + size_t(y) * size_t(width));
            return r;
        };
        pageRows = rows(page, W, H);
        cleanedRows = rows(cleaned, w, h);
        rawRows = rows(raw, w, h);
        greyRows = rows(grey, w, h);
    }
    int32_t Extract(const TEXTLINE& line, TEXT_IMAGE& rec) {
        Rows();
        return original_text_line_extraction(nullptr, pageRows.data(), page.data(), W, H, cleanedRows.data(),
                                             rawRows.data(), greyRows.data(), w, h, scale, line, &rec,
                                             nullptr, nullptr, 0);
    }
    int32_t ExtractN(const TEXTLINE& line, TEXT_IMAGE& rec, int selected) {
        Rows();
        return original_text_line_extraction_Helvo_nline_v1(
            nullptr, pageRows.data(), page.data(), nullptr, W, H, cleanedRows.data(), rawRows.data(),
            greyRows.data(), w, h, scale, line, &rec, selected, nullptr, nullptr, 0);
    }
};

TEXTLINE Line(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    TEXTLINE l{};
    init_textline(&l);
    l.box = {left, top, right, bottom};
    return l;
}

struct Released {
    TEXT_IMAGE rec{};
    ~Released() { ReleaseTextImage(rec); }
};

TEST(LineExtraction, LongLinesAreCutToAMultipleOfTheirThickness) {
    struct Case {
        const char* name;
        bool nline;
        int selected;
        int width;
    };
    for (const Case& c : {Case{"first method", false, 0, 200}, Case{"n-line, two lines", true, 2, 400},
                          Case{"n-line, three lines", true, 3, 200}}) {
        SCOPED_TRACE(c.name);
        Pages p(2, 600, 60);
        p.Text(10, 20, 509, 39, 12, 6);
        Released r;
        const int32_t rc = c.nline ? p.ExtractN(Line(10, 20, 509, 39), r.rec, c.selected)
                                   : p.Extract(Line(10, 20, 509, 39), r.rec);
        EXPECT_EQ(rc, c.nline ? 1 : 0);
        EXPECT_EQ(r.rec.width, c.width);
        EXPECT_EQ(r.rec.height, 20);
        EXPECT_EQ(r.rec.vertical, 0);
        EXPECT_EQ(r.rec.scale, 2);
        ASSERT_NE(r.rec.image, nullptr);
        EXPECT_EQ(r.rec.image[0], 0); // the first character's ink, from the cleaned page
    }
}

TEST(LineExtraction, ThinLinesAreCutAgainFromThePage) {
    // 8 working rows thick on a page reduced by 4: sampled at the page's own size (k = 1), with a
    // margin of 2 working rows on each side.
    Pages p(4, 200, 40);
    p.Text(20, 16, 119, 23, 6, 3);
    Released first;
    EXPECT_EQ(p.Extract(Line(20, 16, 119, 23), first.rec), 0);
    EXPECT_EQ(first.rec.scale, 1);
    EXPECT_EQ(first.rec.vertical, 0);
    EXPECT_GE(first.rec.height, 8 * 4);
    EXPECT_LE(first.rec.height, 12 * 4);
    EXPECT_GT(first.rec.similarity, 0.0f);
    Released n;
    EXPECT_EQ(p.ExtractN(Line(20, 16, 119, 23), n.rec, 1), 2);
    EXPECT_EQ(n.rec.scale, 1);
    EXPECT_GE(n.rec.height, 8 * 4);
    EXPECT_LE(n.rec.height, 12 * 4);
    EXPECT_GE(n.rec.width, 100 * 4 - 8);
    EXPECT_FLOAT_EQ(n.rec.similarity, 1.0f);

    // Most of the raw ink removed as noise: the n-line form rejects the line.
    Pages noisy(4, 200, 40);
    noisy.Text(20, 16, 119, 23, 6, 3, false);
    noisy.Ink(20, 16, 25, 23);
    Released rejected;
    EXPECT_EQ(noisy.ExtractN(Line(20, 16, 119, 23), rejected.rec, 1), 0);
    EXPECT_EQ(rejected.rec.similarity, 0.0f);
    EXPECT_EQ(rejected.rec.image, nullptr);
    EXPECT_EQ(rejected.rec.grey, nullptr);
}

TEST(LineExtraction, TheBottomOfALongVerticalLineMovesToAGap) {
    // A column of ink with a gap at rows 50..55.
    Pages p(1, 40, 100);
    p.Ink(10, 0, 19, 49);
    p.Ink(10, 56, 19, 99);
    p.Rows();
    struct Case {
        int64_t bottom, margin, lineBottom, expected;
    };
    for (const Case& c : {Case{52, 3, 90, 52},   // no ink below: unchanged
                          Case{40, 3, 90, 53},   // moved past the first gap as high as the margin
                          Case{40, 3, 45, 45},   // no gap before the line's own bottom
                          Case{40, 10, 90, 90}}) // no gap as high as the margin
    {
        tagRECT cut{10, 0, 19, c.bottom};
        botboundary_check_margin(p.cleanedRows.data(), 40, 100, cut, int32_t(c.margin),
                                 tagRECT{10, 0, 19, c.lineBottom});
        EXPECT_EQ(cut.bottom, c.expected) << c.bottom << " " << c.margin;
    }
}

class FrontEnd : public testing::Test {
protected:
    void SetUp() override {
        detector_ = ParseTextDetector(zarntest::DetectorModel(-1e9f)); // every window is text
        ASSERT_NE(detector_, nullptr);
        // All four networks read every line as upright Latin.
        for (int i = 0; i < 4; ++i) {
            engines_[i].a = folder_.Make("m" + std::to_string(i) + ".txt", zarntest::Logits({10}, 0.8));
            ASSERT_NE(engines_[i].a, nullptr);
            nets_[i] = engines_[i].a;
        }
    }
    struct Answer {
        int32_t rc, direction, confidence, language;
        AD_OUTPUT out;
    };
    Answer Run(const std::vector<uint8_t>& grey, int width, int height) {
        Answer a{};
        a.rc = auto_orientation_Helvo_v2(detector_.get(), nets_[0], nets_[1], nullptr, nets_[2], nets_[3],
                                         grey.data(), nullptr, width, height, width, 0, 8, &a.out, nullptr,
                                         nullptr, 0);
        int32_t d = 7, c = 7, l = 7;
        EXPECT_EQ(auto_page_direction_detection_Helvo3(detector_.get(), nets_, nullptr, grey.data(), nullptr,
                                                       width, height, width, 300, 0, nullptr, &d, &c, nullptr,
                                                       0, nullptr, nullptr, 0, &l),
                  a.rc);
        a.direction = d;
        a.confidence = c;
        a.language = l;
        return a;
    }
    zarntest::EngineFolder folder_;
    zarntest::Engines engines_[4];
    CnnEngine* nets_[4] = {};
    std::unique_ptr<STRONGCLASSIFIER> detector_;
};

TEST_F(FrontEnd, APageWithoutInkHasNoDirection) {
    const Answer a = Run(std::vector<uint8_t>(600 * 800, 245), 600, 800);
    EXPECT_EQ(a.rc, 0);
    EXPECT_EQ(a.direction, -1);
    EXPECT_EQ(a.confidence, 0);
    EXPECT_EQ(a.language, -1);
    EXPECT_EQ(a.out.v[kAdFirstDirection], -1);
}

TEST_F(FrontEnd, GeneratedPagesAreReadWithTheirWritingDirection) {
    struct Case {
        const char* name;
        qv::pagegen::Script script;
        bool vertical;
    };
    for (const Case& c : {Case{"latin", qv::pagegen::Script::Latin, false},
                          Case{"vertical japanese", qv::pagegen::Script::Cjk, true}}) {
        SCOPED_TRACE(c.name);
        qv::pagegen::PageLayout layout;
        layout.dpi = 200;
        layout.widthPx = 1200;
        layout.heightPx = 1400;
        layout.script = c.script;
        layout.vertical = c.vertical;
        std::string error;
        const auto page = qv::pagegen::render(layout, &error);
        ASSERT_TRUE(page) << error;
        const Answer a = Run(page->grey, page->width, page->height);
        EXPECT_EQ(a.rc, 0);
        EXPECT_EQ(a.out.v[kAdVerdict], c.vertical ? 1 : 0);
        EXPECT_GT(a.out.v[kAdFirstExtractions], 0);
        EXPECT_EQ(a.out.v[kAdFirstResult1] + a.out.v[kAdFirstResult2] + a.out.v[kAdFirstResult3],
                  a.out.v[kAdFirstExtractions]);
        EXPECT_GE(a.out.v[kAdFirstDirection], 0);
        EXPECT_GE(a.direction, 0);
        EXPECT_GT(a.confidence, 0);
        EXPECT_EQ(a.language, 10); // the networks' class, Latin upright
    }
}

} // namespace
