// The executors of folders changed outside the suite: what appeared becomes folders and documents
// of the store, what has gone leaves it. They change the store only, never the disk.
#include "ActionImplementFile.h"
#include "ActionImplementFolder.h"

#include "AIController.h"
#include "DBContentHandle.h"
#include "DBController.h"
#include "DBFolderHandle.h"
#include "FeedBackController.h"
#include "FileSynchronize.h"
#include "OCRControllerPro.h"
#include "RecognitionEntry.h"
#include "ScanContentOperate.h"
#include "TaskInfoScan.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace qv::reg {

namespace {

// Opens the file for real instead of asking for its permissions, so a missing file and a refused
// one both give false. The descriptor is closed at once and is not passed on to child processes.
bool canOpen(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Logs the path and picks the error by where the file lies; the caller hands the result to
// reportError.
ActionErr unreadable(const QString& path, bool isNet) {
    QVLOG_ERROR("%s file no exist!", qUtf8Printable(path));
    QVLOG_ERROR("%s", isNet ? "NetWork Error!" : "local File Error!");
    return isNet ? ActErr_AccessError_NetFile : ActErr_AccessError_LocalFile;
}

// The thumbnail is optional: a failure is only logged and the import goes on. The image is not
// written when its folder cannot be made.
void makeThumbnail(const QString& filePath, const QString& contentID) {
    const QString folder = FileUtility::getThumbnailManagedFolderPath(contentID);
    if (!QDir().mkpath(folder) || !writeThumbnail(filePath, folder + QStringLiteral("/1.thumbnail.jpg")))
        QVLOG_WARN("%s createThumbnailFile failed.", qUtf8Printable(filePath));
}

// Gives 36 characters, hyphens included, in upper case and without braces.
QString newID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

// Each kind checks its own input, changes the store, then reports progress. Failures return
// through reportError, so the closing actionFinished is reached only by an action that met none. A
// cancel is answered at once with cancelFinished and never gets that far.
void ActionImplementFile::doActionFileSync() {
    QVLOG_INFO("ContentAction from FileSync start.");
    const auto kind = FileActionType(_actionType);
    if (kind == FileActionType::Cancel) {
        if (delegate) delegate->cancelFinished(ActErr_OK, _parameter);
        return;
    }
    const ActionInfoPtr upd = _parameter.value<ActionInfoPtr>();
    // The record may be null here: the language then falls back to kNoOcrLanguage and isNet to
    // false. Each branch has to refuse a null record before it dereferences it.
    const int64_t lang = upd ? upd->value("_inOCRLang").toLongLong() : kNoOcrLanguage;
    const bool isNet = upd && upd->value("_inIsNetWork").toBool();
    if (kind == FileActionType::Import) {
        QVLOG_INFO("1.DB整合の情報取得");
        const QString path = upd ? upd->value("_inPath").toString() : QString();
        // A null record also ends here, since its path was set to an empty string.
        if (path.isEmpty()) return reportError(ActErr_InfoError);
        ActionInfo imp;
        imp.className = QStringLiteral("ActionInfo_ACTION_FILE_IMPORT");
        // The id is made before the store knows the content, because the thumbnail folder is named
        // after it. The same id then goes to the store and to recognition.
        const QString contentID = newID();
        imp.set("_inContentID", contentID);
        // Tested before the thumbnail is made, so an unreadable file leaves nothing to clean up.
        if (!canOpen(path)) return reportError(unreadable(path, isNet));
        QVLOG_INFO("2.DBにサムネイルファイルの配置");
        makeThumbnail(path, contentID);
        QVLOG_INFO("3.DBにコンテンツ情報登録");
        try {
            DBContentHandle::fileSyncAddContent(*upd, imp);
        } catch (const std::exception& e) {
            QVLOG_ERROR("%s", e.what());
            // The store did not take the content, so the thumbnail folder made for its id would
            // otherwise stay behind with no owner.
            FileHandler::delManagedFileByPath(FileUtility::getThumbnailManagedFolderPath(contentID));
            // The file is looked at again to tell the causes apart: if it is still there, the
            // folder in the store is blamed; if it vanished in the meantime, the file is.
            return reportError(QFileInfo::exists(path) ? ActErr_DBFolderNotExist : unreadable(path, isNet));
        }
        QVLOG_INFO("4.処理進捗報告");
        if (delegate) delegate->actionProgress(-1, -1);
        QVLOG_INFO("5.コンテンツ登録完了メッセージをタスク管理層に渡す");
        if (delegate) delegate->contentRegisterFinished(_parameter);
        QVLOG_INFO("6.OCR処理タスクリストに追加");
        // Recognition needs both a language and the record's flag. The image-folder import below
        // asks for the language alone.
        if (lang != kNoOcrLanguage && upd->value("_outIsNeedOCR").toBool()) {
            if (delegate)
                delegate->actionWillDoOCR(
                    QVariantList{recognitionEntry(contentID, path, lang, "FromImport", true)});
        } else {
            QVLOG_WARN("Not do OCR");
        }
    } else if (kind == FileActionType::QvJpgsImport) {
        QVLOG_INFO("1.DB整合の情報取得");
        const QStringList pages = upd ? upd->value("_inQvJpgsFilePaths").toStringList() : QStringList();
        // The page list of a null record is empty, but the null test must still come first because
        // the next condition dereferences the record.
        if (!upd || upd->value("_inQvJpgsFolderPath").typeId() != QMetaType::QString || pages.isEmpty()) {
            QVLOG_ERROR("情報エラー");
            return reportError(ActErr_InfoError);
        }
        const QString contentID = newID();
        // Every page must open before anything is written, so one unreadable page refuses the
        // whole collection.
        for (const QString& p : pages)
            if (!canOpen(p)) return reportError(unreadable(p, isNet));
        QVLOG_INFO("2.DBにサムネイルファイルの配置");
        // The first page stands for the collection, both in the thumbnail and in the recognition
        // entry below.
        makeThumbnail(pages.front(), contentID);
        QVLOG_INFO("3.DBにコンテンツ情報登録");
        try {
            DBContentHandle::fileSyncAddContent_JPGCollection(*upd, contentID);
        } catch (const std::exception& e) {
            QVLOG_ERROR("%s", e.what());
            // As in the single-file import, the thumbnail folder goes again when the store refuses
            // the content.
            FileHandler::delManagedFileByPath(FileUtility::getThumbnailManagedFolderPath(contentID));
            return reportError(ActErr_DBCoreDataError);
        }
        QVLOG_INFO("4.処理進捗報告");
        if (delegate) delegate->actionProgress(-1, -1);
        QVLOG_INFO("5.コンテンツ登録完了メッセージをタスク管理層に渡す");
        if (delegate) delegate->contentRegisterFinished(_parameter);
        if (lang == kNoOcrLanguage) {
            QVLOG_WARN("Not do OCR");
        } else if (delegate) {
            QVLOG_INFO("6.OCR処理タスクリストに追加");
            delegate->actionWillDoOCR(
                QVariantList{recognitionEntry(contentID, pages.front(), lang, "FromImport", true)});
        }
    } else if (kind == FileActionType::BookmarkImport) {
        QVLOG_INFO("1.DB整合の情報取得");
        // Both values must be strings. This kind adds to the store only: it makes no thumbnail,
        // announces no registration and asks for no recognition, so a failure has nothing on disk
        // to undo.
        if (!upd || upd->value("_inBookmarkFolderPath").typeId() != QMetaType::QString ||
            upd->value("_inBookmarkObjId").typeId() != QMetaType::QString) {
            QVLOG_ERROR("情報エラー");
            return reportError(ActErr_InfoError);
        }
        QVLOG_INFO("2.DBにコンテンツ情報更新");
        try {
            DBContentHandle::fileSyncAddContent_Bookmark(*upd);
        } catch (const std::exception& e) {
            QVLOG_ERROR("%s", e.what());
            return reportError(ActErr_DBCoreDataError);
        }
        QVLOG_INFO("3.処理進捗報告");
        if (delegate) delegate->actionProgress(-1, -1);
    }
    QVLOG_INFO(" アクション完了メッセージをタスク管理層に渡す");
    if (delegate) delegate->actionFinished(_parameter);
    QVLOG_INFO("ContentAction from FileSync end.");
}

// The store goes first and everything tied to the content id follows. If the deletion throws, the
// managed files, the queue entries and the learning text are all still there.
void ActionImplementFile::doActionFileSyncDel() {
    QVLOG_INFO("FolderAction from fileSyncDel start.");
    if (FileActionType(_actionType) == FileActionType::Cancel) {
        if (delegate) delegate->cancelFinished(ActErr_OK, _parameter);
        return;
    }
    if (FileActionType(_actionType) == FileActionType::ContentDelete) {
        QVLOG_INFO("1.Dazuからアクション情報取得");
        const ActionInfoPtr del = _parameter.value<ActionInfoPtr>();
        const QVariant id = del ? del->value("_inContentID") : QVariant();
        // A null record gives an invalid QVariant and is refused here too, so del may be
        // dereferenced below.
        if (id.typeId() != QMetaType::QString) {
            QVLOG_ERROR("情報エラー");
            return reportError(ActErr_InfoError);
        }
        QVLOG_INFO("2.DBデータを削除する");
        try {
            del->set("_outValue", DBController::deleteContentByContentID(id.toString()));
        } catch (const std::exception& e) {
            QVLOG_ERROR("%s", e.what());
            return reportError(ActErr_DBCoreDataError);
        }
        QVLOG_INFO("3.管理ファイルを削除する");
        // Managed files are deleted by a path derived from the id, so an id of any other form is
        // passed over. The queue and learning text clean-up below still runs for it.
        if (FileUtility::isValidContentID(id.toString()))
            FileHandler::deleteManagedFileByContentID(id.toString());
        if (del->value("_isDelSyncedData").toBool()) QVLOG_INFO("removeSyncData");
        QVLOG_INFO("4.学習用テキストを削除する");
        OCRControllerPro::shared().removeOCRInfo({id.toString()});
        FeedBackController::shared().removeFeedbackInfo({id.toString()});
        AIController::shared().removeLearningText(id.toString());
        QVLOG_INFO("5.処理進捗報告");
        if (delegate) delegate->actionProgress(-1, -1);
    }
    QVLOG_INFO(" アクション完了メッセージをタスク管理層に渡す");
    if (delegate) delegate->actionFinished(_parameter);
    QVLOG_INFO("ContentAction from FileSyncDel end.");
}

// Adding a folder registers it by its full path. The closing step scans for what has gone and
// writes its findings into the record: the number of contents, and the folders it deleted itself.
void ActionImplementFolder::doActionFileSync() {
    QVLOG_INFO("FolderAction from fileSync start.");
    const auto kind = folderActionTypeFromRaw(_actionType);
    if (kind == FolderActionType::Cancel) {
        if (delegate) delegate->cancelFinished(ActErr_OK, _parameter);
        return;
    }
    const ActionInfoPtr upd = _parameter.value<ActionInfoPtr>();
    if (kind == FolderActionType::Add && upd) {
        QVLOG_INFO("1.DB整合の情報取得");
        QVLOG_INFO("2.DBにコンテンツ情報登録");
        // Failure comes back as a code here, while the folder deletion below throws.
        const ActionErr code = DBFolderHandle::addFolderByFullPath(*upd);
        if (code != ActErr_OK) return fail("DB整合操作は失敗した", code);
        QVLOG_INFO("3.コンテンツ登録完了メッセージをタスク管理層に渡す");
        if (delegate) delegate->contentRegisterFinished(_parameter);
        QVLOG_INFO("4.処理進捗報告");
        if (delegate) delegate->actionProgress(-1, -1);
    } else if (kind == FolderActionType::ArrageDBData && upd) {
        QVLOG_INFO("1.情報取得");
        QVLOG_INFO("2.数据检测");
        const QVariant folder = upd->value("_inSearhFolderObjID");
        // A missing value, one of another type and an empty string all become nullopt, so the scan
        // never gets an empty id.
        const std::optional<QString> folderID =
            folder.typeId() == QMetaType::QString && !folder.toString().isEmpty()
                ? std::optional(folder.toString())
                : std::nullopt;
        // This closing step's own scan: another request's scan or cancel never changes it.
        const FileSyncScan gone = FileSynchronize::startSynchronizeDelete(folderID, _cancelAction);
        QVLOG_INFO("3.个数赋值");
        // Counts the vanished contents only. They are not deleted here; the caller learns the
        // number from the record.
        upd->set("_outDelContentCount", qint64(gone.arrDeleteContentId.size()));
        QVLOG_INFO("4.删除空文件夹");
        // Starts from the list already in the record, so results of an earlier pass are kept and
        // new ones are added behind them.
        QVariantList deleted = upd->value("_outDelValue").toList();
        // Folders go only when the scan found no vanished content. With two such contents the
        // record gets a count of 2 and every folder stays.
        if (gone.arrDeleteContentId.isEmpty()) {
            for (const QString& id : gone.arrDeleteFolderId) {
                try {
                    const DBController::DeletedFolder d = DBController::deleteFolder(id);
                    if (!d.deletedIDs.isEmpty()) {
                        // Told only after the store has deleted the folders, and with the ids the
                        // store gave back rather than the one asked for.
                        AIController::shared().removeFolders(d.deletedIDs);
                        QVLOG_INFO("Remove FolderDatas: %s",
                                   qUtf8Printable(d.deletedIDs.join(QStringLiteral(", "))));
                    }
                    deleted << d.outValue;
                } catch (const std::exception& e) {
                    QVLOG_ERROR("%s", e.what());
                    // The first failure ends the loop. If the third of five folders throws, the
                    // results of the first two are still written to the record below and the last
                    // two are not tried.
                    break;
                }
            }
        }
        upd->set("_outDelValue", deleted);
        QVLOG_INFO("5.判断删除的content是否为synced数据");
        upd->set("_outDelContentIsSynced", qint64(0));
    }
    QVLOG_INFO(" アクション完了メッセージをタスク管理層に渡す");
    if (delegate) delegate->actionFinished(_parameter);
    QVLOG_INFO("FolderAction from fileSync end.");
}

// Deletes one folder by its id, without a scan. As in the closing step above, the learning side is
// told only after the store has made its change.
void ActionImplementFolder::doActionFileSyncDel() {
    QVLOG_INFO("FolderAction from fileSyncDel start.");
    const auto kind = folderActionTypeFromRaw(_actionType);
    if (kind == FolderActionType::Cancel) {
        if (delegate) delegate->cancelFinished(ActErr_OK, _parameter);
        return;
    }
    const ActionInfoPtr del = _parameter.value<ActionInfoPtr>();
    if (kind == FolderActionType::Delete && del && del->value("_inFolderID").typeId() == QMetaType::QString) {
        QVLOG_INFO("1.Dazuからアクション情報取得");
        try {
            const DBController::DeletedFolder d =
                DBController::deleteFolder(del->value("_inFolderID").toString());
            if (!d.deletedIDs.isEmpty()) {
                AIController::shared().removeFolders(d.deletedIDs);
                QVLOG_INFO("Remove FolderDatas: %s", qUtf8Printable(d.deletedIDs.join(QStringLiteral(", "))));
            }
            // Set only once the deletion has returned; a throw skips this line and is logged, and
            // the action still ends through actionFinished.
            del->set("_outValue", d.outValue);
        } catch (const std::exception& e) {
            QVLOG_ERROR("%s", e.what());
        }
    }
    QVLOG_INFO(" アクション完了メッセージをタスク管理層に渡す");
    if (delegate) delegate->actionFinished(_parameter);
    QVLOG_INFO("FolderAction from fileSyncDel end.");
}

} // namespace qv::reg
