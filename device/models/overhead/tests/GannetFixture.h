/*
 * Sets up an overhead scanner entirely in software: a simulated scanner on a simulated bus, a USB
 * driver and the device object under test, with one host object that also answers as the page
 * loop's session. plug() builds these from the bus upwards and stops before CreateDevice(), which
 * open() adds; newDevice() swaps the device object alone, leaving scanner and driver in place.
 * Scanner, driver and device share one manual clock.
 */
#pragma once

#include "FakePrimitives.h"
#include "PetrelFixture.h"

#include "qv/device/QVDevCtlGannet.h"
#include "qv/scannersim/OverheadPersona.h"
#include "qv/testing/TestEnv.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace qv::device::devtest {

// A scan session that also plays the overhead scanner's side of it.
class GannetHost : public FakeHost, public QVGannetHost, public QVOverheadSession {
public:
    // --- the overhead page loop's session
    bool timerScanMode() override { return timerMode; }
    // Returned by reference, so the page loop and the test work on the same atomic: the test
    // stores its request bits here and can later see whether they were cleared.
    std::atomic<int>& timerScanFlag() override { return flag; }
    bool checkTurnedPage() override { return turnedPageOption; }
    void clearCheckTurnedPage() override { turnedPageOption = false; }
    bool checkReflection() override { return reflection; }
    int timerScanStopFlag() override { return 0; }
    uint32_t overheadContinuousScanSetting() override { return continuous; }
    int classTime(bool) override { return 0; }
    uint32_t ocrFileIndexForMultiFeed() override { return ocrIndex; }
    bool timerMode = false, reflection = false;
    uint32_t continuous = 0, ocrIndex = 0;
    std::atomic<int> flag{0};

    uint32_t scanClickFromPageMekuri(QVDevCtl*) override {
        ++pageTurnClicks;
        return 0;
    }
    void postMonitorNotification(const std::string& name, const std::map<std::string, int64_t>&) override {
        notifications.push_back(name);
    }
    bool continueScanWindowOpen() override { return continueWindow; }
    int scanIntValueWithType(int) override { return processMode; }

    bool turnedPageOption = false;
    bool continueWindow = false;
    int processMode = 0;
    int pageTurnClicks = 0;
    std::vector<std::string> notifications;
};

inline scannersim::SimConfig gannetConfig(uint16_t pid = QVDevCtlGannet::kProductIdB) {
    scannersim::SimConfig c;
    c.family = scannersim::Family::Overhead;
    c.productId = pid;
    c.productName = QVDevCtlGannet::kProductName;
    c.firmware = "0A12";
    // 1234567 is 0x12D687, which the shading tests expect to find as 0012d687 in the stored file
    // names.
    c.deviceSerial = 1234567;
    return c;
}

struct GannetFixture : ::testing::Test {
    // Declaration order matters: members are destroyed from the last to the first, so dev goes
    // before the driver, host and clock whose pointers it was given.
    qv::ManualClock clock;
    scannersim::SimBus bus;
    GannetHost host;
    std::shared_ptr<scannersim::SimScanner> sim;
    std::unique_ptr<QVUSBDriver> driver;
    std::unique_ptr<QVDevCtlGannet> dev;
    scannersim::OverheadCalibration cal;
    bool cameraFails = false;

    void SetUp() override {
        host.working = qv::testing::makeTempDir("scan");
        // A static member outlives the fixture, so it is reset here to keep one test's value from
        // reaching the next.
        QVDevCtlGannet::g_iScanButtonMode = 0;
    }
    void TearDown() override {
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
    }
    void plug(scannersim::SimConfig cfg = gannetConfig(), bool calibrated = true) {
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
        dev.reset();
        driver.reset();
        if (sim) bus.unplug(sim);
        sim = std::make_shared<scannersim::SimScanner>(cfg, &clock);
        // cal is read at this point: change it before plug(), or install it again on sim as the
        // recalibration test does.
        if (calibrated) scannersim::InstallOverheadCalibration(*sim, cal);
        bus.plug(sim);
        driver = std::make_unique<QVUSBDriver>(bus, &host, &clock);
        driver->SetIDs(cfg.vendorId, cfg.productId);
        driver->SetLocationID(cfg.locationId);
        newDevice();
    }
    // A fresh device object on the same scanner (as after the daemon restarted).
    void newDevice() {
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
        dev = std::make_unique<QVDevCtlGannet>(&host, &clock);
        dev->SetPrimitives(fakePrimitives());
        // The scan side alone: camera commands are recorded and answered here.
        dev->SetCameraCommandSink([this](uint32_t, bool) {
            // cameraFails is looked up on each command, so a test can switch it after the device
            // exists.
            return cameraFails ? uint32_t(gannetcam::kCameraNotAvailable) : uint32_t(QV_OK);
        });
        // A failed ASSERT leaves just this helper; plug() and the calling test carry on unless
        // they check for it.
        ASSERT_EQ(dev->Initialize(driver.get()), QV_OK);
    }
    void open(scannersim::SimConfig cfg = gannetConfig()) {
        plug(cfg);
        ASSERT_EQ(dev->CreateDevice(), QV_OK);
    }
    size_t countKeyword(const std::string& k) const {
        size_t n = 0;
        for (const auto& s : sim->diagnosticKeywords())
            n += s == k;
        return n;
    }
    uint32_t shadingReads() {
        return sim->withOverhead([](scannersim::SimScanner::OverheadState& o) { return o.shadingReads; });
    }
    void setLamp(bool lit) {
        sim->withOverhead([&](scannersim::SimScanner::OverheadState& o) { return o.lampLit = lit; });
    }
};

} // namespace qv::device::devtest
