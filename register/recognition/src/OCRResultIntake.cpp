// Both sides of one content's exchange with the image-processing server: the page-information
// message that starts its recognition, and the intake and storing of the result it sends back.

#include "LanguageCodes.h"
#include "OCRControllerPro.h"
#include "SettingsLookups.h"

#include "DBCancelController.h"
#include "DBContentHandle.h"
#include "DBController.h"
#include "FileNames.h"
#include "GeneratedTitles.h"
#include "OcrResultStore.h"
#include "ScanContentOperate.h"

#include "QVLog/QVLog.h"
#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"
#include "register/files/FileUtility.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace qv::reg {

namespace {

// Names the record class in both directions: the page message is archived under it, and a reply is
// unarchived with it as the single class in the accepted list.
constexpr char kDictionaryArchive[] = "NSDictionary";

// earlierResultFiles() lists this folder and extractTheOCRResultData() deletes it for cards and
// receipts, so both have to build the path here.
QString resultFilesFolder(const QString& contentID) {
    return FileUtility::getOcrResultInfoManagedFolderPath(contentID) + QStringLiteral("/ResultFiles");
}

// Earlier recognition files of the content, one entry per item of its result folder.
QVariantMap earlierResultFiles(const std::optional<QString>& contentID) {
    QVariantMap out;
    if (!contentID) return out;
    const QDir folder(resultFilesFolder(*contentID));
    if (!folder.exists()) return out;
    // Each item gets an entry under its own name, even a plain file or a folder without matching
    // files, whose map is then empty. The files are visited in name order, so when several names
    // contain the same marker the last one is kept.
    for (const QFileInfo& item : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
        QVariantMap files;
        if (item.isDir()) {
            for (const QFileInfo& f : QDir(item.filePath()).entryInfoList(QDir::Files, QDir::Name)) {
                if (f.fileName().contains(QLatin1String("LayoutRetFile")))
                    files.insert(QStringLiteral("LAYOUTRES"), f.filePath());
                if (f.fileName().contains(QLatin1String("OcrRetFile")))
                    files.insert(QStringLiteral("ALLTEXTRES"), f.filePath());
            }
        }
        out.insert(item.fileName(), files);
    }
    return out;
}

// A missing key, a value of another type and an empty string all give none, so callers need a
// single test before they open a file.
std::optional<QString> pathAt(const QVariantMap& archive, const char* key) {
    const QVariant v = archive.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString || v.toString().isEmpty()) return std::nullopt;
    return v.toString();
}

// A missing settings dictionary or entry counts as not done. Title reading for documents and title
// generation for cards and receipts both depend on this answer.
bool titleResultDone(const OCRInfo& info) {
    return info._setting &&
           qv::plist::variantAsBool(info._setting->value(QStringLiteral("Title Ressult"))).value_or(false);
}

// Accepts numeric types only: the integer 1 and the double 1.0 pass, while a boolean true or the
// text "1" does not.
bool isNumberOne(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return v.toDouble() == 1.0;
    default:
        return false;
    }
}

// The content's files and record take the recognised title: the files are renamed in their
// folder (numbered when the name is taken) and the record follows in the same file-journal change,
// so a refused store update gives every file its old name back.
// The renamed first file; none when the content kept its name.
std::optional<QString> renameToRecognisedTitle(const QString& contentID, const QString& title,
                                               bool fromManager) {
    // A title with characters a file name cannot take is refused as a whole rather than cleaned
    // up, and the content keeps its name.
    if (!checkFileNameValid(title)) {
        QVLOG_WARN(fromManager ? "Manager共存の場合、名刺とレシートの新しいタイトルは特殊文字があります、タイ"
                                 "トル変更しません"
                               : "ocr認識のタイトルは特殊文字があります、タイトル変更しません");
        return std::nullopt;
    }
    // An unchanged title ends here, before a file change is opened; otherwise the content could be
    // numbered against its own name. A content without a stored title compares as an empty string.
    if (title == DBController::getTitleByContentID(contentID).value_or(QString())) return std::nullopt;
    const auto objID = DBContentHandle::getObjIDByContentID(contentID);
    FileJournal* journal = engineJournal();
    if (!objID || !journal) return std::nullopt;
    FileTransaction files(*journal, QStringLiteral("recognised title"));
    // Plans and performs the file side first. The new names it returns are what the store update
    // below writes, so files and record agree even when a number was added to the title.
    const RenameContentResult plan = ContentOperate::renameContent(*objID, title, files);
    if (plan.ErrorCode != ActErr_OK) return std::nullopt;
    const ActionErr code = files.run([&](db::TransactionContext& t) {
        DBContentCopyMove::renameContent(t, *objID, title, plan.currentObjIDNewFileNames);
    });
    if (code != ActErr_OK) {
        QVLOG_ERROR("recognised title of %s not stored: %d", qUtf8Printable(contentID), int(code));
        return std::nullopt;
    }
    if (plan.currentObjIDOldFilePaths.isEmpty() || plan.currentObjIDNewFileNames.isEmpty())
        return std::nullopt;
    // The plan gives old full paths but only new file names, so the folder is taken from the old
    // path: "/d/old.pdf" with "new.pdf" gives "/d/new.pdf".
    return QFileInfo(plan.currentObjIDOldFilePaths.first()).path() + u'/' +
           plan.currentObjIDNewFileNames.first();
}

} // namespace

