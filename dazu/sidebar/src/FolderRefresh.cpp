// The folder branch of the sidebar following the "Folders" slice: the progress of a running folder
// request handed to the progress window, the first load (the option lists started, the outline
// reset, expansion and selection brought back), This PC's children replaced by every later change,
// the deleted folders' records applied, and the reload queue of folders whose children arrive.
//
// The tree is read from the copy the model takes of the slice on the GUI thread; the live nodes
// and tables of the slice are never walked here. The folder table's lock is taken only for the
// short reads of its counters and records: no dispatch, wait or dialog runs under it.
#include "dazu/sidebar/QVHSidebarViewCtl.h"

#include "SidebarReads.h"

#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/state/OptionKindActions.h"
#include "dazu/state/QVFolderDataManager.h"
#include "dazu/state/QVFolderTreeCopy.h"
#include "dazu/state/TaskErrors.h"

#include "QVDispatch/Assert.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/appkit/OutlineAdapter.h"
#include "qv/defaults/Defaults.h"

#include <QItemSelectionModel>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace qv::dazu {

namespace {

using K = QVSidebarItemType;
namespace Key = QVSidebarItemKey;
namespace S = SelectionKey;
using sidebarreads::intOf;
using sidebarreads::key;
using sidebarreads::stringOf;

constexpr char kIsAddNewFolder[] = "IsAddNewFolder";
constexpr char kDeletedObjectId[] = "objectId";

// The progress counters a progress update needs, all four of the right type.
std::optional<std::pair<QVariantMap, QString>> progressUpdate(const QVariantMap& info) {
    const QVariant session = info.value(QStringLiteral("SESSIONID"));
    const auto complete = integerValue(info.value(key(ProgressInfo::COMPLETECOUNT)));
    const auto total = integerValue(info.value(key(ProgressInfo::TOTALCOUNT)));
    const QVariant process = info.value(key(ProgressInfo::PROCESSSESSIONID));
    if (session.typeId() != QMetaType::QString || !complete || !total ||
        process.typeId() != QMetaType::QString)
        return std::nullopt;
    return std::pair{QVariantMap{{key(ProgressInfo::COMPLETECOUNT), *complete},
                                 {key(ProgressInfo::TOTALCOUNT), *total},
                                 {key(ProgressInfo::PROCESSSESSIONID), process.toString()}},
                     session.toString()};
}

// Top-level folders whose folder is in the trash, or whose record is unknown or says nothing
// about the trash, are not shown under This PC.
void dropTrashedTopLevel(FolderTreeCopy& copy) {
    auto& top = copy.topLevel;
    top.erase(std::remove_if(top.begin(), top.end(),
                             [&copy](const std::unique_ptr<FolderTreeItem>& item) {
                                 const auto record = copy.records.constFind(item->objectId);
                                 if (record == copy.records.cend()) return true;
                                 const QVariant trash = record->value(key(Key::isInTrash));
                                 return trash.typeId() != QMetaType::Bool || trash.toBool();
                             }),
              top.end());
}

} // namespace

// ---- the progress window ----

void QVHSidebarViewCtl::setProgressInfo(const QVariantMap& info, const QString& sessionID) {
    QVProgressWndCtl::shareWndCtl()->setProgressInfo(int(QVHProgressWndType::unknown), info, sessionID);
}

void QVHSidebarViewCtl::endProgressWindow() {
    QVProgressWndCtl::shareWndCtl()->endProgressWindow();
}

int QVHSidebarViewCtl::progressWndType() const {
    return int(QVProgressWndCtl::shareWndCtl()->wndType());
}

// ---- the refresh ----

bool QVHSidebarViewCtl::dispatchFirstOptionLoads() {
    auto store = this->store();
    if (!store) return true;
    try {
        store->dispatch(QVOptionKindActionCreator::loadInitState(
            {QStringLiteral("Label"), QStringLiteral("DocType"), QStringLiteral("History")}));
        store->dispatch(
            QVOptionKindActionCreator::loadInitStatebyLimit({QStringLiteral("ImportHistory")}, 10));
    } catch (...) {
        return false;
    }
    return true;
}

