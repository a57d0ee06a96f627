/*
 * Carries out the type changes of one session and either completes them or takes them back.
 * resolveTask turns each message into a descriptor, addNewAction queues an executor for it, and
 * startNextAction runs the front one on a serial queue. The executors' reports hop to the main
 * queue, where the action list, the finished records and ended_ are kept. A batch closes through
 * typechangeFinishedAfterReceivedLastContent, which deletes the old contents, or through
 * undoFinished, and ended_ lets just one of them act. recoverTypeChangeBatches deals with batches
 * that reached neither.
 */
#include "TaskManagerTypeChange.h"

#include "AIController.h"
#include "ActionImplementFile.h"
#include "DBContentHandle.h"
#include "DBController.h"
#include "MessageValues.h"
#include "NoticeFiles.h"
#include "NotificationController.h"
#include "OCRControllerPro.h"
#include "ScanContentOperate.h"
#include "SettingsLookups.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"

#include <QDir>

#include <optional>

namespace qv::reg {

namespace {

const QStringList kDazu{QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DAZU)};

qv::SerialQueue& dispatchQueueTypeChange() {
    static qv::SerialQueue queue("TypeChange");
    return queue;
}

// Accepts a value only if it is stored as a Bool. A missing key, a number 1 or the text "true" all
// give nullopt, so the caller decides what absence means.
std::optional<bool> boolOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

bool isUndoKind(int64_t kind) {
    return kind == int64_t(FileActionType::TypeChangeCancel) ||
           kind == int64_t(FileActionType::TypeChangeRegisterErrorRe);
}

} // namespace

// A message without ACTION or SESSIONID, with an unknown ACTION, or arriving after the session
// ended is dropped, and completionHandler is not called for it.
void TaskManagerTypeChange::resolveTask(HandleObjType objectType, const QVariantMap& actionParam,
                                        Completion completionHandler) {
    const auto action = stringValueOf(actionParam, "ACTION");
    const auto session = stringValueOf(actionParam, "SESSIONID");
    if (!action || !session || ended_) return;
    _sessionID = *session;
    QVariant descriptor;
    int64_t kind = 0;
    if (*action == u"TYPE_CHANGE") {
        if (boolOf(actionParam, "HasRawFile").value_or(false)) {
            QVariantMap request = actionParam;
            if (const auto id = stringValueOf(actionParam, "ContentID")) {
                // Numbers consecutive requests for the same old content, so that several new
                // contents made from it can be told apart. Requests for A, A, B, A get 1, 2, 1, 1:
                // only the last id is remembered, so returning to A starts again at 1.
                if (*id == lastOldContentID) {
                    ++sn;
                } else {
                    sn = 1;
                    lastOldContentID = *id;
                }
                request.insert(QStringLiteral("TyPeChangeSN"),
                               QVariantMap{{lastOldContentID, qlonglong(sn)}});
            }
            // value(0) gives an invalid QVariant when the request yields no record, and
            // addNewAction then refuses it.
            descriptor = TaskInfoFromTypeChange_WithRaw(request)._actionInfoList.value(0);
            kind = int64_t(FileActionType::TypeChangeWithRaw);
        } else {
            descriptor = TaskInfoFromTypeChange_WithoutRaw(actionParam)._actionInfoList.value(0);
            kind = int64_t(FileActionType::TypeChangeWithoutRaw);
        }
    } else if (*action == u"TYPE_CHANGE_CANCEL" || *action == u"TYPE_CHANGE_REGISTER_ERROR_RE") {
        const bool cancel = *action == u"TYPE_CHANGE_CANCEL";
        // Only an explicit false keeps the contents; a missing or mistyped NeedDelete leads to the
        // take-back below.
        if (boolOf(actionParam, "NeedDelete") == std::optional<bool>(false)) {
            // What the batch made stays: the batch ends as a finished one.
            if (!cancel)
                NotificationController::sendMessage(
                    kDazu, {{"ACTION", QStringLiteral("TYPE_CHANGE_REGISTER_ERROR_FINISHED")},
                            {"SESSIONID", *_sessionID}});
            // A keeping cancel that finds changes still in the list doesn't end the batch here.
            // They run on, and the end is left to actionFinished.
            if (!cancel || _actionList.empty()) typechangeFinishedAfterReceivedLastContent();
            return;
        }
        const bool running = !_actionList.empty();
        stopWork();
        // With nothing finished and nothing running there is nothing to take back, so the session
        // ends at once without an undo executor.
        if (_finishedDataInfo.empty() && !running) {
            if (cancel)
                cancelFinished(ActErr_OK, QVariant());
            else
                errorHandleFinished(ActErr_OK, QVariant());
            return;
        }
        // The contents to take back are read again when the running change reports (below), so
        // one that finishes after the cancel goes too.
        descriptor = TaskInfo_TYPE_CHANGE_UNDO(finishedContents(), actionParam)._actionInfoList.value(0);
        kind = int64_t(cancel ? FileActionType::TypeChangeCancel : FileActionType::TypeChangeRegisterErrorRe);
    } else {
        return;
    }
    addNewAction(objectType, kind, descriptor, std::move(completionHandler));
}

