/*
 * Keeps a durable record of file operations in a SQLite table, so that an interrupted one can be
 * finished or undone. A row starts in state 1 with its plan, moves to state 2 in the same
 * transaction as the caller's store change, and is deleted once the files are settled. Finished
 * rows can also wait in closed_, guarded by closedMutex_, until a later begin or flushClosed
 * deletes them. Rows still present at recovery are rolled back from state 1 and forward from state
 * 2.
 */
#include "register/files/FileJournal.h"

#include "qv/fs/FaultHooks.h"

#include <QVLog/QVLog.h>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>

namespace qv::reg {
namespace {

using db::ErrorKind;
using db::QVCoreDataError;

// AUTOINCREMENT keeps SQLite from reusing a deleted row's id. Staged file names contain that id,
// so a reused one could match another operation's leftovers.
const bool kRegistered = [] {
    db::DataStackManager::setExtraSchema(QStringLiteral("QVH_FILE_JOURNAL"),
                                         {QStringLiteral("CREATE TABLE IF NOT EXISTS QVH_FILE_JOURNAL ("
                                                         "Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, "
                                                         "Z_OPERATION TEXT NOT NULL, "
                                                         "Z_STATE INTEGER NOT NULL, "
                                                         "Z_PLAN BLOB NOT NULL)")});
    return true;
}();

// A store failure as the errno the file layer reports.
int errnoOf(const QVCoreDataError& e) {
    switch (e.kind().kind()) {
    case ErrorKind::dbNotWritable:
        return EACCES;
    case ErrorKind::dbNotExists:
        return ENOENT;
    case ErrorKind::internalError:
        try {
            // The wrapped exception can only be inspected by rethrowing it. An internalError
            // holding SQLITE_FULL becomes ENOSPC, which FileTransaction::run reports as out of
            // disk when a commit fails; an empty or unknown one ends as EIO.
            if (e.kind().error()) std::rethrow_exception(e.kind().error());
        } catch (const QVCoreDataError& inner) {
            return errnoOf(inner);
        } catch (const db::SQLiteError& s) {
            switch (s.primaryCode()) {
            case SQLITE_FULL:
                return ENOSPC;
            case SQLITE_PERM:
            case SQLITE_READONLY:
            case SQLITE_AUTH:
                return EACCES;
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                return EBUSY;
            default:
                return EIO;
            }
        } catch (...) {
        }
        return EIO;
    default:
        return EIO;
    }
}

// Passes the fault hooks for one journal write.
bool hook(const char* what, int* err) {
    if (int e = fs::faults::beforeChange(what)) {
        if (err) *err = e;
        return false;
    }
    return true;
}

// The constant false lets commit, close and flushClosed return this call directly.
bool failed(const char* what, const QVCoreDataError& e, int* err) {
    QV_LOG_ERROR("file journal", what, e.what());
    if (err) *err = errnoOf(e);
    return false;
}

// Deletes the rows in the caller's transaction.
void deleteRows(db::TransactionContext& t, const std::vector<qint64>& ids) {
    for (qint64 id : ids)
        t.execute(QStringLiteral("DELETE FROM QVH_FILE_JOURNAL WHERE Z_PK = ?"), {id});
}

} // namespace

std::optional<qint64> FileJournal::begin(const QString& operation, const QByteArray& plan, int* err,
                                         bool synced) {
    if (!hook("journal begin", err)) return std::nullopt;
    std::vector<qint64> done;
    {
        std::lock_guard lock(closedMutex_);
        // Working on a copy keeps the mutex free during the transaction, so closeLater does not
        // wait for the database.
        done = closed_;
    }
    try {
        auto write = [&](db::TransactionContext& t) {
            // Rows marked done go with this one: their deletion needs no commit of its own.
            deleteRows(t, done);
            return t
                .execute(QStringLiteral("INSERT INTO QVH_FILE_JOURNAL (Z_OPERATION, Z_STATE, Z_PLAN) "
                                        "VALUES (?, 1, ?) RETURNING Z_PK"),
                         {operation, plan})
                .at(0)
                .value(0)
                .toLongLong();
        };
        const qint64 id = synced ? stack_.performAndWait(write) : stack_.performAndWaitUnsynced(write);
        // Reached only if the transaction did not throw; after a failure the ids stay queued for
        // the next attempt.
        forget(done);
        return id;
    } catch (const QVCoreDataError& e) {
        failed("begin", e, err);
        return std::nullopt;
    }
}

// A false result alone does not prove that nothing was committed: FileTransaction::run also checks
// a flag set by afterCommit before it undoes the files.
bool FileJournal::commit(qint64 id, const std::function<void(db::TransactionContext&)>& storeChange,
                         std::function<void()> afterCommit, int* err) {
    if (!hook("journal commit", err)) return false;
    try {
        stack_.performAndWait([&](db::TransactionContext& t) {
            if (storeChange) storeChange(t);
            // The state test makes this a one-time step. For a row already committed or deleted,
            // RETURNING yields no rows, and the throw abandons storeChange's work too.
            const auto rows = t.execute(QStringLiteral("UPDATE QVH_FILE_JOURNAL SET Z_STATE = 2 "
                                                       "WHERE Z_PK = ? AND Z_STATE = 1 RETURNING Z_PK"),
                                        {id});
            if (rows.size() != 1)
                throw QVDB_ERROR(ErrorKind::makeManagedObjectNotExist(id), QStringLiteral("commit"));
            if (afterCommit) t.onCommit(std::move(afterCommit));
        });
    } catch (const QVCoreDataError& e) {
        return failed("commit", e, err);
    }
    return true;
}

// Deleting a missing row still succeeds, so a caller may simply repeat a failed close.
bool FileJournal::close(qint64 id, int* err) {
    if (!hook("journal close", err)) return false;
    try {
        stack_.performAndWait([&](db::TransactionContext& t) {
            t.execute(QStringLiteral("DELETE FROM QVH_FILE_JOURNAL WHERE Z_PK = ?"), {id});
        });
    } catch (const QVCoreDataError& e) {
        return failed("close", e, err);
    }
    return true;
}

// The id is held in memory only. If the process ends before the deletion, the row is still in the
// table and recovery rolls it forward again.
void FileJournal::closeLater(qint64 id) {
    std::lock_guard lock(closedMutex_);
    closed_.push_back(id);
}

bool FileJournal::flushClosed(int* err) {
    std::vector<qint64> done;
    {
        std::lock_guard lock(closedMutex_);
        done = closed_;
    }
    if (done.empty()) return true;
    if (!hook("journal close", err)) return false;
    try {
        stack_.performAndWait([&](db::TransactionContext& t) { deleteRows(t, done); });
    } catch (const QVCoreDataError& e) {
        return failed("close", e, err);
    }
    forget(done);
    return true;
}

// Removes just the given ids instead of clearing the list: if 4 and 5 were deleted while 6 was
// being queued, 6 remains.
void FileJournal::forget(const std::vector<qint64>& deleted) {
    std::lock_guard lock(closedMutex_);
    std::erase_if(closed_,
                  [&](qint64 id) { return std::find(deleted.begin(), deleted.end(), id) != deleted.end(); });
}

// No value means the table could not be read, while an empty vector means nothing is left to
// recover.
std::optional<std::vector<FileJournal::Row>> FileJournal::pending(int* err) const {
    std::vector<Row> rows;
    try {
        for (const auto& r : stack_.query(QStringLiteral("SELECT Z_PK, Z_STATE, Z_OPERATION, Z_PLAN "
                                                         "FROM QVH_FILE_JOURNAL ORDER BY Z_PK"))) {
            Row row;
            row.id = r.value(0).toLongLong();
            // Any state other than 2 counts as Prepared and is therefore rolled back.
            row.state = r.value(1).toInt() == 2 ? State::Committed : State::Prepared;
            row.operation = r.value(2).toString();
            row.plan = r.value(3).toByteArray();
            rows.push_back(std::move(row));
        }
    } catch (const QVCoreDataError& e) {
        failed("read", e, err);
        return std::nullopt;
    }
    return rows;
}

} // namespace qv::reg
