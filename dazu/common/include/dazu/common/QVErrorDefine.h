#pragma once

// The home application's task error and confirmation codes. The registration engine answers each
// request with one of these numbers; errorCodeFromRaw() turns the number into a code and
// errorString() gives the message the alert shows, looked up afresh each time in the application's
// string table, so it follows the current language.
//
// Codes 0 to 140 are their position in the list; the data-sync codes are 200 to 216. No other
// number is a code.

#include "QuvindraXPCFrw/QVXPCTaskErrors.h"

#include <QHashFunctions>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace qv::dazu {

enum class QVHErrorCode : int {
    QV_TASK_ERRORS_GENERAL(QV_TASK_ERROR_ENUMERATOR) TskErr_InvalidEnviroment = 47,
    TskErr_ImageProcess = 48,
    Confirm_DeleteFileNotInDirectoryView = 49,
    Confirm_DeleteFileInNetWork = 50,
    Confirm_DeleteFileInTrash = 51,
    Confirm_DeleteFileInQcloud = 52,
    QVHErr_QCloud_MultiTypeFileHandle = 53,
    QVHErr_QCloud_SelectedFolderPathOver1024 = 54,
    TskErr_FailedToOpenFile = 55,
    QVH_Meta_IsEditMetaSave = 56,
    QVH_Meta_receipt_checkimport = 57,
    QVH_Meta_card_checkimport = 58,
    QVH_InvalidURL = 59,
    QVH_InvalidEmail = 60,
    QVH_UI_OtherError = 61,
    QVH_Cloud_Error = 62,
    QVH_Cloud_NoScanHistory = 63,
    QVHError_Cloud_NotSurpportSearchPDF = 64,
    QVHError_Cloud_NotEnableRename = 65,
    QVHError_Cloud_NotPDF = 66,
    QVHError_Cloud_SettingNotSurpportPDFSearch = 67,
    QVHError_Cloud_AllServiceIsNone = 68,
    QVViewerNotExists = 69,
    fileAccess = 70,
    launchQVViewerApp = 71,
    savePageMergeResult = 72,
    QVHJpegCollectionEditorNotExists = 73,
    QVHErrorFileAcess = 74,
    launchQVHJpegCollectionEditorAPP = 75,
    saveJpegCollectionEditResult = 76,
    ArchiveBrowserNotExists = 77,
    launchArchiveBrowserAPP = 78,
    saveArchiveBrowserResult = 79,
    CurveMendNotExists = 80,
    launchCurveMendAPP = 81,
    saveCurveMendResult = 82,
    QVH_WebBrowserNotExist = 83,
    QVH_MailAppNotExist = 84,
    QVH_MapAppNotExist = 85,
    QVHError_Cloud_PromptLogin = 86,
    QVHError_FirmUpdate_Plist_NotExist = 87,
    QVHError_Cloud_Common_401 = 88,
    QVHError_Cloud_CommonNetwork_196609 = 89,
    QVHError_Cloud_CommonTimeOut_196610 = 90,
    QVHError_Cloud_Common_66564 = 91,
    QVHError_Cloud_Common_66578 = 92,
    QVHError_Cloud_SaveFile_Get400 = 93,
    QVHError_Cloud_SaveFile_Get404 = 94,
    QVHError_Cloud_SaveFile_Get500 = 95,
    QVHError_Cloud_SaveFile_Set404 = 96,
    QVHError_Cloud_SaveFile_Set500 = 97,
    QVHError_Cloud_LoadFile_400 = 98,
    QVHError_Cloud_LoadFile_500 = 99,
    QVHError_Cloud_DeleteFile_404 = 100,
    QVHError_Cloud_DeleteFile_500 = 101,
    QVHError_Cloud_RenameFile_400 = 102,
    QVHError_Cloud_RenameFile_403 = 103,
    QVHError_Cloud_RenameFile_404 = 104,
    QVHError_Cloud_RenameFile_406 = 105,
    QVHError_Cloud_RenameFile_409 = 106,
    QVHError_Cloud_RenameFile_410 = 107,
    QVHError_Cloud_RenameFile_500 = 108,
    QVHError_Cloud_RenameFile_510 = 109,
    QVHError_Cloud_DoctypeChange_Get404 = 110,
    QVHError_Cloud_DoctypeChange_Get500 = 111,
    QVHError_Cloud_DoctypeChange_Change400 = 112,
    QVHError_Cloud_DoctypeChange_Change403 = 113,
    QVHError_Cloud_DoctypeChange_Change404 = 114,
    QVHError_Cloud_DoctypeChange_Change412 = 115,
    QVHError_Cloud_DoctypeChange_Change500 = 116,
    QVHError_Cloud_SearchablePDF_400 = 117,
    QVHError_Cloud_SearchablePDF_403 = 118,
    QVHError_Cloud_SearchablePDF_404 = 119,
    QVHError_Cloud_SearchablePDF_412 = 120,
    QVHError_Cloud_SearchablePDF_500 = 121,
    QVHError_Cloud_ReleaseSave_400 = 122,
    QVHError_Cloud_ReleaseSave_403 = 123,
    QVHError_Cloud_ReleaseSave_404 = 124,
    QVHError_Cloud_ReleaseSave_412 = 125,
    QVHError_Cloud_ReleaseSave_500 = 126,
    QVHError_Cloud_GetCardMetaInfo_500 = 127,
    QVHError_Cloud_SetCardMetaInfo_400 = 128,
    QVHError_Cloud_SetCardMetaInfo_404 = 129,
    QVHError_Cloud_SetCardMetaInfo_500 = 130,
    QVHError_Cloud_GetReceiptMetaInfo_500 = 131,
    QVHError_Cloud_SetReceiptMetaInfo_400 = 132,
    QVHError_Cloud_SetReceiptMetaInfo_404 = 133,
    QVHError_Cloud_SetReceiptMetaInfo_500 = 134,
    QVHError_Scan_Edit_Failed = 135,
    QVHError_Edit_Failed_AfterScan = 136,
    dataSyncedFileDelete = 137,
    Confirm_DeleteFileNotInDirectoryView_ForSynced = 138,
    Confirm_DeleteFileInNetWork_ForSynced = 139,
    TskErr_DataSyncUpdateErr = 140,
    QV_TASK_ERRORS_DATASYNC(QV_TASK_ERROR_ENUMERATOR)
};

