// The search for scanners and the possession by address, against network scanner personas in 127/8
// (unicast discovery, so no broadcast leaves the machine).
#include "NetTestSupport.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltNetDriver.h"
#include "wifitool/QueltNetSetting.h"

#include "QvSvcPCWIFI/Defaults.h"
#include "qv/netsim/NetScannerSim.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using qv::netsim::NetScannerSim;
using qv::netsim::Persona;

namespace {

QVariantMap entry(const QString& mac, const QString& product, int status2 = 0, int type = 48) {
    return {{"MacAddress", mac}, {"ProductID", product}, {"ConnectStatus2", status2}, {"Type", type}};
}

TEST(NetSearchFilterTest, TargetsWithoutRepeatsUpTo32) {
    QVariantList list;
    QueltNetSetting::addTargets({entry("m1", "Quvindra Robin  "), entry("m2", "Quvindra Finch  "),
                                 entry("m3", "Quvindra Raven  ", 1), entry("m4", "Quvindra Lark   ", 0, 49),
                                 entry("m5", "Quvindra Plover ")},
                                &list);
    ASSERT_EQ(list.size(), 1);
    // The same scanner in the next fetch is not added again.
    QueltNetSetting::addTargets({entry("m1", "Quvindra Robin  "), entry("m6", "Quvindra Lark   ")}, &list);
    ASSERT_EQ(list.size(), 2);
    QVariantList many;
    for (int i = 0; i < 40; ++i)
        many.append(entry(QStringLiteral("x%1").arg(i), "Quvindra Raven  "));
    QueltNetSetting::addTargets(many, &list);
    EXPECT_EQ(list.size(), 32);
    EXPECT_EQ(list.last().toMap().value("MacAddress").toString(), "x29");
    EXPECT_TRUE(QueltNetSetting::isTargetWithPLOVER("Quvindra Plover "));
    EXPECT_FALSE(QueltNetSetting::isTarget("Quvindra Plover "));
    EXPECT_FALSE(QueltNetSetting::isListed("m1", {}));
}

class NetSearchTest : public ::testing::Test {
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
        QueltNetDriver::sharedInstance().resetFramework();
    }
    void TearDown() override {
        QueltNetSetting::CancelSearchScanner();
        QueltNetDriver::sharedInstance().releaseDevice(1);
        QueltNetDriver::sharedInstance().resetFramework();
        m_sim.reset();
        QvSvcPCWIFIHostInfo::setInterfaceProvider(nullptr);
        QvSvcPCWIFIDefaults::setOverrides({});
        QueltGlobal::shared().resetForTests();
    }
    void addPersona(Persona p) {
        const int i = m_sim->addPersona(p);
        ASSERT_GE(i, 0);
        ASSERT_TRUE(m_sim->startTcp(i));
        m_sim->start();
    }
    // Waits (bounded, scaled by the tree's slowdown) until the driver's found list has an entry.
    bool waitForReply() {
        const int scale = std::max(1, qEnvironmentVariableIntValue("QV_CHECKER_SLOWDOWN"));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10 * scale);
        while (std::chrono::steady_clock::now() < end) {
            QVariantList found;
            QueltNetDriver::sharedInstance().getSearchScanner(&found);
            if (!found.isEmpty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    uint16_t m_recvPort = 0;
    std::unique_ptr<NetScannerSim> m_sim;
};

TEST_F(NetSearchTest, UnsupportedModelIsOnlyInTheFullList) {
    Persona p;
    p.productId = "Quvindra Finch  ";
    addPersona(p);
    ASSERT_EQ(QueltNetSetting::StartSearchWifiScanner(1, "127.0.0.2", 0.5, 3, true), 0);
    ASSERT_TRUE(waitForReply()) << "no search reply from 127.0.0.2 within the wait";
    QVariantList all;
    ASSERT_EQ(QueltNetSetting::GetSearchScannerAll(&all), 0);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].toMap().value("ProductID").toString(), "Quvindra Finch  ");
    ASSERT_EQ(QueltNetSetting::StartSearchWifiScanner(1, "127.0.0.2", 0.5, 3, true), 0);
    ASSERT_TRUE(waitForReply()) << "no second search reply within the wait";
    QVariantList targets;
    ASSERT_EQ(QueltNetSetting::GetSearchScanner(&targets), 0);
    EXPECT_TRUE(targets.isEmpty());
    EXPECT_EQ(QueltNetSetting::StartSearchWifiScanner(1, "", 0.5, 3, true),
              QueltNetSetting::kBadSearchArgument);
    EXPECT_EQ(QueltNetSetting::StartSearchWifiScanner(3, "127.0.0.2", 0.5, 3, true),
              QueltNetSetting::kBadSearchArgument);
}

TEST_F(NetSearchTest, SilentAddressGivesNineAfterTheTimeOut) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(QueltNetSetting::InitScanner(1, "127.0.0.99", QString(), QString(), 0.5, 3), 9);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(QueltNetDriver::sharedInstance().theKeepAlive());
}

