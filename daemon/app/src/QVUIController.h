#pragma once

// The scan-flow coordinator: one object for the life of the daemon. It keeps the daemon's view of
// the connected scanner, reacts to scanners arriving and leaving, tells the home application, the
// menu bar and the set-up wizard, turns device errors into message numbers, and hands every
// finished file of a scan to the registration engine. Its fields are written on the main thread
// only; other threads reach it through the internal notifications.

#include "CheckScanMessageLink.h"
#include "Contracts.h"
#include "NetworkStatusQueries.h"
#include "QVWifiSettingController.h"
#include "ScanWindows.h"
#include "ScannerRecords.h"
#include "SettingCommands.h"

#include "qv/Clock.h"

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QProcess;
class QTimer;

namespace qv::resident {

class QVScanController;
class QVUIController;
class QVXPCController;

extern QVUIController* g_pUIController;

inline constexpr uint32_t kCoordinatorFailure = 0xF0000001u;
// The coordinator's window type while the image-confirmation program runs.
inline constexpr int kWindowTypeImageConfirm = 13;
// Message number of an unknown error code.
inline constexpr int kUnknownErrorMessage = 113;

// A scanner's readiness for network-folder profiles as the home application is told it.
struct NPReadiness {
    int state = 1;
    int wifiMode = 0;
};

// Model groups of the hardware types.
bool isBatteryModel(int hardwareType);
bool isPanelModel(int hardwareType);
bool isCloudCapableModel(int hardwareType);
// The flag of a network scanner's "DeviceREDMode" that says it asks this computer to authenticate it.
inline constexpr int kREDModeBit = 0x8;

class QVUIController {
public:
    // A dispatch handler: gets the request and a reply (a copy of the request) to send back.
    using ActionHandler = std::function<void(const QVariantMap& request, QVariantMap& reply)>;
    // Creates one of the daemon's windows by name; false when it cannot be made.
    using WindowFactory = std::function<bool(const char* window)>;

    QVUIController(QVMonitorConfig* config, QVXPCController* xpc);
    ~QVUIController();
    QVUIController(const QVUIController&) = delete;
    QVUIController& operator=(const QVUIController&) = delete;

    void setScanController(QVScanController* scan) { m_pScanController = scan; }
    void setWindowFactory(WindowFactory factory) { m_windowFactory = std::move(factory); }
    // Whether the set-up wizard / home application is running (program checks by default).
    void setProgramChecks(std::function<bool()> wizardRunning, std::function<bool()> homeRunning);

    int construct();

    // ---- device change
    int deviceChange(int hardwareType);
    int deviceChangeWithInfo(const QVariantMap* info);
    int deviceChange(int hardwareType, bool connected, int status);
    // Tells the user that a scanner of a model this version does not know was connected and is not used.
    void showUnknownDeviceNotice();
    // The no-device mode's scanner connects: met for the first time, it gets its record and default
    // profiles as a scanner set up by the set-up wizard does; then it arrives as a USB scanner does.
    int noDeviceArrival(int hardwareType, const QString& serial);
    int deviceChange(int hardwareType, bool connected, int status, bool isSingleOccupy);
    // The Wi-Fi device change ("DeviceInfo_*" keys); null for a lost report without information.
    int deviceChangeWifi(const QVariantMap* info, bool isSingleOccupy = false);
    // The periodic single-occupy check over the scanners found on the network.
    void updateSingOccupyStatus(const QVariantList& foundScanners);
    // A single-mode network scanner found bound to another computer: its record takes its address and
    // name, it is shown occupied, and the automatic connection keeps looking. 0, or 0xF0000001 without
    // the scanner's serial number.
    uint32_t updateUIForSingleModeWifi(const QVariantMap* scanner);
    static int getProfileSaveModeWithDeviceInfoMode(const QString& text);
    void sendDeviceStateChangeToMenubar(const QString& serial);
    void sendDeviceStateChangeToDazu();
    void saveSelectDeviceSerNo(const QString& serial);
    QString getSelectDeviceSerNo() const;
    // The stored scanners whose profiles can be copied onto the Harrier or Merlin `serial`: none with
    // fewer than two scanners or with profile sharing among several of them; never itself or the
    // overhead scanner.
    QVariantList getAllImportDevicesForTamarack(const QString& serial) const;
    // What each of `devices` would give: its name, type and this user's profiles that a Harrier can
    // keep.
    QVariantList getDeviceInfoListForTamarack(const QVariantList& devices, const QString& serial) const;
    // The serial number of the connected scanner, empty when none is connected.
    QString connectedSerial() const;

    // ---- errors
    // The message number of a device, image-processing or daemon error code.
    void convertErrcode(int64_t code, int32_t* message) const;
    // The application type of the scan's extension application (for QV_ERR_IMAGE_SAVE).
    int m_iExtAppTypeOfScan = 0;

    // ---- scan hand-off
    int64_t sendScanFileToDBResident(const QString& contentInfoPath, int sendContentCount, bool isLastPage);
    static std::optional<int> templateIdOfApplication(int applicationId);
    // Writes {"Office Settings": ...} as the Office settings file of the scan: 0, the temporary
    // folder's error, or 0xF0000001.
    int saveOfficeSettingToPlist(const QVariantMap& settings);
    // The Office settings of the scan's document settings (by its file format).
    static QVariantMap officeSettings(const QVariantMap& documentSettings);
    // Writes the scan result file of the scan that just finished to `*url` (or to a new temporary
    // file whose path replaces it, when its folder is missing): 0, or 4097.
    int createScanResultFile(QString* url, const QString& settingFile);

