/*
 * Runs the edits of one request through a list of executors and closes with a single report.
 * resolveTask turns the request into records and gathers their recognition entries, addNewAction
 * makes one executor per record, and startNextAction sends the front one to the serial queue.
 * actionFinished and occuredActionError move to the main queue before they touch the list.
 * Whichever of them finds it empty sets ended_, starts recognition and tells the delegate; later
 * reports are then ignored.
 */
#include "TaskManagerScanEdit.h"

#include "ActionImplementFile.h"
#include "OCRControllerPro.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"

#include <QUuid>

namespace qv::reg {

namespace {

qv::SerialQueue& scanEditQueue() {
    static qv::SerialQueue queue("ScanEdit");
    return queue;
}

} // namespace

void TaskManagerScanEdit::resolveTask(HandleObjType objectType, const QVariantMap& actionParam,
                                      Completion completionHandler) {
    Q_UNUSED(objectType);
    _taskInfo = std::make_shared<TaskInfo_ACTION_FILE_EDIT_FROM_SCAN>(
        actionParam, [this](const std::vector<OCRInfoPtr>& infos) {
            for (const auto& info : infos) {
                // Each entry gets a session id of its own, so the entries of one task don't share
                // one.
                info->_sessionID = QUuid::createUuid().toString(QUuid::WithoutBraces);
                _taskOCRInfoList << QVariant::fromValue(info);
            }
        });
    addNewAction(HandleObjType::Unknow, 0, QVariant::fromValue(_taskInfo), std::move(completionHandler));
}

void TaskManagerScanEdit::addNewAction(HandleObjType, int64_t actionType, const QVariant& actionParam,
                                       Completion completionHandler) {
    const auto info = actionParam.value<std::shared_ptr<TaskInfo_ACTION_FILE_EDIT_FROM_SCAN>>();
    if (!info) {
        // A parameter of another type queues nothing, and completionHandler is not called.
        QVLOG_ERROR("TaskInfo_ACTION_FILE_EDIT_FROM_SCAN convert faild!!");
        return;
    }
    for (const ActionInfoPtr& record : info->_actionInfoList) {
        auto action = std::make_shared<ActionImplementFile>(actionType);
        action->delegate = this;
        action->_parameter = QVariant::fromValue(record);
        _actionList.push_back(action);
    }
    if (completionHandler) completionHandler();
}

void TaskManagerScanEdit::startNextAction() {
    if (ended_ || _actionList.empty()) return;
    auto self = shared_from_this();
    // The executor stays at the front of the list while it runs. The captured self keeps this
    // task, which is the executor's delegate, alive until the work returns.
    auto first = _actionList.front();
    scanEditQueue().async([self, first] { first->doActionScanEdit(); });
}

void TaskManagerScanEdit::startRecognition() {
    std::vector<OCRInfoPtr> entries;
    for (const QVariant& v : _taskOCRInfoList)
        if (auto info = v.value<OCRInfoPtr>()) entries.push_back(info);
    OCRControllerPro::shared().appendOCRInfoToOCRList(entries);
    OCRControllerPro::shared().startOCR();
}

void TaskManagerScanEdit::actionFinished(const QVariant& finishItem) {
    auto self = shared_from_this();
    // The task's lists and its report belong to the main queue.
    qv::mainQueueAsync([self, finishItem] {
        auto& m = *self;
        if (m.ended_) return;
        m._taskInfo->add(finishItem.value<ActionInfoPtr>(), ActErr_OK);
        m._finishedDataInfo << finishItem;
        m.TaskManager::actionFinished(finishItem);
        if (!m._actionList.empty()) return;
        m.ended_ = true;
        m.startRecognition();
        if (m.delegate)
            m.delegate->taskFinished(TaskType::ScanEdit, m._taskInfo->convertToReturnDictionary());
    });
}

// A failed edit is dropped and the rest go on: with three records, a failure of the second still
// runs the third, and the task then ends by the third's result. The delegate hears of an error
// only when the failing edit was the last in the list; recognition is started in that case too,
// before the report.
void TaskManagerScanEdit::occuredActionError(ActionErr error, int64_t, const QVariant&) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, error] {
        auto& m = *self;
        if (m.ended_) return;
        if (!m._actionList.empty()) m._actionList.erase(m._actionList.begin());
        if (!m._actionList.empty()) {
            m.startNextAction();
            return;
        }
        m.ended_ = true;
        m.startRecognition();
        if (m.delegate)
            m.delegate->occuredTaskError(TaskType::ScanEdit, convertActionErrorToTaskError(error),
                                         m._taskInfo->convertToReturnDictionary());
    });
}

QVariantMap TaskManagerScanEdit::convertToReturnDictionary() const {
    return _taskInfo ? _taskInfo->convertToReturnDictionary() : QVariantMap();
}

} // namespace qv::reg
