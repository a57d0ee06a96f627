#include "WifiAutoConnect.h"

#include "ManualTimers.h"

#include <gtest/gtest.h>

#include <map>

namespace qv::resident::connection::test {
namespace {

using namespace wifikey;

class FakeWifiHost : public WifiAutoConnectHost {
public:
    QVariantList found;
    std::map<QString, uint32_t> connectResult; // by serial number; 0 when absent
    std::vector<QString> connected;
    std::vector<QVariantMap> uiReports, posted;
    std::vector<QString> deletedAuthCodes;
    QVariantMap toolInfo;
    QVariantMap stored; // the user interface's auto-connect information
    int cloud = 0, searches = 0, icons = 0, singleModeUpdates = 0;
    bool open = false;
    uint64_t host = 0x1234, panelHost = 0x99;

    bool startSearch(int, const QString&, double, int, bool) override {
        ++searches;
        return true;
    }
    QVariantList foundScanners() override { return found; }
    int cloudMode() override { return cloud; }
    bool activeDeviceOpen() override { return open; }
    uint64_t hostId() override { return host; }
    uint64_t hostIdForPanel() override { return panelHost; }
    QVariantMap wifiToolScannerInfo() override { return toolInfo; }
    QVariantMap autoConnectInfo() override { return stored; }
    void clearWifiToolScannerInfo() override { toolInfo.clear(); }
    void updateUIForSingleModeWifi(const QVariantMap&) override { ++singleModeUpdates; }
    void deviceChangeWifi(const QVariantMap& r) override { uiReports.push_back(r); }
    void mobileOccupyChangeIcon() override { ++icons; }
    void postAutoConnected(const QVariantMap& p) override { posted.push_back(p); }
    void deleteDeviceAuthCode(const QString& serial) override { deletedAuthCodes.push_back(serial); }
    uint32_t deviceChangeForWifi(bool, const QVariantMap& s, const QString&) override {
        const QString serial = s.value(kSerialNo).toString();
        connected.push_back(serial);
        const auto it = connectResult.find(serial);
        const uint32_t rc = it == connectResult.end() ? 0 : it->second;
        if (rc == 0) open = true;
        return rc;
    }
};

QVariantMap scanner(const char* product, const char* mac, const char* ip, const char* serial, uint64_t hostId,
                    int status = 1) {
    return {{kName, "desk"},     {kProductID, product},      {kMacAddress, mac},     {kIp, ip},
            {kSerialNo, serial}, {kHostID, quint64(hostId)}, {kDeviceStatus, status}};
}

QVariantMap info(const QVariantMap& s, int specifiedIP = 0, int autoConnect = 1) {
    return {{kScannerInfo, s}, {kScannerPSW, "pw"}, {kSpecifiedIP, specifiedIP}, {kAutoConnect, autoConnect}};
}

struct AutoConnect : ::testing::Test {
    FakeWifiHost host;
    ManualTimers* timers = new ManualTimers;
    QVWifiAutoConnect loop{host, std::unique_ptr<AutoConnectTimers>(timers)};
    const QVariantMap raven = scanner("Quvindra Raven  ", "02:00:00:00:00:01", "127.0.0.2", "RV1", 0x1234);
};

TEST_F(AutoConnect, StartRules) {
    host.cloud = 1;
    EXPECT_EQ(loop.doTryAutoConnectWifiScanner(info(raven), true, 0), 0u);
    EXPECT_FALSE(loop.running());
    host.cloud = 0;
    EXPECT_EQ(loop.doTryAutoConnectWifiScanner({}, true, 0), 0xF0000001u);
    // Not wanted automatically: only the wait for an occupied scanner starts.
    EXPECT_EQ(loop.doTryAutoConnectWifiScanner(info(raven, 0, 0), true, 0), 0u);
    EXPECT_FALSE(loop.running());
    loop.doTryAutoConnectWifiScanner(info(raven, 0, 0), true, 1);
    EXPECT_TRUE(loop.running());

    // Not first: the counter starts at 66 with the 60 s broadcast timer.
    loop.doTryAutoConnectWifiScanner(info(raven), false, 0);
    EXPECT_EQ(loop.tickCount(), 66u);
    EXPECT_EQ(loop.broadcastInterval(), 60);

    // First: a broadcast at the start, at tick 5 and at tick 65, where the long timer starts.
    const int before = loop.broadcastsSent();
    loop.doTryAutoConnectWifiScanner(info(raven), true, 0);
    EXPECT_EQ(loop.broadcastInterval(), 0);
    for (int i = 0; i < 65; ++i)
        loop.getSpecifyIPAndMacAdressToConnect();
    EXPECT_EQ(loop.broadcastsSent() - before, 3);
    EXPECT_EQ(loop.broadcastInterval(), 60);
}

TEST_F(AutoConnect, AddressMatchingRules) {
    struct Row {
        int specifiedIP;
        QVariantMap found;
        bool connects;
    } rows[] = {
        // MAC address, case-insensitive.
        {0, scanner("Quvindra Raven  ", "02:00:00:00:00:01", "127.0.0.9", "RV1", 0x1234), true},
        {0, scanner("Quvindra Raven  ", "02:00:00:00:00:01", "127.0.0.9", "RV1", 0x1234), true},
        // The serial number when the MAC address differs.
        {0, scanner("Quvindra Raven  ", "02:00:00:00:00:0F", "127.0.0.9", "rv1", 0x1234), true},
        {0, scanner("Quvindra Raven  ", "02:00:00:00:00:0F", "127.0.0.9", "RV9", 0x1234), false},
        // By address: the right MAC address elsewhere is not taken.
        {1, scanner("Quvindra Raven  ", "02:00:00:00:00:01", "127.0.0.9", "RV1", 0x1234), false},
        {1, scanner("Quvindra Raven  ", "02:00:00:00:00:01", "127.0.0.2", "RV1", 0x1234), true},
        // Any other value takes the first found scanner.
        {2, scanner("Quvindra Raven  ", "02:00:00:00:00:0F", "127.0.0.9", "RV9", 0x1234), true},
        // A Raven that belongs to another computer is never connected.
        {0, scanner("Quvindra Raven  ", "02:00:00:00:00:01", "127.0.0.2", "RV1", 0x4321), false},
    };
    int i = 0;
    for (const Row& r : rows) {
        host.open = false;
        host.connected.clear();
        host.found = {r.found};
        loop.doTryAutoConnectWifiScanner(info(raven, r.specifiedIP), true, 0);
        for (int t = 0; t < 3; ++t)
            loop.getSpecifyIPAndMacAdressToConnect();
        EXPECT_EQ(!host.connected.empty(), r.connects) << "row " << i;
        // A connection ends the loop.
        if (r.connects) {
            EXPECT_FALSE(loop.running()) << "row " << i;
        }
        ++i;
    }
}

TEST_F(AutoConnect, OccupiedScannerIsWaitedForWithShortBroadcastsAndGivenUpAfter900Ticks) {
    QVariantMap busy = raven;
    busy.insert(kDeviceStatus, 3);
    host.found = {busy};
    host.stored = info(raven);
    loop.doTryAutoConnectWifiScanner(info(raven), true, 0);
    loop.getSpecifyIPAndMacAdressToConnect();
    EXPECT_EQ(loop.status(), QVWifiAutoConnect::kWaitOccupied);
    EXPECT_TRUE(loop.mobileOccupy());
    ASSERT_EQ(host.uiReports.size(), 1u);
    EXPECT_EQ(host.uiReports[0].value(kDeviceInfoDeviceConnect).toBool(), false);
    EXPECT_EQ(host.uiReports[0].value(kDeviceInfoStatus).toInt(), 0);

    loop.getSpecifyIPAndMacAdressToConnect();
    EXPECT_EQ(loop.broadcastInterval(), 5);
    for (uint32_t t = 2; t < QVWifiAutoConnect::kGiveUpTick; ++t)
        loop.getSpecifyIPAndMacAdressToConnect();
    EXPECT_EQ(loop.status(), QVWifiAutoConnect::kWaitOccupied);
    loop.getSpecifyIPAndMacAdressToConnect();
    // Marked once, reported once; back to the normal loop.
    EXPECT_EQ(host.uiReports.size(), 1u);
    EXPECT_EQ(host.icons, 1);
    EXPECT_EQ(loop.status(), QVWifiAutoConnect::kNormal);
    EXPECT_FALSE(loop.mobileOccupy());
    EXPECT_TRUE(host.connected.empty());
}

TEST_F(AutoConnect, ConnectionOutcomes) {
    host.found = {raven};
    host.connectResult["RV1"] = 0x20005; // password refused: the loop ends
    loop.doTryAutoConnectWifiScanner(info(raven), true, 0);
    EXPECT_EQ(loop.getSpecifyIPAndMacAdressToConnect(), 0x20005u);
    EXPECT_FALSE(loop.running());
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].value(kAutoConnectedErrorCode).toLongLong(), 0x20005);

