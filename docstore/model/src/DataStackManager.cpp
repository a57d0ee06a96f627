/*
 * Opens a store file, brings its schema up to date, seeds it if needed and runs transactions on
 * it. Writes go through the core's one writer connection on a serial queue, while queries borrow a
 * connection from the reader pool. A transaction checks the files, runs the caller's block,
 * commits, and then tells the handler, the observers and the commit hooks. Hooks, the default
 * store URL and the cached default objects belong to the process and share one mutex. Hooks that
 * affect opening must be registered before the store is opened.
 */
#include "QVDBManager/DataStackManager.h"

#include "StoreCore.h"

#include "QVDBManager/Constants.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace qv::db {

using detail::Connection;

namespace {
// Guards the globals below and the hooks. It is not recursive, so code here copies a hook under
// the lock and calls it after letting go; a hook run under the lock would block as soon as it used
// one of the setters.
std::mutex gStaticMutex;
std::optional<QString> gDefaultStoreURL;
// Tells "not looked up yet" apart from "looked up, and there is no URL", which an empty
// gDefaultStoreURL alone cannot do.
bool gDefaultStoreURLRead = false;
// Keyed by store UUID and entity name, so that the default objects of two stores do not mix.
std::map<std::pair<QString, QString>, ObjectID> gDefaultObjects;

// The hooks live in a function's static so that a layer registering them while the library loads
// never runs before they are constructed.
struct Hooks {
    std::function<void(TransactionContext&)> newStoreSeeder;
    std::function<void(TransactionContext&)> sharedStoreSeeder;
    std::function<void(DataStackManager&)> sharedStoreOpened;
    std::function<void(QVReceiptMO&)> receiptInserted;
    std::map<QString, QStringList> extraSchema; // by owner
};
Hooks& hooks() {
    static Hooks h;
    return h;
}

bool defaultWritable(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// Runs inside the transaction that create has begun. The order matters: tables first, then columns
// that an older file lacks, then indexes, which may name a column just added, then the owners'
// extra statements. Those extra statements run again at every open, so each must tolerate having
// run before.
void migrate(Connection& c, const std::map<QString, QStringList>& extraSchema) {
    const Model& model = Model::shared();
    const QStringList statements = model.createStatements();
    for (const auto& s : statements)
        if (s.startsWith("CREATE TABLE")) c.exec(s);
    for (auto* root : model.rootEntities()) {
        QSet<QString> existing;
        {
            // Column 1 of table_info is the column's name. The block ends the statement's life
            // before the table is altered.
            auto s = c.prepare("PRAGMA table_info(\"" + root->name + "\")");
            while (s.step())
                existing.insert(s.column(1).toString());
        }
        for (const auto& [name, type] : model.tableColumns(*root))
            if (!existing.contains(name))
                c.exec(QString("ALTER TABLE \"%1\" ADD COLUMN \"%2\" %3").arg(root->name, name, type));
    }
    for (const auto& s : statements)
        if (s.startsWith("CREATE INDEX")) c.exec(s);
    for (const auto& [owner, list] : extraSchema)
        for (const auto& s : list)
            c.exec(s);
    // The folded copies of keyword texts: made for every row of a store that has none yet (its
    // columns were just added) or whose copies another folding made.
    QString foldVersion;
    {
        auto s = c.prepare("SELECT Z_VALUE FROM Z_METADATA WHERE Z_KEY = 'foldVersion'");
        if (s.step()) foldVersion = s.column(0).toString();
    }
    // The folded copies are already those of the current folding, so the cost of rewriting whole
    // tables is spared on an ordinary open.
    if (foldVersion == QString::number(detail::kFoldVersion)) return;
    for (auto* root : model.rootEntities()) {
        QStringList sets;
        for (const auto& [name, type] : model.tableColumns(*root))
            for (auto* e : model.entities())
                if (const auto* a = e->root() == root ? e->attribute(name) : nullptr; a && a->folded) {
                    // Sets the folded column from its source column in SQL. qv_fold is not built
                    // into SQLite, so the connection has to provide it.
                    sets << QString("\"%1\" = qv_fold(\"%2\", %3)")
                                .arg(a->foldedColumn(), a->name)
                                .arg(int(CaseDiacriticInsensitive));
                    // Entities with the same root share one table; stopping at the first match
                    // keeps a column from being assigned twice in the UPDATE.
                    break;
                }
        if (!sets.isEmpty()) c.exec(QString("UPDATE \"%1\" SET %2").arg(root->name, sets.join(", ")));
    }
    // Recorded after the copies and in the same transaction, so the version cannot be stored
    // without them.
    auto s = c.prepare("INSERT OR REPLACE INTO Z_METADATA (Z_KEY, Z_VALUE) VALUES ('foldVersion', ?)");
    s.bind(1, QString::number(detail::kFoldVersion));
    s.step();
}
} // namespace

// Counts saved records only, leaving pending changes out. A failing fetch throws, which callers
// must tell apart from "not seeded".
bool isStoreSeeded(DataStackManager& stack) {
    FetchRequest r(QVEntityName::dbVersionInfo);
    r.includesPendingChanges = false;
    return stack.fetchCount(r) > 0;
}

QString DataStackManager::operationQueueLabel() {
    return rawValue(QVBundleID::dbManager) + ".SerialQueue";
}

// Fixes the order of teardown, queue first and main context second, whatever order the members are
// declared in.
DataStackManager::~DataStackManager() {
    queue_.reset();
    main_.reset();
}

// Opens the file, creating it and its folder if missing, but does not seed it. The caller gets
// either a complete stack or an exception.
std::unique_ptr<DataStackManager> DataStackManager::create(const QString& storePath) {
    static const QString fn = QStringLiteral("coordinator(model:storeURL:)");
    const QString absolute = QFileInfo(storePath).absoluteFilePath();
    const QString folder = QFileInfo(absolute).absolutePath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists()) {
        if (!QDir().mkpath(folder))
            throw QVDB_ERROR(ErrorKind::makeInternalError(std::make_exception_ptr(
                                 std::runtime_error("cannot create the folder " + folder.toStdString()))),
                             fn);
    } else if (!folderInfo.isDir()) {
        // Something other than a folder stands where the folder should be. The precise error goes
        // inside an internalError, so callers find it as the underlying error.
        auto inner = QVDB_ERROR(ErrorKind::makeFolderNotExists(fileURLForPath(folder, true)), fn);
        throw QVDB_ERROR(ErrorKind::makeInternalError(std::make_exception_ptr(inner)), fn);
    }
    std::unique_ptr<DataStackManager> stack(new DataStackManager());
    auto core = std::make_shared<detail::StoreCore>(absolute);
    core->writableCheck = defaultWritable;
    try {
        core->writer = std::make_unique<Connection>(absolute, true);
        Connection& w = *core->writer;
        {
            auto s = w.prepare("PRAGMA journal_mode=WAL");
            if (!s.step() || s.column(0).toString().toLower() != "wal")
                throw SQLiteError(SQLITE_ERROR, "the store cannot run in write-ahead mode");
        }
        // In write-ahead mode FULL makes each commit wait for the disk. runTransaction lowers this
        // for a single transaction and then restores it.
        w.exec("PRAGMA synchronous=FULL");
        std::map<QString, QStringList> extraSchema;
        {
            std::lock_guard lock(gStaticMutex);
            extraSchema = hooks().extraSchema;
        }
        w.begin();
        migrate(w, extraSchema);
        {
            auto s = w.prepare("SELECT Z_VALUE FROM Z_METADATA WHERE Z_KEY = 'storeUUID'");
            if (s.step()) core->uuid = s.column(0).toString();
        }
        // Made once, at the first open, and read back from the file at later ones.
        if (core->uuid.isEmpty()) {
            core->uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            auto s = w.prepare("INSERT INTO Z_METADATA (Z_KEY, Z_VALUE) VALUES ('storeUUID', ?)");
            s.bind(1, core->uuid);
            s.step();
        }
        w.commit();
    } catch (const QVCoreDataError&) {
        throw;
    } catch (...) {
        // The writer is still null if opening the connection itself failed.
        if (core->writer) core->writer->rollback();
        throw QVDB_ERROR(ErrorKind::makeInternalError(std::current_exception()), fn);
    }
    stack->core_ = core;
    stack->main_ = std::shared_ptr<ObjectContext>(new ObjectContext(core, false));
    return stack;
}

