// The file operations of the main window: import, move, copy, trash, delete from the trash,
// rename, return from the trash, favourite and data sync.
#include "dazu/state/ChangeFilter.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/FileReducer.h"
#include "dazu/state/MainWindowServices.h"
#include "dazu/state/OptionKindActions.h"
#include "dazu/state/StateBus.h"

#include "QVDBManager/AttributeKey.h"
#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/defaults/Defaults.h"

#include <cstdio>

namespace qv::dazu {

using redux::ActionPtr;
using redux::PromiseAction;
using Op = FileRequest::Op;

namespace {

constexpr int TskErr_ContentFileNotFound = TskErr::ContentFileNotFound;

// How each operation reads and answers its reply.
struct Member {
    QVFileActionType type;
    // The reply key whose list is fed to the merge filter. Rename answers under "METAS", the other
    // operations under "FILES".
    const char* resultKey = "FILES";
    bool withAI = true;
    bool partialResult = true; // a failure reply's change set is merged
    bool notShownSessions = false;
    bool rejectAfterShown = false; // a second report with the code after the error is shown
    bool onMainWindow = false;     // favourite and data sync
    enum class Extras { None, Added, Removed, Trash } extras = Extras::None;
};

// The initialisers are positional, so they follow the field order of Member: type, resultKey,
// withAI, partialResult, notShownSessions, rejectAfterShown, onMainWindow, extras. Moving a field
// or adding one in the middle changes the meaning of these rows without a compile error, as most
// fields are bool. For example, rename reads as "METAS", withAI true, partialResult false,
// notShownSessions false, rejectAfterShown true, with the rest at their defaults.
Member memberFor(Op op) {
    using E = Member::Extras;
    switch (op) {
    case Op::importFiles:
        return {QVFileActionType::add, "FILES", true, true, true, false, false, E::Added};
    case Op::move:
        return {QVFileActionType::move};
    case Op::copy:
        return {QVFileActionType::copy, "FILES", true, true, false, false, false, E::Added};
    case Op::moveToTrash:
        return {QVFileActionType::remove, "FILES", false, true, false, false, false, E::Removed};
    case Op::removeTrash:
        return {QVFileActionType::removetrash, "FILES", false, true, false, true, false, E::Trash};
    case Op::returnTrash:
        return {QVFileActionType::back, "FILES", false, true, false, true, false, E::Trash};
    case Op::rename:
        return {QVFileActionType::rename, "METAS", true, false, false, true};
    case Op::favorite:
        return {QVFileActionType::favorite, "FILES", true, false, false, true, true};
    case Op::dataSync:
        return {QVFileActionType::datasync, "FILES", true, false, false, true, true};
    }
    // Reached only by a value that has no case above; it is then handled like a move.
    return {QVFileActionType::move};
}

// Guards the list below. notShownSessions() hands out a bare reference, so a caller has to hold
// this mutex for as long as it uses the list.
std::mutex& notShownMutex() {
    static std::mutex m;
    return m;
}
QStringList& notShownSessions() {
    static QStringList l;
    return l;
}
// Looks up and consumes in one locked step. removeOne drops a single occurrence, so a session
// registered twice silences two failures, and an unknown session returns false and changes
// nothing.
bool takeNotShown(const QString& session) {
    std::lock_guard lock(notShownMutex());
    return notShownSessions().removeOne(session);
}

void hideProgressIndicator() {
    auto store = redux::QVStore::shared();
    if (!store) return;
    // An exception from the dispatch ends here, so the reply handler that called this still goes
    // on to its remaining steps.
    try {
        store->dispatch(redux::makeAction<redux::BaseAction>(toString(QVFileActionType::UpdateProShowStatus),
                                                             QLatin1String(SliceKey::Files)));
    } catch (...) {
        std::printf("Failed to dispatch!\n");
    }
}

// Missing or mistyped data gives an empty list instead of an error. Entries without a string id
// are skipped, so the result can be shorter than the change set's list.
QStringList objectIds(const QVariant& changeSet, const char* key) {
    QStringList out;
    for (const QVariant& c :
         asListOfMaps(asStringMap(changeSet).value_or(QVariantMap()).value(QLatin1String(key)))
             .value_or(QVariantList()))
        if (const QVariant id = c.toMap().value(db::QVItemAttributeKey::objectIdKey.key());
            id.typeId() == QMetaType::QString)
            out << id.toString();
    return out;
}

void post(const char* name, const QStringList& ids) {
    NotificationCenter::defaultCenter().post(QLatin1String(name), nullptr, {{QStringLiteral("object"), ids}});
}

void setSelection(const QStringList& ids) {
    Defaults::standard()->setValue(QLatin1String(DefaultsKey::SelectedContents), ids);
}

// The side states kept in step after a success (`changeSet` absent) or a partial result.
void applyExtras(const Member& m, const QStringList& requested, const std::optional<QVariant>& partial,
                 const QVariant& changeSet) {
    using E = Member::Extras;
    // `partial` selects the path: nullopt means the whole request succeeded, a value means that
    // only part of it did. `changeSet` is filled in both cases.
    switch (m.extras) {
    case E::None:
        return;
    case E::Added:
        if (asListOfMaps(
                asStringMap(changeSet).value_or(QVariantMap()).value(QLatin1String(ChangeKey::Inserted))))
            post("addfilesSetToSave", objectIds(changeSet, ChangeKey::Inserted));
        return;
    case E::Removed:
    case E::Trash: {
        // Ids that stay selected. After a full success nothing is added, so the stored selection
        // becomes empty.
        QStringList kept;
        if (partial) {
            // Without a list of deletions it is unknown what was done, so the selection is left as
            // it was.
            if (!asListOfMaps(
                    asStringMap(changeSet).value_or(QVariantMap()).value(QLatin1String(ChangeKey::Deleted))))
                return;
            const QStringList deleted = objectIds(changeSet, ChangeKey::Deleted);
            // Only a move to the trash touches the pasteboard and the open-files history; the
            // operations on files already in the trash change just the selection.
            if (m.extras == E::Removed && !deleted.isEmpty()) {
                QVHFileListCommonCtl::deleteFilesFromPasteBoard(deleted);
                post("deleteOpenFilesHistory", deleted);
            }
            // Requested ids that were not deleted remain selected. With a, b and c requested and a
            // and c reported as deleted, the selection becomes b.
            for (const QString& id : requested)
                if (!deleted.contains(id)) kept << id;
        } else if (m.extras == E::Removed) {
            QVHFileListCommonCtl::deleteFilesFromPasteBoard(requested);
            post("deleteOpenFilesHistory", requested);
        }
        setSelection(kept);
        return;
    }
    }
}

// Builds the promise action shared by all the creators below. Nothing is sent here: the request
// goes out when the promise runs, and the bus callbacks then turn its messages into progress,
// resolve or reject reports. The callbacks capture the request and its Member row by value,
// because they can run after this function has returned.
ActionPtr operation(const FileRequest& request) {
    const Member m = memberFor(request.op);
    auto promise = [request, m](const PromiseAction::Callback& progress,
                                const PromiseAction::Callback& resolve,
                                const PromiseAction::Callback& reject) {
        // The request's own session id, kept before any message of it is handled.
        auto own = std::make_shared<QString>();
        auto ownMutex = std::make_shared<std::mutex>();
        auto ownID = [own, ownMutex] {
            std::lock_guard lock(*ownMutex);
            return *own;
        };
        // Favourite and data sync show on the main window, the others on the progress window.
        auto show = [m](int code, const QString& session, RecoveryAttempter recovery = endProgressWindow,
                        QVHErrorInfo::AlertStyle style = QVHErrorInfo::AlertStyle::warning) {
            dispatchTaskErrorActionForWindow(m.onMainWindow ? contentMainWindow() : progressWindow(), code,
                                             session, std::move(recovery), style);
        };
        auto onReply = [m, request, resolve, reject, show](const QVariantMap& reply) {
            const auto code = asInteger(reply.value(QLatin1String(ReplyKey::ErrorCode)));
            if (!code) {
                show(QVH_UI_OtherError, QString());
                return reportTo(reject, -1);
            }
            const QVariant result = reply.value(QLatin1String(m.resultKey));
            if (*code == 0) {
                // Code 0 alone is not enough: without a result list there is nothing to merge, so
                // the reply is shown as an error and rejected.
                if (result.typeId() != QMetaType::QVariantList) {
                    show(QVH_UI_OtherError, QString());
                    return reportTo(reject, 0);
                }
                const auto changeSet = mergeFilesArraywithFilter(result, QStringLiteral("Content"), m.withAI);
                if (!changeSet) {
                    // When the filter gives no change set, favourite and data sync still count as
                    // done. They resolve with an invalid QVariant, for which the reducer only
                    // clears isfetching.
                    if (m.onMainWindow) return reportTo(resolve, QVariant());
                    reportTo(reject, 0);
                    // The reducer's Rejected branch leaves isShowProgress set for operations such
                    // as move and copy, so the indicator needs its own action to go away.
                    hideProgressIndicator();
                    dispatchOptionKindsAction();
                    return;
                }
                reportTo(resolve, *changeSet);
                applyExtras(m, request.items, std::nullopt, *changeSet);
                dispatchOptionKindsAction();
                return;
            }
            // A failure of an operation that may have done part of its work reports what it did
            // (or the code) first; the reports below follow the error's display.
            if (m.partialResult) {
                const auto changeSet =
                    result.typeId() == QMetaType::QVariantList
                        ? mergeFilesArraywithFilter(result, QStringLiteral("Content"), m.withAI)
                        : std::nullopt;
                if (changeSet) {
                    // The rejection carries the change set itself, not the code, and the reducer
                    // merges it as it would a success. If five files were to be moved and three
                    // were before the error, the list still shows those three in their new place.
                    reportTo(reject, *changeSet);
                    applyExtras(m, request.items, changeSet, *changeSet);
                    dispatchOptionKindsAction();
                } else {
                    reportTo(reject, *code);
                }
            }
            const QVariant session = reply.value(QLatin1String(ReplyKey::SessionID));
            if (session.typeId() != QMetaType::QString) {
                show(QVH_UI_OtherError, QString());
                return reportTo(reject, *code);
            }
            // Only import sets notShownSessions. A registered session is used up here and its
            // error is not displayed, but the caller still gets the code.
            if (m.notShownSessions && takeNotShown(session.toString())) return reportTo(reject, *code);
            const int c = static_cast<int>(*code);
            const bool known = isQVHErrorCode(c);
            // A code outside the known set is shown as the general error, and it is rejected
            // whatever rejectAfterShown says.
            if (!known) {
                show(QVH_UI_OtherError, QString());
                return reportTo(reject, *code);
            }
            if (c == TskErr_ContentFileNotFound)
                show(c, session.toString(), confirmMsgCancel, QVHErrorInfo::AlertStyle::critical);
            else
                show(c, session.toString());
            // For rename, favourite and data sync this is the first and only report of a known
            // failure, since they skip the partial-result block. For the two trash operations it
            // follows the report made there.
            if (m.rejectAfterShown) reportTo(reject, *code);
        };
        // Progress of favourite and data sync is dropped. For the others the message is copied and
        // stamped with this request's session id, replacing one already in it, before it reaches
        // the reducer's progressInfo.
        auto onProgress = [m, progress, ownID](const QVariantMap& message) {
            if (m.onMainWindow) return;
            QVariantMap stamped = message;
            stamped.insert(QLatin1String(ReplyKey::SessionID), ownID());
            reportTo(progress, stamped, "error");
        };
        auto onError = [m, reject](const QVXPCError& error) {
            // The promise is rejected only if dispatchCommunicateError returns true; otherwise
            // this handler reports nothing.
            if (dispatchCommunicateError(error, m.onMainWindow ? contentMainWindow() : progressWindow()))
                reportTo(reject, error.code);
        };
        // The lock is held while the request is sent, so a progress message arriving on another
        // thread waits in ownID() until the id is stored. The mutex is not recursive, so the bus
        // must not deliver progress on this same thread before fileOperation returns.
        std::lock_guard lock(*ownMutex);
        *own = stateBus()->fileOperation(request, onReply, onProgress, onError);
        // Taken while ownMutex is still held. Code that needs both locks has to take them in this
        // order, or two threads could block each other.
        std::lock_guard creators(QVFileActionCreator::locker());
        QVFileActionCreator::setLastSessionID(*own);
    };
    return redux::makeAction<PromiseAction>(toString(m.type), QLatin1String(SliceKey::Files), QVariant(),
                                            QVariant(), false, promise);
}

// `flag` has a meaning per operation: for moveToTrash it is bDelSyncFiles, for favourite and data
// sync the new on or off value. The other operations leave it false.
FileRequest make(Op op, QStringList items, QString folder = {}, QList<int> options = {}, bool flag = false,
                 QString title = {}) {
    FileRequest r;
    r.op = op;
    r.items = std::move(items);
    r.folderID = std::move(folder);
    r.options = std::move(options);
    r.flag = flag;
    r.title = std::move(title);
    return r;
}

} // namespace

// Call this before the failure reply is handled, because the reply looks the session up once, at
// that moment. Only import replies consult the list.
void QVFileActionCreator::addNotShownErrorSession(const QString& sessionID) {
    std::lock_guard lock(notShownMutex());
    notShownSessions().append(sessionID);
}

// The items of an import are paths, while the other creators pass ids. This is why the Added
// branch of applyExtras takes its ids from the change set and not from the request.
ActionPtr QVFileActionCreator::add(const QStringList& paths, const QString& folderID,
                                   const QList<int>& option) {
    return operation(make(Op::importFiles, paths, folderID, option));
}
ActionPtr QVFileActionCreator::move(const QStringList& ids, const QString& folderID,
                                    const QList<int>& option) {
    return operation(make(Op::move, ids, folderID, option));
}
ActionPtr QVFileActionCreator::copy(const QStringList& ids, const QString& folderID,
                                    const QList<int>& option) {
    return operation(make(Op::copy, ids, folderID, option));
}
// An absent bDelSyncFiles is sent as false.
ActionPtr QVFileActionCreator::remove(const QStringList& ids, std::optional<bool> bDelSyncFiles) {
    return operation(make(Op::moveToTrash, ids, {}, {}, bDelSyncFiles.value_or(false)));
}
ActionPtr QVFileActionCreator::removetrash(const QStringList& ids) {
    return operation(make(Op::removeTrash, ids));
}
ActionPtr QVFileActionCreator::rename(const QString& id, const QString& title) {
    return operation(make(Op::rename, {id}, {}, {}, false, title));
}
ActionPtr QVFileActionCreator::back(const QStringList& ids, const QList<int>& option) {
    return operation(make(Op::returnTrash, ids, {}, option));
}
ActionPtr QVFileActionCreator::favorite(const QStringList& ids, bool isfavorite) {
    return operation(make(Op::favorite, ids, {}, {}, isfavorite));
}
ActionPtr QVFileActionCreator::dataSync(const QStringList& ids, bool bdataSync) {
    return operation(make(Op::dataSync, ids, {}, {}, bdataSync));
}

} // namespace qv::dazu
