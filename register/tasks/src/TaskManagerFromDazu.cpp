/*
 * Looks up a message's action in a table and either handles it at once, as with a cancel or a
 * pause, or makes a task with one executor per record. startTask runs the executors one at a time,
 * in some cases after a confirmation about missing files. Their reports are posted to the main
 * thread, where the state, the list and the results change; each report starts the next executor
 * or builds the closing reply. The state goes from Resolved to Running, at times through
 * WaitingConfirm, and finally to Ended, after which no second closing reply is sent.
 */
#include "TaskManagerFromDazu.h"

#include "ActionImplementLabel.h"
#include "DBController.h"
#include "FromDazuFactory.h"
#include "MessageValues.h"
#include "NotificationController.h"
#include "OCRControllerPro.h"
#include "OCRInfo.h"
#include "RequestKeys.h"
#include "ScanContentOperate.h"
#include "SettingsLookups.h"

#include "QVDispatch/Assert.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"

#include <QFileInfo>

#include <algorithm>

namespace qv::reg {

namespace {

const QStringList kDazu{QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DAZU)};

// Made with new and not deleted, so no destructor runs at exit while a block might still be using
// the queue.
qv::SerialQueue& dispatchQueueFromDazu() {
    static qv::SerialQueue* queue = new qv::SerialQueue("FromDazu"); // lives for the rest of the run
    return *queue;
}

// While this is empty, startTask uses storeContentFilesCheck.
TaskManagerFromDazu::ContentFilesCheck& contentFilesCheck() {
    static TaskManagerFromDazu::ContentFilesCheck check;
    return check;
}

// Gives 0 when nothing is missing or no files are known, 1 when all files are missing and 2 when
// only some are. Of three paths, one absent gives 2 and three absent give 1. An empty path counts
// as absent. The content's info comes along for the message to the user.
std::pair<int, QVariantMap> storeContentFilesCheck(const QString& objID) {
    const auto files = DBController::getContentFilesAndDicInfoByObjID(objID);
    if (!files || files->first.isEmpty()) return {0, files ? files->second : QVariantMap()};
    qsizetype absent = 0;
    for (const QString& path : files->first)
        if (path.isEmpty() || !QFileInfo::exists(path)) ++absent;
    const int kind = absent == 0 ? 0 : absent == files->first.size() ? 1 : 2;
    return {kind, files->second};
}

// A task without a name matches no list, so callers fall through to their default branch.
bool isOneOf(const std::optional<QString>& name, std::initializer_list<const char*> names) {
    if (!name) return false;
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return *name == QLatin1String(n); });
}

// Gives a null pointer when the variant holds no record, so test the result before reading fields
// from it.
ActionInfoPtr recordOf(const QVariant& item) {
    return item.value<ActionInfoPtr>();
}

// The cancel executors' class by the task's action name (an object kind); Unknow: none.
HandleObjType cancelClassOf(const std::optional<QString>& name) {
    using namespace action;
    // A name found in none of these lists ends as Unknow, and its cancel queues no undo executors.
    // A new action whose finished work must be undone has to be added to the list of its kind.
    if (isOneOf(name, {ACTION_FILE_IMPORT, ACTION_FILE_RENAME, ACTION_FILE_REMOVE, ACTION_FILE_MOVE,
                       ACTION_FILE_COPY, ACTION_FILE_FAVORITE, ACTION_FILE_INVOICE, ACTION_FILE_SEARCH,
                       ACTION_FILE_EDIT_FROM_PREVIEW, ACTION_FILE_LABEL_ADD, ACTION_FILE_LABEL_REMOVE,
                       ACTION_FILE_METADATA_EDIT, ACTION_FILE_METADATA_INIT, ACTION_FILE_METADATA_DELETE,
                       ACTION_FILE_METADATA_ADD, ACTION_FILE_METADATA_SEARCH_CANDIDATES,
                       ACTION_FILE_LIST_MANAGER, ACTION_RAWDATA_DELETE}))
        return HandleObjType::File;
    if (isOneOf(name, {ACTION_FOLDER_ADD, ACTION_FOLDER_RENAME, ACTION_FOLDER_REMOVE, ACTION_FOLDER_MOVE,
                       ACTION_FOLDER_INIT, ACTION_FOLDER_SEARCH, ACTION_FOLDER_ORDER, ACTION_FOLDER_UNWRAP,
                       ACTION_ROOT_CHANGE, ACTION_USERFOLDER_ADD, ACTION_USERFOLDER_ORDER,
                       ACTION_USERFOLDER_REMOVE, ACTION_CONTENT_EXPORT, ACTION_CONTENT_IMPORT}))
        return HandleObjType::Folder;
    if (isOneOf(name, {ACTION_LABEL_ADD, ACTION_LABEL_RENAME, ACTION_LABEL_REMOVE, ACTION_LABEL_ORDER,
                       ACTION_LABEL_INIT}))
        return HandleObjType::Label;
    if (isOneOf(name, {ACTION_TRASH_RETURN, ACTION_TRASH_REMOVE})) return HandleObjType::Trash;
    return HandleObjType::Unknow;
}

} // namespace

