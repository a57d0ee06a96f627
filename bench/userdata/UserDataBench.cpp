// The registration engine's user-data export and import against zip and unzip on the same tree,
// in one run.
//
// Ours: the real QvhRegister on a private bus; this program is the home application and times each
// request from the send to its reply.
//   - export: ACTION_CONTENT_EXPORT of a folder of 2,000 one-page documents into a new archive;
//   - import: ACTION_CONTENT_IMPORT of that archive into an empty folder (a new one each time).
// Peer, on a copy of the same tree: `zip -r -6 -q` of the folder, `unzip -qo` of that archive into
// an empty folder. Both sides read and write the same files; ours also writes the store, the
// records and the managed folders. Repetitions alternate (order swapped each time); medians, MB/s
// of the documents' bytes and ratios. The peer's start-up (an empty archive) is timed apart.
//
// userdata_bench [repetitions]   (default 3, at least 3)

#include "QVDBManager/Constants.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/bench/EngineClient.h"
#include "qv/bench/HomeApplication.h"
#include "qv/bench/Interleaved.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace qv::xpc;

namespace {

// Not a constant, because main may replace it; that must happen before the trees and the store are
// made, as both take their number of documents from it.
int kContents = 2000; // USERDATA_BENCH_CONTENTS gives another number, for a quick look
constexpr int kBytes = 64 * 1024;

using qv::bench::failRun;

// home/Src with 2,000 PDF files of 64 KiB (text-like bytes, so that they compress as pages do),
// and the destination folders home/D0…
qint64 makeTree(const QString& home, int reps) {
    QDir().mkpath(home + QStringLiteral("/Src"));
    QByteArray body("%PDF-1.4\n");
    // A fixed seed makes the body the same in each run and in both trees. The unsigned product
    // wraps at 32 bits. The first step gives 3429651764: its top byte is 204, 204 % 26 = 22, so
    // the letter is 'w'; the upper half is 52332, 52332 % 9 = 6, so no space follows.
    uint32_t x = 7;
    // A step adds one or two bytes, so the body ends at kBytes or one byte above it.
    while (body.size() < kBytes) {
        x = x * 1103515245u + 12345u;
        body.append(char('a' + (x >> 24) % 26));
        if ((x >> 16) % 9 == 0) body.append(' ');
    }
    // All files hold the same body. A zip archive compresses each entry on its own, so the
    // repetition between files does not make the archive smaller.
    for (int i = 0; i < kContents; ++i) {
        QFile file(home + QStringLiteral("/Src/Invoice %1.pdf").arg(i));
        if (!file.open(QIODevice::WriteOnly)) failRun(QStringLiteral("cannot write the tree"));
        file.write(body);
    }
    for (int d = 0; d < reps; ++d)
        QDir().mkpath(home + QStringLiteral("/D%1").arg(d));
    // Counts the body's real size and widens before multiplying: from 32,768 documents on, the
    // product would no longer fit a 32-bit int.
    return qint64(kContents) * body.size();
}

// The record ids by which the requests to the engine name folders. The entry at index d belongs to
// folder D and that number, and each import uses up one.
struct Ids {
    QString src;
    QStringList destinations;
};

// Writes the records in one transaction and looks up their ids by path in a second one. The
// records must match what makeTree put on disk: the same names, the same count and the same number
// of destination folders.
Ids makeStore(const QString& storePath, const QString& home, int reps) {
    auto stack = qv::db::DataStackManager::setUp(storePath);
    if (!stack) failRun(QStringLiteral("cannot make the store"));
    const QDateTime date = QDateTime::currentDateTimeUtc();
    stack->performAndWait([&](qv::db::TransactionContext& t) {
        const auto folder = [&](const QString& path, const std::shared_ptr<qv::db::QVFolderMO>& parent) {
            auto f = t.create<qv::db::QVFolderMO>();
            // Takes the part after the last slash, so a path ending in "/Src" gives "Src". Without
            // a slash lastIndexOf gives -1 and the whole path is the name.
            f->setValue("name", path.mid(path.lastIndexOf(u'/') + 1));
            f->setValue("indexPath", qv::db::fileURLForPath(path, true));
            f->setValue("folderType", 1);
            if (parent)
                f->setObject("parentFolder", parent);
            else
                f->setValue("isTopLevel", true);
            return f;
        };
        auto root = folder(home, nullptr);
        auto src = folder(home + QStringLiteral("/Src"), root);
        for (int i = 0; i < kContents; ++i) {
            auto c =
                t.create<qv::db::QVContentMO>(*qv::db::entityNameFromRawValue(QStringLiteral("Document")));
            c->setValue("title", QStringLiteral("Invoice %1").arg(i));
            c->setValue("fileName", QStringLiteral("Invoice %1.pdf").arg(i));
            c->setValue("fileType", 1);
            c->setValue("totalPages", 1);
            c->setValue("createDate", date);
            c->setValue("modifiedDate", date);
            c->setValue("processStatus", qint64(qv::db::QVContentProcessStatus::finished));
            c->setObject("contentFolder", src);
        }
        for (int d = 0; d < reps; ++d)
            folder(home + QStringLiteral("/D%1").arg(d), root);
    });
    Ids ids;
    stack->performAndWait([&](qv::db::TransactionContext& t) {
        const auto idOf = [&](const QString& path) {
            const auto found = t.fetchObjects<qv::db::QVFolderMO>(
                qv::db::FetchRequest::forClass<qv::db::QVFolderMO>(qv::db::Predicate::equal(
                    QStringLiteral("indexPath"), qv::db::fileURLForPath(path, true))));
            // Exactly one record may carry the path; none or a duplicate ends the run, since the
            // requests would otherwise address a folder by chance.
            if (found.size() != 1) failRun(QStringLiteral("no folder record at ") + path);
            return found.front()->stringObjectID();
        };
        ids.src = idOf(home + QStringLiteral("/Src"));
        for (int d = 0; d < reps; ++d)
            ids.destinations << idOf(home + QStringLiteral("/D%1").arg(d));
    });
    return ids;
}

// Times a program from its start to its exit, process creation included, with a limit of ten
// minutes. The working directory is set before the clock starts.
double runProgram(const QString& program, const QStringList& args, const QString& in = QString()) {
    QProcess p;
    if (!in.isEmpty()) p.setWorkingDirectory(in);
    const double ms = qv::bench::millisOf([&] {
        p.start(program, args);
        if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            failRun(program + QStringLiteral(" failed"));
    });
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    qv::bench::becomeHomeApplication(argc, argv, "userdata-bench", "USERDATA_BENCH_ROOT",
                                     QFileInfo(QStringLiteral(QV_REGISTER_PATH)).path());
    QCoreApplication app(argc, argv);
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 3);
    // Text that is no number gives 0 and is raised to 1, so there is at least one document.
    if (const QByteArray n = qgetenv("USERDATA_BENCH_CONTENTS"); !n.isEmpty())
        kContents = std::max(1, n.toInt());
    const qv::bench::BenchFolders folders = qv::bench::benchFolders("USERDATA_BENCH_ROOT");
    const QString &root = folders.root, &home = folders.home, &store = folders.store;
    const QString& peerHome = folders.peerHome;
    const qint64 bytes = makeTree(home, reps);
    makeTree(peerHome, reps);
    const Ids ids = makeStore(store, home, reps);

