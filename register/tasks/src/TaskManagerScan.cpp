/*
 * Carries one scan from the daemon's messages to the single reply that ends it. A content message
 * becomes an executor in a list whose front runs on the "Scan" queue; its report is taken up on
 * the main queue, where it leaves the list and the next one starts. Once as many contents have
 * finished as were announced and the last-content flag is set, the records pass to an office
 * helper, the quick menu, another program or a plain finish. An error parks the scan until the
 * daemon answers or is found gone. The various ends can overlap, so the first to reach endTask
 * sets a flag that turns later ones into no-ops.
 */
#include "TaskManagerScan.h"

#include "ActionImplementFile.h"
#include "Connection/ExtOfficeController.h"
#include "Connection/ExtQMController.h"
#include "Connection/ProcessController.h"
#include "Connection/SDKController.h"
#include "MessageValues.h"
#include "NoticeFiles.h"
#include "NotificationController.h"
#include "OCRControllerPro.h"
#include "ScanContentOperate.h"
#include "ScanRecovery.h"
#include "SettingsLookups.h"
#include "TaskController.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"
#include "qv/workspace/Workspace.h"

#include "register/files/FileUtility.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace qv::reg {

namespace {

// Receiver lists for sendMessage: content registrations, undo results and the streak error notice
// go to this one, the replies about the scan as a whole to the next.
const QStringList kDazu{QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DAZU)};
const QStringList kDevice{QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DEVICE)};

// Created on first use and shared by all managers in the process, so the executors of different
// scans also wait for one another here.
qv::SerialQueue& scanQueue() {
    static qv::SerialQueue queue("Scan");
    return queue;
}

// Identity of a record by address, for comparison only; it gives no ownership. Scan records and
// undo records are both recognised, and anything else, an empty QVariant included, gives null.
// Callers that search with the result must rule out null first.
const void* recordOf(const QVariant& item) {
    if (const auto s = item.value<ActionInfoScanPtr>()) return s.get();
    if (const auto u = item.value<ActionInfoScanUndoPtr>()) return u.get();
    return nullptr;
}

// Keeps "absent" apart from "false": a missing key or a value of another type, such as the number
// 0, gives nullopt. A test written as "== false" therefore holds only for an explicit boolean
// false.
std::optional<bool> boolOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}
// Gives nullopt for a missing key as well as for a value that is not a plain number, so callers
// can tell "not said" from 0.
std::optional<int64_t> integerOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (!qv::plist::variantIsPlainNumber(v)) return std::nullopt;
    return qv::plist::variantAsInteger(v);
}

// Showing the files is a courtesy at the end of a scan: a failure is only logged and does not
// change the scan's result.
void revealFiles(const QStringList& paths) {
    if (paths.isEmpty()) return;
    std::vector<std::string> list;
    for (const QString& p : paths)
        list.push_back(p.toStdString());
    std::string error;
    if (!qv::workspace::revealInFileManager(list, &error))
        QVLOG_WARN("the scanned files could not be shown: %s", error.c_str());
}

// Runs the block on the main thread's loop after the delay; nothing without an application.
void afterOnMainQueue(int ms, std::function<void()> block) {
    // The application object is the timer's context, so the block runs in that object's thread and
    // is dropped if the application is destroyed before the delay is over.
    if (QCoreApplication* app = QCoreApplication::instance()) QTimer::singleShot(ms, app, std::move(block));
}

// Paths come out in record order and, within a record, in page order. Files that no longer exist
// are skipped, so the list can be empty although there are records.
QStringList existingImagePaths(const std::vector<ActionInfoScanPtr>& records) {
    QStringList out;
    for (const auto& r : records)
        for (const QString& p : r->imagePaths())
            if (QFileInfo::exists(p)) out << p;
    return out;
}

// The bundle identifier of the program at the record's application path, empty when none.
QString bundleIdOfApp(const ActionInfo_SCAN& record) {
    if (!record._extAppPath || record._extAppPath->isEmpty()) return {};
    const auto app = ProcessController::applicationAt(*record._extAppPath);
    return app ? app->bundleId : QString();
}

} // namespace

TaskManagerScan::TaskManagerScan() = default;

// The watch's callback holds the manager weakly, so one that still arrives finds nothing to act
// on.
TaskManagerScan::~TaskManagerScan() {
    stopWatchingDaemon();
}

// Wraps the info of a content that was stored successfully, which is why the error code is a fixed
// 0; failed contents are reported by occuredActionError instead.
QVariantMap TaskManagerScan::convertOneFinishedDataToDictionary(const QVariantMap& contentInfo) {
    return {{"ACTION", QStringLiteral("ACTION_SCAN_FILE_ADD")},
            {"FROMSCAN", true},
            {"INFO", contentInfo},
            {"ERROR_CODE", 0}};
}

// Routes a daemon message by its ACTION. Both ACTION and ScanID must be present as strings,
// otherwise the message is ignored before any state changes. A new scan content is only queued
// here, while a cancel or an answer to an error is acted on at once.
void TaskManagerScan::resolveTask(HandleObjType, const QVariantMap& actionParam,
                                  Completion completionHandler) {
    const auto action = stringValueOf(actionParam, "ACTION");
    const auto scanID = stringValueOf(actionParam, "ScanID");
    if (!action || !scanID) return;
    _scanID = *scanID;
    if (*action == u"SCAN") {
        QVLOG_DEBUG("Title:%s NotRegisterToDazu:%s ScanMode:%s",
                    qUtf8Printable(actionParam.value("Title").toString()),
                    qUtf8Printable(actionParam.value("NotRegisterToDazu").toString()),
                    qUtf8Printable(actionParam.value("ScanMode").toString()));
        // Kept beside the scan's files until its folder goes, so that what a killed engine did not
        // store can be offered again.
        keepReceivedScanMessage(actionParam);
        auto task = std::make_shared<TaskInfo_SCAN>(actionParam);
        // A second reading of the message, kept as it was before its action ran.
        TaskInfo_SCAN backup(actionParam);
        // The two readings are paired by position, and the backup takes over the content ID of the
        // record that will run. occuredActionError looks the backup up by that ID, so without this
        // copy a failed content might not find its earlier state.
        for (size_t i = 0; i < backup._actionInfoList.size() && i < task->_actionInfoList.size(); ++i) {
            backup._actionInfoList[i]->_contentID = task->_actionInfoList[i]->_contentID;
            _bakDataInfo.push_back(backup._actionInfoList[i]);
        }
        // The completion handler moves along and is called once the executor is in the list, not
        // when the content is stored. Nothing runs yet; that takes a call of startNextAction.
        addNewAction(HandleObjType::Unknow, int64_t(FileActionType::ScanAdd), QVariant::fromValue(task),
                     std::move(completionHandler));
    } else if (*action == u"CANCEL_SCAN") {
        resolveCancel(actionParam);
        if (completionHandler) completionHandler();
    } else if (*action == u"SCAN_REGISTER_ERROR_RE") {
        resolveRegisterErrorRe(actionParam);
        if (completionHandler) completionHandler();
    }
}

