// The sidebar's update requests from other views: a folder to select, the receipt group's children
// again, and the right-click row the menu commands act on.
#include "dazu/sidebar/QVHSidebarViewCtl.h"

#include "SidebarReads.h"

#include "dazu/state/FileReducer.h"
#include "dazu/state/OptionKindActions.h"
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/QVFolderDataManager.h"

#include "QVDispatch/Assert.h"
#include "QVDispatch/SerialQueue.h"
#include "QVReduxKit/Action.h"
#include "qv/appkit/OutlineAdapter.h"
#include "qv/defaults/Defaults.h"

#include <QPointer>

#include <mutex>

namespace qv::dazu {

namespace {

using K = QVSidebarItemType;
namespace Key = QVSidebarItemKey;
using sidebarreads::key;

// These are positions in vm.sidebarTree, so they must change with the order in which its rows are
// built. Reading them with value() gives an empty node when the tree is shorter.
constexpr qsizetype kThisPCRow = 1;
constexpr qsizetype kDocTypesRow = 4;

namespace Info {
constexpr char ISARRAY[] = "ISARRAY";
constexpr char UpdateScanData[] = "UpdateScanData";
constexpr char IsUpdateAllFolders[] = "IsUpdateAllFolders";
constexpr char UpdateFolder[] = "UpdateFolder";
} // namespace Info

// A folder's path as a directory text ending in "/", so that a prefix test compares whole
// components.
QString directoryText(QString path) {
    // "/a/b" becomes "/a/b/", which is no prefix of "/a/bc/" but is one of "/a/b/c/". A path that
    // already ends in "/" stays unchanged.
    if (!path.endsWith(u'/')) path += u'/';
    return path;
}

} // namespace

// Works on the main queue under the folder lock. It gives the existing receipts row a new name and
// new children instead of replacing the row itself.
void QVHSidebarViewCtl::updateReceiptFolder() {
    QPointer<QVHSidebarViewCtl> self(this);
    mainQueueAsync([self] {
        if (!self) return;
        auto& manager = QVFolderDataManager::shared();
        std::lock_guard lock(manager.lock);
        const SidebarNode group = self->vm.sidebarTree.value(kDocTypesRow);
        const auto children = group ? itemChildren(group) : std::nullopt;
        if (!children) return;
        auto child = [&self](const char* nameKey, K kind) {
            return self->makeItem(self->localized(QLatin1String(nameKey)), QString(), kind, true, true, true);
        };
        for (const SidebarNode& receipts : *children) {
            // Other kinds in the group, and empty entries, keep their children as they are.
            if (!receipts || itemKind(receipts) != K::receipts) continue;
            const SidebarNode storeNames = child("IDS_SidebarItem_Name_StoreName", K::storeNames);
            SidebarNodeList shown;
            if (self->isCondorEZRAdd()) {
                receipts->setValue(self->localized(QStringLiteral("IDS_SidebarItem_Name_ReceiptInvoice")),
                                   key(Key::name));
                const SidebarNode receiptsOnly = child("IDS_SidebarItem_Name_Receipt", K::receiptsOnly);
                const SidebarNode invoices = child("IDS_SidebarItem_Name_Invoice", K::invoices);
                // Type 1 leaves out the invoices and type 2 the receipts; any other value shows
                // both. Store names come last in each case.
                if (self->_iReceiptshowType == 1)
                    shown = {receiptsOnly, storeNames};
                else if (self->_iReceiptshowType == 2)
                    shown = {invoices, storeNames};
                else
                    shown = {receiptsOnly, invoices, storeNames};
            } else {
                receipts->setValue(self->localized(QStringLiteral("IDS_SidebarItem_Name_Receipt")),
                                   key(Key::name));
                shown = {storeNames};
            }
            // The new children are set before the reload is asked for, so the reload finds the
            // finished list.
            receipts->setValue(nodeListVariant(shown), key(Key::subItems));
            self->model_->reloadItem(receipts, true);
        }
    });
}

void QVHSidebarViewCtl::shouldUpdateScanData(const Notification& notification) {
    QPointer<QVHSidebarViewCtl> self(this);
    // The user info is copied into the task, because the notification is only a reference and may
    // be gone when the main queue gets to it.
    mainQueueAsync([self, info = notification.userInfo] {
        if (!self) return;
        {
            // The inner block limits the lock to the tree work; it is released before the actions
            // below are dispatched.
            std::lock_guard lock(QVFolderDataManager::shared().lock);
            if (const SidebarNode root = self->vm.sidebarTree.value(kThisPCRow)) {
                self->queueFolderReload(root);
                self->_editItem = nullptr;
            }
        }
        // The This PC reload is already queued at this point, so it happens even when the
        // notification carries no scan data.
        if (info.isEmpty()) return;
        const QVariant isArray = info.value(key(Info::ISARRAY));
        const QVariant data = info.value(key(Info::UpdateScanData));
        QVariantList payload;
        // Both forms end up as a list. A list of dictionaries flagged as an array is passed on as
        // it is, a single dictionary becomes a list of one, and anything else dispatches nothing.
        if (isArray.typeId() == QMetaType::Bool && isArray.toBool() && sidebarreads::dictionaryList(data)) {
            payload = data.toList();
        } else if (data.typeId() == QMetaType::QVariantMap) {
            payload = {data};
        } else {
            return;
        }
        dispatchAllOptionKindsAction();
        self->dispatchUpdateScannedData(payload);
    });
}

// Does nothing without a store, and an exception from the dispatch ends here instead of reaching
// the main queue.
void QVHSidebarViewCtl::dispatchUpdateScannedData(const QVariantList& payload) {
    auto store = this->store();
    if (!store) return;
    try {
        store->dispatch(
            redux::makeAction<redux::BaseAction>(QLatin1String(kUpdateScannedDataType), QString(), payload));
    } catch (...) {
    }
}

void QVHSidebarViewCtl::shouldUpdateFolder(const Notification& notification) {
    _shouldUpdateFolder(notification);
}

void QVHSidebarViewCtl::_shouldUpdateFolder(const Notification& notification) {
    const QVariant all = notification.userInfo.value(key(Info::IsUpdateAllFolders));
    // A missing flag or one of another type is ignored altogether. False is a valid request: it
    // limits the reload to the selected folder and its relatives.
    if (all.typeId() != QMetaType::Bool) return;
    QPointer<QVHSidebarViewCtl> self(this);
    mainQueueAsync([self, all = all.toBool()] {
        if (!self) return;
        std::lock_guard lock(QVFolderDataManager::shared().lock);
        if (all) {
            if (const SidebarNode root = self->vm.sidebarTree.value(kThisPCRow)) {
                self->queueFolderReload(root);
                self->_editItem = nullptr;
            }
            return;
        }
        self->queueSelectedFolderAndRelatives();
    });
}

// Relies on the folder lock that _shouldUpdateFolder holds around the call; it takes none itself.
void QVHSidebarViewCtl::queueSelectedFolderAndRelatives() {
    const SidebarNode selected = model_->elementAt(outline_->itemAtRow(outline_->selectedRow()));
    if (!selected) {
        _editItem = nullptr;
        return;
    }
    const SidebarNode record = model_->recordOf(selected);
    const auto objectID = itemString(record, Key::objectID);
    if (!objectID) return;
    // One folder can stand in several places of the tree, so each element with its object ID is
    // queued. A selected row with no such element ends the method here.
    const SidebarNodeList related = model_->folderElementsOf(*objectID);
    if (related.isEmpty()) return;
    for (const SidebarNode& item : related)
        queueFolderReload(item);
    const auto path = itemString(record, Key::fullPath);
    if (!path || path->isEmpty()) return;
    // The top-level folders on one line with the selected one: it lies inside them or they in it.
    const QString selectedDir = directoryText(*path);
    const SidebarNode root = vm.sidebarTree.value(kThisPCRow);
    for (const SidebarNode& child :
         root ? itemChildren(root).value_or(SidebarNodeList()) : SidebarNodeList()) {
        const auto childPath = itemString(model_->recordOf(child), Key::fullPath);
        if (!childPath || childPath->isEmpty()) continue;
        const QString childDir = directoryText(*childPath);
        // With "/a/b/" selected, "/a/" passes because it contains the selection and "/a/b/c/"
        // because it lies inside; "/a/bc/" passes neither test. Equal paths pass as well.
        if (childDir.startsWith(selectedDir) || selectedDir.startsWith(childDir)) queueFolderReload(child);
    }
    _editItem = nullptr;
}

void QVHSidebarViewCtl::shouldUpdateFolderWithSelectedFolder(const Notification& notification) {
    const auto item = asNode(notification.userInfo.value(key(Info::UpdateFolder)));
    if (!item) return;
    // This PC is queued directly, without the lookup by object ID that the folders below need.
    if (itemKind(*item) == K::thisPC) {
        queueFolderReload(*item);
        return;
    }
    // Looking up by object ID reaches each place where the folder stands, not just the node that
    // was sent.
    const auto objectID = itemString(model_->recordOf(*item), Key::objectID);
    if (!objectID) return;
    for (const SidebarNode& related : model_->folderElementsOf(*objectID))
        queueFolderReload(related);
}

void QVHSidebarViewCtl::shouldEditSidebarItemName(const Notification& notification) {
    const auto item = asNode(notification.userInfo.value(key(OutlineNotification::EditSidebarItem)));
    if (!item) return;
    const QModelIndex shown = shownIndexOf(*item);
    // An item with no shown row is passed on with row -1.
    editSidebarItem(*item, shown.isValid() ? outline_->rowForItem(shown) : -1);
}

void QVHSidebarViewCtl::shouldSelectSpecifiedFolder(const Notification& notification) {
    const QVariant object = notification.userInfo.value(key(kNotificationObjectKey));
    if (object.typeId() != QMetaType::QString) return;
    const QString folderID = object.toString();
    wantToBeSelectedFolderID = folderID;
    // Replaces the whole remembered selection with just the folder ID, which makes
    // _selectSidebarItem search by folder ID. It is written before the folders are requested, so
    // it is in place when they arrive, and it stays stored even if there is no store to ask.
    Defaults::standard()->setValue(key(SelectionKey::SidebarSelectedItem),
                                   QVariantMap{{key(SidebarDefaultsKey::SelectedItemFolderID), folderID}});
    auto store = this->store();
    if (!store) {
        std::puts("Failed to get store!");
        std::fflush(stdout);
        return;
    }
    // The option kinds are dispatched only when requestFolders returned true.
    if (!requestFolders()) return;
    dispatchAllOptionKindsAction();
}

void QVHSidebarViewCtl::changeRightClickRow(const Notification& notification) {
    const auto row = integerValue(notification.userInfo.value(key(OutlineNotification::RightClickRow)));
    // Without a usable row number the earlier row and item stay in force.
    if (!row) return;
    selectedRowForAction = int(*row);
    // The row and its element are set together, so that commands using either one act on the same
    // target.
    selectedItemForAction = model_->elementAt(outline_->itemAtRow(int(*row)));
}

} // namespace qv::dazu
