/*
 * Starts the scanner daemon, routes its internal notifications and decides when it may quit.
 * init() makes the bus that construct() hands to the window controller, so it comes first;
 * construct() then reads Info.plist, builds and links the window and scan controllers and
 * registers the observers. applicationDidFinishLaunching() opens the reception port, settles the
 * host id and starts the web service. Notifications enter through QueueNotification or
 * handleErrorQueue. Quitting asks applicationShouldTerminate first, then runs
 * applicationWillTerminate, and requestTerminate repeats the question until the answer is yes.
 */
#include "QVMainController.h"

#include "Alerts.h"
#include "InternalEvents.h"
#include "MainThreadQueue.h"
#include "QVCommonFunc.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"
#include "ResidentUtils.h"
#include "XpcVocabulary.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"
#include "qv/device/QVDevTypes.h"
#include "qv/launch/Launch.h"
#include "qv/launch/Processes.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QThread>
#include <QTimer>

#include "QvSvcOCRHandler/HandlerClient.h"
#include "qv/TestSwitches.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace qv::resident {

// Set at the start of construct() and cleared by the destructor if it still points at that object.
QVMainController* g_pMainControllerObject = nullptr;
bool g_bIsEnglishLanguageVersion = true;
QString g_strLocaleID;
// Settled in applicationDidFinishLaunching(); until then it is 0. It takes the value of
// g_uiHostIDForBracken when neither plist gives an id.
uint64_t g_uiHostID = 0;
uint64_t g_uiHostIDForBracken = 0;
// These are setting codes, not key codes: 112 to 114 stand for F1 to F3 and go through
// covertSettingCodeToKeyCode for translation.
int EXTERN_KEY = 0, SCAN_KEY = 112, STOP_KEY = 113, LONG_CLICK_KEY = 114;
int LOG_MODE = 0;
int g_WifiTimerSendBroadcastTimeInterval = 60;
int g_MobileBroadCastInterval = 5;
int USB_ERROR_TIMES = 20;

namespace {

// Checks one second apart, so construct() waits about ten seconds at most for the Wi-Fi tool.
constexpr int kWifiToolChecks = 10;
constexpr int kDeferralRetryMs = 100;
// Marks a button press already logged as waiting for an open notice.
constexpr char kKeyButtonDeferred[] = "QVButtonDeferred";
// Further checks at 500 ms after the first one, so at most about 2.5 seconds of waiting.
constexpr int kTracePullChecks = 5;
constexpr uint16_t kDefaultReceptionPort = 53220;
constexpr char kWizardSubPath[] = "Quelt/Quvindra/Quvindra Zove/Wizard";
constexpr char kWizardPlistName[] = "QueltQvWizard.plist";

// Key codes of "0"-"9", "A"-"Z" and F1-F12.
constexpr int kKeyCodes[48] = {29,  18,  19, 20,  21, 23, 22, 26,  28,  25, // 0-9
                               0,   11,  8,  2,   14, 3,  5,  4,   34,  38,  40,  37,
                               46,  45,  31, 35,  12,                                   // A-Q
                               15,  1,   17, 32,  9,  13, 7,  16,  6,                   // R-Z
                               122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111}; // F1-F12

// Finds a live process by the name the kernel keeps in /proc/<pid>/stat. The kernel cuts that name
// to 15 characters, so a longer command would not match; "DeviceTracePull" has exactly 15.
bool processWithCommandRuns(const QString& command) {
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        // Process folders have numeric names; other entries of /proc are skipped.
        entry.toLong(&ok);
        if (!ok) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // A process may end between the listing and this open, which is no error.
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // The name stands in parentheses and may contain some itself, so the last closing one
        // marks its end.
        const int open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open || close + 2 >= line.size()) continue;
        // The state letter follows the closing parenthesis and a space: in "42 (DeviceTracePull) S
        // 1" it is S. A process in state Z has already ended and waits to be reaped, so it does
        // not count as running.
        if (line.mid(open + 1, close - open - 1) == command.toUtf8() && line.at(close + 2) != 'Z')
            return true;
    }
    return false;
}

} // namespace

// Maps a setting code to a table index: digits to 0-9, letters to 10-35, F1-F12 to 36-47. Code 65
// (A) gives index 10 and key code 0, and code 112 (F1) gives index 36 and key code 122. Since 0 is
// a valid result, test failure with < 0.
int covertSettingCodeToKeyCode(int code) {
    if (code >= 48 && code <= 57) return kKeyCodes[code - 48];
    if (code >= 65 && code <= 90) return kKeyCodes[code - 55];
    if (code >= 112 && code <= 123) return kKeyCodes[code - 76];
    return -1;
}

