#pragma once
// The library fixture's contents as a list shows them: the store's own search with the list keys,
// made once per test program (in the fixture's time zone).

#include "QVDBManager/ContentQuery.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/StackSearches.h"
#include "QVDBManager/TransactionContext.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/TestEnv.h"

#include <QList>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace libraryrecords {

struct Library {
    std::unique_ptr<qv::testing::LibraryFixture> fixture;
    QVariantList listed;  // outside the trash, in the store's order
    QVariantList trashed; // in the trash
};

// The store's records as a list shows them: the scan information included.
inline QVariantList listRecords(qv::testing::LibraryFixture& fixture, bool trash) {
    QVariantList out;
    auto query = qv::db::QVContentQueryPredicate::queryAllContents(trash);
    query.keysToFetch = qv::db::ItemKey::contentKeysForUI();
    query.KeysOfRelationToFetch = qv::db::QVContentQueryPredicate::KeysOfRelation{
        {qv::db::ItemKey::scanInfoKey, qv::db::ItemKey::scanInfoKeysForUI()}};
    for (const QVariantMap& chunk :
         qv::db::StackSearches::searchContentsForUI(fixture.stack(), query, {}, {}))
        out << qv::db::StackSearches::decodeChunk(chunk.value(qv::db::kFetchedResultsKey).toByteArray());
    return out;
}

inline std::unique_ptr<qv::testing::LibraryFixture> makeFixture(const char* name) {
    QString error;
    auto fixture =
        qv::testing::LibraryFixture::make(QString::fromStdString(qv::testing::makeTempDir(name)), &error);
    if (!fixture) ADD_FAILURE() << error.toStdString();
    return fixture;
}

// Adds `count` documents to the fixture's store, created every `step` seconds from `start`; every
// `undatedEvery`-th has no scan information.
inline void addDocuments(qv::testing::LibraryFixture& fixture, int count, const QDateTime& start, int step,
                         int undatedEvery) {
    fixture.stack().performAndWait([&](qv::db::TransactionContext& t) {
        for (int i = 0; i < count; ++i) {
            auto content = t.create<qv::db::QVContentMO>(qv::db::QVEntityName::document);
            const QDateTime date = start.addSecs(qint64(i) * step);
            content->setValue("title", QStringLiteral("Generated %1").arg(i, 5, 10, QLatin1Char('0')));
            content->setValue("fileName", QStringLiteral("generated-%1.pdf").arg(i));
            content->setValue("fileType", 1);
            content->setValue("createDate", date);
            content->setValue("modifiedDate", date);
            content->setValue("processStatus", qv::db::QVContentProcessStatus::finished);
            if (i % undatedEvery == 0) continue;
            auto scan = t.create<qv::db::QVScanInfoMO>();
            scan->setValue("createDate", date);
            content->setObject("scanInfo", scan);
        }
    });
}

inline const Library& library() {
    static const Library made = [] {
        Library out;
        out.fixture = makeFixture("library");
        if (!out.fixture) return out;
        out.listed = listRecords(*out.fixture, false);
        out.trashed = listRecords(*out.fixture, true);
        return out;
    }();
    return made;
}

} // namespace libraryrecords

namespace contentarea {

// A library fixture of its own and the records of its contents outside the trash, as lists get them.
inline void makeLibrary(qv::testing::LibraryFixture*& library, QList<QVariantMap>& records) {
    library = libraryrecords::makeFixture("library").release();
    ASSERT_TRUE(library);
    for (const QVariant& v : libraryrecords::listRecords(*library, false))
        records << v.toMap();
}

} // namespace contentarea
