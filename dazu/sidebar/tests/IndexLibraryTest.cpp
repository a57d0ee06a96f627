// What the searches of chosen names find in a generated library: the unnamed entry searches with
// the empty text, which finds the business cards without a company (an empty or an absent one).
#include "QVDBManager/ContentQuery.h"
#include "QVDBManager/DataStackManager.h"

#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

using namespace qv::db;
using Query = QVContentQueryPredicate;

namespace {

TEST(IndexLibraryTest, ChosenNamesFindTheirCardsAndTheEmptyTextTheCardsWithoutACompany) {
    const QString path = QString::fromStdString(qv::testing::makeTempDir("index")) + "/Managed/store.sqlite";
    auto stack = DataStackManager::setUp(path);
    ASSERT_TRUE(stack);
    struct Card {
        const char* title;
        QVariant company;
        QVariant person;
        bool trash = false;
    };
    const Card cards[] = {
        {"acme", "Acme", "Sato"},           {"acme-lower", "acme", "Ito"}, {"blank", "", "Sato"},
        {"absent", QVariant(), QVariant()}, {"other", "Zen", ""},          {"binned", "", "Sato", true},
    };
    stack->performAndWait([&](TransactionContext& t) {
        for (const Card& c : cards)
            t.create<QVBusinessCardMO>([&](QVBusinessCardMO& m) {
                m.setValue("title", c.title);
                m.setValue("company", c.company);
                m.setValue("fullName", c.person);
                m.setValue("isInTrash", c.trash);
            });
        t.create<QVDocumentMO>([](QVDocumentMO& d) { d.setValue("title", "a document"); });
    });
    auto found = [&](const Query& q) {
        QStringList out;
        for (auto& o : stack->mainContext().fetchObjects(
                 FetchRequest(QVEntityName::content, q.predicateForSearch(stack.get()))))
            out << o->stringValue("title");
        out.sort();
        return out;
    };
    const TextSearchOptions options = TextSearchOptions::defaultValue();
    EXPECT_EQ(found(Query::queryByCompany("", options)), (QStringList{"absent", "blank"}));
    // The default options compare exactly, as the list keeps "Acme" and "acme" apart.
    EXPECT_EQ(found(Query::queryByCompany("Acme", options)), (QStringList{"acme"}));
    EXPECT_EQ(found(Query::queryByCompany("acme", options)), (QStringList{"acme-lower"}));
    EXPECT_EQ(found(Query::queryByPerson("", options)), (QStringList{"absent", "other"}));
    EXPECT_EQ(found(Query::queryByPerson("Sato", options)), (QStringList{"acme", "blank"}));
}

} // namespace