bool QVHSidebarViewCtl::requestFolders() {
    auto store = this->store();
    if (!store) return false;
    std::weak_ptr<bool> alive = alive_;
    QPointer<QVHSidebarViewCtl> self = this;
    auto failed = [alive, self](const FolderLoadFailure& failure) {
        mainQueueAsync([alive, self, failure] {
            if (auto a = alive.lock(); a && *a && self) self->folderLoadFailed(failure);
        });
    };
    try {
        store->dispatch(QVFolderActionCreator::loadInitState(failed));
    } catch (...) {
        return false;
    }
    return true;
}

void QVHSidebarViewCtl::folderLoadFailed(const FolderLoadFailure& failure) {
    QV_ASSERT_GUI_THREAD();
    using Kind = FolderLoadFailure::Kind;
    QVLOG_ERROR("sidebar: the folders were not loaded (%s %lld)",
                failure.kind == Kind::notAnswered ? "no answer, bus error" : "reply, task error",
                static_cast<long long>(failure.code));
    // A tree never shown leaves This PC empty rather than loading without end; a shown one stays.
    const SidebarNode thisPC = vm.sidebarTree.value(1);
    const bool neverShown = thisPC && !hasItemChildren(thisPC);
    if (neverShown) {
        thisPC->setValue(nodeListVariant({}), key(Key::subItems));
        model_->reloadItem(thisPC, true);
    }
    auto store = this->store();
    if (!store) return;
    std::weak_ptr<bool> alive = alive_;
    QPointer<QVHSidebarViewCtl> self = this;
    RecoveryAttempter retry = [alive, self, neverShown](const std::optional<QString>&) {
        mainQueueAsync([alive, self, neverShown] {
            auto a = alive.lock();
            if (!a || !*a || !self) return;
            const SidebarNode shown = self->vm.sidebarTree.value(1);
            if (neverShown && shown && itemChildren(shown) == SidebarNodeList()) {
                shown->removeValue(key(Key::subItems));
                self->model_->reloadItem(shown, true);
            }
            if (!self->requestFolders()) QVLOG_ERROR("sidebar: the folders were not asked for again");
        });
    };
    const QString message = failure.kind == Kind::notAnswered
                                ? localized(QStringLiteral("IDS_Error_FoldersNotAnswered"))
                                : taskErrorMessageProvider()(int(failure.code));
    QVHErrorInfo info;
    info.error = QVHError(getuserInfobystring(
        message, {localized(QStringLiteral("IDS_BTN_RETRY")), localized(QStringLiteral("IDS_MSG_CANCEL"))},
        {retry, [](const std::optional<QString>&) {}}));
    info.errorCode = failure.kind == Kind::taskError ? int(failure.code) : 0;
    info.alertStyle = QVHErrorInfo::AlertStyle::warning;
    try {
        store->dispatch(QVHErrorActionCreator::setError(info));
    } catch (...) {
        QVLOG_ERROR("sidebar: the folders' failure was not shown (the store refused it)");
    }
}

