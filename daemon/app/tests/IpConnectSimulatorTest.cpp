// The preferences window's connection by address as the daemon answers it over its own connection
// layer: the device finder searches the network scanner simulator at the typed address, and the
// scanner found there is connected, told to be held by another computer, or not found at all.

#include "UiRequestsFixture.h"

#include "ConnTestSupport.h"

#include "qv/scannersim/ScannerSim.h"

#include <tuple>

using namespace qv::resident;
using qv::netsim::NetScannerSim;
using qv::netsim::Persona;

namespace {

constexpr char kSerial[] = "SIMFALCON1";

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
    int addFalcon(const char* address, uint16_t status, uint8_t stateBits = 0, const char* serial = kSerial) {
        Persona p;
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
