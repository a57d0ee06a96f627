// The new record of a type change without raw data, made beside the old one on the engine's own
// store in the test's home: what each kind takes from the recognition result, and what stays.
#include "DBContentHandle.h"
#include "TaskInfoTypeChange.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "TestStore.h"

#include <gtest/gtest.h>

using namespace qv::db;
using namespace qv::reg;

namespace {

using qv::reg::testing::store;

// The first content with the id, or null when there is none. The callers use the object only
// inside the transaction that fetched it.
std::shared_ptr<QVContentMO> byContentId(TransactionContext& t, const QString& id) {
    const auto found =
        t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(Predicate::equal("contentId", id)));
    return found.empty() ? nullptr : found.front();
}

// A stored document with a summary, a title and a sync state; its content id.
QString storedDocument(qint64 syncState) {
    // The test sets no content id. The new object already has one, which is read inside the
    // transaction and handed out through this variable.
    QString id;
    store().performAndWait([&](TransactionContext& t) {
        auto c = t.create<QVContentMO>(QVEntityName::document);
        c->setValue("title", QStringLiteral("Quarterly report"));
        c->setValue("summary", QStringLiteral("old summary"));
        c->setValue("fileName", QStringLiteral("Quarterly_report.pdf"));
        c->setValue("reserveInteger1", syncState);
        id = c->stringValue("contentId");
    });
    return id;
}

// The record made from the old one with `result`; the new record's values of `keys`.
QVariantMap changed(const QString& oldID, int64_t type, std::optional<int64_t> resultType,
                    const std::optional<ExtractResult>& result, const QStringList& keys) {
    // `_contentID` is not assigned here; after the save it names the new record, and the lookup
    // below relies on that.
    ActionInfo_TYPECHANGE info;
    info._oldContentID = oldID;
    info._contentType = type;
    info._ocrResultType = resultType;
    info._ocrLanguage = 1;
    QVariantMap out;
    store().performAndWait([&](TransactionContext& t) {
        DBContentHandle::saveTypeChangeResultWithoutRaw(t, info, result, 1, {"/nowhere/New.pdf"});
    });
    // Read in a second transaction, after the first has ended, so the values are those that were
    // stored.
    store().performAndWait([&](TransactionContext& t) {
        const auto c = byContentId(t, info._contentID);
        // Without a new record the map stays empty, and the callers' checks of the entity or the
        // fields then fail.
        if (!c) return;
        out.insert("entity", c->entity().name);
        for (const QString& k : keys)
            out.insert(k, c->value(k));
        if (const auto s = c->object("currencySign")) out.insert("currency", s->value("code"));
        // Checked on every change made through this helper: the type change adds a record and does
        // not replace the old one.
        EXPECT_TRUE(byContentId(t, oldID)) << "the old record stays";
    });
    return out;
}

// Wraps recognised items, keyed by number texts, as a receipt's result. In the receipt test, item
// "9" ends up in `amount` and item "24" in `reserveText44`.
ExtractResult receiptResult(const QVariantMap& items) {
    ExtractResult r;
    r._contentType = 3;
    r._metaDataInfo = items;
    return r;
}

} // namespace

