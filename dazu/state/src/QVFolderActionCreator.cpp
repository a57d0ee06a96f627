// The folder action creators: one request to the registration engine each, its reply turned into
// the status reports of the action the creator returns.
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/MainWindowServices.h"
#include "dazu/state/OptionKindActions.h"
#include "dazu/state/QVFolderActionTypes.h"
#include "dazu/state/TaskErrors.h"

#include "QVDBManager/ContentQuery.h"
#include "QVDispatch/SerialQueue.h"
#include "QVReduxKit/SharedStore.h"

#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace qv::dazu {

using redux::ActionPtr;
using redux::ActionStatus;
using redux::PromiseAction;
using Callback = PromiseAction::Callback;
using Done = std::function<void()>;
using Failure = std::function<void(bool)>;

namespace {

// importUserData resolves on this code just as it does on 0, and tells the two apart by the last
// element of its payload: true for 46, false for 0.
constexpr int TskErr_ImportDiskFull = 46;

// The slice key of each action made here, also of the status reports that
// changeFolderExpandedState dispatches by itself.
const QString kFolders = QLatin1String(SliceKey::Folders);
QString rk(const char* k) {
    return QLatin1String(k);
}

// State shared by all requests of the process. The mutex guards both fields, so they are read and
// written through the functions below or the class's static methods, which hold the lock just long
// enough to copy.
struct CreatorState {
    std::mutex mutex;
    QString strSessionID;
    QVFolderActionHooks hooks;
};
// A function-local static is built on first use, and C++ makes that first use thread-safe, so no
// start-up order matters for it.
CreatorState& creatorState() {
    static CreatorState s;
    return s;
}
// Returns a copy, so a hook runs after the lock is released. The mutex is not recursive: a hook
// called under it that used strSessionID() or setHooks() would deadlock.
QVFolderActionHooks hooks() {
    std::lock_guard lock(creatorState().mutex);
    return creatorState().hooks;
}
// Keeps one id for the whole process. With two progress requests under way, the one sent last
// wins; the handlers of the earlier one still find their own id in OwnSession.
void setSessionID(const QString& id) {
    std::lock_guard lock(creatorState().mutex);
    creatorState().strSessionID = id;
}

// A request's own session id, set while the request is sent; its handlers wait for it.
struct OwnSession {
    // Recursive because send() holds it during the whole bus call. If the bus called a handler on
    // the same thread before returning, a plain mutex would deadlock in get(); this one lets get()
    // return the id that is not yet set.
    std::recursive_mutex mutex;
    QString id;
    // From another thread this blocks until send() has stored the id, so a message that overtakes
    // the return of the bus call is not stamped with an empty id.
    QString get() {
        std::lock_guard lock(mutex);
        return id;
    }
};
using Own = std::shared_ptr<OwnSession>;

// The window an alert is shown on: the main window, the shared progress window or the
// import/export progress window (the same controller's window until that one exists).
QObject* windowOf(FolderAlertWindow w) {
    return w == FolderAlertWindow::main ? nullptr : progressWindow();
}

// A task error with an OK button on the window.
void showTaskError(qint64 code, FolderAlertWindow w) {
    // The main window has a call of its own without a window argument, so the null that windowOf
    // gives for it is not passed on to the other call.
    if (w == FolderAlertWindow::main) return dispatchTaskErrorAction(int(code), QString());
    dispatchTaskErrorActionForWindow(windowOf(w), int(code), QString());
}

// The Error slice's report of a bus failure.
void showBusFailure(int code, FolderAlertWindow w) {
    // Without a shared store there is no Error slice to report to, so the failure is dropped here;
    // the caller's reject still follows.
    if (!redux::QVStore::shared()) return;
    QVHErrorInfo info;
    info.parwindow = windowOf(w);
    info.errorCode = code;
    info.alertStyle = QVHErrorInfo::AlertStyle::informational;
    dispatchToShared(QVHErrorActionCreator::setError(info));
}

// A report whose dispatch fails: false.
bool tryReport(const Callback& callback, const QVariant& value) {
    // Stops every exception at this point, so that none travels back into the bus that called the
    // handler. Callers that must react to a failed dispatch, such as settle, use the returned
    // bool.
    try {
        callback(value);
        return true;
    } catch (...) {
        return false;
    }
}
// For reports whose failure changes nothing afterwards: the text, if given, goes to standard
// output; without a text a failed dispatch passes silently.
void report(const Callback& callback, const QVariant& value, const char* failure = nullptr) {
    if (!tryReport(callback, value) && failure) {
        std::fputs(failure, stdout);
        std::fputc('\n', stdout);
    }
}

// An empty result means that the reply has no usable code, which differs from 0, the success.
// Comparing the optional with 0 is false when it is empty, so `code == 0` needs no extra check.
std::optional<qint64> errorCode(const QVariantMap& reply) {
    return asInteger(reply.value(rk(ReplyKey::ErrorCode)));
}

// Progress relayed to the store, stamped with the request's own session id.
FolderBus::MessageHandler relay(const Callback& progress, const Own& own) {
    // Holds the session by shared pointer, since progress messages arrive after the creator's
    // function has returned. The message is const, so the id goes into a copy, where it replaces a
    // session id that the message already had.
    return [progress, own](const QVariantMap& message) {
        QVariantMap stamped = message;
        stamped.insert(rk(ReplyKey::SessionID), own->get());
        report(progress, stamped, "error");
    };
}

// The bus failure: completion, failure, the Error slice's report, then the reject.
FolderBus::CommunicateError busFailure(const Callback& reject, Done done = {}, Failure failure = {},
                                       FolderAlertWindow w = FolderAlertWindow::main) {
    // Code 0 is no failure: nothing is called for it, neither completion nor reject. The creators
    // in this file leave `w` at main, so a bus failure is shown on the main window even where
    // reply errors go to the progress window.
    return [reject, done, failure, w](const QVXPCError& e) {
        if (e.code == 0) return;
        if (done) done();
        if (failure) failure(true);
        showBusFailure(e.code, w);
        report(reject, e.code);
    };
}

// Sends with the session id kept for the handlers; `progress` requests store it as the last one.
template <class Send> void send(const Own& own, bool progress, Send&& sendRequest) {
    // The lock is held across the call and the assignment. Released earlier, a handler on another
    // thread could read the id before it was stored.
    std::lock_guard lock(own->mutex);
    own->id = sendRequest();
    // Takes the creator state's lock while this request's lock is held. Code that needs both must
    // keep that order; nothing here takes them the other way round.
    if (progress) setSessionID(own->id);
}

// Builds an action whose function does the work later, when the promise is run; creating the
// action sends no request.
ActionPtr promiseAction(QVFolderActionType type, PromiseAction::PromiseFunction promise) {
    return redux::makeAction<PromiseAction>(toString(type), kFolders, QVariant(), QVariant(), false,
                                            std::move(promise));
}

QVariant changeList(const QVariantMap& changeSet) {
    return QVFolderActionCreator::resultFoldersWantToChange(changeSet);
}
// Not an empty list but the three usual entries, each with an empty list, so a reducer reads it
// like any other change list.
QVariant emptyChangeList() {
    return changeList(QVariantMap());
}

// The reply's contents changes merged into the Files slice.
void registerFiles(const QVariant& files) {
    // A reply without the entry gives an invalid QVariant, which fails this test, so callers may
    // pass the looked-up value unchecked.
    if (files.typeId() == QMetaType::QVariantList)
        dispatchToShared(QVFileActionCreator::registerWithUpdateFolder(files, true));
}
// The object ids of the contents the reply lists as updated.
QStringList updatedContentIds(const QVariant& files) {
    QStringList ids;
    // Walks entry, "Content", updated list, object id. A level that is missing or has the wrong
    // type adds nothing instead of failing. For example, one entry whose updated list holds the
    // ids "a" and the number 7 gives just "a", because ids that are not strings are dropped.
    for (const QVariant& entry : asListOfMaps(files).value_or(QVariantList())) {
        const auto content = asStringMap(entry.toMap().value(QStringLiteral("Content")));
        if (!content) continue;
        for (const QVariant& c :
             asListOfMaps(content->value(rk(ChangeKey::Updated))).value_or(QVariantList()))
            if (const QVariant id = c.toMap().value(QLatin1String(QVSidebarItemKey::objectID));
                id.typeId() == QMetaType::QString)
                ids << id.toString();
    }
    return ids;
}
void clearPasteboard(const QVariant& files) {
    const QStringList ids = updatedContentIds(files);
    // With no updated contents neither the hook nor the built-in call runs, so the pasteboard is
    // left alone.
    if (ids.isEmpty()) return;
    // An installed hook replaces the built-in call, it does not run in addition to it. The same
    // holds for the two functions below.
    if (auto remove = hooks().deleteFilesFromPasteBoard)
        remove(ids);
    else
        QVHFileListCommonCtl::deleteFilesFromPasteBoard(ids);
}
void reloadOptionKinds() {
    if (auto reload = hooks().reloadOptionKinds)
        reload();
    else
        dispatchOptionKindsAction();
}
// Just the hook learns which window is meant; the built-in call gets no window. The call must stay
// qualified: inside this unnamed namespace the bare name would find this function itself.
void endProgressWindow(FolderAlertWindow w) {
    if (auto end = hooks().endProgressWindow)
        end(w);
    else
        qv::dazu::endProgressWindow(std::nullopt);
}

// The usual ends of a reply: a malformed one shows error 61 and rejects with -1; an error code
// shows its task error when it has one and rejects with the code.
void malformed(const Callback& reject, FolderAlertWindow w) {
    showTaskError(QVH_UI_OtherError, w);
    report(reject, -1);
}
void failed(const Callback& reject, qint64 code, FolderAlertWindow w) {
    // A code that isQVHErrorCode does not accept is rejected without an alert, so the reject is
    // then the one sign of the error.
    if (isQVHErrorCode(code)) showTaskError(code, w);
    report(reject, code);
}

// The end of a reply whose success resolves with `payload` (absent when the reply does not fit):
// on success the completion, then failure(false); otherwise the completion, failure(true), then
// the code's task error or error 61. A resolve that fails counts as a reply that does not fit.
void settle(const QVariantMap& reply, const std::optional<QVariant>& payload, const Done& done,
            const Failure& failure, const Callback& resolve, const Callback& reject, FolderAlertWindow w) {
    const auto code = errorCode(reply);
    // The order of the conditions matters: resolve runs when the code is 0 and a payload exists,
    // and not otherwise. The completion comes after it, so when `done` runs the fulfilled report
    // has already been dispatched.
    if (code == 0 && payload && tryReport(resolve, *payload)) {
        if (done) done();
        if (failure) failure(false);
        return;
    }
    // Reached for an error code, a missing code, a missing payload or a resolve that threw. The
    // completion runs here too, so each path through settle calls it exactly once.
    if (done) done();
    if (failure) failure(true);
    // A code of 0 falls through to malformed. For example, a reply with code 0 but no payload
    // gives done, failure(true), error 61 and reject(-1), while code 5 ends in failed with
    // reject(5).
    if (code && *code != 0) return failed(reject, *code, w);
    malformed(reject, w);
}

} // namespace

