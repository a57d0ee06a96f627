#pragma once

// The task machinery's vocabulary: task kinds, the one conversion between the error codes of whole
// tasks and of single actions (both are defined with the file layer, in register/files/Errors.h),
// and the action kinds of each object kind. Every value travels by its raw integer.

#include <register/files/Errors.h>

#include <cstdint>
#include <optional>

namespace qv::reg {

enum class TaskType : int64_t {
    Unknow = 0,
    FromDazu = 1,
    FolderWatcher = 2,
    Scan = 3,
    FileSync = 4,
    TypeChange = 5,
    DataConvert = 6,
    FileSyncDel = 7,
    QVMScan = 8,
    ScanEdit = 9,
    DataSync = 10,
};

enum class HandleObjType : int64_t { Unknow = 0, Folder = 1, File = 2, Label = 3, Trash = 4 };

enum class TAMARACKResType : int64_t { OK = 1, Cancel = 2 };

enum class QVHCfileExtension : int64_t { Unknow = 0, pdf = 1, jpg = 2, dat = 3, plist = 4 };

// Action kinds: Cancel is -1, Unknow 0, the working kinds from 1 in order.
enum class FileActionType : int64_t {
    Cancel = -1,
    Unknow,
    ScanAdd,
    Import,
    QvJpgsImport,
    BookmarkImport,
    Delete,
    MoveToTrash,
    Copy,
    Rename,
    Move,
    AddLabel,
    RemoveLabel,
    Favorite,
    Search,
    Edit,
    MetaInit,
    MetaEdit,
    MetaDelete,
    MetaAdd,
    MetaInitLimit,
    ScanCancel,
    ScanRegisterErrorRe,
    ListManager,
    TypeChangeWithRaw,
    TypeChangeWithoutRaw,
    TypeChangeCancel,
    TypeChangeRegisterErrorRe,
    RawdataDelete,
    BookRawdataDelete,
    A3Merge,
    JpgCollectionEdit,
    BookCorrect,
    ContentDelete,
    Invoice,
    FileDataSync,
    FileReSetAIStatus,
};
enum class FolderActionType : int64_t {
    Cancel = -1,
    Unknow,
    Rename,
    Import,
    Add,
    MoveToTrash,
    Delete,
    Copy,
    Move,
    Update,
    RootChange,
    RootChangeCheck,
    UserFolderAdd,
    UserFolderRootAdd,
    UserFolderDel,
    UserFolderOrder,
    UserFolderRemove,
    Init,
    Search,
    Order,
    Unwrap,
    ContentsImport,
    ContentsExport,
    CheckImpPause,
    CheckImpMerge,
    CheckExpPause,
    CalExpSize,
    ArrageDBData,
};
enum class LabelActionType : int64_t { Cancel = -1, Unknow, Add, Delete, Rename, Order, Init };
enum class TrashActionType : int64_t { Cancel = -1, Unknow, PutBack, Delete };
enum class DataSyncActionType : int64_t {
    Cancel = -1,
    Unknow,
    GetSyncFiles,
    DeleteSyncData,
    GetSyncUserInfo,
    SaveSyncFiles,
    AccountLogIn,
    AccountLogOut,
    SavePreview,
    ReleaseSyncManager,
    MergeSyncDatas,
    FolderGetSyncFiles,
    UploadProgress,
};

// Construction from a raw value: the case, or none for a value the enumeration does not list.
std::optional<TaskType> taskTypeFromRaw(int64_t raw);
std::optional<HandleObjType> handleObjTypeFromRaw(int64_t raw);
std::optional<TAMARACKResType> tamarackResTypeFromRaw(int64_t raw);
std::optional<QVHCfileExtension> fileExtensionFromRaw(int64_t raw);
std::optional<TaskError> taskErrorFromRaw(int64_t raw);
std::optional<ActionErr> actionErrFromRaw(int64_t raw);
std::optional<FileActionType> fileActionTypeFromRaw(int64_t raw);
std::optional<FolderActionType> folderActionTypeFromRaw(int64_t raw);
std::optional<LabelActionType> labelActionTypeFromRaw(int64_t raw);
std::optional<TrashActionType> trashActionTypeFromRaw(int64_t raw);
std::optional<DataSyncActionType> dataSyncActionTypeFromRaw(int64_t raw);

template <typename E> constexpr int64_t raw(E e) {
    return static_cast<int64_t>(e);
}

// The action error's task error; a value beyond the table gives TskErr_OtherError.
TaskError convertActionErrorToTaskError(ActionErr actionErrorCode);

} // namespace qv::reg