std::unique_ptr<DataStackManager> DataStackManager::setUp(const QString& storePath) {
    const QFileInfo info(storePath);
    // Must be read before create, which makes the file; afterwards a new store would look like an
    // old one.
    const bool isNew = !info.exists() || info.isDir();
    auto stack = create(storePath);
    stack->isNewStore_ = isNew;
    // A store whose seeding never committed has no version record: it is seeded now.
    if (isNew || !isStoreSeeded(*stack)) {
        stack->checkStoreStatus();
        auto seeder = newStoreSeeder();
        stack->performAndWait([&](TransactionContext& t) { seeder(t); });
    }
    return stack;
}

void DataStackManager::setNewStoreSeeder(std::function<void(TransactionContext&)> seeder) {
    std::lock_guard lock(gStaticMutex);
    hooks().newStoreSeeder = std::move(seeder);
}

void DataStackManager::setSharedStoreSeeder(std::function<void(TransactionContext&)> seeder) {
    std::lock_guard lock(gStaticMutex);
    hooks().sharedStoreSeeder = std::move(seeder);
}

void DataStackManager::setSharedStoreOpenHandler(std::function<void(DataStackManager&)> handler) {
    std::lock_guard lock(gStaticMutex);
    hooks().sharedStoreOpened = std::move(handler);
}

