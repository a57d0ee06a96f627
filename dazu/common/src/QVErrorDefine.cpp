/*
 * Turns error codes into names, message keys and finished user texts, driven by the table kCodes.
 * A raw number enters at engineErrorText() and becomes a code in errorCodeFromRaw() if its range
 * allows; errorString() then finds the row and has its key localized. If that yields no text, a
 * general message carrying the number is given instead. The words come from routesLocalizer() and
 * the account name from the replaceable qcloudInfoReader(), both asked anew for each text.
 */
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/Routes/MainWindowQueries.h"

#include "QVLog/QVLog.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"

namespace qv::dazu {

namespace {

using C = QVHErrorCode;

// Ties a code to its fixed texts. The pointers refer to string literals, so a row owns nothing and
// can be copied freely.
struct CodeRow {
    C code;
    // The enumerator's spelling as plain text, kept by hand: renaming an enumerator does not
    // change it here.
    const char* name;
    const char* key; // null: the code has no message
};

// The source for rowOf() and allErrorCodes(). A new code needs a row here, and its number must
// also lie in the ranges of errorCodeFromRaw(), or it cannot be reached from a raw number. The key
// cannot be derived from the name: QVHError_Cloud_SaveFile_Get400, _Get404 and _Get500 share
// IDS_ERR_Cloud_SaveFile_GetData, and TskErr_ContentFileNotFound uses IDS_Error_LocalFileNotExist.
// The order of the rows shows in allErrorCodes().
constexpr CodeRow kCodes[] = {
    {C::TskErr_OK, "TskErr_OK", nullptr},
    {C::TskErr_InvalidParam, "TskErr_InvalidParam", "IDS_Error_TskErr_InvalidParam"},
    {C::TskErr_OutOfDisk, "TskErr_OutOfDisk", "IDS_Error_TskErr_OutOfDisk"},
    {C::TskErr_FileAccessError, "TskErr_FileAccessError", "IDS_Error_TskErr_FileAccessError"},
    {C::TskErr_FolderAccessError, "TskErr_FolderAccessError", "IDS_Error_TskErr_FolderAccessError"},
    {C::TskErr_SameFolderName, "TskErr_SameFolderName", "IDS_Error_TskErr_SameFolderName"},
    {C::TskErr_OverMaxLength, "TskErr_OverMaxLength", "IDS_Error_TskErr_OverMaxLength"},
    {C::TskErr_InvalidFileName, "TskErr_InvalidFileName", "IDS_Error_TskErr_InvalidFileName"},
    {C::TskErr_FileNotFound, "TskErr_FileNotFound", "IDS_Error_TskErr_FileNotFound"},
    {C::TskErr_FolderNotFound, "TskErr_FolderNotFound", "IDS_Error_TskErr_FolderNotFound"},
    {C::TskErr_DBProcess, "TskErr_DBProcess", "IDS_Error_TskErr_DBProcess"},
    {C::TskErr_BookmarkError, "TskErr_BookmarkError", "IDS_Error_TskErr_BookmarkError"},
    {C::TskErr_HardLinkError, "TskErr_HardLinkError", "IDS_Error_TskErr_HardLinkError"},
    {C::TskErr_ThumbnailCreateFail, "TskErr_ThumbnailCreateFail", "IDS_Error_TskErr_ThumbnailCreateFail"},
    {C::TskErr_DazuFolder_Invalid, "TskErr_DazuFolder_Invalid", "IDS_Error_TskErr_DazuFolder_Invalid"},
    {C::TskErr_DazuFolder_Exist, "TskErr_DazuFolder_Exist", "IDS_Error_TskErr_DazuFolder_Exist"},
    {C::TskErr_DazuFolder_NotFound, "TskErr_DazuFolder_NotFound", "IDS_Error_TskErr_DazuFolder_NotFound"},
    {C::TskErr_DazuFolder_Parent2Child, "TskErr_DazuFolder_Parent2Child",
     "IDS_Error_TskErr_DazuFolder_Parent2Child"},
    {C::TskErr_UserFolder_Invalid, "TskErr_UserFolder_Invalid", "IDS_Error_TskErr_UserFolder_Invalid"},
    {C::TskErr_UserFolder_Exist, "TskErr_UserFolder_Exist", "IDS_Error_TskErr_UserFolder_Exist"},
    {C::TskErr_UserFolder_NotFound, "TskErr_UserFolder_NotFound", "IDS_Error_TskErr_UserFolder_NotFound"},
    {C::TskErr_UserFolder_OverMaxCount, "TskErr_UserFolder_OverMaxCount",
     "IDS_Error_TskErr_UserFolder_OverMaxCount"},
    {C::TskErr_ContentFileNotFound, "TskErr_ContentFileNotFound", "IDS_Error_LocalFileNotExist"},
    {C::TskErr_NoHandleObject, "TskErr_NoHandleObject", "IDS_Error_TskErr_NoHandleObject"},
    {C::TskErr_AllBlankPage, "TskErr_AllBlankPage", "IDS_Error_TskErr_AllBlankPage"},
    {C::TskErr_OverMaxTagCount, "TskErr_OverMaxTagCount", "IDS_Error_TskErr_OverMaxTagCount"},
    {C::TskErr_OverMaxFileCount, "TskErr_OverMaxFileCount", "IDS_Error_TskErr_OverMaxFileCount"},
    {C::TskErr_OverMaxTotalFileSize, "TskErr_OverMaxTotalFileSize", "IDS_Error_TskErr_OverMaxTotalFileSize"},
    {C::TskErr_OtherError, "TskErr_OtherError", "IDS_Error_TskErr_OtherError"},
    {C::TskErr_SameTagExist, "TskErr_SameTagExist", "IDS_Error_TskErr_SameTagExist"},
    {C::TskErr_TitleOverLength, "TskErr_TitleOverLength", "IDS_Error_TskErr_TitleOverLength"},
    {C::TskErr_SameFileName, "TskErr_SameFileName", "IDS_Error_TskErr_SameFileName"},
    {C::TskErr_InvalidFile, "TskErr_InvalidFile", "IDS_Error_InvalidFile"},
    {C::TskErr_InvalidFolder, "TskErr_InvalidFolder", "IDS_Error_InvalidFolder"},
    {C::TskErr_InvalidContent, "TskErr_InvalidContent", "IDS_Error_InvalidContent"},
    {C::TskErr_LaunchExtAppError, "TskErr_LaunchExtAppError", "IDS_Error_TskErr_LaunchExtAppError"},
    {C::TskErr_ExportExtAppError, "TskErr_ExportExtAppError", "IDS_Error_TskErr_ExportExtAppError"},
    {C::TskErr_DazuFolder_Child2Parent, "TskErr_DazuFolder_Child2Parent",
     "IDS_Error_TskErr_DazuFolder_Child2Parent"},
    {C::TskErr_LaunchExtAppNoExist, "TskErr_LaunchExtAppNoExist", "IDS_Error_TskErr_LaunchExtAppNoExist"},
    {C::TskErr_AccessError_LocalFile, "TskErr_AccessError_LocalFile", "IDS_Error_LocalFileNotExist"},
    {C::TskErr_AccessError_LocalFileLast, "TskErr_AccessError_LocalFileLast", "IDS_Error_LocalFileNotExist"},
    {C::TskErr_AccessError_NetFile, "TskErr_AccessError_NetFile", "IDS_Error_TskErr_AccessError_NetFolder"},
    {C::TskErr_AccessError_NetFileLast, "TskErr_AccessError_NetFileLast",
     "IDS_Error_TskErr_AccessError_NetFolder"},
    {C::TskErr_AccessError_LocalFolder, "TskErr_AccessError_LocalFolder",
     "IDS_Error_TskErr_AccessError_LocalFolder"},
    {C::TskErr_AccessError_NetFolder, "TskErr_AccessError_NetFolder",
     "IDS_Error_TskErr_AccessError_NetFolder"},
    {C::TskErr_BadZipFile, "TskErr_BadZipFile", "IDS_UserData_ImExport_Decompression_Error_Message"},
    {C::TskErr_ImportDiskFull, "TskErr_ImportDiskFull", "IDS_UserData_ImExport_ImportDiskFull_Error_Message"},
    {C::TskErr_InvalidEnviroment, "TskErr_InvalidEnviroment", "IDS_Error_Invalid_Enviroment"},
    {C::TskErr_ImageProcess, "TskErr_ImageProcess", "IDS_Error_ImageProcess"},
    {C::Confirm_DeleteFileNotInDirectoryView, "Confirm_DeleteFileNotInDirectoryView",
     "IDS_Confirm_DeleteFileNotInDirectory"},
    {C::Confirm_DeleteFileInNetWork, "Confirm_DeleteFileInNetWork", "IDS_Confirm_DeleteFileInNetWork"},
    {C::Confirm_DeleteFileInTrash, "Confirm_DeleteFileInTrash", "IDS_Confirm_DeleteFileInTrash"},
    {C::Confirm_DeleteFileInQcloud, "Confirm_DeleteFileInQcloud", "IDS_QCloud_Confirm_DeleteFileInQcloud"},
    {C::QVHErr_QCloud_MultiTypeFileHandle, "QVHErr_QCloud_MultiTypeFileHandle",
     "IDS_QCloud_Err_MultiTypeFileHandle"},
    {C::QVHErr_QCloud_SelectedFolderPathOver1024, "QVHErr_QCloud_SelectedFolderPathOver1024",
     "IDS_QCloud_Err_SelectedFolderPathOver1024"},
    {C::TskErr_FailedToOpenFile, "TskErr_FailedToOpenFile", "IDS_Error_FailedToOpenFile"},
    {C::QVH_Meta_IsEditMetaSave, "QVH_Meta_IsEditMetaSave", "IDS_Error_Meta_IsEditMetaSave"},
    {C::QVH_Meta_receipt_checkimport, "QVH_Meta_receipt_checkimport", "IDS_Error_Meta_receipt_checkimport"},
    {C::QVH_Meta_card_checkimport, "QVH_Meta_card_checkimport", "IDS_Error_Meta_card_checkimport"},
    {C::QVH_InvalidURL, "QVH_InvalidURL", "IDS_Error_InvalidURL"},
    {C::QVH_InvalidEmail, "QVH_InvalidEmail", "IDS_Error_InvalidEmail"},
    {C::QVH_UI_OtherError, "QVH_UI_OtherError", "IDS_UI_OtherError"},
    {C::QVH_Cloud_Error, "QVH_Cloud_Error", "IDS_Error_Cloud_Error"},
    {C::QVH_Cloud_NoScanHistory, "QVH_Cloud_NoScanHistory", "IDS_Error_Cloud_NoScanHistory"},
    {C::QVHError_Cloud_NotSurpportSearchPDF, "QVHError_Cloud_NotSurpportSearchPDF",
     "IDS_Error_Cloud_NotSurpportSearchPDF"},
    {C::QVHError_Cloud_NotEnableRename, "QVHError_Cloud_NotEnableRename", "IDS_Error_Cloud_NotEnableRename"},
    {C::QVHError_Cloud_NotPDF, "QVHError_Cloud_NotPDF", "IDS_Error_Cloud_NotPDF"},
    {C::QVHError_Cloud_SettingNotSurpportPDFSearch, "QVHError_Cloud_SettingNotSurpportPDFSearch",
     "IDS_Error_Cloud_SettingNotSurpportPDFSearch"},
    {C::QVHError_Cloud_AllServiceIsNone, "QVHError_Cloud_AllServiceIsNone",
     "IDS_Error_Cloud_AllServiceIsNone"},
    {C::QVViewerNotExists, "QVViewerNotExists", "IDS_ERR_AppNotExists_QVViewer"},
    {C::fileAccess, "fileAccess", "IDS_ERR_FileAccess"},
    {C::launchQVViewerApp, "launchQVViewerApp", "IDS_ERR_LaunchApp_QVViewer"},
    {C::savePageMergeResult, "savePageMergeResult", "IDS_ERR_Save_MergeResult"},
    {C::QVHJpegCollectionEditorNotExists, "QVHJpegCollectionEditorNotExists",
     "IDS_ERR_AppNotExists_JpegCollectionEditor"},
    {C::QVHErrorFileAcess, "QVHErrorFileAcess", "IDS_ERR_JpegCollection_Edit_FileAccess"},
    {C::launchQVHJpegCollectionEditorAPP, "launchQVHJpegCollectionEditorAPP",
     "IDS_ERR_LaunchApp_JpegCollectionEditor"},
    {C::saveJpegCollectionEditResult, "saveJpegCollectionEditResult", "IDS_ERR_Save_JpegCollectionResult"},
    {C::ArchiveBrowserNotExists, "ArchiveBrowserNotExists", "IDS_ERR_AppNotExists_ArchiveBrowser"},
    {C::launchArchiveBrowserAPP, "launchArchiveBrowserAPP", "IDS_ERR_LaunchApp_ArchiveBrowser"},
    {C::saveArchiveBrowserResult, "saveArchiveBrowserResult", "IDS_ERR_Save_ArchiveBrowserResult"},
    {C::CurveMendNotExists, "CurveMendNotExists", "IDS_ERR_AppNotExists_CurveMend"},
    {C::launchCurveMendAPP, "launchCurveMendAPP", "IDS_ERR_LaunchApp_CurveMend"},
    {C::saveCurveMendResult, "saveCurveMendResult", "IDS_ERR_Save_CurveMendResult"},
    {C::QVH_WebBrowserNotExist, "QVH_WebBrowserNotExist", "IDS_ERR_WebBrowserNotExist"},
    {C::QVH_MailAppNotExist, "QVH_MailAppNotExist", "IDS_ERR_MailAppNotExist"},
    {C::QVH_MapAppNotExist, "QVH_MapAppNotExist", "IDS_ERR_MapAppNotExist"},
    {C::QVHError_Cloud_PromptLogin, "QVHError_Cloud_PromptLogin", "IDS_ERR_Cloud_PromptLogin"},
    {C::QVHError_FirmUpdate_Plist_NotExist, "QVHError_FirmUpdate_Plist_NotExist",
     "IDS_ERR_FirmUpdate_Plist_NotExist"},
    {C::QVHError_Cloud_Common_401, "QVHError_Cloud_Common_401", "IDS_ERR_Cloud_Common_401"},
    {C::QVHError_Cloud_CommonNetwork_196609, "QVHError_Cloud_CommonNetwork_196609",
     "IDS_ERR_Cloud_CommonNetwork_196609"},
    {C::QVHError_Cloud_CommonTimeOut_196610, "QVHError_Cloud_CommonTimeOut_196610",
     "IDS_ERR_Cloud_CommonTimeOut_196610"},
    {C::QVHError_Cloud_Common_66564, "QVHError_Cloud_Common_66564", "IDS_ERR_Cloud_Common_66564"},
    {C::QVHError_Cloud_Common_66578, "QVHError_Cloud_Common_66578", "IDS_ERR_Cloud_Common_66578"},
    {C::QVHError_Cloud_SaveFile_Get400, "QVHError_Cloud_SaveFile_Get400", "IDS_ERR_Cloud_SaveFile_GetData"},
    {C::QVHError_Cloud_SaveFile_Get404, "QVHError_Cloud_SaveFile_Get404", "IDS_ERR_Cloud_SaveFile_GetData"},
    {C::QVHError_Cloud_SaveFile_Get500, "QVHError_Cloud_SaveFile_Get500", "IDS_ERR_Cloud_SaveFile_GetData"},
    {C::QVHError_Cloud_SaveFile_Set404, "QVHError_Cloud_SaveFile_Set404", "IDS_ERR_Cloud_SaveFile_SetData"},
    {C::QVHError_Cloud_SaveFile_Set500, "QVHError_Cloud_SaveFile_Set500", "IDS_ERR_Cloud_SaveFile_SetData"},
    {C::QVHError_Cloud_LoadFile_400, "QVHError_Cloud_LoadFile_400", "IDS_ERR_Cloud_LoadFile"},
    {C::QVHError_Cloud_LoadFile_500, "QVHError_Cloud_LoadFile_500", "IDS_ERR_Cloud_LoadFile"},
    {C::QVHError_Cloud_DeleteFile_404, "QVHError_Cloud_DeleteFile_404", "IDS_ERR_Cloud_DeleteFile"},
    {C::QVHError_Cloud_DeleteFile_500, "QVHError_Cloud_DeleteFile_500", "IDS_ERR_Cloud_DeleteFile"},
    {C::QVHError_Cloud_RenameFile_400, "QVHError_Cloud_RenameFile_400", "IDS_ERR_Cloud_RenameFile_400"},
    {C::QVHError_Cloud_RenameFile_403, "QVHError_Cloud_RenameFile_403", "IDS_ERR_Cloud_RenameFile_403"},
    {C::QVHError_Cloud_RenameFile_404, "QVHError_Cloud_RenameFile_404", "IDS_ERR_Cloud_RenameFile_404"},
    {C::QVHError_Cloud_RenameFile_406, "QVHError_Cloud_RenameFile_406", "IDS_ERR_Cloud_RenameFile_406"},
    {C::QVHError_Cloud_RenameFile_409, "QVHError_Cloud_RenameFile_409", "IDS_ERR_Cloud_RenameFile_409"},
    {C::QVHError_Cloud_RenameFile_410, "QVHError_Cloud_RenameFile_410", "IDS_ERR_Cloud_RenameFile_410"},
    {C::QVHError_Cloud_RenameFile_500, "QVHError_Cloud_RenameFile_500", "IDS_ERR_Cloud_RenameFile_500"},
    {C::QVHError_Cloud_RenameFile_510, "QVHError_Cloud_RenameFile_510", "IDS_ERR_Cloud_RenameFile_510"},
    {C::QVHError_Cloud_DoctypeChange_Get404, "QVHError_Cloud_DoctypeChange_Get404",
     "IDS_ERR_Cloud_DoctypeChange_GetData"},
    {C::QVHError_Cloud_DoctypeChange_Get500, "QVHError_Cloud_DoctypeChange_Get500",
     "IDS_ERR_Cloud_DoctypeChange_GetData"},
    {C::QVHError_Cloud_DoctypeChange_Change400, "QVHError_Cloud_DoctypeChange_Change400",
     "IDS_ERR_Cloud_DoctypeChange_Change400"},
    {C::QVHError_Cloud_DoctypeChange_Change403, "QVHError_Cloud_DoctypeChange_Change403",
     "IDS_ERR_Cloud_DoctypeChange_Change403"},
    {C::QVHError_Cloud_DoctypeChange_Change404, "QVHError_Cloud_DoctypeChange_Change404",
     "IDS_ERR_Cloud_DoctypeChange_Change404"},
    {C::QVHError_Cloud_DoctypeChange_Change412, "QVHError_Cloud_DoctypeChange_Change412",
     "IDS_ERR_Cloud_DoctypeChange_Change412"},
    {C::QVHError_Cloud_DoctypeChange_Change500, "QVHError_Cloud_DoctypeChange_Change500",
     "IDS_ERR_Cloud_DoctypeChange_Change500"},
    {C::QVHError_Cloud_SearchablePDF_400, "QVHError_Cloud_SearchablePDF_400",
     "IDS_ERR_Cloud_SearchablePDF_400"},
    {C::QVHError_Cloud_SearchablePDF_403, "QVHError_Cloud_SearchablePDF_403",
     "IDS_ERR_Cloud_SearchablePDF_403"},
    {C::QVHError_Cloud_SearchablePDF_404, "QVHError_Cloud_SearchablePDF_404",
     "IDS_ERR_Cloud_SearchablePDF_404"},
    {C::QVHError_Cloud_SearchablePDF_412, "QVHError_Cloud_SearchablePDF_412",
     "IDS_ERR_Cloud_SearchablePDF_412"},
    {C::QVHError_Cloud_SearchablePDF_500, "QVHError_Cloud_SearchablePDF_500",
     "IDS_ERR_Cloud_SearchablePDF_500"},
    {C::QVHError_Cloud_ReleaseSave_400, "QVHError_Cloud_ReleaseSave_400", "IDS_ERR_Cloud_ReleaseSave_400"},
    {C::QVHError_Cloud_ReleaseSave_403, "QVHError_Cloud_ReleaseSave_403", "IDS_ERR_Cloud_ReleaseSave_403"},
    {C::QVHError_Cloud_ReleaseSave_404, "QVHError_Cloud_ReleaseSave_404", "IDS_ERR_Cloud_ReleaseSave_404"},
    {C::QVHError_Cloud_ReleaseSave_412, "QVHError_Cloud_ReleaseSave_412", "IDS_ERR_Cloud_ReleaseSave_412"},
    {C::QVHError_Cloud_ReleaseSave_500, "QVHError_Cloud_ReleaseSave_500", "IDS_ERR_Cloud_ReleaseSave_500"},
    {C::QVHError_Cloud_GetCardMetaInfo_500, "QVHError_Cloud_GetCardMetaInfo_500",
     "IDS_ERR_Cloud_GetCardMetaInfo_500"},
    {C::QVHError_Cloud_SetCardMetaInfo_400, "QVHError_Cloud_SetCardMetaInfo_400",
     "IDS_ERR_Cloud_SetCardMetaInfo_400"},
    {C::QVHError_Cloud_SetCardMetaInfo_404, "QVHError_Cloud_SetCardMetaInfo_404",
     "IDS_ERR_Cloud_SetCardMetaInfo_404"},
    {C::QVHError_Cloud_SetCardMetaInfo_500, "QVHError_Cloud_SetCardMetaInfo_500",
     "IDS_ERR_Cloud_SetCardMetaInfo_500"},
    {C::QVHError_Cloud_GetReceiptMetaInfo_500, "QVHError_Cloud_GetReceiptMetaInfo_500",
     "IDS_ERR_Cloud_GetReceiptMetaInfo_500"},
    {C::QVHError_Cloud_SetReceiptMetaInfo_400, "QVHError_Cloud_SetReceiptMetaInfo_400",
     "IDS_ERR_Cloud_SetReceiptMetaInfo_400"},
    {C::QVHError_Cloud_SetReceiptMetaInfo_404, "QVHError_Cloud_SetReceiptMetaInfo_404",
     "IDS_ERR_Cloud_SetReceiptMetaInfo_404"},
    {C::QVHError_Cloud_SetReceiptMetaInfo_500, "QVHError_Cloud_SetReceiptMetaInfo_500",
     "IDS_ERR_Cloud_SetReceiptMetaInfo_500"},
    {C::QVHError_Scan_Edit_Failed, "QVHError_Scan_Edit_Failed", "IDS_Scan_Edit_Failed"},
    {C::QVHError_Edit_Failed_AfterScan, "QVHError_Edit_Failed_AfterScan", "IDS_Scan_Edit_Failed"},
    {C::dataSyncedFileDelete, "dataSyncedFileDelete", "IDS_DATASYNCED_FileDelete_Msg"},
    {C::Confirm_DeleteFileNotInDirectoryView_ForSynced, "Confirm_DeleteFileNotInDirectoryView_ForSynced",
     "IDS_Confirm_DeleteFileNotInDirectory"},
    {C::Confirm_DeleteFileInNetWork_ForSynced, "Confirm_DeleteFileInNetWork_ForSynced",
     "IDS_Confirm_DeleteFileInNetWork"},
    {C::TskErr_DataSyncUpdateErr, "TskErr_DataSyncUpdateErr", "IDS_DATASYNCED_RELOAD_ERROR_MSG"},
    {C::TskErr_DataSyncError, "TskErr_DataSyncError", nullptr},
    {C::TskErr_DataSyncEnvironmentErr, "TskErr_DataSyncEnvironmentErr", nullptr},
    {C::TskErr_DataSyncRemoveErr, "TskErr_DataSyncRemoveErr", nullptr},
    {C::TskErr_DataSyncDownLoadErr, "TskErr_DataSyncDownLoadErr", nullptr},
    {C::TskErr_DataSyncReleaseErr, "TskErr_DataSyncReleaseErr", nullptr},
    {C::TskErr_NetworkErr, "TskErr_NetworkErr", nullptr},
    {C::TskErr_DataSyncUpLoadErr, "TskErr_DataSyncUpLoadErr", nullptr},
    {C::TskErr_OverSizeErr, "TskErr_OverSizeErr", nullptr},
    {C::TskErr_DataSyncUnknowErr, "TskErr_DataSyncUnknowErr", nullptr},
    {C::TskErr_DataSyncFileNotExistErr, "TskErr_DataSyncFileNotExistErr", nullptr},
    {C::TskErr_DataSyncRefreshTokenInvalidErr, "TskErr_DataSyncRefreshTokenInvalidErr",
     "IDS_DATASYNCED_REFRESHTOKEN_ERROR_MSG"},
    {C::TskErr_DataSyncStorageChangeErr, "TskErr_DataSyncStorageChangeErr",
     "IDS_DATASYNCED_STORAGECHANGE_ERROR_MSG"},
    {C::TskErr_DataSyncStorageUnbindErr, "TskErr_DataSyncStorageUnbindErr",
     "IDS_DATASYNCED_STORAGECHANGE_ERROR_MSG"},
    {C::TskErr_DataSyncDownLoadNoFileErr, "TskErr_DataSyncDownLoadNoFileErr", nullptr},
    {C::TskErr_DataSyncDownLoadFileUpdateErr, "TskErr_DataSyncDownLoadFileUpdateErr", nullptr},
    {C::TskErr_DataSyncReleaseFolderErr, "TskErr_DataSyncReleaseFolderErr", nullptr},
    {C::TskErr_DataSyncRemoveUnknowErr, "TskErr_DataSyncRemoveUnknowErr",
     "IDS_DATASYNC_REMOVE_UNKNOW_ERROR_MSG"},
};

// Returns a pointer into the static table, valid for the whole run, or null for a code without a
// row. That null differs from a row whose key is null: the second still has a name. If two rows
// carried the same code, the first would win.
const CodeRow* rowOf(C code) {
    // Taken by reference, since the address of the matching element is handed out; a copy would be
    // gone on return.
    for (const CodeRow& row : kCodes)
        if (row.code == code) return &row;
    return nullptr;
}

// The callers rule out a null key beforehand or pass a literal. The localizer is asked on each
// call and nothing is kept, so a text follows whatever it answers at that moment.
QString localized(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

} // namespace

// Replaces the %@ markers by the arguments in turn and %% by one percent sign, in a single pass
// from left to right. "%@ of %@, 100%%" with 3 and 7 gives "3 of 7, 100%". The output is not
// scanned again, so an argument that itself contains %@ or %% arrives unchanged. Arguments left
// over are ignored.
QString formatWithArguments(const QString& format, const QStringList& arguments) {
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // The bound is checked before format[i + 1] is read, so a percent sign at the very end
        // falls through to the last branch and is copied.
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'@') {
            // Markers beyond the last argument become empty: "%@-%@" with the one argument x gives
            // "x-".
            out += next < arguments.size() ? arguments[next++] : QString();
            // Steps over the second character of the marker; the loop itself steps over the first.
            ++i;
        } else if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'%') {
            // Both signs are consumed together, so "%%@" comes out as the literal "%@" and takes
            // no argument.
            out += u'%';
            ++i;
        } else {
            // Other sequences stay as they are, so "%d" or "%1" comes out untouched.
            out += format[i];
        }
    }
    return out;
}

