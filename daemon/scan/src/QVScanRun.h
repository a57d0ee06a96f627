#pragma once

// The scan run of the resident program: from a scan request to the hand-off of the last file. It
// takes the scan controller's scan calls (QVScanSession), checks that a scan may start, prepares
// the run (settings, work folder, scan-settings file, property list), starts the image-processing
// server and the device's page loop, feeds the server page by page, takes the server's and the
// registration engine's reports from the bus and finishes the session.

#include "AfterScanWriteBack.h"
#include "CropSettings.h"
#include "ErrorMessageSelection.h"
#include "FrameworkImageServices.h"
#include "PropertyArray.h"
#include "QVOCRProcess.h"
#include "ScanSession.h"
#include "ScanSettingsFile.h"
#include "WorkFiles.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace qv::device {
class QVDevCtl;
}

namespace qv::resident {
class QVScanController;
class QVUIController;
class QVXPCController;
class QVMonitorConfig;
} // namespace qv::resident

namespace qv::appevents {
struct Event;
}

namespace qv::resident::scan {

class QVErrorMessageWndController;
class QVFrontBackMergeWndController;
class QVScanWndControllerBracken;
class QVWaitForMacOCRWndController;
class QVMultiFeedWndController;
class QVScanCropModeSelectionWndController;
class QVImageConfirmation;

// Numbered errors of the start steps (shown by the scan error window).
enum ScanRunError : int {
    kErrUserCancel = 5,
    kErrJobStartRefused = 2,
    kErrSaveFolder = 22,
    kErrDevice = 35,
    kErrNotConnected = 54,
    kErrOccupied = 55,
    kErrProfileCount = 12305,
    kErrJobStartBusy = 12306,
    kErrJobStartProfile = 12315,
    kErrSettingsFile = 16385,
    kErrRegisterQuit = 12296,    // the registration engine ended while it held the scan's files
    kErrImageServerQuit = 12297, // the image-processing server ended during the scan
};
// The daemon's error of a registration engine's ERROR_CODE: 806 a full disk, 12307 a name or path
// too long, 12314 a save folder that is not valid, 16389 to 16394 the AI recognition errors 300 to
// 305, 114 any other code.
int registerErrorCode(int engineCode);
// The device error of a scan whose registration engine ended or reported an error.
inline constexpr uint32_t kDevErrRegister = 0xF001;
// Error windows opened directly by the run.
enum ScanRunWindow : int {
    kWndCustomSizeOutOfRange = 100,
    kWndCustomSizeCaution = 101,
    kWndLongPage600 = 102,
    kWndContinue = 39,
    kWndBasePackage = 12294,
    kWndLanguagePackage = 12295,
};
inline constexpr uint32_t kRunFailure = 0xF0000001u;

// The server's value of a profile's document-unite position (1-4 give 2, 3, 0, 1; others -1).
int getDocUnitePositionValueForImageProcess(int profileValue);
// The error classes of the scan's end: reported by the registration engine, by the server.
bool isErrorFromDBRegist(int code);
bool isErrorFromImageProcess(int code);

// The scan-command codes.
uint32_t scanCommandCode(const char (&c)[5]);

// The numbered error of a job-start result (0 = go on).
int jobStartError(uint32_t result);

// The save-folder check: a probe file "CheckFolderValid%.10u" is created and removed: 0 or kRunFailure.
uint32_t checkSaveFolder(const QString& folder);
// Whether the profile's save folder must be checked before the scan.
bool isNeedCheckSaveFolder(const QVariantMap& scanSettings, const QVMonitorConfig* config);

class QVScanRun final : public QVScanSession {
public:
    // What the run asks of its surroundings; every member has a working default.
    struct Hooks {
        // The profile of a scan without one in the request; nullopt = none.
        std::function<std::optional<QVariantMap>()> profileForScan;
        // Installs the handler of the application events that carry outside applications' scan
        // requests (off in tests that run several runs in one process).
        bool serveAppEvents = true;
        // The registered outside application as its profile file names it (empty = none).
        std::function<QString()> registeredExtApp;
        // The data converter runs (scans are refused).
        std::function<bool()> converterRunning;
        // The home application runs.
        std::function<bool()> homeRunning;
        // A numbered error of the run (the scan error window); device error beside it.
        std::function<void(int error, uint32_t deviceError)> onError;
        // An error window opened directly (100, 101, 102, 39, 12294, 12295).
        std::function<void(int window)> onErrorWindow;
        // A start failure (the alert); the failing code.
        std::function<void(uint32_t code)> onStartFailure;
        // Whether an OCR language package is installed (by language id); the base package by -1.
        std::function<bool(int language)> languageInstalled;
        // The base folder of the work folders (default: the work-file folder of the user).
        QString workBase;
        // How long the end of the session waits for the server to quit before asking it to leave.
        std::chrono::milliseconds serverQuitBound{std::chrono::seconds(10)};
        // The registration engine runs (default: its program is registered on the bus), and how
        // often that is checked while the engine holds the scan's files.
        std::function<bool()> registerRunning;
        std::chrono::milliseconds registerCheckInterval{500};
        // The running registration engine's process (default: the one registered on the bus), 0
        // when none runs: a new process is a new engine.
        std::function<pid_t()> registerProcess;
        // How many SCAN messages of the scan wait for the engine (default: kept by the bus link).
        std::function<size_t(const QString& scanId)> keptMessages;
        // Asks the engine which of the scan's contents it stored (default: over the bus link); the
        // answer arrives as "SCAN_REGISTER_CHECK_RE".
        std::function<void(const QString& scanId, const QStringList& contentIds)> askStored;
        // Tells the engine that the scan's work folder is marked ended (default: over the bus link).
        std::function<void(const QString& scanId)> scanEnded;
        // Offers what of a given-up scan still waits for the engine (default: the bus link's).
        std::function<void(const QString& scanId)> offerKept;
        // How long a scan whose engine ended waits for a new one, and for its answer, before the
        // scan is reported failed.
        std::chrono::milliseconds registerReturnBound{std::chrono::seconds(10)};
        std::chrono::milliseconds storedAnswerBound{std::chrono::seconds(10)};
        // The action menu's launch records of the target applications (none: failures are logged).
        std::shared_ptr<LaunchRecords> launchRecords;
        // Shows a folder in the file manager (default: the desktop's file manager).
        std::function<void(const QString& folder)> revealFolder;
        // The running local web service (default: looked up among the user's processes), 0 = none.
        std::function<pid_t()> webServicePid;
        // The image-confirmation program (empty: QVImgConfirm beside this program).
        QString imgConfirmProgram;
    };

