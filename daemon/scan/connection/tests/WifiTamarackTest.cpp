// The REST family's network scanner (Harrier) through the scan controller's network connection,
// against a scripted HTTPS scanner on 127.0.0.1: connecting and disconnecting, the session time-out
// before a new connection, the framework's events, the setting commands and reservations that go
// over REST, and the job end before the computer sleeps.
#include "ConnectionFixture.h"
#include "PowerHandler.h"
#include "SettingCommands.h"
#include "WifiAutoConnect.h"
#include "WifiConnection.h"
#include "qv/netsim/RestPersona.h"

#include "QVNetworkComFrwk/QVNetworkComFrwk.h"
#include "qv/device/QVTouchPanelHost.h"
#include "qv/keychain/Keychain.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <deque>
#include <thread>

namespace qv::resident::connection::test {
namespace {

using namespace wifikey;
using qv::netsim::jsonAnswer;
using qv::netsim::RestAnswer;
using qv::netsim::RestPeer;
using qv::netsim::RestRequest;

// The telegram framework only reserves the scanner and carries its events; here it answers yes.
struct NullLink : device::QVWifiScannerLink {
    // Points at the fixture's counter. The device class owns its link and destroys it, so a count
    // kept here would be lost with each disconnect.
    std::atomic<int>* reserves;
    explicit NullLink(std::atomic<int>* r) : reserves(r) {}
    uint32_t reserveScanner(const QVariantMap&, const QString&, uint8_t, CallBack, uint64_t,
                            uint32_t) override {
        // The comma operator counts the call and then yields 0, the success answer. A plain
        // connection is therefore visible as one reservation; reserveScannerOnly below answers the
        // same but is not counted.
        return ++*reserves, 0;
    }
    uint32_t reserveScannerOnly(const QVariantMap&, const QString&, uint8_t, uint64_t, uint32_t) override {
        return 0;
    }
    uint32_t releaseScanner(bool) override { return 0; }
    uint32_t releaseScannerOnly(bool) override { return 0; }
    uint32_t stopKeepAliveDeviceOnly() override { return 0; }
    void closeScannerCtrlConnection() override {}
    // This and the other scanner reads answer kNotCarried, so a status or identity seen in a test
    // must have come over REST from the scripted scanner.
    uint32_t getHardwareStatus(uint8_t*, bool, int*, bool) override { return kNotCarried; }
    uint32_t getHardwareInfo(uint8_t*, int*) override { return kNotCarried; }
    uint32_t requestSense(uint8_t*, int*) override { return kNotCarried; }
    uint32_t getDeviceId(uint8_t*, int*) override { return kNotCarried; }
    uint32_t errorDisplay(uint16_t, uint32_t, bool, int*) override { return kNotCarried; }
    uint32_t cancelScan(int*) override { return kNotCarried; }
};

// Turns raw bytes into the list of numbers the REST replies use. The cast through uint8_t comes
// first because char may be signed: a byte 0xFF must become 255, not -1.
QVariantList bytes(const QByteArray& b) {
    QVariantList out;
    for (char c : b)
        out << int(uint8_t(c));
    return out;
}

// The scanner's REST side: a session, its identity, its hardware status and a few settings.
struct Scanner {
    // answer() holds this for the whole of a request, so two requests cannot take the same entry
    // from authResults.
    std::mutex m;
    QString serial = "HR00001";
    bool failSessionDelete = false;
    uint8_t status[48] = {0};
    int wifiMode = 2;
    int modelColour = 2;
    std::deque<QVariantMap> authResults;

