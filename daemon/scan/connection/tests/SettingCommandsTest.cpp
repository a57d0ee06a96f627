// The scanner-side setting commands over a touch-panel scanner on the USB simulator: which device
// carries a command, the answers decided by the model alone, the operation-mode bracket, the
// certificate set-up, the NTP record and the application-function replies of the Harrier family.
#include "PanelFixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstring>

namespace qv::resident::connection::test {
namespace {

TEST_F(SettingCommandsTest, WithoutAScannerOrAnOutputNothingIsSent) {
    QString name;
    uint8_t byte = 0;
    int mode = 0;
    QVariantMap detail;
    tag_ntpserverinfo_gt ntp{};
    EXPECT_EQ(commands->DoGetScannerName(&name), kSettingRefused);
    EXPECT_EQ(commands->DoGetQuickMode(&byte), kSettingRefused);
    EXPECT_EQ(commands->DoSetQuickMode(1), kSettingRefused);
    EXPECT_EQ(commands->DoGetWifiMode(&mode), kSettingRefused);
    EXPECT_EQ(commands->DoGetDeviceDetailInfo(&detail), kSettingRefused);
    EXPECT_EQ(commands->DoGetNTPServerInfo(&ntp), kSettingRefused);
    EXPECT_EQ(commands->DoErrorDisplay(0xFFFF, 3), kSettingRefused);
    EXPECT_FALSE(commands->isBootMode());
    EXPECT_EQ(commands->getDeviceAreaCode(), 0);
    EXPECT_EQ(commands->DoGetLastScanSetPaperMode(&mode), kSettingRefused) << "no scanner, no last scan";

    plugPanel(0x159F, "Quvindra Falcon ");
    const size_t before = sim->cdbs().size();
    EXPECT_EQ(commands->DoGetScannerName(nullptr), kSettingRefused);
    EXPECT_EQ(commands->DoGetQuickMode(nullptr), kSettingRefused);
    EXPECT_EQ(commands->DoGetNTPServerInfo(nullptr), kSettingRefused);
    EXPECT_EQ(commands->DoCheckServerStatusForTamarack(nullptr, "qcloud"), kSettingRefused);
    // The network-only commands have no network scanner to go to.
    uint32_t port = 0;
    EXPECT_EQ(commands->DoGetTriggerPort(&port), kSettingRefused);
    EXPECT_EQ(commands->DoStopNetworkCommunicationForTamarack(), kSettingRefused);
    EXPECT_EQ(sim->cdbs().size(), before);
}

TEST_F(SettingCommandsTest, ReservationsNameTheirHolderAndSingleModeReservesAgain) {
    EXPECT_EQ(commands->DoReserveOrReleaseForFALCON(true, true), kSettingRefused);
    EXPECT_EQ(commands->DoReserveOrReleaseForProfile(true), kSettingRefused);
    plugPanel(0x159F, "Quvindra Falcon ");
    // The batch page's mode names the holder: 6/7 the daemon, 22/23 the profile editor.
    auto lastMode = [&] {
        const auto pages = sim->modePages();
        const auto it = pages.find(0x2C);
        return it == pages.end() || it->second.size() < 3 ? -1 : int(it->second[2]);
    };
    auto modeSelects = [&] {
        int n = 0;
        for (const auto& c : sim->cdbs())
            n += !c.empty() && c[0] == 0x15;
        return n;
    };
    EXPECT_EQ(commands->DoReserveOrReleaseForFALCON(true, true), 0u);
    EXPECT_EQ(lastMode(), 6);
    EXPECT_EQ(commands->DoReserveOrReleaseForProfile(true), 0u);
    EXPECT_EQ(lastMode(), 22);
    int before = modeSelects();
    EXPECT_EQ(commands->DoReserveOrReleaseForProfile(false), 0u);
    EXPECT_EQ(lastMode(), 23);
    EXPECT_EQ(modeSelects(), before + 1) << "not in single mode: the scanner is left free";

    auto* falcon = dynamic_cast<device::QVDevCtlFalcon*>(connection->slotDevice(DeviceClass::Falcon));
    ASSERT_NE(falcon, nullptr);
    falcon->SetSingleMode(true);
    EXPECT_TRUE(commands->isDeviceSingleMode());
    before = modeSelects();
    EXPECT_EQ(commands->DoReserveOrReleaseForProfile(false), 0u);
    EXPECT_EQ(modeSelects(), before + 2);
    EXPECT_EQ(lastMode(), 6) << "in single mode the daemon holds the scanner again";
}

TEST_F(SettingCommandsTest, ModelDecidedAnswersNeedNoTraffic) {
    plugPanel(0x159F, "Quvindra Falcon ");
    const size_t before = sim->cdbs().size();
    bool cloud = false;
    EXPECT_EQ(commands->DoGetDeviceSupportsQCloudStatus(&cloud), 0u);
    EXPECT_TRUE(cloud);
    uint8_t bcp = 1;
    EXPECT_EQ(commands->DoGetIsBCPDevice(&bcp), 0u) << "only the Robin has a BCP variant";
    EXPECT_EQ(bcp, 0);
    uint8_t colour = 0;
    EXPECT_EQ(commands->DoGetDeviceModelColor(&colour), kSettingRefused) << "a Harrier fact";
    int paperMode = -1;
    EXPECT_EQ(commands->DoGetLastScanSetPaperMode(nullptr), kSettingRefused);
    EXPECT_EQ(commands->DoGetLastScanSetPaperMode(&paperMode), 0u) << "kept by the device, not asked";
    EXPECT_EQ(paperMode, 0) << "the ordinary paper path";
    EXPECT_EQ(sim->cdbs().size(), before);
}

TEST_F(SettingCommandsTest, CloudSupportOfTheMerlinIsRefused) {
    plugPanel(0x03E3, "Quvindra Merlin ");
    bool cloud = true;
    EXPECT_EQ(commands->DoGetDeviceSupportsQCloudStatus(&cloud), kSettingRefused);
    EXPECT_FALSE(cloud);
}

TEST_F(SettingCommandsTest, ScannerNameWifiModeAndQuickModeComeFromTheScanner) {
    plugPanel(0x159F, "Quvindra Falcon ");
    const char scannerName[] = "Front desk";
    panel->setSetupReply(12, 0, std::vector<uint8_t>(scannerName, scannerName + sizeof scannerName));
    QString name;
    ASSERT_EQ(commands->DoGetScannerName(&name), 0u);
    EXPECT_EQ(name, "Front desk");

    panel->setSetupReply(260, 0, {3, 0, 0, 0});
    int mode = 0;
    ASSERT_EQ(commands->DoGetWifiMode(&mode), 0u);
    EXPECT_EQ(mode, 3);

    ASSERT_EQ(commands->DoSetQuickMode(2), 0u);
    EXPECT_EQ(panel->quickMode(), 2);
    uint8_t quick = 0;
    ASSERT_EQ(commands->DoGetQuickMode(&quick), 0u);
    EXPECT_EQ(quick, 2);

    panel->setSetupReply(12, 16);
    EXPECT_EQ(commands->DoGetScannerName(&name), device::QV_NET_REFUSED)
        << "the scanner's refusal is handed on";
}

TEST_F(SettingCommandsTest, OperationModeBracketAlwaysReturnsToModeZero) {
    plugPanel(0x159F, "Quvindra Falcon ");
    // The command fails (the credentials lack a password): the mode still goes back to 0.
    const uint32_t rc = commands->DoSetQCloudInfo({{device::falconkeys::CloudUsername, "user"}});
    EXPECT_NE(rc, 0u);
    std::vector<uint32_t> modes;
    for (const auto& r : panel->setupRequests())
        if (le32(r, 20) == 0xF001) modes.push_back(le32(r, 36));
    EXPECT_EQ(modes, (std::vector<uint32_t>{1, 0}));

    // A refused change to mode 1 ends the bracket before the command.
    panel->setSetupReply(0xF001, 16);
    const size_t before = panel->setupRequests().size();
    EXPECT_EQ(commands->DoSetDeviceClassicMode(1, "0123456789abcdef"), device::QV_NET_REFUSED);
    EXPECT_EQ(panel->setupRequests().size(), before + 1);
}

TEST_F(SettingCommandsTest, CertificateSetUpDeletesEveryListedCertificateBeforeTheUpload) {
    plugPanel(0x159F, "Quvindra Falcon ");
    std::vector<uint8_t> list(3456, 0); // the reply from offset 20: count, then entries from 36
    list[0] = 2;
    std::memcpy(list.data() + 16, "old-ca-1", 8);
    std::memcpy(list.data() + 16 + 344, "old-ca-2", 8);
    panel->setSetupReply(9, 0, list);
    QTemporaryDir dir;
    const QString path = dir.filePath("ca.pem");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("certificate");
    f.close();

    ASSERT_EQ(commands->DoSetupCertificatation(2, path, "ca-new", ""), 0u);
    std::vector<uint32_t> ops = operations();
    std::vector<QString> deleted;
    for (const auto& r : panel->setupRequests())
        if (le32(r, 20) == 4110)
            deleted.push_back(QString::fromLatin1(reinterpret_cast<const char*>(r.data()) + 36 + 4));
    EXPECT_EQ(deleted, (std::vector<QString>{"old-ca-1", "old-ca-2"}));
    const auto at = [&](uint32_t op) { return std::find(ops.begin(), ops.end(), op) - ops.begin(); };
    EXPECT_LT(at(9), at(4110));
    EXPECT_LT(std::find(ops.rbegin(), ops.rend(), 4110u).base() - ops.begin(), at(4108)) << "register last";
    EXPECT_EQ(le32(panel->setupRequests()[size_t(at(9))], 36), 2u) << "list kind 2 for kind 2";

    // A failed delete stops the set-up: nothing is uploaded or registered.
    panel->setSetupReply(4110, 16);
    const size_t before = ops.size();
    EXPECT_EQ(commands->DoSetupCertificatation(1, path, "client", "pw"), device::QV_NET_REFUSED);
    ops = operations();
    EXPECT_EQ(std::count(ops.begin() + long(before), ops.end(), 4108u), 0);
}

TEST_F(SettingCommandsTest, NtpRecordNeedsTheWholeReply) {
    plugPanel(0x159F, "Quvindra Falcon ");
    for (size_t size : {size_t(203), size_t(0)}) {
        panel->setProfileResponder([size](uint32_t, const std::vector<uint8_t>&) {
            return scannersim::TouchPanelSim::ProfileReply{0, std::vector<uint8_t>(size, 'x')};
        });
        tag_ntpserverinfo_gt ntp{};
        EXPECT_EQ(commands->DoGetNTPServerInfo(&ntp), kSettingRefused) << size;
    }
    std::vector<uint8_t> reply(210, 0);
    reply[0] = 7;
    std::memcpy(reply.data() + 4, "ntp.example.test", 16);
    panel->setProfileResponder([reply](uint32_t code, const std::vector<uint8_t>&) {
        return scannersim::TouchPanelSim::ProfileReply{0, code == 13 ? reply : std::vector<uint8_t>{}};
    });
    tag_ntpserverinfo_gt ntp{};
    ASSERT_EQ(commands->DoGetNTPServerInfo(&ntp), 0u);
    EXPECT_EQ(ntp.value(), 7u);
    EXPECT_EQ(ntp.server(), "ntp.example.test");

    std::vector<uint8_t> sent;
    panel->setProfileResponder([&sent](uint32_t, const std::vector<uint8_t>& request) {
        sent = request;
        return scannersim::TouchPanelSim::ProfileReply{};
    });
    tag_ntpserverinfo_st record{};
    record.set(1, "ntp.example.test", "zone");
    ASSERT_EQ(commands->DoSetNTPServerInfo(record), 0u);
    ASSERT_EQ(sent.size(), 224u);
    EXPECT_EQ(std::memcmp(sent.data(), record.bytes, 224), 0);
}

TEST_F(SettingCommandsTest, HarrierServerStatusIsTheReplysResultCode) {
    plugPanel(0x031A, "Quvindra Harrier");
    // A URL without a scheme is refused before anything is sent.
    const size_t before = panel->appPostChunks().size();
    EXPECT_EQ(commands->DoGetQCloudStatus(0, "cloud.example.test"), kSettingRefused);
    EXPECT_EQ(panel->appPostChunks().size(), before);

    struct Case {
        const char* reply;
        uint32_t expected;
    } cases[] = {
        {R"({"result_code":0})", 0u},
        {R"({"result_code":5})", 5u},
        {R"({"result_code":"0"})", kSettingRefused},
        {R"({})", kSettingRefused},
    };
    for (const Case& c : cases) {
        const std::string reply = c.reply;
        panel->setAppPostResponder([reply](uint32_t, const std::vector<uint8_t>&) {
            return scannersim::TouchPanelSim::AppReply{0, std::vector<uint8_t>(reply.begin(), reply.end())};
        });
        EXPECT_EQ(commands->DoGetQCloudStatus(0, "https://cloud.example.test/api"), c.expected) << c.reply;
    }
    const QVariantMap message =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(panel->lastAppMessage().data()),
                                           int(panel->lastAppMessage().size())))
            .toVariant()
            .toMap();
    const QVariantMap url = message.value("parameters").toMap().value("url_info").toMap();
    EXPECT_EQ(message.value("parameters").toMap().value("target"), "qcloud");
    EXPECT_EQ(url.value("protocol"), "https");
    EXPECT_EQ(url.value("host_name"), "cloud.example.test/api");
    EXPECT_EQ(url.value("path"), "");
}

