/*
 * Reads an SQLite file through one read-only connection that the whole process shares. open()
 * fills the shared object, execute() or prepareStatement() with the bind functions and
 * executeStatement() turn SQL into a SqliteResult already standing on its first row, and
 * moveNext() and fieldValue() walk the rest. Two locks are at work: g_holder guards the globals,
 * while the mutex from locker() is held around preparing in execute() and around each step.
 * release() drops the globals, after which a new open() can choose another file.
 */
#include "convert/engine/SqliteDB.h"

#include <QFile>

#include <sqlite3.h>

#include <cstdio>

namespace qv::convert {

namespace {

// The shared object and the lock, guarded by their own holder lock: the converter's threads may
// take and release the connection at the same time.
std::mutex g_holder;
std::shared_ptr<SqliteDB> g_instance;
std::shared_ptr<std::mutex> g_locker;
// Set once a lock has been made and not cleared by release(). It lets locker() tell "not made
// yet", where it makes one, from "released", where it returns null.
bool g_lockerTouched = false;

void say(const char* message) {
    std::printf("%s\n", message);
    std::fflush(stdout);
}

// Locks the process-wide lock while it exists.
class OptionalLock {
public:
    // Keeps its own share of the mutex, so a release() on another thread cannot destroy it while
    // it is locked. After a release the pointer is null and nothing is locked.
    OptionalLock() : m_lock(SqliteDB::locker()) {
        if (m_lock) m_lock->lock();
    }
    ~OptionalLock() { unlock(); }
    void unlock() {
        if (m_lock) m_lock->unlock();
        // Dropping the pointer makes a second call do nothing, so the destructor may follow an
        // explicit unlock().
        m_lock.reset();
    }

private:
    std::shared_ptr<std::mutex> m_lock;
};

// One statement prepared from the whole text; an empty text (or one of comments only) prepares no
// statement and counts as a failed preparation.
sqlite3_stmt* prepare(sqlite3* db, const QString& sql) {
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (!db || sqlite3_prepare_v2(db, text.constData(), -1, &stmt, nullptr) != SQLITE_OK || !stmt) {
        say("error prepare database");
        sqlite3_finalize(stmt);
        throw SqliteException(SqliteError::PrepareFailed);
    }
    return stmt;
}

} // namespace

std::optional<DBResult> dbResultFromRaw(int raw) {
    // The cast alone would accept a number with no matching case, so 3 or -1 must be turned away
    // first.
    if (raw < 0 || raw > 2) return std::nullopt;
    return DBResult(raw);
}

const char* toString(SqliteError error) {
    switch (error) {
    case SqliteError::CannotOpenDB:
        return "CannotOpenDB";
    case SqliteError::StatementIsNull:
        return "StatementIsNull";
    case SqliteError::DBFileNotFound:
        return "DBFileNotFound";
    case SqliteError::PrepareFailed:
        return "PrepareFailed";
    case SqliteError::NoFolderIdData:
        return "NoFolderIdData";
    case SqliteError::NoData:
        return "NoData";
    }
    return "";
}

SqliteResult::~SqliteResult() {
    finalize();
}

void SqliteResult::finalize() {
    if (stmt) sqlite3_finalize(stmt);
    // The null pointer makes a repeated finalize() harmless, which the destructor relies on after
    // a caller has finalized, and it makes later reads give an empty value.
    stmt = nullptr;
}

DBResult SqliteResult::moveNext() {
    if (!stmt) {
        say("error stmt is null");
        dbresult = DBResult::DB_ERROR;
        return dbresult;
    }
    OptionalLock lock;
    const int rc = sqlite3_step(stmt);
    // Every step result other than a row counts as the end of data, a failed step included.
    // DB_ERROR is kept for a result without a statement.
    dbresult = rc == SQLITE_ROW ? DBResult::DB_SUCCESS : DBResult::DB_NO_DATA;
    return dbresult;
}

// Without a type the value is read by its own storage class; with one, SQLite converts it. An
// integer 7 asked for as text gives "7" and a real 2.5 asked for as integer gives 2, but the text
// '42' asked for as integer gives an empty value. NULL and a column outside the row are empty
// whatever type is asked for.
QVariant SqliteResult::fieldValue(int column, std::optional<int> type) const {
    if (!stmt || column < 0 || column >= sqlite3_column_count(stmt)) return {};
    // The class has to be read before any of the column reads below, because SQLite leaves it
    // undefined after a conversion.
    const int own = sqlite3_column_type(stmt, column);
    if (own == SQLITE_NULL) return {};
    int kind = own;
    if (type) {
        if ((*type == kSqliteInteger || *type == kSqliteFloat) && own != SQLITE_INTEGER &&
            own != SQLITE_FLOAT)
            return {};
        kind = *type;
    }
    switch (kind) {
    case kSqliteInteger:
        return QVariant(qint32(sqlite3_column_int(stmt, column)));
    case kSqliteFloat:
        return QVariant(sqlite3_column_double(stmt, column));
    case kSqliteBlob: {
        const void* data = sqlite3_column_blob(stmt, column);
        // SQLite returns a null pointer for a blob of length zero, so an empty blob reads as no
        // value.
        if (!data) return {};
        return QVariant(QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt, column)));
    }
    default: {
        const unsigned char* text = sqlite3_column_text(stmt, column);
        if (!text) return {};
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(text)));
    }
    }
}

