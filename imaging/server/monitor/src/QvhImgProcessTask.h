#pragma once

// One worker process as the server sees it: launch, start check, page and end-flag events, and the
// pages sent to it.

#include "ServerPage.h"

#include "qvh/ServerUtils.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <vector>

namespace qvh {

class QvhImgProcessTask {
public:
    // Worker states.
    enum State : int { kCreated = 0, kLaunched = 1, kReady = 2, kBusy = 3, kEndSent = 4, kFailed = 5 };

    // Launches (or relaunches) the worker with the start mode and, when there is one, the settings path.
    void runQvhImgProc(const QString& settingsPath, const QString& startFrom);
    // Waits until the worker answers the start check, its process exits, or `timeoutMs` has passed
    // (the worker is then killed): the state is 2 or 5 after.
    void checkLibraryLoad(int timeoutMs);
    // Why the last launch or start check failed, in a sentence, and whether the cause may pass (the
    // system short of processes or memory, a worker ended by a signal or too slow to answer, its
    // name on the bus still held): another start may then succeed. Empty after a start that held.
    QString startFailure() const;
    bool startFailureMayPass() const { return failureMayPass_; }
    bool checkClientTaskStartStatus();

    bool sendPageObj2Task(const PageRef& page);
    bool sendEndFlagToTask(int flag);
    void RequireTaskEndwithEndFlag(int flag);
    bool checkCanTaskEnd();
    int restRunningCount();

    pid_t taskProcessID();
    bool isRunning();
    void kill();

    int state() const { return state_; }
    void setState(int s) { state_ = s; }
    int currentRunningIndex() const { return currentRunningIndex_; }
    void returnedOne() { ++currentRunningIndex_; }
    // When the last page went to the worker (steady clock, ns); 0 before the first. The server's
    // choice among equally loaded workers takes the one that has waited longest.
    uint64_t lastSendTime() const { return lastSendTime_; }
    int endFlag() const { return endFlag_; }

    // The page list, under its lock.
    std::mutex lockPageObj;
    std::vector<PageRef> arrPageObjs;

    // Where the worker program is: beside this program.
    static QString workerProgramPath();

private:
    void waitBeforeNextStartCheck();
    void failStart(const QString& reason, bool mayPass);

    std::mutex processMutex_;
    ProcessHandle process_;
    std::atomic<int> state_{kCreated};
    std::atomic<int> currentRunningIndex_{-1};
    std::atomic<int> endFlag_{0};
    std::atomic<uint64_t> lastSendTime_{0};
    QString startFrom_;
    mutable std::mutex failureMutex_;
    QString failure_;
    std::atomic<bool> failureMayPass_{false};
};

} // namespace qvh
