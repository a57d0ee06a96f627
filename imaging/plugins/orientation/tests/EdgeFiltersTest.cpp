/*
 * Tests the edge-based binarization first in its single steps, then as whole chains. The fixture
 * binds the libraries and renders one text page, which the band comparison and the first chain
 * test share and only read. The steps feed one another: grey to 16 bits, Laplacian response,
 * edges, cleaned edges, local levels, sums, and at last the binary image. The chain tests compare
 * the result with the grey levels of the rendered page, counting ink found and paper wrongly
 * marked as ink.
 */
#include "Binarization.h"
#include "Binding.h"
#include "TestSupport.h"

#include <qv/pagegen/PageGen.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Binding and rendering happen once for the suite, not once per test, so tests must leave the
// shared page as it is.
class EdgeFilters : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("QV_LIBRARY_DIR", ZARN_TEST_LIB_DIR, 1);
        ASSERT_EQ(zarn::BindLibraries(ZARN_TEST_LIB_DIR), 0);
        std::string error;
        qv::pagegen::Page page = zarntest::TextPage(&error);
        ASSERT_GT(page.width, 0) << error;
        page_ = new qv::pagegen::Page(std::move(page));
    }
    // The pointer is reset so that a repeated run of the suite starts from the same state as the
    // first.
    static void TearDownTestSuite() {
        zarn::UnbindLibraries();
        delete page_;
        page_ = nullptr;
    }
    static qv::pagegen::Page* page_;
};

qv::pagegen::Page* EdgeFilters::page_ = nullptr;

// The kernel built here sums to -8 (rows 74, 3, -162, 3, 74). The default kernel must sum to 0, so
// that an even grey area gives no response whatever its brightness.
TEST_F(EdgeFilters, TheLogKernelIsBuiltFromItsWidth) {
    int32_t k[25];
    zarn::CreateLogFilter(1.0, 5, k);
    const std::vector<int32_t> expected = {9,   18, 20, 18, 9,   18, 2,  -37, 2,  18, 20, -37, -128,
                                           -37, 20, 18, 2,  -37, 2,  18, 9,   18, 20, 18, 9};
    EXPECT_EQ(std::vector<int32_t>(k, k + 25), expected);
    int sum = 0;
    for (int v : zarn::kDefaultLogKernel)
        sum += v;
    EXPECT_EQ(sum, 0);
}

// The 64 bins cover 256 grey levels, so a bin number times 4 is a grey level. With no adjustment
// the threshold lies a quarter of the way from the peak of the minima, bin 10, to the peak of the
// centres, bin 30: bin 15, grey level 60. An adjustment of 50 gives the low level, 40, and -50
// gives 164, one bin past the highest filled centre bin, 40.
TEST_F(EdgeFilters, TheGlobalThresholdFollowsItsAdjustment) {
    int32_t empty[64] = {};
    uint8_t t = 0;
    EXPECT_EQ(zarn::CreateSTreshold(empty, empty, 64, 0, &t, 4), 128);
    EXPECT_EQ(zarn::CreateSTreshold(empty, empty, 64, 50, &t, 4), 0);  // h = 0
    EXPECT_EQ(zarn::CreateSTreshold(empty, empty, 64, -50, &t, 4), 0); // 4u = 0
    int32_t mins[64] = {}, centres[64] = {};
    mins[10] = 100, mins[12] = 50;
    centres[30] = 100, centres[40] = 20;
    const int keep = zarn::CreateSTreshold(mins, centres, 64, 0, &t, 4);
    EXPECT_EQ(keep, ((16 - 4) * 10 + 4 * 30) / 4);
    EXPECT_EQ(zarn::CreateSTreshold(mins, centres, 64, 50, &t, 4), 4 * 10);  // the low level: no bin below
    EXPECT_EQ(zarn::CreateSTreshold(mins, centres, 64, -50, &t, 4), 4 * 41); // the high level
}

