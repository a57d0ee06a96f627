// The record classes built from the scanner's answers: scanner information, lists, the access
// point, DNS and the single values, in the scanner's layouts and in demonstration mode.
#include "RecordsTestSupport.h"

#include "wifitool/QueltUSBApRecords.h"
#include "wifitool/QueltUSBLists.h"
#include "wifitool/QueltUSBScannerInfo.h"
#include "wifitool/ScannerIFCommon.h"

#include <gtest/gtest.h>

using namespace wifitool;
using recordstest::Body;
using recordstest::logLines;
using recordstest::resetContext;

namespace {

class AnswerRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { resetContext(); }
    void TearDown() override { QueltAppContext::reset(); }
};

Body dspInfo(bool tamarack) {
    Body b(tamarack ? kDspInfoTamarackSize : kDspInfoSize);
    const size_t ap = 184, detail = tamarack ? 320 : 304, ip = tamarack ? 436 : 420;
    b.text(0, "Quvindra Robin").u16(116, 1).u16(120, 2);
    b.text(ap, "Office").text(ap + 33, tamarack ? "WPA/WPA2/WPA3-MIX-E" : "WPA2-E");
    b.text(ap + (tamarack ? 53 : 40), "AES").text(ap + (tamarack ? 58 : 45), "TTLS");
    b.text(ap + (tamarack ? 63 : 50), "PAP").i32(ap + (tamarack ? 80 : 64), 3);
    b.text(detail, "00:11:22:33:44:55")
        .text(detail + 20, "Managed")
        .i32(detail + 40, 6)
        .i32(detail + 44, -61);
    b.i32(detail + 48, 2).text(detail + 56, "IEEE 802.11n");
    b.i32(ip, 1).text(ip + 4, "10.1.2.3").text(ip + 20, "255.255.0.0").text(ip + 36, "10.1.0.1");
    return b;
}

TEST_F(AnswerRecordsTest, ClassicRecordKeepsTheKeyAndNo8021XFields) {
    Body b(kDevDspSize);
    b.text(0, "Quvindra Raven").text(76, "Home").text(112, "WPA2").text(120, "AES").text(128, "plainkey");
    b.text(324, "00:01:02:03:04:05").i32(364, 11).i32(368, -40).i32(372, 4).text(380, "IEEE 802.11g");
    b.i32(440, 2).text(444, "192.168.1.5").i32(580, 1);
    const QueltUSBScannerInfo s = QueltUSBScannerInfo::usbScannerInfo(b.data(), b.size());
    EXPECT_EQ(s.theScannerName, "Quvindra Raven");
    EXPECT_EQ(s.theSSID, "Home");
    EXPECT_EQ(s.theSecKey, "plainkey");
    EXPECT_TRUE(s.theEap.isNull());
    EXPECT_TRUE(s.thePhase2.isNull());
    EXPECT_FALSE(s.theClCertInstalled);
    EXPECT_EQ(s.theProfileNo, 0);
    EXPECT_EQ(s.theChannel, 11);
    EXPECT_EQ(s.theSignalLevel, -40);
    EXPECT_EQ(s.theSignalDsp, 4);
    EXPECT_EQ(s.theAPStatus, 1);
    EXPECT_EQ(s.theDhcpMode, 2);
    EXPECT_EQ(s.theIpAddr, "192.168.1.5");
    const QStringList l = logLines();
    ASSERT_EQ(l.size(), 1);
    EXPECT_TRUE(l[0].contains("theSecKey=******** theMode=")) << l[0].toStdString();
    EXPECT_FALSE(l[0].contains("plainkey"));
}