HotKeySettings readHotKeySettings(const QVariantMap& info) {
    HotKeySettings s;
    // Without a HOTKEY entry the defaults of HotKeySettings stand.
    if (!info.contains(QStringLiteral("HOTKEY"))) return s;
    const QVariantMap hot = info.value(QStringLiteral("HOTKEY")).toMap();
    s.externKey = hot.value(QStringLiteral("ExternKey"), 0).toInt();
    s.scan = hot.value(QStringLiteral("Scan"), 112).toInt();
    s.stop = hot.value(QStringLiteral("Stop"), 113).toInt();
    s.longClick = hot.value(QStringLiteral("LongScan"), 114).toInt();
    const int a = covertSettingCodeToKeyCode(s.scan), b = covertSettingCodeToKeyCode(s.stop),
              c = covertSettingCodeToKeyCode(s.longClick);
    // One unusable or duplicate key resets all three, so they stay distinct. With Scan set to 113
    // and Stop absent, both would be 113, and the result is 112, 113, 114. The extern key is left
    // as read.
    if (a < 0 || b < 0 || c < 0 || a == b || b == c || a == c) {
        s.scan = 112;
        s.stop = 113;
        s.longClick = 114;
    }
    return s;
}

// Returns the library handle, or null when the library cannot be opened. The caller owns the
// handle; the destructor closes it.
void* loadDylib_MiniDriver() {
    const std::string folder =
        qv::ocrhandler::libraryFolderOf(reinterpret_cast<const void*>(&loadDylib_MiniDriver));
    // RTLD_NOW makes an unresolved function fail here rather than at its first use, and
    // RTLD_GLOBAL offers the symbols to libraries loaded later.
    void* library =
        ::dlopen(qv::paths::joinPath(folder, "libpixelopencv.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr) {
        const char* error = ::dlerror();
        QVLOG_ERROR("the image primitive library cannot be opened: %s", error != nullptr ? error : "");
        return nullptr;
    }
    using StaticInit = int (*)();
    // A missing or failing initializer is logged, but the handle is still returned.
    auto init = reinterpret_cast<StaticInit>(::dlsym(library, "IPPMini_ippStaticInit"));
    if (init == nullptr)
        QVLOG_ERROR("IPPMini_ippStaticInit dlsym fail");
    else if (init() != 0)
        QVLOG_ERROR("IPPMini_ippStaticInit exec fail");
    return library;
}

QVMainController::QVMainController(const QStringList& arguments, QVMonitorConfig* config,
                                   usb::UsbBackend* usb, QObject* parent)
    : QObject(parent), m_arguments(arguments), m_config(config), m_usb(usb) {}

QVMainController::~QVMainController() {
    // Observers go first, so no notification reaches a controller that is being torn down.
    for (ObserverToken t : m_observers)
        NotificationCenter::defaultCenter().removeObserver(t);
    if (m_xpc) m_xpc->disConnectXPCService();
    // Torn down in the reverse order of making (bus, windows, scan): the scan controller's threads
    // stop first, then the scan controller goes while the window controller it asks about connectors
    // and setting commands still stands, then the window controller, then the bus.
    if (m_scan) m_scan->stopBackgroundThreads();
    // The window controller holds a plain pointer to the scan controller, so it is cleared before
    // that object is destroyed.
    if (m_ui) m_ui->setScanController(nullptr);
    m_scan.reset();
    m_ui.reset();
    m_xpc.reset();
    if (m_primitiveLibrary != nullptr) {
        // The USB code must drop its handle before the library is unloaded.
        connection::QVUsbConnection::setImagePrimitiveLibrary(nullptr);
        ::dlclose(m_primitiveLibrary);
    }
    // The globals are cleared only when they still name this object, so a newer controller is left
    // alone.
    if (g_pMainControllerObject == this) g_pMainControllerObject = nullptr;
    if (g_pMainController == this) g_pMainController = nullptr;
}

void QVMainController::applicationWillBecomeActive() {
    QTimer::singleShot(kActivateDelayMs, this, [this] { activate(); });
}

void QVMainController::activate() {
    // The state is tested again after the delay, because the daemon may have lost the focus in the
    // meantime.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive && m_ui) m_ui->setImageConfirmActive();
}

void QVMainController::init() {
    m_xpc = std::make_unique<QVXPCController>();
    if (const auto retry = qv::testswitches::testSwitch(qv::testswitches::kResidentXpcRetryMs))
        m_xpc->setRetryIntervalMs(std::atoi(retry->c_str()));
    // The window controller is made later, in construct(), so the global is looked up per message;
    // a message that comes before it exists is dropped.
    m_xpc->setMessageHandler([](const QVariantMap& message) {
        if (g_pUIController) g_pUIController->doWithReceiveXPCMessage(message);
    });
    m_xpc->connectXPCService();
}

// Returns 0 on success and also when the daemon gives up for a running tool; in that case m_ui and
// m_scan stay null, so later methods have to test them. Failures return kCoordinatorFailure.
int64_t QVMainController::construct() {
    g_pMainControllerObject = this;
    g_pMainController = this;
    // Every territory except Japan counts as the English version.
    g_bIsEnglishLanguageVersion = QLocale().territory() != QLocale::Japan;
    if (m_arguments.size() >= 2 && m_arguments.at(1) == u"-setup") m_bIsSetupMode = true;
    g_strLocaleID = QLocale().name();
    updateHostIdForBracken();

    // The Wi-Fi tool and the scanner-log reader hold the scanner: the daemon waits for them, then
    // gives up.
    bool toolRuns = false;
    // toolRuns keeps the result of the last check: a tool that ends during the third second is
    // seen as gone by the fourth check, and startup goes on. The sleeps block the calling thread.
    for (int i = 0; i < kWifiToolChecks; ++i) {
        toolRuns = isAppLaunchedByBundleID(bundleIdWifiTool());
        if (!toolRuns) break;
        QThread::sleep(1);
    }
    // The first check runs without a delay, so startup loses no time when the reader is absent.
    bool pullRuns = processWithCommandRuns(QStringLiteral("DeviceTracePull"));
    for (int i = 0; pullRuns && i < kTracePullChecks; ++i) {
        QThread::msleep(500);
        pullRuns = processWithCommandRuns(QStringLiteral("DeviceTracePull"));
    }
    if (toolRuns || pullRuns) {
        MsgNotify(QString(), localizedString(QStringLiteral("AlertWifiToolLaunched")));
        // quit() has no effect before the event loop runs, so it is queued to run as the loop's
        // work.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
        return 0;
    }

    const QString infoPath =
        QString::fromStdString(qv::paths::joinPath(qv::paths::resourceDir("QvhResident"), "Info.plist"));
    const QVariant info = qv::plist::readPlist(infoPath);
    if (info.typeId() != QMetaType::QVariantMap) {
        QVLOG_ERROR("Can not find QuvindraManager info.plist");
        return kCoordinatorFailure;
    }
    m_info = info.toMap();
    const HotKeySettings keys = readHotKeySettings(m_info);
    EXTERN_KEY = keys.externKey;
    SCAN_KEY = keys.scan;
    STOP_KEY = keys.stop;
    LONG_CLICK_KEY = keys.longClick;
    OCR_COST_TIMES_LOG_MODE = m_info.value(QStringLiteral("OCRCostTimesLogMode")).toInt();
    // toInt() gives 0 for a missing or non-numeric entry, so 0 selects the default of 60; the
    // mobile interval below works the same way with 5.
    const int interval = m_info.value(QStringLiteral("WifiConnectTimeInterval")).toInt();
    g_WifiTimerSendBroadcastTimeInterval = interval == 0 ? 60 : interval;
    const int mobileInterval = m_info.value(QStringLiteral("MobileBroadCastInterval")).toInt();
    g_MobileBroadCastInterval = mobileInterval == 0 ? 5 : mobileInterval;
    // Here the key's presence decides, so an explicit 0 is taken over instead of being replaced by
    // a default.
    if (m_info.contains(QStringLiteral("USBErrorTimes")))
        USB_ERROR_TIMES = m_info.value(QStringLiteral("USBErrorTimes")).toInt();
    // A character, so its numeric value is 51, not 3.
    DEFAULT_DEVICE_TYPE = '3';
    m_primitiveLibrary = loadDylib_MiniDriver();
    // Handed over before the scan controller is made; the handle may be null when loading failed.
    connection::QVUsbConnection::setImagePrimitiveLibrary(m_primitiveLibrary);
    g_iDisableQCloud = IsQCloudDisabledInPlist() ? 1 : 0;
    // The developer's folder feed of stored images.
    if (const int tp = qv::config::QVCommonFunc::readTPSettingPlist().value(QStringLiteral("TPMode")).toInt();
        tp != 0)
        g_iTPMode = tp;

    m_ui = std::make_unique<QVUIController>(m_config, m_xpc.get());
    m_ui->m_bSetupMode = m_bIsSetupMode;
    m_ui->m_hostIdForBracken = g_uiHostIDForBracken;
    // On failure the objects made so far stay in place and the destructor releases them.
    if (m_ui->construct() != 0) return kCoordinatorFailure;
    m_scan = std::make_unique<QVScanController>(m_usb);
    // The two controllers refer to each other through plain pointers. Both links are set before
    // the scan controller's construct() runs.
    m_scan->setUIController(m_ui.get());
    m_ui->setScanController(m_scan.get());
    m_ui->setWizardAddressRemover([this] { return deleteWizardPlistKey(); });
    if (m_scan->construct() != 0) return kCoordinatorFailure;
    m_scan->setWifiLogInfo();

    // Registered last, so the handlers find both controllers built. The tokens are kept for
    // removal on quit or destruction.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    QStringList names = internalEventNames();
    names << QLatin1String(kNameRefreshWifiItem) << QLatin1String(kNameUserLoginPopMessage);
    for (const QString& name : names)
        m_observers.push_back(
            center.addObserver(name, nullptr, [this](const Notification& n) { QueueNotification(n); }));
    // These three names go to the handler that shows a message, not to QueueNotification.
    for (const char* name : {kNameMultiDeviceConnect, kNameDeviceTimeOut, kNameDeviceIsUsed})
        m_observers.push_back(center.addObserver(QLatin1String(name), nullptr,
                                                 [this](const Notification& n) { handleErrorQueue(n); }));
    return 0;
}

void QVMainController::applicationDidFinishLaunching() {
    // The daemon comes to the front (a window of its own was clicked) while the image confirmation
    // is its window: that program comes forward instead.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) applicationWillBecomeActive();
        });
    // The network scanners announce themselves on the reception port of the settings.
    if (m_scan) {
        // An invalid value means no port is stored, and the default 53220 is used.
        const QVariant stored = m_config ? m_config->commonValue(kComReceptionPort) : QVariant();
        const uint16_t port = uint16_t(stored.isValid() ? stored.toUInt() : kDefaultReceptionPort);
        // A failure is shown with its code and startup continues.
        if (const uint32_t rc = m_scan->setScannerCanConnectCallBackWithPort(port); rc != 0)
            MsgNotify(QString(), localizedString(QStringLiteral("PCWifiErrNetworkPort")).arg(rc));
    }
    const QString wizardDir =
        QString::fromStdString(qv::paths::joinPath(qv::paths::applicationSupportDir(), kWizardSubPath));
    // The folder has to exist before the plist below can be written into it.
    if (GenerateFolderAsPath(wizardDir) != 0) QVLOG_WARN("Failed to create the wizard folder.");
    const QString wizardPlist = getWizardPlistPath();
    // Written only when missing, so a Wifi_ManagerID stored earlier survives for the lookup below.
    if (!wizardPlist.isEmpty() && !QFile::exists(wizardPlist))
        qv::plist::writePlist(wizardPlist, QVariantMap{{QStringLiteral("WiFiTool"), 1}},
                              qv::plist::Format::Xml);

    // Host identifier.
    QString hostText = m_info.value(QStringLiteral("HostID")).toString();
    // The host id is sought in Info.plist first, then in the wizard plist, and last taken from
    // g_uiHostIDForBracken.
    if (hostText.isEmpty())
        hostText =
            qv::plist::readPlist(wizardPlist).toMap().value(QStringLiteral("Wifi_ManagerID")).toString();
    // Read as hexadecimal: "1F" gives 31. Empty or unreadable text gives 0 and so leads to the
    // fallback.
    g_uiHostID = hostText.toULongLong(nullptr, 16);
    if (g_uiHostID == 0) g_uiHostID = g_uiHostIDForBracken;

    if (m_errCode != 0) {
        QVLOG_ERROR("error occured m_errCode = %ld.", long(m_errCode));
        MsgAlertWithErrCode(localizedString(QStringLiteral("OpenConfigurationFailed")),
                            localizedString(QStringLiteral("ProgramEnvironmentExceptionally")), m_errCode);
    }
    launchWebServiceIfNotRunning();
    if (!m_xpc) return;
    // Sent while the wizard runs, before setup mode is ended in both this object and the window
    // controller.
    if (isAppLaunchedByBundleID(bundleIdWizard())) m_xpc->sendXPCMessage(ROW_DEVICE_LETSUSE, std::nullopt);
    m_bIsSetupMode = false;
    if (m_ui) m_ui->m_bSetupMode = false;
    m_xpc->sendXPCMessage(ROW_PROFILE_GET_WINDOW_STATE, std::nullopt);
}

