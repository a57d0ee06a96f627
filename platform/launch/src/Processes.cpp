// Process identity from /proc: the executable's file name, not the 16-character `comm`.
#include "qv/launch/Processes.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/TestSwitches.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qv::launch {

namespace {

// The name table's suite after the suite prefix and a full stop; also the bus's error domain.
constexpr char kNameTableName[] = "QuvindraXPCService";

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

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash > 0 ? path.left(slash) : QString();
}

} // namespace

QString executablePathOfPid(pid_t pid) {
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

QString processNameOfPid(pid_t pid) {
    const QString path = executablePathOfPid(pid);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

pid_t findProcessID(const QString& processName) {
    if (processName.isEmpty()) return 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::vector<pid_t> pids;
    for (const QString& e : entries) {
        bool ok = false;
        const long pid = e.toLong(&ok);
        if (ok && pid > 0) pids.push_back(pid_t(pid));
    }
    std::sort(pids.begin(), pids.end());
    // Another user's program is never ours; of this user's, the one of our own session: this process,
    // one started on our session bus, or one registered in our session's name table (a program that joined
    // the bus after it started names no bus in its environment). Another session, or another private bus,
    // runs its own. Only a process that knows no session bus takes any copy of this user's.
    const QByteArray ownBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    std::vector<pid_t> registered;
    if (!ownBus.isEmpty())
        for (const QVariant& entry : Defaults(nameTableSuiteName()).dictionaryRepresentation())
            if (const pid_t pid = nameTableEntryPid(entry)) registered.push_back(pid);
    pid_t found = 0, sameSession = 0;
    for (pid_t pid : pids) {
        if (ownerOf(pid) != ::getuid() || processNameOfPid(pid) != processName) continue;
        found = pid;
        if (!ownBus.isEmpty() && (pid == ::getpid() || sessionBusOf(pid) == ownBus ||
                                  std::find(registered.begin(), registered.end(), pid) != registered.end()))
            sameSession = pid;
    }
    return ownBus.isEmpty() ? found : sameSession;
}

bool runsOnOwnSessionBus(pid_t pid) {
    const QByteArray ownBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    return pid > 0 && !ownBus.isEmpty() && sessionBusOf(pid) == ownBus;
}

QStringList programFolders() {
    // Never destroyed: a sender thread may still ask while the process runs its exit handlers.
    static const QStringList* const folders = [] {
        auto* list = new QStringList;
        const QString own = folderOf(executablePathOfPid(::getpid()));
        if (!own.isEmpty()) *list << own;
        // Fixed whatever runs: a copy of a program elsewhere, which trusts its own folder, still sees
        // the suite's real programs as such and cannot clear their entries as ended ones.
        for (const QString& folder :
             {QStringLiteral(QV_BUILD_PROGRAM_DIR), QStringLiteral(QV_INSTALL_PROGRAM_DIR)})
            if (!list->contains(QDir::cleanPath(folder))) *list << QDir::cleanPath(folder);
        const QString extras = QString::fromStdString(testswitches::testSwitchOr(testswitches::kProgramDirs));
        for (const QString& extra : extras.split(u':', Qt::SkipEmptyParts))
            if (extra.startsWith(u'/')) *list << QDir::cleanPath(extra);
        return list;
    }();
    return *folders;
}

bool runsSuiteProgram(pid_t pid, const QString& fileName) {
    const QString path = executablePathOfPid(pid);
    if (path.isEmpty()) return false; // ended, or not ours to look at
    if (path.mid(path.lastIndexOf(u'/') + 1) != fileName) return false;
    return programFolders().contains(folderOf(path));
}

QString nameTableSuiteName() {
    return QString::fromLatin1(kSuitePrefix) + u'.' + QLatin1String(kNameTableName);
}

pid_t nameTableEntryPid(const QVariant& entry) {
    const qint64 pid = plist::variantAsInteger(entry).value_or(0);
    return pid > 0 && pid <= INT32_MAX ? pid_t(pid) : 0;
}

pid_t nameTablePid(const QString& registerName) {
    if (registerName.isEmpty()) return 0;
    const Defaults table(nameTableSuiteName());
    return nameTableEntryPid(table.value(registerName));
}

} // namespace qv::launch
