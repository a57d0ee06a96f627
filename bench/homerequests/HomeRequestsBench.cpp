// The registration engine's home requests against plain programs doing the same work, in one run.
//
// Ours: the real QvhRegister on a private bus over a store of 10,000 contents; this program is the
// home application and times each request from the send to its reply.
//   - folder move: a folder holding 200 folders of 10 content files each (2,000 contents) moved
//     into a sibling and back again, one request per move;
//   - content search: ACTION_FILE_SEARCH of every content outside the trash (API version 2).
// Peer, on a copy of the same tree and store: `mv` of the same folder plus one sqlite3 transaction
// changing the same folder rows (location and parent); the search's query run by sqlite3 on a
// read-only connection, every column of every row read. The peer's start-up (the mv process) is
// timed apart and printed.
// Repetitions alternate ours and the peer (order swapped each time); medians, ranges and ratios.
//
// homerequests_bench [repetitions]   (default 5, at least 3)

#include "QVDBManager/Constants.h"
#include "QVDBManager/ContentQuery.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/bench/EngineClient.h"
#include "qv/bench/HomeApplication.h"
#include "qv/bench/Interleaved.h"
#include "qv/bench/PeerSql.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace qv::xpc;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 10;
constexpr int kContents = 10000;

using qv::bench::execSql;
using qv::bench::failRun;

// One tree: home/Src/F000..F199 with 10 small files each, and an empty home/Dst.
void makeTree(const QString& home) {
    for (int f = 0; f < kFolders; ++f) {
        const QString folder = home + QStringLiteral("/Src/F%1").arg(f, 3, 10, QChar('0'));
        QDir().mkpath(folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            QFile file(folder + QStringLiteral("/Page %1.pdf").arg(i));
            if (!file.open(QIODevice::WriteOnly)) failRun(QStringLiteral("cannot write the tree"));
            file.write(QByteArray(1024, 'p'));
        }
    }
    QDir().mkpath(home + QStringLiteral("/Dst"));
}

struct Ids {
    QString home, src, dst;
};

// The store of the tree: the home folder, Src with its 200 folders and their 2,000 contents, Dst,
// and 8,000 more contents in the home folder itself.
Ids makeStore(const QString& storePath, const QString& home) {
    auto stack = qv::db::DataStackManager::setUp(storePath);
    if (!stack) failRun(QStringLiteral("cannot make the store"));
    Ids ids;
    const QDateTime date = QDateTime::currentDateTimeUtc();
    stack->performAndWait([&](qv::db::TransactionContext& t) {
        const auto folder = [&](const QString& path, const std::shared_ptr<qv::db::QVFolderMO>& parent) {
            auto f = t.create<qv::db::QVFolderMO>();
            f->setValue("name", path.mid(path.lastIndexOf(u'/') + 1));
            f->setValue("indexPath", qv::db::fileURLForPath(path, true));
            f->setValue("folderId", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
            f->setValue("folderType", 1);
            f->setValue("isExpanded", true);
            if (parent)
                f->setObject("parentFolder", parent);
            else
                f->setValue("isTopLevel", true);
            return f;
        };
        const auto content = [&](const QString& title, const QString& fileName,
                                 const std::shared_ptr<qv::db::QVFolderMO>& in) {
            auto c =
                t.create<qv::db::QVContentMO>(*qv::db::entityNameFromRawValue(QStringLiteral("Document")));
            c->setValue("title", title);
            c->setValue("fileName", fileName);
            c->setValue("fileType", 1);
            c->setValue("totalPages", 1);
            c->setValue("createDate", date);
            c->setValue("modifiedDate", date);
            c->setObject("contentFolder", in);
        };
        auto root = folder(home, nullptr);
        auto src = folder(home + QStringLiteral("/Src"), root);
        auto dst = folder(home + QStringLiteral("/Dst"), root);
        for (int f = 0; f < kFolders; ++f) {
            auto sub = folder(home + QStringLiteral("/Src/F%1").arg(f, 3, 10, QChar('0')), src);
            for (int i = 0; i < kFilesPerFolder; ++i)
                content(QStringLiteral("Page %1").arg(i), QStringLiteral("Page %1.pdf").arg(i), sub);
        }
        for (int i = kFolders * kFilesPerFolder; i < kContents; ++i)
            content(QStringLiteral("Invoice %1").arg(i), QStringLiteral("Invoice %1.pdf").arg(i), root);
    });
    // The saved records' ids (the transaction's own were temporary).
    stack->performAndWait([&](qv::db::TransactionContext& t) {
        const auto idOf = [&](const QString& path) {
            const auto found = t.fetchObjects<qv::db::QVFolderMO>(
                qv::db::FetchRequest::forClass<qv::db::QVFolderMO>(qv::db::Predicate::equal(
                    QStringLiteral("indexPath"), qv::db::fileURLForPath(path, true))));
            if (found.size() != 1) failRun(QStringLiteral("no folder record at ") + path);
            return found.front()->stringObjectID();
        };
        ids = {idOf(home), idOf(home + QStringLiteral("/Src")), idOf(home + QStringLiteral("/Dst"))};
    });
    return ids;
}

// The peer's move: mv, then the folder rows of the moved tree take their new location, and the
// moved folder its new parent, in one transaction.
void peerMove(const QString& from, const QString& toParent, sqlite3* db, double* startUp) {
    QProcess mv;
    const auto t0 = Clock::now();
    mv.start(QStringLiteral("mv"), {QStringLiteral("-n"), from, toParent + u'/'});
    if (!mv.waitForFinished(60000) || mv.exitCode() != 0) failRun(QStringLiteral("mv failed"));
    if (startUp) *startUp = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const QString oldURL = qv::db::fileURLForPath(from, true);
    const QString newURL = qv::db::fileURLForPath(toParent + from.mid(from.lastIndexOf(u'/')), true);
    const QString parentURL = qv::db::fileURLForPath(toParent, true);
    execSql(db, QStringLiteral(
                    "BEGIN IMMEDIATE; "
                    "UPDATE Folder SET parentFolder = (SELECT Z_PK FROM Folder WHERE indexPath = '%3') "
                    "WHERE indexPath = '%1'; "
                    "UPDATE Folder SET indexPath = '%2' || substr(indexPath, %4) "
                    "WHERE substr(indexPath, 1, %5) = '%1'; COMMIT")
                    .arg(oldURL, newURL, parentURL)
                    .arg(oldURL.size() + 1)
                    .arg(oldURL.size()));
}

// The peer's search: every column of every listed content, on a read-only connection.
void peerSearch(sqlite3* reader) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(reader, "SELECT * FROM Content WHERE isInTrash = 0 AND docCollection IS NULL", -1, &st,
                       nullptr);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            (void)sqlite3_column_value(st, c);
        ++rows;
    }
    sqlite3_finalize(st);
    if (rows != kContents) failRun(QStringLiteral("the peer's query found %1 rows").arg(rows));
}

} // namespace

