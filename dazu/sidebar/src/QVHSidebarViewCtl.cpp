/*
 * Drives the main sidebar: it builds the outline's tree, keeps it in step with the store and turns
 * notifications and menu actions into commands. Loading registers the observers, shows the fixed
 * root rows, adds a reducer for each slice and then requests the folders. Store changes enter
 * through handleChange, which compares slice stamps and has the refreshes run on the GUI thread.
 * Child folders load through a limited set of requests with a waiting queue, and folder changes
 * can be held until the last answer is in. Blocks queued for later check alive_, which the
 * destructor clears.
 */
#include "dazu/sidebar/QVHSidebarViewCtl.h"
#include "SidebarReads.h"
#include "dazu/sidebar/SidebarItemDelegate.h"

#include "dazu/state/OptionKindReducer.h"
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/QVFolderDataManager.h"
#include "dazu/state/QVFolderReducer.h"

#include "QVDBManager/Options.h"
#include "QVDispatch/Assert.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/appkit/OutlineAdapter.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace qv::dazu {

namespace {

using K = QVSidebarItemType;
namespace Key = QVSidebarItemKey;
namespace N = SidebarNotification;

using sidebarreads::key;

void say(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    // Flushed at once, so the line is not left in the buffer when stdout goes to a pipe or a file.
    std::fflush(stdout);
}

// Pairs a notification name with whether it is heard only when the outline itself sends it.
struct ObservationEntry {
    const char* name;
    bool outlineOnly;
};
// Indexed by the numeric value of SidebarObservation, so the order must follow that enumeration. A
// swapped pair would send notifications to the wrong handler.
constexpr std::array<ObservationEntry, kSidebarObservationCount> kObservations = {{
    {N::ShowRightMenu, true},
    {N::UpdateFolderName, false},
    {N::ShouldSelectRecentScan, false},
    {N::OcrFailed, false},
    {N::SidebarItemNameWantToEdit, true},
    {N::ShouldAddUserFolder, false},
    {N::ShouldUpdateFolder, false},
    {N::ItemDidExpand, true},
    {N::ItemDidCollapse, true},
    {N::ShouldRemoveAllFromTrash, false},
    {N::ShouldOpenUserFolderSettingWnd, false},
    {N::ShouldUpdateScanData, false},
    {N::ShouldNotAddUserFolder, false},
    {N::ShouldSelectSpecifiedFolder, false},
    {N::ShouldUpdateFolderWithSelectedFolder, false},
}};

// A slice's stamp: absent, or the version it carries (the folder slice's update date, an option
// slice's data version). Slices are compared by it only, never by their contents; the folder
// slice's progress phase and counters count too, for the progress window follows them.
struct Stamp {
    bool present = false;
    double version = 0;
    bool progress = false;
    QVariantMap progressInfo;
    bool operator==(const Stamp&) const = default;
};
// Read in place: every change of the store's state asks it of each slice, old and new.
Stamp stampOf(const QVariantMap& state, const QString& slice, bool isFolders) {
    if (!state.contains(slice)) return {};
    if (isFolders) {
        const auto* m = sliceIn<QVFoldersModel>(state, slice);
        // A slice that is present but does not hold the expected model gets version -1. It
        // therefore differs from an absent slice, and going from one to the other counts as a
        // change.
        if (!m) return {true, -1.0, false, {}};
        return {true, m->updateDate, m->isShowProgress, m->progressInfo};
    }
    const auto* m = sliceIn<QVMetasModel>(state, slice);
    // Option slices have no progress to follow, so those two fields stay at their defaults and
    // cannot make two stamps differ.
    return {true, m ? double(m->_dataVersion) : -1.0, false, {}};
}

// The history periods: option value, identifier and name key.
struct Period {
    const char* value;
    const char* id;
    const char* nameKey;
};
// custructHistory looks up an option's value here to get the row's identifier and name. The first
// entry shares its identifier with the row that initSlidebarItems puts under the history root, and
// the reuse of that row depends on this.
constexpr std::array<Period, 8> kPeriods = {{
    {"recentScan", SidebarItemID::recentlyScan, "IDS_SidebarItem_Name_RecentlyScan"},
    {"today", SidebarItemID::today, "IDS_SidebarItem_Name_Today"},
    {"threeDays", SidebarItemID::threeDays, "IDS_SidebarItem_Name_ThreeDays"},
    {"thisWeek", SidebarItemID::thisWeek, "IDS_SidebarItem_Name_ThisWeek"},
    {"thisMonth", SidebarItemID::thisMonth, "IDS_SidebarItem_Name_ThisMonth"},
    {"threeMonthAgo", SidebarItemID::threeMonthAgo, "IDS_SidebarItem_Name_ThreeMonthAgo"},
    {"thisYear", SidebarItemID::thisYear, "IDS_SidebarItem_Name_ThisYear"},
    {"longAgo", SidebarItemID::longAgo, "IDS_SidebarItem_Name_LongAgo"},
}};

// Tells a missing or non-string value from an empty string: the first gives nullopt, the second is
// returned as it is.
std::optional<QString> optionString(const QVariantMap& entry, const QString& k) {
    const QVariant v = entry.value(k);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

} // namespace

const char* observationName(SidebarObservation observation) {
    return kObservations[size_t(observation)].name;
}

bool observedFromOutlineOnly(SidebarObservation observation) {
    return kObservations[size_t(observation)].outlineOnly;
}

const QStringList& sidebarSliceKeys() {
    // Folders must stay first: viewDidLoad gives that key the folder reducer and the remaining
    // keys the option reducer. The destructor removes the reducers by the same list.
    static const QStringList keys = {key(SidebarSlice::Folders), key(SidebarSlice::Labels),
                                     key(SidebarSlice::Historys), key(SidebarSlice::DocTypes),
                                     key(SidebarSlice::ImportHistorys)};
    return keys;
}

QVHSidebarViewCtl::QVHSidebarViewCtl(Environment environment, QWidget* parent)
    : QVReduxViewController(parent), env_(std::move(environment)) {
    QV_ASSERT_GUI_THREAD();
    _lastUpdateDate = systemUptime();
    SidebarModel::Environment m;
    // These callbacks capture the controller itself. The model is created as its child, and they
    // let it translate names, ask for child folders and queue reloads without knowing the store.
    m.localize = [this](const QString& k) { return localized(k); };
    m.isCondorEZRAdd = [this] { return isCondorEZRAdd(); };
    m.image = env_.image;
    m.loadChildren = [this](const QString& id) { return loadChildren(id); };
    m.queueReload = [this](const SidebarNode& element) { queueFolderReload(element); };
    model_ = new SidebarModel(std::move(m), this);
    view_ = new QVHFolderListOutlineView(this);
    view_->setObjectName(QStringLiteral("slidebarView"));
    view_->localize = [this](const QString& k) { return localized(k); };
    view_->setModel(model_);
    view_->setItemDelegate(new SidebarItemDelegate(view_));
    makeMenus();
    addLabelViewController = new QVHAddTagViewCtl(this);
    addLabelViewController->setObjectName(QStringLiteral("addLabelViewController"));
    addLabelViewController->hide();
    installDragAndDrop();
    outline_ = std::make_unique<appkit::OutlineAdapter>(view_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // The outline's expand and collapse reach the observers as notifications from the outline.
    auto post = [this](const char* name, const QModelIndex& index) {
        // Sent with the outline as sender, which is what the observers marked as outline only are
        // registered for. The payload is the tree node and not the model index, so a handler does
        // not depend on row positions.
        NotificationCenter::defaultCenter().post(key(name), view_,
                                                 {{key(N::ItemKey), nodeVariant(model_->elementAt(index))}});
    };
    connect(view_, &QTreeView::expanded, this, [post](const QModelIndex& i) { post(N::ItemDidExpand, i); });
    connect(view_, &QTreeView::collapsed, this,
            [post](const QModelIndex& i) { post(N::ItemDidCollapse, i); });
    // The selection model exists only after setModel, so this connection has to come after it.
    // Setting another model later would replace the selection model and leave this connection on
    // the old one.
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { outlineViewSelectionDidChange(); });
}

// The six context menus of the outline, their items tagged as the outline refreshes them, each bound
// to its folder, tag or trash command.
void QVHSidebarViewCtl::makeMenus() {
    auto menu = [this](const char* name, int items) {
        auto* m = new QMenu(this);
        m->setObjectName(QLatin1String(name));
        // The tag equals the action's position in the menu. bind relies on this when it looks an
        // action up by tag.
        for (int tag = 0; tag < items; ++tag)
            m->addAction(QString())->setData(tag);
        return m;
    };
    view_->PCAndNetworkMenu = menu("PCAndNetworkMenu", 1);
    view_->quvIndraDazuMenu = menu("quvIndraDazuMenu", 2);
    view_->userFolderMenu = menu("userFolderMenu", 4);
    view_->subFolderMenu = menu("subFolderMenu", 4);
    view_->trashMenu = menu("trashMenu", 1);
    view_->labelMenu = menu("labelMenu", 2);

    // Each item runs its command on the right-clicked row, validated as the menu opens.
    auto bind = [this](QMenu* m, int tag, const char* selector, void (QVHSidebarViewCtl::*command)()) {
        // The tag must be below the item count given to menu() for this menu, because at()
        // requires a valid position. Adding a command therefore means raising that count as well.
        bindMenuAction(m->actions().at(tag), QLatin1String(selector),
                       [this, command] { (this->*command)(); });
    };
    auto paste = [bind](QMenu* m, int tag) {
        bind(m, tag, "pasteForRightClickMenu:", &QVHSidebarViewCtl::pasteForRightClickMenu);
    };
    bind(view_->PCAndNetworkMenu, 0, "addUserFolder:", &QVHSidebarViewCtl::addUserFolderFunc);
    bind(view_->quvIndraDazuMenu, 0, "newFolder:", &QVHSidebarViewCtl::createNewFolder);
    paste(view_->quvIndraDazuMenu, 1);
    bind(view_->userFolderMenu, 0, "newFolder:", &QVHSidebarViewCtl::createNewFolder);
    bind(view_->userFolderMenu, 1, "removeUserFolder:", &QVHSidebarViewCtl::removeUserFolder);
    bind(view_->userFolderMenu, 2, "renameFolder:", &QVHSidebarViewCtl::renameFolder);
    paste(view_->userFolderMenu, 3);
    bind(view_->subFolderMenu, 0, "newFolder:", &QVHSidebarViewCtl::createNewFolder);
    bind(view_->subFolderMenu, 1, "removeFolder:", &QVHSidebarViewCtl::removeFolder);
    bind(view_->subFolderMenu, 2, "renameFolder:", &QVHSidebarViewCtl::renameFolder);
    paste(view_->subFolderMenu, 3);
    bind(view_->trashMenu, 0, "removeAllFromTrash:", &QVHSidebarViewCtl::removeAllFromTrash);
    bind(view_->labelMenu, 0, "renameFolder:", &QVHSidebarViewCtl::renameFolder);
    bind(view_->labelMenu, 1, "deleteLabel:", &QVHSidebarViewCtl::deleteLabel);
}

QVHSidebarViewCtl::~QVHSidebarViewCtl() {
    // Ends the flow of store changes first, then marks the controller as gone so that blocks still
    // queued do nothing when they run. The loading items are cleared last, when no further answer
    // can reach the tree.
    unsubscribeFromStore();
    *alive_ = false;
    // Only reducers that this controller added are taken out. The flag stays false when the store
    // was missing or refused them, and then the store is left as it was.
    if (reducersAppended_)
        if (auto store = this->store()) store->removeReducers(sidebarSliceKeys());
    vm.unConnectFromStore();
    removeObservers();
    model_->clearLoadingItems();
}

QString QVHSidebarViewCtl::localized(const QString& k) const {
    // Without a translator the key itself is shown.
    return env_.localize ? env_.localize(k) : k;
}

redux::StorePtr<redux::StateDict> QVHSidebarViewCtl::store() const {
    // An injected store provider wins over the shared store. The store is asked for again at each
    // use and not kept in a member, so callers have to check for null each time.
    return env_.store ? env_.store() : redux::QVStore::shared();
}

bool QVHSidebarViewCtl::isCondorEZRAdd() const {
    return env_.isCondorEZRAdd && env_.isCondorEZRAdd();
}

// ---- start-up ----

void QVHSidebarViewCtl::viewDidLoad() {
    QVReduxViewController::viewDidLoad();
    addObservers();
    // Drops of the sidebar's pasteboard types are taken; drags move or copy inside the application.
    view_->setAcceptDrops(true);
    view_->setDragDropMode(QAbstractItemView::DragDrop);
    view_->setDefaultDropAction(Qt::MoveAction);
    // The fixed rows go into the model before the store is touched, so the sidebar has its basic
    // rows even when one of the early returns below is taken.
    initSlidebarItems();
    isFirstOpen = true;
    model_->setRootItems(vm.sidebarTree);
    model_->reloadData();

    auto store = this->store();
    if (!store) {
        say("Failed to get store!");
        return;
    }
    std::vector<redux::ReducerPtr<redux::StateDict>> reducers;
    reducers.push_back(QVFolderReducer::reducer(key(SidebarSlice::Folders)));
    // The list is cut after its first key because Folders already has its own reducer above.
    for (const QString& k : sidebarSliceKeys().mid(1))
        reducers.push_back(QVOptionKindReducer::reducer(k));
    if (!store->appendReducers(reducers)) {
        say("Failed to append reducer");
        return;
    }
    // Set only after the store accepted the reducers, as the destructor reads it to decide whether
    // to remove them.
    reducersAppended_ = true;
    // Requested after the reducers are in place, so that the answer finds one to take it.
    if (!requestFolders()) say("Failed to dispatch!");
}

void QVHSidebarViewCtl::addObservers() {
    // Drops earlier registrations first, so that a second call does not make each notification
    // arrive twice.
    removeObservers();
    auto& center = NotificationCenter::defaultCenter();
    std::weak_ptr<bool> alive = alive_;
    for (int i = 0; i < kSidebarObservationCount; ++i) {
        const auto which = SidebarObservation(i);
        // A null sender accepts the notification from anyone, while the outline's address limits
        // it to this sidebar's own view. Otherwise another outline's expand or menu events would
        // be handled here too.
        const void* sender = observedFromOutlineOnly(which) ? static_cast<const void*>(view_) : nullptr;
        // Handled on the GUI thread, also when posted from a worker.
        observers_.push_back(center.addObserver(key(observationName(which)), sender,
                                                [this, which, alive](const Notification& n) {
                                                    if (isMainThread()) {
                                                        if (auto a = alive.lock(); a && *a)
                                                            handleObservation(which, n);
                                                        return;
                                                    }
                                                    // The notification is captured by value, because the
                                                    // reference is not valid any more when the block
                                                    // runs. The alive flag is tested inside the block as
                                                    // well, since the controller can be destroyed while
                                                    // the block waits.
                                                    mainQueueAsync([this, which, alive, n] {
                                                        if (auto a = alive.lock(); a && *a)
                                                            handleObservation(which, n);
                                                    });
                                                }));
    }
}

void QVHSidebarViewCtl::removeObservers() {
    for (ObserverToken t : observers_)
        NotificationCenter::defaultCenter().removeObserver(t);
    observers_.clear();
}

// Runs on the GUI thread, which addObservers sees to. Expanding has two handlers that run in this
// order. Emptying the trash uses the same command as the trash menu and needs nothing from the
// notification.
void QVHSidebarViewCtl::handleObservation(SidebarObservation observation, const Notification& notification) {
    switch (observation) {
    case SidebarObservation::itemDidExpand:
        shouldExpandItem(notification);
        outlineViewItemDidExpand(notification);
        break;
    case SidebarObservation::itemDidCollapse:
        shouldCollapseItem(notification);
        break;
    case SidebarObservation::updateFolderName:
        changeSidebarItemName(notification);
        break;
    case SidebarObservation::shouldSelectRecentScan:
        shouldSelectRecentScanItem(notification);
        break;
    case SidebarObservation::ocrFailed:
        ocrFailed(notification);
        break;
    case SidebarObservation::shouldSelectSpecifiedFolder:
        shouldSelectSpecifiedFolder(notification);
        break;
    case SidebarObservation::showRightMenu:
        changeRightClickRow(notification);
        break;
    case SidebarObservation::shouldAddUserFolder:
        shouldAddUserFolder(notification);
        break;
    case SidebarObservation::shouldOpenUserFolderSettingWnd:
        shouldOpenUserFolderSettingWnd(notification);
        break;
    case SidebarObservation::shouldNotAddUserFolder:
        shouldNotAddUserFolder(notification);
        break;
    case SidebarObservation::sidebarItemNameWantToEdit:
        shouldEditSidebarItemName(notification);
        break;
    case SidebarObservation::shouldUpdateScanData:
        shouldUpdateScanData(notification);
        break;
    case SidebarObservation::shouldUpdateFolder:
        shouldUpdateFolder(notification);
        break;
    case SidebarObservation::shouldUpdateFolderWithSelectedFolder:
        shouldUpdateFolderWithSelectedFolder(notification);
        break;
    case SidebarObservation::shouldRemoveAllFromTrash:
        removeAllFromTrash();
        break;
    default:
        break;
    }
}

// ---- the tree ----

SidebarNode QVHSidebarViewCtl::makeItem(const QString& name, const QString& objectID, QVSidebarItemType kind,
                                        bool selectable, bool expanded, bool hasIcon,
                                        const SidebarNodeList& children) {
    // The kind is stored as a 64-bit integer and the children as a variant list, the same form the
    // hand-built nodes below use. A new node is made at each call, so two calls with the same
    // arguments give separate rows.
    return std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap{
        {key(Key::name), name},
        {key(Key::objectID), objectID},
        {key(Key::type), qlonglong(kind)},
        {key(SidebarItemKey::isSelectable), selectable},
        {key(Key::isExpanded), expanded},
        {key(SidebarItemKey::hasIcon), hasIcon},
        {key(Key::subItems), nodeListVariant(children)},
    });
}

