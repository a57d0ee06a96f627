/*
 * Copies, links, renames and deletes registered files, and decides which file and folder paths are
 * acceptable. The copy methods test existence, access and free space before they touch the disk.
 * Failures below them arrive as FileError, which getActionErr maps to an ActionErr, though some
 * methods throw it on to the caller. Where an existing file may be replaced, the new one is built
 * under a staging name in the same folder and renamed into place. Free space, access and
 * registered folders can come from replaceable readers that share one mutex.
 */
#include "register/files/FileHandler.h"

#include "register/files/FileUtility.h"

#include "qv/Paths.h"
#include "qv/bookmark/Bookmark.h"
#include "qv/fs/FaultHooks.h"
#include "qv/fs/Fs.h"
#include "qv/plist/QtPlist.h"

#include <QVLog/QVLog.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <mutex>

namespace qv::reg {
namespace {

std::string local(const QString& p) {
    return p.toStdString();
}
QString qs(const std::string& p) {
    return QString::fromStdString(p);
}
QString folderOf(const QString& p) {
    return qs(fs::parentOf(local(p)));
}

// One mutex guards the three readers below. Each user copies its reader under the lock and calls
// the copy after unlocking, because the mutex is not recursive and a reader may call back into
// this class.
std::mutex g_hooksMutex;
FileHandler::FreeSpaceReader g_freeSpace;
FileHandler::AccessCheck g_access;
FileHandler::RegisteredFoldersReader g_registeredFolders;

// Without a reader the answer is a default-made RegisteredFolders, not an error.
FileHandler::RegisteredFolders registeredFolders() {
    FileHandler::RegisteredFoldersReader reader;
    {
        std::lock_guard lock(g_hooksMutex);
        reader = g_registeredFolders;
    }
    return reader ? reader() : FileHandler::RegisteredFolders{};
}

// 3: the same folder; 1: `newPath` lies inside `oldPath`; 2: `oldPath` lies inside `newPath`; 0: apart.
// Whole components are compared: both paths end in "/" first.
int folderRelation(QString oldPath, QString newPath) {
    // The added slash stops a shared name prefix from counting as nesting. "/a/b" against "/a/b/c"
    // compares "/a/b/" with "/a/b/c/" and gives 1, while "/a/b" against "/a/bc" gives 0. The text
    // alone is compared: links and ".." are not resolved.
    if (!oldPath.endsWith(QLatin1Char('/'))) oldPath += QLatin1Char('/');
    if (!newPath.endsWith(QLatin1Char('/'))) newPath += QLatin1Char('/');
    if (oldPath == newPath) return 3;
    if (newPath.startsWith(oldPath)) return 1;
    if (oldPath.startsWith(newPath)) return 2;
    return 0;
}

QStringList rootFolderPaths(const QStringList& urls) {
    QStringList paths;
    for (const auto& u : urls) {
        // toLocalFile is empty for a URL that is not a local file. Such an entry must be dropped,
        // because folderRelation would turn an empty path into "/" and find every absolute path
        // inside it.
        const QString p = QUrl(u).toLocalFile();
        if (!p.isEmpty()) paths << p;
    }
    return paths;
}

bool accessible(const QString& path, bool write) {
    FileHandler::AccessCheck check;
    {
        std::lock_guard lock(g_hooksMutex);
        check = g_access;
    }
    // A check that has been set replaces the system call entirely. Without one, access() tests for
    // write or for read permission, not for both.
    if (check) return check(path, write);
    return ::access(local(path).c_str(), write ? W_OK : R_OK) == 0;
}

// Throws FileError when the volume cannot be read, so a caller has to catch it or pass it on. A
// reader that has been set answers in place of the volume query.
int64_t freeBytes(const QString& folder) {
    FileHandler::FreeSpaceReader reader;
    {
        std::lock_guard lock(g_hooksMutex);
        reader = g_freeSpace;
    }
    if (reader) return reader(folder);
    fs::Error e;
    auto v = fs::volumeInfo(local(folder), &e);
    if (!v) throw FileError::posix(e.code, folder);
    return static_cast<int64_t>(v->freeBytes);
}

// A name beside `path` that the journal's recovery and the ignore rule both treat as hidden staging.
QString stagingNameBeside(const QString& path) {
    // Process id and counter keep the names of parallel processes and threads apart. For
    // "/data/raw/1.pdf" in process 4321 the first call gives "/data/raw/.qvstage-4321-1-1.pdf".
    // Staying in the same folder keeps the later rename on one volume, where it can be done in a
    // single step.
    static std::atomic<unsigned> counter{0};
    return folderOf(path) + QStringLiteral("/.qvstage-") + QString::number(::getpid()) + QLatin1Char('-') +
           QString::number(++counter) + QLatin1Char('-') + QFileInfo(path).fileName();
}

// Puts `staged` at `dest` in one step: the old item at `dest` (if any) stays whole until the new one
// is complete, and the staged name is gone afterwards either way.
fs::Error replaceWith(const QString& staged, const QString& dest) {
    // The renaming that refuses to replace is tried first. Any outcome but EEXIST ends here: on
    // success e is empty and is returned as such, on failure the staged file is removed. EEXIST
    // means dest is taken, and the replacing rename below has to be used.
    if (fs::Error e = fs::renameNoReplace(local(staged), local(dest)); e.code != EEXIST) {
        if (e) fs::removeFile(local(staged));
        return e;
    }
    // A non-zero value from this hook stands in for a failed rename and is cleaned up and reported
    // like a real one.
    if (int h = fs::faults::beforeChange("rename")) {
        fs::removeFile(local(staged));
        return {h, local(dest)};
    }
    // rename() swaps dest in one step, so a reader of dest sees either the old file or the new
    // one. errno is saved before removeFile, which could overwrite it.
    if (::rename(local(staged).c_str(), local(dest).c_str()) != 0) {
        fs::Error e{errno, local(dest)};
        fs::removeFile(local(staged));
        return e;
    }
    return {};
}

// Turns a thrown FileError into a return code; other exception types pass through.
ActionErr copyChecked(const QString& src, const QString& des) {
    try {
        FileUtility::copyItem(src, des);
    } catch (const FileError& e) {
        QV_LOG_ERROR(e.description());
        return FileHandler::getActionErr(e);
    }
    return ActErr_OK;
}

// Free-space check of copyFileToDesFullPath and friends; logs and maps a thrown error.
ActionErr diskCheck(const QString& src, const QString& desFolder) {
    try {
        if (FileHandler::isDiskOversize(src, desFolder) != ActErr_OK) return ActErr_OutOfDisk;
    } catch (const FileError& e) {
        QV_LOG_ERROR(e.description());
        return FileHandler::getActionErr(e);
    }
    return ActErr_OK;
}

// suffix() is the part after the last dot, so "scan.pd~" matches. The comparison is case-sensitive
// and "scan.PD~" does not.
bool hasTempExtension(const QString& path) {
    const QString ext = QFileInfo(path).suffix();
    return ext == QLatin1String("pd~") || ext == QLatin1String("jp~");
}

// A backslash is allowed here but not in folderNameValid. The leading dot also rules out hidden
// names, "." and "..".
bool fileNameValid(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char(':')) &&
           !name.startsWith(QLatin1Char('.'));
}

bool folderNameValid(const QString& name) {
    return fileNameValid(name) && !name.contains(QLatin1Char('\\'));
}

// Stricter than fileNameValid: it also refuses the characters ? * " < > | and the backslash,
// wherever they stand in the name.
bool dataConvertNameValid(const QString& name) {
    static const QString forbidden = QStringLiteral("\\/:?*\"<>|");
    for (QChar c : forbidden)
        if (name.contains(c)) return false;
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.'));
}

// Looks at the whole string it is given, so one bad parent folder name is enough to refuse a path.
bool breaksSyncRule(const QString& path) {
    return path.contains(QLatin1Char('\\')) || path.contains(QLatin1Char(':'));
}

// Nanoseconds are cut down to whole milliseconds: 5 s and 250000000 ns become 5000 + 250 = 5250
// ms.
QDateTime toDate(const struct timespec& t) {
    return QDateTime::fromMSecsSinceEpoch(t.tv_sec * 1000LL + t.tv_nsec / 1000000);
}

} // namespace

