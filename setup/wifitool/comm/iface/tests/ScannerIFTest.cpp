// The scanner interface against the Wi-Fi settings persona on the simulated USB bus: no traffic
// without a chosen or attached scanner, the possession flow with its waits (the Hawthorn's Wi-Fi
// switch, a scanner still switching its mode), the long wait of a roaming write, the port of the
// mobile setting and the authentication codes stored for RED-mode scanners.
#include "UsbTestSupport.h"

#include "wifitool/QueltScannerIF.h"
#include "wifitool/QueltUSB.h"

#include <DeviceAuthCodes.h>

#include <qv/scannersim/WifiSettingsPersona.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace usbtest;
using qv::scannersim::WifiSettingsPersona;
namespace authcodes = qv::config::QVCommonFunc;

namespace {

class ScannerIFTest : public UsbFixture {
protected:
    void SetUp() override {
        UsbFixture::SetUp();
        QueltFuncVersion::install();
        QueltAppContext::setTheUsbTimeout_s(10);
        QueltAppContext::setTheNetTimeout_s(10);
        QueltAppContext::setThe8021XAuthTimeout_s(30);
        QDir(QFileInfo(authcodes::deviceAuthCodePlistPath()).absolutePath()).removeRecursively();
    }
    // A scanner of that name on the bus with the persona; `red` makes it a RED-mode scanner.
    WifiSettingsPersona& open(const char* name, bool red = false) {
        auto config = panelScanner(name);
        if (red) config.vendorPage[130] = 0x80;
        auto scanner = std::make_shared<qv::scannersim::SimScanner>(config, m_clock.get());
        m_panel = std::make_shared<qv::scannersim::TouchPanelSim>();
        scanner->setExtension(m_panel);
        m_scanners.push_back(scanner);
        m_bus->plug(scanner);
        m_persona = std::make_unique<WifiSettingsPersona>(name);
        m_persona->install(*m_panel);
        const QString wizard = QString::fromLatin1(name);
        QueltAppContext::setUsbDeviceNameSource([wizard] { return wizard; });
        EXPECT_TRUE(begin());
        return *m_persona;
    }
    int traffic() const { return int(m_panel->setupRequests().size()) + m_panel->setupStarts(); }
    double slept() { return double(m_clock->sleptMicros()) / 1e6; }

