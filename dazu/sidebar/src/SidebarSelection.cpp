// The sidebar's selection: the remembered row selected again after a rebuild, the outline's
// selection change (remembered, titling the window, searching the row's contents) and the guards
// other commands ask before they change contents.
#include "dazu/sidebar/QVHSidebarViewCtl.h"

#include "SidebarReads.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/QVHActionHelper.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/MainWindowServices.h"
#include "dazu/state/QVFolderDataManager.h"
#include "dazu/state/TaskErrors.h"

#include "QVDispatch/Assert.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/appkit/OutlineAdapter.h"
#include "qv/defaults/Defaults.h"

#include <QItemSelectionModel>

#include <cstdio>
#include <functional>
#include <mutex>
#include <utility>

namespace qv::dazu {

namespace {

using K = QVSidebarItemType;
namespace Key = QVSidebarItemKey;
namespace S = SelectionKey;
namespace D = SidebarDefaultsKey;
using sidebarreads::intOf;
using sidebarreads::key;
using sidebarreads::stringOf;

} // namespace

// ---- the defaults of one action ----

QVariant QVHSidebarViewCtl::readDefault(const char* k) const {
    // A value staged earlier in the same action wins over the stored one, so later steps of that
    // action read back what they have just written.
    const auto pending = pendingDefaults_.constFind(key(k));
    if (pending != pendingDefaults_.cend()) return *pending;
    return Defaults::standard()->value(key(k));
}

// Only stages the value. Nothing reaches the stored defaults until flushDefaults, and a second
// write to the same key before then replaces the first.
void QVHSidebarViewCtl::writeDefault(const char* k, const QVariant& value) {
    pendingDefaults_.insert(key(k), value);
}

void QVHSidebarViewCtl::flushDefaults() {
    if (pendingDefaults_.isEmpty()) return;
    // The exchange empties pendingDefaults_ as the batch is handed over, so whatever is staged
    // afterwards belongs to the next batch. A failed write is logged and its values are not staged
    // again.
    writeDefaults(std::exchange(pendingDefaults_, {}));
}

void QVHSidebarViewCtl::writeDefaults(const QVariantMap& batch) {
    if (!Defaults::standard()->setValues(batch))
        QVLOG_ERROR("sidebar defaults not written: %s", qPrintable(Defaults::standard()->lastError()));
}

// ---- selecting rows ----

QModelIndex QVHSidebarViewCtl::shownIndexOf(const SidebarNode& element) const {
    // The model can give several indexes for one element; the first one the outline shows is
    // taken. With none shown the result is an invalid index, which callers must test for.
    for (const QModelIndex& i : model_->indexesOf(element))
        if (outline_->isItemShown(i)) return i;
    return {};
}

// True means the selection really moved. No shown row, no selection model, or a row that is
// already selected all give false, and the walks below update preSelectedItem only on true.
bool QVHSidebarViewCtl::selectRowOf(const SidebarNode& element, bool scroll) {
    const QModelIndex i = shownIndexOf(element);
    auto* selection = view_->selectionModel();
    if (!i.isValid() || !selection) return false;
    const QModelIndexList selected = selection->selectedRows();
    if (!selected.isEmpty() && selected.first() == i) return false;
    // The Rows flag selects the full width of the row. The check above depends on it, because
    // selectedRows() reports only rows whose columns are all selected.
    selection->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (scroll) view_->scrollTo(i);
    return true;
}

void QVHSidebarViewCtl::selectSidebarItem(const SidebarNodeList& sidebarTree,
                                          const QVariantMap& selectedItemDefaults) {
    // Held for the whole walk. The walks take the same lock again at each level of children, so it
    // has to be one that a thread can take repeatedly.
    std::lock_guard guard(QVFolderDataManager::shared().lock);
    _selectSidebarItem(sidebarTree, selectedItemDefaults);
}

void QVHSidebarViewCtl::_selectSidebarItem(const SidebarNodeList& sidebarTree,
                                           const QVariantMap& selectedItemDefaults) {
    QV_ASSERT_GUI_THREAD();
    // A remembered folder ID, as shouldSelectSpecifiedFolder stores it, goes before object ID and
    // type. Without a folder ID both of those must be present, otherwise the selection stays as it
    // is.
    if (const auto folderID = stringOf(selectedItemDefaults, D::SelectedItemFolderID))
        selectSidebarItemByFolderID(sidebarTree, selectedItemDefaults, *folderID);
    else if (stringOf(selectedItemDefaults, S::SelectedItemObjID) &&
             intOf(selectedItemDefaults, S::SelectedItemType) &&
             !isRememberedItem(model_->recordOf(selectedElement()), selectedElement(), selectedItemDefaults))
        // The walk only moves the selection onto the remembered row, so a row already selected
        // there needs none (a first load asks after each folder's children come in).
        selectSidebarItemByObjectID(sidebarTree, selectedItemDefaults);
}

// Compares object ID and type from the record, but the index from the element itself. A record
// that lacks an object ID, type or name never matches.
bool QVHSidebarViewCtl::isRememberedItem(const SidebarNode& record, const SidebarNode& element,
                                         const QVariantMap& remembered) {
    if (!record) return false;
    const auto objectID = itemString(record, Key::objectID);
    const auto kind = itemInteger(record, Key::type);
    if (!objectID || !kind || !itemString(record, Key::name)) return false;
    // A value missing from the remembered map compares as unequal here, so an incomplete memory
    // matches no row.
    if (*objectID != stringOf(remembered, S::SelectedItemObjID) ||
        *kind != intOf(remembered, S::SelectedItemType))
        return false;
    const auto index = itemInteger(element, FolderKey::index);
    const auto wantedIndex = intOf(remembered, S::index);
    // The index decides only when both sides have one. Remembered index 2 rejects an element with
    // index 3, but accepts index 2 or an element without an index.
    return !index || !wantedIndex || *index == *wantedIndex;
}

void QVHSidebarViewCtl::selectSidebarItemByFolderID(const SidebarNodeList& list,
                                                    const QVariantMap& remembered, const QString& folderID) {
    for (const SidebarNode& element : list) {
        const SidebarNode record = model_->recordOf(element);
        // A row without a record or a type is passed over together with its children.
        if (!record) continue;
        const auto kind = itemInteger(record, Key::type);
        if (!kind) continue;
        // This PC is not compared by folder ID; the walk goes straight to its children. Any other
        // row needs a folder ID of its own before its children are looked at.
        if (*kind != qint64(K::thisPC)) {
            const auto id = itemString(record, Key::folderID);
            if (!id) continue;
            if (*id == folderID) {
                // A match leaves out its own children, but the walk still goes on to its siblings
                // and the other branches. preSelectedItem follows only when the row was newly
                // selected.
                if (selectRowOf(element, true)) preSelectedItem = remembered;
                continue;
            }
        }
        if (const auto children = itemChildren(element)) {
            std::lock_guard guard(QVFolderDataManager::shared().lock);
            selectSidebarItemByFolderID(*children, remembered, folderID);
        }
    }
}

// Judges one row and tells the walk what to do next: skip for an incomplete record, matched for
// the remembered row, descend to look among the children. Only descend leads deeper.
QVHSidebarViewCtl::WalkStep QVHSidebarViewCtl::visitForObjectID(const SidebarNode& element,
                                                                const QVariantMap& remembered) {
    const SidebarNode record = model_->recordOf(element);
    if (!record) return WalkStep::skip;
    const auto objectID = itemString(record, Key::objectID);
    const auto kind = itemInteger(record, Key::type);
    const auto name = itemString(record, Key::name);
    if (!objectID || !kind || !name) return WalkStep::skip;
    if (isRememberedItem(record, element, remembered)) {
        if (selectRowOf(element, true)) preSelectedItem = remembered;
        // Matched is returned even when selectRowOf moved nothing, for instance because the row is
        // not shown, so the branch below it is left out either way.
        return WalkStep::matched;
    }
    // Fallback by name for a top-level folder whose object ID differs from the remembered one. If
    // "Work" was remembered with ID A1 and a top-level folder "Work" now has ID B2, it is taken,
    // provided that nothing has been preselected yet.
    if (itemBool(element, FolderKey::isTopLevel) == true &&
        stringOf(remembered, S::SelectedItemName) == *name &&
        intOf(remembered, S::SelectedItemType) == int(K::folder) && *kind == qint64(K::folder) &&
        !preSelectedItem) {
        // The row's own object ID is kept here instead of the remembered one, so later comparisons
        // go by the folder actually selected.
        if (selectRowOf(element, true))
            preSelectedItem = QVariantMap{{key(S::SelectedItemType), int(K::folder)},
                                          {key(S::SelectedItemName), *name},
                                          {key(S::SelectedItemObjID), *objectID}};
        return WalkStep::matched;
    }
    return WalkStep::descend;
}

void QVHSidebarViewCtl::selectSidebarItemByObjectID(const SidebarNodeList& list,
                                                    const QVariantMap& remembered) {
    // The sidebar's own rows: This PC's folders are looked up instead of walked when This PC
    // shows the model's folder branch.
    const bool ownRows =
        list.size() > 1 && list.constData() == vm.sidebarTree.constData() && itemKind(list[1]) == K::thisPC;
    // The loop does not end at a match; later siblings are still visited.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const SidebarNode& element = list[i];
        if (visitForObjectID(element, remembered) != WalkStep::descend) continue;
        const auto children = itemChildren(element);
        if (!children) continue;
        std::lock_guard guard(QVFolderDataManager::shared().lock);
        // Equal data pointers mean that both lists share one buffer, so the children are the
        // model's folder branch itself and no elements need comparing. Any other list is walked
        // level by level.
        if (ownRows && i == 1 && children->constData() == model_->folderTopLevel().constData())
            selectRememberedFolder(remembered);
        else
            selectSidebarItemByObjectID(*children, remembered);
    }
}

