// The collection view's own commands, the add-tag popover's place and the preview panel's payload.
#include "dazu/contentlist/QVHEventViewCommands.h"

#include "dazu/contentlist/QVHContentCommands.h"
#include "dazu/contentlist/QVHGroupedContentModel.h"
#include "dazu/contentlist/QVHSummaryAndThumbnailEventView.h"

#include "QVDispatch/Assert.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QScrollBar>

#include <algorithm>

namespace qv::dazu {

namespace {

namespace N = ContentCommandNotification;

// The name under which of() finds this object among a view's children; the constructor sets it.
constexpr char kObjectName[] = "qv-eventview-commands";

QString key(const char* name) {
    return QLatin1String(name);
}

QVariant objectValue(QObject* object) {
    return QVariant::fromValue(object);
}

bool pathLess(const QVHIndexPath& a, const QVHIndexPath& b) {
    // Section first, then item: (0, 9) comes before (1, 0).
    return std::pair(a.section, a.item) < std::pair(b.section, b.item);
}

} // namespace

QVHEventViewCommands::QVHEventViewCommands(QVHSummaryAndThumbnailEventView* view)
    : QObject(view), view_(view) {
    // The view is the QObject parent, so this object is deleted with it; the name makes it
    // findable without the view keeping a pointer.
    setObjectName(QLatin1String(kObjectName));
}

QVHEventViewCommands* QVHEventViewCommands::of(const QWidget* view) {
    // Direct children only, so that a view nested inside this one cannot answer with its own
    // commands object.
    return view ? view->findChild<QVHEventViewCommands*>(QLatin1String(kObjectName),
                                                         Qt::FindDirectChildrenOnly)
                : nullptr;
}

QWidget* QVHEventViewCommands::contentViewOf(const QWidget* view) {
    QWidget* window = windowOfView(view);
    // Bounds and rects for the add-tag popover are given in this widget's coordinates. A window
    // that is no main window, or one without a central widget, stands for itself.
    if (auto* main = qobject_cast<QMainWindow*>(window); main && main->centralWidget())
        return main->centralWidget();
    return window;
}

bool QVHEventViewCommands::hasData() const {
    // An unset data source callback counts as no data. Callers check this first and may then call
    // getCollectionViewDataSource() without testing it again.
    return view_ && view_->records.getCollectionViewDataSource &&
           !view_->records.getCollectionViewDataSource().isEmpty();
}

// ---- commands ----

void QVHEventViewCommands::openFiles() {
    QV_ASSERT_GUI_THREAD();
    if (!view_) return;
    const QVHContentCommandServices& s = contentCommandServices();
    const QVariantList files = view_->records.getSortedSelectedFiles();
    // Data sync takes over before the checks below, so it is also handed an empty selection.
    if (s.isDataSync()) return s.openDataSyncFiles(files);
    if (files.isEmpty() || refusedByScanTo(files) || !s.checkOS1015ContentAccess(files)) return;
    // The files are captured by value: what opens is the selection at the time of the command,
    // even if it changes before the notice is answered.
    auto post = [files] {
        contentCommandServices().post(key(N::PreviewOpenFiles), nullptr, {{key(N::object), files}});
    };
    QPointer<QVHSummaryAndThumbnailEventView> guard(view_);
    // True means a notice is up and its answer does the posting; false means there is nothing to
    // ask and the post is made at once below. The files are thus not posted by both ways.
    const bool shown = s.isShowMsgForPreviewOpenPswPdf(files, [guard, post] {
        // The notice is answered later: the view may be gone by then.
        if (!guard) return;
        // Tested again inside the queued step, since the view can also go between the answer and
        // that step.
        contentCommandServices().mainQueueAsync([guard, post] {
            if (guard) post();
        });
    });
    if (!shown) post();
}

void QVHEventViewCommands::deleteFiles() {
    if (!view_ || view_->records.selCommonContentsObjectIDs.isEmpty()) return;
    contentCommandServices().deleteFiles(view_->records.selCommonContentsObjectIDs);
}

void QVHEventViewCommands::backFiles() {
    if (!view_ || view_->records.selCommonContentsObjectIDs.isEmpty()) return;
    contentCommandServices().backFiles(view_->records.selCommonContentsObjectIDs);
}

void QVHEventViewCommands::addTag() {
    QV_ASSERT_GUI_THREAD();
    if (!hasData()) return;
    const QList<QVHIndexPath> selected = view_->selectionIndexPaths();
    // The popover belongs to one item, so no selection and a multiple selection both do nothing.
    if (selected.size() != 1) return;
    const QVHIndexPath path = selected.first();
    // A selected path can outlast its record when the data shrinks; it must not reach the layout
    // or the renderer lookup.
    if (QVHSelectionRecords::isIndexPathOutOfBounds(path, view_->records.getCollectionViewDataSource()))
        return;
    // Brought into view below its pinned header.
    if (const auto frame = view_->collectionViewLayout().itemFrame(path)) {
        const QRectF visible = view_->visibleRect();
        // Scrolls only if the item sticks out. With 100 to 500 visible, an item from 480 to 560 is
        // scrolled to, one from 200 to 280 stays where it is.
        if (frame->top() < visible.top() || frame->bottom() > visible.bottom()) view_->scrollToItem(path);
    }
    // Looked up after the scrolling, because that changes which items are visible and where their
    // frames lie.
    QVHCollectionItemRenderer* item = view_->visibleItem(path);
    QWidget* content = contentViewOf(view_);
    if (!item || !content) return;
    // The renderer's frame is relative to the viewport; only its corner needs mapping, the size
    // stays the same.
    const QRectF bounds(view_->viewport()->mapTo(content, item->frame.topLeft().toPoint()),
                        item->frame.size());
    contentCommandServices().post(key(N::AddLabelTokenNotification), view_.data(),
                                  {{key(N::ContentView), objectValue(content)},
                                   {key(N::LabelView), objectValue(view_.data())},
                                   {key(N::Bounds), bounds},
                                   {key(N::IsFromFileListView), true},
                                   {key(N::fileObjects), view_->records.selCommonContentsObjectIDs}});
    // moveLabel() reads this flag and leaves the popover alone while it is false.
    view_->records.isTagViewShow = true;
}

void QVHEventViewCommands::typeChange(int type) {
    if (!view_) return;
    // A tag that maps to no document type gives an empty optional, and the command ends without a
    // change.
    const auto toType = documentTypeOfTypeChangeTag(type);
    QWidget* window = windowOfView(view_);
    if (!toType || !window) return;
    contentCommandServices().docTypeChange(window, view_->records.getSelectedFiles(), *toType);
}

void QVHEventViewCommands::writeFilesToPasteboard() {
    if (!view_) return;
    const QVariantList files = view_->records.getSelectedFiles();
    if (!files.isEmpty()) contentCommandServices().writeDataToPasteBoard(files);
}

void QVHEventViewCommands::rawDataDelete() {
    if (!view_) return;
    const QVariantList files = view_->records.getSelectedFiles();
    QWidget* window = windowOfView(view_);
    if (files.isEmpty() || !window || refusedByScanTo(files)) return;
    contentCommandServices().rawDataDelete(files, window);
}

// ---- add-tag popover ----

void QVHEventViewCommands::moveLabel() {
    QPointer<QVHEventViewCommands> self(this);
    // Queued so that the place is worked out after the current change has finished. The flag is
    // read when the step runs, so a popover closed in the meantime is not moved.
    contentCommandServices().mainQueueAsync([self] {
        if (self && self->view_ && self->view_->records.isTagViewShow) self->moveLabelToken();
    });
}

void QVHEventViewCommands::moveLabelToken() {
    if (!hasData()) return;
    const QList<QVHIndexPath> selected = view_->selectionIndexPaths();
    if (selected.size() != 1 || QVHSelectionRecords::isIndexPathOutOfBounds(
                                    selected.first(), view_->records.getCollectionViewDataSource()))
        return;
    // Stays empty when the item has no visible renderer, and is posted all the same, so observers
    // also learn that the item has gone from view.
    QRectF rect;
    QVHCollectionItemRenderer* item = view_->visibleItem(selected.first());
    if (QWidget* content = contentViewOf(view_); item && content)
        rect = QRectF(view_->viewport()->mapTo(content, item->frame.topLeft().toPoint()), item->frame.size());
    contentCommandServices().post(key(N::MoveLabelTokenNotification), view_.data(), {{key(N::rect), rect}});
}

// ---- preview panel ----

bool QVHEventViewCommands::isEventToTogglePreviewPanel(const QKeyEvent* event) {
    if (!event || event->text().isEmpty() || event->key() != Qt::Key_Space) return false;
    // Shift and Alt are not in the list, so Space with either still toggles the panel.
    constexpr Qt::KeyboardModifiers refused =
        Qt::ControlModifier | Qt::MetaModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier;
    return !(event->modifiers() & refused);
}

void QVHEventViewCommands::openTogglePreview() {
    QV_ASSERT_GUI_THREAD();
    if (!view_) return;
    const QVHContentCommandServices& s = contentCommandServices();
    if (s.isDataSync()) return;
    const QVariantList files = view_->records.getSelectedFiles();
    if (s.isHasAIOcrContent(files) || refusedByScanTo(files)) return;
    // The payload is posted before the request to open, so that the panel's observers have rect
    // and files first.
    updateTogglePreview();
    s.post(key(N::OpenTogglePreviewPanel), nullptr, {});
}

void QVHEventViewCommands::updateTogglePreview() {
    if (!hasData()) return;
    const QVariantMap object{{key(N::rect), getTogglePreviewRect()},
                             {key(N::previewData), view_->records.getSortedSelectedFiles()}};
    contentCommandServices().post(key(N::UpdateTogglePreviewPanel), nullptr, {{key(N::object), object}});
}

QRectF QVHEventViewCommands::getTogglePreviewRect() const {
    if (!hasData() || view_->visibleItems().empty()) return {};
    QList<QVHIndexPath> selected = view_->selectionIndexPaths();
    if (selected.isEmpty()) return {};
    // The selection's own order is not relied on: the rect belongs to its first item in section
    // and item order.
    const QVHIndexPath first = *std::min_element(selected.begin(), selected.end(), pathLess);
    if (QVHSelectionRecords::isIndexPathOutOfBounds(first, view_->records.getCollectionViewDataSource()))
        return {};
    const QVHCollectionItemRenderer* item = view_->visibleItem(first);
    if (!item) return {};
    const QRectF r = item->frame; // in the viewport
    // A renderer can exist outside the viewport. One at top -150 with height 120 ends at -30, does
    // not intersect, and gives an empty rect.
    if (!r.intersects(QRectF(view_->viewport()->rect()))) return {};
    // Global screen coordinates when the view is in a window. Without one the result is in
    // scrolled content coordinates: top 40 at scrollY 300 becomes 340.
    if (windowOfView(view_))
        return QRectF(QPointF(view_->viewport()->mapToGlobal(r.topLeft().toPoint())), r.size());
    return r.translated(0, view_->scrollY());
}

void QVHEventViewCommands::hideTypeChangeBtn(const QVHIndexPath& indexPath, const QInputEvent* event) {
    if (!hasData() ||
        QVHSelectionRecords::isIndexPathOutOfBounds(indexPath, view_->records.getCollectionViewDataSource()))
        return;
    QPointF p;
    // The event's own position is preferred; pointerSource is asked only if the event is null or
    // carries no pointer.
    if (const auto* pointer = dynamic_cast<const QSinglePointEvent*>(event))
        p = view_->viewport()->mapFromGlobal(pointer->globalPosition());
    else if (view_->pointerSource)
        p = view_->viewport()->mapFromGlobal(view_->pointerSource());
    QVHCollectionItemRenderer* item = view_->visibleItem(indexPath);
    if (!item) return;
    const QRectF f = item->frame;
    // Left and top edges belong to the item, right and bottom do not, so a point on the border of
    // two adjoining items counts for one of them.
    const bool inside = p.x() >= f.left() && p.x() < f.right() && p.y() >= f.top() && p.y() < f.bottom();
    if (inside) return;
    if (item->typeChangeBtn) item->typeChangeBtn->hide();
    // The painted button follows the pointer's hover.
    item->mouseExited(nullptr);
}

} // namespace qv::dazu
