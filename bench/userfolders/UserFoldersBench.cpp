// The registration engine's user folders against plain programs doing the same work, in one run.
//
// Ours: the real QvhRegister on a private bus; this program is the home application and times each
// request from the send to its reply, counting the progress messages that came for it.
//   - user-folder add: ACTION_USERFOLDER_ADD of a fresh folder of 10,000 files in 100 folders (every
//     file registered as a document where it lies), the folder released again between repetitions;
//   - folder update: ACTION_FOLDER_UPDATE of a registered user folder of 100,000 files in 1,000
//     folders in which nothing changed (the walk that finds nothing new and the closing check that
//     finds nothing gone).
// Peer: one sqlite3 transaction inserting the same 10,000 content rows into a copy of the store;
// `find -printf` over the same 100,000-file tree. find's start-up is timed apart (on an empty
// folder) and printed.
// Repetitions alternate ours and the peer (order swapped each time); medians, ranges and ratios.
//
// userfolders_bench [repetitions]   (default 3, at least 3)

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
#include <QProcess>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace qv::xpc;
using Clock = std::chrono::steady_clock;

namespace {

using qv::bench::execSql;
using qv::bench::failRun;

void makeFiles(const QString& root, int folders, int perFolder) {
    for (int f = 0; f < folders; ++f) {
        const QString folder = root + QStringLiteral("/F%1").arg(f, 4, 10, QChar('0'));
        QDir().mkpath(folder);
        for (int i = 0; i < perFolder; ++i) {
            QFile file(folder + QStringLiteral("/Page %1.txt").arg(i));
            if (!file.open(QIODevice::WriteOnly)) failRun(QStringLiteral("cannot write the tree"));
            file.write(QByteArray(64, 'p'));
        }
    }
}

// A user folder of the tree registered directly in the store: its folder records and one content
// per file, as a user-folder add leaves them.
void registerTree(qv::db::DataStackManager& stack, const QString& root, int folders, int perFolder) {
    const QDateTime date = QDateTime::currentDateTimeUtc();
    stack.performAndWait([&](qv::db::TransactionContext& t) {
        const auto folder = [&](const QString& path, const std::shared_ptr<qv::db::QVFolderMO>& parent) {
            auto f = t.create<qv::db::QVFolderMO>();
            f->setValue("name", path.mid(path.lastIndexOf(u'/') + 1));
            f->setValue("indexPath", qv::db::fileURLForPath(path, true));
            f->setValue("folderType", 2);
            if (parent) f->setObject("parentFolder", parent);
            return f;
        };
        auto top = folder(root, nullptr);
        auto alias = t.create<qv::db::QVFolderAliasMO>();
        alias->setValue("name", top->name());
        alias->setValue("isTopLevel", true);
        alias->setValue("sortIndex", 1);
        alias->setObject("originalFolder", top);
        for (int f = 0; f < folders; ++f) {
            auto sub = folder(root + QStringLiteral("/F%1").arg(f, 4, 10, QChar('0')), top);
            for (int i = 0; i < perFolder; ++i) {
                auto c = t.create<qv::db::QVContentMO>(
                    *qv::db::entityNameFromRawValue(QStringLiteral("Document")));
                c->setValue("title", QStringLiteral("Page %1").arg(i));
                c->setValue("fileName", QStringLiteral("Page %1.txt").arg(i));
                c->setValue("contentId", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
                c->setValue("createDate", date);
                c->setObject("contentFolder", sub);
            }
        }
    });
}

QString objectIdAt(qv::db::DataStackManager& stack, const QString& path) {
    return stack.performAndWait([&](qv::db::TransactionContext& t) {
        const auto found = t.fetchObjects<qv::db::QVFolderMO>(
            qv::db::FetchRequest::forClass<qv::db::QVFolderMO>(qv::db::Predicate::andPredicate(
                {qv::db::Predicate::equal(QStringLiteral("indexPath"), qv::db::fileURLForPath(path, true)),
                 qv::db::Predicate::notEqual(QStringLiteral("folderType"), 4)})));
        if (found.empty()) failRun(QStringLiteral("no folder record at ") + path);
        return found.front()->stringObjectID();
    });
}

// The progress messages of a request that are in; they are taken from the inbox.
int progressCount(const QString& processSession) {
    int n = 0;
    while (qv::bench::engineInbox().takeProgress(processSession))
        ++n;
    return n;
}

} // namespace

int main(int argc, char** argv) {
    qv::bench::becomeHomeApplication(argc, argv, "userfolders-bench", "USERFOLDERS_BENCH_ROOT",
                                     QFileInfo(QStringLiteral(QV_REGISTER_PATH)).path());
    QCoreApplication app(argc, argv);
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 3);
    const qv::bench::BenchFolders folders = qv::bench::benchFolders("USERFOLDERS_BENCH_ROOT");
    const QString &root = folders.root, &home = folders.home, &store = folders.store;
    const QString addTree = root + QStringLiteral("/Added"), walkTree = root + QStringLiteral("/Walked");
    QDir().mkpath(home);
    for (int r = 0; r < reps; ++r)
        makeFiles(addTree + QString::number(r), 100, 100);
    makeFiles(walkTree, 1000, 100);
    QString walkID;
    {
        auto stack = qv::db::DataStackManager::setUp(store);
        if (!stack) failRun(QStringLiteral("cannot make the store"));
        stack->performAndWait([&](qv::db::TransactionContext& t) {
            auto h = t.create<qv::db::QVFolderMO>();
            h->setValue("name", QStringLiteral("Quvindra Zove"));
            h->setValue("indexPath", qv::db::fileURLForPath(home, true));
            h->setValue("folderType", 1);
            h->setValue("isTopLevel", true);
        });
        registerTree(*stack, walkTree, 1000, 100);
        walkID = objectIdAt(*stack, walkTree);
    }
    // The peer's store: the same schema, its own file.
    const QString peerStore = folders.peerStore;
    QFile::copy(store, peerStore);

