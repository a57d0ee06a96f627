// The Plover's set-up without a cable, inside a private network namespace (so that the broadcast
// search never leaves the machine), with the NetworkManager stand-in on a private system bus and a
// network scanner persona in 127/8 at the set-up address the settings give.
#include "NetTestSupport.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltCom.h"
#include "wifitool/QueltComController.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltNetDriver.h"

#include "QvSvcPCWIFI/Defaults.h"
#include "qv/netsim/NetScannerSim.h"

#include <qv/scannersim/WifiSettingsPersona.h>
#include <qv/testing/DBusFixture.h>
#include <qv/testing/FakeSystemServices.h>
#include <qv/testing/ProgramBounds.h>

#include <qv/Paths.h>

#include <QCoreApplication>
#include <QFile>

#include <filesystem>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#undef signals
#include <NetworkManager.h>

using qv::netsim::NetScannerSim;
using qv::netsim::Persona;
using qv::scannersim::WifiSettingsPersona;
using Network = qv::testing::FakeNetworkManager::Network;

namespace {

bool g_isolated = false;

QString logFile() {
    return QString::fromStdString(qv::paths::logsDir()) + QStringLiteral("/QueltQvDazuWifiTool.log");
}

QStringList logLines() {
    QFile f(logFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The name a scanner gives in its answer, without the padding of its field.
QString unpadded(const QString& s) {
    QString t = s;
    return t.remove(QChar(0));
}

class Isolation : public ::testing::Environment {
public:
    void SetUp() override {
        // The namespace first: the private system bus is started inside it.
        g_isolated = nettest::enterPrivateNetworkNamespace();
        if (!g_isolated) return;
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSystemBus(&error)) << error;
        static int argc = 1;
        static char name[] = "qvwifitool_plover_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
};
::testing::Environment* const kIsolation = ::testing::AddGlobalTestEnvironment(new Isolation);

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

constexpr uint kPsk = NM_802_11_AP_SEC_KEY_MGMT_PSK | NM_802_11_AP_SEC_PAIR_CCMP;
const QByteArray kScannerSsid = "Plover#-ABCDE12345_TS_FGHIJ67890";

Network wpa2(const QByteArray& ssid, std::optional<QString> accepts,
             std::optional<QString> saved = std::nullopt) {
    Network n;
    n.ssid = ssid;
    n.flags = NM_802_11_AP_FLAGS_PRIVACY;
    n.rsnFlags = kPsk;
    n.accepts = std::move(accepts);
    n.passphrase = std::move(saved);
    return n;
}

class PloverSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!g_isolated) GTEST_SKIP() << "no private network namespace here";
        QueltAppContext::reset();
        QueltGlobal::shared().resetForTests();
        QueltAppContext::setTheLogLevel(4);
        std::filesystem::remove(logFile().toStdString());
        QueltAppContext::setTheNetTimeout_s(12);
        QueltAppContext::setTheNetSerachTimeout_s(5);
        QueltAppContext::setThePList({{"PloverSetupAddress", "127.0.0.2"},
                                      {"PloverJoinPasses", 3},
                                      {"PloverAddressSearchPasses", 2},
                                      {"PloverBroadcastSearchPasses", 2},
                                      {"PloverRejoinPasses", 3}});
        NetScannerSim::Options o;
        std::tie(std::ignore, o.searchPort) = nettest::useFreePortsAndInjectedPc();
        o.listenBroadcast = true;
        m_sim = std::make_unique<NetScannerSim>(o);
        QueltNetDriver::sharedInstance().resetFramework();
        QueltGlobal::shared().theNetDriver = &QueltNetDriver::sharedInstance();
    }
    void TearDown() override {
        if (!g_isolated) return;
        QueltNetDriver::sharedInstance().releaseDevice(1);
        QueltNetDriver::sharedInstance().resetFramework();
        m_sim.reset();
        QvSvcPCWIFIHostInfo::setInterfaceProvider(nullptr);
        QvSvcPCWIFIDefaults::setOverrides({});
        QueltGlobal::shared().resetForTests();
        QueltAppContext::reset();
    }
    // The scanner on the air; its persona answers the tool's records.
    int addScanner(const char* address, const char* productId = "Quvindra Plover ") {
        Persona p;
        p.address = address;
        p.productId = productId;
        p.name = "PLV-Front";
        p.serial = "PLV0000001";
        p.tcp.wifiTool = [this](std::vector<uint8_t>& record) { m_persona.answerNetRecord(record); };
        const int i = m_sim->addPersona(p);
        EXPECT_GE(i, 0);
        EXPECT_TRUE(m_sim->startTcp(i));
        return i;
    }
    // This computer on its home network, with the scanner's set-up networks in sight.
    void onHomeNetwork(QList<Network> setup) {
        QList<Network> all{wpa2("Home", QStringLiteral("home-pass-1"), QStringLiteral("home-pass-1"))};
        all << setup;
        m_nm.setVisible(all, "Home");
        ASSERT_EQ(m_com.com_WLAN_Associated_Check(), 0);
    }
    size_t searches(bool broadcast) {
        size_t n = 0;
        for (const auto& r : m_sim->received())
            if (r.broadcast == broadcast) ++n;
        return n;
    }