// The first record's scan mode speaks for the whole scan. With no finished record the second
// branch is taken, which copes with an empty list and simply ends the scan.
void TaskManagerScan::finishByFirstRecord() {
    if (!_finishedDataInfo.empty() && _finishedDataInfo.front()->_scanMode == kScanModeActionPicker)
        scanTaskFinishedAfterReceivedLastContentForQM();
    else
        scanTaskFinishedAfterReceivedLastContent();
}

// Two kinds of cancel: one keeps what has been scanned and finishes normally, the other undoes
// everything. The message is stored first because the final reply carries it and removeWorkingPath
// may take the folder from it.
void TaskManagerScan::resolveCancel(const QVariantMap& message) {
    _scanInfoLast = message;
    // Only an explicit false keeps the contents; a message without NeedDelete goes on to the undo
    // below.
    if (boolOf(message, "NeedDelete") == false) {
        NotificationController::sendMessage(kDevice, {{"ACTION", QStringLiteral("CANCEL_SCAN_FINISHED")},
                                                      {"ScanID", _scanID.value_or(QString())}});
        // While executors are still in the list the finish is not started from here, since their
        // contents are not among the finished records yet.
        if (_actionList.empty()) finishByFirstRecord();
        return;
    }
    if (!_actionList.empty()) {
        // The front executor may already be running, so it stays and is told to cancel itself;
        // those behind it have not started and can simply go. Of three queued executors one is
        // left.
        _actionList.erase(_actionList.begin() + 1, _actionList.end());
        _actionList.front()->_cancelAction = true;
    }
    // The contents are about to be undone, so none of them should remain listed for the streak
    // error notice.
    _removeStreakErrorContentID.clear();
    if (!_finishedDataInfo.empty()) {
        // One undo record covers all finished contents. It goes behind the cancelled front
        // executor, if there is one, and is started by actionWasCanceled when that one has
        // reported.
        TaskInfo_ScanUndo undo(ActionInfo_ScanUndo::Kind::Cancel, _finishedDataInfo, message);
        // It runs after the content in hand has undone itself; the controller restarts the list.
        addNewAction(HandleObjType::Unknow, int64_t(FileActionType::ScanCancel),
                     QVariant::fromValue(undo._actionInfoList.front()), {});
    } else if (_actionList.empty()) {
        // Nothing is stored and nothing is queued, so no executor will ever report and the end has
        // to be made here. If only the front executor is left, actionWasCanceled ends the scan
        // after its report instead.
        cancelFinished(ActErr_OK, QVariant());
    }
}

// Carries out the daemon's answer to a reported error. There are three ways on: delete everything
// and end, try the failed content again, or keep what is registered and finish. The waiting flag
// falls first, so that a watch callback arriving late does not end the scan a second time.
void TaskManagerScan::resolveRegisterErrorRe(const QVariantMap& message) {
    _scanInfoLast = message;
    waitingForAnswer_ = false;
    stopWatchingDaemon();
    const auto needDelete = boolOf(message, "NeedDelete");
    // Three cases matter below: 1 means the save folder is invalid, any other number means it is
    // valid, and nullopt means the message says nothing about it.
    const auto invalid = integerOf(message, "IsSaveFolderInvalid");
    // Deleting is the default: both true and a missing value enter this branch, and only an
    // explicit false keeps the contents.
    if (needDelete != false) {
        // The office documents made for the scan and the PDFs they were made of go too.
        for (const QVariant& v : _dicForOfficeArr)
            for (const char* key : {"SrcPath", "DesPath"})
                if (const QString p = v.toMap().value(QLatin1String(key)).toString();
                    !p.isEmpty() && QFileInfo(p).isFile())
                    try {
                        // A document that cannot be deleted is passed over, so that the remaining
                        // ones and the undo still get their turn.
                        FileUtility::deleteItem(p);
                    } catch (const FileError&) {
                    }
        // The old executors must go before the undo is added; startNextAction takes the front of
        // the list and would otherwise run a content again instead of the undo.
        clearActions();
        _removeStreakErrorContentID.clear();
        if (!_finishedDataInfo.empty()) {
            // With an invalid save folder no undo is run over the finished contents; the scan goes
            // straight to its error end.
            if (invalid == 1) {
                errorHandleFinished(ActErr_OK, QVariant());
                return;
            }
            TaskInfo_ScanUndo undo(ActionInfo_ScanUndo::Kind::RegisterError, _finishedDataInfo, message);
            addNewAction(HandleObjType::Unknow, int64_t(FileActionType::ScanRegisterErrorRe),
                         QVariant::fromValue(undo._actionInfoList.front()), {});
            // The list was emptied above, so no earlier executor will report and start the undo;
            // it is started explicitly. Its record takes the finished contents along.
            startNextAction();
            return;
        }
        // No content had finished, so there is nothing to undo and only the work folder named in
        // the message is left to clear.
        if (const auto w = stringValueOf(message, "WorkingPath"); w && needRemoveWorkingPath()) {
            if (isRemovableWorkingFolder(*w)) {
                if (!QDir(*w).removeRecursively())
                    QVLOG_ERROR("working folder %s not removed", qUtf8Printable(*w));
            } else {
                QVLOG_ERROR("working folder %s refused: not a work folder of the suite", qUtf8Printable(*w));
            }
        }
        errorHandleFinished(ActErr_OK, QVariant());
        return;
    }
    if (invalid == 1) {
        // A replacement path means that the contents were kept elsewhere: the remaining executors
        // are dropped and the scan goes on to its normal finish below. Without one the answer is a
        // request to retry.
        if (stringValueOf(message, "SaveFolderChangedPath")) {
            QVLOG_INFO("save folder invalid, contents kept in a temporary folder");
            clearActions();
            isSaveFolderInvalidNotDel = true;
        } else {
            QVLOG_INFO("save folder invalid, retry");
            // The failed executor is still at the front, with its record reset by
            // occuredActionError, and its mark was cleared there, so this start really runs it.
            // The scan stays open, hence the return without a reply.
            if (!_actionList.empty()) startNextAction();
            return;
        }
    } else if (invalid) {
        QVLOG_INFO("save folder valid, finish");
    }
    NotificationController::sendMessage(kDevice, {{"ACTION", QStringLiteral("SCAN_REGISTER_ERROR_FINISHED")},
                                                  {"ScanID", _scanID.value_or(QString())}});
    // Contents registered before the error still get their usual finish, including the launch of
    // another program if the scan asked for one.
    finishByFirstRecord();
}

