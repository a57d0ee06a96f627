/*
 * Checks page binarization, connected-component labelling, small-speck removal and the table
 * settings against small synthetic pictures whose answers can be worked out by hand. Page supplies
 * grey or 24-bit input, and Pair keeps a one-bit image in step with its grey source for the noise
 * filters. The binarizing entries return a status code and hand back an image and its row stride
 * through pointers; the tests release such images with FreeBinImg and label results with
 * freeLabelData. Output variables are often primed with junk first, so that an entry which forgets
 * to write them fails the test.
 */
#include "binarize/BinImage.h"
#include "binarize/BinLabel.h"
#include "binarize/NiblackDeltaG.h"
#include "binarize/NoiseRemove.h"
#include "compat/NameTables.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"
#include "modules/LinkedModules.h"
#include "tables/TableSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

// These two are declared by hand. C linkage carries no parameter types, so the linker would not
// notice if a list here stopped matching its definition; change both together.
extern "C" void FreeBinImg(uint8_t* image);
extern "C" int32_t BlkOtsu_SubPixel_Niblack(const BITMAPINFOHEADER*, const uint8_t*, int32_t, float, int32_t,
                                            int32_t, float, uint8_t**, int32_t*, int32_t*, int32_t*, int32_t,
                                            int32_t, int32_t, int32_t);

using namespace glyphread::binarize;

namespace {

// An 8-bit (or 24-bit) page of the given grey levels, rows padded to 4 bytes.
struct Page {
    BITMAPINFOHEADER header{};
    std::vector<uint8_t> pixels;
    int32_t stride;
    Page(int32_t w, int32_t h, uint8_t level = 255, int bits = 8) {
        header.biWidth = w;
        header.biHeight = h;
        header.biBitCount = static_cast<WORD>(bits);
        // Rounds the row length up to a multiple of 4: 37 grey pixels take 40 bytes, 33 pixels of
        // 24 bits take 99 and become 100.
        stride = (w * (bits / 8) + 3) / 4 * 4;
        pixels.assign(static_cast<size_t>(stride) * h, level);
    }
    // Both corners are inclusive and nothing is clipped, so the rectangle must lie inside the
    // page. The x offset counts bytes, which equals pixels only on an 8-bit page.
    void fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t level) {
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                pixels[static_cast<size_t>(y) * stride + x] = level;
    }
    // Passes a pointer into pixels, so the page has to outlive the area and its vector must not be
    // resized meanwhile.
    GreyArea grey() { return GreyArea{pixels.data(), header.biWidth, header.biHeight, stride}; }
};

// A one-bit image with a grey image of the same size: black pixels are 0 in both, the rest 255.
struct Pair {
    Page page;
    std::vector<uint8_t> bits;
    int32_t w, h;
    Pair(int32_t width, int32_t height)
        : page(width, height), bits(size_t(binStride(width)) * height), w(width), h(height) {}
    // Writes both images together, because the noise filters take the bits and the grey levels of
    // the same pixels. Setting only one of them would break the agreement the tests rely on.
    void black(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        page.fill(x0, y0, x1, y1, 0);
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                setBinPixel(bits.data(), binStride(w), x, y);
    }
    int count() const {
        int n = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                n += binPixel(bits.data(), binStride(w), x, y);
        return n;
    }
    bool at(int32_t x, int32_t y) const { return binPixel(bits.data(), binStride(w), x, y); }
};

// Looks at the w real columns only, so padding bits at the end of a row do not affect the count.
int blackCount(const uint8_t* image, int32_t w, int32_t h, int32_t stride) {
    int n = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            n += binPixel(image, stride, x, y);
    return n;
}

} // namespace