void QVHSidebarViewCtl::initSlidebarItems() {
    QV_ASSERT_GUI_THREAD();
    auto& manager = QVFolderDataManager::shared();
    SidebarNode thisPC;
    {
        // The lock covers only the copy of the shared pointer. The node is the manager's own and
        // not a copy, so the name set below is seen by its other holders too.
        std::lock_guard guard(manager.lock);
        thisPC = manager.thisPCFolder;
    }
    thisPC->setValue(localized(key(QVFolderDataManager::kThisPCNameKey)), key(Key::name));
    // The recent-scan row is in the tree before any history data has arrived, so it can be found
    // from the start.
    const SidebarNode recentScan = std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap{
        {key(Key::name), localized(QStringLiteral("IDS_SidebarItem_Name_RecentlyScan"))},
        {key(Key::objectID), key(SidebarItemID::recentlyScan)},
        {key(Key::type), qlonglong(K::historyPeriod)},
        {key(SidebarItemKey::isSelectable), true},
        {key(Key::isExpanded), true},
        {key(SidebarItemKey::hasIcon), false},
        {key(Key::subItems), nodeListVariant({})},
    });
    // The positions matter: counting from 0, This PC is at 1, trash at 2, document types at 4,
    // tags at 5, recently viewed at 6 and history at 7. custructHistory reads the history root by
    // its index, so a row inserted before it means changing that index too.
    vm.sidebarTree = {
        makeItem(QStringLiteral(" "), QString(), K::topSpacer, false, false, false),
        thisPC,
        makeItem(localized(QStringLiteral("IDS_SidebarItem_Name_Trash")), QString(), K::trash, true, true,
                 true),
        makeItem(QString(), key(SidebarItemID::separator), K::separator, false, false, false),
        makeItem(localized(QStringLiteral("IDS_SidebarItem_Name_DocType")), QString(), K::docTypes, true,
                 true, true),
        makeItem(localized(QStringLiteral("IDS_SidebarItem_Name_Tag")), QString(), K::tags, true, true, true),
        makeItem(localized(QStringLiteral("IDS_SidebarItem_Name_RecentlyWatch")), QString(),
                 K::recentlyViewed, true, true, true),
        makeItem(localized(QStringLiteral("IDS_SidebarItem_Name_History")), QString(), K::history, true, true,
                 true, {recentScan}),
    };
}