void DataStackManager::setReceiptInsertHook(std::function<void(QVReceiptMO&)> hook) {
    std::lock_guard lock(gStaticMutex);
    hooks().receiptInserted = std::move(hook);
}

// Takes effect for stores opened afterwards, since create copies the statements when it migrates.
// An empty list removes the owner's entry; otherwise the new list replaces the old one.
void DataStackManager::setExtraSchema(const QString& owner, QStringList statements) {
    std::lock_guard lock(gStaticMutex);
    if (statements.isEmpty())
        hooks().extraSchema.erase(owner);
    else
        hooks().extraSchema[owner] = std::move(statements);
}

// Hands out a copy, so the caller runs the hook without holding the mutex. The result is empty if
// no hook is set.
std::function<void(QVReceiptMO&)> DataStackManager::receiptInsertHook() {
    std::lock_guard lock(gStaticMutex);
    return hooks().receiptInserted;
}

// Falls back to a seeder that just sets the database version, so callers can invoke the result
// without testing it for empty.
std::function<void(TransactionContext&)> DataStackManager::newStoreSeeder() {
    std::lock_guard lock(gStaticMutex);
    if (hooks().newStoreSeeder) return hooks().newStoreSeeder;
    return [](TransactionContext& t) { t.updateDBVersion(std::nullopt, DBVersion{1.0f, 10.0f, 1.0f}); };
}

std::optional<QString> DataStackManager::defaultStoreURL() {
    std::lock_guard lock(gStaticMutex);
    if (!gDefaultStoreURLRead) {
        gDefaultStoreURL = DefaultPathDirectory::storeURL();
        gDefaultStoreURLRead = true;
    }
    return gDefaultStoreURL;
}

// Marks the URL as read even when it is nullopt, so defaultStoreURL will not go back to the
// default path. shared() reads the URL once, so a call after that does not move the shared store.
void DataStackManager::setDefaultStoreURL(std::optional<QString> url) {
    std::lock_guard lock(gStaticMutex);
    gDefaultStoreURL = std::move(url);
    gDefaultStoreURLRead = true;
}

