#include "FalconFixture.h"

#include "qv/Paths.h"

#include <QFile>
#include <QTemporaryDir>

#include <fstream>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;
using namespace qv::scannersim;

namespace {

struct FalconSettings : FalconFixture {
    // A known-network reply of the scanner: the entries' texts, passwords and keys scrambled.
    static std::vector<uint8_t> networkList(int32_t count,
                                            const std::vector<std::vector<std::string>>& entries) {
        std::vector<uint8_t> d(3916, 0);
        std::memcpy(d.data(), &count, 4);
        for (size_t i = 0; i < entries.size(); ++i) {
            uint8_t* e = d.data() + 16 + i * 780;
            const auto& t = entries[i];
            std::memcpy(e, t[0].data(), t[0].size());
            std::memcpy(e + 33, t[1].data(), t[1].size());
            auto scramble = [](const std::string& s, uint8_t* out) {
                ASSERT_TRUE(QVDevCtlFalcon::svEncryption(
                    reinterpret_cast<const uint8_t*>(s.data()), s.size(), reinterpret_cast<char*>(out),
                    3 * s.size(), QVDevCtlFalcon::longScrambleKey(), QVDevCtlFalcon::scrambleAddend()));
            };
            scramble(t[2], e + 138);
            scramble(t[3], e + 396);
        }
        return d;
    }
    // The operation codes of the setting records received.
    std::vector<uint32_t> operations() const {
        std::vector<uint32_t> ops;
        for (const auto& r : panel->setupRequests())
            ops.push_back(le32(r, 20));
        return ops;
    }
};

// The command log, followed by its hexadecimal digits run together (data records wrap their lines).
std::string logText() {
    std::ifstream f(qv::paths::joinPath(qv::paths::logsDir(), "DeviceLog.log"));
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::string joined;
    for (char c : all)
        if (std::isxdigit(uint8_t(c))) joined += c;
    return all + "\n" + joined;
}

std::string hexOf(const std::string& s) {
    static const char* digits = "0123456789ABCDEF";
    std::string h;
    for (uint8_t c : s)
        h += digits[c >> 4], h += digits[c & 15];
    return h;
}

} // namespace

TEST_F(FalconSettings, PhaseCommandsAnswerTheScannersRefusalCode) {
    openAs(kFalcon);
    EXPECT_EQ(dev->SetupNetStart(), QV_OK);
    EXPECT_EQ(panel->lastParams("SETUP NET START "), bytesOf("SETUP NET START ", 16));
    panel->setPhaseReply(0x81);
    EXPECT_EQ(dev->SetupNetEnd(), 0x81u);
}

TEST_F(FalconSettings, AScannerThatStaysBusyEndsEachChannelByItsOwnRule) {
    openAs(kFalcon);
    panel->setBusyReplies(-1);
    const uint64_t start = clock.nowMicros();
    uint8_t reply[24];
    EXPECT_EQ(dev->getWifiMode(reply), QV_NET_TIME_LIMIT);
    const uint64_t spent = clock.nowMicros() - start;
    EXPECT_GT(spent, 30'000'000u);
    EXPECT_LT(spent, 31'000'000u);
    EXPECT_LE(panel->busyAnswers(), 62);

    const int before = panel->busyAnswers();
    uint8_t system[672];
    EXPECT_EQ(dev->GetSystemSetting(system), QV_NET_REFUSED);
    EXPECT_EQ(panel->busyAnswers() - before, 10);

    panel->setBusyReplies(0);
    panel->setNotReady(true);
    EXPECT_EQ(dev->getWifiMode(reply), QV_NET_NOT_READY);
}

TEST_F(FalconSettings, ResultCodeMapping) {
    struct Row {
        uint32_t result, op, want;
    } rows[] = {{0, 4121, 0},   {16, 4121, 1},  {5, 4121, 91},   {33, 4108, 33},  {35, 4108, 91},
                {33, 4121, 91}, {258, 7, 258},  {18, 61443, 18}, {17, 61443, 91}, {7, 999, 7},
                {16, 7, 1},     {16, 61442, 1}, {2, 260, 91},    {18, 61441, 91}};
    for (const Row& r : rows)
        EXPECT_EQ(QVDevCtlFalcon::resultCode(&r.result, r.op), r.want) << r.result << " " << r.op;
}