// Builds a title from the recognised fields and the format in the content's stored scan settings.
// It gives none as soon as one requirement is missing: the identifier, a readable settings file,
// the type's group, "Get Title" equal to 1, or a format string. The caller then leaves the
// result's title untouched.
std::optional<QString> OCRControllerPro::createTitleForExtractResult(const OCRInfo& ocrInfo,
                                                                     const ExtractResult& result) {
    if (!ocrInfo._contentID) return std::nullopt;
    const auto settingPath = DBController::getScanDataPathByContentID(*ocrInfo._contentID);
    if (!settingPath) return std::nullopt;
    const QVariant settings = qv::plist::readPlist(*settingPath);
    if (settings.typeId() != QMetaType::QVariantMap) return std::nullopt;
    // The type is read from the result and not from the entry, so result._contentType has to be
    // set before this call; extractTheOCRResultData() does that at its end.
    const bool receipt = result._contentType == int64_t(QVContentType::recepit);
    if (!receipt && result._contentType != int64_t(QVContentType::Card)) return std::nullopt;
    const QVariant group = settings.toMap().value(receipt ? QStringLiteral("Receipt Settings")
                                                          : QStringLiteral("Card Settings"));
    if (group.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant format = group.toMap().value(QStringLiteral("TypFNCustomFormat"));
    if (!isNumberOne(group.toMap().value(QStringLiteral("Get Title"))) ||
        format.typeId() != QMetaType::QString)
        return std::nullopt;
    TitleContext context;
    context.scanDate = ocrInfo._scanDate;
    // The receipt date format is looked up for cards as well, and falls back to yyyyMMdd when the
    // settings give none.
    context.receiptDateFormat = Common::getDateFormat(*settingPath, int64_t(QVContentType::recepit), false)
                                    .value_or(QStringLiteral("yyyyMMdd"));
    context.isInvoice = ocrInfo._isInvoice != 0;
    // Only receipts have amounts to format; their locale follows the recognition language in the
    // same settings file.
    if (receipt)
        context.amountLocale =
            receiptLocale(getOCRLanguageFromScanSettingFile(QVContentType::recepit, *settingPath));
    return receipt ? createFileNameForReceipt(format.toString(), context, result._metaDataInfo)
                   : createFileNameForBusinessCard(format.toString(), context, result._metaDataInfo);
}

// Applies to cards and receipts whose title is not settled yet. Entries from the manager use the
// QVM naming functions, which need no scan settings; the others keep the title they arrived with
// when createTitleForExtractResult() gives none.
void OCRControllerPro::setGeneratedTitle(const OCRInfo& ocrInfo, ExtractResult& result) {
    const bool receipt = ocrInfo._contentType == QVContentType::recepit;
    if ((!receipt && ocrInfo._contentType != QVContentType::Card) || titleResultDone(ocrInfo)) return;
    if (ocrInfo._isFromManager)
        result._titleString = receipt ? createFileNameForReceiptQVM(result._metaDataInfo)
                                      : createFileNameForBusinessCardQVM(result._metaDataInfo);
    else if (const auto title = createTitleForExtractResult(ocrInfo, result))
        result._titleString = *title;
}

// Builds the message that starts the recognition. The page files are copied into the working
// folder and the message names the copies, so _workingPath has to be set beforehand: with an empty
// one copyFileForOCR() copies nothing. The earlier result files belong to the content as a whole,
// so every page carries the same map.
QVariantMap OCRControllerPro::ocrPageInfo(OCRInfo& fileInfo, const std::optional<QString>& settingPath) {
    const QVariantMap earlier = earlierResultFiles(fileInfo._contentID);
    QVariantList pages;
    for (const QString& path : fileInfo._fileList) {
        // The server reads plain paths.
        const QString copy = copyFileForOCR(path, fileInfo._workingPath.value_or(QString()));
        pages << QVariantMap{{QStringLiteral("IMAGEPATH"), copy}, {QStringLiteral("OCRINFO"), earlier}};
    }
    QVariantMap archive{{QStringLiteral("IMAGEINFOS"), pages}};
    // The key is left out when there is no settings file, rather than sent with an empty path.
    if (settingPath) archive.insert(QStringLiteral("SETTINGSPATH"), *settingPath);
    return {{QStringLiteral("EventClass"), QStringLiteral("smec")},
            {QStringLiteral("EventID"), QStringLiteral("smap")},
            {QStringLiteral("smpo"), qv::plist::archiveRecord(QLatin1String(kDictionaryArchive), archive)}};
}

// Checks each file a reply names against the job's working folder and the content's managed result
// folder. Keys the reply leaves out are skipped, but one path outside both folders rejects the
// whole reply. With neither folder known, any named file is rejected.
bool OCRControllerPro::resultFilesInPlace(const OCRInfo& ocrInfo, const QVariantMap& reply) {
    QStringList folders;
    if (ocrInfo._workingPath && !ocrInfo._workingPath->isEmpty()) folders << *ocrInfo._workingPath;
    // The identifier becomes part of a folder path, so it has to be valid before that folder may
    // count as one of the job's own.
    if (ocrInfo._contentID && FileUtility::isValidContentID(*ocrInfo._contentID))
        folders << FileUtility::getOcrResultInfoManagedFolderPath(*ocrInfo._contentID);
    for (const char* key : {"TEXTFILE", "TITLEFILE", "OCRFILE", "METAFILE", "SEARCHABLEPDFFILE"}) {
        const auto path = pathAt(reply, key);
        if (!path) continue;
        // A file that is there is compared by its real place, so no link leads out; one that is not
        // is only read (and fails) where it is named.
        const bool there = QFileInfo::exists(*path);
        const bool inside = std::any_of(folders.cbegin(), folders.cend(), [&](const QString& folder) {
            return there ? FileUtility::isReallyInside(*path, folder)
                         : FileUtility::isStrictlyInside(*path, folder);
        });
        if (!inside) {
            QVLOG_ERROR("result file %s of %s lies outside the job's folders", key,
                        qUtf8Printable(ocrInfo._contentID.value_or(QString())));
            return false;
        }
    }
    return true;
}

// Turns the server's reply into a result, reading the files that matter for the content type: the
// meta file for cards and receipts, the text and title files for documents. A photo gives none,
// and so does a reply without the file its type needs. The entry is changed too, since recognised
// fields are collected in it.
std::optional<ExtractResult> OCRControllerPro::extractTheOCRResultData(OCRInfo& ocrInfo,
                                                                       const QByteArray& data) {
    const std::optional<QVariantMap> archive =
        qv::plist::unarchiveRecord(data, QStringList{QLatin1String(kDictionaryArchive)});
    if (!archive) {
        QVLOG_ERROR("Failed to create NSKeyedUnarchiver from data");
        return std::nullopt;
    }
    const auto textFile = pathAt(*archive, "TEXTFILE");
    const auto titleFile = pathAt(*archive, "TITLEFILE");
    const auto ocrFile = pathAt(*archive, "OCRFILE");
    const auto metaFile = pathAt(*archive, "METAFILE");
    const auto searchable = pathAt(*archive, "SEARCHABLEPDFFILE");
    const QString contentID = ocrInfo._contentID.value_or(QString());
    std::optional<ExtractResult> result;
    switch (ocrInfo._contentType) {
    case QVContentType::Card:
    case QVContentType::recepit: {
        const QString folder = resultFilesFolder(contentID);
        // Earlier result files go before the new ones are read. The identifier has to be
        // non-empty, because without it the path would not belong to one content. A failed
        // deletion is only logged, and the new result is still loaded.
        if (!contentID.isEmpty() && QFileInfo::exists(folder)) {
            try {
                FileUtility::deleteItem(folder);
            } catch (const std::exception& e) {
                QVLOG_WARN("resultfilesフォルダが削除に失敗しました");
                QVLOG_WARN("%s", e.what());
            }
        }
        if (metaFile) {
            result = OcrResultStore::loadOCRResultFile({*metaFile}, int64_t(ocrInfo._contentType), 0);
            // The fields are merged into the entry: a field already there takes the new value, and
            // fields this result does not mention stay.
            if (result && !result->_metaDataInfo.isEmpty())
                for (auto it = result->_metaDataInfo.cbegin(); it != result->_metaDataInfo.cend(); ++it)
                    ocrInfo._metaInfoFromDazuOCR.insert(it.key(), it.value());
        }
        break;
    }
    case QVContentType::Doc: {
        if (textFile) {
            QStringList files{*textFile};
            // The title file is read only while the title is still open; a settled title leaves
            // the text file alone in the list.
            if (titleFile && !titleResultDone(ocrInfo)) files << *titleFile;
            std::optional<TitleResultStruct> title;
            result = OcrResultStore::loadOCRResultFile(files, 1, 0, &title);
            // The title candidates come back separately from the result, because the scan settings
            // decide how the document's title is made from them. Without stored scan settings this
            // step is skipped and the title stays as loaded.
            if (result)
                if (const auto settings = DBController::getScanDataPathByContentID(contentID))
                    setDocTitleStringWithSettingFile(*result, title, *settings, ocrInfo._scanDate);
        }
        // The first page's OCR data goes with the content's managed files; nothing keeps it yet.
        if (ocrFile) QVLOG_INFO("first page OCR data %s not kept", qUtf8Printable(*ocrFile));
        break;
    }
    case QVContentType::Photo:
        break;
    }
    // Set here for every type at once, after the branches. The content type written here is what
    // createTitleForExtractResult() later selects its settings group by.
    if (result) {
        result->_searchablePDFFilePath = searchable.value_or(QString());
        result->_contentType = int64_t(ocrInfo._contentType);
    }
    // This is the same condition under which setOCRProcessStatusWhenOCRFailed() keeps an edited
    // content open, so the two should change together. An integer 2 marks the result as needing
    // AI; 1 or a missing entry does not.
    if (result && ocrInfo._ocrSource == OCRSource::FromEdit && ocrInfo._setting) {
        const QVariant out = ocrInfo._setting->value(QStringLiteral("OUT_OCR_TYPE"));
        if (qv::plist::variantIsInteger(out) && out.toLongLong() != 1) result->_isNeedAI = 1;
    }
    if (result && ocrInfo._isNeedAIOCRAfterReg) result->_isNeedAI = 1;
    return result;
}

// Stores the result, after renaming the content when a generated title applies. The rename has to
// come first because it can change the searchable PDF path that is stored with the result. None is
// returned without a content identifier or when the store throws, which is logged.
std::optional<QVariantMap> OCRControllerPro::saveOCRResultDataToDB(ExtractResult& OCRResult,
                                                                   std::optional<int64_t> lang,
                                                                   const OCRInfo& ocrInfo) {
    if (!ocrInfo._contentID) return std::nullopt;
    const QString& contentID = *ocrInfo._contentID;
    const bool managerDocOrPhoto = ocrInfo._isFromManager && (ocrInfo._contentType == QVContentType::Doc ||
                                                              ocrInfo._contentType == QVContentType::Photo);
    if (managerDocOrPhoto) {
        QVLOG_WARN("Manager共存の場合、文書と写真のタイトルはファイル名を使う、変更しない");
    } else if (!OCRResult._titleString.isEmpty() && ocrInfo._ocrSource == OCRSource::FromScan &&
               ocrInfo._contentType != QVContentType::Doc &&
               !DBController::getExtAppPathByContentID(contentID)) {
        // Receipts and business cards take the title made of their fields; a document keeps the
        // name it was registered under.
        const auto renamed =
            renameToRecognisedTitle(contentID, OCRResult._titleString, ocrInfo._isFromManager);
        // The path follows the rename before the store update reads it; a result that names no
        // searchable PDF stays without one.
        if (renamed && ocrInfo._isNeedAIOCRAfterReg && !OCRResult._searchablePDFFilePath.isEmpty())
            OCRResult._searchablePDFFilePath = *renamed;
    }
    QVLOG_INFO("Update OCR Info");
    try {
        // The language is stored as decimal text, and a missing one as "99": 10 gives "10".
        return DBContentHandle::addContentOcrResult(OCRResult, QString::number(lang.value_or(99)), contentID,
                                                    ocrInfo._ocrSource, ocrInfo._isNewContent);
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s", e.what());
        return std::nullopt;
    }
}

} // namespace qv::reg
