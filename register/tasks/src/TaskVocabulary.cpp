#include "TaskVocabulary.h"

#include "MessageValues.h"

#include <array>

namespace qv::reg {

namespace {

using TE = TaskError;
// Indexed by the action error's raw value. Part of the contract with the home application, including
// the rows that do not map to the code of the same name.
constexpr std::array<TaskError, kActionErrCount> kActionToTask = {
    TE::TskErr_OK,                             // OK
    TE::TskErr_OtherError,                     // CancelOK
    TE::TskErr_InvalidFile,                    // InvalidFile
    TE::TskErr_OutOfDisk,                      // OutOfDisk
    TE::TskErr_FileAccessError,                // FileAccessError
    TE::TskErr_FolderAccessError,              // FolderAccessError
    TE::TskErr_SameFolderName,                 // SameNameFolder
    TE::TskErr_OverMaxLength,                  // OverMaxLength
    TE::TskErr_InvalidFileName,                // InvalidFileName
    TE::TskErr_OtherError,                     // CancelError
    TE::TskErr_FileNotFound,                   // FileNotExist
    TE::TskErr_FolderNotFound,                 // FolderNotExist
    TE::TskErr_DBProcess,                      // DBFileNotExist
    TE::TskErr_DBProcess,                      // DBFolderNotExist
    TE::TskErr_InvalidParam,                   // InfoError
    TE::TskErr_FileAccessError,                // NoPermissionError
    TE::TskErr_FileAccessError,                // CorruptFileError
    TE::TskErr_FileAccessError,                // FileReadError
    TE::TskErr_FileAccessError,                // FileWriteError
    TE::TskErr_FileAccessError,                // FileLockingError
    TE::TskErr_OtherError,                     // IoUnknownError
    TE::TskErr_ThumbnailCreateFail,            // ThumbnailMakeFail
    TE::TskErr_OtherError,                     // NoNeedToOperate
    TE::TskErr_BookmarkError,                  // BookmarkMakeFail
    TE::TskErr_HardLinkError,                  // HardlinkMakeFail
    TE::TskErr_OtherError,                     // NoFileSuccessed
    TE::TskErr_InvalidFolder,                  // InvalidDesFolder
    TE::TskErr_DBProcess,                      // DBCoreDataError
    TE::TskErr_AllBlankPage,                   // 0Page
    TE::TskErr_OtherError,                     // NotDazuFolder
    TE::TskErr_OtherError,                     // OverMaxTagCount
    TE::TskErr_SameFileName,                   // SameNameFileExist
    TE::TskErr_SameTagExist,                   // DBSameTagExist
    TE::TskErr_FileNotFound,                   // AddUserAbort
    TE::TskErr_TitleOverLength,                // TitleOverLength
    TE::TskErr_OtherError,                     // FileNameSuccessionFail
    TE::TskErr_DazuFolder_Invalid,             // DazuFolder_Invalid
    TE::TskErr_DazuFolder_Exist,               // DazuFolder_Exist
    TE::TskErr_DazuFolder_Parent2Child,        // DazuFolder_Parent2Child
    TE::TskErr_DazuFolder_Child2Parent,        // DazuFolder_Child2Parent
    TE::TskErr_UserFolder_OverMaxCount,        // UserFolder_OverMaxCount
    TE::TskErr_SameFileName,                   // CaseSensitiveError
    TE::TskErr_OtherError,                     // ChangeRootMoveTrashError
    TE::TskErr_AccessError_LocalFile,          // AccessError_LocalFile
    TE::TskErr_AccessError_LocalFileLast,      // AccessError_LocalFileLast
    TE::TskErr_AccessError_NetFile,            // AccessError_NetFile
    TE::TskErr_AccessError_NetFileLast,        // AccessError_NetFileLast
    TE::TskErr_AccessError_LocalFolder,        // AccessError_LocalFolder
    TE::TskErr_AccessError_NetFolder,          // AccessError_NetFolder
    TE::TskErr_OtherError,                     // PauseOK
    TE::TskErr_OtherError,                     // AI_Failed
    TE::TskErr_BadZipFile,                     // JSONDATA
    TE::TskErr_BadZipFile,                     // ZIP_FailedOpenZipFile
    TE::TskErr_OtherError,                     // ZIP_FailedZipFile
    TE::TskErr_BadZipFile,                     // UNZIP_FailedOpenZipFile
    TE::TskErr_OtherError,                     // UNZIP_FailedOpenFileInZip
    TE::TskErr_BadZipFile,                     // UNZIP_BadZipFile
    TE::TskErr_OtherError,                     // UNZIP_BadPassWord
    TE::TskErr_ImportDiskFull,                 // ImportDiskFull
    TE::TskErr_ImportInvoiceError,             // ImportInvoiceError
    TE::TskErr_DataSyncError,                  // DataSyncError
    TE::TskErr_DataSyncEnvironmentErr,         // DataSyncEnvironmentErr
    TE::TskErr_DataSyncRemoveErr,              // DataSyncRemoveErr
    TE::TskErr_DataSyncDownLoadErr,            // DataSyncDownLoadErr
    TE::TskErr_DataSyncReleaseErr,             // DataSyncReleaseErr
    TE::TskErr_NetworkErr,                     // NetworkErr
    TE::TskErr_DataSyncUpLoadErr,              // DataSyncUpLoadErr
    TE::TskErr_OverSizeErr,                    // OverSizeErr
    TE::TskErr_OtherError,                     // DataSyncUnknowErr
    TE::TskErr_DataSyncFileNotExistErr,        // DataSyncFileNotExistErr
    TE::TskErr_DataSyncRefreshTokenInvalidErr, // DataSyncRefreshTokenInvalidErr
    TE::TskErr_DataSyncStorageChangeErr,       // DataSyncStorageChangeErr
    TE::TskErr_DataSyncStorageUnbindErr,       // DataSyncStorageUnbindErr
    TE::TskErr_DataSyncDownLoadNoFileErr,      // DataSyncDownLoadNoFileErr
    TE::TskErr_DataSyncDownLoadFileUpdateErr,  // DataSyncDownLoadFileUpdateErr
    TE::TskErr_DataSyncReleaseFolderErr,       // DataSyncReleaseFolderErr
    TE::TskErr_DataSyncRemoveUnknowErr,        // DataSyncRemoveUnknowErr
};

} // namespace

std::optional<TaskType> taskTypeFromRaw(int64_t raw) {
    return enumInRange<TaskType>(raw, 0, 10);
}
std::optional<HandleObjType> handleObjTypeFromRaw(int64_t raw) {
    return enumInRange<HandleObjType>(raw, 0, 4);
}
std::optional<TAMARACKResType> tamarackResTypeFromRaw(int64_t raw) {
    return enumInRange<TAMARACKResType>(raw, 1, 2);
}
std::optional<QVHCfileExtension> fileExtensionFromRaw(int64_t raw) {
    return enumInRange<QVHCfileExtension>(raw, 0, 4);
}
std::optional<TaskError> taskErrorFromRaw(int64_t raw) {
    if ((raw >= 0 && raw <= 49) || (raw >= 200 && raw <= 216) || (raw >= 300 && raw <= 302) || raw == 305)
        return static_cast<TaskError>(raw);
    return std::nullopt;
}
std::optional<ActionErr> actionErrFromRaw(int64_t raw) {
    return enumInRange<ActionErr>(raw, 0, kActionErrCount - 1);
}
std::optional<FileActionType> fileActionTypeFromRaw(int64_t raw) {
    return enumInRange<FileActionType>(raw, -1, 35);
}
std::optional<FolderActionType> folderActionTypeFromRaw(int64_t raw) {
    return enumInRange<FolderActionType>(raw, -1, 26);
}
std::optional<LabelActionType> labelActionTypeFromRaw(int64_t raw) {
    return enumInRange<LabelActionType>(raw, -1, 5);
}
std::optional<TrashActionType> trashActionTypeFromRaw(int64_t raw) {
    return enumInRange<TrashActionType>(raw, -1, 2);
}
std::optional<DataSyncActionType> dataSyncActionTypeFromRaw(int64_t raw) {
    return enumInRange<DataSyncActionType>(raw, -1, 11);
}

TaskError convertActionErrorToTaskError(ActionErr actionErrorCode) {
    const int64_t i = raw(actionErrorCode);
    if (i < 0 || i >= kActionErrCount) return TaskError::TskErr_OtherError;
    return kActionToTask[size_t(i)];
}

} // namespace qv::reg