TEST_F(FalconSettings, ReadingOperations) {
    openAs(kFalcon);
    panel->setSetupReply(7, 258);
    uint8_t detail[580];
    EXPECT_EQ(dev->getDeviceDetailInfo(detail), 258u);
    EXPECT_EQ(panel->setupRequests().back().size(), 36u);
    EXPECT_EQ((panel->setupRequests().back()[16] << 8) | panel->setupRequests().back()[17], 576);

    panel->setSetupReply(10, 0, bytesOf("0A12345X", 9));
    char version[16];
    ASSERT_EQ(dev->getFunctionalVersion(version), QV_OK);
    EXPECT_STREQ(version, "0A123");

    panel->setSetupReply(260, 0, {2, 0, 0, 0});
    uint8_t mode[24];
    ASSERT_EQ(dev->getWifiMode(mode), QV_OK);
    EXPECT_EQ(mode[20], 2);
}

TEST_F(FalconSettings, KnownNetworkListIsUnscrambledAndRebuilt) {
    openAs(kFalcon);
    panel->setSetupReply(11, 0, networkList(2, {{"HomeNet", "WPA2", "pass12", "k3y!"}, {"", "", "", ""}}));
    ASSERT_EQ(dev->getConnectedWiFiNetworkList(), QV_OK);
    const QVariantList& list = dev->ConnectedWiFiNetworks();
    ASSERT_EQ(list.size(), 2);
    const QVariantMap first = list[0].toMap();
    EXPECT_EQ(first.value(falconkeys::WiFiSSID).toString(), "HomeNet");
    EXPECT_EQ(first.value(falconkeys::WiFiPassword).toString(), "pass12");
    EXPECT_EQ(first.value(falconkeys::WiFiSecurity).toString(), "k3y!");
    EXPECT_FALSE(first.contains(falconkeys::WiFiEapType));
    EXPECT_TRUE(list[1].toMap().isEmpty()) << "an entry of empty texts still adds a dictionary";

    panel->setSetupReply(11, 0, networkList(0, {}));
    ASSERT_EQ(dev->getConnectedWiFiNetworkList(), QV_OK);
    EXPECT_TRUE(dev->ConnectedWiFiNetworks().isEmpty());

    // A count beyond the record's five entries reads only those.
    panel->setSetupReply(11, 0, networkList(9, {{"A", "", "", ""}}));
    ASSERT_EQ(dev->getConnectedWiFiNetworkList(), QV_OK);
    EXPECT_EQ(dev->ConnectedWiFiNetworks().size(), 5);

    panel->setSetupReply(11, 16);
    EXPECT_EQ(dev->getConnectedWiFiNetworkList(), QV_NET_REFUSED);
    EXPECT_EQ(dev->ConnectedWiFiNetworks().size(), 5) << "a failed read keeps the list";
}

TEST_F(FalconSettings, ScrambleRoundTripAndRefusals) {
    const char* key = QVDevCtlFalcon::shortScrambleKey();
    const int add = QVDevCtlFalcon::scrambleAddend();
    const uint8_t pw[2] = {'o', 0xE9};
    char out[7] = {0};
    ASSERT_TRUE(QVDevCtlFalcon::svEncryption(pw, 2, out, 6, key, add));
    EXPECT_EQ(std::strlen(out), 6u);
    uint8_t back[2] = {0};
    ASSERT_TRUE(QVDevCtlFalcon::svDecryption(out, 6, back, 2, key, add));
    EXPECT_EQ(back[0], pw[0]);
    EXPECT_EQ(back[1], pw[1]);
    EXPECT_FALSE(QVDevCtlFalcon::svEncryption(pw, 2, out, 7, key, add));
    EXPECT_FALSE(QVDevCtlFalcon::svEncryption(pw, 2, out, 6, key, 100));
    const std::string seventeen(17, 'a');
    char big[60];
    EXPECT_FALSE(QVDevCtlFalcon::svEncryption(reinterpret_cast<const uint8_t*>(seventeen.data()), 17, big, 51,
                                              key, add));
    EXPECT_FALSE(QVDevCtlFalcon::svDecryption("0123", 4, back, 2, key, add));
    EXPECT_TRUE(QVDevCtlFalcon::svDecryption("", 0, back, 0, key, add));
}

