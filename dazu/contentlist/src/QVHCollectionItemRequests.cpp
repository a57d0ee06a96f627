// What the controllers do with the requests of their items: the favourite toggle, the rename and its
// failure, and the modes the rows are filled with.
#include "dazu/contentlist/QVHCollectionViewCtl.h"
#include "dazu/contentlist/QVHDataSyncCommands.h"

#include "QVReduxKit/SharedStore.h"
#include "dazu/contentlist/QVHMissingFileChecks.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/Restricted.h"

#include "QVLog/QVLog.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/Routes/MainWindowQueries.h"

namespace qv::dazu {

// The modes are cached for one generation_. A change in the sync state or the localizer reaches
// the rows only after generation_ has moved on. The reference points at the member, so a later
// rebuild changes what an earlier caller holds.
const QVHSummaryViewModes& QVHCollectionViewCtl::itemModes() {
    if (itemModesGeneration_ != generation_) {
        itemModes_ = QVHSummaryViewModes::current();
        itemModes_.isDataSync = env_.isDataSync && env_.isDataSync();
        // Without a localizer in env_, the one that current() supplied stays in place.
        if (env_.localize) itemModes_.localize = env_.localize;
        itemModesGeneration_ = generation_;
    }
    return itemModes_;
}

void QVHCollectionViewCtl::requestFavourite(const collectionItemFavoriteKey& key) {
    // The reload of the reply refreshes the items of the recorded ids only.
    _arrFavoriteObjectID << key.objectId;
    // A set handler replaces the store dispatch; the two never both run. The id is recorded ahead
    // of either route.
    if (onFavourite) {
        onFavourite(key);
        return;
    }
    // The key carries the state before the click, so the request sends its opposite: bFavorite
    // true asks for false.
    if (const auto store = redux::QVStore::shared())
        store->dispatch(QVFileActionCreator::favorite({key.objectId}, !key.bFavorite));
}

namespace {

// The item of the content with this object id, if it is in sight.
QVHCollectionItemRenderer* shownItem(QVHSummaryAndThumbnailEventView* view, const QString& objectId) {
    if (!view) return nullptr;
    // Only visible items are searched, so a null result means out of sight and does not prove that
    // the content is gone.
    for (QVHCollectionItemRenderer* item : view->visibleItems())
        if (item->objectId() == objectId) return item;
    return nullptr;
}

} // namespace

void QVHCollectionViewCtl::rename() {
    QVHSummaryAndThumbnailEventView* view = eventView();
    const QList<QVHIndexPath> selected = view->selectionIndexPaths();
    if (selected.size() != 1) return;
    const QVHGroupedList& g = getCollectionViewDataSource();
    // The selection can be older than the list, so the path is checked before it indexes the
    // groups.
    if (QVHSelectionRecords::isIndexPathOutOfBounds(selected.first(), g)) return;
    if (QVHFileListCommonCtl::isContainScanToFiles({g[selected.first().section][selected.first().item]})) {
        const CommandContext& c = commandContext();
        if (QObject* window = c.mainWindow ? c.mainWindow() : nullptr)
            c.showAlert(window, localized(SelectionCheckText::kScanEditFailed),
                        {localized(SelectionCheckText::kAlertButtonOK)}, {{}});
        return;
    }
    view->editTitle(selected.first());
}

// The content comes from the visible item with this id; for an item out of sight the scan check
// gets an empty map. A request that passes the checks leaves its id and session behind for
// titleChangeFailed.
void QVHCollectionViewCtl::requestRename(const collectionItemRenameKey& key) {
    QVariantMap content;
    if (QVHCollectionItemRenderer* item = shownItem(eventView_, key.objectId))
        content = item->thumbnail.fileInfo;
    if (QVHFileListCommonCtl::isContainScanToFiles({content})) {
        const CommandContext& c = commandContext();
        if (QObject* window = c.mainWindow ? c.mainWindow() : nullptr)
            c.showAlert(window, localized(SelectionCheckText::kScanEditFailed),
                        {QLatin1String(SelectionCheckText::kAlertButtonOK)}, {{}});
        // The reload puts the stored title back over the text the user typed.
        if (eventView_)
            if (QVHCollectionItemRenderer* item = shownItem(eventView_, key.objectId))
                eventView_->reloadItems({item->indexPath});
        return;
    }
    // In sync or cloud mode the request is dropped without a message. The controller's own
    // isCloudMode callback, when set, takes precedence over the global function.
    if ((env_.isDataSync && env_.isDataSync()) || (isCloudMode ? isCloudMode() : qv::dazu::isCloudMode()))
        return;
    _strRenameId = key.objectId;
    if (onRename)
        onRename(key);
    else if (const auto store = redux::QVStore::shared())
        store->dispatch(QVFileActionCreator::rename(key.objectId, key.renameString));
    // The request's session, told by its failure sheet.
    std::lock_guard lock(QVFileActionCreator::locker());
    // One record holds the latest rename only. If A is renamed and then B, a late failure of A no
    // longer matches and rolls nothing back.
    renameFailure_ = {key.objectId, QVFileActionCreator::sessionID()};
}

void QVHCollectionViewCtl::titleChangeFailed(const QVariantMap& userInfo) {
    // An error sheet closed: a star clicked for a request that failed takes a click again.
    if (eventView_)
        for (QVHCollectionItemRenderer* item : eventView_->visibleItems())
            item->favouriteArmed = true;
    // Only the failure of the last rename rolls it back, once: an error sheet of anything else (its
    // own session, or none) changes no title.
    const QVariant session = userInfo.value(QLatin1String(ReplyKey::SessionID));
    // These names are references into renameFailure_, not copies. After the exchange below they
    // read the emptied record, so later code has to use shown.
    const auto& [id, renameSession] = renameFailure_;
    if (id.isEmpty() || renameSession.isEmpty() || session.typeId() != QMetaType::QString ||
        session.toString() != renameSession)
        return;
    // Emptying the record makes the rollback happen once: a second notice with the same session
    // finds an empty id and returns.
    const QString shown = std::exchange(renameFailure_, {}).first;
    _strRenameId.clear();
    if (QVHCollectionItemRenderer* item = shownItem(eventView_, shown))
        eventView_->reloadItems({item->indexPath});
}

// Returns the ids to sync, or nothing when the request must stop. The refused callback runs at
// once where no alert is needed or possible, and is handed to the missing-file alerts otherwise.
// While a sheet or modal window is up, the call ends without running it.
std::optional<QStringList> rowDataSyncIds(const QVariantMap& content, const std::function<void()>& refused,
                                          const std::function<QString(const QString&)>& localize) {
    const CommandContext& c = commandContext();
    auto localized = [&localize](const char* key) {
        const auto& shared = routesLocalizer();
        return localize ? localize(QLatin1String(key))
               : shared ? shared(QLatin1String(key))
                        : QLatin1String(key);
    };
    QObject* window = c.mainWindow ? c.mainWindow() : nullptr;
    if ((window && c.windowShowsSheet && c.windowShowsSheet(window)) ||
        (c.hasModalWindow && c.hasModalWindow()))
        return std::nullopt;
    auto refuse = [&refused] {
        if (refused) refused();
        return std::nullopt;
    };
    const QVariantList files{content};
    const QStringList ok{QLatin1String(SelectionCheckText::kAlertButtonOK)};
    if (QVHFileListCommonCtl::isContainScanToFiles(files)) {
        if (window) c.showAlert(window, localized(SelectionCheckText::kScanEditFailed), ok, {{}});
        return refuse();
    }
    if (!QVHFileListCommonCtl::checkOS1015ContentAccess(files)) return refuse();
    // Both results are optional and their order of testing matters: one missing path stops the
    // request even if other files were found, and the alert names the first missing path.
    const auto [notFound, found] = QVHFileListCommonCtl::getSelFilesNotFoundPathAndIds(files);
    if (notFound && !notFound->isEmpty()) {
        if (!window) return refuse();
        // The row shows its stored state again once the user has read why.
        c.showAlert(
            window,
            formatWithArguments(localized("IDS_revealFileInFinder_FileNotExist"), {notFound->first()}), ok,
            {refused});
        return std::nullopt;
    }
    // The list is returned as it is, even when empty, so callers must not assume a first id.
    if (found) return *found;
    if (notFound) return refuse();
    if (!window) {
        QVLOG_ERROR("Data Sync all file savePath is not exist.");
        return std::nullopt;
    }
    c.showAlert(window, localized(MissingFileText::kLocalFileNotExist), ok, {refused});
    return std::nullopt;
}

void QVHCollectionViewCtl::setbDataSync(const QVariantMap& content) {
    const CommandContext& c = commandContext();
    const std::optional<QStringList> found = rowDataSyncIds(
        content, {}, [this](const QString& key) { return localized(key.toLatin1().constData()); });
    if (!found) return;
    const QVariant selected = c.userDefault ? c.userDefault(QStringLiteral("SelectedContens")) : QVariant();
    // A plain string also converts to a string list, so the type test is needed to accept real
    // lists only.
    if (selected.canConvert<QStringList>() &&
        (selected.typeId() == QMetaType::QStringList || selected.typeId() == QMetaType::QVariantList)) {
        const QStringList ids = selected.toStringList();
        const std::optional<QString> first = ids.isEmpty() ? std::nullopt : std::optional(ids.first());
        const std::optional<QString> mine = found->isEmpty() ? std::nullopt : std::optional(found->first());
        // Only the first ids are compared. With 7 and 9 stored, a found list starting with 7 keeps
        // the flag and one starting with 9 clears it. Two empty lists count as equal.
        if (first != mine) _bSelFileToSync = false;
    }
    if (onDataSync) {
        onDataSync(*found);
        return;
    }
    if (const auto store = redux::QVStore::shared())
        store->dispatch(QVFileActionCreator::dataSync(*found, true));
}

} // namespace qv::dazu
