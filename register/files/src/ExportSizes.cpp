// The sizes a user-data export or import needs, the free-space checks against them and the
// import's result file.

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"
#include "qv/fs/Fs.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <sys/stat.h>

#include <mutex>

namespace qv::reg {

namespace {

// Guards g_contentPaths, which setContentPathsReader may replace while a size check on another
// thread is reading it.
std::mutex g_pathsMutex;
FileHandler::ContentPathsReader g_contentPaths;

// The reader is copied under the lock and called after its release, so a slow reader does not hold
// the lock and one that calls setContentPathsReader cannot deadlock. With no reader set the result
// is empty, which the size checks report as ActErr_DBCoreDataError.
std::optional<QStringList> contentPaths(const QString& contentID) {
    FileHandler::ContentPathsReader reader;
    {
        std::lock_guard lock(g_pathsMutex);
        reader = g_contentPaths;
    }
    return reader ? reader(contentID) : std::nullopt;
}

// Adds the sizes of the existing files of the content; false when a size cannot be read.
bool addImageSizes(const QStringList& paths, int64_t& sum) {
    for (const QString& p : paths) {
        // An empty path or one that names nothing adds zero. An existing file whose size cannot be
        // read fails the call, and whatever was added before it stays in sum.
        if (p.isEmpty() || !FileUtility::isPathExists(p)) continue;
        const auto size = FileUtility::getFileSize(p);
        if (!size) return false;
        sum += *size;
    }
    return true;
}

// Every file at any depth below the folder, links not followed; a file with several names (raw data
// shared by hard links) counts once.
bool addTreeSizes(const QString& folder, int64_t& sum, QSet<std::pair<dev_t, ino_t>>& seen) {
    // A content without this folder adds nothing and is not an error.
    if (!QFileInfo(folder).isDir()) return true;
    // Hidden is needed because dot files take up space too and would otherwise be missing from the
    // sum.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const auto st = fs::statItem(QFile::encodeName(path).toStdString());
        if (!st) return false;
        // Files with a single name skip the set, which keeps it small. The key pairs device and
        // inode because inode numbers repeat across devices. A 10 MB file with two names under the
        // folder adds 10 MB, not 20.
        if (st->st_nlink > 1) {
            const std::pair<dev_t, ino_t> key{st->st_dev, st->st_ino};
            if (seen.contains(key)) continue;
            seen.insert(key);
        }
        sum += int64_t(st->st_size);
    }
    return true;
}

// The raw and thumbnail trees share one seen set, so a file linked into both counts once. The set
// is new for each content, so a file shared by two contents counts for both. The three single
// files go through addImageSizes, where a missing one adds nothing.
bool addManagedSizes(const QString& contentID, int64_t& sum) {
    QSet<std::pair<dev_t, ino_t>> seen;
    if (!addTreeSizes(FileUtility::getRawManagedFolderPath(contentID), sum, seen)) return false;
    if (!addTreeSizes(FileUtility::getThumbnailManagedFolderPath(contentID), sum, seen)) return false;
    const QString singles[] = {
        FileUtility::getProfileManagedFolderPath(contentID) + QStringLiteral("/QvhImgScanSettings.plist"),
        FileUtility::getScanResultInfoManagedFolderPath(contentID) + QStringLiteral("/ScanResultInfo.plist"),
        FileUtility::getOcrResultInfoManagedFolderPath(contentID) +
            QStringLiteral("/FirstPageOcrResult.tsv")};
    return addImageSizes(QStringList(std::begin(singles), std::end(singles)), sum);
}

int64_t freeOf(const QString& folder) {
    return FileHandler::freeSpaceOf(folder);
}

} // namespace

void FileHandler::setContentPathsReader(ContentPathsReader reader) {
    std::lock_guard lock(g_pathsMutex);
    g_contentPaths = std::move(reader);
}

// The size returned with an error or a cancel is the running total up to that point, so it is
// complete only when the loop has reached its end. Cancel is asked before each content, not
// between its files.
FileHandler::SizeResult FileHandler::getImageFilesSize(const QStringList& contentIDs,
                                                       const CancelTest& bCancel) {
    QV_LOG_INFO(QStringLiteral("SizeCheck: export image files size start"));
    SizeResult r;
    for (const QString& id : contentIDs) {
        if (bCancel && bCancel()) return {ActErr_CancelOK, r.size};
        const auto paths = contentPaths(id);
        if (!paths) return {ActErr_DBCoreDataError, r.size};
        if (!addImageSizes(*paths, r.size)) return {ActErr_FileAccessError, r.size};
    }
    QV_LOG_INFO(QStringLiteral("SizeCheck: export image files size end"));
    return r;
}

FileHandler::SizeResult FileHandler::getManagedFilesSize(const QStringList& contentIDs, int64_t docType,
                                                         bool isExport, const CancelTest& bCancel) {
    QV_LOG_INFO(QStringLiteral("SizeCheck: export manage files size start"));
    SizeResult r;
    for (const QString& id : contentIDs) {
        if (bCancel && bCancel()) return {ActErr_CancelOK, r.size};
        if (!addManagedSizes(id, r.size)) return {ActErr_FileAccessError, r.size};
        // The allowance is a fixed amount for each content of docType 1, added on top of the
        // measured bytes.
        if (docType == 1) r.size += isExport ? kDocumentExportAllowance : kDocumentImportAllowance;
    }
    QV_LOG_INFO(QStringLiteral("SizeCheck: export manage files size end"));
    return r;
}

