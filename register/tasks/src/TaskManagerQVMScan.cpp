/*
 * Registers contents that arrive in "MANAGERSCAN" messages: each message becomes one file executor
 * in a list, whose front runs on a serial queue. Executors report from that queue, and the
 * handlers hop to the main thread before they change the task's lists and flags. When an addition
 * fails, the list is emptied and the scan waits for an answer that either keeps the registered
 * contents or has them undone by one more executor. If the daemon goes away instead, the
 * registered contents are kept. These ways of finishing meet in endTask, which lets the task end
 * only once.
 */
#include "TaskManagerQVMScan.h"

#include "ActionImplementFile.h"
#include "DBController.h"
#include "MessageValues.h"
#include "NotificationController.h"
#include "OCRControllerPro.h"
#include "OCRInfo.h"
#include "ScanContentOperate.h"
#include "SettingsLookups.h"
#include "TaskController.h"
#include "TaskInfoQVMScan.h"
#include "TaskManagerScan.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"

namespace qv::reg {

namespace {

const QStringList kDazu{QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DAZU)};
const QStringList kDevice{QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DEVICE)};

// One queue for the whole process, so executors of different managers of this class also run one
// after another.
qv::SerialQueue& dispatchQueueQVMScan() {
    static qv::SerialQueue queue("QVMScan");
    return queue;
}

} // namespace

// Copies the incoming record into the type the file executor works with. Without a home folder the
// save path keeps its initial value. The 0 in _notRegisterToDazu is what later makes
// actionFinished send the content to kDazu.
ActionInfoScanPtr TaskManagerQVMScan::constructActionInfo(const ActionInfo_QVMSCAN& legacy) {
    auto info = std::make_shared<ActionInfo_SCAN>();
    info->_contentType = legacy._contentType;
    info->_scanFormat = legacy._scanFormat;
    if (const auto home = DBController::getDazuFolderPath()) info->_saveFolderPath = *home;
    info->_workingPath = legacy._workingPath;
    info->_isLastContent = legacy._isLastContent;
    info->_scanData = legacy._scanData;
    info->_contentID = legacy._contentID;
    // The range check guards the cast below it: a type outside document to receipt, such as a
    // photo, gets no OCR language from the settings.
    if (legacy._contentType >= kContentDocument && legacy._contentType <= kContentReceipt)
        info->_ocrLanguage = getOCRLanguageFromSettingFile(QVContentType(legacy._contentType));
    info->_ospreyMode = legacy._ospreyMode;
    info->_notRegisterToDazu = 0;
    return info;
}

// Handles two messages: a new content, and the answer to a registration error. An unknown action
// is logged and dropped without calling the completion handler.
void TaskManagerQVMScan::resolveTask(HandleObjType objectType, const QVariantMap& actionParam,
                                     Completion completionHandler) {
    const QString action = stringValueOf(actionParam, "ACTION").value_or(QString());
    if (action == u"MANAGERSCAN") {
        addNewAction(objectType, int64_t(FileActionType::ScanAdd),
                     QVariant::fromValue(std::make_shared<TaskInfo_QVMSCAN>(actionParam)),
                     std::move(completionHandler));
        return;
    }
    if (action != u"MANAGERSCAN_REGISTER_ERROR_RE") {
        QVLOG_ERROR("Scan from Manager: Unable add new action!");
        return;
    }
    // The answer has come, so the watch on the daemon must stop before either branch; otherwise
    // its end could still finish the scan while an undo is running.
    waitingForAnswer_ = false;
    daemonWatch_.stop();
    // Only an explicit boolean false keeps the registered contents. A missing key or a value of
    // another type leads to the undo.
    const QVariant needDelete = actionParam.value("NeedDelete");
    if (needDelete.typeId() == QMetaType::Bool && !needDelete.toBool()) {
        // What was registered stays.
        NotificationController::sendMessage(
            kDevice, {{"ACTION", QStringLiteral("MANAGERSCAN_REGISTER_ERROR_FINISHED")}});
        scanTaskFinishedAfterReceivedLastContent();
        return;
    }
    // The front executor may be at work, so it stays in the list and is told to cancel, while
    // those behind it go: with A, B and C queued, only A remains. The emptiness test is needed
    // because begin() + 1 is invalid on an empty list.
    if (!_actionList.empty()) {
        _actionList.erase(_actionList.begin() + 1, _actionList.end());
        _actionList.front()->_cancelAction = true;
    }
    OCRControllerPro::shared().ocrShouldCanceled(_scanID);
    // Nothing was registered, so there is nothing to undo. The empty item makes
    // errorHandleFinished send no undo messages to kDazu.
    if (_finishedDataInfo.empty()) {
        errorHandleFinished(ActErr_OK, QVariant());
        return;
    }
    TaskInfo_ScanUndo undo(ActionInfo_ScanUndo::Kind::RegisterError, _finishedDataInfo, actionParam);
    addNewAction(objectType, int64_t(FileActionType::ScanRegisterErrorRe),
                 QVariant::fromValue(undo._actionInfoList.front()), std::move(completionHandler));
}

