// Contents kept as a set of JPEG files: the page records a scan or a list of files makes for each
// content type, the collection's totals, and the renumbering after pages left the set, on the
// engine's own store in the test's home.
#include "DBContextMethod.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "TestStore.h"
#include "qv/testing/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qv::db;
using namespace qv::reg;

namespace {

using qv::reg::testing::store;

// JPEG-named files of the sizes given, in a folder of their own.
QStringList pageFiles(const std::vector<int>& sizes) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("pages"));
    QStringList out;
    // File names count from 1 while the list counts from 0, so files[0] is page1.jpg. Sizes {10,
    // 20, 30} make page2.jpg 20 bytes long, and since the sizes differ, a stored fileSize tells
    // which file a page record was made from.
    for (size_t i = 0; i < sizes.size(); ++i) {
        const QString path = dir + QStringLiteral("/page%1.jpg").arg(i + 1);
        QFile f(path);
        // One failed open gives up the whole list, so a caller gets either a path for each size or
        // nothing.
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(QByteArray(sizes[i], 'j'));
        out << path;
    }
    return out;
}

// Builds the scan input with a fixed title and language number, which the page records are then
// checked against: the number 3 comes back as the text "3". An empty path still becomes an entry
// here, so leaving it out is up to the method under test.
ActionInfo_SCAN scanOf(int64_t contentType, const QStringList& imgPaths) {
    ActionInfo_SCAN info;
    info._contentType = contentType;
    info._title = QStringLiteral("Receipts of May");
    info._ocrLanguage = 3;
    ScanDataList pages;
    for (const QString& p : imgPaths) {
        auto s = std::make_shared<ScanData>();
        s->imgPath = p;
        s->totalPages = 1;
        pages.push_back(s);
    }
    info._scanData = pages;
    return info;
}

// Gives null when no content has the identifier. The object is fetched through the caller's
// transaction, so the tests carry the identifier from one transaction to the next and look the
// content up again in each.
std::shared_ptr<QVContentMO> byContentId(TransactionContext& t, const QString& id) {
    const auto found =
        t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(Predicate::equal("contentId", id)));
    return found.empty() ? nullptr : found.front();
}

// Plain copies of what the checks compare. The identifier is reduced to whether there is one,
// because its value can't be known beforehand.
struct PageFacts {
    QString title;
    QString ocrLanguage;
    qint64 pageNumber, totalPages, fileSize;
    QString fileName;
    bool hasContentId;
};

// The braces fill PageFacts by position, so their order must follow the field order. The three
// qint64 fields stand side by side, and swapping two of them would still compile.
std::vector<PageFacts> factsOf(const std::vector<std::shared_ptr<QVContentMO>>& pages) {
    std::vector<PageFacts> out;
    for (const auto& p : pages)
        out.push_back({p->value("title").toString(), p->value("ocrLanguage").toString(),
                       p->integerValue("pageNumber"), p->integerValue("totalPages"),
                       p->integerValue("fileSize"), p->fileName(),
                       !p->value("contentId").toString().isEmpty()});
    return out;
}

} // namespace