// Replaces the check for all tasks; an empty function brings back the store's own check. startTask
// reads it on the GUI thread without a lock, so set it on that thread.
void TaskManagerFromDazu::setContentFilesCheck(ContentFilesCheck check) {
    contentFilesCheck() = std::move(check);
}

// The executors' callbacks come through here, which keeps the list and the state on one thread
// without a lock. The block holds a shared pointer, so the task lives until the work has run; the
// task must therefore be owned by a shared_ptr.
void TaskManagerFromDazu::onMain(std::function<void(TaskManagerFromDazu&)> work) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, work = std::move(work)] { work(*self); });
}

// For reports that close an executor's run with an error, a cancel or a pause. The front is
// removed before the work is called, so the work sees only what is left, and scheduled_ is reset
// so that startNextAction accepts the new front. actionFinished does these steps itself, because
// it must read the front's cancel mark first.
void TaskManagerFromDazu::onReport(std::function<void(TaskManagerFromDazu&)> work) {
    onMain([work = std::move(work)](TaskManagerFromDazu& m) {
        // A task that ended takes no further reports; the running executor's run is over.
        if (m.state_ == State::Ended) return;
        if (!m._actionList.empty()) m._actionList.erase(m._actionList.begin());
        m.scheduled_ = nullptr;
        work(m);
    });
}

// ---- intake, resolution and queue ----

std::shared_ptr<ActionImplement> TaskManagerFromDazu::makeExecutor(HandleObjType objectType,
                                                                   int64_t actionKind) {
    // The result can be null: addNewAction then skips the record, and addCancelAction stops adding
    // undo executors.
    return makeFromDazuExecutor(objectType, actionKind);
}

// Rows with a handler of their own are dealt with here and return without a task info. Only a None
// row goes on to addNewAction, which is where the completion handler is called.
void TaskManagerFromDazu::resolveTask(HandleObjType, const QVariantMap& actionParam,
                                      Completion completionHandler) {
    QV_ASSERT_GUI_THREAD();
    // The type is tested as well, so a value that is not a string counts as an unknown action
    // instead of being converted into a name.
    const QVariant action = actionParam.value(QStringLiteral("ACTION"));
    const FromDazuRow* row =
        action.typeId() == QMetaType::QString ? findFromDazuRow(action.toString()) : nullptr;
    if (!row) return;
    switch (row->handler) {
    case FromDazuHandler::Cancel:
        addCancelAction(actionParam);
        return;
    case FromDazuHandler::Pause:
        addPauseAction(actionParam);
        return;
    case FromDazuHandler::None:
        break;
    case FromDazuHandler::ReRecognise:
        doReRecogniseAction(actionParam);
        return;
    case FromDazuHandler::ResetAIStatus:
        reSetAIStatus(actionParam);
        return;
    case FromDazuHandler::GetDatasInAIOCR:
        reGetDatasInAIOCR(actionParam);
        return;
    case FromDazuHandler::PageNoticeChange:
        reSetPageAboveFlag(actionParam);
        return;
    }
    _taskInfo = makeTaskInfoFromDazu(actionParam);
    // Set before addNewAction, because that calls the completion handler directly, and startTask
    // does nothing in any state but Resolved.
    state_ = State::Resolved;
    addNewAction(row->objectType, row->actionKind, QVariant(), std::move(completionHandler));
}

