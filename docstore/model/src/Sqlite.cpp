/*
 * Runs SQL on a store file: opens connections, caches prepared statements, converts between Qt and
 * SQL values and tracks the writer's transaction. A caller takes a Statement from prepare(),
 * binds, steps and reads columns; its destructor resets the compiled statement, which stays
 * cached. Errors from preparing, binding and stepping pass through Connection::fail(), which
 * poisons an open write transaction, so later prepare() and commit() calls rethrow the first error
 * until rollback() or begin() clears it. Readers come from a pool that reuses connections.
 */
#include "Sqlite.h"

#include "QVDBManager/Predicate.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace qv::db::detail {

namespace {
const QDateTime& referenceDate() {
    static const QDateTime d(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return d;
}

QString textArg(sqlite3_value* v) {
    // The text call comes before the bytes call because it may convert the value to UTF-8, which
    // changes the byte count.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void foldFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray out = foldText(textArg(argv[0]), sqlite3_value_int(argv[1])).toUtf8();
    sqlite3_result_text(ctx, out.constData(), out.size(), SQLITE_TRANSIENT);
}

// Which selects the test: 0 LIKE, 1 begins, 2 ends, 3 contains. A NULL operand gives 0 instead of
// NULL, so a negated test is true for a row without text.
template <int Which> void textTestFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const int opts = sqlite3_value_int(argv[2]);
    const QString a = textArg(argv[0]);
    const QString b = textArg(argv[1]);
    bool r = false;
    if constexpr (Which == 0) {
        r = likeMatch(a, b, opts);
    } else {
        const QString fa = foldText(a, opts), fb = foldText(b, opts);
        if constexpr (Which == 1)
            r = fa.startsWith(fb);
        else if constexpr (Which == 2)
            r = fa.endsWith(fb);
        else
            r = fa.contains(fb);
    }
    sqlite3_result_int(ctx, r ? 1 : 0);
}

// NULL on either side gives NULL, so neither a comparison of the result with 0 nor its negation
// accepts the row.
void cmpFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int opts = sqlite3_value_int(argv[2]);
    const int c = QString::compare(foldText(textArg(argv[0]), opts), foldText(textArg(argv[1]), opts));
    sqlite3_result_int(ctx, c < 0 ? -1 : (c > 0 ? 1 : 0));
}

template <bool CaseInsensitive> int collate(void*, int la, const void* a, int lb, const void* b) {
    return localizedCompare(QString::fromUtf8(static_cast<const char*>(a), la),
                            QString::fromUtf8(static_cast<const char*>(b), lb), CaseInsensitive);
}
} // namespace

QVariant foldedForSearch(const QVariant& text) {
    if (!text.isValid() || text.isNull()) return {};
    return foldText(text.toString(), CaseDiacriticInsensitive);
}

// Dates before the reference become negative: 2000-12-31 23:59:59 UTC is stored as -1.0.
double dateToStored(const QDateTime& d) {
    return referenceDate().msecsTo(d) / 1000.0;
}
QDateTime storedToDate(double s) {
    // Rounding matters because s * 1000.0 can land just below the whole millisecond, and a plain
    // cast would then lose one.
    return referenceDate().addMSecs(qint64(std::llround(s * 1000.0)));
}

void registerFunctions(sqlite3* db) {
    // SQLite enforces the argument counts given below, so the callbacks read argv without checking
    // argc.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "qv_fold", 2, flags, nullptr, foldFn, nullptr, nullptr);
    sqlite3_create_function(db, "qv_like", 3, flags, nullptr, textTestFn<0>, nullptr, nullptr);
    sqlite3_create_function(db, "qv_begins", 3, flags, nullptr, textTestFn<1>, nullptr, nullptr);
    sqlite3_create_function(db, "qv_ends", 3, flags, nullptr, textTestFn<2>, nullptr, nullptr);
    sqlite3_create_function(db, "qv_contains", 3, flags, nullptr, textTestFn<3>, nullptr, nullptr);
    sqlite3_create_function(db, "qv_cmp", 3, flags, nullptr, cmpFn, nullptr, nullptr);
    sqlite3_create_collation(db, "QV_LOCALIZED_CI", SQLITE_UTF8, nullptr, collate<true>);
    sqlite3_create_collation(db, "QV_LOCALIZED", SQLITE_UTF8, nullptr, collate<false>);
}

