#pragma once

// A simulated scanner with the firmware persona on a simulated bus, a driver and the tool's device
// object over it.

#include "qv/firmware/FirmScanHost.h"
#include "qv/firmware/QVDevCtlRaven.h"

#include "qv/Clock.h"
#include "qv/device/QVUSBDriver.h"
#include "qv/scannersim/FlashPersona.h"
#include "qv/scannersim/ScannerSim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace qv::firmware::fwtest {

using namespace qv;
using namespace qv::device;
using namespace qv::scannersim;

struct Raven : ::testing::Test {
    ManualClock clock;
    SimBus bus;
    FirmScanHost host;
    std::shared_ptr<SimScanner> sim;
    std::shared_ptr<FlashPersona> flash;
    std::unique_ptr<QVUSBDriver> driver;
    std::unique_ptr<QVDevCtlRaven> dev;
    // The entries of the information record the persona answers with (the model's record form).
    size_t personaCapacity = 1084;

    static SimConfig config(uint16_t pid = 0x132B, const char* name = "Quvindra Raven  ") {
        SimConfig c;
        c.family = Family::Curlew;
        c.productId = pid;
        c.productName = name;
        c.firmware = "0A00";
        return c;
    }
    void plug(SimConfig cfg = config(), int type = 16) {
        dev.reset();
        driver.reset();
        sim = std::make_shared<SimScanner>(cfg, &clock);
        flash = std::make_shared<FlashPersona>(personaCapacity);
        sim->setExtension(flash);
        bus.plug(sim);
        driver = std::make_unique<QVUSBDriver>(bus, &host, &clock);
        driver->SetIDs(cfg.vendorId, cfg.productId);
        driver->SetLocationID(cfg.locationId);
        dev = std::make_unique<QVDevCtlRaven>(&host, &clock, type);
        ASSERT_EQ(dev->Initialize(driver.get()), QV_OK);
    }
    void open(SimConfig cfg = config(), int type = 16) {
        plug(cfg, type);
        ASSERT_EQ(dev->CreateDevice(), QV_OK);
        ASSERT_TRUE(dev->LockDeviceRetry());
    }
    void TearDown() override {
        if (dev && dev->DeviceOpened()) {
            dev->UnlockDeviceNow();
            dev->ReleaseDevice();
        }
    }
    // The last command descriptor block, in the six bytes this command set uses.
    std::vector<uint8_t> lastCdb() const {
        const auto all = sim->cdbs();
        if (all.empty()) return {};
        return std::vector<uint8_t>(all.back().begin(),
                                    all.back().begin() + std::min<size_t>(6, all.back().size()));
    }
    std::vector<FlashPersona::Received> sentAfter(size_t before) const {
        auto all = flash->received();
        return std::vector<FlashPersona::Received>(all.begin() + long(before), all.end());
    }
    // A block work buffer of `units` KiB whose data bytes count up.
    static std::vector<uint8_t> workBuffer(uint32_t units) {
        std::vector<uint8_t> b(8 + units * 1024 + 1, 0);
        for (uint32_t i = 0; i < units * 1024; ++i)
            b[8 + i] = uint8_t(i * 7 + i / 1024);
        return b;
    }
};

} // namespace qv::firmware::fwtest
