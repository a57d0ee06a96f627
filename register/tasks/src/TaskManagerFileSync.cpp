/*
 * Compares registered folders with the disk and turns the differences into executors, run one
 * after another for either an update or a deletion. The scan and the executors use a serial queue,
 * while the list, the results and the end of the task are handled on the main queue, to which the
 * executors' callbacks hop. Each report removes the front executor, keeps its results and starts
 * the next; the last one sends the reply through the delegate. The cancel flag is atomic because
 * both queues touch it. The list must be in place before startNextAction is called, as an empty
 * one ends the task.
 */
#include "TaskManagerFileSync.h"

#include "ActionImplementFile.h"
#include "ActionImplementFolder.h"
#include "FileSynchronize.h"
#include "MessageValues.h"
#include "NotificationController.h"
#include "OCRControllerPro.h"
#include "OCRInfo.h"
#include "SettingsLookups.h"

#include "register/files/FileUtility.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"

#include <QHash>

#include <chrono>
#include <mutex>
#include <thread>

namespace qv::reg {

namespace {

// The queues are shared by the tasks of a kind, so the blocks of two updates never overlap, though
// they may alternate item by item. An update and a deletion can run side by side.
qv::SerialQueue& dispatchQueue(bool isDelete) {
    static qv::SerialQueue fileSync("FileSync");
    static qv::SerialQueue fileSyncDel("FileSyncDel");
    return isDelete ? fileSyncDel : fileSync;
}

// The tasks whose scan runs, by session, for a cancel that comes before they are listed.
std::mutex g_scanningMutex;
// Callers hold g_scanningMutex while they use the table. The weak pointers keep no task alive: an
// entry whose task has gone simply fails to lock.
QHash<QString, std::weak_ptr<TaskManagerFileSync>>& scanning() {
    static QHash<QString, std::weak_ptr<TaskManagerFileSync>> tasks;
    return tasks;
}

// The update type travels with the record through the executor and back, where stepDone reads it
// to decide which list of the reply the result joins.
ActionInfoPtr record(const char* className, int64_t updateType) {
    auto r = std::make_shared<ActionInfo>();
    r->className = QString::fromLatin1(className);
    r->set("_inUpdateType", qint64(updateType));
    return r;
}

// The item of setHoldAtItem.
std::atomic<int64_t> g_holdAtItem{0};

enum UpdateType : int64_t {
    Update_Folder = 0,
    Update_File = 1,
    Update_JPGCollection = 2,
    Update_Bookmark = 3,
    Update_GetDelCount = 4,
    Del_Folder = 5,
    Del_Content = 6,
};

} // namespace

// The session is entered before the scan is queued, so that a cancel arriving during the scan
// finds the task. A later task with the same session replaces the entry. The task must already be
// owned by a shared_ptr, since addNewAction calls shared_from_this.
void TaskManagerFileSync::resolveTask(HandleObjType objectType, const QVariantMap& actionParam,
                                      Completion completionHandler) {
    _sessionID = stringValueOf(actionParam, "SESSIONID");
    _processsessionID = stringValueOf(actionParam, "PROCESSSESSIONID");
    if (_sessionID) {
        const std::lock_guard lock(g_scanningMutex);
        scanning().insert(*_sessionID, weak_from_this());
    }
    addNewAction(objectType, 0, actionParam, std::move(completionHandler));
}

// Setting the flag is enough: it is handed to the scan, and the block that publishes the executor
// list drops the list when it is set. An unknown session or a task that has gone changes nothing.
void TaskManagerFileSync::cancelScanOf(const QString& sessionID) {
    const std::lock_guard lock(g_scanningMutex);
    if (const auto t = scanning().value(sessionID).lock()) t->canceled_ = true;
}

// Returns at once; the scan and the building of the list happen on the task's serial queue. The
// completion handler runs later on the main queue, once the list is in place, or with the list
// left empty after a cancel.
void TaskManagerFileSync::addNewAction(HandleObjType, int64_t, const QVariant& actionParam,
                                       Completion completionHandler) {
    // A missing OBJECTID and an empty one both become "no folder", so the scan sees a single form
    // of that case.
    const auto objectID = stringValueOf(actionParam.toMap(), "OBJECTID");
    const std::optional<QString> folderID =
        objectID && !objectID->isEmpty() ? objectID : std::optional<QString>();
    auto self = shared_from_this();
    dispatchQueue(isDelete_).async([self, folderID, completionHandler] {
        auto& m = *self;
        std::vector<std::shared_ptr<ActionImplement>> list;
        int64_t total = 0;
        QVariantList kept; // items the delete run could not look at: left as recorded, reported
        // The delegate is set from a raw pointer, so the task has to outlive the run of its
        // executors. The shared pointers captured by the queued blocks see to that.
        const auto add = [&](std::shared_ptr<ActionImplement> e, const ActionInfoPtr& r) {
            e->delegate = self.get();
            if (r) e->_parameter = QVariant::fromValue(r);
            list.push_back(std::move(e));
        };
        if (!m.isDelete_) {
            const FileSyncScan scan = FileSynchronize::startSynchronize(folderID, m.canceled_);
            const int64_t lang = getOCRLanguageFromSettingFile(QVContentType::Doc);
            const char* updateClass = "ActionInfo_ACTION_FOLDER_UPDATE";
            // Folders are queued ahead of files, so the executors that add new folders have run
            // before those that import files.
            for (const QString& p : scan.arrRegisterFolder) {
                auto r = record(updateClass, Update_Folder);
                r->set("_inPath", p);
                r->set("_inOCRLang", qint64(lang));
                add(std::make_shared<ActionImplementFolder>(raw(FolderActionType::Add)), r);
            }
            for (const QString& p : scan.arrRegisterFile) {
                auto r = record(updateClass, Update_File);
                r->set("_inPath", p);
                r->set("_inOCRLang", qint64(lang));
                r->set("_inIsNetWork", FileUtility::isNetWorkPath(p));
                add(std::make_shared<ActionImplementFile>(raw(FileActionType::Import)), r);
            }
            // One executor takes a whole folder of pages, so a folder with 20 pages counts as one
            // item in the total.
            for (const auto& [folder, pages] : scan.dicQvJpgsFile) {
                auto r = record(updateClass, Update_JPGCollection);
                r->set("_inQvJpgsFolderPath", folder);
                r->set("_inQvJpgsFilePaths", pages);
                r->set("_inOCRLang", qint64(lang));
                // The first page decides for the whole collection. The emptiness test comes first
                // because front() must not be called on an empty list.
                r->set("_inIsNetWork", !pages.isEmpty() && FileUtility::isNetWorkPath(pages.front()));
                add(std::make_shared<ActionImplementFile>(raw(FileActionType::QvJpgsImport)), r);
            }
            for (const auto& [objID, folder] : scan.dicBookmarkObjId) {
                auto r = record(updateClass, Update_Bookmark);
                r->set("_inBookmarkObjId", objID);
                r->set("_inBookmarkFolderPath", folder);
                r->set("_inOCRLang", qint64(lang));
                add(std::make_shared<ActionImplementFile>(raw(FileActionType::BookmarkImport)), r);
            }
            // Taken before the closing executor is added, so the total covers only the items
            // found: 2 folders and 3 files give 5, although 6 executors are queued.
            total = int64_t(list.size());
            auto closing = record(updateClass, Update_GetDelCount);
            closing->set("_inOCRLang", qint64(99));
            if (folderID) closing->set("_inSearhFolderObjID", *folderID);
            add(std::make_shared<ActionImplementFolder>(raw(FolderActionType::ArrageDBData)), closing);
        } else {
            const FileSyncScan scan = FileSynchronize::startSynchronizeDelete(folderID, m.canceled_);
            const char* deleteClass = "ActionInfo_ACTION_FOLDER_UPDATE_DELETE";
            for (const QString& id : scan.arrDeleteContentId) {
                auto r = record(deleteClass, Del_Content);
                r->set("_inContentID", id);
                r->set("_isDelSyncedData", false);
                add(std::make_shared<ActionImplementFile>(raw(FileActionType::ContentDelete)), r);
            }
            // Taken between the two loops, so the total covers the contents alone: 4 contents and
            // 2 folders give 4.
            total = int64_t(list.size());
            for (const QString& id : scan.arrKept)
                kept << QVariantMap{
                    {"ERROR_CODE", qint64(raw(convertActionErrorToTaskError(ActErr_FileAccessError)))},
                    {"ITEM", id}};
            // Folders follow the contents, so a folder's executor runs only after those of the
            // contents queued before it.
            for (const QString& id : scan.arrDeleteFolderId) {
                auto r = record(deleteClass, Del_Folder);
                r->set("_inFolderID", id);
                add(std::make_shared<ActionImplementFolder>(raw(FolderActionType::Delete)), r);
            }
        }
        // The members are filled on the main queue because the callbacks use them there. The
        // lambda has to be mutable: otherwise the captured vector would be const and the move
        // below would copy it.
        qv::mainQueueAsync([self, list = std::move(list), total, kept, completionHandler]() mutable {
            self->_retErrors << kept;
            if (self->_sessionID) {
                const std::lock_guard lock(g_scanningMutex);
                // The entry is removed only if it still belongs to this task; a newer task that
                // took over the same session keeps its own.
                if (scanning().value(*self->_sessionID).lock() == self) scanning().remove(*self->_sessionID);
            }
            self->_totalCount = total;
            // After a cancel the list stays empty, and startNextAction then ends the task without
            // running an item.
            if (!self->canceled_) self->_actionList = std::move(list);
            if (completionHandler) completionHandler();
        });
    });
}

// The end for an empty list is posted instead of called directly, so the delegate is not called
// back from inside the caller's own call. This happens after a cancelled scan or when a deletion
// finds nothing; an update has at least its closing executor.
void TaskManagerFileSync::startNextAction() {
    if (ended_) return;
    auto self = shared_from_this();
    if (_actionList.empty()) {
        qv::mainQueueAsync([self] { self->endTask(ActErr_OK); });
        return;
    }
    // The block holds its own reference, because the list may be cleared while the executor waits
    // or runs.
    auto first = _actionList.front();
    dispatchQueue(isDelete_).async([self, first] {
        if (self->isDelete_)
            first->doActionFileSyncDel();
        else
            first->doActionFileSync();
    });
}

// The value applies to all tasks, while each compares it with its own count. That count is at
// least 1 after its increment, so 0 never matches.
void TaskManagerFileSync::setHoldAtItem(int64_t item) {
    g_holdAtItem = item;
}

// Called on the executor's queue; the counter itself changes on the main queue. A finished count
// of -1 means one more item done, while other values send the message with the count unchanged.
// The second argument is ignored, since the scan has set the total.
void TaskManagerFileSync::actionProgress(int64_t finishedCount, int64_t) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, finishedCount] {
        auto& m = *self;
        if (finishedCount == -1) ++m._completeCount;
        QVariantMap progress{{"ACTION", m.isDelete_ ? QStringLiteral("ACTION_FOLDER_UPDATE_DEL_RE")
                                                    : QStringLiteral("ACTION_FOLDER_UPDATE_RE")},
                             {"COMPLETE_COUNT", qint64(m._completeCount)},
                             {"TOTAL_COUNT", qint64(m._totalCount)}};
        if (m._processsessionID) progress.insert("PROCESSSESSIONID", *m._processsessionID);
        NotificationController::sendProgressMessage(progress);
    });
    // The test hold: on the item's own queue, bounded.
    if (finishedCount == -1 && ++progressed_ == g_holdAtItem.load()) {
        QVLOG_NOTICE("folder update item held until its cancel");
        // At most 24000 waits of 5 ms, so about 120 seconds; after that the item goes on even if
        // no cancel came.
        for (int i = 0; i < 120000 / 5 && !canceled_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void TaskManagerFileSync::actionFinished(const QVariant& finishItem) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, finishItem] { self->stepDone(finishItem); });
}