TEST(BinarizeModule, NameTablesAnswerExactNamesOnly) {
    glyphread::modules::bindLinkedModules();
    for (const char* name :
         {"NiblackDeltaG", "Niblack_DeltaG_PostProcess_SubPixel", "Niblack_DeltaG_PostProcess_SubPixel_Fast",
          "Niblack_DeltaG_PostProcess_SubPixel_Smooth2", "BlkOtsu_SubPixel_Otsu", "BlkOtsu_SubPixel_Niblack",
          "BlkOtsu_SubPixel_NiblackF", "BlkOtsu_TSubNibFast", "NDG_SPOtsu", "NDG_SPNibFast",
          "NDG_TSubNibFast", "EdgeNib_SPOtsu", "EdgeNib_SPNibFast", "BinarizeMobile", "Otsu",
          "Niblack_DeltaG_NoizeRemove_fast", "Niblack_DeltaG_NoizeRemove_Tensen_fast", "FreeBinImg",
          "GetCharImg"})
        EXPECT_NE(m7awzbinResolveFuncName(name), nullptr) << name;
    for (const char* name :
         {"TableMain", "FreeHYOUALL", "newlb_xy2_api", "TableMain1", "TableMain2", "KeisenMain", "FreeKeisen",
          "CellMain", "FreeGrid", "SetTableExtractParam", "SetTableEnableThread", "SetTableMaxLabel"})
        EXPECT_NE(m7awztblResolveFuncName(name), nullptr) << name;
    // Near misses: wrong case, a trailing blank, a mere prefix, an empty name and one extra
    // letter. A look-up that compared only part of the string or ignored case would answer one of
    // them.
    for (const char* name : {"freebinimg", "FreeBinImg ", "NDG_SP", "", "Otsux"})
        EXPECT_EQ(m7awzbinResolveFuncName(name), nullptr) << name;
    for (const char* name : {"setTableMaxLabel", "SetTableMaxLabel ", "SetTable", "M7awztbl_debug_init"})
        EXPECT_EQ(m7awztblResolveFuncName(name), nullptr) << name;
    // The engine's binding reaches the real entries: FreeBinImg of null is harmless.
    auto freeBin = glyphread::compat::fromFarProc<void (*)(uint8_t*)>(m7awzbinResolveFuncName("FreeBinImg"));
    freeBin(nullptr);
    FreeBinImg(nullptr);
}

TEST(BinarizeModule, TableSettingsClampAndStore) {
    using namespace glyphread::tables;
    struct Case {
        void (*set)(int32_t);
        int32_t in;
        int32_t* field;
        int32_t want;
    };
    // Thread values: 1 becomes 2, negatives become 0, 7 and 8 pass unchanged and 100 is cut to 8.
    // The label limit turns -1 into 0 and takes 5000 as it is.
    const Case cases[] = {
        {SetTableEnableThread, 1, &iTbl_ThreadMax, 2},       {SetTableEnableThread, -5, &iTbl_ThreadMax, 0},
        {SetTableEnableThread, 0, &iTbl_ThreadMax, 0},       {SetTableEnableThread, 7, &iTbl_ThreadMax, 7},
        {SetTableEnableThread, 8, &iTbl_ThreadMax, 8},       {SetTableEnableThread, 100, &iTbl_ThreadMax, 8},
        {SetTableMaxLabel, 0, &iTbl_LabelMaxCount, 0},       {SetTableMaxLabel, -1, &iTbl_LabelMaxCount, 0},
        {SetTableMaxLabel, 5000, &iTbl_LabelMaxCount, 5000},
    };
    // The field is first set to 12345, a value no case expects, so a setter that leaves its field
    // untouched cannot pass on what an earlier case stored.
    for (const Case& c : cases) {
        *c.field = 12345;
        c.set(c.in);
        EXPECT_EQ(*c.field, c.want) << c.in;
    }
    // Nine different values, so two swapped parameters would show. The array below lists the
    // fields in parameter order, which is why entry i must hold i + 1.
    SetTableExtractParam(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const int32_t got[] = {iTbl_NibArea,   iTbl_NibKval,    iTbl_DeltaMin,   iTbl_RlMaxWidth, iTbl_RlShortLen,
                           iTbl_RlLongLen, iTbl_CeMaxPoint, iTbl_CeMinWidth, iTbl_CeMinHeight};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(got[i], i + 1);
    EXPECT_EQ(iTbl_DefaultDpi, 200);
}

TEST(BinarizeNiblack, SquareRootTablesAndRanges) {
    const int32_t golden[256] = {
#include "BinarizeSqrtGolden.inc"
    };
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(sqrt_tbl2[i], golden[i]) << i;
        EXPECT_EQ(sqrt_tbl1[i], static_cast<int32_t>(std::floor(std::sqrt(double(i))))) << i;
        // sqrt_tbl2 holds roughly 16 times the root, within -0.97 and +0.44. Entry 0 is left out
        // of this bound and is checked only against the golden list.
        if (i > 0) {
            EXPECT_LE(sqrt_tbl2[i] - 16 * std::sqrt(double(i)), 0.44) << i;
            EXPECT_GE(sqrt_tbl2[i] - 16 * std::sqrt(double(i)), -0.97) << i;
        }
    }
    struct Case {
        int64_t v;
        int32_t want;
    };
    // The values sit on the borders between ranges. Up to 1023 the answer is the whole root (288
    // gives 16, 289 gives 17). From 1024 the scaled table is used with v / 256 as index, so 1024
    // reads entry 4 and 65024 reads entry 254. From 65025, which is 255 squared, the answer is
    // 255.
    for (const Case c : {Case{0, 0},
                         {255, 15},
                         {256, 16},
                         {288, 16},
                         {289, 17},
                         {961, 31},
                         {1023, 31},
                         {1024, sqrt_tbl2[4]},
                         {65024, sqrt_tbl2[254]},
                         {65025, 255},
                         {1 << 30, 255}})
        EXPECT_EQ(niblackSqrt(c.v), c.want) << c.v;
}

