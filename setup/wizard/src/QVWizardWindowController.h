#pragma once

// The wizard's one window and everything one run holds: the launch results, the record of the
// scanner being set up, the last connection request and the helper programs started. The window
// shows one page at a time by number; the flows move between pages through setWizardWinodw().

#include "QVClosingPages.h"
#include "QVCommunicationClient.h"
#include "QVWizardPages.h"
#include "qv/wizard/Messages.h"
#include "qv/wizard/WizardTypes.h"

#include <QObject>
#include <QPointer>
#include <QSemaphore>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <sys/types.h>

#include <array>
#include <functional>
#include <map>
#include <memory>

namespace qv {
class SerialQueue;
}

namespace qv::wizard {

class QVWifiLoginWindowController;

// The wizard's window: closing it asks the quit question of the page shown.
class QVWizardWindow : public QWidget {
    Q_OBJECT
public:
    explicit QVWizardWindow(QWidget* parent = nullptr);
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override;
};

class QVWizardWindowController : public QObject, public QVAlertDelegate {
    Q_OBJECT
public:
    // Reads the silent-connect option; the window is loaded on first use. `client`: the bus client
    // (the process's own when null).
    explicit QVWizardWindowController(QVCommunicationClient* client = nullptr, QObject* parent = nullptr);
    ~QVWizardWindowController() override;

    // ---- The window and its pages
    QVWizardWindow* window();
    bool isWindowLoaded() const { return window_ != nullptr; }
    QWidget* mainView() const { return mainView_; }
    void showWindow();
    void setWizardWinodw(WindowIndex index);
    WindowIndex getWindowIndex() const;
    QVWizardPage* page(WindowIndex index) const;
    QVDeviceSelectViewController* qvDeviceSelectViewController() const;
    QVBrackenSelectViewController* qvBrackenSelectViewController() const;
    QVConnectWaittingController* qvConnectWaittingController() const;
    QVFirmUpErrorController* qvFirmUpdateErrorController() const;
    QVConnectSuccessedController* qvConnectSuccessedController() const;
    QVConnectCompleteController* qvConnectCompleteController() const;
    QVOpenQuvindraViewController* qvOpenQuvindraViewController() const;
    QVUSBConfirmViewController* qvUSBConfirmViewController() const;
    QVUSBConfirmFinalErrorViewController* qvUSBConfirmFinalErrorViewController() const;
    QVUSBConnectPCViewController* qvUSBConnectPCViewController() const;
    QVUSBDisconnectViewController* qvUSBDisconnectViewController() const;
    QVVideoTutorialController* qvVideoTutorialController() const;
    QVProfileInProcessController* qvProfileInProcessController() const;
    QVProfileImportFromOtherScannerController* qvProfileImportFromOtherScannerController() const;
    QVAPSettingInstructionsController* qvAPSettingInstructionsController() const;
    QVAPConnectionInstructionsController* qvAPConnectionInstructionsController() const;
    QVWIFISettingIndicatorContorller* qvWIFISettingIndicatorContorller() const;
    QVSettingTouchPanelController* qvSettingTouchPanelController() const;
    QVInitialSettingInstructionsController* qvInitialSettingInstructionsController() const;
    QVCheckPanelStatusController* qvCheckPanelStatusController() const;
    QVBTSwitchRecommendContorller* qvBTSwitchRecommendContorller() const;
    void alertShowHelp(const QVAlert& alert) override;
    // Brings a minimised window back and ends its sheet.
    void checkAndResumeWindowStatus();

    // ---- The quit question, its answer and the end
    void showQuitQuestion();
    void callBack(qint64 response);
    void terminateSelf();
    // The set-up type the scan daemon is told: 0 for a first set-up in progress.
    qint64 setupType() const;
    void communicateErrorSet();
    QStringList getImageFromLanguage() const;
    // Asks the application to quit (the shell's quit check decides); set by the shell.
    std::function<void()> terminateApplication;
    // How long the end waits for the daemon's answer before it quits all the same.
    int endAnswerTimeoutMs = 10000;
    // How long the questions about the scanner's network wait for the daemon's answer; the ping,
    // for which the daemon pings the scanner first, waits longer.
    int networkQuestionTimeoutMs = 30000;
    int pingAnswerTimeoutMs = 120000;

