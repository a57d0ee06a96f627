// The models the build generates from IPADIC and hunspell-ko, through the library's own folder
// resolution: common word pairs are known, reversed ones mostly not.
#include "Bigram.h"

#include <gtest/gtest.h>

namespace {

TEST(GeneratedModels, KnowCommonPairs) {
    vumo_ocr_end_bigram2();
    ASSERT_EQ(setBigramLanguage(1), 0) << g_szBigramDicPath;
    EXPECT_NE(g_szBigramDicPath.find("/KELVABIGRM/ocrdic/"), std::string::npos);
    // 見積 and 請求 (Shift_JIS), both IPADIC words.
    EXPECT_GT(getBigramProbability(0x8CA9, 0x90CF), 0.0);
    EXPECT_GT(getBigramProbability(0x90BF, 0x8B81), 0.0);
    EXPECT_DOUBLE_EQ(getBigramProbability(0x90CF, 0x8CA9), 0.0); // 積見

    ASSERT_EQ(setBigramLanguage(2), 0);
    // 한국 (CP949 0xC7D1 0xB1B9): forward, and the inverse keyed by the following syllable.
    EXPECT_GT(getBigramProbability(0xC7D1, 0xB1B9), 0.0);
    EXPECT_GT(getInvBigramProbability(0xB1B9, 0xC7D1), 0.0);
    vumo_ocr_end_bigram2();
}

} // namespace
