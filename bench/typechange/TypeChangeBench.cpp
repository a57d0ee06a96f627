// The registration engine's document-type change against plain programs doing the same work, in
// one run.
//
// Ours: the real QvhRegister on a private bus; this program is the home application and times one
// batch from its first request to the batch's end: 200 one-page documents changed to receipts
// (without raw data, no recognition), each a new content with a new file beside the old one, the
// old contents deleted at the end.
// Peer, on a copy of the same tree and store: `cp -n` of the same 200 files into a new folder plus
// one sqlite3 transaction writing the same 200 new rows and deleting the 200 old ones. cp's
// start-up and run are timed apart and printed. Repetitions alternate ours and the peer (order
// swapped each time); medians, ranges and ratios.
//
// typechange_bench [repetitions]   (default 5, at least 3)

#include "QVDBManager/Constants.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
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
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kContents = 200;

using qv::bench::execSql;
using qv::bench::failRun;

// home/Src with 200 one-page PDF files of 4 KiB, and one empty folder per peer repetition.
void makeTree(const QString& home, int copies) {
    QDir().mkpath(home + QStringLiteral("/Src"));
    for (int i = 0; i < kContents; ++i) {
        QFile file(home + QStringLiteral("/Src/Letter %1.pdf").arg(i));
        if (!file.open(QIODevice::WriteOnly)) failRun(QStringLiteral("cannot write the tree"));
        file.write(QByteArray("%PDF-1.4\n") + QByteArray(4096, 'p'));
    }
    for (int d = 0; d < copies; ++d)
        QDir().mkpath(home + QStringLiteral("/D%1").arg(d));
}

// The store of the tree: a document per file in the folder record of Src.
void makeStore(const QString& storePath, const QString& home, int copies) {
    auto stack = qv::db::DataStackManager::setUp(storePath);
    if (!stack) failRun(QStringLiteral("cannot make the store"));
    const QDateTime date = QDateTime::currentDateTimeUtc();
    stack->performAndWait([&](qv::db::TransactionContext& t) {
        const auto folder = [&](const QString& path, const std::shared_ptr<qv::db::QVFolderMO>& parent) {
            auto f = t.create<qv::db::QVFolderMO>();
            f->setValue("name", path.mid(path.lastIndexOf(u'/') + 1));
            f->setValue("indexPath", qv::db::fileURLForPath(path, true));
            f->setValue("folderId", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
            f->setValue("folderType", 1);
            if (parent)
                f->setObject("parentFolder", parent);
            else
                f->setValue("isTopLevel", true);
            return f;
        };
        auto root = folder(home, nullptr);
        auto src = folder(home + QStringLiteral("/Src"), root);
        for (int d = 0; d < copies; ++d)
            folder(home + QStringLiteral("/D%1").arg(d), root);
        for (int i = 0; i < kContents; ++i) {
            auto c =
                t.create<qv::db::QVContentMO>(*qv::db::entityNameFromRawValue(QStringLiteral("Document")));
            c->setValue("contentId", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
            c->setValue("title", QStringLiteral("Letter %1").arg(i));
            c->setValue("fileName", QStringLiteral("Letter %1.pdf").arg(i));
            c->setValue("fileType", 1);
            c->setValue("totalPages", 1);
            c->setValue("createDate", date);
            c->setValue("modifiedDate", date);
            c->setObject("contentFolder", src);
        }
    });
}

// The content ids of the main records, read from the store file.
QStringList contentIDs(const QString& storePath) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(storePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        failRun(QStringLiteral("cannot read the store"));
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT contentId FROM Content WHERE docCollection IS NULL", -1, &st, nullptr);
    QStringList ids;
    while (sqlite3_step(st) == SQLITE_ROW)
        ids << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (ids.size() != kContents) failRun(QStringLiteral("the store holds %1 contents").arg(ids.size()));
    return ids;
}

// Every column of the content table but its key.
QStringList contentColumns(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA table_info(Content)", -1, &st, nullptr);
    QStringList columns;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        if (name != QStringLiteral("Z_PK")) columns << u'"' + name + u'"';
    }
    sqlite3_finalize(st);
    return columns;
}

} // namespace

