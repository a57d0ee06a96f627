#pragma once

// The one SQLite connection through which the converter reads the earlier products' databases.
//
// Calling order: SqliteDB::open(path); then queries, each either execute(sql) or
// prepareStatement(sql), bindText() and executeStatement(stmt); per result, read columns with
// fieldValue() while moveNext() gives DB_SUCCESS, then finalize(); last, SqliteDB::release().
// A source database is only read: the connection opens it read-only. Values from a database or
// from the user reach SQLite only through bindText(), never inside the statement text.

#include <QVariant>

#include <exception>
#include <memory>
#include <mutex>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace qv::convert {

enum class DBResult : int { DB_SUCCESS = 0, DB_NO_DATA = 1, DB_ERROR = 2 };
// The result of a raw value; nothing outside 0 to 2.
std::optional<DBResult> dbResultFromRaw(int raw);

enum class SqliteError : int {
    CannotOpenDB,
    StatementIsNull,
    DBFileNotFound,
    PrepareFailed,
    NoFolderIdData,
    NoData
};
// The bare case name ("PrepareFailed"), as log lines carry it.
const char* toString(SqliteError error);

class SqliteException : public std::exception {
public:
    explicit SqliteException(SqliteError e) : error(e) {}
    const char* what() const noexcept override { return toString(error); }
    SqliteError error;
};

// SQLite's storage-class codes, as fieldValue() takes them.
enum SqliteColumnType : int { kSqliteInteger = 1, kSqliteFloat = 2, kSqliteText = 3, kSqliteBlob = 4 };

// A forward cursor over one prepared statement. Whoever reads it calls finalize() when done; a
// result that is dropped with its statement still set finalizes it, so that no path leaves the
// connection unable to close.
class SqliteResult {
public:
    explicit SqliteResult(sqlite3_stmt* statement) : stmt(statement) {}
    ~SqliteResult();
    SqliteResult(const SqliteResult&) = delete;
    SqliteResult& operator=(const SqliteResult&) = delete;

    DBResult moveNext();
    // The column's value: a 32-bit integer, a double, a QString or a QByteArray; an invalid
    // QVariant for nothing. `type` is one of SqliteColumnType or nothing for the column's own class.
    QVariant fieldValue(int column, std::optional<int> type = std::nullopt) const;
    // Finalizes the statement and clears it.
    void finalize();

    sqlite3_stmt* stmt = nullptr;
    DBResult dbresult = DBResult::DB_NO_DATA;
};

class SqliteDB {
public:
    ~SqliteDB();
    SqliteDB(const SqliteDB&) = delete;
    SqliteDB& operator=(const SqliteDB&) = delete;

    // The shared object of the process, made (with no database open) when there is none.
    static std::shared_ptr<SqliteDB> shared();
    // The process-wide lock; nothing after release(), when the operations skip locking.
    static std::shared_ptr<std::mutex> locker();

    // Opens the database file read-only, unless a database is open already (then nothing is done,
    // whatever the path). Throws CannotOpenDB.
    static void open(const QString& dbpath);
    // Releases the connection: the lock first, then the shared object; the connection closes when
    // the last holder lets go.
    static void release();

    // One query, standing on its first row; nothing when it matches no row. Throws PrepareFailed.
    std::unique_ptr<SqliteResult> execute(const QString& sql);
    // The prepared statement, for binding. Throws PrepareFailed.
    sqlite3_stmt* prepareStatement(const QString& sql);
    // Binds a text at `position` (from 1); a null QString binds NULL.
    static bool bindText(sqlite3_stmt* statement, int position, const QString& text);
    // Binds an integer at `position` (from 1).
    static bool bindInt(sqlite3_stmt* statement, int position, qint64 value);
    // A prepared and bound statement stepped to its first row; nothing (the statement finalized)
    // when it gives no row.
    std::unique_ptr<SqliteResult> executeStatement(sqlite3_stmt* statement);

    sqlite3* db = nullptr;

private:
    SqliteDB() = default;
};

// Releases the connection when it goes out of scope, on every path out of a reader.
class SqliteConnectionScope {
public:
    SqliteConnectionScope() = default;
    ~SqliteConnectionScope() { SqliteDB::release(); }
    SqliteConnectionScope(const SqliteConnectionScope&) = delete;
    SqliteConnectionScope& operator=(const SqliteConnectionScope&) = delete;
};

} // namespace qv::convert
