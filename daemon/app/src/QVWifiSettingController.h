#pragma once

// What the set-up wizard asks of the daemon about scanners before it adds one: the scanners already
// set up on this computer's network (a search that answers once a second for ten seconds), the
// touch-panel set-up state of the one USB scanner, and the cancel that lets go of the scanner the
// wizard had connected. Entry points run on the main thread; the search runs on a worker that polls
// its cancel flag and hands each answer to the main thread.

#include "PingProc.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace qv::resident {

class QVScanController;
class QVUIController;

// The computer's network: -1 none, 0 Wi-Fi, 1 wired, 2 another kind (the first interface that is up
// and has an IPv4 address decides).
int getCurrentNetworkType();

class QVWifiSettingController {
public:
    QVWifiSettingController(QVUIController& ui, QVScanController& scan);
    ~QVWifiSettingController();
    QVWifiSettingController(const QVWifiSettingController&) = delete;
    QVWifiSettingController& operator=(const QVWifiSettingController&) = delete;

    // Starts the search for the scanners of the request's "DeviceType" set up on this network.
    void searchScannerList(const QVariantMap& request);
    // The panel's set-up state of a USB scanner of `hardwareType`: 0 none, 1 the panel is in use, 2 to
    // 4 the scanner's wizard modes 1 to 3.
    int getDeviceLCDStatus(int hardwareType);
    // The wizard cancelled: its scanner is let go and the cancel is answered.
    void doWithAddDeviceCancel(const QVariantMap& request);
    // The wizard's two connection steps ("SyncProfile" 0 connect and check, 1 add): kind 0 over
    // Wi-Fi, 1 over USB, 2 the cancel; any other kind does nothing. The steps run queued on the main
    // thread (the scan controller's connection calls are made there) and answer on row 10.
    void setAndConnectDevice(int kind, const QVariantMap& request);
    // Whether the one Harrier on USB can be set up: answered on row 11 only when it can.
    void checkDeviceCanConnect(const QVariantMap& request);
    // A connection step or the USB check is queued or running.
    bool isAddOrCheckRunning() const { return isDeviceWifiSetting() || m_bIsChecking; }
    // A scanner is being connected for the wizard (the flag is the user interface's, which other
    // threads read).
    bool isDeviceWifiSetting() const;
    QVariantMap getDictWifiScannerInfo() const { return m_dictWifiScannerInfo; }
    // Whether the USB scanner's network address answers and whether its messenger profile is to be
    // set; answered on row 83.
    void checkDevicePingStatus(const QVariantMap& request);
    // The network of the connected scanner as the wizard shows it: "SSID", "RSSI",
    // "ConnectStatus", "QuvindraConnectionMethod" (-1 when unknown).
    QVariantMap getDeviceNetworkInfo();
    // Switches the connected panel scanner's messenger profile: 0 or an error code.
    uint32_t checkAndSetWeChatValid(bool valid);
    // Registers a certificate file on the connected scanner (kind 1 a key pair, 2 a certificate):
    // 0, or a code for the file (-50 no path, -1 no such file, -2 a name the kind does not take,
    // -3 empty or larger than 1 MiB) or the scanner's code. The password is handed on, never kept.
    qint64 registerCertFile(const QString& path, int kind, const QString& password);
    // The pinger of the ping request (the ICMP socket's unless a test gives another).
    void setPingHelperFactory(scan::PingProc::HelperFactory factory) { m_pingFactory = std::move(factory); }
    // Cancels the search and waits for it.
    void cancelSearchAndAddDeviceThead();
    // The scanner the wizard connected is to be let go on a cancel.
    bool needDisconnectDevice() const { return m_bNeedDisconnectDevice; }
    // Test hook: the network type the search starts from (getCurrentNetworkType otherwise).
    void setNetworkTypeForTest(std::function<int()> type) { m_networkType = std::move(type); }

