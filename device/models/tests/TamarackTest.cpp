// The REST network scanner family against a scripted HTTPS scanner on 127.0.0.1: connection and
// release, the wrapper rules, the sense mapping, the settings requests and the scan requests.
#include "FakeHost.h"
#include "qv/netsim/RestPersona.h"

#include "QVNetworkComFrwk/QVNetworkComFrwk.h"
#include "qv/Clock.h"
#include "qv/device/QVDevCtlTamarack.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QUrlQuery>
#include <zip.h>

#include <sys/file.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace qv::device;
using qv::netsim::jsonAnswer;
using qv::netsim::RestAnswer;
using qv::netsim::RestPeer;
using qv::netsim::RestRequest;

namespace {

// Stands in for the framework's link, of which the REST device needs little here. Reservations
// succeed and are counted; the scanner commands answer kNotCarried, and the values the tests see
// come from the HTTPS side.
struct NullLink : QVWifiScannerLink {
    // Points to a counter of the fixture, since the device owns the link and a test could not ask
    // the link itself. Two devices can share one counter.
    int* reserves;
    explicit NullLink(int* r) : reserves(r) {}
    uint32_t reserveScanner(const QVariantMap&, const QString&, uint8_t, CallBack, uint64_t,
                            uint32_t) override {
        return ++*reserves, 0;
    }
    uint32_t reserveScannerOnly(const QVariantMap&, const QString&, uint8_t, uint64_t, uint32_t) override {
        return 0;
    }
    uint32_t releaseScanner(bool) override { return 0; }
    uint32_t releaseScannerOnly(bool) override { return 0; }
    uint32_t stopKeepAliveDeviceOnly() override { return 0; }
    void closeScannerCtrlConnection() override {}
    uint32_t getHardwareStatus(uint8_t*, bool, int*, bool) override { return kNotCarried; }
    uint32_t getHardwareInfo(uint8_t*, int*) override { return kNotCarried; }
    uint32_t requestSense(uint8_t*, int*) override { return kNotCarried; }
    uint32_t getDeviceId(uint8_t*, int*) override { return kNotCarried; }
    uint32_t errorDisplay(uint16_t, uint32_t, bool, int*) override { return kNotCarried; }
    uint32_t cancelScan(int*) override { return kNotCarried; }
};

// One object serves as the device's host, the touch panel's host and the network session, so a
// test sets up and inspects all three roles in one place.
struct Host : devtest::FakeHost, QVTouchPanelHost, QVNetworkSession {
    bool continuesOpenScannerJob() override { return false; }
    bool errorContinueScan() override { return false; }
    void resetErrorContinueScan() override {}
    int performanceStartupMode() override { return perfMode; }
    void writePerformanceLog(const std::string& text) override {
        // The text can arrive from the batch's thread, so it is stored under the same mutex that
        // guards the other records.
        std::lock_guard<std::mutex> l(m);
        perfLines.push_back(text);
    }
    int perfMode = 0;
    std::vector<std::string> perfLines;
    // The lookups ignore their argument: whichever device or address is asked for gets these
    // texts.
    QString authCode, macSerial = "MAC0001";
    std::vector<QString> notes;
    void postNotification(const QString& name, const QVariantMap&) override { notes.push_back(name); }
    uint64_t hostIdForBracken() override { return 0; }
    QVariantMap connectorId() override { return {{"local_id", "u1"}}; }
    bool isActiveDevice(const QVDevCtl*) override { return true; }
    QString deviceAuthCode(const QString&) override { return authCode; }
    uint32_t serialNoWithMacAddress(const QString&, QString* serial) override {
        *serial = macSerial;
        return 0;
    }
};

// Gives a JSON array of numbers from 0 to 255. Without the cast to uint8_t a byte such as 0xC0
// would become negative where char is signed.
QVariantList bytes(const QByteArray& b) {
    QVariantList out;
    for (char c : b)
        out << int(uint8_t(c));
    return out;
}

// The scanner: a session, the device information, the hardware status and whatever a test adds.
struct Scanner {
    QString product = "Quvindra Harrier";
    QString serial = "SN12345";
    // Anything but 200 makes the creation of a session fail with this HTTP status and sessionError
    // as the body. Other session requests, the delete among them, still succeed.
    int sessionStatus = 200;
    QVariantMap sessionError;
    uint8_t status[48] = {0};
    std::deque<RestAnswer> queued; // answers of the next requests to `queuedPath`
    std::string queuedPath;
    // Asked after the fixed answers below, so it cannot replace the session, the raw inquiry or
    // the hardware status; for those a test uses the queue.
    std::function<RestAnswer(const RestRequest&)> more;

    // Tries the queue first, then the fixed answers, then the test's own function, and finally
    // returns an empty object with success. Paths are compared whole, so one with a closing slash
    // is a different address from one without.
    RestAnswer answer(const RestRequest& r) {
        const std::string p = r.path();
        if (p == queuedPath && !queued.empty()) {
            RestAnswer a = queued.front();
            queued.pop_front();
            return a;
        }
        if (p == "/api/v2/session/")
            return r.json().value("mode") == "create"
                       ? (sessionStatus == 200 ? jsonAnswer({{"session_id", "s1"}})
                                               : jsonAnswer(sessionError, sessionStatus))
                       : jsonAnswer({});
        // Only the raw inquiry is answered here. Other reads of the same path fall through to
        // `more`, which is how the counter test supplies its values after a normal connection.
        if (p == "/api/v2/device-info" && r.query().find("inquiry=raw") != std::string::npos) {
            QByteArray inquiry(96, '\0');
            // Pads or cuts the name to exactly 16 bytes, so the replacement below keeps the
            // inquiry at 96 bytes and the revision at byte 32.
            const QByteArray name = product.toLatin1().leftJustified(16, ' ', true);
            inquiry.replace(16, 16, name);
            inquiry.replace(32, 4, "1A02");
            return jsonAnswer(
                {{"raw", QVariantMap{{"inquiry", QVariantMap{{"product_data", bytes(inquiry)},
                                                             {"vital_product_data", QVariantList()}}}}},
                 {"parsed", QVariantMap{{"eep", QVariantMap{{"serial_number", serial}}}}}});
        }
        if (p == "/api/v2/device-info/hardware-status")
            return jsonAnswer(
                {{"hardware_status",
                  QVariantMap{{"data_type00", bytes(QByteArray(reinterpret_cast<char*>(status), 48))}}}});
        if (more) return more(r);
        return jsonAnswer({});
    }
};

// The scan controller's window records come from the scan properties; here a fixed duplex window.
struct WindowedTamarack : QVDevCtlTamarack {
    using QVDevCtlTamarack::QVDevCtlTamarack;
    QVPetrel_WINDOW_INFO window{};
    // Passes the same record for front and back, so a single set of values describes both sides of
    // the sheet.
    uint32_t DoSetWindowInfo() override { return SetWindow(&window, &window); }
    Props& SetProps() { return m_props; }
    // Opens the protected member to the multi-feed test, which needs the separation mode without
    // going through the scan options.
    void SetSeparationMode(int mode) { m_nSeparationMode = mode; }
};

// Joins a device to a scripted scanner behind a local HTTPS peer. The peer calls the scanner for
// each request, so a test can change the script between two device calls.
class Tamarack : public ::testing::Test {
protected:
    // Qt's networking needs an application object, and one for the whole suite is enough.
    static void SetUpTestSuite() { qv::netsim::ensureCoreApplication(); }
    void SetUp() override {
        peer = std::make_unique<RestPeer>([this](const RestRequest& r) { return scanner.answer(r); });
        device =
            std::make_unique<WindowedTamarack>(&host, std::make_unique<NullLink>(&reserves), nullptr, &clock);
    }
    // The device goes first because its destructor can still send the request that deletes the
    // session, and the peer must be there to answer it.
    void TearDown() override {
        device.reset();
        peer.reset();
    }
    // Built on demand because the address is known only once the peer is running. The serial
    // number is the one the scanner reports, and mode 8 is the one used for authentication.
    QVariantMap description(int redMode = 0) const {
        return {{"Ip", peer->address()},
                {"SerialNo", "SN12345"},
                {"DeviceREDMode", redMode},
                {"MacAddress", "02:00:00:00:00:01"}};
    }
    static QVariantMap connector() {
        return {{"connector_info", QVariantMap{{"connector_id", QVariantMap{{"local_id", "u1"}}}}}};
    }
    // A failed ASSERT leaves this helper only, not the test that called it, so the test would go
    // on with an unopened device.
    void open() { ASSERT_EQ(device->CreateDevice(description(), connector()), QV_OK); }