int main(int argc, char** argv) {
    qv::bench::becomeHomeApplication(argc, argv, "typechange-bench", "TYPECHANGE_BENCH_ROOT",
                                     QFileInfo(QStringLiteral(QV_REGISTER_PATH)).path());
    QCoreApplication app(argc, argv);
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 5);
    const qv::bench::BenchFolders folders = qv::bench::benchFolders("TYPECHANGE_BENCH_ROOT");
    const QString &root = folders.root, &home = folders.home, &store = folders.store;
    const QString &peerHome = folders.peerHome, &peerStore = folders.peerStore;
    makeTree(home, 0);
    makeTree(peerHome, reps);
    makeStore(store, home, 0);
    makeStore(peerStore, peerHome, reps);

    QProcess engine;
    qv::bench::startEngine(engine, QStringLiteral(QV_REGISTER_PATH));

    sqlite3* writer = nullptr;
    sqlite3_open(peerStore.toUtf8().constData(), &writer);
    const QStringList columns = contentColumns(writer);
    QStringList changed = columns;
    // The new rows: a fresh content id, the new folder; the rest as the old row has it.
    changed.replaceInStrings(QStringLiteral("\"contentId\""), QStringLiteral("upper(hex(randomblob(16)))"));
    changed.replaceInStrings(QStringLiteral("\"contentFolder\""), QStringLiteral("%1"));

    int session = 0;
    // Each batch changes the contents the last one made: the same 200 files, one serial further.
    const auto ours = [&] {
        const QString s = QStringLiteral("typechange-%1").arg(++session);
        const QStringList ids = contentIDs(store);
        for (const QString& id : ids)
            qv::bench::sendToEngine({{"ACTION", "TYPE_CHANGE"},
                                     {"SESSIONID", s},
                                     {"ContentID", id},
                                     {"ContentType", 3},
                                     {"ScanFormat", 1},
                                     {"OcrLanguage", 9999},
                                     {"HasRawFile", false},
                                     {"OCRResultType", 0}});
        qv::bench::sendToEngine({{"ACTION", "TYPE_CHANGE"},
                                 {"SESSIONID", s},
                                 {"LastContent", true},
                                 {"ContentCount", kContents}});
        const QVariantMap end = qv::bench::engineInbox().message(s, QStringLiteral("TYPE_CHANGE_FINISHED"));
        if (end.value("Results").toList().size() != kContents)
            failRun(s + QStringLiteral(": results missing"));
    };
    int peerCopies = 0;
    std::vector<double> cpStartUps;
    const auto peer = [&] {
        const QString from = peerCopies == 0 ? peerHome + QStringLiteral("/Src")
                                             : peerHome + QStringLiteral("/D%1").arg(peerCopies - 1);
        const QString to = peerHome + QStringLiteral("/D%1").arg(peerCopies++);
        QStringList args{QStringLiteral("-n"), QStringLiteral("--")};
        for (int i = 0; i < kContents; ++i)
            args << from + QStringLiteral("/Letter %1.pdf").arg(i);
        args << to + u'/';
        QProcess p;
        const auto t0 = Clock::now();
        p.start(QStringLiteral("cp"), args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            failRun(QStringLiteral("cp failed"));
        cpStartUps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        const auto folderOf = [](const QString& path) {
            return QStringLiteral("(SELECT Z_PK FROM Folder WHERE indexPath = '%1')")
                .arg(qv::db::fileURLForPath(path, true));
        };
        execSql(writer,
                QStringLiteral("BEGIN IMMEDIATE; INSERT INTO Content (%1) SELECT %2 FROM Content WHERE "
                               "contentFolder = %3; DELETE FROM Content WHERE contentFolder = %3; COMMIT")
                    .arg(columns.join(u','), changed.join(u',').arg(folderOf(to)), folderOf(from)));
    };

    std::printf("%d one-page documents changed to receipts in one batch; %d repetitions\n", kContents, reps);
    qv::bench::compareInterleaved("type change of 200 documents", reps, ours, peer, "ours",
                                  "cp + one sqlite3 transaction");
    std::printf("%-44s %8.2f ms (median of %zu, inside the peer's time)\n", "cp start-up and run",
                qv::bench::medianOf(cpStartUps), cpStartUps.size());
    std::fflush(stdout);
    sqlite3_close(writer);
    qv::bench::stopEngine(engine);
    QDir(root).removeRecursively();
    return 0;
}
