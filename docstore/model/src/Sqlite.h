#pragma once
// A thin layer over SQLite: connections with a statement cache, bound values, and the writer's
// transaction state (poisoning, failure injection).

#include "QVDBManager/CoreDataError.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qv::db::detail {

class Connection;

// One execution of a cached statement; resets and clears its bindings when it goes.
class Statement {
public:
    Statement(Connection& c, sqlite3_stmt* s);
    Statement(Statement&& o) noexcept : conn_(o.conn_), stmt_(o.stmt_) { o.stmt_ = nullptr; }
    ~Statement();
    Statement(const Statement&) = delete;

    void bind(int index, const QVariant& v); // 1-based
    void bindAll(const std::vector<QVariant>& values);
    // Steps once; true while a row is available.
    bool step();
    int columnCount() const { return sqlite3_column_count(stmt_); }
    QString columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(stmt_, i)); }
    QVariant column(int i) const;
    qint64 columnInt(int i) const { return sqlite3_column_int64(stmt_, i); }
    bool isNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

private:
    Connection* conn_;
    sqlite3_stmt* stmt_;
};

class Connection {
public:
    // Opens (and for the writer, creates) the file. Throws SQLiteError.
    Connection(const QString& path, bool writer);
    ~Connection();
    Connection(const Connection&) = delete;

    sqlite3* handle() const { return db_; }
    bool isWriter() const { return writer_; }

    Statement prepare(const QString& sql);
    // Runs a statement without results (several statements allowed when `script`).
    void exec(const QString& sql);
    // Runs a statement with bound values and returns its rows, every column.
    std::vector<QVariantList> rows(const QString& sql, const QVariantList& values);
    qint64 lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

    // Writer transaction state.
    void begin();    // BEGIN IMMEDIATE
    void commit();   // throws when poisoned or COMMIT fails (then rolls back)
    void rollback(); // never throws
    bool inTransaction() const { return inTransaction_; }
    bool isPoisoned() const { return poisoned_ != nullptr; }
    std::exception_ptr poison() const { return poisoned_; }

    // Called before every statement: fails fast when the transaction is poisoned or SQLite has
    // already rolled it back, and counts statements for failure injection.
    void checkBeforeStatement();
    // Records a failure: in a writer transaction it poisons the transaction. Returns the error.
    std::exception_ptr fail(int code, const QString& what);

    // Test hook: the n-th statement from now fails with `code` (0 turns it off).
    void injectFailure(int nthStatement, int code) {
        failAt_ = nthStatement;
        failCode_ = code;
        counter_ = 0;
    }

private:
    sqlite3* db_ = nullptr;
    bool writer_;
    friend class Statement;
    QHash<QString, sqlite3_stmt*> cache_;
    QHash<sqlite3_stmt*, int> inUse_; // statements a live Statement holds
    static constexpr int kCacheLimit = 512;
    bool inTransaction_ = false;
    std::exception_ptr poisoned_;
    int failAt_ = 0;
    int failCode_ = 0;
    int counter_ = 0;
};

// Read-only connections handed out one per call, so readers never wait for the writer.
class ReaderPool {
public:
    explicit ReaderPool(QString path) : path_(std::move(path)) {}
    ~ReaderPool();

    class Lease {
    public:
        Lease(ReaderPool* p, Connection* c) : pool_(p), conn_(c) {}
        Lease(Lease&& o) noexcept : pool_(o.pool_), conn_(o.conn_) { o.conn_ = nullptr; }
        ~Lease() {
            if (conn_) pool_->giveBack(conn_);
        }
        Connection& operator*() const { return *conn_; }
        Connection* operator->() const { return conn_; }

    private:
        ReaderPool* pool_;
        Connection* conn_;
    };

    Lease acquire();

private:
    void giveBack(Connection* c);
    QString path_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> all_;
    std::vector<Connection*> free_;
};

// Test and benchmark hook: called for every SELECT a connection prepares, with its text and the
// lines of its EXPLAIN QUERY PLAN. Process-wide; an empty function turns it off.
using QueryPlanObserver = std::function<void(const QString& sql, const QStringList& plan)>;
void setQueryPlanObserver(QueryPlanObserver observer);

// Registers the text functions used by predicates (folding, BEGINSWITH, LIKE, comparison) and the
// localized collations on a connection.
void registerFunctions(sqlite3* db);

// The folded copy of a keyword text as the store keeps it (case and diacritics folded); none for
// no text. kFoldVersion names the folding: a store whose copies were made by another is refolded
// when it is opened.
QVariant foldedForSearch(const QVariant& text);
inline constexpr int kFoldVersion = 1;

// Date storage: seconds since 2001-01-01 00:00:00 UTC.
double dateToStored(const QDateTime& d);
QDateTime storedToDate(double seconds);

} // namespace qv::db::detail