// Lets code outside this file's unnamed namespace ask for free space through the same replaceable
// reader.
int64_t FileHandler::freeSpaceOf(const QString& folder) {
    return freeBytes(folder);
}

void FileHandler::setFreeSpaceReader(FreeSpaceReader reader) {
    std::lock_guard lock(g_hooksMutex);
    g_freeSpace = std::move(reader);
}

void FileHandler::setAccessCheck(AccessCheck check) {
    std::lock_guard lock(g_hooksMutex);
    g_access = std::move(check);
}

// The order of the tests decides which code the caller sees when several things are wrong. An
// existing destination is refused, not replaced, and the destination folder is not created.
ActionErr FileHandler::copyFileToDesFullPath(const QString& src, const QString& des, bool isNeedHardlink) {
    QV_LOG_INFO("FileHandler copyFileToDesFullPath start.");
    const QString folder = folderOf(des);
    if (!fs::exists(local(src))) return ActErr_FileNotExist;
    if (!accessible(src, false)) return ActErr_FileAccessError;
    if (!fs::exists(local(folder))) return ActErr_FolderNotExist;
    if (!accessible(folder, true)) return ActErr_FolderAccessError;
    if (fs::exists(local(des))) return ActErr_SameNameFileExist;
    if (ActionErr r = diskCheck(src, folder); r != ActErr_OK) return r;
    if (isNeedHardlink) {
        fs::Error e = fs::link(local(src), local(des));
        // The destination may have appeared since the test above. Falling back to a copy would
        // then be wrong, so this case is reported as a name clash; other link failures, such as
        // two different volumes, fall back to copying.
        if (e.code == EEXIST) return ActErr_SameNameFileExist;
        if (e) {
            QV_LOG_WARN("hardlink作成失敗,ファイルをコピーする");
            if (ActionErr r = copyChecked(src, des); r != ActErr_OK) return r;
        }
        // No desktop search indexer is driven from here on Linux: there is nothing to re-index.
    } else if (ActionErr r = copyChecked(src, des); r != ActErr_OK) {
        return r;
    }
    QV_LOG_INFO("FileHandler copyFileToDesFullPath end.");
    return ActErr_OK;
}

