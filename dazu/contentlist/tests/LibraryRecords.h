#pragma once

// A library fixture made under a temporary folder, and the content records of all its contents as
// the lists receive them.

#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/StackSearches.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/TestEnv.h"

#include <QList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace contentarea {

inline void makeLibrary(qv::testing::LibraryFixture*& library, QList<QVariantMap>& records) {
    QString error;
    library =
        qv::testing::LibraryFixture::make(QString::fromStdString(qv::testing::makeTempDir("library")), &error)
            .release();
    ASSERT_TRUE(library) << error.toStdString();
    auto query = qv::db::QVContentQueryPredicate::queryAllContents(false);
    query.keysToFetch = qv::db::ItemKey::contentKeysForUI();
    for (const QVariantMap& chunk :
         qv::db::StackSearches::searchContentsForUI(library->stack(), query, {}, {}))
        for (const QVariant& v :
             qv::db::StackSearches::decodeChunk(chunk.value(qv::db::kFetchedResultsKey).toByteArray()))
            records << v.toMap();
}

} // namespace contentarea
