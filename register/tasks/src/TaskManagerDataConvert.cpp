/*
 * Converts the records of one request, one executor per record, and gathers the results into a
 * single reply. Executors work on a serial queue, while their reports are posted to the main
 * queue, where the action list, the results and the recognition entries change. The last report
 * marks the task ended, starts recognition for the entries collected on the way, and only then
 * tells the delegate.
 */
#include "TaskManagerDataConvert.h"

#include "ActionImplementDataConvert.h"
#include "MessageValues.h"
#include "OCRControllerPro.h"
#include "OCRInfo.h"
#include "ScanContentOperate.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"

namespace qv::reg {

namespace {

// The queue is one static for the process, so conversions of different tasks also wait for each
// other.
qv::SerialQueue& dispatchQueueDataConvert() {
    static qv::SerialQueue queue("DataConvert");
    return queue;
}

} // namespace

void TaskManagerDataConvert::resolveTask(HandleObjType objectType, const QVariantMap& actionParam,
                                         Completion completionHandler) {
    const auto type = qvhcActionType(stringValueOf(actionParam, "ACTION").value_or(QString()));
    if (!type) return;
    // The task info must be in place before addNewAction, which builds the executors from its
    // records and adds none without it.
    _taskInfo = TaskInfoDataConvert::make(*type, actionParam);
    addNewAction(objectType, int64_t(*type), QVariant(), std::move(completionHandler));
}

void TaskManagerDataConvert::addNewAction(HandleObjType, int64_t actionType, const QVariant&,
                                          Completion completionHandler) {
    if (_taskInfo) addActions(QVHCActionType(actionType), *_taskInfo);
    if (completionHandler) completionHandler();
}

void TaskManagerDataConvert::addActions(QVHCActionType actionType, const TaskInfoDataConvert& taskInfo) {
    for (const auto& record : taskInfo._actionInfoList) {
        auto a = std::make_shared<ActionImplementDataConvert>(int64_t(actionType));
        a->delegate = this;
        a->_parameter = QVariant::fromValue(record);
        _actionList.push_back(a);
    }
}

void TaskManagerDataConvert::startNextAction() {
    if (_actionList.empty() || ended_) return;
    auto first = _actionList.front();
    // The executor holds its manager as a plain pointer, so the block keeps the manager alive
    // while it works. It holds the executor as well, because a report can take that off the list
    // before doActionDataConvert has returned.
    auto self = shared_from_this();
    dispatchQueueDataConvert().async([self, first] { first->doActionDataConvert(); });
}

void TaskManagerDataConvert::actionWillDoOCR(const std::optional<QVariantList>& infoList) {
    if (!infoList || infoList->isEmpty()) return;
    // Kept on the main queue before the executor's finish reaches it there.
    auto self = shared_from_this();
    const QVariantList list = *infoList;
    qv::mainQueueAsync([self, list] {
        for (const QVariant& v : list) {
            QVariantMap e = v.toMap();
            // Photos are not recognised; the other entries get the task's session id, when there
            // is one.
            if (e.value("_contentType").toString() == u"Photo") continue;
            if (self->sessionID()) e.insert("_sessionID", *self->sessionID());
            self->_taskOCRInfoList.append(e);
        }
    });
}

void TaskManagerDataConvert::startRecognition() {
    std::vector<OCRInfoPtr> entries;
    for (const QVariant& v : _taskOCRInfoList)
        if (auto info = OCRInfo::fromTaskEntry(v.toMap())) entries.push_back(info);
    // Emptied once the entries are built, so the same ones cannot be handed over twice. Entries
    // that fromTaskEntry cannot read are left out.
    _taskOCRInfoList.clear();
    OCRControllerPro::shared().appendOCRInfoToOCRList(entries);
    OCRControllerPro::shared().startOCR();
}

void TaskManagerDataConvert::actionFinished(const QVariant& finishItem) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, finishItem] {
        auto& m = *self;
        if (m.ended_) return;
        if (m._taskInfo) m._taskInfo->add(finishItem.value<ActionInfoDataConverterPtr>(), ActErr_OK);
        m._finishedDataInfo.append(finishItem);
        // The base takes off the finished action and starts the next. With three records the first
        // two reports stop at the test below, and the third goes on to close the task.
        m.TaskManager::actionFinished(finishItem);
        if (!m._actionList.empty()) return;
        m.ended_ = true;
        if (!m._taskOCRInfoList.isEmpty()) m.startRecognition();
        flushEngineJournal();
        if (m.delegate)
            m.delegate->taskFinished(TaskType::DataConvert,
                                     m._taskInfo ? m._taskInfo->convertToReturnDictionary() : QVariantMap());
    });
}

// A failed record does not stop the others, and the last report decides how the task ends. If the
// first of two records fails and the second succeeds, the task ends through taskFinished, with the
// failure passed to the task info; the other way round it ends through occuredTaskError.
void TaskManagerDataConvert::occuredActionError(ActionErr error, int64_t, const QVariant& failedItem) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, error, failedItem] {
        auto& m = *self;
        if (m.ended_) return;
        if (!m._actionList.empty()) m._actionList.erase(m._actionList.begin());
        if (m._taskInfo) m._taskInfo->add(failedItem.value<ActionInfoDataConverterPtr>(), error);
        // A full disk drops the remaining records without running them, and they are not added to
        // the task info.
        if (error == ActErr_OutOfDisk)
            m._actionList.clear();
        else if (!m._actionList.empty())
            m.startNextAction();
        if (!m._actionList.empty()) return;
        m.ended_ = true;
        // Records converted before the failure still get their recognition.
        if (!m._taskOCRInfoList.isEmpty()) m.startRecognition();
        flushEngineJournal();
        if (m.delegate)
            m.delegate->occuredTaskError(TaskType::DataConvert, convertActionErrorToTaskError(error),
                                         m._taskInfo ? m._taskInfo->convertToReturnDictionary()
                                                     : QVariantMap());
    });
}

} // namespace qv::reg