// Runs the same steps as copyFileToDesFullPath without the hard link option and logs each refusal.
// A missing source gives ActErr_FileAccessError here, not ActErr_FileNotExist.
ActionErr FileHandler::copyFileWithoutLengthCheck(const QString& src, const QString& des) {
    QV_LOG_INFO("FileHandler copyFileWithoutLengthCheck start.");
    const QString folder = folderOf(des);
    if (!fs::exists(local(src)) || !accessible(src, false)) {
        QV_LOG_ERROR(src + QStringLiteral(" has no read access!"));
        return ActErr_FileAccessError;
    }
    if (!fs::exists(local(folder))) {
        QV_LOG_ERROR(folder + QStringLiteral(" is not exist!"));
        return ActErr_FolderNotExist;
    }
    if (!accessible(folder, true)) {
        QV_LOG_ERROR(folder + QStringLiteral(" has no write access!"));
        return ActErr_FolderAccessError;
    }
    if (fs::exists(local(des))) {
        QV_LOG_ERROR(des + QStringLiteral(" has same name!"));
        return ActErr_SameNameFileExist;
    }
    if (ActionErr r = diskCheck(src, folder); r != ActErr_OK) {
        if (r == ActErr_OutOfDisk) QV_LOG_ERROR("over disk!");
        return r;
    }
    if (ActionErr r = copyChecked(src, des); r != ActErr_OK) return r;
    QV_LOG_INFO("FileHandler copyFileWithoutLengthCheck end.");
    return ActErr_OK;
}

// Creates the folder when needed and replaces a file already at the destination. A missing source
// is returned as a code, but a failure in the work itself is logged and thrown as FileError, so
// callers must handle both. filePath changes to the new location only after the file is in place.
ActionErr FileHandler::copyManagedFileWithName(QString& filePath, const QString& managedFolderPath,
                                               const std::optional<QString>& fileName, bool isNeedHardlink) {
    QV_LOG_INFO("FileHandler copyManagedFileWithName start.");
    if (!fs::exists(local(filePath))) {
        QV_LOG_ERROR(filePath + QStringLiteral(" is not exist!"));
        return ActErr_FileNotExist;
    }
    try {
        if (!fs::exists(local(managedFolderPath))) FileUtility::createFolder(managedFolderPath);
        // An absent or empty fileName keeps the source's own name.
        const QString des = managedFolderPath + QLatin1Char('/') +
                            (fileName && !fileName->isEmpty() ? *fileName : QFileInfo(filePath).fileName());
        // The new file is made under a staging name and then takes the old one's place in one
        // rename, so that the old file is never gone before the new one is whole.
        const QString staged = stagingNameBeside(des);
        bool made = false;
        if (isNeedHardlink) {
            // link returns an error object that is false when all went well, hence the negation.
            // On failure made stays false and the copy below takes over.
            made = !fs::link(local(filePath), local(staged));
            if (!made) QV_LOG_WARN("hardlink作成失敗,ファイルをコピーする");
        }
        if (!made) FileUtility::copyItem(filePath, staged);
        if (fs::Error e = replaceWith(staged, des)) throw FileError::posix(e.code, des);
        filePath = des;
    } catch (const FileError& e) {
        QV_LOG_ERROR(e.description());
        throw;
    }
    QV_LOG_INFO("FileHandler copyManagedFileWithName end.");
    return ActErr_OK;
}

// The source is left where it is, even with isOnlyCopy false: that flag just makes getItemAccess
// demand the rights a later removal would need. On success srcFilePath is changed to the new copy,
// on failure it keeps its value.
ActionErr FileHandler::copyFileToDesFolderByTitle(QString& srcFilePath, const QString& desFolderPath,
                                                  const QString& title, int32_t fileSN, bool isOnlyCopy) {
    QV_LOG_INFO("FileHandler copyFileToDesFolderByTitle start.");
    if (ActionErr r = getItemAccess(srcFilePath, isOnlyCopy, false); r != ActErr_OK) return r;
    if (!fs::exists(local(desFolderPath))) return ActErr_FolderNotExist;
    if (!accessible(desFolderPath, true)) return ActErr_FolderAccessError;
    if (ActionErr r = diskCheck(srcFilePath, desFolderPath); r != ActErr_OK) return r;
    QString name = FileUtility::getNewFileNameWithTitle(QFileInfo(srcFilePath).fileName(), title, fileSN);
    // Normalising comes before the length and same-name tests because it changes the bytes they
    // work on. A kana with its voicing mark takes 3 bytes in UTF-8 when composed and 6 when
    // decomposed.
    name = qs(fs::toNfc(local(name)));
    if (!fs::nameFits(local(name))) return ActErr_OverMaxLength;
    const QString des = desFolderPath + QLatin1Char('/') + name;
    if (fs::exists(local(des))) return ActErr_SameNameFileExist;
    if (ActionErr r = copyChecked(srcFilePath, des); r != ActErr_OK) return r;
    srcFilePath = des;
    QV_LOG_INFO("FileHandler copyFileToDesFolderByTitle end.");
    return ActErr_OK;
}

// Tries up to kAttempts times with a pause after each failure, so the calling thread may be held
// up. Whatever the cause, the error thrown is that of the last attempt.
void FileHandler::renameFile(const QString& srcPath, const QString& desPath) {
    fs::Error last;
    for (int i = 0; i < FileUtility::kAttempts; ++i) {
        last = fs::move(local(srcPath), local(desPath)); // never replaces
        if (!last) return;
        QV_LOG_WARN("renameFile(srcPath:desPath:)", last.message());
        FileUtility::pause(FileUtility::kRetryPause);
    }
    throw FileError::posix(last.code, desPath);
}

