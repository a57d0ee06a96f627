/*
 * Answers the questions and carries out the actions that menus, notifications and error handling
 * ask of the running application, mostly by forwarding to the delegate's main controller, the
 * shared stores or the shared alert and progress windows. Window lookups build on each other:
 * `mainWindowExists` guards `mainWindowVisible`, which guards `homeMainWindow`, and the sheets,
 * the file chooser and `canOpenEnv` start from that last one. The controller, its window and the
 * stores may be absent, so they are looked up on each call and a missing one gives false, null or
 * no action. Menu updates and task errors go through `onMain` before they touch widgets.
 */
#include "HomeEnvironment.h"

#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "dazu/common/TutorialWindow/QVTutorialGuideView.h"
#include "dazu/contentlist/QVHGroupedDataSource.h"

#include "AppDelegate.h"
#include "MainMenu.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/common/CLCommon.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/QVHSyncImage.h"
#include "dazu/exportimport/ViewControllers/QVHImportOrExportDataWindowCtl.h"
#include "dazu/state/MainWindowServices.h"
#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/preferences/state/PreferencesQueries.h"
#include "qv/profiles/QVVersionController.h"
#include "qv/profiles/main/QVProfileMainController.h"
#include "qv/profiles/store/ProfileStore.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenuBar>
#include <QPointer>

#include <cstdio>

