// Recognition results written into stored contents through the content handle, on the engine's own
// store in the test's home: the document, card and receipt writers, and the store's keyword search
// finding a card by a recognised word.
#include "DBContentHandle.h"
#include "DBContextMethod.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QVDBManager/StackSearches.h"
#include "TestStore.h"
#include "qv/testing/TestEnv.h"

#include <QFile>
#include <QTimeZone>
#include <QUuid>

#include <gtest/gtest.h>

using namespace qv::db;
using namespace qv::reg;

namespace {

using qv::reg::testing::store;

// A new content of the kind with a fresh identifier, as the scan registration leaves it.
template <typename T> QString addContent(int docType, const std::function<void(T&)>& more = {}) {
    // A fresh identifier for each call keeps contents apart, although the tests of this file write
    // to one store.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    store().performAndWait([&](TransactionContext& t) {
        t.create<T>([&](T& c) {
            c.setValue("contentId", id);
            c.setValue("docType", docType);
            c.setValue("title", "20261219");
            c.setValue("modifiedDate", QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC));
            // The starting status. Later checks tell by it whether a result replaced the status or
            // left it at 0x41.
            c.setValue("processStatus", qint64(0x41));
            // Runs after the common values, so a test can override them. Calling an empty
            // std::function throws, hence the check.
            if (more) more(c);
        });
    });
    return id;
}

// Reads attributes back in a transaction of its own and returns them as plain variants. An unknown
// identifier gives an empty map, in which any key then reads as a null variant.
QVariantMap stored(const QString& id, const QStringList& keys) {
    QVariantMap out;
    store().performAndWait([&](TransactionContext& t) {
        const auto found = t.fetchObjects<QVContentMO>(
            FetchRequest::forClass<QVContentMO>(Predicate::equal("contentId", id)));
        if (found.empty()) return;
        for (const QString& k : keys) {
            // A key such as "region.value" goes through a linked record: the part before the dot
            // names the link, and the record's own "value" is returned. A link that isn't set
            // gives a null variant.
            if (k.endsWith(".value")) {
                const ObjectPtr o = found.front()->object(k.section('.', 0, 0));
                out.insert(k, o ? o->value("value") : QVariant());
            } else {
                out.insert(k, found.front()->value(k));
            }
        }
    });
    return out;
}

// The searchable PDF the recognition run made.
QString searchablePdf(qint64 size) {
    const QString path = QString::fromStdString(qv::testing::makeTempDir("ocr")) + "/Searchable.pdf";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(QByteArray(size, 'x'));
    return path;
}

} // namespace

// Covers a new content filled from a scan: the last argument, true, marks it as new, which is why
// modifiedDate must still be the one set by addContent.
TEST(OcrResults, DocumentTitlesSummaryStatusAndFileFacts) {
    const QString id = addContent<QVDocumentMO>(1);
    ExtractResult r;
    r._searchablePDFFilePath = searchablePdf(1234);
    r._titleString1 = "Local one";
    r._titleString2 = "Local two";
    r._titleString3 = "Local three";
    // Slot 2 has both a local and an AI title, and the AI one is stored. The AI title of slot 3 is
    // empty and doesn't count, so "Local three" stays.
    r._titleStringAI2 = "AI two";
    r._titleStringAI3 = "";
    // The zero character inside the text must not reach the store: the summary is read back as
    // "Summary", with the part after it kept.
    r._summaryString = QString("Sum") + QChar(0) + "mary";
    r._documentDate = QDateTime(QDate(2020, 5, 6), QTime(0, 0), Qt::UTC);
    r._metaDataInfo = {{"pdfStatusFromAI", 5}};
    const auto saved = DBContentHandle::addContentOcrResult(r, "10", id, OCRSource::FromScan, true);
    ASSERT_TRUE(saved);
    // The returned value describes the change: under "Content", the "updated" list has one entry
    // that carries the content's identifier.
    const QVariantList updated = saved->value("Content").toMap().value("updated").toList();
    ASSERT_EQ(updated.size(), 1);
    EXPECT_EQ(updated.front().toMap().value("contentId"), id);

    const QVariantMap c = stored(id, {"title1", "title2", "title3", "summary", "ocrLanguage", "processStatus",
                                      "reserveInteger2", "modifiedDate", "fileSize", "documentDate"});
    EXPECT_EQ(c["title1"], "Local one");
    EXPECT_EQ(c["title2"], "AI two"); // an AI title wins its own slot only
    EXPECT_EQ(c["title3"], "Local three");
    EXPECT_EQ(c["summary"], "Summary");
    EXPECT_EQ(c["ocrLanguage"], "10");
    // The old 0x41 is replaced as a whole, not combined with the new bit. The value is above the
    // signed 32-bit range, so it is compared as a 64-bit number.
    EXPECT_EQ(c["processStatus"].toLongLong(), 0x80000000LL);
    EXPECT_EQ(c["reserveInteger2"].toLongLong(), 5);
    EXPECT_EQ(c["fileSize"].toLongLong(), 1234);
    EXPECT_EQ(c["modifiedDate"].toDateTime(), QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC));
    EXPECT_EQ(c["documentDate"].toDateTime(), *r._documentDate);
}

