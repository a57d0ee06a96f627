/*
 * Carries task and bus errors into the shared store and answers a few questions from that store's
 * state. The task error functions meet in one private helper, which builds an error record with
 * message, button titles and recovery attempters, and sends it through dispatchToShared(), where a
 * missing store or a throwing dispatch ends quietly. Other functions pass work to main window
 * hooks, the edit bus or a queue, and the export check and app list read slices of the current
 * state. The app list can also be requested over the state bus, which waits for the answer.
 */
#include "dazu/state/TaskErrors.h"
#include "dazu/state/EditBus.h"
#include "dazu/state/MainWindowServices.h"
#include "dazu/state/StateBus.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/Paths.h"

#include <cstdio>

namespace qv::dazu {

using redux::ActionPtr;
using redux::BaseAction;

namespace {

// Decides which codes dispatchTaskError() raises to the critical style, whatever style its caller
// asked for.
bool isAccessError(int code) {
    switch (code) {
    case TskErr::FileAccessError:
    case TskErr::FolderAccessError:
    case TskErr::AccessError_LocalFile:
    case TskErr::AccessError_LocalFileLast:
    case TskErr::AccessError_NetFile:
    case TskErr::AccessError_NetFileLast:
    case TskErr::AccessError_LocalFolder:
    case TskErr::AccessError_NetFolder:
        return true;
    default:
        return false;
    }
}

// Builds the user info that both public getuserInfo variants return. The attempters sit behind a
// shared pointer to a const list, so copies of the map share one list instead of copying the
// callbacks.
QVariantMap infoMap(const QString& message, const QStringList& titles,
                    const QList<RecoveryAttempter>& attempters) {
    return {{QLatin1String(ErrorInfoKey::NSLocalizedDescriptionKey), message},
            {QLatin1String(ErrorInfoKey::NSLocalizedRecoveryOptionsErrorKey), titles},
            {QLatin1String(ErrorInfoKey::NSRecoveryAttempterErrorKey),
             QVariant::fromValue(
                 QVHRecoveryAttempters{std::make_shared<const QList<RecoveryAttempter>>(attempters)})}};
}

void dispatchTaskError(QObject* window, int errcode, const QString& sessionID, const QList<ErrorBtn>& btnlist,
                       const QList<RecoveryAttempter>& attempters, QVHErrorInfo::AlertStyle style,
                       const QVariantMap& errdata) {
    // Without a store the record would go nowhere, so the titles and message are not even built.
    // dispatchToShared() fetches the store again for itself.
    if (!redux::QVStore::shared()) return;
    QStringList titles;
    for (ErrorBtn b : btnlist)
        titles << buttonTitle(b);
    QVHErrorInfo info;
    info.parwindow = window;
    info.error = QVHError(getuserInfo(errcode, titles, attempters, errdata));
    info.errorCode = errcode;
    info.sessionID = sessionID;
    // The access check comes last and wins: a FileAccessError passed in with the informational
    // style is still shown as critical.
    info.alertStyle = isAccessError(errcode) ? QVHErrorInfo::AlertStyle::critical : style;
    dispatchToShared(QVHErrorActionCreator::setError(info));
}

// One queue for the whole process, created on the first authorization request.
SerialQueue& authorizeQueue() {
    static SerialQueue queue("dataSyncAuthrizeService");
    return queue;
}

QString syncFolder() {
    return QString::fromStdString(qv::paths::suiteSupportDir()) + QStringLiteral("/DataSync");
}

} // namespace

// Exceptions from the dispatch stop here, so callers can use this inside reply handlers without
// guarding it. They also get no sign that an action was dropped; a throw leaves only a line on
// stdout, and a missing store leaves nothing.
void dispatchToShared(const ActionPtr& action) {
    auto store = redux::QVStore::shared();
    if (!store) return;
    try {
        store->dispatch(action);
    } catch (...) {
        std::fputs("Failed to dispatch!\n", stdout);
        std::fflush(stdout);
    }
}

// Shields the caller from a callback that throws. The failure text is printed as an argument of
// "%s", so percent signs in it are printed as they are.
void reportTo(const redux::PromiseAction::Callback& callback, const QVariant& value, const char* failure) {
    try {
        callback(value);
    } catch (...) {
        std::printf("%s\n", failure);
        std::fflush(stdout);
    }
}

ActionPtr QVHErrorActionCreator::setError(const QVHErrorInfo& errorinfo) {
    return redux::makeAction<BaseAction>(QLatin1String(kSetErrorType), QLatin1String(SliceKey::Error),
                                         QVariant::fromValue(errorinfo));
}

// Code 17 gives "IDS_Error_17". This is the default message source and also the fallback in
// getuserInfo().
QString taskErrorMessageKey(int errcode) {
    return QStringLiteral("IDS_Error_%1").arg(errcode);
}

// Returns a reference, so assigning to the result replaces the message source for errors built
// afterwards. Assigning an empty function is allowed, since getuserInfo() then falls back to the
// key.
std::function<QString(int)>& taskErrorMessageProvider() {
    static std::function<QString(int)> provider = taskErrorMessageKey;
    return provider;
}

QString buttonTitle(ErrorBtn button) {
    return titleKey(button);
}

// Both ranges include their ends: 140, 200 and 216 are accepted, while 141 to 199 and negative
// values are not. The parameter is 64 bits wide, so a large value is compared whole instead of
// being cut down to an int that might fall in range.
bool isQVHErrorCode(qint64 code) {
    return (code >= 0 && code <= 140) || (code >= 200 && code <= 216);
}

QVariantMap getuserInfo(int errcode, const QStringList& btnlist, const QList<RecoveryAttempter>& attempters,
                        const QVariantMap&) {
    const auto& provider = taskErrorMessageProvider();
    return infoMap(provider ? provider(errcode) : taskErrorMessageKey(errcode), btnlist, attempters);
}

QVariantMap getuserInfobystring(const QString& errstring, const QStringList& btnlist,
                                const QList<RecoveryAttempter>& attempters) {
    return infoMap(errstring, btnlist, attempters);
}

void dispatchTaskErrorAction(int errcode, const QString& sessionID, const QList<ErrorBtn>& btnlist,
                             const QList<RecoveryAttempter>& attempters, QVHErrorInfo::AlertStyle style,
                             const QVariantMap& errdata) {
    dispatchTaskError(nullptr, errcode, sessionID, btnlist, attempters, style, errdata);
}

void dispatchTaskErrorActionForWindow(QObject* window, int errcode, const QString& sessionID,
                                      const QList<ErrorBtn>& btnlist,
                                      const QList<RecoveryAttempter>& attempters,
                                      QVHErrorInfo::AlertStyle style, const QVariantMap& errdata) {
    dispatchTaskError(window, errcode, sessionID, btnlist, attempters, style, errdata);
}

// Short form for an error with a single OK button, whose one title goes with the one recovery
// attempter.
void dispatchTaskErrorAction(int errcode, const QString& sessionID, RecoveryAttempter recovery,
                             QVHErrorInfo::AlertStyle style) {
    dispatchTaskError(nullptr, errcode, sessionID, {ErrorBtn::OK}, {std::move(recovery)}, style, {});
}

void dispatchTaskErrorActionForWindow(QObject* window, int errcode, const QString& sessionID,
                                      RecoveryAttempter recovery, QVHErrorInfo::AlertStyle style) {
    dispatchTaskError(window, errcode, sessionID, {ErrorBtn::OK}, {std::move(recovery)}, style, {});
}

// The return value tells whether there was an error, so a reply handler can report and branch in
// one call. Code 0 means no error and dispatches nothing.
bool dispatchCommunicateError(const QVXPCError& error, QObject* window) {
    if (error.code == 0) return false;
    // A bus error is no task error: the record carries no error object, only the code.
    QVHErrorInfo info;
    info.parwindow = window;
    info.errorCode = error.code;
    info.alertStyle = QVHErrorInfo::AlertStyle::informational;
    dispatchToShared(QVHErrorActionCreator::setError(info));
    return true;
}

// Both the window and the hook must exist. They are checked now on the calling thread, while the
// hook, taken from a local copy of the hooks, is handed to the main queue.
void endProgressWindow(const std::optional<QString>&) {
    const MainWindowHooks hooks = mainWindowHooks();
    if (!progressWindow() || !hooks.endProgressWindow) return;
    mainQueueAsync(hooks.endProgressWindow);
}

// The progress window is closed even without a session ID; only the message to the edit bus needs
// one. An error from that message is dropped.
void confirmMsgCancel(const std::optional<QString>& sessionID) {
    endProgressWindow(sessionID);
    if (sessionID) editBus()->confirmExecute(*sessionID, 0, [](const QVXPCError&) {});
}

void didMsgForDataSyncStorageUnbind(const std::optional<QString>&) {
    mainQueueAsync([] {
        NotificationCenter::defaultCenter().post(QStringLiteral("dazuOrCloudSwitchViewChange"), nullptr,
                                                 {{QStringLiteral("isShowDazu"), true}});
    });
}

void didMsgForDataSyncRefreshTokenInvalid(const std::optional<QString>&) {
    const auto authorize = mainWindowHooks().dataSyncAuthorizeService;
    // The hook was copied out beforehand, so the queued work does not depend on the hooks staying
    // as they are.
    if (authorize) authorizeQueue().async(authorize);
}

// Refuses whenever the state cannot be read: no store, no current state or no scan slice all give
// false. Within the slice, a missing "Scan" or "DrowOut" map does not block the export.
bool isOKForContentsToExport() {
    auto store = redux::QVStore::shared();
    if (!store) return false;
    const auto state = store->currentState();
    if (!state) return false;
    const auto scanState = asStringMap(state->value(QLatin1String(SliceKey::ScanState)));
    if (!scanState) return false;
    if (isScanningStatus()) return false;
    if (const auto scan = asStringMap(scanState->value(QStringLiteral("Scan")))) {
        if (asInteger(scan->value(QStringLiteral("scanningInfo")))) return false;
        if (asInteger(scan->value(QStringLiteral("scanningSheetsInfo")))) return false;
    }
    // Both counts must pass the test for a running job to be assumed; a record with only one of
    // them does not block.
    if (const auto drowOut = asStringMap(scanState->value(QStringLiteral("DrowOut")))) {
        if (const auto info = asStringMap(drowOut->value(QStringLiteral("drowOutInfo"))))
            if (asInteger(info->value(QStringLiteral("CompleteCount"))) &&
                asInteger(info->value(QStringLiteral("TotalCount"))))
                return false;
    }
    const QVariant feedback = scanState->value(QStringLiteral("FEEDBACK_STATUS"));
    // Only a real boolean counts. True blocks the export, while a missing value or one of another
    // type, such as the integer 1, falls through to the final true.
    if (feedback.typeId() == QMetaType::Bool) return !feedback.toBool();
    return true;
}

std::optional<QVHExtAppListModel> getExtAppList() {
    auto store = redux::QVStore::shared();
    if (!store) return std::nullopt;
    const auto state = store->currentState();
    if (!state) return std::nullopt;
    return sliceAs<QVHExtAppListModel>(*state, QLatin1String(SliceKey::ExtAppList));
}

// Turns an asynchronous request into a blocking call. The result and its mutex are shared with the
// reply handler, so a handler still held after this function has returned writes to live memory.
// The model stays default-built on an error, or if the reply lacks "Common" or "ExtAppSettings".
QVHExtAppListModel getExtAppListForCommunicate() {
    auto result = std::make_shared<QVHExtAppListModel>();
    auto mutex = std::make_shared<std::mutex>();
    ReplyWait::runAndWait([result, mutex](const std::function<void()>& leave) {
        stateBus()->getConnectAppList(
            [result, mutex, leave](const QVariantMap& reply) {
                // The raw reply goes to the store even if it is too incomplete to fill the result
                // below.
                dispatchToShared(redux::makeAction<BaseAction>(QLatin1String(kUpdateExtAppListType),
                                                               QLatin1String(SliceKey::ExtAppList), reply));
                const auto common = asStringMap(reply.value(QStringLiteral("Common")));
                const auto setting = asStringMap(reply.value(QStringLiteral("ExtAppSettings")));
                if (common && setting) {
                    std::lock_guard lock(*mutex);
                    *result = QVHExtAppListModel{*common, *setting};
                }
                // Called after the result is written, so a waiter released by this reply finds the
                // model filled in.
                leave();
            },
            [leave](const QVXPCError& error) {
                // An error report with code 0 is not a failure and does not end the wait.
                if (error.code != 0) leave();
            });
    });
    // The copy is taken under the lock because a reply handler may be writing on another thread.
    std::lock_guard lock(*mutex);
    return *result;
}

// Computed on the first call and kept for the life of the process. The path has no trailing slash,
// and the folder is not created here.
QString SYNCDATA_MANAGED_FOLDER_HEAD() {
    static const QString path = syncFolder();
    return path;
}

QString SYNCDATA_MANAGED_FOLDER_HEAD_PREVIEW() {
    static const QString path = syncFolder() + QStringLiteral("/preview");
    return path;
}

} // namespace qv::dazu