// Sets up the shared stack on the first call and returns the same pointer from then on. A missing
// URL or a failed seeding ends the process; a failure in create or in the open handler leaves null
// for good, because the once flag is spent, so callers must test the pointer. The seeder and the
// handler run inside call_once and must use the stack or transaction passed to them, not call
// shared() again.
DataStackManager* DataStackManager::shared() {
    static std::unique_ptr<DataStackManager> instance;
    static std::once_flag once;
    std::call_once(once, [] {
        const auto url = defaultStoreURL();
        if (!url) {
            std::fprintf(stderr, "Error loading model from bundle (%s:%d)\n", __FILE__, __LINE__);
            std::exit(EXIT_FAILURE);
        }
        const QString path = pathForFileURL(*url);
        const QFileInfo info(path);
        const bool isNew = !info.exists() || info.isDir();
        try {
            instance = create(path);
        } catch (...) {
            return;
        }
        instance->isNewStore_ = isNew;
        // A store whose seeding never committed has no version record and is seeded now; when the
        // check itself fails the store is left as it is.
        bool needsSeeding = isNew;
        if (!isNew) {
            try {
                needsSeeding = !isStoreSeeded(*instance);
            } catch (...) {
                needsSeeding = false;
            }
        }
        if (needsSeeding) {
            try {
                instance->checkStoreStatus();
                std::function<void(TransactionContext&)> seeder;
                {
                    std::lock_guard lock(gStaticMutex);
                    // Reads the hook directly because newStoreSeeder() would supply its fallback
                    // and so hide sharedStoreSeeder. The fallback is asked for after the lock is
                    // released, since that function takes the same mutex.
                    seeder = hooks().newStoreSeeder ? hooks().newStoreSeeder : hooks().sharedStoreSeeder;
                }
                if (!seeder) seeder = newStoreSeeder();
                instance->performAndWait([&](TransactionContext& t) { seeder(t); });
            } catch (...) {
                std::fprintf(stderr, "Failure to create preset data! (%s:%d)\n", __FILE__, __LINE__);
                std::exit(EXIT_FAILURE);
            }
        }
        std::function<void(DataStackManager&)> opened;
        {
            std::lock_guard lock(gStaticMutex);
            opened = hooks().sharedStoreOpened;
        }
        try {
            if (opened) opened(*instance);
        } catch (...) {
            // A handler that throws discards the stack, and shared() then returns null.
            instance.reset();
        }
    });
    return instance.get();
}

const QString& DataStackManager::storePath() const {
    return core_->path;
}
QString DataStackManager::storeURL() const {
    return fileURLForPath(core_->path, false);
}
const QString& DataStackManager::storeUUID() const {
    return core_->uuid;
}

ObjectContext& DataStackManager::mainContext() {
    return *main_;
}

std::shared_ptr<ObjectContext> DataStackManager::newReadingContext() {
    return std::shared_ptr<ObjectContext>(new ObjectContext(core_, false));
}

// Created on first use. The mutex keeps two threads from each making a queue, which would break
// the one-at-a-time use of the writer.
qv::SerialQueue& DataStackManager::operationQueue() {
    static std::mutex m;
    std::lock_guard lock(m);
    if (!queue_) queue_ = std::make_unique<qv::SerialQueue>(operationQueueLabel().toStdString());
    return *queue_;
}

// A temporary ID is refused as if it were unknown, so a caller gets permanent IDs or nothing.
std::optional<ObjectID> DataStackManager::managedObjectID(const QString& uri) const {
    auto id = main_->managedObjectID(uri);
    if (!id || id->isTemporaryID()) return std::nullopt;
    return id;
}

// Reads through a pooled connection and does not enter the operation queue, so it sees committed
// data and not the changes of a transaction still running.
std::vector<QVariantList> DataStackManager::query(const QString& sql, const QVariantList& values) {
    try {
        auto lease = core_->readers.acquire();
        return lease->rows(sql, values);
    } catch (...) {
        throw QVDB_ERROR(ErrorKind::makeInternalError(std::current_exception()), "query(_:values:)");
    }
}

// Throws on the first problem found, going from folder to store file to companions. The folder
// must be writable as well as the file, because SQLite creates its -wal and -shm files there.
void DataStackManager::checkStoreStatus() const {
    static const QString guardFn = QStringLiteral("_guardExistsAndWriatable(at:isFolder:)");
    static const QString companionFn = QStringLiteral("_guardFileWritableIfExists(at:)");
    const auto& writable = core_->writableCheck;
    const QString file = core_->path;
    const QString folder = QFileInfo(file).absolutePath();
    {
        const QFileInfo fi(folder);
        if (!fi.exists() || !fi.isDir())
            throw QVDB_ERROR(ErrorKind::makeDbNotExists(fileURLForPath(folder, true)), guardFn);
        if (!writable(folder))
            throw QVDB_ERROR(ErrorKind::makeDbNotWritable(fileURLForPath(folder, true)), guardFn);
    }
    {
        const QFileInfo fi(file);
        if (!fi.exists() || fi.isDir())
            throw QVDB_ERROR(ErrorKind::makeDbNotExists(fileURLForPath(file, false)), guardFn);
        if (!writable(file))
            throw QVDB_ERROR(ErrorKind::makeDbNotWritable(fileURLForPath(file, false)), guardFn);
    }
    // For a store "a.sqlite" these are "a.sqlite-wal" and "a.sqlite-shm". They may be absent, as
    // SQLite makes them when it needs them, so only an existing one has to be writable.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString companion = file + suffix;
        const QFileInfo fi(companion);
        if (fi.exists() && !fi.isDir() && !writable(companion))
            throw QVDB_ERROR(ErrorKind::makeDbNotWritable(fileURLForPath(companion, false)), companionFn);
    }
}

