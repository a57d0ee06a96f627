// The generated Japanese bigram model: it loads under Shift-JIS, and its stored JIS X 0208 codes are
// found under their Shift-JIS codes with their stored probabilities.
#include "api/Engine.h"
#include "bigram/Bigram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

TEST(BigramGenerated, LoadsUnderShiftJis) {
    const char* path = std::getenv("GLYPHREAD_BIGRAM_MODEL");
    ASSERT_NE(path, nullptr);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), size_t(kBigramHeaderBytes));
    auto u16 = [&](size_t at) { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
    auto i32 = [&](size_t at) {
        return int32_t(uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
                       uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24);
    };
    // The stored unigrams and the successor counts, read straight from the file.
    std::map<uint16_t, std::pair<int32_t, int>> stored;
    size_t at = kBigramHeaderBytes;
    size_t pairs = 0;
    for (int i = 0; i < u16(12); ++i) {
        const int m = u16(at + 6);
        stored[u16(at)] = {i32(at + 2), m};
        pairs += size_t(m);
        at += kBigramEntryBytes + size_t(m) * kBigramSuccessorBytes;
    }
    EXPECT_EQ(at, bytes.size());
    ASSERT_TRUE(stored.count(0x2422)); // あ
    std::printf("generated model: %zu first characters, %zu pairs, %zu bytes\n", stored.size(), pairs,
                bytes.size());

    const uint32_t saved = glyphread::gCharSet;
    glyphread::gCharSet = glyphread::kCharSetShiftJis;
    ASSERT_EQ(vumo_ocr_init_bigram(path, nullptr, nullptr), 0u);
    EXPECT_DOUBLE_EQ(getUnigramProbability(0x82A0), calcFreq(stored[0x2422].first));
    EXPECT_EQ(getUnigramProbability(0x2422), 0.0);
    for (const auto& [jis, entry] : stored)
        EXPECT_DOUBLE_EQ(getUnigramProbability(jis2sjis(jis)), calcFreq(entry.first)) << std::hex << jis;
    // Frequent pairs of running text are there: は after に (には) or の after と (との).
    EXPECT_GT(std::max(getBigramProbability(0x82C9, 0x82CD), getBigramProbability(0x82C6, 0x82CC)), 0.0);
    vumo_ocr_end_bigram();
    glyphread::gCharSet = saved;
}

} // namespace
