// Drags out of the collection views and drops of files onto them.
#include "dazu/contentlist/QVHCollectionDragDrop.h"

#include "ContentValues.h"

#include "dazu/contentlist/QVHContentCommands.h"
#include "dazu/contentlist/QVHContentPasteboard.h"
#include "dazu/contentlist/QVHGroupedContentModel.h"
#include "dazu/contentlist/QVHSummaryAndThumbnailEventView.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/Assert.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace qv::dazu {

namespace {

namespace P = ContentPasteboard;
namespace K = db::ItemKey::Text;

constexpr char kTiffType[] = "image/tiff";

} // namespace

// Listens on the viewport, where the view's mouse and drop events arrive. The object is a child of
// the view, and execDrag can be replaced to run a drag without the real drag loop.
QVHCollectionDragDrop::QVHCollectionDragDrop(QVHSummaryAndThumbnailEventView* view,
                                             std::function<QVHGroupedList()> dataSource)
    : QObject(view), view_(view), dataSource_(std::move(dataSource)) {
    execDrag = [](QDrag* drag, Qt::DropActions actions) { return drag->exec(actions, Qt::CopyAction); };
    viewport_ = view->viewport();
    viewport_->setAcceptDrops(true);
    viewport_->installEventFilter(this);
}

// All or nothing: one item that is out of range or unfinished stops the whole drag. An empty list
// would pass, so beginDrag() rules that out beforehand.
bool QVHCollectionDragDrop::canDragItemsAt(const QList<QVHIndexPath>& indexPaths) const {
    const QVHContentCommandServices& s = contentCommandServices();
    if (s.isDataSync() || s.folderType().bInTrash) return false;
    const QVHGroupedList data = dataSource_ ? dataSource_() : QVHGroupedList();
    for (const QVHIndexPath& path : indexPaths) {
        if (QVHSelectionRecords::isIndexPathOutOfBounds(path, data)) return false;
        const auto status =
            values::integerOf(values::recordOf(data[path.section][path.item]), K::processStatusKey);
        // The status is a set of bits, so the finished bit is tested instead of comparing the
        // value. An item without a status may be dragged.
        if (status && !(*status & db::QVContentProcessStatus::finished)) return false;
    }
    return true;
}

bool QVHCollectionDragDrop::writeItemsAt(const QList<QVHIndexPath>& indexPaths, QMimeData* pasteboard) const {
    const QVHGroupedList data = dataSource_ ? dataSource_() : QVHGroupedList();
    QVariantList contents;
    contents.reserve(indexPaths.size());
    for (const QVHIndexPath& path : indexPaths) {
        // Nothing has been written at this point, so a stale position leaves the pasteboard as it
        // was.
        if (QVHSelectionRecords::isIndexPathOutOfBounds(path, data)) return false;
        contents << data[path.section][path.item];
    }
    return contentCommandServices().writeDragDataToPasteBoard(contents, pasteboard);
}

QPixmap QVHCollectionDragDrop::scaledDragImage(const QPixmap& image) {
    if (image.width() <= 0 || image.height() <= 0) return image;
    // The larger factor makes the shorter side reach the target and lets the longer one exceed it.
    // With a target of 200, a 100 by 50 image has factors 2 and 4, takes 4 and becomes 400 by 200.
    const qreal factor =
        std::max(kThumbnailDragImageSide / image.width(), kThumbnailDragImageSide / image.height());
    const QSize size(int(std::lround(image.width() * factor)), int(std::lround(image.height() * factor)));
    const QPixmap scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled.isNull() ? image : scaled;
}

// Paints the selected items that are on screen into one picture. Items scrolled out of view are
// still dragged but do not appear in it, and if none is visible the picture is null.
QPixmap QVHCollectionDragDrop::draggingImageForItemsAt(const QList<QVHIndexPath>& indexPaths) const {
    if (!view_) return {};
    QRectF bounds;
    std::vector<const QVHCollectionItemRenderer*> shown;
    for (const QVHIndexPath& path : indexPaths)
        if (const QVHCollectionItemRenderer* item = view_->visibleItem(path)) {
            shown.push_back(item);
            bounds = bounds.united(item->frame);
        }
    QPixmap image;
    if (!shown.empty() && bounds.width() >= 1 && bounds.height() >= 1) {
        image = QPixmap(bounds.size().toSize());
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setOpacity(0.7);
        // Moves the top left corner of the joined frames to 0,0: with bounds starting at 40,30, an
        // item at 60,30 is painted at 20,0.
        painter.translate(-bounds.topLeft());
        for (const QVHCollectionItemRenderer* item : shown)
            item->paint(painter);
    }
    return view_->style() == QVHCollectionStyle::thumbnail ? scaledDragImage(image) : image;
}

Qt::DropAction QVHCollectionDragDrop::validateDrop(const QDropEvent* event) const {
    const QVHContentCommandServices& s = contentCommandServices();
    if (!event || !view_ || s.tutorialRunning()) return Qt::IgnoreAction;
    // The drag started in this view: its source, or the data of the drag it runs.
    if (const QObject* source = event->source(); source && (source == view_ || source == view_->viewport()))
        return Qt::IgnoreAction;
    if (dragging_ && event->mimeData() == dragging_) return Qt::IgnoreAction;
    if (!s.validateBeforeDrag()) return Qt::IgnoreAction;
    const QMimeData* data = event->mimeData();
    if (!P::hasFileList(data)) return Qt::IgnoreAction;
    const P::FileList files = P::fileList(data);
    // What cannot be imported is refused at the drop, where the user is told why.
    if (files.error != P::FileListError::none || files.paths.size() >= kMaxDroppedFiles)
        return Qt::CopyAction;
    if (files.paths.isEmpty() || !s.isFilesAllowedToDazu(files.paths)) return Qt::IgnoreAction;
    return Qt::CopyAction;
}

