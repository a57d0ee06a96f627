/*
 * Places single files and thumbnails for the converter's imports and answers with an action code
 * instead of an exception. A step checks its source with lstat before it touches the disk, makes
 * the target folder when it is missing, then copies or renders. Thumbnails are first written under
 * a hidden ".part" name in the destination folder and then renamed, so their final name stands for
 * a finished file. No state is kept between calls; what a failed step made itself is removed
 * again, while folders that were already there stay.
 */
#include "QVHCFileHandler.h"

#include "FileAttributes.h"
#include "ImageHandler.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/fs/Fs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace qv::reg {

namespace {

// A regular file of its own at the path (no folder, no link).
bool isPlainFile(const QString& path) {
    // lstat looks at the link itself, so a symbolic link to a regular file gives false, and so
    // does a missing path.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Removes the file, or the folder with everything in it, when it is there; a failure is only
// logged.
void removeQuietly(const QString& path) {
    // A link to a folder is no directory for lstat, so only the link is removed and the folder it
    // points to keeps its contents.
    struct stat st {};
    const std::string p = QFile::encodeName(path).toStdString();
    if (::lstat(p.c_str(), &st) != 0) return;
    if (const qv::fs::Error e = S_ISDIR(st.st_mode) ? qv::fs::removeTree(p) : qv::fs::removeFile(p))
        QVLOG_WARN("cannot remove %s: %s", qUtf8Printable(path), e.message().c_str());
}

} // namespace

// Callers must test for the empty result before they use a path built on it: an empty folder plus
// "/x.pdf" would name a file in the root of the file system.
QString QVHCFileHandler::createWorkFolder(const QString& prefix) {
    const std::string parent = qv::paths::workDir() + "/QvhRegisterConverter";
    if (!qv::paths::ensureDir(parent)) return QString();
    return QString::fromStdString(qv::paths::makeTempDir(parent, prefix.toStdString()));
}

// The source and its extension are checked before the folder is made, so a refused file leaves no
// new folder behind.
ActionErr QVHCFileHandler::linkOrCopy(const QString& srcPath, const QString& desPath, bool,
                                      const std::function<bool()>& extensionCheck) {
    if (!isPlainFile(srcPath)) {
        QVLOG_ERROR("ActErr_InfoError:failsafe. invalid file. file=%s", qUtf8Printable(srcPath));
        return ActErr_InfoError;
    }
    // An empty function means that no extension check is wanted.
    if (extensionCheck && !extensionCheck()) {
        QVLOG_ERROR("ActErr_InfoError:invalid extension. file=%s", qUtf8Printable(srcPath));
        return ActErr_InfoError;
    }
    const QString parent = QFileInfo(desPath).path();
    // Remembered for the failure path below: a folder that was there before may hold other files
    // and must stay.
    const bool made = !isDirectory(parent);
    if (made && !QDir().mkpath(parent)) {
        QVLOG_ERROR("ActErr_FolderNotExist:fail to create parent folder. path=%s", qUtf8Printable(parent));
        return ActErr_FolderNotExist;
    }
    if (FileHandler::copyFileWithoutLengthCheck(srcPath, desPath) != ActErr_OK) {
        QVLOG_ERROR("ActErr_HardlinkMakeFail:fail to hardlink or copy file. file=%s",
                    qUtf8Printable(desPath));
        if (made) removeQuietly(parent);
        return ActErr_HardlinkMakeFail;
    }
    return ActErr_OK;
}

ActionErr QVHCFileHandler::linkOrCopyThumbnail(const QString& srcPath, const QString& thumbnailFolder,
                                               std::optional<QString>& placed, bool) {
    QVLOG_INFO("QVHCFileHandler linkOrCopyThumbnail start.");
    if (!isPlainFile(srcPath)) {
        QVLOG_ERROR("ActErr_InfoError:failsafe. invalid file. file=%s", qUtf8Printable(srcPath));
        return ActErr_InfoError;
    }
    if (getFileType(srcPath) != ImportFileType::jpg) {
        QVLOG_ERROR("ActErr_InfoError:failsafe. invalid extension. file=%s", qUtf8Printable(srcPath));
        return ActErr_InfoError;
    }
    // The copy is made beside its place under a hidden name, then renamed over it.
    if (!isDirectory(thumbnailFolder) && !QDir().mkpath(thumbnailFolder)) {
        QVLOG_ERROR("ActErr_FolderNotExist:fail to create thumbnail folder. path=%s",
                    qUtf8Printable(thumbnailFolder));
        return ActErr_FolderNotExist;
    }
    // Only the last extension goes: "3.jpg" becomes "3.thumbnail.jpg" and "a.b.jpg" becomes
    // "a.b.thumbnail.jpg".
    const QString name = QFileInfo(srcPath).completeBaseName() + QStringLiteral(".thumbnail.jpg");
    const QString temp = thumbnailFolder + QStringLiteral("/.") + name + QStringLiteral(".part");
    // A part file left by an interrupted run would otherwise stand in the way of the copy.
    removeQuietly(temp);
    if (FileHandler::copyFileWithoutLengthCheck(srcPath, temp) != ActErr_OK) {
        QVLOG_ERROR("ActErr_HardlinkMakeFail:fail to copy thumbnail file. file=%s", qUtf8Printable(srcPath));
        removeQuietly(temp);
        return ActErr_HardlinkMakeFail;
    }
    const QString to = thumbnailFolder + u'/' + name;
    // Both names lie in one folder, so this stays on one file system, where rename replaces an
    // older thumbnail in a single step.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(to).constData()) != 0) {
        QVLOG_ERROR("fail to move temporary thumbnail file. file=%s", qUtf8Printable(srcPath));
        removeQuietly(temp);
        return ActErr_HardlinkMakeFail;
    }
    placed = to;
    QVLOG_INFO("QVHCFileHandler linkOrCopyThumbnail end.");
    return ActErr_OK;
}

ActionErr QVHCFileHandler::createThumbnailFileByFilePath(const QString& filePath,
                                                         const QString& thumbnailFileName,
                                                         const QString& contentID) {
    return createThumbnailFileInFolder(filePath, thumbnailFileName,
                                       FileUtility::getThumbnailManagedFolderPath(contentID));
}

ActionErr QVHCFileHandler::createThumbnailFileInFolder(const QString& filePath,
                                                       const QString& thumbnailFileName,
                                                       const QString& folder) {
    QVLOG_INFO("QVHCFileHandler createThumbnailFileByFilePath start.");
    const bool made = !isDirectory(folder);
    // The result is not tested here: without the folder no preview can be written, and the chain
    // below ends in ActErr_ThumbnailMakeFail.
    if (made) QDir().mkpath(folder);
    const QString to = folder + u'/' + thumbnailFileName;
    const QString temp = folder + QStringLiteral("/.") + thumbnailFileName + QStringLiteral(".part");
    // The tests run from left to right and stop at the first failure, so the rename is reached
    // only with a preview that exists as a regular file.
    if (!isPlainFile(filePath) || !ImageHandler::createPreviewImage(filePath, temp) || !isPlainFile(temp) ||
        ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(to).constData()) != 0) {
        removeQuietly(temp);
        if (made) removeQuietly(folder);
        QVLOG_ERROR("thumbnailファイル作成失敗: %s", qUtf8Printable(filePath));
        return ActErr_ThumbnailMakeFail;
    }
    QVLOG_INFO("QVHCFileHandler createThumbnailFileByFilePath end.");
    return ActErr_OK;
}

} // namespace qv::reg
