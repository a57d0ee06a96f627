#pragma once

// What the device layer needs of the scan daemon: the scan controller's callbacks and members, the
// user-interface controller's answers and the daemon-wide switches. The scan session implements it;
// tests use a fake. Every method may be called from the page-loop thread, the button thread or the
// USB notification thread, so an implementation guards its own state.

#include "qv/device/QVDevTypes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace qv::device {

class QVDevCtl;
class QVImageServices;
class QVUSBDriver;

// The developer test-mode settings (no-device mode): "RawFolderPath", "SerialNo",
// "ReadInfoFromPlist" and "DeviceInfoFromPlist" with "FirmVersion", "WifiDisable", "DeviceAreaCode",
// "ScanErrorCode", "MultiFeedOccur".
struct QVTestModeSettings {
    std::string rawFolderPath;
    std::string serialNo;
    bool readInfoFromPlist = false;
    bool hasDeviceInfo = false;
    std::string firmVersion;
    int64_t wifiDisable = 0;
    int64_t deviceAreaCode = 0;
    int64_t scanErrorCode = 0;
    bool multiFeedOccur = false;
};

// Four-character event codes of the internal notification queue.
constexpr uint32_t fourCC(const char (&c)[5]) {
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}
constexpr uint32_t EVT_STATUS_SCANNING = fourCC("qvsc");            // "StatusScanning"
constexpr uint32_t EVT_LOAD_PAPER = fourCC("LoPa");                 // "Scan Start and Load Paper"
constexpr uint32_t EVT_PAPER_OVER = fourCC("qvso");                 // "ScanPaperOver"
constexpr uint32_t EVT_BUTTON_AT_IMAGE_PROCESSING = fourCC("baip"); // "ScanButtonAtImageProcessing"
constexpr uint32_t EVT_BUTTON_AT_PAPER_OUT = fourCC("bapo");        // "ScanButtonAtPaperOut"
constexpr uint32_t EVT_OSPREY_STOP_BUTTON = fourCC("qvbc");         // "Osprey stop button click"
constexpr uint32_t EVT_OSPREY_WARMING = fourCC("opws");             // "Osprey class1 animation start"
constexpr uint32_t EVT_GANNET_COUNTDOWN = fourCC("gcds");           // "Gannet Scan Countdown Start"
constexpr uint32_t EVT_TIMER_COUNTDOWN = fourCC("tscd");            // "Timer Scan Countdown Start"

// The notification name of an event code, or empty for an unknown code.
std::string monitorNotificationName(uint32_t code);

class QVScanHost {
public:
    virtual ~QVScanHost() = default;

    // --- daemon-wide switches
    virtual bool logMode() { return false; }      // the device command log is written
    virtual bool noDeviceMode() { return false; } // runs without a scanner
    virtual bool tpMode() { return false; }       // folder feed of stored images
    // The timing lines of the OCR cost measurement are written.
    virtual bool ocrCostTimesLogMode() { return false; }
    // Appends one timing line (with its line break) to the daemon's log file.
    virtual void writeOcrCostTimesLog(const std::string& /*line*/) {}
    // The hardware type of the scanner the controller is connected to (drives the USB time-outs).
    virtual uint8_t currentHardwareType() { return 0; }

    // --- USB arrival bookkeeping
    virtual void deviceChange(bool connected, QVUSBDriver* driver) = 0;
    // Locations of the connected sheet-fed (slot 0) and overhead (slot 1) scanners; 0 = none.
    virtual uint32_t connectingLocation(int slot) { return slot < 0 ? 0 : 0; }
    virtual bool hasErrorLocation(uint32_t) { return false; }
    virtual void removeErrorLocation(uint32_t) {} // also clears the sleeping alert when empty
    virtual void removeOtherUsedLocation(uint32_t) {}
    // A scanner of the line arrived whose product id no model table knows: it is not used, and the
    // daemon tells the user why.
    virtual void unknownProductArrived(uint16_t /*productId*/) {}
    virtual int multiDevError() { return 0; }
    virtual void setMultiDevError(int) {}
    virtual void setNeedDeviceChangeByManyScanner() {}
    virtual bool checkCanDeviceAdd() { return false; }
    virtual void postAddDeviceByController() {}
    virtual uint32_t cloudDeviceLocation() { return 0; }
    virtual void deviceChangeForCloud(bool /*connected*/, uint8_t /*hardwareType*/) {}
    // The older manager product of the line is installed: the arrival watch stays off.
    virtual bool managerInstalled() { return false; }

