// The preferences window's connection by address as the daemon answers it over its own connection
// layer: the device finder searches the network scanner simulator at the typed address, and the
// scanner found there is connected, told to be held by another computer, or not found at all.

#include "UiRequestsFixture.h"

#include "ConnTestSupport.h"

#include "qv/netsim/TouchPanelPersonas.h"
#include "qv/scannersim/ScannerSim.h"

#include <tuple>

using namespace qv::resident;
using qv::netsim::NetScannerSim;
using qv::netsim::Persona;

namespace {

// In the form a scanner's device identifier carries (four characters, then a letter or digit and five
// digits): the daemon reads the connected scanner's serial number from that identifier.
constexpr char kSerial[] = "SIMF000001";

// The USB side holds no scanner; only the network connection is used.
qv::scannersim::SimBus& emptyBus() {
    static qv::scannersim::SimBus bus;
    return bus;
}

// The finder's search threads may send a last telegram while a test ends: the gate outlives them.
nettest::SendLog& gate() {
    static nettest::SendLog log;
    return log;
}

class IpConnectSimulator : public qv::resident::testing::UiRequestsFixture {
protected:
    IpConnectSimulator() : UiRequestsFixture(&emptyBus()) {}

    void SetUp() override {
        NetScannerSim::Options o;
        uint16_t recvPort = 0;
        std::tie(recvPort, o.searchPort) = nettest::useFreePortsAndInjectedPc();
        qvpcwifi::setSystemLogSink([](const QString&) {});
        // Unicast telegrams reach the simulator; the broadcast half of each search never leaves.
        gate().install(false, nullptr);
        sim = std::make_unique<NetScannerSim>(o);
        setUpFor(kSerial, 17);
        // The scanners' announcements come on a port of their own.
        uint16_t announcements = nettest::freeUdpPort();
        while (announcements == recvPort || announcements == o.searchPort)
            announcements = nettest::freeUdpPort();
        ASSERT_EQ(scan.setScannerCanConnectCallBackWithPort(announcements), 0u);
    }
    void TearDown() override {
        if (scan.wifiDeviceFinder()) scan.wifiDeviceFinder()->deleteSearchWifiScanner();
        UiRequestsFixture::TearDown();
        sim.reset();
        nettest::SendLog::uninstall();
        QvSvcPCWIFIHostInfo::setInterfaceProvider(nullptr);
        QvSvcPCWIFIDefaults::setOverrides({});
        qvpcwifi::setSystemLogSink(nullptr);
    }
    int addFalcon(const char* address, uint16_t status, uint8_t stateBits = 0, const char* serial = kSerial,
                  const char* firmware = nullptr) {
        Persona p;
        if (firmware) p.tcp.inquiryRevision = firmware;
        p.address = address;
        p.productId = "Quvindra Falcon ";
        p.tcp.inquiryName = p.productId;
        p.serial = serial;
        // Each scanner has its own MAC address: the finder lists one scanner per address.
        p.mac = {0x02, 0, 0, 0, 0, uint8_t(++personas)};
        p.deviceStatus = status;
        p.stateBits = stateBits;
        const int i = sim->addPersona(p);
        EXPECT_GE(i, 0);
        EXPECT_TRUE(sim->startTcp(i));
        sim->start();
        return i;
    }
    QVariantMap connect(const char* address, const char* serial = kSerial) {
        // The search asks five times, a second apart, before it gives up.
        return ask("ACTION_DEVICE_IP_CONNECT",
                   {{"IP", address}, {"DeviceSerialNo", serial}, {"ForceConnect", 0}}, 60000);
    }

    std::unique_ptr<NetScannerSim> sim;
    int personas = 0;
};

} // namespace

TEST_F(IpConnectSimulator, TheScannerAtTheAddressIsConnected) {
    addFalcon("127.0.0.2", 1);
    const QVariantMap answer = connect("127.0.0.2");
    EXPECT_EQ(answer.value("ERROR_CODE", -1).toInt(), 0);
    EXPECT_GE(sim->connectionsAccepted(0, true), 1) << "the scanner's control port was opened";
    ASSERT_NE(scan.wifiConnection(), nullptr);
    EXPECT_TRUE(scan.wifiConnection()->primaryOpen());
}

// A Falcon in single mode that is busy or held answers that another computer has it; nothing is
// opened.
TEST_F(IpConnectSimulator, ASingleModeFalconInUseIsHeldByAnotherComputer) {
    constexpr uint8_t kSingleMode = 0x40;
    addFalcon("127.0.0.2", 2, kSingleMode, "SIMFALCON2");
    addFalcon("127.0.0.3", 4, kSingleMode, "SIMFALCON3");
    struct Case {
        const char* address;
        const char* serial;
    };
    for (const Case& c : {Case{"127.0.0.2", "SIMFALCON2"}, Case{"127.0.0.3", "SIMFALCON3"}}) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(connect(c.address, c.serial).value("ERROR_CODE", -1).toInt(), 3);
        EXPECT_FALSE(scan.wifiConnection()->primaryOpen());
    }
}

