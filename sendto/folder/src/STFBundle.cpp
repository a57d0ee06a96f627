// DirSavePlugin: the folder plug-in's principal class, loaded by the folder launcher.
#include "STFMainControllor.h"

#include "sendto/folder/STFNameRules.h"
#include "sendto/launchers/SendPlugins.h"
#include "sendto/shared/SendKitShared.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/appkit/AppKit.h"
#include "qv/strings/LocalizedString.h"

#include <QDir>
#include <QTimer>

namespace qv::sendto::folder {

namespace {

// STFBundle and the controller reach each other through these names, so the text has to stay
// identical for sender and receiver; a post under a changed name would find no handler.
const char kSetFilePaths[] = "Set file paths";
const char kOpenSettingWindow[] = "Open setting window";
const char kSetLaunchMode[] = "Set Launch Mode";
const char kGetTerminateCode[] = "Get terminate code";
const char kTerminateBundle[] = "Terminate bundle";
const char kThumbViewEsc[] = "S2F ThumbViewESC";

QString text(const char* key) {
    return strings::localizedString(key);
}

void folderLog(int level, const QString& line) {
    // The line is passed as an argument to a fixed format, so a percent sign in a folder path or
    // error text is not read as a conversion.
    printLog(level, __FILE__, "DirSavePlugin", __LINE__, "%s", qPrintable(line));
}

QString launcherBundleId() {
    return QString::fromLatin1(kFolderLauncherBundleId);
}

} // namespace

// ---- main controller ----

STFMainControllor::STFMainControllor() {
    awakeFromNib();
}

// The observers capture a raw this, so both kinds have to be removed before the members go.
// terminateBundle() may already have run, in which case its list is empty; the distributed
// observers are removed only here.
STFMainControllor::~STFMainControllor() {
    terminateBundle();
    for (notify::ObserverToken t : distributed_)
        notify::removeObserver(t);
}

// Runs from the constructor, so the controller listens as soon as it exists; STFBundle relies on
// this when it posts right after creating it. Local and distributed tokens are kept in separate
// lists because each kind has its own remove function.
void STFMainControllor::awakeFromNib() {
    auto& center = NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver(QLatin1String(kSetFilePaths), nullptr,
                                            [this](const Notification& n) { setPaths(n); }));
    observers_.push_back(center.addObserver(QLatin1String(kOpenSettingWindow), nullptr,
                                            [this](const Notification&) { openSettingWindow(); }));
    observers_.push_back(
        center.addObserver(QLatin1String(kSetLaunchMode), nullptr, [this](const Notification& n) {
            // There is no window before setPaths() has run, so a mode that arrives earlier is
            // dropped.
            if (window_) window_->setLaunchMode(n.userInfo.value(QStringLiteral("Launch Mode")).toInt());
        }));
    observers_.push_back(center.addObserver(QLatin1String(kTerminateBundle), nullptr,
                                            [this](const Notification&) { terminateBundle(); }));
    observers_.push_back(
        center.addObserver(QLatin1String(kThumbViewEsc), nullptr, [this](const Notification&) {
            if (window_ && window_->window()) window_->window()->close();
        }));
    // The two names ending in _RE carry the answers to the posts OK() makes under the same names
    // without that ending.
    distributed_.push_back(
        notify::addObserver(QStringLiteral("STFContentInfoChange_RE"),
                            [this](const notify::DistributedNotification& n) { contentInfoChangeRE(n); }));
    distributed_.push_back(notify::addObserver(
        QStringLiteral("STFContentSaveFolderTypeCheck_RE"),
        [this](const notify::DistributedNotification& n) { contentSaveFolderTypeCheckRE(n); }));
    _bIsQuitEvent = true;
}

// files_ is filled before the window is built on it. The window gets pointers to three members
// declared ahead of window_, so they outlive it. A failure here is only logged;
// openSettingWindow() then decides by ContentsCount whether a window appears.
void STFMainControllor::setPaths(const Notification& n) {
    const QStringList paths = n.userInfo.value(QStringLiteral("Path")).toStringList();
    files_.setOldContentsInfo(paths);
    window_ = std::make_unique<STFWindowController>(&files_, &settings_, &account_);
    window_->onSave = [this] { OK(); };
    window_->onShouldClose = [this] { return windowShouldClose(); };
    if (!window_->setContentInfo(n.userInfo))
        folderLog(QVLOG_LEVEL_ERROR, QStringLiteral("no export result"));
}