void QVHSidebarViewCtl::refreshFolderItems(const std::optional<QVFoldersModel>& arrOld,
                                           const std::optional<QVFoldersModel>& arrNew) {
    QV_ASSERT_GUI_THREAD();
    if (!arrOld || !arrNew) return;
    if (arrNew->isShowProgress) {
        if (const auto update = progressUpdate(arrNew->progressInfo))
            setProgressInfo(update->first, update->second);
        return;
    }
    if (!(arrNew->updateDate > _lastUpdateDate)) return;
    if (arrNew->foldersModel.isEmpty()) return;
    if (holdsFolderChanges_ && !arrOld->foldersModel.isEmpty()) {
        if (childRequestsPending() || answersReducing_) {
            holdFolderChange(*arrOld, *arrNew);
            return;
        }
        holdsFolderChanges_ = false;
    }
    updateFolderWithDeletedItems();
    if (arrOld->isShowProgress != arrNew->isShowProgress &&
        progressWndType() != int(QVHProgressWndType::docTypeChange))
        endProgressWindow();
    _lastUpdateDate = arrNew->updateDate;
    // A burst of changes is shown by its first delivery (the tree is read as it stands): the later
    // ones of the burst only run the queue.
    if (arrNew->updateDate <= model_->folderUpdateDate() && !arrOld->foldersModel.isEmpty()) {
        refreshFolderItem();
        return;
    }
    const bool firstLoad = arrOld->foldersModel.isEmpty();
    if (firstLoad) {
        preSelectedItem.reset();
        // The tree does not wait for the option lists: a refused load leaves the groups empty
        // until their next change, never the folders.
        if (!dispatchFirstOptionLoads()) QVLOG_ERROR("sidebar: the option lists were not requested");
    }

    // The tree as the slice holds it now: later changes may have come since this one was
    // delivered, and the slice's nodes change in place.
    QVFoldersModel current = *arrNew;
    if (auto store = this->store())
        if (const auto state = store->currentState())
            if (const auto latest = sliceAs<QVFoldersModel>(*state, key(SidebarSlice::Folders));
                latest && !latest->foldersModel.isEmpty())
                current = *latest;
    vm.folderTree = current.foldersModel;
    // Answers that only gave folders empty child lists (the opened folders without folders of a
    // first load) are applied where the branch stands; anything more copies the tree again. The
    // first load shows the tree by a reset: the rows are not diffed before it.
    if (firstLoad || !model_->applyEmptyChildLists(current)) {
        auto copy = copyFolderTree(current);
        dropTrashedTopLevel(*copy);
        model_->applyFolderCopy(std::move(copy), firstLoad);
    }
    releaseShownLoadingItems();
    refreshThisAndNetWorkItem(itemChildren(vm.sidebarTree.value(1)).value_or(SidebarNodeList()), firstLoad);
    refreshFolderItem();
    // Rows opened while they still showed "Loading" ask for their folders now.
    model_->fetchOpenedRows([view = view_](const QModelIndex& i) { return view && view->isExpanded(i); });
    if (firstLoad) holdsFolderChanges_ = childRequestsPending();
}

void QVHSidebarViewCtl::holdFolderChange(const QVFoldersModel& arrOld, const QVFoldersModel& arrNew) {
    if (heldFolderChange_) {
        heldFolderChange_->second = arrNew;
        return;
    }
    heldFolderChange_.emplace(arrOld, arrNew);
    QTimer::singleShot(kFolderHoldMs, this, [this] { showHeldFolderChange(); });
}

void QVHSidebarViewCtl::showHeldFolderChange() {
    QV_ASSERT_GUI_THREAD();
    if (!heldFolderChange_) return;
    const auto [arrOld, arrNew] = *std::exchange(heldFolderChange_, std::nullopt);
    // Shown as it stands now; requests still out hold their changes again.
    const bool holding = std::exchange(holdsFolderChanges_, false);
    refreshFolderItems(arrOld, arrNew);
    holdsFolderChanges_ = holding && (childRequestsPending() || answersReducing_);
}

void QVHSidebarViewCtl::refreshThisAndNetWorkItem(const SidebarNodeList& newThisPCSubFolders,
                                                  bool isAllReload) {
    QV_ASSERT_GUI_THREAD();
    const SidebarNode thisPC = vm.sidebarTree.value(1);
    if (!thisPC) return;
    const bool changed = itemChildren(thisPC) != newThisPCSubFolders;
    if (changed) thisPC->setValue(nodeListVariant(newThisPCSubFolders), key(Key::subItems));
    vm.sidebarTree.removeAt(1);
    vm.sidebarTree.insert(1, thisPC);
    if (!isAllReload) {
        // Rows follow by identity; the model has just diffed the list it holds.
        if (changed) model_->reloadItem(thisPC, true);
        return;
    }
    model_->clearLoadingItems();
    isInitFolders = true;
    model_->reloadData(vm.sidebarTree);
    expandSidebarItems(vm.sidebarTree);
    // The changes the sidebar ignores after it opens and after a full reload are the outline's own:
    // selecting a row as it first shows, and moving its kept row as the rows change. Ours makes
    // neither (a reset leaves it with no selection), so the selection made here, the default row or
    // the one remembered from the last run, is the first and shows its contents. Left ignored, the
    // window would open on an empty list.
    if (outline_->selectedRow() < 0) isFirstOpen = isInitFolders = false;
    if (!preSelectedItem) {
        isPreserveSelectionItem = false;
        selectDefaultSidebarItem();
    } else {
        selectSidebarItem(vm.sidebarTree, *preSelectedItem);
        isPreserveSelectionItem = false;
    }
}

