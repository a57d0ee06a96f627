#pragma once

// The firmware tool's controller: it owns the device control of the connected scanner, offers the
// update sequences one checked command each (the CM_ wrappers, which turn errors into the tool's
// codes and records between the scanner's byte order and the host's), and keeps the shared progress
// record that it turns into percentages, remaining-time texts and progress notifications.

#include "qv/Clock.h"
#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/FirmFiles.h"
#include "qv/firmware/FirmScanHost.h"
#include "qv/firmware/FirmTimer.h"
#include "qv/firmware/FlashRecords.h"
#include "qv/firmware/QVDevCtlGannet.h"
#include "qv/firmware/QVDevCtlRaven.h"
#include "qv/firmware/QVFirmNetDevCtl.h"

#include <QDate>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QvSvcPCWIFIDeviceFinder;
namespace qv::device {
class QVUSBDriver;
}

namespace qv::firmware {

// The progress record an update sequence or a download fills and reports.
struct tag_CBProgressPrm_st {
    int32_t nFuncType = 0; // 1 update, 0 download
    int32_t nStatus = 0;   // 0 started ... 5 done, 6 downloading, 7 downloading through the helper
    uint64_t ullStartTime = 0;
    uint64_t ullOnePercentTime = 0;
    int32_t nCurrentPercent = 0;
    uint32_t nStep = 0;
    int32_t nBasePercent = 0;
    uint64_t ullLastNotifyTime = 0;
    int32_t nUpdateTotalTime = 0;
    int32_t nPreRemainTime = -1;
    uint32_t nTotalSize = 0;
    uint32_t nReceivedSize = 0;
};

// Progress values beyond 0-100.
enum : int {
    kProgressDone = 101,
    kProgressFailed = -1,
    kProgressNoUpdate = -2,
    kProgressNotHandedOver = -14,
    kProgressCancelled = -17,
    kProgressReset = -256,
};

// Where the controller's progress goes: the wizard observes these ("PROGRESSBAR_MSG",
// "REMAINTIME_MSG", "FINISHING_MSG" and the dock bar). Called on the thread that reports; the
// program's implementation hands them to the main thread.
class FirmProgressSink {
public:
    virtual ~FirmProgressSink() = default;
    virtual void progress(double value, int funcType) = 0;
    virtual void remainTime(const QString& text, int funcType) = 0;
    virtual void finishing(int funcType) = 0;
    virtual void dockProgress(int percent, int mode, int status) = 0;
};

class QVFirmController : public RavenDeviceOwner {
public:
    QVFirmController(int deviceType, qv::Clock* clock);
    ~QVFirmController() override;

    int deviceType() const { return m_deviceType; }
    qv::Clock& clock() { return *m_clock; }
    void setRavenDevCtl(QVDevCtlRaven* dev);
    void setGannetDevCtl(QVDevCtlGannet* dev) { m_GannetDevCtl = dev; }
    QVDevCtlRaven* ravenDevCtl() const { return m_RavenDevCtl; }
    void setDeviceConnected(bool c) { m_IsDeviceConnected = c; }
    bool deviceConnected() const { return m_IsDeviceConnected.load(); }
    void setProgressSink(FirmProgressSink* sink) { m_sink = sink; }
    // The localised text of a message key (the key itself until the program installs its table).
    void setLocalizer(std::function<QString(const char*)> localize) { m_localize = std::move(localize); }

