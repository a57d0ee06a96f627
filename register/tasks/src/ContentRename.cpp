// The file side of a content's title change: its files take names made of the new title.

#include "ScanContentOperate.h"

#include "DBController.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"

#include <QDir>
#include <QFileInfo>

namespace qv::reg {

// Checks every file before the first move is planned, then gives all of them names from the new
// title with consecutive serials. The old paths and new names in the result run in step. A name
// clash found in the last loop returns with the earlier moves already in `t`, so a caller must
// look at ErrorCode before it runs `t`.
RenameContentResult ContentOperate::renameContent(const std::optional<QString>& contentObjID,
                                                  const QString& newTitle, FileTransaction& t) {
    QVLOG_INFO("ContentOperate renameContent start.");
    RenameContentResult r;
    if (!contentObjID) {
        QVLOG_ERROR("情報エラー");
        r.ErrorCode = ActErr_InfoError;
        r.currentContentID = QString();
        return r;
    }
    // Set before the title and file checks, so their errors carry the content ID too.
    r.currentContentID = DBController::getContentIDByObjID(*contentObjID, false);
    if (!r.currentContentID) {
        QVLOG_ERROR("contentIDを獲得失敗");
        r.ErrorCode = ActErr_DBFileNotExist;
        return r;
    }
    // The title becomes a file name: it must be one name of this folder, not a path or a hidden name.
    if (newTitle.isEmpty() || newTitle.startsWith(u'.') || newTitle.contains(u'/') ||
        newTitle.contains(QChar(0))) {
        QVLOG_ERROR("タイトルは無効です");
        r.ErrorCode = ActErr_InvalidFileName;
        return r;
    }
    const auto files = DBController::getContentFullPathsByObjID(*contentObjID);
    if (!files) {
        QVLOG_ERROR("ファイル全経路を獲得失敗");
        r.ErrorCode = ActErr_DBFileNotExist;
        return r;
    }
    // A content without files has nothing to move; the result goes back with both lists empty.
    if (files->isEmpty()) {
        QVLOG_INFO("ContentOperate renameContent end.");
        return r;
    }
    // One stored path that is empty leaves the whole content alone, so its files never end up with
    // a mix of old and new titles.
    if (files->contains(QString())) {
        QVLOG_WARN("DBにファイル名が存在しないので、ファイルは処理しません");
        return r;
    }
    for (const QString& p : *files) {
        const QFileInfo fi(p);
        if (!fi.isFile() || fi.isSymLink()) {
            QVLOG_ERROR("ファイル名前の変更操作 %s ファイルが存在しない", qUtf8Printable(p));
            r.ErrorCode = ActErr_FileAccessError;
            return r;
        }
        if (FileUtility::isBusyFile(p)) {
            QVLOG_ERROR("ファイル名前の変更操作 %s は占用される", qUtf8Printable(p));
            r.ErrorCode = ActErr_FileAccessError;
            return r;
        }
        // An exception from the lock query becomes an error code here, so it does not pass through
        // to the caller.
        try {
            if (FileUtility::isPathLocked(p)) {
                r.ErrorCode = ActErr_FileAccessError;
                return r;
            }
        } catch (const FileError&) {
            r.ErrorCode = ActErr_IoUnknownError;
            return r;
        }
    }
    // The first file's folder stands for the content in the write test and the serial search; the
    // targets below still use each file's own folder.
    const QString folder = QDir::cleanPath(QFileInfo(files->front()).path());
    if (!QFileInfo(folder).isWritable()) {
        QVLOG_ERROR("目標フォルダ書かない");
        r.ErrorCode = ActErr_FileAccessError;
        return r;
    }
    // The highest serial in use for this title. -1 is the lowest value accepted and makes the
    // first file's serial 0.
    const auto sn = FileUtility::getMaxSNUnderDesFolder(newTitle, folder, std::nullopt);
    if (!sn) {
        QVLOG_ERROR("目標フォルダ読み取り失敗、連番情報を獲得失敗");
        r.ErrorCode = ActErr_FileAccessError;
        return r;
    }
    if (*sn < -1) {
        QVLOG_ERROR("連番情報異常");
        r.ErrorCode = ActErr_FileNameSuccessionFail;
        return r;
    }
    // With *sn = 4 and two files the serials are 5 and 6; with *sn = -1 they are 0 and 1.
    for (qsizetype i = 0; i < files->size(); ++i) {
        const QString& old = (*files)[i];
        const QString name =
            FileUtility::getNewFileNameWithTitle(QFileInfo(old).fileName(), newTitle, int32_t(*sn + 1 + i));
        const QString to = QDir::cleanPath(QFileInfo(old).path()) + u'/' + name;
        // An existing target is a clash only when it resolves to another file than the old path.
        if (to == old) {
            // The file has its name already; it stays as it is.
        } else if (QFileInfo::exists(to) &&
                   QFileInfo(to).canonicalFilePath() != QFileInfo(old).canonicalFilePath()) {
            QVLOG_ERROR("ファイル名前の変更操作 %s 同名のファイルが存在する", qUtf8Printable(old));
            r.ErrorCode = ActErr_SameNameFileExist;
            return r;
        } else {
            t.move(old, to);
        }
        // A file that keeps its name is listed too, so both lists have one entry per file of the
        // content.
        r.currentObjIDOldFilePaths << old;
        r.currentObjIDNewFileNames << name;
    }
    QVLOG_INFO("ContentOperate renameContent end.");
    return r;
}

} // namespace qv::reg