// The id of the last request sent with the `progress` flag. Loading, creating, renaming and
// ordering folders leave it as it was, and it is empty until a first such request is sent.
QString QVFolderActionCreator::strSessionID() {
    std::lock_guard lock(creatorState().mutex);
    return creatorState().strSessionID;
}

// Replaces the whole set of hooks. They are read at the moment of use, so requests already under
// way follow the new set, and a member left empty means the built-in call.
void QVFolderActionCreator::setHooks(QVFolderActionHooks h) {
    std::lock_guard lock(creatorState().mutex);
    creatorState().hooks = std::move(h);
}

QVariantList QVFolderActionCreator::resultFoldersWantToChange(const QVariantMap& dicFolders) {
    QVariantList out;
    // The result has three maps of one key each, in this fixed order, whatever the input holds. A
    // change set with two inserted folders and nothing else gives a list of two under the first
    // key and empty lists under the other two. A value that is not a list of maps counts as empty.
    for (const char* k : {ChangeKey::Inserted, ChangeKey::Deleted, ChangeKey::Updated})
        out << QVariantMap{{rk(k), asListOfMaps(dicFolders.value(rk(k))).value_or(QVariantList())}};
    return out;
}

// Without `onFailure` the alerts are shown here; with it the caller gets the kind and the code,
// and no alert is shown here. In both cases the action still ends with a reject.
ActionPtr QVFolderActionCreator::loadInitState(std::function<void(const FolderLoadFailure&)> onFailure) {
    return promiseAction(
        QVFolderActionType::loadInitState,
        [onFailure](const Callback&, const Callback& resolve, const Callback& reject) {
            const auto w = FolderAlertWindow::main;
            using Kind = FolderLoadFailure::Kind;
            // The caller that takes the failure shows it; otherwise the usual ends.
            auto fail = [onFailure, reject, w](Kind kind, qint64 code) {
                if (!onFailure)
                    return kind == Kind::taskError ? failed(reject, code, w) : malformed(reject, w);
                onFailure(FolderLoadFailure{kind, code});
                // The two receivers get different values for a malformed reply: onFailure sees
                // QVH_UI_OtherError, the reject carries -1. For a task error both get the engine's
                // code.
                report(reject, kind == Kind::malformed ? -1 : code);
            };
            auto own = std::make_shared<OwnSession>();
            auto onReply = [resolve, fail](const QVariantMap& reply) {
                const auto code = errorCode(reply);
                if (!code) return fail(Kind::malformed, QVH_UI_OtherError);
                if (*code != 0) return fail(Kind::taskError, *code);
                const QVariant folders = reply.value(QStringLiteral("FOLDERS"));
                // An empty list is treated like a missing one: the initial state cannot be loaded
                // without a single folder. The delete and move replies, by contrast, accept an
                // empty list as a normal end.
                if (folders.typeId() != QMetaType::QVariantList || folders.toList().isEmpty())
                    return fail(Kind::malformed, QVH_UI_OtherError);
                // A resolve that throws turns into a failure, so the caller hears of it even
                // though the reply itself was good.
                if (!tryReport(resolve, folders)) fail(Kind::malformed, QVH_UI_OtherError);
            };
            FolderBus::CommunicateError onError = busFailure(reject);
            // Replaces the default handler entirely, since that one would also write to the Error
            // slice, and the caller shows the failure itself.
            if (onFailure)
                onError = [onFailure, reject](const QVXPCError& e) {
                    if (e.code == 0) return;
                    onFailure(FolderLoadFailure{Kind::notAnswered, e.code});
                    report(reject, e.code);
                };
            // The lambda may capture by reference because send() runs it before returning; the
            // handlers run later and therefore hold copies.
            send(own, false, [&] { return folderBus()->initFolder(onReply, onError); });
        });
}