Statement::Statement(Connection& c, sqlite3_stmt* s) : conn_(&c), stmt_(s) {
    // A count is needed because two live Statements with equal SQL share one compiled statement.
    // prepare() spares counted statements when it trims the cache.
    ++c.inUse_[s];
}

Statement::~Statement() {
    // A moved-from Statement has a null stmt_ and gives nothing back. The reset stops a half-read
    // query from holding its read lock; clearing the bindings makes parameters left unbound next
    // time NULL instead of stale. The Connection must still exist here.
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        if (--conn_->inUse_[stmt_] == 0) conn_->inUse_.remove(stmt_);
    }
}

void Statement::bind(int i, const QVariant& v) {
    int rc;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(stmt_, i);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(stmt_, i, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            rc = sqlite3_bind_int64(stmt_, i, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, i, v.toDouble());
            break;
        case QMetaType::QDateTime:
            rc = sqlite3_bind_double(stmt_, i, dateToStored(v.toDateTime()));
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since b is gone before the statement
            // is stepped.
            rc = sqlite3_bind_blob(stmt_, i, b.constData(), b.size(), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt_, i, t.constData(), t.size(), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK) std::rethrow_exception(conn_->fail(rc, "bind"));
}

void Statement::bindAll(const std::vector<QVariant>& values) {
    for (size_t i = 0; i < values.size(); ++i)
        bind(int(i) + 1, values[i]);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    std::rethrow_exception(conn_->fail(rc, QString::fromUtf8(sqlite3_sql(stmt_))));
}

// The stored value decides the type: a bound bool returns as 0 or 1 in a qlonglong, and a date as
// a double that needs storedToDate().
QVariant Statement::column(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                                          sqlite3_column_bytes(stmt_, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, i)),
                                   sqlite3_column_bytes(stmt_, i)));
    default:
        return QVariant();
    }
}

Connection::Connection(const QString& path, bool writer) : writer_(writer) {
    // NOMUTEX turns off SQLite's own locking of the connection, so one connection must not be used
    // by two threads at once.
    const int flags = writer ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX)
                             : (SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle holding the message, so that is copied
        // before closing. The handle is closed here because the destructor does not run when the
        // constructor throws.
        const std::string msg = db_ ? sqlite3_errmsg(db_) : "cannot open";
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw SQLiteError(rc, msg + ": " + path.toStdString());
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 10000);
    registerFunctions(db_);
}

Connection::~Connection() {
    for (auto* s : std::as_const(cache_))
        sqlite3_finalize(s);
    if (db_) sqlite3_close_v2(db_);
}

std::exception_ptr Connection::fail(int code, const QString& what) {
    // The extended code is used if it refines the given one, whose primary code sits in the low 8
    // bits: 19 (constraint) with 2067 (unique) reports 2067, as 2067 & 0xff is 19. Otherwise the
    // given code stays.
    const int ext = sqlite3_extended_errcode(db_);
    auto e = std::make_exception_ptr(
        SQLiteError(code == ext || (ext & 0xff) != (code & 0xff) ? code : ext,
                    QString("%1 (%2)").arg(QString::fromUtf8(sqlite3_errstr(code)), what).toStdString()));
    if (writer_ && inTransaction_ && !poisoned_) poisoned_ = e;
    return e;
}

void Connection::checkBeforeStatement() {
    if (!writer_ || !inTransaction_) return;
    if (poisoned_) std::rethrow_exception(poisoned_);
    // Autocommit being on means SQLite has already ended the transaction. Going on would commit
    // each following statement by itself.
    if (sqlite3_get_autocommit(db_)) {
        poisoned_ = std::make_exception_ptr(
            SQLiteError(SQLITE_ABORT, "the write transaction was rolled back by SQLite"));
        std::rethrow_exception(poisoned_);
    }
    // Counting happens in a write transaction, commit() included. With failAt_ 2 the first call
    // sets counter_ to 1 and the second fails; failAt_ then returns to 0, so it fires once.
    if (failAt_ > 0 && ++counter_ == failAt_) {
        failAt_ = 0;
        poisoned_ = std::make_exception_ptr(SQLiteError(failCode_, "injected failure"));
        std::rethrow_exception(poisoned_);
    }
}

