// Saving an edited JPEG collection as a new result content.

#include "QVHExchangeData/QVHCollection.h"

#include "Internal.h"

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <sys/statvfs.h>

using Kind = QVHExchangeDataError::Kind;
using namespace qvh::detail;

namespace {

const char* const kSaveFile = "QVHJpegCollection+Save";
const char* const kSaveTemporarily = "_saveTemporarily(with:fileName:options:)";
const char* const kContentFileUrlBySave = "_contentFileUrlBySave(to:options:)";

// Bytes required on the volume beyond the page files to be copied.
constexpr quint64 kFreeSpaceMargin = 0x80000;

// Guards freeSpaceQuery(). Both are function-local statics, so they exist from the first call on,
// whatever the order of static initialisation.
std::mutex& freeSpaceLock() {
    static std::mutex m;
    return m;
}

QVHPageEntry::FreeSpaceQuery& freeSpaceQuery() {
    static QVHPageEntry::FreeSpaceQuery query;
    return query;
}

QVariant describeEntry(const QVHPageEntryRef& entry) {
    QVariantMap map;
    map.insert(QStringLiteral("pageNumber"), entry->pageNumber());
    const QUrl url = entry->getFileURL();
    if (!url.isEmpty()) map.insert(QStringLiteral("file"), qvh::pathOfURL(url));
    return map;
}

// A dot at index 0 does not start an extension: a.tar.gz gives gz, while .jpg gives an empty
// string.
QString pathExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

// Counterpart of pathExtension(): a.tar.gz becomes a.tar, and .jpg stays whole.
QString deletingPathExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

// ---- Page entry helpers ----
std::optional<quint64> QVHPageEntry::getFileSize() const {
    const QUrl url = getFileURL();
    if (url.isEmpty()) return std::nullopt;
    struct stat st {};
    // A failed stat or a directory yields no size, while an empty file yields 0, so callers can
    // tell the two apart.
    if (!statPath(qvh::pathOfURL(url), &st) || S_ISDIR(st.st_mode)) return std::nullopt;
    return quint64(st.st_size);
}

// Replaces the query for the whole process; an empty one brings systemFreeSpace() back into use.
void QVHPageEntry::setFreeSpaceQuery(FreeSpaceQuery query) {
    std::lock_guard<std::mutex> g(freeSpaceLock());
    freeSpaceQuery() = std::move(query);
}

std::optional<quint64> QVHPageEntry::systemFreeSpace(const QString& path, int* errnoOut) {
    struct statvfs vfs {};
    if (::statvfs(nativePath(path).c_str(), &vfs) != 0) {
        // The code handed out on failure is never 0, with EIO as the fallback, because
        // checkDiskFreeSize() raises only for a nonzero code.
        if (errnoOut) *errnoOut = errno ? errno : EIO;
        return std::nullopt;
    }
    if (errnoOut) *errnoOut = 0;
    // f_bavail counts the blocks open to unprivileged users in units of f_frsize: 1000 blocks of
    // 4096 bytes give 4096000. Both factors are widened first so that the product is computed in
    // 64 bits.
    return quint64(vfs.f_bavail) * quint64(vfs.f_frsize);
}

bool QVHPageEntry::checkDiskFreeSize(const QString& path, quint64 lessThan) {
    FreeSpaceQuery query;
    {
        // The query is copied under the lock and called after its release, so a slow query holds
        // nobody up and one that calls setFreeSpaceQuery() does not deadlock.
        std::lock_guard<std::mutex> g(freeSpaceLock());
        query = freeSpaceQuery();
    }
    int err = 0;
    const std::optional<quint64> free = query ? query(path, &err) : systemFreeSpace(path, &err);
    if (!free) {
        if (err != 0)
            QVH_RAISE(fileManager, QVHExchangeDataError::systemError(err, path), "QVHPageEntry+Save",
                      "checkDiskFreeSize(at:lessThan:)");
        // An unknown amount without an error code counts as too little space.
        return false;
    }
    // True means there is enough room, an exact fit included.
    return *free >= lessThan;
}

// ---- The save ----
QUrl QVHJpegCollection::contentFileUrlBySave(const QUrl& to, QVHSaveOptions options) {
    return _contentFileUrlBySave(to, options);
}

QUrl QVHJpegCollection::_contentFileUrlBySave(const QUrl& to, QVHSaveOptions options) {
    const QVHSaveType saveType = content()->saveType();
    // For /out/job/album.jpg the parent is /out/job/, the file name album.jpg and the folder name
    // job. A destination directly under the root is refused below, because the last component of /
    // is / itself, which holds a slash.
    const QUrl parent = qvh::deletingLastPathComponent(to);
    const QString fileName = qvh::lastPathComponent(to);
    // The name becomes the title and the parent's name the result folder: neither may lead out of
    // the hand-over folder.
    if (!qvh::isSafePathComponent(fileName) || !qvh::isSafePathComponent(qvh::lastPathComponent(parent))) {
        diagnostic(QStringLiteral("Invalid save destination: %1").arg(to.toString()));
        QVH_RAISE(invalidValue, to.toString(), kSaveFile, kContentFileUrlBySave);
    }
    const QVHContentInfoRef result = _saveTemporarily(saveType, fileName, options);
    // The pages are gathered in the temporary folder first. The returned URL must come from the
    // relocated record, not from the one _saveTemporarily() built.
    const QVHContentInfoRef relocated = result->moveTo(parent);
    const QUrl working = relocated->contentWorkingURL();
    if (working.isEmpty()) {
        diagnostic(QStringLiteral("No contentFileURL! %1").arg(describe(relocated->dictionary())));
        QVH_RAISE(unknown, relocated->dictionary(), kSaveFile, kContentFileUrlBySave);
    }
    return qvh::appendingPathComponent(working, QString::fromLatin1(QVHContentInfo::Name_ContentFile), false);
}

// Builds the result record from copies of the page records, so the collection's own entries stay
// as they are. Entries, folder, file sizes and free space are checked in that order before the
// first page file is copied, so those failures leave no copied pages behind.
QVHContentInfoRef QVHJpegCollection::_saveTemporarily(QVHSaveType saveType, const QString& fileName,
                                                      QVHSaveOptions options) {
    const std::vector<QVHPageEntryRef> entries = pageEntries();
    if (entries.empty()) {
        diagnostic(QStringLiteral("No PageEntries! %1").arg(content()->contentId()));
        QVH_RAISE(param, QStringLiteral("No PageEntries!"), kSaveFile, kSaveTemporarily);
    }
    const QUrl folder = tmpSaveDirURL();
    if (folder.isEmpty()) {
        diagnostic(QStringLiteral("Not strSaveFolderURL! %1").arg(content()->contentId()));
        QVH_RAISE(param, QStringLiteral("Not strSaveFolderURL!"), kSaveFile, kSaveTemporarily);
    }
    const bool copyFiles = options.contains(QVHSaveOptions::files);

    // Two unchanged pages of 1000000 bytes each need 524288 + 2000000 = 2524288 bytes. Without the
    // files option just the margin is required.
    quint64 needed = kFreeSpaceMargin;
    if (copyFiles) {
        for (const QVHPageEntryRef& entry : entries) {
            if (entry->changeFlag() != QVHPageEntry::ChangeFlag::unchanged) continue;
            const std::optional<quint64> size = entry->getFileSize();
            if (!size) {
                diagnostic(QStringLiteral("Failture to get file size %1").arg(content()->contentId()));
                QVH_RAISE(param, describeEntry(entry), kSaveFile, kSaveTemporarily);
            }
            needed += *size;
        }
    }
    const QString folderPath = qvh::pathOfURL(folder);
    if (!QVHPageEntry::checkDiskFreeSize(folderPath, needed)) {
        diagnostic(QStringLiteral("diskNoFreeCapacity %1 %2").arg(folderPath).arg(needed));
        QVH_RAISE(diskNoFreeCapacity, (QVariantList{folderPath, needed}), kSaveFile, kSaveTemporarily);
    }

    std::vector<QVHFileInfoRef> pages;
    pages.reserve(entries.size());
    for (const QVHPageEntryRef& entry : entries) {
        // Without the files option the result keeps referring to the files where they are now.
        if (!copyFiles) {
            const QVHFileInfoRef current = entry->currentRepresented();
            if (!current) {
                diagnostic(QStringLiteral("No file info! %1").arg(describe(describeEntry(entry))));
                QVH_RAISE(unknown, describeEntry(entry), kSaveFile, kSaveTemporarily);
            }
            pages.push_back(current->copy());
            continue;
        }
        // A new record wins over the old one and its file is not copied.
        if (entry->representedNew()) {
            pages.push_back(entry->representedNew()->copy());
            continue;
        }
        if (!entry->representedOld()) {
            diagnostic(QStringLiteral("No fileInfoOld! %1").arg(describe(describeEntry(entry))));
            QVH_RAISE(param, describeEntry(entry), kSaveFile, kSaveTemporarily);
        }
        // The URL is redirected below, so this has to be a copy: the entry's old record must keep
        // pointing at its original file.
        QVHFileInfoRef page = entry->representedOld()->copy();
        if (page->fileURL().isEmpty()) {
            diagnostic(QStringLiteral("No representedFile! %1").arg(describe(describeEntry(entry))));
            QVH_RAISE(param, describeEntry(entry), kSaveFile, kSaveTemporarily);
        }
        const QString source = qvh::pathOfURL(page->fileURL());
        // Page 3 with the file scan.jpg goes to 3.jpg. Naming by page number keeps apart pages
        // whose source files have the same name in different folders.
        const QUrl target = QVHPageEntry::tmpSaveFileURL(
            entry->pageNumber(), folder, pathExtension(qvh::lastPathComponent(page->fileURL())));
        struct stat st {};
        // If stat fails on the source, nothing is copied, and refresh() below raises unless a
        // non-empty file already lies at the target.
        if (statPath(source, &st)) {
            std::error_code ec;
            std::filesystem::copy_file(std::filesystem::path(nativePath(source)),
                                       std::filesystem::path(nativePath(qvh::pathOfURL(target))),
                                       std::filesystem::copy_options::overwrite_existing, ec);
            if (ec) {
                diagnostic(QStringLiteral("Failure to copy! %1 %2").arg(source, qvh::pathOfURL(target)));
                QVH_RAISE(fileManager, QVHExchangeDataError::systemError(ec.value(), qvh::pathOfURL(target)),
                          kSaveFile, kSaveTemporarily);
            }
        }
        page->setFileURL(target);
        // Size, inode and date must be read from the new file, since the values of the old one
        // would not pass checkFileStatus(). The URL has to be set before this.
        page->refresh();
        pages.push_back(std::move(page));
    }

    const QVHContentInfoRef& source = content();
    QVHFileInfoRef fileInfo =
        source->fileInfo()
            ? source->fileInfo()->copy()
            : QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::jpegCollection, QDateTime(), QUrl(), 0);
    // The count follows the edited list, not the one stored in the copied record.
    fileInfo->setPageCount(qint64(pages.size()));
    // The id, dates, folders and unique directory name carry over, so the result shares the
    // source's working folder. The title is the file name without its extension: album.jpg gives
    // album.
    return QVHContentInfo::make(source->contentId(), source->contentType(), deletingPathExtension(fileName),
                                source->creationDate(), source->modifiedDate(), source->folderURL(),
                                std::move(fileInfo), std::move(pages), saveType, source->tmpSaveFolderURL(),
                                source->uniqueDirName());
}