// The payload is the pair of folder id and "FOLDERS" value, so the reducer knows whose children
// arrived. `done` is handed to both the reply and the bus failure handler, as either of them can
// be the one that ends the request.
ActionPtr QVFolderActionCreator::loadChidren(const QString& folderID, Done done) {
    return promiseAction(
        QVFolderActionType::loadChidren,
        [folderID, done](const Callback&, const Callback& resolve, const Callback& reject) {
            const auto w = FolderAlertWindow::main;
            auto own = std::make_shared<OwnSession>();
            auto onReply = [folderID, done, resolve, reject, w](const QVariantMap& reply) {
                const QVariant folders = reply.value(QStringLiteral("FOLDERS"));
                // Any valid "FOLDERS" value is passed on without a look at its type; just a reply
                // without the entry counts as malformed.
                settle(reply,
                       folders.isValid() ? std::optional<QVariant>(QVariantList{folderID, folders})
                                         : std::nullopt,
                       done, {}, resolve, reject, w);
            };
            send(own, false,
                 [&] { return folderBus()->searchFloder(folderID, onReply, busFailure(reject, done)); });
        });
}

// Resolves with the parent id, `under`, followed by the change list, not with the new folder
// alone.
ActionPtr QVFolderActionCreator::create(const QString& name, const QString& under, Done done) {
    return promiseAction(
        QVFolderActionType::create,
        [name, under, done](const Callback&, const Callback& resolve, const Callback& reject) {
            const auto w = FolderAlertWindow::main;
            auto own = std::make_shared<OwnSession>();
            auto onReply = [under, done, resolve, reject, w](const QVariantMap& reply) {
                // Both levels, "FOLDER" and its changes, must be maps. If one is missing `changes`
                // stays empty and settle ends the request as malformed, even with code 0.
                const auto folder = asStringMap(reply.value(QStringLiteral("FOLDER")));
                const auto changes =
                    folder ? asStringMap(folder->value(rk(FolderKey::folderChanges))) : std::nullopt;
                settle(reply,
                       changes ? std::optional<QVariant>(QVariantList{under, changeList(*changes)})
                               : std::nullopt,
                       done, {}, resolve, reject, w);
            };
            send(own, false, [&] {
                return folderBus()->addFolder(name, under, AddFolderOption::SameError, onReply,
                                              busFailure(reject, done));
            });
        });
}

