// The registration engine's recognition-state work over a store of 100,000 contents against plain
// sqlite3 doing the same selections, in one run.
//
// Ours, in process over the engine's own store (a private home):
//   - the start-up's query of the contents whose recognition was under way
//     (DBController::getAllOCRingContentOCRInfos) and of those whose feedback was
//     (DBController::getAllFeedbackContentInfos);
//   - the store steps of a re-recognition of 1,000 contents: each content's recognition entry,
//     its AI error reset and its new status and language (what ACTION_RE_RECOGNISE does per id).
// Peer, on the same store file through its own sqlite3 connection: one SELECT with a bit test of
// processStatus for each query, and one UPDATE transaction setting status and language of 1,000
// other contents by row number.
// Repetitions alternate ours and the peer (order swapped each time); medians, range and ratio.
//
// recogstate_bench [repetitions]   (default 5, at least 3)

#include "DBController.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "qv/Paths.h"
#include "qv/bench/Interleaved.h"
#include "qv/bench/PrivateHome.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

#include <cstdio>
#include <cstdlib>

using namespace qv::reg;
using PS = qv::db::QVContentProcessStatus;

namespace {

constexpr int kContents = 100000;
constexpr int kReRecognised = 1000;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "recogstate_bench: %s\n", what);
    std::exit(1);
}

// 1 in 100 contents still recognised, 1 in 200 in feedback, 1 in 33 in the trash; the rest done.
qint64 statusOf(int i) {
    if (i % 100 == 7) return PS::fromScan | PS::summaryExtracting | PS::titleExtracting;
    if (i % 200 == 11) return PS::finished | PS::feedbacking;
    return PS::finished | PS::fromScan;
}

void makeStore() {
    qv::db::DataStackManager* stack = qv::db::DataStackManager::shared();
    if (!stack) fail("the store did not open");
    const QDateTime date = QDateTime::currentDateTimeUtc();
    for (int batch = 0; batch < kContents; batch += 10000)
        stack->performAndWait([&](qv::db::TransactionContext& t) {
            for (int i = batch; i < batch + 10000; ++i) {
                const char* entity = i % 4 == 1 ? "BusinessCard" : i % 4 == 2 ? "Receipt" : "Document";
                auto c =
                    t.create<qv::db::QVContentMO>(*qv::db::entityNameFromRawValue(QLatin1String(entity)));
                c->setValue("contentId", QStringLiteral("C%1").arg(i, 6, 10, QChar(u'0')));
                c->setValue("title", QStringLiteral("Content %1").arg(i));
                c->setValue("fileType", 1);
                c->setValue("createDate", date);
                c->setValue("processStatus", statusOf(i));
                c->setValue("isInTrash", i % 33 == 5);
                c->setValue("ocrLanguage", QStringLiteral("10"));
            }
        });
}

int rowsOf(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(db));
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            (void)sqlite3_column_value(st, c);
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    const QString root =
        QDir::tempPath() + QStringLiteral("/recogstate-bench-%1").arg(QCoreApplication::applicationPid());
    qv::bench::setPrivateHome(root);
    QCoreApplication app(argc, argv);
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 5);
    makeStore();
    const QString storePath =
        QString::fromStdString(qv::paths::suiteSupportDir()) + QStringLiteral("/Managed/QuvindraDazu.sqlite");

    // The object ids of the first 1,000 contents outside the trash for ours, the next 1,000 rows
    // for the peer.
    QStringList ourIDs;
    QString peerRows;
    qv::db::DataStackManager::shared()->performAndWait([&](qv::db::TransactionContext& t) {
        qv::db::FetchRequest request = qv::db::FetchRequest::forClass<qv::db::QVContentMO>();
        request.fetchLimit = 2 * kReRecognised;
        for (const auto& c : t.fetchObjects<qv::db::QVContentMO>(request)) {
            if (ourIDs.size() < kReRecognised)
                ourIDs << c->stringObjectID();
            else
                peerRows += (peerRows.isEmpty() ? QString() : QStringLiteral(",")) +
                            c->stringObjectID().mid(c->stringObjectID().lastIndexOf(u"/p") + 2);
        }
    });
    if (ourIDs.size() != kReRecognised) fail("too few contents");

    sqlite3* db = nullptr;
    if (sqlite3_open(storePath.toUtf8().constData(), &db) != SQLITE_OK)
        fail("the peer cannot open the store");
    sqlite3_busy_timeout(db, 10000);

    const int recognising = int(DBController::getAllOCRingContentOCRInfos().size());
    const int inFeedback = int(DBController::getAllFeedbackContentInfos().size());
    const int peerRecognising =
        rowsOf(db, "SELECT * FROM Content WHERE isInTrash = 0 AND (processStatus & 20) != 0");
    const int peerFeedback = rowsOf(
        db, "SELECT contentId, docType FROM Content WHERE isInTrash = 0 AND (processStatus & 64) != 0");
    if (recognising != peerRecognising || inFeedback != peerFeedback)
        fail("ours and the peer select different contents");

    std::printf("%d contents, %d under recognition, %d in feedback; %d repetitions\n", kContents, recognising,
                inFeedback, reps);
    qv::bench::compareInterleaved(
        "start-up: contents under recognition", reps,
        [] { (void)DBController::getAllOCRingContentOCRInfos(); },
        [&] { rowsOf(db, "SELECT * FROM Content WHERE isInTrash = 0 AND (processStatus & 20) != 0"); },
        "ours", "sqlite3 bit test");
    qv::bench::compareInterleaved(
        "start-up: contents in feedback", reps, [] { (void)DBController::getAllFeedbackContentInfos(); },
        [&] {
            rowsOf(
                db,
                "SELECT contentId, docType FROM Content WHERE isInTrash = 0 AND (processStatus & 64) != 0");
        },
        "ours", "sqlite3 bit test");
    const qint64 status = PS::fromEdit | PS::summaryExtracting | PS::titleExtracting;
    qv::bench::compareInterleaved(
        "re-recognition of 1,000 contents", reps,
        [&] {
            for (const QString& objID : ourIDs) {
                const auto entry = DBController::getOCRInfoByObjID(objID);
                const auto contentID = DBController::getContentIDByObjID(objID, false);
                if (contentID) (void)DBController::resetAIPDFStatusFromError({*contentID});
                (void)DBController::reRecogSetStatusAndOCRLang(objID, status, 12);
            }
        },
        [&] {
            const QString sql =
                QStringLiteral("BEGIN IMMEDIATE; UPDATE Content SET processStatus = %1, ocrLanguage = '12', "
                               "reserveInteger2 = reserveInteger2 & ~15360 WHERE Z_PK IN (%2); COMMIT")
                    .arg(status)
                    .arg(peerRows);
            char* error = nullptr;
            if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
                fail(error);
        },
        "ours", "one sqlite3 UPDATE");
    std::fflush(stdout);
    sqlite3_close(db);
    QDir(root).removeRecursively();
    return 0;
}