// Makes one executor for each record of the task info. Without records a single executor with an
// empty parameter is made, but only for the pairs that isRecordlessPair accepts. The completion
// handler is called before this returns.
void TaskManagerFromDazu::addNewAction(HandleObjType objectType, int64_t actionType, const QVariant&,
                                       Completion completionHandler) {
    auto add = [&](const QVariant& parameter) {
        auto executor = makeExecutor(objectType, actionType);
        if (!executor) return;
        executor->delegate = this;
        executor->_parameter = parameter;
        _actionList.push_back(executor);
    };
    if (_taskInfo && !_taskInfo->_actionInfoList.empty()) {
        for (const ActionInfoPtr& record : _taskInfo->_actionInfoList)
            add(QVariant::fromValue(record));
    } else if (isRecordlessPair(objectType, actionType)) {
        add(QVariant());
    }
    if (completionHandler) completionHandler();
}

// Works only from Resolved, so a repeated call has no effect. A rename first has its content's
// files checked; if some are missing, the user is asked and nothing runs until
// continueHandleConfirmExecute brings the answer. Other actions start straight away.
void TaskManagerFromDazu::startTask() {
    QV_ASSERT_GUI_THREAD();
    if (state_ != State::Resolved) return;
    state_ = State::Running;
    QVariantList allMissing, someMissing;
    if (actionName() == QLatin1String(action::ACTION_FILE_RENAME) && !_actionList.empty()) {
        const ActionInfoPtr record = recordOf(_actionList.front()->_parameter);
        const QVariant fileID = record ? record->value("_inFileID") : QVariant();
        if (fileID.typeId() == QMetaType::QString && !fileID.toString().isEmpty()) {
            const auto& check = contentFilesCheck() ? contentFilesCheck() : storeContentFilesCheck;
            const auto [kind, info] = check(fileID.toString());
            if (kind == 1) allMissing << info;
            if (kind == 2) someMissing << info;
        }
    }
    if (allMissing.isEmpty() && someMissing.isEmpty()) {
        startNextAction();
        return;
    }
    // Set before the message goes out, because an answer counts only in this state. The executors
    // stay in the list, ready to run if the user agrees.
    state_ = State::WaitingConfirm;
    QVariantMap message{{"ACTION", actionName().value_or(QString())},
                        {"ERROR_CODE", qint64(raw(TaskError::TskErr_FileAccessError))},
                        {"ERROR_ALL_MISS_CONTENT", allMissing},
                        {"ERROR_SOME_MISS_CONTENT", someMissing}};
    if (sessionID()) message.insert("SESSIONID", *sessionID());
    NotificationController::sendMessage(kDazu, message);
}

// With true, the queued executors are told to ignore errors and the first one starts. With false,
// they are dropped and the task finishes with a normal reply, although none has run.
void TaskManagerFromDazu::continueHandleConfirmExecute(bool needContinue) {
    QV_ASSERT_GUI_THREAD();
    // A confirmation counts only while the task waits for one: a queued task, a running one and a
    // repeated answer are left alone.
    if (state_ != State::WaitingConfirm) {
        QVLOG_WARN("confirmation for a task that does not wait for one: ignored");
        return;
    }
    // Must come before startNextAction, which refuses to start anything while the state is
    // WaitingConfirm.
    state_ = State::Running;
    if (needContinue) {
        for (const auto& e : _actionList)
            e->_needIgnoreError = true;
        startNextAction();
        return;
    }
    _actionList.clear();
    finishTask(convertToReturnDictionary());
}

