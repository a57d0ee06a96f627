// The registration engine's quick-menu start after a scan against a shell starting the same program.
//
// Ours: the real QvhRegister on a private bus; a scripted daemon (qvbuspeer) sends a one-page scan
// whose profile sends it to the quick menu (its content and its closing message at once); the
// quick menu is a qvfakehelper stand-in of the launch registry that posts a notification as its
// script's first step, then, once this program answered, closes the quick menu. Timed: from the trigger of
// the last page to that notification, once per scan; the scan's end (the daemon's SCAN_REGISTER_FINISHED,
// forwarded to this program) is awaited before the next. Peer: `sh -c 'exec STANDIN FILE1 FILE2'` with copies
// of the same two start files, timed from the start to the same notification. Scans and peer starts alternate
// (order swapped each time); medians, ranges and the ratio.
//
// quickmenu_bench [scans]   (default 50, at least 5)

#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/bench/HomeApplication.h"
#include "qv/bench/MessageInbox.h"
#include "qv/bench/RunTimes.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/DBusFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>

using namespace qv::xpc;
using Clock = std::chrono::steady_clock;

namespace {

const QByteArray kOnePagePdf = "%PDF-1.4\n"
                               "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                               "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                               "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >> endobj\n"
                               "trailer << /Root 1 0 R >>\n%%EOF\n";

QProcess* gEngine = nullptr;
QProcess* gDaemon = nullptr;
[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "%s\n", qPrintable(what));
    for (QProcess* p : {gDaemon, gEngine})
        if (p) {
            p->kill();
            p->waitForFinished(5000);
        }
    std::exit(3);
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

bool writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

qv::bench::MessageInbox gInbox;

// The stand-in's start notification: its arrival time, waited for up to 30 s.
std::optional<Clock::time_point> gStarted;
Clock::time_point waitStarted() {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!gStarted) {
        if (Clock::now() > deadline) fail(QStringLiteral("the quick menu did not start within 30 s"));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const auto t = *gStarted;
    gStarted.reset();
    // The stand-in goes on once its start was heard: a program that posts and quits at once may
    // leave before its notification is out.
    qv::notify::postNotification(QStringLiteral("BenchQuickMenuGo"), {});
    return t;
}

void send(const QString& to, const QVariantMap& m) {
    QVXPCService::sharedXPCService()->sendInfo(to, m, [](const QVXPCError& e) {
        if (e.code != 0) std::fprintf(stderr, "send failed: %d\n", e.code);
    });
}

struct Setup {
    QString root, home, workRoot, standIn, record;
};

QVariantMap scanMessage(const Setup& s, const QString& id, const QString& work, bool last) {
    QVariantMap m{{"ACTION", "SCAN"},
                  {"ScanID", id},
                  {"ContentType", 1},
                  {"ScanFormat", 1},
                  {"Title", "Bench"},
                  {"SaveFolderPath", s.home},
                  {"ProfileSetting", work + "/Profile.plist"},
                  {"WorkingPath", work},
                  {"ContentFilePath", work + "/ContentInfo.plist"},
                  {"OcrLanguage", 9999},
                  {"ScanMode", 5},
                  {"NotRegisterToDazu", 0},
                  {"NeedRawData", 0},
                  {"OspreyMode", 0},
                  {"CustomFigure", -1},
                  {"LastContent", last ? 1 : 0}};
    if (last) {
        m.insert("SendContentCount", 1);
        m.insert("ExtAppPath", "ActionPicker");
    } else {
        m.insert("ExtAppPath", "");
        m.insert("ScanDataArray",
                 QVariantList{QVariantMap{{"ImgPath", work + "/page.pdf"}, {"TotalPage", 1}}});
    }
    return m;
}

// Waits until no process (a child not yet reaped included) runs the stand-in: the engine starts
// no second quick menu.
void waitStandInGone(const QString& standIn) {
    const QByteArray name = QFileInfo(standIn).fileName().toLocal8Bit();
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    for (;;) {
        bool running = false;
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (pid.toInt() <= 0) continue;
            QFile comm("/proc/" + pid + "/comm");
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name) running = true;
        }
        if (!running) return;
        if (Clock::now() > deadline) fail(QStringLiteral("the quick menu did not end within 30 s"));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// One scan to the quick menu; the time from the trigger to the quick menu's start.
double runOurs(const Setup& s, int i) {
    const QString id = QStringLiteral("qm-%1").arg(i);
    const QString work = s.workRoot + u'/' + id;
    writeFile(work + "/page.pdf", kOnePagePdf);
    qv::plist::writePlist(work + "/Profile.plist", QVariantMap{{"Document Settings", QVariantMap{}}},
                          qv::plist::Format::Xml);
    qv::plist::writePlist(work + "/ContentInfo.plist", QVariantMap{{"Pages", 1}}, qv::plist::Format::Xml);
    qv::plist::writePlist(s.root + "/scan.plist",
                          QVariantList{scanMessage(s, id, work, false), scanMessage(s, id, work, true)},
                          qv::plist::Format::Xml);
    const auto t0 = Clock::now();
    send(QString::fromLatin1(QVXPC_PROCESS_DEVICE), {{"ACTION", "SCANNOW"}});
    const double took = ms(waitStarted() - t0);
    if (i == 0) {
        // The start files the quick menu was given, for the shell's starts.
        QFile f(s.record);
        if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("the stand-in recorded no start"));
        const QStringList args = QString::fromUtf8(f.readAll().split('\n').front()).split('\t').mid(1);
        if (args.size() != 2 || !QFile::copy(args[0], s.root + "/peer/ScanInfoForQM.plist") ||
            !QFile::copy(args[1], s.root + "/peer/ScanResultForQM.plist"))
            fail(QStringLiteral("the start files could not be kept"));
    }
    if (!gInbox.take([](const QVariantMap& m) { return m.value("ACTION").toString() == u"BENCH_SCAN_DONE"; },
                     std::chrono::seconds(30)))
        fail(QStringLiteral("the scan did not end within 30 s"));
    waitStandInGone(s.standIn);
    return took;
}