// Turns a request into an executor at the end of the list. Types other than the three handled here
// are ignored. The completion handler confirms the queuing only, not the result of the run.
void TaskManagerScan::addNewAction(HandleObjType, int64_t actionType, const QVariant& actionParam,
                                   Completion completionHandler) {
    std::shared_ptr<ActionImplementFile> executor;
    switch (FileActionType(actionType)) {
    case FileActionType::ScanAdd: {
        const auto task = actionParam.value<std::shared_ptr<TaskInfo_SCAN>>();
        if (!task || task->_actionInfoList.empty()) return;
        // One message stands for one content, so only the first record is taken. The executor gets
        // the record itself rather than the task, because recordOf has to find it in the
        // executor's parameter when the report comes in.
        const auto record = task->_actionInfoList.front();
        // An unreadable profile is read as an empty one: the content is still registered, and the
        // scan still finishes.
        const QVariant profile =
            record->_profileSetting ? qv::plist::readPlist(*record->_profileSetting) : QVariant();
        if (profile.typeId() != QMetaType::QVariantMap)
            QVLOG_WARN("profile settings of content %s unreadable; read as empty",
                       qUtf8Printable(record->_contentID));
        QVLOG_INFO("ScanAdd action of content %s", qUtf8Printable(record->_contentID));
        executor = std::make_shared<ActionImplementFile>(actionType);
        executor->_parameter = QVariant::fromValue(record);
        break;
    }
    case FileActionType::ScanCancel:
    case FileActionType::ScanRegisterErrorRe:
        executor = std::make_shared<ActionImplementFile>(actionType);
        // For the undo types the caller already passes a bare undo record, which recordOf can
        // match as it is.
        executor->_parameter = actionParam;
        break;
    default:
        return;
    }
    // The executor reports to this manager through its delegate, which is why startNextAction
    // keeps the manager alive during the run.
    executor->delegate = this;
    _actionList.push_back(executor);
    if (completionHandler) completionHandler();
}

// Posts the front executor to the scan queue but leaves it in the list; it leaves by removeAction
// when it reports. Until then scheduled_ holds its address as the mark that it has been posted.
void TaskManagerScan::startNextAction() {
    if (_actionList.empty()) return;
    // A shared copy, because clearActions may empty the list while the executor is still waiting
    // or running.
    const std::shared_ptr<ActionImplement> first = _actionList.front();
    // An executor runs once per start: a second start while it runs (a cancel's restart of the list)
    // waits for its report.
    if (scheduled_ == first.get()) return;
    scheduled_ = first.get();
    // The posted block does not keep a finished manager alive just by waiting in the queue; if the
    // manager is gone by the time the block runs, the executor is not started.
    std::weak_ptr<TaskManagerScan> weak = shared_from_this();
    scanQueue().async([weak, first] {
        // The manager is held while its executor runs: the executor reports to it.
        const auto self = weak.lock();
        if (!self) return;
        first->doActionScan();
    });
}

// An executor already posted is held by its block and may still run and report; removeAction then
// finds no entry for it. The mark must be reset too, so that it never points to an executor that
// has left the list.
void TaskManagerScan::clearActions() {
    _actionList.clear();
    scheduled_ = nullptr;
}

// Finds the executor by the address of its record, so two contents with equal data are not mixed
// up. An item without a record, such as the empty QVariant passed by the direct ends, matches
// nothing.
void TaskManagerScan::removeAction(const QVariant& item) {
    const void* record = recordOf(item);
    const auto it = std::find_if(_actionList.begin(), _actionList.end(),
                                 [&](const auto& a) { return record && recordOf(a->_parameter) == record; });
    if (it == _actionList.end()) return;
    // The mark is lifted only if it belongs to the executor being removed. Taking out a later
    // entry must not let the front one be started twice.
    if (scheduled_ == it->get()) scheduled_ = nullptr;
    _actionList.erase(it);
}

// Takes the report of a finished executor in two steps. For office formats the output name is
// settled at once in the calling thread; the bookkeeping, the registration and the test for the
// scan's end follow on the main queue. The captured self keeps the manager alive until then.
void TaskManagerScan::actionFinished(const QVariant& finishItem) {
    auto self = shared_from_this();
    if (const auto record = finishItem.value<ActionInfoScanPtr>();
        record && isOfficeFormat(record->_scanFormat)) {
        // The document its office helper is to make, named apart from the scan's others.
        const auto [code, dic] = OfficeOperate::getPDFToTmpNewName(
            *record, _outValidNames, ExtOfficeController::officeExtension(record->_scanFormat));
        if (code != ActErr_OK) {
            QVLOG_ERROR("validNameForOffice Error!code:%lld info:%s", qlonglong(code),
                        qUtf8Printable(record->_contentID));
            // A content without a usable name counts as failed. The return keeps it out of the
            // finished records, so it cannot count towards the end of the scan.
            occuredActionError(code, int64_t(FileActionType::ScanAdd), finishItem);
            return;
        }
        // The name just given joins the list handed to the next call, so that a later content of
        // the same scan is not given it again.
        if (dic.contains("DesPath")) _outValidNames << QFileInfo(dic.value("DesPath").toString()).fileName();
        _dicForOfficeArr << dic;
    }
    qv::mainQueueAsync([self, finishItem] {
        const auto record = finishItem.value<ActionInfoScanPtr>();
        // Only contents are collected here; an undo record converts to a null pointer and is
        // merely taken off the list further down.
        if (record) self->_finishedDataInfo.push_back(record);
        // The finished executor leaves the queue by identity; the next one starts.
        const bool wasFirst = !self->_actionList.empty() &&
                              recordOf(self->_actionList.front()->_parameter) == recordOf(finishItem);
        self->removeAction(finishItem);
        if (wasFirst && !self->_actionList.empty()) self->startNextAction();
        // What follows registers and counts contents, which does not apply to an undo.
        if (!record) return;
        // Collected over the whole scan and written out once, by createRemoveStreakErrorPlist,
        // when the scan ends.
        if (record->_removeStreakError) self->_removeStreakErrorContentID << record->_contentID;
        // An office scan's contents are registered once their documents are made.
        if (record->_notRegisterToDazu == 0 && !isOfficeFormat(record->_scanFormat))
            NotificationController::sendMessage(kDazu,
                                                convertOneFinishedDataToDictionary(record->_outContent));
        // Both conditions are needed: the count alone could match before the last content is
        // known. With _contentCount at 3, the first two reports give 1 and 2 and leave the scan
        // open; the third gives 3 and ends it if _lastContent is set.
        if (int64_t(self->_finishedDataInfo.size()) == self->_contentCount && self->_lastContent) {
            QVLOG_INFO("★★★★★ all action finished, and last content received");
            if (isOfficeFormat(record->_scanFormat))
                self->scanTaskFinishedAfterReceivedLastContentForOffice();
            else
                self->finishByFirstRecord();
        }
    });
}

