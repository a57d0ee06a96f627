// Contents of a scan registered after another program had its files: the quick menu's choice to
// keep a scan saved as files only in the library, and the document an office helper made of a scan.
#include "ActionImplementFile.h"

#include "DBController.h"
#include "FileNames.h"
#include "ScanContentOperate.h"

#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"

#include <QFileInfo>

#include <algorithm>

namespace qv::reg {

bool ActionImplementFile::reportFailed(ActionErr code) {
    reportError(code);
    return false;
}

bool ActionImplementFile::doActionFromQM(bool isDazuSaved) {
    QVLOG_INFO("ContentAction from QM start.");
    QVLOG_INFO("1.DB登録用コンテンツ情報取得");
    const auto info = _parameter.value<ActionInfoScanPtr>();
    if (!info) return reportFailed(ActErr_InfoError);
    if (isDazuSaved) {
        const auto home = DBController::getDazuFolderPath();
        if (!home || home->isEmpty()) {
            QVLOG_ERROR("Dazuフォルダパスの取得に失敗しました");
            return reportFailed(ActErr_DazuFolder_Invalid);
        }
        info->_saveFolderPath = *home;
        if (info->_title) info->_title = Common::trimContentTitle(*info->_title);
    }
    if (const ActionErr c = ContentOperate::checkScanValue(*info); c != ActErr_OK) {
        QVLOG_ERROR("Scanデータを検査失敗した");
        return reportFailed(c);
    }
    QVLOG_INFO("2.実際ファイルと管理ファイルの配置");
    // The files were saved at scan time: into the home folder they move under the title's names,
    // in any other folder they are registered where they are.
    if (isOfficeFormat(info->_scanFormat))
        for (const auto& s : info->_scanData.value_or(ScanDataList()))
            s->thumbnailArray.clear();
    const ActionErr code = placeAndStore(*info, isDazuSaved ? ContentOperate::SavedPages::Move
                                                            : ContentOperate::SavedPages::InPlace);
    if (code != ActErr_OK) return reportFailed(code);
    QVLOG_INFO("4.コンテンツ基本情報登録完了メッセージをタスク管理層に渡す");
    if (delegate) delegate->contentRegisterFinished(_parameter);
    const bool cloudAfter = info->_isNeedAIOCRAfterReg;
    if (info->_ocrLanguage == kNoOcrLanguage || info->_contentType == kContentPhoto ||
        (!cloudAfter && info->_extractResult)) {
        QVLOG_WARN("Not do OCR");
    } else {
        QVLOG_INFO("5.OCR処理タスクリストに追加");
        QVariantMap ocr = makeScanOCRInfo(*info);
        ocr.remove(QStringLiteral("_dataSyncUploadAfterOCR"));
        if (isOfficeFormat(info->_scanFormat)) {
            ocr.insert(QStringLiteral("_isOCROfOfficeFile"), true);
            if (const auto page =
                    info->_scanData && !info->_scanData->empty() ? info->_scanData->front() : nullptr)
                ocr.insert(QStringLiteral("_fileList"), QVariantList{page->imgPathForOCROffice});
            info->_isOCRAfterOfficeReg = true;
        }
        if (delegate) delegate->actionWillDoOCR(QVariantList{ocr});
    }
    QVLOG_DEBUG(" アクション完了メッセージをタスク管理層に渡す");
    if (delegate) delegate->actionFinished(_parameter);
    QVLOG_INFO("ContentAction from scan end.");
    return true;
}

bool ActionImplementFile::doActionOffice() {
    QVLOG_INFO("ContentAction from Office start.");
    QVLOG_INFO("1.DB登録用コンテンツ情報取得");
    const auto info = _parameter.value<ActionInfoScanPtr>();
    if (!info || !info->_saveFolderPath || !info->_title) return reportFailed(ActErr_InfoError);
    // A record the helper made no document for has nothing to register.
    const QStringList files = info->imagePaths();
    if (files.isEmpty() ||
        !std::all_of(files.begin(), files.end(), [](const QString& f) { return QFileInfo(f).isFile(); })) {
        QVLOG_ERROR("ファイルは0ページです。");
        return reportFailed(ActErr_FileNotExist);
    }
    const bool recognise = !(info->_ocrLanguage == kNoOcrLanguage || info->_contentType == kContentPhoto ||
                             info->_extractResult);
    if (!recognise) QVLOG_WARN("Not do OCR");
    if (recognise) info->_isOCRAfterOfficeReg = true;
    // Whatever was scanned, what the helper made is a document.
    info->_contentType = kContentDocument;
    for (const auto& s : info->_scanData.value_or(ScanDataList()))
        s->thumbnailArray.clear();
    QVLOG_INFO("2.実際ファイルと管理ファイルの配置");
    // The helper wrote the document into the save folder under its final name: it is registered
    // there (a folder outside the library's gets a bookmark).
    const ActionErr code = placeAndStore(*info, ContentOperate::SavedPages::InPlace);
    if (code != ActErr_OK) return reportFailed(code);
    QVLOG_INFO("4.コンテンツ基本情報登録完了メッセージをタスク管理層に渡す");
    if (delegate) delegate->contentRegisterFinished(_parameter);
    if (recognise) {
        QVLOG_INFO("5.OCR処理タスクリストに追加");
        QVariantMap ocr = makeScanOCRInfo(*info);
        ocr.remove(QStringLiteral("_dataSyncUploadAfterOCR"));
        ocr.remove(QStringLiteral("_contentType"));
        ocr.insert(QStringLiteral("_isOCROfOfficeFile"), true);
        if (info->_scanData && !info->_scanData->empty() && info->_scanData->front())
            ocr.insert(QStringLiteral("_fileList"),
                       QVariantList{info->_scanData->front()->imgPathForOCROffice});
        if (delegate) delegate->actionWillDoOCR(QVariantList{ocr});
    }
    QVLOG_DEBUG(" アクション完了メッセージをタスク管理層に渡す");
    if (delegate) delegate->actionFinished(_parameter);
    QVLOG_INFO("ContentAction from Office end.");
    return true;
}

} // namespace qv::reg
