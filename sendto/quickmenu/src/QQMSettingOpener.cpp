/*
 * Opens an entry's settings, either as a window from a plug-in loaded into this process or as a
 * separate program. While they are open the main window is disabled. Both ways meet in
 * settingsEnded, reached through an event filter on the window or a watcher on the process, which
 * enables the main window again and emits settingClosed. The opening functions return 0 on success
 * and 19 after a failure that was logged and shown to the user.
 */
#include "QQMSettingOpener.h"

#include "QQMAppController.h"
#include "QQMAppLauncher.h"
#include "QQMMessages.h"

#include "QVLog/QVLog.h"
#include "qv/TestSwitches.h"
#include "qv/launch/Launch.h"
#include "sendto/qmsettings/QQMQVInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

#include <dlfcn.h>

namespace qv::quickmenu {

QPointer<QWidget> g_settingWnd;
// Stays -1 while no settings program is being watched; it is set and cleared together with the
// flag below.
pid_t g_appSettingPid = -1;
unsigned char g_bIsLaunchSettingApp = 0;

namespace {

// `detail` reaches only the log; the user sees message 10 and the caller gets 19 whatever the
// cause.
int settingError(const QString& path, int detail) {
    QVLOG_ERROR("[%s] launch setting error! errorcode:[%d]", qPrintable(path), detail);
    showErrMsg(10);
    return 19;
}

// Reports the close of the settings window once.
class CloseWatch : public QObject {
public:
    // Being a child of the window, the watch is deleted along with it.
    CloseWatch(QWidget* window, std::function<void()> closed) : QObject(window), closed_(std::move(closed)) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::Close || event->type() == QEvent::Hide) && closed_) {
            // Closing a visible window brings both a Close and a Hide event. The callback is taken
            // out and cleared before it runs, so the second event finds nothing to call.
            auto closed = std::move(closed_);
            closed_ = nullptr;
            closed();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> closed_;
};

} // namespace

QString QQMSettingOpener::pluginFolder() {
    if (const std::optional<std::string> dir = qv::testswitches::libraryDir())
        return QFile::decodeName(dir->c_str());
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib")).absolutePath();
}

// The plug-in way disables the main window first and gives it back at once on failure; after a
// success it stays disabled until settingsEnded. The program way disables it only once the program
// has started, so its failures have nothing to undo.
int QQMSettingOpener::doButtonSettingAction(const QVariantMap& entry) {
    const auto info = entryInfo(entry);
    if (!info) return settingError(QString(), 206);
    if (!info->Bundle.isEmpty() && !info->BundleSetting.isEmpty()) {
        setEnable(false);
        const int code = callSettingWndWithURL(info->Bundle, info->BundleSetting);
        if (code != 0) setEnable(true);
        return code;
    }
    return callAppSettingWithApp(entry);
}

