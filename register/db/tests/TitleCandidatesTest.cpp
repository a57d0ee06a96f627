// The document description the file-name proposer takes, and the proposed names stored as a
// document's title candidates. On the engine's own store in the test's home.
#include "DBContentHandle.h"
#include "TestStore.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"

#include <gtest/gtest.h>

using namespace qv::db;
using namespace qv::reg;
using qv::reg::testing::store;

namespace {

// One content with its title candidates. A candidate left empty is never written, which keeps an
// unset field distinct from an empty text.
struct Titles {
    const char* id;
    qint64 docType;
    std::optional<QString> title1, title2, title3;
};

// Replaces all stored contents. Each one gets the title "Scan", so a change to the main title
// would show in every comparison.
void storeContents(const std::vector<Titles>& contents) {
    store().performAndWait([&](TransactionContext& t) {
        t.deleteMatching<QVContentMO>(nullptr);
        for (const Titles& s : contents)
            t.create<QVDocumentMO>([&](QVDocumentMO& c) {
                c.setValue("contentId", QString::fromLatin1(s.id));
                c.setValue("docType", s.docType);
                c.setValue("title", QStringLiteral("Scan"));
                if (s.title1) c.setValue("title1", *s.title1);
                if (s.title2) c.setValue("title2", *s.title2);
                if (s.title3) c.setValue("title3", *s.title3);
            });
    });
}

// The main title and the three candidates in slot order, with "-" for a null field. The content
// must exist, because the first row is taken without a check.
QStringList candidatesOf(const char* id) {
    return store().syncSearchForUI([&](ObjectContext& c) {
        const auto rows = c.fetchObjects<QVContentMO>(
            FetchRequest::forClass<QVContentMO>(Predicate::equal(QStringLiteral("contentId"), QString(id))));
        QStringList out;
        for (const char* slot : {"title", "title1", "title2", "title3"}) {
            const QVariant v = rows.front()->value(QLatin1String(slot));
            out << (v.isNull() ? QStringLiteral("-") : v.toString());
        }
        return out;
    });
}

} // namespace

// Proposals fill the slots from the front and the old candidates follow while there is room. For
// XYZ, A and B push X to the third slot, and Y and Z drop out. For ONE, the proposal A equals the
// old candidate and is kept once.
TEST(TitleCandidates, ProposalsComeFirstAndEachTextOnce) {
    storeContents({{"XYZ", 1, "X", "Y", "Z"},
                   {"ONE", 1, "A", std::nullopt, std::nullopt},
                   {"CARD", 3, "X", std::nullopt, std::nullopt},
                   {"NONE", 1, "X", std::nullopt, std::nullopt}});
    EXPECT_TRUE(DBContentHandle::updateContent_DocumentTitle123("XYZ", {"A", "B"}));
    EXPECT_EQ(candidatesOf("XYZ"), (QStringList{"Scan", "A", "B", "X"}));
    DBContentHandle::updateContent_DocumentTitle123("ONE", {"A"});
    EXPECT_EQ(candidatesOf("ONE"), (QStringList{"Scan", "A", "-", "-"}));
    // Only plain documents with proposals change.
    DBContentHandle::updateContent_DocumentTitle123("CARD", {"A"});
    // The type decides here: docType 3 keeps its candidate although a proposal was given.
    EXPECT_EQ(candidatesOf("CARD"), (QStringList{"Scan", "X", "-", "-"}));
    DBContentHandle::updateContent_DocumentTitle123("NONE", {});
    // An empty proposal list leaves the old candidate in place rather than clearing it.
    EXPECT_EQ(candidatesOf("NONE"), (QStringList{"Scan", "X", "-", "-"}));
    // No content has this id, so the call reports false and does not throw.
    EXPECT_FALSE(DBContentHandle::updateContent_DocumentTitle123("GONE", {"A"}));
}

// First come three ids that give no description: a card, a document without found titles or dates,
// and an id that is not stored. BARE then receives both kinds of records and is described.
TEST(TitleCandidates, OnlyDocumentsWithFoundTitlesOrDatesAreDescribed) {
    // BARE still has the title "Scan", so a main title alone is not enough for a description.
    storeContents({{"CARD", 3}, {"BARE", 1}});
    for (const char* id : {"CARD", "BARE", "GONE"}) {
        const DocumentNamingInfo info = DBContentHandle::getDocumentInfo(id);
        EXPECT_FALSE(info.document) << id;
        EXPECT_FALSE(info.folderId) << id;
    }
    store().performAndWait([&](TransactionContext& t) {
        const auto rows = t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
            Predicate::equal(QStringLiteral("contentId"), QString("BARE"))));
        auto date = t.create(QVEntityName::extractedDateInfo);
        date->setValue("year", qint64(2021));
        date->setValue("month", qint64(3));
        date->setValue("day", qint64(4));
        // Has no titleString and is linked ahead of the other one. If it were not skipped, the
        // list would hold two titles and the checks on element 0 would read the wrong one.
        auto untitled = t.create(QVEntityName::extractedTitleInfo);
        auto titled = t.create(QVEntityName::extractedTitleInfo);
        titled->setValue("titleString", QStringLiteral("Invoice"));
        titled->setValue("titleRectTop", qint64(10));
        titled->setValue("titleScore", qint64(7));
        rows.front()->setObjects("extractedDateInfos", {date});
        rows.front()->setObjects("extractedTitleInfos", {untitled, titled});
        rows.front()->setValue("dpi", qint64(300));
    });
    const DocumentNamingInfo info = DBContentHandle::getDocumentInfo("BARE");
    // Ends the test when there is no description, as the lines below dereference it.
    ASSERT_TRUE(info.document);
    EXPECT_EQ(info.document->id, "BARE");
    EXPECT_EQ(info.document->title, "Scan");
    EXPECT_EQ(info.document->dpi, 300);
    // A candidate without text is left out; dates always go in.
    ASSERT_EQ(info.document->extractedTitles.size(), 1);
    EXPECT_EQ(info.document->extractedTitles[0].word, "Invoice");
    // The position comes from titleRectTop of the stored record, and the score below from its
    // titleScore.
    EXPECT_EQ(info.document->extractedTitles[0].position.posTop, 10);
    EXPECT_EQ(info.document->extractedTitles[0].score, 7);
    ASSERT_EQ(info.document->extractedDates.size(), 1);
    EXPECT_EQ(info.document->extractedDates[0].month, 3);
    // Only the end of the path is compared, since its start depends on the test's home. The test
    // creates no such file.
    EXPECT_TRUE(info.document->ocrBinaryFilePath.endsWith("/BARE/FirstPageOcrResult.tsv"));
    EXPECT_FALSE(info.folderId); // the content lies in no folder
}
