// The wizard as a program on this test's private bus, with a scripted scan daemon: what each launch
// tells the daemon, asks of it, shows in its alerts and how it ends.

#include "dazu/common/QVErrorDefine.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/ProgramBounds.h"
#include "qv/wizard/SettingsFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using qv::testing::BusPeer;

bool waitFor(const std::function<bool()>& done, int ms = 20000) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(qv::testing::programBoundMs(ms));
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class Launch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
        // The daemon's replies reach the wizard where it is built.
        const QString folder = QFileInfo(QStringLiteral(QV_WIZARD_PATH)).absolutePath();
        const QByteArray dirs = qgetenv("QV_PROGRAM_DIRS");
        if (!dirs.split(':').contains(folder.toLocal8Bit()))
            qputenv("QV_PROGRAM_DIRS", dirs + ':' + folder.toLocal8Bit());
    }

    void SetUp() override {
        dir_ = QString::fromStdString(qv::testing::makeTempDir("wizard-launch"));
        alerts_ = dir_ + "/alerts.txt";
        const QJsonObject registry{
            {"jp.co.quelt.QvhResident", QJsonObject{{"executable", qv::testing::busPeerAs("QvhResident")},
                                                    {"registerName", "QVXPC_PROCESS_DEVICE"}}},
            {"jp.co.quelt.QuvindraDazu",
             QJsonObject{{"executable", qv::testing::busPeerAs("QuvindraDazuMain")},
                         {"registerName", "QVXPC_PROCESS_DAZU"}}}};
        QFile file(dir_ + "/registry.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(registry).toJson());
        file.close();
        daemon_ = std::make_unique<BusPeer>("QvhResident",
                                            QStringList{"--name", "QVXPC_PROCESS_DEVICE", "--on",
                                                        "ACTION_DAZU_WIZARD_STATE set ERROR_CODE 0", "--on",
                                                        "ACTION_DAZU_WIZARD_STATE reply", "--on",
                                                        "ACTION_DEVICE_WIFI_CONNECT set ERROR_CODE 1", "--on",
                                                        "ACTION_DEVICE_WIFI_CONNECT reply"},
                                            QString());
        ASSERT_TRUE(daemon_->ready());
    }

    void TearDown() override {
        if (wizard_.state() != QProcess::NotRunning) {
            wizard_.kill();
            wizard_.waitForFinished(qv::testing::programBoundMs(10000));
        }
        daemon_.reset();
        QFile::remove(qv::wizard::wifiToolPlistPath());
        QDir(lockPath()).removeRecursively();
    }

    static QString lockPath() { return qv::dazu::qcloudInfoPlistPath().chopped(5) + ".lock"; }

    void start(const QStringList& arguments, const QString& dataDirs = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QV_ALERT_RECORD", alerts_);
        env.insert("QV_LAUNCH_REGISTRY", dir_ + "/registry.json");
        if (!dataDirs.isEmpty()) env.insert("XDG_DATA_DIRS", dataDirs);
        wizard_.setProcessEnvironment(env);
        wizard_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wizard_.start(QV_WIZARD_PATH, arguments);
        ASSERT_TRUE(wizard_.waitForStarted(qv::testing::programBoundMs(10000)));
    }

    // Waits (bounded) for the wizard's end; its exit code, -1 when it still runs.
    int finish() {
        if (!wizard_.waitForFinished(qv::testing::programBoundMs(30000))) return -1;
        return wizard_.exitStatus() == QProcess::NormalExit ? wizard_.exitCode() : -2;
    }

    QStringList alertKeys() const {
        QFile file(alerts_);
        QStringList keys;
        if (!file.open(QIODevice::ReadOnly)) return keys;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty()) keys << QString::fromUtf8(line.left(line.indexOf('\t')));
        return keys;
    }

    QList<QVariantMap> states() const { return daemon_->records("ACTION_DAZU_WIZARD_STATE"); }

    QString dir_, alerts_;
    std::unique_ptr<BusPeer> daemon_;
    QProcess wizard_;
};

