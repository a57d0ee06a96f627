// The scanner interface over the network, against a reserved network scanner persona whose
// records the Wi-Fi settings persona answers: the possession marks the network link and its cancel
// clears it, the Wi-Fi mode is read once without waiting, and the access points are not asked of a
// scanner that is itself the access point.
#include "NetTestSupport.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltNetDriver.h"
#include "wifitool/QueltScannerIF.h"

#include "QvSvcPCWIFI/Defaults.h"
#include "qv/netsim/NetScannerSim.h"

#include <qv/Clock.h>
#include <qv/scannersim/WifiSettingsPersona.h>

#include <QCoreApplication>

#include <algorithm>

#include <gtest/gtest.h>

using qv::netsim::NetScannerSim;
using qv::netsim::Persona;
using qv::scannersim::WifiSettingsPersona;

namespace {

class NetScannerIFTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "wifitool-iface-net-tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        QueltAppContext::reset();
        QueltGlobal::shared().resetForTests();
        QueltAppContext::setTheNetTimeout_s(12);
        QueltAppContext::setTheNetSerachTimeout_s(5);
        QueltAppContext::setThe8021XAuthTimeout_s(30);
        NetScannerSim::Options o;
        uint16_t recvPort = 0;
        std::tie(recvPort, o.searchPort) = nettest::useFreePortsAndInjectedPc();
        m_sim = std::make_unique<NetScannerSim>(o);
        Persona p;
        p.tcp.wifiTool = [this](std::vector<uint8_t>& record) { m_persona.answerNetRecord(record); };
        const int i = m_sim->addPersona(p);
        ASSERT_TRUE(m_sim->startTcp(i));
        m_sim->start();
        QueltNetDriver::sharedInstance().resetFramework();
    }
    void TearDown() override {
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
    std::unique_ptr<NetScannerSim> m_sim;
    WifiSettingsPersona m_persona{"Quvindra Robin"};
};

TEST_F(NetScannerIFTest, PossessionModesAndAccessPointsOverTheNetwork) {
    ASSERT_EQ(QueltScannerIF::scn_Init_Possession("127.0.0.2", QString(), QString(), 0.5, 3), 0);
    EXPECT_TRUE(QueltAppContext::theIsNetConnect());
    QueltAppContext::setTheConnectStatus(2);

    // A scanner still switching: one read, no wait, result 0 with mode 10.
    const auto modeReads = [this] {
        return std::count(m_persona.netOpcodes.begin(), m_persona.netOpcodes.end(), 260u);
    };
    m_persona.wifiMode = 10;
    const auto reads = modeReads();
    EXPECT_EQ(QueltScannerIF::scn_Get_WifiMode(), 0);
    EXPECT_EQ(QueltGlobal::shared().theUSBWifiMode.get()->theWifiMode, 10);
    EXPECT_EQ(modeReads(), reads + 1);
    EXPECT_EQ(QueltScannerIF::scn_Get_WifiMode_NoPolling(), -1);

    // The scanner's own access point: its neighbours are not asked.
    m_persona.wifiMode = 1;
    ASSERT_EQ(QueltScannerIF::scn_Get_WifiMode(), 0);
    const size_t sent = wifiToolCommands();
    EXPECT_EQ(QueltScannerIF::scn_AP_Info(), 0);
    EXPECT_EQ(wifiToolCommands(), sent);
    m_persona.wifiMode = 0;
    m_persona.accessPoints = {{"Neighbour", "WPA2", "AES", -60, 2}};
    ASSERT_EQ(QueltScannerIF::scn_Get_WifiMode(), 0);
    EXPECT_EQ(QueltScannerIF::scn_AP_Info(), 0);
    EXPECT_EQ(QueltGlobal::shared().theUSBAPInfoList.get()->theAPInfoList.value(0).theESSID, "Neighbour");

    // USB-only rows send nothing over the network.
    const size_t before = wifiToolCommands();
    EXPECT_EQ(QueltScannerIF::scn_Wifi_Setting("Net", "WPA2", "AES", "key"), 0);
    EXPECT_EQ(QueltScannerIF::scn_Change_WifiMode(1), 0);
    EXPECT_EQ(wifiToolCommands(), before);

    EXPECT_EQ(QueltScannerIF::scn_Possession_Cancel(), 0);
    EXPECT_FALSE(QueltAppContext::theIsNetConnect());
}

} // namespace