    // ---- Connecting
    // The connect request for a ConnectMode raw value (1 to 3); anything else shows the bus-error
    // state of the list page.
    void connectBrackenFromXPC(const QVariant& connectMode);
    // Schedules connectBrackenFromXPC(mode) after `ms`; a pending one for the same mode goes first.
    void performConnectAfter(ConnectMode mode, int ms);
    void cancelPerformConnect(ConnectMode mode);
    // The scan daemon's answer to a USB connection.
    void usbConnectAction(const QVariantMap& reply);
    // The answer to the USB flow's messages.
    void errorUsbCallback(qint64 response);
    // The seconds until the waiting page's next full ten (10 on a full ten).
    static int usbRetryDelaySeconds(int timerCount);
    // The delay of the pending connect request for `mode` in ms, -1 when none is pending.
    int pendingConnectDelayMs(ConnectMode mode) const;
    // The steps the USB flow leads to that live with the closing, firmware and network steps.
    std::function<void()> twiceConnect;
    std::function<void()> doFirmwareUpdate;
    std::function<void()> isCheckNetworkMessage;
    std::function<void()> gotoVideoTutorialView;
    std::function<void()> jumpToBlueSearchView;
    // Starts the Bluetooth set-up of the scanner; none while the Bluetooth road is not available.
    std::function<void()> blueToothDele;
    std::function<void(bool)> oldDeviceLaunchAction;
    void brackenConnectCancel2XPC(qint64 cancelMode);
    // Where the waiting page's Back leads once the daemon let the connection go.
    void cancelAction(qint64 cancelMode);
    // The waiting page's cancel question with a scanner known: the first button lets the
    // connection go and goes on to the closing steps.
    void wifiSettingCancelMsgCallBack(qint64 response);

    // ---- The closing steps after a connection: the tutorial, the cloud account, the profile
    // import or the completion page, and the home application's scan window.
    void closingSteps();
    bool isLetUSUseShow() const;
    void willShowAccountView();
    // The import is offered for a scanner whose connection said the daemon knows others to import
    // from, except on a start for one model.
    bool isImportOffered() const;
    // The question whether to import another scanner's profiles, and the import it leads to; the
    // scheduled form runs it once the current event is handled.
    void showImportProfileMsg();
    void scheduleImportProfileMsg();
    void xpcProfileImport();
    void noteScanWindowSyncCP();
    void openScanWindow();
    // Whether a program of the suite runs (by its bundle identifier).
    bool isApplicationRunning(const QString& bundleId) const;

    // ---- The search for touch-panel scanners of the model being set up (network/)
    // Registers again while the bus link is down (up to 11 tries, reconnectIntervalMs apart), then
    // sends the search; the list page shows what it finds.
    void searchBrackenAction();
    // Sends the search at once, with a reply count of its own.
    void getBrackenDevicesFromXPC();
    // One reply of a search; `count` is that search's reply count.
    void brackenSearchReply(const QVariantMap& reply, const std::shared_ptr<int>& count);
    // The list page while a search runs (false) and once it has ended (true).
    void updateBrackenSearchingStatusModify(bool enabled);
    // Asks the bus for the wizard's registration again; xpcConnectError gets the outcome.
    void reconnect2XPC();
    int reconnectIntervalMs = 500;
    // The found-scanner record of a search entry, and the order of the list: access-point entries
    // before network ones, each by name.
    static QVDevice deviceFromSearchEntry(const QVariantMap& entry);
    static void sortBrackenList(QList<QVDevice>& devices);

