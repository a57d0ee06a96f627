#pragma once

// The outline view's row vocabulary over a tree view: rows are the shown items from the top, an
// item whose ancestor is collapsed has no row (-1), "the same row" means the same item, and a row
// kept across changes is a persistent index of its item.

#include <QModelIndex>
#include <QPersistentModelIndex>

#define QV_APPKIT_EXPORT __attribute__((visibility("default")))

class QTreeView;

namespace qv::appkit {

class QV_APPKIT_EXPORT OutlineAdapter {
public:
    explicit OutlineAdapter(QTreeView* view) : view_(view) {}

    QTreeView* view() const { return view_; }
    // The number of shown rows.
    int numberOfRows() const;
    // The row of an item; -1 for an invalid index, one of another model, or one below a collapsed
    // ancestor.
    int rowForItem(const QModelIndex& item) const;
    // Whether the item has a row (rowForItem is not -1), without counting the rows above it.
    bool isItemShown(const QModelIndex& item) const;
    // The item of the selected row (itemAtRow(selectedRow())), without counting rows.
    QModelIndex selectedItem() const;
    // The item of a row; invalid outside 0 ..< numberOfRows().
    QModelIndex itemAtRow(int row) const;
    // The item of a row, kept through later changes of the model (invalid when the row is none).
    QPersistentModelIndex rememberRow(int row) const { return QPersistentModelIndex(itemAtRow(row)); }
    // The row of the selected item that is current, -1 without a selection.
    int selectedRow() const;

private:
    QTreeView* view_;
};

} // namespace qv::appkit