    QVScanRun(QVScanController& controller, QVUIController& ui, QVXPCController* xpc, QVMonitorConfig* config,
              Hooks hooks);
    QVScanRun(QVScanController& controller, QVUIController& ui, QVXPCController* xpc,
              QVMonitorConfig* config);
    ~QVScanRun() override;
    QVScanRun(const QVScanRun&) = delete;
    QVScanRun& operator=(const QVScanRun&) = delete;

    QVOCRProcess& ocrProcess() { return *m_ocr; }
    // After the pages were confirmed: the image-processing server is started again for them (with
    // "6") and told the scan's start, unless one started for them runs already or another thread is
    // starting it. The scan's first server, still ending after its crop report, is waited for (and
    // asked to leave after the bound) first: it takes no more pages. Any thread but the main one.
    bool launchOCRProcessAfterImgConfirm();
    // Runs the steps that follow the user's confirmation (the server started again and fed) on a
    // thread of the run's own. The run waits for the previous steps before it starts the next, and
    // for the last ones before it goes, so that the hosts and the run they use outlive them.
    void runAfterConfirmation(std::function<void()> steps);

    // ---- QVScanSession
    void sendCommondToMonitor(uint32_t code, const QVariantMap* info) override;
    void sendImgInfoToMonitor(const device::QV_IMAGE_PROCESS_PARAMS& page) override;
    void occurScanError(uint32_t code) override;
    void scanComplete(bool isLastPage) override;
    void finishScan(int cancelled, bool imfrValidate, bool launchApp) override;
    // A scan whose registration engine ended, and that no engine has answered for since, is given
    // up: nobody is left to report it, and the engine's next start stores or offers it.
    void programQuits() override;
    uint32_t imageServerFileIndex() override;
    void incrementScannedPaperCount() override { ++m_uiScannedPaperCount; }
    int checkCanContinueScan() const override;
    int readCommonIntValue(int key) const override;
    void clearNeedSendEndJob() override { m_bNeedSendEndJob = false; }

