// The page editors' results saved as a new content: two A3 halves joined, an edited set of JPEG
// pages, or the corrected pages of a book scan (which always replace it). The new files, the
// thumbnail, the new record and (when the user chose to replace them) the sources' removal are
// one journalled change: a failure or a kill leaves the sources as they were and nothing of the
// new content.

#include "ActionImplementFile.h"

#include "AIController.h"
#include "DBContentHandle.h"
#include "DBContextMethod.h"
#include "DBController.h"
#include "OCRControllerPro.h"
#include "ScanContentOperate.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"

#include <QFileInfo>

#include <algorithm>

namespace qv::reg {

namespace {

// The page files of the result in page order: the A3 merge's joined file, or its pages; a JPEG
// page by its new file or by the first file of the content it comes from.
QStringList resultFiles(const QVariantMap& dst, bool jpeg) {
    QStringList files;
    const QString joined = dst.value("_fileInfo").toMap().value("_fileURL").toString();
    if (!jpeg && !joined.isEmpty()) return {joined};
    for (const QVariant& v : dst.value("_subDocuments").toList()) {
        const QVariantMap page = v.toMap();
        const QString url = page.value("_fileURL").toString();
        if (!url.isEmpty()) {
            files << url;
        } else if (jpeg && page.value("_objID").typeId() == QMetaType::QString) {
            const QStringList paths =
                DBController::getContentFullPathsByObjID(page.value("_objID").toString())
                    .value_or(QStringList());
            const auto first =
                std::find_if(paths.begin(), paths.end(), [](const QString& p) { return !p.isEmpty(); });
            if (first != paths.end()) files << *first;
        }
    }
    return files;
}

// A source's removal in the form the store's change reports take, which the home application
// applies to its list as it does any other: {"Content": {"inserted", "updated", "deleted"}}.
QVariantMap removalChange(const QVariantMap& removed) {
    return {{QStringLiteral("Content"), QVariantMap{{QStringLiteral("inserted"), QVariantList()},
                                                    {QStringLiteral("updated"), QVariantList()},
                                                    {QStringLiteral("deleted"), QVariantList{removed}}}}};
}

// The recognition request of a new content made from edited pages; none for a photo or without
// recognition.
std::optional<QVariantMap> editedRecognitionEntry(const ActionInfo& record, const QStringList& placed,
                                                  bool synced) {
    const QString contentID = record.value("_inContentID").toString();
    const int64_t type = record.value("_inContentType").toLongLong();
    const int64_t language = record.value("_inOCRLang").toLongLong();
    if (language == kNoOcrLanguage || type == int64_t(QVContentType::Photo) || placed.isEmpty())
        return std::nullopt;
    QVariantMap entry{{"_contentID", contentID},
                      {"_contentType", taskEntryContentType(type)},
                      {"_ocrLanguage", qlonglong(language)},
                      {"_ocrSource", QStringLiteral("FromImport")},
                      {"_isNewContent", true},
                      {"_isInvoice", qlonglong(DBController::getDocTypeStatusByContentID(contentID))},
                      {"_setting", OCRControllerPro::createOCRSettingForDazu(placed.front(), language,
                                                                             QVContentType(type))}};
    if (synced) entry.insert("_isDataSync", true);
    return entry;
}

} // namespace

void ActionImplementFile::bookCorrectFromDazu() {
    const ActionInfoPtr record = _parameter.value<ActionInfoPtr>();
    FileJournal* journal = engineJournal();
    if (const ActionErr e = fileActionReady(record, journal); e != ActErr_OK) {
        reportError(e);
        return;
    }
    const QString contentID = record->value("_inContentID").toString();
    const QString source = record->value("_inSrcContentID").toString();
    // The corrected pages, their new record and the source's removal are one change.
    FileTransaction plan(*journal, QStringLiteral("book correction"));
    QStringList placed;
    if (const ActionErr c = ContentOperate::BookCorrect(*record, plan, placed); c != ActErr_OK) {
        removeEmptyManagedFolders(contentID);
        reportError(c);
        return;
    }
    const bool synced = DBController::getDataSyncStatus(source) != 0;
    CancelOperateHome::deleteFileAndManagedFile(source, DBController::getFullPathsByContentID(source), plan);
    const QStringList results = record->value("_inResultPaths").toStringList();
    const auto mainFacts =
        placed.size() == 1 ? DBContextMethod::readFileAttributes(results.value(0)) : std::nullopt;
    bool inManagedFolder = true;
    QVariantList oldContents;
    const ActionErr code = plan.run([&](db::TransactionContext& t) {
        inManagedFolder = DBContentHandle::BookCorrect(t, *record, placed, mainFacts);
        if (const auto old = DBContentHandle::deleteTypeChangedContent(t, source))
            oldContents << removalChange(*old);
    });
    if (code != ActErr_OK) {
        removeEmptyManagedFolders(contentID);
        QVLOG_ERROR("book補正操作は失敗した");
        reportError(code);
        return;
    }
    record->set("_outOldContents", oldContents);
    AIController::shared().removeLearningText(source);
    if (!inManagedFolder) bookmarkPlacedFiles(placed, contentID);
    if (const auto entry = editedRecognitionEntry(*record, placed, synced)) {
        QVLOG_INFO("OCR処理タスクリストに追加");
        if (delegate) delegate->actionWillDoOCR(QVariantList{*entry});
    }
    finish();
}

void ActionImplementFile::pageEditFromDazu() {
    const bool jpeg = FileActionType(_actionType) == FileActionType::JpgCollectionEdit;
    const char* failed = jpeg ? "JPGCollection Edit操作は失敗した" : "Merge操作は失敗した";
    const ActionInfoPtr record = _parameter.value<ActionInfoPtr>();
    FileJournal* journal = engineJournal();
    if (const ActionErr e = fileActionReady(record, journal); e != ActErr_OK) {
        reportError(e);
        return;
    }
    const QString contentID = record->value("_inContentID").toString();
    const QStringList sources = record->value("_inSrcContents").toStringList();
    const QVariantMap dst = record->value("_inDstContent").toMap();
    const QString title = dst.value("_title").toString();
    const QStringList files = resultFiles(dst, jpeg);
    if (!FileUtility::isValidContentID(contentID) || title.isEmpty() || (!jpeg && files.isEmpty()) ||
        sources.isEmpty()) {
        reportError(ActErr_InfoError);
        return;
    }
    // The new files go beside the first source's files.
    const QStringList sourcePaths = DBController::getFullPathsByContentID(sources.front());
    const auto firstPath =
        std::find_if(sourcePaths.begin(), sourcePaths.end(), [](const QString& p) { return !p.isEmpty(); });
    const QString save = firstPath == sourcePaths.end() ? QString() : QFileInfo(*firstPath).path();
    int64_t sn = -1;
    if (const ActionErr e = save.isEmpty() ? ActErr_FileAccessError
                                           : titleSerialBase(title, save, sn, ActErr_FileAccessError);
        e != ActErr_OK) {
        reportError(e);
        return;
    }
    FileTransaction plan(*journal,
                         jpeg ? QStringLiteral("jpeg collection edit") : QStringLiteral("a3 merge"));
    QStringList placed;
    int32_t k = 1;
    for (const QString& src : files) {
        const auto to = checkedJoin(
            save, FileUtility::getNewFileNameWithTitle(QFileInfo(src).fileName(), title, int32_t(sn) + k++));
        if (!isRegularFile(src) || !to || QFileInfo::exists(*to)) {
            QVLOG_ERROR("%s ファイルコピー失敗", qUtf8Printable(src));
            reportError(!isRegularFile(src) ? ActErr_FileNotExist
                        : !to               ? ActErr_InvalidFileName
                                            : ActErr_SameNameFileExist);
            return;
        }
        plan.copy(src, *to);
        placed << *to;
    }
    if (!files.isEmpty()) planThumbnail(files.front(), contentID, plan);
    const bool replace = record->value("_inSaveType").toLongLong() == 1;
    bool synced = false;
    for (const QString& id : sources) {
        if (jpeg && DBController::getDataSyncStatus(id) != 0) synced = true;
        if (replace)
            CancelOperateHome::deleteFileAndManagedFile(id, DBController::getFullPathsByContentID(id), plan);
    }
    const auto mainFacts =
        files.size() == 1 ? DBContextMethod::readFileAttributes(files.front()) : std::nullopt;
    bool inManagedFolder = true;
    QVariantList oldContents;
    const ActionErr code = plan.run([&](db::TransactionContext& t) {
        inManagedFolder = jpeg ? DBContentHandle::JPGEdit(t, *record, placed, mainFacts)
                               : DBContentHandle::A3Merge(t, *record, placed, mainFacts);
        if (!replace) return;
        for (const QString& id : sources)
            if (const auto old = DBContentHandle::deleteTypeChangedContent(t, id))
                oldContents << removalChange(*old);
    });
    if (code != ActErr_OK) {
        removeEmptyManagedFolders(contentID);
        QVLOG_ERROR("%s", failed);
        reportError(code);
        return;
    }
    if (replace) {
        record->set("_outOldContents", oldContents);
        for (const QString& id : sources)
            AIController::shared().removeLearningText(id);
    }
    if (jpeg && !inManagedFolder) bookmarkPlacedFiles(placed, contentID);
    if (const auto entry = editedRecognitionEntry(*record, placed, synced)) {
        QVLOG_INFO("OCR処理タスクリストに追加");
        if (delegate) delegate->actionWillDoOCR(QVariantList{*entry});
    }
    finish();
}

} // namespace qv::reg
