// The detail list over 100,000 contents.
//
// 1. The host's fill: 100,000 contents of the four document types split over the sections and each
//    section sorted by its default order (printed alone).
// 2. Sorting 100,000 titles by the localised order with numbers by value. Ours: one collation key
//    per row, made once, then compared. Peer: QCollator::compare on every comparison.
// 3. The same titles ordered by SQLite on one store file (ORDER BY title COLLATE NOCASE, the
//    rows read back), the nearest a store query comes to the list's order.
// 4. Select-all of a table of 10,000 rows by object id: ours looks each row up in a hash of the ids,
//    the peer scans the id list for every row.
//
// contentlist_detail_bench [repetitions]   (default 5; medians and ranges printed)

#include "dazu/contentlist/QVHDetailList.h"
#include "qv/bench/Interleaved.h"
#include "qv/bench/PrivateHome.h"

#include "QVDBManager/ItemKeys.h"

#include <QApplication>
#include <QCollator>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <numeric>

using namespace qv::dazu;
namespace K = qv::db::ItemKey::Text;

namespace {

constexpr int kContents = 100000;

QString titleOf(int i) {
    static const char* const words[] = {"Invoice", "minutes", "Contract", "receipt", "Report", "plan"};
    return QStringLiteral("%1 %2").arg(QLatin1String(words[(i * 7919) % 6])).arg((i * 104729) % 50000);
}

QVariantList fixture() {
    QVariantList out;
    out.reserve(kContents);
    const QDateTime base(QDate(2026, 1, 1), QTime(9, 0), QTimeZone::utc());
    for (int i = 0; i < kContents; ++i) {
        const int type = 1 + i % 4;
        QVariantMap m{{QLatin1String(K::objectIdKey), QStringLiteral("o%1").arg(i)},
                      {QLatin1String(K::contentIdKey), QStringLiteral("c%1").arg(i)},
                      {QLatin1String(K::docTypeKey), type},
                      {QLatin1String(K::titleKey), titleOf(i)}};
        const QDateTime when = base.addSecs(qint64(i * 7919 % kContents) * 60);
        if (type == 1)
            m.insert(QLatin1String(K::documentInfoKey),
                     QVariantMap{{QLatin1String(K::documentDateKey), when}});
        if (type == 2)
            m.insert(QLatin1String(K::photoInfoKey), QVariantMap{{QLatin1String(K::photoDateKey), when}});
        if (type == 3)
            m.insert(QLatin1String(K::businessCardInfoKey),
                     QVariantMap{{QLatin1String(K::companyKey), titleOf(i + 1)}});
        if (type == 4)
            m.insert(QLatin1String(K::receiptInfoKey),
                     QVariantMap{{QLatin1String(K::amountKey), double(i % 997) * 1.5}});
        out << m;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    qv::bench::setPrivateHome(root.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QVariantList contents = fixture();

    {
        ListViewController host;
        host.view()->resize(900, 700);
        std::vector<double> times;
        for (int r = 0; r < reps; ++r) {
            host.setContentData({}, QString(), false, false);
            times.push_back(
                qv::bench::millisOf([&] { host.setContentData(contents, QString(), false, false); }));
        }
        std::printf("%-44s ours %8.2f ms\n", "fill and split 100,000, sorted", qv::bench::medianOf(times));
    }

    QVariantList titled;
    QStringList titles;
    for (int i = 0; i < kContents; ++i) {
        titled << QVariantMap{{QLatin1String(K::titleKey), titleOf(i)}};
        titles << titleOf(i);
    }
    const QVHDetailSort byTitle{QLatin1String(K::titleKey), true};
    qv::bench::compareInterleaved(
        "sort 100,000 titles", reps,
        [&] { QVHDetailColumns::sortedOrder(titled, byTitle, QVHDetailCompare::localized); },
        [&] {
            QCollator collator;
            collator.setNumericMode(true);
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            QList<int> order(kContents);
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return collator.compare(titles[a], titles[b]) < 0; });
        },
        "keys once", "compare per pair");

    QTemporaryDir dir;
    sqlite3* db = nullptr;
    sqlite3_open((dir.path() + QStringLiteral("/store.sqlite")).toUtf8().constData(), &db);
    sqlite3_exec(db, "CREATE TABLE contents(id INTEGER PRIMARY KEY, title TEXT); BEGIN;", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO contents(title) VALUES(?)", -1, &insert, nullptr);
    for (const QString& t : titles) {
        const QByteArray utf8 = t.toUtf8();
        sqlite3_bind_text(insert, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    qv::bench::compareInterleaved(
        "order 100,000 titles", reps,
        [&] { QVHDetailColumns::sortedOrder(titled, byTitle, QVHDetailCompare::localized); },
        [&] {
            sqlite3_stmt* q = nullptr;
            sqlite3_prepare_v2(db, "SELECT id FROM contents ORDER BY title COLLATE NOCASE", -1, &q, nullptr);
            qint64 sum = 0;
            while (sqlite3_step(q) == SQLITE_ROW)
                sum += sqlite3_column_int64(q, 0);
            sqlite3_finalize(q);
            if (sum < 0) std::printf("?");
        },
        "keys once", "SQLite ORDER BY");
    sqlite3_close(db);

    // A table of 10,000 rows: the peer's scan is quadratic.
    BaseListViewTableController docs(QVHDetailTableKind::document);
    docs.updateContents(contents.mid(0, kContents / 10), false);
    QStringList all;
    for (const QVariant& v : docs.arrangedObjects())
        all << v.toMap().value(QLatin1String(K::objectIdKey)).toString();
    qv::bench::compareInterleaved(
        "select all 10,000 rows by id", reps, [&] { docs.itemIndexes(all); },
        [&] {
            QList<int> rows;
            for (int row = 0; row < all.size(); ++row)
                if (all.contains(all[row])) rows << row;
        },
        "id hash", "scan per row");
    return 0;
}
