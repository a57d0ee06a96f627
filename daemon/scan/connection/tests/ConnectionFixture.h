#pragma once

// A recording daemon side for the connection tests: the user interface's reports, the monitor's
// error codes and the Wi-Fi side's calls, a main-thread queue the test drains, and a scan host that
// forwards the USB notification client's bookkeeping to the connection, over the scanner simulator.

#include "ConnectionHost.h"
#include "UsbConnection.h"

#include "qv/device/QVIOServiceClient.h"
#include "qv/device/QVScanHost.h"
#include "qv/scannersim/ScannerSim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::resident::connection::test {

struct Report {
    int hardwareType;
    bool connected;
    int status;
    bool operator==(const Report&) const = default;
};

class RecordingHost : public ConnectionHost {
public:
    std::vector<Report> reports;
    std::vector<uint32_t> monitorCodes;
    std::vector<int> autoSleep;
    std::vector<uint16_t> usbAddNotices;
    std::vector<std::pair<bool, uint8_t>> cloudHandOvers;
    std::atomic<int> autoConnectStarts{0};
    std::atomic<int> autoConnectStops{0};
    std::atomic<int> absoluteErrors{0};
    // The answers below are read from the power and button threads: atomics, so that a test's
    // change reaches them.
    std::atomic<bool> releaseForSleep{true};
    std::function<void()> replay;
    std::atomic<int> monitor{0};
    std::atomic<int> cloud{0};
    std::atomic<bool> cloudEnabled{false};
    std::atomic<bool> wifiOpen{false};
    std::atomic<bool> mobile{false};
    std::vector<QVariantMap> wifiReports;
    std::vector<QVariantMap> wifiDisconnects;
    QVariantMap stored; // the auto-connect information
    std::atomic<bool> canAdd{true};
    std::atomic<bool> batchRunning{false};
    std::atomic<bool> uiConnected{true};
    std::atomic<bool> wizardWifi{false};
    std::atomic<bool> exiting{false};

    int deviceChange(int hardwareType, bool connected, int status) override {
        std::lock_guard l(m);
        reports.push_back({hardwareType, connected, status});
        return 0;
    }
    void setAutoSleepWhenDeviceConnect(int t) override { autoSleep.push_back(t); }
    int cloudMode() override { return cloud; }
    bool exitingWithError() override { return exiting; }
    int monitorStatus() override { return monitor; }
    void setMonitorStatus(int s) override { monitor = s; }
    void sendErrorCodeToMonitor(uint32_t code) override {
        std::lock_guard l(m);
        monitorCodes.push_back(code);
    }
    bool checkCanDeviceAdd() override { return canAdd; }
    bool checkDoReleaseDeviceSleep() override { return releaseForSleep; }
    void setAbsoluteError() override { ++absoluteErrors; }
    bool batchStarting() override { return batchRunning; }
    bool isDeviceConnectedOnUI() override { return uiConnected; }
    bool isWizardWifiSetting() override { return wizardWifi; }
    void replayUsbArrivals() override {
        if (replay) replay();
    }
    void deviceNotifyUSBdeviceAdd(uint16_t pid) override { usbAddNotices.push_back(pid); }
    bool primaryIsWifi() override { return wifiOpen; }
    bool isMobileOccupy() override { return mobile; }
    void clearWifiOccupancy() override { mobile = false; }
    void deviceChangeWifi(const QVariantMap& r) override { wifiReports.push_back(r); }
    void disconnectWifi(const QVariantMap& s) override { wifiDisconnects.push_back(s); }
    QVariantMap autoConnectInfo() override { return stored; }
    bool wifiPrimaryOpen() override { return wifiOpen; }
    void startAutoConnect(const QVariantMap&, bool, int) override { ++autoConnectStarts; }
    void stopAutoConnect() override { ++autoConnectStops; }
    bool isDeviceQCloudEnabled() override { return cloudEnabled; }
    uint32_t deviceChangeForQCloud(bool block, uint8_t t) override {
        cloudHandOvers.emplace_back(block, t);
        return 0;
    }

    void postToMain(std::function<void()> work) override {
        {
            std::lock_guard l(m);
            queue.push_back(std::move(work));
        }
        cv.notify_all();
    }
    void postToMainAfter(int delayMs, std::function<void()> work) override {
        std::lock_guard l(m);
        timers.emplace_back(delayMs, std::move(work));
    }
    // Runs the timers set so far and those they set, in order, advancing `clock` by each delay;
    // the number run.
    int fireTimers(qv::ManualClock& clock) {
        int fired = 0;
        for (;;) {
            std::pair<int, std::function<void()>> next;
            {
                std::lock_guard l(m);
                if (timers.empty()) return fired;
                next = std::move(timers.front());
                timers.pop_front();
            }
            clock.advanceMicros(uint64_t(next.first) * 1000);
            next.second();
            ++fired;
        }
    }
    bool runOnMainAndWait(std::function<void()> work, int) override {
        work();
        return true;
    }
    // Runs what other threads posted, waiting up to 10 s for the first item.
    bool drainMain(int timeoutMs = 10000) {
        std::unique_lock l(m);
        if (!cv.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return !queue.empty(); }))
            return false;
        while (!queue.empty()) {
            auto work = std::move(queue.front());
            queue.pop_front();
            l.unlock();
            work();
            l.lock();
        }
        return true;
    }
    std::vector<Report> reported() {
        std::lock_guard l(m);
        return reports;
    }
    std::vector<uint32_t> codes() {
        std::lock_guard l(m);
        return monitorCodes;
    }

    std::mutex m;
    std::condition_variable cv;
    std::deque<std::function<void()>> queue;
    std::deque<std::pair<int, std::function<void()>>> timers;
};

