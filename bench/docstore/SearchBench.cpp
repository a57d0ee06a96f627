// Content searches over 100,000 contents: a keyword search (expanded over every kind of content)
// and a date-range search, each through the content query and, in the same iteration, as
// hand-written SQL over the same store file that finds the same rows. The counter "ratio" is
// query time / SQL time; "rows" is the number of contents found (both sides must agree).

#include "QVDBManager/ContentQuery.h"
#include "QVDBManager/DataStackManager.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <QTimeZone>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace qv::db;
using QP = QVContentQueryPredicate;
using Clock = std::chrono::steady_clock;

namespace {

// Content i is modified i * 600 seconds after this instant, so one day holds 144 contents and the
// last, i = 99,999, falls about 694 days later. The date search counts its days from the same
// instant, so moving it moves data and range together.
const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());

// Holds the store and a second, raw SQLite connection to the same file. The destructor body closes
// that connection first; then the members go in reverse order, the stack before the folder that
// contains its file.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<DataStackManager> stack;
    sqlite3* db = nullptr;

    Fixture() {
        stack = DataStackManager::setUp(dir.path() + "/store/QuvindraDazu.sqlite");
        // The block has finished before the constructor goes on, so the SQL connection below opens
        // on a filled store.
        stack->performAndWait([](TransactionContext& t) {
            auto vendor = t.create<QVVendorMO>([](QVVendorMO& v) { v.setValue("value", "Corner Bakery"); });
            // None of these words contains "lunch", so no title matches the keyword search. As 7
            // and 4 share no factor, every word turns up with every kind of content.
            static const char* words[] = {"invoice", "contract", "letter", "notes", "report", "memo", "plan"};
            for (int i = 0; i < 100000; ++i) {
                const QString title = QString("%1 %2").arg(words[i % 7]).arg(i);
                const QDateTime modified = start.addSecs(qint64(i) * 600);
                switch (i % 4) {
                case 0:
                    t.create<QVDocumentMO>([&](QVDocumentMO& d) {
                        d.setValue("title", title);
                        // Inside this case i is a multiple of 4, so i % 50 == 0 holds for
                        // multiples of 100: 1,000 documents match "lunch".
                        d.setValue("documentMemo", i % 50 == 0 ? "lunch meeting" : "memo");
                        d.setValue("modifiedDate", modified);
                    });
                    break;
                case 1:
                    t.create<QVPhotoMO>([&](QVPhotoMO& p) {
                        p.setValue("title", title);
                        p.setValue("modifiedDate", modified);
                    });
                    break;
                case 2:
                    t.create<QVBusinessCardMO>([&](QVBusinessCardMO& c) {
                        c.setValue("title", title);
                        // With i % 4 == 2 this picks i = 2, 62, 122 and so on, 1,667 cards. The
                        // capital L still matches because SQLite's LIKE ignores the case of ASCII
                        // letters.
                        c.setValue("company", i % 30 == 2 ? "Lunch Box Ltd" : "Acme");
                        c.setValue("modifiedDate", modified);
                    });
                    break;
                default:
                    t.create<QVReceiptMO>([&](QVReceiptMO& r) {
                        r.setValue("title", title);
                        r.setValue("amount", double(i % 1000));
                        // Each i with i % 40 == 3 also has i % 4 == 3, so 2,500 receipts match.
                        // With the documents and cards that makes 5,167 matches among the texts
                        // set here.
                        r.setValue("comments", i % 40 == 3 ? "team lunch" : "");
                        // Receipts at i = 3, 23, 43 and so on, 5,000 in all, share the one vendor.
                        // Its name lacks "lunch", so the vendor lookup costs time in the keyword
                        // search but adds no rows.
                        if (i % 10 == 3) r.setObject("vendor", vendor);
                        r.setValue("modifiedDate", modified);
                    });
                    break;
                }
            }
        });
        sqlite3_open_v2(stack->storePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    }
    // sqlite3_close accepts a null handle, and it needs every statement finalized, which countSql
    // does before it returns a count.
    ~Fixture() { sqlite3_close(db); }

    // The predicate is built anew on each call, so its construction is part of the measured query
    // time, as compiling the statement is in countSql.
    qint64 countQuery(const QP& q) {
        FetchRequest r(QVEntityName::content, q.predicateForSearch(stack.get()));
        return qint64(stack->mainContext().fetchObjects(r).size());
    }
    // Loads the matching rows whole, as the store does, and counts them.
    qint64 countSql(const char* sql, const std::function<void(sqlite3_stmt*)>& bind) {
        sqlite3_stmt* s = nullptr;
        // A statement that does not compile gives -1, which no real count can equal, so the
        // mismatch shows in the counters.
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
            return -1;
        }
        bind(s);
        qint64 n = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            // SELECT * alone does not make the caller touch the columns. Each value is fetched and
            // kept from being optimized away, so the SQL side pays for reading whole rows and not
            // just for stepping over them.
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                benchmark::DoNotOptimize(sqlite3_column_value(s, c));
            ++n;
        }
        sqlite3_finalize(s);
        return n;
    }
};