    // ---- extension applications that register the scan window (QVUIController_ExtApp.cpp)
    // Registration answers.
    enum ExtAppAnswer : int {
        kExtAppDone = 0,
        kExtAppBusy = 1,
        kExtAppNotListed = 2,
        kExtAppAlreadyRegistered = 3,
        kExtAppNoRegistration = 4,
        kExtAppNoScanner = 6,
        kExtAppOtherRegistered = 7,
        kExtAppTooManyProfiles = 20,
        kExtAppNeedsNewerSuite = 21,
        kExtAppOptionsUnsupported = 22,
        kExtAppBadRequest = 153,
    };
    // The panel models' setting commands; by default those of the scan controller.
    struct PanelCommands {
        std::function<bool()> isSupportDisableProfileScanBtn;
        std::function<int64_t(bool reserve)> reserveOrReleaseByWifiTool;
        std::function<int64_t(bool reserve)> reserveOrReleaseForProfile;
        std::function<int64_t(bool enter, const QString& profileId)> setDeviceClassicMode;
        std::function<int64_t(bool on, int kind, const QVariantMap& profile, const QVariantMap& info)>
            switchSDKProfile;
    };
    void setPanelCommands(PanelCommands commands) { m_panelCommands = std::move(commands); }
    // Whether the scanner can show a profile icon (icon number, firmware version, device type, AE
    // flag): 1 yes, other values the reasons it cannot. Without it the icon is not checked.
    using ProfileIconCheck = std::function<int(int icon, const QString& firmware, int deviceType, int ae)>;
    void setProfileIconCheck(ProfileIconCheck check) { m_profileIconCheck = std::move(check); }
    // The interface version the suite offers to extension applications (the home application's
    // "SupportIFVersion" unless set).
    void setSupportedInterfaceVersion(int version) { m_supportedIFVersion = version; }
    int registerMainWindowWithSettings(const QString& bundleId);
    // The application asks to release: 0, 1, 4, 21 or 153.
    int releaseMainWindowWithSettings(const QString& bundleId);
    // The daemon releases (the scanner went away): 0 released or deferred, 4 nothing registered.
    int releaseMainWindowWithSettings();
    // A scan ended: a release that waited for it is completed.
    void updateRegisterStatusAfterScan();
    void resumeScanWindowSelectProfile();
    void resumeBrackenClassicMode();
    void openReserveMessage();
    void openReleaseMessage();
    bool isRegisterByExtApp() const { return m_bRegisterByExtApp; }
    int registerApplicationID() const { return m_iRegisterExtAppID; }
    // The registered application as its profile file names it (the file name without its last two
    // extensions); empty when none is registered.
    QString registeredExtAppName() const;
    // Before an extension application receives a scan: makes sure the scan's profile has its
    // application-settings folder and writes the application's settings file. 0 written or
    // nothing to write, 4097 a write failure, 0xC0000001 the path was not available.
    int writeExtAppSettingListWithExtAppProfile(const QVariantMap& appProfile, const QVariantMap& appInfo);
    // The application settings file of a bundle identifier for the scan's profile, or empty.
    QString getSettingFilePathWithBundleID(const QString& bundleId) const;
    // The v-ozav mode of an extension application's profile (ids 200 to 299), 0 otherwise.
    int getEScanModeFromExtAppSettingFileByCommandId(int command) const;
    bool checkAppWhetherSupportEScan(int applicationId) const;
    bool isCurrentDeviceSupportEscan() const;
    bool m_bRegisterByExtApp = false;
    bool m_bIgnoreScannerBtnByExtApp = false;
    bool m_bNeedDoExtAppRelease = false;
    int m_iRegisterExtAppID = 0;
    QString m_strExtAppLocation;
    QString m_strExtAppPlistPath;
    QString m_strExtAppOldProfileID;
    QString m_strExtAppReserveProfileID;

    // ---- connecting scanners on request (QVUIController_Connect.cpp)
    // USB connection answers.
    enum UsbConnectAnswer : int {
        kUsbConnected = 0,
        kUsbNoScanner = 1,
        kUsbOtherType = 2,
        kUsbOtherSerial = 3,
        kUsbNoRecord = 4,
    };
    // The automatic connection's scanner, password and switches.
    QVariantMap getAutoConnectInfo();
    // Stores the scanner of a Wi-Fi device change as the auto-connect scanner; null forgets it.
    void setAutoConnectScannerInfo(const QVariantMap* description);
    QVariantMap getScannerInfo() const { return m_dictScannerInfo; }
    void setScannerInfo(const QVariantMap* info);
    QVariantMap getWifiToolScannerInfo() const { return m_dictWifiToolScannerInfo; }
    void setWifiToolScannerInfo(const QVariantMap* info) {
        m_dictWifiToolScannerInfo = info ? *info : QVariantMap();
    }
    // Connects a found Wi-Fi scanner with its stored password: 0, the connection's code, 0x20005
    // when the password cannot be read, 0xF0000001 for null.
    uint32_t connectToWifiByScannerInfo(const QVariantMap* scanner);
    uint32_t connectToSpecialDevice(const QVariantMap* scanner, const QString* password);
    uint32_t disconnectWithSpecialDevice(const QVariantMap* scanner);
    // The outcome of an automatic Wi-Fi connection (the scan controller's notification).
    void doWifiAutoConnected(const QVariantMap* outcome);
    void openPSWMessage() {}
    // Removes the Wi-Fi tool's address from the wizard's hand-over file (the main controller's).
    void setWizardAddressRemover(std::function<bool()> remover) {
        m_removeWizardAddress = std::move(remover);
    }
    bool deleteWizardPlistKey() { return m_removeWizardAddress && m_removeWizardAddress(); }
    // 0 no device, 1 USB, 2 Wi-Fi.
    int getScannnerConnectStatusUSBorWIFI() const;
    // The scan controller's Wi-Fi connection; tests install their own.
    using WifiDeviceChange =
        std::function<uint32_t(bool connect, const QVariantMap& scanner, const QString& pwd)>;
    void setWifiDeviceChange(WifiDeviceChange change) { m_wifiDeviceChange = std::move(change); }
    // USB: connects the present scanner of a type (and serial number, when given).
    int checkAndConnectDeviceByUSB(int hardwareType, const QString* serial);
    // The user-interface side of a USB connection: 0xF0000001 without a connected device.
    int64_t doUIDeviceConnectByUSB();
    // Adds the present USB scanner of a type (and serial number, when given) and connects it for the
    // user interface: 0 connected, 1 nothing done, 2 refused while a mobile device or the cloud
    // service holds it, 3 the last scanner examined has another type.
    enum UsbAddAnswer : int { kUsbAdded = 0, kUsbAddNothing = 1, kUsbAddHeld = 2, kUsbAddOtherType = 3 };
    int addDeviceByUSB(int hardwareType, const QString* serial);
    // The types of the scanners on USB that the configuration does not know yet: with one scanner
    // present, its type when its serial number has no device record (it is connected a moment to
    // read it when nothing is connected); with several, every one's type.
    QVariantList getNewDeviceFromUSBPort();
    // The device type of every scanner attached by USB, in the bus's order.
    QVariantList getDeviceTypeFromUSBPort() const;
    // Connects the scanner of a serial number, by USB or else over Wi-Fi; `done` gets (on the main
    // thread) 0 connected or reported as held elsewhere, 5 not connected, 0xF0000001 for null.
    using ConnectDone = std::function<void(uint32_t result)>;
    void connectDeviceBySerialNumber(const QString* serial, ConnectDone done);
    // Connects the network scanner found at an address (and of the serial number, when given).
    // `done` gets 0 connected; 1 not found or the connection failed; 3 held by another user (with
    // that user's name when known); 4 a Harrier's first connection failed, or nothing was added;
    // 6 the scanner asks for authorisation anew.
    using ConnectByIPDone = std::function<void(uint32_t result, const QString& userName)>;
    void connectDeviceByIP(const QString* address, const QString& serial, bool force, ConnectByIPDone done);
    // A Harrier whose profiles are shown to one user only, and that user is neither this computer
    // nor the signed-in account.
    bool isHarrierHeldByOther(const QVariantMap& scanner) const;
    // Wi-Fi: finds the scanner of a serial number and connects it; a scanner another computer holds
    // is reported to the user interface as single-occupied instead. `done` gets whether the
    // scanner was connected or reported.
    void checkAndConnectDeviceByWifi(int hardwareType, const QString& serial, std::function<void(bool)> done);
    // -1: the signal strength of a Wi-Fi scanner is read by the network connection.
    // The signal value of the connected network scanner, -1 without one.
    int getWifiScannerIntensity() const;
    // Forgets the Wi-Fi tool's scanner (and the wizard's address of it) when the wizard registered
    // `serialNo` for its MAC address.
    void checkAndRemoveWifiToolScannerInfo(const QString& serialNo);
    // 0 done or nothing connected, 4 another scanner / Wi-Fi release failed, else the USB code.
    uint32_t disconnectWithCurrentDevice();
    uint32_t disconnectDeviceBySerialNumber(const QString& serial);
    void setDeviceWifiDisconnect(bool v) { m_bDeviceWifiDisconnect = v; }
    bool getDeviceWifiDisconnect() const { return m_bDeviceWifiDisconnect; }
    void setBatteryLostDisconnect(bool v) { m_bIsBatteryLostDisconnect = v; }
    bool getBatteryLostDisconnect() const { return m_bIsBatteryLostDisconnect; }
    QVariantMap m_dictWifiToolScannerInfo;