// Runs its own sequence instead of settle, because an error reply and a reply without folders also
// carry work to do: file changes to merge, pasteboard entries to drop and option kinds to reload.
ActionPtr QVFolderActionCreator::remove(const QString& at, bool isSelectedChanged,
                                        std::optional<bool> bDelSyncFiles) {
    return promiseAction(QVFolderActionType::remove, [at, isSelectedChanged, bDelSyncFiles](
                                                         const Callback& progress, const Callback& resolve,
                                                         const Callback& reject) {
        const auto w = FolderAlertWindow::progress;
        auto own = std::make_shared<OwnSession>();
        auto onReply = [isSelectedChanged, resolve, reject, w](const QVariantMap& reply) {
            const auto code = errorCode(reply);
            if (!code) return malformed(reject, w);
            const QVariant files = reply.value(rk(ReplyKey::Files));
            // An error reply can still list contents that were changed before the error. These are
            // merged first, so that the Files slice and the pasteboard match them by the time the
            // reject arrives.
            if (*code != 0) {
                registerFiles(files);
                clearPasteboard(files);
                reloadOptionKinds();
                return failed(reject, *code, w);
            }
            const QVariant folders = reply.value(QStringLiteral("FOLDERS"));
            // A missing "FOLDERS" is an error, an empty one is not; this test has to come before
            // the test for empty.
            if (folders.typeId() != QMetaType::QVariantList) return malformed(reject, w);
            if (folders.toList().isEmpty()) {
                // Only files were removed: the slice still hears the end, so its progress ends.
                registerFiles(files);
                clearPasteboard(files);
                reloadOptionKinds();
                endProgressWindow(w);
                report(resolve, emptyChangeList());
                return;
            }
            // The request names a single folder, so the first entry is the one that is read;
            // further entries would be ignored.
            const auto first = asStringMap(folders.toList().first());
            const auto changes =
                first ? asStringMap(first->value(rk(FolderKey::folderChanges))) : std::nullopt;
            if (!changes) return malformed(reject, w);
            // With `isSelectedChanged` set the file changes are not merged on this path. The two
            // earlier branches, the error and the empty folder list, merge them regardless of the
            // flag.
            if (!isSelectedChanged) registerFiles(files);
            // No return after the failure: the pasteboard and the option kinds must follow the
            // removal even if the report of it could not be dispatched.
            if (!tryReport(resolve, changeList(*changes))) malformed(reject, w);
            clearPasteboard(files);
            reloadOptionKinds();
        };
        send(own, true, [&] {
            // An absent `bDelSyncFiles` is sent as false.
            return folderBus()->moveToTrashFloder({at}, bDelSyncFiles.value_or(false), onReply,
                                                  relay(progress, own), busFailure(reject));
        });
    });
}

// Passes both callbacks to settle and to the bus failure handler, so `failure` is told false on
// success and true on any other end, each time after `done`.
ActionPtr QVFolderActionCreator::rename(const QString& to, const QString& at, const QString&, Failure failure,
                                        Done done) {
    return promiseAction(
        QVFolderActionType::rename,
        [to, at, failure, done](const Callback&, const Callback& resolve, const Callback& reject) {
            const auto w = FolderAlertWindow::main;
            auto own = std::make_shared<OwnSession>();
            auto onReply = [done, failure, resolve, reject, w](const QVariantMap& reply) {
                const auto folder = asStringMap(reply.value(QStringLiteral("FOLDER")));
                std::optional<QVariantMap> changes;
                if (folder) {
                    // A plain folder's changes come first; the alias changes are read when those
                    // are absent. A reply with both therefore uses the plain ones.
                    changes = asStringMap(folder->value(rk(FolderKey::folderChanges)));
                    if (!changes) changes = asStringMap(folder->value(rk(FolderKey::folderAliasChanges)));
                }
                // The payload is a list of one element, which is itself the change list of three
                // entries. remove resolves with the three entries directly, so the two payloads
                // are not interchangeable.
                settle(reply,
                       changes ? std::optional<QVariant>(QVariantList{changeList(*changes)}) : std::nullopt,
                       done, failure, resolve, reject, w);
            };
            send(own, false, [&] {
                return folderBus()->renameFolder(at, to, ReplaceFolderOption::SameError, onReply,
                                                 busFailure(reject, done, failure));
            });
        });
}

