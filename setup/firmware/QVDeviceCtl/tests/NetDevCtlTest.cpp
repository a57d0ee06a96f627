// The tool's network device control against the network scanner simulator: the opening with the
// interface check, identity, version decision and RED authentication, the reservation for the
// update, the scanner-side download and the update command of the telegram family, and the REST
// reservation and keep-alive of the Harrier.

#include "ConnTestSupport.h"

#include "QVNetworkComFrwk/QVNetworkComFrwk.h"
#include "QvSvcPCWIFI/Records.h"
#include "qv/Paths.h"
#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/QVFirmNetDevCtl.h"
#include "qv/netsim/RestPersona.h"
#include "qv/plist/QtPlist.h"

#include <QDir>

#include <array>

#include <gtest/gtest.h>

using namespace qv::firmware;
using conntest::Persona;

namespace {

// The home settings' user id, which the REST reservation names.
void writeHomeUserId(const QString& id) {
    const QString dir = QString::fromStdString(qv::paths::preferencesDir());
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(qv::plist::writePlist(dir + "/jp.co.quelt.QuvindraDazuSetting.plist",
                                      QVariantMap{{"Common", QVariantMap{{"UserID", id}}}},
                                      qv::plist::Format::Xml));
}

uint32_t be32At(const std::vector<uint8_t>& b, size_t at) {
    return b.size() < at + 4
               ? 0
               : uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

class NetDevCtl : public conntest::Fixture {
protected:
    qv::ManualClock clock;
    std::unique_ptr<QVFirmNetDevCtl> dev;

    void SetUp() override {
        conntest::Fixture::SetUp();
        g_isAllRed = false;
        g_bRedUpdateOK = false;
    }
    void TearDown() override {
        if (dev && dev->deviceOpen()) dev->ReleaseDevice(false);
        dev.reset();
        conntest::Fixture::TearDown();
    }
    // A scanner of `product` at `version`; the vendor page announces the server update, and the
    // eMMC update when asked.
    int addFirm(const char* product, const char* version, int16_t ifVersion = 5, bool emmc = false) {
        Persona p;
        p.interfaceVersion = ifVersion;
        p.tcp.inquiryName = product;
        p.tcp.inquiryRevision = version;
        p.tcp.vendorInquiry.assign(144, 0);
        p.tcp.vendorInquiry[122] = 0x40;
        if (emmc) p.tcp.vendorInquiry[130] = 0x80;
        return addScanner(p);
    }
    void make(int kind, const char* firmVer = "0M00") {
        finder = std::make_unique<QvSvcPCWIFIDeviceFinder>();
        dev = std::make_unique<QVFirmNetDevCtl>(finder.get(), nullptr, &clock);
        dev->setDevCtlType(uint16_t(kind));
        dev->setStartFile({{"FirmVer", firmVer}, {"FirmPath", "https://firmware.invalid/Falcon_0M00.bin"}});
    }
    uint32_t open(int i, QVariantMap extra = {}) {
        QVariantMap d = info(i);
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            d.insert(it.key(), it.value());
        return dev->CreateDevice(d, QString(), 30.0, conntest::recordEvent);
    }
    // A simulator of its own for each case of a table.
    void freshSimulator() {
        if (dev && dev->deviceOpen()) dev->ReleaseDevice(false);
        dev.reset();
        sim.reset();
        qv::netsim::NetScannerSim::Options o;
        std::tie(recvPort, o.searchPort) = nettest::useFreePortsAndInjectedPc();
        sim = std::make_unique<qv::netsim::NetScannerSim>(o);
    }
    std::vector<std::vector<uint8_t>> appRequests(uint32_t command) {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& r : requests(false))
            if (r.command() == command) out.push_back(r.bytes);
        return out;
    }
};

TEST_F(NetDevCtl, OldInterfaceIsRefusedUnsent) {
    const int i = addFirm("Quvindra Falcon ", "0L00", 4);
    make(kDevFalcon);
    EXPECT_EQ(open(i), kNetOldInterface);
    EXPECT_FALSE(dev->deviceOpen());
    EXPECT_EQ(sim->connectionsAccepted(i, false), 0);
    EXPECT_EQ(sim->connectionsAccepted(i, true), 0);
}

// The scanner's version against the start file's "FirmVer" (0M00): only an older one stays open.
TEST_F(NetDevCtl, VersionDecision) {
    struct Case {
        const char* version;
        int toolMode;
        uint32_t result;
        bool open;
    } cases[] = {{"0L00", 0, 0, true},
                 {"0M00", 0, kNetFirmSame, false},
                 {"0N00", 0, kNetFirmNewer, false},
                 {"0M00", 1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " mode " + std::to_string(c.toolMode));
        freshSimulator();
        const int i = addFirm("Quvindra Falcon ", c.version);
        make(kDevFalcon);
        dev->setToolUpdateMode(c.toolMode);
        EXPECT_EQ(open(i), c.result);
        EXPECT_EQ(dev->deviceOpen(), c.open);
        EXPECT_EQ(std::string(dev->firmwareRevision(), 4), c.version);
        // Closing gives the reservation back (the release telegram).
        // (The simulator records a request as it reads it, which may be after our call returned.)
        const size_t releases = c.open ? 0u : 1u;
        EXPECT_TRUE(conntest::eventually([&] { return appRequests(0x12).size() == releases; }));
        if (dev->deviceOpen()) dev->ReleaseDevice(false);
    }
}

TEST_F(NetDevCtl, IdentityChecks) {
    // Another model, three times asked, then closed.
    const int other = addFirm("Quvindra Kestrel", "0L00");
    make(kDevFalcon);
    EXPECT_EQ(open(other), 0xD0040002u);
    EXPECT_FALSE(dev->deviceOpen());
    size_t inquiries = 0;
    for (const auto& r : requests(true))
        if (r.opcode() == 0x12) ++inquiries;
    EXPECT_EQ(inquiries, 6u); // both pages, three times
}

TEST_F(NetDevCtl, ServerUpdateNotSupported) {
    Persona p;
    p.interfaceVersion = 5;
    p.tcp.inquiryName = "Quvindra Falcon ";
    p.tcp.inquiryRevision = "0L00";
    const int i = addScanner(p);
    make(kDevFalcon);
    EXPECT_EQ(open(i), 0xD00400E0u);
    EXPECT_FALSE(dev->deviceOpen());
}

TEST_F(NetDevCtl, RedModeWithoutStoredCodeStaysOpen) {
    const int i = addFirm("Quvindra Plover ", "0J00", 5, true);
    make(kDevPlover);
    EXPECT_EQ(open(i, {{"DeviceREDMode", 8}, {"SerialNo", "SIM0000001"}}), kFirmErrGeneral);
    EXPECT_TRUE(dev->deviceOpen());
    EXPECT_TRUE(dev->m_bEmmcUpdate);
    EXPECT_TRUE(g_isAllRed);
}

// The reservation for the update, the scanner-side download and the update command, whose target
// is 0 for a Plover in Red mode and 1 otherwise.
TEST_F(NetDevCtl, DownloadAndUpdateCommands) {
    struct Case {
        int kind;
        const char* product;
        bool emmc;
        uint32_t target;
    } cases[] = {{kDevFalcon, "Quvindra Falcon ", false, 1}, {kDevPlover, "Quvindra Plover ", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        freshSimulator();
        const int i = addFirm(c.product, "0L00", 5, c.emmc);
        make(c.kind);
        ASSERT_EQ(open(i), 0u);
        _QvSvcPCWIFI_FirmUpdateDownloadStatusInfo st{};
        EXPECT_EQ(dev->getDownloadStatus(&st), 0xD0010003u); // not reserved yet
        EXPECT_EQ(dev->doFirmUpdate(), 0xD0010003u);
        ASSERT_EQ(dev->CreateDeviceForFirmUp(), 0u);
        EXPECT_TRUE(dev->reservedForUpdate());
        ASSERT_EQ(dev->downloadFirmData(), 0u);
        EXPECT_TRUE(dev->dataHandedOver());
        ASSERT_EQ(dev->getDownloadStatus(&st), 0u);
        EXPECT_EQ(st.downloadStatus, 3u);
        ASSERT_EQ(dev->doFirmUpdate(), 0u);
        EXPECT_FALSE(dev->reservedForUpdate());
        EXPECT_FALSE(dev->deviceOpen());

        ASSERT_TRUE(conntest::eventually([&] { return appRequests(0x51).size() == 1; }));
        const auto downloads = appRequests(0x52);
        ASSERT_EQ(downloads.size(), 1u);
        EXPECT_EQ(be32At(downloads[0], 32), 1u);
        const std::string url(reinterpret_cast<const char*>(downloads[0].data()) + 48);
        EXPECT_EQ(url, "https://firmware.invalid/Falcon_0M00.bin");
        const auto updates = appRequests(0x51);
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_EQ(be32At(updates[0], 32), 2u);
        EXPECT_EQ(be32At(updates[0], 36), c.target);
    }
}

// The scanner's own download reported step by step, then the update, after which the scanner is
// back at the file's version; a refused update leaves the reservation.
TEST_F(NetDevCtl, DownloadStatusScriptAndRestartAtTheNewVersion) {
    Persona p;
    p.interfaceVersion = 5;
    p.tcp.inquiryName = "Quvindra Falcon ";
    p.tcp.inquiryRevision = "0L00";
    p.tcp.vendorInquiry.assign(144, 0);
    p.tcp.vendorInquiry[122] = 0x40;
    p.tcp.downloadScript = {{1, 1000, 100}, {1, 1000, 600}, {3, 1000, 1000}};
    p.tcp.updateStatus = -1;
    p.tcp.revisionAfterUpdate = "0M00";
    const int i = addScanner(p);
    make(kDevFalcon);
    ASSERT_EQ(open(i), 0u);
    ASSERT_EQ(dev->CreateDeviceForFirmUp(), 0u);
    ASSERT_EQ(dev->downloadFirmData(), 0u);
    std::vector<std::array<uint32_t, 3>> seen;
    for (int n = 0; n < 4; ++n) {
        _QvSvcPCWIFI_FirmUpdateDownloadStatusInfo st{};
        ASSERT_EQ(dev->getDownloadStatus(&st), 0u);
        seen.push_back({st.downloadStatus, st.totalDataSize, st.downloadedDataSize});
    }
    EXPECT_EQ(seen, (std::vector<std::array<uint32_t, 3>>{
                        {1, 1000, 100}, {1, 1000, 600}, {3, 1000, 1000}, {3, 1000, 1000}}));

    EXPECT_NE(dev->doFirmUpdate(), 0u);
    EXPECT_TRUE(dev->reservedForUpdate());
    EXPECT_TRUE(dev->deviceOpen());
    dev->ReleaseDevice(true);

    qv::netsim::TcpPersona tcp = sim->persona(i).tcp;
    tcp.updateStatus = 0;
    sim->setTcp(i, tcp);
    ASSERT_EQ(open(i), 0u);
    ASSERT_EQ(dev->CreateDeviceForFirmUp(), 0u);
    ASSERT_EQ(dev->doFirmUpdate(), 0u);
    EXPECT_EQ(open(i), kNetFirmSame) << "back at 0M00, the start file's version";
}

class NetDevCtlRest : public ::testing::Test {
protected:
    std::shared_ptr<qv::ManualClock> clock = std::make_shared<qv::ManualClock>();
    std::unique_ptr<qv::netsim::RestPersona> persona;
    std::unique_ptr<QvSvcPCWIFIDeviceFinder> finder;
    std::unique_ptr<QVFirmNetDevCtl> dev;

    static void SetUpTestSuite() { qv::netsim::ensureCoreApplication(); }
    void SetUp() override {
        qv::Clock::setShared(clock);
        g_isAllRed = false;
        g_bRedUpdateOK = false;
        writeHomeUserId("00ab12cd");
        persona = std::make_unique<qv::netsim::RestPersona>("0A00");
        finder = std::make_unique<QvSvcPCWIFIDeviceFinder>();
        dev = std::make_unique<QVFirmNetDevCtl>(finder.get(), nullptr, clock.get());
        dev->setDevCtlType(kDevHarrier);
        dev->setStartFile({{"FirmVer", "0A01"}});
    }
    void TearDown() override {
        if (dev && dev->deviceOpen()) dev->ReleaseDevice(true);
        dev.reset();
        persona.reset();
        qv::Clock::setShared(nullptr);
    }
    size_t keepAlives() { return persona->peer().requestsTo("/api/v2/device-info/hardware-status").size(); }
    bool keepAlivesBecome(size_t n) {
        return conntest::eventually([&] { return keepAlives() == n; }, 5000);
    }
};

TEST_F(NetDevCtlRest, OpenReserveAgainAndKeepAlive) {
    ASSERT_EQ(dev->CreateDevice({{"Ip", persona->address()}}, QString(), 30.0, nullptr), 0u);
    EXPECT_TRUE(dev->deviceOpen());
    EXPECT_TRUE(dev->restKeepAliveRunning());
    EXPECT_EQ(std::string(dev->firmwareRevision(), 4), "0A00");

    // Held from before: the lock fails, the unlock and the second lock take it.
    ASSERT_EQ(dev->CreateDeviceForFirmUp(), 0u);
    ASSERT_EQ(dev->CreateDeviceForFirmUp(), 0u);
    EXPECT_TRUE(dev->reservedForUpdate());
    EXPECT_TRUE(persona->state().locked);

    // The first keep-alive about 5 s after the start, then every 10 s.
    ASSERT_TRUE(clock->waitForWaiters(1));
    clock->advance(4.9);
    ASSERT_TRUE(clock->waitForWaiters(1));
    EXPECT_EQ(keepAlives(), 0u);
    clock->advance(0.1);
    EXPECT_TRUE(keepAlivesBecome(1));
    ASSERT_TRUE(clock->waitForWaiters(1));
    clock->advance(9.9);
    ASSERT_TRUE(clock->waitForWaiters(1));
    EXPECT_EQ(keepAlives(), 1u);
    clock->advance(0.1);
    EXPECT_TRUE(keepAlivesBecome(2));

    // The release unlocks, stops the keep-alive and ends the session.
    ASSERT_EQ(dev->ReleaseDevice(true), 0u);
    EXPECT_FALSE(dev->restKeepAliveRunning());
    EXPECT_FALSE(persona->state().locked);
    EXPECT_TRUE(persona->state().sessionId.isEmpty());
    EXPECT_EQ(dev->ReleaseDevice(true), 0xD0010003u);
}

TEST_F(NetDevCtlRest, SameVersionClosesAgain) {
    dev->setStartFile({{"FirmVer", "0A00"}});
    EXPECT_EQ(dev->CreateDevice({{"Ip", persona->address()}}, QString(), 30.0, nullptr), kNetFirmSame);
    EXPECT_FALSE(dev->deviceOpen());
    EXPECT_FALSE(dev->restKeepAliveRunning());
    EXPECT_TRUE(persona->state().sessionId.isEmpty());
}

} // namespace