    // A scan for an outside application (the request's low half 784 = V-ozav, its high half 1 = scan
    // type 2): 0 when started, else the refusal's code (153, 6, 1, 5).
    int doExtAppScan(uint64_t request, const QString& bundleId);
    // The outside applications' request ('qvec'/'qvid' with the 8-byte 'aapk'): 256 registers the
    // sender, 512 releases it, 768 or 784 scans; answers "rcpk" with the result, 5 for any other
    // command and 153 for a sender without a bundle identifier.
    QVariantMap onExtAppEvent(const QByteArray& request, const QString& sender);

    // ---- the run (main thread)
    void doScan(uint32_t scanType, bool isContinue, const QVariantMap* profile);
    void doScanFinish();
    // Whether a pass that ended normally asks for more sheets through the continue-scan window.
    bool isNeedOpenContinueScanWindow() const;
    int64_t cancelScan() override;
    void sendEndInfoToMonitor(bool cancelled);
    // Asks the server to skip the back face of the sheet in hand.
    void sendSkipScanBackFaceToMonitor();
    // Ends the scanner job of a mobile scanner (its device open): nothing for other scanners.
    void sentJobEndCommandForFinch();
    // Whether the scan was asked for by the local web service, which hears of its end.
    bool isNeedSendEventToWebSDK() const;
    void checkAndsendScanningEndEventToWebSDK();
    // Writes the trimmed keywords and the creator (the PDF's own, else the connected scanner's
    // model tag) into a finished PDF through the helper program: the codes of the free function
    // addKeyWordsToPDF (WorkFiles.h). A failure never fails the scan.
    int32_t addKeyWordsToPDF(const QStringList& keywords, const QString& filePath, int32_t isDoSearchablePDF,
                             const PDFKeywordSteps& steps = {});
    // The keyword step of a finished content, before it goes to the registration engine: each PDF
    // the content file names gets the run's keywords (m_aKeyWords) and its creator.
    void addKeyWordsToContent(const QString& contentFile);

    // ---- reports from the bus (main thread); bad events are logged and change nothing
    void onServerEvent(const QString& name, const QVariantMap& message);
    void onRegisterEvent(const QString& name, const QVariantMap& message);
    // After the registration's end: the extension application's and the action menu's settings go
    // into the profile, and the target's launch is recorded.
    void keepProfileChanges(const QVariantMap& message);

