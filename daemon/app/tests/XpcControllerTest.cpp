// The bus link and the coordinator's messages against scripted peers on the private bus. This test
// program connects as the daemon (QVXPC_PROCESS_DEVICE).

#include "Alerts.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"
#include "RecordingMessageLink.h"
#include "ResidentUtils.h"

#include "QVDispatch/NotificationCenter.h"

#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace qv::resident;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

// The bus's send queue may still log after the last test, while static objects are destroyed:
// the sink's storage lives until the process ends.
std::mutex& g_logMutex = *new std::mutex;
QStringList& g_log = *new QStringList;

void sink(int, const char* text) {
    std::lock_guard lock(g_logMutex);
    g_log << QString::fromUtf8(text);
}

bool logged(const QString& text) {
    std::lock_guard lock(g_logMutex);
    for (const QString& line : g_log)
        if (line.contains(text)) return true;
    return false;
}

QStringList actions(const QVariantList& records) {
    QStringList list;
    for (const QVariant& r : records)
        list << r.toMap().value("ACTION").toString();
    return list;
}

BusPeer* startPeer(std::unique_ptr<BusPeer>& holder, const QString& process, const QString& registerName,
                   QStringList extra = {}) {
    holder = std::make_unique<BusPeer>(process, QStringList{"--name", registerName} + extra,
                                       "QVXPC_PROCESS_DEVICE");
    return holder->ready() ? holder.get() : nullptr;
}

// A coordinator with its store and a scan controller without USB, joined as the daemon joins them.
struct Coordinator {
    explicit Coordinator(QVXPCController* xpc) : ui(&config, xpc) { ui.setScanController(&scan); }
    InMemoryMonitorConfig config;
    QVScanController scan{nullptr};
    QVUIController ui;
};

// The description the network connection gives of a scanner of `type` it found and connected.
QVariantMap foundOverWifi(int type, const char* macAddress) {
    return {{"DeviceInfo_HardwareType", type},
            {"DeviceInfo_DeviceConnect", true},
            {"DeviceInfo_Status", 1},
            {"DeviceInfo_NetworkQuvindraName", "Desk scanner"},
            {"DeviceInfo_ScannerInfo", QVariantMap{{"MacAddress", macAddress}}}};
}

class XpcTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qv::log::setLogSink(sink, false);
        QVXPCService::setProcessNameOverride("QVXPC_PROCESS_DEVICE", qv::testing::selfProcessName());
    }
    void SetUp() override {
        xpc.setRetryIntervalMs(50);
        xpc.connectXPCService();
        ASSERT_TRUE(xpc.isConnected());
    }
    void TearDown() override { xpc.disConnectXPCService(); }
    QVXPCController xpc;
};

} // namespace

TEST_F(XpcTest, RowsReachTheirTargetAndSendsToAStoppedProgramAreDropped) {
    // The home application is not running: its rows are dropped, the menu bar's are attempted.
    xpc.sendXPCMessage(24, QVariantMap{{"n", 1}});
    xpc.flushSends();
    std::unique_ptr<BusPeer> home;
    ASSERT_TRUE(startPeer(home, "QuvindraDazuMain", "QVXPC_PROCESS_DAZU"));
    xpc.sendXPCMessage(26, QVariantMap{{"n", 2}});
    xpc.sendXPCMessage(25, QVariantMap{{"Profiles", QVariantList{1, 2, 3}}}); // the file form
    xpc.sendXPCMessage(103, QVariantMap{{"n", 3}});
    xpc.sendXPCMessage(78, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return home->records().size() >= 2; }));
    xpc.flushSends();
    QThread::msleep(100);
    const QVariantList records = home->records();
    ASSERT_EQ(actions(records), (QStringList{"ACTION_SELDEVICE_STATECHANGE", "ACTION_DEVICE_ON"}));
    EXPECT_EQ(records[0].toMap().value("n").toInt(), 2);
    EXPECT_EQ(records[0].toMap().value("SRC_NAME").toString(), "QVXPC_PROCESS_DEVICE");
    EXPECT_EQ(records[1].toMap().value("Profiles").toList().size(), 3);
    EXPECT_TRUE(logged("para is not correct."));
}

