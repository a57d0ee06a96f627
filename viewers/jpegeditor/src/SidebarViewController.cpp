/*
 * Runs the sidebar that lists a JPEG collection's pages as thumbnails and lets the user select,
 * reorder, add, delete, copy, paste and undo. The table turns keys, drags and drops into calls on
 * the controller, which changes the shared collection, resets the model and then selects a row
 * again. That selection change is what puts the page on the canvas and refreshes the page-switch
 * buttons. The model keeps no copy of the pages: it reads the controller's collection on each
 * request. Successful edits also register a pair of callbacks on the undo stack, and replaying
 * them runs the same edit methods again. A content handed over from outside replaces the
 * collection and empties that stack.
 */
#include "JpegEditor.h"

#include "qv/fs/Fs.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace qv::jpegeditor {

namespace {

// The flush makes the line appear at once even when stdout is a pipe or a file, where it would
// otherwise sit in the buffer.
void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// One chooser shared by every sidebar in the process, created on first use. It stays empty until
// setFileChooser() fills it, and while it is empty insertFromOpenPanel() shows a QFileDialog.
SidebarViewController::FileChooser& fileChooser() {
    static SidebarViewController::FileChooser chooser;
    return chooser;
}

// Keeps local files only, in their given order; a web address among the URLs is dropped. Null data
// gives an empty list, so callers need no check of their own.
QStringList pathsOf(const QMimeData* data) {
    QStringList paths;
    if (!data) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    return paths;
}

// Filters quietly: other files vanish from the list without an alert, unlike in
// creatNewPageEntry(), where such a file raises one.
QStringList jpegPaths(const QStringList& paths) {
    QStringList out;
    for (const QString& p : paths)
        if (isJpegType(p)) out << p;
    return out;
}

// Undo steps that call back into the page list; the first redo is the change already made.
class PageCommand : public QUndoCommand {
public:
    PageCommand(std::function<void()> undo, std::function<void()> redo)
        : undo_(std::move(undo)), redo_(std::move(redo)) {}
    void undo() override { undo_(); }
    void redo() override {
        // QUndoStack::push() calls redo() at once. The edit has already been made by then, so the
        // first call only clears the flag; without this a moved page would be moved twice.
        if (std::exchange(first_, false)) return;
        redo_();
    }

private:
    std::function<void()> undo_, redo_;
    bool first_ = true;
};

// Every page of a handed-over content lies in the content's own folder (compared by whole path
// components, links resolved): a record naming files elsewhere is refused.
bool pagesInsideContentFolder(const QVHContentInfo& content) {
    // canonicalFilePath() gives an empty string for a path that doesn't exist, so a missing folder
    // refuses the whole content.
    const QString folder = QFileInfo(qvh::pathOfURL(content.folderURL())).canonicalFilePath();
    if (folder.isEmpty()) return false;
    for (const QVHFileInfoRef& page : content.subDocuments()) {
        if (!page || page->fileURL().isEmpty() || !page->fileURL().isLocalFile()) return false;
        const QString path = QFileInfo(qvh::pathOfURL(page->fileURL())).canonicalFilePath();
        // A page already gone is reported by the page check, not refused here.
        if (path.isEmpty()) {
            // A missing file has no canonical path of its own, so its parent folder is tested
            // instead. If the parent is missing too, the path is empty and matches neither test,
            // and the content is refused.
            const QString parent =
                QFileInfo(QFileInfo(qvh::pathOfURL(page->fileURL())).absolutePath()).canonicalFilePath();
            if (parent != folder && !parent.startsWith(folder + u'/')) return false;
            continue;
        }
        // The added slash makes the comparison stop at a whole folder name: with folder /a/b, the
        // file /a/b2/x.jpg is refused although it starts with /a/b.
        if (!path.startsWith(folder + u'/')) return false;
    }
    return true;
}

} // namespace

// ---- model ----

PageListModel::PageListModel(SidebarViewController* owner) : QAbstractListModel(owner), owner_(owner) {}

int PageListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children, so a valid parent has to report zero.
    if (parent.isValid()) return 0;
    const int count = owner_->collection ? int(owner_->collection->pageEntryCount()) : 0;
    // Asking for the count also informs the delete button, so its state follows each reset of the
    // list. The callback receives true when exactly one page is left.
    if (owner_->setDeletePageBtnEnable) owner_->setDeletePageBtnEnable(owner_->collection && count == 1);
    return count;
}

