/*
 * Carries out one converter item and reports its outcome. doActionDataConvert picks a step by the
 * action type; the step casts the shared record to its own kind, has QVHCHandler or the database
 * controllers do the work, and answers with a code or an exception. Steps that bring in cards,
 * files and receipts first resolve the destination folder into the record, then copy, then
 * register, so that order must stay. Results travel back in the same record, which the delegate
 * receives at the end. The item's work folder is removed before that report.
 */
#include "ActionImplementDataConvert.h"

#include "DBController.h"
#include "FileNames.h"
#include "QVHCHandler.h"
#include "RecognitionEntry.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"

#include <QDir>

namespace qv::reg {

namespace {

using L = QVHCLog;

// The common exit for a record that is absent, of the wrong kind or lacking a required field. The
// steps take it before they change anything.
ActionErr failsafe() {
    QVLOG_ERROR("ActErr_InfoError:failsafe.");
    return ActErr_InfoError;
}

} // namespace

// Gives null both when the parameter holds no converter record and when the record is of another
// kind. The result shares ownership with the parameter, so what a step writes is seen by the
// delegate.
template <class Record> std::shared_ptr<Record> ActionImplementDataConvert::parameterOf() const {
    return std::dynamic_pointer_cast<Record>(_parameter.value<ActionInfoDataConverterPtr>());
}

void ActionImplementDataConvert::doActionDataConvert() {
    QVLOG_NOTICE("DataConvertAction from converter start.");
    const auto type = QVHCActionType(_actionType);
    // Starts as a failure, so a type that matches no step is reported as an error and not as done.
    ActionErr result = ActErr_InfoError;
    // A step that raises where it names no rollback ends with the error's code.
    try {
        switch (type) {
        case QVHCActionType::CreateFolder:
            result = createFolder();
            break;
        case QVHCActionType::LinkFolderAlias:
            result = linkAliasFolder();
            break;
        case QVHCActionType::LinkFolder:
            result = linkFolder();
            break;
        case QVHCActionType::Organizer:
            result = convertOrganizer();
            break;
        case QVHCActionType::Nomiro:
            result = convertNomiro();
            break;
        case QVHCActionType::ConvertFile:
            result = convertFile();
            break;
        case QVHCActionType::Receipt:
            result = convertReceipt();
            break;
        case QVHCActionType::CheckFolderAllocation:
            result = checkFolderAllocation();
            break;
        case QVHCActionType::CountFolderAllocation:
            result = countFolderAllocation();
            break;
        case QVHCActionType::Unknow:
            break;
        }
    } catch (const std::exception& e) {
        result = QVHCError::getActionErr(e);
    } catch (const FileError& e) {
        result = FileHandler::getActionErr(e);
    } catch (...) {
        // Whatever a step throws becomes a code, so the clean-up and the report below still run.
        QVLOG_ERROR("DataConvertAction: unexpected failure");
        result = ActErr_IoUnknownError;
    }
    // The item's work folder goes whatever the outcome: its files are in place or not wanted.
    if (const auto record = _parameter.value<ActionInfoDataConverterPtr>(); record && record->_staging) {
        QDir(*record->_staging).removeRecursively();
        // Cleared so that the record handed to the delegate no longer names a folder that has been
        // removed.
        record->_staging.reset();
    }
    const QString name = qvhcActionName(type);
    if (result == ActErr_OK) {
        QVLOG_NOTICE("DataConvertAction Successed. actionName=%s", qUtf8Printable(name));
        if (delegate) delegate->actionFinished(_parameter);
    } else {
        // Added before the report, because the delegate receives this same record with its log
        // lines.
        if (const auto record = _parameter.value<ActionInfoDataConverterPtr>())
            QVHC_APPEND(*record, L::LogError, std::nullopt,
                        QStringLiteral("DataConvertAction Error. actionName=") + name);
        if (delegate) delegate->occuredActionError(result, _actionType, _parameter);
    }
    QVLOG_NOTICE("DataConvertAction from converter end.");
}

// The handler signals failure by throwing, which the caller turns into a code; coming back
// normally means success. The two link steps below work the same way.
ActionErr ActionImplementDataConvert::createFolder() {
    const auto r = parameterOf<ActionInfo_CREATE_FOLDER>();
    if (!r) return failsafe();
    QVHCHandler::createFolder(*r);
    return ActErr_OK;
}

ActionErr ActionImplementDataConvert::linkAliasFolder() {
    const auto r = parameterOf<ActionInfo_LINK_ALIAS_FOLDER>();
    if (!r) return failsafe();
    QVHCHandler::linkAliasFolder(*r);
    return ActErr_OK;
}

ActionErr ActionImplementDataConvert::linkFolder() {
    const auto r = parameterOf<ActionInfo_LINK_FOLDER>();
    if (!r) return failsafe();
    QVHCHandler::linkFolder(*r);
    return ActErr_OK;
}

// logError goes only into the record's log line. The returned code is ActErr_DBFolderNotExist on
// failure, even when a caller such as convertFile passes ActErr_FolderNotExist.
ActionErr ActionImplementDataConvert::destinationFolder(ActionInfoDataConverter& record, ActionErr logError,
                                                        const QString& lineTail) {
    const auto folder = QVHCDBController::findFolder(record._parentFolderID);
    // A folder that is found but has no path is as useless as none, so both end here and leave
    // _folderUrl unset by this call.
    if (!folder || !folder->indexpath) {
        QVHC_APPEND(record, L::LogError, logError, QStringLiteral("Parent folder fetch failed. ") + lineTail);
        return ActErr_DBFolderNotExist;
    }
    record._folderUrl = *folder->indexpath;
    return ActErr_OK;
}

void ActionImplementDataConvert::requestRecognition(ActionInfoDataConverter& record, const QString& path) {
    if (!record.isNeedOCR()) return;
    QVHC_APPEND(record, L::LogNotice, std::nullopt, QStringLiteral("Add ocr task list. path=") + path);
    // The file at its destination is preferred, and the caller's path serves only when no
    // destination was recorded. The log line above names the caller's path in either case.
    const QString file = record._dstFileUrl.value_or(path);
    if (delegate)
        delegate->actionWillDoOCR(
            QVariantList{recognitionEntry(record._contentID, file, record._ocrLanguage, "FromImport", true)});
}

// Works in two stages with different weight: failing to register the page files costs only the raw
// pages, while failing to register in the database fails the item.
ActionErr ActionImplementDataConvert::convertOrganizer() {
    const auto r = parameterOf<ActionInfo_CONVERT_ORGANIZER>();
    if (!r || !r->srcFilePath) return failsafe();
    try {
        QVHCHandler::registerOrganizerFileInfo(*r);
    } catch (...) {
        // The document goes in without its raw pages.
        r->raws.clear();
        // The folder goes together with the record's list, so that the registration below lists no
        // raw pages and none stay behind on disk.
        FileHandler::delManagedFileByPath(FileUtility::getRawManagedFolderPath(r->_contentID));
    }
    try {
        QVHCHandler::registerOrganizerFileToDB(*r);
    } catch (const std::exception& e) {
        // Without a database entry nothing would refer to these managed files, so both folders are
        // removed before the error is returned.
        FileHandler::delManagedFileByPath(FileUtility::getThumbnailManagedFolderPath(r->_contentID));
        FileHandler::delManagedFileByPath(FileUtility::getRawManagedFolderPath(r->_contentID));
        QVHC_APPEND(*r, L::LogError, std::nullopt,
                    QStringLiteral("Fail to register Organaizer file to db. error=") +
                        QString::fromUtf8(e.what()));
        return QVHCError::getActionErr(e);
    }
    // The first page image stands for the document; without page images the source file does.
    const QString path = !r->qvjpgs.empty() ? r->qvjpgs.front().srcFileURL : *r->srcFilePath;
    requestRecognition(*r, path);
    return ActErr_OK;
}

ActionErr ActionImplementDataConvert::convertNomiro() {
    const auto r = parameterOf<ActionInfo_CONVERT_NOMIRO>();
    // The checks run left to right, so srcEntity is known to exist before its cardid is read.
    if (!r || !r->srcEntity || !r->srcEntity->cardid || !r->_parentFolderID) return failsafe();
    if (const ActionErr e =
            destinationFolder(*r, ActErr_FolderNotExist, QStringLiteral("fileName=") + r->filename());
        e != ActErr_OK)
        return e;
    // A card whose images could not be copied still goes in; the copy's lines stay in the record.
    QVHCHandler::copyNomiroFileToDst(*r);
    // Runs whatever the copy returned, but only after it, since both work on the same record.
    QVHCHandler::registerCardToDB(*r);
    return ActErr_OK;
}

ActionErr ActionImplementDataConvert::convertFile() {
    const auto r = parameterOf<ActionInfo_CONVERT_FILE>();
    if (!r || !r->srcFilePath || !r->_parentFolderID) return failsafe();
    if (const ActionErr e =
            destinationFolder(*r, ActErr_FolderNotExist, QStringLiteral("filepath=") + *r->srcFilePath);
        e != ActErr_OK)
        return e;
    // Unlike a card or a receipt, a file that could not be copied ends the item here, before any
    // database entry is made.
    if (const ActionErr e = QVHCHandler::copyConvertFileToDst(*r); e != ActErr_OK) return e;
    QVHCHandler::registerConvertFileToDB(*r);
    // Asked for last, so recognition is never requested for a file whose copy or registration
    // failed.
    requestRecognition(*r, *r->srcFilePath);
    return ActErr_OK;
}

ActionErr ActionImplementDataConvert::convertReceipt() {
    const auto r = parameterOf<ActionInfo_CONVERT_RECEIPT>();
    if (!r || !r->srcEntity || !r->srcEntity->ReceiptID || !r->_parentFolderID || !r->_srcRootFolder)
        return failsafe();
    if (const ActionErr e =
            destinationFolder(*r, ActErr_DBFolderNotExist, QStringLiteral("fileName=") + r->filename());
        e != ActErr_OK)
        return e;
    if (QVHCHandler::copyReceiptFileToDst(*r) != ActErr_OK) {
        // The receipt goes in without images.
        r->registerImageType.reset();
        // Cleared along with the image type, so that the entry made below does not name images
        // that were not copied. The item still ends with ActErr_OK.
        r->dstFileUrls.clear();
    }
    QVHCHandler::registerReceiptToDB(*r);
    return ActErr_OK;
}

ActionErr ActionImplementDataConvert::checkFolderAllocation() {
    const auto r = parameterOf<ActionInfo_CHECK_FOLDER_ALLOCATION>();
    if (!r || !r->fetchFolderPath) return failsafe();
    // The answer goes into the record; ActErr_OK says only that the question was answered, not
    // that the folder is allocated.
    r->isAllocation = QVHCDBController::isAllocationFolder(*r->fetchFolderPath);
    return ActErr_OK;
}

ActionErr ActionImplementDataConvert::countFolderAllocation() {
    const auto r = parameterOf<ActionInfo_COUNT_FOLDER_ALLOCATION>();
    if (!r || !r->_srcRootFolder) return failsafe();
    // Without a home folder there is nothing to compare the source root with, so the step fails
    // before it writes either result.
    const auto home = DBController::getDazuFolderPath();
    if (!home) return ActErr_DBCoreDataError;
    r->folderRelation = int64_t(getFolderRelationShip(*home, *r->_srcRootFolder));
    r->count = QVHCDBController::countAllocationFolder();
    return ActErr_OK;
}

} // namespace qv::reg
