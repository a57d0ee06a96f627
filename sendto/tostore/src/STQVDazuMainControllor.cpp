/*
 * Takes the files the engine hands over, shows them in the store window and ends the program after
 * a save or a confirmed close. AppDelegate accepts the start by the launcher's process name, then
 * creates the main controller and calls setPaths before openSettingWindow, which needs the window
 * made there. A save posts its result and returns to the event loop; the answer arrives later as a
 * notification. saving_ bars a second save and a close during that wait, and closing_ bars both
 * once the end has begun. Both outcomes finish in closeAndQuit.
 */
#include "STQVDazuMainControllor.h"

#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

namespace qv::sendto::tostore {

namespace {

const char kEngineName[] = "QvhRegister";
const QString kContentInfoChange = QStringLiteral("STQVDazuContentInfoChange");
const QString kCancelClose = QStringLiteral("STQVDazuCancelClose");
const QString kDeletedFiles = QStringLiteral("STMFDeletedFiles");

QString text(const char* key) {
    return strings::localizedString(key);
}

// The line is passed as an argument to "%s", so a percent sign in a path or an error text is not
// taken for a format.
void storeLog(int level, const QString& line) {
    printLog(level, __FILE__, "ScanToQVDazu", __LINE__, "%s", qPrintable(line));
}

int runAlert(const char* key, const QString& informative, const QStringList& buttons, int style = 1) {
    appkit::Alert a;
    a.key = QLatin1String(key);
    a.style = style;
    a.title = a.message = text("STO_DIALOG_TITLE");
    a.informative = informative;
    a.buttons = buttons;
    return appkit::AlertPresenter::current().runModal(a);
}

} // namespace

// The reference leads to one shared function object, so assigning to it changes the exit for all
// later calls, including a timer that is already running.
std::function<void()>& quitApplication() {
    static std::function<void()> quit = [] { QCoreApplication::exit(0); };
    return quit;
}

// ---- main controller ----

STQVDazuMainControllor::~STQVDazuMainControllor() {
    // The observer's callback holds this controller's address, so it must be removed before the
    // object goes. A token of 0 means setPaths has not registered one.
    if (replyObserver_) notify::removeObserver(replyObserver_);
}

void STQVDazuMainControllor::setPaths(const QStringList& paths) {
    // A damaged or partial settings file is replaced by defaults at the next save.
    if (!objPlistInfo_.readSettingPlistConfig()) objPlistInfo_.resetSettingPlistConfig();
    stfFiles_.setOldContentsInfo(paths);
    // The window gets plain pointers to stfFiles_ and objPlistInfo_. Both are declared before
    // window_ in the class and so are destroyed after it; that order has to stay.
    window_ = std::make_unique<STQVDazuWindowController>(&stfFiles_, &objPlistInfo_);
    window_->setContentInfo(QVariantMap{{QStringLiteral("Path"), paths}});
    window_->onSave = [this] { OK(); };
    window_->onCancel = [this] { windowShouldClose(); };
    window_->onShouldClose = [this] { return windowShouldClose(); };
    replyObserver_ = notify::addObserver(
        notify::replyName(kContentInfoChange), [this](const notify::DistributedNotification& n) {
            // The answer is copied and queued to the application's thread, so contentInfoChangeRE
            // can touch widgets and show an alert whatever thread the notification came in on.
            QMetaObject::invokeMethod(
                qApp, [this, n] { contentInfoChangeRE(n); }, Qt::QueuedConnection);
        });
}

void STQVDazuMainControllor::openSettingWindow() {
    window_->initMainWindow();
    window_->showWindow();
    // From here isQuitRefused() reports true, until a successful save or a confirmed close clears
    // the flag.
    bIsQuitEvent_ = true;
}

void STQVDazuMainControllor::OK() {
    // A second press while an answer is pending does nothing, and neither does a form that runOK
    // turns down.
    if (saving_ || closing_ || !window_->runOK()) return;
    saving_ = true;
    window_->setSaving(true);
    const QString folder = window_->saveEditInfo();
    const int status = window_->SaveDirSaveLauncherResult(folder);
    // A failed save puts the scanned files back and frees the window before the alert, so the user
    // can try again. Only -2 names the folder in its message; other nonzero codes share the
    // general one.
    if (status != 0) {
        window_->callBackTempFile();
        window_->setSaving(false);
        saving_ = false;
        runAlert(status == -2 ? "STF_MSG_REPLACE_FAILED" : "STF_MSG_CONSERVE_FAILED",
                 status == -2 ? text("STF_MSG_REPLACE_FAILED").arg(folder) : text("STF_MSG_CONSERVE_FAILED"),
                 {text("OK_BUTTON")});
        return;
    }
    QString error;
    if (!notify::postNotification(kContentInfoChange, window_->GetDirSaveLauncherResult(), &error)) {
        // Nothing reached the engine: the scanned files go back and the window stays.
        storeLog(QVLOG_LEVEL_ERROR, QStringLiteral("save notification not sent: %1").arg(error));
        window_->callBackTempFile();
        window_->setSaving(false);
        saving_ = false;
        runAlert("SAVE_FILES_FAILED_NEW", text("SAVE_FILES_FAILED_NEW"), {text("OK_BUTTON")});
        return;
    }
    storeLog(QVLOG_LEVEL_INFO, QStringLiteral("Send save notification"));
    // The frame is stored now because the successful answer goes straight to closeAndQuit, which
    // does not store it.
    window_->saveMainWindowFrame();
    // The window waits, disabled, for the engine's answer.
}

// A sender passes either by the process id given at the start or by its process name. An answer
// that comes while no save is pending is dropped the same way, so a repeated one has no effect.
void STQVDazuMainControllor::contentInfoChangeRE(const notify::DistributedNotification& n) {
    // Only the engine that started this program answers the save.
    if (!saving_ || (n.posterPid != engine_ &&
                     QVXPCService::processNameOfPid(n.posterPid) != QLatin1String(kEngineName))) {
        storeLog(QVLOG_LEVEL_ERROR, QStringLiteral("save answer from an unknown sender ignored"));
        return;
    }
    storeLog(QVLOG_LEVEL_INFO, QStringLiteral("Receive save notification"));
    saving_ = false;
    window_->setSaving(false);
    const QVariant code = n.userInfo.value(QStringLiteral("ERROR_CODE"));
    // Only a numeric 0 is success. A missing ERROR_CODE or one that is text takes the failure
    // path, which keeps the window open and puts the scanned files back.
    if (plist::variantIsNumber(code) && plist::variantAsInteger(code) == 0) {
        bIsQuitEvent_ = false;
        window_->deleteTempFile();
        closeAndQuit();
        return;
    }
    window_->callBackTempFile();
    runAlert("SAVE_FILES_FAILED_NEW", text("SAVE_FILES_FAILED_NEW"), {text("OK_BUTTON")});
}

// Returns 0 to delete the files, -1 to keep them and 1 to stay in the window. The cases are button
// positions in the list: 1 is Delete, 2 is Do not delete, and the rest, Cancel included, means
// stay.
int STQVDazuMainControllor::shouldCancelClose() {
    appkit::Alert a;
    a.key = QStringLiteral("STF_MSG_DELETE_FILES");
    a.title = a.message = text("STO_DIALOG_TITLE");
    a.informative = text("STF_MSG_DELETE_FILES");
    a.buttons = {text("CANCEL_BUTTON"), text("DELETE_BUTTON"), text("NOT_DELETE_BUTTON")};
    // Enter and Escape both land on Cancel, so neither key can delete files by accident.
    a.defaultButton = 0;
    a.escapeButton = 0;
    switch (appkit::AlertPresenter::current().runModal(a)) {
    case 1:
        return 0;
    case 2:
        return -1;
    default:
        return 1;
    }
}

bool STQVDazuMainControllor::windowShouldClose() {
    // closeAndQuit closes the window after setting closing_, so a close request coming back from
    // that call passes without asking the question again.
    if (closing_) return true;
    if (saving_) return false;
    const int answer = shouldCancelClose();
    if (answer == 1) return false;
    storeLog(QVLOG_LEVEL_INFO, answer == 0 ? QStringLiteral("Send Delete notification")
                                           : QStringLiteral("Send Do not delete notification"));
    notify::postNotification(kCancelClose, {{QStringLiteral("DELETEDFILE"), answer == 0 ? 1 : 0}});
    window_->runCancel();
    bIsQuitEvent_ = false;
    window_->saveMainWindowFrame();
    closeAndQuit();
    return true;
}

void STQVDazuMainControllor::closeAndQuit() {
    // Set before the window closes, as windowShouldClose relies on it.
    closing_ = true;
    window_->close();
    const QStringList deleted = window_->deletedPaths();
    storeLog(QVLOG_LEVEL_INFO, QStringLiteral("Send close notification %1").arg(deleted.join(u',')));
    notify::postNotification(kDeletedFiles, {{QStringLiteral("DeletedFiles"), deleted}});
    // The posted notifications are flushed before the exit is scheduled. The event loop then runs
    // for another 1000 ms, and the exit function is looked up only when the timer fires.
    notify::flushPosted();
    QTimer::singleShot(1000, qApp, [] { quitApplication()(); });
}

// ---- application delegate ----

void AppDelegate::applicationWillFinishLaunching(pid_t launcher) {
    launcher_ = launcher;
    // Process ids 0 and 1 are not looked up: they name no real launcher, since a process whose
    // parent has ended is handed to 1. The mode then stays 0 and the start is refused.
    const QString name = launcher > 1 ? QVXPCService::processNameOfPid(launcher) : QString();
    if (name == QLatin1String(kEngineName)) m_nLaunchMode = 4;
}

// An open request may already have been handled by now. The checks on the message and the
// controller keep the refusal from showing twice.
void AppDelegate::applicationDidFinishLaunching() {
    if (m_nLaunchMode == 0 && !m_bMsgShowed && !controller_) refuse();
}

void AppDelegate::handleOpenDocuments(const QStringList& paths) {
    if (m_bMsgShowed) {
        storeLog(QVLOG_LEVEL_ERROR, QStringLiteral(" Single Launching message showing. "));
        return;
    }
    if (m_nLaunchMode == 0) {
        refuse();
        return;
    }
    for (const QString& p : paths)
        if (p.isEmpty() || !QFileInfo(p).isAbsolute()) return; // an unreadable reference drops them all
    // Only the first path has to be an existing file; the log line names it as the export result.
    // Without it there is nothing to show, so the program ends.
    if (paths.isEmpty() || !QFileInfo(paths.front()).isFile()) {
        storeLog(QVLOG_LEVEL_ERROR, QStringLiteral("ExportResult plist is not exist."));
        quitApplication()();
        return;
    }
    controller_ = std::make_unique<STQVDazuMainControllor>(launcher_);
    controller_->setPaths(paths);
    controller_->openSettingWindow();
}

void AppDelegate::refuse() {
    // Set before the alert, because its modal loop can still deliver an open request, which
    // handleOpenDocuments then drops.
    m_bMsgShowed = true;
    runAlert("STO_OPEN_ERR", text("STO_OPEN_ERR"), {text("OK_BUTTON")}, 2);
    quitApplication()();
}

} // namespace qv::sendto::tostore