// Ends in stepDone just as a success does, so a failed item also leaves the list and starts the
// next one.
void TaskManagerFileSync::occuredActionError(ActionErr error, int64_t, const QVariant& failedItem) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, error, failedItem] {
        // One item that fails is recorded; the others still come in line.
        const auto r = failedItem.value<ActionInfoPtr>();
        QVariantMap entry{{"ERROR_CODE", qint64(raw(convertActionErrorToTaskError(error)))}};
        if (r) {
            // Each kind of record names its item under a different key, and the first one present
            // is reported: a failed file gives its "_inPath", a failed content deletion its
            // "_inContentID". The closing record has none of them, so its entry holds the error
            // code alone.
            for (const char* key :
                 {"_inPath", "_inQvJpgsFolderPath", "_inBookmarkObjId", "_inContentID", "_inFolderID"})
                if (r->fields.contains(QLatin1String(key))) {
                    entry.insert("ITEM", r->value(key));
                    break;
                }
            // stepDone below appends a non-empty "_outValue" to the files or folders of the reply.
            // Without this removal a failed item could be listed both as an error and as a result.
            r->fields.remove(QStringLiteral("_outValue"));
        }
        QVLOG_ERROR("folder update item failed: %s", qUtf8Printable(entry.value("ITEM").toString()));
        self->_retErrors << entry;
        self->stepDone(failedItem);
    });
}