    // Chooses the reply by path, query, method and body, first match first. Paths are compared
    // exactly, including a trailing slash. A request that matches no branch, such as an occupation
    // or a scan-control call, gets an empty JSON object, so tests check those by the requests the
    // peer recorded.
    RestAnswer answer(const RestRequest& r) {
        std::lock_guard l(m);
        const std::string p = r.path();
        if (p == "/api/v2/session/") {
            // Creating and deleting a session share one path and differ only in this field. A mode
            // other than create is answered as a delete, which failSessionDelete turns into a 500
            // reply.
            const QString mode = r.json().value("mode").toString();
            if (mode == "create") return jsonAnswer({{"session_id", "s1"}});
            if (failSessionDelete) return jsonAnswer({{"title", "internal_error"}, {"status", 500}}, 500);
            return jsonAnswer({});
        }
        if (p == "/api/v2/device-info" && r.query().find("inquiry=raw") != std::string::npos) {
            // The product name fills bytes 16 to 31 exactly (16 characters) and the version bytes
            // 32 to 35. Both replacements keep their length, so the block stays 96 bytes; a longer
            // or shorter name would shift the version.
            QByteArray inquiry(96, '\0');
            inquiry.replace(16, 16, "Quvindra Harrier");
            inquiry.replace(32, 4, "1A02");
            return jsonAnswer(
                {{"raw", QVariantMap{{"inquiry", QVariantMap{{"product_data", bytes(inquiry)},
                                                             {"vital_product_data", QVariantList()}}}}},
                 {"parsed", QVariantMap{{"eep", QVariantMap{{"serial_number", serial}}}}}});
        }
        if (p == "/api/v2/device-info" && r.query().find("inquiry=parsed") != std::string::npos)
            return jsonAnswer(
                {{"parsed", QVariantMap{{"inquiry", QVariantMap{{"device_model_color", modelColour}}}}}});
        // Sends the 48 status bytes as they stand at this moment, so a test changes what the
        // scanner reports by writing into status. The explicit length keeps the zero bytes, which
        // would otherwise end the array early.
        if (p == "/api/v2/device-info/hardware-status")
            return jsonAnswer(
                {{"hardware_status",
                  QVariantMap{{"data_type00", bytes(QByteArray(reinterpret_cast<char*>(status), 48))}}}});
        if (p == "/api/v2/network-config" && r.method == "GET") {
            if (r.query().find("system=base_conf") != std::string::npos)
                return jsonAnswer(
                    {{"system", QVariantMap{{"base_conf", QVariantMap{{"wifi_mode_device", wifiMode}}}}}});
            if (r.query().find("server=ntp") != std::string::npos)
                return jsonAnswer(
                    {{"server",
                      QVariantMap{{"ntp", QVariantMap{{"mode", 1}, {"primary_host", "ntp.example"}}}}}});
        }
        if (p == "/api/v2/init-function/connector-info" && r.method == "GET")
            return jsonAnswer(
                {{"result_code", 1}, {"connector_info", QVariantMap{{"connector_name", "this computer"}}}});
        // rfind from position 0 can match only at the start, so this is a prefix test. It does not
        // cover a POST to /api/v2/network-config/, which falls through to the empty object at the
        // end.
        if (p.rfind("/api/v2/network-config/server", 0) == 0) return jsonAnswer({{"result_code", 0}});
        // The trailing slash matters: the challenge is created at auth-info/ while the result is
        // read with a GET from auth-info without the slash.
        if (p == "/api/v2/session/auth-info/" && r.json().value("mode") == "create")
            return jsonAnswer({{"challenge", "00112233445566778899aabbccddeeff"}});
        if (p == "/api/v2/session/auth-info" && r.method == "GET") {
            // Each read consumes one scripted result. Once the queue is empty the reply has no
            // auth_info at all, which the authentication test uses as its failing case.
            if (authResults.empty()) return jsonAnswer({});
            const QVariantMap next = authResults.front();
            authResults.pop_front();
            return jsonAnswer({{"auth_info", next}});
        }
        return jsonAnswer({});
    }
};

// The scan controller's side the device class consults: the connector and the monitor's state.
struct PanelScanHost : ForwardingScanHost, device::QVTouchPanelHost {
    // The same sixteen bytes as HarrierHost::localId, but in small letters. The tests compare the
    // text with its case, so they can tell from which of the two hosts an identifier was taken.
    QVariantMap connector{{"local_id", "0102030405060708090a0b0c0d0e0f10"}};
    std::atomic<int64_t> status{0};
    void postNotification(const QString&, const QVariantMap&) override {}
    uint64_t hostIdForBracken() override { return 0; }
    QVariantMap connectorId() override { return connector; }
    bool isActiveDevice(const device::QVDevCtl*) override { return true; }
    int64_t deviceStatus() override { return status.load(); }
};

// Adds to the recording host what the network scanner needs: the connector identity for the
// session, and lists of the monitor notifications and auto-connect starts a test can compare
// exactly.
class HarrierHost : public RecordingHost {
public:
    QVariantMap connectorInfo(int) override {
        return {{"connector_info", QVariantMap{{"connector_id", QVariantMap{{"local_id", localId}}}}}};
    }
    void sendNotificationToMonitor(uint32_t code, const QVariantMap&) override {
        notifications.push_back(code);
    }
    // Only records the request. No connection follows, so the scanner stays disconnected until the
    // test calls connect() again.
    void startAutoConnect(const QVariantMap&, bool, int type) override { autoConnectTypes.push_back(type); }
    bool checkNeedDoEndJobWindowSleep() override { return endJobWindow; }
    bool endJobWindow = false;
    // Replaced in the sleep test to make the hold reported by the scanner belong to another
    // computer.
    QString localId = "0102030405060708090A0B0C0D0E0F10";
    std::vector<uint32_t> notifications;
    std::vector<int> autoConnectTypes;
};

class WifiTamarackTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { qv::netsim::ensureCoreApplication(); }