// Turns one history option into a row. A missing or non-string value gives null, but an unknown
// period still gives a node, with an empty name and identifier.
SidebarNode QVHSidebarViewCtl::custructHistory(const QVariantMap& dicHistory) {
    const auto value = optionString(dicHistory, db::QVOptionsKey::value);
    if (!value) return nullptr;
    QString objectID, name;
    for (const Period& p : kPeriods)
        if (*value == QLatin1String(p.value)) {
            objectID = key(p.id);
            name = localized(key(p.nameKey));
        }
    // Hands back the recent-scan node already in the tree instead of building a twin, so the row
    // keeps its identity when the history is rebuilt. The size check guards the access to index 7
    // while the tree is not built yet.
    if (objectID == QLatin1String(SidebarItemID::recentlyScan) && vm.sidebarTree.size() > 7) {
        const auto children = itemChildren(vm.sidebarTree[7]);
        if (children && !children->isEmpty() &&
            itemString(children->first(), Key::objectID) == QLatin1String(SidebarItemID::recentlyScan))
            return children->first();
    }
    return std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap{
        {key(Key::name), name},
        {key(Key::objectID), objectID},
        {key(Key::type), qlonglong(K::historyPeriod)},
        {key(SidebarItemKey::isSelectable), true},
        {key(SidebarItemKey::hasIcon), false},
        {key(Key::isExpanded), true},
        {key(Key::subItems), nodeListVariant({})},
    });
}

