// The home application's import of a dropped file as a new document and its edit of a content in
// the preview; both queue the content for recognition.

#include "AIController.h"
#include "ActionImplementFile.h"

#include "DBContentImportEdit.h"
#include "OCRControllerPro.h"
#include "RecognitionEntry.h"
#include "ScanContentOperate.h"

#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"

namespace qv::reg {

// Registers a dropped file as a new document, or brings a stored content in line with its files
// after an edit, and then asks the delegate for recognition where it is wanted. The import plans
// its file changes in a FileTransaction and makes the store change inside that transaction's
// run(). The edit changes the store first and lets the result decide whether the thumbnail and raw
// pages are touched at all. Both work on the record held in _parameter, and both build the
// recognition request with this helper. A reported error ends the action at once, so later steps
// can rely on the earlier ones.
QVariantMap recognitionEntry(const QString& contentID, const QString& file, int64_t language,
                             const char* source, bool isNew) {
    // The content type appears twice, as the "Doc" text and inside the settings, and the two must
    // stay in step. The cast to qlonglong is needed where int64_t is long, which QVariant has no
    // constructor for.
    return {{"_contentID", contentID},
            {"_contentType", QStringLiteral("Doc")},
            {"_ocrLanguage", qlonglong(language)},
            {"_ocrSource", QString::fromLatin1(source)},
            {"_isNewContent", isNew},
            {"_setting", OCRControllerPro::createOCRSettingForDazu(file, language, QVContentType::Doc)}};
}

void ActionImplementFile::importFromDazu() {
    QVLOG_INFO("1.Dazuからアクション情報取得");
    const ActionInfoPtr record = _parameter.value<ActionInfoPtr>();
    FileJournal* journal = engineJournal();
    // The null test comes first because the type test dereferences the record. When both the
    // record and the journal are missing, the journal's error is the one reported.
    if (!record || record->value("_inFile").typeId() != QMetaType::QString || !journal) {
        QVLOG_ERROR("情報エラー");
        reportError(journal ? ActErr_InfoError : ActErr_DBCoreDataError);
        return;
    }
    // Kept apart from the record because "_inFile" is put back from it if the store change fails,
    // and errors are worked out from the path the user dropped.
    const QString dropped = record->value("_inFile").toString();
    const QString contentID = record->value("_inContentID").toString();
    QVLOG_INFO("2.サムネイルファイルと実際ファイルの配置");
    FileTransaction files(*journal, QStringLiteral("content import"));
    ActionErr code = ContentOperate::importContent_Drag(*record, files);
    if (code != ActErr_OK) {
        QVLOG_ERROR("ファイル導入のファイル操作は失敗した");
        reportError(fileErrorByPlace(code, dropped));
        return;
    }
    QVLOG_INFO("3.DBにコンテンツ情報新規登録");
    // The store registration runs inside the file transaction, so a failure of either side comes
    // back as one code.
    code = files.run(
        [&](db::TransactionContext& t) { DBContentImportEdit::importContent_Document(t, *record); });
    if (code != ActErr_OK) {
        // The journal has taken the copy and the thumbnail back; the dropped file is untouched.
        record->set("_inFile", dropped);
        removeEmptyManagedFolders(contentID);
        QVLOG_ERROR("ファイル導入操作は失敗した");
        reportError(fileErrorByPlace(code, dropped));
        return;
    }
    QVLOG_INFO("4.処理進捗報告");
    if (delegate) delegate->actionProgress(-1, -1);
    QVLOG_INFO("5.コンテンツ基本情報登録完了メッセージをタスク管理層に渡す");
    // Registration is announced before recognition is requested, so the delegate hears of the
    // content before any work on it.
    if (delegate) delegate->contentRegisterFinished(_parameter);
    AddOrUpdateMetaInfo(int64_t(QVContentType::Doc), contentID, true);
    QVLOG_INFO("6.OCR処理タスクリストに追加");
    const int64_t language = record->value("_inOCRLang").toLongLong();
    // Language 9999 rules recognition out even when "_outIsNeedOCR" is true. A language that does
    // not convert to a number reads as 0 and passes this test.
    if (language != 9999 && record->value("_outIsNeedOCR").toBool()) {
        if (delegate)
            delegate->actionWillDoOCR(QVariantList{recognitionEntry(
                contentID, record->value("_inFile").toString(), language, "FromImport", true)});
    } else {
        QVLOG_WARN("Not do OCR");
    }
    finish();
}

void ActionImplementFile::editFromDazu() {
    editContentFiles(false);
}

void ActionImplementFile::doActionScanEdit() {
    editContentFiles(true);
}

// The store brought in line with a content's files as they are on disk: from the home
// application's preview, or after a scan's send-to program ended (whose task asks for the
// recognition itself).
void ActionImplementFile::editContentFiles(bool isFromScanEdit) {
    QVLOG_INFO("%s",
               isFromScanEdit ? "1.Dazuから ScanEditのアクション情報取得" : "1.Dazuからアクション情報取得");
    QVLOG_INFO("2.ファイルパスを取得する、存在しないパスは空文字を代わります、DB整合を行う");
    const ActionInfoPtr record = _parameter.value<ActionInfoPtr>();
    FileJournal* journal = engineJournal();
    if (!record || !journal) {
        reportError(journal ? ActErr_InfoError : ActErr_DBCoreDataError);
        return;
    }
    QStringList filePaths;
    QString contentID;
    ActionErr code = ContentOperate::getEditContentFilePaths(*record, filePaths, contentID);
    if (code != ActErr_OK) {
        QVLOG_ERROR("ファイル編集のファイル操作は失敗した");
        reportError(code);
        return;
    }
    QVLOG_DEBUG("☆★まず執行DB操作、再実行ファイル操作★☆");
    QVLOG_INFO("3.DBにコンテンツ更新");
    DBContentImportEdit::EditResult edit;
    try {
        // The store call is made outside any FileTransaction, so its exceptions have to be turned
        // into an error code here.
        edit = DBContentImportEdit::editContent(*record, filePaths, isFromScanEdit);
    } catch (const std::exception&) {
        QVLOG_ERROR("ファイル編集操作は失敗した");
        reportError(ActErr_DBCoreDataError);
        return;
    }
    // With nothing edited, the thumbnail, raw pages and recognition are left alone, and the action
    // ends the same way for both routes.
    if (!edit.isHasEdited) {
        QVLOG_DEBUG("ファイル未編集された,実際操作が発生していない");
        if (delegate) delegate->actionFinished(_parameter);
        return;
    }
    QVLOG_INFO("4.サムネイルファイルを再作成");
    code = ContentOperate::editContent(contentID, filePaths, edit.isFirstJPGEdited);
    if (code != ActErr_OK) {
        QVLOG_ERROR("ファイル編集のファイル操作は失敗した");
        reportError(code);
        return;
    }
    // The raw pages no longer match the edited ones: their records and files go together.
    QVLOG_INFO("5.DBにraw情報削除");
    QVLOG_INFO("6.rawFile削除");
    FileTransaction raw(*journal, QStringLiteral("content raw data"));
    // The raw files are handed to the transaction before run(), whose code is the one checked for
    // files and records alike.
    ContentOperate::deleteRawFiles(contentID, raw);
    code = raw.run([&](db::TransactionContext& t) {
        if (std::any_of(filePaths.begin(), filePaths.end(), [](const QString& p) { return !p.isEmpty(); }))
            DBContentImportEdit::deleteContentRawData(t, *record);
    });
    if (code != ActErr_OK) {
        QVLOG_ERROR("ファイル編集操作は失敗した");
        reportError(code);
        return;
    }
    if (isFromScanEdit) {
        QVLOG_INFO(" ScanEditのアクション完了メッセージをタスク管理層に渡す");
        if (delegate) delegate->actionFinished(_parameter);
        QVLOG_INFO("ScanEdit  end.");
        return;
    }
    QVLOG_INFO("7.OCR処理タスクリストに追加");
    const int64_t language = record->value("_inOCRLang").toLongLong();
    // Paths may be empty strings, so the first usable one is taken: {"", "b.jpg"} gives "b.jpg",
    // while {"", ""} gives an empty string and no recognition.
    const QString first = [&] {
        for (const QString& p : filePaths)
            if (!p.isEmpty()) return p;
        return QString();
    }();
    if (language == 9999 || first.isEmpty()) {
        QVLOG_WARN("Not do OCR");
    } else if (delegate) {
        delegate->actionWillDoOCR(
            QVariantList{recognitionEntry(contentID, first, language, "FromEdit", false)});
    }
    finish();
}

} // namespace qv::reg
