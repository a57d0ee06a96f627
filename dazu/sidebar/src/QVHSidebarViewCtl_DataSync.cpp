/*
 * Builds and drives a fixed sidebar with a data-sync row and a group of four document types.
 * Loading fills the tree, then restores the expanded group and the selected row from the defaults.
 * A later selection is saved, closes the search view and becomes a store query for the matching
 * files. Entering the view through dispatchSidebarItemActionForSearch unlocks selection handling,
 * then prepareView goes from the GUI thread to a serial cloud queue and back to empty the content
 * list or report a running scan. Services holds optional replacements for the store, window, queue
 * and cloud calls.
 */
#include "dazu/sidebar/QVHSidebarViewCtl_DataSync.h"

#include "SidebarReads.h"

#include "dazu/common/AlertofHelp.h"
#include "dazu/common/Helpers/QVHSpinProgressIndicator.h"
#include "dazu/common/Routes/DataSyncServices.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/TaskErrors.h"

#include "QVDispatch/Assert.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/defaults/Defaults.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::dazu {

namespace {

using K = QVSidebarItemType;
namespace D = DataSyncSidebarKey;
using sidebarreads::key;

// Positions in the list built by initSlidebarItems: 0 spacer, 1 data sync, 2 separator, 3 document
// types. Inserting or moving a top-level row there means changing these too.
constexpr int kRootRow = 1;
constexpr int kGroupRow = 3;
constexpr char kUnknownItem[] = "Unknown DataSync item.";

// The serial queue of the cloud calls.
SerialQueue& cloudThread() {
    // Held by pointer and not deleted, so no static destructor tears the queue down at exit while
    // a block may still be running on it.
    static SerialQueue* queue = new SerialQueue("cloudThread"); // lives to the end of the run
    return *queue;
}

// Accepts the same kinds that selectCloudItem can restore and queryForKind can turn into a query;
// a new row kind has to be added in all three.
bool isStoredKind(int kind) {
    switch (K(kind)) {
    case K::cloudDocTypes:
    case K::documents:
    case K::nameCards:
    case K::receipts:
    case K::photos:
    case K::dataSync:
        return true;
    default:
        return false;
    }
}

} // namespace