    // ---- The answer to a Wi-Fi or IP-address connection (network/)
    // The scan daemon's answer on the waiting page: the scanner record, the last outcome and the
    // next step for its Wi-Fi error code (0 to 33; any other counts as 33).
    void wifiConnectReply(const QVariantMap& reply);
    // The answer to the Wi-Fi flow's messages (the first button only).
    void errorWifiCallback(qint64 response);
    // The Wi-Fi login sheet (made on first use, with this controller as its delegate) and its Connect:
    // the entries are read, emptied and sent for the chosen scanner.
    QVWifiLoginWindowController* qvWifiWndController();
    void connectBracken2WifiInputFromXPC();
    // The address typed on the IP-address page ("" when none).
    QString getIpAddress2String() const;
    QVIpAddressSetController* qvIpAddressSetViewController() const;
    // The RED authentication page's text and state, as the Wi-Fi flow leaves them.
    QString redContentText;

    // ---- The RED step (network/): the mode chosen, the confirmation on the scanner's screen and
    // the user leaving the authentication page.
    void noteRedModeSetClick();
    void tamarackScreenClick(const QVariantMap& message);
    void noteREDCancelClick();
    // Shows the authentication page in `status`.
    void showREDStatus(qint64 status);
    QVREDModeSettingController* qvREDModeSettingController() const;
    QVREDDeviceAuthenController* qvREDDeviceAuthenController() const;
    void redOccpyuCallback(qint64 response);

    // ---- The scanner's network questions (network/)
    // Whether the daemon is to ping the scanner: by model and firmware, else the Wi-Fi tool's
    // hand-over (its flag and wizard mode) decides.
    static bool isNeedPing(const QVDevice& device, bool handOverFlag, qint64 handOverWizardMode);
    void pingNetworkAndGetWeChatOfDeviceXPC();
    void pingAnswer(const QVariantMap& reply, bool needPing, qint64 wizardMode);
    void getSsidAndWifiSignalOfDeviceXPC();
    void isDeviceUsbCableRemoveXPC();
    void usbCableAnswer(const QVariantMap& reply);
    void enableWeChatProfileToDeviceXPC();
    void XPCDeviceIsNetworkAvailable();
    void networkAvailableAnswer(const QVariantMap& reply);
    // Whether the Wi-Fi set-up tool was started during this run.
    bool hasLaunchedWifiTool() const;
    // Activates the wizard and brings its window to the front.
    void bringWizardForward();
    // The messenger-profile question: true when the user agrees.
    bool askEnableWeChat();

    // ---- The scan daemon's notices
    void addNotifactionObserverFromXPC();
    // One notice, on the main thread.
    void handleDeviceNotice(const QVariantMap& message);
    // The state told to the daemon when it asks again (it restarted).
    WindowState windowStateForLetsUse() const;
    void openScanWindowFromXPC();
    void sendCancelNotification2XPC();
    // The flows the notices lead to: a scanner plugged in over USB, a click on the scanner's screen,
    // the completion page's end and the answer to a Wi-Fi connection.
    void onDeviceUsbConnectAction(const QVariantMap& message);
    void onDifferentDevicesUsbConnect(DeviceType type, qint64 lcdStatus);
    std::function<void(const QVariantMap& message)> onTamarackScreenClick;
    std::function<void()> connectCompleteEndAction;
    std::function<void(const QVariantMap& reply)> wifiConnectAction;

    // ---- Programs the wizard starts, by bundle identifier; false when it cannot be started.
    bool launchApplicationProcess(const QString& bundleId, const QStringList& arguments);
    // The end of a program the wizard started (its bundle identifier and process id): the firmware
    // update tool hands the connection back.
    void noteApplicationTerminated(const QString& bundleId, pid_t pid);
    bool isQvhResidentFinishedLaunch() const;
    // How long a wait for the daemon sleeps after each of its checks.
    int residentWaitIntervalMs = 1000;

    // ---- The firmware update step: the tool under a cover, and the Retry and Skip questions.
    void firmwareUpdateStep();
    void setEnable(bool bEnable);
    bool isCovered() const;
    void checkNetworkMessage();
    void isInterruptFirmUpdateToolMessage();
    void CheckNetwork(qint64 response);
    void InterruptFirmUpdateTool(qint64 response);
    void helpUrlWifiOtherErrorAction();
    void helpUrlUsbOtherErrorAction();

    QVCommunicationClient& client() const { return *client_; }

