#pragma once
// One transaction: the operations a transaction's block uses to create, update, delete and fetch
// objects. Nothing reaches the file until the block returns and the commit succeeds.
//
// Design notes
//
// States of a transaction (DataStackManager::runTransaction drives them, on the stack's serial
// queue, one transaction at a time):
//   open       BEGIN IMMEDIATE has run on the writer; the block runs. Writes collect in the
//              context's identity map and are flushed into the open SQLite transaction before
//              every fetch, so fetches see the transaction's own inserts and not its deletes.
//   poisoned   any SQLite error inside the block (even one the block caught) marks the writer; the
//              next statement and the commit fail with that error. SQLite may have rolled back on
//              its own: the writer checks autocommit before every statement.
//   committed  willSave hooks ran, the last flush and COMMIT succeeded; temporary ids become
//              permanent, the did-save handler and the save notification run, then the onCommit
//              hooks in order. Their failures do not undo the save.
//   ended      rolled back (the block threw, or nothing changed) or committed. From here on the
//              context refuses writes: setting a value or relationship of one of its objects, and
//              creating or deleting through it, throw param (so do writes to objects of a reading
//              context). Attributes stay readable; relationships read while the context lives
//              (the did-save handler), and throw param once it is gone.
//
// Invariants
//   - no temporary object id leaves the transaction; after the commit every object's id names
//     its row;
//   - a failed transaction leaves the file exactly as before and runs no onCommit hook;
//   - a transaction started inside a transaction fails at once (param) instead of deadlocking;
//   - file facts (stat, page counts) are probed before the transaction, never inside it.

#include "QVDBManager/Entities.h"
#include "QVDBManager/Generators.h"
#include "QVDBManager/ObjectContext.h"

#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>

namespace qv::db {

class DataStackManager;

// What a save wrote, per entity (the objects belong to the finished transaction's context and
// carry their permanent ids).
struct QVDB_EXPORT SaveInfo {
    std::map<QString, std::vector<ObjectPtr>> inserted;
    std::map<QString, std::vector<ObjectPtr>> updated;
    std::map<QString, std::vector<ObjectPtr>> deleted;

    bool isEmpty() const { return inserted.empty() && updated.empty() && deleted.empty(); }
    // {"inserted"|"updated"|"deleted": {entity name: [object-id text, ...]}}
    QVariantMap userInfo() const;
};

struct QVDB_EXPORT DBVersion {
    float dbVersion = 0;
    float dbLevel = 0;
    float dbRelease = 0;
};

class QVDB_EXPORT TransactionContext {
public:
    using DidSaveHandler = std::function<void(TransactionContext&, const SaveInfo&)>;

    ~TransactionContext();
    TransactionContext(const TransactionContext&) = delete;

    ObjectContext& context() { return *context_; }
    DataStackManager& stack() { return *stack_; }

    // --- Creatable ---
    // Inserts a new object (its insert hook runs first), then calls the setter.
    template <typename T> std::shared_ptr<T> create(const std::function<void(T&)>& attributeSetter = {}) {
        auto o = std::dynamic_pointer_cast<T>(insert(T::entityName()));
        if (!o) throw notSupported(T::entityName());
        if (attributeSetter) attributeSetter(*o);
        return o;
    }
    ObjectPtr create(QVEntityName entity) { return insert(rawValue(entity)); }
    template <typename T> std::shared_ptr<T> create(QVEntityName entity) {
        return std::dynamic_pointer_cast<T>(insert(rawValue(entity)));
    }

    // --- Updatable ---
    template <typename T>
    std::shared_ptr<T> update(const ObjectID& id, const std::function<void(T&)>& attributeSetter) {
        auto o = context_->fetchExistingObject<T>(id);
        if (!o || o->isDeleted())
            throw notExist(id.uriRepresentation(), "update(_:objectID:attributeSetter:)");
        if (attributeSetter) attributeSetter(*o);
        return o;
    }
    template <typename T>
    std::shared_ptr<T> update(const ObjectPtr& object, const std::function<void(T&)>& attributeSetter) {
        auto o = object ? context_->fetchExistingObject<T>(object) : nullptr;
        if (!o || o->isDeleted())
            throw notExist(object ? object->stringObjectID() : QString(), "update(object:attributeSetter:)");
        if (attributeSetter) attributeSetter(*o);
        return o;
    }
    template <typename T>
    std::vector<std::shared_ptr<T>> update(const PredicatePtr& predicate,
                                           const std::function<void(T&)>& attributeSetter) {
        auto list = context_->fetchObjects<T>(FetchRequest::forClass<T>(predicate));
        if (attributeSetter)
            for (auto& o : list)
                attributeSetter(*o);
        return list;
    }

