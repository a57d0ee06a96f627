#pragma once
// The store stack: one SQLite file in write-ahead mode, one writer connection used only on the
// stack's serial queue, read-only connections for everything that only reads, and the
// transaction runner.

#include "QVDBManager/TransactionContext.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace qv::db {

namespace detail {
class StoreCore;
}

class QVDB_EXPORT DataStackManager {
public:
    // The name of the notification posted (through qv::NotificationCenter, sender: the stack)
    // after every save that wrote objects; its user info is SaveInfo::userInfo().
    static QString didSaveNotificationName() {
        return QStringLiteral("QVDataStackManagerDidSaveNotification");
    }
    // The serial queue's label.
    static QString operationQueueLabel();

    // Opens the store at a file path, creating its folder and the file when they are missing, in
    // write-ahead mode, with the schema (missing tables and columns of an older file are added).
    // Throws QVCoreDataError: internalError (wrapping folderNotExists when the folder path is a
    // file, or the SQLite error).
    static std::unique_ptr<DataStackManager> create(const QString& storePath);
    // create() and, for a store that did not exist (or was a folder) or whose seeding never
    // committed (no version record), the status check and the seeding transaction (the new-store
    // seeder). Throws on any failure.
    static std::unique_ptr<DataStackManager> setUp(const QString& storePath);

    // The process-wide stack on defaultStoreURL(), made once on first use; null when it could not
    // be opened or its default options cannot be cached. Ends the process when there is no store
    // location or seeding a new store fails.
    static DataStackManager* shared();
    static std::optional<QString> defaultStoreURL();
    static void setDefaultStoreURL(std::optional<QString> fileURL);

    // What a new store receives in its first transaction. Without a seeder set, setUp() writes the
    // version record (1.0, 10.0, 1.0) and shared() what the shared-store seeder writes (the version
    // record when there is none). Set before the stack is made.
    static void setNewStoreSeeder(std::function<void(TransactionContext&)> seeder);
    static std::function<void(TransactionContext&)> newStoreSeeder();

    // --- What the layers above the model hand it (the model never calls up into them) ---
    // The store's domain layer sets these when the library loads: the shared stack's seeder (the
    // preset data), what shared() does once its store is open and seeded (caching the default
    // objects; a failure leaves shared() null), and what every new receipt receives after its own
    // defaults (the default options). Empty by default; setting an empty function removes one.
    static void setSharedStoreSeeder(std::function<void(TransactionContext&)> seeder);
    static void setSharedStoreOpenHandler(std::function<void(DataStackManager&)> handler);
    static void setReceiptInsertHook(std::function<void(QVReceiptMO&)> hook);
    static std::function<void(QVReceiptMO&)> receiptInsertHook();
    // Tables of a layer above in the store's file, which the model itself never reads: the
    // statements run in order, after the model's own tables, in the transaction that opens every
    // store, so they must be repeatable (CREATE TABLE IF NOT EXISTS ...). Registered under the
    // owner's name, replacing its earlier ones; an empty list removes them. Set before the stack is
    // made. The owner writes its tables with TransactionContext::execute and reads them with query().
    static void setExtraSchema(const QString& owner, QStringList statements);

    ~DataStackManager();
    DataStackManager(const DataStackManager&) = delete;

    const QString& storePath() const;
    QString storeURL() const;
    const QString& storeUUID() const;
    bool isNewStore() const { return isNewStore_; }

    // The main context: saved data, shared by readers; changes saved by transactions show in it
    // at its next use.
    ObjectContext& mainContext();
    // A fresh reading context for one search on any thread.
    std::shared_ptr<ObjectContext> newReadingContext();
    qv::SerialQueue& operationQueue();

    std::optional<ObjectID> managedObjectID(const QString& uriRepresentation) const;