SidebarNode QVHSidebarViewCtl::custructImHistory(const QVariantMap& dicImHistory) {
    const QVariant value = dicImHistory.value(db::QVOptionsKey::value);
    // Only a valid date and time makes a row; a date stored as text is turned away with null.
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid()) return nullptr;
    const QDateTime date = value.toDateTime();
    // The user's short date and medium time (the short time with its seconds).
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    // Adds seconds to a short format that has none: HH:mm becomes HH:mm:ss, and h:mm AP becomes
    // h:mm:ss AP. A format that already contains an s is left alone.
    if (!timeFormat.contains(QLatin1Char('s')))
        timeFormat.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    const QDateTime local = date.toLocalTime();
    const QString name = locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                         locale.toString(local.time(), timeFormat);
    // The identifier is built from the date and not from the displayed name, so the locale's
    // format does not enter into it. The date itself is kept in the node beside it.
    return std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap{
        {key(Key::name), name},
        {key(Key::type), qlonglong(K::importHistoryEntry)},
        {key(Key::objectID), key(SidebarItemID::importHistoryPrefix) + importTimeText(date)},
        {key(Key::importDate), date},
        {key(SidebarItemKey::isSelectable), true},
        {key(SidebarItemKey::hasIcon), false},
        {key(Key::isExpanded), true},
        {key(Key::subItems), nodeListVariant({})},
    });
}

