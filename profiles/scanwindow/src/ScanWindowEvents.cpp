// The scan window's notices: helper programs starting and ending, the set-up wizard, the message for
// a scanner without profiles and the tutorial's changes; and the cover over the window.

#include "qv/profiles/scanwindow/QVScanViewWindowController.h"

#include "qv/profiles/scanwindow/ScanWindowRules.h"
#include "qv/profiles/settingform/FormAlerts.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVLog/QVLog.h"
#include "dazu/common/BundleIds.h"
#include "dazu/common/QVCoverView.h"
#include "dazu/common/Routes/HelpPages.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"

#include <QApplication>

#include <algorithm>
#include <limits>

namespace qv::profiles {

using namespace scanwindow;

namespace {

// watchHelper() writes these keys and noteApplicationTerminated() reads them, so both must go on
// using the same constants.
const QString kBundleKey = QStringLiteral("NSApplicationBundleIdentifier");
const QString kPidKey = QStringLiteral("NSApplicationProcessIdentifier");

// True when the common state names Scan as the current window; the state is read afresh on every
// call.
bool noProfileWindowOpen() {
    return QVProfileCommon::getCurrentWindowID(QVProfileCommon::currentState()).first == QVProfileWndID::Scan;
}

} // namespace

// The reference lets a program put its own function in place of the default, for all controllers
// at once. The default gives no pid or one; callers test the function before calling it, so an
// empty one counts as no helpers.
std::function<QList<pid_t>()>& QVScanViewWindowController::launchedHelperPids() {
    static std::function<QList<pid_t>()> pids = [] {
        QList<pid_t> out;
        if (const auto pid = QVProfileCommon::appProcessIdentifierForNP()) out << *pid;
        return out;
    };
    return pids;
}

// Empty until the program assigns it through the returned reference, as are the hooks below, so a
// caller must test it first: calling an empty std::function throws.
std::function<void(const QString&, QWidget*)>& QVScanViewWindowController::launchWizard() {
    static std::function<void(const QString&, QWidget*)> launch;
    return launch;
}

std::function<void()>& QVScanViewWindowController::showHomeWindow() {
    static std::function<void()> show;
    return show;
}

std::function<void()>& QVScanViewWindowController::openPreferences() {
    static std::function<void()> open;
    return open;
}

std::function<bool()>& QVScanViewWindowController::newProfileAdded() {
    static std::function<bool()> added;
    return added;
}

std::function<void()>& QVScanViewWindowController::newProfileAddedShown() {
    static std::function<void()> shown;
    return shown;
}

std::function<QWidget*()>& QVScanViewWindowController::homeWindow() {
    static std::function<QWidget*()> home;
    return home;
}

void QVScanViewWindowController::openQuvindraDazuWnd() {
    hookCalls << QStringLiteral("openQuvindraDazuWnd");
    if (showHomeWindow())
        showHomeWindow()();
    else
        QV_LOG_ERROR(QStringLiteral("ScanView : this program has no home window to show"));
}

void QVScanViewWindowController::openPreWnd() {
    hookCalls << QStringLiteral("openPreWnd");
    // Without a store the request ends here, unlogged, though hookCalls already holds its entry.
    if (!ProfileStore::shared()) return;
    if (openPreferences())
        openPreferences()();
    else
        QV_LOG_ERROR(QStringLiteral("ScanView : this program cannot open the preferences"));
}

void QVScanViewWindowController::clickHelp() {
    hookCalls << QStringLiteral("clickHelp");
    qv::dazu::openURLInBrowserByManualHelp();
}

// A sheet on any top-level window refuses the preferences, not just one on the scan window; so do
// a running scan and a running set-up wizard. A wizard missing from the registry refuses nothing.
bool QVScanViewWindowController::validateBeforePreferences() const {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!qv::appkit::SheetRegistry::shared().sheets(w).isEmpty()) return false;
    if (isScanning) return false;
    const auto wizard =
        qv::launch::Registry::shared().program(QString::fromLatin1(qv::dazu::QVHOMEWIZARD_BUNDLEID));
    return !(wizard && qv::launch::runningPid(*wizard) > 0);
}

QList<pid_t> QVScanViewWindowController::watchedPids() const {
    QList<pid_t> out;
    for (const auto& [pid, watcher] : watchers_)
        out << pid;
    return out;
}

// Whether or not the selected scanner is still listed, the wizard is started afterwards; a failed
// lookup is logged only when the pop-up holds more than one entry.
void QVScanViewWindowController::addQuvindra() {
    hookCalls << QStringLiteral("addQuvindra");
    // The pop-up goes back from the add item to the scanner.
    if (std::any_of(scanViewDevices.begin(), scanViewDevices.end(),
                    [&](const QVDevice& d) { return d.DeviceSerialNo == selectDeviceID; }))
        fillDeviceList();
    else if (deviceListButton_ && deviceListButton_->count() > 1)
        QV_LOG_ERROR(QStringLiteral("ScanView : SelectDevice Error"));
    isShowMessage = true;
    if (launchWizard())
        launchWizard()(QStringLiteral("-add"), window());
    else
        QV_LOG_ERROR(QStringLiteral("ScanView : the set-up wizard cannot be started from this program"));
}