TEST_F(Launch, EndsAtOnceWhereTheLaunchCannotGoOn) {
    struct Case {
        const char* name;
        QStringList arguments;
        QStringList alerts;
    } cases[] = {
        {"no argument", {}, {"IDS_TITLE_WARNING_CANNOT_OPEN"}},
        {"unknown mode", {"-nothing", "50"}, {"IDS_TITLE_WARNING_CANNOT_OPEN"}},
        {"-DeviceType without a model", {"-DeviceType"}, {}},
        {"-DeviceType with two models", {"-DeviceType", "50", "18"}, {}},
    };
    for (const Case& c : cases) {
        QFile::remove(alerts_);
        start(c.arguments);
        EXPECT_EQ(finish(), 0) << c.name;
        EXPECT_EQ(alertKeys(), c.alerts) << c.name;
    }
}

TEST_F(Launch, TellsTheDaemonItsStartAndSetUpType) {
    struct Case {
        const char* name;
        QStringList arguments;
        int silentConnect; // -1: no custom-install settings
        qint64 setupType;
        bool usbRequest;
    } cases[] = {
        {"-setup with two models", {"-setup", "17", "19"}, -1, 0, false},
        {"-add", {"-add"}, -1, 1, false},
        {"-DeviceType Plover", {"-DeviceType", "50"}, -1, 1, true},
        {"-DeviceType Plover, silent connect", {"-DeviceType", "50"}, 1, 0, true},
        {"-setup Plover, silent connect", {"-setup", "50"}, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString dataDirs;
        if (c.silentConnect >= 0) {
            dataDirs = dir_ + "/machine";
            const QString folder = dataDirs + "/Quelt/Quvindra/Zove/Customize";
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(qv::plist::writePlist(folder + "/Setting.plist",
                                              QVariantMap{{"SilentConnect", c.silentConnect}},
                                              qv::plist::Format::Xml));
        }
        daemon_ = std::make_unique<BusPeer>("QvhResident",
                                            QStringList{"--name", "QVXPC_PROCESS_DEVICE", "--on",
                                                        "ACTION_DAZU_WIZARD_STATE set ERROR_CODE 0", "--on",
                                                        "ACTION_DAZU_WIZARD_STATE reply"},
                                            QString());
        ASSERT_TRUE(daemon_->ready());
        start(c.arguments, dataDirs);
        ASSERT_TRUE(waitFor([&] { return !states().isEmpty(); })) << "no start state reached the daemon";
        const QVariantMap state = states().first();
        EXPECT_EQ(state.value("WindowState").toLongLong(), 1);
        EXPECT_EQ(state.value("DeviceType").toLongLong(), 17);
        EXPECT_EQ(state.value("SetupType").toLongLong(), c.setupType);
        EXPECT_FALSE(state.value("SESSIONID").toString().isEmpty());
        if (c.usbRequest) {
            ASSERT_TRUE(waitFor([&] { return !daemon_->records("ACTION_DEVICE_WIFI_CONNECT").isEmpty(); }))
                << "no USB connection was asked for";
            const QVariantMap connect = daemon_->records("ACTION_DEVICE_WIFI_CONNECT").first();
            EXPECT_EQ(connect.value("ConnectionType").toLongLong(), 3);
            EXPECT_EQ(connect.value("DeviceType").toLongLong(), 50);
            EXPECT_EQ(connect.value("WifiToolMode").toLongLong(), 0);
        }
        EXPECT_EQ(wizard_.state(), QProcess::Running) << "the wizard stays with its window";
        wizard_.kill();
        wizard_.waitForFinished(qv::testing::programBoundMs(10000));
        if (!c.usbRequest) {
            ASSERT_TRUE(daemon_->caughtUp());
            EXPECT_TRUE(daemon_->records("ACTION_DEVICE_WIFI_CONNECT").isEmpty());
        }
        QDir(dir_ + "/machine").removeRecursively();
    }
}

// A Falcon handed over with its panel in start mode opens the touch-panel page, which tells the daemon
// so; with its panel set, the USB connection starts at once.
TEST_F(Launch, AFalconWithItsPanelInStartModeOpensTheTouchPanelPage) {
    start({"-DeviceType", "17", "LCDStatus2"});
    ASSERT_TRUE(waitFor([&] {
        for (const QVariantMap& state : states())
            if (state.value("WindowState").toLongLong() == 4) return true;
        return false;
    })) << "the touch-panel page's state did not reach the daemon";
    for (const QVariantMap& state : states())
        if (state.value("WindowState").toLongLong() == 4) {
            EXPECT_EQ(state.value("DeviceType").toLongLong(), 17);
            EXPECT_EQ(state.value("SetupType").toLongLong(), 1);
        }
    EXPECT_TRUE(daemon_->records("ACTION_DEVICE_WIFI_CONNECT").isEmpty()) << "no connection yet";
    wizard_.kill();
    wizard_.waitForFinished(qv::testing::programBoundMs(10000));

    daemon_ = std::make_unique<BusPeer>("QvhResident",
                                        QStringList{"--name", "QVXPC_PROCESS_DEVICE", "--on",
                                                    "ACTION_DAZU_WIZARD_STATE set ERROR_CODE 0", "--on",
                                                    "ACTION_DAZU_WIZARD_STATE reply"},
                                        QString());
    ASSERT_TRUE(daemon_->ready());
    start({"-DeviceType", "17", "LCDStatus0"});
    ASSERT_TRUE(waitFor([&] { return !daemon_->records("ACTION_DEVICE_WIFI_CONNECT").isEmpty(); }))
        << "no USB connection was asked for";
    EXPECT_EQ(daemon_->records("ACTION_DEVICE_WIFI_CONNECT").first().value("ConnectionType").toLongLong(), 3);
    for (const QVariantMap& state : states())
        EXPECT_NE(state.value("WindowState").toLongLong(), 4);
}

TEST_F(Launch, AHandOverForTheOlderScannersBundleDoesNotRegister) {
    ASSERT_TRUE(qv::wizard::generateFolderFromPath(QFileInfo(qv::wizard::wifiToolPlistPath()).path()));
    ASSERT_TRUE(qv::plist::writePlist(qv::wizard::wifiToolPlistPath(),
                                      QVariantMap{{"WiFiTool", 1}, {"DeviceType", 32}},
                                      qv::plist::Format::Xml));
    start({"-plist"});
    EXPECT_EQ(finish(), 0);
    ASSERT_TRUE(daemon_->caughtUp());
    EXPECT_TRUE(states().isEmpty());
}

TEST_F(Launch, AStuckCloudSettingsLockGivesItsWarning) {
    // A lock that cannot be taken away: it holds a file.
    ASSERT_TRUE(QDir().mkpath(lockPath()));
    QFile inside(lockPath() + "/held");
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.close();
    start({"-setup"});
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(alertKeys(), QStringList{"IDS_TITLE_WARNING_ENVIRONMENT"});
    ASSERT_TRUE(daemon_->caughtUp());
    EXPECT_TRUE(states().isEmpty());
}

TEST_F(Launch, TheDaemonsUsbAnswerGivesItsMessageAndCancel) {
    // A scanner in use: the wizard says so and lets the connection go.
    daemon_ = std::make_unique<BusPeer>("QvhResident",
                                        QStringList{"--name", "QVXPC_PROCESS_DEVICE", "--on",
                                                    "ACTION_DEVICE_WIFI_CONNECT set ERROR_CODE 2", "--on",
                                                    "ACTION_DEVICE_WIFI_CONNECT set CurrentDevice 50", "--on",
                                                    "ACTION_DEVICE_WIFI_CONNECT reply"},
                                        QString());
    ASSERT_TRUE(daemon_->ready());
    start({"-DeviceType", "50"});
    ASSERT_TRUE(waitFor([&] { return !daemon_->records("ACTION_DEVICE_WIFI_CANCEL").isEmpty(); }))
        << "the connection was not cancelled";
    const QVariantMap cancel = daemon_->records("ACTION_DEVICE_WIFI_CANCEL").first();
    EXPECT_EQ(cancel.value("ConnectionType").toLongLong(), 3);
    ASSERT_TRUE(waitFor([&] { return !alertKeys().isEmpty(); }));
    EXPECT_EQ(alertKeys(), QStringList{qv::strings::localizedString("IDS_MSG_QUVINDRA_WIFI_CONFIG_TITLE")});
    EXPECT_EQ(wizard_.state(), QProcess::Running);
}

} // namespace
