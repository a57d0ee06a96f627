// The file side of a file dropped on a folder of the home window, and of a content edited in the
// preview: the file and the new content's thumbnail planned into place, the edited content's
// thumbnail made again and its raw data dropped.

#include "ScanContentOperate.h"

#include "DBController.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVHExchangeData/ImageHelper.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QUrl>

namespace qv::reg {

namespace {

// Import and edit both hand this to the thumbnail maker, so thumbnails from either path are made
// with the same setting.
constexpr int kThumbnailSide = 256;
// One fixed name inside the content's thumbnail folder: an edit writes to the very path an import
// planned, so it replaces that thumbnail instead of adding a second one.
const QString kThumbnailName = QStringLiteral("1.thumbnail.jpg");

// A temporary place for a thumbnail before it moves into its managed folder.
QString thumbnailTempPath(const QString& contentID) {
    // The content ID is the file name here, so contents don't overwrite each other's temporary
    // file, while a second try for the same content does.
    const QString folder = QString::fromStdString(qv::paths::workDir()) + QStringLiteral("/thumbnails");
    QDir().mkpath(folder);
    return folder + u'/' + contentID + QStringLiteral(".jpg");
}

} // namespace

// QSaveFile writes beside the target and renames only in commit(). Every earlier return leaves
// without a commit, so a null image or a failed save keeps an existing file at jpegPath as it was.
bool writeThumbnail(const QString& filePath, const QString& jpegPath) {
    const QImage image = ImageHelper::_makeThumbnail(QUrl::fromLocalFile(filePath), kThumbnailSide, false);
    if (image.isNull()) return false;
    QSaveFile out(jpegPath);
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "JPEG")) return false;
    return out.commit();
}

// The JPEG is made at once in the temporary folder; only its copy into the managed folder becomes
// part of `t`. On false nothing was added to `t`, so a caller may go on without a thumbnail.
bool planThumbnail(const QString& filePath, const QString& contentID, FileTransaction& t) {
    const QString thumb = thumbnailTempPath(contentID);
    if (!writeThumbnail(filePath, thumb)) {
        QVLOG_WARN("thumnailファイル作成失敗: %s", qUtf8Printable(filePath));
        return false;
    }
    const QString thumbFolder = FileUtility::getThumbnailManagedFolderPath(contentID);
    // Made directly and not through `t`, so the folder is there before the planned copy needs it,
    // and it stays even if the change is not run.
    QDir().mkpath(thumbFolder);
    t.copy(thumb, thumbFolder + u'/' + kThumbnailName);
    return true;
}

// Checks the request, then plans the thumbnail and the file copy into `t`. On success "_inFile"
// names the file the content is to be registered with: the planned copy, or the dropped file
// itself when it already lies in the folder.
ActionErr ContentOperate::importContent_Drag(ActionInfo& info, FileTransaction& t) {
    QVLOG_INFO("ContentOperate importContent_Drag start.");
    // The type is tested because a missing value would otherwise turn into an empty string without
    // notice.
    if (info.value("_inDSTFolderID").typeId() != QMetaType::QString) {
        QVLOG_ERROR("情報エラー");
        return ActErr_InfoError;
    }
    const QString file = info.value("_inFile").toString();
    const QString contentID = info.value("_inContentID").toString();
    // Checked before the thumbnail is planned, since the ID becomes part of file paths there.
    if (!FileUtility::isValidContentID(contentID)) {
        QVLOG_ERROR("情報エラー");
        return ActErr_InfoError;
    }
    if (const ActionErr r = FileHandler::checkIsValidFileForImport(file); r != ActErr_OK) {
        QVLOG_ERROR("これは有効なファイルではない");
        return r;
    }
    const auto folderInfo = DBController::getFolderDicInfoByObjID(info.value("_inDSTFolderID").toString());
    // An unknown folder gives an empty path here and ends in the same error below as a folder that
    // is not on the disk.
    const QString folder =
        folderInfo ? QDir::cleanPath(folderInfo->value("indexPath").toString()) : QString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        QVLOG_ERROR("目標フォルダパスを検索失敗");
        return ActErr_DBFolderNotExist;
    }
    // The thumbnail goes in with the file; one that cannot be made does not stop the import.
    planThumbnail(file, contentID, t);
    // A file dropped from the destination folder itself is adopted in place when its name is not
    // registered there. If it is registered, the code goes on and plans a copy under a new name.
    // Both paths are cleaned, so "/d/Docs" and "/d/x/../Docs" compare equal.
    if (QDir::cleanPath(QFileInfo(file).path()) == folder) {
        const QStringList registered = DBController::getRegisteredFileNamesInFolder(folder);
        if (!registered.contains(QFileInfo(file).fileName())) {
            QVLOG_DEBUG("ファイルは管理ディレクトリにおいて,実際ファイルをコピーしません");
            QVLOG_INFO("ContentOperate importContent_Drag end.");
            return ActErr_OK;
        }
    }
    // The name is brought to composed form, so an "e" followed by a combining accent becomes the
    // single character "é", whichever way the source spelled it.
    const QString name =
        FileUtility::getNewFileName(file, folder, FileUtility::checkIsSystemCaseSensitive(folder))
            .normalized(QString::NormalizationForm_C);
    // Tested after the normalisation, on the very text that is joined to the folder: it must be a
    // single name.
    if (name.isEmpty() || name.contains(u'/')) return ActErr_InvalidFileName;
    const QString to = folder + u'/' + name;
    t.copy(file, to);
    info.set("_inFile", to);
    QVLOG_INFO("ContentOperate importContent_Drag end.");
    return ActErr_OK;
}

