/*
 * Exercises a helper library's edge-threshold, ring-sum and binarisation functions through its C
 * entry points. The Helper fixture initialises the library before each of its tests and releases
 * it afterwards, while the HelperLibrary tests look at the exported names and at initialisation
 * itself. Maps carries a grey page through the edge search, whose marks and thresholds then feed
 * the combined binarisation. Small pages are compared with values worked out by hand, larger ones
 * with a run in other bands or with stored digests. Many output buffers start with a value that a
 * right answer cannot contain, so a skipped pixel shows.
 */
#include <qv/zarnhelper/ZarnHelper.h>

#include <qv/pagegen/PageGen.h>
#include <qv/testing/Exports.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The directory variable has to be set before initialising, because the library looks for its
// primitives there. One initialise is paired with one release, so no test leaves a user counted
// for the next.
class Helper : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("QV_LIBRARY_DIR", ZARN_TEST_LIB_DIR, 1);
        ASSERT_TRUE(i3Helper_InitIPP());
    }
    void TearDown() override { i3Helper_FreeIPP(); }
};

struct Maps {
    int w, h;
    // Members are initialised in this order, and the sizes of marks and thr are taken from grey,
    // so grey must stay declared before them.
    std::vector<uint8_t> grey, marks, thr;
    std::vector<int32_t> histMin = std::vector<int32_t>(64, 0), histGrey = std::vector<int32_t>(64, 0);
    Maps(int width, int height, uint8_t fill)
        : w(width), h(height), grey(size_t(width) * height, fill), marks(grey.size(), 0),
          thr(grey.size(), 0) {}
    // Rows are packed, so the width serves as the stride of all three maps. Note the order of the
    // limits: a call with 25, 20 sets limit2 to 25 and limit1 to 20.
    bool Edges(bool kernelB, int limit2, int limit1, int weight, int budget) {
        IppiSize size{w, h};
        return i3Helper_GetEdgeThreshold8u8u(grey.data(), w, marks.data(), w, thr.data(), w, &size, kernelB,
                                             limit2, limit1, weight, histMin.data(), histGrey.data(), budget);
    }
};

TEST(HelperLibrary, ExportsBothNameSets) {
    const auto found = qv::testing::definedExports(ZARN_HELPER_PATH);
    if (!found) GTEST_SKIP() << "nm not available or failed";
    // Equality catches an additional export as well as a missing one.
    EXPECT_EQ(*found, qv::testing::readNameList(ZARN_EXPORTS_FILE));
}

// Uses no fixture, since the fixture's own initialise would already count as a user and the last
// release here would not unload the primitives.
TEST(HelperLibrary, InitFailsWithoutThePrimitiveLibraryAndCountsItsUsers) {
    ::setenv("QV_LIBRARY_DIR", "/nonexistent", 1);
    EXPECT_FALSE(i3Helper_InitIPP());
    ::setenv("QV_LIBRARY_DIR", ZARN_TEST_LIB_DIR, 1);
    ASSERT_TRUE(i3Helper_InitIPP());
    ASSERT_TRUE(zarnHelper_InitIPP()); // a second plug-in of the same process
    i3Helper_FreeIPP();
    // The other user still has the primitives.
    Maps m(20, 20, 200);
    EXPECT_TRUE(m.Edges(false, 25, 20, 4, 1 << 20));
    zarnHelper_FreeIPP();
    // Both name sets share one count: two successful initialises, one under each name, are undone
    // by two releases, after which the edge search reports failure.
    EXPECT_FALSE(m.Edges(false, 25, 20, 4, 1 << 20));
}

TEST_F(Helper, VerticalStepGivesEdgesInItsFirstBrightColumn) {
    Maps m(30, 20, 200);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < 10; ++x)
            m.grey[size_t(y) * m.w + x] = 50;
    ASSERT_TRUE(m.Edges(false, 25, 20, 4, 1 << 20));
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            // The edge belongs to the first bright column, not the last dark one. Four rows at the
            // top and four at the bottom are never marked, so 20 rows leave y from 4 to 15.
            const bool edge = x == 10 && y >= 4 && y <= m.h - 5;
            EXPECT_EQ(m.marks[size_t(y) * m.w + x], edge ? 1 : 0) << x << "," << y;
            // The threshold lies midway between the two sides: (50 + 200) / 2 = 125.
            EXPECT_EQ(m.thr[size_t(y) * m.w + x], edge ? 125 : 0) << x << "," << y;
        }
    const int rows = m.h - 8;
    for (int b = 0; b < 64; ++b) {
        // Each of the 64 bins spans four grey levels. The dark side falls in bin 50 / 4 = 12 and
        // the edge pixel's own grey in bin 200 / 4 = 50, once for each of the 12 marked rows.
        EXPECT_EQ(m.histMin[b], b == 12 ? rows : 0) << b;
        EXPECT_EQ(m.histGrey[b], b == 50 ? rows : 0) << b;
    }
}

