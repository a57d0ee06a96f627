// The reading commands against the Wi-Fi settings persona, plain and in the Tamarack form, and
// their records as the record classes read them.
#include "UsbTestSupport.h"

#include "wifitool/QueltUSBLists.h"
#include "wifitool/QueltUSBScannerInfo.h"

#include "QvSvcPCWIFI/Bytes.h"

#include <qv/scannersim/WifiSettingsPersona.h>

#include <vector>

using namespace usbtest;
using namespace wifitool;
using qv::scannersim::WifiSettingsPersona;
using qvpcwifi::getLE32;

namespace {

// Every test calls open() before it reads anything, then changes fields of the persona to choose
// what the scanner answers and runs the static QueltUSBSetting commands. A command reports twice:
// through its return code, and through a buffer or variable that the test owns.
class ReadCommandsTest : public UsbFixture {
protected:
    // The scanner is plugged and its persona installed before begin() starts the driver, so the
    // driver meets a scanner that can already answer. The name source captures a QString, which
    // keeps its own copy of the text. begin() is checked with EXPECT_TRUE because ASSERT_TRUE
    // needs a function returning void. The returned reference lasts until the next open() or the
    // end of the test, since m_persona owns the object.
    WifiSettingsPersona& open(const char* name) {
        m_panel = plugPanel(name);
        m_persona = std::make_unique<WifiSettingsPersona>(name);
        m_persona->install(*m_panel);
        const QString wizard = QString::fromLatin1(name);
        QueltAppContext::setUsbDeviceNameSource([wizard] { return wizard; });
        EXPECT_TRUE(begin());
        return *m_persona;
    }
    // Also held by the simulated scanner as its extension. Declared before the persona, so the
    // persona installed on it is destroyed first.
    std::shared_ptr<qv::scannersim::TouchPanelSim> m_panel;
    std::unique_ptr<WifiSettingsPersona> m_persona;
};

// A return of 1 does not mean the output was left alone: 4081 is refused, yet the size still
// arrives in the variable.
TEST_F(ReadCommandsTest, ConfigurationSizeAbove4080GivesOne) {
    WifiSettingsPersona& p = open("Quvindra Robin");
    p.configSize = 4081;
    int32_t size = 0;
    EXPECT_EQ(QueltUSBSetting::GetConfigfileSize(5, &size), 1);
    EXPECT_EQ(size, 4081);
    p.configSize = 0;
    EXPECT_EQ(QueltUSBSetting::GetConfigfileSize(5, &size), 1);
    // With -1 the persona reports the true length of its text, which is the ordinary case and
    // gives 0.
    p.configSize = -1;
    EXPECT_EQ(QueltUSBSetting::GetConfigfileSize(5, &size), 0);
    EXPECT_EQ(size, int32_t(p.configText().size()));
}

// The text is fetched into a fixed buffer of kConfDataSize bytes and then decoded by
// QueltUSBMobileInfo. The size passed in has to match the text, so it is computed after the
// persona's fields are set.
TEST_F(ReadCommandsTest, ConfigurationTextGivesTheMobileSettings) {
    WifiSettingsPersona& p = open("Quvindra Robin");
    p.mobilePassword = "98765";
    p.pwdMode = 2;
    const int32_t size = int32_t(p.configText().size());
    uint8_t conf[kConfDataSize] = {};
    ASSERT_EQ(QueltUSBSetting::GetConfigfile(5, size, true, conf), 0);
    const QueltUSBMobileInfo m = QueltUSBMobileInfo::usbMobileInfo(conf, sizeof conf);
    EXPECT_EQ(m.thePwdMode, 2);
    EXPECT_EQ(m.thePwdKey, "98765");
    EXPECT_EQ(m.theReadyNotificationPort, 53221);

    // The persona's fields alter its text, so the size is asked for again. With readyPort at -1
    // and the flag true, the decoded port is 53220 instead of the 53221 seen above.
    p.readyPort = -1;
    uint8_t withPort[kConfDataSize] = {};
    ASSERT_EQ(QueltUSBSetting::GetConfigfile(5, int32_t(p.configText().size()), true, withPort), 0);
    EXPECT_EQ(QueltUSBMobileInfo::usbMobileInfo(withPort, sizeof withPort).theReadyNotificationPort, 53220);
    // With the flag false the command leaves the port bytes of the buffer as they were. They sit
    // at offsets 60 and 61, low byte first, so 0x34 and 0x12 read back as 0x1234.
    uint8_t keep[kConfDataSize] = {};
    keep[60] = 0x34;
    keep[61] = 0x12;
    ASSERT_EQ(QueltUSBSetting::GetConfigfile(5, int32_t(p.configText().size()), false, keep), 0);
    EXPECT_EQ(QueltUSBMobileInfo::usbMobileInfo(keep, sizeof keep).theReadyNotificationPort, 0x1234);
}

TEST_F(ReadCommandsTest, ClassicScannerInformationArrivesWithThePlainKey) {
    WifiSettingsPersona& p = open("Quvindra Robin");
    p.secKey = "a-key-of-the-office";
    std::vector<uint8_t> rec(kRecvScannerInfoSize);
    ASSERT_EQ(QueltUSBSetting::GetScannerInfo(5, rec.data(), uint32_t(rec.size())), 0);
    // The record class takes the data without the first 20 bytes of the received buffer, so the
    // pointer and the length both move by 20.
    const QueltUSBScannerInfo s = QueltUSBScannerInfo::usbScannerInfo(rec.data() + 20, rec.size() - 20);
    EXPECT_EQ(s.theScannerName, "Quvindra Robin");
    EXPECT_EQ(s.theSSID, "Office");
    EXPECT_EQ(s.theSecKey, "a-key-of-the-office");
    EXPECT_EQ(s.theChannel, 6);
    EXPECT_EQ(s.theGateway, "192.168.10.1");
    // The fixture logs at level 4, so a key written at that level or below would show up here. The
    // lines are joined to search the whole log at once.
    EXPECT_FALSE(logLines().join('\n').contains("a-key-of-the-office"));
    QString version;
    EXPECT_EQ(QueltUSBSetting::GetFunctionalVersion(5, &version), 0);
    EXPECT_EQ(version, "02.01");
    EXPECT_EQ(QueltUSBSetting::GetFirmVersion(5), "0H00");
}

TEST_F(ReadCommandsTest, TamarackInformationWithoutNetworkGivesTheDefaults) {
    WifiSettingsPersona& p = open("Quvindra Harrier");
    p.networkSection = false;
    // Filled with 0xEE so that a byte the command fails to write stands out. The check of rec[100]
    // below relies on this, as a buffer of zeros would pass without proving anything.
    std::vector<uint8_t> rec(kRecvScannerInfoETamarackSize, 0xEE);
    ASSERT_EQ(QueltUSBSetting::GetScannerInfo_8021XForTamarack(30, rec.data(), uint32_t(rec.size())), 0);
    const QueltUSBScannerInfo s =
        QueltUSBScannerInfo::usbScannerInfo_8021X_Tamarack(rec.data() + 20, rec.size() - 20);
    EXPECT_EQ(s.theScannerName, "Quvindra Harrier");
    EXPECT_EQ(s.theAPStatus, 1);
    EXPECT_EQ(s.theChannel, 0);
    EXPECT_EQ(s.theSignalLevel, -1);
    // Offset 452 counts from the start of the buffer, which is 432 within the record handed to the
    // record class. The cast to a signed type turns 0xFFFFFFFF into -1.
    EXPECT_EQ(int32_t(getLE32(rec.data() + 452)), -1); // noise level
    EXPECT_EQ(s.theSSID, "");
    EXPECT_TRUE(s.theClCertInstalled); // secure mode 1
    EXPECT_EQ(rec[100], 0) << "bytes the layout leaves out are zero";

    // The same buffer is used again, so the values of the first read must all be replaced. GCMP
    // from the scanner is shown as AES, the reverse of what QueltWindowUty::transEnc does for
    // 192-bit WPA3 enterprise.
    p.networkSection = true;
    p.auth = "WPA3-E-192bit";
    p.cipher = "GCMP";
    ASSERT_EQ(QueltUSBSetting::GetScannerInfo_8021XForTamarack(30, rec.data(), uint32_t(rec.size())), 0);
    const QueltUSBScannerInfo t =
        QueltUSBScannerInfo::usbScannerInfo_8021X_Tamarack(rec.data() + 20, rec.size() - 20);
    EXPECT_EQ(t.theSSID, "Office");
    EXPECT_EQ(t.theCipher, "AES");
    EXPECT_EQ(t.theChannel, 6);
    EXPECT_EQ(t.theSignalLevel, -48);
    EXPECT_EQ(t.theEap, "TTLS");
}

TEST_F(ReadCommandsTest, FortyAccessPointsKeep32AndTheScannersCounts) {
    WifiSettingsPersona& p = open("Quvindra Harrier");
    // The signal falls by one for each entry, which ties a value to its position: entry 31 has -40
    // - 31 = -71.
    for (int i = 0; i < 40; ++i)
        p.accessPoints.push_back({"net" + std::to_string(i), "WPA2", "AES", -40 - i, 3});
    std::vector<uint8_t> rec(kRecvApListTamarackSize);
    ASSERT_EQ(QueltUSBSetting::GetAPList_8021XForTAMARACK(30, rec.data(), uint32_t(rec.size())), 0);
    // The two counts keep the scanner's 40 although 32 entries are kept, so they must not be used
    // as the length of the list.
    EXPECT_EQ(getLE32(rec.data() + 20), 40u);
    EXPECT_EQ(getLE32(rec.data() + 24), 40u);
    const QueltUSBAPInfoList l =
        QueltUSBAPInfoList::usbAPInfoListWithAPInfoListForTamarack(rec.data() + 20, rec.size() - 20);
    ASSERT_EQ(l.theAPInfoList.size(), 32);
    EXPECT_EQ(l.theAPInfoList[31].theESSID, "net31");
    EXPECT_EQ(l.theAPInfoList[31].theSignalLevel, -71);
}

// Ten certificates are kept of twelve, and here the total is cut to 10 as well, unlike the counts
// of the access point list.
TEST_F(ReadCommandsTest, TwelveMatchingCertificatesKeepTen) {
    for (const char* scanner : {"Quvindra Harrier", "Quvindra Robin"}) {
        SCOPED_TRACE(scanner);
        // This ends the setup that the framework or the previous round made, and the new SetUp()
        // is undone by the next round or by the framework at the end. Each scanner thus starts
        // with a fresh bus and reset global state.
        TearDown();
        SetUp();
        WifiSettingsPersona& p = open(scanner);
        for (int i = 0; i < 12; ++i)
            p.certificates.push_back(
                {2, "ca" + std::to_string(i) + ".cer", "Demo Root", "2030/01/01", "Demo"});
        // Added after the twelve others, so it would be lost if the cut to ten came before the
        // selection by kind.
        p.certificates.push_back({0, "cl.p12", "Demo Root", "2030/01/01", "Client"});
        std::vector<uint8_t> rec(kRecvCertListSize);
        ASSERT_EQ(QueltUSBSetting::GetCertificateList(30, 2, rec.data(), uint32_t(rec.size())), 0);
        const QueltUSBCACertList l = QueltUSBCACertList::usbCACertList(rec.data() + 20, rec.size() - 20);
        EXPECT_EQ(l.theTotalCnt, 10);
        ASSERT_EQ(l.theCACertList.size(), 10);
        EXPECT_EQ(l.theCACertList[9].theFileName, "ca9.cer");
        ASSERT_EQ(QueltUSBSetting::GetCertificateList(30, 0, rec.data(), uint32_t(rec.size())), 0);
        // value(0) gives a default entry for an empty list, so a missing certificate fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(QueltUSBCLCertList::usbCLCertList(rec.data() + 20, rec.size() - 20)
                      .theCLCertList.value(0)
                      .theFileName,
                  "cl.p12");
    }
}