    // The drivers below take the addresses of clock and scanHost and a reference to bus. Members
    // are built in the order of declaration, so these must stay above them.
    qv::ManualClock clock;
    scannersim::SimBus bus;
    HarrierHost host;
    PanelScanHost scanHost;
    device::QVUSBDriver driver1{bus, &scanHost, &clock};
    device::QVUSBDriver driver2{bus, &scanHost, &clock};
    Scanner scanner;
    std::unique_ptr<RestPeer> peer;
    std::unique_ptr<QVUsbConnection> usb;
    std::unique_ptr<QVWifiConnection> wifi;
    std::unique_ptr<QVSettingCommands> commands;
    // Shared by the NullLink of each device the factory makes, so it counts across reconnections
    // within one test.
    std::atomic<int> reserves{0};
    bool onMain = false;

    // Builds from the bottom up: the USB connection must exist before the Wi-Fi connection that
    // refers to it, and both before the setting commands. The peer comes first because info() asks
    // it for its address.
    void SetUp() override {
        peer = std::make_unique<RestPeer>([this](const RestRequest& r) { return scanner.answer(r); });
        usb = std::make_unique<QVUsbConnection>(host, &scanHost, &driver1, &driver2, &clock);
        scanHost.connection = usb.get();
        wifi = std::make_unique<QVWifiConnection>(host, *usb, &scanHost, nullptr, &clock);
        // Replaces the production link: the one handed in is dropped and a NullLink takes its
        // place, while the scan host and the clock pass through unchanged. The device is the real
        // class, so its REST traffic is what the tests exercise.
        wifi->setTamarackFactory(
            [this](std::unique_ptr<device::QVWifiScannerLink>, device::QVScanHost* h, qv::Clock* c) {
                return std::make_unique<device::QVDevCtlTamarack>(h, std::make_unique<NullLink>(&reserves),
                                                                  nullptr, c);
            });
        // Reads onMain at each call, so a test can change between main-thread and other-thread
        // behaviour without building a new connection.
        wifi->setOnMainThread([this] { return onMain; });
        commands = std::make_unique<QVSettingCommands>(*usb, wifi.get(), &clock);
        commands->setConnectorInfo([this](int i) { return host.connectorInfo(i); });
    }
    // Takes the objects down in the reverse of their dependence. The commands hold a pointer to
    // the Wi-Fi connection, which refers to the USB connection, and the peer goes last so that it
    // can still answer requests sent during the teardown.
    void TearDown() override {
        commands.reset();
        wifi.reset();
        usb.reset();
        peer.reset();
    }
    // Built anew on each call from the peer's address and the scanner's present serial number, so
    // a disconnect names the same scanner as the connect before it.
    QVariantMap info() const {
        return {{kProductID, "Quvindra Harrier"},
                {kName, "Harrier on the desk"},
                {kIp, peer->address()},
                {QStringLiteral("SerialNo"), scanner.serial},
                {kMacAddress, "02:00:00:00:00:51"}};
    }
    // Connects and checks that the Tamarack device was made. A failed ASSERT here leaves only this
    // helper, not the calling test, which goes on to its own checks.
    void connect() {
        ASSERT_EQ(wifi->deviceChangeForWifi(true, info(), QString()), 0u);
        ASSERT_NE(wifi->tamarackDevice(), nullptr);
    }
    // Counts since the peer was started, connections included. Tests that look for one more
    // request therefore take the count beforehand.
    size_t requestsTo(const char* path) { return peer->requestsTo(path).size(); }
    size_t scanControlRequests() {
        size_t n = 0;
        for (const RestRequest& r : peer->requests())
            n += r.path().rfind("/api/v2/scan-control", 0) == 0;
        return n;
    }
};

TEST_F(WifiTamarackTest, ConnectsOverRestWithTheConnectorAndKeepsTheSessionUntilDisconnected) {
    connect();
    EXPECT_TRUE(wifi->primaryOpen());
    EXPECT_EQ(wifi->hardwareType(), 51);
    EXPECT_EQ(wifi->ravenDevice(), nullptr);
    EXPECT_EQ(reserves.load(), 1);
    // The session names this computer's connector.
    const QVariantMap session = peer->requestsTo("/api/v2/session/").at(0).json().value("parameters").toMap();
    // The capital letters in host.localId show that the identifier came through the connection
    // host's connectorInfo and not from the scan host, whose copy is in small letters.
    EXPECT_EQ(session.value("connector_id").toMap().value("local_id"), host.localId);
    ASSERT_EQ(host.wifiReports.size(), 1u);
    EXPECT_EQ(host.wifiReports[0].value(kDeviceInfoHardwareType).toInt(), 51);
    EXPECT_TRUE(host.wifiReports[0].value(kDeviceInfoDeviceConnect).toBool());
    EXPECT_EQ(host.autoSleep, std::vector<int>{51});

    EXPECT_EQ(wifi->getWifiScannerWifiMode(), 2);
    // The mode is asked from the scanner at each call, so the change shows at once. A value of 9
    // is given back as -1 and not passed on.
    scanner.wifiMode = 9; // out of range
    EXPECT_EQ(wifi->getWifiScannerWifiMode(), -1);
    EXPECT_EQ(wifi->getWifiScannerIntensity(), -1); // the telegram class's read only

    // The session stays open until the disconnect deletes it.
    const size_t before = requestsTo("/api/v2/session/");
    // Still the one create request: the Wi-Fi mode reads above went through the session already
    // open and did not start another.
    EXPECT_EQ(before, 1u);
    EXPECT_EQ(wifi->deviceChangeForWifi(false, info(), QString()), 0u);
    EXPECT_FALSE(wifi->primaryOpen());
    EXPECT_EQ(peer->requestsTo("/api/v2/session/").back().json().value("mode"), "delete");
    ASSERT_EQ(host.wifiReports.size(), 2u);
    EXPECT_FALSE(host.wifiReports[1].value(kDeviceInfoDeviceConnect).toBool());
}

TEST_F(WifiTamarackTest, ASessionLeftOpenIsWaitedForBeforeTheSameScannerConnectsAgain) {
    connect();
    // A release the scanner did not acknowledge while the monitor was scanning leaves its session open.
    scanHost.status = 7;
    scanner.failSessionDelete = true;
    // The disconnect reports 0 even though the scanner answered the delete with 500. The open
    // session is remembered for the next connection instead.
    EXPECT_EQ(wifi->deviceChangeForWifi(false, info(), QString()), 0u);
    scanner.failSessionDelete = false;
    scanHost.status = 0;

    const QString serial = scanner.serial;
    EXPECT_TRUE(wifi->waitUntilSessionTimemouForTamarack(serial, true));
    // Serial numbers are matched without regard to case. Another serial number or an empty one,
    // checked below, has no session to wait for.
    EXPECT_TRUE(wifi->waitUntilSessionTimemouForTamarack(serial.toLower(), true));
    EXPECT_FALSE(wifi->waitUntilSessionTimemouForTamarack(QStringLiteral("OTHER"), true));
    EXPECT_FALSE(wifi->waitUntilSessionTimemouForTamarack(QString(), true));

    // On the main thread the connection is refused (the auto-connect tries again later).
    onMain = true;
    EXPECT_EQ(wifi->deviceChangeForWifi(true, info(), QString()), kWifiRefused);
    EXPECT_FALSE(wifi->primaryOpen());
    // The two requests are the create and the failed delete. The refused connection sent nothing,
    // so it did not try a second session.
    EXPECT_EQ(requestsTo("/api/v2/session/"), 2u);

    // Elsewhere the connection waits, on the clock, for the rest of the 70 s, then connects.
    onMain = false;
    // The manual clock adds up the time slept, so the wait can be measured without the test
    // lasting that long.
    const uint64_t slept = clock.sleptMicros();
    ASSERT_EQ(wifi->deviceChangeForWifi(true, info(), QString()), 0u);
    const uint64_t waited = clock.sleptMicros() - slept;
    // The bounds are in microseconds: at least 60 s, since part of the 70 s may already have
    // passed, and at most 70.1 s, which leaves 0.1 s for short sleeps during the connection.
    EXPECT_GE(waited, 60'000'000u);
    EXPECT_LE(waited, 70'100'000u);
    EXPECT_TRUE(wifi->primaryOpen());
    EXPECT_FALSE(wifi->waitUntilSessionTimemouForTamarack(serial, true)); // a new object, no open session
}

TEST_F(WifiTamarackTest, FrameworkEventsOfTheHarrier) {
    connect();
    // Its own scan button: the device class reads the press from its status and starts the scan.
    scanner.status[4] = 0x01;
    QVWifiConnection::deviceConnectCallback(info(), 1);
    // The callback leaves its work to the main queue, so the result can be checked only after the
    // queue has been drained. The same holds for the other events below.
    ASSERT_TRUE(host.drainMain());
    EXPECT_EQ(scanHost.clicks.load(), 1);
    // Cleared so that later status reads in this test do not report the button as pressed.
    scanner.status[4] = 0;

    // The connection ending while the scanner is held for this computer keeps the device.
    QVWifiConnection::deviceConnectCallback(info(), 5);
    QVWifiConnection::deviceConnectCallback(info(), 10);
    // Codes 5 and 10 must queue nothing for the main thread, so here an empty drain is the
    // expected result.
    EXPECT_FALSE(host.drainMain(50));
    EXPECT_TRUE(wifi->primaryOpen());

    // Code 2: the requests stop, the scanner is disconnected and the auto-connect starts again.
    QVWifiConnection::deviceConnectCallback(info(), 2);
    ASSERT_TRUE(host.drainMain());
    EXPECT_FALSE(wifi->primaryOpen());
    // Exactly one start, of type 0. Codes 5 and 10 before it must not have added one.
    EXPECT_EQ(host.autoConnectTypes, std::vector<int>{0});

    // The network framework's own event 1 drops the connected Harrier.
    connect();
    QVWifiConnection::frameworkCallback(1);
    ASSERT_TRUE(host.drainMain());
    EXPECT_FALSE(wifi->primaryOpen());

    // A profile change announced by its MAC address alone reaches the profile sync.
    connect();
    // The serial number is left empty, so the scanner can be found only through the MAC address
    // that info() gave at the connection.
    QVWifiConnection::profileUpdateCallback("", "02:00:00:00:00:51");
    ASSERT_TRUE(host.drainMain());
    // The four bytes 70 66 73 6E are the letters p, f, s, n. Comparing the whole list also shows
    // that the events before this one sent the monitor no notification.
    EXPECT_EQ(host.notifications, std::vector<uint32_t>{0x7066736E}); // 'pfsn'
}

TEST_F(WifiTamarackTest, SettingCommandsAndReservationsGoOverRest) {
    connect();
    QVariantMap ntp;
    ASSERT_EQ(commands->DoGetNTPServerInfoInNetworkForTamarack(&ntp), 0u);
    EXPECT_EQ(ntp.value("primary_host"), "ntp.example");
    EXPECT_EQ(commands->DoSetNTPServerInfoInNetworkForTamarack({{"mode", 2}}), 0u);
    // The setting is posted to the path with the trailing slash, while the read before it used a
    // GET without one, so this list holds no reads.
    const auto posted = peer->requestsTo("/api/v2/network-config/");
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back()
                  .json()
                  .value("parameters")
                  .toMap()
                  .value("server")
                  .toMap()
                  .value("ntp")
                  .toMap()
                  .value("mode"),
              2);

