#pragma once
// The sidebar's outline as an item model under a tree view: the top-level rows of the controller,
// This PC with the library's folders below it, and the rows of each item's kind. Each index holds
// its node; a node holds an element (a sidebar item, or a folder node of the folder branch) and
// resolves it to its record (the element itself, or the folder's record, shared by every node
// that shows the folder). The model follows changes by diffing each node's children by identity
// (rows inserted, removed and moved), never by a reset, so expansion and selection survive.
//
// Folders are read from a copy of the folder slice's tree taken on the GUI thread; the live nodes
// of the slice are never read here. A folder whose sub-folders have not all got their own lists
// shows one "Loading" row; opening it (fetchMore) asks for every missing list in one pass, once per
// folder while the request is pending. Everything here runs on the GUI thread.

#include "dazu/sidebar/SidebarItem.h"
#include "dazu/state/QVFolderTreeCopy.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

namespace qv::dazu {

class SidebarModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // the record's kind (int), absent without one
        ObjectIdRole,                // the record's object id
        IsGroupRole,                 // a group row (kind 4), painted by the delegate
        IconNameRole,                // the name of the row's image, absent without one
        ElementRole,                 // the element (SidebarNode)
        RecordRole,                  // the record (SidebarNode), absent without one
        HasIconRole,                 // "SidebarItemHasIcon"
    };

    struct Environment {
        // The localised text of a key (the key itself by default).
        std::function<QString(const QString&)> localize;
        // A scanner of the model variant that shows receipts and invoices apart has been added.
        std::function<bool()> isCondorEZRAdd;
        // The image of a name; a drawn stand-in by default.
        std::function<QIcon(const QString&)> image;
        // Sends the child request of a folder; false when nothing was sent.
        std::function<bool(const QString& objectID)> loadChildren;
        // A row asked for folders it lacks: its element waits for them in the reload queue.
        std::function<void(const SidebarNode& element)> queueReload;
    };

    explicit SidebarModel(Environment environment, QObject* parent = nullptr);
    ~SidebarModel() override;

    // The top-level rows (the controller's sidebar tree); applied as a diff.
    void setRootItems(const SidebarNodeList& items);
    const SidebarNodeList& rootItems() const { return root_; }
    // A new copy of the folder branch: the folder records are updated in place (their rows
    // redrawn), the folder nodes kept by identity where the folder stays, This PC's children set
    // to the top level, then the whole tree diffed. With `resetFollows` the rows are left as they
    // are: the caller shows the new tree by a reset at once.
    void applyFolderCopy(std::unique_ptr<FolderTreeCopy> copy, bool resetFollows = false);
    // The slice's changes since the last copy applied where the branch stands, when the slice is
    // still in that copy's tree generation: folders the copy showed without a child list that now
    // have an empty one get it, and the rows of the folders above them are diffed. False, with
    // nothing changed, when the slice has moved on or holds more than that: the tree is then to be
    // copied.
    bool applyEmptyChildLists(const QVFoldersModel& slice);
    // Asks for the children of every open row that still shows "Loading" and can ask now: a view
    // asks only when a row is opened, so a row opened before its folders arrived would wait for
    // ever. `isOpen` tells the open rows (a view's isExpanded).
    void fetchOpenedRows(const std::function<bool(const QModelIndex&)>& isOpen);
    double folderUpdateDate() const { return folderUpdateDate_; }
    // Counts the copies of the folder branch applied: the branch's elements, their lists and the
    // places of each folder change only with it.
    quint64 folderGeneration() const { return folderGeneration_; }

    // Redraws every row of the element and, with `reloadChildren`, diffs their children again.
    void reloadItem(const SidebarNode& element, bool reloadChildren);
    // The whole tree again as a reset (the caller restores expansion and selection).
    void reloadData();
    // New top-level rows, shown by one reset.
    void reloadData(const SidebarNodeList& items);

    // The element's record: a folder node's record, any other element itself; null for a folder
    // node whose folder is unknown.
    SidebarNode recordOf(const SidebarNode& element) const;
    // The children an element shows now (what the rows below it are diffed against).
    SidebarNodeList childrenForItem(const SidebarNode& element) const;
    // Every sub-item holds its own list of sub-folders.
    static bool isAllSubItemsLoaded(const SidebarNodeList& subItems);
    // The shared "Loading" element, kept in the folder table under its identifier.
    SidebarNode loadingItem() const;

    // The drawn stand-in of an image name: a small rounded square in a colour of the name.
    static QIcon drawnImage(const QString& name);
    // The name of the element's image, its tool tip and its row height.
    std::optional<QString> iconForSidebarItem(const SidebarNode& element) const;
    std::optional<QString> toopTipForSidebarItem(const SidebarNode& element) const;
    int heightOfRowByItem(const SidebarNode& element) const;

    // Object ids whose children were asked for and are not in yet.
    const QSet<QString>& loadingItems() const { return loadingItems_; }
    // The child request of the folder ended (in whatever way): the folder may be asked again.
    void childrenRequestEnded(const QString& objectID);
    // The children of the folder were asked for by another caller.
    void childrenRequested(const QString& objectID) {
        loadingItems_.insert(objectID);
        ++fetchRound_;
    }
    // Forgets every pending request.
    void clearLoadingItems() {
        loadingItems_.clear();
        ++fetchRound_;
    }

    // The element of an index (null for the root or an index of another model).
    SidebarNode elementAt(const QModelIndex& index) const;
    // The indexes that show the element, in tree order.
    QModelIndexList indexesOf(const SidebarNode& element) const;
    // The folder elements that show a folder (one per place the tree shows it). Given const, so that
    // a loop over the answer reads the kept list instead of copying it.
    const SidebarNodeList folderElementsOf(const QString& objectID) const {
        return std::as_const(folderElements_)[objectID];
    }
    // Where a folder element stands in the folder branch as the last copy built it: its place in
    // tree order (parents before their children, siblings in order) and the element above it
    // (null at the top level). Null for an element the branch does not hold.
    struct FolderPlace {
        int order = 0;
        SidebarNode parent;
    };
    const FolderPlace* folderPlaceOf(const SidebarNode& element) const {
        const auto found = folderPlaces_.constFind(element.get());
        return found == folderPlaces_.cend() ? nullptr : &*found;
    }
    // The top level of the folder branch (what This PC's children are set to).
    const SidebarNodeList& folderTopLevel() const { return folderTop_; }
    // The folder elements marked top-level, in tree order.
    const SidebarNodeList& topLevelMarkedFolders() const { return topLevelMarked_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // ---- drags ----
    // A row may be dragged: a folder, user folder or network folder, but not the library's top
    // folder. Rows of those kinds and This PC take drops.
    bool isDraggable(const QModelIndex& index) const;
    // Whether a row of the kind moves by dragging; `topLevel`: the row is a top-level folder.
    static bool isDraggableKind(std::optional<QVSidebarItemType> kind, bool topLevel);
    // The formats the outline takes drops of.
    QStringList mimeTypes() const override;
    // The dragged rows' object ids under the sidebar's own format (the rows that may not be dragged
    // left out); null when none may.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

private:
    struct Node {
        SidebarNode element;
        Node* parent = nullptr;
        int row = 0; // the node's position among its parent's children, kept by every change
        std::vector<std::unique_ptr<Node>> children;
        // What a view asks of every row at each layout (its flags and height), worked out on the
        // first ask and forgotten whenever the row is told changed.
        mutable std::optional<Qt::ItemFlags> flags;
        mutable int height = -1;
        // The kind of the row's record (kNoKind without one), kUnknownKind until the node's rows are
        // made or the kind is asked.
        mutable int kind = kUnknownKind;
        // Forgets what was worked out of the row's element and record.
        void forgetLooks() const {
            flags.reset();
            height = -1;
            kind = kUnknownKind;
        }
        // Whether the row has folders to ask for, as worked out in fetch round `fetchRound`.
        mutable bool fetchable = false;
        mutable quint64 fetchRound = 0;
    };

    static constexpr int kUnknownKind = -2;
    static constexpr int kNoKind = -1;
    // The kind of the node's record, worked out once until the row is told changed.
    std::optional<QVSidebarItemType> kindOf(const Node* node) const;

    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOfNode(Node* node) const;
    int rowOf(const Node* node) const { return node->parent ? node->row : -1; }
    // Numbers the node's children again from position `from` on.
    static void renumber(Node* node, size_t from);
    std::unique_ptr<Node> makeNode(const SidebarNode& element, Node* parent, int depth);
    void forget(Node* node);
    // Diffs the rows below `node` against what they show now: small changes row by row, a change
    // of many rows at once as one layout change (each row a view keeps stays where it went).
    void sync(Node* node, int depth);
    // The same below each of `nodes` (each with its depth, none below another), as one change.
    void sync(const std::vector<std::pair<Node*, int>>& nodes);
    // The rows below `node` that a diff would change (each node's wanted children kept for it),
    // counted up to `enough`.
    int plan(Node* node, int depth, int enough);
    // The node's rows show exactly these elements, in this order.
    static bool rowsShow(const Node* node, const SidebarNodeList& elements);
    void syncRows(Node* node, int depth);
    void redraw(const SidebarNode& element);
    Qt::ItemFlags flagsOf(const Node* node) const;
    // The children an element shows, its record and the record's kind given.
    SidebarNodeList childrenForItem(const SidebarNode& element, const SidebarNode& record,
                                    std::optional<QVSidebarItemType> kind) const;
    // The ids a fetch would ask for below the element now (with `firstOnly`, the first of them).
    QStringList idsToFetch(const SidebarNode& element, bool firstOnly = false) const;
    // The same for an element whose record's kind is known.
    QStringList idsToFetch(const SidebarNode& element, std::optional<QVSidebarItemType> kind,
                           bool firstOnly) const;
    SidebarNodeList buildFolderLevel(const std::vector<std::unique_ptr<FolderTreeItem>>& fresh,
                                     const SidebarNodeList& old, const SidebarNode& parent,
                                     QSet<const ThreadSafeNSMutableDictionary*>& changed, int depth);
    QString localized(const char* key) const;

    Environment env_;
    Node root_node_;
    SidebarNodeList root_;
    // The folder branch: top-level folder nodes, records by object id.
    SidebarNodeList folderTop_;
    bool folderTopLoaded_ = false;
    QHash<QString, SidebarNode> records_;
    // Each element's record as last found, until the records change: rows, flags, kinds and the
    // controller's passes ask for it many times per row. The element is held with its record, so
    // that its address names no other element while the answer is kept.
    mutable QHash<const ThreadSafeNSMutableDictionary*, std::pair<SidebarNode, SidebarNode>> recordOf_;
    double folderUpdateDate_ = -1;
    quint64 folderGeneration_ = 0;
    // The tree generation of the last copy applied, and the elements it left without a child list
    // (above the depth limit), by folder.
    std::optional<quint64> folderTreeGeneration_;
    QHash<QString, SidebarNodeList> withoutChildList_;
    QHash<const ThreadSafeNSMutableDictionary*, QList<Node*>> nodesOf_;
    QHash<QString, SidebarNodeList> folderElements_;
    QHash<const ThreadSafeNSMutableDictionary*, FolderPlace> folderPlaces_;
    SidebarNodeList topLevelMarked_;
    QSet<QString> loadingItems_;
    // Views ask every open row whether it can fetch at each layout, and layouts follow each other
    // with nothing changed between them: the answers are kept until the rows, their folder lists
    // or the folders asked for change (each such change starts a new round; the first is 1).
    quint64 fetchRound_ = 1;
    mutable QHash<QString, QIcon> icons_;
    // During a diff: each node's wanted children, worked out once; in a layout change no row
    // signals are sent and removed nodes wait here until the views' indexes are moved.
    QHash<const Node*, SidebarNodeList> planned_;
    bool quiet_ = false;
    std::vector<std::unique_ptr<Node>> removed_;
    QSet<const Node*> dead_;
};

} // namespace qv::dazu
