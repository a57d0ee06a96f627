// Keeping the sidebar's selection when rows go: the successor of a row about to be removed, and the
// remembered selection moved to the nearest row that is left after a smart group was rebuilt.
#include "dazu/sidebar/QVHSidebarViewCtl.h"

#include "SidebarReads.h"

#include "dazu/state/QVFolderDataManager.h"

#include "QVDispatch/Assert.h"
#include "qv/defaults/Defaults.h"

#include <mutex>

namespace qv::dazu {

namespace {

namespace Key = QVSidebarItemKey;
namespace S = SelectionKey;
using sidebarreads::intOf;
using sidebarreads::stringOf;
using K = QVSidebarItemType;

QString key(const char* k) {
    return QLatin1String(k);
}

// A null element gives a null record without asking the manager. changeSelectItem calls this with
// the manager's lock held.
SidebarNode recordOf(const SidebarNode& element) {
    return element ? QVFolderDataManager::shared()._getSidebarInfoItem(element) : nullptr;
}

// The kind and object id of a remembered selection; none when it is absent or either is missing or
// mistyped.
std::optional<std::pair<int, QString>> kindAndObjectID(const std::optional<QVariantMap>& remembered) {
    if (!remembered) return std::nullopt;
    const auto kind = intOf(*remembered, S::SelectedItemType);
    const auto objectID = stringOf(*remembered, S::SelectedItemObjID);
    if (!kind || !objectID) return std::nullopt;
    return std::pair{*kind, *objectID};
}

QVariantMap selection(int kind, const QString& name, const QString& objectID) {
    return {{key(S::SelectedItemType), kind},
            {key(S::SelectedItemName), name},
            {key(S::SelectedItemObjID), objectID}};
}

// A position past the end gives null, so callers treat a tree that is too short as one without
// that group. Negative positions are not checked.
SidebarNode treeElement(const SidebarNodeList& tree, int position) {
    return position < tree.size() ? tree[position] : nullptr;
}

} // namespace

// Each path returns a value, and docTypeChangePreSelectedItem relies on that when it dereferences
// the result. The remembered kind wins if it is still present; otherwise its list below is tried
// from left to right. With 20 remembered and {22, 26} present, 21 and 19 are passed over and 22 is
// chosen.
std::optional<int> SelectionRepair::docTypeSuccessor(int remembered, const QList<int>& present) {
    if (present.isEmpty()) return int(K::docTypes);
    if (present.contains(remembered)) return remembered;
    static const QHash<int, QList<int>> order{
        {18, {19, 22, 26}},
        {19, {22, 26, 18}},
        {20, {21, 19, 22, 26, 18}},
        {21, {20, 19, 22, 26, 18}},
        {22, {26, 19, 18}},
        {23, {24, 25, 22, 26, 19, 18}},
        {24, {25, 23, 22, 26, 19, 18}},
        {25, {24, 23, 22, 26, 18, 19}},
        {26, {22, 19, 18}},
    };
    // A kind missing from the table gives an empty list, so the loop does nothing and the
    // document-types group itself is returned.
    for (int kind : order.value(remembered))
        if (present.contains(kind)) return kind;
    return int(K::docTypes);
}

std::optional<QString> SelectionRepair::historySuccessor(const QString& remembered,
                                                         const QStringList& present) {
    // nullopt means that no entry fits; historyPreSelectedItem then selects the history group
    // itself.
    if (present.isEmpty()) return std::nullopt;
    if (present.contains(remembered)) return remembered;
    auto id = [](const char* name) { return QStringLiteral("SidebarItemID_") + QLatin1String(name); };
    // Built on the first call and kept. The lambda runs at once, so its reference to the local id
    // is no longer used when the function returns.
    static const QHash<QString, QStringList> order = [&] {
        const QStringList periods{id("Today"),         id("ThreeDays"), id("ThisWeek"), id("ThisMonth"),
                                  id("ThreeMonthAgo"), id("ThisYear"),  id("LongAgo")};
        QHash<QString, QStringList> out;
        // The older periods from the next one outward, then the newer ones back to Today, then the
        // recent scans.
        for (int i = 0; i < periods.size(); ++i) {
            // For ThisWeek this yields ThisMonth, ThreeMonthAgo, ThisYear and LongAgo, then
            // ThreeDays and Today, and RecentlyScan last.
            QStringList tried = periods.mid(i + 1);
            for (int j = i - 1; j >= 0; --j)
                tried << periods[j];
            tried << id("RecentlyScan");
            out.insert(periods[i], tried);
        }
        return out;
    }();
    // RecentlyScan has no list of its own, so when it was remembered and is gone the result is
    // nullopt.
    for (const QString& entry : order.value(remembered))
        if (present.contains(entry)) return entry;
    return std::nullopt;
}

// Chooses the row to select once selectedItem is gone and leaves it in _changeToSelectItemInfo;
// _selectChangeItem does the selecting later. It has to run before the removal, because it looks
// for the row among its siblings.
void QVHSidebarViewCtl::changeSelectItem(const SidebarNode& selectedItem, const SidebarNode& parentItem) {
    QV_ASSERT_GUI_THREAD();
    std::lock_guard guard(QVFolderDataManager::shared().lock);
    const SidebarNode record = recordOf(selectedItem);
    if (!record || !parentItem) return;
    SidebarNode target;
    // A tag gives way to its parent, without a look at its siblings.
    if (itemKind(record) == K::tag) {
        target = parentItem;
    } else {
        const auto children = itemChildren(parentItem);
        // Without a list of children nothing is written, and a target noted earlier stays.
        if (!children || children->isEmpty()) return;
        // The only child leaves no sibling behind, so the parent is next.
        if (children->size() == 1) {
            target = parentItem;
        } else {
            const auto objectID = itemString(record, Key::objectID);
            if (!objectID) return;
            qsizetype at = -1;
            // Rows are matched by the object id of their records, not by element, and the search
            // stops at the first match.
            for (qsizetype i = 0; i < children->size() && at < 0; ++i)
                if (recordOf((*children)[i]) &&
                    itemString(recordOf((*children)[i]), Key::objectID) == objectID)
                    at = i;
            // The parent stands in when the row is not found or its neighbour has no record.
            target = parentItem;
            if (at >= 0) {
                // Takes the row below, or the row above when the last one goes: of four rows, row
                // 1 gives row 2 and row 3 gives row 2. At least two children are left at this
                // point, so at - 1 cannot fall below 0.
                const SidebarNode next = (*children)[at == children->size() - 1 ? at - 1 : at + 1];
                if (recordOf(next)) target = next;
            }
        }
    }
    _changeToSelectItemInfo.insert(key(S::WantToSelectItem), QVariant::fromValue(target));
}

void QVHSidebarViewCtl::selectChangeItem() {
    // selectPreSelectedItem takes this lock again further down the same call, so the lock has to
    // be recursive.
    std::lock_guard guard(QVFolderDataManager::shared().lock);
    _selectChangeItem();
}

// Expects the manager's lock to be held. A target that cannot be resolved yet stays noted for
// another try; one that is not a node, or is null, is thrown away.
void QVHSidebarViewCtl::_selectChangeItem() {
    QV_ASSERT_GUI_THREAD();
    if (_changeToSelectItemInfo.isEmpty()) return;
    const auto target = asNode(_changeToSelectItemInfo.value(key(S::WantToSelectItem)));
    if (!target || !*target) {
        _changeToSelectItemInfo.clear();
        return;
    }
    const auto objectID = itemString(*target, Key::objectID);
    if (!objectID) return;
    SidebarNode source = *target;
    // An element with an object id is looked up in the folder map, and name and kind come from
    // there. One with an empty id supplies both itself.
    if (!objectID->isEmpty()) {
        source = QVFolderDataManager::shared().dicFolderMap.value(*objectID);
        if (!source) return; // not known yet: tried again by the next reload
    }
    const auto name = itemString(source, Key::name);
    const auto kind = itemInteger(source, Key::type);
    if (!name || !kind) return;
    QVariantMap chosen = selection(int(*kind), *name, *objectID);
    // The index is read from the noted element, not from the map's entry.
    if (const auto index = itemInteger(*target, "index")) chosen.insert(key(S::index), int(*index));
    preSelectedItem = chosen;
    isPreserveSelectionItem = false;
    selectPreSelectedItem();
    // Cleared once the selection was requested, so that the next call does not pull the selection
    // back here.
    _changeToSelectItemInfo.clear();
}

// The selection in memory takes precedence over the one in the defaults. A map in memory that is
// present but empty means none, and the defaults are then not consulted.
std::optional<QVariantMap> QVHSidebarViewCtl::rememberedSelection() const {
    std::optional<QVariantMap> out = preSelectedItem;
    if (!out) {
        const QVariant stored = Defaults::standard()->value(key(S::SidebarSelectedItem));
        if (stored.typeId() == QMetaType::QVariantMap) out = stored.toMap();
    }
    if (out && out->isEmpty()) return std::nullopt;
    return out;
}

void QVHSidebarViewCtl::selectPreSelectedItem() {
    if (!preSelectedItem) return;
    std::lock_guard guard(QVFolderDataManager::shared().lock);
    _selectSidebarItem(vm.sidebarTree, *preSelectedItem);
}

void QVHSidebarViewCtl::docTypeChangePreSelectedItem() {
    QV_ASSERT_GUI_THREAD();
    const auto remembered = rememberedSelection();
    if (!remembered) return;
    const auto kind = intOf(*remembered, S::SelectedItemType);
    if (!kind) return;
    // Relies on the enum values from documents to photos being consecutive; other kinds skip the
    // repair and go straight to reselection.
    if (*kind >= int(K::documents) && *kind <= int(K::photos)) {
        // The document-types group is read at position 4. If the tree is shorter, the remembered
        // selection is left untouched.
        const SidebarNode group = treeElement(vm.sidebarTree, 4);
        if (!group) return;
        QList<int> present;
        for (const SidebarNode& child : itemChildren(group).value_or(SidebarNodeList{})) {
            const auto childKind = itemKind(child);
            if (!childKind) continue;
            // Both levels under the group count as present. The order in which they are gathered
            // does not matter, since the successor search only tests membership.
            for (const SidebarNode& grandChild : itemChildren(child).value_or(SidebarNodeList{}))
                if (const auto k = itemKind(grandChild)) present << int(*k);
            present << int(*childKind);
        }
        const int chosen = *SelectionRepair::docTypeSuccessor(*kind, present);
        if (chosen != *kind) isPreserveSelectionItem = false;
        // Name and object id are left empty: the kind alone identifies these rows.
        preSelectedItem = selection(chosen, QString(), QString());
    }
    selectPreSelectedItem();
}

void QVHSidebarViewCtl::historyPreSelectedItem() {
    QV_ASSERT_GUI_THREAD();
    const auto remembered = kindAndObjectID(rememberedSelection());
    if (!remembered) return;
    const auto& [kind, objectID] = *remembered;
    if (kind == int(K::historyPeriod)) {
        const SidebarNode group = treeElement(vm.sidebarTree, 7);
        if (!group) return;
        QStringList present;
        for (const SidebarNode& child : itemChildren(group).value_or(SidebarNodeList{}))
            if (const auto id = itemString(child, Key::objectID)) present << *id;
        // An entry that is still there comes back unchanged, and then isPreserveSelectionItem is
        // left as it was.
        if (const auto entry = SelectionRepair::historySuccessor(objectID, present)) {
            if (*entry != objectID) isPreserveSelectionItem = false;
            preSelectedItem = selection(int(K::historyPeriod), QString(), *entry);
        } else {
            // No period is left to move to, so the history group itself is selected.
            preSelectedItem = selection(int(K::history), QString(), QString());
            isPreserveSelectionItem = false;
        }
    }
    selectPreSelectedItem();
}

void QVHSidebarViewCtl::importHistoryChangePreSelectedItem() {
    QV_ASSERT_GUI_THREAD();
    const auto remembered = kindAndObjectID(rememberedSelection());
    if (!remembered) return;
    const auto& [kind, objectID] = *remembered;
    if (kind == int(K::importHistoryEntry) || kind == int(K::importHistory)) {
        // The group may be absent from the tree, so its presence is established by kind before
        // position 8 is read.
        const bool hasImportGroup =
            std::any_of(vm.sidebarTree.cbegin(), vm.sidebarTree.cend(),
                        [](const SidebarNode& e) { return e && itemKind(e) == K::importHistory; });
        if (hasImportGroup) {
            const SidebarNode group = treeElement(vm.sidebarTree, 8);
            const auto children = group ? itemChildren(group) : std::nullopt;
            // An entry still listed keeps its selection. An empty list of children counts as gone
            // and moves the selection to the group; a missing list changes nothing.
            if (children && std::none_of(children->cbegin(), children->cend(), [&](const SidebarNode& c) {
                    return itemString(c, Key::objectID) == objectID;
                })) {
                const auto name = itemString(group, Key::name);
                if (!name) return;
                preSelectedItem = selection(int(K::importHistory), *name, QString());
            }
        } else if (const SidebarNode history = treeElement(vm.sidebarTree, 7)) {
            // With the import group gone the selection moves to the row at position 7, under that
            // row's own kind and name.
            const auto type = itemInteger(history, Key::type);
            const auto name = itemString(history, Key::name);
            if (!type || !name) return;
            preSelectedItem = selection(int(*type), *name, QString());
        }
    }
    selectPreSelectedItem();
}

} // namespace qv::dazu