// Every code, in declaration order.
const QList<QVHErrorCode>& allErrorCodes();
// The code of a number; none for a negative number, 141 to 199 and above 216.
std::optional<QVHErrorCode> errorCodeFromRaw(qint64 rawValue);
inline int rawValue(QVHErrorCode code) {
    return static_cast<int>(code);
}
// The code's name as declared ("TskErr_DBProcess").
QString errorCodeName(QVHErrorCode code);
// The code's message key in the string table; empty for the codes without a message.
QString errorMessageKey(QVHErrorCode code);
// The localised message: the text of the key (the key itself when the table lacks it), empty for the
// codes without a key. The two confirmations for synced files add the synced-delete text on a line
// of its own; the refresh-token message names the storage account.
QString errorString(QVHErrorCode code);
// The sentence an alert shows for an error number an engine answered: the code's message, or, for a
// number that is no code or a code without a message, "The operation could not be completed (code
// N).", which is logged. Never empty: every place that shows an engine's error takes its text here.
QString engineErrorText(qint64 rawValue);

// Key of the cloud information that names the storage account of the data sync.
inline constexpr char kDataSyncAccountInfoKey[] = "DataSyncAccountInfo";
// Reads one value of the cloud information (none when the store cannot be read or lacks the key).
// The standard reader is the suite's cloud-information store; tests replace it.
std::function<std::optional<QVariant>(const QString& key)>& qcloudInfoReader();
// The cloud information file: "<preferences>/jp.co.quelt.QuvindraDazuQCloudInfo.plist".
QString qcloudInfoPlistPath();

inline size_t qHash(QVHErrorCode code, size_t seed = 0) noexcept {
    return ::qHash(rawValue(code), seed);
}

} // namespace qv::dazu

namespace qv::dazu {
// The platform's text format for string arguments: each "%@" takes the next argument ("%%" is a
// percent sign). Arguments are put in once and never read as a format themselves.
QString formatWithArguments(const QString& format, const QStringList& arguments);
} // namespace qv::dazu