TEST_F(XpcTest, ScanMessagesWaitForTheRegistrationEngineInOrder) {
    for (int i = 1; i <= 3; ++i)
        xpc.sendXPCMessage(63, QVariantMap{{"SendContentCount", i}});
    xpc.flushSends();
    EXPECT_EQ(xpc.queuedScanMessages(), 3u);
    std::unique_ptr<BusPeer> engine;
    ASSERT_TRUE(startPeer(engine, "QvhRegister", "QVXPC_PROCESS_DBREGISTE"));
    xpc.sendXPCMessage(63, QVariantMap{{"SendContentCount", 4}});
    ASSERT_TRUE(waitUntil([&] { return engine->records().size() >= 4; }, 10000));
    const QVariantList records = engine->records();
    ASSERT_EQ(records.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].toMap().value("ACTION").toString(), "SCAN");
        EXPECT_EQ(records[i].toMap().value("SendContentCount").toInt(), i + 1);
    }
    // A message leaves the queue when the engine's reply comes back, which may be after the peer
    // has recorded it.
    EXPECT_TRUE(waitUntil([&] { return xpc.queuedScanMessages() == 0u; }));
}

// A restart of the daemon while SCAN messages wait loses none: the next run sends each once, in
// order, once the engine is on the bus, and a send that fails keeps its message for the next try.
TEST_F(XpcTest, KeptScanMessagesOutliveARestartAndGoOutOnceInOrder) {
    const QString kept = QString::fromStdString(qv::testing::makeTempDir("kept"));
    {
        std::atomic<bool> shown{false};
        QVXPCController first;
        first.setKeptScanFolder(kept);
        first.setRetryIntervalMs(50);
        auto check = [&](const QString&) { return shown.load(); };
        first.setRunningChecks(check, check);
        for (int i = 1; i <= 3; ++i)
            first.sendXPCMessage(63, QVariantMap{{"ScanID", "S1"}, {"SendContentCount", i}});
        first.flushSends();
        EXPECT_EQ(first.queuedScanMessages(), 3u);
        // The engine reads as running but is not on the bus: the send fails and the message stays.
        shown = true;
        ASSERT_TRUE(waitUntil([&] { return logged("action name is SCAN, error code is"); }));
        EXPECT_EQ(first.queuedScanMessages(), 3u);
        EXPECT_TRUE(first.isScanKept("S1"));
        EXPECT_FALSE(first.isScanKept("S2"));
    }
    EXPECT_EQ(QDir(kept).entryList(QDir::Files).size(), 3);

    QVXPCController second;
    second.setKeptScanFolder(kept);
    second.setRetryIntervalMs(50);
    second.connectXPCService();
    second.sendXPCMessage(63, QVariantMap{{"ScanID", "S2"}, {"SendContentCount", 1}});
    ASSERT_TRUE(waitUntil([&] { return second.queuedScanMessages() == 4; }));
    std::unique_ptr<BusPeer> engine;
    ASSERT_TRUE(startPeer(engine, "QvhRegister", "QVXPC_PROCESS_DBREGISTE"));
    ASSERT_TRUE(waitUntil([&] { return engine->records().size() >= 4; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return second.queuedScanMessages() == 0; }));
    QThread::msleep(200); // nothing more arrives
    const QVariantList records = engine->records();
    ASSERT_EQ(records.size(), 4);
    const std::pair<const char*, int> order[] = {{"S1", 1}, {"S1", 2}, {"S1", 3}, {"S2", 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].toMap().value("ScanID").toString(), order[i].first) << i;
        EXPECT_EQ(records[i].toMap().value("SendContentCount").toInt(), order[i].second) << i;
    }
    EXPECT_TRUE(QDir(kept).entryList(QDir::Files).isEmpty());
}