SidebarNode QVHSidebarViewCtl::custructLabel(const QVariantMap& dicLabel) {
    const auto value = optionString(dicLabel, db::QVOptionsKey::value);
    const auto code = optionString(dicLabel, db::QVOptionsKey::code);
    // Both parts are needed: the value becomes the visible name and the code the identifier. An
    // entry that lacks either gives no row.
    if (!value || !code) return nullptr;
    return std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap{
        {key(Key::name), *value},
        {key(Key::objectID), *code},
        {key(Key::type), qlonglong(K::tag)},
        {key(SidebarItemKey::isSelectable), true},
        {key(SidebarItemKey::hasIcon), false},
        {key(Key::isExpanded), true},
        {key(SidebarItemKey::labelColor), QVariant::fromValue(SidebarColor::blueLabelColor())},
        {key(SidebarItemKey::labelBorderColor), QVariant::fromValue(SidebarColor::blueBorderColor())},
        {key(Key::subItems), nodeListVariant({})},
    });
}

SidebarNode QVHSidebarViewCtl::docTypeChild(const char* nameKey, QVSidebarItemType kind) {
    // These rows have an empty object identifier, so it is their kind that tells them apart.
    return makeItem(localized(key(nameKey)), QString(), kind, true, true, true);
}

// Returns the row together with a sort index, so the caller can order the types without relying on
// the order of the options: documents 0, name cards 1, receipts 2, photos 3. Only a missing or
// non-string value gives nothing.
std::optional<QVariantMap> QVHSidebarViewCtl::custructDocType(const QVariantMap& dicDocType) {
    const auto value = optionString(dicDocType, db::QVOptionsKey::value);
    if (!value) return std::nullopt;
    SidebarNode item;
    qlonglong sortIndex = 0;
    if (*value == QLatin1String("document")) {
        item = docTypeChild("IDS_SidebarItem_Name_Document", K::documents);
    } else if (*value == QLatin1String("bussiness card")) {
        // The value tested above is compared letter for letter, so its spelling has to stay equal
        // to the one in the option data.
        item = makeItem(localized(QStringLiteral("IDS_SidebarItem_Name_NameCard")), QString(), K::nameCards,
                        true, true, true,
                        {docTypeChild("IDS_SidebarItem_Name_CompanyName", K::companyNames),
                         docTypeChild("IDS_SidebarItem_Name_PersonName", K::personNames)});
        sortIndex = 1;
    } else if (*value == QLatin1String("receipt")) {
        const SidebarNode stores = docTypeChild("IDS_SidebarItem_Name_StoreName", K::storeNames);
        // Store names are the only child by default. With the EZR addition, receipts and invoices
        // come before them and the parent's title changes to name both.
        SidebarNodeList children{stores};
        if (isCondorEZRAdd())
            children = {docTypeChild("IDS_SidebarItem_Name_Receipt", K::receiptsOnly),
                        docTypeChild("IDS_SidebarItem_Name_Invoice", K::invoices), stores};
        item = makeItem(localized(isCondorEZRAdd() ? QStringLiteral("IDS_SidebarItem_Name_ReceiptInvoice")
                                                   : QStringLiteral("IDS_SidebarItem_Name_Receipt")),
                        QString(), K::receipts, true, true, true, children);
        sortIndex = 2;
    } else if (*value == QLatin1String("photo")) {
        item = docTypeChild("IDS_SidebarItem_Name_Photo", K::photos);
        sortIndex = 3;
    } else {
        // An unknown value still gives a row, with an empty name, type -1 and sort index 0, the
        // same index as documents.
        item = std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap{
            {key(Key::name), QString()},
            {key(Key::objectID), QString()},
            {key(Key::type), qlonglong(-1)},
            {key(SidebarItemKey::isSelectable), true},
            {key(Key::isExpanded), true},
            {key(SidebarItemKey::hasIcon), true},
            {key(Key::subItems), nodeListVariant({})},
        });
    }
    return QVariantMap{{key(DocTypeInfoKey::Item), nodeVariant(item)},
                       {key(DocTypeInfoKey::SortIndex), sortIndex}};
}