    QProcess engine;
    qv::bench::startEngine(engine, QStringLiteral(QV_REGISTER_PATH));
    int session = 0;
    // Sends one request and blocks until its reply is in. Each request gets a new session id, by
    // which the reply is found. A non-zero ERROR_CODE ends the run; a reply without that key reads
    // as 0 and passes.
    const auto ask = [&](QVariantMap m) {
        const QString s = QStringLiteral("userdata-%1").arg(++session);
        m.insert("SESSIONID", s);
        qv::bench::sendToEngine(m);
        const QVariantMap reply = qv::bench::engineInbox().reply(s);
        if (reply.value("ERROR_CODE").toLongLong() != 0)
            failRun(QStringLiteral("the engine answered ") + reply.value("ERROR_CODE").toString());
    };
    // The counters number the archives and the destination folders. Import n reads the archive
    // that export n of the same side wrote, so imports must not outnumber exports.
    int oursExports = 0, peerExports = 0, oursImports = 0, peerImports = 0;
    const auto archiveOf = [&](const QString& where, int n) {
        return where + QStringLiteral("/Export%1.zip").arg(n);
    };
    std::vector<double> oursExport, peerExport, oursImport, peerImport;
    const auto exportOurs = [&] {
        const QString archive = archiveOf(home, oursExports++);
        oursExport.push_back(qv::bench::millisOf([&] {
            ask({{"ACTION", "ACTION_CONTENT_EXPORT"}, {"FOLDERID", ids.src}, {"EXPORT_DATA_FILE", archive}});
        }));
    };
    // Runs inside peerHome so that the folder can be given as plain "Src" and the entries are
    // stored under that relative name.
    const auto exportPeer = [&] {
        peerExport.push_back(runProgram(
            QStringLiteral("zip"), {"-r", "-6", "-q", archiveOf(peerHome, peerExports++), "Src"}, peerHome));
    };
    // The request wants the export information as a file of its own beside the archive. It is
    // unpacked here before the clock starts, so only the engine's work is timed. The counter moves
    // on last, when the archive and the information file have been named with it.
    const auto importOurs = [&] {
        const QString archive = archiveOf(home, oursImports);
        const QString info = home + QStringLiteral("/info%1.json").arg(oursImports);
        QProcess p;
        p.start(QStringLiteral("unzip"), {"-p", archive, "QuvindraDazuExportContent/Mac/ExportInfo.json"});
        p.waitForFinished();
        QFile f(info);
        f.open(QIODevice::WriteOnly);
        f.write(p.readAllStandardOutput());
        f.close();
        const QString dst = ids.destinations.at(oursImports++);
        oursImport.push_back(qv::bench::millisOf([&] {
            ask({{"ACTION", "ACTION_CONTENT_IMPORT"},
                 {"DST_FOLDER_ID", dst},
                 {"EXPORTINFO_FILE", info},
                 {"ZIP_FILE", archive}});
        }));
    };
    const auto importPeer = [&] {
        const QString dst = peerHome + QStringLiteral("/D%1").arg(peerImports);
        peerImport.push_back(
            runProgram(QStringLiteral("unzip"), {"-qo", archiveOf(peerHome, peerImports++), "-d", dst}));
    };
    // All exports come before the first import, because the imports read the archives made here.
    // Even rounds start with ours, odd ones with the peer.
    for (int r = 0; r < reps; ++r) {
        if (r % 2) {
            exportPeer();
            exportOurs();
        } else {
            exportOurs();
            exportPeer();
        }
    }
    for (int r = 0; r < reps; ++r) {
        if (r % 2) {
            importPeer();
            importOurs();
        } else {
            importOurs();
            importPeer();
        }
    }
    const QString empty = peerHome + QStringLiteral("/empty");
    QDir().mkpath(empty);
    std::vector<double> startUps;
    // Packs an empty folder to show what starting zip costs. The figure is only printed; the
    // ratios do not subtract it.
    for (int r = 0; r < reps; ++r)
        startUps.push_back(
            runProgram(QStringLiteral("zip"), {"-q", "-r", peerHome + "/e.zip", "empty"}, peerHome));
    const double mb = double(bytes) / 1e6;
    // Speeds are in millions of bytes of document data per second, not of archive size. For 131.1
    // MB, ours at 2000 ms gives 65.5 MB/s, a peer at 1000 ms gives 131.1 MB/s, and the ratio is
    // 2.00; above 1 ours is the slower side.
    auto line = [&](const char* name, const std::vector<double>& ours, const std::vector<double>& peer,
                    const char* peerName) {
        const double a = qv::bench::medianOf(ours), b = qv::bench::medianOf(peer);
        std::printf("%-30s ours %9.1f ms (%7.1f MB/s)   %-10s %9.1f ms (%7.1f MB/s)   ratio %.2f\n", name, a,
                    mb / (a / 1000), peerName, b, mb / (b / 1000), a / b);
    };
    std::printf("%d one-page documents of %d KiB (%.1f MB); %d repetitions, medians\n", kContents,
                kBytes / 1024, mb, reps);
    line("export of the contents", oursExport, peerExport, "zip -r -6");
    line("import of the contents", oursImport, peerImport, "unzip -qo");
    std::printf("%-30s %9.1f ms (median of %zu, inside the peer's times)\n", "zip start-up and run",
                qv::bench::medianOf(startUps), startUps.size());
    std::fflush(stdout);
    // The engine is stopped before the folders are removed, so that it is not running while they
    // disappear.
    qv::bench::stopEngine(engine);
    QDir(root).removeRecursively();
    return 0;
}
