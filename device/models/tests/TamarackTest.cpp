// The REST network scanner family against a scripted HTTPS scanner on 127.0.0.1: connection and
// release, the wrapper rules, the sense mapping, the settings requests and the scan requests.
#include "FakeHost.h"
#include "RestPeer.h"

#include "QVNetworkComFrwk/QVNetworkComFrwk.h"
#include "qv/Clock.h"
#include "qv/device/QVDevCtlTamarack.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <zip.h>

#include <sys/file.h>

#include <cstring>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

using namespace qv::device;
using qvtest::jsonAnswer;
using qvtest::RestAnswer;
using qvtest::RestPeer;
using qvtest::RestRequest;

namespace {

struct NullLink : QVWifiScannerLink {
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

struct Host : devtest::FakeHost, QVTouchPanelHost {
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
    int sessionStatus = 200;
    QVariantMap sessionError;
    uint8_t status[48] = {0};
    std::deque<RestAnswer> queued; // answers of the next requests to `queuedPath`
    std::string queuedPath;
    std::function<RestAnswer(const RestRequest&)> more;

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
        if (p == "/api/v2/device-info" && r.query().find("inquiry=raw") != std::string::npos) {
            QByteArray inquiry(96, '\0');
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
    uint32_t DoSetWindowInfo() override { return SetWindow(&window, &window); }
};

class Tamarack : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qvtest::ensureCoreApplication(); }
    void SetUp() override {
        peer = std::make_unique<RestPeer>([this](const RestRequest& r) { return scanner.answer(r); });
        device =
            std::make_unique<WindowedTamarack>(&host, std::make_unique<NullLink>(&reserves), nullptr, &clock);
    }
    void TearDown() override {
        device.reset();
        peer.reset();
    }
    QVariantMap description(int redMode = 0) const {
        return {{"Ip", peer->address()},
                {"SerialNo", "SN12345"},
                {"DeviceREDMode", redMode},
                {"MacAddress", "02:00:00:00:00:01"}};
    }
    static QVariantMap connector() {
        return {{"connector_info", QVariantMap{{"connector_id", QVariantMap{{"local_id", "u1"}}}}}};
    }
    void open() { ASSERT_EQ(device->CreateDevice(description(), connector()), QV_OK); }

    qv::ManualClock clock;
    Host host;
    Scanner scanner;
    int reserves = 0;
    std::unique_ptr<RestPeer> peer;
    std::unique_ptr<QVDevCtlTamarack> device;
};

TEST_F(Tamarack, ConnectsReservesAndReleasesWithBothLocks) {
    open();
    EXPECT_TRUE(device->Created());
    EXPECT_EQ(reserves, 1);
    EXPECT_STREQ(device->SerialNumberText(), "SN12345");
    EXPECT_STREQ(device->FirmwareRevision(), "1A02");
    const QVariantMap session = peer->requestsTo("/api/v2/session/").at(0).json().value("parameters").toMap();
    EXPECT_EQ(session.value("timeout_minute").toInt(), 1);
    EXPECT_FALSE(session.contains("password"));
    EXPECT_EQ(device->CreateDevice(description(), connector()), uint32_t(QV_ERR_ALREADY_OPEN));

    // Another program holding the network scanner lock keeps a second object out.
    QVDevCtlTamarack other(&host, std::make_unique<NullLink>(&reserves), nullptr, &clock);
    EXPECT_EQ(other.CreateDevice(description(), connector()), uint32_t(QV_ERR_IN_USE_JOB));

    EXPECT_EQ(device->ReleaseDevice(false), QV_OK);
    EXPECT_FALSE(device->Created());
    EXPECT_EQ(peer->requestsTo("/api/v2/session/").back().json().value("mode"), "delete");
    EXPECT_EQ(device->ReleaseDevice(false), uint32_t(QV_ERR_NOT_OPEN));
    EXPECT_EQ(other.CreateDevice(description(), connector()), QV_OK);
}

TEST_F(Tamarack, RefusalsAtConnection) {
    EXPECT_EQ(device->CreateDevice({}, connector()), uint32_t(QV_ERR_BAD_ARGUMENT));
    EXPECT_EQ(device->CreateDevice(description(), {}), uint32_t(QV_ERR_GENERAL));
    EXPECT_TRUE(peer->requests().empty());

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
    scanner.serial = "ABCDEFGHIJKL";
    open();
    EXPECT_STREQ(device->SerialNumberText(), "MAC0001");
}

TEST_F(Tamarack, TheScannersOwnErrorCodeIsPreferredUnlessZero) {
    open();
    scanner.queuedPath = "/api/v2/scan-control/";
    scanner.queued = {jsonAnswer({{"title", "no_session"}, {"error_code", 0}}, 404),
                      jsonAnswer({{"title", "no_session"}, {"error_code", 0x1234}}, 404)};
    EXPECT_EQ(device->DoScanControlProcess({}, nullptr, 3), qvrest::kNoSession);
    EXPECT_EQ(device->DoScanControlProcess({}, nullptr, 3), 0x1234u);
    device->ReleaseDevice(false);
    EXPECT_EQ(device->DoScanControlProcess({}, nullptr, 3), uint32_t(QV_ERR_NOT_OPEN));
}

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
    EXPECT_EQ(device->GetNetworkConfigInfo({{"server", "proxy"}, {"security", "all"}}, &out, 0), QV_OK);
    EXPECT_EQ(out, (QVariantMap{{"host", "p"}, {"port", 22}, {"cert", "c"}}));
}

