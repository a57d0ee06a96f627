/*
 * Runs the cloud page of the sidebar, a fixed tree in which a cloud entry holds three sending
 * states and a document type entry holds four types. Loading builds the tree, then restores the
 * expanded branches and the selected entry from stored settings. Later expand and collapse events
 * are recorded under the same key that loading reads, and a selection is stored as the number of
 * its item kind. Renumbering the kinds would therefore make saved settings point at other entries.
 */
#include "dazu/sidebar/QVHSidebarViewCtl_QVCloud.h"

#include "SidebarReads.h"

#include "QVDispatch/Assert.h"
#include "QVLog/QVLog.h"
#include "qv/defaults/Defaults.h"

#include <QVBoxLayout>

namespace qv::dazu {

namespace {

using K = QVSidebarItemType;
namespace C = CloudSidebarKey;
using sidebarreads::key;

// Positions in vm.sidebarTree as initSlidebarItems fills it: spacer 0, cloud 1, separator 2,
// document types 3. Adding or moving a top-level item there means changing these as well, or
// expanding and selecting would reach the wrong row.
constexpr int kCloudRow = 1;
constexpr int kDocTypesRow = 3;

} // namespace

QVHSidebarViewCtl_QVCloud::QVHSidebarViewCtl_QVCloud(Environment environment, QWidget* parent)
    : FixedSidebarViewCtl(std::move(environment), new QVHFolderListOutlineView, parent) {
    setObjectName(QLatin1String(nibName));
    view_->setObjectName(QStringLiteral("sidebarView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

QVHSidebarViewCtl_QVCloud::~QVHSidebarViewCtl_QVCloud() = default;

// Gives null when the tree is too short, for example before it has been filled. Only the upper
// bound is checked, so the row must not be negative.
SidebarNode QVHSidebarViewCtl_QVCloud::topItem(int row) const {
    return vm.sidebarTree.size() > row ? vm.sidebarTree[row] : nullptr;
}

// Appends to the tree instead of replacing it, so a second call would add another four rows behind
// the first. The order of the children matters too, because selectCloudItem finds them by index.
void QVHSidebarViewCtl_QVCloud::initSlidebarItems() {
    auto entry = [this](const char* nameKey, K kind) {
        return makeItem(localized(QLatin1String(nameKey)), {}, kind, true, true, true);
    };
    const SidebarNodeList states{entry("IDS_QCloud_Sidebar_Sended", K::cloudSent),
                                 entry("IDS_QCloud_Sidebar_SendWait", K::cloudSendWaiting),
                                 entry("IDS_QCloud_Sidebar_SendFailed", K::cloudSendFailed)};
    const SidebarNodeList types{entry("IDS_QCloud_Sidebar_Document", K::documents),
                                entry("IDS_QCloud_Sidebar_NameCard", K::nameCards),
                                entry("IDS_QCloud_Sidebar_Receipt", K::receipts),
                                entry("IDS_QCloud_Sidebar_Photo", K::photos)};
    vm.sidebarTree << makeItem(QStringLiteral(" "), {}, K::topSpacer, false, false, false)
                   << makeItem(localized(QStringLiteral("IDS_QCloud_Sidebar_Cloud")), {}, K::cloud, true,
                               true, true, states)
                   << makeItem({}, QLatin1String(SidebarItemID::separator), K::separator, false, false, false)
                   << makeItem(localized(QStringLiteral("IDS_QCloud_Sidebar_DocType")), {}, K::cloudDocTypes,
                               true, true, true, types);
}

std::optional<QString> QVHSidebarViewCtl_QVCloud::iconForSidebarItem(const SidebarNode& item) const {
    // An item without a kind counts as a folder, which has no case here and so, like the spacer
    // and the separator, ends up without an icon.
    switch (itemKind(item).value_or(K::folder)) {
    case K::cloud:
        return QStringLiteral("icn_Quvindra Cloud");
    case K::cloudDocTypes:
        return QStringLiteral("icn_documenttype");
    case K::documents:
        return QStringLiteral("icn_tree_document");
    case K::nameCards:
        return QStringLiteral("icn_tree_bisinesscard");
    case K::receipts:
        return QStringLiteral("icn_tree_receipt");
    case K::photos:
        return QStringLiteral("icn_tree_photo");
    case K::cloudSent:
        return QStringLiteral("icn_cloud_fin");
    case K::cloudSendWaiting:
        return QStringLiteral("icn_cloud_wait");
    case K::cloudSendFailed:
        return QStringLiteral("icn_cloud_stop");
    default:
        return std::nullopt;
    }
}

// ---- start-up ----

void QVHSidebarViewCtl_QVCloud::viewDidLoad() {
    FixedSidebarViewCtl::viewDidLoad();
    observe(C::ShouldSelectQCloudNotification, nullptr,
            [this](const Notification& n) { shouldSelectQCloudItem(n); });
    // Expanding and selecting look their rows up in the tree, so it has to be filled before either
    // runs.
    initSlidebarItems();
    // Must be set before selectCloudItem, so that the first selection change after loading is
    // absorbed and does not write to the stored kind.
    isFirstOpen = true;
    reloadData();
    expandCloudItems();
    selectCloudItem();
}

// A missing list and an empty one differ: with nothing stored both branches are opened, while a
// stored empty list opens neither. Entries of other kinds are ignored.
void QVHSidebarViewCtl_QVCloud::expandCloudItems() {
    const auto list = expandedList(C::ExpandedCloudViewItems);
    if (!list) {
        expandItem(topItem(kCloudRow));
        expandItem(topItem(kDocTypesRow));
        return;
    }
    for (const QVariantMap& entry : *list) {
        const auto kind = sidebarreads::intOf(entry, kExpandedItemTypeKey);
        if (kind == int(K::cloud)) expandItem(topItem(kCloudRow));
        if (kind == int(K::cloudDocTypes)) expandItem(topItem(kDocTypesRow));
    }
}

// Restores the entry whose kind outlineViewSelectionDidChange stored, or picks the cloud row if
// there is none. A stored number that matches no case, or a child that is not there, leaves the
// selection as it is.
void QVHSidebarViewCtl_QVCloud::selectCloudItem() {
    const auto stored = integerValue(Defaults::standard()->value(key(C::SelectedCloudItemType)));
    if (!stored) {
        selectItem(topItem(kCloudRow));
        return;
    }
    // Returns the child at index "at", but only if the parent has at least "needed" children; a
    // missing parent counts as having none. Stored photos, for instance, asks for row 3, index 3
    // and 4 children, and gets the last document type.
    auto childOf = [this](int row, int at, int needed) -> SidebarNode {
        const SidebarNode parent = topItem(row);
        const SidebarNodeList children =
            parent ? itemChildren(parent).value_or(SidebarNodeList()) : SidebarNodeList();
        return children.size() >= needed ? children[at] : nullptr;
    };
    SidebarNode target;
    switch (K(*stored)) {
    case K::cloud:
        target = topItem(kCloudRow);
        break;
    case K::cloudDocTypes:
        target = topItem(kDocTypesRow);
        break;
    case K::documents:
        // The document types ask for the full set of four whichever one is wanted, whereas the
        // sending states below ask only for as many children as their own index requires.
        target = childOf(kDocTypesRow, 0, 4);
        break;
    case K::nameCards:
        target = childOf(kDocTypesRow, 1, 4);
        break;
    case K::receipts:
        target = childOf(kDocTypesRow, 2, 4);
        break;
    case K::photos:
        target = childOf(kDocTypesRow, 3, 4);
        break;
    case K::cloudSent:
        target = childOf(kCloudRow, 0, 1);
        break;
    case K::cloudSendWaiting:
        target = childOf(kCloudRow, 1, 2);
        break;
    case K::cloudSendFailed:
        target = childOf(kCloudRow, 2, 3);
        break;
    default:
        break;
    }
    if (target) selectItem(target);
}

// ---- expanding, collapsing and selecting ----

void QVHSidebarViewCtl_QVCloud::shouldExpandItem(const Notification& notification) {
    recordExpansion(notification, C::ExpandedCloudViewItems);
}

void QVHSidebarViewCtl_QVCloud::shouldCollapseItem(const Notification& notification) {
    recordCollapse(notification, C::ExpandedCloudViewItems);
}

void QVHSidebarViewCtl_QVCloud::shouldSelectQCloudItem(const Notification&) {
    selectItem(topItem(kCloudRow), true);
}

// Remembers the chosen entry in the view and in the defaults. The first call after loading only
// clears isFirstOpen and touches neither.
void QVHSidebarViewCtl_QVCloud::outlineViewSelectionDidChange() {
    QV_ASSERT_GUI_THREAD();
    if (isFirstOpen) {
        isFirstOpen = false;
        return;
    }
    const SidebarNode item = selectedItem();
    if (!item) return;
    view_->currentSelectedItem = item;
    const auto kind = itemInteger(item, QVSidebarItemKey::type);
    switch (K(kind.value_or(0))) {
    case K::cloud:
    case K::cloudDocTypes:
    case K::documents:
    case K::nameCards:
    case K::receipts:
    case K::photos:
    case K::cloudSent:
    case K::cloudSendWaiting:
    case K::cloudSendFailed:
        Defaults::standard()->setValue(key(C::SelectedCloudItemType), int(*kind));
        break;
    default:
        // The kind is logged as -1 when the item has none. The stored selection keeps its previous
        // value in this branch.
        QVLOG_INFO("unknown cloud item (kind %lld)", static_cast<long long>(kind.value_or(-1)));
        break;
    }
}

} // namespace qv::dazu
