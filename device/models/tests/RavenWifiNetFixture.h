#pragma once

// The Wi-Fi device class against the network scanner simulator: a persona per test, the device
// object over the network framework's facade, and what the simulator received.
#include "ConnTestSupport.h"
#include "FalconFixture.h"

#include "qv/device/QVDevCtlRavenWifi.h"
#include "qv/device/QVPCWIFIFrmwkLink.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

using namespace qv::device;
using conntest::Persona;

namespace wifitest {

// The scan session as the network page loops see it: whether a batch continues an open job.
struct WifiHost : devtest::PanelHost, QVNetworkSession {
    bool continuesOpenScannerJob() override { return continuing; }
    bool errorContinueScan() override { return errorContinuing; }
    void resetErrorContinueScan() override {
        ++resets;
        errorContinuing = false;
    }
    // The continue-scan window and what the Robin's continue-scan thread does while it is open.
    bool continueScanWindowOpen() override { return windowOpen; }
    int scanIntValue(int type) override { return type == 12 ? continueSetting.load() : 0; }
    uint32_t scanClickForAutoFeed(QVDevCtl*) override { return ++feeds, 0; }
    size_t notesNamed(const char* name, QVariantMap* last = nullptr) {
        std::lock_guard<std::mutex> l(notesMutex);
        size_t n = 0;
        for (const auto& x : notes)
            if (x.name == name) {
                ++n;
                if (last) *last = x.info;
            }
        return n;
    }
    std::atomic<bool> continuing{false}, errorContinuing{false}, windowOpen{false};
    std::atomic<int> resets{0}, feeds{0}, continueSetting{0};
};

// The device class with its properties within reach of the test.
struct TestWifi : QVDevCtlRavenWifi {
    using QVDevCtlRavenWifi::QVDevCtlRavenWifi;
    Props& SetProps() { return m_props; }
};

class RavenWifiNet : public conntest::Fixture {
protected:
    qv::ManualClock clock;
    WifiHost host;
    std::unique_ptr<TestWifi> dev;

    int addRaven(const char* product = "Quvindra Raven  ") {
        Persona p;
        p.tcp.inquiryName = product;
        return addScanner(p);
    }
    void make(uint8_t type = 16) {
        finder = std::make_unique<QvSvcPCWIFIDeviceFinder>();
        dev = std::make_unique<TestWifi>(&host, QVPCWIFIFrmwkLink::Create(finder.get()), &clock);
        dev->setDevCtlType(type);
    }
    uint32_t create(int i) {
        return dev->CreateDevice(info(i), QString(), 30.0, conntest::recordEvent, 0x42);
    }
    void TearDown() override {
        if (dev && dev->Created()) {
            dev->LockDeviceForCall();
            dev->ReleaseDevice(false);
        }
        dev.reset();
        conntest::Fixture::TearDown();
    }
    std::vector<uint32_t> appCommands() {
        std::vector<uint32_t> out;
        for (const auto& r : requests(false))
            out.push_back(r.command());
        return out;
    }
    // The simulator records a request as it reads it, which may be after our call returned.
    bool appCommandsBecome(const std::vector<uint32_t>& expected) {
        const bool ok = conntest::eventually([&] { return appCommands() == expected; });
        if (!ok) ADD_FAILURE() << "application commands: " << ::testing::PrintToString(appCommands());
        return ok;
    }
    std::vector<uint8_t> controlOpcodes() {
        std::vector<uint8_t> out;
        for (const auto& r : requests(true))
            out.push_back(r.opcode());
        return out;
    }
    static bool lockFileFree() {
        const int fd = ::open(QVDevCtlRavenWifi::WifiLockFilePath().c_str(), O_RDWR | O_CREAT, 0600);
        const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) ::close(fd);
        return free;
    }
    // The device lock can be taken exactly once (the Robin's threads take it for moments).
    void expectDeviceLockFree() {
        ASSERT_TRUE(conntest::eventually([&] { return dev->LockDevice() == QV_OK; }));
        EXPECT_EQ(dev->LockDevice(), uint32_t(QV_ERR_LOCK_BUSY));
        dev->UnlockDevice();
    }
};

// A created scanner of `type` whose persona scans `sheets`.
class RavenWifiNetScan : public RavenWifiNet {
protected:
    int open(uint8_t type, const char* product, std::vector<qv::netsim::ScanSheet> sheets,
             std::vector<uint8_t> status = {}) {
        Persona p;
        p.tcp.inquiryName = product;
        p.tcp.sheets = std::move(sheets);
        p.tcp.hardwareStatus = std::move(status);
        const int i = addScanner(p);
        make(type);
        EXPECT_EQ(create(i), QV_OK);
        sim->clearTcpReceived();
        return i;
    }
    QVPetrel_WINDOW_INFO window(uint16_t res) {
        QVPetrel_WINDOW_INFO w{};
        w.xRes = w.yRes = res;
        w.width = 10200;
        w.length = 13200;
        return w;
    }
    size_t countOpcode(uint8_t op) {
        const auto ops = controlOpcodes();
        return size_t(std::count(ops.begin(), ops.end(), op));
    }
    // Control READ requests of a window (0 front, 0x80 back) for image data.
    size_t imageReads(uint8_t window) {
        size_t n = 0;
        for (const auto& r : requests(true))
            if (r.opcode() == 0x28 && r.bytes.size() > 53 && r.bytes[50] == 0 && r.bytes[53] == window) ++n;
        return n;
    }
};

} // namespace wifitest
