// Extension applications that take the scan window over: registration answers, the release that
// waits for a running scan, the profile put back, the panel models' switch and the notices.

#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"

#include "FakeNotificationServer.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/device/QVDevCtl.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qv::resident;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

constexpr char kViewer[] = "org.example.viewer";
constexpr char kOther[] = "org.example.other";

class ExtAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        QVXPCService::setProcessNameOverride("QVXPC_PROCESS_DEVICE", qv::testing::selfProcessName());
        ui.setScanController(&scan);
        scan.setUIController(&ui);
        ui.setConverterCheck([] { return false; });
        ui.setSupportedInterfaceVersion(10);
        QVUIController::PanelCommands panel;
        panel.isSupportDisableProfileScanBtn = [this] { return disableButtonSupported; };
        panel.reserveOrReleaseByWifiTool = [this](bool r) {
            panelCalls << QString("wifi-tool %1").arg(r);
            return reserveResult;
        };
        panel.reserveOrReleaseForProfile = [this](bool r) {
            panelCalls << QString("profile %1").arg(r);
            return reserveResult;
        };
        panel.setDeviceClassicMode = [this](bool enter, const QString& id) {
            panelCalls << QString("classic %1 %2").arg(enter).arg(id);
            return int64_t(0);
        };
        panel.switchSDKProfile = [this](bool on, int kind, const QVariantMap& profile, const QVariantMap&) {
            panelCalls << QString("sdk %1 %2 %3").arg(on).arg(kind).arg(profile.value("prof_id").toString());
            return int64_t(0);
        };
        ui.setPanelCommands(panel);
        apps = QString::fromStdString(qv::testing::makeTempDir("apps"));
        addApp(kViewer, 207, true, {{"AutoSelectProfile", 1}});
        addApp(kOther, 208, true, {});
        config.profileList << QVariantMap{{"ProfileID", "user-profile"}, {"Setting Name", "Documents"}};
        config.profileCommon["user-profile"][qv::config::kPcSettingName] = "Documents";
    }
    // An application bundle with its identifier, its entry in the list and its own profile. A
    // profile file of its own name lets it release by itself.
    void addApp(const QString& bundle, int command, bool ownNamedProfile, const QVariantMap& launch,
                int interfaceVersion = 10) {
        const QString location = apps + "/" + bundle + ".app";
        ASSERT_TRUE(QDir().mkpath(location + "/Contents"));
        ASSERT_TRUE(qv::plist::writePlist(location + "/Contents/Info.plist",
                                          QVariantMap{{"CFBundleIdentifier", bundle}},
                                          qv::plist::Format::Xml));
        QVariantMap entry{{"Application Bundle", bundle},
                          {"Application Command", command},
                          {"Application Location", location},
                          {"Application Type", ownNamedProfile ? 1 : 0}};
        if (ownNamedProfile)
            entry.insert("Application Plist Install Location",
                         location + "/Contents/" + bundle + ".Quvindra.plist");
        else
            entry.insert("Application Plist Location", "/Contents/Quvindra.plist");
        config.extAppsByBundle[bundle] = entry;
        config.extensionApps[command] =
            QVariantMap{{"Application Bundle", bundle}, {"Application Name", bundle}};
        config.extAppProfilesByBundle[bundle] = {{"Info", QVariantMap{{"IFVersion", interfaceVersion}}},
                                                 {"Launch", launch}};
    }
    void connectScanner(int type) {
        device.SetHardwareType(uint8_t(type));
        scan.m_ucHardWareType = uint8_t(type);
        scan.setActiveDevice(&device);
        ui.m_isUIDeviceConnected = true;
        config.lastConnectedSerial = "SN0001";
        config.devices["SN0001"][kDevDeviceType] = type;
        config.devices["SN0001"][kDevDeviceName] = "Quvindra Raven";
        config.devices["SN0001"][kDevCurrentProfileID] = "user-profile";
    }
    QString currentProfile() { return config.devices["SN0001"][kDevCurrentProfileID].toString(); }
    void TearDown() override { scan.setActiveDevice(nullptr); }

    InMemoryMonitorConfig config;
    QVScanController scan{nullptr};
    QVXPCController xpc;
    QVUIController ui{&config, &xpc};
    qv::device::QVDevCtl device{&scan};
    QString apps;
    QStringList panelCalls;
    bool disableButtonSupported = true;
    int64_t reserveResult = 0;
};

} // namespace

