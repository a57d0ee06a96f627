// The Wi-Fi auto-connect against the network scanner simulator: the device finder's real search and
// reply decoding feed the matching passes.
#include "WifiAutoConnect.h"

#include "ManualTimers.h"

#include "QvSvcPCWIFI/DeviceFinder.h"
#include "QvSvcPCWIFI/LogManager.h"

#include "NetTestSupport.h"

#include <qv/netsim/NetScannerSim.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qv::resident::connection::test {
namespace {

using qv::netsim::NetScannerSim;
using qv::netsim::Persona;
using namespace wifikey;

constexpr uint64_t kThisHost = 0x00C0FFEE00000001ull;

class FinderHost : public WifiAutoConnectHost {
public:
    explicit FinderHost(QvSvcPCWIFIDeviceFinder& finder) : m_finder(finder) {}
    bool startSearch(int type, const QString& address, double interval, int count, bool clear) override {
        ++searches;
        return m_finder.searchScanner(type, address, interval, count, clear) == 0;
    }
    QVariantList foundScanners() override {
        QVariantList list;
        m_finder.getSearchScanner(&list);
        return list;
    }
    bool activeDeviceOpen() override { return open; }
    uint64_t hostId() override { return kThisHost; }
    void deviceChangeWifi(const QVariantMap& r) override { reports.push_back(r); }
    QVariantMap autoConnectInfo() override { return stored; }
    uint32_t deviceChangeForWifi(bool, const QVariantMap& s, const QString&) override {
        connected.push_back(s.value(kSerialNo).toString());
        open = true;
        return 0;
    }
    std::atomic<int> searches{0};
    bool open = false;
    std::vector<QString> connected;
    std::vector<QVariantMap> reports;
    QVariantMap stored;

private:
    QvSvcPCWIFIDeviceFinder& m_finder;
};

struct NetAutoConnect : ::testing::Test {
    uint16_t recvPort = nettest::freeUdpPort();
    uint16_t searchPort = nettest::freeUdpPort();
    nettest::SendLog gate;
    void SetUp() override {
        while (searchPort == recvPort)
            searchPort = nettest::freeUdpPort();
        QvSvcPCWIFIDefaults::setOverrides({{qvpcwifi::keys::kPortOfReceive4Host, recvPort},
                                           {qvpcwifi::keys::kPortOfSearchScanner, searchPort}});
        nettest::injectPc();
        qvpcwifi::setSystemLogSink([](const QString&) {});
        // Unicast search telegrams reach the simulator; the broadcast half never leaves.
        gate.install(false, nullptr);
    }
    void TearDown() override {
        nettest::SendLog::uninstall();
        QvSvcPCWIFIHostInfo::setInterfaceProvider(nullptr);
        QvSvcPCWIFIDefaults::setOverrides({});
        qvpcwifi::setSystemLogSink(nullptr);
    }
    static Persona persona(const char* ip, const char* product, uint8_t last, const char* serial,
                           uint64_t host, uint16_t status = 1) {
        Persona p;
        p.address = ip;
        p.productId = product;
        p.mac = {0x02, 0, 0, 0, 0, last};
        p.serial = serial;
        p.hostId = host;
        p.deviceStatus = status;
        return p;
    }
    static QVariantMap wanted(const char* ip, uint8_t last, int specifiedIP = 0) {
        return {{kScannerInfo,
                 QVariantMap{{kIp, ip}, {kMacAddress, QString::asprintf("02:00:00:00:00:%02x", last)}}},
                {kScannerPSW, ""},
                {kSpecifiedIP, specifiedIP},
                {kAutoConnect, 1}};
    }
    // Ticks until the finder lists `n` scanners (real time, bounded), then once more.
    static bool tickUntilFound(QVWifiAutoConnect& loop, FinderHost& host, int n) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (host.foundScanners().size() < n) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        loop.getSpecifyIPAndMacAdressToConnect();
        return true;
    }
};

TEST_F(NetAutoConnect, TheOwnScannerIsConnectedAndAForeignHostsNever) {
    QvSvcPCWIFIDeviceFinder finder;
    ASSERT_TRUE(finder.isValid());
    NetScannerSim sim({searchPort, false});
    ASSERT_GE(sim.addPersona(persona("127.0.0.2", "Quvindra Raven  ", 2, "RV-FOREIGN", 0x1234)), 0);
    ASSERT_GE(sim.addPersona(persona("127.0.0.3", "Quvindra Robin  ", 3, "RB-OWN", kThisHost)), 0);
    sim.start();
    FinderHost host(finder);
    auto* timers = new ManualTimers;
    QVWifiAutoConnect loop(host, std::unique_ptr<AutoConnectTimers>(timers));

    // The Raven that belongs to another computer answers, and is passed over tick after tick.
    loop.doTryAutoConnectWifiScanner(wanted("127.0.0.2", 2), true, 0);
    ASSERT_TRUE(tickUntilFound(loop, host, 1));
    for (int t = 0; t < 10; ++t)
        loop.getSpecifyIPAndMacAdressToConnect();
    EXPECT_TRUE(host.connected.empty());
    EXPECT_TRUE(loop.running());

    // Found by address: the right MAC address elsewhere is not taken; at its own address it is.
    loop.doTryAutoConnectWifiScanner(wanted("127.0.0.9", 3, 1), true, 0);
    for (int t = 0; t < 3; ++t)
        loop.getSpecifyIPAndMacAdressToConnect();
    EXPECT_TRUE(host.connected.empty());
    loop.doTryAutoConnectWifiScanner(wanted("127.0.0.3", 3, 1), true, 0);
    // The foreign scanner is in the found list already: tick until the own one has answered too.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (host.connected.empty() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        loop.getSpecifyIPAndMacAdressToConnect();
    }
    EXPECT_EQ(host.connected, std::vector<QString>{"RB-OWN"});
    EXPECT_FALSE(loop.running());
    EXPECT_EQ(sim.violations(), 0);
}

TEST_F(NetAutoConnect, AnOccupiedScannerIsWaitedForThenGivenUp) {
    QvSvcPCWIFIDeviceFinder finder;
    ASSERT_TRUE(finder.isValid());
    NetScannerSim sim({searchPort, false});
    ASSERT_GE(sim.addPersona(persona("127.0.0.4", "Quvindra Raven  ", 4, "RV-BUSY", kThisHost, 3)), 0);
    sim.start();
    FinderHost host(finder);
    host.stored = wanted("127.0.0.4", 4);
    auto* timers = new ManualTimers;
    QVWifiAutoConnect loop(host, std::unique_ptr<AutoConnectTimers>(timers));
    loop.doTryAutoConnectWifiScanner(host.stored, true, 0);
    ASSERT_TRUE(tickUntilFound(loop, host, 1));
    EXPECT_EQ(loop.status(), QVWifiAutoConnect::kWaitOccupied);
    ASSERT_EQ(host.reports.size(), 1u);
    loop.getSpecifyIPAndMacAdressToConnect();
    EXPECT_EQ(loop.broadcastInterval(), 5);
    for (uint32_t t = 2; t <= QVWifiAutoConnect::kGiveUpTick; ++t)
        loop.getSpecifyIPAndMacAdressToConnect();
    EXPECT_EQ(loop.status(), QVWifiAutoConnect::kNormal);
    EXPECT_TRUE(host.connected.empty());
}

} // namespace
} // namespace qv::resident::connection::test
