/*
 * Runs the search described in a request and puts the found contents back into the same request as
 * dictionaries for the UI. The search map becomes a query; version 2 goes whole to the store's UI
 * search, while others are split into predicates whose results are merged. The ids passed in reach
 * the query through a getter, and are handed back when there are any. A closed store or an
 * unusable query is logged and thrown rather than shown as an empty result.
 */
#include "DBContentHandle.h"

#include "MessageValues.h"
#include "TaskInfoFromDazu.h"

#include "QVDBManager/ContentQuery.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/StackSearches.h"
#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <QSet>

namespace qv::reg {

using namespace qv::db;

namespace {

// The description goes to the log alone; the caller gets the general error. Being noreturn, it
// lets the code after a check rely on what was checked.
[[noreturn]] void searchFailed(const QString& description) {
    QVLOG_ERROR("searchContent catch exception. %s", qUtf8Printable(description));
    throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
}

QVContentQueryPredicate queryOf(const ActionInfo& info) {
    const QVariant search = info.value("_inSearch");
    if (search.typeId() != QMetaType::QVariantMap) searchFailed(QStringLiteral("no search description"));
    auto query = QVContentQueryPredicate::fromDictionary(search.toMap());
    if (!query) searchFailed(QStringLiteral("the search description is not a query"));
    return std::move(*query);
}

QVariantList chunksOf(const StackSearches::Chunks& chunks) {
    QVariantList out;
    for (const QVariantMap& c : chunks)
        out << c;
    return out;
}

void keepAIResults(ActionInfo& info, const std::optional<QStringList>& AIListIDs) {
    // An absent or empty list leaves the key unset.
    if (AIListIDs && !AIListIDs->isEmpty()) info.set("_outAIResults", *AIListIDs);
}

bool isCurrentVersion(const ActionInfo& info) {
    const QVariant search = info.value("_inSearch");
    if (search.typeId() != QMetaType::QVariantMap) return false;
    const QVariant v = search.toMap().value(QVContentQueryPredicate::kContentQueryAPIVersion);
    // Needs a plain number equal to 2. A request with no search map gives false above and then
    // fails in queryOf.
    return qv::plist::variantIsPlainNumber(v) && qv::plist::variantAsInteger(v) == 2;
}

} // namespace

void DBContentHandle::searchFiles(ActionInfo& info, const std::optional<QStringList>& AIListIDs,
                                  const std::function<bool()>& cancle) {
    const QStringList ids = AIListIDs.value_or(QStringList());
    // The getter holds its own copy of the ids and answers the same list for any query.
    const QVContentQueryPredicate::ContentIDsGetter idsGetter = [ids](const QVContentQueryPredicate&) {
        return ids;
    };
    DataStackManager* stack = DataStackManager::shared();
    // A store that cannot be opened is no empty result.
    if (!stack) searchFailed(QStringLiteral("the store is not open"));
    if (isCurrentVersion(info)) {
        QVLOG_INFO("searchAI Start");
        const QVContentQueryPredicate query = queryOf(info);
        try {
            info.set("_outFiles",
                     chunksOf(StackSearches::searchContentsForUI(*stack, query, idsGetter, cancle)));
        } catch (const std::exception& e) {
            searchFailed(QString::fromUtf8(e.what()));
        }
        keepAIResults(info, AIListIDs);
        QVLOG_INFO("searchAI End");
        return;
    }
    QVLOG_INFO("searchAI Start");
    const QVContentQueryPredicate query = queryOf(info);
    std::optional<std::vector<PredicatePtr>> predicates;
    try {
        predicates = query.predicateArrayForSearch(stack, idsGetter);
    } catch (const std::exception& e) {
        searchFailed(QString::fromUtf8(e.what()));
    }
    if (!predicates || predicates->empty()) searchFailed(QStringLiteral("the query gives no predicate"));
    const auto keyPaths = stringListOf(info.value("_relationshipKeyPaths"));
    const QVariantList files = stack->syncSearchForUI([&](ObjectContext&) {
        // Each content once, in the order first found.
        StackSearches::ContentList found;
        QSet<QString> seen;
        // If the first predicate finds 1 and 2 and the second finds 2 and 3, the result is 1, 2,
        // 3. The try stands inside the loop so that one failing predicate does not lose the
        // others' finds.
        for (const PredicatePtr& p : *predicates) {
            try {
                for (const auto& c : StackSearches::searchContents(*stack, p, keyPaths))
                    if (c && !seen.contains(c->stringObjectID())) {
                        seen.insert(c->stringObjectID());
                        found.push_back(c);
                    }
            } catch (const std::exception&) {
                // A predicate the store cannot run finds nothing.
            }
        }
        // On this path the cancel check is passed only to the conversion, not to the searches
        // above.
        return chunksOf(StackSearches::asDictionaryForUI(found, keyPaths, cancle));
    });
    info.set("_outFiles", files);
    keepAIResults(info, AIListIDs);
    QVLOG_INFO("searchAI End");
}

} // namespace qv::reg
