#pragma once

#include "FakeHost.h"

#include "qv/device/QVDevCtlPetrel.h"
#include "qv/scannersim/ScannerSim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace qv::device::devtest {

inline std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A simulated scanner plugged into a simulated bus, a driver pointing at it and a device object.
template <typename Device = QVDevCtlPetrel> struct SimDeviceFixture : ::testing::Test {
    qv::ManualClock clock;
    scannersim::SimBus bus;
    FakeHost host;
    std::shared_ptr<scannersim::SimScanner> sim;
    std::unique_ptr<QVUSBDriver> driver;
    std::unique_ptr<Device> dev;

    void plug(scannersim::SimConfig cfg = scannersim::SimConfig()) {
        sim = std::make_shared<scannersim::SimScanner>(cfg, &clock);
        bus.plug(sim);
        driver = std::make_unique<QVUSBDriver>(bus, &host, &clock);
        driver->SetIDs(cfg.vendorId, cfg.productId);
        driver->SetLocationID(cfg.locationId);
        dev = std::make_unique<Device>(&host, &clock);
        ASSERT_EQ(dev->Initialize(driver.get()), QV_OK);
    }
    void open(scannersim::SimConfig cfg = scannersim::SimConfig()) {
        plug(cfg);
        ASSERT_EQ(dev->CreateDevice(), QV_OK);
    }
    // Starts a batch and waits for its outcome; the loop has finished once it reported, and joining
    // is done by the next Start or the release.
    void runBatch() {
        ASSERT_EQ(dev->Start(), QV_OK);
        ASSERT_TRUE(host.waitOutcome());
        for (int i = 0; i < 1000 && dev->Scanning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // As runBatch, for a batch that waits out one of its time limits: the clock is moved on by a
    // second each millisecond while it runs. Each step of such a wait gives the processor away, and
    // on a loaded machine thousands of them took minutes.
    void runBatchMovingTheClock() {
        ASSERT_EQ(dev->Start(), QV_OK);
        for (int i = 0; i < 600 && !host.waitOutcome(1); ++i)
            clock.advance(1.0);
        ASSERT_TRUE(host.waitOutcome());
        for (int i = 0; i < 1000 && dev->Scanning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    size_t countOpcode(uint8_t op) const {
        size_t n = 0;
        for (const auto& c : sim->cdbs())
            n += c[0] == op;
        return n;
    }
};

// A property of the given id holding a value of type T.
template <typename T> QV_PROP prop(uint16_t id, T v) {
    QV_PROP p{};
    p.id = id;
    p.value.set<T>(v);
    return p;
}
inline QV_PROP prop8(uint16_t id, uint8_t v) {
    return prop<uint8_t>(id, v);
}
inline QV_PROP prop16(uint16_t id, uint16_t v) {
    return prop<uint16_t>(id, v);
}
inline QV_PROP propD(uint16_t id, double v) {
    return prop<double>(id, v);
}

} // namespace qv::device::devtest
