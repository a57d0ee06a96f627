#pragma once
// Result codes of the engine's file and store actions and of its tasks, and the errors its file
// layer raises. The raw values are sent on the bus and must not change.

#include <QString>

#include <cstdint>

namespace qv::reg {

enum ActionErr : int32_t {
    ActErr_OK = 0,
    ActErr_CancelOK = 1,
    ActErr_InvalidFile = 2,
    ActErr_OutOfDisk = 3,
    ActErr_FileAccessError = 4,
    ActErr_FolderAccessError = 5,
    ActErr_SameNameFolder = 6,
    ActErr_OverMaxLength = 7,
    ActErr_InvalidFileName = 8,
    ActErr_CancelError = 9,
    ActErr_FileNotExist = 10,
    ActErr_FolderNotExist = 11,
    ActErr_DBFileNotExist = 12,
    ActErr_DBFolderNotExist = 13,
    ActErr_InfoError = 14,
    ActErr_NoPermissionError = 15,
    ActErr_CorruptFileError = 16,
    ActErr_FileReadError = 17,
    ActErr_FileWriteError = 18,
    ActErr_FileLockingError = 19,
    ActErr_IoUnknownError = 20,
    ActErr_ThumbnailMakeFail = 21,
    ActErr_NoNeedToOperate = 22,
    ActErr_BookmarkMakeFail = 23,
    ActErr_HardlinkMakeFail = 24,
    ActErr_NoFileSuccessed = 25,
    ActErr_InvalidDesFolder = 26,
    ActErr_DBCoreDataError = 27,
    ActErr_0Page = 28,
    ActErr_NotDazuFolder = 29,
    ActErr_OverMaxTagCount = 30,
    ActErr_SameNameFileExist = 31,
    ActErr_DBSameTagExist = 32,
    ActErr_AddUserAbort = 33,
    ActErr_TitleOverLength = 34,
    ActErr_FileNameSuccessionFail = 35,
    ActErr_DazuFolder_Invalid = 36,
    ActErr_DazuFolder_Exist = 37,
    ActErr_DazuFolder_Parent2Child = 38,
    ActErr_DazuFolder_Child2Parent = 39,
    ActErr_UserFolder_OverMaxCount = 40,
    ActErr_CaseSensitiveError = 41,
    ActErr_ChangeRootMoveTrashError = 42,
    ActErr_AccessError_LocalFile = 43,
    ActErr_AccessError_LocalFileLast = 44,
    ActErr_AccessError_NetFile = 45,
    ActErr_AccessError_NetFileLast = 46,
    ActErr_AccessError_LocalFolder = 47,
    ActErr_AccessError_NetFolder = 48,
    ActErr_PauseOK = 49,
    ActErr_AI_Failed = 50,
    ActErr_JSONDATA = 51,
    ActErr_ZIP_FailedOpenZipFile = 52,
    ActErr_ZIP_FailedZipFile = 53,
    ActErr_UNZIP_FailedOpenZipFile = 54,
    ActErr_UNZIP_FailedOpenFileInZip = 55,
    ActErr_UNZIP_BadZipFile = 56,
    ActErr_UNZIP_BadPassWord = 57,
    ActErr_ImportDiskFull = 58,
    ActErr_ImportInvoiceError = 59,
    ActErr_DataSyncError = 60,
    ActErr_DataSyncEnvironmentErr = 61,
    ActErr_DataSyncRemoveErr = 62,
    ActErr_DataSyncDownLoadErr = 63,
    ActErr_DataSyncReleaseErr = 64,
    ActErr_NetworkErr = 65,
    ActErr_DataSyncUpLoadErr = 66,
    ActErr_OverSizeErr = 67,
    ActErr_DataSyncUnknowErr = 68,
    ActErr_DataSyncFileNotExistErr = 69,
    ActErr_DataSyncRefreshTokenInvalidErr = 70,
    ActErr_DataSyncStorageChangeErr = 71,
    ActErr_DataSyncStorageUnbindErr = 72,
    ActErr_DataSyncDownLoadNoFileErr = 73,
    ActErr_DataSyncDownLoadFileUpdateErr = 74,
    ActErr_DataSyncReleaseFolderErr = 75,
    ActErr_DataSyncRemoveUnknowErr = 76,
};

inline constexpr int32_t kActionErrCount = 77;

enum TaskError : int32_t {
    TskErr_OK = 0,
    TskErr_InvalidParam = 1,
    TskErr_OutOfDisk = 2,
    TskErr_FileAccessError = 3,
    TskErr_FolderAccessError = 4,
    TskErr_SameFolderName = 5,
    TskErr_OverMaxLength = 6,
    TskErr_InvalidFileName = 7,
    TskErr_FileNotFound = 8,
    TskErr_FolderNotFound = 9,
    TskErr_DBProcess = 10,
    TskErr_BookmarkError = 11,
    TskErr_HardLinkError = 12,
    TskErr_ThumbnailCreateFail = 13,
    TskErr_DazuFolder_Invalid = 14,
    TskErr_DazuFolder_Exist = 15,
    TskErr_DazuFolder_NotFound = 16,
    TskErr_DazuFolder_Parent2Child = 17,
    TskErr_UserFolder_Invalid = 18,
    TskErr_UserFolder_Exist = 19,
    TskErr_UserFolder_NotFound = 20,
    TskErr_UserFolder_OverMaxCount = 21,
    TskErr_ContentFileNotFound = 22,
    TskErr_NoHandleObject = 23,
    TskErr_AllBlankPage = 24,
    TskErr_OverMaxTagCount = 25,
    TskErr_OverMaxFileCount = 26,
    TskErr_OverMaxTotalFileSize = 27,
    TskErr_OtherError = 28,
    TskErr_SameTagExist = 29,
    TskErr_TitleOverLength = 30,
    TskErr_SameFileName = 31,
    TskErr_InvalidFile = 32,
    TskErr_InvalidFolder = 33,
    TskErr_InvalidContent = 34,
    TskErr_LaunchExtAppError = 35,
    TskErr_ExportExtAppError = 36,
    TskErr_DazuFolder_Child2Parent = 37,
    TskErr_LaunchExtAppNoExist = 38,
    TskErr_AccessError_LocalFile = 39,
    TskErr_AccessError_LocalFileLast = 40,
    TskErr_AccessError_NetFile = 41,
    TskErr_AccessError_NetFileLast = 42,
    TskErr_AccessError_LocalFolder = 43,
    TskErr_AccessError_NetFolder = 44,
    TskErr_BadZipFile = 45,
    TskErr_ImportDiskFull = 46,
    TskErr_ScanSaveFolder_Invalid = 47,
    TskErr_ImportInvoiceError = 48,
    TskErr_TAMARACKFailed = 49,
};

// An error of the file layer, kept with the domain it comes from, so that it is mapped by what it
// means rather than by a bare number.
struct FileError {
    enum class Domain {
        Posix,      // code is an errno value
        Engine,     // code is an ActionErr raw value the engine raised itself
        FileAccess, // "file access error": code is an ActionErr raw value
    };
    Domain domain = Domain::Posix;
    int code = 0;
    QString path;

    static FileError posix(int err, const QString& path = {}) { return {Domain::Posix, err, path}; }
    static FileError engine(ActionErr err, const QString& path = {}) { return {Domain::Engine, err, path}; }
    QString description() const;
};

} // namespace qv::reg
