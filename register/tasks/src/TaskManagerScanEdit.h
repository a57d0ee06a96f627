#pragma once

// The scan-edit task: after a scan's send-to program ended, the scanned contents whose files
// changed or went missing are brought up to date one after another on the "ScanEdit" queue; the
// recognition the request asks again starts once, after the last one, and one report goes to the
// task controller with the contents edited.

#include "TaskInfoScanEdit.h"
#include "TaskManager.h"

#include <memory>

namespace qv::reg {

class TaskManagerScanEdit : public TaskManager, public std::enable_shared_from_this<TaskManagerScanEdit> {
public:
    QVariantList _finishedDataInfo;
    std::shared_ptr<TaskInfo_ACTION_FILE_EDIT_FROM_SCAN> _taskInfo;

    void resolveTask(HandleObjType objectType, const QVariantMap& actionParam,
                     Completion completionHandler) override;
    void addNewAction(HandleObjType objectType, int64_t actionType, const QVariant& actionParam,
                      Completion completionHandler) override;
    void startNextAction() override;
    void occuredActionError(ActionErr error, int64_t actionType, const QVariant& failedItem) override;
    void actionFinished(const QVariant& finishItem) override;
    QVariantMap convertToReturnDictionary() const override;
    bool hasEnded() const override { return ended_; }

private:
    void startRecognition();
    bool ended_ = false;
};

} // namespace qv::reg
