// Which sidebar rows are open: the remembered expansion applied to a rebuilt tree, and every open
// and close of a row remembered (smart rows by kind, folder closes by folder and appearance, and a
// folder's own flag in the library while no other row shows it open).
#include "dazu/sidebar/QVHSidebarViewCtl.h"

#include "SidebarReads.h"

#include "dazu/common/QVWaitingController.h"
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/QVFolderDataManager.h"

#include "QVDispatch/Assert.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/appkit/OutlineAdapter.h"
#include "qv/defaults/Defaults.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QScopeGuard>

#include <algorithm>
#include <mutex>

namespace qv::dazu {

namespace {

using K = QVSidebarItemType;
namespace Key = QVSidebarItemKey;
namespace S = SelectionKey;
namespace D = SidebarDefaultsKey;
using sidebarreads::boolOf;
using sidebarreads::dictionaryList;
using sidebarreads::intOf;
using sidebarreads::key;
using sidebarreads::stringOf;

bool isSmartKind(int kind) {
    return kind == int(K::thisPC) || kind == int(K::allContents) ||
           (kind >= int(K::recentlyViewed) && kind <= int(K::tags)) ||
           (kind >= int(K::documents) && kind <= int(K::photos));
}

bool isFolderKind(int kind) {
    return kind >= int(K::folder) && kind <= int(K::networkFolder);
}

QVariantMap collapseEntry(const QString& objectID, qint64 index, int kind) {
    return {{key(D::CollapseFolderObjectID), objectID},
            {key(D::CollapseFolderIndex), index},
            {key(D::CollapseFolderType), kind}};
}

// A remembered close names the folder's appearance: its folder, its "index" and its kind, each of
// its own type.
bool collapseMatches(const QVariantMap& entry, const QString& objectID, qint64 index, int kind) {
    return stringOf(entry, D::CollapseFolderObjectID) == objectID &&
           integerValue(entry.value(key(D::CollapseFolderIndex))) == index &&
           intOf(entry, D::CollapseFolderType) == kind;
}

void storeList(const char* k, const QList<QVariantMap>& list) {
    Defaults::standard()->setValue(key(k), sidebarreads::variantList(list));
}

// The smart row's entry replaces every earlier one of its kind, in the place of the first, so that
// applying the remembered expansion again leaves the list as it was.
void rememberSmartRow(int kind, const QString& name, bool expanded, bool byNameOnly) {
    const QVariantMap entry{{key(S::SelectedItemType), kind},
                            {key(S::SelectedItemName), name},
                            {key(D::IsItemExpanded), expanded}};
    const auto stored = dictionaryList(Defaults::standard()->value(key(D::ExpandedSmartViewItems)));
    QList<QVariantMap> next;
    bool placed = false;
    for (const QVariantMap& e : stored.value_or(QList<QVariantMap>())) {
        const bool sameKind =
            intOf(e, S::SelectedItemType) == kind && (!byNameOnly || stringOf(e, S::SelectedItemName));
        if (!sameKind) {
            next << e;
        } else if (!placed) {
            next << entry;
            placed = true;
        }
    }
    if (!placed) next << entry;
    if (stored && *stored == next) return;
    storeList(D::ExpandedSmartViewItems, next);
}

SidebarNode elementOf(const Notification& notification) {
    return asNode(notification.userInfo.value(key(SidebarNotification::ItemKey))).value_or(nullptr);
}

} // namespace

// ---- opening rows ----

void QVHSidebarViewCtl::expandElement(const SidebarNode& element, bool animated) {
    expandRows(model_->indexesOf(element), animated);
}

void QVHSidebarViewCtl::expandRows(const QModelIndexList& rows, bool animated) {
    const bool was = view_->isAnimated();
    view_->setAnimated(animated && animatesExpansion);
    // The view leaves a row that is already open as it is.
    for (const QModelIndex& i : rows)
        view_->expand(i);
    view_->setAnimated(was);
}

std::optional<QList<QVariantMap>> QVHSidebarViewCtl::collapsedFolders() const {
    if (collapsedInPass_) return *collapsedInPass_;
    return dictionaryList(Defaults::standard()->value(key(D::CollapseFolderItems)));
}

void QVHSidebarViewCtl::storeCollapsedFolders(const QList<QVariantMap>& list) {
    storeList(D::CollapseFolderItems, list);
    if (collapsedInPass_) *collapsedInPass_ = list;
}

bool QVHSidebarViewCtl::showsRows(const SidebarNode& element) const {
    return showsRows(model_->indexesOf(element));
}

bool QVHSidebarViewCtl::showsRows(const QModelIndexList& rows) const {
    return std::any_of(rows.cbegin(), rows.cend(),
                       [this](const QModelIndex& i) { return model_->rowCount(i) > 0; });
}

bool QVHSidebarViewCtl::isShownExpanded(const SidebarNode& element) const {
    return isShownExpanded(model_->indexesOf(element));
}

bool QVHSidebarViewCtl::isShownExpanded(const QModelIndexList& rows) const {
    return std::any_of(rows.cbegin(), rows.cend(),
                       [this](const QModelIndex& i) { return view_->isExpanded(i); });
}

void QVHSidebarViewCtl::expandSidebarItems(const SidebarNodeList& sidebarTree) {
    QV_ASSERT_GUI_THREAD();
    const SidebarNode thisPC = sidebarTree.value(1);
    if (!thisPC) return;
    auto expandThisPC = [&] {
        expandElement(thisPC, true);
        expandFolderItems(itemChildren(thisPC).value_or(SidebarNodeList()));
    };
    const auto saved = dictionaryList(Defaults::standard()->value(key(D::ExpandedSmartViewItems)));
    if (!saved) {
        expandThisPC();
        return;
    }
    for (const QVariantMap& entry : *saved)
        if (intOf(entry, S::SelectedItemType) == int(K::thisPC) && boolOf(entry, D::IsItemExpanded) == true)
            expandThisPC();
    if (wantToBeSelectedFolderID) expandThisPC();
}

void QVHSidebarViewCtl::expandFolderItems(const SidebarNodeList& folderTree) {
    QV_ASSERT_GUI_THREAD();
    // The remembered collapses are read once for the whole pass, not per folder: the pass is
    // synchronous, and the expand handlers it runs keep the copy as they store.
    const bool outermost = !collapsedInPass_;
    if (outermost) collapsedInPass_ = collapsedFolders();
    const auto endPass = qScopeGuard([this, outermost] {
        if (outermost) collapsedInPass_.reset();
    });
    for (const SidebarNode& element : folderTree) {
        SidebarNode record;
        {
            std::lock_guard guard(QVFolderDataManager::shared().lock);
            record = model_->recordOf(element);
        }
        if (!record) continue;
        const QVariant expanded = record->value(key(Key::isExpanded));
        if (!expanded.isValid()) continue;
        const auto kind = itemInteger(record, Key::type);
        // Only a folder to be selected makes a top folder wanted: the element is read for it alone.
        const bool wantedTopFolder = wantToBeSelectedFolderID.has_value() && kind == qint64(K::folder) &&
                                     itemBool(element, FolderKey::isTopLevel) == true;
        if (expanded.typeId() != QMetaType::Bool) {
            if (wantedTopFolder) expandElement(element, false);
            continue;
        }
        if (kind == qint64(K::thisPC)) continue;
        if (expanded.toBool()) {
            // The element's place is read only when some closes are remembered.
            const QList<QVariantMap> closes = collapsedFolders().value_or(QList<QVariantMap>());
            bool collapsed = false;
            if (!closes.isEmpty()) {
                const auto objectID = itemString(element, Key::objectID);
                const auto index = itemInteger(element, FolderKey::index);
                if (objectID && index && kind)
                    for (const QVariantMap& entry : closes)
                        collapsed = collapsed || collapseMatches(entry, *objectID, *index, int(*kind));
            }
            // A folder known to hold no folders shows no rows to open: it is neither opened nor
            // told as opened, and is opened by this pass once folders come below it.
            const QModelIndexList rows = model_->indexesOf(element);
            if (!collapsed && !isShownExpanded(rows)) {
                if (showsRows(rows)) expandRows(rows, false);
            } else if (wantedTopFolder)
                expandRows(rows, false);
        }
        if (const auto children = itemChildren(element)) expandFolderItems(*children);
    }
}

// Rows are matched by kind alone: the fixed rows' names are localised, and a change of language
// keeps what was open.
void QVHSidebarViewCtl::expandSmartViewItems(const SidebarNodeList& folderTree) {
    QV_ASSERT_GUI_THREAD();
    const auto saved = dictionaryList(Defaults::standard()->value(key(D::ExpandedSmartViewItems)));
    if (!saved) return;
    for (const SidebarNode& row : folderTree) {
        const auto rowKind = itemInteger(row, Key::type);
        if (!rowKind) continue;
        for (const QVariantMap& entry : *saved) {
            const auto kind = intOf(entry, S::SelectedItemType);
            if (!kind || boolOf(entry, D::IsItemExpanded) != true) continue;
            if ((*kind == int(K::receipts) || *kind == int(K::nameCards)) &&
                *rowKind == qint64(K::docTypes)) {
                for (const SidebarNode& child : itemChildren(row).value_or(SidebarNodeList()))
                    if (itemInteger(child, Key::type) == *kind) {
                        for (const QModelIndex& i : model_->indexesOf(child))
                            if (!view_->isExpanded(i.parent())) view_->expand(i.parent());
                        expandElement(child, false);
                    }
            }
            if (*rowKind == *kind) expandElement(row, false);
        }
    }
}

// ---- the outline's opens and closes ----

void QVHSidebarViewCtl::endEditing() {
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != view_ && view_->isAncestorOf(focus)) view_->setFocus();
}