    // Another failure is posted, broadcast again and retried on the next tick.
    host.connectResult["RV1"] = 0xD0010004;
    loop.doTryAutoConnectWifiScanner(info(raven), true, 0);
    const int before = loop.broadcastsSent();
    EXPECT_EQ(loop.getSpecifyIPAndMacAdressToConnect(), 0xD0010004u);
    EXPECT_TRUE(loop.running());
    EXPECT_EQ(loop.broadcastsSent(), before + 1);

    // An invalid authentication code of a Plover is forgotten.
    const QVariantMap plover = scanner("Quvindra Plover ", "02:00:00:00:00:05", "127.0.0.5", "PL1", 0x99);
    host.found = {plover};
    host.connectResult["PL1"] = QVWifiAutoConnect::kAuthCodeInvalid;
    loop.doTryAutoConnectWifiScanner(info(plover), true, 0);
    EXPECT_EQ(loop.getSpecifyIPAndMacAdressToConnect(), QVWifiAutoConnect::kAuthCodeInvalid);
    EXPECT_EQ(host.deletedAuthCodes, std::vector<QString>{"PL1"});
    // A Plover of another computer goes to the user interface instead.
    host.panelHost = 0x77;
    host.connected.clear();
    loop.getSpecifyIPAndMacAdressToConnect();
    EXPECT_TRUE(host.connected.empty());
    EXPECT_EQ(host.singleModeUpdates, 2);
}

TEST_F(AutoConnect, SetupToolHandOverFallsBackAtTickFive) {
    host.toolInfo = info(scanner("Quvindra Falcon ", "02:00:00:00:00:07", "127.0.0.7", "FA1", 0));
    host.connectResult["FA1"] = 0xD0010004;
    loop.doTryAutoConnectWifiScanner(info(raven), true, 0);
    EXPECT_EQ(loop.status(), QVWifiAutoConnect::kByWifiTool);
    for (int t = 0; t < 4; ++t)
        loop.getSpecifyIPAndMacAdressToConnect();
    EXPECT_EQ(loop.status(), QVWifiAutoConnect::kByWifiTool);
    loop.getSpecifyIPAndMacAdressToConnect();
    EXPECT_EQ(loop.status(), QVWifiAutoConnect::kNormal);
    EXPECT_TRUE(host.toolInfo.isEmpty());
}

} // namespace
} // namespace qv::resident::connection::test