void QVMainController::launchWebServiceIfNotRunning() {
    const QString bundleId = bundleIdWebService();
    const std::optional<std::string> chosen = qv::testswitches::testSwitch(qv::testswitches::kWebServicePath);
    // The value "off" prevents the launch, other non-empty text replaces the executable path
    // further down, and an empty value changes nothing.
    if (chosen && *chosen == "off") return;
    // Only a service of this session counts: another session's serves its own user's pages.
    const pid_t running = getLaunchAppProcessIDByBundleID(bundleId, getAppNameByBundleID(bundleId));
    if (running != pid_t(-1) && qv::launch::runsOnOwnSessionBus(running)) return;
    // A service missing from the registry is looked for in the daemon's own program folder.
    qv::launch::Program service = qv::launch::Registry::shared().program(bundleId).value_or(
        qv::launch::Program{bundleId,
                            QCoreApplication::applicationDirPath() + u'/' + getAppNameByBundleID(bundleId),
                            {},
                            QString()});
    if (chosen && !chosen->empty()) service.executable = QString::fromStdString(*chosen);
    QString error;
    // A failed launch is logged and does not stop the daemon.
    if (qv::launch::launch(service, {}, &error) <= 0)
        QVLOG_ERROR("launch QuvindraWebSDKService failed. %s", qUtf8Printable(error));
}

