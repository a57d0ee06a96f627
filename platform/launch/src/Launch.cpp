/*
 * Starts the suite's companion programs and tells whether, and as which process, they run. A
 * registry maps bundle identifiers to an executable, its arguments and an optional name in the
 * session's name table. ensureRunning takes such an entry, looks for a live process, launches one
 * if there is none, then polls until it shows up. Separate helpers keep a program to one instance
 * and report the end of a process; the latter needs a running Qt event loop.
 */
#include "qv/launch/Launch.h"

#include "qv/LogSink.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/launch/Processes.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qv::launch {

namespace {

// Signal 0 is not delivered, it only asks whether the process exists; EPERM means it does, under
// another user. Zero and negative numbers are ruled out first because kill takes them for process
// groups.
bool processAlive(pid_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

QString fileName(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

Registry& Registry::shared() {
    static Registry registry;
    return registry;
}

void Registry::setProgram(const Program& program) {
    programs_[program.bundleId] = program;
}

// Entries already registered win, so a registry loaded before this call can redirect a launcher.
// The added ones have no register name, hence runningPid finds them by file name.
void addSendLaunchers(Registry& registry, const QString& programDir) {
    static const std::pair<const char*, const char*> launchers[] = {
        {kFolderLauncherBundleId, "DirSaveLauncher"},
        {kMailLauncherBundleId, "MailSendLauncher"},
        {kPrintLauncherBundleId, "PrintSendLauncher"},
        {"jp.co.quelt.HandOffOneNote", "HandOffOneNote"},
        {"jp.co.quelt.HandOffTeams", "HandOffTeams"},
        {"jp.co.quelt.HandOffSharePointOnline", "HandOffSharePointOnline"},
        {"jp.co.quelt.HandOffNotion", "HandOffNotion"},
        {"jp.co.quelt.HandOffApp", "HandOffApp"},
        {"jp.co.quelt.WordBridge", "WordBridge"},
        {"jp.co.quelt.ExcelBridge", "ExcelBridge"},
        {"jp.co.quelt.PowerPointBridge", "PowerPointBridge"},
        {"jp.co.quelt.ScanToQVDazu", "ScanToQVDazu"},
    };
    for (const auto& [bundleId, executable] : launchers) {
        const QString id = QString::fromLatin1(bundleId);
        if (registry.program(id)) continue;
        registry.setProgram({id, programDir + u'/' + QString::fromLatin1(executable), {}, {}});
    }
}

std::optional<Program> Registry::program(const QString& bundleId) const {
    const auto it = programs_.find(bundleId);
    if (it == programs_.end()) return std::nullopt;
    return it->second;
}

void Registry::clear() {
    programs_.clear();
}

bool Registry::loadFromEnvironment(QString* error) {
    const QString path = qEnvironmentVariable("QV_LAUNCH_REGISTRY");
    return path.isEmpty() || loadFile(path, error);
}

bool Registry::loadFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read the launch registry %1").arg(path);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        if (error) *error = QStringLiteral("the launch registry %1 is not a JSON object").arg(path);
        return false;
    }
    const QJsonObject root = doc.object();
    // Entries are stored one by one, so those read before a bad entry stay registered when this
    // returns false.
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        Program program;
        program.bundleId = it.key();
        program.executable = entry.value(QStringLiteral("executable")).toString();
        for (const QJsonValue& argument : entry.value(QStringLiteral("arguments")).toArray())
            program.arguments << argument.toString();
        program.registerName = entry.value(QStringLiteral("registerName")).toString();
        if (program.bundleId.isEmpty() || !QFileInfo(program.executable).isAbsolute()) {
            if (error)
                *error = QStringLiteral("launch registry entry %1 has no absolute executable").arg(it.key());
            return false;
        }
        setProgram(program);
    }
    return true;
}

QString Registry::bundleIdOfPid(pid_t pid) const {
    const QString name = processNameOfPid(pid);
    if (name.isEmpty()) return {};
    for (const auto& [id, program] : programs_)
        if (fileName(program.executable) == name) return id;
    return {};
}

QString Registry::bundleIdOfExecutable(const QString& path) const {
    if (path.isEmpty()) return {};
    // Resolves symbolic links, so a link and its target count as one program. The result is empty
    // for a file that does not exist; without the check below, two missing files would compare
    // equal.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    for (const auto& [id, program] : programs_) {
        if (program.executable == path) return id;
        if (!wanted.isEmpty() && QFileInfo(program.executable).canonicalFilePath() == wanted) return id;
    }
    return {};
}

// With a register name the name table decides, so a process that has started but not yet
// registered counts as not running. An entry alone is no proof: its process may have ended, or its
// number may belong to another program by now.
pid_t runningPid(const Program& program) {
    const QString name = fileName(program.executable);
    if (name.isEmpty()) return 0;
    if (program.registerName.isEmpty()) return findProcessID(name);
    const pid_t pid = nameTablePid(program.registerName);
    if (!processAlive(pid)) return 0;
    // The registered process runs the program: one of its name from the suite's program folders, or
    // the very executable the registry names.
    if (runsSuiteProgram(pid, name)) return pid;
    const QString wanted = QFileInfo(program.executable).canonicalFilePath();
    return !wanted.isEmpty() && QFileInfo(executablePathOfPid(pid)).canonicalFilePath() == wanted ? pid : 0;
}