TEST(BinarizeNiblack, PartCasesOfBothForms) {
    // A uniform area is white in both forms.
    for (uint8_t level : {0, 97, 255}) {
        Page p(40, 30, level);
        // Starts all black, so the function must clear the bits itself; a buffer of zeros would
        // pass even if nothing were written.
        std::vector<uint8_t> out(size_t(binStride(40)) * 30, 0xFF);
        ASSERT_EQ(binarize_niblack4_area_all_HS(p.pixels.data(), 40, 30, p.stride, 7, out.data(), -0.1f, 0, 8,
                                                binStride(40)),
                  0);
        EXPECT_EQ(blackCount(out.data(), 40, 30, binStride(40)), 0);
        // Blackened again, since the first form has just cleared the buffer and the second must
        // prove the same on its own.
        std::fill(out.begin(), out.end(), 0xFF);
        binarize_niblack4_area(p.pixels.data(), 40, 30, p.stride, 7, out.data(), -0.1f, 0, 8, binStride(40),
                               0, 0, 39, 29);
        EXPECT_EQ(blackCount(out.data(), 40, 30, binStride(40)), 0);
    }
    // A black 3 x 3 square on white: exactly its nine pixels in the per-pixel form.
    Page sq(32, 32, 255);
    sq.fill(14, 10, 16, 12, 0);
    uint8_t* image = nullptr;
    int32_t stride = 0;
    // Mind the argument order: the left edge comes before the factor -0.1, while top, right and
    // bottom close the list. The edges are inclusive, so 31 is the last column and row.
    ASSERT_EQ(NiblackDeltaG(&sq.header, sq.pixels.data(), 7, &image, &stride, 0, -0.1f, 0, 8, 0, 31, 31), 0);
    EXPECT_EQ(stride, 4);
    // A total of nine together with the nine positions checked below proves that no other pixel is
    // black.
    EXPECT_EQ(blackCount(image, 32, 32, stride), 9);
    for (int y = 10; y <= 12; ++y)
        for (int x = 14; x <= 16; ++x)
            EXPECT_TRUE(binPixel(image, stride, x, y));
    FreeBinImg(image);
    // An even window behaves as the odd one below it.
    Page noisy(37, 23);
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (auto& v : noisy.pixels)
        v = static_cast<uint8_t>(rng() % 256);
    uint8_t *five = nullptr, *six = nullptr;
    ASSERT_EQ(NiblackDeltaG(&noisy.header, noisy.pixels.data(), 5, &five, &stride, 0, -0.2f, 0, 4, 0, 36, 22),
              0);
    ASSERT_EQ(NiblackDeltaG(&noisy.header, noisy.pixels.data(), 6, &six, &stride, 0, -0.2f, 0, 4, 0, 36, 22),
              0);
    // Compares whole rows including the padding bytes, so these have to agree too.
    EXPECT_EQ(std::vector<uint8_t>(five, five + stride * 23), std::vector<uint8_t>(six, six + stride * 23));
    // Without this, two blank images would count as a match.
    EXPECT_GT(blackCount(five, 37, 23, stride), 0);
    FreeBinImg(five);
    FreeBinImg(six);
    // W = 2n + 1: the third grid column (x = 2n) is computed, so a dark square there is found.
    Page edge(15, 7, 255);
    edge.fill(13, 2, 14, 4, 0);
    std::vector<uint8_t> out(size_t(binStride(15)) * 7);
    ASSERT_EQ(binarize_niblack4_area_all_HS(edge.pixels.data(), 15, 7, edge.stride, 7, out.data(), -0.1f, 0,
                                            8, binStride(15)),
              0);
    // With a window of 7 and a width of 15 there are (15 + 6) / 7 = 3 grid columns, at x = 0, 7
    // and 14. The dark square touches the last one; the pixel near the left edge must stay white.
    EXPECT_TRUE(binPixel(out.data(), binStride(15), 14, 3));
    EXPECT_FALSE(binPixel(out.data(), binStride(15), 2, 3));
}

