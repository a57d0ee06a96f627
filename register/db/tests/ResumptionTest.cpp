// What the start-up's resumption reads from the store: the contents whose recognition an earlier
// run left unfinished, as recognition entries, and the cloud recognitions it left under way, ended
// as failed. On the engine's own store in the test's home.
#include "DBController.h"
#include "OCRInfo.h"
#include "TestStore.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/Predicate.h"

#include <gtest/gtest.h>

using namespace qv::db;
using namespace qv::reg;
using qv::reg::testing::store;

namespace {

using PS = QVContentProcessStatus;

// One row of a test's starting store. Members left out of an initialiser keep their defaults (not
// in the trash, no AI flags, language "10"), so a row names only what its case depends on.
struct Stored {
    const char* id;
    qint64 docType;
    qint64 status;
    bool inTrash = false;
    qint64 aiFlags = 0;
    const char* language = "10";
};

// Empties the store before filling it. The tests share one store and compare whole result lists,
// so a content left by an earlier test would break their counts.
void storeContents(const std::vector<Stored>& contents) {
    store().performAndWait([&](TransactionContext& t) {
        t.deleteMatching<QVContentMO>(nullptr);
        for (const Stored& s : contents)
            t.create<QVDocumentMO>([&](QVDocumentMO& c) {
                c.setValue("contentId", QString::fromLatin1(s.id));
                c.setValue("docType", s.docType);
                c.setValue("processStatus", s.status);
                c.setValue("isInTrash", s.inTrash);
                // Set to 1 for docType 4 alone. The queue test finds it again as `_isInvoice` of
                // the RECEIPT entry.
                c.setValue("reserveInteger0", qint64(s.docType == 4 ? 1 : 0));
                c.setValue("reserveInteger2", s.aiFlags);
                c.setValue("ocrLanguage", QString::fromLatin1(s.language));
            });
    });
}

} // namespace

// Of the seven contents, DOC, CARD, RECEIPT and ORPHAN become entries. Having no origin does not
// keep a content out, while lying in the trash does.
TEST(Resumption, UnfinishedRecognitionsBecomeEntriesOfTheQueue) {
    storeContents({
        {"DOC", 1, PS::fromScan | PS::summaryExtracting | PS::titleExtracting | PS::searchablePdfMaking},
        {"TITLE", 1, PS::fromScan | PS::titleExtracting}, // title extraction alone: no
        {"CARD", 3, PS::fromImport | PS::metaExtracting},
        {"RECEIPT", 4, PS::fromEdit | PS::metaExtracting | PS::feedbacking, false, 0, "1002"},
        {"TRASHED", 1, PS::fromScan | PS::summaryExtracting, true},
        {"ORPHAN", 1, PS::summaryExtracting}, // no origin
        {"DONE", 1, PS::finished},
    });
    // Keyed by content id, so the checks do not depend on the order of the entries. An entry
    // without an id would land under the empty key and show up in the count.
    std::map<QString, OCRInfoPtr> byID;
    for (const OCRInfoPtr& e : DBController::getAllOCRingContentOCRInfos())
        byID[e->_contentID.value_or(QString())] = e;
    ASSERT_EQ(byID.size(), 4u);
    for (const char* left : {"TITLE", "TRASHED", "DONE"})
        EXPECT_FALSE(byID.count(left)) << left;

    const OCRInfo& doc = *byID.at("DOC");
    EXPECT_EQ(doc._contentType, QVContentType::Doc);
    EXPECT_EQ(doc._ocrSource, OCRSource::FromScan);
    // Ends the test here if there are no settings, since the next lines dereference them.
    ASSERT_TRUE(doc._setting);
    EXPECT_EQ(doc._setting->value("OCR Lang"), 10);
    EXPECT_EQ(doc._setting->value("Searchable OCR Lang"), 10);
    // For a document this is the inverse of the titleExtracting bit: DOC has the bit and gives
    // false, ORPHAN lacks it and gives true.
    EXPECT_EQ(doc._setting->value("Title Ressult"), false); // the title is still to be extracted
    EXPECT_EQ(doc._setting->value("Searchable OCR"), 1);

    const OCRInfo& card = *byID.at("CARD");
    EXPECT_EQ(card._contentType, QVContentType::Card);
    EXPECT_EQ(card._ocrSource, OCRSource::FromImport);
    EXPECT_EQ(card._setting->value("Title Ressult"), false); // only documents skip their title

    const OCRInfo& receipt = *byID.at("RECEIPT");
    EXPECT_EQ(receipt._contentType, QVContentType::recepit);
    EXPECT_EQ(receipt._isInvoice, 1);
    EXPECT_EQ(receipt._ocrSource, OCRSource::FromEdit);
    EXPECT_EQ(receipt._setting->value("OCR Lang"), 1002);

    EXPECT_EQ(byID.at("ORPHAN")->_ocrSource, OCRSource::Unknow);
    EXPECT_EQ(byID.at("ORPHAN")->_setting->value("Title Ressult"), true); // its title is done
}

