/*
 * Carries messages between the engine and the other programs on the bus. An incoming message
 * enters at receive on any thread, is posted to the main thread and sorted there by sender; the
 * function for that sender answers it directly or hands it to a controller. Outgoing messages
 * become jobs on one serial queue, so they leave in the order in which they were queued. The
 * replaceable sender is the state shared between threads, and a mutex guards it. Messages can
 * arrive once connectXPCService has registered receive.
 */
#include "NotificationController.h"

#include "DBContentHandle.h"
#include "DBController.h"
#include "ExtAppController.h"
#include "LogText.h"
#include "MessageValues.h"
#include "OCRControllerPro.h"
#include "RequestKeys.h"
#include "ScanRecovery.h"
#include "TaskController.h"
#include "TaskInfoFromDazu.h"

#include "QVDispatch/Assert.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCService.h"

#include <QDir>
#include <QFileInfo>

#include <condition_variable>
#include <mutex>

namespace qv::reg {

using namespace qv::xpc;

namespace {

// Guards gSender, which setSender writes on the caller's thread while the send queue reads it. An
// empty gSender means that messages go to the bus service.
std::mutex gSenderMutex;
NotificationController::Sender gSender;

// Built on first use, which the language makes safe when several threads get here at once. The
// order of messages, and the promise of flush, rest on all sends sharing this queue.
qv::SerialQueue& sendQueue() {
    static qv::SerialQueue queue("XPC");
    return queue;
}

void deliver(const QString& target, const QVariantMap& message) {
    NotificationController::Sender sender;
    {
        // The sender is copied under the lock and called after its release. A slow sender
        // therefore does not block setSender, and a sender that calls setSender itself does not
        // deadlock.
        std::lock_guard lock(gSenderMutex);
        sender = gSender;
    }
    if (sender) {
        sender(target, message);
        return;
    }
    QVXPCService::sharedXPCService()->sendInfo(target, message, [](const QVXPCError&) {});
}

// Returns the bytes by value. Callers may use constData() inside the logging statement because the
// temporary lives until that statement ends; a pointer kept longer would dangle.
QByteArray text(const QVariant& v) {
    return describeForLog(v).toUtf8();
}

const QStringList kDazu{QString::fromLatin1(QVXPC_PROCESS_DAZU)};
const QStringList kConvert{QString::fromLatin1(QVXPC_PROCESS_DATA_CONVERT)};
const QStringList kDevice{QString::fromLatin1(QVXPC_PROCESS_DEVICE)};

// Copies the session id so that the asker can match the reply to its request. A request without
// one gets a reply without the key, not one with an empty value.
void withSession(QVariantMap& reply, const QVariantMap& request) {
    if (request.contains("SESSIONID")) reply.insert("SESSIONID", request.value("SESSIONID"));
}

// Accepts whatever converts to the number 1, such as true or the string "1". A missing or
// non-numeric value converts to 0 and counts as false.
bool isOne(const QVariant& v) {
    return v.toLongLong() == 1;
}

// Names the actions that go to newTaskDataSync. An action missing from this list, and not handled
// by an earlier branch of receiveDazuNotification, ends up in newTaskFromDazu.
bool isDataSyncAction(const QString& a) {
    using namespace action;
    for (const char* n : {ACTION_FILE_GETSYNCFILES, ACTION_INFO_GETSYNCUSER, ACTION_DELETE_SYNCDATA,
                          ACTION_SAVE_SYNCFILES, ACTION_SET_SYNCSERVICE, ACTION_UNSET_SYNCSERVICE,
                          ACTION_SAVE_SYNCFILES_PREVIEW, ACTION_RELEASE_SYNCMANAGER, ACTION_MERGE_SYNCDATAS,
                          ACTION_FOLDER_GETSYNCFILES, ACTION_UPLOAD_PROGRESS})
        if (a == QLatin1String(n)) return true;
    return false;
}

// Whether the engine may use a folder the user picked: it exists and can be read, and a folder on
// a network volume can also be written.
bool checkFolderAccess(const QString& path, bool isDir, bool isNet) {
    const QFileInfo info(path);
    // The kind has to agree as well: a plain file asked about with ISDIR = 1 is refused even if it
    // is readable.
    if (!info.exists() || info.isDir() != isDir || !info.isReadable()) return false;
    return !isNet || info.isWritable();
}

} // namespace

// The reply's action depends on the request. SCAN keeps its name and gains FROMSCAN = 1 and the
// ScanID; TYPE_CHANGE becomes TYPE_CHANGE_REGISTER_ERROR; any other action, say X, becomes X_RE.
// The last two carry the SESSIONID. A request without an action still gets the error code, and its
// SESSIONID if it has one.
QVariantMap convertReceivedInfoToErrorInfo(int64_t code, const QVariantMap& receivedInfo) {
    QVariantMap reply{{"ERROR_CODE", qint64(code)}};
    const auto actionName = stringValueOf(receivedInfo, "ACTION");
    const char* copyKey = "SESSIONID";
    if (actionName) {
        if (*actionName == u"SCAN" || *actionName == u"SCAN_REGISTER_ERROR_RE" ||
            *actionName == u"CANCEL_SCAN") {
            reply.insert("ACTION", *actionName);
            reply.insert("FROMSCAN", 1);
            copyKey = "ScanID";
        } else if (*actionName == u"TYPE_CHANGE" || *actionName == u"TYPE_CHANGE_CANCEL" ||
                   *actionName == u"TYPE_CHANGE_REGISTER_ERROR_RE") {
            reply.insert("ACTION", QStringLiteral("TYPE_CHANGE_REGISTER_ERROR"));
        } else {
            reply.insert("ACTION", *actionName + QStringLiteral("_RE"));
        }
    }
    if (receivedInfo.contains(QLatin1String(copyKey)))
        reply.insert(QLatin1String(copyKey), receivedInfo.value(QLatin1String(copyKey)));
    return reply;
}

// The handler writes to a local variable that is returned right after connect, so the result
// relies on connect calling the handler before it returns.
bool NotificationController::connectXPCService(const std::function<void()>& connectSuccessHandler) {
    bool connected = false;
    QVXPCService::sharedXPCService()->connect(
        QString::fromLatin1(QVXPC_PROCESS_DBREGISTE), &receive, [&](const QVXPCError& error) {
            if (error.code == kCodeSuccess) {
                connected = true;
                if (connectSuccessHandler) connectSuccessHandler();
                return;
            }
            QVLOG_ERROR("Connect to XPC service error occured, error = %s",
                        qUtf8Printable(error.localizedFailureReason));
        });
    return connected;
}

void NotificationController::receive(const std::optional<QVariantMap>& userInfo) {
    if (!userInfo) {
        QVLOG_ERROR("UserInfo from XPC is nil");
        return;
    }
    QVLOG_NOTICE("★★★ActionName : %s", text(userInfo->value("ACTION")).constData());
    QVLOG_INFO("★★★%s", text(*userInfo).constData());
    // The job runs later on the main thread, when the caller's map may be gone, so it captures a
    // copy.
    const QVariantMap message = *userInfo;
    qv::mainQueueAsync([message] { dispatch(message); });
}

void NotificationController::dispatch(const QVariantMap& userInfo) {
    QV_ASSERT_GUI_THREAD();
    // SRC_NAME is the bus's: it names the sender's verified registration, never what the sender wrote.
    const auto source = stringValueOf(userInfo, SRC_NAME);
    // Routing depends on the sender alone, so a message without one is dropped here. A sender that
    // matches no branch below is ignored without a log line.
    if (!source) {
        QVLOG_ERROR("No source application name");
        return;
    }
    if (*source == QLatin1String(QVXPC_PROCESS_DEVICE)) {
        receiveScanNotification(userInfo);
    } else if (*source == QLatin1String(QVXPC_PROCESS_DAZU)) {
        receiveDazuNotification(userInfo);
    } else if (*source == QLatin1String(QVXPC_PROCESS_IMGPROCESS_DB) ||
               *source == QLatin1String(QVXPC_PROCESS_IMGPROCESS_DB2) ||
               *source == QLatin1String(QVXPC_PROCESS_IMGPROCESS_DB3)) {
        const bool third = *source == QLatin1String(QVXPC_PROCESS_IMGPROCESS_DB3);
        QVLOG_NOTICE("%s%s", third ? "★★★ TAMARACK " : "★★★ OCR ", qUtf8Printable(*source));
        if (!third) {
            OCRControllerPro::shared().receiveSlotMessage(*source, userInfo);
            return;
        }
        // Checks the stored type and not just the presence of the value, because toByteArray would
        // also convert other types, such as a string, into bytes.
        if (stringValueOf(userInfo, "EventID") != QStringLiteral("spsf") ||
            userInfo.value("spck").typeId() != QMetaType::QByteArray)
            return;
        // Only the program the engine started for the run speaks for it.
        if (!OCRControllerPro::isTamarackProgram(
                QVXPCService::registeredProcessID(QLatin1String(QVXPC_PROCESS_IMGPROCESS_DB3)))) {
            QVLOG_WARN("re-processing result of %s dropped: not the run's program", qUtf8Printable(*source));
            return;
        }
        OCRControllerPro::shared().oneContentFinishedWithImgMonitor3(userInfo.value("spck").toByteArray());
    } else if (*source == QLatin1String(QVXPC_PROCESS_DATA_CONVERT)) {
        receiveDataConvertNotification(userInfo);
    }
}

void NotificationController::receiveScanNotification(const QVariantMap& scanInfo) {
    const QString a = stringValueOf(scanInfo, "ACTION").value_or(QString());
    if (a == u"SCAN_REGISTER_CHECK") {
        // The daemon asks, before it reports a scan failed, which of its contents an engine that
        // ended stored, and which this engine has in hand (a message the ended engine took without
        // its answer reaching the daemon comes here again).
        const QString scanID = stringValueOf(scanInfo, "ScanID").value_or(QString());
        // Read before the store is asked. Should a registration finish in between, the content is
        // found stored below; in the opposite order it could be missing from both lists.
        const QStringList inHand = TaskController::shared().heldScanContents(scanID);
        QStringList stored, held;
        // The store is asked first, so a content that is both stored and in hand is reported as
        // stored. For ids A, B and C with A stored and B in hand, the reply lists A as stored and
        // B as held, and C appears in neither list.
        for (const QVariant& id : scanInfo.value("ContentIDs").toList()) {
            if (id.typeId() != QMetaType::QString) continue;
            if (DBContentHandle::getObjIDByContentID(id.toString()))
                stored << id.toString();
            else if (inHand.contains(id.toString()))
                held << id.toString();
        }
        QVLOG_NOTICE("scan %s: %d of %d contents are stored, %d are being registered", qUtf8Printable(scanID),
                     int(stored.size()), int(scanInfo.value("ContentIDs").toList().size()), int(held.size()));
        sendMessage(kDevice, {{"ACTION", QStringLiteral("SCAN_REGISTER_CHECK_RE")},
                              {"ScanID", scanID},
                              {"StoredContentIDs", stored},
                              {"HeldContentIDs", held}});
    } else if (a == u"SCAN_ENDED") {
        // The daemon has marked a scan's work folder ended while this engine runs.
        offerEndedScans();
    } else if (a == u"SCAN" || a == u"CANCEL_SCAN" || a == u"SCAN_REGISTER_ERROR_RE") {
        // These actions are tied to a scan by its ScanID, and a message without one starts no
        // task.
        if (scanInfo.contains("ScanID")) TaskController::shared().newTaskScan(scanInfo);
    } else if (a == u"MANAGERSCAN" || a == u"MANAGERSCAN_REGISTER_ERROR_RE") {
        TaskController::shared().newTaskQVMScan(scanInfo);
    }
}

void NotificationController::receiveDazuNotification(const QVariantMap& userInfo) {
    using namespace action;
    // A request that fails the check is answered with an error and goes no further, so the
    // branches below see only requests that passed it. Specific actions are tested first; whatever
    // remains goes to newTaskFromDazu.
    const TaskError check = TaskInfoFromDazu::checkKeyValue(userInfo);
    if (check != TaskError::TskErr_OK) {
        sendErrorMessage(kDazu, convertReceivedInfoToErrorInfo(raw(check), userInfo));
        return;
    }
    const QString a = stringValueOf(userInfo, "ACTION").value_or(QString());
    TaskController& tc = TaskController::shared();
    if (a == QLatin1String(ACTION_FOLDER_UPDATE)) {
        tc.newTaskFileSync(userInfo);
    } else if (a == QLatin1String(ACTION_FOLDER_UPDATE_DEL)) {
        tc.newTaskFileSyncDel(userInfo);
    } else if (a == QLatin1String(TYPE_CHANGE) || a == QLatin1String(TYPE_CHANGE_CANCEL) ||
               a == QLatin1String(TYPE_CHANGE_REGISTER_ERROR_RE)) {
        tc.newTaskTypeChange(userInfo);
    } else if (a == QLatin1String(ACTION_EXTER_EXPORT)) {
        ExtAppController::shared().handleExtAppMessage(userInfo);
    } else if (a == QLatin1String(ACTION_NEWOS_CHECKFOLDERACCESS)) {
        const QString path = userInfo.value("PATH").toString();
        const bool isDir = isOne(userInfo.value("ISDIR"));
        const bool isNet = isOne(userInfo.value("ISNETWORK"));
        QVLOG_INFO("PATH = %s, ISDIR = %d, ISNETWORK = %d", qUtf8Printable(path), int(isDir), int(isNet));
        QVariantMap reply{{"ACTION", QStringLiteral("ACTION_NEWOS_CHECKFOLDERACCESS_RE")},
                          {"HAS_NEWOS_ACCESS", checkFolderAccess(path, isDir, isNet)}};
        withSession(reply, userInfo);
        sendMessage(kDazu, reply);
    } else if (a == QLatin1String(ACTION_EDITBYSCANTO_GETCONTENTS)) {
        // No scan task of this build hands contents to the send-to programs: both lists are empty.
        QVariantMap reply{{"ACTION", QStringLiteral("ACTION_EDITBYSCANTO_GETCONTENTS_RE")},
                          {"ScanFinishedContents", QVariantList()},
                          {"ScanFinishedObjIDs", QVariantList()}};
        withSession(reply, userInfo);
        sendMessage(kDazu, reply);
    } else if (isDataSyncAction(a)) {
        tc.newTaskDataSync(userInfo);
    } else {
        tc.newTaskFromDazu(userInfo);
    }
}

void NotificationController::receiveDataConvertNotification(const QVariantMap& userInfo) {
    if (stringValueOf(userInfo, "ACTION") == QStringLiteral("QVHC_GET_HOMEFOLDERPATH")) {
        QVariantMap reply{{"ACTION", QStringLiteral("QVHC_GET_HOMEFOLDERPATH_RE")}};
        withSession(reply, userInfo);
        // The reply goes out even when no home folder is known; the missing HOMEFOLDER_PATH key
        // tells the asker so.
        if (const auto home = DBController::getDazuFolderPath()) reply.insert("HOMEFOLDER_PATH", *home);
        sendMessage(kConvert, reply);
        return;
    }
    TaskController::shared().newTaskFromDataConvert(userInfo);
}

// Queues one job per target, in list order, and returns without waiting. Each job holds its own
// copy of the message, so the caller may change or drop the map at once.
void NotificationController::sendMessage(const QStringList& targetNames, const QVariantMap& userInfo) {
    for (const QString& target : targetNames)
        sendQueue().async([target, userInfo] {
            QVLOG_INFO("▶▶▶Send XPC Message▶▶▶");
            QVLOG_NOTICE("★★★▶▶▶ActionName : %s", text(userInfo.value("ACTION")).constData());
            QVLOG_INFO("▶▶▶%s", text(userInfo).constData());
            deliver(target, userInfo);
        });
}

// Uses the same queue as sendMessage, so an error cannot overtake a reply queued before it. Only
// the log lines differ.
void NotificationController::sendErrorMessage(const QStringList& targetNames, const QVariantMap& userInfo) {
    for (const QString& target : targetNames)
        sendQueue().async([target, userInfo] {
            QVLOG_NOTICE("★★★▶▶▶Send XPC 【ERROR】Message▶▶▶");
            QVLOG_INFO("▶▶▶%s", text(userInfo).constData());
            deliver(target, userInfo);
        });
}

// Progress goes to the DAZU process alone. Sharing the queue keeps a final reply from arriving at
// the sender ahead of progress queued earlier.
void NotificationController::sendProgressMessage(const QVariantMap& progressInfo) {
    sendQueue().async([progressInfo] {
        QVLOG_INFO("★★★▶▶▶Send XPC 【PROGRESS】Message▶▶▶");
        QVLOG_INFO("▶▶▶%s", text(progressInfo).constData());
        deliver(QString::fromLatin1(QVXPC_PROCESS_DAZU), progressInfo);
    });
}

// Jobs look the sender up when they run, so messages still waiting go to the new one. Call flush
// first if they should reach the former sender. An empty Sender brings the bus service back.
void NotificationController::setSender(Sender sender) {
    std::lock_guard lock(gSenderMutex);
    gSender = std::move(sender);
}

void NotificationController::flush() {
    // The empty job can run only after the jobs queued before it, and sync waits for it to finish.
    sendQueue().sync([] {});
}

} // namespace qv::reg
