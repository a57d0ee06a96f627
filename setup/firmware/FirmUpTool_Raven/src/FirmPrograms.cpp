// The other programs of the firmware tool: process checks, quit requests with their waits, and the
// scan daemon's start.

#include "qv/firmware/FirmPrograms.h"

#include "qv/firmware/FirmCommon.h"
#include "qv/launch/Launch.h"
#include "qv/launch/Processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qv::firmware {

namespace {

// The per-user runtime folder a process was started with; empty when unknown.
QByteArray runtimeDirOf(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return {};
    static constexpr char kKey[] = "XDG_RUNTIME_DIR=";
    for (const QByteArray& entry : file.readAll().split('\0'))
        if (entry.startsWith(kKey)) return entry.mid(int(sizeof kKey) - 1);
    return {};
}

// This user's live processes of this login session: the programs of one session share the per-user
// runtime folder (where their instance locks live), so a program another session runs, or another
// private test home, is not in the way (zombies have no executable left to name).
std::vector<pid_t> ownProcesses(bool* readable) {
    const QByteArray ownRuntime = qgetenv("XDG_RUNTIME_DIR");
    std::vector<pid_t> out;
    QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    *readable = !entries.isEmpty();
    for (const QString& e : entries) {
        bool ok = false;
        const long pid = e.toLong(&ok);
        if (!ok || pid <= 0) continue;
        struct stat st {};
        const std::string dir = "/proc/" + std::to_string(pid);
        if (::stat(dir.c_str(), &st) != 0 || st.st_uid != ::getuid()) continue;
        if (!ownRuntime.isEmpty() && runtimeDirOf(pid_t(pid)) != ownRuntime) continue;
        out.push_back(pid_t(pid));
    }
    return out;
}

bool alive(pid_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM) &&
           !qv::launch::executablePathOfPid(pid).isEmpty();
}

// Waits (real time, events processed, at most a second) for `pid` to end.
bool waitForEnd(pid_t pid) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1000) {
        if (!alive(pid)) return true;
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return !alive(pid);
}

// Asks `pid` to quit up to `rounds` times, a second apart.
bool askToQuit(pid_t pid, int rounds) {
    for (int i = 0; i < rounds; ++i) {
        if (!alive(pid)) return true;
        ::kill(pid, SIGTERM);
        if (waitForEnd(pid)) return true;
    }
    return !alive(pid);
}

} // namespace

bool CheckAppIsLaunchedEx(const QString& name, bool* found) {
    if (!found) return false;
    bool readable = false;
    const std::vector<pid_t> pids = ownProcesses(&readable);
    if (!readable) {
        FIRMLOG(kFirmErrGeneral, "The process table could not be read");
        return false;
    }
    *found = false;
    for (pid_t pid : pids)
        if (qv::launch::processNameOfPid(pid).compare(name, Qt::CaseInsensitive) == 0 && alive(pid)) {
            *found = true;
            break;
        }
    return true;
}

pid_t runningPidOfBundle(const QString& bundleId) {
    const auto program = qv::launch::Registry::shared().program(bundleId);
    if (!program) return 0;
    // A program on the bus is known by its register name there; another by its executable.
    if (!program->registerName.isEmpty()) return qv::launch::runningPid(*program);
    const QString name = QFileInfo(program->executable).fileName();
    if (name.isEmpty()) return 0;
    bool readable = false;
    pid_t found = 0;
    for (pid_t pid : ownProcesses(&readable))
        if (qv::launch::processNameOfPid(pid) == name && alive(pid)) found = pid;
    return found;
}

int closeProcessWithBundleID(const QString& bundleId, int rounds) {
    if (bundleId.isEmpty()) return kErrEmptyIdentifier;
    for (pid_t pid = runningPidOfBundle(bundleId); pid > 0; pid = runningPidOfBundle(bundleId)) {
        if (!askToQuit(pid, rounds)) {
            FIRMLOG(uint32_t(kErrAppNotEnded),
                    (bundleId + QStringLiteral(" did not end")).toUtf8().constData());
            return kErrAppNotEnded;
        }
    }
    return 0;
}

int closeAppPath(const QString& path) {
    bool readable = false;
    for (pid_t pid : ownProcesses(&readable)) {
        if (qv::launch::executablePathOfPid(pid).compare(path, Qt::CaseInsensitive) != 0) continue;
        if (!askToQuit(pid, 21)) {
            FIRMLOG(uint32_t(kErrNotEnded), "close application, the application did not end");
            return kErrNotEnded;
        }
    }
    return 0;
}

int launchQvhRegident() {
    const QString id = QLatin1String(kScanDaemonBundleId);
    if (runningPidOfBundle(id) > 0) return 0;
    const auto program = qv::launch::Registry::shared().program(id);
    if (!program || !QFileInfo(program->executable).isFile()) {
        FIRMLOG(0, (id + QStringLiteral(" file is not exist.")).toUtf8().constData());
        return 0;
    }
    QString error;
    if (qv::launch::launch(*program, {}, &error) <= 0) {
        FIRMLOG(uint32_t(kErrAppNotEnded),
                (id + QStringLiteral(" Start up failed: ") + error).toUtf8().constData());
        return kErrAppNotEnded;
    }
    return 0;
}

} // namespace qv::firmware