    qv::ManualClock clock;
    Host host;
    Scanner scanner;
    int reserves = 0;
    std::unique_ptr<RestPeer> peer;
    // Held as the base type; SetUp puts a WindowedTamarack in it. The casts in the tests are valid
    // only while that is so, not after the plain device is put in by the destruction test.
    std::unique_ptr<QVDevCtlTamarack> device;
};

TEST_F(Tamarack, ConnectsReservesAndReleasesWithBothLocks) {
    open();
    EXPECT_TRUE(device->Created());
    EXPECT_EQ(reserves, 1);
    EXPECT_STREQ(device->SerialNumberText(), "SN12345");
    EXPECT_STREQ(device->FirmwareRevision(), "1A02");
    // The first session request is the creation. With no stored code its parameters must not
    // contain a password key at all.
    const QVariantMap session = peer->requestsTo("/api/v2/session/").at(0).json().value("parameters").toMap();
    EXPECT_EQ(session.value("timeout_minute").toInt(), 1);
    EXPECT_FALSE(session.contains("password"));
    EXPECT_EQ(device->CreateDevice(description(), connector()), uint32_t(QV_ERR_ALREADY_OPEN));

    // Another program holding the network scanner lock keeps a second object out.
    QVDevCtlTamarack other(&host, std::make_unique<NullLink>(&reserves), nullptr, &clock);
    // Both objects are in one process. The second is still refused because a file lock belongs to
    // the open file, and each object opens its own.
    EXPECT_EQ(other.CreateDevice(description(), connector()), uint32_t(QV_ERR_IN_USE_JOB));

    EXPECT_EQ(device->ReleaseDevice(false), QV_OK);
    EXPECT_FALSE(device->Created());
    EXPECT_EQ(peer->requestsTo("/api/v2/session/").back().json().value("mode"), "delete");
    EXPECT_EQ(device->ReleaseDevice(false), uint32_t(QV_ERR_NOT_OPEN));
    // Success here proves that the release gave back the file lock which kept this object out
    // before.
    EXPECT_EQ(other.CreateDevice(description(), connector()), QV_OK);
}

TEST_F(Tamarack, RefusalsAtConnection) {
    // An empty description and a missing connector are noticed before any network traffic, as the
    // empty request list shows, and each has its own error code.
    EXPECT_EQ(device->CreateDevice({}, connector()), uint32_t(QV_ERR_BAD_ARGUMENT));
    EXPECT_EQ(device->CreateDevice(description(), {}), uint32_t(QV_ERR_GENERAL));
    EXPECT_TRUE(peer->requests().empty());

    // The mismatch needs the scanner's inquiry to be seen, but it is found before the reservation,
    // so the counter stays at 0.
    device->setDevCtlType(52); // the product field is right, the hardware type is not
    EXPECT_EQ(device->CreateDevice(description(), connector()), uint32_t(QV_ERR_WRONG_PRODUCT));
    EXPECT_FALSE(device->Created());
    EXPECT_EQ(reserves, 0);
    device->setDevCtlType(51);

    // A session refused without an authentication code: the scanner's own code is returned.
    scanner.sessionStatus = 500;
    scanner.sessionError = {{"title", "internal_error"}, {"error_code", 0x77}, {"status", 500}};
    EXPECT_EQ(device->CreateDevice(description(), connector()), 0x77u);
    EXPECT_FALSE(device->Created());
}

// A refused code does not undo the connection: the object counts as created and waits. Until the
// authentication succeeds the button poll returns success without reporting a press, even with the
// button bit set.
TEST_F(Tamarack, RefusedAuthenticationCodeLeavesTheObjectOpenAndTheButtonsQuiet) {
    host.authCode = "1234";
    scanner.sessionStatus = 401;
    scanner.sessionError = {{"title", "invalid_parameter"}, {"status", 401}};
    EXPECT_EQ(device->CreateDevice(description(8), connector()), QV_WIFI_AUTH_PENDING);
    EXPECT_EQ(peer->requestsTo("/api/v2/session/").at(0).json().value("parameters").toMap().value("password"),
              "1234");
    EXPECT_TRUE(device->Created());
    EXPECT_TRUE(device->AuthenticationFailed());
    scanner.status[4] = 0x01; // scan button
    bool pressed = true;
    EXPECT_EQ(device->DoButtonDectect(&pressed), QV_OK);
    EXPECT_FALSE(pressed);
    EXPECT_EQ(host.clicks.load(), 0);
}

TEST_F(Tamarack, SerialNumberOfTwelveCharactersComesFromTheMacLookup) {
    // Twelve characters lead to the lookup by MAC address, which answers MAC0001. The seven
    // characters of the usual SN12345 are taken as they are.
    scanner.serial = "ABCDEFGHIJKL";
    open();
    EXPECT_STREQ(device->SerialNumberText(), "MAC0001");
}

TEST_F(Tamarack, TheScannersOwnErrorCodeIsPreferredUnlessZero) {
    open();
    scanner.queuedPath = "/api/v2/scan-control/";
    // The same title and HTTP status twice, with different codes. With 0 the title decides and
    // gives kNoSession; with 0x1234 the number itself is returned.
    scanner.queued = {jsonAnswer({{"title", "no_session"}, {"error_code", 0}}, 404),
                      jsonAnswer({{"title", "no_session"}, {"error_code", 0x1234}}, 404)};
    EXPECT_EQ(device->DoScanControlProcess({}, nullptr, 3), qvrest::kNoSession);
    EXPECT_EQ(device->DoScanControlProcess({}, nullptr, 3), 0x1234u);
    device->ReleaseDevice(false);
    EXPECT_EQ(device->DoScanControlProcess({}, nullptr, 3), uint32_t(QV_ERR_NOT_OPEN));
}

// The text is seven pairs of hex digits, of which the first, third and last decide as key, code
// and qualifier. In 0300010000003F these are 03, 01 and 3F, paper protection; with 01 as the last
// pair the same text means a jam. A text that is too short or not hexadecimal gives the general
// error.
TEST_F(Tamarack, DetectionCodesMapThroughTheSenseTable) {
    const struct {
        const char* text;
        uint32_t expected;
    } cases[] = {
        {"success", QV_OK},
        {"03FF1300000000", QV_ERR_DATA_NOT_ENOUGH}, // characters 2-3 are not read
        {"0300010000003F", QV_ERR_PAPER_PROTECTION},
        {"03000100000001", QV_ERR_PAPER_JAM},
        {"03000200000000", QV_ERR_COVER_OPEN},
        {"05000000000000", QV_ERR_PAPER_JAM}, // sense code taken as 0
        {"0A000000000000", QV_ERR_UNKNOWN_SENSE},
        {"0300", QV_ERR_GENERAL},
        {"zz000000000000", QV_ERR_GENERAL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(device->DetectionCode(QString(c.text)), c.expected) << c.text;
    // The same table can be asked with the three sense fields directly, without a text.
    QVPetrel_SENSE s{};
    s.senseKey = 0x0B, s.senseCode = 0x80, s.senseQualifier = 3;
    EXPECT_EQ(device->GetRequestErrorCode(s), uint32_t(QV_ERR_IMAGE_FLAG_OVERFLOW));
    s.senseKey = 5, s.senseCode = 0x2C, s.senseQualifier = 2;
    EXPECT_EQ(device->GetRequestErrorCode(s), uint32_t(QV_ERR_WINDOW_COMBINATION));
}

TEST_F(Tamarack, NetworkConfigurationMergesTheChosenParts) {
    scanner.more = [](const RestRequest& r) {
        if (r.path() != "/api/v2/network-config") return jsonAnswer({});
        return jsonAnswer({{"server", QVariantMap{{"proxy", QVariantMap{{"host", "p"}, {"port", 8080}}},
                                                  {"dns", QVariantMap{{"x", 1}}}}},
                           {"security", QVariantMap{{"certificate", QVariantMap{{"port", 1}, {"cert", "c"}}},
                                                    {"ssh", QVariantMap{{"port", 22}}}}}});
    };
    open();
    QVariantMap out;
    // The chosen parts are laid into one flat map and a later value replaces an earlier one: port
    // is 8080 from the proxy, then 1 from the certificate, then 22 from ssh. The dns part was not
    // chosen, so x is absent.
    EXPECT_EQ(device->GetNetworkConfigInfo({{"server", "proxy"}, {"security", "all"}}, &out, 0), QV_OK);
    EXPECT_EQ(out, (QVariantMap{{"host", "p"}, {"port", 22}, {"cert", "c"}}));
}

TEST_F(Tamarack, CountersAndPowerOffTimes) {
    scanner.more = [](const RestRequest& r) {
        // Reads are told from writes by the method; the posts that clear counters or set times get
        // an empty success.
        if (r.method == "GET")
            return jsonAnswer(
                {{"parsed",
                  QVariantMap{{"eep", QVariantMap{{"auto_power_off_time", 15},
                                                  {"pre_auto_power_off_time", 2},
                                                  {"count", QVariantMap{{"total", 1000},
                                                                        {"pick_roller", 200},
                                                                        {"brake_roller", 30}}}}}}}});
        return jsonAnswer({});
    };
    open();
    uint32_t total = 0, pick = 0, brake = 0;
    EXPECT_EQ(device->DoGetCount(&total, &pick, &brake), QV_OK);
    EXPECT_EQ(std::vector<uint32_t>({total, pick, brake}), std::vector<uint32_t>({1000, 200, 30}));
    uint8_t t = 0, pre = 0;
    EXPECT_EQ(device->DoGetDevicePowerOffTime(&t, &pre), QV_OK);
    EXPECT_EQ(t, 15);
    EXPECT_EQ(pre, 2);

    const struct {
        uint8_t kind;
        const char* brake;
        const char* pick;
    } kinds[] = {{0, "true", "true"}, {1, "true", "false"}, {2, "false", "true"}, {3, "true", "true"}};
    // Kind 1 clears the brake roller alone, kind 2 the pick roller alone, 0 and 3 both. The flags
    // are the texts "true" and "false", not JSON booleans, and both keys are sent each time.
    for (const auto& k : kinds) {
        ASSERT_EQ(device->DoClearCount(k.kind), QV_OK);
        const QVariantMap body = peer->requestsTo("/api/v2/device-info/").back().json();
        EXPECT_EQ(body.value("mode"), "clear");
        const QVariantMap count =
            body.value("parameters").toMap().value("eep").toMap().value("count").toMap();
        EXPECT_EQ(count.value("brake_roller"), k.brake) << int(k.kind);
        EXPECT_EQ(count.value("pick_roller"), k.pick) << int(k.kind);
    }
    // The cast takes place before the call: 260 - 256 = 4, so 4 is what the request must carry.
    ASSERT_EQ(device->DoSetDevicePowerOffTime(uint8_t(260), 5), QV_OK);
    const QVariantMap eep = peer->requestsTo("/api/v2/device-info/")
                                .back()
                                .json()
                                .value("parameters")
                                .toMap()
                                .value("eep")
                                .toMap();
    EXPECT_EQ(eep.value("auto_power_off_time").toInt(), 4);
    EXPECT_EQ(eep.value("pre_auto_power_off_time").toInt(), 5);
}

// A zip archive of the given members.
QByteArray zipOf(const std::vector<std::pair<std::string, QByteArray>>& members) {
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, nullptr);
    // zip_close gives up the archive's reference to the source. This extra one keeps the written
    // bytes readable afterwards, and zip_source_free at the end drops it.
    zip_source_keep(out);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, nullptr);
    // The archive borrows the members' bytes and reads them in zip_close, so they must stay alive
    // and unchanged until then.
    for (const auto& [name, data] : members)
        zip_file_add(z, name.c_str(), zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0),
                     0);
    zip_close(z);
    zip_source_open(out);
    // The position at the end is the archive's size; the source must be moved back to the start
    // before reading.
    zip_source_seek(out, 0, SEEK_END);
    QByteArray bytes(qsizetype(zip_source_tell(out)), '\0');
    zip_source_seek(out, 0, SEEK_SET);
    zip_source_read(out, bytes.data(), zip_uint64_t(bytes.size()));
    zip_source_close(out);
    zip_source_free(out);
    return bytes;
}