    // ---- bus dispatch
    void doWithReceiveXPCMessage(const QVariantMap& message);
    // Installs the handler of a dispatch code (the handler families fill these in).
    void setActionHandler(int code, ActionHandler handler) { m_handlers[code] = std::move(handler); }
    // Sends a reply built from a request through the send table.
    void replyXPCMessage(int row, const QVariantMap& reply);

    // ---- window types, names and scan values
    void setWindowTypeWhenWindowOpen(int type) { m_iWindowType = type; }
    void setWindowTypeWhenWindowClose() { m_iWindowType = 0; }
    // The model name of a hardware type (Robin or Auklet told apart by the serial number); empty
    // for a type without one.
    static QString createDeviceName(int hardwareType, const QString& serial);
    static bool bIsAukletDevice(const QString& serial);
    // The two device types of a multi-device code (device 2 is -1 for a single device).
    static std::pair<int, int> devicesOfMultiDeviceType(int code);
    // The name for pop-ups of the last connected scanner.
    QString createCurrentDeviceNameForPop() const;
    // A scan value by number (-1 for a number not listed).
    int getScanIntValueWithType(int number) const;

    // Scan progress of a status event (only while a scan runs): the sheet count goes to the home
    // application unless the scanner is of the Finch family.
    void doUpdateScanStatus(uint32_t eventCode);
    // The touch panel's set-up state changed: the wizard is told.
    void sendLCDStatusChange();

    // ---- finding network scanners
    // A found scanner, or nullopt.
    using DeviceInfoHandler = std::function<void(const std::optional<QVariantMap>& scanner)>;
    // Searches for the scanner of a serial number (by it or by its stored MAC address) near the
    // last chosen scanner's address, looking 6 times 1 s apart. The search runs on a worker thread;
    // `done` runs on the main thread.
    void searchAndGetDeviceInfoByWifi(const QString& serial, DeviceInfoHandler done);
    // Searches at an address, looking 5 times 1 s apart: the first scanner found there decides (one
    // of the four accepted models and, when given, the serial number).
    void searchAndGetDeviceInfoByIP(const QString& address, const QString& serial, DeviceInfoHandler done);
    // The first entry with the serial number, or nullopt.
    static std::optional<QVariantMap> getDeviceInfo(const QString& serial, const QVariantList& scanners);

    // ---- timer scan
    // The countdown clock (tests install a manual one).
    void setClock(std::shared_ptr<Clock> clock) { m_clock = std::move(clock); }
    // Starts the countdown with the profile's interval, taken at the first countdown.
    void timerScanCountdownStart();
    // The overhead scanner's countdown before it scans: the profile's start-scan time.
    void GannetScanCountdownStart();
    // Starts a countdown of `seconds`: the timer ticks every 100 ms.
    void countDownStartWithSecounds(int seconds);
    // One tick: near the end the scanner's light blinks once, at the end the timed scan starts.
    void timerFireMethod();
    void timerScanStopTimer();
    void cancelTimerScan();
    bool isTimerScan() const;
    void setTimerScanStopFlag(int flag);
    bool timerScanCountdownRunning() const;
    int m_iTimerScanCountdownTime = 0; // tenths of a second
    bool m_bTimerFireQuickLED = false;

    // ---- monitor status
    // Recomputes m_MonitorStatus from what is open and running.
    void updateMonitorStatus();
    // Windows of the scan session (set by the windows when they open and close).
    bool m_bErrorWindowOpen = false;
    bool m_bContinueScanWindowOpen = false;
    bool m_bFrontBackMergeWindowOpen = false;
    bool m_bCropMessageWindowOpen = false;
    bool m_bEScanMessageWindowOpen = false;
    int m_siMenuBarStatus = 0;

    // ---- scanner records (enabled-scanner list, serial-number record, shared files)
    ScannerRecords& scannerRecords() { return m_scannerRecords; }
    void setLastScanError(int code) { m_scannerRecords.setLastScanError(code); }
    int getLastScanError() const { return m_scannerRecords.getLastScanError(); }
    // The connected scanner of a hardware type the records read from: the active device object when
    // it is of that type, open and held by this computer; null otherwise.
    device::QVDevCtl* connectedDeviceOfType(int hardwareType) const;

