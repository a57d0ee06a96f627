/*
 * Wraps the qv::fs and qv::volumes calls in file, folder, volume and name-choosing operations that
 * speak QString. Copy, move, delete and create go through one retry helper that finally throws
 * FileError, while queries and single-shot helpers log the error and return an empty or false
 * result. The name choosers count serials upward until a candidate is free on disk, in the store's
 * look-ups and in the caller's lists; they reserve nothing, so the caller must use a name before
 * asking for the next or pass it back in. The sleeper and the store look-ups are process-wide,
 * each behind its own mutex and copied out before being called. Without setStoreNameLookups the
 * store counts as empty.
 */
#include "register/files/FileUtility.h"

#include "qv/Paths.h"
#include "qv/bookmark/Bookmark.h"
#include "qv/fs/Fs.h"
#include "qv/volumes/Volumes.h"

#include <QVLog/QVLog.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace qv::reg {
namespace {

// Converts to UTF-8 bytes, the form in which every path is handed to fs, volumes and the system
// calls here.
std::string local(const QString& p) {
    return p.toStdString();
}

// Guards g_sleeper, which one thread may replace while others are pausing between retries.
std::mutex g_sleeperMutex;
FileUtility::Sleeper g_sleeper;

// Runs `attempt` up to 20 times with a warning and a pause after each failure; throws the last error.
template <typename F> void withRetries(const char* what, F&& attempt) {
    // A default-constructed error means success, and an attempt reports failure by returning a
    // truthy one. Only the last error survives to be thrown; earlier ones appear in the log alone.
    fs::Error last;
    for (int i = 0; i < FileUtility::kAttempts; ++i) {
        last = attempt();
        if (!last) return;
        QV_LOG_WARN(what, last.message());
        // The pause also follows the final failure, so an operation that never succeeds costs
        // kAttempts full pauses before the caller sees the exception. Avoid calling these
        // operations where a thread must stay responsive.
        FileUtility::pause(FileUtility::kRetryPause);
    }
    // The thrown path is the one the failing fs call reported, which need not be the path the
    // caller passed in.
    throw FileError::posix(last.code, QString::fromStdString(last.path));
}

// The item's own attributes (a symbolic link is not followed); a failure is logged as
// "<what> catch exception:" and the error's description.
std::optional<struct stat> attributesOrLog(const QString& path, const char* what) {
    fs::Error e;
    auto st = fs::statItem(local(path), &e);
    if (!st)
        QV_LOG_ERROR(QString::fromUtf8(what) + QStringLiteral(" catch exception:") +
                     QString::fromStdString(e.message()));
    return st;
}

// The kind must carry its own trailing slash, since fanOut appends the ID's prefix directly to
// this string.
QString head(const char* kind) {
    return FileUtility::managedContentFolder() + QLatin1String(kind);
}

// Spreads items over subfolders named by the first two characters of the ID, so no single folder
// has to hold them all: ID "abcd" under ".../raw/" gives ".../raw/ab/abcd". The ID is not checked
// here; isValidContentID tells whether it has the two characters this needs.
QString fanOut(const QString& head, const QString& contentID) {
    return head + contentID.left(2) + QLatin1Char('/') + contentID;
}

} // namespace

// The result ends with a slash, which head relies on when it appends the kind.
QString FileUtility::managedContentFolder() {
    return QString::fromStdString(qv::paths::suiteSupportDir()) + QStringLiteral("/Managed/Content/");
}

QString FileUtility::getRawManagedFolderPath(const QString& id) {
    return fanOut(head("raw/"), id);
}
QString FileUtility::getProfileManagedFolderPath(const QString& id) {
    return fanOut(head("profile/"), id);
}
QString FileUtility::getThumbnailManagedFolderPath(const QString& id) {
    return fanOut(head("thumbnail/"), id);
}
QString FileUtility::getScanResultInfoManagedFolderPath(const QString& id) {
    return fanOut(head("ScanResultInfo/"), id);
}
QString FileUtility::getOcrResultInfoManagedFolderPath(const QString& id) {
    return fanOut(head("OcrResultInfo/"), id);
}
// Uses the same two-character split as the managed folders, but below the given folder: ID "abcd"
// gives "<dazuFolder>/.Trash/ab/abcd".
QString FileUtility::getFileInTrashPath(const QString& dazuFolder, const QString& id) {
    return dazuFolder + QStringLiteral("/.Trash/") + id.left(2) + QLatin1Char('/') + id;
}

// Compares the cleaned paths as text, so "." and ".." are resolved but symbolic links are not, and
// neither path has to exist. The folder itself does not count as inside.
bool FileUtility::isStrictlyInside(const QString& path, const QString& folder) {
    const QString r = QDir::cleanPath(folder);
    const QString p = QDir::cleanPath(path);
    if (r.isEmpty()) return false;
    // The slash at the end keeps siblings apart: for folder "/a/b" the prefix is "/a/b/", which
    // "/a/bc" does not start with. The root already ends in a slash and must not get a second one.
    const QString prefix = r.endsWith(u'/') ? r : r + u'/';
    return p.startsWith(prefix) && p.size() > prefix.size();
}

// Resolves symbolic links on both sides before comparing, so a link inside the folder that points
// elsewhere is not inside. canonicalFilePath is empty for something that does not exist, so both
// paths must exist for a true answer.
bool FileUtility::isReallyInside(const QString& path, const QString& folder) {
    const QString p = QFileInfo(path).canonicalFilePath();
    const QString r = QFileInfo(folder).canonicalFilePath();
    return !p.isEmpty() && !r.isEmpty() && isStrictlyInside(p, r);
}

bool FileUtility::isValidContentID(const QString& contentID) {
    // Two characters are the minimum because the folder split takes the first two. Slashes and
    // dots are not in the set, so an ID cannot add path levels or climb out with "..".
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{2,}$"));
    return re.match(contentID).hasMatch();
}

// Replaces the wait used by pause, and so by all retries. Passing an empty function brings back
// the real sleep.
void FileUtility::setSleeper(Sleeper sleeper) {
    std::lock_guard lock(g_sleeperMutex);
    g_sleeper = std::move(sleeper);
}

void FileUtility::pause(std::chrono::milliseconds ms) {
    // The function is copied under the lock and called after it is released. Otherwise one
    // sleeping thread would hold up every other pause, and a sleeper that calls setSleeper would
    // deadlock.
    Sleeper s;
    {
        std::lock_guard lock(g_sleeperMutex);
        s = g_sleeper;
    }
    if (s)
        s(ms);
    else
        std::this_thread::sleep_for(ms);
}