void STFMainControllor::openSettingWindow() {
    if (!window_) return;
    // A start with no export result, or one without documents, has nothing to save: the user is
    // told, the scanned files stay and the run ends as cancelled.
    if (files_.getOldContentsInfo().value(QStringLiteral("ContentsCount")).toLongLong() <= 0) {
        folderLog(QVLOG_LEVEL_ERROR, QStringLiteral("no documents to save"));
        appkit::Alert a;
        a.key = QStringLiteral("STF_MSG_NO_DOCUMENTS");
        a.title = text("DIALOG_TITLE");
        a.message = text("STF_MSG_NO_DOCUMENTS");
        a.buttons = {text("OK_BUTTON")};
        appkit::AlertPresenter::current().runModal(a);
        notify::postNotification(QStringLiteral("STFCancelClose"), {{QStringLiteral("DELETEDFILE"), 0},
                                                                    {QStringLiteral("IsOpenSaveFolder"), 0}});
        _bIsQuitEvent = false;
        end(2);
        return;
    }
    window_->initView();
    window_->setDataSource();
    window_->initMainWindow();
    window_->setMainWindowFrame();
    window_->showWindow();
}

// Clearing the list makes a second call do nothing. That matters because the notification can come
// twice, from getTerminalCode() and from end(), and the destructor calls this as well. Distributed
// observers are left in place.
void STFMainControllor::terminateBundle() {
    for (ObserverToken t : observers_)
        NotificationCenter::defaultCenter().removeObserver(t);
    observers_.clear();
}

// Asks first and hands the answer to cancel(), so the user sees the question once. Answer 1 keeps
// the window open; for the others the cancel path, including end(2), has already run when this
// returns true.
bool STFMainControllor::windowShouldClose() {
    const int answer = shouldCancelClose();
    if (answer == 1) return false;
    _bIsQuitEvent = false;
    cancel(answer);
    return true;
}

int STFMainControllor::shouldCancelClose() {
    appkit::Alert a;
    // This changes only the wording of the question; the buttons and the result codes are the same
    // in both cases.
    const bool notRegistered = window_ && window_->getRegisterToDazuInfo() == 1;
    a.key = notRegistered ? QStringLiteral("STF_MSG_DELETE_FILES_NOT_REGISTER_TO_DAZU")
                          : QStringLiteral("STF_MSG_DELETE_FILES");
    a.title = text("DIALOG_TITLE");
    a.message = strings::localizedString(a.key);
    // Back, keep, delete from left to right (mirrored right to left); Back is the default.
    a.buttons = {text("CANCEL_BUTTON"), text("DELETE_BUTTON"), text("NOT_DELETE_BUTTON")};
    a.defaultButton = 0;
    a.escapeButton = 0;
    // The button index is not the result: index 0 gives 1, index 1 gives 0 and index 2 gives -1.
    // Other values give -2, which cancel() treats as a close without a STFCancelClose post.
    switch (appkit::AlertPresenter::current().runModal(a)) {
    case 0:
        return 1;
    case 1:
        return 0;
    case 2:
        return -1;
    default:
        return -2;
    }
}

// Asks by itself when no answer is passed, and 1 leaves everything as it was. Answer 0 posts
// DELETEDFILE 1 and -1 posts DELETEDFILE 0; -2 posts neither, yet the settings are still stored
// and the run still ends with 2.
void STFMainControllor::cancel(std::optional<int> answer) {
    const int a = answer ? *answer : shouldCancelClose();
    if (a == 1) return;
    if (a == 0)
        notify::postNotification(QStringLiteral("STFCancelClose"), {{QStringLiteral("DELETEDFILE"), 1}});
    if (a == -1)
        notify::postNotification(QStringLiteral("STFCancelClose"), {{QStringLiteral("DELETEDFILE"), 0},
                                                                    {QStringLiteral("IsOpenSaveFolder"), 0}});
    if (window_) window_->runCancel();
    // savePlistInfo(false) skips this value together with the histories, so it has to enter the
    // section before that call writes it out.
    settings_.setPlistConfig(files_.getSaveFolderDisplay(), QStringLiteral("STFSaveFolderDisplay"));
    savePlistInfo(false);
    _bIsQuitEvent = false;
    if (window_) {
        window_->saveMainWindowFrame();
        window_->close();
    }
    end(2);
}

