// The upgrade of an earlier product's database against sqlite3 copying the same rows: a "4.0.0"
// receipt database of 20,000 receipts brought to the current version, and a layout-1 card store of
// 5,000 cards brought to the newest layout in its "_verup" copy. The peer creates the source's tables
// in a new file and copies every row with INSERT ... SELECT in one transaction, through the sqlite3
// C API. Ours does more than the peer by its nature (the receipt upgrade converts each row and seeds
// the presets; the card upgrade copies the folder, marks each card, rebuilds it with its membership
// and adds the newest columns); the ratio says what that costs over a plain copy of the rows.
//
// Both sides run alternately (the order swapped each repetition) on fresh copies of the same
// source; one line per comparison: our median, the peer's median (with the range), the ratio.
//
// olddb_bench [repetitions]   (default 5, at least 3)

#include "convert/legacy/cards/NMDatabaseController.h"
#include "convert/legacy/receipt/QVRCommon.h"
#include "convert/legacy/receipt/QVRDBManager.h"

#include "qv/testing/CardStore.h"
#include "qv/testing/ReceiptDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double median = 0, low = 0, high = 0;
};

Figures figuresOf(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const size_t n = ms.size();
    return {n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2, ms.front(), ms.back()};
}

// Runs `prepare` untimed before each side, then the side timed; alternates the order.
void compare(const char* name, int reps, const std::function<void()>& prepare,
             const std::function<bool()>& ours, const std::function<bool()>& peer) {
    std::vector<double> a, b;
    auto timed = [&](const std::function<bool()>& f, std::vector<double>& into) {
        prepare();
        const auto t0 = Clock::now();
        const bool ok = f();
        into.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!ok) std::printf("%s: a side failed; its figure is not comparable\n", name);
    };
    for (int i = 0; i < reps; ++i) {
        if (i % 2 == 0) {
            timed(ours, a);
            timed(peer, b);
        } else {
            timed(peer, b);
            timed(ours, a);
        }
    }
    const Figures o = figuresOf(a), p = figuresOf(b);
    std::printf("%-28s ours %9.1f ms [%.1f-%.1f]  peer %9.1f ms [%.1f-%.1f]  ratio %6.2f\n", name, o.median,
                o.low, o.high, p.median, p.low, p.high, o.median / p.median);
    std::fflush(stdout);
}

// The peer: the source's tables made in a new file and every row copied in one transaction.
bool sqliteCopy(const QString& source, const QString& target) {
    QFile::remove(target);
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(target).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    bool ok = true;
    auto exec = [&](const QString& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql.toUtf8().constData(), message ? message : "");
            ok = false;
        }
        sqlite3_free(message);
    };
    sqlite3_stmt* stmt = nullptr;
    QStringList tables, creates;
    exec("ATTACH DATABASE '" + QString(source).replace('\'', "''") + "' AS old");
    if (sqlite3_prepare_v2(db, "select name, sql from old.sqlite_master where type = 'table'", -1, &stmt,
                           nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            creates << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        }
    sqlite3_finalize(stmt);
    exec("BEGIN");
    for (int i = 0; i < tables.size(); ++i) {
        exec(creates[i]);
        exec(QStringLiteral("INSERT INTO main.\"%1\" SELECT * FROM old.\"%1\"").arg(tables[i]));
    }
    exec("COMMIT");
    sqlite3_close(db);
    return ok && !tables.isEmpty();
}

bool copyTree(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    return std::system(("cp -a '" + from + "' '" + to + "'").toUtf8().constData()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    // Everything the upgrades write (settings, work folders) stays in the run's own folder.
    QTemporaryDir home;
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        setenv(v, QFile::encodeName(home.path()).constData(), 1);
    QCoreApplication app(argc, argv);
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 5);
    const QString root = home.path();
    QString error;

    // Receipts.
    qv::testing::ReceiptDbContent receipts = qv::testing::standardReceiptContent("4.0.0");
    for (int i = 100; i < 20100; ++i)
        receipts.rows.append({"Receipt",
                              {{"ReceiptID", i},
                               {"InboxID", i % 2},
                               {"Vendor", 1},
                               {"CurrencySign", 1 + i % 4},
                               {"TaxType", i % 3},
                               {"ReceiptDate", "2014-03-01 12:00:00"},
                               {"CreatedDate", "2014-03-01 12:00:00"},
                               {"ModifiedDate", "2014-03-01 12:00:00"},
                               {"Amount", QString::number(i) + ".25"}}});
    const QString receiptSource = root + "/receipt-source.qvrd";
    if (!qv::testing::makeReceiptDatabase(receiptSource, "4.0.0", receipts, {}, &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    const QString receiptFolder = root + "/Receipts";
    const QString receiptDb = receiptFolder + "/qvrdat/receipt.qvrd";
    compare(
        "receipt 4.0.0, 20000 rows", reps,
        [&] {
            QDir(receiptFolder).removeRecursively();
            QDir().mkpath(receiptFolder + "/qvrdat");
            QFile::copy(receiptSource, receiptDb);
        },
        [&] {
            qv::convert::receipt::setCurrentDBFolder(receiptFolder);
            auto& manager = qv::convert::receipt::QVRDBManager::sharedDBManager();
            const bool ok = manager.checkDBVersion() == -71 && manager.updateDBData() == 0;
            manager.close();
            return ok;
        },
        [&] { return sqliteCopy(receiptDb, receiptFolder + "/peer.qvrd"); });

    // Cards.
    qv::testing::CardStoreContent cards;
    for (int i = 1; i <= 5000; ++i)
        cards.rows.append({"ZCARD",
                           {{"Z_PK", i},
                            {"ZCARDID", QStringLiteral("CARD%1").arg(i)},
                            {"ZCOMPANY", QStringLiteral("Company %1").arg(i)},
                            {"ZFULL_NAME", QStringLiteral("Person %1").arg(i)},
                            {"ZDELETEDFLAG", i % 50 == 0 ? 1 : 0},
                            {"ZCONNECTED", i % 2}}});
    const QString cardSource = root + "/cards-source.nmdb";
    if (!qv::testing::makeCardStore(cardSource, 1, cards, &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    const QString cardFolder = root + "/cards.nmdb";
    compare(
        "cards layout 1, 5000 cards", reps,
        [&] {
            QDir(root + "/cards_verup.cxdb").removeRecursively();
            copyTree(cardSource, cardFolder);
        },
        [&] {
            auto ctl = qv::convert::cards::NMDatabaseController::initDBwithPath(cardFolder);
            return ctl && ctl->migrateDatabase() == 0;
        },
        [&] { return sqliteCopy(cardFolder + "/Nomiro.sqldb", root + "/peer.sqldb"); });
    return 0;
}
