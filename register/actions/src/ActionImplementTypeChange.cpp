// The executor of the document-type change: a content re-filed under another kind becomes a new
// content (new files beside the old ones, companions copied, the recognition result of the new
// kind stored), and a cancelled or failed change takes back the contents it registered.

#include "ActionImplementFile.h"

#include "DBContentHandle.h"
#include "DBController.h"
#include "OCRControllerPro.h"
#include "ScanContentOperate.h"
#include "TaskInfoTypeChange.h"
#include "TypeChangeCloud.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVDBManager/DataStackManager.h"
#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace qv::reg {

// Works out whether the cloud is needed and how many pages it counts, from the wanted result, the
// one the content already has and the count of changes. Combinations not named here keep the
// defaults of CloudPageUse. An absent changeCount is not the same as 0: n is 0 in both cases, but
// the branches that use it also require the count to be present.
CloudPageUse cloudPageUse(AIType wanted, AIType current, std::optional<int64_t> changeCount,
                          int64_t contentType) {
    CloudPageUse use;
    const int64_t n = changeCount.value_or(0);
    if (wanted == AIType::SearchPDF) {
        if (current == AIType::SearchPDF || current == AIType::OnlyTitleBefore)
            use.pageConsume = 0;
        else if (current == AIType::OnlyTitle && changeCount)
            use.pageConsume = n < 2 ? 2 : 1;
    } else if (wanted == AIType::OnlyTitle) {
        if (contentType == 1)
            use.needAIOCR = false;
        else if (int64_t(current) > int64_t(AIType::OnlyTitle))
            use.pageConsume = 0;
        else if (current == AIType::OnlyTitle && changeCount)
            use.pageConsume = n > 1 ? 1 : 0;
    }
    return use;
}

namespace {

// Code 1 and unlisted codes both give Doc.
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

// The pages of the cloud service the new content's recognition counts, and the cloud decision
// written into the record: only with the service offered, recognition wanted and no photo.
int64_t decideCloudRecognition(ActionInfo_TYPECHANGE& info) {
    // The early exits below return this 1 and leave the cloud fields of the record untouched.
    int64_t consume = 1;
    if (!info._isSupportAI || info._ocrLanguage == kNoOcrLanguage || info._contentType == 4) return consume;
    const QVariant profile = info._profileSetting ? qv::plist::readPlist(*info._profileSetting) : QVariant();
    if (profile.typeId() != QMetaType::QVariantMap) return consume;
    const auto need = OCRControllerPro::isNeedAIOCR(info._contentType, profile.toMap());
    if (!need.need) return consume;
    info._isNeedAIOCR = true;
    info._searchType = need.textMode;
    info._titleType = need.titleMode;
    // Text mode is looked at first, and both 0 and 3 mean no searchable result. Text mode 3 with
    // title mode 2 gives OnlyTitle; text mode 1 gives SearchPDF whatever the title mode is.
    const AIType wanted = need.textMode != 0 && need.textMode != 3     ? AIType::SearchPDF
                          : need.titleMode == 1 || need.titleMode == 2 ? AIType::OnlyTitle
                                                                       : AIType::NONE;
    const AIType current = OCRControllerPro::getContentAIStatusByDB(
        info._oldContentID ? DBController::getContentAIStatus(*info._oldContentID) : 0);
    // How many changes in a row named the old content, when the task manager counted them.
    const QVariant count = info._oldContentID ? info._typeChangeSN.value(*info._oldContentID) : QVariant();
    // An invalid QVariant, meaning no count for the old content, is passed on as nullopt rather
    // than as 0, because cloudPageUse treats the two differently.
    const CloudPageUse use = cloudPageUse(
        wanted, current, count.isValid() ? std::optional<int64_t>(count.toLongLong()) : std::nullopt,
        info._contentType);
    // May withdraw the true set above, as for a title wanted on content type 1; the search and
    // title modes already written stay in the record.
    info._isNeedAIOCR = use.needAIOCR;
    return use.pageConsume;
}

// The recognition request of the new content of a type change with new page images.
QVariantMap makeTypeChangeOCRInfo(const ActionInfo_TYPECHANGE& info, int64_t pageConsume) {
    // Builds the request from the finished record. It looks up the sync status by the new
    // content's ID, so the caller builds it after the store step has succeeded.
    QVariantMap setting = OCRControllerPro::createOCRSettingByTypeChangeInfo(info);
    setting.insert(QStringLiteral("Title Ressult"), bool(info._titleFilePath));
    int64_t invoice = 0;
    // The invoice value stays 0 unless the result file exists, reads as a map and holds an integer
    // ReceiptType.
    if (info._contentFilePath && QFileInfo(*info._contentFilePath).isFile()) {
        const QVariant result = qv::plist::readPlist(*info._contentFilePath);
        const QVariant type = result.toMap().value(QStringLiteral("ReceiptType"));
        if (result.typeId() == QMetaType::QVariantMap && qv::plist::variantIsInteger(type))
            invoice = type.toLongLong();
    }
    QVariantMap ocr{{"_contentID", info._contentID},
                    {"_contentType", taskEntryContentType(info._contentType)},
                    {"_isInvoice", qlonglong(invoice)},
                    {"_ocrLanguage", qlonglong(info._ocrLanguage)},
                    {"_ocrSource", QStringLiteral("FromTypeChange")},
                    {"_isNewContent", true},
                    {"_isNeedAIOCRAfterReg", info._isNeedAIOCR},
                    {"_titletype", qlonglong(info._titleType)},
                    {"_searchType", qlonglong(info._searchType)},
                    {"_aiPageConsume", qlonglong(pageConsume)},
                    {"_setting", setting}};
    // The key is present only for status 1; in other cases it is left out, not set to false.
    if (DBController::getDataSyncStatus(info._contentID) == 1) ocr.insert("_isDataSync", true);
    return ocr;
}

// The contents taken back leave their batch; a kill before this leaves rows whose contents are
// gone, which the next start clears.
void leaveTypeChangeBatch(const QStringList& contentIDs) {
    // A store exception is logged and not passed on, because the caller has already removed the
    // contents and must still send its answer.
    if (contentIDs.isEmpty() || !db::DataStackManager::shared()) return;
    try {
        db::DataStackManager::shared()->performAndWait(
            [&](db::TransactionContext& t) { DBContentHandle::removeFromTypeChangeBatch(t, contentIDs); });
    } catch (const std::exception& e) {
        QVLOG_ERROR("type-change batch not cleared: %s", e.what());
    }
}

} // namespace