pid_t launch(const Program& program, const QStringList& extraArguments, QString* error) {
    if (!QFileInfo(program.executable).isExecutable()) {
        if (error) *error = QStringLiteral("App does not exist! [%1]").arg(program.executable);
        return 0;
    }
    qint64 pid = 0;
    // Detached, the program outlives this one and is not its child. The pid says only that it
    // started, not that it has registered.
    if (!QProcess::startDetached(program.executable, program.arguments + extraArguments, QString(), &pid) ||
        pid <= 0) {
        if (error) *error = QStringLiteral("cannot start %1").arg(program.executable);
        return 0;
    }
    return static_cast<pid_t>(pid);
}

// Returns 0 when the caller may go on, the holder's pid when another process has the lock, and -1
// when the file does not give that pid. The kernel drops the lock when its holder ends, so a
// leftover file blocks nobody.
pid_t takeInstanceLock(const QString& name) {
    paths::ensureDir(paths::runtimeDir());
    const QByteArray path = QFile::encodeName(QString::fromStdString(paths::runtimeDir()) + u'/' + name +
                                              QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char buffer[32] = {};
        const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
        ::close(fd);
        const long pid = n > 0 ? std::strtol(buffer, nullptr, 10) : -1;
        return pid > 0 ? pid_t(pid) : -1;
    }
    const QByteArray pid = QByteArray::number(::getpid());
    // Emptied first because a shorter pid would leave old digits behind: 87 written over 4321
    // would read 8721.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) < 0)
        QV_PLATFORM_LOG_WARN("the instance lock %s does not name its holder", path.constData());
    return 0; // the descriptor stays open: the lock lives as long as this process
}

// Call before starting the programs concerned: they inherit the environment as it is then. A value
// already set is kept.
void startChildrenWithOneMatrixThread() {
    // The image plug-ins multiply small matrices, where the library's own threads only compete with
    // the image workers and their sides for the processors. The library starts one thread a processor
    // as it is loaded, before the program's own code runs, and each spins for a while before it
    // sleeps: in an image server that starts for every scan, that is most of the processors taken
    // just as the scan's first pages arrive. So the choice is made in the environment the programs
    // are started with; a program cannot make it for itself.
    ::setenv("OPENBLAS_NUM_THREADS", "1", 0);
}

// Runs a nested event loop: timers, sockets and queued calls are served during the pause, so the
// caller's objects can change meanwhile.
void pauseServingEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

pid_t ensureRunning(const Program& program, unsigned wait, int intervalMs, QString* error) {
    if (const pid_t pid = runningPid(program)) return pid;
    if (!QFileInfo::exists(program.executable)) {
        if (error) *error = QStringLiteral("App does not exist! [%1]").arg(program.executable);
        QV_PLATFORM_LOG_ERROR("%s",
                              qPrintable(QStringLiteral("App does not exist! [%1]").arg(program.executable)));
        return 0;
    }
    QString launchError;
    if (!launch(program, {}, &launchError)) {
        if (error) *error = launchError;
        QV_PLATFORM_LOG_ERROR("%s", qPrintable(launchError));
        return 0;
    }
    // The last check comes after the loop, so on a timeout wait counts the checks, with a pause
    // between them: 3 rounds of 10 ms pause twice, 20 ms in all, while 0 or 1 checks once without
    // a pause.
    for (unsigned round = 1; round < std::max(wait, 1u); ++round) {
        if (runningPid(program)) break;
        pauseServingEvents(intervalMs);
    }
    if (const pid_t pid = runningPid(program)) return pid;
    const QString timeout = QStringLiteral("TimeOut! [%1] ").arg(program.executable);
    if (error) *error = timeout;
    QV_PLATFORM_LOG_ERROR("%s", qPrintable(timeout));
    return 0;
}

// A pidfd becomes readable when its process ends, child or not, and stays tied to that process
// even if the number is reused.
TerminationWatcher::TerminationWatcher(pid_t pid, QObject* parent) : QObject(parent), pid_(pid) {
    fd_ = pid > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)) : -1;
    if (fd_ < 0) {
        // The report is put off to the event loop, so the creator can connect to terminated first.
        QTimer::singleShot(0, this, &TerminationWatcher::fire);
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationWatcher::fire);
}

TerminationWatcher::~TerminationWatcher() {
    // The notifier goes before the descriptor it watches is closed; left to QObject's clean-up of
    // children it would go after.
    delete notifier_;
    if (fd_ >= 0) ::close(fd_);
}

void TerminationWatcher::fire() {
    if (terminated_) return;
    terminated_ = true;
    // An ended process keeps the descriptor readable, so an enabled notifier would go off again
    // and again.
    if (notifier_) notifier_->setEnabled(false);
    emit terminated(pid_);
}

} // namespace qv::launch
