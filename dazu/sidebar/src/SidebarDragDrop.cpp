// Dragging folder rows within the sidebar and dropping onto it: the top-level folders put in
// another order under This PC, a folder moved into another one, contents of the content list copied
// or moved into a folder, and files of a file manager imported into one. The outline asks while the
// pointer moves and hands over the drop; every change is a request to the engine, and the tree
// follows its answer. Nothing here holds a lock across a dispatch or a wait.
#include "dazu/sidebar/QVHSidebarViewCtl.h"
#include "dazu/sidebar/SidebarPasteboard.h"

#include "SidebarReads.h"

#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/MainWindowServices.h"
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/QVFolderDataManager.h"
#include "dazu/state/TaskErrors.h"

#include "QVDispatch/Assert.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/appkit/OutlineAdapter.h"

#include <mutex>

namespace qv::dazu {

namespace {

using K = QVSidebarItemType;
namespace Key = QVSidebarItemKey;
namespace S = SelectionKey;
namespace P = SidebarPasteboard;
using sidebarreads::key;

// A missing kind compares unequal to all three, so a row without a readable kind is not a folder.
bool isFolderKind(std::optional<QVSidebarItemType> kind) {
    return kind == K::folder || kind == K::userFolder || kind == K::networkFolder;
}

// Kinds nothing is ever dropped onto or between: the smart items, the trash, the histories, the
// document types and their lists.
bool refusesSidebarDrops(int kind) {
    // Tied to the numeric values of QVSidebarItemType: renumbering the enum changes which rows
    // refuse drops.
    return kind == 9 || (kind >= 11 && kind <= 15) || (kind >= 18 && kind <= 27) || kind == 29;
}

} // namespace

QStringList QVHSidebarViewCtl::_supportedPboardType() {
    return {key(SidebarPboardType::kQVSidebarItemsPBoardType), key(SidebarPboardType::NSFilenamesPboardType),
            key(SidebarPboardType::QVHObjectIdsPboardType)};
}

void QVHSidebarViewCtl::installDragAndDrop() {
    view_->validateDrop = [this](const OutlineDrop& drop) { return validateDrop(drop); };
    view_->acceptDrop = [this](const OutlineDrop& drop) { return acceptDrop(drop); };
    view_->dragWillBegin = [this](const QModelIndexList& rows) {
        SidebarNodeList items;
        for (const QModelIndex& row : rows)
            items << model_->elementAt(row);
        draggingSessionWillBegin(items);
    };
    // The cached answer is keyed by the address of the drag's data. A later drag could get the
    // same address, so the cache is emptied whenever a drag enters.
    view_->dragEntered = [this] { dragFiles_ = {}; };
}

void QVHSidebarViewCtl::draggingSessionWillBegin(const SidebarNodeList& items) {
    // The first row stands for the whole drag; validateDrop and acceptDrop work on that one.
    draggedNode = items.isEmpty() ? nullptr : items.first();
}

bool QVHSidebarViewCtl::isTutorialRunning() const {
    return QVTutorialConfig::shareInstance()->readTutorial_tutorialSwitch();
}

bool QVHSidebarViewCtl::dropsRefused() const {
    return isTutorialRunning() || hasModalWindow();
}

bool QVHSidebarViewCtl::foldersLoading() const {
    auto& manager = QVFolderDataManager::shared();
    // Held just for the read, and released before callers go on to dispatch.
    std::lock_guard guard(manager.lock);
    return manager.loadingFolderCount != 0;
}

bool QVHSidebarViewCtl::isSidebarDrag(const OutlineDrop& drop) const {
    // A drag from another application has no source widget here, so it counts as contents or
    // files.
    return qobject_cast<QVHFolderListOutlineView*>(drop.source) != nullptr;
}

std::optional<bool> QVHSidebarViewCtl::dragFilesAllowed(const QMimeData* data) {
    // validateDrop runs again and again while the pointer moves, so the file list is read and
    // judged once per drag, not at each move.
    if (dragFiles_.data != data || !dragFiles_.allowed) {
        const P::FileList files = P::fileList(data);
        dragFiles_.data = data;
        // A name that cannot be read is refused at the drop, where the user is told.
        dragFiles_.allowed = files.error == P::FileListError::notLocal ? false
                             : files.error == P::FileListError::notUtf8
                                 ? true
                                 : P::isFilesAllowedToDazu(files.paths);
    }
    return dragFiles_.allowed;
}

// ---- validating ----

Qt::DropAction QVHSidebarViewCtl::validateDrop(const OutlineDrop& drop) {
    // Changes no selection and sends no request; the file cache is the one thing it may update.
    // acceptDrop later repeats the checks that matter for the change itself.
    QV_ASSERT_GUI_THREAD();
    constexpr Qt::DropAction none = Qt::IgnoreAction;
    if (dropsRefused()) return none;
    const SidebarNode target = model_->elementAt(drop.target);
    if (!drop.target.isValid() || !target) return none;
    // The kind comes from the element's record; without one the row takes no drops.
    const auto targetKind = itemKind(model_->recordOf(target));
    if (!targetKind) return none;

    if (isSidebarDrag(drop)) {
        const SidebarNode dragged = draggedNode;
        const SidebarNode draggedRecord = model_->recordOf(dragged);
        const auto draggedKind = itemKind(draggedRecord);
        const auto draggedID = itemString(draggedRecord, Key::objectID);
        if (!dragged || !draggedKind || !draggedID) return none;
        // The drag must carry the row the sidebar started it with.
        if (!P::sidebarItemIds(drop.data).value_or(QStringList()).contains(*draggedID)) return none;
        if (refusesSidebarDrops(int(*targetKind))) return none;
        // Such a row stays where it is, so reordering under This PC is left to the other folder
        // rows.
        if (*draggedKind == K::folder && itemBool(dragged, FolderKey::isTopLevel) == true) return none;
        // Never into its own sub-tree.
        for (QModelIndex up = drop.target; up.isValid(); up = up.parent())
            if (model_->elementAt(up) == dragged) return none;
        // An element can be shown in more than one place; the parent of the first one is what
        // counts below.
        const QModelIndexList draggedAt = model_->indexesOf(dragged);
        if (draggedAt.isEmpty()) return none;
        const SidebarNode parentRecord = model_->recordOf(model_->elementAt(draggedAt.first().parent()));
        const auto parentKind = itemKind(parentRecord);
        if (!parentKind) return none;
        // Folder requests wait until the folders' children are in.
        if (foldersLoading()) return none;
        // A folder directly under This PC is not accepted when dropped onto a row, nor in the
        // first gap below This PC.
        if (*parentKind == K::thisPC) {
            if (drop.childIndex == -1) return none;
            if (drop.childIndex == 0 && *targetKind == K::thisPC) return none;
        }
        // childIndex -1 means onto the row itself; 0 and above is a gap between its children.
        if (drop.childIndex == -1) {
            if (!isFolderKind(targetKind)) return none;
            const auto targetID = itemString(model_->recordOf(target), Key::objectID);
            // Ids are compared as well as elements, because the same folder can appear as a
            // different element elsewhere in the tree.
            if (isFolderKind(draggedKind) && targetID && targetID == draggedID) return none;
            // Already there (also where its parent is shown in another place).
            if (targetID && targetID == itemString(parentRecord, Key::objectID)) return none;
            return Qt::MoveAction;
        }
        // What remains is a gap drop, and it is taken when a folder changes places among the
        // children of This PC.
        if (isFolderKind(draggedKind) && *targetKind == K::thisPC && *parentKind == K::thisPC &&
            drop.childIndex <= model_->rowCount(drop.target))
            return Qt::MoveAction;
        return none;
    }

    // Contents or files.
    if (isfilesearching()) return none;
    if (!isFolderKind(targetKind)) return none;
    const bool ids = P::hasContentIds(drop.data);
    // A list with files that are not local does not count as a file list here.
    const bool files =
        P::hasFileList(drop.data) && P::fileList(drop.data).error != P::FileListError::notLocal;
    // A drag with no data or no formats passes this check, while one that offers only other
    // formats is refused.
    if (!files && !(ids || !drop.data || drop.data->formats().isEmpty())) return none;
    if (files && dragFilesAllowed(drop.data) != true) return none;
    // Content ids are taken from a drag of this application only, and only in the store's form.
    if (ids && (!drop.source || !P::contentIds(drop.data))) return none;
    // Contents go onto a folder; a gap between rows has no meaning for them.
    if (drop.childIndex >= 0) return none;
    // Any proposal other than a copy is shown as a move.
    return drop.proposedAction == Qt::CopyAction ? Qt::CopyAction : Qt::MoveAction;
}

// ---- accepting ----

bool QVHSidebarViewCtl::acceptDrop(const OutlineDrop& drop) {
    QV_ASSERT_GUI_THREAD();
    // Asked again at the drop, since a tutorial or a modal window may have started after the last
    // validateDrop.
    if (dropsRefused()) return false;
    return _acceptDrop(drop);
}

bool QVHSidebarViewCtl::_acceptDrop(const OutlineDrop& drop) {
    if (!isSidebarDrag(drop)) return dropContents(drop);
    const SidebarNode dragged = draggedNode;
    const SidebarNode target = model_->elementAt(drop.target);
    // The position is looked up afresh, as the tree may have been rebuilt during the drag.
    const QModelIndexList draggedAt = model_->indexesOf(dragged);
    if (!dragged || !target || draggedAt.isEmpty()) return false;
    const SidebarNode parent = model_->elementAt(draggedAt.first().parent());
    if (!parent || !itemKind(model_->recordOf(target))) return false;
    const int from = draggedAt.first().row();
    if (drop.childIndex == -1) return moveFolderByDrop(dragged, parent, target);
    // Between rows only the top-level folders change places.
    if (itemKind(model_->recordOf(target)) != K::thisPC || itemKind(model_->recordOf(parent)) != K::thisPC)
        return false;
    // The dragged row leaves its place before it is put in the new one.
    const int to = from < drop.childIndex ? drop.childIndex - 1 : drop.childIndex;
    // Row 1 dropped into gap 3 gives to = 2, as removing it shifts the later rows up. Row 3
    // dropped into gap 1 gives to = 1.
    return orderTopLevelFolders(dragged, from, to);
}

// Sends the complete list of top-level ids in the new order, not just the one change. False means
// the drop was not carried out.
bool QVHSidebarViewCtl::orderTopLevelFolders(const SidebarNode& dragged, int from, int to) {
    if (foldersLoading()) return false;
    // This PC is expected at position 1; value() gives null when the tree is shorter.
    const SidebarNode thisPC = vm.sidebarTree.value(1);
    if (!thisPC) return false;
    QStringList order;
    // A child without an object id is left out, which shifts the positions after it. The
    // comparison with from below catches such a mismatch.
    for (const SidebarNode& child : itemChildren(thisPC).value_or(SidebarNodeList()))
        if (const auto id = itemString(model_->recordOf(child), Key::objectID)) order << *id;
    const auto draggedID = itemString(model_->recordOf(dragged), Key::objectID);
    if (!draggedID) return false;
    // The list must hold the dragged row where the outline shows it, and take the new place.
    if (from < 0 || from >= order.size() || order.at(from) != *draggedID || to < 0 || to >= order.size()) {
        QVLOG_INFO("sidebar: a folder drop outside the top-level list was refused");
        return false;
    }
    // With A, B, C, D and a move from 0 to 2 the list becomes B, C, A, D.
    order.removeAt(from);
    order.insert(to, *draggedID);
    // Queued before the dispatch, so that the reload is already noted when the answer arrives.
    queueFolderReload(thisPC);
    auto store = this->store();
    if (!store) return false;
    // The answer redraws the tree through the folder slice; nothing waits for it here.
    try {
        store->dispatch(QVFolderActionCreator::order(order, [] {}));
    } catch (...) {
        QVLOG_ERROR("sidebar: the new folder order was not sent (the store refused it)");
        return false;
    }
    return true;
}

// Runs in a fixed order: the refusals first, then the reloads, the new selection, the request and
// finally the progress window. The reloads and the selection are noted before the request, because
// its answer rebuilds the tree.
bool QVHSidebarViewCtl::moveFolderByDrop(const SidebarNode& dragged, const SidebarNode& parent,
                                         const SidebarNode& target) {
    if (foldersLoading()) return false;
    const SidebarNode draggedRecord = model_->recordOf(dragged);
    const auto from = itemString(model_->recordOf(parent), Key::objectID);
    const auto into = itemString(model_->recordOf(target), Key::objectID);
    const auto folder = itemString(draggedRecord, Key::objectID);
    if (!from || !into || !folder) return false;
    if (invalidateWhileDirSaveLauncherAndMail()) return false;
    // With the cloud-recognition controls shown, a folder holding such data stays (the user is
    // told), and nothing moves without a main window to show the wait on.
    if (holdsCloudRecognitionData(draggedRecord) != false) return false;

    // The destination can be shown in several places, and each of them needs its children read
    // again; the same goes for the former parent.
    for (const SidebarNode& place : model_->folderElementsOf(*into))
        queueFolderReload(place);
    if (const auto formerParent = itemString(draggedRecord, Key::parentObjID))
        for (const SidebarNode& place : model_->folderElementsOf(*formerParent))
            queueFolderReload(place);

    // The selection inside the moved folder goes to a row that stays.
    const QModelIndex selectedAt = outline_->itemAtRow(outline_->selectedRow());
    const SidebarNode selected = model_->elementAt(selectedAt);
    // Looks for the place of the moved folder that is selected or holds the selection. One is
    // enough, so the loop ends there.
    for (const SidebarNode& place : model_->folderElementsOf(*folder)) {
        const QModelIndexList at = model_->indexesOf(place);
        if (at.isEmpty()) continue;
        const SidebarNode placeParent = model_->elementAt(at.first().parent());
        if (!placeParent) continue;
        // The selected index may lie in another column, so it is brought to column 0 before the
        // comparison.
        const bool isSelected = selectedAt.isValid() && at.contains(selectedAt.siblingAtColumn(0));
        if (!isSelected && !(selected && isSubChildUnder(selected, place))) continue;
        // A top-level place hands the selection to its parent; any other goes through
        // changeSelectItem, which prefers a neighbouring row.
        if (itemBool(place, FolderKey::isTopLevel) == true)
            _changeToSelectItemInfo.insert(key(S::WantToSelectItem), nodeVariant(placeParent));
        else
            changeSelectItem(place, placeParent);
        break;
    }
    // Also true when nothing is selected.
    const bool isSelectedChanged = !selected || selected == dragged || isSubChildUnder(selected, dragged);

    auto store = this->store();
    if (!store) return false;
    // The engine may answer after this controller is gone, so the callback holds no owning
    // reference and checks both guards on the main queue, just before using it.
    std::weak_ptr<bool> alive = alive_;
    QPointer<QVHSidebarViewCtl> self = this;
    auto finished = [alive, self] {
        mainQueueAsync([alive, self] {
            if (auto a = alive.lock(); !a || !*a || !self) return;
            // Goes by the row selected when the move has finished, which need not be the one
            // selected at the drop.
            const int row = self->outline_->selectedRow();
            if (row < 0) return;
            if (const SidebarNode now =
                    self->model_->recordOf(self->model_->elementAt(self->outline_->itemAtRow(row))))
                self->dispatchSidebarItemActionForSearch(now);
        });
    };
    try {
        store->dispatch(QVFolderActionCreator::move(*folder, *from, *into, isSelectedChanged, finished));
    } catch (...) {
        QVLOG_ERROR("sidebar: the folder move was not sent (the store refused it)");
        return false;
    }
    // Reached only when the dispatch did not throw, so a refused move opens no progress window.
    runProgressWindow(int(QVHProgressWndType::moveFolder), QVFolderActionCreator::strSessionID());
    return true;
}

bool QVHSidebarViewCtl::dropContents(const OutlineDrop& drop) {
    const SidebarNode target = model_->elementAt(drop.target);
    if (!target) return false;
    const SidebarNode record = model_->recordOf(target);
    if (drop.childIndex == -1 && !itemKind(record)) return false;
    const auto destination = itemString(record, Key::objectID);
    if (!destination) return false;
    // A drag without content ids is handled as a file import.
    if (!P::hasContentIds(drop.data)) return handleDragPBoardInfoForSliderBar(drop.data, *destination);
    // Ids offered by another process are not taken.
    if (!drop.source) return false;
    const auto ids = P::contentIds(drop.data);
    if (!ids || ids->isEmpty()) return false;
    // Applies to copies as well as moves. The user has already been told when this returns true.
    if (contentsHeldByScan(*ids)) return false;
    // A copy may go into the folder the contents are in; the folder check below concerns moves.
    if (drop.proposedAction == Qt::CopyAction) return sendContents(true, *ids, *destination);
    const auto folder = P::contentFolder(drop.data);
    // Contents dropped onto the folder they are in stay.
    if (!folder || *folder == *destination) return false;
    return sendContents(false, *ids, *destination);
}

bool QVHSidebarViewCtl::handleDragPBoardInfoForSliderBar(const QMimeData* pboard,
                                                         const QString& destFolderId) {
    return ContentPasteboard::handleDragPBoardInfoForSliderBar(pboard, destFolderId, pasteboardServices());
}

// ---- the requests ----

bool QVHSidebarViewCtl::contentsHeldByScan(const QStringList& objectIDs) {
    // A function set in the member takes the place of the common check.
    const bool held = isContentsEditByScanTo ? isContentsEditByScanTo(objectIDs)
                                             : QVHFileListCommonCtl::isContentsEditByScanTo(objectIDs, true);
    if (!held) return false;
    // The message needs a main window to appear on. Without one the drop is still refused,
    // silently.
    if (auto* main = qobject_cast<QWidget*>(contentMainWindow())) {
        const QVHError error(getuserInfobystring(localized(QStringLiteral("IDS_Scan_Edit_Failed")),
                                                 {localized(QStringLiteral("IDS_Title_Alert_Button_OK"))},
                                                 {[](const std::optional<QString>&) {}}));
        QVHCommonMessage::create(main, error, QString())->showSheetModalDialogWith(AlertStyle::informational);
    }
    return true;
}

bool QVHSidebarViewCtl::sendContents(bool copy, const QStringList& ids, const QString& folderID) {
    auto store = this->store();
    if (!store) return false;
    // One option for each id, each of them 0.
    const QList<int> options(ids.size(), 0);
    try {
        store->dispatch(copy ? QVFileActionCreator::copy(ids, folderID, options)
                             : QVFileActionCreator::move(ids, folderID, options));
    } catch (...) {
        QVLOG_ERROR("sidebar: the contents were not sent (the store refused it)");
        return false;
    }
    QString session;
    {
        // The session id is read after the dispatch and under the creator's lock. The inner block
        // releases that lock before the progress window is started.
        std::lock_guard lock(QVFileActionCreator::locker());
        session = QVFileActionCreator::sessionID();
    }
    runProgressWindow(int(copy ? QVHProgressWndType::copyfile : QVHProgressWndType::movefile), session);
    return true;
}

void QVHSidebarViewCtl::importFiles(const QStringList& paths, const QString& folderID) {
    ContentPasteboard::importFiles(paths, folderID, pasteboardServices());
}

// These callbacks may be called after the controller is gone, so they hold a QPointer instead of
// this. The store then comes back null, and the progress and message calls do nothing.
ContentPasteboard::Services QVHSidebarViewCtl::pasteboardServices() {
    std::weak_ptr<bool> alive = alive_;
    QPointer<QVHSidebarViewCtl> self = this;
    ContentPasteboard::Services s;
    s.alive = [alive, self] {
        const auto a = alive.lock();
        // Both must hold: the flag is still true and the object still exists.
        return a && *a && self;
    };
    s.store = [self] { return self ? self->store() : nullptr; };
    s.runProgressWindow = [self](int wndType, const QString& sessionID) {
        if (self) self->runProgressWindow(wndType, sessionID);
    };
    s.showMessage = [self](const QString& messageKey) {
        if (!self) return;
        // One key from the import code has a message of its own here; the others are shown under
        // the key they come with.
        if (messageKey == QLatin1String(kFileNameNotReadableMessage))
            self->showFileNamesRefused();
        else
            self->showInformation(messageKey);
    };
    return s;
}

void QVHSidebarViewCtl::showFileNamesRefused() {
    showInformation(QStringLiteral("IDS_Msg_FileNameNotReadable"));
}

} // namespace qv::dazu
