#pragma once

// The two tasks that bring registered folders changed outside the suite back in line: an update
// ("ACTION_FOLDER_UPDATE") registers the folders and files that appeared, one executor each, and
// closes with the count of what has gone; a deletion ("ACTION_FOLDER_UPDATE_DEL") takes out of the
// store the contents and then the folders whose files have gone. The executor queue is built from
// a disk scan on the kind's own serial queue ("FileSync", "FileSyncDel"). A failing item is
// recorded and the rest goes on; a cancel stops the scan or lets the running item end.

#include "TaskManager.h"

#include <QStringList>

#include <atomic>
#include <memory>

namespace qv::reg {

class TaskManagerFileSync : public TaskManager, public std::enable_shared_from_this<TaskManagerFileSync> {
public:
    explicit TaskManagerFileSync(bool isDelete = false) : isDelete_(isDelete) {}

    std::optional<QString> _sessionID;
    std::optional<QString> _processsessionID;
    QVariantList _retFolders;
    QVariantList _retFiles;
    QVariantList _retErrors; // {"PATH" or "ID", "ERROR_CODE"} of each item that failed
    int64_t _retDelContentCount = 0;
    int64_t _retDelContentIsSynced = 0;
    int64_t _totalCount = 1;
    int64_t _completeCount = 0;

    void resolveTask(HandleObjType objectType, const QVariantMap& actionParam,
                     Completion completionHandler) override;
    void addNewAction(HandleObjType objectType, int64_t actionType, const QVariant& actionParam,
                      Completion completionHandler) override;
    void startNextAction() override;
    void occuredActionError(ActionErr error, int64_t actionType, const QVariant& failedItem) override;
    void actionFinished(const QVariant& finishItem) override;
    void actionProgress(int64_t finishedCount, int64_t totalCount) override;
    void cancelFinished(ActionErr errorCode, const QVariant& cancelItem) override;
    void actionWillDoOCR(const std::optional<QVariantList>& infoList) override;
    void addCancelAction(const QVariantMap& cancelInfo) override;
    std::optional<QString> sessionID() const override { return _sessionID; }

    QVariantMap convertFileSyncInfoToDictionary(ActionErr withErrorCode) const;
    // A cancel of the session while its scan runs (the task is not listed yet): the scan stops.
    static void cancelScanOf(const QString& sessionID);
    // For the program's tests: the `item`-th executor (1-based) of each task, once it has reported
    // its progress, waits for the task's cancel before it ends, so that a cancel the home
    // application sends on that report comes while exactly that item runs. 0 holds none.
    static void setHoldAtItem(int64_t item);

private:
    TaskType kind() const { return isDelete_ ? TaskType::FileSyncDel : TaskType::FileSync; }
    // The executor done: its results kept, the next one started or the task ended.
    void stepDone(const QVariant& item);
    void endTask(ActionErr code);
    bool isDelete_;
    std::atomic<bool> canceled_{false};
    bool ended_ = false;
    std::atomic<int64_t> progressed_{0}; // executors that reported their progress
};

} // namespace qv::reg
