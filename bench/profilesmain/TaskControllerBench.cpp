// One request and its reply through the profile task controller (send, the daemon's answer, the
// routing and the conversion), against a bare QDBusMessage round trip carrying the same message to
// the same scripted daemon (qvbuspeer), whose acknowledgement ends it. Repetitions alternate.
//
// profiletask_bench [repetitions]   (default 7, at least 3)

#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/appevents/AppEvents.h"
#include "qv/appevents/WireData.h"
#include "qv/bench/Interleaved.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/testing/DBusFixture.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>

using namespace qv::profiles;

namespace {

// Starts the scripted daemon as a child process, reads its process id from its first output line
// and connects the bus client to it. The same device-state request is then timed through the
// controller and as a direct bus call. Both sides keep one request in flight and wait for its
// answer before sending the next, so the figures measure latency and not throughput. Any failure
// goes through fail(), which also ends the child.
constexpr int kRoundTrips = 200;

// The daemon peer, ended when a run fails.
QProcess* gDaemon = nullptr;
// _Exit runs no destructors, so the child has to be killed here or it would outlive the benchmark.
// Before the daemon exists the pointer is null and only the message is printed.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    if (gDaemon) {
        gDaemon->kill();
        gDaemon->waitForFinished(5000);
    }
    std::_Exit(3);
}

// Keeps the event loop turning while it waits, so a reply delivered through the loop can set the
// flag. After 30 seconds without one the whole run fails.
void waitFor(const std::atomic<bool>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (std::chrono::steady_clock::now() > deadline) fail("no reply within 30 s");
    }
}

} // namespace

int main(int argc, char** argv) {
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 7);
    std::string error;
    // The bus has to be there before the first sessionBus() call, since Qt keeps that connection
    // for later callers.
    if (!qv::testing::ensureSessionBus(&error)) fail(error.c_str());
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath().section(u'/', -1);

    // The daemon's register name is served by the daemon's program name.
    QTemporaryDir bin;
    const QString peerPath = bin.filePath(QStringLiteral("QvhResident"));
    if (!bin.isValid() || !QFile::copy(QStringLiteral(QV_BUSPEER_PATH), peerPath) ||
        !QFile::setPermissions(peerPath, QFile::ReadOwner | QFile::ExeOwner))
        fail("cannot place the daemon peer");
    QProcess daemon;
    // Set before the start, so every later failure can end the child.
    gDaemon = &daemon;
    daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon.start(peerPath, {"--name", qv::xpc::QVXPC_PROCESS_DEVICE, "--alias",
                            QStringLiteral("QVXPC_PROCESS_DAZU=") + self, "--on",
                            "ACTION_DEVICE_STATE set State 1", "--on", "ACTION_DEVICE_STATE reply"});
    if (!daemon.waitForReadyRead(20000)) fail("the daemon peer did not start");
    const QByteArray ready = daemon.readLine().trimmed();
    if (!ready.startsWith("READY ")) fail("the daemon peer did not start");
    // Skips the six characters of "READY ", so "READY 1234" gives 1234.
    const pid_t peer = ready.mid(6).toInt();

    auto& client = qv::dazu::qvCommunicateClient();
    // The check follows at once, so the callback must have run by the time connectXPC returns;
    // otherwise -1 remains and the run fails.
    int connected = -1;
    client.connectXPC([&](const QVXPCError& e) { connected = e.code; });
    if (connected != 0) fail("the bus client did not connect");
    QVTaskController controller(client);

    const QVariantMap message{{"ACTION", "ACTION_DEVICE_STATE"},
                              {"SESSIONID", qv::dazu::QVCommunicationClient::getSessionID()},
                              {"DeviceSerialNo", "BENCH-1"},
                              {"SRC_NAME", qv::xpc::QVXPC_PROCESS_DAZU}};
    // The inner message is encoded once, outside the timing; the bare peer still encodes the outer
    // wrapper for each call.
    const QByteArray archive = qv::appevents::toWireData(QVariantMap{{qv::xpc::kMessage, message}});
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString owner = qv::appevents::busNameForPid(peer);

    auto ours = [&] {
        for (int i = 0; i < kRoundTrips; ++i) {
            // The callback holds this flag by reference. That works because waitFor returns only
            // once it is set, and a timeout ends the process.
            std::atomic<bool> done{false};
            controller.XPCDeviceState(
                "BENCH-1", [&](const qint64&) { done = true; },
                [](const QVXPCError&) { fail("a request failed"); });
            waitFor(done);
        }
    };
    auto bare = [&] {
        for (int i = 0; i < kRoundTrips; ++i) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                owner, QStringLiteral("/jp/co/quelt/AppEvents"), QStringLiteral("jp.co.quelt.AppEvents"),
                QStringLiteral("Send"));
            // If the daemon is gone, the call then fails instead of making the bus start a
            // service.
            call.setAutoStartService(false);
            call << uint(qv::appevents::fourCharCode("qvec")) << uint(qv::appevents::fourCharCode("qvek"))
                 << qv::appevents::toWireData(QVariantMap{{qv::xpc::kMessageParameter, archive}});
            // Blocks for up to 30 seconds; a timeout or a bus error comes back as a message of
            // another type.
            if (bus.call(call, QDBus::Block, 30000).type() != QDBusMessage::ReplyMessage)
                fail("a bare call failed");
        }
    };
    ours(); // warm-up
    bare();
    std::printf("%d request/reply round trips per repetition, %d repetitions\n", kRoundTrips, reps);
    qv::bench::compareInterleaved("profile request and reply", reps, ours, bare, "task controller",
                                  "bare QDBusMessage");
    daemon.kill();
    daemon.waitForFinished(5000);
    gDaemon = nullptr;
    return 0;
}
