#include "QvhImgProcessTask.h"

#include "qvh/ImgServerEvents.h"

#include "qv/appevents/AppEvents.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <sys/wait.h>

extern char** environ;

namespace ae = qv::appevents;

namespace qvh {
namespace {
constexpr int kStartCheckReplyMs = 2000;
constexpr int kPageSendMs = 10000;
// Between two start checks of a worker coming up; the bus is looked at this often meanwhile.
constexpr int kStartCheckPauseMs = 50;
constexpr int kBusLookMs = 5;
// How long a worker killed at its start is waited for, to be collected.
constexpr int kCollectMs = 2000;
} // namespace

QString QvhImgProcessTask::workerProgramPath() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2) +
           QStringLiteral("/QvhImgProc");
}

void QvhImgProcessTask::failStart(const QString& reason, bool mayPass) {
    {
        std::lock_guard lock(failureMutex_);
        failure_ = reason;
    }
    failureMayPass_ = mayPass;
    state_ = kFailed;
}

QString QvhImgProcessTask::startFailure() const {
    std::lock_guard lock(failureMutex_);
    return failure_;
}

void QvhImgProcessTask::runQvhImgProc(const QString& settingsPath, const QString& startFrom) {
    startFrom_ = startFrom;
    {
        std::lock_guard lock(failureMutex_);
        failure_.clear();
    }
    failureMayPass_ = false;
    const QString program = workerProgramPath();
    std::lock_guard lock(processMutex_);
    process_ = ProcessHandle();
    if (!QFileInfo(program).isExecutable()) {
        failStart(QStringLiteral("The worker program %1 is missing or cannot be run.").arg(program), false);
        return;
    }
    const QByteArray path = QFile::encodeName(program);
    const QByteArray mode = startFrom.toUtf8();
    const QByteArray settings = QFile::encodeName(settingsPath);
    std::vector<char*> argv{const_cast<char*>(path.constData()), const_cast<char*>(mode.constData())};
    if (!settingsPath.isEmpty()) argv.push_back(const_cast<char*>(settings.constData()));
    argv.push_back(nullptr);
    // The worker's environment: this one, with this server's pid.
    const QByteArray serverVariable = QByteArray(kWorkerServerPidVariable) + '=';
    const QByteArray serverEntry = serverVariable + QByteArray::number(qint64(::getpid()));
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        if (!QByteArray(*e).startsWith(serverVariable)) envp.push_back(*e);
    envp.push_back(const_cast<char*>(serverEntry.constData()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (const int rc = SpawnFromLastingThread(&pid, path.constData(), argv.data(), envp.data()); rc != 0) {
        // Short of processes or memory, or the program being replaced, the system may start it later.
        const bool mayPass = rc == EAGAIN || rc == ENOMEM || rc == EINTR || rc == ETXTBSY;
        failStart(QStringLiteral("The worker program %1 could not be started: %2.")
                      .arg(program, QString::fromLocal8Bit(std::strerror(rc))),
                  mayPass);
        return;
    }
    process_ = ProcessHandle(pid, true);
    if (!process_.valid()) {
        const int error = errno;
        // A worker that cannot be watched is not kept: it is ended and collected.
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        failStart(QStringLiteral("The worker %1 could not be watched: %2.")
                      .arg(pid)
                      .arg(QString::fromLocal8Bit(std::strerror(error))),
                  error == EMFILE || error == ENFILE || error == ENOMEM);
        return;
    }
    state_ = kLaunched;
}

bool QvhImgProcessTask::checkClientTaskStartStatus() {
    const pid_t pid = taskProcessID();
    if (pid <= 0) return false;
    const ae::SendResult r = ae::sendEvent(pid, kAEClassSmpc, kAECheckStart, {}, kStartCheckReplyMs);
    return r.status == ae::kNoError && r.reply.value(kAEParamStartOK).toInt() == 1;
}

void QvhImgProcessTask::checkLibraryLoad(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (!isRunning()) {
            NSLog("QvhImgMonitor check client fail");
            int status = -1, signal = 0;
            {
                std::lock_guard lock(processMutex_);
                status = process_.exitStatus();
                signal = process_.endSignal();
            }
            const pid_t pid = taskProcessID();
            if (status == kWorkerExitNotOnBus)
                failStart(QStringLiteral("The worker %1 could not take its name on the bus.").arg(pid), true);
            else if (signal != 0)
                failStart(QStringLiteral("The worker %1 was ended by signal %2 (%3) while it started.")
                              .arg(pid)
                              .arg(signal)
                              .arg(QString::fromLocal8Bit(::strsignal(signal))),
                          true);
            else
                failStart(QStringLiteral("The worker %1 ended with status %2 while it started.")
                              .arg(pid)
                              .arg(status),
                          false);
            return;
        }
        if (checkClientTaskStartStatus()) {
            NSLog("QvhImgMonitor check client success");
            state_ = kReady;
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            NSLog("QvhImgMonitor check client fail: no answer within %d ms", timeoutMs);
            const pid_t pid = taskProcessID();
            kill();
            // Collected at once: a worker given up is left behind by none.
            for (int waited = 0; isRunning() && waited < kCollectMs; waited += kBusLookMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(kBusLookMs));
            failStart(QStringLiteral("The worker %1 did not answer its start check within %2 ms.")
                          .arg(pid)
                          .arg(timeoutMs),
                      true);
            return;
        }
        waitBeforeNextStartCheck();
    }
}

void QvhImgProcessTask::waitBeforeNextStartCheck() {
    // The next check is due in 50 ms; it is made at once when the worker comes onto the bus meanwhile
    // (it takes its name just before it answers) or its process ends. A worker already on the bus
    // that did not answer is asked again after the full pause.
    const pid_t pid = taskProcessID();
    if (pid <= 0 || ae::isListening(pid)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kStartCheckPauseMs));
        return;
    }
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartCheckPauseMs);
    while (std::chrono::steady_clock::now() < due) {
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(kBusLookMs), due - std::chrono::steady_clock::now()));
        if (ae::isListening(pid) || !isRunning()) return;
    }
}