namespace {
std::mutex gPlanMutex;
QueryPlanObserver& planObserver() {
    static QueryPlanObserver o;
    return o;
}

QStringList queryPlan(sqlite3* db, const QString& sql) {
    QStringList lines;
    sqlite3_stmt* s = nullptr;
    const QByteArray u = ("EXPLAIN QUERY PLAN " + sql).toUtf8();
    if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &s, nullptr) != SQLITE_OK) return lines;
    while (sqlite3_step(s) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
    sqlite3_finalize(s);
    return lines;
}
} // namespace

void setQueryPlanObserver(QueryPlanObserver observer) {
    std::lock_guard lock(gPlanMutex);
    planObserver() = std::move(observer);
}

Statement Connection::prepare(const QString& sql) {
    checkBeforeStatement();
    if (sql.startsWith(QLatin1String("SELECT"))) {
        QueryPlanObserver observer;
        {
            std::lock_guard lock(gPlanMutex);
            // Copied under the lock and called outside it, so an observer can set another one
            // without deadlock.
            observer = planObserver();
        }
        if (observer) observer(sql, queryPlan(db_, sql));
    }
    sqlite3_stmt* s = cache_.value(sql, nullptr);
    // Trimming drops all idle statements, not just the oldest. If all 512 are in use, none goes
    // and the cache grows past the limit.
    if (!s && cache_.size() >= kCacheLimit) {
        // Statements made for one-off texts (long IN lists, changed column sets) do not pile up.
        for (auto it = cache_.begin(); it != cache_.end();) {
            if (!inUse_.contains(it.value())) {
                sqlite3_finalize(it.value());
                it = cache_.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (!s) {
        const QByteArray u = sql.toUtf8();
        const int rc =
            sqlite3_prepare_v3(db_, u.constData(), u.size(), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        if (rc != SQLITE_OK)
            std::rethrow_exception(fail(rc, QString::fromUtf8(sqlite3_errmsg(db_)) + ": " + sql));
        cache_.insert(sql, s);
    }
    return Statement(*this, s);
}

void Connection::exec(const QString& sql) {
    auto s = prepare(sql);
    while (s.step()) {
    }
}

std::vector<QVariantList> Connection::rows(const QString& sql, const QVariantList& values) {
    auto s = prepare(sql);
    for (qsizetype i = 0; i < values.size(); ++i)
        s.bind(int(i) + 1, values[i]);
    std::vector<QVariantList> out;
    while (s.step()) {
        QVariantList row;
        for (int i = 0; i < s.columnCount(); ++i)
            row << s.column(i);
        out.push_back(std::move(row));
    }
    return out;
}

void Connection::begin() {
    poisoned_ = nullptr;
    char* err = nullptr;
    // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not at
    // the first write.
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) std::rethrow_exception(fail(rc, "BEGIN IMMEDIATE"));
    inTransaction_ = true;
}

void Connection::commit() {
    // A poisoned transaction throws here, before COMMIT, and stays open until rollback() is
    // called.
    checkBeforeStatement();
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) {
        // A failed COMMIT, for example on a busy database, can leave the transaction open. The
        // error is kept in e because rollback() clears poisoned_.
        auto e = fail(rc, "COMMIT");
        rollback();
        std::rethrow_exception(e);
    }
    inTransaction_ = false;
    poisoned_ = nullptr;
}

void Connection::rollback() {
    // ROLLBACK without an open transaction is an error, and SQLite may have ended it already. The
    // result is ignored, so the state is cleared either way.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    inTransaction_ = false;
    poisoned_ = nullptr;
}

ReaderPool::~ReaderPool() = default;

ReaderPool::Lease ReaderPool::acquire() {
    {
        std::lock_guard lock(mutex_);
        if (!free_.empty()) {
            auto* c = free_.back();
            free_.pop_back();
            return Lease(this, c);
        }
    }
    // Opened without the lock, so a slow open does not hold up other readers; if it throws, the
    // pool is unchanged. all_ owns the connection, while free_ lists the idle ones.
    auto c = std::make_unique<Connection>(path_, false);
    auto* raw = c.get();
    std::lock_guard lock(mutex_);
    all_.push_back(std::move(c));
    return Lease(this, raw);
}

void ReaderPool::giveBack(Connection* c) {
    std::lock_guard lock(mutex_);
    free_.push_back(c);
}

} // namespace qv::db::detail
