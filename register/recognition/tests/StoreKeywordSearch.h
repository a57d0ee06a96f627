#pragma once

// The store's own search for the contents holding a keyword, widened by the engine's full-text
// search of the recognised texts, as the home application asks. Run in the calling process on the
// files of the user whose HOME and XDG_DATA_HOME the process has; best after the engine has ended.

#include "AIController.h"

#include "QVDBManager/ContentQuery.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/StackSearches.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <vector>

namespace qv::reg::testing {

// The contentIds found, or one line saying why the store could not be asked.
inline QStringList searchStoreByKeyword(const QString& keyword) {
    qv::db::DataStackManager* store = qv::db::DataStackManager::shared();
    if (!store) return {QStringLiteral("the store did not open")};
    qv::db::QVContentQueryPredicate query;
    query.addKeywordContains(keyword);
    auto fullText = [](const qv::db::QVContentQueryPredicate& q) {
        std::vector<QStringList> groups;
        for (const QString& k : q.allKeywords())
            groups.push_back({k});
        return qv::reg::AIController::shared().getContentIdList(groups).value_or(QStringList());
    };
    const auto found = store->syncSearchForUI([&](qv::db::ObjectContext&) {
        return qv::db::StackSearches::searchContents(*store, query, fullText, {});
    });
    QStringList ids;
    for (const auto& c : found)
        ids << c->value("contentId").toString();
    return ids;
}

// The same on the files of the user with this home and data folder. The store is opened once per
// process, so one test program asks of one user only.
inline QStringList searchUserStoreByKeyword(const QString& home, const QString& data,
                                            const QString& keyword) {
    ::setenv("HOME", QFile::encodeName(home).constData(), 1);
    ::setenv("XDG_DATA_HOME", QFile::encodeName(data).constData(), 1);
    return searchStoreByKeyword(keyword);
}

} // namespace qv::reg::testing
