#include "ProcessController.h"

#include "NotificationController.h"
#include "SettingsLookups.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/TestSwitches.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/workspace/Workspace.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qv::reg {

using namespace qv::xpc;

// ---- children ----

namespace {

// The children not reaped yet. Never destroyed: reaping threads may outlive the main function.
struct Children {
    std::mutex lock;
    std::condition_variable changed;
    std::map<pid_t, bool> running; // pid -> not reaped yet
};

Children& childTable() {
    static auto* c = new Children;
    return *c;
}

int exitStatusOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

ChildTerminations& ChildTerminations::shared() {
    static ChildTerminations* instance = [] {
        auto* t = new ChildTerminations;
        if (QCoreApplication* app = QCoreApplication::instance()) t->moveToThread(app->thread());
        return t;
    }();
    return *instance;
}

void ChildTerminations::adopt(pid_t pid) {
    if (pid <= 0) return;
    shared(); // made before the child can end, on whatever thread asks first
    {
        std::lock_guard g(childTable().lock);
        childTable().running[pid] = true;
    }
    std::thread([pid] {
        int status = 0;
        pid_t r;
        while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        const int exitStatus = r == pid ? exitStatusOf(status) : -1;
        {
            std::lock_guard g(childTable().lock);
            childTable().running.erase(pid);
        }
        childTable().changed.notify_all();
        QVLOG_INFO("child %d ended with status %d", int(pid), exitStatus);
        // Through the main queue, whose hand-over thread checkers can see.
        qv::mainQueueAsync([pid, exitStatus] { emit shared().terminated(pid, exitStatus); });
    }).detach();
}

pid_t ChildTerminations::spawn(const QString& executable, const QStringList& arguments, QString* error) {
    if (!QFileInfo(executable).isExecutable() || QFileInfo(executable).isDir()) {
        if (error) *error = QStringLiteral("App does not exist! [%1]").arg(executable);
        return 0;
    }
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(executable));
    for (const QString& a : arguments)
        storage.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, storage.front().constData(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0 || pid <= 0) {
        if (error)
            *error = QStringLiteral("cannot start %1: %2")
                         .arg(executable, QString::fromLocal8Bit(std::strerror(rc)));
        return 0;
    }
    adopt(pid);
    return pid;
}

bool ChildTerminations::isRunning(pid_t pid) {
    std::lock_guard g(childTable().lock);
    return childTable().running.count(pid) > 0;
}

void ChildTerminations::terminateAndReap(pid_t pid, int graceMs) {
    if (pid <= 0 || !isRunning(pid)) return;
    auto gone = [pid] { return childTable().running.count(pid) == 0; };
    ::kill(pid, SIGTERM);
    std::unique_lock g(childTable().lock);
    if (childTable().changed.wait_for(g, std::chrono::milliseconds(graceMs), gone)) return;
    ::kill(pid, SIGKILL);
    childTable().changed.wait_for(g, std::chrono::seconds(30), gone);
}

// ---- applications ----

