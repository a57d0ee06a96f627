// The controller and the other programs: the related-program check against real processes (copies
// of a plain program under the names the tool looks for), the download helper's reports and status
// poll, and the small conversions and paths of the tool.

#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/FirmPrograms.h"
#include "qv/firmware/QVFirmController.h"

#include "qv/Clock.h"
#include "qv/Paths.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qv::firmware;

namespace {

class Programs : public ::testing::Test {
protected:
    qv::ManualClock clock;
    QString dir;
    std::vector<std::unique_ptr<QProcess>> started;

    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "programs-tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    void SetUp() override {
        dir = QString::fromStdString(qv::testing::makeTempDir("programs"));
        qv::launch::Registry::shared().clear();
    }
    void TearDown() override {
        for (auto& p : started) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        qv::launch::Registry::shared().clear();
    }
    // A long-running process whose executable is named `name` (a copy of sleep).
    QProcess* run(const QString& name) {
        const QString exe = dir + "/" + name;
        if (!QFileInfo::exists(exe)) {
            EXPECT_TRUE(QFile::copy("/bin/sleep", exe));
        }
        auto p = std::make_unique<QProcess>();
        p->start(exe, {"600"});
        EXPECT_TRUE(p->waitForStarted(5000));
        started.push_back(std::move(p));
        return started.back().get();
    }
    // The scan daemon as the launch registry knows it, running.
    QProcess* runDaemon() {
        qv::launch::Registry::shared().setProgram(
            {QLatin1String(kScanDaemonBundleId), dir + "/QvhResident", {}, QString()});
        return run("QvhResident");
    }
    std::unique_ptr<QVFirmController> make(int type, int mode) {
        auto ctl = std::make_unique<QVFirmController>(type, &clock);
        ctl->setStartMode(mode);
        return ctl;
    }
};

TEST_F(Programs, WifiToolRunningInStartMode1LeavesTheDaemonAlone) {
    QProcess* daemon = runDaemon();
    run(kWifiToolProcess);
    EXPECT_EQ(make(kDevFalcon, 1)->checkRelateApplicationStatus(), 2);
    EXPECT_EQ(make(kDevHarrier, 1)->checkRelateApplicationStatus(), 5);
    EXPECT_EQ(daemon->state(), QProcess::Running);
}

TEST_F(Programs, TheDaemonIsClosedWhenNothingElseRuns) {
    QProcess* daemon = runDaemon();
    EXPECT_EQ(make(kDevFalcon, 1)->checkRelateApplicationStatus(), 0);
    EXPECT_TRUE(daemon->state() == QProcess::NotRunning || daemon->waitForFinished(5000));
    EXPECT_EQ(daemon->exitStatus(), QProcess::CrashExit) << "ended by the quit request";
}

TEST_F(Programs, TheOlderManagerInStartMode2IsLeftRunning) {
    QProcess* manager = run(kOlderManagerName);
    auto ctl = make(kDevFalcon, 2);
    EXPECT_EQ(ctl->checkRelateApplicationStatus(), 1);
    EXPECT_FALSE(ctl->quvindraLaunched());
    EXPECT_EQ(manager->state(), QProcess::Running);
}

TEST_F(Programs, TheLogCollectorRunning) {
    run(kLogCollectorProcess);
    EXPECT_EQ(make(kDevFalcon, 2)->checkRelateApplicationStatus(), 3);
}

TEST_F(Programs, HelperReports) {
    auto ctl = make(kDevHarrier, 2);
    // Five items: two pairs, the odd key dropped.
    ctl->handleReceivedAppleEvent({"downLoadStatus", 1, "downSize", 100.0, "totalSize"});
    EXPECT_TRUE(ctl->gbDLIsReceive);
    EXPECT_EQ(ctl->gbDLByWizardStatus, 3);
    EXPECT_EQ(ctl->m_dlFirstPer, 100.0);
    EXPECT_EQ(ctl->m_dlTotalSize, 0.0);

    auto fresh = make(kDevHarrier, 2);
    fresh->handleReceivedAppleEvent({"downLoadStatus", 1, "downSize", 100.0, "totalSize", 1000.0});
    EXPECT_EQ(fresh->gbDLPerByWizard, 0.0);
    // A key that is not a text is skipped with its value.
    fresh->handleReceivedAppleEvent({"downLoadStatus", 1, 7, 9, "downSize", 550.0, "totalSize", 1000.0});
    EXPECT_EQ(fresh->gbDLByWizardStatus, 1);
    EXPECT_DOUBLE_EQ(fresh->gbDLPerByWizard, 50.0);

    // The user's cancel is kept over the helper's error; without it the error is taken.
    fresh->gbDLError = -10086;
    fresh->handleReceivedAppleEvent({"downLoadStatus", 0, "errorCode", 5});
    EXPECT_EQ(fresh->gbDLByWizardStatus, 0);
    EXPECT_EQ(fresh->gbDLError, -10086);
    fresh->gbDLError = 0;
    fresh->handleReceivedAppleEvent({"errorCode", 5});
    EXPECT_EQ(fresh->gbDLError, 5);
}

TEST_F(Programs, HelperFinishedWithAnotherSizeDeletesTheFile) {
    auto ctl = make(kDevHarrier, 2);
    const QString file = dir + "/Harrier_0V01.bin";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(999, 'x'));
    f.close();
    ctl->handleReceivedAppleEvent({"downLoadStatus", 2, "totalSize", 1000.0});
    ctl->downloading = true;
    ctl->progressWizardUpdateCB(file);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(ctl->dlByWizardStatus, -16);
    EXPECT_FALSE(ctl->downloading);
}

TEST_F(Programs, HelperStatusFileAndConversions) {
    const QString status = getWizardPlistFilePath();
    ASSERT_FALSE(status.isEmpty());
    EXPECT_TRUE(status.startsWith(QString::fromStdString(qv::paths::runtimeDir())));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(status).absolutePath()));
    const QVariantMap harrier{{"serverInfo", QVariantMap{{"download_url", "https://FW.invalid/h.bin"},
                                                         {"latest_version", "0v01"}}}};
    ASSERT_TRUE(qv::plist::writePlist(status, QVariantMap{{"status", 2}, {"Harrier", harrier}},
                                      qv::plist::Format::Xml));
    EXPECT_TRUE(isWizardPlistSameAsDazu({{"FirmPath", "https://fw.invalid/h.bin"}, {"FirmVer", "0V01"}},
                                        kDevHarrier));
    EXPECT_FALSE(isWizardPlistSameAsDazu({{"FirmPath", "https://fw.invalid/h.bin"}, {"FirmVer", "0V02"}},
                                         kDevHarrier));
    EXPECT_FALSE(
        isWizardPlistSameAsDazu({{"FirmPath", "https://fw.invalid/h.bin"}, {"FirmVer", "0V01"}}, kDevMerlin));

    EXPECT_EQ(convertIDToUInt64("0102030405060708"), 0x0807060504030201ull);
    EXPECT_EQ(convertIDToUInt64(QString()), 0u);
    uint8_t bytes[3] = {0};
    ConvertNumArrayToChar({9, 0x41, 0x42, 0x43}, 1, bytes, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 3), "ABC");
    EXPECT_TRUE(
        getHelpUrl("https://help.invalid/?t=", "topic", kDevOsprey).endsWith("&model=Osprey&kind=pc"));
    EXPECT_EQ(getHelpUrl("u", "t", 99), "ut&kind=pc");
}

} // namespace
