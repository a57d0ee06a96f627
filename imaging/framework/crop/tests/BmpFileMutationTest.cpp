// Debug BMP files are read back from disk: mutated and cut files are refused or read whole, never
// read past their end.
#include "Crop.h"

#include <qv/Paths.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace {

// Writes a packed image with BmpWrite and returns the file's bytes, the intact starting point for
// the mutations.
std::vector<uint8_t> Written(int32_t width, int32_t height, int32_t depth, const std::string& path) {
    const int32_t rowBytes = depth == 24 ? 3 * width : depth == 8 ? width : (width + 7) / 8;
    std::vector<uint8_t> px(size_t(rowBytes) * height, 0x5A);
    const KELVAIMG img{px.data(), depth, 0, width, height,    rowBytes,  rowBytes * height,
                       300,       300,   0, 0,     width - 1, height - 1};
    EXPECT_EQ(qvfw::BmpWrite(&img, path.c_str()), 1);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(BmpFileMutation, MutatedAndCutFilesAreSafe) {
    const std::string path = qv::paths::workDir() + "/mutated.bmp";
    // The fixed seed repeats the same mutations on each run, so a failing round can be reproduced.
    std::mt19937 random(7);
    for (const int32_t depth : {1, 8, 24}) {
        const std::vector<uint8_t> good = Written(13, 7, depth, path);
        for (int round = 0; round < 300; ++round) {
            std::vector<uint8_t> bytes = good;
            // One to four writes hit the first 58 bytes: the 54 header bytes and the four that
            // follow them.
            const int changes = 1 + int(random() % 4);
            for (int i = 0; i < changes; ++i)
                bytes[random() % 58] = uint8_t(random()); // mostly the headers
            // Every third round also cuts the file to a random length, from 0 to one byte short.
            if (round % 3 == 0) bytes.resize(random() % bytes.size());
            {
                // The enclosing block closes the stream, so the bytes are written out before
                // BmpRead opens the file.
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            }
            KELVAIMG back{};
            const int32_t result = qvfw::BmpRead(&back, path.c_str());
            // A mutation may leave the file valid, so both answers are accepted. Each has its own
            // rule for pData: after 1 the caller frees it, after 0 it must still be null.
            ASSERT_TRUE(result == 0 || result == 1);
            if (result == 1) {
                ASSERT_NE(back.pData, nullptr);
                EXPECT_GT(back.nWidth, 0);
                EXPECT_GT(back.nHeight, 0);
                // Every pixel byte is readable.
                unsigned sum = 0;
                for (int32_t i = 0; i < back.nImageSize; ++i)
                    sum += back.pData[i];
                (void)sum;
                std::free(back.pData);
            } else {
                EXPECT_EQ(back.pData, nullptr);
            }
        }
    }
}

} // namespace