// Replaces an existing file at hardLinkFilePath. Unlike the copy methods it has no fallback: a
// link that cannot be made, for instance across volumes, gives ActErr_HardlinkMakeFail.
ActionErr FileHandler::createHardlink(const QString& filePath, const QString& hardLinkFilePath) {
    QV_LOG_INFO("FileHandler createHardlink start.");
    const QString folder = folderOf(hardLinkFilePath);
    // The result of makeDirs is not looked at here; if the folder is still missing, the link call
    // below fails and reports it.
    if (!fs::exists(local(folder))) fs::makeDirs(local(folder));
    // Staged beside the destination (same volume), then put in place in one rename.
    const QString staged = stagingNameBeside(hardLinkFilePath + QStringLiteral(".hardlink"));
    if (fs::Error e = fs::link(local(filePath), local(staged))) {
        QV_LOG_ERROR("hardLink作成失敗", QString::fromStdString(e.message()));
        return ActErr_HardlinkMakeFail;
    }
    if (fs::Error e = replaceWith(staged, hardLinkFilePath)) {
        QV_LOG_ERROR(QString::fromStdString(e.message()));
        return ActErr_HardlinkMakeFail;
    }
    QV_LOG_INFO("FileHandler createHardlink end.");
    return ActErr_OK;
}

// The id is tested before use because a folder path is built from it and created on disk.
ActionErr FileHandler::createBookmark(const QString& filePath, const QString& contentID, int index) {
    QV_LOG_INFO("FileHandler createBookmark start.");
    if (!FileUtility::isValidContentID(contentID)) {
        QV_LOG_WARN("bookMark作成失敗: invalid content id", contentID);
        return ActErr_BookmarkMakeFail;
    }
    const QString folder = FileUtility::getRawManagedFolderPath(contentID);
    if (!fs::exists(local(folder))) fs::makeDirs(local(folder));
    // The index is the file name, so index 3 gives "3.bookmark", and a second call with the same
    // index replaces the first bookmark.
    const QString des = folder + QLatin1Char('/') + QString::number(index) + QStringLiteral(".bookmark");
    auto data = bookmark::create(local(filePath));
    const QString staged = stagingNameBeside(des);
    // writeFile returns an error that is true on failure. Failing to create the data and failing
    // to write it both end as ActErr_BookmarkMakeFail.
    if (!data || fs::writeFile(local(staged), *data)) {
        QV_LOG_WARN("bookMark作成失敗");
        return ActErr_BookmarkMakeFail;
    }
    if (fs::Error e = replaceWith(staged, des)) {
        QV_LOG_WARN("bookMark作成失敗", QString::fromStdString(e.message()));
        return ActErr_BookmarkMakeFail;
    }
    QV_LOG_INFO("FileHandler createBookmark end.");
    return ActErr_OK;
}

// An empty result means the bookmark does not lead to a file; the reason is logged, not returned.
std::optional<QString> FileHandler::getFileFromBookmark(const QString& bookmarkFilePath) {
    auto path = bookmark::resolveFile(local(bookmarkFilePath));
    if (!path) {
        QV_LOG_ERROR(bookmarkFilePath, "does not resolve");
        return std::nullopt;
    }
    return qs(*path);
}

// Deletion errors are logged and swallowed, so a caller learns nothing of them from the return.
// The parent folder is looked at even when managedFolderPath itself was already gone.
void FileHandler::delManagedFileByPath(const QString& managedFolderPath) {
    QV_LOG_INFO("FileHandler delManagedFileByPath start.");
    if (fs::exists(local(managedFolderPath))) {
        try {
            FileUtility::deleteItem(managedFolderPath);
        } catch (const FileError& e) {
            QV_LOG_ERROR(e.description());
        }
    }
    // The parent goes too once nothing is left in it, so deleting the last entry of "raw/ab" also
    // removes "ab". A lone ".DS_Store" counts as nothing.
    const QString two = folderOf(managedFolderPath);
    auto names = fs::listDir(local(two));
    if (!names) return;
    if (names->empty() || (names->size() == 1 && names->front() == ".DS_Store")) {
        try {
            FileUtility::deleteItem(two);
        } catch (const FileError& e) {
            QV_LOG_ERROR(e.description());
        }
    }
    QV_LOG_INFO("FileHandler delManagedFileByPath end.");
}

// The five folders are built from the id and then deleted with their contents, so an id that does
// not pass the test must not get that far. Each folder is handled separately, and a logged failure
// in one does not stop the next.
void FileHandler::deleteManagedFileByContentID(const QString& contentID) {
    QV_LOG_INFO("FileHandler deleteManagedFileByContentID start.");
    if (!FileUtility::isValidContentID(contentID)) {
        QV_LOG_ERROR("deleteManagedFileByContentID: refused content id", contentID);
        return;
    }
    delManagedFileByPath(FileUtility::getRawManagedFolderPath(contentID));
    delManagedFileByPath(FileUtility::getProfileManagedFolderPath(contentID));
    delManagedFileByPath(FileUtility::getThumbnailManagedFolderPath(contentID));
    delManagedFileByPath(FileUtility::getScanResultInfoManagedFolderPath(contentID));
    delManagedFileByPath(FileUtility::getOcrResultInfoManagedFolderPath(contentID));
    QV_LOG_INFO("FileHandler deleteManagedFileByContentID end.");
}