void QVHSidebarViewCtl::selectRememberedFolder(const QVariantMap& remembered) {
    // Only the folder's own places and the top-level folders of its name can be the row; they are
    // visited in the order a walk of the branch meets them, each only where such a walk reaches
    // it: every folder above it with a whole record and none of them taken as the row already.
    const auto objectID = stringOf(remembered, S::SelectedItemObjID);
    const auto wantedName = stringOf(remembered, S::SelectedItemName);
    std::vector<std::pair<int, SidebarNode>> candidates;
    auto add = [&](const SidebarNode& element) {
        // An element without a place in the folder branch is dropped, since a walk of that branch
        // could not meet it.
        if (const auto* place = model_->folderPlaceOf(element))
            candidates.emplace_back(place->order, element);
    };
    if (objectID)
        for (const SidebarNode& element : model_->folderElementsOf(*objectID))
            add(element);
    // These are the conditions of the name fallback in visitForObjectID. That method tests them
    // again on each visit, because an earlier candidate may have set preSelectedItem in the
    // meantime.
    if (wantedName && intOf(remembered, S::SelectedItemType) == int(K::folder) && !preSelectedItem)
        for (const SidebarNode& element : model_->topLevelMarkedFolders()) {
            const SidebarNode record = model_->recordOf(element);
            // A folder with the remembered object ID was already added above; the last test keeps
            // it from becoming a candidate twice.
            if (itemString(record, Key::name) == *wantedName &&
                itemInteger(record, Key::type) == qint64(K::folder) &&
                itemString(record, Key::objectID) != objectID)
                add(element);
        }
    // The order can change the result. With a name match at place 3 and the ID match at place 7,
    // the name match is visited while nothing is preselected, then the ID match moves the
    // selection on. The other way round, the ID match could set preSelectedItem and rule the name
    // match out.
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    QSet<const ThreadSafeNSMutableDictionary*> taken;
    auto reached = [&](const SidebarNode& element) {
        // Climbs from the element to the top of the branch, checking each folder above it. A
        // top-level folder has no parent to check and counts as reached.
        for (const auto* place = model_->folderPlaceOf(element); place && place->parent;
             place = model_->folderPlaceOf(place->parent)) {
            const SidebarNode record = model_->recordOf(place->parent);
            // A walk does not go below a matched folder or one with an incomplete record, so a
            // candidate under either is refused.
            if (taken.contains(place->parent.get()) || !record || !itemString(record, Key::objectID) ||
                !itemInteger(record, Key::type) || !itemString(record, Key::name))
                return false;
        }
        return true;
    };
    for (const auto& [order, element] : candidates)
        if (reached(element) && visitForObjectID(element, remembered) == WalkStep::matched)
            taken.insert(element.get());
}