// Type change with new page images. The order is check, cloud decision, file placement, store
// step, then bookmarks and recognition. Everything up to files.run can be abandoned; what follows
// it assumes that files and record both stand.
void ActionImplementFile::typeChangeWithRaw() {
    const auto info = _parameter.value<ActionInfoTypeChangePtr>();
    if (_cancelAction) {
        if (delegate) delegate->actionWasCanceled(_parameter);
        return;
    }
    QVLOG_INFO("1.原稿種変更でコンテンツ情報取得");
    // A null record gives ActErr_InfoError without reaching the check, which dereferences it.
    if (const ActionErr c = info ? ContentOperate::checkTypeChangeWithRawValue(*info) : ActErr_InfoError;
        c != ActErr_OK) {
        QVLOG_ERROR("原稿種変更データを検査失敗した");
        reportError(c);
        return;
    }
    FileJournal* journal = engineJournal();
    if (!journal) {
        reportError(ActErr_DBCoreDataError);
        return;
    }
    const int64_t pageConsume = decideCloudRecognition(*info);
    QVLOG_INFO("2.実際ファイルと管理ファイル配置");
    // The placed files and the new record go together: a failure of either, or a kill, leaves
    // neither, and nothing of the change is reported as done before both stand.
    const ScanPageAttributes facts = DBContentHandle::probeTypeChange(*info);
    FileTransaction files(*journal, QStringLiteral("type change"));
    if (const ActionErr c = ContentOperate::typeChangeWithRaw(*info, files); c != ActErr_OK) {
        // The exits after the file step also clear the new content's empty managed folders, so an
        // abandoned change leaves no bare directories under an ID that was never registered.
        removeEmptyManagedFolders(info->_contentID);
        QVLOG_ERROR("原稿種変更のファイル操作失敗");
        reportError(c);
        return;
    }
    // Last look at the cancel flag. Once files.run has started, this method carries the change
    // through to success or failure.
    if (_cancelAction) {
        QVLOG_ERROR("原稿種変更のキャンセル操作");
        removeEmptyManagedFolders(info->_contentID);
        if (delegate) delegate->actionWasCanceled(_parameter);
        return;
    }
    QVLOG_INFO("3.原稿種変更のDB操作");
    // Filled in by the store step through the reference capture and read only after run has
    // succeeded.
    bool inManagedFolder = true;
    const ActionErr code = files.run([&](db::TransactionContext& t) {
        inManagedFolder = DBContentHandle::saveTypeChangeResultWithRaw(t, *info, facts);
        DBContentHandle::addToTypeChangeBatch(t, *info->_oldContentID, info->_contentID);
    });
    if (code != ActErr_OK) {
        removeEmptyManagedFolders(info->_contentID);
        // The store step may have filled this before the failure; clearing it keeps the record
        // from naming a content that was rolled back.
        info->_outContent.clear();
        QVLOG_ERROR("原稿種変更のファイル操作失敗");
        reportError(code);
        return;
    }
    QStringList placed;
    for (const ContentData& c : *info->_contentData)
        if (!c.imgPath.isEmpty()) placed << c.imgPath;
    info->_newFilePaths = placed;
    if (!inManagedFolder) bookmarkPlacedFiles(placed, info->_contentID);
    // Recognition is queued for content types 1 to 3 with a language set; a photo (4), a code
    // outside 1 to 4 or kNoOcrLanguage goes straight to the finished report.
    if (info->_ocrLanguage == kNoOcrLanguage || info->_contentType == 4 || info->_contentType < 1 ||
        info->_contentType > 4) {
        QVLOG_WARN("Not do OCR");
    } else {
        QVLOG_INFO("4.OCR処理タスクリストに追加");
        if (delegate) delegate->actionWillDoOCR(QVariantList{makeTypeChangeOCRInfo(*info, pageConsume)});
    }
    finish();
}

