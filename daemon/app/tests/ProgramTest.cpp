// The real QvhResident program on the private bus.

#include "ProcessLock.h"

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"
#include "qv/appevents/AppEvents.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QDir>
#include <QFile>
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

TEST(ResidentProgram, MalformedMessagesAreDroppedAndTheDaemonGoesOn) {
    const QString settings = QString::fromStdString(qv::paths::suiteSupportDir());
    QDir().mkpath(settings);
    ASSERT_TRUE(qv::plist::writePlist(settings + "/QVLog.plist", QVariantMap{{"LogLevel", 3}},
                                      qv::plist::Format::Xml));
    Resident resident;
    ASSERT_TRUE(resident.registered());
    const pid_t pid = pid_t(resident.process.processId());
    // A file the sender does not own the daemon's payload folder for: it must survive.
    const QString outside = QString::fromStdString(qv::testing::makeTempDir("outside")) + "/keep.plist";
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(qv::plist::toPlistData(QVariantMap{{"ACTION", "ACTION_PROFILE_OPEN"}},
                                       qv::plist::Format::Binary));
    }
    const QList<QVariantMap> bases = {
        {{"ACTION", "ACTION_DAZU_WIZARD_STATE"}, {"SESSIONID", "s"}, {"PROCESSSESSIONID", "p"}},
        {{"SESSIONID", "no action"}},
        {{"ACTION", "ACTION_PROFILE_OPEN"}, {"XPC_USERINFO_FORM1", outside}},
        {{"SRC_NAME", "QVXPC_PROCESS_IMGPROCESS_SCAN"}, {"EventClass", "smec"}, {"EventID", "zzzz"}},
    };
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    const auto cls = qv::appevents::fourCharCode("qvec"), id = qv::appevents::fourCharCode("qvek");
    int delivered = 0;
    for (int round = 0; round < 200; ++round) {
        QByteArray data = qv::plist::toPlistData(QVariantMap{{"kMessage", bases[round % bases.size()]}},
                                                 qv::plist::Format::Binary);
        if (round >= bases.size()) {
            const int flips = 1 + int(next() % 4);
            for (int i = 0; i < flips; ++i)
                data[int(next() % data.size())] = char(next() & 0xFF);
            if (next() % 5 == 0) data.truncate(int(next() % data.size()));
        }
        const auto result = qv::appevents::sendEvent(pid, cls, id, {{"evdk", data}}, 5000);
        if (result.status == qv::appevents::kNoError) ++delivered;
    }
    EXPECT_GT(delivered, 150);
    // Still here, still registered, and the outside file is untouched.
    QThread::msleep(200);
    EXPECT_EQ(resident.process.state(), QProcess::Running);
    EXPECT_EQ(QVXPCService::registeredProcessID("QVXPC_PROCESS_DEVICE"), pid);
    EXPECT_TRUE(QFile::exists(outside));
    QByteArray err;
    EXPECT_TRUE(waitUntil([&] {
        err += resident.process.readAllStandardError();
        return err.contains("dropped a message without ACTION");
    })) << err.left(3000).toStdString();
}