// Runs on the main queue. Items run one at a time, so the one that reported is the front entry.
// After a cancel the entry behind it is the cancel executor, which is started like any other item.
void TaskManagerFileSync::stepDone(const QVariant& item) {
    if (ended_) return;
    if (!_actionList.empty()) _actionList.erase(_actionList.begin());
    // An item without a record gives a null pointer here and only moves the list on.
    if (const auto r = item.value<ActionInfoPtr>()) {
        const QVariantMap out = r->value("_outValue").toMap();
        switch (r->value("_inUpdateType").toLongLong()) {
        case Update_File:
        case Update_JPGCollection:
        case Update_Bookmark:
        case Del_Content:
            if (!out.isEmpty()) _retFiles << out;
            break;
        case Update_Folder:
        case Del_Folder:
            if (!out.isEmpty()) _retFolders << out;
            break;
        case Update_GetDelCount:
            // The closing item sets the two figures of the reply and appends its "_outDelValue"
            // entries to the folders already gathered.
            _retDelContentCount = r->value("_outDelContentCount").toLongLong();
            for (const QVariant& d : r->value("_outDelValue").toList())
                _retFolders << d;
            _retDelContentIsSynced = r->value("_outDelContentIsSynced").toLongLong();
            break;
        default:
            break;
        }
    }
    if (!_actionList.empty())
        startNextAction();
    else
        endTask(ActErr_OK);
}

