/*
 * Keeps an ordered, editable list of pages over a content record, with a variant for JPEG pages.
 * The constructor makes one entry for each sub-document; later edits touch the entry list and its
 * flags but not the record, and hasChangedPages() finds changes by comparing the two. Edits and
 * lookups of the list run inside synchronized(this), which is entered again by nested calls.
 * Thumbnails are made on a private thread pool, and their results are handed back through the main
 * queue.
 */
#include "QVHExchangeData/QVHCollection.h"

#include "QVHExchangeData/ImageHelper.h"

#include "Internal.h"

#include "QVDispatch/SerialQueue.h"

#include <QThread>
#include <QThreadPool>

#include <stdexcept>

using Kind = QVHExchangeDataError::Kind;
using namespace qvh::detail;

// ---- QVHPageEntry ----
QVHPageEntry::QVHPageEntry(qint64 pageNumber, QVHFileInfoRef represented, ChangeFlag changeFlag,
                           QImage thumbnail, bool isSupport)
    : pageNumber_(pageNumber), representedOld_(std::move(represented)), changeFlag_(changeFlag),
      thumbnail_(std::move(thumbnail)), isSupport_(isSupport) {}

QVHPageEntry::~QVHPageEntry() = default;

QVHPageEntryRef QVHPageEntry::make(qint64 pageNumber, QVHFileInfoRef represented, ChangeFlag changeFlag,
                                   QImage thumbnail, bool isSupport) {
    return std::make_shared<QVHPageEntry>(pageNumber, std::move(represented), changeFlag,
                                          std::move(thumbnail), isSupport);
}

// An entry without a current record gives an empty URL, which callers treat as having no file.
QUrl QVHPageEntry::getFileURL() const {
    const QVHFileInfoRef current = currentRepresented();
    return current ? current->fileURL() : QUrl();
}

// Page 3 with extension jpg gives 3.jpg in the folder; without an extension the name is just 3.
QUrl QVHPageEntry::tmpSaveFileURL(qint64 pageNumber, const QUrl& folder, const QString& pathExt) {
    QString name = QString::number(pageNumber);
    if (!pathExt.isEmpty()) name += QLatin1Char('.') + pathExt;
    return qvh::appendingPathComponent(folder, name, false);
}

// Hands out a reference to one shared object, so a change made through it is seen by later
// callers.
QVHSaveOptions& QVHSaveOptions::defaultOptions() {
    static QVHSaveOptions options;
    return options;
}

QVHSaveProtocol::~QVHSaveProtocol() = default;
QVHCollectionProtocol::~QVHCollectionProtocol() = default;

// ---- QVHCollection ----
namespace {

QVariant describeEntry(const QVHPageEntryRef& entry) {
    QVariantMap map;
    // isSupportPage() may pass a null entry here while building its error, so that case gives an
    // empty map.
    if (!entry) return map;
    map.insert(QStringLiteral("pageNumber"), entry->pageNumber());
    map.insert(QStringLiteral("changeFlag"), int(entry->changeFlag()));
    const QUrl url = entry->getFileURL();
    if (!url.isEmpty()) map.insert(QStringLiteral("file"), qvh::pathOfURL(url));
    return map;
}

// The pool is allocated once and not deleted, so no static destructor waits for running jobs at
// exit. Idle threads end after 5000 ms.
QThreadPool& thumbnailPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setThreadPriority(QThread::HighestPriority);
        p->setExpiryTimeout(5000);
        return p;
    }();
    return *pool;
}

} // namespace

// pageCount_ is taken from contentInfo_ because content has already been moved from, so
// contentInfo_ must be initialised first. The count stays at the original number of sub-documents;
// pageEntryCount() follows the edits.
QVHCollection::QVHCollection(QVHContentInfoRef content)
    : contentInfo_(std::move(content)),
      pageCount_(qint64(contentInfo_ ? contentInfo_->subDocuments().size() : 0)) {
    if (!contentInfo_) return;
    for (const QVHFileInfoRef& file : contentInfo_->subDocuments())
        pageEntries_.push_back(QVHPageEntry::make(pageNumberGenerator_.next(), file,
                                                  QVHPageEntry::ChangeFlag::unchanged, QImage(), true));
}

QVHCollection::~QVHCollection() = default;