TEST_F(FalconSettings, NetworkDetailsFindTheProfileAndFillTheRecord) {
    openAs(kFalcon);
    size_t before = cdbCount();
    EXPECT_EQ(dev->setNetworkDetails({{falconkeys::SSID, ""}}), uint32_t(QV_ERR_GENERAL));
    EXPECT_EQ(cdbCount(), before);

    panel->setSetupReply(11, 0, networkList(2, {{"Office", "", "", ""}, {"Lab", "", "", ""}}));
    EXPECT_EQ(dev->setNetworkDetails({{falconkeys::SSID, "Elsewhere"}}), QV_NET_UNKNOWN_SSID)
        << "not in the list, also after the refresh";

    QVariantMap d{{falconkeys::SSID, "Lab"},
                  {falconkeys::DNSEnabled, -1},
                  {falconkeys::DNSPrimary, "1.2.3.4"},
                  {falconkeys::ProxyEnabled, 1},
                  {falconkeys::ProxyName, "proxy.lan"},
                  {falconkeys::ProxyPort, 8080},
                  {falconkeys::ProxyUserName, "u"},
                  {falconkeys::ProxyPassword, "secret"}};
    ASSERT_EQ(dev->setNetworkDetails(d), QV_OK);
    const std::vector<uint8_t> r = panel->setupRequests().back();
    ASSERT_EQ(r.size(), 4116u);
    EXPECT_EQ(le32(r, 20), 4121u);
    EXPECT_EQ(le32(r, 32), 376u);
    EXPECT_EQ(le32(r, 36), 1u) << "the profile index of \"Lab\"";
    EXPECT_EQ(le32(r, 40), 0xFFFFFFFFu);
    EXPECT_EQ(r[44], 0) << "no DNS text unless the setting is 1";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[36 + 44])), "proxy.lan");
    EXPECT_EQ(le32(r, 36 + 300), 8080u);
    char plain[7] = {0};
    ASSERT_TRUE(QVDevCtlFalcon::svDecryption(
        reinterpret_cast<const char*>(&r[36 + 324]), 18, reinterpret_cast<uint8_t*>(plain), 6,
        QVDevCtlFalcon::shortScrambleKey(), QVDevCtlFalcon::scrambleAddend()));
    EXPECT_STREQ(plain, "secret");

    d[falconkeys::ProxyPassword] = QString(17, 'p');
    before = panel->setupRequests().size();
    EXPECT_EQ(dev->setNetworkDetails(d), QV_NET_CANNOT_SCRAMBLE);
    EXPECT_EQ(panel->setupRequests().size(), before);
    EXPECT_EQ(dev->setNetworkDetails2(d), QV_OK);
    EXPECT_EQ(le32(panel->setupRequests().back(), 20), 4123u);

    panel->setSetupReply(4121, 16);
    d[falconkeys::ProxyPassword] = "ok";
    EXPECT_EQ(dev->setNetworkDetails(d), QV_NET_REFUSED);
}

TEST_F(FalconSettings, CertificateUploadChunksAndSizeLimits) {
    openAs(kFalcon);
    QTemporaryDir dir;
    auto file = [&](const char* name, qint64 size) {
        const QString p = dir.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(int(size), 'c'));
        return p;
    };
    ASSERT_EQ(dev->UploadCertificateFile(file("a.pem", 4001), "cert1"), QV_OK);
    auto reqs = panel->setupRequests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(le32(reqs[0], 36 + 36), 4001u);
    EXPECT_EQ(le32(reqs[0], 36 + 40), 0u);
    EXPECT_EQ(le32(reqs[0], 36 + 44), 4000u);
    EXPECT_EQ(le32(reqs[1], 36 + 40), 4000u);
    EXPECT_EQ(le32(reqs[1], 36 + 44), 1u);

    const size_t before = cdbCount();
    EXPECT_EQ(dev->UploadCertificateFile(file("big.pem", 1048577), "cert2"), QV_NET_BAD_CERT_FILE);
    EXPECT_EQ(dev->UploadCertificateFile(file("empty.pem", 0), "cert3"), QV_NET_BAD_CERT_FILE);
    EXPECT_EQ(dev->UploadCertificateFile(dir.filePath("missing.pem"), "cert4"), QV_NET_BAD_CERT_FILE);
    EXPECT_EQ(cdbCount(), before);
    ASSERT_EQ(dev->UploadCertificateFile(file("max.pem", 1048576), "cert5"), QV_OK);
    EXPECT_EQ(panel->setupRequests().size(), 2u + 263u);

    panel->setSetupReply(4108, 33);
    EXPECT_EQ(dev->RegisterCertificateFile(1, "cert1", "pw"), 33u);
}

