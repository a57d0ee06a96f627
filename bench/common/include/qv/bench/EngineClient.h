#pragma once
// For benchmarks that play the home application against the real registration engine (after
// becomeHomeApplication): the engine started and waited for on the bus, requests sent to it and
// their replies waited for. Any failure ends the run with exit code 3, the engine killed first.

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/bench/MessageInbox.h"
#include "qv/testing/DBusFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QThread>
#include <QVariantMap>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace qv::bench {

inline QProcess*& engineProcess() {
    static QProcess* engine = nullptr;
    return engine;
}

[[noreturn]] inline void failRun(const QString& what) {
    std::fprintf(stderr, "%s\n", qPrintable(what));
    if (QProcess* engine = engineProcess()) {
        engine->kill();
        engine->waitForFinished(5000);
    }
    std::exit(3);
}

// Runs a plain program to its end (a failure ends the run); its start-up and run time in ms.
inline double runTimed(const QString& program, const QStringList& args) {
    QProcess p;
    const auto t0 = std::chrono::steady_clock::now();
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        failRun(program + QStringLiteral(" failed"));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The replies that reach this program.
class EngineInbox {
public:
    void add(const QVariantMap& m) { box_.add(m); }
    // Waits (at most `bound`, two minutes unless told) for the reply of the session; a failed or
    // missing reply ends the run.
    QVariantMap reply(const QString& session, std::chrono::minutes bound = std::chrono::minutes(2)) {
        const auto m = box_.take(
            [&](const QVariantMap& m) {
                return m.value("SESSIONID") == session && m.value("ACTION").toString().endsWith("_RE");
            },
            bound);
        if (!m) failRun(session + QStringLiteral(": no reply within %1 minutes").arg(bound.count()));
        if (m->first.value("ERROR_CODE").toLongLong() != 0)
            failRun(session + QStringLiteral(": error %1").arg(m->first.value("ERROR_CODE").toLongLong()));
        return m->first;
    }

    // Takes one progress message of the request that is in already; false when there is none.
    bool takeProgress(const QString& processSession) {
        return box_
            .take(
                [&](const QVariantMap& m) {
                    return m.value("PROCESSSESSIONID") == processSession && m.contains("COMPLETE_COUNT");
                },
                std::chrono::milliseconds(0))
            .has_value();
    }

    // Waits (at most two minutes) for the message of the session with the action; a missing one
    // ends the run.
    QVariantMap message(const QString& session, const QString& action) {
        const auto m = box_.take(
            [&](const QVariantMap& m) {
                return m.value("SESSIONID") == session && m.value("ACTION") == action;
            },
            std::chrono::minutes(2));
        if (!m) failRun(session + QStringLiteral(": no ") + action + QStringLiteral(" within two minutes"));
        return m->first;
    }

private:
    MessageInbox box_;
};

inline EngineInbox& engineInbox() {
    static EngineInbox inbox;
    return inbox;
}

inline void sendToEngine(const QVariantMap& m) {
    QVXPCService::sharedXPCService()->sendInfo(QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DBREGISTE), m,
                                               [](const QVXPCError& e) {
                                                   if (e.code != 0) failRun(QStringLiteral("send failed"));
                                               });
}

// The benchmark's folders in its home (after becomeHomeApplication with `rootVariable`): the engine's
// library and store, and the peer's copy of them below the fresh folder; the store folders are made.
// The private bus is made first; without one the run ends.
struct BenchFolders {
    QString root, home, store, peerHome, peerStore;
};
inline BenchFolders benchFolders(const char* rootVariable) {
    std::string error;
    if (!qv::testing::ensureSessionBus(&error)) {
        std::fprintf(stderr, "no private bus: %s\n", error.c_str());
        std::exit(1);
    }
    BenchFolders f;
    f.root = QString::fromLocal8Bit(std::getenv(rootVariable));
    f.home = QDir::homePath() + QStringLiteral("/Documents/Quvindra Zove folder");
    f.store =
        QDir::homePath() + QStringLiteral("/.local/share/Quelt/Quvindra Zove/Managed/QuvindraDazu.sqlite");
    f.peerHome = f.root + QStringLiteral("/peer/Quvindra Zove folder");
    f.peerStore = f.root + QStringLiteral("/peer/peer.sqlite");
    QDir().mkpath(QFileInfo(f.store).path());
    QDir().mkpath(QFileInfo(f.peerStore).path());
    return f;
}

// Starts the engine at `program`, waits (at most 30 s) until it serves on the bus and connects
// this program under `registerName` (the home application unless told), its replies going to
// engineInbox().
inline void startEngine(QProcess& engine, const QString& program,
                        const char* registerName = qv::xpc::QVXPC_PROCESS_DAZU) {
    using Clock = std::chrono::steady_clock;
    engineProcess() = &engine;
    engine.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    engine.start(program, {});
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (QVXPCService::registeredProcessID(qv::xpc::QVXPC_PROCESS_DBREGISTE) != pid_t(engine.processId())) {
        if (Clock::now() > deadline || engine.state() == QProcess::NotRunning)
            failRun(QStringLiteral("the engine did not start (exit %1: %2)")
                        .arg(engine.exitCode())
                        .arg(engine.exitStatus() == QProcess::CrashExit ? "crashed" : "ended"));
        QThread::msleep(10);
    }
    int connected = -1;
    QVXPCService::sharedXPCService()->connect(
        QString::fromLatin1(registerName),
        [](const std::optional<QVariantMap>& m) {
            if (m) engineInbox().add(*m);
        },
        [&](const QVXPCError& e) { connected = e.code; });
    if (connected != 0) failRun(QStringLiteral("no connection to the bus"));
}

// Ends the engine that startEngine started: terminated, waited for (at most 10 s).
inline void stopEngine(QProcess& engine) {
    engine.terminate();
    engine.waitForFinished(10000);
}

} // namespace qv::bench
