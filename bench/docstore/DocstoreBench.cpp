// The store against plain SQLite: inserting 10,000 contents in one transaction, and fetching by
// folder and by a text predicate over 100,000 contents. Each benchmark times the store and, in the
// same iteration, the equivalent plain SQLite work; the counter "ratio" is store time / SQLite time.

#include "QVDBManager/DataStackManager.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <memory>
#include <random>

using namespace qv::db;
using Clock = std::chrono::steady_clock;

namespace {

QString titleFor(int i) {
    static const char* words[] = {"invoice", "résumé", "receipt", "contract",
                                  "letter",  "notes",  "report",  "memo"};
    return QString("%1 %2").arg(QString::fromUtf8(words[i % 8])).arg(i);
}

struct PlainDb {
    sqlite3* db = nullptr;
    explicit PlainDb(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(
            db,
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
            "CREATE TABLE IF NOT EXISTS folder (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT);"
            "CREATE TABLE IF NOT EXISTS content (id INTEGER PRIMARY KEY AUTOINCREMENT, folder INTEGER,"
            " title TEXT, contentId TEXT, createDate REAL, modifiedDate REAL, docType INTEGER);"
            "CREATE INDEX IF NOT EXISTS content_folder ON content(folder);",
            nullptr, nullptr, nullptr);
    }
    ~PlainDb() { sqlite3_close(db); }
    void insert(int count, int folders, int offset) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* f = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO folder (name) VALUES ('f')", -1, &f, nullptr);
        std::vector<sqlite3_int64> ids;
        for (int i = 0; i < folders; ++i) {
            sqlite3_step(f);
            sqlite3_reset(f);
            ids.push_back(sqlite3_last_insert_rowid(db));
        }
        sqlite3_finalize(f);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO content (folder, title, contentId, createDate, modifiedDate, "
                           "docType) VALUES (?, ?, ?, ?, ?, 1)",
                           -1, &s, nullptr);
        for (int i = 0; i < count; ++i) {
            const QByteArray t = titleFor(offset + i).toUtf8();
            const QByteArray u = QUuid::createUuid().toByteArray();
            sqlite3_bind_int64(s, 1, ids[i % folders]);
            sqlite3_bind_text(s, 2, t.constData(), t.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 3, u.constData(), u.size(), SQLITE_TRANSIENT);
            sqlite3_bind_double(s, 4, 1.0 * i);
            sqlite3_bind_double(s, 5, 1.0 * i);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    int query(const char* sql, const std::function<void(sqlite3_stmt*)>& bind) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        bind(s);
        int rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(s, c));
            ++rows;
        }
        sqlite3_finalize(s);
        return rows;
    }
};

void insertContents(DataStackManager& stack, int count, int folders, int offset) {
    stack.performAndWait([&](TransactionContext& t) {
        std::vector<std::shared_ptr<QVFolderMO>> fs;
        for (int i = 0; i < folders; ++i)
            fs.push_back(t.create<QVFolderMO>([](QVFolderMO& f) { f.setValue("name", "f"); }));
        for (int i = 0; i < count; ++i)
            t.create<QVDocumentMO>([&](QVDocumentMO& d) {
                d.setValue("title", titleFor(offset + i));
                d.setObject("contentFolder", fs[i % folders]);
            });
    });
}

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// 100,000 contents in 10 folders, in both stores, made once.
struct BigFixture {
    QTemporaryDir dir;
    std::unique_ptr<DataStackManager> stack;
    std::unique_ptr<PlainDb> plain;
    QString folderID;
    BigFixture() {
        stack = DataStackManager::setUp(dir.path() + "/store/QuvindraDazu.sqlite");
        plain = std::make_unique<PlainDb>(dir.path() + "/plain.sqlite");
        for (int b = 0; b < 10; ++b) {
            insertContents(*stack, 10000, 1, b * 10000);
            plain->insert(10000, 1, b * 10000);
        }
        folderID =
            stack->mainContext().fetchObjects(FetchRequest(QVEntityName::folder)).front()->stringObjectID();
    }
    static BigFixture& get() {
        static BigFixture f;
        return f;
    }
};

void BM_Insert10000Contents(benchmark::State& state) {
    double store = 0, plain = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        auto stack = DataStackManager::setUp(dir.path() + "/s/QuvindraDazu.sqlite");
        PlainDb p(dir.path() + "/p.sqlite");
        auto t0 = Clock::now();
        insertContents(*stack, 10000, 1, 0);
        auto t1 = Clock::now();
        p.insert(10000, 1, 0);
        auto t2 = Clock::now();
        store += seconds(t0, t1);
        plain += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["ratio"] = store / plain;
}
BENCHMARK(BM_Insert10000Contents)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FetchByFolder(benchmark::State& state) {
    auto& f = BigFixture::get();
    auto folder = f.stack->mainContext().fetchExistingObject(f.folderID);
    double store = 0, plain = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto reader = f.stack->newReadingContext();
        auto rows = reader->fetchObjects(FetchRequest(
            QVEntityName::content, Predicate::equal("contentFolder", QVariant::fromValue(folder))));
        benchmark::DoNotOptimize(rows.size());
        auto t1 = Clock::now();
        f.plain->query("SELECT * FROM content WHERE folder = ?",
                       [](sqlite3_stmt* s) { sqlite3_bind_int64(s, 1, 1); });
        auto t2 = Clock::now();
        store += seconds(t0, t1);
        plain += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["ratio"] = store / plain;
}
BENCHMARK(BM_FetchByFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FetchByTextPredicate(benchmark::State& state) {
    auto& f = BigFixture::get();
    double store = 0, plain = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto reader = f.stack->newReadingContext();
        auto rows = reader->fetchObjects(FetchRequest(
            QVEntityName::content, Predicate::beginsWith("title", "RESUME 1", CaseDiacriticInsensitive)));
        benchmark::DoNotOptimize(rows.size());
        auto t1 = Clock::now();
        // The nearest plain form (ASCII-only case folding, no accent folding).
        f.plain->query("SELECT * FROM content WHERE title LIKE ?",
                       [](sqlite3_stmt* s) { sqlite3_bind_text(s, 1, "résumé 1%", -1, SQLITE_TRANSIENT); });
        auto t2 = Clock::now();
        store += seconds(t0, t1);
        plain += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["ratio"] = store / plain;
}
BENCHMARK(BM_FetchByTextPredicate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