// Each launch notice passes the whole pid list again, so a pid already in watchers_ is skipped;
// otherwise its end would be reported twice.
void QVScanViewWindowController::watchHelper(pid_t pid) {
    if (pid <= 0 || watchers_.count(pid)) return;
    // The program's name is read while it runs: its process is gone by the time it is reported.
    const QString bundleId = qv::launch::Registry::shared().bundleIdOfPid(pid);
    auto watcher = std::make_unique<qv::launch::TerminationWatcher>(pid);
    connect(watcher.get(), &qv::launch::TerminationWatcher::terminated, this, [this, bundleId](pid_t ended) {
        // The watcher goes once its signal is over.
        if (auto it = watchers_.find(ended); it != watchers_.end()) {
            // The watcher is the sender of the signal being handled, so erasing the map entry
            // while it still owned the object would destroy it in mid-emission. release() empties
            // the entry first, and deleteLater() waits for the event loop.
            it->second.release()->deleteLater();
            watchers_.erase(it);
        }
        noteApplicationTerminated(QVariantMap{{kBundleKey, bundleId}, {kPidKey, qint64(ended)}});
    });
    watchers_[pid] = std::move(watcher);
}

// The notice's contents are not used; the pids come from launchedHelperPids(). Watching starts
// before the window check, so a helper's end is noticed even if the scan window was not current at
// its launch.
void QVScanViewWindowController::disableViewForLaunchApp(const QVariantMap&) {
    for (const pid_t pid : launchedHelperPids() ? launchedHelperPids()() : QList<pid_t>())
        watchHelper(pid);
    if (!noProfileWindowOpen()) return;
    // OR adds this one reason and leaves the other reasons for the cover in place.
    setCoverViewState(coverViewState | qint64(CoverState::launchApp));
}

// Handles two separate matters: the wizard's end is known by bundle identifier, a launched
// helper's by pid. The wizard's branch does not return, so its notice goes through the pid checks
// as well.
void QVScanViewWindowController::noteApplicationTerminated(const QVariantMap& userInfo) {
    const QString bundleId = userInfo.value(kBundleKey).toString();
    if (bundleId == QLatin1String(qv::dazu::QVHOMEWIZARD_BUNDLEID)) {
        if (!scanViewDevices.isEmpty()) {
            // The mode must be loaded first, as updateProfileUI() is given the scanMode it leaves
            // behind.
            loadScanModeFromPlist();
            updateProfileUI(int(scanMode));
            setViewEnable(true);
        }
        hookCalls << QStringLiteral("wizardEnded");
    }
    const QVariant pidValue = userInfo.value(kPidKey);
    // The range is checked before the cast: 4000000000 would otherwise become -294967296 in a
    // 32-bit pid_t and be compared as a different process.
    if (!qv::plist::variantIsInteger(pidValue) ||
        pidValue.toLongLong() < std::numeric_limits<qint32>::min() ||
        pidValue.toLongLong() > std::numeric_limits<qint32>::max()) {
        QV_LOG_ERROR(QStringLiteral("NSApplicationBundleIdentifier is nil"));
        return;
    }
    const pid_t pid = pid_t(pidValue.toLongLong());
    const QList<pid_t> launched = launchedHelperPids() ? launchedHelperPids()() : QList<pid_t>();
    if (!launched.contains(pid)) return;
    if (const auto scanner = selectedScanner(); scanner && isModeSwitchModel(scanner->DeviceType))
        hookCalls << QStringLiteral("cloudCheckAfterHelper");
    // Only the launchApp bit is cleared, so a cover wanted for another reason stays. This comes
    // before the window check, or the bit would remain set when another window is current.
    setCoverViewState(coverViewState & ~qint64(CoverState::launchApp));
    if (!noProfileWindowOpen()) return;
    // With a scanner left the window stays open; with none it is closed below.
    if (!scanViewDevices.isEmpty()) {
        hookCalls << QStringLiteral("checkSelectDeviceProfilesCount");
        return;
    }
    QV_LOG_INFO(QStringLiteral("ScanView : No Devices!"));
    closeScanWindow();
}

// Any non-zero state shows the cover. It is created on first need as a child of the window, then
// hidden and reused rather than deleted.
void QVScanViewWindowController::coverWindowByState() {
    QWidget* w = window();
    if (!w) return;
    if (coverViewState != 0) {
        if (!coverView_) {
            coverView_ = new qv::dazu::QVCoverView(QRect(), w);
            coverView_->setObjectName(QStringLiteral("scanWindowCover"));
        }
        // Set on each showing, since the window may have been resized since the last; an empty
        // window rectangle falls back to 630 by 420.
        coverView_->setGeometry(w->rect().isEmpty() ? QRect(0, 0, 630, 420) : w->rect());
        coverView_->show();
        // Puts the cover above sibling widgets, including those created after it.
        coverView_->raise();
    } else if (coverView_) {
        coverView_->hide();
    }
}

void QVScanViewWindowController::showNOProfileAEMsg() {
    // Unreadable common settings count as synchronisation off.
    const auto common = QVProfileCommon::getCommonData(QVProfileCommon::currentState());
    const bool on = common && common->ProfileSync == 1;
    // Only a ProfileSync of exactly 1 gives message 93; 0, 2 or unreadable settings give 94. The
    // empty callback ignores the user's answer.
    settingform::showUIErrorAlert(window(), on ? 93 : 94, {}, [](int) {});
}

// Acts only once the tutorial switch reads off. The cover state drops from 1 to 0 the first time,
// so a repeated call records just the last entry.
void QVScanViewWindowController::tutorialSwitchChange() {
    if (!window() || qv::dazu::QVTutorialConfig::shareInstance()->readTutorial_tutorialSwitch()) return;
    if (tutorialCoverViewState == 1) {
        tutorialCoverViewState = 0;
        hookCalls << QStringLiteral("tutorialCoverWindowByState");
    }
    hookCalls << QStringLiteral("tutorialSwitchedOff");
}

} // namespace qv::profiles
