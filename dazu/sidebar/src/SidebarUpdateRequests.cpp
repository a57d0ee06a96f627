// The sidebar's update requests from other views: a folder to select, the receipt group's children
// again, and the right-click row the menu commands act on.
#include "dazu/sidebar/QVHSidebarViewCtl.h"

#include "SidebarReads.h"

#include "dazu/state/OptionKindActions.h"
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/QVFolderDataManager.h"

#include "QVDispatch/Assert.h"
#include "QVDispatch/SerialQueue.h"
#include "qv/appkit/OutlineAdapter.h"
#include "qv/defaults/Defaults.h"

#include <QPointer>

#include <mutex>

namespace qv::dazu {

namespace {

using K = QVSidebarItemType;
namespace Key = QVSidebarItemKey;
using sidebarreads::key;

constexpr qsizetype kDocTypesRow = 4;

} // namespace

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
            if (!receipts || itemKind(receipts) != K::receipts) continue;
            const SidebarNode storeNames = child("IDS_SidebarItem_Name_StoreName", K::storeNames);
            SidebarNodeList shown;
            if (self->isCondorEZRAdd()) {
                receipts->setValue(self->localized(QStringLiteral("IDS_SidebarItem_Name_ReceiptInvoice")),
                                   key(Key::name));
                const SidebarNode receiptsOnly = child("IDS_SidebarItem_Name_Receipt", K::receiptsOnly);
                const SidebarNode invoices = child("IDS_SidebarItem_Name_Invoice", K::invoices);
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
            receipts->setValue(nodeListVariant(shown), key(Key::subItems));
            self->model_->reloadItem(receipts, true);
        }
    });
}

void QVHSidebarViewCtl::shouldSelectSpecifiedFolder(const Notification& notification) {
    const QVariant object = notification.userInfo.value(key(kNotificationObjectKey));
    if (object.typeId() != QMetaType::QString) return;
    const QString folderID = object.toString();
    wantToBeSelectedFolderID = folderID;
    Defaults::standard()->setValue(key(SelectionKey::SidebarSelectedItem),
                                   QVariantMap{{key(SidebarDefaultsKey::SelectedItemFolderID), folderID}});
    auto store = this->store();
    if (!store) {
        std::puts("Failed to get store!");
        std::fflush(stdout);
        return;
    }
    try {
        store->dispatch(QVFolderActionCreator::loadInitState());
    } catch (...) {
        return;
    }
    dispatchAllOptionKindsAction();
}

void QVHSidebarViewCtl::changeRightClickRow(const Notification& notification) {
    const auto row = integerValue(notification.userInfo.value(key(OutlineNotification::RightClickRow)));
    if (!row) return;
    selectedRowForAction = int(*row);
    selectedItemForAction = model_->elementAt(outline_->itemAtRow(int(*row)));
}

} // namespace qv::dazu
