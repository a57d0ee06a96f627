#pragma once
// An object context: the identity map of the objects one user of the store works with, and the
// fetch operations over it. A transaction's context writes through the store's one writer
// connection inside the open write transaction; a reading context (the stack's main context, or a
// fresh one for a search) reads saved data only, on read-only connections.
//
// A context's operations lock it, so the shared main context may be asked from any thread; its
// objects, though, load relationships lazily, so a thread that works with them does so inside
// performAndWait (DataStackManager::syncSearchForUI) or uses a context of its own.

#include "QVDBManager/CoreDataError.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/ManagedObject.h"

#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace qv::db {

namespace detail {
class Connection;
class StoreCore;
class RowReader;
} // namespace detail

// A sectioned fetch's result: exactly one of error or results is present; results hold the list,
// or, when a section key was given, the sections in order of first appearance.
struct QVDB_EXPORT SectionedFetchResult {
    std::optional<QVCoreDataError> error;
    std::optional<std::vector<ObjectPtr>> list;
    std::optional<std::vector<std::pair<QVariant, std::vector<ObjectPtr>>>> sections;
};

struct QVDB_EXPORT FetchResults {
    std::vector<ObjectPtr> objects;
    QList<QVariantMap> dictionaries;
    qint64 count = 0;
};

class QVDB_EXPORT ObjectContext {
public:
    ~ObjectContext();
    ObjectContext(const ObjectContext&) = delete;

    bool isWritable() const { return writable_; }
    // A transaction's context while its transaction runs (until the commit or rollback); its
    // objects can be changed only then.
    bool isInTransaction() const { return inTransaction_; }
    const QString& storeUUID() const;

    // Runs `block` with the context held (reading contexts are shared between threads).
    void performAndWait(const std::function<void()>& block);

    // --- The fetch operations (the store's fetchable interface) ---

    // 1, 2: the context's instance of an object or id; none when it cannot be loaded or is of
    // another class. An unsaved object of this context is returned as it is.
    template <typename T = ManagedObject> std::shared_ptr<T> fetchExistingObject(const ObjectPtr& object) {
        return std::dynamic_pointer_cast<T>(existingObject(object));
    }
    template <typename T = ManagedObject> std::shared_ptr<T> fetchExistingObject(const ObjectID& id) {
        return std::dynamic_pointer_cast<T>(existingObject(id));
    }
    // 3, 4: the objects that load, in input order.
    template <typename T = ManagedObject>
    std::vector<std::shared_ptr<T>> fetchExistingObjects(const std::vector<ObjectPtr>& objects) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& o : objects)
            if (auto t = fetchExistingObject<T>(o)) out.push_back(t);
        return out;
    }
    template <typename T = ManagedObject>
    std::vector<std::shared_ptr<T>> fetchExistingObjects(const std::vector<ObjectID>& ids) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& i : ids)
            if (auto t = fetchExistingObject<T>(i)) out.push_back(t);
        return out;
    }
    // 5, 6: from id texts; texts that name no object of this store are dropped.
    template <typename T = ManagedObject>
    std::shared_ptr<T> fetchExistingObject(const QString& stringObjectID) {
        auto id = managedObjectID(stringObjectID);
        return id ? fetchExistingObject<T>(*id) : nullptr;
    }
    template <typename T = ManagedObject>
    std::vector<std::shared_ptr<T>> fetchExistingObjects(const QStringList& stringObjectIDs) {
        std::vector<ObjectID> ids;
        for (auto& s : stringObjectIDs)
            if (auto id = managedObjectID(s)) ids.push_back(*id);
        return fetchExistingObjects<T>(ids);
    }
    // 7: counts the matches; failure: internalError "fetchCount(for:)".
    qint64 fetchCount(const FetchRequest& request);
    // 8: the largest integer value of the attribute among the matches; 0 when there is none.
    qint64 fetchMaxValue(const QVItemAttributeKey& key, const PredicatePtr& predicate = nullptr);
    // 9: objects, dictionaries or a count as the request says; failure: internalError
    // "fetchResults(_:)". Nothing found gives an empty list.
    FetchResults fetchResults(const FetchRequest& request);
    std::vector<ObjectPtr> fetchObjects(const FetchRequest& request) { return fetchResults(request).objects; }
    template <typename T> std::vector<std::shared_ptr<T>> fetchObjects(const FetchRequest& request) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& o : fetchResults(request).objects)
            if (auto t = std::dynamic_pointer_cast<T>(o)) out.push_back(t);
        return out;
    }
    QList<QVariantMap> fetchDictionaries(const FetchRequest& request);
    // 10: never throws; the handler is called once before the operation returns.
    void fetchResults(const FetchRequest& request, const std::optional<QString>& sectionNameKeyPath,
                      const std::function<void(const SectionedFetchResult&)>& completionBlock);
    // 11: reloads every registered object from the store, keeping unsaved changes.
    void refreshAndMergeAllObjects();
    // 12: the one Label of that name; none for no match or several.
    std::shared_ptr<ManagedObject> label(const QString& name);

    // The id of a text of this store's form; nullopt for other texts or other stores.
    std::optional<ObjectID> managedObjectID(const QString& uriText) const;

    // Objects registered in the context.
    std::vector<ObjectPtr> registeredObjects() const;
    bool hasChanges() const;
    std::vector<ObjectPtr> insertedObjects() const;
    std::vector<ObjectPtr> updatedObjects() const;
    std::vector<ObjectPtr> deletedObjects() const;

