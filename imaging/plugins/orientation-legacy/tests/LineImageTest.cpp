// Line images cut for reading: which branch a line's thickness and the reduction choose, the length
// cuts, the shape test and the bad-layer test, on pages of bars drawn here.
#include "LineImage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tryzarn;

namespace {

// A white page with black bars, reduced by `factor` (block means) and thresholded into the layer and
// reference images.
struct Page {
    int32_t W, H, R, Wr, Hr;
    std::vector<uint8_t> full, grey, layer, reference;
    std::vector<uint8_t*> fullRows, greyRows, layerRows, referenceRows;
    Page(int32_t w, int32_t h, int32_t factor)
        : W(w), H(h), R(factor), Wr(w / factor), Hr(h / factor), full(size_t(w) * size_t(h), 255) {}
    // Bars `barWidth` wide and `gap` apart over the full-resolution rectangle.
    void Bars(int32_t l, int32_t t, int32_t r, int32_t b, int32_t barWidth, int32_t gap) {
        for (int32_t y = t; y <= b; ++y)
            for (int32_t x = l; x <= r; ++x)
                if ((x - l) % (barWidth + gap) < barWidth) full[size_t(y) * size_t(W) + size_t(x)] = 0;
    }
    void Reduce() {
        grey.assign(size_t(Wr) * size_t(Hr), 255);
        for (int32_t y = 0; y < Hr; ++y)
            for (int32_t x = 0; x < Wr; ++x) {
                int32_t sum = 0;
                for (int32_t yy = 0; yy < R; ++yy)
                    for (int32_t xx = 0; xx < R; ++xx)
                        sum += full[size_t(y * R + yy) * size_t(W) + size_t(x * R + xx)];
                grey[size_t(y) * size_t(Wr) + size_t(x)] = uint8_t(sum / (R * R));
            }
        layer.resize(grey.size());
        for (size_t i = 0; i < grey.size(); ++i)
            layer[i] = grey[i] < 128 ? 0 : 255;
        reference = layer;
        Rows();
    }
    void Rows() {
        fullRows.clear();
        greyRows.clear();
        layerRows.clear();
        referenceRows.clear();
        for (int32_t y = 0; y < H; ++y)
            fullRows.push_back(full.data() + size_t(y) * size_t(W));
        for (int32_t y = 0; y < Hr; ++y) {
            greyRows.push_back(grey.data() + size_t(y) * size_t(Wr));
            layerRows.push_back(layer.data() + size_t(y) * size_t(Wr));
            referenceRows.push_back(reference.data() + size_t(y) * size_t(Wr));
        }
    }
    static zarn::TEXTLINE Line(int64_t l, int64_t t, int64_t r, int64_t b) {
        zarn::TEXTLINE line{};
        line.box = {l, t, r, b};
        return line;
    }
    int32_t First(const zarn::TEXTLINE& line, zarn::TEXT_IMAGE& rec) {
        return original_text_line_extraction(fullRows.data(), W, H, layerRows.data(), referenceRows.data(),
                                             greyRows.data(), Wr, Hr, R, line, &rec);
    }
    int32_t NLine(const zarn::TEXTLINE& line, zarn::TEXT_IMAGE& rec, int32_t lines) {
        return original_text_line_extraction_Helvo_nline_v1(fullRows.data(), W, H, layerRows.data(),
                                                            referenceRows.data(), greyRows.data(), Wr, Hr, R,
                                                            line, &rec, lines);
    }
};

TEST(LineImageCut, DownSamplingKeepsTheLineAbove20Pixels) {
    struct Case {
        int32_t factor;
        int64_t thickness, step;
    };
    for (const Case& c : {Case{8, 4, 1}, Case{8, 12, 4}, Case{1, 30, 1}, Case{4, 30, 3}, Case{3, 6, 1}}) {
        SCOPED_TRACE(testing::Message() << c.factor << " x " << c.thickness);
        EXPECT_EQ(DownSampling(c.factor, c.thickness), c.step);
    }
}

// A line 30 reduced pixels thick and 500 long: the reduced page's own images, cut to ten times the
// thickness, or whole and widened by 2 on a page of fewer than three lines.
TEST(LineImageCut, AThickLineIsCutFromTheReducedPage) {
    Page page(600, 100, 1);
    page.Bars(40, 30, 539, 59, 8, 8);
    page.Reduce();
    const zarn::TEXTLINE line = Page::Line(40, 30, 539, 59);
    zarn::TEXT_IMAGE rec{};
    ASSERT_EQ(page.First(line, rec), 0);
    EXPECT_EQ(rec.width, 300);
    EXPECT_EQ(rec.height, 30);
    EXPECT_EQ(rec.scale, 1);
    EXPECT_EQ(rec.vertical, 0);
    EXPECT_EQ(rec.similarity, 1.0f);
    EXPECT_EQ(rec.image[0], 0); // the layer's first bar
    ReleaseLineImage(rec);

    ASSERT_EQ(page.NLine(line, rec, 2), kLineImageReduced);
    EXPECT_EQ(rec.width, 504);
    EXPECT_EQ(rec.height, 34);
    EXPECT_EQ(rec.similarity, 1.0f);
    ReleaseLineImage(rec);
    // Three lines on the page: cut to 10 m, with its lowest bit set, plus one, from the widened edge.
    ASSERT_EQ(page.NLine(line, rec, 3), kLineImageReduced);
    EXPECT_EQ(rec.width, 302);
    ReleaseLineImage(rec);
}

// A thin line of a reduced page is cut again from the page; a step below the reduction keeps it more
// than 20 pixels thick.
TEST(LineImageCut, AThinLineIsCutFromThePage) {
    struct Case {
        int32_t thickness, step;
    };
    for (const Case& c : {Case{4, 1}, Case{12, 4}}) {
        SCOPED_TRACE(c.thickness);
        const int32_t R = 8, t = c.thickness * R;
        Page page(12 * t * 2, 6 * t, R);
        page.Bars(2 * t, 2 * t, 2 * t + 8 * t - 1, 3 * t - 1, t / 4, t / 4);
        page.Reduce();
        const zarn::TEXTLINE line =
            Page::Line(2 * c.thickness, 2 * c.thickness, 10 * c.thickness - 1, 3 * c.thickness - 1);
        zarn::TEXT_IMAGE rec{};
        ASSERT_EQ(page.First(line, rec), 0);
        EXPECT_EQ(rec.scale, c.step);
        EXPECT_EQ(rec.vertical, 0);
        ASSERT_NE(rec.image, nullptr);
        // The line at the step's resolution (its far end found from the start of its last reduced
        // pixel), with at most the margin's paper around.
        EXPECT_GE(rec.height, (t - R) / c.step);
        EXPECT_LE(rec.height, (t + 2 * (c.thickness / 3) * R) / c.step + 1);
        EXPECT_GE(rec.width, (8 * t - R) / c.step);
        EXPECT_EQ(rec.similarity, 1.0f);
        ReleaseLineImage(rec);
    }
}

// A short word, less than 3.5 times as long as it is thick, is not read.
TEST(LineImageCut, AShortWordIsRejected) {
    Page page(400, 200, 4);
    page.Bars(100, 80, 179, 119, 10, 10);
    page.Reduce();
    const zarn::TEXTLINE line = Page::Line(25, 20, 44, 29);
    zarn::TEXT_IMAGE rec{};
    ASSERT_EQ(page.First(line, rec), 0);
    EXPECT_EQ(rec.similarity, 0.0f);
    ReleaseLineImage(rec);
    EXPECT_NE(page.NLine(line, rec, 5), 0);
    EXPECT_EQ(rec.similarity, 0.0f);
    ReleaseLineImage(rec);
}

// A layer with fewer than half the reference's black pixels over the window: no image at all.
TEST(LineImageCut, ABadLayerGivesNoImage) {
    Page page(800, 200, 4);
    page.Bars(100, 80, 699, 99, 6, 6);
    page.Reduce();
    std::fill(page.layer.begin(), page.layer.end(), uint8_t(255));
    page.Rows();
    zarn::TEXT_IMAGE rec{};
    EXPECT_EQ(page.NLine(Page::Line(25, 20, 174, 24), rec, 5), 0);
    EXPECT_EQ(rec.similarity, 0.0f);
    EXPECT_EQ(rec.image, nullptr);
    EXPECT_EQ(rec.grey, nullptr);
}

} // namespace