// Answers whether the daemon may quit now, and already acts on a yes: it informs the scan session
// and disconnects the bus. A caller that gets true must therefore go on to quit.
bool QVMainController::applicationShouldTerminate() {
    if (m_ui) {
        if (m_ui->m_bProfileCreationRunning) {
            QVLOG_NOTICE("quit refused: a profile is being created.");
            return false;
        }
        // Brings m_MonitorStatus up to date before it is read below.
        m_ui->updateMonitorStatus();
        // Statuses 0, 2, 4 and 5 let the quit pass. Status 1 does too, after a reserved scanner is
        // given back. Status 3 and those above 5 refuse it unless m_bAppExitError is set, with 12
        // also passing once the last content has been sent.
        const uint32_t status = m_ui->m_MonitorStatus;
        if (status == 1) {
            if (m_ui->m_isDeviceReserve) {
                m_config->reserveOrReleaseScanner(false);
                m_ui->m_isDeviceReserve = false;
                m_ui->m_isReserveLater = false;
            }
        } else if (status == 12 && scanController() && scanController()->m_bLastContentSend) {
            // The scan is handed on (or kept on disk for the engine): nothing of it waits on this
            // program any longer.
            QVLOG_NOTICE("quitting while the registration engine has the scan.");
        } else if ((status == 3 || status > 5) && !m_ui->m_bAppExitError) {
            QVLOG_NOTICE("quit refused: the daemon is busy (status %u).", status);
            return false;
        }
    }
    // Reached after the refusals above, so a session is not told of a quit that does not happen.
    if (QVScanSession* session = m_scan ? m_scan->scanSession() : nullptr) session->programQuits();
    if (m_xpc) {
        // Messages still waiting to be sent must go out before the connection is closed.
        m_xpc->flushSends();
        m_xpc->disConnectXPCService();
    }
    return true;
}

