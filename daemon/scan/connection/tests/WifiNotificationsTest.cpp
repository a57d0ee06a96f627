// The network scanners' own announcements through the scan controller's device finder (can connect,
// profiles changed, registered host changed), the Wi-Fi mode read and the free-again icon.
#include "ConnectorInfo.h"
#include "WifiConnection.h"
#include "WifiDeviceFinder.h"

#include "ConnTestSupport.h"
#include "ConnectionFixture.h"
#include "WifiAutoConnect.h"

namespace qv::resident::connection::test {
namespace {

using namespace wifikey;
using conntest::Persona;

constexpr uint64_t kHostId = 0x00C0FFEE00000001ull;
// The second id given to setHostIds. It differs from the first, so a test can tell which of the
// two an announcement named.
constexpr uint64_t kPanelHostId = kHostId + 1;
constexpr uint32_t kHostIdChange = 0x64636964, kProfileSync = 0x7066736E;

// Plays both sides of a decision: the fields hold the settings the connection asks for, and the
// vectors keep what it decided to do. Searches and broadcasts are only recorded.
class AnnounceHost : public RecordingHost {
public:
    QVariantMap wifiToolScannerInfo() override { return tool; }
    QVariantList enabledScannerList() override { return enabled; }
    void sendBroadCast(const QVariantMap& info) override { broadcasts.push_back(info); }
    uint32_t startSearchWifiScanner(int type, const QString& address, double interval, int count,
                                    bool clear) override {
        searches.push_back({type, address, interval, count, clear});
        return 0;
    }
    void sendNotificationToMonitor(uint32_t code, const QVariantMap& info) override {
        notifications.emplace_back(code, info);
    }
    void startAutoConnect(const QVariantMap&, bool, int type) override { autoConnectTypes.push_back(type); }
    bool deletingDevice() override { return deleting; }
    QVariantMap connectorInfo(int) override { return connector; }
    void clearWifiOccupancy() override { ++occupancyClears; }

    // One recorded search. The fields follow the parameter order of startSearchWifiScanner(),
    // which the braced push_back relies on.
    struct Search {
        int type;
        QString address;
        double interval;
        int count;
        bool clear;
    };
    QVariantMap tool;
    QVariantList enabled;
    QVariantMap connector;
    // When set, a foreign host change must not start the auto-connect.
    bool deleting = false;
    int occupancyClears = 0;
    std::vector<QVariantMap> broadcasts;
    std::vector<Search> searches;
    std::vector<std::pair<uint32_t, QVariantMap>> notifications;
    std::vector<int> autoConnectTypes;
};

// Builds the map used for the tool's scanner, the stored scanner and an entry of the enabled list
// alike, so the tests vary just the address and the automatic connection flag.
QVariantMap autoInfo(const QString& mac, int autoConnect = 1) {
    return {
        {kScannerInfo, QVariantMap{{kMacAddress, mac}, {kProductID, "Quvindra Falcon "}, {kName, "Desk"}}},
        {kScannerPSW, QString()},
        {kSpecifiedIP, 0},
        {kAutoConnect, autoConnect}};
}

class WifiNotificationsTest : public conntest::Fixture {
public:
    qv::ManualClock clock;
    scannersim::SimBus bus;
    AnnounceHost host;
    ForwardingScanHost scanHost;
    device::QVUSBDriver driver1{bus, &scanHost, &clock};
    device::QVUSBDriver driver2{bus, &scanHost, &clock};
    std::unique_ptr<QVUsbConnection> usb;
    std::unique_ptr<QVWifiDeviceFinder> daemonFinder;
    std::unique_ptr<QVWifiConnection> wifi;