FileHandler::ExportSizes
FileHandler::checkSizeBeforeExport(const QList<std::pair<QString, int64_t>>& expContentDatas,
                                   const QString& zipFilePath, const CancelTest& bCancel,
                                   const CancelTest& isPause) {
    ExportSizes r;
    int64_t image = 0, managedExport = 0, managedImport = 0;
    // Each return below goes through here, so the caller gets the totals reached so far together
    // with the code. The image total is the same for export and import; the managed totals can
    // differ.
    auto sums = [&](ActionErr code) {
        r.actRes = code;
        r.imageFilesSizeForExport = r.imageFilesSizeForImport = image;
        r.manageFilesSizeForExport = managedExport;
        r.manageFilesSizeForImport = managedImport;
        return r;
    };
    // Cancel is asked first and wins when both cancel and pause are set. An empty result means
    // carry on.
    auto stop = [&]() -> std::optional<ActionErr> {
        if (bCancel && bCancel()) return ActErr_CancelOK;
        if (isPause && isPause()) return ActErr_PauseOK;
        return std::nullopt;
    };
    for (const auto& [id, docType] : expContentDatas) {
        if (const auto s = stop()) return sums(*s);
        const auto paths = contentPaths(id);
        if (!paths) return sums(ActErr_DBCoreDataError);
        if (!addImageSizes(*paths, image)) return sums(ActErr_FileAccessError);
        if (const auto s = stop()) return sums(*s);
        // Summed apart first, so a content whose managed files cannot be read leaves no partial
        // amount in the two managed totals.
        int64_t managed = 0;
        if (!addManagedSizes(id, managed)) return sums(ActErr_FileAccessError);
        managedExport += managed;
        managedImport += managed;
        if (docType == 1) {
            managedExport += kDocumentExportAllowance;
            managedImport += kDocumentImportAllowance;
        }
    }
    // The disk check uses the export figure; the import figure is just handed back to the caller.
    const ActionErr code = isExpCanContinue(image, managedExport, zipFilePath);
    if (code != ActErr_OK) QV_LOG_ERROR(QStringLiteral("device freeSize check error"));
    return sums(code);
}

// The folder of the zip is asked for its free space, since the zip itself need not exist yet.
// Figures are bytes and an exact fit passes: 700 + 300 needed with 1000 free gives ActErr_OK, with
// 999 free ActErr_OutOfDisk.
ActionErr FileHandler::isExpCanContinue(int64_t imageFilesSize, int64_t manageFilesSize,
                                        const QString& zipFilePath) {
    const int64_t needed = imageFilesSize + manageFilesSize;
    int64_t free = 0;
    try {
        free = freeOf(QFileInfo(zipFilePath).path());
    } catch (const FileError& e) {
        QV_LOG_ERROR(e.description());
        return getActionErr(e);
    }
    if (free < needed) {
        QV_LOG_ERROR(QStringLiteral("device freeSize not enough"));
        return ActErr_OutOfDisk;
    }
    return ActErr_OK;
}

ActionErr FileHandler::checkSizeBeforeImport(int64_t imageFilesSize, int64_t manageFilesSize,
                                             const QString& desFolderPath) {
    QV_LOG_NOTICE(QStringLiteral("SizeCheck: import start"));
    const QString home = QDir::homePath();
    bool pass = false;
    try {
        const auto [same, homeFree, desFree] = FileUtility::isFolderPathsSameDevice(home, desFolderPath);
        (void)homeFree;
        (void)desFree;
        // The free figures go through the free-space reader, which tests replace.
        const int64_t homeBytes = freeOf(home);
        // On one device both parts draw on the same free space and must fit together. Otherwise
        // managed files are held against home and image files against the destination. With image
        // 700, managed 300, 500 free at home and 800 at the destination, two devices pass; a
        // single device with 500 free fails.
        if (same) {
            pass = homeBytes >= imageFilesSize + manageFilesSize;
        } else {
            pass = homeBytes >= manageFilesSize && freeOf(desFolderPath) >= imageFilesSize;
        }
    } catch (const FileError& e) {
        QV_LOG_ERROR(e.description());
        return getActionErr(e);
    }
    if (!pass) {
        QV_LOG_ERROR(QStringLiteral("device freeSize not enough"));
        return ActErr_OutOfDisk;
    }
    QV_LOG_NOTICE(QStringLiteral("SizeCheck: import end"));
    return ActErr_OK;
}

// Both arguments are optional, and an empty id is skipped. A path that cannot be deleted is passed
// over so that the ones after it are still tried.
void FileHandler::deleteImportedFiles(const std::optional<QString>& newContentID,
                                      const std::optional<QStringList>& newFilePaths) {
    if (newContentID && !newContentID->isEmpty()) deleteManagedFileByContentID(*newContentID);
    for (const QString& path : newFilePaths.value_or(QStringList())) {
        if (!FileUtility::isPathExists(path)) continue;
        try {
            FileUtility::deleteItem(path);
        } catch (const std::exception&) {
        }
    }
}

std::optional<QString> FileHandler::WriteImportResInfoFile(const QStringList& failedContents,
                                                           const QStringList& failedTags,
                                                           const QString& tempFolder) {
    if (!QFileInfo(tempFolder).isDir()) {
        try {
            FileUtility::createFolder(tempFolder);
        } catch (const FileError& e) {
            QV_LOG_ERROR(e.description());
            return std::nullopt;
        }
    }
    const QString path = tempFolder + QStringLiteral("/Imp_Result.plist");
    // The old result goes first, so that a write failing below does not leave an earlier import's
    // result to be read as this one's.
    if (FileUtility::isPathExists(path)) FileUtility::deleteFile(path);
    bool ok = false;
    const QByteArray data = qv::plist::toPlistData(
        QVariantMap{{"Contents", failedContents}, {"Tags", failedTags}}, qv::plist::Format::Xml, &ok);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and gives it the final name on commit, so a short write
    // or a full disk leaves no half-written plist at path.
    if (!ok || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return std::nullopt;
    return path;
}

} // namespace qv::reg