// Restores the stored selection. Only when no map is stored does it select the first folder under
// This PC, without scrolling and without touching preSelectedItem.
void QVHSidebarViewCtl::selectDefaultSidebarItem() {
    QV_ASSERT_GUI_THREAD();
    const QVariant stored = Defaults::standard()->value(key(S::SidebarSelectedItem));
    if (stored.typeId() == QMetaType::QVariantMap) {
        // A stored map ends the method even if no row matches it, so the first folder does not
        // replace a remembered row whose parents have yet to load.
        selectSidebarItem(vm.sidebarTree, stored.toMap());
        return;
    }
    // value(1) gives an empty node when the tree has fewer than two rows, so no size check is
    // needed.
    const SidebarNode thisPC = vm.sidebarTree.value(1);
    const auto folders = itemChildren(thisPC);
    if (folders && !folders->isEmpty()) selectRowOf(folders->first(), false);
}

// ---- the selection change ----

void QVHSidebarViewCtl::outlineViewSelectionDidChange() {
    QV_ASSERT_GUI_THREAD();
    const int row = outline_->selectedRow();
    if (row < 0) return;
    // The first change after opening is used up here: both flags drop, nothing is remembered and
    // no search starts.
    if (isFirstOpen) {
        isFirstOpen = false;
        isPreserveSelectionItem = false;
        return;
    }
    const SidebarNode element = model_->elementAt(outline_->itemAtRow(row));
    const SidebarNode record = model_->recordOf(element);
    if (!element || !record) return;
    // The first change that gets this far remembers nothing, so it cannot overwrite the stored
    // selection. If that selection is of a type other than This PC, the search is left out too;
    // with This PC or nothing stored, it goes ahead.
    if (isInitFolders) {
        isInitFolders = false;
        const QVariant stored = Defaults::standard()->value(key(S::SidebarSelectedItem));
        if (stored.typeId() == QMetaType::QVariantMap) {
            const auto kind = intOf(stored.toMap(), S::SelectedItemType);
            if (kind && *kind != int(K::thisPC)) return;
        }
    } else {
        const auto kind = itemInteger(record, Key::type);
        auto name = itemString(record, Key::name);
        if (!kind || !name) return;
        // For a top-level folder the alias, when there is one, becomes both the remembered name
        // and the window title.
        if (itemBool(element, FolderKey::isTopLevel) == true)
            if (const auto alias = itemString(element, FolderKey::aliasName)) name = alias;
        QVariantMap chosen{
            {key(S::SelectedItemType), int(*kind)},
            {key(S::SelectedItemName), *name},
            {key(S::SelectedItemObjID), itemString(record, Key::objectID).value_or(QString())}};
        // Stored only when the element has an index. isRememberedItem treats a missing index as
        // fitting any row with the same object ID and type.
        if (const auto index = itemInteger(element, FolderKey::index))
            chosen.insert(key(S::index), int(*index));
        // Staged, not written, so that the selection, the title and a cleared contents list can go
        // out in one batch.
        writeDefault(S::SidebarSelectedItem, chosen);
        writeDefault(D::mainWindowTitleKey, *name);
        // The remembered contents are cleared only when the selection moves from an earlier row to
        // another record. A recent scan notice keeps them for this one change and then drops its
        // flag.
        if (isSelectRecentScanNotice) {
            isSelectRecentScanNotice = false;
        } else if (preSelectedItem && !isPreserveSelectionItem && view_->currentSelectedItem != record) {
            writeDefault(D::SelectedContens, QVariantList());
        }
        // These two must be set after the test above, which compares the new record with the
        // previous selection.
        view_->currentSelectedItem = record;
        preSelectedItem = chosen;
    }
    // A preserved selection starts no search, so the staged defaults are flushed here instead.
    if (!isPreserveSelectionItem)
        dispatchSidebarItemActionForSearch(record);
    else
        flushDefaults();
}

