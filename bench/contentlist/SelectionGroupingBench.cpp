// Selections and day keys of the summary and thumbnail views.
//
// 1. A select-all of 100,000 contents followed by nine more changes of the same size (ten clicks),
//    published as "SelectedContens": ours through the in-process mirror whose file write is coalesced
//    (one write at the end), against a direct write of the user defaults per change.
// 2. Day keys of 100,000 dates: the grouping's integer local day (localtime_r) against formatting each
//    date to "yyyy-MM-dd" through QDateTime.
// 3. Grouping 100,000 contents of a store file by local day of their creation date, newest day first:
//    ours reads the rows and groups the records with the grouping the views use; the peer lets SQLite
//    do it (date(..., 'localtime') ordered by day, rows split at each new day) on the same file. Then
//    the grouping alone: ours over records already in memory against the same SQLite query.
// The dates run every 613 s from 1 January 2024 in Europe/Berlin (both summer-time changes), held in
// UTC as the store hands them over.
//
// contentlist_selection_bench [repetitions]   (default 5; medians and ranges printed)

#include "dazu/contentlist/QVHContentRecords.h"
#include "dazu/contentlist/QVHGroupedDataSource.h"
#include "qv/bench/Interleaved.h"
#include "qv/bench/PrivateHome.h"

#include "qv/defaults/Defaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace qv::dazu;

namespace {

// Sections of object ids, newest day first, as SQLite groups them.
QList<QStringList> sqliteGroups(sqlite3* db) {
    QList<QStringList> out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT objectId, date(createDate, 'unixepoch', 'localtime') AS day FROM content "
                       "WHERE createDate IS NOT NULL ORDER BY day DESC, rowid",
                       -1, &st, nullptr);
    QByteArray last;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QByteArray day(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        if (out.isEmpty() || day != last) {
            out.append(QStringList());
            last = day;
        }
        out.last() << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    return out;
}

QVariantList readRecords(sqlite3* db) {
    QVariantList records;
    records.reserve(100000);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT objectId, createDate FROM content ORDER BY rowid", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QVariantMap r{{QStringLiteral("objectId"),
                       QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))}};
        if (sqlite3_column_type(st, 1) != SQLITE_NULL)
            r.insert(QStringLiteral("createDate"),
                     QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(st, 1), Qt::UTC));
        records << r;
    }
    sqlite3_finalize(st);
    return records;
}

QList<qsizetype> sizesOf(const QVHGroupedList& grouped) {
    QList<qsizetype> out;
    for (const QVariantList& s : grouped)
        out << s.size();
    return out;
}

QList<qsizetype> sizesOf(const QList<QStringList>& grouped) {
    QList<qsizetype> out;
    for (const QStringList& s : grouped)
        out << s.size();
    return out;
}

} // namespace

int main(int argc, char** argv) {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    QTemporaryDir root;
    qv::bench::setPrivateHome(root.path());
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qv::Defaults::setApplicationDomain(QStringLiteral("jp.co.quelt.bench.Selection"));
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 5);
    constexpr int kContents = 100000, kClicks = 10;

    QStringList ids;
    for (int i = 0; i < kContents; ++i)
        ids << QStringLiteral("x-qvstore://bench/Content/p%1").arg(i);
    std::printf("selection and day keys: %d repetitions, medians [min-max]\n", reps);

    QVHSelectionDefaults mirror;
    qv::bench::compareInterleaved(
        "select-all x10, 100,000 ids", reps,
        [&] {
            for (int c = 0; c < kClicks; ++c)
                mirror.setIds(QLatin1String(GroupingDefaultsKey::SelectedContens), ids.mid(c));
            mirror.flush();
        },
        [&] {
            for (int c = 0; c < kClicks; ++c) {
                const QStringList part = ids.mid(c);
                qv::Defaults::standard()->setValue(QLatin1String(GroupingDefaultsKey::SelectedContens),
                                                   QVariantList(part.begin(), part.end()));
            }
        },
        "coalesced", "write per change");

    std::vector<QDateTime> dates;
    std::vector<time_t> seconds;
    const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).toSecsSinceEpoch();
    for (int i = 0; i < kContents; ++i) {
        seconds.push_back(time_t(start + qint64(i) * 613));
        dates.push_back(QDateTime::fromSecsSinceEpoch(seconds.back(), Qt::UTC));
    }
    std::size_t daysA = 0, daysB = 0;
    qv::bench::compareInterleaved(
        "day keys of 100,000 dates", reps,
        [&] {
            QSet<qint64> days;
            for (const QDateTime& d : dates)
                days.insert(QVHContentRecords::dayNumber(d));
            daysA = days.size();
        },
        [&] {
            QSet<QString> days;
            for (const QDateTime& d : dates)
                days.insert(QVHContentRecords::dayKey(d));
            daysB = days.size();
        },
        "day number", "QDateTime yyyy-MM-dd");
    if (daysA != daysB) std::printf("day counts differ: %zu against %zu\n", daysA, daysB);

    // The store file: one row per content, the creation date in seconds.
    const QByteArray file = (root.path() + QStringLiteral("/store.sqlite")).toUtf8();
    sqlite3* db = nullptr;
    sqlite3_open(file.constData(), &db);
    sqlite3_exec(db, "CREATE TABLE content(objectId TEXT, createDate INTEGER); BEGIN", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO content VALUES(?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < kContents; ++i) {
        const QByteArray id = ids[i].toUtf8();
        sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, qint64(seconds[i]));
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

    QVHGroupedList ours;
    QList<QStringList> peer;
    qv::bench::compareInterleaved(
        "group 100,000 by day, from the file", reps,
        [&] {
            ours = QVHContentRecords::dataGroupSetting(readRecords(db), QStringLiteral("createDate"), false);
        },
        [&] { peer = sqliteGroups(db); }, "read + group", "sqlite3 date() ORDER BY");
    if (sizesOf(ours) != sizesOf(peer))
        std::printf("sections differ: %lld against %lld\n", qint64(ours.size()), qint64(peer.size()));
    const QVariantList records = readRecords(db);
    qv::bench::compareInterleaved(
        "group 100,000 by day, records in memory", reps,
        [&] { ours = QVHContentRecords::dataGroupSetting(records, QStringLiteral("createDate"), false); },
        [&] { peer = sqliteGroups(db); }, "grouping", "sqlite3 date() ORDER BY");
    if (sizesOf(ours) != sizesOf(peer)) std::printf("sections differ\n");
    sqlite3_close(db);
    return 0;
}
