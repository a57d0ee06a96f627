// The registration engine's scan road against a plain program doing the same work per content.
//
// Ours: the real QvhRegister on a private bus; a scripted daemon (qvbuspeer) sends one-page PDF
// contents; this program is the home application and times each ACTION_SCAN_FILE_ADD.
//   - rate: 200 contents of one scan sent at once, from the trigger to the 200th FILE_ADD;
//   - latency: one content at a time, from the trigger to its FILE_ADD.
// Peer: in the same run, per content, the same file copy, one SQLite insert transaction on a store
// file of its own and one bus round trip to the same scripted peer (the trigger's hop and the reply
// in place of FILE_ADD).
// Repetitions alternate ours and the peer (order swapped each time); medians and ranges printed.
//
// scanroad_bench [repetitions]   (default 5, at least 3)

#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/bench/HomeApplication.h"
#include "qv/bench/MessageInbox.h"
#include "qv/bench/RunTimes.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/DBusFixture.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv::xpc;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kContents = 200;

const QByteArray kOnePagePdf = "%PDF-1.4\n"
                               "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                               "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                               "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >> endobj\n"
                               "trailer << /Root 1 0 R >>\n%%EOF\n";

// The children, ended when a run fails.
QProcess* gEngine = nullptr;
QProcess* gDaemon = nullptr;
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    for (QProcess* p : {gDaemon, gEngine})
        if (p) {
            p->kill();
            p->waitForFinished(5000);
        }
    std::exit(3);
}