void TaskManagerFromDazu::startNextAction() {
    QV_ASSERT_GUI_THREAD();
    if (_actionList.empty() || state_ == State::Ended || state_ == State::WaitingConfirm) return;
    // The executor is taken now: what the list holds when the block runs does not matter.
    const std::shared_ptr<ActionImplement> first = _actionList.front();
    // The front stays in the list while it waits and runs, so a second call would queue it again.
    // scheduled_ is only compared, never followed, and is reset when the executor reports.
    if (scheduled_ == first.get()) return;
    scheduled_ = first.get();
    if (actionName() == QLatin1String(action::ACTION_FILE_METADATA_SEARCH_CANDIDATES)) {
        // Beside the home queue, on a queue of the task's own named by its session; the block does
        // not keep the task alive, the controller's list does.
        if (!ownQueue_)
            ownQueue_ = std::make_unique<qv::SerialQueue>(sessionID().value_or(QString()).toStdString());
        // A strong pointer would make the task's own queue hold a block that holds the task. With
        // a weak one, the executor is skipped if the task has gone before the block starts, and
        // the lock keeps the task alive during the run.
        std::weak_ptr<TaskManagerFromDazu> weak = shared_from_this();
        ownQueue_->async([weak, first] {
            if (const auto self = weak.lock()) first->doActionFromDazu();
        });
        return;
    }
    // The shared queue may be busy with other tasks, so this block keeps the task alive while it
    // waits and runs.
    auto self = shared_from_this();
    dispatchQueueFromDazu().async([self, first] { first->doActionFromDazu(); });
}

// ---- results, progress and errors ----

QVariantMap TaskManagerFromDazu::convertTaskProgressInfoToDictionary(const TaskInfoFromDazu& taskInfo) {
    QVariantMap progress;
    // An action named "X" reports its progress as "X_RE".
    progress.insert("ACTION", taskInfo._actionName.value_or(QString()) + QStringLiteral("_RE"));
    if (taskInfo._processsessionID) progress.insert("PROCESSSESSIONID", *taskInfo._processsessionID);
    progress.insert("COMPLETE_COUNT", qint64(taskInfo._completeCount));
    progress.insert("TOTAL_COUNT", qint64(taskInfo._totalCount));
    return progress;
}

// A finished count of -1 means one more than before, and a total of -1 keeps the total. At 3 of
// 10, the call (-1, -1) gives 4 of 10 and the call (7, 12) gives 7 of 12. Without a process
// session nothing is counted or sent.
void TaskManagerFromDazu::actionProgress(int64_t finishedCount, int64_t totalCount) {
    onMain([finishedCount, totalCount](TaskManagerFromDazu& m) {
        if (!m._taskInfo || !m._taskInfo->_processsessionID) return;
        if (finishedCount == -1)
            ++m._taskInfo->_completeCount;
        else
            m._taskInfo->_completeCount = finishedCount;
        if (totalCount != -1) m._taskInfo->_totalCount = totalCount;
        NotificationController::sendProgressMessage(convertTaskProgressInfoToDictionary(*m._taskInfo));
    });
}

// Both counts are taken as given here; -1 has no special meaning as it has in actionProgress.
void TaskManagerFromDazu::actionProgressWithData(int64_t finishedCount, int64_t totalCount,
                                                 const std::optional<QVariantMap>& data) {
    onMain([finishedCount, totalCount, data](TaskManagerFromDazu& m) {
        if (!m._taskInfo || !m._taskInfo->_processsessionID) return;
        m._taskInfo->_completeCount = finishedCount;
        m._taskInfo->_totalCount = totalCount;
        QVariantMap progress = convertTaskProgressInfoToDictionary(*m._taskInfo);
        // Added after the standard entries, so a key in the data that equals one of them, such as
        // "COMPLETE_COUNT", replaces it.
        if (data)
            for (auto it = data->begin(); it != data->end(); ++it)
                progress.insert(it.key(), it.value());
        NotificationController::sendProgressMessage(progress);
    });
}

void TaskManagerFromDazu::actionWillDoOCR(const std::optional<QVariantList>& infoList) {
    if (!infoList || infoList->isEmpty()) return;
    // Kept on the main thread: the executor reports its finish after this, so the entries are in
    // place when the finish is handled.
    const QVariantList list = *infoList;
    // The list is captured as a copy, since the argument belongs to the caller and may be gone
    // when the block runs.
    onMain([list](TaskManagerFromDazu& m) {
        for (const QVariant& v : list) {
            QVariantMap e = v.toMap();
            // Photo entries are left out, so they are never handed to recognition.
            if (e.value("_contentType").toString() == u"Photo") continue;
            if (m.sessionID()) e.insert("_sessionID", *m.sessionID());
            m._taskOCRInfoList.append(e);
        }
    });
}