// The histories grow only after a completed save, while the keychain, the profile's section and
// the setting file are handled on both paths. Changes to the section must come before
// savePlistConfig(), which writes it as it stands.
void STFMainControllor::savePlistInfo(bool saved) {
    const QString profile = files_.getOldContentsInfo().value(QStringLiteral("ProfileID")).toString();
    if (saved) {
        setFileNameHistory(settings_.section(), files_.getContentsInfo(), files_.getOldContentsInfo(),
                           files_.getEditedNumber());
        settings_.setPlistConfig(files_.getSaveFolderDisplay(), QStringLiteral("STFSaveFolderDisplay"));
        const int tab = window_ ? window_->getTabViewIndex() : 0;
        // Tab 1 feeds the server list and the network history, tab 0 the local folder history, and
        // other tabs add nothing. Without a window the tab counts as 0.
        if (tab == 1) {
            if (!files_.getServerAddress().isEmpty())
                settings_.addObject(files_.getServerAddress(), QStringLiteral("STFServerList"));
            if (!files_.getSaveFolder().isEmpty())
                settings_.addObject(files_.getSaveFolder(), QStringLiteral("STFNetworkHistory"));
        } else if (tab == 0 && !files_.getSaveFolder().isEmpty()) {
            settings_.addObject(files_.getSaveFolder(), QStringLiteral("STFLocalFolderHistory"));
        }
    }
    saveKeyChain();
    settings_.savePlistConfig(profile);
    settings_.saveSettingPlistConfig();
}

void STFMainControllor::saveKeyChain() {
    if (!window_ || !window_->isSaveKeyChain()) return;
    // An empty text means success; otherwise the text is itself the key of the message to show. A
    // failure does not stop the caller from writing the settings.
    const QString failure = account_.saveKeyChain();
    if (failure.isEmpty()) return;
    appkit::Alert a;
    a.key = failure;
    a.title = text("DIALOG_TITLE");
    a.message = text(failure.toLatin1().constData());
    a.buttons = {text("OK_BUTTON")};
    appkit::AlertPresenter::current().runModal(a);
}

// True means the save may go on, also when no name clashes. With several clashes Yes only moves to
// the next name, Yes to all ends the questions, and cancelling any of them refuses the whole save.
// With three names, Yes and then Yes to all shows two dialogs and returns true.
bool STFMainControllor::askOverwrite() {
    const QStringList names = getExistFileNameInSaveFolder(files_.getContentsInfo(), files_.getSaveFolder());
    for (int i = 0; i < names.size(); ++i) {
        appkit::Alert a;
        a.key = QStringLiteral("SAME_FILE_NAME_MSG");
        a.style = 2;
        a.title = text("DIALOG_TITLE");
        a.message = text("DIALOG_TITLE");
        a.informative = text("SAME_FILE_NAME_MSG").arg(names.at(i));
        if (names.size() == 1) {
            a.buttons = {text("YES_BUTTON"), text("CANCEL_BUTTON")};
            a.escapeButton = 1;
            return appkit::AlertPresenter::current().runModal(a) == 0;
        }
        a.buttons = {text("YES_BUTTON"), text("YES_TO_ALL_BUTTON"), text("CANCEL_BUTTON")};
        a.escapeButton = 2;
        const int answer = appkit::AlertPresenter::current().runModal(a);
        if (answer == 1) return true;
        if (answer != 0) return false;
    }
    return true;
}

