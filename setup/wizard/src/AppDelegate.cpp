/*
 * Starts and ends the wizard process. Before launch it checks the cloud settings lock and the
 * user's group and starts the scan daemon; after launch it turns the command line and the settings
 * files into fields of the window controller, then shows the window or quits. The bus connection
 * answers later through the event loop and reads those fields. Quitting goes through terminate,
 * which asks whether the current page allows it; quitNow sets the controller's wizardWillTerminate
 * first, so its request is not refused.
 */
#include "AppDelegate.h"

#include "QVCustomInstallChk/QVCustomInstallChk.h"
#include "QVLog/QVLog.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "qv/appkit/AppKit.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/SystemQueries.h"
#include "qv/wizard/WizardConstants.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <grp.h>
#include <unistd.h>

namespace qv::wizard {

namespace {

// Two filters in a row: "-wifi" fails as a number, and a number such as 20 parses but names no
// device. Both give an empty optional, so every argument can be passed through here.
std::optional<DeviceType> deviceTypeOfArgument(const QString& argument) {
    bool ok = false;
    const qint64 number = argument.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return fromRaw<DeviceType>(number);
}

bool isOldModel(DeviceType type) {
    switch (type) {
    case DeviceType::Device_RAVEN:
    case DeviceType::Device_ROBIN:
    case DeviceType::Device_Heroni:
    case DeviceType::Device_Finch:
    case DeviceType::Device_Finchi:
    case DeviceType::Device_Osprey:
        return true;
    default:
        return false;
    }
}

} // namespace

// Looks only at the real primary group, not at further memberships. getgrgid gives null when the
// group has no entry, and that counts as not being a guest.
bool isGuestUser() {
    const group* entry = ::getgrgid(::getgid());
    return entry && entry->gr_name && QLatin1String(entry->gr_name) == QLatin1String("_guest");
}

bool checkCloudInfoLockFile() {
    return qv::cloud::QVDazuQCloudUtil::checkLockFile();
}

AppDelegate::AppDelegate(QStringList arguments, QVCommunicationClient* client)
    : arguments_(std::move(arguments)) {
    initCustomInstallInfo();
    controller_ = std::make_unique<QVWizardWindowController>(client);
    // The window asks to quit through this callback, so its requests meet the same page check as
    // the others.
    controller_->terminateApplication = [this] { terminate(); };
}

// The raw key goes along with the translated texts, so the presenter can tell which warning it is
// whatever the language.
void AppDelegate::showStartupWarning(const char* informativeKey) {
    qv::appkit::Alert alert;
    alert.key = QString::fromLatin1(informativeKey);
    alert.title = qv::strings::localizedString(IDS_WINDOW_TITLE_DAZU);
    alert.message = qv::strings::localizedString(IDS_WINDOW_TITLE_DAZU);
    alert.informative = qv::strings::localizedString(informativeKey);
    alert.buttons = {qv::strings::localizedString(IDS_BTN_OK)};
    qv::appkit::AlertPresenter::current().runModal(alert);
}

// True means the launch may go on, whatever the name suggests. On false the warning has been shown
// and the quit requested, so the caller only has to return.
bool AppDelegate::isQcloudInfoPlistFileLocked() {
    if (checkCloudInfoLockFile()) return true;
    QVLOG_ERROR("the cloud settings are locked");
    showStartupWarning(IDS_TITLE_WARNING_ENVIRONMENT);
    quitNow();
    return false;
}

// Same convention as the lock check: true lets the launch continue, false means the quit is
// already under way.
bool AppDelegate::isGuestUserMessage() {
    if (!isGuestUser()) return true;
    showStartupWarning(IDS_ERROR_GUEST_USER);
    quitNow();
    return false;
}

// The checks come before the daemon, so a launch that is about to quit does not start it. A daemon
// that fails to start is only logged, and the launch goes on.
void AppDelegate::applicationWillFinishLaunching() {
    if (!isQcloudInfoPlistFileLocked()) return;
    if (!isGuestUserMessage()) return;
    if (!controller_->launchApplicationProcess(QString::fromLatin1(RESIDENT_BUNDLE_ID),
                                               {QStringLiteral("-skip")}))
        QVLOG_ERROR("the scan daemon could not be started");
}

void AppDelegate::applicationDidFinishLaunching() {
    // The quit is queued, not immediate, so this can still be called after a failed check; without
    // the return the window would open on a wizard that is ending.
    if (terminating_) return;
    osVersion = getNewOSProductVersion();
    QVWizardWindowController& c = *controller_;

    QList<DeviceType> types;
    for (const QString& argument : arguments_) {
        if (const qsizetype at = argument.indexOf(QLatin1String(LCDSTATUS)); at >= 0 && !argument.isEmpty()) {
            bool ok = false;
            // Only the last character counts, so the status is a single digit from 0 to 9;
            // anything else leaves the field as it was.
            const qint64 status = argument.right(1).toLongLong(&ok);
            if (ok) c.LCDStatusFromScan = status;
        }
        if (const auto type = deviceTypeOfArgument(argument)) {
            types << *type;
            QVLOG_NOTICE("device type %lld was passed", qint64(*type));
        }
    }
    // The type is taken only when exactly one argument names one. With 18 and 19 both present, or
    // 18 given twice, the list has two entries and the device becomes Device_None.
    if (types.size() == 1) {
        c.willConnectDevice = types.first();
    } else {
        if (types.size() > 1) QVLOG_ERROR("several device types were passed");
        c.willConnectDevice = DeviceType::Device_None;
    }

    const auto [flag, handedType, wizardMode] = readWifiToolKeyFromPlist();
    c.wifiToolFlag = flag;
    c.wifiToolWizardMode = wizardMode;
    const bool plist = hasArgument("-plist");
    // With -plist and a set flag the handed-over type replaces the one from the command line, and
    // a number that names no device replaces it with Device_None.
    if (plist && flag)
        c.willConnectDevice = fromRaw<DeviceType>(handedType).value_or(DeviceType::Device_None);

    // A handed-over Device_ROBIN needs neither the bus nor the scan mode, since that combination
    // may quit further down.
    if (!(plist && c.willConnectDevice == DeviceType::Device_ROBIN)) {
        doConnectXPC();
        doInitRestFrmwk(1);
        const auto [path, mode, read] = loadScanModeFromPlist();
        // When the file could not be read, the controller keeps the mode and path it already had.
        if (read) {
            c.preScanMode = mode;
            c.modePlistPath = path;
        }
    }
    // This only logs; with no mode argument the chain below ends in the warning and the quit.
    if (arguments_.size() < 2) QVLOG_NOTICE("no argument was passed");

    // The order is a ranking: the first match wins, so "-add" together with "-setup" runs as
    // "-add".
    if (hasArgument("-wifi")) {
        c.gWizardArguments = QStringLiteral("-wifi");
        // The serial number is expected in third place, after the program name and "-wifi".
        // value() gives an empty string when it is absent, where an index would go out of range.
        c.gWizardWifiArgDeviceSN = arguments_.value(2);
    } else if (hasArgument("-DeviceType")) {
        c.gWizardArguments = QStringLiteral("-DeviceType");
        if (c.willConnectDevice == DeviceType::Device_None) {
            QVLOG_ERROR("-DeviceType came without a device type");
            quitNow();
            return;
        }
    } else if (hasArgument("-add")) {
        c.gWizardArguments = QStringLiteral("-add");
    } else if (hasArgument("-account")) {
        c.gWizardArguments = QStringLiteral("-account");
    } else if (plist) {
        c.gWizardArguments = QStringLiteral("-plist");
        if (c.willConnectDevice == DeviceType::Device_None ||
            c.willConnectDevice == DeviceType::Device_ROBIN ||
            c.willConnectDevice == DeviceType::Device_RAVEN) {
            // The older scanners' connection bundle is not part of this suite.
            QVLOG_ERROR("the older-scanner connection bundle is not available");
            quitNow();
            return;
        }
    } else if (hasArgument("-setup")) {
        // A silent setup with a known device runs as "-DeviceType", so later checks of
        // gWizardArguments see that mode and not "-setup".
        c.gWizardArguments = c.silentMode == 1 && c.willConnectDevice != DeviceType::Device_None
                                 ? QStringLiteral("-DeviceType")
                                 : QStringLiteral("-setup");
    } else {
        showStartupWarning(IDS_TITLE_WARNING_CANNOT_OPEN);
        quitNow();
        return;
    }

    // This applies to every mode. With "-plist" Device_ROBIN and Device_RAVEN have already quit
    // above, but Device_Finch, for one, still gets here.
    if (isOldModel(c.willConnectDevice)) {
        // The older scanners connect through their own bundle, which this suite does not ship: the
        // user picks the model again.
        QVLOG_ERROR("the older-scanner connection bundle is not available");
        c.showWindow();
        c.setWizardWinodw(WindowIndex::DeviceSelectView);
        return;
    }
    // Compares the chosen mode and not the plist variable, because "-plist" may stand beside an
    // argument that ranked higher. Without the flag nothing was handed over, so the wizard ends
    // without a window.
    if (c.gWizardArguments == QLatin1String("-plist") && !flag) {
        quitNow();
        return;
    }
    c.showWindow();
}

void AppDelegate::doConnectXPC() {
    QVWizardWindowController* c = controller_.get();
    c->client().connectXPC([this, c](const QVXPCError& error) {
        // Moves the answer to the controller's thread, and Qt drops the call if the controller is
        // gone by then. The code is copied because the error reference need not outlive the
        // callback.
        QMetaObject::invokeMethod(
            c,
            [this, c, code = error.code] {
                c->xpcConnectError = code;
                if (code == 0) {
                    QVLOG_NOTICE("the wizard is on the bus");
                    // One more turn of the event loop before the message goes out, which reads the
                    // arguments, the device and the page from the controller.
                    QTimer::singleShot(0, c, [this] { doSendWindowStateWizardStart(); });
                } else {
                    QVLOG_ERROR("the wizard could not register on the bus: %d", code);
                }
            },
            Qt::QueuedConnection);
    });
}

void AppDelegate::doSendWindowStateWizardStart() {
    QVWizardWindowController& c = *controller_;
    WindowState state = WindowState::State_Wizard_Start;
    // The page is asked for only once the window is loaded. The "-plist" case below comes second
    // and so wins when both apply.
    if (c.isWindowLoaded() && c.getWindowIndex() == WindowIndex::SettingTouchPanelView)
        state = WindowState::State_SettingTouchPanel;
    if (hasArgument("-plist") && c.willConnectDevice == DeviceType::Device_PLOVER &&
        c.wifiToolWizardMode == 1)
        state = WindowState::State_Robin_WifiConnect;
    c.client().XPCWizardWindowState(state, DeviceType::Device_FALCON, c.setupType(), {},
                                    [](const QVXPCError& error) {
                                        QVLOG_ERROR("the start of the wizard was not sent: %d %s", error.code,
                                                    qPrintable(error.localizedFailureReason));
                                    });
}

void AppDelegate::doInitRestFrmwk(int postType) {
    const QVariantMap settings = QVCIAllInfo();
    Q_UNUSED(settings);
    // The cloud client of the wizard is not part of this build: its start fails and says so.
    QVLOG_ERROR("the cloud client could not be prepared (post type %d): no cloud client is available",
                postType);
}

// Decides by page whether the wizard may end. A forced quit passes first, and without a loaded
// window or main view there is no page to protect.
bool AppDelegate::applicationShouldTerminate() {
    QVWizardWindowController& c = *controller_;
    if (c.wizardWillTerminate) return true;
    if (!c.isWindowLoaded() || !c.mainView()) return true;
    switch (c.getWindowIndex()) {
    case WindowIndex::FirmUpErrorView: {
        // The error page can be left only for these two kinds of error; the other kinds keep the
        // wizard open.
        const FirmErrorType type = c.qvFirmUpdateErrorController()->viewErrorType;
        return type == FirmErrorType::SoftUpdate || type == FirmErrorType::FirmUpdate_Tool_Failed;
    }
    case WindowIndex::ConnectCompleteView:
        return true;
    case WindowIndex::ConnectSuccessedView: {
        // The page counts as finished when its next button reads as the end button or the separate
        // end button is not hidden. isHidden reports only the button's own state, so a parent that
        // is not shown does not change the answer.
        QVWizardPage* page = c.qvConnectSuccessedController();
        return (page->btnNext && page->btnNext->text() == qv::strings::localizedString(IDS_BTN_END)) ||
               (page->btnEnd && !page->btnEnd->isHidden());
    }
    // Any other page refuses, so a quit in the middle of the setup is ignored and logged.
    default:
        return false;
    }
}

void AppDelegate::terminate() {
    if (!applicationShouldTerminate()) {
        QVLOG_INFO("the wizard does not quit on this page");
        return;
    }
    terminating_ = true;
    // Quitting from the event loop lets the caller return first. It also works before the loop has
    // started, when a direct QCoreApplication::quit would have no effect.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

// The flag must be set before terminate, which would otherwise refuse on most pages. It is not
// cleared here, so later requests pass too.
void AppDelegate::quitNow() {
    controller_->wizardWillTerminate = true;
    terminate();
}

void AppDelegate::applicationWillTerminate() {
    QVWizardWindowController& c = *controller_;
    // The tutorial is switched on only after a setup that reached its last page, for instance with
    // "-add", and not in the three modes excluded here or when isDeviceScan is set.
    if (c.isWindowLoaded() && c.gWizardArguments != QLatin1String("-account") &&
        c.gWizardArguments != QLatin1String("-DeviceType") && c.gWizardArguments != QLatin1String("-plist") &&
        c.getWindowIndex() == WindowIndex::ConnectCompleteView && !c.isDeviceScan) {
        auto* tutorial = qv::dazu::QVTutorialConfig::shareInstance();
        // A tutorial already marked as shown is left alone, so a second setup does not switch it
        // on again.
        if (!tutorial->readTutorial_tutorialShown()) tutorial->writeTutorial_tutorialSwitch(true);
    }
    // Runs whatever the checks above decided, as the last use of the bus client here.
    c.client().invalidate();
}

} // namespace qv::wizard
