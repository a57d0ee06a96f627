#include "ContentPDFReplace.h"

#include "DBController.h"
#include "FileAttributes.h"
#include "ImageHandler.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace qv::reg {

namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Replaces `target` by a copy of `source` in one rename, through a hidden copy beside it; the old
// file's bytes stay under `backup`, a hard link (or a copy) on the same volume.
struct Replacement {
    QString target, backup;
    bool replaced = false;

    bool run(const QString& source, const QString& stagingFolder, QString* error) {
        backup = stagingFolder + u'/' + QFileInfo(target).fileName();
        if (::link(native(target).constData(), native(backup).constData()) != 0 &&
            !QFile::copy(target, backup)) {
            *error = QStringLiteral("backup of %1 failed: %2")
                         .arg(target, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        const QString staged = stagingFolder + QStringLiteral("/.new-") + QFileInfo(target).fileName();
        if (!QFile::copy(source, staged) ||
            std::rename(native(staged).constData(), native(target).constData()) != 0) {
            *error = QStringLiteral("replacing %1 failed: %2")
                         .arg(target, QString::fromLocal8Bit(std::strerror(errno)));
            QFile::remove(staged);
            return false;
        }
        replaced = true;
        return true;
    }
    void undo() const {
        if (replaced) std::rename(native(backup).constData(), native(target).constData());
    }
};

// Held while a replacement changes files, from its backup to the backup's removal.
std::mutex& replacementFiles() {
    static std::mutex files;
    return files;
}

// The content's thumbnail made again from its file; a failure leaves the old one.
void remakeThumbnail(const QString& contentFile, const QString& contentID) {
    const QString folder = FileUtility::getThumbnailManagedFolderPath(contentID);
    if (!QDir().mkpath(folder)) return;
    if (!ImageHandler::createPreviewImage(contentFile, folder + QStringLiteral("/1.thumbnail.jpg")))
        QVLOG_ERROR("thumnailファイル作成失敗: %s", qPrintable(contentFile));
}

} // namespace

std::pair<QString, ActionErr> replaceContentPDFFile(const QString& contentID, const QString& newPDFFilePath) {
    if (!QFileInfo::exists(newPDFFilePath)) return {QString(), ActErr_OK};
    const QStringList paths = DBController::getFullPathsByContentID(contentID);
    if (paths.isEmpty() || getFileType(paths.first()) != ImportFileType::pdf) {
        QVLOG_ERROR("ファイルタイプはPDFではありません");
        return {QString(), ActErr_InvalidFile};
    }
    const QString contentFile = paths.first();
    // The record follows the file as it is now, before anything is replaced.
    const int edited = DBController::editPDFContent(contentID, contentFile);
    if (edited == -1) return {QString(), ActErr_DBCoreDataError};
    if (edited == 1) remakeThumbnail(contentFile, contentID);

    const QString resultFolder =
        FileUtility::getRawManagedFolderPath(contentID) + QStringLiteral("/ResultFiles");
    const bool hasResultFiles = QFileInfo(resultFolder).isDir();
    // An engine that ends meanwhile waits until the files are in order again.
    const std::lock_guard<std::mutex> files(replacementFiles());
    // The backups live beside the files they keep, so a rename puts them back.
    const QString staging = QFileInfo(contentFile).path() + QStringLiteral("/.qvstage-replace-") +
                            QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!QDir().mkpath(staging)) {
        QVLOG_ERROR("the backup folder %s cannot be made", qPrintable(staging));
        return {QString(), ActErr_FileWriteError};
    }
    QString error;
    Replacement content{contentFile, {}};
    Replacement result;
    QString resultStaging;
    bool ok = content.run(newPDFFilePath, staging, &error);
    if (ok && hasResultFiles) {
        const QStringList entries = FileUtility::getContentsOfDir(resultFolder);
        if (entries.isEmpty()) {
            error = QStringLiteral("result file not exist");
            ok = false;
        } else {
            result.target = resultFolder + u'/' + entries.first();
            resultStaging = resultFolder + QStringLiteral("/.qvstage-replace-") +
                            QUuid::createUuid().toString(QUuid::WithoutBraces);
            ok = QDir().mkpath(resultStaging) && result.run(contentFile, resultStaging, &error);
        }
    }
    if (!ok) {
        QVLOG_ERROR("%s", qPrintable(error));
        result.undo();
        content.undo();
    }
    QDir(staging).removeRecursively();
    if (!resultStaging.isEmpty()) QDir(resultStaging).removeRecursively();
    if (!ok) return {QString(), ActErr_IoUnknownError};
    QFile::remove(newPDFFilePath);
    return {contentFile, ActErr_OK};
}

void holdContentPDFReplacements() {
    // Never unlocked: the process ends holding it.
    replacementFiles().lock();
}

} // namespace qv::reg