// Whatever is still listed is dropped without running, and the task ends with the code given,
// which is ActErr_OK for a cancel that went well.
void TaskManagerFileSync::cancelFinished(ActionErr errorCode, const QVariant&) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, errorCode] {
        if (errorCode != ActErr_OK) QVLOG_ERROR("Cancel error occured");
        self->_actionList.clear();
        self->endTask(errorCode);
    });
}

// Ignored for a deletion, because endTask starts recognition for an update only.
void TaskManagerFileSync::actionWillDoOCR(const std::optional<QVariantList>& infoList) {
    if (!infoList || infoList->isEmpty() || isDelete_) return;
    // Kept on the main queue: the executor reports its finish after this.
    auto self = shared_from_this();
    // Copied because the argument is a reference to the caller's data, which may be gone when the
    // block runs.
    const QVariantList list = *infoList;
    qv::mainQueueAsync([self, list] {
        for (const QVariant& v : list) {
            QVariantMap e = v.toMap();
            if (self->_sessionID) e.insert("_sessionID", *self->_sessionID);
            self->_taskOCRInfoList.append(e);
        }
    });
}

// Edits the list in place, so it belongs on the main queue with the other users of the list. The
// front item is kept and marked, and a cancel executor goes behind it: items A, B, C become A,
// cancel. While the scan runs the list is empty and the flag does the work.
void TaskManagerFileSync::addCancelAction(const QVariantMap&) {
    canceled_ = true;
    if (_actionList.empty()) return;
    _actionList.erase(_actionList.begin() + 1, _actionList.end());
    _actionList.front()->_cancelAction = true;
    auto cancel = std::make_shared<ActionImplementFolder>(raw(FolderActionType::Cancel));
    cancel->delegate = this;
    _actionList.push_back(cancel);
}

// The first call wins, so a late stepDone or cancelFinished cannot send a second reply.
// Recognition is started before the reply, also after a cancel, for the entries gathered so far;
// those that fromTaskEntry cannot turn into an info are skipped.
void TaskManagerFileSync::endTask(ActionErr code) {
    if (ended_) return;
    ended_ = true;
    if (!isDelete_) {
        std::vector<OCRInfoPtr> entries;
        for (const QVariant& v : _taskOCRInfoList)
            if (auto info = OCRInfo::fromTaskEntry(v.toMap())) entries.push_back(info);
        if (!entries.empty()) {
            OCRControllerPro::shared().appendOCRInfoToOCRList(entries);
            OCRControllerPro::shared().startOCR();
        }
    }
    if (delegate) delegate->taskFinished(kind(), convertFileSyncInfoToDictionary(code));
}

// Empty lists are left out of the reply, so a missing "FILES" means no files. The two deletion
// figures are present in each update reply, even when they are 0.
QVariantMap TaskManagerFileSync::convertFileSyncInfoToDictionary(ActionErr withErrorCode) const {
    QVariantMap out{{"ACTION", isDelete_ ? QStringLiteral("ACTION_FOLDER_UPDATE_DEL_RE")
                                         : QStringLiteral("ACTION_FOLDER_UPDATE_RE")},
                    {"ERROR_CODE", qint64(raw(convertActionErrorToTaskError(withErrorCode)))}};
    if (_sessionID) out.insert("SESSIONID", *_sessionID);
    if (!_retFolders.isEmpty()) out.insert("FOLDERS", _retFolders);
    if (!_retFiles.isEmpty()) out.insert("FILES", _retFiles);
    if (!_retErrors.isEmpty()) out.insert("ERROR_ITEMS", _retErrors);
    if (!isDelete_) {
        out.insert("OUT_KEY_DELDATA_COUNT", qint64(_retDelContentCount));
        out.insert("OUT_KEY_DELDATA_IS_SYNCED", qint64(_retDelContentIsSynced));
    }
    return out;
}

} // namespace qv::reg
