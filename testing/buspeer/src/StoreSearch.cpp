/*
 * Answers a search message from a document store, decoding the query before any store is opened
 * and keeping opened stores in a static table for later messages.
 */
#include "StoreSearch.h"

#include "QVDBManager/StackSearches.h"

#include <QHash>

#include <cstdio>
#include <memory>
#include <mutex>

namespace qv::buspeer {

QVariantMap storeSearchReply(const QString& storePath, const QVariantMap& message) {
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<qv::db::DataStackManager>> stacks;
    const QVariantMap failed{{"ERROR_CODE", -1}};
    const auto query = qv::db::QVContentQueryPredicate::fromDictionary(message.value("SEARCH").toMap());
    if (!query) return failed;
    try {
        std::shared_ptr<qv::db::DataStackManager> stack;
        {
            // Lookup and set-up share one lock, so two threads cannot both open the same path. The
            // search runs after the lock is released. A failed set-up is not stored, so the next
            // message tries again.
            std::lock_guard lock(mutex);
            stack = stacks.value(storePath);
            if (!stack) {
                stack = qv::db::DataStackManager::setUp(storePath);
                if (!stack) return failed;
                stacks.insert(storePath, stack);
            }
        }
        QVariantList files;
        for (const QVariantMap& chunk : qv::db::StackSearches::searchContentsForUI(*stack, *query, {}, {}))
            files << chunk;
        return {{"ERROR_CODE", 0}, {"FILES", files}};
    } catch (const std::exception& e) {
        // An exception becomes the failed reply here, so it does not escape into the caller's
        // message handler.
        std::fprintf(stderr, "qvbuspeer: search of %s failed: %s\n", qPrintable(storePath), e.what());
        return failed;
    }
}

} // namespace qv::buspeer