// Lists the codes in the order of the table. The caller gets a reference to one shared list, not a
// copy of its own.
const QList<QVHErrorCode>& allErrorCodes() {
    // The lambda runs once, at the first call, and C++ makes concurrent first calls wait for it;
    // later calls return the finished list.
    static const QList<QVHErrorCode> codes = [] {
        QList<QVHErrorCode> list;
        for (const CodeRow& row : kCodes)
            list.append(row.code);
        return list;
    }();
    return codes;
}

// Accepts a number by range, not by a look into kCodes, so a code returned here may still lack a
// message; engineErrorText() covers that with its fallback. For example 140 and 200 pass, whereas
// -1, 141, 199 and 217 give nullopt.
std::optional<QVHErrorCode> errorCodeFromRaw(qint64 raw) {
    // The range is tested on the 64-bit value before the cast. Casting first would cut off the
    // upper half, and 4294967301 (2^32 + 5) would pass for code 5.
    if ((raw >= 0 && raw <= 140) || (raw >= 200 && raw <= 216)) return C(int(raw));
    return std::nullopt;
}

// Empty for a code without a row. A code without a message still has its name, so TskErr_OK is
// answered here although errorString() has nothing for it.
QString errorCodeName(QVHErrorCode code) {
    const CodeRow* row = rowOf(code);
    return row ? QLatin1String(row->name) : QString();
}