    void SetUp() override {
        conntest::Fixture::SetUp();
        usb = std::make_unique<QVUsbConnection>(host, &scanHost, &driver1, &driver2, &clock);
        scanHost.connection = usb.get();
        daemonFinder = std::make_unique<QVWifiDeviceFinder>();
        // The links come from the daemon's own finder, so an announcement received on its port
        // travels through the link to this connection and on to the host.
        wifi = std::make_unique<QVWifiConnection>(
            host, *usb, &scanHost, [this] { return daemonFinder->makeLink(); }, &clock);
        wifi->setHostIds(kHostId, kPanelHostId);
    }
    void TearDown() override {
        // The connection uses a link made by the finder and was built on *usb, so it is destroyed
        // before both.
        wifi.reset();
        daemonFinder.reset();
        usb.reset();
        conntest::Fixture::TearDown();
    }
    // Runs what the announcements posted; false when nothing came within 10 s.
    bool handled() { return host.drainMain(); }
    // Runs what is posted until `done` holds; false when it did not within 10 s.
    bool until(const std::function<bool()>& done) {
        // Real time, not the fixture's ManualClock: the announcements arrive over real sockets,
        // and the manual clock does not advance by waiting.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            // A short wait, so that the condition is looked at again soon. Its result is ignored,
            // because an empty queue only means another round until the deadline.
            host.drainMain(100);
        }
        return true;
    }
};

TEST_F(WifiNotificationsTest, AnnouncementsReachTheConnectionThroughTheFinder) {
    ASSERT_TRUE(daemonFinder->isValid());
    const uint16_t port = nettest::freeUdpPort();
    ASSERT_EQ(daemonFinder->setScannerCanConnectCallBackWithPort(port), 0u);
    // Listening starts in the background. A UDP datagram sent before the port is bound would be
    // lost, so the test waits for the port first.
    ASSERT_TRUE(conntest::eventually([&] { return daemonFinder->listeningPort() == port; }));
    Persona p;
    p.productId = "Quvindra Raven  ";
    p.tcp.inquiryName = p.productId;
    const int i = addScanner(p);
    const QString mac = info(i).value(kMacAddress).toString();
    const QString ip = info(i).value(kIp).toString();
    host.stored = autoInfo(mac);
    // The wanted scanner is second in the list and in upper case, so the walk has to pass a
    // stranger and compare without regard to case.
    host.enabled = {autoInfo(QStringLiteral("02:00:00:00:00:77")), autoInfo(mac.toUpper())};
    qv::netsim::Trigger t;

    // A scanner the user wants announced it can be connected: a directed search for it.
    t.command = 33;
    t.sequence = 1;
    sim->sendTrigger(i, port, t);
    ASSERT_TRUE(until([&] { return !host.searches.empty(); }));
    ASSERT_EQ(host.searches.size(), 1u);
    EXPECT_EQ(host.searches[0].type, 1);
    EXPECT_EQ(host.searches[0].address, ip);
    // The search goes to the announced address alone, with an interval of 0.3 and a count of 1.
    EXPECT_DOUBLE_EQ(host.searches[0].interval, 0.3);
    EXPECT_EQ(host.searches[0].count, 1);
    EXPECT_TRUE(host.searches[0].clear);

    // It now belongs to this computer (the touch-panel host id): "HostID Change" with the id.
    t.command = 35;
    t.sequence = 2;
    t.hostId = kPanelHostId;
    sim->sendTrigger(i, port, t);
    ASSERT_TRUE(until([&] { return !host.notifications.empty(); }));
    ASSERT_EQ(host.notifications.size(), 1u);
    EXPECT_EQ(host.notifications[0].first, kHostIdChange);
    EXPECT_EQ(host.notifications[0].second.value("HostID").toULongLong(), kPanelHostId);
    EXPECT_EQ(host.notifications[0].second.value("Ip").toString(), ip);
    EXPECT_EQ(host.notifications[0].second.value("MacAddress").toString(), mac);

    // Another host without host information: the auto-connect starts over.
    t.sequence = 3;
    // Neither kHostId nor kPanelHostId. The trigger object is reused, so the command is still 35
    // from the step before.
    t.hostId = 0x4242;
    sim->sendTrigger(i, port, t);
    ASSERT_TRUE(until([&] { return !host.autoConnectTypes.empty(); }));
    EXPECT_EQ(host.autoConnectTypes, std::vector<int>{0});

    // Profiles changed on the connected scanner: the profile sync runs.
    ASSERT_EQ(wifi->deviceChangeForWifi(true, info(i), QString()), 0u);
    t.command = 48;
    t.sequence = 4;
    sim->sendTrigger(i, port, t);
    // The list still holds the "HostID Change" entry from above, so the profile sync is the second
    // one, at index 1.
    ASSERT_TRUE(until([&] { return host.notifications.size() >= 2; }));
    ASSERT_EQ(host.notifications.size(), 2u);
    EXPECT_EQ(host.notifications[1].first, kProfileSync);

    // While a scanner is open a host change is not acted on.
    wifi->hostIdNotification(ip, mac, QString(), 0, 0x4242);
    ASSERT_TRUE(handled());
    EXPECT_EQ(host.autoConnectTypes.size(), 1u);

    // The connected scanner's Wi-Fi mode; none without a scanner.
    EXPECT_EQ(wifi->getWifiScannerWifiMode(), 1);
    wifi->deviceChangeForWifi(false, info(i), QString());
    EXPECT_EQ(wifi->getWifiScannerWifiMode(), -1);
}

TEST_F(WifiNotificationsTest, CanConnectSearchesOnlyForTheWantedScanner) {
    const QString mac = QStringLiteral("02:00:00:00:00:0a");
    struct Case {
        const char* what;
        QVariantMap tool, stored;
        QVariantList enabled;
        QString address;
        size_t broadcasts, searches;
    };
    // The directed search needs everything at once: automatic connection on in the stored
    // settings, an announced address and a matching entry reached in the list. The other rows
    // without a tool scanner each spoil one of these and expect neither broadcast nor search.
    const std::vector<Case> cases = {
        {"the tool's scanner: one broadcast", autoInfo(mac), {}, {}, "10.0.0.2", 1, 0},
        {"the tool's other scanner: nothing", autoInfo("02:00:00:00:00:0b"), {}, {}, "10.0.0.2", 0, 0},
        {"automatic connection off", {}, autoInfo(mac, 0), {autoInfo(mac)}, "10.0.0.2", 0, 0},
        {"no address announced", {}, autoInfo(mac), {autoInfo(mac)}, "", 0, 0},
        {"an entry without a scanner ends the walk",
         {},
         autoInfo(mac),
         {QVariantMap{{kAutoConnect, 1}}, autoInfo(mac)},
         "10.0.0.2",
         0,
         0},
        {"a listed scanner: directed search", {}, autoInfo(mac), {autoInfo(mac)}, "10.0.0.2", 0, 1},
        {"nothing stored", {}, {}, {autoInfo(mac)}, "10.0.0.2", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.tool = c.tool;
        host.stored = c.stored;
        host.enabled = c.enabled;
        host.broadcasts.clear();
        host.searches.clear();
        wifi->canConnectNotification(c.address, mac.toUpper());
        // Rows expecting nothing must still post work, so their zero counts show a decision taken
        // and not a notification that got lost.
        ASSERT_TRUE(handled());
        EXPECT_EQ(host.broadcasts.size(), c.broadcasts);
        EXPECT_EQ(host.searches.size(), c.searches);
    }
}

TEST_F(WifiNotificationsTest, HostInformationDecidesByProfileMode) {
    ConnectorFacts facts;
    facts.userId = "abcdef0123";
    facts.accountId = "acct-77";
    host.connector = connectorInfoOf(facts);
    struct Case {
        const char* what;
        QString hostInfo;
        uint8_t status;
        bool deleting;
        bool change;
        int restarts;
    };
    // Three outcomes: an id matching the mode gives the change notification, a mismatch restarts
    // the auto-connect, and mode 4 or a device being deleted gives neither. "ACCT-77" matches the
    // account "acct-77", so letter case is ignored.
    const std::vector<Case> cases = {
        {"local id in the local mode (status 0: mode 2)", "abcdef0123", 0x00, false, true, 0},
        {"account id in the account mode (0x10: mode 1)", "ACCT-77", 0x10, false, true, 0},
        {"local id in the account mode", "abcdef0123", 0x10, false, false, 1},
        {"mode 4 is left alone", "abcdef0123", 0x18, false, false, 0},
        {"mode 0 never matches", "acct-77", 0x05, false, false, 1},
        {"a device being deleted is not searched for", "other", 0x00, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.notifications.clear();
        host.autoConnectTypes.clear();
        host.deleting = c.deleting;
        // The numeric id 0x99 is not one of this computer's, so a match can only come from the
        // host information.
        wifi->hostIdNotification("10.0.0.2", "02:00:00:00:00:0a", c.hostInfo, c.status, 0x99);
        ASSERT_TRUE(handled());
        ASSERT_EQ(host.notifications.size(), c.change ? 1u : 0u);
        if (c.change) {
            // Here "HostID" carries the host information text. In the announcement without such
            // information it carried the number.
            EXPECT_EQ(host.notifications[0].second.value("HostID").toString(), c.hostInfo);
        }
        EXPECT_EQ(int(host.autoConnectTypes.size()), c.restarts);
    }
}

TEST(ProfileModes, StatusBytesAndHostComparison) {
    struct Case {
        uint8_t switchByte, modeByte;
        int mode;
    };
    // The switch byte matters for the same mode byte: 0x18 gives mode 3 with the switch at 1 and
    // mode 4 with it at 0. A mode byte of 7 gives 0, the mode that matches nobody.
    for (const Case c :
         {Case{1, 0x18, 3}, Case{0, 0x18, 4}, Case{0, 0x10, 1}, Case{0, 0, 2}, Case{0, 7, 0}}) {
        uint8_t status[96] = {0};
        status[91] = c.switchByte;
        status[92] = c.modeByte;
        EXPECT_EQ(profileModeOfStatus(status, sizeof status), c.mode)
            << int(c.switchByte) << "/" << int(c.modeByte);
    }
    // 92 bytes end at index 91, so the mode byte at index 92 is just missing. The answer has to be
    // 0 without reading past the end.
    const uint8_t shortRecord[92] = {1};
    EXPECT_EQ(profileModeOfStatus(shortRecord, sizeof shortRecord), 0);
    EXPECT_FALSE(compareHostInfoWithProfileMode(2, "x", {})) << "no connector";
    // Both sides are empty strings and would compare equal, yet empty host information must not
    // count as a match.
    EXPECT_FALSE(compareHostInfoWithProfileMode(3, "", {{"local_id", ""}})) << "no host information";
}

TEST(ConnectorInfo, IdsIconsAndAddressesOfThisComputer) {
    ConnectorFacts f;
    f.userId = "local-1";
    f.userColor = 3;
    f.userIcon = 12;
    // Account colour and name are filled in while the account id is still empty. They have to be
    // ignored: the default colour and icon 1 appear, and there is no connector name.
    f.accountColor = 5;
    f.accountName = "Ann";
    f.macAddress = "02-00-00-00-00-0a";
    QVariantMap c = connectorInfoOf(f).value("connector_info").toMap();
    const QVariantMap account = c.value("icon_info").toMap().value("account").toMap();
    EXPECT_EQ(account.value("color_code").toString(), "#0099CC") << "no cloud account";
    EXPECT_EQ(account.value("icon_id").toInt(), 1);
    EXPECT_FALSE(c.contains("connector_name"));
    // The id is given in upper case. Comparing the whole map also shows that no account id is
    // listed.
    EXPECT_EQ(c.value("connector_id").toMap(), (QVariantMap{{"local_id", "LOCAL-1"}}));
    EXPECT_EQ(c.value("icon_info").toMap().value("local").toMap().value("icon_id").toInt(), 12);
    // The dashes of the address become colons. The whole map is compared, so before interface and
    // lanAddress are set there is no IPv4 address or notification port in it.
    EXPECT_EQ(c.value("address_info").toMap(), (QVariantMap{{"mac_address", "02:00:00:00:00:0a"}}));

    f.accountId = "acc-9";
    f.interface = 2;
    f.userColor = 9; // out of range: no local colour
    f.lanAddress = "10.0.0.5";
    c = connectorInfoOf(f).value("connector_info").toMap();
    EXPECT_EQ(c.value("connector_name").toString(), "Ann");
    // With an account id the account entry takes its icon from userIcon, 12, instead of the fixed
    // 1.
    EXPECT_EQ(c.value("icon_info").toMap().value("account").toMap().value("icon_id").toInt(), 12);
    EXPECT_NE(c.value("icon_info").toMap().value("account").toMap().value("color_code").toString(),
              "#0099CC");
    EXPECT_FALSE(c.value("icon_info").toMap().value("local").toMap().contains("color_code"));
    EXPECT_EQ(connectorIdOf(connectorInfoOf(f)).value("account_id").toString(), "ACC-9");
    const QVariantMap address = c.value("address_info").toMap();
    EXPECT_EQ(address.value("ipv4_address").toString(), "10.0.0.5");
    EXPECT_EQ(address.value("notification_port").toString(), "53220") << "the trigger port was not read";
}

TEST_F(WifiNotificationsTest, IconShowsTheStoredScannerFreeAgain) {
    const QString mac = QStringLiteral("02:00:00:00:00:0a");
    wifi->mobileOccupyChangeIcon(false);
    EXPECT_TRUE(host.wifiReports.empty()) << "nothing stored";
    host.stored = autoInfo(mac, 1);
    wifi->mobileOccupyChangeIcon(false);
    EXPECT_TRUE(host.wifiReports.empty()) << "the plain form only with automatic connection off";
    // The true form reports although automatic connection is on; the plain form, called just
    // before with the same settings, did not.
    wifi->mobileOccupyChangeIcon(true);
    host.stored = autoInfo(mac, 0);
    wifi->mobileOccupyChangeIcon(false);
    ASSERT_EQ(host.wifiReports.size(), 2u);
    // Two of the four calls produced a report, and the occupancy was cleared as many times, so the
    // calls that did nothing must not clear it.
    EXPECT_EQ(host.occupancyClears, 2);
    // The true form gives status 2 and the plain form 1. Apart from that, both reports show the
    // same stored scanner as disconnected.
    for (const auto& [r, status] : {std::pair{host.wifiReports[0], 2}, std::pair{host.wifiReports[1], 1}}) {
        EXPECT_EQ(r.value(kDeviceInfoHardwareType).toInt(), 17);
        EXPECT_FALSE(r.value(kDeviceInfoDeviceConnect).toBool());
        EXPECT_EQ(r.value(kDeviceInfoStatus).toInt(), status);
        EXPECT_EQ(r.value(kDeviceInfoName).toString(), QStringLiteral("Desk"));
    }
}

} // namespace
} // namespace qv::resident::connection::test