TEST_F(EdgeFilters, FramesAndActualHeight) {
    std::vector<uint8_t> im(6 * 7);
    for (size_t i = 0; i < im.size(); ++i)
        im[i] = uint8_t(i);
    std::vector<uint8_t> copy = im;
    // A fill of -1 copies the nearest pixel inside the frame outwards instead of writing a
    // constant, so the top left corner becomes 16 and the bottom right one 25.
    zarn::Set4SideByteMemery(copy.data(), 6, 7, 2, -1);
    EXPECT_EQ(copy[0], im[2 * 7 + 2]); // corner: row 2 then column 2
    EXPECT_EQ(copy[5 * 7 + 6], im[3 * 7 + 4]);
    zarn::Set4SideByteMemery(copy.data(), 6, 7, 2, -5); // other negative fills: nothing
    zarn::Set4SideByteMemery(copy.data(), 6, 7, 1, 9);
    EXPECT_EQ(copy[3], 9);
    EXPECT_EQ(copy[2 * 7 + 3], im[2 * 7 + 3]);

    const int W = 50, H = 60;
    // Builds a black page ending in 20 white rows, with `meanRows` nearly white rows just above
    // them.
    auto page = [&](int meanRows) {
        std::vector<uint8_t> g(size_t(W * H), 0);
        for (int y = H - 20; y < H; ++y)
            std::memset(&g[size_t(y * W)], 255, W);
        for (int y = H - 20 - meanRows; y < H - 20; ++y)
            for (int x = 0; x < W; ++x)
                g[size_t(y * W + x)] = x % 2 ? 255 : 245; // mean 250, not all white
        return g;
    };
    // Three nearly white rows are dropped together with the white ones, leaving 37 rows; nine are
    // kept as content, leaving 40. A page that is white throughout keeps its full height instead
    // of shrinking to nothing.
    EXPECT_EQ(zarn::GetActualHeight(page(3).data(), W, H), H - 23);
    EXPECT_EQ(zarn::GetActualHeight(page(9).data(), W, H), H - 20);
    std::vector<uint8_t> white(size_t(W * H), 255);
    EXPECT_EQ(zarn::GetActualHeight(white.data(), W, H), H);
}

