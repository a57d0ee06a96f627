// A request to select 20 new scans in a library of 100,000 contents: finding them in the search
// reply. Ours (the sidebar's own code): one pass over the reply, each content looked up among the ids.
// Peer 1, in the same run and on the same reply: the walk of the whole reply once per id. Peer 2
// and 3, on a SQLite file holding the same 100,000 rows: the scan query (every row read, then the
// walk per id) against one query with the 20 content ids in IN (...) on the content-id index.
//
// sidebar_request_bench [Google Benchmark flags]

#include "dazu/sidebar/QVHSidebarViewCtl.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

using qv::dazu::QVHSidebarViewCtl;

namespace {

constexpr int kContents = 100000;
constexpr int kNew = 20;

QString contentID(int i) {
    return QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'));
}
QString objectID(int i) {
    return QStringLiteral("x-qvstore://S/Content/p%1").arg(i);
}

const QVariantList& reply() {
    static const QVariantList files = [] {
        QVariantList out;
        const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc());
        for (int i = 0; i < kContents; ++i)
            out << QVariantMap{{"contentId", contentID(i)},
                               {"objectId", objectID(i)},
                               {"scanInfo.createDate", start.addSecs(qint64(i) * 600)}};
        return out;
    }();
    return files;
}

// The newest scans, as a notice names them.
const QStringList& newScans() {
    static const QStringList ids = [] {
        QStringList out;
        for (int i = kContents - kNew; i < kContents; ++i)
            out << contentID(i);
        return out;
    }();
    return ids;
}

// The walk of the whole reply once per id.
QStringList walkPerID(const QStringList& ids, const QVariantList& files) {
    QStringList found;
    for (const QString& id : ids)
        for (const QVariant& v : files) {
            const QVariantMap content = v.toMap();
            if (content.value("contentId").toString() == id) {
                found << content.value("objectId").toString();
                break;
            }
            if (content.value("objectId").toString() == id) found << id;
        }
    return found;
}

void BM_Ours_OnePassLookup(benchmark::State& state) {
    for (auto _ : state) {
        auto found = QVHSidebarViewCtl::findRequestedContents(newScans(), reply());
        if (found.objectIDs.size() != kNew) state.SkipWithError("not all found");
        benchmark::DoNotOptimize(found);
    }
}

void BM_Peer_WalkPerID(benchmark::State& state) {
    for (auto _ : state) {
        auto found = walkPerID(newScans(), reply());
        if (found.size() != kNew) state.SkipWithError("not all found");
        benchmark::DoNotOptimize(found);
    }
}

// The same rows in a SQLite file.
struct Store {
    QTemporaryDir dir;
    sqlite3* db = nullptr;
    Store() {
        sqlite3_open((dir.path() + "/contents.sqlite").toUtf8().constData(), &db);
        sqlite3_exec(
            db,
            "CREATE TABLE content (pk INTEGER PRIMARY KEY, contentId TEXT, objectId TEXT, createDate REAL);"
            "CREATE INDEX content_id ON content(contentId);",
            nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO content (contentId, objectId, createDate) VALUES (?, ?, ?)", -1,
                           &insert, nullptr);
        for (int i = 0; i < kContents; ++i) {
            const QByteArray c = contentID(i).toUtf8(), o = objectID(i).toUtf8();
            sqlite3_bind_text(insert, 1, c.constData(), c.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, o.constData(), o.size(), SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 3, 600.0 * i);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~Store() { sqlite3_close(db); }
    static Store& shared() {
        static Store* store = new Store; // made once, outside the timed loops
        return *store;
    }
};

void BM_Peer_SQLiteScanThenWalk(benchmark::State& state) {
    sqlite3* db = Store::shared().db;
    for (auto _ : state) {
        sqlite3_stmt* all = nullptr;
        sqlite3_prepare_v2(db, "SELECT contentId, objectId, createDate FROM content", -1, &all, nullptr);
        QVariantList files;
        files.reserve(kContents);
        while (sqlite3_step(all) == SQLITE_ROW)
            files << QVariantMap{
                {"contentId", QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)))},
                {"objectId", QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(all, 1)))},
                {"scanInfo.createDate", sqlite3_column_double(all, 2)}};
        sqlite3_finalize(all);
        auto found = walkPerID(newScans(), files);
        if (found.size() != kNew) state.SkipWithError("not all found");
        benchmark::DoNotOptimize(found);
    }
}

void BM_Peer_SQLiteIn(benchmark::State& state) {
    sqlite3* db = Store::shared().db;
    QByteArray sql = "SELECT contentId, objectId, createDate FROM content WHERE contentId IN (?";
    for (int i = 1; i < kNew; ++i)
        sql += ",?";
    sql += ")";
    QList<QByteArray> ids;
    for (const QString& id : newScans())
        ids << id.toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* in = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &in, nullptr);
        for (int i = 0; i < kNew; ++i)
            sqlite3_bind_text(in, i + 1, ids[i].constData(), ids[i].size(), SQLITE_STATIC);
        QStringList found;
        while (sqlite3_step(in) == SQLITE_ROW)
            found << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(in, 1)));
        sqlite3_finalize(in);
        if (found.size() != kNew) state.SkipWithError("not all found");
        benchmark::DoNotOptimize(found);
    }
}

} // namespace

BENCHMARK(BM_Ours_OnePassLookup)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Peer_WalkPerID)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Peer_SQLiteScanThenWalk)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Peer_SQLiteIn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
