#pragma once
// How the action creators report a failed task (an error record with buttons and one recovery
// callback per button, dispatched to the Error slice), the standard recovery callbacks, and small
// queries of the store and the local data-sync folders that several creators share.

#include "dazu/state/Models.h"
#include "dazu/state/SmallSlices.h"

#include "QuvindraXPCFrw/QVXPCService.h"

#include "QVReduxKit/Action.h"

#include <QList>
#include <QObject>

#include <functional>

namespace qv::dazu {

// Dispatches to the shared store (nothing without one); a failed dispatch is written out.
void dispatchToShared(const redux::ActionPtr& action);
// A promise's report; a failed dispatch behind it is written out as `failure`.
void reportTo(const redux::PromiseAction::Callback& callback, const QVariant& value,
              const char* failure = "Failed to dispatch!");

struct QVHErrorActionCreator {
    static redux::ActionPtr setError(const QVHErrorInfo& errorinfo);
};

// The message key of a task error code.
QString taskErrorMessageKey(int errcode);
// The message a task error record carries for a code: the code's message key until the
// application installs its code table's localised messages.
std::function<QString(int errcode)>& taskErrorMessageProvider();
// The title of a button (its string-table key; empty for NULL_).
QString buttonTitle(ErrorBtn button);

// The error's information map: the code's message, the button titles and their callbacks. The
// extra data is accepted and not used.
QVariantMap getuserInfo(int errcode, const QStringList& btnlist,
                        const QList<RecoveryAttempter>& recoveryAttempterlist,
                        const QVariantMap& errdata = {});
QVariantMap getuserInfobystring(const QString& errstring, const QStringList& btnlist,
                                const QList<RecoveryAttempter>& recoveryAttempterlist);

// Shows a task error on the main window (no window in the record) or on `window`. The file- and
// folder-access codes are always critical. Nothing happens without a store.
void dispatchTaskErrorAction(int errcode, const QString& sessionID, const QList<ErrorBtn>& btnlist,
                             const QList<RecoveryAttempter>& recoveryAttempterlist,
                             QVHErrorInfo::AlertStyle alertStyle, const QVariantMap& errdata = {});
void dispatchTaskErrorActionForWindow(QObject* window, int errcode, const QString& sessionID,
                                      const QList<ErrorBtn>& btnlist,
                                      const QList<RecoveryAttempter>& recoveryAttempterlist,
                                      QVHErrorInfo::AlertStyle alertStyle, const QVariantMap& errdata = {});

// The standard recovery callbacks.
// Closes the shared progress window (on the main queue) when it shows one.
void endProgressWindow(const std::optional<QString>& sessionID);
// Closes it, then answers the engine 0 for the session, when one is given.
void confirmMsgCancel(const std::optional<QString>& sessionID);
// Switches the main window back to the home view.
void didMsgForDataSyncStorageUnbind(const std::optional<QString>& sessionID);
// Starts the storage service's sign-in again, on its own queue.
void didMsgForDataSyncRefreshTokenInvalid(const std::optional<QString>& sessionID);

// The form the creators use: one OK button running `recovery`.
void dispatchTaskErrorAction(int errcode, const QString& sessionID,
                             RecoveryAttempter recovery = endProgressWindow,
                             QVHErrorInfo::AlertStyle alertStyle = QVHErrorInfo::AlertStyle::warning);
void dispatchTaskErrorActionForWindow(
    QObject* window, int errcode, const QString& sessionID, RecoveryAttempter recovery = endProgressWindow,
    QVHErrorInfo::AlertStyle alertStyle = QVHErrorInfo::AlertStyle::warning);
// A request that could not be delivered, shown through the Error slice (informational, on
// `window`); a code of 0 does nothing. True when something was shown.
bool dispatchCommunicateError(const QVXPCError& error, QObject* window);

// Contents may be exported or imported now: no scan, draw-out or feedback runs.
bool isOKForContentsToExport();
// The ExtAppList slice; none without a store, a state or the record.
std::optional<QVHExtAppListModel> getExtAppList();
// Asks the scan daemon for the outside applications, stores the answer in the ExtAppList slice and
// returns it (empty parts when the answer lacks them). Waits for the answer or a failed request.
QVHExtAppListModel getExtAppListForCommunicate();

// The local data-sync folder of the suite, and the previews of synced files below it.
QString SYNCDATA_MANAGED_FOLDER_HEAD();
QString SYNCDATA_MANAGED_FOLDER_HEAD_PREVIEW();

// The task error codes: 0 to 140 and 200 to 216.
bool isQVHErrorCode(qint64 code);

// Task error codes the state layer names.
namespace TskErr {
inline constexpr int FileAccessError = 3;
inline constexpr int FolderAccessError = 4;
inline constexpr int ContentFileNotFound = 22;
inline constexpr int ImportDiskFull = 46;
inline constexpr int AccessError_LocalFile = 39;
inline constexpr int AccessError_LocalFileLast = 40;
inline constexpr int AccessError_NetFile = 41;
inline constexpr int AccessError_NetFileLast = 42;
inline constexpr int AccessError_LocalFolder = 43;
inline constexpr int AccessError_NetFolder = 44;
inline constexpr int Cloud_DeleteFile_404 = 100;
inline constexpr int Scan_Edit_Failed = 135;
inline constexpr int DataSyncUpdateErr = 140;
inline constexpr int DataSyncRefreshTokenInvalidErr = 210;
inline constexpr int DataSyncStorageChangeErr = 211;
inline constexpr int DataSyncStorageUnbindErr = 212;
inline constexpr int DataSyncRemoveUnknowErr = 216;
} // namespace TskErr

} // namespace qv::dazu