// The shell's start of the same stand-in with the same files.
double runPeer(const Setup& s) {
    QProcess sh;
    const QString command =
        QStringLiteral("exec '%1' --record '%2' --notify-script '%3' '%4' '%5'")
            .arg(s.standIn, s.root + "/peer/record.txt", s.root + "/peer/script.plist",
                 s.root + "/peer/ScanInfoForQM.plist", s.root + "/peer/ScanResultForQM.plist");
    const auto t0 = Clock::now();
    sh.start(QStringLiteral("/bin/sh"), {"-c", command});
    const double took = ms(waitStarted() - t0);
    waitStandInGone(s.standIn);
    if (sh.state() != QProcess::NotRunning && !sh.waitForFinished(30000))
        fail(QStringLiteral("the shell's stand-in did not end"));
    return took;
}

} // namespace

int main(int argc, char** argv) {
    qv::bench::becomeHomeApplication(argc, argv, "quickmenu-bench", "QUICKMENU_BENCH_ROOT",
                                     QFileInfo(QStringLiteral(QV_REGISTER_PATH)).path());
    QCoreApplication app(argc, argv);
    const int scans = std::max(5, argc > 1 ? std::atoi(argv[1]) : 50);
    std::string error;
    if (!qv::testing::ensureSessionBus(&error)) {
        std::fprintf(stderr, "no private bus: %s\n", error.c_str());
        return 1;
    }
    Setup s;
    s.root = QString::fromLocal8Bit(std::getenv("QUICKMENU_BENCH_ROOT"));
    s.home = QDir::homePath() + QStringLiteral("/Documents/Quvindra Zove folder");
    s.workRoot = QDir::homePath() + QStringLiteral("/.cache/Quelt/Quvindra Zove/Work");
    s.record = s.root + "/record.txt";
    QDir().mkpath(s.root + "/peer");

    // The quick menu's stand-in: it tells of its start, then closes the quick menu (the shell's
    // copy only tells).
    s.standIn = s.root + "/bin/BenchQuickMenu";
    if (::link(QV_FAKEHELPER_PATH, s.standIn.toLocal8Bit().constData()) != 0)
        QFile::copy(QStringLiteral(QV_FAKEHELPER_PATH), s.standIn);
    qv::plist::writePlist(s.root + "/script.plist",
                          QVariantList{QVariantMap{{"post", "BenchQuickMenuStarted"}},
                                       QVariantMap{{"expect", "BenchQuickMenuGo"}},
                                       QVariantMap{{"post", "QMClose"}}, QVariantMap{{"exit", 0}}},
                          qv::plist::Format::Xml);
    qv::plist::writePlist(s.root + "/peer/script.plist",
                          QVariantList{QVariantMap{{"post", "BenchQuickMenuStarted"}},
                                       QVariantMap{{"expect", "BenchQuickMenuGo"}}, QVariantMap{{"exit", 0}}},
                          qv::plist::Format::Xml);
    const QJsonObject registry{{QString::fromLatin1(qv::kSuitePrefix) + ".ActionPicker",
                                QJsonObject{{"executable", s.standIn},
                                            {"arguments", QJsonArray{"--record", s.record, "--notify-script",
                                                                     s.root + "/script.plist"}}}}};
    writeFile(s.root + "/registry.json", QJsonDocument(registry).toJson());
    qputenv("QV_LAUNCH_REGISTRY", (s.root + "/registry.json").toLocal8Bit());
    QString notifyError;
    if (!qv::notify::addObserver(
            "BenchQuickMenuStarted",
            [](const qv::notify::DistributedNotification&) { gStarted = Clock::now(); }, &notifyError))
        fail(notifyError);

    QProcess engine;
    gEngine = &engine;
    engine.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    engine.start(QStringLiteral(QV_REGISTER_PATH), {});
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (QVXPCService::registeredProcessID(QVXPC_PROCESS_DBREGISTE) != pid_t(engine.processId())) {
        if (Clock::now() > deadline) fail(QStringLiteral("the engine did not start"));
        QThread::msleep(10);
    }
    while (!QFileInfo(s.home).isDir()) {
        if (Clock::now() > deadline) fail(QStringLiteral("the engine made no home folder"));
        QThread::msleep(10);
    }
    int connected = -1;
    QVXPCService::sharedXPCService()->connect(
        QString::fromLatin1(QVXPC_PROCESS_DAZU),
        [](const std::optional<QVariantMap>& m) {
            if (m) gInbox.add(*m);
        },
        [&](const QVXPCError& e) { connected = e.code; });
    if (connected != 0) fail(QStringLiteral("no connection to the bus"));

    // The scripted daemon, under the daemon's program name: SCANNOW sends the scan, and the
    // engine's final answer is passed on to this program.
    qv::plist::writePlist(s.root + "/done.plist", QVariantList{QVariantMap{{"ACTION", "BENCH_SCAN_DONE"}}},
                          qv::plist::Format::Xml);
    const QString peerPath = s.root + QStringLiteral("/bin/QvhResident");
    ::link(QV_BUSPEER_PATH, peerPath.toLocal8Bit().constData());
    QProcess daemon;
    gDaemon = &daemon;
    daemon.start(
        peerPath,
        {"--name", QVXPC_PROCESS_DEVICE, "--on",
         QStringLiteral("SCANNOW sendfile %1 %2/scan.plist").arg(QVXPC_PROCESS_DBREGISTE, s.root), "--on",
         QStringLiteral("SCAN_REGISTER_FINISHED sendfile %1 %2/done.plist").arg(QVXPC_PROCESS_DAZU, s.root)});
    if (!daemon.waitForReadyRead(20000)) fail(QStringLiteral("the daemon peer did not start"));

    std::vector<double> ours, peer;
    ours.push_back(runOurs(s, 0)); // the first scan also keeps the start files for the shell
    for (int i = 1; i < scans; ++i) {
        if (i % 2) {
            peer.push_back(runPeer(s));
            ours.push_back(runOurs(s, i));
        } else {
            ours.push_back(runOurs(s, i));
            peer.push_back(runPeer(s));
        }
    }
    peer.push_back(runPeer(s));
    const auto o = qv::bench::spreadOf(ours);
    const auto p = qv::bench::spreadOf(peer);
    std::printf("%d scans, %d shell starts\n", int(ours.size()), int(peer.size()));
    std::printf("%-40s ours %8.2f ms [%.2f-%.2f]  shell %8.2f ms [%.2f-%.2f]  ratio %5.2f\n",
                "last page to quick menu started", o.median, o.low, o.high, p.median, p.low, p.high,
                o.median / p.median);
    daemon.kill();
    daemon.waitForFinished(5000);
    engine.terminate();
    engine.waitForFinished(10000);
    QDir(s.root).removeRecursively();
    return 0;
}