// Builds the receipt row from _iReceiptshowType and not from its argument: 1 lists receipts, 2
// invoices and 3 both, each followed by store names. The field matters only with the EZR addition;
// without it store names stand alone. The sort index is the one custructDocType gives receipts, so
// the row keeps its place among the types.
QVariantMap QVHSidebarViewCtl::custructDocTypeForReceipt(const QVariantMap&) {
    const SidebarNode stores = docTypeChild("IDS_SidebarItem_Name_StoreName", K::storeNames);
    SidebarNodeList children{stores};
    if (isCondorEZRAdd()) {
        if (_iReceiptshowType == 1)
            children = {docTypeChild("IDS_SidebarItem_Name_Receipt", K::receiptsOnly), stores};
        else if (_iReceiptshowType == 3)
            children = {docTypeChild("IDS_SidebarItem_Name_Receipt", K::receiptsOnly),
                        docTypeChild("IDS_SidebarItem_Name_Invoice", K::invoices), stores};
        else if (_iReceiptshowType == 2)
            children = {docTypeChild("IDS_SidebarItem_Name_Invoice", K::invoices), stores};
        else // not known yet: every kind
            children = {docTypeChild("IDS_SidebarItem_Name_Receipt", K::receiptsOnly),
                        docTypeChild("IDS_SidebarItem_Name_Invoice", K::invoices), stores};
    }
    const SidebarNode item =
        makeItem(localized(isCondorEZRAdd() ? QStringLiteral("IDS_SidebarItem_Name_ReceiptInvoice")
                                            : QStringLiteral("IDS_SidebarItem_Name_Receipt")),
                 QString(), K::receipts, true, true, true, children);
    return {{key(DocTypeInfoKey::Item), nodeVariant(item)}, {key(DocTypeInfoKey::SortIndex), qlonglong(2)}};
}