    uint8_t colour = 0;
    ASSERT_EQ(commands->DoGetDeviceModelColor(&colour), 0u);
    // The scanner sent device_model_color 2 and the command gives 1: callers receive the command's
    // own numbering, not the raw REST value.
    EXPECT_EQ(colour, 1);

    QVariantMap connector;
    uint32_t userExist = 0;
    ASSERT_EQ(commands->DoGetConnectorInfo(&connector, &userExist), 0u);
    // The scripted reply has result_code 1 together with a connector name, which the command
    // reports as success with userExist 1.
    EXPECT_EQ(userExist, 1u);
    EXPECT_EQ(connector.value("connector_name"), "this computer");

    EXPECT_EQ(commands->DoCheckQCloudServerStatusForTamarack({{"protocol", "https"}}), 0u);

    // The profile editor's hold: one occupation and its end, named for this computer.
    const size_t initBefore = requestsTo("/api/v2/init-function/device/");
    ASSERT_EQ(commands->DoReserveOrReleaseForProfile(true), 0u);
    EXPECT_EQ(requestsTo("/api/v2/init-function/device/"), initBefore + 1);
    const QVariantMap occupier = peer->requestsTo("/api/v2/init-function/device/")
                                     .back()
                                     .json()
                                     .value("parameters")
                                     .toMap()
                                     .value("occupier_info")
                                     .toMap();
    // The small letters show that the occupier is named from the scan host's connectorId, unlike
    // the session, which takes its identifier from the connection host.
    EXPECT_EQ(occupier.value("local_id"), scanHost.connector.value("local_id"));
    ASSERT_EQ(commands->DoReserveOrReleaseForProfile(false), 0u);
    EXPECT_FALSE(peer->requestsTo("/api/v2/term-function/device/").empty());
    EXPECT_TRUE(wifi->primaryOpen()); // the profile editor's release keeps the connection