TEST_F(EdgeFilters, BandFormsAreBitIdentical) {
    const int W = page_->width, H = page_->height;
    const size_t n = size_t(W) * size_t(H);
    const uint8_t* grey = page_->grey.data();
    std::vector<int16_t> g16(n);
    ASSERT_EQ(zarn::ippiConvert_8u16s_C1REx(grey, W, g16.data(), W * 2, W, H, 1), 0);
    struct Result {
        std::vector<int16_t> log, level, sum;
        std::vector<uint8_t> edge, clean, count, bin;
        std::vector<int32_t> mins, centres;
        std::vector<int16_t> converted;
    };
    // Each run feeds every step with its own earlier results, so a difference in one step can
    // spread to later ones; the first failing comparison below is the place to look. Buffers start
    // at zero, so pixels that a step leaves unwritten still compare equal.
    auto run = [&](int bands) {
        Result r{std::vector<int16_t>(n, 0), std::vector<int16_t>(n, 0),  std::vector<int16_t>(n, 0),
                 std::vector<uint8_t>(n, 0), std::vector<uint8_t>(n, 0),  std::vector<uint8_t>(n, 0),
                 std::vector<uint8_t>(n, 0), std::vector<int32_t>(64, 0), std::vector<int32_t>(64, 0),
                 std::vector<int16_t>(n, 0)};
        zarn::ippiConvert_8u16s_C1REx(grey, W, r.converted.data(), W * 2, W, H, bands);
        zarn::FilterGaussLaplacianIppEx(g16.data(), r.log.data(), zarn::kDefaultLogKernel, H, W, bands);
        zarn::CreateEdge2IppEx(grey, r.log.data(), r.edge.data(), H, W, 78, 104, bands);
        zarn::RemoveisolatedNoiseEdgeEx(r.edge.data(), r.clean.data(), H, W, bands);
        zarn::CreateEdgeIc4IppEx(grey, r.edge.data(), r.level.data(), H, W, r.mins.data(), r.centres.data(),
                                 5, bands);
        zarn::CreateSumFilterIppEx(r.edge.data(), r.count.data(), r.level.data(), r.sum.data(), H, W, 1, 120,
                                   bands);
        zarn::CreateBinImg3IppEx(grey, r.sum.data(), r.count.data(), r.bin.data(), H, W, bands);
        return r;
    };
    const Result one = run(1);
    int edges = 0;
    for (uint8_t e : one.edge)
        edges += e;
    // Equal results would prove little if the edge map were empty.
    ASSERT_GT(edges, 500); // the page's text gives edges
    EXPECT_EQ(one.converted, g16);
    // The histograms must match too, so counts gathered band by band have to add up to those of
    // the whole page.
    for (int bands : {2, 3, 4}) {
        const Result r = run(bands);
        EXPECT_EQ(r.converted, one.converted) << bands;
        EXPECT_EQ(r.log, one.log) << bands;
        EXPECT_EQ(r.edge, one.edge) << bands;
        EXPECT_EQ(r.clean, one.clean) << bands;
        EXPECT_EQ(r.level, one.level) << bands;
        EXPECT_EQ(r.mins, one.mins) << bands;
        EXPECT_EQ(r.centres, one.centres) << bands;
        EXPECT_EQ(r.sum, one.sum) << bands;
        EXPECT_EQ(r.count, one.count) << bands;
        EXPECT_EQ(r.bin, one.bin) << bands;
    }
}

TEST_F(EdgeFilters, TheOwnChainFindsTheInkOfAGeneratedPage) {
    const int W = page_->width, H = page_->height;
    const size_t n = size_t(W) * size_t(H);
    std::vector<uint8_t> out(n), strength(n);
    int32_t status[zarn::kStatusCount] = {};
    ASSERT_EQ(zarn::Gray2BinImageForNoiseF(page_->grey.data(), out.data(), strength.data(), H, W, 0, 0, 5, 4,
                                           7, status),
              0);
    // Ink is what the renderer drew dark; the frame is left out.
    int ink = 0, found = 0, paper = 0, falseInk = 0;
    for (int y = 2; y < H - 2; ++y)
        for (int x = 2; x < W - 2; ++x) {
            const size_t i = size_t(y) * size_t(W) + size_t(x);
            // Levels from 96 to 224 are the soft rims of the strokes. They count as neither ink
            // nor paper, since either answer is acceptable there.
            const uint8_t g = page_->grey[i];
            if (g < 96) {
                ++ink;
                found += out[i] == 0;
            } else if (g > 224) {
                ++paper;
                falseInk += out[i] == 0;
            }
        }
    // A fatal check, so the ratio below never divides by zero.
    ASSERT_GT(ink, 1000);
    EXPECT_GE(double(found) / ink, 0.98) << found << " of " << ink;
    EXPECT_LE(double(falseInk) / paper, 0.01) << falseInk << " of " << paper;
    EXPECT_GT(status[zarn::kStatusThreshold], 0);
}

// Ink is what the renderer drew dark, paper what it left light; the frame is left out.
struct InkScore {
    int ink = 0, found = 0, paper = 0, falseInk = 0;
};
// Expects one byte per pixel with 0 for ink, not packed bits, and both images of the same size.
InkScore ScoreInk(const qv::pagegen::Page& page, const std::vector<uint8_t>& out) {
    InkScore s;
    const int W = page.width, H = page.height;
    for (int y = 2; y < H - 2; ++y)
        for (int x = 2; x < W - 2; ++x) {
            const size_t i = size_t(y) * size_t(W) + size_t(x);
            const uint8_t g = page.grey[i];
            if (g < 96) {
                ++s.ink;
                s.found += out[i] == 0;
            } else if (g > 224) {
                ++s.paper;
                s.falseInk += out[i] == 0;
            }
        }
    return s;
}