    qv::testing::FakeNetworkManager m_nm;
    std::unique_ptr<NetScannerSim> m_sim;
    WifiSettingsPersona m_persona{"Quvindra Plover"};
    NoController m_controller;
    QueltCom m_com{&m_controller};
};

TEST_F(PloverSetupTest, SetUpNetworkNamesAndTheComputersNetwork) {
    EXPECT_TRUE(QueltCom::isPloverSetupSSid(QString::fromLatin1(kScannerSsid)));
    EXPECT_FALSE(QueltCom::isPloverSetupSSid("Plover#-ABCDE1234_TS_FGHIJ67890")) << "nine in a group";
    EXPECT_FALSE(QueltCom::isPloverSetupSSid("Plover#-ABCDE12345_TS_FGHIJ67890x"));
    EXPECT_FALSE(QueltCom::getPswFromSSID(QString::fromLatin1(kScannerSsid)).isEmpty());
    EXPECT_EQ(QueltCom::ploverSetupPassphrase().size(), 63);

    // Defaults when the settings name none.
    QueltAppContext::setThePList({});
    EXPECT_EQ(QueltCom::ploverSetupAddress(), "192.168.0.1");
    EXPECT_EQ(QueltCom::ploverPasses("PloverJoinPasses"), 120);
    EXPECT_EQ(QueltCom::ploverPasses("PloverAddressSearchPasses"), 11);
    EXPECT_EQ(QueltCom::ploverPasses("PloverBroadcastSearchPasses"), 61);
    EXPECT_EQ(QueltCom::ploverPasses("PloverRejoinPasses"), 999);

    // The computer's network as the Plover's set-up reads it; Wi-Fi off leaves it as it was.
    m_nm.setVisible({wpa2("Home", QStringLiteral("x"))}, "Home");
    ASSERT_EQ(m_com.com_WLAN_Associated_Check(), 0);
    EXPECT_EQ(QueltGlobal::shared().thePCWifiSetting.theSetting_Ssid(), "Home");
    EXPECT_EQ(QueltGlobal::shared().thePCWifiSetting.theSetting_Sec(), "WPA2");
    m_nm.setWifi(false, "Other");
    EXPECT_EQ(m_com.com_WLAN_Associated_Check(), 2);
    EXPECT_EQ(QueltGlobal::shared().thePCWifiSetting.theSetting_Ssid(), "Home");
}

TEST_F(PloverSetupTest, TheScannerIsJoinedFoundAndHandedTheComputersNetwork) {
    addScanner("127.0.0.2");
    m_sim->start();
    const QString psw = QueltCom::getPswFromSSID(QString::fromLatin1(kScannerSsid));
    // In scan order: a name with a short group (never tried), the fixed network (refusing this
    // passphrase), then the scanner's own.
    onHomeNetwork({wpa2("Plover#-ABCDE1234_TS_FGHIJ67890", psw),
                   wpa2("Plover#Setup!", QStringLiteral("not-this")), wpa2(kScannerSsid, psw)});
    ASSERT_TRUE(m_com.com_Init_Possession_PLOVERDRC());
    EXPECT_EQ(m_nm.joinAttempts(), (QList<QByteArray>{"Plover#Setup!", kScannerSsid}));
    EXPECT_EQ(m_nm.joinedSsid(), kScannerSsid);
    EXPECT_EQ(QueltAppContext::gStrPloverSSID(), QString::fromLatin1(kScannerSsid));
    EXPECT_EQ(unpadded(*QueltGlobal::shared().theScannerNameForSearch.get()), "PLV-Front");
    EXPECT_EQ(unpadded(*QueltGlobal::shared().theScannerSerialNoForSearch.get()), "PLV0000001");
    EXPECT_FALSE(QueltGlobal::shared().isREDDevice);
    EXPECT_EQ(searches(true), 0u) << "found at its set-up address";

    // The second step: the computer's network goes to the scanner, the computer rejoins it and
    // takes the scanner there again.
    const size_t netRecords = m_persona.netOpcodes.size();
    ASSERT_TRUE(m_com.com_Send_ApInfo_PLOVERDRC(QStringLiteral("home-pass-1")));
    EXPECT_GT(m_persona.netOpcodes.size(), netRecords);
    EXPECT_EQ(m_nm.joinAttempts().last(), "Home");
    EXPECT_EQ(m_nm.joinedSsid(), "Home");
    EXPECT_GE(searches(true), 1u);
}