int FileHandler::removeEmptyManagedContentFolders() {
    int removed = 0;
    // An empty folder goes, and so does one that holds only empty folders (a registration killed
    // before its journal row leaves a content's folder with its empty "ResultFiles"); a folder
    // holding a file, or that is no folder (a link is never followed), stays.
    std::function<void(const std::string&)> removeIfEmpty = [&](const std::string& path) {
        // The kind of the item is tested again at each level, so files met during the descent
        // return here and keep their parent from being empty.
        const auto st = fs::statItem(path);
        if (!st || !S_ISDIR(st->st_mode)) return;
        auto names = fs::listDir(path);
        if (!names) return;
        for (const std::string& name : *names)
            removeIfEmpty(qv::paths::joinPath(path, name));
        // Listed a second time because the calls above may have emptied the folder. For a lone
        // "raw/ab/X/ResultFiles" with no files, ResultFiles goes first, then X, then "ab", and the
        // count is 3.
        names = fs::listDir(path);
        if (!names || !names->empty()) return;
        if (const fs::Error e = fs::removeDir(path))
            QV_LOG_ERROR("removeEmptyManagedContentFolders: cannot remove", qs(path), e.message());
        else
            ++removed;
    };
    const std::string root = local(FileUtility::managedContentFolder());
    // Below each kind lies a level of fan-out folders and below that the content folders. The kind
    // folders themselves stay, even when they end up empty.
    for (const char* kind : {"raw", "profile", "thumbnail", "ScanResultInfo", "OcrResultInfo"}) {
        const std::string head = qv::paths::joinPath(root, kind);
        const auto fanOuts = fs::listDir(head);
        if (!fanOuts) continue;
        for (const std::string& fanOut : *fanOuts) {
            const std::string two = qv::paths::joinPath(head, fanOut);
            const auto st = fs::statItem(two);
            if (!st || !S_ISDIR(st->st_mode)) continue;
            // Contents are cleared before their fan-out folder, which may be empty only as a
            // result.
            if (const auto contents = fs::listDir(two))
                for (const std::string& content : *contents)
                    removeIfEmpty(qv::paths::joinPath(two, content));
            removeIfEmpty(two);
        }
    }
    if (removed) QV_LOG_NOTICE("removeEmptyManagedContentFolders: removed", removed);
    return removed;
}

// The first list holds folders, the second everything else, both as full paths. An unreadable
// folder gives two empty lists, just like an empty one, and an item that vanishes between listing
// and stat is left out.
std::pair<QStringList, QStringList> FileHandler::getCurFolderItems(const QString& path) {
    std::pair<QStringList, QStringList> out;
    auto names = fs::listDir(local(path));
    if (!names) return out;
    for (const auto& n : *names) {
        if (n == ".DS_Store") continue;
        const QString full = path + QLatin1Char('/') + qs(n);
        auto st = fs::statItem(local(full));
        if (!st) continue;
        (S_ISDIR(st->st_mode) ? out.first : out.second) << full;
    }
    return out;
}

bool FileHandler::isAccessible(const QString& path, bool write) {
    return accessible(path, write);
}

// Decides whether the item can be read and, unless isOnlyCopy is set, also moved or removed. For a
// removal a missing item counts as done, so IsRemove turns that case into ActErr_OK.
ActionErr FileHandler::getItemAccess(const QString& path, bool isOnlyCopy, bool IsRemove) {
    if (!fs::exists(local(path))) return IsRemove ? ActErr_OK : ActErr_FileAccessError;
    if (!accessible(path, false)) return ActErr_FileAccessError;
    if (!isOnlyCopy) {
        try {
            if (FileUtility::isPathLocked(path)) return ActErr_FileAccessError;
        } catch (const FileError&) {
            return ActErr_IoUnknownError;
        }
        // Renaming or deleting an item changes its folder, so it is the folder that must be
        // writable, not the item.
        if (!accessible(folderOf(path), true)) return ActErr_FileAccessError;
    }
    if (FileUtility::isBusyFile(path)) return ActErr_FileAccessError;
    return ActErr_OK;
}

// Compares in KiB, both sides rounded down: 10240 free bytes become 10 and a file of 5000 bytes
// becomes 4, which fits. Reading errors are thrown, while lack of space is a return value. Callers
// need to deal with both.
ActionErr FileHandler::isDiskOversize(const QString& filePath, const QString& desFolderPath) {
    int64_t freeKiB = 0;
    try {
        freeKiB = freeBytes(desFolderPath) >> 10;
    } catch (const FileError& e) {
        QV_LOG_ERROR(e.description());
        throw;
    }
    int64_t needKiB = 0;
    fs::Error e;
    if (auto st = fs::statItem(local(filePath), &e)) {
        // The shift applies to the file branch alone; the folder total is compared as
        // coutFileSizeUnder returns it. A source that does not exist keeps a need of 0 and passes,
        // so its existence has to be tested elsewhere.
        needKiB = S_ISDIR(st->st_mode) ? FileUtility::coutFileSizeUnder(filePath) : st->st_size >> 10;
    } else if (e.code != ENOENT) {
        QV_LOG_ERROR(QString::fromStdString(e.message()));
        throw FileError::posix(e.code, filePath);
    }
    return freeKiB < needKiB ? ActErr_OutOfDisk : ActErr_OK;
}

