// The setting records sent to the scanner, the result mapping, the scramble and the text helpers.
#include "RecordsTestSupport.h"

#include "wifitool/QueltUSBLists.h"
#include "wifitool/ScannerIFCommon.h"

#include "QvSvcPCWIFI/WifiSetting.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <vector>

using namespace wifitool;
using recordstest::resetContext;

namespace {

class SettingRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { resetContext(); }
    void TearDown() override { QueltAppContext::reset(); }
};

// The secret scrambled into a field, read back with the framework's de-scrambler.
QByteArray unscramble(const uint8_t* field, size_t width, const char* key) {
    uint8_t out[300] = {};
    EXPECT_TRUE(ScannerIFCommon::descrambleField(field, width, out, sizeof out, key));
    return QByteArray(reinterpret_cast<const char*>(out));
}

QByteArray text(const std::vector<uint8_t>& r, size_t offset, size_t width) {
    QByteArray b(reinterpret_cast<const char*>(r.data() + offset), qsizetype(width));
    return b.left(b.indexOf('\0') < 0 ? b.size() : b.indexOf('\0'));
}

TEST_F(SettingRecordsTest, WifiBaseKeyOf64FitsAnd65IsRefused) {
    std::vector<uint8_t> r(kWifiBaseSize);
    const QString key64(64, 'k');
    ASSERT_EQ(ScannerIFCommon::setAPP_SFC_WIFI_BASE_ST(r.data(), "Office", "WPA2", "AES", key64), 0);
    EXPECT_EQ(text(r, 0, 33), "Office");
    EXPECT_EQ(text(r, 36, 7), "WPA2");
    EXPECT_EQ(text(r, 44, 5), "AES");
    EXPECT_EQ(r[52 + 192], 0); // the NUL after 192 digits
    EXPECT_EQ(unscramble(r.data() + 52, 193, ScannerIFCommon::shortKey()), QByteArray(64, 'k'));

    std::vector<uint8_t> r2(kWifiBaseSize);
    EXPECT_EQ(ScannerIFCommon::setAPP_SFC_WIFI_BASE_ST(r2.data(), "Office", "WPA2", "AES", QString(65, 'k')),
              95);
}

TEST_F(SettingRecordsTest, WifiBaseChecksRequiredTextsInOrderBeforeWriting) {
    struct Case {
        QString ssid, sec, enc;
        int64_t code;
    } const cases[] = {{"", "WPA2", "AES", 4097},
                       {QString(), "", "", 4097},
                       {"A", "", "AES", 4098},
                       {"A", "WPA2", QString(), 4099}};
    for (const Case& c : cases) {
        std::vector<uint8_t> r(kWifiBaseSize);
        EXPECT_EQ(ScannerIFCommon::setAPP_SFC_WIFI_BASE_ST(r.data(), c.ssid, c.sec, c.enc, "key"), c.code);
        EXPECT_EQ(std::count(r.begin(), r.end(), 0), ptrdiff_t(r.size())) << "nothing written for " << c.code;
    }
}

TEST_F(SettingRecordsTest, KeysFollowTheScannerFamily) {
    // Falcon (Bracken series) and the Plover base record use the long key; the Robin the short one.
    std::vector<uint8_t> r(kSetEapSize);
    EXPECT_EQ(ScannerIFCommon::setAPP_SFC_SET_EAP_ST(r.data(), "N", "WPA2-E", "AES", "PEAP", "MSCHAP", "u",
                                                     QString(64, 'p'), "anon", QString(), 1),
              0);
    EXPECT_EQ(unscramble(r.data() + 172, 193, ScannerIFCommon::shortKey()), QByteArray(64, 'p'));
    EXPECT_EQ(r[52], 1);
    EXPECT_EQ(text(r, 98, 9), "MSCHAP");

    resetContext("Quvindra Falcon");
    EXPECT_STREQ(ScannerIFCommon::getEncryptionKey(), ScannerIFCommon::longKey());
    resetContext("Quvindra Robin");
    EXPECT_STREQ(ScannerIFCommon::getEncryptionKey(), ScannerIFCommon::shortKey());
    std::vector<uint8_t> p(kWifiBaseSize);
    ASSERT_EQ(ScannerIFCommon::setAPP_SFC_WIFI_BASE_ST_PLOVER(p.data(), "N", "WPA2", "AES", "plover"), 0);
    EXPECT_EQ(unscramble(p.data() + 52, 193, ScannerIFCommon::longKey()), "plover");
}

