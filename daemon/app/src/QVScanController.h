#pragma once

// The scan session controller: created once at start-up, it holds the USB drivers and their
// notification client, the process-wide locks, the developer test mode, and answers the device
// layer as its QVScanHost. The scan run, settings and device commands are later work: their entry
// points here keep the state the coordinator reads and log that they are not available.

#include "AuthInfo.h"
#include "ButtonDetector.h"
#include "ConnectionHost.h"
#include "DeviceSettingFiles.h"
#include "Occupancy.h"
#include "PowerHandler.h"
#include "PowerSettings.h"
#include "Reachability.h"
#include "ScanSession.h"
#include "SettingCommands.h"
#include "UsbConnection.h"
#include "WifiAutoConnect.h"
#include "WifiConnection.h"
#include "WifiDeviceFinder.h"
#include "qv/device/QVTouchPanelHost.h"

#include "qv/device/QVGannetHost.h"
#include "qv/device/QVIOServiceClient.h"
#include "qv/device/QVNetworkLoop.h"
#include "qv/device/QVOverheadLoop.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVUSBDriver.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qv::resident {

class QVUIController;
class QVQcloudGetFirmInfo;
class QVScanController;

extern QVScanController* g_pScanController;
// The Wi-Fi auto-connect's view of the controller (QVScanController_Connection.cpp).
std::unique_ptr<connection::WifiAutoConnectHost> makeWifiAutoConnectHost(QVScanController* controller);
extern std::atomic<int> g_bNoDeviceMode;
extern std::atomic<int> g_PermanceStartupMode;
// Hardware type the controller starts with (51 unless the settings say otherwise).
extern uint8_t DEFAULT_DEVICE_TYPE;
// Whether the page loop's OCR timing lines are written to the log file ("OCRCostTimesLogMode").
extern std::atomic<int> OCR_COST_TIMES_LOG_MODE;
// 1: the folder feed of stored images replaces each sheet's hand-off ("TPMode" of the
// test-processing settings, read at start-up).
extern std::atomic<int> g_iTPMode;
// 1: the cloud service is switched off on this machine (read at start-up).
extern std::atomic<int> g_iDisableQCloud;

// Test-mode function numbers.
enum TestModeFunction : int {
    kTestBatchTouchPanel = 0,
    kTestBatchRaven = 1,
    kTestProfileConfig = 2,
    kTestDeviceDetail = 3,
    kTestWifiMode = 4,
    kTestQuickMode = 5,
};

// The environment variable naming the folder of the test-mode file.
inline constexpr char kTestModeDirVariable[] = "QVH_TEST_MODE_DIR";

inline constexpr char kEmptyProfileConfigJson[] =
    R"({"profiles":[],"version":3,"conn_user":{"select":{"id":"0000000000000000","kind":0},"users":[]}})";

