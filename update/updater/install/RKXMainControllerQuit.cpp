// Quitting the programs a package must not be installed over, and starting the home application's
// programs again after its update. Only this user's processes are ever asked to quit or killed, and
// only those that run from the given folder.

#include "RKXIdentifiers.h"
#include "RKXMainController.h"

#include "QVDispatch/SerialQueue.h"
#include "qv/Clock.h"
#include "qv/launch/Launch.h"
#include "qv/launch/Processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace {

// A process of this user that is not a zombie.
bool isLiveProcessOfThisUser(pid_t pid) {
    struct stat st {};
    const QByteArray dir = "/proc/" + QByteArray::number(pid);
    if (::stat(dir.constData(), &st) != 0 || st.st_uid != ::getuid()) return false;
    QFile statFile(QString::fromLatin1(dir + "/stat"));
    if (!statFile.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = statFile.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && line.at(close + 2) != 'Z' && line.at(close + 2) != 'X';
}

bool pathInFolder(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty()) return false;
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    return path.startsWith(base);
}

} // namespace

QString RKXMainController::homeApplicationFolder() const {
    const QString prefix = _installPrefix.isEmpty()
                               ? QCoreApplication::applicationDirPath() + QStringLiteral("/..")
                               : _installPrefix;
    return QDir::cleanPath(prefix + QStringLiteral("/QuvindraDazuMain"));
}

QStringList RKXMainController::homeFamilyBundleIDs() {
    return {kRKXSuitePrefix + QStringLiteral(".QVDazuWizard"),
            kRKXSuitePrefix + QStringLiteral(".QueltQvFirmwareUpdate"),
            kRKXSuitePrefix + QStringLiteral(".QuvindraDazuMain"),
            kRKXSuitePrefix + QStringLiteral(".QvhResident"),
            kRKXSuitePrefix + QStringLiteral(".QuvindraWebSDKService")};
}

std::vector<RKXRunningApplication> RKXMainController::runningApplications() const {
    std::vector<RKXRunningApplication> apps;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const auto& registry = qv::launch::Registry::shared();
    for (const QString& entry : entries) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toInt(&numeric));
        if (!numeric || pid <= 0 || pid == ::getpid() || !isLiveProcessOfThisUser(pid)) continue;
        const QString path = qv::launch::executablePathOfPid(pid);
        if (path.isEmpty()) continue;
        apps.push_back({pid, registry.bundleIdOfExecutable(path), path});
    }
    return apps;
}

bool RKXMainController::isApplicationRunning(const QString& bundleId) const {
    for (const auto& app : runningApplications())
        if (app.bundleId == bundleId) return true;
    return false;
}

int RKXMainController::quiteCurrentUsersApplicationInFolder(const QString& folder) {
    if (folder.isEmpty()) {
        RKX_ULOG(
            RKX_LOG_ERROR,
            QStringLiteral("Error:RKXMainController::quiteCurrentUsersApplicationInFolder:Parameter error."));
        return -50;
    }
    if (!QFileInfo::exists(folder)) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::quiteCurrentUsersApplicationInFolder:The "
                                "folder is not exist."));
        return 0;
    }
    const QString own = qv::launch::executablePathOfPid(::getpid());
    for (const auto& app : runningApplications()) {
        if (!app.path.startsWith(folder) || app.path == own) continue;
        RKX_ULOG(RKX_LOG_INFORMATION,
                 QStringLiteral(
                     "Info :RKXMainController::quiteCurrentUsersApplicationInFolder:quite the process:") +
                     app.path);
        if (::kill(app.pid, SIGTERM) != 0)
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral("Error:RKXMainController::quiteCurrentUsersApplicationInFolder:"
                                    "AESendMessage is %1, path is ")
                             .arg(errno) +
                         app.path);
    }
    return 0;
}

void RKXMainController::doKillProcess(const QString& processName) {
    for (const auto& app : runningApplications()) {
        if (QFileInfo(app.path).fileName() != processName) continue;
        if (::kill(app.pid, SIGKILL) == 0) return;
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::doKillProcess:KillProcess is %1, processName is ")
                         .arg(errno) +
                     processName);
        return;
    }
    RKX_ULOG(RKX_LOG_ERROR,
             QStringLiteral("Error:RKXMainController::doKillProcess:KillProcess is -600, processName is ") +
                 processName);
}