// The type of actionParam depends on actionType: a whole task for an addition, a single undo
// record for an undo. On a mismatch nothing is queued and the completion handler is not called. An
// addition is only queued here, not started.
void TaskManagerQVMScan::addNewAction(HandleObjType, int64_t actionType, const QVariant& actionParam,
                                      Completion completionHandler) {
    std::shared_ptr<ActionImplementFile> executor;
    if (actionType == int64_t(FileActionType::ScanAdd)) {
        const auto task = actionParam.value<std::shared_ptr<TaskInfo_QVMSCAN>>();
        if (!task) {
            QVLOG_ERROR("TaskInfo_QVMSCAN convert faild!!");
            return;
        }
        if (task->_actionInfoList.empty()) {
            QVLOG_ERROR("Scan from Manager: action is nil while addNewAction!");
            return;
        }
        const auto& legacy = *task->_actionInfoList.front();
        executor = std::make_shared<ActionImplementFile>(actionType);
        executor->_parameter = QVariant::fromValue(constructActionInfo(legacy));
        // Kept by content id until startNextAction looks it up for the executor.
        if (!legacy._markOCR.isEmpty()) _markOCRInfo.insert(legacy._contentID, legacy._markOCR);
    } else if (actionType == int64_t(FileActionType::ScanRegisterErrorRe)) {
        if (!actionParam.value<ActionInfoScanUndoPtr>()) {
            QVLOG_ERROR("TaskInfo_SCAN_REGISTER_ERROR_RE convert faild!!");
            return;
        }
        executor = std::make_shared<ActionImplementFile>(actionType);
        executor->_parameter = actionParam;
    } else {
        QVLOG_ERROR("Scan from Manager: Unexpected actionType while addNewAction!");
        QVLOG_ERROR("Scan from Manager: action is nil while addNewAction!");
        return;
    }
    // The executor reports to this manager through the pointer, so the manager must outlive its
    // work; startNextAction sees to that by capturing a shared pointer.
    executor->delegate = this;
    _actionList.push_back(executor);
    if (completionHandler) completionHandler();
    // The answer's undo runs at once: the failed content emptied the queue before it.
    if (actionType == int64_t(FileActionType::ScanRegisterErrorRe) && _actionList.size() == 1)
        startNextAction();
}

void TaskManagerQVMScan::startNextAction() {
    // running_ keeps the same front executor from being submitted twice, since it stays in the
    // list while it works.
    if (_actionList.empty() || ended_ || running_) return;
    running_ = true;
    const auto first = _actionList.front();
    // An undo executor carries another record type, so the pointer is null here and the id stays
    // empty.
    const auto record = first->_parameter.value<ActionInfoScanPtr>();
    const QString id = record ? record->_contentID : QString();
    const QVariant mark = _markOCRInfo.value(id);
    const QString markOCR = mark.typeId() == QMetaType::QString ? mark.toString() : QString();
    // The naming data and the mark are copied before the hop, so the worker does not read the
    // manager's maps while the main thread changes them.
    const QVariantMap naming = _fileNameInfo;
    auto self = shared_from_this();
    dispatchQueueQVMScan().async([self, first, naming, markOCR] { first->doActionQVMScan(naming, markOCR); });
}

void TaskManagerQVMScan::actionWillDoOCR(const std::optional<QVariantList>& infoList) {
    if (!infoList) return;
    auto self = shared_from_this();
    const QVariantList list = *infoList;
    qv::mainQueueAsync([self, list] {
        std::vector<OCRInfoPtr> entries;
        for (const QVariant& v : list) {
            QVariantMap e = v.toMap();
            // Photos are not recognised: they enter neither the task's own list nor the OCR
            // controller.
            if (e.value("_contentType").toString() == u"Photo") continue;
            // Stamps the entry with the scan's id, the same id resolveTask passes to
            // ocrShouldCanceled when the contents are to be undone.
            e.insert("_sessionID", self->_scanID.value_or(QString()));
            self->_taskOCRInfoList.append(e);
            if (auto info = OCRInfo::fromTaskEntry(e)) entries.push_back(info);
        }
        OCRControllerPro::shared().appendOCRInfoToOCRList(entries);
        OCRControllerPro::shared().startOCR();
    });
}

// Records the content before the base class handles the report, so the count below already
// includes it. A report that arrives after the end is dropped.
void TaskManagerQVMScan::actionFinished(const QVariant& finishItem) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, finishItem] {
        auto& m = *self;
        if (m.ended_) return;
        m.running_ = false;
        const auto record = finishItem.value<ActionInfoScanPtr>();
        if (record) m._finishedDataInfo.push_back(record);
        m.TaskManager::actionFinished(finishItem);
        if (record && record->_notRegisterToDazu == 0)
            NotificationController::sendMessage(
                kDazu, TaskManagerScan::convertOneFinishedDataToDictionary(record->_outContent));
        // Both conditions are needed. With three contents expected, the third finished one ends
        // the scan only if the last content has been received; until then an equal count may just
        // mean that more are on the way.
        if (int64_t(m._finishedDataInfo.size()) == m._contentCount && m._lastContent)
            m.scanTaskFinishedAfterReceivedLastContent();
    });
}