void QVHSidebarViewCtl::dispatchExpandedState(const SidebarNode& record, bool isExpanded) {
    auto store = this->store();
    if (!store) return;
    try {
        store->dispatch(QVFolderActionCreator::changeFolderExpandedState(record, isExpanded, [] {}));
    } catch (...) {
    }
}

void QVHSidebarViewCtl::shouldExpandItem(const Notification& notification) {
    QV_ASSERT_GUI_THREAD();
    endEditing();
    const SidebarNode element = elementOf(notification);
    const SidebarNode record = model_->recordOf(element);
    const auto kind = itemInteger(record, Key::type);
    if (!element || !record || !kind) return;
    if (isSmartKind(int(*kind))) {
        const auto name = itemString(record, Key::name);
        if (!name) return;
        rememberSmartRow(int(*kind), *name, true, false);
    } else if (isFolderKind(int(*kind))) {
        // Every remembered close of this appearance goes: one open opens it.
        const auto stored = collapsedFolders();
        const auto objectID = stored && !stored->isEmpty() ? itemString(record, Key::objectID) : std::nullopt;
        const auto index = objectID ? itemInteger(element, FolderKey::index) : std::nullopt;
        if (objectID && index) {
            QList<QVariantMap> next;
            for (const QVariantMap& e : *stored)
                if (!collapseMatches(e, *objectID, *index, int(*kind))) next << e;
            if (next != *stored) storeCollapsedFolders(next);
        }
        dispatchExpandedState(record, true);
    }
}

