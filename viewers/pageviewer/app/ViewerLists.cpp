// The file list (documents of a folder, of organizer paths or of the home application's hand-over)
// and the page list of a multi-page document, each with one background thumbnail worker.

#include "Viewer.h"

#include "qv/pageviewer/FileRules.h"
#include "qv/pageviewer/ImageInfo.h"
#include "qv/pageviewer/JpegCollection.h"
#include "qv/pageviewer/JpegFile.h"
#include "qv/pageviewer/ViewerMessages.h"
#include "qv/pageviewer/ViewerServices.h"

#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace qv::pageviewer {

namespace {

constexpr int kThumb = 84;

QImage unsupportedIcon(const QString& type, int shownKind) {
    const bool pdf = QVPMFileController::supportUTIs(kKindPdf).contains(type.toLower()) ||
                     (!QVPMFileController::supportUTIs(kKindJpeg).contains(type.toLower()) && shownKind == 1);
    QImage icon(kThumb, kThumb, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 150, 150), 2));
    p.setBrush(QColor(245, 245, 245));
    p.drawRoundedRect(QRectF(14, 6, 56, 72), 4, 4);
    p.setPen(QColor(120, 120, 120));
    QFont f = p.font();
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(14, 6, 56, 72), Qt::AlignCenter, pdf ? QStringLiteral("PDF") : QStringLiteral("JPG"));
    p.setPen(QPen(QColor(200, 60, 60), 3));
    p.drawLine(20, 70, 64, 14);
    return icon;
}

QString entryPath(const QVariantMap& e) {
    return e.value(QLatin1String(QVPM_KEY_FILE_URL)).toString();
}

QVPMFileRef documentOf(const QVariantMap& entry) {
    if (QVPMFileRef d = QVPMFile::qvpmFileForDazu(entry)) return d;
    return QVPMFileController::newQVPMFILE(entry);
}

MergeCandidate candidateOf(QVPMFile* d) {
    MergeCandidate c;
    c.documentClass = dynamic_cast<QVPMJpegFile*>(d)         ? 0
                      : dynamic_cast<QVPMPdfFile*>(d)        ? 1
                      : dynamic_cast<QVPMJpegCollection*>(d) ? 2
                                                             : -1;
    c.supported = d->isSupportFile(nullptr);
    c.contentCreator = d->contentCreator();
    c.pageSizeMm = d->pageSize(kUnitMillimetre);
    return c;
}

} // namespace

// ---- file list ----

QVPMFileListController::QVPMFileListController(QVPMMainWindowController* main) : main_(main) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* segments = new QHBoxLayout;
    segJpg_ = new QToolButton(this);
    segPdf_ = new QToolButton(this);
    segJpg_->setText(QStringLiteral("JPEG"));
    segPdf_->setText(QStringLiteral("PDF"));
    segJpg_->setToolTip(qv::strings::localizedString("IDS_TOOLTIP_SEGMENT_JPG"));
    segPdf_->setToolTip(qv::strings::localizedString("IDS_TOOLTIP_SEGMENT_PDF"));
    for (QToolButton* b : {segJpg_, segPdf_}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        segments->addWidget(b);
    }
    segments->setSpacing(0);
    segPdf_->setChecked(true);
    layout->addLayout(segments);
    table_ = new QVPMCommonTableView(this);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->beforeEvent = [this] { msgClicked_ = 0; };
    table_->useListBackground();
    layout->addWidget(table_, 1);
    redraw_ = new QTimer(this);
    redraw_->setInterval(50);
    connect(redraw_, &QTimer::timeout, this, [this] {
        QSet<int> rows;
        QList<QVariantMap> entries;
        {
            std::lock_guard g(lock_);
            rows.swap(freshRows_);
            entries = shown();
        }
        for (int row : rows)
            if (QTableWidgetItem* item = table_->item(row, 0); item && row < entries.size())
                item->setIcon(QPixmap::fromImage(rowImage(entries.at(row))));
        if (rows.isEmpty() && !running_) redraw_->stop();
    });
    connect(segJpg_, &QToolButton::clicked, this, [this] { showKind(0); });
    connect(segPdf_, &QToolButton::clicked, this, [this] { showKind(1); });
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
}

QVPMFileListController::~QVPMFileListController() {
    stopThread();
}

QVHSendInfoRef QVPMFileListController::sendInfo() const {
    std::lock_guard g(lock_);
    return sendInfo_;
}