    // ---- scan message windows, alerts and notices (QVUIController_Windows.cpp)
    // Each opening replaces the window of its kind; 9 when the window cannot be created.
    int64_t openErrorWindow(int64_t message, int64_t rawCode, bool isCaution);
    int64_t openContinueScanWindow(int64_t message, int64_t rawCode);
    int openFrontBackMergeWindow();
    // 0, or 0xF0000001 when the window cannot be created; `done` runs when the user closes it.
    uint32_t openEScanMessageWindow(std::function<void()> done);
    void openPDFpasswordWindow();
    bool isNeedOpenEScanMessageWindow() const;
    // The crop message window closed: the scan ends for the home application and the menu bar.
    void cropMsgWindowCloseCallBack();
    void openMutiFeedWindow();
    void closeMultiFeedWindow();
    // The crop-mode selection after a multi-crop or book scan: the open result, or 0xF0000001 when
    // the window cannot be created.
    int64_t openMultiCropModeSelectionWnd();
    // The check-scan message link: made by `construct` through the factory installed here (none:
    // no link), launched there unless the older manager product is installed, closed at quit.
    static void setCheckScanMessageLinkFactory(CheckScanMessageLinkFactory factory);
    QVCheckScanMessageLink* checkScanMessageController() const { return m_pCheckScanMessageController.get(); }
    void closeCheckScanMessageWindow();
    int openCheckGlossyPaperAlert();
    bool isErrorWindowOpenning() const;
    bool isContinueScanWindowOpenning() const;
    bool canDoContinueScan() const;
    void closeContinueScanWindow();
    void showOnlineUpdateMessage();
    void showFirmUpdateMessage();
    void showFirmUpdatePopNotification();
    int setFrontProcess() { return 0; } // the daemon has no windows of its own to bring forward
    // Brings the program's windows to the front: 0, 0xF0000001 for a null task or one that does not
    // run.
    uint32_t setProcessToFrontForTask(const QProcess* task);
    // Brings an application to the front: the one running with the process id, else (or without an
    // id, 0) the first running one with the bundle identifier; nothing when neither is given or
    // none runs.
    void setApplicationActive(const QString& bundleId, qint64 pid);
    // While the image-confirmation program is the daemon's window (type 13) and runs, brings it to
    // the front.
    void setImageConfirmActive();
    // A mobile device or the cloud service took the scanner over: the open error window becomes
    // the occupied-scanner error.
    void openOccupyErrWindow();
    void statusEndNotify() { m_MonitorStatus = 0; }
    // The online updater: 0 launched, 1 not installed, 2 could not be started.
    using UpdaterLaunch = std::function<int()>;
    void setOnlineUpdaterLaunch(UpdaterLaunch launch) { m_launchOnlineUpdater = std::move(launch); }
    // The windows of the scan session (null until first opened).
    QVScanMessageWindow* errorWindow() const { return m_pErrMsgWnd.get(); }
    QVScanMessageWindow* continueScanWindow() const { return m_pContinueScanMsgWnd.get(); }
    QVScanMessageWindow* frontBackMergeWindow() const { return m_pFrontBackMergeWnd.get(); }
    QVScanMessageWindow* eScanMessageWindow() const { return m_pEScanMsgWnd.get(); }
    QVScanMessageWindow* multiFeedWindow() const { return m_pMultiFeedWindow.get(); }

    // ---- profiles made from quick-menu use and AI OCR profiles (QVUIController_AddProfile.cpp)
    // Error numbers of profile creation.
    enum AddProfileError : int {
        kAddProfileBusy = 1,
        kAddProfileOtherScanner = 2,
        kAddProfileTooMany = 3,
        kAddProfileFailed = 4,
    };
    // The quick menu's settings files (tests point them elsewhere).
    void setQuickMenuFiles(QString settings, QString homeSettings) {
        m_qmSettingsPath = std::move(settings);
        m_qmHomeSettingsPath = std::move(homeSettings);
    }
    QString quickMenuSettingsPath() const;
    QString quickMenuHomeSettingsPath() const;
    // The running scan's settings with its four document groups in one array "Configs".
    QVariantMap getScanSettingsForQM() const;
    // The property list at the path, or nullopt when the file does not exist.
    static std::optional<QVariantMap> getPreferencePlistToDictionary(const QString& path);
    // The proposal of a profile for the application the quick menu sent the scan to, or nullopt.
    std::optional<QVariantMap> checkAndcreateAddProfileInfo(const QString* saveFolder);
    void updateQMSettingPlist(const QVariantMap& settings, int docType, const QString& bundleId);
    bool setQMSettingProfile(const QVariant& value, const QString& key);
    QVariantMap getLPProfile(const QVariantMap& base, const QVariantMap& info) const;
    QVariantMap getAIProfile(const QVariantMap& profile) const;
    // Create the proposed profile; the outcome (0 or an error number, whose alert is shown) reaches
    // `done` on the main thread. A running cloud synchronisation is waited for, up to 20 s.
    using AddProfileDone = std::function<void(int error)>;
    void createProfilefromQM(const QVariantMap& info, AddProfileDone done = {});
    void createAIProfilefromDefault(const QVariantMap& message, AddProfileDone done = {});
    void showAddProfileErrorMessage(int error);
    // The home application's cloud synchronisation state ("Status" 0 = running).
    void installAddProfileHandlers();
    // The data-conversion program runs (checked by default).
    void setConverterCheck(std::function<bool()> running) { m_converterRunning = std::move(running); }
    // The bundle identifiers of the outside storage applications whose profiles save to the scan's
    // folder (from the settings unless set).
    void setStorageAppBundles(QStringList bundles) { m_storageAppBundles = std::move(bundles); }
    QString m_strAddProfileId;
    bool m_bCloudSyncState = false;
    bool m_bAddProfileWnd = false;
    bool m_bAddAIProfileWnd = false;

    // ---- device state, wear, status, name, stored device settings and capability tests, and the
    // scanner's network questions (QVUIController_DeviceQueries.cpp)
    // 2 over Wi-Fi, else 1.
    int getDeviceState() const;
    // Sheets since the roller and the pad assembly were changed (0 for the overhead scanner or when
    // the count cannot be read), and the lives of both.
    int getRollerSetCountByDeviceType(int hardwareType) const;
    int getPadAssySetCountByDeviceType(int hardwareType) const;
    static int getConsumableRollerByDeviceType(int hardwareType);
    static int setConsumableASSY(int hardwareType);
    // The Robin group's battery percentage; invalid when unknown.
    QVariant getBatteryByDeviceType(int hardwareType) const;
    // The status code a network scanner's status dictionary is shown with.
    int getScannerDisplayStatus(const QVariantMap* status) const;
    // 1 connected, 2 low battery, 3 held by a mobile client or the cloud service, 4 not connected,
    // 6 held by another host.
    int getDeviceConnectStatus(const QString& serial);
    // The USB scanner's name, retried 25 times 100 ms apart when `retry`: 0 or the failing code.
    int64_t getCurrentScannerNameForUSB(QString* name, bool retry);
    // Whether the stored scanner of a MAC address is of the touch-panel generation.
    bool checkWhetherDeviceIsFALCON(const QString* macAddress) const;
    // Stores per-device settings of the home application (action 3: profiles, 27: power): 0, or
    // 0xF0000001 for a missing list or a device without "DeviceSerialNo".
    int64_t setDevicesByActionType(int actionType, const QVariantList* devices);
    // Sends changed power settings of the connected scanner to it.
    void checkAndResetPowerOffTime(const QVariantMap& device);
    static bool isSupportFixedPositionUnite(int hardwareType);
    bool isSupportForRED(int hardwareType, const QString& firmware) const;
    bool isSupportNPForTamarack(const QString& firmware) const;
    bool isTamarackFirmLowForNP(const QString& firmware) const;
    bool isNotSupportNPForFirstWChatTamarack(const QString& firmware) const;
    // The model editions of the current device object: the AE edition (Condor, and Harrier), the
    // long page and the 500 mm document length (Harrier, Merlin), the authentication scheme.
    bool bIsAEDevice() const;
    bool bIsAETamarackDevice() const;
    bool isSupportLongPage() const;
    bool isSupport500DocLen() const;
    bool bIsREDDevice() const;
    // Records the first AE (true) or other (false) scanner added and tells the home application.
    void saveAEDeviceAddInfo(bool aeDevice);
    // This computer's connector record for an interface (1 USB, 2 network): {"connector_info": ...}.
    QVariantMap getConnectorInfo(int interface);

