// The network facade against a reserved network scanner persona whose records the Wi-Fi settings
// persona answers, and the found-scanner records.
#include "NetTestSupport.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltNet.h"
#include "wifitool/QueltNetDriver.h"

#include "QvSvcPCWIFI/Defaults.h"
#include "qv/netsim/NetScannerSim.h"

#include <qv/scannersim/WifiSettingsPersona.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <functional>
#include <iterator>

#include <gtest/gtest.h>

using qv::netsim::NetScannerSim;
using qv::netsim::Persona;
using qv::scannersim::WifiSettingsPersona;

namespace {

TEST(NetScannerRecordTest, HostIdTextAndPorts) {
    const QueltNetScanner s = QueltNetScanner::netScanner({{"HostID", quint64(0x1A2B)},
                                                           {"Port1", "53218"},
                                                           {"ProductID", "Quvindra Robin  "},
                                                           {"UseIFVersion", 256}});
    EXPECT_EQ(s.theHostID, "0000000000001A2B");
    EXPECT_EQ(s.thePort1, 53218);
    EXPECT_EQ(s.theUseIFVersion, 256);
    EXPECT_TRUE(QueltNetScanner::netScanner({{"HostID", quint64(0)}}).theHostID.isNull());
    const QueltNetScannerList l =
        QueltNetScannerList::netScannerList({QVariantMap{}, QVariantMap{}, QVariantMap{}});
    EXPECT_EQ(l.theTotalCnt, 3);
}

class NetFacadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "wifitool-net-tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        QueltAppContext::reset();
        QueltGlobal::shared().resetForTests();
        NetScannerSim::Options o;
        std::tie(m_recvPort, o.searchPort) = nettest::useFreePortsAndInjectedPc();
        m_sim = std::make_unique<NetScannerSim>(o);
        Persona p;
        p.tcp.wifiTool = [this](std::vector<uint8_t>& record) { m_persona.answerNetRecord(record); };
        const int i = m_sim->addPersona(p);
        ASSERT_TRUE(m_sim->startTcp(i));
        m_sim->start();
        QueltNetDriver::sharedInstance().resetFramework();
    }
    void TearDown() override {
        if (!m_cwd.isEmpty()) QDir::setCurrent(m_cwd);
        QueltNetDriver::sharedInstance().releaseDevice(1);
        QueltNetDriver::sharedInstance().resetFramework();
        m_sim.reset();
        QvSvcPCWIFIHostInfo::setInterfaceProvider(nullptr);
        QvSvcPCWIFIDefaults::setOverrides({});
        QueltGlobal::shared().resetForTests();
        QueltAppContext::reset();
        qv::Clock::setShared(nullptr);
    }
    size_t wifiToolCommands() {
        size_t n = 0;
        for (const auto& r : m_sim->tcpReceived())
            if (!r.control && r.command() == 0x40) ++n;
        return n;
    }
    uint16_t m_recvPort = 0;
    std::unique_ptr<NetScannerSim> m_sim;
    WifiSettingsPersona m_persona{"Quvindra Robin"};
    QString m_cwd;
};

TEST_F(NetFacadeTest, RecordsAreStoredOnlyAfterSuccess) {
    ASSERT_EQ(QueltNet::Net_Init_Possession(5, "127.0.0.2", QString(), QString(), 0.5, 3).theResultCode, 0);
    QueltGlobal& g = QueltGlobal::shared();
    ASSERT_EQ(QueltNet::Net_Device_Info_8021X(12).theResultCode, 0);
    const auto first = g.theUSBScannerInfo.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->theSSID, "Office");
    EXPECT_EQ(g.theUSBMobileInfo.get()->thePwdKey, "1234");
    m_persona.resultWords[7] = 16;
    EXPECT_EQ(QueltNet::Net_Device_Info_8021X(12).theResultCode, 1);
    EXPECT_EQ(g.theUSBScannerInfo.get(), first);
    m_persona.accessPoints = {{"Neighbour", "WPA2", "AES", -60, 2}};
    ASSERT_EQ(QueltNet::Net_AP_Info_8021X(12).theResultCode, 0);
    EXPECT_EQ(g.theUSBAPInfoList.get()->theAPInfoList.value(0).theESSID, "Neighbour");
    ASSERT_EQ(QueltNet::Net_Get_Auth_Code(12).theResultCode, 0);
    EXPECT_FALSE(g.theUSBAuthInfo.get()->theAuthCode.isEmpty());

    const size_t sent = wifiToolCommands();
    EXPECT_EQ(QueltNet::Net_Ap_Wps_Send(12, 3, "1234").theResultCode, 96);
    EXPECT_EQ(QueltNet::Net_Ap_Wps_Result(12, 2).theResultCode, 96);
    EXPECT_EQ(wifiToolCommands(), sent);
    EXPECT_EQ(QueltNet::Net_Possession_Cancel().theResultCode, 0);
}

