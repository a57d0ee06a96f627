/*
 * Decides whether a main menu item may show or trigger, and carries out its command once it does.
 * Validation and actions both start from the action name in the item's objectName and read the
 * same two sources: the user defaults and the MenuEnvironment, whose base class supplies neutral
 * answers. Validation also has side effects, since it refreshes check marks and hidden states on
 * the menu bar. Commands end as posted notes, changed defaults, store dispatches, a converter
 * launch or a folder request. A folder request opens a progress window under its session id, and
 * its reply may lead to a second request that deletes entries for files not found.
 */
#include "MainMenuController.h"

#include "Companions.h"
#include "HomeEnvironment.h"
#include "MainMenu.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"

#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/state/FileActions.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QMenuBar>

#include <cstdio>
#include <memory>
#include <mutex>

namespace qv::dazu::app {

namespace {

QVariant defaultValue(const char* key) {
    return qv::Defaults::standard()->value(QLatin1String(key));
}
// A value that is absent or not an integer gives nullopt rather than 0, so a comparison such as
// defaultInt(key) == 3 fails instead of matching by accident.
std::optional<qint64> defaultInt(const char* key) {
    return qv::plist::variantIsInteger(defaultValue(key)) ? qv::plist::variantAsInteger(defaultValue(key))
                                                          : std::nullopt;
}
// Accepts a stored Bool and nothing else: an integer 1 or a string "true" reads as nullopt, and
// each caller decides what that means.
std::optional<bool> defaultBool(const char* key) {
    const QVariant v = defaultValue(key);
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}
std::optional<QVariantMap> sidebarItem() {
    const QVariant v = defaultValue("SidebarSelectedItem");
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}
// 0 stands for no usable selection, whether the item, its type entry or an integer value is
// lacking; folderTypeOf(0) then sets no flag at all.
int sidebarItemType() {
    const auto item = sidebarItem();
    return item
               ? int(qv::plist::variantAsInteger(item->value(QStringLiteral("SelectedItemType"))).value_or(0))
               : 0;
}
// An empty optional matches nothing, so the rules built on this turn an item off when their
// setting has never been stored.
bool oneOf(std::optional<qint64> v, std::initializer_list<int> values) {
    if (!v) return false;
    for (int value : values)
        if (*v == value) return true;
    return false;
}
// The flush makes the line appear at once even when stdout is a pipe or file, where it would
// otherwise wait in the buffer.
void printLine(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

constexpr char kFolderId[] = "SelectedItemObjID";
// Progress window types. runProgressWindow and the progress handler of the same request must be
// given the same number.
constexpr int kProgressAddFile = 5;
constexpr int kProgressRemoveFile = 8;
constexpr int kProgressUpdateFolder = 14;
// Shown when a failed reply names no session or carries a code that isQVHErrorCode does not
// accept.
constexpr int kOtherError = 61;

// Guards the process id below, which is written by launchConvertAPP and read by
// convertAppProcessIdentifier.
std::mutex g_converterMutex;
// 0 until the first successful launch, then the id from the latest one.
pid_t g_convertAppProcessIdentifier = 0;

} // namespace

// Fallback values by setting key, used by deploymentSetting when the defaults hold nothing for
// that key. A new setting without an entry here reads as an invalid QVariant until it is stored.
QVariantMap deploymentDefaults() {
    using namespace DeploymentSetting;
    return {
        {QLatin1String(SupportSite), QStringLiteral("https://support.quelt.example")},
        {QLatin1String(MakerSite), QStringLiteral("https://www.quelt.example")},
        {QLatin1String(MakerHosts),
         QStringList{QStringLiteral("www.quelt.example"), QStringLiteral("support.quelt.example")}},
        {QLatin1String(CountryInfoURL), QStringLiteral("https://www.quelt.example/quvindra/countryinfo.xml")},
        {QLatin1String(ServiceStatusHostJP), QStringLiteral("status-jp.quelt.example")},
        {QLatin1String(ServiceStatusHostEU), QStringLiteral("status-eu.quelt.example")},
        {QLatin1String(ServiceStatusHostUS), QStringLiteral("status-us.quelt.example")},
    };
}

// A stored value wins as soon as it is valid, so even a stored empty string replaces the built-in
// one.
QVariant deploymentSetting(const char* key) {
    const QVariant stored = qv::Defaults::standard()->value(QLatin1String(key));
    return stored.isValid() ? stored : deploymentDefaults().value(QLatin1String(key));
}

// Sorts a sidebar type number into its group. For example 2 is a folder, 13 is scan history, 20 is
// an index view, and 5 falls through to smart view; 0 leaves all flags false, including
// bCheckSuccess.
FolderType folderTypeOf(int t) {
    FolderType f;
    f.bFolder = t >= 1 && t <= 3;
    f.bRecentOpen = t == 11;
    f.bInTrash = t == 12;
    f.bScanHistory = t == 13 || t == 27;
    f.bIndexView = t == 20 || t == 21 || t == 25;
    // The smart view is whatever the other groups leave over, so the flags above must be set
    // first. A new group has to be excluded here too, or its numbers count as both.
    f.bSmartView = !f.bFolder && !f.bRecentOpen && !f.bInTrash && !f.bScanHistory && !f.bIndexView && t != 0;
    f.bCheckSuccess = t != 0;
    return f;
}

// ---- the environment's neutral defaults ------------------------------------------------------

QWidget* MenuEnvironment::applicationMainWindow() {
    // With this and homeMainWindow null, the window comparison in validateUserInterfaceItem
    // passes, while actions that need the home window, such as importFiles, stop early.
    return nullptr;
}
QWidget* MenuEnvironment::homeMainWindow() {
    return nullptr;
}
bool MenuEnvironment::windowHasSheet(QWidget*) {
    return false;
}
bool MenuEnvironment::anyWindowHasSheet() {
    return false;
}
bool MenuEnvironment::modalWindowRuns() {
    return false;
}
bool MenuEnvironment::tutorialBlocks(const QString&) {
    return false;
}
bool MenuEnvironment::scannerListed() {
    return false;
}
// Reads the status file anew on each call, so the answer follows changes made to it between two
// validations. Only an integer 1 means scanning; an absent or differently typed ScanStatus means
// no scan.
bool MenuEnvironment::isScanningStatus() {
    const QString path = QString::fromStdString(qv::paths::suiteSupportDir()) +
                         QStringLiteral("/ResidentNotices/ResidentStatus.plist");
    const QVariant status = qv::plist::readPlist(path).toMap().value(QStringLiteral("ScanStatus"));
    return qv::plist::variantIsInteger(status) && status.toLongLong() == 1;
}
// The wizard must be both registered and have a live process id; an unregistered program counts as
// not running.
bool MenuEnvironment::wizardRunning() {
    const auto wizard = qv::launch::Registry::shared().program(QString::fromLatin1(QVHOMEWIZARD_BUNDLEID));
    return wizard && qv::launch::runningPid(*wizard) > 0;
}
std::optional<QVariantMap> MenuEnvironment::storeState() {
    return std::nullopt;
}
bool MenuEnvironment::isDataSync() {
    return defaultBool("isDataSync").value_or(false);
}
QVariantList MenuEnvironment::selectedFiles() {
    return {};
}
bool MenuEnvironment::isSearching() {
    return false;
}
bool MenuEnvironment::hasCloudAccount() {
    return false;
}
bool MenuEnvironment::isOKForContentsToExport() {
    return true;
}
bool MenuEnvironment::validateBeforeDataSync() {
    return false;
}
bool MenuEnvironment::isLocalPCSyncedContent(const QVariantList&) {
    return false;
}
// One file without a path is enough for true, and an entry that is not a map counts as such a
// file. An empty list gives false, so callers have to check the size themselves.
bool MenuEnvironment::selectionHasContentWithoutPath(const QVariantList& files) {
    for (const QVariant& f : files)
        if (f.toMap().value(QStringLiteral("fullPath")).toString().isEmpty()) return true;
    return false;
}
bool MenuEnvironment::hasAIOcrContent(const QVariantList&) {
    return false;
}
// Asks for a readable file, so one that exists but may not be read fails as well.
bool MenuEnvironment::contentFileExists(const QVariantMap& file) {
    const QString path = file.value(QStringLiteral("fullPath")).toString();
    return !path.isEmpty() && QFileInfo(path).isReadable();
}
bool MenuEnvironment::isAIDBUpdating() {
    return false;
}
// value(0) gives an empty string when the list is empty, which the "ja" test of the receipt item
// then treats as not Japanese.
QString MenuEnvironment::firstPreferredLanguage() {
    const QStringList languages = QLocale().uiLanguages();
    return languages.value(0);
}
// The base version drops the callback without calling it, so importFiles ends there unless a
// derived class overrides this.
void MenuEnvironment::chooseFilesToImport(std::function<void(const QStringList&)>) {}
bool MenuEnvironment::filesAllowed(const QStringList&) {
    return true;
}
void MenuEnvironment::runProgressWindow(int, const QString&) {}
void MenuEnvironment::setProgressInfo(int, const QVariantMap&, const QString&) {}
// The button callback is dropped here too, so with the base class the question about files not
// found never leads to a deletion.
void MenuEnvironment::showSheetAlert(const QString&, const QString&, const QStringList&, int,
                                     std::function<void(int)>) {}
bool MenuEnvironment::openURL(const QUrl&) {
    return false;
}
QVariantMap MenuEnvironment::objectIDsEditedByScanTo() {
    return {};
}
void MenuEnvironment::fileListOperation(const QString&, const QVariantList&) {}
void MenuEnvironment::showMsgForSyncingData() {}
void MenuEnvironment::openImportExportWindow() {}
void MenuEnvironment::collectLog() {}

// ---- the controller ------------------------------------------------------------------------------

MainMenuController::MainMenuController(MenuEnvironment& env, QMenuBar* bar, QObject* parent)
    : QObject(parent), env_(env), bar_(bar) {}

// The names that handles() accepts. Each has a branch in perform, compared as exact text including
// the colon, so a new command must be added in both places.
const QStringList& MainMenuController::actions() {
    static const QStringList list = {
        QStringLiteral("openMainWindow:"),
        QStringLiteral("summaryModeShowAction:"),
        QStringLiteral("dataModeShowAction:"),
        QStringLiteral("thumbnailShowAction:"),
        QStringLiteral("search:"),
        QStringLiteral("updateAllFolder:"),
        QStringLiteral("updateCurrentFolder:"),
        QStringLiteral("importFiles:"),
        QStringLiteral("importOrExportData:"),
        QStringLiteral("metaViewShowOrHide:"),
        QStringLiteral("sortFiles:"),
        QStringLiteral("sortModeChange:"),
        QStringLiteral("fileFavourite:"),
        QStringLiteral("removeAllFromTrash_MainMenu:"),
        QStringLiteral("preferences:"),
        QStringLiteral("dataTransfer_All:"),
        QStringLiteral("dataTransfer_Manager:"),
        QStringLiteral("dataTransfer_Organizer:"),
        QStringLiteral("dataTransfer_Nomiro:"),
        QStringLiteral("dataTransfer_Receipt:"),
        QStringLiteral("dataTransfer_Log:"),
        QStringLiteral("QcloudDataUpdate:"),
        QStringLiteral("qCloudServiceStatus:"),
        QStringLiteral("dataSyncSortFiles:"),
        QStringLiteral("dataSyncSortModeChange:"),
        QStringLiteral("dataSyncAction:"),
        QStringLiteral("dataSyncRemoveAction:"),
        QStringLiteral("dataSyncOrgShowAction:"),
        QStringLiteral("dataSyncImageSave:"),
        QStringLiteral("revealFileInFinder:"),
        QStringLiteral("collectLog:"),
    };
    return list;
}

bool MainMenuController::handles(const QString& action) {
    return actions().contains(action);
}

void MainMenuController::post(const char* name, const QVariant& object, const QVariantMap& userInfo) {
    env_.post(QString::fromLatin1(name), object, userInfo);
}

// Does nothing without a bar or when the path leads to no item, so validation can run before the
// menu is built or on a reduced one.
void MainMenuController::setChecked(const char* path, bool on) {
    if (!bar_) return;
    if (QAction* a = menuItem(bar_, QString::fromLatin1(path))) {
        // A QAction shows a check mark only while it is checkable, so this comes before the state
        // is set.
        a->setCheckable(true);
        a->setChecked(on);
    }
}

void MainMenuController::setHidden(const char* path, bool hidden) {
    if (!bar_) return;
    if (QAction* a = menuItem(bar_, QString::fromLatin1(path))) a->setVisible(!hidden);
}

// Checks run from the general to the particular: blocking sheets, the tutorial, two actions with
// rules of their own, the window state, and last the rule of the action. The steps in between
// change the menu and post notes, so moving an early return also changes which of these side
// effects happen.
bool MainMenuController::validateUserInterfaceItem(QAction* item) {
    const QString action = item ? item->objectName() : QString();
    // Set before the first return so that the item's visibility is refreshed even while a sheet
    // blocks the menu. It shows when a scanner is listed and the manager is not installed.
    setHidden("8/12", !(env_.scannerListed() && !env_.managerInstalled()));
    // While the home window exists, a sheet on it or a running modal window turns off whichever
    // item is being validated, with or without an action.
    if (QWidget* home = env_.homeMainWindow(); home && (env_.windowHasSheet(home) || env_.modalWindowRuns()))
        return false;
    if (!action.isEmpty() && env_.tutorialBlocks(action)) return false;
    setHidden("4/12", true);
    post("closeDataSyncPopover");
    // These two are decided before the windows are compared, so they can stay enabled when the
    // active window is not the home window.
    if (action == QLatin1String("collectLog:")) return validateBeforeCollectLog();
    if (action == QLatin1String("preferences:")) return validateBeforePreferences();
    QWidget* w = env_.applicationMainWindow();
    QWidget* m = env_.homeMainWindow();
    // Without a main controller, any application main window turns the item off. With one, the two
    // windows must be the same or both be absent: a home window behind a null application window,
    // for instance, gives false.
    if (!env_.hasMainController()) {
        if (w) return false;
    } else if (bool(w) != bool(m) || (w && m && w != m)) {
        return false;
    }
    post("CloseAddLabelPopoverForMetaNotification");
    // Items without an action name have no rule and stay enabled once the checks above pass.
    if (action.isEmpty()) return true;
    return validateAction(action, item);
}

// The rule for each action name; a name not listed here falls through to true. The folder flags
// come from the current sidebar selection, so they are worked out anew on each validation.
bool MainMenuController::validateAction(const QString& a, QAction*) {
    auto is = [&](const char* name) { return a == QLatin1String(name); };
    const FolderType folder = folderTypeOf(sidebarItemType());
    if (is("search:")) return validateBeforeSearchAction();
    if (is("importFiles:")) return folder.bFolder && !env_.isSearching();
    // View mode tags are 0 for summary, 1 for data and 2 for thumbnail, as perform writes them.
    // Each item lists the other two, which turns off the mode already in use.
    if (is("summaryModeShowAction:")) return viewModeRule({1, 2});
    if (is("dataModeShowAction:")) return viewModeRule({0, 2});
    if (is("thumbnailShowAction:")) return viewModeRule({0, 1});
    if (is("sortFiles:")) return validateBeforeSortAction();
    if (is("fileFavourite:")) return validateBeforeFavouriteAction();
    // Updating all folders also needs a folder to be selected, although perform does not use the
    // selection for it.
    if (is("updateCurrentFolder:") || is("updateAllFolder:")) return folder.bFolder;
    if (is("sortModeChange:")) return validateBeforeSortModeChange();
    if (is("dataTransfer_Receipt:")) return validateBeforeDataTransfer_Receipt();
    if (is("qCloudServiceStatus:")) return env_.hasCloudAccount();
    // Comparing the optional with true lets an absent isQcloud count as not cloud.
    if (is("importOrExportData:")) return defaultBool("isQcloud") != true && env_.isOKForContentsToExport();
    if (is("revealFileInFinder:")) return validateBeforeRevealFileInFinder();
    if (is("dataSyncSortModeChange:")) return validateBeforeDataSyncSortModeChange();
    if (is("dataSyncSortFiles:")) return validateBeforeDataSyncSortAction();
    if (is("dataSyncAction:")) return env_.validateBeforeDataSync();
    if (is("dataSyncRemoveAction:") || is("dataSyncImageSave:")) return !env_.selectedFiles().isEmpty();
    if (is("dataSyncOrgShowAction:")) {
        const QVariantList files = env_.selectedFiles();
        return files.size() == 1 && env_.isLocalPCSyncedContent(files);
    }
    return true;
}

bool MainMenuController::validateBeforeCollectLog() {
    return noScanAndNoProfileWindow(env_);
}

// True when no scan is under way in the store and no profile window is open. It fails closed:
// without a state, or with a ScanState that is not a map, the answer is false.
bool noScanAndNoProfileWindow(MenuEnvironment& env_) {
    const auto state = env_.storeState();
    if (!state) return false;
    const QVariant scanState = state->value(QStringLiteral("ScanState"));
    if (scanState.typeId() != QMetaType::QVariantMap) return false;
    const QVariant scan = scanState.toMap().value(QStringLiteral("Scan"));
    // A Scan entry that is absent or not a map means no scan. Inside it, the type of the two
    // entries decides and not their value, so an integer 0 blocks as well.
    if (scan.typeId() == QMetaType::QVariantMap) {
        const QVariantMap s = scan.toMap();
        if (qv::plist::variantIsInteger(s.value(QStringLiteral("scanningInfo"))) ||
            qv::plist::variantIsInteger(s.value(QStringLiteral("scanningSheetsInfo"))))
            return false;
    }
    // Windows are counted only when there is a profile controller; without one the check passes.
    if (env_.hasProfileController()) return env_.openedProfileWindows() == 0;
    return true;
}

bool MainMenuController::validateBeforePreferences() {
    // Scanning is taken from the status file here, not from the store state that
    // noScanAndNoProfileWindow reads.
    return !env_.anyWindowHasSheet() && !env_.isScanningStatus() && !env_.wizardRunning();
}

bool MainMenuController::validateBeforeSearchAction() {
    if (defaultBool("isQcloud") == true) return false;
    // Index views (20, 21, 25) cannot be searched in list modes 0 to 2. Type 20 with mode 1 gives
    // false, while type 20 with mode 3, or with no stored mode, gives true.
    if (oneOf(sidebarItem()
                  ? qv::plist::variantAsInteger(sidebarItem()->value(QStringLiteral("SelectedItemType")))
                  : std::nullopt,
              {20, 21, 25}) &&
        oneOf(defaultInt("currentIndexListModeTagKey"), {0, 1, 2}))
        return false;
    return true;
}

// In data sync the sync view mode alone decides. Otherwise list mode 3 is required too: with list
// mode 3 and view mode 0, {1, 2} fails and {0, 2} passes. An absent view mode fails in both cases.
bool MainMenuController::viewModeRule(std::initializer_list<int> allowed) {
    if (env_.isDataSync()) return oneOf(defaultInt("dataSyncCurrentViewModeTag"), allowed);
    return defaultInt("currentIndexListModeTagKey") == 3 && oneOf(defaultInt("currentViewModeTag"), allowed);
}

bool MainMenuController::validateBeforeSortAction() {
    // Both marks are cleared and then set before any return, so they are right even when the item
    // ends up disabled. Without a stored direction neither is checked.
    setChecked("5/5/4", false);
    setChecked("5/5/5", false);
    if (const auto ascending = defaultBool("ascendingTag")) setChecked(*ascending ? "5/5/4" : "5/5/5", true);
    // Recently opened files (11) and scan history (13, 27) cannot be re-sorted.
    if (oneOf(sidebarItemType(), {11, 13, 27})) return false;
    // View mode 1, the data mode, is left out, so the sort items work in summary and thumbnail
    // views.
    return defaultInt("currentIndexListModeTagKey") == 3 && oneOf(defaultInt("currentViewModeTag"), {0, 2});
}

bool MainMenuController::validateBeforeFavouriteAction() {
    const int kind = sidebarItemType();
    if (oneOf(kind, {11, 13, 27})) return false;
    const auto mode = defaultInt("currentIndexListModeTagKey");
    // List mode 3, or none stored, allows every kind that got past the check above. Other modes
    // rule out just the index views: kind 20 with mode 1 is refused, kind 2 with mode 1 is
    // allowed.
    if (!mode || *mode == 3) return true;
    return !oneOf(kind, {20, 21, 25});
}

bool MainMenuController::validateBeforeSortModeChange() {
    // Check marks last between validations, so all four are cleared before the current one is set;
    // otherwise an earlier sort key would stay marked beside the new one.
    for (const char* path : {"5/5/0", "5/5/1", "5/5/2", "5/5/3"})
        setChecked(path, false);
    const int kind = sidebarItemType();
    // Scan history marks the first entry whatever SortKey says, and recently opened files (11) get
    // no mark. For other kinds an unknown or non-string key leaves all four clear.
    if (kind == 13 || kind == 27) {
        setChecked("5/5/0", true);
    } else if (kind != 11) {
        const QVariant key = defaultValue("SortKey");
        const QString k = key.typeId() == QMetaType::QString ? key.toString() : QString();
        if (k == QLatin1String("scanInfo.createDate"))
            setChecked("5/5/0", true);
        else if (k == QLatin1String("modifiedDate"))
            setChecked("5/5/1", true);
        else if (k == QLatin1String("draftDate"))
            setChecked("5/5/2", true);
        else if (k == QLatin1String("title"))
            setChecked("5/5/3", true);
    }
    // A stored sort mode other than 0 turns the item off; an absent one passes, unlike the list
    // mode below, which must be present and equal 3.
    if (const auto sortMode = defaultInt("currentSortModeKey"); sortMode && *sortMode != 0) return false;
    return defaultInt("currentIndexListModeTagKey") == 3 && oneOf(defaultInt("currentViewModeTag"), {0, 2});
}

// A preferred language such as "ja" or "ja-JP" both hides and disables the item. setHidden runs in
// either case, so the item comes back when the language changes.
bool MainMenuController::validateBeforeDataTransfer_Receipt() {
    const bool japanese = env_.firstPreferredLanguage().startsWith(QLatin1String("ja"));
    setHidden("8/5/3", japanese);
    return !japanese;
}

bool MainMenuController::validateBeforeRevealFileInFinder() {
    if (folderTypeOf(sidebarItemType()).bInTrash) return false;
    const QVariantList files = env_.selectedFiles();
    // The size test must stay ahead of files.first() below, which needs a non-empty list. An empty
    // selection passes the path test and is stopped here.
    if (env_.selectionHasContentWithoutPath(files) || files.size() != 1 || env_.hasAIOcrContent(files))
        return false;
    return env_.contentFileExists(files.first().toMap());
}

bool MainMenuController::validateBeforeDataSyncSortModeChange() {
    // The position in this array is the stored dataSyncSortKey, so the order of the paths matters.
    static const char* const paths[] = {"5/10/0", "5/10/1", "5/10/2", "5/10/3"};
    for (const char* path : paths)
        setChecked(path, false);
    // The range check keeps a stored key from indexing outside the four paths; a key of 7 leaves
    // them all unchecked.
    if (const auto key = defaultInt("dataSyncSortKey"); key && *key >= 0 && *key <= 3)
        setChecked(paths[*key], true);
    return oneOf(defaultInt("dataSyncCurrentViewModeTag"), {0, 2});
}

bool MainMenuController::validateBeforeDataSyncSortAction() {
    // Same pattern as validateBeforeSortAction, but on the data sync submenu and its own direction
    // setting. The result does not depend on the sidebar or the list mode.
    setChecked("5/10/4", false);
    setChecked("5/10/5", false);
    if (const auto ascending = defaultBool("dataSyncAscendingTag"))
        setChecked(*ascending ? "5/10/4" : "5/10/5", true);
    return oneOf(defaultInt("dataSyncCurrentViewModeTag"), {0, 2});
}

// ---- actions ---------------------------------------------------------------------------------

void MainMenuController::perform(QAction* item) {
    // A null item gives an empty name, which matches no branch below, so nothing happens.
    const QString a = item ? item->objectName() : QString();
    auto is = [&](const char* name) { return a == QLatin1String(name); };
    auto* defaults = qv::Defaults::standard();
    const int tag = item ? item->data().toInt() : 0;
    // Writes the setting that viewModeRule reads for the current mode, so the next validation
    // turns off the view just chosen and enables the other two.
    auto viewMode = [&](int mode) {
        defaults->setValue(env_.isDataSync() ? QStringLiteral("dataSyncCurrentViewModeTag")
                                             : QStringLiteral("currentViewModeTag"),
                           mode);
    };
    if (is("openMainWindow:")) {
        if (env_.hasMainController()) env_.showMainWindow();
    } else if (is("summaryModeShowAction:")) {
        viewMode(0);
    } else if (is("dataModeShowAction:")) {
        viewMode(1);
    } else if (is("thumbnailShowAction:")) {
        viewMode(2);
    } else if (is("search:")) {
        post("keyEquivalentToSearchKey");
    } else if (is("updateAllFolder:")) {
        // An empty folder id stands for all folders, both in the request and later in folderReply.
        startFolderUpdate(QString());
    } else if (is("updateCurrentFolder:")) {
        const auto sidebar = sidebarItem();
        const QVariant id = sidebar ? sidebar->value(QLatin1String(kFolderId)) : QVariant();
        // The test for an empty id matters because startFolderUpdate would take it as an update of
        // all folders.
        if (id.typeId() == QMetaType::QString && !id.toString().isEmpty()) startFolderUpdate(id.toString());
    } else if (is("importFiles:")) {
        importFiles();
    } else if (is("importOrExportData:")) {
        // Import and export are refused while the database is updating. The alert needs a home
        // window; without one the command just stops.
        if (env_.isAIDBUpdating()) {
            if (env_.homeMainWindow())
                env_.showSheetAlert(
                    QStringLiteral("IDS_AssistantDB_Update_ImExport_Error_Message"),
                    localizedString(QStringLiteral("IDS_AssistantDB_Update_ImExport_Error_Message")),
                    {localizedString(QStringLiteral("IDS_Title_Alert_Button_OK"))}, 2, [](int) {});
            return;
        }
        env_.openImportExportWindow();
    } else if (is("metaViewShowOrHide:")) {
        // Flips a stored Bool and leaves everything alone when there is none. The second setting
        // asks for the change to be animated.
        if (const auto shown = defaultBool("metaInfosViewIsShownKey")) {
            defaults->setValue(QStringLiteral("metaInfosViewIsShownKey"), !*shown);
            defaults->setValue(QStringLiteral("showOrHideMetaInfosViewIsAnimatedKey"), true);
        }
    } else if (is("sortFiles:")) {
        // The tag tells the receiver which entry was picked: 4 for ascending and 5 for descending,
        // the last parts of the paths that validateBeforeSortAction marks.
        post("sortFile", tag);
    } else if (is("sortModeChange:")) {
        post("sortModeChange", tag);
    } else if (is("fileFavourite:")) {
        post("noticeFavouriteStateChangeKey");
    } else if (is("removeAllFromTrash_MainMenu:")) {
        post("shouldRemoveAllFromTrash", QStringLiteral("MainMenuController"),
             {{QStringLiteral("IsUpdateAllFolders"), true}});
    } else if (is("preferences:")) {
        if (env_.hasProfileStore())
            env_.dispatchProfile(
                qv::preferences::PreferencesMainActionCreator::initAction(std::nullopt, false));
    } else if (is("dataTransfer_All:") || is("dataTransfer_Log:")) {
        launchConvertAPP(QStringLiteral("all"), QString());
    } else if (is("dataTransfer_Manager:")) {
        launchConvertAPP(QStringLiteral("manager"), QString());
    } else if (is("dataTransfer_Organizer:")) {
        launchConvertAPP(QStringLiteral("organizer"), QString());
    } else if (is("dataTransfer_Nomiro:")) {
        launchConvertAPP(QStringLiteral("nomiro"), QString());
    } else if (is("dataTransfer_Receipt:")) {
        launchConvertAPP(QStringLiteral("receipt"), QString());
    } else if (is("QcloudDataUpdate:")) {
        if (env_.isDataSync()) {
            // Translates the menu's sort key into the sort_key of the request by position. A
            // stored key 0 with ascending order sends sort_key 2 and sort_order 0; with nothing
            // stored, the request gets 4 and 1.
            static const int kSortKeys[] = {2, 4, 3, 1};
            const auto key = defaultInt("dataSyncSortKey");
            const int sortKey = key && *key >= 0 && *key <= 3 ? kSortKeys[*key] : 4;
            const int sortOrder = defaultBool("dataSyncAscendingTag") == true ? 0 : 1;
            env_.dispatch(QVFileActionCreator::getSyncFiles(
                {{QStringLiteral("sort_key"), sortKey}, {QStringLiteral("sort_order"), sortOrder}},
                searchWhereType::toolbarupdate));
        } else {
            post(InAppNote::UpdateCloudDocList);
        }
    } else if (is("qCloudServiceStatus:")) {
        env_.openURL(serviceStatusURL(env_.cloudInfo(QStringLiteral("CountryInfo"))));
    } else if (is("dataSyncSortFiles:")) {
        const auto ascending = defaultBool("dataSyncAscendingTag");
        // Choosing the direction already in use posts nothing. When no direction is stored, either
        // choice goes through.
        if (ascending && ((*ascending && tag == 4) || (!*ascending && tag == 5))) return;
        post("sortFile", tag);
    } else if (is("dataSyncSortModeChange:")) {
        // An absent key equals no tag, so the first choice is posted.
        if (defaultInt("dataSyncSortKey") == tag) return;
        post("sortModeChange", tag);
    } else if (is("dataSyncAction:") || is("dataSyncRemoveAction:") || is("dataSyncOrgShowAction:") ||
               is("dataSyncImageSave:") || is("revealFileInFinder:")) {
        // The action name itself tells the environment which operation to run on the selection.
        env_.fileListOperation(a, env_.selectedFiles());
    } else if (is("collectLog:")) {
        if (!env_.homeMainWindow()) {
            printLine("No Main Window!");
            return;
        }
        env_.collectLog();
    }
}

// "JP" and "EU" pick their own hosts; any other region, an empty one or a value that is not a
// string uses the US host. The host goes through deploymentSetting, so a stored setting replaces
// it.
QUrl MainMenuController::serviceStatusURL(const QVariant& countryInfo) {
    const QString region = countryInfo.typeId() == QMetaType::QString ? countryInfo.toString() : QString();
    const char* key = region == QLatin1String("JP")   ? DeploymentSetting::ServiceStatusHostJP
                      : region == QLatin1String("EU") ? DeploymentSetting::ServiceStatusHostEU
                                                      : DeploymentSetting::ServiceStatusHostUS;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(deploymentSetting(key).toString());
    url.setPath(QStringLiteral("/Default"));
    return url;
}

void MainMenuController::importFiles() {
    if (!env_.homeMainWindow()) return;
    // The callback captures this, so the controller must still exist when the files are chosen. An
    // empty list, as from a cancelled choice, ends the import.
    env_.chooseFilesToImport([this](const QStringList& paths) {
        if (paths.isEmpty() || !env_.filesAllowed(paths)) return;
        // The sidebar is read inside the callback, so the files go to the folder selected at that
        // moment, which may differ from the one that was selected when the menu was used. Its type
        // is checked again for the same reason.
        const auto sidebar = sidebarItem();
        if (!sidebar) return;
        const QVariant folder = sidebar->value(QLatin1String(kFolderId));
        if (folder.typeId() != QMetaType::QString) return;
        if (!folderTypeOf(sidebarItemType()).bFolder) return;
        // One option of 0 per path: three paths give {0, 0, 0}.
        const QList<int> options(paths.size(), 0);
        if (!env_.dispatch(QVFileActionCreator::add(paths, folder.toString(), options))) {
            printLine("Failed to importFiles!");
            return;
        }
        // The session id is copied under the creator's lock, and the inner block releases the lock
        // before the progress window runs.
        QString session;
        {
            std::lock_guard lock(QVFileActionCreator::locker());
            session = QVFileActionCreator::sessionID();
        }
        env_.runProgressWindow(kProgressAddFile, session);
    });
}

// ---- converter ---------------------------------------------------------------------------------

bool MainMenuController::launchConvertAPP(const QString& agrument, const QString& agrument2) {
    const auto converter = qv::launch::Registry::shared().program(QString::fromLatin1(QVHCONVERTER_BUNDLEID));
    // The program must be registered and its executable must exist on disk, so a stale
    // registration is reported as not installed instead of failing at launch.
    if (!converter || !QFileInfo::exists(converter->executable)) {
        QVLOG_ERROR("インストールされていないため、起動できません。");
        return false;
    }
    QStringList arguments{agrument};
    // An empty second argument is left out, so the converter never receives it as a blank
    // parameter.
    if (!agrument2.isEmpty()) arguments << agrument2;
    QString error;
    const pid_t pid = qv::launch::launch(*converter, arguments, &error);
    if (pid <= 0) {
        QVLOG_ERROR("%s", qPrintable(error));
        return false;
    }
    {
        // The id is stored before the notification goes out, so a receiver that asks
        // convertAppProcessIdentifier gets the new process. The block ends the lock first, so such
        // a call cannot wait on this one.
        std::lock_guard lock(g_converterMutex);
        g_convertAppProcessIdentifier = pid;
    }
    postInAppNotification(QStringLiteral("AppDidLaunchNotification"), {},
                          {{QStringLiteral("process"), QStringLiteral("DataConvert")}});
    return true;
}

pid_t MainMenuController::convertAppProcessIdentifier() {
    std::lock_guard lock(g_converterMutex);
    return g_convertAppProcessIdentifier;
}

// ---- folder update -----------------------------------------------------------------------------

void MainMenuController::startFolderUpdate(const QString& folderId) {
    // Both conditions are needed to refuse: a running scan, and objects it is editing. A scan that
    // edits nothing does not hold up the update.
    if (env_.isScanningStatus() && !env_.objectIDsEditedByScanTo().isEmpty()) {
        if (env_.homeMainWindow())
            env_.showSheetAlert(QStringLiteral("IDS_Scan_Edit_Failed"),
                                localizedString(QStringLiteral("IDS_Scan_Edit_Failed")),
                                {localizedString(QStringLiteral("IDS_Title_Alert_Button_OK"))}, 1,
                                [](int) {});
        // The update is refused even when there was no home window to show the alert on.
        return;
    }
    updateFloder(folderId);
}

namespace {
// The progress of one request, shown under its own session id.
auto progressHandler(MenuEnvironment& env, int wndType, std::shared_ptr<QString> session) {
    // The handler has to be made before the request returns its id, so it holds a shared string
    // that the caller fills in afterwards. env is held by reference and must outlive the request.
    return [&env, wndType, session](const QVariantMap& progress) {
        const auto complete = qv::plist::variantAsInteger(progress.value(QStringLiteral("COMPLETE_COUNT")));
        const auto total = qv::plist::variantAsInteger(progress.value(QStringLiteral("TOTAL_COUNT")));
        const QVariant process = progress.value(QStringLiteral("PROCESSSESSIONID"));
        // Reports lacking either count or the process id are dropped. The two optionals above may
        // be dereferenced only past this check.
        if (!qv::plist::variantIsInteger(progress.value(QStringLiteral("COMPLETE_COUNT"))) ||
            !qv::plist::variantIsInteger(progress.value(QStringLiteral("TOTAL_COUNT"))) ||
            process.typeId() != QMetaType::QString)
            return;
        env.setProgressInfo(wndType,
                            {{QStringLiteral("COMPLETE_COUNT"), *complete},
                             {QStringLiteral("TOTAL_COUNT"), *total},
                             {QStringLiteral("PROCESSSESSIONID"), process}},
                            *session);
    };
}
auto sendErrorHandler(MenuEnvironment& env) {
    return [&env](const QVXPCError& error) {
        // Code 0 is not treated as a failure. With any other code the progress window is closed
        // here.
        if (error.code == 0) return;
        printLine("Failed to communicateError!");
        env.endProgressWindow();
    };
}
} // namespace

void MainMenuController::updateFloder(const QString& folderId) {
    // Shared with the progress handler, which starts out with an empty id; the assignment below
    // gives it the real one. The reply handler is passed true, which allows the follow-up question
    // about files not found.
    auto session = std::make_shared<QString>();
    const QString id = qvCommunicateClient().updateFloder(
        folderId, [this, folderId](const QVariantMap& reply) { folderReply(folderId, reply, true); },
        progressHandler(env_, kProgressUpdateFolder, session), sendErrorHandler(env_));
    *session = id;
    env_.runProgressWindow(kProgressUpdateFolder, id);
}

void MainMenuController::delForUpdateFloder(const QString& folderId, std::optional<bool> bDelSyncFiles) {
    auto session = std::make_shared<QString>();
    // Checked before anything is sent, so without a home window no deletion is requested.
    QWidget* home = env_.homeMainWindow();
    if (!home) {
        printLine("No Main Window!");
        return;
    }
    // The request usually starts from a button in a sheet on this window, so open sheets are ended
    // before the progress window comes up.
    qv::appkit::SheetRegistry::shared().endSheets(home);
    const QString id = qvCommunicateClient().delForUpdateFloder(
        folderId, bDelSyncFiles.value_or(false),
        [this, folderId](const QVariantMap& reply) { folderReply(folderId, reply, false); },
        progressHandler(env_, kProgressRemoveFile, session), sendErrorHandler(env_));
    *session = id;
    env_.runProgressWindow(kProgressRemoveFile, id);
}

// Handles the replies of both requests: it passes files and folders to the store, then reports an
// error, and for an update goes on to the entries whose files were not found. Paths that return
// early also see to the progress window, directly or through the alert's callback.
void MainMenuController::folderReply(const QString& folderId, const QVariantMap& reply, bool update) {
    if (!redux::QVStore::shared()) {
        printLine("Failed to get store!");
        env_.endProgressWindow();
        return;
    }
    const QVariant codeValue = reply.value(QStringLiteral("ERROR_CODE"));
    // Without an integer code the reply cannot be judged, so none of its contents reach the store.
    if (!qv::plist::variantIsInteger(codeValue)) {
        env_.endProgressWindow();
        return;
    }
    const qint64 code = codeValue.toLongLong();
    const QVariant files = reply.value(QStringLiteral("FILES"));
    // Files and folders are registered before the code is looked at, so what a partly failed
    // request did return is still taken over. A failed dispatch is printed and the handling goes
    // on.
    if (asListOfMaps(files) && !env_.dispatch(QVFileActionCreator::registerWithUpdateFolder(files, false)))
        printLine("Failed to dispatch!");
    const QVariant folders = reply.value(QStringLiteral("FOLDERS"));
    if (asListOfMaps(folders)) {
        post(InAppNote::ShouldUpdateFolder, QStringLiteral("MainMenuController"),
             {{QStringLiteral("IsUpdateAllFolders"), folderId.isEmpty()}});
        const QVariantList list = folders.toList();
        // The work is already done, so the promise is fulfilled at once with the list. The lambda
        // holds its own copy because it may run after this function has returned.
        if (!env_.dispatch(redux::makeAction<redux::PromiseAction>(
                QString::fromLatin1(HandlerAction::FolderRegister),
                QString::fromLatin1(HandlerAction::FoldersSlice), list, QVariant(), false,
                [list](const auto&, const auto& fulfilled, const auto&) { fulfilled(list); })))
            printLine("Failed to dispatch!");
    }
    if (code != 0) {
        const QVariant session = reply.value(QStringLiteral("SESSIONID"));
        // Without a session id or a known code the general error is shown, and even an update ends
        // here.
        if (session.typeId() != QMetaType::QString || !isQVHErrorCode(code)) {
            // The progress window stays behind the alert until its OK.
            env_.showTaskError(kOtherError, QString(), [this] { env_.endProgressWindow(); });
            return;
        }
        env_.showTaskError(int(code), session.toString(), [this] { env_.endProgressWindow(); });
        // A deletion ends after a known error, while an update carries on to the count of files
        // not found.
        if (!update) {
            env_.endProgressWindow();
            return;
        }
    }
    env_.endProgressWindow();
    if (!update) return;
    const QVariant count = reply.value(QStringLiteral("OUT_KEY_DELDATA_COUNT"));
    const QVariant synced = reply.value(QStringLiteral("OUT_KEY_DELDATA_IS_SYNCED"));
    // Nothing is asked unless the reply counts at least one such entry and says how it stands with
    // syncing.
    if (!qv::plist::variantIsInteger(count) || count.toLongLong() <= 0 ||
        !qv::plist::variantIsInteger(synced))
        return;
    // At 1 the user gets a message about syncing data and no offer to delete; other values lead to
    // the question.
    if (synced.toLongLong() == 1) {
        env_.onMain([this] { env_.showMsgForSyncingData(); });
        return;
    }
    updateShowNotFoundFileDeleteMsg(folderId, count.toLongLong(), synced.toLongLong() == 2);
}

void MainMenuController::updateShowNotFoundFileDeleteMsg(const QString& folderId, qint64 count, bool) {
    // folderId and count are copied into the lambda because it may run after this call has
    // returned.
    env_.onMain([this, folderId, count] {
        if (!env_.homeMainWindow()) {
            printLine("No Main Window!");
            return;
        }
        // The number is written by the Arabic locale when that is the current language and in
        // plain digits otherwise.
        const bool arabic = QLocale().language() == QLocale::Arabic;
        const QString number = arabic ? QLocale(QLocale::Arabic).toString(count) : QString::number(count);
        QString message = localizedString(QStringLiteral("IDS_UpdateLater_Detete_NotFoundFile_Message"));
        // Translations may use either placeholder, so both are replaced by the same text: with a
        // count of 12, "%d" and "%@" each become "12".
        message.replace(QStringLiteral("%d"), number).replace(QStringLiteral("%@"), number);
        env_.showSheetAlert(QStringLiteral("IDS_UpdateLater_Detete_NotFoundFile_Message"), message,
                            {localizedString(QStringLiteral("IDS_Title_Button_Delete")),
                             localizedString(QStringLiteral("IDS_Title_Button_Cancel"))},
                            1, [this, folderId](int button) {
                                // Buttons are numbered in the order of the list above, so 0 is
                                // Delete. Cancel does nothing, and the entries stay.
                                if (button == 0) delForUpdateFloder(folderId, false);
                            });
    });
}

} // namespace qv::dazu::app