// Type change without new images: the old content's files are copied beside the originals under
// new numbers, and a recognition result already at hand is stored with the new record instead of
// queueing a recognition.
void ActionImplementFile::typeChangeWithoutRaw() {
    const auto info = _parameter.value<ActionInfoTypeChangePtr>();
    // _oldContentID is dereferenced throughout the method, so this check has to stay first.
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
    // The flag is looked at again after the store lookup, and for the last time; from here on the
    // change runs to its end.
    if (_cancelAction) {
        QVLOG_ERROR("原稿種変更のキャンセル操作");
        if (delegate) delegate->actionWasCanceled(_parameter);
        return;
    }
    FileJournal* journal = engineJournal();
    // The ID is checked before it is used for the companions' destination. A missing journal and
    // an invalid ID share the exit but report different codes.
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
    // Numbering continues from the highest number found for the title in the folder of the first
    // non-empty old path. If every path is empty, base stays 0 and is not used, since the loop
    // then copies nothing.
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
        // A base of -1 is accepted and gives the first copy number 0; anything lower is refused.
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
    // newPaths keeps one entry for each old path, so positions match when the store step reads
    // both. Skipped entries don't use up a number: with base 4 and the paths A, empty, C, the
    // copies get 5 and 6 and the list is A's copy, empty, C's copy.
    for (const QString& p : oldPaths) {
        if (p.isEmpty() || !isRegularFile(p)) {
            newPaths << QString();
            continue;
        }
        ++copied;
        const QString name =
            FileUtility::getNewFileNameWithTitle(QFileInfo(p).fileName(), *title, int32_t(base + copied));
        const auto to = checkedJoin(QFileInfo(p).path(), name);
        // An existing target stops the whole change rather than being overwritten or skipped. A
        // name that can't be joined to the folder takes the same exit with ActErr_InvalidFileName.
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
    // Stays empty for a photo (type 4), and the store step is given that empty result.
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
        DBContentHandle::addToTypeChangeBatch(t, *info->_oldContentID, info->_contentID);
    });
    if (code != ActErr_OK) {
        // The journal has taken back every file it made; a store fault is reported, never taken
        // for a success (the old content would then be deleted with no replacement).
        removeEmptyManagedFolders(info->_contentID);
        info->_outContent.clear();
        QVLOG_ERROR("変更操作は失敗した");
        // Only ActErr_DBFileNotExist keeps its meaning here; other failures of the run become
        // ActErr_DBCoreDataError. typeChangeWithRaw passes its code on unchanged.
        reportError(code == ActErr_DBFileNotExist ? code : ActErr_DBCoreDataError);
        return;
    }
    // Unlike the list in typeChangeWithRaw, this one still holds empty entries for pages that had
    // no file, so readers must expect them.
    info->_newFilePaths = newPaths;
    finish();
}

// Serves both a cancelled and a failed type change. The removal is the same; only the log texts
// and the closing delegate call depend on which it was.
void ActionImplementFile::typeChangeUndo() {
    const auto info = _parameter.value<ActionInfoTypeChangeUndoPtr>();
    const bool cancel = FileActionType(_actionType) == FileActionType::TypeChangeCancel;
    QVLOG_INFO(cancel ? "1.キャンセル情報を得る" : "1.原稿種変更エラー情報を得る");
    if (info) {
        const QVariantList contents = info->_inContentInfo.value_or(QVariantList());
        // Looked up before the removal, because the IDs found here are needed afterwards to clear
        // the batch.
        const RegisteredContents found = CancelOperate::getCancelRegisteredContentInfos(contents);
        QVLOG_INFO(cancel ? "2.DBにもう登録したコンテンツ情報を削除する"
                          : "2.原稿種変更登録したコンテンツ情報を削除する");
        QVariantList out;
        // The new contents leave the store with their files and companions in one change.
        if (CancelOperate::removeRegisteredContents(contents, found, &out) == ActErr_OK) {
            info->_outContentInfo = out;
            // Done only after the contents are really gone; a failed removal keeps their batch
            // rows and leaves _outContentInfo as it was.
            leaveTypeChangeBatch(found.contentIDs);
        } else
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