TEST_F(NetFacadeTest, PrototypeModeAnswersFromTheResultFile) {
    auto clock = std::make_shared<qv::ManualClock>();
    qv::Clock::setShared(clock);
    QTemporaryDir dir;
    m_cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    QFile f("QueltQvWifiToolQCApi.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[RetVal]\nNetInitPossession=22\n");
    f.close();
    QueltAppContext::setTheIsProtoType(true);
    EXPECT_EQ(QueltNet::Net_Init_Possession(5, "127.0.0.2", QString(), QString(), 0.5, 3).theResultCode, 22);
    EXPECT_EQ(QueltNet::Net_Device_Info_8021X(12).theResultCode, 0);
    EXPECT_EQ(QueltGlobal::shared().theUSBScannerInfo.get()->theScannerName, "Quvindra-Raven");
    EXPECT_EQ(clock->sleptMicros(), 2000000u);
    EXPECT_EQ(wifiToolCommands(), 0u);
    EXPECT_FALSE(QueltNetDriver::sharedInstance().theKeepAlive());
}

TEST_F(NetFacadeTest, CertificateRowsStoreTheirRecords) {
    ASSERT_EQ(QueltNet::Net_Init_Possession(5, "127.0.0.2", QString(), QString(), 0.5, 3).theResultCode, 0);
    WifiSettingsPersona::Certificate ca{2, "ca.cer", "CN=Office Root", "2031/03/01 12:00:00", "CN=Office"};
    ca.notBefore = "2026/03/01 12:00:00";
    ca.serialNumber = "0A 0B 0C";
    ca.version = 0;
    m_persona.certificates = {ca, {0, "cl.p12", "CN=Office Root", "2030/01/01 00:00:00", "CN=Laptop"}};
    QueltGlobal& g = QueltGlobal::shared();

    ASSERT_EQ(QueltNet::Net_Certification_Info(12, 2, 1, "ca.cer").theResultCode, 0);
    const auto info = g.theUSBCertInfo.get();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->theVersion, "V1");
    EXPECT_EQ(info->theSerialNo, "0A 0B 0C");
    EXPECT_EQ(info->theSignAlgorithm, "sha256RSA");
    EXPECT_EQ(info->theIssure, "CN=Office Root");
    EXPECT_EQ(info->theValidityBefore, "2026/03/01 12:00:00");
    EXPECT_EQ(info->theValidityAfter, "2031/03/01 12:00:00");
    EXPECT_EQ(info->theSubject, "CN=Office");
    EXPECT_EQ(info->thePublicKeyAlgorithm, "RSA 2048bit");
    // The client certificate is not found under the authority kind: the record stays.
    EXPECT_EQ(QueltNet::Net_Certification_Info(12, 2, 1, "cl.p12").theResultCode, 1);
    EXPECT_EQ(g.theUSBCertInfo.get(), info);

    ASSERT_EQ(QueltNet::Net_Certificate_List(12, 2).theResultCode, 0);
    ASSERT_EQ(QueltNet::Net_Certificate_List(12, 0).theResultCode, 0);
    const auto caList = g.theUSBCACertList.get();
    const auto clList = g.theUSBCLCertList.get();
    ASSERT_NE(caList, nullptr);
    ASSERT_NE(clList, nullptr);
    EXPECT_EQ(caList->theCACertList.value(0).theFileName, "ca.cer");
    EXPECT_EQ(clList->theCLCertList.value(0).theSubject, "CN=Laptop");
    EXPECT_EQ(QueltNet::Net_Certificate_List(12, 1).theResultCode, 0);
    EXPECT_EQ(m_persona.netOpcodes.back(), 9u);
    EXPECT_EQ(g.theUSBCACertList.get(), caList);
    EXPECT_EQ(g.theUSBCLCertList.get(), clList);

    EXPECT_EQ(QueltNet::Net_CertificateFile_Register(12, 0, "cl.p12", "p12-pass").theResultCode, 0);
    EXPECT_EQ(m_persona.netOpcodes.back(), 4108u);
    m_persona.resultWords[4110] = 16;
    EXPECT_EQ(QueltNet::Net_Certificate_Delete(12, 2, "ca.cer").theResultCode, 1);
    EXPECT_EQ(m_persona.netOpcodes.back(), 4110u);
}

