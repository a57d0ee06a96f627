/*
 * Returns a trashed content to its place or deletes it for good, and answers the delegate. Both
 * paths have the same shape: check the record and journal, collect the file work in a
 * FileTransaction, then let files.run carry it out together with the store change. Work that the
 * transaction does not cover, such as removing the emptied trash folder, queueing recognition or
 * dropping learning text, comes only after run has returned ActErr_OK. Each failure reports one
 * code and returns before the finished report.
 */
#include "ActionImplementTrash.h"

#include "AIController.h"
#include "DBController.h"
#include "DBTrashHandle.h"
#include "LanguageCodes.h"
#include "ScanContentOperate.h"
#include "TaskInfoFromDazu.h"
#include "TrashOperate.h"

#include "register/files/FileHandler.h"

#include "QVLog/QVLog.h"

#include <QFileInfo>

namespace qv::reg {

bool ActionImplementTrash::isBuiltKind(int64_t kind) {
    const auto k = trashActionTypeFromRaw(kind);
    return k && (*k == TrashActionType::Cancel || *k == TrashActionType::PutBack ||
                 *k == TrashActionType::Delete || *k == TrashActionType::Unknow);
}

void ActionImplementTrash::doActionFromDazu() {
    // The lock is declared at function level so that it outlives the if and the whole switch; the
    // delegate calls made inside putBack and deleteFromTrash therefore also run under it.
    QVLOG_INFO("TrashAction from home start.");
    // A return or a deletion for good holds the content's lock while it runs.
    std::unique_ptr<ContentLock> contentLock;
    if (const auto k = TrashActionType(_actionType);
        k == TrashActionType::PutBack || k == TrashActionType::Delete)
        contentLock = lockContentOfRecord(_parameter);
    switch (TrashActionType(_actionType)) {
    case TrashActionType::Cancel:
        if (delegate) delegate->cancelFinished(ActErr_OK, _parameter);
        return;
    case TrashActionType::PutBack:
        putBack();
        return;
    case TrashActionType::Delete:
        deleteFromTrash();
        return;
    // Kinds without a case of their own change nothing and are reported as finished.
    default:
        finish();
        return;
    }
}

void ActionImplementTrash::finish() {
    QVLOG_INFO(" アクション完了メッセージをタスク管理層に渡す");
    if (delegate) delegate->actionFinished(_parameter);
    QVLOG_INFO("TrashAction from home end.");
}

void ActionImplementTrash::reportError(ActionErr code) {
    if (delegate) delegate->occuredActionError(code, _actionType, _parameter);
}

void ActionImplementTrash::putBack() {
    const ActionInfoPtr record = _parameter.value<ActionInfoPtr>();
    FileJournal* journal = engineJournal();
    // The record and the journal are dereferenced below, so nothing that uses them may move above
    // this check.
    if (const ActionErr e = fileActionReady(record, journal); e != ActErr_OK) {
        reportError(e);
        return;
    }
    QVLOG_INFO("1.実際ファイル戻る");
    FileTransaction files(*journal, QStringLiteral("trash return"));
    const TrashReturnData data = TrashOperate::returnFromTrash(*record, files);
    if (data.actRes != ActErr_OK) {
        QVLOG_ERROR("ゴミ箱の元に戻す操作は失敗した");
        reportError(data.actRes);
        return;
    }
    QVLOG_INFO("2.DBンテンツ戻る");
    // The store change uses the file names that the file step produced, so returnFromTrash on the
    // files has to come first.
    const ActionErr code = files.run([&](db::TransactionContext& t) {
        DBTrashHandle::returnFromTrash(t, *record, data.returnedFileNames);
    });
    if (code != ActErr_OK) {
        // The journal has put every file back into the trash.
        QVLOG_ERROR("ゴミ箱の元に戻す操作は異常失敗した");
        // Of the codes run can give, only ActErr_OutOfDisk stays distinct for the receiver; others
        // arrive as ActErr_DBCoreDataError. For example, ActErr_DBFileNotExist would be reported
        // as ActErr_DBCoreDataError.
        reportError(code == ActErr_DBCoreDataError || code == ActErr_OutOfDisk ? code
                                                                               : ActErr_DBCoreDataError);
        return;
    }
    // front() needs a non-empty list. The folder is taken from the first path alone and is tidied
    // only now, since a failed run needs it for the files put back.
    if (!data.filePathsInTrash.isEmpty())
        TrashOperate::removeEmptyTrashFolder(QFileInfo(data.filePathsInTrash.front()).path());
    recogniseAgainIfUnfinished(record->value("_inFileID").toString());
    QVLOG_INFO("3.処理進捗報告");
    if (delegate) delegate->actionProgress(-1, -1);
    finish();
}

// Runs after the return is stored, and gives up quietly when the state, the entry or the language
// can't be read: the content is back either way, so putBack still finishes normally.
void ActionImplementTrash::recogniseAgainIfUnfinished(const QString& objID) {
    // A content trashed while it was being recognised takes its recognition up again.
    if (!DBController::isContentOCRing(objID, std::nullopt).value_or(false)) return;
    const OCRInfoPtr entry = DBController::getOCRInfoByObjID(objID);
    const std::optional<QString> language = DBController::getOCRLang(objID);
    if (!entry || !language) return;
    QVLOG_INFO("2.2 OCR処理タスクリストに追加");
    entry->_ocrSource = OCRSource::FromImport;
    // Starts from the stored settings, so keys not overwritten below are kept.
    QVariantMap setting = entry->_setting.value_or(QVariantMap());
    const qint64 lang = convertLangStringToInt(language);
    setting.insert(QStringLiteral("Searchable OCR Lang"), lang);
    setting.insert(QStringLiteral("OCR Lang"), lang);
    if (entry->_contentType == QVContentType::Doc)
        if (const auto status = DBController::getProcessStatusByObjID(objID)) {
            using PS = db::QVContentProcessStatus;
            // The two bits are read in opposite senses: a clear titleExtracting bit sets the title
            // key, while a set searchablePdfMaking bit sets the searchable key. A status with only
            // searchablePdfMaking set therefore inserts both.
            if (!(*status & PS::titleExtracting)) setting.insert(QStringLiteral("Title Ressult"), true);
            if (*status & PS::searchablePdfMaking) setting.insert(QStringLiteral("Searchable OCR"), 1);
        }
    entry->_setting = setting;
    if (delegate) delegate->actionWillDoOCR(QVariantList{entry->toTaskEntry()});
}

void ActionImplementTrash::deleteFromTrash() {
    QVLOG_INFO("1.Dazuからアクション情報取得");
    const ActionInfoPtr record = _parameter.value<ActionInfoPtr>();
    FileJournal* journal = engineJournal();
    if (const ActionErr e = fileActionReady(record, journal); e != ActErr_OK) {
        reportError(e);
        return;
    }
    // data.contentID is dereferenced further down, which relies on the ActErr_OK check that
    // follows.
    const TrashDeleteData data = TrashOperate::getDeleteFromTrashActionDatas(*record);
    if (data.actRes != ActErr_OK) {
        QVLOG_ERROR("情報エラー");
        reportError(data.actRes);
        return;
    }
    QVLOG_INFO("2.DB削除");
    // The record, the trash folder and the managed folders go together.
    FileTransaction files(*journal, QStringLiteral("trash delete"));
    QVLOG_INFO("3.実際のファイルを削除する");
    TrashOperate::deleteFilesInTrash(data.contentFolderPathInTrash, files);
    QVLOG_INFO("4.管理ファイルを削除する");
    RemoveOperate::removeContentFiles({}, *data.contentID, false, files);
    const ActionErr code =
        files.run([&](db::TransactionContext& t) { DBTrashHandle::deleteFromTrash(t, *record); });
    if (code != ActErr_OK) {
        QVLOG_ERROR("ゴミ箱の削除操作は異常失敗した");
        reportError(ActErr_DBCoreDataError);
        return;
    }
    TrashOperate::removeEmptyTrashFolder(data.contentFolderPathInTrash);
    // Takes no part in the transaction and so can't be rolled back with it. Done before run, it
    // would lose the learning text of a content that a failed deletion leaves in the trash.
    AIController::shared().removeLearningText(*data.contentID);
    QVLOG_INFO("5.処理進捗報告");
    if (delegate) delegate->actionProgress(-1, -1);
    finish();
}

} // namespace qv::reg