bool QvhImgProcessTask::sendPageObj2Task(const PageRef& page) {
    WriteNSLog("QvhImgMonitor QvhImgProcessTask sendPageObj2Task pageObj's nID = %d", pageFileIndex(page));
    const pid_t pid = taskProcessID();
    if (pid <= 0) return false;
    // The page is in this worker's list before it can reach the worker, so that a death right after
    // the hand-over finds it there to send again.
    const int32_t before = pageState(page);
    bool added = false;
    {
        std::lock_guard lock(lockPageObj);
        bool held = false;
        for (const PageRef& p : arrPageObjs)
            held = held || samePage(p, page);
        if (!held) arrPageObjs.push_back(page), added = true;
        pageState(page) = 2;
    }
    const ae::SendResult r =
        ae::sendEvent(pid, kAEClassSmpc, kAEAddPage, {{kAEParamPageObj, pageData(page)}}, kPageSendMs);
    std::lock_guard lock(lockPageObj);
    // A page is handed over once the bus has taken it to the worker; an answer that does not come
    // (the worker ended before answering, or is slow to) does not take it back: a worker that dies
    // with the page counts as a try for that page when the worker is relaunched.
    if (r.status == ae::kTimeout)
        WriteNSLog("QvhImgMonitor QvhImgProcessTask sendPageObj2Task no answer from pid %d: %s", int(pid),
                   qUtf8Printable(r.errorText));
    if (r.status != ae::kNoError && r.status != ae::kTimeout) {
        pageState(page) = before;
        if (added) std::erase_if(arrPageObjs, [&](const PageRef& p) { return samePage(p, page); });
        return false;
    }
    if (arrPageObjs.size() == 1 && currentRunningIndex_ < 0) currentRunningIndex_ = 0;
    lastSendTime_ = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count());
    state_ = kBusy;
    return true;
}

bool QvhImgProcessTask::sendEndFlagToTask(int flag) {
    WriteNSLog("QvhImgMonitor QvhImgProcessTask sendEndFlagToTask nEndFlag = %d", flag);
    if (state_ == kFailed) return false;
    const pid_t pid = taskProcessID();
    if (pid <= 0) return false;
    const ae::SendResult r = ae::sendEvent(pid, kAEClassSmpc, kAEEnd, {{kAEParamEndFlag, flag}}, kPageSendMs);
    if (r.status != ae::kNoError) return false;
    if (flag == kEndCancel) state_ = kFailed;
    if (flag == kEndNormal) state_ = kEndSent;
    return true;
}

void QvhImgProcessTask::RequireTaskEndwithEndFlag(int flag) {
    int current = endFlag_;
    while (flag > current) {
        if (endFlag_.compare_exchange_weak(current, flag)) {
            sendEndFlagToTask(flag);
            return;
        }
    }
}

bool QvhImgProcessTask::checkCanTaskEnd() {
    if (endFlag_ == 0) return false;
    if (endFlag_ != kEndNormal) return true;
    return restRunningCount() == 0;
}

int QvhImgProcessTask::restRunningCount() {
    std::lock_guard lock(lockPageObj);
    int n = 0;
    for (const PageRef& p : arrPageObjs)
        n += pageState(p) != 3 && pageState(p) != 4;
    return n;
}

pid_t QvhImgProcessTask::taskProcessID() {
    std::lock_guard lock(processMutex_);
    return process_.valid() ? process_.pid() : 0;
}

bool QvhImgProcessTask::isRunning() {
    std::lock_guard lock(processMutex_);
    return process_.isRunning();
}

void QvhImgProcessTask::kill() {
    std::lock_guard lock(processMutex_);
    if (process_.isRunning()) ::kill(process_.pid(), SIGKILL);
}

} // namespace qvh