class QVScanController : public device::QVScanHost,
                         public connection::ConnectionHost,
                         public device::QVTouchPanelHost,
                         public device::QVGannetHost,
                         public device::QVOverheadSession,
                         public device::QVNetworkSession {
public:
    // `usb` may be null: no USB watch then (no bus access in this session).
    explicit QVScanController(usb::UsbBackend* usb);
    ~QVScanController() override;
    // Stops the button and power threads, which read the other controllers; the daemon's end calls it
    // before any controller goes.
    void stopBackgroundThreads();
    QVScanController(const QVScanController&) = delete;
    QVScanController& operator=(const QVScanController&) = delete;

    int construct();
    // Expires when the controller goes: work queued for the main thread checks it before it runs.
    std::weak_ptr<void> lifetime() const { return m_lifetime; }
    // The products the USB watch takes (tests add the simulator's); null without USB.
    device::QVProductFilter* usbFilter() {
        return m_ioServiceClient ? &m_ioServiceClient->filter() : nullptr;
    }
    void setUIController(QVUIController* ui) { m_pUIController = ui; }
    QVUIController* uiController() const { return m_pUIController; }
    // The scan run that takes the controller's scan calls (not owned); null = none.
    void setScanSession(QVScanSession* session) { m_session.store(session); }
    QVScanSession* scanSession() const { return m_session.load(); }
    // The device object of the running or next scan (the connection code sets it); null = none.
    void setActiveDevice(device::QVDevCtl* device) { m_pActiveDevice.store(device); }
    device::QVDevCtl* activeDevice() const { return m_pActiveDevice.load(); }
    // The image services the device objects use (not owned); null = none.
    void setImageServices(device::QVImageServices* services) { m_imageServices.store(services); }
    // The USB connection and the button thread; null without USB.
    connection::QVUsbConnection* usbConnection() { return m_connection.get(); }
    connection::QVButtonDetector* buttonDetector() { return m_buttonDetector.get(); }
    connection::QVPowerHandler* powerHandler() { return m_powerHandler.get(); }
    connection::QVReachability* reachability() { return m_reachability.get(); }
    // The scanners' power-off, battery-saving and battery commands; null without USB.
    connection::QVDevicePowerSettings* powerSettings() { return m_powerSettings.get(); }
    connection::QVWifiAutoConnect& wifiAutoConnect() { return *m_wifiAutoConnect; }
    // The scanner-side setting commands (network, certificates, cloud link, panel options, model
    // facts); null without USB.
    connection::QVSettingCommands* settingCommands() { return m_settingCommands.get(); }
    // The image-transfer tuning values of the USB device classes (100 and 0 when the device-setting
    // plist is not used on this host).
    // The USB transport's reading thread steps them up while the page loop reads them.
    std::atomic<uint32_t> m_iImageDataSizeFix{100};
    std::atomic<uint32_t> m_iImageDataTransformFix{0};
    // Writes the scanner-information file an outside application asked for: 0 written, 1 busy,
    // 5 bad path or failed write, 6 no scanner (QVScanController_Connection.cpp).
    uint8_t saveScannerInfoToExtAppPlist(const QString& path);
    // The network scanner's connection (null without a USB layer), and the network framework's
    // connection objects it opens scanners through (none until a device finder is set up).
    connection::QVWifiConnection* wifiConnection() { return m_wifiConnection.get(); }
    void setWifiLinkFactory(connection::QVWifiConnection::LinkFactory links);
    // Sets up the network device finder when there is none (it then carries the searches and the
    // network device objects' connections), and listens on `port` for the scanners' announcements:
    // 0, or the finder's code when the port cannot be used (QVScanController_Connection.cpp).
    uint32_t setScannerCanConnectCallBackWithPort(uint16_t port);
    connection::QVWifiDeviceFinder* wifiDeviceFinder() { return m_wifiFinder.get(); }
    // With the log mode on, the network framework logs to its own file in the log folder.
    void setWifiLogInfo();
    // The Wi-Fi mode of the connected network scanner (0 to 3), -1 without one.
    int getWifiScannerWifiMode();
    // The signal value of the connected network scanner, -1 without one.
    int getWifiScannerIntensity();
    // The host id and user name registered in a network scanner that is not connected.
    uint32_t DoGetHostIDInfo(QVariantMap* result, const QVariantMap& deviceInfo);
    // The serial number the setup wizard registered for a MAC address.
    uint32_t getSerialNoWithMacAddress(const QString& macAddress, QString* serialNo) {
        return connection::getSerialNoWithMacAddress(macAddress, serialNo);
    }
    connection::AuthKeyStore& authKeys() { return m_authKeys; }

    // The no-device mode has no scanner arriving on USB: a device object of the default hardware
    // type stands in for it, opened from the test-mode file and connected as an arrival would be.
    // Main thread; 0, or the failing code (logged). A second call changes nothing.
    uint32_t connectNoDeviceStandIn();
    // The stand-in's scanner button: starts a scan through the same entry the button thread uses.
    // 0xF0000001 outside the no-device mode or before the stand-in is connected.
    uint32_t pressNoDeviceButton();

    // The test-mode dictionary, or nullopt (logged) when the file is missing. The file is
    // "QueltQvTestMode.plist" in the folder that kTestModeDirVariable names, or else in the data
    // folders' "Quelt/Quvindra/Zove/Config".
    std::optional<QVariantMap> getQueltQvTestModePlistPathInfo() const;
    // Answers a device command in the no-device mode: 0, or 0xF0000001 when the test file is missing.
    uint32_t processFuncForTestMode(int function, const QVariantList& in, QVariantList* out);
    // No-device mode: reports the USB driver object of the hardware type as arrived, standing for a
    // scanner of that type (the location id is the type). 0xF0000001 outside that mode. With
    // `answerConnected` (main thread) the arrival is handled before it returns, and 0 means that the
    // scanner of that type is the open, active device.
    uint32_t connectDeviceForNoDeviceMode(uint8_t hardwareType, bool answerConnected = false);
    void flushScanPapeNumber();
    // What the image server's preview file of the run said last: the thumbnails and rotations of
    // the page a window shows, the split images of a forced merge, the overhead scanner's page lists
    // and the server's page counts. Main thread.
    struct PreviewResults {
        QString thumbFront, thumbBack;
        int rotateFront = 0, rotateBack = 0;
        QString mergeFront, mergeBack;
        QVariantList pageBook, pageMultiCrop;
        uint32_t pageCount = 0, pageCountForBook = 0;
    };
    const PreviewResults& previewResults() const { return m_preview; }
    // Reads the preview file for the window about to open (`code` 42 a multi-feed stop, 39 the
    // continue-scan window, else the last page) and gives the scan's page count. A missing or
    // unreadable file leaves the last results.
    int setThumbNailAndPageCountAfterScanComplete(int64_t code);
    // Start requests of the device classes' button handling: each posts its internal notification
    // naming the device by its handle: 0, or 0xF0000001 for a device that is null or not open (the
    // end and cancel requests of the panel post the same way and answer nothing).
    uint32_t scanClickForAutoFeed(device::QVDevCtl* device) override;
    uint32_t scanClickFromPageMekuri(device::QVDevCtl* device) override;
    void scanEnd(device::QVDevCtl* device) override;
    void scanCancel(device::QVDevCtl* device) override;
    // The device a start request names, or null when it has gone since.
    static device::QVDevCtl* deviceOfNotification(const QVariantMap& userInfo);

    // The network device finder's search, forwarded unchanged, and its found list. Both may be
    // called from any thread. Without a finder a search does not start (0xF0000001).
    using SearchStart =
        std::function<uint32_t(int mode, const QString& address, double interval, int count, bool clearList)>;
    using SearchList = std::function<QVariantList()>;
    void setWifiSearch(SearchStart start, SearchList list);
    uint32_t startSearchWifiScanner(int mode, const QString& address, double interval, int count,
                                    bool clearList) override;
    QVariantList getSearchScanner();
    // Copies of the two, for work that may outlive this controller.
    std::pair<SearchStart, SearchList> wifiSearch() const;

    // The panel models' setting channel (QVScanController_Connection.cpp). The panel models'
    // device classes are not part of this build: the commands answer 0xF0000001 and the scanner
    // offers none of the features.
    bool isSupportDisableProfileScanBtn();
    uint32_t DoReserveOrReleaseByWifiTool(bool reserve);
    // Privacy mode on or off (the scanner's profile save mode).
    uint32_t DoSetProfileSaveModeForTamarack(bool privacy);
    uint32_t DoReserveOrReleaseForProfile(bool reserve);
    uint32_t DoSetDeviceClassicMode(bool enter, const QString& profileId);
    uint32_t DoSwitchSDKProfileForTamarack(bool on, int kind, const QVariantMap& profile,
                                           const QVariantMap& info);
    // ---- connecting on request (QVScanController_Connection.cpp)
    // The scanners present on USB, in the order they arrived; empty without USB.
    std::vector<device::QV_REG_DEVICE> usbDeviceList() const;
    // Makes a present USB scanner the current device: its arrival is handled before this returns.
    // 0, or the USB layer's code.
    uint32_t DoAddDeviceForDeviceList(const device::QV_REG_DEVICE& record);
    // Releases the USB scanner of a device object as if it had been unplugged (main thread): 0, or
    // 0xF0000001 without a device object or USB.
    uint32_t releaseUsbDevice(device::QVDevCtl* device);
    // The device object of a hardware type: the overhead scanner's for the Osprey codes, the
    // sheet-fed scanner's otherwise; null when there is none.
    device::QVDevCtl* deviceObjectForType(int hardwareType) const;
    // Connects (true) or releases a Wi-Fi scanner through the network connection: 0 or its code.
    uint32_t deviceChangeForWifi(bool connect, const QVariantMap& scanner, const QString& password);
    // Whether the current scanner is connected over Wi-Fi.
    bool isWifiConnected() const { return m_bConnectedOverWifi; }
    // Whether a device can scan in v-ozav mode (by its hardware type); false for null.
    static bool isDeviceSupportEScan(const device::QVDevCtl* device);

    // The timer scan of the overhead scanner: the countdown asks the page loop to arm the scanner
    // (bit 0 of the flag word) and to scan (bit 1); the loop clears each bit when it acts on it.
    bool isTimerScan() const { return m_bIsTimerScan; }
    void setTimerScanStopFlag(int flag) { m_iTimerScanStopFlag = flag; }
    void setTimerScanFlagAsLightFlag() {
        ++m_timerScanLightRequests;
        m_iTimerScanFlag |= kTimerScanFlagLight;
    }
    void setTimerScanFlagAsScanStartFlag() {
        ++m_timerScanStartRequests;
        m_iTimerScanFlag |= kTimerScanFlagScanStart;
    }
    static constexpr int kTimerScanFlagLight = 1;
    static constexpr int kTimerScanFlagScanStart = 2;
    std::atomic<int> m_iTimerScanFlag{0};
    // The overhead scan's checks: a turned page starts the next shot, the glossy-paper check.
    std::atomic<bool> m_bCheckTurnedPage_AndOn{false};
    std::atomic<bool> m_bCheckReflection_AndOn{false};
    // The page camera failed in this run (its error window was shown): page turns are not watched.
    std::atomic<bool> m_bIsCameraDetect{false};
    // Stops the running scan (the scan run's): 0, the device's code, or 0xF0000001 without a run.
    int64_t cancelScan() {
        ++m_cancelScanRequests;
        QVScanSession* session = scanSession();
        return session ? session->cancelScan() : int64_t(0xF0000001u);
    }

    // Coordinator-facing state (main thread).
    // The current scanner's type is also read by the button thread (the USB driver's time-outs and
    // the panel models' button reads), so it is atomic.
    std::atomic<uint8_t> m_ucHardWareType;
    int m_iSingleOccupy = 0;
    bool m_bCurrentUser = true;
    bool m_bLanguagePackageExist = true;
    bool m_bIsScanFromDevice = true;
    bool m_bIsUSBInit = false;
    bool m_bIsEscanMode = false;
    bool m_bIsContentSend = false;
    // The content ids of this scan's SCAN messages, and whether its closing message went out.
    QStringList m_sentContentIDs;
    size_t m_uiScanMessagesSent = 0;
    bool m_bLastContentSend = false;
    bool m_bCombineIMFRFileErr = false;
    // Set from the power handling's thread, read by the activity status.
    std::atomic<bool> m_bAbsoluteErr{false};
    // Also read by the button thread's USB error watch.
    std::atomic<bool> m_bScanOrProcessing{false};
    int m_iContentSendCount = 0;
    int m_ulScannedPaperCount = 0;
    int m_activeSheetCount = 0;
    int m_iCropPaperType = -1;
    int m_iBookPreCorrection = 0;
    int m_iMultiPreCorrection = 0;
    // The continuv-ozav time of the crop scanning setting, in seconds (the timer scan's interval).
    int m_iContinueScanTime = 0;
    // The start-scan time of the crop scanning setting, in seconds (the overhead scanner's countdown
    // before it scans).
    int m_iStartScanTime = 0;
    // The continuous-scan setting of the crop scanning setting (0 off).
    int m_iContinueScanSetting = 0;
    // Timer scan: running, its stop flag (2 = stopped by a cancel), and how often the countdown
    // asked for the scanner's light to blink and for the timed scan to start.
    bool m_bIsTimerScan = false;
    std::atomic<int> m_iTimerScanStopFlag{0};
    int m_timerScanLightRequests = 0;
    int m_timerScanStartRequests = 0;
    int m_cancelScanRequests = 0;
    // Scan-window hooks of the scan run (which comes later: they keep the state the windows read and
    // count the requests).
    int64_t m_pendingDeviceError = 0;
    // The image server's preview file says whether a card is scanned on both sides by turning it
    // over (1 its first side shown, the back awaited; 2 both sides in; 0 not so).
    int m_enumForceDoubleFace = 0;
    PreviewResults m_preview;
    bool m_bContinueScan2 = false;
    bool m_bCropReport = true;
    bool m_bIMFRErrorOccurred = false;
    int m_nIMFRSaveImageError = 0;
    QVariantList m_arrSheetImages;
    int m_displayErrorOnDeviceRequests = 0;
    int m_continueScanRequests = 0;
    int m_cropResetRequests = 0;
    // A mobile model, not on half of an A3 carrier sheet, scanning a card on both sides.
    bool isForceDoubleFace() const { return forceDoubleFaceIs(1) || forceDoubleFaceIs(2); }
    // The same, with its back side still to come.
    bool isNeedWaitScanBackFace() const { return forceDoubleFaceIs(1); }
    bool isContinueScan2() const { return m_bContinueScan2; }
    void displayErrorOnDevice() {
        ++m_displayErrorOnDeviceRequests;
        if (m_settingCommands) m_settingCommands->displayErrorOnDevice();
    }
    void occourIMFRErr() { m_bIMFRErrorOccurred = true; }
    // Goes on with the interrupted scan of the run.
    void continueScan() {
        ++m_continueScanRequests;
        if (QVScanSession* session = scanSession()) session->continueScan();
    }
    void resetStatusWhenCropOrEScanMsgCallBack() {
        ++m_cropResetRequests;
        m_bIsCropWndOpened = false;
    }
    // The crop step of this scan was opened (the image confirmation or the crop-mode choice): the
    // error window's end of the scan then leaves the multi-feed pages to it. Cleared at the scan's end.
    bool isCropWndOpenedBefore() const { return m_bIsCropWndOpened; }
    void setCropWndOpenStatus(bool opened) { m_bIsCropWndOpened = opened; }
    bool m_bIsCropWndOpened = false;
    // Drops the sheets that have no image.
    void cleanSheetArray();
    // Pages produced by the scan.
    int m_uiScannedPageCount = 0;
    bool m_bConnectedOverWifi = false;
    // Another computer over Wi-Fi / a set-up tool holds the scanner.
    bool m_bWifiOccupy = false;
    bool m_bToolOccupy = false;
    // The side (front or back) where the last image-processing error occurred.
    int m_iFaceOrBackErr = 0;
    QString m_strWorkingPath;
    QString m_strUuidForDBRegist;
    QVariantMap m_dictScanSettings;
    std::map<uint8_t, QString> m_serialByType;
    // finishScan calls (mode, IMFR validate, launch app), for the coordinator's tests.
    struct FinishCall {
        int mode;
        bool imfrValidate;
        bool launchApp;
    };
    std::vector<FinishCall> finishCalls;

    void setSingleOccupy(int value) { m_iSingleOccupy = value; }
    int isSingleOccupy() const { return m_iSingleOccupy; }
    QString getCurrentDeviceSerialNumber(uint8_t hardwareType) const;
    // Sets the roller (2) or pad (3) counter of the active scanner to 0: the device's answer,
    // 0xF0000001 without a scanner.
    uint32_t resetManipulateCount2() { return resetCounter(34); }
    uint32_t resetManipulateCount3() { return resetCounter(35); }
    QString getUuidForDBRegist() const { return m_strUuidForDBRegist; }
    void finishScan(int mode, bool imfrValidate, bool launchApp);
    // QVScanHost
    bool logMode() override;
    bool ocrCostTimesLogMode() override { return OCR_COST_TIMES_LOG_MODE.load() == 1; }
    // Writes an OCR timing line to the log file when the settings ask for it.
    void writeOcrCostTimesLog(const std::string& line) override;
    uint32_t resetCounter(uint16_t property);
    bool noDeviceMode() override { return g_bNoDeviceMode.load() == 1; }
    uint8_t currentHardwareType() override { return m_ucHardWareType; }
    void deviceChange(bool connected, device::QVUSBDriver* driver) override;
    uint32_t connectingLocation(int slot) override;
    bool hasErrorLocation(uint32_t location) override;
    void removeErrorLocation(uint32_t location) override;
    void unknownProductArrived(uint16_t productId) override;
    void removeOtherUsedLocation(uint32_t location) override;
    int multiDevError() override;
    void setMultiDevError(int value) override;
    void setNeedDeviceChangeByManyScanner() override;
    uint32_t cloudDeviceLocation() override;
    void deviceChangeForCloud(bool block, uint8_t hardwareType) override;
    // Asks the main thread to add the scanners that could not be added before ("AddDeviceByController").
    void postAddDeviceByController() override;
    // Adds them (main thread): after the computer's sleep, or when several scanners or a session
    // switch asked for it, the USB arrivals are replayed with the multi-device error and the cloud
    // hand-over cleared.
    void needAddDeviceByController();
    // ConnectionHost (QVScanController_Connection.cpp)
    int deviceChange(int hardwareType, bool connected, int status) override;
    void setAutoSleepWhenDeviceConnect(int hardwareType) override;
    QVariantMap autoConnectInfo() override;
    bool exitingWithError() override;
    int monitorStatus() override;
    void setMonitorStatus(int status) override;
    void sendErrorCodeToMonitor(uint32_t code) override;
    int openErrorWindowType() override;
    void replayUsbArrivals() override;
    void postOccupyError() override;
    void startAutoConnect(const QVariantMap& info, bool first, int type) override;
    void stopAutoConnect() override;
    bool isMobileOccupy() override;
    // The cloud mode of the cloud-mode file (1 on), as the user-interface controller reads it.
    int cloudMode() override;
    bool isDeviceQCloudOccupied() override { return occupancy(connection::isDeviceQCloudOccupied); }
    bool isDeviceQCloudEnabled() override { return occupancy(connection::isDeviceQCloudEnabled); }
    // A USB scanner came while a Wi-Fi scanner is the current one: the user is told of it.
    void deviceNotifyUSBdeviceAdd(uint16_t productId) override;
    // Releases the Wi-Fi scanner of the auto-connect's information.
    void disconnectWifi(const QVariantMap& scannerInfo) override;
    // The home application is removing a scanner: a scanner lost meanwhile is not searched for.
    bool deletingDevice() override;
    // Who holds the scanner now (the occupancy questions; any thread).
    connection::OccupancyState occupancyState();
    bool occupancy(bool (*rule)(const connection::OccupancyState&)) { return rule(occupancyState()); }
    void clearWifiOccupancy() override;
    bool singleOccupied() override { return m_iSingleOccupy > 0; }
    void deviceChangeWifi(const QVariantMap& report) override;
    void deviceChangeWifiSingleOccupy(const QVariantMap& report) override;
    bool wifiPrimaryOpen() override;
    bool primaryIsWifi() override { return wifiPrimaryOpen(); }
    void startScanFromButton() override;
    bool continueScanWindowOpen() override;
    bool primaryIsActive() override;
    int scanIntValue(int type) override;
    bool checkNeedDoEndJobWindowSleep() override;
    // The button thread counts USB errors only while the activity status is 1-6 or 8, or 0 while no
    // scan or processing runs.
    bool checkManagerStatusCanExecUSBError() override;
    // New devices may be added: not while a device lost in the computer's sleep is away or the
    // scanner's authentication window is open; else by the activity status (the error window only
    // when its type keeps the scan's job, 1, 2, 5 or 18). Refreshes the status on the main thread.
    bool checkCanDeviceAdd() override;
    // A device may be released for sleep: the error window of those types, or the PDF password
    // window, is open.
    bool checkDoReleaseDeviceSleep() override;
    // The scan run's job start has been sent and its end not yet.
    bool batchStarting() override;
    // The computer slept during a scan: the run ends with the sleeping-device alert.
    void setAbsoluteError() override;
    // The user interface shows the scanner as connected.
    bool isDeviceConnectedOnUI() override;
    // The set-up wizard is connecting a scanner: a connection step of the Wi-Fi setting controller
    // is queued or running.
    bool isWizardWifiSetting() override;
    // ---- the connection queries
    // The image-processing server of the scan run is running (its process, known by its bundle).
    bool isImageProcessRunning();
    // The primary or the overhead device is open, or the cloud service holds a scanner.
    bool isHasDeviceConnected();
    // A scanner is connected and its serial number is `serial` (for the current hardware type).
    bool isDeviceConnected(const QString& serial);
    // The connected flag the page loop reads before it reports a page complete: a scanner is open
    // (the no-device mode's stand-in included).
    bool isDeviceConnected() override;
    // A USB scanner was found held by another program.
    bool getIsDevOtherUsedErrOccur();
    // --- the network page loops' session (page-loop thread): the continuation comes from the scan
    // run, the error continuation from the setting commands, the performance line goes to the run.
    bool continuesOpenScannerJob() override {
        QVScanSession* session = scanSession();
        return session && session->continuesEarlierScan();
    }
    bool errorContinueScan() override {
        return m_settingCommands && m_settingCommands->m_bErrorContinueScan.load();
    }
    void resetErrorContinueScan() override {
        if (m_settingCommands) m_settingCommands->resetErrorContinueScan();
    }
    int performanceStartupMode() override { return g_PermanceStartupMode.load(); }
    void writePerformanceLog(const std::string& text) override {
        if (QVScanSession* session = scanSession())
            session->writePerformanceLog(QString::fromStdString(text));
    }
    // --- the device classes' panel host (QVScanController_Panel.cpp)
    void postNotification(const QString& name, const QVariantMap& info) override;
    uint64_t hostIdForBracken() override;
    QVariantMap connectorId() override;
    bool isActiveDevice(const device::QVDevCtl* device) override;
    int64_t deviceStatus() override;
    int profileModeWithStatusInfo(const uint8_t* status48) override;
    bool hostInfoMatches(int profileMode, const QString& hostInfo) override;
    QString deviceAuthCode(const QString& serialNo) override;
    uint32_t serialNoWithMacAddress(const QString& mac, QString* serialNo) override;
    bool deviceConnected() override;
    // The coordinator's last profile sync with the scanner succeeded.
    bool profileSyncSucceeded() override;
    // The panel watch's profile exchange (code 0x1002 with the kept user-id notice): the button
    // thread holds the device lock for its poll, so the exchange takes none.
    uint32_t doProfileConfiguration(uint32_t code, const QByteArray& data) override;
    // The panel state thread's wizard mode (its snapshot is not used there).
    uint32_t getWizardMode(uint32_t* mode) override;
    // The last valid user-id notice sent to the scanner (empty: none, or the user went invalid).
    QByteArray profileUserIdPayload() override;
    // Tells the connected panel scanner that this computer's user is connected (true) or no longer
    // valid (false), with the configuration's user id (QVScanController_Panel.cpp).
    uint32_t notifyScanner(bool valid);
    // The scan's error window is open (window type 1): the panel shows that error until the user
    // answers it, and the panel's continuous feed waits.
    bool panelErrorPending() override;
    // The host-id watch found this computer holding the Plover again.
    void setDeviceConnected(bool connected) override;
    // The panel's view of the user-interface controller: its cloud mode, the temporarily disabled
    // paper protection and the daemon ending with an error.
    int qCloudMode() override { return cloudMode(); }
    bool rppTemporaryDisabled() override;
    bool scanCanceled() override;
    bool stopScanForForceMerge() override;
    bool appErrForDevice() override { return exitingWithError(); }
    // The panel's multi-feed choice ("FALCON MultiFeed Setting" with "MFeed Save Image").
    uint32_t scanClickForMultiFeedSaveImage(device::QVDevCtl* device, int saveImage) override;
    // --- the overhead scanner's host and its page loop's session (page-loop and status threads)
    void postMonitorNotification(const std::string& name,
                                 const std::map<std::string, int64_t>& info) override;
    int scanIntValueWithType(int type) override { return scanIntValue(type); }
    bool timerScanMode() override { return m_bIsTimerScan; }
    std::atomic<int>& timerScanFlag() override { return m_iTimerScanFlag; }
    bool checkTurnedPage() override { return m_bCheckTurnedPage_AndOn.load(); }
    void clearCheckTurnedPage() override { m_bCheckTurnedPage_AndOn = false; }
    bool checkReflection() override { return m_bCheckReflection_AndOn.load(); }
    int timerScanStopFlag() override { return m_iTimerScanStopFlag; }
    // The continuous-scan setting of the run's crop settings.
    uint32_t overheadContinuousScanSetting() override { return uint32_t(m_iContinueScanSetting); }
    // The mobile models' continuous-scan setting of the run's crop settings, which the run sets
    // before each batch (m_ScanningSettingForQVCrop's iContinue4Finch).
    uint32_t mobileContinuousScanSetting() override { return uint32_t(m_iContinue4Finch.load()); }
    std::atomic<int> m_iContinue4Finch{0};
    // The lamp's warm-up times (Osprey_CLASSTIME0 and 1) are set by nothing: below 1 the page
    // loop takes its own default.
    int classTime(bool) override { return 0; }
    uint32_t ocrFileIndexForMultiFeed() override { return imageServerFileIndex(); }
    static constexpr int kWindowTypeContinueScan = 5;
    void sendNotificationToMonitor(uint32_t code, const QVariantMap& userInfo) override;
    QVariantMap wifiToolScannerInfo() override;
    QVariantList enabledScannerList() override;
    void sendBroadCast(const QVariantMap& info) override;
    void wifiDeviceChanged(device::QVDevCtl* device, uint8_t hardwareType) override;
    QVariantMap connectorInfo(int interface) override;
    void postToMain(std::function<void()> work) override;
    void postToMainAfter(int delayMs, std::function<void()> work) override;
    bool runOnMainAndWait(std::function<void()> work, int timeoutMs) override;
    uint32_t scanClick(device::QVDevCtl* device) override;
    void scanEndNormalScan(device::QVDevCtl* device) override;
    void deviceReleased(device::QVDevCtl* device) override;
    void sendImgInfoToMonitor(const device::QV_IMAGE_PROCESS_PARAMS& params) override;
    void occurScanError(uint32_t code) override;
    void scanComplete(bool isLastPage) override;
    void postMonitorEvent(uint32_t code) override;
    std::string workingPath() override;
    uint32_t imageServerFileIndex() override;
    std::optional<int64_t> profileCommonKeyValue(int key) override;
    // The text of "ProfileID" (24) of the current scan settings; nullopt for other keys or without
    // settings.
    std::optional<std::string> profileCommonKeyText(int key) override;
    // The network scanner's object of the telegram class and of the REST family while it is the
    // primary one (the counters of a scanner on Wi-Fi are read under its lock).
    device::QVDevCtl* wifiDevice() override;
    device::QVDevCtl* tamarackDevice() override;
    // The touch-panel USB object of the panel models: their device classes are not part of this
    // build (see the panel models' setting channel above), so there is none.
    device::QVDevCtl* touchPanelDevice() override { return nullptr; }
    // m_ulPDFSimilarSize and m_bPDFMakeThreadLock keep the state of the daemon's own PDF making; this
    // daemon makes no PDF itself (the image server does), so they stay at their initial 0 and false.
    uint64_t pdfSimilarSize() override { return 0; }
    bool pdfMakeThreadLock() override { return false; }
    // The A3 carrier-sheet pairing state of the mobile models (m_iScanFinishFlag, setScanFlag:): 0
    // none, 1 and 2 a first half waits, 3 a pair is complete.
    uint8_t a3ScanFinishFlag() override { return m_iScanFinishFlag.load(); }
    void setA3ScanFinishFlag(uint8_t flag) override { m_iScanFinishFlag = flag; }
    // isDeviceConnected works the connected state out at each read, so there is nothing to refresh.
    void updateDeviceConnected() override {}
    // The older manager product of the line exists for another platform only: never installed here.
    bool managerInstalled() override { return false; }
    std::optional<device::QVTestModeSettings> testModeSettings() override;
    device::QVImageServices* imageServices() override { return m_imageServices.load(); }
    // --- the device layer's switches and the scan's choices (QVScanController_Hooks.cpp; any thread)
    bool tpMode() override { return g_iTPMode.load() == 1; }
    // The folder feed's folder: "img" on the user's desktop; empty while the feed is off.
    std::string folderFeedRoot() override;
    // "Button Defination" of document type 1-4 of the scan's settings; 0 without settings.
    int64_t profileButtonDefinition(int profile) override;
    // Whether the scanner may combine the scan's pages by hand: only for a scan saved on this
    // computer without a fixed page size, whose outside application fixes no paper size and does
    // not turn automatic compositing off.
    bool manualCombineSelected() override;
    // The set-up wizard's state as the user-interface controller keeps it.
    bool waitDeviceConnectWithUSB() override;
    bool wizardRunningAtStatus4() override;
    // The image-transfer tuning of the device-setting plist: the transfer size in percent, whether
    // the scan's device is scanning, and the step down the tuning table after an overrun.
    int imageDataSizeFix() override { return int(m_iImageDataSizeFix.load()); }
    bool anyDeviceScanning() override;
    void stepUpImageTransferWorkaround() override;
    // The run's sheet counter and end-job flag, which the page loop keeps up (any thread); the
    // panel models read the counter and the run's last result the same way.
    void incrementScannedPaperCount() override;
    void clearNeedSendEndJob() override;
    uint32_t scannedPaperCount() override;
    uint32_t lastQVReturn() override;
    // Whether the scan may go on from the run's continue-scan or error window (0-3, see
    // QVScanSession); 0 without a run.
    int checkCanContinueScan() override;
    // An integer of the daemon's common settings (the long models' noise reduction, 21), -1
    // without a run or a value.
    int readCommonIntValue(int key) override;
    // The panel asked to go on without multi-feed detection (m_bDisableMFDetect): the page loop
    // then leaves multi-feeds alone until the next fresh scan clears it.
    void setDisableMFDetect() override { m_bDisableMFDetect = true; }
    bool disableMFDetect() override { return m_bDisableMFDetect.load(); }
    void clearDisableMFDetect() { m_bDisableMFDetect = false; }
    // The run's A3 page-size property, built before each scan from the carrier-sheet settings (the
    // carrier-sheet test and the page reads of the page loop take it unchanged).
    device::QV_A3_PAGE_SIZE_PROPERTY a3PageSizeProperty() override;
    void setA3PageSizeProperty(const device::QV_A3_PAGE_SIZE_PROPERTY& property);

    // ---- the firmware-update check (QVScanController_FirmUpdate.cpp); main thread, where the
    // device objects it reads live. Results: 0 an update is due and the
    // hand-off file was written, 0x10404 current, 0x30001 the service cannot be reached, -9998 no
    // scanner, -9999 not applicable or failed, else the service's error code.
    static constexpr int kFirmUpdateDue = 0;
    static constexpr int kFirmCurrent = 0x10404;
    static constexpr int kFirmNoScanner = -9998;
    static constexpr int kFirmNotApplicable = -9999;
    // `parameters`: "isDeviceON" (1 after a connection, 0 at the user's request) and "isSetUp" (1
    // while the set-up wizard configures the scanner).
    int checkFirmUpdate(const QVariantMap& parameters);
    // The update button's request: its copy with "ERROR_CODE" goes back to the home application.
    void checkAndDoFirmUpdateFromUpdateButton(const std::optional<QVariantMap>& request);
    int checkAndDoFirmUpdate(int isDeviceOn);
    int checkAndDoForceFirmUpdateForPLOVER(const QVariantMap& parameters);
    int checkAndDoForceFirmUpdateForDeviceHasLocalFirm(const QVariantMap& parameters, int hardwareType);
    // Firmware records ("latest_version", "summary_url", "download_url", "isLocalFirm", ...); `error`
    // receives 0x30001 or the service's code, `need` 1 or 2 when the update is due (2 mandatory).
    std::optional<QVariantMap> getForceFirmUpdateInfoForPLOVERLocal();
    std::optional<QVariantMap> getForceFirmUpdateInfoForPLOVER(int* error);
    std::optional<QVariantMap> getForceFirmUpdateInfoForRED(int* error, int* need);
    std::optional<QVariantMap> getForceFirmUpdateInfoForTAMARACK(int* error, int* need);
    // The service's record when it reports a version newer than the scanner's (`found` set).
    std::optional<QVariantMap> getCloudFirmUpdateInfo(bool* found);
    // The firmware image installed with the suite for the connected Robin or Plover is there (its
    // ".sign" too in RED mode); the Harrier's ".bin", when it is there.
    bool isLocalFirmExist();
    std::optional<QString> getPathOfLocalFirmForTamarack();
    bool isNeedForceFirmUpdateForTamarack();
    bool isNPSupportSearchablePDF();
    // The hand-off file of the firmware updater; false when nothing was written. The callers hold
    // firmUpdateLock().
    bool updateFirmUpdateFile(const std::optional<QVariantMap>& record, const QVariantMap& scannerInfo);
    bool updateFirmUpdateFileForForceFirmUpdate(const QVariantMap& entry, const QVariantMap& scannerInfo);
    bool updateFirmUpdateFileForDeviceON(const std::optional<QVariantMap>& record,
                                         const QVariantMap& scannerInfo, const QString& serial);
    std::mutex& firmUpdateLock() { return m_firmUpdateLock; }
    // Deletes the hand-off file (under the firmware lock); a failure is logged.
    void deleteFirmUpdateFile();
    // The configuration's profile-version check of the connected scanner: 999 when the installation
    // names a forced firmware version for its type, it is on USB and its version differs; else 0.
    int checkProfilesVersion();
    // The Wi-Fi scanner's information the hand-off file names (empty over USB).
    QVariantMap wifiScannerInfoForFirm();

private:
    std::shared_ptr<void> m_lifetime = std::make_shared<char>(0);
    bool firmScannerConnected();
    int firmHardwareType() const;
    QString firmCurrentVersion() const;
    bool firmOnWifi();
    bool firmDirectMode();
    bool firmRedMode() const;
    bool firmBcp() const;
    // The active device's capability byte (RED 0x80, 0x40, 0x20, searchable PDF 0x01); nullopt
    // without an active device.
    std::optional<uint8_t> activeCapabilities() const;
    QString localFirmImage(int hardwareType) const;
    bool localFirmPresent(int hardwareType, bool red) const;
    void deleteStaleFirmUpdateFile();
    // The hand-off file's keys that name the scanner and its connection, which every writer sets.
    QVariantMap firmUpdateScannerKeys(const QVariantMap& scannerInfo);
    QVariantMap firmUpdateContent(const QVariantMap& record, const QVariantMap& scannerInfo, bool withNeed);
    // The maker's firmware service, with the daemon's configuration for its cache.
    QVQcloudGetFirmInfo firmCloud() const;
    bool writeFirmUpdateFile(const QVariantMap& content);
    void sendFirmUpdateNotice(int hardwareType);
    std::mutex m_firmUpdateLock;

    bool forceDoubleFaceIs(int value) const {
        const int t = m_ucHardWareType.load();
        const uint8_t half = m_iScanFinishFlag.load();
        return ((t >= 30 && t <= 39) || t >= 170) && half != 1 && half != 2 && m_enumForceDoubleFace == value;
    }
    QVUIController* m_pUIController = nullptr;
    std::atomic<QVScanSession*> m_session{nullptr};
    std::atomic<device::QVDevCtl*> m_pActiveDevice{nullptr};
    std::atomic<device::QVImageServices*> m_imageServices{nullptr};
    // The empty USB layer of the no-device mode when the program runs without USB access.
    std::unique_ptr<usb::UsbBackend> m_ownUsb;
    usb::UsbBackend* m_usb = nullptr;
    std::unique_ptr<device::QVUSBDriver> m_usbDriver;
    std::unique_ptr<device::QVUSBDriver> m_usbDriver2;
    std::unique_ptr<connection::QVUsbConnection> m_connection;
    std::unique_ptr<connection::QVButtonDetector> m_buttonDetector;
    std::unique_ptr<connection::QVPowerHandler> m_powerHandler;
    std::unique_ptr<connection::QVOccupancy> m_occupancy;
    std::unique_ptr<connection::QVReachability> m_reachability;
    std::unique_ptr<connection::QVDevicePowerSettings> m_powerSettings;
    std::unique_ptr<connection::WifiAutoConnectHost> m_wifiHost;
    std::unique_ptr<connection::QVWifiAutoConnect> m_wifiAutoConnect;
    std::unique_ptr<connection::QVWifiConnection> m_wifiConnection;
    std::unique_ptr<connection::QVSettingCommands> m_settingCommands;
    connection::QVWifiConnection::LinkFactory m_wifiLinks;
    std::unique_ptr<connection::QVWifiDeviceFinder> m_wifiFinder;
    mutable std::mutex m_wifiLinksMutex;
    connection::AuthKeyStore m_authKeys;
    std::unique_ptr<device::QVIOServiceClient> m_ioServiceClient;
    std::unique_ptr<device::QVDevCtl> m_noDeviceStandIn;
    // Work queued for later on the main thread holds a weak reference to this and skips a
    // controller destroyed since.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    mutable std::mutex m_stateMutex;               // what device threads read
    device::QV_A3_PAGE_SIZE_PROPERTY m_a3PageSize; // guarded by m_stateMutex
    std::atomic<bool> m_bDisableMFDetect{false};
    std::atomic<uint8_t> m_iScanFinishFlag{0};
    // Set while DoAddDeviceForDeviceList waits for the arrival it causes (main thread).
    bool m_bArrivalInline = false;
    SearchStart m_searchStart;
    SearchList m_searchList;
};

} // namespace qv::resident
