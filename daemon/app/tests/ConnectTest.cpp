// Connecting scanners on request: the automatic connection's information and password, the outcome
// of an automatic connection, and the USB scanner of a serial number connected and released again.

#include "ConfigKeys.h"
#include "Occupancy.h"
#include "PasswordItems.h"
#include "PingProc.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "QVWifiSettingController.h"
#include "QVXPCController.h"
#include "QuietSession.h"
#include "RecordingMessageLink.h"
#include "XpcVocabulary.h"

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Clock.h"
#include "qv/defaults/CloudModeFile.h"
#include "qv/device/QVDevCtlFalcon.h"
#include "qv/keychain/Keychain.h"
#include "qv/plist/QtPlist.h"
#include "qv/scannersim/ScannerSim.h"
#include "qv/scannersim/TouchPanelSim.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

using namespace qv::resident;
using qv::testing::waitUntil;

namespace {

class AutoConnectTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_shared<qv::keychain::InMemoryStore>();
        qv::keychain::setDefaultStore(store);
        clearPasswordCache();
        ui.setScanController(&scan);
        ui.setWifiDeviceChange([this](bool connect, const QVariantMap& s, const QString& pwd) {
            changes
                << QString("%1 %2 %3").arg(connect ? "connect" : "release", s.value("Ip").toString(), pwd);
            return connectResult;
        });
        config.common[kComAutoConnectWifi] = 1;
    }
    InMemoryMonitorConfig config;
    QVScanController scan{nullptr};
    QVXPCController xpc;
    QVUIController ui{&config, &xpc};
    std::shared_ptr<qv::keychain::InMemoryStore> store;
    QStringList changes;
    uint32_t connectResult = 0;
    const QVariantMap guarded{{"Ip", "127.0.0.7"}, {"MacAddress", "02:00:00:00:00:07"}, {"PassWordExist", 1}};
    // The network search finds the scanners of `found` (guarded by `m`; the search runs on a worker).
    std::mutex m;
    QVariantList found;
    void searchFindsWhatIsListed() {
        scan.setWifiSearch([](int, const QString&, double, int, bool) { return 0u; },
                           [this] {
                               std::lock_guard l(m);
                               return found;
                           });
    }
};

} // namespace

TEST_F(AutoConnectTest, PasswordsOfTheAutoConnectScanner) {
    EXPECT_EQ(ui.getAutoConnectInfo(),
              (QVariantMap{{"AutoConnectInfo_SpecifiedIP", 0}, {"AutoConnectInfo_AutoConnect", 1}}))
        << "no scanner stored";
    config.common[kComWifiInfo] = QVariantMap{{"Ip", "127.0.0.5"}, {"PassWordExist", 0}};
    config.common[kComSpecifiedIP] = 1;
    QVariantMap info = ui.getAutoConnectInfo();
    EXPECT_EQ(info.value("AutoConnectInfo_ScannerPSW").toString(), "");
    EXPECT_EQ(info.value("AutoConnectInfo_SpecifiedIP").toInt(), 1);

    config.common[kComWifiInfo] = guarded;
    ASSERT_EQ(savePassword("s3cret", "02:00:00:00:00:07", "02:00:00:00:00:07"), 0);
    clearPasswordCache();
    EXPECT_EQ(ui.getAutoConnectInfo().value("AutoConnectInfo_ScannerPSW").toString(), "s3cret");
    EXPECT_EQ(ui.connectToWifiByScannerInfo(&guarded), 0u);
    EXPECT_EQ(changes, QStringList{"connect 127.0.0.7 s3cret"});

    // The user refuses the keyring once: nothing is tried and nothing is asked for the rest of the run.
    clearPasswordCache();
    store->failWith(qv::keychain::kAuthorizationDenied);
    info = ui.getAutoConnectInfo();
    EXPECT_EQ(info.value("AutoConnectInfo_ScannerInfo").toMap(), (QVariantMap{{"Ip", "0.0.0.0"}}));
    const int calls = store->calls();
    EXPECT_EQ(ui.getAutoConnectInfo().value("AutoConnectInfo_ScannerInfo").toMap().value("Ip"), "0.0.0.0");
    EXPECT_EQ(store->calls(), calls) << "not asked again";
    EXPECT_EQ(ui.connectToWifiByScannerInfo(&guarded), 0x20005u) << "the password cannot be read";
    store->failWith(0);
    ui.scannerRecords().deleteDisconnectMacAddress("02:00:00:00:00:07");
    EXPECT_EQ(ui.getAutoConnectInfo().value("AutoConnectInfo_ScannerPSW").toString(), "s3cret");

    // A scanner pairing by host id takes the placeholder password.
    config.devices["SN-H"][kDevMacAddress] = "02:00:00:00:00:07";
    config.devices["SN-H"][kDevDeviceType] = 51;
    EXPECT_EQ(ui.getAutoConnectInfo().value("AutoConnectInfo_ScannerPSW").toString(), "0000");
    EXPECT_EQ(ui.connectToSpecialDevice(nullptr, nullptr), 0xF0000001u);
    EXPECT_EQ(ui.disconnectWithSpecialDevice(&guarded), 0u);
    EXPECT_EQ(changes.back(), "release 127.0.0.7 ");
}

TEST_F(AutoConnectTest, OutcomeOfAnAutomaticConnection) {
    int wizardRemovals = 0;
    ui.setWizardAddressRemover([&] { return ++wizardRemovals > 0; });
    const QVariantMap description{{"DeviceInfo_ScannerInfo", guarded}, {"Wifi_Auto_Connected_Mode", 2}};
    ui.setAutoConnectScannerInfo(&description);
    EXPECT_EQ(config.common[kComWifiInfo].toMap(), guarded);
    EXPECT_EQ(config.common[kComSpecifiedIP].toInt(), 1);
    ui.setScannerInfo(&guarded);
    EXPECT_EQ(ui.getScannerInfo().value("DeviceStatus").toInt(), 4);
    auto outcome = [&](uint32_t code, int mode) {
        return QVariantMap{{"Wifi_Auto_Connected_Error_Code", code},
                           {"Wifi_Auto_Connected_Device_Info", guarded},
                           {"Wifi_Auto_Connected_PassWord", "tried"},
                           {"Wifi_Auto_Connected_Mode", mode}};
    };
    QVariantMap o = outcome(0x30006, 0);
    ui.doWifiAutoConnected(&o);
    EXPECT_EQ(changes, QStringList{"connect 127.0.0.7 tried"}) << "tried once more with its password";
    o = outcome(0x20006, 2);
    ui.doWifiAutoConnected(&o);
    EXPECT_EQ(wizardRemovals, 0);

    const QVariantMap tool{{"AutoConnectInfo_ScannerInfo", guarded}};
    ui.setWifiToolScannerInfo(&tool);
    o = outcome(0x20004, 2);
    ui.doWifiAutoConnected(&o);
    EXPECT_TRUE(ui.getWifiToolScannerInfo().isEmpty());
    EXPECT_EQ(wizardRemovals, 1);
    EXPECT_TRUE(config.common.count(kComWifiInfo)) << "the tool's hand-over only is dropped";

    o = outcome(0x20005, 0);
    ui.doWifiAutoConnected(&o);
    EXPECT_FALSE(config.common.count(kComWifiInfo)) << "a scanner whose password fails is forgotten";
    EXPECT_TRUE(ui.getScannerInfo().isEmpty());
    ui.doWifiAutoConnected(nullptr);
}

// The daemon's controllers over a simulated USB bus, constructed and joined as the daemon joins them.
class UsbConnect : public ::testing::Test {
protected:
    void SetUp() override {
        ui.setProgramChecks([] { return false; }, [] { return false; });
        ASSERT_EQ(ui.construct(), 0);
        scan.setUIController(&ui);
        ui.setScanController(&scan);
    }

    // A scanner of the family the touch-panel models belong to.
    static qv::scannersim::SimConfig panelFamily(uint16_t productId, const char* productName,
                                                 const char* firmware, uint32_t serial) {
        qv::scannersim::SimConfig c;
        c.family = qv::scannersim::Family::Curlew;
        c.productId = productId;
        c.productName = productName;
        c.firmware = firmware;
        c.deviceSerial = serial;
        return c;
    }
    // Lets `scanner` in on the sheet-fed slot (with no Wi-Fi link unless `wifiLink`), starts the scan
    // controller, plugs the scanner in and waits until it is the opened active device.
    void plugAndOpen(const std::shared_ptr<qv::scannersim::SimScanner>& scanner, bool wifiLink = false) {
        scan.usbFilter()->add(scanner->config().productId, qv::device::QVProductFilter::Slot::SheetFed);
        if (!wifiLink)
            scan.setWifiLinkFactory([] { return std::unique_ptr<qv::device::QVWifiScannerLink>(); });
        ASSERT_EQ(scan.construct(), 0);
        std::thread([&] { bus.plug(scanner); }).join();
        ASSERT_TRUE(
            waitUntil([&] { return scan.activeDevice() && scan.activeDevice()->DeviceOpened(); }, 10000));
    }

    // A scanner of the touch-panel family, with its panel.
    static std::shared_ptr<qv::scannersim::SimScanner> panelScanner(const qv::scannersim::SimConfig& c) {
        auto scanner = std::make_shared<qv::scannersim::SimScanner>(c);
        scanner->setExtension(std::make_shared<qv::scannersim::TouchPanelSim>());
        return scanner;
    }
    // Pulls the scanner out and lets the controller forget it.
    void unplugAndForget(const std::shared_ptr<qv::scannersim::SimScanner>& scanner) {
        std::thread([&] { bus.unplug(scanner); }).join();
        scan.setActiveDevice(nullptr);
    }

    qv::scannersim::SimBus bus;
    InMemoryMonitorConfig config;
    QVXPCController xpc;
    QVUIController ui{&config, &xpc};
    QVScanController scan{&bus};
};

