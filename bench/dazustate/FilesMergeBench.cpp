// The Files slice on the list sizes of a large library: merging 1,000 updates (with 100 new
// contents and 50 deletions) into 20,000 listed contents, and sorting the list after a merge.
//
// Peers, in the same run: for the merge, a plain merge through one hash index from object id to
// position (no change-set checks, no selection, no bookkeeping); for the sort, the pairwise
// in-memory sort of the store (values compared afresh for each pair) and SQLite sorting the same
// rows with ORDER BY over an in-memory table (NOCASE for the case-insensitive comparison).
//
// Each comparison runs ours and the peer alternately (order swapped each repetition) and prints one
// line: name, our median, the peer's median (with the range), and the ratio ours / peer.
//
// dazustate_bench [repetitions]   (default 7, at least 5)

#include "BenchCompare.h"

#include "dazu/state/FileMerge.h"

#include "QVDBManager/Predicate.h"
#include "qv/bench/Interleaved.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace qv::dazu;
using benchcompare::compare;

namespace {

constexpr int kListed = 20000;
constexpr int kUpdates = 1000;

QVariantMap content(int i, const QString& title) {
    return {{"objectId", QString("O%1").arg(i)},
            {"contentId", QString("C%1").arg(i)},
            {"title", title},
            {"processStatus", i % 4},
            {"modifiedDate", QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(i * 37 % 86400)}};
}

QString randomTitle(std::mt19937& rng) {
    static const QStringList words{"Invoice",  "receipt",  "Ägypten", "meeting", "Zeta",
                                   "contract", "échéance", "Budget",  "notes",   "travel"};
    return words[rng() % words.size()] + " " + QString::number(rng() % 10000);
}

struct Data {
    QVFilesModel model;
    QVariantMap changeSet;
};

Data makeData() {
    std::mt19937 rng(42);
    Data d;
    for (int i = 0; i < kListed; ++i)
        d.model.filesModel << content(i, randomTitle(rng));
    QVariantList updated, inserted, deleted;
    for (int i = 0; i < kUpdates; ++i)
        updated << content(rng() % kListed, randomTitle(rng));
    for (int i = 0; i < 100; ++i)
        inserted << content(kListed + i, randomTitle(rng));
    for (int i = 0; i < 50; ++i)
        deleted << content(rng() % kListed, QString());
    d.changeSet = {{"inserted", inserted}, {"updated", updated}, {"deleted", deleted}};
    return d;
}

// The peer merge: one hash index, replace or append, then drop the deleted ids.
QVariantList plainMerge(QVariantList list, const QVariantMap& changeSet) {
    QHash<QString, qsizetype> index;
    index.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        index.insert(list[i].toMap().value("objectId").toString(), i);
    for (const char* key : {"inserted", "updated"})
        for (const QVariant& c : changeSet.value(key).toList()) {
            const QString id = c.toMap().value("objectId").toString();
            auto it = index.constFind(id);
            if (it == index.constEnd()) {
                index.insert(id, list.size());
                list << c;
            } else {
                list[*it] = c;
            }
        }
    QSet<QString> gone;
    for (const QVariant& c : changeSet.value("deleted").toList())
        gone.insert(c.toMap().value("objectId").toString());
    list.removeIf([&](const QVariant& c) { return gone.contains(c.toMap().value("objectId").toString()); });
    return list;
}

// The merged list in an in-memory SQLite table, sorted there.
struct SqlitePeer {
    sqlite3* db = nullptr;
    explicit SqlitePeer(const QVariantList& list) {
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db, "CREATE TABLE c(id TEXT, title TEXT, modified REAL)", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO c VALUES(?,?,?)", -1, &insert, nullptr);
        for (const QVariant& v : list) {
            const QVariantMap c = v.toMap();
            const QByteArray id = c.value("objectId").toString().toUtf8(),
                             title = c.value("title").toString().toUtf8();
            sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, title.constData(), int(title.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 3, double(c.value("modifiedDate").toDateTime().toMSecsSinceEpoch()));
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~SqlitePeer() { sqlite3_close(db); }
    // Reads the ids in order, as the list would be rebuilt from them.
    int sorted(const char* orderBy) {
        const std::string sql = std::string("SELECT id FROM c ORDER BY ") + orderBy;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
        int rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW)
            rows += sqlite3_column_bytes(s, 0) > 0;
        sqlite3_finalize(s);
        return rows;
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int reps = std::max(5, argc > 1 ? std::atoi(argv[1]) : 7);
    const Data d = makeData();
    std::printf("%d listed contents, %d updates, 100 insertions, 50 deletions; %d repetitions\n", kListed,
                kUpdates, reps);

    QVariantList merged;
    compare(
        "merge 1,000 updates into 20,000", reps,
        [&] { merged = mergeDatatoFilesModel(d.model, d.changeSet, true)->filesModel; },
        [&] { benchmark::DoNotOptimize(plainMerge(d.model.filesModel, d.changeSet)); }, "hash-indexed merge");

    using SD = qv::db::SortDescriptor;
    SqlitePeer sqlite(merged);
    const std::vector<SD> byTitle{{"title", true, SD::Comparator::LocalizedCaseInsensitive},
                                  {"modifiedDate", false, SD::Comparator::Plain}};
    compare(
        "sort after merge (title, case-insensitive)", reps,
        [&] { benchmark::DoNotOptimize(sortContents(merged, byTitle)); },
        [&] { benchmark::DoNotOptimize(sqlite.sorted("title COLLATE NOCASE, modified DESC")); },
        "SQLite ORDER BY");
    compare(
        "sort after merge (title, case-insensitive)", reps,
        [&] { benchmark::DoNotOptimize(sortContents(merged, byTitle)); },
        [&] {
            QVariantList copy = merged;
            qv::db::sortInMemory(copy, byTitle);
            benchmark::DoNotOptimize(copy);
        },
        "pairwise in-memory sort");
    const std::vector<SD> collated{{"title", true, SD::Comparator::LocalizedStandard}};
    compare(
        "sort after merge (title, collated)", reps,
        [&] { benchmark::DoNotOptimize(sortContents(merged, collated)); },
        [&] { benchmark::DoNotOptimize(sqlite.sorted("title")); }, "SQLite ORDER BY");
    compare(
        "sort after merge (title, collated)", reps,
        [&] { benchmark::DoNotOptimize(sortContents(merged, collated)); },
        [&] {
            QVariantList copy = merged;
            qv::db::sortInMemory(copy, collated);
            benchmark::DoNotOptimize(copy);
        },
        "pairwise in-memory sort");
    return 0;
}