TEST_F(SettingCommandsTest, BootModeByFirmware) {
    struct Case {
        uint16_t pid;
        const char* name;
        const char* firmware;
        bool boot;
    } cases[] = {
        {0x031A, "Quvindra Harrier", "0100", true},
        {0x031A, "Quvindra Harrier", "0101", false},
        {0x159F, "Quvindra Falcon ", "0042", true},
        {0x159F, "Quvindra Falcon ", "0H10", false},
    };
    for (const Case& c : cases) {
        if (sim) bus.unplug(sim);
        plugPanel(c.pid, c.name, c.firmware);
        EXPECT_EQ(commands->isBootMode(), c.boot) << c.name << c.firmware;
    }
}

TEST_F(SettingCommandsTest, EndOfJobIsShownOnThePanelOnceTheScanEnded) {
    plugPanel(0x159F, "Quvindra Falcon ");
    commands->m_uiScannedPaperCount = 12;
    commands->displayErrorOnDevice();
    EXPECT_TRUE(panel->lastParams("DISP ERROR      ").empty()) << "no job to end";
    commands->m_bNeedSendEndJob = true;
    commands->displayErrorOnDevice();
    const std::vector<uint8_t> last = panel->lastParams("DISP ERROR      ");
    ASSERT_GE(last.size(), 20u);
    EXPECT_EQ((last[18] << 8) | last[19], 0xF001) << "the count display is followed by the end code";
}

} // namespace
} // namespace qv::resident::connection::test

