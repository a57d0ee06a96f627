// The network scanner's connection of the scan controller against the network scanner simulator's
// TCP personas: connecting and disconnecting one found scanner, the refusals, the signal read and
// the framework's events.
#include "WifiConnection.h"

#include "ConnTestSupport.h"
#include "ConnectionFixture.h"
#include "SettingCommands.h"
#include "WifiAutoConnect.h"

#include "qv/device/QVPCWIFIFrmwkLink.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv::resident::connection::test {
namespace {

using namespace wifikey;
using conntest::Persona;

constexpr uint64_t kHostId = 0x00C0FFEE00000001ull;

// Stands in for the daemon around the connection: the overrides record the call or answer from a
// field the test sets. Nothing is carried out, so a started auto-connect ends as an entry in the
// vectors and no search follows.
class WifiHost : public RecordingHost {
public:
    bool singleOccupied() override { return single; }
    void deviceChangeWifiSingleOccupy(const QVariantMap& r) override { singleReports.push_back(r); }
    void sendNotificationToMonitor(uint32_t code, const QVariantMap& info) override {
        notifications.emplace_back(code, info);
    }
    void startAutoConnect(const QVariantMap& info, bool, int type) override {
        // Count and type are kept apart, so a test can check either that no start happened or the
        // exact sequence of types, such as {1, 0}.
        ++autoConnectStarts;
        autoConnectTypes.push_back(type);
        autoConnectInfos.push_back(info);
    }
    // The connection under test answers for the Wi-Fi side; `wifiOpen` stands for another primary.
    bool wifiPrimaryOpen() override { return wifiOpen || (wifi && wifi->primaryOpen()); }
    bool continueScanWindowOpen() override { return continueOpen; }
    // Only type 12 is answered from windowType. A query for another type reads 0, so setting the
    // window type cannot change an unrelated setting.
    int scanIntValue(int type) override { return type == 12 ? windowType : 0; }
    // Not owned. SetUp sets it once the connection exists and TearDown clears it before the
    // connection is destroyed, which is why wifiPrimaryOpen() checks for null.
    QVWifiConnection* wifi = nullptr;
    bool continueOpen = false;
    int windowType = 0;
    bool single = false;
    std::vector<QVariantMap> singleReports;
    std::vector<std::pair<uint32_t, QVariantMap>> notifications;
    std::vector<int> autoConnectTypes;
    std::vector<QVariantMap> autoConnectInfos;
};

class WifiConnectionTest : public conntest::Fixture {
public:
    qv::ManualClock clock;
    scannersim::SimBus bus;
    WifiHost host;
    ForwardingScanHost scanHost;
    // The drivers take the bus, the scan host and the clock in their initialisers, so those
    // members have to stay declared above them. Members are destroyed in reverse order, so the
    // drivers also go before what they were given.
    device::QVUSBDriver driver1{bus, &scanHost, &clock};
    device::QVUSBDriver driver2{bus, &scanHost, &clock};
    std::unique_ptr<QVUsbConnection> usb;
    std::unique_ptr<QVWifiConnection> wifi;