// Starts from ActErr_IoUnknownError, which remains the answer for whatever the switches below do
// not assign.
ActionErr FileHandler::getActionErr(const FileError& error) {
    QV_LOG_INFO("FileHandler getActionErr start.");
    ActionErr r = ActErr_IoUnknownError;
    switch (error.domain) {
    case FileError::Domain::Engine:
    case FileError::Domain::FileAccess:
        // In these two domains the code already is an ActionErr number. The range test keeps a
        // number outside the enum from being cast into it.
        if (error.code >= 0 && error.code < kActionErrCount) r = static_cast<ActionErr>(error.code);
        break;
    case FileError::Domain::Posix:
        switch (fs::errorKind(error.code)) {
        case fs::ErrorKind::None:
            r = ActErr_OK;
            break;
        case fs::ErrorKind::NotExist:
            r = ActErr_FileNotExist;
            break;
        case fs::ErrorKind::NoPermission:
            r = ActErr_NoPermissionError;
            break;
        case fs::ErrorKind::OutOfDisk:
            r = ActErr_OutOfDisk;
            break;
        case fs::ErrorKind::Exists:
            r = ActErr_CaseSensitiveError;
            break;
        // The system gives this error for a long single name as well as for a long path. The
        // length is measured in UTF-8 bytes, not characters: 100 kana are 300 bytes. If the last
        // name is within the limit, the result is ActErr_InvalidFileName.
        case fs::ErrorKind::NameTooLong: {
            const QString name = QFileInfo(error.path).fileName();
            r = name.toUtf8().size() > static_cast<qsizetype>(fs::kMaxNameBytes) ? ActErr_OverMaxLength
                                                                                 : ActErr_InvalidFileName;
            break;
        }
        case fs::ErrorKind::InvalidName:
            r = ActErr_InvalidFileName;
            break;
        case fs::ErrorKind::ReadOnly:
            r = ActErr_FileWriteError;
            break;
        case fs::ErrorKind::Locked:
            r = ActErr_FileLockingError;
            break;
        case fs::ErrorKind::Busy:
            r = ActErr_FileAccessError;
            break;
        case fs::ErrorKind::CrossDevice:
        case fs::ErrorKind::IsDirectory:
        case fs::ErrorKind::Io:
            r = ActErr_IoUnknownError;
            break;
        }
        break;
    }
    QV_LOG_INFO("FileHandler getActionErr end.");
    return r;
}

// --- Validity checks ---

ActionErr FileHandler::checkIsValidFile(const QString& filePath, bool isCheckFileNameValid,
                                        bool isSynchronize) {
    // The ignore, extension and folder length tests run even when isCheckFileNameValid is false;
    // that flag switches off just the character tests at the end.
    if (FileUtility::isIgnore(filePath)) {
        QV_LOG_WARN(QStringLiteral("file path check ignore: ") + filePath);
        return ActErr_InvalidFile;
    }
    if (hasTempExtension(filePath)) {
        QV_LOG_WARN(QStringLiteral("file path ext invalid: ") + filePath);
        return ActErr_InvalidFile;
    }
    const QString folder = folderOf(filePath);
    // The limit applies to the folder part without the file name, counted in UTF-16 units as
    // QString does.
    if (folder.size() > kMaxFolderLength) {
        QV_LOG_WARN(QStringLiteral("folder path overLength: ") + folder);
        return ActErr_OverMaxLength;
    }
    if (!isCheckFileNameValid) return ActErr_OK;
    // With isSynchronize the parent folders are tested for backslash and colon as well; the file
    // name goes through fileNameValid in both modes.
    if ((isSynchronize && breaksSyncRule(folder)) || !fileNameValid(QFileInfo(filePath).fileName())) {
        QV_LOG_WARN(QStringLiteral("file path check invalid character: ") + filePath);
        return ActErr_InvalidFileName;
    }
    return ActErr_OK;
}

bool FileHandler::isInvalidFolder(const QString& folderPath, bool isSynchronize) {
    if (FileUtility::isIgnore(folderPath)) {
        QV_LOG_WARN(QStringLiteral("folder path check ignore: ") + folderPath);
        return true;
    }
    if (folderPath.size() > kMaxFolderLength) {
        QV_LOG_WARN(QStringLiteral("folder path check overLength: ") + folderPath);
        return true;
    }
    // Synchronizing tests the whole path for backslash and colon; otherwise the last component
    // alone is tested, by the stricter name rule. In that second mode a path ending in "/" is
    // refused, because its fileName() is empty.
    const bool bad =
        isSynchronize ? breaksSyncRule(folderPath) : !folderNameValid(QFileInfo(folderPath).fileName());
    if (bad) QV_LOG_WARN(QStringLiteral("folder path check invalid character: ") + folderPath);
    return bad;
}

void FileHandler::setRegisteredFoldersReader(RegisteredFoldersReader reader) {
    std::lock_guard lock(g_hooksMutex);
    g_registeredFolders = std::move(reader);
}

