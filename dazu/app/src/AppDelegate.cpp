/*
 * Carries the application from its start-up checks to its shutdown and routes menu commands in
 * between. applicationWillFinishLaunching checks the surroundings, starts the companions, connects
 * the bus and builds the controllers; a false result ends the start. applicationDidFinishLaunching
 * then adds the state slices and shows the windows. The flags terminating_ and launched_ tie the
 * two together: a stop requested early is only noted and read between steps, a later one quits the
 * event loop. While the application runs, activation disables the main window for as long as
 * another program of the suite is at work.
 */
#include "AppDelegate.h"
#include "CollectLogDelegate.h"

#include "ApplicationMenu.h"
#include "Broadcasts.h"
#include "HomeCloud.h"
#include "HomeEnvironment.h"
#include "InquiryHooks.h"
#include "MainMenuController.h"
#include "ProfileHost.h"
#include "ProfileUserFolders.h"
#include "Slices.h"
#include "dazu/common/Modules/OCR/QVHOcrController.h"
#include "qv/profiles/detail/DetailWindowsInstall.h"
#include "qv/profiles/edit/EditWindowInstall.h"
#include "qv/profiles/scanwindow/ScanWindowInstall.h"

#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/QVInfoGatherForDazuChange.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "dazu/common/TutorialWindow/QVTutorialGuideView.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/common/CLCommon.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesMainReducer.h"
#include "qv/preferences/window/HelperLauncher.h"
#include "qv/preferences/window/PreferencesAppState.h"
#include "qv/preferences/window/QVPreferencesMainController.h"
#include "qv/profiles/main/ProfileError.h"
#include "qv/profiles/main/QVProfileMainController.h"
#include "qv/profiles/main/QVProfileStoreBinding.h"
#include "qv/profiles/main/QVProfileWindows.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/scanwindow/SocialSignIn.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QHash>
#include <QLayout>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <QUrl>
#include <optional>

#include <cstdio>
#include <sys/syscall.h>
#include <unistd.h>