// Blocks through the retries and throws FileError when the last one fails. Each retry starts the
// whole tree copy again with the same destination, whatever the previous attempt left there.
void FileUtility::copyItem(const QString& src, const QString& des) {
    withRetries("copyItem(srcPath:desPath:)", [&] { return fs::copyTree(local(src), local(des)); });
}

void FileUtility::moveItem(const QString& src, const QString& des) {
    withRetries("moveItem(srcPath:desPath:)", [&] { return fs::move(local(src), local(des)); });
}

void FileUtility::deleteItem(const QString& objPath) {
    withRetries("deleteItem(objPath:)", [&] {
        // A missing item is reported as ENOENT instead of counting as already deleted. It is
        // retried like any other failure, so deleting something absent takes the full retry time
        // and then throws.
        if (!fs::exists(local(objPath))) return fs::Error{ENOENT, local(objPath)};
        return fs::removeTree(local(objPath));
    });
}

// Logs the path and the error's description once the retries are used up, then passes the
// exception on. Callers that swallow it, such as userInfoPath, therefore still leave a trace in
// the log.
void FileUtility::createFolder(const QString& path) {
    try {
        withRetries("createFolder(path:)", [&] { return fs::makeDirs(local(path)); });
    } catch (const FileError& e) {
        QV_LOG_ERROR(path + QStringLiteral(" create failed."));
        QV_LOG_ERROR(e.description());
        throw;
    }
}

namespace {
// One removal attempt; a failure is logged under the operation's name and not passed on.
void removeOnce(const QString& path, const char* logHead) {
    // A missing path is turned into an ENOENT error here so that it is logged as well. Unlike
    // deleteItem there is no retry and no exception, so the caller cannot tell whether the removal
    // worked.
    fs::Error e = fs::exists(local(path)) ? fs::removeTree(local(path)) : fs::Error{ENOENT, local(path)};
    if (e) QV_LOG_ERROR(QLatin1String(logHead) + QString::fromStdString(e.message()));
}
} // namespace

void FileUtility::deleteFile(const QString& path) {
    removeOnce(path, "deleteFile catch exception:");
}

// Keeps the full file name and adds a suffix: "a.pdf" becomes "<folder>/a.pdf.hardlink". A hard
// link can only be made within one file system, so a folder on another volume gives an empty
// result, as does any other failure.
std::optional<QString> FileUtility::createHardLinkFile(const QString& filePath, const QString& folder) {
    const QString link =
        folder + QLatin1Char('/') + QFileInfo(filePath).fileName() + QStringLiteral(".hardlink");
    if (fs::Error e = fs::link(local(filePath), local(link))) {
        QV_LOG_ERROR(e.message());
        return std::nullopt;
    }
    return link;
}

// Makes the bookmark data before touching the folder, so a file that cannot be bookmarked leaves
// no output file. The name follows the hard link's pattern: "a.pdf" gives "a.pdf.bookmark".
std::optional<QString> FileUtility::createBookmarkFile(const QString& filePath, const QString& folder) {
    auto data = bookmark::create(local(filePath));
    if (!data) {
        QV_LOG_ERROR(filePath, "bookmark data cannot be made");
        return std::nullopt;
    }
    const QString path =
        folder + QLatin1Char('/') + QFileInfo(filePath).fileName() + QStringLiteral(".bookmark");
    if (fs::Error e = fs::writeFile(local(path), *data)) {
        QV_LOG_ERROR(e.message());
        return std::nullopt;
    }
    return path;
}

bool FileUtility::isPathExists(const QString& path) {
    return fs::exists(local(path));
}

// Three answers: true, false, or empty when the item cannot be examined. A symbolic link to a
// folder yields false, because the link's own attributes are read.
std::optional<bool> FileUtility::isDirectory(const QString& path) {
    auto st = attributesOrLog(path, "isDirectory");
    if (!st) return std::nullopt;
    return S_ISDIR(st->st_mode);
}

// A folder that cannot be read gives the same empty list as an empty folder; only the log shows
// the difference. Names come back without the folder's path.
QStringList FileUtility::getContentsOfDir(const QString& directory) {
    fs::Error e;
    auto names = fs::listDir(local(directory), &e);
    QStringList out;
    if (!names) {
        QV_LOG_ERROR(QStringLiteral("getContentsOfDir catch exception:") +
                     QString::fromStdString(e.message()));
        return out;
    }
    for (const auto& n : *names)
        out << QString::fromStdString(n);
    return out;
}

// Collects everything below the path as full paths, folders first in the pair and other items
// second. Each folder is put in the list before its own subfolders, so walking the list forward
// meets parents before children.
std::pair<QStringList, QStringList> FileUtility::getFolderAndFileList(const QString& path) {
    std::pair<QStringList, QStringList> out;
    auto names = fs::listDir(local(path));
    if (!names) return out;
    for (const auto& n : *names) {
        const QString full = path + QLatin1Char('/') + QString::fromStdString(n);
        auto dir = isDirectory(full);
        // An item that vanished between the listing and this look-up is left out, and the walk
        // goes on.
        if (!dir) continue;
        if (*dir) {
            out.first << full;
            auto below = getFolderAndFileList(full); // links are not followed: lstat says "link"
            out.first << below.first;
            out.second << below.second;
        } else {
            out.second << full;
        }
    }
    return out;
}

std::optional<int64_t> FileUtility::getFileSize(const QString& path) {
    auto st = attributesOrLog(path, "getFileSize");
    if (!st) return std::nullopt;
    return static_cast<int64_t>(st->st_size);
}

int32_t FileUtility::coutFileSizeUnder(const QString& folder) {
    // What `du -k -s` reports: the blocks the folder and everything below it take on disk, links
    // as themselves, each inode once, in KiB rounded up. Counted here rather than by a child
    // program: the engine is a many-threaded program that would fork for every folder move.
    fs::Error e;
    const auto top = fs::statItem(local(folder), &e);
    // A folder that cannot be examined counts as 0, which a caller cannot tell apart from an item
    // that takes no blocks.
    if (!top) return 0;
    std::set<std::pair<dev_t, ino_t>> seen;
    int64_t blocks = 0;
    const auto add = [&](const struct stat& st) {
        // Only items with several hard links need remembering, since a single-link item cannot
        // turn up twice. Folders are exempt because their link count is usually above one for
        // their subfolders, yet the walk reaches each just once.
        if (st.st_nlink > 1 && !S_ISDIR(st.st_mode) && !seen.insert({st.st_dev, st.st_ino}).second) return;
        blocks += st.st_blocks;
    };
    add(*top);
    if (S_ISDIR(top->st_mode)) {
        const auto [folders, files] = getFolderAndFileList(folder);
        for (const QStringList* list : {&folders, &files})
            for (const QString& path : *list)
                if (const auto st = fs::statItem(local(path), &e)) add(*st);
    }
    // st_blocks counts units of 512 bytes whatever the file system's block size. Adding 1023
    // rounds up: 3 blocks are 1536 bytes, and (1536 + 1023) / 1024 gives 2 KiB.
    return static_cast<int32_t>((blocks * 512 + 1023) / 1024);
}

