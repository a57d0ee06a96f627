#include "register/files/FileJournal.h"

#include "qv/fs/FaultHooks.h"

#include <QVLog/QVLog.h>

#include <sqlite3.h>

#include <cerrno>

namespace qv::reg {
namespace {

constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS QVH_FILE_JOURNAL ("
                                     "Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, "
                                     "Z_OPERATION TEXT NOT NULL, "
                                     "Z_STATE INTEGER NOT NULL, "
                                     "Z_PLAN BLOB NOT NULL)";

// SQLite's result codes as the errno the file layer reports.
int errnoOf(int rc) {
    switch (rc & 0xff) {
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
}

struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

// Passes the fault hooks for one journal write.
bool hook(const char* what, int* err) {
    if (int e = fs::faults::beforeChange(what)) {
        if (err) *err = e;
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<FileJournal> FileJournal::open(const QString& storePath, QString* error) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(storePath.toUtf8().constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 10000);
    std::unique_ptr<FileJournal> j(new FileJournal(db));
    int err = 0;
    if (!j->exec("PRAGMA journal_mode=WAL", &err) || !j->exec("PRAGMA synchronous=FULL", &err) ||
        !j->exec(kCreateTable, &err)) {
        if (error) *error = QString::fromUtf8(sqlite3_errmsg(db));
        return nullptr;
    }
    return j;
}

FileJournal::~FileJournal() {
    sqlite3_close(db_);
}

bool FileJournal::exec(const char* sql, int* err) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        QV_LOG_ERROR("file journal:", sql, msg ? msg : "");
        if (err) *err = errnoOf(rc);
    }
    sqlite3_free(msg);
    return rc == SQLITE_OK;
}

std::optional<qint64> FileJournal::begin(const QString& operation, const QByteArray& plan, int* err) {
    if (!hook("journal begin", err)) return std::nullopt;
    Statement st(db_, "INSERT INTO QVH_FILE_JOURNAL (Z_OPERATION, Z_STATE, Z_PLAN) VALUES (?, 1, ?)");
    const QByteArray op = operation.toUtf8();
    sqlite3_bind_text(st.s, 1, op.constData(), static_cast<int>(op.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st.s, 2, plan.constData(), static_cast<int>(plan.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(st.s);
    if (rc != SQLITE_DONE) {
        QV_LOG_ERROR("file journal begin:", sqlite3_errmsg(db_));
        if (err) *err = errnoOf(rc);
        return std::nullopt;
    }
    return sqlite3_last_insert_rowid(db_);
}

bool FileJournal::commit(qint64 id, const std::function<bool(sqlite3*)>& storeChange, int* err) {
    if (!hook("journal commit", err)) return false;
    if (!exec("BEGIN IMMEDIATE", err)) return false;
    auto rollback = [&](int code) {
        if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK", nullptr);
        if (err) *err = code;
        return false;
    };
    try {
        if (storeChange && !storeChange(db_)) return rollback(EIO);
    } catch (...) {
        return rollback(EIO);
    }
    if (sqlite3_get_autocommit(db_)) return rollback(EIO); // SQLite rolled back on its own
    Statement st(db_, "UPDATE QVH_FILE_JOURNAL SET Z_STATE = 2 WHERE Z_PK = ? AND Z_STATE = 1");
    sqlite3_bind_int64(st.s, 1, id);
    int rc = sqlite3_step(st.s);
    if (rc != SQLITE_DONE || sqlite3_changes(db_) != 1)
        return rollback(rc == SQLITE_DONE ? EIO : errnoOf(rc));
    int code = 0;
    if (!exec("COMMIT", &code)) return rollback(code);
    return true;
}

bool FileJournal::close(qint64 id, int* err) {
    if (!hook("journal close", err)) return false;
    Statement st(db_, "DELETE FROM QVH_FILE_JOURNAL WHERE Z_PK = ?");
    sqlite3_bind_int64(st.s, 1, id);
    int rc = sqlite3_step(st.s);
    if (rc != SQLITE_DONE) {
        QV_LOG_ERROR("file journal close:", sqlite3_errmsg(db_));
        if (err) *err = errnoOf(rc);
        return false;
    }
    return true;
}

std::vector<FileJournal::Row> FileJournal::pending() const {
    std::vector<Row> rows;
    Statement st(db_, "SELECT Z_PK, Z_STATE, Z_OPERATION, Z_PLAN FROM QVH_FILE_JOURNAL ORDER BY Z_PK");
    while (sqlite3_step(st.s) == SQLITE_ROW) {
        Row r;
        r.id = sqlite3_column_int64(st.s, 0);
        r.state = sqlite3_column_int(st.s, 1) == 2 ? State::Committed : State::Prepared;
        r.operation = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 2)));
        r.plan =
            QByteArray(static_cast<const char*>(sqlite3_column_blob(st.s, 3)), sqlite3_column_bytes(st.s, 3));
        rows.push_back(std::move(r));
    }
    return rows;
}

} // namespace qv::reg