std::unique_ptr<TransactionContext> DataStackManager::transactionContext() {
    return std::unique_ptr<TransactionContext>(
        new TransactionContext(*this, std::shared_ptr<ObjectContext>(new ObjectContext(core_, false))));
}

// Runs the body on the operation queue and waits for it to finish. The outcome is a commit if
// something changed, a rollback if nothing did, or a rollback and an exception on failure. The
// handler, observers and hooks hear of a commit only.
void DataStackManager::runTransaction(const std::function<void(TransactionContext&)>& body,
                                      TransactionContext::DidSaveHandler handler, const char* function,
                                      bool synced) {
    const QString fn = QString::fromLatin1(function);
    auto& queue = operationQueue();
    // Waiting on the queue from within the queue would never end, so a nested transaction is
    // refused before anything is touched.
    if (queue.isCurrent())
        throw QVDB_ERROR(
            ErrorKind::makeParam(QStringLiteral("A transaction cannot be started inside a transaction")), fn);
    checkStoreStatus();
    // Carries a failure out of the queued block, so that the exception is thrown in the caller,
    // after the cleanup on the queue is done.
    std::exception_ptr error;
    const bool ran = queue.sync([&] {
        Connection& w = *core_->writer;
        auto ctx = std::shared_ptr<ObjectContext>(new ObjectContext(core_, true));
        TransactionContext tc(*this, ctx);
        if (handler) tc.subscribe(handler);
        bool committed = false;
        // The writer waits for the disk at every commit but this one's.
        struct SyncMode {
            Connection& w;
            bool unsynced;
            SyncMode(Connection& c, bool deferred) : w(c), unsynced(deferred) {
                // In write-ahead mode NORMAL commits without waiting for the disk: a power cut may
                // lose this transaction, but the file stays consistent.
                if (unsynced) w.exec("PRAGMA synchronous=NORMAL");
            }
            ~SyncMode() {
                if (!unsynced) return;
                // An exception leaving a destructor would end the program, so a failure to restore
                // the setting is swallowed.
                try {
                    w.exec("PRAGMA synchronous=FULL");
                } catch (...) {
                }
            }
        };
        std::optional<SyncMode> mode; // back to waiting once the transaction is over
        try {
            mode.emplace(w, !synced);
            w.begin();
            ctx->inTransaction_ = true;
            body(tc);
            // A store error the block caught still fails the transaction.
            if (w.isPoisoned()) std::rethrow_exception(w.poison());
            // ranWrites_ covers writes that leave no changed objects in the context; without it
            // they would be rolled back as if nothing had happened.
            if (ctx->hasChanges() || tc.ranWrites_) {
                // Checked a second time because the files may have been removed or made read-only
                // while the body ran.
                checkStoreStatus();
                ctx->prepareForCommit();
                w.commit();
                committed = true;
            } else {
                w.rollback();
            }
        } catch (...) {
            error = std::current_exception();
            w.rollback();
        }
        // The transaction is over on every path by now, so the setting can go back to FULL before
        // handlers and hooks run.
        mode.reset();
        ctx->inTransaction_ = false;
        if (!committed) return;
        // Copied before didCommit, so the lists describe the context as it was at the commit.
        const auto inserted = ctx->insertedObjects();
        const auto updated = ctx->updatedObjects();
        const auto deleted = ctx->deletedObjects();
        ctx->didCommit();
        // Rows are identified by root entity and primary key, as entities with the same root share
        // a table. Updated and deleted rows are recorded, inserted ones are not.
        std::vector<detail::StoreCore::Key> keys;
        for (const auto* list : {&updated, &deleted})
            for (const auto& o : *list)
                keys.push_back({int(o->entity().root()->entity), o->objectID().primaryKey});
        core_->recordCommit(std::move(keys));
        // Grouped by the object's own entity name, unlike the keys above, which use the root.
        SaveInfo info;
        for (const auto& o : inserted)
            info.inserted[o->entity().name].push_back(o);
        for (const auto& o : updated)
            info.updated[o->entity().name].push_back(o);
        for (const auto& o : deleted)
            info.deleted[o->entity().name].push_back(o);
        try {
            // The handler runs even when the info is empty, as after a transaction of direct
            // writes; the notification is posted only if there are objects to report.
            if (tc.didSaveHandler_) tc.didSaveHandler_(tc, info);
            if (!info.isEmpty())
                qv::NotificationCenter::defaultCenter().post(didSaveNotificationName(), this,
                                                             info.userInfo());
        } catch (...) {
            // The save has reached the file; an observer's failure does not undo it.
        }
        // Each hook has its own try, so one that fails does not keep the later ones from running.
        for (auto& hook : tc.onCommit_) {
            try {
                hook();
            } catch (...) {
            }
        }
    });
    // A false result means that the queue did not run the block, which is reported with the same
    // error as a nested call.
    if (!ran)
        throw QVDB_ERROR(
            ErrorKind::makeParam(QStringLiteral("A transaction cannot be started inside a transaction")), fn);
    if (error) throw QVDB_WRAP(error, fn);
}

