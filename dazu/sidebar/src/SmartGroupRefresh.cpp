// The smart groups of the sidebar following their option slices: the tags, the scan-history
// periods, the document types and the import history are rebuilt from each accepted change of
// their list, redrawn, opened again as remembered, and the selection is kept or moved.
#include "dazu/sidebar/QVHSidebarViewCtl.h"

#include "dazu/state/FileActions.h"
#include "dazu/state/QVFolderDataManager.h"

#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/ContentQuery.h"
#include "QVDBManager/Options.h"
#include "QVDispatch/Assert.h"
#include "QVDispatch/SerialQueue.h"
#include "qv/appkit/OutlineAdapter.h"

#include <QCollator>
#include <QItemSelectionModel>

#include <algorithm>
#include <mutex>

namespace qv::dazu {

namespace {

using K = QVSidebarItemType;
namespace Key = QVSidebarItemKey;
namespace S = SelectionKey;

QString key(const char* k) {
    return QLatin1String(k);
}

// The group at a fixed place of the top-level rows; null when the place is empty or holds no item.
SidebarNode groupAt(const SidebarNodeList& tree, qsizetype position) {
    // Tests the upper bound alone; the callers pass the fixed positions 4, 5 and 7. These have to
    // match the order of the top-level rows.
    return position < tree.size() ? tree[position] : nullptr;
}

// Empty when the option holds no integer under this key. The rebuilds skip an entry without its
// reference count, while a missing invoice count just leaves the receipt state as it was.
std::optional<qint64> optionInteger(const QVariantMap& option, const QString& k) {
    return integerValue(option.value(k));
}

// A tag's collation: the user's locale, digits by their numeric value, case ignored.
QCollator tagCollator() {
    // The C locale's collation compares code points and knows no numeric mode.
    QLocale locale;
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
    QCollator collator(locale);
    // With numeric mode "Tag 2" sorts before "Tag 10"; compared character by character it would
    // come after it.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// The remembered selection's kind, when it is an integer.
std::optional<qint64> rememberedKind(const std::optional<QVariantMap>& remembered) {
    if (!remembered || remembered->isEmpty()) return std::nullopt;
    return integerValue(remembered->value(key(S::SelectedItemType)));
}

} // namespace

// Version and content must both differ. Going from version 3 to 4 with the same list is refused,
// and so is a different list under the same version. A missing side is refused too, which the
// refresh methods rely on: they dereference both models right after this test.
bool smartGroupChangeAccepted(const std::optional<QVMetasModel>& arrOld,
                              const std::optional<QVMetasModel>& arrNew) {
    if (!arrOld || !arrNew) return false;
    if (arrOld->_dataVersion == arrNew->_dataVersion) return false;
    return arrOld->_info != arrNew->_info;
}

QString importTimeText(const QDateTime& importDate) {
    return db::ContentProperties::timeIntervalString(importDate);
}

// The rebuild blocks capture a bare this, so they have to be queued through here. The block runs
// them only if the alive flag still exists and is true and the QPointer is not null; otherwise the
// change is dropped.
void QVHSidebarViewCtl::onMainQueue(std::function<void()> rebuild) {
    std::weak_ptr<bool> alive = alive_;
    QPointer<QVHSidebarViewCtl> self = this;
    mainQueueAsync([alive, self, rebuild = std::move(rebuild)] {
        if (auto a = alive.lock(); a && *a && self) rebuild();
    });
}

// The caller holds the folder data lock and has checked that the position exists. The node is put
// back at the same index, so the fixed positions of the other groups stay valid.
void QVHSidebarViewCtl::redrawGroup(qsizetype position, const SidebarNode& group,
                                    const SidebarNodeList& reload, bool selectChosen,
                                    void (QVHSidebarViewCtl::*repair)()) {
    vm.sidebarTree.removeAt(position);
    vm.sidebarTree.insert(position, group);
    // reload refers to a member list of the controller. The loop walks a copy, so that anything
    // the redraw sets off may change that member without disturbing the iteration.
    for (const SidebarNode& item : SidebarNodeList(reload)) {
        // Raised before the reload and lowered again in selectAgain, which is why each pass sets
        // it anew.
        isPreserveSelectionItem = true;
        model_->reloadItem(item, true);
        if (selectChosen) selectChangeItem();
        // The reload comes first, so that the group is opened and the selection restored on the
        // new rows and not on those being replaced.
        expandSmartViewItems({group});
        selectAgain(repair);
    }
}

// Two orders of work. With a remembered selection, repair adjusts it first, then it is selected,
// and the preserve flag falls last. Without one, the flag falls first, the default item is
// selected and repair runs on the result.
void QVHSidebarViewCtl::selectAgain(void (QVHSidebarViewCtl::*repair)()) {
    if (preSelectedItem) {
        if (repair) (this->*repair)();
        {
            // The rebuild methods already hold this lock on the same thread, so it has to be a
            // recursive one; a plain mutex would deadlock here.
            std::lock_guard again(QVFolderDataManager::shared().lock);
            // Tested a second time because repair, run just before, may have emptied it.
            if (preSelectedItem) _selectSidebarItem(vm.sidebarTree, *preSelectedItem);
        }
        isPreserveSelectionItem = false;
    } else {
        isPreserveSelectionItem = false;
        selectDefaultSidebarItem();
        if (repair) (this->*repair)();
    }
}

// ---- tags ----

void QVHSidebarViewCtl::refreshTagSmartViewItem(const std::optional<QVMetasModel>& arrOld,
                                                const std::optional<QVMetasModel>& arrNew) {
    if (!smartGroupChangeAccepted(arrOld, arrNew)) return;
    // The list is copied into the block, since the models passed in by reference need not outlive
    // this call.
    onMainQueue([this, info = arrNew->_info] { rebuildTagItems(info); });
}

void QVHSidebarViewCtl::rebuildTagItems(const QVariantList& info) {
    QV_ASSERT_GUI_THREAD();
    // Held to the end of the method, redraw included, so the tree and its nodes do not change
    // under the rebuild from another thread that takes the same lock.
    std::lock_guard guard(QVFolderDataManager::shared().lock);
    const SidebarNode group = groupAt(vm.sidebarTree, 5);
    if (!group) return;
    _reloadLabels = {group};

    // Each kept tag with its collation key, made once per tag.
    const QCollator collator = tagCollator();
    // Pairs a tag with its sort key, so that sorting compares ready keys and does not collate both
    // names again at each comparison.
    struct Sorted {
        SidebarNode item;
        QCollatorSortKey sortKey;
    };
    std::vector<Sorted> kept;
    for (const QVariant& entry : info) {
        if (entry.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap option = entry.toMap();
        const auto count = optionInteger(option, db::QVOptionsKey::referenceCount);
        const auto inTrash = optionInteger(option, db::QVOptionsKey::referenceCountInTrash);
        if (!count || !inTrash) continue;
        const SidebarNode item = custructLabel(option);
        // A tag stays while something outside the trash uses it: 5 references with 2 in the trash
        // leave 3 and keep it, 3 with 3 leave 0 and drop it.
        if (!item || *count - *inTrash <= 0) continue;
        kept.push_back({item, collator.sortKey(itemString(item, Key::name).value_or(QString()))});
    }
    // Stable, so names that collate as equal, such as "Work" and "work", keep their order from the
    // list.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Sorted& a, const Sorted& b) { return a.sortKey.compare(b.sortKey) < 0; });
    SidebarNodeList tags;
    for (const Sorted& s : kept)
        tags << s.item;
    group->setValue(nodeListVariant(tags), key(Key::subItems));

    // A selected tag that is gone hands the selection to the group of its row.
    if (preSelectedItem && !preSelectedItem->isEmpty() &&
        integerValue(preSelectedItem->value(key(S::SelectedItemType))) == qint64(K::tag) &&
        preSelectedItem->value(key(S::SelectedItemObjID)).typeId() == QMetaType::QString) {
        const QString objectID = preSelectedItem->value(key(S::SelectedItemObjID)).toString();
        // Matched by objectID, not by node pointer, because the nodes come from custructLabel
        // again at each rebuild.
        const bool present = std::any_of(tags.cbegin(), tags.cend(), [&](const SidebarNode& t) {
            return itemString(t, Key::objectID) == objectID;
        });
        if (!present) {
            // Has to be read before redrawGroup, while the outline still shows the old rows;
            // afterwards the row of the vanished tag is no longer there to ask for its parent.
            const QModelIndex selected = outline_->itemAtRow(outline_->selectedRow());
            if (const SidebarNode parent = model_->elementAt(selected.parent()))
                _changeToSelectItemInfo.insert(key(S::WantToSelectItem), QVariant::fromValue(parent));
        }
    }

    // selectChangeItem runs for this group after the reload, since the step above may have
    // recorded a new selection. The history and document type groups pass false and a repair
    // method instead.
    redrawGroup(5, group, _reloadLabels, true, nullptr);
}

// ---- scan history ----

void QVHSidebarViewCtl::refreshHistorySmartViewItem(const std::optional<QVMetasModel>& arrOld,
                                                    const std::optional<QVMetasModel>& arrNew) {
    if (!smartGroupChangeAccepted(arrOld, arrNew)) return;
    onMainQueue([this, info = arrNew->_info] { rebuildHistoryItems(info); });
}

void QVHSidebarViewCtl::rebuildHistoryItems(const QVariantList& info) {
    QV_ASSERT_GUI_THREAD();
    std::lock_guard guard(QVFolderDataManager::shared().lock);
    const SidebarNode group = groupAt(vm.sidebarTree, 7);
    if (!group) return;
    _reloadHistory = {group};
    SidebarNodeList periods;
    for (const QVariant& entry : info) {
        if (entry.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap option = entry.toMap();
        const auto count = optionInteger(option, db::QVOptionsKey::referenceCount);
        // The plain reference count decides here, with no deduction for the trash as there is for
        // tags. The periods keep the order of the list.
        if (!count || *count == 0) continue;
        if (const SidebarNode item = custructHistory(option)) periods << item;
    }
    group->setValue(nodeListVariant(periods), key(Key::subItems));
    redrawGroup(7, group, _reloadHistory, false, &QVHSidebarViewCtl::historyPreSelectedItem);
}

// ---- document types ----

void QVHSidebarViewCtl::refreshDocTypeSmartViewItem(const std::optional<QVMetasModel>& arrOld,
                                                    const std::optional<QVMetasModel>& arrNew) {
    if (!smartGroupChangeAccepted(arrOld, arrNew)) return;
    onMainQueue([this, info = arrNew->_info] { rebuildDocTypeItems(info); });
}

void QVHSidebarViewCtl::rebuildDocTypeItems(const QVariantList& info) {
    QV_ASSERT_GUI_THREAD();
    std::lock_guard guard(QVFolderDataManager::shared().lock);
    const SidebarNode group = groupAt(vm.sidebarTree, 4);
    if (!group) return;
    _reloadDocType = {group};
    const QString receipt = QStringLiteral("receipt");
    // Collected as maps first, because the sort needs the SortIndex next to each item; the nodes
    // are taken out afterwards.
    QList<QVariantMap> records;
    for (const QVariant& entry : info) {
        if (entry.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap option = entry.toMap();
        const auto count = optionInteger(option, db::QVOptionsKey::referenceCount);
        if (!count || *count == 0) continue;
        const QVariant value = option.value(db::QVOptionsKey::value);
        const bool isReceipt = value.typeId() == QMetaType::QString && value.toString() == receipt;
        if (isReceipt)
            if (const auto invoices = optionInteger(option, db::QVOptionsKey::invoicereferenceCount)) {
                // Which of receipts and invoices there are.
                _iReceiptshowType = 0;
                // Worked through with a count of 5: 0 invoices give 1, 2 invoices give 3, and 5
                // invoices give 2, since nothing is left below the count. Without an invoice count
                // the field keeps its former value.
                int mixed = 1;
                if (*invoices >= 1) {
                    _iReceiptshowType = 2;
                    mixed = 3;
                }
                if (*invoices < *count) _iReceiptshowType = mixed;
            }
        if (isCondorEZRAdd() && isReceipt)
            records << custructDocTypeForReceipt(option);
        else if (const auto record = custructDocType(option))
            records << *record;
    }
    std::stable_sort(records.begin(), records.end(), [](const QVariantMap& a, const QVariantMap& b) {
        const auto ia = integerValue(a.value(key(DocTypeInfoKey::SortIndex)));
        const auto ib = integerValue(b.value(key(DocTypeInfoKey::SortIndex)));
        return ia && ib && *ia < *ib;
    });
    SidebarNodeList types;
    // Records whose Item is missing or null are left out, so the group gets no empty rows.
    for (const QVariantMap& record : records)
        if (const auto item = asNode(record.value(key(DocTypeInfoKey::Item))); item && *item) types << *item;
    group->setValue(nodeListVariant(types), key(Key::subItems));
    redrawGroup(4, group, _reloadDocType, false, &QVHSidebarViewCtl::docTypeChangePreSelectedItem);
}

// ---- import history ----

void QVHSidebarViewCtl::refreshImHistorySmartViewItem(const std::optional<QVMetasModel>& arrOld,
                                                      const std::optional<QVMetasModel>& arrNew) {
    if (!smartGroupChangeAccepted(arrOld, arrNew)) return;
    // The old list and the new version go along as well: the rebuild needs them at its end to tell
    // a new import from a change to known ones.
    onMainQueue([this, info = arrNew->_info, version = arrNew->_dataVersion, old = arrOld->_info] {
        rebuildImHistoryItems(info, version, old);
    });
}

void QVHSidebarViewCtl::rebuildImHistoryItems(const QVariantList& info, quint64 dataVersion,
                                              const QVariantList& oldInfo) {
    QV_ASSERT_GUI_THREAD();
    auto& lock = QVFolderDataManager::shared().lock;
    std::lock_guard guard(lock);
    SidebarNode group;
    // Found by its type and not by a fixed position, because this group leaves the tree when its
    // list becomes empty and is appended at the end when it is created again.
    for (const SidebarNode& element : vm.sidebarTree)
        if (element && integerValue(element->value(key(Key::type))) == qint64(K::importHistory)) {
            group = element;
            break;
        }
    const bool found = group != nullptr;
    if (!found)
        group = std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap{
            {key(Key::name), localized(QStringLiteral("IDS_SidebarItem_Name_ImportHistory"))},
            {key(Key::objectID), QString()},
            {key(Key::type), qlonglong(K::importHistory)},
            {key(SidebarItemKey::isSelectable), true},
            {key(Key::isExpanded), true},
            {key(SidebarItemKey::hasIcon), true},
            {key(Key::subItems), nodeListVariant({})},
        });
    // An empty reload list is the sign for a change in the top-level rows themselves, when the
    // group is new or about to leave. It selects the full reload further down.
    _reloadImHistory.clear();
    if (found && !info.isEmpty()) _reloadImHistory = {group};

    SidebarNodeList entries;
    for (const QVariant& entry : info)
        if (entry.typeId() == QMetaType::QVariantMap)
            if (const SidebarNode item = custructImHistory(entry.toMap())) entries << item;
    group->setValue(nodeListVariant(entries), key(Key::subItems));

    if (found) {
        // The index is taken before the removal, so a group that stays returns to its own place.
        // With an empty list it is not put back.
        const qsizetype at = vm.sidebarTree.indexOf(group);
        vm.sidebarTree.removeAt(at);
        if (!info.isEmpty()) vm.sidebarTree.insert(at, group);
    } else {
        vm.sidebarTree.append(group);
    }

    isPreserveSelectionItem = true;
    // Reloading one item cannot show a top-level row that was added or removed, so the whole model
    // is loaded again in that case. Otherwise the group's own rows are enough.
    if (_reloadImHistory.isEmpty()) {
        isInitFolders = true;
        model_->reloadData(vm.sidebarTree);
    } else {
        for (const SidebarNode& item : SidebarNodeList(_reloadImHistory))
            model_->reloadItem(item, true);
    }
    {
        // Taken while the method already holds it, as in selectAgain, so this too needs the
        // recursive lock.
        std::lock_guard again(lock);
        _selectChangeItem();
    }
    expandSmartViewItems({group});
    selectAgain(&QVHSidebarViewCtl::importHistoryChangePreSelectedItem);

    // A new import (its time not listed before) is shown to the user.
    if (dataVersion != 1 && !info.isEmpty()) {
        const QVariant newest = info.first().toMap().value(db::QVOptionsKey::value);
        if (newest.typeId() == QMetaType::QDateTime) {
            const QDateTime when = newest.toDateTime();
            // If the old list held 10:00 and 09:00, a first entry of 11:00 is not listed and gets
            // shown. If the 09:00 import was merely removed, the first entry is still 10:00 and
            // the selection stays where it is.
            const bool listed = std::any_of(oldInfo.cbegin(), oldInfo.cend(), [&](const QVariant& o) {
                const QVariant v = o.toMap().value(db::QVOptionsKey::value);
                return v.typeId() == QMetaType::QDateTime && v.toDateTime() == when;
            });
            if (!listed) {
                // The group is opened before its first entry is selected, so that the entry has a
                // visible row.
                const QModelIndexList groupRows = model_->indexesOf(group);
                if (!groupRows.isEmpty() && !view_->isExpanded(groupRows.first()))
                    view_->expand(groupRows.first());
                if (!entries.isEmpty()) selectRowOf(entries.first(), true);
            }
        }
    }

    // With the group itself selected, the content list follows every listed import.
    if (rememberedKind(preSelectedItem) == qint64(K::importHistory)) {
        // The query takes the times as text. Entries without a date are left out, and if none has
        // one no search is sent, so the content list is not asked for an empty set of imports.
        QStringList times;
        for (const SidebarNode& entry : entries) {
            const QVariant date = entry->value(key(Key::importDate));
            if (date.typeId() == QMetaType::QDateTime) times << importTimeText(date.toDateTime());
        }
        if (!times.isEmpty())
            if (auto store = this->store()) {
                try {
                    store->dispatch(QVFileActionCreator::searchFiles(
                        db::QVContentQueryPredicate::queryByImport(times), searchWhereType::sidebar));
                } catch (...) {
                    // The content list keeps what it shows.
                }
            }
    }
}

} // namespace qv::dazu