// The grid form against a reference in double precision: large windows whose sums pass 32 bits.
TEST(BinarizeNiblack, GridFormMatchesDoubleReference) {
    // For window 31 a full window has 961 samples, about half of them 255, so the count times the
    // sum of squares is near 480 * 65025 * 961, about 30 thousand million and far beyond 32 bits.
    for (int32_t n : {15, 31}) {
        const int32_t w = 70, h = 50;
        Page p(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                p.pixels[size_t(y) * p.stride + x] = ((x + y) & 1) ? 255 : 0;
        p.fill(20, 20, 40, 30, 128);
        std::vector<uint8_t> out(size_t(binStride(w)) * h);
        ASSERT_EQ(binarize_niblack4_area_all_HS(p.pixels.data(), w, h, p.stride, n, out.data(), -0.1f, 0, 8,
                                                binStride(w)),
                  0);
        // Reference: thresholds and delta-G at grid points with V in double.
        const int32_t gw = (w + n - 1) / n, gh = (h + n - 1) / n, a = (n - 1) / 2;
        // One threshold and one delta-G per grid point, stored row by row with gw entries a row.
        std::vector<double> T(gw * gh), D(gw * gh);
        for (int i = 0; i < gh; ++i)
            for (int j = 0; j < gw; ++j) {
                // The window is cut at the page border, so N varies. For n = 15 the corner point
                // covers 8 x 8 = 64 pixels, half of them 255: s1 is 8160 and s2 is 2080800.
                double N = 0, s1 = 0, s2 = 0;
                std::vector<int> px;
                for (int y = std::max(0, i * n - a); y <= std::min(h - 1, i * n + a); ++y)
                    for (int x = std::max(0, j * n - a); x <= std::min(w - 1, j * n + a); ++x) {
                        const int g = p.pixels[size_t(y) * p.stride + x];
                        px.push_back(g);
                        N += 1;
                        s1 += g;
                        s2 += double(g) * g;
                    }
                // The variance is floored before the root is taken, to follow whole-number
                // arithmetic. In the corner window it is 16256.25, which becomes 16256 and gives a
                // spread of 127.
                const double v = std::floor((N * s2 - s1 * s1) / (N * N));
                const int sd = niblackSqrt(static_cast<int64_t>(v));
                // The factor is multiplied by the sample count and cut to a whole number before
                // use: 64 * -0.1 gives -6. The corner threshold is then (8160 - 127 * 6) / 64 =
                // 115.6, cut to 115.
                const int t = static_cast<int>(static_cast<float>(N) * -0.1f);
                const int thr = static_cast<int>(std::trunc((s1 + double(sd) * t) / N));
                // Integer sums on purpose, so that both class means below are whole-number
                // divisions. A pixel equal to the threshold belongs to the bright class.
                long hs = 0, hc = 0, ls = 0, lc = 0;
                for (int g : px)
                    (g >= thr ? (hs += g, hc++) : (ls += g, lc++));
                T[i * gw + j] = thr;
                // A window with one empty class gets delta-G 0, which avoids a division by zero
                // and keeps flat areas white. In the corner window the means are 255 and 0, so
                // delta-G is 255.
                D[i * gw + j] = (hc && lc) ? double(hs / hc - ls / lc) : 0;
            }
        int diff = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int i = y / n, j = x / n, dy = y - i * n, dx = x - j * n;
                // Past the last grid point there is no neighbour, so the last one is used twice
                // and the value stays constant towards the border.
                const int i2 = std::min(i + 1, gh - 1), j2 = std::min(j + 1, gw - 1);
                // The four weights add up to n * n and are never divided out. For n = 15, dx = 5
                // and dy = 0 they are 150, 75, 0 and 0. This is why the pixel and the minimum of 8
                // are multiplied by n * n below.
                const double wt[4] = {double(n - dy) * (n - dx), double(dx) * (n - dy), double(dy) * (n - dx),
                                      double(dx) * dy};
                const double t = wt[0] * T[i * gw + j] + wt[1] * T[i * gw + j2] + wt[2] * T[i2 * gw + j] +
                                 wt[3] * T[i2 * gw + j2];
                const double d = wt[0] * D[i * gw + j] + wt[1] * D[i * gw + j2] + wt[2] * D[i2 * gw + j] +
                                 wt[3] * D[i2 * gw + j2];
                const bool black =
                    double(n) * n * p.pixels[size_t(y) * p.stride + x] < t && d >= double(n * n) * 8;
                diff += black != binPixel(out.data(), binStride(w), x, y);
            }
        // Not a single differing pixel is tolerated. The mismatches are summed first, so a failure
        // gives one message per window instead of one per pixel.
        EXPECT_EQ(diff, 0) << "window " << n;
    }
}