// ---- child loads ----

bool QVHSidebarViewCtl::loadChildren(const QString& objectID) {
    QV_ASSERT_GUI_THREAD();
    // False tells the caller that nothing was asked, while true covers a request that was sent, is
    // waiting or was already under way.
    if (!this->store()) return false;
    // A folder already asked for (a full reload forgets what the model asked) is not asked twice;
    // a request waits while the places are taken and counts as asked all the same.
    if (childRequestsInFlight_.contains(objectID) ||
        std::find(waitingChildRequests_.cbegin(), waitingChildRequests_.cend(), objectID) !=
            waitingChildRequests_.cend())
        return true;
    if (childRequestsInFlight_.size() >= kMaxChildRequestsInFlight) {
        // Waiting requests are served in order of arrival: childRequestEnded takes them from the
        // front as places become free.
        waitingChildRequests_.push_back(objectID);
        return true;
    }
    return sendChildRequest(objectID);
}

// Sends one request and books it in two places, the in-flight set here and the manager's loading
// count. It does not check the limit or look for duplicates, so its callers do that first.
bool QVHSidebarViewCtl::sendChildRequest(const QString& objectID) {
    auto store = this->store();
    if (!store) return false;
    std::weak_ptr<bool> alive = alive_;
    QPointer<QVHSidebarViewCtl> self = this;
    // The request's every end frees the id for another request, on the GUI thread.
    auto ended = [alive, self, objectID] {
        // Goes through the main queue whichever thread reports the end, so the set and the waiting
        // queue are touched on the GUI thread only.
        mainQueueAsync([alive, self, objectID] {
            if (auto a = alive.lock(); a && *a && self) self->childRequestEnded(objectID);
        });
    };
    auto& manager = QVFolderDataManager::shared();
    // Raised before the dispatch, so that the reducer's lowering at the request's end always finds
    // it; the table's lock is not held across the dispatch, which may send the request at once.
    {
        std::lock_guard guard(manager.lock);
        ++manager.loadingFolderCount;
    }
    // Entered before the dispatch, so that the id is already known as in flight if the request
    // starts at once.
    childRequestsInFlight_.insert(objectID);
    try {
        store->dispatch(QVFolderActionCreator::loadChidren(objectID, ended));
    } catch (...) {
        // A failed dispatch takes back both bookings. The count is held at zero or above, in case
        // it was already lowered before the exception arrived.
        childRequestsInFlight_.remove(objectID);
        std::lock_guard guard(manager.lock);
        manager.loadingFolderCount = std::max<qint64>(0, manager.loadingFolderCount - 1);
        say("Failed to dispatch!");
        return false;
    }
    return true;
}

// Closes one request in three steps: it arranges for the id to be released, fills the free places
// from the waiting queue and, after the last request, shows the folder changes held back
// meanwhile. The id leaves the in-flight set first, as the loop below counts that set.
void QVHSidebarViewCtl::childRequestEnded(const QString& objectID) {
    QV_ASSERT_GUI_THREAD();
    childRequestsInFlight_.remove(objectID);
    // The id is free once the answer's folders are shown: the answer's reduction is queued on the
    // store before this end is reported, and its change reaches the tree later still.
    if (auto store = this->store()) {
        std::weak_ptr<bool> alive = alive_;
        QPointer<QVHSidebarViewCtl> self = this;
        // Two hops: the block lines up on the store's queue behind the answer's reduction, then
        // returns to the GUI thread, where the model may be touched.
        store->dispatchQueue()->async([alive, self, objectID] {
            mainQueueAsync([alive, self, objectID] {
                if (auto a = alive.lock(); a && *a && self) self->releaseLoadingItem(objectID);
            });
        });
    } else {
        model_->childrenRequestEnded(objectID);
    }
    // The next waiting request takes the place; one that cannot be sent is free to be asked again.
    while (!waitingChildRequests_.empty() && childRequestsInFlight_.size() < kMaxChildRequestsInFlight) {
        const QString next = waitingChildRequests_.front();
        // Taken off the queue before sending, so an id is not both waiting and in flight. A failed
        // send occupies no place, and the loop goes on to the next id.
        waitingChildRequests_.pop_front();
        if (!sendChildRequest(next)) model_->childrenRequestEnded(next);
    }
    // The last request's end shows the held changes, after its own answer's reduction: the
    // changes the answers make until then are held too, so the tree is shown once with them all.
    if (!holdsFolderChanges_ || childRequestsPending() || answersReducing_) return;
    if (auto store = this->store()) {
        // Stays set while the block below is on its way, so that another request ending meanwhile
        // does not queue a second one.
        answersReducing_ = true;
        std::weak_ptr<bool> alive = alive_;
        QPointer<QVHSidebarViewCtl> self = this;
        store->dispatchQueue()->async([alive, self] {
            mainQueueAsync([alive, self] {
                if (auto a = alive.lock(); !a || !*a || !self) return;
                // Cleared before the check for new requests. If some started while the block was
                // under way, their own last end can then queue a new block, and the changes remain
                // held until that time.
                self->answersReducing_ = false;
                if (self->childRequestsPending()) return;
                self->holdsFolderChanges_ = false;
                self->showHeldFolderChange();
            });
        });
    } else {
        // With no store there is no reduction to wait for, so the held changes are shown at once.
        holdsFolderChanges_ = false;
        showHeldFolderChange();
    }
}