TEST_F(ReadCommandsTest, CertificateDetailsOfTheNamedCertificate) {
    for (const char* scanner : {"Quvindra Robin", "Quvindra Harrier"}) {
        SCOPED_TRACE(scanner);
        TearDown();
        SetUp();
        WifiSettingsPersona& p = open(scanner);
        WifiSettingsPersona::Certificate ca{2, "ca.cer", "CN=Office Root", "2031/03/01 12:00:00",
                                            "CN=Office"};
        ca.notBefore = "2026/03/01 12:00:00";
        ca.serialNumber = "0A 0B";
        // Both certificates are called ca.cer and differ in their kind, 0 and 2. Asking for kind 2
        // must skip the first, or the issuer would read CN=Other.
        p.certificates = {{0, "ca.cer", "CN=Other", "2030/01/01", "CN=Client"}, ca};
        std::vector<uint8_t> rec(kRecvCertInfoSize);
        ASSERT_EQ(QueltUSBSetting::GetCertificationInfo(30, 2, 0, "ca.cer", rec.data(), uint32_t(rec.size())),
                  0);
        const QueltUSBCertInfo c = QueltUSBCertInfo::usbCertInfo(rec.data() + 20, rec.size() - 20);
        EXPECT_EQ(c.theVersion, "V3");
        EXPECT_EQ(c.theSerialNo, "0A 0B");
        EXPECT_EQ(c.theSignAlgorithm, "sha256RSA");
        EXPECT_EQ(c.theIssure, "CN=Office Root");
        EXPECT_EQ(c.theValidityBefore, "2026/03/01 12:00:00");
        EXPECT_EQ(c.theValidityAfter, "2031/03/01 12:00:00");
        EXPECT_EQ(c.theSubject, "CN=Office");
        EXPECT_EQ(c.thePublicKeyAlgorithm, "RSA 2048bit");
    }
}

