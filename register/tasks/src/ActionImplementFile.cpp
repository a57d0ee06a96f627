/*
 * Carries out the scan queue's actions: it registers one scanned content, or undoes contents and
 * files saved earlier. An add checks the scan's values, then either just saves files or places
 * them and stores the content in one transaction, and afterwards announces the content, asks for
 * recognition and reports the end. The action's parameter holds a pointer to the info, so results
 * written into the info reach the delegate through that same parameter. Cancellation is a flag
 * looked at before and after the placing, and the second look has to undo what was stored.
 */
#include "ActionImplementFile.h"

#include "AIController.h"
#include "DBContentHandle.h"
#include "OCRControllerPro.h"
#include "ScanContentOperate.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"
#include "register/files/SerialMemo.h"

#include "QVLog/QVLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv::reg {

namespace {

// The name is appended without a separator, so the managed folder's path has to end in one for
// this to lie inside it.
QString officeFileParentFolder() {
    return FileUtility::managedContentFolder() + QStringLiteral("OfficeBackUP");
}

} // namespace

// The recognition settings of a scanned content; whether a title was extracted goes with the request.
QVariantMap scanOCRSetting(const ActionInfo_SCAN& info) {
    // Without settings for this scan the map starts empty, and the request still carries the title
    // entry.
    QVariantMap s = OCRControllerPro::createOCRSettingByScanInfo(info).value_or(QVariantMap());
    // The key's spelling is part of the request and has to match what its reader looks up. The
    // value tells whether a title file path is set, not what it holds.
    s.insert(QStringLiteral("Title Ressult"), bool(info._titleFilePath));
    return s;
}

QVariantMap makeScanOCRInfo(const ActionInfo_SCAN& info) {
    QVariantMap ocr{{"_contentID", info._contentID},
                    {"_contentType", taskEntryContentType(info._contentType)},
                    {"_isInvoice", qlonglong(info._isInVoice)},
                    {"_ocrLanguage", qlonglong(info._ocrLanguage)},
                    {"_ocrSource", QStringLiteral("FromScan")},
                    {"_isNewContent", true},
                    {"_isDataSync", info._isDataSync != 0},
                    {"_isNeedAIOCRAfterReg", info._isNeedAIOCRAfterReg},
                    {"_titletype", qlonglong(info._titleType)},
                    {"_searchType", qlonglong(info._searchType)},
                    {"_setting", scanOCRSetting(info)}};
    // Any nonzero _isDataSync marks the request as a sync, but just the value 1 adds the upload:
    // with 2, "_isDataSync" is true and this key is absent.
    if (info._isDataSync == 1) ocr.insert("_dataSyncUploadAfterOCR", true);
    return ocr;
}

void ActionImplementFile::doActionScan() {
    QVLOG_INFO("ContentAction from scan start.");
    // Both undo actions share one method, which looks at the action type again to choose its
    // callback. Any other type is reported as finished with nothing done.
    switch (FileActionType(_actionType)) {
    case FileActionType::ScanAdd:
        scanAdd();
        return;
    case FileActionType::ScanCancel:
    case FileActionType::ScanRegisterErrorRe:
        scanUndo();
        return;
    default:
        finish();
    }
}

// Ends an add that went through; the error and cancel paths return without it, so the delegate
// hears one outcome per action.
void ActionImplementFile::finish() {
    QVLOG_DEBUG(" アクション完了メッセージをタスク管理層に渡す");
    if (delegate) delegate->actionFinished(_parameter);
    QVLOG_INFO("ContentAction from scan end.");
}

void ActionImplementFile::reportError(ActionErr code) {
    if (delegate) delegate->occuredActionError(code, _actionType, _parameter);
}

