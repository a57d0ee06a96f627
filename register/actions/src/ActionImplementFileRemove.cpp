// The home application's removal of contents: a local content of the folder tree goes into the
// trash, any other for good, and a content may be deleted for good with its managed files. The
// files and the records change together through the file journal.

#include "ActionImplementFile.h"

#include "AIController.h"
#include "DBController.h"
#include "DBTrashHandle.h"
#include "FeedBackController.h"
#include "OCRControllerPro.h"
#include "ScanContentOperate.h"
#include "SettingsLookups.h"
#include "TrashOperate.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"

namespace qv::reg {

namespace {

// A file that could not be read or written during a removal is reported by where it lies.
ActionErr removalError(ActionErr code, const QStringList& filePaths) {
    // value(0) gives an empty string for an empty list, so the lookup also runs for a content
    // without files.
    const ActionErr placed = fileErrorByPlace(code, filePaths.value(0));
    // A code that changed blames a place on disk. With no path there is no such place, so the
    // store's error is given instead; a code that came back unchanged passes through either way.
    if (placed != code && filePaths.isEmpty()) return ActErr_DBCoreDataError;
    return placed;
}

// The content leaves the recognition queue, once the store change has committed.
void withdraw(const QString& contentID, bool learningText) {
    // Both removals call this only after run has succeeded. Any earlier, a rolled-back change
    // would leave a content in the store that had already lost its queue entry.
    OCRControllerPro::shared().removeOCRInfo({contentID});
    FeedBackController::shared().removeFeedbackInfo({contentID});
    // The move to the trash passes false and so keeps the learning text; both deletions for good
    // pass true.
    if (learningText) AIController::shared().removeLearningText(contentID);
}

} // namespace

// Settles the route first, from the folder view and the folder type, then plans the file work on
// one FileTransaction and lets run carry it out with the record change. Each failure reports one
// error and returns, so finish is reached only after a successful run.
void ActionImplementFile::removeFromDazu() {
    QVLOG_INFO("1.Dazuからアクション情報取得");
    const ActionInfoPtr record = _parameter.value<ActionInfoPtr>();
    FileJournal* journal = engineJournal();
    // The record and the journal are dereferenced from here on without a test of their own, so
    // nothing that uses them may move above this check.
    if (const ActionErr e = fileActionReady(record, journal); e != ActErr_OK) {
        reportError(e);
        return;
    }
    const RemoveCheck check = RemoveOperate::checkRemoveActionInfo(*record);
    if (check.actRes != ActErr_OK) {
        QVLOG_ERROR("削除データを検査失敗した");
        reportError(check.actRes);
        return;
    }
    // Dereferenced without a test: this relies on a check that ended in ActErr_OK having filled in
    // the id. The path list may be missing and then counts as empty.
    const QString contentID = *check.contentID;
    const QStringList filePaths = check.filePaths.value_or(QStringList());
    // The answer has three states: no value means the lookup failed, false means the content lies
    // outside the folder tree, true means inside it.
    const auto inView = DBController::isContentInDirectoryView(record->value("_inFileID").toString());
    if (!inView) {
        QVLOG_ERROR("DB Error");
        reportError(ActErr_DBCoreDataError);
        return;
    }
    bool net = false;
    if (*inView) {
        int64_t folderType = -1;
        // This lookup reports failure by throwing, unlike the optional above, so it is turned into
        // an error code here.
        try {
            folderType = DBController::getFolderTypeByContentID(contentID);
        } catch (const std::exception&) {
            QVLOG_ERROR("ファイルの削除操作は失敗した");
            reportError(ActErr_DBCoreDataError);
            return;
        }
        const bool netHome = record->value("_inDazuFolderType").toLongLong() == qint64(DazuFolderType::Net);
        // Type 3 counts as net by itself, type 1 only when the record also names the Net home.
        // Type 1 with another home therefore gives false and takes the trash route.
        net = (folderType == 1 && netHome) || folderType == 3;
    }
    // Only a first path that is present but empty counts as nameless. An empty list gives false,
    // so the trash route still calls moveContentToTrash with it.
    const bool noName = !filePaths.isEmpty() && filePaths.front().isEmpty();
    FileTransaction files(*journal, QStringLiteral("content remove"));
    ActionErr code = ActErr_OK;
    if (*inView && !net) {
        QVLOG_INFO("ローカル管理ファイルは、ゴミ箱に移動する");
        QString trashFolder;
        if (noName) {
            QVLOG_INFO("2.DBにファイル名が存在しないので、ファイルは処理しません");
        } else {
            QVLOG_INFO("2.実際ファイルがごみ箱へ移動する");
            // All paths are tested before the move is planned, so one file without access refuses
            // the whole removal while every file is still in its place.
            for (const QString& p : filePaths)
                if (FileHandler::getItemAccess(p, false, true) != ActErr_OK) {
                    QVLOG_ERROR("%sはアクセスがない、削除できない", qUtf8Printable(p));
                    reportError(ActErr_FileAccessError);
                    return;
                }
            code = RemoveOperate::moveContentToTrash(filePaths, contentID, files);
            if (code != ActErr_OK) {
                QVLOG_ERROR("ファイルがごみ箱へ移動のファイル操作は失敗した");
                reportError(code);
                return;
            }
            // Needed only for the clean-up after a failed run. It stays empty when the content has
            // no file name or the home folder is not found.
            if (const auto home = DBController::getDazuFolderPath())
                trashFolder = FileUtility::getFileInTrashPath(*home, contentID);
        }
        QVLOG_INFO("3.DBにコンテンツ情報更新登録");
        code = files.run([&](db::TransactionContext& t) { DBTrashHandle::removeContentToTrash(t, *record); });
        if (code != ActErr_OK) {
            // Nothing moved: the trash folder made for the content goes again.
            TrashOperate::removeEmptyTrashFolder(trashFolder);
            code = removalError(code, filePaths);
            QVLOG_ERROR("ファイルの削除操作は失敗した");
            reportError(code);
            return;
        }
        if (record->value("_isDelSyncedData").toBool()) QVLOG_INFO("removeSyncData");
        withdraw(contentID, false);
        QVLOG_INFO("4.元のファイルを削除する");
        QVLOG_INFO("5.処理進捗報告");
    } else {
        QVLOG_INFO("ネットワークまたはbookmarkファイル、徹底的に削除する");
        QVLOG_DEBUG("☆★まず執行DB操作、再実行ファイル操作★☆");
        QVLOG_INFO("2..DBにコンテンツ情報削除");
        // Only whether a type was found matters here; its value is not used. The test stands
        // before the planning, so a failed lookup leaves files and records alone.
        if (!DBController::getContentTypeByContentID(contentID)) {
            QVLOG_ERROR("DB Error");
            reportError(ActErr_DBCoreDataError);
            return;
        }
        // A file outside the folder tree is the user's own: only the content's bookmarks (in its
        // managed folders) go with it.
        const bool withFiles = *inView && !noName;
        if (withFiles)
            QVLOG_INFO("3.実際ファイルが徹底的に削除する");
        else
            QVLOG_INFO("3.DBにファイル名が存在しないので、ファイルは処理しません");
        // Called even when withFiles is false, because the managed files go in both cases. It has
        // to come before run, which carries out what was planned on the transaction.
        RemoveOperate::removeContentFiles(filePaths, contentID, withFiles, files);
        code = files.run([&](db::TransactionContext& t) { DBTrashHandle::deleteContent(t, *record); });
        if (code != ActErr_OK) {
            code = removalError(code, filePaths);
            QVLOG_ERROR("ファイルの削除操作は失敗した");
            reportError(code);
            return;
        }
        if (record->value("_isDelSyncedData").toBool()) QVLOG_INFO("removeSyncData");
        withdraw(contentID, true);
        QVLOG_INFO("4.処理進捗報告");
    }
    if (delegate) delegate->actionProgress(-1, -1);
    finish();
}

// Takes no route decision and never handles the content's own file paths: it resolves the object
// id to a content id, plans the removal of the managed files and deletes the records in the same
// run.
void ActionImplementFile::deleteFromDazu() {
    QVLOG_INFO("1.Dazuからアクション情報取得");
    const ActionInfoPtr record = _parameter.value<ActionInfoPtr>();
    FileJournal* journal = engineJournal();
    // A missing record gives an invalid QVariant, which fails the string test and leaves contentID
    // empty. The one check below thus covers a null record, an id of another type and an unknown
    // id, and record may be dereferenced after it.
    const QVariant id = record ? record->value("_inFileID") : QVariant();
    const auto contentID = id.typeId() == QMetaType::QString
                               ? DBController::getContentIDByObjID(id.toString(), false)
                               : std::nullopt;
    if (!contentID || !journal) {
        QVLOG_ERROR("content delete: no content for %s", qUtf8Printable(id.toString()));
        reportError(ActErr_InfoError);
        return;
    }
    QVLOG_INFO("2.DBデータを削除する");
    FileTransaction files(*journal, QStringLiteral("content delete"));
    QVLOG_INFO("3.管理ファイルを削除する");
    RemoveOperate::removeContentFiles({}, *contentID, false, files);
    const ActionErr code =
        files.run([&](db::TransactionContext& t) { DBTrashHandle::deleteContent(t, *record); });
    if (code != ActErr_OK) {
        QVLOG_ERROR("content delete failed: %lld", qlonglong(code));
        // Whatever run returned, the caller gets the store's error; the real code appears only in
        // the log.
        reportError(ActErr_DBCoreDataError);
        return;
    }
    if (record->value("_isDelSyncedData").toBool()) QVLOG_INFO("removeSyncData");
    QVLOG_INFO("4.学習用テキストを削除する");
    withdraw(*contentID, true);
    QVLOG_INFO("5.処理進捗報告");
    if (delegate) delegate->actionProgress(-1, -1);
    finish();
}

} // namespace qv::reg
