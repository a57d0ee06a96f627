#pragma once

// The task of one hand-over of the older scan manager: one executor per content, run one at a time
// on the shared "QVMScan" queue with the hand-over's naming rule and each content's keywords; each
// registered content is announced to the home application, and the daemon is told when the last
// one is in, or when its answer to a registration error has been carried out.

#include "DaemonWatch.h"
#include "TaskInfoScan.h"
#include "TaskManager.h"

#include <memory>

namespace qv::reg {

class ActionInfo_QVMSCAN;

class TaskManagerQVMScan : public TaskManager, public std::enable_shared_from_this<TaskManagerQVMScan> {
public:
    std::vector<ActionInfoScanPtr> _finishedDataInfo;
    int64_t _contentCount = 0;
    std::optional<QString> _scanID;
    QVariantMap _fileNameInfo;
    QVariantMap _markOCRInfo;

    void resolveTask(HandleObjType objectType, const QVariantMap& actionParam,
                     Completion completionHandler) override;
    void addNewAction(HandleObjType objectType, int64_t actionType, const QVariant& actionParam,
                      Completion completionHandler) override;
    void startNextAction() override;
    void occuredActionError(ActionErr error, int64_t actionType, const QVariant& failedItem) override;
    void errorHandleFinished(ActionErr errorCode, const QVariant& errorItem) override;
    void actionFinished(const QVariant& finishItem) override;
    void actionWasCanceled(const QVariant& cancelItem) override;
    void actionWillDoOCR(const std::optional<QVariantList>& infoList) override;
    std::optional<QString> scanID() const override { return _scanID; }
    void setScanID(const QString& id) override { _scanID = id; }
    bool hasEnded() const override { return ended_; }

    void scanTaskFinishedAfterReceivedLastContent();
    void scanTaskFinalFinished(int64_t errorCode);
    // A content record of the scan road made from the older manager's record.
    static ActionInfoScanPtr constructActionInfo(const ActionInfo_QVMSCAN& legacy);

private:
    void endTask(const QVariantMap& reply);
    bool ended_ = false;
    bool running_ = false; // an executor was started and has not reported yet (main thread)
    // A failed content waits for the daemon's answer; a daemon that is gone never answers.
    bool waitingForAnswer_ = false;
    DaemonWatch daemonWatch_;
};

} // namespace qv::reg
