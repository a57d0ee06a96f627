// Process identity from /proc: the executable's file name, not the 16-character `comm`.
#include "QuvindraXPCFrw/QVXPCService.h"

#include <QDir>

#include <algorithm>
#include <climits>
#include <cstdlib>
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

pid_t QVXPCService::findProcessID(const QString& processName) {
    if (processName.isEmpty()) return 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    pid_t found = 0;
    std::vector<pid_t> pids;
    for (const QString& e : entries) {
        bool ok = false;
        const long pid = e.toLong(&ok);
        if (ok && pid > 0) pids.push_back(pid_t(pid));
    }
    std::sort(pids.begin(), pids.end());
    for (pid_t pid : pids) {
        if (processNameOfPid(pid) == processName) found = pid;
    }
    return found;
}
