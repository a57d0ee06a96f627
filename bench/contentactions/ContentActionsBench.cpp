// The registration engine's content copy and move against plain programs doing the same work, in
// one run.
//
// Ours: the real QvhRegister on a private bus; this program is the home application and times each
// request from the send to its reply.
//   - copy: ACTION_FILE_COPY of 1,000 one-page documents into an empty folder (a new one for each
//     repetition);
//   - move: ACTION_FILE_MOVE of one 100 MiB document into a sibling folder and back, on one volume.
// Peer, on a copy of the same tree and store: `cp -n` of the same 1,000 files plus one sqlite3
// transaction writing the same 1,000 rows; `mv -n` of the same file plus one sqlite3 transaction
// changing its row. The peer's programs (start-up and run) are timed apart and printed.
// Repetitions alternate ours and the peer (order swapped each time); medians, ranges and ratios.
//
// contentactions_bench [repetitions]   (default 5, at least 3)

#include "QVDBManager/Constants.h"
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
#include <QRegularExpression>
#include <QThread>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace qv::xpc;

namespace {

constexpr int kContents = 1000;
constexpr qint64 kBigBytes = 100 * 1024 * 1024;

using qv::bench::execSql;
using qv::bench::failRun;

// One tree: home/Src with 1,000 one-page PDF files of 4 KiB, home/Big with one 100 MiB file,
// home/Moved, and one empty destination folder per copy, home/D0…
void makeTree(const QString& home, int copies) {
    QDir().mkpath(home + QStringLiteral("/Src"));
    for (int i = 0; i < kContents; ++i) {
        QFile file(home + QStringLiteral("/Src/Invoice %1.pdf").arg(i));
        if (!file.open(QIODevice::WriteOnly)) failRun(QStringLiteral("cannot write the tree"));
        file.write(QByteArray("%PDF-1.4\n") + QByteArray(4096, 'p'));
    }
    QDir().mkpath(home + QStringLiteral("/Big"));
    QDir().mkpath(home + QStringLiteral("/Moved"));
    QFile big(home + QStringLiteral("/Big/Scan.pdf"));
    if (!big.open(QIODevice::WriteOnly)) failRun(QStringLiteral("cannot write the big file"));
    const QByteArray block(1024 * 1024, 'b');
    for (qint64 done = 0; done < kBigBytes; done += block.size())
        big.write(block);
    big.close();
    for (int d = 0; d < copies; ++d)
        QDir().mkpath(home + QStringLiteral("/D%1").arg(d));
}

struct Ids {
    QString big, bigFolder, moved;
    QStringList contents, copyFolders;
};

// The store of the tree: a document per file, a folder record per folder.
Ids makeStore(const QString& storePath, const QString& home, int copies) {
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
        const auto content = [&](const QString& title, const QString& fileName,
                                 const std::shared_ptr<qv::db::QVFolderMO>& in) {
            auto c =
                t.create<qv::db::QVContentMO>(*qv::db::entityNameFromRawValue(QStringLiteral("Document")));
            c->setValue("contentId", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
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
        for (int i = 0; i < kContents; ++i)
            content(QStringLiteral("Invoice %1").arg(i), QStringLiteral("Invoice %1.pdf").arg(i), src);
        content(QStringLiteral("Scan"), QStringLiteral("Scan.pdf"),
                folder(home + QStringLiteral("/Big"), root));
        folder(home + QStringLiteral("/Moved"), root);
        for (int d = 0; d < copies; ++d)
            folder(home + QStringLiteral("/D%1").arg(d), root);
    });
    // The saved records' ids (the transaction's own were temporary).
    Ids ids;
    stack->performAndWait([&](qv::db::TransactionContext& t) {
        const auto idOf = [&](const QString& path) {
            const auto found = t.fetchObjects<qv::db::QVFolderMO>(
                qv::db::FetchRequest::forClass<qv::db::QVFolderMO>(qv::db::Predicate::equal(
                    QStringLiteral("indexPath"), qv::db::fileURLForPath(path, true))));
            if (found.size() != 1) failRun(QStringLiteral("no folder record at ") + path);
            return found.front()->stringObjectID();
        };
        ids.bigFolder = idOf(home + QStringLiteral("/Big"));
        ids.moved = idOf(home + QStringLiteral("/Moved"));
        for (int d = 0; d < copies; ++d)
            ids.copyFolders << idOf(home + QStringLiteral("/D%1").arg(d));
        for (const auto& c :
             t.fetchObjects<qv::db::QVContentMO>(qv::db::FetchRequest::forClass<qv::db::QVContentMO>()))
            if (c->value("fileName").toString() == QStringLiteral("Scan.pdf"))
                ids.big = c->stringObjectID();
            else
                ids.contents << c->stringObjectID();
    });
    if (ids.contents.size() != kContents || ids.big.isEmpty())
        failRun(QStringLiteral("the store is not whole"));
    return ids;
}

} // namespace