QVariant PageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !owner_->collection) return {};
    const QVHPageEntryRef page = owner_->collection->pageEntry(index.row());
    if (!page) return {};
    if (role == Qt::DisplayRole) return SidebarViewController::pageNumberText(index.row());
    if (role == Qt::DecorationRole) {
        switch (page->loadImageStatus()) {
        // The thumbnail is loaded on first demand. This call returns nothing yet, and the callback
        // later announces the row so that the view asks again. The callback is given the row
        // because the page may have moved meanwhile, and the QPointer covers a model destroyed
        // before the load ends.
        case QVHPageEntry::LoadImageStatus::initStatus: {
            QPointer<PageListModel> self(const_cast<PageListModel*>(this));
            owner_->collection->loadImage(page, SidebarViewController::thumbnailSize,
                                          [self](const QVHPageEntryRef&, std::optional<qint64> at) {
                                              // A page removed meanwhile reloads nothing.
                                              if (self && at) self->rowChanged(int(*at));
                                          });
            return {};
        }
        case QVHPageEntry::LoadImageStatus::success:
            return page->thumbnail();
        default:
            return {};
        }
    }
    return {};
}

Qt::ItemFlags PageListModel::flags(const QModelIndex& index) const {
    // The invalid index stands for the empty space below the rows; it accepts drops too, so a page
    // can be dropped after the last one.
    Qt::ItemFlags f = QAbstractListModel::flags(index) | Qt::ItemIsDropEnabled;
    if (index.isValid()) f |= Qt::ItemIsDragEnabled;
    return f;
}

// A reset clears the view's selection without a selectionChanged signal. Callers therefore select
// a row afterwards, and this counts as a change even when the row number is the same, so the
// canvas is updated.
void PageListModel::reload() {
    beginResetModel();
    endResetModel();
}

void PageListModel::rowChanged(int row) {
    // The row comes from a load that finished later, when the list may already be shorter.
    if (row < 0 || row >= rowCount()) return;
    emit dataChanged(index(row), index(row));
}

// ---- table ----