namespace qv::resident::connection::test {
namespace {

TEST_F(SettingCommandsTest, UsbAdmissionKeepsTheScannersKey) {
    qv::keychain::InMemoryStore keyring;
    AuthKeyStore keys(&keyring, QStringLiteral("/nonexistent/keys.plist"));
    EXPECT_EQ(commands->requestAndGetAuthInfoByUSB(kHwPlover, nullptr, keys), kSettingRefused);

    plugPanel(0x162C, "Quvindra Plover ", "0K99");
    const QString serial = QStringLiteral("PL000001");
    const size_t before = panel->setupRequests().size();
    EXPECT_EQ(commands->requestAndGetAuthInfoByUSB(kHwPlover, &serial, keys), 0u)
        << "firmware before the scheme";
    EXPECT_EQ(panel->setupRequests().size(), before);
    EXPECT_TRUE(keys.key(serial).isEmpty());

    bus.unplug(sim);
    plugPanel(0x162C, "Quvindra Plover ", "0L10");
    std::vector<uint8_t> key(64);
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = uint8_t(i * 3 + 1);
    panel->setSetupReply(274, 0, key);
    ASSERT_EQ(commands->requestAndGetAuthInfoByUSB(kHwPlover, &serial, keys), 0u);
    EXPECT_EQ(keys.key(serial),
              QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(key.data()), 64).toBase64()));
    EXPECT_FALSE(panel->lastParams("SETUP NET END   ").empty()) << "the tool's session is closed again";

