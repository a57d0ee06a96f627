// The scan window's requests as the daemon answers them, without a scanner: connecting, the
// admission cancel, and the scanner side of the cloud service. The test program connects as the
// daemon; a scripted peer plays the home application and records the answers.

#include "UiRequestsFixture.h"

using namespace qv::resident;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

constexpr char kSerial[] = "SW0001";

// Each test sends requests as the home application would and checks the answers that come back. No
// scanner is attached, so the expected results are mostly refusals and "not connected" codes.
class ScanWindowRequestsTest : public qv::resident::testing::UiRequestsFixture {
protected:
    void SetUp() override { setUpFor(kSerial, 16); }
};

} // namespace

TEST_F(ScanWindowRequestsTest, ConnectWithoutAHolderIsConnectedAndAnAdmissionCancelEndsTheWait) {
    // A Harrier not on USB is looked for on the network, where nothing answers here.
    const QVariantMap harrier = ask("ACTION_DEVICE_CONNECT", {{"ForceConnect", 0}});
    EXPECT_EQ(harrier.value("ERROR_CODE", -1).toInt(), 2);
    EXPECT_EQ(harrier.value("SelectDevice").toMap().value("DeviceSerialNo").toString(), kSerial);

    // The same request now succeeds, with the hardware type as the only change made in between.
    scan.m_ucHardWareType = 16;
    const QVariantMap connect = ask("ACTION_DEVICE_CONNECT", {{"ForceConnect", 0}});
    // The fallback of -1 keeps a missing key from passing as 0, which is what toInt would give for
    // an absent value.
    EXPECT_EQ(connect.value("ERROR_CODE", -1).toInt(), 0);
    EXPECT_FALSE(connect.contains("SelectDevice"));

    // Opens the window state by hand, because no scanner is there to ask for admission; the cancel
    // then has to clear it.
    ui.setREDAuthWindowOpenedForTest(true);
    send("ACTION_DEVICE_ADMIT_CANCEL");
    EXPECT_FALSE(ui.isREDAuthWindowOpened());
    // No answer to the cancel: the next request's answer is the first one after it.
    ask("ACTION_DEVICE_CONNECT", {{"ForceConnect", 1}});
    EXPECT_TRUE(home->records("ACTION_DEVICE_ADMIT_CANCEL_RE").isEmpty());
}

TEST_F(ScanWindowRequestsTest, CloudQuestionsWithoutAConnectedScanner) {
    const QVariantMap net = ask("ACTION_DAZU_GET_SCANNER_NET_STATUS", {{"DeviceSerialNo", kSerial}});
    // Only the presence of Status is checked, while DeviceStatus has a fixed expected value.
    EXPECT_TRUE(net.contains("Status"));
    EXPECT_EQ(net.value("DeviceStatus", -1).toInt(), 4) << "not connected";
    EXPECT_EQ(ask("ACTION_DAZU_GET_SCANNER_IS_SUPPORT_QCLOUD").value("Status", -1).toInt(), 2)
        << "the scanner could not be asked";
    EXPECT_EQ(ask("ACTION_DAZU_SET_SCANNER_NET_PROXY", {{"ProxyInfo", QVariantMap{{"Host", "p"}}}})
                  .value("Status", -1)
                  .toInt(),
              1)
        << "refused: nothing to set it on";
}

