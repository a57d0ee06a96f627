#pragma once

// The base of every task manager and every action executor, and the two reporting protocols between
// them and the task controller. A manager turns its request into a queue of executors and runs them
// one at a time; each executor reports exactly one ending through its delegate.

#include "TaskVocabulary.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qv::reg {

class ActionImplementDelegate {
public:
    virtual ~ActionImplementDelegate() = default;
    virtual void actionProgress(int64_t finishedCount, int64_t totalCount) = 0;
    virtual void actionProgressWithData(int64_t finishedCount, int64_t totalCount,
                                        const std::optional<QVariantMap>& data) = 0;
    virtual void occuredActionError(ActionErr error, int64_t actionType, const QVariant& failedItem) = 0;
    virtual void contentRegisterFinished(const QVariant& finishItem) = 0;
    virtual void actionFinished(const QVariant& finishItem) = 0;
    virtual void cancelFinished(ActionErr errorCode, const QVariant& cancelItem) = 0;
    virtual void errorHandleFinished(ActionErr errorCode, const QVariant& errorItem) = 0;
    virtual void actionWillDoOCR(const std::optional<QVariantList>& infoList) = 0;
    virtual void actionWasCanceled(const QVariant& cancelItem) = 0;
    virtual void actionWasPaused(const QVariant& pauseItem) = 0;
};

class TaskManagerDelegate {
public:
    virtual ~TaskManagerDelegate() = default;
    virtual void occuredTaskError(TaskType taskType, TaskError errorCode,
                                  const std::optional<QVariantMap>& errorInfo) = 0;
    virtual void taskFinished(TaskType taskType, const std::optional<QVariantMap>& returnInfo) = 0;
};

class ActionImplement {
public:
    explicit ActionImplement(int64_t actionType) : _actionType(actionType) {}
    virtual ~ActionImplement() = default;
    ActionImplement(const ActionImplement&) = delete;
    ActionImplement& operator=(const ActionImplement&) = delete;

    QVariant _parameter;
    ActionImplementDelegate* delegate = nullptr;
    int64_t _actionType;
    // Set by the manager while the action runs on another thread.
    std::atomic<bool> _cancelAction{false};
    std::atomic<bool> _pauseAction{false};
    // Set when the user confirmed a request whose content has files gone.
    std::atomic<bool> _needIgnoreError{false};

    // The executor family's class name, as the factory tables name it.
    virtual QString className() const { return QStringLiteral("ActionImplement"); }

    // One entry per task kind; the executors of each object kind override the ones their managers call.
    virtual void doActionScan() {}
    virtual bool doActionOffice() { return false; }
    virtual bool doActionFromQM(bool /*isDazuSaved*/) { return false; }
    virtual void doActionQVMScan(const QVariantMap& /*with*/, const QString& /*markOCR*/) {}
    virtual void doActionFromDazu() {}
    virtual void doActionFolderWatcher() {}
    virtual void doActionFileSync() {}
    virtual void doActionFileSyncDel() {}
    virtual void doActionDataConvert() {}
    virtual void doActionScanEdit() {}
    virtual void doActionDataSync() {}
    virtual void actionFinished() {}
};

class TaskManager : public ActionImplementDelegate {
public:
    using Completion = std::function<void()>;
    TaskManager() = default;
    ~TaskManager() override = default;
    TaskManager(const TaskManager&) = delete;
    TaskManager& operator=(const TaskManager&) = delete;

    std::vector<std::shared_ptr<ActionImplement>> _actionList;
    TaskManagerDelegate* delegate = nullptr;
    QVariantList _taskOCRInfoList;

    virtual void resolveTask(HandleObjType objectType, const QVariantMap& actionParam,
                             Completion completionHandler);
    virtual void addNewAction(HandleObjType objectType, int64_t actionType, const QVariant& actionParam,
                              Completion completionHandler);
    virtual void startTask();
    virtual void startNextAction() {}
    // The answer to a confirmation the task asked for: true runs its executors, false ends it.
    virtual void continueHandleConfirmExecute(bool needContinue);
    void occuredActionError(ActionErr error, int64_t actionType, const QVariant& failedItem) override;
    void contentRegisterFinished(const QVariant&) override {}
    void actionFinished(const QVariant& finishItem) override;
    void actionProgress(int64_t, int64_t) override {}
    void actionProgressWithData(int64_t, int64_t, const std::optional<QVariantMap>&) override {}
    void cancelFinished(ActionErr errorCode, const QVariant& cancelItem) override;
    virtual void pauseFinished(ActionErr errorCode, const QVariant& pauseItem);
    void errorHandleFinished(ActionErr errorCode, const QVariant& errorItem) override;
    void actionWillDoOCR(const std::optional<QVariantList>&) override {}
    void actionWasCanceled(const QVariant& cancelItem) override;
    void actionWasPaused(const QVariant& pauseItem) override;

    static TaskError convertActionErrorToTaskError(ActionErr actionErrorCode) {
        return qv::reg::convertActionErrorToTaskError(actionErrorCode);
    }

    // What the task controller reads of a task: the home descriptor's action and session, the scan
    // and type-change tasks' open state, and their clean-up. The managers that have them override.
    virtual std::optional<QString> actionName() const { return std::nullopt; }
    virtual std::optional<QString> sessionID() const { return std::nullopt; }
    // The reply of the task's descriptor, for a task the user ended at a confirmation.
    virtual QVariantMap convertToReturnDictionary() const { return {}; }
    virtual std::optional<QString> scanID() const { return std::nullopt; }
    virtual void setScanID(const QString&) {}
    bool _lastContent = false;
    bool isSaveFolderInvalidNotDel = false;
    // The last finished record is marked to be recognised after the office registration.
    virtual bool lastFinishedIsOCRAfterOfficeReg() const { return false; }
    virtual bool hasFinishedRecords() const { return false; }
    virtual void removeWorkingPath() {}
    virtual void removeAITmpFolder() {}
    // A scan's work files go once its last content is done: its working folder (unless a
    // recognition after an office registration still reads it) and its cloud recognition's
    // temporary folder. Repeatable.
    void removeWorkFilesAtEnd() {
        if (!_lastContent || isSaveFolderInvalidNotDel) return;
        if (hasFinishedRecords() && !lastFinishedIsOCRAfterOfficeReg()) removeWorkingPath();
        removeAITmpFolder();
    }
    // A cancel for a task of the file-sync kinds.
    virtual void addCancelAction(const QVariantMap& /*cancelInfo*/) {}
    // A task that has made its last report; the controller removes exactly that one.
    virtual bool hasEnded() const { return false; }
};

} // namespace qv::reg
