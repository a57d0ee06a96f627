// The content edits of the main window: the receipt type change, the metadata edit and the
// re-recognition. Every reply settles its promise, malformed ones included, so that the list never
// stays busy.
#include "dazu/state/ChangeFilter.h"
#include "dazu/state/EditBus.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/FileReducer.h"
#include "dazu/state/MainWindowServices.h"
#include "dazu/state/OptionKindActions.h"

#include "QVDBManager/AttributeKey.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/NotificationCenter.h"

#include <cstdio>

namespace qv::dazu {

using redux::ActionPtr;
using redux::PromiseAction;

namespace {

const QString kContent = QStringLiteral("Content");

void postFailure(const char* name) {
    NotificationCenter::defaultCenter().post(QLatin1String(name));
}
void didMsgForTitleupdate(const std::optional<QString>&) {
    postFailure("TitleChangeFail");
}
void didMsgForMetaupdate(const std::optional<QString>&) {
    postFailure("metainfoChangeFailed");
}

// Where an edit shows its errors: the main window (no window in the record) or the progress window.
enum class On { MainWindow, ProgressWindow };
// Null stands for the main window. progressWindow() is looked up only when an error is shown, so a
// callback gets the window current at that moment, not one captured when the edit began.
QObject* windowFor(On on) {
    return on == On::MainWindow ? nullptr : progressWindow();
}

// Stands in for any reply that can't be read: no code, a failure without a session id, or a
// success without its list. There is no session to name, so an empty string is passed.
void showMalformed(On on) {
    dispatchTaskErrorActionForWindow(windowFor(on), QVH_UI_OtherError, QString(), endProgressWindow);
}

// A failure code with the reply's session id.
void showFailure(On on, qint64 code, const QString& session, RecoveryAttempter recovery) {
    // A code that isQVHErrorCode doesn't know is shown as a malformed reply. Only the message
    // changes: the callers still reject with the code they received.
    if (!isQVHErrorCode(code)) return showMalformed(on);
    // This code has its own handling: the caller's recovery is dropped in favour of
    // confirmMsgCancel, and the alert is critical.
    if (code == TskErr::ContentFileNotFound)
        return dispatchTaskErrorActionForWindow(windowFor(on), TskErr::ContentFileNotFound, session,
                                                confirmMsgCancel, QVHErrorInfo::AlertStyle::critical);
    dispatchTaskErrorActionForWindow(windowFor(on), static_cast<int>(code), session, std::move(recovery));
}

// Both fields are optional so that callers can tell a missing value from a real one. An absent
// code is malformed and rejects with -1, while a code of 0 means success.
struct Reply {
    std::optional<qint64> code;
    std::optional<QString> session;
};
Reply readReply(const QVariantMap& reply) {
    Reply r;
    r.code = asInteger(reply.value(QLatin1String(ReplyKey::ErrorCode)));
    const QVariant s = reply.value(QLatin1String(ReplyKey::SessionID));
    // The type is tested first because toString() would also turn a number into text, and a reply
    // with a numeric session would then pass as well formed.
    if (s.typeId() == QMetaType::QString) r.session = s.toString();
    return r;
}

// Gives an invalid QVariant when the key is missing or holds another type. An empty list is still
// valid, so callers go on to merge it rather than report it as malformed.
QVariant listAt(const QVariantMap& reply, const char* key) {
    const QVariant v = reply.value(QLatin1String(key));
    return v.typeId() == QMetaType::QVariantList ? v : QVariant();
}

// Wraps an edit's body in a promise action for the Files slice. The three edits differ only in
// their type and body, and the body must settle the promise through its resolve or reject
// callback.
ActionPtr filesPromise(QVFileActionType type, PromiseAction::PromiseFunction body) {
    return redux::makeAction<PromiseAction>(toString(type), QLatin1String(SliceKey::Files), QVariant(),
                                            QVariant(), false, std::move(body));
}

} // namespace

// Sends the change over the edit bus and settles from the callbacks. A readable success or failure
// also refreshes the option kinds after settling, while malformed replies return before that.
ActionPtr QVFileActionCreator::TypeChange(const QStringList& contentIDs, bool isInvoice) {
    return filesPromise(
        QVFileActionType::ReceiptTypeChange,
        [contentIDs, isInvoice](const PromiseAction::Callback&, const PromiseAction::Callback& resolve,
                                const PromiseAction::Callback& reject) {
            // The callbacks are captured by copy, because the parameters are references that need
            // not outlive this body while the reply may come later.
            auto onReply = [resolve, reject](const QVariantMap& reply) {
                const Reply r = readReply(reply);
                if (!r.code) {
                    showMalformed(On::MainWindow);
                    return reportTo(reject, -1);
                }
                if (*r.code == 0) {
                    const QVariant files = listAt(reply, "FILES");
                    if (!files.isValid()) {
                        showMalformed(On::MainWindow);
                        // The rejection carries the reply's own code, here 0, so a reject value of
                        // 0 means a reported success whose content could not be used.
                        return reportTo(reject, 0);
                    }
                    // When the merge yields nothing, the promise still resolves, with an invalid
                    // QVariant. The other two edits reject in that case.
                    reportTo(resolve, mergeFilesArraywithFilter(files, kContent, true).value_or(QVariant()));
                    return dispatchOptionKindsAction();
                }
                if (!r.session) {
                    showMalformed(On::MainWindow);
                    return reportTo(reject, *r.code);
                }
                showFailure(On::MainWindow, *r.code, *r.session, endProgressWindow);
                reportTo(reject, *r.code);
                dispatchOptionKindsAction();
            };
            auto onError = [reject](const QVXPCError& error) {
                // The result of dispatchCommunicateError decides whether this callback rejects.
                if (dispatchCommunicateError(error, contentMainWindow())) reportTo(reject, error.code);
            };
            // The lock spans both the bus call and the storing of the session id it returns, so no
            // other holder of locker() can come between them and leave the last id belonging to a
            // different call.
            std::lock_guard lock(locker());
            setLastSessionID(editBus()->changeFilesType(
                contentIDs, isInvoice, onReply, [](const QVariantMap&) {}, onError));
        });
}

ActionPtr QVFileActionCreator::editMeta(const QStringList& objectIDs, const QVariantMap& metaInfo,
                                        QVHMETAINFO_RESULT_SOURCE resultSource,
                                        std::function<void()> didFinishedTask) {
    // Calling an empty std::function throws, so the optional completion callback is wrapped once
    // here and the paths below can call done() without a test.
    auto done = [didFinishedTask] {
        if (didFinishedTask) didFinishedTask();
    };
    return filesPromise(QVFileActionType::editMeta, [objectIDs, metaInfo, resultSource,
                                                     done](const PromiseAction::Callback&,
                                                           const PromiseAction::Callback& resolve,
                                                           const PromiseAction::Callback& reject) {
        // A map under "Label" marks a tag edit. Tag edits skip the scan check below, and the
        // short-circuit means the check isn't even called for them.
        const bool tagEdit = asStringMap(metaInfo.value(QStringLiteral("Label"))).has_value();
        if (!tagEdit && QVHFileListCommonCtl::isContentsEditByScanTo(objectIDs, true)) {
            const auto base = asStringMap(metaInfo.value(QStringLiteral("Base")));
            // Picks which notification follows the error: with a title key inside "Base" it is
            // TitleChangeFail, otherwise metainfoChangeFailed.
            const bool title = base && base->contains(db::ItemKey::titleKey.key());
            dispatchTaskErrorAction(TskErr::Scan_Edit_Failed, QString(),
                                    title ? RecoveryAttempter(didMsgForTitleupdate) : didMsgForMetaupdate);
            // Nothing has been sent to the bus at this point; -1 is the same value used for a
            // reply without a code.
            return reportTo(reject, -1);
        }
        // Each path through this callback runs done() exactly once. Failures run it before the
        // error is shown and the promise rejected; success runs it last, after the resolve.
        auto onReply = [resolve, reject, done](const QVariantMap& reply) {
            const Reply r = readReply(reply);
            if (!r.code) {
                done();
                showMalformed(On::MainWindow);
                return reportTo(reject, -1);
            }
            if (*r.code != 0) {
                done();
                if (!r.session) {
                    showMalformed(On::MainWindow);
                    return reportTo(reject, *r.code);
                }
                showFailure(On::MainWindow, *r.code, *r.session, didMsgForMetaupdate);
                return reportTo(reject, *r.code);
            }
            const QVariant metas = listAt(reply, "METAS");
            if (!metas.isValid()) {
                done();
                showMalformed(On::MainWindow);
                return reportTo(reject, 0);
            }
            const auto content = mergeFilesArraywithFilter(metas, kContent, true);
            // The option kinds are merged only if the content merge gave a result. Both must
            // succeed, and the kinds must be a map, or the promise is rejected with 0.
            const auto kinds = content ? mergeOptionKinds(metas) : std::nullopt;
            if (!content || !kinds || !asStringMap(*kinds)) {
                done();
                reportTo(reject, 0);
                return dispatchOptionKindsAction();
            }
            dispatchOptionKindsAction();
            // Both results travel in one map, so the resolved action carries the new list and its
            // option kinds together.
            reportTo(resolve, QVariantMap{{kContent, *content}, {QStringLiteral("OptionKinds"), *kinds}});
            done();
        };
        auto onError = [reject, done](const QVXPCError& error) {
            // Code 0 is not treated as an error here. For other codes the promise is rejected
            // whatever dispatchCommunicateError returns, unlike in TypeChange.
            if (error.code == 0) return;
            done();
            dispatchCommunicateError(error, contentMainWindow());
            reportTo(reject, error.code);
        };
        std::lock_guard lock(locker());
        setLastSessionID(editBus()->editMetaData(
            objectIDs, metaInfo, resultSource, onReply, [](const QVariantMap&) {}, onError));
    });
}

// Follows the same reply pattern as the other edits, but shows its errors on the progress window
// and does not refresh the option kinds after a failure code.
ActionPtr QVFileActionCreator::reRecognise(const QStringList& objectIDs, int recogniselanguage, int type,
                                           bool bDoSearchablePDF, int ombraOCR) {
    return filesPromise(QVFileActionType::reRecogniseStatus, [=](const PromiseAction::Callback&,
                                                                 const PromiseAction::Callback& resolve,
                                                                 const PromiseAction::Callback& reject) {
        auto onReply = [resolve, reject](const QVariantMap& reply) {
            const Reply r = readReply(reply);
            if (!r.code) {
                showMalformed(On::ProgressWindow);
                return reportTo(reject, -1);
            }
            if (*r.code != 0) {
                if (!r.session)
                    showMalformed(On::ProgressWindow);
                else
                    showFailure(On::ProgressWindow, *r.code, *r.session, endProgressWindow);
                return reportTo(reject, *r.code);
            }
            const QVariant files = listAt(reply, "RECOGNISE_FILES");
            if (!files.isValid()) {
                showMalformed(On::ProgressWindow);
                return reportTo(reject, 0);
            }
            const auto kinds = mergeOptionKinds(files);
            // Here the kinds come first and the content is merged only if they form a map. A
            // content value therefore implies a usable kinds value, which is why testing content
            // alone is enough before *kinds is read below.
            const auto content = kinds && asStringMap(*kinds)
                                     ? mergeFilesArraywithFilter(files, kContent, true)
                                     : std::nullopt;
            if (!content) {
                reportTo(reject, 0);
                return dispatchOptionKindsAction();
            }
            reportTo(resolve, QVariantMap{{kContent, *content}, {QStringLiteral("OptionKinds"), *kinds}});
            dispatchOptionKindsAction();
        };
        auto onError = [reject](const QVXPCError& error) {
            if (dispatchCommunicateError(error, progressWindow())) reportTo(reject, error.code);
        };
        std::lock_guard lock(locker());
        setLastSessionID(editBus()->reRecognise(objectIDs, recogniselanguage, type, bDoSearchablePDF,
                                                ombraOCR, onReply, onError));
    });
}

} // namespace qv::dazu
