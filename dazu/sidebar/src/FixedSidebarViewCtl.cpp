/*
 * Shows a sidebar tree in an outline view through a model whose text and icons come from callbacks
 * into this widget. The outline's expand and collapse signals are posted as notifications, which
 * the widget then observes itself. Observers run on the main thread and only while the shared
 * alive_ flag is true. Items are turned into rows through the model's indexes, since one item can
 * stand in several places. A list of expanded item kinds is kept in the defaults.
 */
#include "dazu/sidebar/FixedSidebarViewCtl.h"

#include "SidebarReads.h"

#include "dazu/sidebar/SidebarItemDelegate.h"
#include "dazu/state/QVFolderDataManager.h"

#include "QVDispatch/Assert.h"
#include "QVDispatch/SerialQueue.h"
#include "qv/appkit/OutlineAdapter.h"
#include "qv/defaults/Defaults.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include <mutex>

namespace qv::dazu {

namespace {

using K = QVSidebarItemType;
namespace Key = QVSidebarItemKey;
namespace N = SidebarNotification;
using sidebarreads::dictionaryList;
using sidebarreads::intOf;
using sidebarreads::key;

} // namespace

FixedSidebarViewCtl::FixedSidebarViewCtl(Environment environment, QVHFolderListOutlineView* view,
                                         QWidget* parent)
    : QWidget(parent), env_(std::move(environment)), view_(view) {
    QV_ASSERT_GUI_THREAD();
    SidebarModel::Environment m;
    m.localize = [this](const QString& k) { return localized(k); };
    m.isCondorEZRAdd = [this] { return isCondorEZRAdd(); };
    m.image = env_.image;
    FixedSidebarModel::Look look;
    look.iconName = [this](const SidebarNode& item) { return iconForSidebarItem(item); };
    look.text = [this](const SidebarNode& item) { return textForSidebarItem(item); };
    model_ = new FixedSidebarModel(std::move(m), std::move(look), this);
    view_->setParent(this);
    view_->localize = [this](const QString& k) { return localized(k); };
    view_->setHeaderHidden(true);
    view_->header()->setStretchLastSection(true);
    view_->setUniformRowHeights(false);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setModel(model_);
    view_->setItemDelegate(new SidebarItemDelegate(view_));
    // The outline's expand and collapse reach the observers as notifications from the outline.
    auto post = [this](const char* name, const QModelIndex& index) {
        // The sender is view_, the same one the observers below register for.
        NotificationCenter::defaultCenter().post(key(name), view_,
                                                 {{key(N::ItemKey), nodeVariant(model_->elementAt(index))}});
    };
    connect(view_, &QTreeView::expanded, this, [post](const QModelIndex& i) { post(N::ItemDidExpand, i); });
    connect(view_, &QTreeView::collapsed, this,
            [post](const QModelIndex& i) { post(N::ItemDidCollapse, i); });
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { outlineViewSelectionDidChange(); });
    // Qt emits expanded and collapsed after the change, so these handlers can react to it but not
    // prevent it.
    observe(N::ItemDidExpand, view_, [this](const Notification& n) { shouldExpandItem(n); });
    observe(N::ItemDidCollapse, view_, [this](const Notification& n) { shouldCollapseItem(n); });
}

// Clearing the flag first turns handlers already waiting in the main queue into no-ops; removing
// the observers only deals with later posts.
FixedSidebarViewCtl::~FixedSidebarViewCtl() {
    *alive_ = false;
    for (ObserverToken t : observers_)
        NotificationCenter::defaultCenter().removeObserver(t);
}