TEST_F(NetFacadeTest, AccessPointProfileAndCodeRowsSendTheirCommand) {
    ASSERT_EQ(QueltNet::Net_Init_Possession(5, "127.0.0.2", QString(), QString(), 0.5, 3).theResultCode, 0);
    struct Case {
        const char* name;
        uint32_t op;
        std::function<QueltUSBStatus()> run;
    } const cases[] = {
        {"EH", 4106, [] { return QueltNet::Net_EHInfo_Setting(12, 53220); }},
        {"AP Wi-Fi", 4353,
         [] { return QueltNet::Net_Ap_Wifi_Setting(12, "QV-Direct", 0, 6, "WPA2", "AES", "ap-key", 1); }},
        {"Plover AP", 4119,
         [] { return QueltNet::Net_Ap_Wifi_Setting_PLOVER(12, "QV-Direct", "WPA2", "AES", "direct-key"); }},
        {"AP address", 4354,
         [] {
             return QueltNet::Net_Ap_Ip_Setting(12, "192.168.0.1", "255.255.255.0", 1, 24, "192.168.0.10",
                                                "192.168.0.20");
         }},
        {"WPS status", 4357, [] { return QueltNet::Net_Change_Ap_WpsStatus(12, 1); }},
        {"profile register", 4111,
         [] {
             return QueltNet::Net_Profile_Register(12, 1, "Home", "WPA2", "AES", {}, {}, {}, {}, {},
                                                   "home-key", {}, 0);
         }},
        {"profile WPS push", 4112, [] { return QueltNet::Net_Profile_Wps_Send(12, 0, {}); }},
        {"profile WPS PIN", 4113, [] { return QueltNet::Net_Profile_Wps_Send(12, 1, "1234567890"); }},
        {"profile reflect", 4115, [] { return QueltNet::Net_Profile_Reflect(12); }},
        {"profile check", 4116, [] { return QueltNet::Net_Profile_Check(12, 2); }},
        {"reset", 4117, [] { return QueltNet::Net_Reset_invalidation(12, 1); }},
        {"code request", 4372, [] { return QueltNet::Net_Get_Auth_Code_Request(12); }},
        {"code cancel", 4373, [] { return QueltNet::Net_Get_Auth_Code_Cancel(12); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.run().theResultCode, 0) << c.name;
        EXPECT_EQ(m_persona.netOpcodes.back(), c.op) << c.name;
        // The PIN goes as its first eight digits.
        if (c.op == 4113) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(m_persona.settingRecords.back().data()), 9),
                      std::string("12345678\0", 9));
        }
    }
    const auto request = QueltNet::Net_Get_Auth_Code_Request(12);
    EXPECT_TRUE(request.theStringValue.isNull());

    const size_t sent = wifiToolCommands();
    EXPECT_EQ(QueltNet::Net_Profile_Wps_Send(12, 2, "1234").theResultCode, 96);
    EXPECT_EQ(wifiToolCommands(), sent);

    QueltGlobal& g = QueltGlobal::shared();
    m_persona.apSsid = "QV-Plover";
    m_persona.apKey = "plover-key";
    ASSERT_EQ(QueltNet::Net_Ap_Setting_Info(12).theResultCode, 0);
    const auto ap = g.theUSBApSettingInfo.get();
    ASSERT_NE(ap, nullptr);
    EXPECT_EQ(ap->theSSID, "QV-Plover");
    EXPECT_EQ(ap->theSecKey, "plover-key");
    m_persona.resultWords[258] = 16;
    EXPECT_EQ(QueltNet::Net_Ap_Setting_Info(12).theResultCode, 1);
    EXPECT_EQ(g.theUSBApSettingInfo.get(), ap);
}

TEST_F(NetFacadeTest, FirmwareReads) {
    ASSERT_EQ(QueltNet::Net_Init_Possession(5, "127.0.0.2", QString(), QString(), 0.5, 3).theResultCode, 0);
    QueltGlobal& g = QueltGlobal::shared();
    m_persona.firmVersion = "1A05";
    ASSERT_EQ(QueltNet::Net_Device_GetFirmWareInfo_Red(12), 0);
    const auto version = g.theUSBFirmVersion.get();
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->theFirmVersion, "1A05");
    m_persona.resultWords[5] = 16;
    EXPECT_EQ(QueltNet::Net_Device_GetFirmWareInfo_Red(12), -1);
    EXPECT_EQ(g.theUSBFirmVersion.get(), version);
    QueltAppContext::setIsROBINBCPFirm(true);
    EXPECT_EQ(QueltNet::Net_Device_GetFirmInfo(12), 1);
    EXPECT_FALSE(QueltAppContext::theIsROBINBCPFirm()) << "cleared before the read";
    m_persona.scfBoot = "0001";
    m_persona.resultWords.erase(5);
    EXPECT_EQ(QueltNet::Net_Device_GetFirmInfo(12), 0);
    EXPECT_TRUE(QueltAppContext::theIsROBINBCPFirm());
}