// The transaction itself runs before this returns; only the callbacks are handed to the main
// queue. Exactly one of success and failure is chosen, and an error is dropped without a word if
// no failure callback was given.
void DataStackManager::perform(std::function<QVariant(TransactionContext&)> block,
                               TransactionContext::DidSaveHandler didSaveHandler,
                               std::function<void(const QVariant&)> success,
                               std::function<void(const QVCoreDataError&)> failure) {
    auto post = [](std::function<void()> f) {
        // Where the main queue does not accept the call, the callback runs at once on the current
        // thread, so it is not lost.
        if (!qv::mainQueueAsync(f)) f();
    };
    try {
        QVariant value;
        runTransaction([&](TransactionContext& t) { value = block(t); }, std::move(didSaveHandler),
                       "perform(_:didSaveHandler:success:failure:)");
        if (success) post([success, value] { success(value); });
    } catch (const QVCoreDataError& e) {
        if (failure) post([failure, e] { failure(e); });
    }
}

// Filtered by this stack as the sender, so commits of other stacks do not reach the callback. The
// notification is posted after the commit, from the operation queue.
qv::ObserverToken
DataStackManager::observeContextObjectsDidChange(std::function<void(const qv::Notification&)> cb) {
    return qv::NotificationCenter::defaultCenter().addObserver(didSaveNotificationName(), this,
                                                               std::move(cb));
}

void DataStackManager::removeObserver(qv::ObserverToken token) {
    qv::NotificationCenter::defaultCenter().removeObserver(token);
}

std::optional<ObjectID> DataStackManager::cachedDefaultObjectID(const QString& storeUUID,
                                                                const QString& entityName) {
    std::lock_guard lock(gStaticMutex);
    auto it = gDefaultObjects.find({storeUUID, entityName});
    if (it == gDefaultObjects.end()) return std::nullopt;
    return it->second;
}

// Passing nullopt forgets the entry, so the next lookup for that store and entity finds nothing.
void DataStackManager::setCachedDefaultObjectID(const QString& storeUUID, const QString& entityName,
                                                std::optional<ObjectID> id) {
    std::lock_guard lock(gStaticMutex);
    if (id)
        gDefaultObjects[{storeUUID, entityName}] = *id;
    else
        gDefaultObjects.erase({storeUUID, entityName});
}

// An empty function restores the default test. checkStoreStatus calls the check without testing
// it, so it must not be left empty.
void DataStackManager::setWritableCheck(std::function<bool(const QString&)> check) {
    core_->writableCheck = check ? std::move(check) : std::function<bool(const QString&)>(defaultWritable);
}

// Goes through the queue so that the writer is not touched while a transaction is using it.
void DataStackManager::injectStatementFailure(int n, int code) {
    operationQueue().sync([&] { core_->writer->injectFailure(n, code); });
}

void DataStackManager::setQueryPlanObserver(
    std::function<void(const QString&, const QStringList&)> observer) {
    detail::setQueryPlanObserver(std::move(observer));
}

// Limits how far the file can grow: with pages of 4096 bytes, 100 pages allow 409600 bytes, and a
// write needing more fails as if the disk were full. SQLite does not set the limit below the
// current size and does not store it in the file, so it lasts as long as the writer connection.
void DataStackManager::setMaxPageCount(qint64 pages) {
    operationQueue().sync([&] { core_->writer->exec(QString("PRAGMA max_page_count=%1").arg(pages)); });
}

} // namespace qv::db