    // --- the connection: USB arrival and removal, and the network scanner
    // The process's controller (the network state callback reaches it here).
    static QVFirmController* g_pFirmController;
    // The run's start mode (1 the older manager, 2 the home application or the wizard, 4 the
    // Evernote edition's manager).
    void setStartMode(int mode) { m_startMode = mode; }
    int startMode() const { return m_startMode; }
    // The USB transport handed to the device controls; the USB notification client writes the
    // arrived scanner's product, vendor and location into it.
    void setUsbDriver(std::unique_ptr<qv::device::QVUSBDriver> driver);
    qv::device::QVUSBDriver* usbDriver() const { return m_usbDriver.get(); }
    // The wizard has passed its preparation page (its first Next): USB events count from now on.
    void setCrossedFirstView(bool crossed) { m_bcrossedFirstView = crossed; }
    // This login session is the active one.
    void setCurrentUser(bool current) { m_bCurrentUser = current; }
    void setScannerStatus(int status) { m_nCurrentScannerStatus = status; }
    // A scanner arrived on USB (`arrived`) or the connected one went away; 0 or an error code.
    uint32_t deviceChange(bool arrived, qv::device::QVUSBDriver* transport);
    // Connects (`connect`) to the network scanner `deviceInfo` describes, or disconnects.
    uint32_t deviceChangeForWifi(bool connect, const QVariantMap& deviceInfo, const QString& password);
    // The network device control's state callback: a release for power-down disconnects.
    static void QVWifiDeviceConnectCallback(const QVariantMap& deviceInfo, int32_t state);
    void closeWifiConnection();
    // Releases and deletes every device control the controller made, and the USB transport.
    void releaseDevice();
    uint32_t connectingDeviceLocationID() const { return m_uiConnectingDeviceLocationID; }
    const QList<uint32_t>& failedLocations() const { return m_arrLcocationIDError; }
    QList<uint32_t>& busyLocations() { return m_arrLcocationIDOtherUsedError; }
    QVFirmNetDevCtl* networkDevCtl() const { return m_NetworkDevCtl; }
    QVDevCtlGannet* gannetDevCtl() const { return m_GannetDevCtl; }
    QvSvcPCWIFIDeviceFinder* wifiDeviceFinder() const { return m_pPCWifiDevFinder.get(); }
    // The device type of a network scanner's 16-character "ProductID"; 0 for another.
    static int deviceTypeOfNetworkProduct(const QString& productId);

    // --- other programs and the download helper
    // Whether other programs hold the scanner, closing the ones the start mode allows: 0 nothing in
    // the way, 1 the older manager, 2 the Wi-Fi setup tool or the caller's application, 3 the device
    // log collector, 4 the scan daemon did not end; 1-4 become 5 for the Harrier.
    int checkRelateApplicationStatus();
    // The older manager ran and this tool closed it (its path, to start it again).
    bool quvindraLaunched() const { return m_bIsQuvindraLaunched; }
    QString quvindraAppPath() const { return m_quvindraAppPath; }
    // The wizard settings file (".../Quelt/Quvindra/Quvindra Zove/Wizard/QueltQvWizard.plist" below
    // the user's application support folder); empty when there is none.
    QString getWizardPlistPath() const;
    // A report of the download helper: the direct object's alternating keys (texts) and values
    // (numbers or texts): "downLoadStatus", "totalSize", "downSize", "errorCode".
    void handleReceivedAppleEvent(const QVariantList& directObject);
    // The helper-running check and the helper status poll of the helper download.
    void progressIsWizardRun();
    void progressWizardUpdateCB(const QString& desPath);
    // The helper exchange's state.
    bool gbDLIsReceive = false;
    int gbDLByWizardStatus = 0; // 0 failed or stopped, 1 progress, 2 finished, 3 first report
    double gbDLPerByWizard = 0;
    long gbDLError = 0; // -10086: the user cancelled
    double m_dlFirstPer = 0, m_dlTotalSize = 0;
    uint64_t m_nStartTime = 0;
    bool errorOccupyByWizard = false;
    bool downloading = false;
    int dlByWizardStatus = 0;
    // With the diagnostic switch on, the network frameworks log beside the device command log.
    void setWifiLogInfo();

    // --- scanner status over the network and the network search
    int getCurrentScannerStatusForWifi();
    int16_t panelLanguage() const { return m_falconlcd_lang; }
    uint32_t getWifiScannerList(QVariantList* list);
    uint32_t startSearchWifiScanner(int mode, const QString& address, double interval, int count,
                                    bool clearDeviceList);
    uint32_t cancelSearchWifiScanner();
    uint32_t deleteSearchWifiScanner();
    int getWifiScannerIntensity();
    int getWifiScannerWifiMode();
    int checkFirmVersion();

    // --- scanner status (USB), boot mode and the Harrier's panel
    int getCurrentScannerStatus();
    int currentScannerStatus() const { return m_nCurrentScannerStatus; }
    uint32_t checkDeviceScreen(bool lock);
    uint32_t setDeviceScreen(bool unlockFirst);
    uint32_t DoGetWizardMode(int* mode, int* snapShot);
    uint32_t DoSetWizardMode(int mode);
    uint32_t DoProfileConfiguration(int operation, QByteArray* received, bool lockDevice);
    static constexpr uint32_t kErrPanelInSetup = 0xD00400D2;