// A press enters with _isFolderManaged at -1 and is checked by runOK(). A registered run saves in
// that same pass. An unregistered one asks about the folder first and returns; the answer, 0 or 1,
// brings a second pass that skips runOK() and does the saving. Presses are ignored while a
// hand-over awaits its answer.
void STFMainControllor::OK() {
    if (!window_ || waitingForHandOver_) return;
    const int m = _isFolderManaged;
    // Reset at once so that an answer serves one pass; whichever way this pass ends, the next
    // press starts again at -1.
    _isFolderManaged = -1;
    const bool notRegistered = window_->getRegisterToDazuInfo() == 1;
    if (m == -1) {
        if (!window_->runOK()) return;
        if (notRegistered) {
            const QVariantMap info{{QStringLiteral("SaveFolderPath"), files_.getSaveFolder()}};
            folderLog(QVLOG_LEVEL_NOTICE,
                      QStringLiteral("Send message to register = %1").arg(files_.getSaveFolder()));
            notify::postNotification(QStringLiteral("STFContentSaveFolderTypeCheck"), info);
            window_->showSaveProgressIndicator();
            return;
        }
    }
    // Only an unregistered run whose folder was reported as 0 asks about existing names; 1 goes
    // straight to the save.
    if (m == 0 && notRegistered && !askOverwrite()) return;
    window_->showSaveProgressIndicator();
    const QString folder = window_->saveEditInfo();
    const int r = window_->SaveDirSaveLauncherResult(folder);
    window_->hiddenSaveProgressIndicator();
    // Every non-zero result ends the pass before anything is handed over. Of these only -2 puts
    // the folder into its message.
    if (r != 0) {
        window_->callBackTempFile();
        appkit::Alert a;
        a.style = 1;
        a.title = text("DIALOG_TITLE");
        a.message = text("DIALOG_TITLE");
        a.buttons = {text("OK_BUTTON")};
        if (r == -2) {
            a.key = notRegistered ? QStringLiteral("STF_MSG_REPLACE_FAILED_NOT_REGISTER_TO_DAZU")
                                  : QStringLiteral("STF_MSG_REPLACE_FAILED");
            a.informative = strings::localizedString(a.key).arg(folder);
        } else {
            a.key = notRegistered ? QStringLiteral("STF_MSG_CONSERVE_FAILED_NOT_REGISTER_TO_DAZU")
                                  : QStringLiteral("STF_MSG_CONSERVE_FAILED");
            a.informative = strings::localizedString(a.key);
        }
        appkit::AlertPresenter::current().runModal(a);
        return;
    }
    QVariantMap result = window_->GetDirSaveLauncherResult();
    if (m != -1) {
        // toMap() returns a copy, so the changed map has to be put back into the result. In a
        // registered run m is -1 and the key is left out.
        QVariantMap contents = result.value(QStringLiteral("CONTENTS")).toMap();
        contents.insert(QStringLiteral("isFolderManaged"), m);
        result.insert(QStringLiteral("CONTENTS"), contents);
    }
    QString error;
    if (!notify::postNotification(QStringLiteral("STFContentInfoChange"), result, &error)) {
        folderLog(QVLOG_LEVEL_ERROR, QStringLiteral("the save result could not be sent: %1").arg(error));
        window_->callBackTempFile();
        appkit::Alert a;
        a.key = QStringLiteral("SAVE_FILES_FAILED_NEW");
        a.title = text("DIALOG_TITLE");
        a.message = text("SAVE_FILES_FAILED_NEW");
        a.buttons = {text("OK_BUTTON")};
        appkit::AlertPresenter::current().runModal(a);
        return;
    }
    // Set only once the post has succeeded. After a failed post no answer would come to clear the
    // flag, and OK() would return early on each later press.
    waitingForHandOver_ = true;
    window_->showSaveProgressIndicator();
}

void STFMainControllor::contentSaveFolderTypeCheckRE(const notify::DistributedNotification& n) {
    if (!window_) return;
    int managed = n.userInfo.value(QStringLiteral("isFolderManaged"), 0).toInt();
    folderLog(QVLOG_LEVEL_NOTICE, QStringLiteral("Accept message from register = %1").arg(managed));
    // Values other than 0 and 1 count as managed, so 5 becomes 1 and no overwrite question
    // follows. An absent key reads as 0 and does lead to the question.
    if (managed != 0 && managed != 1) managed = 1;
    // Has to be stored before OK() is called, since OK() tells the second pass from a fresh press
    // by this value.
    _isFolderManaged = managed;
    window_->hiddenSaveProgressIndicator();
    OK();
}

void STFMainControllor::contentInfoChangeRE(const notify::DistributedNotification& n) {
    if (!window_ || !waitingForHandOver_) return;
    // Cleared before the code is looked at, so one hand-over takes one answer, and after an error
    // the save button works again.
    waitingForHandOver_ = false;
    window_->hiddenSaveProgressIndicator();
    const int code = n.userInfo.value(QStringLiteral("ERROR_CODE"), 0).toInt();
    const bool notRegistered = window_->getRegisterToDazuInfo() == 1;
    if (code == 0) {
        // Must come before the window is closed: the tab index and the keychain choice are read
        // from it.
        savePlistInfo(true);
        _bIsQuitEvent = false;
        window_->deleteTempFile();
        window_->saveMainWindowFrame();
        window_->close();
        end(1);
        return;
    }
    window_->callBackTempFile();
    appkit::Alert a;
    a.title = text("DIALOG_TITLE");
    a.buttons = {text("OK_BUTTON")};
    // Code 6 gets its own message, with 251 filled in as the length, only in an unregistered run;
    // otherwise the general failure text is shown.
    if (notRegistered && code == 6) {
        a.key = QStringLiteral("MSG_FILE_NAME_LENGTH");
        a.message = text("MSG_FILE_NAME_LENGTH").arg(251);
    } else {
        a.key = QStringLiteral("SAVE_FILES_FAILED_NEW");
        a.message = text("SAVE_FILES_FAILED_NEW");
    }
    appkit::AlertPresenter::current().runModal(a);
}