TEST_F(Tamarack, CountersAndPowerOffTimes) {
    scanner.more = [](const RestRequest& r) {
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
    for (const auto& k : kinds) {
        ASSERT_EQ(device->DoClearCount(k.kind), QV_OK);
        const QVariantMap body = peer->requestsTo("/api/v2/device-info/").back().json();
        EXPECT_EQ(body.value("mode"), "clear");
        const QVariantMap count =
            body.value("parameters").toMap().value("eep").toMap().value("count").toMap();
        EXPECT_EQ(count.value("brake_roller"), k.brake) << int(k.kind);
        EXPECT_EQ(count.value("pick_roller"), k.pick) << int(k.kind);
    }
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
    zip_source_keep(out);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, nullptr);
    for (const auto& [name, data] : members)
        zip_file_add(z, name.c_str(), zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0),
                     0);
    zip_close(z);
    zip_source_open(out);
    zip_source_seek(out, 0, SEEK_END);
    QByteArray bytes(qsizetype(zip_source_tell(out)), '\0');
    zip_source_seek(out, 0, SEEK_SET);
    zip_source_read(out, bytes.data(), zip_uint64_t(bytes.size()));
    zip_source_close(out);
    zip_source_free(out);
    return bytes;
}

TEST_F(Tamarack, ProfilesRoundTripThroughTheScanner) {
    QByteArray stored;
    scanner.more = [&stored](const RestRequest& r) {
        if (r.path() == "/api/v2/profiles/") {
            const qsizetype start = r.body.indexOf("application/octet-stream\r\n\r\n");
            if (start >= 0) {
                const qsizetype from = start + 28;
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
    stored = zipOf({{"profile.json", "{\"a\":1}"}, {"info.json", "not json"}});
    information.clear();
    EXPECT_EQ(device->DoGetProfileInfo({}, &response, 0, &information), QV_OK);
    EXPECT_EQ(response, (QVariantMap{{"a", 1}}));
    EXPECT_TRUE(information.isEmpty());
}

TEST_F(Tamarack, ProfileDownloadWithoutProfilesAndItsRetries) {
    open();
    scanner.queuedPath = "/api/v2/profiles";
    scanner.queued = {jsonAnswer({{"title", "invalid_parameter"}, {"error_code", 2}}, 400)};
    QVariantMap response{{"old", 1}}, information;
    EXPECT_EQ(device->DoGetProfileInfo({}, &response, 0, &information), QV_OK);
    EXPECT_TRUE(response.isEmpty());

    scanner.queuedPath = "/api/v2/profiles/scan-profile";
    scanner.queued = {jsonAnswer({{"title", "invalid_parameter"}, {"error_code", 2}}, 400)};
    EXPECT_EQ(device->DoGetProfileInfo({}, &response, 1, &information), 2u);

    const auto busy = jsonAnswer({{"title", "internal_error"}, {"error_code", 1}}, 500);
    scanner.queued = {busy, busy, busy, busy};
    EXPECT_EQ(device->DoGetProfileInfo({}, &response, 1, &information), 1u);
    EXPECT_EQ(peer->requestsTo("/api/v2/profiles/scan-profile").size(), 4u); // one, then three attempts
}

TEST_F(Tamarack, ScanTaskStartImagesAndEnd) {
    scanner.more = [](const RestRequest& r) -> RestAnswer {
        const QVariantMap body = r.json();
        if (r.path() == "/api/v2/scan-control/" && body.value("mode") == "begin")
            return jsonAnswer({{"detected", "success"}});
        if (r.path() == "/api/v2/scan-control/images") {
            const std::string q = r.query();
            return {200, QByteArray::fromStdString("image:" + q.substr(q.find("image_block_num=") + 16, 1))};
        }
        return jsonAnswer({});
    };
    open();
    static_cast<WindowedTamarack*>(device.get())->window.xRes = 300;
    device->ClearCounter(true);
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
    EXPECT_EQ(blocks[1].toMap().value("window_descriptor_block").toList().value(0).toInt(), 0x80);
    const QVariantList send = streams.value("send").toList().value(0).toMap().value("data").toList();
    ASSERT_EQ(send.size(), 266);
    EXPECT_EQ(send[2].toInt(), 0x10);
    // No mode pages 1-5 were stored, so the counter-clear page is not reached.
    EXPECT_TRUE(streams.value("mode_select").toList().isEmpty());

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
    uint8_t *front = nullptr, *back = nullptr;
    uint32_t fl = 0, bl = 0;
    EXPECT_EQ(device->DoGetImageData(&front, &fl, &back, &bl), QV_OK);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(front), fl), "image:1");
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(back), bl), "image:2");
    delete[] front;
    delete[] back;
    EXPECT_EQ(device->CancelReadImageData(), QV_OK);
    const QVariantMap cancel =
        peer->requestsTo("/api/v2/scan-control/").back().json().value("parameters").toMap();
    EXPECT_EQ(cancel.value("image_block_num").toInt(), 1);
    EXPECT_EQ(cancel.value("last_image_block_num").toInt(), 2);
}