// Past its bound a kept SCAN message is given up: the PDF files it names, directly or in its
// content file, move to the offer folder under names of their own, and the notice names them.
TEST_F(XpcTest, AScanKeptPastItsBoundOffersItsPdfFiles) {
    const QString work = QString::fromStdString(qv::testing::makeTempDir("work"));
    const QString offer = QString::fromStdString(qv::testing::makeTempDir("offer"));
    auto put = [](const QString& path) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1.4\n");
        return path;
    };
    const QString named = put(work + "/Scan.pdf");
    QDir().mkpath(work + "/ResultFiles");
    const QString inContent = put(work + "/ResultFiles/Scan.pdf");
    const QString content = work + "/content.plist";
    qv::plist::writePlist(content,
                          QVariantMap{{"ScanDataArray", QVariantList{QVariantMap{{"File", inContent}}}}},
                          qv::plist::Format::Xml);
    put(offer + "/Scan.pdf"); // a file of the user's that is never replaced

    QVXPCController controller;
    controller.setKeptScanFolder(QString::fromStdString(qv::testing::makeTempDir("kept")));
    controller.setRetryIntervalMs(50);
    controller.setKeptScanBoundMs(300);
    controller.setOfferFolder(offer);
    std::vector<QStringList> offered;
    controller.setOfferHandler(
        [&](const QVariantMap&, const QStringList& files) { offered.push_back(files); });
    controller.sendXPCMessage(
        63,
        QVariantMap{{"ScanID", "S9"}, {"PDFPath", named}, {"ContentFilePath", content}, {"Other", "x.pdf"}});
    ASSERT_TRUE(waitUntil([&] { return !offered.empty(); }, 10000));
    EXPECT_EQ(offered[0], (QStringList{offer + "/Scan 2.pdf", offer + "/Scan 3.pdf"}));
    EXPECT_FALSE(QFileInfo::exists(named));
    EXPECT_FALSE(QFileInfo::exists(inContent));
    EXPECT_EQ(QDir(offer).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(controller.queuedScanMessages(), 0u);
    EXPECT_TRUE(QDir(controller.keptScanFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(XpcTest, ReceivedMessagesReachTheMainThreadAndRepliesKeepTheRequestKeys) {
    InMemoryMonitorConfig config;
    QVUIController ui(&config, &xpc);
    ASSERT_EQ(ui.construct(), 0);
    std::vector<QVariantMap> handled;
    ui.setActionHandler(68, [&](const QVariantMap& request, QVariantMap& reply) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        handled.push_back(request);
        reply.insert("ERROR_CODE", 0);
        ui.replyXPCMessage(81, reply);
    });
    xpc.setMessageHandler([&](const QVariantMap& m) { ui.doWithReceiveXPCMessage(m); });

    std::unique_ptr<BusPeer> wizard;
    ASSERT_TRUE(startPeer(wizard, "QVDazuWizard", "QVXPC_PROCESS_DAZU_WIZARD",
                          {"--send", "QVXPC_PROCESS_DEVICE:ACTION_DAZU_WIZARD_STATE", "--send",
                           "QVXPC_PROCESS_DEVICE:NO_SUCH_ACTION", "--session", "s-17"}));
    ASSERT_TRUE(waitUntil([&] { return !handled.empty(); }));
    EXPECT_EQ(handled[0].value("SESSIONID").toString(), "s-17");
    EXPECT_EQ(handled[0].value("SRC_NAME").toString(), "QVXPC_PROCESS_DAZU_WIZARD");

    // A reply made from a request keeps every key of it and goes to the row's target.
    ui.doWithReceiveXPCMessage({{"ACTION", "ACTION_DAZU_WIZARD_STATE"},
                                {"SESSIONID", "s-18"},
                                {"PROCESSSESSIONID", "p-9"},
                                {"SRC_NAME", "QVXPC_PROCESS_DAZU"},
                                {"Payload", 5}});
    ASSERT_TRUE(waitUntil([&] { return wizard->records().size() >= 2; }));
    const QVariantMap reply = wizard->records().at(1).toMap();
    EXPECT_EQ(reply.value("ACTION").toString(), "ACTION_DAZU_WIZARD_STATE_RE");
    EXPECT_EQ(reply.value("SESSIONID").toString(), "s-18");
    EXPECT_EQ(reply.value("PROCESSSESSIONID").toString(), "p-9");
    EXPECT_EQ(reply.value("Payload").toInt(), 5);
    EXPECT_EQ(reply.value("ERROR_CODE").toInt(), 0);
    EXPECT_EQ(handled.size(), 2u); // the unknown action reached no handler
}

TEST_F(XpcTest, UsbDeviceChangeMessages) {
    Coordinator coordinator(&xpc);
    auto& [config, scan, ui] = coordinator;
    ASSERT_EQ(ui.construct(), 0);
    scan.m_serialByType[16] = "SN-16";
    config.devices["SN-16"] = {};
    config.lastConnectedSerial = "SN-16";
    config.common[kComAutoStart] = 0;
    config.connectStatus["SN-16"] = 2;

    std::unique_ptr<BusPeer> home, wizard, menubar;
    ASSERT_TRUE(startPeer(home, "QuvindraDazuMain", "QVXPC_PROCESS_DAZU"));
    ASSERT_TRUE(startPeer(wizard, "QVDazuWizard", "QVXPC_PROCESS_DAZU_WIZARD"));
    menubar = std::make_unique<BusPeer>(
        "QVMenuBar", QStringList{"--observe", "ACTION_MENUBAR_SELDEVICE_STATECHANGE"}, QString());
    ASSERT_TRUE(menubar->ready());

    // Suppressed once: only the status is kept.
    ui.m_isNeedDoUIDeviceChange = false;
    EXPECT_EQ(ui.deviceChange(16, true, 3), 0);
    EXPECT_TRUE(ui.m_isNeedDoUIDeviceChange);
    EXPECT_EQ(ui.m_iOccupyStatus, 3);
    EXPECT_FALSE(ui.m_isUIDeviceConnected);

    // A departure of a scanner never marked connected says nothing.
    EXPECT_EQ(ui.deviceChange(16, false, 0), 0);

    // Arrival of a known scanner.
    EXPECT_EQ(ui.deviceChange(16, true, 1), 0);
    EXPECT_TRUE(ui.m_isUIDeviceConnected);
    EXPECT_EQ(config.deviceValue(kDevLastConnectMode, "SN-16").toInt(), 0);
    const std::vector<std::pair<int, QString>> checked{{16, "SN-16"}};
    EXPECT_EQ(config.defaultProfileChecks, checked);
    EXPECT_EQ(ui.getSelectDeviceSerNo(), "SN-16");
    ASSERT_TRUE(waitUntil([&] { return home->records().size() >= 1 && menubar->records().size() >= 1; }));
    QVariantMap on = home->records().at(0).toMap();
    EXPECT_EQ(on.value("ACTION").toString(), "ACTION_DEVICE_ON");
    EXPECT_EQ(on.value("SelectDevice").toMap().value("DeviceSerialNo").toString(), "SN-16");
    EXPECT_EQ(on.value("SelectDevice").toMap().value("State").toInt(), 2);
    const QVariantMap note = menubar->records().at(0).toMap();
    EXPECT_EQ(note.value("NOTIFICATION").toString(), "ACTION_MENUBAR_SELDEVICE_STATECHANGE");
    EXPECT_EQ(note.value("userInfo").toMap().value("SelectDevice").toMap().value("DeviceSerialNo").toString(),
              "SN-16");

    // Departure with status 2 keeps the coordinator connected and tells everybody.
    EXPECT_EQ(ui.deviceChange(16, false, 2), 0);
    EXPECT_TRUE(ui.m_isUIDeviceConnected);
    EXPECT_EQ(ui.m_iDisconnectDeviceType, 16);
    ASSERT_TRUE(waitUntil([&] { return home->records().size() >= 2 && wizard->records().size() >= 1; }));
    EXPECT_EQ(home->records().at(1).toMap().value("ACTION").toString(), "ACTION_SELDEVICE_STATECHANGE");
    EXPECT_EQ(wizard->records().at(0).toMap().value("ACTION").toString(),
              "ACTION_DEVICE_ON_USB_CABLE_REMOVE_RE");

    // An unknown scanner: one "Scanner Connect by USB" with its type, nothing else.
    std::vector<QVariantMap> scbu;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        "Scanner Connect by USB", nullptr, [&](const qv::Notification& n) { scbu.push_back(n.userInfo); });
    ui.m_isUIDeviceConnected = false;
    EXPECT_EQ(ui.deviceChange(17, true, 1), 0);
    EXPECT_FALSE(ui.m_isUIDeviceConnected);
    ASSERT_TRUE(waitUntil([&] { return !scbu.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(scbu.size(), 1u);
    EXPECT_EQ(scbu[0].value("USB Device Type").toInt(), 17);
    EXPECT_EQ(config.defaultProfileChecks, checked); // no record is made for it here
    qv::NotificationCenter::defaultCenter().removeObserver(token);

    // While quitting after a fatal error no "DevChange" is posted.
    ui.m_bAppExitError = true;
    EXPECT_EQ(uint32_t(ui.deviceChange(16)), kCoordinatorFailure);
}

// The store made a scanner's default profiles: the user is told once, at the connection the daemon
// makes itself, with the text for profiles kept in step with the scanner when they are; a connection
// the set-up wizard waits for leaves the message to the wizard, and other models have none.
TEST_F(XpcTest, TheDefaultProfileMessageIsShownOnceWhereTheConnectionIsTheDaemons) {
    Coordinator coordinator(&xpc);
    auto& [config, scan, ui] = coordinator;
    ASSERT_EQ(ui.construct(), 0);
    const qv::resident::testing::ShownMessages shown =
        qv::resident::testing::RecordingMessageLink::install(ui);
    for (int type : {16, 51, 52}) {
        const QString serial = QStringLiteral("SN-%1").arg(type);
        scan.m_serialByType[uint8_t(type)] = serial;
        config.devices[serial] = {};
    }
    config.common[kComAutoStart] = 0;
    const QString plain = localizedString("CreateDefaultProfileMessage");
    const QString kept = localizedString("CreateDefaultProfileMessageSync");
    ASSERT_NE(plain, "CreateDefaultProfileMessage") << "a sentence, not its key";
    ASSERT_NE(kept, plain);
    struct Case {
        const char* what;
        int type, profileSync;
        bool wizardWaits, byDaemon, wifi, wifiSetting;
        QString text; // empty: no message, and the flag stays for whoever shows it
    } cases[] = {
        {"USB Harrier", 51, 0, false, false, false, false, plain},
        {"USB Merlin kept in step", 52, 1, false, false, false, false, kept},
        {"the wizard waits", 51, 0, true, false, false, false, QString()},
        {"the daemon's own connection while the wizard waits", 51, 0, true, true, false, false, plain},
        {"another model", 16, 0, false, false, false, false, QString()},
        {"Wi-Fi Harrier", 51, 1, false, false, true, false, kept},
        {"Wi-Fi Merlin", 52, 0, false, false, true, false, QString()},
        {"Wi-Fi while the connection is set up", 51, 0, false, false, true, true, QString()},
    };
    for (const Case& c : cases) {
        shown->clear();
        config.common[kComProfileSync] = c.profileSync;
        ui.m_isUIDeviceConnected = false;
        ui.m_bWaitDeviceConnectWithUSB = c.wizardWaits;
        ui.m_bWaitDeviceConnectWithUsbAutoByResident = c.byDaemon;
        ui.m_bIsDeviceWifiSetting = c.wifiSetting;
        ui.m_isShowDefaultProfileMessage = true;
        if (c.wifi) {
            const QVariantMap found = foundOverWifi(c.type, "02:00:00:00:00:51");
            ui.deviceChangeWifi(&found);
        } else {
            ui.deviceChange(c.type, true, 1);
        }
        if (c.text.isEmpty()) {
            EXPECT_TRUE(shown->empty()) << c.what;
            EXPECT_TRUE(ui.m_isShowDefaultProfileMessage.load()) << c.what;
            continue;
        }
        ASSERT_EQ(shown->size(), 1u) << c.what;
        EXPECT_EQ(shown->front().window, "default profile") << c.what;
        EXPECT_EQ(shown->front().message.value("Message").toString(), c.text) << c.what;
        EXPECT_EQ(shown->front().message.keys(), (QStringList{"Icon", "Message", "TxtOK"})) << c.what;
        EXPECT_FALSE(ui.m_isShowDefaultProfileMessage.load()) << c.what << ": once";
    }
    ui.m_bWaitDeviceConnectWithUSB = false;
    ui.m_bIsDeviceWifiSetting = false;
}

// A scanner connected while the home application is not running starts it on its second page when
// the user asked for that (the common setting AutoStart), over USB and over Wi-Fi; not otherwise.
TEST_F(XpcTest, AConnectedScannerStartsTheHomeApplicationWhenAutoStartIsOn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString record = dir.filePath("launches.txt"), script = dir.filePath("home.sh");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\n").arg(record).toUtf8());
    }
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qv::launch::Registry::shared().setProgram({bundleIdHome(), script, {}, QString()});
    auto launches = [&] {
        QFile f(record);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                           : QStringList();
    };
    Coordinator coordinator(&xpc);
    auto& [config, scan, ui] = coordinator;
    ASSERT_EQ(ui.construct(), 0);
    scan.m_serialByType[16] = "SN-16";
    scan.m_serialByType[17] = "SN-17";
    config.devices["SN-16"] = {};
    config.devices["SN-17"] = {};
    const QVariantMap found = foundOverWifi(17, "02:00:00:00:00:17");

    config.common[kComAutoStart] = 0;
    EXPECT_EQ(ui.deviceChange(16, true, 1), 0);
    EXPECT_EQ(ui.deviceChangeWifi(&found), 0);
    config.common[kComAutoStart] = 1;
    EXPECT_EQ(ui.deviceChange(16, true, 1), 0);
    ASSERT_TRUE(waitUntil([&] { return launches().size() == 1; })) << launches().join(" | ").toStdString();
    EXPECT_EQ(ui.deviceChangeWifi(&found), 0);
    ASSERT_TRUE(waitUntil([&] { return launches().size() == 2; })) << launches().join(" | ").toStdString();
    EXPECT_EQ(launches(), (QStringList{"-showOptions 2", "-showOptions 2"})) << "none while AutoStart is off";
    qv::launch::Registry::shared().clear();
}

TEST_F(XpcTest, WifiDeviceChangeAndSingleOccupyCountdown) {
    Coordinator coordinator(&xpc);
    auto& [config, scan, ui] = coordinator;
    ASSERT_EQ(ui.construct(), 0);
    scan.m_serialByType[17] = "SN-17";
    config.devices["SN-17"] = {};
    config.lastConnectedSerial = "SN-17";
    std::unique_ptr<BusPeer> home;
    ASSERT_TRUE(startPeer(home, "QuvindraDazuMain", "QVXPC_PROCESS_DAZU"));
    int dock = 0;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        "Update Dock Elements", nullptr, [&](const qv::Notification&) { ++dock; });
    auto cloudStatuses = [&] {
        QList<int> statuses;
        for (const QVariant& r : home->records())
            if (r.toMap().value("ACTION") == "ACTION_DEVICE_CONNECT_STATUS_FOR_QCLOUD")
                statuses << r.toMap().value("Status").toInt();
        return statuses;
    };

    // Suppressed: still the cloud status (1) and the dock update.
    ui.m_isNeedDoUIDeviceChange = false;
    const QVariantMap found = foundOverWifi(17, "02:00:00:00:00:17");
    EXPECT_EQ(ui.deviceChangeWifi(&found), 0);
    EXPECT_TRUE(ui.m_isNeedDoUIDeviceChange);
    ASSERT_TRUE(waitUntil([&] { return cloudStatuses().size() == 1 && dock == 1; }));
    EXPECT_EQ(cloudStatuses(), QList<int>{1});

    // A lost scanner that was neither connected nor occupied: only the two closing messages.
    const QVariantMap lost{
        {"DeviceInfo_HardwareType", 17}, {"DeviceInfo_DeviceConnect", false}, {"DeviceInfo_Status", 0}};
    EXPECT_EQ(ui.deviceChangeWifi(&lost), 0);
    ASSERT_TRUE(waitUntil([&] { return cloudStatuses().size() == 2 && dock == 2; }));
    EXPECT_EQ(home->records().size(), 2);

    // Found and connected: the record is updated as a Wi-Fi connection.
    EXPECT_EQ(ui.deviceChangeWifi(&found), 0);
    EXPECT_TRUE(ui.m_isUIDeviceConnected);
    EXPECT_EQ(config.deviceValue(kDevLastConnectMode, "SN-17").toInt(), 1);
    EXPECT_EQ(config.deviceValue(kDevDeviceName, "SN-17").toString(), "Desk scanner");

    // Bound to another computer: marked occupied until five checks in a row miss it.
    EXPECT_EQ(ui.deviceChangeWifi(&lost, true), 0);
    EXPECT_EQ(scan.isSingleOccupy(), 5);
    for (int i = 0; i < 4; ++i)
        ui.updateSingOccupyStatus({});
    EXPECT_GT(scan.isSingleOccupy(), 0);
    ui.updateSingOccupyStatus({});
    EXPECT_EQ(scan.isSingleOccupy(), 0);
    // A check that finds it in single mode no more frees it at once.
    scan.setSingleOccupy(5);
    ui.updateSingOccupyStatus(
        {QVariantMap{{"SerialNo", "SN-17"}, {"ProductID", "Quvindra Falcon "}, {"DeviceSingleMode", false}}});
    EXPECT_EQ(scan.isSingleOccupy(), 0);
    EXPECT_EQ(QVUIController::getProfileSaveModeWithDeviceInfoMode("profile display mode : specified user"),
              1);
    EXPECT_EQ(QVUIController::getProfileSaveModeWithDeviceInfoMode("other"), 3);
    qv::NotificationCenter::defaultCenter().removeObserver(token);
}
