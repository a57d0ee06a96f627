#pragma once

// The one object through which the tool's pages, its communication layer and its command layers
// share state: the records the last successful commands read from the scanner, the last USB error,
// and the flags with which one thread stops or cancels a long flow on another. Record fields are
// swapped whole under a lock (a reader keeps the record it got); flags are atomics, read by the
// pollers at each step. Nothing is saved to disk.

#include "wifitool/QueltProfileInfoList.h"
#include "wifitool/QueltUSBApRecords.h"
#include "wifitool/QueltUSBLists.h"
#include "wifitool/QueltUSBScannerInfo.h"
#include "wifitool/QueltWLANApInfoList.h"
#include "wifitool/ScannerIFCommon.h"

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <mutex>

class QueltUSBDriver;
class QueltNetDriver;

class QueltGlobal {
public:
    // A record field: null until the first successful read.
    template <class T> class Record {
    public:
        std::shared_ptr<const T> get() const {
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_value;
        }
        void set(std::shared_ptr<const T> value) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_value = std::move(value);
        }
        void set(const T& value) { set(std::make_shared<const T>(value)); }
        void clear() { set(std::shared_ptr<const T>()); }

    private:
        mutable std::mutex m_mutex;
        std::shared_ptr<const T> m_value;
    };

    // The process's one instance (gGlobal), created on first use.
    static QueltGlobal& shared();

    // The two transports (the process's single instances), stored before each exchange.
    std::atomic<QueltUSBDriver*> theUSBDriver{nullptr};
    std::atomic<QueltNetDriver*> theNetDriver{nullptr};

    std::atomic<int64_t> theLastUsbError{0};
    QString theLastUsbErrorString() const;
    void setTheLastUsbErrorString(const QString& text);

    std::atomic<bool> hasConnected{false};
    std::atomic<bool> isPossession{false};
    std::atomic<bool> theComStartSubmit{false};
    std::atomic<bool> theComStartCancelFlag{false};
    std::atomic<bool> theComStartStop{false};
    std::atomic<bool> theWpsCancelFlag{false};
    std::atomic<bool> theQVManagerStop{false};
    std::atomic<int64_t> theDiagResultCode{0};
    std::atomic<bool> theConnectCancelFlag{false};
    std::atomic<bool> theConnectFreqHiddenFlag{false};
    std::atomic<bool> isREDDevice{false};
    std::atomic<bool> isRedFullFirmVersion{false};
    std::atomic<int64_t> encryptMode{0};
    std::atomic<bool> needLaunchQVManagerWhenTerminate{false};

    Record<QueltUSBHostIDInfoList> theUSBHostIDInfoList;
    Record<QueltUSBAPInfoList> theUSBAPInfoList;
    Record<QueltUSBFirmVersion> theUSBFirmVersion;
    Record<QueltUSBFunctionalVL> theUSBFunctionalVL;
    Record<QueltUSBScannerInfo> theUSBScannerInfo;
    Record<QueltUSBMobileInfo> theUSBMobileInfo;
    Record<QueltUSBCertInfo> theUSBCertInfo;
    Record<QueltUSBCACertList> theUSBCACertList;
    Record<QueltUSBCLCertList> theUSBCLCertList;
    Record<QueltUSBApSystemInfo> theUSBApSystemInfo;
    Record<QueltUSBApSettingInfo> theUSBApSettingInfo;
    Record<QueltUSBStartupWifiMode> theUSBStartupWifiMode;
    Record<QueltUSBWifiMode> theUSBWifiMode;
    Record<QueltUSBProfileList> theUSBProfileList;
    Record<QueltProfileInfoList> theProfileInfoList;
    Record<QueltUSBDnsInfo> theUSBDnsInfo;
    Record<QueltUSBProxyInfo> theUSBProxyInfo;
    Record<QueltUSBProxyInfo> thePCProxyInfo;
    Record<QueltUSBRoamingInfo> theUSBRoamingInfo;
    Record<QueltUSBConnectFrequency> theUSBConFrequencyInfo;
    Record<QueltUSBAuthInfo> theUSBAuthInfo;
    Record<QVariantMap> theNetRedConnectScannerInfo;
    Record<QString> theScannerNameForSearch;
    Record<QString> theScannerSerialNoForSearch;
    // The scanner change watch's device name: the USB scanner's name at its last possession.
    Record<QString> theOrgDeviceName;
    // The access-point table of the Wi-Fi page, built after the prepare step.
    Record<QueltWLANApInfoList> theWLANApList;

    // Created with the object and kept for the whole run.
    QueltWLANSettingInfo theWlanSetting;
    QueltWLANSettingInfo thePCWifiSetting;

    void setStopInitPossessionStatus(bool on);
    bool stopInitPossessionStatus() const;

    // Every field back to its start-up value (tests).
    void resetForTests();

private:
    QueltGlobal() = default;
    mutable std::mutex m_mutex;
    QString m_lastUsbErrorString;
    bool m_stopInitPossession = false;
};

// The functional-version tests of the application controller, over the global state's functional
// version and the scanner's name: "01.01" ... "03.03" (index 0-7).
class QueltFuncVersion {
public:
    static bool isSupportFuncVersion(int index, const QString& deviceName);
    static bool isUnSupportFuncVersion(int index, const QString& deviceName);
    // The functional version as the scanner reports it, without the exceptions of its models
    // ("01.01" when none was read).
    static bool isSupportFuncVersionReal(int index);
    // Makes QueltAppContext's test read the global state with the wizard's scanner name.
    static void install();
};