void QVMainController::applicationWillTerminate() {
    // The quit work runs once, even if several quit paths call this.
    if (m_terminated) return;
    m_terminated = true;
    QVLOG_INFO("Do resident terminate.");
    // The home program is told of the daemon's end when it runs and a device is connected.
    if (m_ui && m_ui->m_isUIDeviceConnected && isAppLaunchedByBundleID(bundleIdHome())) {
        const QString serial = m_config->lastConnectDeviceValue(kDevDeviceSerialNo).toString();
        qv::notify::postNotification(QStringLiteral("ACTION_RESIDENT_TEMINATE"),
                                     QVariantMap{{QStringLiteral("SelectDevice"),
                                                  QVariantMap{{QStringLiteral("DeviceSerialNo"), serial},
                                                              {QStringLiteral("State"), 4}}}});
    }
    for (ObserverToken t : m_observers)
        NotificationCenter::defaultCenter().removeObserver(t);
    // Emptied so that the destructor does not remove the same tokens again.
    m_observers.clear();
    if (m_ui) m_ui->closeCheckScanMessageWindow();
}

// Asks once: a refusal ends the request, while requestTerminate keeps trying.
void QVMainController::requestQuit() {
    if (!applicationShouldTerminate()) return;
    applicationWillTerminate();
    QCoreApplication::quit();
}

