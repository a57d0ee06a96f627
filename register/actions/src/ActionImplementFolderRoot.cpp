// The folder executor's home folder check and change, and its user folders: registered in place
// (all or nothing), added as a root, ordered and released.
#include "ActionImplementFolder.h"

#include "AIController.h"
#include "DBCancelController.h"
#include "DBController.h"
#include "DBFolderHandle.h"
#include "EngineTypes.h"
#include "FileNames.h"
#include "FolderOperate.h"
#include "RecognitionEntry.h"
#include "ScanContentOperate.h"
#include "TaskInfoScan.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qv::reg {

namespace {

// Cleans the path and drops trailing slashes, so that later comparisons and joins see one form:
// "/a//b/" becomes "/a/b". The size test keeps the root "/" from shrinking to an empty string.
QString trimmedPath(const QString& path) {
    QString p = QDir::cleanPath(path);
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

QString joinIDs(const QStringList& ids) {
    return ids.join(QStringLiteral(", "));
}

// Cleanup by best effort: a missing path counts as done and a FileError stops here, so a leftover
// file cannot turn a completed change into a failure. A null warning keeps that failure out of the
// log.
void deleteIfThere(const QString& path, const char* warning) {
    if (!FileUtility::isPathExists(path)) return;
    try {
        FileUtility::deleteItem(path);
    } catch (const FileError&) {
        if (warning) QVLOG_WARN("%s", warning);
    }
}

// The engine's own files of a document that left the store with the old home.
void dropDocumentFiles(const QString& contentID, const QString& newHome, bool delSynced) {
    // The id is used to find files that are then deleted, so one that is not a valid content id is
    // turned away first.
    if (!FileUtility::isValidContentID(contentID)) return;
    FileHandler::deleteManagedFileByContentID(contentID);
    // The trash is looked up under the new home because rootChange has carried it there before
    // this runs.
    deleteIfThere(FileUtility::getFileInTrashPath(newHome, contentID), nullptr);
    AIController::shared().removeLearningText(contentID);
    if (delSynced) QVLOG_INFO("removeSyncData");
}

} // namespace

// Turns the code of the check into the helpers' convention: true lets the dispatcher finish, false
// means the error has been reported.
bool ActionImplementFolder::rootChangeCheck(ActionInfo& record) {
    const ActionErr code = FolderOperate::changeRootFolderCheck(record);
    if (code == ActErr_OK) return true;
    fail("dazuフォルダパスはエラーです", code);
    return false;
}

// The trash is carried over first, then one of two paths is taken: narrowing the home to a
// registered folder inside it, or the general change that brings files to the new place. On both,
// the old trash is deleted only after the store has changed, so an earlier failure still finds the
// old home's trash in place.
bool ActionImplementFolder::rootChange(ActionInfo& record) {
    QVLOG_INFO("1.Dazuからアクション情報取得");
    const std::optional<QString> oldDazu = DBController::getDazuFolderPath();
    if (!oldDazu) return fail("情報エラー", ActErr_DBCoreDataError), false;
    const QVariant in = record.value("_inPath");
    // The type is tested because toString() on a missing value gives an empty string, which would
    // then be handled as a path.
    if (in.typeId() != QMetaType::QString) return fail("情報エラー", ActErr_InfoError), false;
    const QString newPath = trimmedPath(in.toString());
    if (!FileUtility::isPathExists(newPath))
        return fail("新しい保存先は存在しない", ActErr_FolderNotExist), false;
    // Both modes have to pass; the second call, with true, asks for write access.
    if (!FileHandler::isAccessible(newPath, false) || !FileHandler::isAccessible(newPath, true)) {
        // Reported by hand because this log line includes the path, while fail() takes one
        // finished text.
        QVLOG_ERROR("%s 新しい保存先はアクセスがない", qUtf8Printable(newPath));
        if (delegate) delegate->occuredActionError(ActErr_FolderAccessError, _actionType, _parameter);
        return false;
    }
    const QString oldTrash = *oldDazu + QStringLiteral("/.Trash");
    // Noted before the trash is carried over, so that dropNewTrash acts only if the old home had
    // one. Without it, a .Trash already lying in the new place is left alone.
    const bool trashCarried = FileUtility::isPathExists(oldTrash);
    if (const ActionErr code = FolderOperate::changRootActionMoveTrash(oldTrash, newPath); code != ActErr_OK)
        return fail("保存先変更操作のゴミ箱移動は失敗した", code), false;
    // Until the store has changed, a failure leaves the new place as it was: the trash copy goes.
    const auto dropNewTrash = [&] {
        if (trashCarried) deleteIfThere(newPath + QStringLiteral("/.Trash"), nullptr);
    };
    const FolderRelationShip relation = getFolderRelationShip(*oldDazu, newPath);
    const bool moveData = record.value("_inMoveData").toBool();
    const bool delSynced = record.value("_isDelSyncedData").toBool();

    // Taken when, for example, the home goes from "/a" to "/a/b" and the store already knows
    // "/a/b". A child folder the store does not know goes through the general path below.
    if (relation == FolderRelationShip::ParentToChild && DBController::isFolderInDB(newPath)) {
        QVLOG_INFO("2.処理フォルダ");
        const ActionErr code =
            FolderOperate::changeSaveFolder_ParentFolder2ChildFolder(record, progressRelay());
        // The comma runs dropNewTrash() first, and the last operand gives the returned false.
        if (code == ActErr_CancelOK || code == ActErr_CancelError) return dropNewTrash(), canceled();
        if (code != ActErr_OK) return dropNewTrash(), fail("保存先変更操作は失敗した", code), false;
        QVLOG_INFO("3.DBに情報処理");
        QStringList removed;
        try {
            removed = DBFolderHandle::changeRootFolder_Parent2Child(record);
        } catch (const std::exception&) {
            // Both lists are empty because this path collects neither registered nor copied files.
            FolderOperate::rollbackRootChange({}, {});
            dropNewTrash();
            return fail("保存先変更操作は失敗した", ActErr_DBCoreDataError), false;
        }
        if (!removed.isEmpty()) AIController::shared().removeFolders(removed);
        QVLOG_INFO("Remove folderIDs:%s", qUtf8Printable(joinIDs(removed)));
        QVLOG_INFO("4.原ゴミ箱目録を削除する");
        // The store now points to the new home, so a trash that cannot be deleted is only logged
        // and the change stands.
        deleteIfThere(oldTrash, "原保存先のゴミ箱目録を削除失敗");
        return true;
    }

    QVLOG_INFO("1.1 Bookmark文件解析 Start");
    // Read once and given to both the file step and the store step, so that the two decide about
    // bookmarked files from the same data.
    const auto bookmarks = DBController::getAllBookmarkFiles();
    QVLOG_INFO("1.1 Bookmark文件解析 End");
    QVLOG_INFO("2.処理フォルダ");
    const FolderOperate::RootChangeResult files =
        FolderOperate::changeSaveFolder(record, _cancelAction, bookmarks, progressRelay());
    if (files.errorCode == ActErr_CancelOK || files.errorCode == ActErr_CancelError)
        return dropNewTrash(), canceled();
    if (files.errorCode != ActErr_OK)
        return dropNewTrash(), fail("保存先変更操作は失敗した", files.errorCode), false;
    // A missing list is treated as empty, so the cancel, the rollback and the recognition loop
    // below need no test of their own.
    const QVariantList registerfiles = files.registerfiles.value_or(QVariantList());
    const MergeList copied = files.successedItemDatas.value_or(MergeList());
    // Last chance to cancel: from the store change on, the flag is no longer looked at.
    if (_cancelAction) {
        FolderOperate::cancelRootChange(registerfiles, copied);
        return canceled();
    }
    // Case sensitivity belongs to the volume, which may differ between the two homes, so the new
    // one is asked.
    const bool cs = checkIsSystemCaseSensitive(newPath);
    QVLOG_INFO("3.DBに情報処理");
    DBFolderHandle::RootChangeRecords records;
    try {
        records = DBFolderHandle::changeRootFolder(record, files.registerDic, files.registerFileAttr,
                                                   files.folderMoveInfo, files.fileMoveInfo, bookmarks, cs);
    } catch (const std::exception&) {
        FolderOperate::rollbackRootChange(registerfiles, copied);
        return fail("保存先変更操作は失敗した", ActErr_DBCoreDataError), false;
    }
    // If the data stays behind, the documents in removeContentIDs have left the store, and their
    // managed files, trash copies and learning texts go too. If the data moves, the documents live
    // on and their files must be kept.
    if (!moveData) {
        QVLOG_INFO("Remove FolderIDs: %s", qUtf8Printable(joinIDs(records.removeFolderIDs)));
        QVLOG_INFO("6.清除管理文件");
        for (const QString& id : records.removeContentIDs)
            dropDocumentFiles(id, newPath, delSynced);
    } else {
        QStringList pairs;
        for (const auto& [from, to] : records.mergeFolderIDPairs)
            pairs << from + QStringLiteral("->") + to;
        QVLOG_INFO("Merge FolderIDs: %s", qUtf8Printable(joinIDs(pairs)));
    }
    QVLOG_INFO("4.操作成功，原保存先目録を削除する");
    // The old items go only if the data was moved, the caller reports access to the old home, and
    // neither home contains the other. With nested homes, clearing the old one could take the new
    // one's files with it. mid(1) passes on all copied entries but the first.
    if (moveData && relation == FolderRelationShip::NONE && record.value("_inOldDazuAccess").toBool())
        FolderOperate::deleteSaveFolderItems(*oldDazu, copied.mid(1));
    deleteIfThere(oldTrash, "原保存先のゴミ箱目録を削除失敗");
    QVLOG_INFO("5.OCR処理タスクリストに追加");
    const int64_t language = record.value("_inOCRLang").toLongLong();
    QVariantList recognition;
    // With kNoOcrLanguage the list stays empty and the delegate is not asked for recognition at
    // all.
    if (language != kNoOcrLanguage)
        for (const QVariant& v : registerfiles) {
            const QVariantMap f = v.toMap();
            if (f.value("isDBSkip").toBool() || !f.value("fileNeedOCR").toBool()) continue;
            recognition << recognitionEntry(f.value("fileID").toString(), f.value("Path").toString(),
                                            language, "FromImport", true);
        }
    if (!recognition.isEmpty() && delegate) delegate->actionWillDoOCR(recognition);
    return true;
}

// Registers the folders in one call and the files one by one. The ids of what was added, changed
// or reused are collected on the way, so a cancel or an error during the file loop can take back
// everything done so far.
bool ActionImplementFolder::userFolderAdd(ActionInfo& record) {
    QVLOG_INFO("1.Dazuからアクション情報取得");
    const QVariant in = record.value("_inPath");
    if (in.typeId() != QMetaType::QString) return fail("情報エラー", ActErr_InfoError), false;
    const QString path = trimmedPath(in.toString());
    // Three outcomes: no value when nothing is there, false for something that is not a folder,
    // true for a folder.
    const std::optional<bool> isDir = FileUtility::isDirectory(path);
    if (!isDir) return fail("割当文件夹不存在", ActErr_FolderNotExist), false;
    if (!*isDir) return fail("割当路径不是文件夹", ActErr_InfoError), false;
    if (!FileHandler::isAccessible(path, false))
        return fail("割当文件夹无读取权限！", ActErr_FolderAccessError), false;
    // The home folder's tree is registered already: neither it nor a folder inside or around it
    // becomes a user folder, nor a folder added before.
    if (const auto dazu = DBController::getDazuFolderPath();
        (dazu && getFolderRelationShip(*dazu, path) != FolderRelationShip::NONE) ||
        DBController::isUserFolderAdded(path))
        return fail("folder already managed", ActErr_InvalidDesFolder), false;
    const bool isNet = FileUtility::isNetWorkPath(path);
    if (!FileUtility::checkOS1015AccessForDazu(path, true, isNet))
        return fail("割当文件夹无读取权限！", ActErr_FolderAccessError), false;
    QVLOG_INFO("1.2 Bookmark文件解析 Start");
    const auto bookmarks = DBController::getAllBookmarkFiles();
    QVLOG_INFO("1.2 Bookmark文件解析 End");
    QVLOG_INFO("2.登録情報取得");
    const FolderOperate::UserFolderInfos found = FolderOperate::getUserFolderInfos(record, _cancelAction);
    // Tested before found.res, so a scan that was stopped is reported as canceled whatever code it
    // came back with.
    if (_cancelAction) {
        QVLOG_INFO("3.取消登录");
        return canceled();
    }
    if (found.res == ActErr_FolderAccessError) return fail("割当文件夹无读取权限！", found.res), false;
    const int64_t total = found.fileDicInfo.size();
    if (delegate) delegate->actionProgress(0, total);

    QStringList addedFolders, modifiedFolders, addedFiles, reusedBookmarks, newThumbnails;
    QVariantList registered, recognition;
    const int64_t language = record.value("_inOCRLang").toLongLong();
    // Works on the lists by reference and so undoes whatever they hold at the time of the call. It
    // reports the error itself and returns false, so a failing step can end with "return
    // rollBack(code);" and must not call fail() as well.
    const auto rollBack = [&](ActionErr code) {
        QVLOG_INFO("6.回滚登录");
        DBCancelController::cancelAddFolder(addedFolders, modifiedFolders, addedFiles, reusedBookmarks);
        for (const QString& id : newThumbnails)
            FileHandler::delManagedFileByPath(FileUtility::getThumbnailManagedFolderPath(id));
        if (delegate) delegate->occuredActionError(code, _actionType, _parameter);
        return false;
    };
    QVLOG_INFO("3.登录文件夹（一括登录）");
    const DBController::UserFolderRecords tree =
        DBController::addUserFolder_Folder(record, isNet, found.folderDicInfo);
    // Normally an empty id list means the store took nothing, which is a failure. When the scan
    // has set userChildIgnore, an empty list is accepted and the files still follow.
    if (tree.addContentIDs.isEmpty() && !found.folderDicInfo.value("userChildIgnore").toBool())
        return rollBack(ActErr_DBCoreDataError);
    addedFolders = tree.addContentIDs;
    modifiedFolders = tree.modifyObjIDs;

    QVLOG_INFO("4.登录文件（逐个登录）");
    for (int64_t i = 0; i < total; ++i) {
        // Looked at once per entry, so a cancel takes effect between two files, and the records,
        // thumbnails and learning texts made so far are removed.
        if (_cancelAction) {
            QVLOG_INFO("5.取消登录");
            DBCancelController::cancelAddFolder(addedFolders, modifiedFolders, addedFiles, reusedBookmarks);
            for (const QString& id : newThumbnails) {
                FileHandler::delManagedFileByPath(FileUtility::getThumbnailManagedFolderPath(id));
                AIController::shared().removeLearningText(id);
            }
            return canceled();
        }
        const QVariantMap entry = found.fileDicInfo[i].toMap();
        if (!entry.value("isDBSkip").toBool()) {
            const QString file = entry.value("Path").toString();
            const QString fileID = entry.value("fileID").toString();
            // The file was there during the scan and has gone since, so the whole action is taken
            // back. For a network path the log speaks of a network problem instead; the error code
            // is the same.
            if (!QFileInfo::exists(file)) {
                QVLOG_ERROR("%s file no exist!", qUtf8Printable(file));
                QVLOG_ERROR(
                    "%s", isNet ? "网络异常！！"
                                : "ユーザー追加フォルダの追加操作中、子フォルダーと子ファイルが存在しない。");
                return rollBack(ActErr_AddUserAbort);
            }
            // Opening the file tests real read access, which exists() does not show. The
            // descriptor is closed at once, as only the outcome matters.
            const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                // errno is copied before logging, because the log call may overwrite it.
                const int err = errno;
                QVLOG_ERROR("%s %s", qUtf8Printable(file), err == ENOENT ? "file no exist!" : "read Error!");
                return rollBack(err == ENOENT ? ActErr_FileNotExist : ActErr_FileReadError);
            }
            ::close(fd);
            // A match means the file belongs to an object known from the bookmarks: it gets no new
            // thumbnail and no recognition, and its id is kept apart from the added ones for the
            // undo.
            const std::optional<QString> bookmark = FileUtility::getObjIDInBookmarkDics(file, bookmarks);
            if (bookmark) {
                reusedBookmarks << *bookmark;
            } else {
                // Noted before the directory is made, so that a rollback also removes a thumbnail
                // folder that was only partly written.
                newThumbnails << fileID;
                const QString thumbs = FileUtility::getThumbnailManagedFolderPath(fileID);
                // A missing thumbnail is only worth a warning; the file is registered all the
                // same.
                if (!QDir().mkpath(thumbs) ||
                    !writeThumbnail(file, thumbs + QStringLiteral("/1.thumbnail.jpg")))
                    QVLOG_WARN("%s createThumbnailFile failed.", qUtf8Printable(file));
            }
            const DBController::UserFileRecord added =
                DBController::addUserFolder_Files(entry, language, bookmark);
            // A reused bookmark may come back without a new content id. For any other file, an
            // empty id means the store did not take it.
            if (!bookmark && added.addContentID.isEmpty()) return rollBack(ActErr_DBCoreDataError);
            if (added.isNeedOCR && !bookmark && language != kNoOcrLanguage)
                recognition << recognitionEntry(fileID, file, language, "FromUserFolder", true);
            registered << added.outfile;
            if (!added.addContentID.isEmpty()) addedFiles << added.addContentID;
        }
        // Skipped entries count too, so the progress reaches the total: with 5 entries, 2 of them
        // marked isDBSkip, the last report is still 5 of 5.
        if (delegate) delegate->actionProgress(i + 1, total);
    }
    QVLOG_INFO("5.FileNameProposerエンジン呼出し");
    QVLOG_INFO("6.OCR処理タスクリストに追加");
    // Handed over only after the last file, so a cancel or rollback in the loop leaves no
    // recognition queued for files that were taken back.
    if (delegate) delegate->actionWillDoOCR(recognition);
    QVLOG_INFO("7.返回值");
    record.set("_outFolder", QVariantMap{{"FOLDERS", tree.outfolder}, {"FILES", registered}});
    return true;
}