TEST_F(Tamarack, ImageInformationRetriesBusyAnswersAndReadsTheDetection) {
    open();
    QVariantList read80;
    for (int i = 0; i < 32; ++i)
        read80 << 0;
    read80[2] = 0x09, read80[3] = 0xB0; // 2480 pixels
    read80[6] = 0x0D, read80[7] = 0xB4; // 3508 lines
    read80[14] = 0x0D, read80[15] = 0x00;
    auto meta = [&read80](const QString& detected) {
        return jsonAnswer(
            {{"metadata", QVariantList{QVariantMap(),
                                       QVariantMap{{"image", QVariantMap{{"read80", read80}}},
                                                   {"other_info", QVariantMap{{"end_of_scan", "true"},
                                                                              {"detected", detected}}}}}}});
    };
    const auto busy = jsonAnswer({{"title", "internal_error"}, {"error_code", 1}}, 500);
    scanner.queuedPath = "/api/v2/scan-control/images/info";
    scanner.queued = {busy, meta("success")};
    QV_IMAGEDATA_INFO info{};
    EXPECT_EQ(device->GetImageDataInfo(0, &info), QV_OK);
    EXPECT_EQ(info.pixelsPerLine, 2480u);
    EXPECT_EQ(info.windowLines, 3508u);
    EXPECT_EQ(info.pageLines, 0x0D00u);
    EXPECT_EQ(info.reserved[0], 1u);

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
    bool pressed = false;
    EXPECT_EQ(device->DoButtonDectect(&pressed), QV_OK);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(host.clicks.load(), 1);

    // Two failed polls in a row: the disconnect is told from the second on.
    scanner.queuedPath = "/api/v2/device-info/hardware-status";
    scanner.queued = {RestAnswer{500, {}}, RestAnswer{500, {}}};
    EXPECT_NE(device->DoButtonDectect(&pressed), QV_OK);
    EXPECT_TRUE(host.events.empty());
    EXPECT_NE(device->DoButtonDectect(&pressed), QV_OK);
    EXPECT_EQ(host.events.size(), 1u);
}

} // namespace
