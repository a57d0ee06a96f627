/*
 * Translates between model indexes and row numbers of a tree view, counted from 0 down the screen
 * across all open branches. Rows are found by stepping with indexBelow() from the first row under
 * the view's root, so each conversion takes time in proportion to the row number.
 */
#include "qv/appkit/OutlineAdapter.h"

#include <QItemSelectionModel>
#include <QTreeView>

namespace qv::appkit {

namespace {
QModelIndex firstRow(const QTreeView* view) {
    // Invalid when the root has no rows, which ends the callers' loops at once.
    return view->model() ? view->model()->index(0, 0, view->rootIndex()) : QModelIndex();
}
} // namespace

int OutlineAdapter::numberOfRows() const {
    int rows = 0;
    for (QModelIndex i = firstRow(view_); i.isValid(); i = view_->indexBelow(i))
        ++rows;
    return rows;
}

bool OutlineAdapter::isItemShown(const QModelIndex& item) const {
    if (!item.isValid() || item.model() != view_->model()) return false;
    // The rows the view walks are those below the root whose ancestors are all open and that
    // are not hidden.
    const QModelIndex root = view_->rootIndex();
    QModelIndex i = item.siblingAtColumn(0);
    for (; i.isValid() && i != root; i = i.parent()) {
        if (view_->isRowHidden(i.row(), i.parent())) return false;
        // Only ancestors must be open; the item itself may be closed.
        if (i != item.siblingAtColumn(0) && !view_->isExpanded(i)) return false;
    }
    // An item outside the view's root climbs past the top to an invalid index and fails this test.
    return i == root;
}

int OutlineAdapter::rowForItem(const QModelIndex& item) const {
    if (!item.isValid() || item.model() != view_->model()) return -1;
    const QModelIndex target = item.siblingAtColumn(0);
    // A closed ancestor settles the answer without walking the rows.
    for (QModelIndex p = target.parent(); p.isValid() && p != view_->rootIndex(); p = p.parent())
        if (!view_->isExpanded(p)) return -1;
    int row = 0;
    for (QModelIndex i = firstRow(view_); i.isValid(); i = view_->indexBelow(i), ++row)
        if (i == target) return row;
    return -1;
}

QModelIndex OutlineAdapter::itemAtRow(int row) const {
    if (row < 0) return {};
    QModelIndex i = firstRow(view_);
    for (int r = 0; i.isValid() && r < row; ++r)
        i = view_->indexBelow(i);
    // A row past the end gives an invalid index, because the walk runs out first.
    return i;
}

QModelIndex OutlineAdapter::selectedItem() const {
    if (!view_->selectionModel()) return {};
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    if (rows.isEmpty() || !isItemShown(rows.first())) return {};
    return rows.first().siblingAtColumn(0);
}

int OutlineAdapter::selectedRow() const {
    if (!view_->selectionModel()) return -1;
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    if (rows.isEmpty()) return -1;
    return rowForItem(rows.first());
}

} // namespace qv::appkit