void QVPMFileListController::initUI() {
    auto* pages = main_->pageListViewController();
    if (pages->qvpmCollection()) pages->setCurrentCollection(nullptr);
    main_->initSplitViewIsDisplay(false);
    pages->setPageListEnable(false);
    main_->imagePreviewController()->setPreviewWithImageInfo(nullptr);
}

void QVPMFileListController::setCurrentDirectory(const QString& folder) {
    initUI();
    directory_ = folder;
    organizer_.clear();
    beginProcessing();
    updateDisplayFileData(true);
}

void QVPMFileListController::setFilesPathFromOrganizer(const QStringList& paths) {
    initUI();
    directory_.clear();
    if (paths.isEmpty()) return;
    organizer_ = paths;
    directory_ = QFileInfo(paths.first()).absolutePath();
    if (main_->isMinimized()) main_->showNormal();
    if (main_->currentDisplayMode() == 2) main_->mergeImage(false);
    beginProcessing();
    updateDisplayFileData(true);
}

void QVPMFileListController::updateContentsFromDazu(const QVHSendInfoRef& info) {
    initUI();
    dataFromType_ = 2;
    {
        std::lock_guard g(lock_);
        sendInfo_ = info;
    }
    directory_ = info && !info->contents().empty() && info->contents().front()
                     ? info->contents().front()->folderURL().toLocalFile()
                     : QString();
    if (main_->isMinimized()) main_->showNormal();
    if (main_->currentDisplayMode() == 2) main_->mergeImage(false);
    beginProcessing();
    updateDisplayFileData(true);
}

void QVPMFileListController::stopThread() {
    // The lock is not held while waiting: the worker takes it for each thumbnail.
    stop_ = true;
    if (worker_.joinable()) worker_.join();
    stop_ = false;
    std::lock_guard g(lock_);
    freshRows_.clear();
}

void QVPMFileListController::beginProcessing() {
    haveFiles_ = true;
    stopThread();
    std::optional<QVPMFileController::Listing> listing;
    if (dataFromType_ == 2) {
        const QVHSendInfoRef info = sendInfo();
        if (!info) {
            std::lock_guard g(lock_);
            jpg_.clear();
            pdf_.clear();
            reload();
            return;
        }
        // The handed-over contents: each gets its own working folder (the home application's
        // records name none), in which what the viewer makes for it is kept, and names its document
        // (a PDF file, a JPEG file or a JPEG collection, listed with the JPEG files).
        std::vector<QVHContentInfoRef> records = info->contents();
        const auto l = QVPMCollection::fileEntriesFrom(
            QList<QVHContentInfoRef>(records.begin(), records.end()),
            QVPMFileController::supportUTIs(kKindJpeg), QVPMFileController::supportUTIs(kKindPdf));
        if (l) listing = QVPMFileController::Listing{{kKindJpeg, l->value(0)}, {kKindPdf, l->value(1)}};
    } else if (!organizer_.isEmpty()) {
        listing = QVPMFileController::newFilePaths(organizer_, {0, 1});
    } else {
        listing = QVPMFileController::newFileEntrys(directory_, {0, 1});
    }
    {
        std::lock_guard g(lock_);
        jpg_ = listing ? listing->value(kKindJpeg) : QList<QVariantMap>();
        pdf_ = listing ? listing->value(kKindPdf) : QList<QVariantMap>();
    }
    setSwitchButtonState();
    reload();
    running_ = true;
    worker_ = std::thread([this] {
        threadFunc();
        running_ = false;
    });
    redraw_->start();
}

void QVPMFileListController::threadFunc() {
    QSet<int> done[2];
    qvpmLog(kLogInfo, QStringLiteral("thumbnail thread started"));
    for (;;) {
        if (stop_) {
            qvpmLog(kLogInfo, QStringLiteral("------------Stop thread!!!!-----------"));
            break;
        }
        int kind = displayType_;
        QVariantMap entry;
        int row = -1;
        {
            std::lock_guard g(lock_);
            const int sizes[2] = {int(jpg_.size()), int(pdf_.size())};
            if (done[0].size() >= sizes[0] && done[1].size() >= sizes[1]) break;
            if (done[kind].size() >= sizes[kind]) kind = 1 - kind;
            const QList<QVariantMap>& list = kind == 0 ? jpg_ : pdf_;
            // The rows in view first, when the list is the one shown.
            const int first = kind == displayType_ ? table_->firstRowInView() : 0;
            row = nextUnfinishedRow(first < list.size() ? first : 0, int(list.size()), done[kind]);
            if (row >= 0) entry = list.at(row);
        }
        if (row < 0) break;
        // The thumbnail is drawn outside the lock; the entry is put back only when it is still the same file.
        QVariantMap made = entry;
        made.insert(QLatin1String(QVPM_KEY_FILE_IS_SUPPORT), false);
        if (const QVPMFileRef d = documentOf(entry); d && d->isSupportFile(nullptr)) {
            const QImage thumb = d->newThumbnailImage(kThumb);
            if (!thumb.isNull()) {
                made.insert(QLatin1String(QVPM_KEY_FILE_IS_SUPPORT), true);
                made.insert(QLatin1String(QVPM_KEY_FILE_THUMNAIL_IMAGE), thumb);
            }
        }
        {
            std::lock_guard g(lock_);
            QList<QVariantMap>& list = kind == 0 ? jpg_ : pdf_;
            if (row < list.size() && entryPath(list.at(row)) == entryPath(entry)) list[row] = made;
            done[kind].insert(row);
        }
        {
            // The main thread's timer redraws the rows the worker finished.
            std::lock_guard g(lock_);
            if (kind == displayType_) freshRows_.insert(row);
        }
    }
    qvpmLog(kLogInfo, QStringLiteral("--------------Thread ended.---------------"));
}