    void SetUp() override {
        conntest::Fixture::SetUp();
        // A trace left by an earlier run could satisfy the MAC address check of the connect test
        // although nothing was written, so it is removed before each test.
        QFile::remove(deviceTraceWifiInfoPath());
        usb = std::make_unique<QVUsbConnection>(host, &scanHost, &driver1, &driver2, &clock);
        // The USB connection is built with the scan host and the scan host forwards to the
        // connection. The circle is closed here, after construction.
        scanHost.connection = usb.get();
        finder = std::make_unique<QvSvcPCWIFIDeviceFinder>();
        // The lambda reads finder when a link is asked for, not when it is created, so the finder
        // has to exist by the first connect and stay alive while links are in use.
        wifi = std::make_unique<QVWifiConnection>(
            host, *usb, &scanHost, [this] { return device::QVPCWIFIFrmwkLink::Create(finder.get()); },
            &clock);
        wifi->setHostIds(kHostId, kHostId + 1);
        host.wifi = wifi.get();
    }
    void TearDown() override {
        // The host loses its pointer first, so a question asked during destruction falls back to
        // wifiOpen. The Wi-Fi connection was built on *usb and therefore goes before it.
        host.wifi = nullptr;
        wifi.reset();
        usb.reset();
        conntest::Fixture::TearDown();
    }
    // Adds a scanner whose product id and inquiry name agree, and returns the index that info()
    // takes. The names in these tests are padded with blanks to 16 characters, the width of the
    // product field in a SCSI inquiry; the padding is part of the name.
    int addNamed(const char* product, bool password = false) {
        Persona p;
        p.productId = product;
        p.tcp.inquiryName = product;
        p.password = password;
        return addScanner(p);
    }
    // Reduces the recorded requests to their command codes in the same order, so back() is the
    // latest command. In these tests 0x11 is the reservation and 0x12 the release.
    std::vector<uint32_t> appCommands() {
        std::vector<uint32_t> out;
        for (const auto& r : requests(false))
            out.push_back(r.command());
        return out;
    }
};

TEST_F(WifiConnectionTest, ConnectOpensTheScannerReportsItAndDisconnectOnlyByItsMacAddress) {
    const int i = addNamed("Quvindra Raven  ");
    const QVariantMap d = info(i);
    // Set before connecting because the connect report carries the mode: the 2 given here is
    // expected again under kAutoConnectedMode.
    wifi->setAutoConnectedMode(2);
    ASSERT_EQ(wifi->deviceChangeForWifi(true, d, QString()), 0u);
    ASSERT_TRUE(wifi->primaryOpen());
    EXPECT_EQ(wifi->hardwareType(), 16);
    EXPECT_TRUE(wifi->isDeviceConnected());
    // The USB connection object answers for the open network scanner too. Both objects have to
    // agree here, and again after the disconnect.
    EXPECT_TRUE(usb->isDeviceConnected());
    EXPECT_EQ(host.autoSleep, std::vector<int>{16});
    ASSERT_EQ(host.wifiReports.size(), 1u);
    const QVariantMap& r = host.wifiReports[0];
    EXPECT_EQ(r.value(kDeviceInfoHardwareType).toInt(), 16);
    EXPECT_TRUE(r.value(kDeviceInfoDeviceConnect).toBool());
    EXPECT_EQ(r.value(QStringLiteral("DeviceInfo_ScannerInfo")).toMap(), d);
    EXPECT_EQ(r.value(kAutoConnectedMode).toInt(), 2);
    // The scanner-log tool finds the scanner it was connected to.
    const QVariantMap trace = qv::plist::readPlist(deviceTraceWifiInfoPath()).toMap();
    EXPECT_EQ(trace.value(kMacAddress), d.value(kMacAddress));

    // Connecting again while it is open changes nothing.
    EXPECT_EQ(wifi->deviceChangeForWifi(true, d, QString()), 0u);
    EXPECT_EQ(host.wifiReports.size(), 1u);

    // Only the MAC address differs from the connected scanner, so the refusal can come from
    // nothing else in the map.
    QVariantMap other = d;
    other[kMacAddress] = QStringLiteral("02:00:00:00:00:99");
    EXPECT_EQ(wifi->deviceChangeForWifi(false, other, QString()), kWifiRefused);
    EXPECT_TRUE(wifi->primaryOpen());

    // The same address in lower case is accepted, so the comparison has to ignore letter case.
    QVariantMap lower = d;
    lower[kMacAddress] = d.value(kMacAddress).toString().toLower();
    EXPECT_EQ(wifi->deviceChangeForWifi(false, lower, QString()), 0u);
    EXPECT_FALSE(wifi->primaryOpen());
    EXPECT_FALSE(wifi->isDeviceConnected());
    EXPECT_TRUE(usb->devicePowerOff());
    ASSERT_EQ(host.wifiReports.size(), 2u);
    EXPECT_FALSE(host.wifiReports[1].value(kDeviceInfoDeviceConnect).toBool());
    // A disconnect report carries no scanner map, so a receiver cannot learn from it which scanner
    // went away.
    EXPECT_FALSE(host.wifiReports[1].contains(QStringLiteral("DeviceInfo_ScannerInfo")));
    // The release reaches the simulator over TCP in its own time, so it is polled for. It has to
    // be the last command, as a later one would mean the scanner was used after it was given back.
    EXPECT_TRUE(conntest::eventually([&] {
        const auto c = appCommands();
        return !c.empty() && c.back() == 0x12;
    })) << "the reservation is given back";
}

TEST_F(WifiConnectionTest, RefusalsSendNothingToTheScanner) {
    struct Case {
        const char* what;
        const char* product;
        bool password;
        // Puts the one obstacle of the row in place. It is null where the product or the password
        // alone causes the refusal.
        std::function<void(WifiConnectionTest&)> arrange;
        // Some refusals return 0 just as a successful connect does. The return code alone proves
        // nothing there, so the loop also checks the open state, the reports and the commands
        // sent.
        uint32_t expected;
    };
    const std::vector<Case> cases = {
        {"unknown product", "Quvindra Osprey ", false, nullptr, kWifiRefused},
        {"password needed, none given", "Quvindra Raven  ", true, nullptr, kWifiRefused},
        {"a Harrier without this computer's connector record", "Quvindra Harrier", false, nullptr,
         kWifiRefused},
        {"another primary device is open", "Quvindra Raven  ", false,
         [](WifiConnectionTest& t) { t.host.wifiOpen = true; }, 0u},
        {"devices may not be added", "Quvindra Raven  ", false,
         [](WifiConnectionTest& t) { t.host.canAdd = false; }, 0u},
        {"a cloud-held scanner", "Quvindra Raven  ", false,
         [](WifiConnectionTest& t) { t.usb->setCloudDeviceLocation(0x14100000); }, kWifiMultiDevice},
        {"exiting", "Quvindra Raven  ", false, [](WifiConnectionTest& t) { t.host.exiting = true; },
         kWifiRefused},
        {"another session", "Quvindra Raven  ", false,
         [](WifiConnectionTest& t) { t.usb->setCurrentUser(false); }, 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one host and one USB connection, so what an earlier row arranged is
        // undone first. Otherwise wifiOpen from the fourth row would still hold in the fifth,
        // which also expects 0, and hide whether canAdd was looked at.
        host.wifiOpen = host.exiting = false;
        host.canAdd = true;
        usb->setCloudDeviceLocation(0);
        usb->setCurrentUser(true);
        sim->clearTcpReceived();
        const int i = addNamed(c.product, c.password);
        if (c.arrange) c.arrange(*this);
        EXPECT_EQ(wifi->deviceChangeForWifi(true, info(i), QString()), c.expected);
        EXPECT_FALSE(wifi->primaryOpen());
        // The reports are not cleared between rows, so one from an earlier row would show here as
        // well.
        EXPECT_TRUE(host.wifiReports.empty());
        EXPECT_TRUE(appCommands().empty());
    }
    // Read after the last row: the value has to be 1 even though two rows follow the cloud-held
    // one and the location was set back to 0 in between.
    EXPECT_EQ(usb->multiDevError(), 1);
}

TEST_F(WifiConnectionTest, SignalIsReadFromTheConnectedScannerOnly) {
    // With no scanner connected the answer is -1, which keeps 0 free as a real reading. That is
    // why the connected case below accepts any value from 0 up.
    EXPECT_EQ(wifi->getWifiScannerIntensity(), -1);
    const int i = addNamed("Quvindra Raven  ");
    ASSERT_EQ(wifi->deviceChangeForWifi(true, info(i), QString()), 0u);
    EXPECT_GE(wifi->getWifiScannerIntensity(), 0);
    wifi->deviceChangeForWifi(false, info(i), QString());
    EXPECT_EQ(wifi->getWifiScannerIntensity(), -1);
}

TEST_F(WifiConnectionTest, EventsOfTheFrameworkReachTheMainThread) {
    const int i = addNamed("Quvindra Raven  ");
    const QVariantMap d = info(i);
    // The password is only in the stored settings; the connect call below passes an empty one.
    // Finding "secret" in the auto-connect information later shows that it was taken from the
    // store.
    host.stored = {{kScannerPSW, QStringLiteral("secret")}};
    ASSERT_EQ(wifi->deviceChangeForWifi(true, d, QString()), 0u);

    // Sleep on battery: the monitor hears of it with the hardware type.
    QVWifiConnection::deviceConnectCallback(d, 11);
    // The callback is static and gets no connection object, so it has to find the live one itself.
    // Its result is looked at after drainMain() has run the work posted to the main thread.
    ASSERT_TRUE(host.drainMain());
    ASSERT_EQ(host.notifications.size(), 1u);
    EXPECT_EQ(host.notifications[0].first, 0x64626173u);
    EXPECT_EQ(host.notifications[0].second.value(QStringLiteral("Auto_Sleep_Device_Type")).toInt(), 16);

    // A mobile device took the scanner: disconnect, then wait for it to come free.
    QVWifiConnection::deviceConnectCallback(d, 4);
    // The occupancy is expected as soon as the callback returns, before the queue is drained. The
    // disconnect is checked only after the drain.
    EXPECT_TRUE(wifi->mobileOccupy());
    EXPECT_FALSE(wifi->toolOccupy());
    ASSERT_TRUE(host.drainMain());
    EXPECT_FALSE(wifi->primaryOpen());
    ASSERT_EQ(host.autoConnectTypes, std::vector<int>{1});
    const QVariantMap& a = host.autoConnectInfos[0];
    EXPECT_EQ(a.value(kScannerInfo).toMap(), d);
    EXPECT_EQ(a.value(kScannerPSW).toString(), QStringLiteral("secret"));
    EXPECT_EQ(a.value(kSpecifiedIP).toInt(), 1);
    EXPECT_EQ(a.value(kAutoConnect).toInt(), 1);

    // The connection ended: reconnecting clears the occupancy, the end disconnects and restarts.
    ASSERT_EQ(wifi->deviceChangeForWifi(true, d, QString()), 0u);
    EXPECT_FALSE(wifi->mobileOccupy());
    QVWifiConnection::deviceConnectCallback(d, 6);
    ASSERT_TRUE(host.drainMain());
    EXPECT_FALSE(wifi->primaryOpen());
    // The takeover by a mobile device started type 1 and the ended connection type 0. The list
    // keeps both, in that order.
    EXPECT_EQ(host.autoConnectTypes, (std::vector<int>{1, 0}));
}

TEST_F(WifiConnectionTest, TheEndOfASingleUserPanelScannersConnectionKeepsTheDevice) {
    const int i = addNamed("Quvindra Plover ");
    const QVariantMap d = info(i);
    ASSERT_EQ(wifi->deviceChangeForWifi(true, d, QString()), 0u);
    ASSERT_TRUE(wifi->isDeviceSingleMode()) << "the Plover keeps itself for one computer";
    // Codes 5 and 6 show the scanner as held by one user; 7 changes nothing at all.
    for (int code : {5, 6, 7})
        QVWifiConnection::deviceConnectCallback(d, code);
    ASSERT_TRUE(host.drainMain());
    // Three callbacks but two reports, as code 7 adds none. Code 6 disconnects the Raven in the
    // test above; here single mode keeps the device open and starts no auto-connect.
    EXPECT_EQ(host.singleReports.size(), 2u);
    EXPECT_TRUE(wifi->primaryOpen());
    EXPECT_EQ(host.autoConnectStarts, 0);
    // The connection lost for good: disconnected, and the auto-connect starts over.
    QVWifiConnection::deviceConnectCallback(d, 10);
    ASSERT_TRUE(host.drainMain());
    EXPECT_FALSE(wifi->primaryOpen());
    EXPECT_EQ(host.autoConnectTypes, std::vector<int>{0});
}

TEST_F(WifiConnectionTest, TheDaemonsOwnReleaseDropsTheNetworkConnection) {
    const int i = addNamed("Quvindra Raven  ");
    QVSettingCommands commands(*usb, wifi.get(), &clock);
    ASSERT_EQ(wifi->deviceChangeForWifi(true, info(i), QString()), 0u);
    // The daemon's own release over the network drops the connection.
    EXPECT_EQ(commands.DoReserveOrReleaseForFALCON(false, true), 0u);
    EXPECT_FALSE(wifi->primaryOpen());
    // The release closed the connection, so a reservation over the network has no scanner left to
    // act on and is refused.
    EXPECT_EQ(commands.DoReserveOrReleaseForFALCON(true, true), kSettingRefused);
}

TEST_F(WifiConnectionTest, TheRobinsButtonWhileTheContinueScanWindowWaits) {
    const int i = addNamed("Quvindra Robin  ");
    const QVariantMap d = info(i);
    ASSERT_EQ(wifi->deviceChangeForWifi(true, d, QString()), 0u);
    host.continueOpen = true;
    // With another window type the press is left to the window.
    host.windowType = 1;
    QVWifiConnection::deviceConnectCallback(d, 1);
    // The drain has to succeed: only then does the empty list below mean that the press was
    // handled and dropped, not that it has yet to arrive.
    ASSERT_TRUE(host.drainMain());
    EXPECT_TRUE(host.notifications.empty());
    // With types 5 and 7 the pending read stops and the window hears of the press.
    for (int type : {5, 7}) {
        host.notifications.clear();
        host.windowType = type;
        QVWifiConnection::deviceConnectCallback(d, 0x10000001);
        ASSERT_TRUE(host.drainMain());
        ASSERT_EQ(host.notifications.size(), 1u) << type;
        EXPECT_EQ(host.notifications[0].first, 0x62616373u); // 'bacs'
    }
    // Stopping the pending read must not close the device.
    EXPECT_TRUE(wifi->primaryOpen());
}

TEST_F(WifiConnectionTest, TheProfileEditorsHoldOverTheNetwork) {
    const int i = addNamed("Quvindra Falcon ");
    QVSettingCommands commands(*usb, wifi.get(), &clock);
    ASSERT_EQ(wifi->deviceChangeForWifi(true, info(i), QString()), 0u);
    // Removes the commands of the connect itself, so the 0x11 found below can only be the editor's
    // reservation.
    sim->clearTcpReceived();
    // The editor's reservation: reserve mode 5.
    ASSERT_EQ(commands.DoReserveOrReleaseForProfile(true), 0u);
    const auto reserved = requests(false);
    ASSERT_FALSE(reserved.empty());
    EXPECT_EQ(reserved.back().command(), 0x11u);
    const std::vector<uint8_t>& b = reserved.back().bytes;
    ASSERT_GE(b.size(), 40u);
    // The mode is a 32-bit big-endian number in bytes 36 to 39, hence the size check of 40 above.
    // Bytes 00 00 00 05 give 5.
    EXPECT_EQ(uint32_t(b[36]) << 24 | uint32_t(b[37]) << 16 | uint32_t(b[38]) << 8 | b[39], 5u);
    // Its end gives the scanner back and keeps the connection (not single mode: no re-reserve).
    ASSERT_EQ(commands.DoReserveOrReleaseForProfile(false), 0u);
    EXPECT_TRUE(conntest::eventually([&] {
        const auto c = appCommands();
        return !c.empty() && c.back() == 0x12;
    }));
    EXPECT_TRUE(wifi->primaryOpen());
}

TEST_F(WifiConnectionTest, HostIdInfoIsReadThroughAPassingDeviceObjectOnly) {
    const int i = addNamed("Quvindra Raven  ");
    QVariantMap result;
    EXPECT_EQ(wifi->getHostIdInfo(&result, info(i)), 0u);
    EXPECT_FALSE(wifi->primaryOpen());
    EXPECT_EQ(wifi->device(), nullptr);
    // Two commands at least, so something was sent before the release. The size is tested first
    // because back() on an empty vector is undefined.
    EXPECT_TRUE(conntest::eventually([&] {
        return appCommands().size() >= 2 && appCommands().back() == 0x12;
    })) << "the scanner was reserved for the read and given back";
    EXPECT_TRUE(host.wifiReports.empty());

    ASSERT_EQ(wifi->deviceChangeForWifi(true, info(i), QString()), 0u);
    sim->clearTcpReceived();
    // While a connection is open the read is refused, even for the connected scanner itself, and
    // neither sends a command nor disturbs the connection.
    EXPECT_EQ(wifi->getHostIdInfo(&result, info(i)), kWifiRefused);
    EXPECT_TRUE(wifi->primaryOpen());
    EXPECT_TRUE(appCommands().empty());
}

TEST(WizardDevices, SerialNumberOfAMacAddress) {
    const QString path = wizardDevicesPath();
    QDir().mkpath(QFileInfo(path).path());
    // The first entry has the wanted address but no serial number, so the lookup must not stop at
    // it: 0A is expected to give SIM000000A from the second entry. The differing letter case of
    // the addresses must not matter either.
    const QVariantList devices{
        QVariantMap{{"Mac_Address", "02:00:00:00:00:0A"}},
        QVariantMap{{"Mac_Address", "02:00:00:00:00:0a"}, {"Serial_Number", "SIM000000A"}},
        QVariantMap{{"Mac_Address", "02:00:00:00:00:0B"}, {"Serial_Number", "SIM000000B"}},
    };
    ASSERT_TRUE(qv::plist::writePlist(path, devices, qv::plist::Format::Xml));
    struct Case {
        const char* mac;
        uint32_t rc;
        const char* serial;
    } const cases[] = {{"02:00:00:00:00:0A", 0, "SIM000000A"},
                       {"02:00:00:00:00:0b", 0, "SIM000000B"},
                       {"02:00:00:00:00:0C", kWifiRefused, ""},
                       {"", kWifiRefused, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mac);
        QString serial;
        EXPECT_EQ(getSerialNoWithMacAddress(QString::fromLatin1(c.mac), &serial), c.rc);
        // A refused lookup leaves an empty string. Qt treats a null and an empty QString as equal,
        // so an untouched result passes too.
        EXPECT_EQ(serial, QString::fromLatin1(c.serial));
    }
    // A missing result pointer is refused although the address is in the list.
    EXPECT_EQ(getSerialNoWithMacAddress(QStringLiteral("02:00:00:00:00:0A"), nullptr), kWifiRefused);
    QFile::remove(path);
    QString serial;
    // With the file gone the lookup reports the same refusal as for an unknown address.
    EXPECT_EQ(getSerialNoWithMacAddress(QStringLiteral("02:00:00:00:00:0A"), &serial), kWifiRefused);
}

} // namespace
} // namespace qv::resident::connection::test