TEST(BinarizeLabel, PartCases) {
    // bands holds the index of the first label in each band, followed by the total. {0, 1, 3}
    // means label 0 in the first band and labels 1 and 2 in the second; a blank row separates the
    // two.
    struct Case {
        const char* name;
        std::vector<std::string> art;
        bool eight;
        int32_t rc;
        int count;
        std::vector<int32_t> bands;
    };
    const Case cases[] = {
        {"corner 4", {"#.", ".#"}, false, 0, 2, {0, 2}},
        {"corner 8", {"#.", ".#"}, true, 0, 1, {0, 1}},
        {"two bands", {"##..", "....", "..##", "#..."}, false, 0, 3, {0, 1, 3}},
        {"all white", {"....", "...."}, false, 8, 0, {}},
        {"nine wide", {"#########"}, false, 0, 1, {0, 1}},
    };
    for (const Case& c : cases) {
        const int32_t w = int32_t(c.art[0].size()), h = int32_t(c.art.size()), s = 4;
        std::vector<uint8_t> bits(size_t(s) * h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (c.art[y][x] == '#') setBinPixel(bits.data(), s, x, y);
        // The outputs begin with values no correct call leaves behind, so the all-white case shows
        // that both pointers are really set to null and the count to 0.
        CLABEL_REC* labels = reinterpret_cast<CLABEL_REC*>(1);
        uint16_t count = 99;
        int32_t bandCount = -1, *bands = reinterpret_cast<int32_t*>(1);
        const int32_t rc = (c.eight ? GetLabelData8 : GetLabelData4)(
            &labels, &count, bits.data(), uint16_t(w), h, uint16_t(s), &bandCount, &bands, nullptr);
        EXPECT_EQ(rc, c.rc) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
        if (rc == 0) {
            EXPECT_EQ(std::vector<int32_t>(bands, bands + bandCount + 1), c.bands) << c.name;
            // Nine pixels cross a byte border, yet they must form one run. Both of its ends are
            // inclusive, 0 and 8.
            if (std::string(c.name) == "nine wide") {
                ASSERT_EQ(labels[0].runCount, 1);
                EXPECT_EQ(labels[0].runs[0].xs, 0);
                EXPECT_EQ(labels[0].runs[0].xe, 8);
            }
        } else {
            EXPECT_EQ(labels, nullptr);
            EXPECT_EQ(bands, nullptr);
        }
        freeLabelData(labels, count, bands);
    }
}

TEST(BinarizeLabel, UShapeKeepsLeftArmFirstAndClipMasksEdgeBytes) {
    // Arms meet only in the bottom row; the left arm starts first.
    const std::vector<std::string> art = {"#...#", "#...#", "#####"};
    std::vector<uint8_t> bits(4 * 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            if (art[y][x] == '#') setBinPixel(bits.data(), 4, x, y);
    for (auto get : {GetLabelData4, GetLabelData8}) {
        CLABEL_REC* labels = nullptr;
        uint16_t count = 0;
        int32_t bandCount = 0, *bands = nullptr;
        ASSERT_EQ(get(&labels, &count, bits.data(), 5, 3, 4, &bandCount, &bands, nullptr), 0);
        ASSERT_EQ(count, 1);
        const CLABEL_REC& l = labels[0];
        // Label numbers start at 1 while the array starts at 0.
        EXPECT_EQ(l.number, 1);
        EXPECT_EQ((std::vector<int>{l.xmin, l.ymin, l.xmax, l.ymax}), (std::vector<int>{0, 0, 4, 2}));
        // Rows 0 and 1 give two runs each and the bottom row gives one, five in all.
        ASSERT_EQ(l.runCount, 5);
        // Left arm (rows 0, 1 at x 0), the bottom row it reached, then the right arm.
        EXPECT_EQ(l.runs[0].xs, 0);
        EXPECT_EQ(l.runs[1].xs, 0);
        EXPECT_EQ(l.runs[2].y, 2);
        EXPECT_EQ(l.runs[3].xs, 4);
        EXPECT_EQ(l.runs[4].xs, 4);
        freeLabelData(labels, count, bands);
    }
    // Sixteen black pixels, clipped in the middle of both bytes: only columns 3 to 7 of the first
    // and 8 to 12 of the second may remain. The outer two clip values come back as the inclusive
    // ends of the run.
    std::vector<uint8_t> row = {0xFF, 0xFF, 0, 0};
    const CLABEL_CLIP clip{3, 0, 12};
    CLABEL_REC* labels = nullptr;
    uint16_t count = 0;
    int32_t bandCount = 0, *bands = nullptr;
    ASSERT_EQ(GetLabelData4(&labels, &count, row.data(), 16, 1, 4, &bandCount, &bands, &clip), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(labels[0].runs[0].xs, 3);
    EXPECT_EQ(labels[0].runs[0].xe, 12);
    freeLabelData(labels, count, bands);
}

TEST(BinarizeLabel, LabelLimitsAnswerNothingFound) {
    // Isolated pixels on every other column and row: 1000 fit the 8-connected labeller, 1001 do not.
    for (int32_t n : {1000, 1001}) {
        // Fifty pixels fit in a row, so 1000 need 20 rows and a height of 40, and 1001 need 21
        // rows and a height of 42. The gaps keep even diagonal neighbours apart, making each pixel
        // a label.
        const int32_t w = 100, h = 2 * ((n + 49) / 50), s = binStride(w);
        std::vector<uint8_t> bits(size_t(s) * h);
        for (int i = 0; i < n; ++i)
            setBinPixel(bits.data(), s, 2 * (i % 50), 2 * (i / 50));
        CLABEL_REC* labels = nullptr;
        uint16_t count = 0;
        int32_t bandCount = 0, *bands = nullptr;
        const int32_t rc =
            GetLabelData8(&labels, &count, bits.data(), w, h, uint16_t(s), &bandCount, &bands, nullptr);
        // Going over the limit gives the same code 8 and count 0 as an all-white image; a caller
        // cannot tell the two apart by these.
        EXPECT_EQ(rc, n == 1000 ? 0 : 8);
        EXPECT_EQ(count, n == 1000 ? 1000 : 0);
        freeLabelData(labels, count, bands);
    }
}

TEST(BinarizeNoise, FastFilterWithCallersValues) {
    struct Case {
        const char* name;
        int32_t x0, y0, x1, y1;
        bool stays;
    };
    // The results do not simply follow size: the 5-pixel dash falls below the minimum of 6, but
    // the 3 x 3 dot goes with 9 pixels, and a 40-pixel line goes while lines of 6 and 60 pixels
    // stay.
    const Case cases[] = {
        {"single pixel", 20, 20, 20, 20, false}, {"1 x 5 dash", 20, 20, 24, 20, false},
        {"3 x 3 dot", 20, 20, 22, 22, false},    {"6 px line", 20, 20, 25, 20, true},
        {"40 px line", 10, 20, 49, 20, false},   {"60 px line", 10, 20, 69, 20, true},
        {"8 x 8 block", 20, 20, 27, 27, true},
    };
    for (const Case& c : cases) {
        Pair p(100, 40);
        p.black(c.x0, c.y0, c.x1, c.y1);
        ASSERT_EQ(removeNoiseFast(p.page.grey(), p.bits.data(), 6, 8.0f), kBinOk);
        // Only asks whether anything is left, not whether the shape is whole.
        EXPECT_EQ(p.count() > 0, c.stays) << c.name;
    }
}

TEST(BinarizeNoise, StripsOverlapByEightRows) {
    // Rows 118-141: strip 0 sees rows 118-127 and keeps them, strip 1 sees the whole line and erases it.
    // Rows 110-133 (another column): strip 0 erases rows 110-127, strip 1 keeps the rest.
    Pair p(40, 200);
    // Both lines are 24 pixels long and differ only in where the strip border cuts them. What
    // strip 0 leaves of the second is rows 128 to 133, six pixels, which just meets the minimum.
    p.black(10, 118, 10, 141);
    p.black(30, 110, 30, 133);
    ASSERT_EQ(removeNoiseFast(p.page.grey(), p.bits.data(), 6, 8.0f), kBinOk);
    EXPECT_FALSE(p.at(10, 120));
    EXPECT_FALSE(p.at(10, 135));
    EXPECT_FALSE(p.at(30, 120));
    EXPECT_TRUE(p.at(30, 128));
    EXPECT_TRUE(p.at(30, 133));
}

TEST(BinarizeNoise, DottedLineVariantKeepsSmallDots) {
    // 300 dpi: minimum pixels 7, size limit 5; a 3 x 3 dot (9 pixels, 3 + 3 > 5) stays, a 2 x 2 one goes.
    Pair p(60, 30);
    p.black(10, 10, 12, 12);
    p.black(40, 10, 41, 11);
    ASSERT_EQ(removeNoiseTensen(p.page.grey(), p.bits.data(), 7, 5, 8.0f), kBinOk);
    // Nine pixels left means that the large dot is whole and the four pixels of the small one are
    // gone.
    EXPECT_EQ(p.count(), 9);
    EXPECT_TRUE(p.at(11, 11));
    // Pixels in the area's left column are outline pixels of strength 0: a 3 x 3 dot there has mean
    // 835 / 7 = 119, the same dot inside 1344 / 8 = 168; an edge minimum of 140 keeps only the inner one.
    Pair q(40, 20);
    q.black(0, 8, 2, 10);
    q.black(10, 8, 12, 10);
    // With a minimum of 1 pixel and a size limit of 0 both dots pass the other two rules, so the
    // edge minimum alone decides: 119 is below 140 and 168 is above.
    ASSERT_EQ(removeNoiseTensen(q.page.grey(), q.bits.data(), 1, 0, 140.0f), kBinOk);
    EXPECT_FALSE(q.at(0, 9));
    EXPECT_TRUE(q.at(11, 9));
    EXPECT_EQ(q.count(), 9);
}

TEST(BinarizeNoise, EntriesBinariseAndFilter) {
    // A faint blotch passes delta-G but not the edge rule; a dark bar stays.
    Page page(120, 80, 200);
    // The blotch is 10 levels darker than the page, just over the delta-G minimum of 8; the bar is
    // 180 levels darker.
    page.fill(10, 10, 29, 29, 190);
    page.fill(60, 30, 99, 35, 20);
    uint8_t* image = nullptr;
    int32_t stride = 0;
    ASSERT_EQ(Niblack_DeltaG_NoizeRemove_fast(&page.header, page.pixels.data(), 7, 6, &image, &stride, -0.1f,
                                              8, 8, 0, 0, 119, 79),
              0);
    EXPECT_EQ(stride, binStride(120));
    // Column 40 separates the two, as the blotch ends at 29 and the bar starts at 60. The bar has
    // 40 * 6 = 240 pixels, and the limit of 200 leaves room for differences along its border.
    int blotch = 0, bar = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            if (binPixel(image, stride, x, y)) (x < 40 ? blotch : bar)++;
    EXPECT_EQ(blotch, 0);
    EXPECT_GT(bar, 200);
    FreeBinImg(image);
    // 24-bit input and a sub-area give the same bar, relative to the area.
    Page colour(120, 80, 200, 24);
    // Writes the three bytes of each pixel directly, because fill() addresses single bytes.
    for (int y = 30; y <= 35; ++y)
        for (int x = 60; x <= 99; ++x)
            for (int c = 0; c < 3; ++c)
                colour.pixels[size_t(y) * colour.stride + 3 * x + c] = 20;
    ASSERT_EQ(Niblack_DeltaG_NoizeRemove_Tensen_fast(&colour.header, colour.pixels.data(), 5, 7, 5, &image,
                                                     -0.1f, 8, 8, &stride, 50, 20, 109, 45),
              0);
    // The area is 60 pixels wide, which needs 8 bytes a row. Its origin is (50, 20), so (30, 12)
    // is page pixel (80, 32) inside the bar and (5, 3) is (55, 23) on the background.
    EXPECT_EQ(stride, 8);
    EXPECT_TRUE(binPixel(image, stride, 30, 12));
    EXPECT_FALSE(binPixel(image, stride, 5, 3));
    FreeBinImg(image);
}

TEST(BinarizeModule, BadInputIsRefused) {
    struct Case {
        int bits;
        int32_t left, top, right, bottom;
        int32_t want;
    };
    // The page is 33 x 16 with inclusive edges, so column 32 and row 15 are the last valid ones.
    // The refused cases have a wrong depth, an edge outside the page or edges in reverse order; a
    // single row is accepted.
    const Case cases[] = {{4, 0, 0, 31, 15, 1},  {32, 0, 0, 31, 15, 1}, {8, 0, 0, 33, 15, 1},
                          {8, -1, 0, 10, 10, 1}, {8, 10, 0, 9, 15, 1},  {8, 0, 9, 31, 8, 1},
                          {8, 0, 0, 31, 15, 0},  {24, 0, 0, 32, 0, 0},  {8, 0, 0, 32, 0, 0},
                          {8, 0, 0, 32, 16, 1}};
    for (const Case& c : cases) {
        // For depths 4 and 32 the buffer keeps its 8-bit size and only the header is changed, so
        // the entries have to refuse the depth before reading pixels by it.
        Page p(33, 16, 255, c.bits == 24 ? 24 : 8);
        p.header.biBitCount = static_cast<WORD>(c.bits);
        for (int entry = 0; entry < 3; ++entry) {
            // A refusal must replace this dummy pointer with null, so that a caller who frees the
            // image anyway does no harm.
            uint8_t* image = reinterpret_cast<uint8_t*>(1);
            int32_t stride = -1;
            int32_t rc = 0;
            if (entry == 0)
                rc = NiblackDeltaG(&p.header, p.pixels.data(), 5, &image, &stride, c.left, -0.1f, 0, 8, c.top,
                                   c.right, c.bottom);
            else if (entry == 1)
                rc = Niblack_DeltaG_NoizeRemove_fast(&p.header, p.pixels.data(), 5, 6, &image, &stride, -0.1f,
                                                     8, 8, c.left, c.top, c.right, c.bottom);
            else
                rc =
                    Niblack_DeltaG_NoizeRemove_Tensen_fast(&p.header, p.pixels.data(), 5, 7, 5, &image, -0.1f,
                                                           8, 8, &stride, c.left, c.top, c.right, c.bottom);
            EXPECT_EQ(rc, c.want) << c.bits << " " << c.left << "," << c.top << "," << c.right << ","
                                  << c.bottom;
            if (rc == 0) {
                EXPECT_EQ(stride, c.right - c.left + 1 == 33 ? 8 : 4);
                FreeBinImg(image);
            } else {
                EXPECT_EQ(image, nullptr);
            }
        }
    }
    uint8_t* image = nullptr;
    int32_t w = 0, h = 0, s = 0;
    Page p(8, 8);
    // The depth is 8 bits and the rectangle lies inside the page, so the refusal must have another
    // cause.
    EXPECT_EQ(BlkOtsu_SubPixel_Niblack(&p.header, p.pixels.data(), 8, 1, 5, 2, -0.1f, &image, &w, &h, &s, 0,
                                       0, 7, 7),
              1);
    EXPECT_EQ(image, nullptr);
}

TEST(BinarizeModule, AllocationFailuresReturnTheMemoryCode) {
    Page page(150, 140, 230);
    page.fill(20, 20, 60, 30, 10);
    page.fill(80, 100, 90, 135, 10);
    // run makes one complete call and release frees what a successful call produced. Both capture
    // the output variables below by reference, so those must outlive the table.
    struct Entry {
        const char* name;
        int32_t memoryCode;
        std::function<int32_t()> run;
        std::function<void()> release;
    };
    uint8_t* image = nullptr;
    int32_t stride = 0;
    CLABEL_REC* labels = nullptr;
    uint16_t count = 0;
    int32_t bandCount = 0, *bands = nullptr;
    std::vector<uint8_t> bits(size_t(binStride(150)) * 140);
    // Isolated pixels, 75 in a row on 34 rows, make 2550 labels. The 8-connected labeller stops at
    // 1000, so it is given only the top 30 rows, which hold 4 * 75 = 300.
    for (int y = 20; y < 120; y += 3)
        for (int x = 0; x < 150; x += 2)
            setBinPixel(bits.data(), binStride(150), x, y);
    const Entry entries[] = {
        {"NiblackDeltaG", 4,
         [&] {
             return NiblackDeltaG(&page.header, page.pixels.data(), 7, &image, &stride, 0, -0.1f, 0, 8, 0,
                                  149, 139);
         },
         [&] { FreeBinImg(image); }},
        {"fast", 4,
         [&] {
             return Niblack_DeltaG_NoizeRemove_fast(&page.header, page.pixels.data(), 7, 6, &image, &stride,
                                                    -0.1f, 8, 8, 0, 0, 149, 139);
         },
         [&] { FreeBinImg(image); }},
        {"tensen", 4,
         [&] {
             return Niblack_DeltaG_NoizeRemove_Tensen_fast(&page.header, page.pixels.data(), 5, 7, 5, &image,
                                                           -0.1f, 8, 8, &stride, 0, 0, 149, 139);
         },
         [&] { FreeBinImg(image); }},
        {"label4", 1,
         [&] {
             return GetLabelData4(&labels, &count, bits.data(), 150, 140, uint16_t(binStride(150)),
                                  &bandCount, &bands, nullptr);
         },
         [&] { freeLabelData(labels, count, bands); }},
        {"label8", 1,
         [&] {
             return GetLabelData8(&labels, &count, bits.data(), 150, 30, uint16_t(binStride(150)), &bandCount,
                                  &bands, nullptr);
         },
         [&] { freeLabelData(labels, count, bands); }},
    };
    for (const Entry& e : entries) {
        int64_t n = 1;
        // Fails the first allocation, then the second and so on, until a run finishes before
        // reaching the n-th. A call with five allocations thus fails for n = 1 to 5 and succeeds
        // at 6.
        for (;; ++n) {
            glyphread::memctl::failNthAllocation(n);
            // Cleared before each run, so that the null checks below do not see a pointer from an
            // earlier entry.
            image = nullptr;
            labels = nullptr;
            const int32_t rc = e.run();
            // The counter is read before the hook is switched off with 0, and the hook is switched
            // off before the checks, so that they run without a pending failure.
            const bool failed = glyphread::memctl::allocationsSinceArmed() >= n;
            glyphread::memctl::failNthAllocation(0);
            if (!failed) {
                EXPECT_EQ(rc, 0) << e.name;
                e.release();
                break;
            }
            EXPECT_EQ(rc, e.memoryCode) << e.name << " n=" << n;
            EXPECT_EQ(image, nullptr) << e.name;
            EXPECT_EQ(labels, nullptr) << e.name;
            // Reached with rc 0 only when the check above has already failed; the result is still
            // freed so that the loop can go on without losing memory.
            if (rc == 0) e.release();
        }
        // n ends one above the number of allocations, so this demands at least two that were made
        // to fail and catches a hook that no longer takes effect.
        EXPECT_GT(n, 2) << e.name;
    }
}