namespace qv::dazu::app {

namespace {

// Forwarded URLs that are not sign-in replies go out under this name, with the URL text under
// "object". Listeners match the name by its text, so both ends must change together.
constexpr char kUrlNotification[] = "noticeForGetISVListorSocialURL";

// What the preferences slice's reducer reads of the application: communication errors are not
// shown while the set-up wizard, the data converter, the Wi-Fi setup tool or the firmware update
// tool runs; its notifications go to the application's notification centre.
class AppPreferencesEnvironment : public qv::preferences::PreferencesReducerEnvironment {
public:
    bool isHelperRunning() const override {
        // A negative result means not running here, while the launch registry's runningPid()
        // further down uses 0 for that.
        for (const int helper : {1, 2, 3, 4})
            if (QVHCommon::runningAppPid(helper) >= 0) return true;
        return false;
    }
    void postNotification(const QString& name, const QVariantMap& info) override {
        qv::NotificationCenter::defaultCenter().post(name, nullptr, info);
    }
};

// A program counts as installed when its executable is there to be started.
bool isInstalledProgram(const QString& executable) {
    const QFileInfo info(executable);
    // Folders usually carry the execute permission too, so isFile() is needed beside it. An empty
    // path gives false.
    return info.isFile() && info.isExecutable();
}

QString suitePath(const char* relative) {
    return QString::fromStdString(qv::paths::suiteSupportDir()) + u'/' + QString::fromLatin1(relative);
}

} // namespace

// C++ builds members in the order the header declares them, whatever the order written here. The
// handlers and the application menu take a reference to *env_, so env_ has to be declared before
// both.
AppDelegate::AppDelegate(QStringList arguments, StartupTiming timing, QObject* parent)
    : QObject(parent), arguments_(std::move(arguments)), timing_(timing),
      env_(std::make_unique<HomeEnvironment>(*this)), handlers_(std::make_unique<BroadcastHandlers>(*env_)),
      applicationMenu_(std::make_unique<ApplicationMenu>(*env_)) {
    // Losing a companion leads to the invalid-environment alert, which shows itself only once, so
    // two losses in a row do not stack two alerts.
    companions_ = new CompanionWatch([this] { invalidEnviromentError(); }, this);
    installCollectLogDelegate(*this);
    // The shared router gets a plain pointer to this object; the destructor takes it back.
    qv::appkit::CommandRouter::shared().setApplicationResponder(this);
}

// Clears what outlives this object before the members go: the router's pointer, the shared profile
// delegate and the source function that holds a raw pointer to env_. The preferences controller
// goes before the profile binding because its state lives in that binding's store.
AppDelegate::~AppDelegate() {
    qv::appkit::CommandRouter::shared().setApplicationResponder(nullptr);
    qv::profiles::ProfileApplicationDelegate::setShared(nullptr);
    preController_.reset();
    qv::preferences::setCondorEZRAddSource({});
    profiles_.reset(); // before its host
}

// Null until applicationWillFinishLaunching has made profiles_, and again once the destructor has
// released it; callers have to check.
qv::profiles::QVProfileMainController* AppDelegate::mainProfileController() const {
    return profiles_ ? profiles_->mainProfileController() : nullptr;
}

// Call this once profiles_ exists, since the reducer registers with the store set up there. A
// failed registration is logged and the controller is built all the same.
void AppDelegate::makePreferencesController() {
    // The preferences slice joins the profile windows' store; its window requests open the window.
    // The reducer's notifications are posted once the new state is out, on the main thread.
    const auto effects = [](QList<qv::profiles::ProfileEffect> list) {
        // The list is captured by value because the effects run in a later turn of the main queue,
        // when the caller's list is gone.
        qv::mainQueueAsync([list] {
            for (const auto& effect : list)
                effect.run();
        });
    };
    // Opening the preferences ends a running tutorial.
    qv::preferences::PreferencesMainActionCreator::setBeforeOpen([] {
        qv::mainQueueAsync([] {
            QVTutorialConfig* config = QVTutorialConfig::shareInstance();
            // Written only when the switch is on, so opening the preferences outside a tutorial
            // changes nothing.
            if (config->readTutorial_tutorialSwitch()) config->writeTutorial_tutorialSwitch(false);
        });
    });
    if (!qv::preferences::registerPreferencesReducer(std::make_shared<AppPreferencesEnvironment>(), effects))
        QVLOG_ERROR("the preferences window's state could not join the profile store");
    // Copied once, so the window keeps the manager state of this moment. The cloud availability
    // and the region are read afresh each time the function below is called.
    const bool manager = bNewManagerInstalled_;
    preController_ = std::make_unique<qv::preferences::QVPreferencesMainController>([manager] {
        qv::preferences::PreferencesWindowEnvironment env;
        env.managerInstalled = manager;
        env.customInstallAccountNoView = false; // the custom-install tools are not part of this suite yet
        env.cloudAvailable = qv::dazu::isAvailableTargetArea();
        env.regionCode = QLocale::territoryToCode(QLocale().territory());
        return env;
    });
    // The time set from a profile window's notice uncovers that window.
    preController_->networkTimeSetForProfileWindows = [this] {
        // Looked up when the time is set, not captured, because the profile controller can be gone
        // by then. Whichever of the add and edit windows exists gets both values: the time is
        // marked good and the cover is taken away.
        qv::profiles::QVProfileMainController* profiles = mainProfileController();
        if (!profiles) return;
        if (auto* add = profiles->addProfileWndController()) {
            add->zq.iNTPOK = 1;
            add->zq.iNTPCoverViewShow = 0;
        }
        if (auto* edit = profiles->editProfileWndController()) {
            edit->zq.iNTPOK = 1;
            edit->zq.iNTPCoverViewShow = 0;
        }
    };
    // The lambda holds a raw pointer to env_; the destructor replaces it with an empty function
    // before env_ is freed.
    qv::preferences::setCondorEZRAddSource([env = env_.get()] { return env->isCondorEZRAdd; });
}

// Has to run before the first read of these keys, such as isQcloud when the menu mode is set. The
// keys are stored names, so their spelling must stay as it is: applicationWillTerminate writes
// "SelectedContens" in the same form. IsFirstLaunch and isFirstLanuchedBySelf begin as true and
// are turned off by applicationDidFinishLaunching.
void AppDelegate::registerDefaults() {
    const QString createDate = QStringLiteral("scanInfo.createDate");
    const QVariantMap defaults = {
        {QStringLiteral("ascendingTag"), false},
        {QStringLiteral("SortKey"), createDate},
        {QStringLiteral("CurrentVersion"), 0},
        {QStringLiteral("IsFirstLaunch"), true},
        {QStringLiteral("SelectedContens"), QVariantList()},
        {QStringLiteral("thumbnailViewSliderBarValue"), 100},
        {QStringLiteral("openFileHistorys"), QVariantList()},
        {QStringLiteral("isDisplayFavoriteFiles"), false},
        {QStringLiteral("isQcloud"), false},
        {QStringLiteral("isDataSync"), false},
        {QStringLiteral("dataSyncCurrentViewModeTag"), 0},
        {QStringLiteral("dataSyncSortKey"), 1},
        {QStringLiteral("dataSyncAscendingTag"), false},
        {QStringLiteral("isFirstStartUpSyncKey"), true},
        {QStringLiteral("isShowDataSyncTutorialKey"), true},
        {QStringLiteral("currentViewModeTag"), 0},
        {QStringLiteral("currentIndexListModeTagKey"), 3},
        {QStringLiteral("currentSortModeKey"), 0},
        {QStringLiteral("collectBtnIsEnabled"), true},
        {QStringLiteral("isFirstLanuchedBySelf"), true},
        {QStringLiteral("metaInfosViewIsShownKey"), true},
        {QStringLiteral("showOrHideMetaInfosViewIsAnimatedKey"), false},
        {QStringLiteral("SelectedCloudItemType"), 7},
        {QStringLiteral("SelectedCloudSyncItemType"), 41},
        {QStringLiteral("arrSortInfos"), QVariantList{createDate, QStringLiteral("modifiedDate"),
                                                      QStringLiteral("draftDate"), QStringLiteral("title")}},
        {QStringLiteral("IsSelectedContentInPDF"), true},
        {QStringLiteral("SelReRecogniseOCRType"), 1},
        {QStringLiteral("IsFirstOpenFeaturesOfAIOCR"), true},
        {QStringLiteral("refreshBtnIsEnabled"), false},
        {QStringLiteral("NotShowMsgForPswPdfOpen"), false},
        {QStringLiteral("UserDataActionType"), 1},
        {QStringLiteral("isShowPreFirmUpdateKey"), true},
    };
    qv::Defaults::standard()->registerDefaults(defaults);
}

// The result is false in every case, so a start-up check can return this call directly and stop
// the start. runModal waits for the button, and only then is the termination noted.
bool AppDelegate::showQuittingAlert(const QString& key, const QString& buttonKey) {
    qv::appkit::Alert alert{key,
                            localizedString(QStringLiteral("IDS_Default_Window_Name")),
                            localizedString(key),
                            {localizedString(buttonKey)},
                            0,
                            {}};
    qv::appkit::AlertPresenter::current().runModal(alert);
    terminateApp();
    return false;
}

// Despite the name, true means that the start may go on; a guest gets the quitting alert and
// false.
bool AppDelegate::userIsGuestError() {
    if (isGuestUser())
        return showQuittingAlert(QStringLiteral("IDS_Error_Guest_User"),
                                 QStringLiteral("IDS_Title_Button_OK"));
    return true;
}

bool AppDelegate::checkDBVersion() {
    const QString path = suitePath("Managed/.DBVersion");
    // No version file means no store newer than this application can be proved, so the start goes
    // on.
    if (!QFileInfo::exists(path)) return true;
    const QVariant root = qv::plist::readPlist(path);
    const QVariant version = root.toMap().value(QStringLiteral("DBVersion"));
    // A missing, unreadable or non-integer version passes; a text "2" is not an integer.
    if (root.typeId() != QMetaType::QVariantMap || !qv::plist::variantIsInteger(version)) return true;
    // Version 1 and lower pass. A store marked 2 brings up the alert, notes the termination and
    // returns false.
    if (version.toLongLong() <= 1) return true;
    qv::appkit::Alert alert{QStringLiteral("IDS_Error_Invalid_DBEnviroment"),
                            localizedString(QStringLiteral("IDS_Default_Window_Name")),
                            localizedString(QStringLiteral("IDS_Error_Invalid_DBEnviroment")),
                            {localizedString(QStringLiteral("IDS_MainMenu_Help_OnlineUpdateNew"))},
                            0,
                            {}};
    qv::appkit::AlertPresenter::current().runModal(alert);
    // The online updater is a program of its own that is not part of this suite here.
    QVLOG_NOTICE("the store is newer than this application; the online updater is not available");
    terminateApp();
    return false;
}

// Two companions are required: if either has no running process after the wait, the start ends.
// The menu bar and cloud watcher that follow are optional, and their failures are only logged.
bool AppDelegate::checkAppsIsRunning() {
    auto& registry = qv::launch::Registry::shared();
    struct Watched {
        const char* bundleId;
        const char* name;
        bool resident;
    };
    for (const Watched& companion : {Watched{QVHRESIDENT_BUNDLEID, "QvhResident", true},
                                     Watched{QVHREGISTER_BUNDLEID, "QvhRegister", false}}) {
        const auto program = registry.program(QString::fromLatin1(companion.bundleId));
        QString error;
        // A program the registry does not know gives pid 0, which takes the same failure path as
        // one that did not come up in time.
        const pid_t pid = program ? qv::launch::ensureRunning(*program, timing_.companionWait,
                                                              timing_.companionIntervalMs, &error)
                                  : 0;
        if (pid <= 0) {
            QVLOG_ERROR("failed to launch %s! %s", companion.name, qPrintable(error));
            invalidEnviromentError();
            return false;
        }
        // Watching begins only now because it needs the pid; from here on the loss of a companion
        // can be reported even while the later steps are running.
        if (companion.resident)
            companions_->watchResident(pid);
        else
            companions_->watchRegister(pid);
    }
    // With the manager installed, neither the menu bar program nor the cloud watcher is started
    // from here.
    if (bNewManagerInstalled_) return true;
    if (const auto menuBar = registry.program(QString::fromLatin1(QVMENUBAR_BUNDLEID))) {
        QString error;
        if (!qv::launch::ensureRunning(*menuBar, timing_.companionWait, timing_.companionIntervalMs, &error))
            QVLOG_ERROR("failed to launch QVMenuBar! %s", qPrintable(error));
    }
    // Started only if it is not running yet, and not waited for, unlike the programs above.
    if (const auto watcher = registry.program(QString::fromLatin1(QVHQCLOUDWATCH_BUNDLEID));
        watcher && !qv::launch::runningPid(*watcher)) {
        QString error;
        if (!QFileInfo::exists(watcher->executable))
            QVLOG_ERROR("fail to launch QCloudWatch!");
        else if (!qv::launch::launch(*watcher, {}, &error))
            QVLOG_ERROR("failed to launch QCloudWatch! %s", qPrintable(error));
    }
    return true;
}

// Compares the resident program's record with this application's own flag. Equal values pass, both
// true or both false; a difference either way shows the alert and ends the start.
bool AppDelegate::checkManagerInstalled() {
    qv::Defaults resident(QString::fromLatin1(QVHRESIDENT_BUNDLEID));
    const QVariant value = resident.value(QStringLiteral("ManagerInstalled"));
    // Only a stored Boolean counts. The text "true" or the number 1 reads as not installed.
    const bool installed = value.typeId() == QMetaType::Bool && value.toBool();
    if (installed == bNewManagerInstalled_) return true;
    return showQuittingAlert(QStringLiteral("IDS_Manager_DifferentStatus_Msg"),
                             QStringLiteral("IDS_Title_Button_OK"));
}

void AppDelegate::readResidentPreferences() {
    qv::Defaults resident(QString::fromLatin1(QVHRESIDENT_BUNDLEID));
    // Without the file the environment keeps the values it already has, instead of having both set
    // to false.
    if (!QFileInfo::exists(resident.filePath())) return;
    auto boolOf = [&](const char* key) {
        const QVariant value = resident.value(QString::fromLatin1(key));
        return value.typeId() == QMetaType::Bool && value.toBool();
    };
    env_->isCondorEZRAdd = boolOf("isCondorEZRAdd");
    env_->isOtherDeciceAdd = boolOf("isOtherDeciceAdd");
}

// Tries to connect for a limited number of rounds. In xpcStatus_, 3 means connected, 2 means the
// last attempt failed and 0 means a new attempt is pending. With busRounds at 3 and no answer at
// all, three pauses pass, then the alert appears and the result is false.
bool AppDelegate::connectBus() {
    auto result = [this](const QVXPCError& error) {
        xpcStatus_ = error.code == 0 ? 3 : 2;
        const QString text =
            QStringLiteral("bus connection: %1 %2").arg(error.code).arg(error.localizedFailureReason);
        // Printing is handed to this object's event loop, and the text is copied because the error
        // is gone by then. Qt drops the call if the delegate has been destroyed meanwhile.
        QTimer::singleShot(0, this, [text] { std::printf("%s\n", qPrintable(text)); });
    };
    qvCommunicateClient().connectXPC(result);
    // If the first attempt has already answered with success, the loop body does not run at all.
    for (int counter = timing_.busRounds; xpcStatus_ != 3;) {
        // The pause serves events, so an answer that arrives through the event loop can still
        // change xpcStatus_ during the wait.
        qv::launch::pauseServingEvents(timing_.busRoundMs);
        if (xpcStatus_ == 2) {
            // Reset before the retry; otherwise the old failure would be taken for the new
            // attempt's answer in the next round.
            xpcStatus_ = 0;
            qvCommunicateClient().connectXPC(result);
        }
        if (--counter <= 0) {
            // Asked again because in the last round the pause or the retry may just have brought
            // the connection up.
            if (xpcStatus_ != 3) {
                invalidEnviromentError();
                return false;
            }
            break;
        }
    }
    return true;
}

// Only the integer 1 counts as launched; a missing entry, a text or another number lets the wizard
// start.
bool AppDelegate::isWizardLaunched() const {
    const QVariant launched = qv::plist::readPlist(suitePath("ResidentNotices/WizardStatus.plist"))
                                  .toMap()
                                  .value(QStringLiteral("WizardLaunched"));
    return qv::plist::variantIsInteger(launched) && launched.toLongLong() == 1;
}

// The order matters: account and store are checked before anything is started, the companions run
// before the bus is tried, and the defaults are registered before they are read. False tells the
// caller not to go on; the alert has been shown by then, or the wizard has taken over.
bool AppDelegate::applicationWillFinishLaunching() {
    // An older manager product being installed cannot happen on this platform: there is none.
    if (!userIsGuestError() || !checkDBVersion()) return false;
    if (!checkAppsIsRunning() || terminating_) return false;
    if (!checkManagerInstalled()) return false;
    registerDefaults();
    readResidentPreferences();
    // The wait for the bus serves events, so a companion can be reported lost during it.
    // terminating_ catches that even when the connection itself succeeded.
    if (!connectBus() || terminating_) return false;
    std::printf("applicationWillFinishLaunching(_:)\n");
    std::fflush(stdout);
    // This may give null; the code below and the later callbacks check for it each time.
    mainController_ = MainController::create(arguments_);
    if (mainController_) {
        // The current mode stays unless the command line named one.
        if (mainController_->options().launchMode) iLaunchMode_ = *mainController_->options().launchMode;
        mainController_->menuMode.condorEzrAdded = env_->isCondorEZRAdd;
        mainController_->menuMode.cloud = qv::Defaults::standard()->boolValue(QStringLiteral("isQcloud"));
        // Set before applicationDidFinishLaunching shows the windows, so the first main window
        // gets its commands bound as well.
        mainController_->onMainWindowCreated = [this](QMainWindow* window) { bindMenu(window); };
    }
    // The profile windows' entry controller, the first user of their store.
    qv::profiles::ScanWindowPrograms scanPrograms;
    scanPrograms.launchedHelperPids = [] {
        QList<pid_t> pids;
        if (const auto helper = qv::preferences::appProcessIdentifier()) pids << *helper;
        if (const auto tool = qv::profiles::QVProfileCommon::appProcessIdentifierForNP()) pids << *tool;
        // The first two lookups give an optional pid, the converter's a plain number, so only a
        // positive one is added.
        if (const pid_t converter = MainMenuController::convertAppProcessIdentifier(); converter > 0)
            pids << converter;
        return pids;
    };
    scanPrograms.launchWizard = [](const QString& mode, QWidget* window) {
        qv::preferences::launchWizardWithMode(mode, window, false);
    };
    scanPrograms.showHomeWindow = [this] {
        if (!mainController_) return;
        mainController_->showMainWindow();
        if (QMainWindow* window = mainController_->mainWC()) qv::appkit::orderFront(window);
    };
    // The account page, as from the menu.
    scanPrograms.openPreferences = [this] {
        env_->dispatchProfile(qv::preferences::PreferencesMainActionCreator::initAction(4, true));
    };
    // Reading and clearing are separate calls: the flag stays set until the scan window says it
    // has shown the new profile.
    scanPrograms.newProfileAdded = [this] { return mainController_ && mainController_->isNewProfileAdd; };
    scanPrograms.newProfileAddedShown = [this] {
        if (mainController_) mainController_->isNewProfileAdd = false;
    };
    scanPrograms.homeWindow = [this]() -> QWidget* {
        return mainController_ ? mainController_->mainWC() : nullptr;
    };
    qv::profiles::installScanWindows(scanPrograms);
    qv::profiles::installDetailWindows();
    // The edit window's transfer from the earlier manager starts the converter for its scanner.
    qv::profiles::installEditWindows([](const QStringList& arguments) {
        // QStringList::value gives an empty string for an absent position, so a short argument
        // list does not read past its end.
        MainMenuController::launchConvertAPP(arguments.value(0), arguments.value(1));
    });
    installProfileUserFolders();
    // The binding takes a reference to this host, so the host is made first and released last.
    profileHost_ = std::make_unique<HomeProfileHost>(*this);
    profiles_ = std::make_unique<qv::profiles::QVProfileStoreBinding>(
        *profileHost_, qv::profiles::QVTaskController::shared(), qvCommunicateClient());
    // Has to follow the binding, whose store the preferences slice joins.
    makePreferencesController();
    // The profile windows' queries and the usage events name the scanner the application works with.
    qv::profiles::ProfileApplicationDelegate::setShared(std::make_shared<HomeProfileApplication>(*this));
    qv::dazu::QVProfileCommon::firstScannerSerial() = []() -> std::optional<QString> {
        const QString serial = qv::profiles::QVProfileCommon::getFirstDeviceSerialNo();
        // An empty serial becomes no value, so readers can tell the absence of a scanner from a
        // name.
        return serial.isEmpty() ? std::nullopt : std::optional(serial);
    };
    // The main window, the tutorial and the re-recognition show the AI controls by the same rule.
    QVTutorialGuideView::showAIControl() = [] { return qv::profiles::QVProfileCommon::isShowAIControl(); };
    // The profile windows' messages read the same rule and the cloud information's values.
    qv::profiles::QVProfileError::Environment messages;
    messages.isShowAIControl = [] { return qv::profiles::QVProfileCommon::isShowAIControl(); };
    // The reader is fetched at each call, so one installed later is used too; an unknown key gives
    // an invalid QVariant.
    messages.qcloudInfo = [](const QString& key) { return qcloudInfoReader()(key).value_or(QVariant()); };
    qv::profiles::QVProfileError::setEnvironment(std::move(messages));
    // Three outcomes follow when the wizard has not run and no manager is installed: no usable
    // wizard lets the start go on, a started wizard ends this process's start, and a wizard that
    // fails to start is remembered for a message.
    if (!isWizardLaunched() && !bNewManagerInstalled_) {
        const auto wizard =
            qv::launch::Registry::shared().program(QString::fromLatin1(QVHOMEWIZARD_BUNDLEID));
        if (!wizard || !isInstalledProgram(wizard->executable)) {
            // Without the wizard the user still gets the main window, with the reason in the log.
            QVLOG_NOTICE("the first-run wizard is not available; the main window opens without it");
            std::printf("the first-run wizard is not available; the main window opens without it\n");
            std::fflush(stdout);
            return true;
        }
        QString error;
        if (qv::launch::launch(*wizard, {QStringLiteral("-setup")}, &error)) {
            terminateApp();
            return false;
        }
        // An installed wizard that does not start is reported on the main window, which opens.
        QVLOG_ERROR("cannot start the setup wizard %s", qPrintable(error));
        std::printf("cannot start the setup wizard: %s\n", qPrintable(error));
        std::fflush(stdout);
        // The Error slice does not exist yet, so the failure is kept here and
        // applicationDidFinishLaunching reports it once the slice is in place.
        wizardLaunchFailed_ = true;
    }
    return true;
}

// The order is fixed by what needs what: cloud document slices before the windows, the error
// presenter before the main window's slices, and the initial state last, when both groups have
// been appended.
void AppDelegate::applicationDidFinishLaunching() {
    if (terminating_) return;
    // The cloud client answers the windows from here on.
    qv::dazu::installHomeCloud();
    auto* defaults = qv::Defaults::standard();
    if (defaults->boolValue(QStringLiteral("IsFirstLaunch")))
        defaults->setValue(QStringLiteral("IsFirstLaunch"), false);
    // This flag falls only in a run whose options include the main window, so a run that opens
    // other windows leaves it for later.
    if (defaults->boolValue(QStringLiteral("isFirstLanuchedBySelf")) && mainController_ &&
        (mainController_->options().options & mainWindow))
        defaults->setValue(QStringLiteral("isFirstLanuchedBySelf"), false);
    SliceRegistrar& slices = sliceRegistrar();
    if (!slices.hasStore()) {
        std::printf("Failed to get store!\n");
        return;
    }
    slices.appendReducers(cloudDocumentSliceKeys());
    if (mainController_) mainController_->showWindows();
    // From here on terminateApp posts a quit to the event loop instead of only setting its flag.
    launched_ = true;
    // The terms-of-use command of this run fetches the country file anew.
    if (const auto& remove = inquiryWindowHooks().removeCachedCountryInfo) remove();
    // The main window's error presenter shows what goes into the Error slice from here on.
    errorRegister_ = std::make_unique<QVHErrorRegister>();
    installBroadcastHandlers();
    if (!slices.appendReducers(mainWindowSliceKeys())) {
        std::printf("Failed to append reducer\n");
        return;
    }
    // Its Error slice now exists: the presenter reports the wizard that did not start.
    if (wizardLaunchFailed_) applicationMenu_->reportError(QStringLiteral("IDS_Error_WizardAppOpenFailed"));
    if (!slices.loadInitialState()) std::printf("Failed to dispatch!\n");
    std::printf("applicationDidFinishLaunching(_:)\n");
    std::fflush(stdout);
}

void AppDelegate::installBroadcastHandlers() {
    // Handlers run on the bus's receive queue: anything for windows goes to the main thread.
    handlers_->install(qvCommunicateClient());
}

// Clears what belongs to this run only, the selected contents and the scanned object IDs, so that
// the next start begins without them. The slices are removed while the bus is still connected,
// then the connection is closed.
void AppDelegate::applicationWillTerminate() {
    auto* defaults = qv::Defaults::standard();
    defaults->setValue(QStringLiteral("SelectedContens"), QVariantList());
    defaults->setValue(QStringLiteral("ScanDataObjectIds"), QVariantList());
    if (sliceRegistrar().hasStore() && !sliceRegistrar().removeReducers(reducersRemovedOnQuit()))
        std::printf("Failed to removeReducers!\n");
    qvCommunicateClient().invlidationConnection();
    // The re-recognition of cards and receipts may have started the image framework here.
    QVHOcrController::qvSvcImgFrameworkReset();
    // The tutorial's switch goes off for the next start.
    if (env_->tutorialSwitch()) env_->setTutorialSwitch(false);
    std::printf("applicationWillTerminate(_:)\n");
    std::fflush(stdout);
}

// Shows the alert once and ends the application. With a visible main window this returns at once
// and the termination follows the answer to the sheet; otherwise it blocks until the alert is
// closed. Start-up callers therefore return false themselves.
void AppDelegate::invalidEnviromentError() {
    if (invalidEnvironmentShown_) return;
    // Set before the alert appears, because the alert serves events and another companion may be
    // reported lost while it is open.
    invalidEnvironmentShown_ = true;
    const QString key = QStringLiteral("IDS_Error_Invalid_Enviroment");
    qv::appkit::Alert alert{key,
                            localizedString(QStringLiteral("IDS_Default_Window_Name")),
                            localizedString(key),
                            {localizedString(QStringLiteral("IDS_Title_Button_OK"))},
                            1,
                            {}};
    QWidget* window = mainController_ ? mainController_->mainWC() : nullptr;
    if (window && window->isVisible()) {
        qv::appkit::AlertPresenter::current().showSheet(window, alert, [this](int) { terminateApp(); });
        return;
    }
    qv::appkit::AlertPresenter::current().runModal(alert);
    terminateApp();
}

// Before the launch is complete there is only the flag, which the start-up steps test. Afterwards
// the quit is queued, so the handler that asked for it can finish first.
void AppDelegate::terminateApp() {
    terminating_ = true;
    if (launched_) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

// Understands two lines, "reopen" and "open " followed by a URL; everything else is ignored.
void AppDelegate::handleForwardedMessage(const QByteArray& line) {
    if (line == "reopen") {
        applicationShouldHandleReopen();
        return;
    }
    if (!line.startsWith("open ")) return;
    // Position 5 is the first character after "open ". The text "open abc" holds a valid relative
    // URL but no scheme, so it is dropped by the next test.
    const QUrl url(QString::fromUtf8(line.mid(5)), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return;
    // A sign-in reply carries a one-time code: it goes to the window waiting for its state only,
    // never onto the bus.
    if (url.scheme() == QLatin1String(qv::profiles::scanwindow::kSignInScheme)) {
        qv::profiles::scanwindow::SignInReplyRouter::shared().deliver(url.toString(QUrl::FullyEncoded));
        return;
    }
    // Whoever handles other returns takes the URL from here.
    qv::notify::postNotification(QString::fromLatin1(kUrlNotification),
                                 {{QStringLiteral("object"), url.toString(QUrl::FullyEncoded)}});
}

// False in each case. A hidden main window is shown only after the launch is complete; the check
// for other programs is queued so that it runs after this request has been handled.
bool AppDelegate::applicationShouldHandleReopen() {
    QTimer::singleShot(0, this, [this] { bringExtAppFront(); });
    if (!mainController_ || !launched_) return false;
    QMainWindow* window = mainController_->mainWC();
    if (!window || !window->isVisible()) mainController_->showMainWindow();
    return false;
}

void AppDelegate::applicationDidBecomeActive() {
    QTimer::singleShot(0, this, [this] { bringExtAppFront(); });
}

// Decides whether the main window may take input. While the firmware updater, the converter or the
// wizard runs, it is disabled and the end of that program is watched; when none runs, it is
// enabled and activated. It runs on reopening, on activation and when the watched program ends.
void AppDelegate::bringExtAppFront() {
    // The outside editors' hand-off brings its editor forward first; it has none open here.
    auto& registry = qv::launch::Registry::shared();
    auto running = [&](const char* bundleId) -> pid_t {
        const auto program = registry.program(QString::fromLatin1(bundleId));
        return program ? qv::launch::runningPid(*program) : 0;
    };
    const pid_t wizard = running(QVHOMEWIZARD_BUNDLEID);
    // A running wizard that lets the user go on leaves everything as it is, even if the converter
    // or the updater runs too.
    if (wizard > 0 && isWizardLetsUse_) return;
    const pid_t firmware = running(QUELTQVFIRMWAREUPDATE_BUNDLEID);
    const pid_t converter = running(QVHCONVERTER_BUNDLEID);
    QMainWindow* window = mainController_ ? mainController_->mainWC() : nullptr;
    const MainWindowHooks& cover = mainWindowHooks();
    // The hooks stand in for Qt's enabled state where they are set. Both helpers use window
    // without a check, so call them only after testing it.
    auto isEnabled = [&] { return cover.isEnabled ? cover.isEnabled(window) : window->isEnabled(); };
    auto setEnable = [&](bool on) {
        if (cover.setEnable)
            cover.setEnable(window, on);
        else
            window->setEnabled(on);
    };
    // With no updater, a converter at pid 812 and a wizard at 640, the converter is chosen.
    const char* target = firmware > 0    ? QUELTQVFIRMWAREUPDATE_BUNDLEID
                         : converter > 0 ? QVHCONVERTER_BUNDLEID
                         : wizard > 0    ? QVHOMEWIZARD_BUNDLEID
                                         : nullptr;
    if (target) {
        // The main window stays disabled while the other program works for the user; raising
        // another program's windows is left to the window manager.
        if (window && isEnabled()) setEnable(false);
        // Must keep the same order of preference as the choice of target, or the process watched
        // would not be the one named.
        const pid_t pid = firmware > 0 ? firmware : converter > 0 ? converter : wizard;
        watchProgramEnd(pid);
        std::printf("bringing forward %s %d\n", target, int(pid));
        std::fflush(stdout);
        return;
    }
    // Acts only on a disabled window, so ordinary activations do not raise it again.
    if (window && !isEnabled()) {
        setEnable(true);
        window->activateWindow();
        std::printf("main window enabled\n");
        std::fflush(stdout);
    }
}

void AppDelegate::watchProgramEnd(pid_t pid) {
    // Each activation comes back here while the program runs, so a watch that already covers this
    // pid is kept.
    if (pid == watchedProgram_ && programEnd_) return;
    delete programEnd_;
    programEnd_ = nullptr;
    watchedProgram_ = 0;
    // A pidfd turns readable when the process has ended; a pid reused later is never taken for it.
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return; // gone already, or no pidfd: the next activation looks again
    watchedProgram_ = pid;
    programEnd_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(programEnd_, &QSocketNotifier::activated, this, [this, fd] {
        programEnd_->setEnabled(false);
        // Deleted later because this code runs inside the notifier's own signal. Both fields are
        // cleared before bringExtAppFront, which may set up a watch for the next program.
        programEnd_->deleteLater();
        programEnd_ = nullptr;
        watchedProgram_ = 0;
        ::close(fd);
        bringExtAppFront();
    });
}

// More than a question: if something is open, it also switches the tutorial off.
bool AppDelegate::checkWindowSheetIsExist() {
    QWidget* window = mainController_ ? mainController_->mainWC() : nullptr;
    bool exists = QApplication::activeModalWidget() != nullptr;
    if (window) {
        const QList<QDialog*> sheets = qv::appkit::SheetRegistry::shared().sheets(window);
        // A single invisible cover does not count, but a cover together with a second sheet does.
        // With only the cover up and no modal widget active, the result is false.
        if (sheets.size() > 1) exists = true;
        // The main window's cover is a sheet that shows nothing.
        for (QDialog* sheet : sheets)
            if (!sheet || (sheet->windowOpacity() != 0.0 && !sheet->property("qvInvisibleSheet").toBool()))
                exists = true;
    }
    if (exists) env_->setTutorialSwitch(false);
    return exists;
}

// Gives the focus once in the life of the delegate. A provider that has no view yet leaves the
// chance open for a later call.
void AppDelegate::makeFirstResponderIfNeeds(const std::function<QWidget*()>& provider) {
    if (finishedInitFirstResponder_ || !provider) return;
    QWidget* view = provider();
    if (!view) return;
    finishedInitFirstResponder_ = true;
    if (mainController_ && mainController_->mainWC()) view->setFocus(Qt::OtherFocusReason);
}

// Runs for each main window created and replaces the menu controller with one for the new menu
// bar. The callbacks read menuController_ when they are called, so they find the current one.
void AppDelegate::bindMenu(QMainWindow* window) {
    menuController_ = std::make_unique<MainMenuController>(*env_, window->menuBar());
    // Each item goes to the object that answers its command: the menu controller, the delegate's
    // own commands, or the responder chain.
    bindMainMenu(
        window->menuBar(),
        [this](QAction* item) {
            const QString action = item->objectName();
            // Checking and performing ask for the owner in the same order, so the object that
            // enabled an item is also the one that carries it out.
            if (MainMenuController::handles(action)) return menuController_->validateUserInterfaceItem(item);
            if (ApplicationMenu::handles(action)) return applicationMenu_->validateUserInterfaceItem(item);
            return qv::appkit::CommandRouter::shared().validate(action, item);
        },
        [this](QAction* item) {
            const QString action = item->objectName();
            if (MainMenuController::handles(action))
                menuController_->perform(item);
            else if (ApplicationMenu::handles(action))
                applicationMenu_->perform(item);
            else
                qv::appkit::CommandRouter::shared().send(action, nullptr, item);
        });
}

// Adds a Profile menu to a window of its own, but only if the window has a layout without a menu
// bar and its responder answers at least one command of that menu. The menu bar test also makes a
// second call harmless.
void AppDelegate::giveProfileMenu(QWidget* window) {
    QLayout* layout = window ? window->layout() : nullptr;
    if (!layout || layout->menuBar()) return;
    qv::appkit::Responder* responder = qv::appkit::attachedResponder(window);
    if (!responder) return;
    const QString profileMenu = QStringLiteral("1");
    bool answers = false;
    for (const MenuItemSpec& item : mainMenuSpec())
        if (QString::fromLatin1(item.path).startsWith(profileMenu + u'/') &&
            responder->respondsToCommand(QString::fromLatin1(item.action)))
            answers = true;
    if (!answers) return;
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("profileMenuBar"));
    buildMainMenu(bar, profileMenu);
    mainMenuTitleLanguageUpdate(bar, mainController_ ? mainController_->menuMode : MenuModeState{});
    // Copy names why it is unavailable in its tool tip.
    if (QAction* menu = menuItem(bar, profileMenu); menu && menu->menu())
        menu->menu()->setToolTipsVisible(true);
    // The window's own commands, then the menu controller's; the scan window's commands stay with the
    // scan window, which takes no input while this window runs.
    const QPointer<QWidget> start(window);
    // True only if the router, starting from this window, ends at the window's own responder. The
    // guarded pointer turns null when the window is destroyed, and the answer is then false.
    const auto ownTarget = [start](const QString& action) {
        return start && qv::appkit::attachedResponder(start) &&
               qv::appkit::CommandRouter::shared().target(action, start) ==
                   qv::appkit::attachedResponder(start);
    };
    bindMainMenu(
        bar,
        [this, start, ownTarget](QAction* item) {
            const QString action = item->objectName();
            if (ownTarget(action)) return qv::appkit::CommandRouter::shared().validate(action, item, start);
            // An item neither side answers for is disabled, and so is one that reaches the menu
            // controller before any main window has created it.
            return MainMenuController::handles(action) && menuController_ &&
                   menuController_->validateUserInterfaceItem(item);
        },
        [this, start, ownTarget](QAction* item) {
            const QString action = item->objectName();
            if (ownTarget(action))
                qv::appkit::CommandRouter::shared().send(action, start, item);
            else if (MainMenuController::handles(action) && menuController_)
                menuController_->perform(item);
        });
    // Attached last, once it is filled and bound; the test at the top finds it from then on.
    layout->setMenuBar(bar);
}

namespace {

// The Profile menu's commands of the scan window, and the open request of those that open it.
std::optional<qint64> scanWindowCommand(const QString& command) {
    // 0 marks a command that is known but cannot open the scan window itself. "addByMenu:" gives
    // 5, "importExportProfileAction:" gives 0, and an unknown command gives no value.
    static const QHash<QString, qint64> commands{
        {QStringLiteral("addProfile:"), 5},
        {QStringLiteral("addByMenu:"), 5},
        {QStringLiteral("editByMenu:"), 4},
        {QStringLiteral("importExportProfileAction:"), 0},
    };
    const auto it = commands.constFind(command);
    return it == commands.cend() ? std::nullopt : std::optional(*it);
}

} // namespace

// Gives the scan window's responder only while that window is visible and answers the command.
// Null tells the caller to open the window or to refuse.
qv::appkit::Responder* AppDelegate::scanWindowResponder(const QString& command) const {
    qv::profiles::QVProfileMainController* profiles = mainProfileController();
    if (!profiles) return nullptr;
    QWidget* window = profiles->scanController()->window();
    if (!window || !window->isVisible()) return nullptr;
    qv::appkit::Responder* responder = qv::appkit::attachedResponder(window);
    return responder && responder->respondsToCommand(command) ? responder : nullptr;
}

// Says yes even while the scan window is closed; whether the command can be used at that moment is
// decided by validateCommand.
bool AppDelegate::respondsToCommand(const QString& command) const {
    return command == QLatin1String("terminate:") || scanWindowCommand(command).has_value();
}

void AppDelegate::performCommand(const QString& command) {
    performCommandFrom(command, nullptr);
}

// A visible scan window gets the command first, import and export included. Without one, a
// non-zero request opens it, provided the profile controller exists and the application menu
// permits it; otherwise nothing happens.
void AppDelegate::performCommandFrom(const QString& command, QAction* sender) {
    if (command == QLatin1String("terminate:")) return terminateApp();
    const auto openID = scanWindowCommand(command);
    if (!openID) return;
    if (qv::appkit::Responder* scan = scanWindowResponder(command))
        return scan->performCommandFrom(command, sender);
    if (*openID != 0 && mainProfileController() && applicationMenu_->mayOpenScanWindow())
        applicationMenu_->openScanWindowFor(*openID);
}

// Follows the same path as performCommandFrom, so an enabled item has somewhere to go, and adds
// the tutorial's block when the window would have to be opened. "terminate:" is not in the table
// and stays enabled.
bool AppDelegate::validateCommand(const QString& command, QAction* item) {
    const auto openID = scanWindowCommand(command);
    if (!openID) return true;
    if (qv::appkit::Responder* scan = scanWindowResponder(command))
        return scan->validateCommand(command, item);
    // Export and import need the scan window's scanner list.
    return *openID != 0 && mainProfileController() && !env_->tutorialBlocks(command) &&
           applicationMenu_->mayOpenScanWindow();
}

} // namespace qv::dazu::app
