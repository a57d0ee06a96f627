// The registration engine's conversion of an earlier product's documents against plain programs
// doing the same work, in one run.
//
// Ours: the real QvhRegister on a private bus; this program is the data converter and sends
// 1,000 QVHC_CONVERT_FILE messages of one-page PDFs, one after another as the converter does, each
// answered before the next, into a folder of their own (a new one for each repetition); timed from
// the first send to the last reply.
// Peer, on a copy of the same store: `cp -n` of the same 1,000 files into a folder of its own plus
// one sqlite3 transaction writing the same 1,000 content rows. The peer's cp (start-up and run) is
// timed apart and printed. Repetitions alternate ours and the peer (order swapped each time);
// medians, ranges and ratios.
//
// convert_bench [repetitions]   (default 5, at least 3)

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/bench/EngineClient.h"
#include "qv/bench/HomeApplication.h"
#include "qv/bench/Interleaved.h"
#include "qv/bench/PeerSql.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace qv::xpc;

namespace {

constexpr int kDocuments = 1000;

using qv::bench::execSql;
using qv::bench::failRun;

const QByteArray kOnePagePdf = "%PDF-1.4\n"
                               "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                               "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                               "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >> endobj\n"
                               "trailer << /Root 1 0 R >>\n%%EOF\n";

// The earlier product's library: 1,000 one-page PDFs.
void makeSources(const QString& folder) {
    QDir().mkpath(folder);
    for (int i = 0; i < kDocuments; ++i) {
        QFile f(folder + QStringLiteral("/doc %1.pdf").arg(i));
        if (!f.open(QIODevice::WriteOnly)) failRun(QStringLiteral("cannot write the sources"));
        f.write(kOnePagePdf);
    }
}

QString text(sqlite3* db, const QString& sql) {
    sqlite3_stmt* st = nullptr;
    QString out;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    qv::bench::becomeHomeApplication(argc, argv, "convert-bench", "CONVERT_BENCH_ROOT",
                                     QFileInfo(QStringLiteral(QV_REGISTER_PATH)).path(), "QvhConverter");
    QCoreApplication app(argc, argv);
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 5);
    const qv::bench::BenchFolders folders = qv::bench::benchFolders("CONVERT_BENCH_ROOT");
    const QString sources = folders.root + QStringLiteral("/earlier");
    makeSources(sources);

    QProcess engine;
    qv::bench::startEngine(engine, QStringLiteral(QV_REGISTER_PATH), QVXPC_PROCESS_DATA_CONVERT);
    int session = 0;
    const auto send = [&](const char* action, QVariantMap keys) {
        const QString s = QStringLiteral("c%1").arg(++session);
        keys.insert("ACTION", QString::fromLatin1(action));
        keys.insert("SESSIONID", s);
        qv::bench::sendToEngine(keys);
        return qv::bench::engineInbox().reply(s);
    };
    // One destination folder per repetition of ours and of the peer, made before the store is
    // copied, and one untimed conversion whose row the peer's rows copy.
    QStringList oursFolders, peerFolders;
    for (int r = 0; r < reps; ++r) {
        oursFolders << send("QVHC_CREATE_FOLDER", {{"QVHC_CREATE_FOLDER_NAME", QStringLiteral("D%1").arg(r)}})
                           .value("QVHC_CREATED_FOLDER_ID")
                           .toString();
        peerFolders << QStringLiteral("P%1").arg(r);
        send("QVHC_CREATE_FOLDER", {{"QVHC_CREATE_FOLDER_NAME", peerFolders.back()}});
    }
    send("QVHC_CONVERT_FILE", {{"QVHC_SRC_FILE_PATH", sources + QStringLiteral("/doc 0.pdf")},
                               {"QVHC_PARENT_FOLDER_ID", oursFolders[0]}});
    QFile::remove(folders.home + QStringLiteral("/D0/doc 0.pdf"));
    // The store as it stands, its write-ahead log included.
    {
        sqlite3* from = nullptr;
        sqlite3* to = nullptr;
        sqlite3_open_v2(folders.store.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open(folders.peerStore.toUtf8().constData(), &to);
        sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
        if (!b || sqlite3_backup_step(b, -1) != SQLITE_DONE) failRun(QStringLiteral("cannot copy the store"));
        sqlite3_backup_finish(b);
        sqlite3_close(from);
        sqlite3_close(to);
    }

    sqlite3* writer = nullptr;
    sqlite3_open(folders.peerStore.toUtf8().constData(), &writer);
    const QString model = text(writer, QStringLiteral("SELECT max(Z_PK) FROM Content"));
    const QStringList columns = qv::bench::contentColumns(writer);
    int oursRun = 0, peerRun = 0;
    std::vector<double> cpRuns;
    const auto ours = [&] {
        const QString folder = oursFolders.at(oursRun++);
        for (int i = 0; i < kDocuments; ++i)
            send("QVHC_CONVERT_FILE", {{"QVHC_SRC_FILE_PATH", sources + QStringLiteral("/doc %1.pdf").arg(i)},
                                       {"QVHC_PARENT_FOLDER_ID", folder}});
    };
    const auto peer = [&] {
        const QString name = peerFolders.at(peerRun++);
        const QString dst = folders.home + u'/' + name;
        QStringList args{QStringLiteral("-n"), QStringLiteral("--")};
        for (int i = 0; i < kDocuments; ++i)
            args << sources + QStringLiteral("/doc %1.pdf").arg(i);
        args << dst + u'/';
        cpRuns.push_back(qv::bench::runTimed(QStringLiteral("cp"), args));
        // The same rows as the engine writes, each from the model row with its own id, title,
        // file name and folder.
        QStringList picked;
        for (const QString& c : columns) {
            if (c == QLatin1String("contentId"))
                picked << QStringLiteral("'%1-' || n.i").arg(name);
            else if (c == QLatin1String("title"))
                picked << QStringLiteral("'doc ' || n.i");
            else if (c == QLatin1String("fileName"))
                picked << QStringLiteral("'doc ' || n.i || '.pdf'");
            else if (c == QLatin1String("contentFolder"))
                picked << QStringLiteral("(SELECT Z_PK FROM Folder WHERE name = '%1')").arg(name);
            else
                picked << QStringLiteral("m.\"%1\"").arg(c);
        }
        QStringList quoted;
        for (const QString& c : columns)
            quoted << u'"' + c + u'"';
        execSql(writer,
                QStringLiteral("BEGIN IMMEDIATE; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 "
                               "FROM n WHERE i < %1) INSERT INTO Content (%2) SELECT %3 FROM n, Content m "
                               "WHERE m.Z_PK = %4; COMMIT")
                    .arg(kDocuments - 1)
                    .arg(quoted.join(u','), picked.join(u','), model));
    };

    std::printf("%d one-page documents converted into a folder of their own; %d repetitions\n", kDocuments,
                reps);
    qv::bench::compareInterleaved("conversion of 1,000 documents", reps, ours, peer, "ours",
                                  "cp + one sqlite3 transaction");
    std::printf("%-44s %8.2f ms (median of %zu, inside the peer's time)\n", "cp start-up and run",
                qv::bench::medianOf(cpRuns), cpRuns.size());
    sqlite3_close(writer);
    qv::bench::stopEngine(engine);
    return 0;
}