// Like remove, this handles its reply without settle, since an empty result is a normal end that
// has to close the progress window. Its resolve payload is the target folder's id followed by the
// change list.
ActionPtr QVFolderActionCreator::move(const QString& folderObjID, const QString&, const QString& into,
                                      bool isSelectedChanged, Done done) {
    return promiseAction(QVFolderActionType::move, [folderObjID, into, isSelectedChanged,
                                                    done](const Callback& progress, const Callback& resolve,
                                                          const Callback& reject) {
        const auto w = FolderAlertWindow::progress;
        auto own = std::make_shared<OwnSession>();
        auto onReply = [into, isSelectedChanged, done, resolve, reject, w](const QVariantMap& reply) {
            const auto code = errorCode(reply);
            // `shape` tells a reply that does not fit (true) from an error code of the engine
            // (false). The completion is called in here, so the paths that return through it must
            // not call `done` themselves.
            auto fail = [&](bool shape) {
                if (done) done();
                if (!shape && code) return failed(reject, *code, w);
                malformed(reject, w);
            };
            if (!code) return fail(true);
            if (*code != 0) return fail(false);
            const QVariant folders = reply.value(QStringLiteral("FOLDERS"));
            if (folders.typeId() != QMetaType::QVariantList) return fail(true);
            const QVariantList list = folders.toList();
            // An empty list is turned into an empty map so that it joins the "nothing moved"
            // branch below, together with a first entry that is an empty map. A first entry that
            // is no map at all leaves `first` empty and ends as malformed.
            const auto first =
                list.isEmpty() ? std::optional<QVariantMap>(QVariantMap()) : asStringMap(list.first());
            if (!first) return fail(true);
            if (first->isEmpty()) {
                // Nothing moved: the slice still hears the end, so its progress ends.
                if (done) done();
                endProgressWindow(w);
                report(resolve, QVariantList{into, emptyChangeList()});
                return;
            }
            const auto changes = asStringMap(first->value(rk(FolderKey::folderChanges)));
            if (!changes) return fail(true);
            // Here the "FOLDERS" list itself goes to the Files slice, whereas remove hands over
            // the reply's separate files entry.
            if (!isSelectedChanged) registerFiles(folders);
            if (!tryReport(resolve, QVariantList{into, changeList(*changes)})) return fail(true);
            // Comes after the resolve and not before, because a failed resolve goes through
            // `fail`, which calls `done` on its own; this way it runs once on either path.
            if (done) done();
        };
        send(own, true, [&] {
            return folderBus()->moveFloder({folderObjID}, into, {0}, onReply, relay(progress, own),
                                           busFailure(reject, done));
        });
    });
}

// An empty `at` stands for the whole trash: the bus then gets true and an empty id list. Otherwise
// it gets false and a list with this one id.
ActionPtr QVFolderActionCreator::removeFromTrash(const QString& at, bool is) {
    return promiseAction(QVFolderActionType::removeFromTrash,
                         [at, is](const Callback& progress, const Callback& resolve, const Callback& reject) {
                             const auto w = FolderAlertWindow::progress;
                             auto own = std::make_shared<OwnSession>();
                             auto onReply = [is, resolve, reject, w](const QVariantMap& reply) {
                                 const auto code = errorCode(reply);
                                 if (!code) return malformed(reject, w);
                                 if (*code != 0) return failed(reject, *code, w);
                                 if (is) {
                                     // Captures copies, not references: queued for the main
                                     // thread, it can run after this reply handler has returned.
                                     auto refresh = [resolve, reject, w] {
                                         auto store = redux::QVStore::shared();
                                         // The store may be gone by the time a queued refresh
                                         // runs; then there is no list left to refresh.
                                         if (!store) return;
                                         try {
                                             store->dispatch(QVFileActionCreator::searchFiles(
                                                 db::QVContentQueryPredicate::queryAllContents(true),
                                                 searchWhereType::sidebar));
                                         } catch (...) {
                                             malformed(reject, w);
                                         }
                                     };
                                     // The search is dispatched on the main thread. If the reply
                                     // arrives there, it runs before the resolve below; from
                                     // another thread it is queued, and the resolve may be
                                     // reported first.
                                     if (isMainThread())
                                         refresh();
                                     else
                                         mainQueueAsync(refresh);
                                 }
                                 // The payload is an empty list, not the empty change list with
                                 // its three entries: a reducer gets no folder changes from this
                                 // action.
                                 if (!tryReport(resolve, QVariantList())) malformed(reject, w);
                                 reloadOptionKinds();
                             };
                             send(own, true, [&] {
                                 const QStringList ids = at.isEmpty() ? QStringList() : QStringList{at};
                                 return folderBus()->removeTrash(at.isEmpty(), ids, {}, onReply,
                                                                 relay(progress, own), busFailure(reject));
                             });
                         });
}

// The reply needs no folder data. The requested order is itself the payload, so with code 0 the
// request fails only if the resolve cannot be dispatched.
ActionPtr QVFolderActionCreator::order(const QStringList& folderIDs, Done done) {
    return promiseAction(
        QVFolderActionType::order,
        [folderIDs, done](const Callback&, const Callback& resolve, const Callback& reject) {
            const auto w = FolderAlertWindow::main;
            auto own = std::make_shared<OwnSession>();
            auto onReply = [folderIDs, done, resolve, reject, w](const QVariantMap& reply) {
                settle(reply, QVariant(folderIDs), done, {}, resolve, reject, w);
            };
            send(own, false,
                 [&] { return folderBus()->orderFolder(folderIDs, onReply, busFailure(reject, done)); });
        });
}

namespace {
// "FOLDER" → "FOLDERS" → "FolderAlias" of a user-folder reply (the root form has no "FOLDERS").
std::optional<QVariantMap> userFolderChanges(const QVariantMap& reply, bool throughFolders) {
    // Each step needs a map at its key, and the first that lacks one ends the walk with an empty
    // result. Callers can thus treat a missing folder and missing changes alike.
    auto folder = asStringMap(reply.value(QStringLiteral("FOLDER")));
    if (!folder) return std::nullopt;
    if (throughFolders) folder = asStringMap(folder->value(QStringLiteral("FOLDERS")));
    if (!folder) return std::nullopt;
    return asStringMap(folder->value(rk(FolderKey::folderAliasChanges)));
}
// In these replies the files lie inside "FOLDER", not at the top level as in the reply to remove.
// Without that map the result is an invalid QVariant, which registerFiles ignores.
QVariant userFolderFiles(const QVariantMap& reply) {
    return asStringMap(reply.value(QStringLiteral("FOLDER")))
        .value_or(QVariantMap())
        .value(rk(ReplyKey::Files));
}
} // namespace