TEST_F(AnswerRecordsTest, The8021XFormsTable) {
    struct Case {
        bool tamarack;
        int version; // highest functional-version index that passes
        bool cert;
        int64_t profileNo;
        const char* auth;
    } const cases[] = {{false, 7, false, 3, "WPA2-E"},
                       {true, 7, true, 3, "WPA/WPA2/WPA3-MIX-E"},
                       {false, 2, false, -1, "WPA2-E"},
                       {true, 2, true, -1, "WPA/WPA2/WPA3-MIX-E"}};
    for (const Case& c : cases) {
        resetContext("Quvindra Robin", c.version);
        const Body b = dspInfo(c.tamarack);
        const QueltUSBScannerInfo s =
            c.tamarack ? QueltUSBScannerInfo::usbScannerInfo_8021X_Tamarack(b.data(), b.size())
                       : QueltUSBScannerInfo::usbScannerInfo_8021X(b.data(), b.size());
        SCOPED_TRACE(c.tamarack ? "tamarack" : "standard");
        EXPECT_EQ(s.theClCertInstalled, c.cert); // flag 2
        EXPECT_EQ(s.theProfileNo, c.profileNo);
        EXPECT_EQ(s.theAuth, c.auth);
        EXPECT_EQ(s.theCipher, "AES");
        EXPECT_EQ(s.theEap, "TTLS");
        EXPECT_EQ(s.thePhase2, "PAP");
        EXPECT_TRUE(s.theSecKey.isNull());
        EXPECT_EQ(s.theMacAddr, "00:11:22:33:44:55");
        EXPECT_EQ(s.theChannel, 6);
        EXPECT_EQ(s.theSignalLevel, -61);
        EXPECT_EQ(s.theProto, "IEEE 802.11n");
        EXPECT_EQ(s.theGateway, "10.1.0.1");
        EXPECT_EQ(s.theAPStatus, 1);
    }
}

TEST_F(AnswerRecordsTest, InvalidUtf8NameIsNullAndShortBodiesReadAsZero) {
    Body b(kDspInfoSize);
    b.text(184, "\xC3\x28 bad");
    const QueltUSBScannerInfo s = QueltUSBScannerInfo::usbScannerInfo_8021X(b.data(), b.size());
    EXPECT_TRUE(s.theSSID.isNull());
    // Only the first 100 bytes arrived: every later field is empty or zero.
    const Body full = dspInfo(false);
    const QueltUSBScannerInfo cut = QueltUSBScannerInfo::usbScannerInfo_8021X(full.data(), 100);
    EXPECT_EQ(cut.theScannerName, "Quvindra Robin");
    EXPECT_EQ(cut.theSSID, "");
    EXPECT_EQ(cut.theAPStatus, 0);
    EXPECT_EQ(cut.theChannel, 0);
}

TEST_F(AnswerRecordsTest, DemonstrationModeNeedsNoBody) {
    QueltAppContext::setTheIsProtoType(true);
    const QueltUSBScannerInfo s = QueltUSBScannerInfo::usbScannerInfo_8021X(nullptr, 0);
    EXPECT_EQ(s.theScannerName, "Quvindra-Raven");
    EXPECT_EQ(s.theAuth, "WPA-E");
    EXPECT_EQ(s.thePhase2, "PAP");
    EXPECT_EQ(s.theProfileNo, 0);
    EXPECT_EQ(s.theGateway, "10.233.139.1");
    const QueltUSBMobileInfo m = QueltUSBMobileInfo::usbMobileInfo(nullptr, 0);
    EXPECT_EQ(m.theReadyNotificationPort, 53220);
    EXPECT_EQ(m.thePwdKey.size(), 4);
    EXPECT_EQ(QueltUSBAPInfoList::usbAPInfoListWithAPInfoList(nullptr, 0).theTotalCnt, 4);
    EXPECT_EQ(QueltUSBCACertList::usbCACertList(nullptr, 0).theCACertList.value(7).theValidityDayAfter,
              "2018/09/03 18:39:10");
    EXPECT_EQ(QueltUSBProfileList::usbProfileList(nullptr, 0).theProfileList.value(2).theSSID,
              "123456789012345678901234567890AB");
    EXPECT_EQ(QueltUSBHostIDInfoList::usbHostIDInfoListWithHostData(nullptr, 0)
                  .theHostIDInfoList.value(0)
                  .theHostIDInfo,
              "1234567890120000");
    EXPECT_EQ(QueltUSBApSystemInfo::usbApSystemInfo(nullptr, 0).theScannerName, "RobinSerialNo");
    EXPECT_EQ(QueltUSBFunctionalVL::usbFunctionalVL("01.01").theFunctionalVL, "02.01");
}

