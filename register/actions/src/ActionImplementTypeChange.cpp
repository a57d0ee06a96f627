// The executor of the document-type change: a content re-filed under another kind becomes a new
// content (new files beside the old ones, companions copied, the recognition result of the new
// kind stored), and a cancelled or failed change takes back the contents it registered.

#include "ActionImplementFile.h"

#include "DBContentHandle.h"
#include "DBController.h"
#include "OCRControllerPro.h"
#include "ScanContentOperate.h"
#include "TaskInfoTypeChange.h"

#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"

#include <QDir>
#include <QFileInfo>

namespace qv::reg {

namespace {

QVContentType contentTypeOf(int64_t code) {
    switch (code) {
    case 2:
        return QVContentType::Card;
    case 3:
        return QVContentType::recepit;
    case 4:
        return QVContentType::Photo;
    default:
        return QVContentType::Doc;
    }
}

} // namespace

void ActionImplementFile::typeChangeWithRaw() {
    // The change that processes the raw pages again is not part of this engine yet: it fails
    // before anything changes, so the home application undoes the batch.
    QVLOG_ERROR("原稿種変更データを検査失敗した");
    reportError(ActErr_InfoError);
}

void ActionImplementFile::typeChangeWithoutRaw() {
    const auto info = _parameter.value<ActionInfoTypeChangePtr>();
    if (!info || !info->_ocrResultType || !info->_oldContentID) {
        QVLOG_ERROR("情報エラー");
        reportError(ActErr_InfoError);
        return;
    }
    if (_cancelAction) {
        if (delegate) delegate->actionWasCanceled(_parameter);
        return;
    }
    const auto title = DBController::getTitleByContentID(*info->_oldContentID);
    if (!title) {
        QVLOG_ERROR("oldTitleを獲得失敗");
        reportError(ActErr_DBFileNotExist);
        return;
    }
    if (_cancelAction) {
        QVLOG_ERROR("原稿種変更のキャンセル操作");
        if (delegate) delegate->actionWasCanceled(_parameter);
        return;
    }
    FileJournal* journal = engineJournal();
    if (!journal || !FileUtility::isValidContentID(info->_contentID)) {
        reportError(journal ? ActErr_InfoError : ActErr_DBCoreDataError);
        return;
    }
    // The new files, the companions and the new record go together: the journal takes every file
    // back when the store step fails, and a kill leaves the change either whole or not begun.
    FileTransaction files(*journal, QStringLiteral("type change"));
    QVLOG_INFO("1.管理ファイル処理する");
    if (const ActionErr e = ContentOperate::planCompanionCopy(files, *info->_oldContentID, info->_contentID);
        e != ActErr_OK) {
        QVLOG_ERROR("ファイル操作は失敗した");
        reportError(e);
        return;
    }
    QVLOG_INFO("2.新しいファイルを作成します");
    const QStringList oldPaths = DBController::getFullPathsByContentID(*info->_oldContentID);
    int64_t base = 0;
    const auto first =
        std::find_if(oldPaths.begin(), oldPaths.end(), [](const QString& p) { return !p.isEmpty(); });
    if (first != oldPaths.end()) {
        const auto sn = FileUtility::getMaxSNUnderDesFolder(*title, QFileInfo(*first).path(), std::nullopt);
        if (!sn) {
            QVLOG_ERROR("目標フォルダ読み取り失敗、連番情報を獲得失敗");
            removeEmptyManagedFolders(info->_contentID);
            reportError(ActErr_FileAccessError);
            return;
        }
        if (*sn < -1) {
            QVLOG_ERROR("連番情報異常");
            removeEmptyManagedFolders(info->_contentID);
            reportError(ActErr_FileNameSuccessionFail);
            return;
        }
        base = *sn;
    }
    QStringList newPaths;
    int64_t copied = 0;
    for (const QString& p : oldPaths) {
        if (p.isEmpty() || !isRegularFile(p)) {
            newPaths << QString();
            continue;
        }
        ++copied;
        const QString name =
            FileUtility::getNewFileNameWithTitle(QFileInfo(p).fileName(), *title, int32_t(base + copied));
        const auto to = checkedJoin(QFileInfo(p).path(), name);
        if (!to || QFileInfo::exists(*to)) {
            QVLOG_ERROR("新しいファイルは作成失敗する");
            QVLOG_ERROR("変更操作は失敗した");
            removeEmptyManagedFolders(info->_contentID);
            reportError(to ? ActErr_SameNameFileExist : ActErr_InvalidFileName);
            return;
        }
        files.copy(p, *to);
        newPaths << *to;
    }
    std::optional<ExtractResult> result;
    if (info->_contentType != 4) {
        QVLOG_INFO("3.OCR処理する");
        result = OCRControllerPro::extractTheOCRResultForTypeChange(
            contentTypeOf(info->_contentType), info->_ocrResultTextFile, info->_ocrResultTitleFile,
            info->_ocrResultMetaFile);
    }
    QVLOG_INFO(result ? "4.DB処理する" : "3.DB処理する");
    const ActionErr code = files.run([&](db::TransactionContext& t) {
        DBContentHandle::saveTypeChangeResultWithoutRaw(t, *info, result, info->_ocrLanguage, newPaths);
    });
    if (code != ActErr_OK) {
        // The journal has taken back every file it made; a store fault is reported, never taken
        // for a success (the old content would then be deleted with no replacement).
        removeEmptyManagedFolders(info->_contentID);
        info->_outContent.clear();
        QVLOG_ERROR("変更操作は失敗した");
        reportError(code == ActErr_DBFileNotExist ? code : ActErr_DBCoreDataError);
        return;
    }
    info->_newFilePaths = newPaths;
    finish();
}

void ActionImplementFile::typeChangeUndo() {
    const auto info = _parameter.value<ActionInfoTypeChangeUndoPtr>();
    const bool cancel = FileActionType(_actionType) == FileActionType::TypeChangeCancel;
    QVLOG_INFO(cancel ? "1.キャンセル情報を得る" : "1.原稿種変更エラー情報を得る");
    if (info) {
        const QVariantList contents = info->_inContentInfo.value_or(QVariantList());
        const RegisteredContents found = CancelOperate::getCancelRegisteredContentInfos(contents);
        QVLOG_INFO(cancel ? "2.DBにもう登録したコンテンツ情報を削除する"
                          : "2.原稿種変更登録したコンテンツ情報を削除する");
        QVariantList out;
        // The new contents leave the store with their files and companions in one change.
        if (CancelOperate::removeRegisteredContents(contents, found, &out) == ActErr_OK)
            info->_outContentInfo = out;
        else
            QVLOG_ERROR(cancel ? "TypeChangeCancel操作は異常失敗した" : "RegisterError操作は異常失敗した");
        QVLOG_INFO("3.もう登録したファイル情報を削除する");
    }
    if (!delegate) return;
    if (cancel)
        delegate->cancelFinished(ActErr_OK, _parameter);
    else
        delegate->errorHandleFinished(ActErr_OK, _parameter);
}

} // namespace qv::reg
