/*
 * Keeps the pages of a document as an ordered list of key/value entries and lets them be checked,
 * merged, undone and saved. QVPMPageEntry gives typed access to one entry, QVPMCollection owns the
 * list, the page numbering and a single undo record, and QVPMJpegCollection adds the work on JPEG
 * files. A merge writes a new temporary page, inserts it after its sources and records both old
 * positions for undo. A save first gathers the page files in a temporary folder as a new content
 * record, which then goes to commitContent. The list is guarded by monitor_ and the undo record by
 * undoQueue_.
 */
#include "qv/pageviewer/JpegCollection.h"

#include "qv/pageviewer/FileRules.h"
#include "qv/pageviewer/ViewerServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <sys/stat.h>

namespace qv::pageviewer {

namespace {

// Returns nothing so that callers can write "return fail(error, code), value" in one statement. A
// null error pointer means that the caller does not want the code.
void fail(int* error, int code) {
    if (error) *error = code;
}

QString pathOf(const QUrl& url) {
    return url.isEmpty() ? QString() : qvh::pathOfURL(url);
}

// Free bytes a save keeps beyond its page files.
constexpr uint64_t kSaveMargin = 524288;

// The stacked-pages mark of a document with several pages.
void drawMultiPageIcon(QPainter& p, const QRect& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(70, 70, 70), 1.5));
    // Drawn from back to front, so that the white sheet at the lower left covers parts of the two
    // grey ones behind it.
    for (int i = 2; i >= 0; --i) {
        const QRectF sheet(r.x() + 4 + 4 * i, r.y() + 12 - 4 * i, 16, 18);
        p.setBrush(i == 0 ? QColor(255, 255, 255) : QColor(225, 225, 225));
        p.drawRect(sheet);
    }
    p.restore();
}

} // namespace

// ---- page entries ----

uint64_t QVPMPageEntry::pageNumber() const {
    // Like the other getters, this yields a default value if the key is absent. Zero cannot be
    // mistaken for a page of the initial list, as numbering there starts at 1.
    return representedObject.value(QLatin1String(QVPM_KEY_PAGE_NUMBER)).toULongLong();
}
QString QVPMPageEntry::representedFile() const {
    return representedObject.value(QLatin1String(QVPM_KEY_PAGE_REPRESENTED_FILE)).toString();
}
bool QVPMPageEntry::isUnsaved() const {
    return representedObject.value(QLatin1String(QVPM_KEY_PAGE_IS_UNSAVED)).toBool();
}
QImage QVPMPageEntry::thumbnail() const {
    return representedObject.value(QLatin1String(QVPM_KEY_PAGE_THUMNAIL_IMAGE)).value<QImage>();
}
QString QVPMPageEntry::pageTmpFile() const {
    return representedObject.value(QLatin1String(QVPM_KEY_PAGE_TEMP_FILE)).toString();
}
QDateTime QVPMPageEntry::tmpFileUpdDate() const {
    return representedObject.value(QLatin1String(QVPM_KEY_PAGE_TEMP_FILE_UPD_DATE)).toDateTime();
}
std::optional<uint64_t> QVPMPageEntry::tmpFileNumber() const {
    const QVariant v = representedObject.value(QLatin1String(QVPM_KEY_PAGE_TEMP_FILE_NUMBER));
    // Absence is reported separately, because 0 would otherwise look like a stored file number.
    if (!v.isValid()) return std::nullopt;
    return v.toULongLong();
}
bool QVPMPageEntry::isSupport() const {
    return representedObject.value(QLatin1String(QVPM_KEY_PAGE_IS_SUPPORT)).toBool();
}
void QVPMPageEntry::setIsSupport(bool value) {
    representedObject.insert(QLatin1String(QVPM_KEY_PAGE_IS_SUPPORT), value);
}
QString QVPMPageEntry::contentMOID() const {
    return representedObject.value(QLatin1String(QVPM_KEY_PAGE_ContentMOID)).toString();
}