    // --- RavenDeviceOwner
    bool isBootMode() override;
    uint32_t readFirmVersions() override;

    // --- checked command wrappers (Raven generation)
    uint32_t CM_GetFlashInfomationData(FLASHDATASOC* r);
    uint32_t CM_GetFlashInfomationData_KESTREL(FLASHDATASOC_KESTREL* r);
    uint32_t CM_GetFlashInfomationData_ROBIN(FLASHDATASOCEX* r);
    uint32_t CM_GetFlashInfomationData_FALCON(FLASHDATASOC_FALCON* r);
    uint32_t CM_GetFlashInfomationData_PLOVER(FLASHDATASOC_PLOVER* r);
    uint32_t CM_GetFlashInfomationDataSnapShot(FLASHDATASOC_SNAPSHOT* r);
    uint32_t CM_GetFlashInfomationData_Gannet(FLASHDATA* r);
    uint32_t CM_FlashInformationSend(FLASHDATASOC* r);
    uint32_t CM_FlashInformationSend_KESTREL(FLASHDATASOC_KESTREL* r);
    uint32_t CM_FlashInformationSend_ROBIN(FLASHDATASOCEX* r);
    uint32_t CM_FlashInformationSend_FALCON(FLASHDATASOC_FALCON* r);
    uint32_t CM_FlashInformationSend_PLOVER(FLASHDATASOC_PLOVER* r);
    uint32_t CM_FlashInformationSendSnapShot(FLASHDATASOC_SNAPSHOT* r);
    uint32_t CM_FlashInformationSend_Gannet(FLASHDATA* r);
    uint32_t CM_FlashWriteStart();
    uint32_t CM_FlashWriteStartSnapShot();
    uint32_t CM_FlashWriteStart_Gannet();
    uint32_t CM_FlashWriteEnd();
    uint32_t CM_FlashWriteEndSnapShot();
    uint32_t CM_FlashWriteEnd_Gannet();
    uint32_t CM_FlashWrite(uint8_t* buffer, uint16_t block, uint8_t sizeKiB);
    uint32_t CM_FlashRead(uint8_t* buffer, uint16_t block, uint8_t sizeKiB);
    uint32_t CM_FlashWriteByUnit(const uint8_t* data, uint16_t block, uint16_t offset, uint16_t size);
    uint32_t CM_FlashWriteSnapShotByUnit(const uint8_t* data, uint16_t block, uint16_t offset, uint16_t size);
    uint32_t CM_FlashReadByUnit(uint8_t* data, uint16_t block, uint16_t offset, uint16_t size);
    uint32_t CM_FlashReadSnapShotByUnit(uint8_t* data, uint16_t block, uint16_t offset, uint16_t size);
    uint32_t CM_FlashWriteByUnit_Gannet(const uint8_t* data, uint16_t block, uint16_t size);
    uint32_t CM_FlashReadByUnit_Gannet(uint8_t* data, uint16_t block, uint16_t size);
    uint32_t CM_FirmUpStart();
    uint32_t CM_FirmUpEnd();
    uint32_t CM_GETXferFSize();
    uint32_t CM_GetTargetID(uint8_t out[4]);
    uint32_t CM_GetHardWareInfoForRed();
    // Version readers (unchecked).
    uint32_t CM_GetFirmVersionSOC(FLASHVERSIONSOC* v);
    uint32_t CM_GetFirmVersionSOC_FALCON(FLASHVERSIONSOC* v);
    uint32_t CM_GetFirmVersionSOC_HARRIER(FLASHVERSIONSOC* v);
    uint32_t CM_GetSnapShotVersionSOC_FALCON(FLASHVERSIONSOC* v);
    uint32_t CM_GetFirmVersionSOC_Gannet(FLASHVERSIONSOC* v);
    // The information record and the firmware versions together.
    uint32_t CM_GetTargetFlashInfo(FLASHVERSIONSOC* v, FLASHDATASOC* r);
    uint32_t CM_GetTargetFlashInfo_KESTREL(FLASHVERSIONSOC* v, FLASHDATASOC_KESTREL* r);
    uint32_t CM_GetTargetFlashInfo_ROBIN(FLASHVERSIONSOC* v, FLASHDATASOCEX* r);
    uint32_t CM_GetTargetFlashInfo_FALCON(FLASHVERSIONSOC* v, FLASHDATASOC_FALCON* r);
    uint32_t CM_GetTargetFlashInfo_PLOVER(FLASHVERSIONSOC* v, FLASHDATASOC_PLOVER* r);
    uint32_t CM_GetTargetFlashInfoSnapShot(FLASHVERSIONSOC* v, FLASHDATASOC_SNAPSHOT* r);
    uint32_t CM_GetTargetFlashInfo_Gannet(FLASHVERSIONSOC* v, FLASHDATA* r);
    // Information clear: a zeroed record of the same form, its entries marked cleared (the Falcon and
    // Plover forms keep the boot, firm-up root and image entries), sent.
    uint32_t CM_FlashInformationClearSOC(const FLASHDATASOC* r);
    uint32_t CM_FlashInformationClearSOC_KESTREL(const FLASHDATASOC_KESTREL* r);
    uint32_t CM_FlashInformationClearSOC_ROBIN(const FLASHDATASOCEX* r);
    uint32_t CM_FlashInformationClearSOC_SnapShot(const FLASHDATASOC_SNAPSHOT* r);
    uint32_t CM_FlashInformationClearSOC_FALCON(const FLASHDATASOC_FALCON* r);
    uint32_t CM_FlashInformationClearSOC_PLOVER(const FLASHDATASOC_PLOVER* r);
    static uint32_t CM_CompareUpdateData(const uint8_t* workBuffer, const uint8_t* readData, uint16_t block,
                                         uint32_t address, uint32_t size);
    uint32_t CM_EMMCDATASAVE(uint32_t size, const uint8_t* data, uint8_t type);