// Runs one table through addJpegCollection, which picks the handling by the scan's content type.
// Two rows stand out: a card scan of a single entry makes no page records, and photo pages get
// language "9999" although the scan carries 3.
TEST(JpegCollection, ScanPagesPerContentType) {
    const QStringList files = pageFiles({10, 20, 30});
    struct Case {
        const char* name;
        int64_t type;
        QStringList imgPaths;
        qsizetype pages;
        const char* ocrLanguage;
        // The attribute that holds the date for this content type. Only its validity is checked,
        // as the scan input sets no date to compare with.
        const char* dateKey;
    };
    const Case cases[] = {
        {"document with an entry without file",
         kContentDocument,
         {files[0], QString(), files[2]},
         2,
         "3",
         "documentDate"},
        {"document of one entry", kContentDocument, {files[0]}, 1, "3", "documentDate"},
        {"card of one entry", kContentCard, {files[0]}, 0, "3", "cardDate"},
        {"card of two entries", kContentCard, {files[0], files[1]}, 2, "3", "cardDate"},
        {"receipt", kContentReceipt, {files[0], files[1]}, 2, "3", "receiptDate"},
        {"photo never recognised", kContentPhoto, {files[0], files[1]}, 2, "9999", "photoDate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed ASSERT returns from this lambda only, so the remaining rows of the table still
        // run.
        store().performAndWait([&](TransactionContext& t) {
            const auto pages = DBContextMethod::addJpegCollection(scanOf(c.type, c.imgPaths), t, nullptr);
            ASSERT_EQ(qsizetype(pages.size()), c.pages);
            const auto facts = factsOf(pages);
            for (size_t i = 0; i < facts.size(); ++i) {
                EXPECT_EQ(facts[i].pageNumber, qint64(i + 1)); // skipped entries leave no gap
                EXPECT_EQ(facts[i].title, "Receipts of May");
                EXPECT_EQ(facts[i].ocrLanguage, c.ocrLanguage);
                EXPECT_EQ(facts[i].totalPages, 1);
                EXPECT_TRUE(facts[i].hasContentId);
                EXPECT_TRUE(pages[i]->value(QLatin1String(c.dateKey)).toDateTime().isValid());
            }
            // In the three-entry row the middle path is empty, so the second record comes from
            // files[2]: page number 2 with 30 bytes, not the 20 of files[1].
            if (c.type == kContentDocument && !pages.empty()) {
                EXPECT_EQ(pages[0]->value("documentMemo"), QString());
                EXPECT_EQ(facts[0].fileSize, 10);
                EXPECT_EQ(facts[0].fileName, "page1.jpg");
                if (pages.size() == 2) {
                    EXPECT_EQ(facts[1].fileSize, 30);
                }
            }
        });
    }
}

TEST(JpegCollection, AttributesReadBeforeTheFilesMoveStandForThem) {
    // A scan's pages are named by where they will be placed, and their files are not there yet.
    ActionInfo_SCAN info = scanOf(kContentDocument, {"/nowhere/Scan 1.jpg", "/nowhere/Scan 2.jpg"});
    ContentFileAttributes a;
    a.fileSize = 111;
    a.fileSystemNumber = 42;
    a.uniformTypeId = QStringLiteral("public.jpeg");
    // One optional per scan entry, matched by position: entry 0 takes size 111 and number 42 from
    // here, entry 1 has nothing. Unlike an entry with an empty path, entry 1 still gets its page
    // record.
    const ScanPageAttributes known{a, std::nullopt};
    store().performAndWait([&](TransactionContext& t) {
        const auto pages = DBContextMethod::addJpegCollection_Document(info, t, &known);
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(pages[0]->fileName(), "Scan 1.jpg");
        EXPECT_EQ(pages[0]->integerValue("fileSize"), 111);
        EXPECT_EQ(pages[0]->integerValue("fileSystemNumber"), 42);
        EXPECT_TRUE(pages[1]->value("fileName").isNull()); // no file, no facts
    });
}

// Works in three transactions joined by collectionID: the first makes the pages and attaches them,
// the second reads the totals back and renumbers without the middle page, the third checks what
// that left.
TEST(JpegCollection, FilePagesTotalsAndRenumbering) {
    const QStringList files = pageFiles({100, 200, 300});
    QString collectionID;
    store().performAndWait([&](TransactionContext& t) {
        EXPECT_TRUE(DBContextMethod::addJpegCollection_Photo(QStringList(), t, 1).empty());
        const auto pages = DBContextMethod::addJpegCollection_Receipt(files, t, 5);
        ASSERT_EQ(pages.size(), 3u);
        for (const auto& p : pages) {
            EXPECT_EQ(p->value("title"), QString());
            EXPECT_EQ(p->value("ocrLanguage"), "5");
        }
        // The three types differ so that the collection's own type shows its source: it ends as
        // "public.jpeg", so the empty type of the first page is passed over and the last page's
        // type does not win.
        pages[0]->setValue("uniformTypeId", QVariant());
        pages[1]->setValue("uniformTypeId", "public.jpeg");
        pages[2]->setValue("uniformTypeId", "public.other");
        auto c = t.create<QVReceiptMO>([](QVReceiptMO& r) {
            r.setValue("contentId", "JPEG-SET-1");
            r.setValue("fileType", qlonglong(2));
        });
        // An empty page list changes nothing: fileType stays 2 and no page is linked. The same
        // call with pages turns it into 3, links them and sums their sizes, 100 + 200 + 300 = 600.
        DBContextMethod::setJPGCollectionMOAttri(*c, {});
        EXPECT_EQ(c->integerValue("fileType"), 2);
        EXPECT_TRUE(c->documents().empty());
        DBContextMethod::setJPGCollectionMOAttri(*c, pages);
        collectionID = c->value("contentId").toString();
    });
    store().performAndWait([&](TransactionContext& t) {
        auto c = byContentId(t, collectionID);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->integerValue("fileType"), 3);
        EXPECT_EQ(c->integerValue("totalPages"), 3);
        EXPECT_EQ(c->integerValue("fileSize"), 600);
        EXPECT_EQ(c->value("uniformTypeId"), "public.jpeg");
        const auto pages = c->documents();
        ASSERT_EQ(pages.size(), 3u);
        EXPECT_EQ(pages[1]->docCollection(), c);
        EXPECT_EQ(pages[2]->fileName(), "page3.jpg");
        // The list names pages to leave out of the count. Pages 1 and 3 remain, so page 3 becomes
        // number 2 and the size falls from 600 to 400.
        DBContextMethod::updateJPGCollection(t, *c, {pages[1]});
    });
    store().performAndWait([&](TransactionContext& t) {
        auto c = byContentId(t, collectionID);
        ASSERT_TRUE(c);
        const auto pages = c->documents();
        ASSERT_EQ(pages.size(), 3u); // the skipped page is still in the set
        EXPECT_EQ(pages[0]->integerValue("pageNumber"), 1);
        EXPECT_EQ(pages[1]->integerValue("pageNumber"), 2); // untouched: its old number
        // Until the skipped page is really taken out of the set, two of its pages carry number 2.
        EXPECT_EQ(pages[2]->integerValue("pageNumber"), 2);
        EXPECT_EQ(c->integerValue("totalPages"), 2);
        EXPECT_EQ(c->integerValue("fileSize"), 400);
    });
}

TEST(JpegCollection, ACollectionWithoutPagesIsLeftAsItIs) {
    const QDateTime old(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC);
    QString id;
    store().performAndWait([&](TransactionContext& t) {
        auto c = t.create<QVDocumentMO>([&](QVDocumentMO& d) {
            d.setValue("contentId", "JPEG-SET-EMPTY");
            // No page is linked, so a recount would turn this 7 into 0; the fixed old date would
            // likewise show any new time stamp.
            d.setValue("totalPages", qlonglong(7));
            d.setValue("modifiedDate", old);
        });
        id = c->value("contentId").toString();
    });
    store().performAndWait([&](TransactionContext& t) {
        auto c = byContentId(t, id);
        ASSERT_TRUE(c);
        DBContextMethod::updateJPGCollection(t, *c);
        EXPECT_EQ(c->integerValue("totalPages"), 7);
        EXPECT_EQ(c->value("modifiedDate").toDateTime(), old);
    });
}
