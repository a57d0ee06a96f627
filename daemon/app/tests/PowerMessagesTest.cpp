// The coordinator's power settings of a connecting scanner, its device messages and the battery
// level of the battery models.

#include "InternalEvents.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"

#include <gtest/gtest.h>

using namespace qv::resident;

namespace {

class PowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui.setScanController(&scan);
        QVUIController::PowerCommands c;
        c.setQuickMode = [this](int t, int mode) {
            calls << QString("quick %1 %2").arg(t).arg(mode);
            return quickResult;
        };
        c.setDeviceShouldSleep = [this](bool on, int minutes, int t) {
            calls << QString("sleep %1 %2 %3").arg(on).arg(minutes).arg(t);
            return int64_t(0);
        };
        c.setBatteryShouldSave = [this](bool on, int minutes, int t) {
            calls << QString("battery %1 %2 %3").arg(on).arg(minutes).arg(t);
            return int64_t(0);
        };
        c.resetPowerOffTimer = [this](int t) {
            calls << QString("timer %1").arg(t);
            return int64_t(0);
        };
        ui.setPowerCommands(c);
        ui.setInfoDictionary({});
    }
    void Connect(int type, const QString& serial) {
        scan.m_ucHardWareType = uint8_t(type);
        scan.m_serialByType[uint8_t(type)] = serial;
        config.devices[serial];
        config.lastConnectedSerial = serial;
        config.devices[serial][kDevDeviceType] = type;
    }
    InMemoryMonitorConfig config;
    QVScanController scan{nullptr};
    QVXPCController xpc;
    QVUIController ui{&config, &xpc};
    QStringList calls;
    int64_t quickResult = 0;
};

} // namespace