// Reached when an executor has stopped because of a cancel. If resolveCancel queued an undo for
// the earlier contents, it is next in the list and is started; with an empty list there is nothing
// left to undo and the scan ends.
void TaskManagerScan::actionWasCanceled(const QVariant& cancelItem) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, cancelItem] {
        self->removeAction(cancelItem);
        if (self->_actionList.empty())
            self->cancelFinished(ActErr_OK, cancelItem);
        else
            self->startNextAction();
    });
}

// Handles a failed run on the main queue. A failed content is reported to the delegate, and the
// scan then stays open until the daemon answers. Depending on the error the list is kept for a
// retry or dropped.
void TaskManagerScan::occuredActionError(ActionErr error, int64_t actionType, const QVariant& failedItem) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, error, actionType, failedItem] {
        // A failed undo is not tried again: the list is emptied, and after a cancel the daemon
        // still receives its finished message.
        if (FileActionType(actionType) != FileActionType::ScanAdd) {
            self->scheduled_ = nullptr;
            self->clearActions();
            if (FileActionType(actionType) == FileActionType::ScanCancel) {
                QVariantMap m{{"ACTION", QStringLiteral("CANCEL_SCAN_FINISHED")}};
                if (self->_scanID) m.insert("ScanID", *self->_scanID);
                NotificationController::sendMessage(kDevice, m);
            }
            return;
        }
        // The failed executor's run is over; a retry starts it again.
        self->scheduled_ = nullptr;
        const auto record = failedItem.value<ActionInfoScanPtr>();
        QVariantMap info{{"ACTION", QStringLiteral("SCAN_REGISTER_ERROR")}};
        if (self->_scanID) info.insert("ScanID", *self->_scanID);
        if (record && record->_workingPath) info.insert("WorkingPath", *record->_workingPath);
        TaskError taskError = convertActionErrorToTaskError(error);
        // This check overrides the reported error: whatever the executor failed with, an unusable
        // save folder is the cause that gets reported, because the daemon's answer to it differs.
        if (record && record->_saveFolderPath &&
            !FileUtility::checkScanSaveFolderAccess(*record->_saveFolderPath,
                                                    FileUtility::isNetWorkPath(*record->_saveFolderPath))) {
            // The save folder is gone (or can no longer be written): the failed content starts again
            // from its state before it ran, and the page files of the contents before it are removed.
            taskError = TaskError::TskErr_ScanSaveFolder_Invalid;
            // Content ID at which the removal below stops. It stays empty if the list has no front
            // content or no backup is found for it, and the removal then covers all backups.
            QString key;
            if (!self->_actionList.empty()) {
                const auto first = self->_actionList.front()->_parameter.value<ActionInfoScanPtr>();
                if (first) {
                    const auto it =
                        std::find_if(self->_bakDataInfo.begin(), self->_bakDataInfo.end(),
                                     [&](const auto& b) { return b->_contentID == first->_contentID; });
                    if (it != self->_bakDataInfo.end()) {
                        // A deep copy, so that the backup itself stays untouched and can serve
                        // again if the retry fails as well. Later reports carry this new record,
                        // and recordOf matches them against it.
                        self->_actionList.front()->_parameter = QVariant::fromValue((*it)->deepCopy());
                        key = first->_contentID;
                    }
                }
            }
            for (const auto& b : self->_bakDataInfo) {
                // Backups stand in the order the contents arrived. If A, B and C were received and
                // B failed, the pages of A are deleted and the loop stops at B.
                if (!key.isEmpty() && b->_contentID == key) break;
                for (const QString& p : b->imagePaths())
                    if (QFileInfo::exists(p)) try {
                            FileUtility::deleteItem(p);
                        } catch (const FileError&) {
                        }
            }
        }
        // Only these two errors leave the list in place, because the answer to them may be a
        // retry, which needs the failed executor at the front. After any other error the remaining
        // contents are given up.
        if (taskError != TaskError::TskErr_ScanSaveFolder_Invalid &&
            taskError != TaskError::TskErr_AIOCR_ScanDazuFolder_Invalid)
            self->clearActions();
        // The scan now waits for the daemon's answer.
        self->waitingForAnswer_ = true;
        // The flag is set before the watch starts, since the watch's callback does nothing while
        // the flag is false.
        self->watchDaemon();
        // Comes last, so that an answer arriving during this call already finds the scan in its
        // waiting state.
        if (self->delegate) self->delegate->occuredTaskError(TaskType::Scan, taskError, info);
    });
}

// Passes recognition entries from an executor to the recognition controller. The list is copied
// first, because the caller's reference need not outlive this call, while the block runs later on
// the main queue.
void TaskManagerScan::actionWillDoOCR(const std::optional<QVariantList>& infoList) {
    if (!infoList) return;
    auto self = shared_from_this();
    const QVariantList list = *infoList;
    qv::mainQueueAsync([self, list] {
        // The entries go to the recognition queue in order, and recognition starts.
        std::vector<OCRInfoPtr> entries;
        for (const QVariant& v : list) {
            QVariantMap e = v.toMap();
            // Photo entries are left out entirely: they are neither kept in the task's own list
            // nor queued.
            if (e.value("_contentType").toString() == u"Photo") continue;
            // Ties the entry to this scan by its ID, so that entries of several scans can share
            // one recognition queue.
            e.insert("_sessionID", self->_scanID.value_or(QString()));
            // Kept even if no queue entry can be made from it on the next line, so this list may
            // be longer than what is sent to recognition.
            self->_taskOCRInfoList.append(e);
            if (auto info = OCRInfo::fromTaskEntry(e)) entries.push_back(info);
        }
        if (entries.empty()) return;
        OCRControllerPro::shared().appendOCRInfoToOCRList(entries);
        OCRControllerPro::shared().startOCR();
    });
}