// The scanner side keeps the uploaded archive and serves it on download, so the device's packing
// and unpacking are tested against each other. The upload address ends in a slash, the download
// address does not.
TEST_F(Tamarack, ProfilesRoundTripThroughTheScanner) {
    QByteArray stored;
    scanner.more = [&stored](const RestRequest& r) {
        if (r.path() == "/api/v2/profiles/") {
            const qsizetype start = r.body.indexOf("application/octet-stream\r\n\r\n");
            if (start >= 0) {
                // 28 is the length of the text searched for: 24 characters of the type and the
                // four of the blank line. The archive begins right after it.
                const qsizetype from = start + 28;
                // Searches from the end, so that bytes inside the archive which happen to look
                // like the boundary do not cut it short.
                stored = r.body.mid(from, r.body.lastIndexOf("\r\n--boundary--") - from);
            }
            return jsonAnswer({});
        }
        if (r.path() == "/api/v2/profiles") return RestAnswer{200, stored};
        return jsonAnswer({});
    };
    open();
    const QVariantMap profile{{"name", "Invoices"}, {"dpi", 300}};
    EXPECT_EQ(device->DoSetProfileInfo({}, &profile, nullptr, 0, {{"version", 2}}), QV_OK);
    EXPECT_EQ(peer->requestsTo("/api/v2/profiles/").at(0).headers.at("content-type"),
              "multipart/form-data; boundary=boundary");
    QVariantMap response, information;
    EXPECT_EQ(device->DoGetProfileInfo({}, &response, 0, &information), QV_OK);
    EXPECT_EQ(response, profile);
    EXPECT_EQ(information, (QVariantMap{{"version", 2}}));

    // Members that climb out, and a member that is not JSON after a good one.
    stored = zipOf({{"../profile.json", "{\"a\":1}"}});
    EXPECT_EQ(device->DoGetProfileInfo({}, &response, 0, &information), uint32_t(QV_ERR_GENERAL));
    // The unreadable second member does not spoil the first: the call succeeds with the profile
    // filled in. The information map is cleared beforehand because it still holds the version from
    // the good download.
    stored = zipOf({{"profile.json", "{\"a\":1}"}, {"info.json", "not json"}});
    information.clear();
    EXPECT_EQ(device->DoGetProfileInfo({}, &response, 0, &information), QV_OK);
    EXPECT_EQ(response, (QVariantMap{{"a", 1}}));
    EXPECT_TRUE(information.isEmpty());
}