TEST_F(FalconSettings, RemoteCommandsMapTheExitStatusAndRefuseUnsafeValues) {
    openAs(kFalcon);
    std::vector<uint8_t> exit{uint8_t(int8_t(-3))};
    panel->setSetupReply(0xF003, 0, exit);
    EXPECT_EQ(dev->getQVCloudStatus(1, "cloud.example"), QV_OK);
    const std::vector<uint8_t> r = panel->setupRequests().back();
    const std::string line = "/usr/local/scanner/bin/cldcmu/show_token -a -C cloud.example";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[36])), line);
    EXPECT_EQ(le32(r, 32), line.size() + 1);
    EXPECT_EQ((r[16] << 8) | r[17], int(line.size()) + 17);
    EXPECT_EQ(dev->getQVCloudStatus(0, ""), QV_NET_COMMAND_FAILED);

    panel->setSetupReply(0xF003, 0, {1});
    EXPECT_EQ(dev->setDeviceClassicMode(1, "P01"), QV_NET_CLASSIC_REFUSED);

    const size_t before = cdbCount();
    EXPECT_EQ(dev->setQVCloudInfo({{falconkeys::CloudUsername, "me"}, {falconkeys::CloudPassword, "a b"}}),
              uint32_t(QV_ERR_GENERAL));
    EXPECT_EQ(dev->setQVCloudInfo({{falconkeys::CloudUsername, "me;rm"}, {falconkeys::CloudPassword, "x"}}),
              uint32_t(QV_ERR_GENERAL));
    EXPECT_EQ(dev->setQVCloudInfo({{falconkeys::CloudUsername, "me"}}), uint32_t(QV_ERR_GENERAL));
    EXPECT_EQ(cdbCount(), before);
}

TEST_F(FalconSettings, TokensAndPasswordsStayOutOfTheCommandLog) {
    openAs(kFalcon);
    host.log = true;
    panel->setSetupReply(0xF003, 0, {0});
    ASSERT_EQ(
        dev->setQVCloudInfo({{falconkeys::CloudUsername, "me"}, {falconkeys::CloudPassword, "Hunter2x"}}),
        QV_OK);
    panel->setSetupReply(11, 0, networkList(1, {{"Lab", "", "", ""}}));
    ASSERT_EQ(dev->setNetworkDetails({{falconkeys::SSID, "Lab"}, {falconkeys::ProxyPassword, "Zebra77"}}),
              QV_OK);
    ASSERT_EQ(dev->getQVCloudStatus(0, ""), QV_OK);
    const std::string log = logText();
    EXPECT_NE(log.find("set QVCloud Info"), std::string::npos);
    EXPECT_NE(log.find(hexOf("show_token")), std::string::npos) << "other commands are logged whole";
    EXPECT_EQ(log.find(hexOf("set_token")), std::string::npos);
    EXPECT_EQ(log.find(hexOf("Hunter2x")), std::string::npos);
    char scrambled[22] = {0};
    ASSERT_TRUE(QVDevCtlFalcon::svEncryption(reinterpret_cast<const uint8_t*>("Zebra77"), 7, scrambled, 21,
                                             QVDevCtlFalcon::shortScrambleKey(),
                                             QVDevCtlFalcon::scrambleAddend()));
    EXPECT_EQ(log.find(hexOf(scrambled)), std::string::npos);
}

TEST_F(FalconSettings, DeviceDetailDictionary) {
    std::vector<uint8_t> r(580, 0);
    std::memcpy(&r[204], "Lab", 3);
    std::memcpy(&r[444], "10.0.0.9", 8);
    r[136] = 1;
    r[368] = 70;
    QVariantMap d;
    QVDevCtlFalcon::writeDeviceDetailInfoToDictionary(r.data(), &d);
    const QVariantMap ap = d.value(falconkeys::WiFiAPInfo).toMap();
    EXPECT_EQ(ap.value(falconkeys::WiFiSSID).toString(), "Lab");
    EXPECT_EQ(ap.value(falconkeys::WiFiIPv4Info).toString(), "10.0.0.9");
    EXPECT_FALSE(ap.contains(falconkeys::WiFiEapType));
    EXPECT_EQ(ap.value(falconkeys::WiFiSignalLevel).toInt(), 70);
    EXPECT_EQ(ap.value(falconkeys::WiFiSignalDsp).toInt(), 0);
    EXPECT_EQ(ap.value(falconkeys::WiFiAPConnectStatus).toInt(), 1);
}