// Frees the id only when the tree shows at least the folder state the store now has. With the
// store at 12 and the model at 10, the id is kept with the number 12; with the model at 12 it is
// freed at once. Freeing it early would let the folder be asked for again before its children
// appear.
void QVHSidebarViewCtl::releaseLoadingItem(const QString& objectID) {
    QV_ASSERT_GUI_THREAD();
    // Stays at -1 when there is no store, no state or no folder slice to wait for.
    double reduced = -1;
    if (auto store = this->store())
        if (const auto state = store->currentState())
            if (const auto slice = sliceAs<QVFoldersModel>(*state, key(SidebarSlice::Folders)))
                reduced = slice->updateDate;
    if (model_->folderUpdateDate() >= reduced)
        model_->childrenRequestEnded(objectID);
    else
        endedChildRequests_.append({objectID, reduced});
}

// The second half of releaseLoadingItem: frees the ids whose recorded date the model has now
// reached. An id kept with 12 stays while the model shows 11 and goes when it shows 12.
void QVHSidebarViewCtl::releaseShownLoadingItems() {
    const double shown = model_->folderUpdateDate();
    endedChildRequests_.removeIf([this, shown](const std::pair<QString, double>& ended) {
        if (ended.second > shown) return false;
        // The model is told before the entry is removed, and returning true is what takes the
        // entry off the list.
        model_->childrenRequestEnded(ended.first);
        return true;
    });
}

// ---- state changes ----

void QVHSidebarViewCtl::handleChange(const QVariant& oldState, const QVariant& newState) {
    // States that are not variant maps are ignored, since the slices are looked up by key.
    if (oldState.typeId() != QMetaType::QVariantMap || newState.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap o = oldState.toMap();
    const QVariantMap n = newState.toMap();
    const QStringList& slices = sidebarSliceKeys();
    // Stops at the first slice whose stamp differs. If none does, the change belongs to other
    // parts of the store and no work is queued for the GUI thread.
    const bool changed = std::any_of(slices.cbegin(), slices.cend(), [&](const QString& k) {
        const bool isFolders = k == QLatin1String(SidebarSlice::Folders);
        return !(stampOf(o, k, isFolders) == stampOf(n, k, isFolders));
    });
    if (!changed) return;
    if (isMainThread()) return runRefreshes(o, n);
    std::weak_ptr<bool> alive = alive_;
    QPointer<QVHSidebarViewCtl> self = this;
    // Both maps are captured by value, so the refresh compares the two states of this very change
    // even if the store has moved on by the time the block runs.
    mainQueueAsync([alive, self, o, n] {
        if (auto a = alive.lock(); a && *a && self) self->runRefreshes(o, n);
    });
}

// Passes the old and new model of each slice found in the new state to its refresh, not only of
// the slice that changed, so a refresh has to cope with two equal models. The old model can be
// absent when the slice has just been added.
void QVHSidebarViewCtl::runRefreshes(const QVariantMap& o, const QVariantMap& n) {
    QV_ASSERT_GUI_THREAD();
    auto metas = [](const QVariantMap& s, const char* k) { return sliceAs<QVMetasModel>(s, key(k)); };
    // A slice missing from the new state is skipped, so no refresh is run with nothing to show.
    if (n.contains(key(SidebarSlice::Folders)))
        refreshFolderItems(sliceAs<QVFoldersModel>(o, key(SidebarSlice::Folders)),
                           sliceAs<QVFoldersModel>(n, key(SidebarSlice::Folders)));
    if (n.contains(key(SidebarSlice::Labels)))
        refreshTagSmartViewItem(metas(o, SidebarSlice::Labels), metas(n, SidebarSlice::Labels));
    if (n.contains(key(SidebarSlice::Historys)))
        refreshHistorySmartViewItem(metas(o, SidebarSlice::Historys), metas(n, SidebarSlice::Historys));
    if (n.contains(key(SidebarSlice::DocTypes)))
        refreshDocTypeSmartViewItem(metas(o, SidebarSlice::DocTypes), metas(n, SidebarSlice::DocTypes));
    if (n.contains(key(SidebarSlice::ImportHistorys)))
        refreshImHistorySmartViewItem(metas(o, SidebarSlice::ImportHistorys),
                                      metas(n, SidebarSlice::ImportHistorys));
}

} // namespace qv::dazu
