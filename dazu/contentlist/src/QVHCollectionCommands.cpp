// The summary and thumbnail controllers as hosts of the content commands.
#include "dazu/contentlist/QVHCollectionCommands.h"

#include "dazu/contentlist/QVHCollectionViewCtl.h"
#include "dazu/contentlist/QVHGroupedContentModel.h"
#include "dazu/contentlist/QVHSummaryAndThumbnailEventView.h"

namespace qv::dazu {

// The host kind is settled once, from the view's style at construction; without a view it is
// summary. In that case the body returns at once: no event commands or drag support are made and
// no responder is attached.
QVHCollectionCommands::QVHCollectionCommands(QVHCollectionViewCtl& controller)
    : controller_(&controller), view_(controller.eventView()),
      kind_(view_ && view_->style() == QVHCollectionStyle::thumbnail ? QVHCommandHostKind::thumbnail
                                                                     : QVHCommandHostKind::summary),
      commands_(*this) {
    if (!view_) return;
    eventCommands_ = new QVHEventViewCommands(view_);
    // The drag object belongs to the view and can ask for data after the controller is gone; it
    // then gets an empty list.
    QPointer<QVHCollectionViewCtl> owner(controller_);
    dragDrop_ = new QVHCollectionDragDrop(
        view_, [owner] { return owner ? owner->getCollectionViewDataSource() : QVHGroupedList(); });
    // Every update of the selection records sends the preview panel the selection.
    QPointer<QVHEventViewCommands> preview(eventCommands_);
    // This callback holds a plain this pointer inside the view's records, so the destructor has to
    // clear it before the object goes away.
    view_->records.updateTogglePreview = [this, preview] {
        ++revision_;
        if (preview) preview->updateTogglePreview();
    };
    // After a reload that restored the selection, the add-tag popover follows its item.
    controller.reloadServices.moveLabel = [preview] {
        if (preview) preview->moveLabel();
    };
    // Must come after the null check above, because watchRevision uses view_ without testing it.
    watchRevision();
    qv::appkit::attachResponder(controller.view(), &commands_);
}

QVHCollectionCommands::~QVHCollectionCommands() {
    if (view_) view_->records.updateTogglePreview = nullptr;
}

// Raises revision_ whenever the selection or the model's content changes. One user action can
// raise it several times, for instance through selectionChanged and updateTogglePreview, so a new
// value means "changed" and not "one change". The view's selection model and content model must be
// set before construction, as they are looked up once.
void QVHCollectionCommands::watchRevision() {
    auto bump = [this] { ++revision_; };
    if (QItemSelectionModel* selection = view_->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this, bump);
    if (QVHGroupedContentModel* model = view_->model()) {
        connect(model, &QAbstractItemModel::modelReset, this, bump);
        connect(model, &QAbstractItemModel::layoutChanged, this, bump);
        connect(model, &QAbstractItemModel::rowsInserted, this, bump);
        connect(model, &QAbstractItemModel::rowsRemoved, this, bump);
        connect(model, &QAbstractItemModel::rowsMoved, this, bump);
        connect(model, &QAbstractItemModel::dataChanged, this, bump);
    }
}

bool QVHCollectionCommands::hasView() const {
    return controller_ && view_;
}

QVariantList QVHCollectionCommands::viewSelection() const {
    return view_ ? view_->records.getSelectedFiles() : QVariantList();
}

QStringList QVHCollectionCommands::selectedObjectIds() const {
    return view_ ? view_->records.selCommonContentsObjectIDs : QStringList();
}

QWidget* QVHCollectionCommands::viewWindow() const {
    return windowOfView(view_);
}

QObject* QVHCollectionCommands::commandSender() {
    return controller_;
}

void QVHCollectionCommands::openFiles() {
    // eventCommands_ exists only if there was a view at construction; without it this and the
    // similar forwarding methods do nothing.
    if (eventCommands_) eventCommands_->openFiles();
}

void QVHCollectionCommands::openTogglePreview() {
    if (eventCommands_) eventCommands_->openTogglePreview();
}

void QVHCollectionCommands::addTag() {
    if (eventCommands_) eventCommands_->addTag();
}

void QVHCollectionCommands::typeChange(int tag) {
    if (eventCommands_) eventCommands_->typeChange(tag);
}

void QVHCollectionCommands::rawDataDelete() {
    if (eventCommands_) eventCommands_->rawDataDelete();
}

void QVHCollectionCommands::writeFilesToPasteboard() {
    if (eventCommands_) eventCommands_->writeFilesToPasteboard();
}

void QVHCollectionCommands::backTrashFiles() {
    if (eventCommands_) eventCommands_->backFiles();
}

void QVHCollectionCommands::deleteTrashFiles() {
    if (eventCommands_) eventCommands_->deleteFiles();
}

void QVHCollectionCommands::selectAll() {
    if (view_) view_->selectAll();
}

bool QVHCollectionCommands::hasSelectedRow() const {
    // Asks the view for its current selection, whereas selectedObjectIds() reads the ids kept in
    // the records.
    return view_ && !view_->selectionIndexPaths().isEmpty();
}

void QVHCollectionCommands::reloadForSync() {
    if (!view_ || !controller_) return;
    // The reload has to come first: index paths are positions in the grouped data, so the stored
    // ids must be looked up in the new groups.
    controller_->reload();
    const QStringList ids = contentCommandServices().storedSelectionIds();
    if (ids.isEmpty()) return;
    const QList<QVHIndexPath> found =
        controller_->groupedDataSource().findFileIndexPathsWith(ids).selIndexPaths;
    // When none of the stored ids is in the new data, the selection stays as the reload left it.
    if (found.isEmpty()) return;
    // Compared before the selection is set, since afterwards the two would match anyway. Setting
    // an equal selection triggers no change, so the records are then updated by hand below.
    const bool unchanged = view_->selectionIndexPaths() == found;
    view_->setSelectionIndexPaths(found);
    // A changed selection has been published by the controller's selection delegate.
    if (unchanged) view_->records.seletedFilesUpdate();
}

void QVHCollectionCommands::rename() {
    // The controller's rename: the one selected item, unless a scan-to application holds it.
    if (view_ && controller_) controller_->rename();
}

} // namespace qv::dazu
