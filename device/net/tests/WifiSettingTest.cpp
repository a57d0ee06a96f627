// Wi-Fi-tool command records: validation, builders, scramble, stored networks and result mapping.
#include "QvSvcPCWIFI/WifiSetting.h"
#include "QvSvcPCWIFI/Bytes.h"

#include "TestNames.h"

#include <qv/testing/TestEnv.h>

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace qvpcwifi;
using namespace qvpcwifi::wifikeys;
using W = QvSvcPCWIFIScannerWifiSetting;

namespace {

QVariantMap wifi(int auth, int cipher, const QString& key = {}) {
    QVariantMap m{{kSSID, "HomeNet"}, {kAuthType, auth}, {kCipherType, cipher}};
    if (!key.isNull()) m.insert(kSecurity, key);
    return m;
}

struct Record {
    std::vector<uint8_t> b = std::vector<uint8_t>(W::kRecordSize, 0);
    uint8_t* data() { return b.data(); }
    uint32_t op() const { return getLE32(b.data()); }
    uint32_t size() const { return getLE32(b.data() + 12); }
    QByteArray payload(int off, int n) const {
        return QByteArray(reinterpret_cast<const char*>(b.data()) + 16 + off, n);
    }
};

QString unscramble(const QByteArray& digits, const char* key) {
    uint8_t out[64] = {};
    if (!W::svDecryption(digits.constData(), size_t(digits.size()), out, sizeof out, key, std::strlen(key),
                         11))
        return "<fail>";
    return QString::fromUtf8(reinterpret_cast<const char*>(out), qsizetype(digits.size() / 3));
}

} // namespace