QVHTableView::QVHTableView(SidebarViewController* owner, QWidget* parent)
    : QTableView(parent), owner_(owner) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setDefaultSectionSize(SidebarViewController::rowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void QVHTableView::mousePressEvent(QMouseEvent* event) {
    // Clicks outside the table's visible part (under the scroller) are dropped.
    if (viewport()->rect().contains(event->position().toPoint())) QTableView::mousePressEvent(event);
}

void QVHTableView::mouseReleaseEvent(QMouseEvent* event) {
    if (viewport()->rect().contains(event->position().toPoint())) QTableView::mouseReleaseEvent(event);
}

void QVHTableView::keyPressEvent(QKeyEvent* event) {
    // Copy and paste take the pages' files, never the row's text.
    for (const auto& [keys, command] :
         {std::pair{QKeySequence::Copy, "copy:"}, std::pair{QKeySequence::Paste, "paste:"}})
        if (event->matches(keys)) {
            // performCommand() doesn't check whether a command is allowed, so that is asked first.
            // The key is accepted either way, which keeps a refused copy or paste from reaching
            // QTableView.
            if (owner_->validateCommand(QLatin1String(command), nullptr))
                owner_->performCommand(QLatin1String(command));
            event->accept();
            return;
        }
    QTableView::keyPressEvent(event);
}

// Replaces the base version, which would remove the dragged rows from the model after a move. Here
// the drag only carries the page's file, and a drop on this same table is carried out by
// acceptDrop().
void QVHTableView::startDrag(Qt::DropActions) {
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    int last = -1;
    for (const QModelIndex& i : rows)
        last = std::max(last, i.row());
    // acceptDrop() reads this index to know which page to move, so it has to be set before exec().
    owner_->itemIndexBeingDragged = last;
    QMimeData* data = owner_->pasteboardWriterForRow(last);
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QVariant thumb = model()->data(model()->index(last, 0), Qt::DecorationRole);
    if (thumb.canConvert<QImage>() && !thumb.value<QImage>().isNull())
        drag->setPixmap(QPixmap::fromImage(thumb.value<QImage>().scaled(64, 64, Qt::KeepAspectRatio)));
    // exec() returns only once the drag has ended, so the index stays set during a drop on this
    // table. Resetting it afterwards keeps a later drop from moving an old row.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    owner_->itemIndexBeingDragged.reset();
}

void QVHTableView::dragEnterEvent(QDragEnterEvent* event) {
    // validateDrop() answers 8 for a refusal and 16 for a move within this table; any other answer
    // is treated as a copy. dragMoveEvent() reads the answer in the same way.
    const int answer = owner_->validateDrop(event->mimeData(), event->source() == this);
    if (answer == 8) return event->ignore();
    event->setDropAction(answer == 16 ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void QVHTableView::dragMoveEvent(QDragMoveEvent* event) {
    const int answer = owner_->validateDrop(event->mimeData(), event->source() == this);
    if (answer == 8) return event->ignore();
    event->setDropAction(answer == 16 ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

// Returns the gap in which to insert, from 0 to the row count, not the row that was hit. With rows
// 100 high, a drop 70 below the top of row 3 gives 4, and one 30 below it gives 3.
int QVHTableView::dropRow(const QPoint& position) const {
    // A drop on a row counts as a drop above it; the lower half of a row drops below it.
    const int row = rowAt(position.y());
    // No row lies under the pointer, so the drop goes after the last page.
    if (row < 0) return model()->rowCount();
    const int top = rowViewportPosition(row);
    return position.y() - top > rowHeight(row) / 2 ? row + 1 : row;
}

void QVHTableView::dropEvent(QDropEvent* event) {
    const bool fromHere = event->source() == this;
    const bool accepted =
        owner_->acceptDrop(event->mimeData(), fromHere, dropRow(event->position().toPoint()));
    // The move is done here: the drag source must not remove anything.
    event->setDropAction(Qt::CopyAction);
    if (accepted)
        event->accept();
    else
        event->ignore();
}

// ---- row drawing ----

void SidebarTableRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    if (option.state & QStyle::State_Selected) {
        const QColor colour = Commom::isDarkMode() ? QColor(0, 88, 208) : QColor(192, 217, 244);
        QPainterPath path;
        const int w = SidebarViewController::sidebarTableRowViewWidth;
        // The highlight has a fixed width and is centred, so it doesn't stretch with the column;
        // dividing by 2.0 keeps the half pixel when the difference is odd.
        path.addRoundedRect(QRectF(r.x() + (r.width() - w) / 2.0, r.y(), w, r.height()), radius, radius);
        painter->fillPath(path, colour);
    }
    const int edge = SidebarViewController::thumbnailSize;
    const QRect imageArea(r.x() + (r.width() - edge) / 2, r.y() + 6, edge, edge);
    const QVariant thumb = index.data(Qt::DecorationRole);
    if (thumb.canConvert<QImage>()) {
        const QImage image = thumb.value<QImage>();
        if (!image.isNull()) {
            // Fits the whole image into the square without distortion, then centres it. For a
            // square of 100, an image of 400 by 200 becomes 100 by 50 and is drawn 25 below the
            // square's top.
            const QSize fitted = image.size().scaled(imageArea.size(), Qt::KeepAspectRatio);
            const QRect target(imageArea.x() + (edge - fitted.width()) / 2,
                               imageArea.y() + (edge - fitted.height()) / 2, fitted.width(), fitted.height());
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(target, image);
            // With antialiasing off, the one-pixel frame stays sharp instead of being spread over
            // two pixels.
            painter->setRenderHint(QPainter::Antialiasing, false);
            painter->setPen(QColor(0, 0, 0, 60));
            // drawRect() covers one pixel more than the rectangle's width and height, so the
            // rectangle is shrunk by one to keep the frame on the image's edge.
            painter->drawRect(target.adjusted(0, 0, -1, -1));
        }
    }
    painter->setPen(option.palette.color(QPalette::WindowText));
    painter->drawText(QRect(r.x(), imageArea.bottom() + 2, r.width(), r.bottom() - imageArea.bottom() - 2),
                      Qt::AlignHCenter | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize SidebarTableRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {SidebarViewController::sidebarWidth, SidebarViewController::rowHeight};
}

// ---- page list ----

SidebarViewController::SidebarViewController(QWidget* parent) : QWidget(parent) {
    setFixedWidth(sidebarWidth);
    table_ = new QVHTableView(this, this);
    model_ = new PageListModel(this);
    table_->setModel(model_);
    table_->setItemDelegate(new SidebarTableRowDelegate(table_));
    undo_ = new QUndoStack(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Base, Commom::isDarkMode() ? p.color(QPalette::Window) : QColor(Qt::white));
    // The rounded selection is the row's own drawing; the style draws none.
    p.setColor(QPalette::Highlight, Qt::transparent);
    table_->setPalette(p);
    // Must come after setModel(), which gives the table a new selection model. Clicks and
    // selectRow() both end up here, so this is the one place where the canvas follows the list.
    // With nothing selected the row is -1.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const int row = selectedRow();
        if (!collection) return;
        const QVHPageEntryRef page = collection->pageEntry(row);
        if (!page) return;
        if (isContentFileNotFound(page)) {
            // Quitting no longer asks: the alert's OK ends the program.
            collection.reset();
            return;
        }
        if (const QUrl url = page->getFileURL(); !url.isEmpty()) {
            if (MainWindowController* window = getMainWindow())
                window->canvasController()->setImageView(qvh::pathOfURL(url));
        }
        enableSwitchPageBtn(row);
    });
    qv::appkit::attachResponder(table_, this);
}

// Rows count from 0 and page numbers from 1, so row 0 is shown as 1, in the other digits when the
// interface is Arabic.
QString SidebarViewController::pageNumberText(int row) {
    return Commom::isArabicLanguag() ? arabicNumberToIndiaNumber(row + 1) : QString::number(row + 1);
}

// Gives -1 when nothing is selected. Insertions rely on this: selectedRow() + 1 is then 0, the top
// of the list.
int SidebarViewController::selectedRow() const {
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void SidebarViewController::selectRow(int row) {
    // An out-of-range row clears the selection rather than failing, for instance the -1 that
    // results from removing the only page.
    if (row < 0 || row >= model_->rowCount()) {
        table_->selectionModel()->clearSelection();
        return;
    }
    table_->selectionModel()->select(model_->index(row),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Selecting doesn't move the current index, from which the arrow keys continue. NoUpdate moves
    // it without touching the selection just made.
    table_->selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::NoUpdate);
    table_->scrollTo(model_->index(row));
}

void SidebarViewController::reloadData() {
    model_->reload();
}

void SidebarViewController::viewDidAppear() {
    enableSwitchPageBtn(selectedRow());
    if (setDeletePageBtnEnable) setDeletePageBtnEnable(model_->rowCount() == 1);
}

void SidebarViewController::updateContentFromDazu(const QVHSendInfoRef& info) {
    if (!info || info->contents().empty()) return;
    const QVHContentInfoRef content = info->contents().front();
    // All checks come before the first change, so a refused hand-over leaves the open collection,
    // its undo steps and its send-info as they were.
    if (!content || !pagesInsideContentFolder(*content) || !QVHContentInfo::createDummyFileFor(*content)) {
        say("fail to update content from QuvindraDazu");
        return;
    }
    // A further hand-over replaces what is open without asking.
    collection = QVHJpegCollection::create(content);
    sendInfo.reset();
    // The recorded steps hold pages of the previous collection and must not be replayed on the new
    // one.
    undo_->clear();
    if (setWindowTitle) setWindowTitle(content->title());
    // If a page's file is missing, this returns while sendInfo is still empty. The save command
    // needs sendInfo, so it does nothing in that state.
    if (collection)
        for (const QVHPageEntryRef& page : collection->pageEntries())
            if (isContentFileNotFound(page)) return;
    sendInfo = info;
    reloadData();
    selectRow(0);
    enableSaveContentBtn();
}

void SidebarViewController::selectPreviousPage() {
    if (const int row = selectedRow(); row >= 1) selectRow(row - 1);
}

void SidebarViewController::selectNextPage() {
    if (!collection) return;
    // With nothing selected the row is -1, so the next page is the first one; selectPreviousPage()
    // does nothing in that case.
    if (const int row = selectedRow(); row < collection->pageEntryCount() - 1) selectRow(row + 1);
}

void SidebarViewController::enableSwitchPageBtn(int row) {
    if (!collection) return say("no page!");
    // The two values tell whether the row is the first and whether it is the last. With a single
    // page both are true.
    if (setSwitchPageBtnEnable) setSwitchPageBtnEnable(row == 0, row + 1 == collection->pageEntryCount());
}

void SidebarViewController::enableSaveContentBtn() {
    if (MainWindowController* window = getMainWindow())
        if (QPushButton* button = window->saveContentBtn())
            button->setEnabled(collection && collection->hasChangedPages());
}

// ---- editing ----

void SidebarViewController::registerUndo(std::function<void()> undo, std::function<void()> redo) {
    // Undo and redo run the ordinary edit methods, which call this again. While a step is replayed
    // nothing may be pushed, because a push drops the steps that could still be redone.
    if (replaying_) return;
    auto wrap = [this](std::function<void()> step) {
        return [this, step = std::move(step)] {
            replaying_ = true;
            step();
            replaying_ = false;
        };
    };
    undo_->push(new PageCommand(wrap(std::move(undo)), wrap(std::move(redo))));
}

void SidebarViewController::removePageEntry(const QVHPageEntryRef& given, std::optional<int> givenIndex) {
    QVHPageEntryRef page = given;
    int index = givenIndex.value_or(-1);
    // Called without arguments, as by the delete command, it takes the selected page. Undo steps
    // pass both the page and its index, so they don't depend on the selection.
    if (!page && !givenIndex) {
        index = selectedRow();
        page = collection ? collection->pageEntry(index) : nullptr;
    }
    if (!collection || !page) return say("no pageEntry is selected");
    registerUndo([this, page, index] { insertPageEntry(page, index); },
                 [this, page, index] { removePageEntry(page, index); });
    if (collection->remove(page)) {
        reloadData();
        // The page that followed the removed one takes over its index and is selected. If the last
        // one went, the selection steps back: removing index 2 of three pages leaves a count of 2,
        // so row 1 is selected.
        selectRow(collection->pageEntryCount() == index ? index - 1 : index);
        enableSaveContentBtn();
        return;
    }
    if (const auto alert =
            alertMessage(QStringLiteral("IDS_APP_NAME"), QStringLiteral("IDS_MESSAGE_FAIL_REMOVEPAGE"),
                         std::nullopt, MessageBtn::ok))
        if (MainWindowController* window = getMainWindow())
            qv::appkit::AlertPresenter::current().showSheet(window, *alert, [](int) {});
    say("fail to remove pageEntry");
}

void SidebarViewController::insertPageEntry(const QVHPageEntryRef& page, int insertIndex) {
    if (collection && collection->insert(page, insertIndex)) {
        // The undo step is registered only after the collection has accepted the page, so a failed
        // insertion leaves none.
        registerUndo([this, page, insertIndex] { removePageEntry(page, insertIndex); },
                     [this, page, insertIndex] { insertPageEntry(page, insertIndex); });
        reloadData();
        selectRow(insertIndex);
        enableSaveContentBtn();
        return;
    }
    say("fail to insert pageEntry");
}

// toIndex is a gap counted before the page is taken out, as dropRow() returns it. Moving page 1 to
// gap 4 puts it at row 3, because the rows after it move up by one; moving page 4 to gap 1 puts it
// at row 1.
void SidebarViewController::movePageEntry(int fromIndex, int toIndex) {
    if (collection && collection->move(fromIndex, toIndex)) {
        reloadData();
        selectRow(fromIndex < toIndex ? toIndex - 1 : toIndex);
        enableSaveContentBtn();
        // The way back needs a gap as well. After 1 to 4 the page is at row 3, and moving 3 to 1
        // restores it. After 4 to 1 it is at row 1, and the way back is 1 to 5, since taking it
        // out shifts the gap by one. Equal indices register nothing.
        if (fromIndex < toIndex)
            registerUndo([this, fromIndex, toIndex] { movePageEntry(toIndex - 1, fromIndex); },
                         [this, fromIndex, toIndex] { movePageEntry(fromIndex, toIndex); });
        else if (toIndex < fromIndex)
            registerUndo([this, fromIndex, toIndex] { movePageEntry(toIndex, fromIndex + 1); },
                         [this, fromIndex, toIndex] { movePageEntry(fromIndex, toIndex); });
        return;
    }
    say("fail to move page!");
}

bool SidebarViewController::creatNewPageEntry(const QStringList& paths, int row) {
    // The pages this call made; an error's OK removes them as the list stands then.
    auto created = std::make_shared<std::vector<QVHPageEntryRef>>();
    // The position for the next new page. It advances only after a success, so a file that fails
    // leaves no gap: with row 2 and the second of three files failing, the others go to 2 and 3.
    int running = row;
    bool failed = false;
    for (const QString& path : paths) {
        if (!collection) continue;
        const QVHContentInfoRef content = collection->content();
        // Gives the new page its own copy of the file, named from the page number and the source's
        // suffix. Problems are thrown as exceptions, and the catch below turns them into an alert.
        const auto setter = [&path, content](const QVHPageEntryRef& page) {
            const QUrl folder = content->tmpFilesFolderURL();
            if (folder.isEmpty()) throw std::runtime_error("the content has no folder for its page files");
            const QUrl destination =
                QVHPageEntry::tmpSaveFileURL(page->pageNumber(), folder, QFileInfo(path).suffix());
            QVHFileManager::ensureFolderExistsOfFileURL(destination);
            // Only a regular file that is a JPEG by its content, copied and never moved; a stale file
            // of this page number from an earlier run is replaced.
            if (!isJpegType(path)) throw std::runtime_error("not a JPEG file");
            // The file is cleared away only after the type check, so a source that is refused
            // leaves an existing file untouched.
            const std::string target = QFile::encodeName(qvh::pathOfURL(destination)).toStdString();
            qv::fs::removeFile(target);
            if (const qv::fs::Error e = qv::fs::copyFile(QFile::encodeName(path).toStdString(), target))
                throw std::runtime_error(e.message());
            page->representedNew()->setFileURL(qvh::fileURLWithPath(qvh::pathOfURL(destination), false));
            page->representedNew()->setFileType(QVHFileType(2));
        };
        QVHPageEntryRef page;
        try {
            page = collection->createPageEntry(running, setter);
        } catch (const std::exception& error) {
            QVH_NOTICE(QString::fromUtf8(error.what()), path);
            failed = true;
            const auto alert =
                alertMessage(QStringLiteral("IDS_APP_NAME"), QStringLiteral("IDS_MESSAGE_FAIL_CREATEPAGE"),
                             std::nullopt, MessageBtn::ok);
            if (MainWindowController* window = getMainWindow(); alert && window) {
                // The alert is answered later, when the sidebar may be gone. The list of created
                // pages is shared, so it outlives this call and also holds pages made after the
                // failure.
                QPointer<SidebarViewController> self(this);
                qv::appkit::AlertPresenter::current().showSheet(window, *alert, [self, created, row](int) {
                    if (!self) return;
                    for (size_t i = 0; i < created->size(); ++i)
                        self->removePageEntry((*created)[i], row + int(i));
                });
            }
            continue;
        }
        if (!page) continue;
        ++running;
        created->push_back(page);
        const int at = running - 1;
        registerUndo([this, page, at] { removePageEntry(page, at); },
                     [this, page, at] { insertPageEntry(page, at); });
    }
    if (failed) return false;
    reloadData();
    // Looks up where the first new page really is instead of relying on the requested row.
    if (!created->empty())
        if (const auto at = collection ? collection->index(created->front()) : std::nullopt)
            selectRow(int(*at));
    enableSaveContentBtn();
    return true;
}

// The caller receives a new object, or null when there is no page or no file behind it. It carries
// the file's URL, so other programs can take the drag as well.
QMimeData* SidebarViewController::pasteboardWriterForRow(int row) const {
    if (!collection) return nullptr;
    const QVHPageEntryRef page = collection->pageEntry(row);
    const QUrl url = page ? page->getFileURL() : QUrl();
    if (url.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(qvh::pathOfURL(url))});
    return data;
}

void SidebarViewController::copyPageEntry() {
    if (!collection) return;
    std::set<qint64> rows;
    for (const QModelIndex& i : table_->selectionModel()->selectedRows())
        rows.insert(i.row());
    QList<QUrl> urls;
    for (const QVHPageEntryRef& page : collection->pageEntries(rows))
        if (const QUrl url = page->getFileURL(); !url.isEmpty())
            urls << QUrl::fromLocalFile(qvh::pathOfURL(url));
    auto* data = new QMimeData;
    data->setUrls(urls);
    // The clipboard takes ownership of the data, so it isn't deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void SidebarViewController::pastePageEntry() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasUrls()) return;
    // New pages go below the selected one, or to the top when nothing is selected.
    creatNewPageEntry(pathsOf(data), selectedRow() + 1);
}

bool SidebarViewController::validateBeforePaste() const {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasUrls()) return false;
    const QStringList paths = pathsOf(data);
    // Only the first file decides whether paste is offered. Any later file that isn't a JPEG is
    // caught one by one in creatNewPageEntry().
    return !paths.isEmpty() && isJpegType(paths.first());
}

void SidebarViewController::setFileChooser(FileChooser chooser) {
    fileChooser() = std::move(chooser);
}

void SidebarViewController::insertFromOpenPanel() {
    MainWindowController* window = getMainWindow();
    if (!window) return;
    QPointer<SidebarViewController> self(this);
    // Runs after the user has chosen, so the insertion follows the row selected at that moment,
    // not the one selected when the panel opened. The sidebar may have been destroyed meanwhile.
    auto done = [self](const QStringList& chosen) {
        if (!self || chosen.isEmpty()) return;
        self->creatNewPageEntry(jpegPaths(chosen), self->selectedRow() + 1);
    };
    if (fileChooser()) return fileChooser()(window, done);
    auto* panel = new QFileDialog(window);
    panel->setFileMode(QFileDialog::ExistingFiles);
    panel->setNameFilter(QStringLiteral("JPEG (*.jpg *.jpeg *.jpe *.JPG *.JPEG *.jp2 *.j2k)"));
    panel->setWindowModality(Qt::WindowModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(panel, &QFileDialog::filesSelected, window, done);
    // open() returns at once, and the result arrives through filesSelected. The panel deletes
    // itself when closed.
    panel->open();
}

int SidebarViewController::validateDrop(const QMimeData* data, bool fromThisTable) {
    if (fromThisTable) return 16;
    if (data && data->hasUrls()) {
        // One JPEG among the files is enough to accept the drag; acceptDrop() then leaves out the
        // others.
        if (!jpegPaths(pathsOf(data)).isEmpty()) return 1;
    }
    return 8;
}

bool SidebarViewController::acceptDrop(const QMimeData* data, bool fromThisTable, int row) {
    if (fromThisTable) {
        if (!itemIndexBeingDragged) return true;
        // A page dropped on the gap directly above itself would stay where it is, so the drop is
        // refused and no undo step arises.
        if (*itemIndexBeingDragged == row) return false;
        movePageEntry(*itemIndexBeingDragged, row);
        return true;
    }
    const QStringList paths = jpegPaths(pathsOf(data));
    // Reports false when no JPEG is among the files or when one of them couldn't be added.
    return !paths.isEmpty() && creatNewPageEntry(paths, row);
}

bool SidebarViewController::respondsToCommand(const QString& command) const {
    static const QStringList commands{"copy:", "paste:", "delete:", "undo:", "redo:", "save:", "insert:"};
    return commands.contains(command);
}

void SidebarViewController::performCommand(const QString& command) {
    if (command == QLatin1String("copy:")) return copyPageEntry();
    if (command == QLatin1String("paste:")) return pastePageEntry();
    if (command == QLatin1String("delete:")) return removePageEntry();
    if (command == QLatin1String("undo:")) return undo_->undo();
    if (command == QLatin1String("redo:")) return undo_->redo();
    if (command == QLatin1String("insert:")) return insertFromOpenPanel();
    // Saving needs both the collection and the send-info that names the results folder. An unknown
    // command also ends up here and does nothing.
    if (command == QLatin1String("save:") && collection && sendInfo)
        needSaveContent(collection, sendInfo->tempResultsFolder());
}

bool SidebarViewController::validateCommand(const QString& command, QAction*) {
    if (command == QLatin1String("paste:")) return validateBeforePaste();
    // At least two pages are needed, so this command can't empty the collection.
    if (command == QLatin1String("delete:")) return model_->rowCount() >= 2;
    if (command == QLatin1String("undo:")) return undo_->canUndo();
    if (command == QLatin1String("redo:")) return undo_->canRedo();
    if (command == QLatin1String("save:")) return collection && collection->hasChangedPages();
    return true;
}

} // namespace qv::jpegeditor