void QVHSidebarViewCtl::shouldCollapseItem(const Notification& notification) {
    std::lock_guard guard(QVFolderDataManager::shared().lock);
    _shouldCollapseItem(notification);
}

void QVHSidebarViewCtl::_shouldCollapseItem(const Notification& notification) {
    QV_ASSERT_GUI_THREAD();
    endEditing();
    const SidebarNode element = elementOf(notification);
    if (!element) return;
    const QModelIndexList indexes = model_->indexesOf(element);
    // A closed folder whose children were still loading stops its spinner.
    for (const QModelIndex& at : indexes) {
        const QModelIndex first = model_->index(0, 0, at);
        if (itemInteger(model_->elementAt(first), Key::type) == qint64(K::loading))
            if (QVGuruImageView* spinner = view_->loadingSpinner(first)) spinner->stopWaitingAnimation();
    }
    const SidebarNode record = model_->recordOf(element);
    const auto kind = itemInteger(record, Key::type);
    const auto objectID = itemString(record, Key::objectID);
    if (!record || !kind || !objectID) return;
    // The selection does not stay hidden inside the closed row.
    if (auto* selection = view_->selectionModel()) {
        const QModelIndexList selected = selection->selectedRows();
        if (!selected.isEmpty())
            for (const QModelIndex& at : indexes) {
                bool under = false;
                for (QModelIndex p = selected.first().parent(); p.isValid() && !under; p = p.parent())
                    under = p == at;
                if (under) {
                    selection->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
                    view_->scrollTo(at);
                    break;
                }
            }
    }
    if (isFolderKind(int(*kind))) {
        if (const auto index = itemInteger(element, FolderKey::index)) {
            QList<QVariantMap> next = collapsedFolders().value_or(QList<QVariantMap>());
            const bool known = std::any_of(next.cbegin(), next.cend(), [&](const QVariantMap& e) {
                return collapseMatches(e, *objectID, *index, int(*kind));
            });
            if (!known) {
                next << collapseEntry(*objectID, *index, int(*kind));
                storeCollapsedFolders(next);
            }
        }
        bool shownOpenElsewhere = false;
        for (const SidebarNode& other : model_->folderElementsOf(*objectID))
            shownOpenElsewhere = shownOpenElsewhere || isShownExpanded(other);
        if (!shownOpenElsewhere) dispatchExpandedState(record, false);
    } else if (isSmartKind(int(*kind))) {
        const auto name = itemString(record, Key::name);
        if (!name) return;
        rememberSmartRow(int(*kind), *name, false, true);
    }
}

void QVHSidebarViewCtl::outlineViewItemDidExpand(const Notification& notification) {
    QV_ASSERT_GUI_THREAD();
    if (!isCondorEZRAdd() || !isCondorEZRNeedUpdate || !isCondorEZRNeedUpdate()) return;
    const auto kind = itemInteger(elementOf(notification), Key::type);
    if (kind != qint64(K::receipts) && kind != qint64(K::docTypes)) return;
    if (clearCondorEZRNeedUpdate) clearCondorEZRNeedUpdate();
    updateReceiptFolder();
}

} // namespace qv::dazu