int main(int argc, char** argv) {
    qv::bench::becomeHomeApplication(argc, argv, "contentactions-bench", "CONTENTACTIONS_BENCH_ROOT",
                                     QFileInfo(QStringLiteral(QV_REGISTER_PATH)).path());
    QCoreApplication app(argc, argv);
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 5);
    const qv::bench::BenchFolders folders = qv::bench::benchFolders("CONTENTACTIONS_BENCH_ROOT");
    const QString &root = folders.root, &home = folders.home, &store = folders.store;
    const QString &peerHome = folders.peerHome, &peerStore = folders.peerStore;
    makeTree(home, reps);
    makeTree(peerHome, reps);
    const Ids ids = makeStore(store, home, reps);
    makeStore(peerStore, peerHome, reps);

    QProcess engine;
    qv::bench::startEngine(engine, QStringLiteral(QV_REGISTER_PATH));

    sqlite3* writer = nullptr;
    sqlite3_open(peerStore.toUtf8().constData(), &writer);
    QStringList columns;
    for (const QString& c : qv::bench::contentColumns(writer))
        columns << u'"' + c + u'"';
    QStringList copied = columns;
    copied.replaceInStrings(QRegularExpression(QStringLiteral("^\"contentFolder\"$")), QStringLiteral("%1"));

    int session = 0;
    const auto request = [&](const char* action, const QStringList& fileIds, const QString& dst) {
        const QString s = QStringLiteral("%1-%2").arg(QLatin1String(action)).arg(++session);
        QVariantList options;
        for (qsizetype i = 0; i < fileIds.size(); ++i)
            options << 0;
        qv::bench::sendToEngine({{"ACTION", QString::fromLatin1(action)},
                                 {"SESSIONID", s},
                                 {"FILEIDS", fileIds},
                                 {"DST_FOLDER_ID", dst},
                                 {"REPLACE_OPTION", options}});
        qv::bench::engineInbox().reply(s);
    };
    // Each copy goes into a folder of its own, so every repetition copies the same 1,000 files
    // under the same names.
    int oursCopies = 0, peerCopies = 0;
    std::vector<double> cpStartUps, mvStartUps;
    const auto oursCopy = [&] {
        request("ACTION_FILE_COPY", ids.contents, ids.copyFolders.at(oursCopies++));
    };
    const auto peerCopy = [&] {
        const QString dst = peerHome + QStringLiteral("/D%1").arg(peerCopies++);
        QStringList args{QStringLiteral("-n"), QStringLiteral("--")};
        for (int i = 0; i < kContents; ++i)
            args << peerHome + QStringLiteral("/Src/Invoice %1.pdf").arg(i);
        args << dst + u'/';
        cpStartUps.push_back(qv::bench::runTimed(QStringLiteral("cp"), args));
        const QString folder = QStringLiteral("(SELECT Z_PK FROM Folder WHERE indexPath = '%1')")
                                   .arg(qv::db::fileURLForPath(dst, true));
        const QString src = QStringLiteral("(SELECT Z_PK FROM Folder WHERE indexPath = '%1')")
                                .arg(qv::db::fileURLForPath(peerHome + QStringLiteral("/Src"), true));
        execSql(writer,
                QStringLiteral("BEGIN IMMEDIATE; INSERT INTO Content (%1) SELECT %2 FROM Content WHERE "
                               "contentFolder = %3; COMMIT")
                    .arg(columns.join(u','), copied.join(u',').arg(folder), src));
    };
    // Each move takes the 100 MiB content to the other folder.
    bool oursMoved = false, peerMoved = false;
    const auto oursMove = [&] {
        request("ACTION_FILE_MOVE", {ids.big}, oursMoved ? ids.bigFolder : ids.moved);
        oursMoved = !oursMoved;
    };
    const auto peerMove = [&] {
        const QString from = peerHome + (peerMoved ? QStringLiteral("/Moved") : QStringLiteral("/Big"));
        const QString to = peerHome + (peerMoved ? QStringLiteral("/Big") : QStringLiteral("/Moved"));
        mvStartUps.push_back(qv::bench::runTimed(
            QStringLiteral("mv"), {QStringLiteral("-n"), from + QStringLiteral("/Scan.pdf"), to + u'/'}));
        execSql(writer,
                QStringLiteral("BEGIN IMMEDIATE; UPDATE Content SET contentFolder = (SELECT Z_PK FROM Folder "
                               "WHERE indexPath = '%1') WHERE fileName = 'Scan.pdf'; COMMIT")
                    .arg(qv::db::fileURLForPath(to, true)));
        peerMoved = !peerMoved;
    };

    std::printf("%d contents copied, a %lld MiB content moved on one volume; %d repetitions\n", kContents,
                kBigBytes / (1024 * 1024), reps);
    qv::bench::compareInterleaved("copy of 1,000 contents", reps, oursCopy, peerCopy, "ours",
                                  "cp + one sqlite3 transaction");
    qv::bench::compareInterleaved("move of a 100 MiB content", reps, oursMove, peerMove, "ours",
                                  "mv + one sqlite3 transaction");
    std::printf("%-44s %8.2f ms (median of %zu, inside the peer's copy time)\n", "cp start-up and run",
                qv::bench::medianOf(cpStartUps), cpStartUps.size());
    std::printf("%-44s %8.2f ms (median of %zu, inside the peer's move time)\n", "mv start-up and run",
                qv::bench::medianOf(mvStartUps), mvStartUps.size());
    std::fflush(stdout);
    sqlite3_close(writer);
    qv::bench::stopEngine(engine);
    QDir(root).removeRecursively();
    return 0;
}