TEST_F(Tamarack, ProfileDownloadWithoutProfilesAndItsRetries) {
    open();
    scanner.queuedPath = "/api/v2/profiles";
    // For the whole list this answer means that there are no profiles, so the call succeeds and
    // the old entry of the response is removed. For a single kind, below, the same answer is an
    // error and its code 2 is returned.
    scanner.queued = {jsonAnswer({{"title", "invalid_parameter"}, {"error_code", 2}}, 400)};
    QVariantMap response{{"old", 1}}, information;
    EXPECT_EQ(device->DoGetProfileInfo({}, &response, 0, &information), QV_OK);
    EXPECT_TRUE(response.isEmpty());

    scanner.queuedPath = "/api/v2/profiles/scan-profile";
    scanner.queued = {jsonAnswer({{"title", "invalid_parameter"}, {"error_code", 2}}, 400)};
    EXPECT_EQ(device->DoGetProfileInfo({}, &response, 1, &information), 2u);

    const auto busy = jsonAnswer({{"title", "internal_error"}, {"error_code", 1}}, 500);
    // Four answers are queued but three attempts are made, so one is left over. Code 1 with status
    // 500 is worth a repeat, unlike the code 2 before it.
    scanner.queued = {busy, busy, busy, busy};
    EXPECT_EQ(device->DoGetProfileInfo({}, &response, 1, &information), 1u);
    EXPECT_EQ(peer->requestsTo("/api/v2/profiles/scan-profile").size(), 4u); // one, then three attempts
}