TEST_F(SettingRecordsTest, ScannerPasswordOf17IsRefusedAnd16Fits) {
    std::vector<uint8_t> r(kScannerSize);
    EXPECT_EQ(ScannerIFCommon::setAPP_SFC_SCANNER_ST(r.data(), "Desk", QString(17, 'p'), 1), 95);
    std::vector<uint8_t> ok(kScannerSize);
    ASSERT_EQ(ScannerIFCommon::setAPP_SFC_SCANNER_ST(ok.data(), "Desk", QString(16, 'p'), 1), 0);
    EXPECT_EQ(ok[76], 1);
    EXPECT_EQ(unscramble(ok.data() + 80, 49, ScannerIFCommon::shortKey()), QByteArray(16, 'p'));
    std::vector<uint8_t> none(kScannerSize);
    ASSERT_EQ(ScannerIFCommon::setAPP_SFC_SCANNER_ST(none.data(), "Desk", QString(), 0), 0);
    EXPECT_EQ(none[76], 0);
    EXPECT_EQ(none[80], 0);
}

TEST_F(SettingRecordsTest, RegisterProfileNeedsItsThreeTexts) {
    std::vector<uint8_t> r(kRegisterProfileSize);
    EXPECT_EQ(ScannerIFCommon::setAPP_SFC_REGISTER_PROFILE_ST(r.data(), 2, "N", "", "AES", {}, {}, {}, {}, {},
                                                              {}, {}, 0),
              91);
    EXPECT_EQ(std::count(r.begin(), r.end(), 0), ptrdiff_t(r.size()));
    ASSERT_EQ(ScannerIFCommon::setAPP_SFC_REGISTER_PROFILE_ST(r.data(), 2, "N", "WPA2", "AES", {}, {}, {}, {},
                                                              {}, "secret", "cl.p12", 1),
              0);
    EXPECT_EQ(r[0], 2);
    EXPECT_EQ(text(r, 16 + 589, 33), "cl.p12");
    EXPECT_EQ(unscramble(r.data() + 16 + 396, 193, ScannerIFCommon::shortKey()), "secret");
}

TEST_F(SettingRecordsTest, ProfileListRecordCarriesEveryProfile) {
    QueltUSBProfileList list;
    for (int i = 0; i < 2; ++i) {
        QueltUSBProfile p;
        p.theSSID = QStringLiteral("net%1").arg(i);
        p.theAuth = "WPA2";
        p.theCipher = "AES";
        p.theSecKey = QStringLiteral("key%1").arg(i);
        p.theDhcpMode = 1;
        p.theIpAddr = "10.0.0.9";
        list.theProfileList.append(p);
    }
    list.theTotalCnt = 2;
    std::vector<uint8_t> r(kProfileListSize);
    ASSERT_EQ(ScannerIFCommon::setAPP_SFC_PROFILE_LIST_ST(r.data(), list), 0);
    EXPECT_EQ(r[0], 2);
    EXPECT_EQ(text(r, 16 + 780, 33), "net1");
    EXPECT_EQ(unscramble(r.data() + 16 + 780 + 396, 193, ScannerIFCommon::shortKey()), "key1");
    EXPECT_EQ(r[16 + 780 + 640], 1);
    EXPECT_EQ(text(r, 16 + 780 + 644, 16), "10.0.0.9");
}

TEST_F(SettingRecordsTest, ProxyPasswordUsesTheLongKey) {
    std::vector<uint8_t> r(kProxySize);
    ASSERT_EQ(ScannerIFCommon::setAPP_SFC_PROXYINF3_ST(r.data(), 1, "proxy.example", 8080, 1, "user",
                                                       QString(256, 'q')),
              0);
    EXPECT_EQ(text(r, 4, 256), "proxy.example");
    EXPECT_EQ(r[260] | (r[261] << 8), 8080);
    EXPECT_EQ(unscramble(r.data() + 528, 769, ScannerIFCommon::longKey()), QByteArray(256, 'q'));
    std::vector<uint8_t> r2(kProxySize);
    EXPECT_EQ(ScannerIFCommon::setAPP_SFC_PROXYINF3_ST(r2.data(), 1, "h", 1, 1, "u", QString(257, 'q')), 95);
}

TEST_F(SettingRecordsTest, ProfileHeadOnlyForItsTwoOpcodes) {
    std::vector<uint8_t> r(kSendProfileSize);
    ScannerIFCommon::setSEND_PROFILE_ST(r.data(), 1, 0x1008, 0, 16, 4);
    EXPECT_EQ(std::count(r.begin(), r.end(), 0), ptrdiff_t(r.size()));
    ScannerIFCommon::setSEND_PROFILE_ST(r.data(), 1, 0x1007, 8, 16, 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(r.data()), 16), "SETUP PROF INFO ");
    EXPECT_EQ(r[16], 1);
    EXPECT_EQ(r[27], 16); // request size, big-endian
    EXPECT_EQ(r[32] | (r[33] << 8), 0x1007);
    EXPECT_EQ(r[40], 8);
    EXPECT_EQ(r[44], 4);
}

