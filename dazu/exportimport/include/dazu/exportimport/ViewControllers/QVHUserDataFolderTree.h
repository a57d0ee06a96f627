#pragma once

// The store's folder tree shown by the wizard's folder pages: This PC as the one root, its top-level
// folders from the Folders slice, and each folder's children loaded through the main-window store the
// first time they are needed (a loading row stands in meanwhile). Store changes refresh the tree;
// while an export or import runs they carry its progress to the progress window instead, and the
// change that ends it hands the end to the page.
//
// The records are the folder table's shared records, read under the table's lock and each record's
// own lock. Everything here runs on the GUI thread.

#include "dazu/exportimport/ViewControllers/QVHImportOrExportDataWindowCtl.h"

#include "dazu/state/QVFolder.h"
#include "dazu/state/ThreadSafeNSMutableDictionary.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QHash>
#include <QPersistentModelIndex>
#include <QSet>
#include <QTreeView>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTreeView;

namespace qv::dazu {

class QVHUserDataFolderTree : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr char kLoadingItemObjID[] = "LoadingItemObjID_0000000000000000";
    enum Role { RecordRole = Qt::UserRole + 1, TypeRole, IconNameRole };

    explicit QVHUserDataFolderTree(SelectedActionTag kind, QObject* parent = nullptr);
    ~QVHUserDataFolderTree() override;

    // ---- page state ----
    SidebarNodeList sidebarTree;
    QHash<const ThreadSafeNSMutableDictionary*, SidebarNode> _reloadFolders;
    QSet<QString> _loadingItems;
    double _lastUpdateDate = 0;

    // The children of an item (none: the root list); `parentInOutline` is the item's parent row.
    SidebarNodeList childrenForItem(const SidebarNode& item, const SidebarNode& parentInOutline);
    bool isAllSubItemsLoaded(const SidebarNodeList& subItems);
    // Sends the load of one folder's children (counted in the folder table, once per id).
    void requestChildLoad(const QString& objectID);
    // One Folders change; the tree work holds the folder table's lock.
    void refresh(const QVFoldersModel& oldValue, const QVFoldersModel& newValue);
    void refreshThisAndNetWorkItem(const SidebarNodeList& subFolders, bool isAllReload);
    void refreshFolderItem();
    // The folder update notification's user information: its "UpdateFolder" record queued for
    // reloading (This PC itself, or every tree record of that folder); nothing without one.
    void shouldUpdateFolderWithSelectedFolder(const QVariantMap& userInfo);
    // Observes the folder update notification from any thread until the tree is destroyed; the
    // handler runs on the GUI thread.
    void observeFolderUpdates();
    // Starts over: This PC as the root, the whole outline reloaded.
    void reloadData();
    void reloadItem(const SidebarNode& record, bool reloadChildren);

    // The loading placeholder of the folder table, made on first need.
    static SidebarNode loadingItem();
    // The canonical record of an item (under the table's lock).
    static SidebarNode infoRecord(const SidebarNode& item);
    static std::optional<qint64> typeOf(const SidebarNode& item);
    static QString iconName(const SidebarNode& item);
    // The local path of a record's folder URL, without trailing slashes; none for a record without
    // a valid, non-empty URL.
    static std::optional<QString> urlPathOf(const SidebarNode& record);
    // The Folders slice of a state snapshot; none when the snapshot holds no folder model.
    static std::optional<QVFoldersModel> foldersOf(const QVariant& state);

    // What the page does with the tree's events.
    std::function<void(const QVariantMap& info, const QString& sessionID)> relayProgress;
    // The end of the page's job; false stops the refresh there (the tree and its date stay).
    std::function<bool(const QVFoldersModel& newValue)> jobEnded;
    std::function<void()> selectAndExpandHome;
    std::function<bool()> hasSelection;

    // Sends a child load; by default the folder creator's action on the shared store.
    static std::function<void(const QString& objectID)>& childLoadDispatch();

    SidebarNode record(const QModelIndex& index) const;
    QModelIndex indexOfRecord(const SidebarNode& record) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Node {
        SidebarNode record;
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
        bool known = false;
        int row = 0;
    };
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node) const;
    void ensureChildren(Node* node) const;
    void fill(Node* node, const SidebarNodeList& records) const;
    void collect(Node* node, const ThreadSafeNSMutableDictionary* record, std::vector<Node*>& out) const;

    SelectedActionTag kind_;
    mutable Node root_;
    std::uint64_t updateToken_ = 0;
};

// Expands the tree's top row and selects and expands the first of the sidebar's top-level folders
// (the home folder) under it; nothing when the sidebar has none or the tree does not show it.
void selectAndExpandDazuFolder(QVHUserDataFolderTree& tree, QTreeView& view);

// The outline of the wizard's folder pages: every row but This PC is lit while the mouse is over it,
// and the selected row has its own fill, in the light and dark appearances; the rest is the
// toolkit's tree view.
class QVHUserDataOutlineView : public QTreeView {
public:
    explicit QVHUserDataOutlineView(QWidget* parent = nullptr);
    static QColor hoverColor(bool dark);
    static QColor selectionColor(bool dark);
    // The row the mouse is over and that shows the hover fill; none when it is outside or over This PC.
    QModelIndex hoveredRow() const { return hovered_; }
    // Finds the row under the mouse again (after a move or a scroll).
    void updateMouseOver();

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    void applyHighlight();
    QPersistentModelIndex hovered_;
};

// In an Arabic interface, each expand or collapse of `view` is followed, `delayMs` later, by a grow
// of its size by one pixel and back, which lays out and redraws the mirrored rows; nothing in any
// other language (read at each expand or collapse).
void installArabicRedrawNudge(QTreeView& view, int delayMs);

} // namespace qv::dazu
