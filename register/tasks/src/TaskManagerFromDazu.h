#pragma once

// The manager of one home request: the factory table turns the request into its descriptor and one
// executor per action record; the executors run one at a time on the "FromDazu" queue that all
// home tasks share (search candidates on a queue of their own), report back on the main thread,
// and the manager tallies progress, results and errors, handles cancel, pause and the confirmation
// of a rename whose content has files gone, and reports the task's end to the task controller.

#include "TaskInfoFromDazu.h"
#include "TaskManager.h"

#include "QVDispatch/SerialQueue.h"

#include <functional>
#include <memory>
#include <utility>

namespace qv::reg {

class TaskManagerFromDazu : public TaskManager, public std::enable_shared_from_this<TaskManagerFromDazu> {
public:
    std::shared_ptr<TaskInfoFromDazu> _taskInfo;
    // Finished items in finishing order; a cancel makes its undo executors from them.
    QVariantList _finishedDataInfo;

    void resolveTask(HandleObjType objectType, const QVariantMap& actionParam,
                     Completion completionHandler) override;
    void addNewAction(HandleObjType objectType, int64_t actionType, const QVariant& actionParam,
                      Completion completionHandler) override;
    void startTask() override;
    void startNextAction() override;
    // The home application's answer to the absent-content message; only a task waiting for it
    // takes it, and only once.
    void continueHandleConfirmExecute(bool needContinue) override;

    void occuredActionError(ActionErr error, int64_t actionType, const QVariant& failedItem) override;
    void actionFinished(const QVariant& finishItem) override;
    void actionProgress(int64_t finishedCount, int64_t totalCount) override;
    void actionProgressWithData(int64_t finishedCount, int64_t totalCount,
                                const std::optional<QVariantMap>& data) override;
    void contentRegisterFinished(const QVariant&) override {}
    void cancelFinished(ActionErr errorCode, const QVariant& cancelItem) override;
    void pauseFinished(ActionErr errorCode, const QVariant& pauseItem) override;
    void actionWillDoOCR(const std::optional<QVariantList>& infoList) override;
    void actionWasCanceled(const QVariant& cancelItem) override;
    void actionWasPaused(const QVariant& pauseItem) override;

    void addCancelAction(const QVariantMap& cancelInfo) override;
    void addPauseAction(const QVariantMap& pauseInfo);

    std::optional<QString> actionName() const override {
        return _taskInfo ? _taskInfo->_actionName : std::nullopt;
    }
    std::optional<QString> sessionID() const override {
        return _taskInfo ? _taskInfo->_sessionID : std::nullopt;
    }
    QVariantMap convertToReturnDictionary() const override {
        return _taskInfo ? _taskInfo->convertToReturnDictionary() : QVariantMap();
    }
    bool hasEnded() const override { return state_ == State::Ended; }

    static QVariantMap convertTaskProgressInfoToDictionary(const TaskInfoFromDazu& taskInfo);
    static bool actionCanContinuedWhenErrorOccured(ActionErr errorCode, int64_t actionType,
                                                   const std::optional<QString>& actionName);
    static ActionErr getAccessErrorWithLocalOrNet(ActionErr error, const QVariant& failedItem,
                                                  int64_t unResolvedActionCount,
                                                  const std::optional<QString>& actionName);

    // The requests answered without queued actions; each sends its own reply (or none).
    static void doReRecogniseAction(const QVariantMap& taskInfo);
    static void reSetAIStatus(const QVariantMap& taskInfo);
    static void reGetDatasInAIOCR(const QVariantMap& taskInfo);
    static void reSetPageAboveFlag(const QVariantMap& taskInfo);
    // The user-defaults key of an account's remaining-pages notice.
    static QString pageNoticeKey(const QString& accountID);

    // Which files of a content are gone: 0 none, 1 all, 2 some; and the content's description.
    using ContentFilesCheck = std::function<std::pair<int, QVariantMap>(const QString& objID)>;
    // Empty: the store's file list checked on disk.
    static void setContentFilesCheck(ContentFilesCheck check);

protected:
    // A new executor of the object kind's class and the action kind, or null when there is none.
    virtual std::shared_ptr<ActionImplement> makeExecutor(HandleObjType objectType, int64_t actionKind);

private:
    enum class State { Created, Resolved, WaitingConfirm, Running, Ended };
    // Runs a report's work on the main thread, in the order reported.
    void onMain(std::function<void(TaskManagerFromDazu&)> work);
    // The same for an executor's last report: the executor leaves the queue first.
    void onReport(std::function<void(TaskManagerFromDazu&)> work);
    void finishTask(const QVariantMap& reply);
    void failTask(TaskError error, const QVariantMap& reply);
    void startRecognition();
    // Drops every queued executor but the running one, which it returns (null when none).
    ActionImplement* keepOnlyRunning();
    void cancelFinishedOnMain(ActionErr errorCode, const QVariant& cancelItem);
    void pauseFinishedOnMain(ActionErr errorCode, const QVariant& pauseItem);
    State state_ = State::Created;
    bool cancelled_ = false;
    bool paused_ = false;
    const ActionImplement* scheduled_ = nullptr; // submitted and not yet reported
    std::unique_ptr<qv::SerialQueue> ownQueue_;  // search candidates only
};

} // namespace qv::reg