// Empty in two cases that look alike to the caller: the code has no row, or its row has a null
// key. errorCodeName() tells them apart, as it is empty in the first case only.
QString errorMessageKey(QVHErrorCode code) {
    const CodeRow* row = rowOf(code);
    return row && row->key ? QLatin1String(row->key) : QString();
}

// Builds the whole user text, including the parts that some codes need beyond their key. An empty
// result means that there is no message to show, and engineErrorText() relies on that to pick its
// fallback.
QString errorString(QVHErrorCode code) {
    const CodeRow* row = rowOf(code);
    // Leaves before the localizer is asked, so row->key is not null in the cases below.
    if (!row || !row->key) return {};
    switch (code) {
    // These two share their keys with the codes of the same name without _ForSynced; the second
    // line added here is what sets their text apart.
    case C::Confirm_DeleteFileNotInDirectoryView_ForSynced:
    case C::Confirm_DeleteFileInNetWork_ForSynced:
        return localized(row->key) + u'\n' + localized("IDS_DATASYNCED_DeleteBtn_Msg");
    case C::TskErr_DataSyncRefreshTokenInvalidErr: {
        // Read at each call, so the text carries the account name that the reader gives at that
        // moment.
        const auto account = qcloudInfoReader()(QLatin1String(kDataSyncAccountInfoKey));
        // A value of another type is not converted: the number 42 leaves the name empty just as a
        // missing entry does, and the message appears with nothing in that place.
        const QString name =
            account && account->typeId() == QMetaType::QString ? account->toString() : QString();
        // The name goes in as an argument and is not joined to the format beforehand, so percent
        // signs in it are kept literally.
        return formatWithArguments(localized(row->key), {name});
    }
    default:
        // No formatting happens here: a %@ in one of these texts would be shown as it is.
        return localized(row->key);
    }
}

