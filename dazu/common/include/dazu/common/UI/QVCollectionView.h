#pragma once

// A collection of item views in sections with a selection of index paths, and the delegate it asks
// before the selection changes. The owner makes and places the item views (children of the
// collection view); the collection view only knows which view sits at which path and what is
// selected. The delegate's methods are optional: it says which it implements.

#include <QPointer>
#include <QWidget>

#include <set>
#include <vector>

namespace qv::dazu {

struct QVIndexPath {
    int section = 0;
    int item = 0;
    friend auto operator<=>(const QVIndexPath&, const QVIndexPath&) = default;
};
using QVIndexPathSet = std::set<QVIndexPath>;

class QVCollectionView;

class QVCollectionViewDelegate {
public:
    enum class Method { shouldDeselectItemsAt, didDeselectItemsAt, shouldSelectItemsAt, didSelectItemsAt };
    virtual ~QVCollectionViewDelegate() = default;
    virtual bool respondsTo(Method method) const = 0;
    virtual QVIndexPathSet shouldDeselectItemsAt(QVCollectionView*, const QVIndexPathSet& paths) {
        return paths;
    }
    virtual void didDeselectItemsAt(QVCollectionView*, const QVIndexPathSet&) {}
    virtual QVIndexPathSet shouldSelectItemsAt(QVCollectionView*, const QVIndexPathSet& paths) {
        return paths;
    }
    virtual void didSelectItemsAt(QVCollectionView*, const QVIndexPathSet&) {}
};

class QVCollectionView : public QWidget {
    Q_OBJECT
public:
    explicit QVCollectionView(QWidget* parent = nullptr);

    // The item views by section; each becomes a child of this view.
    void setItemViews(const std::vector<std::vector<QWidget*>>& sections);
    int numberOfSections() const { return int(sections_.size()); }
    int numberOfItems(int section) const;
    // The view at `path`; null outside the sections or when the view is gone.
    QWidget* itemView(QVIndexPath path) const;

    const QVIndexPathSet& selectionIndexPaths() const { return selection_; }
    void setSelectionIndexPaths(const QVIndexPathSet& paths) { selection_ = paths; }

    QVCollectionViewDelegate* delegate() const { return delegate_; }
    void setDelegate(QVCollectionViewDelegate* delegate) { delegate_ = delegate; }

private:
    std::vector<std::vector<QPointer<QWidget>>> sections_;
    QVIndexPathSet selection_;
    QVCollectionViewDelegate* delegate_ = nullptr;
};

} // namespace qv::dazu
