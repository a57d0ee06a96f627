#pragma once

// A scanner of the newer generation on the simulated bus with its device object.

#include "PetrelFixture.h"

#include "qv/device/QVDevCtlCurlew.h"
#include "qv/testing/TestEnv.h"

#include <memory>
#include <vector>

namespace qv::device::devtest {

using scannersim::Family;
using scannersim::SimBus;
using scannersim::SimConfig;
using scannersim::SimScanner;

inline SimConfig curlewConfig(uint16_t pid, const char* name, const char* firmware = "0H10") {
    SimConfig c;
    c.family = Family::Curlew;
    c.productId = pid;
    c.productName = name;
    c.firmware = firmware;
    return c;
}
inline SimConfig robinConfig() {
    return curlewConfig(QVDevCtlCurlew::kRobin, "Quvindra Robin  ");
}
inline SimConfig ravenConfig(const char* firmware = "0H10") {
    return curlewConfig(QVDevCtlCurlew::kRaven, "Quvindra Raven  ", firmware);
}

// Plugs a scanner of the generation and binds a device object for its product id to it (any earlier
// one is released and unplugged first).
template <typename Host>
void plugCurlew(SimConfig cfg, SimBus& bus, Host& host, qv::ManualClock& clock,
                std::shared_ptr<SimScanner>& sim, std::unique_ptr<QVUSBDriver>& driver,
                std::unique_ptr<QVDevCtlCurlew>& dev) {
    if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
    dev.reset();
    driver.reset();
    if (sim) bus.unplug(sim);
    sim = std::make_shared<SimScanner>(cfg, &clock);
    bus.plug(sim);
    driver = std::make_unique<QVUSBDriver>(bus, &host, &clock);
    driver->SetIDs(cfg.vendorId, cfg.productId);
    driver->SetLocationID(cfg.locationId);
    dev = std::make_unique<QVDevCtlCurlew>(&host, &clock);
    dev->setProductID(cfg.productId);
    dev->SetHardwareType(CurlewModelOf(cfg.productId).hardwareType);
    ASSERT_EQ(dev->Initialize(driver.get()), QV_OK);
}

struct Curlew : SimDeviceFixture<QVDevCtlCurlew> {
    void SetUp() override { host.working = qv::testing::makeTempDir("scan"); }
    void TearDown() override {
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
    }
    void plugAs(SimConfig cfg) { plugCurlew(cfg, bus, host, clock, sim, driver, dev); }
    void openAs(SimConfig cfg) {
        plugAs(cfg);
        ASSERT_EQ(dev->CreateDevice(), QV_OK);
    }
    std::vector<uint8_t> lastCdb(uint8_t op) const {
        std::vector<uint8_t> last;
        for (const auto& c : sim->cdbs())
            if (c[0] == op) last = c;
        return last;
    }
    uint32_t settings(uint8_t face, uint16_t dpi, uint16_t paper, double w = 0, double h = 0) {
        const QV_PROP list[] = {prop8(PROP_SCAN_FACE, face), prop16(PROP_X_RES, dpi),
                                prop16(PROP_Y_RES, dpi),     prop16(PROP_PAPER_SIZE, paper),
                                propD(PROP_CUSTOM_WIDTH, w), propD(PROP_CUSTOM_HEIGHT, h)};
        return dev->WriteProps(list, 6);
    }
};

inline uint32_t be32(const std::vector<uint8_t>& v, size_t at) {
    return uint32_t(v[at]) << 24 | uint32_t(v[at + 1]) << 16 | uint32_t(v[at + 2]) << 8 | v[at + 3];
}

} // namespace qv::device::devtest
