// The real QvhResident program on the private bus.

#include "ProcessLock.h"

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/defaults/Defaults.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

QProcessEnvironment residentEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QVH_RESIDENT_USB", "off");
    return env;
}

class Resident {
public:
    explicit Resident(const QProcessEnvironment& env = residentEnvironment()) {
        process.setProgram(QStringLiteral(QVH_RESIDENT_PATH));
        process.setProcessEnvironment(env);
        process.start();
    }
    ~Resident() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Registered on the bus under its own pid.
    bool registered() {
        return waitUntil(
            [&] {
                return QVXPCService::registeredProcessID("QVXPC_PROCESS_DEVICE") ==
                       pid_t(process.processId());
            },
            10000);
    }
    QProcess process;
};

bool lockIsFree() {
    const int fd = qv::resident::GetUserProcessLock(qv::resident::kResidentLockProjectId);
    const bool free = qv::resident::TryProcessLock(fd);
    ::close(fd);
    return free;
}

} // namespace

TEST(ResidentProgram, OneInstancePerUserAndKillingFreesTheLock) {
    Resident first;
    ASSERT_TRUE(first.registered());
    Resident second;
    ASSERT_TRUE(second.process.waitForFinished(10000));
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_TRUE(second.process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(second.process.readAllStandardError().isEmpty());
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_FALSE(lockIsFree());

    ::kill(pid_t(first.process.processId()), SIGKILL);
    ASSERT_TRUE(first.process.waitForFinished(5000));
    EXPECT_TRUE(lockIsFree());
    Resident third;
    EXPECT_TRUE(third.registered());
}

TEST(ResidentProgram, TellsTheHomeApplicationAtStartAndQuitsOnSigterm) {
    BusPeer home("QuvindraDazuMain", {"--name", "QVXPC_PROCESS_DAZU"}, QString());
    ASSERT_TRUE(home.ready());
    Resident resident;
    ASSERT_TRUE(resident.registered());
    ASSERT_TRUE(waitUntil([&] { return !home.records().isEmpty(); }, 10000));
    const QVariantMap first = home.records().at(0).toMap();
    EXPECT_EQ(first.value("ACTION").toString(), "ACTION_PROFILE_GET_WINDOW_STATE");
    EXPECT_EQ(first.value("SRC_NAME").toString(), "QVXPC_PROCESS_DEVICE");

    ::kill(pid_t(resident.process.processId()), SIGTERM);
    ASSERT_TRUE(resident.process.waitForFinished(10000));
    EXPECT_EQ(resident.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(resident.process.exitCode(), 0);
    EXPECT_TRUE(lockIsFree());
    // The daemon took its own entry out of the name table.
    EXPECT_EQ(QVXPCService::registeredProcessID("QVXPC_PROCESS_DEVICE"), 0);
}

TEST(ResidentProgram, WithoutABusTriesElevenTimesThenLogsTheFailure) {
    QProcessEnvironment env = residentEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS",
               "unix:path=" + QString::fromStdString(qv::testing::testRoot()) + "/no-bus");
    env.insert("QVH_RESIDENT_XPC_RETRY_MS", "20");
    Resident resident(env);
    QByteArray err;
    ASSERT_TRUE(waitUntil(
        [&] {
            err += resident.process.readAllStandardError();
            return err.contains("connect failed after retry 10 times.");
        },
        15000))
        << err.toStdString();
    EXPECT_EQ(err.count("connect xpc failed"), 11);
    EXPECT_EQ(resident.process.state(), QProcess::Running); // it stays, unregistered
}