// A reply can be a success, a failure, or an error with a partial result, and that third case is
// why settle is not used. The payload has the change list first and the path second, the reverse
// of create, where the id comes first.
ActionPtr QVFolderActionCreator::createUserFolder(const QString& urlPath, Failure failure) {
    return promiseAction(
        QVFolderActionType::createUserFolder,
        [urlPath, failure](const Callback& progress, const Callback& resolve, const Callback& reject) {
            const auto w = FolderAlertWindow::progress;
            auto own = std::make_shared<OwnSession>();
            auto onReply = [urlPath, failure, resolve, reject, w](const QVariantMap& reply) {
                // Used when the code is missing, when a success has no changes, and when the
                // resolve throws. It shows the alert before calling `failure`; settle does it the
                // other way round.
                auto fail = [&] {
                    showTaskError(QVH_UI_OtherError, w);
                    if (failure) failure(true);
                    report(reject, -1);
                };
                const auto code = errorCode(reply);
                if (!code) return fail();
                const auto changes = userFolderChanges(reply, true);
                if (*code == 0) {
                    if (!changes) return fail();
                    // Merged before the resolve, so the Files slice already has the new contents
                    // when the folder change is reported.
                    registerFiles(userFolderFiles(reply));
                    if (!tryReport(resolve, QVariantList{changeList(*changes), urlPath})) return fail();
                    if (failure) failure(false);
                    return;
                }
                // An error with changes means that part of the folder was added: the reject then
                // carries the same list a resolve would, so the reducer can still apply it. A
                // reducer of this action must accept both a list and a plain number in a rejected
                // report.
                if (changes) {
                    registerFiles(userFolderFiles(reply));
                    report(reject, QVariantList{changeList(*changes), urlPath});
                }
                // Reports false when there was a partial result and true when there was none. With
                // changes and a known code the sequence is reject with the list, failure(false),
                // alert; without changes it is failure(true), alert, reject with the code.
                if (failure) failure(!changes);
                if (isQVHErrorCode(*code)) {
                    showTaskError(*code, w);
                    // Without a partial result the request still ends, with its code.
                    if (!changes) report(reject, *code);
                    return;
                }
                report(reject, *code);
            };
            send(own, true, [&] {
                return folderBus()->userFolderAdd(urlPath, onReply, relay(progress, own),
                                                  busFailure(reject, {}, failure));
            });
        });
}

// Shows no alert on any path: errors reach the caller through `failure` and the reject alone. That
// is why it has a handler of its own for bus failures instead of busFailure, which would write to
// the Error slice.
ActionPtr QVFolderActionCreator::createUserRootFolder(const QString& urlPath, Failure failure) {
    return promiseAction(
        QVFolderActionType::createUserRootFolder,
        [urlPath, failure](const Callback&, const Callback& resolve, const Callback& reject) {
            auto own = std::make_shared<OwnSession>();
            auto onReply = [urlPath, failure, resolve, reject](const QVariantMap& reply) {
                auto fail = [&](qint64 value) {
                    if (failure) failure(true);
                    report(reject, value);
                };
                const auto code = errorCode(reply);
                if (!code) return fail(-1);
                if (*code != 0) return fail(*code);
                // False, because in this reply the alias changes lie directly under "FOLDER",
                // without the "FOLDERS" level that createUserFolder reads.
                const auto changes = userFolderChanges(reply, false);
                if (!changes) return fail(-1);
                registerFiles(userFolderFiles(reply));
                if (!tryReport(resolve, QVariantList{changeList(*changes), urlPath})) return fail(-1);
                if (failure) failure(false);
            };
            auto silent = [failure, reject](const QVXPCError& e) {
                if (e.code == 0) return;
                if (failure) failure(true);
                report(reject, e.code);
            };
            send(own, true, [&] {
                // Progress messages are dropped by the empty handler, yet the request is sent with
                // the progress flag, so strSessionID() returns its id afterwards.
                return folderBus()->userRootFolderAdd(
                    urlPath, onReply, [](const QVariantMap&) {}, silent);
            });
        });
}

// Close to remove, but the reply has one "FOLDER" map instead of a list, and an error code ends it
// at once, with no file changes merged and no option kinds reloaded.
ActionPtr QVFolderActionCreator::removeUserFolder(const QString& userFolderID, bool isSelectedChanged,
                                                  std::optional<bool> bDelSyncFiles) {
    return promiseAction(
        QVFolderActionType::removeUserFolder,
        [userFolderID, isSelectedChanged, bDelSyncFiles](const Callback& progress, const Callback& resolve,
                                                         const Callback& reject) {
            const auto w = FolderAlertWindow::progress;
            auto own = std::make_shared<OwnSession>();
            auto onReply = [isSelectedChanged, resolve, reject, w](const QVariantMap& reply) {
                const auto code = errorCode(reply);
                if (!code) return malformed(reject, w);
                if (*code != 0) return failed(reject, *code, w);
                const auto folder = asStringMap(reply.value(QStringLiteral("FOLDER")));
                const auto changes =
                    folder ? asStringMap(folder->value(rk(FolderKey::folderChanges))) : std::nullopt;
                if (!changes) return malformed(reject, w);
                // The whole "FOLDER" map is handed over, not just its files. It is present here,
                // since `changes` could not have been found without it. The merge is skipped when
                // `isSelectedChanged` is set.
                if (!isSelectedChanged) dispatchToShared(QVFileActionCreator::registerNotice(*folder));
                if (!tryReport(resolve, changeList(*changes))) malformed(reject, w);
                // Runs after a failed resolve as well, because the folder has been removed by then
                // whether or not the report got through.
                reloadOptionKinds();
            };
            send(own, true, [&] {
                return folderBus()->userFolderRemove(userFolderID, bDelSyncFiles.value_or(false), onReply,
                                                     relay(progress, own), busFailure(reject));
            });
        });
}