TEST_F(PowerTest, PowerSettingsSentOnConnection) {
    struct Case {
        const char* name;
        int type;
        std::map<int, QVariant> values;
        QVariantMap info;
        int64_t quickResult;
        QStringList calls;
    };
    const Case cases[] = {
        {"stored values",
         16,
         {{kDevPowerOff, 1}, {kDevPowerOffTime, 15}},
         {},
         0,
         {"sleep 1 15 16", "timer 16"}},
        {"nothing stored", 16, {}, {}, 0, {"sleep 1 240 16", "timer 16"}},
        {"power-off switched off",
         16,
         {{kDevPowerOff, 0}, {kDevPowerOffTime, 30}},
         {},
         0,
         {"sleep 0 30 16", "timer 16"}},
        {"build option off overrides the device",
         16,
         {{kDevPowerOff, 1}, {kDevPowerOffTime, 15}},
         {{"PowerOff", 0}},
         0,
         {"sleep 0 -1 16", "timer 16"}},
        {"build option on with its time",
         16,
         {{kDevPowerOff, 0}, {kDevPowerOffTime, 15}},
         {{"PowerOff", 1}, {"AutoPowerOff", 180}},
         0,
         {"sleep 1 180 16", "timer 16"}},
        {"battery model, saving off",
         32,
         {{kDevBatteryPowerOffTime, 0}},
         {},
         0,
         {"sleep 1 240 32", "battery 0 0 32", "timer 32"}},
        {"battery model, saving time unread",
         172,
         {},
         {},
         0,
         {"sleep 1 240 172", "battery 1 5 172", "timer 172"}},
        {"quick start gets only the timer",
         50,
         {{kDevStartMode, 1}, {kDevPowerOff, 1}},
         {},
         0,
         {"quick 50 1", "timer 50"}},
        {"normal start gets the settings",
         52,
         {{kDevStartMode, 0}},
         {},
         0,
         {"quick 52 0", "sleep 1 240 52", "timer 52"}},
        {"refused start mode stops", 50, {{kDevStartMode, 0}}, {}, 5, {"quick 50 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.devices.clear();
        Connect(c.type, "SN-1");
        for (const auto& [k, v] : c.values)
            config.devices["SN-1"][k] = v;
        ui.setInfoDictionary(c.info);
        quickResult = c.quickResult;
        calls.clear();
        ui.setAutoSleepWhenDeviceConnect(c.type);
        EXPECT_EQ(calls, c.calls);
    }

    // No serial number, or a quick-start model without a record: nothing is sent.
    calls.clear();
    ui.setAutoSleepWhenDeviceConnect(17);
    scan.m_serialByType[50] = "SN-9";
    ui.setAutoSleepWhenDeviceConnect(50);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(PowerTest, BatteryLevelChangesAreToldOnceEachWay) {
    Connect(32, "SN-B");
    int told = 0; // the state changes the menu bar and the home application hear of
    const auto level = [&](const QVariant& power) {
        QVariantMap info{{"robin_battery_status", 1}};
        if (power.isValid()) info.insert("robin_battery_power", power);
        const bool before = ui.m_bIsBatteryLow;
        const int rc = ui.openBatteryMessage(&info);
        if (before != ui.m_bIsBatteryLow) ++told;
        return rc;
    };
    EXPECT_EQ(level(10), 0);
    EXPECT_EQ(level(9), 0);
    EXPECT_EQ(level(9), 0);
    EXPECT_EQ(level(10), 0);
    EXPECT_EQ(told, 2);
    EXPECT_FALSE(ui.m_bIsBatteryLow);
    EXPECT_EQ(level(5), 0);
    EXPECT_EQ(level(101), 3); // no valid level: the flag stays
    EXPECT_EQ(level(QVariant()), 3);
    EXPECT_TRUE(ui.m_bIsBatteryLow);
    EXPECT_EQ(ui.openBatteryMessage(nullptr), 0);

    const QVariantMap report{{"robin_battery_power", 40}, {"robin_battery_status", 2}};
    ui.setBatteryInfo(&report);
    EXPECT_EQ(ui.getBatteryInfo(), report);
    ui.setBatteryInfo(nullptr);
    EXPECT_EQ(ui.getBatteryInfo(), report);
}

TEST_F(PowerTest, DeviceMessages) {
    Connect(16, "SN-R");
    config.devices["SN-R"][kDevDeviceName] = "Quvindra Raven";
    config.devices["SN-R"][kDevCurrentProfileID] = "P1";
    config.profileCommon["P1"][qv::config::kPcSettingName] = "Invoices";
    config.profileCommon["P1"][qv::config::kPcApplicationID] = 201;
    const QString raven = "Quvindra Raven";
    auto content = [&](int mode, const QString* name = nullptr) {
        const auto m = ui.createDeviceChangeMessage(name, mode);
        return m ? m->value("content").toString() : QString("nil");
    };
    auto linkId = [&](int mode) {
        return ui.createDeviceChangeMessage(nullptr, mode)->value("linkID").toInt();
    };

    // Connect message: the device and the profile, the other way round in language 23.
    EXPECT_EQ(content(14), "The Quvindra Raven is connected. Profile: Invoices");
    EXPECT_EQ(linkId(14), 1003);
    EXPECT_EQ(ui.createDeviceChangeMessage(nullptr, 14)->value("linkContent"), "Open the scanner home");
    ui.m_iLangId = 23;
    EXPECT_EQ(content(14), "The Invoices is connected. Profile: Quvindra Raven");
    ui.m_iLangId = 0;
    // The current profile sends to an application that disables the scan button.
    config.extensionAppProfiles[201] = {{"DisableScanButton", 1}};
    config.extensionApps[201] = {{"Application Name", "Viewer"}};
    EXPECT_EQ(content(14), "The Quvindra Raven is reserved by Viewer. Its scan button is off.");
    EXPECT_EQ(linkId(14), 1004);
    // A panel model names the device only.
    config.devices["SN-R"][kDevDeviceType] = 17;
    config.devices["SN-R"][kDevDeviceName] = "Quvindra Falcon";
    EXPECT_EQ(content(14), "The Quvindra Falcon is connected.");
    EXPECT_EQ(linkId(14), 1003);

    // Other modes carry no link.
    struct Case {
        const char* name;
        int mode;
        std::function<void()> setup;
        QString content;
    };
    const Case cases[] = {
        {"password", 1, [] {}, "The scanner's password is not correct."},
        {"held by another program", 2, [&] { ui.m_iOccupyStatus = 1; },
         "The Mark is used by another program."},
        {"in use by another program", 2, [&] { ui.m_iOccupyStatus = 0; },
         "The Mark is in use by another program."},
        {"held over Wi-Fi", 2, [&] { scan.m_bWifiOccupy = true; },
         "The Mark is used by another computer over Wi-Fi."},
        {"tool over USB", 2, [&] { scan.m_bWifiOccupy = false, scan.m_bToolOccupy = true; },
         "The Mark is in use by the Wi-Fi setup tool."},
        {"tool over Wi-Fi", 2, [&] { scan.m_bConnectedOverWifi = true; },
         "The Mark is being set up by a tool."},
        {"battery low without information", 3, [&] { ui.m_dicBatteryInfo.clear(); }, "nil"},
        {"battery low on battery", 3,
         [&] {
             ui.m_dicBatteryInfo = {{"robin_battery_status", 2}};
         },
         "The battery of the Mark is low. Charge the Mark soon."},
        {"battery low on USB", 3,
         [&] {
             ui.m_dicBatteryInfo = {{"robin_battery_status", 0}};
         },
         "The battery of the Mark is low. It keeps running on USB power."},
        {"user login unformatted", 11, [] {}, "Sign in to use the scanner over Wi-Fi."},
        {"tool pop-up over Wi-Fi", 12, [] {}, "The Mark is being set up by a tool."},
        {"tool pop-up over USB", 12, [&] { scan.m_bConnectedOverWifi = false; },
         "The Mark is being set up by a tool over USB."},
        {"nothing connected", 0, [&] { ui.m_isUIDeviceConnected = false; }, "No scanner is connected."},
        {"one scanner", 5, [&] { ui.m_isUIDeviceConnected = true; },
         "The Mark is connected. Profile: Invoices"},
        {"one over Wi-Fi", 20, [&] { scan.m_bConnectedOverWifi = true; },
         "The Mark is connected over Wi-Fi."},
        {"USB-powered battery scanner", 6, [&] { ui.m_iDockIconType = 3; },
         "The Mark is connected and runs on USB power."},
    };
    const QString mark = "Mark";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        const auto m = ui.createDeviceChangeMessage(&mark, c.mode);
        EXPECT_EQ(m ? m->value("content").toString() : QString("nil"), c.content);
        if (m) {
            EXPECT_EQ(m->value("linkID").toInt(), 0);
            EXPECT_EQ(m->value("linkContent").toString(), QString());
        }
    }

    const QString robin = "Quvindra Robin";
    EXPECT_EQ(ui.createDeviceSleepMessage(&robin, 6)->value("content"),
              "The Quvindra Robin went to sleep to save its battery.");
    EXPECT_EQ(ui.createDeviceSleepMessage(&robin, 6)->value("linkID"), 1002);
}

TEST_F(PowerTest, SleepNoticesAndFlags) {
    EXPECT_EQ(ui.openDeviceSleepMessage(5, 16), 0u);
    EXPECT_EQ(ui.openDeviceSleepMessage(5, 52), 0u);
    EXPECT_EQ(ui.openDeviceSleepMessage(5, 33), kCoordinatorFailure);
    EXPECT_EQ(ui.openDeviceSleepMessage(6, 33), 0u); // a battery sleep is never refused
    // A battery sleep remembers the time until the scanner is allowed to show its message again.
    EXPECT_TRUE(
        ui.handleDeviceNotice(qv::resident::fourCharCode("dbas"), {{"DeviceChange_HardWareType", 32}}));
    EXPECT_NE(ui.m_dateSleepTime, 0u);
    ui.setBatteryDevDisconnectMsgCanShow(true);
    EXPECT_EQ(ui.m_dateSleepTime, 0u);
    EXPECT_FALSE(ui.handleDeviceNotice(qv::resident::fourCharCode("dvcg"), {}));

    config.common[kComWifiInfo] = QVariantMap{{"Name", "Desk scanner"}};
    EXPECT_EQ(ui.createDeviceNetWorkName(), "Desk scanner");
    const QString name = "report.pdf";
    ui.setCustomFileName(&name);
    EXPECT_EQ(ui.CustomFileName(), name);
    ui.setCustomFileName(nullptr);
    EXPECT_TRUE(ui.CustomFileName().isEmpty());
}