SqliteDB::~SqliteDB() {
    // sqlite3_close refuses while a statement of the connection is not finalized, so results must
    // be finalized before the last holder lets go.
    if (db && sqlite3_close(db) != SQLITE_OK) say("error closing database");
    db = nullptr;
}

std::shared_ptr<SqliteDB> SqliteDB::shared() {
    std::lock_guard guard(g_holder);
    if (!g_instance) {
        g_instance.reset(new SqliteDB);
        g_locker = std::make_shared<std::mutex>();
        g_lockerTouched = true;
    }
    return g_instance;
}

std::shared_ptr<std::mutex> SqliteDB::locker() {
    std::lock_guard guard(g_holder);
    if (!g_lockerTouched) {
        g_locker = std::make_shared<std::mutex>();
        g_lockerTouched = true;
    }
    return g_locker;
}

void SqliteDB::open(const QString& dbpath) {
    // shared() takes g_holder itself and std::mutex is not recursive, so this call has to come
    // before the guard.
    const std::shared_ptr<SqliteDB> self = shared();
    std::lock_guard guard(g_holder);
    // An open connection wins and the new path is ignored until release().
    if (self->db) return;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(dbpath).constData(), &handle, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        say("error open database");
        // SQLite usually hands out a handle even when opening fails, and it must be closed too.
        // The shared object stays with a null db, so open() can be tried again.
        sqlite3_close(handle);
        self->db = nullptr;
        throw SqliteException(SqliteError::CannotOpenDB);
    }
    self->db = handle;
}

void SqliteDB::release() {
    std::shared_ptr<SqliteDB> last;
    {
        std::lock_guard guard(g_holder);
        g_locker.reset();
        last = std::move(g_instance);
    }
    // `last` goes here, outside the holder lock; the connection closes with the last holder.
}

std::unique_ptr<SqliteResult> SqliteDB::execute(const QString& sql) {
    OptionalLock lock;
    sqlite3_stmt* stmt = prepare(db, sql);
    // moveNext() takes the same mutex again, so holding it into executeStatement() would block
    // this thread for good.
    lock.unlock();
    return executeStatement(stmt);
}

sqlite3_stmt* SqliteDB::prepareStatement(const QString& sql) {
    return prepare(db, sql);
}

// Positions count from 1. A null QString binds SQL NULL, while an empty one binds a text of length
// zero.
bool SqliteDB::bindText(sqlite3_stmt* statement, int position, const QString& text) {
    if (!statement) return false;
    if (text.isNull()) return sqlite3_bind_null(statement, position) == SQLITE_OK;
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is gone when this
    // function returns.
    return sqlite3_bind_text(statement, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

bool SqliteDB::bindInt(sqlite3_stmt* statement, int position, qint64 value) {
    return statement && sqlite3_bind_int64(statement, position, value) == SQLITE_OK;
}

// Takes over the statement: it is finalized here when there is no row, or else by the returned
// result. The first step has already been made, so callers read a row before they call moveNext(),
// as in a do-while loop.
std::unique_ptr<SqliteResult> SqliteDB::executeStatement(sqlite3_stmt* statement) {
    auto result = std::make_unique<SqliteResult>(statement);
    if (result->moveNext() != DBResult::DB_SUCCESS) {
        say("worning moveNext database");
        result->finalize();
        return nullptr;
    }
    return result;
}

} // namespace qv::convert