TEST_F(SettingRecordsTest, CertificateChunkReadsTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ca.cer");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4001, 'a') + "z");
    f.close();
    std::vector<uint8_t> r(kFileSendSize);
    ASSERT_EQ(ScannerIFCommon::setAPP_SFC_FSEND_ST(r.data(), path, "ca.cer", 4002, 4000, 2), 0);
    EXPECT_EQ(r[80], 'a');
    EXPECT_EQ(r[81], 'z');
    EXPECT_EQ(r[36] | (r[37] << 8), 4002);
    EXPECT_EQ(r[40] | (r[41] << 8), 4000);
    std::vector<uint8_t> missing(kFileSendSize);
    EXPECT_EQ(ScannerIFCommon::setAPP_SFC_FSEND_ST(missing.data(), dir.filePath("none"), "x", 1, 0, 1), 100);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), 0), ptrdiff_t(missing.size()));
}

TEST(ResultCodeTest, WordsMapPerOpcode) {
    struct Case {
        uint32_t word, op;
        int64_t code;
    } const cases[] = {
        {0, 0x1004, 0},
        {16, 0x1002, 1},
        {5, 0x1002, 91},
        {258, 4, 258},
        {258, 0x1002, 91},
        {0x1103, 0x1005, 0x1103},
        {0x1103, 0x1004, 91},
        {3, 0x1009, 13},
        {5, 0x1014, 15},
        {0x1007, 0x1009, 0x1007},
        {18, 5, 18},
        {22, 0x112, 22},
        {21, 0x1114, 21},
        {0x1001, 0x1013, 0x1001},
        {0x1106, 0x105, 0x1106},
        {33, 0x100C, 33},
        {257, 0x100F, 257},
        {0x1104, 0x1103, 0x1104},
        {0x1103, 0x1104, 0x1103},
        {0x1007, 0x1006, 0x1007},
        {0x1008, 0x1006, 91},
        {77, 12, 77},
        {16, 0x1016, 16},
        {16, 0xF001, 1},
        {18, 0xF003, 18},
        {9, 0x2000, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScannerIFCommon::resultCode(c.word, c.op), c.code)
            << "word " << c.word << " opcode " << c.op;
    const uint8_t field[4] = {0x10, 0, 0, 0};
    EXPECT_EQ(ScannerIFCommon::resultCode(field, 0x1002), 1);
}

TEST(TextHelpersTest, HexConfigurationAndIdentifiers) {
    uint8_t out[4] = {};
    ScannerIFCommon::convertHexStringToCharArray("ABC", out, 2);
    EXPECT_EQ(out[0], 0xAB);
    EXPECT_EQ(out[1], 0xC0);
    uint8_t cut[2] = {};
    ScannerIFCommon::convertHexStringToCharArray("0102FF", cut, 1);
    EXPECT_EQ(cut[0], 0x01);
    EXPECT_EQ(cut[1], 0x00);

    const char config[] = "MAIN_VAR=0H00\nSCF_BOOT=0001\nLAST=x";
    char v[8] = {};
    ScannerIFCommon::getConfigString(config, v, sizeof v, "MAIN_VAR=", "none");
    EXPECT_STREQ(v, "0H00");
    char d[8] = {};
    ScannerIFCommon::getConfigString(config, d, sizeof d, "LAST=", "none"); // no line feed follows
    EXPECT_STREQ(d, "none");
    char small[3] = {};
    ScannerIFCommon::getConfigString(config, small, sizeof small, "MAIN_VAR=", "");
    EXPECT_STREQ(small, "0H");
    EXPECT_TRUE(ScannerIFCommon::isBCPFirm(config));
    EXPECT_FALSE(ScannerIFCommon::isBCPFirm("SCF_BOOT=0000\n"));
    EXPECT_FALSE(ScannerIFCommon::isBCPFirm(""));

    EXPECT_EQ(ScannerIFCommon::convertIDToUInt64(""), 0u);
    const uint64_t id = ScannerIFCommon::convertIDToUInt64("0102030405060708");
    uint8_t bytes[8];
    std::memcpy(bytes, &id, 8);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[7], 0x08);
}

TEST(ScrambleTest, DigitsThatAreNotGroupsOfThreeFail) {
    const uint8_t field[8] = {'1', '2', '3', '4', 0};
    uint8_t out[8];
    EXPECT_FALSE(
        ScannerIFCommon::descrambleField(field, sizeof field, out, sizeof out, ScannerIFCommon::shortKey()));
}

} // namespace