// Entries that fromTaskEntry cannot turn into an info are skipped, and with none left nothing is
// started. The gathered list is not cleared, so a second call would queue the same entries again;
// each caller ends the task right after this.
void TaskManagerFromDazu::startRecognition() {
    std::vector<OCRInfoPtr> entries;
    for (const QVariant& v : _taskOCRInfoList)
        if (auto info = OCRInfo::fromTaskEntry(v.toMap())) entries.push_back(info);
    if (entries.empty()) return;
    OCRControllerPro::shared().appendOCRInfoToOCRList(entries);
    OCRControllerPro::shared().startOCR();
}

// Only the first call of finishTask or failTask takes effect. The state is set before the delegate
// is called, so a call back into the task already finds it ended.
void TaskManagerFromDazu::finishTask(const QVariantMap& reply) {
    if (state_ == State::Ended) return;
    state_ = State::Ended;
    // The journal rows the task's changes left done go before it answers.
    flushEngineJournal();
    if (delegate) delegate->taskFinished(TaskType::FromDazu, reply);
}

// The counterpart of finishTask for a task whose last report was an error: the delegate gets the
// error code beside the reply.
void TaskManagerFromDazu::failTask(TaskError error, const QVariantMap& reply) {
    if (state_ == State::Ended) return;
    state_ = State::Ended;
    flushEngineJournal();
    if (delegate) delegate->occuredTaskError(TaskType::FromDazu, error, reply);
}

// Records the result, then starts the next executor or, after the last one, builds the closing
// reply. Items kept in _finishedDataInfo are the ones a later cancel can undo; failed items do not
// enter that list.
void TaskManagerFromDazu::actionFinished(const QVariant& finishItem) {
    onMain([finishItem](TaskManagerFromDazu& m) {
        if (m.state_ == State::Ended) return;
        // Read before the front is removed, because the mark belongs to the executor that has just
        // finished.
        const bool wasCancelMarked = !m._actionList.empty() && m._actionList.front()->_cancelAction;
        if (m._taskInfo) m._taskInfo->add(recordOf(finishItem), ActErr_OK);
        m._finishedDataInfo.append(finishItem);
        if (!m._actionList.empty()) m._actionList.erase(m._actionList.begin());
        m.scheduled_ = nullptr;
        if (!m._actionList.empty()) {
            m.startNextAction();
            return;
        }
        using namespace action;
        const auto name = m.actionName();
        // Recognition waits for the last executor, so the entries of all items are handed over
        // together. After a normal finish only these actions start it.
        if (isOneOf(name, {ACTION_EDIT_JPEG_COLLECTION, A3_MERGE, ACTION_BOOK_HOSEI, ACTION_FILE_IMPORT,
                           ACTION_FILE_EDIT_FROM_PREVIEW, ACTION_FILE_COPY, ACTION_ROOT_CHANGE,
                           ACTION_USERFOLDER_ADD, ACTION_TRASH_RETURN}))
            m.startRecognition();
        QVariantMap reply = m.convertToReturnDictionary();
        // The executor was marked for a cancel but still ran to its end. The real result goes out
        // as a separate message, and the closing reply becomes the cancel confirmation, with the
        // session carried over so that the receiver can match it.
        if (wasCancelMarked) {
            NotificationController::sendMessage(kDazu, reply);
            QVariantMap confirmation = cancelFromHomeReturnDictionary();
            if (reply.contains("SESSIONID")) confirmation.insert("SESSIONID", reply.value("SESSIONID"));
            reply = confirmation;
        }
        m.finishTask(reply);
    });
}

