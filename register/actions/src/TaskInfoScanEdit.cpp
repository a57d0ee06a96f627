/*
 * Decides which scanned contents need their edit taken over and builds one action record for each
 * of them. The constructor walks the id-to-flag map, drops the contents whose files are unchanged,
 * and hands recognition entries to the caller's handler as it goes, so the handler runs before the
 * caller can see the record list. Once the actions are done, add() sorts their results by error
 * code and convertToReturnDictionary() turns the successful ones into the notice.
 */
#include "TaskInfoScanEdit.h"

#include "DBController.h"
#include "LanguageCodes.h"

#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <QFileInfo>

namespace qv::reg {

namespace {

// 0 every stored file is there, 1 none is, 2 some are missing.
int filesPresence(const QString& objID) {
    // No answer and an empty list both end as 0 of 0 files present, so a content without recorded
    // files counts as complete.
    const QStringList files = DBController::getContentFullPathsByObjID(objID).value_or(QStringList());
    int present = 0;
    for (const QString& f : files)
        if (!f.isEmpty() && QFileInfo(f).isFile()) ++present;
    if (present == files.size()) return 0;
    return present == 0 ? 1 : 2;
}

} // namespace

bool contentFilesChanged(const QString& objID) {
    return DBController::fileBeEdited(objID) || filesPresence(objID) != 0;
}

bool isScanToHomeProgram(const std::optional<QString>& appPath) {
    // The stored path of the program's bundle or executable names it.
    return appPath && appPath->contains(QStringLiteral("ScanToQVDazu"));
}

TaskInfo_ACTION_FILE_EDIT_FROM_SCAN::TaskInfo_ACTION_FILE_EDIT_FROM_SCAN(const QVariantMap& taskInfo,
                                                                         const OCRHandler& ocrHandler) {
    const QVariant ids = taskInfo.value(QStringLiteral("FILEIDS"));
    if (ids.typeId() == QMetaType::QVariantMap) _recFileInfos = ids.toMap();
    // firstKey() below needs a non-empty map.
    if (!_recFileInfos || _recFileInfos->isEmpty()) return;
    // The program is looked up once, through the smallest key of the map, and the answer holds for
    // the whole request.
    bool toHome = false;
    if (const auto id = DBController::getContentIDByObjID(_recFileInfos->firstKey(), false))
        toHome = isScanToHomeProgram(DBController::getExtAppPathByContentID(*id));
    for (auto it = _recFileInfos->constBegin(); it != _recFileInfos->constEnd(); ++it) {
        if (!plist::variantIsNumber(it.value())) continue;
        const QString& objID = it.key();
        const auto contentID = DBController::getContentIDByObjID(objID, true);
        if (!contentID) continue;
        if (!contentFilesChanged(objID)) continue;
        const bool sync = plist::variantAsBool(it.value()).value_or(false);
        const std::optional<QString> lang = DBController::getOcrLangInDB(*contentID);
        auto record = std::make_shared<ActionInfo>();
        record->className = QStringLiteral("ActionInfo_ACTION_FILE_EDIT_FROM_PREVIEW");
        record->set("_inFileID", objID);
        record->set("_isDataSync", sync);
        // No stored language becomes 99, the same default the scan records use.
        record->set("_inOCRLang", qlonglong(lang ? convertLangStringToInt(lang) : 99));
        _actionInfoList.push_back(record);
        // The action record is already in the list, so from here on a continue skips just the
        // recognition.
        if (toHome) continue;
        const OCRInfoPtr ocr = DBController::getOCRInfoByObjID(objID);
        if (!ocr) continue;
        if (convertLangStringToInt(lang) == 9999 || ocr->_contentType == QVContentType::Photo) {
            QVLOG_WARN("Not do OCR");
            continue;
        }
        ocr->_ocrSource = OCRSource::FromEdit;
        ocr->_isDataSync = sync;
        if (ocrHandler) ocrHandler({ocr});
    }
}

void TaskInfo_ACTION_FILE_EDIT_FROM_SCAN::add(const ActionInfoPtr& returnItem, ActionErr withErrorCode) {
    if (!returnItem) return;
    const QVariant folder = returnItem->value("_outDSTFolderID");
    // Each call overwrites the folder, so the last item added decides it, and an item without a
    // string there clears it.
    _retDSTFolderID = folder.typeId() == QMetaType::QString ? std::optional(folder.toString()) : std::nullopt;
    if (withErrorCode == ActErr_OK)
        _retFiles << returnItem->value("_outFile").toMap();
    else
        _retErrorFiles << returnItem->value("_outFile").toMap();
}

QVariantMap TaskInfo_ACTION_FILE_EDIT_FROM_SCAN::convertToReturnDictionary() const {
    return {{"ACTION", QStringLiteral("ACTION_CONTENT_INFO_CHANGE")},
            {"FROMSCAN", 0},
            {"INFO", _retFiles},
            {"ISARRAY", true}};
}

} // namespace qv::reg
