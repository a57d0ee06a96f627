// The connected scanner's network questions over a touch-panel scanner on the USB simulator: the
// cloud reachability test, the Wi-Fi information and the proxy setting, with their reservations.
#include "NetworkStatusQueries.h"

#include "PanelFixture.h"

#include <QJsonDocument>

#include <cstring>

namespace qv::resident::connection::test {
namespace {

// The facts are lambdas that capture the fixture, so a test flips a member such as wifiOn and the
// next question sees the new value without a new QVNetworkStatus. The defaults describe a ready
// scanner that nobody else occupies, with its Wi-Fi switch on.
struct NetworkStatusTest : SettingCommandsTest {
    bool ready = true, single = false, wifiOn = true, cloudProfile = false;
    int deviceMode = 0;
    std::unique_ptr<QVNetworkStatus> status;

    void SetUp() override {
        SettingCommandsTest::SetUp();
        NetworkStatusFacts facts;
        facts.deviceReady = [this] { return ready; };
        facts.singleOccupied = [this] { return single; };
        facts.wifiSwitchOn = [this] { return wifiOn; };
        facts.cloudProfileActive = [this] { return cloudProfile; };
        facts.harrierDeviceMode = [this] { return deviceMode; };
        facts.cloudUrl = [] { return QStringLiteral("https://cloud.example.test"); };
        status = std::make_unique<QVNetworkStatus>(*commands, facts, &clock);
    }
    void TearDown() override {
        // The status object was built on *commands, so it has to go before the base TearDown
        // destroys the commands.
        status.reset();
        SettingCommandsTest::TearDown();
    }
    // The detail reply from offset 20 of the record: the SSID, the signal and the address.
    void detailReply(const char* ssid) {
        // An index here is the record offset minus 20: the SSID at 184 lies at 204 of the record,
        // the address at 424 lies at 444. The zero fill also ends both texts, since the copies
        // leave out the terminating NUL.
        std::vector<uint8_t> d(560, 0);
        std::memcpy(&d[184], ssid, strlen(ssid));
        std::memcpy(&d[424], "10.0.0.9", 8);
        d[116] = 1;
        // The information test expects this 70 back as RSSI.
        d[348] = 70;
        panel->setSetupReply(7, 0, d);
    }
    // Counts the requests for operation 7, the one detailReply answers. The count runs over the
    // panel's whole request list, so a test compares it with an earlier reading or with zero.
    size_t detailReads() const {
        const auto ops = operations();
        return size_t(std::count(ops.begin(), ops.end(), 7u));
    }
};

TEST_F(NetworkStatusTest, ReachabilityOfAFalconOnUsb) {
    plugPanel(0x159F, "Quvindra Falcon ");
    panel->setSetupReply(260, 0, {0, 0, 0, 0});
    detailReply("Office");
    // The cloud status is asked with the address of the information file; a refusal answers 5.
    EXPECT_EQ(status->testQcloudNetworkStatus(), kNetStatusReachable);
    EXPECT_EQ(status->m_strSSID, "Office");
    panel->setSetupReply(0xF001, 16); // the scanner refuses the operation mode of the request
    EXPECT_EQ(status->testQcloudNetworkStatus(), kNetStatusCloudFailed);
    // The refusal is taken back, so that the next answers come from the SSID and the facts alone.
    panel->setSetupReply(0xF001, 0);

    // The earlier question stored "Office"; a reply without an SSID must clear it rather than
    // leave the old name standing.
    detailReply("");
    EXPECT_EQ(status->testQcloudNetworkStatus(), kNetStatusUnknown) << "no SSID";
    EXPECT_TRUE(status->m_strSSID.isEmpty());

    // Each condition is put back before the next one is set, so each answer has a single cause.
    wifiOn = false;
    EXPECT_EQ(status->testQcloudNetworkStatus(), kNetStatusWifiOff);
    wifiOn = true;
    single = true;
    EXPECT_EQ(status->testQcloudNetworkStatus(), kNetStatusNotReady);
    single = false;
    // The empty SSID reply is still in force and gave kNetStatusUnknown above. An active cloud
    // profile answers reachable all the same, and the unchanged count shows that the details were
    // not read for it.
    cloudProfile = true;
    const size_t reads = detailReads();
    EXPECT_EQ(status->testQcloudNetworkStatus(), kNetStatusReachable) << "an active cloud profile";
    EXPECT_EQ(detailReads(), reads);
}

TEST_F(NetworkStatusTest, APloverOnUsbOutsideInfrastructureModeAnswersZero) {
    plugPanel(0x162C, "Quvindra Plover ");
    // The first byte is 1 here, where the Falcon's reachable case had 0. The question ends at this
    // mode: the "Office" details are ready, yet no read of operation 7 follows.
    panel->setSetupReply(260, 0, {1, 0, 0, 0});
    detailReply("Office");
    EXPECT_EQ(status->testQcloudNetworkStatus(), kNetStatusUnknown);
    EXPECT_EQ(detailReads(), 0u);
}

TEST_F(NetworkStatusTest, AHarrierWhoseModeStaysUnknownGoesOnToItsDetails) {
    plugPanel(0x031A, "Quvindra Harrier");
    int modeReads = 0, detailAsks = 0;
    // The value 10 settles nothing, so the mode is asked again until kWifiModePolls reads are used
    // up, and then the details are asked for. The value 3 further down settles it at the first
    // read.
    int wifiMode = 10;
    // The responder captures the locals by reference, so changing wifiMode or clearing modeReads
    // later takes effect without registering it again.
    panel->setAppGetResponder([&](uint32_t, const std::vector<uint8_t>& request) {
        const QVariantMap ask =
            QJsonDocument::fromJson(
                QByteArray(reinterpret_cast<const char*>(request.data()), int(request.size())))
                .toVariant()
                .toMap();
        QVariantMap reply;
        if (ask.value("system") == "base_conf") {
            ++modeReads;
            reply = {{"system", QVariantMap{{"base_conf", QVariantMap{{"nw_usage_mode", 1},
                                                                      {"wifi_mode_device", wifiMode}}}}}};
        } else {
            // The reply stays an empty map for anything but base_conf, which is why the details
            // carry no SSID and the answer is unknown.
            ++detailAsks;
        }
        const QByteArray json = QJsonDocument::fromVariant(reply).toJson(QJsonDocument::Compact);
        return scannersim::TouchPanelSim::AppReply{0, std::vector<uint8_t>(json.begin(), json.end())};
    });
    EXPECT_EQ(status->testQcloudNetworkStatus(), kNetStatusUnknown) << "the details carry no SSID";
    EXPECT_EQ(modeReads, QVNetworkStatus::kWifiModePolls);
    EXPECT_GT(detailAsks, 0);

    wifiMode = 3;
    // Cleared so that the count of 1 covers the second question alone.
    modeReads = 0;
    EXPECT_EQ(status->testQcloudNetworkStatus(), kNetStatusWifiOff) << "no network use";
    EXPECT_EQ(modeReads, 1);
}

TEST_F(NetworkStatusTest, WifiInformationOfAFalcon) {
    plugPanel(0x159F, "Quvindra Falcon ");
    panel->setSetupReply(260, 0, {1, 0, 0, 0});
    detailReply("Office");
    const QVariantMap info = status->getCurrentDeviceWifiInfoForFALCON();
    EXPECT_EQ(info, (QVariantMap{{"QuvindraConnectionMethod", 1},
                                 {"SSID", "Office"},
                                 {"ConnectStatus", 1},
                                 {"RSSI", 70},
                                 {"IP", "10.0.0.9"}}));
    // With 3 in the first byte the method becomes 2 and the detail fields come back blank,
    // although the panel still has the "Office" reply to give.
    panel->setSetupReply(260, 0, {3, 0, 0, 0});
    EXPECT_EQ(
        status->getCurrentDeviceWifiInfoForFALCON(),
        (QVariantMap{
            {"QuvindraConnectionMethod", 2}, {"SSID", ""}, {"ConnectStatus", 0}, {"RSSI", 0}, {"IP", ""}}));
    // The tool's session is opened and closed around each question.
    EXPECT_FALSE(panel->lastParams("SETUP NET END   ").empty());
    // A scanner that is not ready gives an empty map, which a caller can tell from the map with
    // blank fields above.
    ready = false;
    EXPECT_TRUE(status->getCurrentDeviceWifiInfoForFALCON().isEmpty());
}

TEST_F(NetworkStatusTest, ProxyRecordAndRefusals) {
    using namespace device::falconkeys;
    // ProxyEnabled is not part of the request: it becomes 1 because a proxy key is present. An
    // empty SSID is left out of the record, and DNSEnabled is -1 in all three records checked
    // here.
    EXPECT_EQ(QVNetworkStatus::proxyRecord({{"ProxyName", "proxy.example.test"}}, QString()),
              (QVariantMap{{ProxyEnabled, 1}, {ProxyName, "proxy.example.test"}, {DNSEnabled, -1}}));
    EXPECT_EQ(QVNetworkStatus::proxyRecord(
                  {{"ProxyPort", 8080}, {"ProxyAccount", "me"}, {"ProxyPassword", "pw"}}, "Office"),
              (QVariantMap{{ProxyEnabled, 1},
                           {SSID, "Office"},
                           {ProxyPort, 8080},
                           {ProxyUserName, "me"},
                           {ProxyPassword, "pw"},
                           {DNSEnabled, -1}}));
    // Without a known proxy key neither ProxyEnabled nor the SSID is written, even though "Office"
    // was passed in.
    EXPECT_EQ(QVNetworkStatus::proxyRecord({{"Other", 1}}, "Office"), (QVariantMap{{DNSEnabled, -1}}));

    // This has to come before plugPanel, while there is no scanner. Once one is plugged in, the
    // second refusal can be put down to the empty request.
    EXPECT_EQ(status->doSetProxyInfo({{"ProxyName", "p"}}), kProxyRefused) << "no scanner";
    plugPanel(0x159F, "Quvindra Falcon ");
    EXPECT_EQ(status->doSetProxyInfo({}), kProxyRefused) << "an empty request";
}

} // namespace
} // namespace qv::resident::connection::test
