// Drags out of the sidebar and drops onto it: which rows may be dragged and what a drag of them
// carries (the model), and where a drag over the outline proposes to drop, its feedback and the
// hand-over to the owner, which decides (the view).
#include "dazu/sidebar/QVHFolderListOutlineView.h"
#include "dazu/sidebar/SidebarModel.h"
#include "dazu/sidebar/SidebarPasteboard.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QPainter>

namespace qv::dazu {

namespace {
using K = QVSidebarItemType;
} // namespace

// ---- the model ----

bool SidebarModel::isDraggable(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) return false;
    const SidebarNode element = elementAt(index);
    const auto kind = itemKind(recordOf(element));
    return isDraggableKind(kind, kind == K::folder && itemBool(element, FolderKey::isTopLevel) == true);
}

bool SidebarModel::isDraggableKind(std::optional<QVSidebarItemType> kind, bool topLevel) {
    if (kind != K::folder && kind != K::userFolder && kind != K::networkFolder) return false;
    // The library's top folder stays where it is; top-level user and network folders move.
    return !(kind == K::folder && topLevel);
}

QStringList SidebarModel::mimeTypes() const {
    return {QLatin1String(SidebarPboardType::kQVSidebarItemsPBoardType),
            QLatin1String(SidebarPboardType::NSFilenamesPboardType),
            QLatin1String(SidebarPboardType::QVHObjectIdsPboardType)};
}

QMimeData* SidebarModel::mimeData(const QModelIndexList& indexes) const {
    QStringList ids;
    for (const QModelIndex& index : indexes) {
        if (index.column() != 0 || !isDraggable(index)) continue;
        if (const auto id = itemString(recordOf(elementAt(index)), QVSidebarItemKey::objectID)) ids << *id;
    }
    if (ids.isEmpty()) return nullptr;
    return SidebarPasteboard::writeSidebarItems(ids);
}

Qt::DropActions SidebarModel::supportedDragActions() const {
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions SidebarModel::supportedDropActions() const {
    return Qt::CopyAction | Qt::MoveAction;
}

// ---- the view ----

QMimeData* QVHFolderListOutlineView::dragData(const QModelIndexList& rows) {
    QModelIndexList dragged;
    auto* m = sidebarModel();
    for (const QModelIndex& row : rows)
        if (m && row.column() == 0 && m->isDraggable(row)) dragged << row;
    if (dragWillBegin) dragWillBegin(dragged);
    return dragged.isEmpty() ? nullptr : m->mimeData(dragged);
}

void QVHFolderListOutlineView::startDrag(Qt::DropActions supportedActions) {
    QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    if (rows.isEmpty() && currentIndex().isValid()) rows << currentIndex().siblingAtColumn(0);
    QMimeData* data = dragData(rows);
    if (!data) return;
    // Sidebar rows are offered to nothing but this application: the format is its own.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(supportedActions & (Qt::CopyAction | Qt::MoveAction), Qt::MoveAction);
}

QVHFolderListOutlineView::OutlineDrop QVHFolderListOutlineView::proposeDrop(const QDropEvent* event) {
    OutlineDrop drop;
    drop.data = event->mimeData();
    drop.proposedAction = event->proposedAction();
    drop.source = dragSource ? dragSource(event) : event->source();
    // A drag of this application's own offers copy and move here (to other applications it offers
    // copy only, so that none of them takes a stored file away): it moves unless the copy modifier
    // is held.
    if (drop.source)
        drop.proposedAction = event->modifiers() & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction;
    dropPlace_ = DropPlace::none;
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at).siblingAtColumn(0);
    if (!viewport()->rect().contains(at) || !index.isValid()) return drop;
    const QRect visual = visualRect(index);
    const QRect row(0, visual.top(), viewport()->width(), visual.height());
    // The edges of a row propose the place beside it; its middle the row itself, when it takes
    // drops.
    const int margin = std::clamp(qRound(row.height() / 5.5), 2, 12);
    if (at.y() - row.top() < margin)
        dropPlace_ = DropPlace::above;
    else if (row.bottom() - at.y() < margin)
        dropPlace_ = DropPlace::below;
    else if (index.flags() & Qt::ItemIsDropEnabled)
        dropPlace_ = DropPlace::onto;
    else
        dropPlace_ = at.y() < row.center().y() ? DropPlace::above : DropPlace::below;
    if (dropPlace_ == DropPlace::onto) {
        drop.target = index;
    } else {
        drop.target = index.parent();
        drop.childIndex = index.row() + (dropPlace_ == DropPlace::below ? 1 : 0);
    }
    return drop;
}

void QVHFolderListOutlineView::clearDropFeedback() {
    dropPlace_ = DropPlace::none;
    dropLineRow_ = QPersistentModelIndex();
    setDropTarget(QModelIndex());
}

void QVHFolderListOutlineView::dragEnterEvent(QDragEnterEvent* event) {
    if (dragEntered) dragEntered();
    // Every drag is looked at as it moves; the owner decides there.
    event->accept();
}

void QVHFolderListOutlineView::dragMoveEvent(QDragMoveEvent* event) {
    const OutlineDrop drop = proposeDrop(event);
    const Qt::DropAction action = validateDrop ? validateDrop(drop) : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction) {
        clearDropFeedback();
        event->ignore();
    } else {
        const QModelIndex at = indexAt(event->position().toPoint()).siblingAtColumn(0);
        setDropTarget(dropPlace_ == DropPlace::onto ? at : QModelIndex());
        dropLineRow_ = dropPlace_ == DropPlace::onto ? QPersistentModelIndex() : QPersistentModelIndex(at);
        event->setDropAction(action);
        event->accept();
    }
    const int y = event->position().toPoint().y();
    if (y < autoScrollMargin() || y > viewport()->height() - autoScrollMargin()) startAutoScroll();
}

void QVHFolderListOutlineView::dragLeaveEvent(QDragLeaveEvent* event) {
    clearDropFeedback();
    stopAutoScroll();
    event->accept();
}

void QVHFolderListOutlineView::dropEvent(QDropEvent* event) {
    const OutlineDrop drop = proposeDrop(event);
    // A drop is performed only where the move over it was taken.
    const Qt::DropAction action = validateDrop ? validateDrop(drop) : Qt::IgnoreAction;
    const bool taken = action != Qt::IgnoreAction && acceptDrop && acceptDrop(drop);
    clearDropFeedback();
    stopAutoScroll();
    if (taken) {
        event->setDropAction(action);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

void QVHFolderListOutlineView::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    if (!dropLineRow_.isValid() || (dropPlace_ != DropPlace::above && dropPlace_ != DropPlace::below)) return;
    const QRect row = visualRect(dropLineRow_);
    const int y = dropPlace_ == DropPlace::above ? row.top() : row.bottom();
    QPainter painter(viewport());
    painter.setPen(QPen(dropTargetColor(appkit::isDarkModeOC()), 2));
    painter.drawLine(row.left(), y, viewport()->width(), y);
}

} // namespace qv::dazu