// False ends the task at this error. A full disk stops any action, while copy, move and remove
// also stop on access errors. So ActErr_FileAccessError stops a copy, but a rename goes on with
// its next record. A missing name counts as stop.
bool TaskManagerFromDazu::actionCanContinuedWhenErrorOccured(ActionErr errorCode, int64_t,
                                                             const std::optional<QString>& actionName) {
    using namespace action;
    if (!actionName) return false;
    if (errorCode == ActErr_OutOfDisk) return false;
    if (isOneOf(actionName, {ACTION_FILE_COPY, ACTION_FILE_MOVE, ACTION_FILE_REMOVE})) {
        // The range test relies on the order of the enum: the codes from
        // ActErr_AccessError_LocalFile to ActErr_AccessError_NetFolder must stay together, with no
        // unrelated code between them.
        const bool access =
            errorCode == ActErr_FileAccessError || errorCode == ActErr_FolderAccessError ||
            (errorCode >= ActErr_AccessError_LocalFile && errorCode <= ActErr_AccessError_NetFolder);
        return !access;
    }
    if (*actionName == QLatin1String("ACTION_DELETE_SYNCDATA")) return false;
    return true;
}

// Refines a general access error into one of four codes, local or network and file or folder. The
// action decides which field of the record holds the id, and the store gives the folder type for
// it. The error comes back unchanged when the action has no rule here or the id is not a string; a
// failed lookup gives ActErr_DBCoreDataError.
ActionErr TaskManagerFromDazu::getAccessErrorWithLocalOrNet(ActionErr error, const QVariant& failedItem,
                                                            int64_t,
                                                            const std::optional<QString>& actionName) {
    using namespace action;
    if (!actionName) return ActErr_InfoError;
    const ActionInfoPtr record = recordOf(failedItem);
    QVariant id;
    bool isFile = true;
    if (isOneOf(actionName, {ACTION_FILE_COPY, ACTION_FILE_MOVE, ACTION_FILE_REMOVE})) {
        id = record ? record->value("_inFileID") : QVariant();
    } else if (*actionName == QLatin1String(ACTION_FILE_METADATA_EDIT)) {
        const QVariantList ids = record ? record->value("_inMetaIDs").toList() : QVariantList();
        // With several ids, the first one stands for the whole record.
        if (!ids.isEmpty()) id = ids.front();
    } else if (*actionName == QLatin1String(ACTION_FOLDER_ADD)) {
        id = record ? record->value("_inDSTFolderID") : QVariant();
        isFile = false;
    } else if (isOneOf(actionName, {ACTION_FOLDER_MOVE, ACTION_FOLDER_REMOVE, ACTION_FOLDER_RENAME})) {
        id = record ? record->value("_inFolderID") : QVariant();
        isFile = false;
    } else {
        return error;
    }
    if (id.typeId() != QMetaType::QString) return error;
    int64_t folderType = -1;
    if (isFile) {
        const auto contentID = DBController::getContentIDByObjID(id.toString(), false);
        if (!contentID) return ActErr_DBCoreDataError;
        // This runs inside a block on the main queue, so an exception is turned into an error code
        // here instead of leaving the block.
        try {
            folderType = DBController::getFolderTypeByContentID(*contentID);
        } catch (const std::exception&) {
            return ActErr_DBCoreDataError;
        }
    } else {
        const auto info = DBController::getFolderDicInfoByObjID(id.toString());
        if (!info || !info->contains("folderType")) return ActErr_DBCoreDataError;
        folderType = info->value("folderType").toLongLong();
    }
    // Type 1 is on the network only when the settings say so, type 3 regardless of them, and other
    // types count as local. Type 1 with the Net setting turns ActErr_FileAccessError into
    // ActErr_AccessError_NetFile.
    const bool net =
        (folderType == 1 && getFolderTypeFromSettingFile() == DazuFolderType::Net) || folderType == 3;
    if (net)
        return error == ActErr_FileAccessError ? ActErr_AccessError_NetFile : ActErr_AccessError_NetFolder;
    return error == ActErr_FileAccessError ? ActErr_AccessError_LocalFile : ActErr_AccessError_LocalFolder;
}