TEST_F(AnswerRecordsTest, MobileInfoMasksThePassword) {
    Body b(kConfDataSize);
    b.i32(0, 2).text(4, "pass1").i32(56, 1).u16(60, 50000);
    const QueltUSBMobileInfo m = QueltUSBMobileInfo::usbMobileInfo(b.data(), b.size());
    EXPECT_EQ(m.thePwdKey, "pass1");
    EXPECT_EQ(m.theReadyNotificationPort, 50000);
    EXPECT_EQ(logLines().value(0).section('\t', 3),
              "thePwdMode=2 thePwdKey=***** thePwdDsp=1 theReadyNotificationPort=50000");
}

Body apList(bool tamarack, const QList<QPair<QByteArray, QByteArray>>& entries, uint32_t count) {
    const size_t entry = tamarack ? kApEntryTamarackSize : kApEntrySize;
    Body b(tamarack ? kApListTamarackSize : kApListSize);
    b.i32(0, int32_t(count));
    for (int i = 0; i < entries.size() && i < 32; ++i) {
        const size_t e = 8 + size_t(i) * entry;
        b.text(e, QByteArray("net") + QByteArray::number(i)).text(e + 36, entries[i].first);
        b.text(e + (tamarack ? 57 : 44), entries[i].second).i32(e + (tamarack ? 68 : 52), -50 - i);
        b.i32(e + (tamarack ? 72 : 56), 3);
    }
    return b;
}

TEST_F(AnswerRecordsTest, AccessPointSecurityAndCipherNames) {
    const QList<QPair<QByteArray, QByteArray>> entries = {
        {"WPA3", "GCMP"}, {"WPA2", "AES"}, {"WPA3-E", "AUTO"}, {"MIX", "TKIP"}, {"802.1X", "WEP"}};
    struct Case {
        const char* scanner;
        bool tamarack;
        const char *sec0, *enc2;
    } const cases[] = {{"Quvindra Robin", false, nullptr, nullptr},
                       {"Quvindra Harrier", false, "WPA3", "AUTO"},
                       {"Quvindra Harrier", true, "WPA3", "AUTO"}};
    for (const Case& c : cases) {
        resetContext(c.scanner);
        const Body b = apList(c.tamarack, entries, 5);
        const QueltUSBAPInfoList l =
            c.tamarack ? QueltUSBAPInfoList::usbAPInfoListWithAPInfoListForTamarack(b.data(), b.size())
                       : QueltUSBAPInfoList::usbAPInfoListWithAPInfoList(b.data(), b.size());
        SCOPED_TRACE(c.scanner);
        ASSERT_EQ(l.theAPInfoList.size(), 5);
        EXPECT_EQ(l.theAPInfoList[0].theSeqType, c.sec0 ? QString(c.sec0) : QString());
        EXPECT_TRUE(l.theAPInfoList[0].theEncType.isNull()); // GCMP always
        EXPECT_EQ(l.theAPInfoList[1].theSeqType, QueltUSBSeqTypeWPA2);
        EXPECT_EQ(l.theAPInfoList[1].theEncType, QueltUSBEncTypeAES);
        EXPECT_TRUE(l.theAPInfoList[2].theSeqType.isNull()); // WPA3-E never
        EXPECT_EQ(l.theAPInfoList[2].theEncType, c.enc2 ? QString(c.enc2) : QString());
        EXPECT_TRUE(l.theAPInfoList[3].theSeqType.isNull()); // MIX never
        EXPECT_EQ(l.theAPInfoList[4].theSeqType, QueltUSBSeqType8021X);
        EXPECT_EQ(l.theAPInfoList[4].theSignalLevel, -54);
    }
}

