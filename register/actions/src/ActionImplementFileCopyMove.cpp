// The home application's copy and move of contents: the file side and the store side run as one
// journalled change, so a failure or a kill leaves the content where it was, and a cancel after the
// change undoes it the same way.

#include "ActionImplementFile.h"

#include "AIController.h"
#include "DBCancelController.h"
#include "DBController.h"
#include "ScanContentOperate.h"

#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"

namespace qv::reg {

namespace {

// The sources' place decides: any of them on the network makes it a network file error.
ActionErr localOrNetFileError(ActionErr code, const QStringList& sources) {
    for (const QString& s : sources)
        if (FileUtility::isNetWorkPath(s)) return fileErrorByPlace(code, s);
    return fileErrorByPlace(code, sources.value(0));
}

} // namespace

void ActionImplementFile::copyFromDazu() {
    QVLOG_INFO("1.Dazuからアクション情報取得");
    QVLOG_INFO("2.実際ファイルと管理ファイルのコピー");
    const ActionInfoPtr record = _parameter.value<ActionInfoPtr>();
    FileJournal* journal = engineJournal();
    if (const ActionErr e = fileActionReady(record, journal); e != ActErr_OK) {
        reportError(e);
        return;
    }
    const QString newID = record->value("_inContentID").toString();
    FileTransaction files(*journal, QStringLiteral("content copy"));
    files.setCloseDeferred(true); // the task manager flushes the journal when the task ends
    const CopyContentResult plan = ContentOperate::copyContent(*record, files);
    if (plan.actionErr != ActErr_OK) {
        QVLOG_ERROR("ファイルコピーのファイル操作は失敗した");
        reportError(plan.actionErr);
        return;
    }
    QVLOG_INFO("3.DBにコンテンツ情報登録");
    ActionErr code = files.run(
        [&](db::TransactionContext& t) { DBContentCopyMove::copyContent(t, *record, plan.filePaths); });
    if (code != ActErr_OK) {
        // The journal has taken back every file it made; only empty folders may be left.
        removeEmptyManagedFolders(newID);
        code = localOrNetFileError(code, plan.srcFilePaths.value_or(QStringList()));
        QVLOG_ERROR("ファイルコピー操作は失敗した");
        reportError(code);
        return;
    }
    QVLOG_INFO("4.処理進捗報告");
    if (delegate) delegate->actionProgress(-1, -1);
    if (_cancelAction) {
        // The copy's files, managed folders and records go together; a failure keeps the copy.
        FileTransaction undo(*journal, QStringLiteral("content copy cancel"));
        if (CancelOperateHome::deleteFileAndManagedFile(newID, plan.filePaths, undo)) {
            const ActionErr u = undo.run([&](db::TransactionContext& t) {
                try {
                    DBCancelController::cancelCopyFile(t, *record);
                } catch (const std::exception&) {
                    // The store's part of the cancel is ignored; the files still go.
                }
            });
            if (u != ActErr_OK) QVLOG_WARN("content copy cancel failed: %lld", qlonglong(u));
        }
        record->set("_outFile", QVariantMap());
    } else {
        // The copy is found by the same words, and a recognition the source still waits for is
        // made for the copy too.
        if (plan.srcContentID) AIController::shared().copyLearningText(*plan.srcContentID, newID);
        if (const OCRInfoPtr pending = DBController::getOCRingContentOCRInfoByContentID(newID)) {
            pending->_isDataSync = false;
            if (delegate) delegate->actionWillDoOCR(QVariantList{pending->toTaskEntry()});
        }
    }
    finish();
}

void ActionImplementFile::moveFromDazu() {
    QVLOG_INFO("1.Dazuからアクション情報取得");
    QVLOG_INFO("2.実際ファイルの移動");
    const ActionInfoPtr record = _parameter.value<ActionInfoPtr>();
    FileJournal* journal = engineJournal();
    if (const ActionErr e = fileActionReady(record, journal); e != ActErr_OK) {
        reportError(e);
        return;
    }
    FileTransaction files(*journal, QStringLiteral("content move"));
    files.setCloseDeferred(true);
    const MoveContentResult plan = ContentOperate::moveContent(*record, files);
    if (plan.actionErr != ActErr_OK && plan.actionErr != ActErr_NoNeedToOperate) {
        QVLOG_ERROR("ファイル移動のファイル操作は失敗した");
        reportError(localOrNetFileError(plan.actionErr, plan.originFilePaths.value_or(QStringList())));
        return;
    }
    QVLOG_INFO("3.DBにコンテンツ情報更新登録");
    // The old names go from the journal once the store change has committed.
    ActionErr code = files.run(
        [&](db::TransactionContext& t) { DBContentCopyMove::moveContent(t, *record, plan.filePaths); });
    if (code != ActErr_OK) {
        QVLOG_ERROR("ファイル移動操作は失敗した");
        reportError(localOrNetFileError(code, plan.originFilePaths.value_or(QStringList())));
        return;
    }
    if (plan.actionErr != ActErr_NoNeedToOperate) QVLOG_INFO("4.元のファイルを削除する");
    QVLOG_INFO("5.処理進捗報告");
    if (delegate) delegate->actionProgress(-1, -1);
    if (_cancelAction) {
        FileTransaction undo(*journal, QStringLiteral("content move cancel"));
        if (plan.actionErr == ActErr_NoNeedToOperate ||
            CancelOperateHome::cancelMoveContent(plan.originFilePaths, plan.filePaths, undo)) {
            const ActionErr u = undo.run([&](db::TransactionContext& t) {
                try {
                    DBCancelController::cancelMoveFile(t, *record);
                } catch (const std::exception&) {
                    // The store's part of the cancel is ignored; the files still go back.
                }
            });
            if (u != ActErr_OK) QVLOG_WARN("content move cancel failed: %lld", qlonglong(u));
        }
        record->set("_outFile", QVariantMap());
    }
    finish();
}

} // namespace qv::reg