std::optional<QDateTime> FileUtility::getModifyDate(const QString& path) {
    auto st = attributesOrLog(path, "getModifyDate");
    if (!st) return std::nullopt;
    // Seconds and nanoseconds are joined into milliseconds, the finest step QDateTime keeps; the
    // rest is cut off. The LL factor makes the multiplication 64 bits wide.
    return QDateTime::fromMSecsSinceEpoch(st->st_mtim.tv_sec * 1000LL + st->st_mtim.tv_nsec / 1000000);
}

std::optional<QDateTime> FileUtility::getPathCreateTime(const QString& path) {
    struct statx sx;
    if (::statx(AT_FDCWD, local(path).c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) != 0) {
        QV_LOG_ERROR(QStringLiteral("getPathCreateTime catch exception:") +
                     QString::fromUtf8(std::strerror(errno)));
        return std::nullopt;
    }
    // statx may succeed without filling the creation time when the file system does not record
    // one. The returned mask tells, and without this test an unset field would be read as a date.
    if (!(sx.stx_mask & STATX_BTIME)) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(sx.stx_btime.tv_sec * 1000LL + sx.stx_btime.tv_nsec / 1000000);
}

// Returns whether both folders share a device, then the free bytes at the local folder and at the
// destination. Throws FileError naming the folder whose volume could not be read, so both must be
// reachable.
std::tuple<bool, int64_t, int64_t> FileUtility::isFolderPathsSameDevice(const QString& localFolderPath,
                                                                        const QString& desFolderPath) {
    fs::Error e;
    auto a = fs::volumeInfo(local(localFolderPath), &e);
    if (!a) throw FileError::posix(e.code, localFolderPath);
    auto b = fs::volumeInfo(local(desFolderPath), &e);
    if (!b) throw FileError::posix(e.code, desFolderPath);
    // A destination on a network volume counts as a different device even when the device numbers
    // agree.
    const bool same = !isNetWorkPath(desFolderPath) && a->device == b->device;
    return {same, static_cast<int64_t>(a->freeBytes), static_cast<int64_t>(b->freeBytes)};
}

bool FileUtility::isNetWorkPath(const QString& path) {
    return volumes::isOnNetworkVolume(local(QDir::cleanPath(path)));
}

namespace {

// The user or network volume the path lies on, or the volume whose root the path is; none for a
// path on the start-up disk.
std::optional<std::string> volumeOfPath(const std::string& path) {
    // The first look-up covers paths below a volume. If it finds nothing, a made-up child "/x" is
    // tried: when that child's volume root is the path itself, the path is a volume root. The
    // child never has to exist.
    if (auto root = volumes::volumeRootOf(path)) return root;
    if (volumes::volumeRootOf(path + "/x") == path) return path;
    return std::nullopt;
}

// The root, or a folder that holds volumes rather than being one (/media, /mnt, /media/<user>).
bool namesNoVolume(const std::string& path) {
    const QString clean = QDir::cleanPath(QString::fromStdString(path));
    // A cleaned path without any components is the root or an empty string, and neither names a
    // volume.
    if (clean.split(u'/', Qt::SkipEmptyParts).isEmpty()) return true;
    const std::string base = clean == u"/" ? std::string() : local(clean);
    // Asks about an invented item two levels down. If the root found for "/mnt/x/y" is "/mnt/x",
    // then children of "/mnt" are volumes and "/mnt" itself only holds them.
    return volumes::volumeRootOf(base + "/x/y") == base + "/x";
}

bool mayReadAndWrite(const std::string& path) {
    // accessCheck hands back the function that does the test, which is then called with the path
    // and both access bits, so read and write must be allowed together.
    return volumes::accessCheck()(path, R_OK | W_OK);
}

// The leading slash is part of the result, so callers append it straight to a folder without one.
// The dot hides the probe from plain listings, and a fresh UUID keeps it from meeting an existing
// item or another probe.
QString hiddenProbeName() {
    return QStringLiteral("/.") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Being able to list the folder is the whole test for local places; the names themselves are
// thrown away.
bool listsOrLogs(const std::string& folder) {
    fs::Error e;
    if (fs::listDir(folder, &e)) return true;
    QV_LOG_ERROR(QString::fromStdString(e.message()));
    return false;
}

} // namespace

bool FileUtility::checkOS1015AccessForDazu(const QString& path, bool isDir, bool isNet) {
    // For a file the check applies to the folder that holds it, so the file need not exist yet.
    const std::string folder = isDir ? local(path) : fs::parentOf(local(path));
    if (!isNet) return listsOrLogs(folder);
    // A network share may refuse what its permission bits allow: make and remove a probe file,
    // never one that is there already.
    std::string probe;
    // Counts up from CheckFolderValid0 to the first unused name, so that the removal below only
    // touches what this call created.
    for (int i = 0;; ++i) {
        probe = folder + "/CheckFolderValid" + std::to_string(i);
        if (!fs::exists(probe)) break;
    }
    if (fs::writeFile(probe, {})) {
        QV_LOG_ERROR(QStringLiteral("createFile failed."));
        return false;
    }
    const bool ok = mayReadAndWrite(probe);
    if (!ok) QV_LOG_ERROR(QString::fromStdString(probe) + QStringLiteral(" has no read and write access."));
    // The probe is removed whether or not the access test passed, so a refusal leaves nothing
    // behind on the share.
    fs::removeFile(probe);
    return ok;
}

// Picks a check by where the path lies: one of the user's standard folders first, then a network
// volume, then a connected USB volume. The first place that matches decides, and a path in none of
// them is accepted without touching the disk.
bool FileUtility::checkOS1015AccessForExt(const QString& path) {
    const QString places[] = {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                              QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                              QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)};
    for (const QString& place : places)
        if (place.isEmpty()) return false;
    // At least two components are required, so "/" and "/data" are refused while "/data/a.pdf"
    // goes on to the checks below.
    if (QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts).size() < 2) return false;
    for (const QString& place : places) {
        if (!path.startsWith(place)) continue;
        QV_LOG_INFO(place);
        // Two listings must succeed here: first the folder that holds the path, then the standard
        // folder itself.
        if (!checkOS1015AccessForDazu(path, false, false)) return false;
        QV_LOG_INFO(path + QStringLiteral(" has access, then check upper folder."));
        return checkOS1015AccessForDazu(place, true, false);
    }
    if (isNetWorkPath(path)) {
        QV_LOG_INFO(path + QStringLiteral(": network folder."));
        return checkOS1015AccessForDazu(path, false, true);
    }
    if (const auto root = volumes::volumeRootOf(local(path))) {
        const QString upper = QString::fromStdString(*root);
        if (getConnectMoveDriver().contains(upper)) {
            QV_LOG_INFO(upper + QStringLiteral(": moveDriver folder."));
            if (!checkOS1015AccessForDazu(path, false, false)) return false;
            QV_LOG_INFO(path + QStringLiteral(" has access, then check upper folder."));
            return checkOS1015AccessForDazu(upper, true, false);
        }
    }
    return true;
}

