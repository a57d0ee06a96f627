#pragma once
// Result codes of the engine's file and store actions and of its tasks, and the errors its file
// layer raises. The raw values are sent on the bus and must not change.

#include "QuvindraXPCFrw/QVXPCTaskErrors.h"

#include <QString>

#include <cstdint>

namespace qv::reg {

enum ActionErr : int64_t {
    ActErr_OK,
    ActErr_CancelOK,
    ActErr_InvalidFile,
    ActErr_OutOfDisk,
    ActErr_FileAccessError,
    ActErr_FolderAccessError,
    ActErr_SameNameFolder,
    ActErr_OverMaxLength,
    ActErr_InvalidFileName,
    ActErr_CancelError,
    ActErr_FileNotExist,
    ActErr_FolderNotExist,
    ActErr_DBFileNotExist,
    ActErr_DBFolderNotExist,
    ActErr_InfoError,
    ActErr_NoPermissionError,
    ActErr_CorruptFileError,
    ActErr_FileReadError,
    ActErr_FileWriteError,
    ActErr_FileLockingError,
    ActErr_IoUnknownError,
    ActErr_ThumbnailMakeFail,
    ActErr_NoNeedToOperate,
    ActErr_BookmarkMakeFail,
    ActErr_HardlinkMakeFail,
    ActErr_NoFileSuccessed,
    ActErr_InvalidDesFolder,
    ActErr_DBCoreDataError,
    ActErr_0Page,
    ActErr_NotDazuFolder,
    ActErr_OverMaxTagCount,
    ActErr_SameNameFileExist,
    ActErr_DBSameTagExist,
    ActErr_AddUserAbort,
    ActErr_TitleOverLength,
    ActErr_FileNameSuccessionFail,
    ActErr_DazuFolder_Invalid,
    ActErr_DazuFolder_Exist,
    ActErr_DazuFolder_Parent2Child,
    ActErr_DazuFolder_Child2Parent,
    ActErr_UserFolder_OverMaxCount,
    ActErr_CaseSensitiveError,
    ActErr_ChangeRootMoveTrashError,
    ActErr_AccessError_LocalFile,
    ActErr_AccessError_LocalFileLast,
    ActErr_AccessError_NetFile,
    ActErr_AccessError_NetFileLast,
    ActErr_AccessError_LocalFolder,
    ActErr_AccessError_NetFolder,
    ActErr_PauseOK,
    ActErr_AI_Failed,
    ActErr_JSONDATA,
    ActErr_ZIP_FailedOpenZipFile,
    ActErr_ZIP_FailedZipFile,
    ActErr_UNZIP_FailedOpenZipFile,
    ActErr_UNZIP_FailedOpenFileInZip,
    ActErr_UNZIP_BadZipFile,
    ActErr_UNZIP_BadPassWord,
    ActErr_ImportDiskFull,
    ActErr_ImportInvoiceError,
    ActErr_DataSyncError,
    ActErr_DataSyncEnvironmentErr,
    ActErr_DataSyncRemoveErr,
    ActErr_DataSyncDownLoadErr,
    ActErr_DataSyncReleaseErr,
    ActErr_NetworkErr,
    ActErr_DataSyncUpLoadErr,
    ActErr_OverSizeErr,
    ActErr_DataSyncUnknowErr,
    ActErr_DataSyncFileNotExistErr,
    ActErr_DataSyncRefreshTokenInvalidErr,
    ActErr_DataSyncStorageChangeErr,
    ActErr_DataSyncStorageUnbindErr,
    ActErr_DataSyncDownLoadNoFileErr,
    ActErr_DataSyncDownLoadFileUpdateErr,
    ActErr_DataSyncReleaseFolderErr,
    ActErr_DataSyncRemoveUnknowErr,
};
inline constexpr int64_t kActionErrCount = 77;

enum TaskError : int64_t {
    QV_TASK_ERRORS_GENERAL(QV_TASK_ERROR_ENUMERATOR) TskErr_ScanSaveFolder_Invalid = 47,
    TskErr_ImportInvoiceError = 48,
    TskErr_TAMARACKFailed = 49,
    QV_TASK_ERRORS_DATASYNC(QV_TASK_ERROR_ENUMERATOR) TskErr_AIOCR_ScanSaveFolder_Invalid = 300,
    TskErr_AIOCR_ScanDazuFolder_Invalid = 301,
    TskErr_AIOCR_NetWork_Error = 302,
    TskErr_AIOCR_Other_Error = 305,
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
    static FileError engine(ActionErr err, const QString& path = {}) {
        return {Domain::Engine, int(err), path};
    }
    QString description() const;
};

} // namespace qv::reg