TEST_F(Helper, UniformAndShortPagesHaveNoEdges) {
    for (bool kernelB : {false, true}) {
        Maps uniform(40, 40, 180);
        ASSERT_TRUE(uniform.Edges(kernelB, 0, 0, 4, 1 << 20));
        // Eight rows are used up by the four-row margins at top and bottom, so even this strongly
        // varying page, with both limits at 0, gives no edge.
        Maps shortPage(40, 8, 0);
        for (size_t i = 0; i < shortPage.grey.size(); ++i)
            shortPage.grey[i] = uint8_t(i * 37);
        ASSERT_TRUE(shortPage.Edges(kernelB, 0, 0, 4, 1 << 20));
        for (const Maps* m : {&uniform, &shortPage}) {
            EXPECT_EQ(std::vector<uint8_t>(m->marks.size(), 0), m->marks);
            EXPECT_EQ(std::vector<int32_t>(64, 0), m->histMin);
        }
    }
}

// A text page in bands of the smallest height gives the maps and histograms of one pass.
TEST_F(Helper, BandsJoinWithoutGapOrRepetition) {
    qv::pagegen::PageLayout layout;
    layout.widthPx = 400;
    layout.heightPx = 300;
    layout.fontPt = 9;
    layout.marginInch = 0.3;
    std::string error;
    auto page = qv::pagegen::render(layout, &error);
    ASSERT_TRUE(page) << error;
    Maps whole(page->width, page->height, 0), banded(page->width, page->height, 0);
    whole.grey = banded.grey = page->grey;
    ASSERT_TRUE(whole.Edges(false, 25, 20, 4, 1 << 24));
    ASSERT_TRUE(banded.Edges(false, 25, 20, 4, 2 * page->width * 10)); // bands of 10 rows
    EXPECT_EQ(whole.marks, banded.marks);
    EXPECT_EQ(whole.thr, banded.thr);
    EXPECT_EQ(whole.histMin, banded.histMin);
    EXPECT_EQ(whole.histGrey, banded.histGrey);
    // Guards against a hollow pass, in which two empty sets of maps would also be equal.
    EXPECT_GT(std::count(whole.marks.begin(), whole.marks.end(), 1), 100);

    // The combined binarisation agrees across bands too, and darkens the text.
    std::vector<uint8_t> out1(whole.grey.size(), 9), out2(whole.grey.size(), 9);
    IppiSize size{whole.w, whole.h};
    ASSERT_TRUE(i3Helper_BinarizeTo8uCombined(whole.grey.data(), whole.w, whole.marks.data(),
                                              whole.thr.data(), 128, &size, 1 << 24, out1.data(), whole.w));
    ASSERT_TRUE(i3Helper_BinarizeTo8uCombined(whole.grey.data(), whole.w, whole.marks.data(),
                                              whole.thr.data(), 128, &size, 2 * whole.w * 20, out2.data(),
                                              whole.w));
    EXPECT_EQ(out1, out2);
    // The output holds only 0 and 1, so a 9 left from the fill would be a pixel that no band
    // wrote.
    EXPECT_EQ(std::count(out1.begin(), out1.end(), 9), 0);
    EXPECT_GT(std::count(out1.begin(), out1.end(), 0), 100);
}

// Sharp noise on pages of widths that do and do not fill whole groups of eight columns gives, with
// each kernel, the maps and histograms it always gave: digests of the column-by-column filter.
TEST_F(Helper, NoisePagesGiveTheirKnownMaps) {
    // Width 64 is eight full groups; 37 leaves five columns over and 203 leaves three, which takes
    // the code for leftover columns through both kernels.
    const struct {
        int w;
        bool kernelB;
        uint64_t digest;
    } cases[] = {{37, false, 9544859345160486467ull},
                 {37, true, 10408324515722656827ull},
                 {64, false, 12277730588116973906ull},
                 {203, true, 5524027074422499587ull}};
    for (const auto& c : cases) {
        Maps m(c.w, 41, 0);
        // The seed restarts for each case and the unsigned arithmetic wraps, so a page is the same
        // on every run and the digests stay valid. Changing the generator or the order of the add
        // calls changes every digest.
        uint32_t seed = 12345;
        for (uint8_t& g : m.grey) {
            seed = seed * 1103515245u + 12345u;
            // About a third of the pixels are white and the rest lie between 0 and 89, which gives
            // steep steps all over the page.
            g = (seed >> 16) % 3 == 0 ? 255 : uint8_t((seed >> 20) % 90);
        }
        ASSERT_TRUE(m.Edges(c.kernelB, 25, 20, 4, 1 << 20));
        uint64_t h = 1469598103934665603ull;
        auto add = [&](uint32_t v) { h = (h ^ v) * 1099511628211ull; };
        for (size_t i = 0; i < m.grey.size(); ++i)
            add(uint32_t(m.marks[i]) << 8 | m.thr[i]);
        for (int b = 0; b < 64; ++b)
            add(uint32_t(m.histMin[b])), add(uint32_t(m.histGrey[b]));
        EXPECT_GT(std::count(m.marks.begin(), m.marks.end(), 1), 20) << c.w;
        EXPECT_EQ(h, c.digest) << c.w << (c.kernelB ? " B" : " A");
    }
}