// A post made on the main thread runs the handler at once, while one from another thread is queued
// to the main queue. The token is kept so that the destructor can remove the observer.
void FixedSidebarViewCtl::observe(const char* name, const void* sender,
                                  std::function<void(const Notification&)> handler) {
    // The handlers capture this directly, and a queued block can outlive the widget. The weak flag
    // is therefore checked just before each run.
    std::weak_ptr<bool> alive = alive_;
    auto run = std::make_shared<std::function<void(const Notification&)>>(std::move(handler));
    observers_.push_back(NotificationCenter::defaultCenter().addObserver(
        key(name), sender, [alive, run](const Notification& n) {
            if (isMainThread()) {
                if (auto a = alive.lock(); a && *a) (*run)(n);
                return;
            }
            mainQueueAsync([alive, run, n] {
                if (auto a = alive.lock(); a && *a) (*run)(n);
            });
        }));
}

void FixedSidebarViewCtl::loadViewIfNeeded() {
    if (viewLoaded_) return;
    // Set before the call, so a nested call during loading returns at once. Later show events find
    // it set too.
    viewLoaded_ = true;
    viewDidLoad();
}

void FixedSidebarViewCtl::showEvent(QShowEvent* event) {
    loadViewIfNeeded();
    QWidget::showEvent(event);
}

void FixedSidebarViewCtl::viewDidLoad() {}

QString FixedSidebarViewCtl::localized(const QString& k) const {
    return env_.localize ? env_.localize(k) : k;
}

bool FixedSidebarViewCtl::isCondorEZRAdd() const {
    return env_.isCondorEZRAdd && env_.isCondorEZRAdd();
}

SidebarNode FixedSidebarViewCtl::makeItem(const QString& name, const QString& objectID,
                                          QVSidebarItemType kind, bool selectable, bool expanded,
                                          bool hasIcon, const SidebarNodeList& children) {
    // The kind is stored as an int because recordExpansion and recordCollapse read it back as an
    // integer.
    return std::make_shared<ThreadSafeNSMutableDictionary>(
        QVariantMap{{key(Key::name), name},
                    {key(Key::objectID), objectID},
                    {key(Key::type), int(kind)},
                    {key(SidebarItemKey::isSelectable), selectable},
                    {key(Key::isExpanded), expanded},
                    {key(SidebarItemKey::hasIcon), hasIcon},
                    {key(Key::subItems), nodeListVariant(children)}});
}

SidebarNode FixedSidebarViewCtl::notifiedItem(const Notification& notification) {
    return asNode(notification.userInfo.value(key(N::ItemKey))).value_or(nullptr);
}

void FixedSidebarViewCtl::reloadData() {
    model_->reloadData(vm.sidebarTree);
}

// ---- data source and delegate ----

SidebarNodeList FixedSidebarViewCtl::childrenForItem(const SidebarNode& item) const {
    // A null item stands for the root, whose children are the top level of the tree.
    if (!item) return vm.sidebarTree;
    return itemChildren(item).value_or(SidebarNodeList());
}

SidebarNode FixedSidebarViewCtl::child(int index, const SidebarNode& item) const {
    const SidebarNodeList children = childrenForItem(item);
    // A bad index or a null entry gives a fresh empty node instead of null. Nodes are compared by
    // pointer, so it equals no node in the tree.
    if (index < 0 || index >= children.size() || !children[index])
        return std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap());
    return children[index];
}

bool FixedSidebarViewCtl::shouldSelectItem(const SidebarNode& item) {
    return item && itemBool(item, SidebarItemKey::isSelectable) == true;
}

// Only a record that says false refuses the selection; a null item, a missing record or a missing
// flag allows it. This is the reverse of shouldSelectItem, where a missing flag refuses. The flag
// is read while the manager's lock is still held.
bool FixedSidebarViewCtl::rowCanBeSelected(const SidebarNode& item) {
    if (!item) return true;
    auto& manager = QVFolderDataManager::shared();
    std::lock_guard lock(manager.lock);
    const SidebarNode record = manager._getSidebarInfoItem(item);
    return !(record && itemBool(record, SidebarItemKey::isSelectable) == false);
}

// These differing heights need the uniform row heights switched off in the constructor. A null
// item gets 22.
int FixedSidebarViewCtl::heightOfRowByItem(const SidebarNode& item) const {
    const auto kind = item ? itemKind(item) : std::nullopt;
    if (kind == K::topSpacer) return 3;
    if (kind == K::separator) return 10;
    return 22;
}