TEST_F(ExtAppTest, RegisterAnswersAndTheStateItLeaves) {
    EXPECT_EQ(ui.registerMainWindowWithSettings(kViewer), 6) << "no scanner";
    connectScanner(16);
    EXPECT_EQ(ui.registerMainWindowWithSettings(""), 153);
    EXPECT_EQ(ui.registerMainWindowWithSettings("org.example.unlisted"), 2);
    ui.m_bIsScanning = true;
    EXPECT_EQ(ui.registerMainWindowWithSettings(kViewer), 1) << "busy";
    ui.m_bIsScanning = false;
    config.registerExtAppResult = 7;
    EXPECT_EQ(ui.registerMainWindowWithSettings(kViewer), 20) << "the scanner holds too many profiles";
    config.registerExtAppResult = 22;
    EXPECT_EQ(ui.registerMainWindowWithSettings(kViewer), 153);
    EXPECT_FALSE(ui.isRegisterByExtApp());
    EXPECT_TRUE(ui.m_strExtAppPlistPath.isEmpty() && ui.m_strExtAppLocation.isEmpty() &&
                ui.m_strExtAppOldProfileID.isEmpty())
        << "a failed registration keeps no paths";
    addApp("org.example.newer", 209, true, {}, 11);
    EXPECT_EQ(ui.registerMainWindowWithSettings("org.example.newer"), 21);

    config.registerExtAppResult = 0;
    EXPECT_EQ(ui.registerMainWindowWithSettings(kViewer), 0);
    EXPECT_TRUE(ui.isRegisterByExtApp());
    EXPECT_EQ(ui.registerApplicationID(), 207);
    EXPECT_EQ(currentProfile(), "ext-207") << "the application's profile is selected";
    EXPECT_EQ(ui.m_strExtAppOldProfileID, "user-profile");
    EXPECT_EQ(ui.registeredExtAppName(), kViewer);

    EXPECT_EQ(ui.registerMainWindowWithSettings("ORG.example.VIEWER"), 3) << "registering twice";
    EXPECT_EQ(ui.registerMainWindowWithSettings(kOther), 7) << "a second application";
    EXPECT_EQ(ui.registerApplicationID(), 207);
    EXPECT_TRUE(panelCalls.isEmpty()) << "not a panel model";
}

TEST_F(ExtAppTest, ReleaseDuringAScanWaitsForItsEnd) {
    qv::testing::FakeNotificationServer server;
    ASSERT_TRUE(server.start());
    int windowPosts = 0;
    const auto token = qv::notify::addObserver(
        "ACTION_PROFILE_OPEN_WINDOW", [&](const qv::notify::DistributedNotification&) { ++windowPosts; });
    ASSERT_NE(token, 0u);
    connectScanner(16);
    config.profileCommon["ext-207"][qv::config::kPcSettingName] = "Viewer scans";
    ASSERT_EQ(ui.registerMainWindowWithSettings(kViewer), 0);
    ASSERT_TRUE(waitUntil([&] { return windowPosts == 1 && server.calls.size() == 1; }, 10000));
    EXPECT_EQ(server.calls.back().body.toStdString(),
              "An application has taken the scanner over. Profile: Viewer scans")
        << "the application's profile is the scanner's now";

    EXPECT_EQ(ui.releaseMainWindowWithSettings(kOther), 4);
    ui.m_bIsScanning = true;
    EXPECT_EQ(ui.releaseMainWindowWithSettings(kViewer), 0) << "answered at once";
    EXPECT_TRUE(ui.isRegisterByExtApp());
    EXPECT_TRUE(ui.m_bNeedDoExtAppRelease);
    EXPECT_EQ(currentProfile(), "ext-207");
    ui.m_bIsScanning = false;
    scan.finishScan(0, true, true);
    EXPECT_FALSE(ui.isRegisterByExtApp());
    EXPECT_FALSE(ui.m_bNeedDoExtAppRelease);
    EXPECT_EQ(currentProfile(), "user-profile") << "the profile chosen before is back";
    EXPECT_TRUE(ui.m_strExtAppPlistPath.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return windowPosts == 2 && server.calls.size() == 2; }, 10000));
    EXPECT_EQ(server.calls.back().body.toStdString(), "The Quvindra Raven is connected. Profile: Documents");
    scan.finishScan(0, true, true);
    EXPECT_EQ(ui.releaseMainWindowWithSettings(kViewer), 4) << "nothing is registered any more";
    qv::notify::removeObserver(token);
}