    // --- the run's inputs: what chooses the image file, and the tool configuration's "UpdateMode"
    // (1 forces the update past the version checks).
    void setUpdateFileInputs(UpdateFileInputs in) { m_fileInputs = std::move(in); }
    const UpdateFileInputs& updateFileInputs() const { return m_fileInputs; }
    void setUpdateMode(int mode) { m_updateMode = mode; }
    QString firmVer() const;

    // --- the update decision and the download record
    // 0 update, -1 error (no version, no file, a file for another model), -2 the scanner has this
    // firmware or a newer one, -13 a Robin of an unknown hardware variant.
    int canUpdate();
    // Whether the firmware file must be downloaded (again); a stale or damaged download is deleted.
    bool firmWareDownloadCheck();
    // Records a finished download of the firmware file (per user, written whole, readable by the
    // user only).
    bool savefirmDownloadDate();
    QString getQueltQvFirmwareUpdateLocalDomainPlistPath() const;
    void setDownloadRecordPath(const QString& path) { m_recordPath = path; }
    // Today's date (tests move it).
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }
    // Whether the download helper's server information matches the start file's.
    void setHelperSameAsStartFile(bool same) { m_helperSame = same; }

    // --- USB flash update sequences: 0, or -1 (failure, no update needed), or a command's code.
    uint32_t CM_FlashUpdatePaddingMain();
    uint32_t CM_FlashUpdatePaddingMain_KESTREL();
    // The Robin's: its hardware variant's file and image marks, 256-KiB data units, its own steps
    // and estimate; -13 for a Robin of an unknown variant.
    uint32_t CM_FlashUpdatePaddingMain_ROBIN();
    // The overhead scanner's: its S-record image laid into one 0xFF-filled buffer, blocks 9 to 48
    // written and read back, then a new information record.
    uint32_t CM_FlashUpdatePaddingMain_Gannet();
    // The Falcon's and Condor's: seven areas (the firm-up root, and the Condor's FPGA), four write
    // passes, the snapshot area after, then the wait until the scanner is ready (-3 after 25
    // minutes).
    uint32_t CM_FlashUpdatePaddingMain_FALCON();
    uint32_t CM_FlashUpdatePaddingMain_PLOVER();
    // The snapshot area of the Falcon and Condor, and of the Plover: header blocks written cleared,
    // the data, the information record, then the real header; inside the caller's write session.
    uint32_t CM_FlashUpdateSnapShotPaddingMain();
    uint32_t CM_FlashUpdateSnapShotPaddingMain_Plover();
    // --- eMMC update sequences over USB: the Harrier and Merlin, and the Plover and Robin in Red mode
    uint32_t CM_EMMCUpdatePaddingMain_HARRIER();
    uint32_t CM_EMMCUpdatePaddingMain();
    // The image in records of at most 254 KiB (sizes in KiB, the last KiB completed with zeros).
    uint32_t CM_DoEmmcDataSave(const uint8_t* data, uint32_t size, uint8_t type);
    // The Red mode's form: records of at most 32,768 bytes, sizes in bytes.
    uint32_t CM_DoEmmcDataSaveForRed(const uint8_t* data, uint32_t size, uint8_t type);
    uint32_t CM_DoEmmcDataSaveSign(const uint8_t* data, uint32_t size);
    // The sign file over USB, and the scanner's judgement of it.
    uint32_t CM_EMMCUpdateForRedWithUSB();