ActionPtr QVFolderActionCreator::changeFolderExpandedState(const SidebarNode& folder, bool isExpanded,
                                                           Done done) {
    // The type string is made once and shared by the action and its reports. This is an
    // AsyncAction, which gets the bare dispatch function, so the fulfilled and rejected reports
    // that a PromiseAction supplies are built by hand below.
    const QString type = toString(QVFolderActionType::changeFolderIsExpanded);
    auto body = [folder, isExpanded, done, type](const redux::DispatchFunction& dispatch,
                                                 const redux::AsyncAction::GetState&) {
        // Without a node, or with an id that is not a string, the action ends silently: no
        // request, no status report and no call of `done`.
        if (!folder) return;
        const QVariant id = folder->value(treeKey(QVSidebarItemKey::objectID));
        if (id.typeId() != QMetaType::QString) return;
        // An open or a close sends one request; its two handlers share what they report to, and
        // each makes its reports only when it is called.
        struct Reports {
            redux::DispatchFunction dispatch;
            QString type;
            // Returns false when the dispatch throws, and does not throw itself; the callers below
            // depend on knowing which of the two happened.
            bool status(ActionStatus st, const QVariant& payload) const {
                return tryReport(
                    [&](const QVariant& p) {
                        dispatch(redux::makeAction<redux::StatusChangedAction>(
                            type, kFolders, p, QVariant(), st == ActionStatus::Rejected, st));
                    },
                    payload);
            }
            Callback reject() const {
                // Holds a bare `this`, so the callback is good only as long as the Reports object
                // lives. Both handlers own it through their shared pointer and finish with the
                // callback before they return; do not store it beyond that.
                return [this](const QVariant& v) { status(ActionStatus::Rejected, v); };
            }
        };
        auto reports = std::make_shared<const Reports>(Reports{dispatch, type});
        const auto w = FolderAlertWindow::main;
        FolderBus::CommunicateError onError = [reports, done](const QVXPCError& e) {
            // The failure handler is built at the moment of the call and used at once, which keeps
            // the bare pointer inside reject() valid.
            if (e.code != 0) busFailure(reports->reject(), done)(e);
        };
        FolderBus::MessageHandler onReply = [folder, isExpanded, done, reports, w](const QVariantMap& reply) {
            // settle notices a failed resolve by its exception, but status() has already swallowed
            // that and returned false. Throwing again here lets settle go on to failure and reject
            // instead of counting the request as done.
            const Callback fulfil = [&reports](const QVariant& v) {
                if (!reports->status(ActionStatus::Fulfilled, v))
                    throw std::runtime_error("the report was not dispatched");
            };
            // The reply contributes just its error code; the payload is the node and the wanted
            // state as they were when the action was created.
            settle(reply, QVariant(QVariantList{nodeVariant(folder), isExpanded}), done, {}, fulfil,
                   reports->reject(), w);
        };
        // Sent without send(): neither handler needs a session id, and strSessionID() keeps the id
        // of the last progress request.
        folderBus()->unwarpFolder(id.toString(), isExpanded, std::move(onReply), std::move(onError));
    };
    return redux::makeAction<redux::AsyncAction>(type, kFolders, QVariant(), QVariant(), false, body);
}

// Sends no request: it turns changes that are already at hand into the payload of a fulfilled
// action.
ActionPtr QVFolderActionCreator::register_(const std::optional<QVariantList>& data) {
    return promiseAction(QVFolderActionType::register_, [data](const Callback&, const Callback& resolve,
                                                               const Callback&) {
        QVariantList result;
        for (const QVariant& entry : data.value_or(QVariantList())) {
            // An entry that is no map, or has no changes, is skipped, so the result can be shorter
            // than the input: three entries of which one lacks changes give two change lists.
            const auto changes =
                asStringMap(asStringMap(entry).value_or(QVariantMap()).value(rk(FolderKey::folderChanges)));
            if (changes) result << changeList(*changes);
        }
        // Also without data the action ends (with nothing to change).
        tryReport(resolve, result);
    });
}

// The callback gets 0 when the cancel was handed over, so here 0 resolves, unlike in busFailure,
// where 0 is ignored. The resolve therefore does not mean that the operation has stopped.
ActionPtr QVFolderActionCreator::cancelAction(const QString& sessionID, int cancelStatus,
                                              const QString& processID) {
    return promiseAction(QVFolderActionType::cancel,
                         [sessionID, cancelStatus, processID](const Callback&, const Callback& resolve,
                                                              const Callback& reject) {
                             folderBus()->confirmCancel(sessionID, cancelStatus, processID,
                                                        [resolve, reject](const QVXPCError& e) {
                                                            // Handed over: the cancel's end comes as the
                                                            // engine's broadcast.
                                                            if (e.code == 0)
                                                                return report(resolve, QVariant());
                                                            showBusFailure(e.code, FolderAlertWindow::main);
                                                            report(reject, e.code);
                                                        });
                         });
}

