#pragma once
// The base of the small sidebars whose tree is built once and never changes (data sync, the cloud
// service, the help entries): the view model's top-level items shown by a FixedSidebarModel in an
// outline view with the sidebar's delegate, the outline's data-source answers over the items, the
// row of an item, selecting and expanding by item, and a remembered list of expanded kinds in the
// user defaults. The outline's expand and collapse reach the observers as the outline's
// notifications (sender: the outline view, the item under "NSObject"), and this controller takes
// them from its own outline only. Everything here runs on the GUI thread.

#include "dazu/sidebar/FixedSidebarModel.h"
#include "dazu/sidebar/QVHFolderListOutlineView.h"
#include "dazu/sidebar/QVHSidebarViewCtl.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/appkit/Appearance.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace qv::dazu {

// The key of an entry of the remembered lists of expanded kinds ({"SelectedItemType": kind}).
inline constexpr const char* kExpandedItemTypeKey = SelectionKey::SelectedItemType;

class FixedSidebarViewCtl : public QWidget, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    // What the small sidebars read of the rest of the application; neutral defaults.
    struct Environment {
        // The localised text of a key (the key itself by default).
        std::function<QString(const QString&)> localize;
        // A scanner of the model that shows receipts and invoices apart has been added.
        std::function<bool()> isCondorEZRAdd;
        // The image of a name; a drawn stand-in by default.
        std::function<QIcon(const QString&)> image;
    };

    ~FixedSidebarViewCtl() override;

    // Builds the tree and applies the remembered state the first time the view shows (or now).
    void loadViewIfNeeded();
    bool isViewLoaded() const { return viewLoaded_; }

    QVHFolderListModel vm;
    QVHFolderListOutlineView* sidebarView() const { return view_; }
    FixedSidebarModel* model() const { return model_; }

    // ---- the outline's data source and delegate ----
    // No item: the top-level items; an item: its sub-items (none when absent or not a list).
    SidebarNodeList childrenForItem(const SidebarNode& item) const;
    int numberOfChildrenOfItem(const SidebarNode& item) const { return int(childrenForItem(item).size()); }
    // The child at `index`; a new empty item outside the children.
    SidebarNode child(int index, const SidebarNode& item) const;
    bool isItemExpandable(const SidebarNode& item) const { return !childrenForItem(item).isEmpty(); }
    // "SidebarItemIsSelectable" when it is a Bool, otherwise false.
    static bool shouldSelectItem(const SidebarNode& item);
    // The row view takes the selection unless the item's record says it cannot be selected.
    static bool rowCanBeSelected(const SidebarNode& item);
    // 3 points for the spacer, 10 for the separator, 22 for every other row.
    virtual int heightOfRowByItem(const SidebarNode& item) const;
    // The name of the item's image; none for no image.
    virtual std::optional<QString> iconForSidebarItem(const SidebarNode&) const { return std::nullopt; }
    // The text the item's row shows; none: its name.
    virtual std::optional<QString> textForSidebarItem(const SidebarNode&) const { return std::nullopt; }

    // ---- rows by item ----
    // The index of a shown item (invalid when it has no row: under a closed row, or not in the
    // tree).
    QModelIndex rowIndexOf(const SidebarNode& item) const;
    // The item of the selected row, including one hidden under a row closed since; null for none.
    SidebarNode selectedItem() const;
    // Selects the item's row alone (nothing when it has no row); `scroll` brings it into view.
    bool selectItem(const SidebarNode& item, bool scroll = false);
    // Opens the item's row when it has one.
    void expandItem(const SidebarNode& item);
    // `destItem` is met walking up the outline's parents from `srcItem` (not counting itself).
    bool isSubChildUnder(const SidebarNode& srcItem, const SidebarNode& destItem) const;

protected:
    explicit FixedSidebarViewCtl(Environment environment, QVHFolderListOutlineView* view, QWidget* parent);

    // Builds the tree and applies the remembered state; subclasses call the base first.
    virtual void viewDidLoad();
    void showEvent(QShowEvent* event) override;
    // The outline opened or closed a row (the notification from this controller's outline).
    virtual void shouldExpandItem(const Notification&) {}
    virtual void shouldCollapseItem(const Notification&) {}
    virtual void outlineViewSelectionDidChange() {}

    QString localized(const QString& key) const;
    bool isCondorEZRAdd() const;
    static SidebarNode makeItem(const QString& name, const QString& objectID, QVSidebarItemType kind,
                                bool selectable, bool expanded, bool hasIcon,
                                const SidebarNodeList& children = {});
    // The item of an expand or collapse notification ("NSObject"); null when it is none.
    static SidebarNode notifiedItem(const Notification& notification);
    // Shows vm.sidebarTree again from the start.
    void reloadData();
    // Watches a notification on the GUI thread for this controller's life; `sender` null for any.
    void observe(const char* name, const void* sender, std::function<void(const Notification&)> handler);

    // The remembered list of expanded kinds under `key`: none when absent or not a list of
    // dictionaries.
    static std::optional<QList<QVariantMap>> expandedList(const char* key);
    // `kind` moved to the end of the list (the first entry of the kind dropped); a list of another
    // form becomes this entry alone.
    static void rememberExpanded(const char* key, int kind);
    // The first entry of `kind` dropped; nothing is written unless the list is one of dictionaries.
    static void forgetExpanded(const char* key, int kind);
    // The outline's open of a row remembered under `key` (its kind moved to the end of the list).
    void recordExpansion(const Notification& notification, const char* key);
    // The outline's close of a row: a selection inside it moves to the row (brought into view), and
    // its kind leaves the list under `key`.
    void recordCollapse(const Notification& notification, const char* key);

    Environment env_;
    QVHFolderListOutlineView* view_ = nullptr;
    FixedSidebarModel* model_ = nullptr;

private:
    bool viewLoaded_ = false;
    std::vector<ObserverToken> observers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace qv::dazu