    QProcess engine;
    qv::bench::startEngine(engine, QStringLiteral(QV_REGISTER_PATH));
    sqlite3* writer = nullptr;
    sqlite3_open(peerStore.toUtf8().constData(), &writer);

    int session = 0;
    std::vector<int> addProgress, walkProgress;
    const auto oursAdd = [&] {
        const QString s = QStringLiteral("add-%1").arg(++session);
        // A fresh folder each time: an added folder cannot be added again.
        qv::bench::sendToEngine({{"ACTION", "ACTION_USERFOLDER_ADD"},
                                 {"SESSIONID", s},
                                 {"PATH", addTree + QString::number(int(addProgress.size()))},
                                 {"PROCESSSESSIONID", s + "-p"}});
        qv::bench::engineInbox().reply(s, std::chrono::minutes(20));
        addProgress.push_back(progressCount(s + "-p"));
    };
    int peerRuns = 0;
    const auto peerAdd = [&] {
        QString sql = QStringLiteral("BEGIN IMMEDIATE; ");
        for (int f = 0; f < 100; ++f)
            for (int i = 0; i < 100; ++i)
                sql += QStringLiteral(
                           "INSERT INTO Content (Z_ENT, title, fileName, contentId) VALUES "
                           "((SELECT Z_ENT FROM Content LIMIT 1), 'Page %1', 'Page %1.txt', '%2-%3-%4'); ")
                           .arg(i)
                           .arg(peerRuns)
                           .arg(f)
                           .arg(i);
        ++peerRuns;
        sql += QStringLiteral("COMMIT");
        execSql(writer, sql);
    };
    const auto oursWalk = [&] {
        const QString s = QStringLiteral("walk-%1").arg(++session);
        qv::bench::sendToEngine({{"ACTION", "ACTION_FOLDER_UPDATE"},
                                 {"SESSIONID", s},
                                 {"OBJECTID", walkID},
                                 {"PROCESSSESSIONID", s + "-p"}});
        qv::bench::engineInbox().reply(s, std::chrono::minutes(20));
        walkProgress.push_back(progressCount(s + "-p"));
    };
    const auto find = [](const QString& where) {
        QProcess p;
        p.start(QStringLiteral("find"), {where, QStringLiteral("-printf"), QStringLiteral("%p\\n")});
        if (!p.waitForFinished(300000) || p.exitCode() != 0) failRun(QStringLiteral("find failed"));
        p.readAllStandardOutput();
    };
    std::printf("user-folder add of 10,000 files in 100 folders, folder update over 100,000 files in 1,000 "
                "folders; %d repetitions\n",
                reps);
    qv::bench::compareInterleaved("user-folder add of 10,000 files", reps, oursAdd, peerAdd, "ours",
                                  "sqlite3 inserts in one transaction");
    qv::bench::compareInterleaved(
        "folder update walk of 100,000 files", reps, oursWalk, [&] { find(walkTree); }, "ours",
        "find -printf");
    std::vector<double> startUps;
    QDir().mkpath(root + QStringLiteral("/empty"));
    for (int r = 0; r < reps; ++r) {
        const auto t0 = Clock::now();
        find(root + QStringLiteral("/empty"));
        startUps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::printf("%-44s %8.2f ms (median of %zu, inside the peer's walk time)\n", "find start-up",
                qv::bench::medianOf(startUps), startUps.size());
    std::printf("progress messages per add: %d (first), per update: %d (first)\n", addProgress.front(),
                walkProgress.front());
    std::fflush(stdout);
    sqlite3_close(writer);
    qv::bench::stopEngine(engine);
    QDir(root).removeRecursively();
    return 0;
}
