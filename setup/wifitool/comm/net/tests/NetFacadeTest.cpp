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
#include <QTemporaryDir>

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

} // namespace