// Gives one entry for each stored path, in stored order, with an empty string for a file that is
// gone. With three files and the second missing the result is {p1, "", p3}. `filePaths` is already
// filled when the content ID lookup fails.
ActionErr ContentOperate::getEditContentFilePaths(const ActionInfo& info, QStringList& filePaths,
                                                  QString& contentID) {
    QVLOG_INFO("ContentOperate getEditActionFileNotExistPaths start.");
    const QString id = info.value("_inFileID").toString();
    if (id.isEmpty()) {
        QVLOG_ERROR("FileIDがない");
        return ActErr_InfoError;
    }
    const auto files = DBController::getContentFullPathsByObjID(id);
    if (!files) {
        QVLOG_ERROR("ファイルパスを獲得失敗");
        return ActErr_DBFileNotExist;
    }
    filePaths.clear();
    for (const QString& p : *files) {
        if (!p.isEmpty() && QFileInfo(p).isFile()) {
            filePaths << p;
        } else {
            QVLOG_WARN("%s ファイル存在しない", qUtf8Printable(p));
            // The empty entry keeps the later files at their positions.
            filePaths << QString();
        }
    }
    const auto cid = DBController::getContentIDByObjID(id, false);
    if (!cid) {
        QVLOG_ERROR("ファイルcontentID情報を獲得失敗");
        return ActErr_DBFileNotExist;
    }
    contentID = *cid;
    QVLOG_INFO("ContentOperate getEditActionFileNotExistPaths end.");
    return ActErr_OK;
}

// Works on the disk directly, without a transaction. A list with empty entries, as
// getEditContentFilePaths gives, is accepted. A thumbnail that cannot be made is only logged and
// the result is still ActErr_OK.
ActionErr ContentOperate::editContent(const QString& contentID, const QStringList& filePaths,
                                      bool isFirstJPGEdited) {
    QVLOG_INFO("ContentOperate editContent start.");
    if (!FileUtility::isValidContentID(contentID)) {
        QVLOG_ERROR("ファイルcontentID情報を獲得失敗");
        return ActErr_DBFileNotExist;
    }
    // The thumbnail comes from the first page that still exists: {"", "/d/b.jpg"} gives
    // "/d/b.jpg". The disk is asked again, as a file may have gone since the list was made.
    QString first;
    for (const QString& p : filePaths)
        if (!p.isEmpty() && QFileInfo(p).isFile()) {
            first = p;
            break;
        }
    if (first.isEmpty()) {
        FileHandler::deleteManagedFileByContentID(contentID);
    } else if (isFirstJPGEdited) {
        // The new thumbnail replaces the old one in one rename: a reader sees the one or the other.
        const QString folder = FileUtility::getThumbnailManagedFolderPath(contentID);
        QDir().mkpath(folder);
        if (!writeThumbnail(first, folder + u'/' + kThumbnailName)) QVLOG_WARN("thumnailファイル作成失敗");
    }
    QVLOG_INFO("ContentOperate editContent end.");
    return ActErr_OK;
}

// Plans the removal of each entry directly in the raw folder, while the folder itself stays. An
// invalid ID or a missing folder plans nothing and is no error.
void ContentOperate::deleteRawFiles(const QString& contentID, FileTransaction& t) {
    QVLOG_INFO("ContentOperate deleteRawFiles start.");
    if (!FileUtility::isValidContentID(contentID)) return;
    const QString raw = FileUtility::getRawManagedFolderPath(contentID);
    const QFileInfo rawInfo(raw);
    // isDir() follows links, so the link test is needed as well: otherwise the entries of a folder
    // elsewhere would be planned for removal.
    if (!rawInfo.isDir() || rawInfo.isSymLink()) return;
    for (const QFileInfo& fi :
         QDir(raw).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // suffix() is the part after the last dot: "1.bookmark" is kept, "1.bookmark.bak" is not.
        if (fi.suffix() == u"bookmark") continue;
        t.remove(fi.filePath());
    }
    QVLOG_INFO("ContentOperate deleteRawFiles end.");
}

} // namespace qv::reg