// ---- rows by item ----

QModelIndex FixedSidebarViewCtl::rowIndexOf(const SidebarNode& item) const {
    if (!item) return {};
    const appkit::OutlineAdapter outline(view_);
    // Of the item's places, the first one that has a row in the outline wins; with none the index
    // is invalid.
    for (const QModelIndex& index : model_->indexesOf(item))
        if (outline.rowForItem(index) >= 0) return index;
    return {};
}

SidebarNode FixedSidebarViewCtl::selectedItem() const {
    if (!view_->selectionModel()) return nullptr;
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : model_->elementAt(rows.first());
}

bool FixedSidebarViewCtl::selectItem(const SidebarNode& item, bool scroll) {
    const QModelIndex index = rowIndexOf(item);
    if (!index.isValid()) return false;
    // If this changes the selection, outlineViewSelectionDidChange runs before the call returns.
    view_->selectionModel()->setCurrentIndex(index,
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (scroll) view_->scrollTo(index);
    return true;
}

void FixedSidebarViewCtl::expandItem(const SidebarNode& item) {
    const QModelIndex index = rowIndexOf(item);
    if (index.isValid() && !view_->isExpanded(index)) view_->expand(index);
}

bool FixedSidebarViewCtl::isSubChildUnder(const SidebarNode& srcItem, const SidebarNode& destItem) const {
    if (!srcItem || !destItem) return false;
    // The walk starts at the parent, so an item is not under itself. With A holding B and B
    // holding C, asking for C under A visits B, then A, and gives true. One matching place is
    // enough.
    for (const QModelIndex& index : model_->indexesOf(srcItem))
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            if (model_->elementAt(up) == destItem) return true;
    return false;
}

// ---- remembered expansion ----

std::optional<QList<QVariantMap>> FixedSidebarViewCtl::expandedList(const char* k) {
    return dictionaryList(Defaults::standard()->value(key(k)));
}

void FixedSidebarViewCtl::rememberExpanded(const char* k, int kind) {
    QList<QVariantMap> list = expandedList(k).value_or(QList<QVariantMap>());
    // An old entry of the same kind is dropped before the new one is appended, so the kind moves
    // to the end: remembering 3 in [3, 5] gives [5, 3].
    for (qsizetype i = 0; i < list.size(); ++i)
        if (intOf(list[i], kExpandedItemTypeKey) == kind) {
            list.removeAt(i);
            break;
        }
    list << QVariantMap{{key(kExpandedItemTypeKey), kind}};
    Defaults::standard()->setValue(key(k), sidebarreads::variantList(list));
}

void FixedSidebarViewCtl::forgetExpanded(const char* k, int kind) {
    auto list = expandedList(k);
    // With no readable list there is nothing to forget, and the defaults are left untouched.
    if (!list) return;
    for (qsizetype i = 0; i < list->size(); ++i)
        if (intOf((*list)[i], kExpandedItemTypeKey) == kind) {
            list->removeAt(i);
            break;
        }
    Defaults::standard()->setValue(key(k), sidebarreads::variantList(*list));
}

void FixedSidebarViewCtl::recordExpansion(const Notification& notification, const char* k) {
    const SidebarNode item = notifiedItem(notification);
    const auto kind = item ? itemInteger(item, Key::type) : std::nullopt;
    // Expansion is remembered by kind, not by object id, so items of one kind share an entry.
    if (kind) rememberExpanded(k, int(*kind));
}

void FixedSidebarViewCtl::recordCollapse(const Notification& notification, const char* k) {
    const SidebarNode item = notifiedItem(notification);
    if (!item) return;
    // A selection inside the collapsed item moves up to that item, so it doesn't stay on a row
    // that is no longer shown.
    if (isSubChildUnder(selectedItem(), item)) selectItem(item, true);
    if (const auto kind = itemInteger(item, Key::type)) forgetExpanded(k, int(*kind));
}

} // namespace qv::dazu