bool FileUtility::checkScanSaveFolderAccess(const QString& folderPath, bool isNet) {
    const std::string folder = local(folderPath);
    // The comparison also refuses an empty answer, since an empty optional is unequal to true; a
    // folder that cannot be examined fails here. So does a symbolic link to a folder, for which
    // isDirectory says false.
    if (isDirectory(folderPath) != true || !mayReadAndWrite(folder)) return false;
    if (!isNet) return listsOrLogs(folder);
    const std::string probe = folder + local(hiddenProbeName());
    // On a network share a hidden folder is really created, because the permission bits alone do
    // not prove that the server allows it. It is removed again right after it was made.
    if (const fs::Error e = fs::makeDir(probe, 0700)) {
        QV_LOG_ERROR(QString::fromStdString(e.message()));
        return false;
    }
    fs::removeDir(probe);
    return true;
}

QStringList FileUtility::getConnectMoveDriver() {
    QStringList out;
    for (const std::string& root : volumes::usbVolumeRoots())
        out << QString::fromStdString(root);
    return out;
}

// Returns -1 when the path names no volume, 0 when its volume is not mounted, and 1 when it is
// mounted or the path lies on the start-up disk. Only the mount state is looked at;
// isDriverExistPro also tries the volume.
int32_t FileUtility::isDriverExist(const QString& path) {
    const std::string p = local(QDir::cleanPath(path));
    if (namesNoVolume(p)) {
        QV_LOG_ERROR(path + QStringLiteral(" path error."));
        return -1;
    }
    const auto volume = volumeOfPath(p);
    if (!volume || volumes::isMounted(*volume)) return 1;
    QV_LOG_ERROR(path + QStringLiteral(" のネットワーク切断"));
    return 0;
}

// Gives the same three codes as isDriverExist, but also tries to create a hidden folder at the
// volume's root, so a volume that is still listed as mounted while its device or server is gone
// gives 0.
int32_t FileUtility::isDriverExistPro(const QString& path) {
    const std::string p = local(QDir::cleanPath(path));
    if (namesNoVolume(p)) {
        QV_LOG_ERROR(path + QStringLiteral(" path error: no volume named"));
        return -1;
    }
    const auto volume = volumeOfPath(p);
    if (!volume) return 1;
    if (!volumes::isMounted(*volume)) {
        QV_LOG_NOTICE(path + QStringLiteral(" Disk does not exist"));
        return 0;
    }
    const std::string probe = *volume + local(hiddenProbeName());
    const fs::Error e = fs::makeDir(probe, 0700);
    if (!e) {
        fs::removeDir(probe);
        QV_LOG_NOTICE(QStringLiteral("Disk exists and can write file."));
        return 1;
    }
    // A mount whose device or server is gone fails with an input/output or connection error.
    if (e.code == EIO || e.code == ENOTCONN || e.code == ESTALE || e.code == EHOSTDOWN ||
        e.code == EHOSTUNREACH || e.code == ETIMEDOUT || e.code == ENXIO) {
        QV_LOG_WARN(path + QStringLiteral("Disk seems to be exist, but is not connected. ") +
                    QString::fromStdString(e.message()));
        return 0;
    }
    // Other errors, such as a read-only or write-protected volume, prove that something answered.
    // The volume therefore counts as present, and a result of 1 does not promise that it can be
    // written.
    QV_LOG_WARN(path + QStringLiteral("Disk exists, but can not write"));
    return 1;
}

bool FileUtility::pathIsOverMaxLength(const QString& path) {
    // Counts UTF-16 units, not the UTF-8 bytes the file system sees. A path of exactly
    // kMaxPathLength still passes.
    return path.size() > kMaxPathLength;
}

// An item that cannot be examined is ignored too. Otherwise a component starting with a dot
// anywhere in the path decides, so "/a/.cache/b.pdf" is ignored because of its folder.
bool FileUtility::isIgnore(const QString& path) {
    auto st = attributesOrLog(path, "isIgnore");
    if (!st) return true;
    if (isBusyFile(path)) return true;
    return path.contains(QStringLiteral("/."));
}

// Linux has no busy attribute on files.
bool FileUtility::isBusyFile(const QString&) {
    return false;
}

