#pragma once

// Drives the scripted bus peer (qvbuspeer) from a test: link `qvbuspeer_client` and
// `qvtestdbus`, include qv/testing/BusTestEnvironment.h for the private bus, then
//
//   qv::testing::BusPeer peer("QvhRegister", {"--name", "QVXPC_PROCESS_DBREGISTE", "--on", "PING reply"});
//   ASSERT_TRUE(peer.ready());
//   ... send to QVXPC_PROCESS_DBREGISTE ..., then read peer.records().
//
// The peer runs under the given process name (a hard link or copy of qvbuspeer in the test's private
// folder), so a sender's liveness check sees that program. The test program itself usually connects
// as QVXPC_PROCESS_DAZU under its own executable name: BusPeer tells the peer so with --alias.

#include "qv/plist/QtPlist.h"
#include "qv/testing/ChildProcess.h"
#include "qv/testing/ProgramBounds.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <memory>
#include <thread>
#include <unistd.h>

namespace qv::testing {

// The file name of this program's executable.
inline QString selfProcessName() {
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    const QString path = n > 0 ? QString::fromLocal8Bit(buffer, n) : QString();
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// qvbuspeer under `processName` in the test's private program folder, which the suite's programs
// trust in tests; a name with a folder ("elsewhere/QvhResident") makes a copy outside it.
inline QString busPeerAs(const QString& processName) {
    const QString path = QString::fromStdString(testRoot()) + QStringLiteral("/bin/") + processName;
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    if (!QFile::exists(path) && ::link(QV_BUSPEER_PATH, path.toLocal8Bit().constData()) != 0)
        QFile::copy(QStringLiteral(QV_BUSPEER_PATH), path);
    return path;
}

class BusPeer {
public:
    // `selfRegisterName`: the register name this test program connects under (told to the peer
    // with --alias so that its replies pass the liveness check).
    // `options`: the peer's environment (this process's when absent) and where its errors go.
    BusPeer(const QString& processName, QStringList args,
            const QString& selfRegisterName = QStringLiteral("QVXPC_PROCESS_DAZU"),
            const ChildOptions& options = {}) {
        static std::atomic<int> counter{0};
        recordPath_ =
            QString::fromStdString(testRoot()) + QStringLiteral("/buspeer-record-%1.plist").arg(++counter);
        if (const qsizetype at = args.indexOf(QStringLiteral("--name")); at >= 0 && at + 1 < args.size())
            registerName_ = args.at(at + 1);
        args << QStringLiteral("--record") << recordPath_;
        if (!selfRegisterName.isEmpty())
            args << QStringLiteral("--alias") << selfRegisterName + u'=' + selfProcessName();
        process_.start(busPeerAs(processName), args, options);
        environment_ = options.environment;
    }
    ~BusPeer() { stop(); }
    BusPeer(const BusPeer&) = delete;
    BusPeer& operator=(const BusPeer&) = delete;

    // Waits (bounded) for "READY <pid>": the peer is connected and observing.
    bool ready() {
        while (!output_.contains('\n')) {
            if (!process_.waitForOutput(programBoundMs(10000))) return false;
            output_ += process_.takeOutput();
        }
        const QByteArray line = output_.left(output_.indexOf('\n'));
        if (!line.startsWith("READY ")) return false;
        pid_ = line.mid(6).toInt();
        return pid_ > 0;
    }
    // Waits (bounded) for the peer to leave; everything it printed.
    QByteArray finish() {
        process_.waitForFinished(programBoundMs(10000));
        return output_ + process_.takeOutput();
    }
    int exitCode() const { return process_.exitCode(); }
    // Kills the peer (also when stopped with SIGSTOP).
    void stop() { process_.kill(); }
    pid_t pid() const { return pid_; }
    // Every message received so far, in order.
    QVariantList records() const { return plist::readPlist(recordPath_).toList(); }
    // The messages received so far with this ACTION, in order.
    QList<QVariantMap> records(const QString& action) const {
        QList<QVariantMap> found;
        for (const QVariant& r : records())
            if (r.toMap().value(QStringLiteral("ACTION")).toString() == action) found << r.toMap();
        return found;
    }
    // Waits (bounded) until the record holds every message delivered to the peer so far. A peer
    // acknowledges a message as it arrives and records it later, in arrival order: its sender may
    // have ended before the message is in the record. A marker sent now to the peer's register name
    // is recorded after all of them; it stays in the record, under an ACTION of its own. A peer
    // that no longer runs, or serves under no name, records nothing more.
    bool caughtUp() {
        if (registerName_.isEmpty() || !process_.running()) return true;
        static std::atomic<int> markers{0};
        const QString marker = QStringLiteral("QVBUSPEER_CAUGHT_UP_%1").arg(++markers);
        {
            // The marker's sender finds the peer's name where the peer registered it: in its home.
            BusPeer sender(QStringLiteral("qvbuspeer-marker"),
                           {QStringLiteral("--send"), registerName_ + u':' + marker,
                            QStringLiteral("--exit-after-send")},
                           QString(), ChildOptions{environment_, ChildErrors::Shared});
            if (!sender.ready() || !sender.finish().contains("SENT 0")) return false;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(programBoundMs(10000));
        while (records(marker).isEmpty()) {
            if (!process_.running()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

private:
    ChildProcess process_;
    std::optional<QStringList> environment_;
    QString recordPath_;
    QString registerName_;
    QByteArray output_;
    pid_t pid_ = 0;
};

// The registration engine played by a peer that follows `rules` (one "<ACTION> <step>" rule each);
// callers check ready() before they send to it.
inline std::unique_ptr<BusPeer> scriptedEngine(const QStringList& rules) {
    QStringList args{QStringLiteral("--name"), QStringLiteral("QVXPC_PROCESS_DBREGISTE")};
    for (const QString& rule : rules)
        args << QStringLiteral("--on") << rule;
    return std::make_unique<BusPeer>(QStringLiteral("QvhRegister"), args);
}

} // namespace qv::testing