    // ---- the current device list and the details of one listed device
    // The device objects of the connected scanner (empty when none is ready).
    std::vector<device::QVDevCtl*> createCurrentDeviceList() const;
    static QString createSerialNoFromDevices(const std::vector<device::QVDevCtl*>& list, size_t index);
    static QString createFirmwareVerFromDevices(const std::vector<device::QVDevCtl*>& list, size_t index);
    static int getUSBTypeFromDevices(const std::vector<device::QVDevCtl*>& list, size_t index);
    static int getPowerTypeFromDevices(const std::vector<device::QVDevCtl*>& list, size_t index);
    static int getScannerTypeFromDevices(const std::vector<device::QVDevCtl*>& list, size_t index);
    static int getScanNumberFromDevices(const std::vector<device::QVDevCtl*>& list, size_t index);
    static int getWifiDisableFromDevices(const std::vector<device::QVDevCtl*>& list, size_t index);
    // The detail dictionary of a listed device; nullopt when there is no such entry.
    std::optional<QVariantMap> getDeviceDetail(const std::vector<device::QVDevCtl*>& list,
                                               size_t index) const;
    // The detail of the connected scanner with that serial number, else its state only; nullopt
    // for no serial number.
    std::optional<QVariantMap> getDeviceDetailBySerialNo(const QString* serial) const;
    // The cloud reachability (0-6), the Wi-Fi information and the proxy setting (0 set, 1 refused,
    // 2 not connected by USB) of the connected scanner.
    int testQcloudNetworkStatus();
    QVariantMap getCurrentDeviceWifiInfoForFALCON();
    int doSetProxyInfo(const QVariantMap* request);
    // Fetches and keeps the key of a scanner on USB that admits this computer only with one: 0, or
    // the failing code (0xF0000001 without a serial number or a scanner).
    int64_t requestAndGetAuthInfoByUSB(int hardwareType, const QString* serial);
    // The admission over Wi-Fi: a running request is cancelled, then the scanner of `deviceInfo`
    // generates the key while the user confirms on it (at most 60 s, on a thread of its own). The
    // outcome (0 admitted, 1 failed, 2 not admitted, 3 not allowed now) goes back on send row
    // `actionType` (57 "DeviceAdmit", 97 "ERROR_CODE"). Always 0.
    int64_t requestAndGetAuthInfoByWifi(const QString& serial, const QVariantMap& deviceInfo, int actionType);
    void cancelGetAuthInfoThread();
    bool isREDAuthWindowOpened() const { return m_bREDAuthWindowOpened.load(); }
    // Marks the authorisation window open or closed without a request (the test build's controls).
    void setREDAuthWindowOpenedForTest(bool open) { m_bREDAuthWindowOpened = open; }
    bool isUIDeviceConnected() const { return m_isUIDeviceConnected.load(); }
    // The PDF password window waits for the user.
    bool isPDFPasswordWindowOpen() const { return m_bPdfPasswordWndOpen.load(); }
    // The device-mode message (mode 2 or 3 reported by the scanner of `serial`), handed to the
    // message program when the stored record says the user has not seen it
    // (QVUIController_ModeMessage.cpp).
    void checkAndOpenDeviceModeChangedWindow(int mode, const QString& serial);
    bool isDeviceModeChangedMessageDue(int mode, const QString& serial) const;
    QVariantMap deviceModeChangedMessage() const;
    // The message that default profiles were made for a connected scanner, with `text`.
    void checkAndOpenDefaultProfileWindow(const QString& text);
    QVariantMap defaultProfileMessage(const QString& text) const;
    // Its text: whether the profiles are kept in step with the scanner's.
    QString defaultProfileMessageText() const;
    // At a scanner's connection: the default-profile message once, when the store made that
    // scanner's default profiles and the message is not the set-up wizard's to show.
    void openDefaultProfileMessageIfMade(bool allowed);
    // The link to the message program in place of the one `construct` makes.
    void setCheckScanMessageLink(std::unique_ptr<QVCheckScanMessageLink> link) {
        m_pCheckScanMessageController = std::move(link);
    }
    // The cloud service's address asked about when the cloud information file names none.
    void setDefaultCloudUrl(const QString& url) { m_defaultCloudUrl = url; }
    // The build's switch that turns the cloud service off.
    void setCloudDisabled(bool disabled) { m_cloudDisabled = disabled; }