TEST_F(AnswerRecordsTest, AccessPointCountIsClippedTo32) {
    QList<QPair<QByteArray, QByteArray>> entries(32, {"OPEN", "NONE"});
    const Body b = apList(false, entries, 40);
    const QueltUSBAPInfoList l = QueltUSBAPInfoList::usbAPInfoListWithAPInfoList(b.data(), b.size());
    EXPECT_EQ(l.theTotalCnt, 32);
    EXPECT_EQ(l.theAPInfoList.size(), 32);
    EXPECT_EQ(l.theAPInfoList[31].theESSID, "net31");
    EXPECT_TRUE(logLines().value(0).section('\t', 3).startsWith("32\tnet0\tOPEN\tNONE\t3\t-50\t"));
}

TEST_F(AnswerRecordsTest, NameInNeitherEncodingBecomesABlankWithOneHexLine) {
    // A Shift JIS name decodes; bytes valid in neither encoding give " " and one error line.
    const QueltUSBAPInfo sjis =
        QueltUSBAPInfo::usbAPInfoWithESSID("\x83\x65\x83\x58\x83\x67", "OPEN", "NONE", 0, 0);
    EXPECT_EQ(sjis.theESSID, QString::fromUtf8("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"));
    resetContext();
    const QueltUSBAPInfo bad = QueltUSBAPInfo::usbAPInfoWithESSID("\xFF\xFE\x81", "OPEN", "NONE", 0, 0);
    EXPECT_EQ(bad.theESSID, " ");
    const QStringList l = logLines();
    ASSERT_EQ(l.size(), 1);
    EXPECT_TRUE(l[0].startsWith("QueltQvWifiTool Error: "));
    const QString hex = l[0].section("ssid(hex)=", 1);
    EXPECT_EQ(hex.split(' ').size(), 33);
    EXPECT_TRUE(hex.startsWith("FF FE 81 00"));
}

TEST_F(AnswerRecordsTest, CertificateAndHostLists) {
    Body empty(kCertListSize);
    const QueltUSBCACertList none = QueltUSBCACertList::usbCACertList(empty.data(), empty.size());
    EXPECT_EQ(none.theTotalCnt, 0);
    EXPECT_TRUE(none.theCACertList.isEmpty());
    EXPECT_EQ(logLines().value(0).section('\t', 3), "0");

    Body certs(kCertListSize);
    certs.i32(0, 12);
    for (int i = 0; i < 10; ++i)
        certs.text(16 + size_t(i) * 344, QByteArray("c") + QByteArray::number(i))
            .text(16 + size_t(i) * 344 + 162, "2030");
    const QueltUSBCLCertList cl = QueltUSBCLCertList::usbCLCertList(certs.data(), certs.size());
    EXPECT_EQ(cl.theTotalCnt, 10);
    EXPECT_EQ(cl.theCLCertList.value(9).theFileName, "c9");
    EXPECT_EQ(cl.theCLCertList.value(9).theValidityDayAfter, "2030");

    Body hosts(kHostIdDataSize);
    hosts.text(0, "\x01").text(8, QByteArray("\x01\x02\x0A\xFF\x00\x00\x00\x10", 8));
    const QueltUSBHostIDInfoList h =
        QueltUSBHostIDInfoList::usbHostIDInfoListWithHostData(hosts.data(), hosts.size());
    ASSERT_EQ(h.theHostIDInfoList.size(), 1);
    EXPECT_EQ(h.theHostIDInfoList[0].theHostIDInfo, "01020AFF00000010");
    EXPECT_EQ(h.theHostIDInfoList[0].theAdditionalInfo, "0000000000000000");
    Body negative(kHostIdDataSize);
    negative.text(0, "\xFF");
    EXPECT_EQ(
        QueltUSBHostIDInfoList::usbHostIDInfoListWithHostData(negative.data(), negative.size()).theTotalCnt,
        0);
}

