#pragma once

// One document-type change batch of the home application: every "TYPE_CHANGE" of one session
// becomes one change action, run one at a time on the shared "TypeChange" queue; each new content
// is announced as it stands, and the end of the batch replies with the old and new contents and
// only then deletes the old ones. A cancel or a failure answer takes back what the batch made.

#include "TaskInfoTypeChange.h"
#include "TaskManager.h"

#include <QStringList>

namespace qv::reg {

class TaskManagerTypeChange : public TaskManager, public std::enable_shared_from_this<TaskManagerTypeChange> {
public:
    int64_t _contentCount = 0;
    std::optional<QString> _sessionID;
    std::vector<ActionInfoTypeChangePtr> _finishedDataInfo;
    QStringList _oldContentIDList;
    QStringList _workingFolderList;
    QStringList _removeStreakErrorContentID;
    QString lastOldContentID;
    int64_t sn = 0;

    void resolveTask(HandleObjType objectType, const QVariantMap& actionParam,
                     Completion completionHandler) override;
    void addNewAction(HandleObjType objectType, int64_t actionType, const QVariant& actionParam,
                      Completion completionHandler) override;
    void startNextAction() override;
    void startTask() override { startNextAction(); }
    void typechangeFinishedAfterReceivedLastContent();
    void removeWorkingPath() override;

    std::optional<QString> sessionID() const override { return _sessionID; }
    bool hasFinishedRecords() const override { return !_finishedDataInfo.empty(); }
    int64_t finishedCount() const { return int64_t(_finishedDataInfo.size()); }

    void occuredActionError(ActionErr error, int64_t actionType, const QVariant& failedItem) override;
    void actionFinished(const QVariant& finishItem) override;
    void cancelFinished(ActionErr errorCode, const QVariant& cancelItem) override;
    void errorHandleFinished(ActionErr errorCode, const QVariant& errorItem) override;
    void actionWillDoOCR(const std::optional<QVariantList>& infoList) override;
    void actionWasCanceled(const QVariant& cancelItem) override;

private:
    void stopWork();
    void undoFinished(ActionErr errorCode, const char* replyAction);
    QVariantList finishedContents() const;
    // The task has made its last report; later reports are ignored.
    bool ended_ = false;
    // The action last handed to the queue: a request that comes while it runs (a cancel, a failure
    // answer) starts the list again, which must not run it a second time.
    std::shared_ptr<ActionImplement> started_;
};

// Takes back the new contents of the type-change batches that never ended (a kill or a stop before
// their end): the number taken back, -1 after a failure (they stay for the next start).
int recoverTypeChangeBatches();

} // namespace qv::reg
