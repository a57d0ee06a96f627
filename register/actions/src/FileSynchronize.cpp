/*
 * Compares the registered folder trees with the disk in two directions. The register scan walks
 * the disk below each top root and collects what is missing from the path sets loaded from the
 * store; the delete scan goes the other way, taking each stored record and asking the disk about
 * its path. Both hold one mutex for their whole run and poll the caller's flag as they go. A
 * cancelled scan drops what it had found, so its result is empty apart from the canceled mark and
 * must not be taken as "nothing to do".
 */
#include "FileSynchronize.h"

#include "DBController.h"
#include "EngineTypes.h"
#include "FileNames.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/ItemKeys.h"
#include "QVLog/QVLog.h"
#include "qv/fs/Fs.h"
#include "qv/volumes/Volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <sys/stat.h>

namespace qv::reg {

namespace {

// One scan at a time: the register and delete scans of both sync managers share the disk walk.
std::mutex g_scan;

std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Roots are brought to one form, without a trailing slash, because paths are built as folder + "/"
// + name and then looked up as text in the stored sets. The size test keeps "/" itself from
// becoming empty.
QString rootPath(const QString& url) {
    QString p = QDir::cleanPath(db::pathForFileURL(url));
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

// The roots that lie inside no other root, in the order given.
QStringList topRoots(const QStringList& roots) {
    // Removals go to a copy so that the loops run over an unchanged list. With /a, /a/b and /c,
    // the pair (/a, /a/b) removes /a/b and leaves /a and /c.
    QStringList out = roots;
    for (const QString& i : roots)
        for (const QString& j : roots)
            if (getFolderRelationShip(i, j) == FolderRelationShip::ParentToChild) out.removeAll(j);
    return out;
}

// The root folders to scan: the registered folder of the object id, or every root folder.
QStringList scanRoots(const std::optional<QString>& folderID) {
    // An empty id means the same as none. An id that is not registered gives an empty list, so the
    // scan finds nothing instead of widening to every root.
    if (folderID && !folderID->isEmpty()) {
        const auto path = DBController::getFolderPathByObjID(*folderID);
        if (!path) {
            QVLOG_ERROR("folder of the sync request not found: %s", qUtf8Printable(*folderID));
            return {};
        }
        return {QDir::cleanPath(*path)};
    }
    QStringList out;
    for (const QString& url : DBController::getRootFolderURLs().value_or(QStringList()))
        out << rootPath(url);
    if (out.isEmpty()) QVLOG_NOTICE("synchronizeRootFolder end beause paths to synchronize is nil.");
    return out;
}

// Keeps references only, so the result, the flag and the bookmark list must outlive it. The path
// sets are refilled for each root, while the result grows across roots.
class RegisterWalk {
public:
    RegisterWalk(FileSyncScan& out, const std::atomic<bool>& cancel,
                 const std::optional<DBController::BookmarkList>& bookmarks)
        : out_(out), cancel_(cancel), bookmarks_(bookmarks) {}

    // False when the scan was cancelled. The roots inside `root` are known with it: it is walked once.
    bool walkRoot(const QString& root, const QStringList& allRoots) {
        folders_.clear();
        files_.clear();
        // The walk also goes down into roots registered inside this one. Without their records
        // loaded, files known through them could be listed as new.
        for (const QString& r : allRoots) {
            const auto rel = getFolderRelationShip(root, r);
            if (rel != FolderRelationShip::Equal && rel != FolderRelationShip::ParentToChild) continue;
            if (const auto records = DBController::getSyncRecordsUnder(r)) {
                for (const QString& p : records->folderPaths)
                    folders_.insert(p);
                for (const QString& p : records->filePaths)
                    files_.insert(p);
            }
        }
        return walk(root);
    }

private:
    // Depth first. True means carry on, even after a folder that could not be listed, so its
    // siblings are still visited; false means cancelled and unwinds every level.
    bool walk(const QString& folder) {
        const auto names = fs::listDir(local(folder));
        if (!names) {
            QVLOG_ERROR("%s FileManager.default.contentsOfDirectory failed!", qUtf8Printable(folder));
            return true;
        }
        for (const std::string& n : *names) {
            if (cancel_) return false;
            const QString name = QFile::decodeName(QByteArray::fromStdString(n));
            // Bytes that do not decode cleanly come back different when encoded again, and a path
            // built from such a name would not lead to the file.
            if (QFile::encodeName(name).toStdString() != n) {
                QVLOG_WARN("name that is not UTF-8 skipped in %s", qUtf8Printable(folder));
                continue;
            }
            const QString full = folder + u'/' + name;
            struct stat st {};
            // Symbolic links are not followed: a link to a folder above would never end.
            if (::lstat(local(full).c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
            // Pipes, sockets and devices match neither branch and are passed over.
            if (S_ISDIR(st.st_mode)) {
                // Added before the descent, so a parent stands ahead of its sub-folders in
                // arrRegisterFolder. The walk enters the folder even when addFolder does not list
                // it, since a known folder can hold new files.
                addFolder(full);
                if (!walk(full)) return false;
            } else if (S_ISREG(st.st_mode)) {
                addFile(full);
            }
        }
        return true;
    }
    void addFolder(const QString& path) {
        if (FileHandler::isInvalidFolder(path, true)) return;
        if (!folders_.contains(path)) out_.arrRegisterFolder << path;
    }
    void addFile(const QString& path) {
        if (FileHandler::checkIsValidFile(path, true, true) != ActErr_OK) return;
        const QString parent = QFileInfo(path).path();
        // This comes before the check for known paths, so a file matching a bookmark is reported
        // by content id even if its path is already recorded.
        if (const auto id = FileUtility::getObjIDInBookmarkDics(path, bookmarks_)) {
            // One entry per content: the first folder it was found in stays, and further copies
            // are ignored.
            for (const auto& [known, where] : out_.dicBookmarkObjId)
                if (known == *id) return;
            out_.dicBookmarkObjId << qMakePair(*id, parent);
            return;
        }
        if (files_.contains(path)) return;
        // For /r/x.qvjpgs holding 1.jpg and 2.jpg, the first page opens the entry for that folder
        // and the second joins it; neither goes to arrRegisterFile. Both suffix tests are
        // case-sensitive.
        if (parent.endsWith(QStringLiteral(".qvjpgs")) && path.endsWith(QStringLiteral(".jpg"))) {
            for (auto& [set, pages] : out_.dicQvJpgsFile)
                if (set == parent) {
                    if (!pages.contains(path)) pages << path;
                    return;
                }
            out_.dicQvJpgsFile << qMakePair(parent, QStringList{path});
            return;
        }
        out_.arrRegisterFile << path;
    }

    FileSyncScan& out_;
    const std::atomic<bool>& cancel_;
    const std::optional<DBController::BookmarkList>& bookmarks_;
    QSet<QString> folders_, files_; // what the store holds below the walked root
};

enum class Presence { There, Gone, Unknown };

// Gone only on "no such file"; any other failure (no permission, input/output, a stale share)
// leaves the item as it is recorded.
Presence presenceOf(const QString& path) {
    fs::Error error;
    if (fs::statItem(local(path), &error)) return Presence::There;
    // ENOTDIR means that a parent in the path is now something other than a folder, so the item
    // cannot exist there either.
    return error.code == ENOENT || error.code == ENOTDIR ? Presence::Gone : Presence::Unknown;
}

// Whether the root's volume is there: a share must be mounted now (a folder that exists is not a
// mounted share), any other volume must answer.
bool volumeThere(const QString& root, int64_t rootType) {
    if (FileUtility::isDriverExistPro(root) != 1) return false;
    if (rootType == int64_t(db::FolderType::networkFolder) && !volumes::isOnNetworkVolume(local(root)))
        return false;
    // With the root itself missing, every path below it would give "no such file" and the whole
    // tree would look deleted.
    return presenceOf(root) == Presence::There;
}

} // namespace

FileSyncScan FileSynchronize::startSynchronize(const std::optional<QString>& folderID,
                                               const std::atomic<bool>& bCancel) {
    QVLOG_INFO("FileSynchronize startSynchronize begin.");
    // A second scan waits here and reads its cancel flag only after the first one has finished.
    const std::lock_guard lock(g_scan);
    FileSyncScan out;
    QStringList allRoots;
    for (const QString& url : DBController::getRootFolderURLs().value_or(QStringList()))
        allRoots << rootPath(url);
    const QStringList roots = topRoots(scanRoots(folderID));
    const auto bookmarks = DBController::getAllBookmarkFiles();
    RegisterWalk walk(out, bCancel, bookmarks);
    for (const QString& root : roots) {
        QVLOG_DEBUG("synchronizeRootFolder path to synchronize: %s", qUtf8Printable(root));
        // A scan by object id may start at a folder that is not a root, so it is added to the list
        // to get its own records loaded. If it is a root already, the sets absorb the doubles.
        if (bCancel || !walk.walkRoot(root, allRoots + QStringList{root})) {
            QVLOG_NOTICE("FileSynchronize createRegisterFilesAndFolders canceled.");
            out = FileSyncScan{};
            out.canceled = true;
            break;
        }
    }
    QVLOG_INFO("FileSynchronize startSynchronize end.");
    return out;
}

// Unlike the register scan, this one takes the roots without reducing them to the top ones; the
// contains checks keep an id met under two roots from being listed for deletion twice.
FileSyncScan FileSynchronize::startSynchronizeDelete(const std::optional<QString>& folderID,
                                                     const std::atomic<bool>& bCancel) {
    QVLOG_INFO("FileSynchronize startSynchronizeDelete begin.");
    const std::lock_guard lock(g_scan);
    FileSyncScan out;
    // Test and reset in one: when this answers true the result is already emptied and marked, and
    // the caller only has to leave its loop.
    const auto canceled = [&] {
        if (!bCancel) return false;
        QVLOG_NOTICE("FileSynchronize createDeleteContentIdsAndFolderIds canceled.");
        out = FileSyncScan{};
        out.canceled = true;
        return true;
    };
    for (const QString& root : scanRoots(folderID)) {
        if (canceled()) break;
        // The store is read first; the disk is looked at after, with no store access open.
        const auto records = DBController::getSyncRecordsUnder(root);
        if (!records) continue;
        if (!volumeThere(root, records->rootType)) {
            QVLOG_WARN("createDeleteContentIdsAndFolderIds driver does not exist: %s", qUtf8Printable(root));
            continue;
        }
        for (const auto& [id, files] : records->contents) {
            if (canceled()) break;
            // A content is gone only if it has recorded files and each of them is Gone. With file
            // A gone and B unknown, gone ends false and unknown true, so the id goes to arrKept;
            // with A gone and B there, it goes to neither list.
            bool gone = !files.isEmpty();
            bool unknown = false;
            for (const QString& f : files) {
                const Presence p = presenceOf(f);
                if (p != Presence::Gone) gone = false;
                if (p == Presence::Unknown) unknown = true;
            }
            if (gone && !out.arrDeleteContentId.contains(id)) out.arrDeleteContentId << id;
            if (unknown) {
                QVLOG_WARN("content %s kept: its file cannot be looked at", qUtf8Printable(id));
                out.arrKept << id;
            }
        }
        // The break above left only the loop over contents. Without this one the folder loop would
        // write into the result that was just emptied.
        if (out.canceled) break;
        // Holds the gone folders found so far under this root. If /r/a and /r/a/b are both gone
        // and come in that order, only the id of /r/a is listed; the parent has to come first for
        // this to work.
        QStringList gonePaths;
        for (const auto& [id, path] : records->folders) {
            const Presence p = presenceOf(path);
            // A folder inside one that is gone goes with it.
            const bool inGone = std::any_of(gonePaths.begin(), gonePaths.end(), [&](const QString& g) {
                return getFolderRelationShip(g, path) == FolderRelationShip::ParentToChild;
            });
            if (p == Presence::Gone && !inGone && !out.arrDeleteFolderId.contains(id)) {
                out.arrDeleteFolderId << id;
                gonePaths << path;
            }
            if (p == Presence::Unknown) {
                QVLOG_WARN("folder %s kept: it cannot be looked at", qUtf8Printable(path));
                out.arrKept << id;
            }
        }
    }
    QVLOG_INFO("FileSynchronize startSynchronizeDelete end.");
    return out;
}

} // namespace qv::reg