TEST_F(Helper, CombinedWithoutEdgesIsTheGlobalThreshold) {
    // With marks all zero, only the global threshold of 100 decides, and a grey equal to it gives
    // 1. Height 4 covers a page too short to have edge rows.
    for (int height : {4, 30}) {
        Maps m(25, height, 0);
        for (size_t i = 0; i < m.grey.size(); ++i)
            m.grey[i] = uint8_t((i * 53) % 256);
        std::vector<uint8_t> out(m.grey.size(), 7);
        IppiSize size{m.w, m.h};
        ASSERT_TRUE(i3Helper_BinarizeTo8uCombined(m.grey.data(), m.w, m.marks.data(), m.thr.data(), 100,
                                                  &size, 1 << 20, out.data(), m.w));
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i], m.grey[i] >= 100 ? 1 : 0) << i;
    }
}

TEST_F(Helper, RingSums) {
    const int w = 7, h = 6;
    std::vector<uint8_t> src(size_t(w) * h, 1);
    src[size_t(2) * w + 2] = 0; // a neighbour of (3, 3) and (4, 2); the centre of (2, 2)
    std::vector<int16_t> sum16(src.size(), -1);
    IppiSize size{w, h};
    ASSERT_TRUE(i3Helper_SumFilter8u16s(src.data(), w, sum16.data(), w * 2, &size, 99));
    // The ring is the 5 by 5 square without its centre, 24 pixels. The zero at (2, 2) is not
    // counted in its own sum but lowers the sum at (3, 3) to 23.
    EXPECT_EQ(sum16[size_t(2) * w + 2], 24);
    EXPECT_EQ(sum16[size_t(3) * w + 3], 23);
    EXPECT_EQ(sum16[0], -1); // the border is not written
    std::vector<uint8_t> zeros(src.size(), 0), sum8(src.size(), 0);
    // A sum of 0 is replaced by the last argument, here 99.
    ASSERT_TRUE(i3Helper_SumFilter8u16s(zeros.data(), w, sum16.data(), w * 2, &size, 99));
    EXPECT_EQ(sum16[size_t(3) * w + 3], 99);
    ASSERT_TRUE(i3Helper_SumFilter8u(zeros.data(), w, sum8.data(), w, &size, 5));
    EXPECT_EQ(sum8, std::vector<uint8_t>(src.size(), 5)); // every byte below 1, border included

    // Four rows cannot hold a 5 by 5 square, so the call must fail and leave the destination as it
    // was.
    IppiSize four{w, 4};
    std::vector<int16_t> untouched(src.size(), -1);
    EXPECT_FALSE(i3Helper_SumFilter8u16s(src.data(), w, untouched.data(), w * 2, &four, 99));
    EXPECT_EQ(untouched, std::vector<int16_t>(src.size(), -1));
}

TEST_F(Helper, BinarizeComparesCountTimesGreyWithTheSum) {
    const uint8_t grey[3] = {100, 100, 255};
    // The strides are in bytes, hence 6 for three 16-bit sums. The pixel is 1 when count times
    // grey reaches the sum: 3 * 100 = 300 meets 300 but not 301, and 0 * 255 = 0 is above -5,
    // which also shows that sums are compared as signed numbers.
    const int16_t sums[3] = {300, 301, -5};
    const uint8_t counts[3] = {3, 3, 0};
    uint8_t out[3] = {9, 9, 9};
    IppiSize size{3, 1};
    EXPECT_EQ(i3Helper_BinarizeTo8u(grey, 3, sums, 6, counts, 3, out, 3, &size), 1);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 1);
}

} // namespace