// Ends a cancelled scan. The item is the undo record, a cancelled content, or empty when there was
// nothing to undo; only an undo record leads to messages for the home application. The test of
// ended_ sits inside the block because another end may have run while it was queued.
void TaskManagerScan::cancelFinished(ActionErr errorCode, const QVariant& cancelItem) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, errorCode, cancelItem] {
        if (self->ended_) return;
        self->TaskManager::cancelFinished(errorCode, cancelItem);
        self->removeAction(cancelItem);
        // Must come before the records are cleared: the folder is normally that of the last
        // finished record.
        self->removeWorkingPath();
        self->_finishedDataInfo.clear();
        QVariantMap reply{{"ACTION", QStringLiteral("CANCEL_SCAN_FINISHED")},
                          {"ScanID", self->_scanID.value_or(QString())},
                          {"FINISHEDINFO", self->_scanInfoLast},
                          {"CANCEL", 3}};
        NotificationController::sendMessage(kDevice, reply);
        const auto undo = cancelItem.value<ActionInfoScanUndoPtr>();
        // The home application hears of the undone contents only if they were meant to be
        // registered there in the first place.
        if (undo && !undo->_inIsNotRegisterToDazu)
            for (const QVariant& m : TaskInfo_ScanUndo::convertToReturnDictionary(undo))
                NotificationController::sendMessage(kDazu, m.toMap());
        self->endTask(reply);
    });
}

// Counterpart of cancelFinished for a scan given up after an error, with its own ACTION in the
// reply. resolveRegisterErrorRe calls it directly with an empty item when no undo is run, and then
// nothing is sent to the home application.
void TaskManagerScan::errorHandleFinished(ActionErr errorCode, const QVariant& errorItem) {
    auto self = shared_from_this();
    qv::mainQueueAsync([self, errorCode, errorItem] {
        if (self->ended_) return;
        self->TaskManager::errorHandleFinished(errorCode, errorItem);
        self->removeAction(errorItem);
        // As with a cancel, the folder is looked up through the finished records, so it has to go
        // before they are cleared.
        self->removeWorkingPath();
        self->_finishedDataInfo.clear();
        QVariantMap reply{{"ACTION", QStringLiteral("SCAN_REGISTER_ERROR_FINISHED")},
                          {"ScanID", self->_scanID.value_or(QString())},
                          {"FINISHEDINFO", self->_scanInfoLast},
                          {"CANCEL", 3}};
        NotificationController::sendMessage(kDevice, reply);
        const auto undo = errorItem.value<ActionInfoScanUndoPtr>();
        if (undo && !undo->_inIsNotRegisterToDazu)
            for (const QVariant& m : TaskInfo_ScanUndo::convertToReturnDictionary(undo))
                NotificationController::sendMessage(kDazu, m.toMap());
        self->endTask(reply);
    });
}

// The one exit of a scan. The flag is set before the delegate is called, so that an end triggered
// from inside that call returns at once and the task is reported a single time.
void TaskManagerScan::endTask(const QVariantMap& reply) {
    if (ended_) return;
    ended_ = true;
    stopWatchingDaemon();
    if (delegate) delegate->taskFinished(TaskType::Scan, reply);
}

// Depends on the state at the time of the call: with finished records the last one decides,
// otherwise the stored message. Callers therefore run it before they clear the records.
void TaskManagerScan::removeWorkingPath() {
    // The folder of the last finished content, or, for a scan that ends before any (a cancel), the
    // one its ending message names.
    const auto path = !_finishedDataInfo.empty() ? _finishedDataInfo.back()->_workingPath
                                                 : stringValueOf(_scanInfoLast, "WorkingPath");
    // Without a path, or when needRemoveWorkingPath says no, the folder is left as it is.
    if (!path || !needRemoveWorkingPath()) return;
    // The path comes from the daemon's message: only a real folder inside the suite's own work
    // folders is removed.
    if (!isRemovableWorkingFolder(*path)) {
        QVLOG_ERROR("working folder %s refused: not a work folder of the suite", qUtf8Printable(*path));
        return;
    }
    // A folder that cannot be removed is only logged; the scan's end and its reply do not wait for
    // it.
    if (!QDir(*path).removeRecursively()) QVLOG_ERROR("working folder %s not removed", qUtf8Printable(*path));
}

// Stores the scan's closing message and creates the controllers that the finishing methods later
// test for. Which of them exist decides how the scan can end, so this has to happen before the
// finish is started.
void TaskManagerScan::setLastContentInfo(const QVariantMap& param) {
    _scanInfoLast = param;
    const QVariant mode = param.value(QStringLiteral("ScanMode"));
    // Without a numeric ScanMode no controller is made, not even the office one, and the scan can
    // only take the paths that need none.
    if (!qv::plist::variantIsNumber(mode)) return;
    const int64_t m = qv::plist::variantAsInteger(mode).value_or(-1);
    // Judged by format and independent of the mode below, so an office scan can have a second
    // controller beside this one.
    if (const auto format = integerOf(param, "ScanFormat"); format && isOfficeFormat(*format))
        _extOfficeController = std::make_shared<ExtOfficeController>(param);
    // The action picker is tested first. The values 1 to 4 and 7 lead to the SDK controller; any
    // other mode, including the -1 used for an unreadable number, gets neither.
    if (m == kScanModeActionPicker)
        _extQMController = std::make_shared<ExtQMController>(param);
    else if ((m >= 1 && m <= 4) || m == 7)
        _sdkController = std::make_shared<SDKController>(param);
}