// The scan controller's side of the USB notification client.
class ForwardingScanHost : public device::QVScanHost {
public:
    QVUsbConnection* connection = nullptr;
    void deviceChange(bool, device::QVUSBDriver*) override {}
    uint32_t connectingLocation(int slot) override { return connection->connectingLocation(slot); }
    bool hasErrorLocation(uint32_t l) override { return connection->hasErrorLocation(l); }
    void removeErrorLocation(uint32_t l) override { connection->removeErrorLocation(l); }
    void removeOtherUsedLocation(uint32_t l) override { connection->removeOtherUsedLocation(l); }
    int multiDevError() override { return connection->multiDevError(); }
    uint32_t cloudDeviceLocation() override { return connection->cloudDeviceLocation(); }
    void deviceChangeForCloud(bool block, uint8_t t) override { connection->deviceChangeForQCloud(block, t); }
    void setMultiDevError(int v) override { connection->setMultiDevError(v); }
    uint32_t scanClick(device::QVDevCtl*) override {
        ++clicks;
        return 0;
    }
    void sendImgInfoToMonitor(const device::QV_IMAGE_PROCESS_PARAMS&) override {}
    void occurScanError(uint32_t) override {}
    void scanComplete(bool) override {}
    void postMonitorEvent(uint32_t) override {}
    std::string workingPath() override { return "/nonexistent"; }
    uint8_t currentHardwareType() override { return connection ? connection->hardwareType() : 0; }
    std::atomic<int> clicks{0};
};

inline scannersim::SimConfig curlewScanner(uint16_t pid, const char* name, uint32_t location) {
    scannersim::SimConfig c;
    c.family = scannersim::Family::Curlew;
    c.productId = pid;
    c.productName = name;
    c.firmware = "0H10";
    c.locationId = location;
    return c;
}
inline scannersim::SimConfig raven(uint32_t location = 0x14100000) {
    return curlewScanner(0x132B, "Quvindra Raven  ", location);
}
inline scannersim::SimConfig falcon(uint32_t location = 0x14200000) {
    return curlewScanner(0x159F, "Quvindra Falcon ", location);
}

// A device class that speaks no command: opening is only the USB open (stands in for the classes
// not served yet, such as the overhead scanner's).
class PlainDevice : public device::QVDevCtl {
public:
    using QVDevCtl::QVDevCtl;
};

struct ConnectionTest : ::testing::Test {
    qv::ManualClock clock;
    scannersim::SimBus bus;
    RecordingHost host;
    ForwardingScanHost scanHost;
    std::unique_ptr<device::QVUSBDriver> driver1 =
        std::make_unique<device::QVUSBDriver>(bus, &scanHost, &clock);
    std::unique_ptr<device::QVUSBDriver> driver2 =
        std::make_unique<device::QVUSBDriver>(bus, &scanHost, &clock);
    std::unique_ptr<QVUsbConnection> connection;
    std::unique_ptr<device::QVIOServiceClient> client;
    std::vector<uint32_t> results;

    void SetUp() override {
        connection = std::make_unique<QVUsbConnection>(host, &scanHost, driver1.get(), driver2.get(), &clock);
        connection->setDeviceFactory([](DeviceClass c, device::QVScanHost* h, qv::Clock* k) {
            if (c == DeviceClass::Gannet) return std::unique_ptr<device::QVDevCtl>(new PlainDevice(h, k));
            return QVUsbConnection::makeDevice(c, h, k);
        });
        scanHost.connection = connection.get();
        host.replay = [this] { client->AddDeviceForController(); };
        client = std::make_unique<device::QVIOServiceClient>(
            bus, scanHost, driver1.get(), driver2.get(), [this](bool arrived, device::QVUSBDriver* d) {
                results.push_back(connection->deviceChange(arrived, d));
            });
        client->filter().add(0x1096, device::QVProductFilter::Slot::SheetFed);
        client->filter().add(0x1999, device::QVProductFilter::Slot::SheetFed); // not in the model table
        ASSERT_EQ(client->Initialize(), 0u);
    }
    void TearDown() override {
        client.reset();
        connection.reset();
    }
    std::shared_ptr<scannersim::SimScanner> plug(const scannersim::SimConfig& c) {
        auto sim = std::make_shared<scannersim::SimScanner>(c, &clock);
        bus.plug(sim);
        return sim;
    }
};

} // namespace qv::resident::connection::test