std::shared_ptr<QVHCollection> QVHCollection::create(QVHContentInfoRef content) {
    // Refusing a null record here lets the methods use content() without a check.
    if (!content) return nullptr;
    return std::shared_ptr<QVHCollection>(new QVHCollection(std::move(content)));
}

// Returns the folder for temporary page files and creates it if needed. An empty URL reports
// failure; the reason goes to the diagnostics only.
QUrl QVHCollection::tmpSaveDirURL() const {
    if (content()->contentWorkingURL().isEmpty()) {
        diagnostic(QStringLiteral("No tmpResultDirURL! %1").arg(describe(content()->dictionary())));
        return {};
    }
    const QUrl folder = content()->tmpFilesFolderURL();
    // Filled with empty values just to have an object that ensureFolderExists() can overwrite.
    QVHExchangeDataError error(Kind::unknown, {}, {}, {}, 0);
    if (!QVHFileManager::ensureFolderExists(folder, &error)) {
        diagnostic(QString::fromUtf8(error.what()));
        return {};
    }
    return folder;
}

void QVHCollection::isSupport() {
    synchronized(this, [&] { _isSupport(); });
}

// Checks the pages one by one and marks the failing ones, raising only if none is left. With one
// bad page out of three the call returns normally; an empty collection raises, since 0 equals 0.
void QVHCollection::_isSupport() {
    synchronized(this, [&] {
        const std::vector<QVHPageEntryRef> snapshot = pageEntries_;
        size_t unsupported = 0;
        for (const QVHPageEntryRef& entry : snapshot) {
            // Only QVHExchangeDataError marks a page as unsupported. Another exception type ends
            // the whole check.
            try {
                isSupportPage(entry);
            } catch (const QVHExchangeDataError& e) {
                diagnostic(QString::fromUtf8(e.what()));
                entry->setIsSupport(false);
                ++unsupported;
            }
        }
        if (unsupported == snapshot.size())
            QVH_RAISE(notSupportContents, content()->contentId(), "QVHCollection", "_isSupport()");
    });
}

// This base check accepts any page; a check rejects a page by throwing.
void QVHCollection::isSupportPage(const QVHPageEntryRef&) {}

// Looks at the original sub-documents, so added or removed pages do not alter the answer.
bool QVHCollection::isMultiImage() const {
    return content()->subDocuments().size() > 1;
}

qint64 QVHCollection::maxPageIndex() const {
    return synchronized(this, [&] { return pageNumberGenerator_._maxValue; });
}

// The collection's own file comes first, then the pages in order. Records without a URL are left
// out, so list positions need not match page positions.
QVariantList QVHCollection::allFilePaths() const {
    QVariantList paths;
    if (content()->fileInfo() && !content()->fileInfo()->fileURL().isEmpty())
        paths.push_back(qvh::pathOfURL(content()->fileInfo()->fileURL()));
    for (const QVHFileInfoRef& f : content()->subDocuments())
        if (f && !f->fileURL().isEmpty()) paths.push_back(qvh::pathOfURL(f->fileURL()));
    return paths;
}

qint64 QVHCollection::pageCount() const {
    return pageCount_;
}

// Compares by position, so reordering counts as a change too: object ids A, B against B, A differ
// at index 0. The size test comes first because the loop indexes both lists with one counter.
bool QVHCollection::hasChangedPages() const {
    return synchronized(this, [&] {
        const std::vector<QVHFileInfoRef>& subs = content()->subDocuments();
        if (subs.size() != pageEntries_.size()) return true;
        for (size_t i = 0; i < subs.size(); ++i) {
            const QVHPageEntryRef& entry = pageEntries_[i];
            if (entry->changeFlag() != QVHPageEntry::ChangeFlag::unchanged) return true;
            const std::optional<QString> original = subs[i] ? subs[i]->strObjectID() : std::nullopt;
            const QVHFileInfoRef current = entry->currentRepresented();
            const std::optional<QString> now = current ? current->strObjectID() : std::nullopt;
            if (original != now) return true;
        }
        return false;
    });
}

qint64 QVHCollection::pageEntryCount() const {
    return synchronized(this, [&] { return qint64(pageEntries_.size()); });
}

// Returns a copy of the list, so callers can iterate without the lock, but the entries themselves
// are shared.
std::vector<QVHPageEntryRef> QVHCollection::pageEntries() const {
    return synchronized(this, [&] { return pageEntries_; });
}

