#pragma once

// The manager of a home request: it reads the request into its descriptor and queues one action per
// action record. The executors of the home actions are not part of this build, so a home request
// queues no action and is answered with TskErr_NoHandleObject.

#include "TaskInfoFromDazu.h"
#include "TaskManager.h"

#include <memory>

namespace qv::reg {

class TaskManagerFromDazu : public TaskManager {
public:
    std::shared_ptr<TaskInfoFromDazu> _taskInfo;

    void resolveTask(HandleObjType objectType, const QVariantMap& actionParam,
                     Completion completionHandler) override {
        (void)objectType;
        // The descriptor reads the request into its action records; their executors are not part of
        // this build, so no action is queued.
        _taskInfo = makeTaskInfoFromDazu(actionParam);
        if (completionHandler) completionHandler();
    }
    std::optional<QString> actionName() const override {
        return _taskInfo ? _taskInfo->_actionName : std::nullopt;
    }
    std::optional<QString> sessionID() const override {
        return _taskInfo ? _taskInfo->_sessionID : std::nullopt;
    }
    QVariantMap convertToReturnDictionary() const override {
        return _taskInfo ? _taskInfo->convertToReturnDictionary() : QVariantMap();
    }
};

} // namespace qv::reg