// Being the registered dazuFolder itself has its own code, so it is tested before the root
// folders. Without a reader there is nothing to compare with, and any path that is not ignored
// passes.
TaskError FileHandler::isInvalidDazuFolder(const QString& folderPath) {
    if (FileUtility::isIgnore(folderPath)) return TskErr_DazuFolder_Invalid;
    const RegisteredFolders r = registeredFolders();
    if (r.dazuFolder && folderRelation(*r.dazuFolder, folderPath) == 3) return TskErr_DazuFolder_Exist;
    for (const auto& root : rootFolderPaths(r.rootFolderURLs.value_or(QStringList{}))) {
        const int rel = folderRelation(root, folderPath);
        if (rel == 3) return TskErr_DazuFolder_Invalid;
        // Lying inside or around a root is refused while a dazuFolder is registered, except where
        // that root is the dazuFolder. With dazuFolder "/d" and roots "/d" and "/r", "/r/x" is
        // invalid and "/d/x" is accepted.
        if ((rel == 1 || rel == 2) && r.dazuFolder && folderRelation(root, *r.dazuFolder) != 3)
            return TskErr_DazuFolder_Invalid;
    }
    return TskErr_OK;
}

bool FileHandler::isInvalidUserFolder(const QString& folderPath) {
    if (FileUtility::isIgnore(folderPath)) return true;
    const RegisteredFolders r = registeredFolders();
    // Without a root list the answer is false even before the dazuFolder is compared.
    if (!r.rootFolderURLs) return false;
    if (r.dazuFolder && folderRelation(*r.dazuFolder, folderPath) == 3) return true;
    for (const auto& root : rootFolderPaths(*r.rootFolderURLs)) {
        const int rel = folderRelation(root, folderPath);
        // Nesting matters here just for the root that is the dazuFolder. With dazuFolder "/d" and
        // roots "/d" and "/r", "/d/x" is refused and "/r/x" is accepted.
        if (r.dazuFolder && folderRelation(root, *r.dazuFolder) == 3 && (rel == 1 || rel == 2)) return true;
    }
    return false;
}

ActionErr FileHandler::checkIsValidFileForImport(const QString& filePath) {
    // An ignored path that does not exist gets its own code, so the caller can tell a missing
    // local file from an unsuitable one.
    if (FileUtility::isIgnore(filePath))
        return fs::exists(local(filePath)) ? ActErr_InvalidFile : ActErr_AccessError_LocalFile;
    if (hasTempExtension(filePath)) return ActErr_InvalidFile;
    if (!fileNameValid(QFileInfo(filePath).fileName())) return ActErr_InvalidFileName;
    return ActErr_OK;
}

// Uses the wider set of forbidden characters from dataConvertNameValid. No folder length is
// tested, unlike in checkIsValidFile.
ActionErr FileHandler::checkIsValidFileForDataConvert(const QString& filePath, bool isCheckFileNameValid) {
    if (FileUtility::isIgnore(filePath) || hasTempExtension(filePath)) return ActErr_InvalidFile;
    if (isCheckFileNameValid && !dataConvertNameValid(QFileInfo(filePath).fileName()))
        return ActErr_InvalidFileName;
    return ActErr_OK;
}

// --- Folder walk ---

FileHandler::FolderWalk FileHandler::getAllFilesInFolder(const QString& path,
                                                         const std::atomic<bool>& bCancel,
                                                         const std::optional<QString>& skipFolderPath,
                                                         const std::optional<QStringList>& skipUserFolders) {
    FolderWalk out;
    // Both skip tests compare the exact text, so "/a/b/" does not match "/a/b". The paths passed
    // in must be written the way the walk builds them, as parent, "/" and name.
    if (skipFolderPath && *skipFolderPath == path) return out;
    if (bCancel.load()) {
        out.res = ActErr_CancelOK;
        return out;
    }
    if (skipUserFolders && skipUserFolders->contains(path)) {
        // A user folder to be ignored is reported with a short map and not listed, so its map has
        // no "Folders" or "Files" keys.
        out.folderDicInfo = {{"Path", path}, {"isDBSkip", false}, {"userChildIgnore", true}};
        return out;
    }
    QVariantMap& dic = out.folderDicInfo;
    dic["Path"] = path;
    dic["modifiedDate"] = QDateTime::currentDateTime();
    dic["fileSystemNumber"] = qint64(0);
    dic["isDBSkip"] = isInvalidFolder(path, false);
    dic["userChildIgnore"] = false;
    // The current time and the number 0 set above stay in place when the folder cannot be read
    // here.
    if (auto st = fs::statItem(local(path))) {
        dic["fileSystemNumber"] = static_cast<qint64>(st->st_ino);
        dic["modifiedDate"] = toDate(st->st_mtim);
    }
    // An invalid folder is still returned to its parent, marked isDBSkip, but nothing below it is
    // visited.
    if (dic["isDBSkip"].toBool()) return out;
    auto names = fs::listDir(local(path));
    if (!names) {
        QV_LOG_ERROR(path + QStringLiteral(" FileManager.default.contentsOfDirectory failed!"));
        out.res = ActErr_FolderAccessError;
        return out;
    }
    QVariantList folders, files;
    for (size_t i = 0; i < names->size(); ++i) {
        const QString full = path + QLatin1Char('/') + qs((*names)[i]);
        if ((*names)[i] == ".DS_Store") continue;
        auto isDir = FileUtility::isDirectory(full);
        // An item whose kind cannot be determined, for instance because it has just vanished, is
        // passed over without an error.
        if (!isDir) continue;
        if (!*isDir) {
            // A file that fails the check is left out completely, unlike an invalid folder, which
            // stays in the result with its mark.
            if (checkIsValidFile(full, true, false) == ActErr_OK) {
                const QDateTime now = QDateTime::currentDateTime();
                // The fileID is a new random UUID on each walk, so it cannot be used to match a
                // file between two walks. The other values are placeholders until the stat below
                // succeeds.
                QVariantMap f{{"Path", full},
                              {"fileID", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                              {"fileModifiedDate", now},
                              {"fileCreateDate", now},
                              {"fileSize", qint64(0)},
                              {"fileSystemNumber", qint64(0)},
                              {"isDBSkip", false}};
                if (auto st = fs::statItem(local(full))) {
                    f["fileSize"] = static_cast<qint64>(st->st_size);
                    f["fileSystemNumber"] = static_cast<qint64>(st->st_ino);
                    f["fileModifiedDate"] = toDate(st->st_mtim);
                    // When the file can be read but its creation time is unknown, the key is
                    // removed, so the current time is not passed off as a creation date.
                    if (auto created = FileUtility::getPathCreateTime(full))
                        f["fileCreateDate"] = *created;
                    else
                        f.remove("fileCreateDate");
                }
                files << f;
                out.fileInfos << f;
            }
        } else {
            FolderWalk sub = getAllFilesInFolder(full, bCancel, skipFolderPath, skipUserFolders);
            // One sub-folder that cannot be listed ends the whole walk, as a cancel does, and the
            // code travels up through each level. The returned map then has no "Folders" or
            // "Files", since these are set after the loop.
            if (sub.res == ActErr_CancelOK || sub.res == ActErr_FolderAccessError) {
                out.res = sub.res;
                return out;
            }
            folders << sub.folderDicInfo;
            // The maps form a tree, while fileInfos is a flat list of all levels. With "1.pdf" in
            // "/a" and "2.pdf" in "/a/b", the result for "/a" has both in fileInfos but just
            // "1.pdf" under "Files".
            out.fileInfos << sub.fileInfos;
        }
        if (i + 1 < names->size() && bCancel.load()) break;
    }
    dic["Folders"] = folders;
    dic["Files"] = files;
    return out;
}

namespace {
// `name` inside `folder`; none for a name that is not one plain component.
std::optional<QString> pagePlistJoin(const QString& folder, const QString& name) {
    // The name comes from a path stored in a plist, so separators, "." and ".." are refused to
    // keep the joined path inside the folder.
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(QChar(0)))
        return std::nullopt;
    return QDir::cleanPath(folder) + u'/' + name;
}
} // namespace