namespace qv::dazu::app {

redux::ActionPtr createNoticeAction() {
    // The qualified name is needed: unqualified, the call would find this function itself and
    // recurse without end.
    return qv::dazu::createNoticeAction();
}

// Gathers the string entries of a plist whose root is a list, in file order. Entries of another
// type are dropped, so a list of "a", 5, "b" gives "a", "b"; a root that is not a list gives an
// empty result, which callers cannot tell from an empty list.
QStringList getFileObjectIDFromPlist(const QString& path) {
    const QVariant root = qv::plist::readPlist(path);
    QStringList ids;
    if (root.typeId() != QMetaType::QVariantList) return ids;
    for (const QVariant& id : root.toList())
        if (id.typeId() == QMetaType::QString) ids << id.toString();
    return ids;
}

void postInAppNotification(const QString& name, const QVariant& object, const QVariantMap& userInfo,
                           const void* sender) {
    // Works on a copy, so the caller's map stays as it was. A valid object replaces an entry that
    // `userInfo` already holds under `ObjectKey`; an invalid one leaves the map alone.
    QVariantMap info = userInfo;
    if (object.isValid()) info.insert(QLatin1String(InAppNote::ObjectKey), object);
    qv::NotificationCenter::defaultCenter().post(name, sender, info);
}

// True means that the dispatch returned normally. A missing store and an exception thrown during
// the dispatch both come back as false, so nothing thrown there reaches the caller.
bool dispatchToMainStore(const redux::ActionPtr& action) {
    const auto store = redux::QVStore::shared();
    if (!store) return false;
    try {
        store->dispatch(action);
    } catch (...) {
        return false;
    }
    return true;
}

// An upload broadcast's progress goes to the view registered for its content.
void HomeEnvironment::dataSyncUpdate(const QVariantMap& info) {
    QVHDataSyncRespond::shared().update(info);
}

bool HomeEnvironment::dispatch(const redux::ActionPtr& action) {
    return dispatchToMainStore(action);
}

bool HomeEnvironment::hasProfileStore() {
    return qv::profiles::ProfileStore::shared() != nullptr;
}

bool HomeEnvironment::dispatchProfile(const redux::ActionPtr& action) {
    return qv::profiles::ProfileStore::dispatchLogged(action, QStringLiteral("profile store dispatch"));
}

bool HomeEnvironment::openProfileWindow(int windowID) {
    auto* controller = delegate_.mainProfileController();
    const auto id = qv::profiles::profileWndID(windowID);
    // Fails both when there is no profile controller and when the number does not map to a known
    // window; the optional may be dereferenced only after this check.
    if (!controller || !id) return false;
    controller->openProfileWindow(*id);
    return true;
}

void HomeEnvironment::post(const QString& name, const QVariant& object, const QVariantMap& userInfo) {
    // The delegate as object is the poster; any other object is a value.
    const bool fromDelegate = object.typeId() == QMetaType::VoidStar;
    // The variant's type alone marks the delegate; the pointer inside is not compared.
    // `delegateObject` produces such a variant. In that case the object is passed on as invalid,
    // which keeps the pointer out of the posted map, and the delegate becomes the sender. Other
    // objects travel in the map with a null sender.
    postInAppNotification(name, fromDelegate ? QVariant() : object, userInfo,
                          fromDelegate ? static_cast<const void*>(&delegate_) : nullptr);
}

redux::ActionPtr HomeEnvironment::noticeAction() {
    return createNoticeAction();
}

QVariantList HomeEnvironment::selectedFiles() {
    return currentlySelectedFiles();
}

bool HomeEnvironment::hasAIOcrContent(const QVariantList& files) {
    return QVHFileListCommonCtl::isHasAIOcrContent(files);
}

void HomeEnvironment::fileListOperation(const QString& operation, const QVariantList& files) {
    // This one operation is handled here; other names go to the base class.
    if (operation == QLatin1String("revealFileInFinder:"))
        return QVHFileListCommonCtl::revealFileInFinder(files);
    MenuEnvironment::fileListOperation(operation, files);
}

QStringList HomeEnvironment::objectIdsFromPlist(const QString& path) {
    return getFileObjectIDFromPlist(path);
}

void HomeEnvironment::updateMainMenu() {
    // Read before the hand-over to `onMain` and captured by value, so the menu shows the state at
    // the time of the call even if the flag changes before the lambda runs.
    const bool added = isCondorEZRAdd;
    onMain([this, added] {
        MainController* controller = delegate_.mainController();
        if (!controller) return;
        // Stored before the window check, so the mode is kept up to date even while there is no
        // window whose menu could be retitled.
        controller->menuMode.condorEzrAdded = added;
        if (controller->mainWC())
            mainMenuTitleLanguageUpdate(controller->mainWC()->menuBar(), controller->menuMode);
    });
}

void HomeEnvironment::updateMainMenuForVideoTutorial() {
    onMain([this] {
        MainController* controller = delegate_.mainController();
        if (controller && controller->mainWC())
            menuHiddenStateUpdate(controller->mainWC()->menuBar(), controller->menuMode);
    });
}

bool HomeEnvironment::hasMainController() {
    return delegate_.mainController() != nullptr;
}

// The tutorial's switch is the state the suite's programs share through the tutorial settings.
bool HomeEnvironment::tutorialSwitch() {
    return QVTutorialConfig::shareInstance()->readTutorial_tutorialSwitch();
}

void HomeEnvironment::setTutorialSwitch(bool on) {
    QVTutorialConfig* config = QVTutorialConfig::shareInstance();
    // The step is reset before the switch is written, so the switch does not go on while the old
    // step is still stored. Switching off leaves the step as it is.
    if (on) config->writeTutorial_currentStep(0); // a tutorial switched on starts at its first step
    config->writeTutorial_tutorialSwitch(on);
}

bool HomeEnvironment::tutorialBlocks(const QString& action) {
    return QVTutorialGuideView::validateMainMenuForTutor(action);
}

// A hidden window counts as existing. Callers rely on this check before they dereference the
// controller and its window.
bool HomeEnvironment::mainWindowExists() {
    return delegate_.mainController() && delegate_.mainController()->mainWC();
}

bool HomeEnvironment::mainWindowVisible() {
    return mainWindowExists() && delegate_.mainController()->mainWC()->isVisible();
}

void HomeEnvironment::showMainWindow() {
    if (delegate_.mainController()) delegate_.mainController()->showMainWindow();
}

bool HomeEnvironment::applicationIsActive() {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void HomeEnvironment::activateApplication() {
    if (mainWindowExists()) delegate_.mainController()->mainWC()->activateWindow();
}

// Shows the error for a raw code and then runs `recovery`, which must hold a callable because it
// is invoked unchecked. A code that `errorCodeFromRaw` does not know leaves the key empty, and the
// alert then uses `IDS_Error_UnknownCode`.
void HomeEnvironment::showTaskError(int code, const QString& sessionID, std::function<void()> recovery) {
    const QString key = errorCodeFromRaw(code) ? errorMessageKey(*errorCodeFromRaw(code)) : QString();
    onMain([this, code, key, sessionID, recovery = std::move(recovery)] {
        qv::appkit::Alert alert{key.isEmpty() ? QStringLiteral("IDS_Error_UnknownCode") : key,
                                localizedString(QStringLiteral("IDS_Default_Window_Name")),
                                engineErrorText(code),
                                {localizedString(QStringLiteral("IDS_Title_Button_OK"))},
                                0,
                                {}};
        QWidget* window = mainWindowExists() ? delegate_.mainController()->mainWC() : nullptr;
        if (window && window->isVisible()) {
            // The sheet does not block, so `recovery` runs from its completion callback whichever
            // button was chosen. The return below keeps the modal path from showing a second alert
            // and running `recovery` again.
            qv::appkit::AlertPresenter::current().showSheet(window, alert, [recovery](int) { recovery(); });
            return;
        }
        // Without a visible window there is nothing to attach a sheet to, so the alert runs
        // modally and `recovery` follows once it is dismissed.
        qv::appkit::AlertPresenter::current().runModal(alert);
        recovery();
    });
}

void HomeEnvironment::confirmMsgCancel(const QString& sessionID) {
    endProgressWindow();
    qvCommunicateClient().confirmExecute(sessionID, 0, [](const QVXPCError&) {});
}

QVariant HomeEnvironment::isQcloudDefault() {
    return qv::Defaults::standard()->value(QStringLiteral("isQcloud"));
}

QVariant HomeEnvironment::delegateObject() {
    return QVariant::fromValue(static_cast<void*>(&delegate_));
}

QWidget* HomeEnvironment::applicationMainWindow() {
    // A modal active window is passed over in favour of the main window. The result can still be
    // null, when the main window is missing or hidden.
    if (QWidget* active = QApplication::activeWindow(); active && !active->isModal()) return active;
    return homeMainWindow();
}

QWidget* HomeEnvironment::homeMainWindow() {
    // Null for a hidden window as well as a missing one, so callers that attach sheets or panels
    // need just one check.
    return mainWindowVisible() ? delegate_.mainController()->mainWC() : nullptr;
}

bool HomeEnvironment::windowHasSheet(QWidget* window) {
    return !qv::appkit::SheetRegistry::shared().sheets(window).isEmpty();
}

bool HomeEnvironment::anyWindowHasSheet() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (windowHasSheet(window)) return true;
    return false;
}

bool HomeEnvironment::modalWindowRuns() {
    return QApplication::activeModalWidget() != nullptr;
}

// Collects the current state and leaves the decision to the preferences module's function of the
// same name. `mainWindow` stays unset when no main window is visible, which is distinct from one
// that is visible but disabled.
bool HomeEnvironment::canOpenEnv() {
    qv::preferences::OpenEnvConditions c;
    c.anyWindowHasSheet = anyWindowHasSheet();
    c.scanning = isScanningStatus();
    c.wizardRunning = wizardRunning();
    c.applicationHasModalWindow = modalWindowRuns();
    if (QWidget* main = homeMainWindow())
        c.mainWindow = qv::preferences::OpenEnvConditions::MainWindow{main->isEnabled()};
    if (hasProfileController()) c.profileOpenWindows = openedProfileWindows();
    return qv::preferences::canOpenEnv(c);
}

// An empty optional means there is no store, which differs from a store whose state is an empty
// map.
std::optional<QVariantMap> HomeEnvironment::storeState() {
    const auto store = redux::QVStore::shared();
    if (!store) return std::nullopt;
    return store->currentState();
}

// `done` runs only when files are chosen. Cancelling the panel, or having no visible main window,
// ends without a call, so callers must not wait for one.
void HomeEnvironment::chooseFilesToImport(std::function<void(const QStringList&)> done) {
    QWidget* window = homeMainWindow();
    if (!window) return;
    auto* panel = new QFileDialog(window);
    panel->setFileMode(QFileDialog::ExistingFiles);
    // `open` returns at once, so the panel has to outlive this function; it deletes itself when
    // closed.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(panel, &QFileDialog::filesSelected, panel,
                     [done](const QStringList& files) { done(files); });
    panel->open();
}