// Result type 1 gives the invoice flag 1, while 2 and -1 both fall back to 0. Amounts lose their
// separators and trailing text: "12,345.5 yen" gives 12345.5, and a text without a number gives 0.
// Of the terms only "30" is kept; "1234" and "30 days" leave the field empty.
TEST(TypeChangeRecords, AReceiptTakesItsItemsAndOnlyAnInvoiceFlagOfZeroOrOne) {
    const QString old = storedDocument(2);
    struct Case {
        std::optional<int64_t> resultType;
        QVariantMap items;
        const char* invoice;
        double amount;
        const char* terms;
    };
    const Case cases[] = {
        {1, {{"9", "1,200"}, {"24", "30"}}, "1", 1200.0, "30"},
        {2, {{"9", "12,345.5 yen"}, {"24", "1234"}}, "0", 12345.5, ""},
        {-1, {{"9", "no number"}, {"24", "30 days"}}, "0", 0.0, ""},
    };
    for (const Case& c : cases) {
        // The same old content serves all the cases, because each change leaves it in place and
        // makes a record of its own.
        const QVariantMap r = changed(old, 3, c.resultType, receiptResult(c.items),
                                      {"reserveInteger0", "amount", "reserveText44", "reserveInteger1",
                                       "fileName", "title", "processStatus"});
        SCOPED_TRACE(c.items.value("9").toString().toStdString());
        EXPECT_EQ(r.value("entity"), "Receipt");
        // Compared as text, so that an unset flag, which reads as "", is not taken for 0.
        EXPECT_EQ(r.value("reserveInteger0").toString(), c.invoice);
        EXPECT_DOUBLE_EQ(r.value("amount").toDouble(), c.amount);
        EXPECT_EQ(r.value("reserveText44").toString(), c.terms);
        EXPECT_EQ(r.value("reserveInteger1").toLongLong(), 1) << "a synced old content makes a syncing one";
        // The name is the last part of the path handed to the save, not the old content's
        // "Quarterly_report.pdf". The title, in contrast, carries over.
        EXPECT_EQ(r.value("fileName"), "New.pdf");
        EXPECT_EQ(r.value("title"), "Quarterly report");
        // The value does not fit a signed 32-bit integer, so it is read as a 64-bit one.
        EXPECT_EQ(r.value("processStatus").toLongLong(), 0x80000000LL);
    }
}

// The old content has sync state 0 here and the new card keeps 0, unlike the receipts above, where
// 2 becomes 1.
TEST(TypeChangeRecords, CardsDocumentsAndPhotosTakeWhatTheirKindKeeps) {
    const QString old = storedDocument(0);
    ExtractResult card;
    // Item "1" goes to `company` and item "4" to `fullName`. No item is given for the department.
    card._metaDataInfo = {{"1", "Northwind Tools"}, {"4", "A. Person"}};
    const QVariantMap c = changed(old, 2, 0, card, {"company", "fullName", "department", "reserveInteger1"});
    EXPECT_EQ(c.value("entity"), "BusinessCard");
    EXPECT_EQ(c.value("company"), "Northwind Tools");
    EXPECT_EQ(c.value("fullName"), "A. Person");
    EXPECT_FALSE(c.value("department").isValid()) << "a missing item leaves the field empty";
    EXPECT_EQ(c.value("reserveInteger1").toLongLong(), 0);

    ExtractResult doc;
    // The null character is appended as a QChar because inside a plain literal it would end the
    // text. The stored summary drops it and joins both parts.
    doc._summaryString = QString("new") + QChar(0) + "summary";
    doc._titleString1 = "First";
    const QVariantMap d = changed(old, 1, 0, doc, {"summary", "title1", "title2"});
    EXPECT_EQ(d.value("summary"), "newsummary");
    EXPECT_EQ(d.value("title1"), "First");
    EXPECT_FALSE(d.value("title2").isValid());
    // With no recognition result, the new document takes over the old summary.
    EXPECT_EQ(changed(old, 1, 0, std::nullopt, {"summary"}).value("summary"), "old summary");

    // A photo gets the language "9999" instead of the 1 that the helper passes, and a valid date
    // although nothing here supplies one.
    const QVariantMap p = changed(old, 4, 0, std::nullopt, {"ocrLanguage", "photoDate"});
    EXPECT_EQ(p.value("entity"), "Photo");
    EXPECT_EQ(p.value("ocrLanguage"), "9999");
    EXPECT_TRUE(p.value("photoDate").toDateTime().isValid());
}

// The old id is not in the store, so the save throws. The exception has to pass through
// performAndWait to reach the caller.
TEST(TypeChangeRecords, AGoneOldContentFailsWithTheStoreCode) {
    ActionInfo_TYPECHANGE info;
    info._oldContentID = QStringLiteral("0A0B0C0D-0000-4000-8000-000000000000");
    info._contentType = 3;
    info._ocrResultType = 0;
    try {
        store().performAndWait([&](TransactionContext& t) {
            DBContentHandle::saveTypeChangeResultWithoutRaw(t, info, std::nullopt, 1, {});
        });
        // Reached only if the save did not throw.
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("DB CoreData Error"), std::string::npos) << e.what();
    }
    // A failed change must not leave a new record behind.
    store().performAndWait([&](TransactionContext& t) { EXPECT_FALSE(byContentId(t, info._contentID)); });
}
