#pragma once

// The table that turns a home request's ACTION into the object kind and action kind of its
// executors, or into one of the manager's own request handlers. Names are compared exactly, in
// table order; the first equal one wins.

#include "TaskManager.h"

#include <QString>

#include <memory>
#include <vector>

namespace qv::reg {

enum class FromDazuHandler {
    None,
    Cancel,
    Pause,
    ReRecognise,
    ResetAIStatus,
    GetDatasInAIOCR,
    PageNoticeChange
};

struct FromDazuRow {
    const char* action;
    HandleObjType objectType; // Unknow for a handler row
    int64_t actionKind;       // 0 for a handler row
    FromDazuHandler handler;
};

const std::vector<FromDazuRow>& fromDazuFactoryTable();
// The row of the name, or null for a name the table does not list.
const FromDazuRow* findFromDazuRow(const QString& actionName);

// The executor class of an object kind: "ActionImplementFolder", "ActionImplementFile",
// "ActionImplementLabel", "ActionImplementTrash"; empty for Unknow.
QString executorClassName(HandleObjType objectType);
// The pairs that get one executor without an action record when the request made none.
bool isRecordlessPair(HandleObjType objectType, int64_t actionKind);
// A new executor of the object kind's class with the kind, or null when this engine does not
// carry out that kind yet (the request is then answered with TskErr_NoHandleObject).
std::shared_ptr<ActionImplement> makeFromDazuExecutor(HandleObjType objectType, int64_t actionKind);

} // namespace qv::reg