// Follows one sheet through the order a scan needs: prepare registers the task, the start sends
// "begin", then the two image blocks are fetched and finally deleted from the scanner by the
// cancel request.
TEST_F(Tamarack, ScanTaskStartImagesAndEnd) {
    scanner.more = [](const RestRequest& r) -> RestAnswer {
        const QVariantMap body = r.json();
        if (r.path() == "/api/v2/scan-control/" && body.value("mode") == "begin")
            return jsonAnswer({{"detected", "success"}});
        if (r.path() == "/api/v2/scan-control/images") {
            // Returns a content that names the block asked for. 16 is the length of
            // "image_block_num=", and one digit is taken, so this works for blocks up to 9.
            const std::string q = r.query();
            return {200, QByteArray::fromStdString("image:" + q.substr(q.find("image_block_num=") + 16, 1))};
        }
        return jsonAnswer({});
    };
    open();
    static_cast<WindowedTamarack*>(device.get())->window.xRes = 300;
    device->ClearCounter(true);
    // Entered before the preparation; it must turn up again in the other_info of the "begin"
    // request.
    device->ScanInfo().insert("prof_id", 7);
    EXPECT_EQ(device->ScanPrepare(), QV_OK);
    const QVariantMap task = peer->requestsTo("/api/v2/scan-control/task/")
                                 .at(0)
                                 .json()
                                 .value("parameters")
                                 .toMap()
                                 .value("task")
                                 .toMap();
    const QVariantMap streams = task.value("streams").toMap();
    const QVariantMap window = streams.value("set_window").toMap();
    EXPECT_EQ(window.value("transfer_length").toInt(), 200);
    const QVariantList blocks = window.value("data").toList();
    ASSERT_EQ(blocks.size(), 2);
    // Both blocks come from the same window record, yet the second has to start with 0x80 to be
    // told from the first.
    EXPECT_EQ(blocks[1].toMap().value("window_descriptor_block").toList().value(0).toInt(), 0x80);
    const QVariantList send = streams.value("send").toList().value(0).toMap().value("data").toList();
    ASSERT_EQ(send.size(), 266);
    EXPECT_EQ(send[2].toInt(), 0x10);
    // The scan-mode setting's five pages, then the counter-clear page, each after four zero bytes.
    const QVariantList pages = streams.value("mode_select").toList();
    ASSERT_EQ(pages.size(), 6);
    const int codes[] = {0x3C, 0x38, 0x35, 0x3A, 0x2B, 0x2F};
    for (int k = 0; k < 6; ++k) {
        const QVariantMap page = pages[k].toMap();
        const QVariantList b = page.value("mode_page").toList();
        EXPECT_EQ(b.value(4).toInt(), codes[k]) << k;
        // Byte values cannot be negative, so a sum of 0 means that both are 0. The page proper
        // starts at index 4, and byte n of a page is found at 4 + n.
        EXPECT_EQ(b.value(0).toInt() + b.value(3).toInt(), 0) << k;
        EXPECT_EQ(page.value("parameter_list_length").toInt(), codes[k] == 0x2B ? 22 : 12) << k;
        EXPECT_EQ(b.size(), page.value("parameter_list_length").toInt()) << k;
    }
    EXPECT_EQ(pages[4].toMap().value("mode_page").toList().value(7).toInt(), 0xC0); // the Harrier's byte 3
    EXPECT_EQ(pages[5].toMap().value("mode_page").toList().value(6).toInt(), 1);    // clear asked

    EXPECT_EQ(device->DoStartScan(true), QV_OK);
    EXPECT_EQ(peer->requestsTo("/api/v2/scan-control/")
                  .at(0)
                  .json()
                  .value("parameters")
                  .toMap()
                  .value("other_info")
                  .toMap()
                  .value("prof_id")
                  .toInt(),
              7);
    // The device allocates the two buffers and the caller owns them afterwards; they are returned
    // with free and not with delete.
    uint8_t *front = nullptr, *back = nullptr;
    uint32_t fl = 0, bl = 0;
    EXPECT_EQ(device->DoGetImageData(&front, &fl, &back, &bl), QV_OK);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(front), fl), "image:1");
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(back), bl), "image:2");
    std::free(front);
    std::free(back);
    EXPECT_EQ(device->CancelReadImageData(), QV_OK);
    const QVariantMap cancel =
        peer->requestsTo("/api/v2/scan-control/").back().json().value("parameters").toMap();
    // The cancel names the pair just read, 1 for the front and 2 for the back.
    EXPECT_EQ(cancel.value("image_block_num").toInt(), 1);
    EXPECT_EQ(cancel.value("last_image_block_num").toInt(), 2);
}

// No connection is opened: the settings are only collected in ScanInfo() until a task is
// registered. Separation mode 2 gives 0xD0 whatever the detection setting and the host say;
// otherwise the host's disabling turns the 0xD0 of setting 2 into 0xC0.
TEST_F(Tamarack, MultiFeedPageFollowsTheDetectionSettingAndTheFeed) {
    auto* d = static_cast<WindowedTamarack*>(device.get());
    const struct {
        uint8_t multiFeed;
        bool disabled;
        int separation;
        int byte2;
    } cases[] = {{0, false, 0, 0xC9}, {1, false, 0, 0x80}, {2, false, 0, 0xD0},
                 {2, true, 0, 0xC0},  {1, false, 2, 0xD0}, {0, true, 2, 0xD0}};
    for (const auto& c : cases) {
        d->SetProps().multiFeed = c.multiFeed;
        host.disableMF = c.disabled;
        d->SetSeparationMode(c.separation);
        // The qualified name runs the base class's version and passes over an override further
        // down.
        ASSERT_EQ(d->QVDevCtlCurlew::DoScanModeSetting(), QV_OK);
        const QVariantList page = d->ScanInfo().value("mode_select2").toMap().value("mode_page").toList();
        ASSERT_EQ(page.size(), 12);
        EXPECT_EQ(page[4 + 2].toInt(), c.byte2) << int(c.multiFeed) << c.disabled << c.separation;
        EXPECT_EQ(page[4 + 5].toInt(), 0x0C) << "paper protection on";
        const QVariantList feed = d->ScanInfo().value("mode_select4").toMap().value("mode_page").toList();
        EXPECT_EQ(feed.value(4 + 6).toInt(), c.separation == 2 ? 0x00 : 0x80);
    }
}

TEST_F(Tamarack, ImageInformationRetriesBusyAnswersAndReadsTheDetection) {
    open();
    QVariantList read80;
    for (int i = 0; i < 32; ++i)
        read80 << 0;
    // Numbers are stored with the high byte first: 0x09B0 is 2480, 0x0DB4 is 3508 and, at bytes 14
    // and 15, 0x0D00 is 3328.
    read80[2] = 0x09, read80[3] = 0xB0; // 2480 pixels
    read80[6] = 0x0D, read80[7] = 0xB4; // 3508 lines
    read80[14] = 0x0D, read80[15] = 0x00;
    // Builds the answer from read80 as it is when called. The device uses the second metadata
    // entry; the first is an empty object, and an answer with that one alone is refused at the end
    // of the test.
    auto meta = [&read80](const QString& detected) {
        return jsonAnswer(
            {{"metadata", QVariantList{QVariantMap(),
                                       QVariantMap{{"image", QVariantMap{{"read80", read80}}},
                                                   {"other_info", QVariantMap{{"end_of_scan", "true"},
                                                                              {"detected", detected}}}}}}});
    };
    const auto busy = jsonAnswer({{"title", "internal_error"}, {"error_code", 1}}, 500);
    scanner.queuedPath = "/api/v2/scan-control/images/info";
    // One busy answer is absorbed by a repeat. Three in a row, further down, use up the attempts,
    // and the scanner's code 1 is returned.
    scanner.queued = {busy, meta("success")};
    QV_IMAGEDATA_INFO info{};
    EXPECT_EQ(device->GetImageDataInfo(0, &info), QV_OK);
    EXPECT_EQ(info.pixelsPerLine, 2480u);
    EXPECT_EQ(info.windowLines, 3508u);
    EXPECT_EQ(info.pageLines, 0x0D00u);
    EXPECT_EQ(info.reserved[0], 1u);

    // The HTTP answer is a success and the image numbers are there, but the detection text
    // decides: key 03 with code 03 is the missing paper.
    scanner.queued = {meta("03000300000000")};
    EXPECT_EQ(device->GetImageDataInfo(0, &info), uint32_t(QV_ERR_NO_PAPER));
    scanner.queued = {busy, busy, busy};
    EXPECT_EQ(device->GetImageDataInfo(0, &info), 1u);
    scanner.queued = {jsonAnswer({{"metadata", QVariantList{QVariantMap()}}})};
    EXPECT_EQ(device->GetImageDataInfo(0, &info), uint32_t(QV_ERR_GENERAL));
}

