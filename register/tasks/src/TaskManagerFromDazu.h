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
        _taskInfo = std::make_shared<TaskInfoFromDazu>();
        _taskInfo->init(actionParam);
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