// Built on the first call and shared by both benchmarks. They call it ahead of their timing loops,
// so filling the store is never measured.
Fixture& fixture() {
    static Fixture f;
    return f;
}

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The same rows as the keyword expansion of "lunch": the text fields of every kind, the amounts
// when the text is a number (it is not here), and the receipt's vendor by its name.
const char* keywordSql =
    "SELECT * FROM Content t WHERE t.docCollection IS NULL AND ("
    " t.title LIKE ?1"
    " OR (t.docType = 1 AND t.documentMemo LIKE ?1)"
    " OR (t.docType = 2 AND t.photoMemo LIKE ?1)"
    " OR (t.docType = 3 AND (t.address LIKE ?1 OR t.company LIKE ?1 OR t.companyKana LIKE ?1"
    "   OR t.countryName LIKE ?1 OR t.department LIKE ?1 OR t.email LIKE ?1 OR t.faxNumber LIKE ?1"
    "   OR t.fullName LIKE ?1 OR t.fullNameKana LIKE ?1 OR t.jobTitle LIKE ?1 OR t.memo LIKE ?1"
    "   OR t.mobilePhone LIKE ?1 OR t.phoneNumber LIKE ?1 OR t.website LIKE ?1 OR t.zipCode LIKE ?1))"
    " OR (t.docType = 4 AND (t.comments LIKE ?1 OR t.vendorKana LIKE ?1 OR t.reserveText43 LIKE ?1"
    "   OR t.reserveText45 LIKE ?1 OR t.reserveText41 LIKE ?1"
    "   OR t.vendor IN (SELECT Z_PK FROM Vendor WHERE value LIKE ?1)))"
    " OR (t.docType = 4 AND t.reserveInteger0 = 1 AND t.reserveText44 LIKE ?1))";

// The range is half open: a content modified exactly at ?2 is left out. Both parameters are
// seconds since the start of 2001 UTC, the form in which this SQL compares modifiedDate.
const char* dateSql = "SELECT * FROM Content t WHERE t.docCollection IS NULL AND t.isInTrash = 0"
                      " AND t.modifiedDate >= ?1 AND t.modifiedDate < ?2";

void BM_KeywordSearch(benchmark::State& state) {
    auto& f = fixture();
    QP q;
    q.addKeywordContains("lunch");
    double query = 0, plain = 0;
    qint64 rows = 0, sqlRows = 0;
    for (auto _ : state) {
        // The middle reading t1 ends the query and starts the SQL, so the two measured spans touch
        // without a gap.
        auto t0 = Clock::now();
        rows = f.countQuery(q);
        auto t1 = Clock::now();
        // The search text is a literal that outlives the statement, so SQLITE_STATIC lets SQLite
        // use it without a copy; -1 makes it read up to the terminating zero.
        sqlRows = f.countSql(keywordSql,
                             [](sqlite3_stmt* s) { sqlite3_bind_text(s, 1, "%lunch%", -1, SQLITE_STATIC); });
        auto t2 = Clock::now();
        query += seconds(t0, t1);
        plain += seconds(t1, t2);
        // Only the query's share is reported as the benchmark's time. The SQL time reaches the
        // output through the ratio alone.
        state.SetIterationTime(seconds(t0, t1));
    }
    // This divides the totals of all iterations, so a slow iteration weighs more than it would in
    // a mean of separate ratios.
    state.counters["ratio"] = query / plain;
    state.counters["rows"] = double(rows);
    state.counters["sqlRows"] = double(sqlRows);
}
// UseManualTime is what makes the benchmark take the time set in the loop instead of its own
// clock, which would include the SQL.
BENCHMARK(BM_KeywordSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DateRangeSearch(benchmark::State& state) {
    auto& f = fixture();
    // Ten days of modifications: 1,440 contents.
    const QDateTime from = start.addDays(100), to = start.addDays(109);
    QP q;
    // The counterpart of isInTrash = 0 in dateSql; both sides need the condition to select the
    // same rows.
    q.addIsInTrash(false);
    q.addModifiedDate(DateSearchKind::makeRangeYMD(from, to));
    // The SQL bounds come from the same range the query uses, so both sides agree on where the
    // first day begins and the last one ends. Both ends are dereferenced below, so the range must
    // be closed on both sides.
    const auto range = DateSearchKind::makeRangeYMD(from, to).dateRange();
    // Dates are turned into seconds from this instant. For example, 2024-01-01 00:00 UTC is 8,400
    // days later and becomes 725,760,000.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    const double lo = double(reference.msecsTo(*range.first)) / 1000.0;
    const double hi = double(reference.msecsTo(*range.second)) / 1000.0;
    double query = 0, plain = 0;
    qint64 rows = 0, sqlRows = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        rows = f.countQuery(q);
        auto t1 = Clock::now();
        sqlRows = f.countSql(dateSql, [&](sqlite3_stmt* s) {
            sqlite3_bind_double(s, 1, lo);
            sqlite3_bind_double(s, 2, hi);
        });
        auto t2 = Clock::now();
        query += seconds(t0, t1);
        plain += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    // As in the keyword search, a ratio of totals; the row counts beside it are those of the last
    // iteration.
    state.counters["ratio"] = query / plain;
    state.counters["rows"] = double(rows);
    state.counters["sqlRows"] = double(sqlRows);
}
BENCHMARK(BM_DateRangeSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