TEST_F(NetFacadeTest, PrototypeKeysOfTheRows) {
    auto clock = std::make_shared<qv::ManualClock>();
    qv::Clock::setShared(clock);
    QTemporaryDir dir;
    m_cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    struct Case {
        const char* key;
        std::function<QueltUSBStatus()> run;
    } const cases[] = {
        {"NetGetCertificationInfo", [] { return QueltNet::Net_Certification_Info(12, 2, 0, "ca.cer"); }},
        {"NetGetCertificateList", [] { return QueltNet::Net_Certificate_List(12, 2); }},
        {"NetRegisterCertificateFile",
         [] { return QueltNet::Net_CertificateFile_Register(12, 2, "ca", {}); }},
        {"NetDeleteCertificateFile", [] { return QueltNet::Net_Certificate_Delete(12, 2, "ca"); }},
        {"NetSetEHInfo", [] { return QueltNet::Net_EHInfo_Setting(12, 53220); }},
        {"NetGetAPSettingInfo", [] { return QueltNet::Net_Ap_Setting_Info(12); }},
        {"NetSetAPWifiSetting",
         [] { return QueltNet::Net_Ap_Wifi_Setting(12, "A", 0, 6, "WPA2", "AES", "k", 1); }},
        {"NetSetAPWifiSetting",
         [] { return QueltNet::Net_Ap_Wifi_Setting_PLOVER(12, "A", "WPA2", "AES", "k"); }},
        {"NetSetAPIpAddress", [] { return QueltNet::Net_Ap_Ip_Setting(12, "a", "m", 1, 24, "f", "t"); }},
        {"NetChangeWPSStatus", [] { return QueltNet::Net_Change_Ap_WpsStatus(12, 1); }},
        {"RegisterProfile",
         [] {
             return QueltNet::Net_Profile_Register(12, 0, "N", "WPA2", "AES", {}, {}, {}, {}, {}, "k", {}, 0);
         }},
        {"StartProfileWPSPush", [] { return QueltNet::Net_Profile_Wps_Send(12, 0, {}); }},
        {"StartProfileWPSPin", [] { return QueltNet::Net_Profile_Wps_Send(12, 1, "1234"); }},
        {"ReflectProfiles", [] { return QueltNet::Net_Profile_Reflect(12); }},
        {"WifiDiagnosticProfile", [] { return QueltNet::Net_Profile_Check(12, 1); }},
        {"ResetInvalidation", [] { return QueltNet::Net_Reset_invalidation(12, 1); }},
        {"NetInitPossession",
         [] { return QueltNet::Net_Init_Possession_PLOVERSetUp({}, "p", "1A2B", true); }},
    };
    // One code per key (the two access-point rows share theirs).
    QMap<QByteArray, int> codes;
    for (const Case& c : cases)
        if (!codes.contains(c.key)) codes.insert(c.key, 200 + int(codes.size()));
    QFile f("QueltQvWifiToolQCApi.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[RetVal]\n");
    for (auto it = codes.cbegin(); it != codes.cend(); ++it)
        f.write(it.key() + "=" + QByteArray::number(it.value()) + "\n");
    f.close();
    QueltAppContext::setTheIsProtoType(true);
    for (const Case& c : cases)
        EXPECT_EQ(c.run().theResultCode, codes.value(c.key)) << c.key;
    EXPECT_EQ(clock->sleptMicros(), uint64_t(std::size(cases)) * 1000000u);
    // Nothing reads a record from a failed prototype answer; the firmware reads answer at once.
    EXPECT_EQ(QueltGlobal::shared().theUSBCertInfo.get(), nullptr);
    EXPECT_EQ(QueltNet::Net_Device_GetFirmInfo(12), 0);
    EXPECT_EQ(QueltNet::Net_Device_GetFirmWareInfo_Red(12), 0);
    EXPECT_EQ(QueltGlobal::shared().theUSBFirmVersion.get()->theFirmVersion, "0H00");
    EXPECT_EQ(wifiToolCommands(), 0u);
}

} // namespace