// With no visible main window the alert is dropped and `done` is not called, unlike
// `showTaskError`, which falls back to a modal alert.
void HomeEnvironment::showSheetAlert(const QString& key, const QString& message, const QStringList& buttons,
                                     int style, std::function<void(int)> done) {
    QWidget* window = homeMainWindow();
    if (!window) return;
    qv::appkit::Alert alert{
        key, localizedString(QStringLiteral("IDS_Default_Window_Name")), message, buttons, style, {}};
    qv::appkit::AlertPresenter::current().showSheet(window, alert, std::move(done));
}

bool HomeEnvironment::openURL(const QUrl& url) {
    return url.isValid() && QDesktopServices::openUrl(url);
}

void HomeEnvironment::runProgressWindow(int wndType, const QString& sessionID) {
    // The total comes with the first progress of the session.
    QVLOG_INFO("progress window %d for %s", wndType, qPrintable(sessionID));
    // The session is only logged here; `setProgressInfo` is what passes it to the window
    // controller.
    QVProgressWndCtl::shareWndCtl()->runProgressWindow(wndType, 0);
}

void HomeEnvironment::setProgressInfo(int wndType, const QVariantMap& info, const QString& sessionID) {
    QVProgressWndCtl::shareWndCtl()->setProgressInfo(wndType, info, sessionID);
}

void HomeEnvironment::endProgressWindow() {
    QVProgressWndCtl::shareWndCtl()->endProgressWindow();
}

void HomeEnvironment::showAbout() {
    // One version window for the whole run, filled when it is first shown.
    static QPointer<qv::profiles::QVVersionController> about;
    // The `QPointer` turns null if the controller is destroyed, so a later call builds a new one
    // instead of using a dangling pointer.
    if (!about)
        about = new qv::profiles::QVVersionController(qv::profiles::defaultVersionEnvironment(), qApp);
    about->showWindow();
}

void HomeEnvironment::terminate() {
    delegate_.terminateApp();
}

// The user-data export and import wizard, application-modal over the main window.
void HomeEnvironment::openImportExportWindow() {
    QVHImportOrExportDataWindowCtl::shareWndCtl()->openWizard();
}

} // namespace qv::dazu::app