    // ---- power settings, battery and device messages (QVUIController_Power.cpp)
    // The scanner commands the power settings send; by default those of the scan controller.
    struct PowerCommands {
        std::function<int64_t(int hardwareType, int startMode)> setQuickMode;
        std::function<int64_t(bool on, int minutes, int hardwareType)> setDeviceShouldSleep;
        std::function<int64_t(bool on, int minutes, int hardwareType)> setBatteryShouldSave;
        std::function<int64_t(int hardwareType)> resetPowerOffTimer;
    };
    void setPowerCommands(PowerCommands commands) { m_powerCommands = std::move(commands); }
    // The program's information dictionary (read from its Info.plist resource unless set).
    void setInfoDictionary(QVariantMap info) { m_info = std::move(info); }
    // Sends the stored power settings of the connected scanner of `hardwareType` to it.
    void setAutoSleepWhenDeviceConnect(int hardwareType);
    void setBatteryOffTimeWhenDeviceConnect(int hardwareType);
    // The information dictionary's "PowerOff" / "AutoPowerOff", -1 when missing.
    int getSleepWaitFlagFromInfoPlist();
    int getSleepWaitTimeFromInfoPlist();
    // {"content", "linkContent", "linkID"} of a device message; nullopt when it cannot be composed.
    // A null name takes the name for pop-ups.
    std::optional<QVariantMap> createDeviceChangeMessage(const QString* deviceName, int mode);
    std::optional<QVariantMap> createDeviceSleepMessage(const QString* deviceName, int mode);
    // Shows a device message with text as a user notification carrying its link id.
    void openDeviceChangeMessage(const std::optional<QVariantMap>& message);
    // 0, or 0xF0000001 for a hardware type no model has.
    uint32_t openDeviceSleepMessage(int mode, int hardwareType);
    // The "Name" of the auto-connect scanner, or nullopt.
    std::optional<QString> createDeviceNetWorkName() const;
    void setBatteryDevDisconnectMsgCanShow(bool canShow);
    QVariantMap getBatteryInfo() const { return m_dicBatteryInfo; }
    void setBatteryInfo(const QVariantMap* info);
    // 0 handled (also for null), 3 without a valid level.
    int openBatteryMessage(const QVariantMap* info);
    // The internal notifications of sleep, battery and occupation; false for any other code.
    bool handleDeviceNotice(uint32_t code, const QVariantMap& userInfo);
    void startOCRTimerAction() {}
    // Occupation of the scanner (the scan controller's answers).
    bool isWIFIOccupy() const;
    bool isToolOccupy() const;
    bool isMobileOccupy() const;
    bool isDeviceQCloudOccupied() const;
    // The dock icon's kind (3 one USB-powered battery scanner, 4 several with one); 0 by default.
    int getDockIconType() const { return m_iDockIconType; }
    int m_iDockIconType = 0;
    // The user-interface language id (23 puts the profile name before the device name).
    int m_iLangId = 0;
    // When a battery scanner last went to sleep (microseconds of the clock; 0 = none).
    uint64_t m_dateSleepTime = 0;
    // Flags the scan code sets and reads back.
    void setNeedOpenMultiFeedWindow(bool v) { m_bNeedOpenMultiFeedWindow = v; }
    bool isNeedOpenMultiFeedWindow() const { return m_bNeedOpenMultiFeedWindow; }
    void setNeedSaveMultiFeed(bool v) { m_bSaveMultiFeedImage = v; }
    bool isNeedSaveMultiFeed() const { return m_bSaveMultiFeedImage; }
    void setMultiFeedNeedDeleteFile(bool v) { m_bMultiFeedDeleteFile = v; }
    bool multiFeedNeedDeleteFile() const { return m_bMultiFeedDeleteFile; }
    void setRPPTemporaryDisabled(bool v) { m_bRPPTemporaryDisabled = v; }
    bool isRPPTemporaryDisabled() const { return m_bRPPTemporaryDisabled; }
    void setCheckScanMassageOpenning(bool v) { m_bCheckMsgWindowOpenning = v; }
    bool checkScanMassageOpenning() const { return m_bCheckMsgWindowOpenning; }
    void setSuccessRenameFileName(bool v) { m_bSuccessRenameFileName = v; }
    bool SuccessRenameFileName() const { return m_bSuccessRenameFileName; }
    void setCustomFileName(const QString* name) { m_strCustomFileName = name ? *name : QString(); }
    QString CustomFileName() const { return m_strCustomFileName; }
    int getFaceOrBackOccurError() const;
    bool m_bMultiFeedDeleteFile = false;
    std::atomic<bool> m_bRPPTemporaryDisabled{false}; // also read by the panel models' threads
    bool m_bCheckMsgWindowOpenning = false;
    bool m_bSuccessRenameFileName = false;
    QString m_strCustomFileName;

    // ---- state (main thread)
    // The daemon's configuration store (it guards itself: any thread).
    QVMonitorConfig* monitorConfig() const { return m_config; }
    // The Wi-Fi setting controller of the set-up wizard, or null before its first request.
    QVWifiSettingController* wifiSettingController() const { return m_wifiSettingController.get(); }
    // The Wi-Fi setting controller, made by the first request that needs it (null without a scan
    // controller).
    QVWifiSettingController* ensureWifiSettingController();
    QVScanController* m_pScanController = nullptr;
    // Written on the main thread, read by the button and USB watch threads as well.
    std::atomic<uint32_t> m_MonitorStatus{0};
    int m_iOccupyStatus = 0;
    int m_iDisconnectDeviceType = 0;
    bool m_isNeedDoUIDeviceChange = true;
    // The panel of the connected scanner left its set-up (the wizard's mode 2 ended by this program):
    // the wizard skips its own set-up step.
    bool m_bIsDeviceSetupSkip = false;
    // The Wi-Fi setting controller is connecting a scanner for the set-up wizard (read by the button
    // thread, which leaves the scanner alone meanwhile).
    std::atomic<bool> m_bIsDeviceWifiSetting{false};
    // Brings the panel of the touch-panel scanner on USB out of its set-up wizard where it can (the
    // wizard's mode goes into `state` when read): 0 the scanner can be used, 10 the panel is still
    // in the first set-up step, 11 the panel could not be set, 2 a Harrier's panel is in use.
    int checkAndSetDeviceScreen(int hardwareType, int* state = nullptr);
    // Also read by the button thread.
    std::atomic<bool> m_isUIDeviceConnected{false};
    bool m_bDeviceWifiDisconnect = false;
    // Also read by the device objects' threads.
    std::atomic<bool> m_bWaitDeviceConnectWithUSB{false};
    bool m_bWaitDeviceConnectWithUsbAutoByResident = false;
    bool m_isDeviceReserve = false;
    bool m_isReserveLater = false;
    bool m_bEditProfileWindowOpened = false;
    // Read by the touch-panel models' button watch, which syncs the profiles again while it is clear.
    std::atomic<bool> m_isProfileSyncSuccessed{false};
    bool m_isProfileSyncFailed = false;
    // The store made a scanner's default profiles and the user has not heard of it yet (set from
    // wherever the store makes them).
    std::atomic<bool> m_isShowDefaultProfileMessage{false};
    bool m_bIsBatteryLow = false;
    bool m_bIsBatteryLostDisconnect = false;
    bool m_bBatteryMessageCanShow = false;
    bool m_bIsScanning = false;
    // The merge window holds the scan: the panel models' button watch starts no sheet meanwhile.
    std::atomic<bool> m_bStopScanForForceMerge{false};
    // The image server's answer for the last page: how its automatic merge of the two halves went
    // (-99 none pending, set when the merge window closes; 0 once the error window closes) and
    // whether the user merged them by hand. Main thread only.
    int m_iDoA3AutoMerge = 0;
    bool m_bManualMerge = false;
    std::atomic<bool> m_bAppExitError{false}; // also read by the device objects' threads
    // Set while a removal of a scanner the home application asked for runs.
    std::atomic<bool> m_bDeleteDeviceDazu{false};
    bool m_bIsAppBackground = true;
    bool m_bActionPickerClassic = true;
    bool m_bNeedOpenMultiFeedWindow = true;
    bool m_bSaveMultiFeedImage = true;
    bool m_bIsNeedShowUserCancel = true;
    int m_iTimerScanInterval = -1;
    int64_t m_iLCDSaveImage = 0;
    // Read by the button thread, which limits its reads while the error window is open.
    std::atomic<int> m_iWindowType{0};
    int m_siSettingWindowStatus = 0;
    int m_siDazuWindowStatus = 0;
    // The set-up wizard's window state (0 none, 1-4); also read by the device objects' threads.
    std::atomic<int> m_siWizardStatus{0};
    bool m_bIsInstallStatus = false;
    // Set while a profile is being created from quick-menu use; the quit waits for it.
    bool m_bProfileCreationRunning = false;
    QVariantMap m_dicBatteryInfo;
    QVariantMap m_dictScannerInfo; // the current network scanner's information
    // This computer's host id for the panel and host-id models.
    uint64_t m_hostIdForBracken = 0;
    // Whether the daemon was started in set-up mode.
    bool m_bSetupMode = false;

private:
    bool wizardRunning() const { return m_wizardRunning ? m_wizardRunning() : false; }
    bool homeRunning() const { return m_homeRunning ? m_homeRunning() : false; }
    void connectedTail(int hardwareType, const QString& serial);
    void departureTail(int hardwareType, const QString& serial, bool tellWizard);
    void sendDeviceOnToDazu(const QString& serial);
    // Starts the home application on `page` ("-showOptions"), with "addfromResident" when a scanner
    // was just added, unless it runs; whether it runs or was started.
    bool launchDazuWithShowOption(int page, bool addFromResident = false);
    void sendCloudStatus(int q);
    int connectStatus(const QString& serial) const;
    // {"DeviceSerialNo": serial, "State": its connection state}.
    QVariantMap selectionBlock(const QString& serial) const;
    // Row 21 to the home application: the configuration's profiles and devices.
    void broadcastProfiles();
    // The handlers of the home application's profile-open and settings-save requests.
    void installSettingsHandlers();
    void onProfileOpen(const QVariantMap& request, QVariantMap& reply);
    // What the preferences window shows; no answer while a scan runs.
    void onEnvSettingOpen(const QVariantMap& request, QVariantMap& reply);
    void onEnvSettingSave(const QVariantMap& request, QVariantMap& reply);
    // The scanners on USB that the set-up wizard may set up.
    void onWizardDeviceConnect(const QVariantMap& request, QVariantMap& reply);
    // The set-up wizard reports its window state: kept for the device layer, the panel status
    // check started for state 4 and stopped otherwise.
    void onWizardState(const QVariantMap& request, QVariantMap& reply);
    // "USBConnectDevice" (getNewDeviceFromUSBPort) into a reply and, with exactly one entry, its
    // "LCDStatus".
    void insertUsbConnectDevices(QVariantMap& reply);
    // ---- the set-up wizard's scanner requests (the Wi-Fi setting controller, made by the first
    // request that needs it; the panel-state questions answer 0 without one)
    void onDeviceBrackenSearch(const QVariantMap& request, QVariantMap& reply);
    void onDeviceWifiCancel(const QVariantMap& request, QVariantMap& reply);
    void onDeviceLcdType(const QVariantMap& request, QVariantMap& reply);
    int deviceLCDStatus(int hardwareType);
    // The wizard's connection of a scanner (by "ConnectionType": 1 and 2 over Wi-Fi, 3 over USB):
    // 1 during a scan, 2 when the current scanner cannot be let go, 33 for another type; otherwise
    // the Wi-Fi setting controller answers.
    void onDeviceWifiConnect(const QVariantMap& request, QVariantMap& reply);
    // Whether the one Harrier on USB can be set up (the Wi-Fi setting controller answers, only yes).
    void onDeviceIsConnect(const QVariantMap& request, QVariantMap& reply);
    void onDeviceCertRegister(const QVariantMap& request, QVariantMap& reply);
    void onRedSetViewNext(const QVariantMap& request, QVariantMap& reply);
    bool isDeviceNetworkAvailable();
    // ---- the set-up wizard's start-up mode and profile copy (QVUIController_WizardProfiles.cpp)
    void onSelectStartupMode(const QVariantMap& request, QVariantMap& reply);
    void onScannerProfileList(const QVariantMap& request, QVariantMap& reply);
    void onProfileImport(const QVariantMap& request, QVariantMap& reply);