// ---- the guards ----

namespace {

// One request to the engine waited for. Its handlers end the wait only while it is this request's:
// an answer or error arriving after a timed-out wait must not end a later one.
struct EngineAnswer {
    // Guards the fields below, which the reply handlers write and the waiting side reads.
    std::mutex mutex;
    bool over = false;
    // Tells a complete answer with an empty list from no answer at all; held is empty in both
    // cases.
    bool answered = false;
    QStringList held;
    bool found = false;
    void leave() {
        std::lock_guard lock(mutex);
        if (!over) QVHActionHelper::leave();
    }
};

QVHActionHelper::Result waitForEngine(const std::shared_ptr<EngineAnswer>& answer, int boundMs,
                                      const std::function<void()>& request) {
    const auto outcome = QVHActionHelper::runBackgroundTaskAndWait(request, boundMs);
    std::lock_guard lock(answer->mutex);
    // Set under the lock once the wait has returned, whatever its outcome, so a handler running
    // later finds it true and leaves nothing.
    answer->over = true;
    return outcome;
}

} // namespace

// Returns true when the command must not go on. Outside a scanning status the engine is not asked
// at all.
bool QVHSidebarViewCtl::invalidateWhileDirSaveLauncherAndMail() {
    QV_ASSERT_GUI_THREAD();
    if (!isScanningStatus()) return false;
    // The contents a scan-to application still edits. Only a complete answer lets the command go
    // on; an error, silence or a wait already open all count as held.
    auto answer = std::make_shared<EngineAnswer>();
    // The handlers share ownership of the answer, because a reply can arrive after the wait has
    // run out and this method has returned.
    const auto outcome = waitForEngine(answer, guardWaitBoundMs, [answer] {
        qvCommunicateClient().getContentsEditByScanTo(
            [answer](const QVariantMap& reply) {
                // The engine's answer always carries the list; a reply without it is an error.
                const QVariant ids = reply.value(QStringLiteral("ScanFinishedObjIDs"));
                if (ids.typeId() == QMetaType::QVariantList || ids.typeId() == QMetaType::QStringList) {
                    std::lock_guard lock(answer->mutex);
                    answer->answered = true;
                    for (const QVariant& id : ids.toList())
                        if (id.typeId() == QMetaType::QString) answer->held << id.toString();
                }
                // Called after the block above has released the mutex. leave() locks it again, and
                // a std::mutex taken twice by one thread would deadlock.
                answer->leave();
            },
            [answer](const QVXPCError& error) {
                // An error with code 0 does not end the wait; it goes on until a reply, another
                // error or the time bound.
                if (error.code != 0) answer->leave();
            });
    });
    {
        std::lock_guard lock(answer->mutex);
        // All three are required. A reply with an empty list in time lets the command go on; one
        // held ID, or a wait that ran out, does not.
        if (outcome == QVHActionHelper::Result::Done && answer->answered && answer->held.isEmpty())
            return false;
    }
    auto* main = qobject_cast<QWidget*>(contentMainWindow());
    // Without a main window there is nothing to attach the message to, but the command is still
    // held back.
    if (!main) {
        std::puts("No Main Window!");
        std::fflush(stdout);
        return true;
    }
    const QVHError error(getuserInfo(int(QVHErrorCode::QVHError_Edit_Failed_AfterScan), {}, {}));
    QVHCommonMessage::create(main, error, QString())->showSheetModalDialogWith(AlertStyle::informational);
    return true;
}