// Number, unsaved flag and support flag are stored in every case. The other values get a key only
// when they hold something, so their getters return empty values for the rest.
QVariantMap QVPMPageEntry::newPageEntry(uint64_t pageNumber, const QString& representedFile, bool isUnsaved,
                                        const QImage& thumbnail, const QString& pageTmpFile,
                                        const QDateTime& tmpFileUpdDate,
                                        std::optional<uint64_t> tmpFileNumber, bool isSupport,
                                        const QString& contentMOID) {
    QVariantMap e{{QLatin1String(QVPM_KEY_PAGE_NUMBER), QVariant::fromValue<qulonglong>(pageNumber)},
                  {QLatin1String(QVPM_KEY_PAGE_IS_UNSAVED), isUnsaved},
                  {QLatin1String(QVPM_KEY_PAGE_IS_SUPPORT), isSupport}};
    if (!representedFile.isEmpty()) e.insert(QLatin1String(QVPM_KEY_PAGE_REPRESENTED_FILE), representedFile);
    if (!thumbnail.isNull()) e.insert(QLatin1String(QVPM_KEY_PAGE_THUMNAIL_IMAGE), thumbnail);
    if (!pageTmpFile.isEmpty()) e.insert(QLatin1String(QVPM_KEY_PAGE_TEMP_FILE), pageTmpFile);
    if (tmpFileUpdDate.isValid()) e.insert(QLatin1String(QVPM_KEY_PAGE_TEMP_FILE_UPD_DATE), tmpFileUpdDate);
    if (tmpFileNumber)
        e.insert(QLatin1String(QVPM_KEY_PAGE_TEMP_FILE_NUMBER),
                 QVariant::fromValue<qulonglong>(*tmpFileNumber));
    if (!contentMOID.isEmpty()) e.insert(QLatin1String(QVPM_KEY_PAGE_ContentMOID), contentMOID);
    return e;
}

// An unsaved page lives in its temporary file and a saved one in its represented file. There is no
// fallback from one to the other, so the result is empty if the matching key is missing.
QString QVPMPageEntry::getFileURL() const {
    return isUnsaved() ? pageTmpFile() : representedFile();
}

QVPMJpegFileRef QVPMPageEntry::getQVPMJpegFile() const {
    const QString path = getFileURL();
    return path.isEmpty() ? nullptr : QVPMJpegFile::initWithUrl(path);
}

// An empty path, a failed stat and a directory give no size, which keeps them distinct from an
// empty file of 0 bytes.
std::optional<uint64_t> QVPMPageEntry::getFileSize() const {
    const QString path = getFileURL();
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return std::nullopt;
    return uint64_t(st.st_size);
}

// ---- collection ----

QVPMCollection::QVPMCollection(const QVHContentInfoRef& content)
    : QVPMFile(pathOf(content->contentFileURL())), contentInfo_(content) {
    // Both counters start at the number of subdocuments, which is also the last number that
    // initPageEntries hands out. The next number from incrementPageIndex is therefore new.
    pageCount_ = maxPageIndex_ = uint64_t(content->subDocuments().size());
    appendInfo(QVariant::fromValue(content), QLatin1String(QVPM_KEY_FILE_CONTENT));
    appendInfo(content->title(), QLatin1String(QVPM_KEY_FILE_DISPLAY_TITLE));
    initPageEntries();
}

QVPMCollection::~QVPMCollection() = default;

void QVPMCollection::initPageEntries() {
    std::lock_guard g(monitor_);
    QList<QVariantMap> entries;
    uint64_t number = 0;
    // A null file still takes a number and an entry with no path, so positions stay in step with
    // the subdocuments. Three files get the numbers 1, 2 and 3.
    for (const QVHFileInfoRef& file : contentInfo_->subDocuments())
        entries << QVPMPageEntry::newPageEntry(++number, file ? pathOf(file->fileURL()) : QString(), false,
                                               QImage(), QString(), QDateTime(), std::nullopt, true,
                                               file ? file->strObjectID().value_or(QString()) : QString());
    pageEntries_ = entries;
}