    // The profile transfer: one occupation page naming the profile editor, and its end.
    const size_t termBefore = requestsTo("/api/v2/term-function/device/");
    ASSERT_EQ(commands->DoReserveOrReleaseForTAMARACKProfileWithoutReleaseRetry(true), 0u);
    ASSERT_EQ(commands->DoReserveOrReleaseForTAMARACKProfileWithoutReleaseRetry(false), 0u);
    // One release gives exactly one end request, which is what the name's missing retry means
    // here.
    EXPECT_EQ(requestsTo("/api/v2/term-function/device/"), termBefore + 1);
    EXPECT_EQ(peer->requestsTo("/api/v2/init-function/device/")
                  .back()
                  .json()
                  .value("parameters")
                  .toMap()
                  .value("occupier_info")
                  .toMap()
                  .value("function_type"),
              2)
        << "named for the profile editor";
    EXPECT_TRUE(wifi->primaryOpen());

    // The daemon's own release drops the connection.
    ASSERT_EQ(commands->DoReserveOrReleaseForFALCON(true, true), 0u);
    ASSERT_EQ(commands->DoReserveOrReleaseForFALCON(false, true), 0u);
    EXPECT_FALSE(wifi->primaryOpen());
    // With the scanner gone, commands that need it are refused, where the same DoGetConnectorInfo
    // call succeeded above.
    EXPECT_EQ(commands->DoGetConnectorInfo(&connector, &userExist), kSettingRefused);
    EXPECT_EQ(commands->DoStopNetworkCommunicationForTamarack(), kSettingRefused);
}

