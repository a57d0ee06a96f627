// Process identity from /proc: the executable's file name, not the 16-character `comm`.
#include "QuvindraXPCFrw/QVXPCService.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

QString QVXPCService::executablePathOfPid(pid_t pid) {
    if (pid <= 0) return {};
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink(link.c_str(), buffer, PATH_MAX);
    if (n <= 0) return {};
    QString path = QString::fromLocal8Bit(buffer, n);
    // A program whose file was replaced while it runs.
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted)) path.chop(deleted.size());
    return path;
}

QString QVXPCService::processNameOfPid(pid_t pid) {
    const QString path = executablePathOfPid(pid);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

namespace {

uid_t ownerOf(pid_t pid) {
    struct stat st {};
    const std::string dir = "/proc/" + std::to_string(pid);
    return ::stat(dir.c_str(), &st) == 0 ? st.st_uid : uid_t(-1);
}

// The session bus a process was started on, from its environment; empty when unknown.
QByteArray sessionBusOf(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return {};
    static constexpr char kKey[] = "DBUS_SESSION_BUS_ADDRESS=";
    for (const QByteArray& entry : file.readAll().split('\0'))
        if (entry.startsWith(kKey)) return entry.mid(int(sizeof kKey) - 1);
    return {};
}

} // namespace

pid_t QVXPCService::findProcessID(const QString& processName) {
    if (processName.isEmpty()) return 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::vector<pid_t> pids;
    for (const QString& e : entries) {
        bool ok = false;
        const long pid = e.toLong(&ok);
        if (ok && pid > 0) pids.push_back(pid_t(pid));
    }
    std::sort(pids.begin(), pids.end());
    // Another user's program is never ours; of this user's, the one started on our own session bus
    // (another session, or another private bus, runs its own).
    const QByteArray ownBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    pid_t found = 0, sameSession = 0;
    for (pid_t pid : pids) {
        if (ownerOf(pid) != ::getuid() || processNameOfPid(pid) != processName) continue;
        found = pid;
        if (!ownBus.isEmpty() && sessionBusOf(pid) == ownBus) sameSession = pid;
    }
    return sameSession ? sameSession : found;
}