// Sorts records into list 0 for JPEG types and list 1 for PDF types. Both keys exist even when
// their lists are empty, and only an empty input gives no map. A type found in both lists counts
// as JPEG, and one found in neither is dropped.
std::optional<QMap<int, QList<QVariantMap>>>
QVPMCollection::fileEntriesFrom(const QList<QVHContentInfoRef>& records, const QStringList& jpegTypes,
                                const QStringList& pdfTypes) {
    if (records.isEmpty()) return std::nullopt;
    QMap<int, QList<QVariantMap>> lists{{0, {}}, {1, {}}};
    for (const QVHContentInfoRef& record : records) {
        if (!record) continue;
        // A record with file information needs its dummy file before a document is made from it.
        // If that fails, this record is skipped and the others still go through.
        if (record->fileInfo() && !QVHContentInfo::createDummyFileFor(*record)) {
            qvpmLog(kLogError, QStringLiteral("Failure to createDummyFile"));
            continue;
        }
        const QVPMFileRef document = QVPMFile::qvpmFileFrom(record);
        if (!document) continue;
        const QString type = document->fileType();
        if (jpegTypes.contains(type))
            lists[0] << document->fileEntry();
        else if (pdfTypes.contains(type))
            lists[1] << document->fileEntry();
    }
    return lists;
}

// Tests every page on a copy of the list, so entries can be replaced during the loop. One bad page
// among three is marked and the collection still passes, but three out of three fail with
// kErrNoSupportedPage.
bool QVPMCollection::isSupportFile(int* error) {
    if (!QVPMFile::isSupportFile(error)) return false;
    const QList<QVariantMap> entries = pageEntrys();
    if (entries.isEmpty()) return fail(error, kErrNoSupportedPage), false;
    int unsupported = 0;
    for (const QVariantMap& entry : entries) {
        int code = 0;
        if (isSupportPage(entry, &code)) continue;
        // These two codes reject the whole collection at once. Any other code counts against its
        // own page only. Marks set on earlier pages remain.
        if (code == -1001 || code == -1003) return fail(error, code), false;
        QVPMPageEntry marked(entry);
        marked.setIsSupport(false);
        // The marked entry keeps its page number, by which replacePageEntry finds the old one.
        replacePageEntry(entry, marked.representedObject);
        ++unsupported;
    }
    if (unsupported == entries.size()) return fail(error, kErrNoSupportedPage), false;
    return true;
}

// Counts the subdocuments of the content record, not the entries, so merging pages does not change
// the answer.
bool QVPMCollection::isMultiImage() {
    std::lock_guard g(monitor_);
    return contentInfo_->subDocuments().size() > 1;
}

// Inserting and removing entries leaves this number alone. Use pageEntryCount for the present
// length of the list.
uint64_t QVPMCollection::pageCount() const {
    std::lock_guard g(monitor_);
    return pageCount_;
}

uint64_t QVPMCollection::pageEntryCount() const {
    std::lock_guard g(monitor_);
    return uint64_t(pageEntries_.size());
}

QList<QVariantMap> QVPMCollection::pageEntrys() const {
    std::lock_guard g(monitor_);
    return pageEntries_;
}

std::optional<QVariantMap> QVPMCollection::pageEntryAtIndex(uint64_t index) const {
    std::lock_guard g(monitor_);
    if (index >= uint64_t(pageEntries_.size())) return std::nullopt;
    return pageEntries_.at(qsizetype(index));
}

// The page number alone identifies an entry, so a copy with other flags or another thumbnail is
// still found. The result is -1 if no entry has the number.
int64_t QVPMCollection::indexOfPageEntry(const QVariantMap& entry) const {
    std::lock_guard g(monitor_);
    const uint64_t number = QVPMPageEntry(entry).pageNumber();
    for (qsizetype i = 0; i < pageEntries_.size(); ++i)
        if (QVPMPageEntry(pageEntries_[i]).pageNumber() == number) return int64_t(i);
    return -1;
}

