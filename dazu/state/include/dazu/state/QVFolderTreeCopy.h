#pragma once
// What the views read of the folder tree: a copy taken on the GUI thread under the manager lock
// each time the slice's stamp changes, and a read-only item model over it. The verbs change the
// live nodes in place on the store's queue; views never read those nodes or the folder tables.

#include "dazu/state/QVFolder.h"

#include "QVReduxKit/Listener.h"
#include "QVReduxKit/Store.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QSet>

#include <optional>

#include <memory>
#include <vector>

namespace qv::dazu {

// One node of the tree as it stood when copied.
struct FolderTreeItem {
    QString objectId;
    QString aliasObjectID;
    QString name;                     // the alias name of a top-level node, else the folder's name
    std::optional<QString> aliasName; // the node's own alias name, when it has one
    qint64 index = 0;                 // the node's position among the folder's appearances
    bool isTopLevel = false;
    bool isNew = false;
    bool isExpanded = false;
    bool childrenLoaded = false;
    std::vector<std::unique_ptr<FolderTreeItem>> children;
    FolderTreeItem* parent = nullptr;
};

struct FolderTreeCopy {
    double updateDate = 0;
    quint64 treeGeneration = 0;
    std::vector<std::unique_ptr<FolderTreeItem>> topLevel;
    // The entries of each shown folder's info item, by object id, as they stood when copied.
    QHash<QString, QVariantMap> records;
};

// Copies the slice's tree under the manager lock (GUI thread).
std::unique_ptr<FolderTreeCopy> copyFolderTree(const QVFoldersModel& slice);

// Of folders that a copy showed without a child list, those that the tree now holds with an empty
// one in every place (read under the manager lock, GUI thread). None when one of them now holds
// folders, or holds a list in some places only: the tree is then to be copied again.
std::optional<QSet<QString>> foldersNowEmpty(const QStringList& withoutChildList);

// A read-only tree model over a copy; a new copy is applied as row insertions, removals and moves
// (nodes are matched by folder and alias ids among their siblings), never as a reset.
class QVFolderTreeModel : public QAbstractItemModel {
public:
    enum Role { ObjectIdRole = Qt::UserRole + 1, AliasObjectIdRole, IsNewRole, IsTopLevelRole };

    explicit QVFolderTreeModel(QObject* parent = nullptr);
    ~QVFolderTreeModel() override;

    void setCopy(std::unique_ptr<FolderTreeCopy> copy);
    double updateDate() const { return updateDate_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;

private:
    std::vector<std::unique_ptr<FolderTreeItem>>& childrenOf(FolderTreeItem* item);
    int rowOf(const FolderTreeItem* item) const;
    QModelIndex indexOf(FolderTreeItem* item) const;
    void merge(FolderTreeItem* parent, std::vector<std::unique_ptr<FolderTreeItem>>& fresh);

    std::vector<std::unique_ptr<FolderTreeItem>> topLevel_;
    double updateDate_ = 0;
};

// Keeps a model in step with the "Folders" slice of a store: on each new stamp it copies the tree
// on the GUI thread and applies the copy. Made and destroyed on the GUI thread.
class QVFolderTreeFollower {
public:
    QVFolderTreeFollower(redux::StorePtr<redux::StateDict> store, QVFolderTreeModel* model);
    ~QVFolderTreeFollower();
    QVFolderTreeFollower(const QVFolderTreeFollower&) = delete;
    QVFolderTreeFollower& operator=(const QVFolderTreeFollower&) = delete;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    redux::UnsubscriberPtr unsubscriber_;
};

} // namespace qv::dazu