bool QVHCollectionDragDrop::acceptDrop(const QDropEvent* event) {
    QV_ASSERT_GUI_THREAD();
    const QVHContentCommandServices& s = contentCommandServices();
    // Checked again because conditions may have changed since the last move.
    if (validateDrop(event) != Qt::CopyAction) return false;
    const P::FileList files = P::fileList(event->mimeData());
    // The same condition as in validateDrop(), which lets these drops through so that the message
    // can appear; both places must change together. The limit itself is already too many: exactly
    // kMaxDroppedFiles files are refused.
    if (files.error != P::FileListError::none || files.paths.size() >= kMaxDroppedFiles) {
        s.showMessage(QLatin1String(files.error == P::FileListError::notUtf8    ? kFileNameNotReadableMessage
                                    : files.error == P::FileListError::notLocal ? DropText::kNotLocalFiles
                                                                                : DropText::kTooManyFiles));
        return false;
    }
    const bool taken = s.handleDragOrCopyPBoardInfo(event->mimeData());
    if (s.applicationActive()) return taken;
    if (taken) s.activateApplication();
    return taken;
}

Qt::DropAction QVHCollectionDragDrop::beginDrag() {
    if (!view_) return Qt::IgnoreAction;
    const QList<QVHIndexPath> paths = view_->selectionIndexPaths();
    if (paths.isEmpty() || !canDragItemsAt(paths)) return Qt::IgnoreAction;
    auto* data = new QMimeData;
    if (!writeItemsAt(paths, data)) {
        // The data has no owner until setMimeData() hands it to the drag, so it is deleted here by
        // hand.
        delete data;
        return Qt::IgnoreAction;
    }
    // The drag is a child of the view and disappears with it if the view is destroyed inside the
    // drag loop, hence the guarded pointer.
    QPointer<QDrag> drag = new QDrag(view_);
    drag->setMimeData(data);
    const QPixmap image = draggingImageForItemsAt(paths);
    if (!image.isNull()) {
        drag->setPixmap(image);
        drag->setHotSpot(QPoint(image.width() / 2, image.height() / 2));
    }
    QPointer<QVHSummaryAndThumbnailEventView> view(view_);
    // Lets validateDrop() recognise this drag by its data while the loop runs; it has to be
    // cleared afterwards, when the data is no longer in use.
    dragging_ = data;
    const Qt::DropAction done = execDrag ? execDrag(drag, kDragActions) : Qt::IgnoreAction;
    dragging_.clear();
    // The drag loop took the mouse-up.
    if (view) view->records.isMouseActionEnd = true;
    if (drag) drag->deleteLater();
    return done;
}

bool QVHCollectionDragDrop::eventFilter(QObject* watched, QEvent* event) {
    // Only the viewport's pointer and drag events are read (the view may be going away).
    if (watched != viewport_.data()) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    if (!view_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Whatever an earlier press left behind is dropped first, so a right click or a press on
        // empty space cannot start a drag.
        pressPoint_.reset();
        pressSelection_.reset();
        if (e->button() != Qt::LeftButton) break;
        const QPoint point = e->position().toPoint();
        if (const auto path = view_->indexPathForItemAt(point)) {
            const QVHCollectionItemRenderer* item = view_->visibleItem(*path);
            // A press on a button of the item is the button's.
            if (item && !item->favouriteTakesClick(point)) {
                pressPoint_ = point;
                // A press on a selected item drags the whole selection.
                const QList<QVHIndexPath> selected = view_->selectionIndexPaths();
                // The press still goes on to the view, which may reduce the selection to the
                // pressed item, so the full selection is remembered for the drag.
                if (selected.contains(*path)) pressSelection_ = selected;
            }
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!pressPoint_ || !(e->buttons() & Qt::LeftButton)) break;
        if ((e->position().toPoint() - *pressPoint_).manhattanLength() < QApplication::startDragDistance())
            break;
        // Cleared before the drag so that one press starts at most one, even if beginDrag()
        // refuses.
        pressPoint_.reset();
        // Puts the remembered selection back if the press changed it, because beginDrag() takes
        // the view's current selection.
        if (const auto selected = std::exchange(pressSelection_, std::nullopt);
            selected && view_->selectionIndexPaths() != *selected)
            view_->setSelectionIndexPaths(*selected);
        beginDrag();
        return true;
    }
    case QEvent::MouseButtonRelease:
        // The remembered selection may stay: a move does nothing without a press point, and the
        // next press resets both.
        pressPoint_.reset();
        break;
    case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        const QMimeData* data = e->mimeData();
        const bool registered = P::hasFileList(data) || (view_->style() == QVHCollectionStyle::summary &&
                                                         data && data->hasFormat(QLatin1String(kTiffType)));
        if (!registered) {
            e->ignore();
            return true;
        }
        // Qt sends move events only to a widget that accepted the enter, so it is accepted before
        // the content is judged.
        e->accept();
        [[fallthrough]];
    }
    case QEvent::DragMove: {
        // Also correct after falling through from the enter case, since QDragEnterEvent derives
        // from QDragMoveEvent.
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (validateDrop(e) == Qt::CopyAction) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else if (event->type() == QEvent::DragMove) {
            e->ignore();
        } else {
            // For an enter the event stays accepted and just the action is refused, so later moves
            // still arrive and can be judged anew.
            e->setDropAction(Qt::IgnoreAction);
        }
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (acceptDrop(e)) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        // Reported as handled whether or not the files were taken, so the view does not process
        // the drop a second time.
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv::dazu