TEST_F(UsbConnect, TheScannerOfASerialNumberIsConnectedAndReleased) {
    auto scanner = std::make_shared<qv::scannersim::SimScanner>();
    scan.usbFilter()->add(scanner->config().productId, qv::device::QVProductFilter::Slot::SheetFed);
    ASSERT_EQ(scan.construct(), 0);
    EXPECT_EQ(ui.checkAndConnectDeviceByUSB(0, nullptr), QVUIController::kUsbNoScanner) << "nothing plugged";
    std::thread plugger([&] { bus.plug(scanner); });
    plugger.join();
    ASSERT_TRUE(waitUntil([&] { return scan.activeDevice() != nullptr; }, 10000));
    const std::optional<QString> serial = ScannerRecords::serialNoOfDevice(scan.activeDevice());
    ASSERT_TRUE(serial && !serial->isEmpty());
    const int type = scan.m_ucHardWareType;
    config.devices[*serial][kDevDeviceType] = type;
    ui.m_isUIDeviceConnected = true;

    EXPECT_EQ(ui.disconnectDeviceBySerialNumber("SN-OTHER"), 4u);
    EXPECT_EQ(ui.disconnectDeviceBySerialNumber(*serial), 0u);
    EXPECT_EQ(scan.activeDevice(), nullptr) << "released at once";
    EXPECT_TRUE(ui.m_isNeedDoUIDeviceChange);

    EXPECT_EQ(ui.checkAndConnectDeviceByUSB(type + 1, serial ? &*serial : nullptr),
              QVUIController::kUsbOtherType);
    const QString other = "SN-OTHER";
    EXPECT_EQ(ui.checkAndConnectDeviceByUSB(type, &other), QVUIController::kUsbOtherSerial);
    EXPECT_EQ(scan.activeDevice(), nullptr) << "the scanner of another serial number is released again";
    std::optional<uint32_t> result;
    ui.connectDeviceBySerialNumber(&*serial, [&](uint32_t r) { result = r; });
    EXPECT_EQ(result, 0u) << "a scanner on USB connects at once";
    ASSERT_NE(scan.activeDevice(), nullptr);
    EXPECT_TRUE(ui.m_isUIDeviceConnected);
    EXPECT_TRUE(ui.m_isNeedDoUIDeviceChange);
    EXPECT_EQ(ui.getScannnerConnectStatusUSBorWIFI(), 1);

    EXPECT_EQ(ui.disconnectWithCurrentDevice(), 0u);
    config.devices.erase(*serial);
    EXPECT_EQ(ui.checkAndConnectDeviceByUSB(type, &*serial), QVUIController::kUsbNoRecord);
    ui.connectDeviceBySerialNumber(nullptr, [&](uint32_t r) { result = r; });
    EXPECT_EQ(result, 0xF0000001u);
    scan.setActiveDevice(nullptr);
}

// A scanner that arrives is made by its model's class (the overhead book scanner on the second
// driver), and one of the models that take power settings gets those of its record each time it
// connects.
TEST_F(UsbConnect, ArrivingScannersAreMadeByModelAndGetThePowerSettingsOfTheirRecord) {
    qv::scannersim::SimConfig overhead;
    overhead.family = qv::scannersim::Family::Overhead;
    overhead.productId = 0x128E;
    overhead.productName = "Quvindra Osprey ";
    overhead.firmware = "0A12";
    overhead.deviceSerial = 7654321;
    qv::scannersim::SimConfig sheetFed;
    sheetFed.family = qv::scannersim::Family::Curlew;
    sheetFed.productId = 0x132B;
    sheetFed.productName = "Quvindra Raven  ";
    sheetFed.firmware = "0H10";
    sheetFed.deviceSerial = 7654322;
    auto book = std::make_shared<qv::scannersim::SimScanner>(overhead);
    auto raven = std::make_shared<qv::scannersim::SimScanner>(sheetFed);
    scan.usbFilter()->add(overhead.productId, qv::device::QVProductFilter::Slot::Overhead);
    scan.usbFilter()->add(sheetFed.productId, qv::device::QVProductFilter::Slot::SheetFed);
    ASSERT_EQ(scan.construct(), 0);
    auto opened = [&](int type) {
        const qv::device::QVDevCtl* device = scan.deviceObjectForType(type);
        return device && device->DeviceOpened();
    };
    std::thread([&] { bus.plug(book); }).join();
    ASSERT_TRUE(waitUntil([&] { return opened(40); }, 10000));
    EXPECT_EQ(int(scan.m_ucHardWareType), 40);
    std::thread([&] { bus.unplug(book); }).join();
    ASSERT_TRUE(waitUntil([&] { return !opened(40); }, 10000));

    std::thread([&] { bus.plug(raven); }).join();
    ASSERT_TRUE(waitUntil([&] { return opened(16); }, 10000));
    const QString serial = scan.getCurrentDeviceSerialNumber(16);
    ASSERT_FALSE(serial.isEmpty());
    config.devices[serial][kDevDeviceType] = 16;
    config.devices[serial][kDevPowerOff] = 1;
    config.devices[serial][kDevPowerOffTime] = 15;
    std::thread([&] { bus.unplug(raven); }).join();
    ASSERT_TRUE(waitUntil([&] { return !opened(16); }, 10000));
    raven->setPowerOff(0xEE, 0xEE);
    std::thread([&] { bus.plug(raven); }).join();
    ASSERT_TRUE(waitUntil([&] { return opened(16); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return raven->powerOffValue() != 0xEE; }, 10000))
        << "the stored power-off setting reached the scanner";
    scan.setActiveDevice(nullptr);
}

TEST_F(UsbConnect, TheScannerAddedByUsbAndTheDetailOfItsSerialNumber) {
    auto scanner = std::make_shared<qv::scannersim::SimScanner>();
    scan.usbFilter()->add(scanner->config().productId, qv::device::QVProductFilter::Slot::SheetFed);
    ASSERT_EQ(scan.construct(), 0);
    EXPECT_EQ(ui.addDeviceByUSB(0, nullptr), QVUIController::kUsbAddNothing) << "nothing plugged";
    std::thread plugger([&] { bus.plug(scanner); });
    plugger.join();
    ASSERT_TRUE(waitUntil([&] { return scan.activeDevice() != nullptr; }, 10000));
    const QString serial = ScannerRecords::serialNoOfDevice(scan.activeDevice()).value_or(QString());
    ASSERT_FALSE(serial.isEmpty());
    const int type = scan.m_ucHardWareType;
    config.devices[serial][kDevDeviceType] = type;
    EXPECT_EQ(ui.createCurrentDeviceList().size(), 0u) << "not shown as connected yet";
    // A scanner already added is not added again: it is released first.
    ui.m_isUIDeviceConnected = true;
    ASSERT_EQ(ui.disconnectDeviceBySerialNumber(serial), 0u);
    ui.m_isUIDeviceConnected = false;

    EXPECT_EQ(ui.addDeviceByUSB(type + 1, nullptr), QVUIController::kUsbAddOtherType);
    const QString other = "SN-OTHER";
    EXPECT_EQ(ui.addDeviceByUSB(type, &other), QVUIController::kUsbAddNothing);
    EXPECT_EQ(ui.addDeviceByUSB(type, &serial), QVUIController::kUsbAdded);
    ASSERT_TRUE(ui.m_isUIDeviceConnected);
    EXPECT_TRUE(ui.m_isNeedDoUIDeviceChange);

    // The detail of the connected scanner, read from its device object.
    const std::optional<QVariantMap> detail = ui.getDeviceDetailBySerialNo(&serial);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->value("DeviceSerialNo").toString(), serial);
    EXPECT_EQ(detail->value("DeviceState").toInt(), 1) << "over USB";
    EXPECT_EQ(detail->value("RollerSet").toInt(), QVUIController::getConsumableRollerByDeviceType(type));
    EXPECT_EQ(detail->value("PadSet").toInt(), QVUIController::setConsumableASSY(type));
    EXPECT_EQ(detail->value("UpdateFirm").toInt(), 0);
    for (const char* key :
         {"ConnectType", "Power", "ScanCount", "RollerSetCount", "PadAssyCount", "FirmwareVersion"})
        EXPECT_TRUE(detail->contains(key)) << key;
    EXPECT_FALSE(detail->value("FirmwareVersion").toString().isEmpty());
    EXPECT_FALSE(detail->contains("BatteryLeft"));

    // Another serial number, and the scanner once it is gone: the state only, 0.
    for (int pass = 0; pass < 2; ++pass) {
        const QString asked = pass == 0 ? other : serial;
        const std::optional<QVariantMap> state = ui.getDeviceDetailBySerialNo(&asked);
        ASSERT_TRUE(state);
        EXPECT_EQ(*state, (QVariantMap{{"DeviceState", 0}, {"DeviceSerialNo", asked}}));
        if (pass == 0) {
            EXPECT_EQ(ui.disconnectWithCurrentDevice(), 0u);
        }
    }
    EXPECT_FALSE(ui.getDeviceDetailBySerialNo(nullptr));
    scan.setActiveDevice(nullptr);
}

