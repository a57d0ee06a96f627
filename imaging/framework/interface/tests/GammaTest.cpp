/*
 * Checks the tone and colour steps on generated images: gamma correction, grey copies, the unsharp
 * mask, the expansion of a 17-node colour grid into a full table, and the readers of gamma files.
 * Some functions change the image in place and others return a copy that the test must dispose of.
 * Expected values are worked out again in the test or written as constants, so rounding is part of
 * what is checked. Two tests put a table into the framework's shared state and set the pointer
 * back to null before they end.
 */
#include "TestSupport.h"
#include "qv/testing/TestEnv.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <tuple>
#include <vector>

namespace {

// Reads one entry of a gamma table by sending a single 8-bit pixel through the in-place
// correction. It uses EXPECT_EQ because GoogleTest's fatal ASSERT_EQ cannot be used in a function
// that returns a value.
uint8_t Mapped(uint8_t type, uint8_t value) {
    QVIMG* img = qvfwtest::MakeImage(1, 1, 8, [&](int, int, int) { return value; });
    EXPECT_EQ(GammaCorrect(img, 0, type), 0);
    const uint8_t out = img->pData[0];
    QvSvcDisposeQVIMG(img);
    return out;
}

TEST(Gamma, TablesOfTheFourTypes) {
    struct Case {
        uint8_t type, in, out;
    };
    // Type 1 reaches the top at 207, with 206 still at 254, so the pair fixes where it saturates.
    // Type 3 darkens 128 to 74. The unlisted type 9 is not refused but maps 128 to 174.
    for (const Case& c :
         {Case{3, 128, 74}, Case{1, 200, 250}, Case{1, 206, 254}, Case{1, 207, 255}, Case{2, 200, 246},
          Case{2, 207, 255}, Case{0, 0, 0}, Case{0, 255, 255}, Case{9, 128, 174}})
        EXPECT_EQ(Mapped(c.type, c.in), c.out) << int(c.type) << " " << int(c.in);
    EXPECT_EQ(GammaCorrect(nullptr, 0, 0), int32_t(kQvSvcErrParam));
}

TEST(Gamma, DepthThirtyTwoKeepsItsFirstByte) {
    // Only component 0 differs from 128, so the loop can tell the byte that is left alone from
    // those that type 3 maps to 74.
    QVIMG* img = qvfwtest::MakeImage(3, 2, 32, [](int, int, int c) { return uint8_t(c == 0 ? 7 : 128); });
    ASSERT_EQ(GammaCorrect(img, 0, 3), 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(img->pData[y * img->nBPL + 4 * x], 7);
            EXPECT_EQ(img->pData[y * img->nBPL + 4 * x + 3], 74);
        }
    QvSvcDisposeQVIMG(img);
}

TEST(Gamma, CorrectedCopyLeavesTheSource) {
    QVIMG* img = qvfwtest::MakeImage(2, 2, 8, [](int, int, int) { return uint8_t(128); });
    ImageDescriptionExHandle desc = qvfw::NewDescHandle();
    (*desc)->hRes = 300;
    QVIMG* copy = nullptr;
    ImageDescriptionExHandle copyDesc = nullptr;
    // The description is copied with the image: the 300 dpi set on the source must show up in the
    // new one, while the source pixel keeps its 128.
    ASSERT_EQ(qvfw::CreateGammaCorrectImageEx(img, desc, 0, 3, &copy, &copyDesc), 0);
    EXPECT_EQ(img->pData[0], 128);
    EXPECT_EQ(copy->pData[0], 74);
    EXPECT_EQ((*copyDesc)->hRes, 300);
    // The description is required, even with a valid image.
    EXPECT_EQ(qvfw::CreateGammaCorrectImageEx(img, nullptr, 0, 3, &copy, &copyDesc), int32_t(kQvSvcErrParam));
    QvSvcDisposeQVIMG(copy);
    qvfw::DisposeHandle(copyDesc);
    QvSvcDisposeQVIMG(img);
    qvfw::DisposeHandle(desc);
}

TEST(Gamma, EScanTableAndGreyCopy) {
    // The table has to be loaded before GammaConvertForEScan is called below.
    ASSERT_EQ(LoadGammaLUTsForEScan(), 0u);
    QVIMG* img = qvfwtest::MakeImage(2, 1, 24, [](int, int, int) { return uint8_t(255); });
    ASSERT_EQ(qvfw::GammaConvertForEScan(img), 0);
    EXPECT_EQ(img->pData[0], 238); // 255 x 0.93282... + 0.5
    QVIMG* grey = nullptr;
    ImageDescriptionExHandle desc = qvfw::NewDescHandle();
    ASSERT_EQ(GetGrayScaleCopy(img, &grey, desc), 0);
    EXPECT_EQ(grey->nDepth, 8);
    // The weights 77, 150 and 29 add up to 256, so a pixel with equal components keeps its value,
    // here 238.
    EXPECT_EQ(grey->pData[1], (77 * 238 + 150 * 238 + 29 * 238) >> 8);
    EXPECT_EQ((*desc)->depth, 8);
    EXPECT_EQ((*desc)->dataSize, grey->nSize);
    QvSvcDisposeQVIMG(grey);
    QVIMG* eight = qvfwtest::MakeImage(2, 1, 8, [](int, int, int) { return uint8_t(200); });
    // The description is optional here. An 8-bit source still succeeds and returns an image.
    ASSERT_EQ(GetGrayScaleCopy(eight, &grey, nullptr), 0);
    EXPECT_EQ(grey->pData[0], 0); // only colour sources are converted
    QvSvcDisposeQVIMG(grey);
    // grey still holds the address of the image just disposed of, so the null checked next must
    // come from the failing call.
    EXPECT_EQ(GetGrayScaleCopy(nullptr, &grey, nullptr), -50);
    EXPECT_EQ(grey, nullptr);
    QvSvcDisposeQVIMG(eight);
    QvSvcDisposeQVIMG(img);
    qvfw::DisposeHandle(desc);
    // The loaded table lives in shared state. The pointer is cleared after the release so that
    // nothing later reads freed memory.
    std::free(qvfw::state().escanLUT);
    qvfw::state().escanLUT = nullptr;
}

// Sixteen pixels are converted at a time where the processor allows: every width around those
// blocks, both pixel sizes and every level of each component give the weighted sum of the pixel's
// last three bytes, and the row's padding stays zero.
TEST(Gamma, GreyCopyOfEveryWidthIsTheWeightedSum) {
    struct Size {
        int width, height;
    };
    // The last page is made in bands of rows on several threads.
    const Size sizes[] = {{1, 3},  {15, 3}, {16, 3}, {17, 3},     {31, 3},
                          {33, 3}, {47, 3}, {50, 3}, {1001, 1203}};
    for (const uint8_t depth : {uint8_t(24), uint8_t(32)})
        for (const auto [width, height] : sizes) {
            // Neighbouring bytes and pixels differ.
            QVIMG* img = qvfwtest::MakeImage(width, height, depth, [](int x, int y, int c) {
                return uint8_t(x * 37 + y * 101 + c * 59 + (x * c) % 7);
            });
            QVIMG* grey = nullptr;
            ASSERT_EQ(GetGrayScaleCopy(img, &grey, nullptr), 0);
            const int step = depth / 8;
            for (int y = 0; y < img->nHeight; ++y) {
                for (int x = 0; x < width; ++x) {
                    // Points at the last three bytes of the pixel. With 24 bits that is its start;
                    // with 32 bits the first byte is skipped, so pixel 2 is read from offset 9.
                    const uint8_t* p = img->pData + y * img->nBPL + x * step + step - 3;
                    // A fatal check stops at the first wrong pixel; the largest page has over 1.2
                    // million.
                    ASSERT_EQ(grey->pData[y * grey->nBPL + x], (77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8)
                        << int(depth) << " bits, width " << width << ", at " << x << "," << y;
                }
                for (int x = width; x < grey->nBPL; ++x)
                    ASSERT_EQ(grey->pData[y * grey->nBPL + x], 0);
            }
            QvSvcDisposeQVIMG(grey);
            QvSvcDisposeQVIMG(img);
        }
}

TEST(UnsharpMask, SharpensDifferencesOfFiveOrMore) {
    struct Case {
        uint8_t centre, out;
    };
    // A flat 100 surround: M = (800 + centre) x 455 / 4096.
    for (const Case& c : {Case{130, 157}, Case{100, 100}, Case{104, 104}, Case{60, 25}}) {
        QVIMG* img = qvfwtest::MakeImage(
            5, 5, 8, [&](int x, int y, int) { return uint8_t(x == 2 && y == 2 ? c.centre : 100); });
        ASSERT_EQ(qvfw::MAC_DoUSM(img, 3), 0);
        // For 130, M is 930 x 455 / 4096 = 103, and the difference of 27 is added to give 157. For
        // 60, M is 95 and 35 is taken away, leaving 25. For 104 and 100 the differences are only 4
        // and 1, below the limit of five, so the pixel stays.
        EXPECT_EQ(img->pData[2 * img->nBPL + 2], c.out) << int(c.centre);
        EXPECT_EQ(img->pData[0], 100);
        QvSvcDisposeQVIMG(img);
    }
    // Only the middle component of the centre pixel stands out. It must sharpen to 157 like the
    // grey case, while its neighbour at byte 3 stays 100, so the components are treated
    // separately.
    QVIMG* rgb = qvfwtest::MakeImage(
        3, 3, 24, [](int x, int y, int c) { return uint8_t(x == 1 && y == 1 && c == 1 ? 130 : 100); });
    ASSERT_EQ(qvfw::MAC_DoUSM(rgb, 0), 0);
    EXPECT_EQ(rgb->pData[rgb->nBPL + 4], 157);
    EXPECT_EQ(rgb->pData[rgb->nBPL + 3], 100);
    QvSvcDisposeQVIMG(rgb);
    EXPECT_EQ(qvfw::MAC_DoUSM(nullptr, 0), -50);
    uint8_t px[4] = {};
    EXPECT_EQ(qvfw::DoUSM(px, 0, qvfw::SharpenFrame{16, 2, 2, 2}), -50);
}

} // namespace

namespace {

TEST(ColourCube, IdentityGridExpandsToTheIdentityBelow240) {
    // The grid has 17 x 17 x 17 = 4913 nodes, one for every 16 levels. A node keeps its first
    // output in the lowest byte, so 0x00405060 reads as 0x60, 0x50, 0x40. The last node would be
    // 256 and is cut to 255, which is why the identity is exact only up to 240.
    std::vector<uint32_t> identity(4913), flat(4913, 0x00405060u);
    for (int i = 0; i < 17; ++i)
        for (int j = 0; j < 17; ++j)
            for (int k = 0; k < 17; ++k)
                identity[(i * 17 + j) * 17 + k] = uint32_t(std::min(255, 16 * i)) |
                                                  (uint32_t(std::min(255, 16 * j)) << 8) |
                                                  (uint32_t(std::min(255, 16 * k)) << 16);
    // A null pointer asks for a new table, which the caller later releases with std::free.
    uint8_t* table = nullptr;
    ASSERT_TRUE(qvfw::InitCalculatedCubicLUT(identity.data(), &table));
    auto entry = [&](int x, int y, int z) {
        // The full table has three bytes for each of 256 x 256 x 256 inputs, with x as the slowest
        // index: (0, 1, 2) starts at 258 * 3 = 774.
        return table + ((size_t(x) << 16) | (size_t(y) << 8) | size_t(z)) * 3;
    };
    // 17 lies one sixteenth of the way from node 16 to node 32: (15 * 16 + 1 * 32) / 16 = 17. 239
    // falls in the last cell that ends at an uncut node.
    for (auto [x, y, z] : {std::tuple{0, 0, 0}, {17, 33, 200}, {239, 1, 128}, {100, 239, 239}}) {
        const uint8_t* e = entry(x, y, z);
        EXPECT_EQ((std::vector<int>{e[0], e[1], e[2]}), (std::vector<int>{x, y, z}))
            << x << "," << y << "," << z;
    }
    uint8_t* kept = table;
    // The call reports success without rebuilding, so a new grid takes effect only if the pointer
    // passed in is null.
    EXPECT_TRUE(qvfw::InitCalculatedCubicLUT(flat.data(), &table)); // an existing table stays
    EXPECT_EQ(table, kept);
    uint8_t* same = nullptr;
    ASSERT_TRUE(qvfw::InitCalculatedCubicLUT(flat.data(), &same));
    // Any entry would do, because a grid of equal nodes gives the same colour everywhere.
    EXPECT_EQ((std::vector<int>{same[3 * 12345], same[3 * 12345 + 1], same[3 * 12345 + 2]}),
              (std::vector<int>{0x60, 0x50, 0x40}));

    // The sRGB step maps every pixel through the current table.
    qvfw::state().currentCube = same;
    QVIMG* img = qvfwtest::MakeImage(2, 2, 24, [](int x, int, int) { return uint8_t(x * 90); });
    ASSERT_EQ(qvfw::ExtnXferQvImgConvertTosRGB(img, nullptr), 0);
    // Byte 3 is the first component of the second pixel, which was 90 before the mapping.
    EXPECT_EQ(img->pData[3], 0x60);
    // The state only borrows the table, so it must let go before the buffer is freed below. The
    // empty pointer also sets up the check that conversion without a table is refused.
    qvfw::state().currentCube = nullptr;
    EXPECT_EQ(qvfw::ExtnXferQvImgConvertTosRGB(img, nullptr), int32_t(0x80000008));
    QvSvcDisposeQVIMG(img);
    std::free(table);
    std::free(same);
}

// Every entry is the trilinear sum of its eight grid nodes, rounded down by 16 after each axis, on an
// uneven grid (the nodes of the last row and column included).
TEST(ColourCube, EntriesAreTheTrilinearSumOfTheirEightNodes) {
    // The fixed seed gives the same grid on every run, so a failure can be repeated.
    std::mt19937 random(47);
    std::vector<uint32_t> grid(4913);
    for (uint32_t& node : grid)
        node = random() & 0xFFFFFF;
    uint8_t* table = nullptr;
    ASSERT_TRUE(qvfw::InitCalculatedCubicLUT(grid.data(), &table));
    auto node = [&](int i, int j, int k, int n) -> uint32_t {
        return (grid[(i * 17 + j) * 17 + k] >> (8 * n)) & 0xFF;
    };
    int wrong = 0;
    // Steps of 5 keep the run short, yet x still meets all 16 positions within a cell, since 5 and
    // 16 share no factor. y and z are tested in full.
    for (int x = 0; x < 256; x += 5)
        for (int y = 0; y < 256; ++y)
            for (int z = 0; z < 256; ++z)
                for (int n = 0; n < 3; ++n) {
                    // Splits each input into a cell and a position inside it: 200 is cell 12,
                    // position 8. The highest cell is 15, so the node after it, 16, is still in
                    // the grid.
                    const int x0 = x / 16, fx = x % 16, y0 = y / 16, fy = y % 16, z0 = z / 16, fz = z % 16;
                    auto t = [&](int j, int k) {
                        return (node(x0 + 1, j, k, n) * fx + node(x0, j, k, n) * (16 - fx)) >> 4;
                    };
                    // The axes are blended in the order x, y, z, dropping the fraction each time.
                    // Another order could round differently and miss the table by one.
                    const uint32_t u0 = (fy * t(y0 + 1, z0) + (16 - fy) * t(y0, z0)) >> 4;
                    const uint32_t u1 = (fy * t(y0 + 1, z0 + 1) + (16 - fy) * t(y0, z0 + 1)) >> 4;
                    const uint32_t v = fz * u1 + (16 - fz) * u0;
                    const uint8_t expected = v > 4095 ? 255 : uint8_t(v >> 4);
                    const uint8_t got = table[((size_t(x) << 16) | (size_t(y) << 8) | size_t(z)) * 3 + n];
                    // Every mismatch is counted, but only the first five are reported in detail.
                    if (got != expected && ++wrong <= 5)
                        ADD_FAILURE() << x << "," << y << "," << z << " channel " << n << ": " << int(got)
                                      << " for " << int(expected);
                }
    EXPECT_EQ(wrong, 0);
    std::free(table);
}

TEST(ColourCube, GeneratedModelDataReadsWhole) {
    std::vector<uint32_t> work(4913);
    ASSERT_TRUE(qvfw::GetLutDataCsv(work.data(), 40, 0));
    // Node (1, 2, 3) is at index 326 and must hold 16, 32 and 48 from the lowest byte up, the same
    // layout as the identity grid above.
    EXPECT_EQ(work[(1 * 17 + 2) * 17 + 3], 16u | (32u << 8) | (48u << 16));
    // The last node, 16 steps of 16, is held at 255.
    EXPECT_EQ(work[4912] & 0xFF, 255u);
}

} // namespace

TEST(Gamma, ExportedTableReadersAndInPlaceCorrection) {
    // The exported entries are the framework's own readers and correction.
    const std::string dir = qv::testing::makeTempDir("gammaexport");
    std::vector<uint8_t> table(768); // the document table's three channels
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = uint8_t(i % 256);
    ASSERT_TRUE(qvfwtest::WriteFile(dir + "/t.gmm", table));
    // Both exported readers take the address of the URL and hand over a buffer that the caller
    // frees.
    for (auto reader : {&QvSvcReadGammaLUT, &QvSvcReadGammaLUTForDoc}) {
        QvURLRef url = strdup((dir + "/t.gmm").c_str());
        uint8_t* read = nullptr;
        EXPECT_EQ(reader(&url, &read), 0);
        ASSERT_NE(read, nullptr);
        std::free(read);
        std::free(url);
        EXPECT_EQ(reader(nullptr, &read), kQvErrParam);
    }
    QvURLRef missing = strdup((dir + "/none.gmm").c_str());
    uint8_t* none = nullptr;
    // A file that cannot be found must give an error and leave the output null.
    EXPECT_NE(QvSvcReadGammaLUTForDoc(&missing, &none), 0);
    EXPECT_EQ(none, nullptr);
    std::free(missing);

    QVIMG* img = qvfwtest::MakeImage(2, 2, 8, [](int, int, int) { return uint8_t(128); });
    ImageDescriptionExHandle desc = qvfw::NewDescHandle();
    // A twin image corrected directly gives the value to compare with, so no table number is
    // written down here.
    QVIMG* reference = qvfwtest::MakeImage(2, 2, 8, [](int, int, int) { return uint8_t(128); });
    ASSERT_EQ(GammaCorrect(reference, 0, 0), 0);
    // With both output pointers null, the correction is made in img itself.
    ASSERT_EQ(QvSvcCreateGammaCorrectImage(img, desc, 40, nullptr, nullptr), 0);
    EXPECT_EQ(img->pData[0], reference->pData[0]);
    // Without this check the comparison above would also pass if neither call had changed
    // anything.
    EXPECT_NE(img->pData[0], 128);
    EXPECT_EQ(QvSvcCreateGammaCorrectImage(img, nullptr, 40, nullptr, nullptr), int32_t(kQvSvcErrParam));
    QvSvcDisposeQVIMG(img);
    QvSvcDisposeQVIMG(reference);
    qvfw::DisposeHandle(desc);
}
