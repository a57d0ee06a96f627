#pragma once

// What the connection handling needs of the rest of the daemon: the user-interface controller's
// reports and answers, the scan run's state, the Wi-Fi side and the main thread. The scan
// controller implements it over the daemon's controllers; tests record the calls.

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <functional>

namespace qv::device {
class QVDevCtl;
}

namespace qv::resident::connection {

class ConnectionHost {
public:
    virtual ~ConnectionHost() = default;

    // --- the user-interface controller (main thread)
    virtual int deviceChange(int hardwareType, bool connected, int status) = 0;
    virtual void setAutoSleepWhenDeviceConnect(int /*hardwareType*/) {}
    virtual int cloudMode() { return 0; }
    virtual QVariantMap autoConnectInfo() { return {}; }
    virtual bool exitingWithError() { return false; }
    virtual int monitorStatus() = 0;
    virtual void setMonitorStatus(int status) = 0;
    virtual void sendErrorCodeToMonitor(uint32_t code) = 0;
    // The scanner is shown as connected (the button thread polls only then).
    virtual bool isDeviceConnectedOnUI() = 0;
    // The set-up wizard is setting up a scanner's Wi-Fi (the button thread leaves the scanner alone).
    virtual bool isWizardWifiSetting() = 0;
    // The USB error watch of the button thread counts only while this says yes.
    virtual bool checkManagerStatusCanExecUSBError() { return true; }
    // Type of the scan window that is open (8 = the error window that limits the button reads).
    virtual int openErrorWindowType() { return 0; }

    // --- the scan run
    // New devices may be added now (monitor status, sleep state, authentication window).
    virtual bool checkCanDeviceAdd() = 0;
    // The window state lets a device be released for sleep.
    virtual bool checkDoReleaseDeviceSleep() = 0;
    // The error window's type asks the network Harrier to end its job before sleep.
    virtual bool checkNeedDoEndJobWindowSleep() { return false; }
    virtual void deviceNotifyUSBdeviceAdd(uint16_t /*productId*/) {}
    // A batch is being started (the job start of a scan).
    virtual bool batchStarting() = 0;
    // The computer slept during a scan: the run ends with the sleeping-device alert.
    virtual void setAbsoluteError() = 0;
    // Replays the arrival of the USB scanners that are attached (devices released for sleep come
    // back this way: the bus does not announce them again after a wake).
    virtual void replayUsbArrivals() {}
    // The user's session became active again: held-scanner errors are shown afresh ("OccupyError").
    virtual void postOccupyError() {}

    // --- the Wi-Fi side
    virtual bool primaryIsWifi() { return false; }
    virtual bool wifiPrimaryOpen() { return false; }
    virtual void disconnectWifi(const QVariantMap& /*scannerInfo*/) {}
    virtual void startAutoConnect(const QVariantMap& /*info*/, bool /*first*/, int /*type*/) {}
    virtual void stopAutoConnect() {}
    virtual bool isMobileOccupy() { return false; }
    virtual bool singleOccupied() { return false; }
    // The Wi-Fi device report of the user interface ("DeviceInfo_*" keys).
    virtual void deviceChangeWifi(const QVariantMap& /*report*/) {}
    // The same report for a scanner that one user holds alone (the icon only).
    virtual void deviceChangeWifiSingleOccupy(const QVariantMap& /*report*/) {}
    // A scan started by the button of a scanner whose device class does not watch it itself.
    virtual void startScanFromButton() {}
    // The continue-scan window is open (m_iContinueScanWndOpenning) and the network scanner is the
    // active device; the UI controller's scan value of a type (getScanIntValueWithType:).
    virtual bool continueScanWindowOpen() { return false; }
    virtual bool primaryIsActive() { return true; }
    virtual int scanIntValue(int /*type*/) { return 0; }
    // Posts an event of the internal event table with its user information.
    virtual void sendNotificationToMonitor(uint32_t /*code*/, const QVariantMap& /*userInfo*/) {}
    virtual bool isDeviceQCloudOccupied() { return false; }
    virtual bool isDeviceQCloudEnabled() { return false; }
    virtual void clearWifiOccupancy() {}
    // The network side's cloud hand-over of the open Wi-Fi scanner. No cloud service is reachable
    // from this build, so the scan controller leaves it here: nothing is handed over (0).
    virtual uint32_t deviceChangeForQCloud(bool /*block*/, uint8_t /*hardwareType*/) { return 0; }
    // --- the device finder's announcements
    // The scanner the Wi-Fi setup tool handed over, in auto-connect form (empty: none).
    virtual QVariantMap wifiToolScannerInfo() { return {}; }
    // The Wi-Fi scanners enabled for automatic connection, in auto-connect form.
    virtual QVariantList enabledScannerList() { return {}; }
    // One broadcast search for the scanner of `info` (the auto-connect's).
    virtual void sendBroadCast(const QVariantMap& /*info*/) {}
    // A search of the device finder: 0, or 0xF0000001 without a finder.
    virtual uint32_t startSearchWifiScanner(int /*type*/, const QString& /*address*/, double /*interval*/,
                                            int /*count*/, bool /*clearList*/) {
        return 0xF0000001u;
    }
    // The network scanner's device object became the current device (`device` set) or was released
    // (null); called before the user interface hears of it.
    virtual void wifiDeviceChanged(device::QVDevCtl* /*device*/, uint8_t /*hardwareType*/) {}
    // The user is deleting a scanner in the home application.
    virtual bool deletingDevice() { return false; }
    // This computer's connector record for an interface ({"connector_info": ...}).
    virtual QVariantMap connectorInfo(int /*interface*/) { return {}; }

    // --- threads
    // Runs `work` on the main thread later (a report from the button or power thread).
    virtual void postToMain(std::function<void()> work) = 0;
    // Runs `work` on the main thread once `delayMs` have passed (a retry that must not block it).
    virtual void postToMainAfter(int delayMs, std::function<void()> work) = 0;
    // Runs `work` on the main thread and waits for it, at most `timeoutMs`; false when it did not
    // run in time. Never called with the device lock held.
    virtual bool runOnMainAndWait(std::function<void()> work, int timeoutMs) = 0;
};

} // namespace qv::resident::connection