    // Result codes of the USB steps.
    enum UsbStep : int {
        kUsbStepOk = 0,
        kUsbStepNoScanner = 1,
        kUsbStepHeld = 2,
        kUsbStepOtherType = 3,
        kUsbStepSeveral = 4,
        kUsbStepFirmNotPossible = 5, // an update is needed but cannot be prepared now
        kUsbStepFirmPrepared = 6,    // the firmware updater's file is prepared (forced update)
        kUsbStepFirmMismatch = 7,    // the firmware and the profile version do not fit
        kUsbStepPanelInUse = 9,
        kUsbStepPanelScreen = 10,   // the panel's screen could not be set for the update
        kUsbStepPloverFirm = 12,    // the Plover's update file is prepared
        kUsbStepCondorFirm = 13,    // the Condor's update file is prepared
        kUsbStepCondorNoCloud = 14, // the Condor's check needs the maker's service
        kUsbStepTooManyProfiles = 15,
        kUsbStepFirmUpdate = 16,     // an update file is prepared
        kUsbStepHarrierNoCloud = 17, // the Harrier's check needs the maker's service
        kUsbStepFailed = 18,
    };

private:
    // The ping request's checks of the USB scanner: 0, 2 to 5.
    int checkPingDevice(QVariantMap* request);
    // Ten echo requests half a second apart, and ten more when none was answered; a cancel ends it.
    bool pingAnswers(const QString& address, const std::shared_ptr<std::atomic<bool>>& cancelled);
    // The USB steps: the requested type, the type found, the request.
    int connectDeviceByUSB(int requestedType, int* foundType, const QVariantMap& request);
    int addDeviceByUSB(int* hardwareType);
    void setAndConnectDeviceWithUSB(QVariantMap request);
    int checkCanConnectDeviceByUSB(QVariantMap* request);
    // The firmware checks of the first step by the connected scanner's type: the step's result code,
    // 0 when the scanner may be added as it is. `request` gives "IsSkipFirmUpdate"; `scanner` is the
    // Wi-Fi scanner's information (empty over USB).
    int usbFirmwareStep(int type, const QVariantMap& request);
    int wifiFirmwareStep(int type, bool skipFirmUpdate, const QVariantMap& scanner);
    // The checks of the models without a firmware image of the suite's, over Wi-Fi or USB.
    struct FirmCodes {
        // noUpdateType: the answer when the installation does not let the suite ask the service.
        int prepared, noCloud, directMode, condorPrepared, condorNoCloud, mismatch, failed, noUpdateType;
    };
    int otherTypeFirmwareStep(int type, bool skipFirmUpdate, const QVariantMap& scanner,
                              const FirmCodes& codes);
    // Prepares the firmware updater's file of `record` (under the scan controller's firmware lock).
    bool prepareFirmUpdateFile(const std::optional<QVariantMap>& record, const QVariantMap& scanner);
    // The set-up wizard's test file ("skipFirmupdate.plist") is there.
    static bool isTestPath();
    // The Wi-Fi steps; `done` gets the code on the main thread.
    void setAndConnectDeviceWithWifi(QVariantMap request);
    void connectDeviceByWifi(const QVariantMap& request, std::function<void(int)> done);
    void connectFoundScanner(const QVariantMap& scanner, int type, bool skipFirmUpdate,
                             std::function<void(int)> done);
    int addDeviceByWifi(int hardwareType);
    void replyWifiConnect(QVariantMap request, int code);
    // The second step's facts of the scanner added (type, serial number, over USB or Wi-Fi).
    void insertAddedScannerFacts(QVariantMap& reply, int type, const QString& serial, bool overUsb);
    // Whether the wizard offers the Harrier's profile-mode choice.
    bool isShowModeView(const QString& serial) const;
    // The serial number of the connected device, empty without one.
    QString connectedSerial() const;
    void searchDeviceSetted(QVariantMap request, std::shared_ptr<std::atomic<bool>> cancelled);
    // The answer of the search (row 7), built from the kept list.
    QVariantMap searchReply(const QVariantMap& request, bool finished);
    void replyOnMain(int row, QVariantMap reply, std::shared_ptr<std::atomic<bool>> cancelled);

    QVUIController& m_ui;
    QVScanController& m_scan;
    std::mutex m_lock;
    QVariantList m_arrScannersSettedByAPC; // guarded by m_lock
    std::thread m_threadSearchDeviceSetted;
    std::shared_ptr<std::atomic<bool>> m_searchCancelled;
    std::thread m_threadAddDevice; // finds the wizard's scanner on the network by its serial number
    std::shared_ptr<std::atomic<bool>> m_addCancelled;
    std::thread m_threadPingDevice;
    std::shared_ptr<std::atomic<bool>> m_pingCancelled;
    // The wizard's connect step under way or queued; set by the wizard's cancel, which answers for it.
    std::shared_ptr<std::atomic<bool>> m_stepCancelled;
    scan::PingProc::HelperFactory m_pingFactory = scan::makeIcmpPingHelper;
    std::atomic<bool> m_bIsDeviceSettedSearchFinish{false};
    bool m_bNeedDisconnectDevice = false;
    bool m_bIsChecking = false;
    QVariantMap m_dictWifiScannerInfo;
    QString m_strSerialNumber;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::function<int()> m_networkType = getCurrentNetworkType;
};

} // namespace qv::resident