// Sources other than a scan prefer the file's creation date to the local date; an edit without
// titles empties the slots; a content that is not new moves its modification date; an AI run to
// follow leaves the status alone.
TEST(OcrResults, DocumentSourcesAndLaterRuns) {
    // Differs from the result's own date of 2020, so the stored documentDate shows which of the
    // two was taken.
    const QDateTime created(QDate(2019, 2, 3), QTime(4, 5), Qt::UTC);
    const QString id = addContent<QVDocumentMO>(1, [&](QVDocumentMO& d) {
        d.setValue("title1", "old");
        d.setValue("fileCreateDate", created);
    });
    ExtractResult r;
    // No file exists at this path. The call must neither throw nor touch the file attributes, and
    // the other results are still written.
    r._searchablePDFFilePath = "/nonexistent/Searchable.pdf";
    r._documentDate = QDateTime(QDate(2020, 5, 6), QTime(0, 0), Qt::UTC);
    r._isNeedAI = 1;
    ASSERT_NO_THROW(DBContentHandle::addContentOcrResult(r, "1", id, OCRSource::FromEdit, false));
    const QVariantMap c =
        stored(id, {"title1", "processStatus", "modifiedDate", "documentDate", "fileCreateDate"});
    EXPECT_TRUE(c["title1"].isNull());
    EXPECT_EQ(c["processStatus"].toLongLong(), 0x41);
    // The new date is set during the call and can't be known here, so it only has to be later than
    // the old one.
    EXPECT_GT(c["modifiedDate"].toDateTime(), QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC));
    EXPECT_EQ(c["documentDate"].toDateTime(), created);
    EXPECT_EQ(c["fileCreateDate"].toDateTime(), created); // a missing PDF leaves the file facts
}

// A card's items replace its fields (a missing item clears one), its region is an option record,
// and the store's keyword search finds it by a recognised word.
TEST(OcrResults, CardFieldsRegionAndKeywordSearch) {
    const QString id =
        addContent<QVBusinessCardMO>(3, [](QVBusinessCardMO& b) { b.setValue("department", "Old"); });
    ExtractResult r;
    // The keys are item numbers, and their meaning depends on the kind of content: "1" fills a
    // card's company, while in the receipt test below it fills the vendor. No item here belongs to
    // department, so its "Old" value must go.
    r._metaDataInfo = {
        {"1", "Brightfield Paperworks"}, {"4", "Ada Example"}, {"6", "Archivist"}, {"15", "JP-13"}};
    ASSERT_TRUE(DBContentHandle::addContentOcrResult(r, "1", id, OCRSource::FromScan, true));
    const QVariantMap c = stored(id, {"company", "fullName", "jobTitle", "department", "region.value"});
    EXPECT_EQ(c["company"], "Brightfield Paperworks");
    EXPECT_EQ(c["fullName"], "Ada Example");
    EXPECT_EQ(c["jobTitle"], "Archivist");
    EXPECT_TRUE(c["department"].isNull());

    QVContentQueryPredicate query;
    // Lower case, and the second word of "Brightfield Paperworks": the search has to match inside
    // a value and regardless of letter case.
    query.addKeywordContains("paperworks");
    const auto found = store().syncSearchForUI(
        [&](ObjectContext&) { return StackSearches::searchContents(store(), query, {}, {}); });
    QStringList ids;
    for (const auto& f : found)
        ids << f->value("contentId").toString();
    // Other tests may have left contents in the same store, so the card only has to be among the
    // results.
    EXPECT_TRUE(ids.contains(id)) << ids.join(' ').toStdString();
}