    // ---- the end of a scan and its windows (main thread)
    // The page loop reported an error ("OcurError"): a pending server or engine error is shown, or
    // the server finishes the pages in hand and the error is shown after that.
    void doScanError();
    // Asks the server to finish the pages in hand (its preview report follows) when it still works
    // on this scan; otherwise goes on at once.
    void waitImageProcessComplete(int reason);
    // The server has finished the pages in hand: decides how the scan ends.
    void doAfterImageProcessComplete(bool allWhite, bool multiCropOver);
    // Shows a pending engine or server error: true when one was shown (the scan is then stopped).
    bool checkAndOpenImageOrDBErrorWindow();
    // A numbered error: the error window; kRunFailure when it opened, else 0.
    uint32_t doWithError(int32_t message, int64_t rawCode);
    // The end of a stopped, cancelled or failed scan: the files kept or deleted.
    void doWithScanCancel(bool needDelete, int32_t code);
    // Tells the engine to save again after the user mended the save folder.
    void dowithSaveRetry();
    // An error of the registration engine: kept until the server has finished the pages in hand,
    // then shown (the cloud recognition's errors as questions whose answer goes to the engine).
    void doWithDBRegistError(int engineCode, const QVariantMap& message);
    // The user's answer to a cloud recognition error: 1 retry, 2 save without it, 3 confirm later.
    void doWithAIOCRScanCancel(int decision);
    // The crop information of the run, to the server.
    void sendCropInfoToQvhImgMonitor();
    // Goes on with the interrupted scan (a continuation of the same run).
    void continueScan() override;
    // The work folder's "ResultFiles" folder, where the files wait when the save folder fails.
    QString getTempSavePath() const;
    // The scan's windows while they are open (null otherwise).
    QVErrorMessageWndController* errorWindow() const;
    QVErrorMessageWndController* continueScanWindow() const;
    QVFrontBackMergeWndController* frontBackMergeWindow() const;
    QVWaitForMacOCRWndController* progressWindow() const;
    QVScanWndControllerBracken* scanWindow() const;
    // The user cancelled the scan: the page loop has stopped, and the error window asks what
    // becomes of the pages.
    void doScanCancel();

    // ---- the scanner's own buttons and setting, and the ends of the helper programs (main thread)
    // Finish pressed on the scanner's panel: the open window saves, or the server finishes first.
    void doWithFinishScanClickOnDevice();
    // Cancel pressed on the scanner's panel: the open window's sheet or the window itself drops the
    // pages, or the server finishes first and the pages are dropped after it.
    void doWithCancelScanClickOnDevice();
    // The scanner reported a multi-feed; its setting (may be null) says whether the sheet is kept.
    void doWithMultifeedSetting(const QVariantMap* setting);
    // The registration engine ended during the scan: its error is shown once the server is done.
    void doWithDBRegistCrash();
    // The image-processing server ended during the scan: its error is shown at once.
    void doWithImageProcessCrash();
    // The registration of the scan is given up: a part of it still kept for the engine is offered
    // now, and once nothing is kept its work folder is marked failed for the engine.
    void giveUpRegistration();
    // Closes the first open window of the scan (scan, continue-scan, error, merge) and the progress
    // window.
    void closeAllWindows();
    bool hasMultiFeed() const { return m_bHasMultiFeed; }
    bool saveMultiFeed() const { return m_bSaveMultiFeed; }
    int scannerStatus() const { return m_iScannerStatus; }

    // ---- state read by tests and the coordinator
    QString workingPath() const;
    QString settingsFilePath() const;
    const PropertyList& propertyList() const { return m_props; }
    uint8_t propertyCount() const { return m_propCount; }
    // The crop process's settings of the running scan.
    const CropScanningSettings& cropSettings() const { return m_cropSettings; }
    bool scanCanceled() const override { return m_bScanCanceled.load(); }
    int lastError() const { return m_lastError; }
    int64_t lastResult() const override { return m_lastQVReturn.load(); }
    bool scanOrProcessing() const;
    // Sheets counted for the server in this run.
    uint32_t scannedPaperCount() const override { return m_uiScannedPaperCount.load(); }
    // The crop-information plists the server reported, in sheet order.
    const QStringList& cropInfoPaths() const { return m_cropInfoPaths; }

    // Builds the scan-settings file's context from the run and the daemon (exposed for tests).
    SettingsFileContext settingsFileContext() const;