    // --- the network update of the Harrier (REST)
    void setNetworkDevCtl(QVFirmNetDevCtl* dev) { m_NetworkDevCtl = dev; }
    // What the wizard does for the network sequences: reconnect to the scanner after its restart
    // (0 connected, 0xF0000002 connected at an unexpected version, 0xF0000003 connected and already
    // done, anything else not found), compare its version with "FirmVer" (1 the same, 0 another,
    // other an error), show or hide the cancel button, and turn its network flag off.
    struct WifiWizard {
        std::function<uint32_t()> connectToWifiScanner;
        std::function<int()> checkFirmVersion;
        std::function<void(bool visible, bool enabled)> cancelButton;
        std::function<void()> networkFlagOff;
    };
    void setWifiWizard(WifiWizard wizard) { m_wizard = std::move(wizard); }
    // The network scanner's description, for a new session.
    QVariantMap gbDeviceInfo;
    // The firmware (target 1) or its sign (2) in chunks of 2 MiB (upload type 1) or 128 KiB: 0, -17
    // cancelled, -18 a chunk failed, 1 no memory.
    int32_t CM_DoEmmcDataUploadForWifi(const uint8_t* data, uint32_t size, int target, int uploadType);
    uint32_t CM_WifiUpdate_HARRIER();
    // The wizard's cancel state, shared by the sequences and the wizard.
    static std::atomic<bool> bCancelButtonShow, bCancelButtonClick, bCancelWhenUpload, bCancelUpdating,
        bCancelMSGShow;
    // The RED-mode flags the network device control shares (FirmCommon.h).
    static inline std::atomic<bool>& bRedUpdateOK = ::qv::firmware::g_bRedUpdateOK;
    static inline std::atomic<bool>& isAllRed = ::qv::firmware::g_isAllRed;
    // When the update step began (clock microseconds).
    std::atomic<uint64_t> nDoUpdateStartTime{0};

    // --- progress
    static tag_CBProgressPrm_st g_stCBProgressPrm;
    // The network update's record and its report.
    static tag_CBProgressPrm_st g_stWifiCBProgressPrm;
    void startWifiProgress();
    void wifiUpdateCBForUpdate(tag_CBProgressPrm_st* r);
    // The network download's record (its kind and sizes as the download sets them).
    void wifiUpdateCB(tag_CBProgressPrm_st* r);
    // The 1-second estimators of the network download and of the network update.
    void progressWifiRemainTime(tag_CBProgressPrm_st* r);
    void progressWifiUpdateRemainTime(tag_CBProgressPrm_st* r);
    // The repeating 1-second timer of an estimator (`estimator` called with its record), and its end.
    void startRemainTimer(void (QVFirmController::*estimator)(tag_CBProgressPrm_st*),
                          tag_CBProgressPrm_st* r);
    void stopRemainTimer() { m_updateRemainTimer.stop(); }
    bool remainTimerRunning() const { return m_updateRemainTimer.active(); }
    // The time-outs of an update ("TimeOut"), of a download and of the network download
    // ("DownloadTimeOut"), from the tool's bundle information; each replaces the one before.
    void setUpTimer();
    void setUpTimerForDownload();
    void setUpTimerForWifiDownload();
    void stopTimeOutTimer() { m_progressIndTimeOut.stop(); }
    void setBundleInfo(const QVariantMap& info) { m_bundleInfo = info; }
    // An update that ran out of time is abandoned (-1); a network download's time-out resets the
    // display (-256) and is marked for the download loop.
    void progressIndTimeOut();
    void progressIndTimeOutWifi();
    bool wifiDownloadTimeout() const { return m_wifidownloadTimeout; }
    // Set when an update ran out of time; the update thread stops at its next command.
    std::atomic<bool> m_updateThreadCancelled{false};
    uint64_t getCurrentTimes() { return m_clock->nowMicros(); }
    // Restarts the USB record for an update (`funcType` 1) or a download (0) at `step`.
    void startProgress(tag_CBProgressPrm_st* r, int funcType, uint32_t step);
    void UpdateCB(tag_CBProgressPrm_st* r);
    // The 1-second estimator of the USB record.
    void progressRemainTime(tag_CBProgressPrm_st* r);
    QString remainTimeText(int seconds) const;
    static int smoothRemain(int estimate, int previous);
    void progressNotification(double value);