TEST_F(ExtAppTest, AProfileFileNotNamedAfterTheApplicationEndsOnlyWithTheScanner) {
    addApp("org.example.bundled", 210, false, {});
    connectScanner(16);
    ASSERT_EQ(ui.registerMainWindowWithSettings("org.example.bundled"), 0);
    EXPECT_EQ(ui.releaseMainWindowWithSettings("org.example.bundled"), 4);
    EXPECT_TRUE(ui.isRegisterByExtApp());
    ui.m_bErrorWindowOpen = true;
    ui.deviceChange(16, false, 0);
    EXPECT_FALSE(ui.m_isUIDeviceConnected);
    EXPECT_TRUE(ui.isRegisterByExtApp()) << "the scanner went away while an error is shown";
    EXPECT_TRUE(ui.m_bNeedDoExtAppRelease);
    ui.m_bErrorWindowOpen = false;
    ui.updateRegisterStatusAfterScan();
    EXPECT_FALSE(ui.isRegisterByExtApp());
    EXPECT_EQ(ui.releaseMainWindowWithSettings(), 4);

    connectScanner(16);
    ASSERT_EQ(ui.registerMainWindowWithSettings("org.example.bundled"), 0);
    ui.deviceChange(16, false, 0);
    EXPECT_FALSE(ui.isRegisterByExtApp()) << "an idle daemon releases with the scanner at once";
}