    // ---- the windows the coordinator opens for the run (main thread)
    // The multi-feed review of the scan's sheet list; the list is written back when it closes.
    bool openMultiFeedWindow(QVariantList& sheets) override;
    std::optional<int64_t> openCropModeSelectionWindow() override;
    // Set before the batch's page loop starts, read by it.
    bool continuesEarlierScan() override { return m_bContinueScan; }
    bool batchStarting() override { return m_bDoBatchStarting.load(); }
    bool isImageServerRunning() override { return m_ocr && m_ocr->isServerAlive(); }
    void writePerformanceLog(const QString& text) override;
    // The progress window shows a timer scan's countdown.
    void timerScanCountdownStarted(int seconds) override;
    void timerScanCountdownTick(double remaining) override;
    QVMultiFeedWndController* multiFeedWindow() const;
    QVScanCropModeSelectionWndController* cropModeSelectionWindow() const;

    // ---- the image confirmation after a multi-crop or book scan (main thread)
    // 1 the crop-mode selection, 2 the program in multi-crop mode, 3 in book mode, 0 none.
    int getImageHandleMethodBySettings() const;
    // The crop step once the server has reported the crop results of the scan.
    void openCropWnd();
    // The running image-confirmation program's process, 0 when none runs.
    qint64 imageConfirmProcess() const override;
    // What the program reported as it quit ("RtnCode", "Modified").
    void setCropErrorCode(int64_t code);
    void setCropModifiedStatus(int status);
    // The overhead scanner's stop button and the start of its page-turn wait.
    void doOspreyStopButtonClick();
    void class1WaitStart();
    QVImageConfirmation& imageConfirmation();
    bool ospreyStopButtonClicked() const { return m_bOspreyStopButtonClicked.load(); }

private:
    void startFailure(uint32_t code);
    void errorExit(int error, uint32_t deviceError);
    void endRun();
    void stopWithWindow(int window);
    // The scan error window of a message; 0 when it opened.
    int64_t openErrorWindow(int32_t message, int64_t rawCode);
    // The continue-scan window (code 39 after an interrupted run); 0 when it opened.
    int64_t openContinueScanWindow(int32_t code, int64_t rawCode);
    // Both presentations of the error window, opened with the run's counts and last thumbnails.
    int64_t openMessageWindow(bool continuePresentation, int32_t code, int64_t rawCode);
    int openFrontBackMergeWindow();
    // The server's progress notice: the saved pages, the last thumbnails and the progress window.
    void onScanStatus(const QVariantMap& notice);
    void closeProgressWindow();
    // The scan window with its Cancel (and Pause for timed scans), open while the scanner feeds.
    void openScanWindow();
    void closeScanWindow();
    // An error stops the scan: the scanner stops feeding and the window goes without the cancel's
    // question.
    void cancelAndCloseScanWindow();
    void onScanWindowStop(int stopFlag);
    // The progress window of a fresh scan starts closed, shown when the settings ask for it.
    void resetProgressWindow();
    // Opens the progress window when it is to be shown and no window of the scan's end is open.
    void showProgressWindow();
    void refreshProgressWindow();
    // A sheet was counted for the server / the scan's end was sent: the window's counts and marks.
    void onSheetCounted();
    void markProgressScanComplete();
    // Shows the finishing steps in the open progress window, closes it, then runs `done`.
    void updateWaitCombineImageWindowBeforeFinish(std::function<void()> done);
    // A server error: shown now, or after the open window when one is open.
    void doWithImageProcessError(int64_t status);
    void onWindowClosed(QVErrorMessageWndController* window);
    void showDBRegistError(int code);
    // Before a cloud recognition error is asked: the progress window goes and the scanner's panel
    // shows the error.
    void closeWaitCombineAndAIWindows();
    ErrorKeyInputs errorKeyInputs(int32_t code, int64_t rawCode) const;
    // The multi-feed decision of the last sheet, to the server.
    void sendMFInfoToQvhImgMonitor(int pageIndex, bool keep);
    bool continueThroughWindow();
    // Whether the daemon is busy only with the error window of a scan that has ended: nothing of
    // the scan runs or is held open (its pages, its job), and no other window is open.
    bool endedScansErrorWindowOnly() const;
    void makeWindowHost();
    void dropWindows();
    // Ends the part of a scan's end this run told the home application about.
    void scanEndTail();
    class WindowHost;
    class ReviewHost; // the multi-feed review's host; it holds the review windows
    class CropHost;   // the crop-mode selection's host
    void resetSessionForFreshRun();
    bool createScanningSettings(const QVariantMap* profile, uint32_t scanType);
    bool writeScanSettingsFile();
    void launchServerAndSendStart();
    void sendRow(int row, const QVariantMap& message);
    bool isNessesaryCheckLangPackage();
    bool checkLanguageOfType(int type);
    void installHandlers();
    // Ends the overhead scanner's job and batch after its last page.
    void endOverheadBatch();
    // The scan's device while it is still the controller's active device; null once it was replaced.
    device::QVDevCtl* runDevice() const;
    // The image-confirmation program's results as it quits: the reply.
    QVariantMap onImageConfirmQuitEvent(const qv::appevents::Event& e);
    void onProfileScanRequest(const QVariantMap& request, QVariantMap& reply);
    void joinStarter();
    void joinAfterConfirmation();
    // Waits up to the bound for the image-processing server to leave after its last report; one that
    // stays is asked to leave, and with `waitForTheAsked` waited for once more. Whether it has gone.
    bool waitForServerQuit(bool waitForTheAsked);
    // The image-processing server of the run ended by itself: the scan ends as cancelled.
    void onServerQuit(pid_t pid);
    // The watch on the registration engine from the first file handed to it to the end of the scan:
    // an engine that ends meanwhile ends the scan with its error.
    void startCheckDBRegistIsRunning();
    void checkDBRegist();
    void onStoredAnswer(const QVariantMap& message);
    void endCheckDBRegistIsRunning();
    void onRegisterQuit();
    // Marks the scan's work folder ended for the registration engine, which removes it (and offers
    // again what it did not store of a failed scan) at once when it runs, else at its next start.
    void markEnded(bool failed);
    // The scanner panel's notices (its finish and cancel buttons, its multi-feed setting).
    void installPanelObservers();
    void onPanelNotice(const QString& name, const QVariantMap& userInfo);
    // The multi-feed decision the scanner's setting made, to the server; the flags are cleared.
    void sendPanelMultiFeedDecision();
    // Holds the computer awake while a scan runs (through the power handling, when there is one).
    void setScanRunning(bool running);