TEST_F(PloverSetupTest, NoAnswerAtTheAddressTurnsToTheBroadcastSearch) {
    // The scanner answers at another address: the searches at the set-up address run out first.
    addScanner("127.0.0.3");
    m_sim->start();
    onHomeNetwork({wpa2("Plover#Setup!", QueltCom::ploverSetupPassphrase())});
    ASSERT_TRUE(m_com.com_Init_Possession_PLOVERDRC());
    EXPECT_EQ(QueltAppContext::gStrPloverSSID(), "Plover#Setup!");
    EXPECT_EQ(logLines().filter("ipSendMode=1 ip=127.0.0.2").size(), 2) << "two passes at the address";
    EXPECT_GE(logLines().filter("ipSendMode=0").size(), 1);
    EXPECT_GE(searches(true), 1u);
}

TEST_F(PloverSetupTest, FailuresLeaveTheSetUpNetwork) {
    // An answer without the scanner's RED mode.
    const int scanner = addScanner("127.0.0.2");
    qv::netsim::Faults short36;
    short36.truncateAt = 36;
    m_sim->setFaults(scanner, short36);
    m_sim->start();
    onHomeNetwork({wpa2("Plover#Setup!", QueltCom::ploverSetupPassphrase())});
    EXPECT_FALSE(m_com.com_Init_Possession_PLOVERDRC());
    EXPECT_EQ(logLines().filter("the scanner's answer is incomplete").size(), 1);
    EXPECT_EQ(m_nm.leaves(), 1);
    EXPECT_TRUE(m_nm.joinedSsid().isEmpty());

    // A scanner whose product name lacks its trailing blank is not the one on the home network:
    // the search goes on until the user stops it, and the set-up network is left.
    m_sim->setFaults(scanner, {});
    m_nm.setVisible({wpa2("Home", QStringLiteral("home-pass-1"), QStringLiteral("home-pass-1")),
                     wpa2("Plover#Setup!", QueltCom::ploverSetupPassphrase())},
                    "Home");
    ASSERT_TRUE(m_com.com_Init_Possession_PLOVERDRC());
    m_sim->stop();
    m_sim = std::make_unique<NetScannerSim>([] {
        NetScannerSim::Options o;
        std::tie(std::ignore, o.searchPort) = nettest::useFreePortsAndInjectedPc();
        o.listenBroadcast = true;
        return o;
    }());
    addScanner("127.0.0.2", "Quvindra Plover");
    m_sim->start();
    std::atomic<bool> backHome{false};
    std::thread stopper([this, &backHome] {
        // Stops once the computer is back home and the search has asked at least twice.
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(qv::testing::programBoundMs(30000));
        while (std::chrono::steady_clock::now() < end && !backHome) {
            backHome = m_nm.joinedSsid() == "Home" && searches(true) >= 2;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        QueltGlobal::shared().setStopInitPossessionStatus(true);
    });
    EXPECT_FALSE(m_com.com_Send_ApInfo_PLOVERDRC(QStringLiteral("home-pass-1")));
    stopper.join();
    EXPECT_TRUE(backHome)
        << "the computer was not back on its network with two searches made within the wait";
    EXPECT_EQ(m_nm.joinedSsid(), "Home");

    // A passphrase the home network's cipher cannot take: the scanner is let go, the network left.
    QueltGlobal::shared().setStopInitPossessionStatus(false);
    const int leaves = m_nm.leaves();
    EXPECT_FALSE(m_com.com_Send_ApInfo_PLOVERDRC(QStringLiteral("short")));
    EXPECT_EQ(m_nm.leaves(), leaves + 1);
}

} // namespace
