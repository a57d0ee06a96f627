/*
 * Provides test doubles for the scan session and the image services. The host answers the device
 * layer's questions from plain fields that a test fills in beforehand, and stores what it is told
 * in lists the test reads afterwards. The lists are written under one mutex because callbacks may
 * come from other threads; the settings have no such guard, so they belong before a scan starts.
 * Errors and completions also wake waitOutcome(). The image double is connected by pointing the
 * host's images field at it.
 */
#pragma once

#include "qv/device/QVImageServices.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVUSBDriver.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace qv::device::devtest {

// A scan session that records what the device layer tells it.
class FakeHost : public QVScanHost {
public:
    // A snapshot of one callback. The flag and location are copied because the driver's own values
    // can change once the callback is over; the driver pointer is only borrowed.
    struct Change {
        bool connected;
        QVUSBDriver* driver;
        bool removedFlag;
        uint32_t location;
    };

    bool logMode() override { return log; }
    bool ocrCostTimesLogMode() override { return ocrTimes; }
    void writeOcrCostTimesLog(const std::string& line) override {
        std::lock_guard<std::mutex> l(m);
        timingLines.push_back(line);
    }
    bool noDeviceMode() override { return noDevice; }
    bool tpMode() override { return tp; }
    uint8_t currentHardwareType() override { return hardwareType; }

    void deviceChange(bool connected, QVUSBDriver* driver) override {
        std::lock_guard<std::mutex> l(m);
        // A null driver is recorded as not removed and at location 0.
        changes.push_back(
            {connected, driver, driver ? driver->Removed() : false, driver ? driver->LocationID() : 0});
    }
    // Any slot but 0 reads connected1. Tests put 0 back to say that nothing is connected.
    uint32_t connectingLocation(int slot) override { return slot == 0 ? connected0 : connected1; }
    bool hasErrorLocation(uint32_t loc) override {
        std::lock_guard<std::mutex> l(m);
        return errorLocations.count(loc) != 0;
    }
    void removeErrorLocation(uint32_t loc) override {
        std::lock_guard<std::mutex> l(m);
        errorLocations.erase(loc);
    }
    void unknownProductArrived(uint16_t productId) override {
        std::lock_guard<std::mutex> l(m);
        unknownProducts.push_back(productId);
    }
    std::vector<uint16_t> unknownProductsCopy() {
        std::lock_guard<std::mutex> l(m);
        return unknownProducts;
    }
    bool managerInstalled() override { return manager; }

    uint32_t scanClick(QVDevCtl*) override {
        ++clicks;
        return 0;
    }
    void sendImgInfoToMonitor(const QV_IMAGE_PROCESS_PARAMS& p) override {
        // The page count is taken under the lock and used after it, so onPage gets the number that
        // belongs to this page even if another one arrives meanwhile.
        size_t n;
        {
            std::lock_guard<std::mutex> l(m);
            pages.push_back(p);
            n = pages.size();
        }
        // The receiver owns the option block and frees it here. The copy kept in pages still holds
        // the old pointer, which must not be followed.
        std::free(p.option);
        // Runs after the lock is released, so the callback may call methods of this host that take
        // the mutex.
        if (onPage) onPage(n);
    }
    void occurScanError(uint32_t code) override {
        std::lock_guard<std::mutex> l(m);
        errors.push_back(code);
        cv.notify_all();
    }
    void scanComplete(bool last) override {
        std::lock_guard<std::mutex> l(m);
        completes.push_back(last);
        cv.notify_all();
    }
    // Waits (in real time) until the batch reported its outcome.
    // The ceiling only matters when a test fails; it is generous because a loaded sanitizer build
    // runs the page loops many times slower.
    bool waitOutcome(int ms = 60000) {
        std::unique_lock<std::mutex> l(m);
        // The condition is checked before waiting, so an outcome that came earlier returns at
        // once. Any completion counts, also one that is not the last page; false means the time
        // ran out.
        return cv.wait_for(l, std::chrono::milliseconds(ms),
                           [&] { return !errors.empty() || !completes.empty(); });
    }
    QVImageServices* imageServices() override { return images; }
    QV_A3_PAGE_SIZE_PROPERTY a3PageSize{};
    QV_A3_PAGE_SIZE_PROPERTY a3PageSizeProperty() override { return a3PageSize; }
    std::optional<QVTestModeSettings> testModeSettings() override { return testMode; }
    std::string folderFeedRoot() override { return feedRoot; }
    // Only profile 1 has a definition; others get 0.
    int64_t profileButtonDefinition(int profile) override { return profile == 1 ? buttonDefinition : 0; }
    void scanEndNormalScan(QVDevCtl*) override { ++normalEnds; }
    void postMonitorEvent(uint32_t code) override {
        std::lock_guard<std::mutex> l(m);
        events.push_back(code);
    }
    int checkCanContinueScan() override { return canContinue; }
    void incrementScannedPaperCount() override { ++scannedPaperCount; }
    std::string workingPath() override { return working; }
    bool disableMFDetect() override { return disableMF; }
    uint32_t mobileContinuousScanSetting() override { return continuousScan; }
    uint32_t imageServerFileIndex() override { return fileIndex ? fileIndex() : 0; }
    std::vector<uint32_t> eventsCopy() {
        std::lock_guard<std::mutex> l(m);
        return events;
    }
    std::optional<int64_t> profileCommonKeyValue(int key) override {
        // Keys 12 and 49 always have a value, 0 unless a test changes it. Other keys give nullopt,
        // which a caller can tell apart from a stored 0.
        if (key == 12) return csProcessMode;
        if (key == 49) return longPageScan;
        return std::nullopt;
    }