TEST(PCW(WifiSetting), Validation) {
    struct Case {
        const char* what;
        QVariantMap m;
        bool valid;
    };
    QVariantMap longSsid = wifi(4, 4);
    longSsid[kSSID] = QString(33, 'a');
    QVariantMap wideSsid = wifi(4, 4);
    wideSsid[kSSID] = QString(17, QChar(0xE9)); // 34 counted characters
    QVariantMap wide16 = wifi(4, 4);
    wide16[kSSID] = QString(16, QChar(0xE9));
    QVariantMap textNumber = wifi(4, 4);
    textNumber[kAuthType] = "4";
    QVariantMap badEap = wifi(5, 4);
    badEap[kEapType] = 6;
    const std::vector<Case> cases = {
        {"open without key", wifi(4, 4), true},
        {"open WEP needs a key", wifi(4, 3), false},
        {"open WEP with key", wifi(4, 3, "abcde"), true},
        {"WPA2 TKIP passes validation", wifi(2, 2, "12345678"), true},
        {"WPA2 AUTO not allowed", wifi(2, 0, "12345678"), false},
        {"MIX without key", wifi(0, 1), false},
        {"33-character SSID", longSsid, false},
        {"17 wide characters", wideSsid, false},
        {"16 wide characters", wide16, true},
        {"number given as text", textNumber, false},
        {"EAP out of range", badEap, false},
        {"security type 9", wifi(9, 4), false},
        {"empty", QVariantMap{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(W::isValidWifiSettingDic(c.m), c.valid) << c.what;
}

#if !QV_PCWIFI_FOR_WIFITOOL
TEST(PCW(WifiSetting), WiFiNetworkBuilder) {
    struct Case {
        const char* what;
        QVariantMap m;
        uint32_t result;
    };
    const std::vector<Case> cases = {
        {"WPA2 TKIP refused by the builder", wifi(2, 2, "12345678"), 4363},
        {"WPA refused", wifi(1, 1, "12345678"), 4363},
        {"WEP 10 hex digits", wifi(3, 3, "0123456789"), 0},
        {"WEP 10 characters, one not hex", wifi(3, 3, "012345678G"), 4360},
        {"WEP 12 characters", wifi(3, 3, "0123456789ab"), 4360},
        {"pre-shared key of 7", wifi(0, 1, "1234567"), 4360},
        {"pre-shared key of 64 not hex", wifi(0, 1, QString(64, 'x')), 4360},
        {"pre-shared key of 64 hex", wifi(0, 1, QString(64, 'a')), 0},
    };
    for (const auto& c : cases) {
        Record r;
        float timeout = 0;
        EXPECT_EQ(W::com_SetWiFiNetwork(r.data(), &timeout, c.m), c.result) << c.what;
    }

    // 802.1X with user and password: PEAP and MSCHAPV2, 80 s, scrambled password.
    QVariantMap e = wifi(5, 4);
    e[kUsername] = "alice";
    e[kPassword] = "s3cret";
    Record r;
    float timeout = 0;
    ASSERT_EQ(W::com_SetWiFiNetwork(r.data(), &timeout, e), 0u);
    EXPECT_EQ(timeout, 80.0f);
    EXPECT_EQ(r.op(), 4360u);
    EXPECT_EQ(r.size(), 880u);
    EXPECT_EQ(r.payload(0, 7), QByteArray("HomeNet"));
    EXPECT_EQ(r.payload(33, 7), QByteArray("802.1X\0", 7));
    EXPECT_EQ(r.payload(45, 5), QByteArray("PEAP\0", 5));
    EXPECT_EQ(r.payload(98, 9), QByteArray("MSCHAPV2\0", 9));
    EXPECT_EQ(r.payload(107, 6), QByteArray("alice\0", 6));
    EXPECT_EQ(getLE32(r.data() + 16 + 52), 1u);
    EXPECT_EQ(unscramble(r.payload(172, 18), W::wifiKey()), "s3cret");

    // Personal security drops the enterprise fields and asks for 30 s.
    QVariantMap p = wifi(2, 1, "passphrase");
    p[kUsername] = "bob";
    Record r2;
    ASSERT_EQ(W::com_SetWiFiNetwork(r2.data(), &timeout, p), 0u);
    EXPECT_EQ(timeout, 30.0f);
    EXPECT_EQ(r2.payload(107, 1), QByteArray(1, '\0'));
    EXPECT_EQ(unscramble(r2.payload(430, 30), W::wifiKey()), "passphrase");
}

TEST(PCW(WifiSetting), NetworkDetails) {
    QVariantMap d{{kDNSEnabled, 1},
                  {kDNSPrimary, "10.0.0.1"},
                  {kDNSSecondary, "10.0.0.2"},
                  {kProxyEnabled, 0},
                  {kProxyName, "proxy"},
                  {kProxyPort, 8080},
                  {kProxyUserName, "me"},
                  {kProxyPassword, "ABCDEFGHIJKLMNOP"}};
    Record r;
    ASSERT_EQ(W::com_SetNetworkDetails(r.data(), d, 2, nullptr), 0u);
    EXPECT_EQ(r.op(), 4121u);
    EXPECT_EQ(r.size(), 376u);
    EXPECT_EQ(getLE32(r.data() + 16), 2u);
    EXPECT_EQ(r.payload(8, 9), QByteArray("10.0.0.1\0", 9));
    EXPECT_EQ(r.payload(44, 1), QByteArray(1, '\0')); // proxy name only with proxy mode 1
    EXPECT_EQ(getLE32(r.data() + 16 + 300), 8080u);
    EXPECT_EQ(unscramble(r.payload(324, 48), W::proxyKey()), "ABCDEFGHIJKLMNOP");
    d[kProxyPassword] = "ABCDEFGHIJKLMNOPQ"; // 17 bytes
    Record r2;
    EXPECT_EQ(W::com_SetNetworkDetails(r2.data(), d, 0, nullptr), 95u);
    Record r3;
    d[kProxyPassword] = "pw";
    ASSERT_EQ(W::com_SetNetworkDetails_Plover(r3.data(), d, nullptr), 0u);
    EXPECT_EQ(r3.size(), 1300u);
    EXPECT_EQ(getLE32(r3.data() + 16 + 264), 1u);
}
#endif

TEST(PCW(WifiSetting), ScrambleRules) {
    char out[9];
    ASSERT_TRUE(W::svEncryption(reinterpret_cast<const uint8_t*>("abc"), 3, out, 9, W::wifiKey(), 256, 11));
    EXPECT_EQ(unscramble(QByteArray(out, 9), W::wifiKey()), "abc");
    EXPECT_FALSE(W::svEncryption(reinterpret_cast<const uint8_t*>("abc"), 3, out, 8, W::wifiKey(), 256, 11));
    EXPECT_FALSE(W::svEncryption(reinterpret_cast<const uint8_t*>("abc"), 3, out, 9, W::wifiKey(), 256, 100));
    EXPECT_FALSE(W::svEncryption(reinterpret_cast<const uint8_t*>("abc"), 3, out, 9, "ab", 2, 11));
    // Bytes above 127 round-trip too (a negative sum is a minus sign and two digits).
    const uint8_t high[] = {0x80, 0xE9};
    char hd[6];
    ASSERT_TRUE(W::svEncryption(high, 2, hd, 6, W::wifiKey(), 256, 11));
    uint8_t back[2];
    ASSERT_TRUE(W::svDecryption(hd, 6, back, 2, W::wifiKey(), 256, 11));
    EXPECT_EQ(back[0], 0x80);
    EXPECT_EQ(back[1], 0xE9);
    uint8_t o[64];
    EXPECT_FALSE(W::svDecryption(std::string(191, '1').c_str(), 191, o, 64, W::wifiKey(), 256, 11));
    EXPECT_TRUE(W::svDecryption("", 0, o, 64, W::wifiKey(), 256, 11));
    // 64 bytes scramble into 192 digits; 65 do not fit.
    char big[195];
    const std::string sixtyFive(65, 'k');
    EXPECT_TRUE(W::svEncryption(reinterpret_cast<const uint8_t*>(sixtyFive.data()), 64, big, 192,
                                W::wifiKey(), 256, 11));
    EXPECT_FALSE(W::svEncryption(reinterpret_cast<const uint8_t*>(sixtyFive.data()), 65, big, 192,
                                 W::wifiKey(), 256, 11));
}

TEST(PCW(WifiSetting), StoredNetworksAndCertificates) {
    std::vector<uint8_t> answer(3932, 0);
    putLE32(answer.data() + 16, 7); // more than the five entries the list holds
    for (int i = 0; i < 5; ++i) {
        uint8_t* e = answer.data() + 32 + i * 780;
        const QByteArray ssid = "net" + QByteArray::number(i);
        std::memcpy(e, ssid.constData(), size_t(ssid.size()));
        std::memcpy(e + 33, "WPA2", 4);
        char digits[192];
        ASSERT_TRUE(W::svEncryption(reinterpret_cast<const uint8_t*>("key12345"), 8, digits, 192,
                                    W::wifiKey(), 256, 11));
        std::memcpy(e + 396, digits, 24);
    }
    ASSERT_EQ(W::ProfileInfoDecrypt(answer.data()), 0u);
    W::initWithProfileInfo(answer.data());
    const QVariantList list = W::sharedInstance().theConnectedWiFiNetworkList();
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list[2].toMap().value(kSSID).toString(), "net2");
    EXPECT_EQ(list[2].toMap().value(kSecurity).toString(), "key12345");
    EXPECT_EQ(list[2].toMap().value(kAuthType).toString(), "WPA2");
    EXPECT_FALSE(list[2].toMap().contains(kUsername));
    int index = -1;
    EXPECT_TRUE(W::sharedInstance().getProfileIndexWithSsid("net3", &index));
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(W::sharedInstance().getProfileIndexWithSsid("none", &index));
    // A key field whose length is not a multiple of 3 cannot be unscrambled.
    std::memset(answer.data() + 32 + 396, 0, 193);
    std::memcpy(answer.data() + 32 + 396, "1234", 4);
    EXPECT_EQ(W::ProfileInfoDecrypt(answer.data()), 95u);

    const QString path = QString::fromStdString(qv::testing::makeTempDir("cert")) + "/c.pem";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8100, 'c'));
    f.close();
    Record r;
    uint32_t chunk = 0;
    EXPECT_EQ(W::UploadCertificateFile(r.data(), path, "cert1", 8100, 4000, 8100, &chunk), 0u);
    EXPECT_EQ(chunk, 4000u);
    EXPECT_EQ(getLE32(r.data() + 16 + 40), 4000u);
    EXPECT_EQ(r.payload(80, 4), QByteArray("cccc"));
    Record r2;
    EXPECT_EQ(W::UploadCertificateFile(r2.data(), path, "cert1", 8100, 8000, 100, &chunk), 0u);
    EXPECT_EQ(chunk, 100u);
    Record r3;
    EXPECT_EQ(W::UploadCertificateFile(r3.data(), path + ".missing", "x", 1, 0, 1, &chunk), 100u);
    EXPECT_EQ(r3.op(), 4107u);
}