// Shows no alerts: an error goes out as a reject with its code, or -1 when the reply has none, and
// the bus failure handler does not write to the Error slice either.
ActionPtr QVFolderActionCreator::exportUserData(const QString& folderID, const QString& exportFilePath,
                                                bool isContainContentsInfo, bool isContinueExport) {
    return promiseAction(QVFolderActionType::exportUserData,
                         [=](const Callback& progress, const Callback& resolve, const Callback& reject) {
                             auto own = std::make_shared<OwnSession>();
                             auto onReply = [resolve, reject](const QVariantMap& reply) {
                                 const auto code = errorCode(reply);
                                 // An empty optional does not equal 0, so a reply without a code
                                 // takes the reject branch.
                                 if (code == 0)
                                     tryReport(resolve, 0);
                                 else
                                     tryReport(reject, code ? *code : -1);
                             };
                             auto onError = [reject](const QVXPCError& e) {
                                 if (e.code != 0) tryReport(reject, e.code);
                             };
                             send(own, true, [&] {
                                 // Continuing hands over neither the folder, the path nor the
                                 // choice about contents info; those three arguments have no
                                 // effect then. The last of the two numbers is 1 for a continued
                                 // export and 0 for a new one.
                                 if (isContinueExport)
                                     return folderBus()->exportUserData(QString(), QString(), 1, 1, onReply,
                                                                        relay(progress, own), onError);
                                 return folderBus()->exportUserData(folderID, exportFilePath,
                                                                    isContainContentsInfo ? 1 : 0, 0, onReply,
                                                                    relay(progress, own), onError);
                             });
                         });
}

// The reply can carry results along with an error, so the folder and file changes are gathered
// first and the code decides afterwards whether they go out in a resolve or a reject.
ActionPtr QVFolderActionCreator::importUserData(const QString& folderID, const QString& folderPath,
                                                const QString& zipFilePath, const QString& exportFilePath,
                                                bool isContainContentsInfo, bool isImportContinue,
                                                bool isSrcPlaceImport, bool isMegerFiles) {
    return promiseAction(QVFolderActionType::importUserData, [=](const Callback& progress,
                                                                 const Callback& resolve,
                                                                 const Callback& reject) {
        const auto w = FolderAlertWindow::imExportProgress;
        auto own = std::make_shared<OwnSession>();
        auto onReply = [resolve, reject, w](const QVariantMap& reply) {
            const auto code = errorCode(reply);
            const auto folders = asListOfMaps(reply.value(QStringLiteral("FOLDERS")));
            // Both parts are required before the code is looked at, so an error reply without a
            // folder list is reported as error 61 and -1, and its own code is not shown.
            if (!code || !folders) {
                showTaskError(QVH_UI_OtherError, w);
                tryReport(reject, -1);
                return;
            }
            QVariantList results;
            for (const QVariant& entry : *folders) {
                const QVariantMap e = entry.toMap();
                // The alias changes are preferred here and the plain ones are the fallback, the
                // opposite of rename. An entry with neither adds nothing to the results.
                if (auto alias = asStringMap(e.value(rk(FolderKey::folderAliasChanges))))
                    results << changeList(*alias);
                else if (auto plain = asStringMap(e.value(rk(FolderKey::folderChanges))))
                    results << changeList(*plain);
            }
            const QVariant files = reply.value(rk(ReplyKey::Files));
            // Done for every code, because files imported before an error or a cancel are in the
            // engine's reply as well and have to reach the Files slice.
            if (files.typeId() == QMetaType::QVariantList)
                dispatchToShared(QVFileActionCreator::registerWithUpdateFolder(files, true));
            if (*code == 0 || *code == TskErr_ImportDiskFull) {
                const QString resultPath =
                    reply.value(QStringLiteral("IMPRESULT_FILE")).typeId() == QMetaType::QString
                        ? reply.value(QStringLiteral("IMPRESULT_FILE")).toString()
                        : QString();
                // Stays true unless the import was cancelled after it had produced something. Not
                // cancelled: true. Cancelled with two results: false. Cancelled with none: true,
                // and the progress window is closed here.
                bool full = true;
                const QVariant cancelled = reply.value(QStringLiteral("IMPORT_DATA_CANCELFINISH"));
                if (cancelled.typeId() == QMetaType::Bool && cancelled.toBool()) {
                    if (results.isEmpty())
                        endProgressWindow(w);
                    else
                        full = false;
                }
                // The reducer reads this by position: change lists, the `full` flag, the result
                // file's path (an empty string if the reply has none), and whether the code was
                // TskErr_ImportDiskFull.
                tryReport(resolve, QVariantList{results, full, resultPath, *code == TskErr_ImportDiskFull});
                return;
            }
            // For any other code the changes already made go out first, as a list. A known code is
            // then shown as an alert; another one follows as a second reject with the plain
            // number, so a reducer must accept both forms.
            tryReport(reject, results);
            if (isQVHErrorCode(*code)) return showTaskError(*code, w);
            tryReport(reject, *code);
        };
        // Differs from busFailure in its window: the alert belongs to the import/export progress
        // window, like the other alerts of this request.
        auto onError = [reject, w](const QVXPCError& e) {
            if (e.code == 0) return;
            showBusFailure(e.code, w);
            tryReport(reject, e.code);
        };
        send(own, true, [&] {
            // A continued import passes on none of the caller's paths or options; they matter just
            // for a new one, which sends 0 where this call has its second 1.
            if (isImportContinue)
                return folderBus()->importUserData(QString(), QString(), QString(), QString(), 0, 1, 1, false,
                                                   onReply, relay(progress, own), onError);
            // The bus takes the flags in another order than this method: merge, contents info,
            // continue, then source place. The first three are numbers, so a swapped pair would
            // compile without complaint.
            return folderBus()->importUserData(folderID, folderPath, zipFilePath, exportFilePath,
                                               isMegerFiles ? 1 : 0, isContainContentsInfo ? 1 : 0, 0,
                                               isSrcPlaceImport, onReply, relay(progress, own), onError);
        });
    });
}

} // namespace qv::dazu
