// The executor of a content the older scan manager handed over: its files named by the manager's
// rule and its store row go in together through the file journal, then recognition is asked for.

#include "ActionImplementFile.h"

#include "DBContentHandle.h"
#include "OCRControllerPro.h"
#include "ScanContentOperate.h"

#include "QVLog/QVLog.h"

namespace qv::reg {

namespace {

// In the scan add this runs only after the content is registered, with or without recognition. The
// error and cancel paths return without it, so the delegate is not told that a failed or cancelled
// item finished.
void qvmFinish(ActionImplementDelegate* delegate, const QVariant& item) {
    QVLOG_DEBUG(" アクション完了メッセージをタスク管理層に渡す");
    if (delegate) delegate->actionFinished(item);
    QVLOG_INFO("ContentAction from QVMScan end.");
}

} // namespace

// Both arguments matter only to ScanAdd. An action type not listed here does no work but still
// reports actionFinished.
void ActionImplementFile::doActionQVMScan(const QVariantMap& with, const QString& markOCR) {
    QVLOG_INFO("ContentAction from QVMScan start.");
    switch (FileActionType(_actionType)) {
    case FileActionType::ScanAdd:
        qvmScanAdd(with, markOCR);
        return;
    case FileActionType::ScanRegisterErrorRe:
        scanUndo();
        return;
    default:
        qvmFinish(delegate, _parameter);
    }
}

void ActionImplementFile::qvmScanAdd(const QVariantMap& fileNameInfo, const QString& markOCR) {
    QVLOG_INFO("1.DB登録用コンテンツ情報取得");
    const auto info = _parameter.value<ActionInfoScanPtr>();
    if (!info) {
        reportError(ActErr_InfoError);
        return;
    }
    if (const ActionErr c = ContentOperate::checkManagerConnectValue(*info); c != ActErr_OK) {
        QVLOG_ERROR("QVMScanデータを検査失敗した");
        reportError(c);
        return;
    }
    FileJournal* journal = engineJournal();
    if (!journal) {
        reportError(ActErr_DBCoreDataError);
        return;
    }
    QVLOG_INFO("2.実際ファイルと管理ファイルの配置");
    // The files' facts are read at the manager's files, before anything is placed.
    const ScanFileFacts facts = DBContentHandle::probe(*info);
    FileTransaction files(*journal, QStringLiteral("manager scan add"));
    ActionErr code = ContentOperate::addAllFileFromQVMScan(*info, fileNameInfo, files);
    if (code != ActErr_OK) {
        QVLOG_ERROR("QVM操作のファイル操作は失敗した");
        reportError(code);
        return;
    }
    // At this point no store row has been written, so a cancel needs only the report, unlike the
    // check after the transaction has run.
    if (_cancelAction) {
        if (delegate) delegate->actionWasCanceled(_parameter);
        return;
    }
    QVLOG_INFO("3.DBにコンテンツ情報新規登録");
    // The manager mark and the memo must be on info before the transaction runs, because
    // addContent reads info inside it.
    info->_isFromManager = true;
    if (info->_contentType == kContentDocument && !markOCR.isEmpty())
        info->_storeValues.insert(QStringLiteral("documentMemo"), markOCR);
    // This stays true when the lambda adds no row, as for a content type outside the document to
    // photo range, and then no bookmarks are made.
    bool inManagedFolder = true;
    // Placed files and the content row go together: a failure or a kill leaves neither.
    code = files.run([&](db::TransactionContext& t) {
        if (info->_contentType >= kContentDocument && info->_contentType <= kContentPhoto)
            inManagedFolder = DBContentHandle::addContent(t, *info, facts);
    });
    if (code != ActErr_OK) {
        removeEmptyManagedFolders(info->_contentID);
        QVLOG_ERROR("QVM操作は異常失敗した");
        reportError(code);
        return;
    }
    // The answer from addContent is known only after the transaction, so bookmarks can only follow
    // a successful run.
    if (!inManagedFolder) bookmarkPlacedFiles(info->imagePaths(), info->_contentID);
    // From here the files and the row are committed, so a cancel has to remove the registered
    // content. The cancel infos are an argument of the removal call and are therefore read before
    // anything is removed.
    if (_cancelAction) {
        const QVariantList mine{info->_outContent};
        CancelOperate::removeRegisteredContents(mine, CancelOperate::getCancelRegisteredContentInfos(mine),
                                                nullptr);
        if (delegate) delegate->actionWasCanceled(_parameter);
        return;
    }
    QVLOG_INFO("4.コンテンツ基本情報登録完了メッセージをタスク管理層に渡す");
    if (delegate) delegate->contentRegisterFinished(_parameter);
    if (info->_ocrLanguage == kNoOcrLanguage || info->_contentType == kContentPhoto) {
        QVLOG_WARN("Not do OCR");
        qvmFinish(delegate, _parameter);
        return;
    }
    QVLOG_INFO("5.OCR処理タスクリストに追加");
    QVariantMap ocr = makeScanOCRInfo(*info);
    QVariantMap setting = OCRControllerPro::createOCRSettingByManagerScanInfo(*info);
    // Inserting replaces a value already under the key, so "Title Result" is false whatever the
    // scan settings gave.
    setting.insert(QStringLiteral("Title Result"), false);
    ocr.insert("_setting", setting);
    ocr.insert("_isInvoice", qlonglong(info->_isInVoice));
    ocr.insert("_ocrSource", QStringLiteral("FromScan"));
    ocr.insert("_isFromManager", true);
    ocr.insert("_isNewContent", true);
    // The recognition request goes out after contentRegisterFinished and before actionFinished, as
    // a list holding one map.
    if (delegate) delegate->actionWillDoOCR(QVariantList{ocr});
    qvmFinish(delegate, _parameter);
}

} // namespace qv::reg