// Messages that reach this program; the arrival of the next one of an action (at most 30 s, or
// the run ends).
qv::bench::MessageInbox gInbox;
Clock::time_point next(const QString& action) {
    const auto m = gInbox.take([&](const QVariantMap& m) { return m.value("ACTION") == action; },
                               std::chrono::seconds(30));
    if (!m) fail(qPrintable(action + QStringLiteral(" did not come within 30 s")));
    return m->second;
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

bool writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

struct Setup {
    QString root;
    QString workRoot;
    QString home;
    QString pdf;
    QString profile;
    QString resultInfo;
    QString work;
    // A working folder of the scan's own, as the daemon makes one per scan; the engine removes it
    // when the scan ends.
    void newWorkingFolder(const QString& scanID) {
        work = workRoot + u'/' + scanID;
        pdf = work + QStringLiteral("/page.pdf");
        profile = work + QStringLiteral("/Profile.plist");
        resultInfo = work + QStringLiteral("/ContentInfo.plist");
        writeFile(pdf, kOnePagePdf);
        qv::plist::writePlist(profile, QVariantMap{{"Document Settings", QVariantMap{}}},
                              qv::plist::Format::Xml);
        qv::plist::writePlist(resultInfo, QVariantMap{{"Pages", 1}}, qv::plist::Format::Xml);
    }
};

QVariantMap content(const Setup& s, const QString& scanID) {
    return {{"ACTION", "SCAN"},
            {"ScanID", scanID},
            {"ContentType", 1},
            {"ScanFormat", 1},
            {"Title", "Bench"},
            {"SaveFolderPath", s.home},
            {"ProfileSetting", s.profile},
            {"WorkingPath", s.work},
            {"ContentFilePath", s.resultInfo},
            {"OcrLanguage", 9999},
            {"LastContent", 0},
            {"ScanMode", 0},
            {"NeedRawData", 0},
            {"OspreyMode", 0},
            {"CustomFigure", -1},
            {"ScanDataArray", QVariantList{QVariantMap{{"ImgPath", s.pdf}, {"TotalPage", 1}}}}};
}
QVariantMap closing(const QString& scanID, int count) {
    return {{"ACTION", "SCAN"}, {"ScanID", scanID}, {"LastContent", 1}, {"SendContentCount", count}};
}

void send(const QString& to, const QVariantMap& m) {
    QVXPCService::sharedXPCService()->sendInfo(to, m, [](const QVXPCError& e) {
        if (e.code != 0) std::fprintf(stderr, "send failed: %d\n", e.code);
    });
}

QString plistFile(const Setup& s, const QString& name, const QVariantList& messages) {
    const QString path = s.root + u'/' + name;
    qv::plist::writePlist(path, messages, qv::plist::Format::Xml);
    return path;
}

// Ours: the rate of one scan of 200 contents, and the latency of 200 contents sent one at a time.
std::pair<double, std::vector<double>> runOurs(Setup& s, int rep) {
    const QString device = QString::fromLatin1(QVXPC_PROCESS_DEVICE);
    // The daemon peer sends the file named by the trigger's "FILE" key: rules take fixed files, so
    // each repetition writes them afresh under the same names.
    const QString batchID = QStringLiteral("rate-%1").arg(rep);
    s.newWorkingFolder(batchID);
    QVariantList batch;
    for (int i = 0; i < kContents; ++i)
        batch << content(s, batchID);
    batch << closing(batchID, kContents);
    plistFile(s, "batch.plist", batch);
    const auto start = Clock::now();
    send(device, {{"ACTION", "BATCH"}});
    Clock::time_point last = start;
    for (int i = 0; i < kContents; ++i)
        last = next("ACTION_SCAN_FILE_ADD");
    const double rate = kContents / (ms(last - start) / 1000.0);

    const QString oneID = QStringLiteral("latency-%1").arg(rep);
    s.newWorkingFolder(oneID);
    plistFile(s, "one.plist", {content(s, oneID)});
    plistFile(s, "close.plist", {closing(oneID, kContents)});
    std::vector<double> latency;
    for (int i = 0; i < kContents; ++i) {
        const auto t0 = Clock::now();
        send(device, {{"ACTION", "ONE"}});
        latency.push_back(ms(next("ACTION_SCAN_FILE_ADD") - t0));
    }
    send(device, {{"ACTION", "CLOSE"}});
    return {rate, latency};
}

// The peer: copy, one insert transaction, one bus round trip per content.
std::pair<double, std::vector<double>> runPeer(const Setup& s, sqlite3* db, int rep) {
    const QString device = QString::fromLatin1(QVXPC_PROCESS_DEVICE);
    const QString folder = s.root + QStringLiteral("/peer-%1").arg(rep);
    QDir().mkpath(folder);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO content (fileName, title, totalPages) VALUES (?, 'Bench', 1)", -1,
                       &insert, nullptr);
    std::vector<double> latency;
    Setup source = s;
    source.newWorkingFolder(QStringLiteral("peer-%1").arg(rep));
    const auto start = Clock::now();
    for (int i = 0; i < kContents; ++i) {
        const auto t0 = Clock::now();
        const QString dst = folder + QStringLiteral("/Bench_%1.pdf").arg(i, 3, 10, QChar('0'));
        QFile::copy(source.pdf, dst);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const QByteArray name = dst.toUtf8();
        sqlite3_bind_text(insert, 1, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        send(device, {{"ACTION", "PING"}});
        latency.push_back(ms(next("PING_RE") - t0));
    }
    const double rate = kContents / (ms(Clock::now() - start) / 1000.0);
    sqlite3_finalize(insert);
    return {rate, latency};
}

void printLine(const char* name, const qv::bench::Spread& ours, const qv::bench::Spread& peer,
               const char* unit, const char* meaning) {
    std::printf("%-34s ours %9.2f %s [%.2f-%.2f]  peer %9.2f %s [%.2f-%.2f]  ratio %5.2f  %s\n", name,
                ours.median, unit, ours.low, ours.high, peer.median, unit, peer.low, peer.high,
                ours.median / peer.median, meaning);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    qv::bench::becomeHomeApplication(argc, argv, "scanroad-bench", "SCANROAD_BENCH_ROOT",
                                     QFileInfo(QStringLiteral(QV_REGISTER_PATH)).path());
    QCoreApplication app(argc, argv);
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 5);
    std::string error;
    if (!qv::testing::ensureSessionBus(&error)) {
        std::fprintf(stderr, "no private bus: %s\n", error.c_str());
        return 1;
    }
    Setup s;
    s.root = QString::fromLocal8Bit(std::getenv("SCANROAD_BENCH_ROOT"));
    s.home = QDir::homePath() + QStringLiteral("/Documents/Quvindra Zove folder");
    s.workRoot = QDir::homePath() + QStringLiteral("/.cache/Quelt/Quvindra Zove/Work");

    QProcess engine;
    gEngine = &engine;
    engine.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    engine.start(QStringLiteral(QV_REGISTER_PATH), {});
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (QVXPCService::registeredProcessID(QVXPC_PROCESS_DBREGISTE) != pid_t(engine.processId())) {
        if (Clock::now() > deadline) fail("the engine did not start");
        QThread::msleep(10);
    }
    // The engine makes the home folder once it serves.
    while (!QFileInfo(s.home).isDir()) {
        if (Clock::now() > deadline) fail("the engine made no home folder");
        QThread::msleep(10);
    }
    int connected = -1;
    QVXPCService::sharedXPCService()->connect(
        QString::fromLatin1(QVXPC_PROCESS_DAZU),
        [](const std::optional<QVariantMap>& m) {
            if (m) gInbox.add(*m);
        },
        [&](const QVXPCError& e) { connected = e.code; });
    if (connected != 0) fail("no connection to the bus");

    // The scripted daemon, under the daemon's program name.
    const QString peerPath = s.root + QStringLiteral("/bin/QvhResident");
    ::link(QV_BUSPEER_PATH, peerPath.toLocal8Bit().constData());
    const QString reg = QString::fromLatin1(QVXPC_PROCESS_DBREGISTE);
    QProcess daemon;
    gDaemon = &daemon;
    daemon.start(peerPath,
                 {"--name", QVXPC_PROCESS_DEVICE, "--on",
                  QStringLiteral("BATCH sendfile %1 %2/batch.plist").arg(reg, s.root), "--on",
                  QStringLiteral("ONE sendfile %1 %2/one.plist").arg(reg, s.root), "--on",
                  QStringLiteral("CLOSE sendfile %1 %2/close.plist").arg(reg, s.root), "--on", "PING reply"});
    if (!daemon.waitForReadyRead(20000)) fail("the daemon peer did not start");

    sqlite3* db = nullptr;
    sqlite3_open((s.root + "/peer.sqlite").toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; CREATE TABLE content (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                 "fileName TEXT, title TEXT, totalPages INTEGER)",
                 nullptr, nullptr, nullptr);

    std::vector<double> oursRate, peerRate, oursLatency, peerLatency;
    for (int r = 0; r < reps; ++r) {
        auto ours = [&] {
            auto [rate, lat] = runOurs(s, r);
            oursRate.push_back(rate);
            oursLatency.insert(oursLatency.end(), lat.begin(), lat.end());
        };
        auto peer = [&] {
            auto [rate, lat] = runPeer(s, db, r);
            peerRate.push_back(rate);
            peerLatency.insert(peerLatency.end(), lat.begin(), lat.end());
        };
        if (r % 2) {
            peer();
            ours();
        } else {
            ours();
            peer();
        }
    }
    std::printf("%d one-page contents per repetition, %d repetitions\n", kContents, reps);
    printLine("contents per second", qv::bench::spreadOf(oursRate), qv::bench::spreadOf(peerRate), "/s ",
              "ours / peer: the share of the plain program's rate");
    printLine("SCAN-to-FILE_ADD latency", qv::bench::spreadOf(oursLatency), qv::bench::spreadOf(peerLatency),
              "ms", "ours / peer: times the plain program's time per content");
    sqlite3_close(db);
    daemon.kill();
    daemon.waitForFinished(5000);
    engine.terminate();
    engine.waitForFinished(10000);
    QDir(s.root).removeRecursively();
    return 0;
}