TEST_F(AnswerRecordsTest, ProfileListKeepsFiveAndMasksSecrets) {
    Body b(kProfileListSize);
    b.i32(0, 9);
    for (int i = 0; i < 5; ++i) {
        const size_t e = 16 + size_t(i) * 780;
        b.text(e, QByteArray("p") + QByteArray::number(i)).text(e + 138, "12345").text(e + 396, "abcdefgh");
        b.i32(e + 640, i).text(e + 644, "10.0.0.1");
    }
    const QueltUSBProfileList l = QueltUSBProfileList::usbProfileList(b.data(), b.size());
    EXPECT_EQ(l.theTotalCnt, 5);
    ASSERT_EQ(l.theProfileList.size(), 5);
    EXPECT_EQ(l.theProfileList[4].theSSID, "p4");
    EXPECT_EQ(l.theProfileList[4].theDhcpMode, 4);
    EXPECT_EQ(l.theProfileList[0].thePasswd, "12345");
    const QString wifi = logLines().value(0).section('\t', 3);
    EXPECT_TRUE(wifi.startsWith("wifiInf-> p0\t")) << wifi.toStdString();
    EXPECT_EQ(wifi.split('\t').value(7), "*****");
    EXPECT_EQ(wifi.split('\t').value(9), "********");
    EXPECT_FALSE(logLines().join('\n').contains("12345"));
    EXPECT_EQ(logLines().value(1).section('\t', 3), "ipInf-> 0\t10.0.0.1\t\t");
}

TEST_F(AnswerRecordsTest, AccessPointChannelsDnsAndKeyMask) {
    Body sys(kApDspInfoSize);
    sys.text(0, "Quvindra Robin").text(184, "ScannerAP").text(184 + 45, "0123456789abc").i32(184 + 324, 1);
    sys.text(660, "00:0A:0B:0C:0D:0E").i32(680, 6).text(728 + 4, "192.168.0.1").i32(728 + 140, 1);
    const QueltUSBApSystemInfo a = QueltUSBApSystemInfo::usbApSystemInfo(sys.data(), sys.size());
    EXPECT_EQ(a.theChannel, 6);
    EXPECT_EQ(a.theMacAddr, "00:0A:0B:0C:0D:0E");
    EXPECT_EQ(a.theDhcpsvr, 1);
    EXPECT_TRUE(logLines().value(0).contains("theSecKey=************* theChannel=6"));

    Body set(kApSettingInfoSize);
    set.text(0, "ScannerAP").i32(320, 1).i32(324, 1).text(476 + 148, "192.168.0.100");
    const QueltUSBApSettingInfo s = QueltUSBApSettingInfo::usbApSettingInfo(set.data(), set.size());
    EXPECT_EQ(s.theChannel, 1);
    EXPECT_EQ(s.theSecKeyDsp, 1);
    EXPECT_EQ(s.theIpLeaseFrom, "192.168.0.100");

    Body dns(kDnsSize);
    dns.i32(0, 1);
    const QueltUSBDnsInfo d = QueltUSBDnsInfo::usbDns(dns.data(), dns.size());
    EXPECT_EQ(d.theDnsServer, 1);
    EXPECT_EQ(d.thePrimaryDns, "");
    EXPECT_FALSE(d.thePrimaryDns.isNull());
    EXPECT_EQ(d.theSecondaryDns, "");
}

TEST(SetupNetworkPasswordTest, RefusalsAndAlphabet) {
    char small[63];
    EXPECT_EQ(make_ssid_password(small, sizeof small, "QV-Setup-1A2B"), -1);
    char out[64];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(make_ssid_password(out, sizeof out, ""), -1);
    EXPECT_EQ(out[0], 'x');
    ASSERT_EQ(make_ssid_password(out, sizeof out, "QV-Setup-1A2B"), 0);
    EXPECT_EQ(std::strlen(out), 63u);
    for (int i = 0; i < 63; ++i)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(out[i]))) << i;
    char again[64];
    make_ssid_password(again, sizeof again, "QV-Setup-1A2B");
    EXPECT_STREQ(out, again);
    make_ssid_password(again, sizeof again, "QV-Setup-1A2C");
    EXPECT_STRNE(out, again);
}

} // namespace