QVHSidebarViewCtl_DataSync::QVHSidebarViewCtl_DataSync(Environment environment, Services services,
                                                       QWidget* parent)
    : FixedSidebarViewCtl(std::move(environment), new QVHFolderListOutlineView, parent),
      services_(std::move(services)) {
    setObjectName(QLatin1String(nibName));
    view_->setObjectName(QStringLiteral("sidebarView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

QVHSidebarViewCtl_DataSync::~QVHSidebarViewCtl_DataSync() = default;

// The result can be null, so the dispatch methods test it before use.
redux::StorePtr<redux::StateDict> QVHSidebarViewCtl_DataSync::store() const {
    return services_.store ? services_.store() : redux::QVStore::shared();
}

QWidget* QVHSidebarViewCtl_DataSync::mainWindow() const {
    return services_.mainWindow ? services_.mainWindow() : findContentMainWindow();
}

// ---- the tree ----

void QVHSidebarViewCtl_DataSync::initSlidebarItems() {
    // Cleared first so that a second call rebuilds the rows instead of appending duplicates, which
    // would leave the fixed row numbers pointing at the old nodes.
    vm.sidebarTree.clear();
    const QString receipt = isCondorEZRAdd()
                                ? localized(QStringLiteral("IDS_SidebarItem_Name_ReceiptInvoice"))
                                : localized(QStringLiteral("IDS_QCloud_Sidebar_Receipt"));
    // The order is relied on by selectCloudItem, which picks a child by position: documents 0,
    // name cards 1, receipts 2, photos 3.
    const SidebarNodeList types{
        makeItem(localized(QStringLiteral("IDS_QCloud_Sidebar_Document")), {}, K::documents, true, true,
                 true),
        makeItem(localized(QStringLiteral("IDS_QCloud_Sidebar_NameCard")), {}, K::nameCards, true, true,
                 true),
        makeItem(receipt, {}, K::receipts, true, true, true),
        makeItem(localized(QStringLiteral("IDS_QCloud_Sidebar_Photo")), {}, K::photos, true, true, true),
    };
    vm.sidebarTree << makeItem(QStringLiteral(" "), {}, K::topSpacer, false, false, false)
                   << makeItem(QLatin1String(D::DataSyncTitle), {}, K::dataSync, true, true, true)
                   << makeItem({}, QLatin1String(SidebarItemID::separator), K::separator, false, false, false)
                   << makeItem(localized(QStringLiteral("IDS_QCloud_Sidebar_DocType")), {}, K::cloudDocTypes,
                               true, true, true, types);
}

std::optional<QString> QVHSidebarViewCtl_DataSync::iconForSidebarItem(const SidebarNode& item) const {
    // An item without a kind is treated as a folder, which has no case here and so ends in nullopt
    // like the other unlisted kinds.
    switch (itemKind(item).value_or(K::folder)) {
    case K::cloudDocTypes:
        return QStringLiteral("icn_documenttype");
    case K::documents:
        return QStringLiteral("icn_tree_document");
    case K::nameCards:
        return QStringLiteral("icn_tree_bisinesscard");
    case K::receipts:
        return isCondorEZRAdd() ? QStringLiteral("icn_tree_receiptinvoice")
                                : QStringLiteral("icn_tree_receipt");
    case K::photos:
        return QStringLiteral("icn_tree_photo");
    case K::dataSync:
        // Read at call time, so after a theme change the new icon appears once the row is asked
        // for its decoration again; doThemeChange triggers that.
        return appkit::isDarkModeOC() ? QStringLiteral("btn_toolbar_cloudSync_d")
                                      : QStringLiteral("btn_toolbar_cloudSync");
    default:
        return std::nullopt;
    }
}

// Matches on the displayed name, not on the kind: under isCondorEZRAdd a row still carrying the
// plain receipt label is shown with the receipt/invoice one. Any other row gives nullopt.
std::optional<QString> QVHSidebarViewCtl_DataSync::textForSidebarItem(const SidebarNode& item) const {
    const auto name = itemString(item, QVSidebarItemKey::name);
    if (name && isCondorEZRAdd() && *name == localized(QStringLiteral("IDS_QCloud_Sidebar_Receipt")))
        return localized(QStringLiteral("IDS_SidebarItem_Name_ReceiptInvoice"));
    return std::nullopt;
}

// Null while the tree has fewer than four top-level rows, as before initSlidebarItems has run.
SidebarNode QVHSidebarViewCtl_DataSync::group() const {
    return vm.sidebarTree.size() > kGroupRow ? vm.sidebarTree[kGroupRow] : nullptr;
}

// ---- start-up ----

void QVHSidebarViewCtl_DataSync::viewDidLoad() {
    FixedSidebarViewCtl::viewDidLoad();
    // The next steps depend on this order: the expand and select calls look nodes up in
    // vm.sidebarTree, and the view must have loaded them by then.
    initSlidebarItems();
    reloadData();
    expandCloudItems();
    selectCloudItem();
    appkit::addObserverForThemeChange(this);
}

void QVHSidebarViewCtl_DataSync::expandCloudItems() {
    const auto list = expandedList(D::ExpandedCloudSyncViewItems);
    // No stored list means the state was never recorded, so the group starts open. A stored list
    // without the group's kind, even an empty one, leaves it unexpanded.
    if (!list) {
        expandItem(group());
        return;
    }
    for (const QVariantMap& entry : *list)
        if (sidebarreads::intOf(entry, kExpandedItemTypeKey) == int(K::cloudDocTypes)) expandItem(group());
}

void QVHSidebarViewCtl_DataSync::selectCloudItem() {
    const auto stored = integerValue(Defaults::standard()->value(key(D::SelectedCloudSyncItemType)));
    // With nothing stored, the data-sync row is the default. A stored value of an unlisted kind
    // differs: target stays null and no row is selected.
    if (!stored) {
        if (vm.sidebarTree.size() > kRootRow) selectItem(vm.sidebarTree[kRootRow]);
        return;
    }
    SidebarNode target;
    switch (*stored) {
    case int(K::dataSync):
        if (vm.sidebarTree.size() > kRootRow) target = vm.sidebarTree[kRootRow];
        break;
    case int(K::cloudDocTypes):
        target = group();
        break;
    case int(K::documents):
    case int(K::nameCards):
    case int(K::receipts):
    case int(K::photos): {
        const SidebarNodeList children =
            group() ? itemChildren(group()).value_or(SidebarNodeList()) : SidebarNodeList();
        // Turns the stored kind into a child position, e.g. receipts gives 2, the third entry of
        // the types list; photos is what remains and gives 3.
        const qsizetype at = *stored == int(K::documents)   ? 0
                             : *stored == int(K::nameCards) ? 1
                             : *stored == int(K::receipts)  ? 2
                                                            : 3;
        // With fewer than four children the positions can't be relied on, so nothing is selected.
        if (children.size() >= 4) target = children[at];
        break;
    }
    default:
        break;
    }
    if (target) selectItem(target);
}

// ---- expanding and collapsing ----

void QVHSidebarViewCtl_DataSync::shouldExpandItem(const Notification& notification) {
    recordExpansion(notification, D::ExpandedCloudSyncViewItems);
}

void QVHSidebarViewCtl_DataSync::shouldCollapseItem(const Notification& notification) {
    recordCollapse(notification, D::ExpandedCloudSyncViewItems);
}

// ---- selection and search ----

void QVHSidebarViewCtl_DataSync::outlineViewSelectionDidChange() {
    QV_ASSERT_GUI_THREAD();
    // Selection changes are ignored until dispatchSidebarItemActionForSearch sets this flag, so
    // while it is false, restoring the row in viewDidLoad neither rewrites the defaults nor starts
    // a search.
    if (!isItemSelChange) return;
    const SidebarNode item = selectedItem();
    if (!item) return;
    view_->currentSelectedItem = item;
    const auto kind = itemInteger(item, QVSidebarItemKey::type);
    if (!kind) return;
    // An unlisted kind leaves the last saved choice in place, so the next start still finds a row
    // it can restore.
    if (isStoredKind(int(*kind))) {
        Defaults::standard()->setValue(key(D::SelectedCloudSyncItemType), int(*kind));
    } else {
        QVLOG_INFO("%s (kind %lld)", kUnknownItem, static_cast<long long>(*kind));
    }
    changeSelectionItem(item);
}

// Each query carries the current sort key and order. The data-sync row and the group add no filter
// and so cover all sources, while a document type narrows it: name cards, for instance, sends
// filter_source 2. Other kinds give nullopt, which the caller takes as no search.
std::optional<QVariantMap> QVHSidebarViewCtl_DataSync::queryForKind(int kind) {
    QVariantMap query{{QStringLiteral("sort_key"), getSortKey()},
                      {QStringLiteral("sort_order"), getSortOrder()}};
    int source = 0;
    switch (K(kind)) {
    case K::cloudDocTypes:
    case K::dataSync:
        return query;
    case K::documents:
        source = 1;
        break;
    case K::nameCards:
        source = 2;
        break;
    case K::receipts:
        source = 3;
        break;
    case K::photos:
        source = 4;
        break;
    default:
        return std::nullopt;
    }
    query.insert(QStringLiteral("filter_source"), source);
    return query;
}

void QVHSidebarViewCtl_DataSync::changeSelectionItem(const SidebarNode& selectedItem) {
    const auto kind = selectedItem ? itemInteger(selectedItem, QVSidebarItemKey::type) : std::nullopt;
    if (!kind) return;
    // The saved content selection belongs to the previous list, so it is emptied before the new
    // search is dispatched.
    Defaults::standard()->setValue(key(SidebarDefaultsKey::SelectedContens), QVariantList());
    NotificationCenter::defaultCenter().post(key(OutlineNotification::CloseSearchView), nullptr,
                                             {{key(SidebarDefaultsKey::folderType), int(*kind)}});
    const auto query = queryForKind(int(*kind));
    if (!query) {
        QVLOG_INFO("%s (kind %lld)", kUnknownItem, static_cast<long long>(*kind));
        return;
    }
    dispatchSyncSearch(*query);
}

void QVHSidebarViewCtl_DataSync::dispatchSyncSearch(const QVariantMap& query) {
    auto store = this->store();
    if (!store) return;
    // A throw from building or dispatching the action is logged and ends here, so it doesn't
    // travel up into the Qt event handling that reported the selection.
    try {
        store->dispatch(QVFileActionCreator::getSyncFiles(query, searchWhereType::sidebarchange));
    } catch (...) {
        QVLOG_INFO("the data-sync search could not be dispatched");
    }
}

void QVHSidebarViewCtl_DataSync::dispatchEmptyFiles() {
    auto store = this->store();
    if (!store) return;
    try {
        store->dispatch(QVFileActionCreator::emptyfilesstate());
    } catch (...) {
        QVLOG_INFO("emptying the content list could not be dispatched");
    }
}

// ---- entering the view ----

void QVHSidebarViewCtl_DataSync::dispatchSidebarItemActionForSearch(const SidebarNode& selectedItem) {
    QV_ASSERT_GUI_THREAD();
    // Set before the kind is checked, so later selections are handled even if this call has no
    // usable item and returns early.
    isItemSelChange = true;
    const auto kind = selectedItem ? itemInteger(selectedItem, QVSidebarItemKey::type) : std::nullopt;
    if (!kind) return;
    Defaults::standard()->setValues({{key(SidebarDefaultsKey::refreshBtnIsEnabled), true},
                                     {key(SidebarDefaultsKey::SelectedContens), QVariantList()}});
    NotificationCenter::defaultCenter().post(key(OutlineNotification::CloseSearchView), nullptr,
                                             {{key(SidebarDefaultsKey::folderType), int(*kind)}});
    // The view may be destroyed before the queued block runs; the QPointer then reads null and the
    // block does nothing.
    QPointer<QVHSidebarViewCtl_DataSync> self(this);
    mainQueueAsync([self] {
        if (self) self->prepareView();
    });
}

void QVHSidebarViewCtl_DataSync::prepareView() {
    QPointer<QWidget> window = mainWindow();
    // Without a main window there is nothing to hang the progress on, and the whole preparation is
    // skipped, including the emptying of the list.
    if (!window) return;
    auto& spin = QVHSpinProgressIndicator::shared();
    const auto token =
        spin.beginProgress(localized(QStringLiteral("IDS_Progress_Msg")), QString(), window, false, false);
    QPointer<QVHSidebarViewCtl_DataSync> self(this);
    // Copied, since the cloud block can outlive the view and must not reach services_ through it.
    // For the same reason self and window are merely carried along there and tested back on the
    // main queue.
    const Services services = services_;
    auto onCloud = [self, window, token, services] {
        if (services.updateSyncToISVValue)
            services.updateSyncToISVValue(false);
        else
            updateSyncToISVValue(false);
        const bool scanning = services.isScanning ? services.isScanning() : isScanningStatus();
        // A running scan ends the preparation here: the account is not cleared, the preferences
        // are not reloaded and the content list keeps its files.
        if (scanning) {
            mainQueueAsync([self, window, token] {
                // Ended before self is tested, so the progress also goes away when the view has
                // been closed meanwhile, and it is gone before the message sheet opens.
                QVHSpinProgressIndicator::shared().endProgress(token);
                if (self && window) self->showScanningMessage(window);
            });
            return;
        }
        if (services.clearGoogleDriveAccount) services.clearGoogleDriveAccount();
        mainQueueAsync([self, token, services] {
            if (services.reloadPreferences) services.reloadPreferences();
            // The application object is the timer's context, not the view, so the progress still
            // ends if the view is destroyed during the delay.
            QTimer::singleShot(services.spinEndDelayMs, QCoreApplication::instance(),
                               [token] { QVHSpinProgressIndicator::shared().endProgress(token); });
            if (self) self->dispatchEmptyFiles();
        });
    };
    if (services_.cloudThread)
        services_.cloudThread(std::move(onCloud));
    else
        cloudThread().async(std::move(onCloud));
}

void QVHSidebarViewCtl_DataSync::showScanningMessage(QWidget* window) {
    // Confirming the sheet posts the switch notification. The attempter list runs parallel to the
    // button list, so the one OK button has one entry.
    const RecoveryAttempter confirm = [](const std::optional<QString>&) {
        NotificationCenter::defaultCenter().post(key(D::dazuOrCloudSwitchViewChange));
    };
    const QVHError error(getuserInfobystring(localized(QStringLiteral("IDS_MSG_DEVICEISSCANNINGERR")),
                                             {localized(QStringLiteral("IDS_Title_Button_OK"))}, {confirm}));
    QVHCommonMessage::create(window, error, QString())->showSheetModalDialogWith(AlertStyle::informational);
}

// ---- appearance ----

void QVHSidebarViewCtl_DataSync::doThemeChange() {
    // Just the data-sync row has separate light and dark icons, so it alone is announced as
    // changed. Naming the two icon roles tells attached views which data to fetch again, without a
    // model reset that would lose selection and expansion.
    if (vm.sidebarTree.size() <= kRootRow) return;
    for (const QModelIndex& index : model_->indexesOf(vm.sidebarTree[kRootRow]))
        emit model_->dataChanged(index, index, {Qt::DecorationRole, SidebarModel::IconNameRole});
}

} // namespace qv::dazu