QVHPageEntryRef QVHCollection::createPageEntry(qint64 at, const AttributeSetter& attributeSetter) {
    return synchronized(this, [&]() -> QVHPageEntryRef {
        // A position equal to the size is allowed and appends. The range is checked before a page
        // number is drawn.
        if (at < 0 || at > qint64(pageEntries_.size())) return nullptr;
        const qint64 number = pageNumberGenerator_.next();
        QVHPageEntryRef entry =
            QVHPageEntry::make(number, nullptr, QVHPageEntry::ChangeFlag::added, QImage(), true);
        entry->setRepresentedNew(
            QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::other, QDateTime(), QUrl(), 1));
        if (attributeSetter) attributeSetter(entry); // its failure passes on; the entry is dropped
        // The setter runs inside the re-entrant lock and may itself edit this list, so the
        // position is clamped again. With at = 3 and a setter that leaves two entries, the new one
        // goes to position 2.
        const qint64 position = std::min(at, qint64(pageEntries_.size()));
        pageEntries_.insert(pageEntries_.begin() + position, entry);
        return entry;
    });
}

bool QVHCollection::insert(const QVHPageEntryRef& entry, qint64 at) {
    return synchronized(this, [&] {
        if (!entry || at < 0 || at > qint64(pageEntries_.size())) return false;
        // Entries are matched by page number everywhere: two with one number would be confused.
        if (indexLocked(entry->pageNumber())) return false;
        const bool hasNew = bool(entry->representedNew());
        const bool hasOld = bool(entry->representedOld());
        if (!hasNew && !hasOld) return false;
        // The flag is derived afresh from the records present, so an entry taken out by remove()
        // loses its removed mark when it is put back: old record only gives unchanged, new only
        // gives added, both give modified.
        entry->setChangeFlag(hasNew && hasOld ? QVHPageEntry::ChangeFlag::modified
                             : hasNew         ? QVHPageEntry::ChangeFlag::added
                                              : QVHPageEntry::ChangeFlag::unchanged);
        pageEntries_.insert(pageEntries_.begin() + at, entry);
        return true;
    });
}

// Finds the entry by page number and returns the stored object, which may differ from the one
// passed in. Null means it was not in the list.
QVHPageEntryRef QVHCollection::remove(const QVHPageEntryRef& entry) {
    return synchronized(this, [&]() -> QVHPageEntryRef {
        if (!entry) return nullptr;
        const std::optional<qint64> position = indexLocked(entry->pageNumber());
        if (!position) return nullptr;
        QVHPageEntryRef found = pageEntries_[size_t(*position)];
        pageEntries_.erase(pageEntries_.begin() + *position);
        found->setChangeFlag(QVHPageEntry::ChangeFlag::removed);
        return found;
    });
}

// The target is given as a gap in the list before the move, so count is valid and means the end.
// In A B C D, move(0, 2) erases A, lowers the target to 1 and gives B A C D. Change flags are not
// touched.
QVHPageEntryRef QVHCollection::move(qint64 from, qint64 to) {
    return synchronized(this, [&]() -> QVHPageEntryRef {
        const qint64 count = qint64(pageEntries_.size());
        if (from < 0 || to < 0 || from >= count || to > count) return nullptr;
        QVHPageEntryRef entry = pageEntries_[size_t(from)];
        pageEntries_.erase(pageEntries_.begin() + from);
        if (from < to) --to;
        pageEntries_.insert(pageEntries_.begin() + to, entry);
        return entry;
    });
}

QVHPageEntryRef QVHCollection::pageEntry(qint64 at) const {
    return synchronized(this, [&]() -> QVHPageEntryRef {
        if (at < 0 || at >= qint64(pageEntries_.size())) return nullptr;
        return pageEntries_[size_t(at)];
    });
}

// The caller must hold the monitor, as the list is scanned without taking it.
std::optional<qint64> QVHCollection::indexLocked(qint64 pageNumber) const {
    for (size_t i = 0; i < pageEntries_.size(); ++i)
        if (pageEntries_[i]->pageNumber() == pageNumber) return qint64(i);
    return std::nullopt;
}

std::optional<qint64> QVHCollection::index(const QVHPageEntryRef& entry) const {
    if (!entry) return std::nullopt;
    return synchronized(this, [&] { return indexLocked(entry->pageNumber()); });
}