    // A stored key is not fetched again; a refusal stores nothing.
    const size_t asked = panel->setupRequests().size();
    EXPECT_EQ(commands->requestAndGetAuthInfoByUSB(kHwPlover, &serial, keys), 0u);
    EXPECT_EQ(panel->setupRequests().size(), asked);
    const QString other = QStringLiteral("PL000002");
    panel->setSetupReply(274, 16);
    EXPECT_EQ(commands->requestAndGetAuthInfoByUSB(kHwPlover, &other, keys), device::QV_NET_REFUSED);
    EXPECT_TRUE(keys.key(other).isEmpty());
}

} // namespace
} // namespace qv::resident::connection::test

namespace qv::resident::connection::test {
namespace {

TEST_F(SettingCommandsTest, ConnectorRecordOfTheHarrier) {
    QVariantMap info{{"kept", 1}};
    uint32_t exists = 7;
    EXPECT_EQ(commands->DoGetConnectorInfo(&info, &exists), kSettingRefused) << "no scanner";
    plugPanel(0x031A, "Quvindra Harrier");
    struct Case {
        const char* reply;
        uint32_t exists;
        bool merged;
    } cases[] = {
        {R"({"result_code":1,"connector_info":{"connector_name":"Front desk"}})", 1, true},
        {R"({"result_code":0,"connector_info":{"connector_name":"Front desk"}})", 0, false},
        {R"({"result_code":"1","connector_info":{"connector_name":"Front desk"}})", 0, false},
        {R"({})", 0, false},
    };
    for (const Case& c : cases) {
        const std::string reply = c.reply;
        panel->setAppGetResponder([reply](uint32_t, const std::vector<uint8_t>&) {
            return scannersim::TouchPanelSim::AppReply{0, std::vector<uint8_t>(reply.begin(), reply.end())};
        });
        QVariantMap got{{"kept", 1}};
        exists = 7;
        ASSERT_EQ(commands->DoGetConnectorInfo(&got, &exists), 0u) << c.reply;
        EXPECT_EQ(exists, c.exists) << c.reply;
        EXPECT_EQ(got.contains("connector_name"), c.merged) << c.reply;
        EXPECT_EQ(got.value("kept"), 1);
    }
    const QByteArray request(reinterpret_cast<const char*>(panel->lastAppRequest().data()),
                             int(panel->lastAppRequest().size()));
    EXPECT_TRUE(request.contains("\"detail\":1")) << request.constData();
}

} // namespace
} // namespace qv::resident::connection::test