bool ActionImplementFolder::userFolderRootAdd(ActionInfo& record) {
    const ActionErr code = DBFolderHandle::addUserRootFolder(record);
    if (code == ActErr_OK) return true;
    fail("操作は失敗した", code);
    return false;
}

void ActionImplementFolder::userFolderOrder(ActionInfo& record) {
    QVLOG_INFO("1.Dazuからアクション情報取得");
    QVLOG_INFO("2.DBにコンテンツ情報処理");
    try {
        DBFolderHandle::orderUserFolder(record);
    } catch (const std::exception&) {
        // The order stays as it was; the sidebar asks again.
    }
}

// The store goes first and the files second: if the store refuses, the files have not been touched
// and the folder stays as it was.
bool ActionImplementFolder::userFolderRemove(ActionInfo& record) {
    QVLOG_INFO("1.Dazuからアクション情報取得");
    const QString objID = record.value("_inObjectID").toString();
    // Has to be read before the store releases the folder, because the file step at the end works
    // from these details.
    const QVariantMap infos = DBController::getRemoveUserFolderInfos(objID);
    QVLOG_DEBUG("☆★まず執行DB操作、再実行ファイル操作★☆");
    QVLOG_INFO("2.DBにユーザーフォルダ解除");
    QStringList removed;
    try {
        removed = DBFolderHandle::removeUserFolder(record);
    } catch (const std::exception&) {
        return fail("操作は失敗した", ActErr_DBCoreDataError), false;
    }
    if (!removed.isEmpty()) AIController::shared().removeFolders(removed);
    QVLOG_INFO("Remove folderIDs:%s", qUtf8Printable(joinIDs(removed)));
    QVLOG_INFO("3.ユーザーフォルダ解除ファイル操作");
    FolderOperate::removeUserFolder(infos, progressRelay());
    return true;
}

} // namespace qv::reg