void TaskManagerTypeChange::addNewAction(HandleObjType, int64_t actionType, const QVariant& actionParam,
                                         Completion completionHandler) {
    // The test takes the kinds as one unbroken range, so the two change kinds and the two undo
    // kinds must stay together in FileActionType, with TypeChangeWithRaw first and
    // TypeChangeRegisterErrorRe last. completionHandler is called only when an executor was really
    // queued.
    if (actionType < int64_t(FileActionType::TypeChangeWithRaw) ||
        actionType > int64_t(FileActionType::TypeChangeRegisterErrorRe) || !actionParam.isValid())
        return;
    auto a = std::make_shared<ActionImplementFile>(actionType);
    a->delegate = this;
    a->_parameter = actionParam;
    _actionList.push_back(a);
    if (completionHandler) completionHandler();
}

void TaskManagerTypeChange::startNextAction() {
    if (_actionList.empty() || ended_) return;
    // The executor is taken here, on the main queue, where the list lives.
    auto first = _actionList.front();
    // The running executor stays at the front until its report removes it, so a call made when a
    // new request is queued would otherwise run it a second time.
    if (first == started_) return; // still running: its report starts the next one
    started_ = first;
    auto self = shared_from_this();
    dispatchQueueTypeChange().async([self, first] { first->doActionFromDazu(); });
}

QVariantList TaskManagerTypeChange::finishedContents() const {
    QVariantList out;
    // A record whose _outContent is empty has no content to hand to the undo, so it is left out.
    for (const auto& r : _finishedDataInfo)
        if (!r->_outContent.isEmpty()) out << r->_outContent;
    return out;
}

// Drops the waiting changes but keeps the front one, which may be running on the other queue: it
// is flagged and must still report, and the report handlers rely on finding it at index 0. An undo
// queued afterwards therefore lands at index 1.
void TaskManagerTypeChange::stopWork() {
    if (!_actionList.empty()) {
        _actionList.erase(_actionList.begin() + 1, _actionList.end());
        _actionList.front()->_cancelAction = true;
    }
    _removeStreakErrorContentID.clear();
    OCRControllerPro::shared().ocrShouldCanceled(_sessionID);
}

// Collects recognition requests without starting them; they are handed over when the batch
// finishes, so a batch that is taken back leaves none behind. The session id put into each entry
// is the same one stopWork passes to ocrShouldCanceled. Entries of type "Photo" are not
// recognized.
void TaskManagerTypeChange::actionWillDoOCR(const std::optional<QVariantList>& infoList) {
    if (!infoList) return;
    auto self = shared_from_this();
    const QVariantList list = *infoList;
    qv::mainQueueAsync([self, list] {
        for (const QVariant& v : list) {
            QVariantMap e = v.toMap();
            if (e.value("_contentType").toString() == u"Photo") continue;
            e.insert("_sessionID", self->_sessionID.value_or(QString()));
            self->_taskOCRInfoList.append(e);
        }
    });
}

// The order matters here. The reporting executor leaves the list first, so that front() is the
// next one, and its record is stored before the undo's contents are read again. If a cancel comes
// while the second change runs, the undo was built with one content and gets both here, provided
// the second has an _outContent.
void TaskManagerTypeChange::actionFinished(const QVariant& finishItem) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, finishItem] {
        if (self->ended_) return;
        auto& m = *self;
        const auto record = finishItem.value<ActionInfoTypeChangePtr>();
        if (!m._actionList.empty()) m._actionList.erase(m._actionList.begin());
        if (record) {
            m._finishedDataInfo.push_back(record);
            if (record->_oldContentID && !m._oldContentIDList.contains(*record->_oldContentID))
                m._oldContentIDList << *record->_oldContentID;
            if (record->_workingPath && !m._workingFolderList.contains(*record->_workingPath))
                m._workingFolderList << *record->_workingPath;
            if (record->_hasRawData && record->_removeStreakError)
                m._removeStreakErrorContentID << record->_contentID;
        }
        // A take-back waiting behind this change takes this content back too.
        if (!m._actionList.empty() && isUndoKind(m._actionList.front()->_actionType))
            if (const auto undo = m._actionList.front()->_parameter.value<ActionInfoTypeChangeUndoPtr>())
                undo->_inContentInfo = m.finishedContents();
        if (!m._actionList.empty()) m.startNextAction();
        if (record)
            NotificationController::sendMessage(kDazu, {{"ACTION", QStringLiteral("ACTION_SCAN_FILE_ADD")},
                                                        {"FROMSCAN", 2},
                                                        {"INFO", record->_outContent},
                                                        {"ERROR_CODE", 0}});
        // The last content's notice and the full count are not enough: a queued undo keeps the
        // list non-empty, so a batch being taken back doesn't end as a finished one.
        if (m.finishedCount() == m._contentCount && m._lastContent && m._actionList.empty())
            m.typechangeFinishedAfterReceivedLastContent();
    });
}