// Finish for office formats: the helper turns the temporary PDFs into documents and its callback
// ends the scan. Without a controller or finished records the files are shown directly and the
// scan ends here.
void TaskManagerScan::scanTaskFinishedAfterReceivedLastContentForOffice() {
    if (_UnusualFinish) {
        QVLOG_NOTICE("★★★ scanTaskFinishedAfterReceivedLastContentForOffice unusual finished!");
        scanTaskFinalFinished(0, 2, std::nullopt);
        return;
    }
    if (_extOfficeController && !_finishedDataInfo.empty()) {
        // The controller belongs to this manager and stores the handler set below; a shared
        // pointer in it would make the two keep each other alive.
        std::weak_ptr<TaskManagerScan> weak = shared_from_this();
        _extOfficeController->registerErrorHandler = [weak] {
            // The scan now waits for the daemon's answer to the error.
            if (const auto self = weak.lock()) {
                self->waitingForAnswer_ = true;
                self->watchDaemon();
            }
        };
        _extOfficeController->launchOfficeApp(
            _finishedDataInfo, _dicForOfficeArr,
            [weak](int64_t code, int64_t launchResult, const std::vector<ActionInfoScanPtr>& records) {
                qv::mainQueueAsync([weak, code, launchResult, records] {
                    const auto self = weak.lock();
                    // The helper can report long after it was started. If the scan has ended in
                    // the meantime, its result is dropped.
                    if (!self || self->ended_) return;
                    // The records handed back by the helper replace the old ones before any
                    // branch, so that each end below works with them.
                    self->_finishedDataInfo = records;
                    if (code != 0 || launchResult == 1) {
                        QVLOG_NOTICE("★★★ launchOfficeApp failed or change all failed!");
                        // An error code is passed on as it is. If the code is 0 but launchResult
                        // is 1, the launch error takes its place, so that the reply does not look
                        // like a success.
                        self->scanTaskFinalFinished(code != 0 ? code : int64_t(TskErr_LaunchExtAppError), 0,
                                                    std::nullopt);
                    } else if (launchResult == 2) {
                        QVLOG_NOTICE("★★★ launchOfficeApp cancel or close!");
                        self->scanTaskFinalFinished(0, 0, std::nullopt);
                    } else if (!self->waitingForAnswer_) {
                        // A helper that ended without a report: nothing more is coming.
                        self->scanTaskFinalFinished(0, 0, std::nullopt);
                    }
                });
            });
        return;
    }
    // Reached when no helper can be run; the scan then finishes like one without an office format.
    showScanFilesIfNecessary();
    if (!_finishedDataInfo.empty()) TaskController::shared().userNotificationForTask(*this);
    scanTaskFinalFinished(0, 0, std::nullopt);
}

// Takes over what the office step changed: first the records, then the source and destination
// pairs. Each part is optional and is skipped if it is missing or not a list.
void TaskManagerScan::setTaskInfoAfterOffice(const QVariantMap& taskInfo) {
    const QVariant actions = taskInfo.value("FINISHEDACTIONS");
    if (actions.typeId() == QMetaType::QVariantList) {
        std::vector<ActionInfoScanPtr> records;
        bool all = true;
        for (const QVariant& v : actions.toList()) {
            const auto r = v.value<ActionInfoScanPtr>();
            if (!r) all = false;
            records.push_back(r);
        }
        // All or nothing: a single entry that is not a scan record leaves the present records in
        // place, so no null pointer gets into a list that other methods dereference unchecked.
        if (all) _finishedDataInfo = records;
    }
    const QVariant files = taskInfo.value("FilesAfterOffice");
    if (files.typeId() != QMetaType::QVariantList) return;
    QStringList sources;
    for (const QVariant& e : files.toList()) {
        // One malformed entry gives up the whole update. Since each entry adds exactly one source,
        // positions in sources and files stay the same, which the lookup below relies on.
        if (e.typeId() != QMetaType::QVariantMap) return;
        sources << e.toMap().value("SrcPath").toString();
    }
    QVariantList updated;
    for (const QVariant& mine : _dicForOfficeArr) {
        const QString src = mine.toMap().value("SrcPath").toString();
        const qsizetype at = sources.indexOf(src);
        // The manager's own order and length are kept, and only entries with the same SrcPath are
        // exchanged. With own entries A and B and a new version of B, the result is A and the new
        // B.
        updated << (at >= 0 ? files.toList().at(at) : mine);
    }
    if (!updated.isEmpty()) _dicForOfficeArr = updated;
}

// Finish through the quick menu, which may change the records while it is open and may pass the
// scan on to another program. The method returns after the launch; the end comes from the
// completion callback.
void TaskManagerScan::scanTaskFinishedAfterReceivedLastContentForQM() {
    if (_extQMController && !_finishedDataInfo.empty()) {
        if (_UnusualFinish) {
            QVLOG_NOTICE("★★★ QM unusual finished!");
            scanTaskFinalFinished(0, 2, std::nullopt);
            return;
        }
        std::weak_ptr<TaskManagerScan> weak = shared_from_this();
        // The quick menu's choice goes into the scan's records in place.
        auto infoChange = [weak](const QVariantMap& info) {
            const auto self = weak.lock();
            if (!self) return;
            const auto text = [&](const char* key) { return stringValueOf(info, key); };
            // The choice applies to every content of the scan. A key missing from the info leaves
            // the present value alone, so a partial change is possible.
            for (const auto& r : self->_finishedDataInfo) {
                if (const auto v = text("SaveFolderPath")) r->_saveFolderPath = *v;
                if (const auto v = integerOf(info, "ScanMode")) r->_scanMode = *v;
                if (const auto v = integerOf(info, "NotRegisterToDazu")) r->_notRegisterToDazu = *v;
                if (const auto v = text("SDKSaveFolder")) r->_sdkSaveFolderPath = *v;
                if (const auto v = text("ExtAppName")) r->_extAppName = *v;
                // The action picker's own path is not a target program; storing it would replace
                // the path of the program that is to receive the files.
                if (const auto v = text("ExtAppPath"); v && *v != ExtQMController::actionPickerPath())
                    r->_extAppPath = *v;
                if (const auto v = integerOf(info, "WithoutLaunch")) r->_withoutLaunch = *v;
            }
        };
        // Each end of the quick menu's run; the scan ends at the first while the quick menu has not
        // handed it on to another program.
        auto completion = [weak](int64_t code, int64_t cancel, const std::optional<QVariantMap>& closeInfo) {
            qv::mainQueueAsync([weak, code, cancel, closeInfo] {
                const auto self = weak.lock();
                if (!self || !self->_extQMController) return;
                // Reads the mode as the quick menu may have changed it, not as the scan was
                // started with.
                if (!self->_finishedDataInfo.empty() &&
                    self->_finishedDataInfo.front()->_scanMode == int64_t(ExtType::SaveToDocuments) &&
                    !self->_UnusualFinish)
                    TaskController::shared().userNotificationForTask(*self);
                // If isWantToFinishScan is false at the first completion, that call only sets it
                // to true and leaves the scan open; the second completion then ends it. If it is
                // already true, the first one ends the scan.
                if (self->_extQMController->isWantToFinishScan) {
                    QVLOG_NOTICE("★★★ QM scanTaskFinalFinished!");
                    self->scanTaskFinalFinished(code, cancel, closeInfo);
                } else {
                    self->_extQMController->isWantToFinishScan = true;
                }
            });
        };
        _extQMController->launchQMApplication(_finishedDataInfo, infoChange, completion);
        return;
    }
    // Reached without a quick menu controller or without any finished content: there is nothing to
    // launch, so the scan ends with an error code rather than staying open.
    QVLOG_NOTICE("★★★ QM scanTaskFinishedAfterReceivedLastContentForQM is failed!");
    scanTaskFinalFinished(35, 4, std::nullopt);
}