    std::atomic<bool> m_bfirmUpdateStatus{false};
    std::atomic<bool> m_bUpdateFailed{false};

private:
    // The checked call: absent control 0xF0000001; a failure through DoCheckReturnError, logged.
    template <typename Dev, typename F> uint32_t checked(Dev* dev, const char* name, F call);
    uint32_t settleAfterWriteStart(const char* logText);
    uint32_t emmcSequence(bool red);
    template <typename Rec> uint32_t flashUpdatePadding();
    template <typename Rec> uint32_t falconPadding();
    uint32_t snapshotSequence(bool plover);
    template <typename Rec> uint32_t clearSimple(const Rec* r, bool keepCount);
    template <typename Rec> uint32_t clearKeeping(const Rec* r, Rec* out);
    template <typename Rec> static void copyBlockVersions(FLASHVERSIONSOC* v, const Rec* r);
    QString localized(const char* key) const;

    int m_deviceType;
    qv::Clock* m_clock;
    // The connection.
    enum class InUse { None, Raven, Gannet, Network };
    bool deviceInUseOpen() const;
    void releaseDeviceInUse();
    uint32_t openUsbDevice(uint32_t location);
    int usbDeviceTypeOf(uint16_t productId) const;
    FirmScanHost m_host;
    std::mutex g_Lock;
    InUse m_inUse = InUse::None;
    int m_startMode = 2;
    bool m_bCurrentUser = true;
    std::atomic<bool> m_bcrossedFirstView{false};
    uint32_t m_uiConnectingDeviceLocationID = 0;
    QList<uint32_t> m_arrLcocationIDError;
    QList<uint32_t> m_arrLcocationIDOtherUsedError;
    std::unique_ptr<qv::device::QVUSBDriver> m_usbDriver;
    std::unique_ptr<QvSvcPCWIFIDeviceFinder> m_pPCWifiDevFinder;
    std::unique_ptr<QVDevCtlRaven> m_ownRaven;
    std::unique_ptr<QVDevCtlGannet> m_ownGannet;
    std::unique_ptr<QVFirmNetDevCtl> m_RavenWifiDevCtl;
    int16_t m_falconlcd_lang = 0;
    bool m_bIsQuvindraLaunched = false;
    QString m_quvindraAppPath;
    FirmTimer m_progressIndTimeOut{m_clock};
    FirmTimer m_updateRemainTimer{m_clock};
    QVariantMap m_bundleInfo;
    std::atomic<bool> m_wifidownloadTimeout{false};
    void publish(tag_CBProgressPrm_st* r, double p, bool always, bool forced, bool zeroCalculating);
    int closeQVManager();
    QVDevCtlRaven* m_RavenDevCtl = nullptr;
    QVDevCtlGannet* m_GannetDevCtl = nullptr;
    QVFirmNetDevCtl* m_NetworkDevCtl = nullptr;
    WifiWizard m_wizard;
    uint32_t wifiUpdateFailed(uint32_t code);
    std::atomic<bool> m_IsDeviceConnected{false};
    FirmProgressSink* m_sink = nullptr;
    std::function<QString(const char*)> m_localize;
    int m_nCurrentScannerStatus = 0;
    bool lockRaven();
    UpdateFileInputs m_fileInputs;
    int m_updateMode = 0;
    QString m_recordPath;
    std::function<QDate()> m_today;
    bool m_helperSame = false;
    QString downloadRecordKey() const;
};

} // namespace qv::firmware
