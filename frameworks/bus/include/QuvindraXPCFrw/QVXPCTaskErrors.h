#pragma once
// The task result codes that the registration engine answers with and the home application reads:
// the codes both programs know, with the raw values they carry on the bus, which never change. Each
// program declares its own enumeration from these lists and adds the codes only it uses:
//
//   enum Code { QV_TASK_ERRORS_GENERAL(QV_TASK_ERROR_ENUMERATOR) ... QV_TASK_ERRORS_DATASYNC(...) };

#define QV_TASK_ERROR_ENUMERATOR(name, value) name = value,

// 0 to 46: the file, folder and store errors of a task.
#define QV_TASK_ERRORS_GENERAL(X)                                                                            \
    X(TskErr_OK, 0)                                                                                          \
    X(TskErr_InvalidParam, 1)                                                                                \
    X(TskErr_OutOfDisk, 2)                                                                                   \
    X(TskErr_FileAccessError, 3)                                                                             \
    X(TskErr_FolderAccessError, 4)                                                                           \
    X(TskErr_SameFolderName, 5)                                                                              \
    X(TskErr_OverMaxLength, 6)                                                                               \
    X(TskErr_InvalidFileName, 7)                                                                             \
    X(TskErr_FileNotFound, 8)                                                                                \
    X(TskErr_FolderNotFound, 9)                                                                              \
    X(TskErr_DBProcess, 10)                                                                                  \
    X(TskErr_BookmarkError, 11)                                                                              \
    X(TskErr_HardLinkError, 12)                                                                              \
    X(TskErr_ThumbnailCreateFail, 13)                                                                        \
    X(TskErr_DazuFolder_Invalid, 14)                                                                         \
    X(TskErr_DazuFolder_Exist, 15)                                                                           \
    X(TskErr_DazuFolder_NotFound, 16)                                                                        \
    X(TskErr_DazuFolder_Parent2Child, 17)                                                                    \
    X(TskErr_UserFolder_Invalid, 18)                                                                         \
    X(TskErr_UserFolder_Exist, 19)                                                                           \
    X(TskErr_UserFolder_NotFound, 20)                                                                        \
    X(TskErr_UserFolder_OverMaxCount, 21)                                                                    \
    X(TskErr_ContentFileNotFound, 22)                                                                        \
    X(TskErr_NoHandleObject, 23)                                                                             \
    X(TskErr_AllBlankPage, 24)                                                                               \
    X(TskErr_OverMaxTagCount, 25)                                                                            \
    X(TskErr_OverMaxFileCount, 26)                                                                           \
    X(TskErr_OverMaxTotalFileSize, 27)                                                                       \
    X(TskErr_OtherError, 28)                                                                                 \
    X(TskErr_SameTagExist, 29)                                                                               \
    X(TskErr_TitleOverLength, 30)                                                                            \
    X(TskErr_SameFileName, 31)                                                                               \
    X(TskErr_InvalidFile, 32)                                                                                \
    X(TskErr_InvalidFolder, 33)                                                                              \
    X(TskErr_InvalidContent, 34)                                                                             \
    X(TskErr_LaunchExtAppError, 35)                                                                          \
    X(TskErr_ExportExtAppError, 36)                                                                          \
    X(TskErr_DazuFolder_Child2Parent, 37)                                                                    \
    X(TskErr_LaunchExtAppNoExist, 38)                                                                        \
    X(TskErr_AccessError_LocalFile, 39)                                                                      \
    X(TskErr_AccessError_LocalFileLast, 40)                                                                  \
    X(TskErr_AccessError_NetFile, 41)                                                                        \
    X(TskErr_AccessError_NetFileLast, 42)                                                                    \
    X(TskErr_AccessError_LocalFolder, 43)                                                                    \
    X(TskErr_AccessError_NetFolder, 44)                                                                      \
    X(TskErr_BadZipFile, 45)                                                                                 \
    X(TskErr_ImportDiskFull, 46)

// 200 to 216: the errors of the data sync.
#define QV_TASK_ERRORS_DATASYNC(X)                                                                           \
    X(TskErr_DataSyncError, 200)                                                                             \
    X(TskErr_DataSyncEnvironmentErr, 201)                                                                    \
    X(TskErr_DataSyncRemoveErr, 202)                                                                         \
    X(TskErr_DataSyncDownLoadErr, 203)                                                                       \
    X(TskErr_DataSyncReleaseErr, 204)                                                                        \
    X(TskErr_NetworkErr, 205)                                                                                \
    X(TskErr_DataSyncUpLoadErr, 206)                                                                         \
    X(TskErr_OverSizeErr, 207)                                                                               \
    X(TskErr_DataSyncUnknowErr, 208)                                                                         \
    X(TskErr_DataSyncFileNotExistErr, 209)                                                                   \
    X(TskErr_DataSyncRefreshTokenInvalidErr, 210)                                                            \
    X(TskErr_DataSyncStorageChangeErr, 211)                                                                  \
    X(TskErr_DataSyncStorageUnbindErr, 212)                                                                  \
    X(TskErr_DataSyncDownLoadNoFileErr, 213)                                                                 \
    X(TskErr_DataSyncDownLoadFileUpdateErr, 214)                                                             \
    X(TskErr_DataSyncReleaseFolderErr, 215)                                                                  \
    X(TskErr_DataSyncRemoveUnknowErr, 216)
