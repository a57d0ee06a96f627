#pragma once
// What to fetch: an entity, a predicate, an order, and the shape of the results.

#include "QVDBManager/AttributeKey.h"
#include "QVDBManager/Predicate.h"

#include <QStringList>

#include <vector>

namespace qv::db {

struct QVDB_EXPORT PropertyDescription {
    enum class Function { None, Max, Min, Sum, Count };
    QString name;    // the result dictionary's key
    QString keyPath; // a key path (may run over to-one relationships)
    Function function = Function::None;

    static PropertyDescription keyPathProperty(const QString& kp) { return {kp, kp, Function::None}; }
    static PropertyDescription expression(const QString& name, Function f, const QString& kp) {
        return {name, kp, f};
    }
};

struct QVDB_EXPORT FetchRequest {
    enum class ResultType { ManagedObjects, Dictionaries, Count };

    QString entityName;
    PredicatePtr predicate;
    std::vector<SortDescriptor> sortDescriptors;
    int fetchLimit = 0; // 0: no limit
    int fetchOffset = 0;
    bool includesSubentities = true;
    // false: only what was saved (read on a read-only connection; a transaction's own changes are
    // not seen).
    bool includesPendingChanges = true;
    ResultType resultType = ResultType::ManagedObjects;
    // Dictionary results: key paths or expressions; empty means every attribute.
    std::vector<PropertyDescription> propertiesToFetch;
    QStringList propertiesToGroupBy;
    bool returnsDistinctResults = false;
    // Accepted for compatibility; objects are always loaded whole.
    QStringList relationshipKeyPathsForPrefetching;
    bool returnsObjectsAsFaults = true;

    FetchRequest() = default;
    explicit FetchRequest(QString entity, PredicatePtr p = nullptr)
        : entityName(std::move(entity)), predicate(std::move(p)) {}
    explicit FetchRequest(QVEntityName entity, PredicatePtr p = nullptr)
        : FetchRequest(rawValue(entity), std::move(p)) {}
    template <typename T> static FetchRequest forClass(PredicatePtr p = nullptr) {
        return FetchRequest(T::entityName(), std::move(p));
    }
};

} // namespace qv::db
