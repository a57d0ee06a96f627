/*
 * Exercises the tokenizer with real dictionaries: the feature fields of a Japanese text, an
 * unknown word, empty text, a refused language code and parallel use. The helper Tokens asks the
 * shared manager for a tokenizer on each call, so both tests work on the same loaded model. A
 * failure inside the helper is recorded and yields an empty list.
 */
#include "qv/tokenizer/Tokenizer.h"

#include <gtest/gtest.h>

#include <thread>

using qv::tokenizer::Token;
using qv::tokenizer::TokenizerManager;

namespace {

std::vector<Token> Tokens(const std::string& text) {
    std::string error;
    auto tokenizer = TokenizerManager::shared().tokenizer(8, &error);
    EXPECT_TRUE(tokenizer.has_value()) << error;
    // EXPECT_TRUE does not stop the function, so this return keeps the empty optional from being
    // dereferenced.
    if (!tokenizer) return {};
    auto tokens = tokenizer->tokenize(text, &error);
    EXPECT_TRUE(tokens.has_value()) << error;
    return tokens.value_or(std::vector<Token>{});
}

TEST(Tokenizer, JapaneseTokensCarryTheDictionaryFieldsAndTheUserCategories) {
    const auto tokens = Tokens("株式会社ABCの御請求書_様");
    ASSERT_GE(tokens.size(), 5u);
    bool document = false, unknown = false, symbol = false;
    for (const Token& t : tokens) {
        // Stops the test before the reads of fields 0, 2 and 6 below could pass the end of a short
        // list.
        ASSERT_GE(t.features.size(), 7u) << t.surface;
        if (t.surface == "御請求書") document = t.features[2] == "書類" && t.features[6] == "御請求書";
        if (t.surface == "様") unknown = t.features[2] == "不明";
        if (t.surface == "_") symbol = t.features[0] == "記号";
    }
    EXPECT_TRUE(document);
    EXPECT_TRUE(unknown);
    EXPECT_TRUE(symbol);
    // A word the dictionary does not know has no base form.
    const auto unseen = Tokens("Zqxvw");
    ASSERT_EQ(unseen.size(), 1u);
    // An unknown word may come with fewer than seven fields; a short list counts as having no base
    // form.
    EXPECT_EQ(unseen[0].features.size() >= 7 ? unseen[0].features[6] : "*", "*");
    EXPECT_TRUE(Tokens("").empty());
}

TEST(Tokenizer, OnlyJapaneseHasATokenizerAndThreadsShareTheDictionaries) {
    std::string error;
    EXPECT_FALSE(TokenizerManager::shared().tokenizer(1, &error).has_value());
    EXPECT_FALSE(error.empty());
    std::vector<std::thread> threads;
    // Sized before the threads start, and each thread writes only its own element, so no lock is
    // needed.
    std::vector<size_t> counts(4);
    for (size_t i = 0; i < counts.size(); ++i)
        threads.emplace_back([&, i] {
            for (int n = 0; n < 20; ++n)
                counts[i] = Tokens("見積書の送付について").size();
        });
    for (auto& t : threads)
        t.join();
    for (size_t c : counts)
        EXPECT_EQ(c, counts[0]);
    // Equal counts alone would also hold if every analysis had returned nothing.
    EXPECT_GT(counts[0], 1u);
}

} // namespace