// Quits as soon as the daemon allows it. Open dialogs are dismissed when no scan and no profile
// creation runs; a refusal starts a timer that calls this method again every 500 ms.
void QVMainController::requestTerminate() {
    const QVScanController* scan = scanController();
    // A stopped scan whose error, continue or merge window is open waits only for the user: the
    // terminate signal answers that window for them.
    const bool windowHolds = m_ui && (m_ui->m_bErrorWindowOpen || m_ui->m_bContinueScanWindowOpen ||
                                      m_ui->m_bFrontBackMergeWindowOpen);
    // m_bIsScanning always counts as a running scan. m_bScanOrProcessing does not while one of the
    // three windows is open, because then the work is merely waiting for an answer.
    const bool scanRuns =
        m_ui && (m_ui->m_bIsScanning || (scan && scan->m_bScanOrProcessing && !windowHolds));
    if (m_ui && !scanRuns && !m_ui->m_bProfileCreationRunning) {
        // Dismissing a window runs its own close handling (it may end the stopped scan's job).
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) {
                QVLOG_NOTICE("the terminate signal dismisses the open window %s.",
                             qUtf8Printable(dialog->metaObject()->className()));
                // Ends the dialog with the Rejected result, as Escape normally does.
                dialog->reject();
            }
    }
    if (applicationShouldTerminate()) {
        // Without this the timer could start another round while the program is already quitting.
        if (m_terminateRetry) m_terminateRetry->stop();
        applicationWillTerminate();
        QCoreApplication::quit();
        return;
    }
    // The timer is made once and keeps firing, so repeated requests do not stack up further
    // timers.
    if (!m_terminateRetry) {
        QVLOG_NOTICE("the terminate request waits until the daemon is no longer busy.");
        m_terminateRetry = new QTimer(this);
        m_terminateRetry->setInterval(500);
        connect(m_terminateRetry, &QTimer::timeout, this, [this] { requestTerminate(); });
        m_terminateRetry->start();
    }
}

// Returns no value both when nothing is stored and when the decryption fails; the latter is
// logged.
std::optional<QString> QVMainController::getPSWDecryption(const std::optional<QString>& stored) {
    if (!stored) return std::nullopt;
    qv::Defaults settings(bundleIdResident());
    // Registered defaults apply when the settings hold no value of their own.
    settings.registerDefaults(
        {{QLatin1String(kWifiPasswordKeySetting), QLatin1String(kDefaultWifiPasswordKey)},
         {QLatin1String(kWifiPasswordOffsetSetting), kDefaultWifiPasswordOffset}});
    const QByteArray key = settings.stringValue(QLatin1String(kWifiPasswordKeySetting)).toLatin1();
    const int offset = int(settings.integerValue(QLatin1String(kWifiPasswordOffsetSetting)));
    // Zero-filled, because the result is read as a zero-terminated string.
    char plain[32] = {};
    std::optional<QString> result;
    if (Decryption(stored->toLatin1().constData(), plain, sizeof plain, key.constData(), offset))
        result = QString::fromUtf8(plain);
    else
        QVLOG_WARN("Failed to get strPSWDecryption.");
    // Overwrites the local buffer; the returned string still holds the text.
    std::memset(plain, 0, sizeof plain);
    return result;
}

// Returns an empty path when there is no support folder, so callers test for that before using it.
QString QVMainController::getWizardPlistPath() const {
    const std::string support = qv::paths::applicationSupportDir();
    if (support.empty()) {
        QVLOG_WARN("Failed to create strUserAppSupportFolder.");
        return {};
    }
    return QString::fromStdString(
        qv::paths::joinPath(qv::paths::joinPath(support, kWizardSubPath), kWizardPlistName));
}