TEST_F(Tamarack, ButtonWatchReportsClicksAndDisconnects) {
    open();
    scanner.status[4] = 0x01;
    scanner.status[21] = 0x08; // mode value 8: no host comparison
    host.perfMode = 4;
    bool pressed = false;
    EXPECT_EQ(device->DoButtonDectect(&pressed), QV_OK);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(host.clicks.load(), 1);
    EXPECT_EQ(host.perfLines, (std::vector<std::string>{"scan button pressed"}));

    // Two failed polls in a row: the disconnect is told from the second on.
    scanner.queuedPath = "/api/v2/device-info/hardware-status";
    // The queue comes before the fixed hardware status, so these two polls fail. The first returns
    // its error without an event, the second adds one.
    scanner.queued = {RestAnswer{500, {}}, RestAnswer{500, {}}};
    EXPECT_NE(device->DoButtonDectect(&pressed), QV_OK);
    EXPECT_TRUE(host.events.empty());
    EXPECT_NE(device->DoButtonDectect(&pressed), QV_OK);
    EXPECT_EQ(host.events.size(), 1u);
}

// --- the page loop

// A scanning scanner: its feeder holds sheets; each sheet is two image blocks (front odd, back
// even) whose information tells whether the sheet was multi-fed and, when `markEnd`, whether it
// was the scan's last. Once `goneAfter` sheets have been read it answers nothing more.
struct Feeder {
    // Guards all fields below: requests are answered on the peer's thread while a test changes the
    // script on its own.
    std::mutex m;
    std::vector<int> multifeed; // one entry a sheet
    bool markEnd = true;
    // A negative number means that the scanner stays. The loss is noticed only for requests that
    // reach this struct; the session and the hardware status are answered before it.
    int goneAfter = -1;
    int stopAt = -1;              // the sheet whose information says the scanner stopped at once
    // Called once for a loss, because `gone` is set at the same moment and shuts out a second
    // call.
    std::function<void()> onGone; // runs on the peer's thread when the scanner goes away
    bool gone = false;

    static int block(const RestRequest& r) {
        return QUrlQuery(QString::fromStdString(r.query())).queryItemValue("image_block_num").toInt();
    }
    // Returns no value for a path it does not know, and the caller then gives an empty success.
    // Once the scanner is gone it returns a dropped answer in every case.
    std::optional<RestAnswer> answer(const RestRequest& r) {
        std::function<void()> notify;
        {
            std::lock_guard<std::mutex> l(m);
            const std::string p = r.path();
            const int sheets = int(multifeed.size());
            // Blocks 1 and 2 belong to sheet 0, blocks 3 and 4 to sheet 1. With goneAfter = 1 the
            // information request for block 3 gives (3 - 1) / 2 = 1 and the scanner vanishes
            // before its second sheet.
            if (!gone && goneAfter >= 0 && p == "/api/v2/scan-control/images/info" &&
                (block(r) - 1) / 2 >= goneAfter) {
                gone = true;
                notify = onGone;
            }
            if (!gone) {
                // An empty feeder already reports the missing paper in the answer to "begin", so
                // the batch ends before a sheet is asked for.
                if (p == "/api/v2/scan-control/" && r.json().value("mode") == "begin")
                    return jsonAnswer({{"detected", sheets ? "success" : "03000300000000"}});
                if (p == "/api/v2/scan-control/images/info") {
                    const int k = (block(r) - 1) / 2;
                    QVariantList read80;
                    for (int i = 0; i < 32; ++i)
                        read80 << 0;
                    read80[15] = 100; // page lines
                    // The stop is looked at first, so it wins over a sheet that exists. A sheet
                    // number past the last one says no paper, which is how a scan without end
                    // marks finishes.
                    QVariantMap other{{"detected", k == stopAt  ? "03002000000000"
                                                   : k < sheets ? "success"
                                                                : "03000300000000"}};
                    if (k < sheets) {
                        other.insert("multifeed", multifeed[size_t(k)]);
                        if (markEnd) other.insert("end_of_scan", k == sheets - 1 ? "true" : "false");
                    }
                    return jsonAnswer(
                        {{"metadata",
                          QVariantList{QVariantMap(), QVariantMap{{"image", QVariantMap{{"read80", read80}}},
                                                                  {"other_info", other}}}}});
                }
                if (p == "/api/v2/scan-control/images")
                    return RestAnswer{200, QByteArray("block ") + QByteArray::number(block(r))};
                return std::nullopt;
            }
        }
        // Runs after the lock has been let go. The callback waits for another thread, and holding
        // the mutex meanwhile would block everyone else who needs the feeder.
        if (notify) notify();
        RestAnswer drop;
        drop.drop = true;
        return drop;
    }
};

// Runs whole batches, with the device's own scan thread on one side and the peer's thread on the
// other. Results are therefore read through helpers that copy them under the host's mutex, and a
// batch is awaited before its results are judged.
class TamarackLoop : public Tamarack {
protected:
    void SetUp() override {
        Tamarack::SetUp();
        // The pages are handed over as files, so each test gets a directory of its own.
        host.working = qv::testing::makeTempDir("restscan");
        // Set before the connection is made, so that requests from the opening on find the feeder
        // in place.
        scanner.more = [this](const RestRequest& r) { return feeder.answer(r).value_or(jsonAnswer({})); };
        open();
        auto& p = static_cast<WindowedTamarack*>(device.get())->SetProps();
        p.scanFace = 3;
        p.xRes = 300, p.yRes = 300;
        p.paperSize = 3;
    }
    void feed(std::vector<int> multifeed) {
        std::lock_guard<std::mutex> l(feeder.m);
        feeder.multifeed = std::move(multifeed);
    }
    void clearHost() {
        std::lock_guard<std::mutex> l(host.m);
        host.errors.clear();
        host.completes.clear();
        host.pages.clear();
        host.events.clear();
    }
    void runBatch() {
        ASSERT_EQ(device->Start(), QV_OK);
        // Two waits are needed: the outcome reaches the host while the scan thread is still
        // finishing, and checks of the locks make sense only once Scanning() is false.
        ASSERT_TRUE(host.waitOutcome());
        ASSERT_TRUE(waitUntil([&] { return !device->Scanning(); }));
    }
    static bool waitUntil(const std::function<bool()>& done) {
        // At most 6000 steps of 10 ms, one minute in all. The condition is asked once more after
        // the loop, so a late success still counts.
        for (int i = 0; i < 6000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }
    std::vector<uint32_t> errors() {
        std::lock_guard<std::mutex> l(host.m);
        return host.errors;
    }
    std::vector<bool> completes() {
        std::lock_guard<std::mutex> l(host.m);
        return host.completes;
    }
    std::vector<QV_IMAGE_PROCESS_PARAMS> pages() {
        std::lock_guard<std::mutex> l(host.m);
        return host.pages;
    }
    // The scan-control posts of one mode, their parameters in order.
    std::vector<QVariantMap> posts(const std::string& path, const char* mode) {
        std::vector<QVariantMap> out;
        for (const RestRequest& r : peer->requestsTo(path))
            if (r.method == "POST" && r.json().value("mode") == mode)
                out.push_back(r.json().value("parameters").toMap());
        return out;
    }
    // Counts reads alone; a post to the same address, such as the deletion of images, is left out.
    size_t gets(const std::string& path) {
        size_t n = 0;
        for (const RestRequest& r : peer->requestsTo(path))
            n += r.method == "GET";
        return n;
    }
    void expectDeviceLockFree() {
        // Takes the lock and gives it straight back, so the check itself leaves no trace.
        ASSERT_EQ(device->LockDevice(), QV_OK);
        device->UnlockDevice();
    }
    static bool wifiLockFree() {
        const int fd = ::open(QVDevCtlRavenWifi::WifiLockFilePath().c_str(), O_RDWR | O_CLOEXEC);
        // If the lock file cannot be opened, the lock counts as free. Otherwise the lock is tried
        // without waiting, and closing the descriptor gives it back if it was obtained.
        if (fd < 0) return true;
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return free;
    }
    static std::string fileText(const std::string& path) {
        std::string out;
        // A file that cannot be opened gives an empty text, which makes the comparison with the
        // expected block fail.
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buf[64];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                out.append(buf, n);
            std::fclose(f);
        }
        return out;
    }
    // Destroyed before the members of the base class, but TearDown has already removed device and
    // peer by then, so no request can reach it any more.
    Feeder feeder;
};

