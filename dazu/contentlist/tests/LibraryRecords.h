#pragma once
// The library fixture's contents as a list shows them: the store's own search with the list keys,
// made once per test program (in the fixture's time zone).

#include "QVDBManager/ContentQuery.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/StackSearches.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/TestEnv.h"

#include <QVariantList>

#include <gtest/gtest.h>

namespace libraryrecords {

struct Library {
    std::unique_ptr<qv::testing::LibraryFixture> fixture;
    QVariantList listed;  // outside the trash, in the store's order
    QVariantList trashed; // in the trash
};

inline const Library& library() {
    static const Library made = [] {
        Library out;
        QString error;
        out.fixture = qv::testing::LibraryFixture::make(
            QString::fromStdString(qv::testing::makeTempDir("library")), &error);
        if (!out.fixture) {
            ADD_FAILURE() << error.toStdString();
            return out;
        }
        for (bool trash : {false, true}) {
            auto query = qv::db::QVContentQueryPredicate::queryAllContents(trash);
            query.keysToFetch = qv::db::ItemKey::contentKeysForUI();
            // The details a list shows, the scan information included.
            query.KeysOfRelationToFetch = qv::db::QVContentQueryPredicate::KeysOfRelation{
                {qv::db::ItemKey::scanInfoKey, qv::db::ItemKey::scanInfoKeysForUI()}};
            for (const QVariantMap& chunk :
                 qv::db::StackSearches::searchContentsForUI(out.fixture->stack(), query, {}, {}))
                (trash ? out.trashed : out.listed) << qv::db::StackSearches::decodeChunk(
                    chunk.value(qv::db::kFetchedResultsKey).toByteArray());
        }
        return out;
    }();
    return made;
}

} // namespace libraryrecords
