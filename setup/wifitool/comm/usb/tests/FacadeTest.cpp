// The USB facade: records stored only after a successful command, the prototype mode's answers
// from its result file, the WPS kinds and the serial number.
#include "UsbTestSupport.h"

#include "wifitool/QueltUSB.h"

#include <qv/scannersim/WifiSettingsPersona.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace usbtest;
using namespace wifitool;
using qv::scannersim::WifiSettingsPersona;

namespace {

class FacadeTest : public UsbFixture {
protected:
    WifiSettingsPersona& open(const char* name, uint32_t serial = 0, const char* prefix = "") {
        auto config = panelScanner(name);
        config.deviceSerial = serial;
        config.serialPrefix = prefix;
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
    // Prototype mode in a folder of its own, with the given result file (none for an empty text).
    void prototype(const QByteArray& ini) {
        QueltAppContext::setTheIsProtoType(true);
        m_cwd = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        if (!ini.isEmpty()) {
            QFile f("QueltQvWifiToolQCApi.ini");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
    }
    void TearDown() override {
        if (!m_cwd.isEmpty()) QDir::setCurrent(m_cwd);
        UsbFixture::TearDown();
    }
    std::shared_ptr<qv::scannersim::TouchPanelSim> m_panel;
    std::unique_ptr<WifiSettingsPersona> m_persona;
    QTemporaryDir m_dir;
    QString m_cwd;
};

TEST_F(FacadeTest, PrototypeWithoutResultFileAnswersZeroAfterOneSecond) {
    prototype({});
    QueltGlobal& g = QueltGlobal::shared();
    EXPECT_EQ(QueltUSB::Usb_Possession().theResultCode, 0);
    EXPECT_EQ(m_clock->sleptMicros(), 1000000u);
    EXPECT_TRUE(g.isPossession);
    EXPECT_EQ(QueltUSB::Usb_Wifi_Diagnostic(5).theResultCode, 11);
    EXPECT_EQ(QueltUSB::Usb_Device_Info(5).theResultCode, 0);
    ASSERT_NE(g.theUSBScannerInfo.get(), nullptr);
    EXPECT_EQ(g.theUSBScannerInfo.get()->theScannerName, "Quvindra-Raven");
    EXPECT_EQ(g.theUSBMobileInfo.get()->theReadyNotificationPort, 53220);
    EXPECT_EQ(QueltUSB::Usb_AP_Info(5).theResultCode, 0);
    EXPECT_EQ(g.theUSBAPInfoList.get()->theTotalCnt, 4);
    EXPECT_EQ(m_clock->sleptMicros(), 4000000u);
    EXPECT_FALSE(QueltUSBDriver::sharedInstance().theHasBegun()) << "no scanner was contacted";
}

TEST_F(FacadeTest, PrototypeResultFileDecides) {
    prototype("[RetVal]\nLockScanner=7\nInitPossession=5\nGetApList=90\n");
    QueltGlobal& g = QueltGlobal::shared();
    EXPECT_EQ(QueltUSB::Usb_Possession().theResultCode, 7);
    EXPECT_FALSE(g.isPossession);
    EXPECT_EQ(QueltUSB::Usb_Init_Possession(5).theResultCode, 5);
    EXPECT_EQ(QueltUSB::Usb_AP_Info(5).theResultCode, 90);
    EXPECT_EQ(g.theUSBAPInfoList.get(), nullptr);
    EXPECT_EQ(QueltUSB::Usb_Wps_Send(3, {}).theResultCode, 96);
}

TEST_F(FacadeTest, WpsKindOutsideTheThreeSendsNothing) {
    WifiSettingsPersona& p = open("Quvindra Robin");
    const size_t cdbs = m_scanners[0]->cdbs().size();
    for (int kind : {3, -1}) {
        EXPECT_EQ(QueltUSB::Usb_Wps_Send(kind, "12345670").theResultCode, 96);
        EXPECT_EQ(QueltUSB::Usb_Ap_Wps_Result(kind).theResultCode, 96);
    }
    EXPECT_EQ(m_scanners[0]->cdbs().size(), cdbs);
    p.resultWords[0x1004] = 0x1100;
    EXPECT_EQ(QueltUSB::Usb_Wps_Send(0, {}).theResultCode, 0);
    EXPECT_EQ(QueltUSB::Usb_Wps_Result(0).theResultCode, 0x1100);
}

TEST_F(FacadeTest, AFailedReadKeepsThePreviousRecord) {
    WifiSettingsPersona& p = open("Quvindra Robin");
    QueltGlobal& g = QueltGlobal::shared();
    ASSERT_EQ(QueltUSB::Usb_Device_Info(5).theResultCode, 0);
    const auto first = g.theUSBScannerInfo.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->theSSID, "Office");
    p.ssid = "Second";
    p.resultWords[4] = 16;
    EXPECT_EQ(QueltUSB::Usb_Device_Info(5).theResultCode, 1);
    EXPECT_EQ(g.theUSBScannerInfo.get(), first);
    p.resultWords.erase(4);
    ASSERT_EQ(QueltUSB::Usb_Device_Info(5).theResultCode, 0);
    EXPECT_EQ(g.theUSBScannerInfo.get()->theSSID, "Second");
    // A certificate list of kind 1 runs the command and stores nothing.
    EXPECT_EQ(QueltUSB::Usb_Certificate_List(5, 1).theResultCode, 0);
    EXPECT_EQ(g.theUSBCACertList.get(), nullptr);
    EXPECT_EQ(g.theUSBCLCertList.get(), nullptr);
}

TEST_F(FacadeTest, RoamingEditModesAndAuthenticationCode) {
    WifiSettingsPersona& p = open("Quvindra Robin");
    for (int mode : {0, 2}) {
        EXPECT_EQ(QueltUSB::Usb_Edit_Roaming(5, mode, uint32_t(mode + 1)).theResultCode, 0);
        EXPECT_EQ(p.roaming, mode + 1);
    }
    EXPECT_EQ(QueltUSB::Usb_Edit_Roaming(5, 1, 0).theResultCode, 0);
    EXPECT_EQ(QueltGlobal::shared().theUSBRoamingInfo.get()->theRoamingInfo, 3);
    ASSERT_EQ(QueltUSB::Usb_Get_Auth_Code(5).theResultCode, 0);
    QByteArray raw("AUTHCODE-0001");
    raw.append(QByteArray(64 - raw.size(), '\0'));
    EXPECT_EQ(QueltGlobal::shared().theUSBAuthInfo.get()->theAuthCode, QString::fromLatin1(raw.toBase64()));
    EXPECT_FALSE(logLines().join('\n').contains(QString::fromLatin1(raw.toBase64())));
}

TEST_F(FacadeTest, EepromFlagsAndRedDevice) {
    open("Quvindra Robin");
    struct Case {
        uint8_t b328, b346;
        uint32_t disabled;
    } const cases[] = {{0x13, 0, 1}, {0x33, 0, 0}, {0x33, 0x80, 1}, {0x00, 0, 0}};
    for (const Case& c : cases) {
        m_scanners.back()->eeprom()[328] = c.b328;
        m_scanners.back()->eeprom()[346] = c.b346;
        uint32_t flag = 7;
        EXPECT_EQ(QueltUSB::Usb_Get_EEPROMInfos(&flag).theResultCode, 0);
        EXPECT_EQ(flag, c.disabled) << int(c.b328) << "/" << int(c.b346);
    }
    m_scanners.back()->eeprom()[119] = 1;
    uint32_t area = 7;
    EXPECT_EQ(QueltUSB::Usb_Get_EEPROMAreaInfos(&area).theResultCode, 0);
    EXPECT_EQ(area, 0u);
    EXPECT_TRUE(QueltGlobal::shared().theConnectFreqHiddenFlag);
    EXPECT_EQ(QueltUSB::Usb_Get_REDDevice_Status().theResultCode, 0);
    EXPECT_FALSE(QueltGlobal::shared().isREDDevice);
}

TEST_F(FacadeTest, RedDeviceFromTheVendorPage) {
    auto config = panelScanner("Quvindra Robin");
    config.vendorPage[130] = 0x80;
    auto scanner = std::make_shared<qv::scannersim::SimScanner>(config, m_clock.get());
    m_scanners.push_back(scanner);
    m_bus->plug(scanner);
    ASSERT_TRUE(begin());
    EXPECT_EQ(QueltUSB::Usb_Get_REDDevice_Status().theResultCode, 0);
    EXPECT_TRUE(QueltGlobal::shared().isREDDevice);
    EXPECT_EQ(logLines().filter("aREDStatus=1").size(), 1);
}

TEST_F(FacadeTest, ProfileModeTransferInABatchSession) {
    open("Quvindra Falcon");
    m_panel->setProfileResponder([](uint32_t code, const std::vector<uint8_t>&) {
        qv::scannersim::TouchPanelSim::ProfileReply r;
        if (code == 7) r.data = {2, 0, 0, 0};
        return r;
    });
    uint32_t saveMode = 0;
    ASSERT_EQ(QueltUSB::Usb_Set_ProfileMode(5, nullptr, 0, &saveMode, 7, 5).theResultCode, 0);
    EXPECT_EQ(saveMode, 2u);
    EXPECT_EQ(m_panel->profileExchanges(), 1);
    EXPECT_EQ(m_panel->profileEnds(), 1);
    EXPECT_EQ(g_BatchMode.load(), 0u) << "the batch session is closed again";
    EXPECT_EQ(m_scanners[0]->lastDataOut(0x15).at(6), 0x17) << "ended with the batch end page";
    // A refused start ends the transfer with 1 and still closes the batch session.
    m_panel->setProfileStartResult(5);
    const uint8_t zero[4] = {};
    EXPECT_EQ(QueltUSB::Usb_Set_ProfileMode(5, zero, 4, &saveMode, 4103, 5).theResultCode, 1);
    EXPECT_EQ(g_BatchMode.load(), 0u);
}

TEST_F(FacadeTest, SerialNumberTexts) {
    struct Case {
        uint32_t n;
        const char* prefix;
        const char* text;
    } const cases[] = {{1234567, "", "C34567"},
                       {2999999, "", "Y99999"},
                       {5, "", "000005"},
                       {3000000, "", "------"},
                       {1234567, "ABCD", "ABCDC34567"}};
    for (const Case& c : cases) {
        uint8_t reply[12] = {uint8_t(c.n >> 24), uint8_t(c.n >> 16), uint8_t(c.n >> 8), uint8_t(c.n)};
        std::memcpy(reply + 6, c.prefix, std::strlen(c.prefix));
        EXPECT_EQ(QueltUSB::formatSerialNumber(reply), c.text) << c.n;
    }
    open("Quvindra Robin", 1234567, "ABCD");
    EXPECT_EQ(QueltUSB::Usb_GetDeviceSerialNo(5), "ABCDC34567");
    ASSERT_EQ(QueltUSB::Usb_Device_Info_8021X(5).theResultCode, 0);
    EXPECT_EQ(QueltGlobal::shared().theUSBScannerInfo.get()->theSerialNo, "ABCDC34567");
}

} // namespace