TEST_F(TamarackLoop, SeveralSheetsEndWithTheSheetMarkedLast) {
    feed({0, 0, 0});
    host.perfMode = 4;
    runBatch();
    EXPECT_EQ(completes(), (std::vector<bool>{true}));
    EXPECT_TRUE(errors().empty());
    const auto handed = pages();
    ASSERT_EQ(handed.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        // Sheet k consists of blocks 2k + 1 and 2k + 2; the third sheet, k = 2, has 5 on the front
        // and 6 on the back.
        EXPECT_EQ(fileText(handed[k].frontUrl), "block " + std::to_string(2 * k + 1)) << k;
        EXPECT_EQ(fileText(handed[k].backUrl), "block " + std::to_string(2 * k + 2)) << k;
    }
    // Registered and begun once; the scanner fed the sheets itself and nothing asked for a fourth.
    EXPECT_EQ(peer->requestsTo("/api/v2/scan-control/task/").size(), 1u);
    EXPECT_EQ(posts("/api/v2/scan-control/", "begin").size(), 1u);
    // One information request and two image reads for each of the three sheets. The end mark on
    // the third spares a fourth request.
    EXPECT_EQ(gets("/api/v2/scan-control/images/info"), 3u);
    EXPECT_EQ(gets("/api/v2/scan-control/images"), 6u);
    const auto cancels = posts("/api/v2/scan-control/", "cancel");
    ASSERT_EQ(cancels.size(), 3u);
    EXPECT_EQ(cancels[2].value("image_block_num").toInt(), 5);
    EXPECT_EQ(cancels[2].value("last_image_block_num").toInt(), 6);
    // The normal end closes the job: blocks deleted, scan ended, occupation given up.
    const auto deletes = posts("/api/v2/scan-control/images/", "delete");
    ASSERT_EQ(deletes.size(), 1u);
    // One request with a high upper number removes whatever blocks the scanner still holds,
    // however many were read.
    EXPECT_EQ(deletes[0].value("last_image_block_num").toInt(), 9999);
    EXPECT_EQ(posts("/api/v2/scan-control/", "end").size(), 1u);
    EXPECT_EQ(host.normalEnds.load(), 1);
    EXPECT_EQ(host.eventsCopy(), (std::vector<uint32_t>{EVT_STATUS_SCANNING, EVT_LOAD_PAPER, EVT_LOAD_PAPER,
                                                        EVT_LOAD_PAPER, EVT_PAPER_OVER}));
    EXPECT_EQ(host.perfLines, (std::vector<std::string>{"scan start"}));
    // Only the device lock is given back: the session stays for the next batch.
    expectDeviceLockFree();
    EXPECT_TRUE(device->Created());
    EXPECT_EQ(posts("/api/v2/session/", "delete").size(), 0u);
}

TEST_F(TamarackLoop, AFeederThatRunsEmptyWithoutTheEndMarkEndsNormally) {
    // The end is recognised from the third information request, which reports no paper. After two
    // good sheets this is a normal end, though the same code at the start is an error.
    feeder.markEnd = false;
    feed({0, 0});
    runBatch();
    EXPECT_EQ(completes(), (std::vector<bool>{true}));
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(pages().size(), 2u);
    EXPECT_EQ(gets("/api/v2/scan-control/images"), 4u) << "the third sheet's information said no paper";
    expectDeviceLockFree();
}

TEST_F(TamarackLoop, NoPaperAtTheStartIsReportedWithoutAPage) {
    feed({});
    runBatch();
    EXPECT_EQ(errors(), (std::vector<uint32_t>{QV_ERR_NO_PAPER}));
    EXPECT_TRUE(pages().empty());
    EXPECT_EQ(gets("/api/v2/scan-control/images/info"), 0u);
    // The scan did not begin, so there is no job to end and no image request is made.
    EXPECT_EQ(posts("/api/v2/scan-control/", "end").size(), 0u);
    expectDeviceLockFree();
}

TEST_F(TamarackLoop, AMultiFedSheetIsHandedOnAndEndsTheBatchOnThePanel) {
    // The second sheet is the double one. It is still handed to the host, marked with 1, and then
    // the batch stops with an error and a notice for the panel; the job stays open, so no "end" is
    // sent.
    feed({0, 1, 0});
    static_cast<WindowedTamarack*>(device.get())->SetProps().multiFeed = 2;
    runBatch();
    EXPECT_EQ(errors(), (std::vector<uint32_t>{QV_ERR_MULTIFEED_AT_LOAD}));
    const auto handed = pages();
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[1].multiFeed, 1);
    EXPECT_EQ(gets("/api/v2/scan-control/images/info"), 2u) << "no sheet after the multi-feed";
    const auto notes = posts("/api/v2/scan-control/", "notify");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].value("notify_data").toMap().value("error_code").toInt(), 85);
    EXPECT_EQ(posts("/api/v2/scan-control/", "end").size(), 0u) << "the user chooses on the panel";
    expectDeviceLockFree();

    // Without multi-feed detection the sheet goes on with the batch.
    clearHost();
    static_cast<WindowedTamarack*>(device.get())->SetProps().multiFeed = 0;
    // The first batch stopped after two sheets. Counting must start again at block 1 for the
    // feeder to deliver the second batch from its first sheet.
    device->ImageBlockCounter() = 1;
    runBatch();
    EXPECT_EQ(completes(), (std::vector<bool>{true}));
    ASSERT_EQ(pages().size(), 3u);
    EXPECT_EQ(pages()[1].multiFeed, -1) << "detection was not in force";
}

