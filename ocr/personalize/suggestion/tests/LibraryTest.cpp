// The shared library's exported interface is enough for its callers: an entry object, cards and receipts.
#include "CardReceiptHints/Suggestion.h"

#include <gtest/gtest.h>

namespace {

TEST(CardReceiptHintsLibraryTest, CallersReachEveryOperation) {
    crh::Suggestion suggestion;
    auto card = std::make_shared<crh::BusinessCard>();
    card->ZipCode = "100-0001";
    EXPECT_EQ(suggestion.GetSuggestedCardInfo(card), card);
    EXPECT_FALSE(suggestion.AddCardModifiedInfo(card, nullptr));
    auto receipt = std::make_shared<crh::Receipt>();
    receipt->setReceiptPhoneNumber("03-1234-5678");
    auto result = suggestion.GetSuggestedReceiptInfo(receipt, 7);
    ASSERT_NE(result, receipt);
    EXPECT_EQ(result->ReceiptDate(), crh::Utility::InitializeDate());
    EXPECT_TRUE(suggestion.UpdateReceiptMetaInfo(receipt, result, 7));
}

} // namespace
