// Calls from several threads of one process: the library serialises them, so the one database
// connection and the shared components are never used by two calls at once (run under TSan).
#include "CardReceiptHints/CardDictionary.h"
#include "CardReceiptHints/ReceiptDictionary.h"

#include "HintsFixture.h"

#include <thread>

namespace crh::test {
namespace {

TEST_F(HintsTest, CallsFromSeveralThreadsAreSerialised) {
    auto makeCard = [](const std::string& id, const std::string& company) {
        auto card = std::make_shared<BusinessCard>();
        card->ContentID = id;
        card->ZipCode = "100-0001";
        card->Company = company;
        card->CardAddress = "1-2 Chiyoda";
        card->Website = "www.acme.example";
        return card;
    };
    auto makeReceipt = [](const std::string& id, const std::string& vendor) {
        auto receipt = std::make_shared<Receipt>();
        receipt->setReceiptPhoneNumber("03-1234-5678");
        receipt->setContentID(id);
        receipt->setVendor(vendor);
        return receipt;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                std::string id = std::to_string(t) + "-" + std::to_string(i);
                Suggestion s;
                EXPECT_TRUE(s.AddCardModifiedInfo(makeCard(id, "Acme"), makeCard(id, "Acme Group")));
                s.GetSuggestedCardInfo(makeCard("q" + id, "Acme"));
                EXPECT_TRUE(s.UpdateReceiptMetaInfo(makeReceipt(id, "A"), makeReceipt(id, "B" + id), 7));
                s.GetSuggestedReceiptInfo(makeReceipt("r" + id, "A"), 7);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    Db db(cardDbPath());
    EXPECT_EQ(db.one("SELECT count(*) FROM ModifiedCardInfo"), "40");
    EXPECT_EQ(db.one("SELECT ModifiedCount FROM ModifiedCompany"), "40");
    // Every correction of the phone number kept one record and one history entry per content.
    EXPECT_EQ(UserReceiptDictionary().Search("Japan", "0312345678").records.size(), 1u);
    EXPECT_EQ(UserReceiptDictionary().SearchByContentID("Japan", "0312345678", "x").records.size(), 40u);
}

} // namespace
} // namespace crh::test
