#include "qvh/ServerUtils.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <future>
#include <malloc.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qvh {

int g_bLogOut = 0;
int g_bLogOutEx = 0;

namespace {
void vlog(const char* format, va_list args) {
    char buffer[2048];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    printLog(QVLOG_LEVEL_NOTICE, __FILE__, "QvhImg", __LINE__, std::string(buffer));
}
} // namespace

void NSLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlog(format, args);
    va_end(args);
}

namespace {
void standardErrorSink(int level, const char* text) {
    if (level == qv::log::kDiagnosticLevel) return;
    std::fprintf(stderr, "%s\n", text);
}
} // namespace

void logToStandardErrorToo() {
    std::signal(SIGPIPE, SIG_IGN); // a standard error nobody reads any more never ends the program
    qv::log::setLogSink(standardErrorSink, true);
}

void keepPageBuffersForReuse() {
    // A page image and each copy of it (drawn, grey, turned) is tens of megabytes. Blocks that large
    // are mapped and unmapped one by one by default, so that every page pays for zeroed pages again
    // and each unmapping stops the program's other threads to clear their address translations.
    // Taken from the heap and kept there when freed, the next page reuses them as they are.
    constexpr int kLargestHeapBlock = 256 << 20;
    constexpr int kFreeKept = 512 << 20;
    if (::mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) != 1 || ::mallopt(M_TRIM_THRESHOLD, kFreeKept) != 1)
        NSLog("the allocator keeps mapping page buffers one by one");
}

void releaseKeptPageBuffers() {
    ::malloc_trim(0);
}

void WriteNSLog(const char* format, ...) {
    if (g_bLogOut != 1) return;
    va_list args;
    va_start(args, format);
    vlog(format, args);
    va_end(args);
}

int CheckAppIsExist(pid_t pid, bool* exists) {
    if (exists == nullptr) return 1;
    *exists = false;
    if (pid <= 0) return 0;
    if (::kill(pid, 0) == 0 || errno == EPERM) *exists = true;
    return 0;
}

// ---- ProcessHandle ----

ProcessHandle::ProcessHandle(pid_t pid, bool child) : pid_(pid), child_(child) {
    fd_ = pid > 0 ? int(::syscall(SYS_pidfd_open, pid, 0)) : -1;
}

ProcessHandle::~ProcessHandle() {
    if (fd_ >= 0) ::close(fd_);
}

ProcessHandle::ProcessHandle(ProcessHandle&& o) noexcept
    : pid_(o.pid_), fd_(o.fd_), child_(o.child_), ended_(o.ended_), exitStatus_(o.exitStatus_),
      endSignal_(o.endSignal_) {
    o.fd_ = -1;
}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        pid_ = o.pid_, fd_ = o.fd_, child_ = o.child_, ended_ = o.ended_;
        exitStatus_ = o.exitStatus_, endSignal_ = o.endSignal_;
        o.fd_ = -1;
    }
    return *this;
}

bool ProcessHandle::isRunning() {
    if (fd_ < 0 || ended_) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) == 0) return true;
    ended_ = true;
    if (child_) {
        siginfo_t info{};
        if (::waitid(P_PIDFD, id_t(fd_), &info, WEXITED | WNOHANG) == 0 && info.si_pid != 0) {
            if (info.si_code == CLD_EXITED)
                exitStatus_ = info.si_status;
            else
                endSignal_ = info.si_status;
        }
    }
    return false;
}

// ---- starting workers ----

namespace {

// One thread, never ended, on which every spawn runs in turn.
class LastingSpawner {
public:
    LastingSpawner() {
        std::thread([this] {
            for (;;) {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !jobs_.empty(); });
                std::packaged_task<int()> job = std::move(jobs_.front());
                jobs_.pop_front();
                lock.unlock();
                job();
            }
        }).detach();
    }
    int run(std::function<int()> spawn) {
        std::packaged_task<int()> job(std::move(spawn));
        std::future<int> done = job.get_future();
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        ready_.notify_one();
        return done.get();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::packaged_task<int()>> jobs_;
};

} // namespace

int SpawnFromLastingThread(pid_t* pid, const char* path, char* const argv[], char* const envp[]) {
    // Made once and never destroyed: its thread may still wait when the program's statics go.
    static LastingSpawner* const spawner = new LastingSpawner;
    return spawner->run([&] { return ::posix_spawn(pid, path, nullptr, nullptr, argv, envp); });
}

// ---- folders ----

int GetTempFolder(QString* outPath, const QString& subfolder) {
    const QString base = QString::fromStdString(qv::paths::runtimeDir());
    if (base.isEmpty() || outPath == nullptr) return -4960;
    QString path = base;
    if (!subfolder.isEmpty()) {
        path = base + u'/' + subfolder;
        if (!QDir().mkpath(path)) {
            WriteNSLog("Failed to create directory: %s, error: %s", qPrintable(path), std::strerror(errno));
            return -4960;
        }
    }
    *outPath = path;
    return 0;
}

QString GetWorkingFolder(const QString& settingsPath) {
    const QString path = QFileInfo(settingsPath).path() + QStringLiteral("/RedoImgProcess");
    QFileInfo info(path);
    if (info.isSymLink() || info.isFile())
        QFile::remove(path);
    else if (info.exists())
        QDir(path).removeRecursively();
    if (!QDir().mkpath(path)) return {};
    return path;
}

void DeleteRedoImgProcResult(const QString& folder) {
    if (folder.isEmpty()) return;
    QDir(folder).removeRecursively();
}

uint64_t getCurrentTimes() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

void DoSetRect(QvhRect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (rect == nullptr) return;
    rect->top = top, rect->left = left, rect->bottom = bottom, rect->right = right;
}

void langForReceipt(int32_t regionId, int32_t* outLang) {
    static const int32_t table[16] = {1, 1, 2, 10, 2, 3, 4, 7, 1, 11, 5, 9, 1, 1, 8, 6};
    if (outLang == nullptr) return;
    const int32_t i = regionId - 1001;
    *outLang = i >= 0 && i < 16 ? table[i] : 0;
}

// ---- preferences ----

QString monitorPreferencePath() {
    return QString::fromStdString(qv::paths::preferencesDir()) + u'/' + QLatin1String(qv::kSuitePrefix) +
           QStringLiteral(".QvhImgMonitor.plist");
}

int readMonitorPreference(const char* key, int fallback) {
    const QVariant v = qv::plist::readPlist(monitorPreferencePath());
    if (v.typeId() != QMetaType::QVariantMap) return fallback;
    return int(qv::plist::variantAsInteger(v.toMap().value(QLatin1String(key))).value_or(fallback));
}

int readLogOutEx(bool create) {
    const QString path = monitorPreferencePath();
    if (create && !QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).path());
        qv::plist::writePlist(path, QVariantMap(), qv::plist::Format::Xml);
    }
    return readMonitorPreference("logOutEx", 0);
}

} // namespace qvh