// True only when the engine reports files for the item. A missing object ID, an error or a wait
// that runs out gives false.
bool QVHSidebarViewCtl::isSelectedItemHasAIOCRData(const SidebarNode& item) {
    QV_ASSERT_GUI_THREAD();
    const auto objectID = itemString(item, Key::objectID);
    if (!objectID) return false;
    auto answer = std::make_shared<EngineAnswer>();
    waitForEngine(answer, guardWaitBoundMs, [answer, id = *objectID] {
        qvCommunicateClient().getDatasInAIOCR(
            id,
            [answer](const QVariantMap& reply) {
                const auto code = integerValue(reply.value(QStringLiteral("ERROR_CODE")));
                const QVariant files = reply.value(QStringLiteral("FILES"));
                // A reply without an error code does not equal 0 and so does not count as found.
                if (code == 0 && files.typeId() == QMetaType::QVariantList && !files.toList().isEmpty()) {
                    std::lock_guard lock(answer->mutex);
                    answer->found = true;
                }
                answer->leave();
            },
            [answer](const QVXPCError& error) {
                if (error.code != 0) answer->leave();
            });
    });
    // Locked because a late reply may still be writing. The wait's outcome is not looked at, since
    // found stays false until a good reply sets it.
    std::lock_guard lock(answer->mutex);
    return answer->found;
}

// Repeats the last search from the predicate and place kept in the store. When any part of that
// state is missing, nothing is dispatched.
void QVHSidebarViewCtl::reSearchContents() {
    QV_ASSERT_GUI_THREAD();
    auto store = this->store();
    if (!store) return;
    const auto state = store->currentState();
    if (!state) return;
    const auto dic = asStringMap(state->value(QLatin1String(SliceKey::SearchDic)));
    if (!dic) return;
    const auto search = sliceAs<QVHSearchDataModel>(*dic, QStringLiteral("searchDic"));
    if (!search || !search->queryPredicate) return;
    try {
        store->dispatch(QVFileActionCreator::searchFiles(*search->queryPredicate, search->whereType));
    } catch (...) {
    }
}

void QVHSidebarViewCtl::syncFilesNotExistMessage() {
    QPointer<QVHSidebarViewCtl> self = this;
    // The message is shown on a later turn of the main queue. The QPointer turns null if the view
    // is destroyed first, and the call is then dropped.
    mainQueueAsync([self] {
        if (self) self->showFilesNotExistMessage();
    });
}

} // namespace qv::dazu