QImage QVPMFileListController::rowImage(const QVariantMap& e) const {
    const QImage thumb = e.value(QLatin1String(QVPM_KEY_FILE_THUMNAIL_IMAGE)).value<QImage>();
    if (!thumb.isNull()) return thumb;
    return unsupportedIcon(e.value(QLatin1String(QVPM_KEY_FILE_TYPE)).toString(), displayType_);
}

void QVPMFileListController::reload() {
    const QSignalBlocker block(table_);
    const QList<QVariantMap> entries = shownEntries();
    table_->setRowCount(int(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        const QVariantMap& e = entries.at(i);
        QString title;
        if (const auto c = e.value(QLatin1String(QVPM_KEY_FILE_CONTENT)).value<QVHContentInfoRef>())
            title = c->title();
        if (title.isEmpty())
            title =
                QFileInfo(e.value(QLatin1String(QVPM_KEY_FILE_DISPLAY_TITLE)).toString()).completeBaseName();
        if (title.isEmpty()) title = qv::strings::localizedString("IDS_TITLE_NO_FILE_NAME");
        auto* item = new QTableWidgetItem(QPixmap::fromImage(rowImage(e)), title);
        item->setToolTip(title);
        table_->setItem(i, 0, item);
    }
    table_->noteFirstRowInView();
}

QList<QVariantMap> QVPMFileListController::shownEntries() const {
    std::lock_guard g(lock_);
    return shown();
}

void QVPMFileListController::setSwitchButtonState() {
    if (dataFromType_ != 2 && organizer_.isEmpty()) {
        segJpg_->setEnabled(true);
        segPdf_->setEnabled(true);
        return;
    }
    const bool hasJpg = !jpg_.isEmpty(), hasPdf = !pdf_.isEmpty();
    segJpg_->setEnabled(hasJpg && hasPdf);
    segPdf_->setEnabled(hasJpg && hasPdf);
    if (!(hasJpg && hasPdf)) {
        displayType_ = hasJpg ? 0 : 1;
        (displayType_ == 0 ? segJpg_ : segPdf_)->setChecked(true);
    }
}

void QVPMFileListController::updateDisplayFileData(bool select) {
    initUI();
    reload();
    if (select && table_->rowCount() > 0) {
        selectRow(0);
        table_->scrollToTop();
    }
}

void QVPMFileListController::showKind(int kind) {
    if (kind == displayType_) return;
    bool saved = false;
    if (!main_->guardUnsavedPages(&saved)) {
        (displayType_ == 0 ? segJpg_ : segPdf_)->setChecked(true);
        return;
    }
    displayType_ = kind;
    (kind == 0 ? segJpg_ : segPdf_)->setChecked(true);
    updateDisplayFileData(true);
}

void QVPMFileListController::selectRow(int row) {
    {
        const QSignalBlocker block(table_);
        table_->clearSelection();
        table_->selectRow(row);
        table_->setCurrentCell(row, 0, QItemSelectionModel::NoUpdate);
    }
    lastRow_ = row;
    table_->scrollToItem(table_->item(row, 0));
    updateCurrentSelectedData(false);
}

bool QVPMFileListController::shouldSelectRow(int row) {
    auto* pages = main_->pageListViewController();
    const QVPMPageDocumentRef shownDoc = pages->qvpmCollection();
    const QList<QVariantMap> entries = shownEntries();
    if (!shownDoc || row < 0 || row >= entries.size()) return true;
    if (entryPath(entries.at(row)) == shownDoc->fileUrl()) return true;
    if (msgClicked_ == 1) return false;
    if (msgClicked_ != 0 || !shownDoc->hasUnSavedPages()) return true;
    const int answer = QVPMMessage::ShowQVPMFileChangeMessage();
    if (answer == 1002) {
        msgClicked_ = 2;
        return true;
    }
    if (answer == 1001) {
        msgClicked_ = 1;
        pages->pageTableView()->setFocus();
        return false;
    }
    main_->saveMergedPage();
    // A save that was cancelled or failed keeps the merged pages, and the row stays.
    if (pages->hasNewPage()) {
        msgClicked_ = 1;
        pages->pageTableView()->setFocus();
        return false;
    }
    msgClicked_ = 3;
    return true;
}

void QVPMFileListController::selectionChanged() {
    if (inSelection_) return;
    inSelection_ = true;
    QList<int> rows;
    for (const QModelIndex& i : table_->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    const int clicked = table_->currentRow();
    // Guard: a change of document while the page list has unsaved pages asks first.
    const bool leaves = !rows.contains(lastRow_) || rows.size() == 1;
    if (leaves && clicked != lastRow_ && !shouldSelectRow(clicked)) {
        const QSignalBlocker block(table_);
        table_->clearSelection();
        if (lastRow_ >= 0) table_->selectRow(lastRow_);
        inSelection_ = false;
        return;
    }
    if (rows.isEmpty() && lastRow_ >= 0 && lastRow_ < table_->rowCount()) {
        // The selection is never empty while rows exist.
        const QSignalBlocker block(table_);
        table_->selectRow(lastRow_);
        inSelection_ = false;
        return;
    }
    if (rows.size() > 2) {
        // A third row leaves only the clicked one selected.
        const QSignalBlocker block(table_);
        table_->clearSelection();
        table_->selectRow(clicked);
    }
    lastRow_ = clicked;
    updateCurrentSelectedData(false);
    inSelection_ = false;
}

QList<QVariantMap> QVPMFileListController::selectedFileEntrys() const {
    QList<int> rows;
    for (const QModelIndex& i : table_->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    const QList<QVariantMap> entries = shownEntries();
    QList<QVariantMap> out;
    for (int r : rows)
        if (r < entries.size()) out << entries.at(r);
    return out;
}

void QVPMFileListController::updateCurrentSelectedData(bool skipCheck) {
    const int row = table_->currentRow();
    const QList<QVariantMap> entries = shownEntries();
    const int selected = int(table_->selectionModel()->selectedRows().size());
    if (row < 0 || row >= entries.size() || selected == 0) {
        initUI();
        return;
    }
    if (!skipCheck && checkSelectedFileChanged(2) == -6003) return;
    const QVariantMap entry = shownEntries().value(row);
    const QVPMFileRef d = documentOf(entry);
    if (!entry.value(QLatin1String(QVPM_KEY_FILE_IS_SUPPORT), true).toBool() || !d ||
        !d->isSupportFile(nullptr)) {
        initUI();
        return;
    }
    if (d->isMultiImage()) {
        if (selected < 2) {
            main_->initSplitViewIsDisplay(true);
            main_->pageListViewController()->setPageListEnable(true);
            main_->pageListViewController()->setCurrentCollection(d);
        } else {
            QTimer::singleShot(0, this, [this, row] { selectRow(row); });
        }
        return;
    }
    if (selected == 2) {
        for (const QVariantMap& other : selectedFileEntrys()) {
            if (entryPath(other) == entryPath(entry)) continue;
            const QVPMFileRef o = documentOf(other);
            if (o && o->isMultiImage()) {
                QTimer::singleShot(0, this, [this, row] { selectRow(row); });
                return;
            }
        }
    }
    initUI();
    const QVariantMap info = d->copyImageInfoDicForPreview();
    main_->imagePreviewController()->setPreviewWithImageInfo(&info);
}

int QVPMFileListController::checkSelectedFileChangedForThreadSafe(int mode) {
    return checkSelectedFileChanged(mode);
}

int QVPMFileListController::checkSelectedFileChanged(int mode) {
    if (dataFromType_ != 2 && (directory_.isEmpty() || !QFileInfo(directory_).isDir())) {
        if (directory_.isEmpty() && organizer_.isEmpty()) return -1;
        QVPMMessage::ShowQVPMErrorMessage(qv::strings::localizedString("IDS_MSG_ERR_TITLE_0024"), 24);
        directory_.clear();
        QTimer::singleShot(0, this, [this] { setCurrentDirectory(QString()); });
        return -6003;
    }
    QList<int> rows;
    for (const QModelIndex& i : table_->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    if (mode == 2) rows = {table_->currentRow()};
    if (rows.isEmpty() || rows.first() < 0) return -1;
    if (mode != 2) rows = {rows.first(), rows.last()};
    int changedRow = -1;
    std::lock_guard g(lock_);
    QList<QVariantMap>& list = shown();
    for (int r : rows) {
        if (r >= list.size()) continue;
        const QVariantMap& e = list.at(r);
        int status = getFileChangedStatus(
            entryPath(e), e.value(QLatin1String(QVPM_KEY_FILE_MODIFICATION_DATE)).toDateTime(),
            e.value(QLatin1String(QVPM_KEY_FILE_NUMBER)));
        if (status == 0 &&
            QFileInfo(entryPath(e)).size() != e.value(QLatin1String(QVPM_KEY_FILE_FILE_SIZE)).toLongLong())
            status = 1;
        // The page files of a shown collection are checked too: a page rewritten or gone.
        if (status == 0 && mode == 2)
            if (const QVPMPageDocumentRef shownDoc = main_->pageListViewController()->qvpmCollection();
                shownDoc && shownDoc->isCollection() && shownDoc->fileUrl() == entryPath(e))
                status = shownDoc->checkFileStatus();
        if (status == 0) continue;
        QVariantMap rebuilt = e;
        if (status == 1) {
            if (const QVPMFileRef d = documentOf(e)) {
                rebuilt = d->fileEntry();
                if (e.contains(QLatin1String(QVPM_KEY_FILE_CONTENT)))
                    rebuilt.insert(QLatin1String(QVPM_KEY_FILE_CONTENT),
                                   e.value(QLatin1String(QVPM_KEY_FILE_CONTENT)));
                const bool ok = d->isSupportFile(nullptr);
                rebuilt.insert(QLatin1String(QVPM_KEY_FILE_IS_SUPPORT), ok);
                if (ok)
                    rebuilt.insert(QLatin1String(QVPM_KEY_FILE_THUMNAIL_IMAGE), d->newThumbnailImage(kThumb));
                else
                    rebuilt.remove(QLatin1String(QVPM_KEY_FILE_THUMNAIL_IMAGE));
            }
        } else {
            rebuilt.insert(QLatin1String(QVPM_KEY_FILE_IS_SUPPORT), false);
            rebuilt.remove(QLatin1String(QVPM_KEY_FILE_THUMNAIL_IMAGE));
        }
        list[r] = rebuilt;
        if (changedRow < 0 || r == table_->currentRow()) changedRow = r;
    }
    if (changedRow >= 0) {
        const QVariantMap e = list.at(changedRow);
        QTimer::singleShot(0, this, [this, changedRow] {
            const QList<QVariantMap> entries = shownEntries();
            if (QTableWidgetItem* item = table_->item(changedRow, 0); item && changedRow < entries.size())
                item->setIcon(QPixmap::fromImage(rowImage(entries.at(changedRow))));
        });
        QTimer::singleShot(0, this, [] {
            QVPMMessage::ShowQVPMErrorMessage(qv::strings::localizedString("IDS_MSG_ERR_TITLE_0021"), 21);
        });
    }
    return changedRow;
}

void QVPMFileListController::refreshSelectedData(int row) {
    if (row < 0 || row != table_->currentRow()) return;
    updateCurrentSelectedData(true);
}

std::optional<QList<QVariantMap>> QVPMFileListController::selectionEntrysForMerging() const {
    const QList<QVariantMap> entries = selectedFileEntrys();
    if (entries.size() != 2) return std::nullopt;
    for (const QVariantMap& e : entries)
        if (!isNumberValue(e.value(QLatin1String(QVPM_KEY_FILE_IS_SUPPORT))) ||
            !e.value(QLatin1String(QVPM_KEY_FILE_IS_SUPPORT)).toBool())
            return std::nullopt;
    return entries;
}

bool QVPMFileListController::isCanDoMergeOperation() {
    const auto entries = selectionEntrysForMerging();
    auto refuse = [] {
        QVPMMessage::ShowQVPMErrorMessage(qv::strings::localizedString("IDS_MSG_ERR_TITLE_0016"), 16);
        return false;
    };
    if (!entries) return refuse();
    if (const int row = checkSelectedFileChanged(1); row >= 0 || row == -6003) {
        refreshSelectedData(row);
        return false;
    }
    const QVPMFileRef a = documentOf(entries->at(0)), b = documentOf(entries->at(1));
    if (!a || !b || a->isMultiImage() || b->isMultiImage()) return refuse();
    return true;
}

std::optional<QVariantList> QVPMFileListController::copyMergeImagesInfo() {
    const auto entries = selectionEntrysForMerging();
    if (!entries) return std::nullopt;
    const QVPMFileRef a = documentOf(entries->at(0)), b = documentOf(entries->at(1));
    if (!a || !b) return std::nullopt;
    QVariantMap options;
    int error = 0;
    if (QVPMFileController::canBeMerged(candidateOf(a.get()), candidateOf(b.get()), &options, &error) &&
        error == 0)
        return QVariantList{a->copyImageInfoDicForPreview(), b->copyImageInfoDicForPreview(), options};
    if (error) qvpmLog(kLogError, QStringLiteral("canBeMerged: %1").arg(error));
    return std::nullopt;
}

bool QVPMFileListController::addFileEntry(const QVariantMap& entry) {
    int row = -1;
    {
        std::lock_guard g(lock_);
        QList<QVariantMap>& list = shown();
        for (int i = 0; i < list.size(); ++i)
            if (entryPath(list.at(i)) == entryPath(entry)) row = i;
        if (row >= 0)
            list[row] = entry;
        else {
            list.append(entry);
            row = int(list.size()) - 1;
        }
    }
    main_->pageListViewController()->setCurrentCollection(nullptr);
    reload();
    selectRow(row);
    return true;
}

bool QVPMFileListController::replaceFileEntries(const QList<QVariantMap>& old, const QVariantMap& entry) {
    if (old.isEmpty()) return false;
    int row = -1;
    {
        std::lock_guard g(lock_);
        QList<QVariantMap>& list = shown();
        int at = -1;
        for (int i = 0; i < list.size() && at < 0; ++i)
            if (entryPath(list.at(i)) == entryPath(entry)) at = i;
        for (int i = 0; i < list.size() && at < 0; ++i)
            if (entryPath(list.at(i)) == entryPath(old.first())) at = i;
        if (at >= 0)
            list[at] = entry;
        else
            list.append(entry);
        for (const QVariantMap& o : old) {
            if (entryPath(o) == entryPath(entry)) continue;
            for (int i = int(list.size()) - 1; i >= 0; --i)
                if (entryPath(list.at(i)) == entryPath(o)) list.removeAt(i);
        }
        for (int i = 0; i < list.size(); ++i)
            if (entryPath(list.at(i)) == entryPath(entry)) row = i;
    }
    reload();
    if (row >= 0) selectRow(row);
    return row >= 0;
}

void QVPMFileListController::setFileListEnable(bool enable) {
    segJpg_->setEnabled(
        enable && (dataFromType_ != 2 && organizer_.isEmpty() ? true : !jpg_.isEmpty() && !pdf_.isEmpty()));
    segPdf_->setEnabled(segJpg_->isEnabled());
    table_->SetEnable(enable);
}

void QVPMFileListController::nextfile() {
    const int row = table_->currentRow();
    if (row + 1 < table_->rowCount()) selectRow(row + 1);
}

bool QVPMFileListController::hasNeighbourFile(int direction) const {
    const int row = table_->currentRow();
    return direction == 1 ? row >= 0 && row + 1 < table_->rowCount() : row > 0;
}

void QVPMFileListController::prefile() {
    const int row = table_->currentRow();
    if (row > 0) selectRow(row - 1);
}

int QVPMFileListController::getBtnStatus() const {
    const int rows = table_->rowCount();
    const int selected = int(table_->selectionModel()->selectedRows().size());
    if (rows == 0 || selected > 1) return 0;
    if (rows == 1) return main_->getPageListViewStatus() ? 17 : 0;
    const int row = table_->currentRow();
    if (row <= 0) return 1;
    if (row >= rows - 1) return 2;
    return 3;
}

// ---- page list ----

QVPMPageListController::QVPMPageListController(QVPMMainWindowController* main) : main_(main) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    table_ = new QVPMCommonTableView(this);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->useListBackground();
    layout->addWidget(table_, 1);
    auto* buttons = new QHBoxLayout;
    undo_ = new QPushButton(qv::strings::localizedString("IDS_BUTTON_UNDO_MERGE"), this);
    save_ = new QPushButton(qv::strings::localizedString("IDS_BUTTON_SAVE"), this);
    buttons->addWidget(undo_);
    buttons->addWidget(save_);
    layout->addLayout(buttons);
    redraw_ = new QTimer(this);
    redraw_->setInterval(50);
    connect(redraw_, &QTimer::timeout, this, [this] {
        QMap<int, QImage> made;
        {
            std::lock_guard g(lock_);
            made.swap(thumbs_);
        }
        for (auto it = made.cbegin(); it != made.cend(); ++it)
            if (QTableWidgetItem* item = table_->item(it.key(), 0))
                item->setIcon(QPixmap::fromImage(it.value()));
        if (made.isEmpty() && !running_) redraw_->stop();
    });
    // Down on the last page goes on to the next file, Up on the first to the previous one.
    table_->takeKey = [this](int key) {
        const int row = table_->currentRow();
        if (key == Qt::Key_Down && row + 1 >= table_->rowCount())
            main_->imagePreviewController()->changeSelectionShouldShowSavePageMessage(1);
        else if (key == Qt::Key_Up && row <= 0)
            main_->imagePreviewController()->changeSelectionShouldShowSavePageMessage(0);
        else
            return false;
        return true;
    };
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    connect(save_, &QPushButton::clicked, this, [this] { main_->saveMergedPage(); });
    connect(undo_, &QPushButton::clicked, this, [this] { undo(); });
    // The undo key of the window undoes the merge as the button does, while the button is on.
    auto* undoKey = new QShortcut(QKeySequence::Undo, main_);
    connect(undoKey, &QShortcut::activated, this, [this] {
        if (undo_->isEnabled() && undo_->isVisible()) undo();
    });
    updateButtons();
}

QVPMPageListController::~QVPMPageListController() {
    stopThread();
}

void QVPMPageListController::stopThread() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
    stop_ = false;
    std::lock_guard g(lock_);
    thumbs_.clear();
}

void QVPMPageListController::setCurrentCollection(const QVPMFileRef& document) {
    stopThread();
    // A document shown again keeps its object: its merges and undo record live there.
    if (!document)
        doc_ = nullptr;
    else if (!doc_ || doc_->file() != document)
        doc_ = QVPMPageDocument::of(document);
    reload();
    if (doc_ && table_->rowCount() > 0) table_->selectRow(0);
    if (!doc_) return;
    // Thumbnails of every page, drawn by one worker; the page entries are read under the lock.
    const QVPMPageDocumentRef doc = doc_;
    redraw_->start();
    running_ = true;
    worker_ = std::thread([this, doc] {
        QList<QVariantMap> pages;
        {
            std::lock_guard g(lock_);
            pages = doc->pageEntrys();
        }
        // The file's own pages are drawn with a document of the worker's own, so that the main
        // thread never waits for a thumbnail; a merged page not yet saved is drawn by the shown one.
        const QVPMPageDocumentRef own = doc->copyForThumbnails();
        // One page a step, beginning with the rows in view.
        QSet<int> done;
        const int count = int(pages.size());
        while (!stop_) {
            const int first = table_->firstRowInView();
            const int i = nextUnfinishedRow(first < count ? first : 0, count, done);
            if (i < 0) break;
            QImage thumb;
            if (own && !pages[i].value(QLatin1String(QVPM_KEY_PAGE_IS_UNSAVED)).toBool()) {
                thumb = own->pageThumbnail(kThumb, pages[i]);
            } else {
                std::lock_guard g(lock_);
                thumb = doc->pageThumbnail(kThumb, pages[i]);
            }
            done.insert(i);
            std::lock_guard g(lock_);
            thumbs_.insert(i, thumb);
        }
        if (stop_) qvpmLog(kLogInfo, QStringLiteral("Stop thread!!!!"));
        qvpmLog(kLogInfo, QStringLiteral("--------------Page Thread ended.---------------"));
        running_ = false;
    });
}

void QVPMPageListController::reload() {
    const QSignalBlocker block(table_);
    const QList<QVariantMap> pages = doc_ ? doc_->pageEntrys() : QList<QVariantMap>();
    table_->setRowCount(int(pages.size()));
    for (int i = 0; i < pages.size(); ++i) {
        const QImage thumb = pages[i].value(QLatin1String(QVPM_KEY_PAGE_THUMNAIL_IMAGE)).value<QImage>();
        // Page numbers in the Arabic interface take the locale's digits.
        auto* item = new QTableWidgetItem(isArabicInterface() ? qv::appkit::arabicNumberToIndiaNumber(i + 1)
                                                              : QString::number(i + 1));
        if (!thumb.isNull()) item->setIcon(QPixmap::fromImage(thumb));
        table_->setItem(i, 0, item);
    }
    table_->noteFirstRowInView();
    updateButtons();
}

void QVPMPageListController::setPageListEnable(bool enable) {
    table_->SetEnable(enable);
    save_->setEnabled(enable && hasNewPage());
    undo_->setEnabled(enable && doc_ && doc_->currentUndoPageInfo().has_value());
}

void QVPMPageListController::updateButtons() {
    save_->setEnabled(table_->isEnable() && hasNewPage());
    undo_->setEnabled(table_->isEnable() && doc_ && doc_->currentUndoPageInfo().has_value());
}

QList<int> QVPMPageListController::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : table_->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void QVPMPageListController::selectionChanged() {
    QList<int> rows = selectedRows();
    if (rows.size() > 2) {
        const QSignalBlocker block(table_);
        table_->clearSelection();
        table_->selectRow(table_->currentRow());
        rows = {table_->currentRow()};
    }
    const int row = table_->currentRow();
    if (!doc_ || row < 0) {
        main_->imagePreviewController()->setPreviewWithImageInfo(nullptr);
        return;
    }
    QVariantMap info;
    {
        std::lock_guard g(lock_);
        if (const auto entry = doc_->pageEntryAtIndex(uint64_t(row))) info = doc_->previewInfo(*entry);
    }
    main_->imagePreviewController()->setPreviewWithImageInfo(&info);
}

bool QVPMPageListController::isCanDoMergeOperation() {
    if (!doc_ || selectedRows().size() != 2) {
        QVPMMessage::ShowQVPMErrorMessage(qv::strings::localizedString("IDS_MSG_ERR_TITLE_0016"), 16);
        return false;
    }
    return true;
}

std::optional<QVariantList> QVPMPageListController::copyMergeImagesInfo() {
    const QList<int> rows = selectedRows();
    if (!doc_ || rows.size() != 2) return std::nullopt;
    std::lock_guard g(lock_);
    const auto a = doc_->pageEntryAtIndex(uint64_t(rows[0])), b = doc_->pageEntryAtIndex(uint64_t(rows[1]));
    if (!a || !b) return std::nullopt;
    QVariantMap options;
    int error = 0;
    if (!doc_->canBeMerged(*a, *b, &options, &error) || error) {
        if (error) qvpmLog(kLogError, QStringLiteral("canBeMerged: %1").arg(error));
        return std::nullopt;
    }
    return QVariantList{doc_->previewInfo(*a), doc_->previewInfo(*b), options};
}

bool QVPMPageListController::addPage(const QVariantMap& options, int* error) {
    const QList<int> rows = selectedRows();
    if (!doc_ || rows.size() != 2) return false;
    bool ok = false;
    {
        std::lock_guard g(lock_);
        const auto a = doc_->pageEntryAtIndex(uint64_t(rows[0])),
                   b = doc_->pageEntryAtIndex(uint64_t(rows[1]));
        ok = a && b && doc_->replacePageEntryByMerge(*a, *b, options, error);
    }
    setCurrentCollection(doc_->file());
    if (ok) table_->selectRow(rows[0]);
    updateButtons();
    return ok;
}

void QVPMPageListController::undo() {
    if (!doc_) return;
    std::optional<QVPMUndoPageInfo> info;
    {
        std::lock_guard g(lock_);
        info = doc_->undo();
    }
    setCurrentCollection(doc_->file());
    if (info) {
        // The two restored pages are selected.
        const QSignalBlocker block(table_);
        table_->clearSelection();
        table_->selectRow(int(info->firstIndex));
        table_->selectionModel()->select(table_->model()->index(int(info->secondIndex), 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    selectionChanged();
    updateButtons();
}

bool QVPMPageListController::nextpage() {
    const int row = table_->currentRow();
    if (row + 1 >= table_->rowCount()) return false;
    table_->clearSelection();
    table_->selectRow(row + 1);
    table_->scrollToItem(table_->item(row + 1, 0));
    if (!table_->hasFocus()) table_->setFocus();
    return true;
}

bool QVPMPageListController::prepage() {
    const int row = table_->currentRow();
    if (row <= 0) return false;
    table_->clearSelection();
    table_->selectRow(row - 1);
    table_->scrollToItem(table_->item(row - 1, 0));
    if (!table_->hasFocus()) table_->setFocus();
    return true;
}

int QVPMPageListController::getBtnStatus() const {
    const int rows = table_->rowCount();
    if (rows == 0 || selectedRows().size() > 1) return 0;
    const int row = table_->currentRow();
    const int files = main_->fileListViewController()->getBtnStatus();
    int status = 0;
    const QVPMFileListController* list = main_->fileListViewController();
    if (row + 1 < rows || ((files & 1) && list->hasNeighbourFile(1))) status |= 1;
    if (row > 0 || ((files & 2) && list->hasNeighbourFile(0))) status |= 2;
    return status;
}

} // namespace qv::pageviewer