TEST_F(WifiTamarackTest, AuthenticationInformationOverRest) {
    connect();
    QString challenge;
    ASSERT_EQ(commands->DoGenerateAuthInfo(&challenge, true), 0u);
    EXPECT_EQ(challenge, "00112233445566778899aabbccddeeff");
    EXPECT_EQ(commands->DoGenerateAuthInfo(nullptr, true), kSettingRefused);

    // One entry for each of the first three reads: 4097 means still generating, 0 brings the key,
    // and 9 is a failure. The fourth read finds the queue empty.
    scanner.authResults = {{{"status", 4097}}, {{"status", 0}, {"data", "S0VZ"}}, {{"status", 9}}};
    uint32_t status = 0;
    QString key;
    EXPECT_EQ(commands->DoGetGenerateAuthInfoResult(&status, &key, challenge, true), auth::kStillGenerating);
    EXPECT_EQ(status, 4097u);
    EXPECT_TRUE(key.isEmpty());
    ASSERT_EQ(commands->DoGetGenerateAuthInfoResult(&status, &key, challenge, true), 0u);
    // The key is handed over as the text the scanner sent, unchanged.
    EXPECT_EQ(key, "S0VZ");
    EXPECT_EQ(commands->DoGetGenerateAuthInfoResult(&status, &key, challenge, true), auth::kResultFailed);
    EXPECT_EQ(commands->DoGetGenerateAuthInfoResult(&status, &key, challenge, true), auth::kResultFailed)
        << "an empty reply";
    // The result request answers the challenge for this computer.
    const auto reads = peer->requestsTo("/api/v2/session/auth-info");
    ASSERT_FALSE(reads.empty());
    EXPECT_NE(reads.back().query().find("response="), std::string::npos) << reads.back().query();

    // A cancel needs the challenge; without it nothing is sent.
    const size_t before = peer->requests().size();
    EXPECT_EQ(commands->DoGenerateAuthInfoCancel(QString()), kSettingRefused);
    // Comparing the number of all requests, not those to one path, shows that the refused cancel
    // sent nothing anywhere.
    EXPECT_EQ(peer->requests().size(), before);
    EXPECT_EQ(commands->DoGenerateAuthInfoCancel(challenge), 0u);
    EXPECT_EQ(peer->requestsTo("/api/v2/session/auth-info/").back().json().value("mode"), "cancel");
    // The proof belongs to the telegram class.
    EXPECT_EQ(commands->DoGenerateAuthInfoCheck("S0VZ", true), kSettingRefused);
}