// onReport has already removed the failed executor, so the list holds only those that have not
// started. The task info keeps the error as reported, while the refined code decides whether to go
// on and is the one sent in the reply.
void TaskManagerFromDazu::occuredActionError(ActionErr error, int64_t actionType,
                                             const QVariant& failedItem) {
    onReport([error, actionType, failedItem](TaskManagerFromDazu& m) {
        if (m._taskInfo) m._taskInfo->add(recordOf(failedItem), error);
        ActionErr code = error;
        if (code == ActErr_FileAccessError || code == ActErr_FolderAccessError)
            code =
                getAccessErrorWithLocalOrNet(code, failedItem, int64_t(m._actionList.size()), m.actionName());
        // The undo executors of a cancel always run: they put back what the task had done.
        const bool undoQueued = m.cancelled_ && !m._actionList.empty() && code != ActErr_OutOfDisk;
        if (undoQueued || actionCanContinuedWhenErrorOccured(code, actionType, m.actionName())) {
            if (!m._actionList.empty()) m.startNextAction();
        } else {
            // Emptying the list is what stops the task: the test below then lets the error reply
            // go out.
            m._actionList.clear();
        }
        // With executors left, the next one is already queued and the reply waits. An error
        // therefore ends the task through failTask only if it stops the queue or comes from the
        // last executor; an earlier one is kept in the task info alone.
        if (!m._actionList.empty()) return;
        // Done for any action here, so that items finished before the error are still recognised.
        m.startRecognition();
        const TaskError taskError = convertActionErrorToTaskError(code);
        if (m._taskInfo) m._taskInfo->_retErrorCode = taskError;
        m.failTask(taskError, m.convertToReturnDictionary());
    });
}

// ---- cancel and pause ----

ActionImplement* TaskManagerFromDazu::keepOnlyRunning() {
    // The executors that have not started are dropped without running.
    if (_actionList.size() > 1) _actionList.erase(_actionList.begin() + 1, _actionList.end());
    // The list still owns the executor; null means that the list is empty.
    return _actionList.empty() ? nullptr : _actionList.front().get();
}

// Keeps the front executor, marks it, and puts the undo executors behind it, one for each record
// built from the items finished so far. With A running, B and C waiting and one undo record U, the
// list becomes A, U. The reply comes later from the reports, except while waiting for a
// confirmation, when no report would come.
void TaskManagerFromDazu::addCancelAction(const QVariantMap&) {
    QV_ASSERT_GUI_THREAD();
    // One cancel per task: a second one would queue the undo work twice.
    if (cancelled_ || state_ == State::Ended) return;
    cancelled_ = true;
    if (ActionImplement* running = keepOnlyRunning()) running->_cancelAction = true;
    const HandleObjType kind = cancelClassOf(actionName());
    if (kind != HandleObjType::Unknow) {
        const TaskInfoCancelFromHome cancelInfo(actionName().value_or(QString()), _finishedDataInfo);
        for (const ActionInfoPtr& record : cancelInfo._actionInfoList) {
            auto executor = makeExecutor(kind, -1);
            if (!executor) break; // the class is not part of this engine yet: nothing to undo with
            executor->delegate = this;
            executor->_parameter = QVariant::fromValue(record);
            _actionList.push_back(executor);
        }
    }
    if (state_ == State::WaitingConfirm) {
        // Cancelled while asking the user: no executor has run, the task ends here.
        state_ = State::Running;
        // A kept front or undo executors may still be listed here; none of them may start after
        // the reply.
        _actionList.clear();
        QVariantMap reply = cancelFromHomeReturnDictionary();
        if (sessionID()) reply.insert("SESSIONID", *sessionID());
        finishTask(reply);
    }
}

// Marks the front executor and drops the others as a cancel does, but queues no undo work. It has
// a flag of its own, so a cancel can still follow a pause.
void TaskManagerFromDazu::addPauseAction(const QVariantMap&) {
    QV_ASSERT_GUI_THREAD();
    if (paused_ || state_ == State::Ended) return;
    paused_ = true;
    if (ActionImplement* running = keepOnlyRunning()) running->_pauseAction = true;
}

// Takes the same path as cancelFinished, with no error.
void TaskManagerFromDazu::actionWasCanceled(const QVariant& cancelItem) {
    cancelFinished(ActErr_OK, cancelItem);
}

