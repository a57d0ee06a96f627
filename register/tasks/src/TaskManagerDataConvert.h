#pragma once

// The task of one converter message: its descriptor, one executor per action record run one at a
// time on the shared "DataConvert" queue, and the reply to the converter once the last one has
// reported. An item's error is recorded and the next item runs; a full disk stops the task at once.

#include "TaskInfoDataConvert.h"
#include "TaskManager.h"

#include <memory>

namespace qv::reg {

class TaskManagerDataConvert : public TaskManager,
                               public std::enable_shared_from_this<TaskManagerDataConvert> {
public:
    std::shared_ptr<TaskInfoDataConvert> _taskInfo;
    QVariantList _finishedDataInfo;

    void resolveTask(HandleObjType objectType, const QVariantMap& actionParam,
                     Completion completionHandler) override;
    void addNewAction(HandleObjType objectType, int64_t actionType, const QVariant& actionParam,
                      Completion completionHandler) override;
    void startNextAction() override;
    void occuredActionError(ActionErr error, int64_t actionType, const QVariant& failedItem) override;
    void contentRegisterFinished(const QVariant&) override {}
    void actionFinished(const QVariant& finishItem) override;
    void actionWillDoOCR(const std::optional<QVariantList>& infoList) override;
    std::optional<QString> actionName() const override {
        return _taskInfo ? _taskInfo->_actionName : std::nullopt;
    }
    std::optional<QString> sessionID() const override {
        return _taskInfo ? _taskInfo->_sessionID : std::nullopt;
    }
    bool hasEnded() const override { return ended_; }
    QVariantMap convertToReturnDictionary() const override {
        return _taskInfo ? _taskInfo->convertToReturnDictionary() : QVariantMap();
    }

    // The executors of a descriptor whose kind is `actionType`: the manager makes one per record.
    void addActions(QVHCActionType actionType, const TaskInfoDataConvert& taskInfo);

private:
    void startRecognition();
    bool ended_ = false;
};

} // namespace qv::reg