// The ids found by getDatasInAIOCR are fed to reSetAIContentStatus, and then all four contents are
// read back to show that only those two changed.
TEST(Resumption, CloudRecognitionsLeftUnderWayEndAsFailed) {
    storeContents({
        {"AI1", 1, PS::fromScan | PS::AIOCRExtracting, false, 0x801},
        {"AI2", 1, PS::AIOCRExtracting},
        {"AI-TRASHED", 1, PS::AIOCRExtracting, true},
        {"LOCAL", 1, PS::fromScan | PS::summaryExtracting},
    });
    QStringList ids;
    for (const QVariant& d : DBController::getDatasInAIOCR().value_or(QVariantList()))
        ids << d.toMap().value(ItemKey::contentIdKey.key()).toString();
    // Sorted because the order of the found contents is not part of what is tested.
    ids.sort();
    // AI-TRASHED has the same AIOCRExtracting bit but is left out for being in the trash. LOCAL
    // lacks the bit.
    ASSERT_EQ(ids, (QStringList{"AI1", "AI2"}));

    // For AI1 the status 0x10400 loses 0x400 and keeps its origin 0x10000, and the flags go from
    // 0x801 to 0x401. AI2 has only 0x400, so nothing is left and its status becomes 0x80000000.
    const auto changes = DBController::reSetAIContentStatus(ids);
    ASSERT_TRUE(changes);
    EXPECT_EQ(changes->value("Content").toMap().value("updated").toList().size(), 2);
    const QStringList after = store().performAndWait([](TransactionContext& t) {
        QStringList out;
        FetchRequest r = FetchRequest::forClass<QVContentMO>();
        // Ascending by id gives the list a fixed order. AI-TRASHED comes first because '-' sorts
        // before '1'.
        r.sortDescriptors = {SortDescriptor{QStringLiteral("contentId"), true}};
        // Each content becomes "id:status:flags", both numbers in hex, so a single comparison
        // covers the changed and the untouched contents.
        for (const auto& c : t.fetchObjects<QVContentMO>(r))
            out << c->value("contentId").toString() + ':' +
                       QString::number(c->value("processStatus").toLongLong(), 16) + ':' +
                       QString::number(c->value("reserveInteger2").toLongLong(), 16);
        return out;
    });
    // The error flags give way to the default error; a status with nothing left is finished.
    EXPECT_EQ(after, (QStringList{"AI-TRASHED:400:0", "AI1:10000:401", "AI2:80000000:400", "LOCAL:10004:0"}));
    // The fallback list has one element, so a missing result fails the check too: the call has to
    // return a list, and an empty one.
    EXPECT_TRUE(DBController::getDatasInAIOCR().value_or(QVariantList{1}).isEmpty());
    EXPECT_FALSE(DBController::reSetAIContentStatus({"NOTHING"}));
}

// The recognition-state reads a put back from the trash or a page edit asks of one content.
TEST(Resumption, RecognitionStateOfOneContent) {
    storeContents({
        {"DOC", 1, PS::fromScan | PS::summaryExtracting | PS::feedbacking, false, 0, "12"},
        {"TITLE", 1, PS::fromScan | PS::titleExtracting},
        {"TRASHED", 4, PS::fromEdit | PS::metaExtracting, true},
        {"DONE", 3, PS::finished},
    });
    const auto obj = [](const char* id) { return DBController::getObjIDByContentID(id); };
    // An empty object id would turn the checks by object id below into calls without any id, which
    // answer differently.
    ASSERT_TRUE(obj("DOC") && obj("TITLE") && obj("TRASHED") && obj("DONE"));

    // TRASHED counts as recognising here, although the queue test leaves trashed contents out: the
    // question about one content ignores the trash. Title extraction alone still does not count.
    struct Case {
        const char* id;
        bool recognising;
        qint64 status;
    } cases[] = {{"DOC", true, PS::fromScan | PS::summaryExtracting | PS::feedbacking},
                 {"TITLE", false, PS::fromScan | PS::titleExtracting},
                 {"TRASHED", true, PS::fromEdit | PS::metaExtracting},
                 {"DONE", false, PS::finished}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Asked by object id and then by content id, the answer has to be the same.
        EXPECT_EQ(DBController::isContentOCRing(obj(c.id), std::nullopt), c.recognising);
        EXPECT_EQ(DBController::isContentOCRing(std::nullopt, QString::fromLatin1(c.id)), c.recognising);
        // The status comes back whole, with its origin and feedbacking bits.
        EXPECT_EQ(DBController::getProcessStatusByObjID(obj(c.id)), c.status);
        // An entry exists exactly for the contents that count as recognising.
        EXPECT_EQ(bool(DBController::getOCRingContentOCRInfoByContentID(c.id)), c.recognising);
    }
    // Both ids given: the object id answers, the content id is not looked at.
    EXPECT_EQ(DBController::isContentOCRing(obj("DONE"), QStringLiteral("DOC")), false);
    // An unknown content id gives a definite false, while no id at all gives no answer, so a
    // caller can tell the two apart.
    EXPECT_EQ(DBController::isContentOCRing(std::nullopt, QStringLiteral("NOTHING")), false);
    EXPECT_EQ(DBController::isContentOCRing(std::nullopt, std::nullopt), std::nullopt);

    EXPECT_EQ(DBController::getOCRLang(obj("DOC")), QStringLiteral("12"));
    EXPECT_EQ(DBController::getOCRLang(std::nullopt), std::nullopt);
    const auto trashed = DBController::getOCRingContentOCRInfoByContentID("TRASHED");
    ASSERT_TRUE(trashed);
    EXPECT_EQ(trashed->_contentID, QStringLiteral("TRASHED"));
    EXPECT_EQ(trashed->_contentType, QVContentType::recepit);

    // An object id of a content deleted since gives the defaults.
    const auto gone = obj("DONE");
    // The deletion is complete when performAndWait returns, so the reads below use an object id
    // whose content no longer exists.
    store().performAndWait([](TransactionContext& t) {
        t.deleteMatching<QVContentMO>(Predicate::equal(QStringLiteral("contentId"), QStringLiteral("DONE")));
    });
    EXPECT_EQ(DBController::isContentOCRing(gone, std::nullopt), false);
    EXPECT_EQ(DBController::getProcessStatusByObjID(gone), std::nullopt);
    EXPECT_EQ(DBController::getOCRLang(gone), std::nullopt);
}
