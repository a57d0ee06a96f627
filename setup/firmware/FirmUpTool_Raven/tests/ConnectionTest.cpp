// The controller's connection: USB arrival and removal against the scanner simulator (the product
// table by start mode, a second scanner, a scanner another program holds, the wizard's first page),
// and the network scanner against the network scanner simulator (refused products, connect and
// disconnect, the status from the network hardware status, the signal and the version check).

#include "ConnTestSupport.h"

#include "qv/device/QVUSBDriver.h"
#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/FirmScanHost.h"
#include "qv/firmware/QVFirmController.h"
#include "qv/scannersim/FlashPersona.h"
#include "qv/scannersim/ScannerSim.h"

#include <gtest/gtest.h>

using namespace qv::firmware;
using qv::scannersim::Family;
using qv::scannersim::FlashPersona;
using qv::scannersim::SimBus;
using qv::scannersim::SimConfig;
using qv::scannersim::SimScanner;

namespace {

constexpr uint32_t kLocationA = 0x14100000, kLocationB = 0x14200000;

SimConfig usbScanner(uint16_t pid, const char* name, uint32_t location = kLocationA) {
    SimConfig c;
    c.family = Family::Curlew;
    c.productId = pid;
    c.productName = name;
    c.firmware = "0A00";
    c.locationId = location;
    return c;
}

class UsbConnection : public ::testing::Test {
protected:
    qv::ManualClock clock;
    SimBus bus;
    FirmScanHost host;
    std::vector<std::shared_ptr<SimScanner>> scanners;
    std::unique_ptr<QVFirmController> ctl;