// Reached when an executor reports that it stopped because of a cancel. It is removed, and the
// undo behind it runs; with nothing behind it, the session closes right away with the cancel
// reply.
void TaskManagerTypeChange::actionWasCanceled(const QVariant& cancelItem) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, cancelItem] {
        if (self->ended_) return;
        if (!self->_actionList.empty()) self->_actionList.erase(self->_actionList.begin());
        if (self->_actionList.empty())
            self->undoFinished(ActErr_OK, "TYPE_CHANGE_CANCEL_FINISHED");
        else
            self->startNextAction();
        (void)cancelItem;
    });
}

void TaskManagerTypeChange::occuredActionError(ActionErr error, int64_t actionType, const QVariant&) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, error, actionType] {
        if (self->ended_) return;
        auto& m = *self;
        // A take-back already queued (a cancel that came while this change ran) still runs.
        const bool undoQueued = m._actionList.size() > 1 && isUndoKind(m._actionList[1]->_actionType);
        if (undoQueued) {
            m._actionList.erase(m._actionList.begin());
            m.startNextAction();
            return;
        }
        m._actionList.clear();
        if (actionType != int64_t(FileActionType::TypeChangeWithRaw) &&
            actionType != int64_t(FileActionType::TypeChangeWithoutRaw))
            return;
        // ended_ stays false after this report, because resolveTask must still accept the
        // TYPE_CHANGE_REGISTER_ERROR_RE message that decides whether the finished contents are
        // kept or taken back.
        QVariantMap info{{"ACTION", QStringLiteral("TYPE_CHANGE_REGISTER_ERROR")}};
        if (m._sessionID) info.insert("SESSIONID", *m._sessionID);
        if (m.delegate)
            m.delegate->occuredTaskError(TaskType::TypeChange, convertActionErrorToTaskError(error), info);
    });
}

void TaskManagerTypeChange::cancelFinished(ActionErr errorCode, const QVariant&) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, errorCode] { self->undoFinished(errorCode, "TYPE_CHANGE_CANCEL_FINISHED"); });
}

void TaskManagerTypeChange::errorHandleFinished(ActionErr errorCode, const QVariant&) {
    auto self = shared_from_this();
    qv::mainQueueAsync(
        [self, errorCode] { self->undoFinished(errorCode, "TYPE_CHANGE_REGISTER_ERROR_FINISHED"); });
}

// The common end of a cancel and of a registration error; they differ only in the reply's ACTION.
// Must be called on the main queue. errorCode affects only the log: the session closes and the
// reply is sent either way. The finished records are cleared after the loop that needs their ids.
void TaskManagerTypeChange::undoFinished(ActionErr errorCode, const char* replyAction) {
    if (ended_) return;
    ended_ = true;
    _actionList.clear();
    if (errorCode != ActErr_OK) QVLOG_ERROR("Cancel error occured");
    removeWorkingPath();
    for (const auto& r : _finishedDataInfo)
        AIController::shared().removeLearningText(r->_contentID);
    _finishedDataInfo.clear();
    const QVariantMap reply{{"ACTION", QString::fromLatin1(replyAction)},
                            {"SESSIONID", _sessionID.value_or(QString())}};
    NotificationController::sendMessage(kDazu, reply);
    if (delegate) delegate->taskFinished(TaskType::TypeChange, reply);
}