void ActionImplementFile::scanAdd() {
    QVLOG_INFO("1.DB登録用コンテンツ情報取得");
    const auto info = _parameter.value<ActionInfoScanPtr>();
    if (!info) {
        reportError(ActErr_InfoError);
        return;
    }
    // Checked before any file or record is touched, so a refusal leaves nothing to undo.
    if (const ActionErr c = ContentOperate::checkScanValue(*info); c != ActErr_OK) {
        QVLOG_ERROR("Scanデータを検査失敗した");
        reportError(c);
        return;
    }
    QVLOG_INFO("2.実際ファイルと管理ファイルの配置");
    // Office formats and scans not meant for the library end in this branch: files are saved, but
    // no content is stored, announced or sent to recognition.
    if (isOfficeFormat(info->_scanFormat) || info->_notRegisterToDazu == 1) {
        if (!isOfficeFormat(info->_scanFormat) && info->_scanMode == 3) {
            finish();
            return;
        }
        // The save reads its target from the info, so an office scan's folder is swapped in for
        // that call alone. It is put back before the result is tested, so the delegate sees the
        // original folder after a failure as well.
        const auto kept = info->_saveFolderPath;
        if (isOfficeFormat(info->_scanFormat)) {
            info->_saveFolderPath = officeFileParentFolder();
            if (!QFileInfo::exists(*info->_saveFolderPath)) QDir().mkpath(*info->_saveFolderPath);
        }
        const ActionErr c = ContentOperate::saveFileFromScan(*info);
        info->_saveFolderPath = kept;
        if (c != ActErr_OK) {
            QVLOG_ERROR("saveFileFromScan Error!code:%lld info:%s", qlonglong(c),
                        qUtf8Printable(info->_contentID));
            reportError(c);
            return;
        }
        if (!isOfficeFormat(info->_scanFormat)) QVLOG_NOTICE("tmp_Not Register To Zove!");
        finish();
        return;
    }
    // Nothing has been placed yet, so a cancel here needs no undo.
    if (_cancelAction) {
        if (delegate) delegate->actionWasCanceled(_parameter);
        return;
    }
    if (const ActionErr code = placeAndStore(*info); code != ActErr_OK) {
        reportError(code);
        return;
    }
    // Catches a cancel that came while the content was being placed. This is the last look at the
    // flag: once the content is announced, undoing it takes a separate cancel action.
    if (_cancelAction) {
        // Undone as a whole: the content record, its placed files and its managed folders.
        const QVariantList mine{info->_outContent};
        CancelOperate::removeRegisteredContents(mine, CancelOperate::getCancelRegisteredContentInfos(mine),
                                                nullptr);
        if (delegate) delegate->actionWasCanceled(_parameter);
        return;
    }
    QVLOG_INFO("4.コンテンツ基本情報登録完了メッセージをタスク管理層に渡す");
    // The content is announced before its recognition is requested, so the delegate knows it by
    // the time the request arrives.
    if (delegate) delegate->contentRegisterFinished(_parameter);
    if (info->_ocrLanguage == kNoOcrLanguage || info->_contentType == kContentPhoto) {
        QVLOG_WARN("Not do OCR");
    } else {
        QVLOG_INFO("5.OCR処理タスクリストに追加");
        if (delegate) delegate->actionWillDoOCR(QVariantList{makeScanOCRInfo(*info)});
    }
    finish();
    // The search assistant learns the new content's metadata text (its title and what the scan
    // filled in) once the content is announced, before the scan's next content is taken: the
    // announcement does not wait for it.
    AddOrUpdateMetaInfo(info->_contentType, info->_contentID, true);
}