// Nothing answers at the address, or the scanner there is another one than the window asked for.
TEST_F(IpConnectSimulator, AnotherAddressOrAnotherScannerIsNotFound) {
    addFalcon("127.0.0.2", 1);
    struct Case {
        const char* address;
        const char* serial;
    };
    for (const Case& c : {Case{"127.0.0.9", kSerial}, Case{"127.0.0.2", "SIMOTHER01"}}) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(connect(c.address, c.serial).value("ERROR_CODE", -1).toInt(), 1);
    }
    EXPECT_EQ(sim->connectionsAccepted(0, true), 0);
    EXPECT_FALSE(scan.wifiConnection()->primaryOpen());
}

// The set-up wizard's two steps for the network scanner at an address: the first finds and connects
// it for the question, the second reports it to the user interface as connected, and a cancel after
// the first lets it go.
TEST_F(IpConnectSimulator, TheWizardConnectsAndAddsTheScannerAtItsAddress) {
    addFalcon("127.0.0.2", 1);
    qv::testing::BusPeer wizard("QVDazuWizard", QStringList{"--name", "QVXPC_PROCESS_DAZU_WIZARD"},
                                "QVXPC_PROCESS_DEVICE");
    ASSERT_TRUE(wizard.ready());
    auto step = [&](int syncProfile, int deviceType = 17) {
        QVariantMap request = message("ACTION_DEVICE_WIFI_CONNECT", {{"ConnectionType", 2},
                                                                     {"IP", "127.0.0.2"},
                                                                     {"DeviceType", deviceType},
                                                                     {"SyncProfile", syncProfile},
                                                                     {"WifiToolMode", 1}});
        request.insert("SRC_NAME", "QVXPC_PROCESS_DAZU_WIZARD");
        ui.doWithReceiveXPCMessage(request);
        std::optional<QVariantMap> answer;
        EXPECT_TRUE(qv::testing::waitUntil(
            [&] {
                for (const QVariantMap& r : wizard.records("ACTION_DEVICE_WIFI_CONNECT_RE"))
                    if (r.value("SESSIONID") == request.value("SESSIONID")) answer = r;
                return answer.has_value();
            },
            60000));
        return answer.value_or(QVariantMap{});
    };

    int addressRemovals = 0;
    ui.setWizardAddressRemover([&] { return ++addressRemovals > 0; });
    // Profiles of another computer are listed for the scanner: 100 of them refuse a Harrier.
    config.common[kComUserID] = "this-host";
    config.common[kComUserColor] = 3;
    QVariantList ids;
    for (int i = 0; i < 100; ++i) {
        config.profileList << QVariantMap{{"ProfileID", QString("p-%1").arg(i)}, {"UserID", "other-host"}};
        ids << QString("p-%1").arg(i);
    }
    config.devices[kSerial][kDevProfiles] = ids;
    const QVariantMap crowded = step(0, 51);
    EXPECT_EQ(crowded.value("ERROR_CODE", -1).toInt(), 29);
    EXPECT_FALSE(scan.wifiConnection()->primaryOpen()) << "a refused scanner is let go";
    EXPECT_FALSE(crowded.contains("IsShowModeView"));

    const QVariantMap first = step(0);
    EXPECT_EQ(first.value("ERROR_CODE", -1).toInt(), 0);
    EXPECT_EQ(first.value("ProfileColor").toInt(), 3) << "another computer's profiles: this one's colour";
    EXPECT_EQ(addressRemovals, 0) << "the wizard's address stays until its scanner is added";
    EXPECT_EQ(first.value("DeviceSerialNo").toString(), kSerial);
    EXPECT_TRUE(first.value("NetWorkInfo").toMap().contains("WifiMode"));
    ASSERT_TRUE(scan.wifiConnection()->primaryOpen()) << "kept connected for the second step";
    ASSERT_NE(ui.wifiSettingController(), nullptr);
    EXPECT_TRUE(ui.wifiSettingController()->needDisconnectDevice());
    EXPECT_EQ(ui.wifiSettingController()->getDictWifiScannerInfo().value("SerialNo").toString(), kSerial);

    const QVariantMap added = step(1);
    EXPECT_EQ(added.value("ERROR_CODE", -1).toInt(), 0);
    EXPECT_EQ(added.value("State").toInt(), 1);
    EXPECT_EQ(addressRemovals, 1) << "the Wi-Fi tool's address is spent";
    EXPECT_EQ(added.value("CreateDefaultProfile", -1).toInt(), 0) << "only a Harrier's";
    EXPECT_FALSE(added.contains("TamarackCount"));
    EXPECT_TRUE(scan.wifiConnection()->primaryOpen());
    EXPECT_EQ(config.reserveCalls, 1);
    EXPECT_EQ(config.releaseCalls, 1);
    EXPECT_FALSE(scan.isWizardWifiSetting());

    // The wizard cancels after its first step: the scanner it connected is let go.
    ASSERT_EQ(step(0).value("ERROR_CODE", -1).toInt(), 0);
    QVariantMap cancel = message("ACTION_DEVICE_WIFI_CANCEL");
    cancel.insert("SRC_NAME", "QVXPC_PROCESS_DAZU_WIZARD");
    ui.doWithReceiveXPCMessage(cancel);
    EXPECT_FALSE(scan.wifiConnection()->primaryOpen()) << "the scanner is let go";
    EXPECT_FALSE(ui.wifiSettingController()->needDisconnectDevice());

    // A cancel that comes while the first step is still queued ends it: the scanner is never
    // connected and the cancel's answer is the only one.
    QVariantMap early =
        message("ACTION_DEVICE_WIFI_CONNECT",
                {{"ConnectionType", 2}, {"IP", "127.0.0.2"}, {"DeviceType", 17}, {"SyncProfile", 0}});
    early.insert("SRC_NAME", "QVXPC_PROCESS_DAZU_WIZARD");
    QVariantMap stop = message("ACTION_DEVICE_WIFI_CANCEL");
    stop.insert("SRC_NAME", "QVXPC_PROCESS_DAZU_WIZARD");
    ui.doWithReceiveXPCMessage(early);
    ui.doWithReceiveXPCMessage(stop);
    EXPECT_FALSE(scan.isWizardWifiSetting());
    // A later step is answered after anything the cancelled one could still have sent.
    ASSERT_EQ(step(0).value("ERROR_CODE", -1).toInt(), 0);
    auto answersTo = [&](const QVariantMap& request) {
        int n = 0;
        for (const QVariantMap& r : wizard.records("ACTION_DEVICE_WIFI_CONNECT_RE"))
            n += r.value("SESSIONID") == request.value("SESSIONID") ? 1 : 0;
        return n;
    };
    EXPECT_EQ(answersTo(stop), 1);
    EXPECT_EQ(answersTo(early), 0);
}