// Removes the stored address by reading the whole plist, dropping one key and writing the rest
// back, so the other entries are kept. Returns false when the path, the reading or the writing
// fails.
bool QVMainController::deleteWizardPlistKey() {
    const QString path = getWizardPlistPath();
    if (path.isEmpty()) {
        QVLOG_WARN("Failed to getWizardPlistPath.");
        return false;
    }
    const QVariant plist = qv::plist::readPlist(path);
    if (plist.typeId() != QMetaType::QVariantMap) {
        QVLOG_WARN("dictWizardPlist is nil.");
        return false;
    }
    QVariantMap map = plist.toMap();
    // A key that is not there is no error: the file is written back and the result is still true.
    map.remove(QStringLiteral("Wifi_IPaddr"));
    if (!qv::plist::writePlist(path, map, qv::plist::Format::Xml)) {
        QVLOG_WARN("Write wizard plist failed.");
        return false;
    }
    return true;
}

// Loads the stored host id, or makes and stores a new one when it is missing, unreadable or 0.
// m_config is used without a test, so it must not be null.
void QVMainController::updateHostIdForBracken() {
    const QVariant stored = m_config->hostInfo(0);
    if (!stored.isValid()) QVLOG_WARN("Failed to read strHostID.");
    g_uiHostIDForBracken = stored.toString().toULongLong(nullptr, 16);
    if (g_uiHostIDForBracken == 0) {
        g_uiHostIDForBracken = getHostIdForBracken();
        // Stored as 16 upper-case hex digits with leading zeros, the form the parse above reads
        // back: 0x1A2B becomes 0000000000001A2B.
        m_config->setHostInfo(
            0, QStringLiteral("%1").arg(g_uiHostIDForBracken, 16, 16, QLatin1Char('0')).toUpper());
    }
}

// Handles internal notifications by their four-character code. While m_iWindowType is 10, all but
// "rbbt" are put off and come back through the main-thread queue, so a handler may run well after
// the event it reports.
void QVMainController::QueueNotification(const Notification& n) {
    const uint32_t code = uint32_t(GetCommandIDFromNotificationName(n.name));
    if (m_ui && m_ui->m_iWindowType == 10 && code != fourCharCode("rbbt")) {
        // A modal notice is open: the whole notification comes back once it may be handled.
        if (code == fourCharCode("sclk") && !n.userInfo.contains(QLatin1String(kKeyButtonDeferred))) {
            QVLOG_NOTICE("the scanner button waits until the open notice is closed.");
            Notification later = n;
            later.userInfo.insert(QLatin1String(kKeyButtonDeferred), true);
            QTimer::singleShot(kDeferralRetryMs, this,
                               [later] { enqueueNotificationOnMainThread(later, kPostASAP); });
            return;
        }
        // The lambda holds its own copy of the notification. With this as context object, a
        // pending retry is dropped if the controller is destroyed.
        QTimer::singleShot(kDeferralRetryMs, this, [n] { enqueueNotificationOnMainThread(n, kPostASAP); });
        return;
    }
    if (!m_ui) return;
    switch (code) {
    case fourCharCode("dcoc"): {
        if (n.userInfo.isEmpty()) return;
        const int type = n.userInfo.value(QStringLiteral("DeviceChange_HardWareType")).toInt();
        const QString serial = m_scan ? m_scan->getCurrentDeviceSerialNumber(uint8_t(type)) : QString();
        // Without a scan controller the serial is empty. A change is passed on only for a device
        // that has a record in the configuration.
        if (m_config->hasDeviceRecord(serial))
            m_ui->deviceChangeWithInfo(&n.userInfo);
        else
            QVLOG_WARN("the device is not in device list.");
        return;
    }
    case fourCharCode("Adbc"):
        if (m_scan && m_scan->checkCanDeviceAdd()) m_scan->needAddDeviceByController();
        return;
    case fourCharCode("lcdc"):
        if (!n.userInfo.isEmpty()) m_ui->sendLCDStatusChange();
        return;
    case fourCharCode("wiac"):
        m_ui->doWifiAutoConnected(&n.userInfo);
        return;
    case fourCharCode("sclk"):
    case fourCharCode("sccs"):
        // The scanner's button: a normal scan on the device that reported it.
        if (QVScanSession* session = m_scan ? m_scan->scanSession() : nullptr) {
            // The scanner may have been disconnected while the press waited for a notice to close,
            // so its device is looked up again before a scan starts.
            if (QVScanController::deviceOfNotification(n.userInfo)) {
                QVLOG_NOTICE("the scanner button starts a scan.");
                // Both button codes lead to the same command, sent without extra data.
                session->sendCommondToMonitor(fourCharCode("Nsc1"), nullptr);
            } else {
                QVLOG_WARN("a scanner button of a scanner no longer connected is not taken.");
            }
        } else {
            QVLOG_WARN("a scanner button is not taken: no scan session.");
        }
        return;
    case fourCharCode("sfdc"):
    case fourCharCode("sfpf"):
        // "sfdc" becomes the command "Scdc" and "sfpf" becomes "Scpf"; an empty userInfo is passed
        // as null.
        if (QVScanSession* session = m_scan ? m_scan->scanSession() : nullptr)
            session->sendCommondToMonitor(fourCharCode(code == fourCharCode("sfdc") ? "Scdc" : "Scpf"),
                                          n.userInfo.isEmpty() ? nullptr : &n.userInfo);
        return;
    // The countdowns of a timer scan and of the overhead scanner's start: the scanner waits for
    // their end before it reads.
    case fourCharCode("tscd"):
        m_ui->timerScanCountdownStart();
        return;
    case fourCharCode("gcds"):
        m_ui->GannetScanCountdownStart();
        return;
    case fourCharCode("tscp"):
    case fourCharCode("gcdc"):
        // A cancel that arrives when no timer scan is active has no effect.
        if (m_ui->isTimerScan()) m_ui->cancelTimerScan();
        return;
    case fourCharCode("qvas"):
    case fourCharCode("qvcs"):
    case fourCharCode("qvih"):
    case fourCharCode("qvsc"):
    case fourCharCode("qvso"):
    case fourCharCode("udss"):
    case fourCharCode("ussc"):
        // The code itself is passed on, so the window controller tells these statuses apart.
        m_ui->doUpdateScanStatus(code);
        return;
    default:
        // A code without a case of its own is offered to the window controller, and is logged if
        // that declines it.
        if (m_ui->handleDeviceNotice(code, n.userInfo)) return;
        QVLOG_DEBUG("internal notification %s has no handler in this build.", qUtf8Printable(n.name));
        return;
    }
}