ActionErr ActionImplementFile::placeAndStore(ActionInfo_SCAN& info, ContentOperate::SavedPages savedPages) {
    FileJournal* journal = engineJournal();
    if (!journal) return ActErr_DBCoreDataError;
    // The files and the content record go together: the placed files are journalled, the store
    // change commits with the journal row, and a failure or a kill leaves neither.
    const ScanFileFacts facts = DBContentHandle::probe(info);
    // Planning fills this transaction and run() carries it out together with the store change;
    // when planning fails, run() is not reached and no content is added.
    FileTransaction files(*journal, QStringLiteral("scan add"));
    // One of a scan's contents: one commit that waits for the disk each, the journal rows closed
    // together at the scan's end (flushEngineJournal).
    files.setBatched(true);
    // Stays -1 unless the planning reports a serial.
    int64_t highestSerial = -1;
    ActionErr code = ContentOperate::planAllFileFromScan(info, files, savedPages, &highestSerial);
    bool inManagedFolder = true;
    if (code == ActErr_OK) {
        QVLOG_INFO("3.DBにコンテンツ情報新規登録");
        code = files.run([&](db::TransactionContext& t) {
            // A type outside this range gets its files placed but no content record, and
            // inManagedFolder then stays true, so nothing is bookmarked below.
            if (info._contentType >= kContentDocument && info._contentType <= kContentPhoto)
                inManagedFolder = DBContentHandle::addContent(t, info, facts);
        });
    }
    // Waits for the commit, so that no bookmark is made for files a failed transaction takes back.
    if (code == ActErr_OK && !inManagedFolder) bookmarkPlacedFiles(info.imagePaths(), info._contentID);
    // The scan's next content into the same folder starts from this content's last serial.
    const QString save = QDir::cleanPath(info._saveFolderPath.value_or(QString()));
    // After a failure the remembered serial is dropped, since the files that would have used those
    // numbers are not there.
    if (code == ActErr_OK)
        SerialMemo::keep(save, info._title.value_or(QString()), highestSerial);
    else
        SerialMemo::forget(save);
    if (code != ActErr_OK) {
        // Folders made for this content can outlast its files, so the empty ones are cleared
        // separately.
        removeEmptyManagedFolders(info._contentID);
        QVLOG_ERROR("ScanAdd操作は異常失敗した");
    }
    return code;
}

void ActionImplementFile::scanUndo() {
    const auto info = _parameter.value<ActionInfoScanUndoPtr>();
    // Selects the log texts and the final callback; the undo itself is the same for both actions.
    const bool cancel = FileActionType(_actionType) == FileActionType::ScanCancel;
    QVLOG_INFO(cancel ? "1.スキャン中でキャンセル情報を得る" : "1.スキャン中でレジスタ失敗して情報を得る");
    ActionErr code = ActErr_OK;
    // A scan saved as files only has no content records, so its image files are deleted and the
    // store is left alone; code stays ActErr_OK on this path.
    if (info && info->_inIsNotRegisterToDazu) {
        QVLOG_INFO(cancel ? "2.もう保存したファイル情報を削除する" : "２.もう保存したファイル情報を削除する");
        QVLOG_NOTICE("tmp_Not Register To Zove!");
        CancelOperate::cancelSavedFiles(info->_inImageFiles.value_or(QStringList()));
    } else if (info) {
        const QVariantList contents = info->_inContentInfo.value_or(QVariantList());
        // Looked up before the removal, which needs these details of the contents it is about to
        // delete.
        const RegisteredContents found = CancelOperate::getCancelRegisteredContentInfos(contents);
        QVLOG_INFO("2.DBにもう登録したコンテンツ情報を削除する");
        QVariantList out;
        code = CancelOperate::removeRegisteredContents(contents, found, &out);
        // The list of removed contents is handed back just on success; after a failure
        // _outContentInfo keeps its earlier value.
        if (code != ActErr_OK)
            QVLOG_ERROR(cancel ? "ScanCancel操作は異常失敗した" : "ScanRegisterError操作は異常失敗した");
        else
            info->_outContentInfo = out;
        QVLOG_INFO("3.もう登録したファイル情報を削除する");
    }
    // Tested last, so the undo is carried out even when nobody listens for its result.
    if (!delegate) return;
    if (cancel)
        delegate->cancelFinished(code, _parameter);
    else
        delegate->errorHandleFinished(code, _parameter);
}

} // namespace qv::reg