    QVScanController& m_ctl;
    QVUIController& m_ui;
    QVXPCController* m_xpc;
    QVMonitorConfig* m_config;
    Hooks m_hooks;
    std::unique_ptr<QVOCRProcess> m_ocr;
    FrameworkImageServices m_images;

    device::QVDevCtl* m_device = nullptr; // the device of the running scan
    PropertyList m_props{};
    uint8_t m_propCount = 0;
    PropertyRunState m_propState;
    // The run scans an opened book on the overhead scanner: its pages are book pages, scanned page
    // after page until the user ends the batch. Decided when a fresh run makes its settings.
    bool m_bBookModeScan = false;
    CropScanningSettings m_cropSettings;
    // The carrier-sheet settings the unite configuration kept for this scan.
    A3CarrierSheetSettings m_a3Settings;
    QString m_strSettingFilePath;
    QVariantMap m_passwords;
    QStringList m_cropInfoPaths;
    // The keywords the run's PDFs get: the strings of the pages' marker recognition, which no
    // scan asks for (its settings leave iIsDoMarkerOCR at 0), so none so far. Emptied at each start.
    QStringList m_aKeyWords;
    std::atomic<bool> m_bOspreyStopButtonClicked{false}; // read by the page loop
    std::atomic<bool> m_bScanCanceled{false};            // read by the panel models' button watch
    bool m_bContinueScan = false;
    // Read by the connection handling's threads.
    std::atomic<bool> m_bDoBatchStarting{false};
    std::atomic<bool> m_bNeedSendEndJob{false}; // cleared by the page loop too
    bool m_bNotSupportCustSizeErr = false;
    // The missing OCR base or language package was reported in this run: it goes on without text.
    bool m_bBasePackageErrorShowed = false;
    bool m_bLanguagePackageErrorShowed = false;
    bool m_bIsEndMonitorSend = false;
    bool m_bFinishing = false;
    // A scanner button pressed while the last scan was only finishing (its pages stored, its
    // windows and image server closing): it starts the next scan as soon as that one has finished.
    uint32_t m_pendingButton = 0;
    int m_siStartScanMode = 1;
    uint32_t m_lastScanType = 0;
    uint32_t m_nowScanType = 0;
    int m_lastError = 0;
    std::atomic<int64_t> m_lastQVReturn{0};
    std::atomic<int64_t> m_lastDeviceError{0};
    std::atomic<uint32_t> m_uiScannedPaperCount{0};
    // What the continue-scan and the error window answer to whether the scan may go on (their
    // continueAnswer), kept by the windows on the main thread, read by the page loop.
    std::atomic<int> m_iContinueWindowAnswer{0};
    std::atomic<int> m_iErrorWindowAnswer{0};
    // The scan's windows and what the coordinator keeps for them.
    std::unique_ptr<WindowHost> m_windowHost;
    QPointer<QVErrorMessageWndController> m_pErrMsgWnd;
    QPointer<QVErrorMessageWndController> m_pContinueScanMsgWnd;
    QPointer<QVFrontBackMergeWndController> m_pFrontBackMergeWnd;
    QPointer<QVWaitForMacOCRWndController> m_pProgressWnd;
    QPointer<QVScanWndControllerBracken> m_pScanWnd;
    bool m_bIsNeedShowUserCancel = false; // a cancel of the user's is answered by the error window
    bool m_bIsNeedShowDBRegistError = false;
    int64_t m_errDBRegist = 0;
    bool m_bIsNeedShowImageProcessError = false;
    int64_t m_errImageProcess = 0;
    bool m_bIsDeleteFile = false;
    bool m_bWaitingForServer = false;       // the server was asked for its report of the pages in hand
    bool m_bIsNotAllowOpenAIWindow = false; // a cloud recognition error is being shown
    bool m_bIsRegisterToDazu = false;       // the engine's error: the files go to the home application
    QString m_strDazuPath;                  // the folder the engine names for the save-folder errors
    int m_iScannerStatus = 0;      // the button last pressed on a scanner's panel (2 finish, 3 cancel)
    bool m_bHasMultiFeed = false;  // the scanner reported a multi-feed in this scan
    bool m_bSaveMultiFeed = false; // and its setting keeps the multi-fed sheet
    std::vector<uint64_t> m_panelObservers;
    QString m_lastThumbFront, m_lastThumbBack;
    // What the last continue-scan window showed, and the force-merge state it closed with.
    struct ShownContinueWindow {
        bool valid = false;
        uint32_t pages = 0;
        QString front, back;
        int mergeState = 0;
    } m_shownContinue;
    uint64_t m_errorObserver = 0;
    std::unique_ptr<QTimer> m_registerCheck; // the watch on the registration engine
    std::optional<std::chrono::steady_clock::time_point> m_registerLeftAt;   // the engine was seen gone
    pid_t m_watchedEngine = 0;                                               // the engine that has the scan
    std::optional<std::chrono::steady_clock::time_point> m_storedQuestionAt; // a new engine was asked
    std::atomic<bool> m_bConfirmLaunchRunning{false};        // a launch after the confirmation is under way
    std::atomic<pid_t> m_cropReportServer{0};                // the server that sent the scan's crop report
    std::thread m_starter;                                   // launches the server and sends the scan start
    std::thread m_afterConfirmation;                         // the steps after the user's confirmation
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // blocks queued for later check it
    std::shared_ptr<ReviewHost> m_reviewHost;                // holds the review windows; they go with the run
};

} // namespace qv::resident::scan