// Shows one message for a connection error, chosen by its code. Codes not listed are ignored, and
// so are all of them while the wizard runs.
void QVMainController::handleErrorQueue(const Notification& n) {
    if (isAppLaunchedByBundleID(bundleIdWizard())) return;
    // Read as 64 bits: a code such as 0xD0010002 does not fit a signed 32-bit int, where it would
    // turn negative and miss its case.
    const int64_t code = n.userInfo.value(QLatin1String(kKeyErrorCodeKeystring)).toLongLong();
    QString key;
    // Stays -1 for texts that name no device. Otherwise it is the device type whose name fills the
    // placeholder, so several codes can share one text: "DeviceUsedRaven" serves types 16 and 32.
    int type = -1;
    switch (code) {
    case 0xD0010002:
        key = QStringLiteral("MoreThanOneScanner");
        break;
    case qv::device::QV_ERR_DEVICE_TIMEOUT:
        key = QStringLiteral("FailToCreateDevice");
        break;
    case qv::device::QV_ERR_IN_USE:
    case qv::device::QV_ERR_IN_USE_KESTREL:
    case qv::device::QV_ERR_IN_USE_MERLIN:
        key = QStringLiteral("DeviceUsed");
        break;
    case qv::device::QV_ERR_IN_USE_RAVEN:
        key = QStringLiteral("DeviceUsedRaven");
        type = 16;
        break;
    case qv::device::QV_ERR_IN_USE_ROBIN:
        key = QStringLiteral("DeviceUsedRaven");
        type = 32;
        break;
    case qv::device::QV_ERR_IN_USE_FALCON:
        key = QStringLiteral("DeviceUsedFalcon");
        type = 17;
        break;
    case qv::device::QV_ERR_IN_USE_CONDOR:
        key = QStringLiteral("DeviceUsedFalcon");
        type = 19;
        break;
    case qv::device::QV_ERR_IN_USE_PLOVER:
        key = QStringLiteral("DeviceUsedFalcon");
        type = 50;
        break;
    case qv::device::QV_ERR_IN_USE_HARRIER:
        key = QStringLiteral("DeviceUsedFalcon");
        type = 51;
        break;
    default:
        return;
    }
    QString text = localizedString(key);
    if (type >= 0) text = text.arg(QVUIController::createDeviceName(type, QString()));
    // With a notice already open the message is dropped, not put off as in QueueNotification.
    if (m_ui && m_ui->m_iWindowType == 10) return;
    MsgNotify(QStringLiteral("QueltQvMon"), text);
}

} // namespace qv::resident
