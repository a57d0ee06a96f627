// The overhead scanner's firmware commands against the simulated overhead scanner and the firmware
// persona.

#include "qv/firmware/FirmScanHost.h"
#include "qv/firmware/QVDevCtlGannet.h"

#include "qv/Clock.h"
#include "qv/device/QVUSBDriver.h"
#include "qv/scannersim/FlashPersona.h"
#include "qv/scannersim/ScannerSim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace qv;
using namespace qv::device;
using namespace qv::firmware;
using namespace qv::scannersim;

namespace {

struct GannetFirm : ::testing::Test {
    ManualClock clock;
    SimBus bus;
    FirmScanHost host;
    std::shared_ptr<SimScanner> sim;
    std::shared_ptr<FlashPersona> flash;
    std::unique_ptr<QVUSBDriver> driver;
    std::unique_ptr<firmware::QVDevCtlGannet> dev;

    void SetUp() override {
        SimConfig c;
        c.family = Family::Overhead;
        c.productId = device::QVDevCtlGannet::kProductIdB;
        c.productName = device::QVDevCtlGannet::kProductName;
        sim = std::make_shared<SimScanner>(c, &clock);
        flash = std::make_shared<FlashPersona>(160);
        sim->setExtension(flash);
        bus.plug(sim);
        driver = std::make_unique<QVUSBDriver>(bus, &host, &clock);
        driver->SetIDs(c.vendorId, c.productId);
        driver->SetLocationID(c.locationId);
        dev = std::make_unique<firmware::QVDevCtlGannet>(&host, &clock);
        dev->SetHardwareType(40);
        ASSERT_EQ(dev->Initialize(driver.get()), QV_OK);
    }
    void TearDown() override {
        if (dev->DeviceOpened()) dev->ReleaseDevice();
    }
    std::vector<uint8_t> lastCdb() const {
        const auto all = sim->cdbs();
        return std::vector<uint8_t>(all.back().begin(), all.back().begin() + 6);
    }
};

} // namespace

TEST_F(GannetFirm, ClosedDeviceSendsNothing) {
    uint8_t version[64];
    EXPECT_EQ(dev->GetFirmVersion(version), QV_ERR_NOT_OPEN);
    EXPECT_EQ(dev->FlashWriteStart(), QV_ERR_NOT_OPEN);
    EXPECT_TRUE(sim->cdbs().empty());
}

TEST_F(GannetFirm, FirmwareCommands) {
    sim->setUnitBusyPolls(3);
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    FlashBlock block;
    block.sizeKiB = 32, block.kind = 0x00, block.version = 0x0105;
    flash->addBlock(block);
    flash->addBlock(block);
    flash->setMainVersion("0A05");

    uint8_t version[64] = {0};
    ASSERT_EQ(dev->GetFirmVersion(version), QV_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(version), 4), "0A05");

    ASSERT_EQ(dev->FlashWriteStart(), QV_OK);
    std::vector<uint8_t> data(32 * 1024);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 13);
    ASSERT_EQ(dev->FlashWriteByUnit(data.data(), 1, 32), QV_OK);
    EXPECT_EQ(lastCdb(), (std::vector<uint8_t>{0x1D, 0, 0, 0x80, 0x08, 0}));
    const auto sent = flash->received().back().params;
    ASSERT_EQ(sent.size(), 32776u);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 8),
              (std::vector<uint8_t>{0xFB, 0x00, 0x01, 0x20, 0, 0, 0, 0}));
    EXPECT_EQ(flash->blocks()[1].data, data);

    std::vector<uint8_t> back(16 * 1024, 0);
    ASSERT_EQ(dev->FlashReadByUnit(back.data(), 1, 16), QV_OK);
    EXPECT_EQ(lastCdb(), (std::vector<uint8_t>{0x1C, 0, 0, 0x40, 0, 0}));
    EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin()));
    EXPECT_EQ(dev->FlashWriteByUnit(data.data(), 1, 64), QV_ERR_BAD_ARGUMENT);

    auto record = std::make_unique<FLASHDATA>();
    std::memset(record.get(), 0, sizeof *record);
    ASSERT_EQ(dev->FlashInformationRead(record.get()), QV_OK);
    EXPECT_EQ(record->count, 2);
    EXPECT_EQ(record->entries[1].version(), 0x0105);
    ASSERT_EQ(dev->FlashInformationSend(record.get()), QV_OK);
    EXPECT_EQ(lastCdb(), (std::vector<uint8_t>{0x1D, 0, 0, 0x09, 0x52, 0}));
    const auto info = flash->sentInformation();
    ASSERT_EQ(info.size(), 2386u);
    EXPECT_EQ(info[0], 0xFB);
    EXPECT_EQ(info[1], 0x01);
    ASSERT_EQ(dev->FlashWriteEnd(), QV_OK);
}

TEST_F(GannetFirm, ErrorJudgement) {
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    const struct {
        uint8_t key, asc, ascq;
        uint32_t code;
    } cases[] = {{2, 4, 1, QV_ERR_NOT_READY}, {5, 0x24, 0, 0xD0040012}};
    for (const auto& c : cases) {
        sim->forceCheckCondition(c.key, c.asc, c.ascq);
        const uint32_t rc = dev->TestUnitReady();
        ASSERT_EQ(rc, QV_ERR_STATUS_NOT_GOOD);
        EXPECT_EQ(dev->DoCheckReturnError(rc), c.code) << int(c.key);
    }
    EXPECT_EQ(dev->DoCheckReturnError(0), 0u);
}