    std::shared_ptr<qv::scannersim::TouchPanelSim> m_panel;
    std::unique_ptr<WifiSettingsPersona> m_persona;
};

TEST_F(ScannerIFTest, NoScannerChosenSendsAndLogsNothingButThePossessionStillRuns) {
    open("Quvindra Robin");
    int32_t diag = 0;
    const std::vector<std::pair<const char*, std::function<int64_t()>>> ops = {
        {"Device_Info", [] { return QueltScannerIF::scn_Device_Info(); }},
        {"AP_Info", [] { return QueltScannerIF::scn_AP_Info(); }},
        {"Certificate_List", [] { return QueltScannerIF::scn_Certificate_List(2, true); }},
        {"Wifi_Setting", [] { return QueltScannerIF::scn_Wifi_Setting("Net", "WPA2", "AES", "secret-key"); }},
        {"IP_Setting", [] { return QueltScannerIF::scn_IP_Setting(1, "", "", ""); }},
        {"Diagnostic", [&] { return QueltScannerIF::scn_Wifi_Diagnostic(&diag); }},
        {"Possession", [] { return QueltScannerIF::scn_Possession(); }},
        {"Get_WifiMode", [] { return QueltScannerIF::scn_Get_WifiMode(); }},
        {"Change_WifiMode", [] { return QueltScannerIF::scn_Change_WifiMode(1); }},
        {"Get_Auth_Code", [] { return QueltScannerIF::scn_Get_Auth_Code(); }},
    };
    const QStringList before = logLines();
    for (const auto& [name, op] : ops)
        EXPECT_EQ(op(), 0) << name;
    EXPECT_EQ(traffic(), 0);
    EXPECT_EQ(logLines(), before);

    // The possession flow is USB only, whatever the connection says, and counts once it went through.
    EXPECT_EQ(QueltScannerIF::scn_Possession_Configfile_ex(), 0);
    EXPECT_EQ(QueltAppContext::theConnectStatus(), 1);
    EXPECT_EQ(QueltAppContext::theConnectCount(), 1);
    EXPECT_EQ(QueltGlobal::shared().theOrgDeviceName.get() ? *QueltGlobal::shared().theOrgDeviceName.get()
                                                           : QString(),
              "Quvindra Robin");
    EXPECT_EQ(logLines().filter("theUSBScannerInfo mode=0, MAC=00:11:22:33:44:55, IP=192.168.10.20").size(),
              1);

    // Once a scanner is in use the row's exchange runs; a key shows as '*' only.
    EXPECT_EQ(QueltScannerIF::scn_Wifi_Setting("Net", "WPA2", "AES", "secret-key"), 0);
    EXPECT_EQ(logLines().filter("SecKey=********** ret=0").size(), 1);
    EXPECT_FALSE(logLines().join('\n').contains("secret-key"));
}

TEST_F(ScannerIFTest, WithoutAnAttachedScannerTheLastUsbErrorIsTheResult) {
    ASSERT_TRUE(begin());
    QueltAppContext::setTheConnectStatus(1);
    QueltGlobal::shared().theLastUsbError = 20; // the driver's start, before any scanner was seen
    const int64_t error = QueltScannerIF::scn_Device_Info();
    EXPECT_EQ(error, 20);
    EXPECT_EQ(logLines().filter("ret=20").size(), 1);
    EXPECT_EQ(QueltScannerIF::scn_Possession_Configfile_ex(), error);
    EXPECT_EQ(QueltAppContext::theConnectCount(), 0) << "nothing was possessed";
    EXPECT_TRUE(logLines().filter("CALL USB FUNCTION").size() == 1) << "only the possession's own line";
}

TEST_F(ScannerIFTest, AFunctionalVersionTheScannerDoesNotKnowTakesTheOldReadAndStillCounts) {
    WifiSettingsPersona& p = open("Quvindra Robin");
    p.resultWords[10] = 16;
    EXPECT_EQ(QueltScannerIF::scn_Possession_Configfile_ex(), 0);
    EXPECT_EQ(QueltAppContext::theConnectCount(), 1);
    ASSERT_NE(QueltGlobal::shared().theUSBScannerInfo.get(), nullptr);
    EXPECT_EQ(QueltGlobal::shared().theUSBWifiMode.get(), nullptr) << "no Wi-Fi mode read on the old path";
}

TEST_F(ScannerIFTest, AHawthornWithItsWifiSwitchOffIsAskedEachSecondUpToTheUsbTimeout) {
    open("Quvindra Plover");
    QueltAppContext::setTheUsbTimeout_s(5);
    m_panel->setPhaseReply(0x81);
    EXPECT_EQ(QueltScannerIF::scn_Possession_Configfile_ex(), 7);
    EXPECT_EQ(logLines().filter("WIFI_SWITCH_OFF ret=7").size(), 6);
    EXPECT_EQ(m_panel->setupStarts(), 7);
    EXPECT_DOUBLE_EQ(slept(), 6.0);
    EXPECT_EQ(QueltAppContext::theConnectCount(), 0);

    // Another model with the same answer is not waited for.
    QueltUSBDriver::sharedInstance().endLoop();
    m_bus->unplug(m_scanners.back());
    open("Quvindra Robin");
    m_panel->setPhaseReply(0x81);
    EXPECT_EQ(QueltScannerIF::scn_Possession_Configfile_ex(), 7);
    EXPECT_EQ(m_panel->setupStarts(), 1);
    EXPECT_DOUBLE_EQ(slept(), 6.0);
}

TEST_F(ScannerIFTest, AScannerStillSwitchingItsModeIsWaitedForExceptOnTheRunsFirstPossession) {
    WifiSettingsPersona& p = open("Quvindra Robin");
    p.wifiMode = 10;
    EXPECT_EQ(QueltScannerIF::scn_Possession_Configfile_ex(), -1);
    EXPECT_LT(slept(), 1.0) << "the first possession of the run does not wait";
    EXPECT_EQ(QueltAppContext::theConnectCount(), 1);

    const double before = slept();
    EXPECT_EQ(QueltScannerIF::scn_Possession_Configfile_ex(), -1);
    EXPECT_GE(slept() - before, 30.0);
    EXPECT_LT(slept() - before, 32.0);

    const double again = slept();
    EXPECT_EQ(QueltScannerIF::scn_Get_WifiMode(), -1);
    EXPECT_GE(slept() - again, 30.0);
    EXPECT_LT(slept() - again, 32.0);
    EXPECT_EQ(QueltScannerIF::scn_Get_WifiMode_NoPolling(), -1);
    p.wifiMode = 1;
    EXPECT_EQ(QueltScannerIF::scn_Get_WifiMode_NoPolling(), 0);
}

TEST_F(ScannerIFTest, ARoamingWriteWaitsUpTo80SecondsAReadTheUsbTimeout) {
    open("Quvindra Robin");
    m_panel->scriptSetupStatuses(4369, std::vector<uint8_t>(130, 1)); // 65 s busy
    EXPECT_EQ(QueltScannerIF::scn_Edit_RoamingInfo(2, 1), 0);
    EXPECT_EQ(m_persona->roaming, 1);
    m_panel->scriptSetupStatuses(273, std::vector<uint8_t>(130, 1));
    EXPECT_EQ(QueltScannerIF::scn_Edit_RoamingInfo(1, 0), 9) << "still busy after the USB time-out";
}

TEST_F(ScannerIFTest, TheMobileSettingSendsThePortFromLevel0102Only) {
    struct Case {
        const char* level;
        const char* port;
    } const cases[] = {{"01.01", "Port=noset"}, {"01.02", "Port=53000"}};
    for (const Case& c : cases) {
        WifiSettingsPersona& p = open("Quvindra Robin");
        p.functionalVersion = c.level;
        ASSERT_EQ(QueltUSB::Usb_FunctionalVersion(5).theResultCode, 0);
        QueltAppContext::setTheConnectStatus(1);
        EXPECT_EQ(QueltScannerIF::scn_Mobile_Setting("Desk", "9876", 1, 53000), 0);
        EXPECT_EQ(logLines()
                      .filter(QString("ScanName=Desk Password=**** PasswordDsp=1 %1 ret=0").arg(c.port))
                      .size(),
                  1)
            << c.level;
        QueltUSBDriver::sharedInstance().endLoop();
        m_bus->unplug(m_scanners.back());
    }
}

TEST_F(ScannerIFTest, TheAuthenticationCodeOfAFullRedScannerIsStoredOnce) {
    QByteArray raw("AUTHCODE-0001");
    raw.append(QByteArray(64 - raw.size(), '\0'));
    const QString code = QString::fromLatin1(raw.toBase64());
    struct Case {
        const char* firmware;
        const char* existing;
        const char* stored;
    } const cases[] = {
        {"BD99", nullptr, nullptr}, // older firmware: nothing stored
        {"BE00", nullptr, "new"},   // full RED firmware: the code read over USB
        {"BE00", "OLD", "OLD"},     // already there: nothing sent, the entry stays
    };
    for (const Case& c : cases) {
        QDir(QFileInfo(authcodes::deviceAuthCodePlistPath()).absolutePath()).removeRecursively();
        if (c.existing) ASSERT_TRUE(authcodes::setDeviceAuthCodeBySerialNo("QV0001", c.existing));
        WifiSettingsPersona& p = open("Quvindra Robin", true);
        p.firmVersion = c.firmware;
        ASSERT_EQ(QueltUSB::Usb_Get_REDDevice_Status().theResultCode, 0);
        ASSERT_EQ(QueltUSB::Usb_GetFirmVersion(5), 0);
        QueltScannerIF::scn_Set_AuthCode2Plist("QV0001", false);
        const QString expected = !c.stored                    ? QString()
                                 : QString(c.stored) == "new" ? code
                                                              : QString(c.stored);
        EXPECT_EQ(authcodes::getDeviceAuthCodeBySerialNo("QV0001"), expected) << c.firmware;
        QueltUSBDriver::sharedInstance().endLoop();
        m_bus->unplug(m_scanners.back());
    }
    EXPECT_EQ(logLines().filter("thefirmVersion is noFullRed=BD99").size(), 1);
    EXPECT_EQ(logLines().filter("theAuthCode is exist in plist").size(), 1);
    EXPECT_FALSE(logLines().join('\n').contains(code));

    // After a restore the code is read again and replaces the stored one.
    WifiSettingsPersona& p = open("Quvindra Robin", true);
    p.firmVersion = "BE00";
    ASSERT_EQ(QueltUSB::Usb_GetFirmVersion(5), 0);
    QueltScannerIF::scn_Set_AuthCode2PlistForRestore("QV0001");
    EXPECT_EQ(authcodes::getDeviceAuthCodeBySerialNo("QV0001"), code);
    QueltScannerIF::scn_Set_AuthCode2Plist(QString(), false);
    EXPECT_EQ(logLines().filter("theSerialNo is not exist").size(), 1);
}

// The prototype mode answers each exchange with its result file's code, which lets the outcomes
// the scanner would give be told one by one.
class PrototypeIFTest : public ScannerIFTest {
protected:
    void answers(const QByteArray& retVal) {
        QueltAppContext::setTheIsProtoType(true);
        if (m_cwd.isEmpty()) m_cwd = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        QFile f("QueltQvWifiToolQCApi.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[RetVal]\n" + retVal);
    }
    void TearDown() override {
        if (!m_cwd.isEmpty()) QDir::setCurrent(m_cwd);
        ScannerIFTest::TearDown();
    }
    QTemporaryDir m_dir;
    QString m_cwd;
};

TEST_F(PrototypeIFTest, DiagnosisOutcomesLandInTheDiagnosisCode) {
    struct Case {
        int link;
        const char* answer;
        int64_t result;
        int32_t diag;
    } const cases[] = {
        {1, "4099", 0, 0x1003}, {1, "13", 0, 13},   {1, "16", 16, -1},
        {1, "0", 0, -1},        {2, "4099", 0, -1}, // over the network nothing is sent
    };
    for (const Case& c : cases) {
        answers(QByteArray("WifiDiagnosticProfile=") + c.answer + "\n");
        QueltAppContext::setTheConnectStatus(c.link);
        int32_t diag = 7;
        EXPECT_EQ(QueltScannerIF::scn_Profile_Check(&diag, 2), c.result) << c.answer;
        EXPECT_EQ(diag, c.diag) << c.answer;
    }
    struct Diagnosis {
        const char* answer;
        int64_t result;
        int32_t diag;
    } const diagnoses[] = {{"13", 0, 13}, {"4103", 0, 0x1007}, {"91", 91, -1}};
    QueltAppContext::setTheConnectStatus(1);
    for (const Diagnosis& d : diagnoses) {
        answers(QByteArray("WifiDiagnostic=") + d.answer + "\n");
        int32_t diag = 7;
        EXPECT_EQ(QueltScannerIF::scn_Wifi_Diagnostic(&diag), d.result) << d.answer;
        EXPECT_EQ(diag, d.diag) << d.answer;
    }
    EXPECT_EQ(logLines().filter("ret=0 profileNo=2 diagCode=4099").size(), 1);
}

TEST_F(PrototypeIFTest, AWpsStartThatBreaksTheNetworkLinkAnswers0x10002) {
    QueltAppContext::setTheConnectStatus(2);
    struct Case {
        int wifiMode;
        const char* answer;
        int64_t ap, profile;
    } const cases[] = {
        {1, "0", 0, 0x10002},       // at the scanner's own access point the link stays
        {0, "0", 0x10002, 0x10002}, // through an access point it breaks
        {0, "95", 95, 95},          // a refusal is the scanner's code
    };
    for (const Case& c : cases) {
        answers(QByteArray("NetStartAPWPSPush=") + c.answer + "\nStartProfileWPSPush=" + c.answer + "\n");
        QueltUSBWifiMode mode; // the prototype mode's records hold demonstration values
        mode.theWifiMode = c.wifiMode;
        QueltGlobal::shared().theUSBWifiMode.set(mode);
        EXPECT_EQ(QueltScannerIF::scn_Ap_Wps_Send(0, {}), c.ap) << c.wifiMode << c.answer;
        EXPECT_EQ(QueltScannerIF::scn_Profile_Wps_Send(0, {}), c.profile) << c.wifiMode << c.answer;
    }
    // The search rows go to the network whatever the connection; possession marks the link.
    QueltAppContext::setTheConnectStatus(0);
    answers("NetInitPossession=0\n");
    QueltAppContext::setTheIsNetConnect(false);
    EXPECT_EQ(QueltScannerIF::scn_Init_Possession("192.0.2.9", "secret-pass", "0011223344556677", 1.0, 3), 0);
    EXPECT_TRUE(QueltAppContext::theIsNetConnect());
    EXPECT_FALSE(logLines().join('\n').contains("secret-pass"));
    EXPECT_EQ(logLines().filter("ip=192.0.2.9 passwd=**** ret=0x").size(), 1);
}

} // namespace