namespace {

QVariantMap engineBundleInfo() {
    return qv::plist::readPlist(engineBundleInfoPath()).toMap();
}

QString bundleInfoText(const char* key) {
    const QVariant v = engineBundleInfo().value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

QStringList nonEmpty(const QStringList& list) {
    QStringList out;
    for (const QString& s : list)
        if (!s.isEmpty()) out << s;
    return out;
}

// Starts the application with `arguments`: a registry program from its executable (its fixed
// arguments first), a desktop entry from its Exec line with the arguments as its files.
pid_t start(const ProcessController::Application& app, const QStringList& arguments) {
    QString error;
    pid_t pid = 0;
    if (!app.executable.isEmpty()) {
        pid = ChildTerminations::spawn(app.executable, app.arguments + arguments, &error);
    } else {
        std::vector<std::string> files;
        for (const QString& a : arguments)
            files.push_back(QFile::encodeName(a).toStdString());
        std::string why;
        pid =
            qv::workspace::launchApplication(QFile::encodeName(app.desktopEntry).toStdString(), files, &why);
        if (pid > 0)
            ChildTerminations::adopt(pid);
        else
            error = QString::fromStdString(why);
    }
    if (pid <= 0) {
        QVLOG_ERROR("launch of %s failed: %s", qUtf8Printable(app.path), qUtf8Printable(error));
        return 0;
    }
    QVLOG_NOTICE("launched %s as %d", qUtf8Printable(app.path), int(pid));
    return pid;
}

pid_t launchWithFiles(const QString& path, const QStringList& files, const char* label) {
    const QStringList given = nonEmpty(files);
    if (given.isEmpty()) return 0;
    const auto app = ProcessController::applicationAt(path);
    if (!app) {
        QVLOG_ERROR("%s: %s is no registered application", label, qUtf8Printable(path));
        return 0;
    }
    for (const QString& f : given)
        if (!QFileInfo::exists(f)) {
            QVLOG_ERROR("%s: %s does not exist", label, qUtf8Printable(f));
            return 0;
        }
    return start(*app, given);
}

} // namespace

std::optional<ProcessController::Application> ProcessController::applicationAt(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    auto& registry = qv::launch::Registry::shared();
    if (const QString id = registry.bundleIdOfExecutable(path); !id.isEmpty()) {
        const auto program = registry.program(id);
        return Application{path, id, program->executable, program->arguments, {}};
    }
    // A bundle folder of the suite's helpers: the registry's program of its bundle identifier.
    if (path.endsWith(QLatin1String(".app")) && QFileInfo(path).isDir()) {
        const QVariant info = qv::plist::readPlist(path + QStringLiteral("/Contents/Info.plist"));
        const QString id = info.toMap().value(QStringLiteral("CFBundleIdentifier")).toString();
        const auto program = id.isEmpty() ? std::nullopt : registry.program(id);
        if (!program || !QFileInfo(program->executable).isExecutable()) return std::nullopt;
        return Application{path, id, program->executable, program->arguments, {}};
    }
    const std::string local = QFile::encodeName(path).toStdString();
    if (path.endsWith(QLatin1String(".desktop"))) {
        const auto entry = path.startsWith(u'/') ? qv::workspace::applicationAt(local)
                                                 : qv::workspace::applicationForDesktopId(local);
        if (entry) return Application{path, {}, {}, {}, QString::fromStdString(entry->desktopFile)};
        return std::nullopt;
    }
    // The executable of an installed application: launched through its entry.
    for (const auto& app : qv::workspace::installedApplications())
        if (app.executable == local)
            return Application{path, {}, {}, {}, QString::fromStdString(app.desktopFile)};
    return std::nullopt;
}

pid_t ProcessController::launchOfficeBridgeProcess(const QString& path, const QStringList& info) {
    if (path.isEmpty() || info.isEmpty()) return 0;
    const auto app = applicationAt(path);
    if (!app) {
        QVLOG_ERROR("launchOfficeBridgeProcess: %s is no registered application", qUtf8Printable(path));
        return 0;
    }
    return start(*app, {info.front()});
}

pid_t ProcessController::launchExtApplication(const QString& path, const QStringList& files) {
    return launchWithFiles(path, files, "launchExtApplication");
}

pid_t ProcessController::launchSDKApplication(const QString& path, const QStringList& files) {
    return launchWithFiles(path, files, "launchSDKApplication");
}

pid_t ProcessController::launchExtApplicationForNewOS(const QString& path, const QStringList& files) {
    return launchWithFiles(path, files, "launchExtApplicationForNewOS");
}

pid_t ProcessController::launchExtApplicationPro(const QString& path, const QStringList& files) {
    // Every file must be there: an open-documents request for a missing file launches nothing.
    if (files.isEmpty()) return 0;
    for (const QString& f : files)
        if (f.isEmpty() || !QFileInfo::exists(f)) {
            QVLOG_ERROR("launchExtApplicationPro: %s does not exist", qUtf8Printable(f));
            return 0;
        }
    return launchWithFiles(path, files, "launchExtApplicationPro");
}

pid_t ProcessController::launchQMApplication(const QString& path, const QStringList& arguments) {
    const auto app = applicationAt(path);
    if (!app) {
        QVLOG_ERROR("launchQMApplication: %s is no registered application", qUtf8Printable(path));
        return 0;
    }
    return start(*app, arguments);
}

pid_t ProcessController::runningAppPid(int kind) {
    if (kind != 0 && kind != 1) return -1;
    // The quick menus are known by bundle identifier in the registry ('QVQM' the earlier one,
    // 'QVNM' the current one).
    const QString id = QLatin1String(kSuitePrefix) +
                       (kind == 0 ? QStringLiteral(".QuvindraQuickMenu") : QStringLiteral(".ActionPicker"));
    const auto program = qv::launch::Registry::shared().program(id);
    const pid_t pid = program ? qv::launch::runningPid(*program) : 0;
    return pid > 0 ? pid : -1;
}

// ---- the home application ----

namespace {

struct HomeLaunch {
    QStringList arguments;
    QVariantMap message;
};

void launchHome(const HomeLaunch& how, const char* failure) {
    QString bundleId = bundleInfoText("QuvindraDazuBundleID");
    if (bundleId.isEmpty()) bundleId = QLatin1String(kHomeAppBundleId);
    auto program = qv::launch::Registry::shared().program(bundleId);
    const QString path = bundleInfoText("QuvindraDazuMainPath");
    if (!path.isEmpty()) {
        if (!program) program = qv::launch::Program{bundleId, path, {}, QLatin1String(QVXPC_PROCESS_DAZU)};
        program->executable = path;
    }
    if (!program || program->executable.isEmpty()) return;
    if (program->registerName.isEmpty()) program->registerName = QLatin1String(QVXPC_PROCESS_DAZU);
    if (qv::launch::runningPid(*program) > 0) {
        NotificationController::sendMessage({QLatin1String(QVXPC_PROCESS_DAZU)}, how.message);
        return;
    }
    QString error;
    if (!ChildTerminations::spawn(program->executable, program->arguments + how.arguments, &error))
        QVLOG_ERROR("%s: %s", failure, qUtf8Printable(error));
}

HomeLaunch mainWindow(const QString& showOption, qint64 busOption, const std::optional<QString>& plistPath) {
    HomeLaunch how{
        {QStringLiteral("-showOptions"), showOption},
        {{"ACTION", QStringLiteral("ACTION_DAZU_OPEN_MAIN_WINDOW")}, {"OPEN_MAIN_WINDOW_OPTION", busOption}}};
    if (plistPath && !plistPath->isEmpty()) {
        how.arguments << *plistPath;
        how.message.insert(QStringLiteral("FILE_SELECTED_PLIST_ID"), *plistPath);
    }
    return how;
}

} // namespace

void ProcessController::launchDazuProcess(const std::optional<QString>& plistPath) {
    launchHome(mainWindow(QStringLiteral("8"), 8, plistPath), "Can not launch Zove proccess");
}

void ProcessController::launchDazuMenu() {
    launchHome({{QStringLiteral("-showOptions"), QString::number(4096L)},
                {{"ACTION", QStringLiteral("ACTION_REG_DB_OPENPERENCE")}}},
               "Can not launch Zove Menu");
}

void ProcessController::launchDazuProcessAfterScan(bool notRegistered,
                                                   const std::optional<QString>& plistPath) {
    launchHome(mainWindow(notRegistered ? QStringLiteral("1") : QStringLiteral("8"), notRegistered ? 1 : 512,
                          plistPath),
               "Can not launch Zove proccess");
}

void ProcessController::launchDazuProcessAfterQVMScan(const std::optional<QString>& plistPath) {
    HomeLaunch how = mainWindow(QStringLiteral("8"), 512, plistPath);
    how.arguments << QStringLiteral("-launchMode") << QStringLiteral("1");
    launchHome(how, "Can not launch Zove proccess");
}

// ---- the monitor slots ----

namespace {

struct SlotValues {
    const char* mode;
    const char* registerName;
    double interval; // seconds
};
constexpr SlotValues kSlotValues[3] = {{"2", QVXPC_PROCESS_IMGPROCESS_DB, 300},
                                       {"5", QVXPC_PROCESS_IMGPROCESS_DB2, 300},
                                       {"7", QVXPC_PROCESS_IMGPROCESS_DB3, 10}};
constexpr int kLaunchChecks = 60;

void onMain(std::function<void()> task) {
    qv::mainQueueAsync(std::move(task));
}

} // namespace

struct ProcessController::Slot {
    pid_t pid = 0;
    // The check timer: a thread waiting on the clock, whose ticks run on the main thread.
    std::shared_ptr<std::atomic<bool>> timerRunning;
    std::thread timer;
    uint64_t generation = 0;
};

QString ProcessController::monitorProgram() {
    const QString configured = bundleInfoText("OCRProcessPath");
    if (!configured.isEmpty()) return configured;
    const QString override =
        QString::fromLocal8Bit(qv::testswitches::testSwitchOr(qv::testswitches::kImgMonitorPath).c_str());
    if (!override.isEmpty()) return override;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/QvhImgMonitor");
}

ProcessController::ProcessController(std::shared_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : Clock::shared()), slots_(new Slot[3]),
      alive_(std::make_shared<int>(0)) {}

ProcessController::~ProcessController() {
    alive_.reset();
    for (int i = 0; i < 3; ++i) {
        stopTimer(i);
        pid_t pid;
        {
            std::lock_guard g(lock_);
            pid = slots_[i].pid;
            slots_[i].pid = 0;
        }
        ChildTerminations::terminateAndReap(pid);
    }
}

pid_t ProcessController::slotPid(int slot) const {
    std::lock_guard g(lock_);
    return slot >= 0 && slot < 3 ? slots_[slot].pid : 0;
}

bool ProcessController::hasCheckTimer(int slot) const {
    std::lock_guard g(lock_);
    return slot >= 0 && slot < 3 && slots_[slot].timerRunning != nullptr;
}

bool ProcessController::launchSlot(int index) {
    const SlotValues& values = kSlotValues[index];
    // A program still in the slot is ended and reaped before the new one starts.
    stopTimer(index);
    pid_t old;
    {
        std::lock_guard g(lock_);
        old = slots_[index].pid;
        slots_[index].pid = 0;
    }
    ChildTerminations::terminateAndReap(old);

    QString error;
    const pid_t pid = ChildTerminations::spawn(monitorProgram(), {QLatin1String(values.mode)}, &error);
    if (pid <= 0) {
        QVLOG_ERROR("image monitor %d could not be started: %s", index + 1, qUtf8Printable(error));
        return false;
    }
    {
        std::lock_guard g(lock_);
        slots_[index].pid = pid;
    }
    QVLOG_INFO("--------- sleep time : %ld second(s) ---------", 0L);
    for (long waited = 1;; ++waited) {
        clock_->sleepMillis(1000);
        if (slotIsRunning(index)) break;
        // A program that ended before it registered will not register any more.
        if (waited >= kLaunchChecks || !ChildTerminations::isRunning(pid)) return false;
        QVLOG_INFO("--------- sleep time : %ld second(s) ---------", waited);
    }
    startTimer(index);
    return true;
}

bool ProcessController::slotIsRunning(int index) {
    const pid_t pid = slotPid(index);
    if (pid <= 0 || !ChildTerminations::isRunning(pid)) return false;
    // Finished launching: registered on the bus under the slot's name.
    return QVXPCService::registeredProcessID(QLatin1String(kSlotValues[index].registerName)) == pid;
}

void ProcessController::slotTerminated(int index) {
    stopTimer(index);
    std::lock_guard g(lock_);
    slots_[index].pid = 0;
}

void ProcessController::terminateSlot(int index) {
    stopTimer(index);
    pid_t pid;
    {
        std::lock_guard g(lock_);
        pid = slots_[index].pid;
        slots_[index].pid = 0;
    }
    ChildTerminations::terminateAndReap(pid);
}

void ProcessController::startTimer(int index) {
    stopTimer(index);
    std::lock_guard g(lock_);
    Slot& slot = slots_[index];
    auto running = std::make_shared<std::atomic<bool>>(true);
    const uint64_t generation = ++slot.generation;
    const double interval = kSlotValues[index].interval;
    slot.timerRunning = running;
    slot.timer = std::thread([this, index, running, generation, interval, clock = clock_] {
        double deadline = clock->now() + interval;
        while (clock->waitUntil(deadline, *running)) {
            if (!*running) break;
            onMain([this, index, generation, alive = std::weak_ptr<int>(alive_)] {
                if (alive.lock()) tick(index, generation);
            });
            deadline += interval;
        }
    });
}

void ProcessController::stopTimer(int index) {
    std::thread timer;
    {
        std::lock_guard g(lock_);
        Slot& slot = slots_[index];
        if (!slot.timerRunning) return;
        *slot.timerRunning = false;
        slot.timerRunning.reset();
        ++slot.generation;
        timer = std::move(slot.timer);
    }
    clock_->wakeAll();
    if (timer.joinable()) timer.join();
}

void ProcessController::tick(int index, uint64_t generation) {
    pid_t pid;
    {
        std::lock_guard g(lock_);
        if (slots_[index].generation != generation) return;
        pid = slots_[index].pid;
    }
    if (pid > 0 && ChildTerminations::isRunning(pid)) return;
    stopTimer(index);
    {
        std::lock_guard g(lock_);
        slots_[index].pid = 0;
    }
    QVLOG_ERROR("image monitor %d ended unexpectedly", index + 1);
    if (!delegate_) return;
    if (index == 0) delegate_->processIsTerminatedAccident();
    if (index == 1) delegate_->process2IsTerminatedAccident();
    if (index == 2) delegate_->process3IsTerminatedAccident();
}

} // namespace qv::reg