TEST(PCW(WifiSetting), RemoteCommandsQuoteEveryValue) {
    Record r;
    ASSERT_TRUE(W::com_SetQVCloudInfo(r.data(), nullptr, "user", "it's a pw; rm -rf /", "", ""));
    const QString cmd = QString::fromUtf8(reinterpret_cast<const char*>(r.data() + 16));
    EXPECT_EQ(cmd, "/usr/local/scanner/bin/cldcmu/set_token -n 'user' -p 'it'\\''s a pw; rm -rf /'");
    EXPECT_EQ(r.size(), uint32_t(cmd.toUtf8().size() + 1));
    EXPECT_EQ(r.op(), 61443u);
    Record r2;
    ASSERT_TRUE(W::com_GetQVCloudStatus(r2.data(), nullptr, 1, "https://x.example/a b"));
    EXPECT_STREQ(reinterpret_cast<const char*>(r2.data() + 16),
                 "/usr/local/scanner/bin/cldcmu/show_token -a -C 'https://x.example/a b'");
    Record r3;
    ASSERT_TRUE(W::com_SetDeviceClassicMode(r3.data(), nullptr, 2, "p'1"));
    EXPECT_STREQ(reinterpret_cast<const char*>(r3.data() + 16),
                 "/usr/local/scanner/bin/gui/request_gui --sdk-classic 2 'p'\\''1'");
    Record r4;
    EXPECT_FALSE(W::com_CommandProcess(r4.data(), nullptr, QString(5000, 'x')));
}

TEST(PCW(WifiSetting), ResultMapping) {
    struct Case {
        uint32_t r, op, want;
    };
    const std::vector<Case> cases = {
        {16, 260, 1},
        {5, 260, 91},
        {0, 9, 0},
        {5, 9, 91},
        {258, 7, 258},
        {5, 7, 91},
        {18, 61443, 18},
        {4, 4105, 14},
        {16, 4105, 1},
        {4097, 4105, 4097},
        {33, 4108, 33},
        {35, 4108, 91},
        {4355, 4100, 91},
        {4354, 4100, 4354},
        {4356, 4101, 91},
        {4097, 4115, 4097},
        {7, 300, 7},
        {7, 4360, 7},
        {7, 4374, 7},
        {5, 274, kForWiFiTool ? 91u : 5u},
        {16, 4372, kForWiFiTool ? 1u : 16u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(W::resultCode(c.r, c.op), c.want) << c.r << " for " << c.op;
}