    // ---- the preferences window's scanner requests (QVUIController_DeviceRows.cpp)
    void installDeviceRowHandlers();
    void onDeviceDetail(const QVariantMap& request, QVariantMap& reply);
    // 0 removed, 7 while a scan runs, the store's code when the record could not be removed.
    void onDeviceDelete(const QVariantMap& request, QVariantMap& reply);
    // 0 saved, 3 not saved.
    void onDeviceSaveDevice(const QVariantMap& request, QVariantMap& reply);
    // 22 not the attached scanner, 23 held by another client, 24 not reset.
    void onDeviceExpendReset(const QVariantMap& request, QVariantMap& reply);
    // The connection layer's code; 2 when the current scanner cannot be let go; 3 with "PC_NAME".
    void onDeviceIPConnect(const QVariantMap& request, QVariantMap& reply);
    // The update button's firmware check: answered on its own, with the request and "ERROR_CODE".
    void onDeviceFirmUpdate(const QVariantMap& request, QVariantMap& reply);

public:
    // The set-up wizard is running (the firmware check keeps its hand-off file then).
    bool isWizardRunning() const { return wizardRunning(); }
    // The bus link (for the firmware-update notice).
    QVXPCController* xpcController() const { return m_xpc; }
    // A reply on `row` sent from the main thread; any thread may call it.
    void postXPCReply(int row, const QVariantMap& reply);
    // The firmware-update user notice ("FirmVersionLow"), shown from the main thread.
    void postFirmUpdatePopNotification();
    // Starts the scan controller's firmware check on a thread of its own after a scanner arrived
    // or connected, when the installation lets the suite ask for firmware information.
    void startFirmUpdateCheckAfterConnection();

private:
    // ---- saving all profiles (QVUIController_SaveAll.cpp)
    void onProfileSaveAll(const QVariantMap& request, QVariantMap& reply);
    // The custom applications of the home application's preferences, stored as sent.
    void onProfileAppAdd(const QVariantMap& request, QVariantMap& reply);
    // Whether another user of the connected scanner has the name: panel scanners are not carried
    // by this build, so the name is never taken.
    void onUserNameCheck(const QVariantMap& request, QVariantMap& reply);
    void onGetAllExtAppList(const QVariantMap& request, QVariantMap& reply);
    void onGetAllLabels(const QVariantMap& request, QVariantMap& reply);

