// Content records rebuilt from a user-data archive's records (written as the export writes them)
// on the engine's own store in the test's home: a collection's pages, a file gone from the disk,
// and records holding what no export writes.
#include "DBContextMethod.h"

#include "register/files/ExportRecords.h"

#include "QVDBManager/Entities.h"
#include "TestStore.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QImage>
#include <QUuid>

#include <gtest/gtest.h>

using namespace qv::db;
using namespace qv::reg;
using qv::reg::testing::store;

namespace {

QString newContentID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The export's record file of a document with these values.
QVariantMap exported(const QVariantMap& values) {
    ContentRecord r = ContentRecord::make(1);
    for (auto it = values.begin(); it != values.end(); ++it)
        r.values.insert(it.key(), it.value());
    return r.toDictionany();
}

} // namespace

TEST(ArchiveRecords, ACollectionGetsItsPagesAndAFileGoneFromTheDiskKeepsItsName) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("archive"));
    QStringList pages;
    for (int i = 1; i <= 3; ++i) {
        pages << dir + QString("/Trip_%1.jpg").arg(i);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::white);
        ASSERT_TRUE(image.save(pages.back(), "JPEG"));
    }
    const QVariantMap record = exported({{"Title", "Trip"}, {"TotalPages", 3}});
    store().performAndWait([&](TransactionContext& t) {
        const auto collection = DBContextMethod::contentImport_document(t, nullptr, QString(), pages, record,
                                                                        newContentID(), 0, {});
        ASSERT_TRUE(collection.contentMO);
        const auto& c = *collection.contentMO;
        EXPECT_EQ(c.value("title").toString(), "Trip");
        EXPECT_TRUE(c.value("fileName").isNull());
        EXPECT_EQ(c.integerValue("fileType"), 3);
        EXPECT_EQ(c.integerValue("totalPages"), 3);
        const auto docs = c.objects("documents");
        ASSERT_EQ(docs.size(), 3u);
        for (size_t i = 0; i < docs.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(docs[i]->value("pageNumber").toLongLong(), qint64(i + 1));
            EXPECT_EQ(docs[i]->value("fileName").toString(), QString("Trip_%1.jpg").arg(i + 1));
            EXPECT_TRUE(docs[i]->value("title").toString().isEmpty());
        }
        // A single file the archive named but the disk does not hold: the record stands with the
        // file's name and the type of an unknown file.
        const auto gone = DBContextMethod::contentImport_document(t, nullptr, dir + "/Gone.pdf", {}, record,
                                                                  newContentID(), 0, {});
        ASSERT_TRUE(gone.contentMO);
        EXPECT_EQ(gone.contentMO->value("fileName").toString(), "Gone.pdf");
        EXPECT_EQ(gone.contentMO->integerValue("fileType"), 4);
    });
}

// Archives come from outside: every field is read as if anything could be in it.
TEST(ArchiveRecords, FieldsNoExportWritesAreMadeSafe) {
    struct Case {
        const char* name;
        QVariantMap values;
        const char* key;
        QVariant expected;
    };
    const std::vector<Case> cases{
        {"a long title is cut", {{"Title", QString(100, 'a')}}, "Title", QString(64, 'a')},
        {"a language that is no number", {{"Language", "en"}}, "Language", "99"},
        {"a language number stays", {{"Language", "12"}}, "Language", "12"},
        {"a profile path is one name", {{"ScanProfile", "../../outside/Office"}}, "ScanProfile", "Office"},
        {"a profile of dots is none", {{"ScanProfile", ".."}}, "ScanProfile", ""},
        {"a negative page count", {{"TotalPages", -4}}, "TotalPages", 0},
        {"a page count beyond any scan", {{"TotalPages", qint64(1) << 40}}, "TotalPages", 100000},
        {"an invoice mark is 0 or 1", {{"IsInvoice", 7}}, "IsInvoice", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const ContentRecord r = DBContextMethod::archiveRecord(1, exported(k.values));
        EXPECT_EQ(r.values.value(QLatin1String(k.key)).toString(), k.expected.toString());
    }
}
