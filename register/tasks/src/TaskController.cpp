/*
 * Keeps one list of task managers per task type and works through each list from its head, so
 * tasks of one type wait for one another while different types proceed independently. A request
 * becomes a manager built by the factory, resolveTask turns the request into actions, and the
 * manager is normally listed and started only once it has some. Follow-up messages such as further
 * contents, closing messages, confirmations and cancels find their manager again by scan or
 * session ID. taskFinished and occuredTaskError close the loop: they take managers off, start the
 * next one and send replies. No lock guards the lists here; joinNewTask and the completion paths
 * assert the GUI thread instead.
 */
#include "TaskController.h"

#include "MessageValues.h"
#include "NotificationController.h"
#include "RequestKeys.h"
#include "TaskManagerDataConvert.h"
#include "TaskManagerFileSync.h"
#include "TaskManagerFromDazu.h"
#include "TaskManagerQVMScan.h"
#include "TaskManagerScan.h"
#include "TaskManagerScanEdit.h"
#include "TaskManagerTypeChange.h"

#include "qv/plist/QtPlist.h"

#include "QVDispatch/Assert.h"
#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <algorithm>

#include <sys/stat.h>

namespace qv::reg {

namespace {

// These receiver lists live as long as the program, which matters because JoinRule keeps plain
// pointers to them and callbacks may use those pointers after joinNewTask has returned.
const QStringList kDazu{QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DAZU)};
const QStringList kDevice{QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DEVICE)};
const QStringList kConvert{QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DATA_CONVERT)};

// Search candidates are the exception in the FromDazu list: they start at once, run beside an
// ordinary task and are skipped when the next task to start is looked up.
bool isSearchCandidates(const TaskManager& t) {
    return t.actionName() == QLatin1String(action::ACTION_FILE_METADATA_SEARCH_CANDIDATES);
}

// Reads a flag strictly by stored type: a bool or number is true when it is not 0. A missing key
// gives an invalid variant and a text gives a string type, so both are false, even for the text
// "1".
bool boolValue(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return v.toDouble() != 0;
    default:
        return false;
    }
}

// The receiver and log text of each entry's "no action" answer.
struct JoinRule {
    const char* logText;
    // Points to one of the file-level receiver lists. A pointer to a local list would dangle once
    // the rule is copied into a callback.
    const QStringList* errorTarget;
};
// The default branch covers FileSync, FileSyncDel, DataSync, ScanEdit and the remaining types.
// ScanEdit never uses its rule when no action results, because joinNewTask returns before the
// error is sent.
JoinRule joinRule(TaskType type) {
    switch (type) {
    case TaskType::Scan:
    case TaskType::QVMScan:
    case TaskType::TypeChange:
        return {"Create scan action failed", &kDazu};
    case TaskType::FromDazu:
        return {"Create home action failed", &kDazu};
    case TaskType::DataConvert:
        return {"Create home action failed", &kConvert};
    default:
        return {"Create update action failed", &kDazu};
    }
}

// Selects the FromDazu actions for which joinNewTask calls actionProgress before listing the task.
// An empty or different name gives false, and the task is then listed without that first call.
bool firstProgressBeforeJoin(const QString& actionName) {
    using namespace action;
    for (const char* a : {ACTION_FILE_COPY, ACTION_FILE_MOVE, ACTION_FILE_IMPORT, ACTION_FILE_REMOVE,
                          ACTION_TRASH_REMOVE, ACTION_TRASH_RETURN})
        if (actionName == QLatin1String(a)) return true;
    return false;
}