    // --- scan session
    virtual uint32_t scanClick(QVDevCtl* device) = 0;
    virtual void sendImgInfoToMonitor(const QV_IMAGE_PROCESS_PARAMS& params) = 0;
    virtual void occurScanError(uint32_t code) = 0;
    virtual void scanComplete(bool isLastPage) = 0;
    virtual void scanEndNormalScan(QVDevCtl*) {}
    // The device object is being destroyed: nothing may refer to it afterwards (a host outlives
    // the device objects it serves).
    virtual void deviceReleased(QVDevCtl*) {}
    virtual void postMonitorEvent(uint32_t code) = 0;
    // 0 when neither the continue-scan nor the error window is open (see the UI controller).
    virtual int checkCanContinueScan() { return 0; }
    virtual void incrementScannedPaperCount() {}
    virtual std::string workingPath() = 0;
    virtual bool disableMFDetect() { return false; }
    virtual bool isDeviceConnected() { return true; }
    virtual uint64_t pdfSimilarSize() { return 0; }
    virtual bool pdfMakeThreadLock() { return false; }
    // The index of the last page file handed to the image-processing server.
    virtual uint32_t imageServerFileIndex() { return 0; }
    // The continuous-scan setting of the mobile models (0 = off), read once per batch.
    virtual uint32_t mobileContinuousScanSetting() { return 0; }
    // A value of the common profile keys of the current scan settings (12 "CS Process Mode",
    // 14 "Continue Scan", 24 "ProfileID", 49 "LongPageSizeScan"); nullopt when none is loaded.
    virtual std::optional<int64_t> profileCommonKeyValue(int /*key*/) { return std::nullopt; }
    virtual int readCommonIntValue(int /*key*/) { return -1; }
    // A text value of the common profile keys (24 "ProfileID"); nullopt when none is loaded.
    virtual std::optional<std::string> profileCommonKeyText(int /*key*/) { return std::nullopt; }
    // The scan controller works out again whether its scanner counts as connected (its current
    // device created and not occupied by a mobile or cloud connection, or its second device created).
    virtual void updateDeviceConnected() {}
    // The A3 carrier-sheet pairing flag the image pipeline pairs halves by (0 none, 1 and 2 one
    // half seen, 3 pair complete).
    virtual uint8_t a3ScanFinishFlag() { return 0; }
    virtual void setA3ScanFinishFlag(uint8_t /*flag*/) {}
    // The manual-combine choice of the scan.
    virtual bool manualCombineSelected() { return false; }
    // The user-interface controller is waiting for a USB connection (set-up wizard).
    virtual bool waitDeviceConnectWithUSB() { return false; }
    // The set-up wizard is running and its status is 4 (the panel status thread then runs).
    virtual bool wizardRunningAtStatus4() { return false; }
    virtual void clearNeedSendEndJob() {}
    // Image-transfer tuning: the transfer size in percent of 64 KiB (100 by default) and the step-up
    // of the workaround counters after an overrun while the sheet-fed or overhead device scans.
    virtual int imageDataSizeFix() { return 100; }
    virtual bool anyDeviceScanning() { return false; }
    virtual void stepUpImageTransferWorkaround() {}
    // The image framework, or null when it is not bound.
    virtual QVImageServices* imageServices() { return nullptr; }
    // The run's A3 page-size property, handed unchanged to the carrier-sheet test.
    virtual QV_A3_PAGE_SIZE_PROPERTY a3PageSizeProperty() { return {}; }
    // The test-mode settings, nullopt when the file is missing.
    virtual std::optional<QVTestModeSettings> testModeSettings() { return std::nullopt; }
    // The folder of the folder feed ("img" with "input", "tmp" and "output"); empty = none.
    virtual std::string folderFeedRoot() { return {}; }
    // The value of "Button Defination" of document profile 1-4.
    virtual int64_t profileButtonDefinition(int /*profile*/) { return 0; }
    // The scan controller's device objects of the newer classes (null when it has none): the Wi-Fi
    // class, the REST family and the touch-panel USB class. Counter reads go through them.
    virtual QVDevCtl* wifiDevice() { return nullptr; }
    virtual QVDevCtl* tamarackDevice() { return nullptr; }
    virtual QVDevCtl* touchPanelDevice() { return nullptr; }
};

} // namespace qv::device