TEST_F(EdgeFilters, TheOrientationFormFindsTheInkOfGeneratedPagesThroughTheHelper) {
    struct Case {
        const char* name;
        qv::pagegen::Script script;
        bool vertical;
        int dpi;
        double fontPt;
    };
    for (const Case& c : {Case{"latin 150 dpi", qv::pagegen::Script::Latin, false, 150, 10},
                          Case{"latin 300 dpi", qv::pagegen::Script::Latin, false, 300, 11},
                          Case{"vertical cjk 200 dpi", qv::pagegen::Script::Cjk, true, 200, 11}}) {
        SCOPED_TRACE(c.name);
        qv::pagegen::PageLayout layout;
        // Width and height grow with the resolution, so the page keeps its physical size: 500 by
        // 420 pixels at 150 dpi, 1000 by 840 at 300.
        layout.dpi = c.dpi;
        layout.widthPx = 500 * c.dpi / 150;
        layout.heightPx = 420 * c.dpi / 150;
        layout.fontPt = c.fontPt;
        layout.script = c.script;
        layout.vertical = c.vertical;
        std::string error;
        const auto page = qv::pagegen::render(layout, &error);
        ASSERT_TRUE(page) << error;
        const int W = page->width, H = page->height;
        // The call works on a copy, so scoring can rely on the rendered levels. The output starts
        // at 7, which makes any pixel left unwritten fail the check for values above 1.
        std::vector<uint8_t> scratch = page->grey, out(size_t(W) * size_t(H), 7);
        int32_t params[zarn::kParamCount];
        zarn::DefaultBinaryParam(params);
        int32_t status[zarn::kStatusCount] = {};
        ASSERT_EQ(zarn::TBinaryOrientation(scratch.data(), out.data(), H, W, 0, params, 7, status), 0);
        for (uint8_t v : out)
            ASSERT_LE(v, 1);
        const InkScore s = ScoreInk(*page, out);
        ASSERT_GT(s.ink, 1000);
        EXPECT_GE(double(s.found) / s.ink, 0.98) << s.found << " of " << s.ink;
        EXPECT_LE(double(s.falseInk) / s.paper, 0.01) << s.falseInk << " of " << s.paper;
    }
}

TEST_F(EdgeFilters, TheOrientationFormRefusesSmallPagesAndTakesItsOffsets) {
    int32_t params[zarn::kParamCount];
    zarn::DefaultBinaryParam(params);
    params[zarn::kParamGaussLogFilterM] = 0;
    int32_t status[zarn::kStatusCount] = {};
    std::vector<uint8_t> grey(8 * 20, 200), out(8 * 20, 7);
    EXPECT_EQ(zarn::TBinaryOrientation(grey.data(), out.data(), 20, 8, 4, params, 7, status), -1);
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(out[i], 0) << i; // 20 rows of one packed byte
    EXPECT_EQ(out[20], 7);

    // The expected offsets fit one pattern: a positive edge setting is halved and rounded down (5
    // gives 2), a negative one is doubled (-2 gives -4), and the text sensitivity in the status is
    // then subtracted (4 with 3 gives 2 - 3 = -1).
    struct Offset {
        int edge, textSens, offset;
    };
    for (const Offset& o :
         {Offset{0, 0, 0}, Offset{2, 0, 1}, Offset{5, 0, 2}, Offset{-2, 0, -4}, Offset{4, 3, -1}}) {
        params[zarn::kParamEdge] = o.edge;
        status[zarn::kStatusTextSens] = o.textSens;
        EXPECT_EQ(zarn::OrientationOffset(params, status, 7, 0, 0), o.offset) << o.edge;
    }
}

} // namespace