void TaskManagerFromDazu::actionWasPaused(const QVariant& pauseItem) {
    pauseFinished(ActErr_OK, pauseItem);
}

void TaskManagerFromDazu::cancelFinished(ActionErr errorCode, const QVariant& cancelItem) {
    onReport(
        [errorCode, cancelItem](TaskManagerFromDazu& m) { m.cancelFinishedOnMain(errorCode, cancelItem); });
}

// The executor that reported is already out of the list. If undo executors remain, they run first,
// and only the last report goes on to build the reply.
void TaskManagerFromDazu::cancelFinishedOnMain(ActionErr errorCode, const QVariant& cancelItem) {
    if (errorCode != ActErr_OK) QVLOG_ERROR("Cancel error occured");
    if (!_actionList.empty()) {
        startNextAction();
        return;
    }
    using namespace action;
    const auto name = actionName();
    QVariantMap reply;
    // These actions may have gathered entries for recognition, so it is started for the items done
    // before the cancel, and the reply lists the results. Actions in none of the branches get the
    // plain cancel confirmation.
    if (isOneOf(name, {ACTION_FILE_IMPORT, ACTION_FILE_COPY, ACTION_TRASH_RETURN})) {
        startRecognition();
        reply = convertToReturnDictionary();
    } else if (isOneOf(name,
                       {ACTION_FILE_REMOVE, ACTION_TRASH_REMOVE, ACTION_RAWDATA_DELETE, ACTION_FILE_MOVE})) {
        reply = convertToReturnDictionary();
    } else if (isOneOf(name, {ACTION_FOLDER_REMOVE})) {
        // The cancelled item is added to the task info first, so that the reply covers it together
        // with the finished ones.
        if (_taskInfo) _taskInfo->add(recordOf(cancelItem), errorCode);
        reply = convertToReturnDictionary();
    } else if (isOneOf(name, {ACTION_CONTENT_IMPORT})) {
        if (_taskInfo) _taskInfo->add(recordOf(cancelItem), errorCode);
        reply = convertToReturnDictionary();
        reply.insert("IMPORT_DATA_CANCELFINISH", 1);
    } else {
        reply = cancelFromHomeReturnDictionary();
    }
    // Whatever session the reply was built with gives way to the task's own; for a task without a
    // session the key is absent.
    reply.remove("SESSIONID");
    if (sessionID()) reply.insert("SESSIONID", *sessionID());
    finishTask(reply);
}

void TaskManagerFromDazu::pauseFinished(ActionErr errorCode, const QVariant& pauseItem) {
    onReport([errorCode, pauseItem](TaskManagerFromDazu& m) { m.pauseFinishedOnMain(errorCode, pauseItem); });
}

// Builds the closing reply once no executor is left. Only content import and export fill it with
// results; for other actions it carries the session at most.
void TaskManagerFromDazu::pauseFinishedOnMain(ActionErr errorCode, const QVariant& pauseItem) {
    if (errorCode != ActErr_OK) QVLOG_ERROR("pause error %lld", static_cast<long long>(errorCode));
    if (!_actionList.empty()) {
        startNextAction();
        return;
    }
    using namespace action;
    const auto name = actionName();
    QVariantMap reply;
    if (isOneOf(name, {ACTION_CONTENT_IMPORT})) {
        if (_taskInfo) _taskInfo->add(recordOf(pauseItem), errorCode);
        reply = convertToReturnDictionary();
        reply.insert("IMPORT_DATA_PAUSEFINISH", 1);
    } else if (isOneOf(name, {ACTION_CONTENT_EXPORT})) {
        if (_taskInfo) {
            // An export adds only the code, not the item, to the task info. The error code of the
            // reply is touched only on failure, so an earlier one survives a pause that went well.
            _taskInfo->_errorCodeList.push_back(errorCode);
            if (errorCode != ActErr_OK) _taskInfo->_retErrorCode = convertActionErrorToTaskError(errorCode);
        }
        reply = convertToReturnDictionary();
    }
    reply.remove("SESSIONID");
    if (sessionID()) reply.insert("SESSIONID", *sessionID());
    finishTask(reply);
}

} // namespace qv::reg