// ---- the reload queue ----

void QVHSidebarViewCtl::queueFolderReload(const SidebarNode& item) {
    if (item && !_reloadFolders.contains(item)) _reloadFolders.append(item);
}

void QVHSidebarViewCtl::refreshFolderItem() {
    // The table's lock guards its counters only; the pass reads the model's copy.
    _refreshFolderItem();
}

void QVHSidebarViewCtl::_refreshFolderItem() {
    QV_ASSERT_GUI_THREAD();
    auto& manager = QVFolderDataManager::shared();
    const SidebarNodeList snapshot = _reloadFolders;
    // The remembered collapses are read once for the whole run of the queue: each folder shown
    // opens its rows by them, and the handlers that store them keep the copy.
    const bool outermost = !collapsedInPass_;
    if (outermost && !snapshot.isEmpty()) collapsedInPass_ = collapsedFolders();
    const auto endPass = qScopeGuard([this, outermost] {
        if (outermost) collapsedInPass_.reset();
    });
    // A queue of many folders is looked at for every change while the first load's answers come
    // in: a folder found waiting waits on until the branch changes.
    if (waitingGeneration_ != model_->folderGeneration()) {
        waiting_.clear();
        waitingGeneration_ = model_->folderGeneration();
    }
    for (const SidebarNode& queued : snapshot) {
        if (waiting_.contains(queued.get())) continue;
        if (!_reloadFolders.contains(queued)) continue;
        const auto objectID = itemString(queued, Key::objectID);
        if (!objectID) continue;
        const bool isThisPC = objectID->isEmpty();
        SidebarNode target = queued;
        std::optional<SidebarNodeList> children;
        if (isThisPC) {
            if (itemInteger(queued, Key::type) != qint64(K::thisPC)) continue;
            target = vm.sidebarTree.value(1);
            if (!target) continue;
            children = itemChildren(target);
        } else {
            children = itemChildren(queued);
        }
        // A folder whose own children are not in yet waits.
        if (!children) {
            if (!isThisPC) waiting_.insert(queued.get(), queued);
            continue;
        }

        // Every child must know its sub-folders, in each place it is shown.
        bool complete = true;
        for (const SidebarNode& child : std::as_const(*children)) {
            const auto childID = itemString(child, Key::objectID);
            if (!childID) continue;
            for (const SidebarNode& relative : model_->folderElementsOf(*childID)) {
                if (hasItemChildren(relative)) continue;
                complete = false;
                if (isThisPC && !model_->loadingItems().contains(*childID) && loadChildren(*childID))
                    model_->childrenRequested(*childID);
            }
        }
        if (!complete) {
            // This PC asks for the lists it lacks whenever it is looked at.
            if (!isThisPC) waiting_.insert(queued.get(), queued);
            continue;
        }

        isPreserveSelectionItem = true;
        model_->reloadItem(queued, true);
        const QVariant addNew = _changeToSelectItemInfo.value(key(kIsAddNewFolder));
        if (addNew.typeId() == QMetaType::Bool && addNew.toBool()) {
            if (!isShownExpanded(target)) expandElement(target, true);
            if (const SidebarNode made = newUserFolder(queued))
                _changeToSelectItemInfo.insert(key(S::WantToSelectItem), nodeVariant(made));
            _changeToSelectItemInfo.remove(key(kIsAddNewFolder));
        }
        selectChangeItem();
        _reloadFolders.removeAll(queued);
        if (isThisPC) {
            expandSidebarItems(vm.sidebarTree);
        } else {
            expandFolderItems({target});
            wantToBeSelectedFolderID.reset();
        }
        if (preSelectedItem) {
            selectSidebarItem(vm.sidebarTree, *preSelectedItem);
            isPreserveSelectionItem = false;
        } else {
            isPreserveSelectionItem = false;
            selectDefaultSidebarItem();
        }

        qint64 inFlight = 0;
        {
            std::lock_guard guard(manager.lock);
            inFlight = manager.loadingFolderCount;
        }
        if (inFlight == 0 && waitingChildRequests_.empty() && _reloadFolders.isEmpty()) {
            const SidebarNode thisPC = vm.sidebarTree.value(1);
            const QModelIndex selected = outline_->selectedItem();
            if (selected.isValid() && thisPC && model_->elementAt(selected) == thisPC) {
                const QVariant stored = Defaults::standard()->value(key(S::SidebarSelectedItem));
                const auto kind = stored.typeId() == QMetaType::QVariantMap
                                      ? intOf(stored.toMap(), S::SelectedItemType)
                                      : std::nullopt;
                const auto folders = itemChildren(thisPC);
                if (kind && *kind != int(K::thisPC) && folders && !folders->isEmpty())
                    selectRowOf(folders->first(), false);
            }
            if (_isFirstReload) {
                if (const QModelIndex at = outline_->selectedItem(); at.isValid()) view_->scrollTo(at);
                _isFirstReload = false;
            }
        }

        newAddFolder(target);

        if (_editItem && _reloadFolders.isEmpty()) {
            if (selectedItemForAction) expandElement(selectedItemForAction, true);
            const SidebarNode edited = std::exchange(_editItem, nullptr);
            const QModelIndex at = shownIndexOf(edited);
            const int row = outline_->rowForItem(at);
            if (row >= 0) selectRowOf(edited, false);
            editSidebarItem(edited, row);
        }

        if (_newRenameItem && _reloadFolders.isEmpty()) {
            const auto renamedID = itemString(_newRenameItem, Key::objectID);
            const auto renamedIndex = itemInteger(_newRenameItem, FolderKey::index);
            if (!renamedID || !renamedIndex) continue;
            const SidebarNodeList relatives = model_->folderElementsOf(*objectID);
            if (relatives.isEmpty()) continue;
            for (const SidebarNode& relative : relatives) {
                const auto subs = itemChildren(relative);
                if (!subs) continue;
                const auto found = std::find_if(subs->cbegin(), subs->cend(), [&](const SidebarNode& c) {
                    return itemString(c, Key::objectID) == *renamedID &&
                           itemInteger(c, FolderKey::index) == *renamedIndex;
                });
                if (found == subs->cend()) continue;
                if (const QModelIndex at = shownIndexOf(*found); at.isValid()) view_->scrollTo(at);
            }
            _newRenameItem = nullptr;
        }
    }
}