TEST_F(NetSearchTest, PossessionJudgesTheFoundScanner) {
    struct Case {
        const char* product;
        uint16_t deviceStatus;
        int16_t status1;
        int64_t code;
    } const cases[] = {{"Quvindra Robin  ", 5, 1, 0},
                       {"Quvindra Robin  ", 5, 0, 50},
                       {"Quvindra Finch  ", 0, 0, 40},
                       {"Quvindra Plover ", 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.product << " status " << c.deviceStatus << "/" << c.status1);
        TearDown();
        SetUp();
        Persona p;
        p.productId = c.product;
        p.deviceStatus = c.deviceStatus;
        p.connectStatus1 = c.status1;
        addPersona(p);
        EXPECT_EQ(QueltNetSetting::InitScanner(5, "127.0.0.2", QString(), "1A2B", 0.5, 3), c.code);
        QueltNetDriver& d = QueltNetDriver::sharedInstance();
        EXPECT_EQ(d.theKeepAlive(), c.code == 0);
        EXPECT_EQ(d.theDeviceName(), c.code == 0 ? QString(c.product) : QString(""));
    }
}

// The direct-connection set-up reserves the first scanner of a list it was given, without a search.
TEST_F(NetSearchTest, PloverSetUpReservesTheGivenScanner) {
    struct Case {
        bool noReserve;
        uint16_t deviceStatus;
        int16_t status1, status2;
        int64_t code;
    } const cases[] = {{true, 5, 1, 0, 0}, {false, 0, 0, 0, 0}, {true, 0, 0, 1, 22}, {false, 5, 0, 0, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "no reserve " << c.noReserve << ", status " << c.deviceStatus
                                        << "/" << c.status1 << "/" << c.status2);
        TearDown();
        SetUp();
        Persona p;
        p.productId = "Quvindra Plover ";
        p.deviceStatus = c.deviceStatus;
        p.connectStatus1 = c.status1;
        p.connectStatus2 = c.status2;
        addPersona(p);
        QueltNetDriver& d = QueltNetDriver::sharedInstance();
        ASSERT_EQ(d.startSearchWifiScanner(1, "127.0.0.2", 0.5, 3, true), 0u);
        ASSERT_TRUE(waitForReply()) << "no search reply from 127.0.0.2 within the wait";
        QVariantList found;
        ASSERT_EQ(d.getSearchScanner(&found), 0u);
        d.cancelSearchScanner();
        const size_t searches = m_sim->received().size();

        EXPECT_EQ(QueltNetSetting::InitScannerPLOVERSetUp(found, "pass", "1A2B", c.noReserve), c.code);
        EXPECT_EQ(m_sim->received().size(), searches) << "no search of its own";
        EXPECT_EQ(d.theKeepAlive(), c.code == 0);
        EXPECT_EQ(d.theDeviceName(), c.code == 0 ? QString("Quvindra Plover ") : QString(""));
        const auto info = QueltGlobal::shared().theNetRedConnectScannerInfo.get();
        if (c.code == 0 && c.noReserve) {
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->value("ScannerInfo").toMap().value("MacAddress"),
                      found.first().toMap().value("MacAddress"));
            EXPECT_EQ(info->value("Password").toString(), "pass");
            EXPECT_EQ(info->value("HostId").toString(), "1A2B");
        } else {
            EXPECT_EQ(info, nullptr);
        }
    }
    QueltNetDriver::sharedInstance().releaseDevice(1);
    // Without a scanner the framework refuses the reservation.
    EXPECT_EQ(QueltNetSetting::InitScannerPLOVERSetUp({}, "pass", QString(), true), 0x30001);
    EXPECT_FALSE(QueltNetDriver::sharedInstance().theKeepAlive());
    EXPECT_EQ(QueltGlobal::shared().theNetRedConnectScannerInfo.get(), nullptr);
}

} // namespace

namespace {

// A broadcast search inside a private network namespace (so that 255.255.255.255 never leaves the
// machine): 33 scanners of a supported model answer, twice; the search list keeps 32, once each.
TEST(NetBroadcastSearchTest, RepeatedRepliesAreListedOnceAndAt32) {
    if (!nettest::enterPrivateNetworkNamespace()) GTEST_SKIP() << "no private network namespace here";
    static int argc = 1;
    static char name[] = "wifitool-net-tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    NetScannerSim::Options o;
    std::tie(std::ignore, o.searchPort) = nettest::useFreePortsAndInjectedPc();
    o.listenBroadcast = true;
    NetScannerSim sim(o);
    for (int i = 0; i < 33; ++i) {
        Persona p;
        p.address = "127.0.0." + std::to_string(2 + i);
        p.mac = {0x02, 0, 0, 0, 0x01, uint8_t(i)};
        sim.addPersona(p);
    }
    sim.start();
    QueltNetDriver::sharedInstance().resetFramework();
    const int scale = std::max(1, qEnvironmentVariableIntValue("QV_CHECKER_SLOWDOWN"));
    QVariantList list;
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(QueltNetSetting::StartSearchWifiScanner(0, QString(), 0.05, 2, true), 0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10 * scale);
        while (std::chrono::steady_clock::now() < end && list.size() < 32) {
            QueltNetSetting::GetSearchScanner(&list);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(list.size(), 32) << "round " << round << ": " << list.size() << " listed within the wait";
        // Replies that come in later are all repeats or the 33rd: the list stays as it is.
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            QueltNetSetting::GetSearchScanner(&list);
        }
        EXPECT_EQ(list.size(), 32);
        QStringList macs;
        for (const QVariant& v : list)
            macs << v.toMap().value("MacAddress").toString();
        macs.removeDuplicates();
        EXPECT_EQ(macs.size(), 32);
        list.clear();
    }
    QueltNetSetting::CancelSearchScanner();
    QueltNetDriver::sharedInstance().resetFramework();
    QvSvcPCWIFIHostInfo::setInterfaceProvider(nullptr);
    QvSvcPCWIFIDefaults::setOverrides({});
}

} // namespace