TEST_F(TamarackLoop, AStopDropsThePageInHandAndEndsTheJob) {
    feed({0, 0, 0});
    host.onPage = [this](size_t n) {
        // The stop comes from the host's callback for the first page. The loop has fetched the
        // next sheet's two blocks before it acts on it, hence four image reads but a single page.
        if (n == 1) device->StopScan();
    };
    runBatch();
    EXPECT_EQ(completes(), (std::vector<bool>{true}));
    EXPECT_EQ(pages().size(), 1u);
    EXPECT_EQ(gets("/api/v2/scan-control/images"), 4u) << "the second sheet was read, then dropped";
    EXPECT_EQ(posts("/api/v2/scan-control/", "end").size(), 1u);
    expectDeviceLockFree();
}

TEST_F(TamarackLoop, AScannerThatStopsAtOnceEndsTheBatchWithItsCode) {
    feed({0, 0, 0});
    {
        std::lock_guard<std::mutex> l(feeder.m);
        // The second sheet's information carries the stop code. The batch ends with that error,
        // reads neither of the sheet's blocks and sends no "end".
        feeder.stopAt = 1; // cancelled at the scanner while the second sheet was fed
    }
    runBatch();
    EXPECT_EQ(errors(), (std::vector<uint32_t>{QV_ERR_STOP_IMMEDIATELY}));
    EXPECT_EQ(pages().size(), 1u);
    EXPECT_EQ(gets("/api/v2/scan-control/images"), 2u) << "nothing of the stopped sheet is read";
    EXPECT_EQ(posts("/api/v2/scan-control/", "end").size(), 0u);
    expectDeviceLockFree();
}

TEST_F(TamarackLoop, AnObjectDestroyedInMidScanEndsTheBatchFirst) {
    // The scan controller's own object (no test subclass whose part would go first), set up
    // through its properties.
    device.reset();
    device =
        std::make_unique<QVDevCtlTamarack>(&host, std::make_unique<NullLink>(&reserves), nullptr, &clock);
    open();
    // The property keeps the value under the exact type of the argument. The casts below are
    // therefore needed: a plain 3 would be stored as an int.
    auto prop = [](uint16_t id, auto v) {
        QV_PROP p{};
        p.id = id;
        p.value.set<decltype(v)>(v);
        return p;
    };
    const QV_PROP props[] = {prop(PROP_SCAN_FACE, uint8_t(3)), prop(PROP_X_RES, uint16_t(300)),
                             prop(PROP_Y_RES, uint16_t(300)), prop(PROP_PAPER_SIZE, uint16_t(3))};
    ASSERT_EQ(device->WriteProps(props, 4), QV_OK);
    feed({0, 0, 0, 0});
    // Replacing the fixture's device above can already have deleted a session, so the final count
    // is compared with this one.
    const size_t deletes = posts("/api/v2/session/", "delete").size();
    std::atomic<bool> firstPage{false};
    host.onPage = [&](size_t) { firstPage = true; };
    ASSERT_EQ(device->Start(), QV_OK);
    ASSERT_TRUE(waitUntil([&] { return firstPage.load(); }));
    // The destructor must wait for the scan thread, which otherwise would go on using a destroyed
    // object. The bound of three pages leaves room for timing: the stop may come a sheet later,
    // but not after all four.
    device.reset(); // the batch ends at its next sheet, then the session goes
    EXPECT_EQ(completes(), (std::vector<bool>{true}));
    EXPECT_LE(pages().size(), 3u);
    EXPECT_EQ(posts("/api/v2/session/", "delete").size(), deletes + 1);
    EXPECT_TRUE(wifiLockFree());
}

TEST_F(TamarackLoop, AReleaseInMidScanEndsTheBatchBeforeTheSessionGoes) {
    feed({0, 0, 0, 0});
    std::atomic<bool> firstPage{false};
    host.onPage = [&](size_t) { firstPage = true; };
    ASSERT_EQ(device->Start(), QV_OK);
    ASSERT_TRUE(waitUntil([&] { return firstPage.load(); }));
    // Called without taking the lock, since the batch has it. The release stops the batch and
    // returns after it has ended, so Scanning() is false at once and "end" has been sent.
    EXPECT_EQ(device->ReleaseDevice(false), QV_OK);
    EXPECT_FALSE(device->Scanning());
    EXPECT_EQ(completes(), (std::vector<bool>{true}));
    EXPECT_EQ(posts("/api/v2/scan-control/", "end").size(), 1u) << "the job was ended before the release";
    EXPECT_EQ(posts("/api/v2/session/", "delete").size(), 1u);
    expectDeviceLockFree();
    EXPECT_TRUE(wifiLockFree());
}

TEST_F(TamarackLoop, ADisconnectInMidScanReleasesBuffersAndBothLocks) {
    feed({0, 0, 0});
    // Assigned on the peer's thread and joined on the test's. The launched flag is set after the
    // assignment and awaited before the join, so the two do not touch the object at the same time.
    std::thread disconnect;
    std::atomic<bool> started{false}, launched{false};
    {
        std::lock_guard<std::mutex> l(feeder.m);
        feeder.goneAfter = 1;
        // The trigger connection reports the loss while the loop waits for the second sheet.
        feeder.onGone = [&] {
            // A thread of its own keeps the peer's thread free to finish the request that the scan
            // loop is waiting for.
            disconnect = std::thread([&] {
                started = true;
                device->HandleDisconnect();
            });
            launched = true;
            // Holds back the dropped answer until the other thread runs, so the disconnect and the
            // loop's failed request happen close together.
            while (!started)
                std::this_thread::yield();
        };
    }
    runBatch();
    ASSERT_TRUE(waitUntil([&] { return launched.load(); }));
    disconnect.join();
    EXPECT_EQ(pages().size(), 1u);
    // The loss is reported by both the loop and the disconnect, but the host must hear of exactly
    // one error. Its code depends on which comes first, so it is only checked not to be a success.
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0], QV_OK);
    EXPECT_FALSE(device->Created());
    EXPECT_TRUE(device->ReleaseTime().has_value());
    expectDeviceLockFree();
    EXPECT_TRUE(wifiLockFree());
    // A new connection can be made at once.
    {
        std::lock_guard<std::mutex> l(feeder.m);
        // The feeder would go on dropping requests; with the flag and the limit reset the scanner
        // is back for the new connection.
        feeder.gone = false;
        feeder.goneAfter = -1;
    }
    EXPECT_EQ(device->CreateDevice(description(), connector()), QV_OK);
}

} // namespace