// ---- deleted folders ----

void QVHSidebarViewCtl::updateFolderWithDeletedItems() {
    QV_ASSERT_GUI_THREAD();
    QVariantList records;
    {
        auto& manager = QVFolderDataManager::shared();
        std::lock_guard guard(manager.lock);
        records = std::exchange(manager.delItemsForUpdate, {});
    }
    if (records.isEmpty()) return;
    QStringList deleted;
    for (const QVariant& r : records)
        if (r.typeId() == QMetaType::QVariantMap)
            if (const auto id = stringOf(r.toMap(), kDeletedObjectId)) deleted << *id;

    const SidebarNode thisPC = vm.sidebarTree.value(1);
    const auto folders = itemChildren(thisPC);
    // The tree as it stands before this refresh replaces This PC's children.
    const int row = outline_->selectedRow();
    if (row >= 0) {
        const auto selectedID = itemString(model_->elementAt(outline_->itemAtRow(row)), Key::objectID);
        if (selectedID && deleted.contains(*selectedID) && folders && !folders->isEmpty())
            selectRowOf(folders->first(), false);
    }
    if (!folders) return;
    for (const QString& id : deleted) {
        const bool topLevel = std::any_of(folders->cbegin(), folders->cend(), [&id](const SidebarNode& f) {
            return itemString(f, Key::objectID) == id;
        });
        if (topLevel) {
            queueFolderReload(thisPC);
            break;
        }
    }
}

bool QVHSidebarViewCtl::isSubChildUnder(const SidebarNode& srcItem, const SidebarNode& destItem) const {
    if (!srcItem || !destItem) return false;
    const QModelIndexList at = model_->indexesOf(srcItem);
    if (at.isEmpty()) return false;
    for (QModelIndex up = at.first().parent(); up.isValid(); up = up.parent()) {
        const SidebarNode element = model_->elementAt(up);
        if (!element) return false;
        if (element == destItem) return true;
    }
    return false;
}

} // namespace qv::dazu