TEST_F(WifiTamarackTest, TheAdmissionThreadStoresTheKeyTheScannerGenerates) {
    connect();
    qv::keychain::InMemoryStore keyring;
    AuthKeyStore keys(&keyring, QString::fromStdString(qv::testing::makeTempDir("keys")) + "/none.plist");
    SettingsAuthDevice device(*commands);
    QVAuthInfoRequest request(device, keys, &clock);
    // Two unfinished answers before the key, so the request must go on asking and reach the third
    // read to be admitted.
    scanner.authResults = {{{"status", 4097}}, {{"status", 4097}}, {{"status", 0}, {"data", "S0VZMQ=="}}};
    std::atomic<int> outcome{-1};
    request.start("HR00001", "Quvindra Harrier", [&](int o) { outcome = o; });
    // The admission runs on its own thread, so the test waits in real time, at most 1000 times 10
    // ms. The value -1 stands for not ended yet, which is why outcome is atomic and tested for
    // being negative.
    for (int i = 0; i < 1000 && outcome.load() < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(outcome.load(), 0) << "the admission ends within 10 s";
    EXPECT_EQ(outcome.load(), QVAuthInfoRequest::kAdmitted);
    EXPECT_EQ(keys.key("HR00001"), "S0VZMQ==");
}

TEST_F(WifiTamarackTest, BeforeSleepOnlyTheHolderInSingleModeEndsItsJob) {
    // No scanner is connected yet, so there is no job to end and the call is refused.
    EXPECT_EQ(wifi->DoEndJobWhenSleepForTamarack(), kWifiRefused);
    // Single mode (mode byte 0: profile mode 2) held by the host bytes 24-39 = 01 … 10.
    for (int i = 0; i < 16; ++i)
        scanner.status[24 + i] = uint8_t(i + 1);
    connect();
    ASSERT_EQ(wifi->DoEndJobWhenSleepForTamarack(), 0u);
    // The job's image blocks are given up and its scan ended.
    EXPECT_GE(scanControlRequests(), 2u);

    // Another computer's hold: nothing is sent.
    const size_t before = peer->requests().size();
    // The scanner still reports the holder 01 to 10; only this computer's identifier changes. The
    // call gives 0 again, since a job held elsewhere is no error.
    host.localId = QStringLiteral("ffffffffffffffffffffffffffffffff");
    ASSERT_EQ(wifi->DoEndJobWhenSleepForTamarack(), 0u);
    EXPECT_EQ(peer->requests().size(), before + 1); // the status read only
    EXPECT_EQ(peer->requests().back().path(), "/api/v2/device-info/hardware-status");
}

TEST_F(WifiTamarackTest, SleepReleasesTheNetworkScannerOrEndsOnlyItsJob) {
    QVPowerHandler power(*usb, host, &clock);
    power.setWifiConnection(wifi.get());
    for (int i = 0; i < 16; ++i)
        scanner.status[24 + i] = uint8_t(i + 1);
    connect();
    // A window keeps the devices: only the job of the scanner this computer holds ends.
    host.releaseForSleep = false;
    host.endJobWindow = true;
    // Connecting may already have sent scan-control requests, so only an increase after this point
    // shows that the job was ended.
    const size_t before = scanControlRequests();
    power.systemWillSleep();
    EXPECT_TRUE(wifi->primaryOpen());
    EXPECT_GT(scanControlRequests(), before);

    // Otherwise the scanner is released and reported gone.
    host.releaseForSleep = true;
    power.systemWillSleep();
    EXPECT_FALSE(wifi->primaryOpen());
    EXPECT_TRUE(power.deviceNotConnectBySleep());
    EXPECT_EQ(peer->requestsTo("/api/v2/session/").back().json().value("mode"), "delete");
    // The report that the scanner is gone is delivered through the main queue and would not be in
    // wifiReports before the drain.
    ASSERT_TRUE(host.drainMain());
    ASSERT_FALSE(host.wifiReports.empty());
    EXPECT_FALSE(host.wifiReports.back().value(kDeviceInfoDeviceConnect).toBool());
}

TEST_F(WifiTamarackTest, TheRestFrameworksOwnLogFileIsRotatedAtItsLimit) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("QVNetworkComFrwk.log");
    QVNetworkComFrwk::setLogInfo(path, 3, 1); // 1 KB
    connect();
    ASSERT_EQ(wifi->deviceChangeForWifi(false, info(), QString()), 0u);
    // Five further rounds, after the first one, write enough requests to pass the 1 KB limit.
    for (int i = 0; i < 5; ++i)
        connect(), wifi->deviceChangeForWifi(false, info(), QString());
    QVNetworkComFrwk::setLogInfo(QString(), 3, 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The underscore in the pattern keeps the live file QVNetworkComFrwk.log out, so the list
    // holds only renamed files.
    const QStringList rotated = QDir(dir.path()).entryList({"QVNetworkComFrwk_*.log"}, QDir::Files);
    EXPECT_FALSE(rotated.isEmpty()) << "the full file was renamed with its date";
    // A given request may stand in the live file or in a renamed one, so the contents are joined
    // before the search.
    QByteArray text = file.readAll();
    for (const QString& name : rotated) {
        QFile old(dir.filePath(name));
        if (old.open(QIODevice::ReadOnly)) text += old.readAll();
    }
    EXPECT_TRUE(text.contains("Request\nmethod: POST\n")) << text.constData();
    // Ended: nothing more is written.
    const qint64 size = file.size();
    connect();
    EXPECT_EQ(QFileInfo(path).size(), size);
}

TEST(TamarackProfileMode, FromTheRestStatusModeByte) {
    // With flag 0 the bits 0x10 and 0x08 of the value choose the mode: both give 4, 0x10 alone 1,
    // 0x08 alone 0, neither 2. Flag 1 turns the value 0x18 from mode 4 into 3.
    struct Case {
        uint8_t flag, value;
        int mode;
    } cases[] = {{1, 0x18, 3}, {0, 0x18, 4}, {0, 0x10, 1}, {0, 0, 2}, {0, 0x08, 0}};
    for (const auto& c : cases) {
        device::QVTamarack_HARDWARE_STATUS s{};
        s.modeFlag = c.flag;
        s.modeValue = c.value;
        // The casts make a failure print numbers; a uint8_t would be written as a character.
        EXPECT_EQ(profileModeOfStatus(s), c.mode) << int(c.flag) << "/" << int(c.value);
    }
}

} // namespace
} // namespace qv::resident::connection::test