// Finish for scans outside the quick menu and the office helper. With an SDK controller the files
// go to another program, whose callback ends the scan; without one, or with no records, the files
// are shown and the scan ends right here.
void TaskManagerScan::scanTaskFinishedAfterReceivedLastContent() {
    if (_sdkController && !_finishedDataInfo.empty()) {
        if (_UnusualFinish) {
            QVLOG_NOTICE("★★★ ExtApp unusual finished!");
            scanTaskFinalFinished(0, 2, std::nullopt);
            return;
        }
        const int64_t mode = _finishedDataInfo.front()->_scanMode;
        if (mode == int64_t(ExtType::CloudAppSyncExt)) {
            QVLOG_NOTICE("Cloud App,don`t launch App.");
            showScanSDKAppFinishedMessage();
            // Paths newly saved through the quick menu take precedence, as the files may have
            // moved there; otherwise the pages that still exist at the records' own paths are
            // shown.
            const QStringList saved = _extQMController && !_extQMController->_newSaveFilePaths.isEmpty()
                                          ? _extQMController->_newSaveFilePaths
                                          : existingImagePaths(_finishedDataInfo);
            revealFiles(saved);
            scanTaskFinalFinished(0, 0, std::nullopt);
            return;
        }
        if (mode == int64_t(ExtType::SDKAppExt)) {
            // The copies must be in place before the program is launched. If copying fails nothing
            // is launched; the detailed code goes to the log and the reply carries the general
            // export error.
            if (const TaskError copied = ContentOperate::copyFileToSDKFolder(_finishedDataInfo);
                copied != TskErr_OK) {
                QVLOG_ERROR("SDK Data Error! code:%lld", qlonglong(copied));
                scanTaskFinalFinished(TskErr_ExportExtAppError, 2, std::nullopt);
                return;
            }
        }
        auto& after = _sdkController->_actionDatasAfterTAMARACK;
        const auto& first = _finishedDataInfo.front();
        // The replacement records are used only if the first one names the target program by both
        // path and name. Those values and the mode are copied over, because later steps read them
        // from the front record of whichever list is in use.
        if (!after.empty() && first->_extAppPath && first->_extAppName) {
            for (const auto& r : after) {
                r->_extAppPath = first->_extAppPath;
                r->_extAppName = first->_extAppName;
                r->_scanMode = first->_scanMode;
            }
            // first refers to an element of the list replaced here and must not be used after this
            // line.
            _finishedDataInfo = after;
        }
        std::weak_ptr<TaskManagerScan> weak = shared_from_this();
        _sdkController->extSDKApplication(
            _finishedDataInfo, [weak](int64_t code, bool quiet, int64_t cancel) {
                qv::mainQueueAsync([weak, code, quiet, cancel] {
                    const auto self = weak.lock();
                    // Both the manager and its controller have to be there, since the rollback
                    // below reads the result path from the controller.
                    if (!self || !self->_sdkController) return;
                    if (code != 0) {
                        QVLOG_ERROR("SDK Data Error! code:%lld", qlonglong(code));
                        // The copies in the SDK folder go again.
                        if (self->_finishedDataInfo.front()->_scanMode == int64_t(ExtType::SDKAppExt))
                            RollbackOperate::rollbackCopyFileToSDKFolder(
                                self->_finishedDataInfo,
                                self->_sdkController->_extResultFilePath.value_or(QString()));
                        self->scanTaskFinalFinished(code, 2, std::nullopt);
                        return;
                    }
                    // The message is left out if the controller asks for quiet or if the target is
                    // of the IsvServiceExt type; the scan ends in either case.
                    if (!quiet && self->_sdkController->_extType != ExtType::IsvServiceExt)
                        self->showScanSDKAppFinishedMessage();
                    self->scanTaskFinalFinished(0, cancel, std::nullopt);
                });
            });
        return;
    }
    showScanFilesIfNecessary();
    // An unusual finish suppresses only the notification; the files are still shown if the mode
    // asks for it, and the scan still ends.
    if (!_finishedDataInfo.empty() && !_UnusualFinish)
        TaskController::shared().userNotificationForTask(*this);
    scanTaskFinalFinished(0, 0, std::nullopt);
}

// Chooses the notification by the program that received the files. The folder and mail launchers
// and two of the suite's own helpers get the variant that lists the contents; all others get the
// general SDK one.
void TaskManagerScan::showScanSDKAppFinishedMessage() {
    if (_finishedDataInfo.empty() || _UnusualFinish) return;
    const QString id = bundleIdOfApp(*_finishedDataInfo.front());
    const auto suite = [](const char* suffix) {
        return QString::fromLatin1(qv::kSuitePrefix) + QLatin1String(suffix);
    };
    if (!id.isEmpty() &&
        (id == QLatin1String(qv::kFolderLauncherBundleId) || id == QLatin1String(qv::kMailLauncherBundleId) ||
         id == suite(".ScanToQVDazu") || id == suite(".QBOBridge"))) {
        // The contents whose every file the mail program deleted are left out.
        const QStringList deleted =
            _sdkController ? _sdkController->_state.delFilePathsBySTMF : QStringList();
        std::vector<ActionInfoScanPtr> kept;
        for (const auto& r : _finishedDataInfo) {
            const QStringList files = r->imagePaths();
            // On an unreachable folder every file seems to be missing. This keeps such contents
            // from being taken for deleted ones.
            const bool reachable = r->_saveFolderPath &&
                                   FileUtility::checkScanSaveFolderAccess(
                                       *r->_saveFolderPath, FileUtility::isNetWorkPath(*r->_saveFolderPath));
            // A file counts as removed only if it is missing, its folder can be reached and the
            // deletion list names it. Of two pages with one deleted, the content stays in the
            // notification. A record without any paths meets the test as well and is left out.
            const bool allRemoved = std::all_of(files.begin(), files.end(), [&](const QString& f) {
                return !QFileInfo::exists(f) && reachable && deleted.contains(f);
            });
            if (!allRemoved) kept.push_back(r);
        }
        // If everything was deleted there is no notification at all, not even the general one.
        if (!kept.empty()) TaskController::shared().userNotificationForTask_ScanEdit(kept);
        return;
    }
    TaskController::shared().userNotificationForTask_SDK(*this);
}