// Covers the length limits first, then the data, the registration and the clearing of host IDs.
TEST_F(ReadCommandsTest, HostIdLengthAndData) {
    open("Quvindra Robin");
    struct Case {
        uint16_t length;
        int64_t code;
    } const cases[] = {{0x01F8, 0}, {0x01F9, 1}, {0, 1}, {16, 0}};
    for (const Case& c : cases) {
        m_panel->setHostIdLength(c.length);
        uint16_t length = 0;
        EXPECT_EQ(QueltUSBSetting::GetHostIDLen(&length), c.code) << c.length;
        EXPECT_EQ(length, c.length);
    }
    std::vector<uint8_t> data(kHostIdDataSize, 0);
    data[0] = 1;
    data[8] = 0xAB;
    m_panel->setHostIdData(data);
    // The 0xEE filling would appear in the text below if the command left bytes 9 to 15 unwritten.
    // The entry starts at byte 8 and prints as 16 hexadecimal digits.
    std::vector<uint8_t> got(kHostIdDataSize, 0xEE);
    ASSERT_EQ(QueltUSBSetting::GetHostIDData(16, got.data()), 0);
    EXPECT_EQ(QueltUSBHostIDInfoList::usbHostIDInfoListWithHostData(got.data(), 16)
                  .theHostIDInfoList.value(0)
                  .theHostIDInfo,
              "AB00000000000000");
    // The text is decoded two digits to a byte, and the panel's registered ID is the first
    // argument.
    EXPECT_EQ(QueltUSBSetting::RegHostIDData("0102030405060708", "1112131415161718"), 0);
    EXPECT_EQ(m_panel->registeredHostId(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    m_panel->setHostIdDataStatus(0x42);
    EXPECT_EQ(QueltUSBSetting::ClearHostIDData(), 91);
}

// The status is a composed value, not the raw byte: 0x01 in hardware status byte 16 reads as
// 0x2100. The Wi-Fi switch status stays 0 with that bit set.
TEST_F(ReadCommandsTest, DeviceStatusBits) {
    open("Quvindra Robin");
    EXPECT_EQ(QueltUSBSetting::GetDeviceStatus(), 0);
    m_scanners[0]->setHardwareStatusByte(16, 0x01);
    EXPECT_EQ(QueltUSBSetting::GetDeviceStatus(), 0x2100);
    EXPECT_EQ(QueltUSBSetting::GetWifiSwitchStatus(), 0);
}

} // namespace