bool RKXMainController::checkCurrentUsersAppProcessByAppID(const QString& bundleId,
                                                           const QString& folder) const {
    if (bundleId.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::checkCurrentUsersAppProcessByAppID:the "
                                "bundleID of app is nil."));
        return true;
    }
    if (folder.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral(
                     "Error:RKXMainController::checkCurrentUsersAppProcessByAppID:param check failed."));
        return true;
    }
    for (const auto& app : runningApplications()) {
        if (app.bundleId != bundleId || !pathInFolder(app.path, folder)) continue;
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::checkCurrentUsersAppProcessByAppID:the app is "
                                "running.running app path:(") +
                     app.path + QStringLiteral(")."));
        return true;
    }
    return false;
}

bool RKXMainController::quiteCurrentUsersAppWithAppID(const QString& bundleId, const QString& folder) {
    for (const auto& app : runningApplications()) {
        if (app.bundleId != bundleId || !pathInFolder(app.path, folder)) continue;
        if (::kill(app.pid, SIGTERM) != 0) {
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral("Error:RKXMainController::quiteCurrentUsersAppWithAppID:the current "
                                    "user's app(") +
                         app.path + QStringLiteral(") is not has terminate."));
            return false;
        }
        bool ended = false;
        for (int count = 0; count < 5; ++count) {
            clock_->sleepMillis(1000);
            if (!checkCurrentUsersAppProcessByAppID(bundleId, homeApplicationFolder()) ||
                !isLiveProcessOfThisUser(app.pid)) {
                ended = true;
                break;
            }
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral("Error:RKXMainController::quiteCurrentUsersAppWithAppID:the current "
                                    "user's app(") +
                         app.path +
                         QStringLiteral(") is launched and can not terminate.count=(%1)").arg(count));
        }
        if (!ended) return false;
    }
    return true;
}

bool RKXMainController::terminateDazuAppThread(bool quitPrograms) {
    const uint64_t earliestEnd = clock_->nowMillis() + 3000;
    bool result = false;
    if (quitPrograms) {
        result = true;
        for (const QString& id : homeFamilyBundleIDs()) {
            result = quiteCurrentUsersAppWithAppID(id, homeApplicationFolder());
            if (!result) break;
        }
    }
    while (clock_->nowMillis() < earliestEnd)
        clock_->sleepMillis(1000);
    return result;
}

void RKXMainController::showDazuAppCloseWaitingWnd(bool quitPrograms) {
    if (showDazuAppCloseWaitingWindow) showDazuAppCloseWaitingWindow();
    // The quitting and its waits run on a thread of their own; the windows change on this one.
    if (closeSequence_.joinable()) closeSequence_.join();
    std::weak_ptr<int> alive = lifetime_;
    closeSequence_ = std::thread([this, quitPrograms, alive] {
        const bool result = terminateDazuAppThread(quitPrograms);
        qv::mainQueueAsync([this, result, alive] {
            if (alive.expired()) return; // the controller has gone
            if (setTerminateDazuAppFlagToUpdateListWnd) setTerminateDazuAppFlagToUpdateListWnd(result);
            if (closeDazuAppCloseWaitingWnd) closeDazuAppCloseWaitingWnd();
        });
    });
}

void RKXMainController::launchQVHUpdaterApp() {
    const QString home = homeApplicationFolder();
    auto start = [&](const QString& bundleId, const QString& name, const char* failure) {
        qv::launch::Program program;
        if (const auto known = qv::launch::Registry::shared().program(bundleId))
            program = *known;
        else
            program = {bundleId, home + QStringLiteral("/bin/") + name, {}, {}};
        if (!pathInFolder(program.executable, home))
            program.executable = home + QStringLiteral("/bin/") + name;
        QString error;
        if (qv::launch::launch(program, {}, &error) > 0) return true;
        RKX_ULOG(RKX_LOG_ERROR, QString::fromLatin1(failure));
        return false;
    };
    const bool engine = start(kRKXSuitePrefix + QStringLiteral(".QvhRegister"), QStringLiteral("QvhRegister"),
                              "Error:RKXMainController::launchQVHUpdaterApp:launch QvhRegister App failed");
    clock_->sleepMillis(1000);
    const bool daemon = start(kRKXSuitePrefix + QStringLiteral(".QvhResident"), QStringLiteral("QvhResident"),
                              "Error:RKXMainController::launchQVHUpdaterApp:launch QvhResident App failed");
    clock_->sleepMillis(1000);
    if (engine && daemon) {
        start(kRKXSuitePrefix + QStringLiteral(".QuvindraDazuMain"), QStringLiteral("QuvindraDazuMain"),
              "Error:RKXMainController::launchQVHUpdaterApp:launch QuvindraDazuMain App failed");
        clock_->sleepMillis(1000);
    }
}
