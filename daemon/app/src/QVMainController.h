#pragma once

// The daemon's application delegate: opens the bus link, reads the process-wide settings, builds
// the coordinator and the scan controller, routes the internal notifications to them, and runs the
// documented quit: refused while a profile is being created, the scanner released first.

#include "Contracts.h"
#include "QVDispatch/NotificationCenter.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

namespace qv::usb {
class UsbBackend;
}

namespace qv::resident {

class QVScanController;
class QVUIController;
class QVXPCController;
class QVMainController;

extern QVMainController* g_pMainControllerObject;
extern bool g_bIsEnglishLanguageVersion;
extern QString g_strLocaleID;
extern uint64_t g_uiHostID;
extern uint64_t g_uiHostIDForBracken;
extern int EXTERN_KEY, SCAN_KEY, STOP_KEY, LONG_CLICK_KEY;
extern int LOG_MODE;
extern int g_WifiTimerSendBroadcastTimeInterval;
// The broadcast interval while waiting for a scanner another client occupies (s).
extern int g_MobileBroadCastInterval;
extern int USB_ERROR_TIMES;

// The key code of a hot-key setting code, or -1.
int covertSettingCodeToKeyCode(int settingCode);
// The three hot-key settings from the information dictionary's "HOTKEY" entry.
struct HotKeySettings {
    int externKey = 0, scan = 0, stop = 0, longClick = 0;
};
HotKeySettings readHotKeySettings(const QVariantMap& info);
// Opens the image primitive library of the scanners' software pipelines from the suite's library
// folder and initialises it: the handle, null when the library cannot be opened.
void* loadDylib_MiniDriver();

class QVMainController : public QObject {
    Q_OBJECT
public:
    QVMainController(const QStringList& arguments, QVMonitorConfig* config, usb::UsbBackend* usb,
                     QObject* parent = nullptr);
    ~QVMainController() override;

    // init: creates the bus link and starts connecting.
    void init();
    // 0 or 0xF0000001.
    int64_t construct();
    void applicationDidFinishLaunching();
    // The daemon became the active application: 0.3 s later, when it still is, `activate` hands
    // the front to the image confirmation while that program is the daemon's window.
    void applicationWillBecomeActive();
    void activate();
    static constexpr int kActivateDelayMs = 300;
    // Whether the quit may go on; when it may, the bus link is closed.
    bool applicationShouldTerminate();
    void applicationWillTerminate();
    // A quit request (the menu): quits the application when accepted.
    void requestQuit();
    // The terminate signal (SIGTERM, SIGINT: the session ends, the launcher stops the program). No
    // window may veto it: when no scan runs, the windows that only wait for the user's answer (the
    // error window of a stopped scan among them) are dismissed first; then the quit is asked as
    // usual. A running scan or a profile being made keeps the program until it has ended: the
    // request is asked again every half second until it is taken.
    void requestTerminate();

    QString getWizardPlistPath() const;
    bool deleteWizardPlistKey();
    // The plain text of a Wi-Fi password as the set-up programs store it (at most 31 characters);
    // nullopt for no text or one that does not decode. The key and offset are settings of the daemon
    // whose defaults are the values the set-up programs share.
    static std::optional<QString> getPSWDecryption(const std::optional<QString>& stored);
    void updateHostIdForBracken();
    // Starts the local web service when it does not run on this session: the program the launch
    // registry names, else the one beside the daemon. The service ends with the session's bus.
    void launchWebServiceIfNotRunning();

    // Internal-notification routing.
    void QueueNotification(const Notification& notification);
    void handleErrorQueue(const Notification& notification);

    QVXPCController* xpcController() const { return m_xpc.get(); }
    QVUIController* uiController() const { return m_ui.get(); }
    QVScanController* scanController() const { return m_scan.get(); }
    int64_t m_errCode = 0;
    bool m_bIsSetupMode = false;
    // The information dictionary (the program's Info.plist resource).
    QVariantMap m_info;

private:
    QStringList m_arguments;
    QVMonitorConfig* m_config;
    usb::UsbBackend* m_usb;
    std::unique_ptr<QVXPCController> m_xpc;
    std::unique_ptr<QVScanController> m_scan;
    std::unique_ptr<QVUIController> m_ui;
    std::vector<ObserverToken> m_observers;
    // The image primitive library that the overhead scanner's page pipeline binds (null when it
    // could not be opened).
    void* m_primitiveLibrary = nullptr;
    bool m_terminated = false;
    QTimer* m_terminateRetry = nullptr; // runs while a terminate request waits
};

} // namespace qv::resident