// Runs the account request against four combinations of hardware type and profile. A Destination
// of 3 makes the profile a cloud one and 0 does not; the Harrier row, with the cloud profile, is
// the only one that expects status 0.
TEST_F(ScanWindowRequestsTest, TheCloudAccountByModel) {
    struct Case {
        const char* what;
        int type;
        bool cloudProfile;
        int status; // -1: no answer
    } cases[] = {
        {"no scanner: no cloud service, no answer", 0, false, -1},
        {"a Falcon without a cloud profile", 17, false, 1},
        {"a Harrier with a cloud profile", 51, true, 0},
        {"a Raven that cannot be reserved", 16, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scan.m_ucHardWareType = uint8_t(c.type);
        // The list is replaced on every pass, so a row never sees the profile of the row before
        // it.
        config.profileList = {QVariantMap{{"ProfileID", "P1"}, {"Destination", c.cloudProfile ? 3 : 0}}};
        // The session identifies this request's answer. Earlier passes used the same action, so
        // matching by action alone could pick up an old answer.
        const QString session = send("ACTION_DAZU_GET_QCLOUD_ACCOUNT_INFO");
        if (c.status < 0) {
            // A missing answer cannot be waited for directly, so a later request that does get one
            // marks the point after which the first would have shown up.
            ask("ACTION_DAZU_GET_SCANNER_IS_SUPPORT_QCLOUD"); // answered after the unanswered one
            EXPECT_FALSE(answerTo("ACTION_DAZU_GET_QCLOUD_ACCOUNT_INFO", session));
            continue;
        }
        std::optional<QVariantMap> answer;
        // The lambda stores each poll's result in the outer variable, so it is filled once the
        // wait succeeds. The assertion guards the dereference below against a timeout.
        ASSERT_TRUE(waitUntil(
            [&] { return (answer = answerTo("ACTION_DAZU_GET_QCLOUD_ACCOUNT_INFO", session)).has_value(); },
            10000));
        EXPECT_EQ(answer->value("Status", -1).toInt(), c.status);
    }
}

TEST_F(ScanWindowRequestsTest, SettingTheAccountNeverSendsThePasswordBack) {
    scan.m_ucHardWareType = 16;
    const QVariantMap answer =
        ask("ACTION_DAZU_SET_QCLOUD_ACCOUNT_INFO",
            {{"AccountInfo", QVariantMap{{"account", "user@example.invalid"}, {"password", "pw-123"}}}});
    EXPECT_EQ(answer.value("Status", -1).toInt(), 1) << "the scanner could not be reserved";
    // The whole AccountInfo map is left out, not just the password, and this holds although the
    // request was refused.
    EXPECT_FALSE(answer.contains("AccountInfo"));
}

TEST_F(ScanWindowRequestsTest, NetworkTimeAndCertificateWithoutAConnectedScanner) {
    const QVariantMap time = ask("ACTION_DAZU_GET_NTPINFO", {{"DeviceSerialNo", kSerial}});
    EXPECT_EQ(time.value("ServerType", -1).toInt(), 3);
    // Checked separately because a missing key would also read as an empty string on the next
    // line.
    EXPECT_TRUE(time.contains("ServerName"));
    EXPECT_EQ(time.value("ServerName").toString(), "");
    const QVariantMap set = ask("ACTION_DAZU_SET_NTPINFO", {{"DeviceSerialNo", kSerial},
                                                            {"ServerType", 3},
                                                            {"ServerName", "time.example.org"},
                                                            {"IsFromAddEdit", 1}});
    EXPECT_EQ(set.value("ERROR_CODE", -1).toInt(), 4) << "not connected";
    const QVariantMap cert = ask(
        "ACTION_DEVICE_CERT_REGISTER",
        {{"DeviceSerialNo", kSerial},
         {"Certificate", QVariantMap{{"type", 1}, {"Path", "/certs/c.p12"}, {"Password", "cert-secret"}}}});
    // The fallback is 0 here rather than -1, since -1 is the expected code and a missing key must
    // not match it.
    EXPECT_EQ(cert.value("ERROR_CODE", 0).toInt(), -1) << "no such file";
    EXPECT_FALSE(cert.value("Certificate").toMap().contains("Password")) << "the password is not sent back";
    // Also shows that the Certificate map did come back; with no map at all, the password check
    // above would pass without proving anything.
    EXPECT_EQ(cert.value("Certificate").toMap().value("Path").toString(), "/certs/c.p12");
}

TEST_F(ScanWindowRequestsTest, ReadinessForNetworkFolderProfilesWithoutAConnectedScanner) {
    // The scanner cannot be taken, whether the time is known to be set or a retry asks.
    for (const QVariantMap& extra :
         {QVariantMap{{"IsNTPOK", 0}}, QVariantMap{{"IsNTPOK", 1}, {"IsRetry", 1}}}) {
        QVariantMap request{{"DeviceSerialNo", kSerial}};
        // Adds the variant's keys to the serial number: first IsNTPOK 0 alone, then IsNTPOK 1 with
        // IsRetry 1. Both must give state 1.
        request.insert(extra);
        const QVariantMap state = ask("ACTION_DAZU_GET_DEVICESTATE_FORNP", request);
        EXPECT_EQ(state.value("State", -1).toInt(), 1);
        EXPECT_EQ(state.value("WifiMode", -1).toInt(), 0);
    }
    // Checked after both rounds, so neither variant may have left a reservation behind or even
    // tried to make one.
    EXPECT_FALSE(ui.m_isDeviceReserve);
    EXPECT_EQ(config.reserveCalls, 0) << "nothing is reserved for a scanner that is not there";
}