// Collects what the return code needs now and captures it by value, so the later callback does not
// touch this object. Only code 1 carries the profile ID.
void STFMainControllor::end(int code) {
    QVariantMap info{{QStringLiteral("Return code"), code}};
    if (code == 1)
        info.insert(QStringLiteral("Current Profile ID"),
                    files_.getOldContentsInfo().value(QStringLiteral("ProfileID")));
    notify::flushPosted();
    // The launcher may free this controller on the notification: post from the event loop.
    QTimer::singleShot(0, [info] {
        // The return code goes first, so STFBundle has recorded it before the second post makes a
        // controller drop its observers.
        NotificationCenter::defaultCenter().post(QLatin1String(kGetTerminateCode), nullptr, info);
        NotificationCenter::defaultCenter().post(QLatin1String(kTerminateBundle));
    });
}

// ---- principal class ----

class STFBundle : public SendPlugin {
public:
    STFBundle() = default;
    ~STFBundle() override {
        // The observer captures this, so it may not outlive the plug-in. Token 0 stands for not
        // registered.
        if (terminateObserver_) NotificationCenter::defaultCenter().removeObserver(terminateObserver_);
    }

    int initializeWithFiles(const QStringList& paths, int launchMode) override {
        // A repeated call replaces the paths and the mode but keeps the one observer; a second
        // would handle each return code twice.
        if (!terminateObserver_)
            terminateObserver_ = NotificationCenter::defaultCenter().addObserver(
                QLatin1String(kGetTerminateCode), nullptr,
                [this](const Notification& n) { getTerminalCode(n); });
        _arrFilesPath = paths;
        m_nLaunchMode = launchMode;
        return 0;
    }

    // The order matters: the controller registers its observers while being built, the paths
    // create the window, and opening it and setting its mode both need that window. The 0 returned
    // here is not the outcome of the run, which arrives later through getTerminalCode().
    int runSettingWindow() override {
        controller_ = std::make_unique<STFMainControllor>();
        auto& center = NotificationCenter::defaultCenter();
        center.post(QLatin1String(kSetFilePaths), this, {{QStringLiteral("Path"), _arrFilesPath}});
        center.post(QLatin1String(kOpenSettingWindow));
        center.post(QLatin1String(kSetLaunchMode), this, {{QStringLiteral("Launch Mode"), m_nLaunchMode}});
        return 0;
    }

    int getReturnCode() const override { return _qvRetCode; }

private:
    // Goes by the launch mode in the stored settings, not by m_nLaunchMode. In mode 2 the code is
    // passed on through STOHandleCloseApp() and the final post has no data; in other modes that
    // post carries the code and the bundle ID. A missing code counts as 2.
    void getTerminalCode(const Notification& n) {
        STFPlistInfo setting;
        if (!setting.readSettingPlistConfig()) setting.resetSettingPlistConfig();
        _qvRetCode = n.userInfo.value(QStringLiteral("Return code"), 2).toInt();
        const QVariantMap reply{{QString::fromLatin1(kReturnCodeKey), _qvRetCode},
                                {QString::fromLatin1(kBundleIdKey), launcherBundleId()}};
        if (setting.launchMode() == 2) {
            const QString info = STFPlistInfo::launcherInfoPlistPath();
            if (const int32_t status = sendkit::STOHandleCloseApp(info, 2, _qvRetCode); status != 0)
                folderLog(QVLOG_LEVEL_ERROR,
                          QStringLiteral("STF_CLOSE,STOHandleCloseApp failed, errCode:[%1]").arg(status));
            NotificationCenter::defaultCenter().post(QLatin1String(kTerminateBundle));
            NotificationCenter::defaultCenter().post(QString::fromLatin1(kApplicationReturnCode), this);
            return;
        }
        NotificationCenter::defaultCenter().post(QString::fromLatin1(kApplicationReturnCode), this, reply);
    }

    QStringList _arrFilesPath;
    // Starts at the code end() gets for a cancelled run, so a run that has not reported yet reads
    // as cancelled.
    int _qvRetCode = 2;
    int m_nLaunchMode = 0;
    ObserverToken terminateObserver_ = 0;
    std::unique_ptr<STFMainControllor> controller_;
};

} // namespace qv::sendto::folder

// C linkage keeps the name unmangled, so it can be looked up as plain text, and default visibility
// exports it even from a build that hides symbols. Nothing here keeps the new object, so the
// caller owns it.
extern "C" __attribute__((visibility("default"))) qv::sendto::SendPlugin* QVSendPrincipalClass() {
    return new qv::sendto::folder::STFBundle();
}