TEST_F(AutoConnectTest, WifiScannersOfASerialNumber) {
    ui.setClock(std::make_shared<qv::ManualClock>());
    ui.m_hostIdForBracken = 0x1111;
    searchFindsWhatIsListed();
    auto connect = [&](const QString& serial) {
        std::optional<uint32_t> result;
        ui.connectDeviceBySerialNumber(&serial, [&](uint32_t r) { result = r; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 20000));
        return result.value_or(999);
    };
    const QVariantMap plover{{"SerialNo", "SN-P"},
                             {"Ip", "127.0.0.4"},
                             {"MacAddress", "02:00:00:00:00:04"},
                             {"Name", "Hall scanner"},
                             {"HostID", qulonglong(0x2222)}};
    const QVariantMap raven{
        {"SerialNo", "SN-R"}, {"Ip", "127.0.0.5"}, {"Name", "Desk"}, {"PassWordExist", 0}};
    {
        std::lock_guard l(m);
        found = {plover, raven};
    }
    config.devices["SN-P"][kDevDeviceType] = 50;
    config.devices["SN-R"][kDevDeviceType] = 16;
    config.devices["SN-X"][kDevDeviceType] = 10;

    EXPECT_EQ(connect("SN-P"), 0u) << "held by another computer: reported, not connected";
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(config.devices["SN-P"][kDevMacAddress].toString(), "02:00:00:00:00:04");
    EXPECT_EQ(config.devices["SN-P"][kDevDeviceName].toString(), "Hall scanner");
    EXPECT_GT(scan.isSingleOccupy(), 0);

    EXPECT_EQ(connect("SN-R"), 0u);
    EXPECT_EQ(changes, QStringList{"connect 127.0.0.5 "});
    connectResult = 0x10003;
    EXPECT_EQ(connect("SN-R"), 5u) << "the connection failed";
    EXPECT_EQ(connect("SN-X"), 5u) << "a model without Wi-Fi is not looked for";
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(AutoConnectTest, WifiToolScannerIsForgottenWhenTheWizardRegisteredItsSerialNumber) {
    int wizardRemovals = 0;
    ui.setWizardAddressRemover([&] { return ++wizardRemovals > 0; });
    const QString path = connection::wizardDevicesPath();
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(qv::plist::writePlist(
        path,
        QVariantList{QVariantMap{{"Mac_Address", "02:00:00:00:00:0a"}, {"Serial_Number", "SIM000000A"}}},
        qv::plist::Format::Xml));
    const QVariantMap tool{{"AutoConnectInfo_ScannerInfo", QVariantMap{{"MacAddress", "02:00:00:00:00:0A"}}}};
    ui.setWifiToolScannerInfo(&tool);
    ui.checkAndRemoveWifiToolScannerInfo(QStringLiteral("SIM000000B"));
    EXPECT_FALSE(ui.getWifiToolScannerInfo().isEmpty()) << "another scanner's serial number";
    EXPECT_EQ(wizardRemovals, 0);
    ui.checkAndRemoveWifiToolScannerInfo(QStringLiteral("SIM000000A"));
    EXPECT_TRUE(ui.getWifiToolScannerInfo().isEmpty());
    EXPECT_EQ(wizardRemovals, 1);
    ui.checkAndRemoveWifiToolScannerInfo(QStringLiteral("SIM000000A"));
    EXPECT_EQ(wizardRemovals, 1) << "nothing stored, nothing removed";
    QFile::remove(path);
}

// The daemon's automatic Wi-Fi connection reads the set-up tool's hand-over and the Harrier's
// profile mode from the coordinator and the configuration store, and spends the hand-over.
TEST_F(AutoConnectTest, TheAutomaticConnectionReadsTheSetUpToolsRecordsAndTheProfileMode) {
    const std::unique_ptr<connection::WifiAutoConnectHost> host = makeWifiAutoConnectHost(&scan);
    scan.setUIController(&ui);
    const QString path = ScannerRecords::defaultPlaces().wizardPlist();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(host->wifiToolPlistScannerInfo().isEmpty()) << "no plist";
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(qv::plist::writePlist(
        path, QVariantMap{{"Wifi_ScannerName", "Desk"}, {"Wifi_MACaddr", "de:5k"}}, qv::plist::Format::Xml));
    EXPECT_EQ(host->wifiToolPlistScannerInfo().value("AutoConnectInfo_ScannerInfo").toMap(),
              (QVariantMap{{"Name", "Desk"}, {"MacAddress", "de:5k"}}));
    QFile::remove(path);

    const QVariantMap tool{{"AutoConnectInfo_ScannerInfo", guarded}};
    ui.setWifiToolScannerInfo(&tool);
    EXPECT_EQ(host->wifiToolScannerInfo(), tool);
    host->clearWifiToolScannerInfo();
    EXPECT_TRUE(ui.getWifiToolScannerInfo().isEmpty());

    config.devices["SN-H"][kDevHasLocalHost] = true;
    config.devices["SN-G"][kDevHasLocalHost] = false;
    EXPECT_TRUE(host->deviceAllowsAllUsers("SN-H"));
    EXPECT_FALSE(host->deviceAllowsAllUsers("SN-G"));
    EXPECT_FALSE(host->deviceAllowsAllUsers("SN-unknown"));
}

// A Falcon found in single mode for another computer, as the automatic connection reports it to the
// daemon's host: shown occupied, its record takes its address and name, the user hears that its mode
// changed.
TEST_F(AutoConnectTest, ASingleModeScannerOfAnotherComputerIsShownOccupiedWithItsNameAndMode) {
    const std::unique_ptr<connection::WifiAutoConnectHost> host = makeWifiAutoConnectHost(&scan);
    scan.setUIController(&ui);
    const qv::resident::testing::ShownMessages opened =
        qv::resident::testing::RecordingMessageLink::install(ui);
    config.devices["SN-F"][kDevDeviceType] = 17;
    config.devices["SN-F"][kDevFirmwareVersion] = "0A00";
    config.devices["SN-F"][kDevDeviceMode] = 0;
    const int saves = config.saves;

    // Without a serial number nothing is touched.
    EXPECT_EQ(ui.updateUIForSingleModeWifi(nullptr), 0xF0000001u);
    const QVariantMap nameless{{"Name", "Hall"}};
    EXPECT_EQ(ui.updateUIForSingleModeWifi(&nameless), 0xF0000001u);
    EXPECT_EQ(scan.isSingleOccupy(), 0);
    EXPECT_EQ(config.saves, saves);

    host->updateUIForSingleModeWifi(QVariantMap{{"SerialNo", "SN-F"},
                                                {"ProductID", "Quvindra Falcon "},
                                                {"MacAddress", "02:00:00:00:00:0f"},
                                                {"Name", "Hall scanner"},
                                                {"DeviceSingleMode", true},
                                                {"HostID", qulonglong(0x3333)}});
    EXPECT_GT(scan.isSingleOccupy(), 0) << "shown occupied";
    EXPECT_FALSE(ui.isUIDeviceConnected());
    EXPECT_EQ(config.devices["SN-F"][kDevMacAddress].toString(), "02:00:00:00:00:0f");
    EXPECT_EQ(config.devices["SN-F"][kDevDeviceName].toString(), "Hall scanner");
    EXPECT_EQ(config.devices["SN-F"][kDevDeviceMode].toInt(), 2);
    ASSERT_EQ(opened->size(), 1u) << "the device-mode message";
    EXPECT_EQ(opened->front().window, "device mode");
    EXPECT_FALSE(opened->front().message.value("Message").toString().isEmpty());
    EXPECT_GT(config.saves, saves);
    EXPECT_EQ(ui.getSelectDeviceSerNo(), "SN-F");
}

TEST_F(AutoConnectTest, ScannerConnectedByItsAddress) {
    ui.setClock(std::make_shared<qv::ManualClock>());
    searchFindsWhatIsListed();
    auto scanner = [](const char* product, const char* ip, QVariantMap extra) {
        extra.insert("ProductID", product);
        extra.insert("Ip", ip);
        extra.insert("SerialNo", QString("SN-") + ip);
        return extra;
    };
    const QString zeros(32, QLatin1Char('0'));
    {
        std::lock_guard l(m);
        found = {scanner("Quvindra Falcon ", "127.0.0.11", {{"DeviceSingleMode", true}, {"DeviceStatus", 2}}),
                 scanner("Quvindra Falcon ", "127.0.0.12", {}),
                 scanner("Quvindra Harrier", "127.0.0.13", {{"SelectHostID", QString(32, QLatin1Char('A'))}}),
                 scanner("Quvindra Harrier", "127.0.0.14", {{"SelectHostID", zeros}}),
                 scanner("Quvindra Plover ", "127.0.0.15", {})};
    }
    config.common[kComUserID] = QString(32, QLatin1Char('B'));
    auto connect = [&](const QString* ip, bool force, uint32_t connectAnswer = 0) {
        connectResult = connectAnswer;
        changes.clear();
        std::optional<std::pair<uint32_t, QString>> result;
        ui.connectDeviceByIP(ip, QString(), force, [&](uint32_t r, const QString& user) {
            result = {r, user};
        });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 20000));
        return result.value_or(std::pair<uint32_t, QString>{999, "?"});
    };
    auto ip = [](const char* text) { return QString::fromLatin1(text); };
    struct Case {
        const char* what;
        const char* ip;
        bool force;
        uint32_t connectAnswer;
        uint32_t result;
        QStringList changes;
    };
    const std::vector<Case> cases = {
        {"nobody at the address", "127.0.0.99", false, 0, 1, {}},
        {"a single-user panel scanner in use", "127.0.0.11", false, 0, 3, {}},
        {"forced, but nothing was added", "127.0.0.11", true, 0, 4, {"connect 127.0.0.11 "}},
        {"a panel scanner shared by all", "127.0.0.12", false, 0, 0, {"connect 127.0.0.12 "}},
        {"the connection failed", "127.0.0.12", false, 0x10003, 1, {"connect 127.0.0.12 "}},
        {"the authorisation code was refused", "127.0.0.12", false, 0x4003, 6, {"connect 127.0.0.12 "}},
        {"a Harrier chosen by another user", "127.0.0.13", false, 0, 3, {}},
        {"a Harrier's first connection failed",
         "127.0.0.14",
         false,
         0x10003,
         4,
         {"connect 127.0.0.14 ", "release 127.0.0.14 "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString address = ip(c.ip);
        const auto [result, user] = connect(&address, c.force, c.connectAnswer);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(user.isEmpty()) << "no user name is known without a host-id answer";
        EXPECT_EQ(changes, c.changes);
    }
    EXPECT_EQ(connect(nullptr, false).first, 1u);
}

// The scan and user-interface controllers joined as the daemon joins them, with no bus and the
// settings in memory.
class ControllerAnswers : public ::testing::Test {
protected:
    ControllerAnswers() {
        ui.setScanController(&scan);
        scan.setUIController(&ui);
    }
    InMemoryMonitorConfig config;
    QVScanController scan{nullptr};
    QVXPCController xpc;
    QVUIController ui{&config, &xpc};
};

using ConnectionHostAnswers = ControllerAnswers;
using ScanHostAnswers = ControllerAnswers;

// What the connection handling asks the scan controller about the windows and the scan run: whether a
// new scanner may be added now and whether a scanner may be released for the computer's sleep.
TEST_F(ConnectionHostAnswers, NewDevicesAndSleepReleaseFollowTheWindowsThatAreOpen) {
    struct Case {
        const char* state;
        std::function<void()> open;
        bool canAdd;
        bool releaseForSleep;
    } cases[] = {
        {"idle", [] {}, true, false},
        {"the set-up wizard", [&] { ui.m_siWizardStatus = 1; }, true, false},
        {"scanning", [&] { ui.m_bIsScanning = true; }, false, false},
        {"an error window that keeps the job", [&] { ui.m_bErrorWindowOpen = true, ui.m_iWindowType = 5; },
         true, true},
        {"another error window", [&] { ui.m_bErrorWindowOpen = true, ui.m_iWindowType = 3; }, false, false},
        {"the crop message", [&] { ui.m_bCropMessageWindowOpen = true; }, false, false},
        {"the computer slept during a scan", [&] { scan.setAbsoluteError(); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        ui.m_siWizardStatus = 0;
        ui.m_bIsScanning = ui.m_bErrorWindowOpen = ui.m_bCropMessageWindowOpen = false;
        ui.m_iWindowType = 0;
        scan.m_bAbsoluteErr = false;
        c.open();
        EXPECT_EQ(scan.checkCanDeviceAdd(), c.canAdd);
        EXPECT_EQ(scan.checkDoReleaseDeviceSleep(), c.releaseForSleep);
    }
}

// The button thread's USB error watch counts only while the daemon is idle or one of the suite's
// windows is open, never during a scan, its processing or an error window.
TEST_F(ConnectionHostAnswers, TheUsbErrorWatchCountsOnlyOutsideScans) {
    connection::ConnectionHost& host = scan;
    struct Case {
        uint32_t status;
        bool scanOrProcessing;
        bool counts;
    } cases[] = {{0, false, true}, {0, true, false}, {1, false, true},  {6, false, true},
                 {7, true, false}, {8, false, true}, {9, false, false}, {12, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "status " << c.status << (c.scanOrProcessing ? " in a scan" : ""));
        ui.m_MonitorStatus = c.status;
        scan.m_bScanOrProcessing = c.scanOrProcessing;
        EXPECT_EQ(host.checkManagerStatusCanExecUSBError(), c.counts);
    }
}

TEST_F(ConnectionHostAnswers, TheScanRunsBatchAndServerAreSeen) {
    EXPECT_FALSE(scan.batchStarting()) << "no scan run";
    EXPECT_FALSE(scan.isImageProcessRunning());
    EXPECT_FALSE(scan.isHasDeviceConnected());
    EXPECT_FALSE(scan.isDeviceConnected(QString()));
    EXPECT_FALSE(scan.getIsDevOtherUsedErrOccur());
    struct Run : qv::resident::testing::QuietSession {
        bool batch = true;
        bool batchStarting() override { return batch; }
        bool isImageServerRunning() override { return true; }
    } run;
    scan.setScanSession(&run);
    EXPECT_TRUE(scan.batchStarting());
    EXPECT_TRUE(scan.isImageProcessRunning());
    run.batch = false;
    EXPECT_FALSE(scan.batchStarting());
    scan.setScanSession(nullptr);
}

// What the device layer asks of the scan's settings: the manual-combine choice follows the scan's
// destination and page size and the outside application's own scan settings; the pairing of the
// folder feed reads each document type's button definition.
TEST_F(ScanHostAnswers, ManualCombineAndButtonDefinitionComeFromTheScansSettings) {
    config.extensionApps[210] = {{"Application Bundle", "org.example.sender"}};
    struct Case {
        const char* name;
        int destination;
        int pageSize;
        QVariantMap appScanning; // empty: the application has no profile
        bool combine;
    } cases[] = {
        {"saved here, any size, no application profile", 0, 0, {}, true},
        {"sent to the scanner's network folder", 1, 0, {}, false},
        {"a fixed page size", 0, 9, {}, false},
        {"the application fixes the paper size", 0, 0, {{"PaperSize", 3}}, false},
        {"the application turns compositing off", 0, 0, {{"PaperSize", 0}, {"AutoComposite", 0}}, false},
        {"the application allows compositing", 0, 0, {{"PaperSize", 0}, {"AutoComposite", 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.extAppProfilesByBundle.clear();
        if (!c.appScanning.isEmpty())
            config.extAppProfilesByBundle["org.example.sender"] = {{"Scanning", c.appScanning}};
        scan.m_dictScanSettings = {
            {"Destination", c.destination},
            {"Page Size Code", c.pageSize},
            {"Application ID", 210},
            {qv::config::getDocTypeKeyString(2), QVariantMap{{"Button Defination", 1}}}};
        EXPECT_EQ(scan.manualCombineSelected(), c.combine);
    }
    EXPECT_EQ(scan.profileButtonDefinition(2), 1);
    EXPECT_EQ(scan.profileButtonDefinition(1), 0);
    EXPECT_EQ(scan.profileButtonDefinition(5), 0) << "only document types 1-4";
    // The wizard's state as the device layer sees it, and the tuning this host's USB stack uses.
    ui.m_siWizardStatus = 4;
    EXPECT_TRUE(scan.wizardRunningAtStatus4());
    ui.m_siWizardStatus = 3;
    EXPECT_FALSE(scan.wizardRunningAtStatus4());
    EXPECT_FALSE(scan.anyDeviceScanning()) << "no scan's device";
    // Hosts whose USB stack needs no tuning keep the full transfer size after an overrun.
    if (!connection::kImageTuningApplies) {
        scan.stepUpImageTransferWorkaround();
        EXPECT_EQ(scan.imageDataSizeFix(), 100);
    }
}

// The connection code reads the cloud mode from the cloud-mode file every program shares, and who
// holds the scanner from the occupancy state: nothing holds a scanner that is not there.
TEST_F(ScanHostAnswers, TheCloudModeIsTheCloudModeFiles) {
    connection::ConnectionHost& host = scan;
    qv::CloudModeFile file;
    ASSERT_TRUE(file.setMode(1)) << file.lastError().toStdString();
    EXPECT_EQ(host.cloudMode(), 1);
    EXPECT_EQ(scan.qCloudMode(), 1) << "the panel models read the same file";
    ASSERT_TRUE(file.setMode(2));
    EXPECT_EQ(host.cloudMode(), 0) << "only 1 is the cloud mode";
    ASSERT_TRUE(file.setMode(0));
    EXPECT_EQ(host.cloudMode(), 0);
    EXPECT_FALSE(host.isDeviceQCloudOccupied());
    EXPECT_FALSE(host.isDeviceQCloudEnabled());
    host.disconnectWifi({}); // without a network connection nothing is released
    // The panel models see the user-interface controller's paper-protection switch.
    ui.setRPPTemporaryDisabled(true);
    EXPECT_TRUE(scan.rppTemporaryDisabled());
    ui.setRPPTemporaryDisabled(false);
    EXPECT_FALSE(scan.rppTemporaryDisabled());
}

// A scanner that could not be added when it came (several scanners, the computer's sleep) is added
// once the daemon is asked to: only then, and only while new devices may be added.
TEST_F(UsbConnect, TheScannersLeftOutAreAddedWhenADeviceChangeIsNeeded) {
    auto scanner = std::make_shared<qv::scannersim::SimScanner>();
    scan.usbFilter()->add(scanner->config().productId, qv::device::QVProductFilter::Slot::SheetFed);
    ASSERT_EQ(scan.construct(), 0);
    std::thread plugger([&] { bus.plug(scanner); });
    plugger.join();
    ASSERT_TRUE(waitUntil([&] { return scan.activeDevice() != nullptr; }, 10000));
    ASSERT_EQ(scan.releaseUsbDevice(scan.activeDevice()), 0u);
    ASSERT_EQ(scan.activeDevice(), nullptr);

    scan.needAddDeviceByController();
    EXPECT_EQ(scan.activeDevice(), nullptr) << "no device change was asked for";
    scan.setNeedDeviceChangeByManyScanner();
    scan.needAddDeviceByController();
    EXPECT_TRUE(waitUntil([&] { return scan.activeDevice() != nullptr; }, 10000));
    ASSERT_NE(scan.usbConnection(), nullptr);
    EXPECT_FALSE(scan.usbConnection()->needDeviceChangeByManyScanner());
}

// A touch-panel scanner on USB: its panel state thread reads the wizard mode through the scan
// controller's profile exchange, the user-id notice the controller sends is what the button thread
// repeats to the scanner, an invalid user drops it, and the panel's continuous feed waits while the
// scan's error window is open.
TEST_F(UsbConnect, ThePanelScannersThreadsTalkThroughTheScanControllersExchange) {
    const qv::scannersim::SimConfig c = panelFamily(0x159F, "Quvindra Falcon ", "0H10", 7654323);
    auto panel = std::make_shared<qv::scannersim::TouchPanelSim>();
    std::mutex m;
    std::vector<std::pair<uint32_t, QByteArray>> asked; // guarded by m
    panel->setProfileResponder([&](uint32_t code, const std::vector<uint8_t>& request) {
        std::lock_guard l(m);
        asked.emplace_back(
            code, QByteArray(reinterpret_cast<const char*>(request.data()), qsizetype(request.size())));
        qv::scannersim::TouchPanelSim::ProfileReply reply;
        if (code == 10) reply.data = {2, 1}; // wizard mode 2: the panel asks for the computer
        return reply;
    });
    auto asks = [&](uint32_t code) {
        std::lock_guard l(m);
        QList<QByteArray> sent;
        for (const auto& [k, request] : asked)
            if (k == code) sent << request;
        return sent;
    };
    auto falcon = std::make_shared<qv::scannersim::SimScanner>(c);
    falcon->setExtension(panel);
    config.common[kComUserID] = "u-0042";
    ASSERT_NO_FATAL_FAILURE(plugAndOpen(falcon));
    ASSERT_EQ(int(scan.m_ucHardWareType), 17);
    auto* device = dynamic_cast<qv::device::QVDevCtlFalcon*>(scan.activeDevice());
    ASSERT_NE(device, nullptr);

    uint32_t mode = 0;
    EXPECT_EQ(scan.getWizardMode(&mode), 0u);
    EXPECT_EQ(mode, 2u);
    // The set-up wizard's window waits for the panel: the panel state thread starts.
    ui.doWithReceiveXPCMessage({{"ACTION", "ACTION_DAZU_WIZARD_STATE"},
                                {"SRC_NAME", "QVXPC_PROCESS_DAZU_WIZARD"},
                                {"WindowState", 4}});
    ASSERT_TRUE(device->LCDStatusThreadRunning());
    EXPECT_TRUE(waitUntil([&] { return device->LastLCDStatus() == 2; }, 30000))
        << "the panel state thread read the wizard mode through the scan controller";
    ui.doWithReceiveXPCMessage({{"ACTION", "ACTION_DAZU_WIZARD_STATE"},
                                {"SRC_NAME", "QVXPC_PROCESS_DAZU_WIZARD"},
                                {"WindowState", 0}});
    EXPECT_FALSE(device->LCDStatusThreadRunning());

    EXPECT_TRUE(scan.profileUserIdPayload().isEmpty()) << "no notice sent yet";
    EXPECT_EQ(scan.notifyScanner(true), 0u);
    const QList<QByteArray> notices = asks(4098);
    ASSERT_EQ(notices.size(), 1);
    const QVariantMap notice = QJsonDocument::fromJson(notices.front()).toVariant().toMap();
    EXPECT_EQ(notice.value("current_user_id").toString(), "u-0042");
    EXPECT_EQ(notice.value("host_address").toString(), "127.0.0.1");
    EXPECT_EQ(notice.value("host_port").toInt(), 53220) << "a scanner on USB has no trigger port";
    EXPECT_EQ(scan.profileUserIdPayload(), notices.front());
    // The button thread repeats the kept notice every 10 seconds without taking the device lock.
    ui.m_isUIDeviceConnected = true;
    EXPECT_TRUE(waitUntil([&] { return asks(4098).size() >= 2; }, 60000))
        << "the button thread's watch repeated the notice";
    EXPECT_EQ(asks(4098).back(), notices.front());

    scan.settingCommands()->NotifyInvalidScanner();
    EXPECT_EQ(asks(4100).size(), 1) << "the scanner hears that the user is no longer valid";
    EXPECT_TRUE(scan.profileUserIdPayload().isEmpty());
    config.common.erase(kComUserID);
    EXPECT_EQ(scan.notifyScanner(true), 1u) << "no user id, no notice";

    EXPECT_FALSE(scan.panelErrorPending());
    ui.setWindowTypeWhenWindowOpen(1);
    EXPECT_TRUE(scan.panelErrorPending()) << "the scan's error window is open";
    ui.setWindowTypeWhenWindowOpen(QVScanController::kWindowTypeContinueScan);
    EXPECT_FALSE(scan.panelErrorPending()) << "the continue-scan window is no error";
    ui.setWindowTypeWhenWindowClose();
    ui.m_isUIDeviceConnected = false;
    std::thread([&] { bus.unplug(falcon); }).join();
    ASSERT_TRUE(
        waitUntil([&] { return !scan.activeDevice() || !scan.activeDevice()->DeviceOpened(); }, 10000));
    scan.setActiveDevice(nullptr);
}

// The set-up wizard's scanner requests, answered on the bus to a scripted wizard: the search for the
// scanners set up on this network answers every second for ten seconds with the scanners of the
// wizard's model (the last report of a MAC address kept, those set up elsewhere left out), the
// panel state of the USB scanner is its wizard mode, and the cancel lets the scanner the question
// connected go again.
class WizardRequests : public UsbConnect {
protected:
    static void SetUpTestSuite() {
        QVXPCService::setProcessNameOverride("QVXPC_PROCESS_DEVICE", qv::testing::selfProcessName());
    }
    void SetUp() override {
        UsbConnect::SetUp();
        xpc.connectXPCService();
        ASSERT_TRUE(waitUntil([&] { return xpc.isConnected(); }, 10000));
        wizard = std::make_unique<qv::testing::BusPeer>(
            "QVDazuWizard", QStringList{"--name", "QVXPC_PROCESS_DAZU_WIZARD"}, "QVXPC_PROCESS_DEVICE");
        ASSERT_TRUE(wizard->ready());
    }
    void TearDown() override { xpc.disConnectXPCService(); }
    QString send(const QString& action, QVariantMap request = {}) {
        request.insert("ACTION", action);
        request.insert("SESSIONID", QString("w-%1").arg(++sessions));
        request.insert("SRC_NAME", "QVXPC_PROCESS_DAZU_WIZARD");
        ui.doWithReceiveXPCMessage(request);
        return request.value("SESSIONID").toString();
    }
    QList<QVariantMap> answers(const QString& action, const QString& session) {
        QList<QVariantMap> found;
        for (const QVariantMap& r : wizard->records(action + "_RE"))
            if (r.value("SESSIONID") == session) found << r;
        return found;
    }
    // The answer of a request (on the row of `replyAction` when its name is not the request's).
    QVariantMap answer(const QString& action, QVariantMap request = {}, QString replyAction = {}) {
        const QString session = send(action, std::move(request));
        if (replyAction.isEmpty()) replyAction = action;
        EXPECT_TRUE(waitUntil([&] { return !answers(replyAction, session).isEmpty(); }, 10000))
            << qUtf8Printable(action);
        const QList<QVariantMap> found = answers(replyAction, session);
        return found.isEmpty() ? QVariantMap() : found.front();
    }
    // The wizard's network searches find `found`; `searches` counts the fresh searches (mode 2, three
    // requests, list cleared) the wizard's steps start, `nullAddresses` those started with a null
    // address text, which the device finder refuses.
    void scriptWizardSearch(QVariantList found) {
        scan.setWifiSearch(
            [this](int mode, const QString& address, double, int count, bool clear) {
                if (mode == 2 && count == 3 && clear) ++searches;
                if (address.isNull()) ++nullAddresses;
                return 0u;
            },
            [found = std::move(found)] { return found; });
    }
    std::unique_ptr<qv::testing::BusPeer> wizard;
    int sessions = 0;
    std::atomic<int> searches{0};
    std::atomic<int> nullAddresses{0};
};

TEST_F(WizardRequests, SearchPanelStateAndCancelOfTheSetUpWizard) {
    const qv::scannersim::SimConfig c = panelFamily(0x159F, "Quvindra Falcon ", "0H10", 7654324);
    auto panel = std::make_shared<qv::scannersim::TouchPanelSim>();
    panel->setProfileResponder([](uint32_t code, const std::vector<uint8_t>&) {
        qv::scannersim::TouchPanelSim::ProfileReply reply;
        if (code == 10) reply.data = {3, 0};
        return reply;
    });
    auto falcon = std::make_shared<qv::scannersim::SimScanner>(c);
    falcon->setExtension(panel);
    const QVariantList found{QVariantMap{{"ProductID", "Quvindra Falcon "},
                                         {"MacAddress", "02:00:00:00:00:01"},
                                         {"Name", "first"},
                                         {"SerialNo", "SN-1"},
                                         {"DeviceWifiMode", 1}},
                             QVariantMap{{"ProductID", "Quvindra Falcon "},
                                         {"MacAddress", "02:00:00:00:00:02"},
                                         {"Name", "elsewhere"},
                                         {"SerialNo", "SN-2"},
                                         {"DeviceWifiMode", 32}},
                             QVariantMap{{"ProductID", "Quvindra Condor "},
                                         {"MacAddress", "02:00:00:00:00:03"},
                                         {"Name", "condor"},
                                         {"SerialNo", "SN-3"},
                                         {"DeviceWifiMode", 1}},
                             QVariantMap{{"ProductID", "Quvindra Falcon "},
                                         {"MacAddress", "02:00:00:00:00:01"},
                                         {"Name", "renamed"},
                                         {"SerialNo", "SN-1"},
                                         {"DeviceWifiMode", 1}}};
    scriptWizardSearch(found);
    ASSERT_NO_FATAL_FAILURE(plugAndOpen(falcon, true));

    EXPECT_EQ(answer("ACTION_DEVICE_LCD_TYPE", {{"DeviceType", 17}}).value("LCDStatus").toInt(), 0)
        << "no Wi-Fi setting controller yet";
    EXPECT_EQ(
        answer("ACTION_DEVICE_WIFI_CANCEL", {}, "ACTION_DEVICE_WIFI_CONNECT").value("ERROR_CODE").toInt(),
        33);

    const QString search = send("ACTION_DEVICE_BRACKEN_SEARCH", {{"DeviceType", 17}});
    ASSERT_NE(ui.wifiSettingController(), nullptr);
    EXPECT_TRUE(
        waitUntil([&] { return answers("ACTION_DEVICE_BRACKEN_SEARCH", search).size() == 10; }, 60000))
        << answers("ACTION_DEVICE_BRACKEN_SEARCH", search).size();
    const QList<QVariantMap> rounds = answers("ACTION_DEVICE_BRACKEN_SEARCH", search);
    ASSERT_EQ(rounds.size(), 10);
    EXPECT_EQ(searches.load(), 1);
    EXPECT_EQ(nullAddresses.load(), 0) << "no current scanner: the search goes out with the empty address";
    for (int i = 0; i < rounds.size(); ++i)
        EXPECT_EQ(rounds[i].value("SearchFinished").toInt(), i == 9 ? 1 : 0) << i;
    const QVariantList scanners = rounds.back().value("WifiScanners").toList();
    ASSERT_EQ(scanners.size(), 1);
    const QVariantMap s = scanners.front().toMap();
    EXPECT_EQ(s.value("Name").toString(), "renamed") << "the last report of a MAC address is kept";
    EXPECT_EQ(s.value("DeviceSerialNo").toString(), "SN-1");
    EXPECT_EQ(s.value("Type").toInt(), 2);
    EXPECT_EQ(s.value("DeviceType").toInt(), 17);

    // Without a network the search answers at once.
    ui.wifiSettingController()->setNetworkTypeForTest([] { return -1; });
    const QVariantMap offline = answer("ACTION_DEVICE_BRACKEN_SEARCH", {{"DeviceType", 17}});
    EXPECT_EQ(offline.value("ERROR_CODE").toInt(), 3);
    EXPECT_EQ(offline.value("SearchFinished").toInt(), 1);

    // The panel's wizard mode 3 is its set-up state 4; the scanner, let go before, is added for the
    // question.
    ASSERT_EQ(scan.releaseUsbDevice(scan.activeDevice()), 0u);
    ASSERT_EQ(scan.activeDevice(), nullptr);
    EXPECT_EQ(answer("ACTION_DEVICE_LCD_TYPE", {{"DeviceType", 17}}).value("LCDStatus").toInt(), 4);
    EXPECT_EQ(answer("ACTION_DEVICE_LCD_TYPE", {{"DeviceType", 19}}).value("LCDStatus").toInt(), 0)
        << "not the connected scanner's type";
    EXPECT_TRUE(ui.wifiSettingController()->needDisconnectDevice());
    ui.m_bWaitDeviceConnectWithUSB = true;
    EXPECT_EQ(
        answer("ACTION_DEVICE_WIFI_CANCEL", {}, "ACTION_DEVICE_WIFI_CONNECT").value("ERROR_CODE").toInt(), 0);
    EXPECT_FALSE(ui.m_bWaitDeviceConnectWithUSB.load());
    EXPECT_FALSE(ui.wifiSettingController()->needDisconnectDevice());
    EXPECT_EQ(scan.activeDevice(), nullptr) << "the scanner the question connected is let go";
    scan.setActiveDevice(nullptr);
}

// The set-up wizard connects a new touch-panel scanner over USB in its two steps: a scanner of
// another model is refused, the first step connects it for the question (the button watch leaves it
// alone while a step is under way) and a cancel lets it go, and the second step adds a scanner this
// computer has no record of yet, reserving it for the time of the addition.
TEST_F(WizardRequests, TheWizardConnectsAndAddsANewScannerOverUsb) {
    const qv::scannersim::SimConfig c = panelFamily(0x159F, "Quvindra Falcon ", "0H10", 7654325);
    auto panel = std::make_shared<qv::scannersim::TouchPanelSim>();
    panel->setProfileResponder([](uint32_t code, const std::vector<uint8_t>&) {
        qv::scannersim::TouchPanelSim::ProfileReply reply;
        if (code == 10) reply.data = {0, 0};
        return reply;
    });
    auto falcon = std::make_shared<qv::scannersim::SimScanner>(c);
    falcon->setExtension(panel);
    ASSERT_NO_FATAL_FAILURE(plugAndOpen(falcon));
    const std::optional<QString> serial = ScannerRecords::serialNoOfDevice(scan.activeDevice());
    ASSERT_TRUE(serial && !serial->isEmpty());
    EXPECT_FALSE(ui.m_isUIDeviceConnected.load()) << "a scanner without a record is not taken on arrival";
    EXPECT_EQ(config.devices.count(*serial), 0u);
    EXPECT_FALSE(scan.isWizardWifiSetting());

    const QVariantMap usb{{"ConnectionType", 3}, {"DeviceType", 17}, {"SyncProfile", 0}};
    QVariantMap other = usb;
    other.insert("DeviceType", 19);
    const QString refused = send("ACTION_DEVICE_WIFI_CONNECT", other);
    EXPECT_TRUE(scan.isWizardWifiSetting()) << "the step is queued";
    ASSERT_TRUE(waitUntil([&] { return !answers("ACTION_DEVICE_WIFI_CONNECT", refused).isEmpty(); }, 10000));
    const QVariantMap otherType = answers("ACTION_DEVICE_WIFI_CONNECT", refused).front();
    EXPECT_EQ(otherType.value("ERROR_CODE").toInt(), 3);
    EXPECT_EQ(otherType.value("CurrentDevice").toInt(), 17);
    EXPECT_FALSE(scan.isWizardWifiSetting());
    EXPECT_EQ(scan.activeDevice(), nullptr) << "the current scanner was let go for the question";

    QVariantMap first = answer("ACTION_DEVICE_WIFI_CONNECT", usb);
    EXPECT_EQ(first.value("ERROR_CODE").toInt(), 0);
    EXPECT_EQ(first.value("State").toInt(), 0);
    EXPECT_EQ(first.value("DeviceSerialNo").toString(), *serial);
    ASSERT_NE(scan.activeDevice(), nullptr);
    ASSERT_NE(ui.wifiSettingController(), nullptr);
    EXPECT_TRUE(ui.wifiSettingController()->needDisconnectDevice());
    EXPECT_EQ(
        answer("ACTION_DEVICE_WIFI_CANCEL", {}, "ACTION_DEVICE_WIFI_CONNECT").value("ERROR_CODE").toInt(), 0);
    EXPECT_EQ(scan.activeDevice(), nullptr) << "the cancel lets the wizard's scanner go";

    first = answer("ACTION_DEVICE_WIFI_CONNECT", usb);
    ASSERT_EQ(first.value("ERROR_CODE").toInt(), 0);
    QVariantMap add = usb;
    add.insert("SyncProfile", 1);
    const QVariantMap added = answer("ACTION_DEVICE_WIFI_CONNECT", add);
    EXPECT_EQ(added.value("ERROR_CODE").toInt(), 0);
    EXPECT_EQ(added.value("State").toInt(), 1);
    EXPECT_EQ(added.value("CurrentDevice").toInt(), 17);
    EXPECT_EQ(added.value("DeviceSerialNo").toString(), *serial);
    EXPECT_TRUE(added.contains("FirmVersion") && added.contains("IsDeviceSetupSkip"));
    EXPECT_EQ(config.devices.count(*serial), 1u) << "the new scanner got its record";
    EXPECT_TRUE(ui.m_isUIDeviceConnected.load());
    EXPECT_EQ(config.reserveCalls, 1);
    EXPECT_EQ(config.releaseCalls, 1);
    EXPECT_FALSE(ui.m_bWaitDeviceConnectWithUSB.load())
        << "only the addition takes a scanner without a record";
    EXPECT_FALSE(scan.isWizardWifiSetting());

    // The second step checks that the scanner it adds is the one the first step connected.
    ASSERT_EQ(ui.disconnectWithCurrentDevice(), 0u);
    EXPECT_EQ(answer("ACTION_DEVICE_WIFI_CONNECT", add).value("ERROR_CODE").toInt(), 18);

    // A scan in progress refuses the wizard at once.
    ui.m_bIsScanning = true;
    EXPECT_EQ(answer("ACTION_DEVICE_WIFI_CONNECT", usb).value("ERROR_CODE").toInt(), 1);
    ui.m_bIsScanning = false;
    ui.m_isUIDeviceConnected = false;
    unplugAndForget(falcon);
}

// The wizard's scanner over Wi-Fi is looked for by its serial number with fresh searches on a worker:
// a request without the number or without a network is answered at once, a cancel stops the search
// without an answer of it, and a scanner found that does not take the connection is let go.
TEST_F(WizardRequests, TheWizardsWifiScannerIsSearchedForByItsSerialNumber) {
    const QVariantList found{QVariantMap{{"ProductID", "Quvindra Falcon "},
                                         {"MacAddress", "02:00:00:00:00:01"},
                                         {"Name", "first"},
                                         {"SerialNo", "SN-1"},
                                         {"DeviceWifiMode", 1}}};
    scriptWizardSearch(found);
    scan.setWifiLinkFactory([] { return std::unique_ptr<qv::device::QVWifiScannerLink>(); });
    ASSERT_EQ(scan.construct(), 0);

    const QVariantMap wifi{{"ConnectionType", 1}, {"DeviceType", 17}, {"SyncProfile", 0}, {"SearchType", 1}};
    EXPECT_EQ(answer("ACTION_DEVICE_WIFI_CONNECT", wifi).value("ERROR_CODE").toInt(), 33)
        << "no serial number";
    ASSERT_NE(ui.wifiSettingController(), nullptr);
    QVariantMap absent = wifi;
    absent.insert("DeviceSerialNo", "SN-9");
    ui.wifiSettingController()->setNetworkTypeForTest([] { return -1; });
    EXPECT_EQ(answer("ACTION_DEVICE_WIFI_CONNECT", absent).value("ERROR_CODE").toInt(), 3) << "no network";
    ui.wifiSettingController()->setNetworkTypeForTest([] { return 0; });
    EXPECT_FALSE(scan.isWizardWifiSetting());

    const QString searching = send("ACTION_DEVICE_WIFI_CONNECT", absent);
    ASSERT_TRUE(waitUntil([&] { return searches.load() >= 1; }, 10000)) << "the worker searches";
    EXPECT_EQ(nullAddresses.load(), 0) << "no current scanner: the search goes out with the empty address";
    EXPECT_TRUE(scan.isWizardWifiSetting());
    EXPECT_EQ(
        answer("ACTION_DEVICE_WIFI_CANCEL", {}, "ACTION_DEVICE_WIFI_CONNECT").value("ERROR_CODE").toInt(), 0);
    EXPECT_FALSE(scan.isWizardWifiSetting()) << "the cancelled step is over";
    EXPECT_TRUE(answers("ACTION_DEVICE_WIFI_CONNECT", searching).isEmpty())
        << "a cancelled search answers nothing";

    QVariantMap known = wifi;
    known.insert("DeviceSerialNo", "SN-1");
    const QVariantMap refused = answer("ACTION_DEVICE_WIFI_CONNECT", known);
    EXPECT_EQ(refused.value("ERROR_CODE").toInt(), 5) << "found, but the connection failed";
    EXPECT_EQ(refused.value("State").toInt(), 0);
    EXPECT_TRUE(refused.value("DeviceSerialNo").toString().isEmpty());
    EXPECT_FALSE(ui.wifiSettingController()->needDisconnectDevice());
    EXPECT_FALSE(scan.isWizardWifiSetting());
    QVariantMap add = known;
    add.insert("SyncProfile", 1);
    EXPECT_EQ(answer("ACTION_DEVICE_WIFI_CONNECT", add).value("ERROR_CODE").toInt(), 33)
        << "nothing was connected to add";
}

// A touch-panel scanner whose panel still shows its own set-up (wizard mode 2) when the wizard adds
// it: the addition ends the panel's set-up (mode 16), reads the scanner's modes anew and tells the
// wizard that the set-up step is skipped.
TEST_F(WizardRequests, TheAdditionEndsThePanelsOwnSetUp) {
    const qv::scannersim::SimConfig c = panelFamily(0x159F, "Quvindra Falcon ", "0U10", 7654326);
    auto panel = std::make_shared<qv::scannersim::TouchPanelSim>();
    std::mutex m;
    QList<QByteArray> modesSet; // guarded by m
    panel->setProfileResponder([&](uint32_t code, const std::vector<uint8_t>& request) {
        qv::scannersim::TouchPanelSim::ProfileReply reply;
        if (code == 10) reply.data = {2, 0};
        if (code == 4106) {
            std::lock_guard l(m);
            modesSet << QByteArray(reinterpret_cast<const char*>(request.data()), qsizetype(request.size()));
        }
        return reply;
    });
    auto falcon = std::make_shared<qv::scannersim::SimScanner>(c);
    falcon->setExtension(panel);
    ASSERT_NO_FATAL_FAILURE(plugAndOpen(falcon));

    const QVariantMap usb{{"ConnectionType", 3}, {"DeviceType", 17}, {"SyncProfile", 0}};
    ASSERT_EQ(answer("ACTION_DEVICE_WIFI_CONNECT", usb).value("ERROR_CODE").toInt(), 0);
    // The panel is in use by its own set-up (held by a tool, the panel bit), as the watch reads it.
    falcon->setHardwareStatusByte(16, 0x50);
    falcon->setHardwareStatusByte(20, 0x80);
    ui.m_isUIDeviceConnected = true;
    ASSERT_TRUE(waitUntil([&] { return scan.occupancy(connection::isPanelOccupy); }, 30000));
    QVariantMap add = usb;
    add.insert("SyncProfile", 1);
    const QVariantMap added = answer("ACTION_DEVICE_WIFI_CONNECT", add);
    EXPECT_EQ(added.value("ERROR_CODE").toInt(), 0);
    EXPECT_EQ(added.value("IsDeviceSetupSkip").toInt(), 1);
    EXPECT_FALSE(ui.m_bIsDeviceSetupSkip) << "told once";
    {
        std::lock_guard l(m);
        ASSERT_EQ(modesSet.size(), 1);
        uint32_t mode = 0;
        ASSERT_EQ(modesSet.front().size(), qsizetype(sizeof mode));
        std::memcpy(&mode, modesSet.front().constData(), sizeof mode);
        EXPECT_EQ(mode, 16u) << "the end of the panel's set-up";
    }
    ui.m_isUIDeviceConnected = false;
    unplugAndForget(falcon);
}

// The wizard asks whether the Harrier on USB can be set up: it is connected for the question and let
// go again, and only a yes is answered.
TEST_F(WizardRequests, TheHarrierOnUsbIsCheckedAndLetGo) {
    const qv::scannersim::SimConfig c = panelFamily(0x031A, "Quvindra Harrier", "0A10", 7654327);
    auto harrier = panelScanner(c);
    ASSERT_NO_FATAL_FAILURE(plugAndOpen(harrier));

    const QVariantMap yes = answer("ACTION_DEVICE_IS_CONNECT", {{"DeviceType", 51}});
    EXPECT_EQ(yes.value("ERROR_CODE").toInt(), 0);
    EXPECT_EQ(yes.value("BConnect").toInt(), 0);
    EXPECT_EQ(yes.value("DeviceType").toInt(), 51);
    EXPECT_EQ(scan.activeDevice(), nullptr) << "the check only looks";
    EXPECT_FALSE(ui.wifiSettingController()->isAddOrCheckRunning());
    unplugAndForget(harrier);
}

// A Harrier on USB that already holds profiles of other computers: the store's records of them, or
// the number the scanner reported when it was last connected, over 99 refuse it (and it is let go);
// 99 let it be added, and the addition tells the wizard about the Harrier family's profiles.
TEST_F(WizardRequests, AHarrierWithTooManyProfilesOfOtherComputersIsNotAdded) {
    const qv::scannersim::SimConfig c = panelFamily(0x031A, "Quvindra Harrier", "0A10", 7654328);
    auto harrier = panelScanner(c);
    ASSERT_NO_FATAL_FAILURE(plugAndOpen(harrier));
    const std::optional<QString> serial = ScannerRecords::serialNoOfDevice(scan.activeDevice());
    ASSERT_TRUE(serial && !serial->isEmpty());
    config.common[kComUserID] = "this-host";
    config.common[kComUserColor] = 5;
    // `others` profiles of another computer and one of this one listed for the scanner.
    auto listProfiles = [&](int others) {
        config.profileList.clear();
        QVariantList ids;
        for (int i = 0; i <= others; ++i) {
            const QString id = QString("p-%1").arg(i);
            config.profileList << QVariantMap{{"ProfileID", id},
                                              {"UserID", i == 0 ? "this-host" : "other-host"}};
            ids << id;
        }
        config.devices[*serial][kDevProfiles] = ids;
    };
    const QVariantMap usb{{"ConnectionType", 3}, {"DeviceType", 51}, {"SyncProfile", 0}};
    struct Case {
        const char* what;
        int listed, reported, code;
    } cases[] = {{"100 listed", 100, 0, 15}, {"100 reported", 0, 100, 15}, {"99 listed", 99, 0, 0}};
    for (const Case& k : cases) {
        listProfiles(k.listed);
        config.devices[*serial][kDevOtherProfilesCount] = k.reported;
        config.lastConnectedSerial = *serial;
        const QVariantMap first = answer("ACTION_DEVICE_WIFI_CONNECT", usb);
        EXPECT_EQ(first.value("ERROR_CODE").toInt(), k.code) << k.what;
        EXPECT_EQ(scan.activeDevice() != nullptr, k.code == 0) << k.what << ": refused means let go";
        EXPECT_EQ(first.contains("IsShowModeView"), k.code == 0) << k.what;
        if (k.code == 0) {
            EXPECT_FALSE(first.value("IsShowModeView").toBool()) << "the scanner asks for no authentication";
            EXPECT_EQ(first.value("ProfileColor").toInt(), 5) << "another computer's profiles: its colour";
        }
    }

    // A second Harrier and a Falcon stored; the store made default profiles meanwhile.
    config.devices[*serial][kDevDeviceType] = 51;
    config.devices["H-2"][kDevDeviceType] = 51;
    config.devices["F-1"][kDevDeviceType] = 17;
    config.common[kComProfileSync] = 1;
    config.devices[*serial][kDevAEDevice] = 0;
    ui.m_isShowDefaultProfileMessage = true;
    QVariantMap add = usb;
    add.insert("SyncProfile", 1);
    const QVariantMap added = answer("ACTION_DEVICE_WIFI_CONNECT", add);
    ASSERT_EQ(added.value("ERROR_CODE").toInt(), 0);
    EXPECT_EQ(added.value("TamarackCount").toInt(), 2);
    EXPECT_EQ(added.value("ISSync").toInt(), 1);
    EXPECT_FALSE(added.value("ShowMessage").toBool()) << "two Harriers kept in sync import nothing";
    EXPECT_EQ(added.value("CreateDefaultProfile").toInt(), 1);
    EXPECT_FALSE(ui.m_isShowDefaultProfileMessage.load()) << "the message is the wizard's, once";
    EXPECT_EQ(added.value("IsAreaFHK").toInt(), 0) << "never for a Harrier";
    for (const char* key : {"QuvindraConnectionMethod", "FirmVersion", "IP", "WifiDisableMode", "AEDevice"})
        EXPECT_TRUE(added.contains(key)) << key;
    EXPECT_FALSE(added.contains("StartupMode")) << "a Harrier has no quick mode";
    ui.m_isUIDeviceConnected = false;
    unplugAndForget(harrier);
}

namespace {

// A pinger that starts and sends but never hears an answer.
struct SilentPinger : qv::resident::scan::PingHelper {
    std::shared_ptr<std::atomic<int>> sent;
    explicit SilentPinger(std::shared_ptr<std::atomic<int>> s) : sent(std::move(s)) {}
    void start(const QString& host, Delegate d) override { d.started(host); }
    void sendPing() override { ++*sent; }
    void stop() override {}
};

// The Wi-Fi details a touch-panel scanner reports (its reply from offset 20): joined to "Office"
// with `address`.
std::vector<uint8_t> wifiDetail(const char* address, const char* ssid = "Office") {
    std::vector<uint8_t> d(560, 0);
    std::memcpy(&d[184], ssid, strlen(ssid));
    std::memcpy(&d[424], address, strlen(address));
    d[116] = 1;
    d[348] = 70;
    return d;
}

} // namespace

// The wizard pings the network address of the USB scanner it is setting up: without "IsNeedPing"
// it is not pinged, the loopback answers, a silent address is asked twenty times before it counts
// as unreachable (then the scanner's network is in the answer), a name is never pinged, and two
// scanners on USB are refused.
TEST_F(WizardRequests, ThePingOfTheUsbScannersNetworkAddress) {
    const qv::scannersim::SimConfig c = panelFamily(0x159F, "Quvindra Falcon ", "0H10", 7654329);
    auto panel = std::make_shared<qv::scannersim::TouchPanelSim>();
    auto falcon = std::make_shared<qv::scannersim::SimScanner>(c);
    falcon->setExtension(panel);
    ASSERT_NO_FATAL_FAILURE(plugAndOpen(falcon));
    const std::optional<QString> serial = ScannerRecords::serialNoOfDevice(scan.activeDevice());
    ASSERT_TRUE(serial && !serial->isEmpty());
    ui.m_isUIDeviceConnected = true;
    panel->setSetupReply(260, 0, {0, 0, 0, 0}); // joined to an access point
    panel->setSetupReply(7, 0, wifiDetail("127.0.0.1"));

    const QVariantMap unasked = answer("ACTION_DEVICE_PING_NETWORK", {{"IsNeedPing", 0}});
    EXPECT_EQ(unasked.value("ERROR_CODE", -1).toInt(), 0);
    EXPECT_EQ(unasked.value("DeviceSerialNo").toString(), *serial);
    EXPECT_EQ(unasked.value("DeviceType").toInt(), 17);
    EXPECT_FALSE(unasked.value("IsNeedSetWeChat").toBool()) << "not a scanner of the messenger's region";
    EXPECT_FALSE(unasked.contains("SSID")) << "the network is told only when something failed";
    const QVariantMap network = answer("ACTION_DEVICE_GET_SSID");
    EXPECT_EQ(network.value("SSID").toString(), "Office");
    EXPECT_EQ(network.value("ConnectStatus").toInt(), 1);

    qv::resident::scan::PingProc probe;
    probe.runWithHostName("127.0.0.1", 1, 0.5);
    if (!probe.theTryTrace().startsWith("failed:")) {
        EXPECT_EQ(answer("ACTION_DEVICE_PING_NETWORK", {{"IsNeedPing", 1}}).value("ERROR_CODE", -1).toInt(),
                  0)
            << "the loopback answers";
    }

    auto sent = std::make_shared<std::atomic<int>>(0);
    ASSERT_NE(ui.wifiSettingController(), nullptr);
    ui.wifiSettingController()->setPingHelperFactory([sent] { return std::make_unique<SilentPinger>(sent); });
    const QString silent = send("ACTION_DEVICE_PING_NETWORK", {{"IsNeedPing", 1}});
    ASSERT_TRUE(waitUntil([&] { return !answers("ACTION_DEVICE_PING_NETWORK", silent).isEmpty(); }, 60000));
    const QVariantMap unreachable = answers("ACTION_DEVICE_PING_NETWORK", silent).front();
    EXPECT_EQ(unreachable.value("ERROR_CODE", -1).toInt(), 1);
    EXPECT_EQ(sent->load(), 20) << "ten requests, then ten more";
    EXPECT_EQ(unreachable.value("SSID").toString(), "Office");
    EXPECT_EQ(unreachable.value("RSSI").toInt(), 70);
    EXPECT_EQ(unreachable.value("QuvindraConnectionMethod").toInt(), 0);

    // A request the wizard cancels answers nothing.
    const QString cancelled = send("ACTION_DEVICE_PING_NETWORK", {{"IsNeedPing", 1}});
    ASSERT_TRUE(waitUntil([&] { return sent->load() > 20; }, 10000));
    EXPECT_EQ(
        answer("ACTION_DEVICE_WIFI_CANCEL", {}, "ACTION_DEVICE_WIFI_CONNECT").value("ERROR_CODE").toInt(), 0);
    EXPECT_TRUE(answers("ACTION_DEVICE_PING_NETWORK", cancelled).isEmpty());

    for (const char* address : {"scanner.example.invalid", ""}) {
        panel->setSetupReply(7, 0, wifiDetail(address));
        const int before = sent->load();
        EXPECT_EQ(answer("ACTION_DEVICE_PING_NETWORK", {{"IsNeedPing", 1}}).value("ERROR_CODE", -1).toInt(),
                  1)
            << address;
        EXPECT_EQ(sent->load(), before) << address << " is not pinged";
    }

    qv::scannersim::SimConfig other = panelFamily(0x159F, "Quvindra Falcon ", "0H10", 7654330);
    other.locationId = 0x14200000; // on a port of its own
    auto second = std::make_shared<qv::scannersim::SimScanner>(other);
    std::thread([&] { bus.plug(second); }).join();
    ASSERT_TRUE(waitUntil([&] { return scan.usbDeviceList().size() == 2; }, 10000));
    EXPECT_EQ(answer("ACTION_DEVICE_PING_NETWORK", {{"IsNeedPing", 0}}).value("ERROR_CODE", -1).toInt(), 4);
    ui.m_isUIDeviceConnected = false;
    std::thread([&] {
        bus.unplug(second);
        bus.unplug(falcon);
    }).join();
    scan.setActiveDevice(nullptr);
}

// The ping tells the wizard to offer the messenger profile only for a panel scanner of the
// messenger's region that the wizard set up, joined to a named access point by its own set-up.
TEST_F(WizardRequests, TheMessengerStepIsOfferedForAScannerOfItsRegionOnItsOwnAccessPoint) {
    const qv::scannersim::SimConfig c = panelFamily(0x159F, "Quvindra Falcon ", "0H10", 7654332);
    auto panel = std::make_shared<qv::scannersim::TouchPanelSim>();
    auto falcon = std::make_shared<qv::scannersim::SimScanner>(c);
    falcon->eeprom()[119] = 7; // the region with the messenger
    falcon->setExtension(panel);
    ASSERT_NO_FATAL_FAILURE(plugAndOpen(falcon));
    ui.m_isUIDeviceConnected = true;

    struct Case {
        const char* what;
        uint8_t wifiMode; // 0: joined by the scanner's own set-up
        const char* ssid;
        int setupSkip;
        bool offered;
    } cases[] = {
        {"set up by the wizard on a named access point", 0, "Office", 1, true},
        {"the wizard's set-up was not skipped", 0, "Office", 0, false},
        {"joined by another method", 1, "Office", 1, false},
        {"no access point name", 0, "", 1, false},
    };
    for (const Case& k : cases) {
        panel->setSetupReply(260, 0, {k.wifiMode, 0, 0, 0});
        panel->setSetupReply(7, 0, wifiDetail("127.0.0.1", k.ssid));
        const QVariantMap reply =
            answer("ACTION_DEVICE_PING_NETWORK", {{"IsNeedPing", 0}, {"IsDeviceSetupSkip", k.setupSkip}});
        EXPECT_EQ(reply.value("ERROR_CODE", -1).toInt(), 0) << k.what;
        EXPECT_EQ(reply.value("DeviceType").toInt(), 17) << k.what;
        EXPECT_EQ(reply.value("IsNeedSetWeChat").toBool(), k.offered) << k.what;
    }
    ui.m_isUIDeviceConnected = false;
    unplugAndForget(falcon);
}

// The messenger profile is switched on the connected panel scanner while it is reserved, and a
// certificate file reaches the scanner only when its name fits its kind and its size is 1 byte to
// 1 MiB; the password never comes back in the answer.
TEST_F(WizardRequests, TheMessengerProfileAndTheCertificateGoToTheConnectedScanner) {
    const qv::scannersim::SimConfig c = panelFamily(0x159F, "Quvindra Falcon ", "0H10", 7654331);
    auto panel = std::make_shared<qv::scannersim::TouchPanelSim>();
    std::mutex m;
    QList<QByteArray> switched; // guarded by m
    std::atomic<uint32_t> switchResult{0};
    panel->setProfileResponder([&](uint32_t code, const std::vector<uint8_t>& request) {
        qv::scannersim::TouchPanelSim::ProfileReply reply;
        if (code == 4107) {
            std::lock_guard l(m);
            switched << QByteArray(reinterpret_cast<const char*>(request.data()), qsizetype(request.size()));
            reply.operateResult = switchResult;
        }
        return reply;
    });
    auto falcon = std::make_shared<qv::scannersim::SimScanner>(c);
    falcon->setExtension(panel);
    ASSERT_NO_FATAL_FAILURE(plugAndOpen(falcon));

    EXPECT_EQ(answer("ACTION_DEVICE_ENABLE_WECHAT_PROFILE").value("ERROR_CODE", -1).toInt(), 0);
    {
        std::lock_guard l(m);
        ASSERT_EQ(switched.size(), 1);
        uint32_t value = 0;
        ASSERT_EQ(switched.front().size(), qsizetype(sizeof value));
        std::memcpy(&value, switched.front().constData(), sizeof value);
        EXPECT_EQ(value, 1u);
    }
    EXPECT_EQ(config.reserveCalls, 1);
    EXPECT_EQ(config.releaseCalls, 1);
    switchResult = 5;
    EXPECT_EQ(answer("ACTION_DEVICE_ENABLE_WECHAT_PROFILE").value("ERROR_CODE", -1).toInt(), 1)
        << "the scanner refused";
    EXPECT_EQ(config.releaseCalls, 2) << "released after a refusal too";
    config.reserveResult = 1;
    EXPECT_EQ(answer("ACTION_DEVICE_ENABLE_WECHAT_PROFILE").value("ERROR_CODE", -1).toInt(), 1)
        << "not reserved";
    config.reserveResult = 0;

    // The certificate is the home application's request, answered to it.
    qv::testing::BusPeer home("QuvindraDazuMain", QStringList{"--name", "QVXPC_PROCESS_DAZU"},
                              "QVXPC_PROCESS_DEVICE");
    ASSERT_TRUE(home.ready());
    auto registerCert = [&](const QVariantMap& certificate) {
        const QString session = QString("h-%1").arg(++sessions);
        ui.doWithReceiveXPCMessage({{"ACTION", "ACTION_DEVICE_CERT_REGISTER"},
                                    {"SESSIONID", session},
                                    {"SRC_NAME", "QVXPC_PROCESS_DAZU"},
                                    {"Certificate", certificate}});
        std::optional<QVariantMap> found;
        EXPECT_TRUE(waitUntil(
            [&] {
                for (const QVariantMap& r : home.records("ACTION_DEVICE_CERT_REGISTER_RE"))
                    if (r.value("SESSIONID") == session) found = r;
                return found.has_value();
            },
            10000));
        return found.value_or(QVariantMap());
    };
    QTemporaryDir dir;
    auto file = [&](const QString& name, qint64 size) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'c'));
        return path;
    };
    struct Case {
        QString path;
        int kind;
        int code;
    } cases[] = {
        {"", 2, -50},
        {dir.filePath("absent.pem"), 2, -1},
        {dir.path(), 2, -1},
        {file("ca.Pem", 10), 2, -2},
        {file("ca.pem.txt", 10), 2, -2},
        {file("client.p12", 10), 2, -2},
        {file("ca.pem", 10), 3, -2},
        {file("empty.PEM", 0), 2, -3},
        {file("big.CRT", (1 << 20) + 1), 2, -3},
        {file("exact.PEM", 1 << 20), 2, 0},
        {file("client.pfx", 10), 1, 0},
        {file("caPEM", 10), 2, 0},
    };
    const auto registrations = [&] {
        int n = 0;
        for (const auto& r : panel->setupRequests())
            n += r.size() >= 24 && (uint32_t(r[20]) | uint32_t(r[21]) << 8 | uint32_t(r[22]) << 16 |
                                    uint32_t(r[23]) << 24) == 4108u;
        return n;
    };
    for (const Case& k : cases) {
        const int before = registrations();
        const QVariantMap reply =
            registerCert({{"type", k.kind}, {"Path", k.path}, {"Password", "cert-secret"}});
        EXPECT_EQ(reply.value("ERROR_CODE", 99).toInt(), k.code)
            << qUtf8Printable(k.path) << " kind " << k.kind;
        EXPECT_EQ(registrations() - before, k.code == 0 ? 1 : 0) << qUtf8Printable(k.path);
        EXPECT_FALSE(reply.value("Certificate").toMap().contains("Password"));
    }
    // The wizard sends the certificate's keys alone and gets its answer itself, without the password.
    const QVariantMap fromWizard = answer("ACTION_DEVICE_CERT_REGISTER",
                                          {{"type", 2}, {"Path", file("wizard.pem", 10)}, {"Password", ""}});
    EXPECT_EQ(fromWizard.value("ERROR_CODE", 99).toInt(), 0);
    EXPECT_FALSE(fromWizard.contains("Password"));
    unplugAndForget(falcon);
}

// A Plover added over USB: its quick mode is the wizard's start-up mode and is kept in its record.
TEST_F(WizardRequests, APloversQuickModeIsKeptAsItsStartUpMode) {
    const qv::scannersim::SimConfig c = panelFamily(0x162C, "Quvindra Plover ", "0H10", 7654332);
    auto plover = panelScanner(c);
    ASSERT_NO_FATAL_FAILURE(plugAndOpen(plover));
    auto* device = dynamic_cast<qv::device::QVDevCtlFalcon*>(scan.activeDevice());
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->SetQuickMode(2), 0u);
    const std::optional<QString> serial = ScannerRecords::serialNoOfDevice(scan.activeDevice());
    ASSERT_TRUE(serial && !serial->isEmpty());

    const QVariantMap usb{{"ConnectionType", 3}, {"DeviceType", 50}, {"SyncProfile", 0}};
    ASSERT_EQ(answer("ACTION_DEVICE_WIFI_CONNECT", usb).value("ERROR_CODE").toInt(), 0);
    QVariantMap add = usb;
    add.insert("SyncProfile", 1);
    const int saves = config.saves;
    const QVariantMap added = answer("ACTION_DEVICE_WIFI_CONNECT", add);
    ASSERT_EQ(added.value("ERROR_CODE").toInt(), 0);
    EXPECT_EQ(added.value("StartupMode", -1).toInt(), 2);
    EXPECT_EQ(config.deviceValue(kDevStartMode, *serial).toInt(), 2);
    EXPECT_GT(config.saves, saves) << "the record is saved";
    EXPECT_FALSE(added.contains("TamarackCount"));
    EXPECT_EQ(added.value("CreateDefaultProfile", -1).toInt(), 0);
    ui.m_isUIDeviceConnected = false;
    unplugAndForget(plover);
}

// The wizard's questions after a USB set-up: whether the cable is out, whether the scanner has Wi-Fi
// settings (it joins a network by itself and has the network's name), and the privacy mode written
// to the attached scanner it names; a scanner not connected answers 2.
TEST_F(WizardRequests, CableNetworkAndPrivacyQuestionsOfTheWizard) {
    const qv::scannersim::SimConfig c = panelFamily(0x159F, "Quvindra Falcon ", "0H10", 7654331);
    auto falcon = std::make_shared<qv::scannersim::SimScanner>(c);
    auto panel = std::make_shared<qv::scannersim::TouchPanelSim>();
    falcon->setExtension(panel);
    scan.setWifiLinkFactory([] { return std::unique_ptr<qv::device::QVWifiScannerLink>(); });
    ASSERT_EQ(scan.construct(), 0);
    EXPECT_EQ(answer("ACTION_DEVICE_IS_USB_CABLE_REMOVE").value("IsRemove", -1).toInt(), 1)
        << "nothing on USB";
    EXPECT_EQ(answer("ACTION_RED_SETVIEW_NEXT_CLICK", {{"DeviceSerialNo", "SN-X"}, {"IsPrivacyMode", true}})
                  .value("ERROR_CODE", -1)
                  .toInt(),
              2)
        << "no scanner attached";
    ASSERT_NO_FATAL_FAILURE(plugAndOpen(falcon));
    EXPECT_EQ(answer("ACTION_DEVICE_IS_USB_CABLE_REMOVE").value("IsRemove", -1).toInt(), 0);

    // Wi-Fi mode 0 (joins a network) or 1, then the details' network name; mode 3 is no network use.
    struct Case {
        uint8_t mode;
        const char* ssid;
        int answer;
    };
    for (const Case& k : {Case{0, "Office", 0}, Case{1, "Office", 1}, Case{0, "", 1}, Case{3, "Office", 1}}) {
        panel->setSetupReply(260, 0, {k.mode, 0, 0, 0});
        std::vector<uint8_t> details(560, 0);
        std::memcpy(&details[184], k.ssid, strlen(k.ssid));
        panel->setSetupReply(7, 0, details);
        EXPECT_EQ(answer("ACTION_DEVICE_IS_NETWORK_AVAILABLE").value("ERROR_CODE", -1).toInt(), k.answer)
            << int(k.mode) << " " << k.ssid;
    }
    EXPECT_EQ(
        answer("ACTION_RED_SETVIEW_NEXT_CLICK", {{"DeviceSerialNo", "SN-X"}}).value("ERROR_CODE", -1).toInt(),
        2)
        << "not the attached scanner";
    EXPECT_EQ(answer("ACTION_RED_SETVIEW_NEXT_CLICK").value("ERROR_CODE", -1).toInt(), 2)
        << "no serial number";
    unplugAndForget(falcon);
    EXPECT_TRUE(waitUntil([&] { return scan.usbDeviceList().empty(); }, 10000));
    EXPECT_EQ(answer("ACTION_DEVICE_IS_USB_CABLE_REMOVE").value("IsRemove", -1).toInt(), 1);
}

// The privacy mode reaches the Harrier on USB as its profile save mode, with the scanner held by the
// tool around it.
TEST_F(WizardRequests, ThePrivacyModeIsTheHarriersProfileSaveMode) {
    const qv::scannersim::SimConfig c = panelFamily(0x031A, "Quvindra Harrier", "0A10", 7654332);
    auto harrier = std::make_shared<qv::scannersim::SimScanner>(c);
    auto panel = std::make_shared<qv::scannersim::TouchPanelSim>();
    // The panel's answers outlive the test on the scanner's threads: what they record is shared.
    struct Posted {
        std::mutex m;
        QList<QVariantMap> applied; // guarded by m
    };
    auto posted = std::make_shared<Posted>();
    panel->setAppPostResponder([posted](uint32_t, const std::vector<uint8_t>& message) {
        const QVariantMap doc =
            QJsonDocument::fromJson(
                QByteArray(reinterpret_cast<const char*>(message.data()), int(message.size())))
                .toVariant()
                .toMap();
        std::lock_guard l(posted->m);
        if (doc.value("mode") == "apply") posted->applied << doc;
        return qv::scannersim::TouchPanelSim::AppReply{0, {'{', '}'}};
    });
    harrier->setExtension(panel);
    ASSERT_NO_FATAL_FAILURE(plugAndOpen(harrier));
    const std::optional<QString> serial = ScannerRecords::serialNoOfDevice(scan.activeDevice());
    ASSERT_TRUE(serial && !serial->isEmpty());
    scan.m_serialByType[51] = *serial;

    for (const bool privacy : {true, false}) {
        EXPECT_EQ(
            answer("ACTION_RED_SETVIEW_NEXT_CLICK", {{"DeviceSerialNo", *serial}, {"IsPrivacyMode", privacy}})
                .value("ERROR_CODE", -1)
                .toInt(),
            0)
            << privacy;
        std::lock_guard l(posted->m);
        ASSERT_FALSE(posted->applied.isEmpty());
        EXPECT_EQ(posted->applied.back()
                      .value("parameters")
                      .toMap()
                      .value("eep")
                      .toMap()
                      .value("profile_save_mode")
                      .toInt(),
                  privacy ? 1 : 0);
    }
    unplugAndForget(harrier);
}