private:
    friend class ManagedObject;
    friend class TransactionContext;
    friend class DataStackManager;
    friend struct ObjectAccess;
    friend class detail::StoreCore;

    ObjectContext(std::shared_ptr<detail::StoreCore> store, bool writable);

    ObjectPtr existingObject(const ObjectPtr& object);
    ObjectPtr existingObject(const ObjectID& id);

    // Writing (transaction contexts only).
    ObjectPtr insertObject(const EntityDescription& entity);
    void deleteObject(ManagedObject* object);
    void flush();
    void prepareForCommit(); // willSave hooks, then flush
    void didCommit();        // ids become permanent, change tracking resets

    // Loading.
    ManagedObject* registerRow(detail::RowReader& row, const EntityDescription& root);
    void fillFromRow(ManagedObject* o, detail::RowReader& row);
    ManagedObject* objectForKey(const EntityDescription& root, qint64 pk);
    void loadToMany(ManagedObject* o, const RelationshipDescription& r);
    void prefetchToMany(const std::vector<ObjectPtr>& objects, const QString& name);
    ManagedObject* loadInverseToOne(ManagedObject* o, const RelationshipDescription& r);
    void noteChanged(ManagedObject* o);
    void applyStaleKeys(bool force = false);

    template <typename F> auto withConnection(bool savedOnly, F&& f);

    std::shared_ptr<detail::StoreCore> store_;
    bool writable_;
    std::atomic<bool> inTransaction_{false};
    mutable std::recursive_mutex mutex_;
    std::unordered_map<qint64, ObjectPtr> byKey_[kEntityCount]; // per root entity
    std::vector<ObjectPtr> unsaved_;                            // inserted, not yet flushed
    QHash<QString, ManagedObject*> byTemporaryID_;
    QSet<ManagedObject*> inserted_;
    QSet<ManagedObject*> updated_;
    QSet<ManagedObject*> deleted_;
    QSet<ManagedObject*> pending_;   // objects with writes not yet flushed
    std::vector<ObjectPtr> removed_; // deleted or refreshed away; kept alive for holders
    quint64 seenGeneration_ = 0;
    QHash<const EntityDescription*, QString> insertSql_;
    std::vector<ManagedObject*> registeredRaw() const;
};

} // namespace qv::db