int main(int argc, char** argv) {
    qv::bench::becomeHomeApplication(argc, argv, "homerequests-bench", "HOMEREQUESTS_BENCH_ROOT",
                                     QFileInfo(QStringLiteral(QV_REGISTER_PATH)).path());
    QCoreApplication app(argc, argv);
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 5);
    const qv::bench::BenchFolders folders = qv::bench::benchFolders("HOMEREQUESTS_BENCH_ROOT");
    const QString &root = folders.root, &home = folders.home, &store = folders.store;
    const QString &peerHome = folders.peerHome, &peerStore = folders.peerStore;
    makeTree(home);
    makeTree(peerHome);
    const Ids ids = makeStore(store, home);
    makeStore(peerStore, peerHome);

    QProcess engine;
    qv::bench::startEngine(engine, QStringLiteral(QV_REGISTER_PATH));

    sqlite3* writer = nullptr;
    sqlite3* reader = nullptr;
    sqlite3_open(peerStore.toUtf8().constData(), &writer);
    sqlite3_open_v2(peerStore.toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, nullptr);

    int session = 0;
    bool oursInDst = false, peerInDst = false;
    // Ours: each move takes the folder to the other side.
    const auto oursMove = [&] {
        const QString s = QStringLiteral("move-%1").arg(++session);
        qv::bench::sendToEngine({{"ACTION", "ACTION_FOLDER_MOVE"},
                                 {"SESSIONID", s},
                                 {"FOLDERIDS", QStringList{ids.src}},
                                 {"DST_FOLDER_ID", oursInDst ? ids.home : ids.dst},
                                 {"REPLACE_OPTION", QVariantList{0}}});
        qv::bench::engineInbox().reply(s);
        oursInDst = !oursInDst;
    };
    std::vector<double> startUps;
    const auto peerMoveOnce = [&] {
        double startUp = 0;
        if (peerInDst)
            peerMove(peerHome + QStringLiteral("/Dst/Src"), peerHome, writer, &startUp);
        else
            peerMove(peerHome + QStringLiteral("/Src"), peerHome + QStringLiteral("/Dst"), writer, &startUp);
        startUps.push_back(startUp);
        peerInDst = !peerInDst;
    };
    QVariantMap query = qv::db::QVContentQueryPredicate::queryAllContents(false).asDictionary();
    query.insert(qv::db::QVContentQueryPredicate::kContentQueryAPIVersion, 2);
    const auto oursSearch = [&] {
        const QString s = QStringLiteral("search-%1").arg(++session);
        qv::bench::sendToEngine({{"ACTION", "ACTION_FILE_SEARCH"}, {"SESSIONID", s}, {"SEARCH", query}});
        qv::bench::engineInbox().reply(s);
    };
    // One of each before timing: the engine's store and the peer's file are warm alike.
    oursSearch();
    peerSearch(reader);

    std::printf("%d contents, of which %d in %d folders are moved; %d repetitions\n", kContents,
                kFolders * kFilesPerFolder, kFolders, reps);
    qv::bench::compareInterleaved("folder move of 2,000 contents in 200 folders", reps, oursMove,
                                  peerMoveOnce, "ours", "mv + one sqlite3 transaction");
    qv::bench::compareInterleaved(
        "ACTION_FILE_SEARCH over 10,000 contents", reps, oursSearch, [&] { peerSearch(reader); }, "ours",
        "sqlite3 read connection");
    std::printf("%-44s %8.2f ms (median of %zu, inside the peer's move time)\n", "mv start-up and run",
                qv::bench::medianOf(startUps), startUps.size());
    std::fflush(stdout);
    sqlite3_close(reader);
    sqlite3_close(writer);
    qv::bench::stopEngine(engine);
    QDir(root).removeRecursively();
    return 0;
}