    uint8_t a3ScanFinishFlag() override { return a3Flag; }
    void setA3ScanFinishFlag(uint8_t flag) override { a3Flag = flag; }

    std::vector<Change> changesCopy() {
        std::lock_guard<std::mutex> l(m);
        return changes;
    }

    // Not recursive: a method holding it must not call another one that locks.
    std::mutex m;
    std::condition_variable cv;
    // Called on the thread that delivers the page, with the number of pages so far including this
    // one.
    std::function<void(size_t)> onPage;
    // The image server's file index as the page loop polls it; 0 when unset.
    std::function<uint32_t()> fileIndex;
    uint32_t continuousScan = 0;
    QVImageServices* images = nullptr;
    std::optional<QVTestModeSettings> testMode;
    std::string feedRoot;
    int64_t buttonDefinition = 0;
    bool log = false, noDevice = false, tp = false, manager = false, disableMF = false, ocrTimes = false;
    std::vector<std::string> timingLines;
    uint8_t hardwareType = 0;
    uint32_t connected0 = 0, connected1 = 0;
    std::set<uint32_t> errorLocations;
    std::vector<uint16_t> unknownProducts;
    std::vector<Change> changes;
    std::vector<QV_IMAGE_PROCESS_PARAMS> pages;
    std::vector<uint32_t> errors;
    std::vector<bool> completes;
    std::vector<uint32_t> events;
    // Atomic because they are counted without taking the mutex.
    std::atomic<int> clicks{0}, normalEnds{0}, scannedPaperCount{0};
    int canContinue = 0;
    int64_t csProcessMode = 0, longPageScan = 0;
    std::atomic<uint8_t> a3Flag{0};
    std::string working;
};

// Image services that judge every page a carrier sheet (or none) and count their calls.
struct FakeImages : QVImageServices {
    uint32_t lastLines = 0, lastFirst = 0;
    // Counted apart, so a test can see that a band was read although the detector was not asked.
    int reads = 0, tests = 0;
    bool carrier = true;
    uint32_t halfCode = 2, csType = 2; // what a carrier sheet is judged
    // The A3 page-size record each call was handed.
    QV_A3_PAGE_SIZE_PROPERTY readA3{}, testA3{};
    uint32_t ReadJPEGForSubImage(const uint8_t*, uint32_t, uint32_t lines, uint32_t first,
                                 const QV_A3_PAGE_SIZE_PROPERTY& a3, QVIMG* out) override {
        ++reads;
        readA3 = a3;
        lastLines = lines;
        lastFirst = first;
        // Only the size is filled in: 10 wide and as high as the requested band. That is enough,
        // since IsCarrierSheet() below ignores its image.
        out->width = 10;
        out->height = int(lines);
        return 0;
    }
    // Passes the input on as the grey image, with no scaling or conversion.
    uint32_t GetScaleCopy(const QVIMG& in, QVIMG* grey) override {
        *grey = in;
        return 0;
    }
    // Answers 1 where the calls above answer 0, and leaves the image untouched.
    uint32_t ReadQVIMGFromPath(const std::string&, QVIMG*) override { return 1; }
    bool IsCarrierSheet(const QVIMG&, uint32_t, uint32_t, const QV_A3_PAGE_SIZE_PROPERTY& a3, uint32_t* half,
                        uint32_t* type) override {
        // Both codes are written even when carrier is false, so only the return value tells
        // whether a sheet was found.
        ++tests;
        testA3 = a3;
        *half = halfCode;
        *type = csType;
        return carrier;
    }
};

} // namespace qv::device::devtest