TEST_F(ExtAppTest, PanelModelsCheckTheLaunchOptionsAndSwitchTheScanner) {
    struct Case {
        const char* name;
        int type;
        QVariantMap launch;
        QString firmware;
        bool disableButton;
        int sync;
        int answer;
        QStringList calls;
    };
    const Case cases[] = {
        {"Falcon switched to classic mode",
         17,
         {{"AutoSelectProfile", 1}},
         "0V10",
         true,
         0,
         0,
         {"wifi-tool 1", "classic 1 ext-207", "wifi-tool 0"}},
        {"Harrier switched to the SDK profile",
         51,
         {{"AutoSelectProfile", 1}},
         "",
         true,
         0,
         0,
         {"profile 1", "sdk 1 1 ext-207", "profile 0"}},
        {"scan button cannot be disabled", 19, {{"DisableScanButton", 1}}, "", false, 0, 22, {}},
        {"old Falcon firmware", 17, {{"DisableSettingButton", 1}}, "0U99", true, 0, 22, {}},
        {"sync refused by the scanner", 19, {{"AutoSelectProfile", 1}}, "", true, 9, 16, {}},
        {"sync: scanner too old", 51, {}, "", true, 14, 22, {}},
        {"sync: other failure", 51, {}, "", true, 1, 17, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.m_bRegisterByExtApp = false;
        ui.m_isProfileSyncSuccessed = false;
        panelCalls.clear();
        connectScanner(c.type);
        config.devices["SN0001"][kDevFirmwareVersion] = c.firmware;
        config.extAppProfilesByBundle[kViewer]["Launch"] = c.launch;
        disableButtonSupported = c.disableButton;
        config.syncProfilesResult = c.sync;
        EXPECT_EQ(ui.registerMainWindowWithSettings(kViewer), c.answer);
        EXPECT_EQ(panelCalls, c.calls);
        if (c.sync != 0 && c.launch.value("AutoSelectProfile").toInt() == 1) {
            EXPECT_EQ(currentProfile(), "user-profile") << "the old profile is put back";
        }
        if (c.answer != 0) continue;
        EXPECT_TRUE(ui.m_isProfileSyncSuccessed.load());
        panelCalls.clear();
        ASSERT_EQ(ui.releaseMainWindowWithSettings(kViewer), 0);
        const QStringList back = c.type == 51
                                     ? QStringList{"profile 1", "sdk 0 1 ext-207", "profile 0"}
                                     : QStringList{"wifi-tool 1", "classic 0 ext-207", "wifi-tool 0"};
        EXPECT_EQ(panelCalls, back);
        EXPECT_TRUE(ui.m_strExtAppReserveProfileID.isEmpty());
    }
    // A reservation that fails leaves the scanner as it is.
    ui.m_bRegisterByExtApp = false;
    connectScanner(17);
    config.syncProfilesResult = 0;
    config.extAppProfilesByBundle[kViewer]["Launch"] = QVariantMap{{"AutoSelectProfile", 1}};
    reserveResult = 0xF0000001;
    panelCalls.clear();
    EXPECT_EQ(ui.registerMainWindowWithSettings(kViewer), 0);
    EXPECT_EQ(panelCalls, QStringList{"wifi-tool 1"});
    EXPECT_TRUE(ui.m_strExtAppReserveProfileID.isEmpty());
}

TEST_F(ExtAppTest, TheHomeApplicationHearsOfTheProfileChange) {
    xpc.connectXPCService();
    ASSERT_TRUE(xpc.isConnected());
    BusPeer home("QuvindraDazuMain", {"--name", "QVXPC_PROCESS_DAZU"}, "QVXPC_PROCESS_DEVICE");
    ASSERT_TRUE(home.ready());
    connectScanner(16);
    ASSERT_EQ(ui.registerMainWindowWithSettings(kViewer), 0);
    ASSERT_TRUE(waitUntil([&] { return home.records().size() >= 1; }, 10000));
    const QVariantMap sync = home.records().at(0).toMap();
    EXPECT_EQ(sync.value("ACTION").toString(), "ACTION_DEVICE_PROFILE_SYNC");
    EXPECT_EQ(sync.value("SyncType").toInt(), 1);
    EXPECT_TRUE(sync.value("ExtAppSettings").toMap().contains(kViewer));
    EXPECT_TRUE(sync.contains("Common") && sync.contains("Devices"));
    ASSERT_EQ(ui.releaseMainWindowWithSettings(kViewer), 0);
    ASSERT_TRUE(waitUntil([&] { return home.records().size() >= 2; }, 10000)) << "the old profile is back";
    xpc.disConnectXPCService();
}

TEST_F(ExtAppTest, VOzavAnswersOfTheRegisteredApplications) {
    config.extAppProfilesByBundle[kViewer]["Scanning"] = QVariantMap{{"eScanMode", 1}};
    EXPECT_EQ(ui.getEScanModeFromExtAppSettingFileByCommandId(207), 1);
    EXPECT_EQ(ui.getEScanModeFromExtAppSettingFileByCommandId(208), 0);
    EXPECT_EQ(ui.getEScanModeFromExtAppSettingFileByCommandId(300), 0);
    EXPECT_TRUE(ui.checkAppWhetherSupportEScan(207));
    EXPECT_FALSE(ui.checkAppWhetherSupportEScan(208));

    EXPECT_FALSE(ui.isCurrentDeviceSupportEscan()) << "no scanner";
    connectScanner(16);
    EXPECT_FALSE(ui.isCurrentDeviceSupportEscan()) << "the device object is not open";
    EXPECT_TRUE(QVScanController::isDeviceSupportEScan(&device));
    device.SetHardwareType(15);
    EXPECT_FALSE(QVScanController::isDeviceSupportEScan(&device));
    EXPECT_FALSE(QVScanController::isDeviceSupportEScan(nullptr));

    scan.m_dictScanSettings = {{"AppSettingsFolder", "00003"}};
    EXPECT_TRUE(ui.getSettingFilePathWithBundleID(kViewer).endsWith(
        "/Quvindra Zove/AppSettings/00003/org.example.viewer.AppSettings.plist"));
    scan.m_dictScanSettings = {{"AppSettingsFolder", "../00003"}};
    EXPECT_EQ(ui.getSettingFilePathWithBundleID(kViewer), QString());
}