// Common end of the finishing paths: builds the reply, clears the work files, informs the daemon
// and closes the task. It does nothing once the scan has ended, so callbacks may call it without
// checking first.
void TaskManagerScan::scanTaskFinalFinished(int64_t errorCode, int64_t isCancel,
                                            const std::optional<QVariantMap>& QMCloseInfo) {
    if (ended_) return;
    // With a quick menu controller the reply carries that controller's closing info, because the
    // choice made there can differ from the message stored here.
    QVariantMap reply{{"ACTION", QStringLiteral("SCAN_REGISTER_FINISHED")},
                      {"ScanID", _scanID.value_or(QString())},
                      {"ERROR_CODE", qlonglong(errorCode)},
                      {"FINISHEDINFO", _extQMController ? _extQMController->_scanInfoQMLast : _scanInfoLast},
                      {"CANCEL", qlonglong(isCancel)}};
    if (_extQMController && QMCloseInfo) reply.insert(QStringLiteral("QMCLOSEINFO"), *QMCloseInfo);
    // The work files go before the daemon hears the end: an engine that ends right after its
    // answer leaves none of them, nor journal rows to finish again.
    flushEngineJournal();
    removeWorkFilesAtEnd();
    // Only the message to the daemon is left out after an unusual finish; the clean-up above, the
    // notice below and the report to the delegate take place all the same.
    if (_UnusualFinish) {
        QVLOG_INFO("★★★★★ Do not sendMessage REGISTER_FINISHED --> 常駐");
    } else {
        QVLOG_INFO("★★★★★ sendMessage REGISTER_FINISHED --> 常駐");
        NotificationController::sendMessage(kDevice, reply);
    }
    // The message itself carries no IDs, so the notice file has to be written before it is sent.
    // No file, no message.
    if (createRemoveStreakErrorPlist())
        NotificationController::sendMessage(kDazu,
                                            {{"ACTION", QStringLiteral("ACTION_DAZU_REMOVE_STREAK_ERROR")}});
    endTask(reply);
}

// The first record's mode decides for the whole scan; modes not listed show nothing. The delayed
// blocks capture plain values and not the manager, which may be gone by the time they run.
void TaskManagerScan::showScanFilesIfNecessary() {
    if (_finishedDataInfo.empty()) return;
    const auto& first = _finishedDataInfo.front();
    switch (first->_scanMode) {
    case int64_t(ExtType::NotExt_ShowInQuvindraDazu): {
        QStringList ids;
        for (const auto& r : _finishedDataInfo)
            ids << r->_contentID;
        // The list of content IDs is written now, while the records are at hand; the delayed
        // launch only needs its path.
        const auto path = TaskController::createRegistedFileInfos(ids);
        const bool notRegistered = first->_notRegisterToDazu == 1;
        afterOnMainQueue(1000, [notRegistered, path] {
            ProcessController::launchDazuProcessAfterScan(notRegistered, path);
        });
        break;
    }
    case int64_t(ExtType::NotExt_ShowInFinder): {
        const QStringList files = existingImagePaths(_finishedDataInfo);
        if (!files.isEmpty()) afterOnMainQueue(1000, [files] { revealFiles(files); });
        break;
    }
    case int64_t(ExtType::OfficeExt): {
        const QStringList files = existingImagePaths(_finishedDataInfo);
        if (files.isEmpty()) break;
        afterOnMainQueue(300, [files] {
            // Files are opened one at a time, so one that cannot be opened is logged and does not
            // hold back the rest.
            for (const QString& f : files) {
                std::string error;
                if (!qv::workspace::openWithDefaultApplications({f.toStdString()}, &error))
                    QVLOG_ERROR("%s open failed! %s", qUtf8Printable(f), error.c_str());
            }
        });
        break;
    }
    default:
        break;
    }
}

// Returns the path of the notice, or nullopt when no content of the scan was marked, in which case
// the caller sends no message.
std::optional<QString> TaskManagerScan::createRemoveStreakErrorPlist() {
    if (_removeStreakErrorContentID.isEmpty()) return std::nullopt;
    QVariantMap notice;
    // Contents that were not registered are unknown to the home application by ID, so the notice
    // carries only a flag for them.
    if (!_finishedDataInfo.empty() && _finishedDataInfo.front()->_notRegisterToDazu == 1)
        notice.insert("Remove_Streak_Error_NotDazu", 1);
    else
        notice.insert("Remove_Streak_Error", _removeStreakErrorContentID);
    return writeNoticeErrorPlist(notice);
}

// Stands in for an answer that will not come: if the daemon goes away while the scan waits, the
// scan ends with what is already registered. The callback holds the manager weakly because the
// watch is one of its members.
void TaskManagerScan::watchDaemon() {
    daemonWatch_.start([weak = weak_from_this()] {
        const auto self = weak.lock();
        // The callback may arrive after the answer or after the end of the scan; in both cases
        // there is nothing left to do.
        if (!self || !self->waitingForAnswer_ || self->ended_) return;
        QVLOG_ERROR("the scan daemon ended while scan %s waited for its answer; registered contents are kept",
                    qUtf8Printable(self->_scanID.value_or(QString())));
        self->waitingForAnswer_ = false;
        // Failed and remaining contents are given up, as nobody can ask for a retry any more; the
        // finish then deals with the completed records only.
        self->clearActions();
        self->finishByFirstRecord();
    });
}

// Called on the daemon's answer, at the end of the task and again on destruction, so it also runs
// when no watch is active.
void TaskManagerScan::stopWatchingDaemon() {
    daemonWatch_.stop();
}

} // namespace qv::reg