bool FileHandler::rewritePagePlist(const QString& src, const QString& out, const QString& rawFolder,
                                   const QString& thumbnailFolder, const QString& profileFolder, bool book) {
    // The source is read completely before anything is written, which allows src and out to be the
    // same file, as updatePagePlists does. A plist that cannot be read as a map comes out empty
    // and is refused.
    QVariantMap page = qv::plist::readPlist(src).toMap();
    if (page.isEmpty()) return false;
    const QString listKey = book ? QStringLiteral("Book Image Info") : QStringLiteral("Cut Image Info");
    const QVariantList list = page.value(listKey).toList();
    // toMap() on another type would give an empty map, and the paths would go unchanged without
    // notice, so the type is tested first.
    if (list.isEmpty() || list.front().typeId() != QMetaType::QVariantMap) return false;
    QVariantMap first = list.front().toMap();
    // Keeps the file name of the stored path and puts it under the new folder: "/old/raw/7.jpg"
    // with the folder "/new/raw" becomes "/new/raw/7.jpg". A key that is missing or empty is not
    // added, and a stored path without a usable file name stays as it was.
    auto into = [&](const char* key, const QString& folder) {
        const QString old = first.value(QLatin1String(key)).toString();
        if (old.isEmpty()) return;
        if (const auto p = pagePlistJoin(folder, QFileInfo(old).fileName()))
            first.insert(QLatin1String(key), *p);
    };
    if (book) {
        into("Book Model Info", rawFolder);
        into("Original Image Path", rawFolder);
    }
    into("Preview Image Path", thumbnailFolder);
    into("Result File Path", rawFolder + QStringLiteral("/ResultFiles"));
    // This path sits at the top level of the plist, not in the list entry, so it cannot go through
    // the helper above.
    const QString settings = page.value("Scanned Settings").toString();
    if (!settings.isEmpty())
        if (const auto p = pagePlistJoin(profileFolder, QFileInfo(settings).fileName()))
            page.insert("Scanned Settings", *p);
    page.insert(listKey, QVariantList{first});
    return qv::plist::writePlist(out, page, qv::plist::Format::Xml);
}

// Pages are counted from 1 and the first missing number ends the loop with ActErr_OK. With 1, 2
// and 4 present, "4.plist" is not touched.
ActionErr FileHandler::updatePagePlists(const QString& rawFolder, const QString& thumbnailFolder,
                                        const QString& profileFolder, bool book) {
    for (int n = 1;; ++n) {
        const QString path = rawFolder + u'/' + QString::number(n) + QStringLiteral(".plist");
        const QFileInfo fi(path);
        // isFile() follows links, so a link has to be asked for separately. It ends the loop like
        // a missing page.
        if (!fi.isFile() || fi.isSymLink()) return ActErr_OK;
        // Each page is rewritten in place. After a failure the earlier pages already hold the new
        // paths, and the later ones still hold the old.
        if (!rewritePagePlist(path, path, rawFolder, thumbnailFolder, profileFolder, book))
            return ActErr_InfoError;
    }
}

} // namespace qv::reg
