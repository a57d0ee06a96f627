// Operations over the network, against a network scanner persona in 127/8 answered by the Wi-Fi
// settings persona: the stored authentication code of a RED-mode Robin, and WPS that the scanner
// in station mode cannot start over the link it would break.
#include "NetTestSupport.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltCom.h"
#include "wifitool/QueltComController.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltNetDriver.h"
#include "wifitool/QueltScannerIF.h"

#include "QvSvcPCWIFI/Defaults.h"
#include "qv/netsim/NetScannerSim.h"

#include <DeviceAuthCodes.h>
#include <qv/Clock.h>
#include <qv/scannersim/WifiSettingsPersona.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

using qv::netsim::NetScannerSim;
using qv::netsim::Persona;
using qv::scannersim::WifiSettingsPersona;
namespace authcodes = qv::config::QVCommonFunc;

namespace {

// Runs QueltCom operations through the network driver to a simulated scanner on a loopback
// address, whose Wi-Fi tool records a settings persona answers while noting each opcode. The
// fixture first brings up the simulator, then takes possession of it and marks the connection as a
// network one, so a test begins with the link in place. Tests call the operations directly on
// their own thread and judge them by the returned code, the stored authentication code and the
// opcodes noted. The controller here only gives neutral answers, since no window or USB driver is
// involved.
class NoController final : public QueltComController {
public:
    int64_t didCheckDeviceInfo(bool) override { return 0; }
    bool checkDeviceTypeUniformity() override { return true; }
    void InitUSBDriver() override {}
    void changeMessageWindow() override {}
    void ShowGuruguruWindow() override {}
    bool hasGuruGuruWnd() override { return false; }
    int stopQVManager() override { return 0; }
    void WriteQVWizardDevicesData() override {}
    void didStartSubmitRetryWithReason(int, std::shared_ptr<QueltStatus>) override {}
};

class NetSubmitTest : public ::testing::Test {
protected:
    // The order matters: the resets come before the timeouts they would wipe, and the simulator
    // must be listening before possession is tried.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "wifitool-ops-net-tests";
        static char* argv[] = {name, nullptr};
        // QCoreApplication keeps referring to argc and argv for its whole life, hence the statics.
        // A process may hold only one instance, so later tests reuse it.
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        QueltAppContext::reset();
        QueltGlobal::shared().resetForTests();
        QueltAppContext::setTheNetTimeout_s(12);
        QueltAppContext::setTheNetSerachTimeout_s(5);
        NetScannerSim::Options o;
        uint16_t recvPort = 0;
        // The search port has to be in the options before the simulator is built from them.
        std::tie(recvPort, o.searchPort) = nettest::useFreePortsAndInjectedPc();
        m_sim = std::make_unique<NetScannerSim>(o);
        Persona p;
        // The persona rewrites the record in place as the answer. The lambda reaches it through
        // the fixture, so the simulator must be gone before m_persona is.
        p.tcp.wifiTool = [this](std::vector<uint8_t>& record) { m_persona.answerNetRecord(record); };
        const int i = m_sim->addPersona(p);
        ASSERT_TRUE(m_sim->startTcp(i));
        m_sim->start();
        QueltNetDriver::sharedInstance().resetFramework();
        ASSERT_EQ(QueltScannerIF::scn_Init_Possession("127.0.0.2", QString(), QString(), 0.5, 3), 0);
        QueltAppContext::setTheConnectStatus(2);
    }
    // The device is released while the simulator can still answer. Dropping the simulator here
    // also matters because m_persona is declared after m_sim and would otherwise be destroyed
    // first. The remaining lines undo process-wide settings that would reach later tests.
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
    // Tells an answer found locally from one that needed the scanner: only the latter raises the
    // count.
    size_t opcodes(uint32_t op) const {
        return size_t(std::count(m_persona.netOpcodes.begin(), m_persona.netOpcodes.end(), op));
    }

    std::unique_ptr<NetScannerSim> m_sim;
    WifiSettingsPersona m_persona{"Quvindra Robin"};
    NoController m_controller;
    QueltCom m_com{&m_controller};
};

// The code is looked up by serial number. Without one the answer is 999 and nothing is sent; with
// one, request 4374 carries the check, and a refusal deletes the code so that it is not offered
// again.
TEST_F(NetSubmitTest, ARefusedStoredCodeIsForgotten) {
    QueltGlobal::shared().theScannerSerialNoForSearch.set(QStringLiteral("QV0001"));
    EXPECT_EQ(m_com.com_Check_Auth_Code_ROBIN(), 999) << "nothing stored yet";
    ASSERT_TRUE(authcodes::setDeviceAuthCodeBySerialNo(QStringLiteral("QV0001"),
                                                       QStringLiteral("QVVUSENPREUtMDAwMQ==")));
    EXPECT_EQ(m_com.com_Check_Auth_Code_ROBIN(), 0);
    EXPECT_EQ(opcodes(4374), 1u);
    EXPECT_FALSE(authcodes::getDeviceAuthCodeBySerialNo(QStringLiteral("QV0001")).isEmpty())
        << "an accepted code stays";

    // From here on the persona answers request 4374 with 16, which is a refusal.
    m_persona.resultWords[4374] = 16;
    EXPECT_NE(m_com.com_Check_Auth_Code_ROBIN(), 0);
    EXPECT_TRUE(authcodes::getDeviceAuthCodeBySerialNo(QStringLiteral("QV0001")).isEmpty());
    EXPECT_EQ(m_com.com_Check_Auth_Code_ROBIN(), 999);
    // Two requests for four calls: the first and last 999 came from the missing code, not from the
    // scanner.
    EXPECT_EQ(opcodes(4374), 2u);

    // Not a RED-mode scanner: nothing to check; RED without a serial number: 2.
    EXPECT_EQ(m_com.com_Try_Check_Auth_Code(), 0);
    // The flag alone decides whether the check applies, as the call before it gave 0 with no code
    // stored. Once it is set, the missing serial number is reported as 2, ahead of the 999 for a
    // missing code.
    QueltGlobal::shared().isREDDevice = true;
    QueltGlobal::shared().theScannerSerialNoForSearch.clear();
    EXPECT_EQ(m_com.com_Try_Check_Auth_Code(), 2);
}

// Wi-Fi mode 0 together with the network connection from SetUp makes the push end with 65538 and a
// message.
TEST_F(NetSubmitTest, WpsOverTheNetworkNeedsTheScannersOwnAccessPoint) {
    QueltAppContext::setTheWpsTimeout_s(10);
    QueltUSBWifiMode mode;
    mode.theWifiMode = 0;
    QueltGlobal::shared().theUSBWifiMode.set(mode);
    const auto st = m_com.com_WLAN_WPSPush(nullptr, 0);
    EXPECT_EQ(st->theResultCode(), 65538);
    ASSERT_TRUE(st->theMessage());
    // The expected text is fetched for the same code, so the test ties message to code without
    // fixing the wording.
    QString message, button, help;
    QueltCom::setErrMsg(65538, &message, &button, &help);
    EXPECT_EQ(st->theMessage()->theTargetMsg1, message);
}

} // namespace
