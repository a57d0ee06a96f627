/*
 * Builds the actions that fill and change the file list: searches, change notices, status updates,
 * and the loading and deleting of data-sync files. Plain actions carry a finished payload, while
 * promise actions do their work when they run and report through progress, resolve and reject. One
 * search controller is current at a time, and replies from a replaced one are dropped by comparing
 * controllers; list requests of data sync are compared by session id instead. Session ids, sync
 * filter and search date are shared by these actions and kept behind one recursive lock.
 */
#include "dazu/state/FileActions.h"
#include "dazu/state/ChangeFilter.h"
#include "dazu/state/FileReducer.h"
#include "dazu/state/MainWindowServices.h"
#include "dazu/state/Restricted.h"
#include "dazu/state/StateBus.h"

#include "QVDBManager/AttributeKey.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"

#include <QDir>

#include <cstdio>

namespace qv::dazu {

using db::QVContentQueryPredicate;
using redux::ActionPtr;
using redux::BaseAction;
using redux::PromiseAction;
namespace ItemKey = db::ItemKey;

namespace {

// `sessionID` is the latest data-sync request of either sort, `lastSyncGetFilesID` only the latest
// list request. A deletion therefore changes the first and leaves a list request in flight
// current.
struct StaticState {
    QString sessionID;
    std::optional<QDateTime> searchUpdateDate;
    QVariantMap syncFilterinfo;
    QString lastSyncGetFilesID;
};
StaticState& staticState() {
    static StaticState s;
    return s;
}
// Not covered by the locker. cancelSearch() and the search promise touch it on the main thread
// only, and new code should do the same.
std::shared_ptr<QVQueryContentsController>& runningController() {
    static std::shared_ptr<QVQueryContentsController> c;
    return c;
}

// Returns by value, so what a caller gets is a copy taken under the lock and not a reference into
// the shared state.
template <class F> auto locked(F&& f) {
    std::lock_guard lock(QVFileActionCreator::locker());
    return f(staticState());
}

const QString kFiles = QLatin1String(SliceKey::Files);

ActionPtr plain(QVFileActionType type, QVariant payload = {}) {
    return redux::makeAction<BaseAction>(toString(type), kFiles, std::move(payload));
}

// On the main thread the body runs before this returns; from elsewhere it is only queued.
void runOnMain(std::function<void()> body) {
    if (isMainThread())
        body();
    else
        mainQueueAsync(std::move(body));
}

Defaults* defaults() {
    return Defaults::standard();
}

// The sort information of the list from the user defaults, or none.
std::optional<std::vector<QVContentQueryPredicate::SortInfo>> sortInfosFromDefaults() {
    const QVariant ascending = defaults()->value(QLatin1String(DefaultsKey::AscendingTag));
    const auto keys = asStringList(defaults()->value(QLatin1String(DefaultsKey::SortInfos)));
    const QVariant key = defaults()->value(QLatin1String(DefaultsKey::SortKey));
    // All three settings must be there with the expected type; otherwise the search gets no sort
    // information from here.
    if (ascending.typeId() != QMetaType::Bool || !keys || key.typeId() != QMetaType::QString)
        return std::nullopt;
    // Moves the chosen key to the front and keeps the rest as lesser criteria: keys a, b, c with b
    // chosen give b, a, c. A chosen key missing from the list is simply added in front. The one
    // direction applies to all of them.
    QStringList order = *keys;
    order.removeAll(key.toString());
    order.prepend(key.toString());
    std::vector<QVContentQueryPredicate::SortInfo> infos;
    for (const QString& name : order)
        infos.emplace_back(name, ascending.toBool());
    return infos;
}

// Data sync is tested first, so a sidebar selection still stored from before does not count there.
// Without a readable selection the type is 1.
int folderType() {
    if (isDataSync()) return 41;
    const auto item = asStringMap(defaults()->value(QStringLiteral("SidebarSelectedItem")));
    const auto type = item ? asInteger(item->value(QStringLiteral("SelectedItemType"))) : std::nullopt;
    return type ? static_cast<int>(*type) : 1;
}

bool isScanHistoryItem() {
    if (isDataSync()) return false;
    const int type = folderType();
    return type == 13 || type == 27;
}

void removeFavorites(QVContentQueryPredicate& p) {
    p.removeAll(QVContentQueryPredicate::QueryOption::isFavorite);
}

constexpr int TskErr_DataSyncUpdateErr = TskErr::DataSyncUpdateErr;

// Uses the default recovery, so the OK button only closes the progress window.
void showSearchError(int code) {
    dispatchTaskErrorAction(code, QString());
}

} // namespace

// Recursive because getSyncFiles() holds it while it calls the bus: a handler called on that same
// thread takes it again through lastSyncGetFilesID().
std::recursive_mutex& QVFileActionCreator::locker() {
    static std::recursive_mutex m;
    return m;
}
std::optional<QDateTime> QVFileActionCreator::searchUpdateDate() {
    return locked([](StaticState& s) { return s.searchUpdateDate; });
}
void QVFileActionCreator::setSearchUpdateDate(std::optional<QDateTime> date) {
    locked([&](StaticState& s) { s.searchUpdateDate = date; });
}
QString QVFileActionCreator::sessionID() {
    return locked([](StaticState& s) { return s.sessionID; });
}
void QVFileActionCreator::setLastSessionID(const QString& id) {
    locked([&](StaticState& s) { s.sessionID = id; });
}
QVariantMap QVFileActionCreator::syncFilterInfo() {
    return locked([](StaticState& s) { return s.syncFilterinfo; });
}
QString QVFileActionCreator::lastSyncGetFilesID() {
    return locked([](StaticState& s) { return s.lastSyncGetFilesID; });
}
// Null until the first search has started; after that the latest controller, whether or not it has
// finished.
std::shared_ptr<QVQueryContentsController> QVFileActionCreator::queryContentsController() {
    return runningController();
}

// Keeps the AI hits that are among the given files. The result passes through a set, so duplicates
// go and the order is not kept: hits 7, 9, 7 with files 7 and 8 give just 7.
QStringList QVFileActionCreator::filterAIResults(const QStringList& results, const QVariantList& contents) {
    QSet<QString> ids;
    for (const QVariant& c : contents)
        if (const QVariant id = c.toMap().value(ItemKey::contentIdKey.key());
            id.typeId() == QMetaType::QString)
            ids.insert(id.toString());
    QSet<QString> out;
    for (const QString& r : results)
        if (ids.contains(r)) out.insert(r);
    return QStringList(out.begin(), out.end());
}

void QVFileActionCreator::cancelSearch() {
    if (!isMainThread()) {
        // From another thread the cancellation is only queued, so nothing has been cancelled yet
        // when this returns.
        mainQueueAsync([] { cancelSearch(); });
        return;
    }
    auto controller = runningController();
    if (!controller) return;
    // Each session the controller hands back is cancelled at the service with a request of its
    // own, and a failure of that request is ignored.
    controller->cancelSearch([](const QStringList& sessions) {
        for (const QString& session : sessions)
            stateBus()->confirmCancel(session, 1, QString(), [](const QVXPCError&) {});
    });
}

// The settings are read and the predicate completed here, when the action is made, not when it
// runs. The payload and the promise then carry the same completed predicate.
ActionPtr QVFileActionCreator::searchFiles(QVContentQueryPredicate predicate, searchWhereType whereType) {
    // Has to come before the promise stores its controller, since it cancels whichever controller
    // is current when it runs.
    cancelSearch();
    if (isScanHistoryItem()) {
        // The scan history has a fixed order, newest scan first, which replaces any order the
        // caller gave.
        predicate.sortInfos =
            std::vector<QVContentQueryPredicate::SortInfo>{QVContentQueryPredicate::SortInfo(
                db::QVItemAttributeKey::keyPath({ItemKey::scanInfoKey, ItemKey::scanInfoCreateDateKey}),
                false)};
        removeFavorites(predicate);
    } else {
        // An order given by the caller wins; the user defaults only fill the gap.
        if (!predicate.sortInfos) predicate.sortInfos = sortInfosFromDefaults();
        // The stored setting decides alone: unless it is true, a favourites condition the caller
        // put into the predicate is removed as well.
        const QVariant favorites = defaults()->value(QLatin1String(DefaultsKey::DisplayFavorites));
        if (favorites.typeId() == QMetaType::Bool && favorites.toBool())
            predicate.addFavorite(true);
        else
            removeFavorites(predicate);
    }
    predicate.batchSize = isFileListMode() ? 0 : -1;
    // A second pass that can take the favourites condition back. With type 10 and the favourites
    // setting on, the condition is added above and removed here.
    const int type = folderType();
    if (type == 10 || type == 11 || type == 13 || type == 27) {
        removeFavorites(predicate);
    } else if (type == 20 || type == 21 || type == 25) {
        // For these types the condition goes only when a mode is stored and it is not 3; with no
        // stored mode it stays.
        const auto mode = asInteger(defaults()->value(QStringLiteral("currentIndexListModeTagKey")));
        if (mode && *mode != 3) removeFavorites(predicate);
    }
    if (whereType != searchWhereType::toolbarfavorite && whereType != searchWhereType::toolbarmodechange)
        defaults()->setValue(QLatin1String(DefaultsKey::ScanDataObjectIds), QVariantList());
    // Stamped before the search starts, so notices and status updates built from now on carry the
    // date of this search.
    setSearchUpdateDate(QDateTime::currentDateTime());

    QVHSearchDataModel search{predicate, whereType};
    auto promise = [predicate](const PromiseAction::Callback& progress,
                               const PromiseAction::Callback& resolve,
                               const PromiseAction::Callback& reject) {
        runOnMain([predicate, progress, resolve, reject] {
            // The AI hits of the index reply, attached to the first details batch.
            auto pendingAI = std::make_shared<std::optional<QStringList>>(QStringList());
            auto controller = QVQueryContentsController::make(
                predicate, [](std::function<void()> block) { mainQueueAsync(std::move(block)); });
            // Must be set before the search starts: each handler compares its sender with it and
            // would otherwise drop the replies of its own search. Setting it also makes any
            // earlier controller's replies stale.
            runningController() = controller;
            using Self = QVQueryContentsController::Self;
            controller->setRegistrationHandler(
                [pendingAI, resolve](bool finished, const QVariantMap& reply, const Self& from) {
                    if (from != runningController() || reply.isEmpty()) return;
                    const QVariant files = reply.value(QLatin1String(ReplyKey::Files));
                    if (files.typeId() != QMetaType::QVariantList) return;
                    // Held back rather than reported, since an index reply does not reach the list
                    // by itself; the next details batch takes the hits along.
                    if (auto ai = asStringList(reply.value(QLatin1String(ReplyKey::AIContentIDs))))
                        *pendingAI = filterAIResults(*ai, files.toList());
                    // An index that ends without files settles the promise here with an empty list
                    // instead of waiting for a details batch.
                    if (finished && files.toList().isEmpty())
                        reportTo(resolve, QVariantMap{{QLatin1String(ReplyKey::Files), QVariantList()}});
                });
            controller->setProgressHandler(
                [pendingAI, progress, resolve](bool finished, const QVariantMap& reply, const Self& from) {
                    if (from != runningController()) return;
                    QVariantMap batch = reply;
                    const QString aiKey = QLatin1String(ReplyKey::AIContentIDs);
                    // The held hits go out whole, once, even when some of their files come in
                    // later batches. After that a batch's own hits are used, reduced to the files
                    // of that batch.
                    if (*pendingAI && !(*pendingAI)->isEmpty()) {
                        batch.insert(aiKey, **pendingAI);
                        (*pendingAI)->clear();
                    } else if (auto ai = asStringList(batch.value(aiKey)); ai && !ai->isEmpty()) {
                        const QVariant files = batch.value(QLatin1String(ReplyKey::Files));
                        if (files.typeId() == QMetaType::QVariantList)
                            batch.insert(aiKey, filterAIResults(*ai, files.toList()));
                    }
                    // Just the finishing batch resolves, and it carries its own files, so a
                    // receiver has to add it to the earlier ones.
                    reportTo(finished ? resolve : progress, batch);
                });
            controller->setErrorHandler([reject](int code, bool, const Self& from) {
                if (from != runningController()) return;
                // A code outside the known ranges, such as 150, is shown as the general error and
                // rejected as -1; a known one is shown and rejected unchanged.
                const bool known = isQVHErrorCode(code);
                showSearchError(known ? code : QVH_UI_OtherError);
                reportTo(reject, known ? code : -1);
            });
            controller->startSearch();
        });
    };
    return redux::makeAction<PromiseAction>(toString(QVFileActionType::search), kFiles,
                                            QVariant::fromValue(search), QVariant(), false, promise);
}

namespace {
// The payload of a notice built from a list of notifications: {"Content", "OptionKinds"}.
QVariant listNoticePayload(const QVariant& data) {
    if (data.typeId() != QMetaType::QVariantList) return {};
    const auto kinds = mergeOptionKinds(data);
    if (!kinds || !asStringMap(*kinds)) return {};
    // Fails when there is no current search. The notice is still made then, but without a payload,
    // so its receiver must accept an invalid value.
    const auto content = mergeFilesArraywithFilter(data, QStringLiteral("Content"), true);
    if (!content) return {};
    return QVariantMap{{QStringLiteral("Content"), *content}, {QStringLiteral("OptionKinds"), *kinds}};
}
// Wraps the one dictionary in a list for the file merge. The option kinds are the dictionary as it
// came, not gathered by mergeOptionKinds(), so change lists may be missing from it.
QVariant dictionaryNoticePayload(const QVariant& data) {
    if (!asStringMap(data)) return {};
    const auto content = mergeFilesArraywithFilter(QVariantList{data}, QStringLiteral("Content"), true);
    if (!content) return {};
    QVariantMap payload{{QStringLiteral("Content"), *content}, {QStringLiteral("OptionKinds"), data}};
    // The date is left out when no search has been made yet.
    if (auto stamp = QVFileActionCreator::searchUpdateDate())
        payload.insert(QStringLiteral("registerNoticeUpdateDate"), *stamp);
    return payload;
}
} // namespace

// Has the same action type as registerNotice() but is built from a list, so its payload carries no
// registerNoticeUpdateDate. The second argument is not used.
ActionPtr QVFileActionCreator::registerWithUpdateFolder(const QVariant& data, bool) {
    return plain(QVFileActionType::registerNotice, listNoticePayload(data));
}
ActionPtr QVFileActionCreator::extAppUpdate(const QVariant& data) {
    return plain(QVFileActionType::extAppUpdate, listNoticePayload(data));
}
ActionPtr QVFileActionCreator::registerNotice(const QVariant& data) {
    return plain(QVFileActionType::registerNotice, dictionaryNoticePayload(data));
}
ActionPtr QVFileActionCreator::updateOCRFinished(const QVariant& data) {
    return plain(QVFileActionType::updateOCRFinished, dictionaryNoticePayload(data));
}
ActionPtr QVFileActionCreator::updateStatus(const QVariant& data) {
    QVariantMap payload{{QStringLiteral("Status"), data}};
    const auto stamp = searchUpdateDate();
    // Unlike in the notices, the key is always present; before the first search its value is
    // invalid.
    payload.insert(QStringLiteral("updateStatusDate"), stamp ? QVariant(*stamp) : QVariant());
    return plain(QVFileActionType::updateStatus, payload);
}
// The stored selection is cleared as soon as the action is made, whether or not it is dispatched
// afterwards.
ActionPtr QVFileActionCreator::emptyfilesstate() {
    defaults()->setValue(QLatin1String(DefaultsKey::SelectedContents), QVariantList());
    return plain(QVFileActionType::emptyfilesstate);
}

// ---- data-sync list ----

bool QVFileActionCreator::syncHasSearchInfo() {
    // Works on one copy, so both fields are from the same moment. A filter by source alone does
    // not count as a search.
    const QVariantMap info = syncFilterInfo();
    auto text = [&](const char* key) {
        const QVariant v = info.value(QLatin1String(key));
        return v.typeId() == QMetaType::QString && !v.toString().isEmpty();
    };
    return text("filter_type") || text("filter_content");
}

ActionPtr QVFileActionCreator::getSyncFiles(const QVariantMap& request, searchWhereType whereType) {
    // A fresh load empties the local sync folder, passes true to the bus as its merge flag, and
    // shows an update error that other loads only log.
    const bool fresh = whereType == searchWhereType::sidebar || whereType == searchWhereType::toolbarupdate;
    auto promise = [request, whereType, fresh](const PromiseAction::Callback& progress,
                                               const PromiseAction::Callback& resolve,
                                               const PromiseAction::Callback& reject) {
        // Starts from the filter of the previous request and changes just what this kind of
        // request governs, so a toolbar update keeps the current search and source.
        QVariantMap info = syncFilterInfo();
        const QString type = QStringLiteral("filter_type"), content = QStringLiteral("filter_content"),
                      source = QStringLiteral("filter_source"), sortKey = QStringLiteral("sort_key"),
                      sortOrder = QStringLiteral("sort_order");
        // Choosing in the sidebar ends a text search; the source is replaced, or dropped when the
        // request has no number for it.
        if (whereType == searchWhereType::sidebar || whereType == searchWhereType::sidebarchange) {
            info.remove(type);
            info.remove(content);
            info.remove(source);
            if (asInteger(request.value(source))) info.insert(source, request.value(source));
        } else if (whereType == searchWhereType::searchbar) {
            info.remove(type);
            info.remove(content);
            // Type and content are taken only as a pair. If either is missing, the search is
            // cleared, while the source stays.
            if (request.value(type).typeId() == QMetaType::QString &&
                request.value(content).typeId() == QMetaType::QString) {
                info.insert(type, request.value(type));
                info.insert(content, request.value(content));
            }
        }
        // The order is not remembered between requests: it comes from this one, with both numbers
        // present, or is absent.
        info.remove(sortKey);
        info.remove(sortOrder);
        if (asInteger(request.value(sortKey)) && asInteger(request.value(sortOrder))) {
            info.insert(sortKey, request.value(sortKey));
            info.insert(sortOrder, request.value(sortOrder));
        }
        locked([&](StaticState& s) { s.syncFilterinfo = info; });
        // Done before the request goes out, as a later removal could take files written for the
        // new list.
        if (fresh) QDir(SYNCDATA_MANAGED_FOLDER_HEAD()).removeRecursively();

        // The request's own session id: each reply is checked against the latest request, and a
        // failure is settled whatever its form, so that the list never stays busy.
        auto own = std::make_shared<QString>();
        // A failure of the latest request: codes of the storage service are shown as they are;
        // others as the update error on a fresh load, or only logged.
        auto failed = [fresh, reject, request, whereType](qint64 code, const QString& session) {
            if (code == TskErr::DataSyncRefreshTokenInvalidErr)
                dispatchTaskErrorAction(TskErr::DataSyncRefreshTokenInvalidErr, session,
                                        didMsgForDataSyncRefreshTokenInvalid);
            else if (code == TskErr::DataSyncStorageChangeErr)
                // The storage service changed: the OK button asks for the list again.
                dispatchTaskErrorAction(TskErr::DataSyncStorageChangeErr, session,
                                        [request, whereType](const std::optional<QString>&) {
                                            dispatchToShared(getSyncFiles(request, whereType));
                                        });
            else if (code == TskErr::DataSyncStorageUnbindErr)
                dispatchTaskErrorAction(TskErr::DataSyncStorageUnbindErr, session,
                                        didMsgForDataSyncStorageUnbind);
            else if (fresh)
                dispatchTaskErrorAction(TskErr_DataSyncUpdateErr, session);
            else
                QV_LOG_ERROR("GetSyncFiles error.");
            // Rejected whichever message was chosen above, even when the error was only logged.
            reportTo(reject, code);
        };
        auto malformed = [reject] {
            dispatchTaskErrorAction(QVH_UI_OtherError, QString());
            reportTo(reject, QVH_UI_OtherError);
        };
        auto onReply = [own, resolve, failed, malformed](const QVariantMap& reply) {
            const QVariant session = reply.value(QLatin1String(ReplyKey::SessionID));
            // Reading the latest id takes the locker, which the promise holds until it has stored
            // the id. So a reply on another thread waits here, and `own` is filled by the time it
            // is compared.
            const QString latest = lastSyncGetFilesID();
            if (*own != latest || (session.typeId() == QMetaType::QString && session.toString() != latest))
                return;
            const auto code = asInteger(reply.value(QLatin1String(ReplyKey::ErrorCode)));
            if (!code || session.typeId() != QMetaType::QString) return malformed();
            // The user has left data sync: the promise is settled without a list and no error is
            // shown.
            if (!isDataSync()) return reportTo(resolve, QVariant());
            if (*code != 0) return failed(*code, session.toString());
            const QVariant files = reply.value(QLatin1String(ReplyKey::Files));
            if (files.typeId() != QMetaType::QVariantList) return malformed();
            reportTo(resolve, files);
        };
        // Progress of an earlier request would mix its list into the new one: it is dropped too.
        auto onProgress = [own, progress, failed, malformed](const QVariantMap& message) {
            const QVariant session = message.value(QStringLiteral("CURRENT_SESSIONID"));
            // Dropped without settling anything, which is left to the final reply or the error
            // handler.
            if (session.typeId() != QMetaType::QString || !isDataSync() || *own != lastSyncGetFilesID())
                return;
            const auto code = asInteger(message.value(QLatin1String(ReplyKey::ErrorCode)));
            if (!code) return malformed();
            if (*code != 0) return failed(*code, session.toString());
            const QVariant files = message.value(QLatin1String(ReplyKey::Files));
            if (files.typeId() != QMetaType::QVariantList) return malformed();
            reportTo(progress, files);
        };
        auto onError = [reject](const QVXPCError& error) {
            // Rejects only when a message was shown; a code of 0 counts as no failure.
            if (dispatchCommunicateError(error, contentMainWindow())) reportTo(reject, error.code);
        };
        std::lock_guard lock(locker()); // a reply cannot be checked before the id is kept
        *own = stateBus()->getSyncFiles(info, fresh, onReply, onProgress, onError);
        // The locker is still held, so both ids change in one step, and from here on replies to
        // earlier list requests fail the comparison.
        staticState().sessionID = *own;
        staticState().lastSyncGetFilesID = *own;
    };
    return redux::makeAction<PromiseAction>(toString(QVFileActionType::getSyncfiles), kFiles, QVariant(),
                                            QVariant(), false, promise);
}

// Even a failed deletion may have removed some files, so a readable failure is rejected with the
// removed files, in the same form as a success. If two of three files were removed and the code is
// 216, that error is shown and the rejection names the two.
ActionPtr QVFileActionCreator::removeSyncFiles(const QVariantList& files) {
    auto promise = [files](const PromiseAction::Callback& progress, const PromiseAction::Callback& resolve,
                           const PromiseAction::Callback& reject) {
        constexpr int deleteFailed = 100, removeUnknown = 216, refreshTokenInvalid = 210;
        auto own = std::make_shared<QString>();
        auto ownMutex = std::make_shared<std::mutex>();
        // Shown on the data-sync progress window.
        auto show = [](int code, const QString& session) {
            dispatchTaskErrorActionForWindow(dataSyncProgressWindow(), code, session);
        };
        auto onReply = [resolve, reject, show](const QVariantMap& reply) {
            const auto code = asInteger(reply.value(QLatin1String(ReplyKey::ErrorCode)));
            const QVariant session = reply.value(QLatin1String(ReplyKey::SessionID));
            const QVariant removed = reply.value(QLatin1String(ReplyKey::Files));
            const bool listed = removed.typeId() == QMetaType::QVariantList;
            const QVariantMap deleted{{QLatin1String(ChangeKey::Deleted), removed}};
            // Unreadable replies are shown and settle, so that the list does not stay busy.
            if (!code) {
                show(deleteFailed, QString());
                return reportTo(reject, -1);
            }
            if (!isDataSync()) return reportTo(resolve, QVariant());
            if (*code == 0) {
                // A success without a list cannot tell what to take out of the list, so it is
                // handled as a failure; the rejected value is then 0.
                if (!listed) {
                    show(deleteFailed, QString());
                    return reportTo(reject, 0);
                }
                reportTo(resolve, deleted);
                // Only a complete success clears the stored selection; after a failure it stays.
                defaults()->setValue(QLatin1String(DefaultsKey::SelectedContents), QVariantList());
                return;
            }
            if (session.typeId() != QMetaType::QString || !listed) {
                show(deleteFailed, QString());
                return reportTo(reject, *code);
            }
            const int c = static_cast<int>(*code);
            // Two codes keep their own message: 216 on the progress window, and 210 on the main
            // window, where OK starts the sign-in again. All others are shown as 100, with the
            // session id only when the code is a known one.
            if (!isQVHErrorCode(c))
                show(deleteFailed, QString());
            else if (c == removeUnknown)
                show(c, session.toString());
            else if (c == refreshTokenInvalid)
                dispatchTaskErrorAction(c, session.toString(), didMsgForDataSyncRefreshTokenInvalid);
            else
                show(deleteFailed, session.toString());
            reportTo(reject, deleted);
        };
        auto onProgress = [progress, own, ownMutex](const QVariantMap& message) {
            QVariantMap stamped = message;
            std::lock_guard lock(*ownMutex);
            // Progress is stamped with this request's id, replacing any the message carried. The
            // lock makes an early message wait until that id is known.
            stamped.insert(QLatin1String(ReplyKey::SessionID), *own);
            reportTo(progress, stamped);
        };
        auto onError = [reject](const QVXPCError& error) {
            if (dispatchCommunicateError(error, dataSyncProgressWindow())) reportTo(reject, error.code);
        };
        // Held while the request is sent. It is not recursive, so the bus must not call the
        // progress handler on this thread before it returns.
        std::lock_guard lock(*ownMutex);
        *own = stateBus()->removeSyncFiles(files, onReply, onProgress, onError);
        // Leaves lastSyncGetFilesID() alone, so a list request still running keeps its replies.
        setLastSessionID(*own);
    };
    return redux::makeAction<PromiseAction>(toString(QVFileActionType::removeSyncfiles), kFiles, QVariant(),
                                            QVariant(), false, promise);
}

} // namespace qv::dazu
