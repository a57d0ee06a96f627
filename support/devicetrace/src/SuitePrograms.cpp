// Finding, stopping and starting the suite's programs that hold scanners open.

#include "qv/devicetrace/SuitePrograms.h"

#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/launch/Processes.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace qv::devicetrace {

qv::launch::Program scanDaemonProgram(const QString& fallbackExecutable) {
    auto& registry = qv::launch::Registry::shared();
    const QString id = QLatin1String(qv::kSuitePrefix) + QStringLiteral(".QvhResident");
    qv::launch::Program daemon =
        registry.program(id).value_or(qv::launch::Program{id, QDir::cleanPath(fallbackExecutable), {}, {}});
    if (daemon.registerName.isEmpty()) daemon.registerName = QLatin1String(qv::xpc::QVXPC_PROCESS_DEVICE);
    return daemon;
}

bool processAlive(pid_t pid) {
    return pid > 0 && ::kill(pid, 0) == 0 && !qv::launch::executablePathOfPid(pid).isEmpty();
}

bool quitScanDaemon(const qv::launch::Program& daemon, bool* wasRunning) {
    const pid_t pid = qv::launch::runningPid(daemon);
    if (wasRunning) *wasRunning = pid > 0;
    if (pid <= 0) return true;
    syslog(LOG_NOTICE, "%s runnning...", qPrintable(daemon.bundleId));
    for (int step = 0; step < 20; ++step) {
        if (::kill(pid, SIGTERM) != 0 || !processAlive(pid)) return true;
        for (int i = 0; i < 10 && processAlive(pid); ++i)
            QThread::msleep(100);
        if (!processAlive(pid)) return true;
    }
    syslog(LOG_ERR, "closeQvhResident, the scan daemon did not quit");
    return false;
}

void relaunchScanDaemon(const qv::launch::Program& daemon) {
    if (qv::launch::runningPid(daemon) <= 0) qv::launch::launch(daemon);
}

std::vector<pid_t> ownProcessesNamed(const QString& name) {
    std::vector<pid_t> out;
    const QByteArray ownRuntime = qgetenv("XDG_RUNTIME_DIR");
    for (const QString& e : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const pid_t pid = pid_t(e.toLong(&ok));
        struct stat st {};
        if (!ok || pid <= 0 || pid == ::getpid() ||
            ::stat(("/proc/" + e).toLocal8Bit().constData(), &st) != 0 || st.st_uid != ::getuid())
            continue;
        if (qv::launch::processNameOfPid(pid) != name) continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!ownRuntime.isEmpty() && environ.open(QIODevice::ReadOnly) &&
            !environ.readAll().split('\0').contains("XDG_RUNTIME_DIR=" + ownRuntime))
            continue;
        out.push_back(pid);
    }
    return out;
}

} // namespace qv::devicetrace