void TaskManagerTypeChange::typechangeFinishedAfterReceivedLastContent() {
    if (ended_) return;
    ended_ = true;
    QVariantMap reply{{"ACTION", QStringLiteral("TYPE_CHANGE_FINISHED")},
                      {"SESSIONID", _sessionID.value_or(QString())}};
    QVariantList results;
    FileJournal* journal = engineJournal();
    // The old contents go with their files and companions in one change, which also ends the
    // batch: a kill leaves the batch either before (the new contents are taken back at the next
    // start) or after it.
    QStringList deleted;
    std::optional<FileTransaction> t;
    if (journal) t.emplace(*journal, QStringLiteral("type change old content"));
    for (const QString& oldID : _oldContentIDList) {
        QVariantMap entry;
        // The old content's information goes into the reply, so it has to be read before the
        // transaction below deletes it.
        if (const auto old = DBController::getDicInfoByContentID(oldID)) entry.insert("OldContent", *old);
        QVariantList newContents;
        bool everyOneStands = true;
        for (const auto& r : _finishedDataInfo) {
            // One old content can have several new ones: records A to X and A to Y give one result
            // with two NewContents. If Y's _outContent is empty, A is kept, though its entry is
            // still reported. A record without an old id matches none.
            if (r->_oldContentID != oldID) continue;
            if (r->_outContent.isEmpty()) everyOneStands = false;
            newContents << r->_outContent;
        }
        entry.insert("NewContents", newContents);
        results << entry;
        // Without a journal there is no transaction, so every old content is kept and the batch is
        // not marked as ended in the database.
        if (!everyOneStands || !t || !FileUtility::isValidContentID(oldID)) {
            QVLOG_ERROR("old content %s kept: not every new content stands", qUtf8Printable(oldID));
            continue;
        }
        AIController::shared().removeLearningText(oldID);
        CancelOperateHome::deleteFileAndManagedFile(oldID, DBController::getFullPathsByContentID(oldID), *t);
        deleted << oldID;
    }
    QStringList made;
    for (const auto& r : _finishedDataInfo)
        made << r->_contentID;
    if (t) {
        // All the new contents leave the batch, including those whose old content was kept. One
        // left in it would be taken back by recoverTypeChangeBatches.
        const ActionErr code = t->run([&](db::TransactionContext& tc) {
            for (const QString& oldID : deleted)
                DBContentHandle::deleteTypeChangedContent(tc, oldID);
            DBContentHandle::removeFromTypeChangeBatch(tc, made);
        });
        if (code != ActErr_OK)
            QVLOG_ERROR("old contents %s not deleted: %lld", qUtf8Printable(deleted.join(u' ')),
                        qlonglong(code));
    }
    reply.insert("Results", results);
    if (!_taskOCRInfoList.isEmpty()) {
        QVLOG_INFO("★★★★　appendOCRInfoToOCRList");
        std::vector<OCRInfoPtr> entries;
        for (const QVariant& v : _taskOCRInfoList)
            if (auto info = OCRInfo::fromTaskEntry(v.toMap())) entries.push_back(info);
        OCRControllerPro::shared().appendOCRInfoToOCRList(entries);
        OCRControllerPro::shared().startOCR();
    } else {
        QVLOG_NOTICE("No files should do OCR when finished scan");
    }
    removeWorkingPath();
    // The message goes out only once the notice file with the ids has been written, since the
    // message itself carries no ids.
    if (!_removeStreakErrorContentID.isEmpty())
        if (writeNoticeErrorPlist({{"Remove_Streak_Error", _removeStreakErrorContentID}}))
            NotificationController::sendMessage(
                kDazu, {{"ACTION", QStringLiteral("ACTION_DAZU_REMOVE_STREAK_ERROR")}});
    NotificationController::sendMessage(kDazu, reply);
    if (delegate) delegate->taskFinished(TaskType::TypeChange, reply);
}

void TaskManagerTypeChange::removeWorkingPath() {
    if (!needRemoveWorkingPath()) return;
    // A folder that is refused or can't be removed is logged, and the others are still handled.
    for (const QString& path : _workingFolderList) {
        // The path comes from the home application's message: only a real folder inside the
        // suite's own work folders is removed.
        if (!isRemovableWorkingFolder(path)) {
            QVLOG_ERROR("Remove working path failed");
            continue;
        }
        if (!QDir(path).removeRecursively()) QVLOG_ERROR("Remove working path failed");
    }
}

// Returns 0 when there is nothing to take back, or the list or the journal can't be had, -1 when
// the transaction fails, and otherwise the number of contents listed in the batches.
int recoverTypeChangeBatches() {
    const auto made = DBContentHandle::unfinishedTypeChanges();
    FileJournal* journal = engineJournal();
    if (!made || made->isEmpty() || !journal) return 0;
    // The batch never ended: its new contents go with their files and companions, and the old
    // contents, never touched before the end, stand as they did.
    FileTransaction t(*journal, QStringLiteral("type change batch take-back"));
    QStringList gone;
    for (const QString& id : *made) {
        if (!FileUtility::isValidContentID(id)) continue;
        CancelOperateHome::deleteFileAndManagedFile(id, DBController::getFullPathsByContentID(id), t);
        gone << id;
    }
    const ActionErr code = t.run([&](db::TransactionContext& tc) {
        for (const QString& id : gone)
            DBContentHandle::deleteTypeChangedContent(tc, id);
        // The whole list leaves the batch, not just the deleted ids, so an invalid id doesn't turn
        // up again at each start. With three ids of which one is invalid, two contents are
        // deleted, three entries are removed and 3 is returned.
        DBContentHandle::removeFromTypeChangeBatch(tc, *made);
    });
    if (code != ActErr_OK) {
        QVLOG_ERROR("unfinished type changes not taken back: %lld", qlonglong(code));
        return -1;
    }
    return int(made->size());
}

} // namespace qv::reg