    // --- Deletable --- (objects that cannot be loaded are skipped)
    void deleteObject(const ObjectPtr& object);
    void deleteObjects(const std::vector<ObjectPtr>& objects);
    void deleteObjectIDs(const std::vector<ObjectID>& ids);
    void deleteStringObjectIDs(const QStringList& ids);
    template <typename T> void deleteMatching(const PredicatePtr& predicate) {
        deleteObjects(context_->fetchObjects(FetchRequest::forClass<T>(predicate)));
    }

    // --- Fetchable (on the transaction's context) ---
    template <typename T = ManagedObject> std::shared_ptr<T> fetchExistingObject(const ObjectPtr& o) {
        return context_->fetchExistingObject<T>(o);
    }
    template <typename T = ManagedObject> std::shared_ptr<T> fetchExistingObject(const ObjectID& id) {
        return context_->fetchExistingObject<T>(id);
    }
    template <typename T = ManagedObject>
    std::shared_ptr<T> fetchExistingObject(const QString& stringObjectID) {
        return context_->fetchExistingObject<T>(stringObjectID);
    }
    template <typename T = ManagedObject>
    std::vector<std::shared_ptr<T>> fetchExistingObjects(const QStringList& stringObjectIDs) {
        return context_->fetchExistingObjects<T>(stringObjectIDs);
    }
    qint64 fetchCount(const FetchRequest& r) { return context_->fetchCount(r); }
    qint64 fetchMaxValue(const QVItemAttributeKey& k, const PredicatePtr& p = nullptr) {
        return context_->fetchMaxValue(k, p);
    }
    FetchResults fetchResults(const FetchRequest& r) { return context_->fetchResults(r); }
    template <typename T = ManagedObject>
    std::vector<std::shared_ptr<T>> fetchObjects(const FetchRequest& r) {
        return context_->fetchObjects<T>(r);
    }
    void fetchResults(const FetchRequest& r, const std::optional<QString>& section,
                      const std::function<void(const SectionedFetchResult&)>& completion) {
        context_->fetchResults(r, section, completion);
    }
    void refreshAndMergeAllObjects() { context_->refreshAndMergeAllObjects(); }
    std::shared_ptr<QVLabelMO> label(const QString& name) {
        return std::dynamic_pointer_cast<QVLabelMO>(context_->label(name));
    }

    // --- Did-save handler and after-commit side effects ---
    // The handler runs once the commit has reached the file, before the transaction returns;
    // a new handler replaces the previous one.
    void subscribe(DidSaveHandler didSaveHandler) { didSaveHandler_ = std::move(didSaveHandler); }
    // Side effects outside the store (file moves, messages) that must happen only when the
    // transaction commits; run in order after the commit, never after a failure.
    void onCommit(std::function<void()> hook) { onCommit_.push_back(std::move(hook)); }

    // --- Statements on the tables of the layers above (DataStackManager::setExtraSchema) ---
    // Runs one statement with bound values on the writer inside this transaction, after the
    // pending object writes, and returns its rows (a SELECT's or a RETURNING clause's). A statement
    // that changed rows makes the transaction commit even without object changes. Its SQLite error
    // poisons the transaction like any other (the block may catch it; the commit still fails); the
    // error arrives as internalError. The model's own tables are changed through objects only.
    std::vector<QVariantList> execute(const QString& sql, const QVariantList& values = {});

    // --- Generators ---
    void append(std::unique_ptr<QVGenerator> generator, GeneratorKind kind);
    template <typename G = IndexGenerator> G* generator(GeneratorKind kind) {
        auto it = generators_.find(rawValue(kind));
        return it == generators_.end() ? nullptr : dynamic_cast<G*>(it->second.get());
    }

    // --- Version record ---
    std::shared_ptr<QVDBVersionInfoMO> updateDBVersion(const std::optional<DBVersion>& current,
                                                       const DBVersion& newVersion);

private:
    friend class DataStackManager;
    TransactionContext(DataStackManager& stack, std::shared_ptr<ObjectContext> context);
    ObjectPtr insert(const QString& entityName);
    static QVCoreDataError notSupported(const QString& className);
    static QVCoreDataError notExist(const QString& id, const char* function);

    DataStackManager* stack_;
    std::shared_ptr<ObjectContext> context_;
    DidSaveHandler didSaveHandler_;
    std::vector<std::function<void()>> onCommit_;
    bool ranWrites_ = false; // execute() changed rows
    std::map<QString, std::unique_ptr<QVGenerator>> generators_;
};

} // namespace qv::db
