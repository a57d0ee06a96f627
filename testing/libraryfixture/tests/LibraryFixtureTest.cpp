// The fixture's library read back: the page files with poppler's tools, the contents through the
// store's search for lists.
#include "qv/testing/LibraryFixture.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/StackSearches.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTimeZone>

using qv::testing::LibraryContent;
using qv::testing::LibraryFixture;

namespace {

std::unique_ptr<LibraryFixture> makeLibrary() {
    QString error;
    auto library = LibraryFixture::make(QString::fromStdString(qv::testing::makeTempDir("library")), &error);
    EXPECT_TRUE(library) << error.toStdString();
    return library;
}

int pdfPages(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return -1;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

TEST(LibraryFixture, MakesEveryKindWithItsFilesBitsFavouritesAndDates) {
    auto library = makeLibrary();
    ASSERT_TRUE(library);
    QSet<qint64> kinds;
    qint64 bits = 0;
    int favourites = 0, trashed = 0;
    QSet<QDate> localDays;
    QSet<int> offsets;
    for (const LibraryContent& c : library->contents()) {
        SCOPED_TRACE(c.title.toStdString());
        kinds.insert(c.docType);
        bits |= c.processStatus;
        favourites += c.favorite;
        trashed += c.inTrash;
        localDays.insert(c.createDate.toLocalTime().date());
        offsets.insert(c.createDate.toLocalTime().offsetFromUtc());
        EXPECT_FALSE(c.objectId.isEmpty());
        ASSERT_TRUE(QFileInfo(c.fullPath).isFile());
        ASSERT_TRUE(QFileInfo(c.thumbnail).isFile());
        QFile thumb(c.thumbnail);
        ASSERT_TRUE(thumb.open(QIODevice::ReadOnly));
        EXPECT_TRUE(thumb.read(3).startsWith("\xFF\xD8\xFF")); // a JPEG
        if (c.fileType == 1) {
            EXPECT_EQ(pdfPages(c.fullPath), c.pages);
        }
    }
    EXPECT_EQ(kinds, (QSet<qint64>{1, 2, 3, 4}));
    using S = qv::db::QVContentProcessStatus;
    for (qint64 bit : {S::titleExtracting, S::summaryExtracting, S::metaExtracting, S::feedbacking,
                       S::searchablePdfMaking, S::AIOCRExtracting, S::fromScan, S::fromImport, S::fromEdit,
                       S::fromTypeChange, S::fromUserFolder, S::finished})
        EXPECT_EQ(bits & bit, bit) << std::hex << bit;
    EXPECT_GT(favourites, 0);
    EXPECT_EQ(trashed, 1);
    // Both sides of a midnight and of the change to summer time, in the fixture's zone.
    EXPECT_TRUE(localDays.contains(QDate(2026, 3, 28)) && localDays.contains(QDate(2026, 3, 29)));
    EXPECT_EQ(offsets, (QSet<int>{3600, 7200}));
    EXPECT_EQ(qgetenv("TZ"), QByteArray(LibraryFixture::kTimeZone));
}

TEST(LibraryFixture, TheStoresListSearchFindsExactlyTheListedContents) {
    auto library = makeLibrary();
    ASSERT_TRUE(library);
    // The whole library outside the trash, with the keys a list shows.
    auto query = qv::db::QVContentQueryPredicate::queryAllContents(false);
    query.keysToFetch = qv::db::ItemKey::contentKeysForUI();
    const auto chunks = qv::db::StackSearches::searchContentsForUI(library->stack(), query, {}, {});
    QStringList found;
    for (const QVariantMap& chunk : chunks)
        for (const QVariant& v :
             qv::db::StackSearches::decodeChunk(chunk.value(qv::db::kFetchedResultsKey).toByteArray())) {
            const QVariantMap record = v.toMap();
            const auto made = library->byContentId(record.value("contentId").toString());
            ASSERT_TRUE(made) << record.value("title").toString().toStdString();
            found << made->contentId;
            EXPECT_EQ(record.value("objectId").toString(), made->objectId);
            EXPECT_EQ(record.value("fullPath").toString(), made->fullPath);
            EXPECT_EQ(record.value("thumbnail").toString(), made->thumbnail);
            EXPECT_EQ(record.value("isFavorite").toBool(), made->favorite);
            EXPECT_EQ(record.value("processStatus").toLongLong(), made->processStatus);
            EXPECT_EQ(record.value("createDate").toDateTime(), made->createDate);
        }
    found.sort();
    EXPECT_EQ(found, library->listedContentIds());
}

// The JPEG collection comes out of the store's list search as the home application lists it: one
// record of file type 3 whose documents are its four page files in page order, each its own page
// (no two files alike), and its members are not listed on their own.
TEST(LibraryFixture, AFourPageJpegCollectionIsListedWithItsPagesInOrder) {
    auto library = makeLibrary();
    ASSERT_TRUE(library);
    QString error;
    const auto made = library->addJpegCollection(QStringLiteral("Receipts of a trip"), 4, &error);
    ASSERT_TRUE(made) << error.toStdString();
    ASSERT_EQ(made->pageFiles.size(), 4);
    QSet<QByteArray> distinct;
    for (const QString& page : made->pageFiles) {
        QProcess identify;
        identify.start(QStringLiteral("identify"),
                       {QStringLiteral("-format"), QStringLiteral("%m %w %h"), page});
        ASSERT_TRUE(identify.waitForFinished(60000));
        EXPECT_EQ(identify.readAllStandardOutput().trimmed(), QByteArray("JPEG 620 877"))
            << page.toStdString();
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        distinct.insert(f.readAll());
    }
    EXPECT_EQ(distinct.size(), 4);
    auto query = qv::db::QVContentQueryPredicate::queryAllContents(false);
    query.keysToFetch = qv::db::ItemKey::contentKeysForUI();
    query.KeysOfRelationToFetch = qv::db::QVContentQueryPredicate::KeysOfRelation{
        {qv::db::ItemKey::documentsKey, qv::db::ItemKey::subDocKeysForUI()}};
    QList<QVariantMap> collections;
    int listed = 0;
    for (const QVariantMap& chunk :
         qv::db::StackSearches::searchContentsForUI(library->stack(), query, {}, {}))
        for (const QVariant& v :
             qv::db::StackSearches::decodeChunk(chunk.value(qv::db::kFetchedResultsKey).toByteArray())) {
            ++listed;
            if (v.toMap().value("fileType").toLongLong() == 3) collections << v.toMap();
        }
    EXPECT_EQ(listed, int(library->listed().size()));
    ASSERT_EQ(collections.size(), 1);
    const QVariantMap record = collections.first();
    EXPECT_EQ(record.value("contentId").toString(), made->contentId);
    EXPECT_EQ(record.value("totalPages").toLongLong(), 4);
    QStringList pages;
    for (const QVariant& d : record.value("documents").toList())
        pages << d.toMap().value("fullPath").toString();
    EXPECT_EQ(pages, made->pageFiles);
}

// Tags given to contents through the store's metadata edit, read back with sqlite3: an existing tag
// is reused, a new name becomes a tag, and a content id the fixture did not make changes nothing.
TEST(LibraryFixture, AttachesTagsToContentsAsTheMetadataEditDoes) {
    auto library = makeLibrary();
    ASSERT_TRUE(library);
    ASSERT_EQ(library->addLabels({"kept"}).size(), 1);
    const QStringList ids = library->listedContentIds();
    ASSERT_GE(ids.size(), 3);
    QString error;
    ASSERT_TRUE(library->attachLabels(ids.mid(0, 3), {"kept", "new"}, &error)) << error.toStdString();
    ASSERT_TRUE(library->attachLabels(ids.mid(1, 1), {"new"}, &error)) << error.toStdString();
    auto uses = [&](const char* name) {
        return library->countWithSqlite(
            QStringLiteral("select count(*) from Z_Content_labels j join Label l on l.Z_PK = j.Z_DST "
                           "where l.name = '%1';")
                .arg(QString::fromLatin1(name)));
    };
    EXPECT_EQ(library->countWithSqlite("select count(*) from Label;"), 2);
    EXPECT_EQ(uses("kept"), 3);
    EXPECT_EQ(uses("new"), 3);
    EXPECT_FALSE(library->attachLabels({ids.first(), "no-such-content"}, {"other"}, &error));
    EXPECT_TRUE(error.contains("no-such-content")) << error.toStdString();
    EXPECT_EQ(library->countWithSqlite("select count(*) from Label;"), 2);
}

} // namespace

// The library grown by many stored documents: sqlite3 reads them in the store and their texts in the
// search assistant's store, each has a file of its own name, and no page file of their making is
// left behind.
TEST(LibraryFixture, ManyStoredDocumentsHaveTheirRowsFilesAndTexts) {
    auto library = makeLibrary();
    ASSERT_TRUE(library);
    const qint64 before = library->countWithSqlite("SELECT count(*) FROM Content;");
    QString error;
    ASSERT_EQ(library->addContents(300, &error), before + 300) << error.toStdString();
    EXPECT_EQ(library->countWithSqlite("SELECT count(*) FROM Content WHERE title LIKE 'Stored document %' "
                                       "AND fileType = 1 AND isInTrash = 0;"),
              300);
    // Older than every content the fixture made.
    EXPECT_EQ(library->countWithSqlite("SELECT count(*) FROM Content WHERE title LIKE 'Stored document %' "
                                       "AND createDate >= (SELECT min(createDate) FROM Content WHERE "
                                       "title NOT LIKE 'Stored document %');"),
              0);
    QProcess texts;
    texts.start(QStringLiteral("sqlite3"),
                {QFileInfo(library->storePath()).path() + "/../Assistant/QVAssistant.sqlite",
                 "SELECT count(*), count(DISTINCT text) FROM LearningText;"});
    ASSERT_TRUE(texts.waitForFinished(60000));
    EXPECT_EQ(texts.readAllStandardOutput().trimmed(), "300|300");
    for (int n : {1, 150, 300}) {
        const QString file = library->libraryFolder() + QStringLiteral("/Stored_document_%1.pdf").arg(n);
        EXPECT_EQ(pdfPages(file), 1) << file.toStdString();
    }
    // The first one moved leaves the others where they are.
    ASSERT_TRUE(QFile::rename(library->libraryFolder() + QStringLiteral("/Stored_document_1.pdf"),
                              library->libraryFolder() + QStringLiteral("/Moved.pdf")));
    EXPECT_EQ(pdfPages(library->libraryFolder() + QStringLiteral("/Stored_document_2.pdf")), 1);
    EXPECT_EQ(QDir(library->libraryFolder()).entryList({".stored-document*"}, QDir::Files | QDir::Hidden),
              QStringList());
}
