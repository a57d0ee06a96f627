// The scan daemon starts the web service as it starts, unless the session's service already runs.
// The real daemon and the real service on this test's private bus.

#include "qv/Paths.h"
#include "qv/launch/Processes.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

using qv::testing::BusPeer;
using qv::testing::programBoundMs;
using qv::testing::waitUntil;

namespace {

QString root() {
    return QString::fromStdString(qv::testing::testRoot());
}

// The daemon without the machine's USB bus, told to start the service of this build; its output
// holds the service's log too (the service writes to the stream it was given).
class Daemon {
public:
    Daemon() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QVH_RESIDENT_USB", "off");
        env.insert("QVH_WEBSDK_PATH", QV_WEBSDK_PATH);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QV_RESIDENT_PATH, QStringList());
        process.waitForStarted(programBoundMs(30000));
    }
    ~Daemon() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(programBoundMs(30000));
        }
    }
    bool logged(const QRegularExpression& line) {
        return waitUntil(
            [&] {
                output += QString::fromUtf8(process.readAll());
                return output.contains(line);
            },
            30000);
    }
    bool quit() {
        ::kill(pid_t(process.processId()), SIGTERM);
        const bool ended = process.waitForFinished(programBoundMs(30000));
        output += QString::fromUtf8(process.readAll());
        return ended && process.exitCode() == 0;
    }
    QProcess process;
    QString output;
};

// The service that holds the instance lock, read from the lock file, when it runs the service.
pid_t servicePid() {
    QFile lock(QString::fromStdString(qv::paths::runtimeDir()) + "/QuvindraWebSDKService.lock");
    if (!lock.open(QIODevice::ReadOnly)) return 0;
    const pid_t pid = pid_t(lock.readAll().trimmed().toLong());
    return pid > 0 && qv::launch::processNameOfPid(pid) == "QuvindraWebSDKService" ? pid : 0;
}

class DaemonStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString locale = root() + "/xdg-data/Quelt/QuvindraWebSDK/locale.dat";
        QDir().mkpath(QFileInfo(locale).path());
        QFile file(locale);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("ja_JP\n");
    }
    // The service the daemon started is this test's to end.
    void TearDown() override {
        if (const pid_t pid = servicePid()) {
            ::kill(pid, SIGTERM);
            EXPECT_TRUE(waitUntil([&] { return ::kill(pid, 0) != 0; }, 30000))
                << "the service did not end on its terminate signal";
        }
    }
    // Counts the window-state requests the daemon sends as its start ends (after the service's start).
    int startsEnded(BusPeer& home) {
        int n = 0;
        for (const QVariant& record : home.records())
            n += record.toMap().value("ACTION").toString() == "ACTION_PROFILE_GET_WINDOW_STATE";
        return n;
    }
};

TEST_F(DaemonStartTest, TheDaemonStartsTheServiceOnceASession) {
    BusPeer home("QuvindraDazuMain", {"--name", "QVXPC_PROCESS_DAZU"}, QString());
    ASSERT_TRUE(home.ready());
    const QRegularExpression started("Server started at port (\\d+)\\.");
    pid_t service = 0;
    {
        Daemon daemon;
        ASSERT_TRUE(daemon.logged(started)) << daemon.output.toStdString();
        service = servicePid();
        ASSERT_GT(service, 0);
        EXPECT_TRUE(qv::launch::runsOnOwnSessionBus(service));
        EXPECT_TRUE(daemon.quit()) << daemon.output.toStdString();
    }
    // The service outlives the daemon that started it; the next start of the daemon leaves it so.
    EXPECT_EQ(::kill(service, 0), 0);
    ASSERT_TRUE(waitUntil([&] { return startsEnded(home) == 1; }, 30000));
    Daemon again;
    ASSERT_TRUE(waitUntil([&] { return startsEnded(home) == 2; }, 30000)) << again.output.toStdString();
    EXPECT_TRUE(again.quit()) << again.output.toStdString();
    EXPECT_FALSE(again.output.contains("Server is starting.")) << again.output.toStdString();
    EXPECT_EQ(servicePid(), service);
}

} // namespace