// Tries the code's own message first. The general text takes over in three cases: the number lies
// outside the ranges, as 150 does; the code has no row or a null key; or the localizer answered
// with an empty text.
QString engineErrorText(qint64 raw) {
    const auto code = errorCodeFromRaw(raw);
    if (code) {
        const QString text = errorString(*code);
        if (!text.isEmpty()) return text;
    }
    // `code` is still at hand to tell the reasons apart: the addition appears if the number was no
    // code at all. The cast gives the variadic call exactly the type that %lld expects.
    QVLOG_WARN("the error %lld has no message of its own%s.", static_cast<long long>(raw),
               code ? "" : ": it is no code of the table");
    // arg() fills a numbered marker such as %1, not the %@ that formatWithArguments() handles, so
    // the localized text has to contain %1 for the number to show.
    return localized("IDS_Error_UnknownCode").arg(raw);
}

// The path is optional at its source; a missing one becomes an empty string, so test the result
// before using it as a file path.
QString qcloudInfoPlistPath() {
    return qv::cloud::QVDazuQCloudUtil::qCloudInfoPlist_exist().path.value_or(QString());
}

// Returns the stored function by reference, so assigning to it replaces the source of the account
// data for errorString(). What is assigned must not be empty: errorString() calls it unchecked,
// and an empty std::function throws std::bad_function_call.
std::function<std::optional<QVariant>(const QString&)>& qcloudInfoReader() {
    // The default hands the key straight on to QVDazuQCloudUtil and keeps no answer. The variable
    // carries no lock, so a swap has to happen while no other thread builds a text.
    static std::function<std::optional<QVariant>(const QString&)> reader = [](const QString& key) {
        return qv::cloud::QVDazuQCloudUtil::getQCloudInfoPlist(key);
    };
    return reader;
}

} // namespace qv::dazu