    // ---- The run state
    QString gWizardArguments;
    QString gWizardWifiArgDeviceSN;
    QVariant gLaunchAppArgument = QString();
    QVariantMap dictLaunch;
    LastXPCConnectInfo lastXPCConnectInfo{ConnectMode::WifiConnectMode, false, 0, 0};
    qint64 xpcConnectError = 99;
    bool wizardWillTerminate = false;
    qint64 retryUsbConnectCount = 0;
    QVDevice connectedDeviceInfo;
    DeviceType willConnectDevice = DeviceType::Device_None;
    bool isDeviceSetupSkip = false;
    QString currentConnectDeviceSN;
    bool isOldDeviceConnectCanceled = false;
    QPointer<QWidget> oldBundleWindow;
    bool isRobinWifiConnectProcess = false;
    QString modePlistPath;
    ScanMode preScanMode = ScanMode::LocalMode;
    AutoConnectLastView autoConnectLastView{false, DeviceType::Device_CONDOR, 11, 1};
    qint64 silentMode = 0;
    bool isDeviceScan = false;
    qint64 LCDStatusFromScan = 0;
    bool bBlueWifi = false;
    bool bWifiON = false;
    bool bBle = false;
    qint64 blueToothViewStatus = 0;
    qint64 bleConnectState = 0;
    bool bOccupied = false;
    bool bPaired = false;
    bool bBleForIP = false;
    bool bNOFoundView = false;
    bool bBlueList = false;
    bool bREDUsbMode = false;
    bool bCheckAutoConnect = false;
    bool bModeViewSerNum = false;
    QList<QVDevice> arrDevices;
    QSemaphore semaphore{1};
    qint64 REDViewStatus = 0;
    QString redScannerName;

    // The start's Wi-Fi setup tool hand-over (read by the shell).
    bool wifiToolFlag = false;
    qint64 wifiToolWizardMode = 0;

signals:
    // A page was shown (by number).
    void pageShown(int index);

private:
    void awakeFromNib();
    void windowDidLoad();
    void chooseFirstPage();
    void connectByUsb();
    void showUsbErrorMessage(const char* info, const char* text, bool help, helpIconButtonTopic topic,
                             std::function<void(qint64)> answer);
    void panelRule();
    // The end of the closing steps: the completion page and the home application's scan window.
    void endWithScanWindow();
    void profileListAnswer(const QVariantMap& reply);
    void watchHelperEnd(const QString& bundleId, pid_t pid);
    // Checks up to `checks` times, a second apart, off the main thread, whether the daemon has
    // finished launching; `then` runs on the main thread at the first yes (none: logged, and `then`
    // runs all the same when `anyway`).
    void waitForResident(int checks, std::function<void()> then, bool anyway = false);
    // The Wi-Fi set-up tool ended: after a set-up run the cable question, after "-hawthorn" its
    // return code decides (network/).
    void wifiToolTerminated();
    void reconnectAfterFirmware();
    void showFirmwareQuestion(const char* key);
    // Runs `work` on the main thread (now when already there).
    void onMain(std::function<void()> work);

    QVCommunicationClient* client_;
    // Answers that arrive on the bus's threads reach the controller only while it lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    QVWizardWindow* window_ = nullptr;
    QWidget* mainView_ = nullptr;
    std::array<QVWizardPage*, kWindowIndexCount> pages_{};
    std::map<qint64, QTimer*> pendingConnects_;
    QPointer<QWidget> cover_;
    std::unique_ptr<qv::SerialQueue> waitQueue_;
    QPointer<QVWifiLoginWindowController> wifiLogin_;
};

// A scanner record with its initial values, for a request no page gives a record to.
QVDevice initialDeviceRecord();

// The first of the preferred localisations, and the pictures' language suffix for it and a model.
QString firstLocalisation(const QStringList& uiLanguages);
QString pictureSuffix(const QString& localisation, DeviceType model);

// The first button of a message answers 1000, the second 1001.
inline constexpr qint64 kFirstButton = 1000;
inline constexpr qint64 kSecondButton = 1001;

// Where a cancelled connection leads: quit the wizard, go back one step, search again.
enum class CancelMode : qint64 { CancelMode = 0, BackMode = 1, RetryMode = 2 };

} // namespace qv::wizard