int QQMSettingOpener::callSettingWndWithURL(const QString& bundlePath, const QString& functionName) {
    if (bundlePath.isEmpty() || functionName.isEmpty()) return settingError(bundlePath, 206);
    const QFileInfo file(bundlePath);
    if (!file.isFile()) return settingError(bundlePath, 213);
    // Only the suite's own plug-ins are loaded into the quick menu.
    const QString folder = QFileInfo(pluginFolder()).canonicalFilePath();
    // Canonical paths resolve links, so a link in the folder to a file elsewhere is refused, and
    // so is a file in a subfolder: lib/sub is not lib. A plug-in folder that does not exist gives
    // an empty path and refuses everything.
    if (folder.isEmpty() || QFileInfo(file.canonicalPath()).canonicalFilePath() != folder)
        return settingError(bundlePath, 148);
    // RTLD_NOW makes a module with unresolved functions fail here, where it can be reported,
    // instead of at a later call. RTLD_LOCAL keeps its symbols out of the lookups of libraries
    // loaded afterwards.
    void* handle = ::dlopen(QFile::encodeName(file.canonicalFilePath()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        QVLOG_ERROR("%s", ::dlerror());
        return settingError(bundlePath, 148);
    }
    // The module stays loaded: its window may outlive this call.
    auto entryFunction =
        reinterpret_cast<BundleSettingFunction>(::dlsym(handle, functionName.toLatin1().constData()));
    if (!entryFunction) return settingError(bundlePath, 206);
    QWidget* window = nullptr;
    entryFunction(&window);
    if (!window) return settingError(bundlePath, 252);
    g_settingWnd = window;
    new CloseWatch(window, [this] { settingsEnded(); });
    window->show();
    return 0;
}

int QQMSettingOpener::callAppSettingWithApp(const QVariantMap& entry) {
    const auto info = entryInfo(entry);
    if (!info) {
        QVLOG_ERROR("button's info dictionary is not exist");
        showErrMsg(10);
        return 19;
    }
    const QFileInfo exe(info->SettingExe);
    // A relative path is refused, so the program is not searched for in PATH.
    if (info->SettingExe.isEmpty() || !exe.isAbsolute() || !exe.isFile() || !exe.isExecutable()) {
        QVLOG_ERROR("setting window doesn't exist");
        showErrMsg(10);
        return 19;
    }
    // A second request while the program runs starts no other copy and counts as success.
    if (isAppSettingOpened()) {
        setEnable(true);
        return 0;
    }
    QStringList arguments;
    // Only a third-party entry with UseAppSetting 1 gets its settings file as the argument. A
    // folder that cannot be created is logged, and the program is started all the same.
    if (info->b3rdParty && info->UseAppSetting == 1 && !info->SettingFile.isEmpty()) {
        if (!QDir().mkpath(QFileInfo(info->SettingFile).absolutePath()))
            QVLOG_ERROR("create setting file path failed.");
        arguments << info->SettingFile;
    }
    // An argument vector, never a shell.
    qint64 pid = 0;
    // The process is detached and sends no finished signal, so its pid is needed for the watcher.
    if (!QProcess::startDetached(exe.absoluteFilePath(), arguments, QString(), &pid) || pid <= 0) {
        QVLOG_ERROR("Launch %s failed.", qPrintable(exe.absoluteFilePath()));
        QVLOG_ERROR("failed to launch app");
        showErrMsg(10);
        return 19;
    }
    g_appSettingPid = pid_t(pid);
    g_bIsLaunchSettingApp = 1;
    setEnable(false);
    auto* watcher = new qv::launch::TerminationWatcher(g_appSettingPid, this);
    connect(watcher, &qv::launch::TerminationWatcher::terminated, this, [this, watcher](pid_t ended) {
        watcher->deleteLater();
        // Only the end of the program currently recorded counts. The pid and flag are cleared
        // before settingsEnded, so receivers of settingClosed already find it closed.
        if (ended != g_appSettingPid) return;
        g_appSettingPid = -1;
        g_bIsLaunchSettingApp = 0;
        settingsEnded();
    });
    return 0;
}

bool QQMSettingOpener::isSettingWndOpened() const {
    return g_settingWnd && g_settingWnd->isVisible();
}

bool QQMSettingOpener::isAppSettingOpened() const {
    return g_appSettingPid != -1 && g_bIsLaunchSettingApp;
}

// After a settings program there is normally no window to delete. A plug-in's window is still
// delivering the event that led here, so it is deleted later and not on the spot. The signal comes
// last, when the main window is usable again.
void QQMSettingOpener::settingsEnded() {
    g_nStatus = 0;
    g_strAppName.clear();
    if (g_settingWnd) g_settingWnd->deleteLater();
    g_settingWnd = nullptr;
    setEnable(true);
    if (g_mainWindow) {
        g_mainWindow->raise();
        g_mainWindow->activateWindow();
    }
    emit settingClosed();
}

} // namespace qv::quickmenu