// The result follows list order, not the order asked for. Repeated indexes count once and those
// past the end are dropped: {5, 1, 1} on three pages returns just the entry at index 1.
QList<QVariantMap> QVPMCollection::pageEntriesAtIndexes(const std::vector<uint64_t>& indexes) const {
    std::vector<uint64_t> sorted = indexes;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QList<QVariantMap> out;
    for (uint64_t i : sorted)
        if (const auto e = pageEntryAtIndex(i)) out << *e;
    return out;
}

// Values that are not maps and entries no longer in the list are left out, so the result can be
// shorter than the input. It is ascending and free of repeats.
std::vector<uint64_t> QVPMCollection::indexesOfPageEntries(const QVariantList& entries) const {
    std::vector<uint64_t> out;
    for (const QVariant& v : entries) {
        if (v.typeId() != QMetaType::QVariantMap) continue;
        if (const int64_t i = indexOfPageEntry(v.toMap()); i >= 0) out.push_back(uint64_t(i));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void QVPMCollection::insertPageEntry(const QVariantMap& entry, uint64_t index) {
    std::lock_guard g(monitor_);
    // An index beyond the end appends the entry.
    pageEntries_.insert(qsizetype(std::min<uint64_t>(index, uint64_t(pageEntries_.size()))), entry);
}

void QVPMCollection::removePageEntry(const QVariantMap& entry) {
    std::lock_guard g(monitor_);
    // indexOfPageEntry locks monitor_ again while this function holds it, so monitor_ has to be a
    // recursive mutex. Finding and removing under one lock keeps the index valid in between. An
    // unknown entry is ignored.
    if (const int64_t i = indexOfPageEntry(entry); i >= 0) pageEntries_.removeAt(qsizetype(i));
}

void QVPMCollection::replacePageEntry(const QVariantMap& old, const QVariantMap& with) {
    std::lock_guard g(monitor_);
    if (const int64_t i = indexOfPageEntry(old); i >= 0) pageEntries_[qsizetype(i)] = with;
}

bool QVPMCollection::hasUnSavedPages() const {
    std::lock_guard g(monitor_);
    for (const QVariantMap& e : pageEntries_)
        if (QVPMPageEntry(e).isUnsaved()) return true;
    return false;
}

// Lists the collection's own file first and then its pages. The paths come from the content
// record, so temporary pages made by a merge are not among them.
QStringList QVPMCollection::allFilePaths() const {
    QStringList paths;
    if (contentInfo_->fileInfo() && !contentInfo_->fileInfo()->fileURL().isEmpty())
        paths << pathOf(contentInfo_->fileInfo()->fileURL());
    for (const QVHFileInfoRef& f : contentInfo_->subDocuments())
        if (f && !f->fileURL().isEmpty()) paths << pathOf(f->fileURL());
    return paths;
}

// Accepts every page by default. QVPMJpegCollection supplies the real test, which isSupportFile
// calls for each entry.
bool QVPMCollection::isSupportPage(const QVariantMap&, int*) {
    return true;
}

bool QVPMCollection::replacePageEntryByMerge(const QVariantMap& first, const QVariantMap& second,
                                             const QVariantMap& options, int* error) {
    // The merged page goes in before the sources come out. A failed merge therefore leaves the
    // list as it was, and the positions recorded for undo still refer to the list with both
    // sources in it.
    if (!addPageEntryByMerge(first, second, options, error)) return false;
    removePageEntry(first);
    removePageEntry(second);
    return true;
}

std::optional<QVPMUndoPageInfo> QVPMCollection::undoPageInfo() const {
    std::lock_guard g(undoQueue_);
    return undoPageInfo_;
}

void QVPMCollection::setUndoPageInfo(std::optional<QVPMUndoPageInfo> info) {
    std::lock_guard g(undoQueue_);
    // There is room for one record, so a new merge replaces the undo information of the one
    // before.
    undoPageInfo_ = std::move(info);
}

// Puts both source pages back, so it expects them to have left the list, as
// replacePageEntryByMerge arranges. The merged page's temporary file is deleted first, and a
// failure there is only logged.
std::optional<QVPMUndoPageInfo> QVPMCollection::undo() {
    const std::optional<QVPMUndoPageInfo> info = undoPageInfo();
    if (!info) {
        qvpmLog(kLogError, QStringLiteral("No undoPageInfo!"));
        return std::nullopt;
    }
    const QVPMPageEntry merged(info->dicMergedEntry);
    if (const QString tmp = merged.pageTmpFile(); !tmp.isEmpty() && !QFile::remove(tmp))
        qvpmLog(kLogError, QStringLiteral("Failure to remove %1").arg(tmp));
    removePageEntry(info->dicMergedEntry);
    // The lower position must be filled first, because both indexes refer to the full list. After
    // pages 1 and 2 of three were merged, only page 3 is left once the merged page goes. Inserting
    // at 0 and then at 1 restores 1, 2, 3.
    if (info->firstIndex >= info->secondIndex) {
        insertPageEntry(info->dicSecondEntry, info->secondIndex);
        insertPageEntry(info->dicFirstEntry, info->firstIndex);
    } else {
        insertPageEntry(info->dicFirstEntry, info->firstIndex);
        insertPageEntry(info->dicSecondEntry, info->secondIndex);
    }
    removeUndoPageInfo();
    return info;
}

// Returns 0 for a usable file, 2 when the path does not exist and 1 for any other failure.
int QVPMCollection::checkFileStatus() const {
    QVHExchangeDataError error(QVHExchangeDataError::Kind::unknown, {}, {}, {}, 0);
    if (contentInfo_->checkFileStatusAndReturnError(&error)) return 0;
    return error.kind() == QVHExchangeDataError::Kind::pathNotExists ? 2 : 1;
}

uint64_t QVPMCollection::incrementPageIndex() {
    std::lock_guard g(monitor_);
    // The new value is returned, so a three-page document gives its first merged page the number
    // 4. A merge that fails after this point leaves a gap in the numbers.
    return ++maxPageIndex_;
}

uint64_t QVPMCollection::maxPageIndex() const {
    std::lock_guard g(monitor_);
    return maxPageIndex_;
}

// Number 4 with the extension jpg becomes 4.jpg in the folder. An empty extension adds no dot.
QString QVPMCollection::tmpSaveFileURL(uint64_t number, const QString& folder, const QString& pathExt) {
    return QDir(folder).filePath(QString::number(number) + (pathExt.isEmpty() ? QString() : u'.' + pathExt));
}

// ---- JPEG collection ----

QVPMJpegCollectionRef QVPMJpegCollection::initWith(const QVHContentInfoRef& content) {
    // These tests run before the constructor, which dereferences the content without checking it.
    // Only an existing regular file is accepted.
    if (!content || content->contentFileURL().isEmpty()) return nullptr;
    const QFileInfo file(pathOf(content->contentFileURL()));
    if (!file.isFile()) return nullptr;
    QVPMJpegCollectionRef collection(new QVPMJpegCollection(content));
    collection->appendInfo(QString::fromLatin1(QVHFileInfo::UTI_JpegCollection),
                           QLatin1String(QVPM_KEY_FILE_TYPE));
    return collection;
}

// An entry whose file cannot be opened as a page reports kErrPageModel. Otherwise the code comes
// from the page itself, and isSupportFile uses it to decide between marking the page and rejecting
// the document.
bool QVPMJpegCollection::isSupportPage(const QVariantMap& entry, int* error) {
    const QVPMJpegFileRef page = QVPMPageEntry(entry).getQVPMJpegFile();
    if (!page) return fail(error, kErrPageModel), false;
    return page->isSupportFile(error);
}

QImage QVPMJpegCollection::newThumbnailImage(int size, const QVariantMap& entry, bool withMultiPageIcon) {
    const QVPMJpegFileRef page = QVPMPageEntry(entry).getQVPMJpegFile();
    if (!page) {
        qvpmLog(
            kLogError,
            QStringLiteral("Failure to get QVPMJpegFile! page %1").arg(QVPMPageEntry(entry).pageNumber()));
        return {};
    }
    const QImage thumb = page->newThumbnailImage(size);
    if (thumb.isNull()) return {};
    const QRectF fitted =
        QVPMFileController::scaleImageSize(thumb.size(), QRectF(0, 0, size, size), 0, false);
    // The canvas is always a square of the requested size. The areas beside a narrow or flat page
    // stay transparent, so thumbnails line up whatever their shape.
    QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(fitted, thumb);
    if (withMultiPageIcon) drawMultiPageIcon(p, multiPageIconRect(size));
    // Painting has to finish before the image is handed out.
    p.end();
    return out;
}

QImage QVPMJpegCollection::newThumbnailImage(int size) {
    const auto first = pageEntryAtIndex(0);
    if (!first) return {};
    // The first page stands for the document, with the stacked mark added if the content has more
    // than one subdocument.
    return newThumbnailImage(size, *first, isMultiImage());
}

QVariantMap QVPMJpegCollection::loadImage(const QVariantMap& entry, int loadType) {
    const QVPMJpegFileRef page = QVPMPageEntry(entry).getQVPMJpegFile();
    if (!page) return {};
    return loadType == kLoadPreview ? page->copyImageInfoDicForPreview() : page->copyImageInfoDic(loadType);
}

QVariantMap QVPMJpegCollection::copyImageInfoDicForPreview(const QVariantMap& entry) {
    return loadImage(entry, kLoadPreview);
}

QVariantMap QVPMJpegCollection::copyImageInfoDicForPreview() {
    const auto first = pageEntryAtIndex(0);
    return first ? copyImageInfoDicForPreview(*first) : QVariantMap();
}

// Follows the current list, so after a merge of the leading pages this can be the unsaved merged
// page. It is null if the list is empty or the page has no usable file.
QVPMJpegFileRef QVPMJpegCollection::first() const {
    const auto entry = pageEntryAtIndex(0);
    return entry ? QVPMPageEntry(*entry).getQVPMJpegFile() : nullptr;
}

QString QVPMJpegCollection::contentCreator() {
    const QVPMJpegFileRef page = first();
    if (!page) return {};
    int error = 0;
    // The support check comes before the page is asked for its data. A rejected page gives an
    // empty creator here and an empty size in pageSize, with the code going to the log only.
    if (!page->isSupportFile(&error)) {
        qvpmLog(kLogError, QStringLiteral("first page: error %1").arg(error));
        return {};
    }
    return page->contentCreator();
}

QSizeF QVPMJpegCollection::pageSize(int unit) {
    const QVPMJpegFileRef page = first();
    if (!page) return {};
    int error = 0;
    if (!page->isSupportFile(&error)) {
        qvpmLog(kLogError, QStringLiteral("first page: error %1").arg(error));
        return {};
    }
    return page->pageSize(unit);
}

bool QVPMJpegCollection::canBeMerged(const QVariantMap& first, const QVariantMap& second,
                                     QVariantMap* mergeMode, int* error) {
    const QVPMJpegFileRef a = QVPMPageEntry(first).getQVPMJpegFile();
    const QVPMJpegFileRef b = QVPMPageEntry(second).getQVPMJpegFile();
    if (!a || !b) return true; // the merge itself then fails with -1001
    // Reduces a page to the facts the controller compares. The support check gets no error pointer
    // because its result is just one of those facts, and the controller reports the final code.
    auto candidate = [](QVPMJpegFile* d) {
        MergeCandidate c;
        c.documentClass = 0;
        c.supported = d->isSupportFile(nullptr);
        c.contentCreator = d->contentCreator();
        c.pageSizeMm = d->pageSize(2);
        return c;
    };
    return QVPMFileController::canBeMerged(candidate(a.get()), candidate(b.get()), mergeMode, error);
}

// Creates the merged file, then its entry, and changes the list only after every step has
// succeeded. The two source entries stay in place, and replacePageEntryByMerge removes them.
bool QVPMJpegCollection::addPageEntryByMerge(const QVariantMap& first, const QVariantMap& second,
                                             const QVariantMap& options, int* error) {
    const QVHContentInfoRef record = content();
    const QString folder = record ? pathOf(record->tmpFilesFolderURL()) : QString();
    if (folder.isEmpty()) return fail(error, kErrCollectionArgument), false;
    if (!QDir().mkpath(folder)) return fail(error, kErrCollectionWrite), false;
    const QVPMJpegFileRef a = QVPMPageEntry(first).getQVPMJpegFile();
    const QVPMJpegFileRef b = QVPMPageEntry(second).getQVPMJpegFile();
    if (!a || !b) return fail(error, kErrCollectionArgument), false;
    const uint64_t number = incrementPageIndex();
    const QString target = tmpSaveFileURL(number, folder, QStringLiteral("jpg"));
    int code = 0;
    const QString merged = a->newFileUrlByMergeWith(b.get(), options, target, &code);
    // The merge's own code takes precedence. The general write error stands in when it left none.
    if (merged.isEmpty()) return fail(error, code ? code : kErrCollectionWrite), false;
    const QVPMJpegFileRef page = QVPMJpegFile::initWithUrl(merged);
    if (!page) return fail(error, kErrCollectionWrite), false;
    const QVariantMap entry =
        QVPMPageEntry::newPageEntry(number, QString(), true, page->newThumbnailImage(84), merged,
                                    page->fileModificationDate(), page->fileNumber(), true, QString());
    const int64_t i = indexOfPageEntry(first), j = indexOfPageEntry(second);
    if (i < 0 || j < 0) return fail(error, kErrCollectionUnreadable), false;
    // Placing the page behind the later source keeps both recorded indexes correct. Sources at 0
    // and 1 put it at 2, and it moves to 0 once they are removed.
    insertPageEntry(entry, uint64_t(std::max(i, j) + 1));
    setUndoPageInfo(QVPMUndoPageInfo::undoPageInfo(uint64_t(i), uint64_t(j), &first, &second, &entry));
    return true;
}

// Works in two passes: the first checks sizes and free space, and the second copies, so a full
// disk is noticed before any page is written. The order of the entries becomes the page order of
// the new record.
QVHContentInfoRef QVPMJpegCollection::saveTemporarily(QVHSaveType saveType, const QString& fileName,
                                                      int* error) {
    const QList<QVariantMap> entries = pageEntrys();
    const QString folder = tmpSaveDirURL();
    if (folder.isEmpty()) return fail(error, kErrCollectionUnreadable), nullptr;
    const QVHContentInfoRef source = content();
    uint64_t needed = 0;
    for (const QVariantMap& e : entries) {
        const QVPMPageEntry page(e);
        const std::optional<uint64_t> size = page.getFileSize();
        if (!size) return fail(error, kErrPageFileSize), nullptr;
        // Unsaved pages already have their temporary files and need no further space, though their
        // size must still be readable. A saved page of 2000000 bytes and an unsaved one of 1500000
        // require 2000000 + 524288 = 2524288 free bytes.
        if (!page.isUnsaved()) needed += *size;
    }
    if (!checkDiskSize(folder, needed + kSaveMargin)) return fail(error, kErrCollectionDiskFull), nullptr;
    std::vector<QVHFileInfoRef> pages;
    for (const QVariantMap& e : entries) {
        const QVPMPageEntry page(e);
        QString path = page.pageTmpFile();
        QString objectId;
        if (!page.isUnsaved()) {
            if (page.representedFile().isEmpty()) return fail(error, kErrCollectionUnreadable), nullptr;
            path = tmpSaveFileURL(page.pageNumber(), folder, QStringLiteral("jpg"));
            // QFile::copy does not overwrite, so a file left by an earlier save would make the
            // copy fail.
            QFile::remove(path);
            if (!QFile::copy(page.representedFile(), path)) {
                qvpmLog(kLogError, QStringLiteral("Failure to copy %1").arg(page.representedFile()));
                return fail(error, kErrCollectionWrite), nullptr;
            }
            // Only copied pages carry over their object id. A merged page has no counterpart in
            // the old content and is passed on without one.
            objectId = page.contentMOID();
        }
        pages.push_back(
            QVHFileInfo::make(objectId.isEmpty() ? std::nullopt : std::optional<QString>(objectId), 0, 0,
                              QVHFileType::jpeg, QDateTime(), QUrl::fromLocalFile(path), 1));
    }
    // Taken before the call below, because the order in which arguments are evaluated is not fixed
    // and pages is moved away there.
    const qint64 count = qint64(pages.size());
    return QVHContentInfo::make(
        QString(), source ? source->contentType() : QVHContentType::unknown,
        QFileInfo(fileName).completeBaseName(), QDateTime(), QDateTime(), QUrl(),
        QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::jpegCollection, QDateTime(), QUrl(), count),
        std::move(pages), saveType, source ? source->tmpSaveFolderURL() : QUrl(),
        source ? source->uniqueDirName() : std::nullopt);
}

QString QVPMJpegCollection::contentFileUrlBySaveToURL(const QString& saveUrl, int* error) {
    const QVHSaveType saveType = content() ? content()->saveType() : QVHSaveType::saveAs;
    // The temporary record is built first and handed on even if it is null, in which case error
    // already holds the reason. Without a content record the save counts as saveAs.
    return commitContent(saveTemporarily(saveType, QFileInfo(saveUrl).fileName(), error), saveUrl, error);
}

// Merges the first page of this collection with the first page of the other into a record that
// holds one page. The page list and the undo record stay as they are. The other collection must
// not be null, which contentFileUrlByMergeWith ensures.
QVHContentInfoRef QVPMJpegCollection::saveTemporarilyByMerge(QVPMJpegCollection* other,
                                                             const QVariantMap& options, QVHSaveType saveType,
                                                             const QString& fileName, int* error) {
    const QVPMJpegFileRef a = first(), b = other->first();
    if (!a || !b) return fail(error, kErrCollectionArgument), nullptr;
    const QString folder = tmpSaveDirURL();
    if (folder.isEmpty()) return fail(error, kErrCollectionArgument), nullptr;
    const QString target = tmpSaveFileURL(maxPageIndex(), folder, QStringLiteral("jpg"));
    QFile::remove(target);
    int code = 0;
    const QString merged = a->newFileUrlByMergeWith(b.get(), options, target, &code);
    if (merged.isEmpty()) return fail(error, code ? code : kErrCollectionWrite), nullptr;
    auto page =
        QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::jpeg, QDateTime(), QUrl::fromLocalFile(merged), 1);
    // refresh reports trouble by throwing, while callers of this class expect a code, so the
    // exception is converted here.
    try {
        page->refresh();
    } catch (const QVHExchangeDataError&) {
        return fail(error, kErrCollectionArgument), nullptr;
    }
    const QVHContentInfoRef source = content();
    return QVHContentInfo::make(QString(), source ? source->contentType() : QVHContentType::unknown,
                                QFileInfo(fileName).completeBaseName(), QDateTime(), QDateTime(), QUrl(),
                                QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::jpegCollection,
                                                  QDateTime(), QUrl(), qint64(pageEntryCount())),
                                {page}, saveType, source ? source->tmpSaveFolderURL() : QUrl(),
                                source ? source->uniqueDirName() : std::nullopt);
}

QString QVPMJpegCollection::contentFileUrlByMergeWith(QVPMFile* other, const QVariantMap& options,
                                                      const QString& saveUrl, int* error) {
    // The cast gives null both for a null argument and for a document of another kind, so this one
    // test covers both.
    auto* collection = dynamic_cast<QVPMJpegCollection*>(other);
    if (!collection) return fail(error, kErrCollectionArgument), QString();
    const QVHSaveType saveType = content() ? content()->saveType() : QVHSaveType::saveAs;
    return commitContent(
        saveTemporarilyByMerge(collection, options, saveType, QFileInfo(saveUrl).fileName(), error), saveUrl,
        error);
}

} // namespace qv::pageviewer