// A Falcon whose firmware is below "0100" must be updated before the wizard may add it; the newest
// firmware is the maker's service's to tell, which a scanner on its own access point (Wi-Fi mode 1,
// as the simulator's reports) cannot reach: the wizard is answered 20.
TEST_F(IpConnectSimulator, TheWizardsFalconBelowItsFirstReleaseNeedsTheService) {
    addFalcon("127.0.0.2", 1, 0, kSerial, "0050");
    qv::testing::BusPeer wizard("QVDazuWizard", QStringList{"--name", "QVXPC_PROCESS_DAZU_WIZARD"},
                                "QVXPC_PROCESS_DEVICE");
    ASSERT_TRUE(wizard.ready());
    QVariantMap request =
        message("ACTION_DEVICE_WIFI_CONNECT",
                {{"ConnectionType", 2}, {"IP", "127.0.0.2"}, {"DeviceType", 17}, {"SyncProfile", 0}});
    request.insert("SRC_NAME", "QVXPC_PROCESS_DAZU_WIZARD");
    ui.doWithReceiveXPCMessage(request);
    ASSERT_TRUE(qv::testing::waitUntil(
        [&] { return !wizard.records("ACTION_DEVICE_WIFI_CONNECT_RE").isEmpty(); }, 60000));
    const QVariantMap answer = wizard.records("ACTION_DEVICE_WIFI_CONNECT_RE").at(0);
    EXPECT_EQ(answer.value("ERROR_CODE", -1).toInt(), 20);
    EXPECT_FALSE(scan.wifiConnection()->primaryOpen()) << "the scanner is let go";
}

// The touch-panel personas the test builds offer: the Falcon and the Condor (which asks its password)
// answer at their addresses, the silent Falcon does not.
TEST_F(IpConnectSimulator, TheTouchPanelPersonasAnswerAtTheirAddresses) {
    ASSERT_TRUE(qv::netsim::startTouchPanelPersonas(*sim));
    EXPECT_EQ(connect("127.0.0.31", qv::netsim::kNetFalconSerial).value("ERROR_CODE", -1).toInt(), 0);
    EXPECT_GE(sim->connectionsAccepted(0, true), 1);
    EXPECT_EQ(connect("127.0.0.33", qv::netsim::kNetSilentSerial).value("ERROR_CODE", -1).toInt(), 1)
        << "nothing answers";
    EXPECT_EQ(sim->connectionsAccepted(2, true), 0);
}