    // ---- the scan window's connection and scanner-cloud requests (QVUIController_CloudRequests.cpp)
    void installScanWindowCloudHandlers();
    void installNetworkTimeHandlers();
    bool networkTimeSupported();
    void onGetNTPInfo(const QVariantMap& request, QVariantMap& reply);
    int setNTPInfo(const QVariantMap& request);
    // Takes the connected scanner of "DeviceSerialNo" for this daemon: 0, or 0xF0000001 when it is
    // not connected or cannot be reserved.
    int64_t tryToConnectAndOcuppyDevice(const QVariantMap& request);
    // Whether the scanner can take network-folder profiles now ("State" 0), and what stands in the
    // way: 1 not reachable, 2 on a direct Wi-Fi link, 3 or 4 a firmware without them, 5 its clock
    // could not be set, 7 a shared scanner; "WifiMode" 1 for the direct link.
    NPReadiness deviceStateForNP(const QVariantMap& request);
    // Connects the selected scanner, taking it over with "ForceConnect" 1: "ERROR_CODE" 0 connected,
    // 1 held by another computer ("PC_NAME" when known), 2 not found ("SelectDevice"), 6 the
    // scanner asks the user to admit this computer (the admission runs on).
    void onDeviceConnect(const QVariantMap& request, QVariantMap& reply);
    void answerDeviceConnect(QVariantMap reply, int code, const QString& serial);
    // "Status": 0 the account may be set, 1 not; no answer for a model without the cloud service.
    void onGetQCloudAccountInfo(const QVariantMap& request, QVariantMap& reply);
    void onSetQCloudAccountInfo(const QVariantMap& request, QVariantMap& reply);
    // Runs `body` between the scanner's cloud reservation and its release: false when the
    // reservation failed.
    bool withCloudReservation(int type, const std::function<void(connection::QVSettingCommands&)>& body);
    // Whether the save would take the connected Harrier past its profile limit.
    bool profileCountExceeded(const QVariantMap& request) const;
    // The daemon's profiles written to the connected panel scanner that the request names, after a
    // save: the answer's code.
    int writeProfilesToScanner(const QVariantMap& request, bool checkIcon);
    int saveAllProfilesForNP(const QVariantMap& request);
    // Marks the profile order of the scanner (or, with profile sync, of the other Harriers) changed.
    void setProfileOrderUpdated(const QString& serial);

    // ---- the profile windows' other rows (QVUIController_ProfileRows.cpp)
    void installProfileRowHandlers();
    void onDeviceProfileChange(const QVariantMap& request, QVariantMap& reply);
    void onProfileDevChange(const QVariantMap& request, QVariantMap& reply);
    // No answer: the home application tells which of its windows opened or closed.
    void onProfileWindowState(const QVariantMap& request, QVariantMap& reply);
    void onProfileSaveAllForQCloud(const QVariantMap& request, QVariantMap& reply);
    void onProfileImportSave(const QVariantMap& request, QVariantMap& reply);
    // A panel scanner is connected and the request names it.
    bool requestNamesConnectedPanel(const QVariantMap& request) const;
    // Starts the Wi-Fi auto-connect again with the stored auto-connect information.
    void retryAutoConnect();
    // Hands the scanner its current profile (the panel models only).
    void syncSelectProfileToScanner(const QString& profileID);

    QVMonitorConfig* m_config;
    connection::QVSettingCommands* settingCommands() const;
    int deviceCount(int hardwareType, uint16_t property) const;
    connection::QVNetworkStatus* networkStatus();
    std::unique_ptr<connection::QVNetworkStatus> m_networkStatus;
    // The Wi-Fi admission's device and thread, and whether its window is open.
    std::unique_ptr<connection::SettingsAuthDevice> m_authDevice;
    std::unique_ptr<connection::QVAuthInfoRequest> m_threadGetAuthInfo;
    std::atomic<bool> m_bREDAuthWindowOpened{false};
    std::shared_ptr<int> m_authAlive = std::make_shared<int>(0);
    void finishAuthInfoRequest(const QString& serial, const QVariantMap& deviceInfo, int actionType,
                               int outcome);
    QString m_defaultCloudUrl;
    bool m_cloudDisabled = false;
    QVXPCController* m_xpc;
    ScannerRecords m_scannerRecords;
    WindowFactory m_windowFactory;
    std::function<bool()> m_wizardRunning;
    std::function<bool()> m_homeRunning;
    std::map<int, ActionHandler> m_handlers;
    std::shared_ptr<Clock> m_clock = Clock::shared();
    std::unique_ptr<QTimer> m_timerScanCountDown;
    std::unique_ptr<QTimer> m_timerLightCountDown;
    uint64_t m_dTimerStart = 0; // microseconds of m_clock; 0 = none
    PowerCommands m_powerCommands;
    PanelCommands m_panelCommands;
    ProfileIconCheck m_profileIconCheck;
    WifiDeviceChange m_wifiDeviceChange;
    std::function<bool()> m_removeWizardAddress;
    // The password a scanner connects with: empty without one; nullopt when it cannot be read.
    std::optional<QString> passwordForScanner(const QVariantMap& scanner);
    uint32_t releaseCurrent(bool cloudToo);
    // A scanner on the network that this computer does not hold: reported as single-occupied, its
    // address and name kept.
    void reportHeldElsewhere(const QVariantMap& scanner, const QString& serial);
    std::optional<int> m_supportedIFVersion;
    PanelCommands panelCommands() const;
    // The launch options of the registered application's profile.
    QVariantMap registeredLaunchOptions() const;
    bool needsNewerSuite(const QVariantMap& appProfile);
    void releaseNow();
    void sendProfileSyncToHome();
    // Steps of profile creation shared by the quick-menu and the AI OCR profiles.
    int checkAddProfileStart(int wantedType, QString* serial, int* deviceType);
    void storeNewProfile(const QVariantMap& profile, const QString& serial, int deviceType, int waits,
                         AddProfileDone done);
    void endAddProfile(int error, const AddProfileDone& done);
    QString m_qmSettingsPath;
    QString m_qmHomeSettingsPath;
    std::function<bool()> m_converterRunning;
    std::optional<QStringList> m_storageAppBundles;
    // Waits queued for later hold a weak reference and skip a coordinator gone since.
    std::shared_ptr<int> m_addProfileAlive = std::make_shared<int>(0);
    // Creates a window of the kind through the window factory; null when it cannot be made.
    std::unique_ptr<QVScanMessageWindow> makeWindow(const char* name, ScanWindowKind kind,
                                                    uint8_t mode) const;
    void syncWindowFlags();
    std::unique_ptr<QVWifiSettingController> m_wifiSettingController;
    std::unique_ptr<QVScanMessageWindow> m_pErrMsgWnd;
    std::unique_ptr<QVScanMessageWindow> m_pContinueScanMsgWnd;
    std::unique_ptr<QVScanMessageWindow> m_pFrontBackMergeWnd;
    std::unique_ptr<QVScanMessageWindow> m_pEScanMsgWnd;
    std::unique_ptr<QVScanMessageWindow> m_pPdfPasswordWnd;
    std::atomic<bool> m_bPdfPasswordWndOpen{false};
    std::unique_ptr<QVScanMessageWindow> m_pMultiFeedWindow;
    std::unique_ptr<QVCheckScanMessageLink> m_pCheckScanMessageController;
    std::function<void()> m_eScanWindowDone;
    UpdaterLaunch m_launchOnlineUpdater;
    std::optional<QVariantMap> m_info;
    void sendBatteryPowerSettings(int hardwareType, const std::optional<QString>& serial);
    // The installed commands, else those of the scan controller's power settings.
    PowerCommands powerCommands() const;
    std::optional<int> infoValue(const char* key);
};

} // namespace qv::resident