// The set is sorted, so entries come back in ascending position. Positions out of range are
// skipped. The lock is taken for each lookup, so the result is not one snapshot if another thread
// edits meanwhile.
std::vector<QVHPageEntryRef> QVHCollection::pageEntries(const std::set<qint64>& at) const {
    std::vector<QVHPageEntryRef> result;
    for (qint64 position : at)
        if (QVHPageEntryRef entry = pageEntry(position)) result.push_back(std::move(entry));
    return result;
}

// Entries that are null or no longer in the list are left out, so the result can be smaller than
// the input.
std::set<qint64> QVHCollection::indexes(const std::vector<QVHPageEntryRef>& entries) const {
    std::set<qint64> result;
    for (const QVHPageEntryRef& entry : entries)
        if (const std::optional<qint64> position = index(entry)) result.insert(*position);
    return result;
}

void QVHCollection::loadImage(const QVHPageEntryRef& entry, int preferredSize, DidLoad didLoad) {
    if (!entry) return;
    // Testing and setting the status in one locked step lets a single caller start the job. A call
    // that finds another status returns without calling didLoad, and that includes a status of
    // failure.
    const bool start = synchronized(this, [&] {
        if (entry->loadImageStatus() != QVHPageEntry::LoadImageStatus::initStatus) return false;
        entry->setLoadImageStatus(QVHPageEntry::LoadImageStatus::loading);
        return true;
    });
    if (!start) return;
    // The job holds a strong reference, so the collection outlives its callers until the result is
    // delivered.
    std::shared_ptr<QVHCollection> self = shared_from_this();
    thumbnailPool().start([self, entry, preferredSize, didLoad = std::move(didLoad)]() {
        const QVHFileInfoRef file = entry->currentRepresented();
        const QUrl url = file ? file->fileURL() : QUrl();
        QImage image;
        if (!url.isEmpty()) {
            image = ImageHelper::_makeThumbnail(url, preferredSize, false);
            // The second attempt, with the last argument turned to true, is made only when the
            // first gives no image.
            if (image.isNull()) image = ImageHelper::_makeThumbnail(url, preferredSize, true);
        }
        auto finish = [self, entry, image, didLoad]() {
            synchronized(self.get(), [&] {
                if (image.isNull()) {
                    entry->setLoadImageStatus(QVHPageEntry::LoadImageStatus::failure);
                } else {
                    entry->setLoadImageStatus(QVHPageEntry::LoadImageStatus::success);
                    entry->setThumbnail(image);
                }
            });
            // The position is looked up on delivery, because the page may have moved or gone
            // during loading; it is empty for a removed page. didLoad is called after this
            // function's lock is released, and also when no image was made.
            const std::optional<qint64> position = self->index(entry);
            if (didLoad) didLoad(entry, position);
        };
        // If the main queue does not take the job, it runs right here on the pool thread, so
        // didLoad must not count on the main thread.
        if (!qv::mainQueueAsync(finish)) finish();
    });
}

void QVHCollection::releaseResources() {}

// Throws std::logic_error rather than an exchange error, so handlers for QVHExchangeDataError do
// not catch it.
QUrl QVHCollection::save(const QUrl&) {
    throw std::logic_error("QVHCollection::save(to:) is not supplied by this collection");
}

// ---- QVHJpegCollection ----
QVHJpegCollection::QVHJpegCollection(QVHContentInfoRef content) : QVHCollection(std::move(content)) {}

std::shared_ptr<QVHJpegCollection> QVHJpegCollection::create(QVHContentInfoRef content) {
    if (!content) return nullptr;
    return std::shared_ptr<QVHJpegCollection>(new QVHJpegCollection(std::move(content)));
}

// Raises when the entry has no current record or its file no longer matches that record. The
// detailed status error is dropped by passing null, so callers see notSupportPage. A record
// without a URL passes, because checkFileStatus() accepts it.
void QVHJpegCollection::isSupportPage(const QVHPageEntryRef& entry) {
    const QVHFileInfoRef current = entry ? entry->currentRepresented() : nullptr;
    if (!current) QVH_RAISE(notSupportPage, describeEntry(entry), "QVHJpegCollection", "isSupportPage(_:)");
    if (!current->checkFileStatusAndReturnError(nullptr))
        QVH_RAISE(notSupportPage, describeEntry(entry), "QVHJpegCollection", "isSupportPage(_:)");
}
