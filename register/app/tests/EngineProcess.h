#pragma once
// The real QvhRegister as a child process of a test, in a home of its own.

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <csignal>
#include <memory>

namespace qv::reg::testing {

using qv::testing::waitUntil;
using namespace qv::xpc;

// One user's folders: the bus's name table and the runtime folder are the test program's, the
// home, documents and settings are the test's own.
struct UserHome {
    QString home = QString::fromStdString(qv::testing::makeTempDir("user"));
    QString data = home + "/.local/share";
    QString suite = data + "/Quelt/Quvindra Zove";
    QString documents = home + "/Documents";
    QString versionFile = suite + "/Managed/.DBVersion";
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", data);
        return env;
    }
};

class Engine {
public:
    explicit Engine(const UserHome& user, const QProcessEnvironment& extra = {}) {
        QProcessEnvironment env = user.environment();
        for (const QString& k : extra.keys())
            env.insert(k, extra.value(k));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(QStringLiteral(QV_REGISTER_PATH), {});
        process_.waitForStarted();
        pid_ = pid_t(process_.processId());
    }
    ~Engine() { stop(); }
    // Kept after the process has ended.
    pid_t pid() const { return pid_; }
    // Registered on the bus under its name.
    bool serving() {
        return waitUntil([&] { return QVXPCService::registeredProcessID(QVXPC_PROCESS_DBREGISTE) == pid(); },
                         10000);
    }
    // Waits for the end; the exit status, -1 when it did not end.
    int exitStatus() {
        if (!process_.waitForFinished(10000)) return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    void terminate() { process_.terminate(); }
    // The process has ended (by itself or by a fault plan's kill).
    bool exited() { return process_.state() == QProcess::NotRunning || process_.waitForFinished(0); }
    void kill() {
        ::kill(pid(), SIGKILL);
        process_.waitForFinished(5000);
    }
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) kill();
    }

private:
    QProcess process_;
    pid_t pid_ = 0;
};

// Runs a tool to its end; its exit status, -1 when it did not end normally within 30 s.
inline int run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) return -1;
    if (out) *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A file of messages for a scripted peer to send, new for each call.
inline QString messagesFile(const QVariantList& messages) {
    static int counter = 0;
    const QString path =
        QString::fromStdString(qv::testing::testRoot()) + QStringLiteral("/messages-%1.plist").arg(++counter);
    qv::plist::writePlist(path, messages, qv::plist::Format::Xml);
    return path;
}

// The home application played by a scripted peer that sends `messages` to the engine in order and
// stays to record what comes back.
inline std::unique_ptr<qv::testing::BusPeer> homeApplication(const QVariantList& messages) {
    auto peer = std::make_unique<qv::testing::BusPeer>(
        "QuvindraDazuMain",
        QStringList{"--name", QVXPC_PROCESS_DAZU, "--send-file",
                    QString(QVXPC_PROCESS_DBREGISTE) + ':' + messagesFile(messages)},
        QString());
    return peer;
}

// The records of a scripted peer with the action.
inline QVariantList withAction(const QVariantList& records, const QString& action) {
    QVariantList out;
    for (const QVariant& r : records)
        if (r.toMap().value("ACTION") == action) out << r;
    return out;
}

} // namespace qv::reg::testing