// A property-list file of the older scan manager read as a dictionary: an absolute path of a
// regular file, its last component no link; none otherwise.
std::optional<QVariantMap> readManagerScanFile(const QString& path) {
    // lstat describes a link itself and not its target, so S_ISREG fails for a link as it does for
    // a folder or pipe. Links among the parent folders are still followed.
    struct stat st {};
    if (!QDir::isAbsolutePath(path) || ::lstat(QFile::encodeName(path).constData(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return std::nullopt;
    const QVariant v = qv::plist::readPlist(path);
    // A readable property list whose top level is an array or a single value is refused too,
    // because callers look up keys straight away.
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

// Matches by pointer identity. Pass a separate shared pointer and not a reference to the list's
// own element, since std::remove moves elements while it still compares against t; confirmCancel
// copies the pointer first for this reason.
void removeTask(TaskController::TaskList& l, const std::shared_ptr<TaskManager>& t) {
    l.erase(std::remove(l.begin(), l.end(), t), l.end());
}

} // namespace

// Returns null for FolderWatcher, DataSync and Unknow, which joinNewTask answers as a request
// without action. One class serves both sync types, told apart by its flag, and joinNewTask relies
// on that when it casts a FileSyncDel manager.
std::shared_ptr<TaskManager> makeDefaultManager(TaskType type) {
    if (type == TaskType::FromDazu) return std::make_shared<TaskManagerFromDazu>();
    if (type == TaskType::Scan) return std::make_shared<TaskManagerScan>();
    if (type == TaskType::TypeChange) return std::make_shared<TaskManagerTypeChange>();
    if (type == TaskType::FileSync) return std::make_shared<TaskManagerFileSync>(false);
    if (type == TaskType::FileSyncDel) return std::make_shared<TaskManagerFileSync>(true);
    if (type == TaskType::DataConvert) return std::make_shared<TaskManagerDataConvert>();
    if (type == TaskType::QVMScan) return std::make_shared<TaskManagerQVMScan>();
    if (type == TaskType::ScanEdit) return std::make_shared<TaskManagerScanEdit>();
    return nullptr;
}

TaskController& TaskController::shared() {
    static TaskController instance; // thread-safe first creation
    return instance;
}

TaskController::TaskController() : factory_(makeDefaultManager) {}

// Hands out the member list itself, so callers add and erase through the reference. A new task
// type needs a case here, or its tasks land in the list that is emptied on each lookup.
TaskController::TaskList& TaskController::list(TaskType type) {
    switch (type) {
    case TaskType::FromDazu:
        return _taskListFromDazu;
    case TaskType::FolderWatcher:
        return _taskListFolderWatcher;
    case TaskType::Scan:
        return _taskListScan;
    case TaskType::QVMScan:
        return _taskListQVMScan;
    case TaskType::FileSync:
        return _taskListFileSync;
    case TaskType::FileSyncDel:
        return _taskListFileSyncDel;
    case TaskType::TypeChange:
        return _taskListTypeChange;
    case TaskType::DataConvert:
        return _taskListDataConvert;
    case TaskType::ScanEdit:
        return _taskListScanEdit;
    case TaskType::DataSync:
        return _taskListDataSync;
    case TaskType::Unknow:
        break;
    }
    // An unlisted type gets a list that is always empty on arrival. Whatever a caller pushes into
    // it is gone at the next such lookup, so no task can queue up there.
    unknown_.clear();
    return unknown_;
}

// Sets the delegate before anyone else sees the manager, so it can report back from its first
// action. Callers must handle null, which comes from an empty factory or a type it does not build.
std::shared_ptr<TaskManager> TaskController::createTask(TaskType type) {
    auto t = factory_ ? factory_(type) : nullptr;
    if (t) t->delegate = this;
    return t;
}

// Starts a task only when nothing ahead of it in the list should run first; otherwise it stays
// waiting until taskFinished or occuredTaskError reaches it. Call it after the push, because the
// counts include the new task.
void TaskController::startTaskList(TaskType type) {
    TaskList& l = list(type);
    if (l.empty()) return;
    if (type == TaskType::FromDazu) {
        const auto t = l.back();
        if (isSearchCandidates(*t)) {
            t->startTask();
            return;
        }
        // The count includes the newest task, so 1 means no other ordinary task is listed. With a
        // search and then a copy listed, the count is 1 and the copy starts although the list
        // holds two; with two copies it is 2 and the second waits.
        const auto ordinary =
            std::count_if(l.begin(), l.end(), [](const auto& x) { return !isSearchCandidates(*x); });
        if (ordinary == 1) t->startTask();
        return;
    }
    if (l.size() == 1) l.front()->startTask();
}

// Common entry for a request that opens a task. It builds the manager, lets resolveTask collect
// the actions, and then either lists and starts the task or answers that there was nothing to
// handle. The closures copy what they need, so they stay valid if the callback runs after this
// method has returned.
void TaskController::joinNewTask(TaskType type, const QVariantMap& request) {
    QV_ASSERT_GUI_THREAD();
    const JoinRule rule = joinRule(type);
    const auto t = createTask(type);
    // `kept`: items a folder update's delete run left as recorded because it could not look at them.
    auto noAction = [type, rule, request](const QVariantList& kept = {}) {
        const QString actionName = stringValueOf(request, "ACTION").value_or(QString());
        // A trash removal that yields no action is not reported as an error: the reply carries
        // ERROR_CODE 0. The session ID is copied only when the request has one, so the reply never
        // holds an empty entry for it.
        if (type == TaskType::FromDazu && actionName == QLatin1String(action::ACTION_TRASH_REMOVE)) {
            QVariantMap reply{{"ACTION", QStringLiteral("ACTION_TRASH_REMOVE_RE")}, {"ERROR_CODE", 0}};
            if (request.contains("SESSIONID")) reply.insert("SESSIONID", request.value("SESSIONID"));
            NotificationController::sendErrorMessage(kDazu, reply);
            return;
        }
        if (type == TaskType::ScanEdit) {
            // No scanned content changed while its send-to program ran: there is nothing to tell.
            QVLOG_INFO("ScanEdit: no content to bring up to date");
            return;
        }
        QVLOG_ERROR("%s", rule.logText);
        QVariantMap reply = convertReceivedInfoToErrorInfo(raw(TaskError::TskErr_NoHandleObject), request);
        if (!kept.isEmpty()) reply.insert(QStringLiteral("ERROR_ITEMS"), kept);
        NotificationController::sendErrorMessage(*rule.errorTarget, reply);
    };
    if (!t) {
        // This build has no manager of the kind: the request yields no action.
        noAction();
        return;
    }
    // The manager is in no list yet, so the captured t is what keeps it alive until the callback
    // has run.
    t->resolveTask(HandleObjType::Unknow, request, [this, type, t, request, noAction] {
        // A manager without actions must not be listed: it would have nothing to finish, and the
        // tasks behind it would wait for a completion that does not come.
        if (t->_actionList.empty()) {
            const auto* sync =
                type == TaskType::FileSyncDel ? dynamic_cast<TaskManagerFileSync*>(t.get()) : nullptr;
            noAction(sync ? sync->_retErrors : QVariantList());
            return;
        }
        // These calls come before listing, so they happen even if the task then has to wait behind
        // another. For a sync the total is the number of actions, for example 0 of 3 when three
        // were resolved.
        if (type == TaskType::FromDazu) {
            if (firstProgressBeforeJoin(t->actionName().value_or(QString()))) t->actionProgress(0, -1);
        } else if (type == TaskType::FileSync || type == TaskType::FileSyncDel) {
            t->actionProgress(0, int64_t(t->_actionList.size()));
        }
        list(type).push_back(t);
        startTaskList(type);
    });
}

// ---- entries ----

void TaskController::finishScanByLastContentRule(TaskManagerScan& task, int64_t scanMode, int64_t scanFormat,
                                                 bool isFromQM) {
    // The office check comes first, so an office format wins over the picker mode unless the scan
    // is from QM. An office format in picker mode takes the office finish with isFromQM false and
    // the QM finish with isFromQM true.
    if (isOfficeFormat(scanFormat) && !isFromQM)
        task.scanTaskFinishedAfterReceivedLastContentForOffice();
    else if (scanMode == kScanModeActionPicker)
        task.scanTaskFinishedAfterReceivedLastContentForQM();
    else
        task.scanTaskFinishedAfterReceivedLastContent();
}

// Applies to the newest listed scan without comparing scan IDs, so it has to arrive before another
// scan is listed. With no scan listed the information is dropped.
void TaskController::setTaskInfoAfterOffice(const QVariantMap& taskInfo) {
    if (_taskListScan.empty()) return;
    if (auto* task = dynamic_cast<TaskManagerScan*>(_taskListScan.back().get()))
        task->setTaskInfoAfterOffice(taskInfo);
}

// Closes the newest scan without a content count and without comparing scan IDs. The hasEnded
// check keeps a scan that already finished from being finished a second time.
void TaskController::newTaskOffice(const QVariantMap& taskInfo) {
    if (_taskListScan.empty()) return;
    auto* task = dynamic_cast<TaskManagerScan*>(_taskListScan.back().get());
    if (!task || task->hasEnded()) return;
    task->_lastContent = true;
    // The type is checked before the value, so a missing ScanMode or one held as text leads to the
    // ordinary finish.
    if (qv::plist::variantIsPlainNumber(taskInfo.value("ScanMode")) &&
        qv::plist::variantAsInteger(taskInfo.value("ScanMode")) == kScanModeActionPicker)
        task->scanTaskFinishedAfterReceivedLastContentForQM();
    else
        task->scanTaskFinishedAfterReceivedLastContent();
}

// Collects the content IDs that unfinished tasks of this scan still have on record. Each ID
// appears once, in the order first met, and null records are skipped.
QStringList TaskController::heldScanContents(const QString& scanID) const {
    QV_ASSERT_GUI_THREAD();
    QStringList held;
    for (const auto& t : _taskListScan) {
        const auto* scan = dynamic_cast<const TaskManagerScan*>(t.get());
        if (!scan || scan->hasEnded() || scan->_scanID != scanID) continue;
        for (const ActionInfoScanPtr& record : scan->_bakDataInfo)
            if (record && !held.contains(record->_contentID)) held << record->_contentID;
    }
    return held;
}

// One scan arrives as several SCAN messages, one for each content and a closing one that carries
// the total. The closing message may come after, between or before the contents, so each branch
// must leave the task in a state from which the others can complete it.
void TaskController::newTaskScan(const std::optional<QVariantMap>& scanInfo) {
    QV_ASSERT_GUI_THREAD();
    if (!scanInfo) return;
    const auto scanID = stringValueOf(*scanInfo, "ScanID");
    const auto actionName = stringValueOf(*scanInfo, "ACTION");
    if (!scanID || !actionName) return;
    TaskList& l = _taskListScan;
    // Only the newest task is compared, because the arrival of another scan ID closes the scan
    // before it. A later message for an older scan therefore counts as not matching.
    const bool lastMatches = !l.empty() && l.back()->scanID() == *scanID;
    if (*actionName == QLatin1String("SCAN")) {
        // Both tests are needed: the value must convert to true and also be a number. Text that
        // merely converts to true does not close the scan.
        const bool lastContent = qv::plist::variantAsBool(scanInfo->value("LastContent")).value_or(false) &&
                                 qv::plist::variantIsNumber(scanInfo->value("LastContent"));
        const int64_t scanMode = qv::plist::variantAsInteger(scanInfo->value("ScanMode")).value_or(0);
        const int64_t scanFormat = qv::plist::variantAsInteger(scanInfo->value("ScanFormat")).value_or(0);
        const bool isFromQM = qv::plist::variantAsBool(scanInfo->value("isFromQM")).value_or(false);
        const auto sendCount = qv::plist::variantAsInteger(scanInfo->value("SendContentCount"));
        // The count decides when the scan is complete and is dereferenced further down without
        // another check, so a closing message must not pass this point without it.
        if (lastContent && !sendCount) {
            QVLOG_ERROR("closing message of scan %s without its content count: dropped",
                        qUtf8Printable(*scanID));
            return;
        }
        if (lastMatches) {
            const auto t = std::dynamic_pointer_cast<TaskManagerScan>(l.back());
            if (!t) return;
            if (!lastContent) {
                t->resolveTask(HandleObjType::Unknow, *scanInfo, [this, t] {
                    // Exactly one action means the content just added is the only one, so the scan
                    // had run dry and must be started again. With two or more, work is already
                    // under way, and behind another scan the task waits for taskFinished.
                    if (_taskListScan.size() == 1 && t->_actionList.size() == 1)
                        startTaskList(TaskType::Scan);
                });
                return;
            }
            // The count is stored before it is compared. With 5 sent and 5 finished the scan ends
            // here; with only 3 finished the method returns and the stored count and flag stay on
            // the task for its later contents.
            t->_lastContent = true;
            t->_contentCount = *sendCount;
            t->setLastContentInfo(*scanInfo);
            if (*sendCount == int64_t(t->_finishedDataInfo.size()))
                finishScanByLastContentRule(*t, scanMode, scanFormat, isFromQM);
            return;
        }
        if (!l.empty()) {
            QVLOG_INFO("★★★★★ Previous Scan task not finished, but QvhRegister received a new scan task!!");
            const auto p = std::dynamic_pointer_cast<TaskManagerScan>(l.back());
            if (p) {
                // The earlier scan will get no closing message of its own, so it is marked as
                // closed here and its end is worked out from what it already holds.
                p->_lastContent = true;
                p->_UnusualFinish = true;
                p->setLastContentInfo(*scanInfo);
                // Without its closing message the old scan ends once the contents it has are done.
                p->_contentCount = int64_t(p->_finishedDataInfo.size() + p->queuedActions());
                // With 4 contents finished and 2 queued the count becomes 6 and the scan ends
                // after those two. With none queued, no further completion would trigger the end,
                // so it is finished at once. The copy p keeps the task alive even if finishing
                // removes it from the list.
                if (p->queuedActions() == 0) {
                    QVLOG_INFO(
                        "★★★★★ Previous Scan task has no action left, so finish the previous Scan task!!");
                    finishScanByLastContentRule(*p, scanMode, scanFormat, isFromQM);
                }
            }
        }
        if (!lastContent) {
            joinNewTask(TaskType::Scan, *scanInfo);
            return;
        }
        // The closing message came first, so a task is prepared that holds only the ID and the
        // expected count.
        const auto n = std::dynamic_pointer_cast<TaskManagerScan>(createTask(TaskType::Scan));
        if (!n) return;
        n->_lastContent = true;
        n->_contentCount = *sendCount;
        n->setScanID(*scanID);
        n->setLastContentInfo(*scanInfo);
        // A scan with no contents ends right here and is never listed. taskFinished allows for
        // this by looking for an ended task and not assuming that the head reported.
        if (*sendCount == 0) {
            finishScanByLastContentRule(*n, scanMode, scanFormat, isFromQM);
            return;
        }
        // Listed without a start because there is no action yet. Contents that follow match this
        // scan ID, and the first of them starts the task if it is alone in the list.
        l.push_back(n);
    } else if (*actionName == QLatin1String("CANCEL_SCAN")) {
        // The current scan receives the cancel as an action of its own. A cancel for another ID
        // has no task to act on, so it is answered directly and the sender does not keep waiting.
        if (lastMatches) {
            const auto t = l.back();
            t->_lastContent = true;
            t->resolveTask(HandleObjType::Unknow, *scanInfo, [this] { startTaskList(TaskType::Scan); });
            return;
        }
        NotificationController::sendMessage(kDevice, {{"ACTION", QStringLiteral("CANCEL_SCAN_FINISHED")},
                                                      {"ScanID", *scanID},
                                                      {"FINISHEDINFO", *scanInfo},
                                                      {"CANCEL", 3}});
    } else if (*actionName == QLatin1String("SCAN_REGISTER_ERROR_RE")) {
        if (l.empty()) return;
        // The answer to a register error goes to the head, the task being worked on, and the scan
        // ID is not compared.
        const auto f = std::dynamic_pointer_cast<TaskManagerScan>(l.front());
        if (!f) return;
        f->_lastContent = true;
        // A count of 0 means no closing message has set it. It is taken before resolveTask, which
        // may change the queue: 2 queued and 3 finished give 5. A count already received is kept.
        if (f->_contentCount == 0)
            f->_contentCount = int64_t(f->queuedActions() + f->_finishedDataInfo.size());
        f->resolveTask(HandleObjType::Unknow, *scanInfo, [] {});
    }
}

// One message brings a whole batch: it names a property list, which names the content files, and
// all contents go to one manager. Every failure before the loop is answered with ERROR_CODE 1 and
// leaves no task behind.
void TaskController::newTaskQVMScan(const std::optional<QVariantMap>& scanInfo) {
    QV_ASSERT_GUI_THREAD();
    const auto actionName = scanInfo ? stringValueOf(*scanInfo, "ACTION") : std::nullopt;
    if (!actionName) {
        QVLOG_ERROR("Scan from Manager: Action name get failed!");
        return;
    }
    if (*actionName == QLatin1String("MANAGERSCAN_REGISTER_ERROR_RE")) {
        if (_taskListQVMScan.empty()) return;
        const auto f = _taskListQVMScan.front();
        f->_lastContent = true;
        f->resolveTask(HandleObjType::Unknow, *scanInfo, [this] { startTaskList(TaskType::QVMScan); });
        return;
    }
    if (*actionName != QLatin1String("MANAGERSCAN")) return;
    const auto failed = [](const char* log) {
        QVLOG_ERROR("%s", log);
        NotificationController::sendMessage(
            kDevice, {{"ACTION", QStringLiteral("MANAGERSCAN_REGISTER_FINISHED")}, {"ERROR_CODE", 1}});
    };
    const auto path = stringValueOf(*scanInfo, "Path");
    if (!path) return failed("Scan from Manager: Scan file path get failed!");
    const auto list = readManagerScanFile(*path);
    if (!list) return failed("Scan from Manager: ScanInfo with file get failed!");
    const auto files = stringListOf(list->value("RegisterFileList"));
    if (!files) return failed("Scan from Manager: RegisterFileList get failed!");
    const QVariant type = list->value("FileNameType");
    const QVariant head = list->value("FileNameHead");
    const QVariant digit = list->value("FileNameDigit");
    // The three naming values are only used together, so one that is missing or of the wrong type
    // fails the whole batch before a manager is created.
    if (!qv::plist::variantIsPlainNumber(type) || head.typeId() != QMetaType::QString ||
        !qv::plist::variantIsPlainNumber(digit))
        return failed("Scan from Manager: FileNameInfo get failed!");
    const QVariantMap fileNameInfo{{"FileNameType", type}, {"FileNameHead", head}, {"FileNameDigit", digit}};
    // A fresh ID for each request keeps batches apart: the comparisons below can match only a
    // manager made by this very call.
    const QString scanID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    qsizetype unreadable = 0;
    TaskList& l = _taskListQVMScan;
    for (qsizetype i = 0; i < files->size(); ++i) {
        auto content = readManagerScanFile(files->at(i));
        if (!content) {
            QVLOG_ERROR("Scan from Manager: content file %s unreadable", qUtf8Printable(files->at(i)));
            ++unreadable;
            continue;
        }
        // The first readable file creates the manager and later ones reuse it. Reuse depends on
        // the first resolveTask callback having listed the manager by the time the next file is
        // handled.
        auto t = !l.empty() && l.back()->scanID() == scanID
                     ? std::dynamic_pointer_cast<TaskManagerQVMScan>(l.back())
                     : nullptr;
        const bool isNew = !t;
        if (isNew) {
            t = std::dynamic_pointer_cast<TaskManagerQVMScan>(createTask(TaskType::QVMScan));
            if (!t) return failed("Create scan action failed");
        }
        if (files->indexOf(files->at(i)) == files->size() - 1) {
            t->_lastContent = true;
            content->insert("LastContent", 1);
            t->_contentCount = files->size();
            content->insert("SendContentCount", qint64(files->size()));
        } else {
            t->_lastContent = false;
            content->insert("LastContent", 0);
        }
        // The ID must be set before the manager is listed, because the next file finds it by that
        // ID.
        if (isNew) {
            t->_fileNameInfo = fileNameInfo;
            t->_scanID = scanID;
        }
        content->insert("ACTION", QStringLiteral("MANAGERSCAN"));
        if (!isNew) {
            t->resolveTask(HandleObjType::Unknow, *content, [this, t] {
                if (_taskListQVMScan.size() == 1 && t->_actionList.size() == 1)
                    startTaskList(TaskType::QVMScan);
            });
            continue;
        }
        // The content is copied into the callback because the loop variable ends with this round,
        // while the error reply still needs the request.
        t->resolveTask(HandleObjType::Unknow, *content, [this, t, content = *content] {
            if (t->_actionList.empty()) {
                QVLOG_ERROR("Create scan action failed");
                NotificationController::sendErrorMessage(
                    kDazu, convertReceivedInfoToErrorInfo(raw(TaskError::TskErr_NoHandleObject), content));
                return;
            }
            _taskListQVMScan.push_back(t);
            startTaskList(TaskType::QVMScan);
        });
    }
    // This also covers an empty file list, where both numbers are 0.
    if (unreadable == files->size()) return failed("Scan from Manager: Has no file to registerToDazu!");
    // A content file that could not be read never comes: the hand-over ends with those that did.
    if (unreadable > 0 && !l.empty() && l.back()->scanID() == scanID)
        if (const auto t = std::dynamic_pointer_cast<TaskManagerQVMScan>(l.back())) {
            // If the last listed file was the unreadable one, the loop never set the closing flag,
            // so it is set here. With 3 files listed and 1 unreadable the expected count drops to
            // 2; left at 3, it could never be reached.
            t->_lastContent = true;
            t->_contentCount = files->size() - unreadable;
        }
}

// Confirmations address a task that already exists, found by session ID, and any other action
// opens a new one. A request without a session ID or action name is dropped without an answer.
void TaskController::newTaskFromDazu(const QVariantMap& userInfo) {
    QV_ASSERT_GUI_THREAD();
    const auto sessionID = stringValueOf(userInfo, "SESSIONID");
    const auto actionName = stringValueOf(userInfo, "ACTION");
    if (!sessionID || !actionName) return;
    TaskList& l = _taskListFromDazu;
    if (*actionName == QLatin1String(action::ACTION_CONFIRM_EXECUTE)) {
        const auto it =
            std::find_if(l.begin(), l.end(), [&](const auto& t) { return t->sessionID() == *sessionID; });
        if (it == l.end()) {
            NotificationController::sendErrorMessage(
                kDazu, convertReceivedInfoToErrorInfo(raw(TaskError::TskErr_InvalidParam), userInfo));
            return;
        }
        (*it)->continueHandleConfirmExecute(boolValue(userInfo, "CONFIRM_EXECUTE"));
        return;
    }
    if (*actionName == QLatin1String(action::ACTION_CONFIRM_PAUSE)) {
        // A declined confirmation changes nothing and gets no reply, and the same holds for the
        // cancel below.
        if (!boolValue(userInfo, "CONFIRM_PAUSE")) return;
        const auto it =
            std::find_if(l.rbegin(), l.rend(), [&](const auto& t) { return t->sessionID() == *sessionID; });
        // Only the head can be paused, and only a content import or export. In any other case the
        // request is ignored and the task goes on as before.
        if (it == l.rend() || *it != l.front()) return;
        const auto t = *it;
        const QString name = t->actionName().value_or(QString());
        if (name != QLatin1String(action::ACTION_CONTENT_IMPORT) &&
            name != QLatin1String(action::ACTION_CONTENT_EXPORT))
            return;
        t->resolveTask(HandleObjType::Unknow, userInfo, [this] { startTaskList(TaskType::FromDazu); });
        return;
    }
    if (*actionName == QLatin1String(action::ACTION_CONFIRM_CANCEL)) {
        if (!boolValue(userInfo, "CONFIRM_CANCEL")) return;
        confirmCancel(*sessionID, userInfo);
        return;
    }
    joinNewTask(TaskType::FromDazu, userInfo);
}

// One session can have tasks in several lists, so all of them are searched, newest entry first. A
// head task gets the cancel as work of its own and no reply is sent here; a task behind the head
// is removed and answered at once.
void TaskController::confirmCancel(const QString& sessionID, const QVariantMap& request) {
    const QVariantMap cancelReply{{"ACTION", QStringLiteral("ACTION_CONFIRM_CANCEL_FINISH")},
                                  {"FROMSCAN", 0},
                                  {"SESSIONID", sessionID}};
    // A folder update whose scan runs is not listed yet: its scan stops and it is never queued.
    TaskManagerFileSync::cancelScanOf(sessionID);
    {
        TaskList& l = _taskListFromDazu;
        const auto it =
            std::find_if(l.rbegin(), l.rend(), [&](const auto& t) { return t->sessionID() == sessionID; });
        if (it != l.rend()) {
            const auto t = *it;
            if (t == l.front()) {
                t->resolveTask(HandleObjType::Unknow, request, [this] { startTaskList(TaskType::FromDazu); });
            } else {
                removeTask(l, t);
                NotificationController::sendMessage(kDazu, cancelReply);
            }
        }
    }
    // The search goes on after a hit, since a folder update may have both a copy part and a delete
    // part listed. Each list in which a waiting task is removed sends its own cancel reply.
    for (TaskType type : {TaskType::FileSync, TaskType::FileSyncDel, TaskType::DataSync}) {
        TaskList& l = list(type);
        const auto it =
            std::find_if(l.rbegin(), l.rend(), [&](const auto& t) { return t->sessionID() == sessionID; });
        if (it == l.rend()) continue;
        const auto t = *it;
        if (t == l.front()) {
            t->addCancelAction(request);
        } else {
            removeTask(l, t);
            NotificationController::sendMessage(kDazu, cancelReply);
        }
        if (type == TaskType::DataSync) return;
    }
}

void TaskController::newTaskFileSync(const QVariantMap& fileInfo) {
    joinNewTask(TaskType::FileSync, fileInfo);
}
void TaskController::newTaskFileSyncDel(const QVariantMap& fileInfo) {
    joinNewTask(TaskType::FileSyncDel, fileInfo);
}
void TaskController::newTaskScanEdit(const QVariantMap& taskInfo) {
    joinNewTask(TaskType::ScanEdit, taskInfo);
}
void TaskController::newTaskDataSync(const QVariantMap& taskInfo) {
    joinNewTask(TaskType::DataSync, taskInfo);
}
void TaskController::newTaskFromDataConvert(const QVariantMap& userInfo) {
    QV_ASSERT_GUI_THREAD();
    // The request is checked before a manager exists, so a faulty one never reaches the list. The
    // reply goes to the converter and carries the log text only when the check supplied one.
    const auto [error, log] = TaskInfoDataConvert::checkKeyValue(userInfo);
    if (error != TaskError::TskErr_OK) {
        QVariantMap reply = convertReceivedInfoToErrorInfo(raw(error), userInfo);
        if (log) reply.insert("QVHC_ERROR_STRINGS", QVariantList{QVariant(log->toLog())});
        NotificationController::sendErrorMessage(kConvert, reply);
        return;
    }
    joinNewTask(TaskType::DataConvert, userInfo);
}

// Works like newTaskScan but keyed by session: single changes arrive one by one, and an end marker
// gives their number. Changes and marker may come in either order.
void TaskController::newTaskTypeChange(const QVariantMap& fileInfo) {
    QV_ASSERT_GUI_THREAD();
    const auto sessionID = stringValueOf(fileInfo, "SESSIONID");
    const auto actionName = stringValueOf(fileInfo, "ACTION");
    if (!sessionID || !actionName) return;
    TaskList& l = _taskListTypeChange;
    const bool lastMatches = !l.empty() && l.back()->sessionID() == *sessionID;
    if (*actionName == QLatin1String("TYPE_CHANGE")) {
        const bool lastContent = qv::plist::variantAsBool(fileInfo.value("LastContent")).value_or(false);
        if (lastContent) {
            // The end marker: the batch's count is known; it finishes now when every change is done.
            const QVariant count = fileInfo.value("ContentCount");
            if (!qv::plist::variantIsPlainNumber(count)) return;
            const int64_t contentCount = qv::plist::variantAsInteger(count).value_or(0);
            auto t = lastMatches ? std::dynamic_pointer_cast<TaskManagerTypeChange>(l.back()) : nullptr;
            const bool isNew = !t;
            if (isNew) {
                t = std::dynamic_pointer_cast<TaskManagerTypeChange>(createTask(TaskType::TypeChange));
                if (!t) return;
            }
            t->_lastContent = true;
            t->_contentCount = contentCount;
            // Both conditions matter: the count must be reached and no action may be left. With
            // ContentCount 4 and 4 finished the batch ends now; with 3 finished it stays listed
            // with the count stored.
            if (contentCount == t->finishedCount() && t->_actionList.empty()) {
                if (isNew) t->delegate = nullptr; // never listed: nothing to take off the list
                t->typechangeFinishedAfterReceivedLastContent();
            } else if (isNew) {
                // The marker came before any change. The session ID is what lets the following
                // changes find this task and join it.
                t->_sessionID = *sessionID;
                l.push_back(t);
            }
            return;
        }
        if (lastMatches) {
            const auto t = l.back();
            t->resolveTask(HandleObjType::Unknow, fileInfo, [this, t] {
                // As with scans, a lone task whose only action is the new one had run dry and
                // needs a start; in any other state it is already running or waiting its turn.
                if (_taskListTypeChange.size() == 1 && t->_actionList.size() == 1)
                    startTaskList(TaskType::TypeChange);
            });
            return;
        }
        joinNewTask(TaskType::TypeChange, fileInfo);
    } else if (*actionName == QLatin1String("TYPE_CHANGE_CANCEL")) {
        if (lastMatches) {
            const auto t = l.back();
            t->_lastContent = true;
            t->resolveTask(HandleObjType::Unknow, fileInfo, [this] { startTaskList(TaskType::TypeChange); });
            return;
        }
        NotificationController::sendMessage(
            kDazu, {{"ACTION", QStringLiteral("TYPE_CHANGE_CANCEL_FINISHED")}, {"ScanID", *sessionID}});
    } else if (*actionName == QLatin1String("TYPE_CHANGE_REGISTER_ERROR_RE")) {
        if (l.empty()) return;
        const auto f = l.front();
        f->_lastContent = true;
        f->resolveTask(HandleObjType::Unknow, fileInfo, [this] { startTaskList(TaskType::TypeChange); });
    }
}

// ---- completion and error fan-out ----

void TaskController::taskFinished(TaskType taskType, const std::optional<QVariantMap>& returnInfo) {
    QV_ASSERT_GUI_THREAD();
    const QVariantMap reply = returnInfo.value_or(QVariantMap());
    switch (taskType) {
    case TaskType::Unknow:
        return;
    case TaskType::FromDazu: {
        TaskList& l = _taskListFromDazu;
        QString noted;
        // Search candidates run beside the ordinary task and can finish out of order, so the head
        // need not be the one that reported.
        if (const auto session = stringValueOf(reply, "SESSIONID")) {
            const auto it =
                std::find_if(l.begin(), l.end(), [&](const auto& t) { return t->sessionID() == *session; });
            if (it != l.end()) {
                noted = (*it)->actionName().value_or(QString());
                l.erase(it);
            }
        }
        // A finished search candidate must not trigger the next start: the first ordinary task may
        // already be running beside it and would be started twice.
        if (noted != QLatin1String(action::ACTION_FILE_METADATA_SEARCH_CANDIDATES)) {
            const auto next =
                std::find_if(l.begin(), l.end(), [](const auto& t) { return !isSearchCandidates(*t); });
            if (next != l.end()) (*next)->startTask();
        }
        // No reply is sent from here for a data sync action; the task itself is still removed and
        // the next one started.
        if (noted != QLatin1String(action::ACTION_FILE_DATASYNC))
            NotificationController::sendMessage(kDazu, reply);
        return;
    }
    case TaskType::Scan: {
        QVLOG_INFO("★★★★★　Scan taskFinished");
        TaskList& l = _taskListScan;
        // The task that reported leaves the list, found by its own report; a task that never joined
        // (a scan that ended with its closing message) leaves nothing to remove.
        const auto it = std::find_if(l.begin(), l.end(), [](const auto& t) { return t->hasEnded(); });
        if (it == l.end()) return;
        const auto f = *it;
        // Comes before the erase but does not depend on it, because f holds its own reference and
        // keeps the manager alive to the end of this case.
        f->removeWorkFilesAtEnd();
        const bool wasFirst = it == l.begin();
        l.erase(it);
        // If a later scan ended, the head is still at work and must not be started again. A new
        // head may also have no action yet, when only its closing message has arrived; newTaskScan
        // then starts it with its first content.
        if (wasFirst && !l.empty() && !l.front()->_actionList.empty()) l.front()->startNextAction();
        return;
    }
    case TaskType::TypeChange: {
        TaskList& l = _taskListTypeChange;
        if (l.empty()) return;
        const auto f = l.front();
        // The working path is removed only when the batch is known to be closed; without the end
        // marker it is left in place.
        if (f->_lastContent) f->removeWorkingPath();
        l.erase(l.begin());
        if (!l.empty()) l.front()->startNextAction();
        return;
    }
    case TaskType::QVMScan: {
        QVLOG_INFO("★★★★★　QVMScan taskFinished");
        TaskList& l = _taskListQVMScan;
        if (l.empty()) return;
        l.erase(l.begin());
        if (!l.empty()) l.front()->startNextAction();
        return;
    }
    default: {
        TaskList& l = list(taskType);
        // The remaining types run strictly in order, so the head is taken as the one that
        // finished. The next task is started before the reply goes out.
        if (!l.empty()) l.erase(l.begin());
        if (!l.empty()) l.front()->startNextAction();
        NotificationController::sendMessage(taskType == TaskType::DataConvert ? kConvert : kDazu, reply);
        return;
    }
    }
}

// Reports a failure and decides what happens to the list. Scan and TypeChange keep their failed
// task listed, and it goes on when the matching REGISTER_ERROR_RE message arrives. The other
// handled types drop the failed task and start the next, unless the disk is full.
void TaskController::occuredTaskError(TaskType taskType, TaskError errorCode,
                                      const std::optional<QVariantMap>& errorInfo) {
    QV_ASSERT_GUI_THREAD();
    QVariantMap info = errorInfo.value_or(QVariantMap());
    switch (taskType) {
    case TaskType::Unknow:
    case TaskType::QVMScan:
        return;
    case TaskType::FromDazu: {
        TaskList& l = _taskListFromDazu;
        bool searchCandidates = false;
        if (const auto session = stringValueOf(info, "SESSIONID")) {
            const auto it =
                std::find_if(l.begin(), l.end(), [&](const auto& t) { return t->sessionID() == *session; });
            if (it != l.end()) {
                searchCandidates = isSearchCandidates(**it);
                l.erase(it);
            }
        }
        // A failed search candidate leaves the ordinary tasks alone, since one of them may be
        // running. Even a full disk reported by a search does not clear the list.
        if (!searchCandidates) {
            if (errorCode == TaskError::TskErr_OutOfDisk) {
                // The disk is full: every waiting task but the search candidates is dropped unanswered.
                l.erase(
                    std::remove_if(l.begin(), l.end(), [](const auto& t) { return !isSearchCandidates(*t); }),
                    l.end());
            } else {
                const auto next =
                    std::find_if(l.begin(), l.end(), [](const auto& t) { return !isSearchCandidates(*t); });
                if (next != l.end()) (*next)->startTask();
            }
        }
        NotificationController::sendErrorMessage(kDazu, info);
        return;
    }
    case TaskType::Scan:
        info.insert("ERROR_CODE", qint64(raw(errorCode)));
        NotificationController::sendErrorMessage(kDevice, info);
        return;
    case TaskType::TypeChange:
        info.insert("ERROR_CODE", qint64(raw(errorCode)));
        NotificationController::sendErrorMessage(kDazu, info);
        return;
    default: {
        TaskList& l = list(taskType);
        const QStringList& target = taskType == TaskType::DataConvert ? kConvert : kDazu;
        // The failed head goes first, so the clean-up below sees only waiting tasks. With A failed
        // and B and C waiting, a full disk drops both; any other error starts B.
        if (!l.empty()) l.erase(l.begin());
        NotificationController::sendErrorMessage(target, info);
        if (!l.empty()) {
            if (errorCode == TaskError::TskErr_OutOfDisk) {
                // The disk is full: the waiting conversions are dropped, each answered so that the
                // converter does not wait for it.
                if (taskType == TaskType::DataConvert)
                    for (const auto& t : l) {
                        // The answer is built from each waiting task while it still exists, which
                        // is why the list is cleared only after the loop.
                        QVariantMap dropped = t->convertToReturnDictionary();
                        dropped.insert("ERROR_CODE", qint64(raw(TaskError::TskErr_OutOfDisk)));
                        NotificationController::sendErrorMessage(target, dropped);
                    }
                l.clear();
            } else {
                l.front()->startNextAction();
            }
        }
        return;
    }
    }
}

} // namespace qv::reg