    void make(int deviceType, int startMode) {
        ctl = std::make_unique<QVFirmController>(deviceType, &clock);
        ctl->setStartMode(startMode);
        ctl->setUsbDriver(std::make_unique<qv::device::QVUSBDriver>(bus, &host, &clock));
        ctl->setCrossedFirstView(true);
    }
    std::shared_ptr<SimScanner> plug(const SimConfig& cfg) {
        auto sim = std::make_shared<SimScanner>(cfg, &clock);
        sim->setExtension(std::make_shared<FlashPersona>(1084));
        bus.plug(sim);
        scanners.push_back(sim);
        return sim;
    }
    // What the USB notification client does on an arrival or a removal.
    uint32_t arrive(const SimConfig& cfg) {
        ctl->usbDriver()->SetIDs(cfg.vendorId, cfg.productId);
        ctl->usbDriver()->SetLocationID(cfg.locationId);
        return ctl->deviceChange(true, ctl->usbDriver());
    }
    uint32_t remove(uint32_t location) {
        ctl->usbDriver()->SetLocationID(location);
        return ctl->deviceChange(false, ctl->usbDriver());
    }
    bool ravenOpen() const { return ctl->ravenDevCtl() && ctl->ravenDevCtl()->DeviceOpened(); }
};

TEST_F(UsbConnection, ArrivalBeforeTheFirstNextIsIgnoredThenOpened) {
    make(kDevRaven, 2);
    ctl->setCrossedFirstView(false);
    const SimConfig cfg = usbScanner(0x132B, "Quvindra Raven  ");
    plug(cfg);
    EXPECT_EQ(arrive(cfg), 0u);
    EXPECT_EQ(ctl->ravenDevCtl(), nullptr);
    ctl->setCrossedFirstView(true);
    EXPECT_EQ(arrive(cfg), 0u);
    EXPECT_TRUE(ravenOpen());
    EXPECT_TRUE(ctl->deviceConnected());
    EXPECT_EQ(ctl->connectingDeviceLocationID(), kLocationA);

    // Another location going away changes nothing; the connected one releases the scanner.
    EXPECT_EQ(remove(kLocationB), kFirmErrGeneral);
    EXPECT_TRUE(ravenOpen());
    EXPECT_EQ(remove(kLocationA), 0u);
    EXPECT_FALSE(ravenOpen());
    EXPECT_FALSE(ctl->deviceConnected());
    EXPECT_EQ(ctl->connectingDeviceLocationID(), 0u);
    EXPECT_EQ(ctl->currentScannerStatus(), 0);
}

// Which products a run accepts, by its device type and start mode.
TEST_F(UsbConnection, ProductTableByStartMode) {
    struct Case {
        int type, mode;
        uint16_t pid;
        const char* name;
        bool opened;
    } cases[] = {{kDevRaven, 1, 0x13F3, "Quvindra Raven  ", false},
                 {kDevRaven, 2, 0x132B, "Quvindra Raven  ", true},
                 {kDevRaven, 4, 0x132B, "Quvindra Raven  ", false},
                 {kDevOsprey, 2, 0x03C7, "Quvindra Osprey ", false},
                 {kDevFalcon, 2, 0x132B, "Quvindra Raven  ", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " mode " + std::to_string(c.mode) + " pid " +
                     std::to_string(c.pid));
        make(c.type, c.mode);
        const SimConfig cfg = usbScanner(c.pid, c.name);
        auto sim = plug(cfg);
        const uint32_t rc = arrive(cfg);
        if (c.opened) {
            EXPECT_EQ(rc, 0u);
            EXPECT_TRUE(ravenOpen());
        } else {
            EXPECT_EQ(rc, kFirmErrGeneral);
            EXPECT_EQ(ctl->currentScannerStatus(), 5);
            EXPECT_EQ(ctl->ravenDevCtl(), nullptr);
        }
        ctl.reset();
        bus.unplug(sim);
    }
}

TEST_F(UsbConnection, ASecondScannerGivesStatus2AndTheFirstIsReleased) {
    make(kDevRaven, 2);
    const SimConfig first = usbScanner(0x132B, "Quvindra Raven  ", kLocationA);
    const SimConfig second = usbScanner(0x132B, "Quvindra Raven  ", kLocationB);
    plug(first);
    plug(second);
    ASSERT_EQ(arrive(first), 0u);
    ASSERT_TRUE(ravenOpen());
    EXPECT_EQ(arrive(second), kFirmErrGeneral);
    EXPECT_EQ(ctl->currentScannerStatus(), 2);
    EXPECT_FALSE(ravenOpen());
    EXPECT_FALSE(ctl->deviceConnected());
    // While the status is 2, arrivals are not looked at.
    EXPECT_EQ(arrive(first), 0u);
    EXPECT_FALSE(ravenOpen());
}

TEST_F(UsbConnection, AScannerHeldByAnotherProgramIsTriedFiveMoreTimesThenKeptBusy) {
    make(kDevRaven, 2);
    const SimConfig cfg = usbScanner(0x132B, "Quvindra Raven  ");
    auto sim = plug(cfg);
    sim->setBusyOpens(-1);
    const uint64_t before = clock.sleptMicros();
    EXPECT_EQ(arrive(cfg), 0xD0010004u);
    EXPECT_EQ(sim->busyOpenAnswers(), 6);
    EXPECT_GE(clock.sleptMicros() - before, 5 * 500'000u);
    EXPECT_EQ(ctl->currentScannerStatus(), 4);
    EXPECT_EQ(ctl->busyLocations(), QList<uint32_t>{kLocationA});
    EXPECT_FALSE(ravenOpen());

    // Let go in time: the fourth retry opens it.
    ctl->busyLocations().clear();
    ctl->setScannerStatus(0);
    sim->setBusyOpens(4);
    EXPECT_EQ(arrive(cfg), 0u);
    EXPECT_TRUE(ravenOpen());
    EXPECT_EQ(ctl->connectingDeviceLocationID(), kLocationA);
}

class WifiConnection : public conntest::Fixture {
protected:
    qv::ManualClock clock;
    std::unique_ptr<QVFirmController> ctl;

    void SetUp() override {
        conntest::Fixture::SetUp();
        g_isAllRed = false;
        g_bRedUpdateOK = false;
    }
    void TearDown() override {
        ctl.reset();
        conntest::Fixture::TearDown();
    }
    int addFalcon(std::vector<uint8_t> status = {}, const char* version = "0L00") {
        conntest::Persona p;
        p.productId = "Quvindra Falcon ";
        p.interfaceVersion = 5;
        p.tcp.inquiryName = "Quvindra Falcon ";
        p.tcp.inquiryRevision = version;
        p.tcp.vendorInquiry.assign(144, 0);
        p.tcp.vendorInquiry[122] = 0x40;
        p.tcp.hardwareStatus = std::move(status);
        return addScanner(p);
    }
    void make(int type = kDevFalcon) {
        ctl = std::make_unique<QVFirmController>(type, &clock);
        UpdateFileInputs in;
        in.deviceType = type;
        in.startFile = {{"FirmVer", "0M00"}};
        ctl->setUpdateFileInputs(in);
    }
};

TEST_F(WifiConnection, AnotherProductIsRefusedWithStatus5) {
    make();
    QVariantMap info{{"ProductID", "Quvindra Kestrel"}, {"Ip", "127.0.0.2"}};
    EXPECT_EQ(ctl->deviceChangeForWifi(true, info, QString()), 0u);
    EXPECT_EQ(ctl->currentScannerStatus(), 5);
    EXPECT_EQ(ctl->networkDevCtl(), nullptr);
    EXPECT_EQ(ctl->deviceChangeForWifi(true, {}, QString()), kFirmErrGeneral);
}

TEST_F(WifiConnection, ConnectCheckAndDisconnect) {
    const int i = addFalcon();
    make();
    ASSERT_EQ(ctl->deviceChangeForWifi(true, info(i), QString()), 0u);
    ASSERT_NE(ctl->networkDevCtl(), nullptr);
    EXPECT_TRUE(ctl->networkDevCtl()->deviceOpen());
    EXPECT_TRUE(ctl->deviceConnected());
    EXPECT_EQ(ctl->getCurrentScannerStatusForWifi(), 1);
    EXPECT_EQ(ctl->checkFirmVersion(), 0); // 0L00, not the start file's 0M00
    EXPECT_EQ(ctl->getWifiScannerIntensity(), 1);
    EXPECT_EQ(ctl->deviceChangeForWifi(false, info(i), QString()), 0u);
    EXPECT_FALSE(ctl->networkDevCtl()->deviceOpen());
    EXPECT_FALSE(ctl->deviceConnected());
    EXPECT_EQ(ctl->getWifiScannerIntensity(), -1);
}

TEST_F(WifiConnection, AScannerAtTheFilesVersionIsClosedAgain) {
    const int i = addFalcon({}, "0M00");
    make();
    EXPECT_EQ(ctl->deviceChangeForWifi(true, info(i), QString()), kNetFirmSame);
    EXPECT_FALSE(ctl->deviceConnected());
}

// The network hardware status (byte 16: 5 another computer, 4 busy, 3 network update, 6 mobile,
// 0 third busy; byte 20 bit 7 the panel setting) gives the scanner status.
TEST_F(WifiConnection, StatusFromTheNetworkHardwareStatus) {
    struct Case {
        uint8_t byte16, byte20;
        int status;
        uint64_t slept;
    } cases[] = {{0x20, 0, 7, 0},  {0x10, 0, 7, 4'000'000}, {0x08, 0, 10, 0}, {0x40, 0, 3, 0},
                 {0x01, 0, 13, 0}, {0x00, 0x80, 14, 0},     {0x00, 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.byte16) + "/" + std::to_string(c.byte20));
        ctl.reset();
        sim.reset();
        qv::netsim::NetScannerSim::Options o;
        std::tie(recvPort, o.searchPort) = nettest::useFreePortsAndInjectedPc();
        sim = std::make_unique<qv::netsim::NetScannerSim>(o);
        std::vector<uint8_t> status(48, 0);
        status[16] = c.byte16;
        status[20] = c.byte20;
        const int i = addFalcon(status);
        make();
        ASSERT_EQ(ctl->deviceChangeForWifi(true, info(i), QString()), 0u);
        const uint64_t before = clock.sleptMicros();
        EXPECT_EQ(ctl->getCurrentScannerStatusForWifi(), c.status);
        EXPECT_EQ(ctl->deviceConnected(), c.status == 1);
        EXPECT_EQ(clock.sleptMicros() - before, c.slept);
    }
}

} // namespace