// Frees the running slot and leaves the rest to the base class. A cancelled content is not added
// to the finished ones, so it does not count towards the end of the scan.
void TaskManagerQVMScan::actionWasCanceled(const QVariant& cancelItem) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, cancelItem] {
        if (self->ended_) return;
        self->running_ = false;
        self->TaskManager::actionWasCanceled(cancelItem);
    });
}

void TaskManagerQVMScan::occuredActionError(ActionErr error, int64_t actionType, const QVariant& failedItem) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, error, actionType, failedItem] {
        auto& m = *self;
        if (m.ended_) return;
        m.running_ = false;
        // Drops the failed executor together with those waiting. The undo that may follow is then
        // alone in the list, which is the condition under which addNewAction starts it at once.
        m._actionList.clear();
        if (actionType != int64_t(FileActionType::ScanAdd)) return;
        QVariantMap info{{"ACTION", QStringLiteral("MANAGERSCAN_REGISTER_ERROR")}};
        if (const auto record = failedItem.value<ActionInfoScanPtr>(); record && record->_workingPath)
            info.insert("WorkingPath", *record->_workingPath);
        // The scan waits for the daemon's answer; a daemon that is gone never gives one, and the
        // scan then ends with what it registered.
        m.waitingForAnswer_ = true;
        // The weak pointer keeps the watch from holding the manager alive. The callback checks
        // again that an answer is still awaited, because the answer or the end may have come
        // first.
        m.daemonWatch_.start([weak = m.weak_from_this()] {
            const auto t = weak.lock();
            if (!t || !t->waitingForAnswer_ || t->ended_) return;
            QVLOG_ERROR("the scan daemon ended while the manager's hand-over waited for its answer; "
                        "registered contents are kept");
            t->waitingForAnswer_ = false;
            t->scanTaskFinishedAfterReceivedLastContent();
        });
        if (m.delegate)
            m.delegate->occuredTaskError(TaskType::Scan, convertActionErrorToTaskError(error), info);
    });
}

// Reached after an undo executor has finished, and directly from resolveTask when there was
// nothing to undo. It ends the task without scanTaskFinalFinished, so neither the user
// notification nor the normal finished message is sent.
void TaskManagerQVMScan::errorHandleFinished(ActionErr errorCode, const QVariant& errorItem) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, errorCode, errorItem] {
        auto& m = *self;
        if (m.ended_) return;
        m.running_ = false;
        m.TaskManager::errorHandleFinished(errorCode, errorItem);
        // The list can be empty here when resolveTask called directly after an error had cleared
        // it.
        if (!m._actionList.empty()) m._actionList.erase(m._actionList.begin());
        m._finishedDataInfo.clear();
        NotificationController::sendMessage(
            kDevice, {{"ACTION", QStringLiteral("MANAGERSCAN_REGISTER_ERROR_FINISHED")}});
        // Null after the direct call. Otherwise kDazu is told what was undone, unless the undo
        // record says the contents were not registered there.
        const auto undo = errorItem.value<ActionInfoScanUndoPtr>();
        if (undo && !undo->_inIsNotRegisterToDazu)
            for (const QVariant& msg : TaskInfo_ScanUndo::convertToReturnDictionary(undo))
                NotificationController::sendMessage(kDazu, msg.toMap());
        m.endTask({{"ACTION", QStringLiteral("MANAGERSCAN_REGISTER_ERROR_FINISHED")}});
    });
}

// The normal end, also used when registered contents are kept after an error. The check for an
// ended task comes first so that a second call does not notify the user again.
void TaskManagerQVMScan::scanTaskFinishedAfterReceivedLastContent() {
    if (ended_) return;
    // The registered-files notice is written with the user notification.
    if (!_finishedDataInfo.empty()) TaskController::shared().userNotificationForTask(_finishedDataInfo);
    scanTaskFinalFinished(0);
}

// The same reply goes to kDevice and, through endTask, to the delegate.
void TaskManagerQVMScan::scanTaskFinalFinished(int64_t errorCode) {
    if (ended_) return;
    const QVariantMap reply{{"ACTION", QStringLiteral("MANAGERSCAN_REGISTER_FINISHED")},
                            {"ERROR_CODE", qlonglong(errorCode)}};
    NotificationController::sendMessage(kDevice, reply);
    if (_taskOCRInfoList.isEmpty()) QVLOG_NOTICE("No files should do OCR when finished scan");
    endTask(reply);
}

// ended_ is set before anything else, so reports still queued for the main thread find the task
// closed and return. The delegate is told last, after the watch has stopped and the journal is
// flushed.
void TaskManagerQVMScan::endTask(const QVariantMap& reply) {
    if (ended_) return;
    ended_ = true;
    waitingForAnswer_ = false;
    daemonWatch_.stop();
    flushEngineJournal();
    if (delegate) delegate->taskFinished(TaskType::QVMScan, reply);
}

} // namespace qv::reg
