/*
 * Keeps item views in sections and finds them by section and item index. Lookups outside the
 * stored range give zero or null.
 */
#include "dazu/common/UI/QVCollectionView.h"

namespace qv::dazu {

QVCollectionView::QVCollectionView(QWidget* parent) : QWidget(parent) {}

void QVCollectionView::setItemViews(const std::vector<std::vector<QWidget*>>& sections) {
    sections_.clear();
    for (const auto& section : sections) {
        auto& views = sections_.emplace_back();
        for (QWidget* view : section) {
            // Item views find their collection through their parent. Setting a parent hides a
            // widget, so views that are already children are left as they are.
            if (view && view->parentWidget() != this) view->setParent(this);
            views.emplace_back(view);
        }
    }
}

int QVCollectionView::numberOfItems(int section) const {
    return section >= 0 && section < numberOfSections() ? int(sections_[size_t(section)].size()) : 0;
}

QWidget* QVCollectionView::itemView(QVIndexPath path) const {
    if (path.item < 0 || path.item >= numberOfItems(path.section)) return nullptr;
    return sections_[size_t(path.section)][size_t(path.item)];
}

} // namespace qv::dazu