    // --- Transactions ---
    // Runs the block on the serial queue in a new transaction and commits it. A block that fails
    // leaves nothing; an error other than QVCoreDataError arrives as internalError. Called from
    // inside a transaction it fails at once (param) instead of waiting for itself.
    template <typename F>
    auto performAndWait(F&& block, TransactionContext::DidSaveHandler didSaveHandler = {})
        -> std::invoke_result_t<F, TransactionContext&> {
        using R = std::invoke_result_t<F, TransactionContext&>;
        if constexpr (std::is_void_v<R>) {
            runTransaction([&](TransactionContext& t) { block(t); }, std::move(didSaveHandler),
                           "performAndWait(didSaveHandler:_:)");
        } else {
            std::optional<R> result;
            runTransaction([&](TransactionContext& t) { result.emplace(block(t)); },
                           std::move(didSaveHandler), "performAndWait(didSaveHandler:_:)");
            return std::move(*result);
        }
    }
    // Like performAndWait, but the commit does not wait for the disk: it is in the store's file at
    // once (another connection, or this program after a crash, reads it), and reaches the disk with
    // the next commit that waits (performAndWait's), which writes every earlier one with it. A power
    // cut or system crash before that may undo it. For a run of small changes made durable together.
    template <typename F>
    auto performAndWaitUnsynced(F&& block) -> std::invoke_result_t<F, TransactionContext&> {
        using R = std::invoke_result_t<F, TransactionContext&>;
        if constexpr (std::is_void_v<R>) {
            runTransaction([&](TransactionContext& t) { block(t); }, {}, "performAndWaitUnsynced(_:)", false);
        } else {
            std::optional<R> result;
            runTransaction([&](TransactionContext& t) { result.emplace(block(t)); }, {},
                           "performAndWaitUnsynced(_:)", false);
            return std::move(*result);
        }
    }
    // Runs the transaction like performAndWait and then reports through the callbacks on the main
    // queue (directly when there is no event loop); the did-save handler, too, is called there.
    void perform(std::function<QVariant(TransactionContext&)> block,
                 TransactionContext::DidSaveHandler didSaveHandler,
                 std::function<void(const QVariant&)> success,
                 std::function<void(const QVCoreDataError&)> failure);
    // A new transaction context outside the runner (for tests of context-level operations only;
    // it reads saved data and cannot write).
    std::unique_ptr<TransactionContext> transactionContext();

    // Runs one read-only statement with bound values on saved data (a read-only connection: it
    // never waits for the writer, and inside a transaction it does not see that transaction's
    // changes) and returns its rows, every column. Throws QVCoreDataError internalError, also for a
    // statement that would write.
    std::vector<QVariantList> query(const QString& sql, const QVariantList& values = {});

    // The status check run before every transaction and commit: the store's folder and file must
    // exist and be writable, the "-wal" and "-shm" files writable where they exist.
    void checkStoreStatus() const;

    // --- Fetches on the main context ---
    template <typename T = ManagedObject> std::shared_ptr<T> fetchExistingObject(const QString& id) {
        return mainContext().fetchExistingObject<T>(id);
    }
    qint64 fetchCount(const FetchRequest& r) { return mainContext().fetchCount(r); }
    qint64 fetchMaxValue(const QVItemAttributeKey& k, const PredicatePtr& p = nullptr) {
        return mainContext().fetchMaxValue(k, p);
    }
    FetchResults fetchResults(const FetchRequest& r) { return mainContext().fetchResults(r); }
    void refreshAndMergeAllObjects() { mainContext().refreshAndMergeAllObjects(); }
    // Runs a search on the main context, held for the call; returns its value or throws its error.
    template <typename F> auto syncSearchForUI(F&& searchHandler) -> std::invoke_result_t<F, ObjectContext&> {
        using R = std::invoke_result_t<F, ObjectContext&>;
        auto& c = mainContext();
        if constexpr (std::is_void_v<R>) {
            c.performAndWait([&] { searchHandler(c); });
        } else {
            std::optional<R> r;
            c.performAndWait([&] { r.emplace(searchHandler(c)); });
            return std::move(*r);
        }
    }

    // Observes the did-save notifications of this stack.
    qv::ObserverToken observeContextObjectsDidChange(std::function<void(const qv::Notification&)> callback);
    void removeObserver(qv::ObserverToken token);

    // Default objects per store and entity (filled by the owner of the defaults; read by the
    // business-card insert hook under "Region").
    static std::optional<ObjectID> cachedDefaultObjectID(const QString& storeUUID, const QString& entityName);
    static void setCachedDefaultObjectID(const QString& storeUUID, const QString& entityName,
                                         std::optional<ObjectID> id);

    // --- Test hooks ---
    // Decides whether a path is writable (default: access(W_OK)); CI runs as root.
    void setWritableCheck(std::function<bool(const QString& path)> check);
    // The n-th SQLite statement on the writer from now fails with `sqliteCode` (0: off).
    void injectStatementFailure(int nthStatement, int sqliteCode);
    // Caps the file's size in pages on the writer (PRAGMA max_page_count).
    void setMaxPageCount(qint64 pages);
    // Process-wide: called for every SELECT any store connection prepares, with its text and the
    // lines of its EXPLAIN QUERY PLAN (for tests and benchmarks of index use; costs a plan per
    // statement while set). An empty function turns it off.
    static void
    setQueryPlanObserver(std::function<void(const QString& sql, const QStringList& plan)> observer);

private:
    DataStackManager() = default;
    void runTransaction(const std::function<void(TransactionContext&)>& body,
                        TransactionContext::DidSaveHandler handler, const char* function, bool synced = true);

    std::shared_ptr<detail::StoreCore> core_;
    std::shared_ptr<ObjectContext> main_;
    std::unique_ptr<qv::SerialQueue> queue_;
    bool isNewStore_ = false;
};

// The store was seeded: seeding writes the version record in the same transaction as everything
// else, so a store without one never completed its seeding.
QVDB_EXPORT bool isStoreSeeded(DataStackManager& stack);

} // namespace qv::db