bool FileUtility::isPathLocked(const QString& path) {
    // O_NONBLOCK keeps the open from waiting on a named pipe that has no writer. O_NOFOLLOW makes
    // a symbolic link fail with ELOOP, which the next line turns into an answer.
    int fd = ::open(local(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ELOOP) return false; // a symbolic link carries no flags of its own
    if (fd < 0) {
        // errno is captured in the error before logging, since later calls may overwrite it.
        const FileError e = FileError::posix(errno, path);
        QV_LOG_ERROR(QStringLiteral("isPathLocked catch exception:") + e.description());
        throw e;
    }
    int flags = 0;
    const bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    // The lock is the immutable attribute. File systems that do not support the flags query make
    // the ioctl fail, and the item then counts as unlocked.
    return ok && (flags & FS_IMMUTABLE_FL);
}

bool FileUtility::isDsStoreFile(const QString& filePath) {
    return QFileInfo(filePath).fileName() == QLatin1String(".DS_Store");
}

// Looks at the folder's direct entries only, subfolders included. The comparison is exact text, so
// the entries of reg must be spelled as folderPath, one slash and the name; a trailing slash on
// folderPath would make every entry look unregistered.
QStringList FileUtility::getUnRegFilePathsInFolder(const QString& folderPath, const QStringList& reg) {
    QStringList out;
    for (const auto& name : getContentsOfDir(folderPath)) {
        const QString full = folderPath + QLatin1Char('/') + name;
        if (reg.contains(full)) continue;
        QV_LOG_INFO(full + QStringLiteral(" は登録されていない"));
        out << full;
    }
    return out;
}

// Only builds the name and does not check whether it is taken. Title "Scan", serial 7 and old name
// "x.pdf" give "Scan_007.pdf"; serial 0 gives "Scan.pdf".
QString FileUtility::getNewFileNameWithTitle(const QString& oldFileName, const QString& title,
                                             int32_t fileSN) {
    QString name = title + serialSuffix(fileSN);
    const QString ext = QFileInfo(oldFileName).suffix();
    if (!ext.isEmpty()) name += QLatin1Char('.') + ext;
    return name;
}

namespace {

std::mutex g_lookupsMutex;
StoreNameLookups g_lookups;

// Hands out a copy so that the look-ups run without the lock. They may take long or call back into
// this class, and a replacement made meanwhile does not disturb a call already under way.
StoreNameLookups storeLookups() {
    const std::lock_guard lock(g_lookupsMutex);
    return g_lookups;
}

// The store's items of a folder; a failed or missing look-up counts as none.
RegisteredFolderItems registeredItems(const QString& folderPath) {
    const auto lookups = storeLookups();
    // Each look-up may be unset, and calling an empty std::function would throw, so it is tested
    // first.
    if (!lookups.registeredFilePaths) return {};
    try {
        return lookups.registeredFilePaths(folderPath);
    } catch (const std::exception& e) {
        QVLOG_WARN("registered items of %s not read: %s", qUtf8Printable(folderPath), e.what());
    } catch (...) {
    }
    return {};
}

// Trailing slashes are dropped first, so "/a/b/" gives "b". A name without a slash comes back
// whole, and "/" gives an empty string.
QString lastComponent(const QString& path) {
    QString p = path;
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p.mid(p.lastIndexOf(u'/') + 1);
}

// Base name and extension: the extension is the text after the last dot (none for a leading dot).
std::pair<QString, QString> splitExtension(const QString& name) {
    // A dot at position 0 does not split, so ".profile" is all base name. "a.tar.gz" splits into
    // "a.tar" and "gz", and "a." gives an empty extension, which withExtension then puts back
    // without the dot.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot <= 0 ? std::pair{name, QString()} : std::pair{name.left(dot), name.mid(dot + 1)};
}

QString withExtension(const QString& base, const QString& ext) {
    return ext.isEmpty() ? base : base + u'.' + ext;
}

// The titles a name counts for, with their serial: its base name itself with 0, and for a base
// "title_007" also "title" with 7. A serial is written as the suffix writes it: "001" to "999",
// then "1000" on without leading zeros; "01", "0001" or "12a" are no serials.
template <class F> void serialsOfName(const QString& name, F&& each) {
    const QString base = splitExtension(name).first;
    // The whole base name is reported first, so "title_007.pdf" yields ("title_007", 0) and then
    // ("title", 7). It blocks the plain title "title_007" as well as serial 7 of "title".
    each(base, int64_t(0));
    const qsizetype cut = base.lastIndexOf(u'_');
    if (cut < 0) return;
    const QString digits = base.mid(cut + 1);
    if (digits.size() < 3 ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return;
    // Longer runs of digits, such as a phone number or a timestamp, are not treated as serials.
    // This also keeps the conversion below well inside the 64-bit range.
    if (digits.size() >= 10) {
        QV_LOG_WARN(QStringLiteral("連続数字は999999999を超えましたて,濾過"));
        return;
    }
    const int64_t n = digits.toLongLong();
    // Writing the number back and comparing rejects other spellings: "0001" reads as 1, whose
    // suffix is "_001", so it does not count. "000" fails as well, because 0 has an empty suffix.
    if (FileUtility::serialSuffix(n) == QLatin1Char('_') + digits) each(base.left(cut), n);
}

// The highest serial of the title among the names: the title itself is 0, "title_007" 7; -1 when
// none counts.
int64_t maxSerialAmong(const QString& title, const QStringList& names, bool caseSensitive) {
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Starting at -1 makes the result plus one the next serial in every case: with no match it is
    // 0, the bare title. "A.pdf" and "A_003.txt" give 3 for title "A", since extensions play no
    // part.
    int64_t max = -1;
    for (const QString& name : names)
        serialsOfName(name, [&](const QString& counted, int64_t n) {
            if (counted.compare(title, cs) == 0) max = std::max(max, n);
        });
    return max;
}

std::optional<QStringList> namesOnDisk(const QString& folderPath) {
    // A plain listing, neither sorted nor a stat per entry: a folder may hold thousands of files.
    const auto names = fs::listDir(local(folderPath));
    // Empty means the folder could not be listed, which callers keep apart from a folder without
    // entries.
    if (!names) return std::nullopt;
    QStringList out;
    out.reserve(qsizetype(names->size()));
    for (const std::string& n : *names)
        out << QString::fromStdString(n);
    return out;
}

} // namespace

// Replaces all look-ups together. Calls that already took their copy finish with the old ones.
void FileUtility::setStoreNameLookups(StoreNameLookups lookups) {
    const std::lock_guard lock(g_lookupsMutex);
    g_lookups = std::move(lookups);
}

// Lets an exception from the look-up through, unlike registeredItems, which turns it into an empty
// result. Use this one where a store failure must not pass for an empty folder.
RegisteredFolderItems FileUtility::storeViewOf(const QString& folderPath) {
    const auto lookups = storeLookups();
    return lookups.registeredFilePaths ? lookups.registeredFilePaths(folderPath) : RegisteredFolderItems{};
}

bool FileUtility::isFolderInStore(const QString& path) {
    const auto lookups = storeLookups();
    return lookups.isFolderInDB && lookups.isFolderInDB(path);
}

bool FileUtility::checkIsSystemCaseSensitive(const QString& folderPath) {
    // A folder's case rule is fixed once it holds anything (a case-folding folder must be made
    // empty), so the answer is kept per folder, known by its device and inode.
    static std::mutex mutex;
    static std::map<std::pair<dev_t, ino_t>, bool> known;
    const auto st = fs::statItem(local(folderPath));
    // Without a key the probe still runs but its answer is not kept. That happens when the path
    // cannot be examined or is a symbolic link, as the link's own attributes are read.
    const std::optional<std::pair<dev_t, ino_t>> key =
        st && S_ISDIR(st->st_mode) ? std::optional(std::pair(st->st_dev, st->st_ino)) : std::nullopt;
    if (key) {
        std::lock_guard lock(mutex);
        if (const auto it = known.find(*key); it != known.end()) return it->second;
    }
    // Finds the rule by trying it: a folder "A" is made inside a uniquely named probe folder, and
    // if "a" then seems to exist, case is ignored. The cache lock is not held during this, so two
    // threads may both probe the same folder and store the same answer.
    const QString probe = folderPath + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // If the probe cannot be made the folder is taken as case-insensitive, the choice that treats
    // more names as clashing. This answer is not cached, so a later call tries again.
    if (!QDir().mkpath(probe + QStringLiteral("/A"))) return false;
    const bool lowerExists = QFileInfo::exists(probe + QStringLiteral("/a"));
    QDir(probe).removeRecursively();
    if (key) {
        std::lock_guard lock(mutex);
        known[*key] = !lowerExists;
    }
    return !lowerExists;
}

QStringList FileUtility::getRegisteredSubNamesInFolder(const QString& desFolderPath, bool isCaseSensitive) {
    QStringList out;
    for (const QString& path : registeredItems(desFolderPath).subItemPathArr)
        out << (isCaseSensitive ? lastComponent(path) : lastComponent(path).toLower());
    return out;
}

namespace {

// The store's file and folder names in the folder; none when the store cannot tell.
QStringList registeredNamesIn(const QString& folderPath) {
    // Any exception from the look-up ends in the empty list below, so choosing a name goes on with
    // what the disk shows.
    if (const auto lookups = storeLookups(); lookups.registeredFileNames) {
        try {
            return lookups.registeredFileNames(folderPath);
        } catch (const std::exception& e) {
            QVLOG_WARN("registered names of %s not read: %s", qUtf8Printable(folderPath), e.what());
        } catch (...) {
        }
    }
    return {};
}

} // namespace

QStringList FileUtility::getSubFileAndFolderNamesWithTitle(const QString& title, const QString& desFolderPath,
                                                           bool isCaseSensitive) {
    const QStringList names = registeredNamesIn(desFolderPath);
    const Qt::CaseSensitivity cs = isCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QStringList out;
    for (const QString& name : names)
        if (splitExtension(name).first.compare(title, cs) == 0 || name.startsWith(title + u'_', cs))
            out << name;
    return out;
}

// Joins three sources: the names on disk, the store's names and the names the caller has already
// planned. An empty result means the folder could not be listed, while -1 means the title is free.
std::optional<int64_t> FileUtility::getMaxSNUnderDesFolder(const QString& title, const QString& desFolderPath,
                                                           std::optional<bool> isCaseSensitive,
                                                           const QStringList& newFileNames) {
    // When the caller leaves the case rule open it is found by probing, which may write to the
    // folder. Passing a known value avoids that.
    const bool caseSensitive = isCaseSensitive ? *isCaseSensitive : checkIsSystemCaseSensitive(desFolderPath);
    auto names = namesOnDisk(desFolderPath);
    if (!names) return std::nullopt;
    QVLOG_DEBUG("get subRegisteredInfo From DB Start.");
    *names << getSubFileAndFolderNamesWithTitle(title, desFolderPath, caseSensitive);
    QVLOG_DEBUG("get subRegisteredInfo From DB end.");
    *names << newFileNames;
    return maxSerialAmong(title, *names, caseSensitive);
}

std::optional<int64_t> FileUtility::getMaxSNUnderDesFolderWithoutDB(const QString& title,
                                                                    const QString& desFolderPath,
                                                                    bool systemCaseSensitive) {
    const auto names = namesOnDisk(desFolderPath);
    if (!names) return std::nullopt;
    return maxSerialAmong(title, *names, systemCaseSensitive);
}

// For a destination that need not exist on disk: only the store's names and the caller's planned
// names count. It therefore has no failure result, and -1 means that nothing matched.
int64_t FileUtility::getMaxSNUnderDesFolderWithNoActualFolder(const QString& title,
                                                              const QString& desFolderPath,
                                                              bool systemCaseSensitive,
                                                              const QStringList& newFileNames) {
    return maxSerialAmong(
        title, newFileNames + getSubFileAndFolderNamesWithTitle(title, desFolderPath, systemCaseSensitive),
        systemCaseSensitive);
}

// Reads the folder and the store once and keeps the highest serial per title, so many titles can
// be asked about without listing again. It is a snapshot: names taken afterwards count only once
// they are passed to add.
std::optional<FolderSerials> FolderSerials::read(const QString& folderPath, bool isCaseSensitive) {
    const auto names = namesOnDisk(folderPath);
    if (!names) return std::nullopt;
    FolderSerials serials(isCaseSensitive);
    for (const QString& name : *names + registeredNamesIn(folderPath))
        serials.add(name);
    return serials;
}

QString FolderSerials::keyOf(const QString& title) const {
    // add and maxSerial must both go through this key; otherwise, with case ignored, "Scan" and
    // "scan" would be counted apart.
    return caseSensitive ? title : title.toCaseFolded();
}

// A title that was never seen gives -1, in step with maxSerialAmong, so adding one again leads to
// serial 0.
int64_t FolderSerials::maxSerial(const QString& title) const {
    return highest.value(keyOf(title), -1);
}

void FolderSerials::add(const QString& fileName) {
    serialsOfName(fileName, [this](const QString& title, int64_t n) {
        const QString key = keyOf(title);
        // Keeps the maximum, so the order in which names arrive does not matter and adding the
        // same name twice changes nothing.
        if (const auto it = highest.find(key); it != highest.end())
            *it = std::max(*it, n);
        else
            highest.insert(key, n);
    });
}

// Tries the source's own name first and then "_001", "_002" and so on: if "a.pdf" is on disk and
// "a_001.pdf" is registered, the result is "a_002.pdf". An empty string is a result of its own,
// meaning that the source folder should merge into a folder of that name known to the store.
QString FileUtility::getNewFileName(const QString& srcFilePath, const QString& desFolderPath,
                                    bool isCaseSensitive, const std::optional<QStringList>& srcFileNames) {
    const auto [base, ext] = splitExtension(lastComponent(srcFilePath));
    const QStringList registeredPaths = registeredItems(desFolderPath).subItemPathArr;
    QStringList registered;
    // Filled in the same order as registeredPaths, because an index found in this list is used
    // below to fetch the full path from the other. Sorting or filtering one alone would pair names
    // with the wrong paths.
    for (const QString& path : registeredPaths)
        registered << (isCaseSensitive ? lastComponent(path) : lastComponent(path).toLower());
    const bool srcIsFolder = isDirectory(srcFilePath).value_or(false);
    const QDir dir(desFolderPath);
    for (int64_t counter = 0;; ++counter) {
        const QString candidate = withExtension(base + serialSuffix(counter), ext);
        if (isPathExists(dir.filePath(candidate))) continue;
        // With case ignored the lowered candidate is also compared with srcFileNames, so the
        // caller must supply those names in lower case. The returned candidate keeps its original
        // case.
        const QString compared = isCaseSensitive ? candidate : candidate.toLower();
        if (const qsizetype i = registered.indexOf(compared); i >= 0) {
            if (!srcIsFolder) continue;
            const auto lookups = storeLookups();
            // Stays false if the look-up is unset or throws, so a store failure leads to a new
            // serial and never to a merge.
            bool registeredFolder = false;
            try {
                registeredFolder = lookups.isFolderInDB && lookups.isFolderInDB(registeredPaths.at(i));
            } catch (...) {
            }
            // A folder of that name known only to the store: the source merges into it.
            if (counter == 0 && registeredFolder) return {};
            continue;
        }
        if (srcFileNames && srcFileNames->contains(compared)) continue;
        return candidate;
    }
}

// Compares with exact case throughout and has no merge result, so unlike getNewFileName it always
// returns a name, for folders too.
QString FileUtility::getNewFileNameForTrash(const QString& srcFilePath, const QString& desFolderPath,
                                            const std::optional<QStringList>& srcFileNames) {
    const auto [base, ext] = splitExtension(lastComponent(srcFilePath));
    const QStringList registered = getRegisteredSubNamesInFolder(desFolderPath, true);
    const QDir dir(desFolderPath);
    for (int64_t counter = 0;; ++counter) {
        const QString candidate = withExtension(base + serialSuffix(counter), ext);
        if (isPathExists(dir.filePath(candidate))) continue;
        if (srcFileNames && srcFileNames->contains(candidate)) continue;
        if (registered.contains(candidate)) continue;
        return candidate;
    }
}

QString FileUtility::getNewFileNameFromTitle(const QString& title, const QString& desFolderPath,
                                             bool isCaseSensitive, const std::optional<QString>& srcFilePath,
                                             const QStringList& givenNames) {
    // The source path supplies nothing but the extension; the base comes from the title. With no
    // source path the name gets no extension.
    const QString ext = srcFilePath ? splitExtension(lastComponent(*srcFilePath)).second : QString();
    // With case ignored the registered names are already in lower case, and givenNames must be
    // too, because both are compared with the lowered candidate.
    const QStringList registered = getRegisteredSubNamesInFolder(desFolderPath, isCaseSensitive) + givenNames;
    const QDir dir(desFolderPath);
    for (int64_t counter = 0;; ++counter) {
        const QString candidate = withExtension(title + serialSuffix(counter), ext);
        if (isPathExists(dir.filePath(candidate))) continue;
        if (registered.contains(isCaseSensitive ? candidate : candidate.toLower())) continue;
        return candidate;
    }
}

QString FileUtility::getNewFileNameForQVM(const QString& fileNameHead, int32_t fileNameDigit,
                                          const QString& ext, const QString& desFolderPath,
                                          bool isCaseSensitive, const QStringList& givenNames) {
    return getNewFileNameForCustom(fileNameHead, fileNameDigit, ext,
                                   getRegisteredSubNamesInFolder(desFolderPath, isCaseSensitive) + givenNames,
                                   desFolderPath, isCaseSensitive);
}

QString FileUtility::getNewFileNameForTimeQVM(const QString& fileNameHead, const QString& ext,
                                              const QString& desFolderPath, bool isCaseSensitive,
                                              const QStringList& givenNames) {
    return getNewFileNameFromTitle(
        fileNameHead, desFolderPath, isCaseSensitive,
        ext.isEmpty() ? std::nullopt : std::optional<QString>(QStringLiteral("x.") + ext), givenNames);
}

// True when parentPath lies below childPath, so the first argument is the deeper one. Two paths
// with the same parent folder give false, which also covers equal paths.
bool FileUtility::checkIsChildFolder(const QString& parentPath, const QString& childPath) {
    if (childPath.isEmpty() || !parentPath.startsWith(childPath)) return false;
    const QString parentOfFirst = QFileInfo(parentPath).path();
    if (parentOfFirst == QFileInfo(childPath).path()) return false;
    // What is left must be empty or begin with a slash, so that whole components match. For
    // "/a/b/c" and "/a" the rest is "/b", which passes; for "/ab/c" and "/a" it is "b", which does
    // not.
    const QString rest = QString(parentOfFirst).remove(childPath);
    return rest.isEmpty() || rest.startsWith(u'/');
}

bool FileUtility::checkRawFilePathValid(const QString& filePath) {
    // The base name must be a number from 1 up without leading zeros, a hyphen, then 1 or 2:
    // "12-1.jpg" passes, "0-1.jpg", "01-1.jpg" and "3-3.jpg" do not. The extension is not
    // examined.
    static const QRegularExpression pattern(QStringLiteral("^(?:[1-9]-[1-2]|[1-9][0-9]+-[1-2])$"));
    return pattern.match(splitExtension(lastComponent(filePath)).first).hasMatch();
}

std::optional<QString>
FileUtility::getObjIDInBookmarkDics(const QString& path,
                                    const std::optional<QList<QHash<QString, QString>>>& dics) {
    if (!dics) return std::nullopt;
    const QHash<QString, QString>* match = nullptr;
    for (const auto& d : *dics) {
        if (d.value(QStringLiteral("Path")) != path) continue;
        // Two entries with the same path make the answer ambiguous, so none is returned instead of
        // picking the first. The loop must therefore run to the end even after a match.
        if (match) return std::nullopt;
        match = &d;
    }
    if (!match || !match->contains(QStringLiteral("fileID"))) return std::nullopt;
    return match->value(QStringLiteral("fileID"));
}

QStringList FileUtility::createFolderOneByOne(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    QStringList leading;
    // Cuts the cleaned path before each slash and at its end: "/a/b" gives "/a" and "/a/b",
    // outermost first, so each parent is handled before its child. Starting at 1 skips the leading
    // slash, which would give an empty path.
    for (qsizetype i = 1; i <= clean.size(); ++i)
        if (i == clean.size() || clean[i] == u'/') leading << clean.left(i);
    QStringList created;
    for (const QString& p : leading) {
        if (isPathExists(p)) continue;
        try {
            createFolder(p);
        } catch (const FileError&) {
        }
        created << p;
    }
    return created;
}

std::optional<QString> FileUtility::getUTI(const QString& forExtension) {
    // Matches by containment and without regard to case, so an extension that merely includes
    // "PDF", "JPG" or "JPEG" is mapped to the plain form before the look-up.
    const QString upper = forExtension.toUpper();
    QString tag = upper;
    if (upper.contains(QLatin1String("PDF")))
        tag = QStringLiteral("pdf");
    else if (upper.contains(QLatin1String("JPG")) || upper.contains(QLatin1String("JPEG")))
        tag = QStringLiteral("jpeg");
    // The MIME database works on file names, so the extension is put on a dummy name. "PDF"
    // becomes "x.pdf" and the result is a MIME name such as "application/pdf"; an unknown
    // extension gives an empty result.
    const auto types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("x.") + tag.toLower());
    if (types.isEmpty()) return std::nullopt;
    return types.front().name();
}

namespace {
QString userInfoPath(const char* folder, bool isCreateFolder) {
    const QString dir = QString::fromStdString(qv::paths::suiteSupportDir()) + u'/' + QLatin1String(folder);
    // The path is returned even if the folder could not be made. createFolder has logged the
    // failure by then, and the caller meets it when it opens the file.
    if (isCreateFolder && !QFileInfo(dir).isDir()) {
        try {
            FileUtility::createFolder(dir);
        } catch (const FileError&) {
        }
    }
    return dir + QStringLiteral("/ExportInfo.json");
}
} // namespace

QString FileUtility::getUserExportInfoPath(bool isCreateFolder) {
    return userInfoPath("ExportInfo", isCreateFolder);
}

QString FileUtility::getUserImportInfoPath(bool isCreateFolder) {
    return userInfoPath("ImportInfo", isCreateFolder);
}

void FileUtility::deleteDir(const QString& path) {
    removeOnce(path, "deleteDir catch exception:");
}

// The one place that defines how serials are written, and serialsOfName recognises them by
// comparing with it, so a change here also changes which existing names count. 0 gives nothing, 7
// gives "_007", 999 gives "_999" and 1000 gives "_1000".
QString FileUtility::serialSuffix(int64_t counter) {
    if (counter == 0) return {};
    return QLatin1Char('_') +
           (counter <= 999 ? QString::asprintf("%03lld", qlonglong(counter)) : QString::number(counter));
}

// Works with two forms of one name: the compared form, perhaps in lower case, is looked up in both
// lists, while the result is built on the original base. "Doc.PDF" with "doc.pdf", which is
// already in the store list, gives "Doc_001.pdf". The disk is not consulted.
QString FileUtility::getNewFileNameWithNoActualFolder(const QString& srcName, const QString& srcNameToBeComp,
                                                      const QStringList& namesInDBToBeComp,
                                                      const QStringList& srcFileNames) {
    // The output takes the compared form's extension.
    const auto [compBase, ext] = splitExtension(srcNameToBeComp);
    const QString outBase = splitExtension(srcName).first;
    for (int64_t counter = 0;; ++counter) {
        const QString tail = serialSuffix(counter) + (ext.isEmpty() ? QString() : u'.' + ext);
        const QString compared = compBase + tail;
        if (!namesInDBToBeComp.contains(compared) && !srcFileNames.contains(compared)) return outBase + tail;
    }
}

QString FileUtility::getNewFolderPath(const QString& folderPath, const QStringList& dbFolderNames) {
    const QFileInfo wanted(QDir::cleanPath(folderPath));
    const QString parent = wanted.path();
    const QString name = wanted.fileName();
    QStringList taken = dbFolderNames;
    taken << getContentsOfDir(parent);
    // Starts at 1, so the result carries a number even if the plain name is free: "/a/New" gives
    // "/a/New(1)". Names are compared with exact case, both those in the parent folder and those
    // the caller passes in.
    for (int64_t n = 1;; ++n) {
        const QString candidate = name + QStringLiteral("(%1)").arg(n);
        if (!taken.contains(candidate)) return QDir(parent).filePath(candidate);
    }
}

QString FileUtility::getNewFileNameForCustom(const QString& customFileName, int32_t fileNameDigit,
                                             const QString& ext, const QStringList& registeredSubNames,
                                             const QString& desFolderPath, bool isCaseSensitive) {
    const QDir dir(desFolderPath);
    for (int64_t n = 0;; ++n) {
        QString number;
        if (fileNameDigit <= 0)
            number = n == 0 ? QString() : QString::number(n);
        else
            number = QStringLiteral("%1").arg(std::max<int64_t>(n, 1), std::min(fileNameDigit, 6), 10,
                                              QLatin1Char('0'));
        const QString candidate = customFileName + number + (ext.isEmpty() ? QString() : u'.' + ext);
        if (isPathExists(dir.filePath(candidate))) continue;
        if (registeredSubNames.contains(isCaseSensitive ? candidate : candidate.toLower())) continue;
        return candidate;
    }
}

bool FileUtility::isOnlyCaseConversion(const QString& oldString, const QString& newString) {
    if (oldString == newString) return false;
    // A change of case that alters the UTF-8 length is not accepted as a mere case change, so
    // "Doc" to "doc" qualifies but a letter whose lower-case form takes more or fewer bytes does
    // not.
    if (oldString.toUtf8().size() != newString.toUtf8().size()) return false;
    return oldString.toLower() == newString.toLower();
}

QString FileError::description() const {
    switch (domain) {
    case Domain::Posix:
        // Only Posix codes are errno values that strerror can explain; the other domains have
        // their own numbering and show the bare number.
        return path + QStringLiteral(": ") + QString::fromUtf8(std::strerror(code));
    case Domain::Engine:
        return path + QStringLiteral(": engine error ") + QString::number(code);
    case Domain::FileAccess:
        return path + QStringLiteral(": file access error ") + QString::number(code);
    }
    return {};
}

bool FileUtility::isArabicLanguage(const QStringList& uiLanguages) {
    if (uiLanguages.isEmpty()) return false;
    // Only the first, most preferred language decides; Arabic further down the list does not
    // count. The separator after "ar" is required so that longer language codes such as "arn" do
    // not match.
    const QString first = uiLanguages.first();
    return first.compare(QLatin1String("ar"), Qt::CaseInsensitive) == 0 ||
           first.startsWith(QLatin1String("ar-"), Qt::CaseInsensitive) ||
           first.startsWith(QLatin1String("ar_"), Qt::CaseInsensitive);
}

bool FileUtility::isArabicLanguage() {
    return isArabicLanguage(QLocale().uiLanguages());
}

QString FileUtility::arabicToIndia(int64_t number, const QLocale& locale) {
    QLocale l = locale;
    // Set on a copy, so the caller's locale is unchanged. Without group separators 1234567 stays
    // one run of digits, written in the locale's own numerals.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString text = l.toString(qlonglong(number));
    // Falls back to plain ASCII digits so that the caller is not left with an empty text.
    return text.isEmpty() ? QString::number(number) : text;
}

QString FileUtility::arabicToIndia(int64_t number) {
    return arabicToIndia(number, QLocale());
}

} // namespace qv::reg