// Each row writes its items into a receipt of its own and checks how the texts were read as
// numbers, date, terms and type.
TEST(OcrResults, ReceiptItems) {
    struct Case {
        const char* name;
        QVariantMap items;
        double amount, tax;
        // A null date means that receiptDate must end up empty; otherwise only the day is
        // compared, not the time.
        QVariant date, terms;
        qint64 docTypeStatus;
    };
    // Amounts: "1,234" is read as 1234 and "12.5 total" as 12.5. Items 2, 3 and 4 are year, month
    // and day, and without the month there is no date at all. As terms "30" is kept, while "1234"
    // and "30 days" are stored as empty text. Type 1 is stored as 1, types 2 and -1 as 0, and with
    // no type the earlier 7 remains.
    const Case cases[] = {
        {"thousands separator, no tax",
         {{"9", "1,234"}, {"2", "2024"}, {"3", "3"}, {"4", "5"}, {"24", "30"}, {"RECEIPTTYPE", 1}},
         1234,
         0,
         QDate(2024, 3, 5),
         "30",
         1},
        {"missing month, four-digit terms",
         {{"9", "12.5 total"}, {"8", "1.5"}, {"2", "2024"}, {"4", "5"}, {"24", "1234"}, {"RECEIPTTYPE", 2}},
         12.5,
         1.5,
         QVariant(),
         "",
         0},
        {"no amount, words after the terms",
         {{"24", "30 days"}, {"RECEIPTTYPE", -1}},
         0,
         0,
         QVariant(),
         "",
         0},
        {"type missing keeps the old one", {}, 0, 0, QVariant(), "", 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString id = addContent<QVReceiptMO>(4, [](QVReceiptMO& c) {
            c.setValue("reserveInteger0", 7);
            // Starts at 99 so that the rows without an amount prove it is reset to 0 and not
            // merely left unset.
            c.setValue("amount", 99.0);
        });
        ExtractResult r;
        r._metaDataInfo = k.items;
        // Added to the result's copy of the items, so even the row without items hands over a map
        // with one entry.
        r._metaDataInfo.insert("1", "Corner Stationers");
        // This check stands in the test body, so a failure ends the test and the later rows don't
        // run.
        ASSERT_TRUE(DBContentHandle::addContentOcrResult(r, "1", id, OCRSource::FromScan, true));
        const QVariantMap c =
            stored(id, {"amount", "tax", "receiptDate", "reserveText44", "reserveInteger0", "vendor.value"});
        EXPECT_DOUBLE_EQ(c["amount"].toDouble(), k.amount);
        EXPECT_DOUBLE_EQ(c["tax"].toDouble(), k.tax);
        if (k.date.isNull())
            EXPECT_TRUE(c["receiptDate"].isNull());
        else
            EXPECT_EQ(c["receiptDate"].toDateTime().date(), k.date.toDate());
        EXPECT_EQ(c["reserveText44"], k.terms);
        EXPECT_EQ(c["reserveInteger0"].toLongLong(), k.docTypeStatus);
        EXPECT_EQ(c["vendor.value"], "Corner Stationers");
    }
}

// A photo and an unknown identifier are left as they are: nothing is saved.
TEST(OcrResults, PhotosAndUnknownContentsChangeNothing) {
    const QString photo = addContent<QVPhotoMO>(2);
    ExtractResult r;
    r._titleString1 = "never";
    // The result carries a title, so an empty title1 afterwards shows that it was not written. The
    // return value is false both for a photo and for an identifier that finds nothing, so a caller
    // can't tell the two apart by it.
    EXPECT_FALSE(DBContentHandle::addContentOcrResult(r, "1", photo, OCRSource::FromScan, true));
    EXPECT_TRUE(stored(photo, {"title1"})["title1"].isNull());
    EXPECT_FALSE(DBContentHandle::addContentOcrResult(r, "1", "NO-SUCH-CONTENT", OCRSource::FromScan, true));
}
